#pragma once
// Drives a modal run from the outside: the steps run one after another from Qt timers,
// which the modal loop serves while it waits, each once the program's queue is empty (the
// keys and clicks of the step before have been handled).

#include <QtCore/QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/events.h"
#include "platform/gui/harness.h"

namespace kernotest {

class ModalSteps : public std::enable_shared_from_this<ModalSteps> {
 public:
  static std::shared_ptr<ModalSteps> make() { return std::shared_ptr<ModalSteps>(new ModalSteps); }
  ModalSteps& then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // Begins with the first step once the modal loop runs.
  void start() { schedule(); }
  int done = 0;

 private:
  ModalSteps() = default;
  // Zero-time shots come as posted events, which a busy repaint cannot hold back.
  void schedule() {
    QTimer::singleShot(0, [weak = weak_from_this()] {
      if (auto s = weak.lock()) s->runNext();
    });
  }
  void runNext() {
    if (steps_.empty()) return;
    if (!platform::gui::pendingEvents().empty() && ++waited_ < 2000) {
      schedule();
      return;
    }
    waited_ = 0;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
    ++done;
    schedule();
  }
  std::deque<std::function<void()>> steps_;
  int waited_ = 0;
};

// The first window on the desktop of that class (nullptr when none is open).
template <class T>
std::shared_ptr<T> openWindow(const std::string& className) {
  auto found = platform::gui::harness::findWindows(
      [&](const platform::gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom(className); });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<T>(found.front());
}

}  // namespace kernotest
