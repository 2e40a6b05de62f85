// An open NTX file: its close, load, locks, holds, private mode, header taken over and flush.

#include "platform/db/ntxfile.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

void NtxImpl::close(bool tell) {
  if (fd_ < 0) return;
  std::exception_ptr first;
  gathered_.forgetFailure();  // told when it happened; its changes are gone
  try {
    putGathered();
    if (hasDirty()) {
      if (lock_.privateMode()) publish("close");
      else writeBack();
    }
  } catch (...) {
    first = std::current_exception();
  }
  lock_.end();
  // A late write error can lose only writes no sync has covered.
  if (const int err = sys::io::closeChecked(std::exchange(fd_, -1), path_); err && !first && syncDue_.due())
    fail(path_, kGenWrite, osCodeOf(err), std::string("cannot close the file: ") + std::strerror(err), "close");
  if (first && tell) std::rethrow_exception(first);
}

void NtxImpl::flush(bool sync) {
  putGathered();
  if (hasDirty()) {
    if (lock_.privateMode() && !lock_.held()) {
      publish("flush");
    } else if (lock_.shared() && !lock_.held()) {
      // Cannot happen (shared writes go out with each operation); write under the lock anyway.
      Op op(*this, true, "flush");
      op.done();
    } else {
      writeBack();
    }
  }
  // Nothing written here since the last sync that got through: nothing of ours to wait for.
  if (sync && writable_ && syncDue_.sync(fd_, path_) != 0)
    failSync(std::string("cannot sync the file: ") + std::strerror(errno), path_, osCodeOf(errno));
}

void NtxImpl::setPrivate(bool on) {
  if (!lock_.shared() || on == lock_.privateMode()) return;
  if (on) {
    // Start from the file as it is now: another process may have changed it before the
    // caller's lock was granted. The caller holds its table's file lock, and every other
    // process changes an index of a shared table only while it holds a lock of that
    // table (a record or the file) and lets go of it only after the index is written:
    // nobody is writing this file now, so the header is read without its lock byte.
    refresh("lock");
    lock_.setPrivateMode(true);
    gathered_.newStretch();
    return;
  }
  putGathered();
  if (hasDirty() && !lock_.held()) publish("unlock");
  lock_.setPrivateMode(false);
}

void OpBracket::beginHold(bool exclusive) {
  NtxImpl& f = tree();
  f.putGathered();
  if (lock_.deepen(exclusive)) return;
  if (exclusive && !f.writable_) fail(f.path_, kGenWrite, os::AccessDenied, "the file is read-only", "hold");
  if (lock_.shared()) lockAndRefresh(exclusive, "hold");
  lock_.begin(exclusive);
}

void OpBracket::endHold() {
  bool wasWrite = false;
  if (lock_.letGo(wasWrite)) unlockAfter(wasWrite);
}

void OpBracket::lockAndRefresh(bool exclusive, const char* op) {
  lock_.lock(exclusive, op);
  try {
    tree().refresh(op);
  } catch (...) {
    lock_.unlock();
    throw;
  }
}

void OpBracket::unlockAfter(bool write) {
  NtxImpl& f = tree();
  try {
    if (write && f.hasDirty()) f.writeBack();
  } catch (...) {
    f.dropCache();
    lock_.unlock();
    throw;
  }
  lock_.unlock();
}

void NtxImpl::parseHeader(const std::uint8_t* h, const char* op) {
  if (head_.take(h, op)) {
    keyRooms_.sizeFor(static_cast<std::size_t>(head_.shape().keySize));
    reshape();
  }
  growSlotMap();
}

// Checks the key count of every page (a count of 256 or more, or above the maximum,
// marks the file as damaged).
void NtxImpl::scanPageCounts(const char* op) {
  constexpr std::uint32_t kChunkPages = 64;
  // Only as large as the file needs, and left unfilled: every byte looked at is read into
  // it first (most indexes are a page or two, opened many times a run).
  const std::uint32_t chunk = std::min(kChunkPages, head_.pages() > 1 ? head_.pages() - 1 : 1);
  const auto buf = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(chunk) * kPage);
  int rootSlot = -1;  // the root as the scan read it
  for (std::uint32_t p = 1; p < head_.pages(); p += chunk) {
    std::uint32_t n = std::min(chunk, head_.pages() - p);
    if (!readOrTell(buf.get(), static_cast<std::size_t>(n) * kPage, static_cast<std::uint64_t>(p) * kPage, "the pages", op))
      fail(path_, gen::OpenError, 0, "damaged index: cannot read the pages (file truncated?)", op);
    if (head_.root() >= p && head_.root() - p < n && cache_.slotOf(head_.root()) < 0) {
      rootSlot = allocSlot();
      std::memcpy(cache_.slot(rootSlot).data, buf.get() + static_cast<std::size_t>(head_.root() - p) * kPage, kPage);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      int c = rd16(buf.get() + static_cast<std::size_t>(i) * kPage);
      if (c > head_.shape().maxItems)
        fail(path_, gen::OpenError, 0,
             "damaged index: page at offset " + hexOffset(static_cast<std::uint64_t>(p + i) * kPage) + " holds " +
                 std::to_string(c) + " keys (at most " + std::to_string(head_.shape().maxItems) + ")",
             op);
    }
  }
  // The root page itself must be a sound page: checked (and cached) from what the scan
  // read, or read and checked on its own.
  if (rootSlot >= 0 && pageFault(cache_.slot(rootSlot).data, head_.root()).empty()) {
    mapSlot(rootSlot, head_.root());
    return;
  }
  getPage(head_.root(), true);
}

}  // namespace ntxcore
}  // namespace platform::db
