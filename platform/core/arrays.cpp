/*
 * Implements the array functions on the vector that a Value shares by reference, so a change made
 * here shows through every Value holding that array. Functions that take a start and a count turn
 * them into a 0-based half-open range first, and then work by index. Calls into a code block may
 * change the array being walked, so the loops that call one recheck the size or work on a copy.
 */
#include "platform/core/arrays.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/errorsys.h"
#include "platform/core/operators.h"

namespace platform {

namespace {

// An array larger than this is a mistake (a runaway size), not data.
constexpr long kMaxElements = 16L * 1024 * 1024;

[[noreturn]] void boundError(const Value& a, long pos, const char* operation) {
  ErrorObject e;
  e.genCode = gen::BoundError;
  e.subSystem = "BASE";
  e.subCode = 1132;
  e.description = "Bound error: array access";
  e.operation = operation;
  e.args = Value::array({a, Value(pos)});
  raise(e);  // the handler may log or break; the access cannot go on either way
  throw RuntimeError(e);
}

// The 0-based half-open range [first, last) that start and count select.
std::pair<std::size_t, std::size_t> range(const std::vector<Value>& v, long start, long count) {
  // Count is compared with what remains rather than added to start, so a huge count cannot
  // overflow. With 5 elements, start 2 and count 3 give [1, 4), while start 4 and count 9 give [3,
  // 5). A start below 1 becomes 1 without shortening count.
  long len = static_cast<long>(v.size());
  if (start < 1) start = 1;
  if (start > len || count == 0) return {0, 0};
  long end = (count < 0 || count > len - start + 1) ? len : start - 1 + count;
  return {static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end)};
}

// Stable merge sort whose loops are all bounded, so that any comparison result is safe.
template <class Before>
void mergeSort(std::vector<Value>& v, Before before) {
  std::vector<Value> tmp(v.size());
  for (std::size_t width = 1; width < v.size(); width *= 2) {
    for (std::size_t lo = 0; lo < v.size(); lo += 2 * width) {
      std::size_t mid = std::min(lo + width, v.size());
      std::size_t hi = std::min(lo + 2 * width, v.size());
      // The right run's element goes first only when before says so; a tie takes the left one,
      // which keeps the sort stable. A last run without a partner has mid equal to hi and is
      // copied as it is, so tmp is complete before the swap.
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = before(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    v.swap(tmp);
  }
}

// Kinds are compared first, so the text "1" never matches the number 1. Texts must agree in full:
// "AB" does not match "ABC".
bool sameExact(const Value& x, const Value& y) {
  if (x.kind() != y.kind()) return false;
  if (x.isText()) return x.text() == y.text();
  return x.identical(y);
}

Value cloneArray(const Value& a, std::unordered_map<const ArrayData*, Value>& done) {
  const ArrayData* src = a.arrayPtr().get();
  if (auto it = done.find(src); it != done.end()) return it->second;
  Value copy = Value::array();
  // The copy is recorded before its elements are visited, so an array that contains itself finds
  // its own copy here instead of recursing without end.
  done.emplace(src, copy);
  auto& out = copy.items();
  out.reserve(src->items.size());
  for (const Value& item : src->items) out.push_back(item.isArray() ? cloneArray(item, done) : item);
  return copy;
}

}  // namespace

Value& aItem(const Value& a, long pos) {
  auto& v = a.items();
  if (pos < 1 || pos > static_cast<long>(v.size())) boundError(a, pos, "array access");
  return v[static_cast<std::size_t>(pos - 1)];
}

long aLen(const Value& a) { return static_cast<long>(a.items().size()); }

Value AADD(const Value& a, Value v) {
  a.items().push_back(v);
  return v;
}

Value ASIZE(const Value& a, long n) {
  auto& v = a.items();
  // Checked before resizing, so a refused size leaves the array as it was. A negative n empties
  // it.
  if (n > kMaxElements) boundError(a, n, "ASIZE");
  v.resize(static_cast<std::size_t>(std::max(0L, n)));
  return a;
}

Value AINS(const Value& a, long pos) {
  auto& v = a.items();
  if (pos >= 1 && pos <= static_cast<long>(v.size())) {
    // The rotation brings the last element to pos, where NIL then overwrites it: A B C D with pos
    // 2 becomes A D B C, then A NIL B C.
    std::rotate(v.begin() + (pos - 1), v.end() - 1, v.end());
    v[static_cast<std::size_t>(pos - 1)] = Value();
  }
  return a;
}

Value ADEL(const Value& a, long pos) {
  auto& v = a.items();
  if (pos >= 1 && pos <= static_cast<long>(v.size())) {
    // The removed element is rotated to the end and cleared there: A B C D with pos 2 becomes A C
    // D B, then A C D NIL.
    std::rotate(v.begin() + (pos - 1), v.begin() + pos, v.end());
    v.back() = Value();
  }
  return a;
}

long ASCAN(const Value& a, const Value& what, long start, long count) {
  // Read the size afresh on every step: a block may change the array.
  auto [first, last] = range(a.items(), start, count);
  for (std::size_t i = first; i < last && i < a.items().size(); ++i) {
    // A copy, because a reference into the vector would dangle if the block resized the array.
    Value item = a.items()[i];
    bool hit = what.isBlock() ? what(item, static_cast<long>(i + 1)).logicalOr(false)
                              : sameExact(item, what);
    if (hit) return static_cast<long>(i + 1);
  }
  return 0;
}

Value ASORT(const Value& a, long start, long count, const Value& block) {
  auto [first, last] = range(a.items(), start, count);
  if (last - first < 2) return a;
  // Sort a copy, so that a block that fails or changes the array leaves it whole.
  std::vector<Value> part(a.items().begin() + static_cast<long>(first),
                          a.items().begin() + static_cast<long>(last));
  if (block.isBlock()) {
    mergeSort(part, [&](const Value& x, const Value& y) { return block(x, y).logicalOr(false); });
  } else {
    mergeSort(part, [](const Value& x, const Value& y) { return orderCompare(x, y) < 0; });
  }
  auto& v = a.items();
  // If the block shrank the array below the sorted range, the result is dropped rather than
  // written past the end.
  if (v.size() >= last) std::move(part.begin(), part.end(), v.begin() + static_cast<long>(first));
  return a;
}

Value ACLONE(const Value& a) {
  std::unordered_map<const ArrayData*, Value> done;
  return cloneArray(a, done);
}

Value AEVAL(const Value& a, const Value& block, long start, long count) {
  auto [first, last] = range(a.items(), start, count);
  for (std::size_t i = first; i < last && i < a.items().size(); ++i) {
    Value item = a.items()[i];
    block(item, static_cast<long>(i + 1));
  }
  return a;
}

Value AFILL(const Value& a, const Value& v, long start, long count) {
  auto [first, last] = range(a.items(), start, count);
  // When v is an array, the filled slots all refer to that one array, not to copies of it.
  for (std::size_t i = first; i < last; ++i) a.items()[i] = v;
  return a;
}

}  // namespace platform
