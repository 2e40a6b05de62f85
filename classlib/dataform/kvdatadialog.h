#pragma once
// kvDataDialog and kvDataEditDialog, the record-bound dialogs the data forms derive from.
//
// kvDataDialog is a dialog and a record navigator (over a work area or a data server) at
// once. It fills its edit controls from the current record, writes the changed ones back
// under the record lock (or into a new record at the end of the file), appends, deletes and
// undoes, and follows its table: it is a client of the work area's change notifications and
// reads the record again when another window moves the table. Before a write the values it
// read are compared with the record as stored now, so that a change another user made in
// between is reported ("Access") and read, not overwritten.
//
// kvDataEditDialog shows its record read-only and edits it only in an edit mode: entering
// it locks the record (with the edit lock on) and the locking members of the container,
// makes the controls editable except those that never are, can disable the windows behind
// the dialog, and starts an idle time-out counted by a one-second timer on the GUI thread.
// Leaving it (a write, Esc, the time-out or a call) releases the locks and re-reads.

#include <memory>
#include <optional>
#include <vector>

#include "classlib/dataform/editmode.h"
#include "classlib/dataform/navigatedb.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/db/workarea.h"

namespace vexa2 {

class kvDbServer;

class kvDataDialog : public kvDialog, public NavigateDBMixin, public platform::db::NotifyClient {
  PLATFORM_CLASS();

 public:
  // The time-out event of the edit dialog and the event that hands the focus to a control
  // that failed validation.
  static constexpr int EvEditTimeout = 134217852;
  // The dialog's own reaction to a move of its table that it was notified of.
  static constexpr int EvTableMoved = 134217728 + 900;

  // A parent of none becomes the application window. The dialog is made invisible; a
  // visibility argument is ignored.
  kvDataDialog(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
               platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
               bool visible = false);
  ~kvDataDialog() override;

  platform::gui::Window& create() override;
  void configure() override;
  void destroy() override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  // The first show collects the read-buffer controls, reads the record and focuses.
  virtual kvDataDialog& Show();
  // The modal run of the dialog class, after the data dialog's own first show.
  platform::Value ShowModal(const platform::Value& startBlock = {}, const platform::Value& endBlock = {});

  // ---- binding (the dialog is a client of what it is bound to)
  bool Use(const platform::Value& source, const platform::Value& autoClose = {}, const platform::Value& withIndex = {},
           const platform::Value& shared = {}, const platform::Value& readOnly = {}, const platform::Value& dbe = {});
  bool UseServer(const platform::Value& source, const platform::Value& autoClose = {},
                 const platform::Value& withIndex = {}, const platform::Value& shared = {},
                 const platform::Value& readOnly = {}, const platform::Value& dbe = {});
  // A server object, a work area number or an alias; the binding afterwards.
  platform::Value Connect(const platform::Value& source, const platform::Value& autoClose = {});
  kvDataDialog& Connect(const std::shared_ptr<kvDbServer>& server, bool dbClose = false);
  platform::Value ConnectDB(const platform::Value& source, const platform::Value& autoClose = {}) {
    return Connect(source, autoClose);
  }
  platform::Value ConnectServer(const platform::Value& source, const platform::Value& autoClose = {}) {
    return Connect(source, autoClose);
  }
  std::shared_ptr<kvDbServer> Server() const { return oServer; }
  // A server binds it (moving the registration); NIL detaches. The binding before.
  platform::Value Server(const platform::Value& server);
  // The dialog's work area (0: none).
  double dbSelect(const platform::Value& = {}) const { return nDbSelect; }

  // ---- record operations
  // Fills the edit controls from the current record and sets the change state.
  virtual kvDataDialog& ReadData();
  // Validates, locks (or appends at the end of the file), writes the changed controls (all
  // of them when appending or saving all), unlocks and commits. False when nothing was
  // written: validation, a changed record, or a failed lock or append.
  virtual bool WriteData(const platform::Value& validate = {}, const platform::Value& unused2 = {},
                         const platform::Value& unused3 = {}, const platform::Value& saveAll = {},
                         const platform::Value& recycle = {});
  // Goes to the end of the file for a new record (asking first with ask); the append mode.
  virtual bool AppendData(const platform::Value& ask = {});
  bool Append(const platform::Value& ask = {}) { return AppendData(ask); }
  // Deletes the record and shows the next one (ask, record recycling, lock tries).
  virtual bool DeleteData(const platform::Value& ask = {}, const platform::Value& recycle = {},
                          const platform::Value& tries = {});
  // Shows the stored values again; on an untouched new record returns to the record before.
  kvDataDialog& UndoAll();
  bool ValidateAll(platform::ObjectPtr* failed = nullptr, const platform::Value& pairs = {});
  std::vector<std::pair<platform::ObjectPtr, bool>> GetChangedCtrl(bool all = false);
  // The read-only flag before; a logical sets it (and, once built, reads again).
  bool SetReadOnly(const platform::Value& on);
  bool IsReadOnly() const { return lDlgReadOnly; }
  bool SaveAllCtrl(const platform::Value& on = {});
  kvDataDialog& SuspendNotifications();
  kvDataDialog& ResetNotifications();

