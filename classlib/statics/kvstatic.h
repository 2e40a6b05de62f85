#pragma once
// kvStatic, the library's static control (every label of every form, and the base of most
// other controls): the platform static with the parent mixin, a font default, a hidden
// flag that tells a control hidden by the program from one hidden with its container, a
// per-control automatic-shortcut switch, right clicks passed on to the dialog area, joining
// a group box, and thin separator lines.
//
// kvArea is a kvStatic without behaviour of its own: the dialog's control registration
// passes over it, so it serves as a drawing surface inside another control.

#include <optional>
#include <string>

#include "classlib/controls/kvparent.h"
#include "platform/gui/controls.h"

namespace vexa2 {

// The platform's national default font (the font a designer's "8.Arial" stands for).
std::string nationalDefaultFont();
// Completes presentation parameters with the font: the first font entry that begins with
// "8.Arial" gets the national default font, a list without a font entry gets one appended
// (in place), and a value that is no array becomes a list holding only the font.
platform::Value completeStaticFont(platform::Value presParam);

class kvStatic : public platform::gui::VygStatic, public kvParent {
  PLATFORM_CLASS();

 public:
  kvStatic(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
           bool visible = true);

  // Creates the window (nothing when it exists): joins a group box, narrows a 4-pixel
  // line to 2, creates, then resolves the logical parent. Arguments given override what
  // the constructor was given.
  kvStatic& Create(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;
  // Only a created static is destroyed; the mixin then forgets parent and owner.
  void destroy() override;
  kvStatic& Destroy() {
    destroy();
    return *this;
  }

  // Hides; unless temporary (a container hiding its children), the program's mark is set.
  kvStatic& Hide(bool temporary = false);
  // Clears the mark and shows.
  kvStatic& Show();
  bool IsHidden() const { return lHidden; }
  // The switch before the call; a logical replaces it, anything else is ignored.
  bool AutoAccelerator(const platform::Value& on = {});

  // A right click at pos (own coordinates, an array {x, y}): passed on to the dialog area as
  // a right-button-down event in that area's coordinates; nothing on a tab page.
  virtual kvStatic& RbDown(const platform::Value& pos);
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

 protected:
  bool lHidden = false;
  bool lAutoShortcut = true;
};

class kvArea : public kvStatic {
  PLATFORM_CLASS();

 public:
  using kvStatic::kvStatic;
};

// The class tables.
const platform::ClassInfo& KVSTATIC();
const platform::ClassInfo& KVAREA();

}  // namespace vexa2
