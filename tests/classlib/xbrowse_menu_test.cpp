// The drawn grid's context menu: its own menu or its dialog's, opened by the context-menu
// key and by a right click on a data cell, always at the current cell (also in the frozen
// part and in a panned view); without any menu the right click reaches the form's slot.

#include "classlib/appsvc/settings.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/gui/events.h"
#include "xbrowse_fixture.h"

using namespace xbrowsetest;
using platform::Args;
using platform::Object;
namespace xkey = vexa2::xgrid::xkey;

namespace {

// A menu that records where it was asked to pop up.
class MenuRecorder : public Object {
  PLATFORM_CLASS();

 public:
  struct Popup {
    platform::ObjectPtr over;
    double x, y;
  };
  std::vector<Popup> popups;
};

const platform::ClassInfo& MenuRecorder::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestGridMenuRecorder")
          .method("popup", platform::MessageFn([](Object& o, const Args& a) {
                    const auto& p = a[1].items();
                    dynamic_cast<MenuRecorder&>(o).popups.push_back({a[0].object(), p[0].num(), p[1].num()});
                    return Value(true);
                  }))
          .done();
  return info;
}

class XBrowseMenu : public XBrowse {
 protected:
  void SetUp() override {
    XBrowse::SetUp();
    holder = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{560, 400});
    holder->create();
    holder->show();
    recorder = std::make_shared<MenuRecorder>();
    gui::harness::runUntilIdle();
  }
  void TearDown() override {
    holder->destroy();
    XBrowse::TearDown();
  }
  // A shown, focused grid of eight wide columns over 30 rows, the first column frozen.
  std::shared_ptr<kvXBrowse> wideGrid(const gui::WindowPtr& parent) {
    Value defs = Value::array();
    for (int c = 1; c <= 8; ++c) defs.items().push_back(Value::array({c, "Col " + std::to_string(c), "C", 15, 0}));
    rows = Value::array();
    for (int r = 1; r <= 30; ++r) {
      Value row = Value::array();
      for (int c = 1; c <= 8; ++c) row.items().push_back(Value("r" + std::to_string(r) + "c" + std::to_string(c)));
      rows.items().push_back(row);
    }
    auto g = std::make_shared<kvXBrowse>(parent, nullptr, gui::Point{10, 10}, gui::Size{480, 300});
    g->EnableAutoFit({Value(false)});
    g->Freeze({Value(1)});
    g->AddColumnA(defs);
    g->Connect(rows);
    g->itemRbDown = Value::block([this](const Args& a) { return itemRb.push_back(a[1]), Value(); });
    g->Create();
    g->Show();
    paint(*g);
    gui::SetAppFocus(g);
    gui::harness::runUntilIdle();
    return g;
  }
  static void press(kvXBrowse& g, int key) {
    gui::PostAppEvent(gui::ev::Keyboard, Value(key), Value(), g.shared_from_this());
    gui::harness::runUntilIdle();
  }
  static void rightClickCell(kvXBrowse& g) {
    gui::PostAppEvent(gui::ev::BrowseRbDown, Value::array({5, 5}), Value::array({1, 1}), g.shared_from_this());
    gui::harness::runUntilIdle();
  }

  std::shared_ptr<vexa2::kvDialog> holder;
  std::shared_ptr<MenuRecorder> recorder;
  Value rows;
  std::vector<Value> itemRb;
};

}  // namespace

TEST_F(XBrowseMenu, TheDialogsMenuOpensAtTheCurrentCellInTheFrozenAndThePannedPart) {
  holder->useContextMenu(recorder);
  auto g = wideGrid(holder->drawingArea());
  const int key = int(vexa2::CONTEXTMENUKEY());

  press(*g, key);
  ASSERT_EQ(recorder->popups.size(), 1u);
  EXPECT_EQ(recorder->popups[0].over, g->leftArea());
  EXPECT_EQ(recorder->popups[0].x, 0);
  // Two rows lower, the menu opens two row heights lower.
  press(*g, xkey::Down);
  press(*g, xkey::Down);
  press(*g, key);
  ASSERT_EQ(recorder->popups.size(), 2u);
  EXPECT_EQ(recorder->popups[0].y - recorder->popups[1].y, 2 * g->CellHeight());
  EXPECT_GT(recorder->popups[1].y, 0);

  // The last column lies in the panned right part: the menu follows the canvas's shift.
  press(*g, xkey::End);
  ASSERT_EQ(g->colPos().num(), 8);
  ASSERT_LT(g->rightCanvas()->XPos(), 0);
  rightClickCell(*g);
  ASSERT_EQ(recorder->popups.size(), 3u);
  EXPECT_EQ(recorder->popups[2].over, g->rightArea());
  EXPECT_EQ(recorder->popups[2].x, col(*g, 8)->currentPos().x + g->rightCanvas()->XPos());
  EXPECT_GE(recorder->popups[2].x, 0);
  EXPECT_LT(recorder->popups[2].x, g->rightArea()->currentSize().w);
  EXPECT_EQ(recorder->popups[2].y, recorder->popups[1].y);
  EXPECT_TRUE(itemRb.empty());  // the menu took the right click
}

TEST_F(XBrowseMenu, WithoutAnyMenuTheRightClickReachesTheSlotAndTheKeyGoesOn) {
  auto g = wideGrid(form->drawingArea());
  std::vector<int> hooked;
  g->XKeyboard({Value::block([&](const Args& a) { return hooked.push_back(int(a[0].num())), Value(); })});
  press(*g, int(vexa2::CONTEXTMENUKEY()));
  EXPECT_EQ(hooked, std::vector<int>{int(vexa2::CONTEXTMENUKEY())});
  rightClickCell(*g);
  ASSERT_EQ(itemRb.size(), 1u);
  EXPECT_EQ(itemRb[0].items()[0].num(), 1);
}

TEST_F(XBrowseMenu, TheGridsOwnMenuWinsAndIsReplacedByANewOne) {
  holder->useContextMenu(recorder);
  auto g = wideGrid(holder->drawingArea());
  EXPECT_FALSE(g->Menu());
  auto first = std::dynamic_pointer_cast<vexa2::kvContextMenu>(g->CreateContextMenu(Value("Grid")));
  ASSERT_TRUE(first);
  first->AddItem({}, 1, "~First", Value::block([](const Args&) { return Value(); }));
  auto second = std::dynamic_pointer_cast<vexa2::kvContextMenu>(g->CreateContextMenu(Value(5)));
  ASSERT_TRUE(second);
  EXPECT_EQ(g->Menu(), second);
  EXPECT_EQ(second->numItems(Value(1)), 0);  // the new menu starts empty
  second->AddItem({}, 2, "~Second", Value::block([](const Args&) { return Value(); }));

  // A right click while another control has the focus: the grid takes it, then the menu opens.
  gui::SetAppFocus(holder->drawingArea());
  gui::harness::runUntilIdle();
  rightClickCell(*g);
  EXPECT_TRUE(g->hasInputFocus());
  auto popup = std::dynamic_pointer_cast<gui::Window>(second->GetMenuBar());
  ASSERT_TRUE(popup && popup->widget());
  EXPECT_TRUE(popup->widget()->isVisible());
  EXPECT_TRUE(recorder->popups.empty());
  popup->widget()->hide();
}
