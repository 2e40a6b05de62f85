#pragma once
// EditModeMixin, the edit mode of the forms that show their record read-only until asked
// to edit it: the data edit dialog and the tab edit page. Entering edit mode locks the
// record (with the edit lock on) and the locking members of the data container, makes the
// edit controls editable except those that never are, can disable the windows behind the
// form (the modal background), and starts an idle time-out counted by a one-second timer
// on the GUI thread. Leaving it (a write, Esc, the time-out or a call) releases the locks,
// goes back from an abandoned new record, re-reads and makes the controls read-only again.
//
// The form supplies what differs between a dialog and a page through the hooks below.
// Everything runs on the GUI thread.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dataform/navigatedb.h"
#include "platform/core/object.h"
#include "platform/gui/window.h"

namespace platform {
class Timer;
}

namespace vexa2 {

class EditModeMixin {
 public:
  // The time-out event (mp1: the number of the edit mode it was counted for).
  static constexpr int EvEditTimeout = 134217852;

  EditModeMixin();
  virtual ~EditModeMixin();

  EditModeMixin& TimeDispatch();
  // Access/assign, each the value before the call; a value of the wrong kind is ignored.
  // A new time-out also restarts the count (and stops it for none).
  double TimeoutValue(const platform::Value& seconds = {});
  bool SetEditLock(const platform::Value& on = {});
  // With arguments: a pending activation (NIL, 1 edit, 2 append) and the default modal
  // background flag. A copy of both.
  platform::Value ActivateMode(const platform::Args& a = {});
  // A platform dialog whose keys restart the count while it is open; closed when edit
  // mode ends.
  void addSelectChild(const platform::ObjectPtr& dialog);
  void removeSelectChild(const platform::ObjectPtr& dialog);
  void addPermanentControl(const platform::ObjectPtr& control);
  void removePermanentControl(const platform::ObjectPtr& control);

  bool lEditLock = true;
  // What the counter holds: seconds left, and whether it counts.
  double secondsLeft() const { return nTimeCnt; }
  bool counting() const;
  const std::vector<platform::gui::WindowPtr>& disabledBehind() const { return aDlgOk; }
  // The selection dialogs open over the form.
  const std::vector<platform::ObjectPtr>& selectChildren() const { return aSelChild; }

 protected:
  // ---- what the form supplies
  virtual NavigateDBMixin& editNavigator() = 0;
  virtual platform::ObjectPtr editObject() = 0;
  virtual bool editCreated() const = 0;
  virtual bool& editReadOnly() = 0;
  virtual bool& editAppendMode() = 0;
  virtual std::vector<platform::ObjectPtr> editControlsAll() = 0;
  virtual std::vector<platform::ObjectPtr> editAppendControls() = 0;
  virtual double editChangeState() const = 0;
  virtual void editValidation(bool on) = 0;
  // The read of the record after a switch of the controls (not after the first one).
  virtual void editReadBack() = 0;
  // The form's own append without a question (false: refused).
  virtual bool editBaseAppend() = 0;
  virtual void editPendingAppend() = 0;
  // A window of the application window's client area that the modal background leaves
  // alone besides the splash window.
  virtual bool editKeepsEnabled(const platform::gui::WindowPtr& window) = 0;
  // Extra windows of the modal background (a page: the other pages of its tab control).
  virtual void editBackgroundExtra(bool) {}
  // Every key that reaches the form's key handling restarts the count from now on.
  virtual void editKeysRestartCount() {}
  // The write steps of the form (as the data forms write): the checks before the lock
  // (nullopt: go on), the lock or new record, the writing of the controls, the release.
  virtual std::optional<bool> editPrepareWrite(bool validate, bool connected, int& previous) = 0;
  virtual bool editLockForWrite(bool connected, const platform::Value& recycle, bool lockRecord) = 0;
  virtual void editWriteControls(bool all) = 0;
  virtual void editUnlockWritten() = 0;
  virtual void editResumeSource() = 0;
  virtual bool editValidMode() const = 0;
  virtual bool editSaveAll() const = 0;

