/*
 * Keeps a tree of shared item objects in step with a QTreeWidget that may come later or go
 * earlier. The items hold captions, pictures, order and expansion state; Qt items are made from
 * them in attachQt() and thrown away in detachQt(). Each Qt item carries a pointer back to its
 * object, which itemOf() turns into a TreeItemPtr. Qt signals update the pictures, then travel as
 * posted application events to handleEvent(), which calls the program's callbacks.
 */
#include "platform/gui/treeview.h"

#include <QtGui/QIcon>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

#include "platform/gui/events.h"
#include "platform/gui/resources.h"

namespace platform::gui {
namespace {

QTreeWidget* treeOf(QWidget* w) { return static_cast<QTreeWidget*>(w); }

// Visits the item before its children. Every level is walked over a copy of the child list, so fn
// may change the list being walked.
void forEach(VygTreeViewItem& item, const std::function<void(VygTreeViewItem&)>& fn) {
  fn(item);
  for (const auto& c : item.GetChildItems()) forEach(*c, fn);
}

}  // namespace

// --- items ---

const ClassInfo& VygTreeViewItem::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygTreeViewItem", {}).done();
  return info;
}

VygTreeViewItem::~VygTreeViewItem() {
  for (auto& c : children_) c->parent_.reset();
}

void VygTreeViewItem::setCaption(const std::string& text) {
  caption_ = text;
  applyToQt();
}

void VygTreeViewItem::setImages(int image, int markedImage, int expandedImage) {
  image_ = image;
  markedImage_ = markedImage;
  expandedImage_ = expandedImage;
  applyToQt();
}

// Does nothing for a detached item or the root; attachQt() calls it again later. The marked
// picture wins over the expanded one, and a 0 falls through to the next choice: with image 5,
// marked 0 and expanded 7, a marked item shows 7 while expanded and 5 while collapsed.
void VygTreeViewItem::applyToQt() {
  if (!q_ || isRoot_) return;
  q_->setText(0, QString::fromStdString(caption_));
  const bool marked = tree_ && tree_->widget() && treeOf(tree_->widget())->currentItem() == q_;
  int n = image_;
  if (marked && markedImage_) n = markedImage_;
  else if (q_->isExpanded() && expandedImage_) n = expandedImage_;
  const QPixmap pm = n ? resourceBitmap(n, dllname) : QPixmap();
  q_->setIcon(0, pm.isNull() ? QIcon() : QIcon(pm));
}

// Climbs from other towards the root looking for this item. shared_from_this() throws unless other
// is owned by a shared_ptr, so items must be made with make_shared.
bool VygTreeViewItem::isAncestorOrSelf(const VygTreeViewItem* other) const {
  for (auto p = other ? other->shared_from_this() : nullptr; p; p = p->GetParentItem())
    if (p.get() == this) return true;
  return false;
}

// Builds the Qt items for this item and everything below it. index is the place among the parent's
// Qt children, which stand in the same order as children_.
void VygTreeViewItem::attachQt(VygTreeView* tree, QTreeWidgetItem* parentQ, int index) {
  tree_ = tree;
  q_ = new QTreeWidgetItem();
  q_->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(this)));
  parentQ->insertChild(index, q_);
  for (int i = 0; i < int(children_.size()); ++i) children_[i]->attachQt(tree, q_, i);
  applyToQt();
  // Qt keeps the expansion in the view, so it can be set only once the Qt item is inside the
  // widget.
  if (expanded_) q_->setExpanded(true);
}

void VygTreeViewItem::detachQt() {
  if (!q_ || isRoot_) return;
  // The expansion state stays with the items for when they hang in a tree again.
  forEach(*this, [](VygTreeViewItem& i) {
    if (i.q_) i.expanded_ = i.q_->isExpanded();
  });
  // The links are cleared before the Qt item is removed: removal can change the current item and
  // fire signals, and itemOf() then finds no object for the departing items.
  QTreeWidgetItem* q = q_;
  forEach(*this, [](VygTreeViewItem& i) {
    i.q_ = nullptr;
    i.tree_ = nullptr;
  });
  // A top-level item has no parent() in Qt, which does not report the invisible root, so it is
  // taken out through the widget. The delete frees the Qt items below it too.
  if (QTreeWidgetItem* p = q->parent()) p->removeChild(q);
  else if (QTreeWidget* w = q->treeWidget()) w->takeTopLevelItem(w->indexOfTopLevelItem(q));
  delete q;
}

TreeItemPtr VygTreeViewItem::addItem(const std::string& caption, int image, int markedImage, int expandedImage,
                                     const std::string& imageLib, Value data) {
  auto item = std::make_shared<VygTreeViewItem>();
  item->caption_ = caption;
  item->image_ = image;
  item->markedImage_ = markedImage;
  item->expandedImage_ = expandedImage;
  item->dllname = imageLib;
  item->data_ = std::move(data);
  return addItem(item);
}

