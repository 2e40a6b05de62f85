#pragma once
// A main window for the procedures library's window tests: an application window with a
// status bar whose progress item is "ProgressBar", made the application object. When it goes
// it leaves the application as it found it: a later test's status texts reach that test's
// own handler, not the status bar of a window that is gone.

#include <memory>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/kvapp.h"
#include "classlib/status/kvprogressitem.h"
#include "classlib/status/kvstatusbar.h"
#include "platform/gui/harness.h"
#include "platform/gui/window.h"

namespace kernotest {

struct MainWindow {
  std::shared_ptr<vexa2::kvApp> app;
  std::shared_ptr<vexa2::kvProgressItem> progress;
  platform::gui::WindowPtr previousWindow;

  MainWindow() {
    platform::gui::harness::ensureApplication();
    // Asked with nothing, the platform names its main window without choosing one.
    previousWindow = platform::gui::SetAppWindow(nullptr);
    app = vexa2::newApp({40, 40}, {640, 420}, 2);
    app->setTitle("DorvanW");
    auto bar = std::dynamic_pointer_cast<vexa2::kvStatusBar>(app->CreateStatusbar());
    progress = std::make_shared<vexa2::kvProgressItem>(nullptr, platform::Value(200));
    progress->SymName(platform::Value("ProgressBar"));
    bar->AddItem(progress);
    app->create();
    app->Show();
    vexa2::GETAPP(app);
    platform::gui::harness::runUntilIdle();
  }
  ~MainWindow() {
    app->destroy();
    platform::gui::WithdrawAppWindow(app);
    if (previousWindow) platform::gui::SetAppWindow(previousWindow);
    // The desktop is no application class, so it cannot be made the application object:
    // the window is forgotten, and the next lookup takes the platform's window again.
    if (vexa2::GETAPP() == platform::ObjectPtr(app)) vexa2::forgetApp();
    platform::gui::harness::runUntilIdle();
  }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
};

}  // namespace kernotest
