// Sound returns of both formats: the starting corpus of the return targets and the inputs
// that the mutating driver spoils.
#include <cstdio>
#include <fstream>
#include <string>

#include "app/bank/returnfile.h"
#include "fuzz/return_fuzz.h"

namespace returnfuzz {

namespace {

// A record of the given width with text placed from position from (counted from 1).
struct Record {
  explicit Record(std::size_t width) : text(width, ' ') {}
  Record& at(std::size_t from, const std::string& value) {
    text.replace(from - 1, value.size(), value);
    return *this;
  }
  std::string text;
};

std::string digitsOf(long value, std::size_t width) {
  std::string s = std::to_string(value);
  return std::string(width - s.size(), '0') + s;
}

}  // namespace

std::string otpSeed(int items) {
  std::string out = "<html><pre>\r\n";
  out += Record(178).at(1, "80102OIBA1234567").at(22, "20261215").at(58, "20261217").text + "\r\n";
  long total = 0;
  for (int i = 1; i <= items; ++i) {
    const long amount = 1000L * i;
    total += amount;
    std::string item = Record(178)
               .at(1, "88000")
               .at(6, digitsOf(i, 7))
               .at(13, digitsOf(amount, 14))
               .at(27, "000HUF")
               .at(43, "PAYER" + std::to_string(i))
               .at(63, "11773016-0000000" + std::to_string(i))
               .at(87, i == 2 ? "Kis Anna" : "Nagy P\x82ter")
               .at(127, i % 3 ? "1" : "203")
               .at(151, "TAIL")
               .text;
    // A page saved by a browser: the blank in the name became "&nbsp;".
    if (i == 2) item.replace(item.find("Kis ") + 3, 1, "&nbsp;");
    out += item + "\r\n";
  }
  out += Record(178).at(1, "88888OIBA123").at(22, "20261215").at(50, digitsOf(items, 7)).at(57, digitsOf(total, 14)).text;
  return out + "\r\n</pre></html>\r\n";
}

std::string giroSeed(int items) {
  std::string out = Record(126).at(1, "01DETSTAA").at(23, "202612150000").text + "\r\n";
  for (int i = 1; i <= items; ++i)
    out += Record(126)
               .at(1, "02" + digitsOf(i, 6) + digitsOf(1500L * i, 10))
               .at(27, i % 2 ? "00" : "13")
               .at(29, "20261217")
               .at(103, "0000" + std::to_string(i))
               .text +
           (i % 2 ? "\r\n" : "\n");
  return out + "03" + digitsOf(items, 6) + "\r\n";
}

}  // namespace returnfuzz

#ifndef RETURN_FUZZ_NO_MAIN
int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "otp" && std::string(argv[1]) != "giro")) {
    std::fprintf(stderr, "usage: %s otp|giro corpus-folder\n", argv[0]);
    return 2;
  }
  const bool otp = std::string(argv[1]) == "otp";
  for (int items : {1, 3, 7}) {
    const std::string seed = otp ? returnfuzz::otpSeed(items) : returnfuzz::giroSeed(items);
    // A seed the reader refuses would start the fuzzer far from the interesting paths.
    std::string error;
    if (otp ? !dorvanw::bank::readOtpReturn(seed, &error) : !dorvanw::bank::readGiroReturn(seed, &error)) {
      std::fprintf(stderr, "seed of %d items refused\n", items);
      return 1;
    }
    std::ofstream(std::string(argv[2]) + "/seed" + std::to_string(items), std::ios::binary) << seed;
  }
  return 0;
}
#endif
