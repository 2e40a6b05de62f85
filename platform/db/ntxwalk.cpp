// Walks over an NTX file: its ends, the next and previous key, the check of a whole tree.

#include "platform/db/ntxfile.h"
#include "platform/sys/stepcode.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

PLATFORM_STEP_CODE bool NtxImpl::step(std::string& key, std::uint32_t& recno, bool forward) {
  return readOp(forward ? "next" : "prev", [&] {
    // A key of the file's size is the entry's own: compared where it is.
    const std::uint8_t* k = keyRooms_.given(key);
    std::uint32_t r = 0;
    const std::uint8_t* found = neighbourAt(k, recno, forward, r);
    if (!found) return false;
    // (found may be the page's bytes, or the key found: never the caller's key)
    if (key.size() == keyRooms_.size()) copyKey(key.data(), found, key.size());
    else key.assign(reinterpret_cast<const char*>(found), keyRooms_.size());
    recno = r;
    return true;
  });
}

// The whole-file check behind NtxFile::verify: the tree in key order from the root, then
// the free page list. Every page is taken at most once (a visited mark per page of the
// file), so a loop or a page reached twice ends the walk as damage, and the walk never
// reads more pages than the file holds.
std::uint32_t NtxImpl::verifyTree(std::uint32_t lastRecord) {
  Op op(*this, false, "verify");
  const auto at = [](std::uint32_t page) { return hexOffset(static_cast<std::uint64_t>(page) * kPage); };
  std::vector<bool> pageSeen(head_.pages(), false);
  std::vector<bool> recordSeen(static_cast<std::size_t>(lastRecord) + 1, false);
  auto take = [&](std::uint32_t page) {
    if (page == 0 || page >= head_.pages()) damaged("page offset " + at(page) + " out of range");
    if (pageSeen[page]) damaged("page at offset " + at(page) + " reached twice (a page loop?)");
    pageSeen[page] = true;
  };
  struct Frame {
    std::uint8_t page[kPage];
    int step;  // 2j: child j next, 2j + 1: entry j next
  };
  // Pages are copied: the cache may hand a page's slot to another one on the way down.
  std::vector<Frame> stack;
  stack.reserve(kMaxDepth + 2);
  auto descend = [&](std::uint32_t page) {
    take(page);
    const std::uint8_t* d = enter(page, static_cast<int>(stack.size()), false);
    stack.emplace_back();
    std::memcpy(stack.back().page, d, kPage);
    stack.back().step = 0;
  };
  std::vector<std::uint8_t> prev(static_cast<std::size_t>(head_.shape().keySize));
  std::uint32_t prevRec = 0;
  std::uint32_t total = 0;
  descend(head_.root());
  while (!stack.empty()) {
    const std::uint8_t* d = stack.back().page;
    const int s = stack.back().step++;
    const int j = s / 2;
    const int n = PageLayout::cnt(d);
    if (s % 2 == 0) {
      if (!PageLayout::isLeaf(d)) descend(PageLayout::childPage(d, j));
      continue;
    }
    if (j >= n) {
      stack.pop_back();
      continue;
    }
    const std::uint8_t* it = PageLayout::item(d, j);
    const std::uint32_t rec = rd32(it + 4);
    if (rec == 0 || rec > lastRecord)
      damaged("record number " + std::to_string(rec) + " outside 1.." + std::to_string(lastRecord));
    if (recordSeen[rec]) damaged("record " + std::to_string(rec) + " has two keys");
    recordSeen[rec] = true;
    if (total > 0 && layout().cmpKey(it, prev.data(), prevRec) <= 0) damaged("keys out of order");
    std::memcpy(prev.data(), it + 8, prev.size());
    prevRec = rec;
    ++total;
  }
  for (std::uint32_t p = head_.freeList(); p != 0;) {
    take(p);
    const std::uint8_t* d = getPage(p, false);
    if (PageLayout::cnt(d) != 0) damaged("free page list points to a page in use");
    p = rd32(PageLayout::item(d, 0)) / kPage;
  }
  op.done();
  return total;
}

std::optional<NtxEntry> NtxImpl::edge(bool right) {
  std::uint32_t p = head_.root();
  for (int depth = 0;; ++depth) {
    std::uint8_t* d = enter(p, depth, false);
    int n = PageLayout::cnt(d);
    if (n == 0) return std::nullopt;  // the empty root
    if (PageLayout::isLeaf(d)) return layout().entryOf(PageLayout::item(d, right ? n - 1 : 0));
    p = PageLayout::childPage(d, right ? n : 0);
  }
}

