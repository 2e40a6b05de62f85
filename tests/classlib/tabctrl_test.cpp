// The tab control over pages on a dialog: activation through the riders' posted events,
// the rider rows and the page area, the keys, enabling and disabling, a dynamic page, the
// pages' drawing area, and writing two bound pages as one operation (also against a second
// process). With DORVAN_SHOTS set a picture of a control with two rows is saved there.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "classlib/appsvc/settings.h"
#include "classlib/tabctrl/kvtabcontrol.h"
#include "classlib/tabctrl/kvtabdrawarea.h"
#include "classlib/tabctrl/kvtabrider.h"
#include "classlib/tabpage/kvtabpage.h"
#include "dataform_fixture.h"
#include "platform/gui/events.h"
#include "platform/gui/qtconv.h"

using namespace vexa2;
using namespace dftest;
using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;

namespace {

constexpr int kCtrlTab = 589833, kCtrlLeft = 589861, kAltA = 327745, kAltN = 327758;

class Menu : public Object {
  PLATFORM_CLASS();

 public:
  std::vector<Value> at;
};

}  // namespace

const platform::ClassInfo& Menu::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("TabTestMenu")
                                               .method("popup", platform::MessageFn([](Object& o, const Args& a) {
                                                 dynamic_cast<Menu&>(o).at.push_back(a[1]);
                                                 return Value();
                                               }))
                                               .done();
  return info;
}

namespace {

class TabCtrl : public DataFormTest {
 protected:
  void SetUp() override {
    DataFormTest::SetUp();
    dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{600, 420});
    dlg->create();
    tc = std::make_shared<kvTabControl>(dlg->drawingArea(), nullptr, gui::Point{12, 48}, gui::Size{540, 320});
    tc->RiderHeight(Value(20));
  }
  // Pages with these captions (ids 600, 700, ...), each with its fixed rider width.
  void addPages(const std::vector<std::string>& captions, double width = 0) {
    double id = 600;
    for (const auto& c : captions) {
      auto p = std::make_shared<kvTabPage>(tc);
      p->SetCaption(Value(c));
      p->PageID(Value(id));
      p->FixWidth(Value(width));
      id += 100;
      tc->AddPage(Value(ObjectPtr(p)));
      pages.push_back(p);
    }
  }
  void create() {
    tc->create();
    settle();
  }
  static void settle() { gui::harness::runUntilIdle(); }
  std::shared_ptr<kvTabPage> active() const { return tc->GetActivePage(); }

  std::shared_ptr<kvDialog> dlg;
  std::shared_ptr<kvTabControl> tc;
  std::vector<std::shared_ptr<kvTabPage>> pages;
};

TEST_F(TabCtrl, APageIsActiveOnlyOnceTheRidersEventsAreDelivered) {
  addPages({"&Alma", "&Barack", "&Citrom"});
  std::vector<std::vector<ObjectPtr>> calls;
  tc->PageActivate(Args{Value::block([&](const Args& a) {
    calls.push_back({a[0].isObject() ? a[0].object() : nullptr, a[1].isObject() ? a[1].object() : nullptr,
                     a[2].isObject() ? a[2].object() : nullptr});
    return Value();
  })});
  tc->Activate(Value(700));  // before creation: only remembered
  tc->create();
  EXPECT_EQ(active(), nullptr);
  settle();
  ASSERT_EQ(active(), pages[1]);
  EXPECT_TRUE(pages[1]->isVisible());
  EXPECT_FALSE(pages[0]->built());  // the default first page was never shown
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<ObjectPtr>{tc, nullptr, pages[1]}));
  const double small = tc->riders()[0]->currentSize().w;
  EXPECT_EQ(tc->riders()[1]->currentSize().h, 22);  // the active rider is 2 larger

  tc->Activate(Value(1));  // no page id 1: the first rider of the front row
  EXPECT_EQ(active(), pages[1]);
  settle();
  EXPECT_EQ(active(), pages[0]);
  EXPECT_FALSE(pages[1]->isVisible());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], (std::vector<ObjectPtr>{tc, pages[1], pages[0]}));
  EXPECT_EQ(tc->riders()[0]->currentSize().w, small + 2);
  EXPECT_EQ(tc->riders()[1]->currentSize().h, 20);
  // The active page again: shown, no block.
  tc->Activate(Value::array({Value(2), Value(1)}));  // row 2 does not exist: {1, 1}
  settle();
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(tc->GetPage(Value(0)).object(), ObjectPtr(pages[0]));  // no page has the id 0
  EXPECT_EQ(tc->GetPage(Value(800)).object(), ObjectPtr(pages[2]));
  EXPECT_EQ(tc->GetPage(Value(3)).object(), ObjectPtr(pages[2]));
  EXPECT_EQ(tc->GetPage(Value(9)).object(), ObjectPtr(pages[0]));
  // The page list is a copy; a removed slot keeps its rider for the page put there.
  tc->GetPage().items().clear();
  EXPECT_EQ(tc->GetPage().items().size(), 3u);
  EXPECT_EQ(tc->RemovePage(Value(ObjectPtr(pages[2]))), 3);
  EXPECT_EQ(tc->GetPage().items().size(), 3u);
  tc->SetPage(Value(3), Value(ObjectPtr(pages[2])));
  EXPECT_EQ(tc->RiderPosition(Value(2)), 4);  // after creation: ignored
  EXPECT_EQ(tc->RiderPosition(), 4);
}

