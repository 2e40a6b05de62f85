// kvXBrowse: the cursor moves over rows. One-row steps (Up, Down, Skip) and a click on a
// visible cell (SetRowPos) keep the view and shift the row cache by one row at its edges,
// reading one record; the jumps (GoTo, goTop, goBottom, the page moves) read a whole view.
// After every move the data source stands on the record of the cursor row, the grid is
// stable again and, in most cases, the cursor notification is on its way.

#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xbrowse/xbrowse_util.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// Rows count from 1 here and the items from 0. The cast gives a reference into the cache itself,
// so an assignment replaces the row in place; row must lie between 1 and the length of the cache.
Value& rowOf(const Value& cache, int row) { return const_cast<Value&>(cache).items()[std::size_t(row - 1)]; }
// Item 0 of a cached row is the key of its record, which leaves item i for column i.
const Value& keyOf(const Value& cache, int row) { return rowOf(cache, row).items()[0]; }

}  // namespace

// ---- helpers shared by the moves

void kvXBrowse::settle(bool post) {
  // Closes the unstable span that a move opens by setting lStable to false; the flag is true again
  // before StableIntern runs, and the notification goes out last.
  lStable = true;
  StableIntern();
  if (post) postMarked();
}

// The event carries the cursor position as it is at the call, so nRowPos and nColPos must be final
// by then.
void kvXBrowse::postMarked() {
  gui::PostAppEvent(gui::ev::BrowseItemMarked, Value::array({nRowPos, nColPos}), Value(), shared_from_this());
}

void kvXBrowse::scrollTo(const Value& block) {
  if (oVScroll && block.isBlock()) oVScroll->setData(int(block.eval().numOr()));
}

// Builds one key slot plus one slot per column. Buffer 0 is aRowData, 1 is aRowData2 and 2 is
// aCellColor. With 3 columns buffer 0 gives {0, "", "", ""}, and Draw takes the key 0 as a row
// without a record; the nils of buffer 2 leave the column colours in force.
Value kvXBrowse::emptyRow(int buffer) const {
  Value row = Value::array(std::size_t(nColCount + 1));
  for (std::size_t i = 0; i < row.items().size(); ++i)
    row.items()[i] = buffer == 2 ? Value() : (buffer == 0 && i == 0) ? Value(0) : Value("");
  return row;
}

// Reads the current record into one-row caches of its own, so the view cache stays untouched until
// the caller has made room. The order of the result matches the buffer numbers of emptyRow.
std::array<Value, 3> kvXBrowse::readOneRow() {
  std::array<Value, 3> one{makeCache(1), makeCache(1), makeCache(1)};
  ReadDataBuffer(one[0], one[1], one[2], Value(1));
  return {one[0].items()[0], one[1].items()[0], one[2].items()[0]};
}

// Fills the view from the current record downwards and returns the number of rows filled. With 5
// view rows and 3 records left the skip fails at n = 4, rows 4 and 5 are blanked and 3 comes back.
// The source is not returned to the cursor row; callers do that with a GoTo.
int kvXBrowse::fillDown() {
  int n = 1;
  ReadDataBuffer(aRowData, aRowData2, aCellColor, Value(1));
  for (n = 2; n <= nRowCount; ++n) {
    if (DefSkipper(1, Value(true)) != 1) break;
    ReadDataBuffer(aRowData, aRowData2, aCellColor, Value(n));
  }
  for (int r = n; r <= nRowCount; ++r) {
    rowOf(aRowData, r) = emptyRow(0);
    rowOf(aRowData2, r) = emptyRow(1);
    rowOf(aCellColor, r) = emptyRow(2);
  }
  return n - 1;
}

// Mirror of fillDown: the current record goes into the bottom row and the walk runs upwards. With
// 5 view rows and 3 records, rows 5, 4 and 3 are read and n stops at 2; those two rows are cut
// from the top, two blanks are added below and 3 is returned.
int kvXBrowse::fillUp() {
  int n = nRowCount;
  ReadDataBuffer(aRowData, aRowData2, aCellColor, Value(n));
  for (n = nRowCount - 1; n >= 1; --n) {
    if (DefSkipper(-1, Value(true)) != -1) break;
    ReadDataBuffer(aRowData, aRowData2, aCellColor, Value(n));
  }
  // n rows at the top stayed unfilled: the rows read move up to start at row 1.
  const int unfilled = std::max(n, 0);
  if (unfilled > 0)
    for (const Value* buffer : {&aRowData, &aRowData2, &aCellColor}) {
      auto& rows = const_cast<Value*>(buffer)->items();
      rows.erase(rows.begin(), rows.begin() + unfilled);
      const int kind = buffer == &aRowData ? 0 : buffer == &aRowData2 ? 1 : 2;
      // As many blank rows go in as were cut, so each buffer keeps its length and stays in step
      // with the view rows.
      for (int i = 0; i < unfilled; ++i) rows.push_back(emptyRow(kind));
    }
  return nRowCount - unfilled;
}

