#include "classlib/dialog/layoutcontrols.h"

#include "classlib/controls/kvparent.h"

namespace vexa2 {

namespace gui = platform::gui;
using platform::Value;

void createOnDrawingArea(gui::VygDialog& dialog, const std::vector<gui::WindowPtr>& controls) {
  createInside(dialog.drawingArea(), controls);
}

void createInside(const gui::WindowPtr& holder, const std::vector<gui::WindowPtr>& controls) {
  if (!holder) return;
  for (const auto& c : controls) {
    if (!c) continue;
    c->setParent(holder);
    // The library's controls learn their logical parent (the dialog) from the area.
    if (auto* mixin = dynamic_cast<kvParent*>(c.get())) mixin->Create(Value(holder));
    c->create();
  }
}

}  // namespace vexa2
