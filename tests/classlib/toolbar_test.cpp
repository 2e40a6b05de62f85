#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <thread>

#include "classlib/appwin/kvapp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvtbbutton.h"
#include "classlib/statics/kvtoolbar.h"
#include "platform/core/object.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/presparam.h"
#include "platform/gui/gui_fixture.h"
#include "platform/sys/testdir.h"
#include "eventwait.h"

using namespace vexa2;
using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {

// The colour of a platform colour number, as the screen shows it.
QColor colourOf(long c) {
  const auto rgb = gui::colorRgb(c);
  return rgb ? QColor(rgb->r, rgb->g, rgb->b) : QColor();
}

// A menu as the tool bar sees it: it remembers the bar, describes its items by ID and
// records the IDs it is asked to run.
class FakeMenu : public Object {
  PLATFORM_CLASS();

 public:
  struct Item {
    int id;
    std::string message;
    Value enabled;
  };
  std::vector<Item> items;
  std::weak_ptr<Object> toolbar;  // as a menu does: the bar belongs to its window
  std::vector<int> activated;
};
const platform::ClassInfo& FakeMenu::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info =
      platform::ClassDef("TestToolbarMenu")
          .method("_Toolbar_", MessageFn([](Object& o, const Args& a) {
                    auto& m = dynamic_cast<FakeMenu&>(o);
                    if (a[0].isObject()) m.toolbar = a[0].object();
                    return Value();
                  }))
          .method("GetItemEx", MessageFn([](Object& o, const Args& a) {
                    for (const auto& it : dynamic_cast<FakeMenu&>(o).items)
                      if (a[0].isNumber() && it.id == a[0].num())
                        return Value::array({Value("cap"), Value(), Value(0), Value(0), Value(it.message), Value(),
                                             Value(), it.enabled});
                    return Value::array();
                  }))
          .method("Activate", MessageFn([](Object& o, const Args& a) {
                    dynamic_cast<FakeMenu&>(o).activated.push_back(int(a[0].num()));
                    return Value(true);
                  }))
          .done();
  return info;
}

struct Recorded {
  std::vector<std::pair<double, double>> calls;  // (ID, switch mode)
  Value block() {
    return Value::block([this](const Args& a) {
      calls.emplace_back(a[0].numOr(), a[1].numOr());
      return Value();
    });
  }
};

class ToolBar : public Gui {
 protected:
  // A created dialog whose drawing area is areaWidth wide.
  std::shared_ptr<kvDialog> dialog(double areaWidth, int border = 2) {
    const double frame = gui::frameWidth(border == 2 ? gui::Frame::Sizing : gui::Frame::Fixed);
    auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50},
                                        gui::Size{areaWidth + 2 * frame, 200});
    d->border = border;
    d->create();
    return d;
  }
  // A bar of such a dialog with n plain buttons (IDs 1001...), created and shown.
  std::shared_ptr<kvToolBar> bar(double areaWidth, int n, platform::ObjectPtr menu = {}) {
    dlg = dialog(areaWidth);
    auto b = std::make_shared<kvToolBar>(dlg, menu);
    for (int i = 0; i < n; ++i) b->AddItem(Value(1001 + i), Value(2001));
    b->Create();
    b->Show();
    return b;
  }
  static double xOf(const kvTbItem& row) { return row.button->currentPos().x; }
  static std::vector<double> xs(const kvToolBar& b, std::size_t from, std::size_t to) {
    std::vector<double> out;
    for (std::size_t i = from; i <= to; ++i) out.push_back(xOf(b.aTbButton[i - 1]));
    return out;
  }
  std::shared_ptr<kvDialog> dlg;
};

}  // namespace

