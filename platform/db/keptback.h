#pragma once
// What an area keeps back from its table's file while no other process can write it (open
// alone, or under the area's file lock): the records it changed, with what they held at the
// lock, and the records it appended that the header does not count yet; and the spill that
// takes them out to the file in one go, or takes them back where that fails.
//
// The area decides when what is kept goes out (its commits, unlocks, appends and close, and
// a flush that finds too much kept: a checkpoint); this class owns what is kept and how it
// goes. Its steps are given the area that holds it, as the record's change is (RecordChange),
// whose parts a spill or its undo reads and writes besides: the table's file, the record the
// area stands on, its count, locks, read-ahead and orders, and its in-flight mark.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/db/appendedrecords.h"
#include "platform/db/keptrecords.h"

namespace platform::db {

class DbfFile;
class WorkArea;

class KeptBack {
 public:
  KeptBack() = default;
  KeptBack(const KeptBack&) = delete;
  KeptBack& operator=(const KeptBack&) = delete;

  // Records changed under the file lock, and what they held at the lock.
  KeptRecords& held() { return held_; }
  const KeptRecords& held() const { return held_; }
  // Records appended and not counted yet: kept here (exclusive opens and the file lock: they
  // live only here until the spill), or written past the count by appendPastCount, which
  // the next spill counts.
  AppendedRecords& appended() { return appended_; }
  const AppendedRecords& appended() const { return appended_; }

  bool empty() const { return held_.empty() && appended_.empty(); }
  // What is kept goes unwritten (the table closes or is opened anew).
  void clear() {
    held_.clear();
    appended_.clear();
  }

  // What the area keeps goes out to its file: a journal that covers it writes its lines
  // first. Whatever fails was kept back from changes the caller was told were made: it is
  // reported (the throw), and so it never reaches the file afterwards: what is kept goes,
  // what went out half way is put back (drop).
  static void spill(WorkArea& area);
  // The same, and under the file lock the indexes' gathered changes too: where the records
  // kept back and the gathered index changes agree (between records, at an append).
  static void checkpoint(WorkArea& area);
  // After a failure of what had to reach the disk before them (the lines of a journal that
  // undoes them): the record being changed and everything kept back go, never written.
  static void forget(WorkArea& area);
  // After a spill or a write past the count that failed: the records kept back go, and
  // those written are put back.
  static void drop(WorkArea& area);

 private:
  // The spill without its undo.
  static void spillNow(WorkArea& area);

  // The spill, to area's table in dbf (shared: under its append lock; scratch: a work table,
  // which sets no append mark). Changed records first: an index published after this never
  // points at a key the record does not hold yet. Runs of neighbouring records (a person's
  // day lines, say) go out in one write each, or a few runs in one where the file layer
  // keeps the records between them. Then the appended records, their end byte and the count.
  void write(DbfFile& dbf, const WorkArea& area, bool shared, bool scratch);
  // After a spill that failed: every changed record is given back to restored with what it
  // held at the lock, written back over the file first where writeBack (the disk refusing
  // that too is passed over: the mark stays for the index check); then the appended records
  // never counted go (no records of the table), only the end byte put back where the count
  // says the table ends. The first and last of those, when there were any.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> takeBack(
      DbfFile& dbf, const WorkArea& area, bool shared, bool writeBack,
      const std::function<void(std::uint32_t, std::string_view)>& restored);

  KeptRecords held_;
  AppendedRecords appended_;
};

}  // namespace platform::db
