// What controls use of the dialog: the first show's control collection and client area,
// single registration, the hotkey table behind every control's keys, the key chain, focus
// helpers, validation and the change state.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "classlib/appsvc/settings.h"
#include "classlib/appwin/kvapp.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/errorsys.h"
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
  // The macro declares the staticClassInfo member that is defined right after the class. A class
  // that carries the macro but lacks that definition does not link.
  PLATFORM_CLASS();

 public:
  // Counts the runs of TimeDispatch. The hotkey test reads it to tell how often one key made the
  // dialog call the activity object.
  int ticks = 0;
};
// The local static registers the class on the first call, and later calls return the same entry.
const platform::ClassInfo& Timer::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestTimer")
          .method("TimeDispatch", platform::MessageFn([](Object& o, const Args&) {
                    // The cast is to a reference, so a message sent to an object of another class
                    // throws std::bad_cast instead of counting in the wrong place.
                    ++dynamic_cast<Timer&>(o).ticks;
                    return Value();
                  }))
          .done();
  return info;
}

// An entry field as the first show sees it: it loads its value on setData; one of them
// fails with a runtime error.
class Sle : public gui::VygSLE {
  PLATFORM_CLASS();

 public:
  using VygSLE::VygSLE;
  // Makes setData raise before loads is counted, so a failed load leaves loads at 0.
  bool fails = false;
  int loads = 0;
  // Enabled state sampled inside setData. It shows whether a disabled field is enabled for the
  // time of its load.
  bool enabledWhileLoading = false;
};
const platform::ClassInfo& Sle::staticClassInfo() {
  // The registered name is kvSLE, not the C++ name Sle, and the class takes over the VygSLE
  // messages with its own setData on top.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvSLE", {&gui::VygSLE::staticClassInfo()})
          .method("setData", platform::MessageFn([](Object& o, const Args& a) {
                    auto& f = dynamic_cast<Sle&>(o);
                    EXPECT_TRUE(a[0].isNil());
                    // The fallback is true, so an argument that is not a logical fails here as
                    // well; an explicit false is required.
                    EXPECT_FALSE(a[1].logicalOr(true));
                    // Sampled ahead of the possible raise, so the value is recorded for a failing
                    // field too.
                    f.enabledWhileLoading = f.isEnabled();
                    if (f.fails) {
                      platform::ErrorObject e;
                      e.genCode = 2;
                      e.description = "load";
                      platform::raise(e);
                    }
                    ++f.loads;
                    return Value(true);
                  }))
          .done();
  return info;
}

// A pop-up menu: records where it was asked to open.
class Popup : public Object {
  PLATFORM_CLASS();

 public:
  // Parallel lists: one Popup message appends to both, so the same index in each belongs to the
  // same call, the window in opened and the position in at.
  std::vector<Value> opened, at;
};
const platform::ClassInfo& Popup::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestPopup")
          .method("Popup", platform::MessageFn([](Object& o, const Args& a) {
                    dynamic_cast<Popup&>(o).opened.push_back(a[0]);
                    dynamic_cast<Popup&>(o).at.push_back(a[1]);
                    return Value();
                  }))
          .done();
  return info;
}

class TabControl : public kvStatic {
  PLATFORM_CLASS();

 public:
  using kvStatic::kvStatic;
};
const platform::ClassInfo& TabControl::staticClassInfo() {
  // Adds a class name to kvStatic and no messages of its own.
  static const platform::ClassInfo& info = platform::ClassDef("kvTabControl", {&kvStatic::staticClassInfo()}).done();
  return info;
}

