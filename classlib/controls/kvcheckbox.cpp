/*
 * Joins the platform check box with the parent, tooltip and edit mixins and handles its value,
 * change flag, validation and focus frame. A value set before the window exists waits in uPreSet
 * until creation applies it; later values go straight to the platform control and can post a
 * Selected event. That event comes back through handleEvent, which marks the change, notifies the
 * holder and passes the state on to a group. Key and focus events share lSuspendValidate, which
 * decides whether leaving the control validates it.
 */
#include "classlib/controls/kvcheckbox.h"

#include "classlib/appsvc/settings.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;


kvCheckBox::kvCheckBox(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                       bool visible)
    : VygCheckBox(parent, owner, pos, size, std::move(presParam), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
  kvTooltip::Init();
  kvEdit::Init();
  presence_.present(this, parent);
  tabStop = true;
  // Both library-wide settings are read once here; afterwards this control's own switches change
  // its copies.
  lAutoShortcut = SETAUTOACCELERATOR();
  lKeyUpVal = SLEKEYUP_VALIDATE();
}

gui::Window& kvCheckBox::create() {
  if (exists()) return *this;
  // A setting group is a group box too: it takes the check box here, once.
  joinGroup(*this, GetParent());
  VygCheckBox::create();
  if (!exists()) return *this;  // its parent has no window yet
  kvParent::Create();
  // The waiting value is applied with post and changed both false, so creation posts no Selected
  // event from here. SetData still raises changed_ when the value differs from the current state,
  // for example true over an unchecked box, which is why the flag is cleared only afterwards.
  if (uPreSet.isLogical()) {
    SetData(uPreSet, false, false);
    uPreSet = Value();
  }
  changed_ = false;
  // An empty lEnable means no state was chosen, and the platform's own stays.
  if (lEnable) *lEnable ? Enable() : Disable();
  followFocusFrame(*this, GetParent());
  return *this;
}

Value kvCheckBox::SetData(const Value& value, const Value& postArg, const Value& changedArg) {
  // Before creation the result is the control itself, not its value, and anything but a logical is
  // ignored.
  if (!exists()) {
    if (value.isLogical()) uPreSet = value;
    return Value(shared_from_this());
  }
  const bool post = postArg.logicalOr(true);
  bool changed = changedArg.logicalOr(false);
  // Without a logical this is a refresh: the data link, if there is one, supplies the value, and
  // neither the change flag nor an event is touched.
  if (!value.isLogical()) {
    if (!on.dataLink) return getData();
    // Read without an argument: a link tells reading from writing by the count.
    VygCheckBox::setData(on.dataLink.block.eval());
    return getData();
  }
  // The comparison must come before the platform's setData, or old and new would always agree.
  // Setting true over true does nothing further, unless changedArg is true, which forces the flag
  // and the event.
  if (value.logical() != getData().logicalOr(false) || changed) {
    changed = true;
    changed_ = true;
  }
  VygCheckBox::setData(value);
  if (changed && post) gui::PostAppEvent(ev::Selected, value, {}, shared_from_this());
  return getData();
}

// By default reading also writes the state through the data link; pass false to read without that
// side effect. A state that is not logical counts as false.
bool kvCheckBox::GetData(const Value& link) {
  const Value v = getData();
  if (link.logicalOr(true) && on.dataLink) on.dataLink.block.eval(Args{v});
  return v.logicalOr(false);
}

kvCheckBox& kvCheckBox::Show() {
  showControl(*this, lHidden);
  paintFrame(*this, 3);
  return *this;
}

kvCheckBox& kvCheckBox::Hide(bool keep) {
  hideControl(*this, lHidden, keep);
  paintFrame(*this, 3);
  return *this;
}

bool kvCheckBox::Enable() { return switchTo(true); }

bool kvCheckBox::Disable() { return switchTo(false); }

// The parameter hides the member of the same name that holds the data link.
bool kvCheckBox::switchTo(bool on) { return switchEditControl(*this, lEnable, on); }

kvCheckBox& kvCheckBox::SetFocus() {
  if (exists()) setInputFocus();
  return *this;
}

bool kvCheckBox::Changed(const Value& set) {
  if (set.isLogical()) changed_ = set.logical();
  return changed_;
}

