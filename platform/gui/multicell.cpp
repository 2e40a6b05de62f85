/*
 * Shows a grid of text cells and lets the user mark one with the mouse. The cells lie in one
 * vector, row by row, beside a width and an alignment for each column; ensureShape() fits these
 * vectors to maxrow and maxcol. The setters change this data and request a repaint, and
 * paintCells() then draws the grid from it. A left press goes through cellAt(), which uses the
 * same column widths as the painting, and posts ItemMarked with the row and column.
 */
#include "platform/gui/multicell.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include "platform/gui/events.h"
#include "platform/gui/presparam.h"
#include "platform/gui/qtconv.h"

namespace platform::gui {
namespace {

class CellView : public QWidget {
 public:
  CellView(VygMultiCellGroup* owner, QWidget* host) : QWidget(host), owner_(owner) {
    // Tells Qt not to clear the background, so paintCells() has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  // A destroyed group's widget may live on until Qt deletes it: it no longer paints.
  void paintEvent(QPaintEvent*) override {
    if (Window::fromWidget(this) == owner_) owner_->paintCells(this);
  }

 private:
  VygMultiCellGroup* owner_;
};

}  // namespace

const ClassInfo& VygMultiCellGroup::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygMultiCellGroup", {&Window::staticClassInfo()}).done();
  return info;
}

VygMultiCellGroup::VygMultiCellGroup(WindowPtr parent, WindowPtr owner, Point pos, Size size, Value presParam,
                                     bool visible)
    : Window(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {}

// Raises maxrow and maxcol to at least 1 before sizing the vectors. New columns get width 0, a
// share of the free space, and alignment 0, left and top.
void VygMultiCellGroup::ensureShape() {
  maxrow = std::max(1, maxrow);
  maxcol = std::max(1, maxcol);
  if (int(cells_.size()) != maxrow * maxcol) cells_.resize(size_t(maxrow * maxcol));
  widths_.resize(size_t(maxcol), 0);
  aligns_.resize(size_t(maxcol), 0);
}

Window& VygMultiCellGroup::create() {
  ensureShape();
  return Window::create();
}

QWidget* VygMultiCellGroup::makeWidget(QWidget* host) { return new CellView(this, host); }

// Positions are 1-based: with 4 columns, row 2 column 3 is index 1 * 4 + 2 = 6. The pointer holds
// only until the vector is resized.
VygMultiCellGroup::Cell* VygMultiCellGroup::cell(int row, int col) {
  ensureShape();
  if (row < 1 || row > maxrow || col < 1 || col > maxcol) return nullptr;
  return &cells_[size_t((row - 1) * maxcol + (col - 1))];
}

// A const call cannot reshape, so it answers null while the vector does not fit maxrow and maxcol.
const VygMultiCellGroup::Cell* VygMultiCellGroup::cell(int row, int col) const {
  if (row < 1 || row > maxrow || col < 1 || col > maxcol || int(cells_.size()) != maxrow * maxcol) return nullptr;
  return &cells_[size_t((row - 1) * maxcol + (col - 1))];
}

bool VygMultiCellGroup::setColWidth(int col, int width) {
  ensureShape();
  if (col < 1 || col > maxcol || width < 0) return false;
  widths_[size_t(col - 1)] = width;
  invalidateRect();
  return true;
}

bool VygMultiCellGroup::setAlignment(int col, int align) {
  ensureShape();
  if (col < 1 || col > maxcol) return false;
  aligns_[size_t(col - 1)] = align;
  invalidateRect();
  return true;
}

bool VygMultiCellGroup::setCell(int row, int col, const std::string& text) {
  Cell* c = cell(row, col);
  if (!c) return false;
  c->text = text;
  invalidateRect();
  return true;
}

std::string VygMultiCellGroup::getCell(int row, int col) const {
  const Cell* c = cell(row, col);
  return c ? c->text : std::string();
}

bool VygMultiCellGroup::setCellColor(int row, int col, long fg, long bg) {
  Cell* c = cell(row, col);
  if (!c) return false;
  c->fg = fg;
  c->bg = bg;
  invalidateRect();
  return true;
}

// Columns of width 0 share what the fixed ones leave: {50, 0, 0} in 200 pixels gives (200 - 50) /
// 2 = 75 each, or 0 if nothing is left. Without a widget the group's size_ is used.
int VygMultiCellGroup::colW(int col) const {
  if (col < 1 || col > int(widths_.size())) return 0;
  if (widths_[size_t(col - 1)] > 0) return widths_[size_t(col - 1)];
  int fixed = 0, open = 0;
  for (int w : widths_) w > 0 ? fixed += w : ++open;
  const int total = widget_ ? widget_->width() : roundPixel(size_.w);
  return open ? std::max(0, total - fixed) / open : 0;
}

int VygMultiCellGroup::colX(int col) const {
  int x = 0;
  for (int c = 1; c < col; ++c) x += colW(c);
  return x;
}

// The point counts y from the bottom, rows count from the top: with height 100 and rowHeight 20, y
// = 85 gives qy = 14, row 1. {0, 0} means no cell.
std::pair<int, int> VygMultiCellGroup::cellAt(Point p) const {
  if (!widget_ || rowHeight <= 0) return {0, 0};
  const int qy = widget_->height() - 1 - roundPixel(p.y);
  const int x = roundPixel(p.x);
  if (qy < 0 || x < 0) return {0, 0};
  const int row = qy / rowHeight + 1;
  if (row > maxrow) return {0, 0};
  for (int c = 1, cx = 0; c <= maxcol; ++c) {
    cx += colW(c);
    // A right edge belongs to the next column, and a column of width 0 is never hit.
    if (x < cx) return {row, c};
  }
  return {0, 0};
}

void VygMultiCellGroup::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == ev::LbDown && mp1.kind() == Kind::Array && mp1.items().size() >= 2) {
    const auto rc = cellAt({mp1.items()[0].numOr(), mp1.items()[1].numOr()});
    if (rc.first > 0) {
      marked_ = rc;
      invalidateRect();
      PostAppEvent(ev::ItemMarked, Value::array({rc.first, rc.second}), {}, shared_from_this());
    }
  }
  Window::handleEvent(code, mp1, mp2);
}

