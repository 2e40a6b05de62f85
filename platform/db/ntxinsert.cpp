// Changes of an NTX file: a key put in (pages split), taken out (pages refilled).

#include "platform/db/ntxfile.h"
#include "platform/sys/stepcode.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

void NtxImpl::clear() {
  Op op(*this, true, "clear");
  discardPages();
  head_.setPages(2);
  growSlotMap();
  int slot = allocSlot();
  cache_.map(slot, 1);
  std::uint8_t* d = cache_.slot(slot).data;
  buildPage(d, head_.shape(), nullptr, 0, nullptr);
  markDirty(slot);
  head_.setRoot(1);
  head_.setFreeList(0);
  counts_.forgetAll();
  writeBack();  // now, so that the truncation below never cuts pages still wanted
  syncDue_.written();
  if (sys::io::truncateTo(fd_, 2 * kPage, path_) != 0)
    fail(path_, kGenWrite, osCodeOf(errno), "cannot truncate the file", "clear");
  op.done();
}

// A fresh page (from the free list or at the end of the file), mapped and pinned.
std::uint32_t NtxImpl::newPage() {
  std::uint32_t p;
  if (head_.freeList() != 0) {
    p = head_.freeList();
    std::uint8_t* d = getPage(p, true);
    if (PageLayout::cnt(d) != 0 || p == head_.root()) damaged("free page list points to a page in use");
    std::uint32_t nextOff = rd32(PageLayout::item(d, 0));
    if (nextOff % kPage != 0 || nextOff / kPage >= head_.pages() || nextOff / kPage == p)
      damaged("free page list broken at offset " + hexOffset(static_cast<std::uint64_t>(p) * kPage));
    head_.setFreeList(nextOff / kPage);
  } else {
    if (!head_.mayGrow()) damaged("index file full");
    p = head_.grow();
    growSlotMap();
    int si = allocSlot();
    cache_.map(si, p);
  }
  countsForget(p);
  head_.newShape();
  return p;
}

void NtxImpl::freePage(std::uint32_t p) {
  head_.newShape();
  std::uint8_t* d = getPage(p, true);
  buildPage(d, head_.shape(), nullptr, 0, nullptr);
  wr32(PageLayout::item(d, 0), head_.freeList() * kPage);
  head_.setFreeList(p);
  markDirtyPage(p);
  countsForget(p);
}

// ---- tree changes ---------------------------------------------------------------------

inline NtxImpl& TreeChanges::tree() { return static_cast<NtxImpl&>(*this); }
inline const NtxImpl& TreeChanges::tree() const { return static_cast<const NtxImpl&>(*this); }

void TreeChanges::reshape() {
  NtxImpl& tree = this->tree();
  carry_.assign(static_cast<std::size_t>(tree.head_.shape().entrySize), 0);
  scratch_.assign(static_cast<std::size_t>(2 * (tree.head_.shape().maxItems + 2)) * static_cast<std::size_t>(tree.head_.shape().entrySize), 0);
  scratchPtr_.assign(static_cast<std::size_t>(2 * (tree.head_.shape().maxItems + 2)), nullptr);
  scratchKids_.assign(static_cast<std::size_t>(2 * (tree.head_.shape().maxItems + 2)), 0);
}

inline void TreeChanges::remember(Finger& f, const PathStep* path, int depth) {
  NtxImpl& tree = this->tree();
  f.shape = tree.head_.shapeGen();
  f.depth = depth;
  std::copy(path, path + depth + 1, f.path);
}
// The key lies before the key that follows the finger's leaf in the tree: the separator
// of the nearest page above it that has one to the right of the way down (none: the leaf
// is the last of the tree).
inline bool TreeChanges::belowRightBound(const Finger& f, const std::uint8_t* key, std::uint32_t recno) {
  NtxImpl& tree = this->tree();
  for (int k = f.depth - 1; k >= 0; --k) {
    const std::uint8_t* d = tree.getPage(f.path[k].page, true);
    if (f.path[k].idx < PageLayout::cnt(d)) return tree.layout().cmpKey(PageLayout::item(d, f.path[k].idx), key, recno) > 0;
  }
  return true;
}
// The key lies after the key that comes before the finger's leaf in the tree: the
// separator of the nearest page above it that has one to the left of the way down (none:
// the leaf is the first of the tree).
inline bool TreeChanges::aboveLeftBound(const Finger& f, const std::uint8_t* key, std::uint32_t recno) {
  NtxImpl& tree = this->tree();
  for (int k = f.depth - 1; k >= 0; --k) {
    const std::uint8_t* d = tree.getPage(f.path[k].page, true);
    if (f.path[k].idx > 0) return tree.layout().cmpKey(PageLayout::item(d, f.path[k].idx - 1), key, recno) < 0;
  }
  return true;
}
// The finger's way down to slot j of its leaf into path; the leaf's level.
inline int TreeChanges::follow(const Finger& f, int j, PathStep* path) const {
  std::copy(f.path, f.path + f.depth, path);
  path[f.depth] = {f.path[f.depth].page, j};
  return f.depth;
}

