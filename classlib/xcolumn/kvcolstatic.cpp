#include "classlib/xcolumn/kvcolstatic.h"

#include "classlib/xcolumn/kvxarea.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Value;
namespace gui = platform::gui;

gui::Point kvColStatic::AbsolutePos(gui::Point p) const {
  const auto grid = oBrowse.lock();
  p.x += currentPos().x;
  p.y += currentPos().y;
  for (auto w = parent(); w && w != grid; w = w->parent()) p.x += w->currentPos().x;
  return p;
}

void kvColStatic::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (isMouseEvent(code)) {
    const auto grid = oBrowse.lock();
    if (focusGridFirst(grid, code)) return;
    if (grid) {
      gui::Point p;
      if (mp1.isArray() && mp1.items().size() >= 2) p = {mp1.items()[0].numOr(), mp1.items()[1].numOr()};
      p = AbsolutePos(p);
      gui::PostAppEvent(code, Value::array({p.x, p.y}), Value(2), grid);
    }
  }
  VygStatic::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvColStatic::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvColStatic", {&gui::VygStatic::staticClassInfo()}).done();
  return info;
}

}  // namespace vexa2::xgrid
