#pragma once
// Small helpers over the window tree and a few values: desktop coordinates of a position,
// the mouse pointer of a whole window tree, the focus, one coloured line, the Alt shortcut
// of a caption, the program's string table, the operating-system family, and the do-nothing
// object that stands for a missing item.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/gui/drawing.h"
#include "platform/gui/geometry.h"

namespace vexa2 {

// A position inside the window, in desktop coordinates; the climb stops after the
// application window.
platform::gui::Point CLIENTTOSCREEN(const platform::ObjectPtr& window, platform::gui::Point pos = {});
// The window's own position (given) plus every parent's up to and including the desktop.
platform::gui::Point GETABSOLUTEPOS(const platform::ObjectPtr& window, platform::gui::Point pos);

// The system pointers (pointer type 2).
namespace pointer {
inline constexpr int Arrow = 1, Wait = 3;
inline constexpr int System = 2, Resource = 1;
}  // namespace pointer
// Sets the pointer of every window of the tree under start (the application window when
// nullptr), drawing areas, tool and status bars included, or of the windows of the list
// when one is given (those not created or destroyed are skipped); the windows reached.
std::vector<platform::ObjectPtr> SETMOUSEPOINTER(platform::ObjectPtr start, const platform::Value& module, int number,
                                                 int type = pointer::System,
                                                 const std::optional<std::vector<platform::ObjectPtr>>& list = std::nullopt);
// Gives the control the focus (when it is alive); the window that had it before.
platform::ObjectPtr KVSETFOCUS(const platform::ObjectPtr& control);
// Draws a line in the colour on the presentation space (a PresSpace object); nothing when
// it is none. The colour stays set.
void DRAWLINE(const platform::gui::PresSpacePtr& ps, long colour, platform::gui::Point from, platform::gui::Point to);
// The rectangle {x1, y1, x2, y2} (in the holder's coordinates, y up) inside which the
// two-pixel focus ring of a control is drawn: one pixel round the control, round a browse
// one further; round a combo box only its entry part (the area the box takes holds its
// dropped list too), measured from the entry's real height with two pixels to spare, so the
// ring's lines never fall on the entry's own edge.
std::array<double, 4> focusRingRect(const platform::ObjectPtr& control);
// Draws the two-pixel ring outward from that rectangle in the colour.
void drawFocusRing(const platform::gui::PresSpacePtr& ps, long colour, const std::array<double, 4>& rect);
// The key code of Alt with the caption's shortcut letter (after the first "&", else after
// the first "~"); 0 for a value that is no text, 327680 for a marker at the end, -1 (a code
// no key has) for a caption without a marker.
int GETALTHOTKEY(const platform::Value& caption);
// String n of the program's string table ("" when it has none).
std::string GETRESSTRING(long number, long length = 101);
// 2 for the NT family, 0 for OS/2, 1 for anything else; asked once per run.
int OSVERSION();
// A fresh object of the class "Null".
platform::ObjectPtr NULLOBJECT();

}  // namespace vexa2
