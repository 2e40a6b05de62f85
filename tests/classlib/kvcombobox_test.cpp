/*
 * Exercises a combo box that keeps its own item arrays, aDisplay and aData, beside the platform's
 * list, and the value, selection and change state built on them. Items enter as texts or as pairs
 * of text and data; SetData picks an item or shows a free text, and GetData answers according to
 * TransferType and the type last set. Style 2 is an editable field and style 3 a drop-down list,
 * and keys, matching and results differ between them. Items and selections given before create()
 * are held by the control and carried into the window by it.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/controls/kvcombobox.h"
#include "controls_fixture.h"
#include "fake_controls.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/time/dates.h"

using namespace vexa2;
using ctrltest::Calls;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

class ComboBox : public ctrltest::ControlTest {
 protected:
  // Gives a drop-down list unless told otherwise. The style is set before create(), which is left
  // to the caller so that both phases can be tested.
  std::shared_ptr<kvComboBox> combo(int style = 3, Value presParam = {}) {
    auto c = std::make_shared<kvComboBox>(area(), nullptr, gui::Point{10, 150}, gui::Size{150, 120}, presParam);
    c->type = style;
    return c;
  }
  // Pairs of display text and data; the data are the texts "0" and "1", not numbers.
  static Value colours() { return Value::array({Value::array({"Fehér", "0"}), Value::array({"Fekete", "1"})}); }
  // Reads the platform's own list, counted from 1, so that a test can hold it against aDisplay and
  // see the two in step.
  static std::vector<std::string> platformItems(const kvComboBox& c) {
    std::vector<std::string> items;
    for (int i = 1; i <= c.numItems(); ++i) items.push_back(c.getItem(i));
    return items;
  }
  static std::vector<std::string> texts(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }
};

TEST_F(ComboBox, AddItemTakesPairsTextsOrOneTextAndIgnoresTheRest) {
  auto c = combo();
  c->AddItem(Value::array({Value::array({"Fehér", "0", "ignored"}), Value::array({"Fekete", "1"})}));
  EXPECT_EQ(c->aDisplay, texts({"Fehér", "Fekete"}));
  EXPECT_EQ(c->GetItemData(1).text(), "0");
  EXPECT_EQ(c->GetItemData(2).text(), "1");
  // A bare text serves as both display and data, so item 4 answers "Kék" either way. AddItem gives
  // back the control, which allows the chain.
  c->AddItem(Value::array({"Piros", "Kék"})).AddItem("Zöld");
  EXPECT_EQ(c->aDisplay, texts({"Fehér", "Fekete", "Piros", "Kék", "Zöld"}));
  EXPECT_EQ(c->GetItemData(4).text(), "Kék");
  for (const Value& v : {Value::array(), Value(5), Value()}) c->AddItem(v);
  EXPECT_EQ(c->aDisplay.size(), 5u);
  EXPECT_EQ(c->aData.size(), 5u);
  // Positions count from 1. With five items 0 and 6 lie outside, and the answer is an empty text
  // or nil instead of a failure.
  EXPECT_EQ(c->GetItem(0), "");
  EXPECT_TRUE(c->GetItemData(0).isNil());
  EXPECT_EQ(c->GetItem(5), "Zöld");
  EXPECT_TRUE(c->GetItemData(6).isNil());
  // Items added before the window appear in it at Create, later ones at once.
  c->create();
  c->AddItem("Sárga");
  EXPECT_EQ(platformItems(*c), c->aDisplay);
  const Value all = c->GetAllData();
  ASSERT_EQ(all.items().size(), 6u);
  EXPECT_EQ(all.items()[1].items()[0].text(), "Fekete");
  EXPECT_EQ(all.items()[1].items()[1].text(), "1");
}

TEST_F(ComboBox, InsertReplaceAndDeleteKeepArraysAndPlatformListTogether) {
  auto c = combo();
  c->create();
  c->AddItem(colours());
  EXPECT_TRUE(c->InsItem(1, "Szürke"));
  EXPECT_EQ(c->aDisplay, texts({"Szürke", "Fehér", "Fekete"}));
  EXPECT_EQ(c->aData[0].text(), "Szürke");
  // With three items the positions 1 to 3 are accepted; 0 and 4 are refused and change nothing.
  EXPECT_FALSE(c->InsItem(0, "x"));
  EXPECT_FALSE(c->InsItem(4, "x"));  // appending is AddItem's work
  EXPECT_TRUE(c->InsItem(1, 42));    // neither a text nor a pair: nothing
  EXPECT_EQ(c->aDisplay.size(), 3u);

  EXPECT_TRUE(c->SetItem(2, Value::array({"Hófehér", "00"})));
  EXPECT_EQ(c->GetItem(2), "Hófehér");
  EXPECT_EQ(c->GetItemData(2).text(), "00");
  // An array of one element is no pair and leaves the item as it was, yet the answer is true: it
  // tells whether the position exists, not whether the value was used.
  EXPECT_TRUE(c->SetItem(2, Value::array({"csak egy"})));
  EXPECT_EQ(c->GetItem(2), "Hófehér");
  // A number is accepted here, unlike in InsItem: it is shown as the text "7", while the data
  // stays the number 7.
  EXPECT_TRUE(c->SetItem(3, 7));
  EXPECT_EQ(c->GetItem(3), "7");
  EXPECT_EQ(c->GetItemData(3).num(), 7);
  EXPECT_FALSE(c->SetItem(4, "x"));
  EXPECT_EQ(platformItems(*c), c->aDisplay);

  c->AddItem("Kék");  // 4 items
  // The items are now Szürke, Hófehér, 7 and Kék. Deleting the second moves the selected "7" from
  // 3 to 2, and the control falls back to item 1 instead of following it.
  c->SelectItem(3);
  c->DelItem(2);  // the selected item lay behind: the first is selected
  EXPECT_EQ(c->aDisplay, texts({"Szürke", "7", "Kék"}));
  EXPECT_EQ(c->GetSelected(), 1);
  c->SelectItem(2);
  c->DelItem(3);  // behind the selection: the selection stays
  EXPECT_EQ(c->GetSelected(), 2);
  // Position 0 and a text are no positions, so nothing is deleted.
  for (const Value& v : {Value(0), Value("1")}) c->DelItem(v);
  EXPECT_EQ(c->aDisplay.size(), 2u);
  EXPECT_EQ(platformItems(*c), c->aDisplay);
  // Leaving the argument out altogether is different from a bad one: it empties both arrays and
  // the platform's list.
  c->DelItem();
  EXPECT_TRUE(c->aDisplay.empty());
  EXPECT_TRUE(c->aData.empty());
  EXPECT_EQ(c->numItems(), 0);
}

TEST_F(ComboBox, ClearLeavesTheDefaultAndTheEditPart) {
  auto c = combo();
  // Selecting before create() stores 2 in nDefSelect, and Clear must leave that number standing
  // even though no item is left for it to point to.
  c->AddItem(colours()).SelectItem(2);
  c->create();
  c->Clear();
  EXPECT_EQ(c->aDisplay.size(), 0u);
  EXPECT_EQ(c->numItems(), 0);
  EXPECT_EQ(c->nDefSelect, 2);
  c->AddItem(Value::array({"A", "B"})).SelectItem(1);
  EXPECT_EQ(c->SleData(), "A");
  EXPECT_EQ(c->GetSelected(), 1);
}

TEST_F(ComboBox, SelectionBeforeCreateIsShownByCreate) {
  auto c = combo(3);
  c->AddItem(Value::array({"egy", "kettő", "három"}));
  c->SelectItem(2);
  // Without a window the selection is only noted in nDefSelect and nListPos; GetSelected answers 0
  // until there is a list to ask.
  EXPECT_EQ(c->nDefSelect, 2);
  EXPECT_EQ(c->nListPos, 2);
  EXPECT_EQ(c->GetSelected(), 0);
  c->create();
  EXPECT_EQ(c->SleData(), "kettő");
  // Out of range, or not a number: nothing changes; 0 on a created control neither.
  for (const Value& v : {Value(0), Value(4), Value("2")}) c->SelectItem(v);
  EXPECT_EQ(c->nListPos, 2);
  EXPECT_EQ(c->SleData(), "kettő");

  // With no selection asked for, create() settles on item 1. It does so for an empty list as well,
  // where nDefSelect is 1 but the edit part stays blank.
  auto first = combo(3);
  first->AddItem(Value::array({"egy", "kettő"}));
  first->create();
  EXPECT_EQ(first->nDefSelect, 1);
  EXPECT_EQ(first->SleData(), "egy");

  auto empty = combo(3);
  empty->create();
  EXPECT_EQ(empty->nDefSelect, 1);
  EXPECT_EQ(empty->SleData(), "");
  empty->create();  // a second Create does nothing
  EXPECT_EQ(empty->numItems(), 0);
}

TEST_F(ComboBox, EnableStateFontAndTransferType) {
  auto c = combo();
  EXPECT_TRUE(c->Disable());
  c->create();
  EXPECT_FALSE(c->isEnabled());
  EXPECT_TRUE(c->Enable());
  EXPECT_TRUE(c->isEnabled());
  // lEnable keeps the state noted before create(). Once the window exists, Enable acts on the
  // window and leaves the field alone.
  EXPECT_EQ(c->lEnable, false);

  // The constructor works on the caller's own array. A list that names a font stays as it is; one
  // without gets the default edit font appended, so none grows from one entry to two.
  Value own = Value::array({Value::array({15, "8.MS Sans Serif"})});
  combo(3, own);
  EXPECT_EQ(own.items().size(), 1u);
  Value none = Value::array({Value::array({3, 0})});
  combo(3, none);
  ASSERT_EQ(none.items().size(), 2u);
  EXPECT_EQ(none.items()[1].items()[1].text(), SETDEFAULTEDITFONT());
  // With no list given at all, the font entry is the only one.
  EXPECT_EQ(combo()->presParam().items().size(), 1u);

  // Each call answers the setting in force before it: 1 at first, then 2. The number 3 and the
  // text "1" are refused, so the setting is still 2 when the last call merely asks.
  EXPECT_EQ(c->TransferType(2), 1);
  EXPECT_EQ(c->TransferType(2), 2);
  EXPECT_EQ(c->TransferType(3), 2);
  EXPECT_EQ(c->TransferType("1"), 2);
  EXPECT_EQ(c->TransferType(), 2);
}

TEST_F(ComboBox, EditableSelectionMatchesTrimmedTextWithoutRegardToCase) {
  auto c = combo(2);
  c->AddItem(colours());
  c->create();
  // setData stands for the user's typing. The search trims the typed text and ignores case, so
  // item 2 is found, while GetSelectedString still gives the text with its blanks.
  c->setData(Value(" fekete "));
  EXPECT_EQ(c->GetSelected(), 2);
  EXPECT_EQ(c->GetSelectedData().text(), "1");
  EXPECT_EQ(c->GetSelectedString(), " fekete ");
  c->SetItem(2, Value::array({"Fekete ", "1"}));  // a display text with a trailing blank never matches
  EXPECT_EQ(c->GetSelected(), 0);
  // With no matching item the data falls back to the typed text, trimmed.
  EXPECT_EQ(c->GetSelectedData().text(), "fekete");

  auto list = combo(3);
  list->AddItem(colours());
  list->create();
  list->setData(Value::array());  // no list selection
  EXPECT_EQ(list->GetSelected(), 0);
  // ListData has one element even when nothing is selected, so its length can't be used to tell;
  // GetSelected can.
  EXPECT_EQ(list->ListData().items().size(), 1u);
}

TEST_F(ComboBox, SetDataByTextOrPositionUnderTransferTypeOne) {
  auto c = combo(3);
  c->AddItem(Value::array({"Alma", "Körte", "Szilva", "Barack", "Dió"}));
  c->create();
  // The answer is the search key, trimmed and in capitals, while the edit part shows the item in
  // the list's own spelling.
  EXPECT_EQ(c->SetData("körte  ").text(), "KÖRTE");
  EXPECT_EQ(c->nDefSelect, 2);
  EXPECT_EQ(c->SleData(), "Körte");
  EXPECT_EQ(c->GetData().text(), "Körte");
  // Under transfer type 1 a number is taken as a position, not as a text to look for.
  c->SetData(3);
  EXPECT_EQ(c->nDefSelect, 3);
  EXPECT_EQ(c->GetSelected(), 3);
  // Emptied first, so that the "C" found below must come from the two calls that follow. Positions
  // 0 and 99 miss the five items and leave item 3 selected, but the type is noted all the same.
  c->cValtype.clear();
  for (const Value& v : {Value(0), Value(99)}) c->SetData(v);
  EXPECT_EQ(c->nDefSelect, 3);
  EXPECT_EQ(c->cValtype, "C");
}

TEST_F(ComboBox, ValueInNoListShowsInTheEditFieldOfEveryStyle) {
  for (int style : {2, 3}) {
    SCOPED_TRACE(style);
    auto c = combo(style);
    // Type 2 looks the value up among the data of the items, here "0" and "1", so "42" finds
    // nothing.
    c->TransferType(2);
    c->AddItem(colours());
    c->create();
    c->SetData("42");
    EXPECT_EQ(c->SleData(), "42");
    // Both position fields fall to 0 although a text is visible; code that needs an item must not
    // judge by the edit part.
    EXPECT_EQ(c->nDefSelect, 0);
    EXPECT_EQ(c->nListPos, 0);
    EXPECT_EQ(c->cValtype, "C");
    // A drop-down list has nothing selected; an editable field keeps the typed text.
    EXPECT_EQ(c->GetData().text(), style == 3 ? "" : "42");
    // Set before the window exists, the value is not lost at Create.
    auto early = combo(style);
    early->TransferType(2);
    early->AddItem(colours());
    early->SetData("42");
    early->create();
    EXPECT_EQ(early->SleData(), "42");
    // The early value counts as the starting point, so showing it at Create is no change by the
    // user.
    EXPECT_FALSE(early->Changed());
  }
}

TEST_F(ComboBox, SetDataReportsChangesAsTheFormExpects) {
  auto c = combo(3);
  c->AddItem(Value::array({"a", "b", "c", "d"}));
  c->create();
  c->SetData(2);
  // Called only for its side effect: it throws away any report so far, so that the next check sees
  // the move from 2 to 4 alone.
  changeReported();
  c->SetData(4);  // from item 2 to item 4
  EXPECT_TRUE(changeReported());
  c->SetData(2, false);  // no report when told so
  EXPECT_FALSE(changeReported());

  auto fresh = combo(3);
  fresh->AddItem(Value::array({"a", "b", "c", "d"}));
  fresh->create();
  fresh->SetData(4);  // from no selection: no report
  EXPECT_FALSE(changeReported());
  // The third argument forces a report although item 4 is already set. Suspending the change state
  // is stronger and silences even a forced one.
  fresh->SetData(4, true, true);
  EXPECT_TRUE(changeReported());
  fresh->SuspendChangeState();
  fresh->SetData(1, true, true);
  EXPECT_FALSE(changeReported());

  // A free text in an editable field: the runtime's "=" decides (empty, or a beginning of
  // the new text, is no change).
  auto e = combo(2);
  e->create();
  struct Case {
    const char* before;
    const char* text;
    bool report;
  };
  for (const Case& k : {Case{"", "Kovács", false}, Case{"Kov", "Kovács", false}, Case{"Nagy", "Kovács", true}}) {
    // Plants the earlier text; the report this may raise is discarded before the call under test.
    e->setData(Value(k.before));
    changeReported();
    e->SetData(k.text);
    EXPECT_EQ(changeReported(), k.report) << k.before;
  }
}

TEST_F(ComboBox, SetDataWithoutValueReadsTheDataLink) {
  auto c = combo(3);
  c->AddItem(colours());
  c->create();
  c->SetData(2);
  // A call without a value answers what is shown now.
  EXPECT_EQ(c->SetData().text(), "Fekete");  // no link: nothing changes
  Value field = "Fehér";
  std::vector<Value> written;
  c->on.dataLink = [&](const Args& a) {
    if (a.count()) written.push_back(a[0]);
    return field;
  };
  changeReported();
  // Reading the link moves the control from "Fekete" to "Fehér", yet nothing is reported, since a
  // call without a value reports only when the second argument asks for it.
  c->SetData();
  EXPECT_EQ(c->SleData(), "Fehér");
  EXPECT_FALSE(changeReported());
  EXPECT_FALSE(c->on.dataLink);  // taken over by the control
  c->SetData({}, true);
  EXPECT_FALSE(changeReported());
  // The call before this one asked for a report but found the same text. Only the request and a
  // different field value together produce one.
  field = "Fekete";
  c->SetData({}, true);
  EXPECT_TRUE(changeReported());

  // GetValue only reads, while GetData also writes the value through the link, exactly once. The
  // link still answers although its public slot was emptied above.
  EXPECT_EQ(c->GetValue().text(), "Fekete");
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(c->GetData().text(), "Fekete");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].text(), "Fekete");
}

TEST_F(ComboBox, GetDataConvertsToTheTypeOfTheLastSetData) {
  auto c = combo(3);
  c->TransferType(2);
  c->AddItem(Value::array({Value::array({"egy", "1"}), Value::array({"kettő", "2024.03.01"}),
                           Value::array({"igen", "T"})}));
  c->create();
  EXPECT_TRUE(c->GetData().isText());  // no SetData yet: no conversion
  // The type of the value is remembered and applied to whatever is selected later: after a number
  // the data "1" comes back as 1.
  c->SetData(5.0);  // in no list: shown, and numbers come back
  c->SelectItem(1);
  EXPECT_EQ(c->GetData().num(), 1);
  // An empty date is enough, since only the type matters: the data "2024.03.01" of item 2 then
  // comes back as a date. In the same way false makes "T" come back as true.
  c->SetData(platform::Date());
  c->SelectItem(2);
  EXPECT_EQ(c->GetData().date(), platform::CTOD("2024.03.01"));
  c->SetData(false);
  c->SelectItem(3);
  EXPECT_TRUE(c->GetData().logical());
  c->SetData(5.0);
  // The number type is still in force, so an empty selection answers 0 and not an empty text.
  c->setData(Value::array());  // nothing selected: 0
  EXPECT_EQ(c->GetData().num(), 0);
}

TEST_F(ComboBox, ChangedComparesTheWholeEditText) {
  auto c = combo(3);
  c->AddItem(Value::array({"a", "b", "c"}));
  c->create();
  c->SetData(2);
  EXPECT_FALSE(c->Changed());
  // An array holding a position stands for a pick from the list, while a text stands for typing.
  // Undo brings back item 2, the value of the last SetData.
  c->setData(Value::array({3}));  // the user picks item 3
  EXPECT_TRUE(c->Changed());
  c->Undo();
  EXPECT_FALSE(c->Changed());

  auto e = combo(2);
  e->AddItem(Value::array({"Budapest", "Pécs"}));
  e->create();
  // Trailing blanks don't count, but a longer or shorter text does: "Kov" to "Kovács" is a change
  // here, although SetData reports none for the same two texts.
  struct Case {
    const char* set;
    const char* typed;
    bool changed;
  };
  for (const Case& k : {Case{"Kov", "Kovács", true}, Case{"", "Szabó", true}, Case{"Kovács", "Kovács  ", false},
                        Case{"Kovács", "Kovács", false}, Case{"Kovács", "Kov", true}}) {
    e->SetData(k.set);
    e->setData(Value(k.typed));
    EXPECT_EQ(e->Changed(), k.changed) << k.set << " -> " << k.typed;
  }
}

TEST_F(ComboBox, ValidateRunsTheBlockUnderTheHoldersSwitch) {
  auto c = combo();
  c->create();
  Calls calls;
  calls.result = false;
  EXPECT_TRUE(c->PostValidate(Args{calls.block()}).isNil());
  bool modeDuring = false;
  // Takes the place of the block set above, so a single call is recorded in the end. It keeps its
  // second argument and looks at the form's mode from inside, since that mode is on only while the
  // block runs.
  c->on.validate = Value::block([&](const Args& a) {
    calls.args.push_back(a[1]);
    modeDuring = form->ValidMode();
    return Value(false);
  });
  EXPECT_FALSE(c->Validate(true));
  EXPECT_TRUE(modeDuring);
  EXPECT_FALSE(form->ValidMode());
  ASSERT_EQ(calls.args.size(), 1u);
  EXPECT_TRUE(calls.args[0].logical());

  expectNothingValidated(*c, calls.args);

  // On a tab page the switch of the page's own holder counts as well.
  auto page = std::make_shared<testctl::TabPage>(area(), nullptr, gui::Point{200, 10}, gui::Size{180, 150});
  page->create();
  // The page, not the form's area, is the parent, which puts a second holder between the control
  // and the form.
  auto onPage = std::make_shared<kvComboBox>(page, nullptr, gui::Point{10, 10}, gui::Size{150, 100});
  onPage->create();
  Calls refuse;
  refuse.result = false;
  onPage->PostValidate(Args{refuse.block()});
  EXPECT_FALSE(onPage->Validate(true));
  // With the form's switch off the refusing block isn't asked and the control passes; the count
  // stays at 1, from the call before.
  form->SetValidation(false);
  EXPECT_TRUE(onPage->Validate(true));
  form->SetValidation(true);
  EXPECT_EQ(refuse.args.size(), 1u);
}

TEST_F(ComboBox, HidingKeepsTheProgramsMark) {
  auto c = combo();
  c->create();
  expectHiddenMark(*c);
}

TEST_F(ComboBox, KeysOfADropDownListGoToTheDialogOrThroughTheHotkeyBlock) {
  auto c = combo(3);
  c->AddItem(colours());
  c->create();
  std::vector<int> hotkeys, hooked;
  c->bInternalKeyboard = Value::block([&](const Args& a) {
    hotkeys.push_back(int(a[0].num()));
    return Value(a[0].num() == key::F(5));
  });
  c->XKeyboard(Args{Value::block([&](const Args& a) {
    hooked.push_back(int(a[0].num()));
    return Value();
  })});
  // In a drop-down list Esc and Alt with a letter go straight to the dialog; the hotkey block and
  // the hook don't see them.
  c->Keyboard(key::Esc);
  c->Keyboard(key::altChar('B'));
  EXPECT_EQ(form->keys, (std::vector<int>{key::Esc, key::altChar('B')}));
  EXPECT_TRUE(hotkeys.empty());
  c->Keyboard(key::F(5));  // taken by the dialog's hotkey block: no hook
  c->Keyboard(key::Down);
  EXPECT_EQ(hotkeys, (std::vector<int>{key::F(5), key::Down}));
  // F5 was answered with true and went no further; Down was answered with false and so reached the
  // hook too.
  EXPECT_EQ(hooked, (std::vector<int>{key::Down}));
  EXPECT_EQ(c->Lastkey(), key::Down);

  c->Keyboard(key::F(12));  // the selection key opens the list in every style
  EXPECT_TRUE(c->listBoxFocus());
  c->listBoxFocus(false);

  // The editable style takes the other route: Esc is offered to the hotkey block first and arrives
  // at the dialog only once the queue has run.
  auto e = combo(2);
  e->create();
  std::vector<int> editHotkeys;
  e->bInternalKeyboard = Value::block([&](const Args& a) {
    editHotkeys.push_back(int(a[0].num()));
    return Value(false);
  });
  // The form is shared with the first control, whose keys would otherwise still be in the list.
  form->keys.clear();
  e->Keyboard(key::Esc);
  EXPECT_EQ(editHotkeys, (std::vector<int>{key::Esc}));
  idle();
  // The platform's entry part has no use for Esc and passes it on to the dialog.
  EXPECT_EQ(form->keys, (std::vector<int>{key::Esc}));
}

TEST_F(ComboBox, EnterInAnEditableFieldSelectsTheTypedTextThenReachesTheDialog) {
  auto c = combo(2);
  c->AddItem(colours());
  c->create();
  Calls selected;
  c->on.itemSelected = selected.block();
  // Puts the text in without selecting an item; the report is cleared so that the one found below
  // belongs to Enter.
  c->setData(Value("Fekete"));
  changeReported();
  c->Keyboard(key::Enter);
  // Enter works through posted events, so position, block call and key may be read only after the
  // queue has run.
  idle();
  EXPECT_TRUE(changeReported());
  EXPECT_EQ(c->GetSelectedPos(), 2);
  EXPECT_EQ(selected.args.size(), 1u);
  EXPECT_EQ(form->keys, (std::vector<int>{key::Enter}));
  // Typing reports a change at once.
  c->Keyboard('x');
  EXPECT_TRUE(changeReported());
}

TEST_F(ComboBox, FocusEventsRunThePreBlockAndValidation) {
  auto c = combo();
  c->create();
  Calls pre, post;
  c->PreValidate(Args{pre.block()});
  c->PostValidate(Args{post.block()});
  c->handleEvent(ev::SetInputFocus, {}, {});
  ASSERT_EQ(pre.args.size(), 1u);
  // The block gets the control itself as its first argument.
  EXPECT_EQ(pre.args[0].object().get(), c.get());
  EXPECT_EQ(form->GetLastFocusCtrl(), c);
  c->handleEvent(ev::KillInputFocus, {}, {});
  EXPECT_EQ(post.args.size(), 1u);
  // Events before the window exists are dropped.
  auto early = combo();
  // The same counting block is bound to a control without a window, so a count still at 1 proves
  // that the event was dropped.
  early->PreValidate(Args{pre.block()});
  early->handleEvent(ev::SetInputFocus, {}, {});
  EXPECT_EQ(pre.args.size(), 1u);
  EXPECT_FALSE(early->SetFocus());
}

TEST_F(ComboBox, RightClickWithoutAnyMenuIsConsumed) {
  auto c = combo();
  c->create();
  EXPECT_TRUE(c->CallContextMenu(Value::array({5, 5})));
  // Having no parent, this control belongs to no dialog and leaves the click unused; the one on
  // the form answers true although no menu appears.
  auto outside = std::make_shared<kvComboBox>(nullptr);
  EXPECT_FALSE(outside->CallContextMenu(Value::array({5, 5})));
}

TEST_F(ComboBox, OwnContextMenuPopsUpAboveTheClick) {
  auto c = combo();
  c->create();
  auto menu = c->CreateContextMenu("Műveletek");
  EXPECT_TRUE(c->lContext);
  EXPECT_EQ(c->Menu(), menu);
  // The menu comes back as a general object; the cast gives access to the members of its own
  // class.
  auto* m = dynamic_cast<kvContextMenu*>(menu.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Title(), "");
  m->AddItem({}, 1, "Törlés");
  Value pos = Value::array({5, 30});
  EXPECT_TRUE(c->CallContextMenu(pos));
  // The position is changed in place: the height of the edit part is taken off, so the menu
  // doesn't start at the click itself.
  EXPECT_EQ(pos.items()[1].num(), 30 - c->SleSize().h);
  auto popup = asWindow(m->GetMenuBar());
  EXPECT_TRUE(popup->isVisible());
  // Hidden again, so that no open popup is left when the fixture is taken down.
  popup->hide();
}

TEST_F(ComboBox, TheDialogOffersItsHotkeysAndValidatesItsDataControls) {
  auto c = combo(3);
  c->AddItem(colours());
  auto b = std::make_shared<kvCheckBox>(area(), nullptr, gui::Point{10, 40}, gui::Size{120, 24});
  c->create();
  b->create();
  Calls hotkey;
  form->RegisterHotkey(key::F(5), hotkey.block());
  form->Show();  // collects the controls and hands them the hotkey block
  std::vector<int> hooked;
  c->XKeyboard(Args{Value::block([&](const Args& a) {
    hooked.push_back(int(a[0].num()));
    return Value();
  })});
  // One block registered at the form serves both controls: the count goes to 1 here and to 2 from
  // the check box, and the combo box's own hook stays unused.
  c->Keyboard(key::F(5));
  EXPECT_EQ(hotkey.args.size(), 1u);
  EXPECT_TRUE(hooked.empty());
  b->Keyboard(key::F(5));
  EXPECT_EQ(hotkey.args.size(), 2u);

  Calls refuse;
  refuse.result = false;
  b->PostValidate(Args{refuse.block()});
  platform::ObjectPtr failed;
  // A refusal makes the whole form fail, and the pointer names the control that refused.
  EXPECT_FALSE(form->ValidateAll(&failed));
  EXPECT_EQ(failed, b);
  // The refusing block is still bound; the form passes only because a box hidden this way is not
  // asked.
  b->Hide();  // hidden by the program: left out
  EXPECT_TRUE(form->ValidateAll(&failed));
}

TEST_F(ComboBox, AnswersByName) {
  auto c = combo();
  // Through the general pointer a call goes by method name, so these checks fail if a method is
  // missing from the class's table.
  const platform::ObjectPtr o = c;
  o->send("AddItem", Args{colours()});
  EXPECT_EQ(o->send("InsItem", Args{0, "x"}).num(), 0);
  EXPECT_TRUE(o->isDerivedFrom("kvParent"));
  EXPECT_TRUE(o->hasMethod("__sleData"));
  EXPECT_EQ(o->send("TransferType", Args{2}).num(), 1);
  // By name SetFocus answers nil, where the direct call on a control without a window gives false.
  EXPECT_TRUE(o->send("SetFocus").isNil());
  o->send("Tooltip", Args{"Szín"});
  EXPECT_EQ(o->send("Tooltip").text(), "Szín");
}

}  // namespace
