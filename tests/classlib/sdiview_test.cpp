// The view panel of a single-document application over the customer table: where it lies,
// what it registers, the focus chain and keys, focus frames, change states and the record
// operations, also against a second process.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "classlib/appsvc/settings.h"
#include "classlib/appwin/kvsdiapp.h"
#include "classlib/buttons/kvgroup.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dataform/kvsdiview.h"
#include "classlib/dialog/kvdialog.h"
#include "dataform_fixture.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"

using namespace vexa2;
using namespace dftest;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;

namespace {

constexpr int kF5 = gui::key::F1 + 4;

// A view on a dialog with the three customer fields.
struct CustView {
  std::shared_ptr<kvDialog> dlg;
  std::shared_ptr<kvSdiView> view;
  std::shared_ptr<kvSLE> name, age, city;

  // With an area the fields are linked to its fields (before they are made).
  explicit CustView(int area = 0) {
    dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{440, 260});
    dlg->create();
    view = std::make_shared<kvSdiView>(dlg, nullptr, gui::Point{}, gui::Size{400, 200});
    view->create();
    name = field({10, 110}, area, "NAME");
    age = field({10, 80}, area, "AGE");
    city = field({10, 50}, area, "CITY");
  }
  std::shared_ptr<kvSLE> field(gui::Point pos, int area, const char* fieldName) {
    auto f = std::make_shared<kvSLE>(view, nullptr, pos, gui::Size{150, 22});
    if (area > 0) f->dataLink = db::FIELDWBLOCK(fieldName, area);
    f->create();
    return f;
  }
  static void type(kvSLE& f, const std::string& text) { CustForm<kvDataDialog>::type(f, text); }
  static std::string shown(kvSLE& f) { return CustForm<kvDataDialog>::shown(f); }
};

class SdiView : public DataFormTest {
 protected:
  void TearDown() override {
    forgetApp();
    DataFormTest::TearDown();
  }
  std::unique_ptr<CustView> bound(int area, long recno) {
    db::DBSELECTAREA(area);
    db::DBGOTO(recno);
    auto v = std::make_unique<CustView>(area);
    v->view->Connect(Value(area));
    v->view->Show();
    return v;
  }
};

TEST_F(SdiView, LiesOnTheApplicationWindowAndEntersAndLeavesItsViewStack) {
  auto app = INITSDIAPP({0, 0}, {600, 400});
  app->create();
  auto area = app->drawingArea();
  ASSERT_TRUE(area);
  Value pp = Value::array({Value::array({gui::pp::Bg, 7})});
  auto view = std::make_shared<kvSdiView>(nullptr, nullptr, gui::Point{50, 60}, std::nullopt, pp);
  EXPECT_EQ(view->parent(), area);
  EXPECT_EQ(view->GetDialog(), ObjectPtr(app));
  EXPECT_EQ(view->currentPos().x, 0);
  EXPECT_EQ(view->currentSize().w, area->currentSize().w);
  // The caller's colour stays, the font is added.
  EXPECT_EQ(gui::findPresParam(pp, gui::pp::Bg).numOr(), 7);
  EXPECT_FALSE(gui::findPresParam(view->presParam(), gui::pp::Font).isNil());
  EXPECT_EQ(view->ColorBG().numOr(), 7);
  EXPECT_EQ(view->ColorBG(Value(3)).numOr(), 3);
  EXPECT_EQ(view->send("ColorBG").numOr(), 3);
  view->ViewID(Value(7));
  view->create();
  EXPECT_FALSE(view->isVisible());
  view->ViewID(Value(8));  // after creation: ignored
  EXPECT_EQ(view->ViewID().numOr(), 7);
  EXPECT_EQ(app->GetView(Value(7)), ObjectPtr(view));
  view->Destroy();
  EXPECT_EQ(app->GetView(Value(7)), nullptr);
  // A view that never had a window: Destroy changes nothing.
  auto idle = std::make_shared<kvSdiView>();
  idle->Destroy();
  EXPECT_EQ(idle->Status(), 0);
}

