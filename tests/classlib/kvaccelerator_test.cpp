#include <gtest/gtest.h>

#include "fake_controls.h"
#include "classlib/appsvc/settings.h"
#include "classlib/controls/kvaccelerator.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/object.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {

constexpr int AltCode(char c) { return 327680 + c; }

// A class name the library asks for, without registering a class under it.
const platform::ClassInfo& nameOnly(const char* name) {
  auto* info = new platform::ClassInfo;
  info->name = name;
  return *info;
}

// A form carrying the accelerator, with the two operations the accelerator asks of it.
class Form : public gui::VygDialog, public kvAccelerator {
  PLATFORM_CLASS();

 public:
  using VygDialog::VygDialog;
  ObjectPtr lastFocus;
  ObjectPtr defaultButton;

  // The lists, for inspection.
  std::vector<std::pair<int, ObjectPtr>> shortCuts() const {
    std::vector<std::pair<int, ObjectPtr>> out;
    for (const auto& e : aShortCutControls) out.emplace_back(e.code.value_or(-1), e.control);
    return out;
  }
  const std::vector<ObjectPtr>& tabStops() const { return aTabStop; }
  std::optional<int> shortCutOf(const Value& v, const Value& flag = {}) { return GetShortCut(v, flag); }
  kvAccelerator& walk() { return InitShortCuts(); }
};
const platform::ClassInfo& Form::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestAccelForm", {&VygDialog::staticClassInfo(), &kvAccelerator::staticClassInfo()})
          .method("SetLastFocusCtrl", platform::MessageFn([](platform::Object& o, const Args& a) {
                    auto& f = dynamic_cast<Form&>(o);
                    if (a[0].isObject()) f.lastFocus = a[0].object();
                    return Value();
                  }))
          .method("DefaultButton", platform::MessageFn([](platform::Object& o, const Args&) {
                    auto& f = dynamic_cast<Form&>(o);
                    return f.defaultButton ? Value(f.defaultButton) : Value();
                  }))
          .done();
  return info;
}

class Accel : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    autoBefore = SETAUTOACCELERATOR(false);
    form = std::make_shared<Form>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{400, 300});
    form->create();
  }
  void TearDown() override {
    form->kvAccelerator::Destroy();
    SETAUTOACCELERATOR(autoBefore);
    Gui::TearDown();
  }
  // Makes the accelerator of the form (created, so its controls are collected now).
  void start(bool autoOn = false) {
    SETAUTOACCELERATOR(autoOn);
    form->Init(form);
    gui::harness::showAndActivate(*form);
    form->Create();
  }
  template <class T>
  std::shared_ptr<T> add(const std::string& caption, bool tabStop = true) {
    auto c = std::make_shared<T>(form->drawingArea(), nullptr, gui::Point{10, 10 + 30 * double(count++)},
                                 gui::Size{120, 24});
    c->setCaption(caption);
    c->tabStop = tabStop;
    c->create();
    return c;
  }
  std::shared_ptr<gui::VygStatic> label(const std::string& caption) { return add<gui::VygStatic>(caption, false); }
  // A library label with its own automatic-shortcut switch on.
  std::shared_ptr<kvStatic> autoLabel(const std::string& caption) {
    auto l = add<kvStatic>(caption, false);
    l->AutoAccelerator(Value(true));
    return l;
  }
  void focus(const gui::WindowPtr& w) {
    gui::SetAppFocus(w);
    gui::harness::runUntilIdle();
    gui::REMOVEEVENT({});
  }
  ObjectPtr focused() const { return gui::SetAppFocus(); }
  bool pendingTo(int code, const ObjectPtr& target) const {
    for (const auto& e : gui::pendingEvents())
      if (e.code == code && e.target == target) return true;
    return false;
  }
  int countTo(int code, const ObjectPtr& target) const {
    int n = 0;
    for (const auto& e : gui::pendingEvents()) n += e.code == code && e.target == target;
    return n;
  }

  std::shared_ptr<Form> form;
  int count = 0;
  bool autoBefore = false;
};

