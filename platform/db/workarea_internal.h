// The parts of the table cursor's files share: the order's state, the constants of its
// reads and writes, the in-flight marks of the areas. Included by workarea*.cpp only.
#pragma once

#include "platform/db/workarea.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <ctime>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/fieldsource.h"
#include "platform/core/settings.h"
#include "platform/db/dberror.h"
#include "platform/db/holders.h"
#include "platform/db/inflight.h"
#include "platform/db/writehook.h"
#include "platform/db/keyexpr.h"
#include "platform/db/ntx.h"
#include "platform/db/ofdlock.h"
#include "platform/db/recordfilter.h"
#include "platform/db/replacing.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/path.h"
#include "platform/db/workspace.h"
#include "platform/text/cp852.h"

namespace platform::db {

struct WorkArea::Order {
  std::unique_ptr<NtxFile> file;
  Value keyBlock;
  std::unique_ptr<FastKey> fastKey;  // the key read from the record, when its text allows
  Value forBlock;
  std::string path;
  OrderScope scope;
  // The key captured at the first change of a record, and the key it has after it: two
  // keys per change, written into bytes that keep their room from one record to the next.
  using KeySlot = NtxKey;
  KeySlot oldKey, newKey;
  // The index was found out of step with the table (outOfStep): for the rest of this open
  // its keys are counted by a walk, which passes over the entries that do not match.
  bool stale = false;
  // A key of fields only is not computed at the first change: the record as it was is kept
  // instead, and the key only computed from it when the change reaches those fields.
  bool oldLater = false;
  // Whether its changes' keys mostly differ, under the file lock: then both keys are written
  // straight where the index takes the move (NtxFile::move with a writer), in vain where
  // they come out alike. That puts it well below 0, each key that changed one up; the
  // writer is handed over at 0.
  int roomBias = 0;

