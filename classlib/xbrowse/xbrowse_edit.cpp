// kvXBrowse: the editing switches, appending rows, and the grid's side of an in-cell edit:
// finding the editable column, placing and opening the editor over the cell, and closing
// it again. A start is spread over two of the grid's own events (StartEdit positions and
// checks the cell, OpenEditor opens the editor), so the moves are painted in between.

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/xbrowse/kvxcell.h"
#include "classlib/xbrowse/kvxcellmemo.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/core/arrays.h"
#include "platform/db/workspace.h"
#include "platform/gui/events.h"
#include "platform/gui/font.h"
#include "platform/gui/keys.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

namespace {

// Returns the value from before the call, so a caller can restore it later: with the switch on,
// passing false returns true and turns it off. Without a logical first argument the switch is only
// read.
Value logicalProp(bool& member, const Args& a) {
  Value before(member);
  if (a.count() > 0 && a[0].isLogical()) member = a[0].logical();
  return before;
}

// Only a logical false refuses. NIL, numbers, objects and true let the step go on, so a callback
// block that returns nothing useful does not stop it.
bool refused(const Value& v) { return v.isLogical() && !v.logical(); }

// Reads element `i`, counted from 0. Something that is not an array, or is too short, gives a
// shared NIL instead of failing, so nested reads need no checks of their own. The result is a
// reference into the array: it must not be kept once the array is changed or replaced.
const Value& item(const Value& a, std::size_t i) {
  static const Value none;
  return a.isArray() && a.items().size() > i ? a.items()[i] : none;
}

// The column an open editor edits: the library's editors know it, a caller's own may say so.
std::shared_ptr<kvXColumn> columnOf(const ObjectPtr& editor) {
  // Null means that the column is not known. DoCellEdit then treats the editor as belonging to
  // another column and does not reuse it.
  if (auto* c = dynamic_cast<kvXCell*>(editor.get())) return c->oCol;
  if (editor && (editor->hasMember("oCol") || editor->hasMethod("oCol"))) {
    const Value v = editor->send("oCol");
    if (v.isObject()) return std::dynamic_pointer_cast<kvXColumn>(v.object());
  }
  return nullptr;
}

bool isMemo(const ObjectPtr& o) { return isA(o, "kvXCellMemo"); }

// A live editor: created and not yet destroyed.
bool liveEditor(const ObjectPtr& o) { return o && o->Status() == 1; }

}  // namespace

// ---- switches

Value kvXBrowse::EnableColMove(const Args& a) { return logicalProp(lEnableColMove, a); }
Value kvXBrowse::EnableColResize(const Args& a) { return logicalProp(lEnableColSize, a); }
Value kvXBrowse::EnableRowBreak(const Args& a) { return logicalProp(lEditRowBreak, a); }
Value kvXBrowse::EnableCellEdit(const Args& a) { return logicalProp(lCellEdit, a); }
Value kvXBrowse::StopEdit(const Args& a) { return logicalProp(lStopEdit, a); }
Value kvXBrowse::IsAppendMode(const Args& a) { return logicalProp(lAppendMode, a); }

// Any logical argument, false included, also switches cell editing on. SetQuickEdit changes the
// quick edit switch and nothing else.
Value kvXBrowse::QuickEdit(const Args& a) {
  const Value before = logicalProp(lQuickEdit, a);
  if (a.count() > 0 && a[0].isLogical()) lCellEdit = true;
  return before;
}

Value kvXBrowse::SetQuickEdit(const Value& on) { return logicalProp(lQuickEdit, Args{on}); }

// Reads or replaces the current editor and returns the former one. An object is stored, NIL clears
// it, and any other type leaves it as it is. Each call with an argument is passed up to a parent
// that has an EditCtrl method.
Value kvXBrowse::EditCtrl(const Args& a) {
  const Value before = objectValue(oEdit);
  if (a.count() == 0) return before;
  Value reported;
  if (a[0].isObject()) {
    oEdit = a[0].object();
    reported = a[0];
    // The form's last edit control is the memo window's edit control, not the window.
    if (auto memo = std::dynamic_pointer_cast<kvXCellMemo>(oEdit); memo && memo->Mle())
      reported = Value(std::static_pointer_cast<Object>(memo->Mle()));
  } else if (a[0].isNil()) {
    oEdit.reset();
  }
  auto p = GetParent();
  if (p && p->hasMethod("EditCtrl")) p->send("EditCtrl", {reported});
  return before;
}

