#pragma once
// Selects the work area a column is bound to, by number or by alias, for the length of a
// scope and restores the caller's selection afterwards.

#include <memory>

#include "platform/core/value.h"
#include "platform/db/workspace.h"

namespace vexa2::xgrid {

class AreaSelect {
 public:
  explicit AreaSelect(const platform::Value& area) {
    if (area.isNumber() && area.num() > 0) select_ = std::make_unique<platform::db::AreaSelect>(int(area.num()));
    else if (area.isText()) select_ = std::make_unique<platform::db::AreaSelect>(area.text());
  }
  // Whether the area is selected now.
  bool ok() const { return select_ && select_->ok(); }

 private:
  std::unique_ptr<platform::db::AreaSelect> select_;
};

}  // namespace vexa2::xgrid
