// The page cache of an open NTX file, and its bound.

#include "platform/db/ntxfile.h"
#include "platform/sys/stepcode.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

void NtxImpl::growSlotMap() {
  cache_.fit(head_.pages());
  counts_.fit(head_.pages(), cache_.mapSize());
}

// Forgets every cached page (and unwritten change).
void NtxImpl::discardPages() {
  cache_.discard();
  head_.markWritten();
  counts_.forgetAll();
  head_.newShape();
  // The walks' read-ahead went by the pages they had cached: a walk goes on from one
  // page again, and a descent into the changed file is no walk.
  cache_.streams().reset();
  // A shared file keeps the slots its cache grew in private mode afterwards: the pages stay
  // good while the update counter stays the same, and the next private stretch wants them
  // again. When its pages are forgotten (another process changed the file), the slots past
  // kMaxCacheSlots go back.
  if (lock_.shared()) cache_.releaseGrown();
}

void NtxImpl::writeBack() {
  cache_.writeBack();
  head_.write();
}

void PageFile::writeBack() {
  std::vector<int>& dirty = dirtyInPageOrder();
  // The pages that lengthen the file go first: a full disk refuses those, and it must do
  // so before any page already on file points at them. The file is then cut back to its
  // length, and the tree on file is the one before the change.
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  const std::uint32_t onFile = size > 0 ? static_cast<std::uint32_t>(size / kPage) : 0;
  const auto firstNew = std::find_if(dirty.begin(), dirty.end(), [&](int si) { return slot(si).page >= onFile; });
  if (firstNew != dirty.end() && size > 0) {
    std::vector<int> grow(firstNew, dirty.end());
    dirty.erase(firstNew, dirty.end());
    try {
      writeRuns(grow);
    } catch (...) {
      // What the stopped write put out is cut off again: every page of the growth is
      // still to write, for a write-back that finds room.
      (void)sys::io::truncateTo(fd_, size, path_);
      for (const int si : grow) slot(si).dirty = true;
      dirty.insert(dirty.end(), grow.begin(), grow.end());
      throw;
    }
  }
  writeRuns(dirty);
  clearDirty();
}

// Writes a changed page that leaves the cache together with the changed pages after it
// that are due to leave as well: a file filled in key order lets its pages go in the
// order it made them, and so writes them in runs, not one by one.
void NtxImpl::writeLeaving(int si) {
  int run[kWriteRun];
  cache_.writeRun(run, cache_.leavingRun(si, head_.pages(), run));
  head_.markDirty();
}

void PageFile::writeRuns(const std::vector<int>& dirty) {
  int run[kWriteRun];
  for (std::size_t i = 0; i < dirty.size();) writeRun(run, nextRun(dirty, i, run));
}

void PageFile::writeRun(const int* run, std::size_t n) {
  iovec iov[kWriteRun];
  for (std::size_t k = 0; k < n; ++k) {
    clearRightmost(slot(run[k]).data);
    iov[k] = {slot(run[k]).data, kPage};
  }
  const off_t at = static_cast<off_t>(slot(run[0]).page) * kPage;
  syncDue_.written();
  if (sys::io::pwritevAll(fd_, iov, static_cast<int>(n), at, path_) != 0)
    fail(path_, kGenWrite, osCodeOf(errno), "cannot write page " + hexOffset(static_cast<std::uint64_t>(at)), "write");
  for (std::size_t k = 0; k < n; ++k) slot(run[k]).dirty = false;
}

std::vector<int>& PageCache::dirtyInPageOrder() {
  std::vector<int>& dirty = dirty_;
  dirty.erase(std::remove_if(dirty.begin(), dirty.end(), [&](int si) { return !slots_[si].dirty || !slots_[si].page; }),
              dirty.end());
  std::sort(dirty.begin(), dirty.end(), [&](int a, int b) { return slots_[a].page < slots_[b].page; });
  dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
  return dirty;
}

