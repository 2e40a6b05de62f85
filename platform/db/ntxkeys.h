#pragma once
// The keys an open NTX file works with beside its pages (KeyRooms): a key the caller gives,
// cut or padded to the file's key size; a move's two keys; the key a seek or a descent
// found. Each room is of the file's key size, one size for all, set when a header of
// another layout is taken over: nothing else sizes them, and every key written into them
// goes through padKey or the move's one writer (moveKeys, ntxgather.cpp).
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxpage.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

// k cut or padded with blanks to `size` bytes at `at`.
inline void padKey(char* at, std::string_view k, std::size_t size) {
  const std::size_t n = std::min(k.size(), size);
  std::memcpy(at, k.data(), n);
  if (n < size) std::memset(at + n, ' ', size - n);
}

class KeyRooms {
 public:
  // Rooms for keys of ks bytes (a header of another layout was taken over).
  void sizeFor(std::size_t ks) {
    given_.assign(ks, ' ');
    moved_.assign(ks, ' ');
    found_.assign(ks, ' ');
  }
  // The file's key size, every room's.
  std::size_t size() const { return given_.size(); }

  // A key the caller gives, of the key's size: one of that size already is read where it
  // lies (the caller's bytes, which the operation does not touch), without a copy; any
  // other cut or padded into the room of a key given.
  const std::uint8_t* given(std::string_view k) {
    if (k.size() == given_.size()) return reinterpret_cast<const std::uint8_t*>(k.data());
    return padded(k);
  }
  // k cut or padded into the room of a key given.
  const std::uint8_t* padded(std::string_view k) {
    padKey(given_.data(), k, given_.size());
    return reinterpret_cast<const std::uint8_t*>(given_.data());
  }

  // The rooms of a move made at once: its old key, and its new one.
  char* moveFrom() { return given_.data(); }
  char* moveTo() { return moved_.data(); }

  // The key a seek or a descent found.
  std::uint8_t* found() { return reinterpret_cast<std::uint8_t*>(found_.data()); }
  const std::string& foundKey() const { return found_; }

 private:
  std::string given_;
  std::string moved_;
  std::string found_;
};

}  // namespace ntxcore
}  // namespace platform::db