class DialogControls : public Gui {
 protected:
  // Creates the dialog but does not show it. Each test can therefore add controls first and decide
  // itself when the first Show, with its one-time scan, takes place.
  void SetUp() override {
    Gui::SetUp();
    d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{400, 300});
    d->create();
  }
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> w) {
    // The window is created here, so its parent must have been created before; SetUp sees to that
    // for the drawing area.
    w->create();
    return w;
  }
  std::shared_ptr<Field> field(gui::Point pos) { return add(std::make_shared<Field>(d->drawingArea(), pos)); }
  std::shared_ptr<kvStatic> text(gui::Point pos) {
    return add(std::make_shared<kvStatic>(d->drawingArea(), nullptr, pos, gui::Size{60, 20}));
  }
  // Looks at the queue without taking anything out. A close request found once is found again on
  // the next call, which is why the tests empty the queue between two checks.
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
  // The label and the button are left out because they are not edit controls. f2 is left out
  // because it was flagged as an append control, and passing true brings it back.
  EXPECT_EQ(d->GetEditControls(), (std::vector<ObjectPtr>{f1}));
  EXPECT_EQ(d->GetEditControls(true), (std::vector<ObjectPtr>{f1, f2}));
  EXPECT_EQ(d->GetAppendControls(), (std::vector<ObjectPtr>{f2}));
  // The controls moved into the client area, keep the dialog as parent and got the block.
  EXPECT_TRUE(d->ClientArea()->isDerivedFrom("kvClientArea"));
  EXPECT_EQ(f1->parent(), d->ClientArea());
  EXPECT_EQ(f1->GetParent(), d);
  EXPECT_TRUE(f1->bInternalKeyboard.isBlock());
  EXPECT_EQ(d->GetFirstEditCtrl(), f1);
  // With f1 disabled the search goes on to the push button, although GetEditControls does not list
  // it.
  f1->disable();
  EXPECT_EQ(d->GetFirstEditCtrl(), button);  // the append field is passed over
  // Default button: only a push button is taken.
  EXPECT_EQ(d->DefaultButton(Value(button)), nullptr);
  // The call returns the button that was set before. The first call therefore gives null and
  // stores button; this one passes a label, gets button back and leaves it in place, as the read
  // below confirms.
  EXPECT_EQ(d->DefaultButton(Value(label)), button);
  EXPECT_EQ(d->DefaultButton(), button);
  // A later Show neither rescans nor makes a second client area.
  auto area = d->ClientArea();
  d->Show();
  EXPECT_EQ(d->ClientArea(), area);
  EXPECT_EQ(d->GetAllControls().size(), 4u);
}

TEST_F(DialogControls, ControlsBeyondTheAreaAskForScrollBars) {
  // The field is 80 wide, so its right edge lies at 380 + 80 = 460 while the drawing area is 400
  // wide.
  field({380, 10});  // reaches 60 beyond the drawing area's width
  d->Show();
  const auto area = d->drawingArea()->currentSize();
  // The width is the right edge of the widest control plus 15, here 475. The height stays that of
  // the drawing area because nothing reaches beyond it vertically.
  EXPECT_EQ(d->ClientArea()->currentSize(), (gui::Size{460 + 15, area.h}));
  int scrolls = 0;
  for (const auto& e : gui::pendingEvents())
    if (e.code == kvDialog::EvScrollMode && e.mp1.logicalOr(false)) ++scrolls;
  EXPECT_EQ(scrolls, 1);
}

