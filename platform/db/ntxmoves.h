#pragma once
// The key moves an index gathers under a file lock until they go in (see NtxImpl::gatherRoom):
// each one's old and new key and its record, in the order they came. The room and the size
// of its keys are this object's alone: a move is written into room(), keySize() bytes a key,
// and counts once take() says so.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxcache.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class GatheredMoves {
 public:
  // Room for kGatherMax moves of keys of keySize bytes, made anew where the size is not the
  // one it has (another writer may have rebuilt the file with a longer key since the last
  // moves). Only while none is gathered.
  void sizeFor(std::size_t keySize) {
    if (keySize == keySize_ && !keys_.empty()) return;
    keySize_ = keySize;
    keys_.assign(2 * kGatherMax * keySize, 0);
    recs_.resize(kGatherMax);
  }
  std::size_t keySize() const { return keySize_; }

  std::size_t count() const { return count_; }
  bool full() const { return count_ == kGatherMax; }
  const std::uint8_t* old(std::size_t i) const { return keys_.data() + 2 * i * keySize_; }
  const std::uint8_t* now(std::size_t i) const { return old(i) + keySize_; }
  std::uint32_t rec(std::size_t i) const { return recs_[i]; }

  // The next move's room: its old key, then its new one.
  std::uint8_t* room() { return keys_.data() + 2 * count_ * keySize_; }
  void take(std::uint32_t recno) { recs_[count_++] = recno; }

  // The first `done` moves went in: the rest move to the front.
  void dropFront(std::size_t done) {
    if (done < count_) {
      std::memmove(keys_.data(), old(done), 2 * (count_ - done) * keySize_);
      std::copy(recs_.begin() + static_cast<std::ptrdiff_t>(done), recs_.begin() + static_cast<std::ptrdiff_t>(count_),
                recs_.begin());
    }
    count_ -= std::min(done, count_);
  }
  void clear() { count_ = 0; }

 private:
  std::vector<std::uint8_t> keys_;
  std::vector<std::uint32_t> recs_;
  std::size_t count_ = 0;
  std::size_t keySize_ = 0;
};

}  // namespace ntxcore
}  // namespace platform::db
