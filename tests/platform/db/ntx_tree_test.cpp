#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "ntx_support.h"
#include "platform/core/error.h"
#include "platform/db/ntx.h"
#include "platform/sys/writefault.h"

using platform::db::NtxBuilder;
using platform::db::NtxEntry;
using platform::db::NtxFile;
using platform::db::NtxHeaderInfo;
using namespace ntxtest;

namespace {

NtxHeaderInfo infoOf(int keySize, std::string keyText = "KEY") {
  NtxHeaderInfo i;
  i.keyText = std::move(keyText);
  i.keySize = keySize;
  return i;
}

std::string keyOf(std::uint32_t n, int keySize) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08u", n);
  std::string k(buf);
  k.resize(static_cast<std::size_t>(keySize), ' ');
  return k;
}

using Model = std::set<std::pair<std::string, std::uint32_t>>;

// Walks the index both ways through the engine and compares with the model.
void expectSame(NtxFile& f, const Model& model) {
  std::vector<std::pair<std::string, std::uint32_t>> fwd, back;
  for (auto e = f.first(); e; e = f.next(*e)) fwd.emplace_back(e->key, e->recno);
  for (auto e = f.last(); e; e = f.prev(*e)) back.emplace_back(e->key, e->recno);
  std::reverse(back.begin(), back.end());
  std::vector<std::pair<std::string, std::uint32_t>> want(model.begin(), model.end());
  EXPECT_EQ(fwd, want);
  EXPECT_EQ(back, want);
  EXPECT_EQ(f.count(), model.size());
}

}  // namespace

TEST(NtxLayout, EmptyIndexIsHeaderPlusOneEmptyPage) {
  TempDir dir;
  const std::string path = dir.file("cikk.ntx");
  NtxHeaderInfo info = infoOf(12, "UPPER(NEV)+STR(KOD,2)");
  info.forText = "!DELETED()";
  info.orderName = "CIKKNEV";
  info.unique = true;
  auto f = NtxFile::create(path, info, {});
  auto b = readFile(path);
  ASSERT_EQ(b.size(), 2048u);
  EXPECT_EQ(u16(b, 1024), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[22])), "UPPER(NEV)+STR(KOD,2)");
  EXPECT_EQ(u16(b, 0), 0x0007u);  // signature, with FOR
  EXPECT_EQ(u32(b, 4), 1024u);    // root
  EXPECT_EQ(u32(b, 8), 0u);       // no free page
  EXPECT_EQ(u16(b, 12), 20u);     // item size
  EXPECT_EQ(u16(b, 14), 12u);     // key size
  EXPECT_LT(u16(b, 18), 256u);
  EXPECT_EQ(b[278], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[282])), "!DELETED()");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[538])), "CIKKNEV");
  EXPECT_FALSE(f->first());
  EXPECT_EQ(f->count(), 0u);

  f.reset();
  auto g = NtxFile::open(path);
  EXPECT_EQ(g->info().keyText, "UPPER(NEV)+STR(KOD,2)");
  EXPECT_EQ(g->info().forText, "!DELETED()");
  EXPECT_EQ(g->info().orderName, "CIKKNEV");
  EXPECT_EQ(g->info().keySize, 12);
  EXPECT_TRUE(g->info().unique);
  EXPECT_FALSE(g->info().descending);

  // Entries in, all out again: back to one page with count 0 (the emptied root).
  g->insert({"ALMA", 1});
  g->remove({"ALMA", 1});
  EXPECT_EQ(rawWalk(path).lowByteSum, 0u);
  g->clear();
  EXPECT_EQ(readFile(path).size(), 2048u);
}

TEST(NtxLayout, RejectsTextsThatDoNotFit) {
  TempDir dir;
  NtxHeaderInfo info = infoOf(10, std::string(256, 'A'));
  EXPECT_THROW(NtxFile::create(dir.file("a.ntx"), info, {}), platform::RuntimeError);
  EXPECT_THROW(NtxFile::create(dir.file("b.ntx"), infoOf(257), {}), platform::RuntimeError);
  EXPECT_THROW(NtxFile::create(dir.file("c.ntx"), infoOf(0), {}), platform::RuntimeError);
  // The longest key text and key size that fit.
  EXPECT_NO_THROW(NtxFile::create(dir.file("d.ntx"), infoOf(256, std::string(255, 'K')), {}));
}

// Random inserts and removes against a model, for key sizes that give wide pages (90 keys)
// and narrow ones (2 keys: every change splits or merges), in both sharing modes.
class NtxRandom : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(NtxRandom, InsertRemoveKeepsTreeAndCountsInStep) {
  const auto [keySize, shared] = GetParam();
  TempDir dir;
  const std::string path = dir.file("r.ntx");
  auto f = NtxFile::create(path, infoOf(keySize), {}, shared);
  Model model;
  std::mt19937 rng(1234 + keySize);
  const int rounds = keySize > 100 ? 1500 : 6000;
  for (int i = 0; i < rounds; ++i) {
    std::uint32_t k = rng() % 400;  // many equal keys
    std::uint32_t rec = rng() % 50 + 1;
    bool add = (rng() % 100) < (i < rounds / 2 ? 70 : 35);  // grow, then shrink
    NtxEntry e{keyOf(k, keySize), rec};
    if (add) {
      f->insert(e);
      model.emplace(e.key, rec);
    } else {
      f->remove(e);
      model.erase({e.key, rec});
    }
    if (i % 97 == 0 && !model.empty()) {
      // Counts kept up to date across changes (not recomputed from scratch).
      ASSERT_EQ(f->count(), model.size());
      auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
      EXPECT_EQ(f->position({it->first, it->second}), static_cast<std::uint32_t>(std::distance(model.begin(), it) + 1));
    }
    if (i % 997 == 0) {
      f->flush(false);
      auto raw = rawWalk(path);
      ASSERT_EQ(raw.lowByteSum, model.size());
    }
  }
  f->flush(false);
  auto raw = rawWalk(path);
  // Each page holds < 256 keys, so the low bytes add up to the number of entries.
  EXPECT_EQ(raw.lowByteSum, model.size());
  const std::vector<std::pair<std::string, std::uint32_t>> want(model.begin(), model.end());
  EXPECT_EQ(raw.entries, want);
  expectSame(*f, model);

