#pragma once
// The base of the tests that start the program headless on a fresh directory: a GUI
// application, a recorder of the procedures library's message boxes, and after each test
// the program ended (main window, marker, tables) and the application object reset.

#include <gtest/gtest.h>

#include <memory>

#include "app/shell/startup.h"
#include "apptestdir.h"
#include "classlib/appsvc/app.h"
#include "classlib/appwin/dynwinmenu.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "platform/gui/harness.h"
#include "platform/gui/window.h"

namespace apptest {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    boxes = std::make_shared<BoxRecorder>();
    previous = kerno::setMessageBoxPresenter(boxes);
  }
  void TearDown() override {
    dorvanw::shell::shutDown();
    // A session's end a test signalled does not reach the next test's forms and boxes.
    kerno::sessionEnds(false);
    platform::gui::harness::runUntilIdle();
    vexa2::forgetApp();
    if (auto list = std::dynamic_pointer_cast<vexa2::kvDynamicWinMenu>(vexa2::GETDYNAMICWINMENU())) list->Destroy();
    vexa2::CREATEDYNAMICWINMENU(platform::Value(""));
    kerno::setMessageBoxPresenter(previous);
  }
  std::string data() const { return t.path() + "adat/"; }
  std::vector<std::string> events() { return eventRows(data() + "esemeny.dbf"); }

  FastOpens fast;
  TempDir t;
  std::shared_ptr<BoxRecorder> boxes;
  std::shared_ptr<kerno::MessageBoxPresenter> previous;
};

}  // namespace apptest
