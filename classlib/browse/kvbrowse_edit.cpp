// kvBrowse: cell editing (the switches, the cell-edit request, the cursor moves of quick
// edit, opening the editor that fits the cell, closing it), appending rows, the change flag.

#include "classlib/appsvc/objhelpers.h"
#include "classlib/browse/browse_util.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/browse/kvcelledit.h"
#include "classlib/browse/kvcolproperty.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/statics/kvcellmemo.h"
#include "classlib/sysutil/convert.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/text/strings.h"
#include "platform/time/date.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

std::shared_ptr<kvColumn> kvColumnOf(const gui::ColumnPtr& c) { return std::dynamic_pointer_cast<kvColumn>(c); }

bool editable(const gui::ColumnPtr& c) {
  auto k = kvColumnOf(c);
  return k && k->Property() && k->Property()->EnableEdit();
}

// An empty value of a column structure {name, type, length, decimals}.
Value emptyOf(const Value& structure) {
  const std::string type = arrayItem(structure, 2).textOr();
  const int decimals = int(arrayItem(structure, 4).numOr(0));
  if (type == "N") return Value::number(0, 0, decimals);
  if (type == "L") return Value(false);
  if (type == "D") return Value(platform::Date());
  return Value(std::string(std::size_t(std::max(0.0, arrayItem(structure, 3).numOr(0))), ' '));
}

// An empty value of the same type as v.
Value emptyLike(const Value& v) {
  if (v.isText()) return Value(std::string(platform::LEN(v.text()), ' '));
  if (v.isNumber()) return Value(0);
  if (v.isLogical()) return Value(false);
  if (v.isDate()) return Value(platform::Date());
  return Value();
}

}  // namespace

// ---- switches

bool kvBrowse::EnableCellEdit(const Value& on) {
  const bool before = lCelledit;
  if (on.isLogical()) lCelledit = on.logical();
  return before;
}

bool kvBrowse::QuickEdit(const Value& on) {
  const bool before = lQuickEdit;
  if (on.isLogical()) {
    lQuickEdit = on.logical();
    lCelledit = true;
  }
  return before;
}

bool kvBrowse::StopCellEdit(const Value& on) {
  const bool before = lStopEdit;
  if (on.isLogical()) lStopEdit = on.logical();
  return before;
}

bool kvBrowse::EnableAppend(const Value& on) {
  const bool before = lEnableAppend;
  if (on.isLogical()) lEnableAppend = on.logical();
  return before;
}

bool kvBrowse::IsAppendMode(const Value& on) {
  const bool before = lAppendMode;
  if (on.isLogical()) lAppendMode = on.logical();
  return before;
}

Value kvBrowse::PreAppendBlock(const Value& block) { return assignBlockSlot(bPreAppend, block, false); }
Value kvBrowse::PostAppendBlock(const Value& block) { return assignBlockSlot(bPostAppend, block, false); }

// ---- the cell-edit request and the cursor

Value kvBrowse::PrepCellEdit(int row, int column) {
  if (cursorMode != 2 || row != rowPos() || lStopEdit) return Value::array();
  auto c = GetColumn(column);
  if (!editable(c)) return Value::array();
  const Value rect = c->CellRect(row);
  if (!rect.isArray() || rect.items().size() < 4) return Value::array();
  const double x1 = arrayItem(rect, 1).num(), y1 = arrayItem(rect, 2).num();
  const double x2 = arrayItem(rect, 3).num(), y2 = arrayItem(rect, 4).num();
  return Value::array({Value(c->DataArea()), Value::array({x1, y1}), Value::array({x2 - x1, y2 - y1}),
                       Value::array({row, column}), Value(std::static_pointer_cast<Object>(c))});
}

bool kvBrowse::isLastRow() {
  if (lEnableAppend) return false;
  if (auto* s = dynamic_cast<kvDbServer*>(oServer.get())) {
    s->SuspendNotifications();
    const long kept = s->Recno();
    s->Skip(1);
    const bool last = s->Eof();
    s->Goto(kept);
    s->ResetNotifications();
    return last;
  }
  if (nMode == 1 && nDBF > 0) {
    InArea in(nDBF);
    db::DBSUSPENDNOTIFICATIONS();
    const long kept = db::RECNO();
    db::DBSKIP(1);
    const bool last = db::DBEOF();
    db::DBGOTO(kept);
    db::DBRESETNOTIFICATIONS();
    return last;
  }
  return nRecno >= nLastRec;
}

