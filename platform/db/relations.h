#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {

class WorkArea;
class Workspace;

// A work area's relations into child areas: each child positioned by a key of the parent's
// record (numbered from 1 in the order they were set).
class Relations {
 public:
  struct Relation {
    int child = 0;
    Value keyBlock;
    std::string keyText;
  };
  // Replaces them all unless additive.
  void set(Relation r, bool additive) {
    if (!additive) list_.clear();
    list_.push_back(std::move(r));
  }
  void clear() { list_.clear(); }
  bool empty() const { return list_.empty(); }
  int count() const { return static_cast<int>(list_.size()); }
  // The child area of relation n (0 when none).
  int child(int n) const { return n < 1 || n > count() ? 0 : list_[static_cast<std::size_t>(n - 1)].child; }
  std::string text(int n) const {
    return n < 1 || n > count() ? std::string() : list_[static_cast<std::size_t>(n - 1)].keyText;
  }
  void dropTo(int childArea) {
    list_.erase(std::remove_if(list_.begin(), list_.end(), [&](const Relation& r) { return r.child == childArea; }),
                list_.end());
  }
  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }
  // After every move of the parent: each child (an area of ws, never the parent itself)
  // stands on the record its key names, found by a seek in the child's controlling order
  // or as a record number; with the parent past the end, on its own phantom record,
  // nothing found.
  void moveChildren(Workspace* ws, WorkArea& parent) const;

 private:
  std::vector<Relation> list_;
};

}  // namespace platform::db