TEST_F(ToolBar, NewBarSizesAndGrowingTheWindow) {
  auto menu = std::make_shared<FakeMenu>();
  kvToolBar b(nullptr, menu);
  EXPECT_EQ(b.Height(), 29);
  EXPECT_EQ(b.GapSize(), 0);
  EXPECT_EQ(b.SeparatorSize(), 8);
  EXPECT_EQ(b.ButtonSize(), (std::array<double, 2>{22, 22}));
  EXPECT_EQ(b.Menu(), menu);

  gui::Point pos{100, 300};
  gui::Size size{600, 480};
  double height = 0;
  b.CalcDlgSize(pos, size, height);
  EXPECT_EQ(pos, (gui::Point{100, 271}));
  EXPECT_EQ(size, (gui::Size{600, 509}));
  EXPECT_EQ(height, 29);

  // What the assignments cannot take they ignore; the height follows the buttons.
  EXPECT_EQ(b.GapSize(Value()), 0);
  EXPECT_EQ(b.GapSize(Value(3)), 3);
  EXPECT_EQ(b.ButtonSize(Value(30)), (std::array<double, 2>{22, 22}));
  b.ButtonSize(Value::array({Value(24), Value(30)}));
  EXPECT_EQ(b.Height(), 37);
  EXPECT_EQ(b.send("buttonsize").items()[1].num(), 30);
}

TEST_F(ToolBar, AddingAndInsertingRows) {
  kvToolBar b;
  b.AddItem(Value(-2));
  ASSERT_EQ(b.aTbButton.size(), 1u);
  EXPECT_EQ(b.aTbButton[0].id.num(), -2);
  EXPECT_EQ(b.aTbButton[0].picture.num(), -2);
  EXPECT_TRUE(b.aTbButton[0].action.isNil());
  EXPECT_TRUE(b.aTbButton[0].tooltip.isNil());
  EXPECT_EQ(b.aTbButton[0].switchMode, 0);

  // A picture must be a non-zero number or a non-empty array; a file name comes in one.
  for (Value bad : {Value(0), Value::array(), Value("pic.bmp"), Value()}) b.AddItem(Value(1001), bad);
  EXPECT_EQ(b.aTbButton.size(), 1u);
  b.AddItem(Value(1001), Value::array({Value("pic.bmp")}));
  EXPECT_EQ(b.aTbButton.size(), 2u);

  kvToolBar c;
  c.AddItem(Value(), Value(2001));
  c.AddItem(Value(), Value(2001));
  c.InsItem(Value(), Value(1), Value(2002));
  ASSERT_EQ(c.aTbButton.size(), 3u);
  EXPECT_EQ(c.aTbButton[0].id.num(), 3);
  EXPECT_EQ(c.aTbButton[1].id.num(), 1);
  EXPECT_EQ(c.aTbButton[2].id.num(), 2);

  // A position beyond the rows is the ID to insert before; no such row appends.
  struct Case {
    double pos;
    std::size_t index;  // where the new row lands, 1-based
  } cases[] = {{1004, 4}, {1099, 10}, {4, 4}};
  for (const auto& cs : cases) {
    kvToolBar d;
    for (int i = 0; i < 9; ++i) d.AddItem(Value(1001 + i), Value(2001));
    d.InsItem(Value(77), Value(cs.pos), Value(2003));
    ASSERT_EQ(d.aTbButton.size(), 10u);
    EXPECT_EQ(d.aTbButton[cs.index - 1].id.num(), 77) << cs.pos;
  }
}

TEST_F(ToolBar, BuildingLaysTheRowOutInTheDialog) {
  dlg = dialog(300);
  auto b = std::make_shared<kvToolBar>(dlg);
  b->AddItem(Value(1001), Value(2001));
  b->AddItem(Value(-2));
  b->AddItem(Value(1002), Value(2002));
  b->Create();
  b->Show();
  ASSERT_EQ(b->Status(), 1);
  EXPECT_TRUE(b->IsDialogBar());
  EXPECT_EQ(b->currentSize(), (gui::Size{300, 29}));
  EXPECT_EQ(xs(*b, 1, 3), (std::vector<double>{2, 24, 32}));
  EXPECT_EQ(b->ItemWidth(), 54);
  EXPECT_EQ(b->YPos(), 4);  // border 2
  const kvTbItem& sep = b->aTbButton[1];
  EXPECT_EQ(sep.picture.num(), 2024);
  EXPECT_TRUE(sep.button->IsSeparator());
  EXPECT_EQ(sep.button->currentSize(), (gui::Size{8, 22}));
  EXPECT_FALSE(b->IsScrolling());
  for (auto& s : b->ScrollButtons()) {
    EXPECT_EQ(s->currentPos().x, 2000);
    EXPECT_FALSE(s->isEnabled());
    EXPECT_FALSE(s->isVisible());
  }
  EXPECT_TRUE(b->aTbButton[0].button->isVisible());

  // The buttons stand higher in a dialog of another border and lowest in the application window.
  auto other = dialog(300, 1);
  auto b1 = std::make_shared<kvToolBar>(other);
  b1->AddItem(Value(1001), Value(2001));
  b1->Create();
  EXPECT_EQ(b1->YPos(), 6);
  auto app = newApp({10, 10}, {400, 300});
  app->create();
  auto b2 = std::make_shared<kvToolBar>(app);
  b2->AddItem(Value(1001), Value(2001));
  b2->Create();
  EXPECT_FALSE(b2->IsDialogBar());
  EXPECT_EQ(b2->YPos(), 2);
  auto area = app->drawingArea()->currentSize();
  EXPECT_EQ(b2->currentPos(), (gui::Point{0, area.h - 29}));
}

