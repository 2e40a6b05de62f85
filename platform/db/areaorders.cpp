/*
 * Edits the order list, keeping focus_ on the order that controls.
 */
#include "platform/db/areaorders.h"

#include "platform/db/areaorder.h"

namespace platform::db {

AreaOrders::AreaOrders() = default;
// Deleting the orders needs AreaOrder complete, as here.
AreaOrders::~AreaOrders() = default;

bool AreaOrders::add(std::unique_ptr<AreaOrder> o) {
  list_.push_back(std::move(o));
  if (focus_ != 0) return false;
  focusOn(count());
  return true;
}

void AreaOrders::remove(std::size_t i) {
  const int n = static_cast<int>(i) + 1;
  list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
  // Removing position 2 while 3 controls leaves focus_ 2, the same order.
  if (focus_ == n) focus_ = 0;
  else if (focus_ > n) --focus_;
  key_.reset();
}

void AreaOrders::clear() {
  list_.clear();
  focusOn(0);
}

}  // namespace platform::db
