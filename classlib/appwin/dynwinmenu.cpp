#include "classlib/appwin/dynwinmenu.h"

#include <algorithm>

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

std::string titleOf(const ObjectPtr& w) {
  if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(w)) return d->getTitle();
  return w && w->hasMethod("getTitle") ? w->send("getTitle").textOr() : std::string();
}

Value entry(int k, const ObjectPtr& w) {
  return Value::array({Value("~" + std::to_string(k) + " " + titleOf(w)), Value()});
}
}  // namespace

std::vector<ObjectPtr>& kvDynamicWinMenu::aWindowStack() {
  static std::vector<ObjectPtr> stack;
  return stack;
}

kvDynamicWinMenu::kvDynamicWinMenu(const gui::WindowPtr& menuBar) : VygMenu(menuBar), oMenuBar(menuBar) {
  on.itemMarked = [](const Args& a) {
    SHOWSELECTEDITEM(a[0], a[1], objectOf(a[2]));
    return Value();
  };
  on.itemSelected = [this](const Args& a) {
    ActivateWin(int(a[0].numOr(0)));
    return Value();
  };
}

kvDynamicWinMenu& kvDynamicWinMenu::AddItem(const Value& item) {
  auto& stack = aWindowStack();
  if (item.isObject()) {
    if (stack.empty() && nNormCnt > 0) {
      addItem(separator());
      ++nNormCnt;
    }
    stack.push_back(item.object());
    addItem(entry(int(stack.size()), item.object()));
  } else if (item.isArray()) {
    if (!stack.empty()) {
      if (nNormCnt == 0) {
        insItem(1, separator());
        nNormCnt = 1;
      }
      insItem(nNormCnt, item);
    } else {
      addItem(item);
    }
    ++nNormCnt;
  }
  return *this;
}

bool kvDynamicWinMenu::DelItem(const Value& item) {
  auto& stack = aWindowStack();
  if (item.isObject()) {
    auto it = std::find(stack.begin(), stack.end(), item.object());
    if (it == stack.end()) return true;
    delItem(nNormCnt + int(it - stack.begin()) + 1);
    stack.erase(it);
    if (stack.empty() && nNormCnt > 0) {
      delItem(nNormCnt);
      --nNormCnt;
    }
    if (!stack.empty()) SetNewOrder();
    return true;
  }
  const int pos = int(item.numOr(0));
  const bool done = delItem(pos);
  if (done && pos <= nNormCnt) --nNormCnt;
  return done;
}

kvDynamicWinMenu& kvDynamicWinMenu::SetItem(const Value& window) {
  const int n = GetItemNumber(window);
  if (n == 0) return window.isObject() ? AddItem(window) : *this;
  const Value item = getItem(n);
  if (item.isArray()) setItem(n, Value::array({Value(titleOf(window.object())), item.items()[1]}));
  return *this;
}

ObjectPtr kvDynamicWinMenu::GetItemObject(int pos) const {
  const auto& stack = aWindowStack();
  const int k = pos - nNormCnt;
  return k >= 1 && k <= int(stack.size()) ? stack[std::size_t(k) - 1] : nullptr;
}

int kvDynamicWinMenu::GetItemNumber(const Value& window) const {
  if (!window.isObject()) return 0;
  const auto& stack = aWindowStack();
  auto it = std::find(stack.begin(), stack.end(), window.object());
  return it == stack.end() ? 0 : nNormCnt + int(it - stack.begin()) + 1;
}

void kvDynamicWinMenu::ActivateWin(int pos) {
  auto win = asWindow(GetItemObject(pos));
  if (!win) return;
  if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(win); d && d->getFrameState() == 1) d->setFrameState(3);
  gui::SetAppFocus(win);
}

kvDynamicWinMenu& kvDynamicWinMenu::CheckItem(int pos, bool on_) {
  if (on_) {
    const int n = int(aWindowStack().size());
    for (int p = nNormCnt + 1; p <= nNormCnt + n; ++p) checkItem(p, false);
  }
  checkItem(pos, on_);
  return *this;
}

kvDynamicWinMenu& kvDynamicWinMenu::RemoveNormItem() {
  int n = nNormCnt;
  if (n > 0 && !aWindowStack().empty()) --n;
  for (int p = n; p >= 1; --p) DelItem(Value(p));
  return *this;
}

kvDynamicWinMenu& kvDynamicWinMenu::InsItem(int pos, const Value& item) {
  insItem(pos, item);
  ++nNormCnt;
  return *this;
}

kvDynamicWinMenu& kvDynamicWinMenu::SetNewOrder() {
  const auto& stack = aWindowStack();
  const int n = int(stack.size());
  for (int p = nNormCnt + n; p > nNormCnt; --p) delItem(p);
  for (int i = 1; i <= n; ++i) addItem(entry(i, stack[std::size_t(i) - 1]));
  // The entry of the window on top of the application's drawing area gets the mark.
  long top = 0;
  if (auto app = std::dynamic_pointer_cast<gui::VygDialog>(GETAPP()); app && app->drawingArea())
    top = APIGETTOPWINDOW(long(app->drawingArea()->getHWnd()));
  for (int i = 0; i < n; ++i) {
    auto w = asWindow(stack[std::size_t(i)]);
    if (top && w && long(w->getHWnd()) == top) {
      checkItem(nNormCnt + i + 1, true);
      break;
    }
  }
  return *this;
}

kvDynamicWinMenu& kvDynamicWinMenu::Destroy() {
  aWindowStack().clear();
  nNormCnt = 0;
  destroy();
  CREATEDYNAMICWINMENU(Value(""));
  return *this;
}

ObjectPtr CREATEDYNAMICWINMENU(const Value& menuBar, const Value& title) {
  // A window list whose menu bar went with its window is made anew for the next bar.
  if (auto kept = std::dynamic_pointer_cast<kvDynamicWinMenu>(g_winMenu);
      kept && kept->Status() != 1 && menuBar.isObject())
    g_winMenu.reset();
  if (menuBar.isObject() && !g_winMenu) {
    if (auto bar = std::dynamic_pointer_cast<gui::MenuBase>(menuBar.object())) {
      auto menu = std::make_shared<kvDynamicWinMenu>(bar);
      menu->title = title.textOr();
      menu->cargo = Value::array();
      menu->create();
      g_winMenu = menu;
    } else {
      g_winMenu = menuBar.object();
    }
  } else if (menuBar.isText()) {
    g_winMenu.reset();
  }
  return g_winMenu;
}

ObjectPtr GETDYNAMICWINMENU() { return CREATEDYNAMICWINMENU(); }

const platform::ClassInfo& kvDynamicWinMenu::staticClassInfo() {
  auto self = [](Object& o) -> kvDynamicWinMenu& { return dynamic_cast<kvDynamicWinMenu&>(o); };
  auto me = [self](Object& o) { return Value(ObjectPtr(self(o).shared_from_this())); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDynamicWinMenu", {&VygMenu::staticClassInfo()})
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
          .method("ActivateWin", MessageFn([self](Object& o, const Args& a) {
                    self(o).ActivateWin(int(a[0].numOr(0)));
                    return Value();
                  }))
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

const platform::ClassInfo& KVDYNAMICWINMENU() { return kvDynamicWinMenu::staticClassInfo(); }

}  // namespace vexa2
