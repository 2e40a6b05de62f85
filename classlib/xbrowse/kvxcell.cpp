// The in-cell editors of the drawn grid: their keys, focus and context-menu handling and
// their end. What ends an edit with write-back goes to HANDLESTOPEDIT or ENDCELLEDIT.

#include "classlib/xbrowse/kvxcell.h"

#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;
namespace key = platform::gui::key;
namespace ev = platform::gui::ev;

namespace {

bool inList(int k, std::initializer_list<int> keys) {
  for (int x : keys)
    if (k == x) return true;
  return false;
}

// The grid a by-name caller reads as oBrowse.
Value gridValue(const kvXCell& c) {
  auto g = c.browse();
  return g ? Value(std::static_pointer_cast<Object>(g)) : Value();
}

// The end of an editor as Enter ends it (the write action of every editor).
template <class Editor>
void endAsEnter(Editor& e) {
  if (auto g = e.browse()) HANDLESTOPEDIT(key::Enter, e.shared_from_this(), *g, e.oCol);
}

}  // namespace

// ---- the mixin

void kvXCell::leaveAppendRow() {
  auto g = browse();
  if (!g || !g->EOF_()) return;
  // Up() forgets that the grid grew for the append, so it is asked first.
  const bool grew = g->lNewMaxRow;
  g->Up();
  if (grew && g->MaxRow() > 0) g->setMaxRow(g->MaxRow() - 1);
  g->RefreshAll();
}

void kvXCell::cancelEdit(gui::Window& self) {
  auto g = browse();
  REMOVEEVENT(std::vector<int>{ev::Keyboard});
  if (oCol) {
    const Value close = oCol->CloseEdit();
    if (close.isBlock() && g)
      close.eval(Args{Value(std::static_pointer_cast<Object>(g)), Value(oCol), Value(self.shared_from_this()), Value(0)});
  }
  if (!g) return;
  gui::SetAppFocus(g);
  g->DestroyEdit(Value(true));
}

// ---- entry field

kvXCellSLE::kvXCellSLE(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                       bool visible)
    : kvSLE(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  kvXCell::Init();
  // The write action ends the edit as a typed Enter does.
  bWrite = Value::block([](const Args& a) {
    if (a[0].isObject()) gui::PostAppEvent(ev::Keyboard, Value(key::Enter), Value(), a[0].object());
    return Value();
  });
}

gui::Window& kvXCellSLE::create() {
  kvSLE::create();
  std::string font = oCol ? oCol->setFontCompoundName() : std::string();
  if (font.empty())
    if (auto g = browse()) font = g->SetFontCompoundName();
  if (!font.empty() && Status() == 1) setFontCompoundName(font);
  return *this;
}

void kvXCellSLE::destroy() {
  if (Status() != 1) return;
  kvSLE::destroy();
  leaveAppendRow();
}

void kvXCellSLE::keyboard(int k) {
  if (inList(k, {key::Enter, key::Up, key::Down, key::PgUp, key::PgDn, key::Tab, key::ShiftTab})) {
    if (auto g = browse()) HANDLESTOPEDIT(k, shared_from_this(), *g, oCol);
    return;
  }
  if (k == key::Esc) return cancelEdit(*this);
  Keyboard(k);
}

void kvXCellSLE::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  auto g = browse();
  if (code == ev::SetInputFocus && g) gui::PostAppEvent(xev::FrameRepaint, Value(), Value(), g);
  if (code == ev::KillInputFocus && g && !lSelectMode && !g->lValidMode) {
    // Leaving the cell by a click elsewhere writes the value as Enter does.
    HANDLESTOPEDIT(0, shared_from_this(), *g, oCol);
    if (Status() != 1) return;
  }
  kvSLE::handleEvent(code, mp1, mp2);
}

kvXCellSLE& kvXCellSLE::WriteData() {
  endAsEnter(*this);
  return *this;
}

// ---- what the check box, combo and spin editors share

namespace {

// A leaving key, Esc, a lost focus or a context-menu click of an editor other than the
// entry field: true when the event was dealt with and goes no further.
template <class Editor>
bool cellEvent(Editor& e, int code) {
  auto g = e.browse();
  if (!g) return false;
  if (code == ev::SetInputFocus) gui::PostAppEvent(xev::FrameRepaint, Value(), Value(), g);
  if (code == ev::KillInputFocus && !g->lValidMode) {
    HANDLESTOPEDIT(0, e.shared_from_this(), *g, e.oCol);
    return e.Status() != 1;
  }
  if (code == ev::RbDown) {
    if (!ENDCELLEDIT(e.shared_from_this(), *g, e.oCol)) {
      REMOVEEVENT(std::vector<int>{ev::Keyboard});
      return true;
    }
    g->RefreshCurrent();
    gui::SetAppFocus(g);
    return e.Status() != 1;
  }
  return false;
}

}  // namespace

// ---- check box

kvXCellCheckbox::kvXCellCheckbox(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                                 Value presParam, bool visible)
    : kvCheckBox(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  kvXCell::Init();
}