inline void TreeChanges::setScratch(int at, const std::uint8_t* entry) {
  NtxImpl& tree = this->tree();
  std::uint8_t* dst = scratch_.data() + static_cast<std::size_t>(at) * tree.head_.shape().entrySize;
  std::memcpy(dst, entry, static_cast<std::size_t>(tree.head_.shape().entrySize));
  scratchPtr_[at] = dst;
}

// m entries (entry(0) first) after the last key of a page with room for them, entry(i)
// with the child right(i) after it (a merge, a share, a leaf passing keys to the left):
// the page as m insertItem calls at its end leave it (the new items take the free slots
// in order, the first of them the child left of the page's last item).
template <class Entry, class Right>
void TreeChanges::appendItems(std::uint8_t* d, int m, Entry entry, Right right) {
  NtxImpl& tree = this->tree();
  if (m <= 0) return;
  const int n = PageLayout::cnt(d);
  std::uint8_t* offs = d + 2;
  const std::uint16_t last = rd16(offs + 2 * n);
  std::uint32_t child = rd32(d + last);
  const auto size = static_cast<std::size_t>(tree.head_.shape().entrySize);
  for (int i = 0; i < m; ++i) {
    const std::uint16_t slot = rd16(offs + 2 * (n + 1 + i));
    wr16(offs + 2 * (n + i), slot);
    wr32(d + slot, child);
    std::memcpy(d + slot + 4, entry(i), size);
    child = right(i);
  }
  wr16(offs + 2 * (n + m), last);
  wr32(d + last, child);
  wr16(d, static_cast<std::uint32_t>(n + m));
}
// m entries (entry(0) first) before the first key of a leaf with room for them: the page
// as m insertItem calls at slot 0 of entry(m - 1) .. entry(0) leave it (entry(p) in the
// free slot that call takes, the first of them with the child left of the page's first
// item, which then leads nowhere).
template <class Entry>
void TreeChanges::prependItems(std::uint8_t* d, int m, Entry entry) {
  NtxImpl& tree = this->tree();
  if (m <= 0) return;
  const int n = PageLayout::cnt(d);
  std::uint8_t* offs = d + 2;
  std::uint16_t slots[kPage / 4];
  for (int p = 0; p < m; ++p) slots[p] = rd16(offs + 2 * (n + m - p));
  const std::uint32_t child = rd32(PageLayout::item(d, 0));
  std::memmove(offs + 2 * m, offs, static_cast<std::size_t>(2 * (n + 1)));
  wr32(d + rd16(offs + 2 * m), 0);
  const auto size = static_cast<std::size_t>(tree.head_.shape().entrySize);
  for (int p = 0; p < m; ++p) {
    wr16(offs + 2 * p, slots[p]);
    wr32(d + slots[p], p == 0 ? child : 0);
    std::memcpy(d + slots[p] + 4, entry(p), size);
  }
  wr16(d, static_cast<std::uint32_t>(n + m));
}

// Cuts a page to its first `count` keys: the item after them keeps its child and becomes
// the pointer item (no record, no key), the ones after that go unused, all zero.
inline void TreeChanges::dropTail(std::uint8_t* d, int count) {
  NtxImpl& tree = this->tree();
  const int n = PageLayout::cnt(d);
  wr16(d, static_cast<std::uint32_t>(count));
  std::memset(PageLayout::item(d, count) + 4, 0, static_cast<std::size_t>(tree.head_.shape().entrySize));
  clearSlots(d, count + 1, n);
}
// Zeroes the items of slots from..to (unused ones).
inline void TreeChanges::clearSlots(std::uint8_t* d, int from, int to) {
  NtxImpl& tree = this->tree();
  for (int j = from; j <= to; ++j) std::memset(PageLayout::item(d, j), 0, static_cast<std::size_t>(tree.head_.shape().itemSize));
}

// A leaf that one removal leaves above the least count (or the root): no page to refill.
inline bool TreeChanges::leafKeepsLeast(const std::uint8_t* d, int depth) const { return depth == 0 || PageLayout::cnt(d) > tree().head_.shape().minKeys; }
// The removal of slot j of the finger's leaf, which keeps its least count: the tree keeps
// its shape and the way down.
inline void TreeChanges::removeFromFingerLeaf(int j) {
  NtxImpl& tree = this->tree();
  const int depth = removed_.depth;
  removeItem(tree.getPage(removed_.path[depth].page, true), j);
  tree.markDirtyPage(removed_.path[depth].page);
  for (int i = 0; i <= depth; ++i) tree.countsAdd(removed_.path[i].page, -1);
}

