// The tab page on a dialog's tab control: what it collects from its drawing area, its first
// show, scroll mode and keeping the focused control in view, the key path and the focus,
// the record operations over the customer table (also against a second process), and the
// tab edit page's edit mode with its lock, modal background, Esc, appends and time-out.
// With DORVAN_SHOTS set a picture of a page in scroll mode is saved there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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

}  // namespace
