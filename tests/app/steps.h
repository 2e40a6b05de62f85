#pragma once
// Drives the program's modal forms the way a user does: each step runs on its own queued
// event inside whatever modal loop is running, after the events of the step before. A
// picture of a window is saved when DORVAN_SHOTS names a directory (take it under a real
// X server: QT_QPA_PLATFORM=xcb xvfb-run -a). A form may empty the whole event queue when it
// first shows (the browses do); a watchdog then posts the lost step again.

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <QTimer>

#include "platform/core/object.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"

namespace apptest {

class Steps : public platform::Object {
  PLATFORM_CLASS();

 public:
  static constexpr int Event = platform::gui::ev::user(901);
  static std::shared_ptr<Steps> make() {
    auto s = std::make_shared<Steps>();
    s->keep_ = s;
    return s;
  }
  ~Steps() override = default;
  void add(std::function<void()> step) { steps_.push_back(std::move(step)); }
  // Posts the first step; call before the modal run starts.
  void start() {
    post();
    if (watchdog_) return;
    watchdog_ = std::make_unique<QTimer>();
    watchdog_->setInterval(50);
    QObject::connect(watchdog_.get(), &QTimer::timeout, [this] {
      if (keep_ && !running_ && !steps_.empty() && !pending()) post();
    });
    watchdog_->start();
  }
  void release() { keep_.reset(); }
  int done() const { return done_; }
  bool finished() const { return steps_.empty(); }

  void next() {
    if (steps_.empty()) return;
    if (!platform::gui::pendingEvents().empty() && ++defers_ < 200) {
      start();
      return;
    }
    defers_ = 0;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    {
      struct Running {
        bool& flag;
        ~Running() { flag = false; }
      } running{running_ = true};
      step();
    }
    ++done_;
    if (keep_) start();
  }

 private:
  void post() { platform::gui::PostAppEvent(Event, {}, {}, keep_); }
  static bool pending() {
    const auto codes = platform::gui::harness::pendingCodes();
    return std::find(codes.begin(), codes.end(), Event) != codes.end();
  }

  std::deque<std::function<void()>> steps_;
  std::unique_ptr<QTimer> watchdog_;
  bool running_ = false;
  std::shared_ptr<Steps> keep_;
  int done_ = 0;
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
