#pragma once
// Character-wise text work of the entry field: buffers hold UTF-8, but every position the
// field and its edit engine speak of counts characters.

#include <string>
#include <string_view>

#include "platform/text/utf8.h"

namespace vexa2::sle {

inline std::u32string chars(std::string_view s) { return platform::utf8::decodeAll(s); }
inline std::string text(std::u32string_view s) { return platform::utf8::encodeAll(s); }
inline int length(std::string_view s) { return static_cast<int>(chars(s).size()); }

// Characters from 1-based position start, at most count of them (-1: to the end).
inline std::u32string mid(const std::u32string& s, int start, int count = -1) {
  if (start < 1) start = 1;
  if (start > static_cast<int>(s.size())) return {};
  return count < 0 ? s.substr(std::size_t(start - 1)) : s.substr(std::size_t(start - 1), std::size_t(count));
}

// The password form of a text: one "*" per character, trailing blanks not counted.
inline std::string stars(std::string_view s) {
  std::u32string c = chars(s);
  while (!c.empty() && c.back() == U' ') c.pop_back();
  return std::string(c.size(), '*');
}

}  // namespace vexa2::sle
