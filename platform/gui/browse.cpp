/*
 * Shows rows of a data source as a grid with one cursor cell, reaching the source solely through
 * code blocks. skipBlock moves the source and reports how far it went; readRow() then evaluates
 * the columns' links at that position, and rows_ keeps the resulting texts for painting and hit
 * tests. fill() rebuilds rows_, stepRows() shifts them by one, and both leave the source on the
 * cursor row, which later moves rely on. Keys, mouse and scroll bars end in the same movement
 * methods. VygQuickBrowse supplies the blocks for an array.
 */
#include "platform/gui/browse.h"

#include <cmath>

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include <algorithm>

#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"
#include "platform/gui/qtconv.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace platform::gui {
namespace {

// A heading's text colour that reads on its background (the active order's heading is marked
// with the user's focus colour).
// Legibility as the accessibility guidelines measure it: the contrast ratio of the relative
// luminances; below 4.5 the text takes white or black, whichever stands out more.
QColor headingText(const QColor& text, const QColor& background) {
  // Relative luminance from linearised sRGB channels: 0 for black, 1 for white.
  const auto luminance = [](const QColor& c) {
    const auto lin = [](double s) { return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
  };
  const auto contrast = [&](const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  // Yellow on white has luminances of about 0.93 and 1, a contrast of 1.05 / 0.98 or roughly 1.07,
  // so it is replaced; black gives 21 there and white 1, so black is taken.
  if (contrast(text, background) >= 4.5) return text;
  const QColor white(Qt::white), black(Qt::black);
  return contrast(white, background) >= contrast(black, background) ? white : black;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A missing block or a result that is no number counts as 0, which skip() reports as "did not
// move". Fractions are cut off.
int evalInt(const Value& block, const Args& args = {}) {
  if (!block.isBlock()) return 0;
  const Value v = block.eval(args);
  return v.kind() == Kind::Number ? int(v.num()) : 0;
}

// The painted view; the scroll bars are its children, at the right and the bottom.
class BrowseView : public QWidget {
 public:
  BrowseView(VygBrowse* owner, QWidget* host) : QWidget(host), owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background under this attribute, so paintView() has to cover every
    // pixel the bars leave free, the corner between them included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    v = new QScrollBar(Qt::Vertical, this);
    h = new QScrollBar(Qt::Horizontal, this);
    // Qt emits actionTriggered before the bar takes its new value, so the handler gets the action
    // and the slider position rather than value(). Dragging the thumb does not move the source;
    // the release below does, passed on as action -1.
    QObject::connect(v, &QScrollBar::actionTriggered, this, [this](int action) {
      if (auto* o = this->owner()) o->scrolledV(action, v->sliderPosition());
    });
    QObject::connect(v, &QScrollBar::sliderReleased, this, [this] {
      if (auto* o = this->owner()) o->scrolledV(-1, v->sliderPosition());
    });
    // This also fires when syncScrollBars() sets the value itself; scrolledH() ignores that case
    // through syncing_.
    QObject::connect(h, &QScrollBar::valueChanged, this, [this](int value) {
      if (auto* o = this->owner()) o->scrolledH(value);
    });
  }
  // Each bar stops short of the other, which leaves a free corner at the bottom right when both
  // show. rowCount() depends on the result, so rows must be filled after this.
  void layoutBars(bool showV, bool showH) {
    const int vw = showV ? v->sizeHint().width() : 0;
    const int hh = showH ? h->sizeHint().height() : 0;
    v->setVisible(showV);
    h->setVisible(showH);
    if (showV) v->setGeometry(width() - vw, 0, vw, height() - hh);
    if (showH) h->setGeometry(0, height() - hh, width() - vw, hh);
  }
  // The width left for cells; a hidden bar takes nothing away. Painting, hit tests and the choice
  // of visible columns all go by it.
  int dataWidth() const { return width() - (v->isVisible() ? v->width() : 0); }
  int dataHeight() const { return height() - (h->isVisible() ? h->height() : 0); }
  void forget() { owner_ = nullptr; }
  // The browse, while it still owns this view: a destroyed browse's widget may live on
  // until Qt deletes it later, and must not reach back.
  VygBrowse* owner() const { return owner_ && Window::fromWidget(this) == owner_ ? owner_ : nullptr; }
  QScrollBar* v;
  QScrollBar* h;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (auto* o = owner()) o->paintView(this);
  }

 private:
  VygBrowse* owner_;
};

BrowseView* viewOf(QWidget* w) { return static_cast<BrowseView*>(w); }

}  // namespace

// --- column ---

const ClassInfo& VygColumn::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygColumn", {}).done();
  return info;
}

// A new column belongs to no browse until addColumn() or insColumn() sets browse_; the setters
// work before that and just skip the repaint.
VygColumn::VygColumn(Value link, int w, std::string heading, std::string footing)
    : dataLink(std::move(link)), width(w), heading_(std::move(heading)), footing_(std::move(footing)) {}

void VygColumn::setHeading(const std::string& t) {
  heading_ = t;
  if (browse_) browse_->invalidateRect();
}

void VygColumn::setFooting(const std::string& t) {
  footing_ = t;
  if (browse_) browse_->invalidateRect();
}

void VygColumn::setColorBg(long color) {
  headingBg_ = Value(double(color));
  if (browse_) browse_->invalidateRect();
}

void VygColumn::setColorFg(long color) {
  headingFg_ = Value(double(color));
  if (browse_) browse_->invalidateRect();
}

// Takes {number, value} pairs. An entry that is no such pair is skipped, and a value of the wrong
// type leaves its setting unchanged: {123, 5} does not touch the heading, {123, "Name"} replaces
// it. presParam keeps the list as given, ignored pairs included.
void VygColumn::configure(const Value& pairs) {
  presParam = pairs;
  if (!pairs.isArray()) return;
  for (const Value& pair : pairs.items()) {
    if (!pair.isArray() || pair.items().size() < 2 || !pair.items()[0].isNumber()) continue;
    const Value& v = pair.items()[1];
    switch (int(pair.items()[0].num())) {
      case 105: if (v.isText()) dataFont = v.text(); break;
      case 116: if (v.isNumber()) widthChars = int(v.num()); break;
      case 117: if (v.isNumber()) headingFg_ = v; break;
      case 118: if (v.isNumber()) headingBg_ = v; break;
      case 123: if (v.isText()) heading_ = v.text(); break;
      case 130: if (v.isText()) footing_ = v.text(); break;
      default: break;
    }
  }
  if (browse_) browse_->invalidateRect();
}

