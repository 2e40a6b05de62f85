#pragma once
// XBrowseMotion: the value tip of a grid, one borderless text static reused for every cell,
// laid over a cell whose text the column cuts off and showing the whole text in the tooltip
// colours. The grid decides when (on mouse motion over a data cell whose cell, text or
// width changed); the tip places itself inside the canvas holding the column, pushed left
// to stay inside what is shown, remembers the columns it covers and repaints them when it
// goes away. A click on it selects the grid's current cell, or moves the cursor there.

#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/gui/controls.h"

namespace vexa2::xgrid {

class XBrowseMotion : public platform::Object, public std::enable_shared_from_this<XBrowseMotion> {
  PLATFORM_CLASS();

 public:
  explicit XBrowseMotion(const platform::ObjectPtr& browse);

  XBrowseMotion& link(const platform::ObjectPtr& browse) {
    oBrowse = browse;
    return *this;
  }
  // Makes the tip window (hidden, font "8.Arial", the tooltip colours, no frame).
  XBrowseMotion& create();
  // Destroys the tip window and drops the grid link.
  XBrowseMotion& destroy();
  // Shows the stored text over the stored cell at {x, y} of the canvas holding the column.
  XBrowseMotion& DrawColValue(double x, double y);
  // Hides the tip and repaints the cells it covered.
  XBrowseMotion& Hide();
  bool IsVisible() const { return lShow; }
  // The left button released on the tip.
  XBrowseMotion& M_Handler();
  // The cell the tip belongs to. Each answers the value before the call; a value of the
  // right type that differs hides a shown tip first.
  platform::Value Row(const platform::Args& a = {});
  platform::Value Col(const platform::Args& a = {});
  platform::Value Value(const platform::Args& a = {});
  int row() const { return nRow; }
  int col() const { return nCol; }
  const std::string& value() const { return cValue; }
  // {first, last} column the shown tip covers.
  std::pair<int, int> coveredColumns() const { return aCol; }
  const std::shared_ptr<platform::gui::VygStatic>& window() const { return oTxt; }
  int Status() const override { return oTxt && oTxt->Status() == 1 ? 1 : 0; }

  // The column width when the cell was last stored; kept by the grid.
  int nCellWidth = 0;

 private:
  // Hides the window and repaints the covered cells of the stored row.
  void hideAndRepaint();

  int nRow = 0, nCol = 0;
  std::string cValue;
  bool lShow = false;
  std::shared_ptr<platform::gui::VygStatic> oTxt;
  std::weak_ptr<platform::Object> oBrowse;
  std::pair<int, int> aCol{0, 0};
};

}  // namespace vexa2::xgrid