  // ---- the edit mode
  bool IsEditMode() const { return lExBuild && !const_cast<EditModeMixin*>(this)->editReadOnly(); }
  // The first show's read-only pass (before the form's show) and the pending mode (after).
  void firstShowPass();
  void runPendingMode();
  // Switches every edit control between read-only and editable (the first pass also learns
  // which controls can never be edited); the read-only flag before.
  bool DoSetReadOnly(const platform::Value& lNewReadOnly, bool lFirst = false);
  // Enters or leaves edit mode; false when the record could not be locked.
  bool switchEditMode(const platform::Value& lEdit, const platform::Value& lModalBG, const platform::Value& lKeepRecord);
  bool lockForEdit();
  void unlockEdited();
  // Starts a new record, by default straight into edit mode; the append mode.
  bool appendForEdit(const platform::Value& ask, const platform::Value& edit);
  // Writes the changed controls and leaves edit mode; false (edit mode and the typed values
  // kept) when nothing could be written.
  bool writeAndLeave(const platform::Value& validate, const platform::Value& saveAll, const platform::Value& recycle);
  void modalBackground(bool on);
  // Esc while editing leaves edit mode (true: the key is taken).
  bool editEscape(int key);
  // The time-out ends edit mode (true: the event is taken); mouse motion restarts the count.
  bool editEvent(int code, const platform::Value& mp1);
  // Stops the count and ends the modal background as the form goes (the lock stays until
  // the task closes its tables).
  void editGoes();
  void StartTimer();
  void tick();
  void stopTimer();

  bool lExBuild = false;
  bool lTerminate = false;
  bool lModalBG = false;
  double nTimeOut = 10;
  double nTimeCnt = 0;
  // Counts the edit modes entered, so that a time-out posted for an earlier one is known.
  long nEditMode = 0;
  std::unique_ptr<platform::Timer> oTimer;
  std::vector<platform::gui::WindowPtr> aDlgOk;
  std::vector<platform::ObjectPtr> aSelChild;
  platform::Value aActivateMode;
  std::vector<std::pair<platform::ObjectPtr, int>> aNoEdit;
  std::vector<platform::ObjectPtr> aPCtrl;

 private:
  int noEditReason(const platform::ObjectPtr& control) const;
};

// The hooks that every edit form answers alike: the data edit dialog and the tab edit page
// keep their state and their write steps under the same names. A form derives from
// EditModeOf<itself> and befriends it.
template <class Form>
class EditModeOf : public EditModeMixin {
 public:
  // Enters (lEdit, the default) or leaves edit mode. True when the form is in the asked
  // mode afterwards (false: the record could not be locked). Before the first show only the
  // request is kept.
  bool SetEditMode(const platform::Value& lEdit = {}, const platform::Value& lModalBG = {},
                   const platform::Value& lKeepRecord = {}) {
    return switchEditMode(lEdit, lModalBG, lKeepRecord);
  }
  bool IsEditMode() const { return EditModeMixin::IsEditMode(); }
  // Writes and leaves edit mode; false when nothing could be written (edit mode and the
  // typed values stay).
  bool WriteData(const platform::Value& validate = {}, const platform::Value& saveAll = {},
                 const platform::Value& recycle = {}) {
    return writeAndLeave(validate, saveAll, recycle);
  }
  // The container's locking members and the record (the user is asked when it is taken).
  bool Lock() { return lockForEdit(); }
  Form& Unlock() {
    unlockEdited();
    return form();
  }
  // Starts a new record, by default straight into edit mode; the append mode.
  bool AppendData(const platform::Value& ask, const platform::Value& edit) { return appendForEdit(ask, edit); }
  Form& SetModalBG(const platform::Value& on) {
    modalBackground(on.logicalOr(false));
    return form();
  }
  Form& TimeDispatch() {
    EditModeMixin::TimeDispatch();
    return form();
  }

