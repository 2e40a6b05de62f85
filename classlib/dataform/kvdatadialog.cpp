#include "classlib/dataform/kvdatadialog.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appwin/confirmbox.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/dbserver/dbserver.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/modal.h"
#include "platform/gui/threads.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

// Rows of the system message table.
constexpr int MsgNewRecord = 3, TitleNewRecord = 4, MsgAppend = 5, TitleAppend = 6, MsgLastRecord = 16,
              MsgAppendPosition = 17, MsgFirstRecord = 18;

bool isGrid(const ObjectPtr& c) {
  return c && (c->isDerivedFrom("vygTreeView") || c->isDerivedFrom("vygBrowse") || c->isDerivedFrom("kvXBrowse"));
}

void switchWindow(const ObjectPtr& c, bool on) {
  if (auto w = asWindow(c)) on ? w->enable() : w->disable();
}

gui::WindowPtr parentOrApp(gui::WindowPtr parent) {
  if (parent) return parent;
  if (auto app = asWindow(GETAPP())) return app;
  return gui::AppDesktop();
}

void setEditAble(const ObjectPtr& c, bool on) {
  if (c->hasMember("editAble")) c->send("editAble", {Value(on)});
  else if (bool* slot = editAbleSlot(c)) *slot = on;
  if (auto w = asWindow(c)) w->configure();
}

bool enabled(const ObjectPtr& c) {
  auto w = asWindow(c);
  return w && w->isEnabled();
}

// A control's refresh from its data link; an error it raises is passed over.
void refreshIgnoringErrors(const ObjectPtr& c) {
  try {
    platform::ErrorScope abandon([](platform::ErrorObject& e) -> Value { throw platform::RuntimeError(e); });
    c->send("setData", {Value(), Value(false)});
  } catch (const std::exception&) {
  }
}

}  // namespace

// =====================================================================================
// kvDataDialog

kvDataDialog::kvDataDialog(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                           bool)
    : kvDialog(parentOrApp(std::move(parent)), std::move(owner), pos, size, std::move(presParam), false) {
  InitNavigator();
  border = 2;
  aEditControls.clear();
  aAppendControls.clear();
  lAppendMode = false;
  lBuild = false;
  lDlgReadOnly = false;
  nChangeState = -1;
  lEnableAppend = false;
  nDbSelect = 0;
  aReadBufferCtrl = Value::array();
}

kvDataDialog::~kvDataDialog() {
  // A client is a plain pointer in the area's list: it must not outlive the dialog.
  if (lRegistered) db::DBDEREGISTERCLIENT(this);
}

Value kvDataDialog::containerSelf() { return Value(ObjectPtr(shared_from_this())); }
ObjectPtr kvDataDialog::boxOwner() { return shared_from_this(); }

gui::Window& kvDataDialog::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (IsConnected()) {
    lAppendMode = Eof();
    CheckRecordPos();
  }
  return *this;
}

void kvDataDialog::configure() {
  kvDialog::configure();
  if (Status() == 1 && IsConnected()) {
    if (nDbSelect > 0) db::DBSELECTAREA(nDbSelect);
    lAppendMode = Eof();
    CheckRecordPos();
  }
}

kvDataDialog& kvDataDialog::Show() {
  if (Status() != 1) return *this;
  kvDialog::Show();
  if (lBuild) return *this;
  lBuild = true;
  Value controls = Value::array();
  for (const auto& c : GetEditControls(true))
    if (c && !isGrid(c) && dataLinkOf(c).isBlock()) controls.items().push_back(Value(c));
  aReadBufferCtrl = controls;
  ReadData();
  SetFocus(Value(GetFirstFocusCtrl()));
  return *this;
}

Value kvDataDialog::ShowModal(const Value& startBlock, const Value& endBlock) {
  Show();
  return kvDialog::ShowModal(startBlock, endBlock);
}

void kvDataDialog::destroy() {
  if (Status() != 1) return;
  if (IsConnected()) deregister();
  // Closed with its server or area, or registered elsewhere before: no area keeps it.
  if (lRegistered) db::DBDEREGISTERCLIENT(this);
  lRegistered = false;
  kvDialog::destroy();
  DestroyNavigator();
}

// ---- binding and registration -----------------------------------------------------------

void kvDataDialog::registerWith(const Value& source) {
  lRegistered = true;
  if (auto server = std::dynamic_pointer_cast<kvDbServer>(source.isObject() ? source.object() : nullptr))
    server->RegisterClient(shared_from_this());
  else if (nDbSelect > 0)
    db::DBREGISTERCLIENT(this, nDbSelect);
}

void kvDataDialog::deregister() {
  if (oServer) {
    if (oServer->Used()) oServer->DeRegisterClient(shared_from_this());
  } else if (nDbSelect > 0) {
    if (auto* area = db::Workspace::current().area(nDbSelect)) area->deregisterClient(this);
  }
}

