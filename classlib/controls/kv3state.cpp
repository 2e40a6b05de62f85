#include "classlib/controls/kv3state.h"

#include "classlib/appsvc/settings.h"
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

bool isA(const ObjectPtr& o, std::string_view cls) { return o && o->isDerivedFrom(cls); }
bool answers(const ObjectPtr& o, std::string_view name) { return o && (o->hasMethod(name) || o->hasMember(name)); }
ObjectPtr objectOf(const Value& v) { return v.isObject() ? v.object() : nullptr; }
}  // namespace

kv3State::kv3State(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   bool visible)
    : Vyg3State(parent, owner, pos, size, std::move(presParam), visible) {
  kvParent::Init(parent ? Value(ObjectPtr(parent)) : Value(), owner ? Value(ObjectPtr(owner)) : Value());
  kvTooltip::Init();
  kvEdit::Init();
  tabStop = true;
  lHidden = false;
}

gui::Window& kv3State::create() {
  if (Status() == 1) return *this;
  // A setting group takes its items when they are made; it ignores one it already holds.
  if (ObjectPtr container = parent(); isA(container, "kvGroup"))
    container->send("AddItem", Args{Value(self())});
  else if (ObjectPtr logical = GetParent(); isA(logical, "kvGroup"))
    logical->send("AddItem", Args{Value(self())});

  Vyg3State::create();
  kvParent::Create(Value(ObjectPtr(parent())), owner() ? Value(ObjectPtr(owner())) : Value());
  if (lEnable) *lEnable ? Enable() : Disable();
  if (!platform::isEmptyValue(uPreSet)) {
    SetData(uPreSet, Value(false), Value(false));
    uPreSet = Value();
  }
  // The box follows its dialog's focus frame unless its own switch was set.
  if (ObjectPtr form = GetParent(); answers(form, "EnableFocusFrame") && !lForceFrame)
    lFocusFrame = form->send("EnableFocusFrame").logicalOr(false);
  return *this;
}

void kv3State::paintFrame(std::size_t colourIndex) {
  PaintFocusFrame(Value(), aFocusFrame.size() > colourIndex ? Value(aFocusFrame[colourIndex]) : Value());
}

Value kv3State::SetData(const Value& value, const Value& postEvent, const Value& forceChange) {
  if (Status() != 1) {
    if (!platform::isEmptyValue(value)) uPreSet = value;
    return Value(self());
  }
  const bool force = forceChange.isLogical() && forceChange.logical();
  const bool post = postEvent.isLogical() ? postEvent.logical() : true;
  if (value.isNil()) {
    if (!on.dataLink) return getData();
    const Value bound = on.dataLink();
    return Value(setData(bound));
  }
  const bool isChange = !value.identical(getData()) || force;
  if (isChange) changed = true;
  const bool result = setData(value);
  if (isChange && post) gui::PostAppEvent(ev::Selected, Value(), Value(), self());
  return Value(result);
}

Value kv3State::GetData(const Value& write) {
  const Value v = getData();
  if ((write.isLogical() ? write.logical() : true) && on.dataLink) on.dataLink(v);
  return v;
}

bool kv3State::Enable() {
  if (Status() != 1) {
    lEnable = true;
    return true;
  }
  const bool result = enable();
  if (IsFocusFrame()) paintFrame(2);
  return result;
}

bool kv3State::Disable() {
  if (Status() != 1) {
    lEnable = false;
    return true;
  }
  const bool result = disable();
  if (IsFocusFrame()) paintFrame(2);
  return result;
}

kv3State* kv3State::SetFocus() {
  if (Status() != 1) return nullptr;
  gui::SetAppFocus(std::static_pointer_cast<gui::Window>(self()));
  return this;
}

kv3State& kv3State::Hide(const Value& temporary) {
  if (!(temporary.isLogical() && temporary.logical())) lHidden = true;
  hide();
  return *this;
}

kv3State& kv3State::Show() {
  lHidden = false;
  show();
  return *this;
}

