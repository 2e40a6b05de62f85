#include "platform/core/settings.h"

#include <map>
#include <mutex>

namespace platform {

namespace {
std::map<int, Value> defaults() {
  return {
      {set::Exact, false},  {set::Decimals, 2},  {set::Exclusive, false}, {set::Softseek, false},
      {set::Deleted, true}, {set::Console, false}, {set::Insert, false},  {set::Century, true},
  };
}
std::mutex g_mutex;
}  // namespace

static std::map<int, Value>& table() {
  static std::map<int, Value> t = defaults();
  return t;
}

Value Settings::get(int n) const {
  std::lock_guard lock(g_mutex);
  auto it = table().find(n);
  return it == table().end() ? Value() : it->second;
}

Value Settings::set(int n, Value value) {
  Value previous;
  {
    std::lock_guard lock(g_mutex);
    previous = table()[n];
    table()[n] = value;
  }
  return previous;
}

bool Settings::deleted() const { return get(set::Deleted).logicalOr(true); }
bool Settings::softseek() const { return get(set::Softseek).logicalOr(false); }
bool Settings::exclusive() const { return get(set::Exclusive).logicalOr(false); }
bool Settings::insert() const { return get(set::Insert).logicalOr(false); }
int Settings::decimals() const { return static_cast<int>(get(set::Decimals).numOr(2)); }

Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace platform
