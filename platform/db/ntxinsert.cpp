// Changes of an NTX file: a key put in (pages split), taken out (pages refilled), moved.

#include "platform/db/ntxfile.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

void NtxImpl::move(std::string_view from, std::string_view to, std::uint32_t recno) {
  if (const MoveRoom room = moveRoom()) {
    // Gathered: the keys cut or padded to the room's size, as a caller writing there does.
    const auto put = [&](char* at, std::string_view k) {
      const std::size_t n = std::min(k.size(), room.size);
      copyBytes(reinterpret_cast<std::uint8_t*>(at), reinterpret_cast<const std::uint8_t*>(k.data()), n);
      if (n < room.size) std::memset(at + n, ' ', room.size - n);
    };
    put(room.from, from);
    put(room.to, to);
    takeMove(recno);
    return;
  }
  Op op(*this, true, "move");
  const std::uint8_t* a = changeKey(from);
  const std::uint8_t* b = to.size() == movedKey_.size() ? reinterpret_cast<const std::uint8_t*>(to.data())
                                                        : padInto(movedKey_, to);
  if (info_.unique) {
    removeImpl(a, recno);
    if (!existsKey(b)) insertImpl(b, recno);
  } else {
    moveImpl(a, b, recno);
  }
  op.done();
}

void NtxImpl::clear() {
  Op op(*this, true, "clear");
  discardPages();
  numPages_ = 2;
  growSlotMap();
  int slot = allocSlot();
  mapSlot(slot, 1);
  std::uint8_t* d = cache_.slot(slot).data;
  buildPage(d, shape_, nullptr, 0, nullptr);
  markDirty(slot);
  root_ = 1;
  free_ = 0;
  counts_.forgetAll();
  writeBack();  // now, so that the truncation below never cuts pages still wanted
  syncDue_.written();
  if (sys::io::truncateTo(fd_, 2 * kPage, path_) != 0)
    fail(path_, kGenWrite, osCodeOf(errno), "cannot truncate the file", "clear");
  op.done();
}

// The finger's leaf, when it still stands where the finger says and holds keys.
std::uint8_t* NtxImpl::fingerLeaf(Finger& f) {
  if (f.shape != shapeGen_ && !stillOnWay(f)) return nullptr;
  std::uint8_t* d = getPage(f.path[f.depth].page, true);
  return cnt(d) > 0 && isLeaf(d) ? d : nullptr;
}

// After pages joined or left the tree (elsewhere, mostly: the other finger's changes): the
// finger's pages still lead from the root through the same child slots to its leaf, and
// so are the way down to it. The finger then holds for the tree as it is.
bool NtxImpl::stillOnWay(Finger& f) {
  if (f.shape == 0 || f.path[0].page != root_) return false;
  for (int k = 0; k < f.depth; ++k) {
    if (f.path[k].page >= numPages_) return false;
    const std::uint8_t* d = getPage(f.path[k].page, true);
    if (isLeaf(d) || f.path[k].idx > cnt(d) || childPage(d, f.path[k].idx) != f.path[k + 1].page) return false;
  }
  if (f.path[f.depth].page >= numPages_) return false;
  f.shape = shapeGen_;
  return true;
}

// A fresh page (from the free list or at the end of the file), mapped and pinned.
std::uint32_t NtxImpl::newPage() {
  std::uint32_t p;
  if (free_ != 0) {
    p = free_;
    std::uint8_t* d = getPage(p, true);
    if (cnt(d) != 0 || p == root_) damaged("free page list points to a page in use");
    std::uint32_t nextOff = rd32(item(d, 0));
    if (nextOff % kPage != 0 || nextOff / kPage >= numPages_ || nextOff / kPage == p)
      damaged("free page list broken at offset " + hexOffset(static_cast<std::uint64_t>(p) * kPage));
    free_ = nextOff / kPage;
  } else {
    if (numPages_ >= 0xFFFFFFFFU / kPage) damaged("index file full");
    p = numPages_++;
    growSlotMap();
    int si = allocSlot();
    mapSlot(si, p);
  }
  countsForget(p);
  ++shapeGen_;
  return p;
}

void NtxImpl::freePage(std::uint32_t p) {
  ++shapeGen_;
  std::uint8_t* d = getPage(p, true);
  buildPage(d, shape_, nullptr, 0, nullptr);
  wr32(item(d, 0), free_ * kPage);
  free_ = p;
  markDirtyPage(p);
  countsForget(p);
  headerDirty_ = true;
}