bool kvDataDialog::Use(const Value& source, const Value& autoClose, const Value& withIndex, const Value& shared,
                       const Value& readOnly, const Value& dbe) {
  if (IsConnected()) return false;
  const bool ok = UseNavigator(source, autoClose, withIndex, shared, readOnly, dbe);
  if (ok && nDbSelect > 0) {
    lRegistered = true;
    db::DBREGISTERCLIENT(this, db::SELECT());
  }
  return ok;
}

bool kvDataDialog::UseServer(const Value& source, const Value& autoClose, const Value& withIndex, const Value& shared,
                             const Value& readOnly, const Value& dbe) {
  if (IsConnected()) return false;
  const bool ok = UseServerNavigator(source, autoClose, withIndex, shared, readOnly, dbe);
  if (ok) registerWith(binding());
  return ok;
}

Value kvDataDialog::Connect(const Value& source, const Value& autoClose) {
  if (Status() == 1 && !source.isNil()) deregister();
  const Value result = ConnectNavigator(source, autoClose);
  if (!source.isNil() && (result.isObject() || result.numOr(0) > 0)) registerWith(source.isObject() ? source : Value());
  return result;
}

kvDataDialog& kvDataDialog::Connect(const std::shared_ptr<kvDbServer>& server, bool dbClose) {
  Connect(server ? Value(ObjectPtr(server)) : Value(), Value(dbClose));
  return *this;
}

Value kvDataDialog::Server(const Value& server) {
  const Value before = binding();
  const bool detach = server.isNil();
  if (!detach && !(server.isObject() && std::dynamic_pointer_cast<kvDbServer>(server.object()))) return before;
  if (oServer) {
    if (oServer->XStatus() == 20) oServer->DeRegisterClient(shared_from_this());
  } else if (auto* area = db::Workspace::current().area(nDbSelect); area && area->used()) {
    area->deregisterClient(this);
  }
  nDbSelect = 0;
  if (detach) oServer.reset();
  else ConnectServer(server);  // registers with the new server (once: the area keeps one entry)
  return before;
}

// ---- notifications ---------------------------------------------------------------------

kvDataDialog& kvDataDialog::SuspendNotifications() {
  lDbNotify = false;
  return *this;
}

kvDataDialog& kvDataDialog::ResetNotifications() {
  lDbNotify = true;
  return *this;
}

void kvDataDialog::Notify(int event, int code) {
  if (!lDbNotify || event != db::kDbNotifyEvent || !IsConnected()) return;
  if (code != db::notify::Moved && code != db::notify::Appended && code != db::notify::Refreshed) return;
  // The work area announces every step of a move, also in the middle of other code's walk
  // (a grid reading its rows). The dialog reacts once that code is done, after the current
  // event, to where the table stands then; several moves give one reading.
  if (lMovePending) return;
  lMovePending = true;
  gui::PostAppEvent(EvTableMoved, Value(), Value(), shared_from_this());
}

void kvDataDialog::tableMoved() {
  lMovePending = false;
  if (Status() != 1 || !lDbNotify || !IsConnected()) return;
  const int previous = Select();
  suspendSource();
  try {
    CheckRecordPos();
    ReadData();
  } catch (...) {
    resetSource();
    Select(previous);
    throw;
  }
  resetSource();
  Select(previous);
}

void kvDataDialog::CheckRecordPos() {
  lLastDbMove = true;
  const bool eof = Eof();
  if (eof || Bof()) {
    int message = 0;
    if (eof && !lAppendMode) {
      if (!Bof()) NavigateDBMixin::Skip(Value(-1));
      message = MsgLastRecord;
      lLastDbMove = false;
    } else if (eof) {
      message = MsgAppendPosition;
      for (const auto& c : aAppendControls) switchWindow(c, true);
    } else {
      message = MsgFirstRecord;
      lLastDbMove = false;
    }
    SETSTATUSMESSAGE(GETSYSMSG(message).textOr());
  }
  if (!Eof() && lAppendMode) {
    lAppendMode = false;
    for (const auto& c : aAppendControls) switchWindow(c, false);
  }
}

void kvDataDialog::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == EvTableMoved) {
    tableMoved();
    return;
  }
  kvDialog::handleEvent(code, mp1, mp2);
}

// ---- reading -------------------------------------------------------------------------------

