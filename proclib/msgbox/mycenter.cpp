/*
 * Computes where a window goes inside a reference area and sets that position, then tells the
 * window how it is to open. Control runs in one pass: the kind of parent selects an origin, a size
 * and an offset, the margin helpers shrink the size by frame parts read from a public array, and
 * each axis is then placed on its own. The offset is added only for a window whose modal state is
 * not 1. Coordinates grow upwards, so the origin is the lower left corner.
 */
#include "proclib/msgbox/mycenter.h"

#include <cmath>
#include <memory>

#include "classlib/appsvc/app.h"
#include "platform/core/memvar.h"
#include "platform/gui/controls.h"

namespace kerno {

using platform::ObjectPtr;
using platform::Point;
using platform::Size;
using platform::Value;
namespace gui = platform::gui;

namespace {

// Element i (1-based) of row r of ablakmeret; 0 while the table is not filled.
double margin(int r, int i) {
  // Read afresh on each call; a missing table, short row or non-numeric element counts as 0, so
  // placement still works with no margins taken off.
  const auto table = platform::memvarGet("ablakmeret");
  if (!table || !table->isArray() || static_cast<int>(table->items().size()) < r) return 0;
  const Value& row = table->items()[static_cast<std::size_t>(r - 1)];
  if (!row.isArray() || static_cast<int>(row.items().size()) < i) return 0;
  return row.items()[static_cast<std::size_t>(i - 1)].numOr(0);
}

struct Margins {
  double left = 0, right = 0, top = 0, bottom = 0;
};

Margins dialogMargins(bool frame) {
  if (!frame) return {0, 0, 2 * margin(4, 1), margin(3, 3)};
  return {margin(3, 1), margin(3, 2), margin(3, 4) + 2 * margin(4, 1), margin(3, 3)};
}

// Unlike the dialog margins, this takes element (4, 1) off the top once, not twice, and without
// the frame leaves the bottom at 0.
Margins areaMargins(bool frame) {
  if (!frame) return {0, 0, margin(4, 1), 0};
  return {margin(3, 1), margin(3, 2), margin(3, 4) + margin(4, 1), margin(3, 4)};
}

// The object's own getModalState method wins over the dialog's; a window with neither counts as 1
// and so gets no parent offset.
int modalState(const gui::Window& w) {
  auto& o = const_cast<gui::Window&>(w);
  if (o.hasMethod("getModalState")) return static_cast<int>(o.send("getModalState").numOr(1));
  if (const auto* d = dynamic_cast<const gui::VygDialog*>(&w)) return d->getModalState();
  return 1;
}

double place(const Value& mode, double current, double origin, double area, double size) {
  if (!mode.isNumber()) return current;
  const double m = mode.num();
  // With origin 4, area 401 and size 100 this gives 4 + trunc(150.5) = 154; a size above the area
  // gives a place below the origin.
  if (m == -2) return origin + std::trunc((area - size) / 2);
  if (m == -3) return origin + area - size;
  if (m == -1) return origin;
  return current;
}

}  // namespace

Value MYCENTER(const Value& parentArg, const ObjectPtr& windowObj, const Value& xArg, const Value& yArg,
               const Value& frameArg) {
  auto window = std::dynamic_pointer_cast<gui::Window>(windowObj);
  if (!window) return {};
  // Only NIL turns into centring; any other non-number reaches place() and keeps the coordinate.
  const Value xMode = xArg.isNil() ? Value(-2) : xArg;
  const Value yMode = yArg.isNil() ? Value(-2) : yArg;
  const bool frame = frameArg.logicalOr(false);

  Point P = window->currentPos();
  const Size S = window->currentSize();
  Point Q{0, 0}, O{0, 0};
  Size A{0, 0};

  // Not an object: the window's own parent.
  gui::WindowPtr parent =
      parentArg.isObject() ? std::dynamic_pointer_cast<gui::Window>(parentArg.object()) : window->parent();

  const gui::WindowPtr desktop = gui::AppDesktop();
  // A null parent fails this cast and the next two tests, and so ends at the application window.
  if (auto* dlg = dynamic_cast<gui::VygDialog*>(parent.get())) {
    const Margins m = dialogMargins(frame);
    Q = parent->currentPos();
    O = dlg->drawingArea() ? dlg->drawingArea()->currentPos() : Point{0, 0};
    A = parent->currentSize();
    A.w -= m.left + m.right;
    A.h -= m.top + m.bottom;
    O.x += m.left;
  } else if (parent && parent == desktop) {
    A = desktop->currentSize();
  } else if (parent && parent->isDerivedFrom("VygIWindow") && parent->parent()) {
    const Margins m = areaMargins(frame);
    O = parent->parent()->currentPos();
    A = parent->parent()->currentSize();
    Q = parent->currentPos();
    A.w -= m.left + m.right;
    A.h -= m.top + m.bottom;
    O.x += m.left;
    O.y += m.bottom;
  } else {
    auto app = std::dynamic_pointer_cast<gui::VygDialog>(vexa2::GETAPP());
    if (app && app->drawingArea()) {
      const Point wp = app->currentPos();
      // The application window's position is already included here, so Q stays zero and the later
      // offset adds nothing.
      O = {wp.x, wp.y + app->drawingArea()->currentPos().y};
      A = app->drawingArea()->currentSize();
    } else {
      A = desktop->currentSize();  // no application window yet: the whole desktop
    }
  }

  P.x = place(xMode, P.x, O.x, A.w, S.w);
  P.y = place(yMode, P.y, O.y, A.h, S.h);
  if (modalState(*window) != 1) {
    P.x += Q.x;
    P.y += Q.y;
  }
  window->setPos(P, true);
  // Centred, it opens centred on the reference with the size it shows with; at an edge, it
  // keeps the place given.
  const bool centred = xMode.isNumber() && xMode.num() == -2 && yMode.isNumber() && yMode.num() == -2;
  if (centred) window->openCentredOn(parent ? parent : desktop);
  else window->openWherePlaced();
  return {};
}

}  // namespace kerno
