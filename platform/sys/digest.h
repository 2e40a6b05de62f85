#pragma once
// A digest of bytes that tells contents apart: two texts with the same digest are taken to
// be the same text.

#include <string>
#include <string_view>

namespace platform::sys {

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits. Throws
// std::runtime_error when the digest cannot be computed.
std::string sha256Hex(std::string_view bytes);

}  // namespace platform::sys
