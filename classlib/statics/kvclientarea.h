#pragma once
// kvClientArea, the window a dialog puts between its drawing area and its controls: the
// controls live in it, the dialog scrolls by moving it, and the parent mixin treats it as
// transparent. A click on an empty part gives the dialog the focus; a move mode drags a
// frame that stands for the dialog and moves the dialog when the button is released.

#include "classlib/controls/kvparent.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kvClientArea : public platform::gui::VygStatic, public kvParent {
  PLATFORM_CLASS();

 public:
  kvClientArea(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
               bool visible = true);

  // Nothing when it exists; otherwise creates the window and resolves the parent (the dialog).
  kvClientArea& Create();
  platform::gui::Window& create() override { return Create(); }
  void destroy() override;
  // Events before creation are dropped; a left click focuses the dialog; the move mode
  // drags the frame and moves the dialog; every event then reaches the platform static.
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  // Move mode: whoever starts it sets aMPos and oMoveFrame and captures the mouse.
  bool lMove = false;
  platform::gui::WindowPtr oMoveFrame;
  platform::Value aMPos;
};

// The class table of kvClientArea.
const platform::ClassInfo& KVCLIENTAREA();

}  // namespace vexa2
