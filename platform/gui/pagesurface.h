#pragma once
// A printing presentation space (pages in 0.1 mm, viewports, graphic segments) drawn into a
// window: the space is bound to the window's backing pixmap, so what it draws stays there
// and shows at the window's next paint, and the same space can be bound to a printer for a
// print job and back to the window afterwards. Previews of recorded pages use it.

#include "platform/gui/window.h"
#include "platform/print/pres.h"

namespace platform::gui {

// Binds the space to the window's backing pixmap (made at the window's size); false when
// the window cannot be drawn on.
bool bindToWindow(print::PresSpace& ps, Window& w);
// Whether the space draws into this window now; brings the pixmap to the window's size
// first.
bool drawsInto(print::PresSpace& ps, Window& w);
// Ends the space's painter on the pixmap and has the window show what was drawn.
void showBound(print::PresSpace& ps, Window& w);

}  // namespace platform::gui
