#pragma once
// The records a table area keeps back under the file lock, with their images from before the
// lock: one record of the table's length per record number, all of them in one block of
// bytes (the images before in another, at the same places), found through an open-addressing
// table of record numbers. A charging run keeps every day line of the month here until the
// unlock, so that one change costs no allocation and no walk of a tree.
//
// Read like a std::map<std::uint32_t, std::string> of them: find/end, begin/end over entries
// {first = record number, second = the bytes}, in the order they came (eachByRecno: in
// record number order). A view of the bytes holds until the next put or clear.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/stepcode.h"

namespace platform::db {

class KeptRecords {
 public:
  struct Entry {
    std::uint32_t first;
    std::string_view second;
  };

  class iterator {
   public:
    iterator(const KeptRecords* k, std::size_t i) : k_(k), i_(i) {}
    const Entry& operator*() const {
      e_ = k_->entryAt(i_);
      return e_;
    }
    const Entry* operator->() const { return &**this; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const KeptRecords* k_;
    std::size_t i_;
    mutable Entry e_{};
  };

  bool empty() const { return recnos_.empty(); }
  std::size_t size() const { return recnos_.size(); }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, recnos_.size()}; }
  iterator find(std::uint32_t n) const {
    // Most numbers asked for are of records not kept (a walk over lines not changed yet):
    // their clear bit answers without a look at the table, whose cells for a large lock
    // lie far apart in memory and cost a trip to main memory at nearly every record.
    if (n < kMarkedBelow && !marked(n)) {
      // A record read under a large lock is mostly one about to change (a day line the run
      // finalises): the cell its change takes is fetched meanwhile, so that the change finds
      // it at hand. (A table of a few thousand cells stays in the cache anyway.)
      if (table_.size() >= kFarCells) __builtin_prefetch(&table_[hash(n) & (table_.size() - 1)], 1);
      return end();
    }
    const std::size_t at = slotOf(n);
    return at == kNone ? end() : iterator(this, at);
  }

  // Keeps rec as record n (every record of one length); replace = false keeps what n holds
  // already, if anything.
  void put(std::uint32_t n, std::string_view rec, bool replace) {
    const std::size_t i = cellFor(n, rec.size());
    if (i == kNone) {
      add(n, rec, rec, false);
    } else if (replace) {
      std::memcpy(recordAt(i), rec.data(), len_);
    }
  }

  // A change of record n: now is kept as the record, and was as what it held before the
  // first change (kept from the first change on; eachWas walks them). One walk of the cells
  // for both images.
  void putChange(std::uint32_t n, std::string_view was, std::string_view now) {
    const std::size_t i = cellFor(n, now.size());
    if (i == kNone) {
      add(n, now, was, true);
      return;
    }
    std::memcpy(recordAt(i), now.data(), len_);
    if (!hasWas_[i]) {
      std::memcpy(wasAt(i), was.data(), len_);
      hasWas_[i] = 1;
      ++wasCount_;
    }
  }

  // Records some change kept its image from before for (putChange).
  bool hasWas() const { return wasCount_ > 0; }
  // Calls f(record number, image before the first change) for those, in the order they came.
  template <class F>
  void eachWas(F f) const {
    if (wasCount_ == 0) return;
    for (std::size_t i = 0; i < recnos_.size(); ++i)
      if (hasWas_[i]) f(recnos_[i], std::string_view(wasAt(i), len_));
  }

  void clear() {
    if (recnos_.size() < marks_.size()) {
      for (const std::uint32_t n : recnos_)
        if (n < kMarkedBelow) marks_[n >> 6] &= ~(std::uint64_t{1} << (n & 63));
    } else {
      std::fill(marks_.begin(), marks_.end(), 0);
    }
    recnos_.clear();
    hasWas_.clear();
    wasCount_ = 0;
    sorted_ = true;
    // A large table from a large lock goes, rather than be wiped at every small one; its
    // size is kept for the next lock that grows as large (grow).
    if (table_.size() > 4096) {
      peak_ = table_.size();
      table_ = {};
    } else {
      std::fill(table_.begin(), table_.end(), Cell{});
    }
  }

