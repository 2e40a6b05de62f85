/*
 * Drives one check box control through its value, data link, validation, keyboard, mouse and focus
 * paths, with fresh controls inside the fixture's form. Values go in through SetData and come back
 * through GetValue or GetData. What a change sets off travels as posted events, so the tests look
 * at the pending queue, or run idle() first and then ask changeReported() or count block calls. A
 * box lives in two phases, before and after create(), and several tests check whether a call made
 * in the first is kept or dropped.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/settings.h"
#include "classlib/controls/kvcheckbox.h"
#include "controls_fixture.h"
#include "fake_controls.h"
#include "platform/gui/keys.h"

using namespace vexa2;
using ctrltest::Calls;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

class CheckBox : public ctrltest::ControlTest {
 protected:
  // Leaves the window uncreated, so a test can act on the phase before create(); without a parent
  // the box goes into the form's area().
  std::shared_ptr<kvCheckBox> box(const gui::WindowPtr& parent = nullptr) {
    auto b = std::make_shared<kvCheckBox>(parent ? parent : area(), nullptr, gui::Point{20, 60}, gui::Size{120, 24});
    b->setCaption("~Aktív");
    return b;
  }
  std::shared_ptr<kvCheckBox> created() {
    auto b = box();
    b->create();
    return b;
  }
};

// A help link that counts how often it was asked to show its topic.
class HelpLink : public platform::Object {
  PLATFORM_CLASS();

 public:
  int shown = 0;
};
const platform::ClassInfo& HelpLink::staticClassInfo() {
  // The static registers the class once, at the first call. ShowHelpLink is bound by name, and the
  // cast to a reference would throw if the message reached an object of another class.
  static const platform::ClassInfo& info =
      platform::ClassDef("TestCheckHelpLink")
          .method("ShowHelpLink", platform::MessageFn([](platform::Object& o, const Args&) {
                    ++dynamic_cast<HelpLink&>(o).shown;
                    return Value();
                  }))
          .done();
  return info;
}

TEST_F(CheckBox, ValueSetBeforeCreateIsShownUnchangedAndSilently) {
  auto b = box();
  Calls selected;
  b->on.selected = selected.block();
  b->SetData("I");  // no logical: nothing kept
  EXPECT_TRUE(b->uPreSet.isNil());
  // The logical waits in uPreSet until create() takes it over. Afterwards the slot is nil again,
  // the value is shown, and neither the form nor the selected block has heard of it.
  b->SetData(true);
  b->create();
  idle();
  EXPECT_TRUE(b->GetValue());
  EXPECT_FALSE(b->Changed());
  EXPECT_TRUE(b->uPreSet.isNil());
  EXPECT_EQ(form->GetChangeState(), 0);
  EXPECT_TRUE(selected.args.empty());
}

TEST_F(CheckBox, SetDataOnACreatedBoxAnnouncesTheChangeThroughTheQueue) {
  auto b = created();
  Calls selected;
  b->on.selected = selected.block();
  b->SetData(true);
  EXPECT_TRUE(b->GetValue());
  EXPECT_TRUE(b->Changed());
  EXPECT_EQ(form->GetChangeState(), 0);  // not before the event loop has run
  idle();
  // Asking for the report also resets it, which is why the last check of this test can expect
  // false after two earlier reports.
  EXPECT_TRUE(changeReported());
  ASSERT_EQ(selected.args.size(), 1u);
  EXPECT_TRUE(selected.args[0].logical());

  b->SetData(false, false);  // shown, nothing posted
  EXPECT_FALSE(b->GetValue());
  b->SetData(false);  // the same value: nothing posted
  EXPECT_TRUE(gui::harness::pendingCodes().empty());
  b->SetData(false, true, true);  // announced anyway
  EXPECT_EQ(gui::harness::pendingCodes(), std::vector<int>{ev::Selected});
  idle();
  // One call came from the first SetData and one from the forced one; the two silent calls between
  // them added none.
  EXPECT_EQ(selected.args.size(), 2u);
  EXPECT_TRUE(changeReported());
  b->SuspendChangeState();
  b->SetData(true);
  idle();
  EXPECT_FALSE(changeReported());
}

TEST_F(CheckBox, DataLinkIsReadBySetDataAndWrittenOnlyByGetData) {
  auto b = created();
  EXPECT_FALSE(b->SetData().logical());  // no link: the shown value
  Value field = true;
  std::vector<Value> written;
  // The link is getter and setter in one: without an argument it gives the field, with one it
  // records the write. A write leaves field itself alone, so only written can show it.
  b->on.dataLink = [&](const Args& a) {
    if (a.count()) written.push_back(a[0]);
    return field;
  };
  EXPECT_TRUE(b->SetData().logical());
  EXPECT_TRUE(b->GetValue());
  EXPECT_TRUE(written.empty());
  EXPECT_TRUE(b->GetData());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(written[0].logical());
}

TEST_F(CheckBox, UpArrowSkipsTheValidationOfLeavingUnlessAskedFor) {
  auto b = created();
  Calls valid;
  b->PostValidate(Args{valid.block()});
  // Focus in, a key and focus out make one visit to the control; the last key decides whether
  // leaving it runs the block.
  b->handleEvent(ev::SetInputFocus, {}, {});
  b->handleEvent(ev::Keyboard, key::Up, {});
  b->handleEvent(ev::KillInputFocus, {}, {});
  EXPECT_TRUE(valid.args.empty());
  EXPECT_TRUE(b->Validate(true));  // the dialog's own validation still runs the block
  EXPECT_EQ(valid.args.size(), 1u);
  b->handleEvent(ev::SetInputFocus, {}, {});
  b->handleEvent(ev::Keyboard, key::Tab, {});
  b->handleEvent(ev::KillInputFocus, {}, {});
  EXPECT_EQ(valid.args.size(), 2u);
  EXPECT_TRUE(FORCEERRORFOCUS() == nullptr);  // cleared after the validation

  // The answer is the setting before the call, false, while the switch goes on. Leaving by Up now
  // validates too, taking the count from 2 to 3.
  EXPECT_FALSE(b->KeyUp_Validate(true));
  b->handleEvent(ev::SetInputFocus, {}, {});
  b->handleEvent(ev::Keyboard, key::Up, {});
  b->handleEvent(ev::KillInputFocus, {}, {});
  EXPECT_EQ(valid.args.size(), 3u);
}

TEST_F(CheckBox, ValidationPassesWhereNothingMayBeChecked) {
  auto b = created();
  Calls valid;
  valid.result = false;
  b->PostValidate(Args{valid.block()});
  // A refusal first proves that the block is wired up; only then does a passing Validate mean that
  // it was not asked.
  EXPECT_FALSE(b->Validate(true));
  expectNothingValidated(*b, valid.args);
}

TEST_F(CheckBox, EnableAndHiddenStateBeforeAndAfterCreate) {
  auto b = box();
  // Without a window the call is remembered, and create() applies it.
  EXPECT_TRUE(b->Disable());
  b->create();
  EXPECT_FALSE(b->isEnabled());
  auto e = box();
  EXPECT_TRUE(e->Enable());
  e->create();
  EXPECT_TRUE(e->isEnabled());

  expectHiddenMark(*e);
}

TEST_F(CheckBox, KeysGoToTheHotkeyBlockThenTheHelpOrThePlatformThenTheHook) {
  auto b = created();
  std::vector<int> hooked;
  b->XKeyboard(Args{Value::block([&](const Args& a) {
    hooked.push_back(int(a[0].num()));
    return Value();
  })});
  // A true answer means the key is taken, so F5 stops here while a blank goes on to the hook.
  b->bInternalKeyboard = Value::block([](const Args& a) { return Value(a[0].num() == key::F(5)); });
  b->Keyboard(key::F(5));
  EXPECT_TRUE(hooked.empty());
  b->Keyboard(' ');
  EXPECT_EQ(hooked, std::vector<int>{' '});
  EXPECT_EQ(b->Lastkey(), ' ');

  // Ctrl+F1 shows the help of a help link; the hook still runs.
  auto help = std::make_shared<HelpLink>();
  b->kvHelpLink = help;
  b->Keyboard(key::ctrl(key::F1));
  EXPECT_EQ(help->shown, 1);
  EXPECT_EQ(hooked.back(), key::ctrl(key::F1));

  // A block in the platform's keyboard slot becomes the hook at the next key event.
  Calls slot;
  b->on.keyboard = slot.block();
  b->handleEvent(ev::Keyboard, 'a', {});
  // The block moves out of the slot before the key is handled, so it already runs for this same
  // 'a', and just once.
  EXPECT_FALSE(b->on.keyboard);
  EXPECT_EQ(slot.args.size(), 1u);
  // A value that is no block leaves the hook as it was; nil removes it.
  b->XKeyboard(Args{5});
  EXPECT_TRUE(b->bXKeyboard.isBlock());
  b->XKeyboard(Args{Value()});
  EXPECT_TRUE(b->bXKeyboard.isNil());
}

TEST_F(CheckBox, RightClickGoesToTheDialogsAreaAtTheBoxPosition) {
  auto b = created();
  gui::REMOVEEVENT({});
  Value pos = Value::array({3, 4});
  b->handleEvent(ev::RbDown, pos, {});
  const auto pending = gui::pendingEvents();
  ASSERT_FALSE(pending.empty());
  EXPECT_EQ(pending.back().code, ev::RbDown);
  EXPECT_EQ(pending.back().target, form->ClientArea());
  // The caller's array is changed in place: the box stands at 20, 60, so 3, 4 becomes 23, 64.
  EXPECT_EQ(pos.items()[0].num(), 23);
  EXPECT_EQ(pos.items()[1].num(), 64);
}

TEST_F(CheckBox, JoinsItsGroupBoxAndReportsToggles) {
  auto group = std::make_shared<testctl::Group>(area(), nullptr, gui::Point{10, 10}, gui::Size{200, 150});
  group->create();
  auto b = box(group);
  b->create();
  ASSERT_EQ(group->items.size(), 1u);
  EXPECT_EQ(group->items[0].get(), b.get());
  // Set without posting, and the queue emptied after it, so that what is pending later can come
  // only from the toggle.
  b->SetData(true, false);
  gui::REMOVEEVENT({});
  b->handleEvent(ev::Selected, true, {});  // a toggle passes the value on to the group
  const auto pending = gui::pendingEvents();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].code, ev::Selected);
  EXPECT_EQ(pending[0].target, group);
  EXPECT_TRUE(pending[0].mp1.logical());
  EXPECT_EQ(pending[0].mp2.object().get(), b.get());
}

TEST_F(CheckBox, FocusGainRunsThePreBlockAndTellsTheDialog) {
  auto b = created();
  Calls pre;
  b->PreValidate(Args{pre.block()});
  b->handleEvent(ev::SetInputFocus, {}, {});
  ASSERT_EQ(pre.args.size(), 1u);
  EXPECT_EQ(form->GetLastFocusCtrl(), b);
  auto early = box();
  early->handleEvent(ev::SetInputFocus, {}, {});  // dropped before the window exists
  EXPECT_EQ(pre.args.size(), 1u);
  EXPECT_TRUE(platform::ObjectPtr(early)->send("HandleEvent", Args{ev::SetInputFocus}).isNil());
  // The message answers the setting before the call, true, and leaves the field false.
  EXPECT_TRUE(platform::ObjectPtr(b)->send("AutoAccelerator", Args{false}).logical());
  EXPECT_FALSE(b->lAutoShortcut);
}

}  // namespace
