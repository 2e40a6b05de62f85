// The index engine's large rooms (the grown page caches, the keys a file opened alone
// gathers, a build's sort) go back to the system when they are let go, whatever the
// process's heap did before: a task that built or loaded a large index leaves no memory
// behind it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ntx_support.h"
#include "platform/db/ntx.h"
#include "platform/sys/room.h"

using platform::db::NtxBuilder;
using platform::db::NtxFile;
using platform::db::NtxHeaderInfo;
using namespace ntxtest;

namespace {

// Resident memory of the process, KiB.
long residentKiB() {
  std::ifstream s("/proc/self/status");
  std::string line;
  while (std::getline(s, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A block freed after the heap's allocator mapped it on its own makes that allocator keep
// later blocks up to its size in the heap, where what is freed stays resident: the state of
// a process that has let go of a large block once (any task's buffer).
void heapKeepsLargeBlocks() {
  constexpr std::size_t kBlock = std::size_t{24} << 20;
  auto* p = static_cast<char*>(std::malloc(kBlock));
  ASSERT_NE(p, nullptr);
  for (std::size_t i = 0; i < kBlock; i += 4096) p[i] = 1;
  std::free(p);
}

std::string keyOf(std::uint32_t n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*u", width, n);
  return buf;
}

}  // namespace

// An index opened alone takes random keys (gathered, then put in), and is sought at random
// until its cache has grown past a shared file's; closed, it leaves the process's memory
// about where it was before it opened.
TEST(NtxMemory, AFileOpenedAloneGivesItsGatheredKeysAndGrownCacheBack) {
  heapKeepsLargeBlocks();
  TempDir d;
  NtxHeaderInfo info;
  info.keyText = "NEV";
  info.keySize = 250;  // two keys a page: a few thousand keys make thousands of pages
  const std::string path = d.file("big.ntx");
  NtxFile::create(path, info, {})->close();
  constexpr std::uint32_t kKeys = 24000;
  const long before = residentKiB();
  long grown = 0;
  {
    auto f = NtxFile::open(path, false);
    Lcg r{7};
    for (std::uint32_t i = 1; i <= kKeys; ++i) f->insert(keyOf(r(1000000), 7), i);
    f->flush(false);
    std::string key;
    std::uint32_t recno = 0;
    for (int i = 0; i < 60000; ++i) f->seekInto(keyOf(r(1000000), 7), false, key, recno);
    ASSERT_GT(platform::db::ntxCacheGrowth(), 4000u) << "the cache did not grow: no case for the check";
    grown = residentKiB() - before;
    f->close();
  }
  const long after = residentKiB() - before;
  EXPECT_LT(after, grown / 4) << "resident KiB past the start: " << grown << " open, " << after << " closed";
}

// A build whose entries fill its memory twice over (two runs sorted and merged) leaves
// the memory about where it was before it began.
TEST(NtxMemory, ABuildGivesItsSortRoomBack) {
  heapKeepsLargeBlocks();
  TempDir d;
  NtxHeaderInfo info;
  info.keyText = "CODE";
  info.keySize = 10;
  const long before = residentKiB();
  constexpr std::size_t kMemory = std::size_t{12} << 20;
  const std::uint32_t n = static_cast<std::uint32_t>(2 * kMemory / 48);
  {
    NtxBuilder b(d.file("built.ntx"), info, kMemory);
    Lcg r{11};
    for (std::uint32_t i = 1; i <= n; ++i) b.add(keyOf(r(100000000), 10), i);
    b.finish(false)->close();
  }
  const long after = residentKiB() - before;
  EXPECT_LT(after, 1024) << "resident KiB past the start after the build: " << after;
}

// An index opened alone for each of a task's units (a batch of a few thousand keys each,
// gathered and put in at the unit's end) keeps those keys in small pages: none of its
// opens makes a large page resident, which would cost 2 MiB of memory written at its
// first touch for a few hundred KiB of keys; nor does it map a room of its own for them.
TEST(NtxMemory, AUnitsBatchOfGatheredKeysMakesNoLargePageResident) {
  TempDir d;
  NtxHeaderInfo info;
  info.keyText = "NEV";
  info.keySize = 30;  // keys past 16 bytes keep their tails in a room of their own
  const std::string path = d.file("units.ntx");
  NtxFile::create(path, info, {})->close();
  const std::uint64_t large = platform::sys::largeRoomsMapped(), mapped = platform::sys::roomsMapped();
  Lcg r{5};
  std::uint32_t recno = 0;
  for (int unit = 0; unit < 5; ++unit) {
    auto f = NtxFile::open(path, false);
    for (int i = 0; i < 6000; ++i) f->insert(std::string(22, 'A') + keyOf(r(100000000), 8), ++recno);
    f->flush(false);
    f->close();
  }
  EXPECT_EQ(platform::sys::largeRoomsMapped() - large, 0u) << "large rooms mapped over five units";
  EXPECT_EQ(platform::sys::roomsMapped() - mapped, 0u) << "rooms mapped over five units";
  EXPECT_EQ(NtxFile::open(path, true)->count(), 30000u) << "every unit's keys in the index";
}
