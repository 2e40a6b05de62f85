#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <string>
#include <vector>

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

}  // namespace

// A synced file's pages leave memory, but for one written again after the sync (its bytes
// not on the disk yet) and the part past the synced size; the file reads back whole.
TEST(PageRelease, SyncedPagesGoAndWhatIsNotOnTheDiskStays) {
  testutil::TempDir dir;
  struct statfs fs {};
  ASSERT_EQ(::statfs(dir.path().c_str(), &fs), 0);
  if (fs.f_type == TMPFS_MAGIC) GTEST_SKIP() << "a file in memory has no pages to let go";
  const int fd = ::open((dir / "journal").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t pages = 128;
  std::string bytes;
  for (std::size_t i = 0; i < pages * page; ++i) bytes.push_back(static_cast<char>('a' + i % 23));
  // A page at a time, as a journal's lines come.
  for (std::size_t p = 0; p < pages; ++p) ASSERT_EQ(::write(fd, bytes.data() + p * page, page), page);
  ASSERT_EQ(::fdatasync(fd), 0);
  bytes[5] = 'X';  // written again: dirty
  ASSERT_EQ(::pwrite(fd, "X", 1, 5), 1);
  // Synced up to the middle of page 64: the rest of it is not the caller's to let go.
  platform::sys::releaseSyncedPages(fd, static_cast<off_t>(64 * page + page / 2));
  platform::sys::waitForPageRelease();
  const auto in = resident(fd, bytes.size());
  ASSERT_EQ(in.size(), pages);
  EXPECT_TRUE(in[0]);
  // (the memory a written page shares with its neighbours stays with it: the first ones)
  for (std::size_t p = 16; p < 64; ++p) EXPECT_FALSE(in[p]) << "page " << p;
  for (std::size_t p = 64; p < pages; ++p) EXPECT_TRUE(in[p]) << "page " << p;
  std::string back(bytes.size(), '\0');
  ASSERT_EQ(::pread(fd, back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
  EXPECT_EQ(back, bytes);
  ::close(fd);
}
