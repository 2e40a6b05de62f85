#pragma once
// A long test over many fault points may run as several ctest entries side by side, each
// with a share of the points: DORVAN_TEST_SLICE="i/k" (0 <= i < k) keeps every k-th case
// from the i-th on, in the order the test meets them. Without it the test runs every case.

#include <cstdio>
#include <cstdlib>

namespace apptest {

class Slice {
 public:
  Slice() {
    if (const char* s = std::getenv("DORVAN_TEST_SLICE"); s && std::sscanf(s, "%d/%d", &index_, &count_) == 2 &&
                                                          count_ > 0 && index_ >= 0 && index_ < count_)
      return;
    index_ = 0;
    count_ = 1;
  }
  // Whether the next case is this entry's.
  bool mine() { return seen_++ % count_ == index_; }

 private:
  int index_ = 0, count_ = 1, seen_ = 0;
};

}  // namespace apptest