  const NtxHeaderInfo& info() const { return file->info(); }
  bool desc() const { return file->info().descending; }
};

namespace workarea_detail {

// Appended records an exclusive open collects before writing them in one go.
constexpr std::size_t kAppendBuffer = 256 * 1024;
// Records changed or appended under a file lock that are kept back at most: beyond, they
// go out with the index changes at the end of an operation (a consistent point).
constexpr std::size_t kKeptBack = 4 * 1024 * 1024;
// The same under a file lock kept across many changes (keepFileLock): a charging run's
// batch of persons keeps every day line it settles until the batch ends.
constexpr std::size_t kKeptBackLong = 32 * 1024 * 1024;
// The age of a shared area's records read ahead is told by a clock of coarse steps (a few
// milliseconds): read at every step of a walk, it costs next to nothing.
inline std::int64_t aheadNow() {
  if (readAheadClockHook) return readAheadClockHook();
  timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

inline bool fileExists(const std::string& p) {
  struct stat st;
  return sys::io::statusAt(p, st) == 0 && S_ISREG(st.st_mode);
}

// The open of p failed and no regular file stands behind its name: a link or a special
// file standing there (never followed, never opened) is told as what it is, not as a file
// that is not there; nothing (or a folder) as a missing file.
inline ErrorObject noFileError(const std::string& p, const char* operation, const char* file = "file") {
  struct stat st;
  if (sys::io::lookAt(p, st) == 0 && !S_ISDIR(st.st_mode))
    return makeError(gen::OpenError, p + ": no regular file (a link or a special file)", p, os::NotRegularFile,
                     operation);
  return makeError(gen::OpenError, p + ": " + file + " not found", p, os::FileNotFound, operation);
}

inline std::string fileNameOf(const std::string& p) {
  auto slash = p.find_last_of("/\\");
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

inline std::string baseNameOf(const std::string& p) {
  std::string n = fileNameOf(p);
  auto dot = n.rfind('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

// The append lock of a shared table, held for one scope. Every shared append reads the
// record count and locks the record after it under this lock, and a file lock holder
// publishes its appended records and the new count under it: so no append ever writes with a
// count that was published over meanwhile.
class AppendLock {
 public:
  // A lock refused for another reason than a holder (no lock service on the share) is an
  // error: the append would go on without it.
  AppendLock(int fd, bool take, const std::string& path) : fd_(take ? fd : -1) {
    if (fd_ >= 0 && !ofdLockPolled(fd_, kAppendLock, 1, true, LockKind::Append, path)) {
      const int err = errno;
      fd_ = -1;
      fail(dbgen::Write, std::string("cannot lock: ") + std::strerror(err), path, osCodeOf(err));
    }
  }
  ~AppendLock() { release(); }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;
  void release() {
    if (fd_ >= 0) ofdUnlock(fd_, kAppendLock, 1);
    fd_ = -1;
  }

 private:
  int fd_;
};

inline bool truthy(const Value& v) { return v.isLogical() ? v.logical() : true; }

// After a lock attempt that failed: false when another holder has the lock (worth waiting
// for). Any other reason (no lock service on the share, say) refuses every attempt, and so
// is an error naming the file, not a wait.
inline bool lockRefused(const std::string& path) {
  const int err = errno;
  if (err == EAGAIN || err == EACCES) return false;
  fail(dbgen::Write, std::string("cannot lock: ") + std::strerror(err), path, osCodeOf(err));
}

inline bool prefixMatch(const std::string& key, const std::string& k) {
  return key.compare(0, k.size(), k) == 0;
}

// The in-flight mark of each area that writes a table with orders (inflight.h): set before
// the area's first write of a change, cleared once its records and index entries are all
// out. Kept beside the areas, for the few that write.
struct AreaMark {
  InFlightMark mark;
  bool stuck = false;  // a write failed half way: the mark stays for the index check
  // The count covers the area's last append, whose mark goes with the change mark's clear.
  bool appendCounted = false;
};
inline std::mutex marksMutex;
inline std::unordered_map<const WorkArea*, AreaMark>& areaMarks() {
  static auto* marks = new std::unordered_map<const WorkArea*, AreaMark>();  // outlives every area
  return *marks;
}

// Counts the marks cleared or let go: while it stays, a mark an area set last is still set,
// and the next change of the same area (every day line of a run, say) needs no look. Each
// area keeps the count it set its mark at (plus one; 0: none yet), beside its own state.
inline std::atomic<std::uint64_t> marksDropped{0};

inline void markDropped() { marksDropped.fetch_add(1, std::memory_order_release); }

// A key's room made size bytes long; mostly it is already (the key of the last change), and
// the library's resize is a call.
inline void sizeKey(std::string& key, int size) {
  if (key.size() != static_cast<std::size_t>(size)) key.resize(static_cast<std::size_t>(size));
}

}  // namespace workarea_detail

// Before a write of a change. A table without orders has no index to disagree with; a
// scratch table goes after use. The area's own count (see marksDropped) tells a mark set
// since nothing was dropped.
inline void AreaWrites::busyNow(const WorkArea& a) {
  using namespace workarea_detail;
  std::lock_guard<std::mutex> lock(marksMutex);
  const std::uint64_t at = marksDropped.load(std::memory_order_relaxed);
  areaMarks()[&a].mark.set(a.path());
  markSetAt(at);
}

inline void AreaWrites::busy(const WorkArea& a, bool anyOrder) {
  if (!anyOrder || scratch_ || markSetSince(workarea_detail::marksDropped.load(std::memory_order_acquire))) return;
  busyNow(a);
}

namespace workarea_detail {

// Before the area's records go past the table's count (under the append lock, or on a table
// open alone), and once the count covers them or they are taken back: a record past the
// count that a gone writer's mark explains is cut off by the next open instead of stopping
// it as damage (inflight.h). Every table but a scratch one, which goes after use. anyOrder:
// the change mark with it, in the same write (markBusy). durable: on the disk before the
// records (InFlightMark::setAppending).
inline void markAppending(const WorkArea& a, bool anyOrder, bool scratch, bool durable = false) {
  if (scratch) return;
  std::lock_guard<std::mutex> lock(marksMutex);
  AreaMark& m = areaMarks()[&a];
  m.appendCounted = false;
  m.mark.setAppending(a.path(), anyOrder, durable);
}

}  // namespace workarea_detail

inline void AreaWrites::appending(const WorkArea& a, bool anyOrder, bool durable) const {
  workarea_detail::markAppending(a, anyOrder, scratch_, durable);
}

// markAppending and busy in one, before the first record of a run of appends kept back
// (exclusive or under the file lock): one write of the byte, and one wait where it is new.
inline void AreaWrites::appendingBusy(const WorkArea& a, bool anyOrder) {
  using namespace workarea_detail;
  if (scratch_) return;
  std::lock_guard<std::mutex> lock(marksMutex);
  const std::uint64_t at = marksDropped.load(std::memory_order_relaxed);
  AreaMark& m = areaMarks()[&a];
  m.appendCounted = false;
  m.mark.setAppending(a.path(), anyOrder);
  if (anyOrder) markSetAt(at);
}

namespace workarea_detail {

inline void markAppended(const WorkArea& a) {
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) {
    m->second.appendCounted = false;
    m->second.mark.clearAppending();
  }
}

// The count covers a shared append whose change mark stays set until the record's keys are
// out (markAppending with anyOrder): the append's mark is cleared in that same write
// (markSettled), not in a write of its own. Until then a gone writer's mark explains
// nothing past the count that is its own, and its change mark has the indexes rebuilt.
inline void markAppendCounted(const WorkArea& a) {
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) m->second.appendCounted = true;
}

}  // namespace workarea_detail

inline void AreaWrites::recheck(const WorkArea& a) {
  using namespace workarea_detail;
  markedAt_ = 0;
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) m->second.mark.recheck();
}

namespace workarea_detail {

// Everything the area had in flight is out. synced: and on the disk, every record, count
// and index page the area wrote (a synced commit's or the close's syncs): the mark's byte on
// the file is cleared too (InFlightMark::settle); until then it stays set there.
inline void markSettled(const WorkArea& a, bool synced = false) {
  std::lock_guard<std::mutex> lock(marksMutex);
  markDropped();
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end() && !m->second.stuck) {
    m->second.mark.clear(m->second.appendCounted);
    m->second.appendCounted = false;
    if (synced) m->second.mark.settle();
  }
}

// At the close: a mark still set stays in the file for the index check; a file with no mark
// in it stays for the table's next writers, but goes with a table this process made (a work
// table, a store or copy handed on under another name) when no other writer holds it
// (inflight.h).
inline void releaseMark(const WorkArea& a) {
  std::lock_guard<std::mutex> lock(marksMutex);
  markDropped();
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) {
    // A counted append's mark left behind by a change that failed half way: the count
    // covers its record, so the mark explains nothing past it (the change mark stays).
    if (m->second.appendCounted) {
      try {
        m->second.mark.clearAppending();
      } catch (const RuntimeError&) {
      }
    }
    m->second.mark.release(a.tableMadeHere());
    marks.erase(m);
  }
}

// Keeps the area's mark for good: its table's indexes are left for the index check.
inline void markStuck(const WorkArea& a) {
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) m->second.stuck = true;
}

// Keeps the area's mark for good when a write fails half way through the scope.
struct MarkGuard {
  const WorkArea& a;
  int before = std::uncaught_exceptions();
  ~MarkGuard() {
    if (std::uncaught_exceptions() > before) markStuck(a);
  }
};

}  // namespace workarea_detail

using namespace workarea_detail;

}  // namespace platform::db
