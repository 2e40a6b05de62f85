// The tab page on a dialog's tab control: what it collects from its drawing area, its first
// show, scroll mode and keeping the focused control in view, the key path and the focus,
// the record operations over the customer table (also against a second process), and the
// tab edit page's edit mode with its lock, modal background, Esc, appends and time-out.
// With DORVAN_SHOTS set a picture of a page in scroll mode is saved there.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "classlib/buttons/kvgroup.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/listbox/kvscrollbar.h"
#include "classlib/statics/kvclientarea.h"
#include "classlib/tabctrl/kvtabcontrol.h"
#include "classlib/tabctrl/kvtabdrawarea.h"
#include "classlib/tabpage/kvtabpage.h"
#include "dataform_fixture.h"
#include "platform/core/errorsys.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"

using namespace vexa2;
using namespace dftest;
using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;

namespace {

constexpr int kCtrlTab = 589833, kAltB = 327746, kAltN = 327758;

// A page whose layout makes its controls when the page is created, as layout classes do.
template <class Base = kvTabPage>
class Layout : public Base {
 public:
  using Base::Base;
  std::function<void(Layout&)> build;
  gui::Window& create() override {
    Base::create();
    if (this->Status() == 1 && build) build(*this);
    return *this;
  }
  gui::WindowPtr area() { return this->drawingArea(); }
  template <class C>
  std::shared_ptr<C> make(const gui::WindowPtr& parent, gui::Point pos, gui::Size size = {120, 22}) {
    auto c = std::make_shared<C>(parent, nullptr, pos, size);
    c->create();
    return c;
  }
  std::shared_ptr<kvSLE> field(gui::Point pos, int area = 0, const char* name = nullptr,
                               const gui::WindowPtr& parent = nullptr) {
    auto f = std::make_shared<kvSLE>(parent ? parent : this->drawingArea(), nullptr, pos, gui::Size{150, 22});
    if (area > 0) f->dataLink = db::FIELDWBLOCK(name, area);
    f->create();
    return f;
  }
  // The protected operations, for the tests.
  using Base::aReadBufferCtrl;
  using Base::lScatterEditCtrl;
};
using Page = Layout<>;
using EditPage = Layout<kvTabEditPage>;

class TabPage : public DataFormTest {
 protected:
  void SetUp() override {
    DataFormTest::SetUp();
    dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{600, 420});
    dlg->create();
    tc = std::make_shared<kvTabControl>(dlg->drawingArea(), nullptr, gui::Point{12, 48}, gui::Size{540, 320});
    tc->RiderHeight(Value(20));
  }
  template <class P = Page>
  std::shared_ptr<P> add(const std::string& caption, std::function<void(P&)> build = {},
                         std::optional<gui::Size> size = gui::Size{400, 250}) {
    auto p = std::make_shared<P>(tc, nullptr, gui::Point{}, size);
    p->SetCaption(Value(caption));
    p->build = std::move(build);
    tc->AddPage(Value(ObjectPtr(p)));
    return p;
  }
  void create() {
    tc->create();
    settle();
  }
  static void settle() { gui::harness::runUntilIdle(); }
  static ObjectPtr obj(const ObjectPtr& o) { return o; }

  std::shared_ptr<kvDialog> dlg;
  std::shared_ptr<kvTabControl> tc;
};


