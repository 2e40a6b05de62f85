#include <gtest/gtest.h>

#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>
#include <functional>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/confirmbox.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/gui/drawing.h"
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

// Runs check once the box of that title is up and has dispatched its focus, then closes the
// box with Esc.
void whileUp(platform::Timer& timer, const std::string& title, std::function<void(const gui::WindowPtr&)> check) {
  timer.start(2, [&timer, title, check = std::move(check)] {
    auto box = gui::harness::findByCaption(title);
    if (!box) return;
    timer.stop();
    check(box);
    gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Esc), {}, nullptr);
  });
}

std::vector<std::shared_ptr<gui::VygPushButton>> buttonsOf(const gui::WindowPtr& box) {
  std::vector<std::shared_ptr<gui::VygPushButton>> out;
  for (const auto& w : gui::harness::findWindows([](const gui::Window& x) { return x.isDerivedFrom("VygPushButton"); }, box))
    out.push_back(std::dynamic_pointer_cast<gui::VygPushButton>(w));
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->currentPos().x < b->currentPos().x; });
  return out;
}

TEST(ConfirmLines, TextAndArrayBecomeLines) {
  using Lines = std::vector<std::string>;
  const std::vector<std::pair<Value, Lines>> cases = {
      {Value("egy;;három"), {"egy", " ", "három"}},
      {Value("egy\r\nkettő;"), {"egy", "\nkettő", " "}},
      // A semicolon with a blank after it belongs to the sentence and breaks no line.
      {Value("fizeti vissza; amit addig nem;Teendő: semmi"), {"fizeti vissza; amit addig nem", "Teendő: semmi"}},
      {Value(""), {" "}},
      {Value::array({"első", "", 3}), {"első", " ", " "}},
      {Value(), {}},
      {Value(12), {}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(confirmLines(text), lines) << text.textOr("?");
}

// The text is laid out once, recorded at the first paint and replayed afterwards.
TEST_F(ConfirmBox, TextIsPlacedOnceAndReplayed) {
  auto d = dialog();
  auto c = canvas(d);
  auto ps = std::make_shared<gui::PresSpace>(c);
  ps->setFont("8.Helvetica");
  ConfirmText text(ps, {"rövid", "sokkal hosszabb sor"});
  const gui::Size block = text.size();
  const auto longBox = ps->queryTextBox("sokkal hosszabb sor");
  EXPECT_EQ(block.w, longBox[2].x - longBox[0].x);
  text.place({4, 6}, false);
  const auto& at = text.positions();
  ASSERT_EQ(at.size(), 2u);
  EXPECT_GT(at[0].y, at[1].y);  // the first line on top
  EXPECT_EQ(at[1].y, 6);
  EXPECT_EQ(at[1].x, 4);
  EXPECT_GT(at[0].x, 4);  // a shorter line is centred in the block
  text.place({4, 6}, true);
  EXPECT_EQ(text.positions()[0].x, 4);
  EXPECT_EQ(text.segment(), 0);
  text.repaint();
  const int segment = text.segment();
  EXPECT_GT(segment, 0);
  text.repaint();
  EXPECT_EQ(text.segment(), segment);
  d->destroy();
}

// A caller's own buttons answer their numbers; "&", "~" or the first letter choose them,
// the first of two with the same key wins, and a disabled one cannot be chosen.
TEST_F(ConfirmBox, ArrayButtonsAnswerTheirNumbers) {
  const Value buttons = Value::array({"&Első", "~Második", "Harmadik", "&Hatodik", Value::array({Value(), "&Zárt", false})});
  struct Case {
    std::vector<int> keys;
    int result;
  };
  const std::vector<Case> cases = {
      {{gui::key::altChar('E')}, 1}, {{'m'}, 2},   {{gui::key::altChar('M')}, 2}, {{'h'}, 3},
      {{'M', 'e'}, 1},                {{'z', 'e'}, 1}, {{gui::key::Esc}, 0},           {{gui::key::Enter}, 1},
  };
  for (const auto& c : cases) {
    for (int k : c.keys) gui::PostAppEvent(gui::ev::Keyboard, Value(k), {}, nullptr);
    EXPECT_EQ(KVCONFIRMBOX(nullptr, Value::array({"Válasszon"}), "Saját", buttons), c.result) << c.keys.front();
  }
  platform::Timer timer;
  std::vector<bool> enabled;
  whileUp(timer, "Saját", [&](const gui::WindowPtr& box) {
    for (const auto& b : buttonsOf(box)) enabled.push_back(b->isEnabled());
  });
  KVCONFIRMBOX(nullptr, "x", "Saját", buttons);
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true, false}));
}

