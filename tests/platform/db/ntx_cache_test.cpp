// The page cache of an index: what it keeps, reads ahead and writes together must never
// show in the answers or in the file's bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "ntx_support.h"
#include "platform/core/error.h"
#include "platform/db/ntx.h"
#include "platform/db/readcount.h"

using platform::RuntimeError;
using platform::db::NtxEntry;
using platform::db::NtxFile;
using platform::db::NtxHeaderInfo;
using namespace ntxtest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Key size 250: two keys per page, so a few thousand keys make thousands of pages.
NtxHeaderInfo wideInfo() {
  NtxHeaderInfo i;
  i.keyText = "NEV";
  i.keySize = 250;
  return i;
}

std::string keyOf(std::uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%07u", n);
  return buf;
}

std::vector<NtxEntry> evenKeys(std::uint32_t n) {
  std::vector<NtxEntry> e;
  for (std::uint32_t i = 1; i <= n; ++i) e.push_back({keyOf(2 * i), i});
  return e;
}

// The file with its update counter blanked: private mode writes its changes at fewer
// points, and every write counts.
Bytes withoutCounter(const std::string& path) {
  Bytes b = readFile(path);
  put16(b, 2, 0);
  put16(b, 1022, 0);
  return b;
}

// One change or read of the mixed load below; its answer.
std::string step(NtxFile& f, Lcg& r, std::uint32_t keys) {
  const std::uint32_t k = r(2 * keys + 200);
  switch (r(4)) {
    case 0: f.insert({keyOf(k | 1), 100000 + k}); return {};
    case 1: f.remove({keyOf(k & ~1u), k / 2}); return {};
    case 2: {
      auto e = f.seek(keyOf(k).substr(0, 5));
      return e ? e->key.substr(0, 7) + "/" + std::to_string(e->recno) : "-";
    }
    default: {
      std::string out;
      auto e = f.seek(keyOf(k));
      for (int i = 0; e && i < 20; ++i, e = f.next(*e)) out += std::to_string(e->recno) + ",";
      return out;
    }
  }
}

}  // namespace

// A shared index used in private mode at random over far more pages than a shared cache
// holds (it grows while pages it let go are wanted again, and keeps them afterwards while
// the file stays unchanged): the answers and the file are those of the same changes made
// one at a time, also when another opener changes the file between the private stretches
// (the grown cache must then be forgotten) and reads it meanwhile.
TEST(NtxCache, PrivateStretchesPastTheSharedCacheAnswerAndWriteAsSingleChanges) {
  TempDir dir;
  const std::uint32_t keys = 12000;  // about 6000 pages
  const std::string one = dir.file("one.ntx"), priv = dir.file("priv.ntx");
  NtxFile::create(one, wideInfo(), evenKeys(keys));
  std::filesystem::copy_file(one, priv);
  ASSERT_GT(readFile(one).size(), 4096u * 1024u);

  std::vector<std::string> want, got;
  {
    auto f = NtxFile::open(one);
    Lcg r{7};
    for (std::uint32_t stretch = 0; stretch < 3; ++stretch) {
      for (int i = 0; i < 2500; ++i) want.push_back(step(*f, r, keys));
      f->insert({keyOf(3 + 2 * stretch), 900 + stretch});
      f->remove({keyOf(2 * (100 + stretch)), 100 + stretch});
      want.push_back(std::to_string(f->count()) + " " + std::to_string(f->seek(keyOf(3 + 2 * stretch))->recno));
    }
  }
  {
    auto f = NtxFile::open(priv);
    auto other = NtxFile::open(priv);
    Lcg r{7};
    for (std::uint32_t stretch = 0; stretch < 3; ++stretch) {
      f->setPrivate(true);
      for (int i = 0; i < 2500; ++i) got.push_back(step(*f, r, keys));
      f->setPrivate(false);
      if (stretch == 1) {
        // Unchanged by others: the kept pages answer without a change in between.
        f->insert({keyOf(3 + 2 * stretch), 900 + stretch});
        f->remove({keyOf(2 * (100 + stretch)), 100 + stretch});
      } else {
        other->insert({keyOf(3 + 2 * stretch), 900 + stretch});
        other->remove({keyOf(2 * (100 + stretch)), 100 + stretch});
      }
      got.push_back(std::to_string(f->count()) + " " + std::to_string(f->seek(keyOf(3 + 2 * stretch))->recno));
    }
  }
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "answer " << i;
  EXPECT_TRUE(withoutCounter(priv) == withoutCounter(one)) << "the files differ";
  EXPECT_EQ(rawWalk(priv).entries.size(), NtxFile::open(one)->count());
}

