/*
 * Tests kvGroup, which keeps a table of items with a parallel table of hotkeys and one current
 * position, and routes data, validation, focus and keys through them. Items join through AddItem
 * in creation order, and a label passes its key to the item that follows, so the order in which a
 * test builds its controls is part of what it checks. Recording items count the messages the group
 * sends them by name, while the fixture's form receives focus, key and change reports. Positions
 * count from 1 in the group's methods, but the tables returned by items() and hotkeys() are
 * indexed from 0. Keys and focus changes can travel through the event queue, so tests run idle()
 * before reading such results.
 */
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "classlib/buttons/kvgroup.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "controls_fixture.h"
#include "fake_controls.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"

using namespace vexa2;
using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

constexpr int AltN = 327758, AltI = 327753, AltB = 327746;

// An item that records what the group asks of it.
class Item : public gui::VygSLE, public kvParent, public kvEdit {
  PLATFORM_CLASS();

 public:
  // The two kv bases are set up by their Init calls in the body, after the entry field itself has
  // been constructed.
  Item(gui::WindowPtr parent, gui::Point pos) : VygSLE(parent, nullptr, pos, {80, 20}) {
    kvParent::Init(Value(parent));
    kvEdit::Init();
  }
  // The window is created before kvParent's part. Joining the group is left to the fixture's
  // item(), which calls AddItem.
  gui::Window& create() override {
    VygSLE::create();
    kvParent::Create();
    return *this;
  }
  std::vector<Value> setData;
  int getData = 0;
  int validated = 0;
  bool valid = true;
  bool edited = false;
  // True while the item has been hidden on its own account; hiding it as part of the group must
  // leave this false.
  bool hiddenOwn = false;
  int copied = 0;
};
// The group reaches its items by message name, so these entries are what a test observes. The
// static reference registers the class once, and the dynamic_cast is needed to get from Object to
// Item across several bases.
const platform::ClassInfo& Item::staticClassInfo() {
  auto self = [](Object& o) -> Item& { return dynamic_cast<Item&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("TestGroupItem", {&gui::VygSLE::staticClassInfo(), &kvParent::staticClassInfo(),
                                           &kvEdit::staticClassInfo()})
          .method("SetData", platform::MessageFn([=](Object& o, const Args& a) {
                    self(o).setData.push_back(a.count() ? a[0] : Value("<none>"));
                    return Value("item answer");
                  }))
          .method("GetData", platform::MessageFn([=](Object& o, const Args&) {
                    ++self(o).getData;
                    return Value("item value");
                  }))
          .method("Validate", platform::MessageFn([=](Object& o, const Args&) {
                    ++self(o).validated;
                    return Value(self(o).valid);
                  }))
          .method("Changed", platform::MessageFn([=](Object& o, const Args&) { return Value(self(o).edited); }))
          .method("Hide", platform::MessageFn([=](Object& o, const Args& a) {
                    // An argument of true hides the window without setting the mark. A missing
                    // argument counts as false, so a plain Hide message marks the item.
                    if (!a[0].logicalOr(false)) self(o).hiddenOwn = true;
                    self(o).hide();
                    return Value();
                  }))
          .method("Show", platform::MessageFn([=](Object& o, const Args&) {
                    self(o).hiddenOwn = false;
                    self(o).show();
                    return Value();
                  }))
          .method("IsHidden", platform::MessageFn([=](Object& o, const Args&) { return Value(self(o).hiddenOwn); }))
          .method("Disable", platform::MessageFn([=](Object& o, const Args&) { return Value(self(o).disable()); }))
          .method("CopyMarked", platform::MessageFn([=](Object& o, const Args&) {
                    ++self(o).copied;
                    return Value();
                  }))
          .method("Enable", platform::MessageFn([=](Object& o, const Args&) { return Value(self(o).enable()); }))
          .done();
  return info;
}

// A tab page whose drawing area is a static of its own.
class Page : public kvStatic {
  PLATFORM_CLASS();

 public:
  using kvStatic::kvStatic;
  // Null until the test assigns it. The drawingArea member hands out this pointer, so it has to be
  // set before the group is centred.
  std::shared_ptr<kvStatic> area;
};
const platform::ClassInfo& Page::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvTabPage", {&kvStatic::staticClassInfo()})
          .member("drawingArea", platform::MessageFn([](Object& o, const Args&) {
                    return Value(ObjectPtr(dynamic_cast<Page&>(o).area));
                  }))
          .done();
  return info;
}

// A group that behaves as a setting group does once built.
class BuiltGroup : public kvGroup {
 public:
  using kvGroup::kvGroup;
  // Sets the flag that lets Disable move the focus away from the current item; a plain kvGroup
  // built here lacks it.
  void built() { lBuild = true; }
};

