#pragma once
// kvColStatic: the static control that shows an icon in a cell of a grid column and passes
// the mouse on to the grid, so that clicking an icon cell acts like clicking the cell.

#include <memory>

#include "platform/gui/controls.h"

namespace vexa2::xgrid {

class kvColStatic : public platform::gui::VygStatic {
  PLATFORM_CLASS();

 public:
  using VygStatic::VygStatic;

  // Mouse events are posted to the grid as events of its data area (2), at the point in
  // the grid's x and the data area's y; on an unfocused grid any but a left press or
  // motion only focuses the grid.
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  // A point of the static in the grid's x and its data area's y.
  platform::gui::Point AbsolutePos(platform::gui::Point p) const;

  std::weak_ptr<platform::Object> oBrowse;
};

}  // namespace vexa2::xgrid
