// A point and a size in a drawing plane, in whatever unit the plane counts (pixels of a
// window, 0.1 mm of a page); windows and presentation spaces share them.
#pragma once

namespace platform {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double w = 0;
  double h = 0;
  bool operator==(const Size&) const = default;
};

}  // namespace platform
