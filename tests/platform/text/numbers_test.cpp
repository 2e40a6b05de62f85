// Numbers as the runtime writes and reads them: ROUND, INT, STR, STRZERO, VAL and the
// display metadata numbers carry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/core/settings.h"
#include "platform/text/numbers.h"

using namespace platform;

// A double holds 2.675 slightly below its written value, so rounding the stored value as it is
// would give 2.67; the expected 2.68 needs such near-halves lifted first. Negative decimals round
// left of the point: 1250 at -2 becomes 1300.
TEST(Numbers, RoundHalfAwayFromZeroAfterEpsilon) {
  struct Case {
    double x;
    int dec;
    double want;
  } cases[] = {
      {2.675, 2, 2.68},       {1.005, 2, 1.01},       {62.5, 0, 63},          {2062.5, 0, 2063},
      {205 * 0.75, 0, 154},   {63.75, 0, 64},         {-2.5, 0, -3},          {-2.675, 2, -2.68},
      {2.4999, 0, 2},         {1234.0, -2, 1200},     {1250.0, -2, 1300},     {-1250.0, -2, -1300},
      {0.0, 2, 0},            {999999999999.5, 0, 1e12}, {123456789012.49, 0, 123456789012.0},
      {1e300, 2, 1e300},      {0.125, 2, 0.13},       {4.35 * 100, 0, 435},
  };
  // The comparison is exact: ROUND must return the very double the literal in the table denotes,
  // so a result one bit off fails.
  for (const auto& c : cases) EXPECT_EQ(ROUND(c.x, c.dec), c.want) << c.x << " to " << c.dec;
  // NSZ = BSZ*100/(BSZ+100) to two decimals, as the fee tables compute it.
  EXPECT_EQ(ROUND(27 * 100.0 / 127, 2), 21.26);
  // Negative zero equals 0 in a comparison, so only the sign bit shows it. printf would write such
  // a result as "-0.00".
  EXPECT_FALSE(std::signbit(ROUND(-0.001, 2)));
}

TEST(Numbers, IntTruncatesTowardZero) {
  EXPECT_EQ(INT(2.9), 2);
  // Tells truncation from floor, which would give -3.
  EXPECT_EQ(INT(-2.5), -2);
  EXPECT_FALSE(std::signbit(INT(-0.5)));
}

// The value is rounded first, then padded on the left. The sign and the decimals count toward the
// width: -100 needs four positions and 1.50 needs four, so both fill a width of 3 with stars
// instead of losing a digit.
TEST(Numbers, StrWidthDecimalsAndOverflow) {
  struct Case {
    double x;
    int width, dec;
    const char* want;
  } cases[] = {
      {1000, 3, 0, "***"},       {999, 3, 0, "999"},         {5, 3, 0, "  5"},
      {-5, 3, 0, " -5"},         {-99, 3, 0, "-99"},         {-100, 3, 0, "***"},
      {12.5, 12, 2, "       12.50"}, {2.675, 6, 2, "  2.68"}, {0.5, 3, 0, "  1"},
      {153.75, 10, 0, "       154"}, {-0.001, 6, 2, "  0.00"}, {1.5, 3, 2, "***"},
      {123456789012.0, 12, 0, "123456789012"}, {1234.567, 8, 1, "  1234.6"},
  };
  for (const auto& c : cases) EXPECT_EQ(STR(c.x, c.width, c.dec), c.want) << c.x;
}

// STR writes most numbers without printf: the digits must be printf's of the rounded value
// at every magnitude and number of decimals, up to where printf takes over again.
TEST(Numbers, StrDigitsMatchPrintfOfTheRoundedValue) {
  // The fixed seed repeats the same sequence in each run, so a failing value can be reproduced.
  std::uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Dropping the 11 low bits leaves 53, which a double holds exactly. It also discards the bits
    // with the shortest periods, which the small remainders taken below would otherwise expose.
    return seed >> 11;
  };
  for (int i = 0; i < 200000; ++i) {
    const int dec = static_cast<int>(next() % 17);
    // Gives magnitudes from 10^-3 to 10^15; the next line scales a fraction from 0 up to, but not
    // including, 1 by it.
    const double mag = std::pow(10.0, static_cast<double>(next() % 19) - 3);
    double x = static_cast<double>(next()) / static_cast<double>(1ULL << 53) * mag;
    if (next() % 2) x = -x;
    // Lands on a tie in the fourth decimal: 1.234 becomes 1.2345, which ROUND must settle away
    // from zero at three decimals.
    if (next() % 8 == 0) x = std::round(x * 1000) / 1000 + 0.0005;  // halves
    else if (next() % 8 == 0) x = std::round(x);                      // whole numbers
    char want[400];
    // Rounding comes before printf, which would otherwise round the stored binary value by its own
    // rule and disagree with STR on halves.
    const double r = ROUND(x, dec);
    std::snprintf(want, sizeof want, "%.*f", dec, r == 0 ? 0.0 : r);
    // The longest text has a sign, 16 whole digits, the point and 16 decimals, 34 characters in
    // all. It therefore fits in 60 without stars, and the count of padding blanks cannot go
    // negative.
    ASSERT_EQ(STR(x, 60, dec), std::string(60 - std::strlen(want), ' ') + want) << x << " to " << dec;
  }
}

