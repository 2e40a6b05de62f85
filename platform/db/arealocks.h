#pragma once
// What one area holds locked of its table and how: the records it locked, the file lock and
// its keep across unlocks (WorkArea::keepFileLock), and what the open units of writes keep of
// it (UnitHold), with the byte ranges of the descriptor those locks are (ofdlock.h). The
// area decides when to lock and what a lock does to its buffer, caches and indexes; this
// class keeps what is held and takes and lets go of the bytes, and keeps the holds of the
// open units (unitlocks.cpp) for the table the area has open, which it is told by reference.

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/db/ofdlock.h"
#include "platform/db/opentable.h"
#include "platform/db/recordlocks.h"
#include "platform/db/unithold.h"

namespace platform::db {

class DbfFile;

// The device and inode of the file behind descriptor fd ({0, 0} where it cannot be asked).
std::pair<std::uint64_t, std::uint64_t> fileIdentityOf(int fd);

namespace unit_detail {
// The units of writes open on this thread (unitLocksBegin): read inline by every change a
// unit makes, which mostly finds its table's whole hold kept already. (The library's own
// thread-local, in the block the program starts with: read without a call.)
extern constinit thread_local int openUnits [[gnu::tls_model("initial-exec")]];
}  // namespace unit_detail

class AreaLocks {
 public:
  // The locks of the table `file` holds open (none while it holds none), in the mode `table`
  // says: the area's own, read as they are at each call.
  AreaLocks(const std::unique_ptr<DbfFile>& file, const OpenTable& table) : dbf_(file), table_(table) {}
  AreaLocks(const AreaLocks&) = delete;
  AreaLocks& operator=(const AreaLocks&) = delete;

  // The records locked, ascending.
  RecordLocks& records() { return records_; }
  const RecordLocks& records() const { return records_; }
  // What the open units keep.
  UnitHold& unit() { return unit_; }
  const UnitHold& unit() const { return unit_; }

  // The file lock is held (or taken as held: a table open alone has nobody to keep out).
  bool file() const { return file_; }
  void setFile(bool held) { file_ = held; }
  // The file lock is kept across unlocks (a table open alone keeps its changes back).
  bool keepsFile() const { return keepFile_; }
  void keepFile(bool keep) { keepFile_ = keep; }

  // At an open and at a close: nothing held and nothing kept across unlocks. What the open
  // units keep is theirs to let go of (unitlocks.cpp).
  void reset() {
    records_.clear();
    file_ = keepFile_ = false;
  }

  // One try each, never waiting: record r's byte, and the file lock's range.
  static bool tryRecord(int fd, std::uint32_t r) { return ofdTryLock(fd, kRecordLockBase + r, 1, true); }
  static bool tryFile(int fd) { return ofdTryLock(fd, kFileLockStart, kFileLockLength, true); }
  static void unlockFileBytes(int fd) { ofdUnlock(fd, kFileLockStart, kFileLockLength); }
  // Record r's byte goes, unless an open unit keeps it (the record, or the whole table).
  void letGoRecord(int fd, std::uint32_t r) const {
    if (!unit_.whole() && !unit_.keeps(r)) ofdUnlock(fd, kRecordLockBase + r, 1);
  }
  // The byte of record r locked just now for an append that then did not take it: it goes
  // unless the whole table is kept for a unit (which held it before).
  void letGoTried(int fd, std::uint32_t r) const {
    if (!unit_.whole()) ofdUnlock(fd, kRecordLockBase + r, 1);
  }
  // Every record's byte and the file lock's range go, but the bytes of the records an open
  // unit keeps; nothing where the whole table is kept (its unit ends it).
  void letGoAll(int fd) const {
    if (unit_.whole()) return;
    if (unit_.records().empty()) ofdUnlock(fd, kRecordLockBase, kFileLockStart + kFileLockLength - kRecordLockBase);
    else letGoAroundKept(fd);
  }
  // The same where the unit keeps some records: the ranges around them (unitlocks.cpp).
  void letGoAroundKept(int fd) const;

  // ---- the open units' holds (unitlocks.cpp) --------------------------------------------

  // Some unit of writes is open on this thread.
  static bool unitsOpen() { return unit_detail::openUnits > 0; }
  // Record r, locked here, stays locked until the open units end.
  void keepRecordForUnit(std::uint32_t r);
  // The whole hold (the file lock's bytes, or the open alone) lasts to the end of the open
  // units.
  void keepWholeForUnit() {
    if (!unit_.whole()) keepWholeFromNow();
  }
  // A lock refused where another descriptor of this thread keeps it for a unit: let go there
  // (r 0: every record of the file), true when any was; errno stays.
  bool releaseOwnKept(std::uint32_t r);
  // At the close: the locks the open units keep stay with a duplicate of the descriptor.
  void keepPastClose();

 private:
  friend void unitLocksEnd();
  // The table's descriptor (-1 while none is open), its file's identity, its open shared.
  int fd() const;
  std::pair<std::uint64_t, std::uint64_t> identity() const;
  bool open() const { return dbf_ != nullptr; }
  bool shared() const { return table_.shared(); }
  // Another of this thread's descriptors keeps the table whole for a unit: the hold passes
  // to this area (true when one did).
  bool takeOwnWholeHold();
  void keepWholeFromNow();

  const std::unique_ptr<DbfFile>& dbf_;
  const OpenTable& table_;
  RecordLocks records_;
  UnitHold unit_;
  bool file_ = false;
  bool keepFile_ = false;
};

}  // namespace platform::db