// ---- one-row steps

kvXBrowse& kvXBrowse::Up() {
  if (!lBackwards) return *this;
  lStable = false;
  lNewMaxRow = false;
  if (nRowPos > 1) {
    // The highlight has to go before nRowPos changes, since DeHilite paints whichever row nRowPos
    // names.
    DeHilite();
    --nRowPos;
    DataML(dml::GoTo, keyOf(aRowData, nRowPos), Value(1));
    updateVScroll();
    HiLite();
  } else {
    DeHilite();
    if (DefSkipper(-1) == -1) {
      // The record must be read while the source still stands on it; the GoTo at the end of this
      // branch positions by the cached key.
      auto one = readOneRow();
      updateVScroll();
      Value* buffers[] = {&aRowData, &aRowData2, &aCellColor};
      // With nMaxRow 3 of 5 view rows, blank row 5 drops off, the new record becomes row 1 and
      // nMaxRow turns 4. In a full view the last record drops off instead. The cursor stays in row
      // 1 either way.
      const bool grows = nMaxRow < nRowCount;
      for (int b = 0; b < 3; ++b) {
        auto& rows = buffers[b]->items();
        // The buffers keep their length: the last row (or the last filled one) drops off.
        if (grows) rows.pop_back();
        else rows.erase(rows.begin() + (nMaxRow - 1));
        rows.insert(rows.begin(), one[std::size_t(b)]);
      }
      if (grows) {
        ++nMaxRow;
        RefreshColCtrl(Value(nMaxRow));
      }
      // The drawing areas keep their pixels, so the rows are painted again from the cache.
      Draw(Value(), Value(), Value(0), Value(2));
      RefreshColCtrl();
    } else {
      // No record lies above, so the cursor has not moved and gets back the highlight taken off
      // before the skip.
      HiLite();
      scrollTo(bFirstPosition);
    }
    if (nRowPos == 0) nRowPos = 1;
    DataML(dml::GoTo, keyOf(aRowData, nRowPos), Value(1));
  }
  settle();
  return *this;
}

kvXBrowse& kvXBrowse::Down(const Value& keyArg) {
  const int key = keyArg.isNumber() ? int(keyArg.num()) : 0;
  // Only a call that passes the Down key hands false to DefSkipper here; Skip calls without a key
  // and so passes true.
  const Value stayOnLast(key != xkey::Down);
  lStable = false;
  if (nRowPos < nMaxRow || nMaxRow == 0) {
    if (EOF_()) {
      DefSkipper(1, stayOnLast);
    } else {
      DeHilite();
      ++nRowPos;
      DataML(dml::GoTo, keyOf(aRowData, nRowPos), Value(1));
      updateVScroll();
      HiLite();
    }
  } else {
    DeHilite();
    if (DefSkipper(1, stayOnLast) == 1) {
      auto one = readOneRow();
      updateVScroll();
      Value* buffers[] = {&aRowData, &aRowData2, &aCellColor};
      if (nMaxRow < nRowCount) {
        if (lAppendMode) lNewMaxRow = true;
        // Both counters go up before the store, because the new record belongs in the first blank
        // row: with nMaxRow 3 it lands in row 4, and a cursor in row 3 follows it there.
        ++nMaxRow;
        ++nRowPos;
        for (int b = 0; b < 3; ++b) rowOf(*buffers[b], nMaxRow) = one[std::size_t(b)];
        RefreshColCtrl(Value(nMaxRow));
      } else {
        for (int b = 0; b < 3; ++b) {
          auto& rows = buffers[b]->items();
          // The view is full: row 1 drops off and the new record takes the last row. With 5 rows
          // the erase leaves 4, and the insert at index 4 restores the length; nRowPos keeps its
          // number.
          rows.erase(rows.begin());
          rows.insert(rows.begin() + (nMaxRow - 1), one[std::size_t(b)]);
        }
      }
      // The drawing areas keep their pixels, so the rows are painted again from the cache.
      Draw(Value(), Value(), Value(0), Value(2));
      RefreshColCtrl();
    } else {
      HiLite();
      scrollTo(bLastPosition);
    }
    if (nRowPos == 0) nRowPos = 1;
    DataML(dml::GoTo, keyOf(aRowData, nRowPos), Value(1), Value(IsAppendMode()));
  }
  // In append mode no cursor notification is posted.
  settle(!IsAppendMode());
  return *this;
}

