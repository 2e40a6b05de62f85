/*
 * Extends the platform's tree view with subtree handling, searching, tree walks and item moves.
 * The common currency is the nested {item, children} array: DelTree takes a branch apart into it
 * and AddTree rebuilds the branch from it, with the same item objects. The item moves go through
 * one private sequence on top of these two, and SetIcon uses them to carry children over to a new
 * item. Changes are reported through CheckChangeState, which always marks the tree changed but
 * tells the holder only while lNotify is on. Key and window events get their extra handling here
 * before or around the platform's own.
 */
#include "classlib/statics/kvtreeview.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/controls/ctrlhelpers.h"
#include "platform/gui/events.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
using platform::gui::VygTreeViewItem;
namespace gui = platform::gui;
namespace ev = gui::ev;

namespace {

// Change codes reported to the holder.
constexpr int kChangeMoved = 21, kChangeAdded = 22, kChangeRemoved = 23;

// Gives nullptr for a value that holds no object or an object of another class, which lets AddTree
// skip such entries.
TreeItemPtr asItem(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<VygTreeViewItem>(v.object()) : nullptr;
}

// The 1-based place of the item among its parent's children; 0 for the root item or an item
// its parent does not list.
int positionOf(const TreeItemPtr& item) {
  // A null item ends up here as a null parent, so callers can test the position alone instead of
  // checking the item first.
  const auto parent = item ? item->GetParentItem() : nullptr;
  if (!parent) return 0;
  const auto kids = parent->GetChildItems();
  const auto it = std::find(kids.begin(), kids.end(), item);
  // For the third child the distance is 2 and the result 3. Being 1-based, the position is at the
  // same time the index of the next sibling: kids[pos] follows the item and kids[pos - 2] precedes
  // it.
  return it == kids.end() ? 0 : int(it - kids.begin()) + 1;
}

// A block is asked about the item itself and matches with any result that does not count as empty.
// Any other target is compared with the item's data for identity, without conversion.
bool matches(const Value& target, const TreeItemPtr& item) {
  if (target.isBlock()) return !platform::isEmptyValue(target.eval(Args{Value(ObjectPtr(item))}));
  return item->getData().identical(target);
}

}  // namespace

kvTreeview::kvTreeview(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                       bool visible)
    : VygTreeView(parent, owner, pos, size, std::move(presParam), visible) {
  kvParent::Init(objectValue(parent), objectValue(owner));
  // Init switches lNotify on, so the assignment that switches it off has to stay behind this call.
  kvEdit::Init();
  lHidden_ = false;
  lChanged_ = false;
  alwaysShowSelection = true;
  // A new tree view tells its dialog nothing until reporting is switched on.
  lNotify = false;
}

gui::Window& kvTreeview::create() {
  if (Status() == 1) return *this;
  VygTreeView::create();
  kvParent::Create();
  // CreateContextMenu only builds the menu. One made before the tree existed still has status 0
  // and is created here, once the window is there.
  if (oMenu_ && oMenu_->Status() == 0) oMenu_->send("Create");
  return *this;
}

void kvTreeview::destroy() {
  VygTreeView::destroy();
  kvParent::Destroy();
}

kvTreeview& kvTreeview::Hide(const Value& temporary) {
  hideControl(*this, lHidden_, temporary.logicalOr(false));
  return *this;
}

kvTreeview& kvTreeview::Show() {
  showControl(*this, lHidden_);
  return *this;
}

// The argument count tells an explicit NIL, which removes the hook, from a call without arguments,
// which only reads it; args[0] alone could not separate the two.
Value kvTreeview::XKeyboard(const Args& args) { return assignBlockSlot(bXKeyboard_, args[0], args.count() == 1); }

// Returning the old value lets a caller set the flag for a while and put it back with a second
// call.
bool kvTreeview::Changed(std::optional<bool> set) {
  const bool before = lChanged_;
  if (set) lChanged_ = *set;
  return before;
}

