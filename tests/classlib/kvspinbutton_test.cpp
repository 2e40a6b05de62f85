/*
 * Checks kvSpinButton inside a control fixture, then the kvEdit mixin with no window at all.
 * spin() hands back a control that is not yet created, so a test can store range, value and enable
 * state first and see what create() makes of them. changeReported() tells which operations reach
 * the form, while a block used as data link shows when the value is written back.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/settings.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/sle/kvspinbutton.h"
#include "controls_fixture.h"
#include "platform/gui/keys.h"

using namespace vexa2;
using ctrltest::Calls;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

class SpinButton : public ctrltest::ControlTest {
 protected:
  std::shared_ptr<kvSpinButton> spin() {
    return std::make_shared<kvSpinButton>(area(), nullptr, gui::Point{10, 100}, gui::Size{80, 22});
  }
};

TEST_F(SpinButton, RangeValueAndEnableWaitForCreation) {
  auto s = spin();
  s->SetNumLimits(1, 99999);
  s->SetData(5);
  s->Disable();
  EXPECT_TRUE(s->Disable());
  s->create();
  EXPECT_EQ(s->getData(), 5);  // the last value stored wins
  EXPECT_FALSE(s->isEnabled());
  EXPECT_FALSE(s->Changed());
  s->SetNumLimits(Value("1"), 10);  // a bound that is no number: nothing
  EXPECT_EQ(s->aRange[1], 99999);
  // The default range {0, 0} is not applied and the value not shown.
  auto plain = spin();
  plain->SetData(7);
  plain->create();
  EXPECT_EQ(plain->getData(), 0);
}

TEST_F(SpinButton, SetDataReportsRealChangesAndTheLinkIsWrittenByGetDataOnly) {
  double var = 3;
  auto s = spin();
  s->SetNumLimits(0, 100);
  // One block serves both directions: called with an argument it writes var, without one it reads
  // it.
  s->dataLink = Value::block([&](const Args& a) {
    if (a.count() > 0) var = a[0].num();
    return Value(var);
  });
  s->create();
  EXPECT_EQ(s->SetData().num(), 3);  // re-read from the link
  EXPECT_FALSE(changeReported());
  s->SetData(3);
  EXPECT_FALSE(changeReported());
  s->SetData(7);
  EXPECT_TRUE(changeReported());
  EXPECT_TRUE(s->changed);
  s->SetData(8, false);
  EXPECT_FALSE(changeReported());
  s->setData(9);
  EXPECT_TRUE(s->Changed());
  EXPECT_EQ(s->GetValue().num(), 9);
  // The control has held 7, 8 and 9 by now and var still has its first value; GetData below is
  // what writes the 9 through the link.
  EXPECT_EQ(var, 3);
  s->GetData();
  EXPECT_EQ(var, 9);
  auto unlinked = spin();
  unlinked->SetNumLimits(1, 10);
  unlinked->create();
  EXPECT_EQ(unlinked->SetData(Value("x")).num(), 1);
}

TEST_F(SpinButton, KeysAndStepsNotifyTheFormAndTheFormBlockComesLast) {
  auto s = spin();
  s->SetNumLimits(0, 100);
  s->create();
  Calls formKeys;
  s->XKeyboard(Args{formKeys.block()});
  for (int k : {int('5'), key::Backspace, key::Delete, int(' ')}) {
    s->Keyboard(k);
    EXPECT_TRUE(changeReported()) << k;
  }
  s->Keyboard(key::Right);
  EXPECT_FALSE(changeReported());
  s->handleEvent(ev::SpinUp, 1, {});
  EXPECT_TRUE(changeReported());
  // Four editing keys and Right make five calls. SpinUp reported a change without passing through
  // this block, and Right passed through it without reporting one.
  EXPECT_EQ(formKeys.args.size(), 5u);
  s->XKeyboard(Args{Value()});
  EXPECT_TRUE(s->bXKeyboard.isNil());
}

TEST_F(SpinButton, ValidationRunsTheBlockWithTheFormWideSwitch) {
  auto s = spin();
  s->create();
  Calls post;
  s->PostValidate(Args{post.block()});
  post.result = false;
  EXPECT_FALSE(s->Validate(true));
  // The switch is global, so a value left on would leak into the next validation; it must read
  // false after Validate(true) too.
  EXPECT_FALSE(FORCEERRORFOCUS());
  EXPECT_TRUE(s->Validate(false) == false);
  EXPECT_FALSE(FORCEERRORFOCUS());  // cleared afterwards all the same
  expectNothingValidated(*s, post.args);
  expectHiddenMark(*s);
}

// ---------------------------------------------------------------- the edit mixin

TEST(kvEditMixin, AccessorsStoreOnlyWhatTheyAccept) {
  kvEdit e;
  e.Init();
  EXPECT_EQ(e.aFocusFrame, SETFRAMECOLOR());
  // A 5 is no logical value: the call only answers the current setting and leaves lForceFrame off.
  // The logical below is stored and turns lForceFrame on.
  const bool before = e.EnableFocusFrame(Value(5));
  EXPECT_EQ(e.lFocusFrame, before);
  EXPECT_FALSE(e.lForceFrame);
  e.EnableFocusFrame(Value(false));
  EXPECT_TRUE(e.lForceFrame);
  // Nil skips the first colour, 3 replaces the second. The result is a copy, so writing 99 into it
  // must not reach the mixin.
  auto copy = e.SetFocusFrame(Value(), Value(3));
  EXPECT_EQ(copy[1], 3);
  copy[0] = 99;
  EXPECT_NE(e.aFocusFrame[0], 99);
  const Value block = Value::block([](const Args&) { return Value(); });
  e.InternalKeyboard(block);
  // The second argument lets nil clear the block; HotkeyFocus below gets nil alone and keeps its
  // block.
  e.InternalKeyboard(Value(), true);
  EXPECT_TRUE(e.bInternalKeyboard.isNil());
  e.HotkeyFocus(block);
  e.HotkeyFocus(Value());
  EXPECT_TRUE(e.bHotkeyFocus.isBlock());
  e.NameID(Value("id"));
  e.NameID(Value());
  EXPECT_EQ(e.uNameID.text(), "id");
  // Lastkey answers the value held before the call: 0 first, then the 65 stored here.
  EXPECT_EQ(e.Lastkey(Value(65)), 0);
  EXPECT_EQ(e.Lastkey(Value("x")), 65);
}

}  // namespace
