// Drawing a column's strip: frame, cells, grid lines, text placement and the check-box
// display control, read back from the grabbed data area.

#include <QtGui/QImage>

#include "classlib/xcolumn/kvcolstatic.h"
#include "classlib/xcolumn/kvxarea.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "xgrid_fixture.h"

using namespace vexa2::xgrid;
using platform::Value;
namespace gui = platform::gui;
using xgridtest::XGrid;

namespace {

class DrawnColumn : public kvXColumn {
 public:
  using kvXColumn::kvXColumn;
  void geometry(double x, double width, double height, double cellWidth, double cellHeight) {
    aPos = {x, 0};
    aSize = {width, height};
    nCellWidth = cellWidth;
    nCellHeight = cellHeight;
  }
  int shift() const { return nXShift; }
};

template <class T = gui::Window>
std::shared_ptr<T> asControl(const platform::ObjectPtr& o) {
  return std::dynamic_pointer_cast<T>(o);
}

const QColor white(255, 255, 255), black(0, 0, 0), red(255, 0, 0), yellow(255, 255, 0), grey(128, 128, 128);

class XDraw : public XGrid {
 protected:
  void SetUp() override {
    XGrid::SetUp();
    canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
    canvas->create();
    canvas->BuildDataArea(0, 0);
    col = std::make_shared<DrawnColumn>();
    col->XArea({Value(canvas->DataArea())});
    col->Browse({Value(grid)});
    col->geometry(40, 60, 200, 56, 14);
    col->setColorBG({Value(7)});
    col->setColorFG({Value(1)});
  }
  QImage image() const { return canvas->DataArea()->widget()->grab().toImage(); }
  // The x range of dark pixels between two rows (in the runtime's y); {-1, -1} when none.
  std::pair<int, int> inkBetween(const QImage& img, int y1, int y2) const {
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
      for (int y = y1; y <= y2; ++y)
        if (pixel(img, x, y).lightness() < 100) {
          if (first < 0) first = x;
          last = x;
        }
    return {first, last};
  }
  std::shared_ptr<kvXCanvas> canvas;
  std::shared_ptr<DrawnColumn> col;
};

}  // namespace

TEST_F(XDraw, TheFrameFillsTheStripAndDrawsItsSeparators) {
  col->DrawFrame();
  QImage img = image();
  EXPECT_EQ(pixel(img, 70, 100), yellow);
  EXPECT_EQ(pixel(img, 40, 100), white);
  EXPECT_EQ(pixel(img, 100, 100), grey);
  EXPECT_EQ(pixel(img, 99, 100), yellow);
  EXPECT_EQ(col->shift(), 0);

  // The last frozen column: a black line inside its right edge; without clearing the
  // strip keeps its content.
  col->ClearBG();
  col->setColorBG({Value(3)});
  col->DrawFrame(Value(true), Value(false));
  img = image();
  EXPECT_EQ(col->shift(), 1);
  EXPECT_EQ(pixel(img, 99, 100), black);
  EXPECT_EQ(pixel(img, 70, 100), yellow);
}

TEST_F(XDraw, ACellGetsItsBackgroundAndTwoGridLinesEvenWithoutData) {
  col->DrawFrame();
  // Reference line 100, 6 pixels below it, 20 high: the cell spans y 94 to 113.
  col->DrawData(1, 100, 6, 20, Value(), Value(), Value::array({1, 3}));
  QImage img = image();
  EXPECT_EQ(pixel(img, 70, 96), red);
  EXPECT_EQ(pixel(img, 70, 113), red);
  EXPECT_EQ(pixel(img, 70, 95), grey);
  EXPECT_EQ(pixel(img, 70, 94), white);
  EXPECT_EQ(pixel(img, 70, 114), yellow);
  EXPECT_EQ(pixel(img, 40, 100), white);  // the strip's left edge stays the separator's

  // The column's own colours serve when no pair is given; ClearCell uses them too.
  col->DrawData(2, 60, 6, 20, Value(), Value());
  EXPECT_EQ(pixel(image(), 70, 60), yellow);
  col->DrawData(1, 100, 6, 20, Value(), Value(), Value::array({1, 3}));
  col->ClearCell(100, 6, 20);
  EXPECT_EQ(pixel(image(), 70, 100), yellow);
}

