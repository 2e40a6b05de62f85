// The look at a record's numbers, dates and logicals in their plainest forms: what it passes
// is a value its field may hold, what it does not goes to the field-by-field check.
#include "platform/db/valueforms.h"

#include <gtest/gtest.h>

#include "platform/time/dates.h"

#include <random>
#include <string>

using platform::db::FieldSpec;
using platform::db::ValueForms;

namespace {

// A text, a day, a price with decimals, a count and a mark, a text: the record's fields' bytes.
const std::vector<FieldSpec> kFields{{"NEV", 'C', 3, 0},  {"NAP", 'D', 8, 0}, {"AR", 'N', 10, 2},
                                     {"DB", 'N', 4, 0},   {"JEL", 'L', 1, 0}, {"MEGJ", 'C', 2, 0}};
std::string record(std::string_view day, std::string_view price, std::string_view count, std::string_view mark) {
  return "abc" + std::string(day) + std::string(price) + std::string(count) + std::string(mark) + "zz";
}

// Whether a field's bytes are a value it may hold, as the engine's field-by-field check asks.
bool heldNumber(std::string_view b) { return platform::db::numberFieldForm(b); }
bool heldDate(std::string_view b) {
  return b.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos || b == "00000000" ||
         !platform::STOD(b).isEmpty();
}
bool heldLogical(char c) { return std::string_view("TtYyFfNn ?\0", 11).find(c) != std::string_view::npos; }

}  // namespace

TEST(ValueForms, TheFormsTheProgramWritesPassAndEveryOtherGoesToTheFullCheck) {
  struct Case {
    const char *day, *price, *count, *mark;
    bool plain;
  } const cases[] = {
      {"20260131", "    500.00", "  12", "T", true},
      {"        ", "          ", "    ", " ", true},  // a record appended blank
      {"20260228", "      0.50", "1234", "F", true},
      {"19991231", "1234567.89", "   0", "?", true},
      // Garbage: a byte of another program or a bad sector.
      {"2024?101", "    500.00", "  12", "T", false},
      {"20260131", " 1?00.00  ", "  12", "T", false},
      {"20260131", "    500.00", "  9?", "T", false},
      {"20260131", "    500.00", "  12", "x", false},
      {"20261301", "    500.00", "  12", "T", false},  // no such month
      {"20260431", "    500.00", "  12", "T", false},  // no such day
      {"00000131", "    500.00", "  12", "T", false},  // no year
      {"20260131", "    5 0.00", "  12", "T", false},  // a blank among the digits
      {"20260131", "    500,00", "  12", "T", false},
      {"20260131", "    500.0 ", "  12", "T", false},
      {"20260131", "     .5000", "  12", "T", false},
      {"20260131", "    500.00", " 1 2", "T", false},
      // Values the field may hold in a form the look leaves to the full check.
      {"20240229", "    500.00", "  12", "T", false},  // a leap day
      {"20260131", "   -500.00", "  12", "T", false},  // a sign
      {"20260131", "    500.00", "12  ", "T", false},  // blanks after the digits
      {"20260131", "    500.00", std::string_view("\0\0\0\0", 4).data(), "T", false},
  };
  ValueForms forms(kFields);
  for (const Case& c : cases) {
    const std::string r = record(c.day, c.price, std::string_view(c.count, 4), c.mark);
    EXPECT_EQ(forms.plain(r), c.plain) << c.day << "|" << c.price << "|" << c.count << "|" << c.mark;
    // The same bytes again are answered alike, passed by what the record before held or not.
    EXPECT_EQ(forms.plain(r), c.plain) << c.day << "|" << c.price << "|" << c.count << "|" << c.mark << " again";
  }
  // A record of another length is never taken for plain.
  EXPECT_FALSE(forms.plain(record("20260131", "    500.00", "  12", "T") + " "));
}

// Records of bytes a value is made of and of garbage, each field drawn alone and after a
// record that passed: whatever the look passes is a value its field may hold.
TEST(ValueForms, WhatItPassesIsAlwaysAValueItsFieldMayHold) {
  ValueForms forms(kFields);
  std::mt19937 rng(20260131);
  const std::string_view alphabet("0123456789 .-+eE?x\0", 19);
  // The plain form, one byte of it garbled, or bytes drawn at random.
  const auto drawn = [&](std::size_t n, std::string_view good) {
    std::string s(good);
    switch (rng() % 3) {
      case 0:
        break;
      case 1:
        s[rng() % n] = alphabet[rng() % alphabet.size()];
        break;
      default:
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
    }
    return s;
  };
  int passed = 0;
  for (int round = 0; round < 200000; ++round) {
    const std::string day = drawn(8, rng() % 3 == 0 ? "00000131" : rng() % 2 ? "20260131" : "        ");
    const std::string price = drawn(10, rng() % 2 ? "    500.00" : "          ");
    const std::string count = drawn(4, rng() % 2 ? "  12" : "    ");
    const std::string mark(1, rng() % 2 ? "TF ?x1"[rng() % 6] : 'T');
    if (!forms.plain(record(day, price, count, mark))) continue;
    ++passed;
    ASSERT_TRUE(heldDate(day) && heldNumber(price) && heldNumber(count) && heldLogical(mark[0]))
        << day << "|" << price << "|" << count << "|" << mark;
  }
  EXPECT_GT(passed, 1000);
}
