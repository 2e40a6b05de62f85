#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/background.h"
#include "platform/sys/pagerelease.h"
#include "testdir.h"

namespace {

// Which of the file's pages are in memory.
std::vector<bool> resident(int fd, std::size_t size) {
  const long page = ::sysconf(_SC_PAGESIZE);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return {};
  std::vector<unsigned char> vec((size + page - 1) / page);
  const bool ok = ::mincore(map, size, vec.data()) == 0;
  ::munmap(map, size);
  std::vector<bool> out;
  for (unsigned char v : vec) out.push_back(ok && (v & 1));
  return out;
}

// The threads of this process.
std::size_t threads() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

}  // namespace

// The background's thread ends with its tasks: the process has no more threads after them
// than before, and the next task starts another.
TEST(Background, ItsThreadEndsWhenNoTaskWaits) {
  const std::size_t before = threads();
  for (int round = 0; round < 2; ++round) {
    std::atomic<int> ran{0};
    ASSERT_TRUE(platform::sys::runInBackground([&] { ++ran; }));
    ASSERT_TRUE(platform::sys::runInBackground([&] { ++ran; }));
    platform::sys::waitForBackground();
    EXPECT_EQ(ran.load(), 2) << "round " << round;
    // A joined thread leaves the kernel's list of the process's tasks a moment after its
    // join returns (and so may one an earlier test joined): the count is asked again until
    // it settles. An idle thread kept would never leave it.
    std::size_t now = threads();
    for (int i = 0; i < 5000 && now > before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      now = threads();
    }
    EXPECT_LE(now, before) << "round " << round;
  }
}

// A synced file's pages leave memory a megabyte at a time, but for one written again after
// the sync (its bytes not on the disk yet) and the part past the synced size; the file reads
// back whole.
TEST(PageRelease, SyncedPagesGoAMegabyteAtATimeAndWhatIsNotOnTheDiskStays) {
  testutil::TempDir dir;
  struct statfs fs {};
  ASSERT_EQ(::statfs(dir.path().c_str(), &fs), 0);
  if (fs.f_type == TMPFS_MAGIC) GTEST_SKIP() << "a file in memory has no pages to let go";
  const int fd = ::open((dir / "journal").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t pages = (std::size_t{3} << 20) / page;  // three megabytes
  std::string bytes;
  for (std::size_t i = 0; i < pages * page; ++i) bytes.push_back(static_cast<char>('a' + i % 23));
  // A page at a time, as a journal's lines come.
  for (std::size_t p = 0; p < pages; ++p) ASSERT_EQ(::write(fd, bytes.data() + p * page, page), page);
  ASSERT_EQ(::fdatasync(fd), 0);
  bytes[5] = 'X';  // written again: dirty
  ASSERT_EQ(::pwrite(fd, "X", 1, 5), 1);
  const std::size_t mb = (1 << 20) / page;
  const auto expectIn = [&](std::size_t from, std::size_t to, bool in) {
    platform::sys::waitForPageRelease();
    const auto r = resident(fd, bytes.size());
    ASSERT_EQ(r.size(), pages);
    for (std::size_t p = from; p < to; ++p) EXPECT_EQ(r[p], in) << "page " << p;
  };
  // Synced up to the middle of the page after the first megabyte: the rest of that page is
  // not the caller's to let go.
  platform::sys::releaseSyncedPages(fd, static_cast<off_t>(mb * page + page / 2));
  expectIn(0, 1, true);
  // (the memory a written page shares with its neighbours stays with it: the first ones)
  expectIn(16, mb, false);
  expectIn(mb, pages, true);
  // Less than a megabyte more: nothing yet.
  platform::sys::releaseSyncedPages(fd, static_cast<off_t>((2 * mb - 16) * page));
  expectIn(mb, pages, true);
  platform::sys::releaseSyncedPages(fd, static_cast<off_t>(pages * page));
  expectIn(mb, pages, false);
  std::string back(bytes.size(), '\0');
  ASSERT_EQ(::pread(fd, back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
  EXPECT_EQ(back, bytes);
  ::close(fd);
}
