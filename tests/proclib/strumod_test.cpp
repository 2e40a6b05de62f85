#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <thread>

#include "platform/gui/events.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/harness.h"
#include "platform/gui/presparam.h"
#include "proclib/table/strumod.h"

namespace gui = platform::gui;
using platform::Value;

// Every test starts with an empty queue and no windows on the desktop.
using StrumodWindow = Gui;

TEST_F(StrumodWindow, LayoutAndStyle) {
  auto w = std::make_shared<kerno::STRUMOD>();
  EXPECT_EQ(w->currentPos(), (gui::Point{242, 292}));
  EXPECT_EQ(w->currentSize(), (gui::Size{380, 117}));
  EXPECT_EQ(w->getTitle(), "New form");
  EXPECT_TRUE(w->taskList);
  EXPECT_FALSE(w->minButton);
  EXPECT_FALSE(w->maxButton);
  EXPECT_EQ(gui::findPresParam(w->presParam(), gui::pp::Bg).numOr(), 15);
  // Every line centred both ways once the style is set.
  for (const auto& line : {w->static1, w->static2, w->static3}) EXPECT_EQ(line->options, 5);
  // The lines answer by name, whatever the case.
  EXPECT_EQ(w->send("STATIC3").object(), w->static3);

  w->SetTitle("Adatbázis ellenőrzés");
  w->center();
  const gui::Size screen = gui::AppDesktop()->currentSize();
  const gui::Point centred{double(gui::roundPixel((screen.w - 380) / 2)), double(gui::roundPixel((screen.h - 117) / 2))};
  EXPECT_EQ(w->currentPos(), centred);
  w->create();
  w->Show();
  gui::harness::runUntilIdle();
  ASSERT_EQ(w->Status(), 1);
  EXPECT_EQ(w->currentPos(), centred) << "opened where it was centred, not at its designed place";
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(gui::findPresParam(w->drawingArea()->presParam(), gui::pp::Bg).numOr(), 15);
  const gui::Point where[] = {{8, 52}, {8, 28}, {8, 4}};
  int i = 0;
  for (const auto& line : {w->static1, w->static2, w->static3}) {
    EXPECT_EQ(line->Status(), 1);
    EXPECT_EQ(line->GetParent(), w);
    EXPECT_EQ(line->currentPos(), where[i++]);
    EXPECT_EQ(line->currentSize(), (gui::Size{356, 20}));
  }
  w->send("static1").object()->send("setCaption", {Value("ATORZS ellenőrzés")});
  EXPECT_EQ(w->static1->caption(), "ATORZS ellenőrzés");
  w->EndDialog();
  EXPECT_NE(w->Status(), 1);
}

TEST_F(StrumodWindow, WithoutAGuiThreadNothingIsDrawn) {
  // The storage steps may run where no GUI application runs: the window keeps its texts.
  std::shared_ptr<kerno::STRUMOD> w;
  std::thread console([&] {
    w = std::make_shared<kerno::STRUMOD>(gui::AppDesktop(), gui::AppDesktop());
    w->SetTitle("Adatbázis ellenőrzés");
    w->center();
    w->create();
    w->Show();
    w->static2->setCaption("Minden rendben van.");
    w->EndDialog();
  });
  console.join();
  EXPECT_EQ(w->Status(), 0);
  EXPECT_EQ(w->static1->Status(), 0);
  EXPECT_EQ(w->static2->caption(), "Minden rendben van.");
  EXPECT_EQ(w->getTitle(), "Adatbázis ellenőrzés");
}

// A box over the window (a wait's box at the start, over the table check) holds the program:
// the window takes no input meanwhile, but its lines stay as readable as before.
TEST_F(StrumodWindow, ItsLinesStayReadableWhileABoxHoldsTheProgram) {
  auto w = std::make_shared<kerno::STRUMOD>();
  w->create();
  w->Show();
  w->static1->setCaption("SZLAFEJ ellenőrzés");
  gui::harness::runUntilIdle();
  ASSERT_EQ(w->Status(), 1);
  // The pixels of the line that stand out from its background.
  const auto inked = [&] {
    const QImage line = w->static1->widget()->grab().toImage();
    const QRgb bg = line.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < line.height(); ++y)
      for (int x = 0; x < line.width(); ++x)
        n += std::abs(qGray(line.pixel(x, y)) - qGray(bg)) > 96;
    return n;
  };
  const int enabled = inked();
  ASSERT_GT(enabled, 50) << "the line's text is drawn";
  w->disable();
  EXPECT_FALSE(w->static1->widget()->isEnabled());
  EXPECT_EQ(inked(), enabled) << "the line fades while the window takes no input";
  w->enable();
  w->EndDialog();
}
