#include "classlib/appwin/kvapp.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/settings.h"
#include "classlib/status/eventdispatch.h"

namespace vexa2 {

const platform::ClassInfo& kvApp::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvApp", {&kvDialog::staticClassInfo()}).done();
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
