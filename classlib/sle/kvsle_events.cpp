// kvSLE: events (focus, mouse, paint), the focus frame, visibility, the select button and
// the context menu that every entry field shares.

#include <algorithm>
#include <cmath>
#include <utility>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/ctrlhelpers.h"
#include "classlib/sle/kvsle.h"
#include "classlib/sle/slehelpers.h"
#include "classlib/sysutil/strhelpers.h"
#include "platform/gui/desktop.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

// The pointer is handed out by reference so that InitClass() can fill it on first use. Until then
// it is null, which enableMenuItems() tests for.
std::shared_ptr<gui::VygMenu>& sharedMenu() {
  static std::shared_ptr<gui::VygMenu> menu;
  return menu;
}

bool hasPictureFunction(const std::string& picture, char f) {
  const std::string p = platform::UPPER(picture);
  // Function letters stand between the '@' and the first blank. In "@K 999" the K is at index 1
  // and the blank at 2, so it counts; in "@R K99" the K comes after the blank and does not.
  // Without a blank, a letter found anywhere counts. The picture is upper-cased here, so f must be
  // a capital.
  return p.size() > 1 && p[0] == '@' && p.find(f) < p.find(' ');
}

}  // namespace

// ---------------------------------------------------------------- events

void kvSLE::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Outside the created state an event is dropped altogether and does not reach the platform class
  // either.
  if (!exists()) return;
  switch (code) {
    case ev::Keyboard:
      takeKeyboardBlock(*this, bXKeyboard);
      // Once a key has come, clicked() no longer pulls the caret of an empty field back to the
      // first place.
      lKey = true;
      if (int(mp1.numOr(0)) == key::Up && !lKeyUpVal) lSuspendValidate = true;
      break;
    case ev::Paint:
      for (const auto& c : {oSelectPB, oLongTxt})
        if (auto w = asWindow(c)) w->invalidateRect();
      // Frame 1 means focus, 2 a required field and 3 a plain one; focusGained(), focusLost() and
      // PaintXFocusFrame() use the same codes.
      paintFrame(*this, hasInputFocus() ? 1 : (lRequired ? 2 : 3));
      break;
    case ev::RbUp:
      return;  // the platform's own menu is never shown
    case ev::RbDown:
      if (hasInputFocus() && rightButtonDown(mp1)) return;
      break;
    case ev::SetInputFocus:
      focusGained();
      break;
    case ev::KillInputFocus:
      focusLost();
      break;
    case ev::LbUp:
      clicked();
      break;
    case ev::LbDblClick:
      doubleClicked(mp1);
      // The platform class does not get the double click, so its own handling cannot change the
      // word mark just set.
      return;
    default:
      break;
  }
  // The field's own work comes first, then the platform's handling of the same event.
  VygSLE::handleEvent(code, mp1, mp2);
}

void kvSLE::focusGained() {
  ensureGet();
  const ObjectPtr parent = GetParent();
  if (oGet && oGet->Type() == 'N') {
    numerikus = true;
    if (cPicture.find('.') != std::string::npos) {
      tizedes = true;
      // The decimal comma stands where the picture has its point.
      const auto shown = sle::chars(editBuffer());
      const auto comma = shown.find(U',');
      // tizpont is the 1-based place of the comma: in "   12,34" it is 6. The engine's decPos()
      // goes first; the shown text is searched only when that gives nothing, and 0 means no comma
      // was found.
      tizpont = oGet->decPos() > 0 ? oGet->decPos() : (comma == std::u32string::npos ? 0 : int(comma) + 1);
    }
  }
  Lastkey(0);
  lSuspendValidate = false;
  const bool clearFirst = hasPictureFunction(cPicture, 'K');
  // While EvalSelectBlock() runs, the focus goes away and comes back as part of one choice. That
  // must not count as a new entry, so the mark, the edit picture and the pre-block are left out.
  if (!lSelectMode) {
    tellFocus(*this, parent);
    // The mark reaches past the last character (its end is exclusive), so that the first
    // key replaces the whole value, not all of it but its last character.
    if (clearFirst && oGet)
      showMarked(numerikus ? Marked{1, oGet->Length() + 1} : Marked{oGet->Pos(), oGet->Length() + 1});
    // The click that brings the focus would put the caret into the text: it keeps the mark.
    focusClick_ = clearFirst && pressPending();
    if (parent && answers(*parent, "EditCtrl") && !parent->isDerivedFrom("kvBrowse"))
      parent->send("EditCtrl", Args{self()});
    // The edit picture holds only while the field has the focus; focusLost() puts cSavePicture
    // back.
    if (!cEditPicture.empty() && isEnabled() && editAble && isVisible()) ReConfigure(Value(cEditPicture));
    if (bPreBlock.isBlock()) bPreBlock.eval(Args{self()});
  }
  paintFrame(*this, 1);
  if (numerikus) {
    num_vegere();
    // A click that gave the focus places the cursor itself, where it lands.
    if (!clearFirst && !pressPending())
      gui::PostAppEvent(ev::Keyboard, tizedes ? key::End : key::Right, {}, shared_from_this());
  }
}

