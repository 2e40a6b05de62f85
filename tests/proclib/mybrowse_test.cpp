// The makers' drawn-grid browse: an array sorted by heading right clicks (direction, markers,
// heading colours, the cursor kept on its row, the caller's array reordered), the initial
// sort column, the array search by the active column's type, and over a work area the
// order switch by a heading right click and the search of numeric codes at full key width.

#include "classlib/dialog/kvdialog.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "kernotest.h"
#include "platform/core/memvar.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/text/strings.h"
#include "platform/time/date.h"
#include "proclib/browse/mybrowse.h"
#include "eventwait.h"

namespace {

namespace db = platform::db;
namespace gui = platform::gui;
namespace ev = gui::ev;
using kerno::myBrowse;
using platform::Args;
using platform::Value;

constexpr long kFocus = 11;

Value day(int d) { return Value(platform::Date::fromYmd(2026, 3, d)); }

class MyBrowse : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    gui::harness::ensureApplication();
    gui::REMOVEEVENT({});
    platform::setPub("xfocus_col", Value(kFocus));
    form = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{560, 400});
    form->create();
    form->show();
    testwait::settle();
    rows = Value::array({Value::array({"Cecil", 3, day(3)}), Value::array({"Anna", 1, day(11)}),
                         Value::array({"Bob", 5, day(5)}), Value::array({"Dora", 2, day(21)}),
                         Value::array({"Eve", 4, day(14)}), Value::array({"bea", 6, day(6)})});
  }
  void TearDown() override {
    form->destroy();
    testwait::settle();
    gui::REMOVEEVENT({});
    platform::publicRelease("xfocus_col");
    db::DBCLOSEALL();
    KernoTest::TearDown();
  }

  // Shows the grid, gives it its first paint and the focus.
  void show(myBrowse& g) {
    g.Create();
    g.Show();
    testwait::settle();
    if (g.showState() < 3) g.handleEvent(ev::Paint, Value::array({0, 0, 0, 0}), Value());
    gui::SetAppFocus(g.shared_from_this());
    testwait::settle();
  }
  // An array grid as the payment form makes it: rows bound, ordering, columns, Create.
  std::shared_ptr<myBrowse> arrayGrid(bool order = true, int indSor = 0) {
    auto g = std::make_shared<myBrowse>(form->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{500, 300});
    g->ConnectArray(rows);
    g->EnableOrder({Value(order)});
    if (indSor) g->IndSor({Value(indSor)});
    g->sorrendblock({Value::block([this](const Args& a) {
      if (a[0].isObject()) ++sorts;
      return Value();
    })});
    g->AddColumnA(Value::array({1, "Name", "C", 10, 0}));
    g->AddColumnA(Value::array({2, "No", "N", 5, 0}));
    g->AddColumnA(Value::array({3, "Day", "D", 8, 0}));
    show(*g);
    return g;
  }
  static void rightClickHeading(myBrowse& g, int column) {
    gui::PostAppEvent(ev::BrowseHeaderRbDown, Value::array({5, 5}), Value(column), g.shared_from_this());
    testwait::settle();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Value& r : rows.items()) out.push_back(r.items()[0].text());
    return out;
  }
  // The name on the cursor row as the grid shows it; the source must stand on that row.
  static std::string onCursor(myBrowse& g) {
    const Value& row = g.rowData().items()[std::size_t(g.rowPos().num() - 1)];
    EXPECT_EQ(row.items()[0].numOr(), g.Recno()) << "the source is not on the cursor row";
    return platform::TRIM(row.items()[1].textOr());
  }
  static std::string heading(const myBrowse& g, int c) { return g.column(c)->HeadCaption().textOr(); }
  static std::pair<long, long> headColours(const myBrowse& g, int c) {
    return {long(g.column(c)->HeadColorBG().numOr(0)), long(g.column(c)->HeadColorFG().numOr(0))};
  }

  std::shared_ptr<vexa2::kvDialog> form;
  Value rows;
  int sorts = 0;
};