TEST(Numbers, StrOfValueUsesCarriedWidthAndDecimals) {
  settings().set(set::Decimals, 2);
  struct Case {
    Value v;
    const char* want;
  } cases[] = {
      {Value::number(12.5, 8, 2), "   12.50"},      // a field N(8,2)
      {Value::number(7, 5, 0), "    7"},            // a field N(5,0)
      {Value(7), "         7"},                      // other integers: 10 positions
      {Value(-7), "        -7"},
      {Value(2.5), "         2.50"},                    // a fraction: 10 + point + the run's decimals
      {Value::number(3, 0, 2), "         3.00"},        // carries decimals, no width
      {Value(12345678901.0), "         12345678901"},  // from 10^10 up: 20 positions
      {VAL("  1.50"), "         1.50"},
      {VAL("1.125"), "         1.125"},
  };
  for (const auto& c : cases) EXPECT_EQ(STR(c.v), c.want) << c.v.num();
  // A value that is not a number gives an empty text, neither stars nor blanks.
  EXPECT_EQ(STR(Value("x")), "");
  EXPECT_EQ(numToText(Value(42)), "42");
  EXPECT_EQ(numToText(Value::number(12.5, 8, 2)), "12.50");

  // The setting is read when STR runs: the same 2.5 now takes 10 + 1 + 4 = 15 positions.
  settings().set(set::Decimals, 4);
  EXPECT_EQ(STR(Value(2.5)), "         2.5000");
  // The settings are shared by the whole process, so the value is put back for what runs next.
  settings().set(set::Decimals, 2);
}

// The zeros go between the sign and the digits: -5 in four positions is "-005", not "0-05". An
// overflow still shows stars.
TEST(Numbers, StrZero) {
  EXPECT_EQ(STRZERO(5, 4), "0005");
  EXPECT_EQ(STRZERO(-5, 4), "-005");
  EXPECT_EQ(STRZERO(12.5, 7, 2), "0012.50");
  EXPECT_EQ(STRZERO(12345, 4), "****");
  EXPECT_EQ(STRZERO(0, 3), "000");
}

// Reading stops at the first character that cannot continue the number, so "1e5" is 1 and "- 5" is
// 0. The decimals are the digits read after the point: "  1.50" carries 2, "12." carries none.
TEST(Numbers, ValReadsSignDigitsAndOnePoint) {
  struct Case {
    const char* text;
    double want;
    int dec;
  } cases[] = {
      {"  1.50", 1.5, 2}, {"12abc", 12, 0}, {".", 0, 0},       {"N", 0, 0},     {"", 0, 0},
      {"-3.25", -3.25, 2}, {"+7", 7, 0},    {"1.2.3", 1.2, 1}, {"1,5", 1, 0},   {"  -.5", -0.5, 1},
      {"- 5", 0, 0},      {"007", 7, 0},    {"1e5", 1, 0},     {"***", 0, 0},   {"12.", 12, 0},
  };
  for (const auto& c : cases) {
    const Value v = VAL(c.text);
    EXPECT_EQ(v.num(), c.want) << '"' << c.text << '"';
    EXPECT_EQ(v.numDecimals(), c.dec) << '"' << c.text << '"';
    EXPECT_EQ(valNumber(c.text), c.want);
  }
  EXPECT_FALSE(std::signbit(VAL("-0").num()));
}

// The first argument is the result already computed; the operands only decide its decimals. Sums
// and differences take the larger count (1 and 2 give 2), products add them (1 + 2 = 3), and the
// quotient of two whole numbers takes the Decimals setting.
TEST(Numbers, DecimalsOfComputedNumbers) {
  settings().set(set::Decimals, 2);
  const Value a = VAL("1.5"), b = VAL("2.25"), i = Value(3);
  EXPECT_EQ(numberResult(3.75, a, b, '+').numDecimals(), 2);
  EXPECT_EQ(numberResult(-0.75, a, b, '-').numDecimals(), 2);
  EXPECT_EQ(numberResult(3.375, a, b, '*').numDecimals(), 3);
  EXPECT_EQ(numberResult(4.5, a, i, '*').numDecimals(), 1);
  EXPECT_EQ(numberResult(1, i, i, '/').numDecimals(), 2);
  EXPECT_EQ(numberResult(6, i, i, '+').numDecimals(), 0);
  // Two amounts that sum to a whole number keep their decimals in STR, as on the runtime.
  EXPECT_EQ(STR(numberResult(3, VAL("1.50"), VAL("1.50"), '+')), "         3.00");
  EXPECT_EQ(STR(numberResult(5, Value(10), Value(2), '/')), "         5.00");
  // Width 0 means no carried width, so STR falls back to its own rule for the positions.
  EXPECT_EQ(numberResult(5, a, b, '+').numWidth(), 0);
}
