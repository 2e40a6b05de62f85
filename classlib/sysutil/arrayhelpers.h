#pragma once
// Array helpers: delete or insert one element and resize in the same step, and the
// largest or smallest number, longest or shortest text of a range. They change the array
// they are given (shared with the caller) and return that same array.

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace vexa2 {

// Removes the element at pos and shrinks the array by one; an invalid position (below 1,
// beyond the end) leaves the array as it is.
platform::Value ADELEX(const platform::Value& a, long pos);
// Inserts v at pos (length + 1 appends) and grows the array by one; any other position
// leaves it as it is.
platform::Value AINSEX(const platform::Value& a, long pos, platform::Value v);

// The range is first..last (first defaults to 1, last to the length and is cut to it).
// Numbers only for the number variants, texts only for the text variants (by length);
// among equal candidates the first wins. Nothing found: 0, or "" for the text results.
double AMAX(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);
long AMAXN(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);
double AMIN(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);
long AMINN(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);
// The longest text is never an empty one.
std::string AMAXSTR(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);
long AMAXSTRLEN(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);
long AMAXSTRN(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);
std::string AMINSTR(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);
long AMINSTRLEN(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);
long AMINSTRN(const platform::Value& a, long first = 1, std::optional<long> last = std::nullopt);

}  // namespace vexa2
