#include <gtest/gtest.h>

#include "fake_controls.h"
#include "classlib/appsvc/settings.h"
#include "classlib/controls/kv3state.h"
#include "platform/core/object.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;

namespace {

// A class name the library asks for, without registering a class under it.
const platform::ClassInfo& nameOnly(const char* name) {
  auto* info = new platform::ClassInfo;
  info->name = name;
  return *info;
}

// A form that records what the box asks of it.
class Host : public gui::VygDialog {
  PLATFORM_CLASS();

 public:
  using VygDialog::VygDialog;
  std::vector<std::string> calls;
  bool validation = true;
  bool validMode = false;
  bool frame = false;
  ObjectPtr outer;  // the window holding a page
};
const platform::ClassInfo& hostClass(const char* name, const platform::ClassInfo* extra) {
  auto host = [](Object& o) -> Host& { return dynamic_cast<Host&>(o); };
  platform::ClassDef def = extra ? platform::ClassDef(name, {&gui::VygDialog::staticClassInfo(), extra})
                                 : platform::ClassDef(name, {&gui::VygDialog::staticClassInfo()});
  return def
      .method("SetChangeState", platform::MessageFn([host](Object& o, const Args& a) {
                host(o).calls.push_back("change " + std::to_string(int(a[0].numOr())) + (a[1].isNil() ? " NIL" : " ?") +
                                        (a[2].isObject() ? " box" : " ?"));
                return Value(0);
              }))
      .method("SetValidation", platform::MessageFn([host](Object& o, const Args&) { return Value(host(o).validation); }))
      .method("ValidMode", platform::MessageFn([host](Object& o, const Args& a) {
                if (a[0].isLogical()) {
                  host(o).validMode = a[0].logical();
                  host(o).calls.push_back(std::string("validmode ") + (a[0].logical() ? "on" : "off"));
                }
                return Value(host(o).validMode);
              }))
      .method("SetLastFocusCtrl", platform::MessageFn([host](Object& o, const Args&) {
                host(o).calls.push_back("lastfocus");
                return Value();
              }))
      .method("EnableFocusFrame", platform::MessageFn([host](Object& o, const Args&) { return Value(host(o).frame); }))
      .method("PaintFocusFrame", platform::MessageFn([host](Object& o, const Args& a) {
                host(o).calls.push_back("frame " + std::to_string(long(a[1].numOr())));
                return Value();
              }))
      .method("ClientArea", platform::MessageFn([](Object& o, const Args&) {
                return Value(ObjectPtr(dynamic_cast<Host&>(o).drawingArea()));
              }))
      .method("GetParent", platform::MessageFn([host](Object& o, const Args&) {
                return host(o).outer ? Value(host(o).outer) : Value();
              }))
      .done();
}
const platform::ClassInfo& Host::staticClassInfo() {
  static const platform::ClassInfo& info = hostClass("TestBoxHost", nullptr);
  return info;
}
class Page : public Host {
  PLATFORM_CLASS();

 public:
  using Host::Host;
};
const platform::ClassInfo& Page::staticClassInfo() {
  static const platform::ClassInfo& info = hostClass("TestBoxPage", &nameOnly("kvTabPage"));
  return info;
}

// A group holding each item once and hearing of its members' changes.
class Group : public gui::VygStatic {
  PLATFORM_CLASS();

 public:
  using VygStatic::VygStatic;
  std::vector<ObjectPtr> items;
  int offered = 0;
  std::vector<std::string> heard;
  void handleEvent(int code, const Value& mp1, const Value& mp2) override {
    if (code == ev::Selected)
      heard.push_back(std::to_string(int(mp1.numOr(-1))) + (mp2.isObject() ? " box" : " ?"));
    VygStatic::handleEvent(code, mp1, mp2);
  }
};
const platform::ClassInfo& Group::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestBoxGroup", {&gui::VygStatic::staticClassInfo(), &testctl::groupKind()})
          .method("AddItem", platform::MessageFn([](Object& o, const Args& a) {
                    auto& g = dynamic_cast<Group&>(o);
                    ++g.offered;
                    if (std::find(g.items.begin(), g.items.end(), a[0].object()) == g.items.end())
                      g.items.push_back(a[0].object());
                    return Value();
                  }))
          .done();
  return info;
}

class HelpLink : public Object {
  PLATFORM_CLASS();

 public:
  int shown = 0;
};
const platform::ClassInfo& HelpLink::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("TestBoxHelpLink")
                                               .method("ShowHelpLink", platform::MessageFn([](Object& o, const Args&) {
                                                         ++dynamic_cast<HelpLink&>(o).shown;
                                                         return Value();
                                                       }))
                                               .done();
  return info;
}

