#pragma once
// kvMLE, the multi-line text edit of the library: the platform edit made a data control
// of a form, with a change flag against the edit's undo buffer, a required flag with its
// status-bar message, a write block and a cut/paste hook, the insert mode shared with the
// entry fields, keys handed to the dialog or the group box, and the context menu that all
// multi-line edits share (validate, undo, cut, copy, paste, delete, mark all, save).

#include <memory>
#include <optional>

#include "classlib/controls/ctrlhelpers.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/controls.h"

namespace platform::gui {
class VygMenu;
}

namespace vexa2 {

class kvMLE : public platform::gui::VygMLE, public kvParent, public kvTooltip, public kvEdit,
              public ValidationHooks<kvMLE> {
  PLATFORM_CLASS();

 public:
  // The edit's own event: check for a change after the platform edit has applied a key.
  static constexpr int EvCheckChange = 134217728 + 123;
  // Items of the shared context menu.
  enum MenuItem { ItemValidate = 1, ItemUndo = 2, ItemCut = 4, ItemCopy = 5, ItemPaste = 6, ItemDelete = 7,
                  ItemMarkAll = 9, ItemSave = 11 };

  // Presentation parameters without a font get the library's default edit font.
  kvMLE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
        platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  platform::gui::Window& create() override;
  kvMLE& Create() {
    create();
    return *this;
  }
  // Answers true when the dialog's context menu popped up, else false (the edit itself).
  bool HandleEvent(int code, const platform::Value& mp1, const platform::Value& mp2);
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override {
    HandleEvent(code, mp1, mp2);
  }
  bool Keyboard(int key);
  void keyboard(int key) override { Keyboard(key); }
  kvMLE& itemSelected(int item);

  bool Changed() const;
  bool Enable();
  bool Disable();
  kvMLE& CutMarked();
  kvMLE& PasteMarked();
  kvMLE& DeleteMarked();
  // Before creation nothing (the edit is the answer: nullopt); else the value put in.
  std::optional<platform::Value> SetData(const platform::Value& value = {}, const platform::Value& check = {});
  std::string GetData(const platform::Value& write = {});
  std::string GetValue() { return GetData(false); }
  kvMLE& Show();
  kvMLE& Hide(bool keep = false);
  bool IsHidden() const { return lHidden; }
  std::optional<platform::Value> Undo() { return SetData(platform::Value(UndoBuffer())); }
  bool Validate(const platform::Value& all = {});
  kvMLE* SetFocus();
  bool SetInsertMode(const platform::Value& mode = {});
  bool SetRequired(const platform::Value& on = {});
  kvMLE& SetRequiredFrame();
  kvMLE& CheckChangeState(const platform::Value& force = {});

  // Access/assign pairs.
  platform::Value OnCutPaste(const platform::Value& block = {});
  bool DefaultContextMenu(const platform::Value& on = {});
  platform::Value WriteBlock(const platform::Value& block = {});

  // The shared context menu (made on first use) with its items enabled for this edit.
  static std::shared_ptr<platform::gui::VygMenu> contextMenu();
  void enableMenuItems();

  bool lRequired = false;
  bool lSetData = false;
  bool lChanged = false;
  bool lInsert = false;
  bool lHidden = false;
  bool lCMenu = true;
  std::optional<bool> lEnable;
  platform::Value bWrite;
  platform::Value cBuffer;

 private:
  bool exists() const { return Status() == 1; }
  // Pops the edit's menu, else the dialog's: 1 the edit's, 2 the dialog's, 0 none.
  int popContextMenu(const platform::Value& pos);
  void paintStateFrame();
  platform::Value bCutPaste;
};

const platform::ClassInfo& KVMLE();

}  // namespace vexa2
