#pragma once
// kvBaseDialog, the platform dialog joined with the parent and resize mixin. It remembers
// where the dialog window and its drawing area stood, and how large they were, right after
// creation (the application window passes them again after its first show), and keeps a
// free Cargo slot for the using code (every object has one).

#include <optional>

#include "classlib/controls/kvparent.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kvBaseDialog : public platform::gui::VygDialog, public kvParent {
  PLATFORM_CLASS();

 public:
  kvBaseDialog(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
               bool visible = true);

  // Creates the platform dialog, resolves parent and owner, then takes the four measures.
  // Nothing when the dialog exists.
  kvBaseDialog& Create(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                       std::optional<platform::gui::Point> pos = std::nullopt,
                       std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                       std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;
  // The platform dialog's destroy, then the mixin forgets parent and owner; the measures stay.
  void destroy() override;

  // Each: an array {a, b} replaces the measure; a copy of the measure after that (NIL
  // before creation).
  platform::Value OriginalDrawPos(const platform::Value& v = {});
  platform::Value OriginalDrawSize(const platform::Value& v = {});
  platform::Value OriginalWinPos(const platform::Value& v = {});
  platform::Value OriginalWinSize(const platform::Value& v = {});

 protected:
  platform::Value aOrgDrawPos, aOrgDrawSize, aOrgWinPos, aOrgWinSize;
};

// The class table of kvBaseDialog.
const platform::ClassInfo& KVBASEDIALOG();

}  // namespace vexa2
