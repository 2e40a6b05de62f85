/*
 * Builds two input dialogs, one for a replacement and one for a sum, and lets them end with OK
 * only when the typed texts have suitable types. In each pair the base class lays out the
 * controls, and the derived create() then calls prepare() to set pictures and button actions.
 * Buttons and close request all lead to bezar(), which reads the fields, tests them in order and
 * returns early on the first failure. The type tests look at the current work area, so the
 * viewer's table must be selected while a dialog is open.
 */
#include "proclib/tableview/repabl.h"

#include "classlib/appsvc/app.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/tableview/layout.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
using tableview::buttonColours;
using tableview::entryColours;
using tableview::withFont;

namespace {

// The controls both dialogs share: right-aligned labels, entry fields and the two buttons.
std::shared_ptr<vexa2::kvStatic> label(const gui::WindowPtr& area, gui::Point p, const char* caption) {
  auto l = std::make_shared<vexa2::kvStatic>(area, nullptr, p, gui::Size{80, 20});
  l->setCaption(caption);
  l->clipSiblings = true;
  l->options = 6;
  return l;
}

std::shared_ptr<vexa2::kvSLE> entry(const gui::WindowPtr& area, gui::Point p, double width) {
  auto f = std::make_shared<vexa2::kvSLE>(area, nullptr, p, gui::Size{width, 20}, entryColours());
  f->tabStop = true;
  return f;
}

std::shared_ptr<vexa2::kvPushButton> button(const gui::WindowPtr& area, gui::Point p, const char* caption) {
  auto b = std::make_shared<vexa2::kvPushButton>(area, nullptr, p, gui::Size{100, 24}, buttonColours());
  b->setCaption(caption);
  b->tabStop = true;
  return b;
}

// Blanks of the field's length and its picture, the buttons' actions and the close request.
template <class Dialog>
void prepare(Dialog& d, std::initializer_list<std::pair<vexa2::kvSLE*, std::string>> fields) {
  // The picture's length decides the field's: a picture of ten '!' gives ten blanks of data. A '!'
  // place turns letters into capitals, an 'X' place takes any character.
  for (const auto& [f, picture] : fields) {
    f->SetData(Value(std::string(picture.size(), ' ')));
    f->Picture(Value(picture));
  }
  // The handlers hold a reference to the dialog, not a shared pointer, so the dialog does not keep
  // itself alive through its own buttons. They must not be called after it is gone.
  d.rendben->on.activate = [&d](const Args&) {
    d.bezar(true);
    return Value();
  };
  d.megsem->on.activate = [&d](const Args&) {
    d.bezar(false);
    return Value();
  };
}

// The fields are filled with blanks to their full length, so the texts are trimmed before TYPE
// sees them or they go into the result.
std::string trimmed(const std::shared_ptr<vexa2::kvSLE>& f) { return platform::ALLTRIM(f->GetData().textOr()); }

// A FOR condition passes only as a logical expression of the table.
bool forTextOk(const std::string& text) {
  // Reports the error itself, so the callers only have to return when it answers false.
  if (platform::typeOf(text) == "L") return true;
  HIBAUZ("Hibás FOR kifejezés!");
  return false;
}

}  // namespace

// ---------------------------------------------------------------- REPLACE

const platform::ClassInfo& _REPABL::staticClassInfo() {
  // The static reference is set up on the first call only; later calls return the same class
  // entry. Naming the base's staticClassInfo() here makes sure the base is set up first.
  static const platform::ClassInfo& info =
      platform::ClassDef("_REPABL", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& REPABL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("REPABL", {&_REPABL::staticClassInfo()}).done();
  return info;
}

_REPABL::_REPABL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{326, 403}),
               size.value_or(gui::Size{371, 160}), withFont(presParam), visible) {
  taskList = true;
  setTitle("repabl");
}

gui::Window& _REPABL::create() {
  kvDialog::create();
  auto area = drawingArea();
  Static1 = label(area, {8, 104}, "REPLACE ALL");
  wmit = entry(area, {92, 104}, 80);
  Static2 = label(area, {8, 80}, "WITH");
  wmire = entry(area, {92, 80}, 264);
  Static3 = label(area, {8, 56}, "FOR");
  wfor = entry(area, {92, 56}, 264);
  rendben = button(area, {84, 12}, "~Rendben");
  megsem = button(area, {196, 12}, "~Mégsem");
  // All controls are made as objects first and get their windows here in one go, from the top row
  // down to the buttons. A control added above must also join this list, or it never gets a
  // window.
  for (const gui::WindowPtr& w : std::initializer_list<gui::WindowPtr>{Static1, wmit, Static2, wmire, Static3, wfor, rendben, megsem})
    w->create();
  return *this;
}

