#pragma once
// The browse base the grids of the class library derive from: a painted view that pulls its
// rows from any data source through navigation blocks (skip and position), never through a
// row count, and columns that fetch and colour their cells through blocks.
//
// The data source is positioned on the cursor's row between calls; the browse keeps the
// texts of the visible rows and moves the source only by skipping relative to the cursor.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/window.h"

class QScrollBar;

namespace platform::gui {

class VygBrowse;

// A column: its value block (dataLink), picture, heading and footing, colour block.
class VygColumn : public Object, public std::enable_shared_from_this<VygColumn> {
  PLATFORM_CLASS();

 public:
  VygColumn() = default;
  VygColumn(Value dataLink, int width, std::string heading = {}, std::string footing = {});

  Value dataLink;        // {|| value of the current row }
  std::string picture;   // display picture (empty: the value's default)
  Value colorBlock;      // {|value| {fg, bg}}: NIL elements keep the browse's colours
  int width = 0;         // pixels; 0: measured from the heading and first value
  int widthChars = 0;    // when above 0 (and no pixel width): that many "W" of the column's font
  int colType = 0;
  int align = 0;         // 0 left, 1 centre, 2 right (numbers are right-aligned by default)
  Value presParam;       // {code, value} pairs: 117/118 heading colours, 119 heading font, ...
  Value cargo;
  Callback lbDown;       // a left click in the column's data area: ({x, y}, row, column)

  std::string heading() const { return heading_; }
  void setHeading(const std::string& t);
  std::string footing() const { return footing_; }
  void setFooting(const std::string& t);
  // The heading's background colour (NIL: the browse's heading colour).
  void setColorBg(long color);
  Value headingColorBg() const { return headingBg_; }
  // The widest text a cell of the column must show (see widestShape): the column is never
  // narrower than it, nor than its heading, whatever width it was given; width 0 measures
  // from it and the rows shown.
  std::string referenceString;
  // The widest cell text the column has shown, in pixels of its font: a column grows to its
  // texts as rows come into view, so that no value it showed is cut (and never shrinks back,
  // so the grid does not jump while it scrolls).
  int widestShown = 0;
  // The font of the data cells (compound name; empty: the browse's).
  std::string dataFont;
  // The heading's text colour (NIL: the browse's).
  void setColorFg(long color);

  // Applies the presentation parameters: 105 data font, 116 width in characters, 117 and
  // 118 heading colours, 123 heading and 130 footing caption. Of two pairs with one code
  // the later wins, so settings appended to a list override what it held.
  void configure(const Value& pairs);
  // The window that shows the column's cells: an editor laid over a cell is made its child
  // and placed by CellRect.
  std::shared_ptr<Window> DataArea() const;

  // The cell text of the source's current row.
  std::string cellText() const;
  // Re-reads the cells of this column (all visible rows).
  void setData();
  // The rectangle {x1, y1, x2, y2} of a visible row's cell in the browse's coordinates
  // (lower-left, y up; both corners inside); an empty array for a row that is not visible.
  Value CellRect(int row) const;
  // The visible row under a point of the browse's coordinates; 0 when none.
  int rowFromPos(Point p) const;
  // Redraws one row (or all of them with 0) after a change of the source.
  void drawRow(int row, bool reread = true);
  // Ends an edit placed over a cell (the class library's; nothing here).
  void killRead() {}

  VygBrowse* browse() const { return browse_; }

 private:
  friend class VygBrowse;
  VygBrowse* browse_ = nullptr;
  std::string heading_;
  std::string footing_;
  Value headingBg_;
  Value headingFg_;
};
using ColumnPtr = std::shared_ptr<VygColumn>;

class VygBrowse : public Window {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  ~VygBrowse() override;

  // The navigation blocks.
  Value skipBlock;       // {|n| moved}: moves the source n rows, answers how far it got
  Value goTopBlock;
  Value goBottomBlock;
  Value phyPosBlock;     // the current row's identity; 0 (or less) when the source is empty
  Value posBlock;        // relative position firstPos..lastPos (scroll bar)
  Value goPosBlock;      // {|n| } positions the source at a relative position
  Value lastPosBlock;
  Value firstPosBlock;
  Value stableBlock;     // called once the view is complete after a move
  // {|| {fg, bg}} evaluated on each row; a column's colour block wins over it.
  Value rowColorBlock;

  // 1 no cursor, 2 cell, 3 row.
  int cursorMode = 2;
  bool hScroll = true;
  bool vScroll = true;
  int type = 2;
  bool softTrack = false;

