/*
 * Collects behaviour that controls share, as free functions that take the control and often its
 * holder. A holder is mostly asked by name whether it answers a message and is skipped if not, so
 * controls also work under windows that lack these methods. Lasting state, such as the hidden flag
 * or the enable wish, stays in the control and is passed by reference. Validation runs from
 * validateControl through validationOff to runValidation, which sets up and restores the
 * surroundings of the block.
 */
#include "classlib/controls/ctrlhelpers.h"

#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/dialog/kvedit.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

Value withEditFont(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  // An entry headed by 15 that is already in the list wins, so a caller's own choice is kept. A
  // value that is not an array starts as an empty list and ends with this one entry.
  for (const auto& e : pp.items())
    if (e.isArray() && !e.items().empty() && e.items()[0].isNumber() && e.items()[0].num() == 15) return pp;
  pp.items().push_back(Value::array({15, SETDEFAULTEDITFONT()}));
  return pp;
}

void takeKeyboardBlock(gui::Window& control, Value& hook) {
  // An empty slot leaves hook untouched. This matters because the call is repeated for each
  // keyboard event, and after the first the block already lives in hook.
  if (!control.on.keyboard) return;
  hook = control.on.keyboard.block;
  control.on.keyboard = Value();
}

bool setEnabled(gui::Window& control, std::optional<bool>& wish, bool on) {
  // Without a window the wish is only noted, and true means that it was accepted. With a window
  // the wish is left as it is and the platform's result is answered.
  if (control.Status() != 1) {
    wish = on;
    return true;
  }
  return on ? control.enable() : control.disable();
}

bool answers(const platform::Object& o, std::string_view name) { return o.hasMethod(name) || o.hasMember(name); }

void joinGroup(gui::Window& control, const ObjectPtr& holder) {
  if (holder && holder->isDerivedFrom("kvGroup") && holder->hasMethod("AddItem"))
    holder->send("AddItem", Args{Value(control.shared_from_this())});
}

void paintFrame(kvEdit& control, int n) {
  const auto& colours = control.aFocusFrame;
  // n counts from 1, and a position outside the list gives colour 0. With two colours, a request
  // for the third therefore paints with 0.
  const long colour = n >= 1 && n <= int(colours.size()) ? colours[std::size_t(n - 1)] : 0;
  control.PaintFocusFrame(Value(), Value(colour));
}

void followFocusFrame(kvEdit& control, const ObjectPtr& holder) {
  // lForceFrame protects the control's own setting. Otherwise the holder decides, and an answer
  // that is not logical switches the frame off.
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
  // SetValidation without arguments serves as a question. A missing method or an answer that is
  // not logical counts as validation being on.
  return o && o->hasMethod("SetValidation") && !o->send("SetValidation").logicalOr(true);
}
}  // namespace

