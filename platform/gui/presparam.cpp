#include "platform/gui/presparam.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <array>
#include <cctype>

#include "platform/gui/qtconv.h"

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

constexpr std::array<Rgb, 16> kPalette{{
    {255, 255, 255},  // 0 white
    {0, 0, 0},        // 1 black
    {0, 0, 255},      // 2 blue
    {255, 0, 0},      // 3 red
    {255, 0, 255},    // 4 pink
    {0, 255, 0},      // 5 green
    {0, 255, 255},    // 6 cyan
    {255, 255, 0},    // 7 yellow
    {128, 128, 128},  // 8 dark grey
    {0, 0, 128},      // 9 dark blue
    {128, 0, 0},      // 10 dark red
    {128, 0, 128},    // 11 dark pink
    {0, 128, 0},      // 12 dark green
    {0, 128, 128},    // 13 dark cyan
    {128, 128, 0},    // 14 brown
    {192, 192, 192},  // 15 pale grey
}};

// System colours: the palette role that stands for each.
bool systemRole(long color, QPalette::ColorRole& role) {
  switch (color) {
    case -2: case -34: case -6: role = QPalette::Window; return true;
    case -11: case -17: role = QPalette::WindowText; return true;
    case -12: case -47: role = QPalette::Base; return true;
    case -13: role = QPalette::Mid; return true;
    case -22: role = QPalette::Midlight; return true;
    case -26: case -29: role = QPalette::Text; return true;
    case -30: case -32: role = QPalette::Highlight; return true;
    case -33: role = QPalette::HighlightedText; return true;
    case -40: case -53: role = QPalette::Button; return true;
    case -51: role = QPalette::Shadow; return true;
    case -52: role = QPalette::Dark; return true;
    case -55: role = QPalette::Light; return true;
    case -56: role = QPalette::ToolTipText; return true;
    case -57: role = QPalette::ToolTipBase; return true;
    case -58: role = QPalette::ButtonText; return true;
    default: return false;
  }
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool endsWithWord(std::string& s, std::string_view word) {
  if (s.size() < word.size() + 1) return false;
  const std::string tail = lower(std::string_view(s).substr(s.size() - word.size()));
  if (tail != word || s[s.size() - word.size() - 1] != ' ') return false;
  s.resize(s.size() - word.size() - 1);
  return true;
}

}  // namespace

std::optional<Rgb> colorRgb(long color) {
  if (color >= 0 && color < 16) return kPalette[std::size_t(color)];
  if (color >= 16777216 && color < 2 * 16777216L) {
    const long v = color - 16777216;
    return Rgb{int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255)};
  }
  QPalette::ColorRole role;
  if (color < 0 && systemRole(color, role)) {
    const QPalette pal = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                             ? QGuiApplication::palette()
                             : QPalette();
    const QColor c = pal.color(QPalette::Active, role);
    return Rgb{c.red(), c.green(), c.blue()};
  }
  return std::nullopt;
}

QColor qtColor(long color) {
  const auto rgb = colorRgb(color);
  return rgb ? QColor(rgb->r, rgb->g, rgb->b) : QColor();
}

FontSpec parseFontName(std::string_view name) {
  FontSpec f;
  std::size_t i = 0;
  while (i < name.size() && (std::isdigit(static_cast<unsigned char>(name[i])) || name[i] == ',')) ++i;
  if (i < name.size() && name[i] == '.' && i > 0) {
    f.points = std::atof(std::string(name.substr(0, i)).c_str());
    name.remove_prefix(i + 1);
  }
  std::string face(name);
  while (!face.empty() && face.back() == ' ') face.pop_back();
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

std::string fontFamilyFor(std::string_view face) {
  std::string f = lower(face);
  endsWithWord(f, "ce");
  if (f == "arial" || f == "helvetica" || f == "helv" || f == "ms sans serif" || f == "system" ||
      f.empty())
    return "Liberation Sans";
  if (f == "courier" || f == "courier new") return "Liberation Mono";
  if (f == "times new roman" || f == "times") return "Liberation Serif";
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      QFontDatabase::families().contains(QString::fromStdString(std::string(face)), Qt::CaseInsensitive))
    return std::string(face);
  return "Liberation Sans";
}

QFont qtFont(std::string_view compoundName) {
  const FontSpec s = parseFontName(compoundName);
  QFont font(QString::fromStdString(s.family));
  if (s.points > 0) font.setPointSizeF(s.points);
  font.setBold(s.bold);
  font.setItalic(s.italic);
  return font;
}

}  // namespace platform::gui
