/*
 * Pins down the edge results of the string, word and colour helpers. Positions are 1-based and
 * count characters, and a failed search gives 0. The two table tests make all their calls while
 * the table is being built, and the loop afterwards only compares. Only the key state source is
 * set by one call and read by later ones, so order matters there.
 */
#include "classlib/sysutil/strhelpers.h"

#include <gtest/gtest.h>

using namespace vexa2;

TEST(StrHelpers, CharacterSearch) {
  EXPECT_EQ(CHRCOUNT("a", "banana"), 3);
  EXPECT_EQ(CHRCOUNT("", "banana"), 0);
  EXPECT_EQ(CHRCOUNT("ő", "főző"), 2);  // characters, not bytes
  // The last argument picks the occurrence: the a's stand at 2, 4 and 6, so the second is at 4.
  EXPECT_EQ(ATNEXT("a", "banana", 2), 4);
  EXPECT_EQ(ATNEXT("a", "banana"), 0);
  // Occurrences count from the right, but the position returned still counts from the left.
  EXPECT_EQ(RATNEXT("a", "banana", 1), 6);
  EXPECT_EQ(RATNEXT("b", "banana", 1), 1);
  EXPECT_EQ(RATNEXT(".", "ő12.50", 1), 4);
  EXPECT_EQ(ATNEXT("a", "banana", -1), 0);
}

// Matches may overlap: "aa" starts at 1, 2 and 3 in "aaaa", hence a count of 3. STRATX takes
// occurrence 0 as the first, but -1 finds nothing. WORDATNEXT wants whole words, and a comma
// separates them only when passed in.
TEST(StrHelpers, StringSearch) {
  struct Case {
    long got, want;
  } cases[] = {
      {STRATNEXT("aa", "aaaa", 3), 3},
      {STRATNEXT("aa", "aaaa", 4), 0},
      {STRATNEXT("", "aaaa", 1), 0},
      {STRCOUNT("aa", "aaaa"), 3},
      {STRCOUNT("ab", "a"), 0},
      {STRATX("b", "abcab", 2), 5},
      {STRATX("b", "abcab", 0), 2},
      {STRATX("a", "abc", 3), 0},
      {STRATX("a", "abc", -1), 0},
      {STRATX(";", "á;b", 1), 2},
      {WORDATNEXT("ab", "xab ab", 1), 5},
      {WORDATNEXT("abc", "x ab", 1), 0},
      {WORDATNEXT("aa", "aaa aa", 1), 5},
      {WORDATNEXT("ab", "x,ab", 1, ","), 3},
      {WORDATNEXT("ab", "x,ab", 1), 0},
      {WORDATNEXT("ab", "ab\tab", 2), 4},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// Field 0 reads as field 1 in STREXTRACT, yet STRSWAP leaves the text alone for it. CAPFIRST
// lowers the remaining letters, while CAPITALIZE keeps them.
TEST(StrHelpers, SwapsAndFields) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {CHRSWAP("aaa", "aa", "b"), "ba"},
      {CHRSWAP("a-b-c", "-"), "abc"},
      {CHRSWAP("abc", ""), "abc"},
      {CHRSWAP("árvíztűrő", "í", "i"), "árviztűrő"},
      {STREXTRACT("a;b;c", ";", 3), "c"},
      {STREXTRACT("a;b;c", ";", 0), "a"},
      {STREXTRACT("a;b;c", ";", 1), "a"},
      {STREXTRACT("a;b;c", ";", 4), ""},
      {STREXTRACT("a;b;c", ";", -1), ""},
      {STREXTRACT("a;;c", ";", 2), ""},
      {STREXTRACT("a;;c", ";", 3), "c"},
      {STREXTRACT("abc", "", 1), "abc"},
      {STREXTRACT("abc", "", 2), ""},
      {STREXTRACT("key=val=x", "=", 2), "val"},
      {STRSWAP("a;b;c", ";", 1, "X"), "X;b;c"},
      {STRSWAP("a;b;c", ";", 2, "xyz"), "a;xyz;c"},
      {STRSWAP("a;b", ";", 2, "long"), "a;long"},
      {STRSWAP("a;b", ";", 5, "x"), "a;b"},
      {STRSWAP("a;b", ";", 0, "x"), "a;b"},
      {STRSWAP("x(a)y(b)", "()", 2, "new"), "x(new)y(b)"},
      {CHARPOS("abc", 0), ""},
      {CHARPOS("abc", 4), ""},
      {CHARPOS("abc", 3), "c"},
      {CHARPOS("aéc", 2), "é"},
      {CAPFIRST("hELLO wORLD"), "Hello World"},
      {CAPFIRST("a@b"), "A@b"},
      {CAPFIRST("éVA"), "éva"},
      {CAPFIRST(""), ""},
      {CAPITALIZE("hELLO"), "HELLO"},
      {CAPITALIZE("ab,cd ef"), "Ab,cd Ef"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(StrHelpers, WordBounds) {
  EXPECT_EQ(GETWORDSTART("ab cd", 2), 1);
  // The end is exclusive: "ab" fills columns 1 and 2, so 3 is returned. A run of blanks has bounds
  // of its own.
  EXPECT_EQ(GETWORDEND("ab cd", 2), 3);
  EXPECT_EQ(GETWORDSTART("ab cd", 3), 3);
  EXPECT_EQ(GETWORDEND("ab cd", 3), 4);
  EXPECT_EQ(GETWORDSTART("ab  cd", 3), 3);
  EXPECT_EQ(GETWORDEND("ab  cd", 3), 5);
  EXPECT_EQ(GETWORDSTART("ab cd", 0), 1);
  EXPECT_EQ(GETWORDEND("ab cd", 0), 3);
  // A column behind the text marks the last run; no read past the end.
  EXPECT_EQ(GETWORDSTART("ab cd", 40), 4);
  EXPECT_EQ(GETWORDEND("ab cd", 40), 6);
  EXPECT_EQ(GETWORDEND("", 3), 1);
}

TEST(StrHelpers, ColoursAndMetrics) {
  // Red is the low byte: 255 + 1 * 256 = 511.
  EXPECT_EQ(APIRGB(255, 1, 0), 511);
  EXPECT_EQ(APIGETGVALUE(511), 1);
  EXPECT_EQ(APIGETRVALUE(511), 255);
  EXPECT_EQ(APIRGB(256, 0, 0), 0);
  EXPECT_EQ(APIGETBVALUE(APIRGB(0, 0, 7)), 7);
  EXPECT_EQ(APIGETTEXTMETRICS(0).size(), 20u);
  EXPECT_EQ(GETSHIFTSTATE(), 0);
  // The value 2 reports Ctrl without Shift.
  setKeyStateSource([] { return 2; });
  EXPECT_EQ(GETSHIFTSTATE(), 0);
  EXPECT_EQ(GETCTRLSTATE(), 1);
  // Removes the source so that later key state reads don't see Ctrl held.
  setKeyStateSource(nullptr);
}
