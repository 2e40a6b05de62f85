#pragma once
// kv3State, the library's data-bound three-state box: the platform's three-state button with
// the parent mixin, the tooltip and the edit state. It keeps an enable state and a value
// asked for before its window exists, reads and writes its bound value with change notices
// to the dialog and to an enclosing group, validates when it gets and loses the focus, wears
// the dialog's focus frame, runs a keyboard hook after its own key handling, hands a right
// click on to the dialog, and remembers whether it was hidden.

#include <optional>

#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kv3State : public platform::gui::Vyg3State, public kvParent, public kvTooltip, public kvEdit {
  PLATFORM_CLASS();

 public:
  kv3State(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
           bool visible = true);

  // Joins an enclosing group, makes the window, resolves the parent, applies what was asked
  // before (enable state, value; no change notice) and follows the dialog's focus frame.
  platform::gui::Window& create() override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override;

  // NIL: the bound value is loaded (or, without a data link, the current value returned).
  // Another value is set; a change posts the selection event unless postEvent is false.
  // Before the window exists a non-empty value is kept for create().
  platform::Value SetData(const platform::Value& value = {}, const platform::Value& postEvent = {},
                          const platform::Value& forceChange = {});
  // The current value; written through the data link unless write is false.
  platform::Value GetData(const platform::Value& write = {});
  platform::Value GetValue() { return GetData(platform::Value(false)); }
  // Before the window exists the request is kept and true returned.
  bool Enable();
  bool Disable();
  // Nothing (nullptr) before the window exists.
  kv3State* SetFocus();
  bool IsHidden() const { return lHidden; }
  // A temporary hide (a tab page hiding its controls) leaves the hidden state alone.
  kv3State& Hide(const platform::Value& temporary = {});
  kv3State& Show();
  // Runs the post-validation callback with (box, all), unless the box or its form does not
  // validate now.
  bool Validate(const platform::Value& all = {});
  // The pre-validation callback after the call; a callback replaces it.
  platform::Value PreValidate(const platform::Value& callback = {});
  // The post-validation callback before the call; a callback replaces it.
  platform::Value PostValidate(const platform::Value& callback = {});
  // The keyboard hook before the call; a callback replaces it, one NIL (clear) clears it.
  platform::Value XKeyboard(const platform::Value& callback = {}, bool clear = false);

  // Set when the value changed by the user or by SetData.
  bool changed = false;

 private:
  // A setting group as parent takes the control from its construction.
  SettingGroupPresence presence_;
  // Enable or Disable: the window's state, and the frame in its default colour.
  bool switchTo(bool on);
  platform::ObjectPtr self() { return shared_from_this(); }

  bool lHidden = false;
  std::optional<bool> lEnable;
  platform::Value bXKeyboard;
  platform::Value bPreBlock;
};

// The class of kv3State.
const platform::ClassInfo& KV3STATE();

}  // namespace vexa2