TEST_F(TabCtrl, RiderRowsAboveAndBelowThePageArea) {
  struct Case {
    double position;
    int pages;
    bool rightAlign;
    std::vector<double> rowY;
    double stripH, stripY, areaY, areaH;
    std::vector<double> widths;  // of the front row after the layout
  };
  // The control: {12, 48}, 540 x 320; riders 20 high; fixed width 200 (2 per row).
  const Case cases[] = {
      {4, 2, false, {0}, 22, 48 + 320 - 20, 50, 320 - 20 - 5, {200, 200}},
      {4, 2, true, {0}, 22, 48 + 320 - 20, 50, 320 - 20 - 5, {269, 269}},
      {4, 4, false, {0, 20}, 40, 48 + 320 - 40, 50, 320 - 40 - 5, {200, 200}},
      {2, 4, false, {20, 0}, 40, 48, 48 + 40 + 2, 320 - 40 - 5, {200, 200}},
      {2, 2, false, {2}, 22, 48, 48 + 22 + 2, 320 - 22 - 5, {200, 200}},
  };
  for (const auto& c : cases) {
    pages.clear();
    tc = std::make_shared<kvTabControl>(dlg->drawingArea(), nullptr, gui::Point{12, 48}, gui::Size{540, 320});
    tc->RiderHeight(Value(20));
    tc->RiderPosition(Value(c.position));
    tc->RightAlign(Value(c.rightAlign));
    addPages(std::vector<std::string>(std::size_t(c.pages), "Lap"), 200);
    create();
    const std::string at = "position " + std::to_string(c.position) + ", pages " + std::to_string(c.pages);
    EXPECT_EQ(tc->rowY(), c.rowY) << at;
    EXPECT_EQ(tc->currentSize().h, c.stripH) << at;
    EXPECT_EQ(tc->currentPos().y, c.stripY) << at;
    EXPECT_EQ(tc->PagePos().x, 15) << at;
    EXPECT_EQ(tc->PagePos().y, c.areaY) << at;
    EXPECT_EQ(tc->PageSize().w, 535) << at;
    EXPECT_EQ(tc->PageSize().h, c.areaH) << at;
    std::vector<double> widths;
    for (const auto& r : tc->rows()[0]) widths.push_back(r->currentSize().w - (r->IsActive() ? 2 : 0));
    EXPECT_EQ(widths, c.widths) << at;
    // The last of two rows is widened, its fixed riders too.
    if (c.pages == 4) {
      ASSERT_EQ(tc->rows().size(), 2u);
      EXPECT_EQ(tc->rows()[1][0]->currentSize().w, 269) << at;
      EXPECT_EQ(tc->rows()[1][1]->currentSize().w, 269) << at;
    }
    tc->destroy();
  }
}

