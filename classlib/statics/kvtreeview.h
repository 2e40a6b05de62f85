#pragma once
// kvTreeview, the library's tree view: the platform's tree view with the parent mixin and
// the edit mixin, so that it takes part in its dialog's hotkeys, focus frame and change
// state like the other data controls. On top of the platform's item tree it takes whole
// subtrees out and puts them back (as nested {item, children} arrays), searches by data
// value, expands and collapses whole branches, walks the tree in the orders the item moves
// need, replaces an item's pictures, and moves items with their subtrees.

#include <functional>
#include <memory>
#include <optional>

#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "platform/gui/treeview.h"

namespace vexa2 {

using platform::gui::TreeItemPtr;

class kvTreeview : public platform::gui::VygTreeView, public kvParent, public kvEdit {
  PLATFORM_CLASS();

 public:
  kvTreeview(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
             platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
             bool visible = true);

  // Creates the control (nothing when it exists), resolves the parent and creates a context
  // menu made before.
  platform::gui::Window& create() override;
  // The platform's destruction, then the parent mixin forgets parent and owner.
  void destroy() override;

  // A temporary hide (a container hiding its children) leaves IsHidden as it was.
  kvTreeview& Hide(const platform::Value& temporary = {});
  kvTreeview& Show();
  bool IsHidden() const { return lHidden_; }

  platform::ObjectPtr Menu() const { return oMenu_; }
  // The key hook run after the platform's key handling: access, or assign a block (one NIL
  // argument removes it); the hook before the call.
  platform::Value XKeyboard(const platform::Args& args);
  // The changed flag before the call; a value given replaces it.
  bool Changed(std::optional<bool> set = std::nullopt);
  // Reports a change to the holder (code 1 when none is given) and marks the tree changed.
  kvTreeview& CheckChangeState(const platform::Value& code = {});

  // An empty context menu of the tree view's own; the caller adds its items.
  platform::ObjectPtr CreateContextMenu(const platform::Value& title = {});
  // Opens the tree's or its dialog's context menu, at the position given (an {x, y} array,
  // lowered by 20 in place) or at the left edge half-way down; false when there is none.
  // A position over an unselected item selects it first, menu or not.
  bool CallContextMenu(const platform::Value& pos = {});

  void keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  // Callers refresh an item after filling its children.
  kvTreeview& AddComplete(const TreeItemPtr& item);
  kvTreeview& InsComplete(const TreeItemPtr& item);

  // Puts a subtree array ({item, children array} pairs) under the parent item; the lock
  // flag (true unless a logical says otherwise) suspends painting meanwhile.
  kvTreeview& AddTree(const TreeItemPtr& parent, const platform::Value& subtree, const platform::Value& lock = {});
  // Takes the item's children (nullptr: the root's) out, as a subtree array; with the
  // whole-item flag the item itself too, as one {item, children} pair.
  platform::Value DelTree(TreeItemPtr item = nullptr, const platform::Value& whole = {},
                          const platform::Value& notify = {}, const platform::Value& lock = {});
  // Depth-first search by exact data value or by a test block, in the start item's subtree;
  // with an item to skip, the climb goes on over the rest of the tree.
  TreeItemPtr FindData(const platform::Value& target, TreeItemPtr start = nullptr, const TreeItemPtr& skip = nullptr);
  kvTreeview& ExpandAll(TreeItemPtr item = nullptr, const platform::Value& hook = {},
                        const platform::Value& deep = {}, const platform::Value& lock = {});
  kvTreeview& CollapseAll(TreeItemPtr item = nullptr, const platform::Value& hook = {},
                          const platform::Value& deep = {}, const platform::Value& lock = {});
  // A childless item never stays expanded.
  kvTreeview& CheckExpandState(const TreeItemPtr& item);

  // Walks over the item tree.
  TreeItemPtr GetNextLeave(const TreeItemPtr& item) const;
  TreeItemPtr GetPrevLeave(const TreeItemPtr& item) const;
  TreeItemPtr GetPrevItem(const TreeItemPtr& item) const;
  TreeItemPtr GetNextItem(const TreeItemPtr& item) const;
  TreeItemPtr GetLastLeave(const TreeItemPtr& item, const platform::Value& visible = {}) const;
  TreeItemPtr GetNextVisible(const TreeItemPtr& item, const TreeItemPtr& from = nullptr) const;
  int CountParents(const TreeItemPtr& item) const;

  // Replaces the item by a new one with these pictures ({image, expanded, marked, module})
  // and caption (empty: the old one), keeping cargo, data, children and place; the new item,
  // selected. nullptr for the root item, which is never replaced.
  TreeItemPtr SetIcon(const TreeItemPtr& item, const platform::Value& caption = {},
                      const platform::Value& images = {});

  // Item moves with the whole subtree; false when refused (nothing changed).
  bool ItemMoveLeft(const TreeItemPtr& item, const platform::Value& followers = {});
  bool ItemMoveRight(const TreeItemPtr& item);
  bool ItemMoveUp(const TreeItemPtr& item);
  bool ItemMoveDown(const TreeItemPtr& item);
  bool ItemMoveUpSameLevel(const TreeItemPtr& item);
  // Without an item the selected one moves.
  bool ItemMoveDownSameLevel(TreeItemPtr item = nullptr);

 private:
  // The common end of every move: subtree out, item out, placed, subtree back, refreshed,
  // selected, reported.
  struct Move {
    std::function<void()> place;
    TreeItemPtr refresh;  // nullptr: the item's new parent
    std::function<void()> afterRefresh, afterSelect;
  };
  bool move(const TreeItemPtr& item, const Move& how);

  platform::ObjectPtr oMenu_;
  bool lChanged_ = false;
  bool lHidden_ = false;
  platform::Value bXKeyboard_;
};

// The class of kvTreeview.
const platform::ClassInfo& KVTREEVIEW();

}  // namespace vexa2
