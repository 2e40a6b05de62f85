#include <gtest/gtest.h>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/dbesys.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/appwin/confirmbox.h"
#include "classlib/appwin/kvapp.h"
#include "classlib/dialog/apphelp.h"
#include "platform/gui/gui_fixture.h"
#include "platform/core/object.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/gui/modal.h"
#include "platform/gui/threads.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;

namespace {
// Records the events dispatched to it.
class Recorder : public Object {
  PLATFORM_CLASS();

 public:
  std::vector<int> codes;
  std::function<void(int)> also;
};
const platform::ClassInfo& Recorder::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestRecorder")
          .method("handleEvent", platform::MessageFn([](Object& o, const Args& a) {
                    auto& r = dynamic_cast<Recorder&>(o);
                    r.codes.push_back(int(a[0].num()));
                    if (r.also) r.also(int(a[0].num()));
                    return Value();
                  }))
          .done();
  return info;
}

// A help object that records the topics it was asked to show, and a help link.
class TopicHelp : public Object {
  PLATFORM_CLASS();

 public:
  std::vector<std::string> shown;
};
const platform::ClassInfo& TopicHelp::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestHelp")
          .method("ShowHelp", platform::MessageFn([](Object& o, const Args& a) {
                    dynamic_cast<TopicHelp&>(o).shown.push_back(a[0].textOr());
                    return Value();
                  }))
          .done();
  return info;
}
class Link : public Object {
  PLATFORM_CLASS();

 public:
  std::string id;
};
const platform::ClassInfo& Link::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestHelpLink")
          .member<Link>("helpID", [](Link& l, const Args&) { return Value(l.id); })
          .done();
  return info;
}

// A status bar that records SetMessageEx.
class StatusBar : public Object {
  PLATFORM_CLASS();

 public:
  std::vector<std::string> calls;
};
const platform::ClassInfo& StatusBar::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestStatusBar")
          .method("SetMessageEx", platform::MessageFn([](Object& o, const Args& a) {
                    dynamic_cast<StatusBar&>(o).calls.push_back(a[0].textOr() + "|" +
                                                               std::to_string(int(a[1].numOr(-1))) + "|" +
                                                               std::to_string(int(a[2].numOr(-1))) + "|" +
                                                               (a[3].logicalOr(false) ? ".T." : ".F."));
                    return Value();
                  }))
          .done();
  return info;
}

class AppSvcGui : public Gui {
 protected:
  std::shared_ptr<gui::VygDialog> dialog() {
    auto d = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 50}, gui::Size{300, 200});
    d->create();
    return d;
  }
};

std::vector<int> pending() { return gui::harness::pendingCodes(); }
}  // namespace

TEST_F(AppSvcGui, EventLoopRunsUntilTheApplicationMayClose) {
  auto app = newApp({10, 10}, {400, 300});
  app->create();
  EXPECT_EQ(GETAPP(), app);
  EXPECT_EQ(GETAPP(std::make_shared<Recorder>()), app);  // not a window: ignored
  int asked = 0;
  app->SetQueryClose(Value::block([&](const Args& a) {
    EXPECT_TRUE(a[0].isObject());
    return Value(++asked == 2);
  }));
  auto rec = std::make_shared<Recorder>();
  gui::PostAppEvent(ev::user(1), {}, {}, rec);
  gui::PostAppEvent(ev::Close, {}, {}, app);  // refused: the loop goes on
  gui::PostAppEvent(ev::user(2), {}, {}, rec);
  gui::PostAppEvent(ev::Close, {}, {}, app);  // agreed: the flag ends the loop
  gui::PostAppEvent(ev::user(3), {}, {}, rec);
  APPEXEC();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(rec->codes, (std::vector<int>{ev::user(1), ev::user(2)}));
  EXPECT_TRUE(app->WantToClose());
  EXPECT_EQ(app->Status(), 1);  // an application window stays until the program ends
  EXPECT_EQ(pending(), (std::vector<int>{ev::user(3)}));
}