TEST_F(Accel, LabelHandsItsShortCutToTheNextControl) {
  label("&Mappák:");
  auto list = add<gui::VygListBox>("");
  label("&Név:");
  label("Kód:");  // no marker: clears the pending key
  auto sle = add<gui::VygSLE>("");
  auto check = add<gui::VygCheckBox>("~Lista");
  start();
  const std::vector<std::pair<int, ObjectPtr>> expected{{AltCode('M'), list}, {AltCode('L'), check}};
  EXPECT_EQ(form->shortCuts(), expected);
  EXPECT_EQ(form->tabStops(), (std::vector<ObjectPtr>{list, sle, check}));
}

TEST_F(Accel, ShortCutOfACaption) {
  start();
  struct Case {
    Value caption;
    int code;
  };
  for (const Case& c : std::vector<Case>{{Value("~Lista"), AltCode('L')},
                                         {Value("&Alma ~Körte"), AltCode('A')},
                                         {Value("a&lma"), AltCode('L')},
                                         {Value("Alma"), 0},
                                         {Value(""), 0},
                                         {Value(12), 0}}) {
    EXPECT_EQ(form->shortCutOf(c.caption).value_or(0), c.code) << c.caption.textOr("?");
  }
}

TEST_F(Accel, AutomaticShortCutFromTheFirstCharacter) {
  auto date = autoLabel("Dátum:");
  auto sle = add<gui::VygSLE>("");
  auto plain = label("Kód:");  // a platform static has no switch of its own: never automatic
  auto sle2 = add<gui::VygSLE>("");
  auto last = autoLabel("Vége");  // last child: nothing after it to take the key
  start(true);
  EXPECT_EQ(date->caption(), "&Dátum:");
  EXPECT_EQ(plain->caption(), "Kód:");
  EXPECT_EQ(last->caption(), "Vége");
  ASSERT_EQ(form->shortCuts().size(), 1u);
  EXPECT_EQ(form->shortCuts()[0], (std::pair<int, ObjectPtr>{AltCode('D'), sle}));
  EXPECT_EQ(form->tabStops(), (std::vector<ObjectPtr>{sle, sle2}));

  // A form whose own switch is off leaves captions alone.
  form->kvAccelerator::Reset();
  EXPECT_TRUE(form->AutoAccelerator(false));
  EXPECT_FALSE(form->AutoAccelerator());
  auto save = autoLabel("Mentés");
  form->AddShortCut(Value(), save);
  auto button = add<gui::VygPushButton>("Vissza");
  form->AddShortCut(Value(AltCode('V')), button);  // the first argument is not used
  EXPECT_EQ(save->caption(), "Mentés");
  EXPECT_TRUE(form->shortCuts().empty());
  EXPECT_EQ(form->tabStops(), std::vector<ObjectPtr>{button});
}

TEST_F(Accel, RegisteringTwiceAddsASecondEntryAfterTheFirst) {
  auto a = add<gui::VygPushButton>("&Alma");
  auto b = add<gui::VygPushButton>("&Barack");
  start();
  form->AddShortCut(Value(), a);
  const std::vector<std::pair<int, ObjectPtr>> expected{{AltCode('A'), a}, {AltCode('A'), a}, {AltCode('B'), b}};
  EXPECT_EQ(form->shortCuts(), expected);
  EXPECT_EQ(form->tabStops().size(), 2u);

  // A new caption replaces the first entry's code; without a marker the entry matches nothing.
  form->ChangeShortCut(b, Value("&Citrom"), Value());
  EXPECT_EQ(form->shortCuts()[2].first, AltCode('C'));
  form->ChangeShortCut(b, Value("Citrom"), Value(true));
  EXPECT_EQ(form->shortCuts()[2].first, -1);

  form->kvAccelerator::Reset();
  EXPECT_TRUE(form->shortCuts().empty());
  EXPECT_TRUE(form->tabStops().empty());

  // Before Create a shortcut change is ignored.
  Form other;
  other.Init(nullptr);
  other.ChangeShortCut(a, Value("&Xyz"), Value());
  EXPECT_TRUE(other.shortCuts().empty());
}

