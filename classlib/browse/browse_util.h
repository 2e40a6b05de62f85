#pragma once
// Small helpers the classic browse's files share.

#include <optional>

#include "platform/core/error.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"

namespace vexa2 {

// Selects a work area for the time of a scope when one is given (above 0); the area
// selected before comes back at its end.
class InArea {
 public:
  explicit InArea(int area) {
    if (area > 0) sel_.emplace(area);
  }

 private:
  std::optional<platform::db::AreaSelect> sel_;
};

// Appends a blank record to the selected work area, without a retry: whether it was added (a
// network error, or a table another workstation holds, leaves it out).
inline bool appendedBlank() {
  try {
    platform::db::DBAPPEND();
    return !platform::db::NETERR();
  } catch (const platform::RuntimeError&) {
    return false;
  }
}

}  // namespace vexa2
