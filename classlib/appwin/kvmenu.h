#pragma once
// kvMenu, the library's menu object. It keeps a menu as a nested definition (bar items,
// the items of each bar item's pull-down, nested submenus), builds it into the menu bar of
// its window (or into a pop-up of its own for a context menu), and adds what the platform
// menu lacks: an identifier for every item, a status text per item shown on the
// application's status bar while the item is highlighted, disables with a remembered
// count that outlive an enable-all, a link to the tool bar whose buttons stand for menu
// items, and one menu procedure that receives the identifier of every chosen item.
//
// The definition and the built index are dynamic arrays, as callers read and hand them
// around (menu rows carry identifiers of any type, blocks and nested arrays):
//   aMenu     one group per bar item: {bar entry, item entry, ...}; entries have 8 elements
//             {id, caption, action or submenu array (bar: popup kind), status text, style,
//              attribute, checked, enabled}
//   aMnuItem  one row per built entry: {id, platform menu, position, 0 bar / 1 popup,
//             action, status text, checked, enabled, false when built disabled}
//   aDisabled the remembered disables: {id, count}

#include <memory>

#include "classlib/controls/kvcontainer.h"
#include "classlib/controls/kvparent.h"
#include "platform/gui/menu.h"

namespace vexa2 {

class kvMenu : public platform::Object, public kvParent, public kvContainer, public std::enable_shared_from_this<kvMenu> {
  PLATFORM_CLASS();

 public:
  // The pseudo identifier with which a single-document application asks the menu
  // procedure to close its current view.
  static constexpr double CloseViewId = 134217845;

  // topLevel: an array of {id, caption [, enabled]} makes a menu bar of the parent window;
  // anything else a context menu with a pop-up of its own. winMenu true: no window-list
  // and history pull-downs are marked at Create.
  kvMenu(platform::ObjectPtr parent, const platform::Value& topLevel = {}, const platform::Value& winMenu = {});

  int Status() const override { return iStatus; }
  platform::ObjectPtr GetMenuBar() const { return oMenuBar; }
  platform::ObjectPtr Toolbar() const { return oToolbar.lock(); }
  kvMenu& _Toolbar_(const platform::Value& toolbar);
  bool isContext() const { return lContext; }

  // --- life cycle ---
  virtual kvMenu& Create(const platform::Value& parent = {});
  virtual kvMenu& Destroy();
  kvMenu& Configure(const platform::Value& a1 = {}, const platform::Value& a2 = {}, const platform::Value& a3 = {});
  kvMenu& Refresh();
  bool popup(const platform::ObjectPtr& owner, const platform::Value& pos);
  kvMenu& SetAutoUpdate(const platform::Value& bar);
  kvMenu& SetAutoHistory(const platform::Value& bar);
  double AutoUpdate() const { return nAutoUpdate; }
  double AutoHistory() const { return nAutoHistory; }

  // --- editing the definition (shown on a created menu after Refresh) ---
  kvMenu& AddItem(const platform::Value& barId, const platform::Value& id, const platform::Value& caption = {},
                  const platform::Value& action = {}, const platform::Value& message = {},
                  const platform::Value& style = {}, const platform::Value& attribute = {},
                  const platform::Value& checked = {}, const platform::Value& enabled = {});
  kvMenu& InsItem(const platform::Value& id, const platform::Value& beforeId, const platform::Value& caption = {},
                  const platform::Value& action = {}, const platform::Value& message = {},
                  const platform::Value& style = {}, const platform::Value& attribute = {},
                  const platform::Value& checked = {}, const platform::Value& enabled = {});
  kvMenu& AddBarItem(const platform::Value& id, const platform::Value& caption);
  kvMenu& InsBarItem(const platform::Value& id, const platform::Value& caption, const platform::Value& beforeId);
  kvMenu& DelBarItem(const platform::Value& ids);
  platform::Value Definition() const { return aMenu; }

  // --- items by identifier ---
  // __Id2Pos: the platform menu holding the item and, through pos, its position; nullptr
  // when unknown.
  std::shared_ptr<platform::gui::MenuBase> Id2Pos(const platform::Value& id, int* pos = nullptr) const;
  platform::Value GetMenuItems() const { return aMnuItem; }
  platform::Value GetDisabled() const { return aDisabled; }
  platform::Value getItem(const platform::Value& id) const;
  platform::Value GetItemEx(const platform::Value& id) const;
  int numItems(const platform::Value& id) const;
  bool isItemEnabled(const platform::Value& id) const;
  bool isItemChecked(const platform::Value& id) const;
  bool checkItem(const platform::Value& id, const platform::Value& on = true);
  bool selectItem(const platform::Value& id);
  kvMenu& disableItem(const platform::Value& ids);
  kvMenu& enableItem(const platform::Value& ids);
  kvMenu& disableAllItem();
  kvMenu& enableAllItem(const platform::Value& keepRemembered = {});
  kvMenu& Disable(const platform::Value& ids = {});
  kvMenu& Enable(const platform::Value& ids = {});
  bool delItem(const platform::Value& ids);
  bool Activate(const platform::Value& id);
  bool ActivateItem(const platform::Value& id) { return Activate(id); }
  bool SendCtrlGroup(const platform::Value& id, const platform::Value& method, const platform::Value& a1 = {},
                     const platform::Value& a2 = {}, const platform::Value& a3 = {}) override;

  // --- menu procedure and pre-context block: the block held before the call ---
  platform::Value MenuProcedure(const platform::Args& args = {});
  platform::Value PreContext(const platform::Args& args = {});

 protected:
  kvMenu& BuildMenu(bool rebuild = false);
  std::shared_ptr<platform::gui::VygMenu> SubSubNew(const std::shared_ptr<platform::gui::MenuBase>& parent,
                                                    const platform::Value& caption, const platform::Value& rows);
  kvMenu& SetMenuProcedure();
  // The row of aMnuItem for an identifier (NIL when none).
  platform::Value findRow(const platform::Value& id) const;
  void sendToolbar(const char* method, const platform::Args& args = {});

  double nAutoUpdate = 1;
  double nAutoHistory = 0;
  bool lContext = false;
  bool lWinMenu = false;
  std::shared_ptr<platform::gui::MenuBase> oMenuBar;
  // The bar belongs to its window and holds this menu: the menu only refers to it.
  std::weak_ptr<platform::Object> oToolbar;
  platform::Value aMenu = platform::Value::array();
  platform::Value aMnuItem = platform::Value::array();
  platform::Value aDisabled = platform::Value::array();
  platform::Value bMenuProc;
  platform::Value bPreContext;

 private:
  int iStatus = 0;
};

// Runs the menu procedure of the kvMenu for the item at a position of one of its platform
// menus (nothing when no built item lies there).
void KVMENUPROCEDURE(const platform::ObjectPtr& platformMenu, int pos, kvMenu& menu);

// The highlight callback of the library's pull-downs: the status text of the item at the
// position (from the pull-down's Cargo) goes to the application window's status bar.
void SHOWSELECTEDITEM(const platform::Value& pos, const platform::Value& unused, const platform::ObjectPtr& menu);

// Identifiers of menu items compare with exact equality; values of different kinds differ.
bool sameMenuId(const platform::Value& a, const platform::Value& b);

const platform::ClassInfo& KVMENU();

}  // namespace vexa2
