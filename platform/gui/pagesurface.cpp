/*
 * Draws a printing space into a window's backing pixmap, releasing the space's painter before that
 * pixmap may be remade or shown.
 */
#include "platform/gui/pagesurface.h"

#include "platform/gui/drawable.h"

namespace platform::gui {

bool bindToWindow(print::PresSpace& ps, Window& w) {
  ps.release();
  Window::Backing* b = w.backing(true);
  if (!b) return false;
  return ps.configure(&b->pixmap);
}

bool drawsInto(print::PresSpace& ps, Window& w) {
  Window::Backing* b = w.backing(false);
  // A space bound elsewhere keeps its painter.
  if (!b || ps.device() != &b->pixmap) return false;
  ps.release();
  return w.backing(true) != nullptr;
}

void showBound(print::PresSpace& ps, Window& w) {
  ps.release();
  w.unlockPS(nullptr);
}

}  // namespace platform::gui
