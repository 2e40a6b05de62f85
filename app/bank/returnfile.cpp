#include "app/bank/returnfile.h"

#include <filesystem>
#include <functional>
#include <map>

#include "app/bank/debitstate.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;

namespace {

std::string utf8(const std::string& bytes) { return platform::cp852::decode(bytes); }
double number(const std::string& bytes) { return platform::VAL(bytes).numOr(0); }
// Fields by their names as written here: found once per table (see fieldGetFixed).
void put(const char* name, const Value& v) { db::fieldPutFixed(name, v); }

// What the register says of a return: "" when it is new; kTakenBefore when it holds the
// file (OTP by name and date, giro by its identification); when it holds the content under
// another name, that name and day, unless sameContentIsNew() says that content is new here.
std::string registerAnswer(const std::string& name, std::optional<platform::Date> date, const std::string& fingerprint,
                           const std::function<bool()>& sameContentIsNew = nullptr) {
  std::string answer;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    const std::string held = platform::ALLTRIM(db::fieldGetByName("NEV").textOr());
    const platform::Date day = db::fieldGetByName("IDO").date();
    if (held == name && (!date || day == *date)) return kTakenBefore;
    // Named by the file it came in, where the row keeps it (a giro row's NEV is the
    // return's identification).
    const std::string file = platform::ALLTRIM(db::fieldGetByName("FAJL").textOr());
    const std::string shown = file.empty() ? held : file;
    if (answer.empty() && platform::TRIM(db::fieldGetByName("KIVONAT").textOr()) == fingerprint)
      answer = takenBeforeAs(shown, day);
  }
  if (!answer.empty() && sameContentIsNew) {
    const shell::SelectedAreaGuard back;
    if (sameContentIsNew()) return {};
  }
  return answer;
}

// The task's name in the journal and its event.
const char* const kJournalTask = "visszaig";
const char* const kTakeOverEvent = "Banki visszaigazolás átvétele";

// Appends a record to the selected area as a write of the unit; fill puts its fields.
template <class Fill>
void appendAs(journal::JournalUnit& unit, Fill fill) {
  unit.appendRecord();
  fill();
  unit.store();
  db::DBUNLOCK();
}

// The take-over's unit. The items go to the return table, which the take-over has alone:
// each is journalled with its bytes and kept in this process, and all reach the file and
// the disk together (writeItems), with one sync instead of one for every item.
void beginUnit(journal::JournalUnit& unit) {
  unit.gather();
  unit.begin(kJournalTask);
}

// The items kept back go to the file and the disk, before the unit can end.
void writeItems(int returns) {
  db::DBSELECTAREA(returns);
  db::DBCOMMIT();
}

// The register row, as the unit's first write: a take-over broken off after it is undone
// whole, so that the file is not refused as taken over with part of its items missing.
void addRegisterRow(journal::JournalUnit& unit, const std::string& name, platform::Date date,
                    const std::string& fingerprint, const std::string& file) {
  appendAs(unit, [&] {
    put("NEV", Value(name));
    put("IDO", Value(date));
    put("KIVONAT", Value(fingerprint));
    put("FAJL", Value(file));
  });
}

// A return refused by its reading, its file named: a file that is no return of the format
// at all is told so by the bank's own words.
std::string refusedAs(const std::string& error, const std::string& file) {
  for (const char* fixed : {kNoStart, kNoEnd, kNotOtpReturn, kNotGiroReturn})
    if (error == fixed) return error;
  return returnRefusedText(error, file);
}

// Opens the return table exclusively; false when it holds an unposted return. A take-over
// broken off is undone before the table is looked at; a journal without one is left as it
// is, so that a refused file changes no file at all.
bool openEmptyReturnTable(const char* table) {
  if (journal::brokenUnits()) journal::recoverBrokenUnits();
  kerno::NYIT(Value(0), table, true, std::string("OTP_VIT"));
  db::DBGOTOP();
  return db::DBEOF();
}

// The return read a second time was not the one checked (the file changed meanwhile, or
// could not be read): the unit is left open as a broken one and undone at once, so that
// nothing of the return stays.
std::string undoneAsChanged(journal::JournalUnit& unit, const std::function<void()>& closeTables) {
  unit.close();
  closeTables();
  journal::undoBrokenUnits();
  return kReturnChanged;
}

