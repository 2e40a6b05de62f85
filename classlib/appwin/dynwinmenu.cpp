/*
 * Runs a pull-down menu in two parts: ordinary items on top, counted with their separator by
 * nNormCnt, and below them one entry per object of the list behind stack(). A menu position minus
 * nNormCnt gives the 1-based place in that list, so the menu, the count and the list have to
 * change together. The list is a static of the concrete class and outlives a single menu, while
 * nNormCnt belongs to the instance. keepListMenu() makes, keeps or drops the one menu in a slot,
 * and a chosen position travels through chosen() to ActivateWin().
 */
#include "classlib/appwin/dynwinmenu.h"

#include <algorithm>
#include <functional>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/sysutil/winapi.h"
#include "platform/gui/controls.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
// The GUI thread's alone, as every menu.
ObjectPtr g_winMenu;

Value separator() { return Value::array({Value(), Value(), Value(gui::menu::Separator), Value(0)}); }

// A dialog is asked for its title directly, another object by message if it knows getTitle;
// nullptr or an object without that method gives an empty title.
std::string titleOf(const ObjectPtr& w) {
  if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(w)) return d->getTitle();
  return w && w->hasMethod("getTitle") ? w->send("getTitle").textOr() : std::string();
}

}  // namespace

kvDynamicListMenu::kvDynamicListMenu(const gui::WindowPtr& menuBar) : VygMenu(menuBar), oMenuBar(menuBar) {
  on.itemMarked = [](const Args& a) {
    SHOWSELECTEDITEM(a[0], a[1], objectOf(a[2]));
    return Value();
  };
  // The pure virtual chosen() is reached only when an item is selected, long after the constructor
  // has ended. The raw this is held by the menu's own callback, so it goes when the menu goes.
  on.itemSelected = [this](const Args& a) {
    chosen(int(a[0].numOr(0)));
    return Value();
  };
}

// An object goes to the end of the list, an array becomes an ordinary item, any other value
// changes nothing. There is no check for an object already listed; SetItem() looks first and adds
// only what is not there.
kvDynamicListMenu& kvDynamicListMenu::AddItem(const Value& item) {
  auto& list = stack();
  if (item.isObject()) {
    // The first object needs the separator above it, and the separator counts as ordinary. With 3
    // ordinary items it lands at position 4, nNormCnt becomes 4 and the object's entry is position
    // 5.
    if (list.empty() && nNormCnt > 0) {
      addItem(separator());
      ++nNormCnt;
    }
    list.push_back(item.object());
    addItem(Value::array({Value(entryCaption(int(list.size()), item.object())), Value()}));
  } else if (item.isArray()) {
    if (!list.empty()) {
      // Entries without ordinary items have no separator yet, so it is put at position 1 before
      // the item goes in above it.
      if (nNormCnt == 0) {
        insItem(1, separator());
        nNormCnt = 1;
      }
      // nNormCnt is the separator's position while objects are listed, so inserting there pushes
      // the separator down. With the separator at 4 the new item takes 4, the separator 5, and
      // nNormCnt ends as 5.
      insItem(nNormCnt, item);
    } else {
      addItem(item);
    }
    ++nNormCnt;
  }
  return *this;
}

bool kvDynamicListMenu::DelItem(const Value& item) {
  auto& list = stack();
  if (item.isObject()) {
    auto it = std::find(list.begin(), list.end(), item.object());
    if (it == list.end()) return true;
    // The position is worked out while the object is still in the list; the menu item goes first,
    // the list element after it.
    delItem(nNormCnt + int(it - list.begin()) + 1);
    list.erase(it);
    // With the last object gone the separator has nothing left to divide, and as the last of the
    // ordinary part it stands exactly at nNormCnt.
    if (list.empty() && nNormCnt > 0) {
      delItem(nNormCnt);
      --nNormCnt;
    }
    // The captions carry running numbers, so the entries that remain are built again to close the
    // gap.
    if (!list.empty()) SetNewOrder();
    return true;
  }
  const int pos = int(item.numOr(0));
  const bool done = delItem(pos);
  // Only a removal that succeeded within the ordinary part lowers the count.
  if (done && pos <= nNormCnt) --nNormCnt;
  return done;
}

// Renames the entry of a listed object and adds an object that is not listed. The second element
// of the item array is carried over, so only the caption changes. In the window list the new
// caption is the bare title; the number returns with the next SetNewOrder().
kvDynamicListMenu& kvDynamicListMenu::SetItem(const Value& object) {
  const int n = GetItemNumber(object);
  if (n == 0) return object.isObject() ? AddItem(object) : *this;
  const Value item = getItem(n);
  if (item.isArray()) setItem(n, Value::array({Value(renamedCaption(object.object())), item.items()[1]}));
  return *this;
}