TEST_F(ToolBar, BuildingStartsScrollingBeforeTheRowNoLongerFits) {
  auto b = bar(200, 12);
  EXPECT_TRUE(b->IsScrolling());
  EXPECT_EQ(b->RightVisible(), 6u);
  EXPECT_EQ(b->ItemWidth(), 200);
  EXPECT_EQ(b->ScrollButtons()[0]->currentPos().x, 156);
  EXPECT_EQ(b->ScrollButtons()[1]->currentPos().x, 178);
  EXPECT_TRUE(b->ScrollButtons()[1]->isVisible());
  EXPECT_TRUE(b->aTbButton[5].button->isVisible());
  EXPECT_FALSE(b->aTbButton[6].button->isVisible());

  // When only the last row does not fit, no scrolling starts.
  auto c = bar(200, 6);
  EXPECT_FALSE(c->IsScrolling());
  EXPECT_EQ(c->RightVisible(), 6u);
  EXPECT_EQ(c->ScrollButtons()[0]->currentPos().x, 2000);
  EXPECT_FALSE(c->ScrollButtons()[0]->isVisible());
}

TEST_F(ToolBar, LayoutStepsAndSizeChanges) {
  auto b = bar(150, 7);
  b->Repaint();
  // The first layout after building starts at 0, two pixels left of the build.
  EXPECT_EQ(xs(*b, 1, 4), (std::vector<double>{0, 22, 44, 66}));
  EXPECT_EQ(b->LeftVisible(), 1u);
  EXPECT_EQ(b->RightVisible(), 4u);
  EXPECT_EQ(b->ScrollButtons()[0]->currentPos().x, 106);
  EXPECT_EQ(b->ScrollButtons()[1]->currentPos().x, 128);
  EXPECT_EQ(b->ItemWidth(), 150);

  struct Step {
    int code;
    std::size_t left, right;
  } steps[] = {{250, 2, 5}, {250, 3, 6}, {250, 4, 7}, {250, 4, 7}, {249, 3, 6}};
  for (const auto& s : steps) {
    b->Repaint(Value(s.code));
    EXPECT_EQ(b->LeftVisible(), s.left) << s.code;
    EXPECT_EQ(b->RightVisible(), s.right) << s.code;
  }
  EXPECT_EQ(xOf(b->aTbButton[2]), 0);
  EXPECT_FALSE(b->aTbButton[1].button->isVisible());
  EXPECT_TRUE(b->aTbButton[5].button->isVisible());
  EXPECT_TRUE(b->ScrollButtons()[0]->isVisible());

  // The scroll buttons scroll when clicked.
  gui::harness::click(*b->ScrollButtons()[0], {5, 5});
  gui::harness::runUntilIdle();
  EXPECT_EQ(b->LeftVisible(), 2u);

  // A wider window lays out from the first row again; everything fits, no scroll buttons.
  b->setSize(gui::Size{400, 29});
  gui::harness::runUntilIdle();
  EXPECT_EQ(b->LeftVisible(), 1u);
  EXPECT_EQ(b->RightVisible(), 7u);
  EXPECT_FALSE(b->IsScrolling());
  EXPECT_EQ(b->ItemWidth(), 154);
  EXPECT_FALSE(b->ScrollButtons()[0]->isVisible());
  b->Repaint(Value(249));
  b->Repaint(Value(250));
  EXPECT_EQ(b->LeftVisible(), 1u);

  // Separators take their width and no gap; buttons the gap before them.
  b->GapSize(Value(3));
  b->InsItem(Value(-2), Value(2));
  b->Refresh();
  EXPECT_EQ(xs(*b, 1, 3), (std::vector<double>{3, 25, 36}));

  // A bar without rows lays out nothing.
  b->DelItem(Value::array({Value(-2), 1001, 1002, 1003, 1004, 1005, 1006, 1007}));
  EXPECT_TRUE(b->aTbButton.empty());
  b->Refresh();
  EXPECT_EQ(b->ItemWidth(), 0);
  EXPECT_FALSE(b->IsScrolling());
}

