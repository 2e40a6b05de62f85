// Seeks in an NTX file: a key, a position, a count.

#include "platform/db/ntxfile.h"
#include "platform/sys/stepcode.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

bool NtxImpl::seekInto(std::string_view key, bool last, std::string& found, std::uint32_t& recno) {
  return readOp(last ? "seekLast" : "seek", [&] {
    std::uint32_t r = 0;
    if (!seekAt(key, last, r)) return false;
    if (found.size() == keyRooms_.size()) copyKey(found.data(), keyRooms_.found(), found.size());
    else found.assign(keyRooms_.foundKey());
    recno = r;
    return true;
  });
}

// While no page has joined or left the tree, the last seek's leaf is still a leaf of it,
// and a key whose answer lies between two of its entries (they follow one another in the
// tree too) is answered there, as the descent would answer it, without one. Its last entry
// and its first, asked first, tell a key beyond the leaf at once.
bool NtxImpl::seekInLeaf(const std::uint8_t* k, std::size_t len, bool last, std::uint32_t& bestRec) {
  if (seek_.shape != head_.shapeGen() || seek_.leaf == 0 || seek_.leaf >= head_.pages()) return false;
  const std::uint8_t* d = getPage(seek_.leaf, false);
  const int n = PageLayout::cnt(d);
  if (!PageLayout::isLeaf(d) || n < 2 || keyBytesCmp(PageLayout::item(d, n - 1) + 8, k, len) <= (last ? 0 : -1) ||
      keyBytesCmp(PageLayout::item(d, 0) + 8, k, len) >= (last ? 1 : 0))
    return false;
  const int j = layout().prefixBound(d, k, len, last);
  if (j < 1 || j > n - 1) return false;
  const std::uint8_t* it = PageLayout::item(d, last ? j - 1 : j);
  copyKey(keyRooms_.found(), it + 8, keyRooms_.size());
  bestRec = rd32(it + 4);
  return true;
}

// seekImpl's answer left in the key found (keyRooms_) and bestRec; false when none.
PLATFORM_CHARGE_CODE bool NtxImpl::seekAt(std::string_view key, bool last, std::uint32_t& bestRec) {
  std::size_t len = std::min(key.size(), static_cast<std::size_t>(head_.shape().keySize));
  const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
  // The last seek's leaf is tried only while seeks come near one another (the last one was
  // answered there, or its descent ended in it again): random seeks pay nothing for it.
  if (seek_.near && seekInLeaf(k, len, last, bestRec)) return true;
  // The deepest candidate met on the way down is the answer: an upper page's is kept as its
  // place and its key copied only when the leaf has none (mostly it has).
  bool have = false;
  const std::uint8_t* leafItem = nullptr;
  std::uint32_t p = head_.root(), upperPage = 0;
  int upperAt = 0, upperDepth = 0;
  for (int depth = 0;; ++depth) {
    std::uint8_t* d = enter(p, depth, false);
    int n = PageLayout::cnt(d);
    if (n == 0) break;
    int j = layout().prefixBound(d, k, len, last);
    int cand = last ? j - 1 : j;
    const bool leaf = PageLayout::isLeaf(d);
    if (cand >= 0 && cand < n) {
      if (leaf) {
        leafItem = PageLayout::item(d, cand);
      } else {
        upperPage = p;
        upperAt = cand;
        upperDepth = depth;
      }
      have = true;
    }
    if (leaf) break;
    p = PageLayout::childPage(d, j);
  }
  seek_.near = seek_.leaf == p && seek_.shape == head_.shapeGen();
  seek_.shape = head_.shapeGen();
  seek_.leaf = p;
  if (have) {
    const std::uint8_t* it = leafItem ? leafItem : PageLayout::item(enter(upperPage, upperDepth, false), upperAt);
    copyKey(keyRooms_.found(), it + 8, keyRooms_.size());
    bestRec = rd32(it + 4);
  }
  return have;
}

// Number of entries in the subtree of a page (cached per page until the file changes).
std::uint32_t NtxImpl::subtree(std::uint32_t page, int depth) {
  if (counts_.known(page)) return counts_.of(page);
  std::uint8_t* d = enter(page, depth, false);
  const int n = PageLayout::cnt(d);
  std::uint64_t total = static_cast<std::uint64_t>(n);
  if (n > 0 && !PageLayout::isLeaf(d)) {
    std::uint32_t kids[256];
    for (int j = 0; j <= n; ++j) kids[j] = PageLayout::childPage(d, j);  // d may leave the cache below
    for (int j = 0; j <= n; ++j) total += subtree(kids[j], depth + 1);
  }
  if (total > 0xFFFFFFFFULL) damaged("more entries than record numbers");
  counts_.set(page, static_cast<std::uint32_t>(total));
  return static_cast<std::uint32_t>(total);
}

std::uint32_t NtxImpl::positionImpl(const std::uint8_t* key, std::uint32_t recno) {
  std::uint64_t rank = 0;
  std::uint32_t p = head_.root();
  for (int depth = 0;; ++depth) {
    std::uint8_t* d = enter(p, depth, true);
    int n = PageLayout::cnt(d);
    if (n == 0) return 0;
    int j = layout().bound(d, key, recno, false);
    bool leaf = PageLayout::isLeaf(d);
    for (int i = 0; i < j; ++i) rank += 1 + (leaf ? 0 : subtree(PageLayout::childPage(d, i), depth + 1));
    if (j < n && layout().cmpKey(PageLayout::item(d, j), key, recno) == 0) {
      rank += 1 + (leaf ? 0 : subtree(PageLayout::childPage(d, j), depth + 1));
      return static_cast<std::uint32_t>(rank);
    }
    if (leaf) return 0;
    p = PageLayout::childPage(d, j);
  }
}

std::optional<NtxEntry> NtxImpl::atPositionImpl(std::uint32_t pos) {
  if (pos == 0) return std::nullopt;
  std::uint64_t rest = pos;
  std::uint32_t p = head_.root();
  for (int depth = 0;; ++depth) {
    std::uint8_t* d = enter(p, depth, true);
    int n = PageLayout::cnt(d);
    if (n == 0) return std::nullopt;
    if (PageLayout::isLeaf(d)) {
      if (rest <= static_cast<std::uint64_t>(n)) return layout().entryOf(PageLayout::item(d, static_cast<int>(rest - 1)));
      return std::nullopt;
    }
    bool down = false;
    for (int j = 0; j <= n; ++j) {
      std::uint32_t c = subtree(PageLayout::childPage(d, j), depth + 1);
      if (rest <= c) {
        p = PageLayout::childPage(d, j);
        down = true;
        break;
      }
      rest -= c;
      if (j < n) {
        if (rest == 1) return layout().entryOf(PageLayout::item(d, j));
        rest -= 1;
      }
    }
    if (!down) return std::nullopt;
  }
}

}  // namespace ntxcore
}  // namespace platform::db