kvDataDialog& kvDataDialog::ReadData() {
  const bool connected = IsConnected();
  int previous = 0;
  if (connected) {
    previous = Select();
    SetReadBuffer();
  }
  // Loading a control is no edit of the record.
  const bool suspended = lSuspendState;
  lSuspendState = true;
  const Value self = containerSelf();
  const auto rows = aEditControls;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ObjectPtr& c = rows[i].first;
    if (!c || isGrid(c)) continue;
    if (bReadBlock.isBlock()) bReadBlock.eval(Args{self, Value(c), Value(double(i + 1))});
    else if (dataLinkOf(c).isBlock() || c->hasMethod("SetData")) c->send("SetData");
    if (!lBuild && c->hasMethod("SetRequiredFrame")) c->send("SetRequiredFrame");
  }
  lSuspendState = suspended;
  double state = 0;
  if (isEditDialog()) {
    state = lDlgReadOnly ? 5 : (connected && Eof() ? 3 : 0);
  } else if (lDlgReadOnly) {
    for (const auto& [c, append] : aEditControls) switchWindow(c, false);
    state = 5;
    lAppendMode = false;
    for (const auto& c : aAppendControls) switchWindow(c, false);
  } else if (connected && Eof()) {
    lAppendMode = true;
    for (const auto& c : aAppendControls) switchWindow(c, true);
    state = 3;
  } else if (connected) {
    lAppendMode = false;
    for (const auto& c : aAppendControls) switchWindow(c, false);
  }
  if (connected) Select(previous);
  if (lBuild) SetChangeState(Value(state), Value(true));
  return *this;
}

// ---- writing --------------------------------------------------------------------------------

bool kvDataDialog::ValidateAll(ObjectPtr* failed, const Value& pairs) {
  const int previous = Select();
  const bool ok = kvDialog::ValidateAll(failed, pairs);
  Select(previous);
  return ok;
}

std::vector<std::pair<ObjectPtr, bool>> kvDataDialog::GetChangedCtrl(bool all) {
  const int previous = Select();
  auto out = kvDialog::GetChangedCtrl(all);
  Select(previous);
  return out;
}

std::optional<bool> kvDataDialog::prepareWrite(bool validate, bool connected, int& previous) {
  if (connected) {
    previous = Select();
    suspendSource();
    if (Eof()) lAppendMode = true;
    if (!lAppendMode) {
      if (!CheckReadBuffer()) {
        // Another user changed the record: the controls show it as it is now.
        resetSource();
        Select(previous);
        ReadData();
        return false;
      }
    } else if (!Eof()) {
      NavigateDBMixin::Goto(0);
    }
  }
  if (validate) {
    ObjectPtr failed;
    if (!ValidateAll(&failed)) {
      if (connected) {
        resetSource();
        Select(previous);
      }
      // The dialog's event handling gives the control the focus and validation again.
      if (failed) gui::PostAppEvent(EvRefocus, Value(failed), Value(), shared_from_this());
      return false;
    }
  }
  return std::nullopt;
}

bool kvDataDialog::lockForWrite(bool connected, const Value& recycle, bool lockRecord) {
  bool locked = LockDbContainer(true, Value(), Value(), lAppendMode);
  if (!locked || !connected) return locked;
  if (Eof()) {
    const std::optional<bool> recycling = recycle.isLogical() ? std::optional<bool>(recycle.logical()) : std::nullopt;
    return oServer ? oServer->RecAppend(false, std::nullopt, recycling) : DBRECAPPEND(false, std::nullopt, recycling);
  }
  if (!lockRecord) return true;
  return oServer ? oServer->RecLock(std::nullopt, 10) : DBRECLOCK(std::nullopt, 10);
}

void kvDataDialog::writeControls(bool all) {
  const Value self = containerSelf();
  for (const auto& [c, append] : GetChangedCtrl(all || lAppendMode)) {
    if (bWriteBlock.isBlock()) bWriteBlock.eval(Args{self, Value(c), Value(lAppendMode)});
    else if (c->hasMethod("GetData")) c->send("GetData");
  }
  if (bPostWriteBlock.isBlock()) bPostWriteBlock.eval(Args{self, Value(lAppendMode)});
}

void kvDataDialog::unlockWritten() {
  if (oServer) {
    oServer->Unlock(oServer->Recno());
    oServer->Commit();
  } else {
    db::DBRUNLOCK(db::RECNO());
    db::DBCOMMIT();
  }
}

bool kvDataDialog::WriteData(const Value& validate, const Value&, const Value&, const Value& saveAllArg,
                             const Value& recycle) {
  if (lValidMode && !saveAllArg.logicalOr(false)) return false;
  const bool saveAll = saveAllArg.isLogical() ? saveAllArg.logical() : lSaveAll;
  if (aEditControls.empty()) return true;
  const bool connected = IsConnected();
  int previous = 0;
  if (auto early = prepareWrite(validate.logicalOr(true), connected, previous)) return *early;
  const bool result = lockForWrite(connected, recycle, true);
  if (result) {
    writeControls(saveAll);
    if (connected) {
      resetSource();
      unlockWritten();
      SetReadBuffer();
      if (lAppendMode) {
        for (const auto& c : aAppendControls) switchWindow(c, false);
        lAppendMode = false;
      }
    }
  } else if (connected) {
    resetSource();
  }
  UnlockDbContainer(true);
  if (connected) Select(previous);
  if (result) SetChangeState(Value(0));
  SetFocus();
  return result;
}

