// How the moves an NTX file gathered go into its tree (GatheredRows, ntxrows.h): a row of them
// written over its old keys in place, a row taken out and put in as one, or the moves one by
// one as they came.

#include "platform/db/ntxfile.h"
#include "platform/sys/stepcode.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

inline NtxImpl& GatheredRows::tree() { return static_cast<NtxImpl&>(*this); }
inline const NtxImpl& GatheredRows::tree() const { return static_cast<const NtxImpl&>(*this); }

inline void GatheredRows::settle(Cursor& c) {
  NtxImpl& tree = this->tree();
  while (c.level >= 0 && c.path[c.level].idx >= PageLayout::cnt(tree.getPage(c.path[c.level].page, true))) --c.level;
}

inline bool GatheredRows::ascending(std::size_t i, std::size_t j) const {
  const NtxImpl& tree = this->tree();
  const int c = keyBytesCmp(tree.moves().now(i), tree.moves().now(j), static_cast<std::size_t>(tree.head_.shape().keySize));
  return c < 0 || (c == 0 && tree.moves().rec(i) < tree.moves().rec(j));
}

inline int GatheredRows::cmpKeys(const std::uint8_t* a, std::uint32_t ra, const std::uint8_t* b, std::uint32_t rb) const {
  if (const int c = std::memcmp(a, b, static_cast<std::size_t>(tree().head_.shape().keySize))) return c;
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

inline int GatheredRows::cmpItem(const std::uint8_t* it, const std::uint8_t* key, std::uint32_t recno) const {
  return cmpKeys(it + 8, rd32(it + 4), key, recno);
}

inline int GatheredRows::boundItem(const std::uint8_t* d, const std::uint8_t* key, std::uint32_t recno) const {
  const NtxImpl& tree = this->tree();
  int lo = 0, hi = PageLayout::cnt(d);
  while (lo < hi) {
    const int mid = (lo + hi) >> 1;
    if (cmpItem(PageLayout::item(d, mid), key, recno) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

inline bool GatheredRows::sameItem(const std::uint8_t* it, const std::uint8_t* key, std::uint32_t recno) const {
  return rd32(it + 4) == recno && sameBytes(reinterpret_cast<const char*>(it + 8), reinterpret_cast<const char*>(key),
                                            static_cast<std::size_t>(tree().head_.shape().keySize));
}

// The first entry at or after (key, recno).
PLATFORM_CHARGE_CODE void GatheredRows::seekCursor(Cursor& c, const std::uint8_t* key, std::uint32_t recno) {
  NtxImpl& tree = this->tree();
  // Within the leaf a walk's descent last ended in, the way down is that descent's (a
  // leaf has one way down to it) and no entry above equals the key (each stands once).
  if (const WalkFinger& w = tree.walk_; w.fromShape == tree.head_.shapeGen()) {
    const int leaf = w.fromLeaf;
    const std::uint8_t* d = tree.getPage(w.from[leaf].page, true);
    const int n = PageLayout::cnt(d);
    if (n > 0 && PageLayout::isLeaf(d) && cmpItem(PageLayout::item(d, 0), key, recno) <= 0 && cmpItem(PageLayout::item(d, n - 1), key, recno) >= 0) {
      std::copy(w.from, w.from + leaf, c.path);
      c.path[leaf] = {w.from[leaf].page, tree.layout().bound(d, key, recno, false)};
      c.level = leaf;
      return;
    }
  }
  std::uint32_t p = tree.head_.root();
  for (int depth = 0;; ++depth) {
    const std::uint8_t* d = tree.enter(p, depth, true);
    const int j = tree.layout().bound(d, key, recno, false);
    c.path[depth] = {p, j};
    c.level = depth;
    if (j < PageLayout::cnt(d) && sameItem(PageLayout::item(d, j), key, recno)) return;
    if (PageLayout::cnt(d) == 0 || PageLayout::isLeaf(d)) break;
    p = PageLayout::childPage(d, j);
  }
  settle(c);
}

// The entry after the cursor's (in a branch page: the first of the subtree right of it).
void GatheredRows::advance(Cursor& c, const std::uint8_t* d) {
  NtxImpl& tree = this->tree();
  int k = c.level;
  if (PageLayout::isLeaf(d)) {
    ++c.path[k].idx;
    return settle(c);
  }
  std::uint32_t p = PageLayout::childPage(d, ++c.path[k].idx);
  for (++k;; ++k) {
    const std::uint8_t* e = tree.enter(p, k, true);
    c.path[k] = {p, 0};
    if (PageLayout::isLeaf(e)) break;
    p = PageLayout::childPage(e, 0);
  }
  c.level = k;
}

// The entry before the cursor's (which stands in a leaf): its neighbour in the leaf, or the
// separator above where the leaf was entered right of one; nullptr where none comes before
// it in the tree. Where the cursor stands on a separator, before is -1 (its neighbour lies
// at the foot of the subtree left of it) and nothing is answered.
const std::uint8_t* GatheredRows::entryBefore(const Cursor& c, int& before) {
  NtxImpl& tree = this->tree();
  const PathStep& here = c.path[c.level];
  std::uint8_t* d = tree.getPage(here.page, true);
  before = 0;
  if (!PageLayout::isLeaf(d)) {
    before = -1;
    return nullptr;
  }
  if (here.idx > 0) return PageLayout::item(d, here.idx - 1);
  for (int k = c.level - 1; k >= 0; --k)
    if (c.path[k].idx > 0) return PageLayout::item(tree.getPage(c.path[k].page, true), c.path[k].idx - 1);
  return nullptr;
}

// The gathered moves in the order they came; answers how many went in (all but a tail
// kept, see putGathered).
PLATFORM_CHARGE_CODE std::size_t GatheredRows::putGatheredMoves(bool keepTail) {
  NtxImpl& tree = this->tree();
  const auto ks = static_cast<std::size_t>(tree.head_.shape().keySize);
  const std::size_t n = tree.moves().count();
  RowRoom::Spot* const spots = rows_.spots();
  Cursor c;
  for (std::size_t i = 0; i < n;) {
    tree.cache_.newOp();  // (the pages of one row stay cached while it is written)
    const std::uint8_t* o = tree.moves().old(i);
    const std::uint8_t* b = tree.moves().now(i);
    // In place, the old entry must come first from the lower of the two keys. The cursor
    // is set on the old key: where the new key is the lower, the entry before the old one
    // tells whether any stands between them, and where one does (a person's lines going
    // far off), the way down to the old key is the one its row is taken out along.
    const bool newFirst = std::memcmp(b, o, ks) < 0;
    seekCursor(c, o, tree.moves().rec(i));
    bool onOld = c.level >= 0 && sameItem(PageLayout::item(tree.getPage(c.path[c.level].page, true), c.path[c.level].idx), o,
                                           tree.moves().rec(i));
    bool inPlace = onOld;
    if (onOld && newFirst) {
      int before = 0;
      if (const std::uint8_t* e = entryBefore(c, before); before < 0) {
        // (a separator's: the last entry of the subtree left of it, found from the lower key)
        seekCursor(c, b, tree.moves().rec(i));
        onOld = false;
      } else {
        inPlace = !e || cmpItem(e, b, tree.moves().rec(i)) < 0;
      }
    }
    const Cursor* toOld = onOld && !inPlace ? &c : nullptr;
    // The row: old keys standing one after the other, new keys ascending. (Its pages
    // stay cached until it is written: where its entries lie stays good.)
    std::size_t j = i;
    const std::uint8_t* next = nullptr;  // the entry after the row's last (nullptr: none)
    if (c.level >= 0 && (inPlace || !onOld)) {
      std::uint32_t page = c.path[c.level].page;
      std::uint8_t* d = tree.getPage(page, true);
      std::uint8_t* e = PageLayout::item(d, c.path[c.level].idx);
      while (sameItem(e, tree.moves().old(j), tree.moves().rec(j))) {
        spots[j++ - i] = {e, page};
        if (PageLayout::isLeaf(d) && c.path[c.level].idx + 1 < PageLayout::cnt(d)) {
          ++c.path[c.level].idx;
        } else {
          advance(c, d);
          if (c.level < 0) break;
          d = tree.getPage(page = c.path[c.level].page, true);
        }
        e = PageLayout::item(d, c.path[c.level].idx);
        if (j == n || !ascending(j - 1, j)) {
          next = e;
          break;
        }
      }
      if (j > i && c.level >= 0) next = e;
    }
    if (j > i && (!next || cmpItem(next, tree.moves().now(j - 1), tree.moves().rec(j - 1)) > 0)) {
      std::uint32_t marked = 0;
      for (std::size_t k = i; k < j; ++k) {
        const RowRoom::Spot& s = spots[k - i];
        copyBytes(s.item + 8, tree.moves().now(k), ks);
        if (s.page != marked) tree.markDirtyPage(marked = s.page);
      }
      tree.gathered_.wentInPlace(j - i);
      i = j;
      continue;
    }
    // Not in place: moves of distinct records whose new keys ascend (the records in
    // order, their new keys in that order too) take their old keys out one by one and put
    // the new ones in as a row, at one place where they all fall between the same two
    // entries. Taken out first and put in after, they leave the keys the moves one by one
    // leave, each record being in the row once.
    std::size_t r = i + 1;
    while (r < n && tree.moves().rec(r) > tree.moves().rec(r - 1) && keyBytesCmp(tree.moves().now(r - 1), tree.moves().now(r), ks) <= 0)
      ++r;
    if (keepTail && std::max(j, r) == n && i > 0) return i;
    if (r - i >= kRowLeast) {
      if (!takeRow(i, r, j == i ? toOld : nullptr)) {
        for (std::size_t k = i; k < r; ++k) {
          tree.cache_.newOp();
          if (tree.cache_.dirtyCount() + kPrivateMargin > tree.privateRoom()) tree.publish("move");
          tree.removeKey(tree.moves().old(k), tree.moves().rec(k));
        }
      }
      if (putRow(i, r)) tree.gathered_.wentInPlace(r - i);
      else tree.gathered_.wentSingly(r - i);
      i = r;
      continue;
    }
    // Else the row's moves one by one, as they came.
    for (const std::size_t end = std::max(j, i + 1); i < end; ++i) {
      tree.cache_.newOp();
      if (tree.cache_.dirtyCount() + kPrivateMargin > tree.privateRoom()) tree.publish("move");
      tree.moveKey(tree.moves().old(i), tree.moves().now(i), tree.moves().rec(i));
      tree.gathered_.wentSingly(1);
    }
  }
  return n;
}

// The row's count entries (rows_.pointers()) spread evenly over pages kids[0..pages - 1], each
// built again, the pages - 1 entries between them left in seps for the page above.
PLATFORM_CHARGE_CODE void GatheredRows::spreadRow(int count, int pages, const std::uint32_t* kids, const std::uint8_t** seps) {
  NtxImpl& tree = this->tree();
  const int keys = count - (pages - 1), each = keys / pages, more = keys % pages;
  int from = 0;
  for (int t = 0; t < pages; ++t) {
    const int c = each + (t < more ? 1 : 0);
    buildPage(tree.getPage(kids[t], true), tree.head_.shape(), rows_.pointers() + from, c, nullptr);
    tree.markDirtyPage(kids[t]);
    tree.countsForget(kids[t]);
    from += c;
    if (t + 1 < pages) seps[t] = rows_.pointers()[from++];
  }
}

// The old keys of gathered moves i..j out as a row, where they stand one after the other
// in the leaves below one branch page and the separators between them: a leaf that
// keeps its least count without them loses them; else the entries its leaves keep
// (with a neighbour's, where they would fill less than half a page) are spread evenly
// over as few of those pages as hold them, each at least half full, the others leaving
// the tree, and the branch page gets their separators in place of the old ones. Anywhere
// else (a row under more than one branch page) answers false and changes nothing. A
// branch page left below its least count is refilled as a removal refills it.
PLATFORM_CHARGE_CODE bool GatheredRows::takeRow(std::size_t i, std::size_t j, const Cursor* toOld) {
  NtxImpl& tree = this->tree();
  const int m = static_cast<int>(j - i);
  const int most = tree.head_.shape().maxItems, least = tree.head_.shape().minKeys;
  // (at most the leaves of the row, a neighbour, the page above and the root it may end)
  if (tree.cache_.dirtyCount() + kPrivateMargin + static_cast<std::size_t>(m / std::max(least, 1) + 6) > tree.privateRoom()) {
    tree.publish("move");
    toOld = nullptr;  // (found anew after the write)
  }
  tree.cache_.newOp();
  auto isOld = [&](const std::uint8_t* it, int e) {
    return sameItem(it, tree.moves().old(i + static_cast<std::size_t>(e)), tree.moves().rec(i + static_cast<std::size_t>(e)));
  };
  const auto es = static_cast<std::size_t>(tree.head_.shape().entrySize);
  PathStep path[kMaxDepth + 2];
  int depth = 0;
  bool inLeaf = false;
  if (toOld) {
    // The caller's cursor stands on the first old key: its way down is the descent's.
    depth = toOld->level;
    std::copy(toOld->path, toOld->path + depth + 1, path);
    inLeaf = PageLayout::isLeaf(tree.enter(path[depth].page, depth, true));
  } else {
    for (std::uint32_t p = tree.head_.root();; ++depth) {
      const std::uint8_t* d = tree.enter(p, depth, true);
      const int n = PageLayout::cnt(d);
      const int at = boundItem(d, tree.moves().old(i), tree.moves().rec(i));
      path[depth] = {p, at};
      if (at < n && isOld(PageLayout::item(d, at), 0)) {
        inLeaf = PageLayout::isLeaf(d);
        break;
      }
      if (n == 0 || PageLayout::isLeaf(d)) return false;
      p = PageLayout::childPage(d, at);
    }
  }
  if (inLeaf) {
    // All of them in the leaf, which keeps its least count.
    std::uint8_t* dl = tree.getPage(path[depth].page, true);
    const int nl = PageLayout::cnt(dl), a = path[depth].idx;
    if (a + m <= nl && (depth == 0 || nl - m >= least)) {
      for (int e = 1; e < m; ++e)
        if (!isOld(PageLayout::item(dl, a + e), e)) return false;
      rows_.entriesFor(static_cast<std::size_t>(nl), es);
      const std::uint8_t** kept = rows_.pointers();
      int count = 0;
      for (int e = 0; e < nl; ++e)
        if (e < a || e >= a + m) {
          std::uint8_t* b = rows_.entry(static_cast<std::size_t>(count));
          copyBytes(b, PageLayout::item(dl, e) + 4, es);
          kept[count++] = b;
        }
      buildPage(dl, tree.head_.shape(), kept, count, nullptr);
      tree.markDirtyPage(path[depth].page);
      for (int k = 0; k <= depth; ++k) tree.countsAdd(path[k].page, -m);
      return true;
    }
    if (depth == 0) return false;
  }
  // The branch page over the row's leaves; the row begins in its child c0, at slot a
  // (past its last key: at the separator after it).
  const int top = inLeaf ? depth - 1 : depth;
  const std::uint32_t pp = path[top].page;
  std::uint8_t* pd = tree.getPage(pp, true);
  const int pn = PageLayout::cnt(pd), c0 = path[top].idx;
  std::uint32_t kids[kPage / 4];  // the pages of children lo..hi
  const auto child = [&](int c) { return tree.getPage(PageLayout::childPage(pd, c), true); };
  if (!PageLayout::isLeaf(child(c0))) return false;
  const int a = inLeaf ? path[depth].idx : PageLayout::cnt(child(c0));
  int e = 0, c1 = c0, inLast = 0;
  {
    const std::uint8_t* dl = child(c0);
    for (; e < m && a + e < PageLayout::cnt(dl); ++e)
      if (!isOld(PageLayout::item(dl, a + e), e)) return false;
  }
  int keptCount = c1 == c0 ? PageLayout::cnt(child(c0)) - e : 0;
  while (e < m) {
    if (c1 >= pn || !isOld(PageLayout::item(pd, c1), e)) return false;
    ++e;
    ++c1;
    const std::uint8_t* dr = child(c1);
    const int nr = PageLayout::cnt(dr);
    for (inLast = 0; e < m && inLast < nr; ++inLast, ++e)
      if (!isOld(PageLayout::item(dr, inLast), e)) return false;
    keptCount = a + nr - inLast;
  }
  int lo = c0, hi = c1;
  if (keptCount < least) {
    if (hi < pn) ++hi;
    else if (lo > 0) --lo;
  }
  int total = 0;
  for (int c = lo; c <= hi; ++c) total += PageLayout::cnt(child(c)) + (c < hi ? 1 : 0);
  total -= m;
  const int pages = (total + 1 + most) / (most + 1);
  const int pnAfter = pn - (hi - lo) + pages - 1;
  if (pages == 1 && total < least && !(top == 0 && pnAfter == 0)) return false;
  if (top > 0 && pnAfter < 1) return false;
  // What the pages keep, in order.
  rows_.entriesFor(static_cast<std::size_t>((hi - lo + 1) * (most + 1)), es);
  const std::uint8_t** keptAt = rows_.pointers();
  int kept = 0, pos = 0, rowAt = -1;
  auto add = [&](const std::uint8_t* entry) {
    if (rowAt < 0 || pos < rowAt || pos >= rowAt + m) {
      std::uint8_t* b = rows_.entry(static_cast<std::size_t>(kept));
      copyBytes(b, entry, es);
      keptAt[kept++] = b;
    }
    ++pos;
  };
  for (int c = lo; c <= hi; ++c) {
    kids[c - lo] = PageLayout::childPage(pd, c);
    const std::uint8_t* dc = child(c);
    if (c == c0) rowAt = pos + a;
    for (int k = 0; k < PageLayout::cnt(dc); ++k) add(PageLayout::item(dc, k) + 4);
    if (c < hi) add(PageLayout::item(pd, c) + 4);
  }
  for (int k = 0; k < top; ++k) tree.countsAdd(path[k].page, -m);
  tree.countsAdd(pp, -m);
  const std::uint8_t* seps[kPage / 4];
  spreadRow(kept, pages, kids, seps);
  // The branch page: the new separators over the first old ones, the others out, each
  // with the page right of it.
  pd = tree.getPage(pp, true);
  for (int t = 0; t + 1 < pages; ++t) copyBytes(PageLayout::item(pd, lo + t) + 4, seps[t], es);
  for (int t = pages; t <= hi - lo; ++t) {
    wr32(PageLayout::item(pd, lo + pages), kids[pages - 1] * kPage);
    tree.removeItem(pd, lo + pages - 1);
  }
  tree.markDirtyPage(pp);
  const int pc = PageLayout::cnt(pd);
  for (int t = pages; t <= hi - lo; ++t) tree.freePage(kids[t]);
  if (top == 0 && pc == 0) {
    tree.head_.setRoot(kids[0]);
    tree.freePage(pp);
  } else if (top > 0 && pc < least) {
    tree.refill(path, top);
  }
  return true;
}

// The new keys of gathered moves i..j (their entries ascending, none in the tree) as a
// row: where they all fall between the same two entries of the tree, into that leaf at
// once, which splits into as many pages as hold them (spread evenly, each at least half
// full) with their separators into the page above; where they do not, or that page has
// no room for the separators, one by one (answers false).
PLATFORM_CHARGE_CODE bool GatheredRows::putRow(std::size_t i, std::size_t j) {
  NtxImpl& tree = this->tree();
  const int m = static_cast<int>(j - i);
  const int most = tree.head_.shape().maxItems;
  // (at most the pages of a split leaf, the page above and a new root change)
  if (tree.cache_.dirtyCount() + kPrivateMargin + static_cast<std::size_t>((most + m) / most + 2) > tree.privateRoom()) tree.publish("move");
  tree.cache_.newOp();
  PathStep path[kMaxDepth + 2];
  const std::uint8_t* first = tree.moves().now(i);
  const std::uint8_t* last = tree.moves().now(j - 1);
  const std::uint32_t firstRec = tree.moves().rec(i), lastRec = tree.moves().rec(j - 1);
  int depth = 0;
  bool fits = true;
  for (std::uint32_t p = tree.head_.root();; ++depth) {
    const std::uint8_t* d = tree.enter(p, depth, true);
    const int n = PageLayout::cnt(d);
    const int at = boundItem(d, first, firstRec);
    path[depth] = {p, at};
    // An entry of the tree among them: not between the same two.
    if (at < n && cmpItem(PageLayout::item(d, at), last, lastRec) <= 0) fits = false;
    if (!fits || n == 0 || PageLayout::isLeaf(d)) break;
    p = PageLayout::childPage(d, at);
  }
  const std::uint32_t leafPage = path[depth].page;
  std::uint8_t* d = tree.getPage(leafPage, true);
  const int n = PageLayout::cnt(d), at = path[depth].idx;
  const int total = n + m;
  const int pages = (total + 1 + most) / (most + 1);  // the fewest that hold them with pages - 1 separators
  if (fits && pages > 1)
    fits = pages - 1 <= most && (depth == 0 || PageLayout::cnt(tree.getPage(path[depth - 1].page, true)) + pages - 1 <= most);
  if (!fits) {
    for (std::size_t k = i; k < j; ++k) {
      tree.cache_.newOp();
      if (tree.cache_.dirtyCount() + kPrivateMargin > tree.privateRoom()) tree.publish("move");
      tree.insertKey(tree.moves().now(k), tree.moves().rec(k));
    }
    return false;
  }
  // The leaf's entries and the row's in order, aside: the pages are built again over them.
  const auto es = static_cast<std::size_t>(tree.head_.shape().entrySize);
  const auto ks = static_cast<std::size_t>(tree.head_.shape().keySize);
  rows_.entriesFor(static_cast<std::size_t>(total), es);
  std::uint8_t* const start = rows_.entry(0);
  std::uint8_t* b = start;
  for (int e = 0; e < at; ++e, b += es) copyBytes(b, PageLayout::item(d, e) + 4, es);
  for (std::size_t k = i; k < j; ++k, b += es) {
    wr32(b, tree.moves().rec(k));
    copyBytes(b + 4, tree.moves().now(k), ks);
  }
  for (int e = at; e < n; ++e, b += es) copyBytes(b, PageLayout::item(d, e) + 4, es);
  const std::uint8_t** entries = rows_.pointers();
  for (int e = 0; e < total; ++e) entries[e] = start + static_cast<std::size_t>(e) * es;
  for (int k = 0; k < depth; ++k) tree.countsAdd(path[k].page, m);
  if (pages == 1) {
    buildPage(d, tree.head_.shape(), entries, total, nullptr);
    tree.markDirtyPage(leafPage);
    tree.countsAdd(leafPage, m);
    return true;
  }
  std::uint32_t kids[kPage / 4];
  kids[0] = leafPage;
  for (int t = 1; t < pages; ++t) kids[t] = tree.newPage();
  const std::uint8_t* seps[kPage / 4];
  spreadRow(total, pages, kids, seps);
  if (depth == 0) {
    // The leaf was the root: a new root over its pages.
    const std::uint32_t r = tree.newPage();
    for (int t = 0; t < pages; ++t) kids[t] *= kPage;
    buildPage(tree.getPage(r, true), tree.head_.shape(), seps, pages - 1, kids);
    tree.markDirtyPage(r);
    tree.head_.setRoot(r);
    return true;
  }
  const std::uint32_t parent = path[depth - 1].page;
  std::uint8_t* pd = tree.getPage(parent, true);
  for (int t = 0; t + 1 < pages; ++t) tree.insertItem(pd, path[depth - 1].idx + t, seps[t], kids[t + 1] * kPage);
  tree.markDirtyPage(parent);
  return true;
}

}  // namespace ntxcore
}  // namespace platform::db