  // Positions both ways.
  std::uint32_t pos = 1;
  for (const auto& [key, rec] : model) {
    if (pos % 37 == 1) {
      EXPECT_EQ(f->position({key, rec}), pos);
      auto at = f->atPosition(pos);
      ASSERT_TRUE(at);
      EXPECT_EQ(at->key, key);
      EXPECT_EQ(at->recno, rec);
    }
    ++pos;
  }
  EXPECT_FALSE(f->atPosition(pos));
  EXPECT_EQ(f->position({std::string(keySize, '~'), 1}), 0u);

  // Remove everything: the tree shrinks back to an empty root.
  for (const auto& [key, rec] : model) f->remove({key, rec});
  f->flush(false);
  EXPECT_EQ(rawWalk(path).lowByteSum, 0u);
  EXPECT_FALSE(f->first());
  EXPECT_EQ(f->count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(KeySizes, NtxRandom,
                         ::testing::Values(std::tuple{1, true}, std::tuple{10, true}, std::tuple{10, false},
                                           std::tuple{200, false}, std::tuple{256, true}));

// Changes in runs of neighbouring keys, as when a table's records move from one state to
// another one after the other: each moves from the open region ("K" keys) to the settled
// one (" " keys), with removals and inserts of present or missing entries mixed in, on
// narrow pages (every few changes split or merge) and wide ones.
TEST(NtxTree, RunsOfNeighbouringChangesKeepTreeAndCountsInStep) {
  for (int keySize : {2, 12}) {
    SCOPED_TRACE("key size " + std::to_string(keySize));
    TempDir dir;
    const std::string path = dir.file("runs.ntx");
    auto f = NtxFile::create(path, infoOf(keySize), {}, true);
    Model model;
    auto key = [&](char state, std::uint32_t n) { return (std::string(1, state) + keyOf(n, keySize)).substr(0, keySize); };
    auto add = [&](const std::string& k, std::uint32_t rec) {
      f->insert({k, rec});
      model.emplace(k, rec);
    };
    auto drop = [&](const std::string& k, std::uint32_t rec) {
      f->remove({k, rec});
      model.erase({k, rec});
    };
    const std::uint32_t persons = keySize > 2 ? 400 : 60, lines = 31;
    for (std::uint32_t p = 0; p < persons; ++p)
      for (std::uint32_t l = 0; l < lines; ++l) add(key('K', p * 100 + l), p * lines + l + 1);
    std::mt19937 rng(77);
    for (std::uint32_t p = 0; p < persons; ++p) {
      for (std::uint32_t l = 0; l < lines; ++l) {
        const std::uint32_t rec = p * lines + l + 1;
        drop(key('K', p * 100 + l), rec);
        add(key(' ', p * 100 + l), rec);
        if (rng() % 7 == 0) add(key(' ', p * 100 + l), rec);              // present already
        if (rng() % 7 == 0) drop(key('K', p * 100 + l), rec);             // gone already
        if (rng() % 11 == 0) drop(key(' ', p * 100 + rng() % lines), rec);  // another line's
        if (rng() % 5 == 0) add(key(' ', rng() % (p * 100 + l + 1)), 100000 + rng() % 1000);  // far back
      }
      if (p % 37 == 0) {
        ASSERT_EQ(f->count(), model.size());
        const auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
        EXPECT_EQ(f->position({it->first, it->second}), static_cast<std::uint32_t>(std::distance(model.begin(), it) + 1));
      }
    }
    f->flush(false);
    const auto raw = rawWalk(path);
    const std::vector<std::pair<std::string, std::uint32_t>> want(model.begin(), model.end());
    EXPECT_EQ(raw.entries, want);
    expectSame(*f, model);
  }
}

// A walk that goes on from where it stood while the tree changes around it (entries coming
// and going next to it, its own entry gone, pages splitting and merging where they hold a
// few keys) finds the neighbours the tree has now, both ways.
TEST(NtxTree, AWalkAmidChangesFindsTheNeighboursOfTheTreeAsItIsNow) {
  for (const auto& [keySize, shared] : {std::pair{10, true}, std::pair{200, false}, std::pair{200, true}}) {
    SCOPED_TRACE("key size " + std::to_string(keySize) + (shared ? " shared" : " exclusive"));
    TempDir dir;
    auto f = NtxFile::create(dir.file("walk.ntx"), infoOf(keySize), {}, shared);
    Model model;
    std::mt19937 rng(4242 + keySize);
    const std::uint32_t span = 2000;
    auto add = [&](std::uint32_t n, std::uint32_t rec) {
      f->insert({keyOf(n % span, keySize), rec});
      model.emplace(keyOf(n % span, keySize), rec);
    };
    auto drop = [&](const NtxEntry& e) {
      f->remove(e);
      model.erase({e.key, e.recno});
    };
    for (std::uint32_t n = 0; n < span; n += 2) add(n, n + 1);
    NtxEntry cur = *f->first();
    for (int step = 0; step < 20000; ++step) {
      const std::uint32_t roll = rng() % 100;
      const std::uint32_t near = static_cast<std::uint32_t>(std::stoul(cur.key.substr(0, 8))) + rng() % 9;
      if (roll < 20) {
        drop(cur);  // the record the walk stands on took another key
        add(near, 1 + rng() % 40);
      } else if (roll < 35) {
        if (const auto it = model.lower_bound({keyOf(near % span, keySize), 0}); it != model.end())
          drop({it->first, it->second});
      } else if (roll < 45) {
        add(near, 1 + rng() % 40);
      }
      const bool forward = rng() % 4 != 0;
      const std::pair<std::string, std::uint32_t> from{cur.key, cur.recno};
      const auto got = forward ? f->next(cur) : f->prev(cur);
      const auto above = model.upper_bound(from), below = model.lower_bound(from);
      const bool end = forward ? above == model.end() : below == model.begin();
      ASSERT_EQ(got.has_value(), !end) << "step " << step;
      if (end) {
        if (model.empty()) break;
        cur = *f->first();
        continue;
      }
      ASSERT_EQ(std::pair(got->key, got->recno), forward ? *above : *std::prev(below)) << "step " << step;
      cur = *got;
    }
    expectSame(*f, model);
  }
}

// An entry removed from the end of a leaf and inserted again goes back in: the leaf's
// bytes past its last key still hold it, and are no key.
TEST(NtxTree, AnEntryRemovedAndInsertedAgainAtALeafsEndIsBack) {
  TempDir dir;
  auto f = NtxFile::create(dir.file("again.ntx"), infoOf(10), {}, true);
  Model model;
  for (std::uint32_t k = 1; k <= 300; ++k) {
    f->insert({keyOf(k, 10), k});
    model.emplace(keyOf(k, 10), k);
  }
  for (std::uint32_t k : {300u, 299u, 150u}) {
    f->remove({keyOf(k, 10), k});
    f->insert({keyOf(k, 10), k});
  }
  expectSame(*f, model);
}

// Runs of keys that each land just before the one before them, run after run upwards (or
// downwards): a leaf splits under a run, and the run's next keys go on into the half it
// continues in, which splits in turn. Tree, file and walks both ways stay in step.
TEST(NtxTree, RunsGoingOnIntoTheHalfOfALeafThatSplitKeepTheTree) {
  for (int keySize : {10, 120}) {
    for (bool upwards : {true, false}) {
      SCOPED_TRACE("key size " + std::to_string(keySize) + (upwards ? " upwards" : " downwards"));
      TempDir dir;
      const std::string path = dir.file("halves.ntx");
      auto f = NtxFile::create(path, infoOf(keySize), {}, true);
      Model model;
      std::uint32_t rec = 0;
      for (std::uint32_t run = 0; run < 60; ++run)
        for (std::uint32_t i = 0; i < 97; ++i) {
          const std::uint32_t block = upwards ? run : 60 - run;
          const std::string k = keyOf(block * 1000 + 500 - i, keySize);
          f->insert({k, ++rec});
          model.emplace(k, rec);
        }
      f->flush(false);
      EXPECT_EQ(NtxFile::verify(path, rec), model.size());
      const std::vector<std::pair<std::string, std::uint32_t>> want(model.begin(), model.end());
      EXPECT_EQ(rawWalk(path).entries, want);
      expectSame(*f, model);
    }
  }
}

// Keys arriving in a row leave full pages behind: a full leaf at the front passes keys to
// a neighbour with room instead of splitting. Runs upwards (appended records), downwards
// (each before the first), and in the middle (records moving one after the other from the
// "K" region to the " " region before it) must leave the pages about full, where halves
// would leave them half full; then runs, single changes and removals at random, at both
// ends and in the middle. After every change the file is walked raw: every non-root page
// at or above the least count, keys in order across pages (each separator between its
// children), the entries those of the model.
TEST(NtxTree, KeysInARowLeaveFullPagesAndTheTreeStaysWhole) {
  for (const auto& [keySize, shared] : {std::pair{100, true}, std::pair{24, false}}) {
    SCOPED_TRACE("key size " + std::to_string(keySize));
    TempDir dir;
    const std::string path = dir.file("rows.ntx");
    auto f = NtxFile::create(path, infoOf(keySize), {}, shared);
    const int maxItems = static_cast<int>(u16(readFile(path), 18));
    Model model;
    auto key = [&](char region, std::uint32_t n) { return (std::string(1, region) + keyOf(n, keySize)).substr(0, keySize); };
    std::size_t step = 0;
    auto check = [&]() -> std::size_t {
      ++step;
      if (HasFailure()) return 0;  // the first fault tells
      f->flush(false);
      const RawTree raw = rawWalk(path);
      const std::vector<std::pair<std::string, std::uint32_t>> want(model.begin(), model.end());
      EXPECT_EQ(raw.entries, want) << "step " << step;
      return raw.pages;
    };
    auto add = [&](const std::string& k, std::uint32_t rec) {
      f->insert({k, rec});
      model.emplace(k, rec);
      return check();
    };
    auto drop = [&](const std::string& k, std::uint32_t rec) {
      f->remove({k, rec});
      model.erase({k, rec});
      return check();
    };
    // Full pages: about one page per maxItems entries; halves would need about twice.
    auto nearlyFull = [&](std::size_t pages) { return pages * static_cast<std::size_t>(maxItems) < model.size() * 5 / 4 + 4 * maxItems; };

    const std::uint32_t rows = 12 * static_cast<std::uint32_t>(maxItems);
    std::size_t pages = 0;
    for (std::uint32_t i = 1; i <= rows; ++i) pages = add(key('K', 1000000 + 10 * i), i);
    EXPECT_TRUE(nearlyFull(pages)) << pages << " pages after a run upwards";
    for (std::uint32_t i = 1; i <= rows; ++i) pages = add(key('A', 1000000 - 10 * i), rows + i);
    EXPECT_TRUE(nearlyFull(pages)) << pages << " pages after a run downwards";
    for (std::uint32_t i = 1; i <= rows; ++i) {
      drop(key('K', 1000000 + 10 * i), i);
      pages = add(key(' ', 1000000 + 10 * i), i);
    }
    EXPECT_TRUE(nearlyFull(pages)) << pages << " pages after a run moving to the region before";
    if (HasFailure()) return;

    std::mt19937 rng(99 + keySize);
    for (int round = 0; round < 60 && !HasFailure(); ++round) {
      const std::uint32_t kind = rng() % 7;
      const char region = rng() % 2 ? 'K' : ' ';
      const std::uint32_t at = 1000000 + (rng() % (2 * rows) - rows) * 10 + rng() % 10;
      const std::uint32_t len = 1 + rng() % (3 * static_cast<std::uint32_t>(maxItems));
      std::uint32_t rec = 100000 + static_cast<std::uint32_t>(round) * 1000;
      if (kind == 0) {  // a run upwards in one place: one key, records in order
        for (std::uint32_t i = 0; i < len; ++i) add(key(region, at), ++rec);
      } else if (kind == 1) {  // a run downwards in one place
        for (std::uint32_t i = len; i > 0; --i) add(key(region, at), rec + i);
      } else if (kind == 2) {  // runs at both ends
        const std::uint32_t lo = 1000000 - 10 * rows - 1000, hi = 1000000 + 10 * rows + 1000;
        const std::uint32_t off = static_cast<std::uint32_t>(round) * 100;
        for (std::uint32_t i = 0; i < len; ++i) {
          add(key(' ', lo - off - i), ++rec);
          add(key('K', hi + off + i), rec);
        }
      } else if (kind == 3) {  // a run of removals from one place on
        for (auto it = model.lower_bound({key(region, at), 0}); it != model.end() && rng() % 64;) {
          const auto [k, r] = *it++;
          drop(k, r);
        }
      } else if (kind == 4) {  // records of a stretch moving to the other region
        for (auto it = model.lower_bound({key('K', at), 0}); it != model.end() && it->first[0] == 'K' && rng() % 48;) {
          const auto [k, r] = *it++;
          drop(k, r);
          add(" " + k.substr(1), r);
        }
      } else {  // at random
        for (std::uint32_t i = 0; i < len; ++i) {
          const std::uint32_t n = 1000000 + (rng() % (4 * rows)) * 5 - 10 * rows;
          if (rng() % 3 && !model.empty()) {
            const auto it = model.lower_bound({key(region, n), 0});
            if (it != model.end()) drop(it->first, it->second);
          } else {
            add(key(region, n), ++rec);
          }
        }
      }
    }
    expectSame(*f, model);
  }
}

// A walk whose steps come between changes that another opener of the file makes (as
// another workstation does): each step gives the neighbour the file holds now, not the one
// of the leaf it stood on before, also when its own entry went.
TEST(NtxTree, AWalkFindsTheNeighboursAnotherOpenerLeftInTheFile) {
  for (const int keySize : {10, 120}) {
    SCOPED_TRACE("key size " + std::to_string(keySize));
    TempDir dir;
    const std::string path = dir.file("walk.ntx");
    auto f = NtxFile::create(path, infoOf(keySize), {}, true);
    auto other = NtxFile::open(path, true);
    Model model;
    std::mt19937 rng(4321 + keySize);
    auto entry = [&] { return NtxEntry{keyOf(rng() % 3000, keySize), rng() % 20 + 1}; };
    for (int i = 0; i < 1500; ++i) {
      const NtxEntry e = entry();
      f->insert(e);
      model.emplace(e.key, e.recno);
    }
    NtxEntry at{keyOf(1500, keySize), 10};
    bool forward = true;
    for (int step = 0; step < 4000; ++step) {
      const auto r = rng() % 100;
      if (r < 8) forward = !forward;
      if (r < 20) {
        NtxEntry e = r < 5 ? at : entry();  // now and then the walk's own entry
        if (r % 3) {
          other->remove(e);
          model.erase({e.key, e.recno});
        } else {
          other->insert(e);
          model.emplace(e.key, e.recno);
        }
      }
      const auto got = forward ? f->next(at) : f->prev(at);
      const std::pair<std::string, std::uint32_t> from{at.key, at.recno};
      auto want = model.upper_bound(from);
      if (!forward) {
        want = model.lower_bound(from);
        want = want == model.begin() ? model.end() : std::prev(want);
      }
      if (want == model.end()) {
        ASSERT_FALSE(got) << "step " << step;
        at = forward ? NtxEntry{std::string(static_cast<std::size_t>(keySize), ' '), 0}
                     : NtxEntry{std::string(static_cast<std::size_t>(keySize), '~'), 0};
        continue;
      }
      ASSERT_TRUE(got) << "step " << step;
      ASSERT_EQ(std::make_pair(got->key, got->recno), *want) << "step " << step;
      at = *got;
    }
    expectSame(*f, model);
  }
}

TEST(NtxTree, InsertOfPresentAndRemoveOfMissingDoNothing) {
  TempDir dir;
  auto f = NtxFile::create(dir.file("x.ntx"), infoOf(4), {{"B", 2}, {"A", 1}});
  f->insert({"A", 1});
  f->remove({"A", 9});
  f->remove({"C", 1});
  expectSame(*f, {{"A   ", 1}, {"B   ", 2}});
  // next/prev from an entry that is not there: its neighbours.
  EXPECT_EQ(f->next({"AZ", 0})->recno, 2u);
  EXPECT_EQ(f->prev({"AZ", 0})->recno, 1u);
  EXPECT_FALSE(f->next({"B", 2}));
  EXPECT_FALSE(f->prev({"A", 1}));
}

// A record's key changing in one go: the old entry goes and the new one comes as the
// removal and the insertion would have it, short keys padded both (each in its own room),
// a missing old key or a present new one as those calls take them.
TEST(NtxTree, AMoveIsTheRemovalFollowedByTheInsertion) {
  TempDir dir;
  auto f = NtxFile::create(dir.file("m.ntx"), infoOf(4), {{"A", 1}, {"B", 2}, {"C", 3}});
  f->move("A", "D", 1);       // both short
  f->move("B   ", "BB", 2);   // the new one short
  f->move("X", "E", 3);       // the old one missing: the new one comes all the same
  f->move("C", "E", 3);       // the new one present already
  expectSame(*f, {{"BB  ", 2}, {"D   ", 1}, {"E   ", 3}});
  NtxHeaderInfo info = infoOf(3);
  info.unique = true;
  auto u = NtxFile::create(dir.file("mu.ntx"), info, {{"A", 1}, {"B", 2}});
  u->move("A", "B", 1);  // the new key taken: the old entry goes, none comes
  u->move("B", "C", 2);
  expectSame(*u, {{"C  ", 2}});
}

// Moves in runs and alone: to a place beside the old key, further on or back in its leaf,
// past either end of it (where the key may belong to the neighbour), across the tree, and
// from a leaf at its least count. The file comes out byte for byte as removals and
// insertions leave it, and holds the keys in order.
TEST(NtxTree, MovesLeaveTheFileAsTheRemovalAndTheInsertionDo) {
  for (int keySize : {4, 12}) {
    SCOPED_TRACE("key size " + std::to_string(keySize));
    TempDir dir;
    const std::string moved = dir.file("moved.ntx"), steps = dir.file("steps.ntx");
    // A line's key: open ("K") or not, the person, its state, the line.
    auto key = [&](std::uint32_t person, char state, std::uint32_t line) {
      char buf[32];
      if (keySize < 8) std::snprintf(buf, sizeof buf, "%c%c%c%c", state == 'K' ? 'K' : ' ', 'A' + person, state, '0' + line);
      else std::snprintf(buf, sizeof buf, "%c%04u%c%02u", state == 'K' ? 'K' : ' ', person, state, line);
      std::string k(buf);
      k.resize(static_cast<std::size_t>(keySize), ' ');
      return k;
    };
    std::vector<NtxEntry> start;
    Model model;
    const std::uint32_t persons = keySize > 8 ? 300 : 26, lines = 31;
    for (std::uint32_t p = 0; p < persons; ++p)
      for (std::uint32_t l = 0; l < lines; ++l) {
        start.push_back({key(p, 'K', l), p * lines + l + 1});
        model.emplace(key(p, 'K', l), p * lines + l + 1);
      }
    auto a = NtxFile::create(moved, infoOf(keySize), start, true);
    auto b = NtxFile::create(steps, infoOf(keySize), start, true);
    auto move = [&](const std::string& from, const std::string& to, std::uint32_t rec) {
      a->move(from, to, rec);
      b->remove({from, rec});
      b->insert({to, rec});
      model.erase({from, rec});
      model.emplace(to, rec);
    };
    std::mt19937 rng(5);
    // Persons settled in an order of their own, each person's lines one after the other:
    // from open to settled across the tree, then on to charged further on among the
    // person's keys, now and then back again line by line from the last.
    for (std::uint32_t i = 0; i < persons; ++i) {
      const std::uint32_t p = (i * 7) % persons;
      for (std::uint32_t l = 0; l < lines; ++l) move(key(p, 'K', l), key(p, ' ', l), p * lines + l + 1);
      for (std::uint32_t l = 0; l < lines; ++l) move(key(p, ' ', l), key(p, '*', l), p * lines + l + 1);
      if (rng() % 3 == 0)
        for (std::uint32_t l = lines; l-- > 0;) move(key(p, '*', l), key(p, '!', l), p * lines + l + 1);
      for (int k = 0; k < 4; ++k) {
        // Alone: to the first or the last place of the tree, beside another entry.
        const auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
        const auto [from, rec] = *it;
        const std::string to = k == 0 ? std::string(static_cast<std::size_t>(keySize), ' ')
                               : k == 1 ? std::string(static_cast<std::size_t>(keySize), 'Z')
                                        : std::next(model.begin(), static_cast<long>(rng() % model.size()))->first;
        move(from, to, rec);
      }
    }
    a->flush(false);
    b->flush(false);
    // (the header's update counter aside: a move is one change of the file, not two)
    auto bytesOf = [](const std::string& path) {
      auto bytes = readFile(path);
      if (bytes.size() >= 1024) bytes[2] = bytes[3] = bytes[1022] = bytes[1023] = 0;
      return bytes;
    };
    EXPECT_TRUE(bytesOf(moved) == bytesOf(steps));
    const std::vector<std::pair<std::string, std::uint32_t>> want(model.begin(), model.end());
    EXPECT_EQ(rawWalk(moved).entries, want);
    expectSame(*a, model);
  }
}

TEST(NtxTree, UniqueKeepsOneEntryPerKey) {
  TempDir dir;
  NtxHeaderInfo info = infoOf(3);
  info.unique = true;
  auto f = NtxFile::create(dir.file("u.ntx"), info, {{"B", 7}, {"A", 3}, {"A", 2}, {"B", 5}});
  expectSame(*f, {{"A  ", 2}, {"B  ", 5}});
  f->insert({"A", 1});
  f->insert({"C", 9});
  expectSame(*f, {{"A  ", 2}, {"B  ", 5}, {"C  ", 9}});
}

TEST(NtxBulk, CreateMatchesIncrementalInserts) {
  TempDir dir;
  std::mt19937 rng(77);
  std::vector<NtxEntry> entries;
  Model model;
  for (std::uint32_t rec = 1; rec <= 20000; ++rec) {
    NtxEntry e{keyOf(rng() % 5000, 10), rec};
    entries.push_back(e);
    model.emplace(e.key, rec);
  }
  entries.push_back(entries[5]);  // a duplicate pair is stored once
  auto bulk = NtxFile::create(dir.file("bulk.ntx"), infoOf(10), entries);
  auto inc = NtxFile::create(dir.file("inc.ntx"), infoOf(10), {}, false);
  for (const auto& e : entries) inc->insert(e);
  inc->flush(false);
  auto rawBulk = rawWalk(dir.file("bulk.ntx"));
  EXPECT_EQ(rawBulk.lowByteSum, model.size());
  EXPECT_EQ(rawBulk.entries, rawWalk(dir.file("inc.ntx")).entries);
  expectSame(*bulk, model);
  // The bulk file grows and shrinks like any other.
  for (std::uint32_t rec = 1; rec <= 3000; ++rec) {
    NtxEntry e{keyOf(rec % 97, 10), 100000 + rec};
    bulk->insert(e);
    model.emplace(e.key, e.recno);
  }
  expectSame(*bulk, model);

  // 200,000 keys, built whole (the index build benchmark times a build of a million).
  std::vector<NtxEntry> big;
  big.reserve(200000);
  for (std::uint32_t rec = 1; rec <= 200000; ++rec) big.push_back({keyOf(rng(), 10), rec});
  auto f = NtxFile::create(dir.file("big.ntx"), infoOf(10), std::move(big));
  EXPECT_EQ(f->count(), 200000u);
  EXPECT_EQ(rawWalk(dir.file("big.ntx")).entries.size(), 200000u);
}

// A build past its memory sorts its entries in runs on a temporary file and merges them:
// the file is byte for byte the one a build in memory writes, for entries in record order
// or not, with pairs given twice and a unique index's repeated keys dropped across runs
// as within one, keys longer than 16 bytes ordered by their last bytes too, and keys
// padded or cut to the key size. The temporary file goes to the temporary folder and
// leaves nothing behind.
TEST(NtxBulk, BuildPastItsMemoryWritesTheSameFile) {
  struct Case {
    const char* what;
    int keySize;
    bool unique;
    bool shuffled;  // random order, some pairs twice
  };
  const Case cases[] = {
      {"record order", 10, false, false},
      {"random order, pairs twice", 10, false, true},
      {"unique, record order", 10, true, false},
      {"long keys, random order", 30, false, true},
      {"unique long keys, random order", 30, true, true},
  };
  TempDir dir;
  const std::string tmp = dir.file("tmp");
  std::filesystem::create_directory(tmp);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(5);
    // Keys repeat (1,500 values over 6,000 records); the digits sit at the key's end, past
    // the 16th byte in a long key, behind a letter that varies too.
    auto key = [&](std::uint32_t n) {
      std::string k(static_cast<std::size_t>(c.keySize), ' ');
      k[0] = static_cast<char>('A' + n % 3);
      std::string digits = std::to_string(100000 + n);
      k.replace(k.size() - digits.size(), digits.size(), digits);
      return k;
    };
    std::vector<NtxEntry> entries;
    for (std::uint32_t rec = 1; rec <= 6000; ++rec) entries.push_back({key(rng() % 1500), rec});
    entries.push_back({"B", 6001});                                                  // padded
    entries.push_back({std::string(static_cast<std::size_t>(c.keySize) + 5, 'z'), 6002});  // cut
    if (c.shuffled) {
      for (int i = 0; i < 500; ++i) entries.push_back(entries[rng() % entries.size()]);
      std::shuffle(entries.begin(), entries.end(), rng);
    }
    NtxHeaderInfo info = infoOf(c.keySize);
    info.unique = c.unique;
    auto build = [&](const std::string& name, std::size_t memory) {
      NtxBuilder b(dir.file(name), info, memory);
      for (const NtxEntry& e : entries) b.add(e.key, e.recno);
      b.finish(false);
      return readFile(dir.file(name));
    };
    const auto inMemory = build("whole.ntx", std::size_t(1) << 30);
    const auto inRuns = build("runs.ntx", 4096);  // some 170 entries a run
    EXPECT_EQ(inRuns, inMemory);
    std::map<std::string, std::set<std::uint32_t>> byKey;
    for (NtxEntry e : entries) {
      e.key.resize(static_cast<std::size_t>(c.keySize), ' ');
      byKey[e.key].insert(e.recno);
    }
    std::vector<std::pair<std::string, std::uint32_t>> want;
    for (const auto& [k, recs] : byKey)
      for (std::uint32_t r : recs) {
        want.emplace_back(k, r);
        if (c.unique) break;  // the lowest record number of each key
      }
    EXPECT_EQ(rawWalk(dir.file("runs.ntx")).entries, want);
  }
  if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  std::set<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"runs.ntx", "tmp", "whole.ntx"}));
}

