// How the moves an NTX file gathered go into its tree: a row of them written over its old
// keys in place, a row taken out and put in as one, or the moves one by one as they came.

#include "platform/db/ntxfile.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

// The first entry at or after (key, recno).
void NtxImpl::seekCursor(Cursor& c, const std::uint8_t* key, std::uint32_t recno) {
  std::uint32_t p = head_.root();
  for (int depth = 0;; ++depth) {
    const std::uint8_t* d = enter(p, depth, true);
    const int j = bound(d, key, recno, false);
    c.path[depth] = {p, j};
    c.level = depth;
    if (j < cnt(d) && sameItem(item(d, j), key, recno)) return;
    if (cnt(d) == 0 || isLeaf(d)) break;
    p = childPage(d, j);
  }
  settle(c);
}

// The entry after the cursor's (in a branch page: the first of the subtree right of it).
void NtxImpl::advance(Cursor& c, const std::uint8_t* d) {
  int k = c.level;
  if (isLeaf(d)) {
    ++c.path[k].idx;
    return settle(c);
  }
  std::uint32_t p = childPage(d, ++c.path[k].idx);
  for (++k;; ++k) {
    const std::uint8_t* e = enter(p, k, true);
    c.path[k] = {p, 0};
    if (isLeaf(e)) break;
    p = childPage(e, 0);
  }
  c.level = k;
}

// The gathered moves in the order they came; answers how many went in (all but a tail
// kept, see putGathered).
std::size_t NtxImpl::putGatheredMoves(bool keepTail) {
  const auto ks = static_cast<std::size_t>(head_.shape().keySize);
  const std::size_t n = moves().count();
  RowRoom::Spot* const spots = rows_.spots();
  Cursor c;
  for (std::size_t i = 0; i < n;) {
    cache_.newOp();  // (the pages of one row stay cached while it is written)
    const std::uint8_t* o = moves().old(i);
    const std::uint8_t* b = moves().now(i);
    // From the lower of the two keys: the old entry must come first.
    seekCursor(c, std::memcmp(b, o, ks) < 0 ? b : o, moves().rec(i));
    // The row: old keys standing one after the other, new keys ascending. (Its pages
    // stay cached until it is written: where its entries lie stays good.)
    std::size_t j = i;
    const std::uint8_t* next = nullptr;  // the entry after the row's last (nullptr: none)
    if (c.level >= 0) {
      std::uint32_t page = c.path[c.level].page;
      std::uint8_t* d = getPage(page, true);
      std::uint8_t* e = item(d, c.path[c.level].idx);
      while (sameItem(e, moves().old(j), moves().rec(j))) {
        spots[j++ - i] = {e, page};
        if (isLeaf(d) && c.path[c.level].idx + 1 < cnt(d)) {
          ++c.path[c.level].idx;
        } else {
          advance(c, d);
          if (c.level < 0) break;
          d = getPage(page = c.path[c.level].page, true);
        }
        e = item(d, c.path[c.level].idx);
        if (j == n || !ascending(j - 1, j)) {
          next = e;
          break;
        }
      }
      if (j > i && c.level >= 0) next = e;
    }
    if (j > i && (!next || cmpItem(next, moves().now(j - 1), moves().rec(j - 1)) > 0)) {
      std::uint32_t marked = 0;
      for (std::size_t k = i; k < j; ++k) {
        const RowRoom::Spot& s = spots[k - i];
        copyBytes(s.item + 8, moves().now(k), ks);
        if (s.page != marked) markDirtyPage(marked = s.page);
      }
      gathered_.wentInPlace(j - i);
      i = j;
      continue;
    }
    // Not in place: moves of distinct records whose new keys ascend (the records in
    // order, their new keys in that order too) take their old keys out one by one and put
    // the new ones in as a row, at one place where they all fall between the same two
    // entries. Taken out first and put in after, they leave the keys the moves one by one
    // leave, each record being in the row once.
    std::size_t r = i + 1;
    while (r < n && moves().rec(r) > moves().rec(r - 1) && keyBytesCmp(moves().now(r - 1), moves().now(r), ks) <= 0)
      ++r;
    if (keepTail && std::max(j, r) == n && i > 0) return i;
    if (r - i >= kRowLeast) {
      if (!takeRow(i, r)) {
        for (std::size_t k = i; k < r; ++k) {
          cache_.newOp();
          if (cache_.dirtyCount() + kPrivateMargin > privateRoom()) publish("move");
          removeKey(moves().old(k), moves().rec(k));
        }
      }
      if (putRow(i, r)) gathered_.wentInPlace(r - i);
      else gathered_.wentSingly(r - i);
      i = r;
      continue;
    }
    // Else the row's moves one by one, as they came.
    for (const std::size_t end = std::max(j, i + 1); i < end; ++i) {
      cache_.newOp();
      if (cache_.dirtyCount() + kPrivateMargin > privateRoom()) publish("move");
      moveKey(moves().old(i), moves().now(i), moves().rec(i));
      gathered_.wentSingly(1);
    }
  }
  return n;
}

