#pragma once
// kvAccelerator, the keyboard mixin of the library's forms (kvDialog, kvSdiView, kvTabPage,
// kvSplitPanel): the shortcut list (Alt + a character of a control's caption or of the label
// in front of it), the form's own tab order, keys registered by push buttons, and the
// text-mode field keys (Up, Down, Page Up, Page Down, Enter), with the focus movement
// along the tab order.
//
// The mixin is a plain C++ base beside the form's window class; the form lists
// kvAccelerator::staticClassInfo() among its parents so that the operations answer by name.
// The host form is held weakly: the form owns the mixin, so a strong reference would keep
// the form alive forever.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace vexa2 {

class kvAccelerator {
 public:
  kvAccelerator() = default;
  virtual ~kvAccelerator() = default;
  kvAccelerator(const kvAccelerator&) = delete;
  kvAccelerator& operator=(const kvAccelerator&) = delete;

  // The operations the library sends by name; the class name is "kvAccelerator".
  static const platform::ClassInfo& staticClassInfo();

  // Defaults, the five field keys, the library-wide automatic-shortcut switch; the form
  // (none: the window that carries the mixin, so a form can call this from its constructor).
  kvAccelerator& Init(const platform::ObjectPtr& host = nullptr);
  // A form given replaces the held one. Forms other than dialogs and views have their
  // controls collected here. Status becomes 1.
  kvAccelerator& Create(const platform::ObjectPtr& host = nullptr);
  // 0 initialised, 1 created (kept after Destroy). Not named Status: the window's own
  // Status of the host form answers that name.
  int accelStatus() const { return nStatus; }
  // Releases the event keys (their application-wide bindings too), the lists and the form.
  kvAccelerator& Destroy();
  // Rebuilds the tab order and the shortcut list from the form's controls (created only).
  kvAccelerator& Configure();
  // Empties the lists; a pending label key stays.
  kvAccelerator& Reset();

  // A key that runs the callback with (key, NIL, form).
  kvAccelerator& AddEventKey(int key, platform::Value callback);
  // Registers a control (the first argument is not used).
  kvAccelerator& AddShortCut(const platform::Value& ignored, const platform::ObjectPtr& control);
  // AddShortCut while the accelerator is enabled.
  kvAccelerator& AddAccelerator(const platform::Value& ignored, const platform::ObjectPtr& control);
  // Recomputes the control's shortcut from a new caption (a text) or from the control.
  kvAccelerator& ChangeShortCut(const platform::ObjectPtr& control, const platform::Value& caption,
                                const platform::Value& autoFlag);

  // Switches: the value before the call; a value given replaces it.
  bool AutoAccelerator(std::optional<bool> on = std::nullopt);
  bool EnableKelparKeys(std::optional<bool> on = std::nullopt);
  bool EnableAccelerator(std::optional<bool> on = std::nullopt);

  // The form's keys: true when the key was handled.
  bool Keyboard(int key);
  // Moves the focus along the tab order: 0 previous, 1 next, 2 first, 3 last (a direction
  // that is no number counts as 1); from the control given or the focused one. False when
  // the tab order is empty or does not hold the control.
  bool ShiftFocus(const platform::Value& direction = {}, const platform::ObjectPtr& control = nullptr);
  // The focused control, or its group when it is an item of one.
  platform::ObjectPtr GetCurrentCtrl() const;
  // Tab-order lookups over the controls that are enabled, visible and editable.
  platform::ObjectPtr GetFirstTabstop() const;
  platform::ObjectPtr GetLastTabstop() const;
  platform::Value GetNextTabstop(const platform::Value& control) const;
  platform::Value GetPreviousTabstop(const platform::Value& control) const;

  // The form the accelerator belongs to (nullptr once released).
  platform::ObjectPtr host() const;

 protected:
  // Registers the children of a container (the form's control area when none), recursively.
  kvAccelerator& InitShortCuts(const platform::ObjectPtr& container = nullptr);
  // The shortcut code of a caption text or a control (algorithm of the caption marker and
  // the automatic first letter); nothing when it has none.
  std::optional<int> GetShortCut(const platform::Value& captionOrControl, const platform::Value& autoFlag = {},
                                 const platform::Value& captionOverride = {});
  // The shortcut code a control registers with; 0 when none.
  int GetCtrlShortCut(const platform::ObjectPtr& control);

  struct ShortCutEntry {
    std::optional<int> code;  // none after ChangeShortCut to a caption without a marker
    platform::ObjectPtr control;
  };
  struct KeyEntry {
    int key = 0;
    platform::Value callback;
  };

  std::vector<ShortCutEntry> aShortCutControls;
  std::vector<KeyEntry> aKelparKeys;
  std::vector<KeyEntry> aEventKeys;
  std::vector<platform::ObjectPtr> aTabStop;
  bool lKelparKeys = true;
  bool lAuto = false;
  bool lAccelerator = true;
  std::weak_ptr<platform::Object> oDlg;
  bool lSelfHost = false;  // the form is the window carrying the mixin
  int nStatus = 0;

 private:
  struct Positions {
    std::size_t prev = 0, own = 0, next = 0;  // 1-based; own 0 when the control has no entry
  };
  Positions GetPrevNextPos(const platform::ObjectPtr& control) const;
  platform::ObjectPtr searchShortCut(int key, const platform::ObjectPtr& current) const;
  void addTabStop(const platform::ObjectPtr& control);
  void setLastFocus(const platform::ObjectPtr& form, const platform::ObjectPtr& control) const;

  int nLastHotkey = 0;
};

// True when the control is enabled, visible and, where it can be read-only, editable.
bool ISCTRLOK(const platform::ObjectPtr& control);

// The class of kvAccelerator.
const platform::ClassInfo& KVACCELERATOR();

}  // namespace vexa2