// Keys that come in key order are read back from the run file straight through: only
// while every entry, across runs too, follows the one before. A table in key order, one
// whose runs are each in order but overlap, and one in order but for a single entry that
// opens a run: each the file a build in memory writes, with its entries in order.
TEST(NtxBulk, BuildOfKeysInOrderWritesTheSameFile) {
  // 4096 bytes hold 85 sort items of a 10-byte key (two buffers of 24 bytes an entry).
  constexpr std::uint32_t kRun = 85;
  const std::pair<const char*, std::function<std::uint32_t(std::uint32_t)>> cases[] = {
      {"key order", [](std::uint32_t rec) { return rec / 4; }},
      {"each run in order", [](std::uint32_t rec) { return (rec - 1) / kRun * 10 + (rec - 1) % kRun; }},
      {"one entry out of order", [](std::uint32_t rec) { return rec == 3 * kRun + 1 ? 5u : rec + 1000; }},
  };
  TempDir dir;
  for (const auto& [what, keyNumber] : cases) {
    SCOPED_TRACE(what);
    std::vector<std::pair<std::string, std::uint32_t>> want;
    for (std::uint32_t rec = 1; rec <= 2000; ++rec) want.emplace_back(keyOf(keyNumber(rec), 10), rec);
    auto build = [&](const std::string& name, std::size_t memory) {
      NtxBuilder b(dir.file(name), infoOf(10), memory);
      for (const auto& [key, rec] : want) b.add(key, rec);
      b.finish(false);
      return readFile(dir.file(name));
    };
    EXPECT_EQ(build("runs.ntx", 4096), build("whole.ntx", std::size_t(1) << 30));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(rawWalk(dir.file("runs.ntx")).entries, want);
  }
}

