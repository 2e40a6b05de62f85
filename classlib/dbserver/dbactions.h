#pragma once
// The database action functions of the class library: record and file locks of the current
// work area with retries (one second apart) and, on request, the user's "try again?", and
// the record changes that go through them: append (reusing a deleted record when record
// recycling is on), delete, recall, and delete telling which record to show next.
//
// Inside the action bracket (DBBEGINACTION .. DBENDACTION) a failure does not return false:
// it throws DbActionFailure, carrying the record number (locks, delete, recall) or the alias
// (file lock, append), for the caller's recovery to catch. Each function resumes the work
// area's client notifications it suspended on every way out.
//
// These are plain functions so that every form, grid column and cell editor of the library
// locks the same way.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/value.h"

namespace vexa2 {

// What a failing action function throws inside the action bracket.
class DbActionFailure : public std::runtime_error {
 public:
  explicit DbActionFailure(platform::Value what);
  platform::Value value;
};

// Locks record nRec of the current area (no number: the current record; 0 or less: the
// current record through the lock without a number). True at once when that record is
// locked already. nTries 0 retries every second until the lock is granted; n > 0 gives up
// after n + 2 attempts. lAsk asks "try again?" after each failed attempt instead. A lock
// not obtained shows the lock error box.
bool DBRECLOCK(std::optional<long> nRec = std::nullopt, long nTries = 0, bool lAsk = false);
// The whole file, the same way; the area joins the list of file-locked areas.
bool DBFILELOCK(long nTries = 0, bool lAsk = false);
// Whether record nRec (the current one without a number) of the current area is locked
// by this program: in the area's lock list, or the area file-locked by DBFILELOCK.
bool ISLOCKED(std::optional<long> nRec = std::nullopt);
bool ISRECLOCKED(std::optional<long> nRec = std::nullopt);
// Releases record nRec, or every lock of the current area without a number; either way
// the area leaves the file-locked list.
void DOUNLOCK(std::optional<long> nRec = std::nullopt);
// Releases every lock of every area.
void DOUNLOCKALL();

// Locks the records of the current area from the current record on, while bWhile holds,
// those bFor admits, at most nCount + 1 of them (negative or lAll: no limit). nTries 0
// retries without limit and asks "try again?" by default; n gives every failed attempt half
// a try. No error box; a No releases every lock of the area. oProgress hears Start and
// Stop. The area's lock list.
platform::Value AREALOCK(const platform::Value& bWhile = {}, const platform::Value& nTries = {},
                         const platform::Value& lAsk = {}, const platform::Value& bFor = {},
                         const platform::Value& nCount = {}, const platform::Value& lAll = {},
                         const platform::Value& oProgress = {});

// The wait between two lock attempts (one second in the program); tests shorten or count
// it. Returns the previous one.
using LockWait = std::function<void()>;
LockWait setDbLockWait(LockWait wait);

// The action bracket (it does not nest: the first DBENDACTION ends it).
void DBBEGINACTION();
void DBENDACTION();
void DBRECOVERACTION();
bool dbActionActive();

// Appends a blank record to the current area (it is then current and locked), or, with
// recycling (lRecycle; default SETRECRECYCLING()) and a controlling order, reuses the first
// record of that order when it is deleted and can be locked: emptied (the fields named in
// aKeep kept) and recalled. lAsk asks first; No answers false.
bool DBRECAPPEND(bool lAsk = false, std::optional<bool> lRelease = std::nullopt,
                 std::optional<bool> lRecycle = std::nullopt, const platform::Value& aKeep = {});
// Marks the current record deleted under its lock (nTries as for a record lock without a
// question: 0 is one attempt); with recycling the record is emptied first. bAfter runs after
// the delete. The lock is released afterwards. At the end of file: true, nothing done.
bool DBRECDELETE(bool lAsk = false, long nTries = 0, const platform::Value& bAfter = {},
                 std::optional<bool> lRecycle = std::nullopt, const platform::Value& aKeep = {});
// Takes the deletion mark back the same way.
bool DBRECRECALL(long nTries = 0, const platform::Value& bAfter = {}, std::optional<bool> lRecycle = std::nullopt,
                 const platform::Value& aKeep = {});
// DBRECDELETE after finding the record to show next: nNext gets the following visible
// record, else the preceding one, else 0.
bool DBRECDELETEEX(long& nNext, bool lAsk = false, long nTries = 0, const platform::Value& bAfter = {},
                   std::optional<bool> lRecycle = std::nullopt, const platform::Value& aKeep = {});

// The empty value of a field value's type: blanks of the same length ("" with nMode 0),
// 0, the empty date, false; other types unchanged.
platform::Value CLEARVAR(const platform::Value& value, int nMode = 1);

}  // namespace vexa2
