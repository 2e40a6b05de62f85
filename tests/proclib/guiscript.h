#pragma once
// Drives a modal window from inside its own event loop: each step is an event the loop
// takes from the queue, so a step sees the window the call under test has opened, reads it,
// and posts the keys or clicks the user would. Post the first step before the call.

#include <deque>
#include <functional>
#include <memory>

#include "kernotest.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"

namespace kernotest {

class GuiScript : public platform::Object {
  PLATFORM_CLASS();

 public:
  static constexpr int Event = platform::gui::ev::user(931);
  static std::shared_ptr<GuiScript> make() {
    auto s = std::make_shared<GuiScript>();
    s->self_ = s;
    return s;
  }
  // Adds a step; the first one added is posted at once.
  GuiScript& then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    if (steps_.size() == 1 && !posted_) post();
    return *this;
  }
  // Puts a step before the ones still waiting (a step that must come round again).
  GuiScript& next(std::function<void()> step) {
    steps_.push_front(std::move(step));
    if (steps_.size() == 1 && !posted_) post();
    return *this;
  }
  // Queues the next step behind the events posted so far.
  void post() {
    posted_ = true;
    platform::gui::PostAppEvent(Event, {}, {}, self_.lock());
  }
  void run() {
    posted_ = false;
    if (steps_.empty()) return;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
    if (!steps_.empty()) post();
  }
  bool done() const { return steps_.empty(); }


 private:
  std::deque<std::function<void()>> steps_;
  std::weak_ptr<GuiScript> self_;
  bool posted_ = false;
};

// The library started, with windows: boxes and dialogs are the real ones (the presenter is
// the default), driven by scripts; every test ends with no windows and an empty queue.
class KernoGuiTest : public KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    platform::gui::harness::ensureApplication();
    platform::gui::REMOVEEVENT({});
    // The input refusal an earlier test's box left on the real clock (half a second) would
    // swallow this test's first events that go through Qt (a wheel, a click).
    platform::gui::refuseInputFor(0);
    kerno::setMessageBoxPresenter(nullptr);
    script = GuiScript::make();
  }
  void TearDown() override {
    for (auto children = platform::gui::AppDesktop()->childList(); auto& w : children) w->destroy();
    platform::gui::harness::runUntilIdle();
    platform::gui::REMOVEEVENT({});
    KernoTest::TearDown();
  }
  std::shared_ptr<GuiScript> script;
};

// Where pictures go: the directory DORVAN_SHOTS names, or "" when none.
std::string shotsDir();

}  // namespace kernotest