// The finger's leaf, when it still stands where the finger says and holds keys.
PLATFORM_CHARGE_CODE std::uint8_t* TreeChanges::fingerLeaf(Finger& f) {
  NtxImpl& tree = this->tree();
  if (f.shape != tree.head_.shapeGen() && !stillOnWay(f)) return nullptr;
  std::uint8_t* d = tree.getPage(f.path[f.depth].page, true);
  return PageLayout::cnt(d) > 0 && PageLayout::isLeaf(d) ? d : nullptr;
}

// After pages joined or left the tree (elsewhere, mostly: the other finger's changes): the
// finger's pages still lead from the root through the same child slots to its leaf, and
// so are the way down to it. The finger then holds for the tree as it is.
bool TreeChanges::stillOnWay(Finger& f) {
  NtxImpl& tree = this->tree();
  if (f.shape == 0 || f.path[0].page != tree.head_.root()) return false;
  for (int k = 0; k < f.depth; ++k) {
    if (f.path[k].page >= tree.head_.pages()) return false;
    const std::uint8_t* d = tree.getPage(f.path[k].page, true);
    if (PageLayout::isLeaf(d) || f.path[k].idx > PageLayout::cnt(d) || PageLayout::childPage(d, f.path[k].idx) != f.path[k + 1].page) return false;
  }
  if (f.path[f.depth].page >= tree.head_.pages()) return false;
  f.shape = tree.head_.shapeGen();
  return true;
}

// Inserts entry (recno + key) at slot j; the child right of the new key is `right`,
// the one left of it stays where it was. The page must have room.
PLATFORM_CHARGE_CODE void TreeChanges::insertItem(std::uint8_t* d, int j, const std::uint8_t* entry, std::uint32_t right) {
  NtxImpl& tree = this->tree();
  const int n = PageLayout::cnt(d);
  std::uint8_t* offs = d + 2;
  std::uint16_t slot = rd16(offs + 2 * (n + 1));
  std::memmove(offs + 2 * (j + 1), offs + 2 * j, static_cast<std::size_t>(2 * (n + 1 - j)));
  wr16(offs + 2 * j, slot);
  std::uint8_t* it = d + slot;
  std::uint8_t* after = PageLayout::item(d, j + 1);
  wr32(it, rd32(after));
  std::memcpy(it + 4, entry, static_cast<std::size_t>(tree.head_.shape().entrySize));
  wr32(after, right);
  wr16(d, static_cast<std::uint32_t>(n + 1));
}

// Removes the first k keys of a page, each with the child left of it: the page as k
// removeItem calls at slot 0 leave it (the freed items zeroed, last freed first free).
void TreeChanges::removeFirstItems(std::uint8_t* d, int k) {
  NtxImpl& tree = this->tree();
  if (k <= 0) return;
  const int n = PageLayout::cnt(d);
  std::uint8_t* offs = d + 2;
  std::uint8_t gone[2 * kPage / 4];
  std::memcpy(gone, offs, static_cast<std::size_t>(2 * k));
  std::memmove(offs, offs + 2 * k, static_cast<std::size_t>(2 * (n + 1 - k)));
  for (int p = 0; p < k; ++p) {
    std::memcpy(offs + 2 * (n - p), gone + 2 * p, 2);
    std::memset(d + rd16(gone + 2 * p), 0, static_cast<std::size_t>(tree.head_.shape().itemSize));
  }
  wr16(d, static_cast<std::uint32_t>(n - k));
}

