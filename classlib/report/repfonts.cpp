// The engine's font table, the standard font and the reference character.

#include <cctype>

#include "classlib/report/repdesign.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/window.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;
using platform::gui::VygFont;

// Keeps oCalcPS and _oPS, with curCalc_ and curPS_, on the same font. A null font changes nothing;
// a space that does not exist is skipped, but its font pointer is recorded all the same.
void kvRepDesign::makeCurrent(const RepFontPtr& f) {
  if (!f) return;
  curCalc_ = f;
  if (oCalcPS) oCalcPS->setFont(f->settings);
  curPS_ = f;
  if (_oPS) _oPS->setFont(f->settings);
}

namespace {

// The point size of a style text holding "pointsize": the number that the text between
// the last "+" before the first "." and that "." begins with; 0 when there is none.
double pointSizeOf(const std::string& style) {
  const auto dot = style.find('.');
  if (dot == std::string::npos) return 0;
  const auto plus = style.rfind('+', dot);
  std::size_t i = plus == std::string::npos ? 0 : plus + 1;
  while (i < dot && style[i] == ' ') ++i;
  double n = 0;
  bool any = false;
  for (; i < dot && std::isdigit(static_cast<unsigned char>(style[i])); ++i) {
    n = n * 10 + (style[i] - '0');
    any = true;
  }
  return any ? n : 0;
}

}  // namespace

// An object is handed back as the same font, not a copy, and gives null when it is no VygFont. An
// array is read as family name and style text.
RepFontPtr kvRepDesign::CreateFont(const Value& fontDef) {
  if (fontDef.isText()) return std::make_shared<VygFont>(fontDef.text());
  if (fontDef.isObject()) return std::dynamic_pointer_cast<VygFont>(fontDef.object());
  if (!fontDef.isArray()) return nullptr;
  auto font = std::make_shared<VygFont>();
  auto& items = fontDef.items();
  if (!items.empty() && items[0].isText()) font->settings.setFamilyName(items[0].text());
  if (items.size() >= 2) {
    const std::string style = platform::LOWER(items[1].textOr());
    // The lower-case style is also stored back into the items of fontDef, so the definition itself
    // changes here.
    items[1] = Value(style);
    auto has = [&](const char* word) { return style.find(word) != std::string::npos; };
    font->settings.bold = has("bold");
    font->settings.italic = has("italic");
    font->settings.underscore = has("underscore");
    font->settings.strikeOut = has("strikeout");
    // Without "pointsize" the size comes from the standard font. With it but without a readable
    // number, the new font keeps the size it was constructed with.
    if (has("pointsize")) {
      if (const double pts = pointSizeOf(style); pts > 0) font->settings.setNominalPointSize(pts);
    } else if (oDefFont) {
      font->settings.setNominalPointSize(oDefFont->nominalPointSize());
    }
  }
  return font;
}

RepFontPtr kvRepDesign::AddFont(const Value& nID, const Value& fontDef) {
  // Ids start above 0, because 0 stands for the standard font in GetFont and SelectFont and -1
  // marks its entry in the table. An id already present has its entry replaced.
  if (!nID.isNumber() || nID.num() <= 0) return nullptr;
  RepFontPtr font = CreateFont(fontDef);
  auto [table, avg] = CreateCharRef(font);
  for (auto& e : aFont) {
    if (e.id == nID.num()) {
      e.font = font;
      e.refTable = std::move(table);
      e.averageWidth = avg;
      return font;
    }
  }
  aFont.push_back(FontEntry{nID.num(), font, std::move(table), avg});
  return font;
}

RepFontPtr kvRepDesign::GetFont(const Value& nID) const {
  if (!nID.isNumber() || nID.num() == 0) return oDefFont;
  for (const auto& e : aFont)
    if (e.id == nID.num()) return e.font;
  return nullptr;
}

// Answers the font that was current before the call. An unknown id, or an object that is no
// VygFont, leaves the current font alone.
RepFontPtr kvRepDesign::SelectFont(const Value& x) {
  RepFontPtr prev = curPS_;
  if (x.isObject()) {
    if (auto f = std::dynamic_pointer_cast<VygFont>(x.object())) makeCurrent(f);
  } else if (!x.isNumber() || x.num() == 0) {
    makeCurrent(oDefFont);
  } else {
    for (const auto& e : aFont)
      if (e.id == x.num()) {
        makeCurrent(e.font);
        break;
      }
  }
  return prev;
}

RepFontPtr kvRepDesign::StandardFont(const Value& fontDef) {
  if (!fontDef.isText() && !fontDef.isArray() && !fontDef.isObject()) return oDefFont;
  RepFontPtr font = CreateFont(fontDef);
  if (!font) return oDefFont;
  // The order matters: GetRefCharWidth searches the table for the entry whose font is curPS_, so
  // the font must be current and its entry stored before nXDist is taken. aFont must already hold
  // an element, as front() needs one.
  oDefFont = font;
  makeCurrent(oDefFont);
  auto [table, avg] = CreateCharRef(oDefFont);
  aFont.front() = FontEntry{-1, oDefFont, std::move(table), avg};
  nXDist = GetRefCharWidth(Value(cRefChar));
  return oDefFont;
}

RepFontPtr kvRepDesign::FontSelectDialog() {
  platform::gui::VygFontDialog dlg;
  if (curPS_) dlg.familyName = curPS_->familyName();
  dlg.displayMode = 2;
  const auto chosen = dlg.display(platform::gui::SetAppFocus());
  if (!chosen) return nullptr;
  return std::make_shared<VygFont>(*chosen);
}

std::pair<std::vector<std::pair<char, double>>, double> kvRepDesign::CreateCharRef(const RepFontPtr& font) {
  std::vector<std::pair<char, double>> table;
  if (!font || !_oPS) return {table, 0};
  table.reserve(36);
  // The font of _oPS is swapped for the measuring and put back at the end; otherwise later output
  // would appear in the measured font.
  const platform::print::Font kept = _oPS->font();
  _oPS->setFont(font->settings);
  auto measure = [&](char c) {
    const auto box = _oPS->queryTextBox(std::string(1, c));
    table.emplace_back(c, box[2].x - box[0].x);
  };
  for (char c = '0'; c <= '9'; ++c) measure(c);
  for (char c = 'A'; c <= 'Z'; ++c) measure(c);
  const double avg = _oPS->fontMetrics().averageWidth;
  _oPS->setFont(kept);
  return {table, avg};
}

double kvRepDesign::GetRefCharWidth(const Value& c) const {
  // The tables hold digits and capitals, hence the upper case. Longer texts, characters outside
  // the table and zero widths all fall back to nXDist.
  const std::string ch = platform::UPPER(c.isText() ? c.text() : cRefChar);
  if (ch.size() == 1) {
    for (const auto& e : aFont) {
      if (!curPS_ || e.font != curPS_) continue;
      for (const auto& [k, w] : e.refTable)
        if (k == ch[0]) return w != 0 ? w : nXDist;
      break;
    }
  }
  return nXDist;
}

}  // namespace vexa2
