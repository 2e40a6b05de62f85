/*
 * Passes mouse presses and releases on an area inside a push button to that button. handleEvent
 * sends left presses and releases through lbDown and lbUp, a right press arrives in RbDown, and
 * all three end in toButton, which posts the event to the button's queue. The area holds the
 * button weakly, so the two do not keep each other alive.
 */
#include "classlib/buttons/kvpbinnerstatic.h"

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/events.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;

kvPbInnerStatic::kvPbInnerStatic(const std::shared_ptr<kvPushButton>& button, gui::WindowPtr owner, gui::Point pos,
                                 gui::Size size, Value presParam)
    : kvArea(button, std::move(owner), pos, size, std::move(presParam)), oPb(button) {
  // The qualified call reads the text from the tooltip base directly. Later changes reach the area
  // through kvPushButton::Tooltip, which hands a new text to both areas.
  kvTooltip::Init(button ? Value(button->kvTooltip::Tooltip()) : Value());
  setColorBG(kvPushButton::Face);
}

kvPbInnerStatic& kvPbInnerStatic::Create() {
  kvStatic::Create();
  // The face colour is set again once the base has created the area.
  setColorBG(kvPushButton::Face);
  return *this;
}

void kvPbInnerStatic::toButton(int code, const Value& pos) {
  // Posted instead of called, so the button handles the press after the area's own handler has
  // returned. When the button is already gone the event is dropped.
  if (auto b = oPb.lock()) gui::PostAppEvent(code, pos, Value(), b);
}

kvPbInnerStatic& kvPbInnerStatic::lbDown(const Value& pos) {
  toButton(ev::LbDown, pos);
  return *this;
}

kvPbInnerStatic& kvPbInnerStatic::lbUp(const Value& pos) {
  toButton(ev::LbUp, pos);
  return *this;
}

kvPbInnerStatic& kvPbInnerStatic::RbDown(const Value& pos) {
  toButton(ev::RbDown, pos);
  return *this;
}

void kvPbInnerStatic::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Forwarding comes first, because mouseSlotOnly below can end the handling before the base is
  // reached.
  if (code == ev::LbDown) lbDown(mp1);
  else if (code == ev::LbUp) lbUp(mp1);
  // Its own mouse events end here: the button takes them.
  if (mouseSlotOnly(*this, code, mp1, mp2)) return;
  kvStatic::handleEvent(code, mp1, mp2);  // a right click goes to RbDown
}

const platform::ClassInfo& kvPbInnerStatic::staticClassInfo() {
  using platform::MessageFn;
  // The handlers copy these helpers, because the class table outlives this call.
  auto self = [](Object& o) -> kvPbInnerStatic& { return dynamic_cast<kvPbInnerStatic&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvPbInnerStatic&>(o).shared_from_this()); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvPbInnerStatic", {&kvArea::staticClassInfo(), &kvTooltip::staticClassInfo()})
          .method("Create", MessageFn([=](Object& o, const Args&) {
                    self(o).Create();
                    return me(o);
                  }))
          .method("lbDown", MessageFn([=](Object& o, const Args& a) {
                    self(o).lbDown(a[0]);
                    return me(o);
                  }))
          .method("lbUp", MessageFn([=](Object& o, const Args& a) {
                    self(o).lbUp(a[0]);
                    return me(o);
                  }))
          .method("RbDown", MessageFn([=](Object& o, const Args& a) {
                    self(o).RbDown(a[0]);
                    return me(o);
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVPBINNERSTATIC() { return kvPbInnerStatic::staticClassInfo(); }

}  // namespace vexa2