TEST_F(TabCtrl, ARiderOfTheBackRowBringsItsRowToTheFront) {
  addPages({"A", "B", "C", "D"}, 200);
  create();
  auto c = tc->riders()[2];
  EXPECT_EQ(c->RowPos(), 2);
  tc->Activate(Value(800));
  settle();
  EXPECT_EQ(active(), pages[2]);
  EXPECT_EQ(tc->rows()[0][0], c);
  EXPECT_EQ(c->RowPos(), 1);
  EXPECT_EQ(c->currentPos().y, 0);
  EXPECT_EQ(tc->riders()[0]->RowPos(), 2);
  EXPECT_EQ(tc->riders()[0]->currentPos().y, 20);
}

TEST_F(TabCtrl, CtrlTabCtrlArrowsAndAltKeysPassOverDisabledPages) {
  addPages({"&Alma", "&Alfa", "&Nap", "Negy"});
  std::vector<int> passed;
  tc->XKeyboard(Args{Value::block([&](const Args& a) { return passed.push_back(int(a[0].num())), Value(); })});
  tc->Activate(Value(700));
  create();
  tc->DisablePage(Value(800));
  settle();
  struct Step {
    int key;
    std::size_t expected;
  };
  // From page 2 (page 3 disabled): Ctrl+Tab to 4, on to 1 (wrap), Ctrl+Left back to 4.
  for (const Step& s : {Step{kCtrlTab, 3}, {kCtrlTab, 0}, {kCtrlLeft, 3}, {kCtrlLeft, 1}}) {
    tc->Keyboard(s.key);
    settle();
    EXPECT_EQ(active(), pages[s.expected]) << s.key;
  }
  // Alt+A from page 2 opens page 1 and back; Alt+N finds only the disabled page.
  tc->Keyboard(kAltA);
  settle();
  EXPECT_EQ(active(), pages[0]);
  tc->Keyboard(kAltA);
  settle();
  EXPECT_EQ(active(), pages[1]);
  tc->Keyboard(kAltN);
  settle();
  EXPECT_EQ(active(), pages[1]);
  EXPECT_EQ(passed, std::vector<int>{kAltN});
  // A page passes the rider keys on to its control.
  pages[1]->Keyboard(kCtrlTab);
  settle();
  EXPECT_EQ(active(), pages[3]);
  // The internal block takes the key first.
  tc->InternalKeyboard(Args{Value::block([](const Args&) { return Value(true); })});
  tc->Keyboard(kCtrlTab);
  settle();
  EXPECT_EQ(active(), pages[3]);
  EXPECT_EQ(tc->GetShortCut(Value(ObjectPtr(pages[0]))).numOr(), kAltA);
  EXPECT_TRUE(tc->GetShortCut(Value(ObjectPtr(pages[3]))).isNil());
  EXPECT_EQ(tc->GetShortCut(Value(3)).numOr(), 0);
}

TEST_F(TabCtrl, DisablingBeforeAndAfterCreation) {
  addPages({"A", "B", "C"});
  tc->DisablePage(Value(800));  // no rider yet: remembered
  EXPECT_FALSE(tc->Disable(Value(700)));  // not created: nothing
  create();
  EXPECT_FALSE(tc->IsEnabled(Value(800)));
  EXPECT_FALSE(tc->riders()[2]->isEnabled());
  EXPECT_TRUE(tc->IsEnabled(Value(700)));
  EXPECT_FALSE(tc->DisablePage(Value(999)));

  // Disabling the shown page shows the next enabled one.
  EXPECT_EQ(active(), pages[0]);
  tc->Disable(Value(600));
  settle();
  EXPECT_EQ(active(), pages[1]);
  // Activating a disabled page enables it first.
  tc->Activate(Value(600));
  settle();
  EXPECT_EQ(active(), pages[0]);
  EXPECT_TRUE(tc->IsEnabled(Value(600)));

  // All pages: the shown page stays shown and enabled, only its controls are disabled;
  // enabling all enables each control of the shown page, also one disabled before.
  auto field = std::make_shared<kvSLE>(pages[0]->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{100, 22});
  field->create();
  auto other = std::make_shared<kvSLE>(pages[0]->drawingArea(), nullptr, gui::Point{10, 40}, gui::Size{100, 22});
  other->create();
  pages[0]->RegisterControl();
  other->disable();
  tc->Enable(Value(800));
  tc->Disable();
  settle();
  EXPECT_TRUE(tc->IsEnabled());
  EXPECT_TRUE(pages[0]->isEnabled());
  EXPECT_FALSE(field->isEnabled());
  EXPECT_FALSE(tc->IsEnabled(Value(700)));
  EXPECT_FALSE(tc->IsEnabled(Value(800)));
  tc->Enable();
  settle();
  EXPECT_TRUE(field->isEnabled());
  EXPECT_TRUE(other->isEnabled());
  EXPECT_TRUE(tc->IsEnabled(Value(700)));
  EXPECT_TRUE(tc->IsEnabled(Value(800)));
  EXPECT_EQ(active(), pages[0]);
}

