/*
 * Supplies the two mixins that a control inherits next to its platform window: one keeps the
 * parent and owner, the other the change notification switch, the focus frame settings and the
 * internal keyboard block.
 */
#pragma once
// TEMPORARY stand-ins for the parent and edit mixins until their own classes land.
#include <vector>
#include "platform/core/object.h"
#include "platform/gui/window.h"
#include "classlib/appsvc/settings.h"
namespace vexa2 {
class kvParent {
 public:
  virtual ~kvParent() = default;
  kvParent& Init(platform::ObjectPtr parent, platform::ObjectPtr owner) { oParent = parent; oOwner = owner; return *this; }
  // Null arguments keep what Init stored, whereas Init overwrites both links even with null. A
  // parent that is an inner window is replaced by the window around it, so GetParent gives the
  // outer one.
  kvParent& Create(platform::ObjectPtr parent, platform::ObjectPtr owner) {
    if (parent) oParent = parent;
    if (owner) oOwner = owner;
    if (oParent && oParent->isDerivedFrom("vygIWindow")) {
      if (auto w = std::dynamic_pointer_cast<platform::gui::Window>(oParent)) oParent = w->parent();
    }
    return *this;
  }
  platform::ObjectPtr GetParent() const { return oParent; }
  static const platform::ClassInfo& staticClassInfo() { static const platform::ClassInfo& i = platform::ClassDef("kvParent").done(); return i; }
 protected:
  platform::ObjectPtr oParent, oOwner;
};
class kvEdit {
 public:
  virtual ~kvEdit() = default;
  // Turns notification on, so a control that is to start silent must clear lNotify after this
  // call.
  kvEdit& Init() { lNotify = true; aFocusFrame = SETFRAMECOLOR(); lFocusFrame = ENABLEFOCUSFRAME(); return *this; }
  static const platform::ClassInfo& staticClassInfo() {
    // InternalKeyboard returns the block held before. Any argument replaces it, NIL included.
    static const platform::ClassInfo& i = platform::ClassDef("kvEdit")
      .method("ResetChangeState", platform::MessageFn([](platform::Object& o, const platform::Args&) { dynamic_cast<kvEdit&>(o).lNotify = true; return platform::Value(); }))
      .method("InternalKeyboard", platform::MessageFn([](platform::Object& o, const platform::Args& a) { auto& e = dynamic_cast<kvEdit&>(o); auto b = e.bInternalKeyboard; if (a.count()) e.bInternalKeyboard = a[0]; return b; }))
      .done(); return i; }
 protected:
  bool lNotify = true;
  bool lFocusFrame = false;
  std::vector<long> aFocusFrame;
  platform::Value bInternalKeyboard;
};
}
