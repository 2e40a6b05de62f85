#pragma once
// UTF-8 helpers: the program's texts are UTF-8 inside, and every length, position and
// width of the runtime counts characters (code points), as on the single-byte original.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::utf8 {

// Byte length of the sequence that starts with lead byte c (1 for stray bytes).
inline std::size_t seqLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

inline bool isAscii(std::string_view s) {
  // Eight bytes at a time: every field read and write of a table asks this.
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    high |= w;
  }
  for (; i < s.size(); ++i) high |= static_cast<unsigned char>(s[i]);
  return (high & 0x8080808080808080ULL) == 0;
}

// Whether the bytes are well-formed UTF-8 (each lead byte followed by its continuation
// bytes); files from the original are CP852 and fail this as soon as they hold an accent.
inline bool isValid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = seqLen(c);
    if ((n == 1 && c >= 0x80) || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Number of characters.
inline std::size_t length(std::string_view s) {
  if (isAscii(s)) return s.size();
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += seqLen(static_cast<unsigned char>(s[i]))) ++n;
  return n;
}

// Byte offset of character index ci (0-based); s.size() when beyond the end.
inline std::size_t offset(std::string_view s, std::size_t ci) {
  std::size_t i = 0;
  while (ci > 0 && i < s.size()) {
    i += seqLen(static_cast<unsigned char>(s[i]));
    --ci;
  }
  return i < s.size() ? i : s.size();
}

// Characters [ci, ci + n) (0-based); clipped to the text.
inline std::string_view sub(std::string_view s, std::size_t ci, std::size_t n = std::string_view::npos) {
  std::size_t b = offset(s, ci);
  if (n == std::string_view::npos) return s.substr(b);
  std::size_t e = b;
  while (n > 0 && e < s.size()) {
    e += seqLen(static_cast<unsigned char>(s[e]));
    --n;
  }
  if (e > s.size()) e = s.size();
  return s.substr(b, e - b);
}

// Decodes the code point at byte offset i and advances i; U+FFFD for a broken sequence.
char32_t next(std::string_view s, std::size_t& i);
// Writes code point cp as UTF-8 at out (room for four bytes); past its last byte.
inline char* put(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}
// Appends code point cp as UTF-8.
void append(std::string& out, char32_t cp);
// A whole text as code points and back (for editing by character position).
std::u32string decodeAll(std::string_view s);
std::string encodeAll(std::u32string_view s);

}  // namespace platform::utf8