// A suspended validation reports true without checking anything; force overrides the suspension.
bool kvCheckBox::Validate(const Value& forceArg) {
  const bool force = forceArg.logicalOr(false);
  if (lSuspendValidate && !force) return true;
  return validateControl(*this, GetParent(), force);
}

void kvCheckBox::Keyboard(int k) {
  Lastkey(k);
  const Value self(shared_from_this());
  // A key taken here reaches neither the platform handler nor bXKeyboard.
  if (offerInternalKeyboard(k, shared_from_this())) return;
  // Ctrl+F1 replaces the platform handling only when a help link object is set. bXKeyboard runs
  // after either branch.
  if (k == key::ctrl(key::F1) && kvHelpLink.isObject()) kvHelpLink.object()->send("ShowHelpLink");
  else VygCheckBox::keyboard(k);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), self});
}

void kvCheckBox::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (!exists()) return;
  const Value self(shared_from_this());
  const ObjectPtr holder = GetParent();
  switch (code) {
    case ev::Keyboard:
      takeKeyboardBlock(*this, bXKeyboard);
      // With lKeyUpVal off, Up suspends validation, so the Validate call on the following focus
      // loss returns true at once. Regaining the focus lifts the suspension.
      if (mp1.isNumber() && int(mp1.num()) == key::Up && !lKeyUpVal) lSuspendValidate = true;
      break;
    case ev::RbDown:
      if (mp1.isArray() && mp1.items().size() >= 2) passRightClick(*this, mp1, holder);
      break;
    case ev::Paint:
      if (IsFocusFrame()) paintFrame(*this, hasInputFocus() ? 1 : 3);
      break;
    case ev::SetInputFocus:
      Lastkey(0);
      lSuspendValidate = false;
      if (bPreBlock.isBlock()) bPreBlock.eval(Args{self});
      if (IsFocusFrame()) paintFrame(*this, 1);
      tellFocus(*this, holder);
      break;
    case ev::KillInputFocus:
      Validate();
      if (IsFocusFrame()) paintFrame(*this, 3);
      Lastkey(0);
      break;
    // SetData's posted event arrives here too, so values set by code and posted are notified like
    // any other selection.
    case ev::Selected:
      changed_ = true;
      if (lNotify) notifyChange(*this, holder);
      // The state is read with false so that telling the group does not write through the data
      // link.
      if (holder && holder->isDerivedFrom("kvGroup")) gui::PostAppEvent(ev::Selected, GetData(false), self, holder);
      break;
    default:
      break;
  }
  // The platform handler runs last and for every code, including those handled above.
  VygCheckBox::handleEvent(code, mp1, mp2);
}

// Returns the setting from before the call; an argument that is not logical only reads it.
bool kvCheckBox::AutoAccelerator(const Value& v) {
  const bool before = lAutoShortcut;
  if (v.isLogical()) lAutoShortcut = v.logical();
  return before;
}

bool kvCheckBox::KeyUp_Validate(const Value& v) {
  const bool before = lKeyUpVal;
  if (v.isLogical()) lKeyUpVal = v.logical();
  return before;
}

const platform::ClassInfo& kvCheckBox::staticClassInfo() {
  using platform::MessageFn;
  // The reference cast throws when the object is not a kvCheckBox, so a wrong receiver never gets
  // through.
  auto self = [](Object& o) -> kvCheckBox& { return dynamic_cast<kvCheckBox&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvCheckBox&>(o).shared_from_this()); };
  static const platform::ClassInfo& info = [&]() -> const platform::ClassInfo& {
    platform::ClassDef def("kvCheckBox", {&VygCheckBox::staticClassInfo(), &kvParent::staticClassInfo(),
                                          &kvTooltip::staticClassInfo(), &kvEdit::staticClassInfo()});
    // The shared helper registers the operations common to data controls; only the additional ones
    // follow here.
    return dataControlMethods<kvCheckBox>(def)
        .method("SetFocus", MessageFn([=](Object& o, const Args&) {
                  self(o).SetFocus();
                  return me(o);
                }))
        .method("Changed", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Changed(a[0])); }))
        .member("AutoAccelerator",
                MessageFn([=](Object& o, const Args& a) { return Value(self(o).AutoAccelerator(a[0])); }))
        .member("KeyUp_Validate",
                MessageFn([=](Object& o, const Args& a) { return Value(self(o).KeyUp_Validate(a[0])); }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVCHECKBOX() { return kvCheckBox::staticClassInfo(); }

}  // namespace vexa2
