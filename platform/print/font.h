#pragma once
// Fonts by compound name ("8.Arial", "10.Times New Roman Bold", "12.Courier New"), mapped to
// the metric-compatible Liberation families. A font is a value: a presentation space takes
// a copy when it is set, so changing bold or italic on a font afterwards needs setFont again.

#include <string>
#include <string_view>

class QFont;

namespace platform::print {

class Font {
 public:
  Font() = default;
  // "points.Face[ Bold][ Italic]"; "CE" face suffixes are dropped. A name without the size
  // part keeps the current size.
  explicit Font(std::string_view compoundName);
  void setCompoundName(std::string_view compoundName);
  std::string compoundName() const;

  // The face as the program names it ("Arial") and the installed family it maps to.
  const std::string& familyName() const { return face_; }
  void setFamilyName(std::string_view face);
  std::string generic() const;

  double nominalPointSize() const { return points_; }
  void setNominalPointSize(double points) { points_ = points; }

  bool bold = false;
  bool italic = false;
  bool underscore = false;
  bool strikeOut = false;
  // Requested average character width and cell height in the units of the presentation
  // space it is used on (0: from the point size). A width narrower than the face's own
  // condenses the characters (the condensed fixed-pitch print of text lists).
  double width = 0;
  double height = 0;
  // Code page number: kept for the program, ignored (texts are Unicode here).
  int codePage = 0;

  bool operator==(const Font&) const = default;

 private:
  std::string face_ = "Arial";
  double points_ = 10;
};

// The installed family for a face: Arial, Helvetica, Helv, MS Sans Serif, System ->
// Liberation Sans; Courier, Courier New -> Liberation Mono; Times New Roman, Times ->
// Liberation Serif; another face as itself when it is installed, else Liberation Sans.
std::string fontFamilyFor(std::string_view face);

// The fixed-pitch fonts of character lists, by size class (nominal 8, 12 and 16 points).
Font smallFixedFont();
Font mediumFixedFont();
Font largeFixedFont();

}  // namespace platform::print
