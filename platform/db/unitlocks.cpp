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
#include "platform/sys/checkedio.h"

namespace platform::db {

namespace {

// Units are written by the thread whose work areas they change: its own count of open ones,
// the areas that keep records for them, and the descriptors of tables closed meanwhile.
thread_local int t_openUnits = 0;
thread_local std::vector<WorkArea*> t_keepers;
// A closed table's duplicate descriptor, its file and the records it keeps locked.
struct ClosedKeeping {
  int fd;
  std::pair<std::uint64_t, std::uint64_t> file;
  std::vector<std::uint32_t> records;
};
thread_local std::vector<ClosedKeeping> t_closedKeeping;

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
  errno = was;
  return released;
}

void unitLocksOfClosedTableGo(const std::string& path) {
  if (t_closedKeeping.empty()) return;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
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
  if (t_openUnits == 0 || !dbf_ || !shared_ || fileLockKept()) return;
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
