/*
 * Carries a three-state box from construction through its events. A value or enable state asked
 * for before the window exists is stored, and create() applies it once the window is there. From
 * then on a changed value posts a selection event, and its arrival in the event handler is what
 * tells the holder and an enclosing group. Losing the focus starts validation. The event handler
 * does the library's share first and then hands the event to the platform class.
 */
#include "classlib/controls/kv3state.h"

#include "classlib/appsvc/settings.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;

namespace {
constexpr int CtrlF1 = gui::key::Virtual + gui::key::CtrlFlag + 0x70;  // 589936
}  // namespace

kv3State::kv3State(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   bool visible)
    : Vyg3State(parent, owner, pos, size, std::move(presParam), visible) {
  // The base class got copies of parent and owner, because both are still needed here and for the
  // group's presence below.
  kvParent::Init(objectValue(parent), objectValue(owner));
  kvTooltip::Init();
  kvEdit::Init();
  presence_.present(this, parent);
  tabStop = true;
  // A box made with visible false does not count as hidden: the mark stands for a call of Hide.
  lHidden = false;
}

gui::Window& kv3State::create() {
  // A second call changes nothing, so the group is not joined twice and no stored wish is applied
  // again.
  if (Status() == 1) return *this;
  // A setting group takes its items when they are made; it ignores one it already holds.
  const ObjectPtr container = parent();
  // The direct window parent wins when it is a group; otherwise the holder that the parent mixin
  // resolved is tried.
  joinGroup(*this, isA(container, "kvGroup") ? container : GetParent());

  Vyg3State::create();
  kvParent::Create(objectValue(parent()), objectValue(owner()));
  // An empty lEnable means that nobody asked, and the window keeps the state it was made with.
  if (lEnable) *lEnable ? Enable() : Disable();
  if (!platform::isEmptyValue(uPreSet)) {
    // The false for postEvent keeps the preset from being announced as a selection. The changed
    // mark is still set when the preset differs from the window's value.
    SetData(uPreSet, Value(false), Value(false));
    uPreSet = Value();
  }
  followFocusFrame(*this, GetParent());
  return *this;
}

// The answer depends on the path: the box itself before the window exists, the current value for
// NIL without a data link, otherwise the result of setData.
Value kv3State::SetData(const Value& value, const Value& postEvent, const Value& forceChange) {
  if (Status() != 1) {
    // An empty value is not stored, so a value kept by an earlier call stays in force.
    if (!platform::isEmptyValue(value)) uPreSet = value;
    return Value(self());
  }
  const bool force = forceChange.isLogical() && forceChange.logical();
  const bool post = postEvent.logicalOr(true);
  if (value.isNil()) {
    if (!on.dataLink) return getData();
    // Loading the bound value returns before the change test below, so it neither sets the changed
    // mark nor posts an event.
    const Value bound = on.dataLink();
    return Value(setData(bound));
  }
  // The comparison has to come before setData, after which old and new value could no longer be
  // told apart. With forceChange true, setting the value already held counts as a change too.
  const bool isChange = !value.identical(getData()) || force;
  if (isChange) changed = true;
  const bool result = setData(value);
  if (isChange && post) gui::PostAppEvent(ev::Selected, Value(), Value(), self());
  return Value(result);
}

// A missing argument counts as true, so a plain GetData() also writes to the data link; GetValue
// passes false to read without writing.
Value kv3State::GetData(const Value& write) {
  const Value v = getData();
  if (write.logicalOr(true) && on.dataLink) on.dataLink(v);
  return v;
}

bool kv3State::Enable() { return switchTo(true); }

bool kv3State::Disable() { return switchTo(false); }

bool kv3State::switchTo(bool on) { return switchEditControl(*this, lEnable, on); }

kv3State* kv3State::SetFocus() {
  if (Status() != 1) return nullptr;
  gui::SetAppFocus(std::static_pointer_cast<gui::Window>(self()));
  return this;
}

kv3State& kv3State::Hide(const Value& temporary) {
  hideControl(*this, lHidden, temporary.isLogical() && temporary.logical());
  return *this;
}

kv3State& kv3State::Show() {
  showControl(*this, lHidden);
  return *this;
}

bool kv3State::Validate(const Value& allArg) {
  const bool all = allArg.isLogical() && allArg.logical();
  // The block is copied first: if it calls PostValidate on this box, the replacement takes effect
  // at the next validation.
  const Value callback = on.validate.block;
  if (!isEnabled() || !isVisible()) return true;

  ObjectPtr form = GetParent();
  if (validationOff(form)) return true;
  // A box on a page works the validation mode of the page's window.
  if (isA(form, "kvTabPage") || isA(form, "kvSdiView") || isA(form, "kvSplitPanel"))
    form = form->hasMethod("getParent") ? objectOf(form->send("getParent")) : nullptr;
  const auto block = [&] {
    // A missing block passes, and so does one whose answer is not a logical.
    return callback.isBlock() ? callback.eval(Args{Value(self()), Value(all)}).logicalOr(true) : true;
  };
  // On loss of focus all is false, so the flag is true and the box is the error focus while the
  // block runs. In a check of all controls the flag is false, and the error focus is just cleared
  // afterwards.
  return runValidation(*this, form, block, !all);
}

