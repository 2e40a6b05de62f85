/*
 * Serves as the surface under a page's controls, passing focus and change messages up to the page
 * it gets from GetParent, which it looks up on each call and keeps no copy of. Events enter
 * through handleEvent, which drops them until Status() is 1, tries the dialog's context menu for a
 * right click or menu key, and sends input focus on to the control the page remembers. What the
 * menu does not consume still reaches kvStatic. The class table at the end makes the same methods
 * callable by name.
 */
#include "classlib/tabctrl/kvtabdrawarea.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/dataform/kvsdiview.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
constexpr int EvRbDown = 1048585;
// The event a page answers without action; derived pages may react to it.
constexpr int EvRiderFocusLost = 134217831;
}  // namespace

// The surface itself is no tab stop; the flag is set before the base creates the window.
gui::Window& kvTabDrawArea::create() {
  tabStop = false;
  return kvStatic::create();
}

kvTabDrawArea& kvTabDrawArea::PaintFocusFrame(const Value& control, const Value& colour) {
  if (control.isObject()) DRAWFOCUSRINGS(shared_from_this(), control.object(), long(colour.numOr(0)));
  return *this;
}

// NIL when there is no parent, otherwise whatever the page answers.
Value kvTabDrawArea::SetFocusTo(const Value& control) {
  auto page = GetParent();
  return page ? page->send("SetFocusTo", {control}) : Value();
}

Value kvTabDrawArea::SetLastFocusCtrl(const Value& control) {
  auto page = GetParent();
  return page ? page->send("SetLastFocusCtrl", {control}) : Value();
}

kvTabDrawArea& kvTabDrawArea::SetChangeState(const Value& a, const Value& b, const Value& c) {
  // Unlike the two focus messages, this one asks first whether the parent knows the method, so a
  // parent without change tracking is skipped silently.
  if (auto page = GetParent(); page && page->hasMethod("SetChangeState")) page->send("SetChangeState", {a, b, c});
  return *this;
}

// A false result matters to handleEvent: the click or key then continues to kvStatic instead of
// ending here.
bool kvTabDrawArea::CallContextMenu(const Value&) {
  ObjectPtr dialog = GETPARENTDIALOG(shared_from_this());
  if (!dialog || !dialog->isDerivedFrom("kvDialog") || !dialog->send("HasContextMenu").logicalOr(false)) return false;
  const Value menu = dialog->send("Menu");
  if (!menu.isObject()) return false;
  // The menu opens at the focused control, whatever position was asked.
  ObjectPtr focus = gui::SetAppFocus();
  auto w = asWindow(focus);
  // Without a focused window the test stops at the first operand, so focus is not dereferenced.
  if (!w || focus->isDerivedFrom("VygBrowse") || focus->isDerivedFrom("kvXBrowse")) return false;
  const gui::Point at = w->currentPos();
  menu.object()->send("popup", {Value(shared_from_this()), Value::array({at.x, at.y})});
  return true;
}

Value kvTabDrawArea::ColorBG(const Value& colour) {
  // The setter runs before the lookup, so a number passed in is set before the colour is read
  // back.
  if (colour.isNumber()) setColorBG(long(colour.num()));
  return gui::findPresParam(presParam(), gui::pp::Bg);
}

void kvTabDrawArea::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  if (code == EvRbDown && CallContextMenu(mp1)) return;
  if (code == gui::ev::Keyboard && long(mp1.numOr(0)) == CONTEXTMENUKEY() && CallContextMenu()) return;
  if (code == gui::ev::SetInputFocus) {
    if (auto page = GetParent()) {
      // Posted, so the page gets it from the queue later, whereas the focus change below is made
      // directly within this call.
      gui::PostAppEvent(EvRiderFocusLost, {}, {}, page);
      // A parent that keeps no last control, or has none yet, leaves the focus on this surface.
      if (page->hasMethod("GetLastFocusCtrl")) {
        const Value last = page->send("GetLastFocusCtrl");
        if (auto lw = asWindow(last.isObject() ? last.object() : nullptr)) lw->setInputFocus();
      }
    }
  }
  // Reached for SetInputFocus too, even after the focus has been handed on.
  kvStatic::handleEvent(code, mp1, mp2);
}

const platform::ClassInfo& kvTabDrawArea::staticClassInfo() {
  using platform::MessageFn;
  // Built on the first call and shared afterwards; a method that others reach through send or
  // hasMethod has to be entered here or in a base class.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvTabDrawArea& { return dynamic_cast<kvTabDrawArea&>(o); };
    auto me = [=](Object& o) { return Value(self(o).shared_from_this()); };
    return platform::ClassDef("kvTabDrawArea", {&kvStatic::staticClassInfo()})
        .method("PaintFocusFrame", MessageFn([=](Object& o, const Args& a) {
                  self(o).PaintFocusFrame(a[0], a[1]);
                  return me(o);
                }))
        .method("SetFocusTo", MessageFn([=](Object& o, const Args& a) { return self(o).SetFocusTo(a[0]); }))
        .method("SetLastFocusCtrl", MessageFn([=](Object& o, const Args& a) { return self(o).SetLastFocusCtrl(a[0]); }))
        .method("SetChangeState", MessageFn([=](Object& o, const Args& a) {
                  self(o).SetChangeState(a[0], a[1], a[2]);
                  return me(o);
                }))
        .method("CallContextMenu", MessageFn([=](Object& o, const Args& a) { return Value(self(o).CallContextMenu(a[0])); }))
        .member("ColorBG", MessageFn([=](Object& o, const Args& a) { return self(o).ColorBG(a[0]); }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVTABDRAWAREA() { return kvTabDrawArea::staticClassInfo(); }

}  // namespace vexa2