// ---- appending, deleting, undoing ------------------------------------------------------------

bool kvDataDialog::AppendData(const Value& ask) {
  if (!IsConnected()) return false;
  if (lAppendMode) return true;
  if (lDlgReadOnly && !isEditDialog()) {
    for (const auto& [c, append] : aEditControls) switchWindow(c, false);
    SetChangeState(Value(5));
    return true;
  }
  if (ask.logicalOr(false) &&
      KVCONFIRMBOX(ClientArea(), GETSYSMSG(MsgNewRecord).textOr(), GETSYSMSG(TitleNewRecord).textOr(),
                   gui::mb::YesNo, gui::mb::IconQuestion) == gui::mb::IdNo)
    return false;
  const int previous = Select();
  const long recno = Recno();
  suspendSource();
  lAppendMode = true;
  if (bAppendBlock.isBlock()) {
    bAppendBlock.eval(Args{containerSelf()});
    SetPreviousRec(Value(recno));
    resetSource();
  } else {
    if (!NavigateDBMixin::Append()) lAppendMode = false;
    resetSource();
  }
  if (!isEditDialog()) ReadData();
  for (const auto& child : GetChildDialogs())
    if (child && child->hasMethod("ReadData")) child->send("ReadData");
  Select(previous);
  if (!isEditDialog()) {
    SetFocus(Value(1));
    SetChangeState(Value(3));
  }
  return lAppendMode;
}

bool kvDataDialog::DeleteData(const Value& ask, const Value& recycle, const Value& tries) {
  if (!IsConnected()) return false;
  if (lDlgReadOnly && !isEditDialog()) {
    for (const auto& [c, append] : aEditControls) switchWindow(c, false);
    SetChangeState(Value(5));
    return true;
  }
  const int previous = Select();
  suspendSource();
  bool result = false;
  if (bDeleteBlock.isBlock()) {
    result = bDeleteBlock.eval(Args{containerSelf()}).logicalOr(true);
  } else {
    long next = 0;
    const std::optional<bool> recycling = recycle.isLogical() ? std::optional<bool>(recycle.logical()) : std::nullopt;
    const long nTries = long(tries.numOr(0));
    result = oServer ? oServer->RecDeleteEx(next, ask.logicalOr(false), nTries, recycling)
                     : DBRECDELETEEX(next, ask.logicalOr(false), nTries, Value(), recycling);
    if (result) {
      NavigateDBMixin::Goto(next);
      ReadData();
    }
  }
  resetSource();
  Select(previous);
  SetFocus(Value(1));
  return result;
}

kvDataDialog& kvDataDialog::UndoAll() {
  lUndo = true;
  if (lAppendMode && GetChangeState() == 3) {
    lAppendMode = false;
    NavigateDBMixin::Goto(nPreviousRec);
    // The table announces the move too; the record it returns to is shown at once.
    ReadData();
  } else {
    ReadData();
  }
  lUndo = false;
  return *this;
}

bool kvDataDialog::SetReadOnly(const Value& on) {
  const bool before = lDlgReadOnly;
  if (on.isLogical()) {
    lDlgReadOnly = on.logical();
    if (lBuild) {
      SetChangeState(Value(lDlgReadOnly ? 5 : 0));
      ReadData();
    }
  }
  return before;
}

bool kvDataDialog::SaveAllCtrl(const Value& on) {
  const bool before = lSaveAll;
  if (on.isLogical()) lSaveAll = on.logical();
  return before;
}

// =====================================================================================
// kvDataEditDialog

kvDataEditDialog::kvDataEditDialog(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                                   Value presParam, bool visible)
    : kvDataDialog(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {}

kvDataEditDialog::~kvDataEditDialog() = default;

bool kvDataEditDialog::counting() const { return oTimer && oTimer->active(); }

kvDataEditDialog& kvDataEditDialog::Show() {
  if (!lExBuild && Status() == 1) {
    lExBuild = true;
    DoSetReadOnly(Value(true), true);
  }
  kvDataDialog::Show();
  auto& pending = aActivateMode.items();
  if (pending[0].isNumber()) {
    const int mode = int(pending[0].num());
    pending[0] = Value();
    if (mode == 2) AppendData(Value(false));
    else SetEditMode(Value(mode != 0));
  }
  return *this;
}

void kvDataEditDialog::destroy() {
  if (Status() != 1) return;
  stopTimer();
  if (lModalBG) SetModalBG(Value(false));
  kvDataDialog::destroy();
}

kvDialog& kvDataEditDialog::Keyboard(int key) {
  if (key == gui::key::Esc && lExBuild && !lDlgReadOnly) {
    SetValidation(false);
    SetEditMode(Value(false));
    return *this;
  }
  return kvDataDialog::Keyboard(key);
}

void kvDataEditDialog::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == EvEditTimeout) {
    // A time-out counted for an earlier edit mode does not end this one.
    if (mp1.isNumber() && long(mp1.num()) != nEditMode) return;
    SetEditMode(Value(false));
    return;
  }
  if (code == gui::ev::Motion && nChangeState != 5) TimeDispatch();
  kvDataDialog::handleEvent(code, mp1, mp2);
}

