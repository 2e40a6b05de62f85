#pragma once
// Presentation parameters ({code, value} pairs), colour numbers and compound font names.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::gui {

namespace pp {
inline constexpr int Fg = 2;
inline constexpr int Bg = 4;
inline constexpr int HiliteFg = 6;
inline constexpr int HiliteBg = 8;
inline constexpr int DisabledFg = 10;
inline constexpr int Font = 15;
}  // namespace pp

// The value of the first pair with that code (callers append defaults at the end, so an
// earlier entry stays in force); NIL when none. A malformed list or pair is skipped.
Value findPresParam(const Value& pairs, int code);
// Sets the first pair with that code, or appends one; the array is changed in place (a NIL
// list becomes a fresh array).
void setPresParam(Value& pairs, int code, Value value);

// Colours: palette 0-15, RGB numbers (R + 256 G + 65536 B + 16777216) and negative system
// colours. The RGB of a number, nullopt for a number with no colour (unknown system colour).
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const Rgb&) const = default;
};
constexpr long RGB(int r, int g, int b) { return r + 256L * g + 65536L * b + 16777216L; }
std::optional<Rgb> colorRgb(long color);

// Compound font names: "points.Face[ Bold][ Italic]", e.g. "8.Arial", "9.Arial Bold".
struct FontSpec {
  double points = 0;     // 0: not given
  std::string face;      // as written, without the style words
  std::string family;    // the installed family it maps to
  bool bold = false;
  bool italic = false;
};
FontSpec parseFontName(std::string_view compoundName);
// The installed family for a face name: Arial, Helvetica, MS Sans Serif, System -> Liberation
// Sans; Courier (New) -> Liberation Mono; Times New Roman -> Liberation Serif; a face that is
// not installed -> Liberation Sans. "CE" suffixes are dropped.
std::string fontFamilyFor(std::string_view face);

// The runtime's numbered national texts the program reads its default font names from:
// 108 the bold style word (joined to a name: "10.Arial" + " Bold"), 109 the italic one,
// 114 the default label and entry font, 118 the dialog font, 119 the about box's heading,
// 122 the preview grid font, 126 the small page-foot font, 127 the standard list font,
// 128 the title font. "" for a number without a text.
std::string nationalText(int n);

}  // namespace platform::gui
