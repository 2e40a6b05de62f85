/*
 * Manages option controls as one selection, addressed by positions from 1. Controls arrive through
 * AddItem or as raw pointers in pending_, which items() turns into members before the list is
 * used. On joining, each control gets a selection slot that leads back to SelectItem, so user
 * clicks and program calls share one path. That path updates the control states together with
 * nSelected and nCurrent, and its first run on an existing window records the selection that Undo
 * restores.
 */
#include "classlib/buttons/kvsettinggroup.h"

#include <algorithm>

#include "classlib/appsvc/winhelpers.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;

kvSettingGroup::kvSettingGroup(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                               Value presParam, bool visible)
    : kvGroup(parent, owner, pos, size, std::move(presParam), visible) {
  // GetCurrentItem therefore answers the first item before anything has been selected.
  nCurrent = 1;
  tabStop = true;
}

kvSettingGroup::~kvSettingGroup() = default;

void kvSettingGroup::presentAtInit(gui::Window* item) {
  if (item) pending_.push_back(item);
}

// Compares addresses only and does nothing when the item has already been taken, so it can be
// called while the control is being destroyed.
void kvSettingGroup::withdraw(gui::Window* item) { std::erase(pending_, item); }

const std::vector<ObjectPtr>& kvSettingGroup::items() {
  // Items presented from their construction join in the order they presented themselves.
  while (!pending_.empty()) {
    gui::Window* w = pending_.front();
    // The entry leaves the list before AddItem runs, so a nested call of items() cannot take it
    // twice. An item that no shared pointer holds at this moment is not added here, but can still
    // come in through AddItem.
    pending_.erase(pending_.begin());
    if (auto item = w->weak_from_this().lock()) AddItem(Value(ObjectPtr(item)));
  }
  return aItem;
}

kvSettingGroup& kvSettingGroup::Create() {
  if (Status() == 1) return *this;
  // Pending items must join first, so that their group and tabStop fields are set before the
  // group's window is created.
  items();
  type = 2;
  kvGroup::Create();
  // The first paint makes sure that a radio group has an enabled item on.
  on.paint = [this](const Args& a) -> Value {
    // handleEvent passes the paint event on to kvGroup, which may run this slot again. The flag
    // stops that recursion.
    if (!inPaint_) {
      inPaint_ = true;
      handleEvent(ev::Paint, a[0], a[1]);
      inPaint_ = false;
    }
    return {};
  };
  return *this;
}

void kvSettingGroup::join(const ObjectPtr& item) {
  // The kind set by the first item is the entry condition for later ones, and an item that fails
  // it is left out silently. As a three-state box is also a check box, a check box group accepts
  // one, whereas a three-state group refuses plain check boxes.
  if (!cGrpType.empty() && !item->isDerivedFrom(cGrpType)) return;
  auto* w = dynamic_cast<gui::Window*>(item.get());
  if (!w) return;
  if (aItem.empty()) {
    // A three-state box is a check box too: it is asked first.
    if (item->isDerivedFrom("vygRadiobutton")) cGrpType = "vygRadioButton";
    else if (item->isDerivedFrom("vyg3State")) cGrpType = "vyg3State";
    else if (item->isDerivedFrom("vygCheckbox")) cGrpType = "vygCheckbox";
    else return;
    w->group = 1;
  } else {
    w->group = 2;
  }
  // The slot is stored in the item, and the group owns the item. Strong pointers here would form a
  // cycle that keeps both alive, so each is locked only for the length of the call.
  std::weak_ptr<Object> weakItem = item;
  std::weak_ptr<gui::Window> weakGroup = weak_from_this();
  w->on.selected = [weakGroup, weakItem](const Args& a) -> Value {
    auto group = std::dynamic_pointer_cast<kvSettingGroup>(weakGroup.lock());
    if (auto i = weakItem.lock(); i && group) group->SelectItem(Value(i), a[0]);
    return {};
  };
  // The group is itself the tab stop, as its constructor sets, so its items are not.
  w->tabStop = false;
  // aHotkey and aItem must grow together: the same index in both means the same item.
  aHotkey.push_back(GetShortCut(Value(item)));
  aItem.push_back(item);
}

