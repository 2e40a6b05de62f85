#pragma once
// A work area's change of its current record, from its first written field to its flush:
// the record's bytes and what the change did to them (the buffer), and where the change
// goes when it is flushed: into the appended records the area keeps, into the records it
// keeps back under the file lock (or open alone), or straight to the file; then the keys
// move, the read-ahead copy follows, and the area's mark is settled or a checkpoint made.
// A flush that fails undoes the change wherever it went, so that what the caller is told
// failed never reaches the file later.
//
// The area decides when a change begins and when it is flushed (its moves, commits, locks
// and close); this class owns the record and its change, and what the area wrote with the
// marks that guard it (a change's flush sets and settles them, as the appends and commits
// do). Its steps are given the area that holds it, whose parts a change reads and writes
// besides: the table's file, what is kept back, the read-ahead, the orders and the area's
// modes. A flush runs for every record a run writes, and the area is the one pointer it has
// in hand: held as references beside the record, those parts cost each flush a load apiece
// (some 20 instructions of about 250), and the change's own state read through a second
// pointer a few more. The area is passed on to the hooks, the marks and the keys, which know
// an area whole. The steps are defined beside the keys' own work (workarea_record.cpp), so
// that the orders' moves are inlined into the flush, as they were into the area's.

#include <cstdint>

#include "platform/db/areawrites.h"
#include "platform/db/recordbuffer.h"

namespace platform::db {

class WorkArea;

class RecordChange {
 public:
  RecordChange() = default;
  RecordChange(const RecordChange&) = delete;
  RecordChange& operator=(const RecordChange&) = delete;

  // The record the area stands on, its change and the record before it.
  RecordBuffer& buffer() { return buf_; }
  const RecordBuffer& buffer() const { return buf_; }
  // What the area wrote since the open or the last synced commit, the in-flight mark's
  // state, and how the close ends (a scratch table's, a discarded one's): the flush's marks
  // and the appends', commits' and close's alike.
  AreaWrites& writes() { return writes_; }
  const AreaWrites& writes() const { return writes_; }

  // A change of the record begins (the caller has found none under way: every field write
  // asks that inline): the record as it is is kept as the one before it, with its keys
  // where the orders need them taken then.
  static void begin(WorkArea& area);
  // The area's changed record written with its keys (forgotten where the area stands on no
  // record). A failure undoes the change and keeps the area's mark for good, then throws on.
  static void flush(WorkArea& area);
  // The area's record back as it was before the change, wherever the area keeps it; onFile:
  // the change's write to the file was begun, and the old bytes go back over it.
  static void undo(WorkArea& area, bool onFile);

 private:
  // The record's write and its keys; onFile: the record's write was begun.
  static void put(WorkArea& area, bool& onFile);

  RecordBuffer buf_;
  AreaWrites writes_;
};

}  // namespace platform::db
