#pragma once
// The page cache of an open NTX file: its slots and the memory they keep pages in, which
// page each slot holds, the pages changed and not yet written, the pins of the running
// operation, the clock that picks a slot to reuse and how far the cache may grow. Reading a
// missed page is the tree's (NtxImpl::loadPage, ntxcache.cpp) and writing changed ones the
// file's (PageFile), which ask this cache for the slots and the runs.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxcache.h"
#include "platform/db/ntxpagerooms.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class PageCache {
 public:
  struct Slot {
    std::uint8_t* data = nullptr;  // kPage bytes in rooms_
    std::uint32_t page = 0;  // 0 = empty
    std::uint32_t stamp = 0;  // == the operation's stamp: pinned for the running operation
    bool dirty = false;
    bool ref = false;
  };

  PageCache() = default;
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;
  ~PageCache() { shrankTo(0); }

  // ---- the running operation ------------------------------------------------------------

  // A new operation: the pins of the one before no longer hold.
  void newOp() { ++stamp_; }
  std::uint32_t stamp() const { return stamp_; }

  // ---- lookup ---------------------------------------------------------------------------

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  Slot& slot(int si) { return slots_[static_cast<std::size_t>(si)]; }
  const Slot& slot(int si) const { return slots_[static_cast<std::size_t>(si)]; }
  // The slot of a page of the file (page < the file's pages), -1 when not cached.
  int slotOf(std::uint32_t page) const { return slotOf_[page]; }
  // The bytes of the page cached in slot si, used now. pin: kept for the whole running
  // operation.
  std::uint8_t* use(int si, bool pin) {
    Slot& s = slots_[static_cast<std::size_t>(si)];
    s.ref = true;
    if (pin) s.stamp = stamp_;
    return s.data;
  }
  // Slot si's page is no longer kept for the running operation.
  void unpin(int si) { slots_[static_cast<std::size_t>(si)].stamp = 0; }
  // Slot s holds a page read ahead of its use: cached, not used yet, the first to go.
  static void readAhead(Slot& s) {
    s.ref = false;
    s.stamp = 0;
  }
  // The page map's size: at least the file's pages (see fit).
  std::size_t mapSize() const { return slotOf_.size(); }

  // Room in the page map for a file of `pages` pages.
  void fit(std::uint32_t pages) {
    if (slotOf_.size() < pages) {
      slotOf_.resize(pages + pages / 4 + 16, -1);
      evictedAt_.resize(slotOf_.size(), 0);
    }
  }

  void map(int si, std::uint32_t page) {
    Slot& s = slots_[static_cast<std::size_t>(si)];
    s.page = page;
    s.stamp = stamp_;
    s.ref = true;
    s.dirty = false;
    slotOf_[page] = si;
  }
  void unmap(int si) {
    Slot& s = slots_[static_cast<std::size_t>(si)];
    if (s.page) slotOf_[s.page] = -1;
    s.page = 0;
    s.ref = false;
    s.stamp = 0;
  }
  // Forgets every cached page (and unwritten change).
  void discard() {
    for (auto& s : slots_) {
      if (s.page) slotOf_[s.page] = -1;
      s.page = 0;
      s.dirty = false;
      s.ref = false;
    }
    dirty_.clear();
  }

  // ---- changed pages --------------------------------------------------------------------

  void markDirty(int si) {
    Slot& s = slots_[static_cast<std::size_t>(si)];
    if (!s.dirty) {
      s.dirty = true;
      dirty_.push_back(si);
    }
  }
  std::size_t dirtyCount() const { return dirty_.size(); }
  bool anyDirty() const { return !dirty_.empty(); }
  // The changed slots, each once, in page order (a slot written back early to free it may
  // have been listed again for its next page); the caller writes them and clearDirty()s.
  std::vector<int>& dirtyInPageOrder();
  void clearDirty() { dirty_.clear(); }
  // The slots of the next run of dirty[i..] to write in one write, into run (kWriteRun):
  // neighbouring pages, with the clean cached pages of small gaps between them; i moves on.
  std::size_t nextRun(const std::vector<int>& dirty, std::size_t& i, int* run) const;
  // A changed page that leaves the cache (slot si), with the changed pages after it in the
  // file that are due to leave as well (not used since the clock hand last passed them, nor
  // by the running operation), into run (kWriteRun).
  std::size_t leavingRun(int si, std::uint32_t pages, int* run) const;

  // ---- slots for pages ------------------------------------------------------------------

  // A free slot, or -1 when every slot is pinned or holds a change private mode keeps.
  // mayGrow: past a shared file's size (see NtxImpl::cacheMayGrow); keepChanged: private
  // mode, whose changed pages stay until they are published. writeLeaving(si) writes a
  // changed page the clock lets go.
  template <class WriteLeaving>
  int tryAlloc(bool mayGrow, bool keepChanged, WriteLeaving&& writeLeaving) {
    // Private mode's changed pages stay cached until they are published: the cache grows
    // past them by as many pages as a shared file caches, for the pages the changes read.
    const std::size_t limit = !mayGrow ? kMaxCacheSlots : keepChanged ? std::max(limit_, dirty_.size() + kMaxCacheSlots) : limit_;
    if (slots_.size() < limit && (slots_.size() < kMaxCacheSlots || growPastBase(keepChanged))) {
      Slot s;
      s.data = rooms_.next(slots_.size());
      slots_.push_back(s);
      return static_cast<int>(slots_.size() - 1);
    }
    const std::size_t n = slots_.size();
    for (std::size_t tries = 0; tries < 2 * n + 1; ++tries) {
      std::size_t i = hand_;
      hand_ = (hand_ + 1) % n;
      Slot& s = slots_[i];
      if (s.page && s.stamp == stamp_) continue;
      // Private mode writes changed pages only all together (see NtxImpl::publish).
      if (s.page && s.dirty && keepChanged) continue;
      if (s.ref) {
        s.ref = false;
        continue;
      }
      if (s.page) {
        if (s.dirty) writeLeaving(static_cast<int>(i));
        evicted(s.page);
        s.page = 0;
      }
      return static_cast<int>(i);
    }
    return -1;
  }

  // A miss of this page: one let go so recently that a cache twice the size would still
  // hold it means the pages in use do not fit, so a cache that may grow does (by a small
  // share of itself, so that it does not take a miss per page to reach their number).
  // heldPages: the file's pages while its owner holds it from every other process (private
  // mode under the table's file lock), else 0. Nothing but this process can change a page
  // then, so every page read stays right until the hold ends, and the cache may take them
  // all at once rather than learn its size from pages it let go and reads again: a batch
  // that visits the keys in another order than theirs comes back to every page only after
  // it has been through the rest of the file, which never looks like a recent miss. It
  // takes only what the misses read, and only where the whole file fits in half of what
  // the other caches have left of the growth they share: a file larger than that would
  // take the room from the others' pages, which are wanted as much (the run's other
  // indexes, which then hold their changes past the bound), and learns its size as before.
  void missed(std::uint32_t page, bool mayGrow, std::size_t heldPages) {
    if (!mayGrow) return;
    if (heldPages > limit_ && heldPages <= kMaxCacheSlots + (cacheGrowthBound - std::min(cacheGrowthBound, othersGrowth())) / 2)
      limit_ = std::min(kMaxCacheSlotsExclusive, heldPages);
    else if (evictedAt_[page] != 0 && evictions_ - evictedAt_[page] < slots_.size())
      limit_ = std::min(kMaxCacheSlotsExclusive, limit_ + 1 + slots_.size() / 32);
  }

  // The slots the cache grew past a shared file's size go back (whole chunks: the first
  // chunks hold the first slots), and it grows again only as private mode wants it.
  void releaseGrown();

 private:
  void evicted(std::uint32_t page) {
    slotOf_[page] = -1;
    evictedAt_[page] = ++evictions_;
    if (evictions_ == 0) {  // wrapped: forget the old marks rather than misread them
      std::fill(evictedAt_.begin(), evictedAt_.end(), 0);
      evictedAt_[page] = evictions_ = 1;
    }
  }
  bool growPastBase(bool keepChanged);
  // What the other caches of the process have grown past a shared file's size.
  std::size_t othersGrowth() const {
    const std::size_t all = g_cacheGrowth.load(std::memory_order_relaxed);
    return all > grown_ ? all - grown_ : 0;
  }
  // The slots past the first `keep` went.
  void shrankTo(std::size_t keep) {
    const std::size_t left = keep > kMaxCacheSlots ? keep - kMaxCacheSlots : 0;
    if (grown_ > left) g_cacheGrowth.fetch_sub(grown_ - left, std::memory_order_relaxed);
    grown_ = std::min(grown_, left);
  }

  PageRooms rooms_;  // the memory of the cached pages
  std::vector<Slot> slots_;
  std::size_t limit_ = kMaxCacheSlots;  // slots the cache may use now while it may grow
  std::size_t grown_ = 0;  // slots past kMaxCacheSlots, counted in g_cacheGrowth
  std::vector<std::int32_t> slotOf_;  // page number -> slot, -1 when not cached
  std::vector<std::uint32_t> evictedAt_;  // page number -> evictions_ when it left the cache (0: never)
  std::uint32_t evictions_ = 0;
  std::vector<int> dirty_;
  std::size_t hand_ = 0;
  std::uint32_t stamp_ = 1;
};

}  // namespace ntxcore
}  // namespace platform::db
