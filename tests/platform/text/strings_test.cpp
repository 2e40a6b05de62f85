// String functions on UTF-8 texts that count characters and use CP852 codes.
#include <gtest/gtest.h>

#include "platform/text/strings.h"

using namespace platform;

// The nine characters of the last text take 13 bytes in UTF-8, so a byte count would fail here.
TEST(Strings, LengthCountsCharacters) {
  EXPECT_EQ(LEN(""), 0u);
  EXPECT_EQ(LEN("abc"), 3u);
  EXPECT_EQ(LEN("Árvíztűrő"), 9u);
}

// Positions start at 1, and 0 is taken as 1. A negative start counts from the end: -2 in nine
// characters begins at the eighth, and -20 stops at the first. A count of -1 means up to the end,
// while -5 gives an empty text.
TEST(Strings, SubstrLeftRight) {
  struct Case {
    const char* s;
    long start, count;
    const char* out;
  } cases[] = {
      {"Árvíztűrő", 1, 3, "Árv"}, {"Árvíztűrő", 4, -1, "íztűrő"}, {"Árvíztűrő", 7, 2, "űr"},
      {"Árvíztűrő", 9, 5, "ő"},   {"Árvíztűrő", 10, 1, ""},      {"Árvíztűrő", 100, -1, ""},
      {"Árvíztűrő", 0, 2, "Ár"},  {"Árvíztűrő", -2, -1, "rő"},   {"Árvíztűrő", -20, 2, "Ár"},
      {"abc", 2, 0, ""},          {"abc", 2, -5, ""},            {"", 1, 1, ""},
  };
  for (auto& c : cases)
    EXPECT_EQ(SUBSTR(c.s, c.start, c.count), c.out) << c.s << " " << c.start << " " << c.count;
  EXPECT_EQ(LEFT("őrült", 2), "őr");
  EXPECT_EQ(LEFT("őrült", 0), "");
  EXPECT_EQ(LEFT("őr", 9), "őr");
  EXPECT_EQ(RIGHT("tűrő", 2), "rő");
  EXPECT_EQ(RIGHT("tűrő", 9), "tűrő");
  // RIGHT takes no negative count as "the rest": it gives an empty text.
  EXPECT_EQ(RIGHT("tűrő", -1), "");
}

// The result is counted from the beginning of the text even when the search starts later: "r" from
// position 3 is found at 8. 0 means not found, and an empty search text is never found, unlike
// with std::string::find.
TEST(Strings, AtAndRat) {
  struct Case {
    const char* sub;
    const char* s;
    long start, at;
  } cases[] = {
      {"ő", "árvíztűrő", 1, 9}, {"r", "árvíztűrő", 1, 2}, {"r", "árvíztűrő", 3, 8},
      {"x", "árvíztűrő", 1, 0}, {"", "abc", 1, 0},        {"a", "", 1, 0},
      {"&", "Fá&jl", 1, 3},     {"r", "árvíztűrő", 9, 0}, {"r", "árvíztűrő", 20, 0},
  };
  for (auto& c : cases) EXPECT_EQ(AT(c.sub, c.s, c.start), c.at) << c.sub << " in " << c.s;
  // The last backslash is character 12 but byte 14, because ö and á take two bytes each.
  EXPECT_EQ(RAT("\\", "c:\\könyvtár\\fájl.dbf"), 12);
  EXPECT_EQ(RAT("*", "ab"), 0);
  EXPECT_EQ(RAT("", "ab"), 0);
  EXPECT_EQ(RAT("ű", "űrű"), 3);
}

TEST(Strings, Strtran) {
  EXPECT_EQ(STRTRAN("a;b;c", ";", "\r"), "a\rb\rc");
  // Matches are taken from the left without overlap and the replacement is not searched again: the
  // first "aa" becomes "b" and the single "a" stays.
  EXPECT_EQ(STRTRAN("aaa", "aa", "b"), "ba");
  EXPECT_EQ(STRTRAN("őző", "ő"), "z");
  // An empty search text matches nothing and leaves the text as it is.
  EXPECT_EQ(STRTRAN("abc", "", "x"), "abc");
}

TEST(Strings, CaseMappingKeepsAccents) {
  const char* pairs[][2] = {
      {"á", "Á"}, {"é", "É"}, {"í", "Í"}, {"ó", "Ó"}, {"ö", "Ö"}, {"ő", "Ő"}, {"ú", "Ú"},
      {"ü", "Ü"}, {"ű", "Ű"}, {"č", "Č"}, {"ł", "Ł"}, {"ž", "Ž"}, {"ă", "Ă"}, {"ţ", "Ţ"},
  };
  for (auto& p : pairs) {
    EXPECT_EQ(UPPER(p[0]), p[1]);
    EXPECT_EQ(LOWER(p[1]), p[0]);
  }
  EXPECT_EQ(UPPER("árvíztűrő tükörfúrógép 12"), "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP 12");
  EXPECT_EQ(LOWER("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"), "árvíztűrő tükörfúrógép");
  EXPECT_EQ(UPPER("kovács"), "KOVÁCS");
  EXPECT_EQ(UPPER("ß€日x"), "ß€日X");  // no partner in CP852, outside CP852: unchanged
  EXPECT_EQ(UPPER("abc"), "ABC");
  EXPECT_EQ(LOWER("ABC"), "abc");
}

