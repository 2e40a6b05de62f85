// A small order form derived from the dialog class, run the way the program runs its forms:
// made, created, shown modally, driven by the keys a user types, ended by its buttons or
// Esc, opening a modal child of its own. A stepper object takes one step per event it gets
// from the queue, so each step sees what the events of the step before did.
//
// DialogDemo saves a picture of the form when DORVAN_SHOTS names a directory; take it under
// a real X server with xvfb-run -a and QT_QPA_PLATFORM=xcb, filtering the tests to DialogDemo*.

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>
#include <QtWidgets/QApplication>
#include <QtCore/Qt>

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/dynwinmenu.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/dialog/apphelp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/status/kvstatusbar.h"
#include "classlib/sysutil/winapi.h"
#include "eventwait.h"
#include "fake_controls.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"

using namespace vexa2;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace harness = gui::harness;

namespace {

// An entry field that refuses to be left empty.
class RequiredField : public gui::VygSLE {
  PLATFORM_CLASS();

 public:
  using VygSLE::VygSLE;
  int checks = 0;
  bool validate() {
    ++checks;
    return !editBuffer().empty();
  }
};
const platform::ClassInfo& RequiredField::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestRequiredField", {&gui::VygSLE::staticClassInfo()})
          .method("validate", platform::MessageFn([](platform::Object& o, const Args&) {
                    return Value(dynamic_cast<RequiredField&>(o).validate());
                  }))
          .done();
  return info;
}

// The layout: a title line, two fields with their labels and three buttons, made on the
// drawing area when the form is created.
class _OrderForm : public kvDialog {
  PLATFORM_CLASS();

 public:
  explicit _OrderForm(gui::WindowPtr owner = {})
      : kvDialog(gui::AppDesktop(), std::move(owner), gui::Point{40, 40}, gui::Size{380, 230},
                 Value::array({Value::array({15, "8.Arial"})}), true) {
    setTitle("Rendelés");
  }
  gui::Window& create() override {
    kvDialog::create();
    auto area = drawingArea();
    label(area, "&Név:", 150);
    name = std::make_shared<RequiredField>(area, nullptr, gui::Point{110, 150}, gui::Size{220, 24});
    name->tabStop = true;
    name->create();
    label(area, "&Adag:", 115);
    count = std::make_shared<RequiredField>(area, nullptr, gui::Point{110, 115}, gui::Size{80, 24});
    count->tabStop = true;
    count->create();
    ok = button(area, "&Rendben", 20);
    cancel = button(area, "&Mégse", 130);
    details = button(area, "&Részletek", 240);
    DefaultButton(Value(ObjectPtr(ok)));
    return *this;
  }

  std::shared_ptr<RequiredField> name, count;
  std::shared_ptr<gui::VygPushButton> ok, cancel, details;

 private:
  static void label(const gui::WindowPtr& area, const std::string& caption, double y) {
    auto s = std::make_shared<kvStatic>(area, nullptr, gui::Point{14, y}, gui::Size{90, 24});
    s->options = 4;
    s->setCaption(caption);
    s->create();
  }
  static std::shared_ptr<gui::VygPushButton> button(const gui::WindowPtr& area, const std::string& caption,
                                                    double x) {
    auto b = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{x, 16}, gui::Size{100, 28});
    b->setCaption(caption);
    b->tabStop = true;
    b->create();
    return b;
  }
};
const platform::ClassInfo& _OrderForm::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_OrderForm", {&kvDialog::staticClassInfo()}).done();
  return info;
}

// The logic: OK writes nothing unless every field is valid and ends with the name; Cancel
// ends without a result; Details runs a modal child form and keeps what it answered.
class OrderForm : public _OrderForm {
  PLATFORM_CLASS();

 public:
  using _OrderForm::_OrderForm;
  gui::Window& create() override {
    _OrderForm::create();
    ok->on.activate = [this](const Args&) {
      ObjectPtr failed;
      if (!ValidateAll(&failed)) {
        ++refused;
        gui::PostAppEvent(EvRefocus, Value(failed), {}, shared_from_this());
        return Value();
      }
      EndDialog(Value(name->editBuffer()));
      return Value();
    };
    cancel->on.activate = [this](const Args&) {
      EndDialog();
      return Value();
    };
    details->on.activate = [this](const Args&) {
      openChild();
      return Value();
    };
    return *this;
  }
  void openChild() {
    auto child = std::make_shared<OrderForm>(std::static_pointer_cast<gui::Window>(shared_from_this()));
    child->SetModal();
    child->create();
    lastChild = child;
    if (onChild) onChild(*child);
    childResult = child->ShowModal();
  }

  int refused = 0;
  Value childResult;
  std::weak_ptr<OrderForm> lastChild;
  std::function<void(OrderForm&)> onChild;
};
const platform::ClassInfo& OrderForm::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("OrderForm", {&_OrderForm::staticClassInfo()}).done();
  return info;
}

// Runs its steps one per queued event. A step that starts a modal run of its own is marked
// nested: the next step is queued before it runs, so that the inner loop takes it.
class Stepper : public platform::Object {
  PLATFORM_CLASS();

