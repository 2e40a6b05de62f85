#pragma once
// The program's windows a test looks for while its modal forms run.

#include <memory>

#include "platform/gui/harness.h"
#include "platform/gui/window.h"

namespace apptest {

// The newest open window of a class, nullptr when none is open.
template <class T>
std::shared_ptr<T> window() {
  auto found = platform::gui::harness::findWindows(
      [](const platform::gui::Window& w) { return w.Status() == 1 && dynamic_cast<const T*>(&w) != nullptr; });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<T>(found.back());
}

template <class T>
bool isOpen() {
  return window<T>() != nullptr;
}

}  // namespace apptest
