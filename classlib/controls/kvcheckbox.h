#pragma once
// kvCheckBox, the data-bound check box of the library: a platform check box holding a
// logical that takes part in its dialog's change state, validation, focus frame and key
// handling, joins an enclosing group box, and can be given its value, hidden and disabled
// before its window exists. The browses' check-box cell editors derive from it.

#include <optional>

#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/controls/ctrlhelpers.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kvCheckBox : public platform::gui::VygCheckBox, public kvParent, public kvTooltip, public kvEdit,
                   public ValidationHooks<kvCheckBox> {
  PLATFORM_CLASS();

 public:
  // Init: the platform's six construction arguments.
  kvCheckBox(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
             platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // Joins an enclosing group box, creates the window and applies what was set before:
  // the value (shown as unchanged, with no event), then the enable state.
  platform::gui::Window& create() override;
  kvCheckBox& Create() {
    create();
    return *this;
  }

  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override { Keyboard(key); }
  virtual void Keyboard(int key);

  // Shows a logical (post: announce a change through the selection event, default true;
  // changed: count it as a change even when the value is the same), or reloads through the
  // data link when the value is no logical. Before the window exists a logical is kept.
  platform::Value SetData(const platform::Value& value = {}, const platform::Value& post = {},
                          const platform::Value& changed = {});
  platform::Value SetValue(const platform::Value& value = {}, const platform::Value& post = {},
                           const platform::Value& changed = {}) {
    return SetData(value, post, changed);
  }
  // The shown value; with link (default) also written through the data link.
  bool GetData(const platform::Value& link = {});
  bool GetValue() { return GetData(false); }

  kvCheckBox& Show();
  kvCheckBox& Hide(bool keep = false);
  bool IsHidden() const { return lHidden; }
  bool Enable();
  bool Disable();
  kvCheckBox& SetFocus();
  bool Validate(const platform::Value& force = {});
  // A logical sets the change mark; the mark after the call.
  bool Changed(const platform::Value& set = {});

  // Access/assign pairs (argument lists as the by-name calls give them).
  bool AutoAccelerator(const platform::Value& on = {});
  bool KeyUp_Validate(const platform::Value& on = {});

  bool lHidden = false;
  std::optional<bool> lEnable;
  bool lAutoShortcut = true;
  bool lKeyUpVal = false;
  bool lSuspendValidate = false;

 private:
  // A setting group as parent takes the control from its construction.
  SettingGroupPresence presence_;
  bool exists() const { return Status() == 1; }
  // Enable or Disable: the window's state, and the frame in the default colour.
  bool switchTo(bool on);
  // The platform's change mark of the data part.
  bool changed_ = false;
};

// The class of kvCheckBox.
const platform::ClassInfo& KVCHECKBOX();

}  // namespace vexa2
