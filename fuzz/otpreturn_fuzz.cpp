// libFuzzer target: arbitrary bytes as the bank's OTP return file.
#include "fuzz/return_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  returnfuzz::runOtp(returnfuzz::bytesOf(data, size));
  return 0;
}