  // Columns.
  int addColumn(const ColumnPtr& c);
  ColumnPtr addColumn(Value block, int width, const std::string& heading = {},
                      const std::string& footing = {}, int colType = 0);
  ColumnPtr insColumn(int pos, const ColumnPtr& c);
  ColumnPtr delColumn(int n);
  ColumnPtr GetColumn(int n) const;
  int colCount() const { return int(columns_.size()); }

  // The cursor: 1-based row on the screen and column number.
  int rowPos() const { return rowPos_; }
  bool setRowPos(int row);
  int colPos() const { return colPos_; }
  bool setColPos(int col);
  // Rows the data area shows (full rows only), and how many of them hold data.
  int rowCount() const;
  int filledRows() const { return int(rows_.size()); }
  // The first column shown (panning).
  int leftVisible() const { return leftCol_; }

  // Moves. Each answers self's state change: false when the cursor could not move.
  // Virtual: a browse that derives may note that a move came through Down.
  virtual bool Down();
  bool Up();
  bool PageDown();
  bool PageUp();
  bool GoTop();
  bool GoBottom();
  bool left();
  bool right();
  bool firstCol();
  bool lastCol();
  bool panHome();
  bool panEnd();
  bool panLeft();
  bool panRight();
  // Whether the last move ran into the start or the end of the source.
  bool hitTop() const { return hitTop_; }
  bool hitBottom() const { return hitBottom_; }

  void RefreshAll();
  void RefreshCurrent();
  void forceStable() {}
  void deHilite() { hiliteRow(rowPos_, false); }
  // Called when the cursor enters (on) or leaves (off) a row; the leave comes before the
  // source moves, so an override may still write the row it leaves.
  virtual void hiliteRow(int row, bool on);

  // The text of a visible cell (tests, the library's search); empty outside the rows.
  std::string cellText(int row, int col) const;
  // The row and column under a point of the browse's coordinates ({0, 0} outside the data).
  std::pair<int, int> cellAt(Point p) const;
  // Heights of the heading line, a data row and the footing line, in pixels.
  int headingHeight() const;
  int rowHeight() const;
  int footingHeight() const;
  // The width of the data area (without the vertical scroll bar); 0 before creation.
  int dataAreaWidth() const;
  // A column's width in pixels as painted.
  int columnWidth(int col) const { return col >= 1 && col <= colCount() ? colWidth(col) : 0; }

  // Callbacks besides the window's: itemMarked/itemSelected get {row, col}.
  Callback itemRbDown, headerRbDown, footerRbDown;

  void destroy() override;
  void handleEvent(int code, const Value& mp1, const Value& mp2) override;
  void keyboard(int key) override;
  void widgetResized(int oldW, int oldH, int newW, int newH) override;

  // Layer use: paints the view; the scroll bars' moves.
  void paintView(QWidget* view);
  void scrolledV(int action, int value);
  void scrolledH(int value);

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void afterCreate() override;

 protected:
  int rowPos_ = 1;

 private:
  friend class VygColumn;
  struct Row {
    std::vector<std::string> cells;
    std::vector<Value> colors;  // per column {fg, bg} or NIL
    std::vector<bool> right;    // right-aligned cells
  };
  int skip(int n);
  bool sourceEmpty() const;
  Row readRow() const;
  void fill();
  void moveTo(int newRow);
  void afterMove(int oldRow, int oldCol);
  void ensureColVisible();
  int lastVisibleCol() const;
  int colX(int col) const;
  int colWidth(int col) const;
  int dataTop() const;  // Qt y of the first data row
  void syncScrollBars();
  void markMoved();
  bool stepRows(int n);

  std::vector<ColumnPtr> columns_;
  std::vector<Row> rows_;
  int colPos_ = 1;
  int leftCol_ = 1;
  bool hitTop_ = false;
  bool hitBottom_ = false;
  bool cursorOn_ = true;
  bool syncing_ = false;
  QWidget* view_ = nullptr;
  QScrollBar* vBar_ = nullptr;
  QScrollBar* hBar_ = nullptr;
};

// A browse over a two-dimensional array: one column per element of the first row.
class VygQuickBrowse : public VygBrowse {
  PLATFORM_CLASS();

 public:
  using VygBrowse::VygBrowse;
  // Shows the rows of the array (shared: changes show after RefreshAll); column headings
  // from headings, widths measured.
  void setArray(Value rows, const std::vector<std::string>& headings = {});
  // The 1-based row of the array the cursor is on; 0 when empty.
  int currentIndex() const { return index_; }
  Value getData() const;

 private:
  Value data_;
  int index_ = 0;
};

}  // namespace platform::gui
