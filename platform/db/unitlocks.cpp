// The records a unit of writes keeps locked until its closing line (workarea.h,
// unitLocksBegin): nobody else takes a lock on what the unit half changed while it lives,
// and once it is dead, whoever comes first undoes it before taking one (beforeLockHook).
// A unit that wrote under a table's file lock, or with the table open alone, keeps that hold
// whole: the records it wrote there are not told apart from the rest.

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
// the areas that keep records for them, the areas that keep their whole table (UnitHold::whole),
// and the descriptors of tables closed meanwhile.
thread_local int t_openUnits = 0;
thread_local std::vector<WorkArea*> t_keepers;
thread_local std::vector<WorkArea*> t_wholeKeepers;
// A closed table's duplicate descriptor, its file and the records it keeps locked; whole:
// every record and the file lock's bytes (a table written under its file lock), and alone:
// the table's open alone instead (its open lock byte, which keeps every other open out).
struct ClosedKeeping {
  int fd;
  std::pair<std::uint64_t, std::uint64_t> file;
  std::vector<std::uint32_t> records;
  bool whole = false;
  bool alone = false;
};
thread_local std::vector<ClosedKeeping> t_closedKeeping;

// The bytes of the record locks and the file lock, as one stretch.
constexpr std::uint64_t kWholeStart = kRecordLockBase;
constexpr std::uint64_t kWholeEnd = kFileLockStart + kFileLockLength;

// Lets go of (lock: takes) every byte of the stretch but those of the records keep, ascending.
bool aroundRecords(int fd, const std::vector<std::uint32_t>& keep, bool lock) {
  bool all = true;
  std::uint64_t from = kWholeStart;
  const auto piece = [&](std::uint64_t to) {
    if (to <= from) return;
    if (lock) all = ofdTryLock(fd, from, to - from, true) && all;
    else ofdUnlock(fd, from, to - from);
  };
  for (const std::uint32_t r : keep) {
    const std::uint64_t at = kRecordLockBase + r;
    if (at < from) continue;
    piece(at);
    from = at + 1;
  }
  piece(kWholeEnd);
  return all;
}

std::vector<std::uint32_t> heldRecords(const std::vector<long>& held) {
  std::vector<std::uint32_t> out;
  out.reserve(held.size());
  for (const long r : held) out.push_back(static_cast<std::uint32_t>(r));
  std::sort(out.begin(), out.end());
  return out;
}

bool identityOf(const std::string& path, std::pair<std::uint64_t, std::uint64_t>& file) {
  // Beneath the held folder, no link followed: the name the task opens.
  struct stat st {};
  if (sys::io::statNamed(path, st) != 0) return false;
  file = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

}  // namespace

void unitLocksBegin() { ++t_openUnits; }

void unitLocksEnd() {
  if (t_openUnits == 0 || --t_openUnits > 0) return;
  // Each kept record the task has let go of since; one it holds still (or inside its file
  // lock again) stays with the task.
  for (WorkArea* a : std::exchange(t_keepers, {})) {
    if (a->dbf_ && !a->locks_.file())
      for (const std::uint32_t r : a->locks_.unit().records())
        if (!a->isLocked(r)) ofdUnlock(a->dbf_->fd(), kRecordLockBase + r, 1);
    a->locks_.unit().clear();
  }
  // A whole table kept: every byte but the records the area holds now goes. One under its
  // file lock again keeps it to its own unlock; one open alone keeps its open.
  for (WorkArea* a : std::exchange(t_wholeKeepers, {})) {
    a->locks_.unit().setWhole(false);
    if (a->dbf_ && a->shared() && !a->locks_.file()) aroundRecords(a->dbf_->fd(), heldRecords(a->locks_.records().list()), false);
  }
  for (const ClosedKeeping& c : std::exchange(t_closedKeeping, {})) sys::io::closeDuplicate(c.fd);
}

void WorkArea::keepWholeForUnit() {
  if (locks_.unit().whole()) return;
  locks_.unit().setWhole(true);
  t_wholeKeepers.push_back(this);
}

bool WorkArea::takeOwnWholeHold() {
  // The whole table kept for the unit by another of this thread's descriptors passes to this
  // area, which keeps it in turn: its bytes let go there and taken here at once (the records
  // the other area holds now stay with it, kept for the unit as well).
  const auto file = fileIdentity();
  bool moved = false;
  std::vector<std::uint32_t> around;
  for (auto it = t_wholeKeepers.begin(); it != t_wholeKeepers.end();) {
    WorkArea* a = *it;
    if (a == this || !a->dbf_ || !a->shared() || a->locks_.file() || a->fileIdentity() != file) {
      ++it;
      continue;
    }
    std::vector<std::uint32_t> stay = heldRecords(a->locks_.records().list());
    if (!stay.empty()) {
      if (a->locks_.unit().records().empty() && std::find(t_keepers.begin(), t_keepers.end(), a) == t_keepers.end())
        t_keepers.push_back(a);
      for (const std::uint32_t r : stay) a->locks_.unit().add(r);
    }
    aroundRecords(a->dbf_->fd(), a->locks_.unit().records(), false);
    around.insert(around.end(), a->locks_.unit().records().begin(), a->locks_.unit().records().end());
    a->locks_.unit().setWhole(false);
    it = t_wholeKeepers.erase(it);
    moved = true;
  }
  std::erase_if(t_closedKeeping, [&](const ClosedKeeping& c) {
    if (!c.whole || c.alone || c.file != file) return false;
    sys::io::closeDuplicate(c.fd);
    moved = true;
    return true;
  });
  if (!moved) return false;
  std::sort(around.begin(), around.end());
  aroundRecords(dbf_->fd(), around, true);
  keepWholeForUnit();
  return true;
}

