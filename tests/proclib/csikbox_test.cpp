// The progress window: phases, the bar's pixel rule, the percentage in the title, the one
// event let through at whole tens, and a window nobody but its caller closes.

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/winhelpers.h"
#include "csikboxlog.h"
#include "guiapp.h"
#include "platform/gui/menu.h"
#include "platform/gui/gui_fixture.h"
#include "proclib/msgbox/csikbox.h"

namespace {

namespace gui = platform::gui;
using platform::Value;

class Csikbox : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    vexa2::forgetApp();
    kernotest::recordCsikboxes(&log);
  }
  void TearDown() override {
    kernotest::recordCsikboxes(nullptr);
    Gui::TearDown();
  }
  // The colour of the bar's frame at x (frame coordinates, the middle row).
  static QColor barAt(kerno::CSIKBOX& w, int x) { return pixel(*w.window()->keret, x, 10); }
  // A form shown at pos, and a progress window made for it, its invoice print begun.
  static std::shared_ptr<vexa2::kvDialog> shownForm(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos,
                                                    gui::Size size) {
    auto form = std::make_shared<vexa2::kvDialog>(parent, owner, pos, size);
    form->create();
    form->show();
    gui::harness::runUntilIdle();
    return form;
  }
  static void beginPrint(kerno::CSIKBOX& w) {
    w.create();
    w.indul(7, "Számla nyomtatás %");
  }
  kernotest::CsikboxLog log;
};

TEST_F(Csikbox, LayoutAndPhases) {
  kerno::CSIKBOX w;
  w.create();
  gui::harness::runUntilIdle();
  auto win = w.window();
  ASSERT_TRUE(win);
  ASSERT_EQ(win->Status(), 1);
  EXPECT_TRUE(win->isVisible());
  EXPECT_TRUE(win->isDerivedFrom("csikbox"));
  EXPECT_FALSE(win->taskList);
  EXPECT_FALSE(win->minButton);
  EXPECT_FALSE(win->maxButton);
  EXPECT_EQ(win->kiiro->currentPos(), (gui::Point{10, 35}));
  EXPECT_EQ(win->kiiro->currentSize(), (gui::Size{300, 25}));
  EXPECT_EQ(win->kiiro->options, 5);
  EXPECT_EQ(win->keret->currentPos(), (gui::Point{10, 10}));
  EXPECT_EQ(win->keret->type, 13);

  // No title: the default one; no total: the one before stays.
  w.indul(50, "Első");
  w.indul();
  EXPECT_EQ(w.title(), "Türelem, dolgozom...");
  EXPECT_EQ(win->getTitle(), "Türelem, dolgozom...");
  EXPECT_EQ(w.total(), 50);
  EXPECT_EQ(w.barEnd(), -1);
  EXPECT_FALSE(w.percentMode());

  // The percentage follows the title's text; the bar ends at n / total of 300 pixels.
  w.indul(200, "Számla nyomtatás %");
  EXPECT_EQ(w.title(), "Számla nyomtatás ");
  EXPECT_TRUE(w.halad(90));
  EXPECT_EQ(w.barEnd(), 135);
  EXPECT_EQ(w.title(), "Számla nyomtatás  45 %");
  gui::harness::runUntilIdle();
  const QColor bar = barAt(w, 100), rest = barAt(w, 200);
  EXPECT_NE(bar, rest);
  EXPECT_EQ(barAt(w, 135), bar);
  EXPECT_EQ(barAt(w, 137), rest);

  // Two counts on one pixel: the second changes nothing, not even the line.
  w.halad(100, "száz");
  const auto labels = log.labels.size(), bars = log.bar.size();
  w.halad(100.1, "más");
  EXPECT_EQ(log.labels.size(), labels);
  EXPECT_EQ(log.bar.size(), bars);
  EXPECT_EQ(w.kiiro.caption(), "száz");
  // Without a text the line keeps what it shows.
  w.halad(150);
  EXPECT_EQ(win->kiiro->caption(), "száz");

  // The total reached, and beyond it: the bar stops at 298, the title goes past 100.
  w.halad(200);
  EXPECT_EQ(w.barEnd(), 298);
  EXPECT_EQ(w.title(), "Számla nyomtatás 100 %");
  w.halad(260);
  EXPECT_EQ(w.barEnd(), 298);

  // A phase whose title has no "%" keeps the earlier text and the percentage.
  w.indul(10, "Második");
  EXPECT_EQ(w.title(), "Második");
  EXPECT_EQ(w.barEnd(), -1);
  gui::harness::runUntilIdle();
  EXPECT_EQ(barAt(w, 100), rest);  // the bar was cleared
  w.halad(0);
  EXPECT_EQ(w.barEnd(), 0);
  EXPECT_EQ(w.title(), "Számla nyomtatás   0 %");
  w.bezar();
  EXPECT_NE(win->Status(), 1);
  EXPECT_FALSE(w.isOpen());
}