  // Calls f(record number, bytes) for every entry in record number order (records written
  // in runs), leaving the entries where they are: they are cleared right after, mostly.
  template <class F>
  void eachByRecno(F f) const {
    if (sorted_) {
      for (std::size_t i = 0; i < recnos_.size(); ++i) f(recnos_[i], entryAt(i).second);
      return;
    }
    // Mostly the entries came in rising runs (a person's day lines, one person after the
    // other): those runs put in order, where none overlaps the next, are the whole order.
    runs_.clear();
    for (std::size_t i = 0; i < recnos_.size();) {
      const std::size_t start = i;
      while (++i < recnos_.size() && recnos_[i] > recnos_[i - 1]) {
      }
      runs_.push_back({recnos_[start], static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i)});
    }
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    bool apart = true;
    for (std::size_t r = 1; r < runs_.size() && apart; ++r) apart = recnos_[runs_[r - 1].end - 1] < runs_[r].first;
    if (apart) {
      for (const Run& r : runs_)
        for (std::uint32_t i = r.start; i < r.end; ++i) f(recnos_[i], entryAt(i).second);
      return;
    }
    // Numbers close together (a batch's day lines of a table's stretch): each entry put at
    // its number's place, in one pass, instead of sorted.
    const auto [lo, hi] = std::minmax_element(recnos_.begin(), recnos_.end());
    if (const std::size_t span = std::size_t{*hi} - *lo + 1; span <= 4 * recnos_.size()) {
      place_.assign(span, kNoEntry);
      for (std::size_t i = 0; i < recnos_.size(); ++i) place_[recnos_[i] - *lo] = static_cast<std::uint32_t>(i);
      for (const std::uint32_t i : place_)
        if (i != kNoEntry) f(recnos_[i], entryAt(i).second);
      return;
    }
    // Record number and entry in one word: plain numbers sorted, no lookups while sorting.
    order_.resize(recnos_.size());
    for (std::size_t i = 0; i < recnos_.size(); ++i) order_[i] = std::uint64_t{recnos_[i]} << 32 | i;
    std::sort(order_.begin(), order_.end());
    for (const std::uint64_t v : order_) {
      const auto i = static_cast<std::size_t>(v & 0xFFFFFFFFu);
      f(recnos_[i], entryAt(i).second);
    }
  }

 private:
  static constexpr std::size_t kNone = ~std::size_t(0);
  struct Cell {
    std::uint32_t recno = 0;  // 0: free (record numbers start at 1)
    std::uint32_t slot = 0;
  };

  // The entry of n, or kNone with table_[free_] the free cell it goes to (room for it made).
  // One walk of the cells finds either.
  PLATFORM_CHARGE_CODE_INLINE(keptCell) std::size_t cellFor(std::uint32_t n, std::size_t len) {
    if ((recnos_.size() + 1) * 2 > table_.size()) grow();
    const std::size_t mask = table_.size() - 1;
    std::size_t h = hash(n) & mask;
    for (; table_[h].recno != 0; h = (h + 1) & mask)
      if (table_[h].recno == n) return table_[h].slot;
    if (recnos_.empty() && len != len_) {
      // Another length (a first entry): rooms of the new one.
      len_ = len;
      chunks_.clear();
      perChunk_ = 0;
      while ((len_ << (perChunk_ + 1)) <= kChunkBytes) ++perChunk_;
    }
    free_ = h;
    return kNone;
  }
  // A new entry n in the free cell cellFor found.
  PLATFORM_CHARGE_CODE_INLINE(keptAdd) void add(std::uint32_t n, std::string_view rec, std::string_view was, bool withWas) {
    if (!recnos_.empty() && n < recnos_.back()) sorted_ = false;
    table_[free_] = {n, static_cast<std::uint32_t>(recnos_.size())};
    recnos_.push_back(n);
    if (n < kMarkedBelow) {
      if ((n >> 6) >= marks_.size()) marks_.resize(std::max<std::size_t>((n >> 6) + 1, marks_.size() * 2), 0);
      marks_[n >> 6] |= std::uint64_t{1} << (n & 63);
    }
    const std::size_t i = recnos_.size() - 1;
    if ((i >> perChunk_) == chunks_.size()) chunks_.emplace_back(len_ << perChunk_);
    std::memcpy(recordAt(i), rec.data(), len_);
    std::memcpy(wasAt(i), was.data(), len_);  // every entry has its room for one
    hasWas_.push_back(withWas ? 1 : 0);
    wasCount_ += withWas ? 1 : 0;
  }

  Entry entryAt(std::size_t i) const { return {recnos_[i], std::string_view(recordAt(i), len_)}; }
  // Entry i's record and its image from before, in the chunk of its number: a chunk holds
  // 2^perChunk_ entries of each, so that growing never copies what is kept.
  char* recordAt(std::size_t i) const {
    return chunks_[i >> perChunk_].records.get() + (i & ((std::size_t{1} << perChunk_) - 1)) * len_;
  }
  char* wasAt(std::size_t i) const {
    return chunks_[i >> perChunk_].was.get() + (i & ((std::size_t{1} << perChunk_) - 1)) * len_;
  }
  // Eight neighbouring record numbers share one run of eight cells (a cache line), the runs
  // spread over the table: a person's day lines, kept and read back one after the other,
  // then touch a few lines of memory instead of one apiece, which in a batch's table of
  // hundreds of thousands of records each cost a trip to main memory.
  static std::size_t hash(std::uint32_t n) {
    return static_cast<std::size_t>(((n >> 3) * 2654435761u) << 3 | (n & 7u));
  }
  std::size_t slotOf(std::uint32_t n) const {
    if (table_.empty()) return kNone;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t h = hash(n) & mask;; h = (h + 1) & mask) {
      if (table_[h].recno == n) return table_[h].slot;
      if (table_[h].recno == 0) return kNone;
    }
  }
  void place(std::uint32_t n, std::uint32_t slot) {
    const std::size_t mask = table_.size() - 1;
    std::size_t h = hash(n) & mask;
    while (table_[h].recno != 0) h = (h + 1) & mask;
    table_[h] = {n, slot};
  }
  void grow() {
    std::vector<Cell> old;
    old.swap(table_);
    // Doubling from a small table, as a lock mostly keeps a few records; one that comes to
    // a part of the last large lock's (a charging run's next batch) takes that size at
    // once, instead of placing every entry again at each doubling on the way.
    std::size_t cells = std::max<std::size_t>(64, old.size() * 2);
    if (peak_ > cells && (recnos_.size() + 1) * 64 >= peak_) cells = peak_;
    table_.assign(cells, Cell{});
    for (const Cell& c : old)
      if (c.recno != 0) place(c.recno, c.slot);
  }

  // One bit per record number below kMarkedBelow: set while the number is kept (find's
  // first question; the table answers above it). At most 4 MiB of bits, as large as the
  // highest number kept asks for, and kept through a clear, which wipes only its entries'.
  static constexpr std::uint32_t kMarkedBelow = std::uint32_t{1} << 25;
  static constexpr std::size_t kFarCells = std::size_t{1} << 15;  // 256 KiB of cells
  bool marked(std::uint32_t n) const { return (n >> 6) < marks_.size() && (marks_[n >> 6] >> (n & 63) & 1) != 0; }
  std::vector<std::uint64_t> marks_;

  std::vector<std::uint32_t> recnos_;  // entry i's record number
  // The entries' bytes, in chunks of about kChunkBytes (pages get memory as they fill); kept
  // through a clear for the next hold, as a string keeps its room.
  static constexpr std::size_t kChunkBytes = std::size_t{256} << 10;
  struct Chunk {
    explicit Chunk(std::size_t bytes) : records(new char[bytes]), was(new char[bytes]) {}
    std::unique_ptr<char[]> records;  // entry records
    std::unique_ptr<char[]> was;      // and their images from before their first change
  };
  std::vector<Chunk> chunks_;
  unsigned perChunk_ = 0;              // log2 of the entries a chunk holds
  std::vector<std::uint8_t> hasWas_;   // 1: entry i has its image from before
  std::size_t wasCount_ = 0;
  std::size_t free_ = 0;               // the free cell cellFor found last
  std::size_t len_ = 0;
  std::vector<Cell> table_;  // a power of two of cells, at most half used
  std::size_t peak_ = 0;     // the cells of the last large table a clear let go (a power of two)
  bool sorted_ = true;  // the entries came in rising record numbers
  // eachByRecno's, kept for the next: the rising runs of entries (first record number,
  // entries [start, end)), or every entry's record number and place.
  struct Run {
    std::uint32_t first, start, end;
  };
  mutable std::vector<Run> runs_;
  mutable std::vector<std::uint64_t> order_;
  static constexpr std::uint32_t kNoEntry = ~std::uint32_t(0);
  mutable std::vector<std::uint32_t> place_;  // entry at each number from the least, or kNoEntry
};

}  // namespace platform::db