TEST_F(AppSvcGui, ExecEventsAndAnApplicationWithoutClosingFlag) {
  auto plain = dialog();
  GETAPP(plain);  // a platform dialog: the first close event ends the loop
  EXPECT_EQ(SETAPPEXECEVENT(std::vector<int>{ev::user(5)}), std::vector<int>{});
  auto rec = std::make_shared<Recorder>();
  std::vector<std::string> ran;
  gui::PostAppEvent(ev::user(5), Value::block([&](const Args& a) {
                      ran.push_back(a[0].textOr() + (a[1].isObject() ? "+target" : ""));
                      return Value();
                    }),
                    Value("p2"), rec);
  gui::PostAppEvent(ev::user(5), Value("no block"), {}, rec);  // dispatched normally
  gui::PostAppEvent(ev::Close, {}, {}, rec);
  gui::PostAppEvent(ev::user(6), {}, {}, rec);
  APPEXEC();
  EXPECT_EQ(ran, (std::vector<std::string>{"p2+target"}));
  EXPECT_EQ(rec->codes, (std::vector<int>{ev::user(5), ev::Close}));
  std::vector<int> copy = SETAPPEXECEVENT();
  copy.push_back(1);
  EXPECT_EQ(SETAPPEXECEVENT(std::vector<int>{}), std::vector<int>{ev::user(5)});
  gui::PostAppEvent(ev::Close, {}, {}, rec);
  APPEXEC(std::vector<int>{});
  EXPECT_TRUE(SETAPPEXECEVENT().empty());
  EXPECT_EQ(rec->codes, (std::vector<int>{ev::user(5), ev::Close, ev::user(6), ev::Close}));
}

TEST_F(AppSvcGui, HelpKeysInTheLoop) {
  auto app = newApp({10, 10}, {400, 300});
  app->create();
  auto form = dialog();
  auto field = std::make_shared<gui::VygSLE>(form->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{100, 22});
  field->create();
  std::vector<int> keys;
  field->on.keyboard = [&](const Args& a) {
    keys.push_back(int(a[0].num()));
    return Value();
  };
  auto rec = std::make_shared<Recorder>();
  auto quit = [&] { gui::PostAppEvent(ev::user(9), {}, {}, rec), app->WantToClose(false); };
  quit();
  // No help installed: 1048608 before the first help key is dropped, after it dispatched.
  gui::PostAppEvent(1048608, {}, {}, rec);
  gui::PostAppEvent(ev::Keyboard, Value(key::F1), {}, field);
  gui::PostAppEvent(1048608, {}, {}, rec);
  auto closeBlock = Value::block([&](const Args&) { return Value(true); });
  app->SetQueryClose(closeBlock);
  gui::PostAppEvent(ev::Close, {}, {}, app);
  APPEXEC();
  EXPECT_EQ(keys, (std::vector<int>{key::F1}));
  EXPECT_EQ(rec->codes, (std::vector<int>{ev::user(9), 1048608}));

  // A real help object: F1 shows the form's topic, Ctrl+F1 the field's own or, without one,
  // reaches the field.
  auto help = std::make_shared<TopicHelp>();
  auto old = setAppHelp(help);
  auto formLink = std::make_shared<Link>();
  formLink->id = "form";
  form->helpLink = Value(formLink);
  keys.clear();
  app->WantToClose(false);
  gui::PostAppEvent(ev::Keyboard, Value(key::F1), {}, field);
  gui::PostAppEvent(ev::Keyboard, Value(589936), {}, field);
  gui::PostAppEvent(ev::Close, {}, {}, app);
  APPEXEC();
  EXPECT_EQ(help->shown, (std::vector<std::string>{"form"}));
  EXPECT_EQ(keys, (std::vector<int>{589936}));
  setAppHelp(old);
}