std::shared_ptr<Window> VygColumn::DataArea() const {
  return browse_ ? browse_->shared_from_this() : nullptr;
}

// Evaluates the link at the source's present position, so the text belongs to the cursor row,
// unlike VygBrowse::cellText(), which reads the stored rows. Without a picture the value's type
// decides the format; nil gives an empty text.
std::string VygColumn::cellText() const {
  if (!dataLink.isBlock()) return {};
  const Value v = dataLink.eval();
  if (v.isNil()) return {};
  return TRANSFORM(v, picture.empty() ? defaultPicture(v) : picture);
}

// Cell texts are stored per row in rows_, so showing new data means reading the rows again, not
// just repainting.
void VygColumn::setData() {
  if (browse_) browse_->RefreshAll();
}

// Gives {x1, y1, x2, y2} with inclusive edges and y counted up from the view's bottom, or an empty
// array when the column is not visible or the row is out of range.
Value VygColumn::CellRect(int row) const {
  if (!browse_ || row < 1 || row > browse_->rowCount() || !browse_->widget()) return Value::array();
  const auto& cols = browse_->columns_;
  const auto it = std::find_if(cols.begin(), cols.end(), [this](const ColumnPtr& c) { return c.get() == this; });
  if (it == cols.end()) return Value::array();
  const int col = int(it - cols.begin()) + 1;
  if (col < browse_->leftCol_ || col > browse_->lastVisibleCol()) return Value::array();
  const int h = browse_->widget()->height();
  // With a view 200 high, a heading of 20 and rows of 18, row 2 has its top pixel at 20 + 18 = 38
  // from above, so y2 is 199 - 38 = 161 and y1 is 199 - 55 = 144.
  const int top = browse_->dataTop() + (row - 1) * browse_->rowHeight();
  const int x1 = browse_->colX(col);
  const int x2 = x1 + browse_->colWidth(col) - 1;
  const int y2 = h - 1 - top;                                // the row's top pixel, y up
  const int y1 = h - 1 - (top + browse_->rowHeight() - 1);  // its bottom pixel
  return Value::array({x1, y1, x2, y2});
}

// Gives 0 for a point outside the filled rows, and also for a column without a browse.
int VygColumn::rowFromPos(Point p) const {
  return browse_ ? browse_->cellAt(p).first : 0;
}

// Row 0 means all rows. Without reread a numbered row is merely repainted from its stored texts.
void VygColumn::drawRow(int row, bool reread) {
  if (!browse_) return;
  if (row == 0 || reread) {
    // The source stands on the cursor row, so that row can be read again in place. Another row
    // needs the source moved, which is left to a full refresh.
    if (row == 0 || row == browse_->rowPos()) {
      row == 0 ? browse_->RefreshAll() : browse_->RefreshCurrent();
      return;
    }
    browse_->RefreshAll();
    return;
  }
  browse_->invalidateRect();
}

// --- browse ---

const ClassInfo& VygBrowse::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygBrowse", {&Window::staticClassInfo()}).done();
  return info;
}

// Qt deletes the view with its parent's widgets, which may go before this object does (a
// dialog deletes its widget tree before its child windows): the view is this window's
// widget, which the window forgets when Qt deletes it, so only a view still there is told.
VygBrowse::~VygBrowse() {
  // Columns are shared and may outlive the browse; clearing the back pointer turns their later
  // setter calls into plain assignments.
  for (auto& c : columns_) c->browse_ = nullptr;
  if (view_ && widget()) viewOf(view_)->forget();
}

// The view is told to forget before Window::destroy(), while widget() can still show whether it
// exists. With view_ null, rowCount() gives 0 and syncScrollBars() returns at once.
void VygBrowse::destroy() {
  if (view_ && widget()) viewOf(view_)->forget();
  view_ = nullptr;
  vBar_ = hBar_ = nullptr;
  Window::destroy();
}

// The bars belong to the view as Qt children; vBar_ and hBar_ merely point at them and are valid
// no longer than the view.
QWidget* VygBrowse::makeWidget(QWidget* host) {
  auto* v = new BrowseView(this, host);
  view_ = v;
  vBar_ = v->v;
  hBar_ = v->h;
  return v;
}

void VygBrowse::afterCreate() {
  // The bars come first: they decide the data height, and fill() asks rowCount() how many rows fit
  // in it.
  viewOf(view_)->layoutBars(vScroll, hScroll);
  fill();
}

// Returns the new number of columns; a null column changes nothing. On a created browse the rows
// are read again, because every stored row holds one cell per column and the new column has none
// yet.
int VygBrowse::addColumn(const ColumnPtr& c) {
  if (!c) return colCount();
  c->browse_ = this;
  columns_.push_back(c);
  if (status_ == 1) RefreshAll();
  return colCount();
}

ColumnPtr VygBrowse::addColumn(Value block, int width, const std::string& heading, const std::string& footing,
                               int colType) {
  auto c = std::make_shared<VygColumn>(std::move(block), width, heading, footing);
  c->colType = colType;
  addColumn(c);
  return c;
}

// Positions run from 1 to colCount() + 1, the last of which appends. Anything outside, or a null
// column, gives nullptr and changes nothing.
ColumnPtr VygBrowse::insColumn(int pos, const ColumnPtr& c) {
  if (!c || pos < 1 || pos > colCount() + 1) return nullptr;
  c->browse_ = this;
  columns_.insert(columns_.begin() + (pos - 1), c);
  if (status_ == 1) RefreshAll();
  return c;
}

