/*
 * Ties a dialog to the current record of a work area or data server. Binding registers the dialog
 * as a client; Notify then posts one event per burst of moves, and tableMoved answers it by
 * correcting the position and calling ReadData. A write runs through prepareWrite, lockForWrite,
 * writeControls and unlockWritten, in that order. The methods share lAppendMode (a new record at
 * the end of the file), the read buffer taken by ReadData, and the binding held in oServer or
 * nDbSelect. Much of the code selects the dialog's own area, silences the source while it moves,
 * and puts both back. The edit dialog at the end adds an edit mode around these steps, and the
 * class tables make the methods callable by name.
 */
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
constexpr int MsgNewRecord = 3, TitleNewRecord = 4, MsgLastRecord = 16,
              MsgAppendPosition = 17, MsgFirstRecord = 18;

// Grids are kept out of the record's load: Show leaves them out of aReadBufferCtrl and ReadData
// skips them. An empty pointer counts as no grid, so callers test for it themselves.
bool isGrid(const ObjectPtr& c) {
  return c && (c->isDerivedFrom("vygTreeView") || c->isDerivedFrom("vygBrowse") || c->isDerivedFrom("kvXBrowse"));
}

// Anything for which asWindow yields no window is passed over, so the callers can run this over a
// mixed list of controls.
void switchWindow(const ObjectPtr& c, bool on) {
  if (auto w = asWindow(c)) on ? w->enable() : w->disable();
}

// Falls back in two steps: the given parent, then the application if it is a window, then the
// desktop.
gui::WindowPtr parentOrApp(gui::WindowPtr parent) {
  if (parent) return parent;
  if (auto app = asWindow(GETAPP())) return app;
  return gui::AppDesktop();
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
  // None of the states set in this class (0, 3 and 5), so it marks a dialog whose record has not
  // been read for display yet.
  nChangeState = -1;
  lEnableAppend = false;
  nDbSelect = 0;
  aReadBufferCtrl = Value::array();
}

// Works with the raw pointer because shared_from_this can no longer be used in a destructor. After
// a completed destroy() the flag is false and nothing is left to do.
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
    // Must come before CheckRecordPos: at the end of the file with the append mode off, that
    // method would step back to the last record instead of staying on the new one.
    lAppendMode = Eof();
    CheckRecordPos();
  }
  return *this;
}

void kvDataDialog::configure() {
  kvDialog::configure();
  if (Status() == 1 && IsConnected()) {
    // Eof and the position check below have to look at the dialog's own area. It stays selected
    // afterwards.
    if (nDbSelect > 0) db::DBSELECTAREA(nDbSelect);
    lAppendMode = Eof();
    CheckRecordPos();
  }
}

kvDataDialog& kvDataDialog::Show() {
  if (Status() != 1) return *this;
  kvDialog::Show();
  if (lBuild) return *this;
  // Set before ReadData, which applies the change state only when this flag is on. It also keeps
  // later calls of Show from loading the record again.
  lBuild = true;
  Value controls = Value::array();
  for (const auto& c : GetEditControls(true))
    if (c && !isGrid(c) && dataLinkOf(c).isBlock()) controls.items().push_back(Value(c));
  // The list has to be in place before ReadData, which takes the read buffer for the first record.
  aReadBufferCtrl = controls;
  ReadData();
  SetFocus(Value(GetFirstFocusCtrl()));
  return *this;
}

Value kvDataDialog::ShowModal(const Value& startBlock, const Value& endBlock) {
  // Show is virtual, so an edit dialog goes through its own first-show steps here too before the
  // modal run starts.
  Show();
  return kvDialog::ShowModal(startBlock, endBlock);
}

