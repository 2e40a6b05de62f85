#pragma once
// The application window as a parent for the library's small windows: the desktop while
// there is none, before it is made (the stand-in named before the GUI started never is),
// or after it has gone.

#include <memory>

#include "classlib/appsvc/app.h"
#include "platform/gui/window.h"

namespace kerno {

inline platform::gui::WindowPtr liveAppWindow() {
  auto app = std::dynamic_pointer_cast<platform::gui::Window>(vexa2::GETAPP());
  return app && app->Status() == 1 ? app : platform::gui::AppDesktop();
}

}  // namespace kerno