// Every button is as wide as one and a half times the longest caption in displayed letters
// ("Abbrechen" at least); a picture on one button widens them all by the button height.
TEST_F(ConfirmBox, ButtonsShareOneWidth) {
  auto sizes = [](const Value& buttons) {
    platform::Timer timer;
    std::vector<gui::Size> out;
    whileUp(timer, "Méret", [&](const gui::WindowPtr& box) {
      for (const auto& b : buttonsOf(box)) out.push_back(b->currentSize());
    });
    KVCONFIRMBOX(nullptr, "x", "Méret", buttons);
    return out;
  };
  const auto plain = sizes(Value::array({"&Ok", "Mégsem"}));
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0], plain[1]);
  EXPECT_EQ(sizes(Value::array({"&Abbrechen", "x"}))[0], plain[0]);  // the marker is not counted
  const auto wide = sizes(Value::array({"Nagyon hosszú felirat", "x"}));
  EXPECT_GT(wide[1].w, plain[1].w);
  const auto pictured = sizes(Value::array({Value::array({2004, "&Ok"}), "Mégsem"}));
  ASSERT_EQ(pictured.size(), 2u);
  EXPECT_EQ(pictured[1].w, plain[1].w + plain[1].h);

  // The picture shows beside the caption, fitted into the button.
  platform::Timer timer;
  bool icon = false, text = false, fits = false;
  whileUp(timer, "Kép", [&](const gui::WindowPtr& box) {
    auto* b = qobject_cast<QPushButton*>(buttonsOf(box).at(0)->widget());
    icon = b && !b->icon().isNull();
    text = b && b->text() == "&Ok";
    fits = b && b->iconSize().height() < b->height();
  });
  KVCONFIRMBOX(nullptr, "x", "Kép", Value::array({Value::array({2001, "&Ok"}), "Mégsem"}));
  EXPECT_TRUE(icon);
  EXPECT_TRUE(text);
  EXPECT_TRUE(fits);
}

// The text's area holds every line whole, the last line's descenders included, while the
// lines keep their places above the button row.
TEST_F(ConfirmBox, TheTextAreaHoldsTheLastLinesDescenders) {
  platform::Timer timer;
  gui::Size area{}, line{};
  double bottom = 0, descent = 0, buttonH = 0;
  whileUp(timer, "Bezár", [&](const gui::WindowPtr& box) {
    auto canvas = gui::harness::findWindows(
        [](const gui::Window& w) { return w.isDerivedFrom("VygStatic") && !w.caption().empty(); }, box);
    ASSERT_EQ(canvas.size(), 1u);
    area = canvas[0]->currentSize();
    bottom = canvas[0]->currentPos().y;
    auto ps = std::make_shared<gui::PresSpace>(canvas[0]);
    ps->setFont("8.Helvetica");
    const auto tb = ps->queryTextBox("gyp");
    line = {tb[2].x - tb[0].x, tb[0].y - tb[1].y};
    descent = -tb[1].y;
    buttonH = buttonsOf(box).at(0)->currentSize().h;
  });
  KVCONFIRMBOX(nullptr, "Valóban kilép a programból?;gyp", "Bezár", mb::YesNo);
  ASSERT_GT(descent, 0);
  // Windows take whole pixels.
  EXPECT_GE(area.h, std::floor(2 * (line.h + 2) + descent));
  EXPECT_NEAR(bottom + descent, 2.25 * buttonH, 1);
}

