#pragma once
// kvXSearchWin: the incremental-search strip under a grid, a static in the grid's parent
// showing the text typed so far. So far only what the grid's creation, binding, showing and
// hiding need: the strip's window, its picture and its text; the typing itself comes with the
// grid's keyboard handling.

#include <memory>
#include <optional>
#include <string>

#include "platform/gui/controls.h"

namespace vexa2::xgrid {

class kvXSearchWin : public platform::gui::VygStatic {
  PLATFORM_CLASS();

 public:
  // new(oBrowse, oOwner, aPos, aSize, aPresParam, lVisible): a strip of the grid's parent;
  // background {4, -34} and font "8.Arial" are added to the presentation parameters.
  kvXSearchWin(const platform::ObjectPtr& browse, platform::gui::WindowPtr parent, platform::gui::Point pos,
               platform::gui::Size size, platform::Value presParam = {}, bool visible = false);

  kvXSearchWin& Create() {
    create();
    return *this;
  }
  // Read and assign: the edit picture of the entry.
  std::string Picture(const std::optional<std::string>& picture = std::nullopt);
  // The text shown in the strip.
  kvXSearchWin& SetData(const std::string& text);
  const std::string& text() const { return cText; }

 private:
  std::weak_ptr<platform::Object> oBrowse;
  std::string cPicture;
  std::string cText;
};

}  // namespace vexa2::xgrid