// The holder hears of the change only when it has a SetChangeState method and lNotify is on. The
// flag read by Changed is set in either case. A code that is no number is sent as 1.
kvTreeview& kvTreeview::CheckChangeState(const Value& code) {
  const ObjectPtr holder = GetParent();
  if (holder && holder->hasMethod("SetChangeState") && lNotify)
    holder->send("SetChangeState", Args{code.isNumber() ? code : Value(1), Value(), Value(shared_from_this())});
  lChanged_ = true;
  return *this;
}

// A second call replaces the menu held in oMenu_, and from then on CallContextMenu opens the new
// one.
ObjectPtr kvTreeview::CreateContextMenu(const Value& title) {
  auto menu = std::make_shared<kvContextMenu>(shared_from_this());
  menu->Title(Args{title.isText() ? title : Value("")});
  oMenu_ = menu;
  return menu;
}

bool kvTreeview::CallContextMenu(const Value& pos) {
  // This reference keeps the tree alive while the event loop and the menu run, even if a callback
  // drops the last other one.
  auto self = shared_from_this();
  // The tree's own menu wins; the dialog's is looked up only when there is none.
  const ObjectPtr menu = oMenu_ ? oMenu_ : dialogContextMenu(self);
  if (pos.isArray() && pos.items().size() >= 2) {
    const auto& p = pos.items();
    const auto item = ItemFromPos({p[0].numOr(), p[1].numOr()});
    // The new selection is painted before a menu opens over it.
    if (item && item != getData()) {
      setData(item);
      YIELDEVENTLOOP();
    }
  }
  // Leaving before the position is lowered keeps the caller's array unchanged, so handleEvent can
  // still pass the original mouse position on to the platform.
  if (!menu) return false;
  // The copy shares its array with pos, so the change to pos below is seen through it as well:
  // {50, 120} opens the menu at {50, 100}. Without a usable position, a tree 300 high opens it at
  // {0, 150}.
  Value at = pos;
  if (pos.isArray() && pos.items().size() >= 2)
    pos.items()[1] = pos.items()[1].numOr() - 20;
  else
    at = Value::array({0, currentSize().h / 2});
  menu->send("popup", Args{Value(self), at});
  return true;
}

// Keys pass through a fixed chain: the internal keyboard block may take the key, then the context
// menu key is used up if a menu really opened, then the platform handles it, and the XKeyboard
// hook comes last. The hook therefore sees the tree as the platform's handling left it, and never
// sees a key taken by an earlier stage.
void kvTreeview::keyboard(int key) {
  auto self = shared_from_this();
  if (offerInternalKeyboard(key, self)) return;
  if (key == CONTEXTMENUKEY() && CallContextMenu()) return;
  VygTreeView::keyboard(key);
  if (bXKeyboard_.isBlock()) bXKeyboard_.eval(Args{key, Value(), Value(self)});
}

// Each case does its extra work first and then falls through to the platform's handler at the end.
// The one exception is a right click that opened a menu, which stops here.
void kvTreeview::handleEvent(int code, const Value& mp1, const Value& mp2) {
  auto self = shared_from_this();
  switch (code) {
    case ev::Keyboard:
      // A keyboard callback a form put into the slot runs as the key hook, after the tree's
      // own key handling.
      takeKeyboardBlock(*this, bXKeyboard_);
      break;
    case ev::RbDown:
      if (CallContextMenu(mp1)) return;
      break;
    case ev::Paint:
      if (hasInputFocus()) {
        const ObjectPtr holder = GetParent();
        // The tree can have the input focus while its holder says that it has none; the focus is
        // then given to the holder. An answer that is no logical counts as yes and changes
        // nothing.
        if (holder && holder->hasMethod("HasFocus") && !holder->send("HasFocus").logicalOr(true)) KVSETFOCUS(holder);
        paintFrame(*this, 1);
      } else {
        paintFrame(*this, 3);
      }
      break;
    case ev::SetInputFocus: {
      tellFocus(*this, GetParent());
      paintFrame(*this, 1);
      break;
    }
    case ev::KillInputFocus: paintFrame(*this, 3); break;
    default: break;
  }
  VygTreeView::handleEvent(code, mp1, mp2);
}

