#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ntx_support.h"
#include "platform/core/error.h"
#include "platform/db/ntx.h"
#include "platform/time/date.h"

using platform::Date;
using platform::Value;
using platform::db::encodeKey;
using platform::db::encodeSeekKey;
using platform::db::keyShape;
using platform::db::NtxEntry;
using platform::db::NtxFile;
using platform::db::NtxHeaderInfo;
using namespace ntxtest;

namespace {

// An index over the given values, record numbers 1..n in the order given.
std::unique_ptr<NtxFile> indexOf(const TempDir& dir, const std::vector<Value>& values) {
  int size = 0, dec = 0;
  keyShape(values.front(), size, dec);
  NtxHeaderInfo info;
  info.keyText = "KEY";
  info.keySize = size;
  info.keyDecimals = dec;
  std::vector<NtxEntry> entries;
  std::uint32_t rec = 0;
  for (const auto& v : values) entries.push_back({encodeKey(v, size, dec), ++rec});
  return NtxFile::create(dir.file("k.ntx"), info, entries);
}

std::vector<std::uint32_t> recnosInOrder(NtxFile& f) {
  std::vector<std::uint32_t> out;
  for (auto e = f.first(); e; e = f.next(*e)) out.push_back(e->recno);
  return out;
}

}  // namespace

TEST(NtxKeys, EncodingOfEachType) {
  struct Case {
    Value v;
    int size, dec;
    std::string want;
  };
  const Case cases[] = {
      {Value("Kovács"), 8, 0, "Kov\xA0" "cs  "},
      {Value("ABCDEFGHIJ"), 4, 0, "ABCD"},
      {Value(42), 5, 0, "00042"},
      {Value(-42), 5, 0, ",,,(*"},
      {Value(0), 3, 0, "000"},
      {Value(-0.001), 6, 2, "000.00"},  // rounds to zero: not negative
      {Value(3.14159), 7, 2, "0003.14"},
      {Value(2.675), 6, 2, "002.68"},
      {Value(-1.5), 6, 2, ",,+.',"},
      {Value(123456), 4, 0, "9999"},  // too wide: the largest key
      {Value(Date::fromYmd(2024, 2, 29)), 8, 0, "20240229"},
      {Value(Date()), 8, 0, "        "},
      {Value(true), 1, 0, "T"},
      {Value(false), 1, 0, "F"},
      {Value(), 3, 0, "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeKey(c.v, c.size, c.dec), c.want) << c.v.type() << " " << c.want;
  EXPECT_EQ(encodeSeekKey(Value("16"), 5, 0), "16");
  EXPECT_EQ(encodeSeekKey(Value("1234567"), 5, 0), "12345");
  EXPECT_THROW(encodeKey(Value::array({1}), 4, 0), platform::TypeMismatch);
}

TEST(NtxKeys, ShapeFromTheBlankRecordValue) {
  struct Case {
    Value v;
    int size, dec;
  };
  const Case cases[] = {
      {Value("Árvíztűrő "), 10, 0},
      {Value::number(0, 12, 3), 12, 3},
      {Value(7), 10, 0},
      {Value(Date()), 8, 0},
      {Value(false), 1, 0},
  };
  for (const auto& c : cases) {
    int size = -1, dec = -1;
    keyShape(c.v, size, dec);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(dec, c.dec);
  }
}

TEST(NtxKeys, OrderFollowsTheValues) {
  TempDir dir;
  // CP852 byte order: accented capitals come after "Z".
  {
    auto f = indexOf(dir, {Value("Ábel "), Value("Zoltán"), Value("Adam  "), Value("Éva   "), Value("zeta  ")});
    EXPECT_EQ(recnosInOrder(*f), (std::vector<std::uint32_t>{3, 2, 5, 4, 1}));
  }
  // Numbers by value, negatives below positives, larger magnitudes lower.
  {
    std::vector<Value> nums = {Value::number(3, 8, 2),      Value::number(-100.5, 8, 2), Value::number(0, 8, 2),
                               Value::number(-1.25, 8, 2),  Value::number(1000, 8, 2),   Value::number(-2, 8, 2),
                               Value::number(0.5, 8, 2),    Value::number(-0.01, 8, 2)};
    auto f = indexOf(dir, nums);
    std::vector<std::uint32_t> want(nums.size());
    for (std::uint32_t i = 0; i < want.size(); ++i) want[i] = i + 1;
    std::sort(want.begin(), want.end(), [&](auto a, auto b) { return nums[a - 1].num() < nums[b - 1].num(); });
    EXPECT_EQ(recnosInOrder(*f), want);
    auto hit = f->seek(encodeSeekKey(Value(-2), 8, 2));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->recno, 6u);
  }
  // Dates by value, the empty date first.
  {
    auto f = indexOf(dir, {Value(Date::fromYmd(2024, 1, 31)), Value(Date()), Value(Date::fromYmd(1999, 12, 31)),
                           Value(Date::fromYmd(2024, 2, 1))});
    EXPECT_EQ(recnosInOrder(*f), (std::vector<std::uint32_t>{2, 3, 1, 4}));
    auto hit = f->seek(encodeSeekKey(Value(Date::fromYmd(2024, 1, 15)), 8, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->recno, 1u);  // soft: the next date
  }
}

TEST(NtxKeys, SeekExactPrefixSoftAndLast) {
  TempDir dir;
  auto f = indexOf(dir, {Value("161  "), Value("160  "), Value("16   "), Value("170  "), Value("160  "),
                         Value("2    ")});
  struct Case {
    std::string key;
    bool last;
    std::optional<std::uint32_t> recno;  // nullopt: past the end
    bool matches;                      // the entry begins with the search key
  };
  const Case cases[] = {
      {"160  ", false, 2, true},   // exact: the first of equal keys (lowest recno)
      {"160  ", true, 5, true},    // last of equal keys
      {"16", false, 3, true},      // prefix: "16   " is the first beginning with "16"
      {"16", true, 1, true},       // last beginning with "16"
      {"160", false, 2, true},
      {"165", false, 4, false},    // soft miss: the next greater key
      {"15", true, std::nullopt, false},  // nothing at or below
      {"3", false, std::nullopt, false},  // past the end
      {"", false, 3, true},        // empty key: the first entry
      {"170  xx", false, 4, true},  // longer than the key: cut
  };
  for (const auto& c : cases) {
    auto e = c.last ? f->seekLast(c.key) : f->seek(c.key);
    ASSERT_EQ(e.has_value(), c.recno.has_value()) << c.key;
    if (!e) continue;
    EXPECT_EQ(e->recno, *c.recno) << c.key << (c.last ? " last" : "");
    std::size_t n = std::min<std::size_t>(c.key.size(), 5);
    EXPECT_EQ(e->key.compare(0, n, c.key, 0, n) == 0, c.matches) << c.key;
  }
}