// Each tree is made on the drawing area of a page of its own; the page lists the controls
// in the order given, registers the edit controls given and takes the default button.
TEST_F(TabPage, CollectsItsControlsFromTheTreesOfTheDrawingArea) {
  using Named = std::map<std::string, ObjectPtr>;
  struct Tree {
    const char* what;
    std::function<void(Page&, Named&)> build;
    std::vector<std::string> controls, edits;
    std::string defaultButton;
  };
  const std::vector<Tree> trees = {
      {"a group box ahead of its items, which it stands for",
       [](Page& p, Named& n) {
         auto g = p.make<kvGroup>(p.area(), {10, 10}, {200, 100});
         n["g"] = g;
         n["r1"] = p.make<kvRadiobutton>(g, {10, 10});
         n["r2"] = p.make<kvRadiobutton>(g, {10, 40});
         auto ok = std::make_shared<kvPushButton>(p.area(), nullptr, gui::Point{250, 10}, gui::Size{80, 24});
         ok->SetDefault(Value(true));
         ok->create();
         n["ok"] = ok;
         n["f"] = p.field({250, 60});
       },
       {"g", "r1", "r2", "ok", "f"},
       {"g", "f"},
       "ok"},
      {"client areas, plain areas and scroll bars are passed over with what they hold",
       [](Page& p, Named& n) {
         auto ca = p.make<kvClientArea>(p.area(), {10, 10}, {150, 60});
         p.field({5, 5}, 0, nullptr, ca);
         auto ar = p.make<kvArea>(p.area(), {10, 80}, {150, 60});
         p.field({5, 5}, 0, nullptr, ar);
         p.make<kvScrollBar>(p.area(), {200, 10}, {15, 100});
         n["f"] = p.field({250, 60});
       },
       {"f"},
       {"f"},
       ""},
      {"a container is listed after what it holds",
       [](Page& p, Named& n) {
         auto box = p.make<kvStatic>(p.area(), {10, 10}, {200, 100});
         n["a"] = p.field({5, 5}, 0, nullptr, box);
         n["b"] = p.field({5, 40}, 0, nullptr, box);
         n["box"] = box;
       },
       {"a", "b", "box"},
       {"a", "b"},
       ""},
  };
  std::vector<Named> named(trees.size());
  std::vector<std::shared_ptr<Page>> pages;
  for (std::size_t i = 0; i < trees.size(); ++i)
    pages.push_back(add<Page>("P" + std::to_string(i), [&, i](Page& p) { trees[i].build(p, named[i]); }));
  create();
  auto names = [&](std::size_t i, const std::vector<ObjectPtr>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) {
      std::string name = "?";
      for (const auto& [k, v] : named[i])
        if (v == c) name = k;
      out.push_back(name);
    }
    return out;
  };
  for (std::size_t i = 0; i < trees.size(); ++i) {
    SCOPED_TRACE(trees[i].what);
    // The first page was collected by its first show, the others when asked.
    EXPECT_EQ(names(i, pages[i]->GetEditControls()), trees[i].edits);
    EXPECT_EQ(names(i, pages[i]->GetAllControls()), trees[i].controls);
    EXPECT_TRUE(pages[i]->lScatterEditCtrl);
    const ObjectPtr button = pages[i]->DefaultButton();
    EXPECT_EQ(button ? names(i, {button})[0] : "", trees[i].defaultButton);
  }

  // Append-only controls named before and after they are registered; each control once.
  auto& p = *pages[2];
  auto& n = named[2];
  p.RegisterAppendControl(Value(n["a"]));
  p.RegisterControl();  // rebuilt: the append-only flag comes back
  p.RegisterAppendControl(Value::array({Value(n["b"]), Value("no control")}));
  EXPECT_TRUE(p.GetEditControls().empty());
  EXPECT_EQ(names(2, p.GetEditControls(true)), (std::vector<std::string>{"a", "b"}));
  p.RegisterControl(n["a"]);
  p.RegisterControl(n["a"]);
  EXPECT_EQ(p.GetAllControls().size(), 3u);
  EXPECT_EQ(p.GetEditControls(true).size(), 2u);
  auto copy = p.GetAllControls();
  copy.push_back(n["a"]);
  EXPECT_EQ(p.GetAllControls().size(), 3u);
  // A control that is not created stays registered; without one every list empties.
  auto loose = std::make_shared<kvSLE>(p.area(), nullptr, gui::Point{300, 10}, gui::Size{50, 22});
  p.RegisterControl(loose);
  p.DelChild(loose);
  EXPECT_EQ(p.GetAllControls().size(), 4u);
  p.DelChild();
  EXPECT_TRUE(p.GetAppendControls().empty());
}