 public:
  static constexpr int Event = gui::ev::user(900);
  struct Step {
    std::function<void()> run;
    bool nested = false;
  };
  std::deque<Step> steps;
  int done = 0;
  void add(std::function<void()> run, bool nested = false) { steps.push_back({std::move(run), nested}); }
  // A step for the run that has just begun, ahead of the steps waiting for its end.
  void addNext(std::function<void()> run) { steps.push_front({std::move(run), false}); }
  void start() { gui::PostAppEvent(Event, {}, {}, self()); }
  void next() {
    if (steps.empty()) return;
    // Events queued by the step before (activations, refocusing) go first.
    if (!gui::pendingEvents().empty() && ++defers_ < 200) {
      start();
      return;
    }
    defers_ = 0;
    Step s = std::move(steps.front());
    steps.pop_front();
    if (s.nested) start();
    s.run();
    ++done;
    if (!s.nested) start();
  }
  std::shared_ptr<Stepper> self() { return keep; }
  std::shared_ptr<Stepper> keep;

 private:
  int defers_ = 0;
};
const platform::ClassInfo& Stepper::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("TestStepper")
                                               .method("handleEvent", platform::MessageFn([](platform::Object& o,
                                                                                             const Args&) {
                                                         dynamic_cast<Stepper&>(o).next();
                                                         return Value();
                                                       }))
                                               .done();
  return info;
}

class DialogRun : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    stepper = std::make_shared<Stepper>();
    stepper->keep = stepper;
  }
  void TearDown() override {
    stepper->keep.reset();
    Gui::TearDown();
  }
  static std::shared_ptr<OrderForm> modalForm(gui::WindowPtr owner = {}) {
    auto f = std::make_shared<OrderForm>(std::move(owner));
    f->SetModal();
    f->create();
    return f;
  }
  // A key typed into the focused control, as the translation layer queues it.
  static void type(int qtKey, int modifiers = 0, const std::string& text = {}) {
    harness::sendQtKey(qtKey, modifiers, text);
  }
  static void typeText(const std::string& text) {
    for (char c : text) harness::sendQtKey(c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : Qt::Key_0 + (c - '0'), 0,
                                           std::string(1, c));
  }
  static ObjectPtr focused() { return gui::SetAppFocus(); }
  static void focusTo(const gui::WindowPtr& w) { gui::SetAppFocus(w); }

  std::shared_ptr<Stepper> stepper;
};

TEST_F(DialogRun, TheFirstShowCollectsTheFormOntoItsClientArea) {
  auto f = std::make_shared<OrderForm>();
  f->create();
  EXPECT_EQ(f->ClientArea(), f->drawingArea());
  f->Show();
  const auto all = f->GetAllControls();
  ASSERT_EQ(all.size(), 7u);
  EXPECT_TRUE(all[0]->isDerivedFrom("kvStatic"));
  EXPECT_EQ(all[1], f->name);
  EXPECT_EQ(all[3], f->count);
  EXPECT_EQ(all[4], f->ok);
  EXPECT_EQ(f->GetEditControls(), (std::vector<ObjectPtr>{f->name, f->count}));
  EXPECT_EQ(f->DefaultButton(), f->ok);
  auto client = f->ClientArea();
  ASSERT_TRUE(client && client->isDerivedFrom("kvClientArea"));
  for (const auto& c : all) EXPECT_EQ(std::dynamic_pointer_cast<gui::Window>(c)->parent(), client);
  harness::runUntilIdle();
  EXPECT_EQ(focused(), f->name);
  // A second show collects nothing again and makes no second client area.
  f->Show();
  EXPECT_EQ(f->ClientArea(), client);
  EXPECT_EQ(f->GetAllControls().size(), 7u);
  f->destroy();
}

TEST_F(DialogRun, KeysWalkTheFormAndEnterValidatesBeforeEnding) {
  auto f = modalForm();
  stepper->add([&] { EXPECT_EQ(focused(), f->name); typeText("kiss"); });
  stepper->add([&] { type(Qt::Key_Tab); });
  stepper->add([&] { EXPECT_EQ(focused(), f->count); type(Qt::Key_Backtab, Qt::ShiftModifier); });
  stepper->add([&] { EXPECT_EQ(focused(), f->name); type(Qt::Key_Tab); });
  stepper->add([&] { EXPECT_EQ(focused(), f->count); focusTo(f->ok); });
  // Enter presses the default button: the empty count fails and gets the focus back.
  stepper->add([&] { type(Qt::Key_Return, 0, "\r"); });
  stepper->add([&] {
    EXPECT_EQ(f->refused, 1);
    EXPECT_FALSE(f->WantToClose());
    EXPECT_EQ(focused(), f->count);
    typeText("3");
  });
  stepper->add([&] { focusTo(f->ok); });
  stepper->add([&] { type(Qt::Key_Return, 0, "\r"); });
  stepper->start();
  const Value result = f->ShowModal();
  EXPECT_EQ(result.textOr(), "kiss");
  EXPECT_EQ(stepper->done, 9);
  EXPECT_NE(f->Status(), 1);
}

TEST_F(DialogRun, EscAndTheQueryCloseBlockDecideTheEnd) {
  auto f = modalForm();
  bool mayClose = false;
  int asked = 0;
  f->SetQueryClose(Value::block([&](const Args&) {
    ++asked;
    return Value(mayClose);
  }));
  stepper->add([&] { type(Qt::Key_Escape, 0, "\x1b"); });
  stepper->add([&] {
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f->Status(), 1);
    f->EndDialog(Value(1));
  });
  stepper->add([&] {
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(f->WantToClose());
    mayClose = true;
    type(Qt::Key_Escape, 0, "\x1b");
  });
  stepper->start();
  EXPECT_TRUE(f->ShowModal().isNil());
  EXPECT_EQ(asked, 3);
  EXPECT_NE(f->Status(), 1);
}

