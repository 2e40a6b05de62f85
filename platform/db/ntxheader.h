#pragma once
// The header of an open NTX file (TreeHeader): what it says (the key's description, the
// page layout, the root, the free list, the update counter), read and checked whole before
// any of it is taken over, compared with the file's, and written with every change; and
// the tree's state beside it: its length in pages, whether the header is to be written,
// whether it is to be read again before the next operation, and the generation of the
// tree's shape that the fingers go by. The pages and their cache are the file's (NtxImpl).
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxpage.h"
#include "platform/sys/stepcode.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

// Reads n bytes at off whole: false when the file ends first (a truncated index, damage
// the caller names); a read the disk refuses raises the read error with its cause, never
// taken for damage (the index is sound, the disk did not answer).
inline bool readOrTell(int fd, const std::string& path, void* buf, std::size_t n, std::uint64_t off,
                       const std::string& what, const char* op) {
  if (readFull(fd, buf, n, off, path)) return true;
  if (const int err = errno) fail(path, kGenRead, osCodeOf(err), "cannot read " + what + ": " + std::strerror(err), op);
  return false;
}

class TreeHeader {
 public:
  // path, fd, syncDue: the file's, kept by its owner (fd goes to -1 at its close).
  TreeHeader(const std::string& path, const int& fd, sys::io::SyncDue& syncDue) : path_(path), fd_(fd), syncDue_(syncDue) {}
  TreeHeader(const TreeHeader&) = delete;
  TreeHeader& operator=(const TreeHeader&) = delete;

  // The header's bytes from the file into h: false where the file is too short for one (a
  // refused read fails, see readOrTell).
  bool read(std::uint8_t* h, const char* op) const { return readOrTell(fd_, path_, h, kPage, 0, "the header", op); }

  // Checks the header h against itself and the file's length and takes it over; fails naming
  // the damage, and then nothing is taken. Answers whether the page layout (the key's size,
  // the keys a page holds) is another than before.
  bool take(const std::uint8_t* h, const char* op) { return take(h, op, fileSize(op)); }
  // The same against the file's length as the caller has just asked it (fileSize).
  bool take(const std::uint8_t* h, const char* op, std::uint64_t size);
  // The file's length now; fails where it cannot be asked.
  std::uint64_t fileSize(const char* op) const;

  // Writes the header with the update counter one further and the tree's root and free
  // list: the header is written then (see dirty).
  void write();

  // The header h (read from the file) is the one this object last saw: the same update
  // counter and tree shape.
  bool current(const std::uint8_t* h) const {
    return headerCounter(h) == counter_ && std::memcmp(h, bytes_, hKeyText) == 0;
  }
  // The same of the header on the file now; false where it cannot be read.
  PLATFORM_STEP_CODE_INLINE bool currentOnFile() const {
    std::uint8_t h[kPage];
    return readFull(fd_, h, kPage, 0, path_) && current(h);
  }

  const NtxHeaderInfo& info() const { return info_; }
  const PageLayout& shape() const { return shape_; }
  std::uint32_t counter() const { return counter_; }

  // The root page and the first free page (0: none); a change of either is a change of
  // the header to write.
  std::uint32_t root() const { return root_; }
  void setRoot(std::uint32_t page) {
    root_ = page;
    dirty_ = true;
  }
  std::uint32_t freeList() const { return free_; }
  void setFreeList(std::uint32_t page) {
    free_ = page;
    dirty_ = true;
  }

  // The file's length in pages, the header's counted.
  std::uint32_t pages() const { return numPages_; }
  void setPages(std::uint32_t n) { numPages_ = n; }
  // False where the file cannot grow by another page.
  bool mayGrow() const { return numPages_ < 0xFFFFFFFFU / kPage; }
  // The page past the last, which the file now counts.
  std::uint32_t grow() { return numPages_++; }

  // A change not on the file yet: the header is written with the next write-back.
  bool dirty() const { return dirty_; }
  void markDirty() { dirty_ = true; }
  void markWritten() { dirty_ = false; }

  // The header is read again (and the cached pages forgotten where it changed) before the
  // next operation: a change failed part-way, and what is cached may not be the file's.
  bool reloadDue() const { return reloadDue_; }
  void reloadNext() { reloadDue_ = true; }
  void reloaded() { reloadDue_ = false; }

  // Changed whenever a page joins or leaves the tree (a branch page's children move), or
  // the cached pages are forgotten: a finger's way down is good while it stays the same.
  std::uint64_t shapeGen() const { return shapeGen_; }
  void newShape() { ++shapeGen_; }

 private:
  const std::string& path_;
  const int& fd_;
  sys::io::SyncDue& syncDue_;
  NtxHeaderInfo info_;
  PageLayout shape_;
  std::uint32_t root_ = 0;
  std::uint32_t free_ = 0;
  std::uint32_t counter_ = 0;
  std::uint32_t numPages_ = 0;
  bool dirty_ = false;
  bool reloadDue_ = false;
  std::uint64_t shapeGen_ = 1;
  std::uint8_t bytes_[kPage] = {};  // as last read or written
};

}  // namespace ntxcore
}  // namespace platform::db
