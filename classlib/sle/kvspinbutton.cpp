#include "classlib/sle/kvspinbutton.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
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

kvSpinButton::kvSpinButton(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                           Value presParam, bool visible)
    : VygSpinButton(parent, owner, pos, size, std::move(presParam), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
  kvTooltip::Init();
  kvEdit::Init();
  tabStop = true;
}

gui::Window& kvSpinButton::create() {
  if (exists()) return *this;
  joinGroup(*this, GetParent());
  VygSpinButton::create();
  if (!exists()) return *this;
  kvParent::Create();
  // The platform's own key processing stays on: digits are typed into the entry part.
  followFocusFrame(*this, GetParent());
  if (aRange[1] > 0) {
    VygSpinButton::SetNumLimits(int(aRange[0]), int(aRange[1]));
    setData(int(nDefSelect));
  }
  if (dataLink.isBlock()) bDataLink = dataLink;
  if (lEnable) *lEnable ? enable() : disable();
  return *this;
}

kvSpinButton& kvSpinButton::SetNumLimits(const Value& min, const Value& max) {
  if (!min.isNumber() || !max.isNumber()) return *this;
  aRange[0] = min.num();
  aRange[1] = max.num();
  nDefSelect = min.num();
  if (exists()) VygSpinButton::SetNumLimits(int(aRange[0]), int(aRange[1]));
  return *this;
}

void kvSpinButton::reportChange() {
  if (lNotify) notifyChange(*this, GetParent());
}

Value kvSpinButton::SetData(const Value& value, const Value& notifyArg, const Value& changedArg) {
  bool isChanged = changedArg.logicalOr(false);
  const bool notify = notifyArg.logicalOr(true);
  if (!value.isNumber()) {
    if (!dataLink.isBlock()) return Value(shown());
    if (exists()) {
      DataRef::SetData();
      nDefSelect = getData();
    } else {
      nDefSelect = dataLink.eval().numOr(0);
    }
    return Value(nDefSelect);
  }
  if (value.num() != shown() || isChanged) {
    isChanged = true;
    changed = true;
  }
  nDefSelect = value.num();
  if (exists()) {
    setData(int(value.num()));
    if (isChanged && notify) reportChange();
  }
  return value;
}

Value kvSpinButton::GetData(const Value& write) {
  const Value v(shown());
  if (write.logicalOr(true) && dataLink.isBlock()) dataLink.eval(Args{v});
  return v;
}

bool kvSpinButton::Changed() const { return nDefSelect != shown(); }

bool kvSpinButton::Enable() { return setEnabled(*this, lEnable, true); }
bool kvSpinButton::Disable() { return setEnabled(*this, lEnable, false); }

kvSpinButton& kvSpinButton::Hide(bool temporary) {
  hideControl(*this, lHidden, temporary);
  return *this;
}

kvSpinButton& kvSpinButton::Show() {
  showControl(*this, lHidden);
  return *this;
}

bool kvSpinButton::Validate(const Value& allArg) {
  const bool all = allArg.logicalOr(false);
  if (!isEnabled() || !isVisible()) return true;
  const ObjectPtr parent = GetParent();
  if (validationOff(parent)) return true;
  const Value block = on.validate.block;
  return runValidation(
      *this, parent,
      [&] { return block.isBlock() ? block.eval(Args{Value(shared_from_this()), all}).logicalOr(false) : true; },
      !all);
}

bool kvSpinButton::SetFocus() {
  if (!exists()) return false;
  setInputFocus();
  return true;
}

void kvSpinButton::Keyboard(int k) {
  Lastkey(k);
  if (offerInternalKeyboard(k, shared_from_this())) return;
  if (k == key::ctrl(key::F1) && kvHelpLink.isObject()) {
    kvHelpLink.object()->send("ShowHelpLink");
  } else {
    if ((k >= '0' && k <= '9') || k == key::Backspace || k == key::Delete || k == ' ') reportChange();
    VygSpinButton::keyboard(k);
  }
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{k, Value(), Value(shared_from_this())});
}

void kvSpinButton::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (!exists()) return;
  const ObjectPtr parent = GetParent();
  switch (code) {
    case ev::Keyboard:
      takeKeyboardBlock(*this, bXKeyboard);
      break;
    case ev::RbDown:
      passRightClick(*this, mp1, parent);
      break;
    case ev::SetInputFocus:
      Lastkey(0);
      tellFocus(*this, parent);
      setMarked(1, bufferLength + 1);
      if (bPreBlock.isBlock()) bPreBlock.eval(Args{Value(shared_from_this())});
      paintFrame(*this, 1);
      break;
    case ev::KillInputFocus:
      if (const ObjectPtr bar = APPSTATUSBAR(); bar && bar->hasMethod("SetMessage")) bar->send("SetMessage");
      Validate(false);
      paintFrame(*this, 3);
      Lastkey(0);
      break;
    case ev::Paint:
      paintFrame(*this, hasInputFocus() ? 1 : 3);
      break;
    case ev::SpinUp:
    case ev::SpinDown:
      reportChange();
      break;
    default:
      break;
  }
  VygSpinButton::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvSpinButton::staticClassInfo() {
  using platform::MessageFn;
  auto f = [](Object& o) -> kvSpinButton& { return dynamic_cast<kvSpinButton&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvSpinButton&>(o).shared_from_this()); };
  static const platform::ClassInfo& info = [&]() -> const platform::ClassInfo& {
    platform::ClassDef def("kvSpinButton", {&VygSpinButton::staticClassInfo(), &kvParent::staticClassInfo(),
                                            &kvTooltip::staticClassInfo(), &kvEdit::staticClassInfo()});
    return dataControlMethods<kvSpinButton>(def)
        .method("GetValue", MessageFn([=](Object& o, const Args&) { return f(o).GetValue(); }))
        .method("Changed", MessageFn([=](Object& o, const Args&) { return Value(f(o).Changed()); }))
        .method("SetFocus", MessageFn([=](Object& o, const Args&) { return f(o).SetFocus() ? me(o) : Value(); }))
        .method("SetNumLimits", MessageFn([=](Object& o, const Args& a) {
                  f(o).SetNumLimits(a[0], a[1]);
                  return me(o);
                }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVSPINBUTTON() { return kvSpinButton::staticClassInfo(); }

}  // namespace vexa2
