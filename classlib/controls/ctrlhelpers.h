#pragma once
// What the data controls share in talking to their holder (the dialog, tab page, group box,
// view or split panel that kvParent resolved): the holder is asked by name, because it may
// be any of these classes, and each call is made only when the holder answers to it.

#include <functional>
#include <optional>
#include <string_view>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dialog/kvedit.h"
#include "platform/core/object.h"

namespace platform::gui {
class Window;
}

namespace vexa2 {

class kvEdit;

// Presentation parameters of an edit control: the library's default edit font unless the
// caller gave a font; the entry goes into the caller's array itself.
platform::Value withEditFont(platform::Value pp);
// A block a program put into the window's keyboard callback becomes the control's own
// keyboard hook.
void takeKeyboardBlock(platform::gui::Window& control, platform::Value& hook);
// Enables or disables the window; before it exists the wish is kept for Create and the
// answer is true.
bool setEnabled(platform::gui::Window& control, std::optional<bool>& wish, bool on);
// Whether the object answers the name as a method or as a property.
bool answers(const platform::Object& o, std::string_view name);
// A control created inside a group box becomes one of its items.
void joinGroup(platform::gui::Window& control, const platform::ObjectPtr& holder);
// Paints the control's focus frame in its colour n (1 focus, 2 required, 3 default).
void paintFrame(kvEdit& control, int n);
// Enables or disables an edit control (setEnabled) and repaints its focus frame on screen.
template <class C>
bool switchEditControl(C& control, std::optional<bool>& wish, bool on) {
  const bool ok = setEnabled(control, wish, on);
  if (control.Status() == 1 && control.IsFocusFrame()) paintFrame(control, 3);
  return ok;
}
// The control follows its holder's focus-frame switch unless its own was set.
void followFocusFrame(kvEdit& control, const platform::ObjectPtr& holder);
// The control was edited: SetChangeState(1, NIL, control) of the holder.
void notifyChange(platform::gui::Window& control, const platform::ObjectPtr& holder);
// The control got the focus: SetLastFocusCtrl and SetCurrent of the holder.
void tellFocus(platform::gui::Window& control, const platform::ObjectPtr& holder);
// Whether the holder (for a tab page, view or split panel also the holder's own parent)
// has validation switched off.
bool validationOff(const platform::ObjectPtr& holder);
// Hands a key to the holder's own key handling.
void parentKeyboard(const platform::ObjectPtr& holder, int key);
// Hides the control; unless temporary (a container hiding its children) the program's own
// mark is set, which Show clears.
void hideControl(platform::gui::Window& control, bool& hidden, bool temporary);
void showControl(platform::gui::Window& control, bool& hidden);
// A right click on the control, its position {x, y} moved in place into the window that
// holds the control, is handed on to the holder's client area (else its drawing area, else
// the holder), where the dialog's context menu opens.
void passRightClick(platform::gui::Window& control, const platform::Value& pos, const platform::ObjectPtr& holder);
// The context menu of the control's dialog when the dialog is a kvDialog that has one.
platform::ObjectPtr dialogContextMenu(const platform::ObjectPtr& control);
// Runs a control's validation block with the ValidMode of the window given on around it.
// With an error-focus flag the error focus is cleared afterwards; when the flag is true the
// control is the error focus meanwhile, and an entry field that has already taken the focus
// lays its frame aside, so that a message shows one framed control.
bool runValidation(platform::gui::Window& control, const platform::ObjectPtr& modeWindow,
                   const std::function<bool()>& block, std::optional<bool> errorFocus = std::nullopt);
// The platform's default handling replays a mouse event to the widget; a static's widget
// ignores it and Qt hands it on to the parent window as new input. For windows that handle
// their mouse themselves, presses, releases and motions end in their callback slots: true
// when the event was one of those (and the slot ran).
bool mouseSlotOnly(platform::gui::Window& w, int code, const platform::Value& mp1, const platform::Value& mp2);
// A data control's validation: passes when it is disabled or invisible or its holder has
// validation switched off; otherwise its post-validate block (the validate slot) decides,
// run with the control and the all-controls flag. On loss of focus (all false) the control
// is the error focus meanwhile.
bool validateControl(platform::gui::Window& control, const platform::ObjectPtr& holder, bool all);
// Pops a menu up at a position {x, y} of a window.
void popupMenu(const platform::ObjectPtr& menu, const platform::ObjectPtr& window, const platform::Value& pos);

// A class-table method that runs f on the object and answers the object itself.
template <class C>
platform::MessageFn chainMethod(std::function<void(C&, const platform::Args&)> f) {
  return platform::MessageFn([f = std::move(f)](platform::Object& o, const platform::Args& a) {
    auto& c = dynamic_cast<C&>(o);
    f(c, a);
    return platform::Value(c.shared_from_this());
  });
}

// The validation and keyboard hooks of a data control C (a window). PreValidate stores a
// block and answers the block now held; PostValidate stores the window's validate block and
// XKeyboard the keyboard block, one NIL argument clearing it; both answer the block before.
template <class C>
class ValidationHooks {
 public:
  platform::Value PreValidate(const platform::Args& a) {
    assignBlockSlot(bPreBlock, a[0], false);
    return bPreBlock;
  }
  platform::Value PostValidate(const platform::Args& a) {
    return assignBlockSlot(static_cast<C&>(*this).on.validate.block, a[0], false);
  }
  platform::Value XKeyboard(const platform::Args& a) { return assignBlockSlot(bXKeyboard, a[0], a.count() == 1); }

