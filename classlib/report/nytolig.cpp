/*
 * Asks for the first and last page to print and ends with the pair as an array, where {0, 0} means
 * cancelled. The base class lays out the controls and creates them on the dialog; the derived
 * class adds the input mask, the centring and the working buttons. A caller presets the two fields
 * after construction, then calls create and ShowModal, as DoPrint does. Input is checked only on
 * acceptance, in bezar.
 */
#include "classlib/report/nytolig.h"

#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/gui/desktop.h"
#include "platform/gui/modal.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

// The font goes after the caller's own parameters. A value that is not an array, such as an
// omitted argument, is replaced by a new one.
Value withFont(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({gui::pp::Font, "8.Arial"}));
  return pp;
}

std::shared_ptr<kvStatic> rangeLabel(gui::Point pos, gui::Size size, const std::string& caption) {
  auto s = std::make_shared<kvStatic>(nullptr, nullptr, pos, size);
  s->setCaption(caption);
  s->clipSiblings = true;
  s->options = 4;  // vertically centred
  return s;
}

std::shared_ptr<kvSLE> pageField(gui::Point pos, gui::Size size) {
  auto e = std::make_shared<kvSLE>(nullptr, nullptr, pos, size,
                                   Value::array({Value::array({gui::pp::Bg, -47})}));
  e->tabStop = true;
  return e;
}

std::shared_ptr<kvPushButton> rangeButton(gui::Point pos, const std::string& caption) {
  auto b = std::make_shared<kvPushButton>(
      nullptr, nullptr, pos, gui::Size{100, 24},
      Value::array({Value::array({gui::pp::Bg, -40}), Value::array({gui::pp::Fg, -58})}));
  b->setCaption(caption);
  b->tabStop = true;
  // A placeholder that does nothing; NYTOLIG::create puts the real action in its place.
  b->Activate(Value::block([](const Args&) { return Value(); }));
  return b;
}

}  // namespace

// A missing parent becomes the desktop, while a missing owner is passed on as it is.
_NYTOLIG::_NYTOLIG(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{415, 390}),
               size.value_or(gui::Size{367, 91}), withFont(std::move(presParam)), visible.value_or(false)) {
  taskList = true;
  setTitle("nytolig");
  editControls = Value::array();
  // The positions are fixed and fit the default size: the last label ends at 308 + 48 = 356 of a
  // width of 367. Another size passed by the caller does not move them.
  Static1 = rangeLabel({8, 40}, {108, 20}, "Nyomtatandó oldalak:");
  wtol = pageField({116, 40}, {60, 20});
  Static2 = rangeLabel({180, 40}, {48, 20}, ". oldaltól");
  wig = pageField({248, 40}, {56, 20});
  Static3 = rangeLabel({308, 40}, {48, 20}, ". oldalig");
  rendben = rangeButton({88, 8}, "~Rendben");
  megsem = rangeButton({196, 8}, "~Mégsem");
}

gui::Window& _NYTOLIG::create() {
  // A second call on a created dialog returns here, so the controls are not created twice.
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  // Comes only after the dialog itself exists, since the controls go on its drawing area.
  createOnDrawingArea(*this, {Static1, wtol, Static2, wig, Static3, rendben, megsem});
  return *this;
}

NYTOLIG::NYTOLIG(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : _NYTOLIG(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Nyomtatandó oldalak");
  // A plain this is enough because the dialog itself holds the handler, and no shared pointer owns
  // it yet in the constructor. Closing the window counts as cancelling.
  on.close = [this](const Args&) {
    bezar(false);
    return Value();
  };
  Center(GETAPP());
  for (const auto& field : {wtol, wig}) {
    // Four digits, so 9999 is the highest page that can be entered. The starting 0 is refused by
    // bezar until the caller or the user replaces it.
    field->Picture(Value("9999"));
    field->SetData(Value(0));
  }
}

// The buttons' actions hold the dialog weakly, so they are set once a shared pointer owns it.
gui::Window& NYTOLIG::create() {
  std::weak_ptr<gui::Window> weak = weak_from_this();
  auto act = [weak](bool ok) {
    return Value::block([weak, ok](const Args&) {
      if (auto d = std::dynamic_pointer_cast<NYTOLIG>(weak.lock())) d->bezar(ok);
      return Value();
    });
  };
  // Set before the base class creates the controls, so the buttons never appear with the
  // placeholder action.
  rendben->Activate(act(true));
  megsem->Activate(act(false));
  return _NYTOLIG::create();
}

// Ends the dialog only when cancelled or given a valid range; after an error message it stays open
// with the input kept for correction.
void NYTOLIG::bezar(bool ok) {
  if (!ok) {
    EndDialog(Value::array({0, 0}));
    return;
  }
  const double from = wtol->GetData().numOr(0), to = wig->GetData().numOr(0);
  // An empty or non-numeric field reads as 0 and is refused here as well.
  if (from < 1 || to < 1) {
    gui::MsgBox("Hibás adatok");
    return;
  }
  // 5 to 3 is refused, while 4 to 4 passes and prints one page.
  if (from > to) {
    gui::MsgBox("Hibás oldalintervallum");
    return;
  }
  EndDialog(Value::array({from, to}));
}

const platform::ClassInfo& _NYTOLIG::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_nytolig", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& NYTOLIG::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("nytolig", {&_NYTOLIG::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& _NYTOLIGCLASS() { return _NYTOLIG::staticClassInfo(); }
const platform::ClassInfo& NYTOLIGCLASS() { return NYTOLIG::staticClassInfo(); }

}  // namespace vexa2