TEST_F(ToolBar, EnablingDeletingAndProperties) {
  auto b = bar(400, 0);
  b->AddItem(Value(1001), Value(2001));
  b->AddItem(Value(-2));
  b->AddItem(Value(1002), Value(2002), Value(), Value("Második"));
  b->AddItem(Value(-2));
  b->AddItem(Value(1003), Value(2003), Value::block([](const Args&) { return Value(); }));
  b->Refresh();
  auto button = [&](int id) { return b->FindItem(Value(id))->button; };
  auto cursor = [&](int id) { return button(id)->widget()->cursor().shape(); };
  EXPECT_EQ(cursor(1002), Qt::PointingHandCursor);

  b->send("disableItem", Args{Value::array({Value(1002), Value(1003)})});
  EXPECT_FALSE(button(1002)->isEnabled());
  EXPECT_FALSE(button(1003)->isEnabled());
  EXPECT_EQ(cursor(1002), Qt::ArrowCursor);
  b->DisableItem(Value(-2));  // a separator is no usable item
  EXPECT_TRUE(b->aTbButton[1].button->isEnabled());
  b->EnableAllItem();
  EXPECT_TRUE(button(1003)->isEnabled());
  EXPECT_EQ(cursor(1003), Qt::PointingHandCursor);
  b->DisableAllItem();
  EXPECT_FALSE(button(1001)->isEnabled());
  EXPECT_TRUE(b->aTbButton[1].button->isEnabled());
  b->EnableItem(Value(1001));
  EXPECT_TRUE(button(1001)->isEnabled());

  // Readers.
  EXPECT_EQ(b->GetBitmap(Value(1002)).num(), 2002);
  EXPECT_EQ(b->GetBitmap(Value(999)).num(), 0);
  EXPECT_EQ(b->GetToolTip(Value(1002)).text(), "Második");
  EXPECT_TRUE(b->GetToolTip(Value(1001)).isNil());
  EXPECT_EQ(b->GetToolTip(Value(-2)).text(), "");
  EXPECT_TRUE(b->GetActivate(Value(1001)).isNil());
  EXPECT_TRUE(b->GetActivate(Value(1003)).isBlock());
  const Value none = b->GetActivate(Value(999));
  ASSERT_TRUE(none.isBlock());
  EXPECT_TRUE(none.eval().isNil());

  // SetProperty takes each property on its own; a file name alone is no picture.
  b->SetProperty(Value(1001), Value("x.bmp"));
  EXPECT_EQ(b->GetBitmap(Value(1001)).num(), 2001);
  b->SetProperty(Value(1001), Value::array({Value("x.bmp")}), Value(), Value("Új"));
  EXPECT_EQ(b->GetBitmap(Value(1001)).text(), "x.bmp");
  EXPECT_EQ(button(1001)->Picture().text(), "x.bmp");
  EXPECT_EQ(button(1001)->Tooltip(), "Új");
  for (Value bad : {Value(3), Value(-1), Value("1")}) {
    b->SetProperty(Value(1001), Value(), Value(), Value(), bad);
    EXPECT_EQ(button(1001)->SwitchMode(), 0);
  }
  b->SetProperty(Value(1001), Value(), Value(), Value(), Value(1));
  EXPECT_EQ(button(1001)->SwitchMode(), 1);
  EXPECT_EQ(b->FindItem(Value(1001))->switchMode, 1);

  // ItemSwitchMode returns the mode before; an unknown ID gives 0.
  EXPECT_EQ(b->ItemSwitchMode(Value(1002), Value(1)), 0);
  EXPECT_EQ(b->ItemSwitchMode(Value(1002), Value(3)), 1);
  EXPECT_EQ(button(1002)->SwitchMode(), 1);
  EXPECT_EQ(b->ItemSwitchMode(Value(999), Value(1)), 0);

  // DelItem reaches the first separator only and resets the visible range.
  auto secondSeparator = b->aTbButton[3].button;
  const double xThird = xOf(b->aTbButton[4]);
  b->DelItem(Value(-2));
  ASSERT_EQ(b->aTbButton.size(), 4u);
  EXPECT_EQ(b->aTbButton[2].button, secondSeparator);
  EXPECT_EQ(b->LeftVisible(), 1u);
  EXPECT_EQ(b->RightVisible(), 4u);
  EXPECT_EQ(xOf(b->aTbButton[3]), xThird);  // nothing moves before the next layout
}

