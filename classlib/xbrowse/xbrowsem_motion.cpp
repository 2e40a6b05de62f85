#include "classlib/xbrowse/xbrowsem_motion.h"

namespace vexa2::xgrid {

using platform::Value;
namespace gui = platform::gui;

XBrowseMotion::XBrowseMotion(const platform::ObjectPtr& browse) : oBrowse(browse) {}

XBrowseMotion& XBrowseMotion::create() {
  if (oWin) return *this;
  oWin = std::make_shared<gui::VygStatic>(
      gui::WindowPtr(), gui::WindowPtr(), gui::Point{0, 0}, gui::Size{10, 10},
      Value::array({Value::array({15, "8.Arial"}), Value::array({4, -57}), Value::array({2, -56})}), false);
  oWin->type = 8;
  oWin->create();
  return *this;
}

XBrowseMotion& XBrowseMotion::destroy() {
  if (oWin) oWin->destroy();
  oWin.reset();
  oBrowse.reset();
  lShow = false;
  return *this;
}

XBrowseMotion& XBrowseMotion::ShowTip(gui::Point where, const std::string& text) {
  if (!oWin) return *this;
  cValue = text;
  oWin->setCaption(text);
  oWin->setPos(where);
  oWin->show();
  lShow = true;
  return *this;
}

XBrowseMotion& XBrowseMotion::Store(int row, int col, const std::string& value, int columnWidth) {
  if (lShow && (row != nRow || col != nCol)) HideTip();
  nRow = row;
  nCol = col;
  cValue = value;
  nWidth = columnWidth;
  return *this;
}

XBrowseMotion& XBrowseMotion::HideTip() {
  if (oWin && lShow) oWin->hide();
  lShow = false;
  return *this;
}

const platform::ClassInfo& XBrowseMotion::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("xbrowsem_motion").done();
  return info;
}

}  // namespace vexa2::xgrid
