/*
 * Feeds a browse from a work area by giving it blocks for skipping, jumping and positions, and
 * adds an incremental search. ConnectDB stores the area and sets the navigation blocks; AddColumn
 * wraps each data block so that it runs in the same area. These accesses go through InArea, which
 * brings the previously selected area back. Typed keys change the search text in keyboard and then
 * reach the form's search block through runSearch.
 */
#include "classlib/kvbrowse/kvbrowse.h"

#include <cmath>
#include <optional>

#include "platform/db/dbfuncs.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"

namespace vexa2 {

namespace db = platform::db;
namespace gui = platform::gui;
namespace key = platform::gui::key;
using platform::Args;
using platform::Value;

namespace {

// Runs in the browse's work area (area 0: whatever is selected) and selects the previous
// one at the end.
class InArea {
 public:
  explicit InArea(int area) {
    if (area != 0) {
      prev_ = db::SELECT();
      db::DBSELECTAREA(area);
    }
  }
  // Restoring in the destructor brings the old area back also when a block returns early or
  // throws.
  ~InArea() {
    if (prev_) db::DBSELECTAREA(*prev_);
  }
  InArea(const InArea&) = delete;
  InArea& operator=(const InArea&) = delete;

 private:
  std::optional<int> prev_;
};

}  // namespace

const platform::ClassInfo& KVBROWSE::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("KVBROWSE", {&gui::VygBrowse::staticClassInfo()}).done();
  return info;
}

KVBROWSE& KVBROWSE::ConnectDB(int area) {
  area_ = area;
  skipBlock = Value::block([this](const Args& a) {
    InArea in(area_);
    const long moved = db::DBSKIPPER(long(a[0].numOr(0)));
    // A skip past either end would leave the area off its records; the browse needs the cursor on
    // a real one.
    if (db::BOF()) db::DBGOTOP();
    if (db::DBEOF()) db::DBGOBOTTOM();
    return Value(double(moved));
  });
  goTopBlock = Value::block([this](const Args&) {
    InArea in(area_);
    db::DBGOTOP();
    return Value();
  });
  goBottomBlock = Value::block([this](const Args&) {
    InArea in(area_);
    db::DBGOBOTTOM();
    return Value();
  });
  phyPosBlock = Value::block([this](const Args&) {
    InArea in(area_);
    if (db::DBEOF()) db::DBGOBOTTOM();
    // Still at the end after going to the bottom means there are no records, reported as position
    // 0.
    return Value(db::DBEOF() ? 0.0 : double(db::RECNO()));
  });
  posBlock = Value::block([this](const Args&) {
    InArea in(area_);
    // Percent is scaled to the 0 to 1000 range set below: 45.67 becomes 457, and goPosBlock turns
    // 457 back into 45.7.
    return Value(std::round(db::DBPOSITION() * 10));
  });
  goPosBlock = Value::block([this](const Args& a) {
    InArea in(area_);
    db::DBGOPOSITION(a[0].numOr(0) / 10);
    return Value();
  });
  lastPosBlock = Value::block([](const Args&) { return Value(1000); });
  firstPosBlock = Value::block([](const Args&) { return Value(0); });
  return *this;
}

gui::ColumnPtr KVBROWSE::AddColumn(const Value& block, int width, const std::string& heading) {
  Value inArea = Value::block([this, block](const Args& a) {
    InArea in(area_);
    return block.isBlock() ? block.eval(a) : Value();
  });
  // The width counts characters: the column is measured in the browse's own font.
  auto column = addColumn(inArea, 0, heading);
  if (column && width > 0) column->referenceString = std::string(std::size_t(width), 'X');
  return column;
}

void KVBROWSE::runSearch() {
  if (!SearchBlock) return;
  InArea in(area_);
  SearchBlock(*this, search_);
}

void KVBROWSE::searchKey(int k) {
  search_ += platform::CHR(k);
  runSearch();
}

void KVBROWSE::keyboard(int k) {
  if (EnableSearch) {
    if (k >= 32 && k <= 255) {
      searchKey(k);
      return;
    }
    // Backspace on an empty text changes nothing but still runs the search block.
    if (k == key::Backspace) {
      if (!search_.empty()) search_ = platform::LEFT(search_, long(platform::LEN(search_)) - 1);
      runSearch();
      return;
    }
  }
  VygBrowse::keyboard(k);
}

}  // namespace vexa2
