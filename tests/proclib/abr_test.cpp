// The array browse: its navigation over the rows, the incremental search per type of the
// sorted column, the heading sort with its markers and callback, and the re-sort that
// follows a changed row.

#include <QtGui/QFontMetrics>
#include <QtWidgets/QWidget>

#include "classlib/dialog/kvdialog.h"
#include "kernotest.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/text/cp852.h"
#include "platform/time/date.h"
#include "proclib/browse/abr.h"

namespace {

namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;
using platform::Args;
using platform::Date;
using platform::Value;

Value rows(std::initializer_list<Value> r) {
  Value a = Value::array();
  for (const Value& v : r) a.items().push_back(v);
  return a;
}

class Abr : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    gui::harness::ensureApplication();
    gui::REMOVEEVENT({});
    platform::setPub("xfocus_col", Value(11));
    form = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{600, 400});
    form->create();
    form->show();
  }
  void TearDown() override {
    form->destroy();
    gui::harness::runUntilIdle();
    gui::REMOVEEVENT({});
    platform::publicRelease("xfocus_col");
    KernoTest::TearDown();
  }
  // A browse over {name, amount, date} rows; sorted first by nindsor.
  std::shared_ptr<kerno::ABR> browse(const Value& data, bool search = true, bool order = true, int first = 1) {
    auto b = std::make_shared<kerno::ABR>(form->drawingArea(), nullptr, gui::Point{8, 40}, gui::Size{400, 300});
    b->connectarray(data);
    b->enableorder(order);
    b->enablesearch(search);
    b->indsor(first);
    b->addcolumna(Value::array({1, "Név", "C", 12, 0}));
    b->addcolumna(Value::array({2, "Összeg", "N", 8, 0}));
    b->addcolumna(Value::array({3, "Dátum", "D", 10, 0}));
    b->sorrendblock(Value::block([this](const Args& a) {
      flags.push_back(a[1].logicalOr(false));
      return Value();
    }));
    b->create();
    gui::harness::runUntilIdle();
    return b;
  }
  static void type(kerno::ABR& b, const std::string& text) {
    for (unsigned char c : platform::cp852::encodeLossy(text)) b.handleEvent(ev::Keyboard, Value(int(c)), Value());
  }
  static std::string nameAt(const kerno::ABR& b) { return b.adata.items()[std::size_t(b.recno() - 1)].items()[0].textOr(); }
  static void heading(kerno::ABR& b, int column) { b.handleEvent(ev::BrowseHeaderRbDown, Value::array({5, 5}), Value(column)); }

  std::shared_ptr<vexa2::kvDialog> form;
  std::vector<bool> flags;
};

TEST_F(Abr, SkipsWithinTheConnectedCountAndScalesPositions) {
  kerno::ABR b;
  Value data = Value::array();
  for (int i = 1; i <= 7; ++i) data.items().push_back(Value::array({i}));
  b.connectarray(data);
  struct Case {
    int from, n, skipped, to;
  };
  for (const Case c : {Case{3, -5, -2, 1}, Case{3, 10, 4, 7}, Case{3, 2, 2, 5}, Case{1, 0, 0, 1}}) {
    b.recno(c.from);
    EXPECT_EQ(b.Skipper(c.n), c.skipped) << c.from << " " << c.n;
    EXPECT_EQ(b.recno(), c.to);
  }
  // Rows appended without reconnecting: skipping stops at the old count, the bottom does not.
  data.items().push_back(Value::array({8}));
  b.recno(7);
  EXPECT_EQ(b.Skipper(1), 0);
  b.goBottomBlock.eval();
  EXPECT_EQ(b.recno(), 8);
  b.connectarray(data);
  b.recno(5);
  EXPECT_EQ(b.posblock(), 63);
  EXPECT_EQ(b.goposblock(0), 0);
  EXPECT_EQ(b.recno(), 1);
  b.connectarray(rows({Value::array({1}), Value::array({2}), Value::array({3}), Value::array({4}), Value::array({5}),
                       Value::array({6}), Value::array({7})}));
  b.goposblock(50);
  EXPECT_EQ(b.recno(), 4);
}

