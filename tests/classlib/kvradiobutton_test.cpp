/*
 * Checks radio buttons, check boxes and three-state boxes, both alone and as items of a setting
 * group. Options builds a group and its items without creating them, so a test can preset states
 * before createAll makes the windows. Selections travel as posted events: a test that counts them
 * looks before idle(), and one that expects the group or form to have reacted looks after it.
 * Positions in a group start at 1, and 0 means that nothing is selected.
 */
#include <gtest/gtest.h>

#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/controls/kv3state.h"
#include "classlib/controls/kvcheckbox.h"
#include "controls_fixture.h"
#include "platform/gui/keys.h"

using namespace vexa2;
using ctrltest::Calls;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;

namespace {

// Counts without taking anything from the queue, so repeated calls in one test see a running
// total.
int pendingSelections(const platform::ObjectPtr& target) {
  int n = 0;
  for (const auto& e : gui::pendingEvents())
    if (e.code == ev::Selected && e.target == target) ++n;
  return n;
}

Value positions(std::initializer_list<int> p) {
  Value out = Value::array();
  for (int i : p) out.items().push_back(i);
  return out;
}

class Options : public ctrltest::ControlTest {
 protected:
  std::shared_ptr<kvSettingGroup> group() {
    auto g = std::make_shared<kvSettingGroup>(area(), nullptr, gui::Point{20, 60}, gui::Size{200, 200});
    g->setCaption("Sorrend");
    return g;
  }
  template <class C>
  std::vector<std::shared_ptr<C>> items(const std::shared_ptr<kvSettingGroup>& g, int n) {
    std::vector<std::shared_ptr<C>> out;
    for (int i = 0; i < n; ++i) {
      // The y coordinate falls by 30 per item: four items stand at 150, 120, 90 and 60.
      out.push_back(std::make_shared<C>(g, nullptr, gui::Point{10, 150.0 - 30 * i}, gui::Size{150, 24}));
      // The ampersand marks the hot key, so the third item answers to Alt+C, which the key test
      // uses.
      out.back()->setCaption("&" + std::string(1, char('A' + i)) + "-tétel");
    }
    return out;
  }
  template <class C>
  void createAll(const std::shared_ptr<kvSettingGroup>& g, const std::vector<std::shared_ptr<C>>& all) {
    // The group is the items' parent and is created first; idle() then lets the events posted
    // meanwhile arrive.
    g->Create();
    for (auto& i : all) i->create();
    idle();
  }
};

TEST_F(Options, RadioStateSetBeforeCreateIsAppliedSilently) {
  auto b = std::make_shared<kvRadiobutton>(area(), nullptr, gui::Point{20, 60}, gui::Size{120, 24});
  b->SetData(true);
  b->SetData(false);  // the last call wins
  // A text is no state: the button still comes up off.
  b->SetData(Value("x"));
  b->create();
  EXPECT_FALSE(b->GetValue());
  // The preset is used up by create().
  EXPECT_TRUE(b->uPreSet.isNil());
  auto c = std::make_shared<kvRadiobutton>(area(), nullptr, gui::Point{20, 100}, gui::Size{120, 24});
  c->SetData(true);
  // Before create() there is nothing to focus, so null comes back.
  EXPECT_EQ(c->SetFocus(), nullptr);
  c->create();
  EXPECT_TRUE(c->GetValue());
  // Applying a preset marks the button as changed, but posts nothing.
  EXPECT_TRUE(c->changed);
  EXPECT_EQ(pendingSelections(c), 0);
}

TEST_F(Options, RadioSetDataPostsASelectionOnlyForAChange) {
  auto b = std::make_shared<kvRadiobutton>(area(), nullptr, gui::Point{20, 60}, gui::Size{120, 24});
  b->create();
  // The button is off already, so this is no change.
  b->SetData(false);
  EXPECT_EQ(pendingSelections(b), 0);
  b->SetData(true);
  EXPECT_EQ(pendingSelections(b), 1);
  // The state stays true; the third argument alone brings the count from 1 to 2.
  b->SetData(true, Value(), true);  // forced
  EXPECT_EQ(pendingSelections(b), 2);
  // Here the state does change, but the second argument holds the event back, so the count stays
  // 2.
  b->SetData(false, false);  // no post
  EXPECT_EQ(pendingSelections(b), 2);
  EXPECT_FALSE(b->GetValue());
  idle();
  EXPECT_TRUE(changeReported());
  // A non-logical value reloads through the data link.
  b->on.dataLink = Value::block([](const Args& a) { return a.count() ? a[0] : Value(true); });
  // Called without an argument the link answers true, and that becomes the result.
  EXPECT_TRUE(b->SetData(Value()).logicalOr(false));
}

TEST_F(Options, RadioValidationKeysAndHiddenMark) {
  auto b = std::make_shared<kvRadiobutton>(area(), nullptr, gui::Point{20, 60}, gui::Size{120, 24});
  b->create();
  Calls post;
  post.result = false;
  b->PostValidate(Args{post.block()});
  EXPECT_FALSE(b->Validate(true));
  expectNothingValidated(*b, post.args);
  expectHiddenMark(*b);
  Calls keys;
  b->XKeyboard(Args{keys.block()});
  // This block sees a key first and consumes it by returning true, so of q and w only w reaches
  // the XKeyboard block.
  b->InternalKeyboard(Value::block([](const Args& a) { return Value(a[0].numOr(0) == 'q'); }));
  b->Keyboard('q');
  b->Keyboard('w');
  ASSERT_EQ(keys.args.size(), 1u);
  EXPECT_EQ(keys.args[0].numOr(0), 'w');
  // Passing nil hands back the block set before and clears it, so the next call finds nil.
  EXPECT_EQ(b->XKeyboard(Args{Value()}).isBlock(), true);
  EXPECT_TRUE(b->XKeyboard(Args{}).isNil());
}

TEST_F(Options, RadioGroupSelectsOneItem) {
  auto g = group();
  auto radios = items<kvRadiobutton>(g, 4);
  EXPECT_EQ(g->GetItemCount(), 4);  // joined from their Init
  radios[0]->selection = true;
  createAll(g, radios);
  EXPECT_EQ(g->GetItemCount(), 4);  // and only once
  EXPECT_EQ(g->GetSelectedItem(), 1);
  EXPECT_TRUE(g->GetData().items()[0].numOr(0) == 1);
  EXPECT_EQ(g->SelectItem(Value(3)).num(), 3);
  EXPECT_EQ(g->GetSelectedItems(), std::vector<int>{3});
  EXPECT_EQ(g->GetCurrentPos(), 3);
  EXPECT_EQ(g->SelectItem(Value(3), false), 3);  // a radio is not switched off
  // Positions 0 and 5 lie outside 1 to 4; the selection stays and its position, 3, is returned.
  EXPECT_EQ(g->SelectItem(Value(0)).num(), 3);
  EXPECT_EQ(g->SelectItem(Value(5)).num(), 3);
  // An item can be named by its object too: radios[1] is position 2.
  g->SelectItem(Value(radios[1]));
  EXPECT_EQ(g->GetSelectedItem(), 2);
  // Undo returns to the selection before the first change.
  g->Undo();
  // The selection went from 1 to 3 to 2, and one Undo skips the 3.
  EXPECT_EQ(g->GetSelectedItems(), std::vector<int>{1});
  EXPECT_EQ(g->SetData(positions({2})).num(), 2);  // an array selects nothing
  EXPECT_EQ(g->GetSelectedItem(), 1);
  // A check box presented to a radio group is left out.
  auto stray = std::make_shared<kvCheckBox>(g, nullptr, gui::Point{10, 10}, gui::Size{100, 24});
  stray->create();
  EXPECT_EQ(g->GetItemCount(), 4);
  EXPECT_TRUE(stray->tabStop);
}

TEST_F(Options, CheckAndThreeStateGroupsHoldAnyNumber) {
  auto g = group();
  auto boxes = items<kvCheckBox>(g, 4);
  EXPECT_EQ(g->GetItemCount(), 4);  // check boxes join from their Init too
  {
    auto gone = std::make_shared<kvCheckBox>(g, nullptr, gui::Point{}, gui::Size{10, 10});
  }  // made and dropped before the group took it: nothing dangles
  createAll(g, boxes);
  ASSERT_EQ(g->GetItemCount(), 4);
  g->SelectItem(Value(1));
  // Unlike in a radio group, selecting a second box keeps the first.
  g->SelectItem(Value(3));
  EXPECT_EQ(g->GetSelectedItems(), (std::vector<int>{1, 3}));
  // With false the box is switched off, and the result is still its position.
  EXPECT_EQ(g->SelectItem(Value(3), false), 3);
  EXPECT_EQ(g->GetSelectedItems(), std::vector<int>{1});

  auto t = group();
  auto states = items<kv3State>(t, 3);
  createAll(t, states);
  ASSERT_EQ(t->GetItemCount(), 3);
  t->SelectItem(Value(2));
  // The second argument is the state to set. GetSelectedItems lists items in state 1 unless told
  // another, so item 3 appears only when 2 is asked for.
  t->SelectItem(Value(3), 2);
  EXPECT_EQ(t->GetSelectedItems(), std::vector<int>{2});
  EXPECT_EQ(t->GetSelectedItems(2), std::vector<int>{3});
}

TEST_F(Options, MovingThroughARadioGroupByKeySelects) {
  auto g = group();
  auto radios = items<kvRadiobutton>(g, 3);
  radios[0]->selection = true;
  createAll(g, radios);
  radios[0]->SetFocus();
  idle();
  // Down moves from the focused first item to the second, and in a radio group that move selects
  // as well.
  g->Keyboard(gui::key::Down);
  idle();
  EXPECT_EQ(g->GetSelectedItem(), 2);
  EXPECT_TRUE(radios[1]->hasInputFocus());
  g->Keyboard(gui::key::altChar('C'));  // the hot key of "&C-tétel" only focuses its item
  idle();
  EXPECT_EQ(g->GetCurrentPos(), 3);
  EXPECT_EQ(g->GetSelectedItem(), 2);
  EXPECT_TRUE(radios[2]->hasInputFocus());
}

TEST_F(Options, SelectingBeforeCreateSetsTheInitialState) {
  auto g = group();
  auto radios = items<kvRadiobutton>(g, 3);
  // Kept in aStartSelected until creation applies it, which empties the list and does not count as
  // a change.
  g->SetData(Value(2));
  EXPECT_EQ(g->GetCurrentPos(), 2);
  EXPECT_FALSE(g->Changed());
  createAll(g, radios);
  EXPECT_EQ(g->GetSelectedItem(), 2);
  EXPECT_TRUE(g->aStartSelected.empty());
  g->Undo();  // nothing recorded: every item off
  EXPECT_EQ(g->GetSelectedItem(), 0);
}

TEST_F(Options, FirstPaintSelectsAnEnabledItem) {
  auto g = group();
  auto radios = items<kvRadiobutton>(g, 3);
  radios[0]->selection = true;
  radios[0]->Disable();
  createAll(g, radios);
  // The selected item 1 is disabled, so the first paint moves the selection to item 2.
  g->handleEvent(ev::Paint, Value::array({0, 0, 10, 10}), {});  // shown: the first paint is done
  EXPECT_EQ(g->GetSelectedItem(), 2);
  EXPECT_TRUE(g->built());
}

TEST_F(Options, GroupValidationAndItemsBeyondTheRange) {
  auto g = group();
  EXPECT_TRUE(g->GetItem(Value(1)).isObject());  // the null object of an empty group
  EXPECT_TRUE(g->GetItem(Value(1)).object()->isDerivedFrom("Null"));
  auto radios = items<kvRadiobutton>(g, 2);
  createAll(g, radios);
  // Position 0 gives nil once the group has items, not the null object.
  EXPECT_TRUE(g->GetItem(Value(0)).isNil());
  Calls post;
  post.result = false;
  EXPECT_TRUE(g->PostValidate(post.block()).isNil());
  EXPECT_FALSE(g->Validate(true));
  form->SetValidation(false);
  EXPECT_TRUE(g->Validate(true));
  form->SetValidation(true);
  g->Hide();
  EXPECT_TRUE(g->Validate(true));
  // The block ran for the first Validate alone; with the form's validation off or the group hidden
  // it is not asked.
  EXPECT_EQ(post.args.size(), 1u);
  // The argument sets the flag while the call returns its earlier value, hence false here and true
  // on the next read.
  EXPECT_TRUE(g->Changed(true) == false);
  EXPECT_TRUE(g->Changed());
}

TEST_F(Options, ASelectionOfAnItemReachesTheGroupAndTheDialog) {
  auto g = group();
  auto radios = items<kvRadiobutton>(g, 2);
  Calls selected;
  g->on.selected = selected.block();
  createAll(g, radios);
  radios[1]->SetData(true);
  idle();
  ASSERT_EQ(selected.args.size(), 1u);
  EXPECT_TRUE(selected.args[0].logicalOr(false));
  EXPECT_TRUE(changeReported());
  // A right click on a radio button opens where the form's menu would: posted to the form.
  gui::REMOVEEVENT({});
  auto lone = std::make_shared<kvRadiobutton>(area(), nullptr, gui::Point{40, 100}, gui::Size{120, 24});
  lone->create();
  lone->handleEvent(ev::RbDown, Value::array({5, 3}), {});
  const auto pending = gui::pendingEvents();
  ASSERT_FALSE(pending.empty());
  EXPECT_EQ(pending.back().code, ev::RbDown);
  // The button stands at 40, 100 and the click at 5, 3 within it: the posted point, 45 and 103, is
  // in the parent's coordinates.
  EXPECT_EQ(pending.back().mp1.items()[0].numOr(0), 45);
  EXPECT_EQ(pending.back().mp1.items()[1].numOr(0), 103);
}

}  // namespace
