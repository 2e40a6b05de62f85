/*
 * Factories for the controls of form layouts. Each passes null for parent and owner, sets the
 * shared look and returns a shared pointer, leaving the layout to attach and create the control.
 * Colours and fonts travel as an array of code and value pairs, mostly built by pp, while action
 * turns a plain function into the block form that callbacks take.
 */
#include "app/common/layoutparts.h"

#include "platform/gui/presparam.h"

namespace dorvanw::layout {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;

// Entries keep their order and a repeated code is not merged: two pairs give an outer array of two
// inner arrays, each holding the code first and the value second.
Value pp(std::initializer_list<std::pair<int, Value>> entries) {
  Value out = Value::array();
  for (const auto& [code, v] : entries) out.items().push_back(Value::array({Value(code), v}));
  return out;
}

std::shared_ptr<vexa2::kvSLE> entry(gui::Point pos, gui::Size size) {
  auto e = std::make_shared<vexa2::kvSLE>(nullptr, nullptr, pos, size, pp({{gui::pp::Bg, Value(kEntryBackground)}}));
  e->tabStop = true;
  return e;
}

std::shared_ptr<vexa2::kvStatic> label(gui::Point pos, gui::Size size, const std::string& caption, int options,
                                       const std::string& font, int textColour) {
  Value params = Value::array();
  if (!font.empty()) params = pp({{gui::pp::Font, Value(font)}});
  // Colour 0 stands for "none given", so a caller cannot ask for the colour numbered 0 here. A
  // label with neither font nor colour passes an empty array.
  if (textColour != 0) gui::setPresParam(params, gui::pp::Fg, Value(textColour));
  auto s = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, pos, size, params);
  s->setCaption(caption);
  s->clipSiblings = true;
  s->options = options;
  return s;
}

std::shared_ptr<vexa2::kvStatic> rule(gui::Point pos, gui::Size size, int type) {
  auto s = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, pos, size);
  s->type = type;
  s->clipSiblings = true;
  return s;
}

std::shared_ptr<vexa2::kvPushButton> button(gui::Point pos, gui::Size size, const std::string& caption) {
  auto b = std::make_shared<vexa2::kvPushButton>(
      nullptr, nullptr, pos, size, pp({{gui::pp::Bg, Value(kButtonFace)}, {gui::pp::Fg, Value(kButtonText)}}));
  b->setCaption(caption);
  b->tabStop = true;
  // The block ignores its arguments and returns NIL, so a button has a valid action before the
  // form's logic gives it one.
  b->Activate(Value::block([](const Args&) { return Value(); }));
  return b;
}

std::shared_ptr<vexa2::kvComboBox> dropDown(gui::Point pos, gui::Size size, const std::string& font) {
  auto c = std::make_shared<vexa2::kvComboBox>(
      nullptr, nullptr, pos, size, pp({{gui::pp::Bg, Value(kEntryBackground)}, {gui::pp::Font, Value(font)}}));
  c->type = 3;
  c->tabStop = true;
  return c;
}

std::shared_ptr<vexa2::kvCheckBox> checkBox(gui::Point pos, gui::Size size, const std::string& caption) {
  auto c = std::make_shared<vexa2::kvCheckBox>(nullptr, nullptr, pos, size);
  c->setCaption(caption);
  c->tabStop = true;
  return c;
}

// No tab stop is set here, unlike entry and dropDown, so the list box keeps its class's own
// setting.
std::shared_ptr<vexa2::kvListBox> listBox(gui::Point pos, gui::Size size, const std::string& font) {
  return std::make_shared<vexa2::kvListBox>(
      nullptr, nullptr, pos, size, pp({{gui::pp::Bg, Value(kEntryBackground)}, {gui::pp::Font, Value(font)}}));
}

std::shared_ptr<kerno::DBR> tableBrowse(gui::Point pos, gui::Size size, int type) {
  auto b = std::make_shared<kerno::DBR>(nullptr, nullptr, pos, size);
  b->setCaption("");
  // Written for every type: 2 gives true, any other type gives false, whatever the class's default
  // is.
  b->clipSiblings = type == 2;
  b->type = type;
  return b;
}

Value action(std::function<void()> f) {
  // The block owns its copy of f, but anything f captured by reference must outlive the block. An
  // empty f throws std::bad_function_call when the block runs, not here.
  return Value::block([f = std::move(f)](const Args&) {
    f();
    return Value();
  });
}

std::shared_ptr<kerno::ABR> arrayBrowse(gui::Point pos, gui::Size size) {
  auto b = std::make_shared<kerno::ABR>(nullptr, nullptr, pos, size);
  b->setCaption("");
  b->clipSiblings = true;
  // The type is fixed, so clipping can be set unconditionally above, matching what tableBrowse
  // does for type 2.
  b->type = 2;
  return b;
}

std::shared_ptr<kerno::JIXHELP> helpButton(gui::Point pos) {
  auto h = std::make_shared<kerno::JIXHELP>(nullptr, nullptr, pos, gui::Size{24, 24},
                                            pp({{gui::pp::Bg, Value(kButtonFace)}, {gui::pp::Fg, Value(kButtonText)}}));
  h->tabStop = true;
  return h;
}

}  // namespace dorvanw::layout