// Adding an empty child and deleting it at once leaves the children as they were. The pair of
// calls is there for its effect on the item, so it is no dead code to be removed.
kvTreeview& kvTreeview::AddComplete(const TreeItemPtr& item) {
  if (item) {
    if (auto tmp = item->addItem(std::string())) item->delItem(tmp);
  }
  return *this;
}

kvTreeview& kvTreeview::InsComplete(const TreeItemPtr& item) { return AddComplete(item); }

// Each item is hung under its parent before its own children are added, so the branch grows from
// the top down. Nested calls pass false for the lock, so painting is suspended and resumed once,
// by the outermost call. An empty subtree returns before any locking or reporting.
kvTreeview& kvTreeview::AddTree(const TreeItemPtr& parent, const Value& subtree, const Value& lock) {
  if (!parent || !subtree.isArray() || subtree.items().empty()) return *this;
  const bool locked = lock.logicalOr(true);
  if (locked) Lockupdate(true);
  const auto pairs = subtree.items();
  for (const auto& pair : pairs) {
    // Entries that are no array, are empty or do not start with a tree item are skipped together
    // with their children.
    if (!pair.isArray() || pair.items().empty()) continue;
    const auto item = asItem(pair.items()[0]);
    if (!item) continue;
    parent->addItem(item);
    if (pair.items().size() > 1 && pair.items()[1].isArray() && !pair.items()[1].items().empty())
      AddTree(item, pair.items()[1], false);
  }
  // Every nested call reports too: for {{A, {{B, {}}}}} the call for B reports first and the one
  // for A second, while B's empty children array starts no call.
  CheckChangeState(kChangeAdded);
  if (locked) {
    Lockupdate(false);
    invalidateRect();
  }
  return *this;
}

// For an item with the children B, holding C, and D, the result is {{B, {{C, {}}}}, {D, {}}},
// which AddTree takes as it stands. With the whole-item flag the result is a single pair {item,
// children} and not a list of pairs, so it must be wrapped in one more array before AddTree can
// use it.
Value kvTreeview::DelTree(TreeItemPtr item, const Value& whole, const Value& notify, const Value& lock) {
  Value result = Value::array();
  const bool notifyOn = notify.logicalOr(true);
  const bool locked = lock.logicalOr(true);
  if (locked) Lockupdate(true);
  if (!item) item = rootItem();
  // This is a copy of the child list, so deleting children in the loop does not disturb the
  // iteration.
  const auto kids = item->GetChildItems();
  if (!kids.empty()) {
    item->expand(false);
    for (const auto& child : kids) {
      // The child's own children go first, so each pair carries its whole subtree.
      result.items().push_back(Value::array({Value(ObjectPtr(child)), DelTree(child, false, notifyOn, false)}));
      item->delItem(child);
    }
  }
  const bool wholeItem = !platform::isEmptyValue(whole);
  if (wholeItem) {
    // The root has no parent to be taken from: even with the whole-item flag it stays, and the
    // result remains the plain list of its children.
    if (const auto parent = item->GetParentItem()) {
      result = Value::array({Value(ObjectPtr(item)), result});
      parent->delItem(item);
    }
  }
  // Nothing is reported when nothing was taken out. Nested calls inherit the notify flag, so each
  // level that lost children reports once.
  if (!result.items().empty() && notifyOn) CheckChangeState(kChangeRemoved);
  if (locked) {
    Lockupdate(false);
    invalidateRect();
    // Undoes the collapse made before the removal, but only for the item of the outermost call;
    // nested calls run without the lock and leave their items collapsed.
    if (!wholeItem) item->expand(true);
  }
  return result;
}

// Tests the start item before its children, so the first match in top-down order wins. NIL finds
// nothing, which means items cannot be searched for by NIL data.
TreeItemPtr kvTreeview::FindData(const Value& target, TreeItemPtr start, const TreeItemPtr& skip) {
  if (target.isNil()) return nullptr;
  if (!start) start = rootItem();
  if (matches(target, start)) return start;
  for (const auto& child : start->GetChildItems()) {
    if (skip && child == skip) continue;
    if (auto found = FindData(target, child)) return found;
  }
  // Climbing makes the finished branch the one to skip, so it is not searched twice. With A, B and
  // C under the root and A's child a1 skipped, a search from A tests A, the other children of A,
  // the root, then B and C. Searches down into children pass no skip and so never climb.
  if (skip) {
    if (const auto parent = start->GetParentItem()) return FindData(target, parent, start);
  }
  return nullptr;
}