bool kv3State::Validate(const Value& allArg) {
  const bool all = allArg.isLogical() && allArg.logical();
  const Value callback = on.validate.block;
  if (!isEnabled() || !isVisible()) return true;

  // A box on a page validates only when both the page and the page's window allow it.
  ObjectPtr form = GetParent();
  if (isA(form, "kvTabPage") || isA(form, "kvSdiView") || isA(form, "kvSplitPanel")) {
    if (!form->send("SetValidation").logicalOr(true)) return true;
    form = form->hasMethod("getParent") ? objectOf(form->send("getParent")) : nullptr;
  }
  if (form && form->hasMethod("SetValidation") && !form->send("SetValidation").logicalOr(true)) return true;

  const bool validMode = answers(form, "ValidMode");
  if (validMode) form->send("ValidMode", Args{Value(true)});

  // An entry field that has already taken the focus must not wear its frame while this box
  // may still take the focus back.
  ObjectPtr frameOff;
  if (!all) {
    FORCEERRORFOCUS(self());
    ObjectPtr focused = gui::SetAppFocus();
    if (focused && focused != self() && answers(focused, "PaintXFocusFrame") && answers(focused, "EnableFocusFrame") &&
        focused->send("EnableFocusFrame").logicalOr(false)) {
      focused->send("PaintXFocusFrame", Args{Value(false)});
      focused->send("EnableFocusFrame", Args{Value(false)});
      frameOff = focused;
    }
  }

  bool result = true;
  if (callback.isBlock()) result = callback.eval(Args{Value(self()), Value(all)}).logicalOr(true);

  if (validMode) form->send("ValidMode", Args{Value(false)});
  clearErrorFocus();
  if (frameOff) {
    frameOff->send("EnableFocusFrame", Args{Value(true)});
    if (result) frameOff->send("PaintXFocusFrame", Args{Value(true)});
  }
  return result;
}

Value kv3State::PreValidate(const Value& callback) {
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
  if (offerInternalKeyboard(key, self())) return;
  if (key == CtrlF1 && kvHelpLink.isObject())
    kvHelpLink.object()->send("ShowHelpLink");
  else
    Vyg3State::keyboard(key);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), Value(self())});
}

void kv3State::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  const ObjectPtr form = GetParent();
  switch (code) {
    case ev::Keyboard:
      // A keyboard callback set on the platform slot runs after the box's own handling.
      if (on.keyboard) {
        bXKeyboard = on.keyboard.block;
        on.keyboard = Value();
      }
      break;
    case ev::RbDown: {
      // Measured in the window that holds the box, so the dialog's context menu comes up here.
      const gui::Point at = currentPos();
      if (mp1.isArray() && mp1.items().size() >= 2) {
        mp1.items()[0] = Value(mp1.items()[0].numOr() + at.x);
        mp1.items()[1] = Value(mp1.items()[1].numOr() + at.y);
      }
      ObjectPtr to = form;
      if (form && form->hasMethod("ClientArea"))
        to = objectOf(form->send("ClientArea"));
      else if (form && form->hasMember("drawingArea"))
        to = objectOf(form->send("drawingArea"));
      if (to) gui::PostAppEvent(ev::RbDown, mp1, Value(), to);
      break;
    }
    case ev::Paint:
      if (IsFocusFrame()) paintFrame(hasInputFocus() ? 0 : 2);
      break;
    case ev::SetInputFocus:
      Lastkey(Value(0));
      if (bPreBlock.isBlock()) bPreBlock.eval(Args{Value(self())});
      if (IsFocusFrame()) paintFrame(0);
      if (form && form->hasMethod("SetLastFocusCtrl")) form->send("SetLastFocusCtrl", Args{Value(self())});
      if (form && form->hasMethod("SetCurrent")) form->send("SetCurrent", Args{Value(self())});
      break;
    case ev::KillInputFocus:
      Validate();
      if (IsFocusFrame()) paintFrame(2);
      Lastkey(Value(0));
      break;
    case ev::Selected:
      changed = true;
      if (form && form->hasMethod("SetChangeState") && lNotify)
        form->send("SetChangeState", Args{Value(1), Value(), Value(self())});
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
