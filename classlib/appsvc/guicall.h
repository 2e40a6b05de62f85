#pragma once
// Work on a window from any thread: only the GUI thread touches widgets, so a call made
// elsewhere is queued to the GUI thread, and dropped there when the window has gone.

#include <functional>
#include <memory>

#include "platform/gui/events.h"
#include "platform/gui/window.h"

namespace vexa2 {

// Runs fn with the window now when on the GUI thread (true), else queues it (false).
template <class W>
bool onGuiThread(W& window, std::function<void(W&)> fn) {
  if (platform::gui::isGuiThread()) {
    fn(window);
    return true;
  }
  std::weak_ptr<platform::gui::Window> weak = window.weak_from_this();
  platform::gui::postToGui([weak, fn = std::move(fn)] {
    if (auto w = weak.lock()) fn(static_cast<W&>(*w));
  });
  return false;
}

}  // namespace vexa2