TEST_F(TabCtrl, ADynamicPageIsBuiltOnceAndOnlyWhenItsBlockGivesAPage) {
  addPages({"Elso"});
  auto holder = CREATEDYNAMICPAGE(tc);
  holder->SetCaption(Value("&Dinamikus"));
  holder->PageID(Value(900));
  int inits = 0;
  std::vector<double> creates;
  std::shared_ptr<kvTabPage> built;
  bool give = false;
  holder->PageInitBlock(Value::block([&](const Args&) {
    ++inits;
    if (!give) return Value();
    built = std::make_shared<kvTabPage>(tc);
    return Value(ObjectPtr(built));
  }));
  holder->PageCreateBlock(Value::block([&](const Args& a) { return creates.push_back(a[2].num()), Value(); }));
  tc->AddPage(Value(ObjectPtr(holder)));
  create();
  // The block gives no page: the placeholder stays in the list, nothing is shown.
  tc->Activate(Value(900));
  settle();
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(tc->GetPage(Value(900)).object(), ObjectPtr(holder));
  EXPECT_FALSE(holder->isVisible());
  EXPECT_EQ(holder->Status(), 1);

  give = true;
  tc->Activate(Value(900));
  settle();
  ASSERT_TRUE(built);
  EXPECT_EQ(inits, 2);
  EXPECT_EQ(active(), built);
  EXPECT_EQ(built->GetCaption(), "&Dinamikus");  // taken from the placeholder
  EXPECT_EQ(built->PageID(), 900);
  EXPECT_EQ(creates, (std::vector<double>{1, 2}));
  EXPECT_EQ(holder->Status(), 2);
  EXPECT_EQ(tc->riders()[1]->TabPage(), built);
  EXPECT_EQ(tc->GetPage(Value(900)).object(), ObjectPtr(built));
  tc->Activate(Value(600));
  settle();
  tc->Activate(Value(900));
  settle();
  EXPECT_EQ(inits, 2);  // built once
  EXPECT_EQ(active(), built);
}

TEST_F(TabCtrl, TheDrawingAreaFramesItsControlsAndOpensTheDialogsContextMenu) {
  addPages({"A"});
  create();
  auto area = pages[0]->drawingArea();
  ASSERT_EQ(area->Status(), 1);
  auto field = std::make_shared<kvSLE>(area, nullptr, gui::Point{10, 20}, gui::Size{100, 24});
  field->create();
  dlg->Show();
  gui::harness::showAndActivate(*dlg);
  settle();
  const bool saved = ENABLEFOCUSFRAME(true);
  pages[0]->PaintFocusFrame(Value(ObjectPtr(field)), Value(3));
  ENABLEFOCUSFRAME(saved);
  const QImage img = area->widget()->grab().toImage();
  auto pixel = [&](int x, int y) { return img.pixelColor(x, img.height() - 1 - y); };
  const QColor red(255, 0, 0);
  // Inner ring x 9..110, y 19..44; outer ring x 8..111, y 18..45.
  for (auto [x, y] : {std::pair{9, 19}, {110, 44}, {8, 18}, {111, 45}, {50, 18}}) EXPECT_EQ(pixel(x, y), red) << x << "," << y;
  for (auto [x, y] : {std::pair{7, 17}, {112, 30}, {50, 46}}) EXPECT_NE(pixel(x, y), red) << x << "," << y;

  // No context menu: the right click takes the usual path.
  EXPECT_FALSE(area->CallContextMenu());
  auto menu = std::make_shared<Menu>();
  dlg->useContextMenu(menu);
  gui::SetAppFocus(field);
  area->handleEvent(gui::ev::RbDown, Value::array({300, 200}), Value());
  ASSERT_EQ(menu->at.size(), 1u);
  EXPECT_EQ(menu->at[0].items()[0].numOr(), 10);  // at the focused control, not the mouse
  EXPECT_EQ(menu->at[0].items()[1].numOr(), 20);
}

