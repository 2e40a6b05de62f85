/*
 * Keeps the editing state that a control or dialog carries and makes it reachable by C++ calls and
 * by message sends. Init fills it from the library's settings; the access/assign methods then
 * change one slot per call and hand back what it held before, whereas SetFocusFrame hands back the
 * new colours. No frame is painted here: PaintFocusFrame picks a colour and sends the request to
 * the logical parent. Keys leave in a similar way, as offerInternalKeyboard passes them to a
 * stored block whose answer tells whether they were consumed.
 */
#include "classlib/dialog/kvedit.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "platform/gui/window.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;

namespace {
// The form's background colour: a frame drawn in it is gone.
constexpr long kFrameErase = -34;

// The reference cast throws std::bad_cast when a message reaches an object that does not carry
// kvEdit.
kvEdit& edit(Object& o) { return dynamic_cast<kvEdit&>(o); }

Value colourArray(const std::vector<long>& c) {
  Value a = Value::array();
  for (long v : c) a.items().push_back(Value(v));
  return a;
}

// The object's logical parent, asked by name (every carrier has the parent mixin).
ObjectPtr logicalParent(Object& self) {
  if (!self.hasMethod("GetParent")) return nullptr;
  const Value p = self.send("GetParent");
  return p.isObject() ? p.object() : nullptr;
}
}  // namespace

kvEdit& kvEdit::Init() {
  // The frame switch and the colours are copied from the settings once, here; a later change of
  // the settings does not reach a control already made.
  lFocusFrame = ENABLEFOCUSFRAME();
  lForceFrame = false;
  lNotify = true;
  lForceWrite = false;
  nLastkey = 0;
  aFocusFrame = SETFRAMECOLOR();
  bHotkeyFocus = {};
  bInternalKeyboard = {};
  uPreSet = {};
  uNameID = {};
  kvHelpLink = {};
  return *this;
}

std::vector<long> kvEdit::SetFocusFrame(const Value& focus, const Value& required, const Value& deflt) {
  // Three places must exist before the loop writes by index; a missing one starts as 0. With {5,
  // 7} held and just required given as 9, the result is {5, 9, 0}.
  aFocusFrame.resize(3, 0);
  const Value* args[] = {&focus, &required, &deflt};
  for (int i = 0; i < 3; ++i)
    if (args[i]->isNumber()) aFocusFrame[i] = long(args[i]->num());
  return aFocusFrame;
}

kvEdit& kvEdit::PaintFocusFrame(const Value&, const Value& colour) {
  if (!lFocusFrame) return *this;
  // kvEdit is no Object itself, so the cast goes across to the carrying class.
  auto* self = dynamic_cast<Object*>(this);
  if (!self) return *this;
  auto parent = logicalParent(*self);
  if (!parent || !parent->hasMethod("PaintFocusFrame")) return *this;
  // A parent that has the switch must answer true; an answer that is not logical counts as off. A
  // parent without the switch is sent the request regardless.
  if (parent->hasMethod("EnableFocusFrame") || parent->hasMember("EnableFocusFrame")) {
    if (!parent->send("EnableFocusFrame").logicalOr(false)) return *this;
  }
  const long deflt = aFocusFrame.size() >= 3 ? aFocusFrame[2] : 0;
  long use = colour.isNumber() ? long(colour.num()) : deflt;
  if (auto* w = dynamic_cast<platform::gui::Window*>(self)) {
    // A hidden control leaves no frame behind on the form; one whose form is not on screen
    // yet, or a disabled one, keeps the plain frame.
    if (w->isHidden()) use = kFrameErase;
    else if (!w->isEnabled() || !w->isVisible()) use = deflt;
    parent->send("PaintFocusFrame", {Value(w->shared_from_this()), Value(use)});
  }
  return *this;
}

long kvEdit::Lastkey(const Value& key) {
  const long before = nLastkey;
  if (key.isNumber()) nLastkey = long(key.num());
  return before;
}

