// The info window of long tasks.
#include <gtest/gtest.h>

#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include "app/common/infowindow.h"
#include "classlib/appsvc/app.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/appwin/kvapp.h"
#include "platform/gui/menu.h"
#include "platform/gui/harness.h"
#include "steps.h"

namespace gui = platform::gui;
namespace harness = gui::harness;
using namespace dorvanw;

namespace {

TEST(InfoWindow, OpensWithItsTextsKeepsTheTaskRunningAndClosesWithVege) {
  harness::ensureApplication();
  auto w = LISTA("Lista készítés", "Felvételi űrlap készítés - csoportra");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Status(), 1);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->getTitle(), "Lista készítés");
  EXPECT_EQ(w->getModalState(), 2) << "the rest of the application takes no input";
  EXPECT_EQ(w->s_fej->caption(), "Felvételi űrlap készítés - csoportra");
  for (const auto& line : {w->s_szov1, w->s_szov2, w->s_szov3, w->s_szov4}) EXPECT_EQ(line->caption(), "");
  EXPECT_FALSE(w->sysMenu);
  EXPECT_EQ(w->currentSize().w, 484);
  // The task writes its lines as it goes.
  w->s_szov1->setCaption("2024. március 01. - 2024. március 31.");
  w->s_szov2->setCaption("Napközi");
  harness::runUntilIdle();
  apptest::shot(*w, "info_window");
  EXPECT_EQ(w->s_szov2->caption(), "Napközi");
  w->vege();
  EXPECT_NE(w->Status(), 1);
  EXPECT_EQ(w->getModalState(), 1);
  w->vege();  // once is enough; a second call does nothing
}

}  // namespace

namespace {

// The charging run's and the lists' info windows open where every progress window does:
// centred over the main window's work area, below its menu bar, above the main window.
TEST(InfoWindow, OpensCentredOverTheMainWindowsWorkArea) {
  harness::ensureApplication();
  const gui::WindowPtr previousWindow = gui::SetAppWindow(nullptr);
  auto app = vexa2::newApp({40, 40}, {900, 600}, 2);
  app->setTitle("DorvanW");
  app->create();
  app->Show();
  vexa2::GETAPP(app);
  app->MenuBar()->addItem("~Listák");
  harness::showAndActivate(*app);
  harness::runUntilIdle();
  const gui::Point workAt = vexa2::GETABSOLUTEPOS(app->drawingArea(), app->ClientPos());
  const gui::Size work = app->ClientSize();
  for (const char* title : {"Elszámolás", "Lista készítés"}) {
    auto w = LISTA(title, "Terhelés véglegesítése");
    harness::runUntilIdle();
    const gui::Point at = w->currentPos();
    const gui::Size size = w->currentSize();
    EXPECT_NEAR(at.x - workAt.x, workAt.x + work.w - (at.x + size.w), 1) << title;
    EXPECT_NEAR(at.y - workAt.y, workAt.y + work.h - (at.y + size.h), 1) << title << ": clear of the menu bar";
    EXPECT_EQ(w->widget()->windowHandle()->transientParent(), app->widget()->windowHandle()) << title;
    w->vege();
  }
  app->destroy();
  gui::WithdrawAppWindow(app);
  if (previousWindow) gui::SetAppWindow(previousWindow);
  if (vexa2::GETAPP() == platform::ObjectPtr(app)) vexa2::forgetApp();
  harness::runUntilIdle();
}

}  // namespace