TEST_F(TabCtrl, WritesTwoBoundPagesAsOneOperation) {
  const int first = openCust("FIRST");
  const int second = openCust("SECOND");
  addPages({"Egy", "Ketto"});
  for (auto [page, area] : {std::pair{pages[0], first}, {pages[1], second}}) {
    db::DBSELECTAREA(area);
    db::DBGOTO(area == first ? 1 : 2);
    page->Connect(Value(area));
  }
  create();
  // The fields are made once the pages' drawing areas exist; the first page, built by the
  // first activation, collects its registry again.
  std::vector<std::shared_ptr<kvSLE>> names;
  for (auto [page, area] : {std::pair{pages[0], first}, {pages[1], second}}) {
    auto f = std::make_shared<kvSLE>(page->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{100, 22});
    f->dataLink = db::FIELDWBLOCK("NAME", area);
    f->create();
    names.push_back(f);
  }
  pages[0]->RegisterControl();
  pages[0]->ReadData();
  tc->Activate(Value(700));
  settle();  // the second page built and read
  EXPECT_TRUE(tc->WriteData());  // nothing changed: nothing locked
  CustForm<kvDataDialog>::type(*names[0], "X");
  CustForm<kvDataDialog>::type(*names[1], "Y");
  std::vector<bool> posted;
  tc->PostWriteBlock(Args{Value::block([&](const Args& a) { return posted.push_back(a[2].logical()), Value(); })});
  ASSERT_TRUE(tc->WriteData());
  EXPECT_EQ(trimmed(stored(1, "NAME")), "XAnna");
  EXPECT_EQ(trimmed(stored(2, "NAME")), "YBela");
  EXPECT_EQ(posted, (std::vector<bool>{true, true}));
  EXPECT_TRUE(otherCanLock(1));
  EXPECT_TRUE(otherCanLock(2));

  // The second page (in front: an entry field validates only on the screen) fails
  // validation: neither page is written, the failing page is activated, and every
  // suspended notification is resumed.
  CustForm<kvDataDialog>::type(*names[0], "V");
  CustForm<kvDataDialog>::type(*names[1], "W");
  names[1]->on.validate = Value::block([](const Args&) { return Value(false); });
  EXPECT_FALSE(tc->WriteData());
  settle();
  EXPECT_EQ(active(), pages[1]);
  EXPECT_EQ(trimmed(stored(1, "NAME")), "XAnna");
  for (int area : {first, second}) EXPECT_EQ(db::Workspace::current().area(area)->notificationsSuspended(), 0);
  names[1]->on.validate = Value();
  pages[0]->UndoAll();
  pages[1]->UndoAll();

  // The first page appends, the second page's record is held by another process: nothing
  // is written and the record appended for the first page goes again.
  pages[0]->AppendData();
  CustForm<kvDataDialog>::type(*names[0], "Uj");
  CustForm<kvDataDialog>::type(*names[1], "Z");
  otherHolds(2);
  platform::setVirtualTime(true);
  EXPECT_FALSE(tc->WriteData());
  EXPECT_EQ(trimmed(stored(2, "NAME")), "YBela");
  db::DBSELECTAREA(first);
  EXPECT_EQ(db::LASTREC(), 4);
  db::DBGOTO(4);
  EXPECT_TRUE(db::DELETED());
  EXPECT_TRUE(otherCanLock(4));
  for (int area : {first, second}) EXPECT_EQ(db::Workspace::current().area(area)->notificationsSuspended(), 0);
}

