#pragma once
// What an area keeps back from its table's file while no other process can write it (open
// alone, or under the area's file lock): the records it changed, with what they held at the
// lock, and the records it appended that the header does not count yet; and the spill that
// takes them out to the file in one go, or takes them back where that fails.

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
  KeptRecords held;  // records changed under the file lock, and what they held at the lock
  // Records appended and not counted yet: kept here (exclusive opens and the file lock: they
  // live only here until the spill), or written past the count by appendPastCount, which
  // the next spill counts.
  AppendedRecords appended;

  bool empty() const { return held.empty() && appended.empty(); }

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
};

}  // namespace platform::db
