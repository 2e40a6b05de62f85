#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/db/keptrecords.h"

using platform::db::KeptRecords;

namespace {

std::string recordOf(std::uint32_t n, int version) {
  return "R" + std::to_string(n % 100000 + 100000) + "v" + std::to_string(version % 10);
}

// Everything kept against a map of the same puts: found by number, walked whole.
void expectSame(const KeptRecords& k, const std::map<std::uint32_t, std::string>& want) {
  ASSERT_EQ(k.size(), want.size());
  std::map<std::uint32_t, std::string> walked;
  for (const auto& [n, rec] : k) walked.emplace(n, std::string(rec));
  EXPECT_EQ(walked, want);
  for (const auto& [n, rec] : want) {
    const auto it = k.find(n);
    ASSERT_NE(it, k.end()) << n;
    EXPECT_EQ(it->second, rec) << n;
  }
}

}  // namespace

// Records kept in rising, falling and scattered order, some kept again (replaced or not),
// across growth of the table, then walked in order; and again after a clear, large and small.
TEST(KeptRecords, KeepsOneRecordPerNumberInAnyOrder) {
  std::mt19937 rng(99);
  for (const std::size_t count : {5u, 3000u, 20000u}) {
    SCOPED_TRACE("count " + std::to_string(count));
    KeptRecords k;
    for (int round = 0; round < 2; ++round) {
      std::map<std::uint32_t, std::string> want;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t n = i % 3 == 0   ? static_cast<std::uint32_t>(i + 1)
                                : i % 3 == 1 ? static_cast<std::uint32_t>(5000000 - i)
                                             : static_cast<std::uint32_t>(rng() % 1000000 + 1);
        const bool replace = rng() % 2 == 0;
        const std::string rec = recordOf(n, round * 3 + static_cast<int>(i % 2));
        k.put(n, rec, replace);
        if (replace) want[n] = rec;
        else want.emplace(n, rec);
      }
      expectSame(k, want);
      EXPECT_EQ(k.find(5000001), k.end());
      std::uint32_t last = 0;
      std::map<std::uint32_t, std::string> walked;
      k.eachByRecno([&](std::uint32_t n, std::string_view rec) {
        EXPECT_LT(last, n);
        last = n;
        walked.emplace(n, std::string(rec));
      });
      EXPECT_EQ(walked, want);
      expectSame(k, want);
      k.clear();
      EXPECT_TRUE(k.empty());
      EXPECT_EQ(k.find(1), k.end());
    }
  }
}

// Records kept in rising runs (a person's day lines, person after person, in any order of
// the persons) are walked in record number order, runs apart or overlapping.
TEST(KeptRecords, RisingRunsInAnyOrderAreWalkedInRecordNumberOrder) {
  std::mt19937 rng(7);
  struct Case {
    const char* name;
    std::uint32_t runLength, gap;  // a run starts gap numbers after the one before it
  };
  for (const Case& c : {Case{"apart", 31, 40}, Case{"touching", 31, 31}, Case{"overlapping", 31, 30},
                        Case{"single records", 1, 3}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> starts;
    for (std::uint32_t r = 0; r < 200; ++r) starts.push_back(1 + r * c.gap);
    std::shuffle(starts.begin(), starts.end(), rng);
    KeptRecords k;
    std::map<std::uint32_t, std::string> want;
    for (const std::uint32_t s : starts)
      for (std::uint32_t i = 0; i < c.runLength; ++i) {
        const std::string rec = recordOf(s + i, static_cast<int>(i));
        k.put(s + i, rec, false);
        want.emplace(s + i, rec);
      }
    using Walk = std::vector<std::pair<std::uint32_t, std::string>>;
    Walk walked;
    k.eachByRecno([&](std::uint32_t n, std::string_view rec) { walked.emplace_back(n, std::string(rec)); });
    EXPECT_EQ(walked, Walk(want.begin(), want.end()));
  }
}

// A changed record keeps the image from before its first change through later changes,
// whether it was kept first as a change or as a plain record (an undone change puts back
// what it held); a clear forgets both.
TEST(KeptRecords, AChangeKeepsTheImageFromBeforeItsFirstChange) {
  KeptRecords k;
  std::map<std::uint32_t, std::string> wantWas, wantNow;
  for (std::uint32_t n = 1; n <= 3000; ++n) {
    const std::uint32_t r = n % 2 == 0 ? n : 6001 - n;  // rising and falling
    if (n % 3 == 0) {
      k.put(r, recordOf(r, 0), true);  // a plain record first: no image before yet
    } else {
      k.putChange(r, recordOf(r, 0), recordOf(r, 1));
      wantWas[r] = recordOf(r, 0);
    }
    wantNow[r] = n % 3 == 0 ? recordOf(r, 0) : recordOf(r, 1);
  }
  EXPECT_TRUE(k.hasWas());
  for (std::uint32_t n = 1; n <= 3000; n += 2) {
    const std::uint32_t r = n % 2 == 0 ? n : 6001 - n;
    k.putChange(r, recordOf(r, 2), recordOf(r, 3));
    wantWas.emplace(r, recordOf(r, 2));  // only where no change came first
    wantNow[r] = recordOf(r, 3);
  }
  expectSame(k, wantNow);
  std::map<std::uint32_t, std::string> was;
  std::vector<std::uint32_t> order;
  k.eachWas([&](std::uint32_t n, std::string_view rec) {
    was.emplace(n, std::string(rec));
    order.push_back(n);
  });
  EXPECT_EQ(was, wantWas);
  EXPECT_EQ(order.size(), wantWas.size());
  k.clear();
  EXPECT_FALSE(k.hasWas());
  k.eachWas([&](std::uint32_t, std::string_view) { ADD_FAILURE() << "an image after the clear"; });
  k.put(7, recordOf(7, 0), true);
  EXPECT_FALSE(k.hasWas());
}

// Any record number is found while kept and only then: the lowest, neighbours of one kept,
// numbers around 2^25 and the highest, through clears of a few records and of many (a
// clear forgets every number, and a number kept again after it is found again).
TEST(KeptRecords, EveryNumberIsFoundWhileKeptAndOnlyThen) {
  const std::vector<std::uint32_t> edges = {1,         63,        64,         65,         (1u << 25) - 1,
                                            1u << 25,  (1u << 25) + 1, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
  KeptRecords k;
  for (const std::size_t many : {0u, 5000u}) {
    SCOPED_TRACE("more kept " + std::to_string(many));
    for (int round = 0; round < 2; ++round) {
      std::map<std::uint32_t, std::string> want;
      // Every other edge in one round, the others in the next; many more numbers besides.
      for (std::size_t i = round; i < edges.size(); i += 2) want[edges[i]] = recordOf(edges[i], round);
      for (std::uint32_t n = 1; n <= many; ++n) want.emplace(100 + 3 * n, recordOf(100 + 3 * n, round));
      for (const auto& [n, rec] : want) k.put(n, rec, true);
      expectSame(k, want);
      for (const std::uint32_t n : edges) {
        if (!want.count(n)) {
          EXPECT_EQ(k.find(n), k.end()) << n;
        }
      }
      for (const std::uint32_t n : {2u, 101u, 102u, 104u}) EXPECT_EQ(k.find(n), k.end()) << n;
      k.clear();
      for (const auto& [n, rec] : want) EXPECT_EQ(k.find(n), k.end()) << n;
    }
  }
}
