// The driver of the program's forms lets itself go: a test that drops its steps leaves
// nothing behind, whether they all ran or the test ended before them.

#include <gtest/gtest.h>

#include "steps.h"

using apptest::Steps;

TEST(Steps, StepsThatHaveRunOrWereLeftAreFreedOnceLetGo) {
  platform::gui::harness::ensureApplication();
  for (const bool timers : {false, true}) {
    SCOPED_TRACE(timers ? "timers" : "queue");
    auto steps = Steps::make(timers);
    int ran = 0;
    steps->add([&] { ++ran; });
    steps->add([&] { ++ran; });
    steps->start();
    const std::weak_ptr<Steps> weak = steps;
    steps.reset();  // kept alive while steps are left to run
    for (int i = 0; i < 200 && ran < 2; ++i) platform::gui::harness::runUntilIdle(50);
    EXPECT_EQ(ran, 2);
    platform::gui::harness::runUntilIdle();
    EXPECT_TRUE(weak.expired());
  }
  // Steps never run (their dialog ended first) go at the end of the test.
  auto left = Steps::make();
  left->add([] {});
  const std::weak_ptr<Steps> weak = left;
  left.reset();
  EXPECT_FALSE(weak.expired());
  Steps::releaseAll();
  platform::gui::harness::runUntilIdle();
  EXPECT_TRUE(weak.expired());
}
