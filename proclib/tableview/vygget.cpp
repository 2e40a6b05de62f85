/*
 * Edits one grid cell by keeping two objects in step: the visible control holds the shown text and
 * the marked range, while Get holds the edit buffer, the cursor position and the picture rules. A
 * key changes Get first; sync then copies the buffer to the control and has Get assign the result
 * to value through the block made in create. Focus events pass through handleEvent, and a
 * controller, if set, can refuse to let the field be entered or left. The popup menu is shared by
 * the fields, so a weak reference records the one it was opened for.
 */
#include "proclib/tableview/vygget.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/gui/desktop.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/media.h"
#include "platform/gui/menu.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/text/cp852.h"
#include "platform/text/utf8.h"
#include "proclib/msgbox/msgbox.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

constexpr int ShiftLeft = key::shift(key::Left);
constexpr int ShiftRight = key::shift(key::Right);
constexpr int ShiftHome = key::shift(key::Home);
constexpr int ShiftEnd = key::shift(key::End);
constexpr int ShiftInsert = key::shift(key::Insert);
constexpr int ShiftDelete = key::shift(key::Delete);
constexpr int CtrlLeft = key::ctrl(key::Left);
constexpr int CtrlRight = key::ctrl(key::Right);
constexpr int CtrlInsert = key::ctrl(key::Insert);
constexpr int CtrlShiftLeft = key::ctrl(key::shift(key::Left));
constexpr int CtrlShiftRight = key::ctrl(key::shift(key::Right));
constexpr int CtrlC = 3, CtrlT = 20, CtrlU = 21, CtrlV = 22, CtrlX = 24, CtrlY = 25;

// The field the shared menu acts on. It is weak because the menu lives as long as the process and
// must not keep a closed field alive.
std::weak_ptr<VygGet>& menuField() {
  static std::weak_ptr<VygGet> field;
  return field;
}

// Counts characters, not bytes, because marked ranges are in characters: "ö" is two bytes in UTF-8
// but one position.
int length(const std::string& s) { return int(platform::utf8::length(s)); }

std::string clipboardText() {
  gui::VygClipBoard clip;
  clip.create();
  clip.open();
  std::string text = clip.getText();
  clip.close();
  clip.destroy();
  return text;
}

}  // namespace

bool insertMode() { return platform::settings().insert(); }
void setInsertMode(bool on) { platform::settings().set(platform::set::Insert, Value(on)); }

const platform::ClassInfo& VygGet::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("VygGet", {&gui::VygSLE::staticClassInfo()}).done();
  return info;
}

VygGet::VygGet(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
               bool visible)
    : VygSLE(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  tabStop = true;
}

// ---------------------------------------------------------------- the shared menu

std::shared_ptr<gui::VygMenu> VygGet::contextMenu() {
  // Built on the first call only. The order of the items must match MenuItem: the separators take
  // places 3 and 8, which is why Copy is 5 and SelectAll is 9.
  static std::shared_ptr<gui::VygMenu> menu = [] {
    auto m = std::make_shared<gui::VygMenu>(gui::AppDesktop());
    m->title = "VygGet Popup";
    const auto item = [&m](const char* caption, int n) {
      m->addItem(caption, Value::block([n](const Args&) {
        // The field is looked up when the item is chosen, not when the menu is built; if it is
        // gone by then, nothing happens.
        if (auto f = menuField().lock()) f->itemSelected(n);
        return Value();
      }));
    };
    item("~Validate", Validate);
    item("~Undo", UndoItem);
    m->addItem(Value::array({Value(), Value(), gui::menu::Separator, 0}));
    item("Cu~t", Cut);
    item("~Copy", Copy);
    item("~Paste", Paste);
    item("~Törlés", Delete);
    m->addItem(Value::array({Value(), Value(), gui::menu::Separator, 0}));
    item("Select ~All", SelectAll);
    return m;
  }();
  return menu;
}

void VygGet::enableMenuItems(VygGet& field) {
  auto m = contextMenu();
  // Everything is enabled first, since the shared menu may still carry the disabled items of
  // another field; the lines below only disable.
  for (int i = 1; i <= m->numItems(); ++i) m->enableItem(i);
  // Validation has something to check only with a post block or on a date.
  if (!field.postBlock.isBlock() && (!field.Get || field.Get->Type() != 'D')) m->disableItem(Validate);
  if (!field.changed) m->disableItem(UndoItem);
  const auto [a, b] = field.queryMarked();
  if (a == b) {
    m->disableItem(Cut);
    m->disableItem(Copy);
    m->disableItem(Delete);
  }
  if (std::abs(a - b) == length(field.editBuffer())) m->disableItem(SelectAll);
  if (clipboardText().empty()) m->disableItem(Paste);
}