// A long line wraps at a readable width: the box stays far narrower than the line.
TEST_F(ConfirmBox, ALongLineWrapsAtAReadableWidth) {
  platform::Timer timer;
  const std::string text = "Az elszámolt napok változása nem visszafizetés: a következő elszámolás "
                           "(Igények és számlázás / Elszámolás menüpont) számlázza, a számlát pedig a "
                           "Számlák nyomtatása menüpont adja ki.";
  double boxW = 0, lineW = 0, textH = 0, oneLine = 0;
  whileUp(timer, "Hosszú", [&](const gui::WindowPtr& box) {
    auto canvas = gui::harness::findWindows(
        [](const gui::Window& w) { return w.isDerivedFrom("VygStatic") && !w.caption().empty(); }, box);
    ASSERT_EQ(canvas.size(), 1u);
    auto ps = std::make_shared<gui::PresSpace>(canvas[0]);
    ps->setFont("8.Helvetica");
    const auto tb = ps->queryTextBox(text);
    lineW = tb[2].x - tb[0].x;
    oneLine = tb[0].y - tb[1].y;
    textH = canvas[0]->currentSize().h;
    boxW = box->currentSize().w;
  });
  KVCONFIRMBOX(nullptr, text, "Hosszú", mb::Ok);
  EXPECT_LT(boxW, lineW / 2 + 100);
  EXPECT_GT(textH, 2 * oneLine) << "the text takes several lines";
}

// While the box is up the window that had the focus takes no input and validates nothing;
// afterwards both come back, and the focused control gets the focus again.
TEST_F(ConfirmBox, ActiveWindowIsPausedWhileTheBoxIsUp) {
  auto host = dialog({500, 400});
  auto form = std::make_shared<kvDialog>(host->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{300, 200});
  form->create();
  auto field = std::make_shared<gui::VygSLE>(form->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{100, 22});
  field->create();
  gui::harness::runUntilIdle();
  gui::SetAppFocus(field);
  gui::harness::runUntilIdle();
  ASSERT_EQ(GETACTIVEDIALOG(), form);
  platform::Timer timer;
  bool enabledWhileUp = true, validationWhileUp = true;
  gui::WindowPtr boxOwner;
  whileUp(timer, "Szünet", [&](const gui::WindowPtr& box) {
    enabledWhileUp = form->isEnabled();
    validationWhileUp = form->SetValidation();
    boxOwner = box->owner();
  });
  KVCONFIRMBOX(nullptr, "x", "Szünet", mb::Ok);
  EXPECT_FALSE(enabledWhileUp);
  EXPECT_FALSE(validationWhileUp);
  EXPECT_EQ(boxOwner, form);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_TRUE(form->SetValidation());
  EXPECT_EQ(gui::SetAppFocus(), field);
  // Validation that was off before the box stays off.
  form->SetValidation(false);
  gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Esc), {}, nullptr);
  KVCONFIRMBOX(nullptr, "x", "Szünet", mb::Ok);
  EXPECT_FALSE(form->SetValidation());
  host->destroy();
}

// With the focus frame on, only the focused button is framed: moving the focus moves it.
TEST_F(ConfirmBox, FocusFrameFollowsTheFocusedButton) {
  platform::Timer timer;
  std::vector<QColor> before, after;
  auto frameColours = [](const gui::WindowPtr& box) {
    auto area = std::dynamic_pointer_cast<gui::VygDialog>(box)->drawingArea();
    const QImage img = area->widget()->grab().toImage();
    std::vector<QColor> out;
    for (const auto& b : buttonsOf(box)) out.push_back(pixel(img, int(b->currentPos().x) - 2, int(b->currentPos().y) + 4));
    return out;
  };
  whileUp(timer, "Keret", [&](const gui::WindowPtr& box) {
    gui::harness::runUntilIdle();
    gui::YIELDEVENTLOOP();
    before = frameColours(box);
    gui::SetAppFocus(buttonsOf(box)[0]);
    gui::harness::runUntilIdle();
    gui::YIELDEVENTLOOP();
    after = frameColours(box);
  });
  KVCONFIRMBOX(nullptr, "x", "Keret", mb::YesNo, 0, 2, "8.Helvetica", 1, true, true);
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NE(before[0], before[1]);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[0]);
}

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