TEST_F(Abr, SearchFindsTheFirstRowBeginningWithTheKeyPerTypeOfTheColumn) {
  auto b = browse(rows({Value::array({"Alma", 120, Value(Date::fromYmd(2024, 5, 2))}),
                        Value::array({"alma", 12, Value(Date::fromYmd(2023, 12, 24))}),
                        Value::array({"Almás", 7, Value(Date::fromYmd(2024, 3, 15))})}));
  // Sorted by name ascending at creation (CP852 order: "Alma" < "Almás" < "alma").
  EXPECT_EQ(nameAt(*b), "Alma");
  const long tones = kerno::searchMissTones();
  type(*b, "a");
  EXPECT_EQ(nameAt(*b), "alma");
  b->kerurit();
  type(*b, "Almá");
  EXPECT_EQ(nameAt(*b), "Almás");
  type(*b, "x");
  EXPECT_EQ(b->kereso, "Almá") << "a miss keeps the key";
  EXPECT_EQ(kerno::searchMissTones(), tones + 1);
  EXPECT_EQ(b->keres->GetData().textOr().substr(0, 5), "Almá");
  b->handleEvent(ev::Keyboard, Value(key::Backspace), Value());
  EXPECT_EQ(b->kereso, "Alm");
  EXPECT_EQ(nameAt(*b), "Alma");
  b->handleEvent(ev::Keyboard, Value(key::Down), Value());
  EXPECT_EQ(b->kereso, "") << "another key clears it";

  // Numbers by their decimal text: 1 then 2 stays on 120, which begins with "12" as well.
  heading(*b, 2);
  EXPECT_EQ(b->ndik, 2);
  type(*b, "1");
  EXPECT_EQ(nameAt(*b), "alma") << "sorted ascending: 7, 12, 120";
  type(*b, "20");
  EXPECT_EQ(nameAt(*b), "Alma");
  // Dates by their eight digits: year, then month.
  heading(*b, 3);
  type(*b, "202403");
  EXPECT_EQ(nameAt(*b), "Almás");
  // Backspace on one character empties the key and goes to the first row.
  b->kerurit();
  type(*b, "2");
  b->handleEvent(ev::Keyboard, Value(key::Backspace), Value());
  EXPECT_EQ(b->kereso, "");
  EXPECT_EQ(b->recno(), 1);
  const long before = kerno::searchMissTones();
  type(*b, "9");
  EXPECT_EQ(kerno::searchMissTones(), before + 1);
}

TEST_F(Abr, HeadingPressSortsReversesAndReportsTheChange) {
  Value data = rows({Value::array({"Cecil", 3}), Value::array({"Aladár", 1}), Value::array({"Béla", 2}),
                     Value::array({"Dezső", 0})});
  auto b = browse(data);
  EXPECT_EQ(b->GetColumn(1)->heading(), "»Név");
  EXPECT_EQ(b->GetColumn(2)->heading(), "»Összeg");
  EXPECT_EQ(b->GetColumn(1)->headingColorBg().numOr(0), 11);
  EXPECT_EQ(b->recno(), 1);
  EXPECT_TRUE(flags.empty()) << "no callback on the first sort";
  EXPECT_EQ(data.items()[0].items()[0].textOr(), "Aladár") << "the caller's own array is sorted";

  b->recno(3);  // Cecil
  heading(*b, 1);
  EXPECT_EQ(b->GetColumn(1)->heading(), "«Név");
  EXPECT_FALSE(b->lnov);
  EXPECT_EQ(data.items()[0].items()[0].textOr(), "Dezső");
  EXPECT_EQ(nameAt(*b), "Cecil") << "the cursor stays on the same row";
  EXPECT_EQ(flags, std::vector<bool>{false});
  heading(*b, 1);
  EXPECT_EQ(b->GetColumn(1)->heading(), "»Név");
  EXPECT_EQ(data.items()[0].items()[0].textOr(), "Aladár");

  // Another column sorts in the direction its marker shows and gets the focus colour.
  b->GetColumn(2)->setHeading("«Összeg");
  heading(*b, 2);
  EXPECT_EQ(b->GetColumn(2)->heading(), "«Összeg") << "no second marker";
  EXPECT_EQ(data.items()[0].items()[0].textOr(), "Cecil") << "descending by amount";
  EXPECT_EQ(b->GetColumn(1)->headingColorBg().numOr(0), -34);
  EXPECT_EQ(b->GetColumn(2)->headingColorBg().numOr(0), 11);
  EXPECT_EQ(flags, (std::vector<bool>{false, false, true}));

  // A changed row moves to its sorted place and stays current.
  data.items()[3].items()[1] = Value(9);  // Dezső, last by amount descending, now first
  b->refreshall(Value(4));
  EXPECT_EQ(nameAt(*b), "Dezső");
  EXPECT_EQ(b->recno(), 1);

  b->enableorder(false);
  heading(*b, 1);
  EXPECT_EQ(b->ndik, 2) << "ordering off: the press does nothing";
}