// The entry next to `from` from where the walk last stood, while no page joined or left
// the tree since: in its leaf, or across the leaf's edge through the way down to it (the
// separator above), or from a separator into the subtree beside it; nullptr where only a
// descent from the root can say. A leaf's entries follow each other in the whole tree
// too, so where `from` lies between its first and last entry, its neighbour in the leaf
// is its neighbour in the tree.
PLATFORM_STEP_CODE const std::uint8_t* NtxImpl::walkOn(const std::uint8_t* key, std::uint32_t recno, bool forward) {
  if (walk_.shape != head_.shapeGen()) return nullptr;
  PathStep& here = walk_.path[walk_.level];
  const std::uint8_t* d = getPage(here.page, false);
  const int n = PageLayout::cnt(d);
  if (n == 0) return nullptr;
  const int s = here.idx;
  if (PageLayout::isLeaf(d)) {
    // Mostly the walk goes on from the entry it stood on, where it stood, or from where
    // that entry stood before it left (its record took another key).
    int j = -1;
    if (s < n) {
      const int c = layout().cmpKey(PageLayout::item(d, s), key, recno);
      if (c == 0) j = forward ? s + 1 : s;
      else if (c > 0 && s > 0 && layout().cmpKey(PageLayout::item(d, s - 1), key, recno) < 0) j = s;
    }
    if (j < 0) j = layout().bound(d, key, recno, forward);
    if (j >= 1 && j < n) {
      here.idx = forward ? j : j - 1;
      return PageLayout::item(d, here.idx);
    }
    if (forward ? j != n : j != 0) return nullptr;
    // Past the leaf's last entry (before its first): the separator of the nearest page
    // above with one on that side of the way down, when it lies beyond `from`.
    for (int k = walk_.level - 1; k >= 0; --k) {
      const std::uint8_t* pd = getPage(walk_.path[k].page, false);
      const int ci = walk_.path[k].idx;
      if (forward ? ci >= PageLayout::cnt(pd) : ci <= 0) continue;
      const int slot = forward ? ci : ci - 1;
      const std::uint8_t* it = PageLayout::item(pd, slot);
      const int c = layout().cmpKey(it, key, recno);
      if (forward ? c <= 0 : c >= 0) return nullptr;
      walk_.level = k;
      walk_.path[k].idx = slot;
      return it;
    }
    return nullptr;  // the tree's end
  }
  // On a separator: the first (last) entry of the subtree right (left) of it.
  if (s >= n || layout().cmpKey(PageLayout::item(d, s), key, recno) != 0) return nullptr;
  int level = walk_.level;
  here.idx = forward ? s + 1 : s;
  std::uint32_t p = PageLayout::childPage(d, here.idx);
  for (++level;; ++level) {
    const std::uint8_t* cd = enter(p, level, false);
    const int cn = PageLayout::cnt(cd);
    if (PageLayout::isLeaf(cd)) {
      walk_.path[level] = {p, forward ? 0 : cn - 1};
      walk_.level = level;
      return PageLayout::item(cd, walk_.path[level].idx);
    }
    walk_.path[level] = {p, forward ? 0 : cn};
    p = PageLayout::childPage(cd, walk_.path[level].idx);
  }
}

// neighbour's answer: its key's bytes (nullptr past the end) and bestRec. A step within
// the walk's page gives the bytes where they lie in the cached page (good until the next
// page is taken), which the caller copies once; a descent gives them in the key found (keyRooms_).
PLATFORM_STEP_CODE const std::uint8_t* NtxImpl::neighbourAt(const std::uint8_t* key, std::uint32_t recno, bool forward, std::uint32_t& bestRec) {
  bool have = false;
  const std::uint8_t* found = keyRooms_.found();
  if (const std::uint8_t* it = walkOn(key, recno, forward)) {
    found = it + 8;
    bestRec = rd32(it + 4);
    have = true;
  } else {
    walk_.shape = 0;
    std::uint32_t p = head_.root();
    int at = 0, atLevel = -1;
    for (int depth = 0;; ++depth) {
      std::uint8_t* d = enter(p, depth, false);
      int n = PageLayout::cnt(d);
      if (n == 0) break;
      int j = layout().bound(d, key, recno, forward);
      int cand = forward ? j : j - 1;
      const bool leaf = PageLayout::isLeaf(d);
      walk_.path[depth] = {p, j};
      if (cand >= 0 && cand < n) {
        const std::uint8_t* it = PageLayout::item(d, cand);
        copyKey(keyRooms_.found(), it + 8, keyRooms_.size());
        bestRec = rd32(it + 4);
        have = true;
        at = cand;
        atLevel = depth;
      }
      if (leaf) {
        std::copy(walk_.path, walk_.path + depth + 1, walk_.from);
        walk_.fromLeaf = depth;
        walk_.fromShape = head_.shapeGen();
        break;
      }
      p = PageLayout::childPage(d, j);
    }
    // The walk stands on the entry found, the way down to it kept.
    if (have) {
      walk_.shape = head_.shapeGen();
      walk_.level = atLevel;
      walk_.path[atLevel].idx = at;
    }
  }
  if (!have) return nullptr;
  // A walk must move strictly: a broken order would otherwise loop for ever.
  int c = keyBytesCmp(found, key, keyRooms_.size());
  if (c == 0) c = bestRec < recno ? -1 : (bestRec > recno ? 1 : 0);
  if (forward ? c <= 0 : c >= 0) damaged("keys out of order");
  return found;
}

}  // namespace ntxcore
}  // namespace platform::db