// ---------------------------------------------------------------- creation and data

gui::Window& VygGet::create() {
  if (Status() == 1) return *this;
  // The field owns Get and Get holds this block, so a strong pointer here would form a cycle and
  // neither would be freed.
  std::weak_ptr<gui::Window> weak = weak_from_this();
  const Value var = Value::block([weak](const Args& a) -> Value {
    auto me = std::static_pointer_cast<VygGet>(weak.lock());
    if (!me) return {};
    if (a.count() > 0) me->value = a[0];
    return me->value;
  });
  // Must come before Get is made, because Get reads its variable, and so value, through the block.
  value = original = dataLink.isBlock() ? dataLink.eval() : Value();
  Get = std::make_shared<vexa2::InvisibleGet>(Value(), Value(), var, std::string(), Picture);
  // The grid shows numbers with a decimal point; "," typed still goes to the decimals.
  Get->setDecimalSign(U'.');
  // Get is focused just long enough to read its length; the buffer length is kept at 1 or more
  // even if that is 0.
  Get->SetFocus();
  bufferLength = std::max(1, Get->Length());
  Get->KillFocus();
  Get->Reset();
  autoKeyBoard = false;
  VygSLE::create();
  SetEventMask(3, false);
  return *this;
}

// Detaches the field from the shared menu and drops the controller before the base class closes
// the window, so events raised while closing cannot reach the controller.
void VygGet::destroy() {
  if (menuField().lock().get() == this) menuField().reset();
  controller = nullptr;
  VygSLE::destroy();
}

std::string VygGet::formatted(const Value& v) const {
  if (Get) return Get->Transform(v);
  return TRANSFORM(v, Picture.empty() ? platform::defaultPicture(v) : Picture);
}

// `given` tells an explicit NIL from no argument: without it the value is read from the data link.
// With focus, Get must rebuild its buffer as well, or the next sync would put the old text back.
VygGet& VygGet::SetData(const Value& v, bool given) {
  value = given ? v : (dataLink.isBlock() ? dataLink.eval() : Value());
  original = value;
  changed = false;
  SetEditBuffer(formatted(value));
  if (Get && Get->hasFocus()) {
    Get->UpdateBuffer();
    setCursorMarking();
  }
  return *this;
}

// With focus, the buffer is assigned to value first, so the data link receives what was typed.
// What the link returns becomes the new value. Without reset, original stays and Undo can still go
// back to it.
Value VygGet::GetData(bool reset) {
  if (Get && Get->hasFocus()) {
    Get->assign_();
    Get->setPos(queryMarked().first);
  }
  if (dataLink.isBlock()) value = dataLink.eval(Args{value});
  if (reset) {
    original = value;
    changed = false;
  }
  return value;
}

VygGet& VygGet::Undo() {
  // Must precede Get->Reset(), which refills the buffer from value.
  value = original;
  changed = false;
  std::string text;
  if (Get && Get->hasFocus()) {
    Get->Reset();
    text = Get->Buffer();
  } else {
    text = formatted(value);
  }
  SetEditBuffer(text);
  return *this;
}

VygGet& VygGet::SetEditBuffer(const std::string& text) {
  setData(text);
  return *this;
}

bool VygGet::Clear() {
  if (Get) Get->setClear(true);
  setData("");
  return true;
}

VygGet& VygGet::home() {
  if (!Get) return *this;
  // The clear flag makes the next typed character replace the old content. It is saved and put
  // back so that moving the cursor here does not lose it.
  const bool pending = Get->clear();
  if (Get->hasFocus())
    Get->Home();
  else
    Get->setPos(1);
  Get->setClear(pending);
  SetFirstChar(Get->Pos());
  setCursorMarking();
  return *this;
}

void VygGet::picture(const Value& p) {
  if (!p.isText()) return;
  Picture = p.text();
  if (Get) {
    Get->setPicture(Picture);
    Get->Reset();
  }
}

void VygGet::setCursorMarking() {
  if (!Get) return;
  const int p = Get->Pos();
  // At position 3, insert mode gives the empty range {3, 3} and overstrike gives {3, 4}.
  setMarked(p, insertMode() ? p : p + 1);
}