kvXBrowse& kvXBrowse::SetRowPos(const Value& cell) {
  lStable = false;
  const bool pair = cell.isArray() && cell.items().size() >= 2 && cell.items()[0].isNumber() &&
                    cell.items()[1].isNumber();
  const int row = pair ? int(cell.items()[0].num()) : 0;
  const int column = pair ? int(cell.items()[1].num()) : 0;
  // A row below the last filled one or a column out of range leaves cursor and source as they
  // were.
  if (!pair || row > nMaxRow || row < 1 || column > nColCount || column < 1) {
    lStable = true;
    return *this;
  }
  // In mode 2 the highlight is a single cell, so a change of column alone moves it too; otherwise
  // only a new row calls for repainting.
  const bool rehilite = nCursMode == 2 || row != nRowPos;
  if (rehilite) DeHilite();
  nRowPos = row;
  nColPos = column;
  DataML(dml::GoTo, keyOf(aRowData, nRowPos), Value(1));
  // Column positions count from the canvas edge, and XPos is the shift of the canvas. With XPos
  // -50 and a width of 320, a column from 300 to 400 ends at 350 and calls _Right; one starting at
  // 30 shows at -20 and calls _Left.
  if (nColPos > nFreeze + 1) {
    const auto& c = aColumn[std::size_t(nColPos - 1)];
    const double x = oRXCanvas->XPos();
    const double w = oRArea->currentSize().w;
    if (c->currentPos().x + c->currentSize().w + x > w) _Right(Value(nColPos));
    else if (c->currentPos().x + x < 0) _Left(Value(nColPos));
  } else {
    // For a frozen column or the first one after them the view goes back to its unpanned state; if
    // it was panned and lFreezeCursor is off, the cursor goes to column nFreeze + 1.
    nLeftCol = 1;
    if (oRXCanvas->XPos() != 0) {
      oRXCanvas->XPos(Value(0));
      if (!lFreezeCursor) nColPos = nFreeze + 1;
      Draw(Value(), Value::array({nFreeze + 1, nColCount}), Value(0), Value(0));
    }
  }
  if (oHScroll) {
    const Value& block = nColPos == nColCount ? bColLastPos : bColPosition;
    if (block.isBlock()) oHScroll->setData(int(block.eval().numOr()));
  }
  updateVScroll();
  if (rehilite) HiLite();
  settle(false);
  return *this;
}

kvXBrowse& kvXBrowse::Skip(const Value& rowsArg) {
  const long rows = rowsArg.isNumber() ? long(rowsArg.num()) : 1;
  if (rows > 0) {
    for (long i = 0; i < rows; ++i) Down();
  } else if (rows < 0) {
    if (!lBackwards) return *this;
    for (long i = 0; i < -rows; ++i) Up();
  } else {
    // Zero rows means no move: the current record is read again and its row repainted.
    DataML(dml::Skip, Value(0));
    RefreshCurrent();
  }
  return *this;
}

// ---- jumps and pages

kvXBrowse& kvXBrowse::GoTo(const Value& record) {
  if (!lBackwards && record.isNumber() && record.num() < Recno()) return *this;
  lStable = false;
  lNewMaxRow = false;
  if (Status() != 1) {
    DataML(dml::GoTo, record);
    return *this;
  }
  DeHilite();
  DataML(dml::GoTo, record);
  updateVScroll();
  if (nBuild == 0) {
    lStable = true;
    return *this;
  }
  for (int r = 1; r <= nRowCount; ++r)
    if (keyOf(aRowData, r).identical(record)) {
      // Already in view: only the cursor moves.
      nRowPos = r;
      HiLite();
      lStable = true;
      postMarked();
      return *this;
    }
  // The target keeps its view row if enough records lie above it. With nRowPos 4 the skip asks for
  // -3; if only -1 is possible, the target is the second record and nRowPos becomes 2.
  const long back = DefSkipper(1 - nRowPos, Value(true));
  if (back > 1 - nRowPos) nRowPos = int(1 - back);
  ReadDataBuffer(aRowData, aRowData2, aCellColor);
  if (nRowPos == 0) nRowPos = 1;
  if (oServer.isObject() && serverType(oServer) == 5) serverSend("setActRow", {Value(nRowPos)});
  DataML(dml::GoTo, keyOf(aRowData, nRowPos), Value(1));
  Draw(Value(), Value(), Value(0), Value(2));
  settle();
  return *this;
}

