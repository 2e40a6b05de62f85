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
#include "classlib/appwin/aboutbox.h"
#include "classlib/appwin/kvcrt.h"
#include "classlib/appwin/kvcrtbuttongroup.h"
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
    forgetApp();
    if (auto list = std::dynamic_pointer_cast<kvDynamicWinMenu>(GETDYNAMICWINMENU())) list->Destroy();
    CREATEDYNAMICWINMENU(Value(""));
    Gui::TearDown();
  }
  std::shared_ptr<kvApp> app;
};

// Saves the screen's picture of a window under DORVAN_SHOTS; nothing without it.
void shoot(const gui::Window& w, const std::string& name) {
  const char* dir = std::getenv("DORVAN_SHOTS");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  const std::string path = std::string(dir) + "/" + name;
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const QRect r = w.widget()->frameGeometry().adjusted(-2, -2, 2, 2);
  ASSERT_TRUE(screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QString::fromStdString(path))) << path;
}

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

TEST_F(AppWinDemo, TheAboutBoxOverTheMainWindow) {
  app = newApp({40, 40}, {800, 560}, 2);
  app->setTitle("DorvanW");
  app->CreateStatusbar();
  app->create();
  app->Show();
  auto box = KVABOUTBOX(platform::Args{Value("Névjegy"), Value("DorvanW"), Value("Verzió 2.3.0"),
                                       Value("(c) 2026 Dorvan Kft.\rMinden jog fenntartva"),
                                       Value("Étkezési díjak nyilvántartása\riskoláknak és intézményeknek"),
                                       Value(2004), Value(), Value(false)});
  box->Show();
  gui::harness::showAndActivate(*box);
  gui::harness::runUntilIdle(300);
  EXPECT_TRUE(box->isVisible());
  shoot(*box, "classlib_about_box.png");
  box->Destroy();
}

TEST_F(AppWinDemo, ACharacterModeWindowWithAButtonRow) {
  gui::WindowPtr previous;
  auto crt = OPENCRT(Value("Rendelések"), &previous, Value(0), Value(25), Value(80), Value(), Value(false));
  crt->dispOutAt(1, 2, "Napi rendelések - 2026.12.17");
  crt->dispOutAt(3, 2, "Kovács Anna        3.b   ebéd, uzsonna");
  crt->dispOutAt(4, 2, "Szabó Péter        4.a   ebéd");
  auto group = CRTBUTTONGROUP(crt, {}, {}, {}, {}, Value::array({3, 1}));
  group->SetButton(Value::array({1, 1}), CRTBUTTON(crt, Value("~Mentés"), Value()))
      .SetButton(Value::array({2, 1}), CRTBUTTON(crt, Value("~Nyomtatás"), Value()))
      .SetButton(Value::array({3, 1}), CRTBUTTON(crt, Value("~Kilépés"), Value()));
  group->Show();
  gui::harness::showAndActivate(*crt);
  gui::harness::runUntilIdle(300);
  EXPECT_TRUE(group->GetButton(Value::array({3, 1}))->isVisible());
  shoot(*crt, "classlib_crt_window.png");
  group->Destroy();
  CLOSECRT(crt, previous);
}

}  // namespace
