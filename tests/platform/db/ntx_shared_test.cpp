#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>

#include "eventwait.h"
#include "ntx_support.h"
#include "platform/core/error.h"
#include "platform/db/ntx.h"
#include "platform/db/ofdlock.h"
#include "platform/db/readcount.h"

using platform::RuntimeError;
using platform::db::NtxEntry;
using platform::db::NtxFile;
using platform::db::NtxHeaderInfo;
using namespace ntxtest;

namespace {

NtxHeaderInfo infoOf(int keySize) {
  NtxHeaderInfo i;
  i.keyText = "NEV";
  i.keySize = keySize;
  return i;
}

std::string keyOf(std::uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06u", n);
  return buf;
}

std::vector<std::uint32_t> walk(NtxFile& f) {
  std::vector<std::uint32_t> out;
  for (auto e = f.first(); e; e = f.next(*e)) out.push_back(e->recno);
  return out;
}

}  // namespace

TEST(NtxShared, SecondOpenSeesChangesThroughTheUpdateCounter) {
  TempDir dir;
  const std::string path = dir.file("nev.ntx");
  NtxFile::create(path, infoOf(6), {});
  auto a = NtxFile::open(path);
  auto b = NtxFile::open(path);
  EXPECT_EQ(b->count(), 0u);  // b has the root page cached now

  const std::uint32_t c0 = a->updateCounter();
  for (std::uint32_t i = 1; i <= 300; ++i) a->insert({keyOf(1000 - i), i});
  EXPECT_EQ(a->updateCounter(), c0 + 300);  // one change per write
  EXPECT_EQ(b->count(), 300u);
  EXPECT_EQ(b->updateCounter(), a->updateCounter());
  EXPECT_EQ(b->first()->recno, 300u);
  EXPECT_EQ(b->seek(keyOf(900))->recno, 100u);

  // b writes, a reads.
  b->remove({keyOf(900), 100});
  EXPECT_EQ(a->seek(keyOf(900))->recno, 99u);

  // A held write lock: many changes, the other opener sees them all after release.
  a->hold(true);
  for (std::uint32_t i = 301; i <= 600; ++i) a->insert({keyOf(i), i});
  a->release();
  EXPECT_EQ(b->count(), 599u);
  EXPECT_EQ(walk(*b), walk(*a));

  a->clear();
  EXPECT_EQ(b->count(), 0u);
  EXPECT_FALSE(b->first());
  b->insert({keyOf(1), 1});
  EXPECT_EQ(a->first()->recno, 1u);

  // Replacing the file by a new build: openers see the new contents.
  NtxFile::create(path, infoOf(6), {{keyOf(5), 5}, {keyOf(4), 4}});
  EXPECT_EQ(walk(*a), (std::vector<std::uint32_t>{4, 5}));
  EXPECT_EQ(walk(*b), (std::vector<std::uint32_t>{4, 5}));
}

