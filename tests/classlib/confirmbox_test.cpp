#include <gtest/gtest.h>

#include "classlib/appwin/confirmbox.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/keys.h"
#include "platform/gui/modal.h"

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

TEST_F(ConfirmBox, MessageBoxIsTheShortForm) {
  gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Esc), {}, nullptr);
  EXPECT_EQ(MESSAGEBOX(Value(3), "Biztos?", mb::YesNo, false, "Kérdés"), mb::IdIgnore);
  gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Enter), {}, nullptr);
  EXPECT_EQ(MESSAGEBOX(Value("x"), "Kész"), mb::IdOk);
}

}  // namespace
