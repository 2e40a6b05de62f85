#pragma once
// The bracket every operation of an open NTX file runs in (OpBracket): the lock byte taken
// where the operation needs it, the header read again, the changes written back and the
// lock let go; a read tried first without the lock; a hold over many operations. It owns the
// file's lock protocol (IndexLock) and whether a change is running. What it asks of the tree
// (the gathered keys put in, the header read again, the changes written or forgotten) is
// the tree's (NtxImpl); the parts that reach into it are at the end of ntxfile.h.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxlock.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class NtxImpl;

class OpBracket {
 public:
  // path, fd: the file's, kept by its owner (fd goes to -1 at its close).
  OpBracket(const std::string& path, const int& fd, bool shared, HoldRegistry::Id id) : lock_(path, fd, shared, id) {}
  OpBracket(const OpBracket&) = delete;
  OpBracket& operator=(const OpBracket&) = delete;

 protected:
  // One operation: the lock byte taken (a shared file outside holds and private mode), the
  // header read again where another writer may have changed the file; done() writes a
  // change back and lets the lock go. Left without done() (a failure part-way), what is
  // cached may be half changed: it is forgotten, and the lock let go.
  class Op {
   public:
    Op(OpBracket& b, bool write, const char* name);
    Op(const Op&) = delete;
    Op& operator=(const Op&) = delete;
    ~Op();
    void done() {
      done_ = true;
      if (locked_) b_.unlockAfter(write_);
    }

   private:
    OpBracket& b_;
    bool write_;
    bool wasChanging_;
    bool locked_ = false;
    bool done_ = false;
  };

  // ---- reads without the lock ----------------------------------------------------------
  //
  // A writer changes pages only under the write lock and bumps the header's update counter
  // with every change it writes. So when the header still holds the counter and tree shape
  // this object last saw, every cached page is still the file's current page, and a read
  // that finds all its pages in the cache gives the answer it would give under the read
  // lock: at most it comes just before a change another process is writing at this moment
  // (one whose header is not on disk yet). A read needing a page from disk cannot tell
  // which of those pages a running writer has already replaced: it takes the lock there,
  // and goes on when the header is still the same (the pages it used are still current),
  // or starts again under the lock.

  struct CacheMiss {};

  // read() as one operation: without the lock where the tree's header on disk is still the
  // one it last saw (NtxImpl::headerUnchanged), else under it.
  template <class F>
  auto readOp(const char* name, F&& read) -> decltype(read());

  // A read without the lock needs a page from disk: the lock from here on, if the file is
  // still as the pages read so far show it.
  void lockMidRead();

  // ---- holds and the lock byte ---------------------------------------------------------

  // One level of a hold over the operations that follow (see NtxFile::hold).
  void beginHold(bool exclusive);
  void endHold();

  // Takes the file's lock byte and re-reads the header; on failure the lock is dropped again.
  void lockAndRefresh(bool exclusive, const char* op);

  // Lets go of the file's lock byte, after writing the cached changes when the lock was a
  // write lock. A failed write drops the cache (it no longer tells what the file holds).
  void unlockAfter(bool write);

  // Writes every change gathered in private mode, under the write lock: readers see the
  // file either before or after all of them.
  void publish(const char* op);

  IndexLock lock_;
  bool changing_ = false;  // a change (insert, remove, clear) is running

 private:
  // The file whose operations these are: the object this is a part of (as TreeChanges is).
  NtxImpl& tree();
  const NtxImpl& tree() const;
};

}  // namespace ntxcore
}  // namespace platform::db