REPABL::REPABL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _REPABL(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("REPLACE...");
  on.close = [this](const Args&) {
    bezar(false);
    return Value();
  };
  Center(vexa2::GETAPP());
}

gui::Window& REPABL::create() {
  _REPABL::create();
  // The base create() must have run, since the field pointers are null until then. The lengths 10,
  // 250 and 250 are the ones replacel() pads its remembered texts to; change them together.
  prepare(*this, {{wmit.get(), std::string(10, '!')}, {wmire.get(), std::string(250, 'X')}, {wfor.get(), std::string(250, 'X')}});
  return *this;
}

void REPABL::bezar(bool ok) {
  // The empty array is the answer for a cancel. replacel() goes on only with exactly three items,
  // so a cancel changes nothing there.
  Value result = Value::array();
  if (ok) {
    const std::string name = trimmed(wmit);
    // Only a field of the viewed table can be replaced: a memvar or an expression that
    // happens to have a type is refused like an unknown name.
    auto& area = platform::db::Workspace::current().currentArea();
    const std::string type = platform::typeOf(name);
    // used() is asked first, so fieldPos() is only called with a table open; 0 means the table has
    // no such field. The search for 'U' catches each TYPE answer containing that letter, such as
    // "U" or "UE".
    if (!area.used() || area.fieldPos(name) == 0 || type.find('U') != std::string::npos) {
      HIBAUZ("Hibás mezőnév!");
      return;
    }
    const std::string with = trimmed(wmire);
    // The types must be equal: for a numeric field, an expression of type "C" is refused and the
    // dialog stays open with the texts as typed.
    if (platform::typeOf(with) != type) {
      HIBAUZ("Adattipus eltérés a mező és a kifejezés között!");
      return;
    }
    const std::string condition = trimmed(wfor);
    if (!forTextOk(condition)) return;
    // The order is fixed, because replacel() picks the items by position: field name, new value,
    // condition.
    result = Value::array({Value(name), Value(with), Value(condition)});
  }
  EndDialog(result);
}

// ---------------------------------------------------------------- SUM

const platform::ClassInfo& _SUMABL::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_SUMABL", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& SUMABL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("SUMABL", {&_SUMABL::staticClassInfo()}).done();
  return info;
}

_SUMABL::_SUMABL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{326, 403}),
               size.value_or(gui::Size{371, 140}), withFont(presParam), visible) {
  taskList = true;
  setTitle("sumabl");
}

gui::Window& _SUMABL::create() {
  kvDialog::create();
  auto area = drawingArea();
  Static1 = label(area, {8, 80}, "SUM ALL");
  wmit = entry(area, {92, 80}, 264);
  Static3 = label(area, {8, 56}, "FOR");
  wfor = entry(area, {92, 56}, 264);
  rendben = button(area, {84, 12}, "~Rendben");
  megsem = button(area, {196, 12}, "~Mégsem");
  for (const gui::WindowPtr& w : std::initializer_list<gui::WindowPtr>{Static1, wmit, Static3, wfor, rendben, megsem})
    w->create();
  return *this;
}

SUMABL::SUMABL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _SUMABL(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("SUM...");
  on.close = [this](const Args&) {
    bezar(false);
    return Value();
  };
  Center(vexa2::GETAPP());
}

gui::Window& SUMABL::create() {
  _SUMABL::create();
  // As in the other dialog, the lengths match the padding sumol() uses, 100 for the expression and
  // 250 for the condition.
  prepare(*this, {{wmit.get(), std::string(100, '!')}, {wfor.get(), std::string(250, 'X')}});
  return *this;
}

void SUMABL::bezar(bool ok) {
  Value result = Value::array();
  if (ok) {
    const std::string expression = trimmed(wmit);
    // Unlike the replacement, this takes any numeric expression, not just a field name: with
    // numeric fields A and B, "A*B" has type "N" and passes.
    if (platform::typeOf(expression).find('N') == std::string::npos) {
      HIBAUZ("Hibás mezőnév (típushiba)!");
      return;
    }
    const std::string condition = trimmed(wfor);
    if (!forTextOk(condition)) return;
    // Two items mark an accepted input; sumol() compiles both texts again without testing them,
    // relying on the checks made here.
    result = Value::array({Value(expression), Value(condition)});
  }
  EndDialog(result);
}

}  // namespace kerno
