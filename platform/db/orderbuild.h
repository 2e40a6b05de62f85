#pragma once
// An area's orders built from its table's records: one new order (an index creation, with
// its conditions), every order again (a reindex, a pack in place), or some of them into
// files of their own (a pack written aside), each from one walk over the records in which
// the area stands on every record in turn, so that key functions see it as at a change.
//
// The area decides when orders are built and keeps them; this class builds them. Its steps
// are given the area, whose parts a build reads and moves: the table's file and count, the
// record the area stands on, its orders and their keys, and its file lock (an order built
// under it keeps its changes private until the unlock, as the others do).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::db {

class WorkArea;
class NtxFile;
class NtxBuilder;
struct NtxHeaderInfo;
struct AreaOrder;
struct OrderCondition;

class OrderBuild {
 public:
  // o's file built anew at its path, from the records cond takes in (null: every record).
  static void one(WorkArea& area, AreaOrder& o, const NtxHeaderInfo& info, const OrderCondition* cond);
  // Every order of the area built again over its own file.
  static void all(WorkArea& area);
  // The files of the orders `which`, built from the records at `at` (an order's own path:
  // over its file, which it loses meanwhile). Where a file cannot be written, the files
  // written before it become their orders', and an order left without one is no order of
  // the area any more (its file is left for the index check to build again); the throw goes
  // on.
  static std::vector<std::unique_ptr<NtxFile>> some(WorkArea& area, const std::vector<std::size_t>& which,
                                                    const std::vector<std::string>& at);
  // The files built for the orders `which` become theirs.
  static void install(WorkArea& area, const std::vector<std::size_t>& which,
                      std::vector<std::unique_ptr<NtxFile>> files);
  // Drops the orders whose file a failed build left without one.
  static void dropWithoutFile(WorkArea& area);

 private:
  // Adds the loaded record's key of order o to a build (nothing when the order's condition
  // leaves the record out).
  static void addKey(WorkArea& area, NtxBuilder& build, AreaOrder& o, const NtxHeaderInfo& info, std::uint32_t recno);
};

}  // namespace platform::db
