#pragma once
// kvSettingGroup, a group box whose items are option controls of one kind (radio buttons,
// check boxes or three-state boxes) and whose value is the selection: the positions of the
// items that are on. The first item fixes the kind; a radio group keeps one item on.
// Selection changes are tracked (the first one records the state to undo to), the group
// validates as a whole through its post-validate block, and at its first paint a radio
// group makes sure that an enabled item is on.

#include <string>
#include <vector>

#include "classlib/buttons/kvgroup.h"

namespace vexa2 {

class kvSettingGroup : public kvGroup {
  PLATFORM_CLASS();

 public:
  kvSettingGroup(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                 platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
                 bool visible = true);
  ~kvSettingGroup() override;

  kvSettingGroup& Create();
  platform::gui::Window& create() override { return Create(); }
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  bool Validate(const platform::Value& all = {}) override;

  // An item is a position (from 1) or an item object; the state true/false, or 0, 1, 2.
  platform::Value GetItem(const platform::Value& pos);
  int SelectItem(const platform::Value& item, const platform::Value& state);
  platform::Value SelectItem(const platform::Value& item) override { return platform::Value(SelectItem(item, {})); }
  std::vector<int> GetSelectedItems(const platform::Value& state = {});
  platform::Value GetCurrentItem() { return GetItem(platform::Value(double(nCurrent))); }
  int GetSelectedItem();
  using kvGroup::SetData;
  platform::Value SetData(const platform::Value& item, const platform::Value& state) override;
  platform::Value GetData() override;
  int GetItemCount() { return int(items().size()); }
  kvSettingGroup& AddItem(const platform::Value& item) override;
  // The change flag; a logical sets it and the flag before is answered.
  bool Changed() const override { return lChanged; }
  bool Changed(const platform::Value& set);
  kvSettingGroup& SetItemCaption(const platform::Value& item, const platform::Value& caption = {});
  kvSettingGroup& Undo();
  platform::Value PreValidate(const platform::Value& block = {});
  platform::Value PostValidate(const platform::Value& block = {});

  // An option control made with the group as its parent presents itself before it is
  // held by a shared pointer; it joins at the group's next use (and forgets the
  // presentation when it goes first).
  void presentAtInit(platform::gui::Window* item);
  void withdraw(platform::gui::Window* item);

  bool lChanged = false;
  int nSelected = 0;
  std::vector<int> aStartSelected;
  bool lAssigned = false;
  std::string cGrpType;
  platform::Value bPreBlock;

 private:
  const std::vector<platform::ObjectPtr>& items();
  void join(const platform::ObjectPtr& item);
  platform::Value defaultState() const;
  platform::Value itemData(const platform::ObjectPtr& item) const;
  void setItemData(const platform::ObjectPtr& item, const platform::Value& state);
  std::vector<platform::gui::Window*> pending_;
  bool inPaint_ = false;
};

// Held by an option control: made with a setting group as its parent, the control presents
// itself to the group from its construction (the group takes it at its next use); the
// control's destruction withdraws a presentation the group has not taken yet.
class SettingGroupPresence {
 public:
  void present(platform::gui::Window* item, const platform::gui::WindowPtr& parent);
  SettingGroupPresence() = default;
  SettingGroupPresence(const SettingGroupPresence&) = delete;
  SettingGroupPresence& operator=(const SettingGroupPresence&) = delete;
  ~SettingGroupPresence();

 private:
  platform::gui::Window* item_ = nullptr;
  std::weak_ptr<platform::gui::Window> group_;
};

const platform::ClassInfo& KVSETTINGGROUP();

}  // namespace vexa2