bool kvBrowse::Pos4Edit(int mode, int offset) {
  bool found = false;
  int skipped = 0;
  if (mode == 1 && lQuickEdit) {
    deHilite();
    firstCol();
    forceStable();
    const int count = colCount();
    for (int i = 1; i <= count; ++i) {
      auto c = GetColumn(i);
      if (!kvColumnOf(c)) {
        ++skipped;
        continue;
      }
      if (editable(c)) {
        found = true;
        break;
      }
      ++skipped;
    }
    if (!found) {
      firstCol();
    } else {
      RefreshCurrent();
      for (int i = 0; i < skipped; ++i) right();
    }
  } else if (mode == 2 && lQuickEdit && lCelledit) {
    Edit();
  } else if (mode == 3 && lQuickEdit && lCelledit) {
    const int count = colCount();
    for (int i = colPos() + offset; i <= count; ++i) {
      auto c = GetColumn(i);
      if (!kvColumnOf(c)) break;
      if (editable(c)) {
        found = true;
        break;
      }
      ++skipped;
    }
    if (found) {
      skipped += offset;
      RefreshCurrent();
      for (int i = 0; i < skipped; ++i) right();
    } else if (!isLastRow()) {
      Down();
      forceStable();
      if (!lWantAppend) {
        firstCol();
        found = Pos4Edit(1, 1);
      }
    }
  }
  return found;
}

kvBrowse& kvBrowse::Edit(const Value& offset) {
  gui::PostAppEvent(bev::EditRequest, Value(offset.isNumber() ? offset.num() : 0.0), Value(), shared_from_this());
  return *this;
}

kvBrowse& kvBrowse::DestroyEdit() {
  if (!oEdit) return *this;
  auto editor = oEdit;
  oEdit.reset();
  lEditMode = false;
  if (auto w = asWindow(editor)) w->destroy();
  else editor->send("Destroy");
  RefreshCurrent();
  return *this;
}

// ---- opening an editor