// ---- appending

kvXBrowse& kvXBrowse::Append(const Value& moveArg) {
  // The cursor moves to the new record unless the caller passes a logical false; NIL counts as
  // true.
  const bool move = !moveArg.isLogical() || moveArg.logical();
  const Value me = self();
  // Both append blocks get 1 when the grid shows rows and 0 when it is empty. The value is taken
  // before the append, so the second block is told the state from before it.
  const Value shown(nMaxRow > 0 ? 1 : 0);
  if (bPreAppend.isBlock() && refused(bPreAppend.eval(Args{me, shown}))) return *this;
  // A failed append ends here: the post-append block does not run and the cursor stays where it
  // was.
  if (!DataML(dml::Append).logicalOr(false)) return *this;
  if (bPostAppend.isBlock()) bPostAppend.eval(Args{me, shown});
  if (!move) return *this;
  // The append has moved the data source to the new record, so the grid follows the record number
  // read from there.
  GoTo(DataML(dml::Recno));
  FirstCol();
  // Pos4Edit has already put the cursor on the first editable column, so the start event carries a
  // skip of 0. It is posted, not called, so the edit begins after this method has returned.
  if (lQuickEdit && Pos4Edit(1)) gui::PostAppEvent(xev::StartEdit, Value(0), Value(false), shared_from_this());
  return *this;
}

kvXBrowse& kvXBrowse::AppendEx() {
  // However the request ends, the grid refreshes again; the cursor stays hidden only while
  // the editor of the new row is on its way (its open event shows the cursor again).
  struct Suspended {
    kvXBrowse& g;
    // Runs on every way out, also when the block refuses. If lAppendMode is off by then, no editor
    // is coming, so the wish to append and the hidden cursor are both taken back.
    ~Suspended() {
      g.lSuspendRefresh = false;
      if (!g.lAppendMode) g.lSuspendHilite = g.lWantAppend = false;
    }
  } suspended{*this};
  if (bPreAppend.isBlock()) {
    // Refreshing is held back while the block runs; the guard above releases it.
    lSuspendRefresh = true;
    if (refused(bPreAppend.eval(Args{self(), Value(1)}))) return *this;
  }
  lSuspendHilite = true;
  // Waiting events are handled before the jump to the bottom, and again after it, so that the step
  // down starts from a settled last row.
  YIELDEVENTLOOP();
  goBottom(Value(false));
  YIELDEVENTLOOP();
  // The wish must be set before the step down, which is the move meant to go past the last row,
  // and not earlier, while the yields above may still run other handlers.
  lWantAppend = true;
  Down(Value(xkey::Down));
  return *this;
}

// Adds one row to the end of the array data and sets nLastRec to the new row count. It does not
// move the cursor or paint. DestroyEdit also uses it to give an emptied array a row to stand on.
kvXBrowse& kvXBrowse::AppendArrayRec() {
  const Value me = self();
  // The empty value of a column for a new row: by its type, or its default block's; NIL for
  // a column without a structure entry.
  auto emptyOf = [&](const std::shared_ptr<kvXColumn>& col) -> Value {
    const Value st = col->ColStruct();
    // Without a structure entry whose second element is text, the column gives NIL and its default
    // block is not asked. With one, the block's answer replaces the empty value of the type, even
    // if that answer is NIL.
    if (!st.isArray() || st.items().size() < 2 || !st.items()[1].isText()) return Value();
    Value v = emptyValueOf(st.items()[1].text(), item(st, 2).numOr(0), item(st, 3).numOr(0));
    const Value block = col->DefaultBlock();
    if (block.isBlock()) v = block.eval(Args{me, Value(std::static_pointer_cast<Object>(col))});
    return v;
  };
  // NIL and objects are not written into a row; such a cell keeps what the fresh array holds.
  auto storable = [](const Value& v) { return !v.isNil() && !v.isObject(); };
  auto& rows = aData.items();
  if (nColCount > 1) {
    const Value& first = rows.empty() ? Value() : rows.front();
    // The new row is as wide as the first existing one, which may hold more elements than the grid
    // has columns: with 5 elements per row and 3 columns, the new row has 5. The column count is
    // used only when there is no array row to go by.
    Value row = Value::array(first.isArray() ? first.items().size() : std::size_t(nColCount));
    for (int i = 1; i <= nColCount && i <= int(aColumn.size()); ++i) {
      const auto& col = aColumn[std::size_t(i - 1)];
      const Value v = emptyOf(col);
      // Field positions count from 1, so position 3 fills items()[2]. A column without a position,
      // or with one beyond the row, is left out.
      const long pos = long(col->FieldPos().numOr(0));
      if (storable(v) && pos > 0 && std::size_t(pos) <= row.items().size()) row.items()[std::size_t(pos - 1)] = v;
    }
    rows.push_back(row);
  } else if (nColCount == 1 && !aColumn.empty()) {
    // With a single column the rows are plain values, not arrays of one element.
    const Value v = emptyOf(aColumn.front());
    rows.push_back(storable(v) ? v : Value());
  } else {
    // No columns yet: a row to be filled once they come.
    rows.push_back(Value::array());
  }
  nLastRec = long(rows.size());
  return *this;
}

