// The scrolling text line: the captions of scroll mode step by step, and a running line
// that takes a new text and stops with an empty caption.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "eventwait.h"
#include "guiscript.h"
#include "platform/gui/controls.h"
#include "proclib/msgbox/reklamszov.h"

using platform::Value;
namespace gui = platform::gui;
namespace harness = gui::harness;

namespace {

// The first count captions of scroll mode for a line n wide.
std::vector<std::string> frames(const std::string& text, int n, int count) {
  std::vector<std::string> out;
  int pad = n, tart = 1;
  for (int i = 0; i < count; ++i) {
    out.push_back(kerno::REKLAMSZOV::scrollCaption(text, n, pad, tart));
    kerno::REKLAMSZOV::scrollAdvance(text, n, pad, tart);
  }
  return out;
}

TEST(Reklamszov, ScrollFrames) {
  EXPECT_EQ(frames("ABCDEFG", 5, 14),
            (std::vector<std::string>{"     ", "    A", "   AB", "  ABC", " ABCD", "ABCDE", "BCDEF", "CDEFG", "DEFG",
                                      "EFG", "FG", "     ", "    A", "   AB"}));
  EXPECT_EQ(frames("A", 5, 8), (std::vector<std::string>{"     ", "    A", "   A", "  A", " A", "A", "     ", "    A"}));
  EXPECT_EQ(frames("", 5, 7), (std::vector<std::string>{"     ", "    ", "   ", "  ", " ", "", "     "}));
}

using ReklamszovLine = kernotest::KernoGuiTest;

TEST_F(ReklamszovLine, RunsTakesANewTextAndStops) {
  auto form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{300, 100});
  form->create();
  auto line = std::make_shared<gui::VygStatic>(form->drawingArea(), nullptr, gui::Point{5, 5}, gui::Size{200, 24});
  line->create();
  kerno::REKLAMSZOV r;
  r.kiiro = line;
  r.szoveg = "Jó étvágyat!";
  r.kesleltet = 1;
  r.indul();
  // The defaults are filled, the width measured from the control in the fixed font.
  EXPECT_EQ(r.betutip.value_or(""), "12.Courier New Bold");
  ASSERT_TRUE(r.szeles);
  EXPECT_GT(*r.szeles, 5);
  EXPECT_LT(*r.szeles, 25);
  EXPECT_FALSE(r.villog.value_or(true));
  EXPECT_EQ(line->fontCompoundName(), "12.Courier New Bold");

  // Waits until the caption shows what the test asks for.
  auto until = [&](const std::function<bool(const std::string&)>& ok) {
    return testwait::until([&] { return ok(line->caption()); }, [] {
      harness::runUntilIdle(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  };
  EXPECT_TRUE(until([](const std::string& c) { return c.find("Jó") != std::string::npos; }));
  r.szovcsere("Ebéd");
  EXPECT_TRUE(until([](const std::string& c) { return c.find("Ebéd") != std::string::npos; }));
  r.leall();
  EXPECT_TRUE(r.synchronize(testwait::kHangGuardHs));
  harness::runUntilIdle(20);
  EXPECT_EQ(line->caption(), "");

  // Blink mode: shown and hidden by turns.
  r.villog = true;
  r.vankes = 1;
  r.nincskes = 1;
  r.indul();
  EXPECT_TRUE(until([](const std::string& c) { return c == "Ebéd"; }));
  EXPECT_TRUE(until([](const std::string& c) { return c.empty(); }));
  r.leall();
  EXPECT_TRUE(r.synchronize(testwait::kHangGuardHs));
}

}  // namespace