TEST_F(TabPage, TheFirstShowFillsTheFieldsKeepsHiddenControlsAndReadsThroughTheActivationBlock) {
  const int area = openCust();
  db::DBGOTO(2);
  std::shared_ptr<kvSLE> name, broken, hidden, unbound;
  auto first = add<Page>("&Első", [&](Page& p) {
    name = p.field({10, 150}, area, "NAME");
    unbound = p.field({10, 120});
    hidden = p.field({10, 90}, area, "AGE");
    hidden->Hide();
    broken = std::make_shared<kvSLE>(p.area(), nullptr, gui::Point{10, 60}, gui::Size{150, 22});
    // Its link fails once, in the first fill (after the field read it to make its picture):
    // the show passes the error over.
    broken->dataLink = Value::block([calls = 0](const Args&) mutable -> Value {
      if (calls++ == 1) {
        platform::ErrorObject e;
        e.description = "broken link";
        platform::raise(e);
      }
      return Value("ok");
    });
    broken->create();
    broken->disable();
  });
  auto second = add<Page>("&Második");
  first->Connect(Value(area));
  int reads = 0;
  Value answer;
  first->ReadBlock(Value::block([&](const Args& a) {
    ++reads;
    a[1].object()->send("SetData");
    return Value();
  }));
  first->ActivateBlock(Args{Value::block([&](const Args&) { return answer; })});
  create();
  ASSERT_TRUE(first->built());
  EXPECT_EQ(CustForm<kvDataDialog>::shown(*name), "Bela");
  EXPECT_FALSE(broken->isEnabled());  // its error was passed over, its state kept
  EXPECT_TRUE(hidden->IsHidden());
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_TRUE(name->isVisible());
  // The read buffer holds the linked fields only.
  ASSERT_TRUE(first->aReadBufferCtrl.isArray());
  std::vector<ObjectPtr> buffered;
  for (const auto& v : first->aReadBufferCtrl.items()) buffered.push_back(v.object());
  EXPECT_EQ(buffered, (std::vector<ObjectPtr>{name, hidden, broken}));

  // Later shows read the record unless the activation block answers false.
  struct Case {
    Value answer;
    bool read;
  };
  for (const Case& c : {Case{Value(), true}, Case{Value(7), true}, Case{Value(false), false}}) {
    answer = c.answer;
    reads = 0;
    tc->Activate(Value(ObjectPtr(second)));
    settle();
    tc->Activate(Value(ObjectPtr(first)));
    settle();
    EXPECT_EQ(reads > 0, c.read);
  }
  // Not active: a show does nothing at all.
  first->SetActive(Value(false));
  first->disable();
  first->Show();
  EXPECT_FALSE(first->isEnabled());
}

TEST_F(TabPage, RiderAttributesAndSwitchesTakeOnlyTheirKindAndTime) {
  auto p = add<Page>("&Alma");
  EXPECT_EQ(p->Hotkey(), 327745);
  p->Title(Value("&Barack"));
  EXPECT_EQ(p->GetCaption(), "&Barack");
  EXPECT_EQ(p->Hotkey(), 327745);  // the title leaves the hot key
  p->SetCaption(Value(5));
  EXPECT_EQ(p->GetCaption(), "&Barack");
  p->SetBitmap(Value(12));
  p->Icon(Value(3));
  EXPECT_EQ(p->SetBitmap().numOr(), 12);  // the icon leaves the bitmap
  p->SetIcon(Value(4));
  EXPECT_EQ(p->SetBitmap().numOr(), 0);
  p->Bitmap(Value("pic"));
  EXPECT_EQ(p->SetIcon().numOr(), 0);
  EXPECT_EQ(p->FixWidth(Value(-1)), 0);
  EXPECT_EQ(p->FixWidth(Value(0)), 0);
  EXPECT_EQ(p->SetRiderColor(Value::array({0, 5})).items()[1].numOr(), 5);
  EXPECT_EQ(p->SetRiderColor(Value::array({1, 2, 3})).items()[0].numOr(), 0);
  p->ActivateBlock(Args{Value::block([](const Args&) { return Value(); })});
  p->ActivateBlock();
  EXPECT_TRUE(p->ActivateBlock().isBlock());  // reading keeps it
  p->send("ActivateBlock", {Value()});
  EXPECT_TRUE(p->ActivateBlock().isNil());
  p->PageID(Value(600));
  create();
  // After creation these are ignored and the old value answered.
  EXPECT_EQ(p->PageID(Value(700)), 600);
  EXPECT_EQ(p->PageID(), 600);
  EXPECT_EQ(p->Bitmap(Value(9)).textOr(), "pic");
  EXPECT_EQ(p->Icon(Value(9)).numOr(), 0);
  EXPECT_TRUE(p->EnableAutoScroll(Value(false)));
  EXPECT_TRUE(p->EnableAutoScroll());
  EXPECT_FALSE(p->send("TaskList", {Value(true)}).logicalOr(true));
  // Defaults of the presentation parameters: the dialog background and the designer font.
  EXPECT_EQ(gui::findPresParam(p->presParam(), gui::pp::Bg).numOr(), -34);
}


