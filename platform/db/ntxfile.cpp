// An open NTX file: its close, load, locks, holds, private mode, header and flush.

#include "platform/db/ntxfile.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

void NtxImpl::close(bool tell) {
  if (fd_ < 0) return;
  std::exception_ptr first;
  gatherFailed_ = nullptr;  // told when it happened; its changes are gone
  gatherPending_ = moves_.count() != 0 || !pending_.empty();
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
    singly_ = inPlace_ = 0;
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
  ++shapeGen_;
  struct stat st {};
  if (sys::io::statusOf(fd_, st) != 0) fail(path_, gen::OpenError, osCodeOf(errno), "cannot query the file size", op);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  auto bad = [&](const std::string& what) { fail(path_, gen::OpenError, 0, "damaged index: " + what, op); };
  if (size < 2 * kPage) bad("file length " + std::to_string(size) + " is below 2048 bytes");
  if ((size - kPage) % kPage != 0) bad("file length " + std::to_string(size) + " is not 1024 + a multiple of 1024");
  if (size / kPage > 0xFFFFFFFFULL / kPage) bad("file too large");
  // The signature word is not a test of the file: other NTX writers keep their own
  // version and flag bits in it. The tree is judged by the fields below and by its pages;
  // of the signature only the bit of a stored FOR condition is read.
  const bool hasFor = (rd16(h + hSig) & kSignatureFor) != 0;
  int ks = rd16(h + hKeySize);
  if (ks < 1 || ks > kNtxMaxKeySize) bad("key size " + std::to_string(ks) + " out of range");
  if (rd16(h + hItemSize) != ks + 8) bad("item size " + std::to_string(rd16(h + hItemSize)) + " does not match key size " + std::to_string(ks));
  int dec = rd16(h + hKeyDec);
  if (dec >= ks) bad("key decimals " + std::to_string(dec) + " do not fit key size " + std::to_string(ks));
  int maxIt = rd16(h + hMaxItems);
  if (maxIt < 2 || maxIt > maxItemsFit(ks) || maxIt > 255)
    bad("maximum keys per page " + std::to_string(maxIt) + " impossible for key size " + std::to_string(ks));
  NtxHeaderInfo info;
  if (!fieldText(h + hKeyText, kTextField, info.keyText)) bad("key text not terminated");
  // Without the FOR bit the condition field is not ours to read; the order name is only
  // shown, so a name field another writer filled otherwise counts as no name.
  if (hasFor && !fieldText(h + hForText, kTextField, info.forText)) bad("FOR text not terminated");
  if (!fieldText(h + hOrderName, kNameField, info.orderName)) info.orderName.clear();
  info.keySize = ks;
  info.keyDecimals = dec;
  info.unique = h[hUnique] != 0;
  info.descending = h[hDescend] != 0;
  std::uint32_t pages = static_cast<std::uint32_t>(size / kPage);
  std::uint32_t rootOff = rd32(h + hRoot), freeOff = rd32(h + hFree);
  if (rootOff % kPage != 0 || rootOff < kPage || rootOff / kPage >= pages)
    bad("root page offset " + hexOffset(rootOff) + " out of range");
  if (freeOff != 0 && (freeOff % kPage != 0 || freeOff / kPage >= pages || freeOff == rootOff))
    bad("free page offset " + hexOffset(freeOff) + " out of range");
  // Accepted: take it over.
  bool reshaped = ks != shape_.keySize || maxIt != shape_.maxItems;
  info_ = std::move(info);
  shape_.set(ks, maxIt);
  numPages_ = pages;
  root_ = rootOff / kPage;
  free_ = freeOff / kPage;
  counter_ = headerCounter(h);
  std::memcpy(header_, h, kPage);
  if (reshaped) {
    keyBuf_.assign(static_cast<std::size_t>(ks), ' ');
    movedKey_.assign(static_cast<std::size_t>(ks), ' ');
    bestKey_.assign(static_cast<std::size_t>(ks), ' ');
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
  const std::uint32_t chunk = std::min(kChunkPages, numPages_ > 1 ? numPages_ - 1 : 1);
  const auto buf = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(chunk) * kPage);
  int rootSlot = -1;  // the root as the scan read it
  for (std::uint32_t p = 1; p < numPages_; p += chunk) {
    std::uint32_t n = std::min(chunk, numPages_ - p);
    if (!readOrTell(buf.get(), static_cast<std::size_t>(n) * kPage, static_cast<std::uint64_t>(p) * kPage, "the pages", op))
      fail(path_, gen::OpenError, 0, "damaged index: cannot read the pages (file truncated?)", op);
    if (root_ >= p && root_ - p < n && cache_.slotOf(root_) < 0) {
      rootSlot = allocSlot();
      std::memcpy(cache_.slot(rootSlot).data, buf.get() + static_cast<std::size_t>(root_ - p) * kPage, kPage);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      int c = rd16(buf.get() + static_cast<std::size_t>(i) * kPage);
      if (c > shape_.maxItems)
        fail(path_, gen::OpenError, 0,
             "damaged index: page at offset " + hexOffset(static_cast<std::uint64_t>(p + i) * kPage) + " holds " +
                 std::to_string(c) + " keys (at most " + std::to_string(shape_.maxItems) + ")",
             op);
    }
  }
  // The root page itself must be a sound page: checked (and cached) from what the scan
  // read, or read and checked on its own.
  if (rootSlot >= 0 && pageFault(cache_.slot(rootSlot).data, root_).empty()) {
    mapSlot(rootSlot, root_);
    return;
  }
  getPage(root_, true);
}

void NtxImpl::writeHeader() {
  ++counter_;
  wr16(header_ + hCounterLo, counter_ & 0xFFFF);
  wr16(header_ + hCounterHi, counter_ >> 16);
  wr32(header_ + hRoot, root_ * kPage);
  wr32(header_ + hFree, free_ * kPage);
  syncDue_.written();
  if (!writeFull(fd_, header_, kPage, 0, path_))
    fail(path_, kGenWrite, osCodeOf(errno), "cannot write the header", "write");
}

}  // namespace ntxcore
}  // namespace platform::db
