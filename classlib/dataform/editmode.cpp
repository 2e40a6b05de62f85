/*
 * Runs the edit mode of a form: takes the locks, opens the edit controls, counts idle time and
 * undoes all of it on leaving. The first pass through DoSetReadOnly makes the controls read-only
 * and learns which ones must stay closed; until then switchEditMode only parks a request to edit,
 * which runPendingMode carries out later. Entry, Esc, the time-out and a finished write all pass
 * through switchEditMode, so locks, timer, append mode and disabled windows are put back in one
 * place. Form-specific steps go through the edit... hooks, and the record and its container are
 * reached through editNavigator().
 */
#include "classlib/dataform/editmode.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appwin/confirmbox.h"
#include "classlib/dataform/navigatedb.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/modal.h"
#include "platform/gui/threads.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

// Rows of the system message table: the append question and its title.
constexpr int MsgAppend = 5, TitleAppend = 6;

void switchWindow(const ObjectPtr& c, bool on) {
  if (auto w = asWindow(c)) on ? w->enable() : w->disable();
}

// Something that is not a window counts as disabled, so the first pass of DoSetReadOnly treats it
// as disabled from the start.
bool enabled(const ObjectPtr& c) {
  auto w = asWindow(c);
  return w && w->isEnabled();
}

// Uses the control's own editAble message when it has one and writes the flag directly otherwise;
// configure() follows in both cases.
void setEditAble(const ObjectPtr& c, bool on) {
  if (c->hasMember("editAble")) c->send("editAble", {Value(on)});
  else if (bool* slot = editAbleSlot(c)) *slot = on;
  if (auto w = asWindow(c)) w->configure();
}

// A control's refresh from its data link; an error it raises is passed over.
void refreshIgnoringErrors(const ObjectPtr& c) {
  ignoringErrors([&] { c->send("setData", {Value(), Value(false)}); });
}

template <class V>
bool isIn(const V& list, const ObjectPtr& c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

}  // namespace

// Two entries throughout, {pending mode, default modal flag}; other methods index both without
// checking the size. NIL in the first means that nothing is pending.
EditModeMixin::EditModeMixin() : aActivateMode(Value::array({Value(), Value(true)})) {}

EditModeMixin::~EditModeMixin() = default;

bool EditModeMixin::counting() const { return oTimer && oTimer->active(); }

// ---- showing ------------------------------------------------------------------------------------

void EditModeMixin::firstShowPass() {
  // Runs once. While the form is not created lExBuild stays false, so a later call still does the
  // pass.
  if (lExBuild || !editCreated()) return;
  lExBuild = true;
  DoSetReadOnly(Value(true), true);
}

void EditModeMixin::runPendingMode() {
  auto& pending = aActivateMode.items();
  if (!pending[0].isNumber()) return;
  const int mode = int(pending[0].num());
  // Cleared before the mode is carried out, so a request is served once, whatever the calls below
  // do.
  pending[0] = Value();
  if (mode == 2) editPendingAppend();
  else switchEditMode(Value(mode != 0), Value(), Value());
}

// ---- the read-only switch ------------------------------------------------------------------------

int EditModeMixin::noEditReason(const ObjectPtr& control) const {
  // Reason 1: the control's editable flag was off at the first pass. Reason 2: the control was
  // disabled then. 0: not listed, so it follows the read-only switch.
  for (const auto& [c, reason] : aNoEdit)
    if (c == control) return reason;
  return 0;
}

