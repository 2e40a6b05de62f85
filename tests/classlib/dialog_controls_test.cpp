// What controls use of the dialog: the first show's control collection and client area,
// single registration, the hotkey table behind every control's keys, the key chain, focus
// helpers, validation and the change state.

#include <gtest/gtest.h>

#include "classlib/appwin/kvapp.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvstatic.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "fake_controls.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

using testctl::Field;
using testctl::Group;

// The activity object of a hotkey table.
class Timer : public Object {
  PLATFORM_CLASS();

 public:
  int ticks = 0;
};
const platform::ClassInfo& Timer::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestTimer")
          .method("TimeDispatch", platform::MessageFn([](Object& o, const Args&) {
                    ++dynamic_cast<Timer&>(o).ticks;
                    return Value();
                  }))
          .done();
  return info;
}

class DialogControls : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{400, 300});
    d->create();
  }
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> w) {
    w->create();
    return w;
  }
  std::shared_ptr<Field> field(gui::Point pos) { return add(std::make_shared<Field>(d->drawingArea(), pos)); }
  std::shared_ptr<kvStatic> text(gui::Point pos) {
    return add(std::make_shared<kvStatic>(d->drawingArea(), nullptr, pos, gui::Size{60, 20}));
  }
  std::vector<int> closes() {
    std::vector<int> out;
    for (const auto& e : gui::pendingEvents())
      if (e.code == ev::Close && e.target == ObjectPtr(d)) out.push_back(e.code);
    return out;
  }
  std::shared_ptr<kvDialog> d;
};
}  // namespace

TEST_F(DialogControls, FirstShowCollectsTheControlsInCreationOrder) {
  auto label = text({10, 200});
  auto f1 = field({80, 200});
  auto button = add(std::make_shared<gui::VygPushButton>(d->drawingArea(), nullptr, gui::Point{10, 10},
                                                         gui::Size{80, 24}));
  auto f2 = field({80, 170});
  d->RegisterAppendControl(Value(f2));  // before the scan: flagged when the scan meets it
  d->Show();
  EXPECT_EQ(d->GetAllControls(), (std::vector<ObjectPtr>{label, f1, button, f2}));
  EXPECT_EQ(d->GetEditControls(), (std::vector<ObjectPtr>{f1}));
  EXPECT_EQ(d->GetEditControls(true), (std::vector<ObjectPtr>{f1, f2}));
  EXPECT_EQ(d->GetAppendControls(), (std::vector<ObjectPtr>{f2}));
  // The controls moved into the client area, keep the dialog as parent and got the block.
  EXPECT_TRUE(d->ClientArea()->isDerivedFrom("kvClientArea"));
  EXPECT_EQ(f1->parent(), d->ClientArea());
  EXPECT_EQ(f1->GetParent(), d);
  EXPECT_TRUE(f1->bInternalKeyboard.isBlock());
  EXPECT_EQ(d->GetFirstEditCtrl(), f1);
  f1->disable();
  EXPECT_EQ(d->GetFirstEditCtrl(), button);  // the append field is passed over
  // Default button: only a push button is taken.
  EXPECT_EQ(d->DefaultButton(Value(button)), nullptr);
  EXPECT_EQ(d->DefaultButton(Value(label)), button);
  EXPECT_EQ(d->DefaultButton(), button);
  // A later Show neither rescans nor makes a second client area.
  auto area = d->ClientArea();
  d->Show();
  EXPECT_EQ(d->ClientArea(), area);
  EXPECT_EQ(d->GetAllControls().size(), 4u);
}

TEST_F(DialogControls, ControlsBeyondTheAreaAskForScrollBars) {
  field({380, 10});  // reaches 60 beyond the drawing area's width
  d->Show();
  const auto area = d->drawingArea()->currentSize();
  EXPECT_EQ(d->ClientArea()->currentSize(), (gui::Size{460 + 15, area.h}));
  int scrolls = 0;
  for (const auto& e : gui::pendingEvents())
    if (e.code == kvDialog::EvScrollMode && e.mp1.logicalOr(false)) ++scrolls;
  EXPECT_EQ(scrolls, 1);
}

TEST_F(DialogControls, SingleRegistrationAndRemoval) {
  d->Show();
  auto late = add(std::make_shared<Field>(d->ClientArea(), gui::Point{10, 100}));
  EXPECT_TRUE(late->bInternalKeyboard.isNil());  // made after the first show: in no list
  d->RegisterControl(late);
  d->RegisterControl(late);
  EXPECT_EQ(d->GetAllControls(), (std::vector<ObjectPtr>{late}));
  EXPECT_EQ(d->GetEditControls(), (std::vector<ObjectPtr>{late}));
  EXPECT_TRUE(late->bInternalKeyboard.isBlock());

  auto notCreated = std::make_shared<Field>(d->ClientArea(), gui::Point{10, 60});
  d->DelChild(notCreated);  // not created: nothing changes
  d->DelChild(late);
  EXPECT_TRUE(d->GetAllControls().empty());
  EXPECT_TRUE(d->GetEditControls(true).empty());
  EXPECT_FALSE(late->isVisible());
}