// The session ends (a log-out or a shutdown) while forms wait for input: nobody will answer
// them. Each is left as its Esc leaves it, pressed where the focus is: a form that its first
// Esc does not end (an edit given up first) gets another; one that refuses every Esc is
// closed as its close box would, and one that refuses even that ends without a result. A
// modal child ends first, then the form under it; a form opened after it ends at once.
TEST_F(DialogRun, TheSessionsEndLeavesAWaitingFormAsItsEscLeavesIt) {
  struct SessionBack {
    ~SessionBack() { gui::setSessionEnding(false); }
  } back;
  struct Case {
    const char* what;
    int refusals;   // the closes its query refuses before it agrees (-1: every one)
    int asked;      // the closes asked: one per Esc, then the close box
  };
  for (const Case& c : {Case{"Esc ends it", 0, 1}, Case{"the second Esc", 1, 2}, Case{"refuses every close", -1, 4}}) {
    SCOPED_TRACE(c.what);
    gui::setSessionEnding(false);
    auto f = modalForm();
    int asked = 0, escs = 0;
    f->SetQueryClose(Value::block([&](const Args&) {
      ++asked;
      return Value(c.refusals >= 0 && asked > c.refusals);
    }));
    f->name->on.keyboard = [&](const Args& a) {
      escs += a[0].numOr(0) == gui::key::Esc;
      return Value();
    };
    stepper->add([&] { focusTo(f->name); });
    stepper->add([&] { gui::setSessionEnding(true); });
    stepper->start();
    EXPECT_TRUE(f->ShowModal().isNil()) << "no result, as a cancel";
    EXPECT_NE(f->Status(), 1);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(escs, std::min(c.asked, 3)) << "pressed where the focus was";
  }
  // A child over its form: the child is left first, then the form; the child's answer is none.
  gui::setSessionEnding(false);
  auto f = modalForm();
  f->childResult = Value(1);
  stepper->add([&] { f->openChild(); }, true);
  stepper->add([&] { gui::setSessionEnding(true); });
  stepper->start();
  EXPECT_TRUE(f->ShowModal().isNil());
  EXPECT_TRUE(f->childResult.isNil());
  EXPECT_TRUE(f->lastChild.expired() || f->lastChild.lock()->Status() != 1);
  // Opened once the session has ended: it goes at once.
  auto later = modalForm();
  EXPECT_TRUE(later->ShowModal().isNil());
  EXPECT_NE(later->Status(), 1);
}

// A help object that records the topics asked for, and a help link that carries an id.
class FakeHelp : public platform::Object {
  PLATFORM_CLASS();

 public:
  std::vector<std::string> shown;
};
const platform::ClassInfo& FakeHelp::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestHelp")
          .method("ShowHelp", platform::MessageFn([](platform::Object& o, const Args& a) {
                    dynamic_cast<FakeHelp&>(o).shown.push_back(a[0].textOr());
                    return Value();
                  }))
          .done();
  return info;
}
class FakeHelpLink : public platform::Object {
  PLATFORM_CLASS();
};
const platform::ClassInfo& FakeHelpLink::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestHelpLink")
          .member("helpID", platform::MessageFn([](platform::Object&, const Args&) { return Value("RENDELES"); }))
          .done();
  return info;
}

TEST_F(DialogRun, F1InAModalRunShowsTheFormsHelpOnlyWithARealHelpObject) {
  auto f = modalForm();
  f->helpLink = Value(ObjectPtr(std::make_shared<FakeHelpLink>()));
  std::vector<int> formKeys;
  f->XKeyboard(Value::block([&](const Args& a) {
    formKeys.push_back(int(a[0].numOr(0)));
    return Value();
  }));
  auto help = std::make_shared<FakeHelp>();
  // The help that shows nothing lets F1 through to the form.
  stepper->add([&] { type(Qt::Key_F1); });
  stepper->add([&] {
    EXPECT_EQ(formKeys, std::vector<int>{gui::key::F1});
    setAppHelp(help);
    type(Qt::Key_F1);
  });
  stepper->add([&] {
    EXPECT_EQ(help->shown, std::vector<std::string>{"RENDELES"});
    EXPECT_EQ(formKeys.size(), 1u);
    setAppHelp(nullptr);
    f->EndDialog();
  });
  stepper->start();
  const ObjectPtr before = APPHELP();
  f->ShowModal();
  EXPECT_EQ(stepper->done, 3);
  EXPECT_EQ(APPHELP()->className(), before->className());
}