// A full leaf with no room for the carried entry gives entries to a neighbour (same parent)
// that has room, through the separator between them, instead of splitting. Keys arriving
// in a row (appended records, records moving one after the other from one state to
// another) come to a full leaf at their front again and again: split in halves, the half
// behind the front would never get another key and stay half full, page after page, and
// the changes of a batch would dirty twice the pages. So the leaf gives its keys behind
// the place of the carried entry to its left neighbour, as many as it has room for, and
// the front moves on through the leaf; failing that, those after the place go to the
// right neighbour (the front then stays in room). A leaf left full by a merge would also
// split again at the next insertion, and merge again at the next removal. Both pages stay
// above the least count: the leaf keeps n + 1 - m of its n + 1 entries, m at most the
// room of a neighbour that held the least count at least.
//
// Only for keys in a row (the leaf of the last insertion): a key that lands here and
// there would have many keys moved at every insertion into a full leaf, for pages that
// no front leaves behind; it passes one key to the right, as ever. And to the left only
// where more than one key goes: a neighbour with the room of one key has mostly just lost
// one (the records leave it for the leaf, one after the other), and passing one key back
// and forth at every change would cost more than the split.
// passLeft answers the carried entry's slot in the leaf (-1: no pass).
PLATFORM_CHARGE_CODE int TreeChanges::passLeft(const PathStep* path, int k) {
  NtxImpl& tree = this->tree();
  const int j = path[k].idx, ci = path[k - 1].idx;
  if (ci == 0 || j < 2) return -1;  // no left neighbour, or nothing behind the place to give
  const std::uint32_t page = path[k].page, parent = path[k - 1].page;
  std::uint8_t* pd = tree.getPage(parent, true);
  const std::uint32_t lp = PageLayout::childPage(pd, ci - 1);
  std::uint8_t* dl = tree.getPage(lp, true);
  const int nl = PageLayout::cnt(dl);
  const int m = std::min(tree.head_.shape().maxItems - nl, j);  // entries the neighbour takes, with the separator
  if (m < 2) return -1;
  std::uint8_t* d = tree.getPage(page, true);
  // The separator goes down to the end of the neighbour, followed by the leaf's first
  // m - 1 keys; its key m - 1 goes up. All of them stand before the carried entry.
  std::uint8_t* sep = PageLayout::item(pd, ci - 1) + 4;
  appendItems(dl, m, [&](int i) { return i == 0 ? sep : PageLayout::item(d, i - 1) + 4; }, [](int) { return 0U; });
  std::memcpy(sep, PageLayout::item(d, m - 1) + 4, static_cast<std::size_t>(tree.head_.shape().entrySize));
  removeFront(d, m);
  insertItem(d, j - m, carry_.data(), 0);
  tree.markDirtyPage(page);
  tree.markDirtyPage(lp);
  tree.markDirtyPage(parent);
  tree.countsForget(page);
  tree.countsForget(lp);
  return j - m;
}

bool TreeChanges::passRight(const PathStep* path, int k, bool many) {
  NtxImpl& tree = this->tree();
  const std::uint32_t page = path[k].page, parent = path[k - 1].page;
  const int j = path[k].idx, ci = path[k - 1].idx;
  std::uint8_t* pd = tree.getPage(parent, true);
  if (ci >= PageLayout::cnt(pd)) return false;  // the last child: no right neighbour
  const std::uint32_t rp = PageLayout::childPage(pd, ci + 1);
  std::uint8_t* dr = tree.getPage(rp, true);
  const int nr = PageLayout::cnt(dr);
  if (nr >= tree.head_.shape().maxItems) return false;
  std::uint8_t* d = tree.getPage(page, true);
  const int n = PageLayout::cnt(d);
  // Of the n + 1 entries (the carried one in slot j), the last m - 1 go to the front of
  // the neighbour, before the separator that comes down; entry t = n + 1 - m goes up.
  // The carried entry goes itself where it is the last (m is then 1).
  const int m = many ? std::max(1, std::min(tree.head_.shape().maxItems - nr, n - j)) : 1;
  const int t = n + 1 - m;
  auto entry = [&](int i) { return i < j ? PageLayout::item(d, i) + 4 : i == j ? carry_.data() : PageLayout::item(d, i - 1) + 4; };
  std::uint8_t* sep = PageLayout::item(pd, ci) + 4;
  prependItems(dr, m, [&](int p) { return p == m - 1 ? sep : entry(t + 1 + p); });
  std::memcpy(sep, entry(t), static_cast<std::size_t>(tree.head_.shape().entrySize));
  // A leaf's slots past its count hold no key and lead to no child: dropping its last
  // keys is setting the count.
  if (j >= t) {
    dropTail(d, t);
  } else {
    dropTail(d, t - 1);
    insertItem(d, j, carry_.data(), 0);
  }
  tree.markDirtyPage(page);
  tree.markDirtyPage(rp);
  tree.markDirtyPage(parent);
  tree.countsForget(page);
  tree.countsForget(rp);
  return true;
}

// Removes the first r keys of a leaf.
void TreeChanges::removeFront(std::uint8_t* d, int r) {
  NtxImpl& tree = this->tree();
  const int n = PageLayout::cnt(d);
  std::uint8_t* offs = d + 2;
  std::uint8_t gone[2 * kPage / 4];
  std::memcpy(gone, offs, static_cast<std::size_t>(2 * r));
  std::memmove(offs, offs + 2 * r, static_cast<std::size_t>(2 * (n + 1 - r)));
  std::memcpy(offs + 2 * (n + 1 - r), gone, static_cast<std::size_t>(2 * r));
  wr16(d, static_cast<std::uint32_t>(n - r));
  clearSlots(d, n - r + 1, n);
}