// A page in scroll mode whose drawing area is 100 pixels wider and 50 higher than the page,
// with fields placed to test each margin of the bring-into-view rule.
struct ScrollSetup {
  std::shared_ptr<kvSLE> right, left, bottom, top;
  void build(Page& p) {
    const gui::Size s = p.currentSize();
    right = p.field({s.w - 163, 150});  // right edge at W - 10 once the area is at x 3
    left = p.field({4, 150});
    bottom = p.field({100, 75});        // bottom edge at 10 once the area is at y -65
    top = p.field({200, s.h + 25});     // beyond the page: scroll mode on the first show
  }
  // Scroll mode again over an area of the size of the example.
  static void widen(Page& p) {
    const gui::Size s = p.currentSize();
    p.drawingArea()->setSize({s.w + 100, s.h + 50});
    p.handleEvent(kvTabPage::EvScrollMode, Value(true), Value(0));
  }
};

TEST_F(TabPage, ScrollModeRangesStepsAndTheFocusedControlKeptInView) {
  ScrollSetup f;
  auto p = add<Page>("Görgő", [&](Page& page) { f.build(page); }, gui::Size{700, 500});
  std::shared_ptr<kvSLE> corner;
  auto fits = add<Page>("Pont", [&](Page& page) {
    const gui::Size s = page.currentSize();
    corner = page.field({s.w - 150, s.h - 22});  // exactly as wide and high as the page
  });
  create();
  ASSERT_TRUE(p->IsScrollMode());
  const auto bars = std::pair{p->HScrollBar(), p->VScrollBar()};
  ScrollSetup::widen(*p);
  EXPECT_EQ(p->HScrollBar(), bars.first);  // the bars are used again
  EXPECT_EQ(p->VScrollBar(), bars.second);
  EXPECT_EQ(p->HScrollBar()->range(), (std::pair{0, 115}));
  EXPECT_EQ(p->VScrollBar()->range(), (std::pair{0, 65}));
  EXPECT_DOUBLE_EQ(p->ScrollPage().x, 28.75);
  EXPECT_DOUBLE_EQ(p->ScrollPage().y, 16.25);
  auto at = [&] { return p->drawingArea()->currentPos(); };
  EXPECT_EQ(at().x, 3);
  EXPECT_EQ(at().y, -65);

  struct Step {
    const char* what;
    std::shared_ptr<kvSLE> field;
    double x, y;
  };
  const double h = p->currentSize().h;
  for (const Step& st : {Step{"right edge 10 inside: 15 to the left", f.right, -12, -65},
                         Step{"left edge at -8: 8 to the right", f.left, -4, -65},
                         Step{"bottom edge at 10: up to 25", f.bottom, -4, -50},
                         Step{"top edge 7 past the top margin: down by 7", f.top, -4, -50 - (-50 + h + 25 + 22 - (h - 10))}}) {
    SCOPED_TRACE(st.what);
    p->SetLastFocusCtrl(Value(ObjectPtr(st.field)));
    EXPECT_EQ(at().x, st.x);
    EXPECT_EQ(at().y, st.y);
    EXPECT_EQ(p->HScrollBar()->getData(), int(-st.x));
    EXPECT_EQ(p->VScrollBar()->getData(), int(65 + st.y));
  }
  // Dragging moves nothing; the end of scrolling puts the area where the slider says.
  const gui::Point before = at();
  p->Scroll(Value::array({0, gui::VygScrollBar::Track}), p->VScrollBar(), 2);
  p->Scroll(Value::array({0, gui::VygScrollBar::EndTrack}), p->VScrollBar(), 2);
  EXPECT_EQ(at(), before);
  p->Scroll(Value::array({0, gui::VygScrollBar::Ended}), p->VScrollBar(), 2);
  EXPECT_EQ(at().y, -65);
  p->Scroll(Value::array({40, gui::VygScrollBar::Ended}), p->HScrollBar(), 1);
  EXPECT_EQ(at().x, -40);
  p->Scroll(Value::array({40, gui::VygScrollBar::PageBack}), p->HScrollBar(), 1);
  EXPECT_EQ(p->HScrollBar()->getData(), 11);  // 40 - 28.75
  // Off: the bars go and the area is back at its first place.
  p->handleEvent(kvTabPage::EvScrollMode, Value(false), Value());
  EXPECT_FALSE(p->IsScrollMode());
  EXPECT_EQ(p->HScrollBar(), nullptr);
  EXPECT_EQ(at(), (gui::Point{3, 3}));

  // Content exactly as large as the page needs no scrolling.
  tc->Activate(Value(ObjectPtr(fits)));
  settle();
  ASSERT_TRUE(fits->built());
  EXPECT_FALSE(fits->IsScrollMode());
}