// Runs the take-over's writes (the register row and the items, read from the file a second
// time) as one unit with the items written out and the event logged; "" when done. A file
// that read otherwise the second time (writes answers false) has its unit undone at once,
// the tables closed by closeTables. A write that fails (a full disk, say) gives the unit up
// and undoes it at once, every table closed. Else the message the user reads.
std::string inOneUnit(int returns, const std::function<bool(journal::JournalUnit&)>& writes,
                      const std::function<void()>& closeTables) {
  journal::JournalUnit unit;
  try {
    beginUnit(unit);
    const bool same = writes(unit);
    writeItems(returns);
    if (!same) return undoneAsChanged(unit, closeTables);
    unit.event("A", kTakeOverEvent);
    unit.done();
    return {};
  } catch (const platform::RuntimeError& e) {
    const auto failed = journal::failedWrite(e);
    if (!failed) throw;
    unit.abandon();
    const bool undone = journal::undoAfterFailedWrite();
    return "A visszaigazolás átvétele megszakadt: " + journal::failedWriteCause(*failed) + ".\r\r" +
           (undone ? "Semmit nem vettem át: a megkezdett lépéseket visszavontam."
                   : "A megkezdett lépéseket nem sikerült visszavonni: a következő átvétel vagy a program következő "
                     "indítása vonja vissza.") +
           "\r\r" + journal::failedWriteRemedy(*failed) + " vegye át újra a fájlt.";
  }
}

// Whether the return is to be taken over when the stated total is not the items' sum: the
// user is asked, No being the default.
bool totalAccepted(std::optional<double> stated, double read) {
  return !stated || *stated == read || kerno::DONTES(returnTotalDiffers(*stated, read), std::nullopt, false);
}


}  // namespace

std::string takeOverOtp(const std::string& path, const std::string& listedName, platform::Date listedDate) {
  std::string error = kNotOtpReturn;
  const auto bytes = ReturnBytes::ofFile(path, &error);
  const auto r = bytes ? readOtpReturn(*bytes, &error) : std::nullopt;
  const std::string name = platform::UPPER(listedName);
  if (!r) return refusedAs(error, name);
  if (!openEmptyReturnTable("otp_vit")) {
    db::DBCLOSEAREA();
    return kUnposted;
  }
  const int returns = db::SELECT();
  kerno::NYIT(Value(0), "vnyilv");
  const int register_ = db::SELECT();
  const auto closeBoth = [&] {
    for (const int area : {register_, returns}) {
      db::DBSELECTAREA(area);
      db::DBCLOSEAREA();
    }
  };
  if (const std::string before = registerAnswer(name, listedDate, r->fingerprint); !before.empty()) {
    closeBoth();
    return before;
  }
  // A return of a file this data folder never handed over is not ours to book.
  if (const std::string stranger = returnOfNoHandedFile(
          true, platform::STOD(returnField(r->trailer, 22, 8)), name,
          [&] {
            std::vector<ReturnKey> keys;
            readOtpItems(*bytes, *r, [&](const std::string& item) {
              keys.push_back({true, utf8(returnField(item, 63, 24)) + utf8(returnField(item, 43, 20)),
                              number(returnField(item, 13, 14))});
            });
            return keys;
          });
      !stranger.empty()) {
    closeBoth();
    return stranger;
  }
  if (!totalAccepted(r->statedTotal, r->itemsTotal)) {
    closeBoth();
    return kTotalDeclined;
  }
  // The register row, the items and the event in one unit: all of them, or after a break
  // none once the unit is undone.
  const std::string failed = inOneUnit(returns, [&](journal::JournalUnit& unit) {
    db::DBSELECTAREA(register_);
    addRegisterRow(unit, name, listedDate, r->fingerprint, name);
    db::DBSELECTAREA(returns);
    bool first = true;
    return readOtpItems(*bytes, *r, [&](const std::string& item) { appendAs(unit, [&] {
      put("OT1", Value(utf8(returnField(item, 1, 5))));
      put("OT2", Value(number(returnField(item, 6, 7))));
      put("OT3", Value(number(returnField(item, 13, 14))));
      put("OT3A", Value(utf8(returnField(item, 27, 3))));
      put("OT4", Value(utf8(returnField(item, 30, 4))));
      put("OT5", Value(number(returnField(item, 34, 9))));
      put("OT6", Value(utf8(returnField(item, 43, 20))));
      put("OT7", Value(utf8(returnField(item, 63, 24))));
      put("OT8", Value(utf8(returnField(item, 87, 32))));
      put("OT8A", Value(r->headerDate));
      put("OT11", Value(number(returnField(item, 127, 1))));
      put("OT12", Value(number(returnField(item, 128, 2))));
      // The payer id's last four characters come back where they were sent.
      put("OT14", Value(utf8(returnField(item, 151, 4))));
      // The table held no live row: the first appended is the first row, which carries the
      // file's date, count, total and name.
      if (!first) return;
      first = false;
      put("ODAT", Value(platform::STOD(returnField(r->trailer, 22, 8))));
      put("ODB", Value(number(returnField(r->trailer, 50, 7))));
      put("OFT", Value(number(returnField(r->trailer, 57, 14))));
      put("OVINEV", Value(name));
    }); });
  }, closeBoth);
  if (!failed.empty()) return failed;
  closeBoth();
  return {};
}

