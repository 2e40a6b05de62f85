#pragma once
// The picture language: TRANSFORM and the parsing shared with the Get edit engine.
//
// A picture is an optional function part, "@" and letters up to the first blank, then the
// template. Function letters acted on:
//   K  the first typed key that is not a cursor key clears the buffer (Get engine);
//   R  template literals are shown but not stored: inserted between the characters of a
//      text, removed again by the Get's UnTransform;
//   D  a date in the run's date format (DTOC);
//   !  every character upper-cased;
//   B  a number left-aligned;  Z  a zero number shown as blanks.
// Other letters (and the width digits of "@S") are accepted and ignored.
// Template characters (placeholders):
//   9  digit (and sign in a number)      #  digit, blank or sign
//   X  any character                     !  any character, upper-cased
//   A  letter                            N  letter or digit
//   L  logical shown "T"/"F"             Y  logical shown "Y"/"N"
// In a numeric template the first "." marks the decimals and "," is a grouping sign shown
// only when a digit stands to its left; every other character is a literal.
// Numbers are right-aligned into the digit positions ("9", "#"), rounded to the template's
// decimals, the sign taking a digit position; a number that does not fit shows "*" in
// every position. Without a template a number shows as STR(n) with its carried width.
// Texts without "@R" put the template over the text (a literal covers the character at its
// position, a template shorter than the text cuts it); with "@R" the literals are inserted.
// Dates show as DTOC whatever the template; logicals as "T"/"F" (or per L/Y positions).

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

struct Picture {
  std::string text;       // the picture as given
  std::string functions;  // function letters, upper-cased, without "@" (e.g. "KR")
  std::u32string mask;    // the template, one code point per position (may be empty)

  bool has(char function) const { return functions.find(function) != std::string::npos; }
  bool clearOnFirstKey() const { return has('K'); }
  bool literalsInserted() const { return has('R'); }
  bool date() const { return has('D'); }
  bool upper() const { return has('!'); }
  std::string templateText() const;  // the template as UTF-8
};

Picture parsePicture(std::string_view picture);

// A template character that takes a character of the value (9 # X ! A N L Y).
bool isPlaceholder(char32_t c);
// A digit position of a numeric template (9 #).
inline bool isDigitPosition(char32_t c) { return c == U'9' || c == U'#'; }

std::string TRANSFORM(const Value& v, std::string_view picture);
std::string TRANSFORM(const Value& v, const Picture& picture);

// The template of the run's date format: "yyyy.mm.dd" -> "9999.99.99".
std::u32string dateMask();
// The numeric template STR(n) implies: "9" per position, "." where STR has its point
// (a number with width 8 and 2 decimals -> "99999.99").
std::string numberMask(const Value& n);
// The default display picture of a value: numbers numberMask(), dates "@D", logicals "L",
// anything else "".
std::string defaultPicture(const Value& v);
// The default picture of a field shape: N(8,2) -> "99999.99", N(5,0) -> "99999",
// D -> "@D", L -> "L", C and M -> "".
std::string defaultPicture(char type, int width, int decimals);

// The widest text a value of this shape shows, for sizing a column in a proportional font:
// every digit, and every blank or sign a digit may take, becomes "0" (the fonts used draw
// all digits equally wide, a blank narrower). A number counts as the picture (or STR)
// shows it, a date as the run's date format, a text only when it is made of digits and
// number signs (a formatted amount, a year, a time), without its trailing blanks. Empty
// for anything else: ordinary texts keep the width their column was given.
std::string widestShape(const Value& v, std::string_view picture = {});

}  // namespace platform