// ---- edit mode --------------------------------------------------------------------------------

int kvDataEditDialog::noEditReason(const ObjectPtr& control) const {
  for (const auto& [c, reason] : aNoEdit)
    if (c == control) return reason;
  return 0;
}

bool kvDataEditDialog::DoSetReadOnly(const Value& lNewReadOnly, bool lFirst) {
  const bool before = lDlgReadOnly;
  if (Status() != 1 || !lNewReadOnly.isLogical()) return before;
  const bool readOnly = lNewReadOnly.logical();
  lDlgReadOnly = readOnly;
  auto isIn = [](const auto& list, const ObjectPtr& c) { return std::find(list.begin(), list.end(), c) != list.end(); };
  for (const auto& c : GetEditControls(true)) {
    if (!c || c->Status() != 1) continue;
    bool enabledForNow = false;
    if (lFirst && c->isDerivedFrom("kvSLE")) {
      if (!enabled(c)) {
        switchWindow(c, true);
        enabledForNow = true;
      }
      refreshIgnoringErrors(c);
    }
    // "Disabled at the first pass" means before the refresh enabled an entry field for a
    // moment: such a control stays disabled in edit mode too.
    const bool disabledAtFirst = lFirst && (enabledForNow || !enabled(c));
    if (isIn(aPCtrl, c)) {
      // A permanent control keeps its state; one enabled only for its first refresh is
      // disabled again.
      if (enabledForNow) switchWindow(c, false);
      continue;
    }
    const bool dataControl = hasEditAble(c) && dataLinkOf(c).isBlock() && !c->isDerivedFrom("vygCombobox");
    if (isIn(aAppendControls, c)) {
      if (hasEditAble(c) && !c->isDerivedFrom("vygCombobox")) setEditAble(c, lAppendMode);
      else switchWindow(c, lAppendMode);
    } else if (dataControl) {
      if (lFirst) {
        if (!controlEditAble(c)) aNoEdit.emplace_back(c, 1);
        else if (disabledAtFirst) aNoEdit.emplace_back(c, 2);
      }
      const int reason = noEditReason(c);
      if (reason == 0) {
        if (enabled(c)) setEditAble(c, !readOnly);
      } else if (readOnly) {
        if (reason == 1) setEditAble(c, false);
        else switchWindow(c, false);
      }
    } else {
      if (disabledAtFirst) aNoEdit.emplace_back(c, 2);
      const int reason = noEditReason(c);
      if (reason == 0) switchWindow(c, !readOnly);
      else if (readOnly) switchWindow(c, false);
    }
    if (!lFirst && c->hasMethod("setData")) refreshIgnoringErrors(c);
    if (!readOnly) SetTimerHotkey(shared_from_this());
    if (enabledForNow) switchWindow(c, false);
  }
  if (!lFirst) {
    if (lDlgReadOnly) SetChangeState(Value(5));
    ReadData();
  }
  return before;
}

bool kvDataEditDialog::SetEditMode(const Value& lEditArg, const Value& lModalBGArg, const Value& lKeepRecord) {
  const bool wasAppending = lAppendMode;
  const bool lEdit = lEditArg.logicalOr(true);
  const Value modalDefault = aActivateMode.items()[1];
  const bool modalBG = lModalBGArg.isLogical() ? lModalBGArg.logical() : modalDefault.logicalOr(true);
  const bool keepRecord = lKeepRecord.logicalOr(false);
  if (!lExBuild) {
    ActivateMode(Args{Value(lEdit ? 1 : 0), Value(modalBG)});
    return true;
  }
  if (lEdit) {
    if (lEditLock && !Lock()) return false;
    SetValidation(true);
    DoSetReadOnly(Value(false));
    lTerminate = false;
    ++nEditMode;
    if (modalBG && !lModalBG) {
      lModalBG = true;
      SetModalBG(Value(true));
    }
    if (nTimeOut > 0) StartTimer();
    else stopTimer();
    return true;
  }
  stopTimer();
  ++nEditMode;
  for (const auto& child : aSelChild) {
    if (!child || child->Status() != 1) continue;
    if (child->hasMethod("Hide")) child->send("Hide");
    if (child->hasMethod("Destroy")) child->send("Destroy");
  }
  aSelChild.clear();
  if (lEditLock) Unlock();
  if (wasAppending && !keepRecord) NavigateDBMixin::Goto(nPreviousRec);
  DoSetReadOnly(Value(true));
  if (lModalBG) {
    SetModalBG(Value(false));
    lModalBG = false;
  }
  return true;
}

