/*
 * Takes locks in the current work area, changes records under them and reports a failure as false
 * or as an exception. Record and file locks share one retry loop, while delete and recall run a
 * shorter one of their own; both wait through the exchangeable lockWait. Two program-wide
 * variables tie the functions together: g_action chooses between returning and throwing, and
 * g_fileLocked tells ISLOCKED which areas DBFILELOCK has locked. The functions act on the area
 * selected at the time of the call, so the caller selects it first.
 */
#include "classlib/dbserver/dbactions.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/dbserver/areaguard.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/threads.h"
#include "platform/text/strings.h"

namespace vexa2 {

namespace db = platform::db;
using platform::Value;

namespace {

// Rows of the system message table.
constexpr int MsgAppend = 5, TitleAppend = 6, MsgLock = 7, TitleLock = 8, MsgDelete = 9, TitleDelete = 10,
              MsgLockQuery = 11;

bool g_action = false;
std::vector<int> g_fileLocked;

std::string sysText(int row) { return GETSYSMSG(row).textOr(); }

void lockError() { ERRORBOX(sysText(MsgLock), sysText(TitleLock)); }

// One second between two lock attempts; paint and timers go on meanwhile.
LockWait& lockWait() {
  // Handed out by reference so that setDbLockWait can exchange the function in place.
  static LockWait wait = [] { platform::sleepHundredths(100); };
  return wait;
}
void waitASecond() { lockWait()(); }

using Quiet = QuietArea;

bool inFileLockList(int area) { return std::find(g_fileLocked.begin(), g_fileLocked.end(), area) != g_fileLocked.end(); }

[[noreturn]] void unwind(Value what) { throw DbActionFailure(std::move(what)); }

// The lock loop shared by the record and the file lock: nTries 0 without a question retries
// until granted; with a question only the user's No ends it.
bool retryLock(const std::function<bool()>& attempt, long nTries, bool lAsk) {
  long counter = 0;
  bool locked = false;
  for (;;) {
    locked = attempt();
    // The counter is tested before it is raised: with nTries 2 it reads 0, 1, 2 and 3 at the
    // failed attempts, and the fourth one ends the loop. With lAsk the count plays no part.
    if (locked || (!lAsk && nTries > 0 && counter > nTries)) break;
    if (lAsk && !YN_BOX(sysText(MsgLockQuery), sysText(TitleLock))) break;
    waitASecond();
    if (nTries > 0) ++counter;
  }
  if (!locked) lockError();
  return locked;
}

// Names compare without regard to case; entries that are no text are passed over, and without an
// array nothing is kept.
bool keeps(const Value& aKeep, const std::string& field) {
  if (!aKeep.isArray()) return false;
  for (const Value& name : aKeep.items())
    if (name.isText() && platform::UPPER(name.text()) == platform::UPPER(field)) return true;
  return false;
}

// Empties every field of the current record that is not empty, those of the keep list apart.
void emptyRecord(const Value& aKeep) {
  for (int i = 1; i <= db::FCOUNT(); ++i) {
    if (keeps(aKeep, db::FIELDNAME(i))) continue;
    const Value v = db::FIELDGET(i);
    // CLEARVAR runs in its default mode, so a text field is overwritten with blanks of the same
    // length. Fields already empty are not written again.
    if (!platform::isEmptyValue(v)) db::FIELDPUT(i, CLEARVAR(v));
  }
}

// An explicit lRecycle wins over the program-wide setting, also when it is false.
bool recycling(std::optional<bool> lRecycle) { return lRecycle.value_or(SETRECRECYCLING()); }

// The delete and the recall: the current record under its lock, emptied when recycling.
bool changeRecord(bool remove, long nTries, const Value& bAfter, std::optional<bool> lRecycle, const Value& aKeep) {
  const long recno = db::RECNO();
  bool locked = false;
  {
    // The inner block ends the suspension before the error box appears, before a failure is thrown
    // and before the lock is released.
    Quiet quiet;
    if (db::DBEOF()) return true;
    locked = ISRECLOCKED();
    for (long counter = 0; !locked; ++counter) {
      locked = db::DBRLOCK(recno);
      // Counts differently from retryLock: nTries 0 makes one attempt, nTries 2 makes three with
      // two waits between them.
      if (locked || counter >= nTries) break;
      waitASecond();
    }
    if (locked) {
      // Applies to the recall as well: with recycling on, a recalled record comes back empty apart
      // from the fields in aKeep.
      if (recycling(lRecycle)) emptyRecord(aKeep);
      if (remove) db::DBDELETE();
      else db::DBRECALL();
      // Runs while the record is still locked and the notifications are still suspended.
      if (bAfter.isBlock()) bAfter.eval();
    }
  }
  if (!locked) {
    lockError();
    if (g_action) unwind(Value(db::RECNO()));
    return false;
  }
  // Releases the record also when the caller had locked it before the call.
  db::DBRUNLOCK(recno);
  return true;
}

}  // namespace

DbActionFailure::DbActionFailure(Value what) : std::runtime_error("database action failed"), value(std::move(what)) {}

bool ISLOCKED(std::optional<long> nRec) {
  const long rec = nRec.value_or(db::RECNO());
  for (long r : db::DBRLOCKLIST())
    if (r == rec) return true;
  // A file lock covers every record, also one taken with the platform's own call.
  const db::WorkArea* area = db::Workspace::current().area(db::SELECT());
  return inFileLockList(db::SELECT()) || (area && area->fileLocked());
}

bool ISRECLOCKED(std::optional<long> nRec) { return ISLOCKED(nRec); }

// The new function must be callable: an empty std::function throws std::bad_function_call at the
// next wait.
LockWait setDbLockWait(LockWait wait) { return std::exchange(lockWait(), std::move(wait)); }

Value AREALOCK(const Value& bWhile, const Value& nTries, const Value& lAsk, const Value& bFor, const Value& nCount,
               const Value& lAll, const Value& oProgress) {
  double tries = nTries.isNumber() ? nTries.num() : 0;
  bool ask = lAsk.isLogical() ? lAsk.logical() : tries == 0;
  const bool unlimited = tries == 0;
  // Counting down from -10 never meets the -1 that ends the loop, hence no limit. With nCount 2
  // the count goes 1, 0, -1 and the walk ends after three records; those bFor turns away are
  // counted too.
  long count = lAll.logicalOr(false) || !nCount.isNumber() ? -10 : static_cast<long>(nCount.num());
  const long kept = db::RECNO();
  // A condition that is not given counts as met; a block whose answer is not logical counts as not
  // met.
  auto holds = [](const Value& block) { return !block.isBlock() || block.eval().logicalOr(false); };
  if (auto progress = objectOf(oProgress)) progress->send("Start");
  bool locked = true;
  while (!db::DBEOF() && holds(bWhile)) {
    if (!holds(bFor)) {
      if (--count == -1) break;
      db::DBSKIP(1);
      continue;
    }
    while (unlimited || tries > 0) {
      if (db::DBRLOCK(db::RECNO())) {
        locked = true;
        break;
      }
      // The tries are shared by the whole walk and not renewed for each record: nTries 2 pays for
      // four failed attempts in all.
      tries -= 0.5;
      if (ask && !YN_BOX(sysText(MsgLockQuery), sysText(TitleLock))) {
        locked = false;
        break;
      }
      waitASecond();
    }
    if (!locked) break;
    if (--count == -1) break;
    db::DBSKIP(1);
  }
  // Back to the starting record before the progress object hears Stop.
  db::DBGOTO(kept);
  if (auto progress = objectOf(oProgress)) progress->send("Stop");
  if (!locked) db::DBRUNLOCK(0);
  Value list = Value::array();
  // The list is read from the area, so records locked before the call appear in it too.
  for (long r : db::DBRLOCKLIST()) list.items().push_back(Value(r));
  return list;
}

bool DBRECLOCK(std::optional<long> nRec, long nTries, bool lAsk) {
  // Only the record asked for counts: a lock on another record is no reason to skip this one.
  const bool numbered = nRec && *nRec > 0;
  if (ISLOCKED(numbered ? nRec : std::nullopt)) return true;
  const long target = numbered ? *nRec : 0;
  bool locked = false;
  {
    Quiet quiet;
    locked = retryLock([target] { return db::DBRLOCK(target); }, nTries, lAsk);
  }
  // Carries the number of the current record, even when nRec named a different one.
  if (!locked && g_action) unwind(Value(db::RECNO()));
  return locked;
}

bool DBFILELOCK(long nTries, bool lAsk) {
  bool locked = false;
  {
    Quiet quiet;
    locked = retryLock([] { return db::FLOCK(); }, nTries, lAsk);
  }
  if (!locked) {
    if (g_action) unwind(Value(db::ALIAS()));
    return false;
  }
  if (!inFileLockList(db::SELECT())) g_fileLocked.push_back(db::SELECT());
  return true;
}

void DOUNLOCK(std::optional<long> nRec) {
  // Zero or a negative number also releases every lock of the area.
  db::DBRUNLOCK(nRec && *nRec > 0 ? *nRec : 0);
  std::erase(g_fileLocked, db::SELECT());
}

void DOUNLOCKALL() {
  db::DBUNLOCKALL();
  g_fileLocked.clear();
}

void DBBEGINACTION() { g_action = true; }
void DBENDACTION() { g_action = false; }
// Throwing DbActionFailure does not end the bracket. The code that catches it has to call this or
// DBENDACTION, or later failures keep throwing.
void DBRECOVERACTION() { DBENDACTION(); }
bool dbActionActive() { return g_action; }

// nMode matters for text alone: "Rome" becomes four blanks, or "" with nMode 0.
Value CLEARVAR(const Value& value, int nMode) {
  switch (value.kind()) {
    case platform::Kind::Text: return Value(nMode == 0 ? std::string() : platform::SPACE(long(platform::LEN(value.text()))));
    case platform::Kind::Number: return Value(0);
    case platform::Kind::Date: return Value(platform::Date());
    case platform::Kind::Logical: return Value(false);
    default: return value;
  }
}

bool DBRECAPPEND(bool lAsk, std::optional<bool> lRelease, std::optional<bool> lRecycle, const Value& aKeep) {
  if (lAsk && !YN_BOX(sysText(MsgAppend), sysText(TitleAppend))) return false;
  bool done = false;
  {
    Quiet quiet;
    if (recycling(lRecycle) && db::INDEXORD() > 0) {
      auto& settings = platform::settings();
      // With deleted records hidden, DBGOTOP would pass over the very record wanted here. Restore
      // puts the old setting back before the append below, and also when the lock throws.
      const Value hidden = settings.set(platform::set::Deleted, Value(false));
      struct Restore {
        platform::Settings& s;
        Value v;
        ~Restore() { s.set(platform::set::Deleted, v); }
      } restore{settings, hidden};
      db::DBGOTOP();
      const long first = db::RECNO();
      // Only the first record of the order is considered. Inside the action bracket a refused lock
      // throws from here, so the append is not reached.
      if (!db::DBEOF() && db::DELETED() && DBRECLOCK(first, 5)) {
        // Another workstation may have reused the record between the look and the lock:
        // read it again under the lock, and append when it is no longer deleted.
        db::DBGOTO(first);
        if (db::DELETED()) {
          emptyRecord(aKeep);
          db::DBRECALL();
          done = true;
        } else {
          db::DBRUNLOCK(first);
        }
      }
    }
    if (!done) {
      done = db::DBAPPEND(lRelease) && !db::NETERR();
      if (!done) lockError();
    }
  }
  if (!done && g_action) unwind(Value(db::ALIAS()));
  return done;
}

bool DBRECDELETE(bool lAsk, long nTries, const Value& bAfter, std::optional<bool> lRecycle, const Value& aKeep) {
  // A No is no failure: it answers false even inside the action bracket, where a refused lock
  // throws.
  if (lAsk && !YN_BOX(sysText(MsgDelete), sysText(TitleDelete))) return false;
  return changeRecord(true, nTries, bAfter, lRecycle, aKeep);
}

bool DBRECRECALL(long nTries, const Value& bAfter, std::optional<bool> lRecycle, const Value& aKeep) {
  return changeRecord(false, nTries, bAfter, lRecycle, aKeep);
}

bool DBRECDELETEEX(long& nNext, bool lAsk, long nTries, const Value& bAfter, std::optional<bool> lRecycle,
                   const Value& aKeep) {
  const long recno = db::RECNO();
  nNext = 0;
  Quiet quiet;
  db::DBSKIP(1);
  if (!db::DBEOF()) {
    nNext = db::RECNO();
  } else {
    // The end-of-file position lies one past the last record, so one step back would only return
    // to the record being deleted. From record 5 of 5, two steps back give 4; from a sole record
    // they run into the beginning of file and nNext stays 0.
    db::DBSKIP(-2);
    if (!db::BOF()) nNext = db::RECNO();
  }
  // DBRECDELETE works on the current record, so the position must be restored first. nNext is
  // already set by then, also if the user answers No.
  db::DBGOTO(recno);
  return DBRECDELETE(lAsk, nTries, bAfter, lRecycle, aKeep);
}

}  // namespace vexa2