kvSettingGroup& kvSettingGroup::AddItem(const Value& arg) {
  // An array replaces the whole list. The kind is cleared too, since otherwise join would measure
  // the new items against the old one. Entries that yield no object are skipped.
  if (arg.isArray()) {
    aItem.clear();
    aHotkey.clear();
    cGrpType.clear();
    for (const Value& v : arg.items())
      if (const ObjectPtr o = objectOf(v)) join(o);
    return *this;
  }
  const ObjectPtr item = objectOf(arg);
  if (!item) return *this;
  // positionOf counts from 1, with 0 for an unknown item. This test keeps an item that is
  // presented and also added by its own create from being listed twice.
  if (const int pos = positionOf(item)) {
    aHotkey[std::size_t(pos - 1)] = GetShortCut(arg);
    return *this;
  }
  join(item);
  return *this;
}

// The type matters as well as the value: GetSelectedItems compares numbers only with numbers and
// logicals only with logicals.
Value kvSettingGroup::defaultState() const { return cGrpType == "vyg3State" ? Value(1) : Value(true); }

Value kvSettingGroup::itemData(const ObjectPtr& item) const {
  // The item's own GetData method is preferred to the platform call. An item that offers neither
  // gives nil, which matches no state.
  if (item->hasMethod("GetData")) return item->send("GetData");
  if (auto* s = dynamic_cast<gui::VygSetting*>(item.get())) return s->getData();
  return Value();
}

// Uses the platform's setData directly. For a kvRadiobutton this bypasses its SetData, so the
// group's own switching posts no selection event that would lead back into SelectItem.
void kvSettingGroup::setItemData(const ObjectPtr& item, const Value& state) {
  if (auto* s = dynamic_cast<gui::VygSetting*>(item.get())) s->setData(state);
}

int kvSettingGroup::SelectItem(const Value& itemArg, const Value& stateArg) {
  const auto& all = items();
  const int n = int(all.size());
  int pos = 0;
  if (const ObjectPtr o = objectOf(itemArg)) pos = positionOf(o);
  else if (itemArg.isNumber()) pos = int(itemArg.num());
  // An unusable argument leaves the selection alone and answers the previous position. With three
  // items, 0, 4 and 2.5 are all refused, the last because it truncates to 2 and no longer equals
  // the argument.
  if (pos < 1 || pos > n || (itemArg.isNumber() && itemArg.num() != pos)) return nSelected;
  const Value state = stateArg.isNil() ? defaultState() : stateArg;
  const bool radio = cGrpType == "vygRadioButton";
  // A radio item reporting that it went off changes nothing, because selecting another item is
  // what switches it off.
  if (radio && state.isLogical() && !state.logical()) return nSelected;
  const ObjectPtr item = all[std::size_t(pos - 1)];
  auto* w = dynamic_cast<gui::VygSetting*>(item.get());
  if (!w) return nSelected;
  // Without a window the state is placed in the selection field instead. Neither the undo record
  // nor lChanged is touched, so such a preset does not count as a change.
  if (w->Status() != 1) {
    if (radio)
      for (const auto& other : all)
        if (auto* s = dynamic_cast<gui::VygSetting*>(other.get())) s->selection = false;
    w->selection = state;
    nCurrent = pos;
  } else {
    // Must run before the states below are altered. If item 2 is on, SelectItem(3) stores {2}, and
    // a following SelectItem(1) keeps that record because lAssigned is now set.
    if (!lAssigned) {
      lAssigned = true;
      aStartSelected = GetSelectedItems();
    }
    if (radio)
      for (const auto& other : all) setItemData(other, Value(false));
    setItemData(item, state);
    lChanged = w->isEnabled();
    nCurrent = pos;
  }
  nSelected = pos;
  return nSelected;
}

std::vector<int> kvSettingGroup::GetSelectedItems(const Value& stateArg) {
  const auto& all = items();
  const Value state = stateArg.isNil() ? defaultState() : stateArg;
  std::vector<int> out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Value v = itemData(all[i]);
    // For three-state items holding 0, 1 and 2, the default state 1 gives {2} and a state of 2
    // gives {3}. A logical against a number is never equal.
    const bool equal = v.isLogical() && state.isLogical()   ? v.logical() == state.logical()
                       : v.isNumber() && state.isNumber() ? v.num() == state.num()
                                                          : false;
    if (equal) out.push_back(int(i) + 1);
  }
  return out;
}