class ThreeState : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    host = std::make_shared<Host>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{400, 300});
    host->create();
    gui::harness::showAndActivate(*host);
  }
  std::shared_ptr<kv3State> box(gui::WindowPtr parent = nullptr) {
    return std::make_shared<kv3State>(parent ? parent : host->drawingArea(), nullptr, gui::Point{100, 50},
                                      gui::Size{120, 24});
  }
  static std::vector<int> pendingFor(const ObjectPtr& target) {
    std::vector<int> out;
    for (const auto& e : gui::pendingEvents())
      if (e.target == target) out.push_back(e.code);
    return out;
  }
  std::shared_ptr<Host> host;
};

TEST_F(ThreeState, WhatIsAskedBeforeCreationIsAppliedAtCreate) {
  auto b = box();
  EXPECT_EQ(b->SetFocus(), nullptr);
  b->SetData(Value(0));  // empty: nothing kept
  EXPECT_TRUE(b->uPreSet.isNil());
  b->SetData(Value(2));
  EXPECT_TRUE(b->Disable());
  EXPECT_TRUE(b->tabStop);
  b->create();
  EXPECT_EQ(b->GetParent(), host);  // past the drawing area
  EXPECT_EQ(b->GetValue().num(), 2);
  EXPECT_TRUE(b->changed);
  EXPECT_TRUE(b->uPreSet.isNil());
  EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(pendingFor(b).empty());  // no change notice

  auto plain = box();
  plain->create();
  EXPECT_TRUE(plain->isEnabled());
  EXPECT_FALSE(plain->changed);
}

TEST_F(ThreeState, SetDataReportsChanges) {
  auto b = box();
  b->create();
  struct Case {
    Value value, post, force;
    bool changed, event;
  };
  for (const Case& c : std::vector<Case>{{Value(0), Value(), Value(), false, false},
                                         {Value(1), Value(), Value(), true, true},
                                         {Value(2), Value(false), Value(), true, false},
                                         {Value(2), Value(), Value(true), true, true},
                                         {Value(2), Value("x"), Value("y"), false, false}}) {
    b->changed = false;
    gui::REMOVEEVENT({});
    b->SetData(c.value, c.post, c.force);
    EXPECT_EQ(b->GetValue().num(), c.value.num());
    EXPECT_EQ(b->changed, c.changed) << c.value.num();
    EXPECT_EQ(pendingFor(b), c.event ? std::vector<int>{ev::Selected} : std::vector<int>{}) << c.value.num();
  }

  // NIL: the current value without a data link, the bound value with one.
  gui::REMOVEEVENT({});
  EXPECT_EQ(b->SetData(Value()).num(), 2);
  Value bound(1);
  b->on.dataLink = Value::block([&bound](const Args& a) {
    if (a.count() && !a[0].isNil()) bound = a[0];
    return bound;
  });
  b->SetData(Value());
  EXPECT_EQ(b->GetValue().num(), 1);
  b->SetData(Value(2), Value(false));
  EXPECT_EQ(bound.num(), 1);  // GetValue never writes
  EXPECT_EQ(b->GetData().num(), 2);
  EXPECT_EQ(bound.num(), 2);
}

TEST_F(ThreeState, SelectionNotifiesTheDialogAndTheGroup) {
  auto b = box();
  b->create();
  b->handleEvent(ev::Selected, Value(), Value());
  EXPECT_TRUE(b->changed);
  EXPECT_EQ(host->calls, std::vector<std::string>{"change 1 NIL box"});
  b->SuspendChangeState();
  b->handleEvent(ev::Selected, Value(), Value());
  EXPECT_EQ(host->calls.size(), 1u);

  // Inside a group: joined once at create, and told of the value.
  auto group = std::make_shared<Group>(host->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{200, 100});
  group->create();
  auto member = box(group);
  member->create();
  EXPECT_EQ(group->items, std::vector<ObjectPtr>{member});
  member->SetData(Value(1), Value(false));
  member->handleEvent(ev::Selected, Value(), Value());
  gui::harness::runUntilIdle();
  EXPECT_EQ(group->heard, std::vector<std::string>{"1 box"});
}

TEST_F(ThreeState, ValidationRespectsTheFormAndMarksTheRun) {
  auto b = box();
  b->create();
  std::vector<std::string> runs;
  b->PostValidate(Value::block([&](const Args& a) {
    runs.push_back(std::string(a[0].isObject() ? "box" : "?") + (a[1].logicalOr(true) ? " all" : " one") +
                   (FORCEERRORFOCUS() == b ? " errfocus" : "") + (host->validMode ? " validmode" : ""));
    return Value(false);
  }));
  EXPECT_FALSE(b->Validate());
  EXPECT_FALSE(b->Validate(Value(true)));
  EXPECT_EQ(runs, (std::vector<std::string>{"box one errfocus validmode", "box all validmode"}));
  EXPECT_EQ(FORCEERRORFOCUS(), nullptr);
  EXPECT_FALSE(host->validMode);

  host->validation = false;
  EXPECT_TRUE(b->Validate());
  host->validation = true;
  b->disable();
  EXPECT_TRUE(b->Validate());
  EXPECT_EQ(runs.size(), 2u);

  // On a page both the page and the window holding it must allow validation.
  auto page = std::make_shared<Page>(host->drawingArea(), nullptr, gui::Point{0, 0}, gui::Size{300, 200});
  page->outer = host;
  page->create();
  auto onPage = box(page->drawingArea());
  onPage->create();
  onPage->PostValidate(Value::block([](const Args&) { return Value(false); }));
  EXPECT_EQ(onPage->GetParent(), page);
  EXPECT_FALSE(onPage->Validate());
  host->validation = false;
  EXPECT_TRUE(onPage->Validate());
  host->validation = true;
  page->validation = false;
  EXPECT_TRUE(onPage->Validate());
}

