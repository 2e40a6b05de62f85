// kvXBrowse: the one road by which events reach the grid (window events, the mouse events its
// canvases forward with the area code, the notifications and deferred work it posts to
// itself), and its keyboard. Navigation keys are never carried out at once: the grid turns
// unstable and posts the navigation event, and until the move has run every further key is
// dropped, so a held key never piles up moves.

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/xbrowse/kvxsearchwin.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xbrowse/xbrowse_util.h"
#include "classlib/xbrowse/xbrowsem_motion.h"
#include "classlib/xcolumn/kvxarea.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/workspace.h"
#include "platform/gui/events.h"
#include "platform/text/strings.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

namespace {

bool isNavigationKey(int key, bool tabPage) {
  switch (key) {
    case xkey::Down: case xkey::Up: case xkey::Right: case xkey::Left: case xkey::End: case xkey::Home:
    case xkey::CtrlPgUp: case xkey::CtrlPgDn: case xkey::PgUp: case xkey::PgDn:
      return true;
    case xkey::CtrlRight: case xkey::CtrlLeft:
      return !tabPage;  // a tab page switches its pages with them
    default:
      return false;
  }
}

bool isCharacter(int key) { return key >= 32 && key <= 255; }

int num(const Value& a, std::size_t i) {
  return a.isArray() && a.items().size() > i && a.items()[i].isNumber() ? int(a.items()[i].num()) : 0;
}

long frameColour(const std::vector<long>& colours, std::size_t i) { return i < colours.size() ? colours[i] : 0; }

}  // namespace

// ---- events

bool kvXBrowse::focusFirst(int code, const Value& mp1, const Value& mp2) {
  if (hasInputFocus()) return false;
  auto me = std::static_pointer_cast<gui::Window>(shared_from_this());
  gui::SetAppFocus(me);
  // Once the focus has arrived the event comes back; a grid that cannot take the focus (its
  // window hidden or inactive) drops it rather than posting it again and again.
  if (hasInputFocus()) gui::PostAppEvent(code, mp1, mp2, shared_from_this());
  return true;
}