TEST_F(TabPage, TheKeyPathAndTheFocus) {
  std::shared_ptr<kvSLE> f1, f2;
  std::shared_ptr<kvGroup> group;
  std::shared_ptr<kvRadiobutton> radio;
  int pressed = 0;
  auto p = add<Page>("&Első", [&](Page& page) {
    f1 = page.field({10, 150});
    f2 = page.field({10, 120});
    group = page.make<kvGroup>(page.area(), {200, 100}, {150, 90});
    radio = page.make<kvRadiobutton>(group, {10, 10});
    auto button = std::make_shared<kvPushButton>(page.area(), nullptr, gui::Point{200, 10}, gui::Size{80, 24});
    button->setCaption("&Nyom");
    button->Activate(Value::block([&](const Args&) { return ++pressed, Value(); }));
    button->create();
  });
  auto second = add<Page>("&Barack");
  create();
  ASSERT_EQ(tc->GetActivePage(), p);

  std::vector<std::string> seen;
  p->InternalKeyboard(Value::block([&](const Args& a) {
    seen.push_back("internal " + std::to_string(int(a[0].num())));
    return Value(a[0].num() == 'q');
  }));
  p->XKeyboard(Value::block([&](const Args& a) {
    seen.push_back("extra " + std::to_string(int(a[0].num())));
    return Value();
  }));
  p->Keyboard('q');  // the internal block takes it: nothing else sees it
  p->Keyboard('x');  // no one takes it: the base handling, then the extra block
  EXPECT_EQ(seen, (std::vector<std::string>{"internal 113", "internal 120", "extra 120"}));
  p->Keyboard(kAltN);  // a control's shortcut: the accelerator's
  settle();
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(tc->GetActivePage(), p);
  p->Keyboard(kAltB);  // no control's: the tab control opens the page with that key
  settle();
  EXPECT_EQ(tc->GetActivePage(), second);
  p->Activate();
  settle();
  p->Keyboard(kCtrlTab);  // the tab control's before the accelerator's
  settle();
  EXPECT_EQ(tc->GetActivePage(), second);
  p->Activate();
  settle();
  p->XKeyboard();
  EXPECT_TRUE(p->XKeyboard().isBlock());  // reading keeps the block
  p->send("XKeyboard", {Value()});
  EXPECT_TRUE(p->XKeyboard().isNil());

  // The focus: a control and false records without focusing; nothing goes to the last
  // control, a number to the first edit control.
  p->SetFocusTo(Value(ObjectPtr(f2)), Value(false));
  EXPECT_EQ(p->GetLastFocusCtrl(), f2);
  p->SetFocusTo(Value(), Value(true));
  EXPECT_EQ(p->GetLastFocusCtrl(), f2);
  p->SetFocusTo(Value(3), Value(false));
  EXPECT_EQ(p->GetLastFocusCtrl(), f1);
  // A radio button of a group box: the group is recorded, and the dialog hears of it.
  p->SetLastFocusCtrl(Value(ObjectPtr(radio)));
  EXPECT_EQ(p->GetLastFocusCtrl(), group);
  EXPECT_EQ(dlg->GetLastFocusCtrl(), group);
  // The first edit control: an append-only one only in append mode.
  p->RegisterAppendControl(Value(ObjectPtr(f1)));
  EXPECT_EQ(p->GetFirstEditCtrl(), f2);
  p->IsAppendMode(Value(true));
  EXPECT_EQ(p->GetFirstEditCtrl(), f1);
  p->IsAppendMode(Value(false));
  // A page not active moves no focus.
  tc->Activate(Value(ObjectPtr(second)));
  settle();
  const ObjectPtr last = p->GetLastFocusCtrl();
  p->SetFocus(Value(ObjectPtr(f1)));
  EXPECT_EQ(p->GetLastFocusCtrl(), last);
  EXPECT_NE(last, ObjectPtr(f1));
  // The refocus event without a control only switches validation on again.
  p->SetValidation(Value(false));
  p->handleEvent(kvSdiView::EvRefocus, Value("no control"), Value());
  EXPECT_TRUE(p->SetValidation());
}