Value kv3State::PreValidate(const Value& callback) {
  // Anything but a block leaves the held one in place, so a call with NIL is a plain query.
  if (callback.isBlock()) bPreBlock = callback;
  return bPreBlock;
}

Value kv3State::PostValidate(const Value& callback) {
  Value before = on.validate.block;
  if (callback.isBlock()) on.validate = callback;
  return before;
}

Value kv3State::XKeyboard(const Value& callback, bool clear) { return assignBlockSlot(bXKeyboard, callback, clear); }

void kv3State::keyboard(int key) {
  Lastkey(Value(key));
  // A key taken here reaches neither the platform's handling nor the keyboard hook.
  if (offerInternalKeyboard(key, self())) return;
  if (key == CtrlF1 && kvHelpLink.isObject())
    kvHelpLink.object()->send("ShowHelpLink");
  else
    Vyg3State::keyboard(key);
  // The hook runs after the help link as well as after the platform's handling, with the key, NIL
  // and the box.
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), Value(self())});
}

void kv3State::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  const ObjectPtr form = GetParent();
  switch (code) {
    case ev::Keyboard:
      // A keyboard callback set on the platform slot runs after the box's own handling.
      takeKeyboardBlock(*this, bXKeyboard);
      break;
    case ev::RbDown:
      // Measured in the window that holds the box, so the dialog's context menu comes up here.
      passRightClick(*this, mp1, form);
      break;
    case ev::Paint:
      if (IsFocusFrame()) paintFrame(*this, hasInputFocus() ? 1 : 3);
      break;
    case ev::SetInputFocus:
      Lastkey(Value(0));
      if (bPreBlock.isBlock()) bPreBlock.eval(Args{Value(self())});
      if (IsFocusFrame()) paintFrame(*this, 1);
      tellFocus(*this, form);
      break;
    case ev::KillInputFocus:
      // Called without an argument, so all is false. The answer is not used: the frame returns to
      // its default colour and the last key is cleared whether or not the check passed.
      Validate();
      if (IsFocusFrame()) paintFrame(*this, 3);
      Lastkey(Value(0));
      break;
    case ev::Selected:
      // Needed for a choice made by the user; SetData has set the mark already when its own event
      // arrives here.
      changed = true;
      if (lNotify) notifyChange(*this, form);
      // GetData() has no argument here, so inside a group the selection is also written through
      // the data link before the group hears of it.
      if (isA(form, "kvGroup")) gui::PostAppEvent(ev::Selected, GetData(), Value(self()), form);
      break;
    default:
      break;
  }
  Vyg3State::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kv3State::staticClassInfo() {
  using platform::MessageFn;
  using platform::Object;
  auto box = [](Object& o) -> kv3State& { return dynamic_cast<kv3State&>(o); };
  // Methods that answer the box go through this, so that calls by name can be chained.
  auto selfOf = [box](Object& o) { return Value(box(o).self()); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kv3State", {&Vyg3State::staticClassInfo(), &kvParent::staticClassInfo(),
                                      &kvTooltip::staticClassInfo(), &kvEdit::staticClassInfo()})
          .method("SetData", MessageFn([box](Object& o, const Args& a) { return box(o).SetData(a[0], a[1], a[2]); }))
          .method("GetData", MessageFn([box](Object& o, const Args& a) { return box(o).GetData(a[0]); }))
          .method("GetValue", MessageFn([box](Object& o, const Args&) { return box(o).GetValue(); }))
          .method("Enable", MessageFn([box](Object& o, const Args&) { return Value(box(o).Enable()); }))
          .method("Disable", MessageFn([box](Object& o, const Args&) { return Value(box(o).Disable()); }))
          .method("SetFocus", MessageFn([box, selfOf](Object& o, const Args&) {
                    // Before the window exists SetFocus gives nullptr, which becomes NIL for a
                    // caller by name.
                    return box(o).SetFocus() ? selfOf(o) : Value();
                  }))
          .method("IsHidden", MessageFn([box](Object& o, const Args&) { return Value(box(o).IsHidden()); }))
          .method("Hide", MessageFn([box, selfOf](Object& o, const Args& a) {
                    box(o).Hide(a[0]);
                    return selfOf(o);
                  }))
          .method("Show", MessageFn([box, selfOf](Object& o, const Args&) {
                    box(o).Show();
                    return selfOf(o);
                  }))
          .method("Validate", MessageFn([box](Object& o, const Args& a) { return Value(box(o).Validate(a[0])); }))
          .method("PreValidate", MessageFn([box](Object& o, const Args& a) { return box(o).PreValidate(a[0]); }))
          .method("PostValidate", MessageFn([box](Object& o, const Args& a) { return box(o).PostValidate(a[0]); }))
          .method("XKeyboard",
                  MessageFn([box](Object& o, const Args& a) { return box(o).XKeyboard(a[0], a.count() == 1); }))
          .member("changed", MessageFn([box](Object& o, const Args& a) { return platform::accessAssign(box(o).changed, a); }))
          .done();
  return info;
}

const platform::ClassInfo& KV3STATE() { return kv3State::staticClassInfo(); }

}  // namespace vexa2