  // The work area's notification: after codes 9, 10 and 11 the record is read again (once
  // the current event is done).
  void Notify(int event, int code) override;

  // The write and post-write blocks as members a form assigns ({|dialog, control, append|},
  // {|dialog, append|}): a block replaces the one held, anything else is ignored.
  struct BlockSlot {
    platform::Value* slot;
    BlockSlot& operator=(const platform::Value& v) {
      if (v.isBlock()) *slot = v;
      return *this;
    }
    platform::Value operator()(const platform::Value& v = {}) { return NavigateDBMixin::assignBlock(*slot, v); }
  };
  BlockSlot WriteBlock{&bWriteBlock};
  BlockSlot PostWriteBlock{&bPostWriteBlock};

  platform::Value containerSelf() override;

 protected:
  platform::ObjectPtr boxOwner() override;
  // Suspends the source's notifications and the dialog's own reaction while it moves or
  // writes; resumed by the guard's end.
  bool isEditDialog() const { return isDerivedFrom("kvDataEditDialog"); }
  void registerWith(const platform::Value& source);
  void deregister();
  // The end-of-file position and the status text there.
  void CheckRecordPos();
  // Checks the position and reads the record after a notified move.
  void tableMoved();
  bool notificationsOn() const { return lDbNotify; }
  // The steps of a write before the lock: the check for another user's change (not for a
  // new record) and the validation. nullopt: go on; otherwise the write's result.
  std::optional<bool> prepareWrite(bool validate, bool connected, int& previous);
  // The container's locks, then the new record at the end of the file or (lockRecord) the
  // current record's lock.
  bool lockForWrite(bool connected, const platform::Value& recycle, bool lockRecord);
  // The changed controls (all of them when appending or with all) through the write block
  // or their data links, then the post-write block.
  void writeControls(bool all);
  // Releases the written record and commits.
  void unlockWritten();

  bool lUndo = false;
  bool lSaveAll = false;
  // Notify acts only while on (SuspendNotifications / ResetNotifications).
  bool lDbNotify = true;
  bool lMovePending = false;
  // Registered with a work area at some time (and not yet taken off every list).
  bool lRegistered = false;
  // The name the help dialogs use for the bound server.
  std::shared_ptr<kvDbServer>& server_ = oServer;
};

class kvDataEditDialog : public kvDataDialog, public EditModeOf<kvDataEditDialog> {
  PLATFORM_CLASS();
  friend class EditModeOf<kvDataEditDialog>;

 public:
  kvDataEditDialog(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
                   bool visible = false);
  ~kvDataEditDialog() override;

  kvDataEditDialog& Show() override;
  void destroy() override;
  kvDialog& Keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  using EditModeOf<kvDataEditDialog>::SetEditMode;
  using EditModeOf<kvDataEditDialog>::IsEditMode;
  using EditModeOf<kvDataEditDialog>::WriteData;
  bool WriteData(const platform::Value& validate, const platform::Value& unused2, const platform::Value& unused3,
                 const platform::Value& saveAll, const platform::Value& recycle) override {
    (void)unused2;
    (void)unused3;
    return WriteData(validate, saveAll, recycle);
  }
  using EditModeOf<kvDataEditDialog>::AppendData;
  bool AppendData(const platform::Value& ask = {}) override { return AppendData(ask, {}); }
  // The read-only switch of the data dialog does nothing here.
  bool SetReadOnly(const platform::Value&) { return lDlgReadOnly; }
  kvDataEditDialog& RegisterSelectChild(const platform::ObjectPtr& dialog) {
    addSelectChild(dialog);
    return *this;
  }
  kvDataEditDialog& UnregisterSelectChild(const platform::ObjectPtr& dialog) {
    removeSelectChild(dialog);
    return *this;
  }
  kvDataEditDialog& RegisterPermanentControl(const platform::ObjectPtr& control) {
    addPermanentControl(control);
    return *this;
  }
  kvDataEditDialog& UnRegisterPermanentControl(const platform::ObjectPtr& control) {
    removePermanentControl(control);
    return *this;
  }

  // The idle time-out in seconds as a member a form assigns (0 or less: none); assigning
  // restarts the count.
  struct TimeoutSlot {
    kvDataEditDialog* dialog;
    TimeoutSlot& operator=(double seconds) {
      dialog->TimeoutValue(platform::Value(seconds));
      return *this;
    }
    operator double() const { return dialog->nTimeOut; }
  };
  TimeoutSlot Timeout{this};

 protected:
  std::vector<platform::ObjectPtr> editAppendControls() override { return aAppendControls; }
  double editChangeState() const override { return nChangeState; }
  void editValidation(bool on) override { SetValidation(on); }
  void editReadBack() override;
  bool editBaseAppend() override { return kvDataDialog::AppendData(platform::Value(false)); }
  void editPendingAppend() override { AppendData(platform::Value(false)); }
  bool editKeepsEnabled(const platform::gui::WindowPtr&) override { return false; }
  void editKeysRestartCount() override { SetTimerHotkey(shared_from_this()); }
};

const platform::ClassInfo& KVDATADIALOG();
const platform::ClassInfo& KVDATAEDITDIALOG();

}  // namespace vexa2
