// kvXBrowse: painting from the row cache and refreshing the cache from the data source.

#include <chrono>
#include <thread>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/xbrowse/kvxcolcaption.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// {first, last} of a two-number array.
std::optional<std::pair<int, int>> rangeOf(const Value& v) {
  // No value means the range was not given, which Draw answers with its default range; items after
  // the second are ignored.
  if (!v.isArray() || v.items().size() < 2 || !v.items()[0].isNumber() || !v.items()[1].isNumber())
    return std::nullopt;
  return std::pair<int, int>{int(v.items()[0].num()), int(v.items()[1].num())};
}

// Row and column count from 1, and column 1 is the record key, so grid column i is asked for as i
// + 1. A position outside the cache yields a shared nil, static so that the returned reference
// stays valid.
const Value& cell(const Value& cache, int row, int col) {
  static const Value none;
  if (!cache.isArray() || row < 1 || row > int(cache.items().size())) return none;
  const Value& r = cache.items()[std::size_t(row - 1)];
  return r.isArray() && col >= 1 && col <= int(r.items().size()) ? r.items()[std::size_t(col - 1)] : none;
}

// Nil, 0 and empty text all stand for a row without a record; emptyRow writes the 0.
bool emptyKey(const Value& key) { return key.isNil() || (key.isNumber() && key.num() == 0) || (key.isText() && key.text().empty()); }

}  // namespace