void VygGet::sync() {
  if (!Get) return;
  if (editBuffer() != Get->Buffer()) {
    std::string shown = Get->Buffer();
    if (Get->Type() == 'N') shown = platform::RTRIM(shown);
    setData(shown);
    Get->assign_();
  }
  // Compared afresh each time, so typing the original value back makes the field unchanged again.
  changed = !value.identical(original);
}

// ---------------------------------------------------------------- validation

bool VygGet::preValidate() {
  if (!preBlock.isBlock()) return true;
  const Value r = preBlock.eval(Args{Value(std::static_pointer_cast<platform::Object>(shared_from_this()))});
  // Only a logical false refuses; a block that returns NIL or any other type lets the field be
  // entered.
  return !r.isLogical() || r.logical();
}

bool VygGet::badDate() const {
  if (!Get || Get->Type() != 'D') return false;
  if (Get->hasFocus()) return Get->badDate() || Get->Buffer() != editBuffer();
  // Without focus, a date counts as bad if it was changed and is now empty; one that was empty
  // from the start passes.
  return !value.identical(original) && value.isDate() && value.date().isEmpty();
}

bool VygGet::postValidate() {
  if (badDate()) {
    Undo();
    return false;
  }
  // Written before the post block runs, so the block sees the new data; original is kept in case
  // the block refuses.
  GetData(false);
  if (!postBlock.isBlock()) return true;
  const Value r = postBlock.eval(Args{Value(std::static_pointer_cast<platform::Object>(shared_from_this()))});
  return !r.isLogical() || r.logical();
}

// ---------------------------------------------------------------- focus

void VygGet::setInputFocus() {
  if (!Get) return;
  if (!controller || controller->preValidate(*this)) {
    // The column starts the editing state itself when it opens the field; the focus event
    // that follows must not rebuild the buffer under a first key already typed.
    if (!Get->hasFocus()) {
      Get->SetFocus();
      setData(Get->Buffer());
      // setHome is used up by one entry; later entries start at the marked position until the
      // controller sets it again.
      if (controller && controller->setHome) {
        home();
        controller->setHome = false;
      } else {
        Get->setPos(queryMarked().first);
      }
    }
    VygSLE::handleEvent(ev::SetInputFocus, {}, {});
  } else if (!Get->hasFocus()) {
    Get->SetFocus();
  }
  changed = !value.identical(original);
}

void VygGet::killInputFocus() {
  // A focus loss reported after the field was opened again on another cell is stale.
  if (!Get || hasInputFocus()) return;
  if (!controller || controller->postValidate(*this)) {
    if (Get->hasFocus()) {
      if (Get->Type() == 'N') {
        Get->ToDecPos();
        setData(platform::RTRIM(Get->Buffer()));
      }
      // Leaving the editing state writes nothing: the controller decides when to write.
      const Value keep = value;
      Get->setChanged(false);
      Get->KillFocus();
      value = keep;
    }
    VygSLE::handleEvent(ev::KillInputFocus, {}, {});
  } else {
    home();
    // Must follow home(), which sets a marking of its own. A text of 8 characters gives {1, 9}, so
    // the next typed character replaces all of it.
    setMarked(1, length(editBuffer()) + 1);
  }
}

// ---------------------------------------------------------------- marked text

bool VygGet::DeleteMarked() {
  if (!Get) return false;
  const auto [a, b] = queryMarked();
  const int n = std::abs(b - a);
  if (n == 0) return false;
  // A single marked character is deleted where Get stands, which is the block cursor case.
  if (n == 1) {
    Get->Delete();
    return true;
  }
  // Starts at the excluded end and deletes backwards: for {3, 6} the cursor goes to 6 and three
  // backspaces remove characters 5, 4 and 3. The maximum is needed because the anchor may be the
  // right end.
  Get->setPos(std::max(a, b));
  for (int i = 0; i < n; ++i) Get->BackSpace();
  return true;
}

bool VygGet::CutMarked() {
  copyMarked();
  return DeleteMarked();
}

bool VygGet::PasteMarked() {
  if (!Get) return false;
  const auto [a, b] = queryMarked();
  const std::string text = clipboardText();
  // Checked before anything is deleted, so an empty clipboard leaves the marked text alone.
  if (text.empty()) {
    gui::TONE(1000, 1);
    return false;
  }
  DeleteMarked();
  Get->setPos(std::min(a, b));
  const std::u32string chars = platform::utf8::decodeAll(text);
  int count = int(chars.size());
  // A marking of more than one character limits what is pasted: {2, 5} takes "abc" from "abcdef".
  // A block cursor or an empty range sets no limit.
  if (std::abs(b - a) > 1) count = std::min(count, std::abs(b - a));
  for (int i = 0; i < count; ++i) Get->Insert(chars[size_t(i)]);
  if (insertMode() && std::max(a, b) + count > bufferLength) Get->setPos(bufferLength + 1);
  return true;
}

