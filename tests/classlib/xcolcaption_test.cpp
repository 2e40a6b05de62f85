// Heading and footing cells: splitting the caption into its lines, what SetCaption answers,
// and the raised and sunken frames read back from the grabbed area.

#include <QtGui/QImage>

#include "classlib/xbrowse/kvxcolcaption.h"
#include "classlib/xcolumn/kvxarea.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "platform/gui/presparam.h"
#include "xgrid_fixture.h"

using namespace vexa2::xgrid;
using platform::Value;
namespace gui = platform::gui;
using xgridtest::XGrid;

TEST(XColCaption, TheFirstSemicolonSplitsTheCaptionAndSetCaptionAnswersTheOldOne) {
  struct Case {
    Value caption;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{Value("Name;Unit"), {"Name", "Unit"}}, {Value("A;B;C"), {"A", "B;C"}},
                        {Value(";x"), {"", "x"}},               {Value("x;"), {"x", ""}},
                        {Value(""), {""}},                       {Value(12), {"12"}}};
  for (const auto& c : cases) {
    kvXColHeader cell;
    cell.SetCaption(c.caption);
    EXPECT_EQ(cell.lines(), c.lines) << c.caption.textOr("number");
  }
  kvXColFooter cell;
  EXPECT_EQ(cell.SetCaption(Value("A;B;C")).text(), "");
  EXPECT_EQ(cell.SetCaption(Value(7)).text(), "A;B;C");
  EXPECT_EQ(cell.SetCaption(Value()).num(), 7);  // NIL changes nothing
  EXPECT_EQ(cell.lines(), (std::vector<std::string>{"7"}));
  // Caption only stores; a logical is ignored.
  cell.Caption({Value("Sum")});
  cell.Caption({Value(true)});
  EXPECT_EQ(cell.Caption().text(), "Sum");
  EXPECT_EQ(cell.lines(), (std::vector<std::string>{"7"}));
  EXPECT_EQ(cell.setColorBG().num(), -53);
  EXPECT_EQ(cell.setColorFG().num(), -58);
}

TEST_F(XGrid, TheHeadingIsRaisedAndTheFootingSunken) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(30, 30);
  auto rgb = [](long c) {
    const auto v = gui::colorRgb(c);
    return QColor(v->r, v->g, v->b);
  };
  auto make = [&](auto cell, const std::shared_ptr<kvXArea>& area) {
    cell->XArea({Value(area)});
    cell->Caption({Value("")});
    cell->create();
    cell->setColorBG({Value(7)});
    cell->Draw();
    return area->widget()->grab().toImage();
  };
  const QImage head = make(std::make_shared<kvXColHeader>(Value(), Value(), Value::array({10, 0}),
                                                          Value::array({80, 30})),
                           canvas->HeadArea());
  EXPECT_EQ(pixel(head, 10, 15), QColor(0, 0, 0));   // outline
  EXPECT_EQ(pixel(head, 11, 15), rgb(-55));          // light left edge
  EXPECT_EQ(pixel(head, 50, 28), rgb(-55));          // light top edge
  EXPECT_EQ(pixel(head, 50, 1), rgb(-52));           // shadow bottom edge
  EXPECT_EQ(pixel(head, 89, 15), rgb(-52));          // shadow right edge
  EXPECT_EQ(pixel(head, 50, 15), QColor(255, 255, 0));
  const QImage foot = make(std::make_shared<kvXColFooter>(Value(), Value(), Value::array({10, 0}),
                                                          Value::array({80, 30})),
                           canvas->FootArea());
  EXPECT_EQ(pixel(foot, 50, 29), rgb(-51));  // top row
  EXPECT_EQ(pixel(foot, 50, 28), rgb(-52));  // shadow upper row
  EXPECT_EQ(pixel(foot, 10, 15), rgb(-52));  // shadow left edge
  EXPECT_EQ(pixel(foot, 50, 0), rgb(-55));   // light bottom row
  EXPECT_EQ(pixel(foot, 90, 15), rgb(-55));  // light right edge
}