// Two workstations changing one index by turns: after the other's change nothing of the
// file is cached, and a change (as a record's key change does it: removal and insertion
// under one write hold) reads the pages of its two ways down, no pages after them - it
// holds the lock every other process waits for. A seek reads its way down too.
TEST(NtxShared, AChangeOrSeekAfterAnothersReadsOnlyItsWayDown) {
  TempDir dir;
  const std::string path = dir.file("nev.ntx");
  constexpr std::uint32_t kKeys = 20000;  // three levels of six-byte keys
  std::vector<NtxEntry> entries;
  for (std::uint32_t i = 1; i <= kKeys; ++i) entries.push_back({keyOf(2 * i), i});
  NtxFile::create(path, infoOf(6), entries);
  auto a = NtxFile::open(path);
  auto b = NtxFile::open(path);
  a->count();
  b->count();
  std::uint32_t r = 7, most = 0, mostSeek = 0;
  const auto pick = [&] { return (r = r * 1103515245u + 12345u) >> 8; };
  for (int i = 0; i < 200; ++i) {
    // Records of its own to each (b changes each of its records once).
    const std::uint32_t mine = 1 + static_cast<std::uint32_t>(i) * 47, theirs = kKeys / 2 + 1 + pick() % (kKeys / 2);
    a->remove({keyOf(2 * theirs), theirs});
    a->insert({keyOf(2 * theirs), theirs});
    const std::uint64_t before = platform::db::indexPagesRead();
    b->hold(true);
    b->remove({keyOf(2 * mine), mine});
    b->insert({keyOf(2 * (kKeys + i) + 1), mine});
    b->release();
    most = std::max(most, static_cast<std::uint32_t>(platform::db::indexPagesRead() - before));
    // And a seek after the other's change: its way down.
    a->remove({keyOf(2 * theirs), theirs});
    a->insert({keyOf(2 * theirs), theirs});
    const std::uint64_t seekBefore = platform::db::indexPagesRead();
    EXPECT_TRUE(b->seek(keyOf(2 * (1 + pick() % kKeys))));
    mostSeek = std::max(mostSeek, static_cast<std::uint32_t>(platform::db::indexPagesRead() - seekBefore));
  }
  EXPECT_LE(mostSeek, 3u) << "pages read by one seek";
  // Each way down three pages (the second one's root cached), a full leaf's neighbours.
  EXPECT_LE(most, 8u) << "pages read by one change";
  EXPECT_EQ(rawWalk(path).entries.size(), kKeys);
}

// Runs step with the file limited to room bytes past its size now (a full disk: only the
// writes past the end are refused); true when step failed.
bool failsWithRoom(const std::string& path, std::size_t room, const std::function<void()>& step) {
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  const rlimit capped{static_cast<rlim_t>(readFile(path).size() + room), old.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &capped);
  bool failed = false;
  try {
    step();
  } catch (const RuntimeError&) {
    failed = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  return failed;
}

// A disk that fills up refuses the pages that would lengthen the index, not the pages it
// overwrites: a change whose new page finds no room leaves the tree on file as it was before
// the change, whole, and a retry with room makes it. (A file size limit stands in for the
// full disk: it refuses exactly the writes past the file's end.)
TEST(NtxShared, AChangeWhoseNewPageFindsNoRoomLeavesTheTreeWhole) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "alone");
    TempDir dir;
    const std::string path = dir.file("full.ntx");
    NtxFile::create(path, infoOf(6), {});
    auto f = NtxFile::open(path, shared);
    int refused = 0;
    std::uint32_t in = 0;
    for (std::uint32_t i = 1; i <= 3000 && refused < 6; ++i) {
      const bool failed = failsWithRoom(path, 0, [&] {
        f->insert({keyOf((i * 7919) % 100000), i});
        if (!shared) f->flush(false);
      });
      if (!failed) {
        ++in;
        continue;
      }
      ++refused;
      // As a work area does after a failed write: the change is forgotten.
      f->discardChanges();
      f.reset();
      ASSERT_NO_THROW(EXPECT_EQ(NtxFile::verify(path, 10000), in)) << "refused at key " << i;
      f = NtxFile::open(path, shared);
      f->insert({keyOf((i * 7919) % 100000), i});
      if (!shared) f->flush(false);
      ++in;
      ASSERT_NO_THROW(EXPECT_EQ(NtxFile::verify(path, 10000), in));
    }
    EXPECT_GT(refused, 0) << "some change needed a new page";
  }
}

