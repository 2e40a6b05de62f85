/*
 * Keeps an ordered list of child controls and turns keys, focus and navigation events into moves
 * within it. AddItem fills two parallel vectors, aItem and aHotkey, and nCurrent points into them
 * counting from 1, with 0 while nothing is current. Keys and the two navigation events end in
 * moveTo, which sets nCurrent and gives the item the focus; a control that takes the focus by
 * itself reports through SetLastFocusCtrl, which tells the group's own parent in turn.
 * staticClassInfo offers the methods by name, so controls can call the group without knowing its
 * C++ type.
 */
#include "classlib/buttons/kvgroupstandin.h"

#include <cctype>

#include "classlib/appsvc/settings.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

kvGroup::kvGroup(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                 bool visible)
    : kvStatic(parent, owner, pos, size, std::move(presParam), visible) {
  kvTooltip::Init();
  lAutoShortcut = SETAUTOACCELERATOR();
}

kvGroup& kvGroup::Create() {
  if (Status() == 1) return *this;
  // An item that already has its window keeps the mark it got in AddItem.
  if (!aItem.empty())
    if (auto w = asWindow(aItem.back()); w && w->Status() != 1) w->group = 3;
  type = 2;
  kvStatic::Create();
  // Cleared after the base has created the frame, so that no link set before or during creation
  // stays on the group itself.
  dataLink = Value();
  return *this;
}

int kvGroup::positionOf(const ObjectPtr& item) const {
  for (std::size_t i = 0; i < aItem.size(); ++i)
    if (aItem[i] == item) return int(i) + 1;
  return 0;
}

void kvGroup::AddItem(const Value& itemArg) {
  const ObjectPtr item = objectOf(itemArg);
  if (!item) return;
  if (const int pos = positionOf(item)) {
    // The old key goes first: an item whose caption has lost its mark ends up with NIL instead of
    // its former key.
    aHotkey[std::size_t(pos - 1)] = Value();
    if (auto k = GetShortCut(itemArg)) aHotkey[std::size_t(pos - 1)] = *k;
    return;
  }
  bool plain = false;
  for (const char* cls : {"vygStatic", "vygSetting", "vygPushbutton", "kvPushbutton", "vygBrowse", "kvXBrowse"})
    plain = plain || item->isDerivedFrom(cls);
  if (auto w = asWindow(item); w && !plain) {
    w->group = 4;
    w->tabStop = false;
  }
  const auto k = GetShortCut(itemArg);
  // Both vectors grow together, with NIL for an item without a key. Keyboard takes an index of
  // aHotkey as the position in aItem, so an entry left out here would shift the keys of the items
  // after it.
  aHotkey.push_back(k ? Value(*k) : Value());
  aItem.push_back(item);
}

void kvGroup::SetCurrent(const ObjectPtr& item) {
  // An object that is not an item leaves the current position as it was.
  if (const int pos = positionOf(item)) nCurrent = pos;
}

void kvGroup::SetLastFocusCtrl(const Value& item) {
  SetCurrent(objectOf(item));
  // The parent is told of the group, not of the item, so with groups inside groups each level
  // notes its own direct child.
  if (const ObjectPtr up = GetParent(); up && up->hasMethod("SetLastFocusCtrl"))
    up->send("SetLastFocusCtrl", Args{Value(shared_from_this())});
}

void kvGroup::SetChangeState(const Args& a) {
  if (const ObjectPtr up = GetParent(); up && up->hasMethod("SetChangeState"))
    up->send("SetChangeState", Args{a[0], a[1], a[2]});
}

std::optional<int> kvGroup::GetShortCut(const Value& arg) {
  const ObjectPtr item = objectOf(arg);
  auto* w = item ? dynamic_cast<gui::Window*>(item.get()) : nullptr;
  std::string caption = arg.isText() ? arg.text() : w ? w->caption() : std::string();
  if (item && item->hasMethod("GetCaption")) caption = item->send("GetCaption").textOr();
  if (caption.empty()) return std::nullopt;
  // Upper and lower case give the same code, counted on from 327745 for A: "&Save" yields S, 83 -
  // 65 = 18, so 327763.
  auto codeOf = [](char c) { return 327745 + (std::toupper(static_cast<unsigned char>(c)) - 65); };
  for (char mark : {'&', '~'}) {
    const auto at = caption.find(mark);
    // A mark at the very end names no letter and is passed over. "~" is looked for only when "&"
    // gave no key.
    if (at != std::string::npos && at + 1 < caption.size()) return codeOf(caption[at + 1]);
  }
  // A plain text has no window, so the test of w also guards the use of item. "Open" becomes
  // "&Open" and gives 327759.
  if (w && item->hasMember("AutoAccelerator") && item->send("AutoAccelerator").logicalOr(false)) {
    w->setCaption("&" + caption);
    return codeOf(caption[0]);
  }
  return std::nullopt;
}