ColumnPtr VygBrowse::delColumn(int n) {
  if (n < 1 || n > colCount()) return nullptr;
  ColumnPtr c = columns_[n - 1];
  columns_.erase(columns_.begin() + (n - 1));
  // The caller may keep the returned column, so it must stop pointing at this browse.
  c->browse_ = nullptr;
  // The upper bound is at least 1 because std::clamp needs its low bound not above the high one:
  // after the last column goes, both positions rest at 1 with no column there.
  colPos_ = std::clamp(colPos_, 1, std::max(1, colCount()));
  leftCol_ = std::clamp(leftCol_, 1, std::max(1, colCount()));
  if (status_ == 1) RefreshAll();
  return c;
}

ColumnPtr VygBrowse::GetColumn(int n) const {
  return n >= 1 && n <= colCount() ? columns_[n - 1] : nullptr;
}

// --- metrics ---

int VygBrowse::rowHeight() const {
  // Before the widget exists the application's default font stands in. Painting, hit tests and
  // rowCount() share this height, so they agree on where a row lies.
  const QFont f = widget_ ? widget_->font() : QFont();
  return QFontMetrics(f).height() + 4;
}

int VygBrowse::headingHeight() const {
  // One heading that is not empty gives the whole line its height; with none the line vanishes and
  // the rows start at 0.
  const bool any = std::any_of(columns_.begin(), columns_.end(), [](const ColumnPtr& c) { return !c->heading_.empty(); });
  return any ? rowHeight() + 2 : 0;
}

int VygBrowse::footingHeight() const {
  const bool any = std::any_of(columns_.begin(), columns_.end(), [](const ColumnPtr& c) { return !c->footing_.empty(); });
  return any ? rowHeight() + 2 : 0;
}

int VygBrowse::dataTop() const { return headingHeight(); }

// Whole rows that fit between heading and footing: with 200 pixels of height, a heading of 20, no
// footing and rows of 18, 180 / 18 gives 10. A view too low for one row still counts as 1, so
// fill() has a valid range for the cursor row.
int VygBrowse::rowCount() const {
  if (!view_) return 0;
  const int h = viewOf(view_)->dataHeight() - headingHeight() - footingHeight();
  return std::max(1, h / rowHeight());
}

// The column number must be valid, as it is not checked here. A width in pixels is a minimum:
// width 50 with a heading of 60 pixels gives 68. Otherwise widthChars counts letters W: 10 of 11
// pixels each give 118 if nothing shown is wider. With neither, the stored rows decide, and 20 is
// the least.
int VygBrowse::colWidth(int col) const {
  const ColumnPtr& c = columns_[col - 1];
  // Measured in the font the cells and headings are painted in; 3 pixels each side and the
  // column's line. Whatever width a column was given, its heading and its widest value fit.
  const QFontMetrics fm(widget_ ? widget_->font() : QFont());
  int w = std::max({fm.horizontalAdvance(qs(c->heading_)), fm.horizontalAdvance(qs(c->referenceString)),
                    c->widestShown});
  if (c->width > 0) return std::max(c->width, w + 8);
  if (c->widthChars > 0) {
    const QFontMetrics wm(c->dataFont.empty() ? (widget_ ? widget_->font() : QFont()) : qtFont(c->dataFont));
    return std::max(c->widthChars * wm.horizontalAdvance(QChar('W')), w) + 8;
  }
  for (const Row& r : rows_) w = std::max(w, fm.horizontalAdvance(qs(r.cells[col - 1])));
  return std::max(w + 8, 20);
}

int VygBrowse::dataAreaWidth() const { return view_ ? viewOf(view_)->dataWidth() : 0; }

// Left edge of a column, counted from the first one scrolled into view; it is 0 for leftCol_ and
// also for columns to its left.
int VygBrowse::colX(int col) const {
  int x = 0;
  for (int i = leftCol_; i < col; ++i) x += colWidth(i);
  return x;
}

// The last column that fits whole: with 100 pixels, columns of 40 and leftCol_ 2, columns 2 and 3
// take 80 and the fourth would reach 120, so the answer is 3. leftCol_ itself counts even when
// wider than the view, so there is always a visible column unless there are none at all.
int VygBrowse::lastVisibleCol() const {
  if (columns_.empty()) return 0;
  const int width = view_ ? viewOf(view_)->dataWidth() : 0;
  int x = 0;
  int last = leftCol_;
  for (int i = leftCol_; i <= colCount(); ++i) {
    x += colWidth(i);
    if (x > width && i > leftCol_) break;
    last = i;
  }
  return last;
}

// Turns a point with y counted up into {row, column}, both from 1, or {0, 0} when it meets no
// filled cell: the scroll bar, the heading, below the last row or right of the last column.
std::pair<int, int> VygBrowse::cellAt(Point p) const {
  if (!view_ || columns_.empty()) return {0, 0};
  const int qy = widget_->height() - 1 - roundPixel(p.y);
  const int x = roundPixel(p.x);
  if (x < 0 || x >= viewOf(view_)->dataWidth()) return {0, 0};
  const int rel = qy - dataTop();
  if (rel < 0) return {0, 0};
  // With a heading of 20 and rows of 18, a point 40 pixels from the top has rel 20, and 20 / 18 +
  // 1 is row 2.
  const int row = rel / rowHeight() + 1;
  if (row > rowCount() || row > filledRows()) return {0, 0};
  for (int c = leftCol_, cx = 0; c <= colCount(); ++c) {
    cx += colWidth(c);
    if (x < cx) return {row, c};
  }
  return {0, 0};
}

std::string VygBrowse::cellText(int row, int col) const {
  if (row < 1 || row > filledRows() || col < 1 || col > colCount()) return {};
  return rows_[row - 1].cells[col - 1];
}

// --- the skip protocol ---

int VygBrowse::skip(int n) { return evalInt(skipBlock, Args{Value(n)}); }