// The row's count entries (rows_.pointers()) spread evenly over pages kids[0..pages - 1], each
// built again, the pages - 1 entries between them left in seps for the page above.
void NtxImpl::spreadRow(int count, int pages, const std::uint32_t* kids, const std::uint8_t** seps) {
  const int keys = count - (pages - 1), each = keys / pages, more = keys % pages;
  int from = 0;
  for (int t = 0; t < pages; ++t) {
    const int c = each + (t < more ? 1 : 0);
    buildPage(getPage(kids[t], true), head_.shape(), rows_.pointers() + from, c, nullptr);
    markDirtyPage(kids[t]);
    countsForget(kids[t]);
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
bool NtxImpl::takeRow(std::size_t i, std::size_t j) {
  const int m = static_cast<int>(j - i);
  const int most = head_.shape().maxItems, least = head_.shape().minKeys;
  // (at most the leaves of the row, a neighbour, the page above and the root it may end)
  if (cache_.dirtyCount() + kPrivateMargin + static_cast<std::size_t>(m / std::max(least, 1) + 6) > privateRoom())
    publish("move");
  cache_.newOp();
  auto isOld = [&](const std::uint8_t* it, int e) {
    return sameItem(it, moves().old(i + static_cast<std::size_t>(e)), moves().rec(i + static_cast<std::size_t>(e)));
  };
  const auto es = static_cast<std::size_t>(head_.shape().entrySize);
  PathStep path[kMaxDepth + 2];
  int depth = 0;
  bool inLeaf = false;
  for (std::uint32_t p = head_.root();; ++depth) {
    const std::uint8_t* d = enter(p, depth, true);
    const int n = cnt(d);
    const int at = boundItem(d, moves().old(i), moves().rec(i));
    path[depth] = {p, at};
    if (at < n && isOld(item(d, at), 0)) {
      inLeaf = isLeaf(d);
      break;
    }
    if (n == 0 || isLeaf(d)) return false;
    p = childPage(d, at);
  }
  if (inLeaf) {
    // All of them in the leaf, which keeps its least count.
    std::uint8_t* dl = getPage(path[depth].page, true);
    const int nl = cnt(dl), a = path[depth].idx;
    if (a + m <= nl && (depth == 0 || nl - m >= least)) {
      for (int e = 1; e < m; ++e)
        if (!isOld(item(dl, a + e), e)) return false;
      rows_.entriesFor(static_cast<std::size_t>(nl), es);
      const std::uint8_t** kept = rows_.pointers();
      int count = 0;
      for (int e = 0; e < nl; ++e)
        if (e < a || e >= a + m) {
          std::uint8_t* b = rows_.entry(static_cast<std::size_t>(count));
          copyBytes(b, item(dl, e) + 4, es);
          kept[count++] = b;
        }
      buildPage(dl, head_.shape(), kept, count, nullptr);
      markDirtyPage(path[depth].page);
      for (int k = 0; k <= depth; ++k) countsAdd(path[k].page, -m);
      return true;
    }
    if (depth == 0) return false;
  }
  // The branch page over the row's leaves; the row begins in its child c0, at slot a
  // (past its last key: at the separator after it).
  const int top = inLeaf ? depth - 1 : depth;
  const std::uint32_t pp = path[top].page;
  std::uint8_t* pd = getPage(pp, true);
  const int pn = cnt(pd), c0 = path[top].idx;
  std::uint32_t kids[kPage / 4];  // the pages of children lo..hi
  const auto child = [&](int c) { return getPage(childPage(pd, c), true); };
  if (!isLeaf(child(c0))) return false;
  const int a = inLeaf ? path[depth].idx : cnt(child(c0));
  int e = 0, c1 = c0, inLast = 0;
  {
    const std::uint8_t* dl = child(c0);
    for (; e < m && a + e < cnt(dl); ++e)
      if (!isOld(item(dl, a + e), e)) return false;
  }
  int keptCount = c1 == c0 ? cnt(child(c0)) - e : 0;
  while (e < m) {
    if (c1 >= pn || !isOld(item(pd, c1), e)) return false;
    ++e;
    ++c1;
    const std::uint8_t* dr = child(c1);
    const int nr = cnt(dr);
    for (inLast = 0; e < m && inLast < nr; ++inLast, ++e)
      if (!isOld(item(dr, inLast), e)) return false;
    keptCount = a + nr - inLast;
  }
  int lo = c0, hi = c1;
  if (keptCount < least) {
    if (hi < pn) ++hi;
    else if (lo > 0) --lo;
  }
  int total = 0;
  for (int c = lo; c <= hi; ++c) total += cnt(child(c)) + (c < hi ? 1 : 0);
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
    kids[c - lo] = childPage(pd, c);
    const std::uint8_t* dc = child(c);
    if (c == c0) rowAt = pos + a;
    for (int k = 0; k < cnt(dc); ++k) add(item(dc, k) + 4);
    if (c < hi) add(item(pd, c) + 4);
  }
  for (int k = 0; k < top; ++k) countsAdd(path[k].page, -m);
  countsAdd(pp, -m);
  const std::uint8_t* seps[kPage / 4];
  spreadRow(kept, pages, kids, seps);
  // The branch page: the new separators over the first old ones, the others out, each
  // with the page right of it.
  pd = getPage(pp, true);
  for (int t = 0; t + 1 < pages; ++t) copyBytes(item(pd, lo + t) + 4, seps[t], es);
  for (int t = pages; t <= hi - lo; ++t) {
    wr32(item(pd, lo + pages), kids[pages - 1] * kPage);
    removeItem(pd, lo + pages - 1);
  }
  markDirtyPage(pp);
  const int pc = cnt(pd);
  for (int t = pages; t <= hi - lo; ++t) freePage(kids[t]);
  if (top == 0 && pc == 0) {
    head_.setRoot(kids[0]);
    freePage(pp);
  } else if (top > 0 && pc < least) {
    refill(path, top);
  }
  return true;
}

// The new keys of gathered moves i..j (their entries ascending, none in the tree) as a
// row: where they all fall between the same two entries of the tree, into that leaf at
// once, which splits into as many pages as hold them (spread evenly, each at least half
// full) with their separators into the page above; where they do not, or that page has
// no room for the separators, one by one (answers false).
bool NtxImpl::putRow(std::size_t i, std::size_t j) {
  const int m = static_cast<int>(j - i);
  const int most = head_.shape().maxItems;
  // (at most the pages of a split leaf, the page above and a new root change)
  if (cache_.dirtyCount() + kPrivateMargin + static_cast<std::size_t>((most + m) / most + 2) > privateRoom()) publish("move");
  cache_.newOp();
  PathStep path[kMaxDepth + 2];
  const std::uint8_t* first = moves().now(i);
  const std::uint8_t* last = moves().now(j - 1);
  const std::uint32_t firstRec = moves().rec(i), lastRec = moves().rec(j - 1);
  int depth = 0;
  bool fits = true;
  for (std::uint32_t p = head_.root();; ++depth) {
    const std::uint8_t* d = enter(p, depth, true);
    const int n = cnt(d);
    const int at = boundItem(d, first, firstRec);
    path[depth] = {p, at};
    // An entry of the tree among them: not between the same two.
    if (at < n && cmpItem(item(d, at), last, lastRec) <= 0) fits = false;
    if (!fits || n == 0 || isLeaf(d)) break;
    p = childPage(d, at);
  }
  const std::uint32_t leafPage = path[depth].page;
  std::uint8_t* d = getPage(leafPage, true);
  const int n = cnt(d), at = path[depth].idx;
  const int total = n + m;
  const int pages = (total + 1 + most) / (most + 1);  // the fewest that hold them with pages - 1 separators
  if (fits && pages > 1)
    fits = pages - 1 <= most && (depth == 0 || cnt(getPage(path[depth - 1].page, true)) + pages - 1 <= most);
  if (!fits) {
    for (std::size_t k = i; k < j; ++k) {
      cache_.newOp();
      if (cache_.dirtyCount() + kPrivateMargin > privateRoom()) publish("move");
      insertKey(moves().now(k), moves().rec(k));
    }
    return false;
  }
  // The leaf's entries and the row's in order, aside: the pages are built again over them.
  const auto es = static_cast<std::size_t>(head_.shape().entrySize);
  const auto ks = static_cast<std::size_t>(head_.shape().keySize);
  rows_.entriesFor(static_cast<std::size_t>(total), es);
  std::uint8_t* const start = rows_.entry(0);
  std::uint8_t* b = start;
  for (int e = 0; e < at; ++e, b += es) copyBytes(b, item(d, e) + 4, es);
  for (std::size_t k = i; k < j; ++k, b += es) {
    wr32(b, moves().rec(k));
    copyBytes(b + 4, moves().now(k), ks);
  }
  for (int e = at; e < n; ++e, b += es) copyBytes(b, item(d, e) + 4, es);
  const std::uint8_t** entries = rows_.pointers();
  for (int e = 0; e < total; ++e) entries[e] = start + static_cast<std::size_t>(e) * es;
  for (int k = 0; k < depth; ++k) countsAdd(path[k].page, m);
  if (pages == 1) {
    buildPage(d, head_.shape(), entries, total, nullptr);
    markDirtyPage(leafPage);
    countsAdd(leafPage, m);
    return true;
  }
  std::uint32_t kids[kPage / 4];
  kids[0] = leafPage;
  for (int t = 1; t < pages; ++t) kids[t] = newPage();
  const std::uint8_t* seps[kPage / 4];
  spreadRow(total, pages, kids, seps);
  if (depth == 0) {
    // The leaf was the root: a new root over its pages.
    const std::uint32_t r = newPage();
    for (int t = 0; t < pages; ++t) kids[t] *= kPage;
    buildPage(getPage(r, true), head_.shape(), seps, pages - 1, kids);
    markDirtyPage(r);
    head_.setRoot(r);
    return true;
  }
  const std::uint32_t parent = path[depth - 1].page;
  std::uint8_t* pd = getPage(parent, true);
  for (int t = 0; t + 1 < pages; ++t) insertItem(pd, path[depth - 1].idx + t, seps[t], kids[t + 1] * kPage);
  markDirtyPage(parent);
  return true;
}

}  // namespace ntxcore
}  // namespace platform::db