  platform::Value bPreBlock;
  platform::Value bXKeyboard;
};

// The class-table entries of the validation and keyboard hooks.
template <class C>
platform::ClassDef& validationHookMethods(platform::ClassDef& def) {
  using platform::Args;
  using platform::MessageFn;
  using platform::Object;
  auto self = [](Object& o) -> C& { return dynamic_cast<C&>(o); };
  return def.member("PreValidate", MessageFn([=](Object& o, const Args& a) { return self(o).PreValidate(a); }))
      .member("PostValidate", MessageFn([=](Object& o, const Args& a) { return self(o).PostValidate(a); }))
      .member("XKeyboard", MessageFn([=](Object& o, const Args& a) { return self(o).XKeyboard(a); }));
}

// The entries that every data control's class table shares: creation, events and keys,
// value, visibility, enable state and the validation and keyboard hooks.
template <class C>
platform::ClassDef& dataControlMethods(platform::ClassDef& def) {
  using platform::Args;
  using platform::MessageFn;
  using platform::Object;
  using platform::Value;
  auto self = [](Object& o) -> C& { return dynamic_cast<C&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<C&>(o).shared_from_this()); };
  validationHookMethods<C>(def);
  return def
      .method("Create", MessageFn([=](Object& o, const Args&) {
                self(o).create();
                return me(o);
              }))
      .method("HandleEvent", MessageFn([=](Object& o, const Args& a) {
                if (self(o).Status() != 1) return Value();
                self(o).handleEvent(int(a[0].numOr(0)), a[1], a[2]);
                return me(o);
              }))
      .method("Keyboard", MessageFn([=](Object& o, const Args& a) {
                self(o).Keyboard(int(a[0].numOr(0)));
                return me(o);
              }))
      .method("SetData", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetData(a[0], a[1], a[2])); }))
      .method("SetValue", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetData(a[0], a[1], a[2])); }))
      .method("GetData", MessageFn([=](Object& o, const Args& a) { return Value(self(o).GetData(a[0])); }))
      .method("GetValue", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetValue()); }))
      .method("Show", MessageFn([=](Object& o, const Args&) {
                self(o).Show();
                return me(o);
              }))
      .method("Hide", MessageFn([=](Object& o, const Args& a) {
                self(o).Hide(a[0].logicalOr(false));
                return me(o);
              }))
      .method("IsHidden", MessageFn([=](Object& o, const Args&) { return Value(self(o).IsHidden()); }))
      .method("Enable", MessageFn([=](Object& o, const Args&) { return Value(self(o).Enable()); }))
      .method("Disable", MessageFn([=](Object& o, const Args&) { return Value(self(o).Disable()); }))
      .method("Validate", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Validate(a[0])); }));
}

}  // namespace vexa2
