#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::db {

// The records a work area holds locked, kept ascending: a run of appends under the file
// lock locks thousands of records, and every write asks whether its record is among them.
class RecordLocks {
 public:
  bool has(std::uint32_t r) const { return std::binary_search(held_.begin(), held_.end(), r); }
  void add(std::uint32_t r) {
    auto at = std::lower_bound(held_.begin(), held_.end(), r);
    if (at == held_.end() || *at != r) held_.insert(at, r);
  }
  void remove(std::uint32_t r) { held_.erase(std::remove(held_.begin(), held_.end(), r), held_.end()); }
  // Drops the records from..to (records cut off or taken back).
  void removeRange(std::uint32_t from, std::uint32_t to) {
    held_.erase(std::remove_if(held_.begin(), held_.end(), [&](std::uint32_t r) { return r >= from && r <= to; }),
                held_.end());
  }
  void clear() { held_.clear(); }
  bool empty() const { return held_.empty(); }
  std::vector<long> list() const { return std::vector<long>(held_.begin(), held_.end()); }

 private:
  std::vector<std::uint32_t> held_;
};

}  // namespace platform::db
