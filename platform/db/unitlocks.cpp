// The records a unit of writes keeps locked until its closing line (workarea.h,
// unitLocksBegin): nobody else takes a lock on what the unit half changed while it lives,
// and once it is dead, whoever comes first undoes it before taking one (beforeLockHook).

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/dbf.h"
#include "platform/db/ofdlock.h"
#include "platform/db/workarea.h"
#include "platform/sys/checkedio.h"

namespace platform::db {

namespace {

// Units are written by the thread whose work areas they change: its own count of open ones,
// the areas that keep records for them, and the descriptors of tables closed meanwhile.
thread_local int t_openUnits = 0;
thread_local std::vector<WorkArea*> t_keepers;
thread_local std::vector<int> t_closedKeeping;

}  // namespace

void unitLocksBegin() { ++t_openUnits; }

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
  for (const int fd : std::exchange(t_closedKeeping, {})) sys::io::closeDuplicate(fd);
}

bool WorkArea::keptForUnit(std::uint32_t r) const {
  return !unitKept_.empty() && std::binary_search(unitKept_.begin(), unitKept_.end(), r);
}

void WorkArea::keepLockForUnit(long recno) {
  if (t_openUnits == 0 || !dbf_ || !shared_ || fileLockKept()) return;
  const std::uint32_t r = recno == 0 ? recnoNow() : static_cast<std::uint32_t>(recno);
  if (r == 0 || recno < 0 || (!fileLock_ && !isLocked(r))) return;
  const auto at = std::lower_bound(unitKept_.begin(), unitKept_.end(), r);
  if (at != unitKept_.end() && *at == r) return;
  if (unitKept_.empty()) t_keepers.push_back(this);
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
  if (unitKept_.empty()) return;
  if (dbf_ && shared_ && dbf_->fd() >= 0) {
    // The locks belong to the open file description: a second descriptor of it keeps them
    // through the close of the first, and only them once the rest are let go.
    unlockAroundKept();
    if (const int kept = sys::io::duplicate(dbf_->fd()); kept >= 0) t_closedKeeping.push_back(kept);
  }
  unitKept_.clear();
  std::erase(t_keepers, this);
}

}  // namespace platform::db
