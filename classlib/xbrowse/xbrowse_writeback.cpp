// The end of an in-cell edit: the leaving key decides whether the edit may end and where the
// cursor goes next; the writer validates the value and writes it into the grid's source.
// A table record is written under its lock only when the value changed (or a write is
// forced) and released and committed right after; a new record is appended only when its
// first value is written. An array row is written on every end.

#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/xbrowse/kvxcell.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xbrowse/xbrowse_util.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
namespace key = platform::gui::key;

namespace {

// How many further tries the writer gives a record another workstation holds before the
// lock routine gives up with its message; without a limit the grid would wait for ever.
constexpr long LockTries = 10;

bool refused(const Value& v) { return v.isLogical() && !v.logical(); }

Value asValue(const ObjectPtr& o) { return o ? Value(o) : Value(); }

// The editor's side, for the library's editors and for a caller's own editor by name.
bool editorChanged(const ObjectPtr& e) {
  if (auto* c = dynamic_cast<kvXCell*>(e.get())) return c->cellChanged();
  return e && e->hasMethod("changed") && e->send("changed").logicalOr(false);
}

bool editorForceWrite(const ObjectPtr& e) {
  if (auto* k = dynamic_cast<kvEdit*>(e.get())) return k->lForceWrite;
  return e && e->hasMethod("ForceWrite") && e->send("ForceWrite").logicalOr(false);
}

void editorWrite(const ObjectPtr& e) {
  if (auto* c = dynamic_cast<kvXCell*>(e.get())) return c->cellWrite();
  if (e && e->hasMethod("getData")) e->send("getData");
}

void runBlock(const Value& block, const Args& args) {
  if (block.isBlock()) block.eval(args);
}

// The record operations of the writer, on the grid's server or in its work area.
class Source {
 public:
  explicit Source(kvXBrowse& g) : area_(g.dbSelect()) {
    const Value s = g.Server();
    if (s.isObject()) server_ = std::dynamic_pointer_cast<kvDbServer>(s.object());
  }
  bool append() {
    if (server_) return server_->RecAppend();
    db::AreaSelect sel(area_);
    return DBRECAPPEND();
  }
  long recno() {
    if (server_) return server_->Recno();
    db::AreaSelect sel(area_);
    return db::RECNO();
  }
  void keepLocked(long record) {
    if (server_) {
      if (!server_->IsLocked()) server_->RLock(record);
      return;
    }
    db::AreaSelect sel(area_);
    if (!ISLOCKED()) db::DBRLOCK(record);
  }
  bool lock(long record) {
    if (server_) return server_->RecLock(record, LockTries);
    db::AreaSelect sel(area_);
    return DBRECLOCK(record, LockTries);
  }
  // Unlock, commit and read the record again.
  void release(long record) {
    if (server_) {
      server_->Unlock(record);
      server_->Commit();
      server_->Skip(0);
      return;
    }
    db::AreaSelect sel(area_);
    db::DBRUNLOCK(record);
    db::DBCOMMIT();
    db::DBSKIP(0);
  }
  std::string indexKey() {
    if (server_) return server_->IndexKey();
    db::AreaSelect sel(area_);
    return db::INDEXKEY();
  }

 private:
  std::shared_ptr<kvDbServer> server_;
  int area_ = 0;
};

}  // namespace

bool LockCellRecord(kvXBrowse& grid, long record) { return Source(grid).lock(record); }
void ReleaseCellRecord(kvXBrowse& grid, long record) { Source(grid).release(record); }

