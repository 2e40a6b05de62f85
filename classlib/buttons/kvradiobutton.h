#pragma once
// kvRadiobutton, the library's data-bound radio button: the platform radio button holding a
// logical, taking part in its dialog's change state, validation, focus frame and keys,
// joining the setting group or group box that holds it, and keeping its state and enable
// wish until its window exists. A right click is passed on to the form.

#include <optional>

#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/controls/ctrlhelpers.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kvRadiobutton : public platform::gui::VygRadioButton, public kvParent, public kvTooltip, public kvEdit,
                      public ValidationHooks<kvRadiobutton> {
  PLATFORM_CLASS();

 public:
  // Init: the platform's six arguments; a setting group as parent takes the button at once.
  kvRadiobutton(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
                bool visible = true);

  platform::gui::Window& create() override;
  kvRadiobutton& Create() {
    create();
    return *this;
  }
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override { Keyboard(key); }
  virtual void Keyboard(int key);

  // A logical shows it (post: announce a change with the selection event, default true;
  // force: count it as a change even when the same); another value reloads through the data
  // link. Before the window exists a logical is kept.
  platform::Value SetData(const platform::Value& value = {}, const platform::Value& post = {},
                          const platform::Value& force = {});
  // The state; with link (default) as the platform's get data, written through the link.
  bool GetData(const platform::Value& link = {});
  bool GetValue() { return GetData(false); }
  kvRadiobutton& Show();
  kvRadiobutton& Hide(bool keep = false);
  bool IsHidden() const { return lHidden; }
  bool Enable();
  bool Disable();
  kvRadiobutton* SetFocus();
  bool Validate(const platform::Value& all = {});

  bool lHidden = false;
  std::optional<bool> lEnable;

 private:
  bool exists() const { return Status() == 1; }
  bool switchTo(bool on);
  SettingGroupPresence presence_;
};

const platform::ClassInfo& KVRADIOBUTTON();

}  // namespace vexa2