TEST_F(MyBrowse, HeadingRightClicksSortTheArrayAndKeepTheCursorOnItsRow) {
  auto g = arrayGrid();
  // The first column sorts the rows at once, ascending, in the caller's own array.
  EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Bob", "Cecil", "Dora", "Eve", "bea"}));
  EXPECT_EQ(heading(*g, 1), "»Name");
  EXPECT_EQ(heading(*g, 2), "»No");
  EXPECT_EQ(headColours(*g, 1).first, kFocus);
  g->GoTo(Value(2));
  ASSERT_EQ(onCursor(*g), "Bob");

  struct Step {
    int column;
    std::vector<std::string> order;
    const char* head1;
    const char* head2;
    long row;  // Bob's new row
    bool ascending;
  } steps[] = {
      {1, {"bea", "Eve", "Dora", "Cecil", "Bob", "Anna"}, "«Name", "»No", 5, false},  // the active column: descending
      {1, {"Anna", "Bob", "Cecil", "Dora", "Eve", "bea"}, "»Name", "»No", 2, true},   // and back
      {2, {"Anna", "Dora", "Cecil", "Eve", "Bob", "bea"}, "»Name", "»No", 5, true},   // another column: ascending
      {2, {"bea", "Bob", "Eve", "Cecil", "Dora", "Anna"}, "»Name", "«No", 2, false},
  };
  int n = 0;
  for (const auto& s : steps) {
    rightClickHeading(*g, s.column);
    ++n;
    EXPECT_EQ(names(), s.order) << "step " << n;
    EXPECT_EQ(heading(*g, 1), s.head1) << "step " << n;
    EXPECT_EQ(heading(*g, 2), s.head2) << "step " << n;
    EXPECT_EQ(g->Recno(), s.row) << "step " << n;
    EXPECT_EQ(onCursor(*g), "Bob") << "step " << n;
    EXPECT_EQ(g->activeColumn(), s.column);
    EXPECT_EQ(g->lNov, s.ascending) << "step " << n;
  }
  EXPECT_EQ(sorts, 4);
  // The column that stopped being active has the plain heading colours back.
  EXPECT_EQ(headColours(*g, 1), std::make_pair(myBrowse::PlainHeadingBG, myBrowse::PlainHeadingFG));
  EXPECT_EQ(headColours(*g, 2).first, kFocus);
  EXPECT_EQ(g->nDik, 2);
}