bool ENDCELLEDIT(const ObjectPtr& editor, kvXBrowse& g, const std::shared_ptr<kvXColumn>& col, std::optional<int> k) {
  if (!col) return false;
  const Value me(std::static_pointer_cast<platform::Object>(g.shared_from_this()));
  const Args blockArgs{me, Value(std::static_pointer_cast<platform::Object>(col)), asValue(editor)};
  // A message box of the validation, or of a lock that waits, takes the focus: the editor
  // losing it must not start a second end of the edit meanwhile.
  FlagScope validating(g.lValidMode);
  const Value postValidate = col->PostValidate();
  if (postValidate.isBlock() && refused(postValidate.eval(blockArgs))) return false;
  bool standard = false, changed = false;
  const Value writeBlock = col->WriteBlock();
  if (writeBlock.isBlock()) {
    if (refused(writeBlock.eval(blockArgs))) return false;
    runBlock(col->PostWriteBlock(), blockArgs);
  } else {
    standard = true;
    changed = editorChanged(editor) || editorForceWrite(editor);
    const bool append = g.IsAppendMode();
    if (g.Mode() == 1 && (changed || append)) {
      Source src(g);
      long record = 0;
      if (append) {
        if (!src.append()) return false;
        record = src.recno();
        src.keepLocked(record);
        g.CheckAppendPos(g.EditRowCol(), Value(record));
        runBlock(g.PostAppendBlock(), Args{me, Value(1)});
        g.SetDefaultValues(blockArgs[1], blockArgs[2]);
        editorWrite(editor);
        runBlock(col->PostWriteBlock(), blockArgs);
        g.IsAppendMode(Args{Value(false)});
        src.release(record);
      } else {
        record = src.recno();
        if (src.lock(record)) {
          editorWrite(editor);
          runBlock(col->PostWriteBlock(), blockArgs);
          src.release(record);
        }
      }
      g.RefreshCell(g.EditRowCol(), Value(false));
      // A field of the controlling key may move the row in the order.
      const std::string field = platform::UPPER(col->FieldName());
      const std::string indexKey = platform::UPPER(src.indexKey());
      if (!field.empty() && !indexKey.empty() && indexKey.find(field) != std::string::npos) {
        const long at = g.Recno();
        g.RefreshAll();
        g.GoTo(Value(at));
      }
    } else if (g.Mode() == 2) {
      if (append) {
        runBlock(g.PostAppendBlock(), Args{me, Value(1)});
        g.SetDefaultValues(blockArgs[1], blockArgs[2]);
      }
      editorWrite(editor);
      runBlock(col->PostWriteBlock(), blockArgs);
      g.RefreshCell();
    }
  }
  if (standard && changed) g.SetChangeState(Value(true));
  g.DrawRowAll(int(g.rowPos().numOr(1)));
  g.IsAppendMode(Args{Value(false)});
  const bool endRow = !k || (*k != 0 && *k != key::Enter);
  g.DestroyEdit(endRow ? Value(true) : Value());
  return true;
}

bool HANDLESTOPEDIT(int k, const ObjectPtr& editor, kvXBrowse& g, const std::shared_ptr<kvXColumn>& col) {
  const Value me(std::static_pointer_cast<platform::Object>(g.shared_from_this()));
  auto closeEdit = [&](int how) {
    if (!col) return;
    runBlock(col->CloseEdit(), Args{me, Value(std::static_pointer_cast<platform::Object>(col)), asValue(editor), Value(how)});
  };
  auto gridPtr = std::static_pointer_cast<gui::Window>(g.shared_from_this());
  if (g.IsAppendMode() && k != key::Enter && k != key::Tab && k != key::ShiftTab) {
    REMOVEEVENT(std::vector<int>{gui::ev::Keyboard});
    // The new row stays until it is written or left upwards.
    if (k == key::Down || k == key::PgDn) return false;
    closeEdit(0);
    gui::SetAppFocus(gridPtr);
    g.DestroyEdit(Value(true));
    return false;
  }
  if (!ENDCELLEDIT(editor, g, col, k)) {
    // Keys typed ahead must not run into the refused value.
    REMOVEEVENT(std::vector<int>{gui::ev::Keyboard});
    if (auto w = asWindow(editor)) gui::SetAppFocus(w);
    return false;
  }
  REMOVEEVENT(std::vector<int>{gui::ev::Keyboard});
  closeEdit(k == 0 ? 1 : 2);
  g.RefreshCurrent();
  gui::SetAppFocus(gridPtr);
  if (k == key::Tab || k == key::Enter) {
    if (g.lQuickEdit) g.Edit(Value(1));
  } else if (k == key::ShiftTab) {
    g.Left();
    if (g.lQuickEdit) g.Edit();
  } else if (k != 0) {
    gui::PostAppEvent(gui::ev::Keyboard, Value(k), Value(), gridPtr);
  }
  return true;
}

}  // namespace vexa2::xgrid
