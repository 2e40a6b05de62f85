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

void NtxImpl::parseHeader(const std::uint8_t* h, const char* op, std::optional<std::uint64_t> size) {
  if (size ? head_.take(h, op, *size) : head_.take(h, op)) {
    keyRooms_.sizeFor(static_cast<std::size_t>(head_.shape().keySize));
    reshape();
  }
  growSlotMap();
}

// Checks the header and the key count of every page (a count of 256 or more, or above the
// maximum, marks the file as damaged). The file's length is asked first, so that the header
// and the first run of pages come in one read that ends where the file does (a read past
// the end would take another to see the end).
void NtxImpl::loadScanning(const char* op) {
  constexpr std::uint32_t kChunkPages = 64;
  const std::uint64_t size = head_.fileSize(op);
  const std::uint64_t filePages = size / kPage;
  // Only as large as the file needs, and left unfilled: every byte looked at is read into
  // it first (most indexes are a page or two, opened many times a run).
  const std::uint32_t chunk = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(filePages, 1, kChunkPages + 1) - 1);
  const auto buf = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(chunk + 1) * kPage);
  // The header, and as many of the pages after it as the chunk holds.
  const std::size_t first = static_cast<std::size_t>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(filePages, chunk + 1)));
  std::size_t got = 0;
  if (const int err = sys::io::readAllAt(fd_, buf.get(), first * kPage, 0, path_, got); err != 0 && got < kPage)
    fail(path_, kGenRead, osCodeOf(err), std::string("cannot read the header: ") + std::strerror(err), op);
  else if (err != 0)
    fail(path_, kGenRead, osCodeOf(err), std::string("cannot read the pages: ") + std::strerror(err), op);
  if (got < kPage) fail(path_, gen::OpenError, 0, "cannot read the header", op);
  parseHeader(buf.get(), op, size);
  int rootSlot = -1;  // the root as the scan read it
  // Pages [p, p + n) lie at `at` in buf.
  auto check = [&](std::uint32_t p, std::uint32_t n, const std::uint8_t* at) {
    if (head_.root() >= p && head_.root() - p < n && cache_.slotOf(head_.root()) < 0) {
      rootSlot = allocSlot();
      std::memcpy(cache_.slot(rootSlot).data, at + static_cast<std::size_t>(head_.root() - p) * kPage, kPage);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      int c = rd16(at + static_cast<std::size_t>(i) * kPage);
      if (c > head_.shape().maxItems)
        fail(path_, gen::OpenError, 0,
             "damaged index: page at offset " + hexOffset(static_cast<std::uint64_t>(p + i) * kPage) + " holds " +
                 std::to_string(c) + " keys (at most " + std::to_string(head_.shape().maxItems) + ")",
             op);
    }
  };
  const std::uint32_t inFirst = std::min<std::uint32_t>(head_.pages(), static_cast<std::uint32_t>(first));
  if (got < static_cast<std::size_t>(inFirst) * kPage)
    fail(path_, gen::OpenError, 0, "damaged index: cannot read the pages (file truncated?)", op);
  check(1, inFirst - 1, buf.get() + kPage);
  for (std::uint32_t p = inFirst; p < head_.pages(); p += chunk) {
    std::uint32_t n = std::min(chunk, head_.pages() - p);
    if (!readOrTell(buf.get(), static_cast<std::size_t>(n) * kPage, static_cast<std::uint64_t>(p) * kPage, "the pages", op))
      fail(path_, gen::OpenError, 0, "damaged index: cannot read the pages (file truncated?)", op);
    check(p, n, buf.get());
  }
  // The root page itself must be a sound page: checked (and cached) from what the scan
  // read, or read and checked on its own.
  if (rootSlot >= 0 && pageFault(cache_.slot(rootSlot).data, head_.root()).empty()) {
    cache_.map(rootSlot, head_.root());
    return;
  }
  getPage(head_.root(), true);
}

}  // namespace ntxcore
}  // namespace platform::db