// Answers the flag as it was before the call. A form not yet created, or an argument that is not a
// logical, changes nothing.
bool EditModeMixin::DoSetReadOnly(const Value& lNewReadOnly, bool lFirst) {
  bool& readOnlyFlag = editReadOnly();
  const bool before = readOnlyFlag;
  if (!editCreated() || !lNewReadOnly.isLogical()) return before;
  const bool readOnly = lNewReadOnly.logical();
  // Set before the loop, so that hooks called from here on already get the new state from
  // IsEditMode().
  readOnlyFlag = readOnly;
  const bool appending = editAppendMode();
  const std::vector<ObjectPtr> appendControls = editAppendControls();
  for (const auto& c : editControlsAll()) {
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
      // This skips the learning below as well: a permanent control gets no aNoEdit entry, and once
      // unregistered it is switched like an ordinary one even if it was disabled at first.
      continue;
    }
    // Controls with an editable flag and a data link block are switched by that flag and stay
    // enabled; the others are enabled or disabled as windows.
    const bool dataControl = hasEditAble(c) && dataLinkOf(c).isBlock() && !c->isDerivedFrom("vygCombobox");
    // Append controls follow the append mode, not the read-only flag: when an existing record is
    // edited, appending is false and they stay closed.
    if (isIn(appendControls, c)) {
      if (hasEditAble(c) && !c->isDerivedFrom("vygCombobox")) setEditAble(c, appending);
      else switchWindow(c, appending);
    } else if (dataControl) {
      if (lFirst) {
        // Can only be learned on the first pass, because later a cleared flag may be the work of
        // this method. Example: a field whose flag is off gets reason 1; entering edit mode then
        // passes it by, and leaving clears its flag again.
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
    if (!readOnly) editKeysRestartCount();
    if (enabledForNow) switchWindow(c, false);
  }
  if (!lFirst) editReadBack();
  return before;
}

// ---- entering and leaving ------------------------------------------------------------------------

bool EditModeMixin::switchEditMode(const Value& lEditArg, const Value& lModalBGArg, const Value& lKeepRecord) {
  bool& appendMode = editAppendMode();
  // Remembered now, because unlockEdited() or the branch beside it clears the append mode before
  // the step back to the previous record.
  const bool wasAppending = appendMode;
  const bool lEdit = lEditArg.logicalOr(true);
  const Value modalDefault = aActivateMode.items()[1];
  const bool modalBG = lModalBGArg.isLogical() ? lModalBGArg.logical() : modalDefault.logicalOr(true);
  const bool keepRecord = lKeepRecord.logicalOr(false);
  if (!lExBuild) {
    // Answers true although nothing has been switched yet. The modal flag stored here becomes the
    // default that runPendingMode falls back on, since it passes NIL for it.
    ActivateMode(Args{Value(lEdit ? 1 : 0), Value(modalBG)});
    return true;
  }
  if (lEdit) {
    // Edit mode asked again while editing keeps the first lock, lists and record.
    if (IsEditMode()) return true;
    // Locking comes before any control is opened; on failure the form stays read-only with no
    // timer started.
    if (lEditLock && !lockForEdit()) return false;
    editValidation(true);
    DoSetReadOnly(Value(false));
    // stopTimer() left this set, and the first tick would end the count if it were not cleared.
    lTerminate = false;
    ++nEditMode;
    // A second modalBackground(true) would clear aDlgOk and find the windows already disabled, so
    // none of them would be enabled again on leaving.
    if (modalBG && !lModalBG) {
      lModalBG = true;
      modalBackground(true);
    }
    if (nTimeOut > 0) StartTimer();
    else stopTimer();
    return true;
  }
  stopTimer();
  // Counted on leaving as well as on entry. Example: entry makes it 1 and an expired count posts
  // 1; if Esc is handled first it becomes 2, and editEvent drops the late time-out.
  ++nEditMode;
  for (const auto& child : aSelChild) {
    if (!child || child->Status() != 1) continue;
    if (child->hasMethod("Hide")) child->send("Hide");
    if (child->hasMethod("Destroy")) child->send("Destroy");
  }
  aSelChild.clear();
  if (lEditLock) {
    unlockEdited();
  } else if (appendMode) {
    // Without the edit lock too, leaving edit mode ends the append, so that a later edit
    // never appends again.
    for (const auto& c : editAppendControls()) switchWindow(c, false);
    appendMode = false;
  }
  // Returns to the record that appendForEdit noted. Example: an append started on record 12 goes
  // back to 12 after Esc, while writeAndLeave passes lKeepRecord as true and stays on the new
  // record.
  if (wasAppending && !keepRecord) editNavigator().Goto(editNavigator().PreviousRec());
  // Comes after the Goto, so that the refresh of the controls shows the record the form ends up
  // on.
  DoSetReadOnly(Value(true));
  if (lModalBG) {
    modalBackground(false);
    lModalBG = false;
  }
  return true;
}

// Locks the container's members that carry the lock flag first, then the form's own record; the
// second step is skipped when the first fails or no source is connected.
bool EditModeMixin::lockForEdit() {
  NavigateDBMixin& nav = editNavigator();
  bool& appendMode = editAppendMode();
  bool ok = nav.LockDbContainer(true, Value(), Value(), appendMode);
  if (ok && nav.IsConnected()) {
    // At end of file there is no record to lock, so the form turns to append mode instead.
    if (nav.Eof()) {
      appendMode = true;
    } else if (const auto& server = nav.serverObject()) {
      ok = server->RecLock(std::nullopt, 0, true);
    } else {
      // DBRECLOCK works on the selected area, so the form's area is selected for the call and the
      // caller's restored after it.
      const int previous = db::DBSELECTAREA(nav.DbSelect());
      ok = DBRECLOCK(std::nullopt, 0, true);
      db::DBSELECTAREA(previous);
    }
  }
  return ok;
}

void EditModeMixin::unlockEdited() {
  NavigateDBMixin& nav = editNavigator();
  const auto& server = nav.serverObject();
  // The engine writes a record before it lets go of its lock: unlock, then commit.
  if (server) {
    server->SuspendNotifications();
    server->Unlock();
    server->Commit();
    server->Skip(0);
  } else if (nav.DbSelect() > 0) {
    const int previous = db::DBSELECTAREA(nav.DbSelect());
    db::DBSUSPENDNOTIFICATIONS();
    DOUNLOCK();
    db::DBCOMMIT();
    db::DBSKIP(0);
    db::DBSELECTAREA(previous);
  }
  // Append mode ends while notifications are still suspended, so whatever resuming them sets off
  // already finds it off.
  if (bool& appendMode = editAppendMode()) {
    for (const auto& c : editAppendControls()) switchWindow(c, false);
    appendMode = false;
  }
  if (server) {
    server->ResetNotifications();
  } else if (nav.DbSelect() > 0) {
    const int previous = db::DBSELECTAREA(nav.DbSelect());
    db::DBRESETNOTIFICATIONS();
    db::DBSELECTAREA(previous);
  }
  // Releases just the records in the container's lock list; other locks its members hold are left
  // alone.
  nav.UnlockDbContainer(true);
}

bool EditModeMixin::appendForEdit(const Value& ask, const Value& edit) {
  NavigateDBMixin& nav = editNavigator();
  const bool lEdit = edit.logicalOr(true);
  if (nav.DbSelect() == 0 && !nav.serverObject()) return false;
  // A form that appends already keeps its first record number and lock.
  if (editAppendMode()) {
    if (lEdit && !IsEditMode()) switchEditMode(Value(true), Value(), Value());
    return true;
  }
  if (ask.logicalOr(false) &&
      KVCONFIRMBOX(nullptr, GETSYSMSG(MsgAppend).textOr(), GETSYSMSG(TitleAppend).textOr(), gui::mb::YesNo,
                   gui::mb::IconQuestion) == gui::mb::IdNo)
    return false;
  // Read before the append moves the record pointer, as the place to return to if the new record
  // is abandoned.
  const long recno = nav.Recno();
  if (!editBaseAppend()) return false;
  nav.SetPreviousRec(Value(recno));
  // Must precede switchEditMode: lockForEdit hands this flag to the container, and DoSetReadOnly
  // opens the append controls by it.
  editAppendMode() = true;
  if (lEdit) switchEditMode(Value(true), Value(), Value());
  return editAppendMode();
}

bool EditModeMixin::writeAndLeave(const Value& validate, const Value& saveAllArg, const Value& recycle) {
  bool saveAll = saveAllArg.logicalOr(false);
  // In valid mode only the caller's own saveAll lets the write go on; the form's setting, read on
  // the next line, does not count here.
  if (editValidMode() && !saveAll) return false;
  if (!saveAll) saveAll = editSaveAll();
  // With no edit controls there is nothing to write: the answer is true and edit mode is not left.
  if (editControlsAll().empty()) return true;
  NavigateDBMixin& nav = editNavigator();
  const bool connected = nav.IsConnected();
  int previous = 0;
  // An early answer is passed on as it is, with no lock taken here and edit mode unchanged.
  // Otherwise the hook fills previous, the area selected again at the end.
  if (auto early = editPrepareWrite(validate.logicalOr(true), connected, previous)) return *early;
  // With the edit lock the record has been locked since edit mode began.
  if (!editLockForWrite(connected, recycle, !lEditLock)) {
    // Nothing is written; the user keeps the typed values and the edit mode its locks, so
    // that the write can be tried again (the lock routine has told the user).
    if (connected) {
      editResumeSource();
      nav.Select(previous);
    }
    // Locks this write took go; those held since edit mode began stay with it.
    if (!lEditLock) nav.UnlockDbContainer(true);
    return false;
  }
  editWriteControls(saveAll);
  if (connected) {
    editResumeSource();
    // Without the edit lock the record was locked for this write alone and is released here. With
    // it, the switchEditMode call below releases and commits it through unlockEdited().
    if (!lEditLock) editUnlockWritten();
    nav.Select(previous);
  }
  nav.UnlockDbContainer(true);
  switchEditMode(Value(false), Value(), Value(true));
  return true;
}

// ---- modal background ----------------------------------------------------------------------------

void EditModeMixin::modalBackground(bool on) {
  if (on) {
    aDlgOk.clear();
    if (ObjectPtr menu = APPMENU()) {
      gui::WindowPtr bar = asWindow(menu);
      // The menu is either a window itself or hands one over through GetMenuBar.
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
    const ObjectPtr self = editObject();
    if (area) {
      for (const auto& child : area->childList()) {
        if (!child || ObjectPtr(child) == splash || ObjectPtr(child) == self || editKeepsEnabled(child)) continue;
        if (child->isEnabled()) {
          aDlgOk.push_back(child);
          child->disable();
        }
      }
    }
  } else {
    // Windows closed in the meantime are passed over.
    for (const auto& w : aDlgOk)
      if (w && w->Status() == 1) w->enable();
    aDlgOk.clear();
  }
  editBackgroundExtra(on);
}

// ---- keys and events ------------------------------------------------------------------------------

bool EditModeMixin::editEscape(int key) {
  if (key != gui::key::Esc || !IsEditMode()) return false;
  // Counterpart of editValidation(true) on entry, done before the controls are switched and read
  // again. The switch keeps no record, so an append is abandoned.
  editValidation(false);
  switchEditMode(Value(false), Value(), Value());
  return true;
}

bool EditModeMixin::editEvent(int code, const Value& mp1) {
  if (code == EvEditTimeout) {
    // A time-out counted for an earlier edit mode does not end this one.
    if (mp1.isNumber() && long(mp1.num()) != nEditMode) return true;
    switchEditMode(Value(false), Value(), Value());
    return true;
  }
  // Motion only refills the count; the answer stays false, so the form still handles the event.
  if (code == gui::ev::Motion && editChangeState() != 5) TimeDispatch();
  return false;
}

void EditModeMixin::editGoes() {
  stopTimer();
  // Without this the windows behind would stay disabled after the form has gone.
  if (lModalBG) {
    modalBackground(false);
    lModalBG = false;
  }
}

// ---- the time-out ----------------------------------------------------------------------------------

void EditModeMixin::StartTimer() {
  nTimeCnt = nTimeOut;
  if (!oTimer) oTimer = std::make_unique<platform::Timer>();
  // One counter per form: starting again restarts it for the edit mode entered now.
  oTimer->stop();
  oTimer->start(100, [this] { tick(); });
}

// Takes one off per tick. With nTimeOut 10 the tenth tick posts the event; with 2.5 the count runs
// 1.5, 0.5, -0.5 and the third does.
void EditModeMixin::tick() {
  if (lTerminate || nTimeCnt <= 0) {
    stopTimer();
    return;
  }
  nTimeCnt -= 1;
  if (nTimeCnt <= 0) {
    nTimeCnt = 0;
    oTimer->stop();
    // Posted, not carried out here: edit mode ends when editEvent receives the event, and the
    // number sent along lets it recognise a count that is out of date.
    gui::PostAppEvent(EvEditTimeout, Value(double(nEditMode)), Value(), editObject());
  }
}

void EditModeMixin::stopTimer() {
  // Makes a tick that still arrives after the stop end without posting a time-out.
  lTerminate = true;
  if (oTimer) oTimer->stop();
}

// Refills the count but does not start a stopped timer, so outside edit mode it sets nothing
// going.
EditModeMixin& EditModeMixin::TimeDispatch() {
  nTimeCnt = nTimeOut;
  return *this;
}

double EditModeMixin::TimeoutValue(const Value& seconds) {
  const double before = nTimeOut;
  if (seconds.isNumber()) {
    nTimeOut = seconds.num();
    nTimeCnt = nTimeOut;
    // In edit mode the count goes on from the new value (or stops for none).
    if (IsEditMode() && nTimeOut > 0 && !counting()) {
      // Example: setting 0 while editing stops the count; setting 30 later in the same edit mode
      // starts it again here. A count still running simply goes on from the new value.
      lTerminate = false;
      StartTimer();
    } else if (nTimeOut <= 0) {
      stopTimer();
    }
  }
  return before;
}

bool EditModeMixin::SetEditLock(const Value& on) {
  const bool before = lEditLock;
  if (on.isLogical()) lEditLock = on.logical();
  return before;
}

// ---- select children, activation, permanent controls ------------------------------------------------

void EditModeMixin::addSelectChild(const ObjectPtr& dialog) {
  if (!dialog || !dialog->isDerivedFrom("vygDialog")) return;
  // A dialog registered twice is listed once, but gets the SetTimerHotkey message each time.
  if (!isIn(aSelChild, dialog)) aSelChild.push_back(dialog);
  if (dialog->hasMethod("SetTimerHotkey")) dialog->send("SetTimerHotkey", {Value(editObject())});
}

void EditModeMixin::removeSelectChild(const ObjectPtr& dialog) { std::erase(aSelChild, dialog); }

Value EditModeMixin::ActivateMode(const Args& a) {
  auto& mode = aActivateMode.items();
  if (a.count() > 0) {
    // An explicit NIL withdraws a pending request, whereas a call without arguments only reads.
    // Numbers other than 1 and 2 leave the entry as it is.
    if (a[0].isNil() || (a[0].isNumber() && (a[0].num() == 1 || a[0].num() == 2))) mode[0] = a[0];
    if (a[1].isLogical()) mode[1] = a[1];
  }
  // A new array, so that changing the answer does not alter the stored pair.
  return Value::array({mode[0], mode[1]});
}

// DoSetReadOnly leaves the state of these controls alone in both directions. Null and repeated
// registrations are ignored.
void EditModeMixin::addPermanentControl(const ObjectPtr& control) {
  if (control && !isIn(aPCtrl, control)) aPCtrl.push_back(control);
}

void EditModeMixin::removePermanentControl(const ObjectPtr& control) { std::erase(aPCtrl, control); }

}  // namespace vexa2