// Large builds sort short keys a byte at a time, skipping the bytes every key shares:
// keys of digits, of letters, of every byte value past a start many share, of an odd
// length, some equal (kept in record order) come out in key order.
TEST(NtxBulk, LargeBuildsSortEveryKindOfKey) {
  TempDir dir;
  std::mt19937 rng(3);
  const std::pair<const char*, std::function<std::string()>> cases[] = {
      {"digits", [&] { return keyOf(rng() % 1000000, 10); }},
      {"letters, odd length", [&] {
         std::string k(7, ' ');
         for (char& c : k) c = static_cast<char>('A' + rng() % 26);
         return k;
       }},
      {"any bytes past a shared start, some equal", [&] {
         std::string k(16, '\0');
         for (char& c : k) c = static_cast<char>(rng() % 256);
         k.replace(0, 8, 8, "A\xF0"[rng() % 2]);
         if (rng() % 4 == 0) k = "same";
         return k;
       }},
  };
  for (const auto& [what, key] : cases) {
    SCOPED_TRACE(what);
    const int size = static_cast<int>(key().size());
    std::vector<std::pair<std::string, std::uint32_t>> want;
    NtxBuilder b(dir.file("big.ntx"), infoOf(size));
    for (std::uint32_t rec = 1; rec <= 100000; ++rec) {
      std::string k = key();
      b.add(k, rec);
      k.resize(static_cast<std::size_t>(size), ' ');
      want.emplace_back(k, rec);
    }
    b.finish(false);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(rawWalk(dir.file("big.ntx")).entries, want);
  }
}

