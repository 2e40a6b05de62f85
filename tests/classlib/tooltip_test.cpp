// The tooltip dispatcher's passes over the GUI thread's last event: delay, display time,
// hiding on input and the quiet window after a click, lines of a tip.

#include <gtest/gtest.h>

#include "classlib/status/eventdispatch.h"
#include "classlib/status/kvtextitem.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/threads.h"

using namespace vexa2;
using platform::Value;
namespace gui = platform::gui;

namespace {
class Tooltips : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    platform::setVirtualTime(true);
    dlg_ = dialog({400, 200});
    saveBtn = control({10, 10}, "Mentés");
    other = control({150, 10}, "Törlés");
    silent = control({290, 10}, "");
    disp = std::make_shared<kvEventDispatch>();
    disp->lTooltip = true;
  }
  void TearDown() override {
    disp->hideTip();
    platform::setVirtualTime(false);
    Gui::TearDown();
  }

  std::shared_ptr<kvTextItem> control(gui::Point pos, const std::string& tip) {
    auto c = std::make_shared<kvTextItem>(dlg_->drawingArea(), Value(100));
    c->Create(dlg_->drawingArea(), nullptr, pos, gui::Size{100, 30});
    c->Tooltip(Value(tip));
    return c;
  }
  // The mouse comes to rest on a window: the event is taken, then n passes run.
  void hover(gui::Window& w, int passes, int advanceHs = 10) {
    gui::harness::motion(w, {20, 10});
    gui::harness::runUntilIdle();
    for (int i = 0; i < passes; ++i) {
      platform::advanceVirtualTime(advanceHs);
      disp->Pass();
    }
  }

  std::shared_ptr<gui::VygDialog> dlg_;
  std::shared_ptr<kvTextItem> saveBtn, other, silent;
  std::shared_ptr<kvEventDispatch> disp;
};
}  // namespace

TEST_F(Tooltips, DelayDurationAndInput) {
  // No delay: the second pass on the control shows the tip, below right of the mouse.
  hover(*saveBtn, 1);
  EXPECT_FALSE(disp->TipIsShown());
  disp->Pass();
  ASSERT_TRUE(disp->TipIsShown());
  auto tip = disp->TipWindow();
  ASSERT_TRUE(tip && tip->Status() == 1);
  const gui::Point mouse = CALCABSOLUTEPOSITION({20, 10}, saveBtn);
  EXPECT_NEAR(tip->currentPos().x, mouse.x + 20, 2);  // the tip window's own border
  EXPECT_GT(tip->currentSize().w, 8);

  // Onto a control without a tip: hidden, and nothing shows there.
  hover(*silent, 3);
  EXPECT_FALSE(disp->TipIsShown());

  // A display time of 2 s hides the tip; it does not come back while the mouse stays.
  disp->nTipDuration = 2;
  hover(*other, 2);
  ASSERT_TRUE(disp->TipIsShown());
  hover(*other, 25);
  EXPECT_FALSE(disp->TipIsShown());
  hover(*other, 5);
  EXPECT_FALSE(disp->TipIsShown());
  disp->nTipDuration = 0;

  // A delay: not before it has passed.
  disp->nTipSensitivity = 0.5;
  hover(*saveBtn, 4);
  EXPECT_FALSE(disp->TipIsShown());
  hover(*saveBtn, 4);
  EXPECT_TRUE(disp->TipIsShown());
  disp->nTipSensitivity = 0;

  // User events leave the tip alone; a click hides it and keeps the control quiet until
  // the mouse has been over another window.
  gui::PostAppEvent(gui::ev::user(5), {}, {}, saveBtn);
  gui::harness::runUntilIdle();
  disp->Pass();
  EXPECT_TRUE(disp->TipIsShown());
  gui::PostAppEvent(gui::ev::LbDown, Value::array({20, 10}), {}, saveBtn->TextControl());
  gui::harness::runUntilIdle();
  disp->Pass();
  EXPECT_FALSE(disp->TipIsShown());
  hover(*saveBtn, 3);
  EXPECT_FALSE(disp->TipIsShown());
  hover(*other, 1);
  hover(*saveBtn, 2);
  EXPECT_TRUE(disp->TipIsShown());

  // Switched off: no tips, a shown one goes.
  disp->lTooltip = false;
  hover(*other, 3);
  EXPECT_FALSE(disp->TipIsShown());
}

TEST_F(Tooltips, LinesAndPlacement) {
  saveBtn->Tooltip(Value("A\rB"));
  disp->nMode = 1;
  hover(*saveBtn, 2);
  ASSERT_TRUE(disp->TipIsShown());
  const double oneLine = disp->TipWindow()->currentSize().h;
  disp->hideTip();
  disp->nMode = 2;
  hover(*other, 1);
  hover(*saveBtn, 2);
  ASSERT_TRUE(disp->TipIsShown());
  EXPECT_EQ(disp->TipWindow()->currentSize().h, 2 * (oneLine - 4) + 4);

  // Near the desktop's right edge the tip ends at the edge; below it y is held at 0.
  const double desktopW = gui::AppDesktop()->currentSize().w;
  disp->PaintTheTip({desktopW - 3, 0}, "a long tip near the edge");
  EXPECT_EQ(disp->TipWindow()->currentPos().x + disp->TipWindow()->currentSize().w, desktopW);
  EXPECT_EQ(CALCABSOLUTEPOSITION({5, -10}, saveBtn).x, -5);

  // The dispatcher stops on request.
  EXPECT_TRUE(disp->StopExecute(true));
  disp->Pass();
}