TEST_F(Accel, TabAndFieldKeysWalkTheTabOrder) {
  auto s1 = add<gui::VygSLE>("");
  auto s2 = add<gui::VygSLE>("");
  auto s3 = add<gui::VygSLE>("");
  auto s4 = add<gui::VygSLE>("");
  start();
  s3->disable();
  struct Step {
    gui::WindowPtr from;
    int key;
    gui::WindowPtr to;
  };
  for (const Step& s : std::vector<Step>{{s2, key::Tab, s4},
                                         {s4, key::Tab, s1},  // wraps
                                         {s1, key::ShiftTab, s4},
                                         {s4, key::ShiftTab, s2},
                                         {s2, key::Enter, s4},  // field keys are on by default
                                         {s4, key::Down, s1},
                                         {s2, key::Up, s1},
                                         {s2, key::PgUp, s1},
                                         {s1, key::PgUp, s1},  // stays
                                         {s1, key::PgDn, s4}}) {
    focus(s.from);
    EXPECT_TRUE(form->Keyboard(s.key)) << s.key;
    EXPECT_EQ(focused(), s.to) << s.key;
    EXPECT_EQ(form->lastFocus, s.to);
  }

  // Field keys off: Enter and the arrows are not the form's.
  form->EnableKelparKeys(false);
  focus(s1);
  EXPECT_FALSE(form->Keyboard(key::Enter));
  EXPECT_FALSE(form->Keyboard(key::Down));
  EXPECT_EQ(focused(), s1);
}

// A focus move queues each focus event once and drops the keys waiting, but for the
// characters typed ahead, which belong to the next field: a held Down does not race on
// through the form, a year typed fast after the Tab is not lost.
TEST_F(Accel, FocusMoveQueuesEachFocusEventOnceAndDropsPendingKeysButCharacters) {
  auto s1 = add<gui::VygSLE>("");
  auto s2 = add<gui::VygSLE>("");
  start();
  focus(s1);
  gui::PostAppEvent(ev::Keyboard, Value(key::Down), Value(), s1);
  EXPECT_TRUE(form->ShiftFocus(Value(1)));
  EXPECT_EQ(countTo(ev::KillInputFocus, s1), 1);
  EXPECT_EQ(countTo(ev::SetInputFocus, s2), 1);
  EXPECT_FALSE(pendingTo(ev::Keyboard, s1));
  focus(s1);
  gui::REMOVEEVENT({});
  gui::harness::sendQtKey(Qt::Key_A, 0, "a");  // typed into the first field, not read yet
  ASSERT_TRUE(pendingTo(ev::Keyboard, s1));
  EXPECT_TRUE(form->ShiftFocus(Value(1)));
  EXPECT_FALSE(pendingTo(ev::Keyboard, s1));
  EXPECT_TRUE(pendingTo(ev::Keyboard, s2)) << "for the field the focus went to";
}

TEST_F(Accel, ShiftFocusFailsOutsideTheTabOrder) {
  auto s1 = add<gui::VygSLE>("");
  auto outside = add<gui::VygSLE>("", false);
  start();
  focus(outside);
  EXPECT_FALSE(form->ShiftFocus(Value(1)));
  EXPECT_FALSE(form->Keyboard(key::Tab));
  form->kvAccelerator::Reset();
  EXPECT_FALSE(form->ShiftFocus(Value(1), s1));
  // A single tab stop keeps the focus and still reports the move.
  form->AddShortCut(Value(), s1);
  focus(s1);
  EXPECT_TRUE(form->ShiftFocus(Value("x")));
  EXPECT_EQ(focused(), s1);
}

TEST_F(Accel, FieldKeysBelongToAMultiLineEdit) {
  auto s1 = add<gui::VygSLE>("");
  auto mle = add<gui::VygMLE>("");
  start();
  focus(mle);
  for (int k : {key::Up, key::Down, key::PgUp, key::PgDn, key::Enter}) {
    EXPECT_TRUE(form->Keyboard(k)) << k;
    EXPECT_EQ(focused(), mle) << k;
  }
  (void)s1;
}