// A group that counts its selections, as a setting group would make them.
class SelectingGroup : public kvGroup {
 public:
  using kvGroup::kvGroup;
  std::vector<ObjectPtr> selected;
  Value SelectItem(const Value& item) override {
    // Recorded before the call is passed on. A value that is no object is stored as null, so the
    // count stays true to the number of calls.
    selected.push_back(item.isObject() ? item.object() : nullptr);
    return kvGroup::SelectItem(item);
  }
};

// Fixture that builds groups and their members on the form of ControlTest. group() takes the group
// type as a template argument, so the two derived groups above share the same construction.
class Group : public ctrltest::ControlTest {
 protected:
  template <class G = kvGroup>
  std::shared_ptr<G> group(gui::Point pos = {10, 10}, gui::Size size = {300, 200}) {
    auto g = std::make_shared<G>(area(), nullptr, pos, size);
    g->setCaption("Csoport");
    // Automatic keys are switched off before creation so that a caption without a marker really
    // has no key. The test of automatic shortcuts turns them on again.
    g->AutoAccelerator(false);
    g->create();
    return g;
  }
  std::shared_ptr<Item> item(const std::shared_ptr<kvGroup>& g, gui::Point pos = {10, 10}) {
    auto i = std::make_shared<Item>(g, pos);
    i->create();
    // AddItem is called explicitly here, whereas labels and check boxes join during their own
    // creation. A second AddItem for the same item would refresh its key and add nothing.
    g->AddItem(Value(i));
    return i;
  }
  std::shared_ptr<kvStatic> label(const std::shared_ptr<kvGroup>& g, const std::string& caption) {
    auto l = std::make_shared<kvStatic>(g, nullptr, gui::Point{5, 5}, gui::Size{60, 20});
    l->setCaption(caption);
    l->AutoAccelerator(false);
    l->Create();  // joins the group as a label
    return l;
  }
  std::shared_ptr<kvCheckBox> check(const std::shared_ptr<kvGroup>& g, const std::string& caption) {
    auto c = std::make_shared<kvCheckBox>(g, nullptr, gui::Point{10, 40}, gui::Size{100, 20});
    c->setCaption(caption);
    c->create();  // joins the group as an item with its own caption
    return c;
  }
  // Three recording items.
  std::vector<std::shared_ptr<Item>> three(const std::shared_ptr<kvGroup>& g) {
    // A braced list is evaluated from left to right, so the three items join in this order and
    // take positions 1, 2 and 3.
    return {item(g, {10, 10}), item(g, {10, 40}), item(g, {10, 70})};
  }
  // Converts to the pointer type of the item table, so both sides of a comparison have the same
  // type.
  static ObjectPtr obj(const std::shared_ptr<Item>& i) { return i; }
};

// Both lines of a combo box's ring, in red, on every side of its entry (at the top of the
// box's area) and two pixels clear of it: nothing of the ring lies under the entry.
void expectComboRing(const QImage& img, gui::Point pos, gui::Size size, double entry) {
  // Window coordinates count upwards from the bottom, image rows downwards from the top, so y 0 is
  // the last row of the image.
  const auto red = [&](int x, int y) { return img.pixelColor(x, img.height() - 1 - y) == QColor(255, 0, 0); };
  // For a box at 10, 100 of size 120 by 80 with an entry 22 high, x1 is 9, x2 is 130, top is 180
  // and bottom is 158.
  const int x1 = int(pos.x) - 1, x2 = int(pos.x + size.w), mid = int(pos.x + size.w / 2);
  const int top = int(pos.y + size.h), bottom = top - int(entry);  // the entry's rows: bottom .. top - 1
  // With those numbers the lines lie in rows 155 and 154 below the entry and 182 and 183 above it,
  // each red over all 122 pixels from 9 to 130.
  for (int y : {bottom - 3, bottom - 4, top + 2, top + 3}) {
    int n = 0;
    for (int x = x1; x <= x2; ++x) n += red(x, y);
    EXPECT_EQ(n, x2 - x1 + 1) << "the whole row " << y;
  }
  // Rows 156, 157, 180 and 181 are the gap. They are tested at the middle column, because the
  // ring's sides cross them at the edges.
  for (int y : {bottom - 2, bottom - 1, top, top + 1}) EXPECT_FALSE(red(mid, y)) << "clear at " << y;
  for (int y = bottom - 2; y <= top + 1; ++y) EXPECT_TRUE(red(x1, y) && red(x2, y) && red(x1 - 1, y)) << y;
}