TEST_F(ToolBar, TheMenuStandsBehindTheItems) {
  auto menu = std::make_shared<FakeMenu>();
  menu->items = {{1001, "Nyomtatás", Value(false)}, {1002, "Keresés", Value(true)}, {1003, "Mentés", Value()}};
  dlg = dialog(400);
  auto b = std::make_shared<kvToolBar>(dlg, menu);
  Recorded rec;
  b->AddItem(Value(1001), Value(2001));
  b->AddItem(Value(1002), Value(2002), Value(), Value("Saját"));
  b->AddItem(Value(1003), Value(2003));
  b->AddItem(Value(1004), Value(2004), rec.block());
  b->AddItem(Value(1005), Value(2005), Value(), Value("   "));
  b->Create();
  b->Show();
  EXPECT_EQ(menu->toolbar.lock(), b);
  auto button = [&](int id) { return b->FindItem(Value(id))->button; };
  EXPECT_FALSE(button(1001)->isEnabled());
  EXPECT_EQ(button(1001)->Tooltip(), "Nyomtatás");
  EXPECT_TRUE(button(1002)->isEnabled());
  EXPECT_EQ(button(1002)->Tooltip(), "Saját");
  EXPECT_TRUE(button(1003)->isEnabled());
  EXPECT_EQ(button(1003)->Tooltip(), "Mentés");
  EXPECT_EQ(button(1005)->Tooltip(), "");  // blank text: the menu has no such item

  // A button without an action runs the menu item; one with an action runs its block.
  gui::harness::click(*button(1003), {5, 5});
  gui::harness::click(*button(1004), {5, 5});
  gui::harness::runUntilIdle();
  EXPECT_EQ(menu->activated, std::vector<int>{1003});
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0], (std::pair<double, double>{1004, 0}));

  // Items added to a built bar are built at once, at x = 10 until the next layout.
  b->AddItem(Value(1002 + 100), Value(2001));
  EXPECT_EQ(b->aTbButton.back().button->currentPos().x, 10);
}

TEST_F(ToolBar, ButtonsClickToggleAndFrame) {
  auto b = bar(400, 0);
  Recorded rec;
  b->AddItem(Value(1001), Value(2001), rec.block(), Value(), Value(1));
  b->AddItem(Value(1002), Value(2002), rec.block());
  b->AddItem(Value(-2));
  b->AddItem(Value(249), Value(2003), rec.block());
  b->Refresh();
  gui::harness::runUntilIdle();
  auto toggle = b->aTbButton[0].button;
  auto plain = b->aTbButton[1].button;
  auto sep = b->aTbButton[2].button;
  const QColor light = colourOf(-55), shadow = colourOf(-52);

  // Create painted the toggle button's raised frame.
  EXPECT_TRUE(toggle->Framed());
  EXPECT_EQ(pixel(*toggle, 0, 10), light);
  EXPECT_EQ(pixel(*toggle, 10, 0), shadow);

  gui::harness::click(*toggle, {5, 5});
  gui::harness::runUntilIdle();
  EXPECT_EQ(toggle->SwitchMode(), 2);
  EXPECT_EQ(pixel(*toggle, 0, 10), shadow);
  gui::harness::click(*toggle, {5, 5});
  gui::harness::runUntilIdle();
  EXPECT_EQ(toggle->SwitchMode(), 1);
  EXPECT_EQ(pixel(*toggle, 0, 10), light);

  // A plain button is sunken from button down and stays so after the release.
  gui::harness::click(*plain, {5, 5});
  gui::harness::runUntilIdle();
  EXPECT_TRUE(plain->Framed());
  EXPECT_EQ(plain->SwitchMode(), 0);
  EXPECT_EQ(pixel(*plain, 0, 10), shadow);
  const std::vector<std::pair<double, double>> expected{{1001, 2}, {1001, 1}, {1002, 0}};
  EXPECT_EQ(rec.calls, expected);

  // A separator does nothing; an item with a scroll button's ID scrolls, never runs its block.
  gui::harness::click(*sep, {2, 5});
  sep->PaintFrame(Value(1));
  gui::harness::runUntilIdle();
  EXPECT_FALSE(sep->Framed());
  b->aTbButton[3].button->Activate();
  EXPECT_EQ(rec.calls.size(), 3u);

  // PaintFrame takes anything but 2 as raised; SwitchMode takes 0 to 2 only.
  for (Value m : {Value(), Value(0), Value(3), Value("2")}) {
    plain->RemoveFrame();
    EXPECT_FALSE(plain->Framed());
    plain->PaintFrame(m);
    EXPECT_EQ(pixel(*plain, 0, 10), light);
  }
  plain->RemoveFrame();
  EXPECT_EQ(pixel(*plain, 0, 10), colourOf(-53));
  for (Value m : {Value(0), Value(3), Value(-1), Value("1")}) EXPECT_EQ(plain->SwitchMode(m), 0);
  EXPECT_FALSE(plain->Framed());
  EXPECT_EQ(toggle->SwitchMode(Value(0)), 0);  // a new mode paints the raised frame
  EXPECT_TRUE(toggle->Framed());

  // Hide takes a toggle button's frame away.
  plain->SwitchMode(Value(2));
  plain->Hide();
  EXPECT_FALSE(plain->Framed());
}

