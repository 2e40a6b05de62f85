#pragma once
// The records a table area has appended that the header does not count yet. Where nobody
// else can write the file (open exclusively, or under the file lock) they are kept here, a
// run of records after the count, until one write and one header update take them out (at
// commit, unlock or close, or when the room fills). A run written past the count already
// (a bulk append of an exclusive open without orders) is only remembered, by its first
// record and how many, until the next spill counts it.
//
// Inline throughout: every append, every load and every flush asks.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::db {

class AppendedRecords {
 public:
  // ---- kept, not written yet ----------------------------------------------------------
  std::uint32_t keptCount() const { return count_; }
  // The first and last record kept (while keptCount() > 0).
  std::uint32_t first() const { return first_; }
  std::uint32_t last() const { return first_ + count_ - 1; }
  // The kept records' bytes, one after the other.
  std::size_t size() const { return bytes_.size(); }
  const char* data() const { return bytes_.data(); }
  // The room of kept record recno (records of len bytes), else none.
  char* at(std::uint32_t recno, std::size_t len) {
    return count_ > 0 && recno >= first_ && recno - first_ < count_ ? bytes_.data() + std::size_t(recno - first_) * len
                                                                    : nullptr;
  }
  // A blank record kept as record n, after those kept (n the first where there are none).
  void addBlank(std::uint32_t n, std::size_t len) {
    if (count_ == 0) first_ = n;
    bytes_.append(len, ' ');
    ++count_;
  }
  // n whole records of the caller's kept after those kept, the first of them record
  // firstIfNone where none are kept: without any, the caller's bytes become the room, never
  // copied. records is left empty.
  void take(std::string& records, std::uint32_t n, std::uint32_t firstIfNone) {
    if (count_ == 0) {
      first_ = firstIfNone;
      bytes_.swap(records);
    } else {
      bytes_.append(records);
    }
    records.clear();
    count_ += n;
  }
  // The room back to the caller once the kept records went out (both empty then).
  void giveRoom(std::string& records) { bytes_.swap(records); }

  // ---- written past the count ---------------------------------------------------------
  std::uint32_t pastCount() const { return pastCount_; }
  std::uint32_t pastLast() const { return pastFirst_ + pastCount_ - 1; }
  // n records written past the count from record first on, after those written so before.
  void wrotePast(std::uint32_t first, std::uint32_t n) {
    if (pastCount_ == 0) pastFirst_ = first;
    pastCount_ += n;
  }
  // Those written past the count are counted now.
  void pastCounted() { pastCount_ = 0; }

  // ---- both ---------------------------------------------------------------------------
  bool empty() const { return count_ == 0 && pastCount_ == 0; }
  // The first and last record not counted, of either kind (while !empty()).
  std::uint32_t uncountedFirst() const { return pastCount_ > 0 ? pastFirst_ : first_; }
  std::uint32_t uncountedLast() const { return count_ > 0 ? last() : pastLast(); }
  // Forgets them all (the room kept for the next ones).
  void clear() {
    bytes_.clear();
    count_ = pastCount_ = 0;
  }

 private:
  std::string bytes_;
  std::uint32_t first_ = 0, count_ = 0;
  std::uint32_t pastFirst_ = 0, pastCount_ = 0;
};

}  // namespace platform::db