// ---- starting an edit

kvXBrowse& kvXBrowse::Edit(const Value& colSkip) {
  // Nothing is open yet when this returns: the edit begins when the posted event is handled.
  // colSkip is how many columns to go on from the cursor, 0 when it is not a number.
  YIELDEVENTLOOP();
  gui::PostAppEvent(xev::StartEdit, Value(colSkip.numOr(0)), Value(false), shared_from_this());
  return *this;
}

// Mode 1 looks from the first column on. Mode 3 looks from the cursor column plus colSkip and may
// go on to another row. Mode 2 only posts a start event and returns false. True means an editable
// column was found; false also ends row editing.
bool kvXBrowse::Pos4Edit(int posMode, const Value& colSkip) {
  if (nCursMode == 3) lRowEdit = true;
  // The first editable column from `from` on; the cursor is moved onto it.
  auto scanFrom = [this](int from) {
    int target = 0;
    for (int i = std::max(from, 1); i <= nColCount && i <= int(aColumn.size()); ++i)
      if (aColumn[std::size_t(i - 1)]->EnableEdit().logicalOr(false)) {
        target = i;
        break;
      }
    if (target == 0) return false;
    // The cursor goes right one column at a time: from column 2 to target 5 takes three steps. The
    // count is fixed before the first step, because Right changes nColPos.
    for (int steps = target - nColPos; steps > 0; --steps) Right();
    YIELDEVENTLOOP();
    return true;
  };
  bool result = false;
  if (posMode == 1) {
    if (nCursMode == 2) DeHilite();
    if (nColPos != FirstColPos()) FirstCol();
    result = scanFrom(nColPos);
  } else if (posMode == 2) {
    Edit();
  } else if (posMode == 3) {
    result = scanFrom(nColPos + int(colSkip.numOr(0)));
    if (!result) {
      if (lQuickEdit) {
        // Is there a next record? Looked at without moving the cursor.
        DataML(dml::Suspend);
        // The order matters here: the end of the data has to be tested while standing on the next
        // record, before going back, and the data source is resumed only once it is on its old
        // record again.
        const Value here = DataML(dml::Recno);
        DataML(dml::Skip, Value(1));
        const bool atEnd = EOF_();
        DataML(dml::GoTo, here);
        DataML(dml::Resume);
        // The edit runs over into the next row only if there is one and row breaks are enabled.
        // The inner call uses mode 1, which does not call itself again.
        if (!atEnd && lEditRowBreak) {
          Down();
          FirstCol();
          result = Pos4Edit(1);
        } else {
          // The row counts as the one last edited, so PrepCellEdit does not start it again from
          // its first column while the cursor stays on it.
          nActRowEdit = nRowPos;
        }
      } else if (lRowEdit) {
        // Without quick edit, row editing wraps round to the first editable column of the same
        // row.
        FirstCol();
        result = Pos4Edit(1);
      }
    }
  }
  if (!result) lRowEdit = false;
  return result;
}

