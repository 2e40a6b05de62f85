/*
 * Drives kvTreeview inside a dialog that records what the tree sends it: change codes, focus frame
 * colours and context menu requests. The fixture builds the same nine-item tree for each test that
 * uses it, and items are looked up by their data, which equals their caption at the start. shape()
 * turns the tree into text, so one comparison covers order, nesting and, if wanted, expansion.
 * Change codes arrive only after report() has switched reporting on, so tests that expect codes
 * call it first. One test uses a plain kvDialog instead, to show that the pair works without the
 * recorder.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/settings.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvtreeview.h"
#include "platform/core/object.h"
#include "platform/gui/events.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/harness.h"

using namespace vexa2;
using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;

namespace {

// A dialog that records what its controls report to it, with a context menu of its own
// that records where it was asked to pop up.
class Holder : public kvDialog {
  PLATFORM_CLASS();

 public:
  using kvDialog::kvDialog;
  // Codes in order of arrival. In these tests 23 comes for a child list taken out, 22 for one put
  // back and 21 for a finished move.
  std::vector<int> changes;
  std::vector<long> frames;
  int lastFocusCalls = 0;
  bool hasContext = false;
  ObjectPtr menu;
};

class MenuRecorder : public Object {
  PLATFORM_CLASS();

 public:
  std::vector<std::pair<double, double>> popups;
};

// Registers handlers under the message names the tree sends to its dialog, so they answer in place
// of those of kvDialog. The function-local static makes the registration run once. Each handler
// captures self by value, so it stays valid after this function has returned.
const platform::ClassInfo& Holder::staticClassInfo() {
  auto self = [](Object& o) -> Holder& { return dynamic_cast<Holder&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("TestTreeHolder", {&kvDialog::staticClassInfo()})
          .method("SetChangeState", MessageFn([self](Object& o, const Args& a) {
                    // The message carries the change code, nil and an object, in that order; a
                    // failed check here shows up in whichever test caused the message.
                    EXPECT_TRUE(a[1].isNil());
                    EXPECT_TRUE(a[2].isObject());
                    self(o).changes.push_back(int(a[0].num()));
                    return Value(0);
                  }))
          .method("PaintFocusFrame", MessageFn([self](Object& o, const Args& a) {
                    // The colour is the second argument; the first is not looked at.
                    self(o).frames.push_back(long(a[1].num()));
                    return Value();
                  }))
          .method("SetLastFocusCtrl", MessageFn([self](Object& o, const Args&) {
                    ++self(o).lastFocusCalls;
                    return Value();
                  }))
          .method("HasContextMenu", MessageFn([self](Object& o, const Args&) { return Value(self(o).hasContext); }))
          .method("Menu", MessageFn([self](Object& o, const Args&) { return Value(self(o).menu); }))
          .done();
  return info;
}

const platform::ClassInfo& MenuRecorder::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestMenuRecorder")
          .method("popup", MessageFn([](Object& o, const Args& a) {
                    // The position comes second, as an array of x and y, and is copied out as
                    // numbers, so later changes to that array do not alter the record.
                    const auto& p = a[1].items();
                    dynamic_cast<MenuRecorder&>(o).popups.push_back({p[0].num(), p[1].num()});
                    return Value(true);
                  }))
          .done();
  return info;
}

// The index is not checked, so the caller must know that the child exists.
TreeItemPtr childAt(const TreeItemPtr& item, int i) { return item->GetChildItems()[i]; }

// The tree below an item as text: "P(A(A1) B) Q"; a "+" marks an expanded item with children
// (selecting an item expands its ancestors, so the moves compare without the marks).
std::string shape(const TreeItemPtr& item, bool marks = true) {
  // Walks the children depth first and passes marks down. With P and A expanded and B collapsed
  // the result starts "P+(A+(A1) B(". An item without children prints its caption alone, even if
  // it is expanded.
  std::string out;
  for (const auto& c : item->GetChildItems()) {
    if (!out.empty()) out += ' ';
    out += c->caption();
    if (!c->GetChildItems().empty()) out += (marks && c->IsExpanded() ? "+(" : "(") + shape(c, marks) + ")";
  }
  return out;
}

// Turns a failed search into the text "NIL", so that hits and misses fit in one table of strings.
std::string nameOf(const TreeItemPtr& item) { return item ? item->caption() : "NIL"; }

class TreeView : public Gui {
 protected:
  // The order matters: the tree needs the drawing area of the dialog, and item() can find a parent
  // only after add() has given it data. The items go in before tree->create(), so creation has to
  // cope with a filled tree.
  void SetUp() override {
    Gui::SetUp();
    dlg = std::make_shared<Holder>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{400, 400});
    dlg->create();
    tree = std::make_shared<kvTreeview>(dlg->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{250, 300});
    root = tree->rootItem();
    // P(A(A1) B(B1(B1a)) C) Q(Q1), data values are the captions.
    for (const char* top : {"P", "Q"}) add(root, top);
    for (const char* c : {"A", "B", "C"}) add(item("P"), c);
    add(item("A"), "A1");
    // The inner add returns B1, which becomes the parent of B1a.
    add(add(item("B"), "B1"), "B1a");
    add(item("Q"), "Q1");
    tree->create();
  }
  // Stores the caption as data as well; without that item() would not find the new entry.
  TreeItemPtr add(const TreeItemPtr& parent, const std::string& caption) {
    auto i = parent->addItem(caption);
    i->setData(Value(caption));
    return i;
  }
  // Searches afresh on each call, so it follows an item that was moved or replaced. It gives null
  // once no item holds that text as data, for example after a test has changed the data.
  TreeItemPtr item(const std::string& caption) { return tree->FindData(Value(caption)); }
  // Reporting on, as a dialog does when it takes the control in.
  void report() { tree->send("ResetChangeState"); }

  std::shared_ptr<Holder> dlg;
  std::shared_ptr<kvTreeview> tree;
  // Belongs to the current tree only; SetUp fetches it again whenever it builds a new one.
  TreeItemPtr root;
};

}  // namespace

TEST_F(TreeView, TakingSubtreesOutAndPuttingThemBack) {
  // A new tree view tells its dialog nothing, yet knows it changed.
  EXPECT_FALSE(tree->Changed());
  // Without the whole-item flag DelTree empties B but leaves B itself in place, so B1 with its
  // child lands behind Q1. The two arguments may be evaluated in either order, which does no harm
  // because Q lies outside the branch of B.
  tree->AddTree(item("Q"), tree->DelTree(item("B")));
  EXPECT_EQ(shape(root), "P(A(A1) B C) Q(Q1 B1(B1a))");
  EXPECT_TRUE(dlg->changes.empty());
  // Changed(false) answers the old flag and clears it in the same call.
  EXPECT_TRUE(tree->Changed(false));

  report();
  const Value all = tree->DelTree();
  // One entry for each top item, P and Q; the deeper items travel nested inside these.
  ASSERT_EQ(all.items().size(), 2u);
  EXPECT_EQ(shape(root), "");
  EXPECT_TRUE(root->IsExpanded());
  // One code for each item that had children, not for each item removed: eight items hang below
  // those five lists plus B, which now has none.
  EXPECT_EQ(dlg->changes, (std::vector<int>{23, 23, 23, 23, 23}));  // the root, P, A, Q, B1
  dlg->changes.clear();
  // The same objects come back in their order and nesting.
  tree->AddTree(root, all);
  EXPECT_EQ(shape(root), "P(A(A1) B C) Q(Q1 B1(B1a))");
  EXPECT_EQ(dlg->changes, (std::vector<int>{22, 22, 22, 22, 22}));
  EXPECT_EQ(item("B1a")->getData().text(), "B1a");

  // An empty subtree changes nothing, the changed flag included.
  dlg->changes.clear();
  tree->Changed(false);
  tree->AddTree(root, Value::array());
  tree->AddTree(root, Value());
  EXPECT_FALSE(tree->Changed());

  // A leaf: with the whole-item flag one pair, removed; without it nothing, unreported.
  const auto leaf = item("C");
  EXPECT_TRUE(tree->DelTree(leaf).items().empty());
  EXPECT_TRUE(dlg->changes.empty());
  const Value pair = tree->DelTree(leaf, true);
  // The pair is the item itself and the array of its children, empty for a leaf.
  ASSERT_EQ(pair.items().size(), 2u);
  EXPECT_EQ(pair.items()[0].object(), leaf);
  EXPECT_TRUE(pair.items()[1].items().empty());
  EXPECT_EQ(shape(root), "P(A(A1) B) Q(Q1 B1(B1a))");
  EXPECT_EQ(dlg->changes, (std::vector<int>{23}));
  // The root item is never taken out.
  EXPECT_EQ(tree->DelTree(root, true).items().size(), 2u);
}

// A target that is a block is a test called with each candidate item; any other target is compared
// with the item data by type and exact value.
TEST_F(TreeView, FindsByExactDataOrTest) {
  item("B1")->setData(Value("C:/adat/ev"));
  struct Case {
    Value target;
    std::string found;
  } cases[] = {
      {Value("C:/adat/ev"), "B1"},
      {Value("C:/adat"), "NIL"},      // a prefix is not the value
      {Value("C:/ADAT/EV"), "NIL"},   // neither is another case
      {Value("C:/adat/ev "), "NIL"},  // nor a longer text
      {Value(1), "NIL"},              // a number never matches a text
      {Value(), "NIL"},
      {Value::block([](const Args& a) {
         return Value(std::dynamic_pointer_cast<gui::VygTreeViewItem>(a[0].object())->caption() == "Q1");
       }),
       "Q1"},
  };
  for (const auto& c : cases) EXPECT_EQ(nameOf(tree->FindData(c.target)), c.found);

  // Without a skip item only the start item's subtree; with it the climb covers the rest,
  // items before the start and the root's own value included.
  EXPECT_EQ(nameOf(tree->FindData(Value("A1"), item("B"))), "NIL");
  // Searching from B covers B, B1 and B1a, so A1 is missed. Naming B as the item to skip makes the
  // search climb to P, where A1 is found although it stands before B.
  EXPECT_EQ(nameOf(tree->FindData(Value("A1"), item("B"), item("B"))), "A1");
  // The climb goes from B1a through B1, B and P up to the root, and only there reaches the branch
  // of Q.
  EXPECT_EQ(nameOf(tree->FindData(Value("Q1"), item("B1a"), item("B1a"))), "Q1");
  root->setData(Value("gyökér"));
  EXPECT_EQ(tree->FindData(Value("gyökér"), item("B1a"), item("B1a")), root);
}

TEST_F(TreeView, Walks) {
  const auto P = item("P"), A = item("A"), C = item("C"), Q = item("Q"), Q1 = item("Q1");
  EXPECT_EQ(tree->CountParents(root), 0);
  EXPECT_EQ(tree->CountParents(P), 1);
  // B1, B, P and the root make four: the root counts as a parent, so top items are at 1 and not at
  // 0.
  EXPECT_EQ(tree->CountParents(item("B1a")), 4);
  EXPECT_EQ(tree->GetNextItem(root), P);
  EXPECT_EQ(tree->GetNextItem(P), A);
  // GetNextItem goes through the whole tree in depth-first order, whether items are expanded or
  // not. From the last item of a branch it climbs until an ancestor has a next sibling: A1 leads
  // to B, and B1a climbs two levels to reach C.
  EXPECT_EQ(tree->GetNextItem(item("A1")), item("B"));
  EXPECT_EQ(tree->GetNextItem(item("B1a")), C);
  // GetNextLeave never goes down into children. C is the last child of P, so the answer is the
  // sibling after P.
  EXPECT_EQ(tree->GetNextLeave(C), Q);
  EXPECT_EQ(tree->GetNextLeave(Q1), nullptr);
  EXPECT_EQ(tree->GetPrevLeave(P), root);
  EXPECT_EQ(tree->GetPrevLeave(C), item("B"));  // the sibling's children are not entered
  // The two backward walks differ at the top: GetPrevLeave stays on the root, GetPrevItem gives
  // null. A loop over GetPrevLeave therefore has to stop at the root by itself.
  EXPECT_EQ(tree->GetPrevLeave(root), root);
  EXPECT_EQ(tree->GetPrevItem(root), nullptr);
  EXPECT_EQ(tree->GetPrevItem(A), P);

  // Display order enters expanded items only; after the row shown last comes its top item.
  P->expand(true);
  item("B")->expand(true);
  EXPECT_EQ(tree->GetLastLeave(P), C);
  // B is expanded but B1 is not, so the last row shown in the branch is B1. The false below lifts
  // that limit and reaches B1a, and an argument that is not logical counts as if it were left out.
  EXPECT_EQ(tree->GetLastLeave(item("B")), item("B1"));
  EXPECT_EQ(tree->GetLastLeave(item("B"), false), item("B1a"));
  EXPECT_EQ(tree->GetLastLeave(item("B"), Value("x")), item("B1"));
  EXPECT_EQ(tree->GetLastLeave(Q), Q);
  EXPECT_EQ(tree->GetNextVisible(P), A);
  EXPECT_EQ(tree->GetNextVisible(A), item("B"));
  EXPECT_EQ(tree->GetNextVisible(item("B1")), C);
  Q->expand(true);
  // No null marks the end here: a loop waiting for one would go round between Q and Q1.
  EXPECT_EQ(tree->GetNextVisible(Q1), Q);
  EXPECT_EQ(tree->GetNextItem(std::make_shared<kvTreeview>()->rootItem()), nullptr);
}

TEST_F(TreeView, ExpandingAndCollapsingBranches) {
  int calls = 0;
  const Value hook = Value::block([&](const Args&) { return Value(++calls); });
  // The block runs for each item of the branch, childless ones included, and the item passed in
  // ends up selected.
  tree->ExpandAll(item("B"), hook, true);
  EXPECT_EQ(calls, 3);  // B, B1, B1a
  EXPECT_TRUE(item("B")->IsExpanded());
  EXPECT_TRUE(item("B1")->IsExpanded());
  EXPECT_FALSE(item("B1a")->IsExpanded());  // childless: not left expanded
  EXPECT_EQ(tree->getData(), item("B"));

  calls = 0;
  tree->ExpandAll(item("P"), hook, true);
  // P, A, A1, B, B1, B1a and C: the block is called for leaves too, although they are not left
  // expanded.
  EXPECT_EQ(calls, 7);
  EXPECT_EQ(shape(item("P")), "A+(A1) B+(B1+(B1a)) C");
  EXPECT_FALSE(item("C")->IsExpanded());

  calls = 0;
  // The third argument asks for the whole branch; a 1 serves as well as a logical true.
  tree->CollapseAll(item("P"), hook, Value(1));
  EXPECT_EQ(calls, 7);
  EXPECT_EQ(shape(root), "P(A(A1) B(B1(B1a)) C) Q(Q1)");
  // Without the deep flag only the item itself.
  tree->ExpandAll(item("B"), hook, true);
  tree->CollapseAll(item("B"));
  // B1 keeps its own state while hidden inside the collapsed B, so it would show its child again
  // as soon as B is expanded.
  EXPECT_TRUE(item("B1")->IsExpanded());
}

TEST_F(TreeView, SetIconReplacesTheItemInPlace) {
  const auto old = item("B");
  old->cargo = Value("teher");
  report();
  // The result is a new object that has taken over the caption, cargo, data and children. The old
  // pointer no longer stands for anything in the tree, so callers must go on with the returned
  // one.
  const auto fresh = tree->SetIcon(old, Value(""), Value::array({201, 202}));
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(childAt(item("P"), 1), fresh);
  EXPECT_EQ(fresh->caption(), "B");
  EXPECT_EQ(fresh->cargo.text(), "teher");
  EXPECT_EQ(fresh->getData().text(), "B");
  EXPECT_EQ(shape(fresh), "B1(B1a)");
  EXPECT_EQ(tree->getData(), fresh);
  // The array gives the plain image and then the expanded one; with no third number the marked
  // image stays 0.
  EXPECT_EQ(fresh->image(), 201);
  EXPECT_EQ(fresh->expandedImage(), 202);
  EXPECT_EQ(fresh->markedImage(), 0);
  EXPECT_EQ(fresh->dllname, "");
  // B and B1 each have a child list, so two are taken out and two put back. The exchange of B
  // itself sends no code of its own.
  EXPECT_EQ(dlg->changes, (std::vector<int>{23, 23, 22, 22}));

  const auto first = tree->SetIcon(item("A"), Value("Alma"));
  EXPECT_EQ(childAt(item("P"), 0), first);
  EXPECT_EQ(first->caption(), "Alma");
  // The root cannot be replaced, which the caller sees as a null result.
  EXPECT_EQ(tree->SetIcon(root), nullptr);
}

TEST_F(TreeView, MovesKeepTheSubtreeAndReport) {
  struct Case {
    std::string name;
    std::function<bool(kvTreeview&)> move;
    // Captions to expand before the move; they matter to ItemMoveUp and ItemMoveDown, whose target
    // depends on which branches are open.
    std::vector<std::string> expanded;
    bool moved;
    // Expected tree without expansion marks; not read when the move is refused.
    std::string after;
  };
  // Looks the item up at the moment of the move. The loop below rebuilds the tree for each case,
  // so pointers fetched while the table is filled would belong to a tree already gone.
  auto on = [this](const std::string& n) { return item(n); };
  // Right makes the item the last child of its previous sibling; left puts it directly behind its
  // parent, with the later siblings as its children if asked. Up and down depend on what is open.
  // C moving up goes under B if B is expanded, under A if A is expanded and B is not, and merely
  // before B if neither is. A moving down becomes the first child of an expanded B but passes a
  // collapsed one.
  const Case cases[] = {
      {"right", [&](kvTreeview& t) { return t.ItemMoveRight(on("B")); }, {}, true, "P(A(A1 B(B1(B1a))) C) Q(Q1)"},
      {"right first", [&](kvTreeview& t) { return t.ItemMoveRight(on("A")); }, {}, false, ""},
      {"left", [&](kvTreeview& t) { return t.ItemMoveLeft(on("B")); }, {}, true, "P(A(A1) C) B(B1(B1a)) Q(Q1)"},
      {"left followers", [&](kvTreeview& t) { return t.ItemMoveLeft(on("B"), true); }, {}, true,
       "P(A(A1)) B(B1(B1a) C) Q(Q1)"},
      {"left top", [&](kvTreeview& t) { return t.ItemMoveLeft(on("P")); }, {}, false, ""},
      {"up same B", [&](kvTreeview& t) { return t.ItemMoveUpSameLevel(on("B")); }, {}, true,
       "P(B(B1(B1a)) A(A1) C) Q(Q1)"},
      {"up same C", [&](kvTreeview& t) { return t.ItemMoveUpSameLevel(on("C")); }, {}, true,
       "P(A(A1) C B(B1(B1a))) Q(Q1)"},
      {"up same first", [&](kvTreeview& t) { return t.ItemMoveUpSameLevel(on("A")); }, {}, false, ""},
      {"down same", [&](kvTreeview& t) { return t.ItemMoveDownSameLevel(on("A")); }, {}, true,
       "P(B(B1(B1a)) A(A1) C) Q(Q1)"},
      {"down same last", [&](kvTreeview& t) { return t.ItemMoveDownSameLevel(on("C")); }, {}, false, ""},
      {"up B, A expanded", [&](kvTreeview& t) { return t.ItemMoveUp(on("B")); }, {"P", "A"}, true,
       "P(B(B1(B1a)) A(A1) C) Q(Q1)"},
      {"up C into B", [&](kvTreeview& t) { return t.ItemMoveUp(on("C")); }, {"P", "B"}, true,
       "P(A(A1) B(B1(B1a) C)) Q(Q1)"},
      {"up C into A", [&](kvTreeview& t) { return t.ItemMoveUp(on("C")); }, {"P", "A"}, true,
       "P(A(A1 C) B(B1(B1a))) Q(Q1)"},
      {"up C collapsed", [&](kvTreeview& t) { return t.ItemMoveUp(on("C")); }, {"P"}, true,
       "P(A(A1) C B(B1(B1a))) Q(Q1)"},
      {"up first child", [&](kvTreeview& t) { return t.ItemMoveUp(on("A")); }, {"P"}, true,
       "A(A1) P(B(B1(B1a)) C) Q(Q1)"},
      {"up Q1 into P's branch", [&](kvTreeview& t) { return t.ItemMoveUp(on("Q1")); }, {"P", "Q"}, true,
       "P(A(A1) B(B1(B1a)) C Q1) Q"},
      {"up first of all", [&](kvTreeview& t) { return t.ItemMoveUp(on("P")); }, {}, false, ""},
      {"down A", [&](kvTreeview& t) { return t.ItemMoveDown(on("A")); }, {}, true, "P(B(B1(B1a)) A(A1) C) Q(Q1)"},
      {"down A into B", [&](kvTreeview& t) { return t.ItemMoveDown(on("A")); }, {"B"}, true,
       "P(B(A(A1) B1(B1a)) C) Q(Q1)"},
      {"down C after Q", [&](kvTreeview& t) { return t.ItemMoveDown(on("C")); }, {}, true,
       "P(A(A1) B(B1(B1a))) Q(Q1) C"},
      {"down C into Q", [&](kvTreeview& t) { return t.ItemMoveDown(on("C")); }, {"Q"}, true,
       "P(A(A1) B(B1(B1a))) Q(C Q1)"},
      {"down last of all", [&](kvTreeview& t) { return t.ItemMoveDown(on("Q1")); }, {}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so each case first takes down the tree of the one
    // before. The pairs stay balanced: the framework's own TearDown at the end matches the last
    // SetUp.
    TearDown();
    SetUp();
    for (const auto& e : c.expanded) item(e)->expand(true);
    const std::string before = shape(root);
    const auto selected = tree->getData();
    // Comes after the expansion and just before the move, so the codes and the changed flag belong
    // to the move alone.
    report();
    EXPECT_EQ(c.move(*tree), c.moved);
    // A refused move must leave no trace: same tree with the same marks, same selection, no code
    // and no changed flag.
    if (!c.moved) {
      EXPECT_EQ(shape(root), before);
      EXPECT_TRUE(dlg->changes.empty());
      EXPECT_EQ(tree->getData(), selected);
      EXPECT_FALSE(tree->Changed());
      continue;
    }
    EXPECT_EQ(shape(root, false), c.after);
    ASSERT_FALSE(dlg->changes.empty());
    // The move code comes last, after those for the child lists taken out and put back, so it
    // arrives when the tree is complete again.
    EXPECT_EQ(dlg->changes.back(), 21);
  }
}

TEST_F(TreeView, MovedItemKeepsItsObjectsAndIsSelected) {
  const auto B = item("B"), B1 = item("B1"), B1a = item("B1a");
  B1->cargo = Value(7);
  // The third argument is the expanded image, read back below as 202.
  B1->setImages(201, 203, 202);
  tree->ExpandAll(B, {}, true);
  report();
  ASSERT_TRUE(tree->ItemMoveDown(B));
  // Finding the same pointers again proves that the move rehangs the objects and does not copy
  // them, so cargo and images need no transfer.
  EXPECT_EQ(item("B1"), B1);
  EXPECT_EQ(item("B1a"), B1a);
  EXPECT_EQ(B1->cargo.num(), 7);
  EXPECT_EQ(B1->expandedImage(), 202);
  EXPECT_FALSE(B1->IsExpanded());  // the descendants come back collapsed
  EXPECT_EQ(tree->getData(), B);
  // B and B1 have child lists, hence two codes out and two back, then the move itself.
  EXPECT_EQ(dlg->changes, (std::vector<int>{23, 23, 22, 22, 21}));
  // A leaf reports the move only; without an item the selection moves.
  dlg->changes.clear();
  tree->setData(item("A"));
  ASSERT_TRUE(tree->ItemMoveDownSameLevel());
  // B had moved behind C before, giving A, C, B; now the selected A passes C. A has one child
  // list, which explains the single 23 and 22 before the 21.
  EXPECT_EQ(shape(item("P"), false), "C A(A1) B(B1(B1a))");
  EXPECT_EQ(dlg->changes, (std::vector<int>{23, 22, 21}));

  // Taking the followers along expands the moved item; a parent left empty is collapsed.
  ASSERT_TRUE(tree->ItemMoveLeft(item("C"), true));
  EXPECT_EQ(shape(root, false), "P C(A(A1) B(B1(B1a))) Q(Q1)");
  EXPECT_TRUE(item("C")->IsExpanded());
  EXPECT_FALSE(item("A")->IsExpanded());
  item("Q")->expand(true);
  ASSERT_TRUE(tree->ItemMoveLeft(item("Q1")));
  // Q1 was the only child, so Q has nothing left to show and must not stay marked as expanded.
  EXPECT_FALSE(item("Q")->IsExpanded());
  EXPECT_EQ(tree->getData(), item("Q1"));
}

TEST_F(TreeView, KeysHooksAndContextMenus) {
  std::vector<std::string> log;
  // A keyboard callback put into the slot becomes the hook, run after the tree's own handling.
  tree->on.keyboard = Value::block([&](const Args& a) {
    // A question mark in the log would betray a second argument that is not nil.
    log.push_back("hook " + std::to_string(int(a[0].num())) + (a[1].isNil() ? "" : "?"));
    return Value();
  });
  tree->handleEvent(ev::Keyboard, Value(65), Value());
  EXPECT_FALSE(tree->on.keyboard);
  EXPECT_TRUE(tree->XKeyboard(Args{}).isBlock());
  // The dialog's hotkey block comes first and can consume the key.
  tree->send("InternalKeyboard", Args{Value::block([&](const Args& a) {
               log.push_back("dialog " + std::to_string(int(a[0].num())));
               return Value(a[0].num() == 66);
             })});
  tree->keyboard(66);
  // Without any menu the context-menu key goes its ordinary way.
  tree->keyboard(int(CONTEXTMENUKEY()));
  const std::string f10 = std::to_string(CONTEXTMENUKEY());
  // 65 came before the dialog block was installed, so only the hook saw it. 66 stopped at the
  // dialog, and the menu key passed both because there was no menu to open.
  EXPECT_EQ(log, (std::vector<std::string>{"hook 65", "dialog 66", "dialog " + f10, "hook " + f10}));

  // The dialog's menu opens at the left edge half-way down; the key goes no further.
  log.clear();
  auto rec = std::make_shared<MenuRecorder>();
  dlg->menu = rec;
  dlg->hasContext = true;
  tree->keyboard(int(CONTEXTMENUKEY()));
  EXPECT_EQ(log, (std::vector<std::string>{"dialog " + f10}));
  ASSERT_EQ(rec->popups.size(), 1u);
  // Half of the tree's height of 300, in the tree's own coordinates.
  EXPECT_EQ(rec->popups[0], std::make_pair(0.0, 150.0));

  // A right-button press over an item selects it and opens the menu 20 lower.
  gui::harness::runUntilIdle();
  const Value rect = tree->itemRect(item("Q"));
  ASSERT_TRUE(rect.isArray() && rect.items().size() == 4);
  // A point just inside the row of Q, 5 across and 2 down from its corner.
  const Value pos = Value::array({rect.items()[0].num() + 5, rect.items()[1].num() + 2});
  // Kept apart because the call changes the array: a y of 102, say, would read 82 afterwards.
  const double y = pos.items()[1].num();
  EXPECT_TRUE(tree->CallContextMenu(pos));
  EXPECT_EQ(tree->getData(), item("Q"));
  EXPECT_EQ(pos.items()[1].num(), y - 20);  // the caller's array itself
  EXPECT_EQ(rec->popups.back().second, y - 20);

  // No menu at all: the press still selects, and the platform gets the event.
  dlg->hasContext = false;
  tree->setData(item("P"));
  // Needs a new array with the saved y, since pos now holds the shifted one and might hit another
  // row.
  EXPECT_FALSE(tree->CallContextMenu(Value::array({pos.items()[0], y})));
  EXPECT_EQ(tree->getData(), item("Q"));

  // XKeyboard: NIL alone removes, no argument reads, another type changes nothing.
  const Value hook = tree->XKeyboard(Args{});
  EXPECT_TRUE(tree->XKeyboard(Args{Value("x")}).isBlock());
  // The removing call still answers the old block; only the read after it gives nil.
  EXPECT_TRUE(tree->XKeyboard(Args{Value()}).isBlock());
  EXPECT_TRUE(tree->XKeyboard(Args{}).isNil());
}

TEST_F(TreeView, OwnContextMenuHideShowAndFocus) {
  auto fresh = std::make_shared<kvTreeview>(dlg->drawingArea(), nullptr, gui::Point{270, 10}, gui::Size{100, 100});
  const ObjectPtr menu = fresh->CreateContextMenu(Value(5));
  ASSERT_TRUE(std::dynamic_pointer_cast<kvContextMenu>(menu));
  EXPECT_EQ(fresh->Menu(), menu);
  EXPECT_EQ(menu->send("Title").text(), "");
  EXPECT_EQ(menu->Status(), 0);
  fresh->create();
  EXPECT_EQ(menu->Status(), 1);  // made before the tree: created with it

  tree->Hide(true);
  EXPECT_FALSE(tree->isVisible());
  // Hide(true) takes the tree off the screen without recording it as hidden. Hide() records it,
  // even though the tree is already invisible, and Show undoes both.
  EXPECT_FALSE(tree->IsHidden());
  tree->Hide();
  EXPECT_TRUE(tree->IsHidden());
  tree->Show();
  EXPECT_FALSE(tree->IsHidden());
  EXPECT_TRUE(tree->isVisible());

  // The setting is global and the call answers the old value, which has to be put back below so
  // that later tests see it unchanged.
  const bool frameBefore = ENABLEFOCUSFRAME(true);
  auto framed = std::make_shared<kvTreeview>(dlg->drawingArea(), nullptr, gui::Point{270, 150}, gui::Size{100, 100});
  framed->create();
  const auto colours = SETFRAMECOLOR();
  framed->handleEvent(ev::SetInputFocus, {}, {});
  framed->handleEvent(ev::KillInputFocus, {}, {});
  ENABLEFOCUSFRAME(frameBefore);
  EXPECT_EQ(dlg->lastFocusCalls, 1);
  // Gaining the focus paints with the first colour, losing it with the third. Only one of the two
  // events told the dialog about the last focused control.
  EXPECT_EQ(dlg->frames, (std::vector<long>{colours[0], colours[2]}));
}

TEST_F(TreeView, WorksWithTheLibraryDialog) {
  auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{60, 60}, gui::Size{300, 300});
  d->create();
  auto t = std::make_shared<kvTreeview>(d->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{200, 200});
  auto a = t->rootItem()->addItem("a");
  auto b = t->rootItem()->addItem("b");
  t->create();
  // The tree was given the drawing area as its parent, yet GetParent answers the dialog itself.
  EXPECT_EQ(t->GetParent(), d);
  d->RegisterControl(t);
  int used = 0;
  d->RegisterHotkey(65, Value::block([&](const Args&) { return Value(++used); }));
  t->keyboard(65);  // the dialog's hotkey takes it
  EXPECT_EQ(used, 1);
  ASSERT_TRUE(t->ItemMoveRight(b));
  // The tree did move b under a; the dialog just was not told. After ResetChangeState the move
  // back is the first one it hears of.
  EXPECT_EQ(d->GetChangeState(), 0);  // reporting still off
  t->ResetChangeState();
  ASSERT_TRUE(t->ItemMoveLeft(b));
  EXPECT_EQ(d->GetChangeState(), 21);
}

TEST_F(TreeView, ContextMenuItemsAndPreContext) {
  const auto menu = std::dynamic_pointer_cast<kvContextMenu>(tree->CreateContextMenu());
  ASSERT_TRUE(menu);
  int chosen = 0;
  menu->AddItem({}, 5, "&Törlés", Value::block([&](const Args&) { return Value(++chosen); }), "&Törlés\tDel");
  menu->AddItem({}, -2);
  // The same call as a message, with nil for the arguments left out; it must add an item just like
  // the direct calls.
  menu->send("AddItem", Args{Value(), Value(7), Value("~Új"), Value(), Value("Új ~elem")});
  std::vector<ObjectPtr> before;
  menu->PreContext(Args{Value::block([&](const Args& a) {
    before.push_back(a[0].object());
    return Value();
  })});
  // Called without a position. The block set by PreContext runs once, with the menu as its
  // argument.
  EXPECT_TRUE(tree->CallContextMenu());
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0], menu);
  EXPECT_EQ(menu->Status(), 1);
  EXPECT_EQ(menu->numItems(5), 3);
  // The text has lost its & mark, and the tab has become four spaces; the ~ mark of the other item
  // is dropped in the same way.
  EXPECT_EQ(menu->GetItemEx(5).items()[4].text(), "Törlés    Del");
  EXPECT_EQ(menu->GetItemEx(7).items()[4].text(), "Új elem");
  int pos = 0;
  menu->Id2Pos(7, &pos);
  // Positions count from 1, and the entry with id -2 takes one as well: 5, -2, 7.
  EXPECT_EQ(pos, 3);
  menu->selectItem(5);
  // Lets pending events run before the count is read, so the check holds whether the block is
  // called at once or through the event loop.
  gui::harness::runUntilIdle();
  EXPECT_EQ(chosen, 1);
}