// A browse without phyPosBlock is taken to have rows. With one, a result that is no number, or is
// 0 or less, means there is nothing to show.
bool VygBrowse::sourceEmpty() const {
  if (!phyPosBlock.isBlock()) return false;
  const Value v = phyPosBlock.eval();
  return v.kind() != Kind::Number || v.num() <= 0;
}

// Reads the row the source stands on without moving it; the caller positions it first. The result
// has one text, one alignment and one colour entry per column, in column order, which painting
// indexes by column number.
VygBrowse::Row VygBrowse::readRow() const {
  Row r;
  Value rowColor;
  if (rowColorBlock.isBlock()) rowColor = rowColorBlock.eval();
  const QFontMetrics cellFont(widget_ ? widget_->font() : QFont());
  for (const ColumnPtr& c : columns_) {
    Value v = c->dataLink.isBlock() ? c->dataLink.eval() : Value();
    r.cells.push_back(v.isNil() ? std::string() : TRANSFORM(v, c->picture.empty() ? defaultPicture(v) : c->picture));
    // Measured in the font the cells are painted in, trailing blanks left out.
    const std::string shown = platform::RTRIM(r.cells.back());
    if (!shown.empty())
      c->widestShown = std::max(c->widestShown, c->dataFont.empty()
                                                    ? cellFont.horizontalAdvance(qs(shown))
                                                    : QFontMetrics(qtFont(c->dataFont)).horizontalAdvance(qs(shown)));
    // Alignment 2 puts the text at the right, and 0 does so for numbers; other settings leave it
    // at the left.
    r.right.push_back(c->align == 2 || (c->align == 0 && v.kind() == Kind::Number));
    // The row's colours apply unless the column's own block returns an array. That block is given
    // the raw value, so it can choose by content.
    Value color = rowColor;
    if (c->colorBlock.isBlock()) {
      Value cc = c->colorBlock.eval(Args{v});
      if (cc.kind() == Kind::Array) color = cc;
    }
    r.colors.push_back(color);
  }
  return r;
}

// Rebuilds the visible rows around the source's current row, which stays under the cursor
// unless there are fewer rows above it than the cursor row asks for.
void VygBrowse::fill() {
  // Cleared before anything measures: colWidth() indexes the stored cells by column number, and
  // rows from before a column was added would be too short.
  rows_.clear();
  if (status_ != 1 || columns_.empty() || !skipBlock.isBlock() || sourceEmpty()) {
    rowPos_ = 1;
    invalidateRect();
    syncScrollBars();
    return;
  }
  const int count = rowCount();
  rowPos_ = std::clamp(rowPos_, 1, count);
  // Up to the row shown first. With the cursor on row 3 and one row above it in the source, -2 is
  // asked, -1 comes back and the cursor moves to row 2.
  const int back = skip(-(rowPos_ - 1));
  rowPos_ = 1 - back;
  int n = 0;
  for (;;) {
    rows_.push_back(readRow());
    ++n;
    // The count is tested first, so the source is not moved past the last row shown and stands on
    // row n when the loop ends.
    if (n == count || skip(1) != 1) break;
  }
  // Rows below the end leave room: pull rows from above so the view stays full.
  if (n < count) {
    skip(-(n - 1));  // back to the first shown row
    int extra = 0;
    while (n + extra < count && skip(-1) == -1) {
      rows_.insert(rows_.begin(), readRow());
      ++extra;
    }
    rowPos_ += extra;
    skip(rowPos_ - 1);  // from the new first row down to the cursor
  } else {
    skip(rowPos_ - n);
  }
  colPos_ = std::clamp(colPos_, 1, colCount());
  leftCol_ = std::clamp(leftCol_, 1, colCount());
  ensureColVisible();
  // Runs after the source is back on the cursor row, so the block sees the current record.
  if (stableBlock.isBlock()) stableBlock.eval();
  syncScrollBars();
  invalidateRect();
}

// Reads the visible rows again around the source's position. The highlight is put back if it was
// on and there are rows to carry it.
void VygBrowse::RefreshAll() {
  const bool was = cursorOn_;
  fill();
  if (!rows_.empty() && was) hiliteRow(rowPos_, true);
}

// Reads the cursor row again where the source stands, without moving it; if something else has
// moved the source, call RefreshAll() instead.
void VygBrowse::RefreshCurrent() {
  if (rowPos_ < 1 || rowPos_ > filledRows()) return;
  rows_[rowPos_ - 1] = readRow();
  invalidateRect();
}

void VygBrowse::hiliteRow(int row, bool on) {
  // There is one highlight flag, for the cursor row; for another row this amounts to a repaint.
  if (row == rowPos_) cursorOn_ = on;
  invalidateRect();
}

// Accepts filled rows, and returns true without an event when the cursor is already there.
bool VygBrowse::setRowPos(int row) {
  if (row < 1 || row > filledRows()) return false;
  moveTo(row);
  return true;
}

// Moves the cursor sideways; the source stays where it is. The present column returns true early,
// with no repaint and no event.
bool VygBrowse::setColPos(int col) {
  if (col < 1 || col > colCount()) return false;
  const int oldRow = rowPos_, oldCol = colPos_;
  if (col == colPos_) return true;
  hiliteRow(rowPos_, false);
  colPos_ = col;
  afterMove(oldRow, oldCol);
  return true;
}

// Moves the cursor to another visible row.
void VygBrowse::moveTo(int newRow) {
  if (newRow == rowPos_) return;
  const int oldRow = rowPos_, oldCol = colPos_;
  hiliteRow(rowPos_, false);
  // rowPos_ follows what the source really moved, so cursor and record stay together if it stops
  // early: from row 2 to row 6 with a move of 3 ends on row 5.
  const int moved = skip(newRow - rowPos_);
  rowPos_ += moved;
  afterMove(oldRow, oldCol);
}

// The common end of a cursor move: rowPos_, colPos_ and the source must already be in their new
// places, since stableBlock and the posted event take them from there.
void VygBrowse::afterMove(int oldRow, int oldCol) {
  ensureColVisible();
  hiliteRow(rowPos_, true);
  syncScrollBars();
  if (stableBlock.isBlock()) stableBlock.eval();
  (void)oldRow;
  (void)oldCol;
  markMoved();  // also when the source scrolled under a cursor that kept its row
}