// partArg picks the layers: 0 paints everything, 1 headers, frames and footers, 2 the data cells,
// 3 headers and 4 footers. hiliteArg 1 paints the cursor row plain; 0 and 2 both let the highlight
// show. Cells come from the cache, so a changed record must be read into it first.
kvXBrowse& kvXBrowse::Draw(const Value& rowsArg, const Value& colsArg, const Value& hiliteArg, const Value& partArg,
                           const Value& waitArg, const Value& fillArg, const Value& outerArg) {
  if (nShowState < 3) return *this;
  if (nBuild == 0 && n2BuildCol == 0) return *this;
  if (nMode == 1 && nDbf == 0 && !oServer.isObject()) return *this;
  if (nMode == 2 && nLastRec == 0) return *this;
  if (nColCount == 0 || !oRXCanvas) return *this;
  const auto rowsGiven = rangeOf(rowsArg);
  const auto colsGiven = rangeOf(colsArg);
  const std::pair<int, int> rows = rowsGiven ? *rowsGiven : std::pair<int, int>{1, nRowCount};
  // With frozen columns the default starts at column 1, and next jumps from the last frozen column
  // to nLeftCol; without them it starts at nLeftCol directly.
  std::pair<int, int> cols = colsGiven ? *colsGiven : std::pair<int, int>{nFreeze > 0 ? 1 : nLeftCol, nColCount};
  cols.first = std::max(cols.first, 1);
  cols.second = std::min(cols.second, nColCount);
  // Columns left for the second build stage are not created yet.
  if (n2BuildCol > 0 && nBuild < 3) cols.second = std::min(cols.second, n2BuildCol - 1);
  const int hilite = int(hiliteArg.numOr(0));
  const int part = int(partArg.numOr(0));
  // An omitted or non-logical argument counts as true for wait and fill, but as false for outer.
  const bool wait = !waitArg.isLogical() || waitArg.logical();
  const bool fill = !fillArg.isLogical() || fillArg.logical();
  const bool outer = outerArg.isLogical() && outerArg.logical();
  const double xOff = oRXCanvas->XPos();
  const double width = oRArea->currentSize().w;
  if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (outer && nRowCount > 0) {
    const double y1 = aYPos[0] + nCellHeight;
    const double y2 = aYPos[std::size_t(nRowCount - 1)] - (nLCellHeight - 3);
    for (int i = cols.first; i <= cols.second; ++i) aColumn[std::size_t(i - 1)]->RepaintOuterArea(y1, y2);
  }
  // The right-edge rule: the next column to paint, or 0 when the pass ends here.
  double nX = 0;
  // Returns 0 to end the loops, which run while i is at least 1. With nFreeze 2 and nLeftCol 5,
  // column 2 is followed by 5, as 3 and 4 are panned out of view. With xOff -100, width 300 and
  // nVSep 2, a right edge at 410 shows at 310, past 298, so that column is the last one and
  // becomes nRightCol.
  auto next = [&](int i, bool framePass) {
    if (i == nFreeze) {
      const int k = nLeftCol <= nFreeze ? nFreeze + 1 : nLeftCol;
      if (k > nColCount) return 0;
      nX = colX(k);
      if (nX + xOff > width - (framePass ? nVSep : 0)) {
        nRightCol = k;
        return 0;
      }
      return k;
    }
    if (i > nFreeze) {
      // 0 means no start is known yet; from then on nX grows by the column widths. Each pass must
      // therefore reset nX to 0 before its first column.
      if (nX == 0) nX = colX(i);
      nX += aColumn[std::size_t(i - 1)]->currentSize().w;
      if (nX + xOff > width - nVSep) {
        nRightCol = i;
        return 0;
      }
    }
    return i + 1;
  };
  const bool allCols = !colsGiven;
  if (part <= 1 || part == 3 || part == 4) {
    nX = 0;
    for (int i = cols.first; i >= 1 && i <= cols.second;) {
      auto& col = aColumn[std::size_t(i - 1)];
      if ((part <= 1 || part == 3) && col->Header()) col->Header()->Draw();
      if (part <= 1) col->DrawFrame(Value(i == nFreeze), Value(fill));
      if ((part <= 1 || part == 4) && col->Footer()) col->Footer()->Draw();
      // Tracked only when no column range was given, so painting a single cell does not take this
      // route to nRightCol; RefreshColCtrl relies on that value.
      if (allCols) nRightCol = i;
      i = next(i, true);
    }
    if (part != 0) return *this;
  }
  if ((part == 0 || part == 2) && aRowData.isArray() && !aRowData.items().empty()) {
    nX = 0;
    const bool focused = hasInputFocus();
    for (int i = cols.first; i >= 1 && i <= cols.second;) {
      auto& col = aColumn[std::size_t(i - 1)];
      std::pair<int, int> r = rows;
      // Columns with edit type 3 are painted over all view rows, even when the caller asked for
      // just one.
      if (rowsGiven && col->CellEditType().numOr() == 3) r = {1, nRowCount};
      const Value fg = col->setColorFG(), bg = col->setColorBG();
      col->BeginDraw();
      for (int j = std::max(1, r.first); j <= std::min(r.second, nRowCount); ++j) {
        // Order: text, background, highlighted text, highlighted background. A nil entry in
        // aCellColor keeps the default, so {nil, 5} changes the background alone.
        std::array<Value, 4> base{fg, bg, Value(nColorHiFG), Value(nColorHiBG)};
        const Value& own = cell(aCellColor, j, i + 1);
        if (own.isArray())
          for (std::size_t k = 0; k < 4 && k < own.items().size(); ++k)
            if (!own.items()[k].isNil()) base[k] = own.items()[k];
        Value pair = Value::array({base[0], base[1]});
        // Any of these suppresses the highlight: DeHilite passing 1, a build stage below 3, or
        // cursor mode 1.
        const bool plain = hilite == 1 || nBuild < 3 || nCursMode == 1;
        // Mode 2 marks the cell at the cursor column, mode 3 the whole cursor row. Without input
        // focus the nColorLo pair replaces the highlight colours, including those set for the
        // cell.
        if (!plain && !lSuspendHilite && j == nRowPos && ((nCursMode == 2 && i == nColPos) || nCursMode == 3))
          pair = focused ? Value::array({base[2], base[3]}) : Value::array({Value(nColorLoFG), Value(nColorLoBG)});
        // A row without a record key gets nil as its text, whatever else the cache holds for it.
        const Value text = emptyKey(cell(aRowData, j, 1)) ? Value() : cell(aRowData, j, i + 1);
        col->DrawData(j, aYPos[std::size_t(j - 1)], nLCellHeight, nCellHeight, text, cell(aRowData2, j, i + 1), pair);
      }
      col->EndDraw();
      i = next(i, false);
    }
  }
  // Steps column by column instead of through next, so it does not stop at the right edge and does
  // not skip the columns between nFreeze and nLeftCol.
  if (part == 0)
    for (int i = cols.first; i <= cols.second; ++i) {
      auto& col = aColumn[std::size_t(i - 1)];
      if (col->Header()) col->Header()->Draw();
      if (col->Footer()) col->Footer()->Draw();
    }
  // The cells may just have been painted around an open edit control, so it is told to repaint;
  // parts 1, 3 and 4 return before this.
  if (oEdit) oEdit->send("invalidateRect");
  return *this;
}

void kvXBrowse::DrawRow(int row, int column) {
  Draw(Value::array({row, row}), Value::array({column, column}), Value(0), Value(2));
}

kvXBrowse& kvXBrowse::DrawRowAll(int row) {
  // The explicit range starts at column 1 even when nothing is frozen, where the default would
  // start at nLeftCol.
  return Draw(Value::array({row, row}), Value::array({1, nColCount}), Value(0), Value(2));
}