TEST_F(MyBrowse, WithoutOrderingARightClickSortsNothingAndIndSorChoosesTheFirstSort) {
  auto plain = arrayGrid(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"Cecil", "Anna", "Bob", "Dora", "Eve", "bea"}));
  rightClickHeading(*plain, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Cecil", "Anna", "Bob", "Dora", "Eve", "bea"}));
  EXPECT_EQ(heading(*plain, 1), "Name");
  EXPECT_EQ(sorts, 0);
  // The click, in the parent's coordinates, still reaches the window that holds the grid.
  testwait::settle();
  plain->HeaderRbDown(Value::array({5, 6}), Value(1));
  auto pending = gui::pendingEvents();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].code, myBrowse::SortEvent);
  const gui::Point at = plain->currentPos();
  EXPECT_EQ(pending[0].mp1.items()[0].num(), 5 + at.x);
  EXPECT_EQ(pending[0].mp1.items()[1].num(), 6 + at.y);
  gui::REMOVEEVENT({});
  plain->HandleEvent(myBrowse::SortEvent, Value::array({7, 8}), Value(1));
  pending = gui::pendingEvents();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].code, ev::BrowseHeaderRbDown);
  EXPECT_EQ(pending[0].target, form->ClientArea());
  gui::REMOVEEVENT({});
  plain->destroy();

  // A column chosen beforehand is the active one: sorted by No, its heading marked.
  auto g = arrayGrid(true, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Dora", "Cecil", "Eve", "Bob", "bea"}));
  EXPECT_EQ(g->activeColumn(), 2);
  EXPECT_EQ(headColours(*g, 2).first, kFocus);
  EXPECT_NE(headColours(*g, 1).first, kFocus);
  // IndSor later sorts by that element one event later, as a right click would; an element
  // no column shows posts nothing.
  EXPECT_EQ(g->IndSor({Value(1)}).num(), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Dora", "Cecil", "Eve", "Bob", "bea"}));
  testwait::settle();
  EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Bob", "Cecil", "Dora", "Eve", "bea"}));
  g->IndSor({Value(9)});
  testwait::settle();
  EXPECT_EQ(sorts, 1);
  // Properties keep their value against an argument of the wrong type.
  EXPECT_TRUE(g->EnableOrder({Value(7)}).logical());
  EXPECT_TRUE(g->EnableOrder().logical());
}

TEST_F(MyBrowse, TheArraySearchLooksInTheActiveColumnByItsType) {
  auto g = arrayGrid();
  struct Case {
    int sortBy;  // heading right-clicked first (0: none)
    const char* text;
    bool found;
    const char* row;  // the cursor's row afterwards
  } cases[] = {
      {0, "BO", true, "Bob"},  // above the cursor's screen row: the cursor still lands on it
      {0, "BE", true, "bea"},     {0, "C", true, "Cecil"},     // only the value is put in upper case
      {0, "be", false, "Cecil"},  {0, "X", false, "Cecil"},    // a miss leaves the cursor
      {0, "", true, "Anna"},      {2, "3", true, "Cecil"},     // a number by its value
      {0, "0", false, "Cecil"},   {0, "", false, "Cecil"},     // 0 and empty text mean 0
      {3, "2026030", true, "Cecil"}, {0, "2026031", true, "Anna"},  // dates by their digits
      {0, "20260314", true, "Eve"},
  };
  g->GoTo(Value(5));
  ASSERT_EQ(g->rowPos().num(), 5);
  for (const auto& c : cases) {
    if (c.sortBy) rightClickHeading(*g, c.sortBy);
    EXPECT_EQ(g->DefaultSearch(Value(c.text)), c.found) << c.text;
    EXPECT_EQ(onCursor(*g), c.row) << c.text;
  }
}

TEST_F(MyBrowse, InsertRunsTheInsertBlockBeforeTheGridsKeys) {
  auto g = arrayGrid();
  std::vector<int> keys;
  g->InsertBlock({Value::block([&](const Args&) { return keys.push_back(-1), Value(); })});
  g->XKeyboard({Value::block([&](const Args& a) { return keys.push_back(int(a[0].num())), Value(); })});
  g->Keyboard(Value(myBrowse::InsertKey));
  g->Keyboard(Value(int('x')));
  EXPECT_EQ(keys, (std::vector<int>{-1, myBrowse::InsertKey, 'x'}));
}

// A table of codes kept as zero-padded text, with an order on the code and one on the name.
class MyBrowseTable : public MyBrowse {
 protected:
  void SetUp() override {
    MyBrowse::SetUp();
    const char* codes[] = {"00012", "00120", "00125", "12000", "00007", "01300"};
    std::vector<std::vector<Value>> recs;
    int i = 0;
    for (const char* c : codes) recs.push_back({Value(c), Value("Name " + std::string(1, char('F' - i++)))});
    makeTable(dir.path() + "kodok.dbf", {{"KOD", 'C', 5, 0}, {"NEV", 'C', 20, 0}}, recs);
    db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, dir.path() + "kodok.dbf", "KODOK", true));
    db::DBCREATEINDEX(dir.path() + "kod1.ntx", "KOD");
    db::DBCREATEINDEX(dir.path() + "kod2.ntx", "NEV");
    db::ORDLISTCLEAR();
    db::ORDLISTADD(dir.path() + "kod1.ntx");
    db::ORDLISTADD(dir.path() + "kod2.ntx");
    db::DBSETORDER(1);
    db::DBGOTOP();
  }
  std::shared_ptr<myBrowse> tableGrid() {
    auto g = std::make_shared<myBrowse>(form->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{500, 300});
    g->Connect(Value(db::SELECT()));
    g->EnableOrder({Value(true)});
    g->sorrendblock({Value::block([this](const Args&) { return ++sorts, Value(); })});
    g->AddColumnDB(Value::array({Value::array({"Kód", "KOD", "", 5, Value(), Value::array({1, 5, "0"})}),
                                 Value::array({"Név", "NEV", "", 20, Value(), 2}),
                                 Value::array({"Név 2", "NEV", "", 20, Value()})}));
    show(*g);
    return g;
  }
  static std::string code() { return db::fieldGetByName("KOD").textOr(); }
};