// Element i of hotkeys() belongs to element i of items(). Nil and 0 differ: nil means that a label
// or the item's own caption decided on no key, 0 that no label came before the item.
TEST_F(Group, LabelsHandTheirKeyToTheNextItemAndNeverJoin) {
  auto g = group();
  label(g, "&Név:");
  auto name = item(g);
  ASSERT_EQ(g->items().size(), 1u);  // the label is no item
  EXPECT_EQ(g->items()[0], obj(name));
  EXPECT_EQ(g->hotkeys()[0].numOr(), AltN);
  // Joining sets the item's group value and takes away its tab stop; the group itself is the tab
  // stop.
  EXPECT_EQ(name->group, 4);
  EXPECT_FALSE(name->tabStop);

  // A check box's own caption overrules the label, even without a key of its own.
  label(g, "&Irány:");
  check(g, "Aktív");
  EXPECT_TRUE(g->hotkeys()[1].isNil());

  // Of two labels in a row the second decides, even with no key.
  label(g, "&Első");
  label(g, "Második");
  item(g);
  EXPECT_TRUE(g->hotkeys()[2].isNil());
  // An item with no label before it gets 0; a label after the last item keeps its key.
  item(g);
  // The fallback of -1 keeps a nil from passing as 0.
  EXPECT_EQ(g->hotkeys()[3].numOr(-1), 0);
  label(g, "&Bal");
  EXPECT_EQ(g->pendingHotkey().numOr(), AltB);
  EXPECT_EQ(g->items().size(), 4u);
}

TEST_F(Group, OfferedAgainAnItemOnlyRefreshesItsKey) {
  auto g = group();
  auto box = check(g, "&Igen");
  EXPECT_EQ(g->hotkeys()[0].numOr(), AltI);
  box->setCaption("&Nem");
  g->AddItem(Value(ObjectPtr(box)));
  ASSERT_EQ(g->items().size(), 1u);
  EXPECT_EQ(g->hotkeys()[0].numOr(), AltN);
}

// The inner group's caption works like a label: it takes no place in the outer table, and its
// Alt+B goes to the next item that joins.
TEST_F(Group, AnInnerGroupIsALabelOfTheOuterOne) {
  auto outer = group();
  auto inner = std::make_shared<kvGroup>(outer, nullptr, gui::Point{5, 5}, gui::Size{100, 60});
  inner->setCaption("&Belső");
  inner->create();
  auto field = item(outer);
  ASSERT_EQ(outer->items().size(), 1u);
  EXPECT_EQ(outer->items()[0], obj(field));
  EXPECT_EQ(outer->hotkeys()[0].numOr(), AltB);
}

TEST_F(Group, AnArrayReplacesTheTablesWithThePendingKeyGoingToTheFirstTaker) {
  auto g = group();
  auto a = item(g), b = item(g);
  label(g, "&Név");  // pending
  // Never created, so it has not joined the group yet and first meets it inside the array.
  auto lbl = std::make_shared<kvStatic>(g, nullptr, gui::Point{}, gui::Size{10, 10});
  // The array is taken in order: b receives the pending Alt+N, the string is skipped, the label
  // without a caption sets the pending key to nil, and a receives that nil.
  g->AddItem(Value::array({Value(obj(b)), Value("no object"), Value(ObjectPtr(lbl)), Value(obj(a))}));
  ASSERT_EQ(g->items().size(), 2u);
  EXPECT_EQ(g->items()[0], obj(b));
  EXPECT_EQ(g->items()[1], obj(a));
  EXPECT_EQ(g->hotkeys()[0].numOr(), AltN);
  EXPECT_TRUE(g->hotkeys()[1].isNil());  // the label without a key in between decided
}

// With automatic keys, an unmarked caption gets a marker at its first letter, so Napi becomes
// &Napi. A caption that already has a tilde keeps its text and uses the letter after it: Ki~Be
// gives Alt+B.
TEST_F(Group, AutomaticShortcutsMarkTheCaption) {
  auto g = group();
  g->AutoAccelerator(true);
  auto box = check(g, "Napi");
  EXPECT_EQ(g->hotkeys()[0].numOr(), AltN);
  EXPECT_EQ(box->caption(), "&Napi");
  auto tilde = check(g, "Ki~Be");
  EXPECT_EQ(g->hotkeys()[1].numOr(), AltB);
  EXPECT_EQ(tilde->caption(), "Ki~Be");
  check(g, "Vége&");  // a marker at the end gives no reachable key
  // No character follows the marker, so nothing is added to the base value of 327680.
  EXPECT_EQ(g->hotkeys()[2].numOr(), 327680);
}