void VygBrowse::markMoved() {
  // The event comes back through handleEvent(), which calls on.itemMarked. shared_from_this()
  // needs the browse to be owned by a shared_ptr.
  PostAppEvent(ev::BrowseItemMarked, Value::array({rowPos_, colPos_}), {}, shared_from_this());
}

// One row down or up: the cursor moves inside the view, or the view scrolls by a row.
bool VygBrowse::stepRows(int n) {
  hitTop_ = hitBottom_ = false;
  if (rows_.empty()) {
    (n > 0 ? hitBottom_ : hitTop_) = true;
    return false;
  }
  const int oldRow = rowPos_, oldCol = colPos_;
  hiliteRow(rowPos_, false);
  // The source moves first, so each readRow() below reads the row just reached.
  if (skip(n) != n) {
    (n > 0 ? hitBottom_ : hitTop_) = true;
    hiliteRow(rowPos_, true);
    return false;
  }
  if (n > 0) {
    // Three ways down: inside the filled rows just the cursor moves; in a view with room left the
    // new row is added, as when the source has grown since the last fill; in a full view the top
    // row goes and the cursor keeps its number on the last row.
    if (rowPos_ < filledRows()) {
      ++rowPos_;
    } else if (filledRows() < rowCount()) {
      rows_.push_back(readRow());
      ++rowPos_;
    } else {
      rows_.erase(rows_.begin());
      rows_.push_back(readRow());
    }
  } else {
    if (rowPos_ > 1) {
      --rowPos_;
    } else {
      // At the top the new row comes in front and the cursor stays on row 1; the bottom row leaves
      // only if the view would overflow, so a part-filled view grows by one.
      rows_.insert(rows_.begin(), readRow());
      if (filledRows() > rowCount()) rows_.pop_back();
    }
  }
  afterMove(oldRow, oldCol);
  return true;
}

bool VygBrowse::Down() { return stepRows(1); }
bool VygBrowse::Up() { return stepRows(-1); }

bool VygBrowse::PageDown() {
  hitTop_ = hitBottom_ = false;
  if (rows_.empty()) return false;
  const int oldRow = rowPos_, oldCol = colPos_;
  const int count = rowCount();
  hiliteRow(rowPos_, false);
  // The record moves by a view's height and the cursor keeps its row: with 10 rows, record 14 on
  // row 4 gives record 24 on row 4.
  const int moved = skip(count);
  if (moved == 0) {
    hitBottom_ = true;
    hiliteRow(rowPos_, true);
    return false;
  }
  // From record 95 of 100 the source moves 5 instead of 10, and row 10 as the cursor row makes
  // fill() show records 91 to 100.
  if (moved < count) rowPos_ = count;  // the end came first: the last row, at the bottom
  fill();
  afterMove(oldRow, oldCol);
  return true;
}

bool VygBrowse::PageUp() {
  hitTop_ = hitBottom_ = false;
  if (rows_.empty()) return false;
  const int oldRow = rowPos_, oldCol = colPos_;
  const int count = rowCount();
  hiliteRow(rowPos_, false);
  const int moved = skip(-count);
  if (moved == 0) {
    hitTop_ = true;
    hiliteRow(rowPos_, true);
    return false;
  }
  // From record 5 with 10 rows the source moves -4; cursor row 1 then lets fill() read downward
  // from the first record.
  if (-moved < count) rowPos_ = 1;  // the start came first: the first row, at the top
  fill();
  afterMove(oldRow, oldCol);
  return true;
}

bool VygBrowse::GoTop() {
  hitTop_ = hitBottom_ = false;
  const int oldRow = rowPos_, oldCol = colPos_;
  hiliteRow(rowPos_, false);
  if (goTopBlock.isBlock()) goTopBlock.eval();
  // fill() builds around the source's new position, so the cursor row is set to match it first: 1
  // here, the last row in GoBottom().
  rowPos_ = 1;
  fill();
  if (rows_.empty()) return false;
  afterMove(oldRow, oldCol);
  return true;
}

bool VygBrowse::GoBottom() {
  hitTop_ = hitBottom_ = false;
  const int oldRow = rowPos_, oldCol = colPos_;
  hiliteRow(rowPos_, false);
  if (goBottomBlock.isBlock()) goBottomBlock.eval();
  rowPos_ = rowCount();
  fill();
  if (rows_.empty()) return false;
  afterMove(oldRow, oldCol);
  return true;
}

void VygBrowse::ensureColVisible() {
  if (columns_.empty()) return;
  // Leftward the view jumps to the cursor's column; rightward it advances a column at a time until
  // that column fits. The loop ends at the latest when the column is the leftmost, even if it is
  // wider than the view.
  if (colPos_ < leftCol_) leftCol_ = colPos_;
  while (colPos_ > lastVisibleCol() && leftCol_ < colPos_) ++leftCol_;
}

bool VygBrowse::left() { return colPos_ > 1 && setColPos(colPos_ - 1); }
bool VygBrowse::right() { return colPos_ < colCount() && setColPos(colPos_ + 1); }
// The first and last columns here are the visible ones; panHome() and panEnd() go to the ends of
// the whole grid.
bool VygBrowse::firstCol() { return setColPos(leftCol_); }
bool VygBrowse::lastCol() { return setColPos(lastVisibleCol()); }
bool VygBrowse::panHome() {
  leftCol_ = 1;
  // setColPos() returns early when the cursor is already in column 1, so the repaint is asked for
  // here as well. Without columns the result is false.
  return setColPos(1) && (invalidateRect(), true);
}
bool VygBrowse::panEnd() { return setColPos(colCount()); }
// Scrolls by one column and moves the cursor only if its column would leave the view; panRight()
// mirrors this and stops once the last column fits whole.
bool VygBrowse::panLeft() {
  if (leftCol_ <= 1) return false;
  --leftCol_;
  if (colPos_ > lastVisibleCol()) setColPos(lastVisibleCol());
  syncScrollBars();
  invalidateRect();
  return true;
}
bool VygBrowse::panRight() {
  if (lastVisibleCol() >= colCount()) return false;
  ++leftCol_;
  if (colPos_ < leftCol_) setColPos(leftCol_);
  syncScrollBars();
  invalidateRect();
  return true;
}