// A page with the three customer fields on the table's area.
struct CustPage {
  std::shared_ptr<kvSLE> name, age, city;
  void build(Page& p, int area) {
    name = p.field({10, 150}, area, "NAME");
    age = p.field({10, 120}, area, "AGE");
    city = p.field({10, 90}, area, "CITY");
  }
};

TEST_F(TabPage, ReadsWritesAppendsDeletesAndUndoesTheRecordWithItsChangeState) {
  const int area = openCust();
  db::DBGOTO(2);
  CustPage f;
  auto p = add<Page>("Ügyfél", [&](Page& page) { f.build(page, area); });
  p->Connect(Value(area));
  create();
  using Form = CustForm<kvDataDialog>;
  EXPECT_EQ(Form::shown(*f.name), "Bela");
  // Without a block the page reports into its dialog and answers the dialog's state.
  Form::type(*f.name, "X");
  EXPECT_EQ(dlg->GetChangeState(), 2);
  EXPECT_EQ(p->GetChangeState(), 2);
  std::vector<double> states;
  p->ChangeState(Value::block([&](const Args& a) { return states.push_back(a[1].num()), Value(); }));
  EXPECT_EQ(p->GetChangeState(), -1);  // never stored before
  p->SetChangeState(Value(1));
  EXPECT_TRUE(states.empty());
  p->ReadData();
  p->SetChangeState(Value(1));
  p->SetChangeState(Value(1));  // 2 stays 2, the block hears it once
  p->SuspendChangeState();
  p->SetChangeState(Value(0));
  p->ResetChangeState();
  EXPECT_EQ(states, (std::vector<double>{0, 2}));

  // What is written: the changed, the forced (also disabled), every writable one.
  std::vector<ObjectPtr> written;
  p->WriteBlock(Value::block([&](const Args& a) {
    written.push_back(a[1].object());
    a[1].object()->send("GetData");
    return Value();
  }));
  p->ReadData();
  Form::type(*f.name, "X");
  ASSERT_TRUE(p->WriteData());
  EXPECT_EQ(written, (std::vector<ObjectPtr>{f.name}));
  EXPECT_EQ(trimmed(stored(2, "NAME")), "XBela");
  EXPECT_EQ(p->GetChangeState(), 0);
  EXPECT_TRUE(otherCanLock(2));
  p->ReadData();
  written.clear();
  f.city->ForceWrite(Value(true));
  f.city->disable();
  ASSERT_TRUE(p->WriteData());
  EXPECT_EQ(written, (std::vector<ObjectPtr>{f.city}));
  written.clear();
  f.city->enable();
  p->SaveAllCtrl(Value(true));
  ASSERT_TRUE(p->WriteData());
  EXPECT_EQ(written, (std::vector<ObjectPtr>{f.name, f.age, f.city}));
  p->SaveAllCtrl(Value(false));
  f.city->ForceWrite(Value(false));
  p->WriteBlock(Value());

  // At the end of the file a write appends, although AppendData was never called.
  p->Goto(0);
  p->ReadData();
  EXPECT_TRUE(p->IsAppendMode());
  EXPECT_EQ(p->GetChangeState(), 3);
  Form::type(*f.name, "Dora");
  ASSERT_TRUE(p->WriteData());
  EXPECT_EQ(db::LASTREC(), 4);
  EXPECT_EQ(trimmed(stored(4, "NAME")), "Dora");
  EXPECT_FALSE(p->IsAppendMode());

  // Undo: a new record with input stays new; one without goes back to the record before.
  p->Goto(2);
  p->ReadData();
  p->RegisterAppendControl(Value(ObjectPtr(f.city)));
  EXPECT_TRUE(p->AppendData(Value(false)).logicalOr(false));
  EXPECT_TRUE(f.city->isEnabled());
  Form::type(*f.name, "Ede");
  EXPECT_EQ(p->GetChangeState(), 4);
  p->UndoAll();
  EXPECT_TRUE(p->IsAppendMode());
  EXPECT_EQ(p->GetChangeState(), 3);
  p->UndoAll();
  EXPECT_FALSE(p->IsAppendMode());
  EXPECT_EQ(p->Recno(), 2);
  EXPECT_FALSE(f.city->isEnabled());

  // Deleting the last, a middle and then the only record.
  p->Goto(4);
  ASSERT_TRUE(p->DeleteData());
  EXPECT_EQ(p->Recno(), 3);
  p->Goto(2);
  ASSERT_TRUE(p->DeleteData());
  EXPECT_EQ(p->Recno(), 3);
  EXPECT_EQ(Form::shown(*f.name), "Cecil");
  p->Goto(1);
  ASSERT_TRUE(p->DeleteData());
  ASSERT_TRUE(p->DeleteData());
  EXPECT_TRUE(p->Eof());
  EXPECT_TRUE(p->IsAppendMode());
}