// Removes the key in slot j together with the child left of it.
void TreeChanges::removeItem(std::uint8_t* d, int j) {
  NtxImpl& tree = this->tree();
  const int n = PageLayout::cnt(d);
  std::uint8_t* offs = d + 2;
  std::uint16_t slot = rd16(offs + 2 * j);
  std::memmove(offs + 2 * j, offs + 2 * (j + 1), static_cast<std::size_t>(2 * (n - j)));
  wr16(offs + 2 * n, slot);
  wr16(d, static_cast<std::uint32_t>(n - 1));
  clearSlots(d, n, n);
}

// A record's key from a to b (an index that allows equal keys): remove(a), then
// insert(b), with the same pages, bytes and fingers after it. Where a lies in the leaf
// of the last removal and that leaf keeps its least count without it, the removal
// refills no page; where b then belongs in the same leaf, the insertion finds room there
// too, and the two come down to the leaf's slot table turning between the two places,
// the new key written over the old in the item the removal frees and the insertion takes.
// The run settling a person's day lines moves each line's key that way in the index by
// person and state, its keys beside one another.
void TreeChanges::moveKey(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t recno) {
  NtxImpl& tree = this->tree();
  std::uint8_t* d = fingerLeaf(removed_);
  const int depth = removed_.depth;
  int i = d ? removed_.path[depth].idx : -1;  // a removal in a run takes the slot of the one before
  if (d && (i >= PageLayout::cnt(d) || tree.layout().cmpKey(PageLayout::item(d, i), a, recno) != 0)) {
    i = tree.layout().boundNear(d, a, recno, i);
    if (i >= PageLayout::cnt(d) || tree.layout().cmpKey(PageLayout::item(d, i), a, recno) != 0) d = nullptr;
  }
  if (!d || !leafKeepsLeast(d, depth)) {
    removeKey(a, recno);
    insertKey(b, recno);
    return;
  }
  removed_.path[depth].idx = i;
  const int n = PageLayout::cnt(d);
  // q: b's slot once a is out (-1: not in this leaf).
  int q = -1;
  const Finger& in = inserted_;
  if ((i == 0 || tree.layout().cmpKey(PageLayout::item(d, i - 1), b, recno) < 0) && (i == n - 1 || tree.layout().cmpKey(PageLayout::item(d, i + 1), b, recno) > 0)) {
    q = i;
  } else {
    int p = -1;
    // A run of insertions lands after the one before; elsewhere only a key between the
    // leaf's first and last is searched for.
    if (in.shape == tree.head_.shapeGen() && in.depth == depth && in.path[depth].page == removed_.path[depth].page)
      p = tree.layout().boundNear(d, b, recno, in.path[depth].idx + 1);
    else if (tree.layout().cmpKey(PageLayout::item(d, 0), b, recno) < 0 && tree.layout().cmpKey(PageLayout::item(d, n - 1), b, recno) > 0)
      p = tree.layout().bound(d, b, recno, false);
    if (p >= 0 && (p == n || tree.layout().cmpKey(PageLayout::item(d, p), b, recno) != 0)) q = p > i ? p - 1 : p;
  }
  // At either end of the leaf the key may belong to the neighbour.
  if (q == 0 && depth > 0 && !aboveLeftBound(removed_, b, recno)) q = -1;
  if (q == n - 1 && depth > 0 && !belowRightBound(removed_, b, recno)) q = -1;
  if (q < 0) {
    removeFromFingerLeaf(i);
    insertKey(b, recno);
    return;
  }
  std::uint8_t* offs = d + 2;
  const std::uint16_t slot = rd16(offs + 2 * i);
  if (q < i) std::memmove(offs + 2 * (q + 1), offs + 2 * q, static_cast<std::size_t>(2 * (i - q)));
  else if (q > i) std::memmove(offs + 2 * i, offs + 2 * (i + 1), static_cast<std::size_t>(2 * (q - i)));
  wr16(offs + 2 * q, slot);
  std::memcpy(d + slot + 8, b, static_cast<std::size_t>(tree.head_.shape().keySize));
  tree.markDirtyPage(removed_.path[depth].page);
  remember(inserted_, removed_.path, depth);
  inserted_.path[depth].idx = q;
}

