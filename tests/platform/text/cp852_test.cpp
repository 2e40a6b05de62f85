// The CP852 boundary: every byte round-trips, characters outside CP852 become "?".
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "platform/text/cp852.h"
#include "platform/text/utf8.h"

using namespace platform;

// Takes all 256 byte values through decode and back. The text starts with byte 0, so it has to
// travel as a std::string with its own length; a C string would end at once.
TEST(Cp852, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = cp852::decode(all);
  // The count is in characters: the decoded text is longer than 256 bytes, because each byte from
  // 0x80 up becomes a multi-byte sequence.
  EXPECT_EQ(utf8::length(utf8), 256u);
  EXPECT_EQ(cp852::encodeLossy(utf8), all);
  // ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(cp852::encode(utf8).has_value());
  EXPECT_EQ(*cp852::encode(utf8), all);
  for (int b = 0; b < 256; ++b) {
    char32_t cp = cp852::toUnicode(static_cast<unsigned char>(b));
    // Getting every byte back also proves that no two bytes share a code point.
    EXPECT_EQ(cp852::code(cp), b) << b;
    if (b < 0x80) {
      EXPECT_EQ(cp, static_cast<char32_t>(b));
    }
  }
}

// A text longer than a field decodes as its bytes one by one do, and every two-byte
// sequence (a lead byte and its continuation, overlong ones too) codes as its code point.
TEST(Cp852, LongTextsAndEveryTwoByteSequenceCodeAsTheirCharacters) {
  std::string all, each;
  for (int k = 0; k < 700; ++k) {
    // 37 is odd, so the products run through all 256 byte values before repeating, and 700 steps
    // meet each at least twice, with ASCII and accented bytes mixed: 0, 37, 74, 111, 148.
    const char b = static_cast<char>((k * 37) % 256);
    all += b;
    each += cp852::decode(std::string(1, b));
  }
  EXPECT_EQ(cp852::decode(all), each);
  EXPECT_EQ(cp852::encodeLossy(each), all);
  for (unsigned lead = 0xC0; lead <= 0xDF; ++lead)
    for (unsigned cont = 0x80; cont <= 0xBF; ++cont) {
      const std::string seq{static_cast<char>(lead), static_cast<char>(cont)};
      // Plain two-byte arithmetic: C3 81 gives 3 << 6 | 1 = 0xC1, "Á", byte 0xB5. The overlong C1
      // 81 gives 0x41, so "A" is expected, not "?".
      const char32_t cp = (lead & 0x1F) << 6 | (cont & 0x3F);
      const int b = cp852::code(cp);
      const std::string want(1, b < 0 ? '?' : static_cast<char>(b));
      EXPECT_EQ(cp852::encodeLossy("x" + seq), "x" + want) << lead << " " << cont;
      std::size_t chars = 0;
      char out[4];
      // ASSERT, since out is uninitialized and the next line reads two bytes of it.
      ASSERT_EQ(cp852::encodeLossyInto(seq + "y", out, 4, chars), 2u);
      EXPECT_EQ(std::string(out, 2), want + "y");
      EXPECT_EQ(chars, 2u);
    }
}

// Checks both directions against fixed pairs; a round trip alone would also pass with two letters
// swapped in both tables.
TEST(Cp852, KnownBytes) {
  struct Case {
    int byte;
    const char* utf8;
  } cases[] = {
      {0xB5, "Á"}, {0xA0, "á"}, {0x90, "É"}, {0x82, "é"}, {0xD6, "Í"}, {0xA1, "í"},
      {0xE0, "Ó"}, {0xA2, "ó"}, {0x99, "Ö"}, {0x94, "ö"}, {0x8A, "Ő"}, {0x8B, "ő"},
      {0xE9, "Ú"}, {0xA3, "ú"}, {0x9A, "Ü"}, {0x81, "ü"}, {0xEB, "Ű"}, {0xFB, "ű"},
      {0xAE, "«"}, {0xAF, "»"}, {0xFF, "\u00A0"}, {0xDB, "█"}, {0xC4, "─"}, {0xB3, "│"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(cp852::decode(std::string(1, static_cast<char>(c.byte))), c.utf8) << c.byte;
    EXPECT_EQ(cp852::encodeLossy(c.utf8), std::string(1, static_cast<char>(c.byte))) << c.byte;
  }
}

TEST(Cp852, OutsideBecomesOneQuestionMarkPerCharacter) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"€", "?"}, {"日", "?"}, {"a日本b", "a??b"}, {"😀", "?"}, {"ñ", "?"}, {"õ", "?"},
      {"\xFF", "?"},  // a broken UTF-8 byte is one character outside CP852
  };
  for (auto& c : cases) {
    EXPECT_EQ(cp852::encodeLossy(c.in), c.out) << c.in;
    // One character outside is enough for encode to give no value, even when others fit, as in
    // "a日本b".
    EXPECT_FALSE(cp852::encode(c.in).has_value()) << c.in;
    EXPECT_EQ(cp852::key(c.in), c.out);
  }
  EXPECT_EQ(cp852::code(U'€'), -1);
  EXPECT_EQ(cp852::code(0x10FFFF), -1);
  EXPECT_EQ(cp852::encodeLossy("Árvíztűrő tükörfúrógép"),
            "\xB5rv\xA1zt\xFBr\x8B t\x81k\x94rf\xA3r\xA2g\x82p");
}