TEST_F(XDraw, TextStandsByTheColumnsAlignment) {
  col->DrawFrame();
  auto inkFor = [&](int align) {
    col->Alignment({Value(align)});
    col->DrawData(1, 100, 6, 20, Value("WW"), Value("WW"), Value::array({1, 0}));
    return inkBetween(image(), 97, 112);
  };
  const double width = textBox("WW")[0];
  auto [leftFrom, leftTo] = inkFor(0);
  EXPECT_GE(leftFrom, 43);
  EXPECT_LE(leftFrom, 45);
  auto [rightFrom, rightTo] = inkFor(2);
  EXPECT_LE(rightTo, 40 + 56);
  EXPECT_GE(rightTo, 40 + 56 - 3);
  auto [midFrom, midTo] = inkFor(1);
  EXPECT_NEAR((midFrom + midTo) / 2.0, 40 + 28, 2);
  EXPECT_NEAR(leftTo - leftFrom, width, 3);

  // A text wider than the column is cut by the column's clipping, not by the cell.
  col->Alignment({Value(0)});
  col->BeginDraw();
  col->DrawData(1, 100, 6, 20, Value("WWWWWWWWWWWW"), Value(), Value::array({1, 0}));
  col->EndDraw();
  EXPECT_LE(inkBetween(image(), 97, 112).second, 100);
}

TEST_F(XDraw, ACheckBoxCellShowsTrueOnlyForALogicalTrue) {
  auto box = std::make_shared<gui::VygCheckBox>(canvas->DataArea(), nullptr, gui::Point{42, 96}, gui::Size{14, 14},
                                                Value(), false);
  box->create();
  col->Type({Value(4)});
  // Display type 1 comes from preparation; a check-box column is one over a logical.
  grid->checkbox = true;
  auto logical = std::make_shared<DrawnColumn>(Value(), Value::block([](const platform::Args&) { return Value(true); }));
  logical->PrepColumn(Value(grid));
  ASSERT_EQ(logical->DisplayType(), 1);
  logical->XArea({Value(canvas->DataArea())});
  logical->geometry(40, 60, 200, 56, 14);
  logical->displayControls().push_back(box);
  logical->DrawData(1, 100, 6, 20, Value("T"), Value(true));
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->getData().logical());
  logical->DrawData(1, 100, 6, 20, Value("5"), Value(5));
  EXPECT_FALSE(box->getData().logical());
  logical->DrawData(3, 100, 6, 20, Value("T"), Value(true));  // no control for row 3
  EXPECT_FALSE(box->getData().logical());

  logical->colPos({Value(4)});
  logical->Browse({Value(grid)});
  logical->DrawRow(2);
  EXPECT_EQ(grid->drawnRows, (std::vector<std::pair<int, int>>{{2, 4}}));
}

TEST_F(XDraw, DisplayControlsFollowTheGridsRows) {
  grid->checkbox = true;
  auto col = std::make_shared<DrawnColumn>(Value(), Value::block([](const platform::Args&) { return Value(true); }));
  col->PrepColumn(Value(grid));
  gui::Size size{6, 200};
  col->Create(canvas, Value(), {40, 0}, size);
  ASSERT_EQ(col->DisplayType(), 1);
  Value yPos = Value::array();
  for (int i = 0; i < 12; ++i) yPos.items().push_back(Value(190 - 20 * i));
  col->CreateDisplayCtrl(yPos, 6, 20, 12);
  ASSERT_EQ(col->displayControls().size(), 12u);
  auto first = asControl(col->displayControls()[0]);
  EXPECT_EQ(first->currentPos(), (gui::Point{42, 186}));
  EXPECT_EQ(first->currentSize(), (gui::Size{4, 18}));  // as wide as the column allows
  EXPECT_FALSE(first->isEnabled());
  auto eleventh = asControl(col->displayControls()[10]);

  // Fewer rows: the surplus controls go, the rest move to the new row positions.
  for (auto& y : yPos.items()) y = Value(y.num() - 5);
  col->SizeDisplayCtrl(yPos, 6, 20, 10);
  EXPECT_EQ(col->displayControls().size(), 10u);
  EXPECT_NE(eleventh->Status(), 1);
  EXPECT_EQ(first->currentPos(), (gui::Point{42, 181}));
  EXPECT_EQ(col->GetDisplayCtrl(2, yPos, 6, 20, 10), col->displayControls()[1]);

  // Values come from the row cache as they are.
  Value rows = Value::array({Value::array({"x", true}), Value::array({"y", false})});
  col->RefreshCtrlData(rows, 2);
  EXPECT_TRUE(asControl<gui::VygCheckBox>(col->displayControls()[0])->getData().logical());
  EXPECT_FALSE(asControl<gui::VygCheckBox>(col->displayControls()[1])->getData().logical());

  // Without row positions the array is only sized.
  col->SizeDisplayCtrl(Value::array(), 6, 20, 14);
  EXPECT_EQ(col->displayControls().size(), 14u);
  EXPECT_FALSE(col->displayControls()[13]);
}