bool kvSLE::pressPending() const {
  for (const auto& e : gui::pendingEvents())
    if (e.code == ev::LbDown && e.target.get() == this) return true;
  return false;
}

void kvSLE::focusLost() {
  // A click flag left over from this visit would make a later click mark the whole field.
  focusClick_ = false;
  if (!lSelectMode) {
    ensureGet();
    const ObjectPtr parent = GetParent();
    if (const ObjectPtr bar = APPSTATUSBAR(); bar && bar->hasMethod("SetMessage")) bar->send("SetMessage");
    if (numerikus && oGet) {
      const std::string b = oGet->Buffer();
      // A blank number becomes "0" here, because num_tolt() would answer a blank text with a blank
      // buffer. This runs before Validate(), which thus sees the refilled value.
      num_tolt(platform::ALLTRIM(b).empty() ? "0" : b);
      SetEditBuffer(oGet->Buffer());
    }
    Validate();
    if (!cEditPicture.empty()) {
      // The picture goes back only after Validate(), so validation still works under the edit
      // picture.
      cPicture = cSavePicture;
      ReConfigure(Value(cSavePicture));
    }
    refreshLongText();
    if (parent && answers(*parent, "EditCtrl") && !parent->isDerivedFrom("kvBrowse")) {
      const Value current = parent->send("EditCtrl");
      // The next field may have registered itself already, so the entry is cleared only if it
      // still names this field. The call without an argument asks; the one with an empty value
      // clears.
      if (current.isObject() && current.object().get() == this) parent->send("EditCtrl", Args{Value()});
    }
    paintFrame(*this, lRequired ? 2 : 3);
  }
  Lastkey(0);
}

void kvSLE::clicked() {
  ensureGet();
  if (!oGet) return;
  Marked m = QueryMarked();
  // A field that the first key replaces stays wholly marked after the click that entered it;
  // the caret stands where the click put it, for a cursor key to start from. A drag that
  // marked a part keeps that part.
  if (std::exchange(focusClick_, false) && m.first == m.second) {
    // The engine's cursor is kept out of the trailing blanks, although the mark covers the full
    // length.
    if (!numerikus) oGet->setPos(std::min(m.first, textEnd()));
    showMarked({1, oGet->Length() + 1});
    return;
  }
  oGet->setPos(m.first);
  if (tizedes) {
    // The comma's own place counts as integer part, since a digit inserted there lands before the
    // comma. jixketty tells numericType() that a click chose the place, so it may have to be moved
    // onto the digits.
    egesz = oGet->Pos() <= tizpont;
    jixketty = true;
  }
  if (m.first == m.second) {
    int start = m.first;
    // An empty field (a picture shows only its mask) is typed from its first place.
    if (oGet->blank() && !lKey) {
      oGet->Home();
      SetFirstChar(1);
      start = 1;
    } else if (!numerikus && start > textEnd()) {
      // A click past the text stops after its last character, not in the trailing blanks.
      start = textEnd();
      oGet->setPos(start);
    }
    // In overstrike mode the caret is a mark one character wide: at place 3 it is {3, 4}, in
    // insert mode {3, 3}. A block dragged by the mouse does not come here and stays as it is.
    showMarked(SETINSERTMODE() ? Marked{start, start} : Marked{start, start + 1});
  }
}

void kvSLE::doubleClicked(const Value& pos) {
  ensureGet();
  if (!oGet) return;
  const std::string b = oGet->Buffer();
  // This width serves when no presentation space can be had or the measured box has no width.
  double w = 8;
  if (auto ps = lockPS()) {
    gui::GraSetFont(ps, cFont);
    const auto box = ps->queryTextBox("W");
    if (box[2].x - box[0].x > 0) w = box[2].x - box[0].x;
    unlockPS(ps);
  }
  const double x = pos.isArray() && !pos.items().empty() ? pos.items()[0].numOr(0) : 0;
  // The column is estimated from the width of a "W". With a width of 10, x = 57 gives 5, and x = 7
  // gives 0, which is raised to 1 because positions count from 1.
  long n = long(std::floor(x / w));
  if (n <= 0) n = 1;
  showMarked({int(GETWORDSTART(b, n)), int(GETWORDEND(b, n))});
}