void kvXBrowse::handleEvent(int code, const Value& mp1, const Value& mp2) {
  Value aColPos = Value::array(2), aCanvasPos = Value::array(2);
  if (code != gui::ev::Motion && oMotion && oMotion->IsVisible()) oMotion->Hide();
  auto pass = [&] { VygStatic::handleEvent(code, mp1, mp2); };
  const bool stable = lStable;
  switch (code) {
    case xev::RunCalls: __RunCallStack(); return pass();
    case xev::Redraw: {
      Draw(Value(), mp1.isArray() && !mp1.items().empty() ? mp1.items()[0] : Value(),
           mp1.isArray() && mp1.items().size() > 1 ? mp1.items()[1] : Value(),
           mp1.isArray() && mp1.items().size() > 2 ? mp1.items()[2] : Value());
      lStable = true;
      if (!lMoveMode) StableIntern();
      postMarked();
      return pass();
    }
    case gui::ev::Paint: {
      if (nShowState < 1) return;
      if (lInRebuild) {
        // A paint while the grid is being made again waits for the rebuild to end.
        lPaintMissed = true;
        return;
      }
      const bool first = nShowState == 1;
      if (first) nShowState = 3;
      if (first || nBuild < 3 || n2BuildCol > 0) {
        if (nBuild < 3) Draw();
        if (n2BuildCol > 0) BuildBrowse();
        nBuild = 3;
        if (!lFreezeCursor && nColPos <= nFreeze) nColPos = nFreeze + 1;
        if (nColPos > nRightCol) _Right(Value(nColPos));
        else HiLite();
      } else if (lResize) {
        // The drawing areas keep their pixels, so only a resize needs the columns again.
        gui::PostAppEvent(xev::PaintRequest, mp1, mp2, shared_from_this());
      }
      gui::PostAppEvent(xev::FocusFrame, mp1, mp2, shared_from_this());
      return pass();
    }
    case xev::PaintRequest: DoPaint(mp1); return pass();
    case xev::FocusFrame: {
      if (hasInputFocus()) {
        auto p = GetParent();
        if (p && p->hasMethod("HasFocus") && !p->send("HasFocus").logicalOr(true)) KVSETFOCUS(p);
        PaintFocusFrame(Value(), Value(frameColour(aFocusFrame, 0)));
      } else {
        PaintFocusFrame(Value(), Value(frameColour(aFocusFrame, 2)));
      }
      return pass();
    }
    case xev::Navigate:
      if (!focusFirst(code, mp1, mp2)) navigate(mp1);
      return;
    case gui::ev::BrowseItemSelected:
      if (focusFirst(code, mp1, mp2) || !stable || aktiv) return;
      {
        // A form's slot may run a modal form: a selection arriving meanwhile is dropped.
        FlagScope busy(aktiv);
        ItemSelected(mp1, mp2);
      }
      return;
    case gui::ev::BrowseItemMarked:
      if (!stable) return;
      if (bInternalKeyboard.isBlock()) bInternalKeyboard.eval(Args{Value(0), self()});
      ItemMarked(mp1, mp2);
      return;
    case gui::ev::BrowseHeaderRbDown:
    case gui::ev::BrowseRbDown:
    case gui::ev::BrowseFooterRbDown: {
      if (focusFirst(code, mp1, mp2) || !stable) return;
      if (code == gui::ev::BrowseRbDown && CallContextMenu()) return;
      if (code == gui::ev::BrowseHeaderRbDown) HeaderRbDown(mp1, mp2);
      else if (code == gui::ev::BrowseRbDown) ItemRbDown(mp1, mp2);
      else FooterRbDown(mp1, mp2);
      return;
    }
    case xev::Refresh: RefreshAll(); return;
    case gui::ev::SetInputFocus: focusGained(); return pass();
    case gui::ev::KillInputFocus:
      if (lEditMode) break;
      lHasFocus = false;
      ResetSizeMove();
      PaintFocusFrame(Value(), Value(frameColour(aFocusFrame, 2)));
      HiLite();
      return pass();
    case xev::FrameRepaint: PaintFocusFrame(Value(), Value(frameColour(aFocusFrame, 0))); return;
    case xev::ContextMenu: {
      if (CallContextMenu()) return;
      // No menu of its own: the right button goes to the dialog's client area.
      auto p = GetParent();
      platform::ObjectPtr target = p;
      if (p && p->hasMethod("ClientArea")) {
    const Value area = p->send("ClientArea");
    if (area.isObject()) target = area.object();
  }
      else if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(p)) target = d->drawingArea();
      gui::PostAppEvent(gui::ev::RbDown, mp1, Value(), target);
      return;
    }
    case xev::SearchAgain:
      if (lEditMode) break;
      gui::PostAppEvent(gui::ev::Keyboard, Value(0), Value(), shared_from_this());
      return pass();
    case gui::ev::Keyboard:
      // A key callback a form put on the window is called by the grid, after its own keys.
      if (on.keyboard.block.isBlock()) {
        bXKeyboard = on.keyboard.block;
        on.keyboard.block = Value();
      }
      if (!stable) return;
      return pass();
    case gui::ev::LbDown:
      lAcceptMUp = true;
      if (!lHasFocus) {
        // A click on a grid without the focus only gives it the focus.
        gui::PostAppEvent(gui::ev::SetInputFocus, Value(), Value(), shared_from_this());
        lAcceptMUp = false;
        return;
      }
      if (mp2.isNumber()) {
        const Value hit = TransMPos(code, mp1, mp2, aColPos, aCanvasPos);
        if (num(hit, 1) > nFreeze && int(mp2.num()) == 2 && lEditMode) {
          aGoRowPos = Value::array({hit.items()[0], hit.items()[1]});
          return;
        }
        // A press on a scrolling column's heading may start (or end) a column drag.
        if (num(hit, 1) > nFreeze && int(mp2.num()) == 1) HandleColumn(aColPos, aCanvasPos, num(hit, 1));
      }
      return pass();
    case gui::ev::LbUp:
      if (!mp2.isNumber()) break;
      mouseRelease(mp1, mp2);
      return;
    case gui::ev::Motion:
      if (!mp2.isNumber() || (mp2.num() != 1 && mp2.num() != 2)) break;
      if (!stable) return;
      mouseMotion(mp1, mp2);
      return pass();
    case gui::ev::RbDown: {
      if (!mp2.isNumber()) break;
      if (!lHasFocus && focusFirst(code, mp1, mp2)) return;
      const Value hit = TransMPos(code, mp1, mp2, aColPos, aCanvasPos);
      const int area = int(mp2.num());
      if (area == 1) gui::PostAppEvent(gui::ev::BrowseHeaderRbDown, aCanvasPos, Value(num(hit, 1)), shared_from_this());
      else if (area == 2) gui::PostAppEvent(gui::ev::BrowseRbDown, aCanvasPos, hit, shared_from_this());
      else if (area == 3) gui::PostAppEvent(gui::ev::BrowseFooterRbDown, aCanvasPos, Value(num(hit, 1)), shared_from_this());
      return pass();
    }
    case xev::StartEdit:
      if (PrepCellEdit(mp1, mp2)) gui::PostAppEvent(xev::OpenEditor, Value(), Value(), shared_from_this());
      return;
    case xev::OpenEditor:
      if (EOF_() && BOF_()) lAppendMode = true;
      else if (!lAppendMode && EOF_()) lAppendMode = true;
      DoCellEdit(mp1);
      lSuspendHilite = false;
      return;
    default: break;
  }
  pass();
}