std::string takeOverGiro(const std::string& path) {
  std::string error = kNotGiroReturn;
  const auto bytes = ReturnBytes::ofFile(path, &error);
  const auto r = bytes ? readGiroReturn(*bytes, &error) : std::nullopt;
  const std::string fileName = platform::UPPER(std::filesystem::path(path).filename().string());
  if (!r) return refusedAs(error, fileName);
  kerno::NYIT(Value(0), "igenylo");
  const int groups = db::SELECT();
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(3);
  const int persons = db::SELECT();
  const bool empty = openEmptyReturnTable("gir_vit");
  const int returns = db::SELECT();
  const auto closeAll = [&] {
    for (const int area : {returns, persons, groups}) {
      db::DBSELECTAREA(area);
      db::DBCLOSEAREA();
    }
  };
  if (!empty) {
    closeAll();
    return kUnposted;
  }
  kerno::NYIT(Value(0), "vnyilv");
  // The giro items (no header) of a return known under another identification are the same
  // return again, unless its identification names a file of ours that no return answered
  // yet: two files of the same items debited on one day get two returns of the same items.
  const platform::Date answered = platform::STOD(platform::LEFT(utf8(r->key), 8));
  const std::string before =
      registerAnswer(platform::ALLTRIM(utf8(r->key)), std::nullopt, r->fingerprint,
                     [answered] { return handedOverOn(false, answered); });
  const std::string stranger =
      !before.empty() ? std::string()
                      : returnOfNoHandedFile(false, answered, fileName, [&] {
                          std::vector<ReturnKey> keys;
                          readGiroItems(*bytes, *r, [&](const std::string& item) {
                            keys.push_back({false, platform::ALLTRIM(utf8(returnField(item, 103, 24))),
                                            number(returnField(item, 9, 10))});
                          });
                          return keys;
                        });
  const bool declined = before.empty() && stranger.empty() && !totalAccepted(r->statedTotal, r->itemsTotal);
  if (!before.empty() || !stranger.empty() || declined) {
    db::DBCLOSEAREA();
    closeAll();
    return declined ? kTotalDeclined : !before.empty() ? before : stranger;
  }
  // The register row, the items and the event in one unit (see takeOverOtp).
  const std::string failed = inOneUnit(returns, [&](journal::JournalUnit& unit) {
    addRegisterRow(unit, utf8(r->key), platform::DATE(), r->fingerprint, fileName);
    db::DBCLOSEAREA();
    // Each meal group's site, looked up once: a return of a million items names a few dozen.
    std::map<std::string, std::string> sites;
    return readGiroItems(*bytes, *r, [&](const std::string& item) {
      db::DBSELECTAREA(persons);
      const std::string code = platform::ALLTRIM(utf8(returnField(item, 103, 24)));
      const bool found = shell::seekKey(Value(code));
      const std::string name = found ? db::fieldGetFixed("NEV").textOr() : "hiba";
      const std::string group = found ? db::fieldGetFixed("IKOD").textOr() : "";
      auto site = sites.find(group);
      if (found && site == sites.end())
        site = sites.emplace(group, shell::JIXSEEK("igenylo", Value(group), "TELEP", 1, false).textOr()).first;
      db::DBSELECTAREA(returns);
      appendAs(unit, [&] {
        put("TTIP", Value("02"));
        put("TSOR", Value(utf8(returnField(item, 3, 6))));
        put("TFT", Value(utf8(returnField(item, 9, 10))));
        put("HIBAK", Value(utf8(returnField(item, 27, 2))));
        put("TNAP", Value(utf8(returnField(item, 29, 8))));
        put("TAZON", Value(utf8(returnField(item, 103, 24))));
        put("TNEV", Value(name));
        put("IKOD", Value(group));
        put("TELEPH", Value(found ? site->second : std::string()));
      });
    });
  }, closeAll);
  if (!failed.empty()) return failed;
  closeAll();
  return {};
}

}  // namespace dorvanw::bank