kvXBrowse& kvXBrowse::HiLite() {
  // While highlighting is suspended nothing is painted here, whereas DeHilite has no such test and
  // can still take a highlight off.
  if (lSuspendHilite) return *this;
  if (nCursMode == 2) Draw(Value::array({nRowPos, nRowPos}), Value::array({nColPos, nColPos}), Value(2), Value(2));
  else if (nCursMode == 3) Draw(Value::array({nRowPos, nRowPos}), Value(), Value(2), Value(2));
  return *this;
}

kvXBrowse& kvXBrowse::DeHilite() {
  if (nCursMode == 2) Draw(Value::array({nRowPos, nRowPos}), Value::array({nColPos, nColPos}), Value(1), Value(2));
  else if (nCursMode == 3) Draw(Value::array({nRowPos, nRowPos}), Value(), Value(1), Value(2));
  return *this;
}

kvXBrowse& kvXBrowse::ClearCell(const Value& rowArg, const Value& colArg) {
  const int row = rowArg.isNumber() ? int(rowArg.num()) : nRowPos;
  const int col = colArg.isNumber() ? int(colArg.num()) : nColPos;
  // Only the screen is cleared: the cache keeps its value, so the next Draw of this cell shows it
  // again. Positions outside the grid are ignored.
  if (row >= 1 && row <= nRowCount && col >= 1 && col <= nColCount)
    aColumn[std::size_t(col - 1)]->ClearCell(aYPos[std::size_t(row - 1)], nLCellHeight, nCellHeight);
  return *this;
}

kvXBrowse& kvXBrowse::Repaint() { return Draw(Value(), Value(), Value(0), Value(0), Value(), Value(true)); }

// Finds the first column whose right edge reaches the viewport edge. With width 300 and XPos -100,
// an edge at 400 fits exactly and sets fit to true; one at 420 is cut off and sets it to false. If
// all columns end earlier, fit is not written, so the caller must preset it.
int kvXBrowse::RightCol(bool* fit) const {
  if (!oRXCanvas || !oRArea) return nColCount;
  const double x0 = oRXCanvas->XPos();
  const double w = oRArea->currentSize().w;
  for (int i = std::max(nLeftCol, 1); i <= nColCount; ++i) {
    const auto& c = aColumn[std::size_t(i - 1)];
    const double r = c->currentPos().x + c->currentSize().w;
    if (r + x0 > w) {
      if (fit) *fit = false;
      return i;
    }
    if (r + x0 == w) {
      if (fit) *fit = true;
      return i;
    }
  }
  return nColCount;
}

kvXBrowse& kvXBrowse::DoPaint(const Value& rect) {
  // After a resize the whole grid is painted once and the rectangle is ignored.
  if (lResize) {
    lResize = false;
    return Draw();
  }
  if (nColCount == 0) return *this;
  const double x1 = rect.isArray() && rect.items().size() > 2 ? rect.items()[0].numOr() : 0;
  const double x2 = rect.isArray() && rect.items().size() > 2 ? rect.items()[2].numOr() : 0;
  const int last = RightCol();
  const int start = nFreeze > 0 ? 1 : std::max(nLeftCol, 1);
  // The columns in screen order, each with its x range in the grid.
  auto covers = [&](int i, double x) {
    const auto& c = aColumn[std::size_t(i - 1)];
    // Frozen columns are placed in the left viewport, the others in the right one, where the
    // canvas shift counts too.
    const double origin =
        i <= nFreeze ? oLArea->currentPos().x : oRArea->currentPos().x + oRXCanvas->XPos();
    const double from = origin + c->currentPos().x;
    return x >= from && x <= from + c->currentSize().w;
  };
  // Skips the columns panned out of view, the same jump that next makes in Draw.
  auto step = [&](int i) { return i == nFreeze && nLeftCol > nFreeze ? nLeftCol : i + 1; };
  int c1 = start;
  if (x1 > 0)
    for (int i = start; i >= 1 && i <= last; i = step(i))
      if (covers(i, x1)) {
        c1 = i;
        break;
      }
  // If no column covers the right x, painting runs to the last visible column; likewise an
  // uncovered left x leaves c1 at the first one.
  int c2 = last;
  for (int i = c1; i >= 1 && i <= last; i = step(i))
    if (covers(i, x2)) {
      c2 = i;
      break;
    }
  return Draw(Value(), Value::array({c1, c2}), Value(0), Value(0), Value(), Value(false), Value(true));
}