TEST_F(MyBrowseTable, NumericCodesAreSoughtAtFullKeyWidthFirst) {
  auto g = tableGrid();
  EXPECT_EQ(g->activeColumn(), 1);
  EXPECT_EQ(g->nSzamKeres, 5);
  EXPECT_EQ(heading(*g, 1), "»Kód");
  EXPECT_EQ(heading(*g, 3), "Név 2");
  EXPECT_EQ(headColours(*g, 1).first, kFocus);
  struct Case {
    const char* text;
    bool found;
    const char* record;  // the code the work area stands on afterwards
  } cases[] = {
      {"12", true, "00012"},     // 00012 is tried first, before 0012x, 012xx and 12xxx
      {"120", true, "00120"},    {"7", true, "00007"},
      {"1200", true, "12000"},   // 01200 is missing: 1200 alone finds 12000
      {"13", true, "01300"},     {" 12 ", true, "00012"},  // blanks around the text are dropped
      {"99", false, "00012"},    // a miss goes back to the record it started from
      {"123456", true, "00012"},  // longer than the key: counted as found, nothing moves
  };
  for (const auto& c : cases) {
    EXPECT_EQ(g->DefaultSearch(Value(c.text)), c.found) << c.text;
    EXPECT_EQ(code(), c.record) << c.text;
    EXPECT_EQ(platform::TRIM(g->rowData().items()[std::size_t(g->rowPos().num() - 1)].items()[1].textOr()), c.record)
        << c.text;
  }
}

TEST_F(MyBrowseTable, AHeadingRightClickSwitchesTheOrder) {
  auto g = tableGrid();
  rightClickHeading(*g, 2);
  EXPECT_EQ(db::ORDNUMBER(), 2);
  EXPECT_EQ(g->nDik, 2);
  EXPECT_EQ(g->nSzamKeres, 0);
  EXPECT_EQ(g->activeColumn(), 2);
  EXPECT_EQ(headColours(*g, 2).first, kFocus);
  EXPECT_EQ(headColours(*g, 1), std::make_pair(myBrowse::PlainHeadingBG, myBrowse::PlainHeadingFG));
  // No direction in a work area: the markers stay.
  EXPECT_EQ(heading(*g, 2), "»Név");
  // Now the name is sought as typed.
  EXPECT_TRUE(g->DefaultSearch(Value("Name D")));
  EXPECT_EQ(code(), "00125");
  // A column without an order changes nothing; the order column again selects its order.
  rightClickHeading(*g, 3);
  EXPECT_EQ(db::ORDNUMBER(), 2);
  rightClickHeading(*g, 1);
  EXPECT_EQ(db::ORDNUMBER(), 1);
  EXPECT_EQ(g->nSzamKeres, 5);
  EXPECT_EQ(sorts, 2);
  // Without a controlling order nothing is found.
  db::DBSETORDER(0);
  EXPECT_FALSE(g->DefaultSearch(Value("12")));
}

}  // namespace
