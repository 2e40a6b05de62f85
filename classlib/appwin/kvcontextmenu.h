#pragma once
// kvContextMenu, a kvMenu in pop-up form: made empty by its owner's CreateContextMenu (a
// dialog, combo box, list box, tree view or browse), filled by the caller through AddItem
// with identifiers, captions, action blocks and status texts, created with its owner and
// popped up over it or at the mouse.

#include <string>

#include "classlib/appwin/kvmenu.h"

namespace vexa2 {

class kvContextMenu : public kvMenu {
  PLATFORM_CLASS();

 public:
  explicit kvContextMenu(platform::ObjectPtr owner = {});

  // A context menu shows no title: whatever is assigned is dropped.
  std::string Title(const platform::Args& = {}) const { return {}; }
  // Rebuilds the pop-up from the definition (the window-list and history menus untouched).
  kvContextMenu& Refresh();
};

// Pops the menu up at the position without an owner window (the right-button press of a
// dialog's client area).
void CALLCONTEXT(const platform::ObjectPtr& menu, const platform::Value& pos);

const platform::ClassInfo& KVCONTEXTMENU();

}  // namespace vexa2