bool kvBrowse::OpenEditor(const Value& request, const Value& key) {
  auto keep = self();
  gui::REMOVEEVENT({gui::ev::Keyboard});
  lValidMode = false;
  if (nMode == 1 && !lAppendMode && sourceEof()) return false;
  const Value colValue = arrayItem(request, 5);
  auto column = colValue.isObject() ? std::dynamic_pointer_cast<kvColumn>(colValue.object()) : nullptr;
  std::shared_ptr<kvColProperty> prop;
  if (column) prop = column->Property();
  else if (auto plain = colValue.isObject() ? std::dynamic_pointer_cast<gui::VygColumn>(colValue.object()) : nullptr)
    prop = plain->cargo.isObject() ? std::dynamic_pointer_cast<kvColProperty>(plain->cargo.object()) : nullptr;
  if (!prop) return false;
  const Value value = prop->DataLink().isBlock() ? prop->DataLink().eval() : (column ? column->setData() : Value());
  const Value link = prop->DataLink().isBlock() ? prop->DataLink() : (column ? column->dataLink : Value());

  if (oEdit && oEdit->Status() != 2) {
    auto* editor = dynamic_cast<kvCellEditor*>(oEdit.get());
    auto* memo = dynamic_cast<kvCellMemo*>(oEdit.get());
    const auto editorColumn = editor ? editor->oCol : memo ? memo->oCol : nullptr;
    if (editorColumn != column) {
      if (!memo) DestroyEdit();
    } else {
      if (memo) memo->setData();
      else oEdit->send("SetData");
      lEditMode = true;
      nEditCol = colPos();
      if (auto w = asWindow(oEdit)) {
        w->show();
        gui::SetAppFocus(w);
      }
      if (key.isNumber()) gui::PostAppEvent(gui::ev::Keyboard, key, Value(), oEdit);
      return true;
    }
  }

  const Value parentArea = arrayItem(request, 1);
  const gui::WindowPtr parentWindow = parentArea.isObject() ? asWindow(parentArea.object()) : nullptr;
  gui::Point pos{arrayItem(arrayItem(request, 2), 1).numOr(0), arrayItem(arrayItem(request, 2), 2).numOr(0)};
  gui::Size size{arrayItem(arrayItem(request, 3), 1).numOr(0), arrayItem(arrayItem(request, 3), 2).numOr(0)};
  const Value colArg = column ? Value(std::static_pointer_cast<Object>(column)) : colValue;

  Value pre;
  if (prop->PreValidate().isBlock()) {
    InArea in(nMode == 1 ? dbSelect() : 0);
    pre = prop->PreValidate().eval(
        Args{Value(keep), colArg, arrayItem(request, 2), arrayItem(request, 3), arrayItem(request, 1)});
    if (pre.isLogical() && !pre.logical()) return false;
  }

  const Value requestCopy = [&] {
    Value c = Value::array();
    c.items() = request.items();
    return c;
  }();
  const auto findMemo = [&]() -> std::shared_ptr<kvCellMemo> {
    for (const Value& child : aChildObj.items()) {
      auto m = child.isObject() ? std::dynamic_pointer_cast<kvCellMemo>(child.object()) : nullptr;
      if (m && m->FieldName() == prop->FieldName()) return m;
    }
    return nullptr;
  };
  std::shared_ptr<kvCellMemo> memo;
  ObjectPtr made;
  if (pre.isObject()) {
    made = pre.object();
    if (auto* e = dynamic_cast<kvCellEditor*>(made.get())) {
      e->aPara = requestCopy;
      e->oCol = column;
      e->oBrowse = keep;
    }
    if ((made->hasMember("Picture") || made->hasMethod("Picture")) && prop->Picture().isText())
      made->send("Picture", {prop->Picture()});
    if (auto w = asWindow(made)) {
      w->on.keyboard = prop->Keyboard();
      setCellLink(*w, link);
    }
    made->send("SetData");
    if (prop->DefaultValue().isBlock()) {
      InArea in(nMode == 1 ? dbSelect() : 0);
      prop->DefaultValue().eval(Args{Value(keep), colArg, Value(made)});
    }
    oEdit = made;
  } else {
    int type = prop->CellTypeValue();
    if (type == 0) type = value.isLogical() ? 3 : prop->Valtype() == "M" ? 2 : 1;
    const auto entryField = [&] {
      auto sle = std::make_shared<kvCellSLE>(parentWindow, nullptr, pos, size);
      const Value picture = prop->Picture();
      if (!(picture.isText() && picture.text().empty())) sle->Picture(picture);
      sle->on.keyboard = prop->Keyboard();
      sle->SelectBlock(Args{prop->SelectBlock()});
      return sle;
    };
    std::shared_ptr<gui::Window> editor;
    switch (type) {
      case 2:
        memo = findMemo();
        if (memo) {
          gui::SetAppFocus(memo);
        } else {
          memo = std::make_shared<kvCellMemo>(keep, prop, prop->CellTypeValue() == 2 ? prop->aMleSize : Value());
        }
        editor = memo;
        break;
      case 3:
        editor = std::make_shared<kvCellCheckBox>(parentWindow, nullptr, pos, size);
        break;
      case 4: {
        size.h += prop->nCmbHeight;
        pos.y -= prop->nCmbHeight;
        auto combo = std::make_shared<kvCellCombo>(parentWindow, nullptr, pos, size);
        combo->type = prop->nCmbType;
        const Value items = prop->SelectBuffer();
        combo->TransferType(Value(!items.items().empty() && items.items()[0].isArray() ? 2 : 1));
        combo->AddItem(items);
        editor = combo;
        break;
      }
      case 5: {
        auto spin = std::make_shared<kvCellSpinButton>(parentWindow, nullptr, pos, size);
        const Value limits = prop->SelectBuffer();
        if (limits.items().size() > 1) spin->SetNumLimits(limits.items()[0], limits.items()[1]);
        editor = spin;
        break;
      }
      default:
        editor = entryField();
        break;
    }
    if (auto* e = dynamic_cast<kvCellEditor*>(editor.get())) {
      e->aPara = requestCopy;
      e->oCol = column;
      e->oBrowse = keep;
      editor->cargo = prop->Cargo;
      if (auto* edit = dynamic_cast<kvEdit*>(editor.get())) edit->kvHelpLink = prop->kvHelpLink;
      if (auto* sle = dynamic_cast<kvCellSLE*>(editor.get()); sle && prop->WriteBlock().isBlock())
        sle->WriteBlock(Args{prop->WriteBlock()});
      setCellLink(*editor, link);
      editor->create();
      editor->send("SetData");
    } else if (memo) {
      memo->aPara = requestCopy;
      memo->oCol = column;
      memo->oBrowse = keep;
      memo->Cargo = prop->Cargo;
      memo->kvHelpLink = prop->kvHelpLink;
      memo->WriteBlock(Args{prop->WriteBlock()});
      memo->DataLink(Args{link});
      memo->create();
      memo->setData();
    }
    if (prop->DefaultValue().isBlock()) {
      const Value third = memo ? objectValue(memo->Mle()) : Value(std::static_pointer_cast<Object>(editor));
      prop->DefaultValue().eval(Args{Value(keep), colArg, third});
    }
    oEdit = editor;
  }
  lEditMode = true;
  if (auto dlg = std::dynamic_pointer_cast<gui::VygDialog>(oEdit); dlg && dlg->getFrameState() == 1)
    dlg->setFrameState(3);
  nEditCol = colPos();
  if (auto w = asWindow(oEdit)) {
    if (memo) memo->Show();
    else w->show();
    gui::SetAppFocus(w);
  }
  if (key.isNumber()) gui::PostAppEvent(gui::ev::Keyboard, key, Value(), oEdit);
  return true;
}

