/*
 * Implements the surface the column parts paint on and the first stage of the grid's mouse path. A
 * mouse event first passes the focus check, then a motion passes the active zone, and what is left
 * is posted to the parent canvas with its x already converted. The area also goes through its base
 * class handler in that last case. The grid and the area refer to each other loosely: the area
 * holds a weak link, so code that needs the grid has to lock it and cope with a null result.
 */
#include "classlib/xcolumn/kvxarea.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/xbrowse/kvxgrid.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;

kvXArea::kvXArea(gui::WindowPtr parent, platform::ObjectPtr browse, gui::Point pos, gui::Size size, Value presParam,
                 bool visible)
    : VygStatic(std::move(parent), nullptr, pos, size, std::move(presParam), visible), oBrowse(browse) {
  clipParent = true;
  clipSiblings = true;
  clipChildren = true;
}

gui::Window& kvXArea::create() {
  VygStatic::create();
  const gui::Size s = currentSize();
  nWidth = int(s.w);
  nHeight = int(s.h);
  return *this;
}

// The presentation space is built on this window's device, so it is let go while the window still
// exists.
void kvXArea::destroy() {
  if (Status() != 1) return;
  _oPS.reset();
  VygStatic::destroy();
}

kvXArea& kvXArea::setSize(gui::Size size, bool paint) {
  Window::setSize(size, paint);
  nWidth = int(size.w);
  nHeight = int(size.h);
  return *this;
}

gui::PresSpacePtr kvXArea::LockPS() {
  if (!_oPS) _oPS = std::make_shared<gui::PresSpace>(winDevice());
  return _oPS;
}

// Walks up the parents and adds their x offsets until the grid is reached. For example, x 15 in an
// area whose canvas stands at x 120 in the grid becomes 135. If the grid link has expired the walk
// runs to the topmost window.
gui::Point kvXArea::AbsolutePos(gui::Point p) const {
  const auto grid = oBrowse.lock();
  // The area's own offset is not added: the canvas keeps its areas at x 0.
  for (auto w = parent(); w && w != grid; w = w->parent()) p.x += w->currentPos().x;
  return p;
}

bool focusGridFirst(const platform::ObjectPtr& grid, int code) {
  const auto gridWindow = asWindow(grid);
  // False lets the caller carry on: the grid is no window, already has the focus, or the event is
  // a motion or a left press.
  if (!gridWindow || gui::SetAppFocus() == gridWindow || code == ev::Motion || code == ev::LbDown) return false;
  gui::SetAppFocus(gridWindow);
  return true;
}

namespace {
std::vector<Value> zoneOf(const Value& zone) { return zone.isArray() ? zone.items() : std::vector<Value>{}; }
}  // namespace

kvXArea& kvXArea::SetXMotion(const Value& zone) {
  aXMotion = zoneOf(zone);
  return *this;
}

kvXArea& kvXArea::SetYMotion(const Value& zone) {
  aYMotion = zoneOf(zone);
  return *this;
}

// The x zone takes precedence: the y zone counts only when the x zone does not have exactly two
// entries. With a zone of {50, 200}, x 200 is inside and x 201 is outside.
bool kvXArea::outsideZone(const Value& mp1) {
  const std::vector<Value>* zone = nullptr;
  int axis = 0;
  if (aXMotion.size() == 2) {
    zone = &aXMotion;
  } else if (aYMotion.size() == 2) {
    zone = &aYMotion;
    axis = 1;
  } else {
    return false;
  }
  const double at = mp1.isArray() && mp1.items().size() > std::size_t(axis) ? mp1.items()[axis].numOr() : 0;
  const bool outside = at < (*zone)[0].numOr() || at > (*zone)[1].numOr();
  const auto grid = browse();
  kvXGrid* g = asGrid(grid);
  if (!g) return outside;
  // The pointer is set only when the state changes, not on every motion.
  const platform::ArrayPtr pointer = g->GetPointer();
  const int wanted = outside ? 1 : 2;
  // Entry 2 of the pointer array holds the current state, 1 outside or 2 inside, and the pointer
  // for that state is entry 0 or 1.
  if (pointer && pointer->items.size() >= 3 && pointer->items[2].numOr() != wanted) {
    pointer->items[2] = Value(wanted);
    g->SetPointer({}, int(pointer->items[wanted - 1].numOr()), 1);
  }
  return outside;
}

void kvXArea::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (isMouseEvent(code)) {
    if (focusGridFirst(browse(), code)) return;
    if (code == ev::Motion && outsideZone(mp1)) return;
    if (auto canvas = parent()) {
      gui::Point p;
      if (mp1.isArray() && mp1.items().size() >= 2) p = {mp1.items()[0].numOr(), mp1.items()[1].numOr()};
      p = AbsolutePos(p);
      // The area sends itself as the second parameter because the canvas finds the area number by
      // comparing that object with its three areas.
      gui::PostAppEvent(code, Value::array({p.x, p.y}), Value(shared_from_this()), canvas);
    }
  }
  VygStatic::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvXArea::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvXArea", {&gui::VygStatic::staticClassInfo()}).done();
  return info;
}

}  // namespace vexa2::xgrid
