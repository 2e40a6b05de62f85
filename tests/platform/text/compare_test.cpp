// The runtime's text comparison: prefix "=", exact "==", "$", CP852 byte order.
#include <gtest/gtest.h>

#include "platform/text/strings.h"

using namespace platform;

TEST(Compare, PrefixEquality) {
  struct Case {
    const char* a;
    const char* b;
    bool eq;
  } cases[] = {
      {"abc", "ab", true}, {"ab", "abc", false}, {"x", "", true},     {"", "x", false},
      {"", "", true},      {"ab", "ab", true},   {"ab ", "ab", true}, {"ab", "ab ", false},
      {"Ábel", "Á", true}, {"Á", "Ábel", false}, {"Ábc", "A", false},
  };
  for (auto& c : cases) EXPECT_EQ(xbEquals(c.a, c.b), c.eq) << '"' << c.a << "\" = \"" << c.b << '"';
}

TEST(Compare, ExactEquality) {
  EXPECT_TRUE(exactEquals("ab", "ab"));
  EXPECT_FALSE(exactEquals("ab", "ab "));
  EXPECT_FALSE(exactEquals("abc", "ab"));
}

TEST(Compare, Contains) {
  struct Case {
    const char* a;
    const char* b;
    bool in;
  } cases[] = {
      {"a", "", false}, {"", "abc", true}, {"", "", true},   {"b", "abc", true},
      {"ő", "kő", true}, {"ö", "kő", false}, {"A", "Á", false}, {"abcd", "abc", false},
  };
  for (auto& c : cases) EXPECT_EQ(contains(c.a, c.b), c.in) << '"' << c.a << "\" $ \"" << c.b << '"';
}

TEST(Compare, Cp852ByteOrder) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"Á", "B", 1},        // 0xB5 > 0x42
      {"Á", "Z", 1},        // 0xB5 > 0x5A
      {"A", "Á", -1},
      {"á", "é", 1},        // 0xA0 > 0x82: byte order, not alphabetical
      {"Ő", "Ű", -1},       // 0x8A < 0xEB
      {"ab", "abc", -1},    // shorter first on a common prefix
      {"abc", "abc", 0},
      {"", "a", -1},
      {"199512", "199601", -1},
      {"01", "12", -1},
      {"Ő", "Ö", -1},       // 0x8A < 0x99 although U+0150 > U+00D6
      {"ű", "Ü", 1},        // 0xFB > 0x9A
      {"x€", "x?", 0},      // outside CP852 orders as "?"
      {"»", "«", 1},        // 0xAF > 0xAE
  };
  for (auto& c : cases) {
    int r = cp852Compare(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    int s = cp852Compare(c.b, c.a);
    EXPECT_EQ((s > 0) - (s < 0), -c.sign) << c.b << " vs " << c.a;
  }
}
