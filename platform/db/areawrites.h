#pragma once
// What one area has written of its table and how its writes end: whether anything was
// written since the open or the last synced commit (the close syncs then), the count of the
// in-flight marks dropped when it set its own (its next change needs no look while none was
// dropped since), and how a close ends: a scratch table's without waiting for the disk, a
// discarded one's writing nothing kept and telling no failure. The marks themselves are kept
// beside the areas, for the few that write (workarea_internal.h, which defines the mark's
// operations below).

#include <cstdint>

namespace platform::db {

class WorkArea;

class AreaWrites {
 public:
  // Something was written since the open or the last synced commit.
  bool written() const { return written_; }
  void wrote() { written_ = true; }
  void synced() { written_ = false; }

  // A scratch table (erased right after its close): no sync waits for it, no mark guards it.
  bool scratch() const { return scratch_; }
  void forgoSync() { scratch_ = true; }
  // The close writes nothing kept and tells no close's failure: the table goes right after.
  bool discarding() const { return discarding_; }
  void discard() {
    written_ = false;
    discarding_ = true;
  }

  // A table opened: nothing written, no mark set by it yet.
  void opened() {
    markedAt_ = 0;
    written_ = false;
  }
  // A table closed: the next open is no scratch or discarded one unless told.
  void closed() { scratch_ = discarding_ = false; }

  // The area's mark stands set since `dropped` marks were dropped (no look needed), and
  // that it was set so.
  bool markSetSince(std::uint64_t dropped) const { return markedAt_ == dropped + 1; }
  void markSetAt(std::uint64_t dropped) { markedAt_ = dropped + 1; }

  // Before a write of a change of the area a (a table with orders: anyOrder): its mark set,
  // unless it stands set since nothing was dropped.
  inline void busy(const WorkArea& a, bool anyOrder);
  // The same with the append mark, in one write of the byte, before the first record of a
  // run of appends kept back.
  inline void appendingBusy(const WorkArea& a, bool anyOrder);
  // The append mark alone (durable: on the disk before the records).
  inline void appending(const WorkArea& a, bool anyOrder, bool durable = false) const;
  // The area took a lock: its next change looks whether the mark file still stands.
  inline void recheck(const WorkArea& a);

 private:
  inline void busyNow(const WorkArea& a);

  std::uint64_t markedAt_ = 0;  // the marks dropped when this area set its own, plus one
  bool written_ = false;
  bool scratch_ = false;
  bool discarding_ = false;
};

}  // namespace platform::db
