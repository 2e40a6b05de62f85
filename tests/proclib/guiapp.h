#pragma once
// A main window for the procedures library's window tests: an application window with a
// status bar whose progress item is "ProgressBar", made the application object.

#include <memory>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/kvapp.h"
#include "classlib/status/kvprogressitem.h"
#include "classlib/status/kvstatusbar.h"
#include "platform/gui/harness.h"

namespace kernotest {

struct MainWindow {
  std::shared_ptr<vexa2::kvApp> app;
  std::shared_ptr<vexa2::kvProgressItem> progress;

  MainWindow() {
    platform::gui::harness::ensureApplication();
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
    vexa2::GETAPP(platform::gui::AppDesktop());
    platform::gui::harness::runUntilIdle();
  }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
};

}  // namespace kernotest