TEST_F(Abr, WithoutSearchOrOrderNothingIsBuiltOrSorted) {
  Value data = rows({Value::array({"b", 1}), Value::array({"a", 2})});
  auto b = browse(data, false, false);
  EXPECT_FALSE(b->searchRow());
  EXPECT_EQ(b->ndik, 1);
  EXPECT_EQ(b->GetColumn(1)->heading(), "Név");
  EXPECT_EQ(data.items()[0].items()[0].textOr(), "b");
  type(*b, "a");
  EXPECT_EQ(b->kereso, "");
  EXPECT_EQ(b->recno(), 1);
  // Preset sortable columns are kept.
  auto c = std::make_shared<kerno::ABR>(form->drawingArea(), nullptr, gui::Point{8, 40}, gui::Size{200, 200});
  c->connectarray(data);
  c->ordertmb = {2};
  c->indsor(2);
  c->addcolumna(Value::array({1, "Név", "C", 12, 0}));
  c->addcolumna(Value::array({2, "Összeg", "N", 8, 0}));
  c->create();
  EXPECT_EQ(c->ordertmb, std::vector<int>{2});
  EXPECT_EQ(c->GetColumn(1)->heading(), "Név");
  EXPECT_EQ(c->enablesearch(false), true);
  EXPECT_TRUE(c->lenablesearch) << "fixed once created";
}

}  // namespace

namespace {

TEST_F(Abr, AColumnShowsItsDigitsAndItsMarkedHeadingWhole) {
  // The invoice list's year: four digits under a heading of three characters' width.
  Value data = rows({rows({Value(1), Value("2026"), Value("Kiss Anna Mária")}),
                     rows({Value(2), Value("2026"), Value("Nagy Béla")})});
  auto b = std::make_shared<kerno::ABR>(form->drawingArea(), nullptr, gui::Point{8, 40}, gui::Size{400, 300});
  b->connectarray(data);
  b->enablesearch(false);
  b->addcolumna(Value::array({1, "Elősor.", "N", 6, 0}));
  b->addcolumna(Value::array({2, "év", "C", 3, 0}));
  b->addcolumna(Value::array({3, "Partner neve", "C", 6, 0}));
  b->create();
  gui::harness::runUntilIdle();
  const QFontMetrics fm(b->widget()->font());
  EXPECT_EQ(b->getcolumn(2)->heading(), "»év");
  EXPECT_GE(b->columnWidth(2), fm.horizontalAdvance(QStringLiteral("2026")) + 7);
  EXPECT_GE(b->columnWidth(2), fm.horizontalAdvance(QStringLiteral("»év")) + 7);
  // A name given too few characters grows to the widest one shown; so does its heading.
  EXPECT_GE(b->columnWidth(3), fm.horizontalAdvance(QStringLiteral("Kiss Anna Mária")));
  EXPECT_GE(b->columnWidth(3), fm.horizontalAdvance(QStringLiteral("»Partner neve")) + 7);
  // Rows connected later widen it too.
  b->connectarray(rows({rows({Value(3), Value("2026.12"), Value("x")})}));
  EXPECT_GE(b->columnWidth(2), fm.horizontalAdvance(QStringLiteral("2026.12")) + 7);
  b->destroy();
}

}  // namespace
