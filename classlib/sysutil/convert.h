#pragma once
// Value conversions that accept any value and never raise an error: a type a function
// does not handle gives its neutral result ("", false, 0).

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace vexa2 {

// The number's text without leading blanks: the default conversion, or with the given
// decimals.
std::string NTRIM(const platform::Value& n, std::optional<int> decimals = std::nullopt);
std::string NTRIM(double n, std::optional<int> decimals = std::nullopt);
// The value is an object that may be used: an object whose Status is 1 (a created window
// part) or that is no window part at all.
bool ISOBJECTEX(const platform::Value& v);
// Text of a value: numbers as NTRIM (decimals only for numbers), logicals ".T."/".F.",
// dates in the run's date format, texts as they are; anything else "".
std::string ASSTRING(const platform::Value& v, std::optional<int> decimals = std::nullopt);
// NTRIM of n padded on the left to width with fill (a blank when empty).
std::string STRINGNUMBER(double n, long width, std::string_view fill = " ");
// Logical of a value: the number 1, the texts "T" and ".T." in any case, a logical itself.
bool CASTL(const platform::Value& v);
// Number of a value: numbers, logicals as 1/0, the leading number of a text; else 0.
double CASTN(const platform::Value& v);
// Length of a value: text length, 8 for dates, 1 for logicals, elements of an array, the
// width of a number's default text; else 0.
long XLEN(const platform::Value& v);

}  // namespace vexa2
