// kvXBrowse: the cursor moves over columns. The frozen columns never scroll; the others lie
// on the right canvas, which is shifted left inside the right area to bring a column into
// view. A move onto a visible column repaints the two cursor cells and settles at once; a
// move that shifts the view posts a redraw of the columns concerned, and the redraw settles
// the grid and notifies the form.

#include <chrono>
#include <thread>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Value;
namespace gui = platform::gui;

// Ends a move that leaves the view where it is. In cursor mode 2 the callers have already run
// DeHilite on the old cell, so only the new one needs painting.
kvXBrowse& kvXBrowse::finishInPlace() {
  if (nCursMode == 2) HiLite();
  settle();
  return *this;
}

// The redraw is only posted here, so lStable is still false when the caller returns. An empty
// range is what the callers pass when the browse reaches past the edge of its surroundings.
kvXBrowse& kvXBrowse::finishWithRedraw(const Value& range) {
  gui::PostAppEvent(xev::Redraw, Value::array({range, 0, 0}), Value(), shared_from_this());
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return *this;
}

// Does nothing without a scroll bar or when the position block is not set, so callers need no
// check of their own. The block is evaluated after nColPos has changed and so can report the new
// column.
void kvXBrowse::setHScroll(const Value& block) {
  if (oHScroll && block.isBlock()) oHScroll->setData(int(block.eval().numOr()));
}

// Tests the right edge of the whole browse, not of a column. If the parent dialog is the
// application window itself, the edge is compared in screen coordinates with the desktop;
// otherwise it is compared with the application's drawing area.
bool kvXBrowse::sticksOutRight() {
  double x = currentPos().x + currentSize().w;
  auto dialog = GETPARENTDIALOG(shared_from_this());
  auto app = GETAPP();
  if (dialog && dialog == app) {
    const double screenX = CLIENTTOSCREEN(shared_from_this(), gui::Point{x, 0}).x;
    return screenX > gui::AppDesktop()->currentSize().w;
  }
  auto d = asWindow(dialog);
  auto appWin = asWindow(app);
  if (!d || !appWin) return false;
  x += d->currentPos().x;
  auto area = std::dynamic_pointer_cast<gui::VygDialog>(appWin);
  const double width = area && area->drawingArea() ? area->drawingArea()->currentSize().w : appWin->currentSize().w;
  return x > width;
}

// For a scrolling cursor column the right area's own offset is added, so a browse that starts left
// of zero can still pass if its scrolling part does not.
bool kvXBrowse::sticksOutLeft() {
  auto dialog = GETPARENTDIALOG(shared_from_this());
  auto d = asWindow(dialog);
  double x = d ? d->currentPos().x : 0;
  x += currentPos().x;
  if (nColPos > nFreeze && oRArea) x += oRArea->currentPos().x;
  return x < 0;
}