bool validationOff(const ObjectPtr& holder) {
  if (!holder) return false;
  // These containers sit inside another window, so their parent is asked as well: a page with
  // validation on is still off when its parent has it off. The search goes up one level only.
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

void hideControl(gui::Window& control, bool& hidden, bool temporary) {
  if (!temporary) hidden = true;
  control.hide();
}

void showControl(gui::Window& control, bool& hidden) {
  hidden = false;
  control.show();
}

namespace {
ObjectPtr rightClickTarget(const ObjectPtr& holder) {
  if (!holder) return holder;
  // The first name that yields an object wins. A name that is answered with something else falls
  // through to the next, then to the platform dialog's drawing area, and finally to the holder
  // itself.
  for (const char* name : {"ClientArea", "drawingArea"}) {
    if (!answers(*holder, name)) continue;
    const Value area = holder->send(name);
    if (area.isObject() && area.object()) return area.object();
  }
  if (auto* dlg = dynamic_cast<gui::VygDialog*>(holder.get()); dlg && dlg->drawingArea()) return dlg->drawingArea();
  return holder;
}
}  // namespace

void passRightClick(gui::Window& control, const Value& pos, const ObjectPtr& holder) {
  if (pos.isArray() && pos.items().size() >= 2) {
    const gui::Point at = control.currentPos();
    auto& p = pos.items();
    // Shifts the position by the control's own: a click at (5, 7) in a control at (100, 40)
    // becomes (105, 47). The sums are written into the array of pos, which is then posted.
    p[0] = p[0].numOr(0) + at.x;
    p[1] = p[1].numOr(0) + at.y;
  }
  if (const ObjectPtr target = rightClickTarget(holder)) gui::PostAppEvent(gui::ev::RbDown, pos, {}, target);
}

ObjectPtr dialogContextMenu(const ObjectPtr& control) {
  const ObjectPtr dlg = GETPARENTDIALOG(control);
  if (!dlg || !dlg->isDerivedFrom("kvDialog") || !answers(*dlg, "HasContextMenu") ||
      !dlg->send("HasContextMenu").logicalOr(false))
    return nullptr;
  const Value menu = dlg->send("Menu");
  return menu.isObject() ? menu.object() : nullptr;
}

bool runValidation(gui::Window& control, const ObjectPtr& modeWindow, const std::function<bool()>& block,
                   std::optional<bool> errorFocus) {
  // errorFocus has three cases: true marks the control and clears the mark afterwards, false only
  // clears it, and no value leaves error focus alone.
  const bool markFocus = errorFocus.value_or(false);
  const bool modes = modeWindow && answers(*modeWindow, "ValidMode");
  if (modes) modeWindow->send("ValidMode", Args{true});
  ObjectPtr framed;
  if (markFocus) {
    FORCEERRORFOCUS(control.shared_from_this());
    const ObjectPtr focus = gui::SetAppFocus();
    // Another control that holds the focus has its frame switched off while the block runs. It is
    // remembered in framed so that the setting can be put back.
    if (focus && focus.get() != &control && focus->hasMethod("PaintXFocusFrame") &&
        answers(*focus, "EnableFocusFrame") && focus->send("EnableFocusFrame").logicalOr(false)) {
      focus->send("PaintXFocusFrame", Args{false});
      focus->send("EnableFocusFrame", Args{false});
      framed = focus;
    }
  }
  const bool result = block ? block() : true;
  if (modes) modeWindow->send("ValidMode", Args{false});
  if (errorFocus) clearErrorFocus();
  if (framed) {
    // The frame setting comes back whatever the result, but the frame is repainted only after a
    // successful validation.
    framed->send("EnableFocusFrame", Args{true});
    if (result) framed->send("PaintXFocusFrame", Args{true});
  }
  return result;
}

bool mouseSlotOnly(gui::Window& w, int code, const Value& mp1, const Value& mp2) {
  const Value self(w.shared_from_this());
  switch (code) {
    case gui::ev::LbDown: w.on.lbDown(mp1, mp2, self); return true;
    case gui::ev::LbUp: w.on.lbUp(mp1, mp2, self); return true;
    case gui::ev::Motion: w.on.motion(mp1, mp2, self); return true;
    default: return false;
  }
}

bool validateControl(gui::Window& control, const ObjectPtr& holder, bool all) {
  // A control that is disabled, invisible or under switched-off validation counts as valid without
  // its block being run.
  if (!control.isEnabled() || !control.isVisible() || validationOff(holder)) return true;
  return runValidation(
      control, holder,
      [&] {
        return control.on.validate ? control.on.validate(Value(control.shared_from_this()), all).logicalOr(false)
                                   : true;
      },
      !all);
}

void popupMenu(const ObjectPtr& menu, const ObjectPtr& window, const Value& pos) {
  if (!menu) return;
  if (menu->hasMethod("popup")) {
    menu->send("popup", Args{objectValue(window), pos});
  } else if (auto* m = dynamic_cast<gui::VygMenu*>(menu.get())) {
    // On this route pos must be an array with at least two entries, because both are read without
    // a check.
    const auto& p = pos.items();
    m->popUp(asWindow(window), {p[0].numOr(0), p[1].numOr(0)});
  }
}

}  // namespace vexa2
