/*
 * Maps and unmaps anonymous memory for Room, and grows the heap block that a RoomArray with a
 * middle room fills first. The constructor rounds the size up, maps it and trims a large mapping
 * to its boundary; release unmaps exactly the data_ and size_ this left. Two relaxed counters
 * record the mappings made and do not go down when a room is released.
 */
#include "platform/sys/room.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace platform::sys {

namespace {
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;
std::atomic<std::uint64_t> mapped{0}, mappedLarge{0};
}  // namespace

std::uint64_t roomsMapped() { return mapped.load(std::memory_order_relaxed); }
std::uint64_t largeRoomsMapped() { return mappedLarge.load(std::memory_order_relaxed); }

Room::Room(std::size_t bytes) {
  if (bytes == 0) return;
  const bool large = bytes >= kLargePage;
  const std::size_t size = large ? (bytes + kLargePage - 1) / kLargePage * kLargePage : (bytes + kPage - 1) / kPage * kPage;
  // A large room is mapped with a large page's worth to spare and cut to the boundary.
  const std::size_t ask = large ? size + kLargePage : size;
  void* p = ::mmap(nullptr, ask, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  mapped.fetch_add(1, std::memory_order_relaxed);
  if (large) mappedLarge.fetch_add(1, std::memory_order_relaxed);
  auto* at = static_cast<std::uint8_t*>(p);
  if (large) {
    const auto addr = reinterpret_cast<std::uintptr_t>(at);
    // For 3 MiB asked, size is 4 MiB and ask 6 MiB; an address 4 KiB past a boundary gives a lead
    // of 2 MiB less 4 KiB and a trail of 4 KiB.
    const std::size_t lead = (kLargePage - addr % kLargePage) % kLargePage;
    if (lead) ::munmap(at, lead);
    if (const std::size_t trail = ask - lead - size) ::munmap(at + lead + size, trail);
    at += lead;
    (void)::madvise(at, size, MADV_HUGEPAGE);  // only advice: no large pages, no harm
  }
  data_ = at;
  size_ = size;
}

void growInHeap(void*& heap, std::size_t& have, std::size_t n, std::size_t cap, std::size_t most, std::size_t itemSize) {
  const std::size_t want = std::min({cap, most, std::max({n, 2 * have, std::max<std::size_t>(1, kPage / itemSize)})});
  // heap and have change only once realloc has succeeded, so a throw leaves the caller's old block
  // whole.
  void* p = std::realloc(heap, want * itemSize);
  if (!p) throw std::bad_alloc();
  heap = p;
  have = want;
}

void Room::release() {
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform::sys
