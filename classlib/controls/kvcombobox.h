#pragma once
// kvComboBox, the data-bound combo box of the library. It keeps two parallel lists, the
// texts the user sees (aDisplay) and one data value per text (aData); the transfer type
// says which of the two is the control's value when a form reads or writes it. Lists,
// selection, enable state and the value may all be set before the window exists; Create
// applies them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/controls/ctrlhelpers.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kvComboBox : public platform::gui::VygComboBox, public kvParent, public kvTooltip, public kvEdit,
                   public ValidationHooks<kvComboBox> {
  PLATFORM_CLASS();

 public:
  // Init: the platform's six construction arguments. Presentation parameters without a font
  // entry (15) get the library's default edit font appended, in the caller's array itself.
  kvComboBox(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
             platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // Creates the window once, joins an enclosing group box, fills the platform list and
  // applies what was set before.
  platform::gui::Window& create() override;
  kvComboBox& Create() {
    create();
    return *this;
  }
  // Destroys the platform window only; lists and settings stay.
  void destroy() override;
  kvComboBox& Destroy() {
    destroy();
    return *this;
  }
  bool Enable();
  bool Disable();

  // The lists. InsItem and SetItem answer false where the system answers 0 (a position
  // outside the list); every other call is done, or ignored for an unsuitable value.
  kvComboBox& AddItem(const platform::Value& x);
  bool InsItem(const platform::Value& pos, const platform::Value& x);
  bool SetItem(const platform::Value& pos, const platform::Value& x);
  // NIL (no argument) removes all items.
  kvComboBox& DelItem(const platform::Value& pos = {});
  kvComboBox& Clear();
  std::string GetItem(const platform::Value& pos) const;
  platform::Value GetItemData(const platform::Value& pos) const;
  platform::Value GetAllData() const;

  // Selection.
  kvComboBox& SelectItem(const platform::Value& pos);
  int GetSelected() const;
  std::string GetSelectedString() const;
  platform::Value GetSelectedData() const;
  int GetSelectedPos() const { return nListPos; }
  // The transfer type before the call; 1 or 2 replaces it.
  int TransferType(const platform::Value& v = {});
  // __sleData: the edit part's text as typed. __listData: the list part's marked positions,
  // or {position of the item exactly equal to the edit text (0 for none)}.
  std::string SleData() const;
  platform::Value ListData() const;

  // The value. SetData returns the value as shown; GetData converts to the type of the
  // last SetData and writes through the data link unless told not to.
  platform::Value SetData(const platform::Value& uData = {}, const platform::Value& notify = {},
                          const platform::Value& changed = {});
  platform::Value GetData(const platform::Value& write = {});
  platform::Value GetValue() { return GetData(false); }
  kvComboBox& Undo();
  bool Changed() const;

  // Passes when disabled, invisible or its holder has validation off; else the post-validate
  // block decides, run with the control and the all-controls flag.
  bool Validate(const platform::Value& all = {});

  // Focus; false where the system answers NIL (no window yet).
  bool SetFocus();
  void Keyboard(int key);
  void keyboard(int key) override { Keyboard(key); }
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  kvComboBox& Hide(bool temporary = false);
  kvComboBox& Show();
  bool IsHidden() const { return lHidden; }

  // The control's own context menu.
  platform::ObjectPtr Menu() const { return oMenu; }
  platform::ObjectPtr CreateContextMenu(const platform::Value& title = {});
  // Pops a menu up at a position in the control; the position array is changed in place.
  bool CallContextMenu(const platform::Value& pos);

  // Instance variables.
  std::vector<std::string> aDisplay;
  std::vector<platform::Value> aData;
  std::string cRetSleData;
  int nDefSelect = 0;
  int nTmpSelect = 0;
  platform::Value bDataLink;
  int nTransType = 1;
  std::string cSleData;
  std::string cValtype;
  bool lHidden = false;
  int nListPos = 0;
  std::optional<bool> lEnable;
  bool lContext = false;
  platform::ObjectPtr oMenu;

 private:
  bool exists() const { return Status() == 1; }
  bool editable() const { return type == 2; }
  int count() const { return int(aDisplay.size()); }
  // The edit part: its text, and showing a text there.
  std::string editText() const { return SleData(); }
  void setEditText(const std::string& text);
  void takeOverDataLink();
  void reportChange();
  // The first display text, trimmed of blanks and upper-cased, exactly equal to t (trimmed
  // and upper-cased by the caller); 0 when none.
  int matchTrimmed(const std::string& t) const;
  void addToPlatform(const std::string& text);
};

// The class of kvComboBox.
const platform::ClassInfo& KVCOMBOBOX();

}  // namespace vexa2