void kvGroup::moveTo(int pos) {
  // Callers may pass nCurrent + 1 or a position of 0 unchecked; such a move does nothing and keeps
  // the current item.
  if (pos < 1 || pos > int(aItem.size())) return;
  const ObjectPtr item = aItem[std::size_t(pos - 1)];
  // Sent while nCurrent still names the item being left. It goes by name, and only if the object's
  // class offers SelectItem, which the table below does not list itself.
  if (item->isDerivedFrom("VygRadioButton") && hasMethod("SelectItem")) send("SelectItem", Args{Value(item)});
  // Set even when the item has no window yet: the next focus event of the group then goes to this
  // item.
  nCurrent = pos;
  if (auto w = asWindow(item); w && w->Status() == 1) w->setInputFocus();
}

void kvGroup::Keyboard(int k) {
  // Hot keys come before the arrow keys. Of two items with the same key the first one in item
  // order is reached.
  for (std::size_t i = 0; i < aHotkey.size(); ++i)
    if (aHotkey[i].isNumber() && int(aHotkey[i].num()) == k) return moveTo(int(i) + 1);
  // At the first item Up is not used here and goes on to the base, as Down does at the last one.
  // With nothing current yet, Down moves from 0 to the first item.
  if (k == key::Up && nCurrent > 1) return moveTo(nCurrent - 1);
  if (k == key::Down && nCurrent < int(aItem.size())) return moveTo(nCurrent + 1);
  kvStatic::keyboard(k);
}

void kvGroup::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  switch (code) {
    case ev::SetInputFocus:
      // The range test covers an empty group and nCurrent at 0; the focus then stays with the
      // frame.
      if (nCurrent >= 1 && nCurrent <= int(aItem.size()))
        if (auto w = asWindow(aItem[std::size_t(nCurrent - 1)]); w && w->isEnabled()) {
          w->setInputFocus();
          SetLastFocusCtrl(Value(aItem[std::size_t(nCurrent - 1)]));
        }
      break;
    case ev::Selected:
      if (hasMethod("Selected")) send("Selected", Args{mp1, mp2});
      break;  // the Selected block runs in the static's handling
    case EvSelectCurrent:
      moveTo(nCurrent);
      break;
    case EvSelectNext:
      moveTo(nCurrent + 1);
      break;
    default:
      break;
  }
  kvStatic::handleEvent(code, mp1, mp2);
}

kvGroup& kvGroup::Hide(bool temporary) {
  kvStatic::Hide(temporary);
  // The items get true whatever the group itself was given.
  for (const auto& item : aItem)
    if (item->hasMethod("Hide")) item->send("Hide", Args{true});
  return *this;
}

kvGroup& kvGroup::Show() {
  lHidden = false;
  // An item that answers true to IsHidden stays hidden when the group comes back; one without that
  // method is shown.
  for (const auto& item : aItem)
    if (!item->hasMethod("IsHidden") || !item->send("IsHidden").logicalOr(false))
      if (auto w = asWindow(item)) w->show();
  kvStatic::Show();
  return *this;
}

const platform::ClassInfo& kvGroup::staticClassInfo() {
  using platform::MessageFn;
  // A dynamic_cast to a reference throws std::bad_cast when the object is no kvGroup.
  auto self = [](Object& o) -> kvGroup& { return dynamic_cast<kvGroup&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvGroup&>(o).shared_from_this()); };
  // Built once, on the first call, and kept for the run of the program. The handlers therefore
  // capture self and me by copy, since both locals end with this call. Except for GetShortCut,
  // which answers the code or NIL, each handler returns the group so that calls can be chained.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvGroup", {&kvStatic::staticClassInfo(), &gui::DataRef::staticClassInfo(),
                                     &kvTooltip::staticClassInfo()})
          .method("Create", MessageFn([=](Object& o, const Args&) {
                    self(o).Create();
                    return me(o);
                  }))
          .method("AddItem", MessageFn([=](Object& o, const Args& a) {
                    self(o).AddItem(a[0]);
                    return me(o);
                  }))
          .method("SetCurrent", MessageFn([=](Object& o, const Args& a) {
                    self(o).SetCurrent(objectOf(a[0]));
                    return me(o);
                  }))
          .method("SetLastFocusCtrl", MessageFn([=](Object& o, const Args& a) {
                    self(o).SetLastFocusCtrl(a[0]);
                    return me(o);
                  }))
          .method("SetChangeState", MessageFn([=](Object& o, const Args& a) {
                    self(o).SetChangeState(a);
                    return me(o);
                  }))
          .method("GetShortCut", MessageFn([=](Object& o, const Args& a) {
                    const auto k = self(o).GetShortCut(a[0]);
                    return k ? Value(*k) : Value();
                  }))
          .method("HandleEvent", MessageFn([=](Object& o, const Args& a) {
                    self(o).handleEvent(int(a[0].numOr(0)), a[1], a[2]);
                    return me(o);
                  }))
          .method("Keyboard", MessageFn([=](Object& o, const Args& a) {
                    self(o).Keyboard(int(a[0].numOr(0)));
                    return me(o);
                  }))
          .method("Hide", MessageFn([=](Object& o, const Args& a) {
                    self(o).Hide(a[0].logicalOr(false));
                    return me(o);
                  }))
          .method("Show", MessageFn([=](Object& o, const Args&) {
                    self(o).Show();
                    return me(o);
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVGROUP() { return kvGroup::staticClassInfo(); }

}  // namespace vexa2
