#pragma once
// Where progress and info windows open.

#include "platform/gui/window.h"

namespace kerno {

// Places a progress or info window (created, not yet shown) centred over the main window's
// work area, clear of its menu bar and status bar; nothing without a main window.
void placeProgressWindow(platform::gui::Window& w);

}  // namespace kerno
