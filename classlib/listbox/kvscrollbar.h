#pragma once
// kvScrollBar, the platform scroll bar with the parent mixin and the library's hidden mark,
// for the tab pages and split panels that scroll their controls.

#include "classlib/controls/kvparent.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kvScrollBar : public platform::gui::VygScrollBar, public kvParent {
  PLATFORM_CLASS();

 public:
  kvScrollBar(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
              platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
              bool visible = true);
  platform::gui::Window& create() override;
  kvScrollBar& Show();
  // Unless temporary (a container hiding its children), the program's mark is set.
  kvScrollBar& Hide(bool temporary = false);
  bool IsHidden() const { return lHidden; }

  bool lHidden = false;
};

const platform::ClassInfo& KVSCROLLBAR();

}  // namespace vexa2