VygGet& VygGet::itemSelected(int item) {
  switch (item) {
    case Validate:
      // After a refusal, both levels get the focus back: the field's own method for Get, then the
      // window's.
      if (!postValidate()) {
        MYMSGBOX("Illegal data");
        setInputFocus();
        gui::Window::setInputFocus();
      }
      break;
    case UndoItem: Undo(); break;
    case Cut: CutMarked(); break;
    case Copy: copyMarked(); break;
    case Paste: PasteMarked(); break;
    case Delete: DeleteMarked(); break;
    case SelectAll: setMarked(1, length(editBuffer()) + 1); break;
    default: break;
  }
  // Menu commands do not pass through Keyboard, so the change in Get is carried to the control and
  // value here.
  sync();
  return *this;
}

// ---------------------------------------------------------------- mouse

void VygGet::lbUp(const Value& mp1, const Value& mp2) {
  if (!Get) return;
  if (Get->Type() == 'L') {
    VygSLE::handleEvent(ev::LbUp, mp1, mp2);
    home();
    return;
  }
  const auto [a, b] = queryMarked();
  Get->setPos(a);
  // A plain click in overstrike mode leaves an empty range such as {4, 4}; it becomes {4, 5} to
  // show the block cursor.
  if (a == b && !insertMode()) setMarked(a, a + 1);
  VygSLE::handleEvent(ev::LbUp, mp1, mp2);
}

void VygGet::rbDown(const Value& mp1, const Value& mp2) {
  if (!hasInputFocus()) {
    gui::Window::setInputFocus();
    return;
  }
  VygSLE::handleEvent(ev::RbDown, mp1, mp2);
}

void VygGet::rbUp(const Value& mp1, const Value&) {
  if (!hasInputFocus()) return;
  enableMenuItems(*this);
  // Must be set before popUp, as the menu items find their field through it.
  menuField() = std::static_pointer_cast<VygGet>(shared_from_this());
  gui::Point at{0, 0};
  if (mp1.kind() == platform::Kind::Array && mp1.items().size() >= 2)
    at = {mp1.items()[0].numOr(), mp1.items()[1].numOr()};
  contextMenu()->popUp(shared_from_this(), at);
}

void VygGet::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // The methods called here pass the event on to VygSLE themselves where it should run, so these
  // cases return without calling it.
  switch (code) {
    case ev::SetInputFocus: setInputFocus(); return;
    case ev::KillInputFocus: killInputFocus(); return;
    case ev::LbUp: lbUp(mp1, mp2); return;
    case ev::RbDown: rbDown(mp1, mp2); return;
    case ev::RbUp: rbUp(mp1, mp2); return;
    default: VygSLE::handleEvent(code, mp1, mp2); return;
  }
}

// ---------------------------------------------------------------- keys

void VygGet::markRight(std::pair<int, int>& m) {
  auto& [from, to] = m;
  to = std::min(to + 1, bufferLength + 1);
  // In overstrike mode the range may not become empty. When the moving end meets the anchor, the
  // anchor steps to the other side so that its character stays marked: {5, 4} becomes {4, 6}.
  if (!insertMode() && from == to) {
    from -= 1;
    to = std::min(to + 1, bufferLength + 1);
  }
}

void VygGet::markLeft(std::pair<int, int>& m) {
  auto& [from, to] = m;
  to = std::max(to - 1, 1);
  // The mirror case: {4, 5} becomes {5, 3}, which marks characters 3 and 4.
  if (!insertMode() && from == to) {
    from += 1;
    to = std::max(to - 1, 1);
  }
}

void VygGet::typeChar(int k, std::pair<int, int> m) {
  const auto [from, to] = m;
  const std::string c = platform::cp852::decode(std::string(1, char(k)));
  // Either sign jumps to the decimals instead of being entered.
  if (Get->Type() == 'N' && (c == "." || c == ",")) {
    Get->CondClear();
    Get->ToDecPos();
    return;
  }
  if (insertMode()) {
    if (from != to) DeleteMarked();
    Get->Insert(c);
  } else if (std::abs(to - from) > 1) {
    // Overstrike replaces a longer marking as a whole; with just the block cursor, the character
    // under it is overwritten.
    DeleteMarked();
    Get->Insert(c);
  } else {
    Get->Overstrike(c);
  }
  if (Get->typeOut() && Get->Type() != 'L') Get->setPos(Get->Pos() + 1);
}