TEST_F(ToolBar, PicturesAndTheIconChild) {
  auto b = bar(400, 2);
  auto button = b->aTbButton[0].button;
  gui::harness::runUntilIdle();
  // An enabled button's picture is copied inside its frame; disabled it is drawn OR-ed.
  const QImage enabled = button->widget()->grab().toImage();
  button->disable();
  const QImage disabled = button->widget()->grab().toImage();
  EXPECT_NE(enabled.pixelColor(11, 11), colourOf(-53));
  EXPECT_NE(enabled, disabled);

  // A picture file is drawn as it is, less its transparent colour.
  testutil::TempDir dir;
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  ASSERT_TRUE(red.save(QString::fromStdString(dir / "red.png")));
  auto file = b->aTbButton[1].button;
  b->SetProperty(Value(1002), Value::array({Value(dir / "red.png")}));
  EXPECT_EQ(pixel(*file, 11, 11), QColor(255, 0, 0));
  b->SetProperty(Value(1002), Value::array({Value(dir / "red.png"), Value(1), Value(gui::RGB(255, 0, 0))}));
  EXPECT_NE(pixel(*file, 11, 11), QColor(255, 0, 0));

  // SetCaption: invalid pictures change nothing and return the current one.
  for (Value bad : {Value(), Value(true), Value::array({Value(true), Value(2)})})
    EXPECT_EQ(button->SetCaption(bad).num(), 2001);
  EXPECT_EQ(button->SetCaption(Value(2002), Value("x"), Value(255)).num(), 2001);
  EXPECT_EQ(button->ImageMode(), 1);
  EXPECT_EQ(button->TransColor(), 255);
  EXPECT_EQ(button->SetCaption(Value::array({Value(2038), Value(2)})).num(), 2002);
  EXPECT_EQ(button->ImageMode(), 2);
  ASSERT_TRUE(button->Icon());
  EXPECT_EQ(button->Icon()->caption(), "2038");
  EXPECT_TRUE(button->Icon()->isVisible());

  // A click on the icon is a click on the button.
  button->enable();
  Recorded rec;
  b->SetProperty(Value(1001), Value(), rec.block(), Value(), Value(1));
  gui::harness::click(*button->Icon(), {3, 3});
  gui::harness::runUntilIdle();
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0], (std::pair<double, double>{1001, 2}));
  EXPECT_EQ(button->SwitchMode(), 2);
}