// A write-back that the full disk stops is tried again with room, the changes still cached:
// the pages the stopped write cut off again go out with it, and the tree is whole.
TEST(NtxShared, AWriteBackStoppedByAFullDiskIsMadeWholeByTheNextOne) {
  TempDir dir;
  const std::string path = dir.file("again.ntx");
  NtxFile::create(path, infoOf(6), {});
  auto f = NtxFile::open(path, false);
  int refused = 0;
  std::uint32_t in = 0;
  for (std::uint32_t i = 1; i <= 3000 && refused < 6; ++i) {
    f->insert({keyOf((i * 7919) % 100000), i});
    ++in;
    // Room for one page more than the file holds: a change that adds two is stopped half-way.
    if (!failsWithRoom(path, 1024, [&] { f->flush(false); })) continue;
    ++refused;
    ASSERT_NO_THROW(f->flush(false)) << "again with room, at key " << i;
    ASSERT_NO_THROW(EXPECT_EQ(NtxFile::verify(path, 10000), in)) << "at key " << i;
  }
  EXPECT_GT(refused, 0) << "some write-back needed two new pages";
}

TEST(NtxShared, HoldOfAnotherObjectInThisProcessIsAnErrorNotAHang) {
  TempDir dir;
  const std::string path = dir.file("hold.ntx");
  NtxFile::create(path, infoOf(6), {{keyOf(1), 1}});
  auto a = NtxFile::open(path);
  auto b = NtxFile::open(path);
  a->hold(false);
  EXPECT_EQ(b->count(), 1u);  // readers share
  EXPECT_THROW(b->insert({keyOf(2), 2}), RuntimeError);
  a->hold(false);  // nests
  a->release();
  EXPECT_THROW(b->remove({keyOf(1), 1}), RuntimeError);
  EXPECT_THROW(a->insert({keyOf(2), 2}), RuntimeError);  // no change under a read hold
  a->release();
  a->hold(true);
  a->insert({keyOf(2), 2});
  EXPECT_THROW(b->first(), RuntimeError);
  EXPECT_THROW(NtxFile::create(path, infoOf(6), {}), RuntimeError);
  a->release();
  EXPECT_EQ(b->count(), 2u);
  b->insert({keyOf(3), 3});
  EXPECT_EQ(a->count(), 3u);
}

TEST(NtxShared, ExclusiveOpenWritesOnFlushAndClose) {
  TempDir dir;
  const std::string path = dir.file("ex.ntx");
  auto x = NtxFile::create(path, infoOf(6), {}, false);
  for (std::uint32_t i = 1; i <= 2000; ++i) x->insert({keyOf(i * 37 % 2001), i});
  x->flush(true);
  EXPECT_EQ(NtxFile::open(path)->count(), 2000u);
  for (std::uint32_t i = 1; i <= 1000; ++i) x->remove({keyOf(i * 37 % 2001), i});
  x.reset();
  auto y = NtxFile::open(path);
  EXPECT_EQ(y->count(), 1000u);
  EXPECT_EQ(rawWalk(path).lowByteSum, 1000u);
}

