#pragma once
// The state of an area's running move: how deep moves are nested in it (a filter's or a
// relation's move inside a skip), the record count the outermost one read (at most once,
// when it first needs it), SET DELETED as it began, and the highest count seen since the
// open (or PACK, ZAP), below which a record exists without another read of the header.

#include <algorithm>
#include <cstdint>

namespace platform::db {

class MoveState {
 public:
  // A move begins (ends) inside the area: true for the outermost.
  bool enter() { return depth_++ == 0; }
  bool leave() { return --depth_ == 0; }
  int depth() const { return depth_; }
  bool moving() const { return depth_ > 0; }
  // The outermost move begins, SET DELETED being hideDeleted; it and its end forget the
  // count, read when a move first needs it.
  void begin(bool hideDeleted) {
    countValid_ = false;
    hideDeleted_ = hideDeleted;
  }
  void end() { countValid_ = false; }
  bool hidesDeleted() const { return hideDeleted_; }

  // The count the running move read.
  bool hasCount() const { return countValid_; }
  std::uint32_t count() const { return count_; }
  // A count read: kept for the rest of the running move (none: not kept).
  void keepCount(std::uint32_t c) {
    if (depth_ > 0) {
      count_ = c;
      countValid_ = true;
    }
  }
  // The area's own append made the count n: a count the move read follows it.
  void appended(std::uint32_t n) {
    if (countValid_) count_ = n;
  }

  // The highest count seen.
  std::uint32_t known() const { return known_; }
  void see(std::uint32_t c) { known_ = std::max(known_, c); }
  // The table may have shrunk (an open, PACK, ZAP, a truncation).
  void forgetKnown() { known_ = 0; }

 private:
  int depth_ = 0;
  bool countValid_ = false;
  bool hideDeleted_ = true;
  std::uint32_t count_ = 0;
  std::uint32_t known_ = 0;
};

}  // namespace platform::db
