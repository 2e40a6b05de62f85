#pragma once
// kvSdiView, the data-bound view panel of a single-document application: a static control
// that fills the drawing area of the application window (or of a dialog) and works as a
// data form over a work area or a data server. It collects its child controls into a
// registry on its first show, keeps the focus chain, the hotkeys and the focus frames of its
// controls, reads, validates, writes, appends, deletes and undoes the record under a change
// state, and enters the view stack of the kvSdiApp window that holds it.
//
// The class is also the shared base of the other panel forms (the tab page): they keep the
// same registry, focus, hotkey, change-state and record code and differ only in where they
// sit. Everything runs on the GUI thread.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "classlib/dialog/hotkeys.h"
#include "classlib/controls/kvaccelerator.h"
#include "classlib/controls/kvcontainer.h"
#include "classlib/dataform/navigatedb.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvstatic.h"
#include "platform/db/workarea.h"

namespace vexa2 {

// Draws the two-ring focus frame round a control of the window area: the rings lie
// entirely outside the control (a combo box is framed round its entry part, a browse one
// unit further out). Nothing when the area has no presentation space.
void DRAWFOCUSRINGS(const platform::gui::WindowPtr& area, const platform::ObjectPtr& control, long colour);

class kvSdiView : public kvStatic,
                  public kvAccelerator,
                  public NavigateDBMixin,
                  public kvContainer,
                  public kvEdit,
                  public platform::db::NotifyClient {
  PLATFORM_CLASS();

 public:
  // The focus request posted after a failed validation (mp1: the control).
  static constexpr int EvRefocus = 134217855;

  // The position is always {0, 0}; without a size the view takes its parent's size and
  // grows to its controls on the first show.
  kvSdiView(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  ~kvSdiView() override;

  platform::gui::Window& create() override;
  kvSdiView& Create(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                    std::optional<platform::gui::Size> size = std::nullopt, std::optional<bool> visible = std::nullopt);
  void destroy() override;
  kvSdiView& Destroy() {
    destroy();
    return *this;
  }
  virtual kvSdiView& Show();
  kvSdiView& Hide();
  kvSdiView& Refresh();
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override { Keyboard(key); }
  virtual kvSdiView& Keyboard(int key);

  // ---- properties (each answers the value before; a value of the wrong kind is ignored)
  platform::Value ActivateBlock(const platform::Args& a = {});
  bool Center(const platform::Value& on = {});
  bool IsAppendMode(const platform::Value& on = {});
  platform::Value ViewID(const platform::Value& id = {});
  bool SetReadOnly(const platform::Value& on);
  bool EnableAccelerator(const platform::Value& on);
  // The window's background colour; a number sets a new one.
  platform::Value ColorBG(const platform::Value& color = {});
  platform::ObjectPtr GetDialog() const { return oSdiDlg.lock(); }
  platform::Value XKeyboard(const platform::Value& block = {}, bool clear = false);
  platform::Value ChangeState(const platform::Value& block = {});
  platform::ObjectPtr EditCtrl(const platform::Args& a = {});

  // ---- registry
  kvSdiView& RegisterControl(const platform::ObjectPtr& control = nullptr);
  kvSdiView& UnregisterControl(const platform::ObjectPtr& control = nullptr) { return DelChild(control); }
  kvSdiView& DelChild(const platform::ObjectPtr& control = nullptr);
  std::vector<platform::ObjectPtr> GetAllControls();
  kvSdiView& RegisterAppendControl(const platform::Value& controls);
  std::vector<platform::ObjectPtr>& GetAppendControls();
  std::vector<platform::ObjectPtr> GetEditControls(bool all = false);
  platform::ObjectPtr DefaultButton(const platform::Value& button = {});
  const std::vector<std::pair<platform::ObjectPtr, bool>>& editEntries() const { return aEditControls; }

  // ---- focus
  kvSdiView& SetFirstFocusCtrl(const platform::Value& control);
  platform::ObjectPtr GetFirstFocusCtrl();
  platform::ObjectPtr GetFirstEditCtrl();
  virtual kvSdiView& SetLastFocusCtrl(const platform::Value& control);
  platform::ObjectPtr GetLastFocusCtrl();
  // A control, a number (the first focus control) or nothing (the last focused control);
  // nullptr while the window does not exist.
  virtual kvSdiView* SetFocus(const platform::Value& control = {});
  kvSdiView* SetFocusTo(const platform::Value& control = {}, const platform::Value& focus = {});
  kvEdit& PaintFocusFrame(const platform::Value& control, const platform::Value& colour) override;
  // The mouse pointer of the view, of its drawing area and of every registered control.
  kvSdiView& SetPointer(const std::string& module, int id, int kind);
  kvSdiView& CopyMarked() { return postToLastFocus(3, false); }
  kvSdiView& CutMarked() { return postToLastFocus(24, true); }
  kvSdiView& PasteMarked() { return postToLastFocus(22, true); }

  // ---- hotkeys
  kvSdiView& RegisterHotkey(int key, platform::Value block);
  kvSdiView& UnregisterHotkey(std::optional<int> key = std::nullopt);
  kvSdiView& SuspendHotkey(std::optional<int> key = std::nullopt) { return setHotkeysActive(key, false); }
  kvSdiView& ResetHotkey(std::optional<int> key = std::nullopt) { return setHotkeysActive(key, true); }
  bool EvalViewHotkey(int key, const platform::ObjectPtr& control);

  // ---- record data, change state, validation
  platform::Value Connect(const platform::Value& source, const platform::Value& autoClose = {});
  platform::Value ConnectDb(const platform::Value& source, const platform::Value& autoClose = {}) {
    return Connect(source, autoClose);
  }
  virtual kvSdiView& ReadData(const platform::Value& refresh = {});
  virtual bool WriteData(const platform::Value& validate = {}, const platform::Value& unused2 = {},
                         const platform::Value& unused3 = {}, const platform::Value& saveAll = {});
  virtual platform::Value AppendData(const platform::Value& ask = {});
  platform::Value Append(const platform::Value& ask = {}) { return AppendData(ask); }
  virtual bool DeleteData(const platform::Value& ask = {}, const platform::Value& second = {});
  kvSdiView& UndoAll();
  bool ValidateAll(platform::ObjectPtr* failed = nullptr, const platform::Value& list = {});
  std::vector<std::pair<platform::ObjectPtr, bool>> GetChangedCtrl(const platform::Value& all = {});
  virtual double SetChangeState(const platform::Value& state, const platform::Value& force = {},
                                const platform::Value& control = {});
  virtual double GetChangeState() const { return nChangeState; }
  void SuspendChangeState() override { lSuspendState = true; }
  void ResetChangeState() override { lSuspendState = false; }
  bool SetValidation(const platform::Value& on = {});
  bool SuspendValidation() { return SetValidation(platform::Value(false)); }
  bool ResetValidation() { return SetValidation(platform::Value(true)); }
  bool ValidMode(const platform::Value& on = {});
  bool built() const { return lBuild; }

  // ---- record steps for a form that writes several views as one operation (the tab
  // control): the source's notifications, the lock of the current record (or a new record
  // at the end of the file, appended), its release with commit, and the removal of a
  // record this form appended when the operation as a whole fails.
  kvSdiView& SuspendNotifications() {
    suspendSource();
    return *this;
  }
  kvSdiView& ResetNotifications() {
    resetSource();
    return *this;
  }
  bool LockRecord(bool& appended);
  kvSdiView& ReleaseRecord(bool commit);
  kvSdiView& DropAppended(long recno);
  bool ValidModeOn() const { return lValidMode; }

  // The view answers no notification of its source; it is a client so that it can be
  // taken off the source's list when it goes.
  void Notify(int, int) override {}
  platform::Value containerSelf() override;

 protected:
  kvSdiView& ScatterChilds(const platform::gui::WindowPtr& window, bool descend, bool registerEdit, bool accel);
  // The record delete of DeleteData (the delete block, else the delete of the server or the
  // work area and a read of the record shown next); the form's area is selected and its
  // notifications suspended by the caller.
  bool deleteRecord(const platform::Value& ask, const platform::Value& tries);
  // The new record of AppendData: the question (with ask, over the owner), then, with the
  // form's area selected and its notifications suspended meanwhile, the append block or the
  // move to the end of the file. Nothing when the user said No; else the area selected
  // before (the form's area stays selected).
  std::optional<int> startAppend(const platform::Value& ask, const platform::ObjectPtr& owner);
  // The steps of a write: the checks before the lock (another user's change, validation;
  // nullopt: go on, else the write's result), the container's locks with the new record at
  // the end of the file or (lockRecord) the current record's lock, the changed controls
  // (all of them when appending or with all) through the write block or their data links
  // with the post-write block, and the release of the written record with its commit.
  std::optional<bool> prepareWrite(bool validate, bool connected, int& previous);
  // A plain append takes a blank record of a server without the recycling of records.
  bool lockForWrite(bool connected, const platform::Value& recycle, bool lockRecord, bool plainAppend = false);
  void writeControls(bool all);
  void unlockWritten();
  // Whether the validation of the form is switched off (the view's own switch, or its
  // form's): ValidateAll then passes every control.
  virtual bool validationOff();
  platform::gui::Point GetMaxPos() const;
  kvSdiView& CenterView();
  kvSdiView& CheckSize();
  // The window whose child tree is the registry and on which focus frames are drawn: the
  // view itself, the drawing area of a page.
  virtual platform::gui::WindowPtr formArea();
  // Whether a control counts as shown for validating and writing: visible on the screen
  // for the view; a page asks only whether it is shown within the page, so that the
  // pages of a tab control that are not in front are still written.
  virtual bool controlShown(const platform::ObjectPtr& control) const;
  // The registry collection over the form area.
  void collect();
  virtual void installHotkeyBlock(const platform::ObjectPtr& control);
  void addEditEntry(const platform::ObjectPtr& control);
  void markAppend();
  kvSdiView& setHotkeysActive(std::optional<int> key, bool on);
  kvSdiView& postToLastFocus(int key, bool changed);
  void deregister();
  platform::ObjectPtr selfObject() { return shared_from_this(); }

  bool lBuild = false;
  std::weak_ptr<platform::Object> oSdiDlg;
  platform::Value bChangeState, bActivate, bXKeyboard;
  bool lDlgReadOnly = false;
  std::weak_ptr<platform::Object> oDefaultButton, oFirstFocusCtrl, oLastFocusCtrl;
  std::vector<std::pair<platform::ObjectPtr, bool>> aEditControls;
  std::vector<platform::ObjectPtr> aAppendControls, aControls, aTmpControls;
  using Hotkey = HotkeyEntry;
  HotkeyTable aHotkey{Hotkey{}};
  bool lAccelerator = true, lUndo = false, lSuspendState = false, lSuspendValidate = false;
  // Every writable control is written, changed or not.
  bool lSaveAll = false;
  bool lAppendMode = false, lCenter = false, lCheckSize = false, lValidMode = false, lScatterEditCtrl = false;
  // A page's collection: a group box is listed ahead of its items and only when its items
  // are collected, and nothing inside a tab control is.
  bool lGroupAhead = false;
  platform::Value nViewID;
  double nChangeState = 0;
  // Registered with a work area (a raw pointer there, taken off when the view goes).
  bool lRegistered = false;
};

const platform::ClassInfo& KVSDIVIEW();

}  // namespace vexa2
