#include <QtCore/QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

#include "eventwait.h"
#include "gui_fixture.h"

using namespace platform;
using namespace platform::gui;

namespace {
constexpr int U1 = ev::User + 1, U2 = ev::User + 2, U3 = ev::User + 3;
}

TEST_F(Gui, PostedEventsAreReadInOrderAndRemovedSelectively) {
  PostAppEvent(U1, 1);
  PostAppEvent(ev::Keyboard, 97);
  PostAppEvent(U2, 2);
  PostAppEvent(ev::Keyboard, 98);
  PostAppEvent(U3, Value::array({"any", 3}));
  EXPECT_EQ(NextAppEvent(), U1);  // peeking leaves it there
  EXPECT_EQ(harness::pendingCodes(), (std::vector<int>{U1, ev::Keyboard, U2, ev::Keyboard, U3}));

  CLEARKEYBUFFER();
  EXPECT_EQ(harness::pendingCodes(), (std::vector<int>{U1, U2, U3}));
  REMOVEEVENT({U2});
  EXPECT_EQ(harness::pendingCodes(), (std::vector<int>{U1, U3}));

  Value mp1, mp2;
  ObjectPtr target;
  EXPECT_EQ(AppEvent(mp1, mp2, target), U1);
  EXPECT_EQ(mp1.num(), 1);
  EXPECT_EQ(AppEvent(mp1, mp2, target), U3);
  EXPECT_EQ(mp1.items()[0].text(), "any");  // user events carry any value unchanged
  EXPECT_EQ(lastEvent().code, U3);

  PostAppEvent(U1);
  REMOVEEVENT({});
  EXPECT_EQ(NextAppEvent(), 0);
}

// The last event taken is still asked after (the tooltips do), but it does not keep its
// window, nor an object it carries, alive once the program has let them go.
TEST_F(Gui, TheLastEventTakenDoesNotKeepItsTargetAlive) {
  struct Target : Object {
    const ClassInfo& classInfo() const override {
      static const ClassInfo& info = ClassDef("TestEventTarget").done();
      return info;
    }
  };
  auto target = std::make_shared<Target>();
  auto carried = std::make_shared<Target>();
  const std::weak_ptr<Object> weakTarget = target, weakCarried = carried;
  PostAppEvent(U2, Value(carried), 7, target);
  carried.reset();
  {
    Value mp1, mp2;
    ObjectPtr taken;
    EXPECT_EQ(AppEvent(mp1, mp2, taken), U2);
    EXPECT_EQ(taken, target);
    EXPECT_EQ(lastEvent().target, target);  // while it lives it is there to ask after
    EXPECT_EQ(lastEvent().mp2.num(), 7);
  }
  target.reset();
  EXPECT_TRUE(weakTarget.expired());
  EXPECT_TRUE(weakCarried.expired());
  EXPECT_EQ(lastEvent().code, U2);
  EXPECT_EQ(lastEvent().target, nullptr);
}

// With nothing to read, a wait with a time-out gives 0 once its time is up, having waited
// for events meanwhile (the thread blocked for them), not at once.
TEST_F(Gui, AppEventTimesOutWithZero) {
  Value mp1, mp2;
  ObjectPtr target;
  BlockingWaits blocked;
  EXPECT_EQ(AppEvent(mp1, mp2, target, 20), 0);
  EXPECT_GE(blocked.n, 1) << "waits for events before the time-out";
}

TEST_F(Gui, OtherThreadsPostInOrderAndWakeTheWaitingLoop) {
  std::thread worker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (int i = 0; i < 100; ++i) PostAppEvent(U1, i);
    postToGui([] { PostAppEvent(U2); });
  });
  Value mp1, mp2;
  ObjectPtr target;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(AppEvent(mp1, mp2, target, testwait::kHangGuardHs), U1);
    ASSERT_EQ(mp1.num(), i);
  }
  EXPECT_EQ(AppEvent(mp1, mp2, target, testwait::kHangGuardHs), U2);  // the queued call ran on the GUI thread
  worker.join();
}

TEST_F(Gui, BoundBlocksTakeTheirEventsAndKeys) {
  std::vector<double> seen;
  SetAppEvent(U1, Value::block([&](const Args& a) {
    seen.push_back(a[0].num());
    return Value();
  }));
  SetAppEvent(589939, Value::block([&](const Args& a) {  // Ctrl+F4 as an application-wide key
    seen.push_back(a[0].num());
    return Value();
  }));
  EXPECT_TRUE(SetAppEvent(U1).isBlock());
  PostAppEvent(U1, 7);
  PostAppEvent(ev::Keyboard, 589939);
  PostAppEvent(ev::Keyboard, 97);
  EXPECT_EQ(AppEvent(), ev::Keyboard);  // the bound ones were taken by their blocks
  EXPECT_EQ(seen, (std::vector<double>{7, 589939}));
  SetAppEvent(U1, Value());
  SetAppEvent(589939, Value());
  EXPECT_TRUE(SetAppEvent(U1).isNil());
  PostAppEvent(U1);
  EXPECT_EQ(AppEvent(), U1);
}

