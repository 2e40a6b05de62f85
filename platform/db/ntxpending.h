#pragma once
// The keys an index opened alone gathers before it puts them in, in key order (see
// NtxImpl::pend): their room, their bound (each file's, and every file's of the process
// together) and their order. The keys' size is the caller's: the file's key size.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxcache.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class PendingKeys {
 public:
  // The first 16 bytes of a key big-endian (zeros past a shorter key), its record number,
  // and where the rest of a longer key lies.
  struct Key {
    std::uint64_t head0, head1;
    std::uint32_t recno, tail;
  };

  ~PendingKeys() { drop(); }

  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }

  // Room for one more key of ks bytes; false where the keys held must go in first (their
  // bound or the process's is met): the caller puts them in, which drops them, and asks again.
  bool reserve(std::size_t ks) {
    const std::size_t bytes = sizeof(Key) + tailOf(ks);
    if (keys_.capacity() == 0) {
      // Room for as many keys as the bound holds, taken from the system as they come.
      const std::size_t most = pendingBound / bytes + 1;
      keys_.reserveExactly(most);
      tails_.reserveExactly(most * tailOf(ks));
    } else if (keys_.size() == keys_.capacity()) {
      return false;  // (the bound was raised since the room was taken)
    }
    if (bytes_ + bytes > held_) {
      // The process's room, a MiB at a time (less when the bound is set smaller).
      const std::size_t step = std::min<std::size_t>(std::size_t{1} << 20, pendingBound);
      const bool full = bytes_ + bytes > pendingBound ||
                        g_pendingBytes.fetch_add(step, std::memory_order_relaxed) + step > 2 * pendingBound;
      if (!full) held_ += step;
      else {
        if (bytes_ + bytes <= pendingBound) g_pendingBytes.fetch_sub(step, std::memory_order_relaxed);
        if (!keys_.empty()) return false;
        if (bytes > held_) {
          g_pendingBytes.fetch_add(step, std::memory_order_relaxed);
          held_ += step;
        }
      }
    }
    return true;
  }

  // The key (ks bytes) after reserve() said yes.
  void add(const std::uint8_t* key, std::size_t ks, std::uint32_t recno) {
    const std::size_t tail = tailOf(ks);
    std::uint8_t head[16] = {};
    std::memcpy(head, key, std::min<std::size_t>(ks, 16));
    Key k{be64(head), be64(head + 8), recno, static_cast<std::uint32_t>(keys_.size())};
    if (tail) tails_.append(key + 16, tail);
    if (sorted_ && !keys_.empty()) {
      const Key& p = keys_.back();
      const int c = p.head0 != k.head0 ? (p.head0 < k.head0 ? -1 : 1)
                    : p.head1 != k.head1 ? (p.head1 < k.head1 ? -1 : 1)
                    : tail ? std::memcmp(tails_.data() + p.tail * tail, key + 16, tail) : 0;
      sorted_ = c < 0 || (c == 0 && p.recno <= recno);
    }
    keys_.push_back(k);
    bytes_ += sizeof(Key) + tail;
  }

  // Into key order, where they did not come so and are enough to be worth it.
  void sort(std::size_t ks) {
    if (sorted_ || keys_.size() < kPendingSortLeast) return;
    const std::size_t tail = tailOf(ks);
    const std::uint8_t* tails = tails_.data();
    std::sort(keys_.begin(), keys_.end(), [tails, tail](const Key& a, const Key& b) {
      if (a.head0 != b.head0) return a.head0 < b.head0;
      if (a.head1 != b.head1) return a.head1 < b.head1;
      if (tail)
        if (const int c = std::memcmp(tails + a.tail * tail, tails + b.tail * tail, tail)) return c < 0;
      return a.recno < b.recno;
    });
  }

  // Each key's bytes (ks of them, in key) and record, in the order they stand.
  template <class F>
  void forEach(std::size_t ks, F&& f) const {
    const std::size_t tail = tailOf(ks);
    std::uint8_t key[kNtxMaxKeySize + 16];
    for (const Key& k : keys_) {
      std::uint8_t head[16];
      wrBe64(head, k.head0);
      wrBe64(head + 8, k.head1);
      std::memcpy(key, head, std::min<std::size_t>(ks, 16));
      if (tail) std::memcpy(key + 16, tails_.data() + k.tail * tail, tail);
      f(static_cast<const std::uint8_t*>(key), k.recno);
    }
  }

  // keepRoom: the gathering goes on at once (its bound was met), so the keys' memory stays
  // for the next chunk; otherwise it goes back, since an index kept open after a large
  // append would hold its last chunk's room (up to 16 MiB) for nothing.
  void drop(bool keepRoom = false) {
    g_pendingBytes.fetch_sub(held_, std::memory_order_relaxed);
    held_ = 0;
    bytes_ = 0;
    keys_.clear();
    tails_.clear();
    if (!keepRoom) {
      keys_.release();
      tails_.release();
    }
    sorted_ = true;
  }

 private:
  static std::size_t tailOf(std::size_t ks) { return ks > 16 ? ks - 16 : 0; }
  static void wrBe64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<std::uint8_t>(v);
  }

  // (room for as many as the bound holds: see sys::RoomArray; a unit's keys, some
  // thousand, stay in the heap's memory below the middle room's size)
  static constexpr std::size_t kMiddleRoom = std::size_t{1} << 20;
  sys::RoomArray<Key, kMiddleRoom> keys_;
  sys::RoomArray<std::uint8_t, kMiddleRoom> tails_;
  std::size_t bytes_ = 0;  // the keys' bytes, counted in g_pendingBytes
  std::size_t held_ = 0;   // of g_pendingBytes, taken a MiB at a time
  bool sorted_ = true;     // gathered in key order already
};

}  // namespace ntxcore
}  // namespace platform::db