TEST_F(Csikbox, OneEventAtEachWholeTenPerCent) {
  auto other = dialog();
  int handled = 0;
  other->on.activate = [&](const platform::Args&) {
    ++handled;
    return Value();
  };
  kerno::CSIKBOX w;
  w.create();
  w.indul(1000);
  gui::harness::runUntilIdle();
  for (int i = 0; i < 3; ++i) gui::PostAppEvent(gui::ev::Activate, {}, {}, other);
  w.halad(0);  // 0 % is a whole ten
  EXPECT_EQ(handled, 1);
  w.halad(55);  // 5 %
  EXPECT_EQ(handled, 1);
  w.halad(100);  // 10 %: one more, not all of them
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(log.pumped, 2);
  gui::REMOVEEVENT({});
  w.bezar();
}

// Nothing pending at a whole ten per cent: the loop goes on at once, the thread never waits
// for an event (each of the bar moves at whole tens below once idled a hundredth of a
// second, nearly a third of a second in all).
TEST_F(Csikbox, NoEventPendingAtAWholeTenCostsNoWait) {
  kerno::CSIKBOX w;
  w.create();
  w.indul(300);
  gui::harness::runUntilIdle();
  gui::REMOVEEVENT({});
  BlockingWaits blocked;
  for (int n = 0; n <= 300; ++n) w.halad(n);
  EXPECT_EQ(log.pumped, 30);
  EXPECT_EQ(blocked.n, 0) << "waits of the loop's thread for events";
  w.bezar();
}

TEST_F(Csikbox, IgnoresCloseRequestsAndEsc) {
  kerno::CSIKBOX w;
  w.create();
  gui::harness::runUntilIdle();
  auto win = w.window();
  gui::PostAppEvent(gui::ev::Close, {}, {}, win);
  gui::PostAppEvent(gui::ev::Keyboard, Value(27), {}, win);
  gui::harness::runUntilIdle();
  EXPECT_EQ(win->Status(), 1);
  EXPECT_TRUE(win->isVisible());
  w.bezar();
  w.bezar();  // once only
  EXPECT_NE(win->Status(), 1);
}

// The times of the phase, on the window's own clock (held here, so that a machine that
// stops the test for a second changes nothing): the elapsed seconds since indul, and the
// rest at the pace so far.
TEST_F(Csikbox, ElapsedAndRemainingTime) {
  kernotest::HeldScreenClock clock;
  kerno::CSIKBOX w;
  w.create();
  w.kellido = true;
  clock.now = 50000;  // the window made a while before the phase begins
  w.indul(4);
  struct Case {
    double ms;  // since indul
    double n;
    const char* shown;
  };
  const Case cases[] = {
      {7500, 0, "Eltelt idő:   0:07   Hátralévő idő:   0:00"},  // no whole per cent yet: nothing known of the rest
      {125000, 2, "Eltelt idő:   2:05   Hátralévő idő:   2:05"},
      {150000, 3, "Eltelt idő:   2:30   Hátralévő idő:   0:50"},
  };
  for (const Case& c : cases) {
    clock.now = 50000 + c.ms;
    w.halad(c.n, "ignored");
    EXPECT_EQ(w.kiiro.caption(), c.shown) << c.n;
  }
  // A new phase counts from its own beginning.
  w.indul(4);
  clock.now += 1000;
  w.halad(1);
  EXPECT_EQ(w.kiiro.caption(), "Eltelt idő:   0:01   Hátralévő idő:   0:03");
  w.bezar();
}

TEST_F(Csikbox, WithoutAGuiThreadOnlyTheStateIsKept) {
  std::unique_ptr<kerno::CSIKBOX> w;
  std::thread console([&] {
    w = std::make_unique<kerno::CSIKBOX>();
    w->create();
    w->indul(4, "Adat javitás 1 / 4   %");
    w->halad(2);
  });
  console.join();
  EXPECT_FALSE(w->window());
  EXPECT_EQ(w->title(), "Adat javitás 1 / 4    50 %");
  EXPECT_EQ(w->barEnd(), 150);
}