void VygMultiCellGroup::paintCells(QWidget* w) {
  QPainter p(w);
  const QPalette& pal = w->palette();
  // -1 means no colour set: a cell falls back to the group's colour, which itself falls back to
  // the palette.
  const auto colour = [&](long n, QColor def) {
    if (n == -1) return def;
    const QColor c = qtColor(n);
    return c.isValid() ? c : def;
  };
  const Value fgv = findPresParam(pp_, pp::Fg), bgv = findPresParam(pp_, pp::Bg);
  const QColor fg = fgv.kind() == Kind::Number ? colour(long(fgv.num()), pal.color(QPalette::Text)) : pal.color(QPalette::Text);
  const QColor bg = bgv.kind() == Kind::Number ? colour(long(bgv.num()), pal.color(QPalette::Base)) : pal.color(QPalette::Base);
  p.fillRect(w->rect(), bg);
  for (int r = 1; r <= maxrow; ++r) {
    for (int c = 1; c <= maxcol; ++c) {
      // This cell() runs ensureShape(), so aligns_ has an entry for column c below.
      const Cell* cl = cell(r, c);
      if (!cl) continue;
      const QRect rect(colX(c), (r - 1) * rowHeight, colW(c), rowHeight);
      const bool mark = marked_ == std::pair{r, c};
      p.fillRect(rect, mark ? pal.color(QPalette::Highlight) : colour(cl->bg, bg));
      p.setPen(pal.color(QPalette::Mid));
      // QPainter draws an outline one pixel beyond the right and bottom of its rectangle; the
      // smaller one keeps it inside the cell.
      p.drawRect(rect.adjusted(0, 0, -1, -1));
      p.setPen(mark ? pal.color(QPalette::HighlightedText) : colour(cl->fg, fg));
      const int a = aligns_[size_t(c - 1)];
      // Right wins over centred when both bits are set; 6 is right-aligned and vertically centred.
      Qt::Alignment al = (a & 2) ? Qt::AlignRight : (a & 1) ? Qt::AlignHCenter : Qt::AlignLeft;
      al |= (a & 4) ? Qt::AlignVCenter : Qt::AlignTop;
      p.drawText(rect.adjusted(2, 1, -2, -1), int(al), QString::fromStdString(cl->text));
    }
  }
}

}  // namespace platform::gui
