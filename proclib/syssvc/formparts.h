#pragma once
// The controls of the library's small form layouts, made before their dialog exists (the
// dialog's create() puts them on its drawing area): labels, entry fields and push buttons
// in the desktop scheme's colours.

#include <memory>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"

namespace kerno::form {

// Label alignment: centred both ways, or right-aligned and centred vertically.
inline constexpr int Centred = 1 | 4;
inline constexpr int RightCentred = 2 | 4;
// Scheme colours of entry fields, and of push buttons' face and text.
inline constexpr long EntryBg = -47, ButtonBg = -40, ButtonFg = -58;

// Presentation parameters with the designer font "8.Arial" appended.
platform::Value withDesignerFont(platform::Value presParam);
// A background colour as presentation parameters.
platform::Value background(long colour);
std::shared_ptr<vexa2::kvStatic> label(platform::gui::Point pos, platform::gui::Size size, const std::string& caption,
                                       int options);
// An entry field in the tab order.
std::shared_ptr<vexa2::kvSLE> entry(platform::gui::Point pos, platform::gui::Size size);
// A button in the tab order whose action does nothing until the form's logic sets one.
std::shared_ptr<vexa2::kvPushButton> button(platform::gui::Point pos, platform::gui::Size size,
                                            const std::string& caption);

}  // namespace kerno::form
