#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "classlib/appsvc/sysmsg.h"
#include "platform/gui/gui_fixture.h"
#include "classlib/status/progress.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"

using namespace vexa2;
using platform::Value;
namespace gui = platform::gui;

namespace {
class Progress : public Gui {
 protected:
  static std::shared_ptr<kvProgress> created(int runType = 1, bool cancel = false) {
    auto d = std::make_shared<kvProgress>();
    d->RunType(runType);
    d->EnableCancel(cancel);
    d->Create();
    return d;
  }
};
}  // namespace

TEST_F(Progress, LayoutAndBarSquares) {
  auto d = created();
  ASSERT_EQ(d->Status(), 1);
  EXPECT_EQ(d->Title(), "Dolgozom...");
  EXPECT_EQ(d->SquareWidth(), 13);
  EXPECT_EQ(d->SquareMax(), 28);
  EXPECT_EQ(d->pbCancel->caption(), GETSYSMSG(29).items()[0].text());
  EXPECT_FALSE(d->pbCancel->isEnabled());
  EXPECT_FALSE(d->sysMenu);

  std::vector<int> shown;
  QColor square, gap;
  Value r = d->Run([&](kvProgress& p) {
    EXPECT_TRUE(p.isVisible());
    p.Range(0, 100);
    for (int i = 0; i < 4; ++i) {
      p.Advance();
      shown.push_back(p.SquaresShown());
    }
    p.Current(99);
    p.Advance();  // 100: every square
    shown.push_back(p.SquaresShown());
    p.Advance(20);  // far past the end: the bar starts again from one square
    shown.push_back(p.SquaresShown());
    p.Current(28);
    p.Advance(1);  // 29 * 0.28 = 8 squares where 28 gave 7: the redraw happens
    square = pixel(*p.oSlider, 5, 8);
    gap = pixel(*p.oSlider, 12, 8);
    EXPECT_EQ(pixel(*p.oSlider, 13 * 7 + 5, 8), square);
    EXPECT_NE(pixel(*p.oSlider, 13 * 8 + 5, 8), square);
    p.Close(Value(true));
  });
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 1, 28, 1}));
  EXPECT_NE(square, gap);
  EXPECT_TRUE(r.logicalOr(false));
  EXPECT_NE(d->Status(), 1);
  EXPECT_TRUE(d->WantToClose());
}

TEST_F(Progress, PropertiesIgnoreWhatTheyDoNotTake) {
  auto d = std::make_shared<kvProgress>();
  EXPECT_EQ(d->Range(10, 5), (std::pair<double, double>{0, 100}));
  EXPECT_EQ(d->Range(7, 7), (std::pair<double, double>{5, 10}));  // equal: kept
  EXPECT_EQ(d->Current(), 5);  // but the value goes to the minimum
  EXPECT_EQ(d->Current(150), 5);
  EXPECT_EQ(d->Current(), 5);
  d->Current(8);
  EXPECT_EQ(d->Current(), 8);
  d->SetMessage(3, "first");
  EXPECT_EQ(d->Message(1), "first");
  EXPECT_EQ(d->Speed(0), 20);
  EXPECT_EQ(d->Speed(5), 20);
  EXPECT_EQ(d->Speed(), 5);
  EXPECT_EQ(d->RunType(4), 1);
  EXPECT_EQ(d->RunType(2), 1);
  EXPECT_EQ(d->AnimateFile("/no/such/clip.avi"), "");
  EXPECT_EQ(d->AnimateFile(), "");
  d->Create();
  EXPECT_EQ(d->RunType(3), 2);  // after Create: kept
  EXPECT_EQ(d->RunType(), 2);
  EXPECT_EQ(d->txtMsg1->caption(), "first");  // set before Create, shown by it
  d->SetMessage(2, "second");
  EXPECT_EQ(d->txtMsg2->caption(), "second");
  d->Close();
}

TEST_F(Progress, FunctionReturningClosesUnlessNextTask) {
  auto d = created();
  int runs = 0;
  EXPECT_TRUE(d->Run([&](kvProgress&) { ++runs; }).isNil());  // closed for it, result unchanged
  EXPECT_NE(d->Status(), 1);

  auto t = created();
  runs = 0;
  EXPECT_TRUE(t->Run([&](kvProgress& p) {
                 p.Result = Value(++runs);
                 p.NextTask();
               }).num() == 1);
  EXPECT_EQ(t->Status(), 1);  // stays for the next task
  EXPECT_TRUE(t->isVisible());
  int other = 0;
  Value second = t->Run([&](kvProgress&) { ++other; });
  EXPECT_FALSE(second.logicalOr(true));  // the stored function ran again
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(t->Result.num(), 2);
  t->Close();
  EXPECT_NE(t->Status(), 1);

  // A window taken down under a running loop ends the loop instead of leaving it waiting.
  auto gone = created();
  gone->Run([](kvProgress& p) {
    p.NextTask();
    gui::REMOVEEVENT({kvProgress::NextTaskEvent});
    p.destroy();
  });
  EXPECT_NE(gone->Status(), 1);
}