bool WorkArea::releaseOwnKept(std::uint32_t r) {
  // The lock is this thread's own where another of its descriptors of the file keeps it for a
  // unit (the table open twice, or closed and opened again): it passes to this area, which
  // locks it now (and keeps it in turn when the unit writes it through here). r 0: all of them.
  if (t_openUnits == 0 || !dbf_) return false;
  const int was = errno;
  const auto file = fileIdentity();
  bool released = !t_wholeKeepers.empty() || !t_closedKeeping.empty() ? takeOwnWholeHold() : false;
  const auto take = [&](int fd, std::vector<std::uint32_t>& kept, const WorkArea* holder) {
    for (auto it = kept.begin(); it != kept.end();) {
      // One the other area holds still, as its task took it, stays with it.
      if ((r == 0 || *it == r) && !(holder && holder->isLocked(*it))) {
        ofdUnlock(fd, kRecordLockBase + *it, 1);
        // Inside the whole table this area keeps now, it stays kept.
        if (locks_.unit().whole()) (void)ofdTryLock(dbf_->fd(), kRecordLockBase + *it, 1, true);
        it = kept.erase(it);
        released = true;
      } else {
        ++it;
      }
    }
  };
  for (WorkArea* a : t_keepers)
    if (a != this && a->dbf_ && !a->locks_.file() && a->fileIdentity() == file) take(a->dbf_->fd(), a->locks_.unit().records(), a);
  for (ClosedKeeping& c : t_closedKeeping)
    if (c.file == file) take(c.fd, c.records, nullptr);
  errno = was;
  return released;
}

bool unitLocksOfClosedTableGo(const std::string& path) {
  if (t_closedKeeping.empty()) return false;
  std::pair<std::uint64_t, std::uint64_t> file;
  if (!identityOf(path, file)) return false;
  bool whole = false;
  std::erase_if(t_closedKeeping, [&](const ClosedKeeping& c) {
    if (c.file != file) return false;
    whole = whole || c.whole;
    sys::io::closeDuplicate(c.fd);
    return true;
  });
  return whole;
}

void unitAloneHoldsOfClosedTableShare(const std::string& path) {
  if (std::none_of(t_closedKeeping.begin(), t_closedKeeping.end(), [](const ClosedKeeping& c) { return c.alone; }))
    return;
  std::pair<std::uint64_t, std::uint64_t> file;
  if (!identityOf(path, file)) return;
  for (ClosedKeeping& c : t_closedKeeping)
    if (c.alone && c.file == file) {
      // Nobody else has the table open: every record and the file lock are taken before the
      // open alone becomes a shared one, so that no other workstation's lock gets in between.
      (void)ofdTryLock(c.fd, kWholeStart, kWholeEnd - kWholeStart, true);
      (void)ofdTryLock(c.fd, kOpenLock, 1, false);
      c.alone = false;
    }
}

void WorkArea::keepLockForUnit(long recno) {
  if (t_openUnits == 0 || !dbf_) return;
  if (!shared() || locks_.file()) {
    keepWholeForUnit();
    return;
  }
  const std::uint32_t r = recno == 0 ? recnoNow() : static_cast<std::uint32_t>(recno);
  if (r == 0 || recno < 0 || !isLocked(r)) return;
  if (locks_.unit().keeps(r)) return;
  if (locks_.unit().records().empty() && std::find(t_keepers.begin(), t_keepers.end(), this) == t_keepers.end())
    t_keepers.push_back(this);
  locks_.unit().add(r);
}

void AreaLocks::letGoAroundKept(int fd) const { aroundRecords(fd, unit_.records(), false); }

void WorkArea::keepUnitLocksPastClose() {
  if (locks_.unit().whole()) {
    // Every lock of the descriptor stays with a duplicate of it: the records and the file
    // lock's bytes, or the open alone.
    locks_.unit().setWhole(false);
    std::erase(t_wholeKeepers, this);
    if (dbf_ && dbf_->fd() >= 0)
      if (const int kept = sys::io::duplicate(dbf_->fd()); kept >= 0)
        t_closedKeeping.push_back({kept, fileIdentity(), {}, true, !shared()});
    locks_.unit().clear();
    std::erase(t_keepers, this);
    return;
  }
  if (locks_.unit().records().empty()) return;
  if (dbf_ && shared() && dbf_->fd() >= 0) {
    // The locks belong to the open file description: a second descriptor of it keeps them
    // through the close of the first, and only them once the rest are let go.
    locks_.letGoAroundKept(dbf_->fd());
    if (const int kept = sys::io::duplicate(dbf_->fd()); kept >= 0)
      t_closedKeeping.push_back({kept, fileIdentity(), locks_.unit().records()});
  }
  locks_.unit().clear();
  std::erase(t_keepers, this);
}

}  // namespace platform::db
