// libFuzzer target: arbitrary bytes as the bank's giro return file, taken over whole into a
// data directory of the program.
#include "fuzz/return_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  returnfuzz::makeDataDirectory();
  // The input's length chooses the answer to a differing total, so that both are tried.
  returnfuzz::takeOverChecked(false, returnfuzz::bytesOf(data, size), size % 2 == 1);
  return 0;
}
