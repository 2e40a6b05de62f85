#pragma once
// The page cache of an open NTX file with the file under it: the cache's slots (PageCache),
// the walks whose misses read pages ahead (ReadStreams), and the reads and writes of runs of
// cached pages, each run one system call. Which page to read, what it must hold and how far
// the cache may grow are the tree's (NtxImpl, ntxcache.cpp).
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxpagecache.h"
#include "platform/db/ntxreadahead.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class PageFile : public PageCache {
 public:
  // path, fd, syncDue, shape: the file's, kept by its owner (fd goes to -1 at its close, the
  // shape is set when the header is read).
  PageFile(const std::string& path, const int& fd, sys::io::SyncDue& syncDue, const Shape& shape)
      : path_(path), fd_(fd), syncDue_(syncDue), shape_(shape) {}

  // The walks that miss pages in file order.
  ReadStreams& streams() { return streams_; }

  // The item after a page's last key holds only the pointer to the rightmost child, and the
  // slots after it nothing. Other readers of the classic layout take the pointer item's
  // record number as an entry of its own: a page goes out as a build writes it, that item's
  // record and key zero. The changes keep it so, and zero every slot they leave unused (see
  // dropTail), so the file has the same bytes whichever way and in how many writes the
  // changes reached it; here the pointer item of a page another writer left otherwise.
  void clearRightmost(std::uint8_t* d) const {
    std::memset(d + rd16(d + 2 + 2 * rd16(d)) + 4, 0, static_cast<std::size_t>(shape_.entrySize));
  }

  void writeSlot(Slot& s) {
    clearRightmost(s.data);
    syncDue_.written();
    if (!writeFull(fd_, s.data, kPage, static_cast<std::uint64_t>(s.page) * kPage, path_))
      fail(path_, kGenWrite, osCodeOf(errno), "cannot write page " + hexOffset(static_cast<std::uint64_t>(s.page) * kPage), "write");
    s.dirty = false;
  }

  // Writes every changed page (the header is the owner's): the pages that lengthen the file
  // first, which a full disk refuses before any page on file points at them.
  void writeBack();

  // Writes the dirty pages listed (in page order): neighbouring pages (a leaf and the pages
  // split from it, say) go out in one write, with the clean cached pages of small gaps
  // between them.
  void writeRuns(const std::vector<int>& dirty);

  // Writes the pages of n slots that follow each other in the file, in one write.
  void writeRun(const int* run, std::size_t n);

  // Reads the pages of n slots that follow each other in the file in one read; the number
  // of whole pages read before the file ended or a read failed (0 when the first page is
  // not whole: the caller reads it again alone, and that read tells why).
  std::size_t readRun(const int* run, std::size_t n) {
    g_indexPagesRead.fetch_add(n, std::memory_order_relaxed);
    g_indexReadCalls.fetch_add(1, std::memory_order_relaxed);
    const Slot& first = slot(run[0]);
    if (n == 1) return readFull(fd_, first.data, kPage, static_cast<std::uint64_t>(first.page) * kPage, path_) ? 1 : 0;
    iovec iov[kReadRun];
    for (std::size_t k = 0; k < n; ++k) iov[k] = {slot(run[k]).data, kPage};
    std::size_t got = 0;
    (void)sys::io::readvAllAt(fd_, iov, static_cast<int>(n), static_cast<off_t>(first.page) * kPage, path_, got);
    return got / kPage;
  }

 private:
  const std::string& path_;
  const int& fd_;
  sys::io::SyncDue& syncDue_;
  const Shape& shape_;
  ReadStreams streams_;
};

}  // namespace ntxcore
}  // namespace platform::db
