// A grid over a real table as a form shows it: the name column frozen, the paid flag as
// check boxes, a two-line heading and the total of the amounts in the footing. When
// DORVAN_SHOTS names a directory the picture of the form is saved there; take it under a
// real X server with xvfb-run -a and QT_QPA_PLATFORM=xcb, filtering the tests to XBrowseDemo*.

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>

#include "platform/text/picture.h"
#include "xbrowse_fixture.h"

using namespace xbrowsetest;

TEST_F(XBrowse, XBrowseDemoFrozenCheckBoxesTwoLineHeadingAndTotal) {
  const int area = openMeals();
  double total = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) total += db::fieldGetByName("AMOUNT").num();
  db::DBGOTOP();
  auto g = grid({10, 10}, {480, 300});
  g->Freeze({Value(1)});
  g->AddColumnDB(Value::array({Value::array({"Név", "NAME", Value(), 14, "Összesen:"}),
                               Value::array({"Befizetett;összeg", "AMOUNT", Value(), 10, "0"}),
                               Value::array({"Fizetve", "PAID", Value(), 6}),
                               Value::array({"Nap", "DAY", Value(), 10})}));
  col(*g, 2)->Alignment({Value(2)});
  col(*g, 2)->HeadAlignment({Value(1)});
  col(*g, 2)->FootAlignment({Value(2)});
  g->Create();
  g->SetFootCaption(Value(2), Value(platform::TRANSFORM(Value(total), "99,999.99")));
  g->Show();
  paint(*g);

  EXPECT_EQ(g->freezeCount(), 1);
  EXPECT_EQ(col(*g, 1)->canvas(), g->leftCanvas());
  EXPECT_EQ(col(*g, 3)->DisplayType(), 1);
  EXPECT_EQ(col(*g, 3)->displayControls().size(), std::size_t(g->rowCount()));
  EXPECT_EQ(col(*g, 2)->Header()->lines().size(), 2u);
  EXPECT_EQ(col(*g, 2)->Footer()->lines()[0], platform::TRANSFORM(Value(total), "99,999.99"));
  (void)area;

  if (const char* dir = std::getenv("DORVAN_SHOTS"); dir && *dir) {
    std::filesystem::create_directories(dir);
    const std::string path = std::string(dir) + "/classlib_xbrowse_grid.png";
    ASSERT_TRUE(form->widget()->grab().save(QString::fromStdString(path))) << path;
  }
}
