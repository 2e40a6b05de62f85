#pragma once
// Memory taken straight from the system (an anonymous mapping) and given back to it whole
// when it goes, for the large rooms a task fills and lets go of again (an index's cached
// pages, the keys a build or a bulk load sorts). From the general allocator such a room may
// come from the middle of the heap (once a block larger than it has been freed, the
// allocator keeps blocks of that size in its heap rather than mapping them), and a room
// freed there stays in the process's memory for as long as anything lies above it.
// Address space is taken at once; the memory behind it only as it is first written.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace platform::sys {

class Room {
 public:
  Room() = default;
  // bytes rounded up to whole memory pages; a room of 2 MiB or more starts at a 2 MiB
  // boundary and asks for large pages (a large room walked at random would otherwise pay
  // a translation miss at nearly every step). Throws std::bad_alloc where the system
  // refuses.
  explicit Room(std::size_t bytes);
  ~Room() { release(); }
  Room(Room&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  Room& operator=(Room&& o) noexcept {
    if (this != &o) {
      release();
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  void release();

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// An array's heap room (heap, null at first) grown for n items of itemSize bytes, keeping
// what it held: twofold at least, from a page, to at most min(cap, most) items; have is
// the items it has room for. Throws std::bad_alloc where the allocator refuses.
void growInHeap(void*& heap, std::size_t& have, std::size_t n, std::size_t cap, std::size_t most, std::size_t itemSize);

// The rooms mapped so far, and of them the large ones (for tests and benches to count).
std::uint64_t roomsMapped();
std::uint64_t largeRoomsMapped();

// Up to a fixed number of items of a plain type, and every byte back to the system when it
// is released (or the array goes). The first items go into a small room (a few keys of a
// small index take a few small pages); past it the room for all of them is taken at once,
// and it fills without a copy. With MiddleBytes, the items up to that many bytes live in
// the general allocator's memory instead, growing twofold from a page, and only the whole
// room past it is mapped: for an array filled and let go of again and again with a few
// thousand items (an index opened alone for one unit's keys). Its own room would be mapped,
// faulted in page by page and given back at every unit, a few hundred KiB more of the
// process's memory at once for each of a table's indexes gathering together; the heap's
// memory another unit let go of is the process's already. (The whole room, if it came to
// that each time, would write a 2 MiB large page at its first touch.) An array that mostly
// fills the whole (a build's sort) keeps to its own rooms: the heap's growth would be more
// steps, their faults and copies, and a room freed in the heap's middle stays resident.
template <class T, std::size_t MiddleBytes = 0>
class RoomArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  RoomArray() = default;
  ~RoomArray() {
    if constexpr (kMiddle != 0) std::free(heap_);
  }
  RoomArray(const RoomArray&) = delete;
  RoomArray& operator=(const RoomArray&) = delete;

  // At most n items from here on (the items held are dropped); no room is taken yet.
  void reserveExactly(std::size_t n) {
    drop();
    size_ = have_ = 0;
    cap_ = n;
  }
  std::size_t capacity() const { return cap_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() const {
    if constexpr (kMiddle != 0) return data_;
    else return reinterpret_cast<T*>(room_.data());
  }
  T* begin() const { return data(); }
  T* end() const { return data() + size_; }
  T& operator[](std::size_t i) const { return data()[i]; }
  T& back() const { return data()[size_ - 1]; }
  // (within the capacity)
  void push_back(const T& v) {
    if (size_ == have_) fit(size_ + 1);
    data()[size_++] = v;
  }
  void append(const T* p, std::size_t n) {
    if (size_ + n > have_) fit(size_ + n);
    if (n) std::memcpy(data() + size_, p, n * sizeof(T));
    size_ += n;
  }
  void resize(std::size_t n) {  // (new items hold what the room held: zero at first in a mapped room)
    if (n > have_) fit(n);
    size_ = n;
  }
  void clear() { size_ = 0; }
  void release() {
    drop();
    size_ = have_ = cap_ = 0;
  }

 private:
  static constexpr std::size_t kFirst = (std::size_t{64} << 10) / sizeof(T);  // items of the small room
  static constexpr std::size_t kMiddle = MiddleBytes / sizeof(T);             // of the middle room
  static_assert(MiddleBytes == 0 || kMiddle > kFirst);
  // Room for n items (at most the capacity): the small room first, then the whole; with a
  // middle room, the heap's up to its size first.
  void fit(std::size_t n) {
    if constexpr (kMiddle != 0) {
      if (n <= kMiddle) return fitInHeap(n);
    }
    const std::size_t want = have_ == 0 && n <= kFirst ? std::min(cap_, kFirst) : cap_;
    Room r(want * sizeof(T));
    if (size_) std::memcpy(r.data(), data(), size_ * sizeof(T));
    room_ = std::move(r);
    if constexpr (kMiddle != 0) {
      std::free(std::exchange(heap_, nullptr));
      data_ = reinterpret_cast<T*>(room_.data());
    }
    have_ = want;
  }
  // (out of the way of the code that fills the array: it runs once a doubling)
  [[gnu::cold, gnu::noinline]] void fitInHeap(std::size_t n) {
    growInHeap(heap_, have_, n, cap_, kMiddle, sizeof(T));
    data_ = static_cast<T*>(heap_);
  }
  void drop() {
    room_.release();
    if constexpr (kMiddle != 0) {
      std::free(std::exchange(heap_, nullptr));
      data_ = nullptr;
    }
  }

  Room room_;
  // (with a middle room) the heap's room, up to its size, and whichever holds the items
  void* heap_ = nullptr;
  T* data_ = nullptr;
  std::size_t size_ = 0, have_ = 0, cap_ = 0;
};

}  // namespace platform::sys
