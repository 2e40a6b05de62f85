/*
 * Supplies the look, the buttons and the centring that dialog layouts use while they are being
 * constructed.
 */
#include "classlib/select/formparts.h"

#include "classlib/appsvc/app.h"
#include "platform/gui/presparam.h"

namespace vexa2::selectform {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

Value withLook(Value pp, std::optional<long> background) {
  // Parameters that are not an array are replaced by a new one, so the entries below always have a
  // list to go into.
  if (!pp.isArray()) pp = Value::array();
  if (background) pp.items().push_back(Value::array({gui::pp::Bg, *background}));
  pp.items().push_back(Value::array({gui::pp::Font, "8.Arial"}));
  return pp;
}

std::shared_ptr<kvPushButton> button(gui::Point pos, gui::Size size, const std::string& caption) {
  auto b = std::make_shared<kvPushButton>(nullptr, nullptr, pos, size);
  b->setCaption(caption);
  b->clipSiblings = true;
  b->Activate(Value::block([](const Args&) { return Value(); }));
  return b;
}

void centreOverApp(kvDialog& dialog) {
  // The cast gives null both for no application window and for one of another class; either way
  // the dialog takes the plain Center().
  if (auto app = std::dynamic_pointer_cast<gui::VygDialog>(GETAPP()); app && app->drawingArea())
    dialog.Center(app->drawingArea());
  else
    dialog.Center();
}

}  // namespace vexa2::selectform
