#pragma once
// Where a row of gathered moves is worked (see NtxImpl::putGatheredMoves, takeRow, putRow):
// the places of the row's old keys in the tree, and the entries of the pages built again
// over the row, each entry's bytes with a pointer to them in page order. How much room
// there is is this object's alone: the callers say how many entries of what size they
// need, never how large to make it.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxcache.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class RowRoom {
 public:
  // Where an old key of the row lies: its item and the page that holds it.
  struct Spot {
    std::uint8_t* item;
    std::uint32_t page;
  };
  // The places of a row's old keys, one for each of up to kGatherMax moves.
  Spot* spots() {
    if (spots_.empty()) spots_.resize(kGatherMax);
    return spots_.data();
  }

  // Room for n entries of entrySize bytes (an index's entry: record and key), what it held
  // before gone: entry(k) and pointers()[k] for k < n are good until the next call. (The
  // room grows at least by half at a time: rows of many sizes come one after another.)
  void entriesFor(std::size_t n, std::size_t entrySize) {
    entrySize_ = entrySize;
    if (pointers_.size() < n) pointers_.resize(std::max(n, pointers_.size() + pointers_.size() / 2));
    if (bytes_.size() < n * entrySize) bytes_.resize(std::max(n * entrySize, bytes_.size() + bytes_.size() / 2));
  }
  std::uint8_t* entry(std::size_t k) { return bytes_.data() + k * entrySize_; }
  const std::uint8_t** pointers() { return pointers_.data(); }

 private:
  std::vector<Spot> spots_;
  std::vector<std::uint8_t> bytes_;
  std::vector<const std::uint8_t*> pointers_;
  std::size_t entrySize_ = 0;
};

}  // namespace ntxcore
}  // namespace platform::db
