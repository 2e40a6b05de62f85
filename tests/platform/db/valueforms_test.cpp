// The look at a record's numbers, dates and logicals in their plainest forms: what it passes
// is a value its field may hold, what it does not goes to the field-by-field check.
#include "platform/db/valueforms.h"

#include <gtest/gtest.h>

#include "platform/time/dates.h"

#include <algorithm>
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

// A number field's bytes in their plainest form: the whole part's digits (cut to the room
// the field has for them), its decimals each the digit given, blanks before.
std::string numberText(const FieldSpec& f, unsigned whole, char decimal) {
  const std::size_t room = static_cast<std::size_t>(f.len - (f.dec ? f.dec + 1 : 0));
  std::string v = std::to_string(whole);
  if (v.size() > room) v.resize(room);
  if (f.dec) v += "." + std::string(static_cast<std::size_t>(f.dec), decimal);
  return std::string(static_cast<std::size_t>(f.len) - v.size(), ' ') + v;
}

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

// A day of the month the record before held is read by its two digits alone: each still
// passes only where that month has it.
TEST(ValueForms, ADayOfTheMonthBeforeIsStillADayOfIt) {
  const struct {
    const char* day;
    bool plain;
  } cases[] = {{"20260130", true},  {"20260101", true},  {"20260132", false}, {"20260100", false},
               {"2026013:", false}, {"202601/1", false}, {"2026014 ", false}, {"20260131", true}};
  ValueForms forms(kFields);
  for (const auto& c : cases) {
    ASSERT_TRUE(forms.plain(record("20260131", "    500.00", "  12", "T")));
    EXPECT_EQ(forms.plain(record(c.day, "    500.00", "  12", "T")), c.plain) << c.day;
  }
  // February's last day after its first, and the leap day left to the full check.
  ASSERT_TRUE(forms.plain(record("20260201", "    500.00", "  12", "T")));
  EXPECT_TRUE(forms.plain(record("20260228", "    500.00", "  12", "T")));
  EXPECT_FALSE(forms.plain(record("20260229", "    500.00", "  12", "T")));
}

// Records over layouts whose numbers share the sixteen bytes read at once, end where the
// record does, or stand beside dates: whatever the look passes, record after record, is a
// value its field may hold.
TEST(ValueForms, OverEveryLayoutWhatItPassesIsAValueItsFieldMayHold) {
  const std::vector<std::vector<FieldSpec>> layouts{
      {{"A", 'N', 1, 0}, {"B", 'N', 1, 0}, {"C", 'N', 6, 0}, {"D", 'N', 13, 2}, {"E", 'N', 9, 4}, {"F", 'N', 2, 0}},
      {{"T", 'C', 2, 0}, {"D1", 'D', 8, 0}, {"D2", 'D', 8, 0}, {"N", 'N', 16, 3}, {"L", 'L', 1, 0}},
      {{"L", 'L', 1, 0}, {"N", 'N', 10, 2}, {"M", 'N', 10, 2}, {"D", 'D', 8, 0}, {"K", 'N', 3, 0}},
  };
  std::mt19937 rng(20270103);
  const std::string_view alphabet("0123456789 .-+?\0", 16);
  const auto good = [&](const FieldSpec& f) {
    std::string s(static_cast<std::size_t>(f.len), ' ');
    if (f.type == 'L') s[0] = "TFNY ?"[rng() % 6];
    if (f.type == 'D' && rng() % 4) s = "20260" + std::to_string(1 + rng() % 9) + std::to_string(10 + rng() % 19);
    if (f.type == 'N' && rng() % 4) {
      const unsigned whole = rng() % 1000;
      s = numberText(f, whole, '0' + static_cast<char>(rng() % 10));
    }
    return s;
  };
  for (const auto& fields : layouts) {
    ValueForms forms(fields);
    int passed = 0;
    for (int round = 0; round < 60000; ++round) {
      std::vector<std::string> values;
      std::string r;
      for (const FieldSpec& f : fields) {
        std::string s = good(f);
        if (rng() % 8 == 0) s[rng() % s.size()] = alphabet[rng() % alphabet.size()];
        r += values.emplace_back(std::move(s));
      }
      if (!forms.plain(r)) continue;
      ++passed;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& v = values[i];
        if (fields[i].type == 'C') continue;
        const bool held = fields[i].type == 'N' ? heldNumber(v) : fields[i].type == 'D' ? heldDate(v) : heldLogical(v[0]);
        ASSERT_TRUE(held) << fields[i].name << " [" << v << "] in [" << r << "]";
      }
    }
    EXPECT_GT(passed, 1000) << fields.front().name;
  }
}