bool kvDataEditDialog::Lock() {
  bool ok = LockDbContainer(true, Value(), Value(), lAppendMode);
  if (ok && IsConnected()) {
    if (Eof()) {
      lAppendMode = true;
    } else if (oServer) {
      ok = oServer->RecLock(std::nullopt, 0, true);
    } else {
      const int previous = db::DBSELECTAREA(nDbSelect);
      ok = DBRECLOCK(std::nullopt, 0, true);
      db::DBSELECTAREA(previous);
    }
  }
  return ok;
}

kvDataEditDialog& kvDataEditDialog::Unlock() {
  if (oServer) {
    oServer->SuspendNotifications();
    oServer->Unlock();
    oServer->Commit();
    oServer->Skip(0);
  } else if (nDbSelect > 0) {
    const int previous = db::DBSELECTAREA(nDbSelect);
    db::DBSUSPENDNOTIFICATIONS();
    DOUNLOCK();
    db::DBCOMMIT();
    db::DBSKIP(0);
    db::DBSELECTAREA(previous);
  }
  if (lAppendMode) {
    for (const auto& c : aAppendControls) switchWindow(c, false);
    lAppendMode = false;
  }
  if (oServer) {
    oServer->ResetNotifications();
  } else if (nDbSelect > 0) {
    const int previous = db::DBSELECTAREA(nDbSelect);
    db::DBRESETNOTIFICATIONS();
    db::DBSELECTAREA(previous);
  }
  UnlockDbContainer(true);
  return *this;
}

bool kvDataEditDialog::AppendData(const Value& ask, const Value& edit) {
  const bool lEdit = edit.logicalOr(true);
  if (nDbSelect == 0 && !oServer) return false;
  if (ask.logicalOr(false) &&
      KVCONFIRMBOX(nullptr, GETSYSMSG(MsgAppend).textOr(), GETSYSMSG(TitleAppend).textOr(), gui::mb::YesNo,
                   gui::mb::IconQuestion) == gui::mb::IdNo)
    return false;
  const long recno = Recno();
  if (!kvDataDialog::AppendData(Value(false))) return false;
  nPreviousRec = recno;
  lAppendMode = true;
  if (lEdit) SetEditMode(Value(true));
  return lAppendMode;
}

bool kvDataEditDialog::WriteData(const Value& validate, const Value& saveAllArg, const Value& recycle) {
  bool saveAll = saveAllArg.logicalOr(false);
  if (lValidMode && !saveAll) return false;
  if (!saveAll) saveAll = lSaveAll;
  if (aEditControls.empty()) return true;
  const bool connected = IsConnected();
  int previous = 0;
  if (auto early = prepareWrite(validate.logicalOr(true), connected, previous)) return *early;
  // With the edit lock the record has been locked since edit mode began.
  if (!lockForWrite(connected, recycle, !lEditLock)) {
    // Nothing is written; the user keeps the typed values and the edit mode its locks, so
    // that the write can be tried again (the lock routine has told the user).
    if (connected) {
      resetSource();
      Select(previous);
    }
    return false;
  }
  writeControls(saveAll);
  if (connected) {
    resetSource();
    if (!lEditLock) unlockWritten();
    Select(previous);
  }
  UnlockDbContainer(true);
  SetEditMode(Value(false), Value(), Value(true));
  return true;
}

// ---- modal background -------------------------------------------------------------------------

kvDataEditDialog& kvDataEditDialog::SetModalBG(const Value& on) {
  if (on.logicalOr(false)) {
    aDlgOk.clear();
    if (ObjectPtr menu = APPMENU()) {
      gui::WindowPtr bar = asWindow(menu);
      if (!bar && menu->hasMethod("GetMenuBar")) bar = asWindow(objectOf(menu->send("GetMenuBar")));
      if (bar && bar->isEnabled()) {
        bar->disable();
        aDlgOk.push_back(bar);
      }
    }
    ObjectPtr app = GETAPP();
    gui::WindowPtr area;
    if (app && app->hasMethod("ClientArea")) area = asWindow(objectOf(app->send("ClientArea")));
    ObjectPtr splash;
    if (app && app->hasMethod("GetSplash")) splash = objectOf(app->send("GetSplash"));
    if (area) {
      for (const auto& child : area->childList()) {
        if (!child || ObjectPtr(child) == splash || child.get() == this) continue;
        if (child->isEnabled()) {
          aDlgOk.push_back(child);
          child->disable();
        }
      }
    }
  } else {
    for (const auto& w : aDlgOk)
      if (w && w->Status() == 1) w->enable();
    aDlgOk.clear();
  }
  return *this;
}

// ---- the time-out --------------------------------------------------------------------------------

void kvDataEditDialog::StartTimer() {
  nTimeCnt = nTimeOut;
  if (!oTimer) oTimer = std::make_unique<platform::Timer>();
  // One counter per dialog: starting again restarts it for the edit mode entered now.
  oTimer->stop();
  oTimer->start(100, [this] { tick(); });
}