// A number first sizes the display controls of all columns to that many rows; without one only
// their data is loaded again.
kvXBrowse& kvXBrowse::RefreshColCtrl(const Value& rowsArg) {
  Value ys = Value::array();
  for (int y : aYPos) ys.items().push_back(Value(y));
  if (rowsArg.isNumber())
    for (auto& col : aColumn) col->SizeDisplayCtrl(ys, nLCellHeight, nCellHeight, int(rowsArg.num()));
  auto reload = [&](int i) {
    if (i >= 1 && i <= nColCount && aColumn[std::size_t(i - 1)]->DisplayType() != 0)
      aColumn[std::size_t(i - 1)]->RefreshCtrlData(aRowData2, i + 1);
  };
  for (int i = 1; i <= nFreeze; ++i) reload(i);
  // nRightCol is set while painting, so a reload that should match the visible columns has to
  // follow Draw.
  for (int i = nLeftCol; i <= nRightCol; ++i) reload(i);
  return *this;
}

// ---- refresh

kvXBrowse& kvXBrowse::RefreshAll() {
  lStable = false;
  if (lSuspendRefresh) return *this;
  if ((nMode == 1 && nDbf == 0 && !oServer.isObject()) || (nMode == 2 && nLastRec == 0) || Status() != 1)
    return *this;
  if (nBuild == 0) BuildBrowse();
  DataML(dml::Suspend, Value(true));
  // The distance from the cursor row back to view row 1, so row 4 gives -3. If that many records
  // no longer lie above, the view restarts at the top with the cursor in row 1.
  const long n = 1 - nRowPos;
  if (DefSkipper(n, Value(true)) == n) {
    ReadDataBuffer(aRowData, aRowData2, aCellColor);
    // Keeps the cursor on a filled row: at row 7 with only 5 filled, it moves to 5.
    if (nRowPos >= nMaxRow) nRowPos = nMaxRow;
  } else {
    DataML(dml::GoTop);
    ReadDataBuffer(aRowData, aRowData2, aCellColor);
    nRowPos = 1;
  }
  DataML(dml::Resume, Value(true));
  if (nRowPos == 0) nRowPos = 1;
  positionOnCursorRow();
  updateVScroll();
  Draw();
  lStable = true;
  return *this;
}

kvXBrowse& kvXBrowse::RefreshCurrent(const Value& rowArg) {
  const int row = rowArg.isNumber() ? int(rowArg.num()) : nRowPos;
  if (row < 1 || row > nRowCount) return *this;
  // Reads whatever record the source stands on, so for a row other than the cursor row the caller
  // must position the source first.
  ReadDataBuffer(aRowData, aRowData2, aCellColor, Value(row));
  return Draw(Value::array({row, row}), Value(), Value(0), Value(2));
}

kvXBrowse& kvXBrowse::CheckAppendPos(const Value& cellArg, const Value& record) {
  const int row = cellArg.isArray() && cellArg.items().size() == 2 && cellArg.items()[0].isNumber()
                      ? int(cellArg.items()[0].num())
                      : nRowPos;
  if (row < 1 || row > nRowCount) return *this;
  Value& key = aRowData.items()[std::size_t(row - 1)].items()[0];
  // Only a key of 0 is replaced. If row 4 is blank, nMaxRow is 3 and record is 12, the row takes
  // key 12 and nMaxRow becomes 4, so the row counts as filled.
  if (key.isNumber() && key.num() == 0 && record.isNumber()) key = record;
  if (row > nMaxRow) nMaxRow = row;
  return *this;
}

kvXBrowse& kvXBrowse::RefreshCell(const Value& cellArg, const Value& drawArg) {
  const Value before = DataML(dml::Recno);
  const bool pair = cellArg.isArray() && cellArg.items().size() == 2;
  const int row = pair && cellArg.items()[0].isNumber() ? int(cellArg.items()[0].num()) : nRowPos;
  const int col = pair && cellArg.items()[1].isNumber() ? int(cellArg.items()[1].num()) : nColPos;
  const bool draw = !drawArg.isLogical() || drawArg.logical();
  // Leaves before the source has been moved, so there is nothing to restore.
  if (row < 1 || row > nRowCount || col < 1 || col > nColCount) return *this;
  DataML(dml::Suspend, Value(true));
  DataML(dml::GoTo, aRowData.items()[std::size_t(row - 1)].items()[0], Value(1));
  DataML(dml::Resume, Value(true));
  const Value a = aColumn[std::size_t(col - 1)]->getValueEx(lShowMemo);
  // Index col needs no -1, because item 0 holds the key. The two parts of the value go to the two
  // caches, which must stay in step.
  aRowData.items()[std::size_t(row - 1)].items()[std::size_t(col)] = a.items()[0];
  aRowData2.items()[std::size_t(row - 1)].items()[std::size_t(col)] = a.items()[1];
  if (draw) Draw(Value::array({row, row}), Value::array({col, col}), Value(0), Value(2));
  // Comes last, since the cell's record had to be current while its value was read; the caller
  // finds the source where it was.
  DataML(dml::GoTo, before);
  return *this;
}

}  // namespace vexa2::xgrid