TEST(NtxShared, ProcessesChangeOneFileTogether) {
  TempDir dir;
  const std::string path = dir.file("multi.ntx");
  NtxFile::create(path, infoOf(6), {});
  constexpr int kProcs = 4, kEach = 300;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int rc = 0;
      try {
        auto f = NtxFile::open(path);
        for (int i = 0; i < kEach; ++i) {
          std::uint32_t rec = static_cast<std::uint32_t>(p * kEach + i + 1);
          const NtxEntry e{keyOf(rec * 7 % 1000), rec};
          f->insert(e);
          if (i % 10 == 0 && f->position(e) == 0) rc = 3;  // reads interleave with the others' writes
          if (i % 3 == 0) f->remove(e);
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child %d: %s\n", p, e.what());
        rc = 2;
      }
      ::_exit(rc);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  auto f = NtxFile::open(path);
  const std::uint32_t want = kProcs * (kEach - kEach / 3);
  EXPECT_EQ(f->count(), want);
  auto raw = rawWalk(path);
  EXPECT_EQ(raw.lowByteSum, want);
  EXPECT_EQ(raw.entries.size(), want);
}

// A reader whose pages are cached answers without waiting for another process's write
// hold, from the file as it was before the hold (never half of the held changes), and
// sees every change once the hold ends; a read that needs a page it has not cached waits
// for the hold, and then never mixes the pages it had with the changed file.
TEST(NtxShared, CachedReadsNeverMixInAnotherProcesssHeldChanges) {
  TempDir dir;
  const std::string path = dir.file("held.ntx");
  std::vector<NtxEntry> entries;
  for (std::uint32_t i = 1; i <= 2000; ++i) entries.push_back({keyOf(i * 2), i});
  NtxFile::create(path, infoOf(6), entries);
  auto reader = NtxFile::open(path);
  const std::vector<std::uint32_t> before = walk(*reader);  // every page cached
  auto cold = NtxFile::open(path);
  auto partial = NtxFile::open(path);
  EXPECT_EQ(partial->first()->recno, 1u);  // the leftmost path cached

  int held[2], go[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int rc = 0;
    try {
      auto w = NtxFile::open(path);
      w->hold(true);
      // Splits all over the tree, a removal, and one key at each end.
      for (std::uint32_t i = 1; i <= 500; ++i) w->insert({keyOf(i * 8 + 1), 5000 + i});
      w->remove({keyOf(2000), 1000});
      w->insert({keyOf(0), 9000});
      w->insert({keyOf(999999), 9001});
      char c = 1;
      if (::write(held[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) rc = 3;
      w->release();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      rc = 2;
    }
    ::_exit(rc);
  }
  char c;
  ASSERT_EQ(::read(held[0], &c, 1), 1);
  // The hold ends when a read of this process has found it and waits for it; until then
  // the reads below must answer without it.
  int waits = 0;
  const int goFd = go[1];
  auto previousHook = platform::db::setLockWaitHook([&](platform::db::LockKind, const std::string&) {
    if (waits++ == 0) (void)!::write(goFd, "1", 1);
    return platform::db::LockWaitRounds{};
  });
  EXPECT_EQ(walk(*reader), before);
  EXPECT_EQ(reader->count(), 2000u);
  EXPECT_EQ(reader->seek(keyOf(0))->recno, 1u);
  EXPECT_EQ(reader->seek(keyOf(2000))->recno, 1000u);
  EXPECT_EQ(reader->seekLast(keyOf(999999))->recno, 2000u);
  EXPECT_EQ(reader->position({keyOf(2000), 1000}), 1000u);
  EXPECT_EQ(waits, 0) << "a read of cached pages waited for the hold";
  // This one must read pages from the file: it waits for the hold to end.
  EXPECT_EQ(partial->last()->recno, 9001u);
  EXPECT_EQ(waits, 1) << "the read of a page not cached met no hold";
  platform::db::setLockWaitHook(previousHook);
  if (waits == 0) (void)!::write(go[1], "1", 1);  // no hang when the read did not wait
  const std::uint32_t coldCount = cold->count();
  EXPECT_EQ(coldCount, 2000u + 500 - 1 + 2);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (int f : {held[0], held[1], go[0], go[1]}) ::close(f);

  EXPECT_EQ(reader->count(), coldCount);
  EXPECT_EQ(walk(*reader), walk(*NtxFile::open(path)));
  EXPECT_EQ(reader->first()->recno, 9000u);
  EXPECT_EQ(reader->last()->recno, 9001u);
  EXPECT_EQ(reader->seek(keyOf(2000))->key, keyOf(2001));
}

// ---- damaged files --------------------------------------------------------------------------

namespace {

using Bytes = std::vector<std::uint8_t>;

// A sound file of 60 keys (key size 200: two keys per page, so the tree has several
// levels) to damage copies of.
struct DamageFixture {
  TempDir dir;
  Bytes bytes;
  std::uint32_t root = 0;
  std::uint32_t branch = 0;  // a branch page below the root
  std::uint32_t leaf = 1024;  // the bulk build writes the leaves first
  DamageFixture() {
    const std::string good = dir.file("good.ntx");
    std::vector<NtxEntry> entries;
    for (std::uint32_t i = 1; i <= 60; ++i) entries.push_back({keyOf(i), i});
    NtxFile::create(good, infoOf(200), entries);
    bytes = readFile(good);
    root = u32(bytes, 4);
    branch = u32(bytes, root + u16(bytes, root + 2));
  }
  // Writes a copy with the damage done and returns its path.
  std::string damaged(const std::function<void(Bytes&)>& damage) const {
    const std::string path = dir.file("bad.ntx");
    Bytes b = bytes;
    damage(b);
    writeFile(path, b);
    return path;
  }
};

}  // namespace

TEST(NtxDamage, BrokenFilesGiveErrorsNamingTheFile) {
  const DamageFixture fx;
  const std::uint32_t root = fx.root, branch = fx.branch, leaf = fx.leaf;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    bool atOpen;  // the open already fails (else a walk does)
  };
  const Case cases[] = {
      {"shorter than 2048", [](Bytes& b) { b.resize(2047); }, true},
      {"half a page", [](Bytes& b) { b.resize(1536); }, true},
      {"ragged length", [](Bytes& b) { b.resize(b.size() + 100); }, true},
      {"last page cut off", [](Bytes& b) { b.resize(b.size() - 1024); }, true},
      {"key size 0", [](Bytes& b) { put16(b, 14, 0); }, true},
      {"key text not terminated", [](Bytes& b) { std::fill(b.begin() + 22, b.begin() + 278, 'A'); }, true},
      {"root offset not a page", [](Bytes& b) { put32(b, 4, 1500); }, true},
      {"root offset beyond the end", [](Bytes& b) { put32(b, 4, 1024 * 5000); }, true},
      {"root offset on the header", [](Bytes& b) { put32(b, 4, 0); }, true},
      {"page count 256", [=](Bytes& b) { put16(b, leaf, 256); }, true},
      {"page count 0x1FF", [=](Bytes& b) { put16(b, leaf, 0x1FF); }, true},
      {"page count above the maximum", [=](Bytes& b) { put16(b, leaf, 3); }, true},
      {"root child out of range", [=](Bytes& b) { put32(b, root + u16(b, root + 2), 1024 * 9999); }, true},
      {"root refers to itself", [=](Bytes& b) { put32(b, root + u16(b, root + 2), root); }, true},
      {"slot table broken", [=](Bytes& b) { put16(b, leaf + 2, 5); }, false},
      {"slot used twice", [=](Bytes& b) { put16(b, leaf + 4, u16(b, leaf + 2)); }, false},
      {"branch refers back to the root", [=](Bytes& b) { put32(b, branch + u16(b, branch + 2), root); }, false},
      {"leaf mixed with branch items", [=](Bytes& b) { put32(b, leaf + u16(b, leaf + 4), 1024); }, false},
      {"empty page inside the tree", [=](Bytes& b) { put16(b, branch, 0); }, false},
      {"free list into a used page", [=](Bytes& b) { put32(b, 8, leaf); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = fx.damaged(c.damage);
    std::string error;
    bool opened = false;
    try {
      auto f = NtxFile::open(path);
      opened = true;
      // Walks must end: a broken order or a page loop gives an error, never an endless walk.
      int steps = 0;
      for (auto e = f->first(); e && steps < 1000; e = f->next(*e)) ++steps;
      for (auto e = f->last(); e && steps < 2000; e = f->prev(*e)) ++steps;
      EXPECT_LT(steps, 2000);
      f->count();
      f->seek(keyOf(30));
      for (std::uint32_t i = 100; i < 140; ++i) f->insert({keyOf(i), i});
      for (std::uint32_t i = 1; i < 60; i += 2) f->remove({keyOf(i), i});
    } catch (const RuntimeError& e) {
      error = e.what();
      EXPECT_EQ(e.error().fileName, path);
    }
    EXPECT_NE(error.find(path), std::string::npos) << "no error";
    EXPECT_EQ(opened, !c.atOpen) << error;
  }
}

// The whole-file check finds what walks would trip over or pass silently, and never
// follows a page twice.
TEST(NtxDamage, VerifyWalksEveryPageOnceAndChecksRecordNumbers) {
  const DamageFixture fx;
  const std::uint32_t root = fx.root, branch = fx.branch, leaf = fx.leaf;
  const std::string good = fx.dir.file("good.ntx");
  EXPECT_EQ(NtxFile::verify(good, 60), 60u);
  EXPECT_EQ(NtxFile::verify(good, 1000), 60u);  // a count differing from the table's is the caller's to judge
  auto leafItem = [&](const Bytes& b, int j) { return leaf + u16(b, leaf + 2 + 2 * j); };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::uint32_t lastRecord;
    const char* fault;
  };
  const Case cases[] = {
      {"a record beyond the table", [](Bytes&) {}, 59, "record number 60 outside 1..59"},
      {"record number 0", [&](Bytes& b) { put32(b, leafItem(b, 0) + 4, 0); }, 60, "record number 0 outside 1..60"},
      {"one record twice", [&](Bytes& b) { put32(b, leafItem(b, 1) + 4, u32(b, leafItem(b, 0) + 4)); }, 60,
       "has two keys"},
      {"keys out of order",
       [&](Bytes& b) { std::swap_ranges(b.begin() + leafItem(b, 0) + 8, b.begin() + leafItem(b, 0) + 208,
                                        b.begin() + leafItem(b, 1) + 8); },
       60, "keys out of order"},
      {"branch loops back to the root", [=](Bytes& b) { put32(b, branch + u16(b, branch + 2), root); }, 60,
       "reached twice"},
      {"two children share a page",
       [=](Bytes& b) { put32(b, root + u16(b, root + 4), u32(b, root + u16(b, root + 2))); }, 60, "reached twice"},
      {"free list into the tree", [=](Bytes& b) { put32(b, 8, leaf); }, 60, "reached twice"},
      {"root beyond the file", [](Bytes& b) { put32(b, 4, 1024 * 5000); }, 60, "root page offset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = fx.damaged(c.damage);
    try {
      NtxFile::verify(path, c.lastRecord);
      ADD_FAILURE() << "passed";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().fileName, path);
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

// What other NTX writers keep in the header fields the tree does not depend on (their own
// signature and version bits, a name or condition field filled otherwise, the last bytes
// of the header) does not make a sound file damaged: it opens, walks, takes changes and
// passes the whole-file check.
TEST(NtxDamage, OtherWritersHeaderFieldsAreAccepted) {
  const DamageFixture fx;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> fill;
  } cases[] = {
      {"version bits above the signature", [](Bytes& b) { put16(b, 0, 0x0106); }},
      {"a flag bit beside the signature", [](Bytes& b) { put16(b, 0, 0x0026); }},
      {"a signature of its own", [](Bytes& b) { put16(b, 0, 0x1234); }},
      {"condition field filled without the condition bit",
       [](Bytes& b) { std::fill(b.begin() + 282, b.begin() + 538, 'X'); }},
      {"name field without its end", [](Bytes& b) { std::fill(b.begin() + 538, b.begin() + 1022, 'N'); }},
      {"last header bytes", [](Bytes& b) { put16(b, 1022, 0xFFFF); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = fx.damaged(c.fill);
    try {
      auto f = NtxFile::open(path);
      EXPECT_EQ(f->count(), 60u);
      EXPECT_EQ(f->first()->recno, 1u);
      EXPECT_EQ(f->seek(keyOf(30))->recno, 30u);
      EXPECT_TRUE(f->info().forText.empty());
      f->insert({keyOf(61), 61});
      f.reset();
      EXPECT_EQ(NtxFile::verify(path, 61), 61u);
    } catch (const RuntimeError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(NtxDamage, MissingFileIsAnOpenError) {
  TempDir dir;
  try {
    NtxFile::open(dir.file("nincs.ntx"));
    FAIL() << "opened a missing file";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.error().genCode, platform::gen::OpenError);
    EXPECT_EQ(e.error().osCode, platform::os::FileNotFound);
  }
}