// Checks whether the cell may be edited and leaves all that DoCellEdit needs in aEditPara. It
// opens nothing itself, but the cursor may have moved even when it returns false.
bool kvXBrowse::PrepCellEdit(const Value& colSkip, const Value& keepColumn, bool cursorRow) {
  if (nCursMode == 1 || lStopEdit) return false;
  const bool keep = keepColumn.isLogical() && keepColumn.logical();
  int mode = 3;
  // In cursor mode 3, the first edit on a row starts at its first editable column: with
  // nActRowEdit at 2 and the cursor on row 5, mode 1 is used. Later edits on row 5 go on from the
  // cursor column. keepColumn prevents the restart.
  if (nCursMode == 3 && nActRowEdit != nRowPos && !keep) {
    nActRowEdit = nRowPos;
    mode = 1;
  }
  if (!Pos4Edit(mode, colSkip)) {
    lRowEdit = false;
    return false;
  }
  // Pos4Edit moves the cursor and lets other events run, so the column is looked up and tested
  // again at the place where the cursor stands now.
  if (nColPos < 1 || nColPos > int(aColumn.size())) return false;
  const auto col = aColumn[std::size_t(nColPos - 1)];
  if (!col->EnableEdit().logicalOr(false)) return false;
  // A row below the lower edge of the screen is not edited.
  const ObjectPtr dlg = GETPARENTDIALOG(shared_from_this());
  // Heights count upwards from the bottom edge, so a negative sum lies below the screen: a base of
  // 70 and a row at -80 give -10, and the row is refused.
  double base = currentPos().y;
  if (auto w = asWindow(dlg); w && w.get() != this) base += w->currentPos().y;
  if (oHScroll) base += oHScroll->currentSize().h;
  if (nRowPos < 1 || nRowPos > int(aYPos.size()) || base + aYPos[std::size_t(nRowPos - 1)] < 0) return false;
  // A new record is edited on the first free row below the data.
  const int row = !cursorRow && lWantAppend && nMaxRow < nRowCount ? nMaxRow + 1 : nRowPos;
  if (row < 1 || row > int(aYPos.size())) return false;
  double y = aYPos[std::size_t(row - 1)] - nLCellHeight;
  double height = nCellHeight - 2;
  const double fontHeight = col->Font() ? col->Font()->Height() : 0;
  // In a cell much taller than its font, the editor is one line high and centred. A cell height of
  // 40 and a font height of 16 give a height of 38, above 22, so y rises by 19 - 8 - 2 = 9 and the
  // height becomes 22.
  if (fontHeight > 0 && height > fontHeight + 6) {
    y += double(int(height / 2 - fontHeight / 2)) - 2;
    height = fontHeight + 6;
  }
  Value ys = Value::array();
  for (int v : aYPos) ys.items().push_back(Value(v));
  const auto& canvas = nColPos <= nFreeze ? oLXCanvas : oRXCanvas;
  // The order of these six items is fixed, as DoCellEdit and DestroyEdit read them by index from
  // 0: parent area, position, size, row and column, column object, display control or NIL. Frozen
  // columns lie on the left canvas, the others on the right.
  aEditPara = Value::array({Value(std::static_pointer_cast<Object>(canvas->DataArea())),
                            Value::array({col->currentPos().x + 1, y + 2}),
                            Value::array({col->CellWidth().numOr(col->currentSize().w) + 2, height}),
                            Value::array({row, nColPos}), Value(std::static_pointer_cast<Object>(col)),
                            col->DisplayType() != 0
                                ? objectValue(col->GetDisplayCtrl(row, ys, nLCellHeight, nCellHeight, nMaxRow))
                                : Value()});
  return true;
}