// Ordinary items and the separator give k below 1 and so nullptr, which is how a choice among them
// passes through chosen() without effect. With nNormCnt 4, position 6 is the second object.
ObjectPtr kvDynamicListMenu::GetItemObject(int pos) const {
  const auto& list = stack();
  const int k = pos - nNormCnt;
  return k >= 1 && k <= int(list.size()) ? list[std::size_t(k) - 1] : nullptr;
}

int kvDynamicListMenu::GetItemNumber(const Value& object) const {
  if (!object.isObject()) return 0;
  const auto& list = stack();
  auto it = std::find(list.begin(), list.end(), object.object());
  return it == list.end() ? 0 : nNormCnt + int(it - list.begin()) + 1;
}

// Clearing the marks first keeps at most one entry marked; taking a mark away touches the given
// position alone.
kvDynamicListMenu& kvDynamicListMenu::CheckItem(int pos, bool on_) {
  if (on_) {
    const int n = int(stack().size());
    for (int p = nNormCnt + 1; p <= nNormCnt + n; ++p) checkItem(p, false);
  }
  checkItem(pos, on_);
  return *this;
}

// Leaves the separator standing while objects are listed. It deletes from the highest position
// down, because each deletion moves the items below it up by one.
kvDynamicListMenu& kvDynamicListMenu::RemoveNormItem() {
  int n = nNormCnt;
  if (n > 0 && !stack().empty()) --n;
  for (int p = n; p >= 1; --p) DelItem(Value(p));
  return *this;
}

// The count grows whatever pos is, so pos has to lie in the ordinary part, at the separator's
// position at the latest.
kvDynamicListMenu& kvDynamicListMenu::InsItem(int pos, const Value& item) {
  insItem(pos, item);
  ++nNormCnt;
  return *this;
}

// Expects the menu to hold exactly as many entries as the list, which is why DelItem() takes the
// item out of both before calling. Deleting from the bottom keeps the remaining positions valid,
// and the new entries start without a mark.
kvDynamicListMenu& kvDynamicListMenu::SetNewOrder() {
  const auto& list = stack();
  const int n = int(list.size());
  for (int p = nNormCnt + n; p > nNormCnt; --p) delItem(p);
  for (int i = 1; i <= n; ++i) addItem(Value::array({Value(entryCaption(i, list[std::size_t(i) - 1])), Value()}));
  return *this;
}

// Empties the list for every instance of the class, as stack() is shared, and drops the kept menu
// through forget().
kvDynamicListMenu& kvDynamicListMenu::Destroy() {
  stack().clear();
  nNormCnt = 0;
  destroy();
  forget();
  return *this;
}

// --- the window list ---

std::vector<ObjectPtr>& kvDynamicWinMenu::stack() const {
  static std::vector<ObjectPtr> windows;
  return windows;
}

// The second window, titled Orders, is shown as "~2 Orders"; the tilde makes the digit the hot
// key.
std::string kvDynamicWinMenu::entryCaption(int k, const ObjectPtr& w) const {
  return "~" + std::to_string(k) + " " + titleOf(w);
}

std::string kvDynamicWinMenu::renamedCaption(const ObjectPtr& w) const { return titleOf(w); }

// Passing a text is what makes keepListMenu() empty the slot; what the text says plays no part.
void kvDynamicWinMenu::forget() { CREATEDYNAMICWINMENU(Value("")); }

void kvDynamicWinMenu::ActivateWin(int pos) {
  auto win = asWindow(GetItemObject(pos));
  if (!win) return;
  // A minimised dialog is restored before it gets the focus; a window that is no dialog only gets
  // the focus.
  if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(win); d && d->getFrameState() == 1) d->setFrameState(3);
  gui::SetAppFocus(win);
}

kvDynamicWinMenu& kvDynamicWinMenu::SetNewOrder() {
  kvDynamicListMenu::SetNewOrder();
  // The entry of the window on top of the application's drawing area gets the mark.
  const auto& list = stack();
  // Stays 0 without an application window or drawing area, and then no entry is marked.
  long top = 0;
  if (auto app = std::dynamic_pointer_cast<gui::VygDialog>(GETAPP()); app && app->drawingArea())
    top = APIGETTOPWINDOW(long(app->drawingArea()->getHWnd()));
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto w = asWindow(list[i]);
    if (top && w && long(w->getHWnd()) == top) {
      checkItem(nNormCnt + int(i) + 1, true);
      break;
    }
  }
  return *this;
}