TEST_F(TabPage, AFailedValidationARecordChangedByAnotherProcessAndALockHeldByOne) {
  const int area = openCust();
  db::DBGOTO(1);
  CustPage f;
  auto p = add<Page>("Ügyfél", [&](Page& page) { f.build(page, area); });
  p->Connect(Value(area));
  create();
  using Form = CustForm<kvDataDialog>;

  f.city->on.validate = Value::block([](const Args&) { return Value(false); });
  Form::type(*f.name, "Q");
  gui::REMOVEEVENT({});
  EXPECT_FALSE(p->WriteData());
  EXPECT_FALSE(p->SetValidation());
  bool posted = false;
  for (const auto& e : gui::pendingEvents())
    if (e.code == kvSdiView::EvRefocus && e.mp1.isObject() && e.mp1.object() == ObjectPtr(f.city)) posted = true;
  EXPECT_TRUE(posted);
  settle();
  EXPECT_TRUE(p->SetValidation());
  f.city->on.validate = Value();

  otherWrites(1, "CITY", Value("Szeged"));
  answerNextBox();
  EXPECT_FALSE(p->WriteData());
  EXPECT_EQ(boxTitle, "Access");
  EXPECT_EQ(Form::shown(*f.city), "Szeged");
  EXPECT_EQ(trimmed(stored(1, "NAME")), "Anna");

  Form::type(*f.name, "Z");
  otherHolds(1);
  platform::setVirtualTime(true);
  EXPECT_FALSE(p->WriteData());
  EXPECT_EQ(boxes.shown.back(), "Zárolási hiba|Rekord zárolás sikertelen!");
  EXPECT_EQ(Form::shown(*f.name), "ZAnna");  // the input stays
  EXPECT_EQ(trimmed(stored(1, "NAME")), "Anna");
}