// Needs the aEditPara that PrepCellEdit filled; without a column in it the call does nothing. It
// reuses or replaces the open editor, creates and loads one if needed, then shows it and gives it
// the focus.
kvXBrowse& kvXBrowse::DoCellEdit(const Value& keyArg) {
  const Value colValue = item(aEditPara, 4);
  auto col = colValue.isObject() ? std::dynamic_pointer_cast<kvXColumn>(colValue.object()) : nullptr;
  if (!col) return *this;
  const Value me = self();
  const Value link = col->Fieldblock();
  // Called with NIL, the link block reads the value of the cell; the value helps to choose the
  // kind of editor below.
  const Value current = link.isBlock() ? link.eval(Args{Value(), me}) : Value();
  // The selected work area of a block of the column: the grid's.
  auto inArea = [this](const std::function<Value()>& fn) {
    if (nMode == 1 && dbSelect() > 0) {
      db::AreaSelect sel(dbSelect());
      return fn();
    }
    return fn();
  };
  ObjectPtr editor;
  bool reused = false;
  if (liveEditor(oEdit)) {
    if (columnOf(oEdit) != col) {
      // A memo window stays open beside the grid; any other editor goes.
      if (!isMemo(oEdit)) DestroyEdit();
    } else {
      // The editor of the same column is only loaded afresh; creation and the column's PreValidate
      // block are skipped.
      oEdit->send("SetData");
      editor = oEdit;
      reused = true;
    }
  }
  if (!reused) {
    // The column may supply its own editor, or refuse the edit.
    const Value pre = col->PreValidate();
    Value answer;
    if (pre.isBlock())
      answer = inArea([&] {
        return pre.eval(Args{me, colValue, item(aEditPara, 0), item(aEditPara, 1), item(aEditPara, 2)});
      });
    // An object becomes the editor. Any other answer except false, NIL included, leads to one of
    // the library's own editors.
    if (refused(answer)) return *this;
    const Value defaults = col->DefaultBlock();
    auto applyDefault = [&](const ObjectPtr& target, const Value& arg) {
      if (!defaults.isBlock()) return;
      // A default is applied after the normal load, so it replaces the value of the field; NIL or
      // an object leaves that value alone. In append mode the block gets NIL in place of the
      // editor, which lets it tell a new row from an old one.
      const Value v = defaults.eval(Args{me, colValue, lAppendMode ? Value() : arg});
      if (v.isNil() || v.isObject()) return;
      if (auto* c = dynamic_cast<kvXCell*>(target.get())) c->cellLoad(v);
      else if (target) target->send("SetData", {v});
    };
    if (answer.isObject()) {
      editor = answer.object();
      EditCtrl({answer});
      // The editor gets its own copy, so later changes to the grid's items do not reach it.
      const Value para = platform::ACLONE(aEditPara);
      if (auto* c = dynamic_cast<kvXCell*>(editor.get())) {
        c->aPara = para;
        c->oCol = col;
        c->oBrowse = std::static_pointer_cast<kvXBrowse>(shared_from_this());
      } else {
        // An editor that is not a kvXCell is handed only the members it has.
        for (auto [name, v] : {std::pair<const char*, Value>{"aPara", para}, {"oCol", colValue}, {"oBrowse", me}})
          if (editor->hasMember(name)) editor->send(name, {v});
      }
      if (editor->hasMember("Picture") || editor->hasMethod("Picture"))
        editor->send("Picture", {col->Picture().isText() ? col->Picture() : Value()});
      if (auto w = asWindow(editor)) w->on.keyboard = col->Keyboard();
      if (auto* c = dynamic_cast<kvXCell*>(editor.get())) {
        // A library cell takes the column's link in any case, while another editor keeps a link
        // block that it already has.
        c->cellLink(link);
      } else if (editor->hasMember("dataLink") && !editor->send("dataLink").isBlock()) {
        editor->send("dataLink", {link});
      }
      inArea([&] {
        if (auto* c = dynamic_cast<kvXCell*>(editor.get())) c->cellLoad(Value());
        else editor->send("SetData");
        applyDefault(editor, answer);
        return Value();
      });
    } else {
      int type = int(col->CellEditType().numOr(0));
      if (type < 0 || type > 5) return *this;
      const bool byValueMemo = type == 0 && !current.isLogical() && col->Valtype().textOr() == "M";
      // Type 0 leaves the choice to the value: a logical gives the checkbox (3), a column of type
      // "M" the memo (2), anything else the single-line field (1). A logical value wins over the
      // column type.
      if (type == 0) type = current.isLogical() ? 3 : byValueMemo ? 2 : 1;
      const auto area = asWindow(item(aEditPara, 0).isObject() ? item(aEditPara, 0).object() : nullptr);
      auto pos = [&] {
        const Value& p = item(aEditPara, 1);
        return gui::Point{item(p, 0).numOr(0), item(p, 1).numOr(0)};
      };
      auto size = [&] {
        const Value& s = item(aEditPara, 2);
        return gui::Size{item(s, 0).numOr(0), item(s, 1).numOr(0)};
      };
      auto selectBuffer = [&](const ObjectPtr& e) {
        // A select block is evaluated at each opening and its answer replaces the column's buffer.
        // Without a block, the buffer already in the column is used.
        const Value select = col->SelectBlock();
        if (select.isBlock()) col->SelectBuffer({select.eval(Args{Value(e)})});
        return col->SelectBuffer();
      };
      const Value& prop = col->aCellProp;
      if (type == 2) {
        const std::string field = col->FieldName();
        // There is one memo window for each field: if one is already among the children it is
        // taken again and brought to the front.
        for (const auto& o : aChildObj)
          if (auto memo = std::dynamic_pointer_cast<kvXCellMemo>(o); memo && memo->FieldName() == field) {
            editor = memo;
            break;
          }
        if (editor) {
          if (byValueMemo) oEdit = editor;
          else EditCtrl({Value(editor)});
          if (auto w = asWindow(editor)) gui::SetAppFocus(w);
        } else {
          auto grid = std::static_pointer_cast<kvXBrowse>(shared_from_this());
          editor = byValueMemo ? std::make_shared<kvXCellMemo>(grid, col)
                               : std::make_shared<kvXCellMemo>(grid, col, item(prop, 0), item(prop, 1), item(prop, 2));
          EditCtrl({Value(editor)});
        }
      } else if (type == 3) {
        editor = std::make_shared<kvXCellCheckbox>(area, nullptr, pos(), size());
        EditCtrl({Value(editor)});
      } else if (type == 4) {
        // The combo reaches down over the rows below, where its list opens.
        const double extra = item(prop, 1).numOr(0);
        // The top edge stays in place while the box grows downwards: at y 200 and height 20, an
        // extra 100 gives y 100 and height 120. This has to come before pos() and size(), which
        // read the same items, and DestroyEdit repaints by the enlarged size.
        auto& s = aEditPara.items()[2].items();
        auto& p = aEditPara.items()[1].items();
        s[1] = Value(s[1].numOr(0) + extra);
        p[1] = Value(p[1].numOr(0) - extra);
        auto combo = std::make_shared<kvXCellCombo>(area, nullptr, pos(), size());
        combo->type = int(item(prop, 0).numOr(combo->type));
        combo->TransferType(Value(1));
        const Value buffer = selectBuffer(combo);
        // A buffer whose first entry is itself an array needs the other transfer type, set before
        // the items are added.
        if (buffer.isArray() && !buffer.items().empty() && buffer.items()[0].isArray()) combo->TransferType(Value(2));
        combo->AddItem(buffer);
        editor = combo;
        EditCtrl({Value(editor)});
      } else if (type == 5) {
        auto spin = std::make_shared<kvXCellSpinButton>(area, nullptr, pos(), size());
        const Value buffer = selectBuffer(spin);
        // The first two elements of the buffer are the limits; a shorter buffer sets none.
        if (buffer.isArray() && buffer.items().size() > 1) spin->SetNumLimits(buffer.items()[0], buffer.items()[1]);
        editor = spin;
        EditCtrl({Value(editor)});
      } else {
        auto sle = std::make_shared<kvXCellSLE>(area, nullptr, pos(), size());
        const Value picture = col->Picture();
        if (picture.isText() && !picture.text().empty()) sle->Picture(picture);
        if (col->Keyboard().isBlock()) sle->on.keyboard = col->Keyboard();
        sle->SelectBlock({col->SelectBlock()});
        if (col->Valtype().textOr() == "N") sle->align = 2;
        editor = sle;
        EditCtrl({Value(editor)});
      }
      auto* cell = dynamic_cast<kvXCell*>(editor.get());
      if (!cell) return *this;
      // The cell must know its parameters, column, grid and link before create and cellLoad run
      // below.
      cell->aPara = platform::ACLONE(aEditPara);
      cell->oCol = col;
      cell->oBrowse = std::static_pointer_cast<kvXBrowse>(shared_from_this());
      editor->cargo = col->cargo;
      if (auto* e = dynamic_cast<kvEdit*>(editor.get())) e->kvHelpLink = col->kvHelpLink;
      const Value write = col->WriteBlock();
      if (write.isBlock()) {
        if (auto sle = std::dynamic_pointer_cast<kvXCellSLE>(editor)) sle->WriteBlock({write});
        else if (auto memo = std::dynamic_pointer_cast<kvXCellMemo>(editor)) memo->WriteBlock({write});
      }
      cell->cellLink(link);
      // The painted cell is emptied beneath an in-cell editor. A memo has its own window and
      // leaves the cell as it is.
      if (!isMemo(editor)) ClearCell(Value(nRowPos), Value(nColPos));
      if (auto w = asWindow(editor)) w->create();
      cell->cellLoad(Value());
      ObjectPtr defaultTarget = editor;
      if (auto memo = std::dynamic_pointer_cast<kvXCellMemo>(editor)) defaultTarget = memo->Mle();
      if (defaults.isBlock()) {
        const Value v = defaults.eval(Args{me, colValue, lAppendMode ? Value() : Value(defaultTarget)});
        if (!v.isNil() && !v.isObject()) cell->cellLoad(v);
      }
    }
  }
  // Showing.
  lEditMode = true;
  if (nCursMode == 3) lRowEdit = true;
  if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(editor); d && d->getFrameState() == 1) d->setFrameState(3);
  // The column's display control would lie over the same cell, so it is hidden until DestroyEdit
  // shows it again.
  if (auto display = asWindow(item(aEditPara, 5).isObject() ? item(aEditPara, 5).object() : nullptr)) display->hide();
  if (auto memo = std::dynamic_pointer_cast<kvXCellMemo>(editor)) memo->Show();
  else if (editor->hasMethod("Show")) editor->send("Show");
  else if (auto w = asWindow(editor)) w->show();
  auto w = asWindow(editor);
  if (w) gui::SetAppFocus(w);
  // The key that started the edit is posted to the editor after it has the focus, so it arrives
  // there as its first input.
  if (keyArg.isNumber()) {
    gui::PostAppEvent(gui::ev::Keyboard, keyArg, Value(), editor);
  } else if (auto box = std::dynamic_pointer_cast<kvXCellCheckbox>(editor); box && !lQuickEdit) {
    // Selecting a logical cell flips it and writes it back at once.
    box->SetData(Value(!box->GetValue()));
    gui::PostAppEvent(gui::ev::Keyboard, Value(platform::gui::key::Enter), Value(), editor);
  }
  return *this;
}

