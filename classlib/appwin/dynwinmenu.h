#pragma once
// The application's one window-list menu: a pull-down of the menu bar whose upper part
// holds the ordinary items the bar defines for it and whose lower part lists the modeless
// dialogs on screen, numbered, the active one checked; choosing an entry brings that
// dialog to the front. Dialogs add, check, grey and remove their entries here.
//
// Layout kept by every operation: positions 1..nNormCnt are the ordinary items (with a
// separator last while windows are listed), then one entry per listed window.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/gui/menu.h"

namespace vexa2 {

class kvDynamicWinMenu : public platform::gui::VygMenu {
  PLATFORM_CLASS();

 public:
  explicit kvDynamicWinMenu(const platform::gui::WindowPtr& menuBar);

  // A window object lists the window; an item array adds an ordinary item above the list.
  kvDynamicWinMenu& AddItem(const platform::Value& item);
  // A window object: its entry goes (true even when it was not listed); a position: that
  // item goes, with the platform's result.
  bool DelItem(const platform::Value& item);
  kvDynamicWinMenu& SetItem(const platform::Value& window);
  platform::ObjectPtr GetItemObject(int pos) const;
  int GetItemNumber(const platform::Value& window) const;
  void ActivateWin(int pos);
  // With true every window entry loses its mark first.
  kvDynamicWinMenu& CheckItem(int pos, bool on);
  kvDynamicWinMenu& RemoveNormItem();
  kvDynamicWinMenu& InsItem(int pos, const platform::Value& item);
  kvDynamicWinMenu& Destroy();
  // A copy: changing it lists nothing.
  std::vector<platform::ObjectPtr> WindowStack() const { return aWindowStack(); }
  int NormCount() const { return nNormCnt; }

 protected:
  kvDynamicWinMenu& SetNewOrder();

 private:
  // Shared by every instance, as there is one list per program.
  static std::vector<platform::ObjectPtr>& aWindowStack();
  std::weak_ptr<platform::gui::Window> oMenuBar;
  int nNormCnt = 0;
};

// __CREATEDYNAMICWINMENU (a C++ name may not begin with two underscores). With a menu bar
// while none is kept: a new window-list menu titled so is made, created and kept (another
// object is kept as it is, for programs that bring their own list). With a text: the kept
// one is forgotten. Always the one kept (nullptr while there is none).
platform::ObjectPtr CREATEDYNAMICWINMENU(const platform::Value& menuBar = {}, const platform::Value& title = {});
platform::ObjectPtr GETDYNAMICWINMENU();

const platform::ClassInfo& KVDYNAMICWINMENU();

}  // namespace vexa2
