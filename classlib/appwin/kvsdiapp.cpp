#include "classlib/appwin/kvsdiapp.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appwin/kvmenu.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

gui::Window& kvSdiApp::create() {
  kvApp::create();
  if (auto area = drawingArea()) area->setColorBG(-34);
  return *this;
}

std::size_t kvSdiApp::find(const Value& item) const {
  for (std::size_t i = 0; i < aViewStack.size(); ++i) {
    if (item.isObject() && aViewStack[i].second == item.object()) return i + 1;
    if (item.isNumber() && aViewStack[i].first.isNumber() && aViewStack[i].first.num() == item.num()) return i + 1;
  }
  return 0;
}

kvSdiApp& kvSdiApp::AddView(const Value& view) {
  if (!view.isObject()) return *this;
  const Value id = view.object()->hasMethod("ViewID") ? view.object()->send("ViewID") : Value();
  for (auto& entry : aViewStack)
    if (entry.second == view.object()) {
      entry.first = id;
      return *this;
    }
  aViewStack.emplace_back(id, view.object());
  return *this;
}

ObjectPtr kvSdiApp::GetView(const Value& id) const {
  if (!id.isNumber()) return nullptr;
  const std::size_t p = find(id);
  return p ? aViewStack[p - 1].second : nullptr;
}

kvSdiApp& kvSdiApp::RemoveView(const Value& item) {
  if (const std::size_t p = find(item)) aViewStack.erase(aViewStack.begin() + long(p - 1));
  return *this;
}

kvSdiApp& kvSdiApp::ShowView(const Value& item) {
  const std::size_t p = find(item);
  if (!p) return *this;
  for (std::size_t i = 0; i < aViewStack.size(); ++i)
    if (i + 1 != p && aViewStack[i].second->hasMethod("Hide")) aViewStack[i].second->send("Hide");
  if (aViewStack[p - 1].second->hasMethod("Show")) aViewStack[p - 1].second->send("Show");
  nCurrent = p;
  return *this;
}

ObjectPtr kvSdiApp::CurrentView() const {
  return nCurrent >= 1 && nCurrent <= aViewStack.size() ? aViewStack[nCurrent - 1].second : nullptr;
}

kvSdiApp& kvSdiApp::HideView(const Value& item) {
  const std::size_t p = find(item.isNil() ? objectValue(CurrentView()) : item);
  if (!p) return *this;
  if (aViewStack[p - 1].second->hasMethod("Hide")) aViewStack[p - 1].second->send("Hide");
  if (nCurrent == p) nCurrent = 0;
  return *this;
}

kvSdiApp& kvSdiApp::CloseView(const Value& item) {
  const std::size_t p = find(item.isNil() ? objectValue(CurrentView()) : item);
  if (!p) return *this;
  const ObjectPtr view = aViewStack[p - 1].second;
  if (nCurrent == p) nCurrent = 0;
  if (view->hasMethod("Destroy")) view->send("Destroy");
  return *this;
}

kvSdiApp& kvSdiApp::toView(const char* message, const Args& args, bool reread) {
  const ObjectPtr view = CurrentView();
  // A window view that is not (or no longer) created takes no command.
  if (!view || (view->hasMethod("Status") && view->Status() != 1)) return *this;
  if (view->hasMethod(message)) view->send(message, args);
  if (reread && view->hasMethod("ReadData")) view->send("ReadData");
  return *this;
}

kvSdiApp& kvSdiApp::ViewSkip(const Value& n) { return toView("Skip", Args{n}, true); }
kvSdiApp& kvSdiApp::ViewGoto(const Value& record) { return toView("Goto", Args{record}, true); }

kvDialog& kvSdiApp::Keyboard(int key) {
  if (!isEnabled()) {
    gui::REMOVEEVENT({gui::ev::Keyboard});
    return *this;
  }
  const bool closeKey = (key == gui::key::Esc && EnableKelparKeys()) || key == gui::key::CtrlF4;
  if (closeKey && CurrentView()) {
    if (auto menu = std::dynamic_pointer_cast<kvMenu>(APPMENU())) {
      const Value proc = menu->MenuProcedure();
      if (proc.isBlock()) proc.eval(Args{Value(kvMenu::CloseViewId), Value(ObjectPtr(menu))});
    } else {
      CloseView(objectValue(CurrentView()));
    }
    // The key was the view's: the dialog's own close keys skip their next close.
    closeEnabled = false;
    return *this;
  }
  // The dialog class's handling evaluates the extra keyboard block itself, once.
  return kvApp::Keyboard(key);
}

std::shared_ptr<kvSdiApp> INITSDIAPP(const Value& posOrSize, const Value& size, const Value& presParam) {
  gui::Point pos;
  gui::Size sz;
  kvApp::placement(posOrSize, size, pos, sz);
  auto app = std::make_shared<kvSdiApp>(gui::AppDesktop(), nullptr, pos, sz, presParam, false, 2);
  app->Init();
  return app;
}

std::shared_ptr<kvSdiApp> INITSDIAPP(gui::Point pos, gui::Size size) {
  auto app = std::make_shared<kvSdiApp>(gui::AppDesktop(), nullptr, pos, size, Value(), false, 2);
  app->Init();
  return app;
}

const platform::ClassInfo& kvSdiApp::staticClassInfo() {
  auto self = [](Object& o) -> kvSdiApp& { return dynamic_cast<kvSdiApp&>(o); };
  auto me = [self](Object& o) { return Value(ObjectPtr(self(o).shared_from_this())); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvSdiApp", {&kvApp::staticClassInfo()})
          .method("AddView", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).AddView(a[0]);
                    return me(o);
                  }))
          .method("GetView", MessageFn([self](Object& o, const Args& a) { return objectValue(self(o).GetView(a[0])); }))
          .method("RemoveView", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).RemoveView(a[0]);
                    return me(o);
                  }))
          .method("ShowView", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).ShowView(a[0]);
                    return me(o);
                  }))
          .method("CurrentView", MessageFn([self](Object& o, const Args&) { return objectValue(self(o).CurrentView()); }))
          .method("HideView", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).HideView(a[0]);
                    return me(o);
                  }))
          .method("CloseView", MessageFn([self, me](Object& o, const Args& a) {
                    self(o).CloseView(a[0]);
                    return me(o);
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVSDIAPP() { return kvSdiApp::staticClassInfo(); }

}  // namespace vexa2
