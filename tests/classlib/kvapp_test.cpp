/*
 * Checks three window behaviours against a live GUI fixture: how an MDI application places, tiles
 * and cascades its child dialogs, how a splash window is centred and torn down, and how an SDI
 * application switches between stacked views. Expected positions are computed from the drawing
 * area's current size instead of being fixed, with y growing upward from the bottom edge. The view
 * tests replace real views with recorders that append to one shared log, so the order of calls can
 * be compared as text. Each application is destroyed before its test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appwin/kvapp.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/appwin/kvsdiapp.h"
#include "platform/gui/keys.h"
#include "classlib/sysutil/winapi.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// Owns one MDI application per test. The drawing area is measured only after create(), and
// teardown destroys the application before forgetting it and before the base fixture shuts down.
class ChildWindows : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    app = INITMDIAPP({0, 0}, {820, 560});
    app->create();
    area = app->drawingArea()->currentSize();
    // Expected offset between neighbouring cascaded children, used for both x and y.
    step = double(APIGETSYSTEMMETRICS(4)) + 3;
  }
  void TearDown() override {
    app->destroy();
    forgetApp();
    Gui::TearDown();
  }
  // Returns a created and visible dialog. The caller's pointer lets a test go on querying the
  // window after the application has closed it.
  std::shared_ptr<kvDialog> child(gui::Size size = {300, 200}) {
    auto d = std::make_shared<kvDialog>(app->drawingArea(), nullptr, gui::Point{10, 10}, size);
    d->create();
    d->show();
    return d;
  }
  std::shared_ptr<kvApp> app;
  gui::Size area;
  double step = 0;
};

TEST_F(ChildWindows, NewChildrenStepDownAndRightFromTheUpperLeft) {
  auto a = child();
  EXPECT_EQ(app->GetChildList().size(), 1u);
  // Not created or shown: it only lends its height of 200 to the position calculation.
  auto probe = std::make_shared<kvDialog>(app->drawingArea(), nullptr, gui::Point{0, 0}, gui::Size{300, 200});
  app->CloseAllChild();  // a fresh start for the placement
  auto b = child();
  app->Cascade();
  // A position is the lower left corner, so a 2 pixel gap at the top means subtracting the child's
  // height too: in an area 500 high, y is 500 - 2 - 200 = 298.
  EXPECT_EQ(b->currentPos(), (gui::Point{2, area.h - 2 - 200}));
  const gui::Point second = app->GetNewChildPos(probe);
  EXPECT_EQ(second, (gui::Point{2 + step, area.h - 2 - step - 200}));
  EXPECT_EQ(app->GetNewChildPos(nullptr), (gui::Point{0, 0}));
  // A child that would start within 50 pixels of the right edge starts again at the left.
  auto wide = std::make_shared<kvDialog>(app->drawingArea(), nullptr, gui::Point{0, 0}, gui::Size{100, 100});
  // Each call advances the placement. With a step of 23, sixty calls without a restart would carry
  // x past 1300, far beyond the 820 wide application, so the loop is sure to reach the wrap.
  for (int i = 0; i < 60; ++i) {
    const gui::Point p = app->GetNewChildPos(wide);
    EXPECT_LE(p.x + 50, area.w);
    EXPECT_GE(p.y + 100, 50);
  }
}

TEST_F(ChildWindows, TilingCutsTheDrawingAreaIntoStrips) {
  std::vector<std::shared_ptr<kvDialog>> kids;
  for (int i = 0; i < 4; ++i) kids.push_back(child());
  app->TileVertical();
  // Strips have whole-pixel widths: 810 / 4 gives 202, leaving 2 pixels uncovered at the right.
  const double s = std::trunc(area.w / 4);
  std::vector<double> xs;
  for (const auto& k : kids) {
    xs.push_back(k->currentPos().x);
    EXPECT_EQ(k->currentSize(), (gui::Size{s, area.h}));
  }
  // Sorted because the test does not fix which child gets which strip.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<double>{0, s, 2 * s, 3 * s}));
  kids.back()->hide();  // hidden windows are not tiled
  app->TileHorizontal();
  const double h = std::trunc(area.h / 3);
  std::vector<double> ys;
  for (std::size_t i = 0; i < 3; ++i) {
    ys.push_back(kids[i]->currentPos().y);
    EXPECT_EQ(kids[i]->currentSize(), (gui::Size{area.w, h}));
  }
  std::sort(ys.begin(), ys.end());
  // Rows are stacked from the top, so the rounding remainder stays at the bottom: a height of 500
  // gives rows of 166 at y = 2, 168 and 334.
  EXPECT_EQ(ys, (std::vector<double>{area.h - 3 * h, area.h - 2 * h, area.h - h}));
  // The hidden child still has the size the vertical tiling gave it.
  EXPECT_EQ(kids.back()->currentSize(), (gui::Size{s, area.h}));
  // Cascading steps the visible ones from the upper left.
  app->Cascade();
  std::vector<double> cx;
  for (std::size_t i = 0; i < 3; ++i) cx.push_back(kids[i]->currentPos().x);
  std::sort(cx.begin(), cx.end());
  EXPECT_EQ(cx, (std::vector<double>{2, 2 + step, 2 + 2 * step}));
  // Minimise and restore all; a single window is only restored by tiling.
  app->MinimizeChild();
  EXPECT_EQ(kids[0]->getFrameState(), 1);
  app->NormalizeChild();
  EXPECT_EQ(kids[0]->getFrameState(), 3);
  app->CloseAllChild();
  // Either outcome counts as closed: the list is empty, or the dialog no longer reports status 1.
  EXPECT_TRUE(app->GetChildList().empty() || kids[0]->Status() != 1);
}

}  // namespace

namespace {

using Splash = Gui;

TEST_F(Splash, TheLogoStaysCentredInTheDrawingAreaWithOrWithoutAFrame) {
  for (const bool frame : {false, true}) {
    auto app = newApp({0, 0}, {800, 600}, 2);
    app->SetSplash(Value(2004), Value(), Value(frame));
    app->create();
    // SetSplash and create() only prepare the splash; its window first exists after Show().
    EXPECT_EQ(app->GetSplash(), nullptr);
    app->Show();
    auto splash = asWindow(app->GetSplash());
    ASSERT_TRUE(splash) << frame;
    const gui::Size area = app->drawingArea()->currentSize();
    const gui::Size size = splash->currentSize();
    // The frame adds 4 pixels to each dimension, so 637 x 389 becomes 641 x 393.
    EXPECT_EQ(size, (gui::Size{637 + (frame ? 4.0 : 0.0), 389 + (frame ? 4.0 : 0.0)}));
    // Truncated to whole pixels: in an area 800 wide, (800 - 637) / 2 = 81.5 gives x = 81.
    EXPECT_EQ(splash->currentPos(), (gui::Point{std::trunc((area.w - size.w) / 2), std::trunc((area.h - size.h) / 2)}));
    EXPECT_EQ(splash->parent(), app->drawingArea());
    EXPECT_EQ(frame, splash->cargo.isObject());
    EXPECT_EQ(app->Splash(), app->GetSplash());
    // A second showing shows no second splash.
    app->Show();
    EXPECT_EQ(asWindow(app->GetSplash()), splash);
    app->DoSplashDestroy();
    EXPECT_EQ(app->GetSplash(), nullptr);
    // The local pointer keeps the object alive, so its status can be read after the application
    // has let go of it.
    EXPECT_NE(splash->Status(), 1);
    app->destroy();
  }
  // An unknown resource shows nothing.
  auto app = newApp({0, 0}, {400, 300}, 2);
  app->SetSplash(Value(99999));
  app->create();
  app->Show();
  EXPECT_EQ(app->GetSplash(), nullptr);
  app->destroy();
  forgetApp();
}

}  // namespace

namespace {

// A view that records the messages it receives.
class FakeView : public platform::Object {
  PLATFORM_CLASS();

 public:
  // Keeps only the log's address, so the log must outlive calls to the view.
  explicit FakeView(double id, std::vector<std::string>& log) : id(id), log(&log) {}
  double id;
  std::vector<std::string>* log;
};
const platform::ClassInfo& FakeView::staticClassInfo() {
  // Makes a handler that logs the identifier, the given word and, if the first argument is a
  // number, that number: view 2 asked to skip 5 logs "2 skip 5".
  auto record = [](const char* what) {
    return platform::MessageFn([what](platform::Object& o, const platform::Args& a) {
      auto& v = dynamic_cast<FakeView&>(o);
      v.log->push_back(std::to_string(int(v.id)) + " " + what + (a[0].isNumber() ? " " + std::to_string(int(a[0].num())) : ""));
      return Value();
    });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("TestSdiView")
          .method("ViewID", platform::MessageFn([](platform::Object& o, const platform::Args&) {
                    return Value(dynamic_cast<FakeView&>(o).id);
                  }))
          .method("Show", record("show"))
          .method("Hide", record("hide"))
          .method("Destroy", record("destroy"))
          .method("Skip", record("skip"))
          .method("ReadData", record("read"))
          .method("CopyMarked", record("copy"))
          .done();
  return info;
}

using SdiApp = Gui;

TEST_F(SdiApp, KeepsAStackOfViewsAndClosesTheCurrentOneThroughTheMenuProcedure) {
  auto app = INITSDIAPP({0, 0}, {600, 400});
  EXPECT_EQ(GETAPP(), app);
  std::vector<std::string> log;
  // The last two share identifier 2 on purpose, to show which one a lookup by identifier finds.
  auto a = std::make_shared<FakeView>(1, log), b = std::make_shared<FakeView>(2, log), c = std::make_shared<FakeView>(2, log);
  app->AddView(Value(platform::ObjectPtr(a))).AddView(Value(platform::ObjectPtr(b))).AddView(Value(platform::ObjectPtr(c)));
  app->AddView(Value(platform::ObjectPtr(a)));  // already there: stays first
  app->AddView(Value(3));                        // no object: nothing
  EXPECT_EQ(app->GetView(Value(2)), b);
  // Matching respects the type: the text "2" does not find the number 2.
  EXPECT_EQ(app->GetView(Value("2")), nullptr);
  app->ShowView(Value(2));  // two share the identifier: the first wins
  // The log cannot tell the two views numbered 2 apart, so the CurrentView check below settles
  // which one was shown.
  EXPECT_EQ(log, (std::vector<std::string>{"1 hide", "2 hide", "2 show"}));
  EXPECT_EQ(app->CurrentView(), b);
  log.clear();
  app->ViewSkip(Value(5)).ViewCopyMarked();
  // One ViewCopyMarked call reaches the view as two messages, the read before the copy.
  EXPECT_EQ(log, (std::vector<std::string>{"2 skip 5", "2 read", "2 copy"}));
  // Ctrl+F4 with a menu: the menu procedure gets the close request, the view stays.
  std::vector<double> asked;
  auto menu = std::dynamic_pointer_cast<kvMenu>(app->CreateMenu(Value::array({Value::array({1, "~Fájl"})})));
  menu->MenuProcedure(Args{Value::block([&](const Args& x) {
    asked.push_back(x[0].numOr(0));
    return Value();
  })});
  app->create();
  app->Show();
  app->Keyboard(gui::key::CtrlF4);
  EXPECT_EQ(asked, std::vector<double>{kvMenu::CloseViewId});
  EXPECT_EQ(app->CurrentView(), b);
  EXPECT_FALSE(app->closeEnabled);  // the key was the view's
  // Handling the key left this flag false, so it is set again before the next Ctrl+F4.
  app->closeEnabled = true;
  // HideView without argument hides the current one; then the key goes the usual way.
  log.clear();
  app->HideView();
  EXPECT_EQ(app->CurrentView(), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"2 hide"});
  app->Keyboard(gui::key::CtrlF4);
  // Still one request: without a current view, the menu procedure is not asked.
  EXPECT_EQ(asked.size(), 1u);
  // RemoveView never moves the current position.
  app->ShowView(Value(platform::ObjectPtr(c)));
  app->RemoveView(Value(1));
  // The shown view was third. Removing the first leaves two views while the position stays 3, past
  // the end, so there is no current view.
  EXPECT_EQ(app->Current(), 3u);
  EXPECT_EQ(app->CurrentView(), nullptr);
  app->destroy();
  forgetApp();
}

}  // namespace
