#include "classlib/xbrowse/kvxcolcaption.h"

#include <cmath>

#include "classlib/appsvc/textsplit.h"
#include "classlib/xcolumn/textplace.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

Value kvXColCaption::caption(const Args& a) {
  Value before = cCaption;
  if (a.count() > 0 && (a[0].isText() || a[0].isNumber())) cCaption = a[0];
  return before;
}

Value kvXColCaption::CharHeight(const Args& a) {
  Value before(nCharHeight);
  if (a.count() > 0 && a[0].isNumber()) nCharHeight = a[0].num();
  return before;
}

void kvXColCaption::splitLines() {
  const std::string text = cCaption.isNumber() ? std::to_string(long(cCaption.num())) : cCaption.textOr();
  aLines = ASTREXTRACT(text, ";", 0);
}

kvXColCaption& kvXColCaption::SetCaption(const Value& text) {
  if (!text.isText() && !text.isNumber()) return *this;
  cCaption = text;
  splitLines();
  if (nStatus == 1) DrawCaption();
  return *this;
}

kvXColCaption& kvXColCaption::create(const Value& parent) {
  splitLines();
  kvXCol::Create(parent);
  return *this;
}

std::string kvXColCaption::setFontCompoundName(const Value& font, const Value& create) {
  std::string before = kvXCol::setFontCompoundName(font, create);
  if (nStatus == 1 && font.isText() && !font.text().empty()) DrawCaption();
  return before;
}

Value kvXColCaption::setColorFG(const Args& a) {
  Value before = kvXCol::setColorFG(a);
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
  BeginDraw();
  if (nColorBG.isNumber()) {
    gui::GraSetColor(ps, long(nColorBG.num()));
    ps->box({aPos.x + 1, 0}, {aPos.x + aSize.w, aSize.h}, gui::gra::Fill);
  }
  gui::GraSetColor(ps, nColorFG.isNumber() ? std::optional<long>(long(nColorFG.num())) : std::nullopt);
  // The lines stand one character height apart, the block centred in the cell's height.
  const double lineHeight = nCharHeight > 0 ? nCharHeight : oFont->Height();
  const double block = lineHeight * double(aLines.size());
  double top = aSize.h - std::floor((aSize.h - block) / 2);
  for (const std::string& line : aLines) {
    top -= lineHeight;
    const double x = placeText(*ps, line, aPos.x, aSize.w, int(Alignment().numOr()));
    ps->stringAt({x, top + oFont->baseLine()}, line);
  }
  EndDraw();
  return *this;
}

const platform::ClassInfo& kvXColCaption::staticClassInfo() {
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
