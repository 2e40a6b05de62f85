#pragma once
// The lock protocol of an open NTX file: the file's lock byte, the holds this process keeps
// on it (every object's, and one object's own), private mode and reads without the lock.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxpage.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

// Holds kept in this process, per file. Another object of the same file waiting for the
// lock behind such a hold would wait for ever (the holder is usually the same thread), so
// that wait becomes an error instead.
class HoldRegistry {
 public:
  using Id = std::pair<std::uint64_t, std::uint64_t>;  // device, inode
  // True when a hold of another object conflicts with a lock of the given kind.
  bool conflicts(const Id& id, bool exclusive) {
    if (active_.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<std::mutex> g(m_);
    auto it = holds_.find(id);
    if (it == holds_.end()) return false;
    return it->second.writers > 0 || (exclusive && it->second.readers > 0);
  }
  void add(const Id& id, bool exclusive) {
    std::lock_guard<std::mutex> g(m_);
    auto& h = holds_[id];
    (exclusive ? h.writers : h.readers)++;
    active_.fetch_add(1, std::memory_order_relaxed);
  }
  void remove(const Id& id, bool exclusive) {
    std::lock_guard<std::mutex> g(m_);
    auto it = holds_.find(id);
    if (it == holds_.end()) return;
    (exclusive ? it->second.writers : it->second.readers)--;
    if (it->second.writers <= 0 && it->second.readers <= 0) holds_.erase(it);
    active_.fetch_sub(1, std::memory_order_relaxed);
  }

 private:
  struct Count {
    int readers = 0;
    int writers = 0;
  };
  std::mutex m_;
  std::map<Id, Count> holds_;
  std::atomic<int> active_{0};
};

inline HoldRegistry& holdRegistry() {
  static HoldRegistry r;
  return r;
}

inline HoldRegistry::Id fileId(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {0, 0};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Takes the file's lock byte, refusing to wait behind a hold of this very process.
inline void lockOrFail(const std::string& path, int fd, const HoldRegistry::Id& id, bool exclusive, const char* op) {
  if (holdRegistry().conflicts(id, exclusive))
    fail(path, exclusive ? kGenWrite : kGenRead, os::LockViolation,
         "the index is held by another open of it in this process", op);
  if (!ofdLockPolled(fd, kOpenLock, 1, exclusive, LockKind::IndexOpen, path))
    fail(path, exclusive ? kGenWrite : kGenRead, osCodeOf(errno), "cannot lock the index", op);
}

// The lock protocol of one open file: its lock byte, the hold this object keeps (a read or
// a write hold, nested), private mode (the owner holds its table's file lock: nobody else
// reads or changes the index meanwhile, and no operation takes the lock byte), and a read
// running without the lock that may take it part-way (see OpBracket::readOp).
class IndexLock {
 public:
  // path, fd: the file's, kept by its owner (fd goes to -1 at its close).
  IndexLock(const std::string& path, const int& fd, bool shared, HoldRegistry::Id id)
      : path_(path), fd_(fd), shared_(shared), id_(id) {}
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;

  // Other processes may open the file meanwhile (false: this object has it alone).
  bool shared() const { return shared_; }
  const HoldRegistry::Id& id() const { return id_; }

  // ---- the lock byte --------------------------------------------------------------------

  void lock(bool exclusive, const char* op) const { lockOrFail(path_, fd_, id_, exclusive, op); }
  void unlock() const { ofdUnlock(fd_, kOpenLock, 1); }

  // ---- holds ----------------------------------------------------------------------------

  bool held() const { return depth_ > 0; }
  bool heldForWrite() const { return depth_ > 0 && write_; }
  // One level more of the hold kept: false when none is kept (the caller takes the first).
  bool deepen(bool exclusive) {
    if (depth_ == 0) return false;
    if (exclusive && !write_) fail(path_, gen::ArgumentError, 0, "a read hold cannot be raised to a write hold", "hold");
    ++depth_;
    return true;
  }
  // The first level, a shared file's under the lock the caller took for it.
  void begin(bool exclusive) {
    if (shared_) holdRegistry().add(id_, exclusive);
    depth_ = 1;
    write_ = exclusive;
  }
  // One level let go: true when it was the last of a shared file's hold, whose lock byte
  // the caller lets go (wasWrite: that of a write hold).
  bool letGo(bool& wasWrite) {
    if (depth_ == 0) return false;
    if (--depth_ > 0) return false;
    wasWrite = write_;
    write_ = false;
    if (!shared_) return false;
    holdRegistry().remove(id_, wasWrite);
    return true;
  }
  // The file closes: its hold goes, and the lock byte with it.
  void end() {
    if (depth_ > 0 && shared_) {
      holdRegistry().remove(id_, write_);
      unlock();
    }
    depth_ = 0;
  }

  // ---- private mode ---------------------------------------------------------------------

  bool privateMode() const { return private_; }
  // A long task's private stretch (see NtxFile::setPrivateRoom).
  bool longPrivate() const { return longPrivate_; }
  void setPrivateMode(bool on) {
    private_ = on;
    if (!on) longPrivate_ = false;
  }
  void setLongPrivate(bool longTask) { longPrivate_ = private_ && longTask; }

  // ---- a read without the lock ----------------------------------------------------------

  // Another object of the file in this process keeps a hold: reads go the locked way,
  // which reports it.
  bool othersHold() const { return holdRegistry().conflicts(id_, false); }
  bool unlockedRead() const { return unlockedRead_; }
  void beginUnlockedRead() { unlockedRead_ = true; }
  // The read needs a page from disk: the read lock from here on.
  void lockMidRead() {
    unlockedRead_ = false;
    lock(false, "read");
    lockedMidRead_ = true;
  }
  void endUnlockedRead() {
    unlockedRead_ = false;
    if (lockedMidRead_) {
      lockedMidRead_ = false;
      unlock();
    }
  }

 private:
  const std::string& path_;
  const int& fd_;
  const bool shared_;
  const HoldRegistry::Id id_;
  int depth_ = 0;
  bool write_ = false;
  bool private_ = false;
  bool longPrivate_ = false;  // setLongPrivate(true) in this private stretch
  bool unlockedRead_ = false;  // a read without the lock is running: a page not cached takes it
  bool lockedMidRead_ = false;  // that read holds the read lock since
};

}  // namespace ntxcore
}  // namespace platform::db