TEST_F(SdiView, CollectsItsControlsOnTheFirstShow) {
  CustView v;
  auto group = std::make_shared<kvGroup>(v.view, nullptr, gui::Point{200, 40}, gui::Size{150, 100});
  group->create();
  auto inGroup = std::make_shared<kvSLE>(group, nullptr, gui::Point{10, 10}, gui::Size{100, 22});
  inGroup->create();
  auto pane = std::make_shared<kvArea>(v.view, nullptr, gui::Point{200, 150}, gui::Size{100, 40});
  pane->create();
  auto hidden = std::make_shared<kvSLE>(pane, nullptr, gui::Point{0, 0}, gui::Size{50, 20});
  hidden->create();
  auto ok = std::make_shared<kvPushButton>(v.view, nullptr, gui::Point{10, 10}, gui::Size{80, 24});
  auto other = std::make_shared<kvPushButton>(v.view, nullptr, gui::Point{100, 10}, gui::Size{80, 24});
  ok->SetDefault(Value(true));
  other->SetDefault(Value(true));
  ok->create();
  other->create();
  v.view->RegisterAppendControl(Value(ObjectPtr(v.city)));
  v.view->Show();

  const auto all = v.view->GetAllControls();
  auto has = [&](const ObjectPtr& o) { return std::find(all.begin(), all.end(), o) != all.end(); };
  EXPECT_TRUE(has(inGroup));  // collected, before its group
  EXPECT_LT(std::find(all.begin(), all.end(), ObjectPtr(inGroup)), std::find(all.begin(), all.end(), ObjectPtr(group)));
  EXPECT_FALSE(has(pane));
  EXPECT_FALSE(has(hidden));
  EXPECT_EQ(v.view->DefaultButton(), ObjectPtr(other));  // the later one wins
  std::vector<ObjectPtr> edits;
  for (const auto& [c, append] : v.view->editEntries()) edits.push_back(c);
  EXPECT_EQ(edits, (std::vector<ObjectPtr>{v.name, v.age, v.city, group}));  // no item, no button
  EXPECT_TRUE(v.view->editEntries()[2].second);                             // city: append control
  EXPECT_EQ(v.view->GetEditControls().size(), 3u);
  EXPECT_EQ(v.view->GetEditControls(true).size(), 4u);
  // Outside append mode an append control is skipped by the first focus control.
  EXPECT_EQ(v.view->GetFirstEditCtrl(), ObjectPtr(v.name));
  v.name->disable();
  v.age->disable();
  EXPECT_EQ(v.view->GetFirstEditCtrl(), ObjectPtr(group));
}

TEST_F(SdiView, GrowsToItsControlsOnlyWithoutASizeAndCentres) {
  struct Case {
    std::optional<gui::Size> size;
    gui::Size expected;
  };
  // The parent's drawing area is smaller than the control's far corner {300, 260}.
  for (const Case& c : {Case{std::nullopt, {304, 264}}, Case{gui::Size{100, 100}, {100, 100}}}) {
    auto dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{250, 220});
    dlg->create();
    auto view = std::make_shared<kvSdiView>(dlg, nullptr, gui::Point{}, c.size);
    view->create();
    auto f = std::make_shared<kvSLE>(view, nullptr, gui::Point{200, 240}, gui::Size{100, 20});
    f->create();
    view->Show();
    EXPECT_EQ(view->currentSize().w, c.expected.w);
    EXPECT_EQ(view->currentSize().h, c.expected.h);
  }
  auto dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{500, 400});
  dlg->create();
  auto view = std::make_shared<kvSdiView>(dlg, nullptr, gui::Point{}, gui::Size{101, 60});
  view->Center(Value(true));
  view->create();
  view->Show();
  const gui::Size area = dlg->drawingArea()->currentSize();
  EXPECT_EQ(view->currentPos().x, double(long((area.w - 101) / 2)));
  EXPECT_EQ(view->currentPos().y, double(long((area.h - 60) / 2)));
}