TEST_F(Gui, YieldDispatchesWhatIsPendingAndDropsListedCodes) {
  auto d = dialog();
  std::vector<int> got;
  d->on.activate = [&](const Args&) {
    got.push_back(1);
    PostAppEvent(ev::Activate, {}, {}, SetAppWindow());  // posted now: waits for the next read
    return Value();
  };
  d->on.close = [&](const Args&) {
    got.push_back(2);
    return Value();
  };
  PostAppEvent(ev::Activate, {}, {}, d);
  PostAppEvent(ev::Close, {}, {}, d);
  PostAppEvent(ev::Close, {}, {}, d);
  YIELDEVENTLOOP({ev::Close});
  EXPECT_EQ(got, (std::vector<int>{1}));
  EXPECT_EQ(NextAppEvent(), ev::Activate);
  REMOVEEVENT({});
  // Unknown codes pass without effect; an error in a callback reaches the reader.
  PostAppEvent(ev::Base + 4000, {}, {}, d);
  d->on.close = [](const Args&) -> Value { throw std::runtime_error("in callback"); };
  PostAppEvent(ev::Close, {}, {}, d);
  EXPECT_THROW(YIELDEVENTLOOP(), std::runtime_error);
  EXPECT_EQ(APPTYPE(), 3);
}

// A loaded machine leaves the GUI thread waiting now and then, for a processor or a disk:
// running until idle still handles the whole chain of events set off, however long the
// thread was kept waiting in between (here each handler is held off longer than the whole
// limit). Only the thread's own work counts, so a program that never falls idle still
// ends the run.
TEST_F(Gui, RunningUntilIdleHandlesAWholeChainHoweverLongTheThreadWasKeptWaiting) {
  auto d = dialog();
  int handled = 0;
  d->on.activate = [&](const Args&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // off the processor, as a starved thread is
    if (++handled < 3) PostAppEvent(ev::Activate, {}, {}, d);
    return Value();
  };
  PostAppEvent(ev::Activate, {}, {}, d);
  harness::runUntilIdle(20);
  EXPECT_EQ(handled, 3);
  EXPECT_EQ(NextAppEvent(), 0);
  d->on.activate = [&](const Args&) {
    PostAppEvent(ev::Activate, {}, {}, d);
    return Value();
  };
  PostAppEvent(ev::Activate, {}, {}, d);
  harness::runUntilIdle(20);
  EXPECT_EQ(NextAppEvent(), ev::Activate) << "the endless chain is left at the limit";
  REMOVEEVENT({});
}

TEST_F(Gui, NestedModalLoopsEndInOrder) {
  auto outer = dialog();
  auto other = dialog();
  auto inner = dialog({200, 100});
  std::vector<std::string> trace;
  // The program's own modal loop: reads and dispatches until its flag is set.
  auto modalLoop = [&](const std::shared_ptr<VygDialog>& dlg, bool& done) {
    dlg->setModalState(2);
    while (!done) {
      Value mp1, mp2;
      ObjectPtr t;
      const int code = AppEvent(mp1, mp2, t, testwait::kHangGuardHs);
      ASSERT_NE(code, 0) << "the loop starved";
      dispatchEvent(code, mp1, mp2, t);
    }
    dlg->setModalState(1);
  };
  bool outerDone = false, innerDone = false;
  outer->on.activate = [&](const Args&) {
    trace.push_back("inner opens");
    EXPECT_FALSE(other->isEnabled());
    PostAppEvent(ev::Close, {}, {}, inner);
    modalLoop(inner, innerDone);
    trace.push_back("inner closed");
    PostAppEvent(ev::Close, {}, {}, outer);
    return Value();
  };
  inner->on.close = [&](const Args&) {
    trace.push_back("inner close");
    EXPECT_FALSE(outer->isEnabled());
    innerDone = true;
    return Value();
  };
  outer->on.close = [&](const Args&) {
    trace.push_back("outer close");
    outerDone = true;
    return Value();
  };
  PostAppEvent(ev::Activate, {}, {}, outer);
  modalLoop(outer, outerDone);
  EXPECT_EQ(trace, (std::vector<std::string>{"inner opens", "inner close", "inner closed", "outer close"}));
  EXPECT_TRUE(other->isEnabled());
  EXPECT_TRUE(outer->isEnabled());
}
