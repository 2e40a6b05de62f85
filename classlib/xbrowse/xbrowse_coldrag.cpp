// kvXBrowse: moving and resizing columns by dragging their headings, and the hit test every
// mouse event of the grid goes through. The last ten pixels of a scrolling column's heading
// resize it, a band left of its middle moves it. A resize shows a move line that follows the
// mouse and sets the new width on release; a move follows the mouse with the column cursor
// and drops the column where it is released. The heading area captures the mouse for the
// drag; its motion zone switches the pointer between the drag's pointer and its refused
// form, and a release outside the zone changes nothing.

#include <chrono>
#include <thread>

#include "classlib/appsvc/eventloop.h"
#include "classlib/sysutil/winhelp.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// The program's drag pointers.
enum DragPointer {
  SizeDrag = 2503,     // resizing, inside the allowed range
  MoveDrag = 2504,     // moving, within the heading
  SizeRefused = 2505,  // resizing, outside the allowed range
  MoveRefused = 2506,  // moving, above or below the heading
  SizeHover = 2507,    // over the resize zone of a heading
  MoveHover = 2508     // over the move zone of a heading
};

double item(const Value& a, std::size_t i) {
  return a.isArray() && a.items().size() > i ? a.items()[i].numOr() : 0;
}

enum Zone { NoZone = 0, ResizeZone = 1, QuietZone = 2, MoveZone = 3 };

// The zone of offset p in a heading w wide; the quiet band counts only while hovering.
int zoneOf(double p, double w, bool hover) {
  if (p >= w - 10 && p <= w) return ResizeZone;
  if (hover && p >= 0 && p <= 10) return QuietZone;
  const bool move = w > 66 ? p >= w / 2 - 33 && p <= w / 2 : p >= 5 && p <= w - 11;
  return move ? MoveZone : NoZone;
}

}  // namespace

int kvXBrowse::headZone(double p, double w) { return zoneOf(p, w, true); }

bool kvXBrowse::mayResize(int col) const {
  const Value own = aColumn[std::size_t(col - 1)]->EnableColResize();
  return own.isLogical() ? own.logical() : lEnableColSize;
}

bool kvXBrowse::mayMove(int col) const {
  const Value own = aColumn[std::size_t(col - 1)]->EnableColMove();
  return own.isLogical() ? own.logical() : lEnableColMove;
}

// ---- hit test

Value kvXBrowse::TransMPos(int event, const Value& mp1, const Value& mp2, Value& colPos, Value& canvasPos) {
  Value result = Value::array({0, 0});
  auto copy = [&mp1] {
    Value a = Value::array();
    if (mp1.isArray()) a.items() = mp1.items();
    while (a.items().size() < 2) a.items().push_back(Value(0));
    return a;
  };
  colPos = copy();
  canvasPos = copy();
  if (!mp1.isArray() || mp1.items().size() < 2 || nColCount == 0 || !oLArea || !oRArea || !oRXCanvas) return result;
  double x = mp1.items()[0].numOr();
  const double y = mp1.items()[1].numOr();
  auto left = [this](int i) { return aColumn[std::size_t(i - 1)]->currentPos().x; };
  auto width = [this](int i) { return aColumn[std::size_t(i - 1)]->currentSize().w; };
  int column = 0;
  if (x <= oLArea->currentSize().w) {
    for (int i = 1; i <= nFreeze && i <= nColCount; ++i) {
      const double bound = left(i) + width(i) + (i == nFreeze ? 1 : 0);
      if (left(i) <= x && x <= bound) {
        colPos.items()[0] = Value(x - left(i));
        column = i;
        break;
      }
    }
  } else {
    // Into the right canvas's x; the caller's point changes with it.
    x = x - oRArea->currentPos().x + std::abs(oRXCanvas->XPos());
    const_cast<Value&>(mp1).items()[0] = Value(x);
    canvasPos.items()[0] = Value(x);
    for (int i = nFreeze + 1; i <= nColCount; ++i)
      if (left(i) <= x && x <= left(i) + width(i)) {
        colPos.items()[0] = Value(x - left(i));
        column = i;
        break;
      }
    // A release just right of the last column drops onto it.
    if (column == 0 && event == gui::ev::LbUp && x > left(nColCount) + width(nColCount) &&
        x + oRXCanvas->XPos() < oRArea->currentPos().x + oRArea->currentSize().w) {
      column = nColCount;
      colPos.items()[0] = Value(x - left(nColCount));
    }
  }
  result.items()[1] = Value(column);
  // Rows: the point's y is the data area's own.
  if (mp2.isNumber() && mp2.num() == 2) {
    const double top = oRXCanvas->DataArea() ? oRXCanvas->DataArea()->currentSize().h : 0;
    if (y >= 0 && y <= top)
      for (std::size_t n = 0; n < aYPos.size(); ++n)
        if (aYPos[n] - nLCellHeight < y) {
          result.items()[0] = Value(int(n + 1));
          break;
        }
  }
  return result;
}