void kvDataDialog::destroy() {
  if (Status() != 1) return;
  // Needs oServer and nDbSelect as they were bound, so it goes before the navigator is taken down
  // at the end.
  if (IsConnected()) deregister();
  // Closed with its server or area, or registered elsewhere before: no area keeps it.
  if (lRegistered) db::DBDEREGISTERCLIENT(this);
  // Cleared so that the destructor does not deregister a second time.
  lRegistered = false;
  kvDialog::destroy();
  DestroyNavigator();
}

// ---- binding and registration -----------------------------------------------------------

void kvDataDialog::registerWith(const Value& source) {
  // Set whichever branch follows: the flag merely leads to one more DBDEREGISTERCLIENT when the
  // dialog goes.
  lRegistered = true;
  // A source that is no kvDbServer, such as the nil that Connect passes for an area number or
  // alias, registers with the area in nDbSelect instead.
  if (auto server = std::dynamic_pointer_cast<kvDbServer>(source.isObject() ? source.object() : nullptr))
    server->RegisterClient(shared_from_this());
  else if (nDbSelect > 0)
    db::DBREGISTERCLIENT(this, nDbSelect);
}

// Leaves the list of the present binding only. A closed server or a missing area is skipped, and
// lRegistered stays set so that destroy or the destructor still does the wider removal.
void kvDataDialog::deregister() {
  if (oServer) {
    if (oServer->Used()) oServer->DeRegisterClient(shared_from_this());
  } else if (nDbSelect > 0) {
    if (auto* area = db::Workspace::current().area(nDbSelect)) area->deregisterClient(this);
  }
}

bool kvDataDialog::Use(const Value& source, const Value& autoClose, const Value& withIndex, const Value& shared,
                       const Value& readOnly, const Value& dbe) {
  // A bound dialog refuses another table here; Connect and Server are the ways to change an
  // existing binding.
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
  // Registers with what was actually bound, read back through binding(), not with the argument as
  // it was passed.
  if (ok) registerWith(binding());
  return ok;
}

Value kvDataDialog::Connect(const Value& source, const Value& autoClose) {
  // Has to run while oServer and nDbSelect still name the old binding. A nil source leaves the
  // registration as it is.
  if (Status() == 1 && !source.isNil()) deregister();
  const Value result = ConnectNavigator(source, autoClose);
  // A result that is an object or a number above 0 means there is a binding to register with; 0
  // registers nothing.
  if (!source.isNil() && (result.isObject() || result.numOr(0) > 0)) registerWith(source.isObject() ? source : Value());
  return result;
}

kvDataDialog& kvDataDialog::Connect(const std::shared_ptr<kvDbServer>& server, bool dbClose) {
  // An empty pointer turns into nil, which leaves the present registration untouched.
  Connect(server ? Value(ObjectPtr(server)) : Value(), Value(dbClose));
  return *this;
}

Value kvDataDialog::Server(const Value& server) {
  const Value before = binding();
  const bool detach = server.isNil();
  // A value that is neither nil nor a kvDbServer changes nothing; the caller just gets the present
  // binding.
  if (!detach && !(server.isObject() && std::dynamic_pointer_cast<kvDbServer>(server.object()))) return before;
  if (oServer) {
    if (oServer->XStatus() == 20) oServer->DeRegisterClient(shared_from_this());
  } else if (auto* area = db::Workspace::current().area(nDbSelect); area && area->used()) {
    area->deregisterClient(this);
  }
  // Cleared first because ConnectServer leads into Connect, whose deregister() would otherwise go
  // to the old area again.
  nDbSelect = 0;
  if (detach) oServer.reset();
  else ConnectServer(server);  // registers with the new server (once: the area keeps one entry)
  return before;
}

// ---- notifications ---------------------------------------------------------------------

