#pragma once
// Drives the program's modal forms the way a user does: each step runs on its own queued
// event (or Qt timer) inside whatever modal loop is running, after the events of the step
// before. A picture of a window is saved when DORVAN_SHOTS names a directory (take it under
// a real X server: QT_QPA_PLATFORM=xcb xvfb-run -a).

#include <gtest/gtest.h>

#include <QtCore/QTimer>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"

namespace apptest {

class Steps : public platform::Object {
  PLATFORM_CLASS();

 public:
  static constexpr int Event = platform::gui::ev::user(901);
  // With timers the steps come from Qt timers instead of the program's queue, so a window
  // that empties the queue when it first shows (the table browses do) cannot drop them, and
  // a step that opens a modal dialog gets the following steps run inside it.
  // The steps keep themselves alive while some are still to run (a test may let its own
  // reference go before the modal run ends); the keep-alive goes when the last has run, when
  // they are released, and at the end of the test at the latest.
  static std::shared_ptr<Steps> make(bool timers = false) {
    auto s = std::make_shared<Steps>();
    s->self_ = s;
    s->keep_ = s;
    s->timers_ = timers;
    made().push_back(s);
    releasedAtTestEnd();
    return s;
  }
  ~Steps() override = default;
  void add(std::function<void()> step) { steps_.push_back({nullptr, std::move(step)}); }
  // A step that first waits (five seconds at most) until ready answers true: for a
  // window that opens only after the one before has closed and its caller went on.
  void addWhen(std::function<bool()> ready, std::function<void()> step) {
    steps_.push_back({std::move(ready), std::move(step)});
  }
  // Schedules the first step; call before the modal run starts.
  void start() {
    if (!keep_ && !steps_.empty()) keep_ = self_.lock();
    if (!timers_) {
      post();
      watch();
      return;
    }
    QTimer::singleShot(0, [self = keep_] {
      if (self) self->next();
    });
  }
  // Ends the driving: steps not run yet are dropped, so a timer still on its way does nothing.
  void release() {
    keep_.reset();
    steps_.clear();
  }
  int done() const { return done_; }
  bool finished() const { return steps_.empty(); }

  void next() {
    if (steps_.empty()) return;
    if (!platform::gui::pendingEvents().empty() && ++defers_ < 200) {
      start();
      return;
    }
    if (steps_.front().ready && !steps_.front().ready() && ++defers_ < 500) {
      if (!timers_) start();
      else
        QTimer::singleShot(10, [self = keep_] {
          if (self) self->next();
        });
      return;
    }
    defers_ = 0;
    auto step = std::move(steps_.front().run);
    steps_.pop_front();
    if (timers_ && keep_) start();
    {
      struct Running {
        bool& flag;
        ~Running() { flag = false; }
      } running{running_ = true};
      step();
    }
    ++done_;
    // The keep-alive goes with the last step (this one stays until the call returns).
    const std::shared_ptr<Steps> holder = keep_;
    if (steps_.empty()) keep_.reset();
    if (!timers_) {
      if (keep_) start();
      return;
    }
    // Wakes the modal loop, which waits for the program's events, so that it sees at once
    // whether the step ended its dialog.
    platform::gui::PostAppEvent(Event, {}, {}, nullptr);
  }

 private:
  static std::vector<std::weak_ptr<Steps>>& made() {
    static std::vector<std::weak_ptr<Steps>> list;
    return list;
  }
  // Steps a test left unfinished (its dialog ended before them) are released when it ends.
  static void releasedAtTestEnd() {
    struct Listener : ::testing::EmptyTestEventListener {
      void OnTestEnd(const ::testing::TestInfo&) override { releaseAll(); }
    };
    [[maybe_unused]] static const bool hooked =
        (::testing::UnitTest::GetInstance()->listeners().Append(new Listener), true);
  }

 public:
  static void releaseAll() {
    auto list = std::move(made());
    made().clear();
    for (auto& w : list)
      if (auto s = w.lock()) s->release();
  }

 private:
  void post() { platform::gui::PostAppEvent(Event, {}, {}, keep_); }
  // In queue mode a window that empties the queue when it first shows drops the posted step:
  // the watchdog posts it again while no step runs and none is pending.
  void watch() {
    if (watchdog_) return;
    watchdog_ = std::make_unique<QTimer>();
    watchdog_->setInterval(50);
    QObject::connect(watchdog_.get(), &QTimer::timeout, [this] {
      if (keep_ && !running_ && !steps_.empty() && !pending()) post();
    });
    watchdog_->start();
  }
  static bool pending() {
    const auto codes = platform::gui::harness::pendingCodes();
    return std::find(codes.begin(), codes.end(), Event) != codes.end();
  }

  struct Step {
    std::function<bool()> ready;
    std::function<void()> run;
  };
  std::deque<Step> steps_;
  std::shared_ptr<Steps> keep_;
  std::weak_ptr<Steps> self_;
  int done_ = 0;
  bool timers_ = false;
  bool running_ = false;
  std::unique_ptr<QTimer> watchdog_;
  int defers_ = 0;
};

inline const platform::ClassInfo& Steps::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("AppTestSteps")
          .method("handleEvent", platform::MessageFn([](platform::Object& o, const platform::Args&) {
                    dynamic_cast<Steps&>(o).next();
                    return platform::Value();
                  }))
          .done();
  return info;
}

// Saves a picture of the window as <DORVAN_SHOTS>/<name>.png when that variable is set.
inline void shot(const platform::gui::Window& w, const std::string& name) {
  if (const char* dir = std::getenv("DORVAN_SHOTS"); dir && *dir)
    platform::gui::harness::saveGrab(w, std::string(dir) + "/" + name + ".png");
}

}  // namespace apptest