// Changes written together with the unchanged pages between them: two openers taking
// turns (each with pages cached that the other has changed since) leave the bytes one
// opener leaves, header and update counter included; so do a write hold and an exclusive
// open, apart from the counter.
TEST(NtxCache, WritesOfNearbyChangesLeaveTheFileAsOneOpenerDoes) {
  TempDir dir;
  const std::uint32_t keys = 3000;
  const char* names[] = {"one.ntx", "two.ntx", "held.ntx", "excl.ntx"};
  for (const char* n : names) NtxFile::create(dir.file(n), wideInfo(), evenKeys(keys));
  // Nearby changes: every few keys over a stretch of the order, then scattered ones.
  std::vector<std::uint32_t> at;
  for (std::uint32_t k = 1001; k < 1400; k += 6) at.push_back(k);
  Lcg r{3};
  for (int i = 0; i < 300; ++i) at.push_back(r(2 * keys) | 1);
  auto change = [&](NtxFile& f, std::size_t i) {
    f.insert({keyOf(at[i]), 50000 + static_cast<std::uint32_t>(i)});
    if (i % 3 == 0) f.remove({keyOf(at[i] + 1), (at[i] + 1) / 2});
  };
  {
    auto f = NtxFile::open(dir.file("one.ntx"));
    for (std::size_t i = 0; i < at.size(); ++i) change(*f, i);
  }
  {
    auto a = NtxFile::open(dir.file("two.ntx"));
    auto b = NtxFile::open(dir.file("two.ntx"));
    a->count();
    b->count();  // both have the whole tree cached
    for (std::size_t i = 0; i < at.size(); ++i) change((i / 5) % 2 ? *b : *a, i);
  }
  {
    auto f = NtxFile::open(dir.file("held.ntx"));
    for (std::size_t i = 0; i < at.size(); i += 50) {
      f->hold(true);
      for (std::size_t j = i; j < std::min(at.size(), i + 50); ++j) change(*f, j);
      f->release();
    }
  }
  {
    auto f = NtxFile::open(dir.file("excl.ntx"), false);
    for (std::size_t i = 0; i < at.size(); ++i) change(*f, i);
    f->flush(false);
  }
  EXPECT_TRUE(readFile(dir.file("two.ntx")) == readFile(dir.file("one.ntx")));
  EXPECT_TRUE(withoutCounter(dir.file("held.ntx")) == withoutCounter(dir.file("one.ntx")));
  EXPECT_TRUE(withoutCounter(dir.file("excl.ntx")) == withoutCounter(dir.file("one.ntx")));
  rawWalk(dir.file("one.ntx"));
}

namespace {

// Unlinks the free page of the lowest offset from the free list; its offset.
std::uint32_t unlinkLowestFreePage(Bytes& b) {
  std::uint32_t low = 0, lowPrev = 0;
  for (std::uint32_t prev = 0, p = u32(b, 8); p != 0; prev = p, p = u32(b, p + u16(b, p + 2))) {
    if (low == 0 || p < low) low = p, lowPrev = prev;
  }
  const std::uint32_t next = u32(b, low + u16(b, low + 2));
  if (lowPrev == 0) put32(b, 8, next);
  else put32(b, lowPrev + u16(b, lowPrev + 2), next);
  return low;
}

// A page no check accepts: no keys, and a slot table pointing into the header bytes.
void spoil(Bytes& b, std::uint32_t off) {
  std::fill(b.begin() + off, b.begin() + off + 1024, 0xEE);
  put16(b, off, 0);
}

}  // namespace