TEST_F(SdiView, FocusChainKeyPathAndHotkeys) {
  CustView v;
  v.view->Show();
  EXPECT_EQ(v.view->GetLastFocusCtrl(), ObjectPtr(v.name));
  v.view->SetFirstFocusCtrl(Value(ObjectPtr(v.age)));
  v.view->SetFocusTo(Value(ObjectPtr(v.city)), Value(false));
  EXPECT_EQ(v.view->GetLastFocusCtrl(), ObjectPtr(v.city));
  v.view->SetFocus(Value(1));  // a number: the first focus control
  EXPECT_EQ(v.view->GetLastFocusCtrl(), ObjectPtr(v.age));
  v.age->disable();  // a disabled first focus control gives way to the first edit control
  EXPECT_EQ(v.view->GetFirstFocusCtrl(), ObjectPtr(v.name));
  // A destroyed last control gives way to the view itself.
  v.view->SetLastFocusCtrl(Value(ObjectPtr(v.city)));
  v.city->destroy();
  EXPECT_EQ(v.view->GetLastFocusCtrl(), ObjectPtr(v.view));

  // Hotkeys: the every-key block sees each key; a hotkey's result is ignored; a suspended
  // hotkey lets the key go on; a key pressed in a field reaches the view's table.
  std::vector<std::string> log;
  v.view->RegisterHotkey(0, Value::block([&](const Args&) { return log.push_back("any"), Value(); }));
  v.view->RegisterHotkey(kF5, Value::block([&](const Args& a) {
    log.push_back(a[1].object() == ObjectPtr(v.name) ? "F5 name" : "F5 view");
    return Value(false);
  }));
  v.view->XKeyboard(Value::block([&](const Args& a) { return log.push_back("x " + std::to_string(int(a[0].num()))), Value(); }));
  EXPECT_TRUE(v.view->EvalViewHotkey(kF5, v.name));
  v.name->Keyboard(kF5);
  v.view->SuspendHotkey(kF5);
  EXPECT_FALSE(v.view->EvalViewHotkey(kF5, v.name));
  v.view->ResetHotkey();
  v.view->Keyboard(kF5);
  v.view->UnregisterHotkey(kF5);
  v.view->Keyboard(kF5);
  EXPECT_EQ(log, (std::vector<std::string>{"any", "F5 name", "any", "F5 name", "any", "any", "F5 view", "any",
                                           "x " + std::to_string(kF5)}));
  // Cut marks the view changed at once; the key goes to the last control later.
  v.view->CutMarked();
  EXPECT_EQ(v.view->GetChangeState(), 2);
}

TEST_F(SdiView, PaintsTheTwoRingFocusFrameOutsideTheControl) {
  CustView v;
  v.view->Show();
  v.dlg->Show();
  gui::harness::showAndActivate(*v.dlg);
  gui::harness::runUntilIdle();
  auto pixel = [&](int x, int y) {
    const QImage img = v.view->widget()->grab().toImage();
    return img.pixelColor(x, img.height() - 1 - y);
  };
  const QColor red(255, 0, 0);
  const bool saved = ENABLEFOCUSFRAME(true);
  // city lies at {10, 50}, 150 x 22: rings at 9/8 and 160/161, 49/48 and 72/73.
  v.view->PaintFocusFrame(Value(ObjectPtr(v.city)), Value(3));
  ENABLEFOCUSFRAME(saved);
  for (auto [x, y] : {std::pair{9, 49}, {8, 48}, {160, 72}, {161, 73}, {100, 48}, {161, 60}}) EXPECT_EQ(pixel(x, y), red) << x << "," << y;
  for (auto [x, y] : {std::pair{7, 47}, {162, 60}, {100, 74}}) EXPECT_NE(pixel(x, y), red) << x << "," << y;
}