// Position 2 gets five messages: the value 5 twice, one reload for its nil value, and two
// refreshes of all items, for 0 and for the text "x". The others get just those two refreshes.
TEST_F(Group, DataGoesToOneItemOrToAll) {
  auto g = group();
  auto items = three(g);
  g->SetData(Value(2), Value(5));
  EXPECT_EQ(g->SetData(Value(2), Value(5)).textOr(), "item answer");
  g->SetData(Value(2), Value());
  g->SetData(Value(0));
  g->SetData(Value("x"));
  EXPECT_EQ(items[0]->setData.size(), 2u);  // the two refreshes of all
  ASSERT_EQ(items[1]->setData.size(), 5u);
  EXPECT_EQ(items[1]->setData[0].numOr(), 5);
  EXPECT_EQ(items[1]->setData[2].textOr(), "<none>");  // a NIL value reloads from the link
  EXPECT_EQ(items[1]->setData[3].textOr(), "<none>");

  // A position outside the table returns the group itself and asks no item.
  EXPECT_EQ(g->GetData(Value(7)).object(), ObjectPtr(g));
  EXPECT_EQ(items[0]->getData + items[1]->getData + items[2]->getData, 0);
  EXPECT_EQ(g->GetData(Value(3)).textOr(), "item value");
  g->GetData();
  EXPECT_EQ(items[0]->getData, 1);
  // Two calls for the third item: one by position and one from the call for all items.
  EXPECT_EQ(items[2]->getData, 2);
}

TEST_F(Group, ChangedAsksTheItemsUpToTheFirstChange) {
  auto g = group();
  // An empty group reports no change and passes validation.
  EXPECT_FALSE(g->Changed());
  EXPECT_TRUE(g->Validate());
  auto items = three(g);
  EXPECT_FALSE(g->Changed());
  items[1]->edited = true;
  EXPECT_TRUE(g->Changed());
}

TEST_F(Group, ValidationStopsAtTheFirstFailingItem) {
  auto g = group();
  auto items = three(g);
  items[1]->valid = false;
  EXPECT_FALSE(g->Validate(Value(true)));
  // The failing item becomes the current one, and the item after it is not asked.
  EXPECT_EQ(g->GetCurrentPos(), 2);
  EXPECT_EQ(items[2]->validated, 0);

  // A disabled or hidden group, or a form with validation off, asks nobody.
  const int asked = items[0]->validated;
  form->SetValidation(false);
  EXPECT_TRUE(g->Validate());
  form->SetValidation(true);
  g->disable();
  EXPECT_TRUE(g->Validate());
  g->enable();
  g->hide();
  EXPECT_TRUE(g->Validate());
  EXPECT_EQ(items[0]->validated, asked);
}

// When there is no item the getters return an object of class Null, not a null pointer, so callers
// can send it messages. A position outside the table, such as 9, falls back to the current item.
TEST_F(Group, GettersFallBackToTheCurrentItemOrANullObject) {
  auto g = group();
  EXPECT_TRUE(g->GetCurrentItem()->isDerivedFrom("Null"));
  EXPECT_TRUE(g->GetItem()->isDerivedFrom("Null"));
  EXPECT_EQ(g->GetCurrentPos(), 1);
  auto items = three(g);
  EXPECT_EQ(g->GetItem(Value(3)), obj(items[2]));
  EXPECT_EQ(g->GetItem(Value(9)), obj(items[0]));
  g->SetCurrent(Value(obj(items[1])));
  EXPECT_EQ(g->GetCurrentItem(), obj(items[1]));
  g->SetCurrent(Value(ObjectPtr(form)));  // no item: nothing changes
  EXPECT_EQ(g->GetCurrentPos(), 2);

  // The call returns the setting as it was before: false at first, then true. A value that is not
  // logical, or no argument, leaves it unchanged.
  EXPECT_FALSE(g->EnableJump(Value(true)));
  EXPECT_TRUE(g->EnableJump(Value(5)));
  EXPECT_TRUE(g->EnableJump());
}

TEST_F(Group, FocusGoesToItemsOfTheTableOnly) {
  auto g = group();
  auto items = three(g);
  idle();
  // Position 5 does not exist and the form is not in the table; both requests leave the position
  // at 1.
  g->SetFocusTo(Value(5));
  g->SetFocusTo(Value(ObjectPtr(form)));
  EXPECT_EQ(g->GetCurrentPos(), 1);
  items[1]->disable();
  g->SetFocusTo(Value(2));  // no enabled test
  EXPECT_EQ(g->GetCurrentPos(), 2);

  // An item gaining the focus makes itself current, and the form records the group.
  g->SetLastFocusCtrl(Value(obj(items[2])));
  EXPECT_EQ(g->GetCurrentPos(), 3);
  EXPECT_EQ(form->GetLastFocusCtrl(), ObjectPtr(g));

  auto unmade = std::make_shared<kvGroup>(area(), nullptr, gui::Point{}, gui::Size{10, 10});
  // A group that was never created has no window to focus, so the call returns nil.
  EXPECT_TRUE(unmade->SetFocus().isNil());
}

// The capitalised methods act on the items, the lower-case ones on the group's own window.
// Disable() therefore leaves the frame enabled, while Enable() without an argument restores the
// frame as well as all items.
TEST_F(Group, EnableAndDisableTheItemsWithTheFrameStayingEnabled) {
  auto g = group();
  auto items = three(g);
  g->Disable();
  EXPECT_FALSE(g->AnyItemEnabled());
  EXPECT_TRUE(g->isEnabled());  // so an edit switch must ask AnyItemEnabled
  g->Enable(Value(2));
  EXPECT_TRUE(items[1]->isEnabled());
  EXPECT_TRUE(g->AnyItemEnabled());
  g->disable();
  g->Enable();
  EXPECT_TRUE(g->isEnabled());
  for (auto& i : items) EXPECT_TRUE(i->isEnabled());
}