TEST_F(DialogControls, SingleRegistrationAndRemoval) {
  // Shown while still empty, so the one-time scan finds nothing and the lists below hold just what
  // RegisterControl puts there.
  d->Show();
  auto late = add(std::make_shared<Field>(d->ClientArea(), gui::Point{10, 100}));
  EXPECT_TRUE(late->bInternalKeyboard.isNil());  // made after the first show: in no list
  d->RegisterControl(late);
  // The second call must not add a second entry, in either the full list or the edit list.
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
    // An argument that is not an object is stored as null, so a wrong call shows up as a failed
    // comparison below.
    calls.emplace_back(a[0].isObject() ? a[0].object() : nullptr, a[1].isObject() ? a[1].object() : nullptr);
    return Value();
  });
  const int f5 = key::F(5);
  d->RegisterHotkey(f5, record);
  // The field's own key handling asks the dialog first through its block.
  EXPECT_TRUE(f->offerInternalKeyboard(f5, f));
  ASSERT_EQ(calls.size(), 1u);
  // The block gets the dialog first and the control that had the key second.
  EXPECT_EQ(calls[0], (std::pair<ObjectPtr, ObjectPtr>{d, f}));
  // No entry exists for this key, so the answer is false and the key stays available to the
  // control.
  EXPECT_FALSE(f->offerInternalKeyboard(f5 + 1, f));

  d->SuspendHotkey(f5);
  EXPECT_FALSE(d->EvalDlgHotkey(f5, f));
  d->RegisterHotkey(f5, record);  // registering again re-arms it, one entry only
  EXPECT_TRUE(d->EvalDlgHotkey(f5, f));
  // Without a key the call suspends the whole table, and ResetHotkey without a key arms it again.
  // The entries survive in between, so f5 works below without a new registration.
  d->SuspendHotkey();
  EXPECT_FALSE(d->EvalDlgHotkey(f5, f));
  d->ResetHotkey();
  EXPECT_TRUE(d->EvalDlgHotkey(f5, f));
  d->UnregisterHotkey(f5);
  EXPECT_FALSE(d->EvalDlgHotkey(f5, f));

  // The activity block sees every key; key 0 names its entry.
  auto timer = std::make_shared<Timer>();
  // Ticks to follow: 'x' runs the activity once (1) and is not consumed. Key 0 runs it twice, once
  // as activity and once as the entry itself (3), and is consumed.
  d->SetTimerHotkey(timer);
  EXPECT_FALSE(d->EvalDlgHotkey('x', f));
  EXPECT_EQ(timer->ticks, 1);
  EXPECT_TRUE(d->EvalDlgHotkey(0, f));
  EXPECT_EQ(timer->ticks, 3);
  // Drops the registered hotkeys but not the activity object: the 'y' that follows still raises
  // the ticks from 3 to 4.
  d->UnregisterHotkey();
  EXPECT_FALSE(d->EvalDlgHotkey('y', f));
  EXPECT_EQ(timer->ticks, 4);
}

TEST_F(DialogControls, ModelessDialogOffersKeysToTheApplicationWindow) {
  auto app = newApp({0, 0}, {640, 480});
  app->create();
  std::vector<Value> got;
  // Registered with the application window and not with d, so the key can succeed below only if
  // the dialog hands it on.
  app->RegisterHotkey(key::F(9), Value::block([&](const Args& a) {
    got = {a[0], a[1]};
    return Value();
  }));
  auto f = field({10, 10});
  d->Show();
  EXPECT_TRUE(f->offerInternalKeyboard(key::F(9), f));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].object(), ObjectPtr(app));
  EXPECT_TRUE(got[1].isNil());  // the control is not passed on
  // The block captures got by reference. Left in the table, it would write into a dead local
  // variable when a later test sends the same key.
  app->UnregisterHotkey();  // the application object outlives this test
}