TEST_F(AppSvcGui, QueueServices) {
  auto rec = std::make_shared<Recorder>();
  YIELDEVENTLOOP();  // nothing waits: returns at once
  gui::PostAppEvent(ev::SetInputFocus, {}, {}, rec);
  gui::PostAppEvent(ev::user(1), {}, {}, rec);
  gui::PostAppEvent(ev::KillInputFocus, {}, {}, rec);
  YIELDEVENTLOOP(std::vector<int>{ev::SetInputFocus, ev::KillInputFocus});
  EXPECT_EQ(rec->codes, (std::vector<int>{ev::user(1)}));
  EXPECT_TRUE(pending().empty());
  // An event a handler posts is taken in the same call.
  rec->also = [&](int code) {
    if (code == ev::user(3)) gui::PostAppEvent(ev::user(4), {}, {}, rec);
  };
  gui::PostAppEvent(ev::user(3), {}, {}, rec);
  YIELDEVENTLOOP();
  EXPECT_EQ(rec->codes, (std::vector<int>{ev::user(1), ev::user(3), ev::user(4)}));
  rec->also = nullptr;

  gui::PostAppEvent(ev::Keyboard, Value(65), {}, rec);
  gui::PostAppEvent(ev::Paint, {}, {}, rec);
  gui::PostAppEvent(ev::Keyboard, Value(66), {}, rec);
  gui::PostAppEvent(ev::user(2), {}, {}, rec);
  REMOVEEVENT(std::nullopt);
  EXPECT_EQ(pending().size(), 4u);
  CLEARKEYBUFFER();
  EXPECT_EQ(pending(), (std::vector<int>{ev::Paint, ev::user(2)}));
  REMOVEEVENT(std::vector<int>{});
  EXPECT_TRUE(pending().empty());
}

TEST_F(AppSvcGui, MessageBoxesAnswerPostedKeys) {
  struct Case {
    int key;
    int question;
  } cases[] = {
      {key::altChar('I'), 1}, {key::altChar('N'), 2}, {'n', 2}, {key::Enter, 1}, {key::Esc, 2},
  };
  for (const auto& c : cases) {
    gui::PostAppEvent(ev::Keyboard, Value(c.key), {}, nullptr);
    EXPECT_EQ(QUESTIONBOX("Biztos?"), c.question) << c.key;
  }
  gui::PostAppEvent(ev::Keyboard, Value(key::Enter), {}, nullptr);
  EXPECT_TRUE(YN_BOX("Biztos?"));
  gui::PostAppEvent(ev::Keyboard, Value(key::Enter), {}, nullptr);
  EXPECT_FALSE(ERRORBOX("Hiba történt"));
  gui::PostAppEvent(ev::Keyboard, Value(key::Esc), {}, nullptr);
  EXPECT_EQ(KVCONFIRMBOX(nullptr, "x", "t", gui::mb::AbortRetryIgnore, gui::mb::IconWarning), gui::mb::IdCancel);
  gui::PostAppEvent(ev::Keyboard, Value(key::altChar('R')), {}, nullptr);
  EXPECT_EQ(KVCONFIRMBOX(nullptr, "x", "t", gui::mb::AbortRetryIgnore, gui::mb::IconWarning), gui::mb::IdRetry);

  // The box shows the text in lines and the Hungarian captions; a click on a button answers.
  std::vector<std::string> captions;
  std::string text;
  platform::Timer timer;
  timer.start(2, [&] {
    auto box = gui::harness::findByCaption("Kérdés");
    if (!box) return;
    for (const auto& w : gui::harness::findWindows([](const gui::Window& w) { return w.isDerivedFrom("VygPushButton"); }, box))
      captions.push_back(w->caption());
    for (const auto& w : gui::harness::findWindows([](const gui::Window& w) { return w.isDerivedFrom("VygStatic"); }, box))
      if (w->caption().size() > 3) text = w->caption();
    timer.stop();
    gui::PostAppEvent(ev::Activate, {}, {}, gui::harness::findByCaption("&Nem", box));
  });
  EXPECT_EQ(QUESTIONBOX("Első sor;második sor", "Kérdés"), 2);
  EXPECT_EQ(captions, (std::vector<std::string>{"&Igen", "&Nem"}));
  EXPECT_EQ(text, "Első sor\nmásodik sor");
}

