#pragma once
// Drives the selection dialogs from outside their modal runs: an action runs once a window
// of the class shows in its modal run and the queue is empty (the dialogs' own creation
// lets events run, which must not meet the action yet).

#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/events.h"
#include "platform/gui/harness.h"

namespace selecttest {

template <class T>
std::shared_ptr<T> shownWindow() {
  auto found = platform::gui::harness::findWindows([](const platform::gui::Window& w) {
    return w.Status() == 1 && w.isVisible() && dynamic_cast<const T*>(&w) != nullptr;
  });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<T>(found.back());
}

template <class T>
void whenShown(std::function<void(T&)> action, int tries = 500) {
  QTimer::singleShot(10, [action = std::move(action), tries]() mutable {
    auto w = shownWindow<T>();
    if ((!w || !platform::gui::pendingEvents().empty()) && tries > 0) {
      whenShown<T>(std::move(action), tries - 1);
      return;
    }
    if (w) action(*w);
  });
}

// A key pressed in a window, through the queue as a user's key comes.
inline void press(const std::shared_ptr<platform::gui::Window>& w, int key) {
  platform::gui::PostAppEvent(platform::gui::ev::Keyboard, platform::Value(key), platform::Value(), w);
}

}  // namespace selecttest
