#pragma once
// The in-cell editors of the drawn grid: the library's entry field, check box, combo box and
// spin button, each laid over the edited cell and tied to its grid and column by the mixin
// kvXCell. An editor watches its own keys and focus and decides when the edit ends; the value
// is written by ENDCELLEDIT (validation, then the column's write block or the grid's write
// into its table, server or array) and the editor is closed by the grid's DestroyEdit.
//
// The grid opens the editor (DoCellEdit): it constructs it hidden over the cell, sets aPara,
// oCol and oBrowse, the data link and the write block, creates, loads, shows and focuses it.

#include <memory>
#include <optional>

#include "classlib/controls/kvcheckbox.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/sle/kvspinbutton.h"

namespace vexa2::xgrid {

class kvXBrowse;
class kvXColumn;

class kvXCell {
 public:
  static const platform::ClassInfo& staticClassInfo();
  virtual ~kvXCell() = default;

  kvXCell& Init() { return *this; }
  std::shared_ptr<kvXBrowse> browse() const { return oBrowse.lock(); }

  // What the grid and the writer ask of an editor, whatever its control.
  // Whether the user changed the value since it was loaded.
  virtual bool cellChanged() = 0;
  // Writes the value through the data link.
  virtual void cellWrite() = 0;
  // Loads a value (NIL: the data link's).
  virtual void cellLoad(const platform::Value& value) = 0;
  // The value as shown.
  virtual platform::Value cellValue() = 0;
  // The data link the control reads and writes through.
  virtual void cellLink(const platform::Value& link) = 0;

  // The grid is not owned: it owns the editor while the edit lasts.
  std::weak_ptr<kvXBrowse> oBrowse;
  std::shared_ptr<kvXColumn> oCol;
  platform::Value aPara = platform::Value::array(6);

 protected:
  // The common end of an editor's Destroy: when the grid stands on its empty append row
  // (past the last row) it steps up, takes back the row it added for it and redraws.
  void leaveAppendRow();
  // Esc: pending keys dropped, the column's close block told of the cancel (0), the focus
  // back to the grid, the editor closed (row-wise editing ends too). Nothing is written.
  void cancelEdit(platform::gui::Window& self);
};

// The entry-field editor: Enter, Up, Down, PgUp, PgDn, Tab and Shift+Tab end the edit with
// write-back (so does losing the focus, unless a select block or a validation runs); Esc
// cancels. Its write block posts Enter to itself.
class kvXCellSLE : public kvSLE, public kvXCell {
  PLATFORM_CLASS();

 public:
  kvXCellSLE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
             platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
             bool visible = false);
  platform::gui::Window& create() override;
  void destroy() override;
  void keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  // Ends the edit as Enter does.
  kvXCellSLE& WriteData();

  bool cellChanged() override { return Changed(); }
  void cellWrite() override { GetData(platform::Value()); }
  void cellLoad(const platform::Value& value) override { SetData(value); }
  platform::Value cellValue() override { return GetValue(); }
  void cellLink(const platform::Value& link) override { dataLink = link; }
};

// The check-box editor: also Left and Right end the edit; the grid's validation flag is
// raised before a leaving key is handed on, and a context-menu click ends the edit too.
class kvXCellCheckbox : public kvCheckBox, public kvXCell {
  PLATFORM_CLASS();

 public:
  kvXCellCheckbox(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                  platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
                  bool visible = false);
  void destroy() override;
  void Keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  kvXCellCheckbox& WriteData();

  bool cellChanged() override { return Changed(); }
  void cellWrite() override { GetData(platform::Value()); }
  void cellLoad(const platform::Value& value) override { SetData(value, platform::Value(false)); }
  platform::Value cellValue() override { return platform::Value(GetValue()); }
  void cellLink(const platform::Value& link) override { on.dataLink = link; }
  platform::Value Picture;
};

// What the combo-box and spin-button editors share: Enter, Tab and Shift+Tab end the edit
// with write-back; the arrows stay with the control (the list, the spinning); Esc cancels.
template <class Control>
class kvXCellListEditor : public Control, public kvXCell {
 public:
  kvXCellListEditor(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                    platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
                    bool visible = true)
      : Control(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {}
  void destroy() override;
  void keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  kvXCellListEditor& WriteData();

  bool cellChanged() override { return this->Changed(); }
  void cellWrite() override { this->GetData(platform::Value()); }
  void cellLoad(const platform::Value& value) override { this->SetData(value); }
  platform::Value cellValue() override { return this->GetValue(); }
  // Kept for a picture the grid hands every editor; these controls do not format by it.
  platform::Value Picture;
};

class kvXCellCombo : public kvXCellListEditor<kvComboBox> {
  PLATFORM_CLASS();

 public:
  using kvXCellListEditor::kvXCellListEditor;
  void cellLink(const platform::Value& link) override {
    on.dataLink = link;
    bDataLink = link;
  }
};

class kvXCellSpinButton : public kvXCellListEditor<kvSpinButton> {
  PLATFORM_CLASS();

 public:
  using kvXCellListEditor::kvXCellListEditor;
  void cellLink(const platform::Value& link) override {
    dataLink = link;
    bDataLink = link;
  }
};

// Ends an edit on a leaving key (0: the editor lost the focus): true when it ended; false
// when the editor stays open (a refused value, Down or PgDn on the append row) or the new
// row was dropped.
bool HANDLESTOPEDIT(int key, const platform::ObjectPtr& editor, kvXBrowse& grid,
                    const std::shared_ptr<kvXColumn>& column);
// Validates and writes the editor's value, then closes the editor: false when the value was
// refused (post-validation, write block or append), the editor staying open.
bool ENDCELLEDIT(const platform::ObjectPtr& editor, kvXBrowse& grid, const std::shared_ptr<kvXColumn>& column,
                 std::optional<int> key = std::nullopt);

// The writer's lock of a record of the grid's table (its server's or its work area's): a
// record another workstation holds is waited for a while, then the lock routine gives up
// with its message. The release unlocks, commits and reads the record again.
bool LockCellRecord(kvXBrowse& grid, long record);
void ReleaseCellRecord(kvXBrowse& grid, long record);

const platform::ClassInfo& KVXCELLSLE();
const platform::ClassInfo& KVXCELLCHECKBOX();
const platform::ClassInfo& KVXCELLCOMBO();
const platform::ClassInfo& KVXCELLSPINBUTTON();

}  // namespace vexa2::xgrid