bool kvBrowse::sourceEof() const {
  if (auto* s = dynamic_cast<kvDbServer*>(oServer.get())) return s->Eof();
  if (oServer || nDBF <= 0) return false;
  InArea in(nDBF);
  return db::DBEOF();
}

// ---- append

Value kvBrowse::newArrayElement() {
  const auto& rows = aData.items();
  Value element;
  if (!rows.empty() && rows[0].isArray()) {
    element = Value::array(rows[0].items().size());
    for (std::size_t i = 0; i < rows[0].items().size(); ++i) element.items()[i] = emptyLike(rows[0].items()[i]);
    for (int i = 1; i <= colCount(); ++i) {
      auto c = kvColumnOf(GetColumn(i));
      if (!c || !c->Property()) continue;
      const std::size_t at = std::size_t(std::max(0.0, c->Property()->FieldPos().numOr(0)));
      if (at >= 1 && at <= element.items().size()) element.items()[at - 1] = emptyOf(c->Property()->ColStruct());
    }
    return element;
  }
  // A first row of an empty array whose rows are arrays (its columns show elements of a
  // row): an array up to the highest element a column shows.
  auto first = kvColumnOf(GetColumn(1));
  if (rows.empty() && lRowArrays) {
    std::size_t widest = 0;
    for (int i = 1; i <= colCount(); ++i)
      if (auto c = kvColumnOf(GetColumn(i)); c && c->Property())
        widest = std::max(widest, std::size_t(std::max(0.0, c->Property()->FieldPos().numOr(0))));
    element = Value::array(widest);
    for (int i = 1; i <= colCount(); ++i) {
      auto c = kvColumnOf(GetColumn(i));
      if (!c || !c->Property()) continue;
      const std::size_t at = std::size_t(std::max(0.0, c->Property()->FieldPos().numOr(0)));
      if (at >= 1) element.items()[at - 1] = emptyOf(c->Property()->ColStruct());
    }
    return element;
  }
  return first && first->Property() ? emptyOf(first->Property()->ColStruct()) : Value();
}

kvBrowse& kvBrowse::Append(const Value& refresh) {
  if (bPreAppend.isBlock() && lEvalPreAppend &&
      !bPreAppend.eval(Args{Value(shared_from_this()), Value(1)}).logicalOr(false))
    return *this;
  lEvalPreAppend = false;
  const bool redraw = refresh.isLogical() ? refresh.logical() : true;
  if (auto* s = dynamic_cast<kvDbServer*>(oServer.get())) {
    s->Append();
    if (redraw) {
      RefreshAll();
      s->Goto(s->Recno());
    }
  } else if (!oServer && nDBF > 0) {
    {
      InArea in(nDBF);
      db::DBAPPEND();
    }
    if (redraw) {
      RefreshAll();
      Goto(Recno());
    }
  } else if (nMode == 2) {
    aData.items().push_back(newArrayElement());
    const long n = long(aData.items().size());
    nLastRec = n;
    if (redraw) {
      nRecno = n;
      Goto(n);
      RefreshAll();
    }
  }
  lEvalPreAppend = true;
  return *this;
}

kvBrowse& kvBrowse::AppendEx() {
  const Value connection = ConnectDB();
  if (bPreAppend.isBlock() && !lWantAppend &&
      !bPreAppend.eval(Args{Value(shared_from_this()), Value(1)}).logicalOr(false)) {
    lWantAppend = false;
    return *this;
  }
  lEvalPreAppend = false;
  lWantAppend = false;
  GoBottom();
  forceStable();
  Pos4Edit(1);
  lForceAppend = true;
  Down();
  RefreshAll();
  if (nMode == 1 && !sourceEof()) {
    Down();
    RefreshAll();
  }
  lForceAppend = false;
  lEvalPreAppend = true;
  Pos4Edit(2);
  (void)connection;
  return *this;
}

// ---- change state

kvBrowse& kvBrowse::SetChangeState(const Value& changedArg) {
  const bool changed = changedArg.isLogical() && changedArg.logical();
  auto p = GetParent();
  if (p && p->hasMethod("SetChangeState") && lNotify && changed)
    p->send("SetChangeState", {Value(1), Value(), Value(shared_from_this())});
  if (changed) changed_ = true;
  return *this;
}

bool kvBrowse::Changed(const Value& changedArg) {
  if (changedArg.isLogical()) changed_ = changedArg.logical();
  return changed_;
}

}  // namespace vexa2
