// What the two return targets share: a reader must answer any bytes with a return or a
// message, never crash, and a return it accepts must hold records of the format's width.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/bank/returnfile.h"

namespace returnfuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void check(bool ok) {
  if (!ok) std::abort();
}

// The reader's answer: a return, or nothing with a message that says why.
template <class Reader>
auto answer(Reader reader, std::string_view bytes) {
  std::string error;
  auto r = reader(bytes, &error);
  check(r || !error.empty());
  return r;
}

inline void runOtp(std::string_view bytes) {
  const auto r = answer(dorvanw::bank::readOtpReturn, bytes);
  if (!r) return;
  check(r->headerDate.size() == 8 && r->trailer.size() == 178 && !r->items.empty());
  for (const auto& item : r->items) check(item.size() == 178);
}

inline void runGiro(std::string_view bytes) {
  const auto r = answer(dorvanw::bank::readGiroReturn, bytes);
  if (!r) return;
  check(r->key.size() == 12);
  for (const auto& item : r->items) check(item.size() == 126 && item.compare(0, 2, "02") == 0);
}

// A sound return of each format, the seeds of both targets.
std::string otpSeed(int items);
std::string giroSeed(int items);

}  // namespace returnfuzz
