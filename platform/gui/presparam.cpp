/*
 * Looks up and edits lists of {code, value} pairs and turns colour numbers and compound font names
 * into Qt objects. Colours and font families come from the printing side's own functions, so a
 * window and a printed page agree. A font name goes through parseFontName(), which splits it into
 * size, style and family, before qtFont() builds the font.
 */
#include "platform/gui/presparam.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <array>
#include <cctype>

#include "platform/gui/qtconv.h"
#include "platform/print/pres.h"

namespace platform::gui {

Value findPresParam(const Value& pairs, int code) {
  if (!pairs.isArray()) return {};
  for (const Value& p : pairs.items()) {
    if (!p.isArray() || p.items().size() < 2) continue;
    const Value& c = p.items()[0];
    if (c.isNumber() && int(c.num()) == code) return p.items()[1];
  }
  return {};
}

void setPresParam(Value& pairs, int code, Value value) {
  // Anything that is not an array, NIL included, is dropped for a fresh list.
  if (!pairs.isArray()) pairs = Value::array();
  for (Value& p : pairs.items()) {
    if (!p.isArray() || p.items().size() < 2) continue;
    const Value& c = p.items()[0];
    if (c.isNumber() && int(c.num()) == code) {
      p.items()[1] = std::move(value);
      return;
    }
  }
  pairs.items().push_back(Value::array({Value(code), std::move(value)}));
}

namespace {

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Expects word in lower case and cuts it off s together with the space before it; a face that is
// just "Bold" stays whole.
bool endsWithWord(std::string& s, std::string_view word) {
  if (s.size() < word.size() + 1) return false;
  const std::string tail = lower(std::string_view(s).substr(s.size() - word.size()));
  if (tail != word || s[s.size() - word.size() - 1] != ' ') return false;
  s.resize(s.size() - word.size() - 1);
  return true;
}

}  // namespace

// One colour table for windows and printed pages: the presentation spaces' own.
std::optional<Rgb> colorRgb(long color) {
  const QColor c = print::colorOf(color);
  if (!c.isValid()) return std::nullopt;
  return Rgb{c.red(), c.green(), c.blue()};
}

QColor qtColor(long color) {
  const auto rgb = colorRgb(color);
  return rgb ? QColor(rgb->r, rgb->g, rgb->b) : QColor();
}

FontSpec parseFontName(std::string_view name) {
  FontSpec f;
  std::size_t i = 0;
  while (i < name.size() && (std::isdigit(static_cast<unsigned char>(name[i])) || name[i] == ',')) ++i;
  // Without a digit and a dot in front, as in "Arial", the whole name is the face and points stays
  // 0.
  if (i < name.size() && name[i] == '.' && i > 0) {
    f.points = std::atof(std::string(name.substr(0, i)).c_str());
    name.remove_prefix(i + 1);
  }
  std::string face(name);
  while (!face.empty() && face.back() == ' ') face.pop_back();
  // Repeats until a pass strips nothing, so the words may stand in any order: "Arial Bold CE"
  // loses CE in the first pass and Bold in the second.
  for (bool more = true; more;) {
    more = false;
    if (endsWithWord(face, "bold")) f.bold = more = true;
    if (endsWithWord(face, "italic")) f.italic = more = true;
    if (endsWithWord(face, "ce")) more = true;
  }
  f.face = face;
  f.family = fontFamilyFor(face);
  return f;
}

// Windows and printed pages map face names to installed families by one rule.
std::string fontFamilyFor(std::string_view face) { return print::fontFamilyFor(face); }

QFont qtFont(std::string_view compoundName) {
  const FontSpec s = parseFontName(compoundName);
  QFont font(QString::fromStdString(s.family));
  // With no size given the font keeps Qt's default size; setPointSizeF() accepts only positive
  // values.
  if (s.points > 0) font.setPointSizeF(s.points);
  font.setBold(s.bold);
  font.setItalic(s.italic);
  return font;
}

std::string nationalText(int n) {
  switch (n) {
    case 108: return " Bold";
    case 109: return " Italic";
    case 114: return "8.Arial";
    case 118: return "8.Arial";
    case 119: return "12.Arial";
    case 122: return "9.Courier New";
    case 126: return "7.Arial";
    case 127: return "10.Arial";
    case 128: return "14.Arial";
    default: return {};
  }
}

}  // namespace platform::gui