TEST_F(DialogControls, KeyChainCloseKeysAndFormBlock) {
  d->Show();
  std::vector<int> formKeys;
  d->XKeyboard(Value::block([&](const Args& a) {
    // The form's block is called with the key, nil and the dialog, in that order.
    EXPECT_TRUE(a[1].isNil());
    EXPECT_EQ(a[2].object(), ObjectPtr(d));
    formKeys.push_back(int(a[0].num()));
    return Value();
  }));
  d->keyboard(key::Esc);
  EXPECT_EQ(closes().size(), 1u);
  // The close request is still queued, and closes() would count it again in the next check.
  gui::REMOVEEVENT({});
  d->EnableESCkey(false);
  d->keyboard(key::Esc);  // reaches the base handling and the form's block
  EXPECT_TRUE(closes().empty());
  EXPECT_EQ(formKeys, (std::vector<int>{key::Esc}));
  d->keyboard(key::CtrlF4);
  EXPECT_EQ(closes().size(), 1u);
  gui::REMOVEEVENT({});
  d->closeEnabled = false;
  // With closeEnabled off, the first key press posts nothing and switches the flag back on; the
  // second one then posts the close request.
  d->keyboard(key::CtrlF4);  // only re-arms
  EXPECT_TRUE(closes().empty());
  d->keyboard(key::CtrlF4);
  EXPECT_EQ(closes().size(), 1u);
  gui::REMOVEEVENT({});

  d->RegisterHotkey('q', Value::block([](const Args&) { return Value(); }));
  d->keyboard('q');  // a hotkey consumes it
  // Still the one Esc from above: a key consumed by a hotkey does not travel on to the form's
  // block.
  EXPECT_EQ(formKeys.size(), 1u);
  // The context-menu key opens a pop-up menu at the focused control.
  auto menu = std::make_shared<Popup>();
  d->setBars(menu, nullptr, nullptr);
  auto f = field({10, 10});
  // The menu is opened for the control that has the focus, so a field must hold it before the key
  // arrives.
  gui::SetAppFocus(f);
  d->keyboard(int(CONTEXTMENUKEY()));
  ASSERT_EQ(menu->opened.size(), 1u);
  EXPECT_EQ(formKeys.size(), 1u);
  // Takes the menu off the dialog again before the remaining keyboard checks.
  d->setBars(nullptr, nullptr, nullptr);
  // Returns the block that was in force and clears it; the plain call on the next line then reads
  // nil.
  EXPECT_TRUE(d->XKeyboard(Value(), true).isBlock());  // one NIL clears
  EXPECT_TRUE(d->XKeyboard().isNil());

  // A block put into the platform's keyboard slot moves into the form's block.
  d->on.keyboard = Value::block([&](const Args& a) {
    // Stored negated, so an entry made by this block cannot be mistaken for one made by the
    // earlier block.
    formKeys.push_back(-int(a[0].num()));
    return Value();
  });
  // One event does both steps: the slot is emptied into the form's block, and that block then
  // receives the same key, so the last entry is -'z'.
  d->handleEvent(ev::Keyboard, 'z', {});
  EXPECT_FALSE(bool(d->on.keyboard));
  EXPECT_EQ(formKeys.back(), -'z');
}

TEST_F(DialogControls, CtrlTabGoesToTheTabControl) {
  auto tabs = add(std::make_shared<TabControl>(d->drawingArea(), nullptr, gui::Point{0, 0}, gui::Size{300, 200}));
  d->Show();
  // Showing the dialog may leave events in the queue, and the check below expects exactly one.
  gui::REMOVEEVENT({});
  // The key is handed on as a posted keyboard event with the code unchanged, not by a direct call,
  // so it has to be looked for in the queue.
  d->keyboard(589833);
  auto events = gui::pendingEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, ev::Keyboard);
  EXPECT_EQ(events[0].target, ObjectPtr(tabs));
  EXPECT_EQ(events[0].mp1.num(), 589833);
}

