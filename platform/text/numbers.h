#pragma once
// Numbers as the runtime formats and reads them. Rounding is half away from zero after a
// small relative epsilon correction (so 2.675 -> 2.68).

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

double ROUND(double x, int decimals);
double INT(double x);  // toward zero
// Right-aligned in width, rounded to decimals, blank-padded; all "*" when it does not fit.
std::string STR(double x, int width, int decimals = 0);
// STR with the width and decimals a number value carries (field numbers their field's,
// other integers 10 positions, other numbers 10 + point + decimals).
std::string STR(const Value& n);
std::string STRZERO(double x, int width, int decimals = 0);
// Leading blanks, optional sign, digits and one "."; stops at the first other character.
// The result carries the decimals written in the text.
Value VAL(std::string_view text);
double valNumber(std::string_view text);
// LTRIM(STR(n)): the default number-to-text conversion.
std::string numToText(const Value& n);

}  // namespace platform
