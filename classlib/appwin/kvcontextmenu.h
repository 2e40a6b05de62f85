#pragma once
// kvContextMenu, the pop-up form of the library's menu: made empty by its owner's
// CreateContextMenu, filled by the caller with items that carry an ID, a caption, an action
// block and a status text, created with its owner and popped up over it. The menu bar form
// and the item state operations by ID come with the full menu class.

#include <string>
#include <vector>

#include "platform/gui/menu.h"

namespace vexa2 {

class kvContextMenu : public platform::gui::VygMenu {
  PLATFORM_CLASS();

 public:
  explicit kvContextMenu(platform::gui::WindowPtr owner = {});

  // A context menu shows no title: whatever is assigned is dropped.
  std::string Title(const platform::Args& = {}) const { return {}; }
  // Adds an item (ID -2: a separator); the status text loses its "&" and "~" marks and a
  // Tab becomes four blanks.
  kvContextMenu& AddItem(int id, const std::string& caption, platform::Value action = {},
                         const std::string& message = {});
  // The ID of the item at a 1-based position (0 when none).
  int ItemId(int pos) const;
  kvContextMenu& Create();
  // Runs the pre-context block with the menu, then shows it at the position of the window.
  bool popup(const platform::gui::WindowPtr& window, platform::gui::Point pos);

  platform::Value PreContext;

 private:
  std::vector<int> ids_;
};

const platform::ClassInfo& KVCONTEXTMENU();

}  // namespace vexa2
