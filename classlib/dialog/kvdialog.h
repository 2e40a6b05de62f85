#pragma once
// kvDialog, the dialog every form derives from: the base dialog with the edit mixin and the
// control groups. It carries the application mode with the bars of an application window,
// the closing flag with the query-close callback, control registration and tab order at the
// first show (with the client area that the controls move into), the hotkey table through
// which every registered control offers its keys to the dialog, the key and event handling
// with the focus helpers, validation and the change state with the focus frame.
//
// The keyboard mixin (shortcuts, tab order, focus movement) is joined here; the dialog
// reaches it through the accel* hooks, which forms may still override.

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "classlib/dialog/hotkeys.h"
#include "classlib/controls/kvaccelerator.h"
#include "classlib/controls/kvbasedialog.h"
#include "classlib/controls/kvcontainer.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvclientarea.h"

namespace vexa2 {

class kvDialog : public kvBaseDialog,
                 public kvAccelerator,
                 public kvEdit, public kvContainer, public kvDialogDrag {
  PLATFORM_CLASS();

 public:
  // User events of the dialog.
  static constexpr int EvScrollMode = 134217844;  // mp1: true scroll bars on, false off
  static constexpr int EvRefocus = 134217855;     // mp1: the control to focus
  static constexpr int EvForceFocus = 134217857;  // mp1: the control to focus

  // Presentation parameters get the dialog background and the designer font when missing;
  // a size of nothing becomes 600 x 480.
  kvDialog(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
           bool visible = true, int appMode = 0);

  // Creates the window once: a modeless dialog inside its parent (the application window's
  // drawing area when it has none), a modal one as a top-level window owned by the
  // application object; fits the status bar, menu and tool bar, then centres the dialog or
  // keeps it inside its parent.
  platform::gui::Window& create() override;
  // Closes the child dialogs (last registered first), leaves the lifetime parent and the
  // window list, ends any modal run and takes the window down. Once.
  void destroy() override;
  kvDialog& Destroy() {
    destroy();
    return *this;
  }

  // --- Modal run, closing and child dialogs ---
  // Application-modal with a fixed border; before Create.
  kvDialog& SetModal();
  // 1 modeless, 2 application-modal: applied to the window at once.
  kvDialog& setModalState(int state);
  int getModalState() const { return nModalState; }
  // Shows the dialog, runs the event loop until it ends, destroys it, hands the focus back
  // and answers the result (NIL when none was set). The start block runs with the dialog
  // after it is shown, the end block with the destroyed dialog.
  platform::Value ShowModal(const platform::Value& startBlock = {}, const platform::Value& endBlock = {});
  // Ends the dialog unless the query-close block refuses; a modal dialog keeps a result
  // that is given. A form outside a modal run is destroyed at once.
  kvDialog& EndDialog(const platform::Value& result = {});
  // Asks the query-close block and ends the dialog when it agrees (nothing without one).
  kvDialog& QueryClose();
  kvDialog& RegisterChildDialog(const platform::ObjectPtr& child);
  kvDialog& UnregisterChildDialog(const platform::ObjectPtr& child);
  // With a dialog: it becomes the lifetime parent (and registers this one). The lifetime
  // parent, or the parent window when there is none.
  platform::ObjectPtr LifetimeParent(const platform::ObjectPtr& parent = nullptr);
  std::vector<platform::ObjectPtr> GetChildDialogs() const { return aChildDlg; }
  // The result of the modal run before the call; a value given replaces it.
  platform::Value Result(const platform::Value& value = {}, bool set = false);
  // The work area kept for the dialog and the append mode: each the value before the call,
  // a value of the right type replaces it.
  double dbSelect(const platform::Value& area = {});
  bool IsAppendMode(const platform::Value& on = {});
  // The window that had the focus when the dialog was made, and the dialog active then.
  platform::ObjectPtr oldFocus() const { return oOldFocus.lock(); }
  bool lSysMenu = true;

  // 0 an ordinary dialog; 1 to 3 an application window of that mode.
  int AppMode() const { return appMode_; }
  // A mode from 1 to 3 makes the dialog an application window (no automatic scrolling, in
  // the task list; mode 1 with a fixed dialog border); the mode before the call.
  int AppMode(const platform::Value& mode);
  platform::ObjectPtr Menu() const { return menu_; }
  platform::ObjectPtr Toolbar() const { return toolbar_; }
  platform::ObjectPtr Statusbar() const { return statusbar_; }
  void setBars(platform::ObjectPtr menu, platform::ObjectPtr toolbar, platform::ObjectPtr statusbar);
  // The dialog's own context menu: a pop-up menu object (answering "popup" with the window
  // and a position) that becomes its Menu; the right button on the client area opens it.
  kvDialog& useContextMenu(platform::ObjectPtr menu);
  // A new, empty kvContextMenu of the dialog becomes its Menu (a menu bar held there is
  // replaced); a context menu shows no title. The caller adds the items.
  platform::ObjectPtr CreateContextMenu(const platform::Value& title = {});
  bool HasContextMenu() const { return lContext; }
  // A new tool bar of the dialog for the items of its menu; the dialog keeps it, creates it
  // with itself when it has a menu, and keeps it along its top edge.
  platform::ObjectPtr CreateToolbar();

  // The closing flag as it was; a value sets it.
  bool WantToClose(std::optional<bool> set = std::nullopt);
  // The query-close callback (called with the dialog; false keeps it open); the previous one.
  platform::Value SetQueryClose(platform::Value callback);
  // Whether Esc closes the dialog (EnableESCkey), and whether a close key closes now.
  bool escClose = true;
  bool closeEnabled = true;
  bool EnableESCkey(std::optional<bool> on = std::nullopt);

  // The application quit question: true when the application may end.
  bool AppQueryClose();
  // Ends an application window (true); an ordinary dialog is left alone (false).
  bool AppClose();
  // Binds the dialog application object whose main window this dialog is (mode 1).
  kvDialog& DialogApp(const platform::ObjectPtr& app);
  kvDialog& ToTop();
  // The current size less the caption height beyond 19 pixels that creation added.
  platform::gui::Size CorrSize() const;
  // The control being edited before the call; set = true stores the one given (nullptr
  // clears it).
  platform::ObjectPtr EditCtrl(const platform::ObjectPtr& control = nullptr, bool set = false);
  // Disable every enabled, or enable every disabled, edit control (all controls with all);
  // a group box counts as disabled when none of its items is enabled. 0.
  int DisableEditControls(bool all = false) { return switchEditControls(all, false); }
  int EnableEditControls(bool all = false) { return switchEditControls(all, true); }
  // The pointer of the dialog, its client area and every control that has one.
  kvDialog& SetPointer(const std::string& module, int id, int kind);

  // --- First show, control registration and tab order ---
  // First call: collects the controls, gives them the hotkey callback, makes the client
  // area and moves the controls into it, shows, records each child's distances to the
  // dialog's edges. Later calls show and focus the first focus control.
  kvDialog& Show();
  // The window that holds the controls: the client area once made, the drawing area before.
  platform::gui::WindowPtr ClientArea() const;
  // Without a control: rebuilds the control and edit lists from the client area. With one:
  // registers that control (hotkey callback, default button, edit list).
  kvDialog& RegisterControl(const platform::ObjectPtr& control = nullptr);
  kvDialog& UnregisterControl(const platform::ObjectPtr& control) { return DelChild(control); }
  // Hides and removes one created control (or all) and takes it out of the lists.
  kvDialog& DelChild(const platform::ObjectPtr& control = nullptr);
  kvDialog& RegisterAppendControl(const platform::Value& controls);
  std::vector<platform::ObjectPtr> GetAllControls();
  std::vector<platform::ObjectPtr> GetEditControls(bool all = false);
  std::vector<platform::ObjectPtr>& GetAppendControls();
  // The default push button before the call; a push button given replaces it.
  platform::ObjectPtr DefaultButton(const platform::Value& button = {});
  kvDialog& SetFirstFocusCtrl(const platform::Value& control);
  platform::ObjectPtr GetFirstFocusCtrl();
  platform::ObjectPtr GetFirstEditCtrl();
  // A live control becomes the last focus control (its group box when it sits in one).
  kvDialog& SetLastFocusCtrl(const platform::Value& control);
  platform::ObjectPtr GetLastFocusCtrl();

  // --- Hotkeys ---
  kvDialog& RegisterHotkey(int key, platform::Value block);
  kvDialog& UnregisterHotkey(std::optional<int> key = std::nullopt);
  kvDialog& SuspendHotkey(std::optional<int> key = std::nullopt);
  kvDialog& ResetHotkey(std::optional<int> key = std::nullopt);
  // The activity block: every key offered to the table calls TimeDispatch of the object.
  kvDialog& SetTimerHotkey(const platform::ObjectPtr& dispatcher);
  // Offers a key pressed in the object (a control or the dialog): true when consumed.
  bool EvalDlgHotkey(int key, const platform::ObjectPtr& from);

  // --- Keys, events and focus ---
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  // A key that reaches the dialog: the whole key chain (Keyboard).
  void keyboard(int key) override;
  // The layer reports size changes here: the resize sequence runs as for a resize event.
  void widgetResized(int oldW, int oldH, int newW, int newH) override;
  // The dialog's key chain: hotkeys, the internal block, tab-control keys, the close keys,
  // the context-menu key, the accelerator; a key none of them takes goes to the platform
  // dialog's handling and then to the form's own block.
  virtual kvDialog& Keyboard(int key);
  // The form's own key block before the call; a block replaces it, one NIL clears it.
  platform::Value XKeyboard(const platform::Value& block = {}, bool clear = false);
  // Focus: nothing (nullptr result) while the dialog has no window.
  kvDialog* SetFocus(const platform::Value& control = {});
  kvDialog* SetFocusTo(const platform::Value& control = {}, bool focus = false);
  kvDialog& ForceFocusTo(const platform::ObjectPtr& control);
  bool HasFocus() const { return lHasFocus; }
  platform::ObjectPtr GetCurrentCtrl() const;
  bool EnableAccelerator(std::optional<bool> on = std::nullopt);
  // Ctrl+C, Ctrl+X, Ctrl+V posted to the last focus control (the dialog before any).
  kvDialog& CopyMarked() { return postToLastFocus(3); }
  kvDialog& CutMarked() { return postToLastFocus(24); }
  kvDialog& PasteMarked() { return postToLastFocus(22); }

  // --- Validation, change state, focus frame ---
  bool SetValidation(std::optional<bool> on = std::nullopt);
  bool SuspendValidation() { return SetValidation(false); }
  bool ResetValidation() { return SetValidation(true); }
  bool ValidMode(std::optional<bool> on = std::nullopt);
  // Validates the enabled, visible edit controls (or the pairs given) up to the first
  // failure, which lands in failed.
  bool ValidateAll(platform::ObjectPtr* failed = nullptr, const platform::Value& pairs = {});
  // Records a change; 1 is a control's edit. The state before the call.
  double SetChangeState(const platform::Value& state, const platform::Value& force = {},
                        const platform::Value& control = {});
  double GetChangeState() const { return nChangeState; }
  platform::Value ChangeState(const platform::Value& block = {});
  void SuspendChangeState() override { lSuspendState = true; }
  void ResetChangeState() override { lSuspendState = false; }
  // The controls whose values must be written: pairs {control, append flag}.
  std::vector<std::pair<platform::ObjectPtr, bool>> GetChangedCtrl(bool all = false);
  // Draws the two-pixel frame round the control in its client area.
  kvDialog& PaintFocusFrame(const platform::Value& control, const platform::Value& colour) override;
  bool lDlgReadOnly = false;

  // Mouse handling of the drawing area of a dialog without scrolling: mode 2 motion, 0
  // button up (both only while a move runs), 1 button down.
  kvDialog& HandleMove(const platform::Value& pos, int mode);

  // Distances of the client area's direct children are followed when the dialog resizes.
  kvDialog& ResizeChilds();
  // Lays out the tool bar, the client area (never smaller than the drawing area, grown to
  // the farthest visible control plus 15) and the status bar, and asks for scroll bars
  // when the controls do not fit.
  kvDialog& DoResize();
  // The farthest corner of the visible registered controls.
  platform::gui::Point GetMaxPos() const;
  // Switches set before creation (a created dialog keeps them); each the value before the
  // call. Child resizing switches automatic scrolling off.
  bool EnableAutoScroll(std::optional<bool> on = std::nullopt);
  bool EnableChildResize(std::optional<bool> on = std::nullopt);
  // Whether a child of a multi-document application window takes its next child position.
  bool EnableAutoPos(std::optional<bool> on = std::nullopt);
  bool IsScrollMode() const { return lScrollMode; }
  // Centres the dialog on the reference window (its parent, else the application window's
  // drawing area, when none is usable); before creation only the request is kept.
  kvDialog& Center(const platform::ObjectPtr& reference = nullptr);
  // Whether the dialog was asked to centre itself.
  bool centered() const { return lCenter; }
  // The next child position of a multi-document application window; elsewhere nothing.
  kvDialog& SetAppChildPos();
  // The scroll callback of the two scroll bars: data {position, command}, type 1 horizontal,
  // 2 vertical. Steps and pages move the slider; the client area follows on command 7.
  void Scroll(const platform::Value& data, const platform::ObjectPtr& bar, int type);
  platform::ObjectPtr HScrollBar() const { return oHScroll; }
  platform::ObjectPtr VScrollBar() const { return oVScroll; }

  // --- Menus, tool bar, status bar, window list ---
  // A kvMenu bar of this window from an array of top-level entries {id, caption [, enabled]}
  // (items follow through its AddItem); without one the platform dialog's own menu bar.
  platform::ObjectPtr CreateMenu(const platform::Value& definition = {});
  // A new status bar of the dialog (the caller adds its items); the status bar is wanted
  // from now on.
  platform::ObjectPtr CreateStatusbar();
  // Whether creation builds a status bar; set only before creation. The value before.
  bool EnableStatusbar(std::optional<bool> on = std::nullopt);
  // The window-list policy: false never listed, anything else listed even as a child dialog.
  kvDialog& Add2WinMenu(const platform::Value& flag = {});
  kvDialog& EnableWinMenuEntry() { return setWinMenuEntry(true); }
  kvDialog& DisableWinMenuEntry() { return setWinMenuEntry(false); }
  platform::ObjectPtr DynamicWinMenu() const { return oDynWinMenu.lock(); }
  platform::ObjectPtr Splash() const { return oSplash; }
  // Collects the controls again, shows them (unless show is false) and takes the focus.
  kvDialog& Refresh(const platform::Value& show = {});
  // The four arguments go to the status bar's SetMessageEx; nothing without a bar.
  kvDialog& SetStatusMessage(const platform::Value& text, const platform::Value& colour = {},
                             const platform::Value& time = {}, const platform::Value& tone = {});

 protected:
  // Collects the controls under the window into aTmpControls (and the edit list, default
  // button and accelerator as asked).
  kvDialog& ScatterChilds(const platform::gui::WindowPtr& parent, bool recurse, bool editList, bool accel);
  void fullScan(const platform::gui::WindowPtr& from);
  void installHotkeyBlock(const platform::ObjectPtr& control);
  void addEditPair(const platform::ObjectPtr& control);
  void markAppend();
  void resized();
  bool growToControls(platform::gui::Size& size) const;
  // Entry fields fetch their values through their data links, without counting as a change.
  void loadEntryFields();
  // The steps of the key chain before the platform's handling; true when one took the key.
  bool dialogKeys(int key);
  void installContextMenu();
  kvDialog& postToLastFocus(int key);
  kvDialog& setHotkeysActive(std::optional<int> key, bool on);

  // The keyboard mixin's operations.
  virtual void accelAdd(const platform::ObjectPtr& control);
  virtual void accelReset();
  virtual void accelConfigure();
  virtual void accelCreate();
  virtual bool accelKeyboard(int key);
  // The switch of the keys is the mixin's lAccelerator.

  using Hotkey = HotkeyEntry;
  HotkeyTable aHotkey{Hotkey{}};
  std::vector<platform::ObjectPtr> aControls, aTmpControls, aAppendControls;
  std::vector<std::pair<platform::ObjectPtr, bool>> aEditControls;
  std::weak_ptr<platform::Object> oDefaultButton, oFirstFocusCtrl, oLastFocusCtrl, oLastFocus;
  platform::gui::WindowPtr oClientArea;
  platform::gui::Size aClientSize;
  platform::Value bXKeyboard, bChangeState;
  double nChangeState = 0;
  bool lSuspendState = false, lSuspendValidate = false, lValidMode = false;
  bool lBuild = false, lScatterEditCtrl = false, lHasFocus = false, lAppendMode = false;
  bool lEnableScroll = false, lChildResize = false, lFirstResize = false, lContext = false;
  // The splash window (the application window's) and the previous dialog's frame state.
  platform::ObjectPtr oSplash;
  int nPrevFrameState = 3;

 private:
  // Puts a created tool bar along the top of the drawing area, as wide as the area.
  void placeToolbar();
  // The drawing area less the tool bar along its top: where the controls are.
  platform::gui::Size controlArea() const;
  // The height of a created tool bar; 0 without one.
  double toolbarHeight() const;
  void fitStatusbar();
  int switchEditControls(bool all, bool on);
  platform::ObjectPtr oDlgApp;
  // A new status bar of the dialog.
  platform::ObjectPtr newStatusbar();
  // The height of the created status bar along the bottom of the drawing area; 0 without.
  double statusbarHeight() const;
  bool holdsBar(const platform::gui::Window& bar) const;
  // Scroll mode on (the bars created or re-placed) or off (the bars destroyed).
  void scrollMode(bool on);
  // The window-list entry of the dialog: added and checked.
  kvDialog& CreateDynamicWinMenu();
  kvDialog& setWinMenuEntry(bool enabled);
  bool lSBar = false, lCenter = false, lAutoPos = true, lScrollMode = false;
  int nAdd2WinMenu = 1;
  double nScrollPageX = 10, nScrollPageY = 10, nScrollStepX = 40, nScrollStepY = 20;
  platform::gui::Point aOriginPos;
  platform::gui::Size aOriginSize;
  std::array<double, 2> aXDiff{}, aYDiff{};
  std::weak_ptr<platform::Object> oCenterParent, oDynWinMenu;
  std::shared_ptr<platform::gui::VygScrollBar> oHScroll, oVScroll;

  void keepInsideParent();
  int appMode_ = 0;
  int nModalState = 1;
  bool lModal = false, lEnablePrevDlg = false;
  platform::Value uDlgResult;
  double nSelect = 0;
  std::vector<platform::ObjectPtr> aChildDlg;
  std::weak_ptr<platform::Object> oLifetimeParent, oOldFocus, oPrevDlg;
  // The session's end while the modal loop waits for input: the round'th step of leaving.
  void leaveUnanswered(int round);
  bool wantToClose_ = false;
  // The modal loop waits in the event wait now (not handling an event it took).
  bool waitingForEvent_ = false;
  platform::Value queryClose_;
  platform::ObjectPtr menu_, toolbar_, statusbar_;
};

// Runs the step under an error handler that abandons it: a runtime error it raises is
// passed over.
void ignoringErrors(const std::function<void()>& step);
// The entry fields among the controls fetch their values through their data links without
// counting as a change (a disabled one enabled for the moment), each configured before it
// loads (its edit buffer takes the value it loads) or, with configureFirst false, after.
void loadEntryFieldsOf(const std::vector<platform::ObjectPtr>& controls, bool configureFirst = true);

// The class of kvDialog.
const platform::ClassInfo& KVDIALOG();

}  // namespace vexa2