// Pages read ahead of a walk may be free pages or pages outside the tree that hold
// anything: they are left out of the cache, never an error; a damaged page the walk
// itself reaches still is one, at the same point of the walk.
TEST(NtxCache, ReadAheadOverFreeAndSpoiltPagesOutsideTheTree) {
  TempDir dir;
  const std::string path = dir.file("holes.ntx");
  const std::uint32_t keys = 800;
  {
    auto f = NtxFile::create(path, wideInfo(), evenKeys(keys));
    for (std::uint32_t i = 200; i < 500; ++i) f->remove({keyOf(2 * i), i});
  }
  Bytes b = readFile(path);
  ASSERT_NE(u32(b, 8), 0u) << "no free pages";
  spoil(b, unlinkLowestFreePage(b));
  const std::size_t end = b.size();
  b.resize(end + 3 * 1024);
  for (int k = 0; k < 3; ++k) spoil(b, static_cast<std::uint32_t>(end + 1024 * k));
  writeFile(path, b);

  std::vector<std::uint32_t> want;
  for (std::uint32_t i = 1; i <= keys; ++i)
    if (i < 200 || i >= 500) want.push_back(i);
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    auto f = NtxFile::open(path, shared);
    std::vector<std::uint32_t> fwd, back;
    for (auto e = f->first(); e; e = f->next(*e)) fwd.push_back(e->recno);
    for (auto e = f->last(); e; e = f->prev(*e)) back.insert(back.begin(), e->recno);
    EXPECT_EQ(fwd, want);
    EXPECT_EQ(back, want);
  }
  {
    // New pages come from the free list and the end of the file, past the spoilt ones.
    auto f = NtxFile::open(path);
    for (std::uint32_t i = 200; i < 500; ++i) f->insert({keyOf(2 * i), i});
  }
  EXPECT_EQ(NtxFile::verify(path, keys), keys);

  // A spoilt leaf in the tree, far into a walk: the walk gets every key before the leaf's
  // first one, then the error of that page.
  Bytes t = readFile(path);
  std::uint32_t leaf = 0, firstRecno = 0;
  for (std::uint32_t p = 1024; p < t.size() && leaf == 0; p += 1024) {
    if (u16(t, p) == 0 || u32(t, p + u16(t, p + 2)) != 0) continue;  // not a leaf
    for (unsigned j = 0; j < u16(t, p); ++j)
      if (u32(t, p + u16(t, p + 2 + 2 * j) + 4) == 601) leaf = p, firstRecno = u32(t, p + u16(t, p + 2) + 4);
  }
  ASSERT_NE(leaf, 0u);
  put16(t, leaf + 2, 5);
  writeFile(path, t);
  auto f = NtxFile::open(path);
  std::uint32_t walked = 0;
  std::string error;
  try {
    for (auto e = f->first(); e; e = f->next(*e)) ++walked;
  } catch (const RuntimeError& e) {
    error = e.what();
  }
  char at[32];
  std::snprintf(at, sizeof at, "0x%X", leaf);
  EXPECT_NE(error.find("page at offset " + std::string(at) + " has a bad item offset"), std::string::npos) << error;
  EXPECT_EQ(walked, firstRecno - 1);
  EXPECT_GT(walked, 500u);
}

// The open checks the root page from what its scan of the pages read: a root that fails
// the page check is refused at the open (shared or not), in the words of that page; a
// sound one answers the first walk.
TEST(NtxCache, TheOpenChecksTheRootPageItsScanRead) {
  TempDir dir;
  const std::string path = dir.file("root.ntx");
  const std::uint32_t keys = 300;
  NtxFile::create(path, wideInfo(), evenKeys(keys));
  const Bytes sound = readFile(path);
  const std::uint32_t root = u32(sound, 4);
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    writeFile(path, sound);
    {
      auto f = NtxFile::open(path, shared);
      std::uint32_t walked = 0;
      for (auto e = f->first(); e; e = f->next(*e)) ++walked;
      EXPECT_EQ(walked, keys);
    }
    Bytes spoilt = sound;
    put16(spoilt, root + 2, 5);  // the first item's offset inside the offset table
    writeFile(path, spoilt);
    std::string error;
    try {
      NtxFile::open(path, shared);
    } catch (const RuntimeError& e) {
      error = e.what();
    }
    char at[32];
    std::snprintf(at, sizeof at, "0x%X", root);
    EXPECT_NE(error.find("page at offset " + std::string(at) + " has a bad item offset"), std::string::npos) << error;
  }
}