TEST_F(ToolBar, HoverFramesFollowTheMouse) {
  auto b = bar(400, 2);
  b->AddItem(Value(1010), Value(2010), Value(), Value(), Value(1));
  b->Refresh();
  gui::harness::runUntilIdle();
  auto first = b->aTbButton[0].button, second = b->aTbButton[1].button, toggle = b->aTbButton[2].button;

  kvTbHover hover;
  hover.Step(gui::ev::Motion, first);
  EXPECT_TRUE(first->Framed());
  hover.Step(gui::ev::LbUp, dlg);  // not a motion: nothing changes
  EXPECT_TRUE(first->Framed());
  hover.Step(gui::ev::Motion, second->Icon());  // over the icon counts as over its button
  EXPECT_FALSE(first->Framed());
  EXPECT_TRUE(second->Framed());
  EXPECT_EQ(hover.Current(), second);
  toggle->RemoveFrame();
  hover.Step(gui::ev::Motion, toggle);  // toggle buttons are never touched
  EXPECT_FALSE(second->Framed());
  EXPECT_FALSE(toggle->Framed());
  hover.Step(gui::ev::Motion, first);
  hover.Step(gui::ev::Leave, first);
  EXPECT_FALSE(first->Framed());

  // The bar runs the same on the GUI thread from the events of the queue.
  gui::harness::motion(*second, {5, 5});
  gui::harness::runUntilIdle();
  EXPECT_TRUE(testwait::until([&] { return second->Framed(); }, [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gui::harness::runUntilIdle(20);
  }));
  b->Destroy();  // stops the timer before the buttons go
  gui::harness::runUntilIdle(150);
}

TEST_F(ToolBar, GroupsShowHideAndDestroy) {
  auto b = bar(200, 12);
  b->AddCtrlGroup(Value(1), Value::array({Value(1002), Value(1003)}));
  EXPECT_TRUE(b->SendCtrlGroup(Value(1), Value("DisableItem")));
  EXPECT_FALSE(b->aTbButton[1].button->isEnabled());
  EXPECT_FALSE(b->aTbButton[2].button->isEnabled());
  EXPECT_TRUE(b->send("SendCtrlGroup", Args{Value(1), Value("enableitem")}).logical());
  EXPECT_TRUE(b->aTbButton[1].button->isEnabled());
  for (const auto& [id, msg] : std::vector<std::pair<Value, Value>>{
           {Value(1), Value("NoSuchMethod")}, {Value("1"), Value("Hide")}, {Value(1), Value("")}, {Value(2), Value("Hide")}})
    EXPECT_FALSE(b->SendCtrlGroup(id, msg));

  // After Hide and Show the scroll buttons wait for the next layout.
  b->Hide();
  b->Show();
  EXPECT_FALSE(b->ScrollButtons()[0]->isVisible());
  EXPECT_TRUE(b->aTbButton[0].button->isVisible());
  b->Refresh();
  EXPECT_TRUE(b->ScrollButtons()[0]->isVisible());

  auto first = b->aTbButton[0].button;
  b->Destroy();
  EXPECT_TRUE(b->aTbButton.empty());
  EXPECT_NE(first->Status(), 1);
  EXPECT_NE(b->Status(), 1);
  b->Destroy();
  EXPECT_FALSE(b->ScrollButtons()[0]);
}