// ---- hover and tracking

kvXBrowse& kvXBrowse::M_HeadMotion(const Value& aColPos, const Value& aCanvasPos, int col, int area) {
  if (area != 1) {
    lNormPointer = true;
    SetPointer({}, 1, 2);
    return *this;
  }
  if (lEditMode) return *this;
  if (lSizeMode) return ShowMoveLine(item(aColPos, 0), item(aCanvasPos, 0), col);
  if (lMoveMode) {
    const double x = item(aCanvasPos, 0);
    const double xr = x + oRXCanvas->XPos();
    const double w = oRArea->currentSize().w;
    if (xr + 23 >= w) {
      // Near an edge the cursor steps one column a motion, panning as needed.
      if (col < nColCount) _Right();
      nXCol = nColPos;
    } else if (xr <= 0) {
      if (nXCol > nFreeze + 1) _Left();
      nXCol = nColPos;
    } else {
      colPos({Value(col > nXCol ? col : std::max(col, nFreeze + 1))});
      nXCol = nColPos;
    }
    return *this;
  }
  auto normal = [this] {
    if (!lNormPointer) {
      SetPointer({}, 1, 2);
      lNormPointer = true;
    }
  };
  if (col == 0) {
    normal();
    return *this;
  }
  if (col <= nFreeze || col > nColCount) return *this;
  switch (headZone(item(aColPos, 0), aColumn[std::size_t(col - 1)]->currentSize().w)) {
    case ResizeZone:
      if (mayResize(col)) {
        SetPointer({}, SizeHover, 1);
        lNormPointer = false;
      }
      break;
    case QuietZone: break;
    case MoveZone:
      if (mayMove(col)) {
        SetPointer({}, MoveHover, 1);
        lNormPointer = false;
      }
      break;
    default: normal(); break;
  }
  return *this;
}

kvXBrowse& kvXBrowse::ShowMoveLine(double, double canvasX, int col) {
  double x = canvasX;
  if (!oMoveLine) {
    const auto& canvas = GetXCanvas(col);
    const auto& area = GetArea(col);
    const double l = aColumn[std::size_t(col - 1)]->currentPos().x;
    // The allowed range: from the smallest width to the right edge of what is shown.
    canvas->HeadArea()->SetXMotion(
        Value::array({l + nMinColSize, std::abs(canvas->XPos()) + area->currentSize().w}));
    oMoveLine = std::make_shared<gui::VygStatic>(canvas, nullptr, gui::Point{x, 0},
                                                 gui::Size{2, canvas->currentSize().h - 2},
                                                 Value::array({Value::array({2, 1}), Value::array({4, 1})}), true);
    oMoveLine->type = 1;
    oMoveLine->create();
    oMoveLine->show();
    oMoveLine->toFront();
    nXSizeCol = col;
    return *this;
  }
  if (col == 0) col = nColCount;
  if (oMoveLine->parent() == oRXCanvas && x + oRXCanvas->XPos() > oRArea->currentSize().w - 2)
    x = oRXCanvas->currentSize().w - 2;
  oMoveLine->setPos({x, 0});
  // The columns the line crossed since the last motion.
  const int a = std::min(nXSizeCol, col), b = std::max(nXSizeCol, col);
  Draw(Value(), Value::array({a, b}), Value(0), Value(0), Value(false));
  nXSizeCol = col;
  return *this;
}

