#pragma once
// The in-cell editors of the classic browse: the library's entry field, check box, combo box
// and spin button, each laid exactly over the edited cell. An editor hands the keys that end
// the edit to HANDLESTOPEDIT (Enter, Tab, Shift+Tab; the entry field and the check box also
// Up, Down, PgUp, PgDn), cancels with Esc, ends the edit when it loses the focus and (all but
// the entry field) when it is right-clicked, and runs the column's keyboard block after its
// own handling for every other key. ENDCELLEDIT writes the value back: through the column's
// write block, or into the table (appending in append mode, else under the record's lock),
// the data server or the array.

#include <memory>

#include "classlib/controls/kvcheckbox.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/sle/kvspinbutton.h"

namespace vexa2 {

class kvBrowse;
class kvColumn;

// What the four editors share: the browse and column of the edit, the request it was made
// for, and the column's keyboard block once taken over from the control's callback.
class kvCellEditor {
 public:
  virtual ~kvCellEditor() = default;
  std::shared_ptr<kvBrowse> browse() const { return oBrowse.lock(); }

  std::weak_ptr<kvBrowse> oBrowse;
  std::shared_ptr<kvColumn> oCol;
  platform::Value aPara;

 protected:
  // Esc: pending keys dropped, the close block told (0), the focus back to the browse, the
  // editor closed without writing.
  void cancelEdit(platform::gui::Window& self);
  // The key handling every editor shares; false when the key is the control's own.
  bool endingKey(platform::gui::Window& self, int key, bool arrowsEnd);
  // Events: focus repaint, the keyboard block taken over, right click (when it ends the
  // edit), focus loss. True when the event is done with.
  bool cellEvent(platform::gui::Window& self, int code, bool rightClickEnds, bool dropKeysOnRefusal,
                 bool selectMode = false);
  void runXKeyboard(platform::gui::Window& self, int key);
  platform::Value bXKeyboard;
};

class kvCellSLE : public kvSLE, public kvCellEditor {
  PLATFORM_CLASS();

 public:
  kvCellSLE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
            platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);
  platform::gui::Window& create() override;
  void keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
};

class kvCellCheckBox : public kvCheckBox, public kvCellEditor {
  PLATFORM_CLASS();

 public:
  using kvCheckBox::kvCheckBox;
  void Keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  platform::Value Picture;
};

class kvCellCombo : public kvComboBox, public kvCellEditor {
  PLATFORM_CLASS();

 public:
  using kvComboBox::kvComboBox;
  void keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  platform::Value Picture;
};

class kvCellSpinButton : public kvSpinButton, public kvCellEditor {
  PLATFORM_CLASS();

 public:
  using kvSpinButton::kvSpinButton;
  void keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  platform::Value Picture;
};

const platform::ClassInfo& KVCELLSLE();
const platform::ClassInfo& KVCELLCHECKBOX();
const platform::ClassInfo& KVCELLCOMBO();
const platform::ClassInfo& KVCELLSPINBUTTON();

// Ends an edit by a key (0: the editor lost the focus): writes the value, runs the close
// block, refreshes and moves the browse as the key asks. False: the value was refused and
// the editor stays.
bool HANDLESTOPEDIT(int key, const platform::ObjectPtr& editor, kvBrowse& browse,
                    const std::shared_ptr<kvColumn>& column);
// Writes the editor's value back. False: refused by the column's post-validation or write
// block; nothing written, the editor stays.
bool ENDCELLEDIT(const platform::ObjectPtr& editor, kvBrowse& browse, const std::shared_ptr<kvColumn>& column);

// Gives an editor its data link, wherever its class keeps it.
void setCellLink(platform::gui::Window& editor, const platform::Value& link);
// The editor's value written through its data link (getData of any editor).
platform::Value cellGetData(const platform::ObjectPtr& editor);

}  // namespace vexa2
