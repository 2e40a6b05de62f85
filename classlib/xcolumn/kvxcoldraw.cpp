// kvXColumn: drawing the column's own strip of its data area. Every paint is drawn from
// scratch on the area's presentation space; the grid brackets the cells with BeginDraw and
// EndDraw and calls DrawFrame first, which sets the clipping shift the cells use.

#include "classlib/appsvc/objhelpers.h"
#include "classlib/xbrowse/kvxgrid.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/bitmap.h"
#include "platform/text/numbers.h"

namespace vexa2::xgrid {

using platform::Value;
namespace gui = platform::gui;

namespace {

// The fixed colours of the grid lines: white, black and dark grey.
constexpr long White = 0, Black = 1, DarkGrey = 8;

// Fresh attributes: a solid area (or line) in that colour; none leaves the colour in force.
void areaColour(const gui::PresSpacePtr& ps, const Value& colour) {
  ps->setAttrArea(Value::array({colour.isNumber() ? colour : Value(), Value(), Value(), Value(), Value(0)}));
}
void lineColour(const gui::PresSpacePtr& ps, long colour) {
  ps->setAttrLine(Value::array({Value(colour), Value(), Value(), Value(0)}));
}
void fill(const gui::PresSpacePtr& ps, gui::Point from, gui::Point to) { ps->box(from, to, gui::gra::Fill); }

}  // namespace

// The cell is painted from the background up: fill, content, then the two ruling lines. The
// parameter y is the row's reference line and lower the part of the row beneath it, so y 150,
// lower 5 and height 20 give a bottom of 145, a fill from 147 to 164 and lines at 146 and 145.
kvXColumn& kvXColumn::DrawData(int row, double y, double lower, double height, const Value& text, const Value& value,
                               const Value& colours) {
  auto ps = oPS();
  if (!ps) return *this;
  // The font object is made on first use; its height and base line are needed below to place the
  // text.
  if (!oFont) CreateFont();
  ps->setFont(cFont);
  const int align = int(nTxtAlign.numOr(0));
  // The anchor and the alignment go together: the text starts 3 pixels in, ends at the cell width,
  // or is centred on half of it. INT keeps the middle on a whole pixel, so a width of 75 gives 37.
  double anchor = aPos.x + 3;
  int hAlign = gui::gra::AlignLeft;
  if (align == 2) {
    anchor = aPos.x + nCellWidth;
    hAlign = gui::gra::AlignRight;
  } else if (align == 1) {
    anchor = aPos.x + platform::INT(nCellWidth / 2);
    hAlign = gui::gra::AlignCenter;
  }
  // The row's own colours, given as {foreground, background}, take precedence over the column's.
  // An array with one entry changes only the foreground.
  const Value fg = colours.isArray() && !colours.items().empty() ? colours.items()[0] : nColorFG;
  const Value bg = colours.isArray() && colours.items().size() > 1 ? colours.items()[1] : nColorBG;
  const double right = aPos.x + aSize.w - nXShift;
  const double bottom = y - lower;
  areaColour(ps, bg);
  fill(ps, {aPos.x + 1, bottom + 2}, {right, bottom + height - 1});

  // A nil text draws only the background and the ruling lines, while an empty string still goes
  // through the display types.
  if (!text.isNil()) {
    auto control = row >= 1 && std::size_t(row) <= aCtrl.size() ? asWindow(aCtrl[std::size_t(row) - 1]) : nullptr;
    if (nDispType == 1) {
      if (control) {
        // The controls are windows of their own above the painted strip, so they are shown and
        // coloured here to match the cell behind them.
        if (!control->isVisible()) control->show();
        if (bg.isNumber()) control->setColorBG(long(bg.num()));
        if (auto box = std::dynamic_pointer_cast<gui::VygSetting>(control))
          box->setData(Value(value.isLogical() && value.logical()));
      }
    } else if (nDispType == 2) {
      if (control && !platform::isEmptyValue(value)) {
        if (!control->isVisible()) control->show();
        if (bg.isNumber()) control->setColorBG(long(bg.num()));
        control->setCaption(value.isNumber() ? std::to_string(long(value.num())) : value.textOr());
        control->invalidateRect();
      }
    } else if (nColType == 2) {
      // The text holds the number of a bitmap resource; an empty text draws no picture.
      if (!platform::isEmptyValue(text))
        DrawPicture(int(platform::valNumber(text.textOr())), {aPos.x, bottom + 3}, {right, bottom + height - 4});
    } else if (nDispType == 0) {
      ps->setAttrString(Value::array({fg.isNumber() ? fg : Value(), Value(), Value(), Value(), Value(), Value(),
                                      Value(), Value(), Value(hAlign)}));
      // Centred in the column's cell height; with less than two pixels to spare the text
      // stands on the reference line, lifted by the descent when the lower part is short.
      const double spare = platform::INT((nCellHeight - oFont->Height()) / 2);
      // With cell height 20 and font height 14 the spare is 3 and the text is raised to y + 3.
      // With font height 19 it is 0; then for lower 5 and a base line of 4, 5 - 2 is less than 4
      // and the text stands at y + 4.
      double baseline = y + spare;
      if (spare == 0) baseline = lower - 2 < oFont->baseLine() ? y + oFont->baseLine() : y;
      ps->stringAt({anchor, baseline}, text.isText() ? text.text() : platform::numToText(text));
    }
  }
  // These lines run to the full column width without regard to nXShift; the clipping set by
  // BeginDraw bounds them on the right.
  lineColour(ps, DarkGrey);
  ps->line(gui::Point{aPos.x + 1, bottom + 1}, {aPos.x + aSize.w, bottom + 1});
  lineColour(ps, White);
  ps->line(gui::Point{aPos.x + 1, bottom}, {aPos.x + aSize.w, bottom});
  return *this;
}

kvXColumn& kvXColumn::DrawFrame(const Value& frozenEdge, const Value& clear) {
  const bool edge = frozenEdge.isLogical() && frozenEdge.logical();
  const bool clearFirst = clear.isLogical() ? clear.logical() : true;
  // The shift is set before the test for a presentation space, so it is right even when nothing
  // can be drawn. BeginDraw, the cell fills and the control widths all depend on it.
  nXShift = edge ? 1 : 0;
  auto ps = oPS();
  if (!ps) return *this;
  const double x = aPos.x, xr = aPos.x + aSize.w, h = aSize.h;
  // The fill covers both edges of the strip, so it has to come before the lines.
  if (clearFirst) {
    areaColour(ps, nColorBG);
    fill(ps, {x, 0}, {xr, h});
  }
  // A column at x 100 with width 80 gets a white line at 100, a dark grey one at 180 and, at the
  // frozen edge, a black one at 179.
  lineColour(ps, White);
  ps->line(gui::Point{x, 0}, {x, h});
  lineColour(ps, DarkGrey);
  ps->line(gui::Point{xr, 0}, {xr, h});
  if (edge) {
    lineColour(ps, Black);
    ps->line(gui::Point{xr - 1, 0}, {xr - 1, h});
  }
  return *this;
}

// Clears a cell between its ruling lines using the column's background, not a row's own colours.
// For x 100, width 80 and no shift the fill ends at 179, one pixel short of the one in DrawData.
kvXColumn& kvXColumn::ClearCell(double y, double lower, double height) {
  if (auto ps = oPS()) {
    const double bottom = y - lower;
    areaColour(ps, nColorBG);
    fill(ps, {aPos.x + 1, bottom + 2}, {aPos.x + aSize.w - 1 - nXShift, bottom + height - 1});
  }
  return *this;
}

// This covers the whole strip, frame lines included, so they have to be drawn again afterwards.
kvXColumn& kvXColumn::ClearBG() {
  if (auto ps = oPS()) {
    areaColour(ps, nColorBG);
    fill(ps, {aPos.x, 0}, {aPos.x + aSize.w, aSize.h});
  }
  return *this;
}

// Clears what lies above and below the rows: from y1 up to the top and from 0 up to y2. With
// height 200, y1 180 and y2 12 the band between 12 and 180 is left untouched.
kvXColumn& kvXColumn::RepaintOuterArea(double y1, double y2) {
  if (auto ps = oPS()) {
    areaColour(ps, nColorBG);
    fill(ps, {aPos.x, y1}, {aPos.x + aSize.w, aSize.h});
    fill(ps, {aPos.x, 0}, {aPos.x + aSize.w, y2});
  }
  return *this;
}

kvXColumn& kvXColumn::DrawPicture(int resourceId, gui::Point lowerLeft, gui::Point upperRight) {
  auto ps = oPS();
  if (!ps) return *this;
  gui::VygBitmap bitmap;
  if (!bitmap.load({}, resourceId)) return *this;
  // A square picture takes its width from the height of the box: from (100, 148) to (180, 161) the
  // height is 13, so it ends at x 113. Otherwise the whole bitmap is stretched over the full box.
  const double right = lSquare ? lowerLeft.x + (upperRight.y - lowerLeft.y) : upperRight.x;
  ps->bitmap(bitmap, {lowerLeft.x, lowerLeft.y, right, upperRight.y},
             std::array<double, 4>{0, 0, double(bitmap.xSize()), double(bitmap.ySize())});
  return *this;
}

// The column holds no row values, so the grid is asked to draw the row, limited by this column's
// position.
kvXColumn& kvXColumn::DrawRow(int row) {
  if (kvXGrid* g = asGrid(browse())) g->DrawRow(row, int(nColPos.numOr(0)));
  return *this;
}

}  // namespace vexa2::xgrid
