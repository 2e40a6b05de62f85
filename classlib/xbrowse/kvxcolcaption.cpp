/*
 * Draws the one- or two-line captions of a grid column, with a raised frame for the header and a
 * sunken one for the footer. The caption given beforehand waits in uCaption until create passes it
 * to SetCaption, which splits it into aText, the lines that are painted. Draw paints background
 * and frame and ends with DrawCaption. Once the status is 1, a new text, font or colour calls
 * DrawCaption alone, which repaints only the area inside the frame. Heights count upwards from the
 * bottom edge.
 */
#include "classlib/xbrowse/kvxcolcaption.h"

#include <cmath>

#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/text/numbers.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// The desktop scheme's frame colours and the standard black.
constexpr long Black = 1, FootTop = -51, Shadow = -52, Light = -55;

void areaColour(const gui::PresSpacePtr& ps, const Value& colour) {
  // A colour that is not a number is passed as NIL.
  ps->setAttrArea(Value::array({colour.isNumber() ? colour : Value(), Value(), Value(), Value(), Value(0)}));
}
void lineColour(const gui::PresSpacePtr& ps, long colour) {
  ps->setAttrLine(Value::array({Value(colour), Value(), Value(), Value(0)}));
}
void line(const gui::PresSpacePtr& ps, double x1, double y1, double x2, double y2) {
  ps->line(gui::Point{x1, y1}, {x2, y2});
}

}  // namespace

kvXColCaption::kvXColCaption(const Value& parent, const Value& owner, const Value& pos, const Value& size,
                             const Value& presParam, const Value& visible)
    : kvXCol(parent, owner, pos, size, presParam, visible) {
  // These assignments run after the base constructor, so they replace any colours it has set.
  nColorBG = Value(-53);
  nColorFG = Value(-58);
}

// Stores the text for the next create and returns the previous one. Nothing is redrawn, and a
// value that is neither text nor number is ignored.
Value kvXColCaption::caption(const Args& a) {
  Value before = uCaption;
  if (a.count() > 0 && (a[0].isText() || a[0].isNumber())) uCaption = a[0];
  return before;
}

// The line height DrawCaption places its text by. A change shows at the next drawing.
Value kvXColCaption::CharHeight(const Args& a) {
  Value before(nCharHeight);
  if (a.count() > 0 && a[0].isNumber()) nCharHeight = a[0].num();
  return before;
}

// Returns the previous caption in the form it was given: two lines joined again by ";", a number
// as a number. Any argument but text or a number only asks for it.
Value kvXColCaption::SetCaption(const Value& text) {
  Value before("");
  if (!aText.empty()) {
    if (aText.size() == 2) before = Value(aText[0] + ";" + aText[1]);
    else if (lNumeric) before = Value(platform::valNumber(aText[0]));
    else before = Value(aText[0]);
  }
  if (text.isNumber()) {
    aText = {platform::numToText(text)};
    lNumeric = true;
  } else if (text.isText()) {
    const std::string& s = text.text();
    const auto p = s.find(';');
    // Only the first semicolon divides: "Net;Price;EUR" gives the lines "Net" and "Price;EUR".
    aText = p == std::string::npos ? std::vector<std::string>{s}
                                   : std::vector<std::string>{s.substr(0, p), s.substr(p + 1)};
    lNumeric = false;
  } else {
    return before;
  }
  if (nStatus == 1) DrawCaption();
  return before;
}

kvXColCaption& kvXColCaption::create(const Value& parent) {
  // Runs ahead of Create, so the lines are ready for the first drawing.
  SetCaption(uCaption);
  kvXCol::Create(parent);
  return *this;
}

std::string kvXColCaption::setFontCompoundName(const Value& font, const Value& redraw) {
  std::string before = kvXCol::setFontCompoundName(font, redraw);
  // Only an explicit false holds back the redraw; an empty font name does not cause one either.
  const bool draw = !redraw.isLogical() || redraw.logical();
  if (nStatus == 1 && draw && font.isText() && !font.text().empty()) DrawCaption();
  return before;
}

Value kvXColCaption::setColorFG(const Args& a) {
  Value before = kvXCol::setColorFG(a);
  // A call without a number leaves the painted caption alone.
  if (nStatus == 1 && a.count() > 0 && a[0].isNumber()) DrawCaption();
  return before;
}

Value kvXColCaption::setColorBG(const Args& a) {
  Value before = kvXCol::setColorBG(a);
  if (nStatus == 1 && a.count() > 0 && a[0].isNumber()) DrawCaption();
  return before;
}