namespace {

// The plainest form of a field's bytes, as the look defines it: a number blank, or blanks then
// digits with its point where its decimals put it and a digit before it; a date blank or a
// day every year has; a logical one of its letters.
bool plainestForm(const FieldSpec& f, std::string_view b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (f.type == 'L') return heldLogical(b[0]);
  if (b.find_first_not_of(' ') == std::string_view::npos) return true;
  if (f.type == 'D') {
    if (!std::all_of(b.begin(), b.end(), digit) || b.substr(0, 4) == "0000") return false;
    static const int days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int month = (b[4] - '0') * 10 + (b[5] - '0'), day = (b[6] - '0') * 10 + (b[7] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= days[month];
  }
  const std::size_t lead = b.find_first_not_of(' ');
  const std::size_t point = f.dec > 0 ? b.size() - static_cast<std::size_t>(f.dec) - 1 : b.size();
  if (f.dec > 0 && lead >= point) return false;
  for (std::size_t i = lead; i < b.size(); ++i)
    if (i == point ? b[i] != '.' : !digit(b[i])) return false;
  return true;
}

}  // namespace

// Record after record of one layout, each differing from the one before in one field (a day,
// a price, a mark, as a run's records do), its bytes drawn in their plainest form or not: the
// look answers each exactly as a look at every value afresh would. The layouts: a date among
// the numbers, a number ending where the record does and a mark at its start, the values
// wide apart in a long record, more dates than the compares of a small record take.
TEST(ValueForms, RecordsDifferingFieldByFieldAreAnsweredAsEveryValueLookedAtAfresh) {
  const std::vector<std::vector<FieldSpec>> layouts{
      {{"L", 'L', 1, 0}, {"D1", 'D', 8, 0}, {"N", 'N', 7, 2}, {"D2", 'D', 8, 0}, {"C", 'C', 9, 0}, {"M", 'N', 5, 0}},
      {{"D", 'D', 8, 0}, {"K", 'C', 5, 0}, {"A", 'N', 10, 2}, {"B", 'N', 10, 2}, {"U", 'C', 2, 0}, {"V", 'L', 1, 0},
       {"S", 'C', 15, 0}},
      {{"N", 'N', 3, 0}, {"T", 'C', 120, 0}, {"D", 'D', 8, 0}, {"M", 'N', 12, 4}, {"L", 'L', 1, 0}},
      {{"D1", 'D', 8, 0}, {"D2", 'D', 8, 0}, {"D3", 'D', 8, 0}, {"D4", 'D', 8, 0}, {"N", 'N', 4, 0}},
  };
  std::mt19937 rng(20270103);
  const std::string_view alphabet("0123456789 .-?\0", 15);
  const auto drawn = [&](const FieldSpec& f) {
    std::string s(static_cast<std::size_t>(f.len), ' ');
    if (f.type == 'C') return std::string(s.size(), "abc"[rng() % 3]);
    if (f.type == 'L') s[0] = "TFNY ?x"[rng() % 7];
    static const char* const days[] = {"20260131", "20260130", "20260201", "20260228", "20260229",
                                       "20260431", "20261301", "00000101", "19991231"};
    if (f.type == 'D' && rng() % 6) s = days[rng() % 9];
    if (f.type == 'N' && rng() % 6) {
      const unsigned whole = rng() % 3 ? 5 : rng() % 1000;
      s = numberText(f, whole, '0' + static_cast<char>(rng() % 10));
    }
    if (rng() % 6 == 0) s[rng() % s.size()] = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (const auto& fields : layouts) {
    ValueForms forms(fields);
    std::vector<std::string> values;
    for (const FieldSpec& f : fields) values.emplace_back(static_cast<std::size_t>(f.len), ' ');
    int plain = 0;
    for (int round = 0; round < 40000; ++round) {
      const std::size_t i = rng() % fields.size();
      values[i] = drawn(fields[i]);
      std::string r;
      bool expected = true;
      for (std::size_t k = 0; k < fields.size(); ++k) {
        r += values[k];
        if (fields[k].type != 'C') expected = expected && plainestForm(fields[k], values[k]);
      }
      ASSERT_EQ(forms.plain(r), expected) << fields.front().name << " [" << r << "] after changing " << fields[i].name;
      plain += expected;
      // A record that was no value everywhere is drawn anew from blanks, as a run goes on
      // past a record it told.
      if (!expected && rng() % 2) values[i].assign(values[i].size(), ' ');
    }
    EXPECT_GT(plain, 5000) << fields.front().name;
  }
}