// --- scroll bars ---

void VygBrowse::syncScrollBars() {
  // Setting a bar's value makes Qt emit valueChanged; syncing_ keeps that from coming back as a
  // scroll request.
  if (!vBar_ || syncing_) return;
  syncing_ = true;
  if (posBlock.isBlock() && !rows_.empty()) {
    const int first = firstPosBlock.isBlock() ? evalInt(firstPosBlock) : 0;
    const int last = lastPosBlock.isBlock() ? evalInt(lastPosBlock) : 100;
    vBar_->setRange(first, std::max(first, last));
    // A page is a tenth of the range, at least 1: positions 1 to 500 give 49.
    vBar_->setPageStep(std::max(1, (last - first) / 10));
    vBar_->setValue(evalInt(posBlock));
  } else {
    // With no posBlock or no rows the range is a single value, so the thumb cannot be moved.
    vBar_->setRange(0, 0);
  }
  hBar_->setRange(1, std::max(1, colCount()));
  hBar_->setPageStep(1);
  // The horizontal bar counts columns, not pixels: its value is the number of the leftmost one.
  hBar_->setValue(leftCol_);
  syncing_ = false;
}

void VygBrowse::scrolledV(int action, int value) {
  if (syncing_) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: VygBrowse::Down(); break;
    case QAbstractSlider::SliderSingleStepSub: Up(); break;
    case QAbstractSlider::SliderPageStepAdd: PageDown(); break;
    case QAbstractSlider::SliderPageStepSub: PageUp(); break;
    case QAbstractSlider::SliderToMinimum: GoTop(); break;
    case QAbstractSlider::SliderToMaximum: GoBottom(); break;
    case -1:  // the thumb was released: position the source (no soft tracking)
      if (goPosBlock.isBlock()) {
        const int oldRow = rowPos_, oldCol = colPos_;
        hiliteRow(rowPos_, false);
        // The source jumps to the thumb's position and fill() rebuilds around it, keeping the
        // cursor row where enough rows lie above.
        goPosBlock.eval(Args{Value(value)});
        fill();
        if (!rows_.empty()) afterMove(oldRow, oldCol);
      }
      break;
    default: break;
  }
  // Qt moves the bar by itself; the source's position is what counts.
  postToGui([w = weak_from_this()] {
    if (auto self = std::static_pointer_cast<VygBrowse>(w.lock())) self->syncScrollBars();
  });
}

void VygBrowse::scrolledH(int value) {
  if (syncing_ || value == leftCol_) return;
  // Pans a column at a time so the cursor is kept in view. panRight() refuses once the last column
  // shows, which ends the loop even when the bar asks for more.
  while (leftCol_ < value && panRight()) {}
  while (leftCol_ > value && panLeft()) {}
}

void VygBrowse::widgetResized(int oldW, int oldH, int newW, int newH) {
  // The bars are placed before the rows are counted. A change of width alone needs no new reading,
  // since the number of rows depends on the height.
  if (view_) viewOf(view_)->layoutBars(vScroll, hScroll);
  if (oldH != newH && status_ == 1) RefreshAll();
  Window::widgetResized(oldW, oldH, newW, newH);
}

// --- input ---

void VygBrowse::keyboard(int k) {
  // The grid acts first, so the on.keyboard handler below finds the cursor already moved.
  switch (k) {
    case key::Down: Down(); break;
    case key::Up: Up(); break;
    case key::PgDn: PageDown(); break;
    case key::PgUp: PageUp(); break;
    case key::CtrlFlag + key::PgUp: GoTop(); break;
    case key::CtrlFlag + key::PgDn: GoBottom(); break;
    case key::Left: left(); break;
    case key::Right: right(); break;
    case key::Home: firstCol(); break;
    case key::End: lastCol(); break;
    case key::CtrlFlag + key::Home: panHome(); break;
    case key::CtrlFlag + key::End: panEnd(); break;
    case key::CtrlFlag + key::Left: panLeft(); break;
    case key::CtrlFlag + key::Right: panRight(); break;
    case key::Enter:
      if (!rows_.empty())
        PostAppEvent(ev::BrowseItemSelected, Value::array({rowPos_, colPos_}), {}, shared_from_this());
      break;
    default: break;
  }
  on.keyboard(Value(k), Value(), shared_from_this());
  // An Alt key (a button's or the menu's hot letter) means nothing to the grid: it goes on to
  // the dialog as from any other control, so a focused grid does not swallow it.
  const bool altKey = k >= key::Virtual && (k & key::AltFlag) && !(k & key::CtrlFlag);
  // Status() is asked after the handler, which may have closed the browse. Keys that
  // closeOrMenuKey() claims are not handed up either.
  if (!altKey || Status() != 1 || closeOrMenuKey(k)) return;
  if (auto up = parent(); up && up->Status() == 1) up->keyboard(k);
}