int kvSettingGroup::GetSelectedItem() {
  const auto on = GetSelectedItems();
  return on.empty() ? 0 : on.front();
}

// An empty group answers the null object. A position outside the list falls back to the last
// selected item: with three items and nSelected 2, GetItem(5) gives item 2. Without a selection
// the answer is nil.
Value kvSettingGroup::GetItem(const Value& posArg) {
  const auto& all = items();
  if (all.empty()) return objectValue(NULLOBJECT());
  const int pos = int(posArg.numOr(0));
  if (posArg.isNumber() && pos >= 1 && pos <= int(all.size())) return Value(all[std::size_t(pos - 1)]);
  if (nSelected > 0 && nSelected <= int(all.size())) return Value(all[std::size_t(nSelected - 1)]);
  return Value();
}

Value kvSettingGroup::SetData(const Value& item, const Value& state) {
  if (item.isArray()) return Value(nSelected);  // a selection as GetData gives it selects nothing
  return Value(SelectItem(item, state));
}

Value kvSettingGroup::GetData() {
  Value out = Value::array();
  for (int p : GetSelectedItems()) out.items().push_back(p);
  return out;
}

bool kvSettingGroup::Changed(const Value& set) {
  const bool before = lChanged;
  if (set.isLogical()) lChanged = set.logical();
  return before;
}

kvSettingGroup& kvSettingGroup::SetItemCaption(const Value& item, const Value& caption) {
  const auto& all = items();
  // pos must already lie between 1 and the item count, as it is not checked here. The shortcut is
  // derived again from the new text so that it stays in step with the caption.
  auto setOne = [&](int pos, const Value& text) {
    if (auto* w = dynamic_cast<gui::Window*>(all[std::size_t(pos - 1)].get()); w && text.isText())
      w->setCaption(text.text());
    aHotkey[std::size_t(pos - 1)] = GetShortCut(text);
  };
  if (item.isArray()) {
    const auto& captions = item.items();
    // The shorter list decides: two captions for three items leave the third unchanged, and
    // surplus captions are ignored.
    for (std::size_t i = 0; i < captions.size() && i < all.size(); ++i) setOne(int(i) + 1, captions[i]);
  } else if (const ObjectPtr o = objectOf(item); o && positionOf(o)) {
    setOne(positionOf(o), caption);
  } else if (item.isNumber() && item.num() >= 1 && item.num() <= double(all.size())) {
    setOne(int(item.num()), caption);
  }
  return *this;
}

kvSettingGroup& kvSettingGroup::Undo() {
  const auto& all = items();
  for (const auto& item : all) setItemData(item, Value(false));
  // The positions were recorded earlier, and AddItem with an array may have shortened the list
  // since, hence the range check.
  for (int p : aStartSelected)
    if (p >= 1 && p <= int(all.size())) setItemData(all[std::size_t(p - 1)], Value(true));
  return *this;
}

// Answers the block in force after the call, unlike PostValidate, which answers the one before it.
Value kvSettingGroup::PreValidate(const Value& block) {
  if (block.isBlock()) bPreBlock = block;
  return bPreBlock;
}

Value kvSettingGroup::PostValidate(const Value& block) {
  const Value before = on.validate.block;
  if (block.isBlock()) on.validate = block;
  return before;
}

bool kvSettingGroup::Validate(const Value& allArg) {
  if (validationOff(GetParent())) return true;
  const bool all = allArg.logicalOr(false);
  // A disabled or invisible group counts as valid, as does one without a block. Once a block runs,
  // an answer that is not logical counts as false.
  if (!isEnabled() || !isVisible()) return true;
  if (!on.validate) return true;
  return on.validate.block.eval(Args{Value(shared_from_this()), Value(all)}).logicalOr(false);
}

