// kvBrowse: its events (own user events, focus and paint), keys, the incremental search,
// right clicks and the dialog's context menu.

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/browse/browse_util.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/browse/kvcolproperty.h"
#include "classlib/browse/kvsearchwin.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
namespace key = platform::gui::key;

namespace {
constexpr int kCtrlPgUp = key::CtrlFlag + key::PgUp;
constexpr int kCtrlDown = key::CtrlFlag + key::Down;
bool printable(int k) { return k >= 32 && k <= 255; }
}  // namespace

void kvBrowse::paintFocus(std::size_t colourIndex) {
  const Value colour = aFocusFrame.size() > colourIndex ? Value(double(aFocusFrame[colourIndex])) : Value();
  PaintFocusFrame(Value(), colour);
}

void kvBrowse::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  auto keep = self();
  switch (code) {
    case gui::ev::BrowseItemMarked:
      if (bInternalKeyboard.isBlock()) bInternalKeyboard.eval(Args{Value(0), Value(keep)});
      break;
    case gui::ev::Keyboard:
      if (on.keyboard) {
        bXKeyboard = on.keyboard.block;
        on.keyboard = Value();
      }
      break;
    case bev::EditRequest:
      if (Pos4Edit(3, int(mp1.numOr(0)))) {
        const Value request = PrepCellEdit(rowPos(), colPos());
        if (!request.items().empty()) gui::PostAppEvent(bev::OpenEditor, request, Value(), keep);
      }
      return;
    case bev::Append:
      AppendEx();
      return;
    case bev::StartAppend:
      lStartAppend = lAppendMode = true;
      StableIntern();
      break;
    case bev::FocusFrame:
      paintFocus(0);
      break;
    case bev::SearchAgain:
      gui::PostAppEvent(gui::ev::Keyboard, Value(0), Value(), keep);
      break;
    case bev::OpenEditor:
      if (!OpenEditor(mp1, mp2)) return;
      break;
    case gui::ev::Paint:
      PaintBrowseFrame();
      if (hasInputFocus()) {
        auto p = GetParent();
        if (p && p->hasMethod("HasFocus") && !p->send("HasFocus").logicalOr(true)) KVSETFOCUS(p);
        paintFocus(0);
      } else {
        paintFocus(2);
      }
      break;
    case gui::ev::SetInputFocus: {
      if (!lValidMode && lEditMode && oEdit && !oEdit->isDerivedFrom("kvCellMemo")) DestroyEdit();
      lValidMode = false;
      auto p = GetParent();
      if (p && p->hasMethod("SetLastFocusCtrl")) p->send("SetLastFocusCtrl", {Value(keep)});
      if (p && p->hasMethod("SetCurrent")) p->send("SetCurrent", {Value(keep)});
      paintFocus(0);
      break;
    }
    case gui::ev::KillInputFocus:
      paintFocus(2);
      break;
    case bev::Context: {
      if (CallContextMenu()) return;
      auto p = GetParent();
      if (!p) return;
      platform::ObjectPtr target = p;
      if (p->hasMethod("ClientArea")) target = objectOf(p->send("ClientArea"));
      else if (p->hasMember("drawingArea")) target = objectOf(p->send("drawingArea"));
      if (!target) target = p;
      gui::PostAppEvent(gui::ev::RbDown, mp1, Value(), target);
      return;
    }
    case gui::ev::BrowseItemSelected:
      ItemSelected(mp1);
      break;
    case gui::ev::BrowseRbDown:
      ItemRbDown(mp1, mp2);
      return;
    case gui::ev::BrowseHeaderRbDown:
      HeaderRbDown(mp1, Value::array({mp2}));
      return;
    case gui::ev::BrowseFooterRbDown:
      FooterRbDown(mp1, Value::array({mp2}));
      return;
    default:
      break;
  }
  VygBrowse::handleEvent(code, mp1, mp2);
}

bool kvBrowse::searchUsable() const { return oSearchWin && lEnableSearch && bSearchBlock; }

void kvBrowse::runSearch(int k) {
  std::string text = oSearchWin ? oSearchWin->GetData() : std::string();
  if (k == key::Backspace) {
    if (!text.empty()) text = platform::LEFT(text, long(platform::LEN(text)) - 1);
  } else if (k != 0) {
    text += platform::CHR(k);
  }
  std::string seek = cPreSearch + text;
  Value found;
  {
    InArea in(nMode == 1 ? dbSelect() : 0);
    if (bSearchBlock) found = bSearchBlock(*this, seek);
  }
  const auto shown = [&] {
    return platform::ALLTRIM(cPreSearch).empty() ? seek : platform::SUBSTR(seek, long(platform::LEN(cPreSearch)) + 1);
  };
  if (!oSearchWin) return;
  if (k == key::Backspace || (found.isLogical() && found.logical())) oSearchWin->SetData(shown());
  else if (k == 0 && found.isLogical()) oSearchWin->SetData("");
}

