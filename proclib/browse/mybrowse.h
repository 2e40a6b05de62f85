#pragma once
// myBrowse, the makers' grid over the class library's drawn grid. So far the least the file
// explorer needs: the grid over an array of rows with the makers' column descriptions, no
// column ordering, and a search that finds a row by the beginning of its first column.

#include "classlib/xbrowse/kvxbrowse.h"

namespace kerno {

class myBrowse : public vexa2::kvXBrowse {
  PLATFORM_CLASS();

 public:
  myBrowse(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
           platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // A column over a row element: {element, heading, type letter, length, decimals,
  // display width}; a five-element description shows the length as the display width.
  vexa2::XColumnPtr AddColumnA(const platform::Value& description);
};

const platform::ClassInfo& MYBROWSE();

}  // namespace kerno
