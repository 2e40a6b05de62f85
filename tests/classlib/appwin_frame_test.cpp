// The application window's own layout: where it opens, the inset client rectangle with the
// background frame behind it, the layout after resizes, picture-file splashes and the splash
// timer, and the dialog application.

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <cmath>
#include <filesystem>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appwin/kvapp.h"
#include "classlib/appwin/kvdlgapp.h"
#include "classlib/appwin/kvsdiapp.h"
#include "classlib/status/eventdispatch.h"
#include "classlib/status/kvstatusbar.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/threads.h"

using namespace vexa2;
using platform::Value;
namespace gui = platform::gui;

namespace {

class AppFrame : public Gui {
 protected:
  void TearDown() override {
    if (app) app->destroy();
    app.reset();
    forgetApp();
    Gui::TearDown();
  }
  std::shared_ptr<kvApp> app;
};

TEST_F(AppFrame, OpensAtTheSizeItIsGiven) {
  const gui::Size desk = gui::AppDesktop()->currentSize();
  struct Case {
    Value posOrSize, size;
    gui::Point pos;
    gui::Size expected;
  };
  const std::vector<Case> cases = {
      {Value(""), {}, {80, 60}, {800, 600}},
      {Value("1024x768"), {}, {102.4, 76.8}, {1024, 768}},
      {Value("1024X768"), {}, {102.4, 76.8}, {1024, 768}},
      {Value(0.8), {}, {0.08 * desk.w, 0.08 * desk.h}, {0.8 * desk.w, 0.8 * desk.h}},
      {Value("0.8"), {}, {0.08 * desk.w, 0.08 * desk.h}, {0.8 * desk.w, 0.8 * desk.h}},
      {Value(), {}, {0.06 * desk.w, 0.06 * desk.h}, {0.6 * desk.w, 0.6 * desk.h}},
      {Value::array({5, 7}), {}, {5, 7}, {0.6 * desk.w, 0.6 * desk.h}},
      {Value::array({5, 7}), Value::array({300, 200}), {5, 7}, {300, 200}},
      {Value("abc"), {}, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    gui::Point pos;
    gui::Size size;
    kvApp::placement(c.posOrSize, c.size, pos, size);
    EXPECT_NEAR(pos.x, c.pos.x, 1e-9) << c.posOrSize.textOr("?");
    EXPECT_NEAR(pos.y, c.pos.y, 1e-9) << c.posOrSize.textOr("?");
    EXPECT_NEAR(size.w, c.expected.w, 1e-9) << c.posOrSize.textOr("?");
    EXPECT_NEAR(size.h, c.expected.h, 1e-9) << c.posOrSize.textOr("?");
  }
  // A mode other than 1 to 3 leaves an ordinary dialog's mode; the window is the application.
  app = newApp(Value("640x480"), {}, {}, Value(7));
  EXPECT_EQ(app->AppMode(), 0);
  EXPECT_EQ(GETAPP(), app);
  app->destroy();
  app = newApp(Value("640x480"), {}, {}, Value(3));
  EXPECT_EQ(app->AppMode(), 3);
  EXPECT_TRUE(app->taskList);
  auto sdi = INITSDIAPP(Value("640x480"));
  EXPECT_EQ(sdi->AppMode(), 2);
  EXPECT_EQ(GETAPP(), sdi);
  sdi->destroy();
}

TEST_F(AppFrame, TheFrameLiesBehindTheInsetClientRectangle) {
  app = newApp({20, 20}, {700, 500}, 2);
  auto bar = std::dynamic_pointer_cast<kvStatusBar>(app->CreateStatusbar());
  app->create();
  app->create();  // a second creation changes nothing
  EXPECT_EQ(app->Frame(), nullptr);
  app->Show();
  auto frame = app->Frame();
  ASSERT_TRUE(frame);
  const gui::Size area = app->drawingArea()->currentSize();
  const double sb = bar->currentSize().h;
  EXPECT_GT(sb, 0);
  EXPECT_EQ(app->ClientPos(), (gui::Point{2, sb + 2}));
  EXPECT_EQ(app->ClientSize(), (gui::Size{area.w - 4, area.h - sb - 4}));
  // The frame reaches 2 pixels beyond the client rectangle, from the top of the status bar.
  EXPECT_EQ(frame->currentPos(), (gui::Point{0, sb}));
  EXPECT_EQ(frame->currentSize(), (gui::Size{area.w, area.h - sb}));
  EXPECT_FALSE(frame->isEnabled());
  EXPECT_EQ(frame->parent(), app);
  EXPECT_TRUE(app->GetChildList().empty());  // the frame is no child window
  const Value drawSize = app->OriginalDrawSize();
  EXPECT_EQ(drawSize.items()[1].numOr(0), area.h - sb - 4);
  // A later showing lays out nothing again.
  app->Show();
  EXPECT_EQ(app->Frame(), frame);

  // Without a status bar there is no frame, and without a menu no menu height.
  auto plain = newApp({20, 20}, {400, 300}, 2);
  plain->create();
  plain->Show();
  EXPECT_EQ(plain->Frame(), nullptr);
  EXPECT_EQ(plain->MenuHeight(), 0);
  EXPECT_EQ(plain->ClientPos(), (gui::Point{2, 2}));
  plain->destroy();
  plain->destroy();  // a destroyed window stays as it is
}

TEST_F(AppFrame, ResizesLayTheBarsFrameAndSplashOut) {
  app = newApp({20, 20}, {800, 600}, 3);
  auto bar = std::dynamic_pointer_cast<kvStatusBar>(app->CreateStatusbar());
  app->SetSplash(Value(2004), Value(), Value(false));
  app->create();
  // The resize of its making reaches the event loop later and only marks the window built.
  EXPECT_FALSE(app->IsBuilt());
  gui::YIELDEVENTLOOP();
  EXPECT_TRUE(app->IsBuilt());
  EXPECT_EQ(app->Frame(), nullptr);
  app->Show();
  gui::harness::showAndActivate(*app);
  app->GetNewChildPos(app->CreateContextMenu());  // not a window: no placement
  auto probe = std::make_shared<kvDialog>(app->drawingArea(), nullptr, gui::Point{0, 0}, gui::Size{100, 100});
  app->GetNewChildPos(probe);
  EXPECT_NE(app->DefChildPos(), (gui::Point{0, 0}));
  app->setSize({900, 650});
  gui::harness::runUntilIdle();
  const gui::Size area = app->drawingArea()->currentSize();
  const double sb = bar->currentSize().h;
  EXPECT_EQ(bar->currentSize().w, area.w);
  EXPECT_EQ(app->Frame()->currentSize(), (gui::Size{area.w, area.h - sb}));
  EXPECT_TRUE(app->Frame()->isVisible());
  EXPECT_EQ(app->DefChildPos(), (gui::Point{0, 0}));
  auto splash = asWindow(app->GetSplash());
  ASSERT_TRUE(splash);
  const gui::Size ss = splash->currentSize(), cs = app->ClientSize();
  EXPECT_EQ(splash->currentPos(), (gui::Point{2 + std::trunc((cs.w - ss.w) / 2), sb + 2 + std::trunc((cs.h - ss.h) / 2)}));
  // Minimised, a resize changes nothing.
  app->setFrameState(1);
  gui::harness::runUntilIdle();
  const gui::Point before = splash->currentPos();
  app->DoResize({}, {});
  EXPECT_EQ(splash->currentPos(), before);
  app->setFrameState(3);
}

// A destroyed application window is neither the application object nor the platform's
// application window any longer: a status message of a later window is not lost in its
// destroyed status bar, and the window is freed once let go.
TEST_F(AppFrame, ADestroyedApplicationWindowStepsDown) {
  std::vector<std::string> status;
  auto previous = setStatusHandler(
      [&](const std::string& text, std::optional<long>, const Value&, const Value&) { status.push_back(text); });
  app = newApp({20, 20}, {600, 400}, 3);
  app->CreateStatusbar();
  app->create();
  app->Show();
  EXPECT_EQ(GETAPP(), platform::ObjectPtr(app));
  EXPECT_EQ(gui::SetAppWindow(), std::static_pointer_cast<gui::Window>(app));
  SETSTATUSMESSAGE("a sávba");
  EXPECT_TRUE(status.empty());
  app->destroy();
  const std::weak_ptr<kvApp> weak = app;
  app.reset();
  gui::harness::runUntilIdle();
  EXPECT_TRUE(weak.expired());
  EXPECT_NE(gui::SetAppWindow(), nullptr);  // the stand-in
  SETSTATUSMESSAGE("Utolsó rekord");
  EXPECT_EQ(status, std::vector<std::string>{"Utolsó rekord"});
  setStatusHandler(previous);
}

TEST_F(AppFrame, APictureFileSplashIsDrawnIntoItsFrame) {
  const auto dir = std::filesystem::temp_directory_path() / "appwin_splash_test";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "logo.png").string();
  QImage img(60, 40, QImage::Format_RGB32);
  img.fill(QColor(200, 30, 30));
  ASSERT_TRUE(img.save(QString::fromStdString(file)));
  for (const bool frame : {false, true}) {
    app = newApp({0, 0}, {500, 400}, 2);
    app->SetSplash(Value(file), Value(), Value(frame));
    app->create();
    app->Show();
    gui::harness::showAndActivate(*app);
    auto splash = std::dynamic_pointer_cast<gui::VygStatic>(app->GetSplash());
    ASSERT_TRUE(splash) << frame;
    EXPECT_EQ(splash->type, 12);
    EXPECT_EQ(splash->currentSize(), (gui::Size{60.0 + (frame ? 8 : 4), 40.0 + (frame ? 8 : 4)}));
    EXPECT_TRUE(splash->cargo.isObject());
    gui::harness::runUntilIdle();
    app->DoSplashPaint();
    EXPECT_EQ(pixel(*splash, splash->currentSize().w / 2, splash->currentSize().h / 2), QColor(200, 30, 30));
    app->DoSplashDestroy();
    EXPECT_EQ(app->GetSplash(), nullptr);
    app->DoSplashPaint();  // harmless without a splash
    app->destroy();
  }
  // A file that does not exist shows nothing.
  app = newApp({0, 0}, {400, 300}, 2);
  app->SetSplash(Value((dir / "missing.png").string()), Value(3));
  app->create();
  app->Show();
  EXPECT_EQ(app->GetSplash(), nullptr);
  std::filesystem::remove_all(dir);
}

TEST_F(AppFrame, TheSplashTimerClosesWhateverSplashIsShown) {
  platform::setVirtualTime(true);
  app = newApp({0, 0}, {800, 600}, 2);
  app->SetSplash(Value(2004), Value(3));  // a frame by default
  app->create();
  app->Show();
  auto first = asWindow(app->GetSplash());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->currentSize(), (gui::Size{641, 393}));
  platform::advanceVirtualTime(150);
  app->SetSplash(Value(2004), Value("x"));  // no number: no timer of its own
  app->ShowSplash();
  auto second = asWindow(app->GetSplash());
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_NE(first->Status(), 1);
  platform::advanceVirtualTime(160);
  EXPECT_EQ(app->GetSplash(), nullptr);
  EXPECT_NE(second->Status(), 1);
  platform::setVirtualTime(false);
}