kvTreeview& kvTreeview::ExpandAll(TreeItemPtr item, const Value& hook, const Value& deep, const Value& lock) {
  const bool deepOn = deep.logicalOr(false);
  const bool locked = lock.logicalOr(true);
  if (!item) item = rootItem();
  if (locked) Lockupdate(true);
  // The hook runs before the children are read, so it may fill the item and have its new children
  // expanded in the same pass.
  if (hook.isBlock()) hook.eval(Args{Value(ObjectPtr(item))});
  if (deepOn)
    for (const auto& child : item->GetChildItems()) ExpandAll(child, hook, true, false);
  item->expand(true);
  // An item without children would otherwise remain marked as expanded by the line before.
  CheckExpandState(item);
  if (locked) {
    Lockupdate(false);
    invalidateRect();
    // Only the outermost call selects, so a deep run ends with its starting item selected and not
    // some descendant.
    if (item != rootItem()) setData(item);
  }
  return *this;
}

kvTreeview& kvTreeview::CollapseAll(TreeItemPtr item, const Value& hook, const Value& deep, const Value& lock) {
  // Any non-empty value asks for the deep run here, whereas ExpandAll goes deep only for a logical
  // true.
  const bool deepOn = !platform::isEmptyValue(deep);
  const bool locked = lock.logicalOr(true);
  if (!item) item = rootItem();
  if (locked) Lockupdate(true);
  if (hook.isBlock()) hook.eval(Args{Value(ObjectPtr(item))});
  // The item closes before its descendants do, the reverse of ExpandAll, which opens the children
  // first.
  item->expand(false);
  if (deepOn)
    for (const auto& child : item->GetChildItems()) CollapseAll(child, hook, true, false);
  if (locked) {
    Lockupdate(false);
    invalidateRect();
    if (item != rootItem()) setData(item);
  }
  return *this;
}

// Items with children are left alone, whatever their state. A childless one is opened and closed
// again, so it ends up collapsed.
kvTreeview& kvTreeview::CheckExpandState(const TreeItemPtr& item) {
  if (item && item->GetChildItems().empty()) {
    item->expand(true);
    item->expand(false);
  }
  return *this;
}

// Finds the next item outside the given item's subtree: its next sibling, or else the next sibling
// of the nearest ancestor that has one. The item's own children are never entered, and nullptr
// means that nothing follows.
TreeItemPtr kvTreeview::GetNextLeave(const TreeItemPtr& item) const {
  const auto parent = item ? item->GetParentItem() : nullptr;
  if (!parent) return nullptr;
  const auto kids = parent->GetChildItems();
  const int pos = positionOf(item);
  if (pos >= 1 && pos < int(kids.size())) return kids[pos];
  return GetNextLeave(parent);
}

// Gives the previous sibling itself, not the last item below it, and the parent for a first child.
// The root is its own predecessor, so a loop that waits for nullptr would not end on this method.
TreeItemPtr kvTreeview::GetPrevLeave(const TreeItemPtr& item) const {
  if (!item) return nullptr;
  const auto parent = item->GetParentItem();
  if (!parent) return item;
  const int pos = positionOf(item);
  return pos >= 2 ? parent->GetChildItems()[pos - 2] : parent;
}

// Differs from GetPrevLeave at the root, where nullptr lets a backward walk stop.
TreeItemPtr kvTreeview::GetPrevItem(const TreeItemPtr& item) const {
  return item && item->GetParentItem() ? GetPrevLeave(item) : nullptr;
}

// Steps through the whole tree from the top down, entering collapsed branches as well;
// GetNextVisible is the walk that respects them.
TreeItemPtr kvTreeview::GetNextItem(const TreeItemPtr& item) const {
  if (!item) return nullptr;
  const auto kids = item->GetChildItems();
  return kids.empty() ? GetNextLeave(item) : kids.front();
}

