#pragma once
// kvListBox, the data-bound list box of the library. It keeps its items in two arrays of
// its own, display texts and data values, in step item by item, so that items and a
// default selection can be set before the window exists; Create hands them to the
// platform list. Its value is the selection, as display texts (transfer type 1) or data
// values (2): one value in single-mark mode, an array otherwise. It validates, reports
// changes to its dialog, offers Ctrl keys to the dialog, and opens its own or the dialog's
// context menu.

#include <optional>
#include <vector>

#include "classlib/controls/ctrlhelpers.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/controls.h"

namespace vexa2 {

class kvListBox : public platform::gui::VygListBox, public kvParent, public kvTooltip, public kvEdit,
                  public ValidationHooks<kvListBox> {
  PLATFORM_CLASS();

 public:
  // Presentation parameters without a font get the library's default edit font.
  kvListBox(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
            bool visible = true);

  platform::gui::Window& create() override;
  kvListBox& Create() {
    create();
    return *this;
  }
  // The marks are kept for the selection queries; items and wishes stay for a new Create.
  void destroy() override;
  kvListBox& Destroy() {
    destroy();
    return *this;
  }
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override { Keyboard(key); }
  virtual void Keyboard(int key);

  // Items: a text, an array of texts, or an array of {text, data} pairs.
  platform::Value AddItem(const platform::Value& item);
  platform::Value DelItem(const platform::Value& pos = {});
  platform::Value InsItem(const platform::Value& pos, const platform::Value& item);
  platform::Value SetItem(const platform::Value& pos, const platform::Value& item);
  kvListBox& Clear();
  platform::Value GetItem(const platform::Value& pos) const;
  platform::Value GetItemData(const platform::Value& pos) const;
  // A number, an array of numbers, or nothing (all items); select false unmarks.
  kvListBox& SelectItem(const platform::Value& sel = {}, const platform::Value& select = {});
  std::vector<int> GetSelected() const;
  platform::Value GetSelectedString() const;
  platform::Value GetSelectedData() const;
  platform::Value GetSelectedEx() const;
  // 0 pairs, 1 the texts, 2 the data values.
  platform::Value GetAllData(const platform::Value& which = {}) const;
  // The marked item numbers; while there is no window the ones kept at its destruction.
  std::optional<std::vector<int>> __getData() const;

  // The value.
  platform::Value SetData(const platform::Value& value = {});
  platform::Value GetData();
  platform::Value GetValue() const;

  kvListBox& Show();
  kvListBox& Hide(bool keep = false);
  bool IsHidden() const { return lHidden; }
  bool Enable();
  bool Disable();
  kvListBox* SetFocus();
  bool Validate(const platform::Value& all = {});
  bool Changed() const;
  kvListBox& Undo();
  platform::ObjectPtr CreateContextMenu(const platform::Value& title = {});
  bool CallContextMenu(const platform::Value& pos);

  int TransferType(const platform::Value& type = {});
  platform::ObjectPtr Menu() const { return oMenu; }

  std::vector<platform::Value> aDisplay;
  std::vector<platform::Value> aData;
  std::optional<std::vector<int>> aListData;
  std::vector<int> aDefSelect;
  std::vector<int> aOrgSelect;
  platform::Value bDataLink;
  int nTransType = 1;
  bool lHidden = false;
  bool lContext = false;
  std::optional<bool> lEnable;
  platform::ObjectPtr oMenu;

 private:
  bool exists() const { return Status() == 1; }
  int count() const { return int(aDisplay.size()); }
  bool validPos(const platform::Value& pos, int from = 1) const;
  void markDefault(int pos, bool select);
  void itemMarked();
};

const platform::ClassInfo& KVLISTBOX();

}  // namespace vexa2
