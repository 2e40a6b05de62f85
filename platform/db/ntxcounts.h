#pragma once
// The entry counts of an index's subtrees, kept per page once walked (for positions and
// counts) until the file changes: a count is good while its page's mark is the current one.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxcache.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class SubtreeCounts {
 public:
  // Room for the pages of a file of `pages` pages, `room` of them (kept as large as the
  // cache's page map).
  void fit(std::uint32_t pages, std::size_t room) {
    if (count_.size() < pages) {
      count_.resize(room, 0);
      mark_.resize(room, 0);
    }
  }
  bool known(std::uint32_t page) const { return page < mark_.size() && mark_[page] == now_; }
  std::uint32_t of(std::uint32_t page) const { return count_[page]; }
  void set(std::uint32_t page, std::uint32_t total) {
    count_[page] = total;
    mark_[page] = now_;
  }
  // A known count changed by delta entries.
  void add(std::uint32_t page, int delta) {
    if (mark_[page] == now_) count_[page] = static_cast<std::uint32_t>(static_cast<std::int64_t>(count_[page]) + delta);
  }
  void forget(std::uint32_t page) { mark_[page] = now_ - 1; }
  void forgetAll() { ++now_; }

 private:
  std::vector<std::uint32_t> count_;  // subtree entry counts per page
  std::vector<std::uint32_t> mark_;   // valid when == now_
  std::uint32_t now_ = 1;
};

}  // namespace ntxcore
}  // namespace platform::db