void VygGet::Keyboard(int k) {
  auto self = shared_from_this();  // a controller's key may end the edit and drop the column
  std::pair<int, int> m = queryMarked();
  auto& [from, to] = m;
  if (!Get || !Get->hasFocus()) {
    if (controller) controller->keyBoard(k);
    return;
  }
  bool setMarking = true;
  bool handled = true;
  const auto setRange = [&] {
    setMarked(from, to);
    setMarking = false;
  };
  switch (k) {
    case ShiftRight:
    case ShiftLeft:
      k == ShiftRight ? markRight(m) : markLeft(m);
      setRange();
      // Get stands on the character at the moving end: 5 for {3, 6}, since the end is excluded,
      // and 3 for {6, 3}.
      Get->setPos(to < from ? to : to - 1);
      break;
    case ShiftEnd:
      if (Get->Type() == 'N') Get->ToDecPos();
      Get->End();
      to = bufferLength + 1;
      Get->setPos(bufferLength);
      setRange();
      break;
    case ShiftHome:
      // Moves the anchor behind the block cursor so its character is included: {5, 6} ends as {6,
      // 1}, marking 1 to 5.
      if (to - from == 1) from = to;
      home();
      to = Get->Pos();
      setRange();
      break;
    case CtrlU: Undo(); break;
    case CtrlLeft:
      setMarked(Get->Pos(), Get->Pos());
      defaultKeyProcessing(k);
      Get->setPos(queryMarked().second);
      break;
    case CtrlRight:
      defaultKeyProcessing(k);
      Get->setPos(queryMarked().second);
      break;
    case key::Left:
      // With a marking, the move starts from its left end: for {3, 7} the cursor goes to 3 and
      // then to 2.
      if (to > from) Get->setPos(std::min(Get->Pos(), from));
      Get->Left();
      break;
    case key::Right:
      if (from > to) Get->setPos(std::max(Get->Pos(), from - 1));
      Get->Right();
      if (Get->typeOut() && Get->Type() != 'L') Get->setPos(Get->Pos() + 1);
      break;
    case key::Home: home(); break;
    case key::End:
      if (Get->Type() == 'N') Get->ToDecPos();
      Get->End();
      SetFirstChar(Get->Length());
      if (insertMode()) Get->setPos(Get->Pos() + 1);
      break;
    case key::Insert: setInsertMode(!insertMode()); break;
    case CtrlInsert:
      copyMarked();
      setMarking = false;
      break;
    default:
      // The keys handled above also work in a field that cannot be edited; from here on, keys go
      // to the controller instead.
      if (!editAble) {
        if (controller) controller->keyBoard(k);
        break;
      }
      switch (k) {
        case ShiftInsert: PasteMarked(); break;
        case key::Backspace: Get->BackSpace(); break;
        case key::Delete:
          // With nothing marked in insert mode, the character at the cursor is marked so that
          // DeleteMarked has something to remove.
          if (insertMode() && from == to) setMarked(from, from + 1);
          DeleteMarked();
          break;
        case ShiftDelete: CutMarked(); break;
        case CtrlT: Get->DelWordRight(); break;
        case CtrlY: Get->DelEnd(); break;
        case key::CtrlBackspace: Get->DelWordLeft(); break;
        case CtrlC: copyMarked(); break;
        case CtrlV: PasteMarked(); break;
        case CtrlX: CutMarked(); break;
        case CtrlShiftLeft:
        case CtrlShiftRight:
          setMarking = false;
          // Left to the base class, but only after sync, so that it works on the current text.
          handled = false;
          break;
        default:
          if (k >= 32 && k <= 255) {
            typeChar(k, m);
          } else {
            // Set before the controller gets the key; any key other than Esc that arrives here
            // puts it back to 0.
            platform::setPub("wupESC", Value(k == key::Esc ? 27 : 0));
            if (controller) controller->keyBoard(k);
          }
          break;
      }
      break;
  }
  // The controller may have closed the field while handling the key, and then nothing in it may be
  // updated.
  if (Status() != 1) return;
  sync();
  if (setMarking) setCursorMarking();
  if (!handled) defaultKeyProcessing(k);
}

}  // namespace kerno