TEST_F(ToolBar, TheDialogMakesPlacesAndFollowsItsBar) {
  auto menu = std::make_shared<FakeMenu>();
  auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 300}, gui::Size{400, 300});
  d->setBars(menu, nullptr, nullptr);
  auto bar = std::dynamic_pointer_cast<kvToolBar>(d->CreateToolbar());
  ASSERT_TRUE(bar);
  EXPECT_EQ(d->Toolbar(), bar);
  EXPECT_EQ(bar->Menu(), menu);
  bar->AddItem(Value(1001), Value(2001));
  d->create();
  // The window grew downwards by the bar's height; the bar lies along the top of the area.
  EXPECT_EQ(d->currentPos(), (gui::Point{100, 271}));
  EXPECT_EQ(d->currentSize(), (gui::Size{400, 329}));
  ASSERT_EQ(bar->Status(), 1);
  EXPECT_EQ(menu->toolbar.lock(), bar);
  const gui::Size area = d->drawingArea()->currentSize();
  EXPECT_EQ(bar->currentPos(), (gui::Point{0, area.h - 29}));
  EXPECT_EQ(bar->currentSize(), (gui::Size{area.w, 29}));
  EXPECT_EQ(bar->GetParent(), d);

  // The client area made at the first show leaves the bar free; the bar is no control.
  d->Show();
  gui::harness::runUntilIdle();
  EXPECT_EQ(d->ClientArea()->currentSize().h, area.h - 29);
  for (const auto& c : d->GetAllControls()) EXPECT_FALSE(c->isDerivedFrom("kvTbButton"));
  gui::harness::click(*bar->aTbButton[0].button, {5, 5});
  gui::harness::runUntilIdle();
  EXPECT_EQ(menu->activated, std::vector<int>{1001});

  // Resizing keeps the bar on top, as wide as the area.
  d->setSize(gui::Size{500, 400});
  gui::harness::runUntilIdle();
  const gui::Size grown = d->drawingArea()->currentSize();
  EXPECT_EQ(bar->currentPos(), (gui::Point{0, grown.h - 29}));
  EXPECT_EQ(bar->currentSize().w, grown.w);

  // The application window makes and shows its bar at its show.
  auto app = newApp({10, 10}, {400, 300});
  auto appBar = std::dynamic_pointer_cast<kvToolBar>(app->CreateToolbar());
  appBar->AddItem(Value(1001), Value(2001));
  app->create();
  EXPECT_NE(appBar->Status(), 1);
  app->Show();
  ASSERT_EQ(appBar->Status(), 1);
  EXPECT_TRUE(appBar->isVisible());
  EXPECT_FALSE(appBar->IsDialogBar());

  // Without a menu the dialog leaves its bar alone.
  auto plain = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 300}, gui::Size{400, 300});
  auto lone = std::dynamic_pointer_cast<kvToolBar>(plain->CreateToolbar());
  plain->create();
  EXPECT_EQ(plain->currentSize(), (gui::Size{400, 300}));
  EXPECT_NE(lone->Status(), 1);
}

TEST_F(ToolBar, OperationsByName) {
  auto b = bar(400, 0);
  // Names match without regard to case, as the menu and the forms write them.
  b->send("addItem", Args{Value(1001), Value(2001), Value(), Value("Egy")});
  b->send("AddItem", Args{Value(-2)});
  b->send("insitem", Args{Value(1002), Value(1), Value(2002)});
  b->send("Refresh");
  ASSERT_EQ(b->aTbButton.size(), 3u);
  EXPECT_EQ(b->send("GetBitmap", Args{Value(1002)}).num(), 2002);
  EXPECT_EQ(b->send("gettooltip", Args{Value(1001)}).text(), "Egy");
  EXPECT_TRUE(b->send("GetActivate", Args{Value(1)}).isBlock());
  EXPECT_EQ(b->send("ItemSwitchMode", Args{Value(1001), Value(2)}).num(), 0);
  EXPECT_EQ(b->send("Height").num(), 29);
  EXPECT_TRUE(b->send("Menu").isNil());
  EXPECT_EQ(b->send("GapSize", Args{Value(2)}).num(), 2);
  EXPECT_EQ(b->send("SeparatorSize").num(), 8);
  const Value pos = Value::array({Value(100), Value(300)}), size = Value::array({Value(600), Value(480)});
  b->send("CalcDlgSize", Args{pos, size});
  EXPECT_EQ(pos.items()[1].num(), 271);
  EXPECT_EQ(size.items()[1].num(), 509);
  b->send("disableAllItem");
  EXPECT_FALSE(b->aTbButton[0].button->isEnabled());
  b->send("enableItem", Args{Value(1002)});
  EXPECT_TRUE(b->aTbButton[0].button->isEnabled());

  auto button = b->aTbButton[1].button;
  EXPECT_EQ(button->send("SwitchMode").num(), 2);
  EXPECT_TRUE(button->send("Framed").logical());
  EXPECT_EQ(button->send("SetCaption", Args{Value(2005)}).num(), 2001);
  EXPECT_FALSE(button->send("lSeparator").logical());
  EXPECT_TRUE(b->aTbButton[2].button->send("lSeparator").logical());
  EXPECT_TRUE(button->isDerivedFrom("kvStatic"));
  EXPECT_TRUE(button->hasMethod("Tooltip"));

  b->send("delItem", Args{Value::array({Value(1001), Value(1002)})});
  EXPECT_EQ(b->aTbButton.size(), 1u);
  b->send("destroy");
  EXPECT_NE(b->Status(), 1);
}
