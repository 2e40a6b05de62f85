#pragma once
// MYCENTER places a created, not yet shown window inside the usable area of a parent:
// centred by default, or flush with one edge, chosen for each axis. Over a dialog the area
// leaves out the title bar, a menu bar, the lower frame and the status bar, and on request
// the side and upper frames, as measured at start-up in the public array ablakmeret.

#include "platform/core/object.h"
#include "platform/core/value.h"

namespace kerno {

// parent: a dialog, the desktop, a dialog's drawing area, or anything else (the
// application window's drawing area); not an object: the window's own parent. x and y:
// -1 left / bottom edge, -2 centred (NIL), -3 right / top edge, any other number keeps the
// window's coordinate. frame: the side and upper frames also leave the area. A window
// that is not modeless (modal state other than 1) is placed relative to the parent's own
// parent. Nothing keeps a window larger than the area on the screen. Returns NIL.
platform::Value MYCENTER(const platform::Value& parent, const platform::ObjectPtr& window,
                         const platform::Value& x = {}, const platform::Value& y = {},
                         const platform::Value& frame = {});

}  // namespace kerno