// An exclusively opened file of more pages than its cache holds at first (two keys a page
// here): changed pages leave the cache written and come back read, and the cache grows
// while keys land all over the tree. Filled in key order or at random, with removals, the
// file holds the entries before and after it is closed.
TEST(NtxFiles, ExclusiveFileLargerThanItsCacheKeepsItsEntries) {
  TempDir dir;
  for (bool random : {false, true}) {
    SCOPED_TRACE(random ? "random order" : "key order");
    const std::string path = dir.file(random ? "random.ntx" : "ordered.ntx");
    Model model;
    {
      auto f = NtxFile::create(path, infoOf(200), {}, false);
      std::mt19937 rng(9);
      for (std::uint32_t rec = 1; rec <= 12000; ++rec) {
        NtxEntry e{keyOf(random ? rng() % 100000 : rec, 200), rec};
        f->insert(e);
        model.emplace(e.key, rec);
        if (rec % 3 == 0) {
          auto victim = std::next(model.begin(), static_cast<long>(rng() % model.size()));
          f->remove({victim->first, victim->second});
          model.erase(victim);
        }
      }
      expectSame(*f, model);
      f->flush(false);
      EXPECT_GT(std::filesystem::file_size(path), 4096u * 1024) << "more pages than the first cache";
      const std::vector<std::pair<std::string, std::uint32_t>> want(model.begin(), model.end());
      EXPECT_EQ(rawWalk(path).entries, want);
    }
    expectSame(*NtxFile::open(path, false), model);
  }
}