TEST_F(DialogRun, AModalChildRunsInsideItsParentAndHandsTheFocusBack) {
  auto f = modalForm();
  bool childSeen = false;
  f->onChild = [&](OrderForm& child) {
    // The child's own run: the parent is disabled while it lasts.
    stepper->addNext([&, weakChild = std::weak_ptr<OrderForm>(std::dynamic_pointer_cast<OrderForm>(
                          child.shared_from_this()))] {
      auto c = weakChild.lock();
      ASSERT_TRUE(c);
      childSeen = true;
      EXPECT_FALSE(f->isEnabled());
      EXPECT_EQ(focused(), c->name);
      // The window manager keeps the child above its parent, whatever the user clicks.
      EXPECT_EQ(c->widget()->windowHandle()->transientParent(), f->widget()->windowHandle());
      c->name->setData("gyerek");
      c->count->setData("1");
      c->EndDialog(Value(7));
    });
  };
  stepper->add([&] { f->name->setData("szülő"); });
  stepper->add([&] {
    f->openChild();
    EXPECT_TRUE(childSeen);
    EXPECT_EQ(f->childResult.numOr(0), 7);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(focused(), f->name);
    EXPECT_EQ(QApplication::activeWindow(), f->widget()) << "the parent is the active window again";
    f->count->setData("2");
    f->ok->on.activate();
  }, true);
  stepper->start();
  EXPECT_EQ(f->ShowModal().textOr(), "szülő");
}

TEST_F(DialogRun, AModelessFormEndsAtOnceAndKeepsNoResult) {
  auto f = std::make_shared<OrderForm>();
  f->create();
  f->Show();
  EXPECT_EQ(f->getModalState(), 1);
  f->EndDialog(Value(5));
  EXPECT_NE(f->Status(), 1);
  EXPECT_TRUE(f->WantToClose());
  EXPECT_TRUE(f->Result().isNil());
  // Destroying again does nothing.
  f->destroy();
}

// Records the order in which dialogs are taken down.
class Recorded : public kvDialog {
  PLATFORM_CLASS();

 public:
  Recorded(std::vector<std::string>* log, std::string name)
      : kvDialog(gui::AppDesktop(), nullptr, {10, 10}, {200, 120}), log_(log), name_(std::move(name)) {}
  void destroy() override {
    const bool live = Status() == 1;
    kvDialog::destroy();
    if (live) log_->push_back(name_);
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};
const platform::ClassInfo& Recorded::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("TestRecorded", {&kvDialog::staticClassInfo()}).done();
  return info;
}

TEST_F(DialogRun, ChildDialogsCloseWithTheirLifetimeParentLastRegisteredFirst) {
  std::vector<std::string> log;
  auto parent = std::make_shared<Recorded>(&log, "parent");
  auto a = std::make_shared<Recorded>(&log, "a");
  auto b = std::make_shared<Recorded>(&log, "b");
  auto gone = std::make_shared<Recorded>(&log, "gone");
  for (const auto& d : {parent, a, b, gone}) d->create();
  EXPECT_EQ(a->LifetimeParent(), ObjectPtr(gui::AppDesktop()));
  parent->RegisterChildDialog(a);
  parent->RegisterChildDialog(a);
  b->LifetimeParent(parent);
  gone->LifetimeParent(parent);
  EXPECT_EQ(parent->GetChildDialogs().size(), 3u);
  EXPECT_EQ(a->LifetimeParent(), ObjectPtr(parent));
  // A child destroyed first leaves its parent's list.
  gone->destroy();
  EXPECT_EQ(parent->GetChildDialogs(), (std::vector<ObjectPtr>{a, b}));
  parent->UnregisterChildDialog(gone);
  EXPECT_EQ(parent->GetChildDialogs().size(), 2u);
  parent->destroy();
  EXPECT_EQ(log, (std::vector<std::string>{"gone", "b", "a", "parent"}));
  EXPECT_TRUE(parent->GetChildDialogs().empty());
}

TEST_F(DialogRun, AModalFormIsATopLevelWindowPlacedBelowTheApplicationsCaption) {
  auto owner = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{5, 5}, gui::Size{100, 80});
  auto f = std::make_shared<OrderForm>(owner);
  f->SetModal();
  f->create();
  EXPECT_EQ(f->parent(), gui::AppDesktop());
  EXPECT_EQ(f->GetOwner(), ObjectPtr(owner));
  // Not at its designed place below the application's caption: it opens centred on the
  // window it belongs to, the screen's middle when that is not shown.
  const gui::WindowPtr over = f->owner();
  gui::Point centre;
  if (over && over != gui::AppDesktop() && over->isVisible()) {
    centre = {over->currentPos().x + over->currentSize().w / 2, over->currentPos().y + over->currentSize().h / 2};
  } else {
    const gui::ScreenArea screen = gui::availableScreenArea();
    centre = {screen.pos.x + screen.size.w / 2, screen.pos.y + screen.size.h / 2};
  }
  EXPECT_NEAR(f->currentPos().x + f->currentSize().w / 2, centre.x, 1);
  EXPECT_NEAR(f->currentPos().y + f->currentSize().h / 2, centre.y, 1);
  EXPECT_FALSE(f->minButton);
  EXPECT_TRUE(f->taskList);
  f->destroy();
  // A dialog that would leave its parent on the right is moved back inside.
  const gui::Size desk = gui::AppDesktop()->currentSize();
  auto wide = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{desk.w - 50, 10}, gui::Size{200, 100});
  wide->create();
  EXPECT_DOUBLE_EQ(wide->currentPos().x, desk.w - wide->currentSize().w);
  wide->destroy();
}