kvXBrowse& kvXBrowse::goTop() {
  if (!lBackwards) return *this;
  auto toFirst = [this] {
    if (bTopBlock.isBlock()) bTopBlock.eval(Args{self()});
    else DataML(dml::GoTop);
  };
  if (Status() != 1) {
    toFirst();
    return *this;
  }
  lStable = false;
  lNewMaxRow = false;
  DeHilite();
  DataML(dml::Suspend, Value(true));
  toFirst();
  DataML(dml::Resume, Value(true));
  if (nBuild == 0) {
    lStable = true;
    HiLite();
    return *this;
  }
  // Relies on the jump above, as fillDown starts with whatever record is current.
  nMaxRow = fillDown();
  nRowPos = 1;
  DataML(dml::GoTo, keyOf(aRowData, 1), Value(1));
  scrollTo(bFirstPosition);
  Draw(Value(), Value(), Value(0), Value(0));
  settle();
  return *this;
}

kvXBrowse& kvXBrowse::goBottom(const Value& postArg) {
  const bool post = !postArg.isLogical() || postArg.logical();
  lStable = false;
  // At end of file, except in nMode 2, neither a jump nor a notification takes place, whatever
  // postArg says.
  if (EOF_() && nMode != 2) {
    settle(false);
    return *this;
  }
  DeHilite();
  DataML(dml::Suspend, Value(true));
  if (bBottomBlock.isBlock()) bBottomBlock.eval(Args{self()});
  else DataML(dml::GoBottom);
  DataML(dml::Resume, Value(true));
  if (nBuild == 0) {
    lStable = true;
    return *this;
  }
  nMaxRow = fillUp();
  // The cursor goes to the last filled row, which is row 3 when only 3 of 5 rows have records.
  nRowPos = std::max(nMaxRow, 1);
  DataML(dml::GoTo, keyOf(aRowData, nRowPos), Value(1));
  scrollTo(bLastPosition);
  Draw(Value(), Value(), Value(0), Value(0));
  settle(post);
  return *this;
}

// A page move filled every view row: the cursor keeps its view row.
kvXBrowse& kvXBrowse::showFullPage() {
  nMaxRow = nRowCount;
  if (nRowPos == 0) nRowPos = 1;
  DataML(dml::GoTo, keyOf(aRowData, nRowPos), Value(1));
  updateVScroll();
  Draw(Value(), Value(), Value(0), Value(2));
  settle();
  return *this;
}

kvXBrowse& kvXBrowse::PageDown() {
  lStable = false;
  DeHilite();
  // Leads from the cursor record to the one just below the view: with 10 rows and the cursor in
  // row 4 that is 7 records on, where row 11 would be.
  const long ahead = nRowCount - nRowPos + 1;
  if (DefSkipper(ahead, Value(true)) < ahead) {
    // Near the end the last page stands bottom-aligned; goBottom has notified already, and
    // so does the page move: the form hears of it twice.
    goBottom();
    HiLite();
    lStable = true;
    postMarked();
    return *this;
  }
  if (fillDown() < nRowCount) {
    goBottom();
    lStable = true;
    postMarked();
    return *this;
  }
  return showFullPage();
}

kvXBrowse& kvXBrowse::Pageup() {
  if (!lBackwards) return *this;
  lStable = false;
  DeHilite();
  lNewMaxRow = false;
  // Going back nRowPos records lands just above view row 1, and fillUp puts that record in the
  // bottom row. It runs only if the whole skip succeeded; a short skip or a partly filled page
  // ends at the top instead.
  if (DefSkipper(-nRowPos, Value(true)) != -nRowPos || fillUp() < nRowCount) {
    goTop();
    lStable = true;
    postMarked();
    return *this;
  }
  return showFullPage();
}

}  // namespace vexa2::xgrid
