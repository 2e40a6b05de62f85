// The in-flight marks of the areas that write (inflight.h), kept beside them for the few
// that do, and the operations of one area's mark (AreaWrites'). Included by the table
// cursor's files only (through workarea_internal.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "platform/core/error.h"
#include "platform/db/inflight.h"
#include "platform/db/workarea.h"

namespace platform::db {

namespace workarea_detail {

// The in-flight mark of each area that writes a table with orders (inflight.h): set before
// the area's first write of a change, cleared once its records and index entries are all
// out. Kept beside the areas, for the few that write.
struct AreaMark {
  InFlightMark mark;
  bool stuck = false;  // a write failed half way: the mark stays for the index check
  // The count covers the area's last append, whose mark goes with the change mark's clear.
  bool appendCounted = false;
  // The scope (MarksAcrossUnits) whose end settles the byte a synced commit left set.
  const void* owedTo = nullptr;
};
// The task's scope on this thread that keeps its tables' marks set across its units.
inline thread_local const void* marksAcross = nullptr;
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
// the file is cleared too (InFlightMark::settle); until then it stays set there. A commit
// (acrossUnits) under a task's MarksAcrossUnits leaves the byte set to the scope's end.
inline void markSettled(const WorkArea& a, bool synced = false, bool acrossUnits = false) {
  std::lock_guard<std::mutex> lock(marksMutex);
  markDropped();
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end() && !m->second.stuck) {
    m->second.mark.clear(m->second.appendCounted);
    m->second.appendCounted = false;
    if (synced && acrossUnits && marksAcross) {
      m->second.mark.owe();
      m->second.owedTo = marksAcross;
    } else if (synced) {
      m->second.mark.settle();
    }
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

// The same for a scope that is a call: a failure leaving fn keeps the mark, and nothing is
// asked on the way through where none does (the unlock runs for every record a task
// appends).
template <class Fn>
[[gnu::always_inline]] inline void stuckIfThrows(const WorkArea& a, Fn&& fn) {
  try {
    fn();
  } catch (...) {
    markStuck(a);
    throw;
  }
}

}  // namespace workarea_detail

}  // namespace platform::db