// An open checks the key count of every page, read a run of pages at a time: a count above
// the page's maximum marks the file as damaged wherever it stands (the first page, past the
// first run, the last page), in a small file and in a large one; the sound file opens.
TEST(NtxFiles, AnOpenFindsAnImpossibleKeyCountOnAnyPage) {
  TempDir dir;
  for (std::uint32_t records : {3u, 3000u}) {
    const std::string path = dir.file("counts" + std::to_string(records) + ".ntx");
    NtxFile::create(path, infoOf(200), {}, false);
    {
      auto f = NtxFile::open(path, false);
      for (std::uint32_t rec = 1; rec <= records; ++rec) f->insert(NtxEntry{keyOf(rec, 200), rec});
    }
    const std::vector<std::uint8_t> sound = readFile(path);
    const std::size_t pages = sound.size() / 1024 - 1;
    ASSERT_GT(pages, records > 3 ? 130u : 0u) << "pages past two runs of the scan";
    const unsigned tooMany = u16(sound, 18) + 1;
    for (std::size_t page : {std::size_t{1}, std::size_t{66}, std::size_t{129}, pages}) {
      if (page > pages) continue;
      SCOPED_TRACE("page " + std::to_string(page) + " of " + std::to_string(pages));
      std::vector<std::uint8_t> bad = sound;
      put16(bad, page * 1024, tooMany);
      writeFile(path, bad);
      std::string error;
      try {
        NtxFile::open(path, true);
      } catch (const platform::RuntimeError& e) {
        error = e.error().description;
      }
      EXPECT_NE(error.find("holds " + std::to_string(tooMany) + " keys"), std::string::npos) << error;
    }
    writeFile(path, sound);
    EXPECT_EQ(NtxFile::open(path, true)->count(), records);
  }
}

