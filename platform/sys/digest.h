#pragma once
// A digest of bytes that tells contents apart: two texts with the same digest are taken to
// be the same text.

#include <string>
#include <string_view>

namespace platform::sys {

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits. Throws
// std::runtime_error when the digest cannot be computed.
std::string sha256Hex(std::string_view bytes);

// The same digest of bytes given piece by piece: hex() of all the pieces added is
// sha256Hex of them laid end to end. Throws std::runtime_error as sha256Hex does.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void add(std::string_view bytes);
  std::string hex();

 private:
  struct Context;
  Context* context_;
};

}  // namespace platform::sys