TreeItemPtr VygTreeViewItem::addItem(const TreeItemPtr& item) {
  const TreeItemPtr last = children_.empty() ? nullptr : children_.back();
  return insItem(last, item) ? item : nullptr;
}

// Every refusal comes before anything is moved: when after is not a child of this item, the result
// is nullptr and the item stays where it was.
TreeItemPtr VygTreeViewItem::insItem(const TreeItemPtr& after, const TreeItemPtr& item) {
  // An item cannot hang below itself: that would make a cycle.
  if (!item || item->isRoot_ || item->isAncestorOrSelf(this)) return nullptr;
  auto pos = children_.begin();
  if (after) {
    pos = std::find(children_.begin(), children_.end(), after);
    if (pos == children_.end()) return nullptr;
    ++pos;
  }
  if (auto old = item->GetParentItem()) {
    if (old.get() == this) {
      const auto it = std::find(children_.begin(), children_.end(), item);
      // Taking the item out shifts later places down by one. Moving A behind C in A, B, C gives
      // place 3 before the removal and 2 after it, so the order becomes B, C, A.
      const bool before = it < pos;
      item->detachQt();
      children_.erase(it);
      if (before) --pos;
    } else {
      old->delItem(item);
      pos = after ? std::find(children_.begin(), children_.end(), after) + 1 : children_.begin();
    }
  }
  // Taken before insert(), which may reallocate the vector and invalidate pos.
  const int index = int(pos - children_.begin());
  children_.insert(pos, item);
  item->parent_ = weak_from_this();
  // Below a detached parent only the object links are made; the Qt items follow when that parent
  // is attached.
  if (q_ && tree_) item->attachQt(tree_, q_, index);
  return item;
}

bool VygTreeViewItem::delItem(const TreeItemPtr& child) {
  const auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return false;
  child->detachQt();
  child->parent_.reset();
  // Comes last, since the list may hold the last reference to the child.
  children_.erase(it);
  return true;
}

bool VygTreeViewItem::expand(bool on) {
  expanded_ = on;
  if (q_ && !isRoot_) q_->setExpanded(on);
  return true;
}

// While attached, the widget's state counts; otherwise the remembered flag does.
bool VygTreeViewItem::IsExpanded() const {
  return q_ && !isRoot_ ? q_->isExpanded() : expanded_;
}

// --- tree ---

const ClassInfo& VygTreeView::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygTreeView", {&Window::staticClassInfo(), &DataRef::staticClassInfo()}).done();
  return info;
}

VygTreeView::~VygTreeView() {
  // The program may still hold items, so their pointers to this tree and its Qt items are cleared.
  if (root_) {
    forEach(*root_, [](VygTreeViewItem& i) {
      i.q_ = nullptr;
      i.tree_ = nullptr;
    });
  }
}

// Made on first use, so items can be added before the widget exists; afterCreate() then attaches
// them.
TreeItemPtr VygTreeView::rootItem() {
  if (!root_) {
    root_ = std::make_shared<VygTreeViewItem>();
    root_->isRoot_ = true;
    root_->expanded_ = true;
    if (widget_) {
      root_->tree_ = this;
      root_->q_ = treeOf(widget_)->invisibleRootItem();
    }
  }
  return root_;
}

QWidget* VygTreeView::makeWidget(QWidget* host) {
  auto* t = new QTreeWidget(host);
  t->setHeaderHidden(true);
  t->setColumnCount(1);
  t->setRootIsDecorated(hasButtons);
  t->setItemsExpandable(true);
  t->setIconSize(QSize(16, 16));
  t->setTabKeyNavigation(false);
  if (!hasLines) t->setIndentation(12);
  // The tree's widget may outlive a destroyed tree until Qt deletes it; its signals then
  // reach nobody.
  const auto alive = [this, t] { return Window::fromWidget(t) == this; };
  auto post = [this, alive](int code, QTreeWidgetItem* q) {
    if (!alive()) return;
    auto item = itemOf(q);
    if (!item) return;
    PostAppEvent(code, Value(ObjectPtr(item)), itemRect(item), shared_from_this());
  };
  // Both items are refreshed because the marked picture depends on which one is current. When
  // nothing is current any more, no event is posted.
  QObject::connect(t, &QTreeWidget::currentItemChanged, t, [this, post, alive](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
    if (!alive()) return;
    if (auto p = itemOf(prev)) p->applyToQt();
    if (auto c = itemOf(cur)) c->applyToQt();
    post(ev::TreeItemMarked, cur);
  });
  QObject::connect(t, &QTreeWidget::itemActivated, t, [post](QTreeWidgetItem* q, int) { post(ev::TreeItemSelected, q); });
  QObject::connect(t, &QTreeWidget::itemExpanded, t, [this, post, alive](QTreeWidgetItem* q) {
    if (!alive()) return;
    if (auto i = itemOf(q)) {
      i->expanded_ = true;
      i->applyToQt();
    }
    post(ev::TreeItemExpanded, q);
  });
  QObject::connect(t, &QTreeWidget::itemCollapsed, t, [this, post, alive](QTreeWidgetItem* q) {
    if (!alive()) return;
    if (auto i = itemOf(q)) {
      i->expanded_ = false;
      i->applyToQt();
    }
    post(ev::TreeItemCollapsed, q);
  });
  return t;
}