TEST_F(DialogControls, FocusMemory) {
  auto f1 = field({10, 100});
  auto f2 = field({10, 60});
  auto group = add(std::make_shared<Group>(d->drawingArea(), nullptr, gui::Point{200, 10}, gui::Size{150, 100}));
  auto member = add(std::make_shared<Field>(group, gui::Point{10, 10}));
  // Before any control has had the focus, the dialog itself is the answer, never null.
  EXPECT_EQ(d->GetLastFocusCtrl(), d);
  d->GetEditControls();  // a lazy scan fills the lists before the first show
  d->SetFocusTo();       // before the first show: records the first focus control
  EXPECT_EQ(d->GetLastFocusCtrl(), f1);
  // The member sits inside the group and is not a direct child of the drawing area, so its group
  // is remembered in its place.
  d->SetLastFocusCtrl(Value(member));
  EXPECT_EQ(d->GetLastFocusCtrl(), group);
  d->Show();
  d->SetFocusTo(Value(f2));
  EXPECT_EQ(d->GetLastFocusCtrl(), f2);
  d->SetFirstFocusCtrl(Value(f2));
  EXPECT_EQ(d->GetFirstFocusCtrl(), f2);
  // The chosen first control cannot take the focus while disabled, so the search falls back to f1.
  // The choice itself was made explicitly one step before.
  f2->disable();
  EXPECT_EQ(d->GetFirstFocusCtrl(), f1);
  f2->enable();
  f2->destroy();
  EXPECT_EQ(d->GetLastFocusCtrl(), d);  // a destroyed control is forgotten

  // The clipboard keys go to the last focus control, or to the dialog before any.
  d->SetLastFocusCtrl(Value(f1));
  gui::REMOVEEVENT({});
  d->CopyMarked().CutMarked();
  // Storing the dialog itself restores the state before any control had the focus, so the paste
  // key goes to the dialog.
  d->SetLastFocusCtrl(Value(d));
  d->PasteMarked();
  auto events = gui::pendingEvents();
  ASSERT_EQ(events.size(), 3u);
  // The key codes follow the order of the calls: 3 for CopyMarked, 24 for CutMarked, 22 for
  // PasteMarked.
  EXPECT_EQ(events[0].mp1.num(), 3);
  EXPECT_EQ(events[1].mp1.num(), 24);
  EXPECT_EQ(events[0].target, ObjectPtr(f1));
  EXPECT_EQ(events[2].mp1.num(), 22);
  EXPECT_EQ(events[2].target, ObjectPtr(d));

  std::shared_ptr<kvDialog> notCreated = std::make_shared<kvDialog>();
  // A dialog without a window refuses both focus calls with null, even when the control handed in
  // is a real one.
  EXPECT_EQ(notCreated->SetFocusTo(Value(f1)), nullptr);
  EXPECT_EQ(notCreated->SetFocus(), nullptr);
}

TEST_F(DialogControls, ValidateAllStopsAtTheFirstFailure) {
  // With no controls there is nothing to fail, and the validation mode is off again when the call
  // returns.
  EXPECT_TRUE(d->ValidateAll());
  EXPECT_FALSE(d->ValidMode());
  auto off = field({10, 200});
  auto bad1 = field({10, 150});
  auto bad2 = field({10, 100});
  d->Show();
  // Each field would refuse, so the counters show the path: off is skipped because it is disabled,
  // bad1 fails and is reported through the pointer, and bad2 is never asked.
  off->valid = bad1->valid = bad2->valid = false;
  off->disable();
  ObjectPtr failed;
  EXPECT_FALSE(d->ValidateAll(&failed));
  EXPECT_EQ(failed, bad1);
  EXPECT_EQ(off->validated, 0);
  EXPECT_EQ(bad2->validated, 0);
  EXPECT_FALSE(d->ValidMode());
  // ValidateAll puts the mode back to what it found. Found off, it ends off as above; found on, as
  // here, it stays on.
  d->ValidMode(true);
  d->ValidateAll(&failed);
  EXPECT_TRUE(d->ValidMode());  // a nested call leaves it on
  // Returns the previous setting and stores the new one; without an argument it just reads.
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
  // The rows run in order on one dialog, so each before equals the after of the row above. Request
  // 1 means "changed" relative to the current state: 0 becomes 2 and 3 becomes 4, while 2, 4 and 5
  // stay. The block runs when the state moves or when force is given, and it sees the resulting
  // state. The text "1" is not a number and is ignored.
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
  // While suspended, a request is dropped, not kept for later: the state is still 0 afterwards.
  d->SuspendChangeState();
  EXPECT_EQ(d->SetChangeState(2), 0);
  EXPECT_EQ(d->GetChangeState(), 0);
  d->ResetChangeState();
  // With the flag set, a request for 0 ends in state 5.
  d->lDlgReadOnly = true;
  seen.clear();
  d->SetChangeState(0);
  EXPECT_EQ(d->GetChangeState(), 5);
  d->SetChangeState(0);  // the block sees the request, the state stays read-only
  // The list is not cleared between the two requests, so this covers both: together they ran the
  // block once, with 0 and not with 5.
  EXPECT_EQ(seen, (std::vector<double>{0}));
  EXPECT_EQ(d->GetChangeState(), 5);
}

