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
#include "platform/db/arealocks.h"
#include "platform/db/workarea.h"
#include "platform/sys/checkedio.h"

namespace platform::db {

namespace {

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
// Units are written by the thread whose work areas they change: its own count of open ones
// (unit_detail::openUnits), the areas' locks that keep records for them, those that keep
// their whole table (UnitHold::whole), and the descriptors of tables closed meanwhile.
struct OpenUnits {
  std::vector<AreaLocks*> keepers;
  std::vector<AreaLocks*> wholeKeepers;
  std::vector<ClosedKeeping> closed;
  // a, whose unit hold keeps no record yet, is about to keep one.
  void addKeeper(AreaLocks* a) {
    if (std::find(keepers.begin(), keepers.end(), a) == keepers.end()) keepers.push_back(a);
  }
};
thread_local OpenUnits t_units;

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

std::pair<std::uint64_t, std::uint64_t> identityIn(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool identityOf(const std::string& path, std::pair<std::uint64_t, std::uint64_t>& file) {
  // Beneath the held folder, no link followed: the name the task opens.
  struct stat st {};
  if (sys::io::statNamed(path, st) != 0) return false;
  file = identityIn(st);
  return true;
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> fileIdentityOf(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return {0, 0};
  return identityIn(st);
}

int AreaLocks::fd() const { return dbf_ ? dbf_->fd() : -1; }

std::pair<std::uint64_t, std::uint64_t> AreaLocks::identity() const { return fileIdentityOf(fd()); }

constinit thread_local int unit_detail::openUnits [[gnu::tls_model("initial-exec")]] = 0;

void unitLocksBegin() { ++unit_detail::openUnits; }

void unitLocksEnd() {
  if (unit_detail::openUnits == 0 || --unit_detail::openUnits > 0) return;
  // Each kept record the task has let go of since; one it holds still (or inside its file
  // lock again) stays with the task.
  for (AreaLocks* a : std::exchange(t_units.keepers, {})) {
    if (a->open() && !a->file())
      for (const std::uint32_t r : a->unit_.records())
        if (!a->records_.has(r)) ofdUnlock(a->fd(), kRecordLockBase + r, 1);
    a->unit_.clear();
  }
  // A whole table kept: every byte but the records the area holds now goes. One under its
  // file lock again keeps it to its own unlock; one open alone keeps its open.
  for (AreaLocks* a : std::exchange(t_units.wholeKeepers, {})) {
    a->unit_.setWhole(false);
    if (a->open() && a->shared() && !a->file()) aroundRecords(a->fd(), heldRecords(a->records_.list()), false);
  }
  for (const ClosedKeeping& c : std::exchange(t_units.closed, {})) sys::io::closeDuplicate(c.fd);
}

void AreaLocks::keepWholeFromNow() {
  unit_.setWhole(true);
  t_units.wholeKeepers.push_back(this);
}

bool AreaLocks::takeOwnWholeHold() {
  // The whole table kept for the unit by another of this thread's descriptors passes to this
  // area, which keeps it in turn: its bytes let go there and taken here at once (the records
  // the other area holds now stay with it, kept for the unit as well).
  const auto file = identity();
  bool moved = false;
  std::vector<std::uint32_t> around;
  for (auto it = t_units.wholeKeepers.begin(); it != t_units.wholeKeepers.end();) {
    AreaLocks* a = *it;
    if (a == this || !a->open() || !a->shared() || a->file() || a->identity() != file) {
      ++it;
      continue;
    }
    std::vector<std::uint32_t> stay = heldRecords(a->records_.list());
    if (!stay.empty()) {
      if (a->unit_.records().empty()) t_units.addKeeper(a);
      for (const std::uint32_t r : stay) a->unit_.add(r);
    }
    aroundRecords(a->fd(), a->unit_.records(), false);
    around.insert(around.end(), a->unit_.records().begin(), a->unit_.records().end());
    a->unit_.setWhole(false);
    it = t_units.wholeKeepers.erase(it);
    moved = true;
  }
  std::erase_if(t_units.closed, [&](const ClosedKeeping& c) {
    if (!c.whole || c.alone || c.file != file) return false;
    sys::io::closeDuplicate(c.fd);
    moved = true;
    return true;
  });
  if (!moved) return false;
  std::sort(around.begin(), around.end());
  aroundRecords(fd(), around, true);
  keepWholeForUnit();
  return true;
}

bool AreaLocks::releaseOwnKept(std::uint32_t r) {
  // The lock is this thread's own where another of its descriptors of the file keeps it for a
  // unit (the table open twice, or closed and opened again): it passes to this area, which
  // locks it now (and keeps it in turn when the unit writes it through here). r 0: all of them.
  if (!unitsOpen() || !open()) return false;
  const int was = errno;
  const auto file = identity();
  bool released = !t_units.wholeKeepers.empty() || !t_units.closed.empty() ? takeOwnWholeHold() : false;
  const auto take = [&](int fd, std::vector<std::uint32_t>& kept, const AreaLocks* holder) {
    for (auto it = kept.begin(); it != kept.end();) {
      // One the other area holds still, as its task took it, stays with it.
      if ((r == 0 || *it == r) && !(holder && holder->records_.has(*it))) {
        ofdUnlock(fd, kRecordLockBase + *it, 1);
        // Inside the whole table this area keeps now, it stays kept.
        if (unit_.whole()) (void)ofdTryLock(this->fd(), kRecordLockBase + *it, 1, true);
        it = kept.erase(it);
        released = true;
      } else {
        ++it;
      }
    }
  };
  for (AreaLocks* a : t_units.keepers)
    if (a != this && a->open() && !a->file() && a->identity() == file) take(a->fd(), a->unit_.records(), a);
  for (ClosedKeeping& c : t_units.closed)
    if (c.file == file) take(c.fd, c.records, nullptr);
  errno = was;
  return released;
}

bool unitLocksOfClosedTableGo(const std::string& path) {
  if (t_units.closed.empty()) return false;
  std::pair<std::uint64_t, std::uint64_t> file;
  if (!identityOf(path, file)) return false;
  bool whole = false;
  std::erase_if(t_units.closed, [&](const ClosedKeeping& c) {
    if (c.file != file) return false;
    whole = whole || c.whole;
    sys::io::closeDuplicate(c.fd);
    return true;
  });
  return whole;
}

void unitAloneHoldsOfClosedTableShare(const std::string& path) {
  if (std::none_of(t_units.closed.begin(), t_units.closed.end(), [](const ClosedKeeping& c) { return c.alone; }))
    return;
  std::pair<std::uint64_t, std::uint64_t> file;
  if (!identityOf(path, file)) return;
  for (ClosedKeeping& c : t_units.closed)
    if (c.alone && c.file == file) {
      // Nobody else has the table open: every record and the file lock are taken before the
      // open alone becomes a shared one, so that no other workstation's lock gets in between.
      (void)ofdTryLock(c.fd, kWholeStart, kWholeEnd - kWholeStart, true);
      (void)ofdTryLock(c.fd, kOpenLock, 1, false);
      c.alone = false;
    }
}

void AreaLocks::keepRecordForUnit(std::uint32_t r) {
  if (!records_.has(r) || unit_.keeps(r)) return;
  if (unit_.records().empty()) t_units.addKeeper(this);
  unit_.add(r);
}

void AreaLocks::letGoAroundKept(int fd) const { aroundRecords(fd, unit_.records(), false); }

void AreaLocks::keepPastClose() {
  if (unit_.whole()) {
    // Every lock of the descriptor stays with a duplicate of it: the records and the file
    // lock's bytes, or the open alone.
    unit_.setWhole(false);
    std::erase(t_units.wholeKeepers, this);
    if (open() && fd() >= 0)
      if (const int kept = sys::io::duplicate(fd()); kept >= 0)
        t_units.closed.push_back({kept, identity(), {}, true, !shared()});
    unit_.clear();
    std::erase(t_units.keepers, this);
    return;
  }
  if (unit_.records().empty()) return;
  if (open() && shared() && fd() >= 0) {
    // The locks belong to the open file description: a second descriptor of it keeps them
    // through the close of the first, and only them once the rest are let go.
    letGoAroundKept(fd());
    if (const int kept = sys::io::duplicate(fd()); kept >= 0)
      t_units.closed.push_back({kept, identity(), unit_.records()});
  }
  unit_.clear();
  std::erase(t_units.keepers, this);
}

}  // namespace platform::db