TEST_F(ThreeState, FocusEventsRunTheCallbacksAndTheFrame) {
  host->frame = true;
  auto b = box();
  b->create();
  EXPECT_EQ(b->IsFocusFrame(), true);  // follows the form
  int pre = 0, post = 0;
  b->PreValidate(Value::block([&](const Args& a) {
    pre += a[0].isObject();
    return Value();
  }));
  b->PostValidate(Value::block([&](const Args&) {
    ++post;
    return Value(true);
  }));
  b->Lastkey(Value(65));
  b->handleEvent(ev::SetInputFocus, Value(), Value());
  EXPECT_EQ(b->Lastkey(), 0);
  b->handleEvent(ev::KillInputFocus, Value(), Value());
  EXPECT_EQ(pre, 1);
  EXPECT_EQ(post, 1);
  const std::string focusColour = "frame " + std::to_string(b->aFocusFrame[0]);
  const std::string defaultColour = "frame " + std::to_string(b->aFocusFrame[2]);
  EXPECT_EQ(host->calls, (std::vector<std::string>{focusColour, "lastfocus", "validmode on", "validmode off",
                                                   defaultColour}));

  // A box whose own switch was set keeps it.
  auto own = box();
  own->EnableFocusFrame(Value(false));
  own->create();
  EXPECT_FALSE(own->IsFocusFrame());
}

TEST_F(ThreeState, KeysRunTheHooksAfterTheBoxesOwnHandling) {
  auto b = box();
  b->create();
  std::vector<std::string> order;
  b->on.keyboard = Value::block([&](const Args& a) {
    order.push_back("hook " + std::to_string(int(a[0].numOr())) + (a[1].isNil() ? " NIL" : " ?") +
                    (a[2].isObject() ? " box" : " ?"));
    return Value();
  });
  b->handleEvent(ev::Keyboard, Value(65), Value());
  EXPECT_FALSE(bool(b->on.keyboard));  // moved to the box's own hook
  EXPECT_EQ(order, std::vector<std::string>{"hook 65 NIL box"});
  EXPECT_EQ(b->Lastkey(), 65);

  // The dialog's internal handler may take the key first.
  b->InternalKeyboard(Value::block([&](const Args& a) {
    order.push_back("internal");
    return Value(a[0].num() == 66);
  }));
  b->handleEvent(ev::Keyboard, Value(66), Value());
  EXPECT_EQ(order.back(), "internal");

  auto link = std::make_shared<HelpLink>();
  b->kvHelpLink = Value(ObjectPtr(link));
  b->keyboard(589936);  // Ctrl+F1
  EXPECT_EQ(link->shown, 1);
  EXPECT_EQ(b->XKeyboard(Value(), true).isBlock(), true);
  EXPECT_TRUE(b->XKeyboard().isNil());
}

TEST_F(ThreeState, RightClickReachesTheDialogArea) {
  auto b = box();
  b->create();
  gui::REMOVEEVENT({});
  b->handleEvent(ev::RbDown, Value::array({3, 4}), Value());
  bool found = false;
  for (const auto& e : gui::pendingEvents())
    if (e.code == ev::RbDown && e.target == host->drawingArea()) {
      found = true;
      EXPECT_EQ(e.mp1.items()[0].num(), 103);
      EXPECT_EQ(e.mp1.items()[1].num(), 54);
    }
  EXPECT_TRUE(found);
}

TEST_F(ThreeState, HideRemembersOnlyAProgramsHide) {
  auto b = box();
  b->create();
  b->Hide(Value(true));
  EXPECT_FALSE(b->IsHidden());
  EXPECT_FALSE(b->isVisible());
  b->Hide();
  EXPECT_TRUE(b->IsHidden());
  b->Show();
  EXPECT_FALSE(b->IsHidden());
  EXPECT_TRUE(b->isVisible());
  EXPECT_TRUE(b->send("IsHidden").isLogical());
  EXPECT_TRUE(b->isDerivedFrom("kvEdit"));
}

}  // namespace