TEST_F(SdiView, ChangeStates) {
  CustView v;
  std::vector<std::pair<double, bool>> calls;  // state, control given
  v.view->ChangeState(Value::block([&](const Args& a) { return calls.push_back({a[1].num(), a[2].isObject()}), Value(); }));
  struct Step {
    double start;
    Value request;
    bool force;
    double expected;
    bool called;
  };
  const Step steps[] = {
      {0, Value(1), false, 2, true},  {3, Value(1), false, 4, true}, {2, Value(1), false, 2, false},
      {4, Value(1), false, 4, false}, {0, Value(0), true, 0, true},  {2, Value("x"), false, 2, false},
      {2, Value(), false, 2, false},
  };
  for (const auto& s : steps) {
    v.view->SuspendChangeState();
    v.view->ResetChangeState();
    v.view->SetChangeState(Value(s.start));
    calls.clear();
    v.view->SetChangeState(s.request, Value(s.force), Value(ObjectPtr(v.name)));
    EXPECT_EQ(v.view->GetChangeState(), s.expected) << s.start;
    EXPECT_EQ(!calls.empty(), s.called) << s.start;
  }
  v.view->SuspendChangeState();
  EXPECT_EQ(v.view->SetChangeState(Value(3)), 2);
  EXPECT_EQ(v.view->GetChangeState(), 2);
  v.view->ResetChangeState();
  // A read-only view turns any numeric request into 5; validation switch answers before.
  v.view->SetReadOnly(Value(true));
  v.view->SetChangeState(Value(0));
  EXPECT_EQ(v.view->GetChangeState(), 5);
  EXPECT_TRUE(v.view->SetValidation());
  EXPECT_TRUE(v.view->SetValidation(Value(false)));
  EXPECT_FALSE(v.view->SetValidation(Value(false)));
  // Validation off: nothing is validated (the fields must be shown to be validated).
  v.view->SetReadOnly(Value(false));
  v.view->Show();
  v.dlg->Show();
  int validated = 0;
  v.name->on.validate = Value::block([&](const Args&) { return ++validated, Value(false); });
  EXPECT_TRUE(v.view->ValidateAll());
  v.view->ResetValidation();
  ObjectPtr failed;
  EXPECT_FALSE(v.view->ValidateAll(&failed));
  EXPECT_EQ(failed, ObjectPtr(v.name));
  EXPECT_EQ(validated, 1);
  EXPECT_FALSE(v.view->ValidMode());
}

TEST_F(SdiView, ReadsWritesAppendsAndUndoes) {
  const int area = openCust();
  auto v = bound(area, 2);
  EXPECT_EQ(CustView::shown(*v->name), "Bela");
  EXPECT_EQ(v->view->GetChangeState(), 0);
  CustView::type(*v->name, "X");
  EXPECT_EQ(v->view->GetChangeState(), 2);
  ASSERT_TRUE(v->view->WriteData());
  EXPECT_EQ(trimmed(stored(2, "NAME")), "XBela");
  EXPECT_EQ(v->view->GetChangeState(), 0);
  EXPECT_TRUE(otherCanLock(2));
  // The application window's record commands reach the view by message.
  v->view->send("Skip", {Value(1)});
  EXPECT_EQ(v->view->Recno(), 3);
  v->view->send("Skip", {Value(-1)});
  v->view->ReadData();

  // A new record: undo without an edit returns to the record before.
  v->view->RegisterAppendControl(Value(ObjectPtr(v->city)));
  v->view->AppendData();
  EXPECT_EQ(v->view->GetChangeState(), 3);
  EXPECT_TRUE(v->city->isEnabled());
  CustView::type(*v->name, "Dora");
  EXPECT_EQ(v->view->GetChangeState(), 4);
  v->view->UndoAll();  // a changed new record stays new
  EXPECT_EQ(v->view->GetChangeState(), 3);
  EXPECT_EQ(CustView::shown(*v->name), "");
  v->view->UndoAll();
  EXPECT_EQ(v->view->Recno(), 2);
  EXPECT_FALSE(v->view->IsAppendMode());
  EXPECT_FALSE(v->city->isEnabled());

  v->view->AppendData();
  CustView::type(*v->name, "Dora");
  ASSERT_TRUE(v->view->WriteData());
  EXPECT_EQ(db::LASTREC(), 4);
  EXPECT_EQ(trimmed(stored(4, "NAME")), "Dora");
  EXPECT_FALSE(v->view->IsAppendMode());
  EXPECT_FALSE(v->city->isEnabled());
  EXPECT_EQ(v->view->GetChangeState(), 0);
}