TEST_F(Accel, EnterPressesTheDefaultButton) {
  auto s1 = add<gui::VygSLE>("");
  add<gui::VygSLE>("");
  auto ok = add<gui::VygPushButton>("&Rendben");
  start();
  form->defaultButton = ok;
  focus(s1);
  EXPECT_TRUE(form->Keyboard(key::Enter));
  EXPECT_TRUE(pendingTo(ev::Activate, ok));
  EXPECT_EQ(focused(), s1);
}

TEST_F(Accel, EventKeysRunTheirCallback) {
  auto s1 = add<gui::VygSLE>("");
  start();
  std::vector<std::string> calls;
  auto record = [&](const std::string& tag) {
    return Value::block([&calls, tag](const Args& a) {
      calls.push_back(tag + ":" + std::to_string(int(a[0].num())) + (a[1].isNil() ? ",NIL" : ",?") +
                      (a[2].isObject() ? ",form" : ",?"));
      return Value();
    });
  };
  form->AddEventKey(key::F(5), record("old"));
  form->AddEventKey(key::F(5), record("f5"));  // one pair per key
  form->AddEventKey(key::Enter, record("enter"));
  focus(s1);
  EXPECT_TRUE(form->Keyboard(key::F(5)));
  // In field-key mode Enter in an entry field moves on instead.
  EXPECT_TRUE(form->Keyboard(key::Enter));
  form->EnableKelparKeys(false);
  EXPECT_TRUE(form->Keyboard(key::Enter));
  EXPECT_EQ(calls, (std::vector<std::string>{"f5:65652,NIL,form", "enter:13,NIL,form"}));

  // Destroy releases the keys' application-wide bindings too.
  gui::SetAppEvent(key::F(5), Value::block([](const Args&) { return Value(); }));
  form->kvAccelerator::Destroy();
  EXPECT_TRUE(gui::SetAppEvent(key::F(5)).isNil());
  EXPECT_EQ(form->accelStatus(), 1);
  EXPECT_EQ(form->host(), nullptr);
}

TEST_F(Accel, AltKeysVisitTheControlsSharingThemInTurn) {
  label("&Név:");
  auto n1 = add<gui::VygSLE>("");
  auto other = add<gui::VygSLE>("");
  label("&Nap:");
  auto n2 = add<gui::VygSLE>("");
  auto hidden = add<gui::VygCheckBox>("&Rejtett");
  start();
  hidden->hide();
  focus(other);  // no shortcut of its own: the search starts at the top
  EXPECT_TRUE(form->Keyboard(AltCode('N')));
  EXPECT_EQ(focused(), n1);
  EXPECT_TRUE(form->Keyboard(AltCode('N')));
  EXPECT_EQ(focused(), n2);
  EXPECT_TRUE(form->Keyboard(AltCode('N')));  // wraps to the start of the list
  EXPECT_EQ(focused(), n1);
  // A hidden control and an unknown key find nothing.
  EXPECT_FALSE(form->Keyboard(AltCode('R')));
  EXPECT_FALSE(form->Keyboard(AltCode('Q')));
  EXPECT_EQ(focused(), n1);
  EXPECT_EQ(form->lastFocus, n1);
}

TEST_F(Accel, AltKeyOfAPushButtonPressesIt) {
  auto sle = add<gui::VygSLE>("");
  auto ok = add<gui::VygPushButton>("&Rendben");
  auto cancel = add<gui::VygPushButton>("&Mégsem");
  start();
  focus(sle);
  EXPECT_TRUE(form->Keyboard(AltCode('R')));
  EXPECT_EQ(focused(), ok);
  EXPECT_TRUE(pendingTo(ev::Activate, ok));
  gui::REMOVEEVENT({});
  // Again while it has the focus: pressed again.
  EXPECT_TRUE(form->Keyboard(AltCode('R')));
  EXPECT_TRUE(pendingTo(ev::Activate, ok));
  gui::REMOVEEVENT({});
  // The arrows move between buttons.
  EXPECT_TRUE(form->Keyboard(key::Right));
  EXPECT_EQ(focused(), cancel);
  EXPECT_TRUE(form->Keyboard(key::Left));
  EXPECT_EQ(focused(), ok);
  // A form without shortcuts answers false, arrows on buttons included.
  form->kvAccelerator::Reset();
  EXPECT_FALSE(form->Keyboard(key::Right));
}

