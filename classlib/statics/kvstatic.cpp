/*
 * Creates, shows, hides and destroys the library's static control and passes right clicks on from
 * it. The control joins a platform window with a logical-parent mixin, and both halves must stay
 * in step: creation and destruction run the platform half first and the mixin second. Status()
 * equal to 1 means the window exists, which makes a repeated create or destroy do nothing.
 * Presentation parameters get their font before the platform constructor sees them. The class
 * tables at the end make the same methods callable by name.
 */
#include "classlib/statics/kvstatic.h"

#include "classlib/appsvc/settings.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
// The reference cast throws std::bad_cast when a message reaches an object of another class, so a
// table entry never works on a wrong type.
kvStatic& self(Object& o) { return dynamic_cast<kvStatic&>(o); }
}  // namespace

std::string nationalDefaultFont() { return "8.Helvetica"; }

// {{Font, "8.Arial Bold"}} comes back as {{Font, "8.Helvetica"}}, while "10.Arial" stays, since
// only a name starting with "8.Arial" is replaced. Later font entries are not looked at.
Value completeStaticFont(Value presParam) {
  if (!presParam.isArray()) return Value::array({Value::array({gui::pp::Font, nationalDefaultFont()})});
  for (auto& entry : presParam.items()) {
    // Entries that are no pair or are empty are passed over, as reading pair[0] below needs at
    // least one element.
    if (!entry.isArray() || entry.items().empty()) continue;
    auto& pair = entry.items();
    if (!pair[0].isNumber() || pair[0].num() != gui::pp::Font) continue;
    // The designer's default, and any longer name beginning with it, stands for the
    // national default font.
    if (pair.size() > 1 && pair[1].isText() && pair[1].text().rfind("8.Arial", 0) == 0) pair[1] = nationalDefaultFont();
    return presParam;
  }
  // Reached only when the loop met no font entry, so the list never gets a second one.
  presParam.items().push_back(Value::array({gui::pp::Font, nationalDefaultFont()}));
  return presParam;
}

kvStatic::kvStatic(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   bool visible)
    : VygStatic(parent, owner, pos, size, completeStaticFont(std::move(presParam)), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
  lHidden = false;
  // Taken once, at construction; from then on only AutoAccelerator() changes this control's
  // switch.
  lAutoShortcut = SETAUTOACCELERATOR();
}

kvStatic& kvStatic::Create(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                           std::optional<gui::Size> size, Value presParam, std::optional<bool> visible) {
  // A second call returns before its arguments are looked at, so it neither moves nor resizes an
  // existing window.
  if (Status() == 1) return *this;
  // A static made inside a group box becomes one of the group's items.
  auto kept = GetParent();
  const bool groupArg = parent && parent->isDerivedFrom("kvGroup");
  // The item goes to the logical parent the mixin already holds, before the window exists. Without
  // an AddItem method there, nothing is sent.
  if ((groupArg || (kept && kept->isDerivedFrom("kvGroup"))) && kept && kept->hasMethod("AddItem"))
    kept->send("AddItem", {Value(shared_from_this())});
  // Separator lines asked 4 pixels high are drawn 2 high.
  gui::Size sz = size ? *size : currentSize();
  // A line asked as 200 x 4 becomes 200 x 2; other heights and other types keep their size.
  if ((type == 16 || type == 17) && sz.h == 4) sz.h = 2;
  if (pos) setPos(*pos, false);
  setSize(sz, false);
  // An array given here replaces the whole list as it is; the font completion belongs to the
  // constructor.
  if (presParam.isArray()) pp_ = presParam;
  if (visible) visible_ = *visible;
  if (parent && parent != this->parent()) setParent(parent);
  if (owner) setOwner(owner);
  VygStatic::create();
  kvParent::Create(objectValue(parent), objectValue(owner));
  return *this;
}

// Sends calls made through the platform's base class the same way, so they also join the group and
// resolve the logical parent.
gui::Window& kvStatic::create() { return Create(); }

void kvStatic::destroy() {
  if (Status() != 1) return;
  VygStatic::destroy();
  kvParent::Destroy();
}

kvStatic& kvStatic::Hide(bool temporary) {
  hideControl(*this, lHidden, temporary);
  return *this;
}

kvStatic& kvStatic::Show() {
  showControl(*this, lHidden);
  return *this;
}

bool kvStatic::AutoAccelerator(const Value& on) {
  const bool before = lAutoShortcut;
  if (on.isLogical()) lAutoShortcut = on.logical();
  return before;
}

// Works from the logical parent, not the window parent; without one the click goes nowhere.
kvStatic& kvStatic::RbDown(const Value& pos) {
  auto parent = GetParent();
  if (!parent) return *this;
  // On tab pages a right click on a label has no effect.
  if (parent->isDerivedFrom("kvTabDrawArea") || parent->isDerivedFrom("kvTabPage")) return *this;
  passRightClick(*this, pos, parent);
  return *this;
}

void kvStatic::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // RbDown() is virtual, so a derived control changes the right click by overriding it. The base
  // handling below still runs afterwards.
  if (code == gui::ev::RbDown) RbDown(mp1);
  VygStatic::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvStatic::staticClassInfo() {
  using platform::MessageFn;
  // The local static is built on the first call and shared from then on. Create takes no arguments
  // by this route, so the constructor's values apply.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvStatic", {&VygStatic::staticClassInfo(), &kvParent::staticClassInfo()})
          .method("Create",
                  MessageFn([](Object& o, const Args&) { return Value(self(o).Create().shared_from_this()); }))
          .method("Destroy", MessageFn([](Object& o, const Args&) {
                    self(o).Destroy();
                    return Value();
                  }))
          .method("Hide", MessageFn([](Object& o, const Args& a) {
                    self(o).Hide(a[0].logicalOr(false));
                    return Value(self(o).shared_from_this());
                  }))
          .method("Show", MessageFn([](Object& o, const Args&) {
                    self(o).Show();
                    return Value(self(o).shared_from_this());
                  }))
          .method("IsHidden", MessageFn([](Object& o, const Args&) { return Value(self(o).IsHidden()); }))
          .method("AutoAccelerator",
                  MessageFn([](Object& o, const Args& a) { return Value(self(o).AutoAccelerator(a[0])); }))
          .method("RbDown", MessageFn([](Object& o, const Args& a) {
                    self(o).RbDown(a[0]);
                    return Value(self(o).shared_from_this());
                  }))
          .done();
  return info;
}

const platform::ClassInfo& kvArea::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvArea", {&kvStatic::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KVSTATIC() { return kvStatic::staticClassInfo(); }
const platform::ClassInfo& KVAREA() { return kvArea::staticClassInfo(); }

}  // namespace vexa2
