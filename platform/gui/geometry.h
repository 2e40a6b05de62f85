#pragma once
// The runtime's coordinates and Qt's, converted here and nowhere else.
//
// A runtime position is a window's lower-left corner relative to its parent's drawing area,
// y growing upwards; Qt measures the upper-left corner with y growing downwards. A child
// keeps its distance to the parent's bottom edge, so its Qt position is recomputed whenever
// the parent's height changes. Top-level windows are given with their outer size (frame and
// caption included) relative to the desktop's lower-left corner; the client area Qt is given
// follows from nominal frame metrics, so drawing areas get exact sizes whatever frame the
// window manager really draws around them.

#include "platform/core/planar.h"

namespace platform::gui {

using Point = platform::Point;
using Size = platform::Size;

// A rectangle in Qt's convention (upper-left corner, y down), whole pixels.
struct QtRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const QtRect&) const = default;
};

// Fractional positions and sizes are rounded half away from zero (52.5 -> 53, -0.5 -> -1).
int roundPixel(double v);

// The nominal frame metrics: reported to the program and used to turn outer sizes into
// client sizes.
struct FrameMetrics {
  int caption = 19;
  int fixedFrame = 3;
  int sizingFrame = 4;
};
const FrameMetrics& frameMetrics();

// Frame kinds as the dialog's border setting gives them.
enum class Frame { None, Fixed, Sizing };

// A child's rectangle: y_qt = parentHeight - y - h.
QtRect toQt(Point pos, Size size, int parentHeight);
// And back: the runtime position and size of a Qt rectangle inside a parent of that height.
Point posFromQt(const QtRect& r, int parentHeight);
Size sizeFromQt(const QtRect& r);

// A point (a pixel, e.g. a mouse position) inside a window of that height: rows are
// counted from the bottom, so the bottom row is y 0 and the top row height - 1.
Point pointToQt(Point p, int height);
Point pointFromQt(int qx, int qy, int height);
// The pixels between two corners (given in either order, both included) inside a window of
// that height.
QtRect pixelBoxToQt(int x1, int y1, int x2, int y2, int height);

// A top-level window: its outer rectangle in runtime terms relative to the desktop, the
// client rectangle Qt is given, and back.
// Top-level positions are honoured under X11 (XWayland included) and offscreen; a native
// Wayland session leaves placement to the compositor, which may ignore them.
QtRect clientFromOuter(Point pos, Size outer, int desktopHeight, Frame frame, bool titleBar);
void outerFromClient(const QtRect& client, int desktopHeight, Frame frame, bool titleBar,
                     Point& pos, Size& outer);
// The width of the frame on each side and the height added on top for the caption.
int frameWidth(Frame frame);
int captionHeight(Frame frame, bool titleBar);

}  // namespace platform::gui