std::size_t PageCache::nextRun(const std::vector<int>& dirty, std::size_t& i, int* run) const {
  std::size_t n = 0;
  run[n++] = dirty[i];
  std::uint32_t end = slots_[dirty[i++]].page + 1;  // the page after the run
  while (i < dirty.size()) {
    const std::uint32_t p = slots_[dirty[i]].page;
    if (p - end > kWriteGap || n + (p - end) + 1 > kWriteRun) break;
    std::uint32_t q = end;
    while (q < p && slotOf_[q] >= 0) ++q;
    if (q < p) break;  // a page of the gap is not cached
    for (q = end; q < p; ++q) run[n++] = slotOf_[q];
    run[n++] = dirty[i++];
    end = p + 1;
  }
  return n;
}

std::size_t PageCache::leavingRun(int si, std::uint32_t pages, int* run) const {
  std::size_t n = 0;
  run[n++] = si;
  for (std::uint32_t p = slots_[si].page + 1; n < kWriteRun && p < pages; ++p) {
    const int next = slotOf_[p];
    if (next < 0 || !slots_[next].dirty || slots_[next].ref || slots_[next].stamp == stamp_) break;
    run[n++] = next;
  }
  return n;
}

// One more page past a shared file's size, if the bound of every cache's growth has
// room. Private mode's changed pages must stay until they are published: the cache keeps
// as many clean ones past them as a shared file's, whatever the others hold.
bool PageCache::growPastBase(bool keepChanged) {
  const bool needed = keepChanged && slots_.size() < dirty_.size() + kMaxCacheSlots;
  std::size_t now = g_cacheGrowth.load(std::memory_order_relaxed);
  do {
    if (!needed && now >= cacheGrowthBound) return false;
  } while (!g_cacheGrowth.compare_exchange_weak(now, now + 1, std::memory_order_relaxed));
  ++grown_;
  return true;
}

void PageCache::releaseGrown() {
  limit_ = kMaxCacheSlots;
  if (slots_.size() <= kMaxCacheSlots) return;
  const std::size_t keep = rooms_.dropFrom(kMaxCacheSlots, slots_.size());
  if (keep == slots_.size()) return;
  slots_.resize(keep);
  shrankTo(keep);
  if (hand_ >= keep) hand_ = 0;
}

// getPage of a page out of range or not cached.
PLATFORM_STEP_CODE std::uint8_t* NtxImpl::loadPage(std::uint32_t page, bool pin) {
  if (page == 0 || page >= head_.pages())
    damaged("page offset " + hexOffset(static_cast<std::uint64_t>(page) * kPage) + " out of range");
  // Before anything is read from disk, for the pages read ahead as well.
  if (lock_.unlockedRead()) lockMidRead();
  cache_.missed(page, cacheMayGrow(), lock_.privateMode() ? head_.pages() : 0);
  // The page's slot is mapped (and so pinned) at once: finding slots for the pages after
  // it must not hand out the same slot again.
  int run[kReadRun];
  run[0] = allocSlot();
  cache_.map(run[0], page);
  // A change of a shared file reads the pages of its way down and no more: it holds the
  // write lock that every other process waits for, and after another process's change
  // nothing of the file is cached, so pages read ahead would be read again and again. Its
  // misses are no walk's either.
  ReadStreams::Stream* const stream = changingShared() ? nullptr : &cache_.streams().of(page);
  std::size_t n = 1;
  while (stream && n < stream->run && page + n < head_.pages() && cache_.slotOf(page + static_cast<std::uint32_t>(n)) < 0) {
    const int more = tryAllocSlot();
    if (more < 0) break;
    cache_.map(more, page + static_cast<std::uint32_t>(n));
    run[n++] = more;
  }
  const std::size_t got = cache_.readRun(run, n);
  if (got == 0 || !pageFault(cache_.slot(run[0]).data, page).empty()) {
    for (std::size_t k = 0; k < n; ++k) cache_.unmap(run[k]);
    // The page itself as before: its own read and check report what is wrong with it.
    Slot& s = cache_.slot(run[0]);
    if (!readOrTell(s.data, kPage, static_cast<std::uint64_t>(page) * kPage,
                    "page " + hexOffset(static_cast<std::uint64_t>(page) * kPage), "read"))
      damaged("cannot read page " + hexOffset(static_cast<std::uint64_t>(page) * kPage) + " (file truncated?)");
    checkPage(s.data, page);
    cache_.map(run[0], page);
    if (stream) stream->next = page + 1;
    n = 1;
  } else if (stream) {
    stream->next = page + static_cast<std::uint32_t>(got);
  }
  // Pages read ahead are cached unless they fail the page check (a free page or one past
  // the tree may hold anything): not used yet, they are the first to go.
  for (std::size_t k = 1; k < n; ++k) {
    Slot& x = cache_.slot(run[k]);
    if (k < got && pageFault(x.data, x.page).empty()) cache_.readAhead(x);
    else cache_.unmap(run[k]);
  }
  if (!pin) cache_.unpin(run[0]);
  return cache_.slot(run[0]).data;
}

