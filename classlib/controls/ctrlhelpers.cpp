#include "classlib/controls/ctrlhelpers.h"

#include "classlib/dialog/kvdialog.h"
#include "classlib/dialog/kvedit.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

void takeKeyboardBlock(gui::Window& control, Value& hook) {
  if (!control.on.keyboard) return;
  hook = control.on.keyboard.block;
  control.on.keyboard = Value();
}

bool setEnabled(gui::Window& control, std::optional<bool>& wish, bool on) {
  if (control.Status() != 1) {
    wish = on;
    return true;
  }
  return on ? control.enable() : control.disable();
}

Value objectValue(const ObjectPtr& o) { return o ? Value(o) : Value(); }

bool answers(const platform::Object& o, std::string_view name) { return o.hasMethod(name) || o.hasMember(name); }

void joinGroup(gui::Window& control, const ObjectPtr& holder) {
  if (holder && holder->isDerivedFrom("kvGroup") && holder->hasMethod("AddItem"))
    holder->send("AddItem", Args{Value(control.shared_from_this())});
}

void paintFrame(kvEdit& control, int n) {
  const auto& colours = control.aFocusFrame;
  const long colour = n >= 1 && n <= int(colours.size()) ? colours[std::size_t(n - 1)] : 0;
  control.PaintFocusFrame(Value(), Value(colour));
}

void followFocusFrame(kvEdit& control, const ObjectPtr& holder) {
  if (holder && answers(*holder, "EnableFocusFrame") && !control.lForceFrame)
    control.lFocusFrame = holder->send("EnableFocusFrame").logicalOr(false);
}

void notifyChange(gui::Window& control, const ObjectPtr& holder) {
  if (holder && holder->hasMethod("SetChangeState"))
    holder->send("SetChangeState", Args{1, Value(), Value(control.shared_from_this())});
}

void tellFocus(gui::Window& control, const ObjectPtr& holder) {
  if (!holder) return;
  const Value self(control.shared_from_this());
  if (holder->hasMethod("SetLastFocusCtrl")) holder->send("SetLastFocusCtrl", Args{self});
  if (holder->hasMethod("SetCurrent")) holder->send("SetCurrent", Args{self});
}

namespace {
bool switchedOff(const ObjectPtr& o) {
  return o && o->hasMethod("SetValidation") && !o->send("SetValidation").logicalOr(true);
}
}  // namespace

bool validationOff(const ObjectPtr& holder) {
  if (!holder) return false;
  if (holder->isDerivedFrom("kvTabPage") || holder->isDerivedFrom("kvSdiView") ||
      holder->isDerivedFrom("kvSplitPanel")) {
    if (switchedOff(holder)) return true;
    const Value up = holder->hasMethod("getParent") ? holder->send("getParent") : Value();
    return up.isObject() && switchedOff(up.object());
  }
  return switchedOff(holder);
}

void parentKeyboard(const ObjectPtr& holder, int key) {
  if (!holder) return;
  if (auto* dlg = dynamic_cast<kvDialog*>(holder.get())) dlg->Keyboard(key);
  else if (holder->hasMethod("Keyboard")) holder->send("Keyboard", Args{key});
  else if (auto* w = dynamic_cast<gui::Window*>(holder.get())) w->keyboard(key);
}

void popupMenu(const ObjectPtr& menu, const ObjectPtr& window, const Value& pos) {
  if (!menu) return;
  if (menu->hasMethod("popup")) {
    menu->send("popup", Args{objectValue(window), pos});
  } else if (auto* m = dynamic_cast<gui::VygMenu*>(menu.get())) {
    const auto& p = pos.items();
    m->popUp(std::dynamic_pointer_cast<gui::Window>(window), {p[0].numOr(0), p[1].numOr(0)});
  }
}

}  // namespace vexa2
