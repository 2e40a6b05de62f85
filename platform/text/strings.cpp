#include "platform/sys/stepcode.h"
#include "platform/text/strings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/text/cp852.h"
#include "platform/text/utf8.h"

namespace platform {
namespace {

// Case pairs of the CP852 letters (lower byte, upper byte); every letter of the code page
// that has a partner in it. ß (0xE1) has none and stays as it is.
constexpr std::uint8_t kCasePairs[][2] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xDE}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0x9D}, {0x89, 0xD3}, {0x8B, 0x8A}, {0x8C, 0xD7}, {0x92, 0x91},
    {0x93, 0xE2}, {0x94, 0x99}, {0x96, 0x95}, {0x98, 0x97}, {0x9C, 0x9B}, {0x9F, 0xAC},
    {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9}, {0xA5, 0xA4}, {0xA7, 0xA6},
    {0xA9, 0xA8}, {0xAB, 0x8D}, {0xAD, 0xB8}, {0xBE, 0xBD}, {0xC7, 0xC6}, {0xD0, 0xD1},
    {0xD4, 0xD2}, {0xD8, 0xB7}, {0xE4, 0xE3}, {0xE5, 0xD5}, {0xE7, 0xE6}, {0xEA, 0xE8},
    {0xEC, 0xED}, {0xEE, 0xDD}, {0xFB, 0xEB}, {0xFD, 0xFC},
};
constexpr std::uint8_t kSharpS = 0xE1;

struct CaseTables {
  std::array<std::uint8_t, 256> upper{}, lower{};
  std::array<bool, 256> letter{};
  constexpr CaseTables() {
    for (int b = 0; b < 256; ++b) upper[b] = lower[b] = static_cast<std::uint8_t>(b);
    for (int b = 'a'; b <= 'z'; ++b) {
      upper[b] = static_cast<std::uint8_t>(b - 32);
      lower[b - 32] = static_cast<std::uint8_t>(b);
      letter[b] = letter[b - 32] = true;
    }
    for (auto& p : kCasePairs) {
      upper[p[0]] = p[1];
      lower[p[1]] = p[0];
      letter[p[0]] = letter[p[1]] = true;
    }
    letter[kSharpS] = true;
  }
};
constexpr CaseTables kCase{};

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

inline bool isBlank(char c) { return c == ' '; }

// Maps the case of every CP852 letter through table (upper or lower). All CP852 letters
// outside ASCII are two-byte UTF-8 sequences, and so are their partners, so the result has
// the length of the input and is written in place (from byte offset i on).
void mapCaseFrom(std::string& out, std::size_t i, const std::array<std::uint8_t, 256>& table) {
  const std::size_t n = out.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      out[i] = static_cast<char>(table[c]);
      ++i;
      continue;
    }
    std::size_t start = i;
    char32_t cp = utf8::next(out, i);
    if (i - start != 2) continue;  // no CP852 letter has a longer sequence
    int b = cp852::code(cp);
    if (b < 0x80) continue;
    std::uint8_t m = table[b];
    if (m == b) continue;
    char32_t mapped = cp852::toUnicode(m);
    out[start] = static_cast<char>(0xC0 | (mapped >> 6));
    out[start + 1] = static_cast<char>(0x80 | (mapped & 0x3F));
  }
}

// The fill character of PADR/PADL/PADC: the first character of fill, a blank when empty.
std::string_view fillChar(std::string_view fill) {
  if (fill.empty()) return " ";
  return fill.substr(0, std::min(fill.size(), utf8::seqLen(static_cast<unsigned char>(fill[0]))));
}

void appendRepeated(std::string& out, std::string_view piece, std::size_t n) {
  if (piece.size() == 1) {
    out.append(n, piece[0]);
    return;
  }
  for (std::size_t k = 0; k < n; ++k) out.append(piece);
}

// Character count of the first byteOffset bytes of s.
inline long charPos(std::string_view s, std::size_t byteOffset) {
  return static_cast<long>(utf8::length(s.substr(0, byteOffset)));
}

}  // namespace

bool xbEquals(std::string_view a, std::string_view b) {
  // Both are UTF-8, so a byte prefix is a character prefix.
  return b.empty() || (b.size() <= a.size() && std::memcmp(a.data(), b.data(), b.size()) == 0);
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

std::size_t LEN(std::string_view s) { return utf8::length(s); }

std::string SUBSTR(std::string_view s, long start, long count) {
  if (count < -1 || count == 0) return {};
  const bool ascii = utf8::isAscii(s);
  const long len = ascii ? static_cast<long>(s.size()) : static_cast<long>(utf8::length(s));
  // A negative start counts from the end (-1 is the last character); 0 is the first.
  if (start < 0) start = std::max(0L, len + start);
  else if (start > 0) --start;
  if (start >= len) return {};
  const std::size_t n = count < 0 ? std::string_view::npos : static_cast<std::size_t>(count);
  if (ascii) return std::string(s.substr(static_cast<std::size_t>(start), n));
  return std::string(utf8::sub(s, static_cast<std::size_t>(start), n));
}

std::string LEFT(std::string_view s, long n) {
  if (n <= 0) return {};
  return std::string(utf8::sub(s, 0, static_cast<std::size_t>(n)));
}

std::string RIGHT(std::string_view s, long n) {
  if (n <= 0) return {};
  const long len = static_cast<long>(utf8::length(s));
  if (n >= len) return std::string(s);
  return std::string(utf8::sub(s, static_cast<std::size_t>(len - n)));
}

long AT(std::string_view sub, std::string_view s, long start) {
  if (sub.empty()) return 0;
  const std::size_t from = start > 1 ? utf8::offset(s, static_cast<std::size_t>(start - 1)) : 0;
  const std::size_t pos = s.find(sub, from);
  return pos == std::string_view::npos ? 0 : charPos(s, pos) + 1;
}

long RAT(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  const std::size_t pos = s.rfind(sub);
  return pos == std::string_view::npos ? 0 : charPos(s, pos) + 1;
}

std::string STRTRAN(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  for (std::size_t pos; (pos = s.find(from, i)) != std::string_view::npos; i = pos + from.size()) {
    out.append(s.substr(i, pos - i));
    out.append(to);
  }
  out.append(s.substr(i));
  return out;
}

std::string UPPER(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      mapCaseFrom(out, i, kCase.upper);
      break;
    }
    if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
  }
  return out;
}

