#pragma once
// The orders of an open table: their list (1-based positions; 0 is record order), the
// controlling one, the conditions of the next index creation, and the controlling key of the
// current record while it is known. Every change of the list or of the controlling order
// forgets that key; the area that owns them opens, builds and closes their files.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {

struct AreaOrder;
class WorkArea;

// ORDCONDSET: the conditions of the next index creation.
struct OrderCondition {
  std::string forText;
  Value forBlock;     // evaluated per record; compiled from forText when NIL
  bool all = true;
  Value whileBlock;   // build stops at the first record where it is .F.
  Value evalBlock;    // called every `interval` records (progress)
  long interval = 0;
  long start = 0;     // first record number (0: the top)
  long next = 0;      // at most this many records (0: all)
  long record = 0;    // only this record
  bool rest = false;  // from the current record
  bool descending = false;
  bool unique = false;
};

// Keys of one order have one length: copied over the bytes before, in their room.
// A key of up to 32 bytes (most are) as two words or two pairs of them that overlap, all
// loaded before any is stored: a walk copies one at every step, and the library's move
// costs more in its call than in its work.
[[gnu::always_inline]] inline void assignKey(std::string& to, std::string_view k) {
  const std::size_t n = k.size();
  if (to.size() != n) {
    to.assign(k.data(), n);
  } else if (n > 16 && n <= 32) {
    std::uint64_t a[2], b[2];
    std::memcpy(a, k.data(), 16);
    std::memcpy(b, k.data() + n - 16, 16);
    std::memcpy(to.data(), a, 16);
    std::memcpy(to.data() + n - 16, b, 16);
  } else if (n >= 8 && n <= 16) {
    std::uint64_t a, b;
    std::memcpy(&a, k.data(), 8);
    std::memcpy(&b, k.data() + n - 8, 8);
    std::memcpy(to.data(), &a, 8);
    std::memcpy(to.data() + n - 8, &b, 8);
  } else {
    std::memmove(to.data(), k.data(), n);
  }
}

// The key of the current record in the controlling order, when known. Its room stays
// when it is forgotten, so that a walk puts each record's key into the same bytes.
class KnownKey {
 public:
  explicit operator bool() const { return has_; }
  std::string& operator*() { return bytes_; }
  const std::string& operator*() const { return bytes_; }
  std::string* operator->() { return &bytes_; }
  const std::string* operator->() const { return &bytes_; }
  void reset() { has_ = false; }
  KnownKey& operator=(std::string_view k) {
    assignKey(bytes_, k);
    has_ = true;
    return *this;
  }
  KnownKey& operator=(std::string&& k) {
    bytes_.swap(k);
    has_ = true;
    return *this;
  }

 private:
  std::string bytes_;
  bool has_ = false;
};

class AreaOrders {
 public:
  using List = std::vector<std::unique_ptr<AreaOrder>>;
  AreaOrders();
  ~AreaOrders();
  AreaOrders(const AreaOrders&) = delete;
  AreaOrders& operator=(const AreaOrders&) = delete;

  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size(); }
  int count() const { return static_cast<int>(list_.size()); }
  std::unique_ptr<AreaOrder>& operator[](std::size_t i) { return list_[i]; }
  const std::unique_ptr<AreaOrder>& operator[](std::size_t i) const { return list_[i]; }
  List::iterator begin() { return list_.begin(); }
  List::iterator end() { return list_.end(); }
  List::const_iterator begin() const { return list_.begin(); }
  List::const_iterator end() const { return list_.end(); }

  // The controlling order's position (0: record order), and the order (null in record order).
  int focus() const { return focus_; }
  AreaOrder* focused() const { return focus_ >= 1 && focus_ <= count() ? list_[static_cast<std::size_t>(focus_ - 1)].get() : nullptr; }
  // The order at position n, 0 the controlling one; null where none stands there.
  AreaOrder* at(int n) const {
    if (n == 0) n = focus_;
    return n >= 1 && n <= count() ? list_[static_cast<std::size_t>(n - 1)].get() : nullptr;
  }
  // Order n (0: record order) controls from now.
  void focusOn(int n) {
    focus_ = n;
    key_.reset();
  }
  // The order goes to the end of the list; the first one added becomes the controlling
  // order (true then).
  bool add(std::unique_ptr<AreaOrder> o);
  // The order at i (0-based) goes; the controlling one's going leaves record order.
  void remove(std::size_t i);
  // Every order goes (their files closed or left by the caller), record order.
  void clear();

  // The conditions of the next index creation (orderCondSet), taken by it.
  void setCondition(const OrderCondition& c) { cond_ = c; }
  std::optional<OrderCondition> takeCondition() { return std::exchange(cond_, std::nullopt); }

  // A change of the area's current record begins: each order takes the key the record
  // has (a key of fields only is read later from the record as it was, where the change
  // reaches its fields).
  inline void keysBeforeChange(WorkArea& a);
  // The change's flush, the record written: each order whose key it moved has the move
  // made in its index, one call each (NtxFile::move where both keys are written straight
  // into the index's own room, else NtxFile::changeKey); the controlling key follows.
  inline void moveKeys(WorkArea& a);
  // The change was undone, or a record just appended stands in the buffer: no order keeps
  // a key of a change, and the controlling key is not known.
  // (The two above are defined in areaorders_change.h, this one in areaorder.h: inline,
  // they lie on every change and append.)
  inline void changeForgotten();

  // The controlling key of the current record.
  KnownKey& key() { return key_; }
  const KnownKey& key() const { return key_; }

 private:
  // One order's move of the change (moveKeys); readsRecord: asked of the first order that
  // needs it (-1 before).
  void moveKey(WorkArea& a, AreaOrder& o, bool focused, int& readsRecord);

  List list_;
  int focus_ = 0;
  std::optional<OrderCondition> cond_;
  KnownKey key_;
};

}  // namespace platform::db
