#pragma once
// ABR, the makers' browse over an array: each element of the array is one row, columns
// show chosen elements of the rows. So far the least the function-key form needs: the
// array connected live, columns by description with a colour block, the current row
// number (the row being drawn while the browse paints), a settle callback, the selection
// callback (Enter or a double click), and enabling and redrawing. Sorting by heading and
// the search field are accepted as switches and not offered yet.

#include <memory>

#include "platform/gui/browse.h"

namespace kerno {

class ABR : public platform::gui::VygQuickBrowse {
  PLATFORM_CLASS();

 public:
  ABR(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
      platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // The rows: the array itself, so changes to it show at the next redraw. No columns yet.
  ABR& connectarray(const platform::Value& rows);
  // A column described by {row element, heading, type letter, width in characters, ...};
  // the column made (nullptr for a description that is no array).
  platform::gui::ColumnPtr addcolumna(const platform::Value& description);
  platform::gui::ColumnPtr getcolumn(int n) const { return GetColumn(n); }
  // Sorting by a click on a heading and the search field "Keresőkulcs:": the switch before.
  bool enableorder(bool on);
  bool enablesearch(bool on);
  // The number of the current row; while the browse paints, of the row being drawn.
  int recno() const { return currentIndex(); }
  void refreshcurrent() { RefreshCurrent(); }

 private:
  bool order_ = true;
  bool search_ = true;
};

// The width of one character of a column, in pixels.
inline constexpr int kAbrCharWidth = 7;

}  // namespace kerno