TEST_F(AppSvcGui, QuitQuestionAndFocusRestore) {
  auto app = newApp({10, 10}, {400, 300});
  app->create();
  auto field = std::make_shared<gui::VygSLE>(app->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{100, 22});
  field->create();
  gui::harness::showAndActivate(*app);
  gui::SetAppFocus(field);
  gui::PostAppEvent(ev::Keyboard, Value(key::altChar('N')), {}, nullptr);
  EXPECT_FALSE(app->AppQueryClose());
  EXPECT_FALSE(app->WantToClose());
  EXPECT_EQ(gui::SetAppFocus(), field);
  gui::PostAppEvent(ev::Keyboard, Value(key::altChar('I')), {}, nullptr);
  EXPECT_TRUE(app->AppQueryClose());
  EXPECT_TRUE(app->WantToClose());
  EXPECT_TRUE(app->AppQueryClose());  // already closing: no question
  // A control registered after a failed validation gets the focus back, not the one that had it.
  auto other = std::make_shared<gui::VygSLE>(app->drawingArea(), nullptr, gui::Point{10, 40}, gui::Size{100, 22});
  other->create();
  gui::SetAppFocus(other);
  FORCEERRORFOCUS(field);
  gui::PostAppEvent(ev::Keyboard, Value(key::Enter), {}, nullptr);
  EXPECT_FALSE(ERRORBOX("Hibás adat!"));
  clearErrorFocus();
  EXPECT_EQ(gui::SetAppFocus(), field);
  auto ordinary = std::make_shared<kvDialog>(gui::AppDesktop());
  EXPECT_FALSE(ordinary->AppQueryClose());
}

TEST_F(AppSvcGui, ApplicationObjectAndLookups) {
  auto app = newApp({10, 10}, {400, 300});
  app->create();
  EXPECT_EQ(APP(), app);
  EXPECT_EQ(APPWINDOW(), app);
  EXPECT_EQ(APPMENU(), nullptr);
  std::vector<std::string> messages;
  auto old = setStatusHandler([&](const std::string& t, std::optional<long>, const Value&, const Value&) {
    messages.push_back(t);
  });
  SETSTATUSMESSAGE("no bar yet");
  auto bar = std::make_shared<StatusBar>();
  app->setBars(nullptr, nullptr, bar);
  SETSTATUSMESSAGE("Dolgozom", 2, Value(500), Value(true));
  setStatusHandler(std::move(old));
  EXPECT_EQ(messages, (std::vector<std::string>{"no bar yet"}));
  EXPECT_EQ(bar->calls, (std::vector<std::string>{"Dolgozom|2|500|.T."}));
  EXPECT_EQ(APPSTATUSBAR(), bar);
  EXPECT_EQ(APPTOOLBAR(), nullptr);
  app->setBars(nullptr, nullptr, nullptr);  // later tests catch status messages themselves
  auto child = std::make_shared<gui::VygDialog>(app->drawingArea(), nullptr, gui::Point{5, 5}, gui::Size{100, 80});
  child->create();
  auto field = std::make_shared<gui::VygSLE>(child->drawingArea(), nullptr, gui::Point{1, 1}, gui::Size{50, 20});
  field->create();
  EXPECT_EQ(APPCHILDDIALOGS(), (std::vector<platform::ObjectPtr>{child}));
  EXPECT_EQ(GETPARENT(field), child);
  EXPECT_EQ(KVGETPARENTFORM(field), child);
  EXPECT_EQ(KVGETPARENTFORM(child), child);
  EXPECT_EQ(GETPARENTDIALOG(field), child);
  gui::harness::showAndActivate(*app);
  auto direct = std::make_shared<gui::VygSLE>(app->drawingArea(), nullptr, gui::Point{200, 1}, gui::Size{50, 20});
  direct->create();
  gui::SetAppFocus(direct);
  EXPECT_EQ(GETACTIVEDIALOG(), app);
  EXPECT_EQ(KVSETFOCUS(nullptr), direct);
  auto second = std::make_shared<gui::VygSLE>(app->drawingArea(), nullptr, gui::Point{200, 40}, gui::Size{50, 20});
  second->create();
  EXPECT_EQ(KVSETFOCUS(second), direct);
  EXPECT_EQ(gui::SetAppFocus(), second);

  // Desktop coordinates climb to the application window.
  const gui::Point areaPos = app->drawingArea()->currentPos();
  const gui::Point p = CLIENTTOSCREEN(field, {5, 5});
  EXPECT_EQ(p, (gui::Point{1 + 5 + child->drawingArea()->currentPos().x + 5 + areaPos.x + 10,
                           1 + 5 + child->drawingArea()->currentPos().y + 5 + areaPos.y + 10}));

  // The pointer of a tree: dialog, drawing area, then the controls.
  const auto reached = SETMOUSEPOINTER(child, Value(), pointer::Wait);
  EXPECT_EQ(reached, (std::vector<platform::ObjectPtr>{child, child->drawingArea(), field}));
  field->destroy();
  EXPECT_EQ(SETMOUSEPOINTER(nullptr, Value(), pointer::Arrow, 1, reached), reached);
}