TEST_F(DialogControls, FirstShowLoadsTheEntryFields) {
  auto make = [&](gui::Point pos) {
    return add(std::make_shared<Sle>(d->drawingArea(), nullptr, pos, gui::Size{80, 20}));
  };
  auto broken = make({10, 200});
  auto off = make({10, 150});
  auto fine = make({10, 100});
  // Set after creation and before Show, which is when setData is sent.
  broken->fails = true;
  off->disable();
  bool handlerAsked = false;
  // Stands for the program's own error handler for the rest of the test. It would be asked if the
  // error from the broken field got past the load.
  platform::ErrorScope program([&](platform::ErrorObject&) -> Value {
    handlerAsked = true;
    return Value(false);
  });
  d->Show();
  EXPECT_FALSE(handlerAsked);  // the load's own handler abandons the broken field silently
  EXPECT_EQ(broken->loads, 0);
  // A disabled field is loaded too: it is enabled for the load and disabled again afterwards, as
  // the next two checks show. The failure of the field before it does not stop the loop.
  EXPECT_EQ(off->loads, 1);
  EXPECT_TRUE(off->enabledWhileLoading);
  EXPECT_FALSE(off->isEnabled());
  EXPECT_EQ(fine->loads, 1);
  d->Show();  // later shows load nothing
  EXPECT_EQ(fine->loads, 1);
}

namespace {
// A form that draws focus frames: records the colours it is asked for.
class FrameForm : public gui::VygStatic {
  PLATFORM_CLASS();

 public:
  using VygStatic::VygStatic;
  // The answer to EnableFocusFrame, by which the control learns whether its form wants frames.
  bool frames = true;
  std::vector<long> painted;
};
const platform::ClassInfo& FrameForm::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestFrameForm", {&gui::VygStatic::staticClassInfo()})
          .method("PaintFocusFrame", platform::MessageFn([](Object& o, const Args& a) {
                    // Keeps the second argument, the colour; the control passed first is not
                    // recorded.
                    dynamic_cast<FrameForm&>(o).painted.push_back(long(a[1].num()));
                    return Value();
                  }))
          .method("EnableFocusFrame", platform::MessageFn([](Object& o, const Args&) {
                    return Value(dynamic_cast<FrameForm&>(o).frames);
                  }))
          .done();
  return info;
}
}  // namespace

TEST_F(DialogControls, EditMixinSwitchesAndFocusFrame) {
  auto form = add(std::make_shared<FrameForm>(d->drawingArea(), nullptr, gui::Point{0, 0}, gui::Size{300, 200}));
  auto f = add(std::make_shared<Field>(form, gui::Point{10, 10}));
  // The third element is the colour used when none fits, which is why -34 turns up in the painted
  // list below.
  f->aFocusFrame = {5, 7, -34};
  f->lFocusFrame = false;
  f->PaintFocusFrame(Value(), 5);
  EXPECT_TRUE(form->painted.empty());  // its own frame off: the form is not asked

  EXPECT_FALSE(f->EnableFocusFrame(1));  // not a logical: nothing changes
  EXPECT_FALSE(f->lForceFrame);
  // Returns the former setting, so false here means that the frame was off until this call.
  EXPECT_FALSE(f->EnableFocusFrame(true));
  EXPECT_TRUE(f->lForceFrame);
  f->PaintFocusFrame(Value(), 5);
  f->PaintFocusFrame(Value(), "x");  // not a number: the default colour
  f->disable();
  f->PaintFocusFrame(Value(), 5);  // disabled: always the default colour
  // Enabled again so that the form's own switch is the one thing left to stop the last call.
  f->enable();
  form->frames = false;
  f->PaintFocusFrame(Value(), 5);  // the form's frames are off
  // Four calls give three entries: 5 as asked, -34 for the text, -34 for the disabled control, and
  // none once the form's frames are off.
  EXPECT_EQ(form->painted, (std::vector<long>{5, -34, -34}));

  // Nil keeps the first colour and 3 replaces the second; the third was not passed and stays -34.
  const std::vector<long> colours = f->SetFocusFrame(Value(), 3);
  EXPECT_EQ(colours, (std::vector<long>{5, 3, -34}));
  auto block = Value::block([](const Args&) { return Value(true); });
  f->InternalKeyboard(block);
  EXPECT_TRUE(f->send("InternalKeyboard", {Value()}).isBlock());  // one NIL clears
  EXPECT_TRUE(f->bInternalKeyboard.isNil());
  f->HotkeyFocus(block);
  f->HotkeyFocus(Value());
  EXPECT_TRUE(f->bHotkeyFocus.isBlock());  // NIL changes nothing
  f->NameID("a");
  EXPECT_EQ(f->NameID(Value()).text(), "a");
  // Returns the key stored before, so storing 13 gives 0 and the next call gives 13.
  EXPECT_EQ(f->Lastkey(13), 0);
  EXPECT_EQ(f->Lastkey("x"), 13);
  EXPECT_FALSE(f->ForceWrite(true));
  EXPECT_TRUE(f->ForceWrite());
}

