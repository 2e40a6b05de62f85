#include "app/shell/eventlog.h"

#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/core/error.h"
#include "platform/core/eval.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::shell {

namespace db = platform::db;
using platform::Value;

namespace {

constexpr const char* kTable = "esemeny";
constexpr const char* kAlias = "ESEMENY";

// Appends the record in the selected area and releases the append's lock: of the day and
// time given, else of now.
void appendEvent(const std::string& kind, const std::string& text, std::optional<platform::Date> day = std::nullopt,
                 const std::string& time = {}) {
  const EventAppendWatch& watch = eventAppendWatch();
  if (watch.adding) watch.adding();
  kerno::ADD_REC();
  if (watch.appended) watch.appended();
  db::fieldPutByName("EDATUM", Value(day ? *day : platform::DATE()));
  db::fieldPutByName("EORA", Value(day ? time : platform::TIME()));
  db::fieldPutByName("EKIT", Value(platform::LEFT(kind, 5)));
  db::fieldPutByName("ESZOV", Value(platform::LEFT(platform::ALLTRIM(text), 40)));
  if (watch.filled) watch.filled();
  db::DBUNLOCK();
}

// The one writer behind both argument orders. reuseOpen: write through a work area that
// already holds the log; otherwise the log gets an area of its own for this record.
// Appends the record, then closes the log's area when `close` (its last write and sync, whose
// failure reaches the caller as a failed write); after an error the area is closed quietly,
// the error in flight being the one to tell.
void appendAndClose(const std::string& kind, const std::string& text, bool close,
                    std::optional<platform::Date> day = std::nullopt, const std::string& time = {},
                    long* record = nullptr) {
  try {
    appendEvent(kind, text, day, time);
    if (record) *record = db::RECNO();
  } catch (...) {
    if (close) {
      try {
        db::DBCLOSEAREA();
      } catch (const platform::RuntimeError&) {
      }
    }
    throw;
  }
  if (close) db::DBCLOSEAREA();
}

void writeEvent(const std::string& kind, const std::string& text, bool reuseOpen) {
  SelectedAreaGuard back;
  if (reuseOpen) {
    const bool opened = MYSELECT(kTable, false, std::string(kAlias));
    appendAndClose(kind, text, opened);
    return;
  }
  const int held = db::SELECT(kAlias);
  // A caller that has the log open (read-only, say) keeps its area: ours gets another alias.
  kerno::NYIT(Value(0), kTable, false, std::string(held != 0 ? "EESEMENY" : kAlias), false);
  appendAndClose(kind, text, true);
}

}  // namespace

void eventOnce(platform::Date day, const std::string& time, const std::string& kind, const std::string& text,
               const std::function<void()>& open, long after, std::set<long>* taken) {
  SelectedAreaGuard back;
  const int held = db::SELECT(kAlias);
  if (open) open();
  else kerno::NYIT(Value(0), kTable, false, std::string(held != 0 ? "EESEMENY" : kAlias), false);
  const auto same = [](const char* field, const std::string& v) {
    return platform::TRIM(db::fieldGetByName(field).textOr()) == platform::TRIM(v);
  };
  const std::string k = platform::LEFT(kind, 5), t = platform::LEFT(platform::ALLTRIM(text), 40);
  // Looked for among the last records of that day on (in the order they were appended):
  // a line written before a break stands there, others' lines of the same day at most after it.
  bool there = false;
  try {
    for (long r = db::LASTREC(), seen = 0; r >= 1 && r > after && seen < 1000 && !there; --r, ++seen) {
      if (taken && taken->count(r)) continue;
      db::DBGOTO(r);
      const Value d = db::fieldGetByName("EDATUM");
      if (after < 0 && d.isDate() && !d.date().isEmpty() && d.date() < day) break;
      there = d.isDate() && d.date() == day && same("EORA", time) && same("EKIT", k) && same("ESZOV", t);
      if (there && taken) taken->insert(r);
    }
  } catch (...) {
    // A record the disk will not give back: that failure is the one to tell.
    try {
      db::DBCLOSEAREA();
    } catch (const platform::RuntimeError&) {
    }
    throw;
  }
  if (there) {
    db::DBCLOSEAREA();
    return;
  }
  long record = 0;
  appendAndClose(kind, text, true, day, time, &record);
  if (taken) taken->insert(record);
}

long eventsLogged() {
  SelectedAreaGuard back;
  const int held = db::SELECT(kAlias);
  // A log that cannot be opened now is looked at by the day of the line only.
  try {
    if (!kerno::NYIT(Value(0), kTable, false, std::string(held != 0 ? "EESEMENY" : kAlias), true)) return -1;
  } catch (const platform::RuntimeError&) {
    return -1;
  }
  const long n = db::LASTREC();
  db::DBCLOSEAREA();
  return n;
}

EventAppendWatch& eventAppendWatch() {
  static EventAppendWatch watch;
  return watch;
}

void ESEMIR(const std::string& text, const std::string& kind) { writeEvent(kind, text, true); }

bool EESEMIR(const std::optional<std::string>& kindArg, const std::optional<std::string>& textArg) {
  const std::string kind = kindArg.value_or("");
  const std::string text = textArg.value_or("");
  if (kind.empty() && text.empty()) return true;
  // One argument longer than one character is the text of an ordinary event.
  if (text.empty() && platform::LEN(kind) > 1) writeEvent("A", kind, false);
  else writeEvent(kind, text, false);
  return true;
}

void registerEventLogProcedures() {
  platform::registerFunction("ESEMIR", 1, 2, 'U', false, [](const platform::Args& a) {
    ESEMIR(a[0].textOr(), a[1].textOr());
    return Value();
  });
  platform::registerFunction("EESEMIR", 0, 2, 'L', false, [](const platform::Args& a) {
    auto opt = [](const Value& v) { return v.isText() ? std::optional<std::string>(v.text()) : std::nullopt; };
    return Value(EESEMIR(opt(a[0]), opt(a[1])));
  });
}

}  // namespace dorvanw::shell