void VygBrowse::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Holds the browse alive until the event is done, even if a handler drops the last other
  // reference.
  auto self = shared_from_this();
  const auto point = [&]() -> Point {
    // A position that is no pair becomes {-1, -1}, which area() and cellAt() both treat as
    // outside.
    if (mp1.kind() != Kind::Array || mp1.items().size() < 2) return {-1, -1};
    return {mp1.items()[0].numOr(), mp1.items()[1].numOr()};
  };
  // Where a point lies: 1 data, 2 heading, 3 footing, 0 elsewhere (the scroll bars).
  const auto area = [&](Point p) {
    if (!view_) return 0;
    // Points count y up from the bottom and the layout counts down from the top, hence the flip.
    // The empty space between the last row and the footing counts as data.
    const int qy = widget_->height() - 1 - roundPixel(p.y);
    if (p.x < 0 || roundPixel(p.x) >= viewOf(view_)->dataWidth() || qy < 0 || qy >= viewOf(view_)->dataHeight()) return 0;
    if (qy < headingHeight()) return 2;
    if (qy >= viewOf(view_)->dataHeight() - footingHeight()) return 3;
    return 1;
  };
  switch (code) {
    case ev::LbDown:
    case ev::LbDblClick: {
      const Point p = point();
      if (area(p) != 1) {
        Window::handleEvent(code, mp1, mp2);
        return;
      }
      widget_->setFocus(Qt::MouseFocusReason);
      // The cell is found before the cursor moves, because moving it can scroll the columns under
      // the same point.
      const auto [row, col] = cellAt(p);
      // A click below the last filled row gives row 0: the browse takes the focus and the handler
      // still runs, but the cursor stays.
      if (row > 0) {
        if (row != rowPos_) moveTo(row);
        if (col != colPos_) setColPos(col);
        // The cursor and the source are already on the clicked row here, so the column's handler
        // can read its record.
        if (auto c = GetColumn(col); c && c->lbDown) c->lbDown(mp1, Value(row), Value(col));
        if (code == ev::LbDblClick)
          PostAppEvent(ev::BrowseItemSelected, Value::array({rowPos_, colPos_}), {}, self);
      }
      (code == ev::LbDown ? on.lbDown : on.lbDblClick)(mp1, mp2, self);
      return;
    }
    case ev::RbDown: {
      const Point p = point();
      const int a = area(p);
      if (a == 1) {
        // A right click reports the cell and leaves the cursor alone; the pair is {0, 0} below the
        // filled rows.
        const auto [row, col] = cellAt(p);
        PostAppEvent(ev::BrowseRbDown, mp1, Value::array({row, col}), self);
      } else if (a == 2 || a == 3) {
        // Headings and footings have no row, so the column is looked up at the same x on the first
        // data row. With no rows filled this gives column 0.
        const auto [row, col] = cellAt({p.x, double(widget_->height() - 1 - dataTop())});
        (void)row;
        PostAppEvent(a == 2 ? ev::BrowseHeaderRbDown : ev::BrowseFooterRbDown, mp1, Value(col), self);
      }
      on.rbDown(mp1, mp2, self);
      return;
    }
    case ev::Wheel: {
      // The second item of mp2 is the rotation; its sign alone counts, so each event moves one
      // row, however large the turn.
      const int rotation = mp2.kind() == Kind::Array && mp2.items().size() > 1 ? int(mp2.items()[1].numOr()) : 0;
      if (rotation > 0) Up();
      if (rotation < 0) Down();
      on.wheel(mp1, mp2, self);
      return;
    }
    // The events posted by the browse arrive here and are passed to their handlers without going
    // on to Window.
    case ev::BrowseItemMarked: on.itemMarked(mp1, mp2, self); return;
    case ev::BrowseItemSelected: on.itemSelected(mp1, mp2, self); return;
    case ev::BrowseRbDown: itemRbDown(mp1, mp2, self); return;
    case ev::BrowseHeaderRbDown: headerRbDown(mp1, mp2, self); return;
    case ev::BrowseFooterRbDown: footerRbDown(mp1, mp2, self); return;
    case ev::SetInputFocus:
    case ev::KillInputFocus:
      invalidateRect();  // the cursor's colours follow the focus
      break;
    default: break;
  }
  Window::handleEvent(code, mp1, mp2);
}

// --- painting ---

