#pragma once
// The tree view and its items. Items are objects of their own: they can be made before the
// tree exists, detached from one parent and attached to another with all their settings,
// and a detached item lives on as long as the program holds it.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dataref.h"
#include "platform/gui/window.h"

class QTreeWidgetItem;

namespace platform::gui {

class VygTreeView;
class VygTreeViewItem;
using TreeItemPtr = std::shared_ptr<VygTreeViewItem>;

class VygTreeViewItem : public Object, public std::enable_shared_from_this<VygTreeViewItem> {
  PLATFORM_CLASS();

 public:
  VygTreeViewItem() = default;
  ~VygTreeViewItem() override;
  VygTreeViewItem(const VygTreeViewItem&) = delete;
  VygTreeViewItem& operator=(const VygTreeViewItem&) = delete;

  // Settings take effect at once on an item that is in a tree.
  VygTreeViewItem& create() { return *this; }
  std::string caption() const { return caption_; }
  void setCaption(const std::string& text);
  Value getData() const { return data_; }
  void setData(Value v) { data_ = std::move(v); }
  Value cargo;
  // Resource numbers of the pictures (0: none); dllname the module they come from.
  int image() const { return image_; }
  int expandedImage() const { return expandedImage_; }
  int markedImage() const { return markedImage_; }
  void setImages(int image, int markedImage = 0, int expandedImage = 0);
  std::string dllname;

  // A new child at the end with these settings, or an existing item (detached first when it
  // hangs elsewhere; it keeps its settings and children). nullptr when the item is this one
  // or one of its ancestors.
  TreeItemPtr addItem(const std::string& caption, int image = 0, int markedImage = 0, int expandedImage = 0,
                      const std::string& imageLib = {}, Value data = {});
  TreeItemPtr addItem(const TreeItemPtr& item);
  // Inserts after a child (nullptr: first).
  TreeItemPtr insItem(const TreeItemPtr& after, const TreeItemPtr& item);
  // Detaches a child; the object survives while held.
  bool delItem(const TreeItemPtr& child);
  // A snapshot of the children.
  std::vector<TreeItemPtr> GetChildItems() const { return children_; }
  TreeItemPtr GetParentItem() const { return parent_.lock(); }
  bool expand(bool on = true);
  bool IsExpanded() const;
  // The tree the item is shown in (nullptr when detached or the tree does not exist).
  VygTreeView* tree() const { return tree_; }
  QTreeWidgetItem* qtItem() const { return q_; }

 private:
  friend class VygTreeView;
  void attachQt(VygTreeView* tree, QTreeWidgetItem* parentQ, int index);
  void detachQt();
  void applyToQt();
  bool isAncestorOrSelf(const VygTreeViewItem* other) const;

  std::string caption_;
  Value data_;
  int image_ = 0, markedImage_ = 0, expandedImage_ = 0;
  bool expanded_ = false;
  std::weak_ptr<VygTreeViewItem> parent_;
  std::vector<TreeItemPtr> children_;
  VygTreeView* tree_ = nullptr;
  QTreeWidgetItem* q_ = nullptr;  // owned by the Qt tree while attached
  bool isRoot_ = false;
};

class VygTreeView : public Window, public DataRef {
  PLATFORM_CLASS();

 public:
  using Window::Window;
  ~VygTreeView() override;

  bool hasLines = true;
  bool hasButtons = true;
  bool alwaysShowSelection = true;

  // The invisible root: the top-level items are its children.
  TreeItemPtr rootItem();
  // The marked item (nullptr when none), and marking one.
  TreeItemPtr getData() const;
  bool setData(const TreeItemPtr& item);
  // The item at a point of the tree's coordinates (lower-left, y up).
  TreeItemPtr ItemFromPos(Point p) const;
  // The item shown below this one (expanded children first); nullptr at the end.
  TreeItemPtr getNextItem(const TreeItemPtr& item) const;
  // Removes every item.
  void delTree();
  // Stops (true) and resumes painting during mass changes.
  void Lockupdate(bool on);

  // The item's rectangle {x1, y1, x2, y2} in the tree's coordinates; {} when not shown.
  Value itemRect(const TreeItemPtr& item) const;

  Callback itemExpanded, itemCollapsed;
  void handleEvent(int code, const Value& mp1, const Value& mp2) override;

  // Layer use.
  TreeItemPtr itemOf(QTreeWidgetItem* q) const;

 protected:
  QWidget* makeWidget(QWidget* host) override;
  void afterCreate() override;

 private:
  TreeItemPtr root_;
};

}  // namespace platform::gui
