#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {

class WorkArea;

// The entries of an order read once, each with the bytes of some fields of its record
// (WorkArea::copyOrder): for a task that looks up more keys than walking the whole order
// once costs, the index's pages and the records read from memory instead of the file.
class OrderCopy {
 public:
  std::size_t size() const { return stride_ == 0 ? 0 : rows_.size() / stride_; }
  // The entry a seek of key (not soft) would land on, by its place in the copy, or -1
  // where that seek finds nothing.
  long find(const Value& key) const;
  // The bytes of the n-th field asked for (from 0) of the entry at `at`.
  std::string_view field(long at, std::size_t n) const {
    const auto [offset, len] = fields_[n];
    return std::string_view(rows_).substr(static_cast<std::size_t>(at) * stride_ + offset, len);
  }

 private:
  friend class WorkArea;
  int keySize_ = 0, keyDecimals_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> fields_;  // within a row: offset, length
  std::string rows_;  // each entry: its key, then the fields' bytes
};

}  // namespace platform::db