TEST(Strings, TrimsRemoveBlanksOnly) {
  EXPECT_EQ(ALLTRIM("  á b  "), "á b");
  EXPECT_EQ(TRIM("  á  "), "  á");
  EXPECT_EQ(RTRIM("x\t "), "x\t");
  EXPECT_EQ(LTRIM("  á  "), "á  ");
  EXPECT_EQ(LTRIM("\tx"), "\tx");
  // The length is passed because a string built from the bare literal would end at its leading
  // zero byte and leave nothing to compare.
  EXPECT_EQ(ALLTRIM(std::string("\0a\0", 3)), std::string("\0a\0", 3));
  EXPECT_EQ(ALLTRIM("   "), "");
}

TEST(Strings, PadsCountCharactersAndCut) {
  EXPECT_EQ(PADR("Ár", 4), "Ár  ");
  EXPECT_EQ(PADL("Ár", 4), "  Ár");
  // Of the three blanks to add, the odd one goes to the right.
  EXPECT_EQ(PADC("Ár", 5), " Ár  ");
  EXPECT_EQ(PADC("Ár", 6, "*"), "**Ár**");
  EXPECT_EQ(PADR("Kovács Jenő", 6), "Kovács");
  // PADL pads on the left but still cuts on the right, so all three functions keep the beginning
  // of a text that is too long.
  EXPECT_EQ(PADL("Kovács Jenő", 6), "Kovács");
  EXPECT_EQ(PADC("Kovács Jenő", 6), "Kovács");
  EXPECT_EQ(PADR("a", 3, "ő"), "aőő");
  EXPECT_EQ(PADR("a", 0), "");
  EXPECT_EQ(PADR("a", -3), "");
  EXPECT_EQ(SPACE(3), "   ");
  EXPECT_EQ(SPACE(-1), "");
  EXPECT_EQ(REPLICATE("ő-", 3), "ő-ő-ő-");
  EXPECT_EQ(REPLICATE("x", 0), "");
}

TEST(Strings, ChrAscInCp852Codes) {
  struct Case {
    int code;
    const char* ch;
  } cases[] = {{0xEB, "Ű"}, {0xB5, "Á"}, {0xE9, "Ú"}, {0xD6, "Í"}, {0x8A, "Ő"},
               {0xA0, "á"}, {0xFF, "\u00A0"}, {65, "A"}, {13, "\r"}};
  for (auto& c : cases) {
    EXPECT_EQ(CHR(c.code), c.ch) << c.code;
    EXPECT_EQ(ASC(c.ch), c.code) << c.code;
  }
  EXPECT_EQ(CHR(1) + CHR(1), "\x01\x01");
  // Built by count, since the literal "\0" would convert to an empty string.
  EXPECT_EQ(CHR(0), std::string(1, '\0'));
  // The code wraps at 256: 321 becomes 65.
  EXPECT_EQ(CHR(256 + 65), "A");
  EXPECT_EQ(ASC(""), 0);
  // A character outside CP852 reads as a question mark, so ASC cannot tell it from a real one.
  EXPECT_EQ(ASC("€"), '?');
  // the successor of the last character, as a seek for "just past" a key builds it
  EXPECT_EQ(CHR(ASC("Á") + 1), "Â");
}

// Only the first character decides. ß counts as a letter although UPPER leaves it unchanged, so a
// change of case cannot serve as the test for letters.
TEST(Strings, DigitAndLetterTests) {
  EXPECT_TRUE(ISDIGIT("7a"));
  EXPECT_FALSE(ISDIGIT("a7"));
  EXPECT_FALSE(ISDIGIT(""));
  for (const char* s : {"a", "Z", "ő", "Ű", "ß", "č"}) EXPECT_TRUE(ISALPHA(s)) << s;
  for (const char* s : {"", "1", " ", "€", "«", "─", "ˇ"}) EXPECT_FALSE(ISALPHA(s)) << s;
}

// Widths count characters: "egy kettő" fills exactly 9, so at 8 it breaks after "egy". The blank
// at a break is dropped, and a word longer than the line is cut. A line break at the end adds no
// empty line. A tab runs to the next multiple of four unless a size is given.
TEST(Strings, MemoLines) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    std::size_t width;
    V lines;
  } cases[] = {
      {"", 10, {}},
      {"rövid", 10, {"rövid"}},
      {"egy kettő három", 9, {"egy kettő", "három"}},
      {"egy kettő három", 8, {"egy", "kettő", "három"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"első\r\nmásodik\nharmadik", 20, {"első", "második", "harmadik"}},
      {"a\r\n\r\nb\r\n", 20, {"a", "", "b"}},
      {"a\tb", 20, {"a   b"}},
      {"ab cd ef", 5, {"ab cd", "ef"}},
      {"ő ő ő ő", 3, {"ő ő", "ő ő"}},
  };
  for (auto& c : cases) EXPECT_EQ(memoLines(c.text, c.width), c.lines) << c.text;
  EXPECT_EQ(memoLines("\tx", 20, 8), V{"        x"});
  // Width 0 gives no lines, since no character could ever be placed.
  EXPECT_EQ(memoLines("abc", 0), V{});
}
