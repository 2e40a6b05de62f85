#pragma once
// What one area keeps for the open units of writes (unitLocksBegin, workarea.h): the records
// it locked that stay locked until the last unit ends, ascending, and whether its whole hold
// of the table (the file lock's bytes, or the open alone) lasts that long. The thread's
// lists of such areas, and the descriptors kept past a close, are unitlocks.cpp's.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::db {

class UnitHold {
 public:
  // The records kept, ascending.
  const std::vector<std::uint32_t>& records() const { return records_; }
  std::vector<std::uint32_t>& records() { return records_; }
  bool keeps(std::uint32_t r) const { return !records_.empty() && std::binary_search(records_.begin(), records_.end(), r); }
  // r kept from now on (where it is not yet).
  void add(std::uint32_t r) {
    const auto at = std::lower_bound(records_.begin(), records_.end(), r);
    if (at == records_.end() || *at != r) records_.insert(at, r);
  }
  void clear() { records_.clear(); }

  // The whole hold is kept.
  bool whole() const { return whole_; }
  void setWhole(bool whole) { whole_ = whole; }

 private:
  std::vector<std::uint32_t> records_;
  bool whole_ = false;
};

}  // namespace platform::db