// True means the press is used up; false lets handleEvent() pass it on to the platform class.
bool kvSLE::rightButtonDown(const Value& pos) {
  if (lCMenu) {
    enableMenuItems(*this);
    if (pos.isArray() && pos.items().size() >= 2) pos.items()[1] = 0;
    auto menu = sharedMenu();
    // The menu is static and can outlive the field, so its block holds only a weak pointer. The
    // block is set anew at each opening, because the one menu must act on the field that opened it
    // last.
    std::weak_ptr<Window> weak = weak_from_this();
    menu->on.itemSelected = Value::block([weak](const Args& a) {
      if (auto me = std::dynamic_pointer_cast<kvSLE>(weak.lock())) me->itemSelected(int(a[0].numOr(0)));
      return Value();
    });
    popupMenu(menu, shared_from_this(), pos);
    return true;
  }
  if (pos.isArray() && pos.items().size() >= 2) {
    const gui::Point at = currentPos();
    // The press is relative to the field, so the field's own position is added: (5, 3) in a field
    // at (100, 40) becomes (105, 43).
    pos.items()[0] = pos.items()[0].numOr(0) + at.x;
    pos.items()[1] = pos.items()[1].numOr(0) + at.y;
  }
  const ObjectPtr parent = GetParent();
  if (parent && parent->isDerivedFrom("kvDialog") && answers(*parent, "HasContextMenu") &&
      parent->send("HasContextMenu").logicalOr(false)) {
    const Value menu = parent->send("Menu");
    if (menu.isObject()) popupMenu(menu.object(), shared_from_this(), pos);
    return true;
  }
  return false;
}

// A key has no mouse position, so the menu opens at the origin. Unlike the mouse path, this one
// takes any parent that answers HasContextMenu, not only a kvDialog.
void kvSLE::contextMenuKey() {
  const Value origin = Value::array({0, 0});
  if (lCMenu) {
    rightButtonDown(origin);
    return;
  }
  const ObjectPtr parent = GetParent();
  if (parent && answers(*parent, "HasContextMenu") && parent->send("HasContextMenu").logicalOr(false)) {
    const Value menu = parent->send("Menu");
    if (menu.isObject()) popupMenu(menu.object(), shared_from_this(), origin);
  }
}

kvSLE& kvSLE::PaintXFocusFrame(const Value& frame) {
  if (frame.isLogical()) paintFrame(*this, frame.logical() ? 1 : (lRequired ? 2 : 3));
  else if (frame.isNumber()) PaintFocusFrame(Value(), frame);
  return *this;
}

// ---------------------------------------------------------------- select block

kvSLE& kvSLE::EvalSelectBlock() {
  // The flag must stand before the first focus change and fall after the last one, since
  // focusGained() and focusLost() read it. The yields let the waiting focus events run while it is
  // still set.
  lSelectMode = true;
  if (!hasInputFocus()) {
    setInputFocus();
    YIELDEVENTLOOP();
  }
  ObjectPtr grid;
  if (isCellEditor() && answers(*this, "oBrowse")) {
    grid = objectOf(send("oBrowse"));
    if (grid) grid->send("lValidMode", Args{true});
  }
  // The block reports a completed choice by setting the first element of its second
  // argument to true.
  const Value ok = Value::array({false});
  if (bSelect.isBlock()) bSelect.eval(Args{self(), ok});
  YIELDEVENTLOOP();
  if (grid) grid->send("lValidMode", Args{false});
  setInputFocus();
  YIELDEVENTLOOP();
  // Enter is posted after the last yield, so it is handled when select mode is already off.
  if (ok.items()[0].logicalOr(false)) gui::PostAppEvent(ev::Keyboard, key::Enter, {}, shared_from_this());
  lSelectMode = false;
  return *this;
}

ObjectPtr kvSLE::makeSelectButton(gui::Point pos, gui::Size size, const Value&) {
  // The button is connected to the field: it holds the field in select mode from the press
  // (or the focus) until its action has run or it loses the focus.
  auto b = std::make_shared<kvPushButton>(parent(), nullptr, pos, size);
  // A strong pointer in the block would keep the field alive for as long as its button.
  std::weak_ptr<Window> weak = weak_from_this();
  b->ConnectParent(self());
  b->SetBitmap(Value(nSelectBMP));
  b->tabStop = false;
  b->Activate(Value::block([weak](const Args&) {
    if (auto me = std::dynamic_pointer_cast<kvSLE>(weak.lock())) me->EvalSelectBlock();
    return Value();
  }));
  b->create();
  if (!lSelect) b->Disable();
  return b;
}

