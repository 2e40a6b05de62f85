#pragma once
// The record count of a table no other process can append to meanwhile (open alone, or
// under the area's file lock): read from the header once, then kept by the area's own
// appends, and forgotten when the area lets go of what it keeps (a move that may meet
// others' appends, a failed write of its kept appends).

#include <cstdint>

namespace platform::db {

class PrivateCount {
 public:
  // The count; read(), the header's, where it is not known.
  template <class Read>
  std::uint32_t get(Read&& read) {
    if (!valid_) {
      count_ = read();
      valid_ = true;
    }
    return count_;
  }
  // The area's own appends made the count n.
  void set(std::uint32_t n) {
    count_ = n;
    valid_ = true;
  }
  void forget() { valid_ = false; }

 private:
  bool valid_ = false;
  std::uint32_t count_ = 0;
};

}  // namespace platform::db