TEST_F(SdiView, DeletesTheLastTheMiddleAndTheOnlyRecord) {
  const int area = openCust();
  auto v = bound(area, 3);
  ASSERT_TRUE(v->view->DeleteData());  // the last: the one before
  EXPECT_EQ(v->view->Recno(), 2);
  v->view->Goto(1);
  ASSERT_TRUE(v->view->DeleteData());  // the first of two: the one after
  EXPECT_EQ(v->view->Recno(), 2);
  EXPECT_EQ(CustView::shown(*v->name), "Bela");
  ASSERT_TRUE(v->view->DeleteData());  // the only one: the new record
  EXPECT_TRUE(v->view->Eof());
  EXPECT_TRUE(v->view->IsAppendMode());
  EXPECT_EQ(v->view->GetChangeState(), 3);
  // A delete block's non-logical answer counts as done; the view stays.
  v->view->DeleteBlock(Value::block([](const Args&) { return Value("x"); }));
  EXPECT_TRUE(v->view->DeleteData());
  // Not connected: nothing.
  CustView loose;
  EXPECT_FALSE(loose.view->DeleteData());
  EXPECT_FALSE(loose.view->AppendData().logicalOr(true));
}

TEST_F(SdiView, ARecordChangedOrLockedByAnotherProcessIsNotOverwritten) {
  const int area = openCust();
  auto v = bound(area, 1);
  CustView::type(*v->name, "Z");
  otherWrites(1, "CITY", Value("Szeged"));
  answerNextBox();
  EXPECT_FALSE(v->view->WriteData());
  EXPECT_EQ(boxTitle, "Access");
  EXPECT_EQ(CustView::shown(*v->city), "Szeged");
  EXPECT_EQ(trimmed(stored(1, "NAME")), "Anna");

  CustView::type(*v->name, "Z");
  otherHolds(1);
  platform::setVirtualTime(true);
  EXPECT_FALSE(v->view->WriteData());
  EXPECT_EQ(boxes.shown.back(), "Zárolási hiba|Rekord zárolás sikertelen!");
  EXPECT_EQ(v->view->GetChangeState(), 2);  // the state stays
  EXPECT_EQ(trimmed(stored(1, "NAME")), "Anna");
}

TEST_F(SdiView, AFailedValidationIsRefocusedByThePostedEvent) {
  const int area = openCust();
  auto v = bound(area, 3);
  v->city->on.validate = Value::block([](const Args&) { return Value(false); });
  CustView::type(*v->name, "Q");
  gui::REMOVEEVENT({});
  EXPECT_FALSE(v->view->WriteData());
  EXPECT_EQ(trimmed(stored(3, "NAME")), "Cecil");
  EXPECT_FALSE(v->view->SetValidation());  // off until the event is handled
  bool posted = false;
  for (const auto& e : gui::pendingEvents())
    if (e.code == kvSdiView::EvRefocus && e.mp1.isObject() && e.mp1.object() == ObjectPtr(v->city)) posted = true;
  EXPECT_TRUE(posted);
  v->view->handleEvent(kvSdiView::EvRefocus, Value(ObjectPtr(v->city)), Value());
  EXPECT_TRUE(v->view->SetValidation());
}

TEST_F(SdiView, AViewThatGoesLeavesItsWorkAreaAlsoWithoutAWindow) {
  const int area = openCust();
  {
    auto view = std::make_shared<kvSdiView>();
    view->Connect(Value(area));
    EXPECT_EQ(db::Workspace::current().area(area)->clients().size(), 1u);
  }
  // No notification can reach the dead view.
  EXPECT_EQ(db::Workspace::current().area(area)->clients().size(), 0u);
  db::DBSELECTAREA(area);
  db::DBSKIP(1);
}

}  // namespace