// Steps one column right, or goes to the given column. XPos is zero or negative, so a column
// appears in the right area at offset plus its own x.
kvXBrowse& kvXBrowse::_Right(const Value& colArg) {
  const bool given = colArg.isNumber();
  const int target = given ? int(colArg.num()) : 0;
  if (nColCount == 0 || !oRXCanvas) {
    lStable = true;
    return *this;
  }
  if (nColPos >= nColCount && !given) {
    lStable = true;
    setHScroll(bColLastPos);
    return *this;
  }
  lStable = false;
  double offset = oRXCanvas->XPos();
  const double w = oRArea->currentSize().w;
  bool fit = true;
  const int r = RightCol(&fit);
  if (nCursMode == 2) DeHilite();
  // In cursor mode 3 the view pans and the cursor stays, except while a row is edited or a column
  // is dragged, when the cursor itself has to move.
  if (nCursMode == 3 && !lRowEdit && !lMoveMode) {
    PanRight();
    lStable = true;
    return *this;
  }
  auto column = [this](int i) { return aColumn[std::size_t(i - 1)]; };
  // A cursor column wider than the area and cut at the right edge.
  if (nColPos == r && !fit && column(nColPos)->currentSize().w > w) {
    // On a plain step, the decrement is undone by the increment further down, so the cursor stays
    // and the view aligns to this column. If it is already leftmost, the step forward stands;
    // otherwise the test for a partly visible column would hold the cursor here for good.
    if (nColPos != nLeftCol && nColPos > 1) --nColPos;
    else if (nColPos == nLeftCol && nColPos < nColCount) ++nColPos;
  }
  bool fromLeftCol = false;
  const auto cur = column(std::clamp(nColPos, 1, nColCount));
  if (nColPos > nFreeze + 1 && offset + cur->currentPos().x + cur->currentSize().w > w) {
    // Only partly visible: the cursor stays and the view scrolls to it.
  } else if (!given) {
    if (r == nColPos && !fit && nColPos == nFreeze + 1) fromLeftCol = true;
    ++nColPos;
  } else {
    nColPos = std::clamp(target, 1, nColCount);
  }
  setHScroll(nColPos == nColCount ? bColLastPos : bColPosition);
  const auto c = column(nColPos);
  double rightEdge = offset + c->currentPos().x + c->currentSize().w;
  // The frozen columns and the first scrolling one are shown with the canvas unshifted, so any
  // shift is taken back before the right edge is tested.
  if (nColPos <= nFreeze + 1 && offset != 0) {
    nLeftCol = 1;
    oRXCanvas->XPos(Value(0));
    offset = 0;
    rightEdge = c->currentPos().x + c->currentSize().w;
  }
  if (nColPos <= nFreeze || rightEdge <= w) return finishInPlace();
  Value range = Value::array({nColPos, nColCount});
  if (given && target <= nFreeze + 1) {
    if (offset != 0) {
      nLeftCol = 1;
      offset = 0;
    }
  } else {
    nRightCol = nColPos;
    const double left = c->currentPos().x, right = left + c->currentSize().w;
    if (c->currentSize().w <= w - 1) {
      // Puts the column's right edge one pixel inside the area: with w 400 and a column at 500
      // that is 120 wide, the offset is 399 - 620 = -221. A column too wide for this is aligned by
      // its left edge instead.
      offset = (w - 1) - right;
      if (nColPos > 1) range = Value::array({nColPos - 1, nColCount});
    } else {
      offset = -left;
    }
  }
  oRXCanvas->XPos(Value(offset));
  // The leftmost column is the first whose right edge reaches the visible part, even if it is cut
  // at the left.
  for (int i = nFreeze + 1; i <= nColCount; ++i)
    if (column(i)->currentPos().x + column(i)->currentSize().w >= -offset) {
      nLeftCol = i;
      break;
    }
  if (sticksOutRight()) return finishWithRedraw(Value());
  return finishWithRedraw(fromLeftCol ? Value::array({nLeftCol, nColCount}) : range);
}

kvXBrowse& kvXBrowse::_Left(const Value& colArg, const Value& directArg) {
  const bool given = colArg.isNumber();
  if (nColCount == 0 || !oRXCanvas) {
    lStable = true;
    return *this;
  }
  // At column 1 with the canvas still shifted the move goes on, since the view has yet to return.
  if (nColPos <= 1 && !given && oRXCanvas->XPos() == 0) {
    freezeRule();
    lStable = true;
    setHScroll(bColFirstPos);
    return *this;
  }
  lStable = false;
  const double offset = oRXCanvas->XPos();
  const bool direct = directArg.isLogical() && directArg.logical();
  if (nCursMode == 2) DeHilite();
  auto column = [this](int i) { return aColumn[std::size_t(std::clamp(i, 1, nColCount) - 1)]; };
  int oldCol = 0;
  if (!direct) {
    if (nCursMode == 3 && !lRowEdit && !lMoveMode) return PanLeft();
    // Remembers a cursor column that starts left of the browse's edge, so that the redraw runs as
    // far as that column.
    if (offset + oRArea->currentPos().x + column(nColPos)->currentPos().x < 0) oldCol = nColPos;
    bool intoFrozen = false;
    if (!given) {
      nColPos = std::max(nColPos - 1, 1);
    } else {
      nColPos = std::clamp(int(colArg.num()), 1, nColCount);
      intoFrozen = nColPos <= nFreeze && offset < 0;
    }
    if (oHScroll) {
      freezeRule();
      setHScroll(nColPos == 1 ? bColFirstPos : bColPosition);
    }
    if (intoFrozen) {
      oRXCanvas->XPos(Value(0));
      freezeRule();
      if (nCursMode == 2) HiLite();
      settle(false);
      return *this;
    }
    if (nColPos <= nFreeze) {
      nLeftCol = 1;
      freezeRule();
      return finishInPlace();
    }
    // With offset -221 a column at 230 is already in view and only the cursor moves; one at 100
    // needs the canvas set to -100.
    if (column(nColPos)->currentPos().x >= -offset) return finishInPlace();
    nLeftCol = nColPos;
    oRXCanvas->XPos(Value(-column(nColPos)->currentPos().x));
  } else {
    // A direct move makes the target the leftmost column, visible or not, and skips the cursor
    // mode 3 panning. A missing or non-positive target means column 1.
    int target = given ? std::min(int(colArg.num()), nColCount) : 0;
    nColPos = target > 0 ? target : 1;
    freezeRule();
    setHScroll(nColPos == 1 ? bColFirstPos : nColPos == nColCount ? bColLastPos : bColPosition);
    nLeftCol = nColPos;
    double shift = column(nColPos)->currentPos().x;
    if (target > nFreeze) {
      const double W = oRArea->currentSize().w;
      double sum = 0;
      for (int i = target; i <= nColCount && sum < W; ++i) sum += column(i)->currentSize().w + 1;
      if (sum < W) {
        // The columns from there on leave room: the view ends with the last column.
        double rest = W;
        // Walks back from the last column until the area is full. Six unfrozen columns 100 wide
        // with 1 pixel gaps, W 400 and target 5: rest goes 299, 198, 97, -4, so column 3 at 202
        // becomes leftmost and the shift is 206, cutting 4 pixels off it.
        for (int i = nColCount; i >= nFreeze + 1; --i) {
          rest -= column(i)->currentSize().w + 1;
          if (rest <= 0) {
            nLeftCol = i;
            shift = column(i)->currentPos().x;
            if (i != target && rest < 0) shift -= rest;
            break;
          }
        }
      }
    }
    oRXCanvas->XPos(Value(-shift));
  }
  if (sticksOutLeft()) return finishWithRedraw(Value());
  if (direct) return finishWithRedraw(Value::array({nLeftCol, nColCount}));
  return finishWithRedraw(Value::array({nLeftCol, oldCol > 0 ? oldCol : nLeftCol}));
}