TEST_F(DialogRun, CentringOnAReferenceAndBeforeCreation) {
  auto ref = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{400, 300});
  ref->create();
  auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{200, 100});
  d->Center(ref);
  EXPECT_EQ(d->Status(), 0);
  d->create();
  const gui::Size rs = ref->currentSize(), ds = d->currentSize();
  EXPECT_DOUBLE_EQ(d->currentPos().x, 100 + std::floor((rs.w - ds.w) / 2));
  EXPECT_DOUBLE_EQ(d->currentPos().y, 100 + std::floor((rs.h - ds.h) / 2));
  // Taller than the reference: its top meets the reference's top.
  auto tall = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{200, 500});
  tall->create();
  tall->Center(ref);
  EXPECT_DOUBLE_EQ(tall->currentPos().y + tall->currentSize().h, 100 + rs.h);
  for (const auto& w : {ref, d, tall}) w->destroy();
}

// Every dialog opens centred on the window it belongs to, with the size it shows with,
// however it was made: at its designed place (the graphic print dialog's corner), or centred
// on the application's work area before it grew. One the program placed before creating it
// keeps that place; one whose owner is not on the screen opens in the screen's middle.
TEST_F(DialogRun, EveryDialogOpensCentredOnItsOwnerWithTheSizeItShowsWith) {
  auto app = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{60, 80}, gui::Size{700, 500}, Value(),
                                        true, 2);
  app->create();
  app->Show();
  GETAPP(app);
  harness::runUntilIdle();
  const auto centreOf = [](const gui::Window& w) {
    const gui::Point p = w.currentPos();
    const gui::Size s = w.currentSize();
    return gui::Point{p.x + s.w / 2, p.y + s.h / 2};
  };
  const auto expectCentredOn = [&](const gui::Window& w, gui::Point centre) {
    EXPECT_NEAR(centreOf(w).x, centre.x, 1) << w.caption();
    EXPECT_NEAR(centreOf(w).y, centre.y, 1) << w.caption();
  };

  auto designed = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{520, 370},
                                             Value(), false);
  designed->setTitle("designed");
  designed->SetModal();
  designed->create();
  designed->Show();
  expectCentredOn(*designed, centreOf(*app));

  auto grown = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{200, 100}, Value(),
                                          false);
  grown->setTitle("grown");
  grown->Center(app->drawingArea());
  grown->SetModal();
  grown->create();
  grown->setSize({400, 300});  // its controls made it larger after it was centred
  grown->Show();
  expectCentredOn(*grown, centreOf(*app));

  auto placed = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{200, 100},
                                           Value(), false);
  placed->setTitle("placed");
  placed->setPos({10, 20});
  placed->SetModal();
  placed->create();
  placed->Show();
  EXPECT_EQ(placed->currentPos(), (gui::Point{10, 20}));

  app->hide();
  auto unseen = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{300, 200},
                                           Value(), false);
  unseen->setTitle("unseen");
  unseen->SetModal();
  unseen->create();
  unseen->Show();
  const gui::ScreenArea screen = gui::availableScreenArea();
  expectCentredOn(*unseen, {screen.pos.x + screen.size.w / 2, screen.pos.y + screen.size.h / 2});

  for (const auto& w : {designed, grown, placed, unseen}) w->destroy();
  app->destroy();
  forgetApp();
}

TEST_F(DialogRun, ScrollBarsFollowTheSizeOfTheWindow) {
  auto f = std::make_shared<OrderForm>();
  f->create();
  f->Show();
  harness::runUntilIdle();
  EXPECT_FALSE(f->IsScrollMode());
  const gui::Size full = f->currentSize();
  f->setSize({260, full.h});
  harness::runUntilIdle();
  ASSERT_TRUE(f->IsScrollMode());
  auto h = std::dynamic_pointer_cast<gui::VygScrollBar>(f->HScrollBar());
  auto v = std::dynamic_pointer_cast<gui::VygScrollBar>(f->VScrollBar());
  ASSERT_TRUE(h && v);
  const gui::Size d = f->drawingArea()->currentSize(), c = f->ClientArea()->currentSize();
  EXPECT_EQ(h->range().second, int(c.w - d.w + 15));
  EXPECT_EQ(v->range().second, 15);  // the height still fits
  EXPECT_EQ(v->getData(), 15);
  // A step moves the slider; the client area follows only when the scroll has ended.
  f->Scroll(Value::array({0, gui::VygScrollBar::LineForward}), h, 1);
  EXPECT_EQ(h->getData(), 40);
  EXPECT_DOUBLE_EQ(f->ClientArea()->currentPos().x, 0);
  f->Scroll(Value::array({40, gui::VygScrollBar::Ended}), h, 1);
  EXPECT_DOUBLE_EQ(f->ClientArea()->currentPos().x, -40);
  f->setSize(full);
  harness::runUntilIdle();
  EXPECT_FALSE(f->IsScrollMode());
  EXPECT_FALSE(f->HScrollBar());
  EXPECT_DOUBLE_EQ(f->ClientArea()->currentPos().x, 0);
  f->destroy();
}

