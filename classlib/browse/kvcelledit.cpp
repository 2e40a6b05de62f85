// The classic browse's in-cell editors and the end of a cell edit (validation and write-back).

#include "classlib/browse/kvcelledit.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/browse/browse_util.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/browse/kvcolproperty.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/dbserver/dbserver.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/dataref.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
namespace key = platform::gui::key;

namespace {

constexpr int kShiftTab = key::ShiftFlag + key::Tab;

bool refused(const Value& v) { return v.isLogical() && !v.logical(); }

void dropKeys() { gui::REMOVEEVENT({gui::ev::Keyboard}); }

Value objectArg(const ObjectPtr& o) { return o ? Value(o) : Value(); }

}  // namespace

// ---- shared editor behaviour

void kvCellEditor::cancelEdit(gui::Window& self) {
  auto b = browse();
  dropKeys();
  if (oCol && oCol->Property()) {
    const Value close = oCol->Property()->CloseEdit();
    if (close.isBlock())
      close.eval(Args{objectArg(b), objectArg(oCol), Value(self.shared_from_this()), Value(0)});
  }
  if (!b) return;
  gui::SetAppFocus(b);
  b->DestroyEdit();
}

bool kvCellEditor::endingKey(gui::Window& self, int k, bool arrowsEnd) {
  const bool ends = k == key::Enter || k == key::Tab || k == kShiftTab ||
                    (arrowsEnd && (k == key::Up || k == key::Down || k == key::PgUp || k == key::PgDn));
  if (ends) {
    if (auto b = browse()) HANDLESTOPEDIT(k, self.shared_from_this(), *b, oCol);
    return true;
  }
  if (k == key::Esc) {
    cancelEdit(self);
    return true;
  }
  return false;
}

void kvCellEditor::runXKeyboard(gui::Window& self, int k) {
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(k), Value(), Value(self.shared_from_this())});
}

bool kvCellEditor::cellEvent(gui::Window& self, int code, bool rightClickEnds, bool dropKeysOnRefusal,
                             bool selectMode) {
  if (self.Status() != 1) return true;
  auto b = browse();
  switch (code) {
    case gui::ev::SetInputFocus:
      if (b) gui::PostAppEvent(bev::FocusFrame, Value(), Value(), b);
      break;
    case gui::ev::Keyboard:
      if (self.on.keyboard) {
        bXKeyboard = self.on.keyboard.block;
        self.on.keyboard = Value();
      }
      break;
    case gui::ev::RbDown:
      if (!rightClickEnds || !b) break;
      {
        auto keep = self.shared_from_this();
        if (!ENDCELLEDIT(keep, *b, oCol)) {
          if (dropKeysOnRefusal) dropKeys();
          return true;
        }
        b->RefreshCurrent();
        gui::SetAppFocus(b);
      }
      return true;
    case gui::ev::KillInputFocus:
      if (b && !b->lValidMode && !selectMode) {
        auto keep = self.shared_from_this();
        HANDLESTOPEDIT(0, keep, *b, oCol);
        return self.Status() != 1;
      }
      break;
    default:
      break;
  }
  return false;
}

// ---- entry field

kvCellSLE::kvCellSLE(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                     bool visible)
    : kvSLE(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  // A write through the field's own write block (its context menu) ends the edit as Enter.
  WriteBlock(Args{Value::block([this](const Args&) {
    gui::PostAppEvent(gui::ev::Keyboard, Value(key::Enter), Value(), shared_from_this());
    return Value();
  })});
}

gui::Window& kvCellSLE::create() {
  kvSLE::create();
  std::string font = oCol ? oCol->SetFontCompoundName() : std::string();
  if (font.empty())
    if (auto b = browse()) font = b->SetFontCompoundName();
  if (!font.empty()) setFontCompoundName(font);
  return *this;
}

void kvCellSLE::keyboard(int k) {
  if (endingKey(*this, k, true)) return;
  kvSLE::keyboard(k);
  runXKeyboard(*this, k);
}

void kvCellSLE::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == gui::ev::RbDown) {
    kvSLE::handleEvent(code, mp1, mp2);
    return;
  }
  if (cellEvent(*this, code, false, false, IsSelectMode())) return;
  kvSLE::handleEvent(code, mp1, mp2);
}

// ---- check box

void kvCellCheckBox::Keyboard(int k) {
  if (endingKey(*this, k, true)) return;
  kvCheckBox::Keyboard(k);
  runXKeyboard(*this, k);
}

void kvCellCheckBox::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (cellEvent(*this, code, true, false)) return;
  kvCheckBox::handleEvent(code, mp1, mp2);
}

// ---- combo box

void kvCellCombo::keyboard(int k) {
  if (endingKey(*this, k, false)) return;
  kvComboBox::keyboard(k);
  runXKeyboard(*this, k);
}

void kvCellCombo::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (cellEvent(*this, code, true, true)) return;
  kvComboBox::handleEvent(code, mp1, mp2);
}

// ---- spin button

void kvCellSpinButton::keyboard(int k) {
  if (endingKey(*this, k, false)) return;
  kvSpinButton::keyboard(k);
  runXKeyboard(*this, k);
}

void kvCellSpinButton::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (cellEvent(*this, code, true, true)) return;
  kvSpinButton::handleEvent(code, mp1, mp2);
}

// ---- class tables

#define CELL_CLASS(Cls, Name, Base, Fn)                                                              \
  const platform::ClassInfo& Cls::staticClassInfo() {                                               \
    static const platform::ClassInfo& info = platform::ClassDef(Name, {&Base::staticClassInfo()}).done(); \
    return info;                                                                                    \
  }                                                                                                 \
  const platform::ClassInfo& Fn() { return Cls::staticClassInfo(); }

