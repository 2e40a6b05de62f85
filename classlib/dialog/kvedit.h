#pragma once
// kvEdit, the editing state that the dialog class and every data control share: the focus
// frame switch and its three colours, change notices to the dialog, forced writing, the
// last key, the block through which a control offers its keys to its dialog's hotkeys, a
// value kept until the control's window exists, and the help link.
//
// A carrying class calls kvEdit::Init from its constructor and lists
// kvEdit::staticClassInfo() among the parents of its class table.

#include <vector>

#include "platform/core/object.h"

namespace vexa2 {

// A code-block slot's access/assign: a block is stored, one NIL argument (clear) empties
// the slot, anything else is ignored; the value before the call.
platform::Value assignBlockSlot(platform::Value& slot, const platform::Value& block, bool clear);

class kvEdit {
 public:
  static const platform::ClassInfo& staticClassInfo();
  virtual ~kvEdit() = default;

  kvEdit& Init();
  kvEdit& Create() { return *this; }

  // Each colour given as a number replaces the one in its place; a copy after the change.
  std::vector<long> SetFocusFrame(const platform::Value& focus = {}, const platform::Value& required = {},
                                  const platform::Value& deflt = {});
  bool IsFocusFrame() const { return lFocusFrame; }
  // Asks the logical parent to paint the frame round this control (the first argument
  // plays no part); the default colour for a disabled or invisible control.
  virtual kvEdit& PaintFocusFrame(const platform::Value& ignored, const platform::Value& colour);
  virtual void SuspendChangeState() { lNotify = false; }
  virtual void ResetChangeState() { lNotify = true; }
  // The last key before the call; a number replaces it.
  long Lastkey(const platform::Value& key = {});
  // Access/assign, each the value before the call.
  bool EnableFocusFrame(const platform::Value& on = {});
  platform::Value HotkeyFocus(const platform::Value& block = {});
  bool ForceWrite(const platform::Value& on = {});
  // A block is stored; one NIL argument (clear = true) clears it.
  platform::Value InternalKeyboard(const platform::Value& block = {}, bool clear = false);
  platform::Value NameID(const platform::Value& id = {});

  // Runs the internal keyboard block with (key, control): true when it consumed the key.
  bool offerInternalKeyboard(int key, const platform::ObjectPtr& control) const;

  bool lFocusFrame = false;
  bool lForceFrame = false;
  bool lNotify = true;
  bool lForceWrite = false;
  long nLastkey = 0;
  std::vector<long> aFocusFrame;
  platform::Value bHotkeyFocus;
  platform::Value bInternalKeyboard;
  platform::Value uPreSet;
  platform::Value uNameID;
  platform::Value kvHelpLink;
};

// The class table of kvEdit.
const platform::ClassInfo& KVEDIT();

}  // namespace vexa2