TEST_F(DialogRun, AModalFormWithChildResizingLetsTheFirstResizePass) {
  auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{300, 200});
  d->SetModal();
  d->EnableChildResize(true);
  d->create();
  EXPECT_EQ(d->border, 2);
  EXPECT_FALSE(d->EnableAutoScroll(true));
  auto right = std::make_shared<kvStatic>(d->drawingArea(), nullptr, gui::Point{200, 20}, gui::Size{60, 20});
  right->SetResizePos(Value(2));
  right->create();
  auto far = std::make_shared<kvStatic>(d->drawingArea(), nullptr, gui::Point{900, 20}, gui::Size{60, 20});
  far->create();
  far->hide();
  d->Show();
  harness::runUntilIdle();
  // The hidden label far to the right widens nothing.
  EXPECT_DOUBLE_EQ(d->ClientArea()->currentSize().w, d->drawingArea()->currentSize().w);
  const gui::Size size = d->currentSize();
  d->setSize({size.w + 40, size.h});
  harness::runUntilIdle();
  EXPECT_DOUBLE_EQ(right->currentPos().x, 200);
  d->setSize({size.w + 100, size.h});
  harness::runUntilIdle();
  EXPECT_DOUBLE_EQ(right->currentPos().x, 300);
  EXPECT_FALSE(d->IsScrollMode());
  d->destroy();
}

// A window list as the menu bar hands it in: it records what the dialogs ask of it.
class FakeWinList : public platform::Object {
  PLATFORM_CLASS();

 public:
  std::vector<std::string> calls;
  std::vector<ObjectPtr> entries;
};
const platform::ClassInfo& FakeWinList::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](platform::Object& o) -> FakeWinList& { return dynamic_cast<FakeWinList&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("TestWinList")
          .method("addItem", MessageFn([self](platform::Object& o, const Args& a) {
                    self(o).calls.push_back("add");
                    self(o).entries.push_back(a[0].object());
                    return Value();
                  }))
          .method("GetItemNumber", MessageFn([self](platform::Object& o, const Args& a) {
                    auto& l = self(o);
                    for (std::size_t i = 0; i < l.entries.size(); ++i)
                      if (l.entries[i] == a[0].object()) return Value(double(i + 1));
                    return Value(0);
                  }))
          .method("checkItem", MessageFn([self](platform::Object& o, const Args& a) {
                    self(o).calls.push_back("check " + std::to_string(int(a[0].numOr(0))));
                    return Value();
                  }))
          .method("disableItem", MessageFn([self](platform::Object& o, const Args& a) {
                    self(o).calls.push_back("disable " + std::to_string(int(a[0].numOr(0))));
                    return Value();
                  }))
          .method("DelItem", MessageFn([self](platform::Object& o, const Args& a) {
                    self(o).calls.push_back("del");
                    std::erase(self(o).entries, a[0].object());
                    return Value();
                  }))
          .done();
  return info;
}

TEST_F(DialogRun, MenusStatusSwitchAndTheWindowList) {
  auto list = std::make_shared<FakeWinList>();
  ASSERT_EQ(CREATEDYNAMICWINMENU(Value(ObjectPtr(list))), list);
  auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{300, 200});
  auto menu = std::dynamic_pointer_cast<kvMenu>(
      d->CreateMenu(Value::array({Value::array({1, "~Fájl"}), Value::array({2, "~Súgó"})})));
  ASSERT_TRUE(menu);
  menu->AddItem(1, 11, "~Új").AddItem(1, -2).AddItem(1, 12, "~Kilépés");
  EXPECT_TRUE(d->EnableStatusbar(true) == false);
  d->EnableStatusbar(false);
  d->create();
  EXPECT_EQ(menu->Status(), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<gui::VygMenuBar>(menu->GetMenuBar())->numItems(), 2);
  EXPECT_EQ(menu->numItems(11), 3);
  EXPECT_FALSE(d->EnableStatusbar(true));
  EXPECT_FALSE(d->EnableStatusbar());
  auto context = d->CreateContextMenu(Value(123));
  EXPECT_TRUE(d->HasContextMenu());
  EXPECT_EQ(d->Menu(), context);
  EXPECT_EQ(context->send("Title").textOr(), "");
  d->Show();
  EXPECT_EQ(list->calls, (std::vector<std::string>{"add", "check 1"}));
  EXPECT_EQ(d->DynamicWinMenu(), list);
  d->DisableWinMenuEntry();
  EXPECT_EQ(list->calls.back(), "disable 1");
  // Getting the focus marks the dialog's entry again.
  list->calls.clear();
  d->handleEvent(gui::ev::SetInputFocus, {}, {});
  EXPECT_EQ(list->calls, std::vector<std::string>{"check 1"});
  // A modal form is never listed; a child dialog leaves the list.
  auto m = modalForm();
  m->Show();
  EXPECT_EQ(list->entries.size(), 1u);
  m->destroy();
  auto child = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{30, 30}, gui::Size{200, 100});
  child->create();
  child->Show();
  EXPECT_EQ(list->entries.size(), 2u);
  d->RegisterChildDialog(child);
  EXPECT_EQ(list->entries.size(), 1u);
  d->destroy();
  EXPECT_TRUE(list->entries.empty());
  CREATEDYNAMICWINMENU(Value(""));
  EXPECT_FALSE(CREATEDYNAMICWINMENU());
}

