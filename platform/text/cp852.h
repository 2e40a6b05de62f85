#pragma once
// Code page 852 at the boundary of tables, index keys, bank files, printer bytes and
// logs; UTF-8 inside. Keys and text ordering compare the CP852 byte values.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::cp852 {

// CP852 bytes -> UTF-8. Every byte has a character, so this never fails.
std::string decode(std::string_view bytes);
// UTF-8 -> CP852 bytes. A character outside CP852 becomes "?" (one byte per character).
std::string encodeLossy(std::string_view utf8);
// The same into out: the bytes of the first characters, at most cap of them (a field's
// room); returns how many were written.
std::size_t encodeLossyInto(std::string_view utf8, char* out, std::size_t cap);
// The same, and the text's whole length in characters as utf8::length counts them (past
// cap too): a piece stored with its length, for one pass over its bytes instead of two.
std::size_t encodeLossyInto(std::string_view utf8, char* out, std::size_t cap, std::size_t& chars);
// UTF-8 -> CP852 bytes, or nullopt when a character has no CP852 byte.
std::optional<std::string> encode(std::string_view utf8);
// The CP852 byte of one code point, or -1 when it has none.
int code(char32_t cp);
// The code point of one CP852 byte.
char32_t toUnicode(unsigned char byte);
// The ordering key of a text: its CP852 bytes (characters outside CP852 as "?").
inline std::string key(std::string_view utf8) { return encodeLossy(utf8); }

}  // namespace platform::cp852

namespace platform::cp1252 {
// Windows-1252 bytes -> UTF-8 (for texts given in that code page by the installation data).
std::string decode(std::string_view bytes);
}  // namespace platform::cp1252