kvXColCaption& kvXColCaption::DrawCaption() {
  auto ps = oPS();
  if (!ps) return *this;
  if (!oFont) CreateFont();
  ps->setFont(cFont);
  const auto box = innerBox();
  areaColour(ps, nColorBG);
  // Wipes the old text. The box stops short of the frame lines, so they need not be drawn again.
  ps->box({box[0], box[1]}, {box[2], box[3]}, gui::gra::Fill);
  // The anchor follows the column's cell: its right end, its middle, or 4 pixels in.
  const int align = int(Alignment().numOr());
  auto column = std::dynamic_pointer_cast<kvXColumn>(oParent.lock());
  // Without a column as parent, the caption's own position and width serve. For a column at 100
  // with cells 75 wide, right alignment anchors at 175 and centring at 137.
  const double colX = column ? column->currentPos().x : aPos.x;
  const double cellWidth = column ? column->CellWidth().numOr() : aSize.w;
  double anchor = aPos.x + 4;
  int hAlign = gui::gra::AlignLeft;
  if (align == 2) {
    anchor = colX + cellWidth;
    hAlign = gui::gra::AlignRight;
  } else if (align == 1) {
    anchor = colX + platform::INT(cellWidth / 2);
    hAlign = gui::gra::AlignCenter;
  }
  BeginDraw();
  ps->setAttrString(Value::array({nColorFG.isNumber() ? nColorFG : Value(), Value(), Value(), Value(), Value(),
                                  Value(), Value(), Value(), Value(hAlign)}));
  // Rounds half the height to a whole pixel, halves going up: 20 gives 10, 21 gives 11.
  const double middle = std::floor(aSize.h / 2 + 0.5);
  if (aText.size() == 1) {
    // With a height of 20 and characters of 12, the line stands at 10 - 6 + 2 = 6.
    ps->stringAt({anchor, middle - nCharHeight / 2 + 2}, aText[0]);
  } else if (aText.size() == 2) {
    // With a height of 40 and characters of 14, the first line stands at 20 + 3 = 23 and the
    // second at 6 plus the lift.
    ps->stringAt({anchor, middle + (middle - nCharHeight) / 2}, aText[0]);
    ps->stringAt({anchor, middle - nCharHeight + secondLineLift()}, aText[1]);
  }
  EndDraw();
  return *this;
}

std::array<double, 4> kvXColHeader::innerBox() const {
  // For x 100, width 80 and height 20 this is 102, 4 to 178, 17, inside both the outline and the
  // relief.
  return {aPos.x + 2, 4, aPos.x + aSize.w - 2, aSize.h - 3};
}

std::array<double, 4> kvXColFooter::innerBox() const {
  // Reaches lower and one pixel further right than the header's box, as the footer has no outline.
  return {aPos.x + 2, 1, aPos.x + aSize.w - 1, aSize.h - 3};
}

kvXColHeader& kvXColHeader::Draw() {
  auto ps = oPS();
  if (!ps) return *this;
  const double x = aPos.x, x2 = aPos.x + aSize.w, h = aSize.h;
  areaColour(ps, nColorBG);
  ps->box({x, 0}, {x2, h}, gui::gra::Fill);
  lineColour(ps, Black);
  // The outline goes on before the relief, which lies one pixel inside it: at a height of 20 the
  // outline's top is at 19 and the light line at 18.
  ps->box({x, 0}, {x2, h - 1}, gui::gra::Outline);
  // Raised: shadow at the bottom and right, light at the top and left.
  lineColour(ps, Shadow);
  line(ps, x + 1, 1, x2 - 1, 1);
  line(ps, x2 - 1, 1, x2 - 1, h - 2);
  lineColour(ps, Light);
  line(ps, x2 - 2, h - 2, x + 1, h - 2);
  line(ps, x + 1, h - 2, x + 1, 1);
  // The caption must come last, because the background fill would cover it.
  DrawCaption();
  return *this;
}

kvXColFooter& kvXColFooter::Draw() {
  auto ps = oPS();
  if (!ps) return *this;
  const double x = aPos.x, x2 = aPos.x + aSize.w, h = aSize.h;
  areaColour(ps, nColorBG);
  ps->box({x, 0}, {x2, h}, gui::gra::Fill);
  // Sunken: shadow at the top and left, light at the bottom and right.
  lineColour(ps, FootTop);
  // Two lines make the upper edge: this one at the very top and the shadow one pixel below.
  line(ps, x, h - 1, x2, h - 1);
  lineColour(ps, Shadow);
  line(ps, x2 - 1, h - 2, x, h - 2);
  line(ps, x, h - 2, x, 0);
  lineColour(ps, Light);
  line(ps, x + 1, 0, x2, 0);
  line(ps, x2, 0, x2, h - 2);
  DrawCaption();
  return *this;
}

const platform::ClassInfo& kvXColCaption::staticClassInfo() {
  // Naming the base's class info here makes sure it is built before this one.
  static const platform::ClassInfo& info = platform::ClassDef("kvXColCaption", {&kvXCol::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& kvXColHeader::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvXColHeader", {&kvXColCaption::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& kvXColFooter::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvXColFooter", {&kvXColCaption::staticClassInfo()}).done();
  return info;
}

}  // namespace vexa2::xgrid
