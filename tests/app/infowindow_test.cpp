// The info window of long tasks.
#include <gtest/gtest.h>

#include "app/common/infowindow.h"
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