TEST_F(TabCtrl, ThePageFrameAndARebuildFromTheFirstRectangle) {
  addPages({"A", "B", "C", "D"}, 200);
  create();
  dlg->Show();
  gui::harness::showAndActivate(*dlg);
  settle();
  const gui::Point pos = tc->PagePos();
  const gui::Size size = tc->PageSize();
  const auto firstRiders = tc->riders();
  tc->Refresh();
  settle();
  // The same layout from the rectangle the form gave, with new riders; the old ones gone.
  EXPECT_EQ(tc->PagePos().y, pos.y);
  EXPECT_EQ(tc->PageSize().h, size.h);
  EXPECT_EQ(tc->RowCount(), 2);
  EXPECT_EQ(tc->riders().size(), 4u);
  EXPECT_NE(tc->riders()[0], firstRiders[0]);
  EXPECT_EQ(firstRiders[0]->Status(), 2);
  ASSERT_TRUE(active());

  // Riders above: the frame round the page area, in the parent's coordinates.
  tc->PaintPageFrame();
  auto area = dlg->drawingArea();
  const QImage img = area->widget()->grab().toImage();
  auto pixel = [&](double x, double y) { return img.pixelColor(int(x), img.height() - 1 - int(y)); };
  const double x0 = pos.x - 3, y0 = pos.y - 2, W = size.w + 5;
  EXPECT_EQ(pixel(x0 + 50, y0 - 1), gui::qtColor(-51));  // outer bottom
  EXPECT_EQ(pixel(x0 + W, y0 + 40), gui::qtColor(-51));  // outer right
  EXPECT_EQ(pixel(x0 + 50, y0), gui::qtColor(8));        // inner bottom
  EXPECT_EQ(pixel(x0 + W - 1, y0 + 40), gui::qtColor(8));
  EXPECT_EQ(pixel(x0, y0 + 40), gui::qtColor(-55));      // left
}

TEST_F(TabCtrl, TheActiveRiderIsOpenTowardItsPageAndTheOthersClosed) {
  addPages({"A", "B"}, 100);
  create();
  dlg->Show();
  gui::harness::showAndActivate(*dlg);
  settle();
  auto bottom = [](const std::shared_ptr<kvTabRider>& r, int x) {
    const QImage img = r->widget()->grab().toImage();
    return img.pixelColor(x, img.height() - 1);
  };
  ASSERT_TRUE(tc->riders()[0]->IsActive());
  EXPECT_EQ(bottom(tc->riders()[0], 50), gui::qtColor(-53));  // open: the face colour
  EXPECT_EQ(bottom(tc->riders()[1], 50), gui::qtColor(-55));  // closed: the light edge
  // The focus leaving the control clears the active rider's mark once delivered.
  tc->handleEvent(gui::ev::KillInputFocus, Value(), Value());
  EXPECT_TRUE(tc->riders()[0]->IsActive());
  settle();
  EXPECT_FALSE(tc->riders()[0]->IsActive());
  EXPECT_FALSE(pages[0]->IsActive());
}

// The picture: two rows of riders, a disabled page, a focus frame.
TEST_F(TabCtrl, Picture) {
  addPages({"&Színek", "&Nyomtatók", "&Ablakméret", "&Jelszó", "&Felhasználók"}, 160);
  tc->DisablePage(Value(900));
  tc->RiderHeight(Value(0));
  create();
  auto field = std::make_shared<kvSLE>(pages[0]->drawingArea(), nullptr, gui::Point{20, 200}, gui::Size{160, 22});
  field->create();
  dlg->Show();
  gui::harness::showAndActivate(*dlg);
  settle();
  tc->PaintPageFrame();
  const bool saved = ENABLEFOCUSFRAME(true);
  pages[0]->PaintFocusFrame(Value(ObjectPtr(field)), Value(2));
  ENABLEFOCUSFRAME(saved);
  EXPECT_EQ(tc->RowCount(), 2);
  EXPECT_FALSE(tc->IsEnabled(Value(900)));
  const char* dir = std::getenv("DORVAN_SHOTS");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  const std::string path = std::string(dir) + "/tabcontrol.png";
  EXPECT_TRUE(dlg->widget()->grab().save(QString::fromStdString(path))) << path;
}

}  // namespace
