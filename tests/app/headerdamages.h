#pragma once
// The ways a table's header is damaged from outside (a field's width, with the record length
// or without it, its decimals, the record count short of the records or past the file's end),
// on a table's bytes, for the tests that ask what the program makes of each.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace apptest {

inline unsigned le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
inline std::uint32_t le32(const std::string& b, std::size_t at) { return le16(b, at) | std::uint32_t(le16(b, at + 2)) << 16; }
inline void put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
inline void put32(std::string& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// The descriptor of the field of that name in a table's bytes (its offset), the record
// offset of its value, or the first descriptor of a type when no name is given.
struct Descriptor {
  std::size_t at = 0;     // of the descriptor
  std::size_t value = 0;  // of the value in a record, after the flag byte
  int len = 0;
};
inline Descriptor descriptor(const std::string& b, const std::string& name, char type = 0) {
  std::size_t value = 1;
  for (std::size_t at = 32; at + 32 <= b.size() && b[at] != '\x0D'; at += 32) {
    const std::string n(b.c_str() + at);
    const int len = static_cast<unsigned char>(b[at + 16]);
    if ((!name.empty() && n == name) || (name.empty() && b[at + 11] == type)) return {at, value, len};
    value += static_cast<std::size_t>(len);
  }
  return {};
}

// One way a header or a value is damaged; false where it does not apply to the table.
struct Damage {
  const char* what;
  std::function<bool(std::string&)> apply;
};

// A field's width changed: the second field's, whatever its type (character or number).
inline bool widthBy(std::string& b, int by, bool recordLengthToo) {
  const std::size_t at = 32 + 32;
  if (b[at + 11] != 'C' && b[at + 11] != 'N') return false;
  b[at + 16] = static_cast<char>(static_cast<unsigned char>(b[at + 16]) + by);
  if (recordLengthToo) put16(b, 10, le16(b, 10) + static_cast<unsigned>(by));
  return true;
}

inline const std::vector<Damage>& headerDamages() {
  static const std::vector<Damage> damages = {
      {"szélesség kisebb", [](std::string& b) { return widthBy(b, -1, false); }},
      {"szélesség nagyobb", [](std::string& b) { return widthBy(b, 1, false); }},
      {"szélesség kisebb, a rekordhossz vele", [](std::string& b) { return widthBy(b, -1, true); }},
      {"szélesség nagyobb, a rekordhossz vele", [](std::string& b) { return widthBy(b, 1, true); }},
      {"rekordszám 0", [](std::string& b) {
         if (le32(b, 4) == 0) return false;
         put32(b, 4, 0);
         return true;
       }},
      {"rekordszám kevesebb", [](std::string& b) {
         if (le32(b, 4) < 2) return false;
         put32(b, 4, le32(b, 4) - 1);
         return true;
       }},
      {"rekordszám a fájl végén túl", [](std::string& b) {
         put32(b, 4, le32(b, 4) + 1);
         return true;
       }},
  };
  return damages;
}

// One field's width given to the next (the second field's to the third, both character or
// number): the header still adds up to its record length and the file to its count, and
// every field between the two is read shifted. Only the check against the catalogue sees it.
inline bool widthMoved(std::string& b) {
  const std::size_t at = 32 + 32, next = at + 32;
  if (next + 32 > b.size() || b[next] == '\x0D') return false;
  for (std::size_t d : {at, next})
    if (b[d + 11] != 'C' && b[d + 11] != 'N') return false;
  if (static_cast<unsigned char>(b[at + 16]) < 2 || static_cast<unsigned char>(b[at + 16]) <= static_cast<unsigned char>(b[at + 17]) + 1)
    return false;
  b[at + 16] = static_cast<char>(static_cast<unsigned char>(b[at + 16]) - 1);
  b[next + 16] = static_cast<char>(static_cast<unsigned char>(b[next + 16]) + 1);
  return true;
}

// Decimals changed: a layout no version had, which only the check against the catalogue
// sees (the record length still adds up).
inline bool decimalsUp(std::string& b) {
  const Descriptor d = descriptor(b, {}, 'N');
  if (d.at == 0 || static_cast<unsigned>(static_cast<unsigned char>(b[d.at + 17])) + 2u >= static_cast<unsigned>(d.len)) return false;
  b[d.at + 17] = static_cast<char>(b[d.at + 17] + 1);
  return true;
}

}  // namespace apptest