TEST_F(DialogControls, HotkeysBehindEveryControl) {
  auto f = field({10, 10});
  d->Show();
  std::vector<std::pair<ObjectPtr, ObjectPtr>> calls;
  auto record = Value::block([&](const Args& a) {
    calls.emplace_back(a[0].isObject() ? a[0].object() : nullptr, a[1].isObject() ? a[1].object() : nullptr);
    return Value();
  });
  const int f5 = key::F(5);
  d->RegisterHotkey(f5, record);
  // The field's own key handling asks the dialog first through its block.
  EXPECT_TRUE(f->offerInternalKeyboard(f5, f));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::pair<ObjectPtr, ObjectPtr>{d, f}));
  EXPECT_FALSE(f->offerInternalKeyboard(f5 + 1, f));

  d->SuspendHotkey(f5);
  EXPECT_FALSE(d->EvalDlgHotkey(f5, f));
  d->RegisterHotkey(f5, record);  // registering again re-arms it, one entry only
  EXPECT_TRUE(d->EvalDlgHotkey(f5, f));
  d->SuspendHotkey();
  EXPECT_FALSE(d->EvalDlgHotkey(f5, f));
  d->ResetHotkey();
  EXPECT_TRUE(d->EvalDlgHotkey(f5, f));
  d->UnregisterHotkey(f5);
  EXPECT_FALSE(d->EvalDlgHotkey(f5, f));

  // The activity block sees every key; key 0 names its entry.
  auto timer = std::make_shared<Timer>();
  d->SetTimerHotkey(timer);
  EXPECT_FALSE(d->EvalDlgHotkey('x', f));
  EXPECT_EQ(timer->ticks, 1);
  EXPECT_TRUE(d->EvalDlgHotkey(0, f));
  EXPECT_EQ(timer->ticks, 3);
  d->UnregisterHotkey();
  EXPECT_FALSE(d->EvalDlgHotkey('y', f));
  EXPECT_EQ(timer->ticks, 4);
}

TEST_F(DialogControls, ModelessDialogOffersKeysToTheApplicationWindow) {
  auto app = newApp({0, 0}, {640, 480});
  app->create();
  std::vector<Value> got;
  app->RegisterHotkey(key::F(10), Value::block([&](const Args& a) {
    got = {a[0], a[1]};
    return Value();
  }));
  auto f = field({10, 10});
  d->Show();
  EXPECT_TRUE(f->offerInternalKeyboard(key::F(10), f));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].object(), ObjectPtr(app));
  EXPECT_TRUE(got[1].isNil());  // the control is not passed on
}

TEST_F(DialogControls, KeyChainCloseKeysAndFormBlock) {
  d->Show();
  std::vector<int> formKeys;
  d->XKeyboard(Value::block([&](const Args& a) {
    EXPECT_TRUE(a[1].isNil());
    EXPECT_EQ(a[2].object(), ObjectPtr(d));
    formKeys.push_back(int(a[0].num()));
    return Value();
  }));
  d->keyboard(key::Esc);
  EXPECT_EQ(closes().size(), 1u);
  gui::REMOVEEVENT({});
  d->EnableESCkey(false);
  d->keyboard(key::Esc);  // reaches the base handling and the form's block
  EXPECT_TRUE(closes().empty());
  EXPECT_EQ(formKeys, (std::vector<int>{key::Esc}));
  d->keyboard(key::CtrlF4);
  EXPECT_EQ(closes().size(), 1u);
  gui::REMOVEEVENT({});
  d->closeEnabled = false;
  d->keyboard(key::CtrlF4);  // only re-arms
  EXPECT_TRUE(closes().empty());
  d->keyboard(key::CtrlF4);
  EXPECT_EQ(closes().size(), 1u);
  gui::REMOVEEVENT({});

  d->RegisterHotkey('q', Value::block([](const Args&) { return Value(); }));
  d->keyboard('q');  // a hotkey consumes it
  EXPECT_EQ(formKeys.size(), 1u);
  EXPECT_TRUE(d->XKeyboard(Value(), true).isBlock());  // one NIL clears
  EXPECT_TRUE(d->XKeyboard().isNil());

  // A block put into the platform's keyboard slot moves into the form's block.
  d->on.keyboard = Value::block([&](const Args& a) {
    formKeys.push_back(-int(a[0].num()));
    return Value();
  });
  d->handleEvent(ev::Keyboard, 'z', {});
  EXPECT_FALSE(bool(d->on.keyboard));
  EXPECT_EQ(formKeys.back(), -'z');
}