TEST_F(Group, DisablingTheCurrentItemOfABuiltGroupMovesTheFocusOn) {
  auto g = group<BuiltGroup>();
  g->built();
  auto items = three(g);
  idle();
  g->SetFocusTo(Value(2));
  g->Disable(Value(2));
  // Item 3 is the next enabled one. When that is disabled too, the search wraps past the end to
  // item 1.
  EXPECT_EQ(g->GetCurrentPos(), 3);
  g->Disable(Value(obj(items[2])));
  EXPECT_EQ(g->GetCurrentPos(), 1);
  // Disabling an item that is not current leaves the focus.
  g->Enable();
  g->SetFocusTo(Value(1));
  g->Disable(Value(3));
  EXPECT_EQ(g->GetCurrentPos(), 1);

  // The same step in a group without the built flag: the current item is disabled and the position
  // stays at 2.
  auto plain = group({10, 220}, {100, 60});
  auto p = three(plain);
  plain->SetFocusTo(Value(2));
  plain->Disable(Value(2));
  EXPECT_EQ(plain->GetCurrentPos(), 2);
}

TEST_F(Group, FocusFramesSurroundTheItemOrTheComboBoxEntry) {
  auto g = group();
  auto plain = item(g, {10, 10});
  plain->setSize({50, 20});
  // The frame lies one pixel outside the lower left corner, at 9, 9, and ends at position plus
  // size: 10 + 50 = 60 and 10 + 20 = 30.
  EXPECT_EQ(kvGroup::focusFrameRect(plain), (std::array<double, 4>{9, 9, 60, 30}));
  g->PaintFocusFrame(Value(obj(plain)), Value(5));  // draws on the group's surface
  // The box takes 80 pixels with its list; the ring goes round the entry at its top, of the
  // height the platform gives it, two pixels clear of it (155 to 182 for 22 pixels).
  auto combo = std::make_shared<kvComboBox>(g, nullptr, gui::Point{10, 100}, gui::Size{120, 80});
  combo->create();
  const double entry = combo->SleSize().h;
  ASSERT_GT(entry, 0);
  // The box's top edge is at 100 + 80 = 180. Taking off the entry's height and three pixels gives
  // the ring's lower line, 155 for an entry of 22.
  const double bottom = 180 - entry - 3;
  EXPECT_EQ(kvGroup::focusFrameRect(combo), (std::array<double, 4>{9, bottom, 130, 182}));
  gui::harness::runUntilIdle();
  g->PaintFocusFrame(Value(ObjectPtr(combo)), Value(3));
  expectComboRing(g->widget()->grab().toImage(), {10, 100}, {120, 80}, entry);
}

// A dialog draws the ring of a combo box by the same rule, on its client area.
TEST_F(Group, ADialogDrawsTheComboRingRoundTheEntryByTheSameRule) {
  auto combo = std::make_shared<kvComboBox>(area(), nullptr, gui::Point{10, 20}, gui::Size{100, 120});
  combo->create();
  gui::harness::runUntilIdle();
  form->PaintFocusFrame(Value(ObjectPtr(combo)), Value(3));
  const auto client = form->ClientArea();
  ASSERT_TRUE(client);
  // The grabbed client area must show the same geometry as in the group test: x from 9 to 130
  // becomes 9 to 110, and the entry's upper edge is at 20 + 120 = 140.
  expectComboRing(client->widget()->grab().toImage(), {10, 20}, {100, 120}, combo->SleSize().h);
}