// ---- start, end and cancellation of a drag

void kvXBrowse::clipToHeading(const std::shared_ptr<kvXCanvas>& canvas, const std::shared_ptr<gui::VygStatic>& area,
                              double below, double extra) {
  const auto& head = canvas->HeadArea();
  const double yh = head->currentPos().y + (lEnableSearch ? 27 : 0);
  const double hh = head->currentSize().h;
  CLIPCURSOR(Value(std::static_pointer_cast<platform::Object>(area)), Value::array({0, yh - below}),
             Value::array({area->currentSize().w, hh + extra}));
}

void kvXBrowse::endDrag(const std::shared_ptr<kvXCanvas>& canvas) {
  aPointer->items.clear();
  CLIPCURSOR();
  if (canvas) {
    canvas->HeadArea()->captureMouse(false);
    canvas->HeadArea()->SetXMotion();
    canvas->HeadArea()->SetYMotion();
  }
  SetPointer({}, 1, 2);
  lNormPointer = true;
}

std::shared_ptr<kvXCanvas> kvXBrowse::dropMoveLine() {
  auto canvas = std::dynamic_pointer_cast<kvXCanvas>(oMoveLine ? oMoveLine->parent() : nullptr);
  lSizeMode = false;
  if (oMoveLine) {
    oMoveLine->hide();
    oMoveLine->destroy();
    oMoveLine.reset();
  }
  endDrag(canvas);
  return canvas;
}

