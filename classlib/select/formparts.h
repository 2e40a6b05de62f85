#pragma once
// The pieces the selection dialogs' layouts share.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"

namespace vexa2::selectform {

// The presentation parameters with the background colour (when given) and the font
// "8.Arial" appended.
platform::Value withLook(platform::Value pp, std::optional<long> background = std::nullopt);
// A layout's push button: clip-siblings, an action that does nothing until the logic class
// sets one.
std::shared_ptr<kvPushButton> button(platform::gui::Point pos, platform::gui::Size size, const std::string& caption);
// Centres the dialog over the application window's drawing area (the desktop when there is
// no application window).
void centreOverApp(kvDialog& dialog);

}  // namespace vexa2::selectform
