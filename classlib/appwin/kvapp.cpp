#include "classlib/appwin/kvapp.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/settings.h"
#include "classlib/status/eventdispatch.h"
#include "classlib/status/kvstatusbar.h"
#include "platform/gui/controls.h"

namespace vexa2 {

const platform::ClassInfo& kvApp::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvApp", {&kvDialog::staticClassInfo()})
          .method("Show", platform::MessageFn([](platform::Object& o, const platform::Args&) {
                    auto& app = dynamic_cast<kvApp&>(o);
                    app.Show();
                    return platform::Value(platform::ObjectPtr(app.shared_from_this()));
                  }))
          .done();
  return info;
}

kvApp& kvApp::Init() {
  SETINSERTMODE();
  GETAPP(shared_from_this());
  return *this;
}

platform::gui::Window& kvApp::create() {
  kvDialog::create();
  if (Status() == 1) oDispatch = STARTDISPATCH();
  return *this;
}

kvApp& kvApp::Show() {
  if (Status() != 1) return *this;
  kvDialog::Show();
  if (lLaidOut) return *this;
  lLaidOut = true;
  // The menu bar first: it takes its height from the top of the window.
  if (auto menu = Menu(); menu && menu->Status() != 1 && menu->hasMethod("Create")) {
    menu->send("Create");
    layoutFrame();
  }
  if (auto bar = std::dynamic_pointer_cast<kvStatusBar>(Statusbar()); bar && bar->Status() != 1) {
    bar->Create();
    bar->Show();
  }
  platform::gui::SetAppWindow(std::static_pointer_cast<platform::gui::Window>(shared_from_this()));
  SetFocus();
  return *this;
}

void kvApp::destroy() {
  // The tooltip dispatcher ends with the application window, before its windows go.
  if (oDispatch) oDispatch->StopExecute(true);
  kvDialog::destroy();
}

std::shared_ptr<kvApp> newApp(platform::gui::Point pos, platform::gui::Size size, int appMode) {
  auto app = std::make_shared<kvApp>(platform::gui::AppDesktop(), nullptr, pos, size, platform::Value(), true,
                                     appMode);
  app->Init();
  return app;
}

}  // namespace vexa2