void kvDataEditDialog::tick() {
  if (lTerminate || nTimeCnt <= 0) {
    stopTimer();
    return;
  }
  nTimeCnt -= 1;
  if (nTimeCnt <= 0) {
    nTimeCnt = 0;
    oTimer->stop();
    gui::PostAppEvent(EvEditTimeout, Value(double(nEditMode)), Value(), shared_from_this());
  }
}

void kvDataEditDialog::stopTimer() {
  lTerminate = true;
  if (oTimer) oTimer->stop();
}

kvDataEditDialog& kvDataEditDialog::TimeDispatch() {
  nTimeCnt = nTimeOut;
  return *this;
}

double kvDataEditDialog::TimeoutValue(const Value& seconds) {
  const double before = nTimeOut;
  if (seconds.isNumber()) {
    nTimeOut = seconds.num();
    nTimeCnt = nTimeOut;
    // In edit mode the count goes on from the new value (or stops for none).
    if (IsEditMode() && nTimeOut > 0 && !counting()) {
      lTerminate = false;
      StartTimer();
    } else if (nTimeOut <= 0) {
      stopTimer();
    }
  }
  return before;
}

bool kvDataEditDialog::SetEditLock(const Value& on) {
  const bool before = lEditLock;
  if (on.isLogical()) lEditLock = on.logical();
  return before;
}

// ---- select children, activation, permanent controls ----------------------------------------------

kvDataEditDialog& kvDataEditDialog::RegisterSelectChild(const ObjectPtr& dialog) {
  if (!dialog || !dialog->isDerivedFrom("vygDialog")) return *this;
  if (std::find(aSelChild.begin(), aSelChild.end(), dialog) == aSelChild.end()) aSelChild.push_back(dialog);
  if (dialog->hasMethod("SetTimerHotkey")) dialog->send("SetTimerHotkey", {Value(shared_from_this())});
  return *this;
}

kvDataEditDialog& kvDataEditDialog::UnregisterSelectChild(const ObjectPtr& dialog) {
  std::erase(aSelChild, dialog);
  return *this;
}

Value kvDataEditDialog::ActivateMode(const Args& a) {
  auto& mode = aActivateMode.items();
  if (a.count() > 0) {
    if (a[0].isNil() || (a[0].isNumber() && (a[0].num() == 1 || a[0].num() == 2))) mode[0] = a[0];
    if (a[1].isLogical()) mode[1] = a[1];
  }
  return Value::array({mode[0], mode[1]});
}

kvDataEditDialog& kvDataEditDialog::RegisterPermanentControl(const ObjectPtr& control) {
  if (control && std::find(aPCtrl.begin(), aPCtrl.end(), control) == aPCtrl.end()) aPCtrl.push_back(control);
  return *this;
}

kvDataEditDialog& kvDataEditDialog::UnRegisterPermanentControl(const ObjectPtr& control) {
  std::erase(aPCtrl, control);
  return *this;
}

// =====================================================================================
// Class tables

