/*
 * Adds the library's behaviour to the platform radio button by wrapping its calls and events. A
 * state set before the window exists waits in uPreSet until create has made the window. After that
 * SetData marks changes and posts a selection event, which comes back through handleEvent to
 * notify the holder. Focus, frame and validation work goes to the shared control helpers, with the
 * parent as holder.
 */
#include "classlib/buttons/kvradiobutton.h"

#include "classlib/buttons/kvsettinggroup.h"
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

kvRadiobutton::kvRadiobutton(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                             Value presParam, bool visible)
    : VygRadioButton(parent, owner, pos, size, std::move(presParam), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
  kvTooltip::Init();
  kvEdit::Init();
  tabStop = true;
  lHidden = false;
  presence_.present(this, parent);
}

gui::Window& kvRadiobutton::create() {
  if (exists()) return *this;
  // Joining comes before the window is made, because a setting group sets the button's group and
  // tabStop fields in join. If the group already has the button, AddItem only refreshes its
  // shortcut.
  joinGroup(*this, GetParent());
  VygRadioButton::create();
  if (!exists()) return *this;  // its parent has no window yet
  kvParent::Create();
  // Post is false, so the kept state raises no selection event. Clearing it afterwards means it is
  // applied once.
  if (uPreSet.isLogical()) {
    SetData(uPreSet, false, false);
    uPreSet = Value();
  }
  if (lEnable) *lEnable ? Enable() : Disable();
  followFocusFrame(*this, GetParent());
  return *this;
}

Value kvRadiobutton::SetData(const Value& value, const Value& postArg, const Value& forceArg) {
  if (!exists()) {
    if (value.isLogical()) uPreSet = value;
    return Value(shared_from_this());
  }
  bool force = forceArg.logicalOr(false);
  const bool post = postArg.logicalOr(true);
  if (!value.isLogical()) {
    if (!on.dataLink) return getData();
    VygRadioButton::setData(on.dataLink.block.eval());
    return getData();
  }
  // From here force means "counts as a change". With the state already true, SetData(true) posts
  // nothing, while a forced call sets changed and posts the event. A post of false holds back the
  // event but not the changed flag.
  if (value.logical() != getData().logicalOr(false) || force) {
    force = true;
    changed = true;
  }
  const bool result = VygRadioButton::setData(value);
  if (force && post) gui::PostAppEvent(ev::Selected, Value(), Value(), shared_from_this());
  return Value(result);
}

bool kvRadiobutton::GetData(const Value& link) {
  const Value v = getData();
  if (link.logicalOr(true) && on.dataLink) on.dataLink.block.eval(Args{v});
  return v.logicalOr(false);
}

kvRadiobutton& kvRadiobutton::Show() {
  showControl(*this, lHidden);
  return *this;
}

// keep becomes the temporary flag of hideControl: Hide(true) hides the window but leaves lHidden,
// and so IsHidden, as it was.
kvRadiobutton& kvRadiobutton::Hide(bool keep) {
  hideControl(*this, lHidden, keep);
  return *this;
}

bool kvRadiobutton::Enable() { return switchTo(true); }

bool kvRadiobutton::Disable() { return switchTo(false); }

bool kvRadiobutton::switchTo(bool on) { return switchEditControl(*this, lEnable, on); }

kvRadiobutton* kvRadiobutton::SetFocus() {
  if (!exists()) return nullptr;
  gui::SetAppFocus(shared_from_this());
  return this;
}

bool kvRadiobutton::Validate(const Value& allArg) {
  return validateControl(*this, GetParent(), allArg.logicalOr(false));
}

void kvRadiobutton::Keyboard(int k) {
  Lastkey(k);
  if (offerInternalKeyboard(k, shared_from_this())) return;
  // The base class is named because keyboard is overridden to call Keyboard, so an unqualified
  // call would recurse. bXKeyboard runs last, and not for a key that offerInternalKeyboard took.
  if (k == key::ctrl(key::F1) && kvHelpLink.isObject()) kvHelpLink.object()->send("ShowHelpLink");
  else VygRadioButton::keyboard(k);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), Value(shared_from_this())});
}

void kvRadiobutton::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (!exists()) return;
  const Value self(shared_from_this());
  const ObjectPtr holder = GetParent();
  switch (code) {
    case ev::Keyboard:
      // Moves the block out of the platform slot before the event reaches the base class, so that
      // Keyboard can run it after the key's own handling.
      takeKeyboardBlock(*this, bXKeyboard);
      break;
    case ev::RbDown:
      passRightClick(*this, mp1, holder);
      break;
    case ev::Paint:
      if (IsFocusFrame()) paintFrame(*this, hasInputFocus() ? 1 : 3);
      break;
    case ev::SetInputFocus:
      Lastkey(0);
      if (bPreBlock.isBlock()) bPreBlock.eval(Args{self});
      if (IsFocusFrame()) paintFrame(*this, 1);
      tellFocus(*this, holder);
      break;
    case ev::KillInputFocus:
      // A single-control check: false makes validateControl ask for error focus marking while the
      // block runs.
      Validate(false);
      if (IsFocusFrame()) paintFrame(*this, 3);
      Lastkey(0);
      break;
    case ev::Selected:
      changed = true;
      if (lNotify) notifyChange(*this, holder);
      if (isA(holder, "kvGroup")) gui::PostAppEvent(ev::Selected, Value(true), self, holder);
      break;
    default:
      break;
  }
  VygRadioButton::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvRadiobutton::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvRadiobutton& { return dynamic_cast<kvRadiobutton&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvRadiobutton&>(o).shared_from_this()); };
  static const platform::ClassInfo& info = [&]() -> const platform::ClassInfo& {
    platform::ClassDef def("kvRadiobutton", {&VygRadioButton::staticClassInfo(), &kvParent::staticClassInfo(),
                                             &kvTooltip::staticClassInfo(), &kvEdit::staticClassInfo()});
    return dataControlMethods<kvRadiobutton>(def)
        .method("SetFocus", MessageFn([=](Object& o, const Args&) { return self(o).SetFocus() ? me(o) : Value(); }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVRADIOBUTTON() { return kvRadiobutton::staticClassInfo(); }

}  // namespace vexa2