TEST_F(TabPage, TheEditPageLocksEditsAndLeavesByEscByWriteAndAfterItsTimeOut) {
  const int area = openCust();
  db::DBGOTO(1);
  CustPage f;
  auto p = add<EditPage>("Szerkesztő", [&](EditPage& page) {
    f.name = page.field({10, 150}, area, "NAME");
    f.age = page.field({10, 120}, area, "AGE");
    f.city = page.field({10, 90}, area, "CITY");
  });
  auto other = add<Page>("Másik");
  p->Connect(Value(area));
  create();
  using Form = CustForm<kvDataDialog>;
  // The read-only pass.
  ASSERT_TRUE(p->IsReadOnly());
  EXPECT_FALSE(controlEditAble(f.name));
  EXPECT_EQ(p->GetChangeState(), 5);
  EXPECT_EQ(Form::shown(*f.name), "Anna");
  dlg->EnableESCkey(false);
  p->Keyboard(gui::key::Esc);  // an ordinary key while read-only: the dialog's
  EXPECT_TRUE(p->IsReadOnly());

  // Edit mode: the record locked, the other page in the background; asked again it keeps
  // what it has.
  ASSERT_TRUE(p->SetEditMode());
  EXPECT_TRUE(controlEditAble(f.name));
  EXPECT_FALSE(otherCanLock(1));
  EXPECT_FALSE(other->isEnabled());
  ASSERT_TRUE(p->SetEditMode());
  // Esc leaves it: the input is gone, the lock released, the other page usable again.
  Form::type(*f.name, "K");
  p->Keyboard(gui::key::Esc);
  EXPECT_TRUE(p->IsReadOnly());
  EXPECT_EQ(Form::shown(*f.name), "Anna");
  EXPECT_TRUE(otherCanLock(1));
  EXPECT_TRUE(other->isEnabled());
  EXPECT_TRUE(p->SetValidation(Value(true)) == false);  // Esc switched validation off

  // An append abandoned goes back to the record before; one written stays on the new one.
  ASSERT_TRUE(p->AppendData(Value(false), Value()));
  EXPECT_TRUE(p->IsEditMode());
  EXPECT_TRUE(p->Eof());
  Form::type(*f.name, "Uj");
  p->Keyboard(gui::key::Esc);
  EXPECT_EQ(p->Recno(), 1);
  EXPECT_FALSE(p->IsAppendMode());
  ASSERT_TRUE(p->AppendData(Value(false), Value()));
  Form::type(*f.name, "Uj");
  ASSERT_TRUE(p->WriteData());
  EXPECT_EQ(db::LASTREC(), 4);
  EXPECT_EQ(p->Recno(), 4);
  EXPECT_TRUE(p->IsReadOnly());
  EXPECT_EQ(trimmed(stored(4, "NAME")), "Uj");
  EXPECT_TRUE(otherCanLock(4));

  // Without the edit lock, leaving edit mode ends an append too.
  p->SetEditLock(Value(false));
  ASSERT_TRUE(p->AppendData(Value(false), Value()));
  p->SetEditMode(Value(false));
  EXPECT_FALSE(p->IsAppendMode());
  EXPECT_EQ(p->Recno(), 4);
  p->SetEditLock(Value(true));

  // The time-out: a key in a control of the page restarts it; then edit mode ends by itself.
  platform::setVirtualTime(true);
  p->TimeoutValue(Value(2));
  ASSERT_TRUE(p->SetEditMode());
  platform::advanceVirtualTime(150);
  EXPECT_EQ(p->secondsLeft(), 1);
  Form::type(*f.city, "T");
  EXPECT_EQ(p->secondsLeft(), 2);
  platform::advanceVirtualTime(210);
  settle();
  EXPECT_TRUE(p->IsReadOnly());
  EXPECT_EQ(Form::shown(*f.city), trimmed(stored(4, "CITY")));
  EXPECT_TRUE(otherCanLock(4));

  // A write whose lock fails keeps edit mode and the typed values; a lock another process
  // holds refuses edit mode (the user declines to try again).
  p->SetEditLock(Value(false));
  ASSERT_TRUE(p->SetEditMode());
  Form::type(*f.name, "W");
  otherHolds(4);
  EXPECT_FALSE(p->WriteData());
  EXPECT_TRUE(p->IsEditMode());
  EXPECT_EQ(Form::shown(*f.name), "WUj");
  EXPECT_EQ(boxes.shown.back(), "Zárolási hiba|Rekord zárolás sikertelen!");
  p->SetEditMode(Value(false));
  p->SetEditLock(Value(true));
  boxes.yes = false;
  EXPECT_FALSE(p->SetEditMode());
  EXPECT_TRUE(p->IsReadOnly());
  EXPECT_NE(std::find(boxes.texts.begin(), boxes.texts.end(), "Rekord zárolás sikertelen. Újra?"), boxes.texts.end());
}

// The picture: a dialog whose tab page is in scroll mode, a focused control brought into
// view.
TEST_F(TabPage, Picture) {
  ScrollSetup f;
  auto p = add<Page>("&Görgetés", [&](Page& page) { f.build(page); }, gui::Size{700, 500});
  add<Page>("&Másik");
  create();
  dlg->Show();
  gui::harness::showAndActivate(*dlg);
  settle();
  ScrollSetup::widen(*p);
  f.right->setInputFocus();
  p->SetFocusTo(Value(ObjectPtr(f.right)), Value(true));
  settle();
  ASSERT_TRUE(p->IsScrollMode());
  EXPECT_EQ(p->drawingArea()->currentPos().x, -12);
  const char* dir = std::getenv("DORVAN_SHOTS");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  const std::string path = std::string(dir) + "/tabpage_scroll.png";
  EXPECT_TRUE(dlg->widget()->grab().save(QString::fromStdString(path))) << path;
}

}  // namespace