// The room is counted in CP852 bytes, one per character, not in UTF-8 bytes: "tűrő" takes six
// bytes in UTF-8 yet fits a room of 4.
TEST(Cp852, IntoARoomTakesTheFirstCharactersThatFit) {
  struct Case {
    const char* in;
    std::size_t cap;
    std::string out;
  } cases[] = {
      {"Árvíz", 3, "\xB5rv"}, {"Árvíz", 10, "\xB5rv\xA1z"}, {"a日b", 2, "a?"},
      {"ő", 0, ""},           {"", 4, ""},                   {"tűrő", 4, "t\xFBr\x8B"},
  };
  for (const auto& c : cases) {
    char buf[16];
    const std::size_t n = cp852::encodeLossyInto(c.in, buf, c.cap);
    EXPECT_EQ(std::string(buf, n), c.out) << c.in << " in " << c.cap;
  }
}

TEST(Cp852, IntoARoomWithTheCountGivesTheSameBytesAndTheWholeLengthAsCounted) {
  // Texts shorter and longer than the room, ASCII and accented, and broken sequences (a lead
  // byte without its continuation, at the end or before a letter, a lone continuation byte).
  const std::string cases[] = {"",         "Árvíz",      "Árvíztűrő tükörfúrógép", "abcdefghijő", "ab\xC3",
                               "\xC3" "A",  "x\x80y",     "tűrő\xE2\x82",           "a日b",        "abcdefghijklm"};
  for (const std::string& in : cases)
    for (const std::size_t cap : {std::size_t{0}, std::size_t{3}, std::size_t{10}, std::size_t{40}}) {
      char plain[48], counted[48];
      const std::size_t n = cp852::encodeLossyInto(in, plain, cap);
      // A nonzero start shows that the call sets the count rather than adding to it, for the empty
      // text too.
      std::size_t chars = 12345;
      ASSERT_EQ(cp852::encodeLossyInto(in, counted, cap, chars), n) << in << " in " << cap;
      EXPECT_EQ(std::string(counted, n), std::string(plain, n)) << in << " in " << cap;
      // The count doesn't depend on the room: "Árvíz" with room 3 writes 3 bytes but counts 5, so
      // a caller can tell that the text was cut.
      EXPECT_EQ(chars, platform::utf8::length(in)) << in << " in " << cap;
    }
}

TEST(Cp852, IntoARoomCodesEachCharacterAndWritesNothingPastWhatItCoded) {
  // Long ASCII runs between accented letters, at every room: the runs are copied by words,
  // which must stop at a letter and at the room's end alike.
  const std::string cases[] = {"Ebéd - január (Kovács Péter Árpád-menü)", "abcdefghijklmnopqrstuvwxyzőABCDEFGHIJKLMNOPű",
                               "ő0123456789abcdef0123456789abcdefé", "  Étkezési utalvány", "abcdefgh", "x日本abcdefghijkl"};
  for (const std::string& in : cases) {
    // The expected bytes are built one character at a time, so no ASCII run is long enough to be
    // copied by words here.
    std::string want;
    for (std::size_t i = 0; i < in.size();) {
      const std::size_t len = platform::utf8::seqLen(static_cast<unsigned char>(in[i]));
      want += cp852::encodeLossy(in.substr(i, len));
      i += len;
    }
    // Going two past the full length covers every cut, the exact fit and spare room. A new case
    // must keep want.size() + 2 within the 80 bytes of out.
    for (std::size_t cap = 0; cap <= want.size() + 2; ++cap) {
      char out[80];
      std::fill(std::begin(out), std::end(out), '#');
      std::size_t chars = 0;
      const std::size_t n = cp852::encodeLossyInto(in, out, cap, chars);
      EXPECT_EQ(std::string(out, n), want.substr(0, cap)) << in << " in " << cap;
      EXPECT_EQ(chars, platform::utf8::length(in)) << in << " in " << cap;
      // No case contains "#", so a changed byte after n means a write past the coded text, even
      // one still inside the room.
      EXPECT_EQ(std::string(out + n, 80 - n), std::string(80 - n, '#')) << in << " in " << cap;
      EXPECT_EQ(cp852::encodeLossyInto(in, out, cap), n) << in << " in " << cap;
    }
  }
}

TEST(Cp1252, Decode) {
  EXPECT_EQ(cp1252::decode("L\xF6sche Datei"), "Lösche Datei");
  EXPECT_EQ(cp1252::decode("\xC4\xDCWQqg&g~g"), "ÄÜWQqg&g~g");
  // These bytes lie in 0x80 to 0x9F, where CP1252 differs from Latin-1: 0x80 is U+20AC, not the
  // control character U+0080.
  EXPECT_EQ(cp1252::decode("\x80\x8A\x9F"), "€ŠŸ");
  EXPECT_EQ(cp1252::decode("abc"), "abc");
}