// During an edit this is the cell being edited, which for a new record can be another row than the
// cursor's; otherwise it is the cursor cell.
Value kvXBrowse::EditRowCol() const {
  if (lEditMode && item(aEditPara, 3).isArray()) return aEditPara.items()[3];
  return Value::array({nRowPos, nColPos});
}

// ---- ending an edit

kvXBrowse& kvXBrowse::DestroyEdit(const Value& endRowArg) {
  if (!oEdit) return *this;
  const Value cellArg = item(aEditPara, 3);
  const int row = cellArg.isArray() ? int(item(cellArg, 0).numOr(nRowPos)) : nRowPos;
  const int column = cellArg.isArray() ? int(item(cellArg, 1).numOr(nColPos)) : nColPos;
  // This local pointer keeps the editor alive after EditCtrl clears oEdit. Its size and kind are
  // read now, before it is destroyed, because the repaint below depends on them.
  const ObjectPtr editor = oEdit;
  const auto w = asWindow(editor);
  const gui::Size size = w ? w->currentSize() : gui::Size{};
  const bool combo = dynamic_cast<gui::VygComboBox*>(editor.get()) != nullptr;
  // The editor's end may step up off an empty append row, which leaves append mode; the row
  // added for the append is still to be taken back.
  const bool appending = lAppendMode;
  if (w) w->destroy();
  else if (editor->hasMethod("Destroy")) editor->send("Destroy");
  EditCtrl({Value()});
  if (auto display = asWindow(item(aEditPara, 5).isObject() ? item(aEditPara, 5).object() : nullptr)) display->show();
  bool toBottom = false, refreshAll = false;
  if (nMode == 2 && appending) {
    // The row added for the append was never written: it goes again. It is the last one,
    // whatever row the cursor stands on by now.
    const bool cursorOnIt = nRecno >= nLastRec;
    if (!aData.items().empty()) aData.items().pop_back();
    nLastRec = long(aData.items().size());
    // If the cursor stood on the removed row, it has to find a new place at the bottom. If it had
    // already moved up, say to row 11 of 12, it stays there and the rows are only painted again.
    if (cursorOnIt) toBottom = true;
    else refreshAll = true;
    // The grid does not stay without rows: an emptied array gets one blank row, and the three
    // flags mark that there is no real record behind it.
    if (nLastRec == 0) {
      AppendArrayRec();
      lEOF = lBOF = lVREC = true;
    } else {
      lEOF = lBOF = lVREC = false;
    }
    if (nLastRec < nRowCount) nMaxRow = int(nLastRec);
  } else if (nMode == 2 && lVREC) {
    lVREC = false;
    toBottom = true;
  }
  // The modes end before the repaint, so that anything it calls finds the grid out of editing.
  lEditMode = lValidMode = lAppendMode = lWantAppend = false;
  // Six empty items keep the layout, so reads by index go on working and find no column.
  aEditPara = Value::array(6);
  if (EOF_() || toBottom) {
    goBottom();
  } else if (refreshAll) {
    RefreshAll();
  } else if (combo && nCellHeight > 0) {
    // A combo also covered rows below its cell: a height of 120 over cells of 20 gives 6 - 1 = 5
    // more rows, so from row 3 the rows 3 to 8 are painted, but none past nRowCount.
    const int covered = int(size.h / nCellHeight) - 1;
    Draw(Value::array({row, std::min(row + std::max(covered, 0), nRowCount)}), Value::array({column, column}),
         Value(0), Value(2));
  } else {
    Draw(Value::array({row, row}), Value::array({column, column}), Value(0), Value(2));
  }
  if (nCursMode == 3) nActRowEdit = nRowPos;
  if (aGoRowPos.isArray()) {
    // A row change put off during the edit is made now. The request is cleared before SetRowPos,
    // so it cannot be carried out a second time from within that call.
    const Value target = aGoRowPos;
    aGoRowPos = Value();
    SetRowPos(target);
  }
  // Row editing goes on to further cells unless the caller ends it with a logical true.
  if (endRowArg.isLogical() && endRowArg.logical()) lRowEdit = false;
  return *this;
}