kvXBrowse& kvXBrowse::FirstCol() {
  if (nColPos <= 1) {
    lStable = true;
    return *this;
  }
  lStable = false;
  if (nCursMode == 2) DeHilite();
  // Must be read before nLeftCol and the canvases are reset, as it decides whether the view has to
  // change at all.
  const bool home = nLeftCol == 1 && (!oRXCanvas || oRXCanvas->XPos() == 0);
  nColPos = 1;
  freezeRule();
  setHScroll(bColFirstPos);
  if (home) return finishInPlace();
  nLeftCol = 1;
  for (auto* canvas : {oRXCanvas.get(), oLXCanvas.get()})
    if (canvas && canvas->XPos() != 0) canvas->XPos(Value(0));
  gui::PostAppEvent(xev::Redraw, Value::array({Value::array({nLeftCol, nColCount}), 0, 0}), Value(),
                    shared_from_this());
  return *this;
}

// Posts a redraw even if the view did not shift. With no columns the first test already returns,
// leaving nColPos at 0.
kvXBrowse& kvXBrowse::LastCol() {
  if (nColPos >= nColCount) {
    nColPos = nColCount;
    lStable = true;
    return *this;
  }
  lStable = false;
  if (nCursMode == 2) DeHilite();
  nColPos = nColCount;
  nRightCol = nColPos;
  const bool scrolling = nColPos > nFreeze;
  const auto& canvas = scrolling ? oRXCanvas : oLXCanvas;
  const auto& area = scrolling ? oRArea : oLArea;
  setHScroll(bColLastPos);
  const double cw = canvas->currentSize().w, aw = area->currentSize().w;
  const double offset = cw <= aw ? 0 : aw - cw;
  canvas->XPos(Value(offset));
  auto column = [this](int i) { return aColumn[std::size_t(i - 1)]; };
  if (!scrolling) {
    for (int i = 1; i <= nColCount; ++i)
      if (column(i)->currentPos().x + column(i)->currentSize().w >= -offset) {
        nLeftCol = i;
        break;
      }
  } else {
    double rest = aw;
    int i = nColCount;
    for (; i >= nFreeze + 1; --i) {
      // The gap is taken off only after the test, so none is left behind the last column: six
      // columns 100 wide in an area of 400 stop at column 3 with rest -3, and the shift of 205
      // puts the last edge exactly at 400.
      rest -= column(i)->currentSize().w;
      if (rest <= 0) break;
      rest -= 1;
    }
    // If all scrolling columns fit, the loop runs out with rest above zero and i at nFreeze; both
    // are corrected so that the view starts at the first scrolling column.
    if (rest > 0) rest = 0;
    i = std::max(i, nFreeze + 1);
    nLeftCol = i;
    oRXCanvas->XPos(Value(-(column(i)->currentPos().x + std::abs(rest))));
  }
  gui::PostAppEvent(xev::Redraw, Value::array({Value::array({nLeftCol, nColCount}), 0, 0}), Value(),
                    shared_from_this());
  return *this;
}

}  // namespace vexa2::xgrid
