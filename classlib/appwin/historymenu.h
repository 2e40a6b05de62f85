#pragma once
// The application's one history menu: a pull-down of the menu bar that lists the entries
// of the history list (classlib/appsvc/history.h) below its ordinary items, each under its
// caption as given; choosing an entry runs its action with the entry.

#include "classlib/appwin/dynwinmenu.h"

namespace vexa2 {

class kvDynamicHistoryMenu : public kvDynamicListMenu {
  PLATFORM_CLASS();

 public:
  using kvDynamicListMenu::kvDynamicListMenu;
  std::vector<platform::ObjectPtr> EntryStack() const { return Stack(); }
  platform::ObjectPtr GetItemEntry(int pos) const { return GetItemObject(pos); }
  // Runs the Activate block of the entry at the position with the entry.
  kvDynamicHistoryMenu& ActivateEntry(int pos);

 protected:
  std::vector<platform::ObjectPtr>& stack() const override;
  std::string entryCaption(int k, const platform::ObjectPtr& o) const override;
  void chosen(int pos) override { ActivateEntry(pos); }
  void forget() override;
};

// __CREATEDYNAMICHISTORYMENU: with a menu bar while none is kept, a new history menu titled
// so is made, created and kept (another object is kept as it is); with a text the kept one
// is forgotten; always the one kept (nullptr while there is none).
platform::ObjectPtr CREATEDYNAMICHISTORYMENU(const platform::Value& menuBar = {}, const platform::Value& title = {});
// The history menu, nullptr when there is none.
platform::ObjectPtr GETHISTORYMENU();
// Registers (or, with nullptr, forgets) a history menu of the program's own; the previous one.
platform::ObjectPtr setHistoryMenu(platform::ObjectPtr menu);

const platform::ClassInfo& KVDYNAMICHISTORYMENU();

}  // namespace vexa2