TEST_F(DialogControls, ApplicationModeAndChangedControls) {
  auto plain = std::make_shared<kvDialog>();
  EXPECT_EQ(plain->AppMode(Value(5)), 0);
  // Still 0 as the former mode, which shows that the 5 before it was refused and not stored.
  EXPECT_EQ(plain->AppMode(Value(1)), 0);
  EXPECT_EQ(plain->AppMode(), 1);
  EXPECT_EQ(plain->border, 4);
  EXPECT_TRUE(plain->taskList);
  EXPECT_FALSE(plain->EnableAutoScroll());

  auto a = field({10, 200});
  auto b = field({10, 150});
  auto c = field({10, 100});
  d->Show();
  // Two ways to count as changed: b was edited, while c is disabled and unedited but has its write
  // forced. a is neither, so it appears only when true asks for the full list.
  b->edited = true;
  c->disable();
  c->ForceWrite(true);
  auto names = [](const std::vector<std::pair<ObjectPtr, bool>>& pairs) {
    std::vector<ObjectPtr> out;
    for (const auto& p : pairs) out.push_back(p.first);
    return out;
  };
  EXPECT_EQ(names(d->GetChangedCtrl()), (std::vector<ObjectPtr>{b, c}));
  EXPECT_EQ(names(d->GetChangedCtrl(true)), (std::vector<ObjectPtr>{a, b, c}));
}

TEST_F(DialogControls, FocusEventsAndForcedFocus) {
  auto f1 = field({10, 100});
  auto f2 = field({10, 60});
  d->Show();
  // Focus can only be checked in an active window, so the dialog is really shown and its events
  // are worked off first.
  gui::harness::showAndActivate(*d);
  gui::harness::runUntilIdle();

  // The focus change is queued. Validation is held off in the meantime, and handling the event
  // moves the focus and switches it on again.
  d->ForceFocusTo(f2);
  EXPECT_FALSE(d->SetValidation());  // off until the event is handled
  gui::harness::runUntilIdle();
  EXPECT_TRUE(d->SetValidation());
  EXPECT_EQ(gui::SetAppFocus(), f2);

  // Sets up by hand what ForceFocusTo does, so that the handler of the event can be checked alone.
  d->SetValidation(false);
  d->handleEvent(kvDialog::EvRefocus, Value(f1), {});
  EXPECT_EQ(gui::SetAppFocus(), f1);
  EXPECT_TRUE(d->SetValidation());

  // Leaving while an edit control has the focus remembers it; coming back restores it.
  d->handleEvent(ev::SetDisplayFocus, {}, {});
  EXPECT_TRUE(d->HasFocus());
  d->handleEvent(ev::KillDisplayFocus, {}, {});
  EXPECT_TRUE(d->HasFocus());  // the focus is still inside this dialog
  // Moves the focus away from f1, so that finding it on f1 again proves the dialog restored it.
  gui::SetAppFocus(f2);
  d->handleEvent(ev::SetDisplayFocus, {}, {});
  EXPECT_EQ(gui::SetAppFocus(), f1);

  auto other = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{500, 100}, gui::Size{200, 100});
  other->create();
  gui::harness::showAndActivate(*other);
  // Now the focus lies outside d, so losing it really clears HasFocus, unlike the case above.
  gui::SetAppFocus(other);
  d->handleEvent(ev::KillInputFocus, {}, {});
  EXPECT_FALSE(d->HasFocus());
}

