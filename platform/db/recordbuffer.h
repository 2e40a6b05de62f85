#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace platform::db {

// A work area's record: the bytes the area stands on, whether a change of them is under way
// (and whether it is an append's), the fields that change wrote (a bit a field, see
// FastKey::fieldBit) and the record as it was before it: what a failed change is undone
// to, and where the keys of fields only are read from as they were (see Order::oldLater).
// Where the bytes come from and where a change goes is the area's (WorkArea::load,
// RecordChange).
class RecordBuffer {
 public:
  // ---- the bytes ------------------------------------------------------------------------

  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  char& operator[](std::size_t i) { return bytes_[i]; }
  char operator[](std::size_t i) const { return bytes_[i]; }
  operator std::string_view() const { return bytes_; }
  // The bytes as a text, to be sized, filled or taken whole.
  std::string& bytes() { return bytes_; }
  const std::string& bytes() const { return bytes_; }

  // ---- the change -----------------------------------------------------------------------

  bool dirty() const { return dirty_; }
  bool appended() const { return appended_; }
  std::uint64_t touched() const { return touched_; }
  // The change wrote these fields.
  void touch(std::uint64_t fields) { touched_ |= fields; }
  // The record as it stands is the one before the change that begins.
  void keepBefore() {
    // (Of the same length but for the first change: the bytes copied, no library call.)
    if (before_.size() == bytes_.size()) std::memcpy(before_.data(), bytes_.data(), bytes_.size());
    else before_.assign(bytes_);
  }
  // A change begins: no field written yet.
  void beginChange() {
    touched_ = 0;
    dirty_ = true;
  }
  // A record appended, its blank bytes in place: its change is under way, with no record
  // before it, and its undo leaves it blank and deleted (as the record before it).
  void beginAppend() {
    before_ = bytes_;
    if (!before_.empty()) before_[0] = '*';
    appended_ = true;
    dirty_ = true;
  }
  // No change under way: the bytes are the record's (loaded, written, undone, or none).
  void settled() {
    dirty_ = false;
    appended_ = false;
  }
  // The change is forgotten (its record goes), whatever it was.
  void forgetChange() { dirty_ = false; }
  std::string& before() { return before_; }
  const std::string& before() const { return before_; }
  // The bytes back to the record before the change.
  void undo() { bytes_ = before_; }
  // The bytes and the record before the change trade places (and back).
  void swapWithBefore() { bytes_.swap(before_); }

  // ---- a field's write into a copy ------------------------------------------------------

  // A room of the record's length beside the bytes, for a write that may be refused half way
  // (a value its field cannot hold): the bytes are copied into it, written there, and trade
  // places with it once whole, else left, the record as it was. The room is kept from one
  // record to the next: no new record per write.
  std::string& spare() { return spare_; }

  // ---- kept for a while -----------------------------------------------------------------

  // The bytes and the change's state, to be put back (WorkArea::KeepRecord).
  struct Saved {
    std::string bytes;
    bool dirty, appended;
    std::uint64_t touched;
  };
  Saved save() const { return Saved{bytes_, dirty_, appended_, touched_}; }
  void restore(Saved&& s) {
    bytes_ = std::move(s.bytes);
    dirty_ = s.dirty;
    appended_ = s.appended;
    touched_ = s.touched;
  }

 private:
  std::string bytes_;
  bool dirty_ = false;
  bool appended_ = false;
  std::uint64_t touched_ = 0;
  std::string before_;
  std::string spare_;
};

}  // namespace platform::db
