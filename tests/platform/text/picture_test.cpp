// TRANSFORM and the picture parser: the pictures the forms, lists and grids use.
#include <gtest/gtest.h>

#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

using namespace platform;

TEST(Picture, ParsesFunctionPartAndTemplate) {
  Picture p = parsePicture("@KR 99999999-9-99");
  EXPECT_EQ(p.functions, "KR");
  EXPECT_TRUE(p.clearOnFirstKey());
  EXPECT_TRUE(p.literalsInserted());
  EXPECT_EQ(p.templateText(), "99999999-9-99");

  // Only the first blank separates: the template keeps its own leading blank.
  p = parsePicture("@KR  999 999 999 ");
  EXPECT_EQ(p.templateText(), " 999 999 999 ");

  // A function part without blank has no template; unknown letters are ignored.
  p = parsePicture("@KXXXX");
  EXPECT_TRUE(p.clearOnFirstKey());
  EXPECT_TRUE(p.mask.empty());

  p = parsePicture("@r! ");
  EXPECT_EQ(p.functions, "R!");
  EXPECT_TRUE(p.upper());

  p = parsePicture("999.99");
  EXPECT_TRUE(p.functions.empty());
  EXPECT_EQ(p.templateText(), "999.99");
}

TEST(Picture, Numbers) {
  struct Case {
    Value v;
    const char* pic;
    const char* want;
  } cases[] = {
      {5, "@R 999 999 999", "          5"},
      {1234567, "@R 999 999 999", "  1 234 567"},
      {12.5, "99999999.999", "      12.500"},
      {12.5, "999.99", " 12.50"},
      {0, "999.99", "  0.00"},
      {0, "9999", "   0"},
      {2.675, "9.99", "2.68"},
      {1000, "999", "***"},
      {1000, "@R 9 99", "****"},
      {1234.5, "999.99", "******"},
      {-5, "999", " -5"},
      {-123, "99999", " -123"},
      {-1234, "@R 999 999.99", " -1 234.00"},
      {-123, "@R 999 999.99", "   -123.00"},  // the sign stands right before the digits
      {-123, "9,999", " -123"},
      {1234567, "99,999,999", " 1,234,567"},
      {123, "99,999,999.99", "       123.00"},
      {0.5, ".99", ".50"},
      // What the numeric entry mode refills its buffer with: a value that does not fit
      // shows "*", a sign stands before the digits.
      {-57.2, "999.99", "-57.20"},
      {-5, "999.99", " -5.00"},
      {1236.45, "999.99", "******"},
      {-512, "9999", "-512"},
      {-5123, "9999", "****"},
      {1234567.5, "@K 99,999,999.99", " 1,234,567.50"},
      {-1234, "99,999", "-1,234"},
      {1234.5, "@KR 999 999.99", "  1 234.50"},
      {12345.678, "@K 99999999.999999", "   12345.678000"},
      {7, "@R 9-999999-9999", " -      -   7"},
      {12345678901.0, "@R 9-999999-9999", "1-234567-8901"},
      {0, "@Z 999", "   "},
      {5, "@B 999", "5  "},
      {Value::number(12.5, 8, 2), "", "   12.50"},  // no template: STR with the carried width
      {Value::number(12.5, 8, 2), "@K", "   12.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(TRANSFORM(c.v, c.pic), c.want) << c.v.num() << " in \"" << c.pic << '"';

  // Sums shown trimmed in a message.
  EXPECT_EQ(ALLTRIM(TRANSFORM(1234567, "@R 999 999 999")), "1 234 567");
  EXPECT_EQ(ALLTRIM(TRANSFORM(1234.5, "@R 999 999 999 999 999 999 999.99")), "1 234.50");
  EXPECT_EQ(ALLTRIM(TRANSFORM(1234, "@R 999 999 999 999 999 999 999")), "1 234");
}

TEST(Picture, Texts) {
  struct Case {
    const char* v;
    const char* pic;
    const char* want;
  } cases[] = {
      {"", "@R 99999999-9-99", "        - -  "},
      {"12345678912", "@R 99999999-9-99", "12345678-9-12"},
      {"RTE V", "@R X X X X X", "R T E   V"},
      {"202401", "@R 9999-99", "2024-01"},
      {"12345678901", "@R 9-999999-9999", "1-234567-8901"},
      {"202401", "@R 9999.99", "2024.01"},
      {"111122223333444455556666", "@R 99999999-99999999-99999999", "11112222-33334444-55556666"},
      {"abcdef", "XXX", "abc"},              // a shorter template cuts
      {"abcdef", "X-XX", "a-cd"},           // without R a literal covers its character
      {"ab", "XXXX", "ab  "},
      {"árvíztűrő", "@!", "ÁRVÍZTŰRŐ"},
      {"árvíz", "!!!XX", "ÁRVíz"},
      {"kód", "", "kód"},
      {"kód", "@K", "kód"},
  };
  for (const auto& c : cases) EXPECT_EQ(TRANSFORM(Value(c.v), c.pic), c.want) << '"' << c.v << "\" in \"" << c.pic << '"';
}

TEST(Picture, DatesLogicalsAndOthers) {
  const Date d = Date::fromYmd(2024, 2, 29);
  EXPECT_EQ(TRANSFORM(Value(d), "@D"), DTOC(d));
  EXPECT_EQ(TRANSFORM(Value(d), "@KD"), "2024.02.29");
  EXPECT_EQ(TRANSFORM(Value(Date()), "@D"), "    .  .  ");
  EXPECT_EQ(TRANSFORM(Value(true), "L"), "T");
  EXPECT_EQ(TRANSFORM(Value(false), "L"), "F");
  EXPECT_EQ(TRANSFORM(Value(true), "Y"), "Y");
  EXPECT_EQ(TRANSFORM(Value(false), "Y"), "N");
  EXPECT_EQ(TRANSFORM(Value(true), ""), "T");
  EXPECT_EQ(TRANSFORM(Value(), "999"), "");
}

TEST(Picture, DefaultPictures) {
  EXPECT_EQ(defaultPicture('N', 8, 2), "99999.99");
  EXPECT_EQ(defaultPicture('N', 5, 0), "99999");
  EXPECT_EQ(defaultPicture('N', 10, 2), "9999999.99");
  EXPECT_EQ(defaultPicture('D', 8, 0), "@D");
  EXPECT_EQ(defaultPicture('L', 1, 0), "L");
  EXPECT_EQ(defaultPicture('C', 20, 0), "");
  // From a value: the width and decimals it carries.
  EXPECT_EQ(defaultPicture(Value::number(1, 8, 2)), "99999.99");
  EXPECT_EQ(defaultPicture(Value(42)), "9999999999");
  EXPECT_EQ(defaultPicture(Value(2.5)), "9999999999.99");
  EXPECT_EQ(defaultPicture(Value(Date())), "@D");
  EXPECT_EQ(defaultPicture(Value("x")), "");
  // The default picture shows the number as STR does.
  const Value n = Value::number(-12.5, 8, 2);
  EXPECT_EQ(TRANSFORM(n, defaultPicture(n)), STR(n));
}

TEST(Picture, DateMaskFollowsTheRunFormat) {
  EXPECT_EQ(dateMask(), U"9999.99.99");
  const std::string saved = dateFormat();
  setDateFormat("dd/mm/yy");
  EXPECT_EQ(dateMask(), U"99/99/99");
  setDateFormat(saved);
}

TEST(Picture, WidestShapeOfAShownValue) {
  const std::pair<Value, std::string> cases[] = {
      {Value::number(13650, 10, 0), "0000000000"},
      {Value::number(-1.5, 8, 2), "00000.00"},
      {Value(Date::fromYmd(2026, 12, 17)), "0000.00.00"},
      {Value(Date()), "0000.00.00"},
      {Value("     13 650"), "00000000000"},
      {Value("2026  "), "0000"},
      {Value("23:58:07"), "00:00:00"},
      {Value("Kiss Anna"), ""},
      {Value("    "), ""},
      {Value(true), ""},
  };
  for (const auto& [v, shape] : cases) EXPECT_EQ(widestShape(v), shape) << TRANSFORM(v, defaultPicture(v));
  // With a picture: its template, every position a digit may take.
  EXPECT_EQ(widestShape(Value(0), "@K 9999999.99"), "0000000.00");
  EXPECT_EQ(widestShape(Value(0), "@R 999 999"), "0000000");
  EXPECT_EQ(widestShape(Value(Date()), "@D"), "0000.00.00");
}