// GetNextItem and GetPrevItem return an item without making it current. They pass over disabled
// items and wrap at both ends, and come back to the current item when no other is enabled.
TEST_F(Group, WalksSkipDisabledItemsAndWrap) {
  auto g = group();
  EXPECT_TRUE(g->GetNextItem()->isDerivedFrom("Null"));
  EXPECT_EQ(g->GetFirstItemPos(), 0);
  auto items = three(g);
  g->SetCurrent(Value(obj(items[0])));
  EXPECT_EQ(g->GetPrevItem(), obj(items[2]));
  items[1]->disable();
  EXPECT_EQ(g->GetNextItem(), obj(items[2]));
  items[2]->disable();
  EXPECT_EQ(g->GetNextItem(), obj(items[0]));  // nothing else enabled: the current one
  items[0]->disable();
  // With all three disabled, each search stops at the far end of its scan: the first-item search
  // at 3, the last-item search at 1. The result alone does not prove that an enabled item exists.
  EXPECT_EQ(g->GetFirstItemPos(), 3);
  EXPECT_EQ(g->GetLastItemPos(), 1);

  struct Case {
    const char* name;
    ObjectPtr got;
    ObjectPtr want;
  };
  // The Ex variants step by position regardless of the enabled state, and all items are disabled
  // here. They accept a position, an item or nothing for the current one, and the check after the
  // loop shows that they do not move it.
  for (const auto& c : std::vector<Case>{{"next of 2", g->GetNextItemEx(Value(2)), items[2]},
                                         {"next of 3", g->GetNextItemEx(Value(3)), items[0]},
                                         {"prev of 2", g->GetPrevItemEx(Value(2)), items[0]},
                                         {"prev of 1", g->GetPrevItemEx(Value(1)), items[2]},
                                         {"next of item 2", g->GetNextItemEx(Value(obj(items[1]))), items[2]},
                                         {"next of current", g->GetNextItemEx(), items[1]}})
    EXPECT_EQ(c.got, c.want) << c.name;
  EXPECT_EQ(g->GetCurrentPos(), 1);
}

TEST_F(Group, ATableShortenedUnderTheCurrentPositionStillEndsTheWalks) {
  auto g = group();
  auto items = three(g);
  g->SetCurrent(Value(obj(items[2])));
  // The new table has one item while the current position is still 3. Both walks must end at that
  // item, and GetCurrentItem gives the Null object because position 3 no longer exists.
  g->AddItem(Value::array({Value(obj(items[0]))}));
  EXPECT_EQ(g->GetNextItem(), obj(items[0]));
  EXPECT_EQ(g->GetPrevItem(), obj(items[0]));
  EXPECT_TRUE(g->GetCurrentItem()->isDerivedFrom("Null"));
}

TEST_F(Group, JumpingPastTheEndsLeavesTheGroup) {
  auto g = group();
  auto items = three(g);
  // With jumping enabled a walk past either end does not wrap. It returns the current item and
  // sends the form Shift+Tab at the start or Tab at the end; idle() lets those keys arrive before
  // they are compared.
  g->EnableJump(Value(true));
  g->SetCurrent(Value(obj(items[0])));
  EXPECT_EQ(g->GetPrevItem(), obj(items[0]));
  g->SetCurrent(Value(obj(items[2])));
  EXPECT_EQ(g->GetNextItem(), obj(items[2]));
  idle();
  EXPECT_EQ(form->keys, (std::vector<int>{key::ShiftTab, key::Tab}));
}

// All three captions use Alt+I. The key moves from 1 to 2, then from 2 over the disabled b to 3,
// then wraps to 1. With c disabled as well, no other item has the key, so it reaches the extra key
// block once.
TEST_F(Group, HotkeysCycleAmongEnabledItemsAndSkipTheCurrentOne) {
  auto g = group();
  auto a = check(g, "&Igen");
  auto b = check(g, "&Inkább");
  auto c = check(g, "&Ide");
  idle();
  g->SetFocusTo(Value(1));
  g->Keyboard(AltI);
  EXPECT_EQ(g->GetCurrentPos(), 2);
  b->Disable();
  g->Keyboard(AltI);
  EXPECT_EQ(g->GetCurrentPos(), 3);
  g->Keyboard(AltI);
  EXPECT_EQ(g->GetCurrentPos(), 1);

  // The current item's own key, with no other enabled item having it, is passed on.
  c->Disable();
  std::vector<int> passed;
  g->XKeyboard(Value::block([&](const Args& k) {
    passed.push_back(int(k[0].numOr()));
    return Value();
  }));
  g->Keyboard(AltI);
  EXPECT_EQ(g->GetCurrentPos(), 1);
  EXPECT_EQ(passed, std::vector<int>{AltI});
  (void)a;
}

TEST_F(Group, ArrowsWalkAndEnterPressesTheDefaultButton) {
  auto g = group();
  auto items = three(g);
  idle();
  g->SetFocusTo(Value(3));
  g->Keyboard(key::Down);
  EXPECT_EQ(g->GetCurrentPos(), 1);
  g->Keyboard(key::Up);
  EXPECT_EQ(g->GetCurrentPos(), 3);

  int pressed = 0;
  // The button belongs to the form and not to the group; Enter finds it through the form's
  // DefaultButton.
  auto ok = std::make_shared<gui::VygPushButton>(area(), nullptr, gui::Point{320, 10}, gui::Size{80, 24});
  ok->on.activate = [&](const Args&) {
    ++pressed;
    return Value();
  };
  ok->create();
  int seen = 0;
  g->XKeyboard(Value::block([&](const Args&) {
    ++seen;
    return Value();
  }));
  // Enter is used up by the group in both cases, with and without a default button, so the block's
  // counter stays at 0.
  g->Keyboard(key::Enter);  // no default button: consumed, nothing happens
  form->DefaultButton(Value(ObjectPtr(ok)));
  g->Keyboard(key::Enter);
  idle();
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(seen, 0);

  EXPECT_TRUE(g->XKeyboard().isBlock());
  // Called without arguments the method reads the block. The second argument marks the nil as a
  // value to store, which removes the block.
  g->XKeyboard(Value(), true);
  EXPECT_TRUE(g->XKeyboard().isNil());
}