// An application object whose window was never made (the stand-in named before the GUI
// started) is no parent: the window opens on the desktop.
TEST_F(Csikbox, AnApplicationWindowNeverMadeLeavesItOnTheDesktop) {
  auto unmade = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{400, 300});
  vexa2::GETAPP(unmade);
  kerno::CSIKBOX w;
  w.create();
  auto win = w.window();
  ASSERT_TRUE(win);
  EXPECT_EQ(win->Status(), 1);
  EXPECT_TRUE(win->parent() == gui::AppDesktop());
  w.bezar();
  vexa2::forgetApp();
}

// A window made for a form at the top of the main window opens over the main window's work
// area all the same: clear of its menu bar and above its status bar, its title bar included.
TEST_F(Csikbox, OpensOverTheMainWindowsWorkArea) {
  kernotest::MainWindow main;
  main.app->MenuBar()->addItem("~Listák");
  gui::harness::runUntilIdle();
  auto area = main.app->drawingArea();
  const gui::Point workAt = vexa2::GETABSOLUTEPOS(area, main.app->ClientPos());
  const gui::Size work = main.app->ClientSize();
  // A small form placed below the main window's caption, over its menu bar, as modal forms are.
  auto form = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), main.app, gui::Point{workAt.x + 100, 0},
                                                gui::Size{360, 60});
  form->create();
  const double top = main.app->currentPos().y + main.app->currentSize().h;
  form->setPos({workAt.x + 100, top - form->currentSize().h});
  form->show();
  gui::harness::runUntilIdle();
  kerno::CSIKBOX w{Value(platform::ObjectPtr(form)), Value(platform::ObjectPtr(form))};
  w.create();
  gui::harness::runUntilIdle();
  auto win = w.window();
  ASSERT_TRUE(win);
  // Its place on the desktop: made for the form, its position is in the form's terms.
  const gui::Point at = win->desktopPos();
  const gui::Size size = win->currentSize();
  EXPECT_GE(at.x, workAt.x);
  EXPECT_GE(at.y, workAt.y);
  EXPECT_LE(at.x + size.w, workAt.x + work.w);
  EXPECT_LE(at.y + size.h, workAt.y + work.h) << "the top edge stays below the menu bar";
  w.bezar();
  form->destroy();
}

// A window made for a form that belongs to the main window (as the invoice screen does)
// opens centred over the main window's work area on the screen itself, not moved off by
// the form's own place.
TEST_F(Csikbox, AWindowOfAFormOfTheMainWindowOpensCentredOnTheScreen) {
  kernotest::MainWindow main;
  gui::harness::runUntilIdle();
  auto form = shownForm(main.app, main.app, {150, 80}, {360, 200});
  kerno::CSIKBOX w{Value(platform::ObjectPtr(form)), Value(platform::ObjectPtr(form))};
  beginPrint(w);
  gui::harness::runUntilIdle();
  auto win = w.window();
  ASSERT_TRUE(win);
  // On the screen itself, as Qt put it: centred but for half its title bar.
  const QRect box = win->widget()->window()->geometry();
  QWidget* area = main.app->drawingArea()->widget();
  const QRect work(area->mapToGlobal(QPoint(0, 0)), area->size());
  EXPECT_NEAR(box.center().x(), work.center().x(), 2) << "box " << box.x() << "," << box.y();
  EXPECT_NEAR(box.center().y(), work.center().y(), 16) << "box " << box.x() << "," << box.y();
  w.bezar();
  form->destroy();
}

// The loop that opened the window holds the thread and lets no event through between whole
// tens: the title with its percentage and the bar are on the screen all the same (what the
// screen holds, not a fresh rendering), also for a window opened over a form.
TEST_F(Csikbox, OnTheScreenWhileItsLoopHoldsTheThread) {
  auto form = shownForm(gui::AppDesktop(), nullptr, {100, 100}, {400, 300});
  kerno::CSIKBOX w{Value(platform::ObjectPtr(form)), Value(platform::ObjectPtr(form))};
  beginPrint(w);
  w.halad(3);  // 42 %: no event let through
  EXPECT_EQ(log.pumped, 0);
  auto win = w.window();
  ASSERT_TRUE(win);
  QWidget* top = win->widget()->window();
  EXPECT_EQ(top->windowTitle().toStdString(), "Számla nyomtatás  42 %");
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
  ASSERT_FALSE(screen.isNull());
  const QPoint onBar = win->keret->widget()->mapTo(top, QPoint(40, 10));
  const QPoint pastBar = win->keret->widget()->mapTo(top, QPoint(200, 10));
  EXPECT_EQ(screen.pixelColor(onBar), barAt(w, 40)) << "the bar on the screen";
  EXPECT_NE(screen.pixelColor(onBar), screen.pixelColor(pastBar));
  w.bezar();
  form->destroy();
}

