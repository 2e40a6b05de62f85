#pragma once
// The memo text dialog of the viewer ("Szöveg"): the whole text of a memo cell in a
// multi-line edit. OK answers the text exactly as edited; Cancel, Esc and the close box
// answer NIL.

#include <memory>
#include <optional>

#include "classlib/dialog/kvdialog.h"

namespace vexa2 {
class kvMLE;
class kvPushButton;
}  // namespace vexa2

namespace kerno {

class _MEMOBE : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _MEMOBE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  std::shared_ptr<vexa2::kvMLE> wmemo;
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem;

 protected:
  // Runs once the controls exist as objects, before their windows are made.
  virtual void controlsMade() {}
};

class MEMOBE : public _MEMOBE {
  PLATFORM_CLASS();

 public:
  MEMOBE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  // Ends the dialog: with the text for OK, without a result otherwise.
  void bezar(bool ok);

 protected:
  void controlsMade() override;
};

}  // namespace kerno
