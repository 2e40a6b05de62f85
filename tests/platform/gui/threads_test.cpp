#include <atomic>

#include "eventwait.h"
#include "gui_fixture.h"
#include "platform/gui/desktop.h"
#include "platform/gui/threads.h"

using namespace platform;
using namespace platform::gui;

TEST(Threads, ASignalGivenWhileNobodyWaitsIsLost) {
  Signal s;
  s.signal();
  EXPECT_FALSE(s.wait(2));
  // Signalled until the wait has returned: one signal given before the wait began is lost.
  std::atomic<bool> over{false};
  std::thread t([&] {
    while (!over) {
      s.signal();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_TRUE(s.wait(testwait::kHangGuardHs));
  over = true;
  t.join();
}

TEST(Threads, RepeatsUntilQuitAndReportsErrors) {
  Thread t;
  std::atomic<int> runs{0};
  t.setInterval(1);
  ASSERT_TRUE(t.start(Value::block([&](const Args& a) {
                        runs += int(a[0].num());
                        return Value();
                      }),
                      Args{Value(1)}));
  EXPECT_FALSE(t.start());  // still running
  while (runs < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  t.quit();
  EXPECT_TRUE(t.synchronize(testwait::kHangGuardHs));
  EXPECT_FALSE(t.active());
  EXPECT_GE(t.startCount(), 3);
  EXPECT_FALSE(t.error());

  t.setInterval(std::nullopt);
  t.start(Value::block([](const Args&) -> Value { throw std::runtime_error("worker failed"); }));
  EXPECT_TRUE(t.synchronize());
  EXPECT_TRUE(t.error());
  EXPECT_NE(t.threadID(), t.producerID());
}

TEST_F(Gui, TimersRunWhileTheGuiThreadWaitsButInputWaits) {
  Timer timer;
  int ticks = 0;
  timer.start(1, [&] { ++ticks; });
  EXPECT_TRUE(testwait::until([&] { return ticks >= 2; }, [] { sleepHundredths(1); }));
  timer.stop();
  EXPECT_FALSE(timer.active());

  // A single shot fires once, also while AppEvent waits for the queue.
  Timer once;
  once.start(1, [] { PostAppEvent(ev::User + 5); }, true);
  EXPECT_EQ(AppEvent(testwait::kHangGuardHs), ev::User + 5);
  EXPECT_FALSE(once.active());

  // Throttled to once every 50 ms: a thousand calls in a row, over in a moment, beat once
  // (or, stalled on a busy machine, a few times), not once per call.
  int beats = 0;
  setHeartbeatHook([&] { ++beats; });
  for (int i = 0; i < 1000; ++i) heartbeat();
  EXPECT_LT(beats, 10);
  setHeartbeatHook({});
}

TEST_F(Gui, ClipboardTextRoundTrip) {
  VygClipBoard c;
  EXPECT_FALSE(c.setText("closed"));
  ASSERT_TRUE(c.open());
  EXPECT_TRUE(c.setText("Kovács Ödön"));
  EXPECT_EQ(c.getText(), "Kovács Ödön");
  EXPECT_TRUE(c.close());
}

// Under virtual time, timers and the GUI thread's sleeps follow a clock that moves only when
// told: a 5-second message and a 1-second retry wait take no time, in the right order. The
// GUI thread never blocks for them.
TEST(VirtualTimeTest, TimersAndSleepsRunOnTheVirtualClock) {
  gui::harness::ensureApplication();
  BlockingWaits blocked;
  setVirtualTime(true);
  std::vector<std::pair<std::string, long long>> log;
  Timer clockTick, restore, stopper;
  clockTick.start(100, [&] { log.emplace_back("tick", virtualNow()); });
  restore.start(500, [&] { log.emplace_back("restore", virtualNow()); }, true);
  stopper.start(250, [&] {
    log.emplace_back("stop", virtualNow());
    clockTick.stop();
    stopper.start(1000, [&] { log.emplace_back("again", virtualNow()); }, true);  // restarted from inside
  }, true);

  sleepHundredths(300);
  EXPECT_EQ(virtualNow(), 300);
  EXPECT_TRUE(restore.active());
  advanceVirtualTime(1000);
  EXPECT_EQ(blocked.n, 0) << "waits of the GUI thread for real time";
  const std::vector<std::pair<std::string, long long>> want{
      {"tick", 100}, {"tick", 200}, {"stop", 250}, {"restore", 500}, {"again", 1250}};
  EXPECT_EQ(log, want);
  EXPECT_FALSE(restore.active());
  EXPECT_FALSE(clockTick.active());

  // Switched off, the virtual timers stop and real time runs again.
  clockTick.start(100, [&] { log.emplace_back("late", virtualNow()); });
  setVirtualTime(false);
  EXPECT_FALSE(clockTick.active());
  EXPECT_FALSE(virtualTime());
}
