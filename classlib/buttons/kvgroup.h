#pragma once
// kvGroup, the library's group box: a captioned frame that holds other controls as its
// items and stands for them towards its dialog. Every library control created inside a
// group joins it (AddItem); the dialog registers the group as one edit control, so reading,
// writing, change detection and validation of the items run through the group. The group
// keeps an Alt key per item (from the item's caption, or from the label in front of it),
// walks its items with the arrow keys and hotkeys, moves the focus among them, paints their
// focus frames, hides and shows them with itself and passes their change reports on.
//
// Labels (plain statics, and groups inside a group) never become items: their Alt key goes
// to the next item that joins. Items get group code 4 and are no tab stops of the form.

#include <array>
#include <optional>
#include <vector>

#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/dataref.h"

namespace vexa2 {

class kvGroup : public kvStatic, public platform::gui::DataRef, public kvTooltip {
  PLATFORM_CLASS();

 public:
  // User events of the group: a multi-line edit posts the first on Tab (stay on the
  // current item), the second moves to the next item.
  static constexpr int EvTabFromItem = 134217837;
  static constexpr int EvNextItem = 134217838;

  kvGroup(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
          platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // Creates the frame once (type 2, no data link of its own) and centres it when that was
  // asked before.
  kvGroup& Create(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                  std::optional<platform::gui::Point> pos = std::nullopt,
                  std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                  std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override { return Create(); }

  // --- Items, data and validation (the setting group replaces the virtual ones) ---
  // One control, or an array that replaces the whole table.
  virtual kvGroup& AddItem(const platform::Value& x);
  // The item of a number, else the current item, else a null object.
  virtual platform::ObjectPtr GetItem(const platform::Value& n = {}) const;
  virtual double GetCurrentPos() const { return nCurrent; }
  virtual platform::ObjectPtr GetCurrentItem() const;
  kvGroup& SetCurrent(const platform::Value& item);
  // The base group moves the focus to the item; the setting group selects it and answers
  // the number of the selected item.
  virtual platform::Value SelectItem(const platform::Value& item);
  // One item (a number from 1 to the count) gets the value, or (NIL) reloads from its data
  // link; anything else reloads every item.
  platform::Value SetData(const platform::Value& n = {}) override { return SetData(n, platform::Value()); }
  virtual platform::Value SetData(const platform::Value& n, const platform::Value& v);
  // One item's value, or (NIL) every item's value stored through its data link.
  platform::Value GetData() override { return GetData(platform::Value()); }
  virtual platform::Value GetData(const platform::Value& n);
  virtual bool Changed() const;
  virtual bool Validate(const platform::Value& a = {});
  // The previous value; a logical replaces it.
  bool EnableJump(const platform::Value& on = {});

  // --- Enabling, focus and painting ---
  platform::Value SetFocus();
  kvGroup& SetFocusTo(const platform::Value& x);
  kvGroup& SetLastFocusCtrl(const platform::Value& item);
  kvGroup& Enable(const platform::Value& x = {});
  // Without an argument every item is disabled and the frame stays enabled.
  kvGroup& Disable(const platform::Value& x = {});
  // Whether any item is enabled: a group none of whose items is enabled counts as disabled
  // (the dialog's edit switches enable it again).
  bool AnyItemEnabled() const;
  kvGroup& PaintFocusFrame(const platform::Value& item, const platform::Value& colour);
  // The inner rectangle {x1, y1, x2, y2} of an item's focus frame in the group's
  // coordinates (the outer one lies one pixel further out).
  static std::array<double, 4> focusFrameRect(const platform::ObjectPtr& item);

  // --- Keyboard, hotkeys and navigation ---
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override { Keyboard(key); }
  virtual kvGroup& Keyboard(int key);
  platform::ObjectPtr GetNextItem();
  platform::ObjectPtr GetPrevItem();
  platform::ObjectPtr GetNextItemEx(const platform::Value& from = {}) const;
  platform::ObjectPtr GetPrevItemEx(const platform::Value& from = {}) const;
  platform::ObjectPtr GetFirstItem() const;
  platform::ObjectPtr GetLastItem() const;
  int GetFirstItemPos() const;
  int GetLastItemPos() const;
  bool TabHandle(const platform::Value& on = {});
  // The block before the call; a block replaces it, one NIL argument (clear) empties it.
  platform::Value XKeyboard(const platform::Value& block = {}, bool clear = false);

  // --- Placement and visibility ---
  kvGroup& Hide(bool temporary = false);
  kvGroup& Show();
  kvGroup& SetChangeState(const platform::Value& a, const platform::Value& b, const platform::Value& c);
  kvGroup& Center();

  // Read by tests and subclasses.
  const std::vector<platform::ObjectPtr>& items() const { return aItem; }
  const std::vector<platform::Value>& hotkeys() const { return aHotkey; }
  platform::Value pendingHotkey() const { return nLastHotkey; }
  // Whether the first paint has been done.
  bool built() const { return lBuild; }
  // Position (from 1) of an item among the items; 0 when it is none.
  int positionOf(const platform::ObjectPtr& item) const;

  // Selection callback: evaluated with the two parameters of an item's selection event.
  platform::Value Selected;

 protected:
  // The position of the item hotkey key leads to (never the current one), 0 when none.
  int SeekHotkey(int key) const;
  // The Alt key of a caption (a text, or an object's caption; with automatic shortcuts an
  // object without a marker gets its first letter and a leading "&"), NIL when none.
  platform::Value GetShortCut(const platform::Value& x);

  std::vector<platform::ObjectPtr> aItem;
  platform::Value bSelected;
  platform::Value bXKeyboard;
  bool lBuild = false;
  bool lCenter = false;
  bool lTabHandle = true;
  bool lForcePos = false;
  bool lJump = false;
  double nCurrent = 1;
  std::vector<platform::Value> aHotkey;
  platform::Value nLastHotkey = platform::Value(0);

 private:
  // Where the Ex walks start: the position of an item or a valid number, else the current.
  double walkStart(const platform::Value& from) const;
  bool validPos(double n) const { return n >= 1 && n <= double(aItem.size()) && n == double(int(n)); }
  const platform::ObjectPtr& at(double pos) const { return aItem[std::size_t(pos) - 1]; }
  void addOne(const platform::ObjectPtr& item);
  // The form the group works for: its logical parent.
  platform::ObjectPtr form() const { return GetParent(); }
  // Focus moves of the key handling: a radio button reached is selected first.
  void stepTo(const platform::ObjectPtr& item, bool selectRadio);
};

// The class of kvGroup.
const platform::ClassInfo& KVGROUP();

}  // namespace vexa2
