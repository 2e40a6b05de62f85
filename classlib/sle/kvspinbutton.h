#pragma once
// kvSpinButton, the library's numeric field with up and down arrows: a platform spin button
// that takes part in the forms' machinery like every edit control. Its range, its value and
// its enabled state may be set before the window exists; Create applies them. Edits are
// reported to the form's change state, the focus frame is painted, the post-validate block
// runs when the field is left and the form's keyboard block after the field's own keys.

#include <optional>

#include "classlib/controls/ctrlhelpers.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kvSpinButton : public platform::gui::VygSpinButton, public kvParent, public kvTooltip, public kvEdit,
                     public ValidationHooks<kvSpinButton> {
  PLATFORM_CLASS();

 public:
  kvSpinButton(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
               bool visible = true);

  platform::gui::Window& create() override;
  kvSpinButton& Create() {
    create();
    return *this;
  }
  // Only both bounds as numbers are taken; the minimum becomes the value.
  kvSpinButton& SetNumLimits(const platform::Value& min, const platform::Value& max);
  platform::Value SetData(const platform::Value& value = {}) override { return SetData(value, {}, {}); }
  platform::Value SetData(const platform::Value& value, const platform::Value& notify,
                          const platform::Value& changed = {});
  platform::Value GetData() override { return GetData(platform::Value()); }
  platform::Value GetData(const platform::Value& write);
  platform::Value GetValue() { return GetData(platform::Value(false)); }
  bool Changed() const;
  bool Enable();
  bool Disable();
  kvSpinButton& Hide(bool temporary = false);
  kvSpinButton& Show();
  bool IsHidden() const { return lHidden; }
  // all: the whole form is being validated (no error focus, no frame juggling).
  bool Validate(const platform::Value& all = {});
  bool SetFocus();
  void Keyboard(int key);
  void keyboard(int key) override { Keyboard(key); }
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  platform::Value bDataLink;
  double aRange[2] = {0, 0};
  double nDefSelect = 0;
  bool lHidden = false;
  std::optional<bool> lEnable;

 private:
  bool exists() const { return Status() == 1; }
  double shown() const { return exists() ? getData() : nDefSelect; }
  void reportChange();
};

const platform::ClassInfo& KVSPINBUTTON();

}  // namespace vexa2