void kvSettingGroup::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == ev::Paint && !lBuild) {
    // Set before any work, so that a paint caused by the selection below does not start the check
    // again.
    lBuild = true;
    if (cGrpType == "vygRadioButton") {
      const auto& all = items();
      int p = GetSelectedItem();
      if (p == 0) p = 1;
      auto enabled = [&](int pos) {
        auto* w = pos >= 1 && pos <= int(all.size()) ? dynamic_cast<gui::Window*>(all[std::size_t(pos - 1)].get())
                                                     : nullptr;
        return w && w->isEnabled();
      };
      // When the item that is on is disabled, the first enabled one takes over. With item 1 on,
      // items 1 and 2 disabled and item 3 enabled, SelectItem(3) is called. If none is enabled,
      // the selection stays.
      if (p <= int(all.size()) && !enabled(p))
        for (int i = 1; i <= int(all.size()); ++i)
          if (enabled(i)) {
            SelectItem(Value(i));
            break;
          }
    }
  }
  kvGroup::handleEvent(code, mp1, mp2);
}

void SettingGroupPresence::present(gui::Window* item, const gui::WindowPtr& parent) {
  auto group = std::dynamic_pointer_cast<kvSettingGroup>(parent);
  // With any other parent nothing is remembered, and the destructor then finds no group to
  // withdraw from.
  if (!group || !item) return;
  group->presentAtInit(item);
  item_ = item;
  group_ = group;
}

SettingGroupPresence::~SettingGroupPresence() {
  // The weak pointer covers a group that is destroyed before its control: lock then gives null and
  // nothing is called.
  if (auto group = std::dynamic_pointer_cast<kvSettingGroup>(group_.lock())) group->withdraw(item_);
}

const platform::ClassInfo& kvSettingGroup::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvSettingGroup& { return dynamic_cast<kvSettingGroup&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvSettingGroup&>(o).shared_from_this()); };
  auto positions = [](const std::vector<int>& v) {
    Value out = Value::array();
    for (int p : v) out.items().push_back(p);
    return out;
  };
  // Built on the first call and shared by later ones. Methods that return the group in C++ answer
  // its object here, so script calls can be chained too.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvSettingGroup", {&kvGroup::staticClassInfo()})
          .method("Create", MessageFn([=](Object& o, const Args&) {
                    self(o).Create();
                    return me(o);
                  }))
          .method("Validate", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Validate(a[0])); }))
          .method("GetItem", MessageFn([=](Object& o, const Args& a) { return self(o).GetItem(a[0]); }))
          .method("SelectItem", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SelectItem(a[0], a[1])); }))
          .method("GetSelectedItems",
                  MessageFn([=](Object& o, const Args& a) { return positions(self(o).GetSelectedItems(a[0])); }))
          .method("GetCurrentItem", MessageFn([=](Object& o, const Args&) { return self(o).GetCurrentItem(); }))
          .method("GetSelectedItem", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetSelectedItem()); }))
          .method("GetCurrentPos", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetCurrentPos()); }))
          .method("SetData", MessageFn([=](Object& o, const Args& a) { return self(o).SetData(a[0], a[1]); }))
          .method("GetData", MessageFn([=](Object& o, const Args&) { return self(o).GetData(); }))
          .method("GetItemCount", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetItemCount()); }))
          .method("AddItem", MessageFn([=](Object& o, const Args& a) {
                    self(o).AddItem(a[0]);
                    return me(o);
                  }))
          .method("Changed", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Changed(a[0])); }))
          .method("SetItemCaption", MessageFn([=](Object& o, const Args& a) {
                    self(o).SetItemCaption(a[0], a[1]);
                    return me(o);
                  }))
          .method("Undo", MessageFn([=](Object& o, const Args&) {
                    self(o).Undo();
                    return me(o);
                  }))
          .member("PreValidate", MessageFn([=](Object& o, const Args& a) { return self(o).PreValidate(a[0]); }))
          .member("PostValidate", MessageFn([=](Object& o, const Args& a) { return self(o).PostValidate(a[0]); }))
          .done();
  return info;
}

const platform::ClassInfo& KVSETTINGGROUP() { return kvSettingGroup::staticClassInfo(); }

}  // namespace vexa2
