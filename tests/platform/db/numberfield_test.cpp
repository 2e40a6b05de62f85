// A number field's bytes read straight to its value, as the engine's reading by value gives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/db/dbf.h"

namespace {

// The value of a field's text as a reader of numbers gives it (blank is 0).
double valueOf(const std::string& bytes) {
  const auto from = bytes.find_first_not_of(' ');
  return from == std::string::npos ? 0.0 : std::strtod(bytes.c_str() + from, nullptr);
}

}  // namespace

// Blanks then digits, a decimal point among them or none, in every width a field may have:
// always read, and to the text's value. A byte of anything else among them is read to the same value or left to the reading
// by value, never to another number.
TEST(NumberField, NumbersOfEveryWidthReadToTheirValueAndNothingElseReadsWrong) {
  std::mt19937 rng(20270103);
  const std::string_view others(" .-+x?/:\0\xb5", 10);
  for (std::size_t width = 1; width <= 18; ++width)
    for (int round = 0; round < 4000; ++round) {
      std::string s(width, ' ');
      const std::size_t digits = rng() % (width + 1);
      for (std::size_t i = width - digits; i < width; ++i) s[i] = static_cast<char>('0' + rng() % 10);
      // A decimal point among the digits where the field has decimals.
      if (digits >= 2 && rng() % 2) s[width - 1 - rng() % std::min<std::size_t>(digits, 5)] = '.';
      double got = -1;
      if (digits <= 15) {
        ASSERT_TRUE(platform::db::soundNumberField(s, got)) << "[" << s << "]";
        ASSERT_EQ(got, valueOf(s)) << "[" << s << "]";
      }
      s[rng() % width] = others[rng() % others.size()];
      got = -1;
      if (platform::db::soundNumberField(s, got)) {
        ASSERT_EQ(got, valueOf(s)) << "[" << s << "]";
      }
    }
}