TEST_F(DialogRun, AStatusBarTakesTheBottomStripAndShowsTheDialogsMessages) {
  auto plain = std::make_shared<OrderForm>();
  plain->create();
  const double plainHeight = plain->currentSize().h;
  plain->destroy();
  // A bar made before creation, its message item added, is fitted by the creation.
  auto f = std::make_shared<OrderForm>();
  auto bar = std::dynamic_pointer_cast<kvStatusBar>(f->CreateStatusbar());
  ASSERT_TRUE(bar);
  EXPECT_TRUE(f->EnableStatusbar());
  bar->BuildStatusMsg();
  f->create();
  ASSERT_EQ(bar->Status(), 1);
  EXPECT_DOUBLE_EQ(f->currentSize().h, plainHeight + bar->Height());
  f->Show();
  harness::runUntilIdle();
  // The controls sit on the client area above the bar; the scan does not take the bar.
  EXPECT_DOUBLE_EQ(f->ClientArea()->currentPos().y, bar->Height());
  EXPECT_EQ(f->GetAllControls().size(), 7u);
  f->SetStatusMessage(Value("Az adag kötelező"), Value(), Value(0));
  EXPECT_EQ(bar->StaticMessage(), " Az adag kötelező");
  // Shrunk below its controls, the scroll bars stand above the status bar.
  f->setSize({260, f->currentSize().h});
  harness::runUntilIdle();
  ASSERT_TRUE(f->IsScrollMode());
  EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<gui::Window>(f->HScrollBar())->currentPos().y, bar->Height());
  EXPECT_DOUBLE_EQ(bar->currentSize().w, f->drawingArea()->currentSize().w);
  f->destroy();
  // Wanted before creation, the bar is made by it; asked for afterwards, it is not.
  auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{300, 200});
  EXPECT_FALSE(d->EnableStatusbar(true));
  d->create();
  auto made = std::dynamic_pointer_cast<kvStatusBar>(d->Statusbar());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Status(), 1);
  auto later = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{300, 200});
  later->create();
  EXPECT_FALSE(later->EnableStatusbar(true));
  EXPECT_EQ(later->Statusbar(), nullptr);
  for (const auto& w : {d, later}) w->destroy();
}

TEST_F(DialogRun, RefreshCollectsTheControlsAgainAndShowsThemWhenAsked) {
  auto f = std::make_shared<OrderForm>();
  f->create();
  f->Show();
  auto extra = std::make_shared<gui::VygSLE>(f->ClientArea(), nullptr, gui::Point{200, 115}, gui::Size{60, 24});
  extra->create();
  f->count->hide();
  f->Refresh(Value(false));
  EXPECT_EQ(f->GetAllControls().size(), 8u);
  EXPECT_FALSE(f->count->isVisible());
  f->Refresh();
  EXPECT_TRUE(f->count->isVisible());
  f->destroy();
}

// A group box as the dialog sees one: its items are its children. (The real group box
// class is the group box's own; the dialog knows it by its class name only.)
class FakeGroup : public gui::VygStatic {
  PLATFORM_CLASS();

 public:
  using VygStatic::VygStatic;
};
const platform::ClassInfo& FakeGroup::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestRunGroup", {&gui::VygStatic::staticClassInfo(), &gui::DataRef::staticClassInfo(),
                                          &testctl::groupKind()})
          .done();
  return info;
}

TEST_F(DialogRun, EditSwitchesCountAGroupWithoutEnabledItemsAsDisabled) {
  auto f = std::make_shared<OrderForm>();
  f->create();
  auto group = std::make_shared<FakeGroup>(f->drawingArea(), nullptr, gui::Point{200, 100}, gui::Size{160, 60});
  group->create();
  std::vector<std::shared_ptr<gui::VygCheckBox>> items;
  for (double y : {10.0, 30.0}) {
    items.push_back(std::make_shared<gui::VygCheckBox>(group, nullptr, gui::Point{8, y}, gui::Size{140, 18}));
    items.back()->create();
  }
  f->Show();
  ASSERT_EQ(f->GetEditControls(), (std::vector<ObjectPtr>{f->name, f->count, group}));
  // The group itself is enabled, its items are not: switching on reaches them.
  for (const auto& i : items) i->disable();
  f->count->disable();
  EXPECT_EQ(f->EnableEditControls(), 0);
  EXPECT_TRUE(f->count->isEnabled());
  for (const auto& i : items) EXPECT_TRUE(i->isEnabled());
  EXPECT_EQ(f->DisableEditControls(), 0);
  EXPECT_FALSE(f->name->isEnabled());
  EXPECT_FALSE(group->isEnabled());
  EXPECT_TRUE(f->ok->isEnabled());
  f->DisableEditControls(true);
  EXPECT_FALSE(f->ok->isEnabled());
  f->EnableEditControls(true);
  EXPECT_TRUE(f->ok->isEnabled());
  EXPECT_TRUE(f->name->isEnabled());
  f->destroy();
}

// The object of a dialog application: it goes with its main window.
class FakeDialogApp : public platform::Object {
  PLATFORM_CLASS();

 public:
  int destroyed = 0;
};
const platform::ClassInfo& FakeDialogApp::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestDialogApp")
          .method("Destroy", platform::MessageFn([](platform::Object& o, const Args&) {
                    ++dynamic_cast<FakeDialogApp&>(o).destroyed;
                    return Value();
                  }))
          .done();
  return info;
}

