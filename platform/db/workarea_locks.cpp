#include "platform/db/workarea_internal.h"

namespace platform::db {

// ------------------------------------------------------------------------ locks

bool WorkArea::isLocked(long recno) const {
  return locks_.has(static_cast<std::uint32_t>(recno));
}

void WorkArea::addLock(std::uint32_t r) {
  locks_.add(r);
}

void WorkArea::markTaskLockHeld() {
  if (dbf_) markHolding(dbf_->fd(), dbf_->path(), Holding::TaskLock);
}

std::vector<long> WorkArea::lockList() const {
  return locks_.list();
}

bool WorkArea::lockRecord(long recno) {
  if (!dbf_) return false;
  std::uint32_t r = recno == 0 ? recnoNow() : static_cast<std::uint32_t>(recno);
  if (r == 0 || recno < 0) return false;
  if (isLocked(r)) return true;
  if (shared_ && !fileLock_) {
    checkWritable();
    if (beforeLockHook) beforeLockHook(*this);
    if (!ofdTryLock(dbf_->fd(), kRecordLockBase + r, 1, true) &&
        !(releaseOwnKept(r) && ofdTryLock(dbf_->fd(), kRecordLockBase + r, 1, true)))
      return lockRefused(path());
    markRecheck(*this, markedAt_);
    dropCaches();  // what the lock covers is read from the file from now on
  }
  addLock(r);
  // Under the file lock (or alone with the file) the record read is the one on file: no
  // other process has been able to change it since.
  if (r == recno_ && !eof_ && !buf_.dirty() && !privateMode()) {
    auto key = orders_.key();
    bool b = bof_;
    load(r);  // the record as it is now, under the lock
    bof_ = b;
    if (key && focusOrder() && evalKey(*focusOrder()) == *key) orders_.key() = key;
  }
  return true;
}

bool WorkArea::lockFile() {
  if (!dbf_) return false;
  if (fileLock_) return true;
  if (shared_) checkWritable();
  if (shared_ && beforeLockHook) beforeLockHook(*this);
  if (shared_ && !ofdTryLock(dbf_->fd(), kFileLockStart, kFileLockLength, true) &&
      !(releaseOwnKept(0) && ofdTryLock(dbf_->fd(), kFileLockStart, kFileLockLength, true)))
    return lockRefused(path());
  if (shared_) {
    // Nobody else can change the table or its indexes now: the indexes keep their changes
    // until the unlock.
    try {
      for (auto& o : orders_) o->file->setPrivate(true);
    } catch (...) {
      for (auto& o : orders_) o->file->setPrivate(false);
      ofdUnlock(dbf_->fd(), kFileLockStart, kFileLockLength);
      throw;
    }
  }
  fileLock_ = true;
  markRecheck(*this, markedAt_);
  trustKnown_ = false;
  dropCaches();  // start from the file as it is now
  if (!eof_ && !buf_.dirty()) {
    bool b = bof_;
    load(recno_);
    bof_ = b;
  }
  return true;
}

void WorkArea::unlockRecord(long recno) {
  if (!dbf_) return;
  std::uint32_t r = static_cast<std::uint32_t>(recno);
  if (!isLocked(r)) return;
  flush();
  locks_.remove(r);
  if (shared_ && !fileLock_) {
    if (!unit_.whole() && !unit_.keeps(r)) ofdUnlock(dbf_->fd(), kRecordLockBase + r, 1);
    dropCaches();
  }
}

std::size_t WorkArea::keptBytes() const {
  return dbf_ ? kept_.held.size() * static_cast<std::size_t>(dbf_->recordLen()) + kept_.appended.size() : 0;
}

bool WorkArea::indexesNearFull() const {
  return std::any_of(orders_.begin(), orders_.end(),
                     [](const auto& o) { return o->file->privateChanged() > o->file->privateRoom() / 8 * 7; });
}

void WorkArea::writeKept() {
  if (!dbf_) return;
  flush();
  checkpoint();
}

void WorkArea::keepFileLock(bool keep) {
  keepFile_ = keep;
  // The indexes' private stretch began with the lock; its end (the unlock) ends the room.
  if (keep && shared_ && fileLock_)
    for (auto& o : orders_) o->file->setPrivateRoom(true);
}

void WorkArea::unlock() {
  if (!dbf_) return;
  MarkGuard guard{*this};  // the indexes' publishing below, as at a checkpoint
  flush();
  if (fileLockKept()) {
    locks_.clear();  // record locks lie inside the file lock's byte range
    return;
  }
  // A table open exclusively that kept its changes back writes them at the first unlock
  // after the keep ended, as a shared one under its file lock does.
  if (!shared_ && !keepFile_ && !kept_.held.empty()) spillAppends();
  if (fileLock_ && shared_) {
    // What other processes can see goes out before the lock does: the appended records
    // and their count, then the indexes.
    spillAppends();
    if (indexWriteHook) indexWriteHook();
    for (auto& o : orders_) o->file->setPrivate(false);
    markSettled(*this);
  }
  // Other processes may write again: what the file layer kept of it goes before the lock
  // does (the kept changes have gone out, joined through it where they lay a few apart).
  if (shared_) dbf_->dropHeld();
  if (shared_ && !unit_.whole() && (fileLock_ || !locks_.empty())) {
    // (A whole table an open unit wrote under the file lock stays locked to its end.)
    if (unit_.records().empty()) ofdUnlock(dbf_->fd(), kRecordLockBase, kFileLockStart + kFileLockLength - kRecordLockBase);
    else unlockAroundKept();  // what an open unit wrote stays locked to its end
  }
  locks_.clear();
  if (shared_) dropCaches();  // other processes may write again
  fileLock_ = false;
}

}  // namespace platform::db