void kvXBrowse::navigate(const Value& keyArg) {
  switch (int(keyArg.numOr())) {
    case xkey::Down:
      if (jixaktiv) return;  // a Down still running: this one is dropped
      {
        FlagScope busy(jixaktiv);
        Down(keyArg);
      }
      return;
    case xkey::Up: Up(); return;
    case xkey::Right: _Right(); return;
    case xkey::Left: _Left(); return;
    case xkey::End: LastCol(); return;
    case xkey::Home: FirstCol(); return;
    case xkey::CtrlPgUp: goTop(); return;
    case xkey::CtrlPgDn: goBottom(); return;
    case xkey::PgUp: Pageup(); return;
    case xkey::PgDn: PageDown(); return;
    case xkey::CtrlRight: PanRight(); return;
    case xkey::CtrlLeft: PanLeft(); return;
    default:
      // A key no mover takes must not leave the grid waiting for a move.
      lStable = true;
      return;
  }
}

void kvXBrowse::focusGained() {
  lHasFocus = true;
  auto p = GetParent();
  if (!lValidMode && lEditMode && oEdit && !oEdit->isDerivedFrom("kvXCellMemo")) DestroyEdit();
  ResetSizeMove();
  lValidMode = false;
  if (nRowPos > nRowCount && nRowCount > 0) nRowPos = nRowCount;
  if (nRowCount == 0) return;
  const Value& key = aRowData.items()[std::size_t(nRowPos - 1)].items()[0];
  // The source was moved while the grid had no focus: the whole view is read again.
  if (key.isNumber() && long(key.num()) != Recno()) gui::PostAppEvent(xev::Refresh, Value(), Value(), shared_from_this());
  if (p && p->hasMethod("SetLastFocusCtrl")) p->send("SetLastFocusCtrl", {self()});
  if (p && p->hasMethod("SetCurrent")) p->send("SetCurrent", {self()});
  PaintFocusFrame(Value(), Value(frameColour(aFocusFrame, 0)));
  HiLite();
  lNormPointer = true;
  SetPointer({}, 1, 2);
}