TEST_F(Accel, TabStopLookupsSkipIneligibleControls) {
  auto s1 = add<gui::VygSLE>("");
  auto s2 = add<gui::VygSLE>("");
  auto s3 = add<gui::VygSLE>("");
  auto outside = add<gui::VygSLE>("", false);
  start();
  EXPECT_EQ(form->GetFirstTabstop(), s1);
  EXPECT_EQ(form->GetLastTabstop(), s3);
  s1->disable();
  s3->editAble = false;
  EXPECT_EQ(form->GetFirstTabstop(), s2);
  EXPECT_EQ(form->GetLastTabstop(), s2);
  EXPECT_EQ(form->GetNextTabstop(Value(s2)).object(), s2);      // around to itself
  EXPECT_EQ(form->GetPreviousTabstop(Value(s2)).object(), s2);
  EXPECT_EQ(form->GetNextTabstop(Value(outside)).object(), s2);  // from the start
  EXPECT_TRUE(form->GetNextTabstop(Value(5)).isNil());
  s2->disable();
  EXPECT_EQ(form->GetFirstTabstop(), s1);  // none eligible: the first entry
  EXPECT_EQ(form->GetNextTabstop(Value(s2)).object(), s2);
  form->kvAccelerator::Reset();
  EXPECT_EQ(form->GetFirstTabstop(), nullptr);
  EXPECT_EQ(form->GetNextTabstop(Value(s2)).object(), s2);
}

TEST_F(Accel, OperationsAnswerByName) {
  auto s1 = add<gui::VygSLE>("");
  start();
  EXPECT_TRUE(form->isDerivedFrom("kvAccelerator"));
  EXPECT_TRUE(form->send("EnableAccelerator", Args{Value(false)}).logical());
  EXPECT_FALSE(form->send("EnableAccelerator").logical());
  form->send("Reset");
  form->send("AddAccelerator", Args{Value(), Value(s1)});  // disabled: nothing
  EXPECT_TRUE(form->tabStops().empty());
  form->EnableAccelerator(true);
  form->send("AddAccelerator", Args{Value(), Value(s1)});
  EXPECT_EQ(form->tabStops(), std::vector<ObjectPtr>{s1});
  EXPECT_EQ(form->send("GetFirstTabstop").object(), s1);
}

// A radio group: its items are its child windows.
class Group : public gui::VygStatic {
  PLATFORM_CLASS();

