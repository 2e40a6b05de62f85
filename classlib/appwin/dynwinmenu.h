#pragma once
// The application's one window-list menu (the history menu is its twin): a pull-down of the menu bar whose upper part
// holds the ordinary items the bar defines for it and whose lower part lists the modeless
// dialogs on screen, numbered, the active one checked; choosing an entry brings that
// dialog to the front. Dialogs add, check, grey and remove their entries here.
//
// Layout kept by every operation: positions 1..nNormCnt are the ordinary items (with a
// separator last while windows are listed), then one entry per listed window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/gui/menu.h"

namespace vexa2 {

// What the window list and the history menu share: ordinary items above a separator, then
// one entry per listed object, kept in a list shared by every instance of the class.
class kvDynamicListMenu : public platform::gui::VygMenu {
  PLATFORM_CLASS();

 public:
  explicit kvDynamicListMenu(const platform::gui::WindowPtr& menuBar);

  // An object lists it; an item array adds an ordinary item above the list.
  kvDynamicListMenu& AddItem(const platform::Value& item);
  // An object: its entry goes (true even when it was not listed); a position: that item
  // goes, with the platform's result.
  bool DelItem(const platform::Value& item);
  kvDynamicListMenu& SetItem(const platform::Value& object);
  platform::ObjectPtr GetItemObject(int pos) const;
  int GetItemNumber(const platform::Value& object) const;
  // With true every entry loses its mark first.
  kvDynamicListMenu& CheckItem(int pos, bool on);
  kvDynamicListMenu& RemoveNormItem();
  kvDynamicListMenu& InsItem(int pos, const platform::Value& item);
  virtual kvDynamicListMenu& Destroy();
  // A copy: changing it lists nothing.
  std::vector<platform::ObjectPtr> Stack() const { return stack(); }
  int NormCount() const { return nNormCnt; }

 protected:
  // Rebuilds the entries after one went.
  virtual kvDynamicListMenu& SetNewOrder();
  virtual std::vector<platform::ObjectPtr>& stack() const = 0;
  // The caption of the entry numbered k; the text after a rename.
  virtual std::string entryCaption(int k, const platform::ObjectPtr& o) const = 0;
  virtual std::string renamedCaption(const platform::ObjectPtr& o) const { return entryCaption(0, o); }
  // The entry at the position was chosen.
  virtual void chosen(int pos) = 0;
  // Forgets the kept menu of the class.
  virtual void forget() = 0;

  std::weak_ptr<platform::gui::Window> oMenuBar;
  int nNormCnt = 0;
};

class kvDynamicWinMenu : public kvDynamicListMenu {
  PLATFORM_CLASS();

 public:
  using kvDynamicListMenu::kvDynamicListMenu;
  std::vector<platform::ObjectPtr> WindowStack() const { return Stack(); }
  // Restores a minimised dialog of the entry and gives it the focus.
  void ActivateWin(int pos);

 protected:
  kvDynamicWinMenu& SetNewOrder() override;
  std::vector<platform::ObjectPtr>& stack() const override;
  std::string entryCaption(int k, const platform::ObjectPtr& o) const override;
  std::string renamedCaption(const platform::ObjectPtr& o) const override;
  void chosen(int pos) override { ActivateWin(pos); }
  void forget() override;
};

// __CREATEDYNAMICWINMENU (a C++ name may not begin with two underscores). With a menu bar
// while none is kept: a new window-list menu titled so is made, created and kept (another
// object is kept as it is, for programs that bring their own list). With a text: the kept
// one is forgotten. Always the one kept (nullptr while there is none).
platform::ObjectPtr CREATEDYNAMICWINMENU(const platform::Value& menuBar = {}, const platform::Value& title = {});
platform::ObjectPtr GETDYNAMICWINMENU();

// The keeper behind both list menus: slot holds the one menu, make builds a new one for a
// menu bar.
platform::ObjectPtr keepListMenu(
    platform::ObjectPtr& slot, const platform::Value& menuBar, const platform::Value& title,
    const std::function<std::shared_ptr<kvDynamicListMenu>(const platform::gui::WindowPtr&)>& make);

const platform::ClassInfo& KVDYNAMICWINMENU();

}  // namespace vexa2