// ---- by-name methods

void kvXBrowse::editMethods(platform::ClassDef& def) {
  using platform::MessageFn;
  auto g = [](Object& o) -> kvXBrowse& { return dynamic_cast<kvXBrowse&>(o); };
  // Methods without a result of their own return the grid, so calls by name can be chained.
  auto me = [g](Object& o) { return g(o).self(); };
  using Prop = Value (kvXBrowse::*)(const Args&);
  // These methods share one signature, so a single loop registers them. EnableEdit and
  // QuickCellEdit are second names for methods in the same table.
  for (auto [name, fn] : {std::pair<const char*, Prop>{"EnableColMove", &kvXBrowse::EnableColMove},
                          {"EnableColResize", &kvXBrowse::EnableColResize},
                          {"EnableRowBreak", &kvXBrowse::EnableRowBreak},
                          {"EnableCellEdit", &kvXBrowse::EnableCellEdit},
                          {"EnableEdit", &kvXBrowse::EnableCellEdit},
                          {"StopEdit", &kvXBrowse::StopEdit},
                          {"QuickEdit", &kvXBrowse::QuickEdit},
                          {"QuickCellEdit", &kvXBrowse::QuickEdit},
                          {"IsAppendMode", &kvXBrowse::IsAppendMode},
                          {"PreAppendBlock", &kvXBrowse::PreAppendBlock},
                          {"PostAppendBlock", &kvXBrowse::PostAppendBlock},
                          {"EditCtrl", &kvXBrowse::EditCtrl}})
    def.method(name, MessageFn([g, fn](Object& o, const Args& a) { return (g(o).*fn)(a); }));
  def.method("SetQuickEdit", MessageFn([g](Object& o, const Args& a) { return g(o).SetQuickEdit(a[0]); }))
      .method("Append", MessageFn([g, me](Object& o, const Args& a) { return g(o).Append(a[0]), me(o); }))
      .method("AppendEx", MessageFn([g, me](Object& o, const Args&) { return g(o).AppendEx(), me(o); }))
      .method("Edit", MessageFn([g, me](Object& o, const Args& a) { return g(o).Edit(a[0]), me(o); }))
      .method("Pos4Edit", MessageFn([g](Object& o, const Args& a) {
                return Value(g(o).Pos4Edit(int(a[0].numOr(0)), a[1]));
              }))
      .method("PrepCellEdit", MessageFn([g](Object& o, const Args& a) {
                return Value(g(o).PrepCellEdit(a[0], a[1], a[2].logicalOr(false)));
              }))
      .method("DoCellEdit", MessageFn([g, me](Object& o, const Args& a) { return g(o).DoCellEdit(a[0]), me(o); }))
      .method("DestroyEdit", MessageFn([g, me](Object& o, const Args& a) { return g(o).DestroyEdit(a[0]), me(o); }))
      .method("EditRowCol", MessageFn([g](Object& o, const Args&) { return g(o).EditRowCol(); }))
      .method("RefreshCurrent", MessageFn([g, me](Object& o, const Args& a) { return g(o).RefreshCurrent(a[0]), me(o); }))
      .method("RefreshCell", MessageFn([g, me](Object& o, const Args& a) { return g(o).RefreshCell(a[0], a[1]), me(o); }))
      .member("lValidMode", MessageFn([g](Object& o, const Args& a) {
                Value before(g(o).lValidMode);
                if (a.count() > 0 && a[0].isLogical()) g(o).lValidMode = a[0].logical();
                return before;
              }))
      .member("aEditPara", MessageFn([g](Object& o, const Args&) { return g(o).aEditPara; }));
}

}  // namespace vexa2::xgrid