// Links the root to Qt's invisible root first, then hangs the items added so far below it.
void VygTreeView::afterCreate() {
  auto* t = treeOf(widget_);
  auto root = rootItem();
  root->tree_ = this;
  root->q_ = t->invisibleRootItem();
  const auto children = root->GetChildItems();
  for (int i = 0; i < int(children.size()); ++i) children[i]->attachQt(this, root->q_, i);
  if (alwaysShowSelection) {
    QPalette pal = t->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    t->setPalette(pal);
  }
}

TreeItemPtr VygTreeView::itemOf(QTreeWidgetItem* q) const {
  if (!q) return nullptr;
  auto* raw = reinterpret_cast<VygTreeViewItem*>(q->data(0, Qt::UserRole).value<quintptr>());
  // The root has no stored pointer and detached items have no q_, so both give nullptr.
  if (!raw || raw->q_ != q) return nullptr;
  return raw->shared_from_this();
}

TreeItemPtr VygTreeView::getData() const {
  return widget_ ? itemOf(treeOf(widget_)->currentItem()) : nullptr;
}

bool VygTreeView::setData(const TreeItemPtr& item) {
  if (!widget_ || !item || item->tree_ != this || !item->q_ || item->isRoot_) return false;
  // Fires currentItemChanged when the mark moves, so marking from code also posts TreeItemMarked.
  treeOf(widget_)->setCurrentItem(item->q_);
  return true;
}

TreeItemPtr VygTreeView::ItemFromPos(Point p) const {
  if (!widget_) return nullptr;
  auto* t = treeOf(widget_);
  // Our points are the tree window's; Qt's item positions are its viewport's.
  const QPoint q = t->viewport()->mapFrom(t, QPoint(roundPixel(p.x), widget_->height() - 1 - roundPixel(p.y)));
  return itemOf(t->itemAt(q));
}

Value VygTreeView::itemRect(const TreeItemPtr& item) const {
  if (!widget_ || !item || !item->q_ || item->isRoot_) return Value::array();
  auto* t = treeOf(widget_);
  const QRect r = t->visualItemRect(item->q_);
  if (!r.isValid()) return Value::array();
  const QPoint tl = t->viewport()->mapTo(t, r.topLeft());
  const int h = widget_->height();
  // Flips y and keeps both corners inclusive: in a tree 200 high, a row 20 high and 100 wide at Qt
  // position (30, 40) gives {30, 140, 129, 159}.
  return Value::array({tl.x(), h - 1 - (tl.y() + r.height() - 1), tl.x() + r.width() - 1, h - 1 - tl.y()});
}

TreeItemPtr VygTreeView::getNextItem(const TreeItemPtr& item) const {
  if (!widget_ || !item || !item->q_) return nullptr;
  return itemOf(treeOf(widget_)->itemBelow(item->q_));
}

void VygTreeView::delTree() {
  auto root = rootItem();
  // delItem() erases from the live list, so the loop runs over the snapshot, which also keeps each
  // child alive during its call.
  for (const auto& c : root->GetChildItems()) root->delItem(c);
}

// A plain switch without a count: one call with false resumes painting after several with true.
void VygTreeView::Lockupdate(bool on) {
  if (widget_) widget_->setUpdatesEnabled(!on);
}

void VygTreeView::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Holds the tree alive while a callback runs, and is handed to it as the last argument.
  auto self = shared_from_this();
  switch (code) {
    case ev::TreeItemMarked: on.itemMarked(mp1, mp2, self); return;
    case ev::TreeItemSelected: on.itemSelected(mp1, mp2, self); return;
    case ev::TreeItemExpanded: itemExpanded(mp1, mp2, self); return;
    case ev::TreeItemCollapsed: itemCollapsed(mp1, mp2, self); return;
    default: Window::handleEvent(code, mp1, mp2);
  }
}

}  // namespace platform::gui
