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

#include <optional>
#include <utility>
#include <vector>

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

  platform::gui::Window& create() override;
  void destroy() override;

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

  struct Hotkey {
    int key = 0;
    platform::Value block;
    bool active = false;
  };
  std::vector<Hotkey> aHotkey{Hotkey{}};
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

 private:
  // Puts a created tool bar along the top of the drawing area, as wide as the area.
  void placeToolbar();
  // The drawing area less the tool bar along its top: where the controls are.
  platform::gui::Size controlArea() const;
  // The height of a created tool bar; 0 without one.
  double toolbarHeight() const;
  int appMode_ = 0;
  bool wantToClose_ = false;
  platform::Value queryClose_;
  platform::ObjectPtr menu_, toolbar_, statusbar_;
};

// The class of kvDialog.
const platform::ClassInfo& KVDIALOG();

}  // namespace vexa2
