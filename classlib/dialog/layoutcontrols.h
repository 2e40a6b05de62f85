#pragma once
// Form layouts make their controls with the dialog as parent before the dialog's drawing
// area exists; once the dialog is created they are moved onto the area and created.

#include <vector>

#include "platform/gui/controls.h"

namespace vexa2 {

// Moves the controls onto the dialog's drawing area and creates them in the order given.
// The dialog must be created.
void createOnDrawingArea(platform::gui::VygDialog& dialog, const std::vector<platform::gui::WindowPtr>& controls);

// Moves the controls into a frame or group of a layout and creates them in the order given.
// The holder must be created.
void createInside(const platform::gui::WindowPtr& holder, const std::vector<platform::gui::WindowPtr>& controls);

}  // namespace vexa2
