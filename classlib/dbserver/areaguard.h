#pragma once
// Selects a work area for the lifetime of the guard and the previous one again afterwards,
// also when the step in between throws.

#include "platform/db/dbfuncs.h"

namespace vexa2 {

class AreaGuard {
 public:
  explicit AreaGuard(int area) : previous_(platform::db::DBSELECTAREA(area)) {}
  ~AreaGuard() { platform::db::DBSELECTAREA(previous_); }
  AreaGuard(const AreaGuard&) = delete;
  AreaGuard& operator=(const AreaGuard&) = delete;

 private:
  int previous_;
};

// The current area's client notifications, suspended for the guard's lifetime (and resumed
// in that area also when another one is current by then).
class QuietArea {
 public:
  QuietArea() : area_(platform::db::SELECT()) { platform::db::DBSUSPENDNOTIFICATIONS(); }
  ~QuietArea() {
    const int now = platform::db::DBSELECTAREA(area_);
    platform::db::DBRESETNOTIFICATIONS();
    platform::db::DBSELECTAREA(now);
  }
  QuietArea(const QuietArea&) = delete;
  QuietArea& operator=(const QuietArea&) = delete;

 private:
  int area_;
};

}  // namespace vexa2