PLATFORM_CHARGE_CODE void TreeChanges::insertKey(const std::uint8_t* key, std::uint32_t recno) {
  NtxImpl& tree = this->tree();
  PathStep path[kMaxDepth + 2];
  int depth = 0;
  std::uint8_t* leaf = fingerLeaf(inserted_);
  const int lj = leaf ? tree.layout().boundNear(leaf, key, recno, inserted_.path[inserted_.depth].idx + 1) : 0;
  bool inRow = true;  // in the leaf of the last insertion: keys arriving in a row
  if (lj > 0 && (lj < PageLayout::cnt(leaf) || belowRightBound(inserted_, key, recno))) {
    // Between two keys of the leaf, or after its last and before the next key of the
    // tree above it: its place is there.
    // (past the last key the slot holds no key, whatever its bytes)
    if (lj < PageLayout::cnt(leaf) && tree.layout().cmpKey(PageLayout::item(leaf, lj), key, recno) == 0) return;  // present already
    inserted_.path[inserted_.depth].idx = lj;
    lastInRow_ = true;
    if (PageLayout::cnt(leaf) < tree.head_.shape().maxItems) {
      // Room in the leaf: nothing climbs, and the way down stays as the finger holds it.
      wr32(carry_.data(), recno);
      std::memcpy(carry_.data() + 4, key, static_cast<std::size_t>(tree.head_.shape().keySize));
      insertItem(leaf, lj, carry_.data(), 0);
      tree.markDirtyPage(inserted_.path[inserted_.depth].page);
      for (int i = 0; i <= inserted_.depth; ++i) tree.countsAdd(inserted_.path[i].page, 1);
      return;
    }
    depth = follow(inserted_, lj, path);
  } else {
    std::uint32_t p = tree.head_.root();
    for (;; ++depth) {
      std::uint8_t* d = tree.enter(p, depth, true);
      int j = tree.layout().bound(d, key, recno, false);
      if (j < PageLayout::cnt(d) && tree.layout().cmpKey(PageLayout::item(d, j), key, recno) == 0) return;  // present already
      path[depth] = {p, j};
      if (PageLayout::cnt(d) == 0 || PageLayout::isLeaf(d)) break;
      p = PageLayout::childPage(d, j);
    }
    inRow = leaf && path[depth].page == inserted_.path[inserted_.depth].page;
    lastInRow_ = inRow;
    remember(inserted_, path, depth);
  }
  // The entry to place, climbing while pages split.
  wr32(carry_.data(), recno);
  std::memcpy(carry_.data() + 4, key, static_cast<std::size_t>(tree.head_.shape().keySize));
  std::uint32_t right = 0;
  const std::uint32_t leafPage = path[depth].page;
  const int leafAt = path[depth].idx;
  std::uint32_t leafRight = 0;  // the page split from the leaf, if it split
  int k = depth;
  for (; k >= 0; --k) {
    const std::uint32_t page = path[k].page;
    const int j = path[k].idx;
    std::uint8_t* d = tree.getPage(page, true);
    const int n = PageLayout::cnt(d);
    if (n < tree.head_.shape().maxItems) {
      insertItem(d, j, carry_.data(), right * kPage);
      tree.markDirtyPage(page);
      break;
    }
    if (k > 0 && PageLayout::isLeaf(d)) {
      if (const int at = inRow ? passLeft(path, k) : -1; at >= 0) {
        inserted_.path[k].idx = at;  // the next key of a run comes after it
        break;
      }
      if (passRight(path, k, inRow)) break;
    }
    // Split: n + 1 keys (the carried one in slot j, its right child after it), the middle
    // one climbs. The new page takes the upper half from where the entries lie; the lower
    // half and the middle key are copied aside first, since the page is built again over
    // its own items.
    const int total = n + 1;
    const int l = tree.head_.shape().maxItems / 2;
    std::uint32_t q = tree.newPage();
    std::uint8_t* dq = tree.getPage(q, true);
    d = tree.getPage(page, true);
    auto entryAt = [&](int e) -> const std::uint8_t* {
      return e < j ? PageLayout::item(d, e) + 4 : e == j ? carry_.data() : PageLayout::item(d, e - 1) + 4;
    };
    for (int e = 0; e <= total; ++e)
      scratchKids_[e] = e <= j ? rd32(PageLayout::item(d, e)) : e == j + 1 ? right * kPage : rd32(PageLayout::item(d, e - 1));
    for (int e = l + 1; e < total; ++e) scratchPtr_[e] = entryAt(e);
    buildPage(dq, tree.head_.shape(), scratchPtr_.data() + l + 1, total - l - 1, scratchKids_.data() + l + 1);
    for (int e = 0; e <= l; ++e) setScratch(e, entryAt(e));
    buildPage(d, tree.head_.shape(), scratchPtr_.data(), l, scratchKids_.data());
    std::memcpy(carry_.data(), scratchPtr_[l], static_cast<std::size_t>(tree.head_.shape().entrySize));
    right = q;
    if (k == depth) leafRight = q;
    tree.markDirtyPage(page);
    tree.markDirtyPage(q);
    tree.countsForget(page);
    tree.countsForget(q);
    path[k].page = 0;  // split: its count is unknown now
  }
  // A leaf that split under a page that took the middle key leaves the finger on the half
  // the key went to: the next key of a run (the next appended record's, the next line's)
  // lands beside it without a descent. A leaf that was the root has no such page: the new
  // root comes below, and the next change finds its way down again.
  if (leafRight != 0 && depth > 0 && k == depth - 1 && leafAt != tree.head_.shape().maxItems / 2) {
    std::copy(path, path + depth, inserted_.path);
    inserted_.depth = depth;
    inserted_.shape = tree.head_.shapeGen();
    if (leafAt < tree.head_.shape().maxItems / 2) {
      inserted_.path[depth] = {leafPage, leafAt};
    } else {
      ++inserted_.path[depth - 1].idx;
      inserted_.path[depth] = {leafRight, leafAt - tree.head_.shape().maxItems / 2 - 1};
    }
  }
  if (k < 0) {
    // The root split: a new root above it.
    std::uint32_t r = tree.newPage();
    std::uint8_t* dr = tree.getPage(r, true);
    const std::uint8_t* e[1] = {carry_.data()};
    std::uint32_t kids[2] = {tree.head_.root() * kPage, right * kPage};
    buildPage(dr, tree.head_.shape(), e, 1, kids);
    tree.markDirtyPage(r);
    tree.head_.setRoot(r);
  }
  for (int i = 0; i <= depth; ++i)
    if (path[i].page) tree.countsAdd(path[i].page, 1);
}

