#pragma once
// Where a text starts inside a cell of a drawn grid column: the cell runs from x for width
// pixels; alignment 2 puts the text's end at the cell's right edge, 1 centres it about the
// middle (whole pixels), anything else starts it at the left edge.

#include <cmath>
#include <string>

#include "platform/gui/drawing.h"

namespace vexa2::xgrid {

inline double placeText(const platform::gui::PresSpace& ps, const std::string& text, double x, double width,
                        int alignment) {
  if (alignment != 1 && alignment != 2) return x;
  const auto box = ps.queryTextBox(text);
  const double textWidth = box[2].x - box[0].x;
  if (alignment == 2) return x + width - textWidth;
  return std::floor(x + width / 2) - std::floor(textWidth / 2);
}

}  // namespace vexa2::xgrid
