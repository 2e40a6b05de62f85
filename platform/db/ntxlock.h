#pragma once
// The lock protocol of an open NTX file: the file's lock byte and the holds this process
// keeps on it.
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

}  // namespace ntxcore
}  // namespace platform::db