TEST_F(Group, TabLeavesAMultiLineItemForTheNextItemOnly) {
  auto g = group();
  auto first = item(g);
  auto mle = std::make_shared<gui::VygMLE>(g, nullptr, gui::Point{10, 40}, gui::Size{100, 40});
  mle->create();
  g->AddItem(Value(ObjectPtr(mle)));
  auto last = item(g, {10, 90});
  idle();
  std::vector<int> passed;
  g->XKeyboard(Value::block([&](const Args& k) {
    passed.push_back(int(k[0].numOr()));
    return Value();
  }));
  g->SetFocusTo(Value(2));
  // In a multi-line field the group handles Tab itself and moves to item 3. In the entry field
  // there the position stays and the key goes to the extra block.
  g->Keyboard(key::Tab);
  EXPECT_EQ(g->GetCurrentPos(), 3);
  g->Keyboard(key::Tab);  // an entry field: passed on
  EXPECT_EQ(g->GetCurrentPos(), 3);
  EXPECT_EQ(passed, std::vector<int>{key::Tab});

  // The clipboard keys go to the current item and on.
  g->SetFocusTo(Value(1));
  // Key code 3 sends CopyMarked to the current item and is passed to the extra block as well.
  g->Keyboard(3);
  EXPECT_EQ(first->copied, 1);
  EXPECT_EQ(passed.back(), 3);
  (void)last;
}

TEST_F(Group, EventsOfItemsAndTheFormsKeyboardBlock) {
  auto g = group();
  auto items = three(g);
  idle();
  g->SetFocusTo(Value(1));
  g->handleEvent(kvGroup::EvNextItem, {}, {});
  EXPECT_EQ(g->GetCurrentPos(), 2);
  // The current item is now an entry field, and this event leaves the position at 2.
  g->handleEvent(kvGroup::EvTabFromItem, {}, {});
  EXPECT_EQ(g->GetCurrentPos(), 2);

  std::vector<Value> selected;
  g->Selected = Value::block([&](const Args& a) {
    selected.push_back(a[1]);
    return Value();
  });
  g->handleEvent(ev::Selected, Value(true), Value("which"));
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].textOr(), "which");

  // A block put into the keyboard slot becomes the group's extra key block.
  std::vector<int> keys;
  g->on.keyboard = Value::block([&](const Args& a) {
    keys.push_back(int(a[0].numOr()));
    return Value();
  });
  // The first keyboard event moves the block from the slot to XKeyboard and already delivers its
  // key to it, so that key is not lost.
  g->handleEvent(ev::Keyboard, Value(key::Left), {});
  EXPECT_FALSE(bool(g->on.keyboard));
  EXPECT_TRUE(g->XKeyboard().isBlock());
  EXPECT_EQ(keys, std::vector<int>{key::Left});
}

TEST_F(Group, WithNoItemLeftEnabledTheFocusGoesToTheNextTabStop) {
  auto g = group({10, 100}, {200, 100});
  auto items = three(g);
  auto after = std::make_shared<testctl::Field>(area(), gui::Point{10, 20});
  after->create();
  // The form is shown because the last check asks for the real input focus, which a hidden window
  // cannot hold.
  form->Show();
  idle();
  g->Disable();
  idle();
  EXPECT_TRUE(after->hasInputFocus());
}

// An arrow that lands on a radio button also selects it through SelectItem, while its hotkey only
// moves the focus there. Reaching the entry field by arrow adds no selection.
TEST_F(Group, ArrowsSelectARadioButtonAndItsHotkeyOnlyFocusesIt) {
  auto g = group<SelectingGroup>();
  auto field = item(g);
  auto radio = std::make_shared<gui::VygRadioButton>(g, nullptr, gui::Point{10, 40}, gui::Size{100, 20});
  radio->setCaption("&Bal");
  radio->create();
  g->AddItem(Value(ObjectPtr(radio)));
  idle();
  g->SetFocusTo(Value(1));
  g->Keyboard(AltB);
  EXPECT_EQ(g->GetCurrentPos(), 2);
  EXPECT_TRUE(g->selected.empty());
  g->SetFocusTo(Value(1));
  g->Keyboard(key::Down);
  EXPECT_EQ(g->GetCurrentPos(), 2);
  ASSERT_EQ(g->selected.size(), 1u);
  EXPECT_EQ(g->selected[0], ObjectPtr(radio));
  g->Keyboard(key::Up);  // onto the entry field: no selection
  EXPECT_EQ(g->selected.size(), 1u);
  (void)field;
}