// Follows the last child downwards and, unless visible is a logical false, stops at a collapsed
// item. An item with nothing to descend into is returned itself.
TreeItemPtr kvTreeview::GetLastLeave(const TreeItemPtr& item, const Value& visible) const {
  const bool shownOnly = visible.logicalOr(true);
  TreeItemPtr cur = item;
  while (cur) {
    const auto kids = cur->GetChildItems();
    if (kids.empty() || (shownOnly && !cur->IsExpanded())) break;
    cur = kids.back();
  }
  return cur;
}

// A call without from starts the walk. The method calls itself with from set while climbing, to
// look for the sibling after the branch just left. When the climb passes the root's last child,
// that child is returned and not nullptr, so a loop has to recognise the end in another way.
TreeItemPtr kvTreeview::GetNextVisible(const TreeItemPtr& item, const TreeItemPtr& from) const {
  if (!item) return nullptr;
  const auto parent = item->GetParentItem();
  if (!from) {
    const auto kids = item->GetChildItems();
    // An item reported expanded without children shows nothing below it: the walk goes on
    // after it as after a collapsed one.
    if (item->IsExpanded() && !kids.empty()) return kids.front();
    return parent ? GetNextVisible(parent, item) : nullptr;
  }
  const auto kids = item->GetChildItems();
  const auto it = std::find(kids.begin(), kids.end(), from);
  if (it != kids.end() && it + 1 != kids.end()) return *(it + 1);
  return parent ? GetNextVisible(parent, item) : from;
}

// This is the depth in the tree: 0 for the root or a null item, 1 for a child of the root.
int kvTreeview::CountParents(const TreeItemPtr& item) const {
  int n = 0;
  for (auto p = item ? item->GetParentItem() : nullptr; p; p = p->GetParentItem()) ++n;
  return n;
}

TreeItemPtr kvTreeview::SetIcon(const TreeItemPtr& item, const Value& caption, const Value& images) {
  const auto parent = item ? item->GetParentItem() : nullptr;
  if (!parent) return nullptr;
  // Children, position and predecessor must all be read while the item still hangs in the tree;
  // after delItem its place can no longer be found.
  const Value children = DelTree(item);
  const Value cargo = item->cargo;
  const Value data = item->getData();
  const int pos = positionOf(item);
  // A null predecessor makes insItem put the new item first. For position 3 the predecessor is
  // kids[1].
  const TreeItemPtr before = pos >= 2 ? parent->GetChildItems()[pos - 2] : nullptr;
  const std::string text = caption.isText() && !platform::isEmptyValue(caption) ? caption.text() : item->caption();
  parent->delItem(item);

  auto fresh = std::make_shared<VygTreeViewItem>();
  fresh->setCaption(text);
  fresh->cargo = cargo;
  if (images.isArray()) {
    const auto& a = images.items();
    // Missing or non-numeric entries give 0, so a short array is allowed.
    auto number = [&](std::size_t i) { return i < a.size() ? int(a[i].numOr(0)) : 0; };
    // setImages takes the marked picture before the expanded one, so the array {1, 2, 3} is passed
    // as 1, 3, 2.
    fresh->setImages(number(0), number(2), number(1));
    fresh->dllname = a.size() > 3 ? a[3].textOr() : std::string();
  }
  fresh->create();
  fresh->setData(data);
  parent->insItem(before, fresh);
  AddTree(fresh, children);
  setData(fresh);
  return fresh;
}

// --- item moves ---

bool kvTreeview::move(const TreeItemPtr& item, const Move& how) {
  // The item must have a parent, which every caller has checked before it gets here.
  const auto oldParent = item->GetParentItem();
  const Value subtree = DelTree(item);
  oldParent->delItem(item);
  // The callbacks hold references to the caller's locals, so they must run before this method
  // returns and may not be stored. place has to hang the item in again, because the next steps use
  // its new parent.
  how.place();
  AddTree(item, subtree);
  InsComplete(how.refresh ? how.refresh : item->GetParentItem());
  if (how.afterRefresh) how.afterRefresh();
  setData(item);
  if (how.afterSelect) how.afterSelect();
  // This comes after the reports of DelTree and AddTree. For an item with one childless child, a
  // notified holder hears 23, 22 and then 21.
  CheckChangeState(kChangeMoved);
  return true;
}

