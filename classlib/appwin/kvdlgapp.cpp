#include "classlib/appwin/kvdlgapp.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/status/eventdispatch.h"
#include "classlib/sysutil/winapi.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
std::shared_ptr<kvDlgApp>& current() {
  static std::shared_ptr<kvDlgApp> app;
  return app;
}
}  // namespace

const platform::ClassInfo& kvDlgApp::staticClassInfo() {
  auto self = [](Object& o) -> kvDlgApp& { return dynamic_cast<kvDlgApp&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDlgApp")
          .method("Destroy", MessageFn([self](Object& o, const Args&) {
                    self(o).Destroy();
                    return Value(ObjectPtr(self(o).shared_from_this()));
                  }))
          .method("AppDialog", MessageFn([self](Object& o, const Args& a) {
                    return a.count() ? objectValue(self(o).AppDialog(a[0])) : objectValue(self(o).AppDialog());
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVDLGAPP() { return kvDlgApp::staticClassInfo(); }

kvDlgApp::kvDlgApp(const Value& icon) {
  OPENAPI();
  // A dispatcher of its own, not the program-wide one.
  oDispatch = std::make_shared<kvEventDispatch>();
  oDispatch->Execute();
  auto placeholder = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{0, 0},
                                                Value::array({Value::array({gui::pp::Bg, -34})}), false);
  placeholder->AppMode(Value(1));
  placeholder->Center();
  if (icon.isNumber()) placeholder->icon = int(icon.num());
  // Closing it ends whatever dialog is the application object then.
  placeholder->on.close = [](const Args&) {
    if (auto d = std::dynamic_pointer_cast<kvDialog>(GETAPP())) d->EndDialog();
    return Value();
  };
  placeholder->create();
  oDlg = placeholder;
  GETAPP(oDlg);
}

kvDlgApp& kvDlgApp::Destroy() {
  if (oDispatch) oDispatch->StopExecute(true);
  return *this;
}

ObjectPtr kvDlgApp::AppDialog(const Value& dialog) {
  ObjectPtr before = oDlg;
  if (!dialog.isObject()) return before;
  const ObjectPtr next = dialog.object();
  auto win = asWindow(next);
  if (win && win->parent() != gui::AppDesktop()) win->setParent(gui::AppDesktop());
  int oldIcon = 0;
  if (auto old = std::dynamic_pointer_cast<gui::VygDialog>(oDlg)) {
    oldIcon = old->icon;
    old->destroy();
  }
  oDlg = next;
  if (auto d = std::dynamic_pointer_cast<kvDialog>(next)) {
    if (d->icon == 0 && oldIcon != 0) d->icon = oldIcon;
    d->taskList = true;
    d->DialogApp(shared_from_this());
  }
  // A dialog that is already up stays inside the screen's free area.
  if (win && win->Status() == 1) win->setPos(gui::keepOnScreen(win->currentPos(), win->currentSize()));
  GETAPP(oDlg);
  return before;
}

void INITDLGAPP(const Value& icon) { current() = std::make_shared<kvDlgApp>(icon); }

void SETAPPDIALOG(const Value& dialog) {
  if (auto app = current()) {
    if (dialog.isObject()) {
      if (auto d = std::dynamic_pointer_cast<kvDialog>(dialog.object())) d->border = 1;
    }
    app->AppDialog(dialog);
    return;
  }
  if (dialog.isObject()) GETAPP(dialog.object());
}

void CLOSEDLGAPP() {
  if (auto app = current()) app->Destroy();
}

std::shared_ptr<kvDlgApp> currentDlgApp() { return current(); }

}  // namespace vexa2