PLATFORM_CHARGE_CODE void TreeChanges::removeKey(const std::uint8_t* key, std::uint32_t recno) {
  NtxImpl& tree = this->tree();
  PathStep path[2 * kMaxDepth + 4];
  int depth = 0;
  int found = -1;
  std::uint8_t* leaf = fingerLeaf(removed_);
  const int lj = leaf ? tree.layout().boundNear(leaf, key, recno, removed_.path[removed_.depth].idx) : 0;
  if (leaf && lj < PageLayout::cnt(leaf) && tree.layout().cmpKey(PageLayout::item(leaf, lj), key, recno) == 0) {
    // In the leaf of the last removal.
    removed_.path[removed_.depth].idx = lj;
    if (leafKeepsLeast(leaf, removed_.depth)) return removeFromFingerLeaf(lj);
    depth = found = follow(removed_, lj, path);
  } else {
    std::uint32_t p = tree.head_.root();
    for (;; ++depth) {
      std::uint8_t* d = tree.enter(p, depth, true);
      const int n = PageLayout::cnt(d);
      if (n == 0) return;  // empty
      int j = tree.layout().bound(d, key, recno, false);
      path[depth] = {p, j};
      if (j < n && tree.layout().cmpKey(PageLayout::item(d, j), key, recno) == 0) {
        found = depth;
        break;
      }
      if (PageLayout::isLeaf(d)) return;  // absent
      p = PageLayout::childPage(d, j);
    }
    if (PageLayout::isLeaf(tree.getPage(path[found].page, true))) remember(removed_, path, found);
  }
  std::uint8_t* fdp = tree.getPage(path[found].page, true);
  const int fj = path[found].idx;
  if (PageLayout::isLeaf(fdp)) {
    removeItem(fdp, fj);
    tree.markDirtyPage(path[found].page);
  } else {
    // Replace by the predecessor: the last key of the rightmost leaf of the left subtree.
    // (a branch key changes; the tree keeps its shape)
    std::uint32_t p = PageLayout::childPage(fdp, fj);
    for (++depth;; ++depth) {
      std::uint8_t* d = tree.enter(p, depth, true);
      const int n = PageLayout::cnt(d);
      path[depth] = {p, n};
      if (PageLayout::isLeaf(d)) break;
      p = PageLayout::childPage(d, n);
    }
    std::uint8_t* ld = tree.getPage(path[depth].page, true);
    const int ln = PageLayout::cnt(ld);
    std::memcpy(PageLayout::item(fdp, fj) + 4, PageLayout::item(ld, ln - 1) + 4, static_cast<std::size_t>(tree.head_.shape().entrySize));
    dropTail(ld, ln - 1);  // the last key's slot becomes the (null) rightmost child
    path[depth].idx = ln - 1;
    tree.markDirtyPage(path[found].page);
    tree.markDirtyPage(path[depth].page);
  }
  for (int i = 0; i <= depth; ++i) tree.countsAdd(path[i].page, -1);
  if (depth > 0 && PageLayout::cnt(tree.getPage(path[depth].page, true)) < tree.head_.shape().minKeys) refill(path, depth);
}