void kvXCellCheckbox::destroy() {
  if (Status() != 1) return;
  leaveAppendRow();
  kvCheckBox::destroy();
}

void kvXCellCheckbox::Keyboard(int k) {
  if (inList(k, {key::Enter, key::Up, key::Down, key::PgUp, key::PgDn, key::Tab, key::ShiftTab, key::Right,
                 key::Left})) {
    if (auto g = browse()) {
      // The write must not be started a second time by the focus it moves.
      g->lValidMode = true;
      HANDLESTOPEDIT(k, shared_from_this(), *g, oCol);
    }
    return;
  }
  if (k == key::Esc) return cancelEdit(*this);
  kvCheckBox::Keyboard(k);
}

void kvXCellCheckbox::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  if (cellEvent(*this, code)) return;
  kvCheckBox::handleEvent(code, mp1, mp2);
}

kvXCellCheckbox& kvXCellCheckbox::WriteData() {
  endAsEnter(*this);
  return *this;
}

// ---- combo box and spin button

template <class Control>
void kvXCellListEditor<Control>::destroy() {
  if (this->Status() != 1) return;
  leaveAppendRow();
  Control::destroy();
}

template <class Control>
void kvXCellListEditor<Control>::keyboard(int k) {
  if (inList(k, {key::Enter, key::Tab, key::ShiftTab})) {
    if (auto g = browse()) HANDLESTOPEDIT(k, this->shared_from_this(), *g, oCol);
    return;
  }
  if (k == key::Esc) return cancelEdit(*this);
  Control::Keyboard(k);
}

template <class Control>
void kvXCellListEditor<Control>::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (this->Status() != 1) return;
  if (cellEvent(*this, code)) return;
  Control::handleEvent(code, mp1, mp2);
}

template <class Control>
kvXCellListEditor<Control>& kvXCellListEditor<Control>::WriteData() {
  endAsEnter(*this);
  return *this;
}

template class kvXCellListEditor<kvComboBox>;
template class kvXCellListEditor<kvSpinButton>;

// ---- classes

namespace {

// The by-name members every editor answers: oBrowse, oCol, aPara and WriteData.
template <class Editor>
platform::ClassDef& cellMembers(platform::ClassDef& def) {
  auto e = [](Object& o) -> Editor& { return dynamic_cast<Editor&>(o); };
  def.member("oBrowse", platform::MessageFn([e](Object& o, const Args&) { return gridValue(e(o)); }))
      .member("oCol", platform::MessageFn([e](Object& o, const Args&) {
                return e(o).oCol ? Value(std::static_pointer_cast<Object>(e(o).oCol)) : Value();
              }))
      .member("aPara", platform::MessageFn([e](Object& o, const Args& a) {
                Value before = e(o).aPara;
                if (a.count() > 0 && a[0].isArray()) e(o).aPara = a[0];
                return before;
              }))
      .method("WriteData", platform::MessageFn([e](Object& o, const Args&) {
                e(o).WriteData();
                return Value(std::static_pointer_cast<Object>(e(o).shared_from_this()));
              }));
  return def;
}

}  // namespace

const platform::ClassInfo& kvXCell::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvXCell").done();
  return info;
}

const platform::ClassInfo& kvXCellSLE::staticClassInfo() {
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    platform::ClassDef def("kvXCellSLE", {&kvSLE::staticClassInfo(), &kvXCell::staticClassInfo()});
    return cellMembers<kvXCellSLE>(def).done();
  }();
  return info;
}

const platform::ClassInfo& kvXCellCheckbox::staticClassInfo() {
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    platform::ClassDef def("kvXCellCheckbox", {&kvCheckBox::staticClassInfo(), &kvXCell::staticClassInfo()});
    return cellMembers<kvXCellCheckbox>(def).done();
  }();
  return info;
}

const platform::ClassInfo& kvXCellCombo::staticClassInfo() {
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    platform::ClassDef def("kvXCellCombo", {&kvComboBox::staticClassInfo(), &kvXCell::staticClassInfo()});
    return cellMembers<kvXCellCombo>(def).done();
  }();
  return info;
}

const platform::ClassInfo& kvXCellSpinButton::staticClassInfo() {
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    platform::ClassDef def("kvXCellSpinButton", {&kvSpinButton::staticClassInfo(), &kvXCell::staticClassInfo()});
    return cellMembers<kvXCellSpinButton>(def).done();
  }();
  return info;
}

const platform::ClassInfo& KVXCELLSLE() { return kvXCellSLE::staticClassInfo(); }
const platform::ClassInfo& KVXCELLCHECKBOX() { return kvXCellCheckbox::staticClassInfo(); }
const platform::ClassInfo& KVXCELLCOMBO() { return kvXCellCombo::staticClassInfo(); }
const platform::ClassInfo& KVXCELLSPINBUTTON() { return kvXCellSpinButton::staticClassInfo(); }

}  // namespace vexa2::xgrid
