#include "platform/sys/stepcode.h"
#include "platform/text/cp852.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>

#include "platform/text/utf8.h"

namespace platform::cp852 {
namespace {

// Code points of the CP852 bytes 0x80-0xFF (bytes 0x00-0x7F are ASCII).
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // F8
};

// Every code point of the table is below this bound.
constexpr char32_t kReverseLimit = 0x25A1;

// Code point -> CP852 byte for the code points >= 0x80 below kReverseLimit; 0 when none
// (0 is never the answer for such a code point, since byte 0 is U+0000).
struct Reverse {
  std::array<std::uint8_t, kReverseLimit> byte{};
  constexpr Reverse() {
    for (unsigned i = 0; i < 128; ++i) byte[kHigh[i]] = static_cast<std::uint8_t>(0x80 + i);
  }
};
constexpr Reverse kReverse{};

// UTF-8 -> CP852 bytes; false at the first character that has none.
bool encodeInto(std::string_view utf8, std::string& out) {
  if (utf8::isAscii(utf8)) {
    out.assign(utf8);
    return true;
  }
  out.clear();
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    int b = code(utf8::next(utf8, i));
    if (b < 0) return false;
    out += static_cast<char>(b);
  }
  return true;
}

}  // namespace

int code(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= kReverseLimit) return -1;
  std::uint8_t b = kReverse.byte[cp];
  return b ? b : -1;
}

char32_t toUnicode(unsigned char byte) { return byte < 0x80 ? char32_t{byte} : char32_t{kHigh[byte - 0x80]}; }

PLATFORM_CHARGE_CODE std::string decode(std::string_view bytes) {
  // Most field bytes are ASCII, which reads the same in both: one copy.
  if (utf8::isAscii(bytes)) return std::string(bytes);
  // Every code point of the table takes two or three bytes: a field's text is made in a
  // buffer on the stack, a longer one in the string's own room.
  constexpr std::size_t kRoom = 256;
  char room[3 * kRoom];
  std::string big;
  char* p = room;
  if (bytes.size() > kRoom) {
    big.resize(3 * bytes.size());
    p = big.data();
  }
  char* const begin = p;
  for (unsigned char c : bytes) {
    if (c < 0x80) *p++ = static_cast<char>(c);
    else p = utf8::put(p, kHigh[c - 0x80]);
  }
  if (begin != room) {
    big.resize(static_cast<std::size_t>(p - begin));
    return big;
  }
  return std::string(room, static_cast<std::size_t>(p - room));
}

PLATFORM_STEP_EVAL_CODE std::string encodeLossy(std::string_view utf8) {
  // Never more bytes than the UTF-8 has: one per character.
  std::string out(utf8.size(), '\0');
  out.resize(encodeLossyInto(utf8, out.data(), out.size()));
  return out;
}

namespace {

// encodeLossyInto; with Count, *chars gets the length in characters.
template <bool Count>
PLATFORM_CHARGE_CODE std::size_t encodeLossyPart(std::string_view utf8, char* out, std::size_t cap, std::size_t* chars) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const char* in = utf8.data();
  std::size_t i = 0, n = 0;
  // Whether every character so far was taken as its lead byte says, as the count takes it.
  bool asCounted = true;
  while (i < utf8.size() && n < cap) {
    // Most of a text written to a field is ASCII, in runs between its accented letters (a
    // whole name, or the words around one): each run is copied eight bytes at a time.
    const std::size_t room = std::min(utf8.size() - i, cap - n);
    std::size_t k = 0;
    for (; k + 8 <= room; k += 8) {
      std::uint64_t w;
      std::memcpy(&w, in + i + k, 8);
      if (w & kHighBits) break;
      std::memcpy(out + n + k, &w, 8);
    }
    for (; k < room && static_cast<unsigned char>(in[i + k]) < 0x80; ++k) out[n + k] = in[i + k];
    i += k;
    n += k;
    if (k == room) break;
    const unsigned char c = static_cast<unsigned char>(in[i]);
    // A two-byte sequence (every accented letter of the code page) decoded here, as next
    // decodes it; the rest by next.
    if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size() && (static_cast<unsigned char>(in[i + 1]) & 0xC0) == 0x80) {
      const char32_t cp = static_cast<char32_t>((c & 0x1F) << 6 | (static_cast<unsigned char>(in[i + 1]) & 0x3F));
      const int b = cp < 0x80 ? static_cast<int>(cp) : kReverse.byte[cp];
      out[n++] = static_cast<char>(b == 0 && cp != 0 ? '?' : b);
      i += 2;
      continue;
    }
    const std::size_t at = i;
    const int b = code(utf8::next(utf8, i));
    if constexpr (Count) asCounted = asCounted && i - at == utf8::seqLen(c);
    out[n++] = static_cast<char>(b < 0 ? '?' : b);
  }
  if constexpr (Count) *chars = asCounted ? n + (i == utf8.size() ? 0 : utf8::length(utf8.substr(i))) : utf8::length(utf8);
  return n;
}

}  // namespace

std::size_t encodeLossyInto(std::string_view utf8, char* out, std::size_t cap) {
  return encodeLossyPart<false>(utf8, out, cap, nullptr);
}

PLATFORM_CHARGE_CODE std::size_t encodeLossyInto(std::string_view utf8, char* out, std::size_t cap, std::size_t& chars) {
  return encodeLossyPart<true>(utf8, out, cap, &chars);
}

std::optional<std::string> encode(std::string_view utf8) {
  std::string out;
  if (!encodeInto(utf8, out)) return std::nullopt;
  return out;
}

}  // namespace platform::cp852

namespace platform::cp1252 {
namespace {
// Code points of the Windows-1252 bytes 0x80-0x9F; the five unassigned bytes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as Windows does. Bytes
// 0xA0-0xFF equal their Latin-1 code points.
constexpr std::array<char16_t, 32> kC1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace

std::string decode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (unsigned char c : bytes) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else if (c < 0xA0)
      utf8::append(out, kC1[c - 0x80]);
    else
      utf8::append(out, c);
  }
  return out;
}

}  // namespace platform::cp1252
