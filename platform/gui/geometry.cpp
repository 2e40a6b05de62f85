/*
 * Converts between bottom-up runtime coordinates and top-down Qt ones by subtracting from the
 * height of the surrounding area, which the caller passes in. Rectangles flip on their edges,
 * points on pixel rows, hence the extra 1 for points. Top-level windows also lose or regain their
 * frame and caption on the way.
 */
#include "platform/gui/geometry.h"

#include <algorithm>
#include <cmath>

namespace platform::gui {

int roundPixel(double v) { return static_cast<int>(std::lround(v)); }

const FrameMetrics& frameMetrics() {
  static const FrameMetrics m;
  return m;
}

QtRect toQt(Point pos, Size size, int parentHeight) {
  const int x = roundPixel(pos.x);
  const int y = roundPixel(pos.y);
  const int w = roundPixel(size.w);
  const int h = roundPixel(size.h);
  // With a parent 100 high, y 10 and h 20 give a top of 70. Rounding before subtracting keeps the
  // bottom edge on the rounded y.
  return {x, parentHeight - y - h, w, h};
}

Point posFromQt(const QtRect& r, int parentHeight) {
  return {double(r.x), double(parentHeight - r.y - r.h)};
}

Size sizeFromQt(const QtRect& r) { return {double(r.w), double(r.h)}; }

Point pointToQt(Point p, int height) {
  return {double(roundPixel(p.x)), double(height - 1 - roundPixel(p.y))};
}

Point pointFromQt(int qx, int qy, int height) { return {double(qx), double(height - 1 - qy)}; }

QtRect pixelBoxToQt(int x1, int y1, int x2, int y2, int height) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int low = std::min(y1, y2), high = std::max(y1, y2);
  // Both corners count, so x 3 to 7 is 5 wide and equal corners give one pixel.
  return {left, height - 1 - high, right - left + 1, high - low + 1};
}

int frameWidth(Frame frame) {
  switch (frame) {
    case Frame::None: return 0;
    case Frame::Fixed: return frameMetrics().fixedFrame;
    case Frame::Sizing: return frameMetrics().sizingFrame;
  }
  return 0;
}

int captionHeight(Frame frame, bool titleBar) {
  return frame != Frame::None && titleBar ? frameMetrics().caption : 0;
}

QtRect clientFromOuter(Point pos, Size outer, int desktopHeight, Frame frame, bool titleBar) {
  const QtRect o = toQt(pos, outer, desktopHeight);
  const int f = frameWidth(frame);
  const int c = captionHeight(frame, titleBar);
  // A sizing frame with caption turns an outer 200 x 100 into a client area of 192 x 73.
  return {o.x + f, o.y + f + c, o.w - 2 * f, o.h - 2 * f - c};
}

void outerFromClient(const QtRect& client, int desktopHeight, Frame frame, bool titleBar,
                     Point& pos, Size& outer) {
  const int f = frameWidth(frame);
  const int c = captionHeight(frame, titleBar);
  const QtRect o{client.x - f, client.y - f - c, client.w + 2 * f, client.h + 2 * f + c};
  pos = posFromQt(o, desktopHeight);
  outer = sizeFromQt(o);
}

}  // namespace platform::gui
