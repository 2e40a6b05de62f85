/*
 * Builds the fixed set of controls for a dialog that shows and edits a help topic. Small helpers
 * make the buttons, labels and entry fields with shared settings, and the constructor stores them
 * in members while they still have no parent. create() brings up the dialog first and then gives
 * the controls their windows in the order layoutControls() lists them. The class description
 * publishes the controls by name.
 */
#include "classlib/dialog/_kvdlghelp.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {

Value withHelpDefaults(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({gui::pp::Bg, 15}));
  pp.items().push_back(Value::array({gui::pp::Font, "8.Arial"}));
  return pp;
}

// A parameter list with a single entry, hence the two levels of arrays: background(-47) gives
// {{Bg, -47}}.
Value background(long colour) { return Value::array({Value::array({gui::pp::Bg, colour})}); }

std::shared_ptr<kvPushButton> button(gui::Point pos, const std::string& caption) {
  auto b = std::make_shared<kvPushButton>(nullptr, nullptr, pos, gui::Size{120, 28});
  b->setCaption(caption);
  b->clipSiblings = true;
  // The empty block makes a press do nothing until a real action replaces it.
  b->Activate(Value::block([](const Args&) { return Value(); }));  // the logic class sets the action
  return b;
}

std::shared_ptr<kvStatic> label(gui::Point pos, gui::Size size, const std::string& caption) {
  auto t = std::make_shared<kvStatic>(nullptr, nullptr, pos, size);
  t->setCaption(caption);
  t->clipSiblings = true;
  t->options = 4;
  return t;
}

std::shared_ptr<kvSLE> entry(gui::Point pos, gui::Size size) {
  auto e = std::make_shared<kvSLE>(nullptr, nullptr, pos, size, background(-47));
  e->clipSiblings = true;
  return e;
}

}  // namespace

_kvDlgHelp::_kvDlgHelp(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                       std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDataEditDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{567, 259}),
                       size.value_or(gui::Size{613, 520}), withHelpDefaults(std::move(presParam)),
                       visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("New form");
  // The controls have no parent yet: the drawing area they go on exists once the dialog does.
  pbCancel = button({472, 8}, "C&ancel");
  pbEdit = button({156, 8}, "&Edit");
  // Positions count upward from the bottom edge. The text field reaches from 48 to 48 + 368 = 416,
  // between the button row, which ends at 8 + 28 = 36, and the topic row, which starts at 424.
  mleText = std::make_shared<kvMLE>(nullptr, nullptr, gui::Point{8, 48}, gui::Size{588, 368}, background(-47));
  mleText->clipSiblings = true;
  mleText->tabStop = true;
  pbSave = button({288, 8}, "&Save");
  pbBrowse = button({16, 8}, "&Browse");
  txtSection = label({216, 460}, {72, 20}, "SectionID:");
  sleSection = entry({288, 456}, {80, 24});
  sleSection->tabStop = true;
  txtTopic = label({216, 428}, {72, 20}, "Topic:");
  sleTopic = entry({288, 424}, {308, 24});
  // Equal to the width of the TOPIC columns that kvHelp::BuildHelpDB creates, so a typed topic
  // fits its column; the two must change together.
  sleTopic->bufferLength = 50;
  txtLanguage = label({8, 460}, {80, 20}, "Language:");
  // The top edge, 388 + 92 = 480, lines up with the language label (460 + 20) and the section
  // field (456 + 24). The rectangle reaches down to 388, below the text field's top at 416, so the
  // two overlap and sibling clipping keeps one from painting over the other.
  cmbLanguage = std::make_shared<kvComboBox>(nullptr, nullptr, gui::Point{92, 388}, gui::Size{100, 92}, background(-47));
  cmbLanguage->clipSiblings = true;
  cmbLanguage->type = 3;
}

gui::Window& _kvDlgHelp::create() {
  // A dialog that exists already is left alone, so its controls are not created twice.
  if (Status() == 1) return *this;
  kvDataEditDialog::create();
  // Without a created dialog there is no drawing area for the controls.
  if (Status() != 1) return *this;
  if (auto area = drawingArea()) area->setColorBG(15);
  createOnDrawingArea(*this, layoutControls());
  return *this;
}

// A control added to the class also needs an entry here, or create() gives it no window.
std::vector<gui::WindowPtr> _kvDlgHelp::layoutControls() const {
  return {pbCancel, pbEdit, mleText, pbSave, pbBrowse, txtSection, sleSection, txtTopic, sleTopic, txtLanguage,
          cmbLanguage};
}

const platform::ClassInfo& _kvDlgHelp::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> _kvDlgHelp& { return dynamic_cast<_kvDlgHelp&>(o); };
  // Makes the read access for one control from its member pointer. The arguments are ignored, so
  // code that goes through the member name can fetch a control but cannot replace it.
  auto control = [=](auto _kvDlgHelp::*m) {
    return MessageFn([=](Object& o, const Args&) { return objectValue(gui::WindowPtr(self(o).*m)); });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("_kvDlgHelp", {&kvDataEditDialog::staticClassInfo()})
          .member("editControls",
                  MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).editControls, a); }))
          .member("pbCancel", control(&_kvDlgHelp::pbCancel))
          .member("pbEdit", control(&_kvDlgHelp::pbEdit))
          .member("mleText", control(&_kvDlgHelp::mleText))
          .member("pbSave", control(&_kvDlgHelp::pbSave))
          .member("pbBrowse", control(&_kvDlgHelp::pbBrowse))
          .member("txtSection", control(&_kvDlgHelp::txtSection))
          .member("sleSection", control(&_kvDlgHelp::sleSection))
          .member("txtTopic", control(&_kvDlgHelp::txtTopic))
          .member("sleTopic", control(&_kvDlgHelp::sleTopic))
          .member("txtLanguage", control(&_kvDlgHelp::txtLanguage))
          .member("cmbLanguage", control(&_kvDlgHelp::cmbLanguage))
          .done();
  return info;
}

const platform::ClassInfo& _KVDLGHELP() { return _kvDlgHelp::staticClassInfo(); }

}  // namespace vexa2
