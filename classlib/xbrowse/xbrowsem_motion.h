#pragma once
// XBrowseMotion: the value tip of a grid, a borderless static of its own that shows the
// whole text of a cell too narrow for it. So far what the grid's life needs: made with the
// grid, created hidden, destroyed, shown over a point with a text and hidden again; when it
// is shown is the grid's mouse handling, still to come.

#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/gui/controls.h"

namespace vexa2::xgrid {

class XBrowseMotion : public platform::Object {
  PLATFORM_CLASS();

 public:
  explicit XBrowseMotion(const platform::ObjectPtr& browse);

  XBrowseMotion& link(const platform::ObjectPtr& browse) {
    oBrowse = browse;
    return *this;
  }
  // Makes the tip window (no parent, hidden, font "8.Arial", background -57, text -56).
  XBrowseMotion& create();
  // Destroys the tip window and drops the grid link.
  XBrowseMotion& destroy();
  XBrowseMotion& ShowTip(platform::gui::Point where, const std::string& text);
  XBrowseMotion& HideTip();
  bool isShown() const { return lShow; }
  bool IsVisible() const { return lShow; }
  // The cell the tip belongs to: whether it is that cell with that text, no wider than the
  // column is now; and storing it (another cell hides a shown tip).
  bool Holds(int row, int col, const std::string& value, int columnWidth) const {
    return nRow == row && nCol == col && cValue == value && nWidth <= columnWidth;
  }
  XBrowseMotion& Store(int row, int col, const std::string& value, int columnWidth);
  const std::shared_ptr<platform::gui::VygStatic>& window() const { return oWin; }
  int Status() const override { return oWin && oWin->Status() == 1 ? 1 : 0; }

 private:
  std::weak_ptr<platform::Object> oBrowse;
  std::shared_ptr<platform::gui::VygStatic> oWin;
  int nRow = 0, nCol = 0, nWidth = 0;
  std::string cValue;
  bool lShow = false;
};

}  // namespace vexa2::xgrid