TEST(AppSvcHelpers, AltHotkeysAndNullObjects) {
  struct Case {
    Value caption;
    int code;
  } cases[] = {{Value("&Save"), 327763}, {Value("~save"), 327763}, {Value(12), 0}, {Value("a&b~c"), 327746},
               {Value("&1"), 327729},    {Value("End&"), 327680},  {Value("none"), -1}};
  for (const auto& c : cases) EXPECT_EQ(GETALTHOTKEY(c.caption), c.code) << c.caption.textOr("?");
  auto a = NULLOBJECT();
  EXPECT_NE(a, NULLOBJECT());
  EXPECT_EQ(a->className(), "Null");
  EXPECT_EQ(OSVERSION(), OSVERSION());
  EXPECT_EQ(OSVERSION(), 1);
  EXPECT_EQ(GETRESSTRING(4711), "");
  DRAWLINE(nullptr, 1, {0, 0}, {10, 10});
}

TEST_F(AppSvcGui, DesktopPositionsClimbTheParents) {
  // The application window placed inside another dialog: the climb to the desktop stops at
  // the application window, the absolute position goes on to the desktop.
  auto outer = dialog();
  auto app = std::make_shared<gui::VygDialog>(outer->drawingArea(), nullptr, gui::Point{7, 9}, gui::Size{200, 150});
  app->create();
  GETAPP(app);
  auto field = std::make_shared<gui::VygSLE>(app->drawingArea(), nullptr, gui::Point{10, 20}, gui::Size{50, 20});
  field->create();
  const gui::Point area = app->drawingArea()->currentPos();
  const gui::Point outerArea = outer->drawingArea()->currentPos();
  EXPECT_EQ(CLIENTTOSCREEN(field), (gui::Point{10 + area.x + 7, 20 + area.y + 9}));
  EXPECT_EQ(CLIENTTOSCREEN(field, {5, 5}), (gui::Point{15 + area.x + 7, 25 + area.y + 9}));
  EXPECT_EQ(GETABSOLUTEPOS(field, field->currentPos()),
            (gui::Point{10 + area.x + 7 + outerArea.x + 100, 20 + area.y + 9 + outerArea.y + 50}));
  EXPECT_EQ(CLIENTTOSCREEN(gui::AppDesktop(), {5, 5}), (gui::Point{0, 0}));
}

TEST_F(AppSvcGui, VersionBoxShowsTheLibraryVersion) {
  std::string title, text;
  platform::Timer timer;
  timer.start(2, [&] {
    auto box = gui::harness::findByCaption("Vexa++ Version Information");
    if (!box) return;
    title = box->caption();
    gui::WindowPtr ok;
    for (const auto& w : gui::harness::findWindows([](const gui::Window&) { return true; }, box)) {
      if (w->isDerivedFrom("VygStatic") && !w->caption().empty()) text += w->caption() + "|";
      if (w->isDerivedFrom("VygPushButton")) ok = w;
    }
    timer.stop();
    gui::PostAppEvent(ev::Keyboard, Value(key::Enter), {}, ok);
  });
  KVVERSIONINFO();
  EXPECT_EQ(title, "Vexa++ Version Information");
  EXPECT_EQ(text.rfind("Vexa++|Version 2.3.0|", 0), 0u) << text;
  EXPECT_NE(text.find("Application classes"), std::string::npos) << text;
}