void kvXBrowse::mouseRelease(const Value& mp1, const Value& mp2) {
  if (!lHasFocus || !lAcceptMUp) return;
  Value aColPos = Value::array(2), aCanvasPos = Value::array(2);
  Value hit = TransMPos(gui::ev::LbUp, mp1, mp2, aColPos, aCanvasPos);
  const int area = int(mp2.num());
  const int row = num(hit, 0), column = num(hit, 1);
  const bool onCursor = row == nRowPos && (column == nColPos || nCursMode == 3);
  auto selectOrMove = [&](bool frozen) {
    ResetSizeMove();
    if (onCursor && (!frozen || lFreezeCursor)) {
      gui::PostAppEvent(gui::ev::BrowseItemSelected, Value(), Value(true), shared_from_this());
      return;
    }
    if (frozen && !lFreezeCursor) hit.items()[1] = Value(nColPos);
    if (nCursMode != 2) hit.items()[1] = Value(nColPos);
    SetRowPos(hit);
    gui::PostAppEvent(gui::ev::BrowseItemMarked, hit, Value(), shared_from_this());
  };
  if (column <= nFreeze) selectOrMove(true);
  else if (area == 2 && hasInputFocus()) selectOrMove(false);
  else if ((area == 1 && lSizeMode) || lMoveMode) HandleColumn(aColPos, aCanvasPos, column);  // the drag ends
  VygStatic::handleEvent(gui::ev::LbUp, mp1, mp2);
}

void kvXBrowse::mouseMotion(const Value& mp1, const Value& mp2) {
  Value aColPos = Value::array(2), aCanvasPos = Value::array(2);
  const Value hit = TransMPos(gui::ev::Motion, mp1, mp2, aColPos, aCanvasPos);
  const int row = num(hit, 0), column = num(hit, 1);
  if (mp2.num() == 1) {
    M_HeadMotion(aColPos, aCanvasPos, column, 1);
    return;
  }
  if (row < 1 || column < 1) return;
  if (!lNormPointer) M_HeadMotion(aColPos, aCanvasPos, column, 2);
  if (!oMotion) return;
  const auto& c = aColumn[std::size_t(column - 1)];
  // The text as painted, without trailing blanks.
  const std::string shown = platform::RTRIM(aRowData.items()[std::size_t(row - 1)].items()[std::size_t(column)].textOr());
  const int width = int(c->currentSize().w);
  if (oMotion->row() == row && oMotion->col() == column && oMotion->value() == shown && oMotion->nCellWidth <= width)
    return;
  oMotion->Row({Value(row)});
  oMotion->Col({Value(column)});
  oMotion->Value({Value(shown)});
  oMotion->nCellWidth = width;
  const Value own = c->EnableFullView();
  const bool wanted = own.isLogical() ? own.logical() : lFullView;
  if (c->ColStringLen(shown) > width && c->DisplayType() == 0 && !lEditMode && wanted) {
    // Over the cell, from just inside its left edge, in the canvas that holds the column.
    const auto& canvas = GetXCanvas(column);
    const double y = aYPos[std::size_t(row - 1)] + (canvas->DataArea() ? canvas->DataArea()->currentPos().y : 0);
    oMotion->DrawColValue(c->currentPos().x + 2, y);
  }
}

// ---- keyboard

bool kvXBrowse::offerKey(int key) {
  return key != 0 && offerInternalKeyboard(key, shared_from_this());
}