TEST_F(Group, TheGroupsFocusGoesToItsCurrentOrNextEnabledItem) {
  auto g = group();
  auto items = three(g);
  idle();
  g->SetCurrent(Value(obj(items[1])));
  items[1]->disable();
  // The current item 2 is disabled, so focus given to the group goes on to item 3, and the form
  // records the group as its last focused control, not the item.
  g->handleEvent(ev::SetInputFocus, {}, {});
  EXPECT_EQ(g->GetCurrentPos(), 3);
  EXPECT_EQ(form->GetLastFocusCtrl(), ObjectPtr(g));
}

TEST_F(Group, ARightClickIsShiftedByTheGroupsPosition) {
  auto g = group({100, 40});
  // The handler changes this array in place: 5 + 100 = 105 and 7 + 40 = 47, which turns group
  // coordinates into those of its parent.
  Value pos = Value::array({5, 7});
  g->handleEvent(ev::RbDown, pos, {});
  EXPECT_EQ(pos.items()[0].numOr(), 105);
  EXPECT_EQ(pos.items()[1].numOr(), 47);
}

TEST_F(Group, HidingKeepsTheItemsOwnHiddenState) {
  auto g = group();
  auto items = three(g);
  idle();
  // Item 1 is hidden on its own before the group is. Hide(true) then hides the group without
  // marking it or its items, so Show brings back the others but not item 1.
  items[0]->send("Hide");
  g->Hide(true);
  EXPECT_FALSE(g->IsHidden());
  EXPECT_FALSE(g->isVisible());
  EXPECT_FALSE(items[1]->hiddenOwn);
  g->Show();
  EXPECT_FALSE(items[0]->isVisible());
  EXPECT_TRUE(items[1]->isVisible());
  EXPECT_TRUE(items[2]->isVisible());
  g->Hide();
  EXPECT_TRUE(g->IsHidden());
}

TEST_F(Group, ChangesOfItemsReachTheForm) {
  auto g = group();
  auto box = check(g, "Aktív");
  idle();
  form->SetChangeState(0);
  box->SetData(true);
  // The report to the form may still be queued after SetData, so the queue is run before asking
  // for it.
  idle();
  EXPECT_TRUE(changeReported());
}

TEST_F(Group, CentresInItsWindowOrWhenCreated) {
  auto holder = std::make_shared<kvStatic>(area(), nullptr, gui::Point{0, 0}, gui::Size{801, 300});
  holder->Create();
  auto g = std::make_shared<kvGroup>(holder, nullptr, gui::Point{3, 3}, gui::Size{300, 100});
  g->Center();  // before it exists: only remembered
  EXPECT_EQ(g->currentPos().x, 3);
  g->Create();
  // Centring rounds down: (801 - 300) / 2 is 250.5, which becomes 250, and (300 - 100) / 2 is 100.
  // The request made before creation is carried out by Create.
  EXPECT_EQ(g->currentPos().x, 250);
  EXPECT_EQ(g->currentPos().y, 100);

  auto wide = std::make_shared<kvGroup>(holder, nullptr, gui::Point{3, 3}, gui::Size{900, 100});
  wide->Create();
  wide->Center();
  // A group wider than its holder would start at a negative x; it is held at 0 while y is still
  // centred.
  EXPECT_EQ(wide->currentPos().x, 0);
  EXPECT_EQ(wide->currentPos().y, 100);
}

TEST_F(Group, OnATabPageTheDrawingAreaShrinksToTheGroupAndIsCentred) {
  auto page = std::make_shared<Page>(area(), nullptr, gui::Point{0, 0}, gui::Size{400, 300});
  page->Create();
  page->area = std::make_shared<kvStatic>(page, nullptr, gui::Point{0, 0}, gui::Size{400, 300});
  page->area->Create();
  auto g = std::make_shared<kvGroup>(page, nullptr, gui::Point{7, 7}, gui::Size{200, 100});
  g->Create();
  g->Center();
  // On a tab page the group moves to the corner of the drawing area, the area takes the group's
  // size, and the area is what gets centred: (400 - 200) / 2 and (300 - 100) / 2 are both 100.
  EXPECT_EQ(g->currentPos(), (gui::Point{0, 0}));
  EXPECT_EQ(page->area->currentSize(), (gui::Size{200, 100}));
  EXPECT_EQ(page->area->currentPos(), (gui::Point{100, 100}));
}

TEST_F(Group, CreateRunsOnce) {
  auto g = group();
  EXPECT_EQ(g->type, 2);
  EXPECT_TRUE(g->dataLink.isNil());
  EXPECT_TRUE(g->tabStop);
  // group() has already created it, so this second call must leave the status at 1.
  g->Create();
  EXPECT_EQ(g->Status(), 1);
}

}  // namespace
