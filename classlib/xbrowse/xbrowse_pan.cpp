// kvXBrowse: panning the scrolling side by a page of columns, and the frozen columns. A pan
// right makes the first column not wholly shown the first column shown, unless that would
// leave room empty at the right: then the last page stands with the last column ending at
// the right edge. A pan left shows the page that ends just before the old first column,
// left-aligned, and goes home at the first scrolling column. The cursor goes to the new
// first column; the columns concerned are redrawn through a posted redraw, which settles
// the grid.

#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

kvXBrowse& kvXBrowse::PanRight() { return PanMove(1); }
kvXBrowse& kvXBrowse::PanLeft() { return PanMove(-1); }

kvXBrowse& kvXBrowse::PanMove(int dir) {
  if (nColCount == 0 || !oRXCanvas || !oRArea) {
    lStable = true;
    return *this;
  }
  auto width = [this](int i) { return aColumn[std::size_t(i - 1)]->currentSize().w; };
  auto left = [this](int i) { return aColumn[std::size_t(i - 1)]->currentPos().x; };
  const double W = oRArea->currentSize().w;
  bool overflow = false;
  lStable = false;
  const gui::Point p = oRXCanvas->currentPos();
  // At an edge only the cursor goes to the last (first) column.
  auto atEdge = [this](bool moves, int col, const Value& scrollBlock) -> kvXBrowse& {
    if (moves) {
      if (nCursMode == 2) DeHilite();
      nColPos = col;
      setHScroll(scrollBlock);
      if (nCursMode == 2) HiLite();
      lStable = true;
      if (!lMoveMode) StableIntern();
    } else {
      lStable = true;
    }
    postMarked();
    return *this;
  };
  Value range;
  if (dir == 1) {
    bool fit = true;
    int r = RightCol(&fit);
    // With every column frozen there is nothing to pan.
    if ((r == nColCount && fit) || nFreeze >= nColCount) return atEdge(nColPos < nColCount, nColCount, bColLastPos);
    nLeftCol = r == nColCount ? nLeftCol + 1 : fit ? r + 1 : r;
    // The frozen columns are no page of the scrolling side: it starts at its first column.
    nLeftCol = std::max(nLeftCol, nFreeze + 1);
    if (nCursMode == 2) DeHilite();
    double s = 0;
    for (int i = nLeftCol; i <= nColCount; ++i) {
      s += width(i);
      if (s >= W) {
        overflow = true;
        break;
      }
      s += 1;
    }
    if (overflow && r <= nLeftCol) {
      s = 0;
    } else {
      // The page would run past the end: it is laid out from the end instead.
      s = W;
      int i = nColCount;
      for (; i >= nFreeze + 1; --i) {
        s -= width(i);
        if (s <= 0) break;
        s -= 1;
      }
      if (s > 0) s = 0;
      i = std::max(i, nFreeze + 1);
      nLeftCol = r = i;
      overflow = true;
    }
    int c = std::max(r, nLeftCol);
    double target = left(c) + std::abs(s);
    if (oRXCanvas->currentPos().x + target == 0 && r == nLeftCol && nLeftCol < nColCount) {
      // The view would not move: one column further.
      ++nLeftCol;
      c = nLeftCol;
      s = width(nLeftCol) + 1;
      if (s < W && nLeftCol == nColCount) return LastCol();
      for (int i = nLeftCol + 1; i <= nColCount; ++i) {
        s += width(i);
        if (s >= W) break;
        s += 1;
      }
      if (s < W) return LastCol();
      target = left(c);
    }
    oRXCanvas->setPos({-target, p.y});
    overflow = true;
    range = Value::array({c, nColCount});
  } else {
    const int o = nLeftCol;
    if (nLeftCol <= 1 && oRXCanvas->XPos() == 0) return atEdge(nColPos > 1, FirstColPos(), bColFirstPos);
    if (nCursMode == 2) DeHilite();
    const int start = nLeftCol > 1 ? nLeftCol - 1 : 1;
    if (start > 1) {
      double t = W;
      for (int i = start; i >= 1; --i) {
        t -= width(i) + 1;
        if (i == nFreeze + 1) {
          oRXCanvas->setPos({0, p.y});
          nLeftCol = 1;
          break;
        }
        if (t <= 0) {
          // A column wider than the area becomes the first one only when it is the one
          // just before the old first column.
          nLeftCol = width(i) + 1 >= W && i + 1 < start ? i + 1 : i;
          break;
        }
      }
    } else {
      if (p.x != 0) oRXCanvas->setPos({0, p.y});
      nLeftCol = 1;
    }
    range = Value::array({nLeftCol, o});
  }
  nColPos = nLeftCol;
  freezeRule();
  if (nLeftCol > nFreeze + 1 && !overflow) oRXCanvas->setPos({-left(nLeftCol), p.y});
  setHScroll(nColPos == nColCount ? bColLastPos : nColPos == 1 ? bColFirstPos : bColPosition);
  gui::PostAppEvent(xev::Redraw, Value::array({range, 0, 0}), Value(), shared_from_this());
  return *this;
}

kvXBrowse& kvXBrowse::PanHome() {
  colPos({Value(nLeftCol)});
  return *this;
}

kvXBrowse& kvXBrowse::PanEnd() {
  colPos({Value(RightCol())});
  return *this;
}

Value kvXBrowse::SetLeftFrozen(const Value& cols) {
  if (cols.isArray() && Status() != 1 && !cols.items().empty()) Freeze({cols.items().back()});
  return Value::array({nFreeze});
}

Value kvXBrowse::CursorInFreezedCol(const Args& a) {
  const Value before(lFreezeCursor);
  if (a.count() > 0 && a[0].isLogical()) lFreezeCursor = a[0].logical();
  return before;
}

}  // namespace vexa2::xgrid
