#pragma once
// The walks that miss an index's pages in file order, each with the page after what it read
// last and the number of pages its next miss reads: a miss just after a walk's pages (or a
// little past them) reads twice as many as its last, any other miss starts a walk of its own
// that reads one page.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxcache.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class ReadStreams {
 public:
  struct Stream {
    std::uint32_t next = 0;
    std::size_t run = 0;
  };
  // The walk a miss of this page continues, its run doubled; else a new one.
  Stream& of(std::uint32_t page) {
    for (auto& st : streams_) {
      if (st.run != 0 && page >= st.next && page - st.next <= kReadReach) {
        st.run = std::min(kReadRun, st.run * 2);
        return st;
      }
    }
    Stream& st = streams_[hand_++ % streams_.size()];
    st.run = 1;
    return st;
  }
  // Every walk ends (the pages they went by were forgotten).
  void reset() { streams_.fill(Stream{}); }

 private:
  std::array<Stream, 4> streams_;
  std::size_t hand_ = 0;
};

}  // namespace ntxcore
}  // namespace platform::db
