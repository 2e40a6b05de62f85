/*
 * Carries three area windows and keeps their positions in step with the canvas size. Creation
 * makes the areas, the first layout places them from the heading and footing heights, and later
 * calls either adjust the layout for new heights or stretch it to a new size. The two visibility
 * flags are set by the layout methods and read by Show and SetSize, so a layout has to come first
 * for the head and foot areas to take part. Mouse events come up from the areas and leave here for
 * the grid with a number in place of the source object.
 */
#include "classlib/xcolumn/kvxcanvas.h"

#include <algorithm>

#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Value;
namespace gui = platform::gui;

kvXCanvas::kvXCanvas(gui::WindowPtr parent, platform::ObjectPtr browse, gui::Point pos, gui::Size size,
                     Value presParam, bool visible)
    : VygStatic(std::move(parent), nullptr, pos, size, std::move(presParam), visible), oBrowse(browse) {}

// Each area gets the canvas as its parent through shared_from_this, so the canvas must already be
// held by a shared pointer. This is why the areas are made in create and not in the constructor.
std::shared_ptr<kvXArea> kvXCanvas::makeArea(gui::Size size) {
  auto area = std::make_shared<kvXArea>(shared_from_this(), oBrowse.lock(), gui::Point{0, 0}, size, Value(), visible_);
  area->create();
  return area;
}

gui::Window& kvXCanvas::create() {
  VygStatic::create();
  oHArea = makeArea({0, 0});
  oDArea = makeArea(size_);
  oFArea = makeArea({0, 0});
  return *this;
}

void kvXCanvas::destroy() {
  if (Status() != 1) return;
  // The areas are child windows and go first, so that each can release its presentation space
  // before the canvas window is destroyed.
  for (const auto& area : {oHArea, oDArea, oFArea})
    if (area) area->destroy();
  VygStatic::destroy();
}

kvXCanvas& kvXCanvas::Show() {
  show();
  if (oDArea) oDArea->show();
  if (lHVisible && oHArea) oHArea->show();
  if (lFVisible && oFArea) oFArea->show();
  return *this;
}

// For a canvas of 300 x 200 with heights 20 and 15, the head area goes to y 180, the foot area to
// y 0, and the data area to y 15 with height 200 - 21 - 15 = 164. Rows 15 to 178 are then data and
// row 179 is the canvas's own.
kvXCanvas& kvXCanvas::BuildDataArea(double headHeight, double footHeight) {
  const gui::Size whole = currentSize();
  gui::Size data = whole;
  gui::Point dataPos{0, 0};
  if (headHeight > 0 && oHArea) {
    lHVisible = true;
    data.h -= headHeight + 1;
    oHArea->setPos({0, whole.h - headHeight});
    oHArea->setSize({whole.w, headHeight});
    oHArea->LockPS();
  }
  if (footHeight > 0 && oFArea) {
    lFVisible = true;
    data.h -= footHeight;
    dataPos.y = footHeight;
    oFArea->setSize({whole.w, footHeight});
    oFArea->setPos({0, 0});
    oFArea->LockPS();
  }
  if (oDArea) {
    oDArea->setPos(dataPos);
    oDArea->setSize(data);
    oDArea->LockPS();
  }
  return *this;
}

// The larger of the old and the wanted height wins, so an area never shrinks here. Old {20, 0} and
// wanted {16, 15} give a heading of 20, which stays where it is, and a new footing of 15.
kvXCanvas& kvXCanvas::RebuildDataArea(std::array<double, 2> old, std::array<double, 2> wanted) {
  const double h = std::max(old[0], wanted[0]);
  const double f = std::max(old[1], wanted[1]);
  const gui::Size whole = currentSize();
  gui::Size data = whole;
  gui::Point dataPos{0, 0};
  if (h > 0) {
    lHVisible = true;
    data.h -= h + 1;
    if (h != old[0] && oHArea) {
      oHArea->setPos({0, whole.h - h});
      oHArea->setSize({whole.w, h});
    }
  }
  if (f > 0) {
    lFVisible = true;
    data.h -= f;
    dataPos.y = f;
    if (f != old[1] && oFArea) {
      oFArea->setSize({whole.w, f});
      oFArea->setPos({0, 0});
    }
  }
  // The data area is laid out even when neither height changed, since its place follows from both.
  if (oDArea) {
    oDArea->setPos(dataPos);
    oDArea->setSize(data);
  }
  return *this;
}

double kvXCanvas::XPos(const Value& x) {
  if (x.isNumber()) setPos({x.num(), currentPos().y});
  return currentPos().x;
}

Value kvXCanvas::XSize(const Value& width) {
  // The result type depends on the argument: a number for a read, the canvas object for a change.
  if (!width.isNumber()) return Value(currentSize().w);
  SetSize({width.num(), currentSize().h});
  return Value(shared_from_this());
}

kvXCanvas& kvXCanvas::SetSize(gui::Size size, const Value& paint) {
  const bool repaint = paint.isLogical() ? paint.logical() : true;
  // The position is read before the resize; a canvas that stood below the parent's lower edge is
  // brought back to y 0 afterwards.
  const gui::Point was = currentPos();
  Window::setSize(size, repaint);
  if (was.y < 0) setPos({was.x, 0});
  gui::Size data = size;
  if (lHVisible && oHArea) {
    const double h = oHArea->currentSize().h;
    data.h -= h + 1;
    // The head area hangs from the top edge, so a new canvas height moves it. It is moved without
    // painting because the resize that follows does the repaint. The foot area stays at y 0 and
    // the data area stays on top of it, so those two only change size.
    oHArea->setPos({0, size.h - h}, false);
    oHArea->setSize({size.w, h}, repaint);
  }
  if (lFVisible && oFArea) {
    const double f = oFArea->currentSize().h;
    data.h -= f;
    oFArea->setSize({size.w, f}, repaint);
  }
  if (oDArea) oDArea->setSize(data, repaint);
  return *this;
}

void kvXCanvas::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // An object in the second parameter marks an event forwarded by an area; other events go to the
  // base class.
  if (isMouseEvent(code) && mp2.isObject()) {
    // An event one of the areas forwarded, its point already in the grid's x coordinate.
    const platform::ObjectPtr source = mp2.object();
    int areaNumber = 0;
    if (source == oHArea) areaNumber = 1;
    else if (source == oDArea) areaNumber = 2;
    else if (source == oFArea) areaNumber = 3;
    // A source that is none of the three areas gives 0, and the event is dropped.
    if (areaNumber != 0)
      if (auto grid = oBrowse.lock()) gui::PostAppEvent(code, mp1, Value(areaNumber), grid);
    return;
  }
  VygStatic::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvXCanvas::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvXCanvas", {&gui::VygStatic::staticClassInfo()}).done();
  return info;
}

}  // namespace vexa2::xgrid