bool kvEdit::EnableFocusFrame(const Value& on) {
  const bool before = lFocusFrame;
  // lForceFrame is set for false as well as true: it records that the switch was set by a call and
  // not just taken over by Init.
  if (on.isLogical()) {
    lFocusFrame = on.logical();
    lForceFrame = true;
  }
  return before;
}

Value kvEdit::HotkeyFocus(const Value& block) {
  Value before = bHotkeyFocus;
  // NIL does not empty this slot, unlike InternalKeyboard with its clear flag.
  if (block.isBlock()) bHotkeyFocus = block;
  return before;
}

bool kvEdit::ForceWrite(const Value& on) {
  const bool before = lForceWrite;
  if (on.isLogical()) lForceWrite = on.logical();
  return before;
}

// The clear flag separates a plain read from an explicit NIL, as both arrive here as a NIL block.
Value assignBlockSlot(Value& slot, const Value& block, bool clear) {
  Value before = slot;
  if (block.isBlock())
    slot = block;
  else if (clear && block.isNil())
    slot = {};
  return before;
}

Value kvEdit::InternalKeyboard(const Value& block, bool clear) {
  return assignBlockSlot(bInternalKeyboard, block, clear);
}

Value kvEdit::NameID(const Value& id) {
  Value before = uNameID;
  if (!id.isNil()) uNameID = id;
  return before;
}

bool kvEdit::offerInternalKeyboard(int key, const ObjectPtr& control) const {
  if (!bInternalKeyboard.isBlock()) return false;
  // An answer that is not logical counts as not consumed, so the caller goes on handling the key.
  return bInternalKeyboard.eval(Args{Value(key), objectValue(control)}).logicalOr(false);
}

const platform::ClassInfo& kvEdit::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> Value {
    auto* w = dynamic_cast<platform::gui::Window*>(&o);
    return w ? Value(w->shared_from_this()) : Value();
  };
  // Built on the first call and shared afterwards. InternalKeyboard derives its clear flag from
  // the argument count, so a send without arguments reads the block and a send with one NIL
  // removes it.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvEdit")
          .method("Create", MessageFn([self](Object& o, const Args&) { return self(o); }))
          .method("SetFocusFrame", MessageFn([](Object& o, const Args& a) {
                    return colourArray(edit(o).SetFocusFrame(a[0], a[1], a[2]));
                  }))
          .method("IsFocusFrame", MessageFn([](Object& o, const Args&) { return Value(edit(o).IsFocusFrame()); }))
          .method("PaintFocusFrame", MessageFn([self](Object& o, const Args& a) {
                    edit(o).PaintFocusFrame(a[0], a[1]);
                    return self(o);
                  }))
          .method("SuspendChangeState", MessageFn([self](Object& o, const Args&) {
                    edit(o).SuspendChangeState();
                    return self(o);
                  }))
          .method("ResetChangeState", MessageFn([self](Object& o, const Args&) {
                    edit(o).ResetChangeState();
                    return self(o);
                  }))
          .method("Lastkey", MessageFn([](Object& o, const Args& a) { return Value(edit(o).Lastkey(a[0])); }))
          .method("EnableFocusFrame",
                  MessageFn([](Object& o, const Args& a) { return Value(edit(o).EnableFocusFrame(a[0])); }))
          .method("HotkeyFocus", MessageFn([](Object& o, const Args& a) { return edit(o).HotkeyFocus(a[0]); }))
          .method("ForceWrite", MessageFn([](Object& o, const Args& a) { return Value(edit(o).ForceWrite(a[0])); }))
          .method("InternalKeyboard",
                  MessageFn([](Object& o, const Args& a) { return edit(o).InternalKeyboard(a[0], a.count() == 1); }))
          .method("NameID", MessageFn([](Object& o, const Args& a) { return edit(o).NameID(a[0]); }))
          .method("kvHelpLink",
                  MessageFn([](Object& o, const Args& a) { return platform::accessAssign(edit(o).kvHelpLink, a); }))
          .done();
  return info;
}

const platform::ClassInfo& KVEDIT() { return kvEdit::staticClassInfo(); }

}  // namespace vexa2