ObjectPtr keepListMenu(ObjectPtr& slot, const Value& menuBar, const Value& title,
                       const std::function<std::shared_ptr<kvDynamicListMenu>(const gui::WindowPtr&)>& make) {
  // A list menu whose menu bar went with its window is made anew for the next bar.
  if (auto kept = std::dynamic_pointer_cast<kvDynamicListMenu>(slot); kept && kept->Status() != 1 && menuBar.isObject())
    slot.reset();
  // Makes a menu only for an empty slot, so the title counts only at that moment. An object that
  // is no menu bar is itself kept as the menu. With neither object nor text the slot is merely
  // read.
  if (menuBar.isObject() && !slot) {
    if (auto bar = std::dynamic_pointer_cast<gui::MenuBase>(menuBar.object())) {
      auto menu = make(bar);
      menu->title = title.textOr();
      menu->cargo = Value::array();
      menu->create();
      slot = menu;
    } else {
      slot = menuBar.object();
    }
  } else if (menuBar.isText()) {
    slot.reset();
  }
  return slot;
}

ObjectPtr CREATEDYNAMICWINMENU(const Value& menuBar, const Value& title) {
  return keepListMenu(g_winMenu, menuBar, title,
                      [](const gui::WindowPtr& bar) { return std::make_shared<kvDynamicWinMenu>(bar); });
}

// Without arguments the call changes nothing and returns what is kept.
ObjectPtr GETDYNAMICWINMENU() { return CREATEDYNAMICWINMENU(); }

const platform::ClassInfo& kvDynamicListMenu::staticClassInfo() {
  // The cast is to a reference, so a message sent to an object of another class throws
  // std::bad_cast instead of going on with a null pointer.
  auto self = [](Object& o) -> kvDynamicListMenu& { return dynamic_cast<kvDynamicListMenu&>(o); };
  auto me = [self](Object& o) { return Value(ObjectPtr(self(o).shared_from_this())); };
  // The message names addItem, delItem and setItem lead to the methods that keep nNormCnt and the
  // list in step, not to the platform menu's own.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDynamicListMenu", {&VygMenu::staticClassInfo()})
          .method("addItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).AddItem(a[0]);
                    return me(o);
                  }))
          .method("delItem", MessageFn([self](Object& o, const Args& a) { return Value(self(o).DelItem(a[0])); }))
          .method("setItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).SetItem(a[0]);
                    return me(o);
                  }))
          .method("GetItemObject", MessageFn([self](Object& o, const Args& a) {
                    return objectValue(self(o).GetItemObject(int(a[0].numOr(0))));
                  }))
          .method("GetItemNumber",
                  MessageFn([self](Object& o, const Args& a) { return Value(self(o).GetItemNumber(a[0])); }))
          .method("CheckItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).CheckItem(int(a[0].numOr(0)), a[1].logicalOr(false));
                    return me(o);
                  }))
          .method("isItemChecked", MessageFn([self](Object& o, const Args& a) {
                    return Value(self(o).isItemChecked(int(a[0].numOr(0))));
                  }))
          .method("RemoveNormItem", MessageFn([self, me](Object& o, const Args&) {
                    self(o).RemoveNormItem();
                    return me(o);
                  }))
          .method("InsItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).InsItem(int(a[0].numOr(0)), a[1]);
                    return me(o);
                  }))
          .method("EnableItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).enableItem(int(a[0].numOr(0)));
                    return me(o);
                  }))
          .method("DisableItem", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).disableItem(int(a[0].numOr(0)));
                    return me(o);
                  }))
          .method("Destroy", MessageFn([self, me](Object& o, const Args&) {
                    self(o).Destroy();
                    return me(o);
                  }))
          .done();
  return info;
}

const platform::ClassInfo& kvDynamicWinMenu::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDynamicWinMenu", {&kvDynamicListMenu::staticClassInfo()})
          .method("ActivateWin", MessageFn([](Object& o, const Args& a) {
                    dynamic_cast<kvDynamicWinMenu&>(o).ActivateWin(int(a[0].numOr(0)));
                    return Value();
                  }))
          .method("WindowStack", MessageFn([](Object& o, const Args&) {
                    auto out = Value::array();
                    for (const auto& w : dynamic_cast<kvDynamicWinMenu&>(o).WindowStack()) out.items().push_back(Value(w));
                    return out;
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVDYNAMICWINMENU() { return kvDynamicWinMenu::staticClassInfo(); }

}  // namespace vexa2
