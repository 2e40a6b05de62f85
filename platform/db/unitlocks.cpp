// The records a unit of writes keeps locked until its closing line (workarea.h,
// unitLocksBegin): nobody else takes a lock on what the unit half changed while it lives,
// and once it is dead, whoever comes first undoes it before taking one (beforeLockHook).

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <string>
#include <vector>

#include "platform/db/dbf.h"
#include "platform/db/ofdlock.h"
#include "platform/db/workarea.h"
#include "platform/db/workarea_internal.h"
#include "platform/sys/checkedio.h"

namespace platform::db {

namespace {

// Units are written by the thread whose work areas they change: its own count of open ones,
// the areas that keep records for them, and the descriptors of tables closed meanwhile.
thread_local int t_openUnits = 0;
thread_local std::vector<WorkArea*> t_keepers;
// The areas a unit wrote under the file lock or with the table alone: their hold on the
// whole table (the file lock's bytes, or the open alone) lasts to the units' end, as the
// records they wrote cannot be told apart from the rest.
thread_local std::vector<WorkArea*> t_wholeKeepers;
// A closed table's duplicate descriptor, its file and the records it keeps locked (whole:
// every lock of it, the table's file lock or its open alone).
struct ClosedKeeping {
  int fd;
  std::pair<std::uint64_t, std::uint64_t> file;
  std::vector<std::uint32_t> records;
  bool whole = false;
};
thread_local std::vector<ClosedKeeping> t_closedKeeping;

// The record locks and the file lock of a descriptor, all of them.
void unlockWhole(int fd) { ofdUnlock(fd, kRecordLockBase, kFileLockStart + kFileLockLength - kRecordLockBase); }

}  // namespace

void unitLocksBegin() { ++t_openUnits; }

namespace workarea_detail {
bool unitKeepsWhole(const WorkArea* a) {
  return !t_wholeKeepers.empty() && std::find(t_wholeKeepers.begin(), t_wholeKeepers.end(), a) != t_wholeKeepers.end();
}
}  // namespace workarea_detail

void unitLocksEnd() {
  if (t_openUnits == 0 || --t_openUnits > 0) return;
  // Each kept record the task has let go of since; one it holds still (or inside its file
  // lock again) stays with the task.
  for (WorkArea* a : std::exchange(t_keepers, {})) {
    if (a->dbf_ && !a->fileLock_)
      for (const std::uint32_t r : a->unitKept_)
        if (!a->isLocked(r)) ofdUnlock(a->dbf_->fd(), kRecordLockBase + r, 1);
    a->unitKept_.clear();
  }
  // A table the task holds again under its file lock keeps it until its own unlock; the
  // records it holds locked now stay so, every other byte goes.
  for (WorkArea* a : std::exchange(t_wholeKeepers, {})) {
    if (!a->dbf_ || !a->shared_ || a->fileLock_) continue;
    if (a->locks_.empty()) {
      unlockWhole(a->dbf_->fd());
    } else {
      for (const long r : a->locks_.list()) a->unitKept_.push_back(static_cast<std::uint32_t>(r));
      a->unlockAroundKept();
      a->unitKept_.clear();
    }
  }
  for (const ClosedKeeping& c : std::exchange(t_closedKeeping, {})) sys::io::closeDuplicate(c.fd);
}

bool WorkArea::releaseOwnKept(std::uint32_t r) {
  // The lock is this thread's own where another of its descriptors of the file keeps it for a
  // unit (the table open twice, or closed and opened again): it passes to this area, which
  // locks it now (and keeps it in turn when the unit writes it through here). r 0: all of them.
  if (t_openUnits == 0 || !dbf_) return false;
  const int was = errno;
  const auto file = fileIdentity();
  bool released = false;
  const auto take = [&](int fd, std::vector<std::uint32_t>& kept, const WorkArea* holder) {
    for (auto it = kept.begin(); it != kept.end();) {
      // One the other area holds still, as its task took it, stays with it.
      if ((r == 0 || *it == r) && !(holder && holder->isLocked(*it))) {
        ofdUnlock(fd, kRecordLockBase + *it, 1);
        it = kept.erase(it);
        released = true;
      } else {
        ++it;
      }
    }
  };
  for (WorkArea* a : t_keepers)
    if (a != this && a->dbf_ && !a->fileLock_ && a->fileIdentity() == file) take(a->dbf_->fd(), a->unitKept_, a);
  for (ClosedKeeping& c : t_closedKeeping)
    if (c.file == file) take(c.fd, c.records, nullptr);
  // The whole table kept for the unit by another of this thread's descriptors goes to this one.
  for (auto it = t_wholeKeepers.begin(); it != t_wholeKeepers.end();)
    if (WorkArea* a = *it; a != this && a->dbf_ && a->shared_ && !a->fileLock_ && a->fileIdentity() == file) {
      // Its records held or kept for the unit stay with it.
      const std::vector<std::uint32_t> kept = a->unitKept_;
      for (const long l : a->locks_.list()) a->unitKept_.push_back(static_cast<std::uint32_t>(l));
      std::sort(a->unitKept_.begin(), a->unitKept_.end());
      a->unlockAroundKept();
      a->unitKept_ = kept;
      it = t_wholeKeepers.erase(it);
      released = true;
    } else {
      ++it;
    }
  std::erase_if(t_closedKeeping, [&](const ClosedKeeping& c) {
    if (!c.whole || c.file != file) return false;
    sys::io::closeDuplicate(c.fd);
    released = true;
    return true;
  });
  errno = was;
  return released;
}

void unitLocksOfClosedTableGo(const std::string& path) {
  if (t_closedKeeping.empty()) return;
  struct stat st {};
  if (sys::io::statNamed(path, st) != 0) return;
  const std::pair<std::uint64_t, std::uint64_t> file{static_cast<std::uint64_t>(st.st_dev),
                                                     static_cast<std::uint64_t>(st.st_ino)};
  std::erase_if(t_closedKeeping, [&](const ClosedKeeping& c) {
    if (c.file != file) return false;
    sys::io::closeDuplicate(c.fd);
    return true;
  });
}

bool WorkArea::keptForUnit(std::uint32_t r) const {
  return !unitKept_.empty() && std::binary_search(unitKept_.begin(), unitKept_.end(), r);
}

void WorkArea::keepLockForUnit(long recno) {
  if (t_openUnits == 0 || !dbf_) return;
  if (!shared_ || fileLock_) {
    if (!unitKeepsWhole(this)) t_wholeKeepers.push_back(this);
    return;
  }
  const std::uint32_t r = recno == 0 ? recnoNow() : static_cast<std::uint32_t>(recno);
  if (r == 0 || recno < 0 || (!fileLock_ && !isLocked(r))) return;
  const auto at = std::lower_bound(unitKept_.begin(), unitKept_.end(), r);
  if (at != unitKept_.end() && *at == r) return;
  if (unitKept_.empty() && std::find(t_keepers.begin(), t_keepers.end(), this) == t_keepers.end())
    t_keepers.push_back(this);
  unitKept_.insert(at, r);
}

void WorkArea::unlockAroundKept() {
  const int fd = dbf_->fd();
  std::uint64_t from = kRecordLockBase;
  const std::uint64_t end = kFileLockStart + kFileLockLength;
  for (const std::uint32_t r : unitKept_) {
    const std::uint64_t at = kRecordLockBase + r;
    if (at > from) ofdUnlock(fd, from, at - from);
    from = at + 1;
  }
  if (end > from) ofdUnlock(fd, from, end - from);
}

void WorkArea::keepUnitLocksPastClose() {
  if (unitKeepsWhole(this)) {
    // Every lock of the descriptor stays with a duplicate: the records, the file lock's bytes
    // or the open alone.
    std::erase(t_wholeKeepers, this);
    if (dbf_ && dbf_->fd() >= 0)
      if (const int kept = sys::io::duplicate(dbf_->fd()); kept >= 0) {
        if (!shared_) {
          // A table the unit had alone: every record and the file lock stay held, the open
          // becomes a shared one (this task may open the table shared again meanwhile).
          ofdTryLock(kept, kRecordLockBase, kFileLockStart + kFileLockLength - kRecordLockBase, true);
          ofdTryLock(kept, kOpenLock, 1, false);
        }
        t_closedKeeping.push_back({kept, fileIdentity(), {}, true});
      }
    unitKept_.clear();
    std::erase(t_keepers, this);
    return;
  }
  if (unitKept_.empty()) return;
  if (dbf_ && shared_ && dbf_->fd() >= 0) {
    // The locks belong to the open file description: a second descriptor of it keeps them
    // through the close of the first, and only them once the rest are let go.
    unlockAroundKept();
    if (const int kept = sys::io::duplicate(dbf_->fd()); kept >= 0)
      t_closedKeeping.push_back({kept, fileIdentity(), unitKept_});
  }
  unitKept_.clear();
  std::erase(t_keepers, this);
}

}  // namespace platform::db
