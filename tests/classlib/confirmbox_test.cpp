#include <gtest/gtest.h>

#include <cmath>

#include "classlib/appwin/confirmbox.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/keys.h"
#include "platform/gui/modal.h"
#include "platform/gui/threads.h"

using namespace vexa2;
using platform::Value;
namespace gui = platform::gui;
namespace mb = gui::mb;

namespace {

using ConfirmBox = Gui;

// Every button set answers each of its buttons and a close with the desktop's numbers.
TEST_F(ConfirmBox, EveryButtonSetReturnsItsCodes) {
  struct Case {
    int buttons;
    std::vector<int> results;
    int closed;
  };
  const std::vector<Case> cases = {
      {mb::Ok, {1}, 0},
      {mb::OkCancel, {1, 2}, 0},
      {mb::AbortRetryIgnore, {3, 4, 5}, 2},
      {mb::YesNoCancel, {6, 7, 2}, 5},
      {mb::YesNo, {6, 7}, 5},
      {mb::RetryCancel, {4, 2}, 2},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < c.results.size(); ++i) {
      // Enter chooses the default button, which the box focuses first.
      gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Enter), {}, nullptr);
      EXPECT_EQ(KVCONFIRMBOX(nullptr, "Szöveg", "Cím", c.buttons, mb::IconQuestion, int(i) + 1), c.results[i])
          << c.buttons << " button " << i + 1;
    }
    gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Esc), {}, nullptr);
    EXPECT_EQ(KVCONFIRMBOX(nullptr, "Szöveg", "Cím", c.buttons), c.closed) << c.buttons << " closed";
  }
  // 256 and 512 name the second and third button; a number beyond the buttons the first.
  const std::vector<std::pair<int, int>> defaults = {{0, 6}, {256, 7}, {512, 2}, {9, 6}};
  for (const auto& [def, result] : defaults) {
    gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Enter), {}, nullptr);
    EXPECT_EQ(KVCONFIRMBOX(nullptr, "Szöveg", "Cím", mb::YesNoCancel, 0, def), result) << def;
  }
}

// A button is chosen by its hot letter in lower case or with Alt; upper case chooses nothing.
TEST_F(ConfirmBox, HotLettersChooseTheirButton) {
  gui::PostAppEvent(gui::ev::Keyboard, Value(int('I')), {}, nullptr);
  gui::PostAppEvent(gui::ev::Keyboard, Value(int('n')), {}, nullptr);
  EXPECT_EQ(KVCONFIRMBOX(nullptr, "Törli?", "Kérdés", mb::YesNo, mb::IconQuestion), mb::IdNo);
  gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::altChar('I')), {}, nullptr);
  EXPECT_EQ(KVCONFIRMBOX(nullptr, "Törli?", "Kérdés", mb::YesNo), mb::IdYes);
  // The icon is the platform's question icon.
  platform::Timer look;
  std::string iconCaption;
  look.start(1, [&] {
    for (const auto& w : gui::harness::findWindows([](const gui::Window& x) { return x.isDerivedFrom("VygStatic"); }))
      if (auto s = std::dynamic_pointer_cast<gui::VygStatic>(w); s && s->type == 4) iconCaption = s->caption();
    if (!iconCaption.empty()) {
      look.stop();
      gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Esc), {}, nullptr);
    }
  });
  KVCONFIRMBOX(nullptr, "Kész", "Üzenet", mb::Ok, mb::IconQuestion);
  EXPECT_EQ(iconCaption, "12");
}

TEST_F(ConfirmBox, MessageBoxIsTheShortForm) {
  gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Esc), {}, nullptr);
  EXPECT_EQ(MESSAGEBOX(Value(3), "Biztos?", mb::YesNo, false, "Kérdés"), mb::IdIgnore);
  gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Enter), {}, nullptr);
  EXPECT_EQ(MESSAGEBOX(Value("x"), "Kész"), mb::IdOk);
}

// The box stands centred over its owner, in the desktop's coordinates, and inside the
// screen's free area whatever the owner's place.
TEST_F(ConfirmBox, StandsOverItsOwnerInsideTheScreen) {
  const gui::Size box{200, 100};
  const gui::Size desk = gui::AppDesktop()->currentSize();
  EXPECT_EQ(MOVETOOWNER(nullptr, box),
            gui::keepOnScreen({std::trunc((desk.w - 200) / 2), std::trunc((desk.h - 100) / 2)}, box));
  auto owner = dialog({400, 300});
  owner->setPos({100, 120});
  EXPECT_EQ(MOVETOOWNER(owner, box), (gui::Point{200, 220}));
  // A control: its place in the drawing area, the drawing area's in the dialog, the dialog's.
  auto field = std::make_shared<gui::VygStatic>(owner, nullptr, gui::Point{30, 40}, gui::Size{100, 20});
  field->create();
  const gui::Point inner = owner->drawingArea()->currentPos();
  EXPECT_EQ(MOVETOOWNER(field, box), (gui::Point{100 + inner.x + 30 - 50, 120 + inner.y + 40 - 40}));
  owner->setPos({-3000, 5000});
  const gui::Point kept = MOVETOOWNER(owner, box);
  const gui::ScreenArea free = gui::availableScreenArea();
  EXPECT_EQ(kept, (gui::Point{free.pos.x, free.pos.y + free.size.h - 100}));
  auto crt = std::make_shared<gui::VygCrt>();
  EXPECT_EQ(MOVETOOWNER(crt, box), MOVETOOWNER(nullptr, box));
  owner->destroy();
}

}  // namespace