kvDataDialog& kvDataDialog::SuspendNotifications() {
  // Moves announced meanwhile are dropped, not kept for later. tableMoved tests the flag too, so a
  // reaction already posted is dropped as well if it arrives before the reset.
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
  // Cleared before the early return and before anything can throw: left set, it would make Notify
  // ignore later moves.
  lMovePending = false;
  // The dialog may have been closed, unbound or silenced between the posting and this event.
  if (Status() != 1 || !lDbNotify || !IsConnected()) return;
  const int previous = Select();
  // CheckRecordPos can itself skip back a record; with the source silenced that step does not post
  // another reaction.
  suspendSource();
  try {
    CheckRecordPos();
    ReadData();
  } catch (...) {
    // Both are undone before the exception goes on, or the source would stay silent and the wrong
    // area selected.
    resetSource();
    Select(previous);
    throw;
  }
  resetSource();
  Select(previous);
}

// Brings the position and the append mode into line. Skipping past record 10 of 10 without append
// mode steps back to 10, shows the last-record message and sets lLastDbMove to false. In append
// mode the end position is kept and the append controls are enabled. At the beginning of the file
// the message is shown and lLastDbMove is false. On a record in between, no message appears.
void kvDataDialog::CheckRecordPos() {
  lLastDbMove = true;
  const bool eof = Eof();
  if (eof || Bof()) {
    int message = 0;
    if (eof && !lAppendMode) {
      // Beginning and end of file together mean an empty table, which has no record to step back
      // to.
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
  // The table has moved off the end, so the new record is given up and the controls meant for it
  // are disabled again.
  if (!Eof() && lAppendMode) {
    lAppendMode = false;
    for (const auto& c : aAppendControls) switchWindow(c, false);
  }
}

void kvDataDialog::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // The dialog's own posted event ends here; the base class does not see it.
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
    // Taken from the same record the controls are about to show, because prepareWrite later checks
    // it to notice another user's change.
    SetReadBuffer();
  }
  // Loading a control is no edit of the record.
  const bool suspended = lSuspendState;
  lSuspendState = true;
  const Value self = containerSelf();
  // A copy, so that a read block or SetData which adds or removes controls does not upset the
  // loop.
  const auto rows = aEditControls;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ObjectPtr& c = rows[i].first;
    if (!c || isGrid(c)) continue;
    // The block receives the control's place in the list counted from 1, skipped entries included:
    // with a grid in second place, its neighbours get 1 and 3.
    if (bReadBlock.isBlock()) bReadBlock.eval(Args{self, Value(c), Value(double(i + 1))});
    else if (dataLinkOf(c).isBlock() || c->hasMethod("SetData")) c->send("SetData");
    if (!lBuild && c->hasMethod("SetRequiredFrame")) c->send("SetRequiredFrame");
  }
  // The earlier value comes back, not plain false, so a load inside an already suspended stretch
  // leaves it suspended.
  lSuspendState = suspended;
  double state = 0;
  // For an edit dialog just the state is worked out here (5 read-only, 3 at the end of the file,
  // otherwise 0); which controls are enabled is left to its edit mode.
  if (isEditDialog()) {
    state = lDlgReadOnly ? 5 : (connected && Eof() ? 3 : 0);
  } else if (lDlgReadOnly) {
    for (const auto& [c, append] : aEditControls) switchWindow(c, false);
    state = 5;
    lAppendMode = false;
    for (const auto& c : aAppendControls) switchWindow(c, false);
  } else if (connected && Eof()) {
    // Standing at the end of the file is enough to enter append mode, even when AppendData was not
    // called.
    lAppendMode = true;
    for (const auto& c : aAppendControls) switchWindow(c, true);
    state = 3;
  } else if (connected) {
    lAppendMode = false;
    for (const auto& c : aAppendControls) switchWindow(c, false);
  }
  if (connected) Select(previous);
  // Before the first show the state is worked out but not applied.
  if (lBuild) SetChangeState(Value(state), Value(true));
  return *this;
}

// ---- writing --------------------------------------------------------------------------------