bool kvTreeview::ItemMoveRight(const TreeItemPtr& item) {
  const int pos = positionOf(item);
  // A first child has no previous sibling to move under.
  if (pos < 2) return false;
  const auto prev = item->GetParentItem()->GetChildItems()[pos - 2];
  return move(item, {[&] { prev->addItem(item); }, prev, {}, {}});
}

bool kvTreeview::ItemMoveLeft(const TreeItemPtr& item, const Value& followers) {
  const auto parent = item ? item->GetParentItem() : nullptr;
  const auto grand = parent ? parent->GetParentItem() : nullptr;
  // Children of the root are already at the outermost level that can be shown as items, so they
  // are refused.
  if (!grand) return false;
  const bool takeFollowers = followers.logicalOr(false);
  if (takeFollowers) {
    const auto kids = parent->GetChildItems();
    // The 1-based position is the index of the first follower: for the second of four children the
    // loop takes kids[2] and kids[3]. The list is a copy, so removals do not shift these indexes.
    for (int i = positionOf(item); i < int(kids.size()); ++i) {
      const auto& follower = kids[i];
      const Value subtree = DelTree(follower);
      parent->delItem(follower);
      item->addItem(follower);
      AddTree(follower, subtree);
    }
  }
  // The followers already hang under the item at this point, so its subtree carries them along.
  // The item lands right behind its old parent, which may have lost its last child and has its
  // expand state checked at the end.
  return move(item, {[&] { grand->insItem(parent, item); }, parent,
                     [&] {
                       if (takeFollowers) item->expand(true);
                     },
                     [&] { CheckExpandState(parent); }});
}

bool kvTreeview::ItemMoveUpSameLevel(const TreeItemPtr& item) {
  const int pos = positionOf(item);
  if (pos < 2) return false;
  const auto parent = item->GetParentItem();
  // insItem places the item behind the one given, or first for nullptr. In A, B, C, D the item D
  // has position 4 and goes behind kids[1], giving A, B, D, C.
  const TreeItemPtr after = pos == 2 ? nullptr : parent->GetChildItems()[pos - 3];
  return move(item, {[&] { parent->insItem(after, item); }, parent, {}, {}});
}

bool kvTreeview::ItemMoveDownSameLevel(TreeItemPtr item) {
  // With no item given and none selected, the position below is 0 and the move is refused.
  if (!item) item = getData();
  const int pos = positionOf(item);
  if (pos < 1) return false;
  const auto parent = item->GetParentItem();
  const auto kids = parent->GetChildItems();
  if (pos == int(kids.size())) return false;
  // Named before the item is removed, which would shift the indexes. Moving A in A, B, C inserts
  // it behind B and gives B, A, C.
  const auto next = kids[pos];
  return move(item, {[&] { parent->insItem(next, item); }, parent, {}, {}});
}

bool kvTreeview::ItemMoveUp(const TreeItemPtr& item) {
  const int pos = positionOf(item);
  if (pos < 1) return false;
  const auto parent = item->GetParentItem();
  const auto kids = parent->GetChildItems();
  // Appends the item after the row shown last in a branch, at that row's level.
  auto intoBranchEnd = [&](const TreeItemPtr& branch) {
    GetLastLeave(branch)->GetParentItem()->addItem(item);
  };
  if (pos == 1) {
    const auto grand = parent->GetParentItem();
    // The first child of the root has no place above it.
    if (!grand) return false;
    const int ppos = positionOf(parent);
    return move(item, {[&] {
                         if (ppos == 1) {
                           grand->insItem(nullptr, item);
                           return;
                         }
                         // Taking the item out of its parent does not change the parent's own
                         // position, so ppos still holds when this callback runs.
                         const auto prevOfParent = grand->GetChildItems()[ppos - 2];
                         if (prevOfParent->IsExpanded())
                           intoBranchEnd(prevOfParent);
                         else
                           grand->insItem(prevOfParent, item);
                       },
                       nullptr, {}, {}});
  }
  if (pos == 2) return move(item, {[&] { parent->insItem(nullptr, item); }, parent, {}, {}});
  const auto prev = kids[pos - 2];
  const auto prev2 = kids[pos - 3];
  // Refreshed: the item that gains the moved item as its child.
  return move(item, {[&] {
                       // From the third position on, the item enters the nearest expanded branch
                       // above it. With both neighbours collapsed it just changes places with the
                       // previous one: A, B, C becomes A, C, B.
                       if (prev->IsExpanded())
                         intoBranchEnd(prev);
                       else if (prev2->IsExpanded())
                         intoBranchEnd(prev2);
                       else
                         parent->insItem(prev2, item);
                     },
                     nullptr, {}, {}});
}