const platform::ClassInfo& kvDataDialog::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvDataDialog& { return dynamic_cast<kvDataDialog&>(o); };
    auto me = [=](Object& o) { return self(o).containerSelf(); };
    auto chain = [=](auto fn) {
      return MessageFn([=](Object& o, const Args& a) {
        fn(self(o), a);
        return me(o);
      });
    };
    platform::ClassDef def("kvDataDialog", {&kvDialog::staticClassInfo(), &kvNavigateDB::staticClassInfo()});
    def.method("Show", chain([](kvDataDialog& d, const Args&) { d.Show(); }))
        .method("ShowModal", MessageFn([=](Object& o, const Args& a) { return self(o).ShowModal(a[0], a[1]); }))
        .method("Use", MessageFn([=](Object& o, const Args& a) {
                  return Value(self(o).Use(a[0], a[1], a[2], a[3], a[4], a[5]));
                }))
        .method("UseServer", MessageFn([=](Object& o, const Args& a) {
                  return Value(self(o).UseServer(a[0], a[1], a[2], a[3], a[4], a[5]));
                }))
        .method("Append", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Append(a[0])); }))
        .method("ReadData", chain([](kvDataDialog& d, const Args&) { d.ReadData(); }))
        .method("WriteData", MessageFn([=](Object& o, const Args& a) {
                  return Value(self(o).WriteData(a[0], a[1], a[2], a[3], a[4]));
                }))
        .method("DeleteData",
                MessageFn([=](Object& o, const Args& a) { return Value(self(o).DeleteData(a[0], a[1], a[2])); }))
        .method("AppendData", MessageFn([=](Object& o, const Args& a) { return Value(self(o).AppendData(a[0])); }))
        .method("UndoAll", chain([](kvDataDialog& d, const Args&) { d.UndoAll(); }))
        .method("SetReadOnly", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetReadOnly(a[0])); }))
        .method("Connect", MessageFn([=](Object& o, const Args& a) {
                  return a.count() == 0 ? self(o).binding() : self(o).Connect(a[0], a[1]);
                }))
        .method("ConnectDB", MessageFn([=](Object& o, const Args& a) { return self(o).Connect(a[0], a[1]); }))
        .method("ConnectServer", MessageFn([=](Object& o, const Args& a) { return self(o).Connect(a[0], a[1]); }))
        .method("Server", MessageFn([=](Object& o, const Args& a) {
                  return a.count() == 0 ? self(o).binding() : self(o).Server(a[0]);
                }))
        .method("SuspendNotifications", chain([](kvDataDialog& d, const Args&) { d.SuspendNotifications(); }))
        .method("ResetNotifications", chain([](kvDataDialog& d, const Args&) { d.ResetNotifications(); }))
        .member("SaveAllCtrl", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SaveAllCtrl(a[0])); }))
        .method("Notify", chain([](kvDataDialog& d, const Args& a) {
                  d.Notify(int(a[0].numOr(0)), int(a[1].numOr(0)));
                }))
        .method("Select", MessageFn([=](Object& o, const Args& a) {
                  return Value(a[0].isNumber() ? self(o).Select(int(a[0].num())) : self(o).Select());
                }))
        .member("dbSelect", MessageFn([=](Object& o, const Args&) { return Value(self(o).DbSelect()); }))
        // Asked by name (a grid on the dialog compares its work area with the dialog's), so
        // the dialog's own area answers, not the plain dialog's.
        .method("dbSelect", MessageFn([=](Object& o, const Args&) { return Value(self(o).DbSelect()); }));
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& kvDataEditDialog::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvDataEditDialog& { return dynamic_cast<kvDataEditDialog&>(o); };
    auto me = [=](Object& o) { return self(o).containerSelf(); };
    auto chain = [=](auto fn) {
      return MessageFn([=](Object& o, const Args& a) {
        fn(self(o), a);
        return me(o);
      });
    };
    auto objectArg = [](const Args& a) { return a[0].isObject() ? a[0].object() : nullptr; };
    platform::ClassDef def("kvDataEditDialog", {&kvDataDialog::staticClassInfo()});
    def.method("Show", chain([](kvDataEditDialog& d, const Args&) { d.Show(); }))
        .method("SetReadOnly", chain([](kvDataEditDialog&, const Args&) {}))
        .method("SetEditMode", chain([](kvDataEditDialog& d, const Args& a) { d.SetEditMode(a[0], a[1], a[2]); }))
        .method("WriteData",
                MessageFn([=](Object& o, const Args& a) { return Value(self(o).WriteData(a[0], a[1], a[2])); }))
        .method("Lock", MessageFn([=](Object& o, const Args&) { return Value(self(o).Lock()); }))
        .method("Unlock", chain([](kvDataEditDialog& d, const Args&) { d.Unlock(); }))
        .method("Append", MessageFn([=](Object& o, const Args& a) { return Value(self(o).AppendData(a[0])); }))
        .method("AppendData",
                MessageFn([=](Object& o, const Args& a) { return Value(self(o).AppendData(a[0], a[1])); }))
        .method("SetModalBG", chain([](kvDataEditDialog& d, const Args& a) { d.SetModalBG(a[0]); }))
        .method("TimeDispatch", chain([](kvDataEditDialog& d, const Args&) { d.TimeDispatch(); }))
        .method("RegisterSelectChild",
                chain([=](kvDataEditDialog& d, const Args& a) { d.RegisterSelectChild(objectArg(a)); }))
        .method("UnregisterSelectChild",
                chain([=](kvDataEditDialog& d, const Args& a) { d.UnregisterSelectChild(objectArg(a)); }))
        .method("ActivateMode", MessageFn([=](Object& o, const Args& a) { return self(o).ActivateMode(a); }))
        .method("RegisterPermanentControl",
                chain([=](kvDataEditDialog& d, const Args& a) { d.RegisterPermanentControl(objectArg(a)); }))
        .method("UnRegisterPermanentControl",
                chain([=](kvDataEditDialog& d, const Args& a) { d.UnRegisterPermanentControl(objectArg(a)); }))
        .member("Timeout", MessageFn([=](Object& o, const Args& a) { return Value(self(o).TimeoutValue(a[0])); }))
        .member("SetEditLock", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetEditLock(a[0])); }))
        .member("IsReadOnly", MessageFn([=](Object& o, const Args&) { return Value(self(o).IsReadOnly()); }));
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVDATADIALOG() { return kvDataDialog::staticClassInfo(); }
const platform::ClassInfo& KVDATAEDITDIALOG() { return kvDataEditDialog::staticClassInfo(); }

}  // namespace vexa2