TEST_F(DialogRun, ApplicationRoleClosingAndTheSmallAccessors) {
  auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{300, 200});
  d->create();
  EXPECT_FALSE(d->AppClose());
  EXPECT_EQ(d->Status(), 1);
  const double caption = double(APIGETSYSTEMMETRICS(4));
  EXPECT_DOUBLE_EQ(d->CorrSize().h, d->currentSize().h - (caption - 19));
  EXPECT_EQ(d->EditCtrl(), nullptr);
  d->EditCtrl(d->drawingArea(), true);
  EXPECT_EQ(d->EditCtrl(), ObjectPtr(d->drawingArea()));
  d->EditCtrl(nullptr, true);
  EXPECT_EQ(d->EditCtrl(), nullptr);
  EXPECT_EQ(d->dbSelect(Value(3)), 0);
  EXPECT_EQ(d->dbSelect(Value("x")), 3);
  EXPECT_FALSE(d->IsAppendMode(Value(true)));
  EXPECT_TRUE(d->IsAppendMode());
  d->SetStatusMessage(Value("nincs sáv"));  // no status bar: nothing happens
  auto app = std::make_shared<FakeDialogApp>();
  d->DialogApp(nullptr);
  EXPECT_EQ(d->AppMode(), 0);
  d->DialogApp(app);
  EXPECT_EQ(d->AppMode(), 1);
  EXPECT_TRUE(d->AppClose());
  EXPECT_NE(d->Status(), 1);
  EXPECT_TRUE(d->WantToClose());
  EXPECT_EQ(app->destroyed, 1);
}

using DialogDemo = Gui;

TEST_F(DialogDemo, AnOrderFormWithAFailedField) {
  auto f = std::make_shared<OrderForm>();
  f->border = 2;
  std::dynamic_pointer_cast<kvStatusBar>(f->CreateStatusbar())->BuildStatusMsg();
  std::dynamic_pointer_cast<kvMenu>(
      f->CreateMenu(Value::array({Value::array({1, "~Rendelés"}), Value::array({2, "~Súgó"})})))
      ->AddItem(1, 11, "~Új");
  f->create();
  f->Show();
  harness::showAndActivate(*f);
  f->name->setData("Kiss Péter");
  ObjectPtr failed;
  EXPECT_FALSE(f->ValidateAll(&failed));
  EXPECT_EQ(failed, f->count);
  f->SetFocusTo(Value(failed), true);
  f->PaintFocusFrame(Value(failed), Value(3));
  f->SetStatusMessage(Value("Az adag nem lehet üres"), Value(3), Value(0));
  harness::runUntilIdle();
  if (const char* dir = std::getenv("DORVAN_SHOTS")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(harness::saveGrab(*f, std::string(dir) + "/order_form.png"));
  }
  f->destroy();
}

}  // namespace

TEST_F(DialogRun, AFormEndedBeforeItsModalLoopStartsEndsTheRun) {
  auto f = modalForm();
  QTimer::singleShot(0, [&] { f->EndDialog(Value(7)); });
  f->ShowModal();
  EXPECT_NE(f->Status(), 1);
}

// A form ended from a timer while its loop waits for input returns at once: the end wakes the
// loop, no other event has to come first.
TEST_F(DialogRun, AFormEndedFromATimerWhileItsLoopWaitsReturnsWithoutAnotherEvent) {
  auto f = modalForm();
  bool guardPosted = false;
  // The timers end with the test: one still due later would write into a later test's stack.
  QObject scope;
  // Only a fallback against a hang: the event a loop that the end did not wake waits for.
  QTimer::singleShot(testwait::kHangGuard, &scope, [&] {
    guardPosted = true;
    gui::PostAppEvent(gui::ev::user(999));
  });
  QTimer::singleShot(300, &scope, [&] { f->EndDialog(Value(7)); });
  f->ShowModal();
  EXPECT_FALSE(guardPosted) << "the loop waited for another event";
  EXPECT_NE(f->Status(), 1);
  harness::runUntilIdle(3500);
}

// A form ended by an event its own loop handled (a button, a key) leaves no wake request
// behind: the next wait, here a long task's poll that lets one event through, gets its event.
TEST_F(DialogRun, AFormEndedInsideItsOwnLoopLeavesNoWakeForTheNextWait) {
  auto f = modalForm();
  stepper->add([&] { f->EndDialog(Value(3)); });
  stepper->start();
  EXPECT_EQ(f->ShowModal().numOr(0), 3);
  gui::REMOVEEVENT({});
  gui::PostAppEvent(gui::ev::user(5));
  EXPECT_EQ(gui::AppEvent(1), gui::ev::user(5));
}

// A task's wait cursor goes while a modal form waits for the user and comes back when the
// form has ended and the task works on; a short poll of a long task keeps it.
TEST_F(DialogRun, TheWaitCursorOfATaskGivesWayToAModalFormsWait) {
  auto cursor = [] {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? int(c->shape()) : -1;
  };
  gui::setTaskBusy(true);
  EXPECT_EQ(cursor(), int(Qt::WaitCursor));
  gui::AppEvent(1);
  EXPECT_EQ(cursor(), int(Qt::WaitCursor)) << "a poll of a hundredth is no wait for input";
  auto f = modalForm();
  int whileUp = -2;
  QTimer::singleShot(200, [&] {
    whileUp = cursor();
    f->EndDialog(Value(1));
  });
  f->ShowModal();
  EXPECT_EQ(whileUp, -1);
  EXPECT_EQ(cursor(), int(Qt::WaitCursor));
  gui::setTaskBusy(false);
  EXPECT_EQ(cursor(), -1);
}