// ---------------------------------------------------------------- visibility

kvSLE& kvSLE::Hide(bool temporary) {
  // A temporary hide leaves lHidden alone, so IsHidden() does not report it.
  if (!temporary) lHidden = true;
  hide();
  for (const auto& c : {oSelectPB, oLongTxt})
    if (auto w = asWindow(c)) w->hide();
  PaintFocusFrame(Value(), Value(-34));
  return *this;
}

kvSLE& kvSLE::Show() {
  lHidden = false;
  for (const auto& c : {oSelectPB, oLongTxt})
    if (auto w = asWindow(c)) w->show();
  show();
  paintFrame(*this, 3);
  return *this;
}

// The window and the engine are emptied together. The engine's buffer is then shown instead of the
// bare empty text, because a picture may leave its mask in it.
kvSLE& kvSLE::Clear() {
  ensureGet();
  if (!oGet) return *this;
  oGet->Home();
  SetFirstChar(1);
  VygSLE::setData("");
  oGet->setBuffer("");
  SetEditBuffer(oGet->Buffer());
  return *this;
}

// ---------------------------------------------------------------- context menu

ObjectPtr kvSLE::contextMenu() { return sharedMenu(); }

ObjectPtr kvSLE::InitClass() {
  auto& menu = sharedMenu();
  if (menu) return menu;
  menu = std::make_shared<gui::VygMenu>(gui::AppDesktop());
  menu->title = "kvSLE Popup";
  // Separators take a number too: the items are 1, 2, 4 to 7, 9 and 11, with separators at 3, 8
  // and 10. enableMenuItems() and itemSelected() rely on these numbers, so a new entry shifts
  // them.
  const Value separator = Value::array({Value(), Value(), 4, 0});
  auto item = [&](int msg) { menu->addItem(sysMsgText(msg)); };
  item(39);
  item(40);
  menu->addItem(separator);
  for (int msg = 41; msg <= 44; ++msg) item(msg);
  menu->addItem(separator);
  item(45);
  menu->addItem(separator);
  item(46);
  return menu;
}

void kvSLE::enableMenuItems(kvSLE& field) {
  auto menu = sharedMenu();
  if (!menu) return;
  // The menu still carries the state of the field that used it last, so everything is switched on
  // before the exceptions are made.
  for (int i = 1; i <= menu->numItems(); ++i) menu->enableItem(i);
  const char type = field.oGet ? field.oGet->Type() : 'U';
  if (!field.on.validate.block.isBlock() && type != 'D') menu->disableItem(1);
  if (!field.bWrite.isBlock()) menu->disableItem(11);
  if (!field.Changed()) menu->disableItem(2);
  const Marked m = field.QueryMarked();
  if (m.first == m.second)
    for (int i : {4, 5, 7}) menu->disableItem(i);
  // With the whole text marked there is nothing left to select; an empty text (0 = 0) ends here
  // too.
  if (std::abs(m.first - m.second) == sle::length(field.editBuffer())) menu->disableItem(9);
  gui::VygClipBoard cb;
  cb.create();
  cb.open();
  if (cb.getText().empty()) menu->disableItem(6);
  cb.close();
  cb.destroy();
}

kvSLE& kvSLE::itemSelected(int item) {
  switch (item) {
    case 1:
      if (!Validate()) setInputFocus();
      break;
    case 2: Undo(); break;
    case 4: CutMarked(); break;
    case 5: CopyMarked(); break;
    case 6: PasteMarked(); break;
    case 7: DeleteMarked(); break;
    // The end of a mark is excluded, hence the length plus one.
    case 9: setMarked(1, sle::length(editBuffer()) + 1); break;
    case 11:
      if (bWrite.isBlock()) bWrite.eval(Args{self()});
      break;
    default: break;
  }
  if (oGet) {
    const std::string b = oGet->Buffer();
    // A password field shows stars, so the window is compared with stars, not with the value. Only
    // a difference leads to a rewrite and an assignment.
    if (editBuffer() != (lSecret ? sle::stars(b) : b)) {
      SetEditBuffer(oGet->Type() == 'N' ? platform::RTRIM(b) : b);
      oGet->assign_();
      changed = Changed();
    }
  }
  return *this;
}

}  // namespace vexa2
