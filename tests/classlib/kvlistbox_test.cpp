/*
 * Checks kvListBox, and briefly kvScrollBar, on both sides of the window's life: items and marks
 * are set before create, changed while the window exists and read again after Destroy. Marks set
 * early wait in aDefSelect and are applied by create, GetSelected reads the current ones, and
 * aOrgSelect is the reference for change reports. The data link carries display texts or data
 * values, depending on TransferType. Item numbers start at 1.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/settings.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/listbox/kvscrollbar.h"
#include "controls_fixture.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"

using namespace vexa2;
using ctrltest::Calls;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

Value texts(std::initializer_list<const char*> t) {
  Value out = Value::array();
  for (const char* s : t) out.items().push_back(Value(s));
  return out;
}

// The data value of each pair equals its item number, so the same number finds the same item
// whether it is taken as a position or as a data value.
Value pairs() {
  return Value::array({Value::array({"Első", 1}), Value::array({"Második", 2}), Value::array({"Harmadik", 3})});
}

// Reads the items back one by one, counting from 1 up to and including numItems().
std::vector<std::string> shown(const kvListBox& l) {
  std::vector<std::string> out;
  for (int i = 1; i <= l.numItems(); ++i) out.push_back(l.getItem(i));
  return out;
}

class ListBox : public ctrltest::ControlTest {
 protected:
  // The mark mode is set before create. The tests use 1 for a single mark and 3 for several.
  std::shared_ptr<kvListBox> list(int markMode = 1) {
    auto l = std::make_shared<kvListBox>(area(), nullptr, gui::Point{20, 60}, gui::Size{160, 120});
    l->markMode = markMode;
    return l;
  }
};

TEST_F(ListBox, ItemsKeptBeforeCreateAppearInOrder) {
  auto l = list();
  EXPECT_TRUE(l->AddItem(pairs()).isNil());
  EXPECT_TRUE(l->AddItem(Value::array()).isNil());
  // The empty array before it added nothing, so this text becomes item 4. An item given as plain
  // text serves as its own data value.
  l->AddItem(Value("Negyedik"));
  EXPECT_EQ(l->GetItemData(Value(2)).numOr(0), 2);
  EXPECT_EQ(l->GetItemData(Value(4)).textOr(), "Negyedik");
  l->create();
  EXPECT_EQ(shown(*l), (std::vector<std::string>{"Első", "Második", "Harmadik", "Negyedik"}));
  EXPECT_EQ(gui::findPresParam(l->presParam(), 15).textOr(), SETDEFAULTEDITFONT());
  EXPECT_EQ(l->GetItem(Value(9)).textOr("x"), "");
}

TEST_F(ListBox, InsertReplaceAndDelete) {
  auto l = list();
  l->AddItem(texts({"a", "b", "c"}));
  EXPECT_EQ(l->InsItem(Value(0), Value("top")).numOr(-1), 1);  // 0 counts as 1 without a window
  EXPECT_EQ(l->InsItem(Value(5), Value("x")).numOr(-1), 0);    // one beyond the end is AddItem's
  l->SetItem(Value(2), Value::array({"A", Value()}));
  EXPECT_TRUE(l->GetItemData(Value(2)).isNil());  // without a window the pair is taken whole
  l->create();
  // The list is now top, A, b, c. Replacing item 2 and inserting before item 3 gives the five
  // entries expected below.
  l->SetItem(Value(2), Value::array({"AA", Value()}));
  EXPECT_EQ(l->GetItem(Value(2)).textOr(), "AA");
  EXPECT_EQ(l->InsItem(Value(3), Value::array({"új", 9})).numOr(-1), 3);
  EXPECT_EQ(shown(*l), (std::vector<std::string>{"top", "AA", "új", "b", "c"}));
  // Deleting the only marked item marks its neighbour before it (the new first for item 1).
  l->SelectItem(Value(3));
  l->DelItem(Value(3));
  EXPECT_EQ(l->GetSelected(), std::vector<int>{2});
  l->SelectItem(Value(1));
  l->DelItem(Value(1));
  EXPECT_EQ(l->GetSelected(), std::vector<int>{1});
  // Two deletions left three of the five items. Number 0 matches no item and removes nothing,
  // while a call without an argument empties the list.
  l->DelItem(Value(0));
  EXPECT_EQ(l->numItems(), 3);
  EXPECT_EQ(l->DelItem().numOr(-1), 0);
  EXPECT_EQ(l->numItems(), 0);
  EXPECT_TRUE(l->GetAllData().items().empty());
}

TEST_F(ListBox, DefaultSelectionBeforeCreateByMarkMode) {
  for (int mode : {1, 3}) {
    auto l = list(mode);
    l->AddItem(texts({"a", "b", "c"}));
    l->SelectItem(Value(2));
    l->SelectItem(Value(3));
    EXPECT_EQ(l->aDefSelect, mode == 1 ? std::vector<int>{3} : (std::vector<int>{2, 3})) << mode;
    // Number 5 lies beyond the three items and leaves no trace. The closing call without an
    // argument ends with all three marked in mode 3 and with item 1 alone in mode 1.
    l->SelectItem(Value::array({1, 5, 2}));
    l->SelectItem(Value(2), false);
    l->SelectItem();
    EXPECT_EQ(l->aDefSelect, mode == 1 ? std::vector<int>{1} : (std::vector<int>{1, 2, 3})) << mode;
    l->create();
    // create turns the waiting marks into real ones and also takes them as the reference, so
    // Changed() stays false.
    EXPECT_EQ(l->GetSelected(), l->aDefSelect) << mode;
    EXPECT_FALSE(l->Changed());
    l->Destroy();
  }
}

TEST_F(ListBox, SelectionThroughTheDataLinkByTransferType) {
  // Single marks, display texts: one text in and out.
  Value field = Value("  második  ");
  auto l = list();
  l->AddItem(pairs());
  l->on.dataLink = Value::block([&](const Args& a) {
    if (a.count()) field = a[0];
    return field;
  });
  l->create();
  // The returned text is in capitals because texts are compared without regard to case. The
  // leading blanks still count, so no item matches and nothing is marked.
  EXPECT_EQ(l->SetData().textOr(), "  MÁSODIK");  // trailing blanks go, the leading one stays
  EXPECT_TRUE(l->GetSelected().empty());
  field = Value("második   ");
  l->SetData();
  EXPECT_EQ(l->GetSelected(), std::vector<int>{2});
  // The field is emptied first, so that the text found in it afterwards must have been written by
  // GetData.
  field = Value();
  EXPECT_EQ(l->GetData().textOr(), "Második");
  EXPECT_EQ(field.textOr(), "Második");
  l->SetData(Value(3));  // a number is an item number here
  EXPECT_EQ(l->GetData().textOr(), "Harmadik");

  // Several marks, data values: arrays in and out; a number is a data value.
  auto m = list(3);
  m->AddItem(pairs());
  m->TransferType(2);
  // The text "1" adds no third mark beside the numbers 3 and 1. Before create the marks keep the
  // order given, {3, 1}; after it GetData answers in item order, 1 and then 3.
  m->SetData(Value::array({3, 1, "1"}));
  EXPECT_EQ(m->aDefSelect, (std::vector<int>{3, 1}));
  m->create();
  const Value got = m->GetData();
  ASSERT_EQ(got.items().size(), 2u);
  EXPECT_EQ(got.items()[0].numOr(0), 1);
  EXPECT_EQ(got.items()[1].numOr(0), 3);
  m->SelectItem(Value(2));
  EXPECT_TRUE(m->Changed());
  // Undo returns to the marks applied by create, {1, 3}, and drops item 2.
  m->Undo();
  EXPECT_EQ(m->GetSelected(), (std::vector<int>{1, 3}));
  EXPECT_EQ(m->TransferType(3), 2);

  // Single marks with nothing marked: an empty array, stored through the link too.
  auto e = list();
  e->AddItem(pairs());
  field = Value("x");
  // bDataLink is the block the first list box took over from on.dataLink, so this one writes to
  // the same field. The "x" put there must give way to an array.
  e->on.dataLink = l->bDataLink;
  e->create();
  EXPECT_TRUE(e->GetData().isArray());
  EXPECT_TRUE(field.isArray());
}

TEST_F(ListBox, MarkedItemsAreKeptAfterDestruction) {
  auto l = list(3);
  l->AddItem(texts({"a", "b", "c"}));
  EXPECT_TRUE(l->GetSelectedString().items().empty());
  l->create();
  l->SelectItem(Value::array({1, 3}));
  // Destroy must save the marks before the window goes, since the calls below can no longer ask
  // it.
  l->Destroy();
  EXPECT_EQ(l->GetSelected(), (std::vector<int>{1, 3}));
  EXPECT_EQ(l->GetSelectedString().items()[1].textOr(), "c");
  // In a row of GetSelectedEx the text is the second element.
  EXPECT_EQ(l->GetSelectedEx().items()[0].items()[1].textOr(), "a");
}

TEST_F(ListBox, MarkChangesAreReportedAgainstTheLastReference) {
  auto l = list(3);
  l->AddItem(texts({"a", "b", "c"}));
  l->SelectItem(Value(2));
  l->create();
  changeReported();
  // These two calls move the mark from item 2 to item 3, so the current marks are {3} against a
  // reference of {2}.
  l->setData(std::vector<int>{2}, false);
  l->setData(std::vector<int>{3}, true);
  l->handleEvent(ev::ItemMarked, {}, {});
  EXPECT_TRUE(changeReported());
  // The reference stays at {2} while the marks are {3}, so the second event reports a change
  // again. Once item 2 is marked beside item 3, the next event reports too and the reference
  // becomes {2, 3}.
  EXPECT_EQ(l->aOrgSelect, std::vector<int>{2});
  l->handleEvent(ev::ItemMarked, {}, {});
  EXPECT_TRUE(changeReported());
  l->setData(std::vector<int>{2}, true);
  l->handleEvent(ev::ItemMarked, {}, {});
  EXPECT_TRUE(changeReported());
  EXPECT_EQ(l->aOrgSelect, (std::vector<int>{2, 3}));
}

TEST_F(ListBox, KeysSpaceAndTheDialogsCtrlKeys) {
  auto l = list();
  l->AddItem(texts({"a", "b"}));
  l->create();
  Calls keys;
  l->XKeyboard(Args{keys.block()});
  // Empties the event queue, so that the single pending event counted below comes from the space
  // key.
  gui::REMOVEEVENT({});
  l->Keyboard(' ');
  const auto pending = gui::pendingEvents();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].code, ev::LbDown);
  // The event carries a position in its first parameter, and its first coordinate is 0.
  EXPECT_EQ(pending[0].mp1.items()[0].numOr(-1), 0);
  form->keys.clear();
  // The plain key 0x61 stays with the list box, so four of these five keys reach the dialog. The
  // block sees all five and the space before them, which makes six.
  for (int k : std::vector<int>{3, key::ctrl(key::F(2)), key::ctrl(key::Virtual + 0x35), key::Tab, 0x61}) l->Keyboard(k);
  // Each once; Tab reaches the dialog as the key that moves the focus.
  EXPECT_EQ(form->keys, (std::vector<int>{3, key::ctrl(key::F(2)), key::ctrl(key::Virtual + '5'), key::Tab}));
  EXPECT_EQ(keys.args.size(), 6u);  // the list box's own block still sees every key
}

TEST_F(ListBox, ValidationHidingAndEventsBeforeCreate) {
  auto l = list();
  Calls post;
  l->PostValidate(Args{post.block()});
  l->handleEvent(ev::ItemMarked, {}, {});  // ignored without a window
  // Without a window GetData still answers with an array, and SetFocus has nothing to focus and
  // returns null.
  EXPECT_TRUE(l->GetData().isArray());
  EXPECT_EQ(l->SetFocus(), nullptr);
  l->create();
  EXPECT_TRUE(l->Validate(true));
  expectNothingValidated(*l, post.args);
  expectHiddenMark(*l);
  // No context menu anywhere: a right click shows nothing and stops there.
  EXPECT_TRUE(l->CallContextMenu(Value::array({5, 5})));
}

TEST_F(ListBox, ScrollBarKeepsTheHiddenMark) {
  auto s = std::make_shared<kvScrollBar>(area(), nullptr, gui::Point{300, 10}, gui::Size{16, 200});
  EXPECT_FALSE(s->IsHidden());
  s->create();
  expectHiddenMark(*s);
  // A text holds no logical value, so Hide receives the fallback false. IsHidden answers true
  // afterwards.
  s->Hide(Value("x").logicalOr(false));
  EXPECT_TRUE(s->IsHidden());
}

}  // namespace