TEST_F(DialogControls, FocusFrameIsDrawnRoundTheControl) {
  auto f = field({40, 40});
  d->Show();
  gui::harness::showAndActivate(*d);
  gui::harness::runUntilIdle();
  auto area = d->ClientArea();
  auto pixel = [&](int x, int y) {
    const QImage img = area->widget()->grab().toImage();
    // Positions count from the bottom edge and image rows from the top, so y is mirrored: row 0 of
    // the window is the image's last row.
    return img.pixelColor(x, img.height() - 1 - y);
  };
  const QColor red(255, 0, 0);
  // The switch is shared by the whole library, so the former value is kept and put back for the
  // tests that follow.
  const bool saved = ENABLEFOCUSFRAME();
  ENABLEFOCUSFRAME(false);
  d->PaintFocusFrame(Value(f), 3);  // switched off library-wide: nothing drawn
  EXPECT_NE(pixel(39, 39), red);
  ENABLEFOCUSFRAME(true);
  d->PaintFocusFrame(Value(f), 3);
  ENABLEFOCUSFRAME(saved);
  // Two rings just outside the control's rectangle {40, 40} to {119, 59}.
  EXPECT_EQ(pixel(39, 39), red);
  EXPECT_EQ(pixel(38, 38), red);
  // The first ring runs through 39 and 120 across and 39 and 60 upwards; the second lies one pixel
  // further out, which leaves 37 and 122 untouched.
  EXPECT_EQ(pixel(120, 60), red);
  EXPECT_EQ(pixel(121, 50), red);
  EXPECT_NE(pixel(37, 37), red);
  EXPECT_NE(pixel(122, 50), red);
}

TEST_F(DialogControls, RightClickOnALabelOpensTheDialogsContextMenu) {
  auto menu = std::make_shared<Popup>();
  d->useContextMenu(menu);
  EXPECT_TRUE(d->HasContextMenu());
  EXPECT_EQ(d->Menu(), menu);
  auto label = text({100, 40});
  d->Show();
  // The click is given relative to the label at {100, 40}, so {5, 3} becomes {105, 43} in the
  // client area.
  label->RbDown(Value::array({5, 3}));
  // The menu is checked after the queue has been worked off, as the right click need not open it
  // within the call.
  gui::harness::runUntilIdle();
  ASSERT_EQ(menu->opened.size(), 1u);
  EXPECT_EQ(menu->opened[0].object(), ObjectPtr(d->ClientArea()));
  EXPECT_EQ(menu->at[0].items()[0].num(), 105);  // in the client area's coordinates
  EXPECT_EQ(menu->at[0].items()[1].num(), 43);
}

TEST_F(DialogControls, CreateContextMenuGivesTheDialogAnUntitledMenuThatPopsUpOnARightClick) {
  auto menu = d->CreateContextMenu(Value(123));
  auto* m = dynamic_cast<kvContextMenu*>(menu.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Title(), "");
  EXPECT_TRUE(d->HasContextMenu());
  EXPECT_EQ(d->Menu(), menu);
  m->AddItem({}, 1, "Törlés");
  bool asked = false;
  // This block runs before the menu opens, and the flag shows that the right click took that path.
  m->PreContext(Args{Value::block([&](const Args&) {
    asked = true;
    return Value();
  })});
  auto label = text({100, 40});
  d->Show();
  label->RbDown(Value::array({5, 3}));
  gui::harness::runUntilIdle();
  EXPECT_TRUE(asked);
  auto popup = asWindow(m->GetMenuBar());
  EXPECT_TRUE(popup->isVisible());
  // Closes the pop-up so that it does not stay open into the next test.
  popup->hide();
}