 public:
  using VygStatic::VygStatic;
  std::size_t current = 0;
  std::vector<std::string> calls;
  ObjectPtr item(std::size_t i) const { return childList()[i]; }
  std::size_t indexOf(const Value& v) const {
    for (std::size_t i = 0; i < childList().size(); ++i)
      if (v.isObject() && item(i) == v.object()) return i;
    return 0;
  }
};
const platform::ClassInfo& Group::staticClassInfo() {
  auto g = [](platform::Object& o) -> Group& { return dynamic_cast<Group&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("TestAccelGroup", {&gui::VygStatic::staticClassInfo(), &testctl::groupKind()})
          .method("AutoAccelerator", platform::MessageFn([](platform::Object&, const Args&) { return Value(true); }))
          .method("GetNextItem", platform::MessageFn([g](platform::Object& o, const Args&) {
                    return Value(g(o).item((g(o).current + 1) % g(o).childList().size()));
                  }))
          .method("GetPrevItem", platform::MessageFn([g](platform::Object& o, const Args&) {
                    const std::size_t n = g(o).childList().size();
                    return Value(g(o).item((g(o).current + n - 1) % n));
                  }))
          .method("GetCurrentItem",
                  platform::MessageFn([g](platform::Object& o, const Args&) { return Value(g(o).item(g(o).current)); }))
          .method("SelectItem", platform::MessageFn([g](platform::Object& o, const Args& a) {
                    g(o).calls.push_back("select " + std::to_string(g(o).indexOf(a[0])));
                    return Value();
                  }))
          .method("SetFocusTo", platform::MessageFn([g](platform::Object& o, const Args& a) {
                    g(o).current = g(o).indexOf(a[0]);
                    g(o).calls.push_back("focus " + std::to_string(g(o).current));
                    return Value();
                  }))
          .done();
  return info;
}

TEST_F(Accel, GroupsStandForTheirItems) {
  auto group = add<Group>("&Fizetés");
  std::vector<std::shared_ptr<gui::VygRadioButton>> radios;
  for (const char* caption : {"&Készpénz", "&Átutalás"}) {
    auto r = std::make_shared<gui::VygRadioButton>(group, nullptr, gui::Point{5, 5 + 30 * double(radios.size())},
                                                   gui::Size{100, 24});
    r->setCaption(caption);
    r->tabStop = true;
    r->create();
    radios.push_back(r);
  }
  start();
  // Only the group has an entry: its items never get their own.
  EXPECT_EQ(form->shortCuts(), (std::vector<std::pair<int, ObjectPtr>>{{AltCode('F'), group}}));
  EXPECT_EQ(form->tabStops(), std::vector<ObjectPtr>{group});

  focus(radios[0]);
  EXPECT_EQ(form->GetCurrentCtrl(), group);
  EXPECT_TRUE(form->Keyboard(key::Down));  // field keys belong to the group
  EXPECT_TRUE(group->calls.empty());
  // The form's only tab stop: Tab moves within the group and selects a radio button.
  EXPECT_TRUE(form->Keyboard(key::Tab));
  EXPECT_EQ(group->calls, (std::vector<std::string>{"select 1", "focus 1"}));

  // With a further tab stop Tab leaves the group, and its current item loses the focus.
  auto after = add<gui::VygSLE>("");
  form->AddShortCut(Value(), after);
  group->current = 0;
  focus(radios[0]);
  EXPECT_TRUE(form->Keyboard(key::Tab));
  EXPECT_EQ(focused(), after);
  EXPECT_EQ(countTo(ev::KillInputFocus, radios[0]), 1);
  EXPECT_EQ(countTo(ev::KillInputFocus, group), 0);
}

// A split panel's form: its window is the split control that changes panels.
class SplitForm : public Form {
  PLATFORM_CLASS();

 public:
  using Form::Form;
  std::vector<int> changes;
};
const platform::ClassInfo& SplitForm::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestAccelSplitForm", {&Form::staticClassInfo(), &nameOnly("kvSplitPanel")})
          .method("GetParent", platform::MessageFn([](platform::Object& o, const Args&) {
                    return Value(ObjectPtr(dynamic_cast<SplitForm&>(o).shared_from_this()));
                  }))
          .method("ChangeActivePanel", platform::MessageFn([](platform::Object& o, const Args& a) {
                    dynamic_cast<SplitForm&>(o).changes.push_back(int(a[0].num()));
                    return Value();
                  }))
          .done();
  return info;
}

TEST_F(Accel, SplitPanelHandsTheFocusToTheOtherPanel) {
  form->destroy();
  auto split = std::make_shared<SplitForm>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{400, 300});
  split->create();
  form = split;
  auto s1 = add<gui::VygSLE>("");
  auto s2 = add<gui::VygSLE>("");
  start();
  focus(s2);
  EXPECT_TRUE(form->Keyboard(key::Tab));  // the last tab stop
  focus(s1);
  EXPECT_TRUE(form->Keyboard(key::ShiftTab));  // the first
  EXPECT_TRUE(form->Keyboard(589833));         // Ctrl+Tab from anywhere
  EXPECT_EQ(split->changes, (std::vector<int>{1, 2, 2}));
  EXPECT_TRUE(form->Keyboard(key::Tab));  // inside the panel: the tab order
  EXPECT_EQ(focused(), s2);
  EXPECT_EQ(split->changes.size(), 3u);
}