// The open's check reads the header with the first run of pages: a file of a page or two
// in one read, a large one in a read for each further run of 64 pages.
TEST(NtxFiles, AnOpenReadsTheHeaderWithTheFirstPages) {
  TempDir dir;
  static std::string watched;
  static int reads = 0;
  for (std::uint32_t records : {3u, 3000u}) {
    const std::string path = dir.file("reads" + std::to_string(records) + ".ntx");
    NtxFile::create(path, infoOf(200), {}, false);
    {
      auto f = NtxFile::open(path, false);
      for (std::uint32_t rec = 1; rec <= records; ++rec) f->insert(NtxEntry{keyOf(rec, 200), rec});
    }
    const std::size_t pages = std::filesystem::file_size(path) / 1024;
    SCOPED_TRACE(std::to_string(pages) + " pages with the header");
    watched = path;
    reads = 0;
    platform::sys::readFaultHook = [](const std::string& p) {
      if (p == watched) ++reads;
      return platform::sys::InjectedFault{};
    };
    for (const bool shared : {false, true}) (void)NtxFile::open(path, shared);
    platform::sys::readFaultHook = nullptr;
    const int runs = pages <= 65 ? 1 : 1 + static_cast<int>((pages - 65 + 63) / 64);
    EXPECT_EQ(reads, 2 * runs);
  }
}

