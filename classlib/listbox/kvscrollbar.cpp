/*
 * Adds the parent mixin and a hidden mark to the platform scroll bar and makes both reachable by
 * message. Show and Hide pass the mark lHidden to the shared control helpers, which work on the
 * bar and the mark together.
 */
#include "classlib/listbox/kvscrollbar.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/controls/ctrlhelpers.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

kvScrollBar::kvScrollBar(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                         bool visible)
    : VygScrollBar(parent, owner, pos, size, std::move(presParam), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
}

gui::Window& kvScrollBar::create() {
  VygScrollBar::create();
  // The mixin's own creation needs a live window, so it is skipped when the platform bar could not
  // be made; the caller still gets the bar back and can ask its Status.
  if (Status() == 1) kvParent::Create();
  return *this;
}

kvScrollBar& kvScrollBar::Show() {
  showControl(*this, lHidden);
  return *this;
}

// A missing argument in the message form counts as false, so a plain Hide is a lasting one.
kvScrollBar& kvScrollBar::Hide(bool temporary) {
  hideControl(*this, lHidden, temporary);
  return *this;
}

const platform::ClassInfo& kvScrollBar::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvScrollBar& { return dynamic_cast<kvScrollBar&>(o); };
  // Create, Show and Hide answer the bar itself, which lets callers chain them.
  auto me = [](Object& o) { return Value(dynamic_cast<kvScrollBar&>(o).shared_from_this()); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvScrollBar", {&VygScrollBar::staticClassInfo(), &kvParent::staticClassInfo()})
          .method("Create", MessageFn([=](Object& o, const Args&) {
                    self(o).create();
                    return me(o);
                  }))
          .method("Show", MessageFn([=](Object& o, const Args&) {
                    self(o).Show();
                    return me(o);
                  }))
          .method("Hide", MessageFn([=](Object& o, const Args& a) {
                    self(o).Hide(a[0].logicalOr(false));
                    return me(o);
                  }))
          .method("IsHidden", MessageFn([=](Object& o, const Args&) { return Value(self(o).IsHidden()); }))
          .done();
  return info;
}

const platform::ClassInfo& KVSCROLLBAR() { return kvScrollBar::staticClassInfo(); }

}  // namespace vexa2