bool kvTreeview::ItemMoveDown(const TreeItemPtr& item) {
  const int pos = positionOf(item);
  if (pos < 1) return false;
  const auto parent = item->GetParentItem();
  const auto kids = parent->GetChildItems();
  // The next sibling, or for a last child the item that follows the parent's subtree.
  const TreeItemPtr target = pos < int(kids.size()) ? kids[pos] : GetNextLeave(parent);
  if (!target) return false;
  // An expanded target takes the item as its first child, the row directly below it; a collapsed
  // one is passed and gets the item behind it. The parent refreshed afterwards is the one the item
  // has left.
  return move(item, {[&] {
                       if (target->IsExpanded())
                         target->insItem(nullptr, item);
                       else
                         target->GetParentItem()->insItem(target, item);
                     },
                     parent, {}, {}});
}

// --- class table ---

const platform::ClassInfo& kvTreeview::staticClassInfo() {
  // The cast to a reference throws std::bad_cast for an object of another class, so a message sent
  // to the wrong object does not run on.
  auto self = [](Object& o) -> kvTreeview& { return dynamic_cast<kvTreeview&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvTreeview", {&VygTreeView::staticClassInfo(), &kvParent::staticClassInfo(),
                                        &kvEdit::staticClassInfo()})
          .method("Hide", MessageFn([self](Object& o, const Args& a) {
                    return Value(self(o).Hide(a[0]).shared_from_this());
                  }))
          .method("Show", MessageFn([self](Object& o, const Args&) { return Value(self(o).Show().shared_from_this()); }))
          .method("IsHidden", MessageFn([self](Object& o, const Args&) { return Value(self(o).IsHidden()); }))
          .method("Keyboard", MessageFn([self](Object& o, const Args& a) {
                    self(o).keyboard(int(a[0].numOr()));
                    return Value(self(o).shared_from_this());
                  }))
          .method("HandleEvent", MessageFn([self](Object& o, const Args& a) {
                    self(o).handleEvent(int(a[0].numOr()), a[1], a[2]);
                    return Value(self(o).shared_from_this());
                  }))
          .method("Menu", MessageFn([self](Object& o, const Args&) { return Value(self(o).Menu()); }))
          .method("XKeyboard", MessageFn([self](Object& o, const Args& a) { return self(o).XKeyboard(a); }))
          .method("Changed", MessageFn([self](Object& o, const Args& a) {
                    // Only a logical argument sets the flag; with any other value the call merely
                    // reads it.
                    return Value(a[0].isLogical() ? self(o).Changed(a[0].logical()) : self(o).Changed());
                  }))
          .method("CheckChangeState", MessageFn([self](Object& o, const Args& a) {
                    return Value(self(o).CheckChangeState(a[0]).shared_from_this());
                  }))
          .method("CreateContextMenu", MessageFn([self](Object& o, const Args& a) {
                    return Value(self(o).CreateContextMenu(a[0]));
                  }))
          .method("CallContextMenu", MessageFn([self](Object& o, const Args& a) {
                    return Value(self(o).CallContextMenu(a[0]));
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVTREEVIEW() { return kvTreeview::staticClassInfo(); }

}  // namespace vexa2
