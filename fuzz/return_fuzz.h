// What the two return targets share: the whole take-over of a return (the reader, the
// register row, the items and the event, one unit of the journal) on a data directory.
// Any bytes must end as a return taken over whole, once, or as a refusal with its message
// that keeps nothing; never a crash, and never a unit left open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace returnfuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// When a checked property does not hold: calls the failure hook with what failed, where one
// is set (the test suite's driver throws), else aborts, and the fuzzer reports the input.
void check(bool ok, const char* what);
std::function<void(const char*)>& failureHook();

// Makes a data directory as the program's start does, in a fresh temporary folder, and
// points the run's settings at it (once per process; the fuzz targets' set-up).
void makeDataDirectory();

// Takes the bytes over as a return of the format (OTP or giro) from a file in the data
// directory and checks the outcome against what the reader says of the same bytes. A total
// that differs from the items' sum is accepted when yes is true. The return table and the
// register are emptied afterwards, so that every input starts alike. True when it was taken.
bool takeOverChecked(bool otp, std::string_view bytes, bool yes);

// Sound returns of each format, the seeds of both targets.
std::string otpSeed(int items);
std::string giroSeed(int items);

}  // namespace returnfuzz