// The report engine holds its dialog alone and lets it go inside the task it runs: the
// dialog outlives its own Run all the same, which hands back the result the task closed it
// with (with a window and without one).
TEST_F(Progress, RunOutlivesAHolderLettingGoInsideTheTask) {
  // The record of the last event taken holds that event's window: a later event frees it.
  auto passEvent = [] {
    gui::PostAppEvent(gui::ev::user(1), {}, {}, nullptr);
    gui::harness::runUntilIdle(100);
  };
  for (bool window : {true, false}) {
    SCOPED_TRACE(window ? "window" : "no window");
    std::shared_ptr<kvProgress> holder = window ? created() : std::make_shared<kvProgress>();
    std::weak_ptr<kvProgress> watch = holder;
    kvProgress& d = *holder;
    Value r = d.Run([&](kvProgress& p) {
      p.Close(Value(std::string("kész, a tartó elengedte")));
      holder.reset();
      passEvent();
    });
    EXPECT_EQ(r.textOr(), "kész, a tartó elengedte");
    passEvent();
    EXPECT_TRUE(watch.expired());  // kept for Run only, not beyond it
  }
}

TEST_F(Progress, CancelButtonAndCloseRequests) {
  auto d = created(1, true);
  EXPECT_TRUE(d->sysMenu);
  int polls = 0;
  Value r = d->Run([&](kvProgress& p) {
    EXPECT_TRUE(p.pbCancel->isEnabled());
    while (!p.Terminated() && ++polls < 200)
      if (polls == 3) gui::harness::click(*p.pbCancel, {50, 14});
    p.Close(Value(true));  // too late: the first close holds
  });
  EXPECT_LT(polls, 200);
  EXPECT_FALSE(r.logicalOr(true));

  // Without Cancel a close request does not end the task's window.
  auto locked = created(1, false);
  Value kept = locked->Run([](kvProgress& p) {
    gui::PostAppEvent(gui::ev::Close, {}, {}, p.shared_from_this());
    gui::YIELDEVENTLOOP();
    EXPECT_EQ(p.Status(), 1);
    EXPECT_FALSE(p.Terminated());
    p.Close(Value("done"));
  });
  EXPECT_EQ(kept.textOr(), "done");
}

TEST_F(Progress, AutoRunAdvancesUntilClosed) {
  auto d = created();
  int seen = 0;
  d->Run([&](kvProgress& p) {
    p.AutoRun(1);
    for (int i = 0; i < 30 && p.SquaresShown() < 3; ++i) gui::pollKeyboard(2);
    seen = p.SquaresShown();
    p.Pause();
    int paused = p.SquaresShown();
    gui::pollKeyboard(5);
    EXPECT_EQ(p.SquaresShown(), paused);
    p.Continue();
    p.Close();
  });
  EXPECT_GE(seen, 3);
  d.reset();
  gui::harness::runUntilIdle(100);  // no timer left behind
}

TEST_F(Progress, RunTypesTwoAndThreeReturnAtOnce) {
  auto caller = created(2);
  bool called = false;
  EXPECT_TRUE(caller->Run([&](kvProgress&) { called = true; }).isNil());
  EXPECT_FALSE(called);
  EXPECT_EQ(caller->getModalState(), 2);
  caller->Advance();
  caller->Close(Value(1));
  EXPECT_NE(caller->Status(), 1);

  auto worker = created(3);
  std::atomic<bool> done{false};
  worker->Run([&](kvProgress& p) {
    p.Range(0, 10);
    for (int i = 0; i < 10; ++i) p.Advance();
    p.SetMessage(2, "half way");
    p.Close(Value("worked"));
    done = true;
  });
  EXPECT_TRUE(worker->RunAsThread());
  for (int i = 0; i < 200 && (worker->Status() == 1 || !done); ++i) gui::pollKeyboard(1);
  EXPECT_TRUE(done);
  EXPECT_NE(worker->Status(), 1);
  EXPECT_EQ(worker->Result.textOr(), "worked");
  EXPECT_EQ(worker->Message(2), "half way");
}

TEST_F(Progress, RunWithoutFunctionShowsAndReturns) {
  // Run type 1 without a function: shown and modal, but the caller goes on and drives it.
  auto d = created(1);
  EXPECT_TRUE(d->Run().isNil());
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->getModalState(), 2);
  d->Range(0, 10);
  d->Advance(5);
  EXPECT_EQ(d->SquaresShown(), 14);
  // AutoRun before Run: Run comes first, the bar then runs by itself from the event loop.
  auto a = created(1);
  a->Speed(1);
  a->AutoRun();
  EXPECT_TRUE(a->Running());
  for (int i = 0; i < 50 && a->SquaresShown() < 2; ++i) gui::pollKeyboard(2);
  EXPECT_GE(a->SquaresShown(), 2);
  a->Close();
  d->Close(Value(true));
  EXPECT_NE(d->Status(), 1);
  EXPECT_TRUE(d->Result.logicalOr(false));
}

// A picture of the dialog half way: saved when DORVAN_SHOTS names a directory (take it
// under xvfb-run -a with QT_QPA_PLATFORM=xcb).
TEST_F(Progress, Picture) {
  auto d = created(2, true);
  d->SetMessage(1, "Türelem, dolgozom");
  d->SetMessage(2, "ETKEZO.DBF indexépítés");
  d->Run();
  d->Range(0, 100);
  d->Advance(50);
  gui::harness::runUntilIdle();
  EXPECT_EQ(d->SquaresShown(), 14);
  EXPECT_TRUE(d->pbCancel->isEnabled());
  if (const char* dir = std::getenv("DORVAN_SHOTS")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(gui::harness::saveGrab(*d, std::string(dir) + "/progress.png"));
  }
  d->Close();
}