void VygBrowse::paintView(QWidget* view) {
  QPainter p(view);
  const QPalette& pal = view->palette();
  const auto bv = viewOf(view);
  const int dw = bv->dataWidth();
  const int dh = bv->dataHeight();
  // A colour set on the browse wins; a missing or invalid one falls back to the given palette
  // colour.
  const auto ppColor = [&](int code, QColor fallback) {
    const Value v = findPresParam(pp_, code);
    if (v.kind() != Kind::Number) return fallback;
    const QColor c = qtColor(long(v.num()));
    return c.isValid() ? c : fallback;
  };
  const QColor fg = ppColor(pp::Fg, pal.color(QPalette::Text));
  const QColor bg = ppColor(pp::Bg, pal.color(QPalette::Base));
  const bool focus = view->hasFocus();
  // Without the focus the cursor ignores the browse's highlight settings and takes colour numbers
  // -22 and -29, or the inactive palette colours if those give no valid colour.
  const QColor curFg = focus ? ppColor(pp::HiliteFg, pal.color(QPalette::HighlightedText))
                             : qtColor(-22).isValid() ? qtColor(-22) : pal.color(QPalette::Inactive, QPalette::HighlightedText);
  const QColor curBg = focus ? ppColor(pp::HiliteBg, pal.color(QPalette::Highlight))
                             : qtColor(-29).isValid() ? qtColor(-29) : pal.color(QPalette::Inactive, QPalette::Highlight);
  const QColor headBg = pal.color(QPalette::Button);
  p.fillRect(0, 0, dw, dh, bg);
  if (hBar_ && hBar_->isVisible() && vBar_ && vBar_->isVisible())
    p.fillRect(dw, dh, view->width() - dw, view->height() - dh, pal.color(QPalette::Window));
  p.setClipRect(0, 0, dw, dh);
  const int rh = rowHeight();
  const int hh = headingHeight();
  const int fh = footingHeight();
  const int last = lastVisibleCol();
  // The 3 pixels left free at each side are part of the 8 that colWidth() adds to the text; change
  // both together.
  const auto cell = [&](const QRect& r, const std::string& text, bool right, const QColor& f, const QColor& b) {
    p.fillRect(r, b);
    p.setPen(f);
    p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft), qs(text));
  };
  // Item i of a colour pair, 0 for text and 1 for background. No array, too few items or an
  // invalid colour gives the default, so a pair may set just one of them.
  const auto colorOf = [](const Value& pair, int i, const QColor& def) {
    if (pair.kind() != Kind::Array || int(pair.items().size()) <= i) return def;
    const Value& v = pair.items()[i];
    if (v.kind() != Kind::Number) return def;
    const QColor c = qtColor(long(v.num()));
    return c.isValid() ? c : def;
  };
  for (int c = leftCol_; c <= last && c <= colCount(); ++c) {
    const int x = colX(c), w = colWidth(c);
    const ColumnPtr& col = columns_[c - 1];
    if (hh > 0) {
      // The column's own colour comes first, then the browse's setting, then the palette; the text
      // colour below follows the same order.
      const QColor hb = col->headingBg_.kind() == Kind::Number && qtColor(long(col->headingBg_.num())).isValid()
                            ? qtColor(long(col->headingBg_.num())) : ppColor(118, headBg);
      const QColor hf = col->headingFg_.kind() == Kind::Number && qtColor(long(col->headingFg_.num())).isValid()
                            ? qtColor(long(col->headingFg_.num())) : ppColor(117, pal.color(QPalette::ButtonText));
      cell(QRect(x, 0, w, hh), col->heading_, false, headingText(hf, hb), hb);
      p.setPen(pal.color(QPalette::Mid));
      p.drawLine(x + w - 1, 0, x + w - 1, hh - 1);
      p.drawLine(x, hh - 1, x + w - 1, hh - 1);
    }
    // Both limits are needed: a source may have fewer rows than fit, and the view may have shrunk
    // since the rows were read.
    for (int r = 1; r <= filledRows() && r <= rowCount(); ++r) {
      const Row& row = rows_[r - 1];
      // cursorMode 3 marks the whole row and 2 the one cell; other values show no cursor. The
      // cursor's colours override those of the row and column.
      const bool cur = cursorOn_ && r == rowPos_ && (cursorMode == 3 || (cursorMode == 2 && c == colPos_));
      const QColor f = cur ? curFg : colorOf(row.colors[c - 1], 0, fg);
      const QColor b = cur ? curBg : colorOf(row.colors[c - 1], 1, bg);
      cell(QRect(x, hh + (r - 1) * rh, w, rh), row.cells[c - 1], row.right[c - 1], f, b);
    }
    // Drawn after the cells, whose fill would cover it, and down to the footing, so the grid lines
    // go on below the last row.
    p.setPen(pal.color(QPalette::Midlight));
    p.drawLine(x + w - 1, hh, x + w - 1, dh - fh - 1);
    if (fh > 0) {
      cell(QRect(x, dh - fh, w, fh), col->footing_, false, pal.color(QPalette::ButtonText), headBg);
      p.setPen(pal.color(QPalette::Mid));
      p.drawLine(x, dh - fh, x + w - 1, dh - fh);
    }
  }
  // The grid body's edge, so the browse stands apart from a background of the same colour.
  p.setClipping(false);
  p.setPen(pal.color(QPalette::Mid));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, dw - 1, dh - 1);
}

// --- quick browse ---

const ClassInfo& VygQuickBrowse::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygQuickBrowse", {&VygBrowse::staticClassInfo()}).done();
  return info;
}

// Replaces the data, the blocks and the columns. index_ is the current row from 1, or 0 when there
// is none, and the blocks share it as the source's position. They read data_ when called, so they
// follow its present length.
void VygQuickBrowse::setArray(Value rows, const std::vector<std::string>& headings) {
  data_ = rows.kind() == Kind::Array ? rows : Value::array();
  const auto count = [this] { return int(data_.items().size()); };
  index_ = count() > 0 ? 1 : 0;
  skipBlock = Value::block([this, count](const Args& a) {
    const int n = int(a[0].numOr());
    // Tested before std::clamp, which would otherwise get a high bound of 0 below its low bound of
    // 1.
    if (count() == 0) return Value(0);
    const int target = std::clamp(index_ + n, 1, count());
    // From row 8 of 10 a request for 5 stops at row 10 and reports 2, which is how the browse
    // notices the end.
    const int moved = target - index_;
    index_ = target;
    return Value(moved);
  });
  goTopBlock = Value::block([this, count](const Args&) { index_ = count() > 0 ? 1 : 0; return Value(); });
  goBottomBlock = Value::block([this, count](const Args&) { index_ = count(); return Value(); });
  // An empty array gives 0 here, which sourceEmpty() takes as nothing to show.
  phyPosBlock = Value::block([this, count](const Args&) { return Value(index_ > count() ? 0 : index_); });
  firstPosBlock = Value::block([](const Args&) { return Value(1); });
  lastPosBlock = Value::block([count](const Args&) { return Value(std::max(1, count())); });
  posBlock = Value::block([this](const Args&) { return Value(index_); });
  goPosBlock = Value::block([this, count](const Args& a) {
    if (count() > 0) index_ = std::clamp(int(a[0].numOr()), 1, count());
    return Value();
  });
  while (colCount() > 0) delColumn(colCount());
  size_t width = 0;
  // The first row alone sets the number of data columns, and more headings than that add columns:
  // 3 items and 4 headings make 4 columns, the last with empty cells where the rows have no fourth
  // item.
  if (count() > 0 && data_.items()[0].kind() == Kind::Array) width = data_.items()[0].items().size();
  width = std::max(width, headings.size());
  for (size_t i = 0; i < width; ++i) {
    Value link = Value::block([this, i](const Args&) {
      if (index_ < 1 || index_ > int(data_.items().size())) return Value();
      const Value& row = data_.items()[index_ - 1];
      // A row that is a plain value shows in the first column, so a simple list works as well as a
      // list of rows; short rows give nil, which is shown as empty text.
      if (row.kind() != Kind::Array) return i == 0 ? row : Value();
      return i < row.items().size() ? row.items()[i] : Value();
    });
    addColumn(link, 0, i < headings.size() ? headings[i] : std::string());
  }
  rowPos_ = 1;
  RefreshAll();
}

// The whole current row, not one cell; nil when there is no current row.
Value VygQuickBrowse::getData() const {
  if (index_ < 1 || index_ > int(data_.items().size())) return {};
  return data_.items()[index_ - 1];
}

}  // namespace platform::gui
