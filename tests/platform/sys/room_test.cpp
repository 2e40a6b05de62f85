// The rooms an index's gathered keys and a build's sort items live in: what each size of
// gathering maps from the system (a large room makes each 2 MiB it touches resident), and
// that the items stand where they were put whichever room holds them.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sys/room.h"

namespace sys = platform::sys;

namespace {

struct Item {
  std::uint64_t key;
  std::uint32_t recno, tail;
};

// A gathering of n items of a file opened again and again (an index opened alone, its
// batch's keys dropped at its close): the mappings and the large ones it made, and whether
// every item read back as put, through each growth of the room.
struct Gathered {
  std::uint64_t mapped, large;
  bool whole;
};
Gathered gather(std::size_t n, int opens) {
  const std::uint64_t mapped = sys::roomsMapped(), large = sys::largeRoomsMapped();
  bool whole = true;
  for (int o = 0; o < opens; ++o) {
    sys::RoomArray<Item, std::size_t{1} << 20> items;  // with the middle room of 1 MiB
    items.reserveExactly((std::size_t{16} << 20) / sizeof(Item));
    for (std::size_t i = 0; i < n; ++i) items.push_back({i * 7, static_cast<std::uint32_t>(i), 0});
    for (std::size_t i = 0; i < n; ++i) whole = whole && items[i].key == i * 7 && items[i].recno == i;
    whole = whole && items.size() == n;
    items.release();
  }
  return {sys::roomsMapped() - mapped, sys::largeRoomsMapped() - large, whole};
}

}  // namespace

TEST(RoomArray, AUnitsBatchOfKeysMakesNoLargePageResident) {
  const struct {
    const char* what;
    std::size_t items;
    std::uint64_t mapped, large;  // over ten opens
  } cases[] = {
      {"a few keys", 100, 0, 0},
      {"the small room full", (64 << 10) / sizeof(Item), 0, 0},
      {"a unit's batch of some thousand keys", 20000, 0, 0},
      {"the middle room full", (std::size_t{1} << 20) / sizeof(Item), 0, 0},
      {"a bulk load's batch", 200000, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Gathered g = gather(c.items, 10);
    EXPECT_TRUE(g.whole);
    EXPECT_EQ(g.mapped, c.mapped) << "mappings made over ten opens";
    EXPECT_EQ(g.large, c.large) << "large rooms mapped over ten opens";
  }
}
