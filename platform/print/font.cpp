/*
 * Splits names such as "12.Courier New Bold" into size, face and style flags, writes such names
 * out, and picks the family a face is drawn with. The face is stored as the program gave it, less
 * its style and CE words; generic() maps it to a family anew at each call.
 */
#include "platform/print/font.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

#include <cctype>
#include <cstdlib>

namespace platform::print {

namespace {

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Removes a trailing " word" (any case); true when it was there.
bool dropWord(std::string& s, std::string_view word) {
  // The extra character is the space before the word: a face that is just "Bold" keeps its name.
  // The word must be passed in lower case, since only s is lowered.
  if (s.size() < word.size() + 1) return false;
  if (lower(std::string_view(s).substr(s.size() - word.size())) != word ||
      s[s.size() - word.size() - 1] != ' ')
    return false;
  s.resize(s.size() - word.size() - 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return true;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

Font::Font(std::string_view compoundName) { setCompoundName(compoundName); }

void Font::setCompoundName(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size() && (std::isdigit(static_cast<unsigned char>(name[i])) || name[i] == ',')) ++i;
  // Digits count as a size only with a dot after them. The comma is the decimal mark here, so
  // "8,5.Arial" gives 8.5 points; a size of 0 is dropped and the current one kept.
  if (i > 0 && i < name.size() && name[i] == '.') {
    std::string num(name.substr(0, i));
    for (char& c : num)
      if (c == ',') c = '.';
    const double pts = std::atof(num.c_str());
    if (pts > 0) points_ = pts;
    name.remove_prefix(i + 1);
  }
  std::string face = trimmed(name);
  // A name without style words switches both flags off; underscore and strikeOut keep their
  // values.
  bold = italic = false;
  // Words come off the end only, so passes repeat until one removes nothing: "Arial Bold Italic"
  // loses Italic in the first pass and Bold in the second.
  for (bool more = true; more;) {
    more = false;
    if (dropWord(face, "bold")) bold = more = true;
    if (dropWord(face, "italic")) italic = more = true;
    if (dropWord(face, "ce")) more = true;
  }
  if (!face.empty()) face_ = face;
}

std::string Font::compoundName() const {
  std::string pts = std::to_string(points_);
  // "10.000000" -> "10", "8.500000" -> "8.5"
  while (pts.find('.') != std::string::npos && (pts.back() == '0' || pts.back() == '.')) {
    // The loop runs only while a dot is left, so "10." ends as "10" and keeps the zero of the ten.
    const bool dot = pts.back() == '.';
    pts.pop_back();
    if (dot) break;
  }
  std::string s = pts + "." + face_;
  if (bold) s += " Bold";
  if (italic) s += " Italic";
  return s;
}

void Font::setFamilyName(std::string_view face) {
  std::string f = trimmed(face);
  dropWord(f, "ce");
  if (!f.empty()) face_ = f;
}

std::string Font::generic() const { return fontFamilyFor(face_); }

std::string fontFamilyFor(std::string_view face) {
  std::string f = lower(trimmed(face));
  dropWord(f, "ce");
  if (f.empty() || f == "arial" || f == "helvetica" || f == "helv" || f == "ms sans serif" ||
      f == "system")
    return "Liberation Sans";
  if (f == "courier" || f == "courier new") return "Liberation Mono";
  if (f == "times new roman" || f == "times") return "Liberation Serif";
  // Qt's font list needs a GUI application; without one an unlisted face becomes Liberation Sans.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      QFontDatabase::families().contains(QString::fromStdString(trimmed(face)), Qt::CaseInsensitive))
    return trimmed(face);
  return "Liberation Sans";
}

Font smallFixedFont() { return Font("8.Courier New"); }
Font mediumFixedFont() { return Font("12.Courier New"); }
Font largeFixedFont() { return Font("16.Courier New"); }

}  // namespace platform::print
