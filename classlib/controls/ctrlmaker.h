#pragma once
// Making a control of the library by its class name with the six arguments every window is
// made with. Form layouts make their controls this way, so that a layout does not depend on
// the file a control class lives in: each control class registers its maker once
// (registerControlMaker("kvPushButton", ...)). A class that has registered none is made as
// the runtime's window of the same kind (kvPushButton as VygPushButton, kvSLE as VygSLE,
// kvMLE as VygMLE, kvXBrowse as VygBrowse), which shows and edits but has none of the
// library's behaviour.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/controls.h"

namespace vexa2 {

using ControlMaker = std::function<platform::gui::WindowPtr(
    platform::gui::WindowPtr parent, platform::gui::WindowPtr owner, platform::gui::Point pos,
    platform::gui::Size size, platform::Value presParam, bool visible)>;

// Registers (or replaces) the maker of a class; the previous one.
ControlMaker registerControlMaker(std::string className, ControlMaker maker);
// A new control of the class (not created yet); nullptr for a class no one can make.
platform::gui::WindowPtr makeControl(std::string_view className, platform::gui::WindowPtr parent,
                                     platform::gui::WindowPtr owner, platform::gui::Point pos,
                                     platform::gui::Size size, platform::Value presParam = {},
                                     bool visible = true);

// A layout's controls, made with the dialog as parent before its drawing area existed, are
// moved onto the drawing area and created in the order given. The dialog must be created.
void createOnDrawingArea(platform::gui::VygDialog& dialog, const std::vector<platform::gui::WindowPtr>& controls);

}  // namespace vexa2