std::string LOWER(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      mapCaseFrom(out, i, kCase.lower);
      break;
    }
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
  }
  return out;
}

std::string RTRIM(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && isBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

PLATFORM_CHARGE_CODE std::string TRIM(std::string_view s) { return RTRIM(s); }

std::string LTRIM(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && isBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string ALLTRIM(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string PADR(std::string_view s, long n, std::string_view fill) {
  if (n <= 0) return {};
  const std::size_t len = utf8::length(s), w = static_cast<std::size_t>(n);
  if (len >= w) return std::string(utf8::sub(s, 0, w));
  std::string out(s);
  appendRepeated(out, fillChar(fill), w - len);
  return out;
}

std::string PADL(std::string_view s, long n, std::string_view fill) {
  if (n <= 0) return {};
  const std::size_t len = utf8::length(s), w = static_cast<std::size_t>(n);
  if (len >= w) return std::string(utf8::sub(s, 0, w));
  std::string out;
  out.reserve(s.size() + w - len);
  appendRepeated(out, fillChar(fill), w - len);
  out.append(s);
  return out;
}

std::string PADC(std::string_view s, long n, std::string_view fill) {
  if (n <= 0) return {};
  const std::size_t len = utf8::length(s), w = static_cast<std::size_t>(n);
  if (len >= w) return std::string(utf8::sub(s, 0, w));
  const std::string_view f = fillChar(fill);
  const std::size_t left = (w - len) / 2;
  std::string out;
  out.reserve(s.size() + w - len);
  appendRepeated(out, f, left);
  out.append(s);
  appendRepeated(out, f, w - len - left);
  return out;
}

std::string SPACE(long n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }

std::string REPLICATE(std::string_view s, long n) {
  std::string out;
  if (n <= 0 || s.empty()) return out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  appendRepeated(out, s, static_cast<std::size_t>(n));
  return out;
}

std::string CHR(int cp852Code) {
  const unsigned char b = static_cast<unsigned char>(cp852Code & 0xFF);
  std::string out;
  utf8::append(out, cp852::toUnicode(b));
  return out;
}

int ASC(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t i = 0;
  return orderCode(s, i);
}

bool ISDIGIT(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

bool ISALPHA(std::string_view s) {
  if (s.empty()) return false;
  std::size_t i = 0;
  const int b = cp852::code(utf8::next(s, i));
  return b >= 0 && kCase.letter[static_cast<std::size_t>(b)];
}

std::vector<std::string> memoLines(std::string_view text, std::size_t width, std::size_t tabSize) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  std::string para;                // one paragraph (text between line ends), tabs expanded
  std::vector<std::size_t> starts;  // byte offset of each character of para

  auto wrap = [&]() {
    const std::size_t count = starts.size();
    starts.push_back(para.size());  // sentinel: the end
    std::size_t p = 0;
    do {
      if (count - p <= width) {
        lines.emplace_back(para, starts[p], para.size() - starts[p]);
        break;
      }
      std::size_t brk = p + width;  // first character that does not fit
      std::size_t next;
      if (para[starts[brk]] == ' ') {
        next = brk + 1;
      } else {
        std::size_t q = brk;
        while (q > p && para[starts[q - 1]] != ' ') --q;
        if (q > p + 1) {  // a blank inside the line (not its first character): break there
          brk = q - 1;
          next = q;
        } else {          // one word longer than the line: cut it
          next = brk;
        }
      }
      lines.emplace_back(para, starts[p], starts[brk] - starts[p]);
      p = next;
    } while (p < count);
    para.clear();
    starts.clear();
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      wrap();
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c == '\t') {
      const std::size_t t = tabSize ? tabSize : 1;
      do {
        starts.push_back(para.size());
        para += ' ';
      } while (starts.size() % t != 0);
      ++i;
      continue;
    }
    const std::size_t len = std::min(utf8::seqLen(static_cast<unsigned char>(c)), text.size() - i);
    starts.push_back(para.size());
    para.append(text.substr(i, len));
    i += len;
  }
  if (!starts.empty()) wrap();
  return lines;
}

}  // namespace platform