// A private stretch (the table's file lock held) that goes over every key in another order
// than the keys' comes back to each page only after the rest of the file: read once, the
// pages stay cached for the stretch, however far apart the visits (a batch's persons by
// group over an index by person). Shared again, another opener's change is seen.
TEST(NtxCache, PrivateStretchReadsEachPageOnceWhateverTheOrder) {
  TempDir dir;
  const std::uint32_t keys = 20000;  // about 10000 pages: more than twice a shared cache
  const std::string path = dir.file("held.ntx");
  NtxFile::create(path, wideInfo(), evenKeys(keys));
  auto f = NtxFile::open(path);
  auto other = NtxFile::open(path);
  // Every key once, in groups dealt out over the file (the first of every fourth stretch
  // of keys, then the second of each, ...): a page comes back only after thousands of
  // others, as a batch's persons by group come back to an index by person.
  auto pass = [&] {
    const std::uint64_t before = platform::db::indexPagesRead();
    constexpr std::uint32_t kGroups = 5000;
    for (std::uint32_t j = 0; j < keys; ++j) {
      const std::uint32_t i = 1 + (j % kGroups) * (keys / kGroups) + j / kGroups;
      const auto e = f->seek(keyOf(2 * i));
      if (!e || e->recno != i) ADD_FAILURE() << "key " << i;
    }
    return platform::db::indexPagesRead() - before;
  };
  const std::uint64_t pages = std::filesystem::file_size(path) / 1024;
  f->setPrivate(true);
  const std::uint64_t first = pass();
  const std::uint64_t second = pass();
  f->setPrivate(false);
  EXPECT_LE(first + second, pages) << "pages read again in the same stretch: " << first << " then " << second;
  other->insert({keyOf(3), 777});
  const auto e = f->seek(keyOf(3));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->recno, 777u);
}

// Two indexes held together, the first far larger than the growth the caches share: its
// first pass over pages it never wants again (every fourth key once, in key order) does not
// take the growth at once, and the second, which fits in what is left, reads each of its
// pages once in two passes. Had the large one taken the growth, the small one would read
// its pages again in the room of a shared file (a large run's open-line order beside its
// settled-line one).
TEST(NtxCache, AHeldIndexLargerThanTheSharedGrowthLeavesItToTheOthers) {
  struct Back {
    ~Back() { platform::db::setNtxCacheGrowthBound(0); }
  } back;
  platform::db::setNtxCacheGrowthBound(6000);
  TempDir dir;
  const std::uint32_t large = 40000, small = 12000;  // about 20000 and 6000 pages
  NtxFile::create(dir.file("large.ntx"), wideInfo(), evenKeys(large));
  NtxFile::create(dir.file("small.ntx"), wideInfo(), evenKeys(small));
  auto l = NtxFile::open(dir.file("large.ntx")), lo = NtxFile::open(dir.file("large.ntx"));
  auto s = NtxFile::open(dir.file("small.ntx")), so = NtxFile::open(dir.file("small.ntx"));
  l->setPrivate(true);
  s->setPrivate(true);
  for (std::uint32_t m = 0; m < large / 4; ++m) {
    const std::uint32_t k = 1 + 4 * m;
    const auto e = l->seek(keyOf(2 * k));
    if (!e || e->recno != k) ADD_FAILURE() << "large key " << k;
  }
  const std::uint64_t before = platform::db::indexPagesRead();
  for (int round = 0; round < 2; ++round)
    for (std::uint32_t j = 0; j < small; ++j) {
      const std::uint32_t i = 1 + (j % 3000) * (small / 3000) + j / 3000;
      const auto e = s->seek(keyOf(2 * i));
      if (!e || e->recno != i) ADD_FAILURE() << "small key " << i;
    }
  const std::uint64_t smallRead = platform::db::indexPagesRead() - before;
  l->setPrivate(false);
  s->setPrivate(false);
  EXPECT_LE(smallRead, std::filesystem::file_size(dir.file("small.ntx")) / 1024) << "pages of the small one read again";
}
