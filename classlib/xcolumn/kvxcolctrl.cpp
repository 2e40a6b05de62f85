// kvXColumn: the display controls laid over the cells of check-box and icon columns. They
// hold no data of their own: the cell painting and RefreshCtrlData push the row values in.

#include <algorithm>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/xbrowse/kvxgrid.h"
#include "classlib/xcolumn/kvcolstatic.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/presparam.h"

namespace vexa2::xgrid {

using platform::Value;
namespace gui = platform::gui;

// Brings the list to one slot per row, then fills the empty slots. Surplus controls have their
// windows destroyed, starting from the last row. New slots begin as null, and they stay null when
// no row positions are given, so readers of aCtrl must allow for that.
kvXColumn& kvXColumn::SizeDisplayCtrl(const Value& yPos, double lower, double height, int rows) {
  const auto wanted = std::size_t(std::max(0, rows));
  while (aCtrl.size() > wanted) {
    if (auto w = asWindow(aCtrl.back())) w->destroy();
    aCtrl.pop_back();
  }
  aCtrl.resize(wanted);
  if (!yPos.isArray() || yPos.items().empty()) return *this;
  const auto canvas = oXCanvas.lock();
  const auto area = canvas ? canvas->DataArea() : nullptr;
  const auto grid = browse();
  const double widest = aSize.w - nXShift - 2;
  const double controlHeight = height - 2;
  // Check boxes and square icons are as wide as they are high, but no wider than the column. With
  // row height 20 the control is 18 high: in a column of width 100 a square one is 18 wide, in one
  // of width 12 it is 10, and an icon that is not square takes 98.
  const double controlWidth = nDispType == 2 && !lSquare ? widest : std::min(controlHeight, widest);
  for (std::size_t i = 0; i < wanted; ++i) {
    const double rowY = i < yPos.items().size() ? yPos.items()[i].numOr() : 0;
    const gui::Point at{aPos.x + 2, rowY - lower + 2};
    // A control already in place is only moved and keeps the size it was created with.
    if (auto existing = asWindow(aCtrl[i])) {
      existing->setPos(at);
      continue;
    }
    if (nDispType == 1) {
      Value background;
      if (kvXGrid* g = asGrid(grid)) background = g->SetColorBG();
      auto box = std::make_shared<gui::VygCheckBox>(
          area, nullptr, at, gui::Size{controlWidth, controlHeight},
          background.isNumber() ? Value::array({Value::array({gui::pp::Bg, background})}) : Value(), true);
      box->create();
      // The box only displays the value, so it is disabled and cannot be toggled by the user.
      box->disable();
      aCtrl[i] = box;
    } else if (nDispType == 2) {
      auto icon = std::make_shared<kvColStatic>(area, nullptr, at, gui::Size{controlWidth, controlHeight}, Value(),
                                                true);
      // The icon needs the grid link to hand its mouse events on.
      icon->oBrowse = grid;
      if (nColType == 1) icon->type = 3;
      else if (nColType == 3) icon->type = 4;
      icon->setCaption("0");
      icon->create();
      icon->show();
      aCtrl[i] = icon;
    }
  }
  return *this;
}

// Rows count from 1. Controls are made on demand when the list is too short, and the length is
// tested again because the requested row may still lie beyond it.
platform::ObjectPtr kvXColumn::GetDisplayCtrl(int row, const Value& yPos, double lower, double height, int rows) {
  if (row < 1) return nullptr;
  if (aCtrl.size() < std::size_t(row)) CreateDisplayCtrl(yPos, lower, height, rows);
  return std::size_t(row) <= aCtrl.size() ? aCtrl[std::size_t(row) - 1] : nullptr;
}

kvXColumn& kvXColumn::RefreshCtrlData(const Value& data, int column) {
  if (nDispType != 1 && nDispType != 2) return *this;
  for (std::size_t n = 0; n < aCtrl.size(); ++n) {
    // Row n of the data goes to control n. A missing row or column becomes an empty value, so the
    // control is still updated. Columns count from 1: column 3 reads item 2.
    const Value& rowData = data.isArray() && n < data.items().size() ? data.items()[n] : Value();
    const Value value = rowData.isArray() && column >= 1 && std::size_t(column) <= rowData.items().size()
                            ? rowData.items()[std::size_t(column) - 1]
                            : Value();
    if (nDispType == 1) {
      if (auto box = std::dynamic_pointer_cast<gui::VygSetting>(aCtrl[n])) box->setData(value);
    } else if (auto control = asWindow(aCtrl[n])) {
      // A number is cut to its whole part for the caption, so 12.7 becomes "12".
      control->setCaption(value.isNumber() ? std::to_string(long(value.num())) : value.textOr());
      control->invalidateRect();
    }
  }
  return *this;
}

}  // namespace vexa2::xgrid