// What is wrong with a page by those checks ("" when nothing).
PLATFORM_STEP_CODE std::string NtxImpl::pageFault(const std::uint8_t* d, std::uint32_t page) const {
  const int n = rd16(d);
  auto at = [&]() { return "page at offset " + hexOffset(static_cast<std::uint64_t>(page) * kPage); };
  if (n > head_.shape().maxItems)
    return at() + " holds " + std::to_string(n) + " keys (at most " + std::to_string(head_.shape().maxItems) + ")";
  std::uint64_t seen[4] = {0, 0, 0, 0};
  for (int j = 0; j <= head_.shape().maxItems; ++j) {
    int o = rd16(d + 2 + 2 * j);
    int rel = o - head_.shape().base;
    if (rel < 0 || rel % head_.shape().itemSize != 0 || rel / head_.shape().itemSize > head_.shape().maxItems)
      return at() + " has a bad item offset " + std::to_string(o);
    int k = rel / head_.shape().itemSize;
    if (seen[k >> 6] & (1ULL << (k & 63))) return at() + " uses an item slot twice";
    seen[k >> 6] |= 1ULL << (k & 63);
  }
  const bool leaf = rd32(d + rd16(d + 2)) == 0;
  for (int j = 0; j <= n; ++j) {
    std::uint32_t c = rd32(d + rd16(d + 2 + 2 * j));
    if (leaf) {
      if (c != 0) return at() + " mixes leaf and branch items";
    } else if (c == 0 || c % kPage != 0 || c / kPage >= head_.pages() || c / kPage == page) {
      return at() + " refers to a child page at offset " + hexOffset(c) + " out of range";
    }
  }
  return {};
}

}  // namespace ntxcore
}  // namespace platform::db

namespace platform::db {

using namespace ntxcore;

std::uint64_t indexPagesRead() { return g_indexPagesRead.load(std::memory_order_relaxed); }
std::uint64_t indexReadCalls() { return g_indexReadCalls.load(std::memory_order_relaxed); }

std::size_t ntxCacheGrowth() { return g_cacheGrowth.load(std::memory_order_relaxed); }
std::size_t ntxCacheGrowthBound() { return cacheGrowthBound; }
void setNtxCacheGrowthBound(std::size_t pages) { cacheGrowthBound = pages ? pages : kCacheGrowth; }

std::size_t ntxGatheredKeys() { return pendingBound; }
void setNtxGatheredKeys(std::size_t bytes) { pendingBound = bytes ? bytes : kPendingBytes; }

std::size_t ntxPrivatePages() { return privatePages; }
void setNtxPrivatePages(std::size_t pages) {
  privatePages = pages ? std::clamp(pages, kPrivateReserve + kPrivateMargin, kMaxCacheSlots) : kMaxCacheSlots;
}

}  // namespace platform::db
