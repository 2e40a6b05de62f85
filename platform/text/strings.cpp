#include "platform/text/strings.h"

#include <algorithm>
#include <cstring>

#include "platform/text/cp852.h"
#include "platform/text/utf8.h"

namespace platform {
namespace {

inline bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The CP852 ordering code of the character at byte offset i (advancing i): its CP852 byte,
// or '?' for a character outside CP852 (as cp852::key writes it).
inline int orderCode(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int b = cp852::code(utf8::next(s, i));
  return b < 0 ? '?' : b;
}

}  // namespace

bool xbEquals(std::string_view a, std::string_view b) {
  // Both are UTF-8, so a byte prefix is a character prefix.
  return b.size() <= a.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
}

int cp852Compare(std::string_view a, std::string_view b) {
  // Equal bytes are equal characters: skip the common byte prefix, then go back to the
  // start of the character in which the texts differ.
  std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  auto midChar = [](std::string_view s, std::size_t k) {
    return k < s.size() && isContinuation(static_cast<unsigned char>(s[k]));
  };
  while (i > 0 && (midChar(a, i) || midChar(b, i))) --i;
  std::size_t ia = i, ib = i;
  while (ia < a.size() && ib < b.size()) {
    int ca = orderCode(a, ia);
    int cb = orderCode(b, ib);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (ia < a.size()) return 1;
  if (ib < b.size()) return -1;
  return 0;
}

bool contains(std::string_view a, std::string_view b) {
  return b.find(a) != std::string_view::npos;
}

}  // namespace platform