TEST_F(DialogControls, FocusMemory) {
  auto f1 = field({10, 100});
  auto f2 = field({10, 60});
  auto group = add(std::make_shared<Group>(d->drawingArea(), nullptr, gui::Point{200, 10}, gui::Size{150, 100}));
  auto member = add(std::make_shared<Field>(group, gui::Point{10, 10}));
  EXPECT_EQ(d->GetLastFocusCtrl(), d);
  d->GetEditControls();  // a lazy scan fills the lists before the first show
  d->SetFocusTo();       // before the first show: records the first focus control
  EXPECT_EQ(d->GetLastFocusCtrl(), f1);
  d->SetLastFocusCtrl(Value(member));
  EXPECT_EQ(d->GetLastFocusCtrl(), group);
  d->Show();
  d->SetFocusTo(Value(f2));
  EXPECT_EQ(d->GetLastFocusCtrl(), f2);
  d->SetFirstFocusCtrl(Value(f2));
  EXPECT_EQ(d->GetFirstFocusCtrl(), f2);
  f2->disable();
  EXPECT_EQ(d->GetFirstFocusCtrl(), f1);
  f2->enable();
  f2->destroy();
  EXPECT_EQ(d->GetLastFocusCtrl(), d);  // a destroyed control is forgotten

  std::shared_ptr<kvDialog> notCreated = std::make_shared<kvDialog>();
  EXPECT_EQ(notCreated->SetFocusTo(Value(f1)), nullptr);
  EXPECT_EQ(notCreated->SetFocus(), nullptr);
}

TEST_F(DialogControls, ValidateAllStopsAtTheFirstFailure) {
  EXPECT_TRUE(d->ValidateAll());
  EXPECT_FALSE(d->ValidMode());
  auto off = field({10, 200});
  auto bad1 = field({10, 150});
  auto bad2 = field({10, 100});
  d->Show();
  off->valid = bad1->valid = bad2->valid = false;
  off->disable();
  ObjectPtr failed;
  EXPECT_FALSE(d->ValidateAll(&failed));
  EXPECT_EQ(failed, bad1);
  EXPECT_EQ(off->validated, 0);
  EXPECT_EQ(bad2->validated, 0);
  EXPECT_FALSE(d->ValidMode());
  d->ValidMode(true);
  d->ValidateAll(&failed);
  EXPECT_TRUE(d->ValidMode());  // a nested call leaves it on
  EXPECT_TRUE(d->SetValidation(false));
  EXPECT_FALSE(d->SetValidation());
}

TEST_F(DialogControls, ChangeState) {
  std::vector<double> seen;
  d->ChangeState(Value::block([&](const Args& a) {
    EXPECT_EQ(a[0].object(), ObjectPtr(d));
    seen.push_back(a[1].num());
    return Value();
  }));
  EXPECT_TRUE(d->ChangeState(Value()).isBlock());  // NIL keeps the block
  struct Case {
    Value request, force;
    double before, after;
    std::vector<double> blockSees;
  } cases[] = {
      {1, {}, 0, 2, {2}},  {1, {}, 2, 2, {}},          {3, {}, 2, 3, {3}},   {1, {}, 3, 4, {4}},
      {1, {}, 4, 4, {}},   {5, {}, 4, 5, {5}},         {1, {}, 5, 5, {}},    {0, {}, 5, 0, {0}},
      {0, true, 0, 0, {0}}, {"1", {}, 0, 0, {}},
  };
  for (const auto& c : cases) {
    seen.clear();
    EXPECT_EQ(d->SetChangeState(c.request, c.force), c.before);
    EXPECT_EQ(d->GetChangeState(), c.after);
    EXPECT_EQ(seen, c.blockSees);
  }
  d->SuspendChangeState();
  EXPECT_EQ(d->SetChangeState(2), 0);
  EXPECT_EQ(d->GetChangeState(), 0);
  d->ResetChangeState();
  d->lDlgReadOnly = true;
  seen.clear();
  d->SetChangeState(0);
  EXPECT_EQ(d->GetChangeState(), 5);
  d->SetChangeState(0);  // the block sees the request, the state stays read-only
  EXPECT_EQ(seen, (std::vector<double>{0}));
  EXPECT_EQ(d->GetChangeState(), 5);
}
