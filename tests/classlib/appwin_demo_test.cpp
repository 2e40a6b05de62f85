// The main window as a user sees it at start: its menu bar built by identifier, a status
// bar, the logo, and a pull-down open with the highlighted item's status text on the status bar.
// When DORVAN_SHOTS names a directory the picture of the screen is saved there; take it
// under a real X server with xvfb-run -a and QT_QPA_PLATFORM=xcb, filtering the tests to
// AppWinDemo*.

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <cstdlib>
#include <filesystem>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/dynwinmenu.h"
#include "classlib/appwin/historymenu.h"
#include "classlib/appwin/kvapp.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/status/kvstatusbar.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

class AppWinDemo : public Gui {
 protected:
  void TearDown() override {
    if (app) app->destroy();
    GETAPP(gui::AppDesktop());
    if (auto list = std::dynamic_pointer_cast<kvDynamicWinMenu>(GETDYNAMICWINMENU())) list->Destroy();
    CREATEDYNAMICWINMENU(Value(""));
    Gui::TearDown();
  }
  std::shared_ptr<kvApp> app;
};

TEST_F(AppWinDemo, TheMainWindowOpensWithItsMenuBarAndStatusBar) {
  app = newApp({40, 40}, {800, 560}, 2);
  app->setTitle("DorvanW - Étkezési díjak");
  app->SetSplash(Value(2004), Value(), Value(false));
  auto bar = std::dynamic_pointer_cast<kvStatusBar>(app->CreateStatusbar());
  // As the menu-table builder defines it: bar items, then items by record number.
  auto menu = std::dynamic_pointer_cast<kvMenu>(app->CreateMenu(Value::array(
      {Value::array({1, "~Ablak"}), Value::array({2, "~Törzsadatok"}), Value::array({3, "~Rendelés"}),
       Value::array({4, "~Számlázás"}), Value::array({5, "~Listák"}), Value::array({6, "~Kilépés"})})));
  std::vector<double> chosen;
  menu->MenuProcedure(Args{Value::block([&](const Args& a) {
    chosen.push_back(a[0].numOr(0));
    return Value();
  })});
  menu->AddItem(1, 11, "~Mozaik", {}, "Az ablakok egymás mellé kerülnek");
  menu->AddItem(2, 21, "~Személyek\tF2", {}, "Az étkezők adatai");
  menu->AddItem(2, 22, "~Csoportok", {}, "Étkezési csoportok és menük");
  menu->AddItem(2, -2);
  menu->AddItem(2, 23, "~Díjtételek",
                Value::array({Value::array({231, "~Óvoda", Value(), "Óvodai díjtételek"}),
                              Value::array({232, "~Iskola", Value(), "Iskolai díjtételek"})}),
                "");
  menu->AddItem(2, 24, "~Kedvezmények", {}, "Kedvezmények karbantartása", 0, gui::menu::Disabled);
  menu->AddItem(3, 31, "~Napi rendelés", {}, "Rendelések napra és étkezésre");
  menu->AddItem(4, 41, "~Terhelés", {}, "Az időszak számlái");
  menu->AddItem(6, 61, "~Kilépés", {}, "A program vége");
  EXPECT_EQ(menu->Status(), 0);
  app->create();
  EXPECT_EQ(menu->Status(), 0);  // left to the first showing
  app->Show();
  ASSERT_EQ(menu->Status(), 1);
  EXPECT_EQ(bar->Status(), 1);
  EXPECT_TRUE(app->GetSplash());
  auto menuBar = std::dynamic_pointer_cast<gui::VygMenuBar>(menu->GetMenuBar());
  ASSERT_TRUE(menuBar);
  EXPECT_EQ(menuBar->numItems(), 6);
  EXPECT_EQ(menu->Id2Pos(11), GETDYNAMICWINMENU());
  EXPECT_FALSE(menu->isItemEnabled(24));
  // The task bracket of the program, closing half at start.
  menu->enableAllItem().disableItem(Value::array({41}));
  EXPECT_TRUE(menu->isItemEnabled(24));
  EXPECT_FALSE(menu->isItemEnabled(41));
  EXPECT_TRUE(menu->Activate(231));
  EXPECT_FALSE(menu->Activate(41));
  EXPECT_EQ(chosen, std::vector<double>{231});
  // The highlighted item's status text goes to the status bar.
  auto pulldown = menu->Id2Pos(21);
  SHOWSELECTEDITEM(Value(1), {}, pulldown);
  EXPECT_EQ(bar->CurrentMessage(), " Az étkezők adatai");
  gui::harness::showAndActivate(*app);
  gui::harness::runUntilIdle();

  if (const char* dir = std::getenv("DORVAN_SHOTS"); dir && *dir) {
    // Open the second pull-down and highlight its first item, as a user's mouse would.
    auto* qbar = static_cast<QMenuBar*>(menuBar->widget());
    auto* qmenu = static_cast<QMenu*>(pulldown->widget());
    qbar->setActiveAction(qmenu->menuAction());
    gui::harness::runUntilIdle();
    qmenu->setActiveAction(qmenu->actions().value(0));
    gui::harness::runUntilIdle(300);
    std::filesystem::create_directories(dir);
    const std::string path = std::string(dir) + "/classlib_main_window_menu.png";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect r = app->widget()->frameGeometry().adjusted(-2, -2, 2, 2);
    ASSERT_TRUE(screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QString::fromStdString(path)))
        << path;
    qmenu->hide();
  }
}

}  // namespace
