// The wait window with its spinner, and the status bar's progress item switch.

#include <gtest/gtest.h>

#include "classlib/appsvc/app.h"
#include "guiapp.h"
#include "platform/core/memvar.h"
#include "platform/gui/gui_fixture.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/install.h"
#include "proclib/table/strumod.h"

namespace {

namespace gui = platform::gui;
using kerno::JELPOROG;
using kerno::NTUR;
using kerno::TUR;
using platform::Value;

class WaitWindow : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    kerno::INSTALL();
  }
};

TEST_F(WaitWindow, OpensModalCentredOverTheOwnerAndClosesAgain) {
  auto owner = dialog({500, 400});
  auto w = TUR(std::nullopt, std::nullopt, std::nullopt, std::nullopt, owner);
  gui::harness::runUntilIdle();
  ASSERT_EQ(w->Status(), 1);
  EXPECT_EQ(w->getTitle(), "Türelem, dolgozom...");
  for (const auto& line : {w->static1, w->static2, w->static3}) EXPECT_EQ(line->caption(), "");
  EXPECT_EQ(w->getModalState(), 2);
  EXPECT_TRUE(w->sysMenu);
  EXPECT_TRUE(w->taskList);
  EXPECT_FALSE(owner->isEnabled());  // the rest of the application takes no input
  // Centred over the owner.
  const gui::Point o = owner->currentPos(), p = w->currentPos();
  const gui::Size os = owner->currentSize(), s = w->currentSize();
  EXPECT_NEAR(p.x + s.w / 2, o.x + os.w / 2, 1);
  EXPECT_NEAR(p.y + s.h / 2, o.y + os.h / 2, 1);
  // pub_vastag is NIL: the lines keep their font.
  EXPECT_EQ(w->static2->fontCompoundName(), w->static1->fontCompoundName());
  EXPECT_EQ(NTUR(w), w);
  EXPECT_NE(w->Status(), 1);
  EXPECT_TRUE(owner->isEnabled());
}

TEST_F(WaitWindow, TextsAndFont) {
  platform::setPub("pub_vastag", "9.Arial Bold");
  auto w = TUR("Lista készül", "Felső", "Közép", "Alsó");
  EXPECT_EQ(w->getTitle(), "Lista készül");
  EXPECT_EQ(w->static1->caption(), "Felső");
  EXPECT_EQ(w->static2->caption(), "Közép");
  EXPECT_EQ(w->static3->caption(), "Alsó");
  for (const auto& line : {w->static1, w->static2, w->static3}) EXPECT_EQ(line->fontCompoundName(), "9.Arial Bold");
  NTUR(w);
  auto v = TUR("x", std::nullopt, std::nullopt, std::nullopt, nullptr, "10.Courier New");
  EXPECT_EQ(v->static3->fontCompoundName(), "10.Courier New");
  NTUR(v);
}

TEST_F(WaitWindow, SpinnerTurnsInTheChosenLine) {
  auto w = TUR("t", "felső");
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    JELPOROG(w);
    shown.push_back(w->static2->caption());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"\\", "|", "/", "-", "\\"}));
  EXPECT_EQ(w->static1->caption(), "felső");

  // Every tenth call only, in the top line.
  NTUR(w);
  w = TUR("t", "felső");
  for (int i = 1; i <= 25; ++i) {
    JELPOROG(w, Value(1), {}, Value(10));
    if (i == 9) {
      EXPECT_EQ(w->static1->caption(), "felső");
    } else if (i == 10) {
      EXPECT_EQ(w->static1->caption(), "\\");
    }
  }
  EXPECT_EQ(w->static1->caption(), "|");
  EXPECT_EQ(platform::pub<double>("pub_porge"), 25);

  // Line 4: counted and turned, shown nowhere.
  JELPOROG(w, Value(4));
  EXPECT_EQ(platform::pub<std::string>("pub_porjel"), "/");
  EXPECT_EQ(w->static1->caption(), "|");
  EXPECT_EQ(w->static2->caption(), "");

  // The third argument comes back whatever it is.
  EXPECT_TRUE(JELPOROG(w, Value(3), Value(42)).identical(Value(42)));
  EXPECT_TRUE(JELPOROG(w, Value(3)).isNil());
  const Value a = Value::array({1});
  EXPECT_TRUE(JELPOROG(w, {}, a).identical(a));

  // A value that is no spinner character stays; an empty one goes on as "|".
  platform::setPub("pub_porjel", "*");
  JELPOROG(w);
  EXPECT_EQ(w->static2->caption(), "*");
  platform::setPub("pub_porjel", "");
  JELPOROG(w);
  EXPECT_EQ(w->static2->caption(), "/");

  // A second window restarts the spinner of both.
  auto second = TUR();
  JELPOROG(w);
  EXPECT_EQ(w->static2->caption(), "\\");
  NTUR(second);
  NTUR(w);
}

TEST_F(WaitWindow, ClosedByTheUserWhileTheWorkRuns) {
  auto w = TUR();
  gui::harness::runUntilIdle();
  gui::PostAppEvent(gui::ev::Close, {}, {}, w);
  gui::harness::runUntilIdle();
  EXPECT_NE(w->Status(), 1);
  EXPECT_NO_THROW(JELPOROG(w));
  EXPECT_NO_THROW(NTUR(w));
  EXPECT_NO_THROW(NTUR(w));
}

TEST_F(WaitWindow, ProgressItemStartsAndStops) {
  // Without an application status bar: nothing.
  EXPECT_NO_THROW(kerno::PROGRESSBE());
  EXPECT_NO_THROW(kerno::PROGRESSKI());
  kernotest::MainWindow main;
  EXPECT_FALSE(main.progress->Running());
  kerno::PROGRESSKI();  // not running: stays idle
  EXPECT_FALSE(main.progress->Running());
  kerno::PROGRESSBE();
  kerno::PROGRESSBE();  // refused by the running item
  EXPECT_TRUE(main.progress->Running());
  kerno::PROGRESSKI();
  EXPECT_FALSE(main.progress->Running());
}

}  // namespace