CELL_CLASS(kvCellSLE, "kvCellSLE", kvSLE, KVCELLSLE)
CELL_CLASS(kvCellCheckBox, "kvCellCheckbox", kvCheckBox, KVCELLCHECKBOX)
CELL_CLASS(kvCellCombo, "kvCellCombo", kvComboBox, KVCELLCOMBO)
CELL_CLASS(kvCellSpinButton, "kvCellSpinButton", kvSpinButton, KVCELLSPINBUTTON)
#undef CELL_CLASS

// ---- the end of an edit

void setCellLink(gui::Window& editor, const Value& link) {
  editor.on.dataLink = link;
  if (auto* ref = dynamic_cast<gui::DataRef*>(&editor)) ref->dataLink = link;
}

Value cellGetData(const ObjectPtr& editor) {
  if (auto* sle = dynamic_cast<kvSLE*>(editor.get())) return sle->GetData();
  if (auto* box = dynamic_cast<kvCheckBox*>(editor.get())) return Value(box->GetData());
  if (auto* combo = dynamic_cast<kvComboBox*>(editor.get())) return combo->GetData();
  if (auto* spin = dynamic_cast<kvSpinButton*>(editor.get())) return spin->GetData();
  if (editor && editor->hasMethod("getData")) return editor->send("getData");
  return Value();
}

bool HANDLESTOPEDIT(int k, const ObjectPtr& editor, kvBrowse& b, const std::shared_ptr<kvColumn>& column) {
  auto keep = std::static_pointer_cast<kvBrowse>(b.shared_from_this());
  if (!ENDCELLEDIT(editor, b, column)) {
    dropKeys();
    return false;
  }
  dropKeys();
  if (column && column->Property()) {
    const Value close = column->Property()->CloseEdit();
    if (close.isBlock()) close.eval(Args{Value(keep), objectArg(column), objectArg(editor), Value(k == 0 ? 1 : 2)});
  }
  b.RefreshCurrent();
  gui::SetAppFocus(keep);
  if (k == key::Enter || k == key::Tab) {
    if (b.QuickCellEdit()) {
      b.Edit(Value(1));
    } else if (b.colPos() < b.colCount()) {
      b.right();
      b.RefreshCurrent();
    }
  } else if (k == kShiftTab) {
    b.left();
    b.RefreshCurrent();
    if (b.QuickCellEdit()) b.Edit();
  } else if (k != 0) {
    gui::PostAppEvent(gui::ev::Keyboard, Value(k), Value(), keep);
  }
  return true;
}

bool ENDCELLEDIT(const ObjectPtr& editor, kvBrowse& b, const std::shared_ptr<kvColumn>& column) {
  if (!column) return true;
  auto keep = std::static_pointer_cast<kvBrowse>(b.shared_from_this());
  auto prop = column->Property();
  if (!prop) return true;
  const Args args{Value(keep), objectArg(column), objectArg(editor)};
  const Value postValidate = prop->PostValidate();
  if (postValidate.isBlock()) {
    b.lValidMode = true;
    if (refused(postValidate.eval(args))) return false;
  }
  const Value write = prop->WriteBlock();
  const Value postWrite = prop->PostWriteBlock();
  const auto afterWrite = [&] {
    if (postWrite.isBlock()) postWrite.eval(args);
  };
  if (write.isBlock()) {
    if (refused(write.eval(args))) return false;
    afterWrite();
  } else {
    if (b.Mode() == 1) {
      auto* server = dynamic_cast<kvDbServer*>(b.oServer.get());
      const int area = b.dbSelect();
      long record = b.Recno();
      if (b.IsAppendMode()) {
        bool appended;
        if (server) {
          appended = server->Append();
        } else {
          InArea in(area);
          // No lock retry and no failure box: the record appears, or the edit ends unwritten.
          appended = appendedBlank();
        }
        if (appended) {
          cellGetData(editor);
          afterWrite();
        }
        b.IsAppendMode(Value(false));
        if (server) {
          server->Unlock();
          server->Commit();
          server->Skip(0);
        } else {
          InArea in(area);
          db::DBUNLOCK();
          db::DBCOMMIT();
          db::DBSKIP(0);
        }
      } else {
        bool locked;
        if (server) {
          locked = server->RecLock(record);
        } else {
          InArea in(area);
          locked = DBRECLOCK(record);
        }
        if (locked) {
          cellGetData(editor);
          afterWrite();
          if (server) {
            server->Unlock();
            server->Commit();
            server->Skip(0);
          } else {
            InArea in(area);
            db::DBRUNLOCK(record);
            db::DBCOMMIT();
            db::DBSKIP(0);
          }
        }
      }
      // A written key field may move the row within the order.
      const std::string field = platform::UPPER(prop->FieldName());
      std::string keyExpr;
      if (!field.empty()) {
        if (server) {
          keyExpr = server->IndexKey();
        } else {
          InArea in(area);
          keyExpr = db::INDEXKEY(0);
        }
      }
      if (!field.empty() && platform::UPPER(keyExpr).find(field) != std::string::npos) {
        record = b.Recno();
        b.RefreshAll();
        b.forceStable();
        if (b.Recno() != record) {
          for (int r = b.rowPos(); r <= b.rowCount(); ++r) {
            b.Down();
            b.forceStable();
            if (b.Recno() == record) break;
          }
        }
      } else {
        b.RefreshCurrent();
      }
    } else if (b.Mode() == 2) {
      cellGetData(editor);
      afterWrite();
      b.RefreshCurrent();
    }
    b.SetChangeState(Value(true));
  }
  column->drawRow(b.rowPos(), true);
  b.IsAppendMode(Value(false));
  b.DestroyEdit();
  return true;
}

}  // namespace vexa2