kvXBrowse& kvXBrowse::Keyboard(const Value& keyArg) {
  if (!keyArg.isNumber()) return *this;
  const int key = int(keyArg.num());
  // Any key but a character, Backspace or Ctrl+Down ends the search text.
  if (oSearchWin && key != 0 && !isCharacter(key) && key != xkey::Backspace && key != xkey::CtrlDown &&
      !oSearchWin->text().empty())
    oSearchWin->SetData("");
  if (isNavigationKey(key, lTabPage)) {
    if (!lStable || offerKey(key)) return *this;
    lStable = false;
    gui::PostAppEvent(xev::Navigate, Value(key), Value(), shared_from_this());
    return *this;
  }
  if (key == CONTEXTMENUKEY() && CallContextMenu()) {
    offerKey(key);
    return *this;
  }
  if (key == xkey::Enter) {
    if (!offerKey(key)) gui::PostAppEvent(gui::ev::BrowseItemSelected, Value(), Value(false), shared_from_this());
    return *this;
  }
  if (offerKey(key)) return *this;
  if (!lEditMode && (key == 0 || (oSearchWin && lEnableSearch && bSearchblock.isBlock())) && searchKey(key))
    return *this;
  if (lQuickEdit && !lEditMode && isCharacter(key) && nCursMode == 2 && PrepCellEdit()) {
    gui::PostAppEvent(xev::OpenEditor, Value(key), Value(), shared_from_this());
    return *this;
  }
  if (key != 0) {
    VygStatic::keyboard(key);
    if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), self()});
  }
  return *this;
}

bool kvXBrowse::searchKey(int key) {
  if (key != 0 && !isCharacter(key) && key != xkey::Backspace && key != xkey::CtrlDown) return false;
  if (key == xkey::CtrlDown) {
    if (oSearchWin) gui::SetAppFocus(oSearchWin);
    return true;
  }
  if (!oSearchWin) return key == 0;  // only the strip asks for a search again
  if (!bSearchblock.isBlock()) return key == 0;
  std::string typed = oSearchWin->text();
  if (key == xkey::Backspace) {
    if (!typed.empty()) typed = platform::LEFT(typed, long(platform::LEN(typed)) - 1);
  } else if (key != 0) {
    typed += platform::CHR(key);
  }
  const std::string prefix = uPreSearch.isBlock() ? uPreSearch.eval(Args{self()}).textOr() : uPreSearch.textOr();
  // The search block gets the text, and a one-element array holding it in which it may
  // rewrite the text (to upper case, say); what follows uses the text as the block left it.
  Value holder = Value::array({Value(prefix + typed)});
  Value result;
  if (key == xkey::Backspace && nMode == 1 && dbSelect() > 0) {
    db::AreaSelect area(dbSelect());
    result = bSearchblock.eval(Args{self(), holder.items()[0], holder});
  } else {
    result = bSearchblock.eval(Args{self(), holder.items()[0], holder});
  }
  const Value sought = holder.items().empty() ? Value("") : holder.items()[0];
  const std::string shown = platform::SUBSTR(sought.textOr(), long(platform::LEN(prefix)) + 1);
  if (key == xkey::Backspace || (result.isLogical() && result.logical())) {
    if (oSearchWin) oSearchWin->SetData(shown);
    return true;
  }
  if (result.isLogical()) {
    if (key == 0 && oSearchWin) oSearchWin->SetData("");
    return true;
  }
  return false;
}

Value kvXBrowse::XKeyboard(const Args& a) {
  Value before = bXKeyboard;
  if (a.count() > 0 && (a[0].isBlock() || (a.count() == 1 && a[0].isNil()))) bXKeyboard = a[0];
  return before;
}

kvXBrowse& kvXBrowse::SetChangeState(const Value& changed) {
  const bool on = changed.isLogical() && changed.logical();
  auto p = GetParent();
  if (on && lNotify && p && p->hasMethod("SetChangeState")) p->send("SetChangeState", {Value(20), Value(), self()});
  if (on) lChanged = true;
  return *this;
}

bool kvXBrowse::Changed(const Value& changed) {
  if (changed.isLogical()) lChanged = changed.logical();
  return lChanged;
}

}  // namespace vexa2::xgrid