kvBrowse& kvBrowse::Keyboard(int k) {
  auto keep = self();
  if (bInternalKeyboard.isBlock() && bInternalKeyboard.eval(Args{Value(k), Value(keep)}).logicalOr(false)) return *this;
  if (k == CONTEXTMENUKEY() && CallContextMenu()) return *this;
  if (lAppendMode && (k == key::Up || k == kCtrlPgUp || k == key::PgUp)) lAppendMode = false;
  if (searchUsable() || k == 0) {
    if (k == 0 || printable(k) || k == key::Backspace) {
      runSearch(k);
      return *this;
    }
    if (k == kCtrlDown) {
      if (auto entry = oSearchWin->SLE()) gui::SetAppFocus(entry);
      return *this;
    }
    oSearchWin->SetData("");
  }
  if (lQuickEdit && !lEditMode && printable(k)) {
    const Value request = PrepCellEdit(rowPos(), colPos());
    if (!request.items().empty()) {
      gui::PostAppEvent(bev::OpenEditor, request, Value(k), keep);
      return *this;
    }
  }
  if (k != 0) {
    // The platform browse's own keys; its keyboard callback is ours now.
    const Value slot = on.keyboard.block;
    on.keyboard = Value();
    VygBrowse::keyboard(k);
    if (on.keyboard.block.isNil()) on.keyboard = slot;
    if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(k), Value(), Value(keep)});
  }
  return *this;
}

Value kvBrowse::XKeyboard(const Args& a) {
  const Value before = bXKeyboard;
  if (a.count() > 0 && (a[0].isBlock() || a[0].isNil())) bXKeyboard = a[0];
  return before;
}

kvBrowse& kvBrowse::ItemSelected(const Value& rowCol) {
  const Value request = PrepCellEdit(int(arrayItem(rowCol, 1).numOr(0)), int(arrayItem(rowCol, 2).numOr(0)));
  if (!request.items().empty()) gui::PostAppEvent(bev::OpenEditor, request, Value(), shared_from_this());
  return *this;
}

kvBrowse& kvBrowse::ItemRbDown(const Value& pos, const Value& rowCol) {
  // The click in the parent's coordinates (the outer rectangle's corner added).
  Value at = pos;
  if (at.isArray() && at.items().size() >= 2) {
    const gui::Point corner = currentPos();
    at.items()[0] = Value(at.items()[0].numOr(0) + corner.x);
    at.items()[1] = Value(at.items()[1].numOr(0) + corner.y);
  }
  gui::PostAppEvent(bev::Context, at, rowCol, shared_from_this());
  return *this;
}

kvBrowse& kvBrowse::HeaderRbDown(const Value&, const Value& column) {
  const Value c = arrayItem(column, 1);
  auto col = c.isNumber() ? std::dynamic_pointer_cast<kvColumn>(GetColumn(int(c.num())))
                          : (c.isObject() ? std::dynamic_pointer_cast<kvColumn>(c.object()) : nullptr);
  if (col && col->Property()) {
    const Value block = col->Property()->HeaderBlock();
    if (block.isBlock()) block.eval(Args{Value(shared_from_this()), Value(std::static_pointer_cast<platform::Object>(col))});
  }
  return *this;
}

kvBrowse& kvBrowse::FooterRbDown(const Value&, const Value& column) {
  const Value c = arrayItem(column, 1);
  auto col = c.isNumber() ? std::dynamic_pointer_cast<kvColumn>(GetColumn(int(c.num())))
                          : (c.isObject() ? std::dynamic_pointer_cast<kvColumn>(c.object()) : nullptr);
  if (col && col->Property()) {
    const Value block = col->Property()->FooterBlock();
    if (block.isBlock()) block.eval(Args{Value(shared_from_this()), Value(std::static_pointer_cast<platform::Object>(col))});
  }
  return *this;
}

bool kvBrowse::CallContextMenu() {
  auto dialog = GETPARENTDIALOG(shared_from_this());
  if (!isA(dialog, "kvDialog")) return false;
  auto& d = static_cast<kvDialog&>(*dialog);
  if (!d.HasContextMenu() || !d.Menu()) return false;
  auto column = GetColumn(colPos());
  if (!column) return false;
  const Value rect = column->CellRect(rowPos());
  d.Menu()->send("popup", {Value(column->DataArea()), Value::array({arrayItem(rect, 1), arrayItem(rect, 2)})});
  return true;
}

// ---- search

bool kvBrowse::EnableSearch(const Value& on) {
  const bool before = lEnableSearch;
  if (on.isLogical()) lEnableSearch = on.logical();
  return before;
}

kvBrowse::SearchFn kvBrowse::SearchBlock(SearchFn block) {
  SearchFn before = bSearchBlock;
  if (block) bSearchBlock = std::move(block);
  return before;
}

std::string kvBrowse::PreSearch(const Value& text) {
  std::string before = cPreSearch;
  if (text.isText()) cPreSearch = text.text();
  return before;
}

std::string kvBrowse::SeekExp() const { return oSearchWin ? cPreSearch + oSearchWin->GetData() : std::string(); }

kvBrowse& kvBrowse::ResetSearch() {
  if (oSearchWin) oSearchWin->SetData("");
  return *this;
}

Value kvBrowse::DefaultSearch(std::string& text) {
  const bool soft = platform::settings().softseek();
  const int area = dbSelect();
  if (area <= 0) return Value();
  InArea in(area);
  if (db::INDEXORD() == 0) return Value();
  if (auto* s = dynamic_cast<kvDbServer*>(oServer.get())) {
    const long noted = s->Recno();
    const bool found = s->Seek(Value(text), soft);
    if (db::DBEOF()) s->Goto(noted);
    else if (s->Recno() != noted) RefreshAll();
    return Value(found);
  }
  const long noted = db::RECNO();
  const bool found = db::DBSEEK(Value(text), soft);
  if (db::DBEOF()) db::DBGOTO(noted);
  else if (db::RECNO() != noted) RefreshAll();
  return Value(found);
}

}  // namespace vexa2
