#include "platform/db/workarea_internal.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

// ------------------------------------------------------------------------ locks

bool WorkArea::isLocked(long recno) const {
  return locks_.records().has(static_cast<std::uint32_t>(recno));
}

void WorkArea::addLock(std::uint32_t r) {
  locks_.records().add(r);
}

void WorkArea::markTaskLockHeld() {
  if (dbf_) markHolding(dbf_->fd(), dbf_->path(), Holding::TaskLock);
}

std::vector<long> WorkArea::lockList() const {
  return locks_.records().list();
}

bool WorkArea::lockRecord(long recno) {
  if (!dbf_) return false;
  std::uint32_t r = recno == 0 ? AreaWalk::recnoNow(*this) : static_cast<std::uint32_t>(recno);
  if (r == 0 || recno < 0) return false;
  if (isLocked(r)) return true;
  if (shared() && !locks_.file()) {
    checkWritable();
    if (beforeLockHook) beforeLockHook(*this);
    if (!AreaLocks::tryRecord(dbf_->fd(), r) && !(locks_.releaseOwnKept(r) && AreaLocks::tryRecord(dbf_->fd(), r)))
      return lockRefused(path());
    writes().recheck(*this);
    dropCaches();  // what the lock covers is read from the file from now on
  }
  addLock(r);
  // Under the file lock (or alone with the file) the record read is the one on file: no
  // other process has been able to change it since.
  if (r == walk_.recno() && !walk_.eof() && !buf().dirty() && !privateMode()) {
    auto key = orders_.key();
    bool b = walk_.bof();
    load(r);  // the record as it is now, under the lock
    walk_.setBof(b);
    if (key && focusOrder() && evalKey(*focusOrder()) == *key) orders_.key() = key;
  }
  return true;
}

bool WorkArea::lockFile() {
  if (!dbf_) return false;
  if (locks_.file()) return true;
  if (shared()) checkWritable();
  if (shared() && beforeLockHook) beforeLockHook(*this);
  if (shared() && !AreaLocks::tryFile(dbf_->fd()) && !(locks_.releaseOwnKept(0) && AreaLocks::tryFile(dbf_->fd())))
    return lockRefused(path());
  if (shared()) {
    // Nobody else can change the table or its indexes now: the indexes keep their changes
    // until the unlock.
    try {
      for (auto& o : orders_) o->file->setPrivate(true);
    } catch (...) {
      for (auto& o : orders_) o->file->setPrivate(false);
      AreaLocks::unlockFileBytes(dbf_->fd());
      throw;
    }
  }
  locks_.setFile(true);
  writes().recheck(*this);
  trustKnown_ = false;
  dropCaches();  // start from the file as it is now
  if (!walk_.eof() && !buf().dirty()) {
    bool b = walk_.bof();
    load(walk_.recno());
    walk_.setBof(b);
  }
  return true;
}

void WorkArea::unlockRecord(long recno) {
  if (!dbf_) return;
  std::uint32_t r = static_cast<std::uint32_t>(recno);
  if (!isLocked(r)) return;
  flush();
  locks_.records().remove(r);
  if (shared() && !locks_.file()) {
    locks_.letGoRecord(dbf_->fd(), r);
    dropCaches();
  }
}

std::size_t WorkArea::keptBytes() const {
  return dbf_ ? kept_.held().size() * static_cast<std::size_t>(dbf_->recordLen()) + kept_.appended().size() : 0;
}

namespace {
// Gathered changed pages past seven eighths of what the index's private stretch keeps: going
// on would soon make it write them on its own, in the middle of a change.
bool nearFull(const NtxFile& f) { return f.privateChanged() > f.privateRoom() / 8 * 7; }
}  // namespace

PLATFORM_CHARGE_CODE bool WorkArea::indexesNearFull() const {
  return std::any_of(orders_.begin(), orders_.end(), [](const auto& o) { return nearFull(*o->file); });
}

void WorkArea::writeKept() {
  if (!dbf_) return;
  flush();
  MarkGuard guard{*this};
  KeptBack::spill(*this);
  if (!shared() || !locks_.file()) return;
  // An index's gathered pages stay changed in its cache: a task whose changes come in
  // another order than the keys' (a batch's persons by group, over an index by person)
  // changes most of its pages again before it ends, and its unlock then writes each page
  // once instead of once more at every write in its middle. Not where the index nears its
  // room, nor once the caches have grown past the room they share: there a cache grows
  // only for the changed pages it must keep, and pages kept changed would take memory that
  // a write lets it use again. The records went first: an index written after them never
  // points at a key that a record does not hold yet.
  const bool hold = ntxCacheGrowth() <= ntxCacheGrowthBound();
  for (auto& o : orders_)
    if (!hold || nearFull(*o->file) || o->file->privateFull()) o->file->flush(false);
}

void WorkArea::keepFileLock(bool keep) {
  locks_.keepFile(keep);
  // The indexes' private stretch began with the lock; its end (the unlock) ends the room.
  if (keep && shared() && locks_.file())
    for (auto& o : orders_) o->file->setPrivateRoom(true);
}

void WorkArea::unlock() {
  if (!dbf_) return;
  stuckIfThrows(*this, [&] {  // the indexes' publishing below, as at a checkpoint
    flush();
    if (fileLockKept()) {
      locks_.records().clear();  // record locks lie inside the file lock's byte range
      return;
    }
    // A table open exclusively that kept its changes back writes them at the first unlock
    // after the keep ended, as a shared one under its file lock does.
    if (!shared() && !locks_.keepsFile() && !kept_.held().empty()) KeptBack::spill(*this);
    if (locks_.file() && shared()) {
      // What other processes can see goes out before the lock does: the appended records
      // and their count, then the indexes.
      KeptBack::spill(*this);
      if (indexWriteHook) indexWriteHook();
      for (auto& o : orders_) o->file->setPrivate(false);
      markSettled(*this);
    }
    // Other processes may write again: what the file layer kept of it goes before the lock
    // does (the kept changes have gone out, joined through it where they lay a few apart).
    if (shared()) dbf_->dropHeld();
    // What an open unit wrote stays locked to its end (a whole table written under the file
    // lock, or its records).
    if (shared() && (locks_.file() || !locks_.records().empty())) locks_.letGoAll(dbf_->fd());
    locks_.records().clear();
    if (shared()) dropCaches();  // other processes may write again
    locks_.setFile(false);
  });
}

PLATFORM_CHARGE_CODE void WorkArea::keepLockForUnit(long recno) {
  if (!dbf_ || !AreaLocks::unitsOpen()) return;
  if (!shared() || locks_.file()) {
    locks_.keepWholeForUnit();
    return;
  }
  const std::uint32_t r = recno == 0 ? AreaWalk::recnoNow(*this) : static_cast<std::uint32_t>(recno);
  if (r == 0 || recno < 0) return;
  locks_.keepRecordForUnit(r);
}

}  // namespace platform::db