using DialogApp = Gui;

TEST_F(DialogApp, TheProgramsDialogBecomesTheApplicationWindow) {
  // Without a dialog application the dialog only becomes the application object.
  auto lone = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{10, 10}, gui::Size{200, 150});
  const int border = lone->border;
  SETAPPDIALOG(Value(lone));
  EXPECT_EQ(GETAPP(), lone);
  EXPECT_EQ(lone->border, border);
  EXPECT_EQ(lone->AppMode(), 0);

  INITDLGAPP(Value(7));
  auto dlgApp = currentDlgApp();
  ASSERT_TRUE(dlgApp);
  auto placeholder = std::dynamic_pointer_cast<kvDialog>(dlgApp->AppDialog());
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(GETAPP(), placeholder);
  EXPECT_EQ(placeholder->AppMode(), 1);
  EXPECT_EQ(placeholder->icon, 7);
  EXPECT_FALSE(placeholder->isVisible());
  EXPECT_FALSE(dlgApp->oDispatch->StopExecute());

  // A dialog inside another window moves onto the desktop and takes the icon; one placed
  // beyond the screen's edge comes back inside its free area.
  auto host = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{300, 300});
  host->create();
  auto dlg = std::make_shared<kvDialog>(host, nullptr, gui::Point{5000, -400}, gui::Size{300, 200});
  dlg->create();
  SETAPPDIALOG(Value(dlg));
  EXPECT_EQ(dlg->parent(), gui::AppDesktop());
  EXPECT_NE(placeholder->Status(), 1);
  EXPECT_EQ(dlg->icon, 7);
  EXPECT_EQ(dlg->border, 1);
  EXPECT_EQ(dlg->AppMode(), 1);
  EXPECT_TRUE(dlg->taskList);
  EXPECT_EQ(GETAPP(), dlg);
  const gui::ScreenArea free = gui::availableScreenArea();
  EXPECT_LE(dlg->currentPos().x + dlg->currentSize().w, free.pos.x + free.size.w);
  EXPECT_GE(dlg->currentPos().y, free.pos.y);

  // A dialog with an icon of its own keeps it; one that is no library dialog is only moved.
  auto own = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{200, 100});
  own->icon = 3;
  SETAPPDIALOG(Value(own));
  EXPECT_EQ(own->icon, 3);
  EXPECT_NE(dlg->Status(), 1);
  auto plain = std::make_shared<gui::VygDialog>(host, nullptr, gui::Point{0, 0}, gui::Size{200, 100});
  SETAPPDIALOG(Value(plain));
  EXPECT_EQ(plain->parent(), gui::AppDesktop());
  EXPECT_EQ(plain->border, 2);
  EXPECT_EQ(GETAPP(), plain);
  EXPECT_EQ(dlgApp->AppDialog(Value(3)), plain);  // no object: nothing changes

  // Destroying the application dialog stops the dispatcher; closing again changes nothing.
  auto last = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{200, 100});
  SETAPPDIALOG(Value(last));
  last->create();
  last->destroy();
  EXPECT_TRUE(dlgApp->oDispatch->StopExecute());
  CLOSEDLGAPP();
  EXPECT_TRUE(dlgApp->oDispatch->StopExecute());
  host->destroy();
  forgetApp();
}

}  // namespace