 protected:
  Form& form() { return static_cast<Form&>(*this); }
  const Form& form() const { return static_cast<const Form&>(*this); }
  NavigateDBMixin& editNavigator() override { return form(); }
  platform::ObjectPtr editObject() override { return form().containerSelf().object(); }
  bool editCreated() const override { return form().Status() == 1; }
  bool& editReadOnly() override { return form().lDlgReadOnly; }
  bool& editAppendMode() override { return form().lAppendMode; }
  std::vector<platform::ObjectPtr> editControlsAll() override { return form().GetEditControls(true); }
  bool editValidMode() const override { return form().lValidMode; }
  bool editSaveAll() const override { return form().lSaveAll; }
  std::optional<bool> editPrepareWrite(bool validate, bool connected, int& previous) override {
    return form().prepareWrite(validate, connected, previous);
  }
  bool editLockForWrite(bool connected, const platform::Value& recycle, bool lockRecord) override {
    return form().lockForWrite(connected, recycle, lockRecord);
  }
  void editWriteControls(bool all) override { form().writeControls(all); }
  void editUnlockWritten() override { form().unlockWritten(); }
  void editResumeSource() override { form().resetSource(); }
};

// The messages of the edit mode in the class table of an edit form.
template <class Form>
void editModeMessages(platform::ClassDef& def) {
  using platform::Args;
  using platform::MessageFn;
  using platform::Object;
  using platform::Value;
  auto self = [](Object& o) -> Form& { return dynamic_cast<Form&>(o); };
  auto chain = [=](auto fn) {
    return MessageFn([=](Object& o, const Args& a) {
      fn(self(o), a);
      return self(o).containerSelf();
    });
  };
  auto answer = [=](auto fn) { return MessageFn([=](Object& o, const Args& a) { return Value(fn(self(o), a)); }); };
  def.method("SetReadOnly", chain([](Form&, const Args&) {}))
      .method("SetEditMode", chain([](Form& f, const Args& a) { f.SetEditMode(a[0], a[1], a[2]); }))
      .method("WriteData", answer([](Form& f, const Args& a) { return f.WriteData(a[0], a[1], a[2]); }))
      .method("Lock", answer([](Form& f, const Args&) { return f.Lock(); }))
      .method("Unlock", chain([](Form& f, const Args&) { f.Unlock(); }))
      .method("Append", answer([](Form& f, const Args& a) { return f.AppendData(a[0], Value()); }))
      .method("AppendData", answer([](Form& f, const Args& a) { return f.AppendData(a[0], a[1]); }))
      .method("SetModalBG", chain([](Form& f, const Args& a) { f.SetModalBG(a[0]); }))
      .method("TimeDispatch", chain([](Form& f, const Args&) { f.TimeDispatch(); }))
      .method("ActivateMode", MessageFn([=](Object& o, const Args& a) { return self(o).ActivateMode(a); }))
      .method("RegisterSelectChild", chain([](Form& f, const Args& a) { f.addSelectChild(objectOf(a[0])); }))
      .method("UnregisterSelectChild", chain([](Form& f, const Args& a) { f.removeSelectChild(objectOf(a[0])); }))
      .method("RegisterPermanentControl", chain([](Form& f, const Args& a) { f.addPermanentControl(objectOf(a[0])); }))
      .method("UnRegisterPermanentControl",
              chain([](Form& f, const Args& a) { f.removePermanentControl(objectOf(a[0])); }))
      .member("Timeout", answer([](Form& f, const Args& a) { return f.TimeoutValue(a[0]); }))
      .member("SetEditLock", answer([](Form& f, const Args& a) { return f.SetEditLock(a[0]); }))
      .member("IsReadOnly", answer([](Form& f, const Args&) { return f.IsReadOnly(); }));
}

}  // namespace vexa2