// A tab of a tab control: the active one's page is shown.
class Rider : public gui::VygPushButton {
  PLATFORM_CLASS();

 public:
  using VygPushButton::VygPushButton;
  bool active = false;
};
const platform::ClassInfo& Rider::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestAccelRider", {&gui::VygPushButton::staticClassInfo(), &nameOnly("kvTabRider")})
          .method("SetActive",
                  platform::MessageFn([](platform::Object& o, const Args&) { return Value(dynamic_cast<Rider&>(o).active); }))
          .method("GetCaption", platform::MessageFn([](platform::Object& o, const Args&) {
                    return Value(dynamic_cast<Rider&>(o).caption());
                  }))
          .done();
  return info;
}

TEST_F(Accel, TheShownTabPassesItsKeyToItsPage) {
  auto other = add<gui::VygSLE>("");
  auto shown = add<Rider>("&Adatok");
  shown->active = true;
  auto hiddenTab = add<Rider>("&Beállítás");
  label("&Azonosító:");
  auto id = add<gui::VygSLE>("");
  start();
  focus(other);
  EXPECT_TRUE(form->Keyboard(AltCode('A')));
  EXPECT_EQ(focused(), id);
  EXPECT_TRUE(form->Keyboard(AltCode('B')));  // another tab: focused and pressed
  EXPECT_EQ(focused(), hiddenTab);
  EXPECT_TRUE(pendingTo(ev::Activate, hiddenTab));

  // Only shown tabs share the key: the search ends without a target.
  id->hide();
  auto second = add<Rider>("&Alma");
  second->active = true;
  form->AddShortCut(Value(), second);
  focus(other);
  EXPECT_FALSE(form->Keyboard(AltCode('A')));
  EXPECT_EQ(focused(), other);
}

// The dialog class, with its shortcut list open for inspection.
class AccelDialog : public kvDialog {
 public:
  AccelDialog() : kvDialog(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{400, 300}) {}
  using kvAccelerator::aShortCutControls;
};

using AccelInDialog = Gui;

TEST_F(AccelInDialog, TheDialogRegistersItsControlsAndOffersItsKeys) {
  auto dlg = std::make_shared<AccelDialog>();
  dlg->create();
  auto area = dlg->drawingArea();
  auto label = std::make_shared<kvStatic>(area, nullptr, gui::Point{10, 200}, gui::Size{80, 20});
  label->setCaption("&Név:");
  label->create();
  auto name = std::make_shared<gui::VygSLE>(area, nullptr, gui::Point{100, 200}, gui::Size{120, 24});
  name->tabStop = true;
  name->create();
  auto save = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{100, 20}, gui::Size{80, 24});
  save->setCaption("&Mentés");
  save->tabStop = true;
  save->create();
  dlg->Show();
  gui::harness::showAndActivate(*dlg);
  EXPECT_EQ(dlg->accelStatus(), 1);
  ASSERT_EQ(dlg->aShortCutControls.size(), 2u);
  EXPECT_EQ(dlg->aShortCutControls[0].code, AltCode('N'));
  EXPECT_EQ(dlg->aShortCutControls[1].code, AltCode('M'));

  // Registering anew walks the client area and keeps one entry per control.
  dlg->RegisterControl(save);
  EXPECT_EQ(dlg->aShortCutControls.size(), 2u);

  gui::SetAppFocus(name);
  gui::harness::runUntilIdle();
  gui::REMOVEEVENT({});
  dlg->keyboard(AltCode('M'));
  EXPECT_EQ(gui::SetAppFocus(), save);
  EXPECT_EQ(dlg->GetLastFocusCtrl(), save);
  bool pressed = false;
  for (const auto& e : gui::pendingEvents()) pressed |= e.code == ev::Activate && e.target == save;
  EXPECT_TRUE(pressed);
  dlg->keyboard(key::Tab);
  EXPECT_EQ(gui::SetAppFocus(), name);

  dlg->destroy();
  EXPECT_FALSE(dlg->host());
}

}  // namespace
