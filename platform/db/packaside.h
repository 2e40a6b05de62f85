#pragma once
// A pack of a table open alone, written aside: the packed table, with the orders whose
// files lie beside it built aside from it too, takes the table's place whole as one unit
// (replacing.h), so that a kill or a failure at any step leaves the old files or the new
// ones, for outside readers as well. The new table is held alone here before it goes in,
// so the table stays the area's alone throughout; orders elsewhere are rebuilt in place
// afterwards, under the in-flight mark. What the pack leaves aside goes with it (the work
// file of a pack without a unit, the table as it was).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dbf.h"
#include "platform/db/ntx.h"
#include "platform/db/replacing.h"

namespace platform::db {

class WorkArea;

class PackAside {
 public:
  explicit PackAside(WorkArea& area);
  PackAside(const PackAside&) = delete;
  PackAside& operator=(const PackAside&) = delete;
  // The whole pack: the records kept written aside, the orders beside the table built from
  // them, all put in place, the other orders rebuilt. Throws where any step fails, the table
  // as it was (or the area closed where a unit could not put the old files back).
  void run();

 private:
  // The packed table written to the work file and held alone, the area on it (the table as
  // it was kept aside).
  void writeAside();
  // The area back on the table as it was.
  void back();
  // The orders beside the table built aside and every file put in place.
  void putInPlace();
  // The orders whose files went in with the table opened from their places, the rest
  // rebuilt there.
  void openOrders();

  WorkArea& a_;
  const std::string original_;  // the table's path as the area names it
  const std::string dir_;       // its folder, as the unit's moves name it
  const std::string table_;     // the table's path in that folder
  std::unique_ptr<FileReplacement> unit_;
  const std::string work_;  // where the packed table is written
  // The work file, removed at the end unless it went in (a unit's folder is the unit's).
  struct Aside {
    std::string file;
    bool unit;
    ~Aside();
  } aside_;
  std::unique_ptr<DbfFile> other_;    // the table as it was, until the moves are made
  std::vector<std::size_t> besides_;  // the orders whose files lie beside the table
  std::vector<std::unique_ptr<NtxFile>> built_;
};

}  // namespace platform::db
