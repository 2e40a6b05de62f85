#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/core/value.h"

namespace platform::db {

namespace scope {
inline constexpr int Top = 1;
inline constexpr int Bottom = 2;
inline constexpr int Both = 255;
}  // namespace scope

// An order's scopes: the top and bottom values set, and the keys they come to in the
// order's own key form, which every walk, count and seek of the order compares its entries
// with. A NIL value sets no scope on that side.
class OrderScope {
 public:
  // kind: scope::Top, scope::Bottom or scope::Both; key: v as the order's seek key (none
  // for NIL).
  void set(int kind, const Value& v, const std::optional<std::string>& key) {
    if (kind == scope::Top || kind == scope::Both) {
      topValue_ = v;
      top_ = key;
    }
    if (kind == scope::Bottom || kind == scope::Both) {
      bottomValue_ = v;
      bottom_ = key;
    }
  }
  const Value& value(int kind) const { return kind == scope::Bottom ? bottomValue_ : topValue_; }
  const std::optional<std::string>& top() const { return top_; }
  const std::optional<std::string>& bottom() const { return bottom_; }
  // Where a key stands: -1 before the top scope, 1 past the bottom one, 0 within (the
  // scope's key compared with as many of the key's first bytes).
  int side(const std::string& key) const {
    if (top_ && key.compare(0, top_->size(), *top_) < 0) return -1;
    if (bottom_ && key.compare(0, bottom_->size(), *bottom_) > 0) return 1;
    return 0;
  }

 private:
  Value topValue_, bottomValue_;
  std::optional<std::string> top_, bottom_;
};

}  // namespace platform::db