bool kvDataDialog::ValidateAll(ObjectPtr* failed, const Value& pairs) {
  // Code run for the controls may select another work area, so the caller's area is put back
  // afterwards.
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

// On nullopt with a connection the source is still silenced and previous holds the caller's area:
// the caller must call resetSource and Select(previous). With any other result both have already
// been done here.
std::optional<bool> kvDataDialog::prepareWrite(bool validate, bool connected, int& previous) {
  if (connected) {
    previous = Select();
    suspendSource();
    // A write at the end of the file has no stored record to compare with, so it counts as an
    // append and skips the read buffer check.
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
      // The table was moved off the end since the append began. It must stand there again, because
      // lockForWrite adds a record only when Eof() is true and would otherwise lock the existing
      // one for the new values.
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

// A false result can leave the container's locks held, so the caller has to release them on
// failure too, as WriteData does. For a new record lockRecord is not looked at.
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
  // A new record takes the values of all controls, since an untouched control has nothing stored
  // in it yet.
  for (const auto& [c, append] : GetChangedCtrl(all || lAppendMode)) {
    if (bWriteBlock.isBlock()) bWriteBlock.eval(Args{self, Value(c), Value(lAppendMode)});
    else if (c->hasMethod("GetData")) c->send("GetData");
  }
  // Runs while the record is still locked and the append flag still unchanged, so the block can
  // write further fields and tell a new record from an old one.
  if (bPostWriteBlock.isBlock()) bPostWriteBlock.eval(Args{self, Value(lAppendMode)});
}

void kvDataDialog::unlockWritten() {
  if (oServer) {
    // The record number is read from the current position, so write blocks must leave the table on
    // the record they wrote.
    oServer->Unlock(oServer->Recno());
    oServer->Commit();
  } else {
    db::DBRUNLOCK(db::RECNO());
    db::DBCOMMIT();
  }
}

bool kvDataDialog::WriteData(const Value& validate, const Value&, const Value&, const Value& saveAllArg,
                             const Value& recycle) {
  // While lValidMode is on, a write goes ahead only if the caller explicitly passes true for
  // saving all.
  if (lValidMode && !saveAllArg.logicalOr(false)) return false;
  const bool saveAll = saveAllArg.isLogical() ? saveAllArg.logical() : lSaveAll;
  // With no edit controls there is nothing to store: success, without validation or locks.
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
      // The buffer must now hold the values just written, or the next write would take the
      // dialog's own changes for another user's.
      SetReadBuffer();
      if (lAppendMode) {
        for (const auto& c : aAppendControls) switchWindow(c, false);
        lAppendMode = false;
      }
    }
  } else if (connected) {
    resetSource();
  }
  // Also reached when locking failed, to give back container locks taken before the record lock or
  // append was refused.
  UnlockDbContainer(true);
  if (connected) Select(previous);
  // A failed write keeps the change state, so the input still counts as unsaved.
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
  // Noted before the table moves, as the append block may leave it anywhere.
  const long recno = Recno();
  suspendSource();
  lAppendMode = true;
  if (bAppendBlock.isBlock()) {
    bAppendBlock.eval(Args{containerSelf()});
    SetPreviousRec(Value(recno));
    resetSource();
  } else {
    // A refused append clears the flag, which is also this method's return value.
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
    // A block that returns no logical value counts as having deleted the record.
    result = bDeleteBlock.eval(Args{containerSelf()}).logicalOr(true);
  } else {
    long next = 0;
    const std::optional<bool> recycling = recycle.isLogical() ? std::optional<bool>(recycle.logical()) : std::nullopt;
    const long nTries = long(tries.numOr(0));
    result = oServer ? oServer->RecDeleteEx(next, ask.logicalOr(false), nTries, recycling)
                     : DBRECDELETEEX(next, ask.logicalOr(false), nTries, Value(), recycling);
    if (result) {
      // The delete call reports in next which record to show. The source is silenced here, so the
      // move would bring no reading by itself and ReadData is called directly.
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
  // State 3 is a new record without input. Appended from record 12, such a record is left for 12
  // at once. If something was typed, the first undo reloads the empty record and sets state 3
  // again, and a second undo returns to 12.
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
    // Before the first show just the flag is kept; the reading in Show then acts on it.
    if (lBuild) {
      SetChangeState(Value(lDlgReadOnly ? 5 : 0));
      ReadData();
    }
  }
  return before;
}

bool kvDataDialog::SaveAllCtrl(const Value& on) {
  const bool before = lSaveAll;
  // A value that is not logical only asks for the setting. WriteData falls back on it when its own
  // argument is not logical.
  if (on.isLogical()) lSaveAll = on.logical();
  return before;
}

// =====================================================================================
// kvDataEditDialog

kvDataEditDialog::kvDataEditDialog(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                                   Value presParam, bool visible)
    : kvDataDialog(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {}

kvDataEditDialog::~kvDataEditDialog() = default;

kvDataEditDialog& kvDataEditDialog::Show() {
  firstShowPass();
  kvDataDialog::Show();
  // Comes after the base class's Show, when the record has been read and lBuild is set.
  runPendingMode();
  return *this;
}

void kvDataEditDialog::destroy() {
  if (Status() != 1) return;
  // Goes first, while the table is still bound: the base class's destroy deregisters the dialog
  // and takes the navigator down.
  editGoes();
  kvDataDialog::destroy();
}

kvDialog& kvDataEditDialog::Keyboard(int key) {
  // The edit mode gets each key first; one it uses up does not reach the data dialog.
  if (editEscape(key)) return *this;
  return kvDataDialog::Keyboard(key);
}

void kvDataEditDialog::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Events not taken by the edit mode go on to the data dialog, which handles the table-moved
  // event among them.
  if (editEvent(code, mp1)) return;
  kvDataDialog::handleEvent(code, mp1, mp2);
}

void kvDataEditDialog::editReadBack() {
  // Set here as well because ReadData applies a state only after the dialog has been built.
  if (lDlgReadOnly) SetChangeState(Value(5));
  ReadData();
}

// =====================================================================================
// Class tables

const platform::ClassInfo& kvDataDialog::staticClassInfo() {
  using platform::MessageFn;
  // Built once, on the first call, and shared from then on; C++ runs the initialiser of a local
  // static a single time even with several threads.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvDataDialog& { return dynamic_cast<kvDataDialog&>(o); };
    auto me = [=](Object& o) { return self(o).containerSelf(); };
    // Wraps methods whose result is the dialog, so that a call by name gets the dialog object back
    // and can be chained.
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
                  // The argument count decides: without arguments the call merely asks for the
                  // binding, while an explicit nil still goes through Connect.
                  return a.count() == 0 ? self(o).binding() : self(o).Connect(a[0], a[1]);
                }))
        .method("ConnectDB", MessageFn([=](Object& o, const Args& a) { return self(o).Connect(a[0], a[1]); }))
        .method("ConnectServer", MessageFn([=](Object& o, const Args& a) { return self(o).Connect(a[0], a[1]); }))
        .method("Server", MessageFn([=](Object& o, const Args& a) {
                  // Here the count matters more, since an explicit nil detaches the dialog whereas
                  // no argument only asks.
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
    platform::ClassDef def("kvDataEditDialog", {&kvDataDialog::staticClassInfo()});
    def.method("Show", MessageFn([](Object& o, const Args&) {
      auto& d = dynamic_cast<kvDataEditDialog&>(o);
      d.Show();
      return d.containerSelf();
    }));
    // Adds the edit-mode messages to the same definition, so it has to run before done() completes
    // it.
    editModeMessages<kvDataEditDialog>(def);
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVDATADIALOG() { return kvDataDialog::staticClassInfo(); }
const platform::ClassInfo& KVDATAEDITDIALOG() { return kvDataEditDialog::staticClassInfo(); }

}  // namespace vexa2