kvXBrowse& kvXBrowse::HandleColumn(const Value& aColPos, const Value& aCanvasPos, int col) {
  const bool inside = aPointer->items.size() >= 3 && aPointer->items[2].numOr() == 2;
  if (lSizeMode) {
    const double x = oMoveLine ? oMoveLine->currentPos().x : 0;
    auto canvas = dropMoveLine();
    if (!inside || !canvas) {
      Draw(Value(), Value::array({nXSizeCol, nXSizeCol}), Value(0), Value(0), Value(false));
      lStable = true;
      return *this;
    }
    lStable = false;
    auto& c = aColumn[std::size_t(nSizeCol - 1)];
    const double w = std::max(x - c->currentPos().x, 5.0);
    const double delta = w - c->currentSize().w;
    canvas->XSize(Value(canvas->XSize().numOr() + delta));
    c->setSize(Value::array({c->currentSize().w + delta, c->currentSize().h}));
    for (int i = nSizeCol + 1; i <= nColCount; ++i) {
      const auto& prev = aColumn[std::size_t(i - 2)];
      auto& next = aColumn[std::size_t(i - 1)];
      next->setPos(Value::array({prev->currentPos().x + prev->currentSize().w + 1, next->currentPos().y}));
    }
    const double reach = oRXCanvas->XSize().numOr() + oRXCanvas->XPos();
    if (reach < oRArea->currentSize().w)
      oRXCanvas->XSize(Value(oRXCanvas->XSize().numOr() + oRArea->currentSize().w - reach));
    YIELDEVENTLOOP();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    clearPastLastColumn();
    Draw(Value(), Value::array({nLeftCol, nColCount}), Value(0), Value(0));
    lStable = true;
    return *this;
  }
  if (lMoveMode) {
    lMoveMode = false;
    endDrag(oRXCanvas);
    lStable = false;
    if (inside) {
      if (nMoveCol != col) MoveColumn(nMoveCol, col);
      else Draw(Value(), Value::array({nMoveCol, nMoveCol}), Value(0), Value(0));
    }
    lStable = true;
    return *this;
  }
  if (lEditMode || col < 1 || col > nColCount) return *this;
  const double p = item(aColPos, 0);
  const double w = aColumn[std::size_t(col - 1)]->currentSize().w;
  const int zone = zoneOf(p, w, false);
  if (zone == ResizeZone && mayResize(col)) {
    nSizeCol = col;
    nMinColSize = 5;
    lSizeMode = true;
    ShowMoveLine(p, item(aCanvasPos, 0), col);
    SetPointer({}, SizeDrag, 1);
    aPointer->items = {Value(SizeRefused), Value(SizeDrag), Value(2)};
    lNormPointer = false;
    const auto& canvas = GetXCanvas(col);
    clipToHeading(canvas, GetArea(col), 0, 0);
    canvas->HeadArea()->captureMouse(true);
  } else if (zone == MoveZone && mayMove(col)) {
    if (col != nColPos) {
      DeHilite();
      nColPos = col;
      HiLite();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    lMoveMode = true;
    SetPointer({}, MoveDrag, 1);
    aPointer->items = {Value(MoveRefused), Value(MoveDrag), Value(2)};
    clipToHeading(oRXCanvas, oRArea, 5, 20);
    oRXCanvas->HeadArea()->SetYMotion(Value::array({0, oRXCanvas->HeadArea()->currentSize().h - 1}));
    lNormPointer = false;
    oRXCanvas->HeadArea()->captureMouse(true);
    nMoveCol = nXCol = col;
  }
  return *this;
}

kvXBrowse& kvXBrowse::ResetSizeMove() {
  if (lSizeMode) {
    dropMoveLine();
    Draw(Value(), Value::array({nXSizeCol, nXSizeCol}), Value(0), Value(0), Value(false));
    lStable = true;
  } else if (lMoveMode) {
    lMoveMode = false;
    endDrag(oRXCanvas);
    lStable = true;
  }
  return *this;
}

void kvXBrowse::clearPastLastColumn() {
  if (!oRXCanvas || nColCount <= nFreeze) return;
  const auto& last = aColumn[std::size_t(nColCount - 1)];
  const double from = last->currentPos().x + last->currentSize().w + 1;
  for (const auto& area : {oRXCanvas->HeadArea(), oRXCanvas->DataArea(), oRXCanvas->FootArea()}) {
    if (!area || area->Width() <= from || area->Height() <= 0) continue;
    const auto ps = area->LockPS();
    ps->setAttrArea(Value::array({Value(nColorBG), Value(), Value(), Value(), Value(0)}));
    ps->box({from, 0}, {double(area->Width()), double(area->Height())}, gui::gra::Fill);
  }
}

// ---- the row being edited row-wise

kvXBrowse& kvXBrowse::DrawRowLine(int row) {
  if (row < 1 || row > int(aYPos.size()) || !oRXCanvas) return *this;
  auto line = [](const gui::PresSpacePtr& ps, long colour, double x1, double x2, double y) {
    ps->setAttrLine(Value::array({Value(colour), Value(), Value(), Value(gui::gra::LineSolid)}));
    gui::GraLine(ps, gui::Point{x1, y}, gui::Point{x2, y});
  };
  const auto& rightArea = oRXCanvas->DataArea();
  const auto& last = aColumn[std::size_t(nColCount - 1)];
  const double rightEnd =
      std::min(double(rightArea->Width()), last->currentPos().x + last->currentSize().w + oRXCanvas->XPos() - 1);
  const auto& leftArea = oLXCanvas ? oLXCanvas->DataArea() : nullptr;
  auto pair = [&](double y) {
    for (const auto& [colour, start, dy] : {std::tuple{8L, 1.0, 0.0}, std::tuple{0L, 0.0, -1.0}}) {
      if (nFreeze > 0 && leftArea) line(leftArea->LockPS(), colour, 0, leftArea->Width() - 5, y + dy);
      line(rightArea->LockPS(), colour, start, rightEnd, y + dy);
    }
  };
  if (row > 1) pair(aYPos[std::size_t(row - 2)] - nLCellHeight + 1);
  pair(aYPos[std::size_t(row - 1)] - nLCellHeight + 1);
  return *this;
}

}  // namespace vexa2::xgrid
