// The about box: its layout for short and long texts, the bitmap column and how the picture
// is fitted into it, the modal and the modeless run, and its place on the screen.

#include <gtest/gtest.h>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/aboutbox.h"
#include "classlib/appwin/kvapp.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/keys.h"

using namespace vexa2;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

class AboutBox : public Gui {
 protected:
  void TearDown() override {
    forgetApp();
    Gui::TearDown();
  }
  // The about box on the desktop, when one is open.
  static std::shared_ptr<kvAbout> openBox() {
    for (const auto& w : gui::AppDesktop()->childList())
      if (auto box = std::dynamic_pointer_cast<kvAbout>(w); box && box->Status() == 1) return box;
    return nullptr;
  }
  static Args modeless(const Value& misc, const Value& bitmap = {}) {
    return Args{Value("Névjegy"), Value("DorvanW"), Value("Verzió 2.3"), Value("(c) 2026\rDorvan Kft."), misc,
                bitmap, Value(), Value(false)};
  }
};

TEST_F(AboutBox, ShortTextsKeepTheBoxSmallLongOnesWidenIt) {
  auto box = KVABOUTBOX(modeless(Value("Étkezési díjak")));
  ASSERT_EQ(box->Status(), 1);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(box->currentSize(), (gui::Size{250, 280}));
  for (const auto& s : {box->oProg, box->oVersion, box->oCRight, box->oMisc}) {
    EXPECT_EQ(s->currentSize().w, 216);
    EXPECT_EQ(s->currentPos().x, 16);
  }
  EXPECT_EQ(box->oCRight->caption(), "(c) 2026\nDorvan Kft.");
  EXPECT_EQ(box->pbCancel->currentPos(), (gui::Point{86, 12}));
  EXPECT_EQ(box->oFrame, nullptr);
  // A property given the wrong type keeps its value.
  EXPECT_EQ(box->Program(Value(5)), "DorvanW");
  box->Destroy();

  auto wide = KVABOUTBOX(modeless(Value(std::string(70, 'W'))));
  const double w = wide->oMisc->currentSize().w;
  EXPECT_GT(w, 216);
  EXPECT_EQ(wide->currentSize().w, 250 + (w - 216));
  for (const auto& s : {wide->oProg, wide->oVersion, wide->oCRight}) EXPECT_EQ(s->currentSize().w, w);
  EXPECT_EQ(wide->pbCancel->currentPos().x, 86);
  wide->Destroy();
}

TEST_F(AboutBox, ABitmapGetsAFramedColumnAtTheLeft) {
  auto box = KVABOUTBOX(modeless(Value("x"), Value(2004)));
  ASSERT_TRUE(box->oFrame);
  EXPECT_EQ(box->currentSize().w, 466);
  EXPECT_EQ(box->oFrame->currentPos(), (gui::Point{12, 18}));
  EXPECT_EQ(box->oFrame->currentSize(), (gui::Size{204, 210}));
  EXPECT_EQ(box->oCanvas->currentSize(), (gui::Size{200, 206}));
  EXPECT_EQ(box->oProg->currentPos().x, 16 + 212);
  EXPECT_EQ(box->pbCancel->currentPos().x, 86 + 212);
  box->Destroy();

  // Where the picture goes on the 200 x 206 canvas.
  struct Case {
    gui::Size bitmap;
    bool scale;
    std::array<double, 4> target;
  };
  const std::vector<Case> cases = {
      {{400, 200}, true, {1, 53.5, 198, 151.5}},
      {{100, 200}, true, {49, 1, 150, 204}},
      {{300, 300}, true, {1, 1, 204, 204}},  // not shifted: clipped at the right
      {{50, 40}, false, {75, 83, 124, 122}},
      {{300, 300}, false, {1, 1, 300, 300}},
      {{0, 0}, true, {0, 0, 0, 0}},  // nothing loaded: nothing painted
  };
  for (const auto& c : cases)
    EXPECT_EQ(kvAbout::bitmapTarget(c.bitmap, {200, 206}, c.scale), c.target) << c.bitmap.w << "x" << c.bitmap.h;
}

TEST_F(AboutBox, AModalBoxEndsByItsButtonAModelessOneByItsOwner) {
  // The default is modal: the call returns once Esc reached the button, the box destroyed.
  gui::postToGui([] {
    if (auto box = openBox()) gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Esc), {}, box->pbCancel);
  });
  auto modal = KVABOUTBOX(Args{Value("Névjegy"), Value("DorvanW")});
  EXPECT_NE(modal->Status(), 1);
  EXPECT_TRUE(modal->WantToClose());
  // The close box ends it too.
  gui::postToGui([] {
    if (auto box = openBox()) gui::PostAppEvent(gui::ev::Close, {}, {}, box);
  });
  EXPECT_NE(KVABOUTBOX(Args{})->Status(), 1);
  // The typed form shows a modal box.
  gui::postToGui([] {
    if (auto box = openBox()) gui::PostAppEvent(gui::ev::Activate, {}, {}, box->pbCancel);
  });
  EXPECT_TRUE(KVABOUTBOX("Névjegy", "DorvanW", "2.3", "(c)", "", 0));

  auto box = KVABOUTBOX(modeless(Value("")));
  box->Show();
  EXPECT_TRUE(box->isVisible());
  gui::PostAppEvent(gui::ev::Activate, {}, {}, box->pbCancel);
  gui::YIELDEVENTLOOP();
  EXPECT_TRUE(box->WantToClose());
  EXPECT_EQ(box->Status(), 1);  // its owner destroys it
  box->Destroy();
}

TEST_F(AboutBox, StandsOverTheApplicationWindowInsideTheScreen) {
  auto app = newApp({100, 100}, {600, 500}, 2);
  app->create();
  auto box = KVABOUTBOX(modeless(Value("")));
  const gui::Point a = app->currentPos(), d = app->drawingArea()->currentPos();
  const gui::Size ds = app->drawingArea()->currentSize();
  EXPECT_EQ(box->currentPos(), (gui::Point{a.x + d.x + std::trunc((ds.w - 250) / 2), a.y + d.y + std::trunc((ds.h - 280) / 2)}));
  box->Destroy();
  // An application window beyond the screen's edge leaves the box inside its free area.
  app->setPos({5000, -3000});
  box = KVABOUTBOX(modeless(Value(""), Value(2004)));
  const gui::ScreenArea free = gui::availableScreenArea();
  EXPECT_LE(box->currentPos().x + box->currentSize().w, free.pos.x + free.size.w);
  EXPECT_GE(box->currentPos().y, free.pos.y);
  box->Destroy();
  app->destroy();
}

}  // namespace
