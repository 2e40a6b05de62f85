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
// do). It reads and writes the other parts of the area a change touches through references
// it is given once: the table's file, what is kept back, the read-ahead and the orders. The
// area itself is passed on to the hooks, the marks and the keys, which know an area whole.

#include <cstdint>
#include <memory>

#include "platform/db/areawrites.h"
#include "platform/db/recordbuffer.h"

namespace platform::db {

class AheadRecords;
class AreaOrders;
class DbfFile;
class KeptBack;
class WorkArea;

class RecordChange {
 public:
  RecordChange(WorkArea& area, const std::unique_ptr<DbfFile>& file, KeptBack& kept, AheadRecords& ahead,
               AreaOrders& orders)
      : area_(area), dbf_(file), kept_(kept), ahead_(ahead), orders_(orders) {}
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

  // A change of the record begins (nothing when one is under way): the record as it is is
  // kept as the one before it, with its keys where the orders need them taken then.
  void begin();
  // The changed record recno written with its keys (eof: the area stands on no record, and
  // the change is forgotten). A failure undoes the change and keeps the area's mark for
  // good, then throws on.
  void flush(std::uint32_t recno, bool eof);
  // The record recno back as it was before the change, wherever the area keeps it; onFile:
  // the change's write to the file was begun, and the old bytes go back over it.
  void undo(std::uint32_t recno, bool onFile);

 private:
  // The record's write and its keys; onFile: the record's write was begun.
  void put(std::uint32_t recno, bool& onFile);

  RecordBuffer buf_;
  AreaWrites writes_;
  WorkArea& area_;
  const std::unique_ptr<DbfFile>& dbf_;
  KeptBack& kept_;
  AheadRecords& ahead_;
  AreaOrders& orders_;
};

}  // namespace platform::db