// A loop far faster than the eye: the window is put on the screen at the bar's first move,
// at its end and about ten times a second between, not at every per cent; the end is what
// the screen holds afterwards, and a new text line shows at once.
TEST_F(Csikbox, AFastLoopReachesTheScreenAtItsEndsAndAboutTenTimesASecond) {
  kernotest::HeldScreenClock clock;
  kerno::CSIKBOX w;
  w.create();
  w.indul(3000, "Terhelés véglegesítése %");
  gui::harness::runUntilIdle();
  // Over before a screen step has passed: its ends only, the first move and the last pixel
  // (reached at 99 %, and again at 100 %).
  int before = log.shown;
  for (int i = 1; i <= 3000; ++i) w.halad(i);
  EXPECT_EQ(log.shown - before, 3);
  // Three seconds long, a millisecond an item: once or nearly once a step between.
  w.indul(3000, "Terhelés véglegesítése %");
  before = log.shown;
  for (int i = 1; i <= 3000; ++i) {
    clock.now += 1;
    w.halad(i);
  }
  const int during = log.shown - before;
  EXPECT_GE(during, 15) << "trips to the screen in three seconds";
  EXPECT_LE(during, 2 + 30) << "trips to the screen in three seconds";
  auto win = w.window();
  ASSERT_TRUE(win);
  QWidget* top = win->widget()->window();
  EXPECT_EQ(top->windowTitle().toStdString(), "Terhelés véglegesítése 100 %");
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
  ASSERT_FALSE(screen.isNull());
  const QPoint atEnd = win->keret->widget()->mapTo(top, QPoint(297, 10));
  EXPECT_EQ(screen.pixelColor(atEnd), barAt(w, 40)) << "the full bar on the screen";
  const int shown = log.shown;
  w.kiiro.setCaption("Számlák lezárása");
  EXPECT_EQ(log.shown, shown + 1);
  w.kiiro.setCaption("Számlák lezárása");
  EXPECT_EQ(log.shown, shown + 1);
  w.bezar();
}

// A phase begun as one that is over in a moment goes to the screen with the screen step
// only, its beginning, its bar's first move and its end included; the next phase begun as
// usual shows at once.
TEST_F(Csikbox, AMomentsPhaseGoesToTheScreenWithTheStepOnly) {
  kernotest::HeldScreenClock clock;
  kerno::CSIKBOX w;
  w.create();
  w.indul(10, "Első %");
  const int before = log.shown;
  const auto aMomentsPhase = [&] {
    w.indul(10, "Rövid %", false);
    for (int i = 1; i <= 10; ++i) w.halad(i);
  };
  for (int round = 0; round < 50; ++round) aMomentsPhase();
  EXPECT_EQ(log.shown, before) << "within a screen step";
  clock.now += kerno::kScreenStepMs;
  aMomentsPhase();
  EXPECT_EQ(log.shown, before + 1) << "a screen step later";
  EXPECT_EQ(w.title(), "Rövid 100 %");
  const int shown = log.shown;
  w.indul(10, "Hosszú %");
  EXPECT_EQ(log.shown, shown + 1);
  w.halad(1);
  EXPECT_EQ(log.shown, shown + 2) << "the bar's first move";
  w.bezar();
}

// The window as a user sees it half way; DORVAN_SHOTS names the folder for the picture.
TEST_F(Csikbox, DemoPicture) {
  kerno::CSIKBOX w;
  w.create();
  w.indul(120, "Számla nyomtatás %");
  w.halad(57, "Nagy Aladár (57 / 120)");
  gui::harness::runUntilIdle();
  if (const char* dir = std::getenv("DORVAN_SHOTS")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(gui::harness::saveGrab(*w.window(), std::string(dir) + "/csikbox.png"));
  }
  w.bezar();
}

}  // namespace