TEST_F(XDraw, IconStaticsPassTheMouseToTheGridAsDataAreaEvents) {
  auto col = std::make_shared<DrawnColumn>(Value(1), Value(2038), Value(), Value(), Value::array({16, 16}));
  col->PrepColumn(Value(grid));
  col->BMP_Squared({Value(false)});
  gui::Size size{50, 200};
  col->Create(canvas, Value(), {40, 0}, size);
  col->DrawFrame(Value(true));  // the last frozen column: one pixel less room
  col->CreateDisplayCtrl(Value::array({150}), 6, 20, 1);
  auto icon = asControl<kvColStatic>(col->displayControls()[0]);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->currentSize(), (gui::Size{47, 18}));
  EXPECT_EQ(icon->type, 3);

  auto other = std::make_shared<gui::VygSLE>(form->drawingArea(), nullptr, gui::Point{10, 290}, gui::Size{80, 20});
  other->create();
  gui::SetAppFocus(other);
  auto posted = [&](int code) {
    gui::REMOVEEVENT({});
    icon->handleEvent(code, Value::array({3, 4}), Value());
    std::vector<gui::QueuedEvent> out;
    for (const auto& e : gui::pendingEvents())
      if (e.target == grid && isMouseEvent(e.code)) out.push_back(e);
    return out;
  };
  EXPECT_TRUE(posted(gui::ev::RbDown).empty());  // only focuses the grid
  EXPECT_EQ(gui::SetAppFocus(), grid);
  gui::SetAppFocus(other);
  auto press = posted(gui::ev::LbDown);
  ASSERT_EQ(press.size(), 1u);
  EXPECT_EQ(press[0].mp2.num(), 2);
  EXPECT_EQ(press[0].mp1.items()[0].num(), 3 + 42);  // in the grid's x
  EXPECT_EQ(press[0].mp1.items()[1].num(), 4 + 146);  // in the data area's y
  EXPECT_EQ(posted(gui::ev::Motion).size(), 1u);
}

TEST_F(XDraw, APictureColumnDrawsTheBitmapOfItsTextSquareOrStretched) {
  auto picture = std::make_shared<DrawnColumn>(Value(2));
  picture->XArea({Value(canvas->DataArea())});
  picture->geometry(40, 60, 200, 56, 14);
  picture->setColorBG({Value(7)});
  auto changedBetween = [&](int x1, int x2) {
    const QImage img = image();
    int changed = 0;
    for (int x = x1; x <= x2; ++x)
      for (int y = 97; y <= 130; ++y) changed += pixel(img, x, y) != yellow;
    return changed;
  };
  // The cell spans y 94 to 133; the picture stands from y 97 to 130, 33 pixels high.
  picture->DrawData(1, 100, 6, 40, Value("2038"), Value(2038));
  EXPECT_GT(changedBetween(41, 73), 0);
  EXPECT_EQ(changedBetween(75, 99), 0);
  picture->BMP_Squared({Value(false)});
  picture->DrawData(1, 100, 6, 40, Value("2038"), Value(2038));
  EXPECT_GT(changedBetween(75, 99), 0);
  // An empty display text draws nothing but the background.
  picture->DrawData(1, 100, 6, 40, Value(""), Value());
  EXPECT_EQ(changedBetween(41, 99), 0);
}