// Inserts entry (recno + key) at slot j; the child right of the new key is `right`,
// the one left of it stays where it was. The page must have room.
void NtxImpl::insertItem(std::uint8_t* d, int j, const std::uint8_t* entry, std::uint32_t right) {
  const int n = cnt(d);
  std::uint8_t* offs = d + 2;
  std::uint16_t slot = rd16(offs + 2 * (n + 1));
  std::memmove(offs + 2 * (j + 1), offs + 2 * j, static_cast<std::size_t>(2 * (n + 1 - j)));
  wr16(offs + 2 * j, slot);
  std::uint8_t* it = d + slot;
  std::uint8_t* after = item(d, j + 1);
  wr32(it, rd32(after));
  std::memcpy(it + 4, entry, static_cast<std::size_t>(shape_.entrySize));
  wr32(after, right);
  wr16(d, static_cast<std::uint32_t>(n + 1));
}

// Removes the first k keys of a page, each with the child left of it: the page as k
// removeItem calls at slot 0 leave it (the freed items zeroed, last freed first free).
void NtxImpl::removeFirstItems(std::uint8_t* d, int k) {
  if (k <= 0) return;
  const int n = cnt(d);
  std::uint8_t* offs = d + 2;
  std::uint8_t gone[2 * kPage / 4];
  std::memcpy(gone, offs, static_cast<std::size_t>(2 * k));
  std::memmove(offs, offs + 2 * k, static_cast<std::size_t>(2 * (n + 1 - k)));
  for (int p = 0; p < k; ++p) {
    std::memcpy(offs + 2 * (n - p), gone + 2 * p, 2);
    std::memset(d + rd16(gone + 2 * p), 0, static_cast<std::size_t>(shape_.itemSize));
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
int NtxImpl::passLeft(const PathStep* path, int k) {
  const int j = path[k].idx, ci = path[k - 1].idx;
  if (ci == 0 || j < 2) return -1;  // no left neighbour, or nothing behind the place to give
  const std::uint32_t page = path[k].page, parent = path[k - 1].page;
  std::uint8_t* pd = getPage(parent, true);
  const std::uint32_t lp = childPage(pd, ci - 1);
  std::uint8_t* dl = getPage(lp, true);
  const int nl = cnt(dl);
  const int m = std::min(shape_.maxItems - nl, j);  // entries the neighbour takes, with the separator
  if (m < 2) return -1;
  std::uint8_t* d = getPage(page, true);
  // The separator goes down to the end of the neighbour, followed by the leaf's first
  // m - 1 keys; its key m - 1 goes up. All of them stand before the carried entry.
  std::uint8_t* sep = item(pd, ci - 1) + 4;
  appendItems(dl, m, [&](int i) { return i == 0 ? sep : item(d, i - 1) + 4; }, [](int) { return 0U; });
  std::memcpy(sep, item(d, m - 1) + 4, static_cast<std::size_t>(shape_.entrySize));
  removeFront(d, m);
  insertItem(d, j - m, carry_.data(), 0);
  markDirtyPage(page);
  markDirtyPage(lp);
  markDirtyPage(parent);
  countsForget(page);
  countsForget(lp);
  return j - m;
}

bool NtxImpl::passRight(const PathStep* path, int k, bool many) {
  const std::uint32_t page = path[k].page, parent = path[k - 1].page;
  const int j = path[k].idx, ci = path[k - 1].idx;
  std::uint8_t* pd = getPage(parent, true);
  if (ci >= cnt(pd)) return false;  // the last child: no right neighbour
  const std::uint32_t rp = childPage(pd, ci + 1);
  std::uint8_t* dr = getPage(rp, true);
  const int nr = cnt(dr);
  if (nr >= shape_.maxItems) return false;
  std::uint8_t* d = getPage(page, true);
  const int n = cnt(d);
  // Of the n + 1 entries (the carried one in slot j), the last m - 1 go to the front of
  // the neighbour, before the separator that comes down; entry t = n + 1 - m goes up.
  // The carried entry goes itself where it is the last (m is then 1).
  const int m = many ? std::max(1, std::min(shape_.maxItems - nr, n - j)) : 1;
  const int t = n + 1 - m;
  auto entry = [&](int i) { return i < j ? item(d, i) + 4 : i == j ? carry_.data() : item(d, i - 1) + 4; };
  std::uint8_t* sep = item(pd, ci) + 4;
  prependItems(dr, m, [&](int p) { return p == m - 1 ? sep : entry(t + 1 + p); });
  std::memcpy(sep, entry(t), static_cast<std::size_t>(shape_.entrySize));
  // A leaf's slots past its count hold no key and lead to no child: dropping its last
  // keys is setting the count.
  if (j >= t) {
    dropTail(d, t);
  } else {
    dropTail(d, t - 1);
    insertItem(d, j, carry_.data(), 0);
  }
  markDirtyPage(page);
  markDirtyPage(rp);
  markDirtyPage(parent);
  countsForget(page);
  countsForget(rp);
  return true;
}

// Removes the first r keys of a leaf.
void NtxImpl::removeFront(std::uint8_t* d, int r) {
  const int n = cnt(d);
  std::uint8_t* offs = d + 2;
  std::uint8_t gone[2 * kPage / 4];
  std::memcpy(gone, offs, static_cast<std::size_t>(2 * r));
  std::memmove(offs, offs + 2 * r, static_cast<std::size_t>(2 * (n + 1 - r)));
  std::memcpy(offs + 2 * (n + 1 - r), gone, static_cast<std::size_t>(2 * r));
  wr16(d, static_cast<std::uint32_t>(n - r));
  clearSlots(d, n - r + 1, n);
}

// Removes the key in slot j together with the child left of it.
void NtxImpl::removeItem(std::uint8_t* d, int j) {
  const int n = cnt(d);
  std::uint8_t* offs = d + 2;
  std::uint16_t slot = rd16(offs + 2 * j);
  std::memmove(offs + 2 * j, offs + 2 * (j + 1), static_cast<std::size_t>(2 * (n - j)));
  wr16(offs + 2 * n, slot);
  wr16(d, static_cast<std::uint32_t>(n - 1));
  clearSlots(d, n, n);
}

// A record's key from a to b (an index that allows equal keys): removeImpl(a), then
// insertImpl(b), with the same pages, bytes and fingers after it. Where a lies in the leaf
// of the last removal and that leaf keeps its least count without it, the removal
// refills no page; where b then belongs in the same leaf, the insertion finds room there
// too, and the two come down to the leaf's slot table turning between the two places,
// the new key written over the old in the item the removal frees and the insertion takes.
// The run settling a person's day lines moves each line's key that way in the index by
// person and state, its keys beside one another.
void NtxImpl::moveImpl(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t recno) {
  std::uint8_t* d = fingerLeaf(removed_);
  const int depth = removed_.depth;
  int i = d ? removed_.path[depth].idx : -1;  // a removal in a run takes the slot of the one before
  if (d && (i >= cnt(d) || cmpKey(item(d, i), a, recno) != 0)) {
    i = boundNear(d, a, recno, i);
    if (i >= cnt(d) || cmpKey(item(d, i), a, recno) != 0) d = nullptr;
  }
  if (!d || !leafKeepsLeast(d, depth)) {
    removeImpl(a, recno);
    insertImpl(b, recno);
    return;
  }
  removed_.path[depth].idx = i;
  const int n = cnt(d);
  // q: b's slot once a is out (-1: not in this leaf).
  int q = -1;
  const Finger& in = inserted_;
  if ((i == 0 || cmpKey(item(d, i - 1), b, recno) < 0) && (i == n - 1 || cmpKey(item(d, i + 1), b, recno) > 0)) {
    q = i;
  } else {
    int p = -1;
    // A run of insertions lands after the one before; elsewhere only a key between the
    // leaf's first and last is searched for.
    if (in.shape == shapeGen_ && in.depth == depth && in.path[depth].page == removed_.path[depth].page)
      p = boundNear(d, b, recno, in.path[depth].idx + 1);
    else if (cmpKey(item(d, 0), b, recno) < 0 && cmpKey(item(d, n - 1), b, recno) > 0)
      p = bound(d, b, recno, false);
    if (p >= 0 && (p == n || cmpKey(item(d, p), b, recno) != 0)) q = p > i ? p - 1 : p;
  }
  // At either end of the leaf the key may belong to the neighbour.
  if (q == 0 && depth > 0 && !aboveLeftBound(removed_, b, recno)) q = -1;
  if (q == n - 1 && depth > 0 && !belowRightBound(removed_, b, recno)) q = -1;
  if (q < 0) {
    removeFromFingerLeaf(i);
    insertImpl(b, recno);
    return;
  }
  std::uint8_t* offs = d + 2;
  const std::uint16_t slot = rd16(offs + 2 * i);
  if (q < i) std::memmove(offs + 2 * (q + 1), offs + 2 * q, static_cast<std::size_t>(2 * (i - q)));
  else if (q > i) std::memmove(offs + 2 * i, offs + 2 * (i + 1), static_cast<std::size_t>(2 * (q - i)));
  wr16(offs + 2 * q, slot);
  std::memcpy(d + slot + 8, b, static_cast<std::size_t>(shape_.keySize));
  markDirtyPage(removed_.path[depth].page);
  remember(inserted_, removed_.path, depth);
  inserted_.path[depth].idx = q;
}

void NtxImpl::insertImpl(const std::uint8_t* key, std::uint32_t recno) {
  PathStep path[kMaxDepth + 2];
  int depth = 0;
  std::uint8_t* leaf = fingerLeaf(inserted_);
  const int lj = leaf ? boundNear(leaf, key, recno, inserted_.path[inserted_.depth].idx + 1) : 0;
  bool inRow = true;  // in the leaf of the last insertion: keys arriving in a row
  if (lj > 0 && (lj < cnt(leaf) || belowRightBound(inserted_, key, recno))) {
    // Between two keys of the leaf, or after its last and before the next key of the
    // tree above it: its place is there.
    // (past the last key the slot holds no key, whatever its bytes)
    if (lj < cnt(leaf) && cmpKey(item(leaf, lj), key, recno) == 0) return;  // present already
    inserted_.path[inserted_.depth].idx = lj;
    lastInRow_ = true;
    if (cnt(leaf) < shape_.maxItems) {
      // Room in the leaf: nothing climbs, and the way down stays as the finger holds it.
      wr32(carry_.data(), recno);
      std::memcpy(carry_.data() + 4, key, static_cast<std::size_t>(shape_.keySize));
      insertItem(leaf, lj, carry_.data(), 0);
      markDirtyPage(inserted_.path[inserted_.depth].page);
      for (int i = 0; i <= inserted_.depth; ++i) countsAdd(inserted_.path[i].page, 1);
      return;
    }
    depth = follow(inserted_, lj, path);
  } else {
    std::uint32_t p = root_;
    for (;; ++depth) {
      std::uint8_t* d = enter(p, depth, true);
      int j = bound(d, key, recno, false);
      if (j < cnt(d) && cmpKey(item(d, j), key, recno) == 0) return;  // present already
      path[depth] = {p, j};
      if (cnt(d) == 0 || isLeaf(d)) break;
      p = childPage(d, j);
    }
    inRow = leaf && path[depth].page == inserted_.path[inserted_.depth].page;
    lastInRow_ = inRow;
    remember(inserted_, path, depth);
  }
  // The entry to place, climbing while pages split.
  wr32(carry_.data(), recno);
  std::memcpy(carry_.data() + 4, key, static_cast<std::size_t>(shape_.keySize));
  std::uint32_t right = 0;
  const std::uint32_t leafPage = path[depth].page;
  const int leafAt = path[depth].idx;
  std::uint32_t leafRight = 0;  // the page split from the leaf, if it split
  int k = depth;
  for (; k >= 0; --k) {
    const std::uint32_t page = path[k].page;
    const int j = path[k].idx;
    std::uint8_t* d = getPage(page, true);
    const int n = cnt(d);
    if (n < shape_.maxItems) {
      insertItem(d, j, carry_.data(), right * kPage);
      markDirtyPage(page);
      break;
    }
    if (k > 0 && isLeaf(d)) {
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
    const int l = shape_.maxItems / 2;
    std::uint32_t q = newPage();
    std::uint8_t* dq = getPage(q, true);
    d = getPage(page, true);
    auto entryAt = [&](int e) -> const std::uint8_t* {
      return e < j ? item(d, e) + 4 : e == j ? carry_.data() : item(d, e - 1) + 4;
    };
    for (int e = 0; e <= total; ++e)
      scratchKids_[e] = e <= j ? rd32(item(d, e)) : e == j + 1 ? right * kPage : rd32(item(d, e - 1));
    for (int e = l + 1; e < total; ++e) scratchPtr_[e] = entryAt(e);
    buildPage(dq, shape_, scratchPtr_.data() + l + 1, total - l - 1, scratchKids_.data() + l + 1);
    for (int e = 0; e <= l; ++e) setScratch(e, entryAt(e));
    buildPage(d, shape_, scratchPtr_.data(), l, scratchKids_.data());
    std::memcpy(carry_.data(), scratchPtr_[l], static_cast<std::size_t>(shape_.entrySize));
    right = q;
    if (k == depth) leafRight = q;
    markDirtyPage(page);
    markDirtyPage(q);
    countsForget(page);
    countsForget(q);
    path[k].page = 0;  // split: its count is unknown now
  }
  // A leaf that split under a page that took the middle key leaves the finger on the half
  // the key went to: the next key of a run (the next appended record's, the next line's)
  // lands beside it without a descent. A leaf that was the root has no such page: the new
  // root comes below, and the next change finds its way down again.
  if (leafRight != 0 && depth > 0 && k == depth - 1 && leafAt != shape_.maxItems / 2) {
    std::copy(path, path + depth, inserted_.path);
    inserted_.depth = depth;
    inserted_.shape = shapeGen_;
    if (leafAt < shape_.maxItems / 2) {
      inserted_.path[depth] = {leafPage, leafAt};
    } else {
      ++inserted_.path[depth - 1].idx;
      inserted_.path[depth] = {leafRight, leafAt - shape_.maxItems / 2 - 1};
    }
  }
  if (k < 0) {
    // The root split: a new root above it.
    std::uint32_t r = newPage();
    std::uint8_t* dr = getPage(r, true);
    const std::uint8_t* e[1] = {carry_.data()};
    std::uint32_t kids[2] = {root_ * kPage, right * kPage};
    buildPage(dr, shape_, e, 1, kids);
    markDirtyPage(r);
    root_ = r;
    headerDirty_ = true;
  }
  for (int i = 0; i <= depth; ++i)
    if (path[i].page) countsAdd(path[i].page, 1);
}

void NtxImpl::removeImpl(const std::uint8_t* key, std::uint32_t recno) {
  PathStep path[2 * kMaxDepth + 4];
  int depth = 0;
  int found = -1;
  std::uint8_t* leaf = fingerLeaf(removed_);
  const int lj = leaf ? boundNear(leaf, key, recno, removed_.path[removed_.depth].idx) : 0;
  if (leaf && lj < cnt(leaf) && cmpKey(item(leaf, lj), key, recno) == 0) {
    // In the leaf of the last removal.
    removed_.path[removed_.depth].idx = lj;
    if (leafKeepsLeast(leaf, removed_.depth)) return removeFromFingerLeaf(lj);
    depth = found = follow(removed_, lj, path);
  } else {
    std::uint32_t p = root_;
    for (;; ++depth) {
      std::uint8_t* d = enter(p, depth, true);
      const int n = cnt(d);
      if (n == 0) return;  // empty
      int j = bound(d, key, recno, false);
      path[depth] = {p, j};
      if (j < n && cmpKey(item(d, j), key, recno) == 0) {
        found = depth;
        break;
      }
      if (isLeaf(d)) return;  // absent
      p = childPage(d, j);
    }
    if (isLeaf(getPage(path[found].page, true))) remember(removed_, path, found);
  }
  std::uint8_t* fdp = getPage(path[found].page, true);
  const int fj = path[found].idx;
  if (isLeaf(fdp)) {
    removeItem(fdp, fj);
    markDirtyPage(path[found].page);
  } else {
    // Replace by the predecessor: the last key of the rightmost leaf of the left subtree.
    // (a branch key changes; the tree keeps its shape)
    std::uint32_t p = childPage(fdp, fj);
    for (++depth;; ++depth) {
      std::uint8_t* d = enter(p, depth, true);
      const int n = cnt(d);
      path[depth] = {p, n};
      if (isLeaf(d)) break;
      p = childPage(d, n);
    }
    std::uint8_t* ld = getPage(path[depth].page, true);
    const int ln = cnt(ld);
    std::memcpy(item(fdp, fj) + 4, item(ld, ln - 1) + 4, static_cast<std::size_t>(shape_.entrySize));
    dropTail(ld, ln - 1);  // the last key's slot becomes the (null) rightmost child
    path[depth].idx = ln - 1;
    markDirtyPage(path[found].page);
    markDirtyPage(path[depth].page);
  }
  for (int i = 0; i <= depth; ++i) countsAdd(path[i].page, -1);
  if (depth > 0 && cnt(getPage(path[depth].page, true)) < shape_.minKeys) refill(path, depth);
}

// Refills the pages on the way down to path[depth] that fell below the least count, from
// there upwards, and ends a root left without keys.
void NtxImpl::refill(const PathStep* path, int depth) {
  // Refill pages that fell below the minimum, from the leaf upwards.
  for (int k = depth; k > 0; --k) {
    std::uint8_t* d = getPage(path[k].page, true);
    if (cnt(d) >= shape_.minKeys) break;
    const std::uint32_t parent = path[k - 1].page;
    std::uint8_t* pd = getPage(parent, true);
    const int pn = cnt(pd);
    const int ci = path[k - 1].idx;
    if (pn == 0) damaged("empty branch page");
    int s = ci < pn ? ci : ci - 1;  // the separator between left and right
    // Merging with the right neighbour would fill a page, which the next insertion there
    // splits again (keys moving from one page to the next, records changing state one
    // after the other, would merge and split at every change): a left neighbour with
    // keys to spare shares them instead.
    if (ci > 0 && ci < pn && cnt(d) + 1 + cnt(getPage(childPage(pd, ci + 1), true)) == shape_.maxItems &&
        cnt(getPage(childPage(pd, ci - 1), true)) > shape_.minKeys)
      s = ci - 1;
    const std::uint32_t left = childPage(pd, s), right = childPage(pd, s + 1);
    std::uint8_t* dl = getPage(left, true);
    std::uint8_t* dr = getPage(right, true);
    const int nl = cnt(dl), nr = cnt(dr);
    const int total = nl + 1 + nr;
    // The entries move one by one between the two pages, through the separator: a few
    // of them, where building both pages again would copy all.
    if (total <= shape_.maxItems) {
      // Merge right into left; the separator comes down.
      appendItems(
          dl, nr + 1, [&](int i) { return i == 0 ? item(pd, s) + 4 : item(dr, i - 1) + 4; },
          [&](int i) { return rd32(item(dr, i)); });
      wr32(item(pd, s + 1), left * kPage);
      removeItem(pd, s);
      markDirtyPage(left);
      markDirtyPage(parent);
      countsForget(left);
      freePage(right);
      continue;
    }
    // Share evenly; the middle entry becomes the separator (the tree keeps its shape).
    const int l = (total - 1) / 2;
    const auto size = static_cast<std::size_t>(shape_.entrySize);
    if (nl < l) {
      // The separator and the first right keys go to the end of left; the next right key
      // goes up.
      const int k = l - nl;
      appendItems(
          dl, k, [&](int i) { return i == 0 ? item(pd, s) + 4 : item(dr, i - 1) + 4; },
          [&](int i) { return rd32(item(dr, i)); });
      std::memcpy(item(pd, s) + 4, item(dr, k - 1) + 4, size);
      removeFirstItems(dr, k);
    } else if (nl > l) {
      // The separator and the last left keys go to the front of right, each with the child
      // left of it; left key l goes up, and left ends with its child.
      for (int j = nl; j > l; --j) {
        insertItem(dr, 0, j == nl ? item(pd, s) + 4 : item(dl, j) + 4, rd32(item(dr, 0)));
        wr32(item(dr, 0), rd32(item(dl, j)));
      }
      std::memcpy(item(pd, s) + 4, item(dl, l) + 4, size);
      dropTail(dl, l);
    }
    markDirtyPage(left);
    markDirtyPage(right);
    markDirtyPage(parent);
    countsForget(left);
    countsForget(right);
    break;
  }
  std::uint8_t* rd = getPage(root_, true);
  if (cnt(rd) == 0 && !isLeaf(rd)) {
    std::uint32_t old = root_;
    root_ = childPage(rd, 0);
    freePage(old);
    headerDirty_ = true;
  }
}

}  // namespace ntxcore
}  // namespace platform::db