TEST(NtxFiles, ReopenReadsWhatWasWritten) {
  TempDir dir;
  const std::string path = dir.file("re.ntx");
  Model model;
  for (bool shared : {false, true}) {
    auto f = shared ? NtxFile::open(path, true) : NtxFile::create(path, infoOf(6), {}, false);
    for (std::uint32_t i = 0; i < 3000; ++i) {
      NtxEntry e{keyOf((i * 7919) % 1000, 6), i + (shared ? 10000 : 0)};
      f->insert(e);
      model.emplace(e.key, e.recno);
    }
    for (std::uint32_t i = 0; i < 3000; i += 3) {
      NtxEntry e{keyOf((i * 7919) % 1000, 6), i + (shared ? 10000 : 0)};
      f->remove(e);
      model.erase({e.key, e.recno});
    }
  }  // closing writes what is pending
  auto g = NtxFile::open(path);
  expectSame(*g, model);
  EXPECT_EQ(rawWalk(path).entries.size(), model.size());
}

// The walk and the seek in place (a work area's skips and seeks) answer as next/prev and
// seek/seekLast do, from entries, from points between entries and past both ends, whatever
// room the caller's key has.
TEST(NtxTree, StepsAndSeeksInPlaceAnswerAsTheirCopies) {
  TempDir dir;
  const int ks = 10;
  auto f = NtxFile::create(dir.file("inplace.ntx"), infoOf(ks), {}, true);
  // Three pages deep, with runs of equal keys across leaves.
  for (std::uint32_t n = 0; n < 3000; ++n) f->insert({keyOf(10 + n / 3 * 2, ks), 1 + n});
  struct From {
    std::string key;
    std::uint32_t recno;
  };
  std::vector<From> froms{{keyOf(0, ks), 0}, {keyOf(9999, ks), 0}, {keyOf(11, ks), 5}, {"", 0}};
  for (auto e = f->first(); e; e = f->next(*e))
    if (e->recno % 37 < 3) froms.push_back({e->key, e->recno});
  for (const From& from : froms) {
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(from.key + "/" + std::to_string(from.recno) + (forward ? " forward" : " backward"));
      const auto want = forward ? f->next({from.key, from.recno}) : f->prev({from.key, from.recno});
      std::string key = from.key;
      std::uint32_t recno = from.recno;
      ASSERT_EQ(f->step(key, recno, forward), want.has_value());
      EXPECT_EQ(std::pair(key, recno), want ? std::pair(want->key, want->recno) : std::pair(from.key, from.recno));
    }
  }
  for (const std::string& search : {keyOf(0, ks), keyOf(40, ks), std::string("0000004"), keyOf(41, ks),
                                   std::string("00"), std::string("9"), keyOf(2008, ks)}) {
    for (const bool last : {false, true}) {
      SCOPED_TRACE(search + (last ? " last" : " first"));
      const auto want = last ? f->seekLast(search) : f->seek(search);
      std::string found = "room of another length";
      std::uint32_t recno = 77;
      ASSERT_EQ(f->seekInto(search, last, found, recno), want.has_value());
      if (want) EXPECT_EQ(std::pair(found, recno), std::pair(want->key, want->recno));
      else EXPECT_EQ(std::pair(found, recno), std::pair(std::string("room of another length"), 77u));
    }
  }
}

// Seeks that follow one another in key order (each lands beside the one before, in the same
// leaf mostly), first and last, whole keys and shorter ones, amid insertions and removals
// that fill, split and empty the leaves they land in, on wide pages and narrow ones: each
// answers as the model does.
TEST(NtxTree, SeeksInKeyOrderAmidChangesAnswerAsTheModel) {
  for (const int ks : {10, 100}) {
    SCOPED_TRACE("key size " + std::to_string(ks));
    TempDir dir;
    auto f = NtxFile::create(dir.file("order.ntx"), infoOf(ks), {}, ks == 10);
    Model model;
    for (std::uint32_t n = 0; n < 1500; ++n) {
      const NtxEntry e{keyOf(n * 4, ks), 1 + n % 7};
      f->insert(e);
      model.emplace(e.key, e.recno);
    }
    std::mt19937 rng(77 + ks);
    std::uint32_t at = 0;
    for (int i = 0; i < 6000; ++i) {
      const std::uint32_t r = rng() % 100;
      if (r < 30) {
        // A change near where the seeks are.
        const NtxEntry e{keyOf(at + rng() % 40, ks), 1 + rng() % 7};
        if (r < 18) {
          f->insert(e);
          model.emplace(e.key, e.recno);
        } else {
          f->remove(e);
          model.erase({e.key, e.recno});
        }
        continue;
      }
      at = r < 32 ? rng() % 6400 : at + rng() % 5;
      std::string k = keyOf(at, ks);
      if (r % 4 == 0) k.resize(7);
      const bool last = r % 3 == 0;
      const auto prefix = [&](const std::string& key) { return key.substr(0, k.size()); };
      std::optional<std::pair<std::string, std::uint32_t>> want;
      if (!last) {
        for (auto it = model.lower_bound({k, 0}); it != model.end() && !want; ++it)
          if (prefix(it->first) >= k) want = *it;
      } else {
        // (Every key below k has a prefix below it; those from k on that begin with k follow.)
        auto it = model.lower_bound({k, 0});
        while (it != model.end() && prefix(it->first) <= k) ++it;
        if (it != model.begin()) want = *std::prev(it);
      }
      const auto got = last ? f->seekLast(k) : f->seek(k);
      ASSERT_EQ(got.has_value(), want.has_value()) << k << (last ? " last" : " first");
      if (got) { ASSERT_EQ(std::pair(got->key, got->recno), *want) << k << (last ? " last" : " first"); }
    }
    expectSame(*f, model);
  }
}
