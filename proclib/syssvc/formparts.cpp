/*
 * Builds single form controls that are not yet attached to a dialog, each handed back as a shared
 * pointer. Colours and fonts go in as arrays of {parameter, value} pairs, the shape that
 * background() gives for one colour.
 */
#include "proclib/syssvc/formparts.h"

#include "platform/gui/presparam.h"

namespace kerno::form {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

Value withDesignerFont(Value pp) {
  // NIL or any other non-array starts as an empty array, so the append below works and the font
  // becomes the only parameter.
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({gui::pp::Font, "8.Arial"}));
  return pp;
}

Value background(long colour) { return Value::array({Value::array({gui::pp::Bg, colour})}); }

std::shared_ptr<vexa2::kvStatic> label(gui::Point pos, gui::Size size, const std::string& caption, int options) {
  auto s = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, pos, size);
  s->setCaption(caption);
  s->clipSiblings = true;
  s->options = options;
  return s;
}

std::shared_ptr<vexa2::kvSLE> entry(gui::Point pos, gui::Size size) {
  auto e = std::make_shared<vexa2::kvSLE>(nullptr, nullptr, pos, size, background(EntryBg));
  e->tabStop = true;
  return e;
}

std::shared_ptr<vexa2::kvPushButton> button(gui::Point pos, gui::Size size, const std::string& caption) {
  auto b = std::make_shared<vexa2::kvPushButton>(
      nullptr, nullptr, pos, size,
      Value::array({Value::array({gui::pp::Bg, ButtonBg}), Value::array({gui::pp::Fg, ButtonFg})}));
  b->setCaption(caption);
  b->tabStop = true;
  b->Activate(Value::block([](const Args&) { return Value(); }));
  return b;
}

}  // namespace kerno::form
