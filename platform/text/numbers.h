#pragma once
// Numbers as the runtime formats and reads them. Rounding is half away from zero after a
// small relative epsilon correction (so 2.675 -> 2.68, 1.005 -> 1.01).
//
// Display metadata. A number value may carry a width and decimals (Value::numWidth(),
// Value::numDecimals()); STR without a width and the default pictures use them:
//   - a number read from an N field carries the field's width and decimals;
//   - width 0 means no width is carried: the whole part takes 10 positions (20 from
//     10^10 up or from -10^9 down), then, when the number carries decimals or is not an
//     integer, a point and the decimals; a non-integer that carries no decimals takes
//     the run setting `settings().decimals()` (2).
// The decimals of computed numbers (numberResult below, applied by the evaluator):
//   VAL          the decimals written in the text ("1.50" -> 2);
//   + - %        the larger of the operands' decimals;
//   *            the sum of the operands' decimals;
//   / and ^      the run setting `settings().decimals()`.
// A computed number never carries a width.

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

double ROUND(double x, int decimals);  // decimals may be negative: ROUND(1234, -2) = 1200
double INT(double x);                  // toward zero
// Right-aligned in width, rounded to decimals, blank-padded; all "*" when it does not fit.
// A width below 1 takes the default width of a number without carried metadata.
std::string STR(double x, int width, int decimals = 0);
// STR(x, width, decimals) for a width of at least 1, written into out's width bytes (a
// table field); false, with nothing written, where STR gives stars.
bool strInto(char* out, double x, int width, int decimals);
// STR with the width and decimals a number value carries (see above). Not a number: "".
std::string STR(const Value& n);
// STR with leading zeros; a negative number has its "-" first: STRZERO(-5, 4) = "-005".
std::string STRZERO(double x, int width, int decimals = 0);
// Leading blanks, optional sign, digits and one "."; stops at the first other character.
// The result carries the decimals written in the text and no width.
Value VAL(std::string_view text);
double valNumber(std::string_view text);
// LTRIM(STR(n)): the default number-to-text conversion.
std::string numToText(const Value& n);

// The width and decimals STR(n) uses for a number value.
void numberDisplay(const Value& n, int& width, int& decimals);
// The result v of "a op b" with the decimals of the rule above; op is one of + - * / % ^.
Value numberResult(double v, const Value& a, const Value& b, char op);

}  // namespace platform
