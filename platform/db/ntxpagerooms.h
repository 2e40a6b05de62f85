#pragma once
// The memory an index's page cache keeps its pages in: chunks of pages, each as large as
// the pages cached before it (at least 16, at most kChunkPages), handed out a page at a time
// in the order the cache's slots are made. The first, small chunks come from the heap (a
// file of a few pages is opened often); a chunk of kChunkPages from the system, and back
// to it when the chunk goes (sys::Room).
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxcache.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class PageRooms {
 public:
  // The room of the page of slot `slot` (the slots made so far: each asks once, in turn).
  std::uint8_t* next(std::size_t slot) {
    if (free_ == 0) {
      const std::size_t pages = std::clamp<std::size_t>(slot, 16, kChunkPages);
      const std::size_t bytes = pages * kPage;
      Chunk c;
      std::uint8_t* p = nullptr;
      if (pages == kChunkPages) {
        c.room = sys::Room(bytes);
        p = c.room.data();
      } else {
        p = static_cast<std::uint8_t*>(std::malloc(bytes));
        if (!p) throw std::bad_alloc();
        c.heap.reset(p);
      }
      c.first = slot;
      chunks_.push_back(std::move(c));
      next_ = p;
      free_ = pages;
    }
    std::uint8_t* d = next_;
    next_ += kPage;
    --free_;
    return d;
  }

  // The chunks whose first slot is `from` or later go (whole chunks: the first chunks hold
  // the first slots); the slots that keep their room: `slots` where none goes.
  std::size_t dropFrom(std::size_t from, std::size_t slots) {
    std::size_t c = chunks_.size();
    while (c > 0 && chunks_[c - 1].first >= from) --c;
    if (c == chunks_.size()) return slots;
    const std::size_t keep = chunks_[c].first;
    chunks_.resize(c);
    next_ = nullptr;
    free_ = 0;
    return keep;
  }

 private:
  struct FreeHeap {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  struct Chunk {
    std::unique_ptr<std::uint8_t, FreeHeap> heap;
    sys::Room room;
    std::size_t first = 0;  // the slot of its first page
  };
  std::vector<Chunk> chunks_;
  std::uint8_t* next_ = nullptr;
  std::size_t free_ = 0;
};

}  // namespace ntxcore
}  // namespace platform::db