// Refills the pages on the way down to path[depth] that fell below the least count, from
// there upwards, and ends a root left without keys.
void TreeChanges::refill(const PathStep* path, int depth) {
  NtxImpl& tree = this->tree();
  // Refill pages that fell below the minimum, from the leaf upwards.
  for (int k = depth; k > 0; --k) {
    std::uint8_t* d = tree.getPage(path[k].page, true);
    if (PageLayout::cnt(d) >= tree.head_.shape().minKeys) break;
    const std::uint32_t parent = path[k - 1].page;
    std::uint8_t* pd = tree.getPage(parent, true);
    const int pn = PageLayout::cnt(pd);
    const int ci = path[k - 1].idx;
    if (pn == 0) tree.damaged("empty branch page");
    int s = ci < pn ? ci : ci - 1;  // the separator between left and right
    // Merging with the right neighbour would fill a page, which the next insertion there
    // splits again (keys moving from one page to the next, records changing state one
    // after the other, would merge and split at every change): a left neighbour with
    // keys to spare shares them instead.
    if (ci > 0 && ci < pn && PageLayout::cnt(d) + 1 + PageLayout::cnt(tree.getPage(PageLayout::childPage(pd, ci + 1), true)) == tree.head_.shape().maxItems &&
        PageLayout::cnt(tree.getPage(PageLayout::childPage(pd, ci - 1), true)) > tree.head_.shape().minKeys)
      s = ci - 1;
    const std::uint32_t left = PageLayout::childPage(pd, s), right = PageLayout::childPage(pd, s + 1);
    std::uint8_t* dl = tree.getPage(left, true);
    std::uint8_t* dr = tree.getPage(right, true);
    const int nl = PageLayout::cnt(dl), nr = PageLayout::cnt(dr);
    const int total = nl + 1 + nr;
    // The entries move one by one between the two pages, through the separator: a few
    // of them, where building both pages again would copy all.
    if (total <= tree.head_.shape().maxItems) {
      // Merge right into left; the separator comes down.
      appendItems(
          dl, nr + 1, [&](int i) { return i == 0 ? PageLayout::item(pd, s) + 4 : PageLayout::item(dr, i - 1) + 4; },
          [&](int i) { return rd32(PageLayout::item(dr, i)); });
      wr32(PageLayout::item(pd, s + 1), left * kPage);
      removeItem(pd, s);
      tree.markDirtyPage(left);
      tree.markDirtyPage(parent);
      tree.countsForget(left);
      tree.freePage(right);
      continue;
    }
    // Share evenly; the middle entry becomes the separator (the tree keeps its shape).
    const int l = (total - 1) / 2;
    const auto size = static_cast<std::size_t>(tree.head_.shape().entrySize);
    if (nl < l) {
      // The separator and the first right keys go to the end of left; the next right key
      // goes up.
      const int k = l - nl;
      appendItems(
          dl, k, [&](int i) { return i == 0 ? PageLayout::item(pd, s) + 4 : PageLayout::item(dr, i - 1) + 4; },
          [&](int i) { return rd32(PageLayout::item(dr, i)); });
      std::memcpy(PageLayout::item(pd, s) + 4, PageLayout::item(dr, k - 1) + 4, size);
      removeFirstItems(dr, k);
    } else if (nl > l) {
      // The separator and the last left keys go to the front of right, each with the child
      // left of it; left key l goes up, and left ends with its child.
      for (int j = nl; j > l; --j) {
        insertItem(dr, 0, j == nl ? PageLayout::item(pd, s) + 4 : PageLayout::item(dl, j) + 4, rd32(PageLayout::item(dr, 0)));
        wr32(PageLayout::item(dr, 0), rd32(PageLayout::item(dl, j)));
      }
      std::memcpy(PageLayout::item(pd, s) + 4, PageLayout::item(dl, l) + 4, size);
      dropTail(dl, l);
    }
    tree.markDirtyPage(left);
    tree.markDirtyPage(right);
    tree.markDirtyPage(parent);
    tree.countsForget(left);
    tree.countsForget(right);
    break;
  }
  std::uint8_t* rd = tree.getPage(tree.head_.root(), true);
  if (PageLayout::cnt(rd) == 0 && !PageLayout::isLeaf(rd)) {
    std::uint32_t old = tree.head_.root();
    tree.head_.setRoot(PageLayout::childPage(rd, 0));
    tree.freePage(old);
  }
}

}  // namespace ntxcore
}  // namespace platform::db
