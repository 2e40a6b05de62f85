// The drawn grid: construction and windows, binding, the data dispatcher per source, the
// skipper and row cache, preparation per field type, layout and row geometry, drawing on
// grabbed pixels, inserting, deleting and moving columns, settling and relations.

#include <QtGui/QImage>

#include "classlib/dataform/kvdatadialog.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/xbrowse/kvxcolcaption.h"
#include "classlib/xbrowse/kvxsearchwin.h"
#include "xbrowse_fixture.h"

using namespace xbrowsetest;
using platform::Args;

namespace {

Value pairs(std::initializer_list<std::pair<int, Value>> list) {
  Value a = Value::array();
  for (auto& [code, v] : list) a.items().push_back(Value::array({code, v}));
  return a;
}

std::vector<int> codes(const Value& pp) {
  std::vector<int> out;
  for (auto& p : pp.items()) out.push_back(int(p.items()[0].num()));
  return out;
}

}  // namespace

TEST_F(XBrowse, ConstructionCompletesThePresentationParametersInPlace) {
  kvXBrowse plain;
  EXPECT_EQ(codes(plain.presParams()), (std::vector<int>{15, 4, 2, 8, 6}));
  EXPECT_EQ(plain.colours(), (std::array<long, 6>{-53, -58, -32, -33, -22, -29}));
  EXPECT_TRUE(plain.LogicalAsCheckbox());
  EXPECT_EQ(plain.GetStable().items().size(), 1u);

  // The caller's array gains the missing pairs; the first of two equal codes counts; the
  // cursor colours without focus are taken out.
  Value pp = pairs({{2, Value(5)}, {150, Value(7)}, {2, Value(9)}});
  kvXBrowse given(nullptr, nullptr, {}, {}, pp);
  EXPECT_EQ(codes(pp), (std::vector<int>{2, 2, 15, 4, 8, 6}));
  EXPECT_EQ(given.colours()[1], 5);
  EXPECT_EQ(given.colours()[4], 7);
  EXPECT_TRUE(given.presParams().identical(pp));
}

TEST_F(XBrowse, CreateLaysOutStripBarsAndAreas) {
  auto g = grid({10, 20}, {300, 200});
  g->EnableSearch({Value(true)});
  g->Create();
  EXPECT_EQ(g->bodyPos(), (gui::Point{10, 47}));
  EXPECT_EQ(g->bodySize(), (gui::Size{300, 173}));
  // Towards the dialog the grid and its strip are one rectangle.
  EXPECT_EQ(g->currentPos(), (gui::Point{10, 20}));
  EXPECT_EQ(g->currentSize(), (gui::Size{300, 200}));
  ASSERT_TRUE(g->Searchwin());
  EXPECT_EQ(g->Searchwin()->currentPos(), (gui::Point{10, 20}));
  EXPECT_EQ(g->Searchwin()->currentSize(), (gui::Size{300, 26}));
  EXPECT_EQ(g->vScroll()->currentPos(), (gui::Point{283, 16}));
  EXPECT_EQ(g->vScroll()->currentSize(), (gui::Size{16, 155}));
  EXPECT_EQ(g->hScroll()->currentPos(), (gui::Point{1, 1}));
  EXPECT_EQ(g->hScroll()->currentSize(), (gui::Size{283, 16}));
  EXPECT_EQ(g->rightArea()->currentPos(), (gui::Point{1, 17}));
  EXPECT_EQ(g->rightArea()->currentSize(), (gui::Size{282, 155}));
  // Settings of creation time are fixed afterwards; Create and Destroy twice do nothing more.
  EXPECT_TRUE(g->EnableSearch({Value(false)}).logical());
  EXPECT_TRUE(g->EnableSearch().logical());
  g->Create();
  g->Destroy();
  g->Destroy();
  EXPECT_NE(g->Status(), 1);

  auto bare = grid({10, 20}, {300, 200});
  bare->VScroll({Value(false)});
  bare->HScroll({Value(false)});
  bare->Hide();
  bare->Create();
  EXPECT_EQ(bare->rightArea()->currentPos(), (gui::Point{1, 1}));
  EXPECT_EQ(bare->rightArea()->currentSize(), (gui::Size{298, 198}));
  EXPECT_FALSE(bare->Searchwin());
  EXPECT_FALSE(bare->isVisible());  // hidden before creation: stays hidden
}

TEST_F(XBrowse, BindingAnEmptyArrayGivesThePlaceholderRowInTheCallersArray) {
  auto g = grid();
  Value rows = Value::array();
  g->AddColumnA(Value::array({1, "Name", "C", 10, 0}));
  EXPECT_TRUE(g->Connect(rows).identical(rows));
  EXPECT_EQ(rows.items().size(), 1u);
  EXPECT_EQ(g->LastRec().num(), 1);
  EXPECT_TRUE(g->EOF_());
  EXPECT_TRUE(g->BOF_());
  EXPECT_TRUE((g->DataML(dml::GoTop)).identical(Value()));
  EXPECT_TRUE(g->EOF_());  // the placeholder keeps both flags after every call
  EXPECT_TRUE(g->DataML(dml::Append).logical());
  EXPECT_TRUE(g->BOF_());

  // A table source: the result is the one held before; 0, a negative number or a text
  // keep it.
  auto t = grid();
  const int area = openMeals();
  EXPECT_EQ(t->Connect(Value(area)).num(), 0);
  EXPECT_EQ(t->Connect(Value(-3)).num(), area);
  EXPECT_EQ(t->Connect(Value("x")).num(), area);
  EXPECT_EQ(t->Mode(), 1);
  EXPECT_EQ(t->Recno(Value(5)).num(), 1);  // no array: nothing assigned
  db::DBCLOSEAREA();
  EXPECT_EQ(t->Server().num(), 0);  // the closed area is dropped
  EXPECT_EQ(t->dbSelect(), 0);
}

// One row of the dispatcher table over an array of five rows.
struct ArrayCase {
  const char* what;
  long from;
  int op;
  Value x1;
  long recno;
  bool eof, bof;
};

TEST_F(XBrowse, ArrayDispatcherCases) {
  const ArrayCase cases[] = {
      {"skip past the end", 5, dml::Skip, Value(1), 6, true, false},
      {"skip far past the end", 3, dml::Skip, Value(5), 6, true, false},
      {"skip back from the first", 1, dml::Skip, Value(-1), 1, false, true},
      {"skip back past the first lands on it", 3, dml::Skip, Value(-5), 1, false, false},
      {"a text counts as one", 2, dml::Skip, Value("x"), 3, false, false},
      {"go to outside", 2, dml::GoTo, Value(9), 2, false, false},
      {"go to inside", 2, dml::GoTo, Value(4), 4, false, false},
      {"go top", 4, dml::GoTop, Value(), 1, false, false},
      {"go bottom", 1, dml::GoBottom, Value(), 5, false, false},
  };
  for (const auto& c : cases) {
    auto g = grid();
    Value rows = Value::array();
    for (int i = 1; i <= 5; ++i) rows.items().push_back(Value::array({i}));
    g->Connect(rows);
    g->Recno(Value(c.from));
    g->DataML(c.op, c.x1);
    EXPECT_EQ(g->Recno(), c.recno) << c.what;
    EXPECT_EQ(g->EOF_(), c.eof) << c.what;
    EXPECT_EQ(g->BOF_(), c.bof) << c.what;
  }
  auto g = grid();
  Value rows = Value::array({Value::array({1}), Value::array({2})});
  g->Connect(rows);
  EXPECT_TRUE((g->DataML(18)).identical(Value()));
  EXPECT_TRUE((g->DataML(0)).identical(Value()));
  EXPECT_EQ(g->DataML(dml::OrdNumber).num(), 0);
  EXPECT_EQ(g->DataML(dml::IndexKey).text(), "");
  EXPECT_FALSE(g->DataML(dml::Seek, Value("a")).logical());
  EXPECT_TRUE(g->DataML(dml::Lock).isNil());
  EXPECT_TRUE(g->DataML(dml::Struct).isNil());
  g->Recno(Value(2));
  g->DataML(dml::Skip, Value(1));
  g->DataML(dml::Skip, Value(0));
  EXPECT_TRUE(g->EOF_());  // a skip of 0 after the end keeps the end
  // An explicit source describes that source, whatever the grid is bound to.
  const int area = openMeals();
  EXPECT_EQ(g->DataML(dml::Struct, Value(area)).items().size(), 4u);
}

TEST_F(XBrowse, WorkAreaAndServerAnswerTheSameOperations) {
  const int area = openMeals("GRIDAREA");
  Value server = vexa2::OPENDBSERVER(Value(dir / "meals"));
  ASSERT_TRUE(server.isObject());
  auto onArea = grid(), onServer = grid();
  onArea->Connect(Value(area));
  onServer->Connect(server);
  struct Step {
    const char* what;
    int op;
    Value x1;
  };
  const Step steps[] = {{"top", dml::GoTop, Value()},       {"skip 10", dml::Skip, Value(10)},
                        {"back 3", dml::Skip, Value(-3)},   {"goto 250", dml::GoTo, Value(250)},
                        {"bottom", dml::GoBottom, Value()}, {"past the end", dml::Skip, Value(1)}};
  for (const auto& s : steps) {
    onArea->DataML(s.op, s.x1);
    onServer->DataML(s.op, s.x1);
    EXPECT_EQ(onArea->Recno(), onServer->Recno()) << s.what;
    EXPECT_EQ(onArea->EOF_(), onServer->EOF_()) << s.what;
    EXPECT_EQ(onArea->BOF_(), onServer->BOF_()) << s.what;
  }
  EXPECT_EQ(onArea->LastRec().num(), 300);
  EXPECT_EQ(onServer->LastRec().num(), 300);
  EXPECT_EQ(onArea->DataML(dml::Struct).items().size(), 4u);
  EXPECT_EQ(onServer->DataML(dml::Struct).items().size(), 4u);
  // The caller's selection stays as it was.
  db::DBSELECTAREA(0);
  const int other = db::SELECT();
  onArea->DataML(dml::GoTop);
  EXPECT_EQ(db::SELECT(), other);
  // A record lock through the grid is the lock of that very record.
  onArea->DataML(dml::GoTo, Value(7));
  EXPECT_TRUE(onArea->DataML(dml::Lock, Value(7)).logical());
  {
    db::AreaSelect sel(area);
    EXPECT_TRUE(vexa2::ISLOCKED(7));
    EXPECT_FALSE(vexa2::ISLOCKED(8));
  }
  // Another record is really locked, not taken as locked because record 7 is.
  EXPECT_TRUE(onArea->DataML(dml::Lock, Value(8)).logical());
  {
    db::AreaSelect sel(area);
    EXPECT_TRUE(vexa2::ISLOCKED(8));
  }
  onArea->DataML(dml::Unlock);
}

TEST_F(XBrowse, SkipperStopsAtBothEndsAndCountsTheRowsMoved) {
  const int area = openMeals();
  auto g = grid();
  g->Connect(Value(area));
  int bottoms = 0, tops = 0;
  g->hitBottomBlock({Value::block([&](const Args&) { return ++bottoms, Value(); })});
  g->hitTopBlock({Value::block([&](const Args&) { return ++tops, Value(); })});
  g->DataML(dml::GoTo, Value(299));
  EXPECT_EQ(g->DefSkipper(3), 1);
  EXPECT_EQ(g->Recno(), 300);
  EXPECT_EQ(bottoms, 1);
  g->DataML(dml::GoTo, Value(3));
  EXPECT_EQ(g->DefSkipper(-5), -2);
  EXPECT_EQ(g->Recno(), 1);
  EXPECT_EQ(tops, 1);
  EXPECT_EQ(g->DefSkipper(0), 0);
  // A skip block replaces the skipper.
  g->SkipBlock({Value::block([](const Args& a) { return Value(a[0].num() * 2); })});
  EXPECT_EQ(g->DefSkipper(4), 8);
}

TEST_F(XBrowse, PreparationFollowsTheFieldTypes) {
  const int area = openMeals();
  auto g = grid();
  Value cols = g->AddColumnDB();  // every field of the bound work area
  ASSERT_EQ(cols.items().size(), 4u);
  EXPECT_EQ(g->Mode(), 1);
  EXPECT_EQ(g->dbSelect(), area);
  g->Create();
  struct Expect {
    int col;
    const char* type;
    const char* picture;
    int display;
  };
  for (const auto& e : {Expect{1, "C", "@K XXXXXXXXXXXXXXXXXXXX", 0}, Expect{2, "N", "@K 99999.99", 0},
                        Expect{3, "L", "L", 1}, Expect{4, "D", "@D", 0}}) {
    auto c = col(*g, e.col);
    EXPECT_EQ(c->vygType().textOr(), e.type) << e.col;
    EXPECT_EQ(c->Picture().textOr(), e.picture) << e.col;
    EXPECT_EQ(c->DisplayType(), e.display) << e.col;
  }
  // A missing field leaves its column without type; an array column over a structure row.
  auto h = grid();
  h->AddColumnDB(Value::array({Value::array({"Nope", "MISSING", Value(), 5})}));
  h->Create();
  EXPECT_EQ(col(*h, 1)->sourceType(), "");
  EXPECT_EQ(text(*h, 1, 1), "");
}

TEST_F(XBrowse, TheDataImageLaysRowsFromTheTopAndReadsOnlyThem) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = grid();
  g->AddColumnDB(Value::array({Value::array({"Név;Vezeték", "NAME", Value(), 12}),
                               Value::array({"Összeg", "AMOUNT", Value(), Value(), "Összesen"}), "PAID"}));
  g->Create();
  ASSERT_EQ(g->buildState(), 2);
  const int h = int(g->rightCanvas()->DataArea()->currentSize().h);
  const int ich = g->innerCellHeight();
  EXPECT_EQ(g->CellHeight(), 1 + ich + 6);
  EXPECT_EQ(g->rowCount(), (h - 1) / g->CellHeight());
  for (int k = 1; k <= g->rowCount(); ++k)
    EXPECT_EQ(g->yPos()[std::size_t(k - 1)], h - 1 - 1 - ich - (k - 1) * g->CellHeight());
  EXPECT_EQ(g->MaxRow(), g->rowCount());
  EXPECT_EQ(key(*g, 1), 1);
  EXPECT_EQ(text(*g, 2, 1), "Name 002            ");
  EXPECT_EQ(text(*g, 3, 2), "    4.50");
  EXPECT_TRUE((g->rowData2().items()[2].items()[3]).identical(Value(true)));
  {
    db::AreaSelect sel(area);
    EXPECT_EQ(db::RECNO(), 1);  // back on the cursor row's record
  }
  // Headings of two lines and a footing give the canvases their heights; the columns stand
  // one pixel apart from x 0 and the last one takes the rest of the width.
  EXPECT_GT(g->headHeight(), g->footHeight());
  EXPECT_GT(g->footHeight(), 0);
  EXPECT_EQ(col(*g, 1)->currentPos().x, 0);
  EXPECT_EQ(col(*g, 2)->currentPos().x, col(*g, 1)->colWidth() + 1);
  EXPECT_EQ(col(*g, 3)->currentPos().x + col(*g, 3)->colWidth(), g->rightArea()->currentSize().w);
  EXPECT_EQ(col(*g, 1)->Header()->lines(), (std::vector<std::string>{"Név", "Vezeték"}));
}

TEST_F(XBrowse, AShortTableEmptiesTheRowsBelowItsLastRecord) {
  testutil::TempDir small;
  makeMeals(small, 3, "few");
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, small / "few.dbf", "FEW", true));
  auto g = grid();
  g->AddColumnDB(Value::array({"NAME"}));
  g->Create();
  EXPECT_EQ(g->MaxRow(), 3);
  EXPECT_EQ(key(*g, 4), 0);
  EXPECT_EQ(text(*g, 4, 1), "");
  EXPECT_TRUE(g->cellColors().items()[3].items()[1].isNil());
}

TEST_F(XBrowse, FrozenColumnsStandOnTheLeftAndWideOnesAreBuiltAfterTheFirstPaint) {
  openMeals();
  auto g = grid({10, 10}, {300, 200});
  g->Freeze({Value(1)});
  for (int i = 0; i < 6; ++i) g->AddColumnDB(Value::array({Value::array({"Name", "NAME", Value(), 20})}));
  g->Create();
  EXPECT_EQ(g->freezeCount(), 1);
  const double leftWidth = col(*g, 1)->colWidth() + 1;
  EXPECT_EQ(g->leftArea()->currentSize().w, leftWidth);
  EXPECT_EQ(g->rightArea()->currentPos().x, 1 + leftWidth + 1 - 1);
  EXPECT_EQ(col(*g, 2)->currentPos().x, 0);
  EXPECT_EQ(col(*g, 2)->canvas(), g->rightCanvas());
  ASSERT_GT(g->deferredFrom(), 0);  // the columns past the right edge wait
  EXPECT_NE(col(*g, 6)->Status(), 1);
  EXPECT_EQ(text(*g, 1, 6), "");
  paint(*g);
  EXPECT_EQ(g->buildState(), 3);
  EXPECT_EQ(g->deferredFrom(), 0);
  EXPECT_EQ(col(*g, 6)->Status(), 1);
  EXPECT_EQ(text(*g, 1, 6), "Name 001            ");
  EXPECT_EQ(col(*g, 6)->currentPos().x, col(*g, 5)->currentPos().x + col(*g, 5)->colWidth() + 1);
}

TEST_F(XBrowse, FitColumnsSpreadsSpareWidthButNeverShrinks) {
  struct Case {
    std::vector<double> widths;
    double width;
    std::vector<double> expectWidths, expectX;
  };
  const Case cases[] = {
      {{50, 30}, 160, {98, 61}, {0, 99}},
      {{100, 80}, 150, {100, 80}, {0, 101}},
      {{30, 30, 30}, 100, {32, 32, 34}, {0, 33, 66}},
      {{33, 33, 33}, 100, {33, 33, 33}, {0, 34, 68}},
  };
  for (const auto& c : cases) {
    Value rows = Value::array({Value::array({"a", "b", "c"})});
    auto g = grid();
    g->EnableAutoFit({Value(false)});
    for (std::size_t i = 0; i < c.widths.size(); ++i)
      g->AddColumnA(Value::array({int(i + 1), "H", "C", 1, 0, Value::array({c.widths[i] - 4, 14})}));
    g->Connect(rows);
    g->Create();
    double x = 0;
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      col(*g, int(i + 1))->setSize(Value::array({c.widths[i], 100}));
      col(*g, int(i + 1))->setPos(Value::array({x, 0}));
      x += c.widths[i] + 1;
    }
    g->FitColumns(c.width, 1, int(c.widths.size()));
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      EXPECT_EQ(col(*g, int(i + 1))->colWidth(), c.expectWidths[i]) << c.width << " col " << i + 1;
      EXPECT_EQ(col(*g, int(i + 1))->currentPos().x, c.expectX[i]) << c.width << " col " << i + 1;
    }
  }
}

TEST_F(XBrowse, ArrayGridsReadTheCallersRowsAndFollowANewArray) {
  Value rows = Value::array();
  for (int i = 1; i <= 250; ++i) rows.items().push_back(Value::array({"Row " + std::to_string(i), double(i)}));
  auto g = grid();
  Value defs = Value::array({1, "Számla", "C", 15, 0});
  g->AddColumnA(defs);
  EXPECT_EQ(defs.items().size(), 6u);  // the length is appended as the width
  g->AddColumnA(Value::array({Value::array({2, "N", "N", 5, 0, 6})}));
  g->Connect(rows);
  g->Create();
  EXPECT_EQ(text(*g, 2, 1), "Row 2          ");
  g->Recno(Value(25));
  EXPECT_EQ(g->posBlock().eval().num(), 100);
  g->goPosBlock().eval(Args{Value(500)});
  EXPECT_EQ(g->Recno(), 125);
  // The value block follows the grid's row and array; it writes too.
  const Value block = col(*g, 2)->Fieldblock();
  g->Recno(Value(3));
  EXPECT_EQ(block.eval(Args{Value(), Value()}).num(), 3);
  block.eval(Args{Value(33), Value()});
  EXPECT_EQ(rows.items()[2].items()[1].num(), 33);
  Value other = Value::array({Value::array({"Other", 1.0})});
  g->Data(other);
  g->Recno(Value(1));
  EXPECT_EQ(block.eval(Args{Value(), Value()}).num(), 1);
  EXPECT_EQ(text(*g, 1, 1), "Other          ");
}

TEST_F(XBrowse, DrawingPaintsHeadingsCellsCursorAndFooting) {
  openMeals();
  db::DBGOTOP();
  auto g = grid();
  g->AddColumnDB(Value::array({Value::array({"Név", "NAME", Value(), 12}),
                               Value::array({"Összeg", "AMOUNT", Value(), Value(), "Összesen"})}));
  g->SetColorBG({Value(7)});  // yellow cells
  g->Create();
  paint(*g);
  g->SetFootCaption(Value(1), Value("Total:"));
  EXPECT_EQ(col(*g, 1)->Footer()->lines(), (std::vector<std::string>{"Total:"}));
  g->SetFootCaption(Value(9), Value("ignored"));
  const QImage data = g->rightCanvas()->DataArea()->widget()->grab().toImage();
  const auto& ys = g->yPos();
  const int cx = int(col(*g, 1)->currentPos().x + col(*g, 1)->colWidth() - 3);
  // Row 1, column 1 is the cursor (no focus: the no-focus colours); row 2 is yellow.
  EXPECT_NE(pixel(data, cx, ys[0] + 2), QColor(255, 255, 0));
  EXPECT_EQ(pixel(data, cx, ys[1] + 2), QColor(255, 255, 0));
  // Text ink in the second row's band.
  int dark = 0;
  for (int x = 3; x < 60; ++x)
    for (int y = ys[1]; y < ys[1] + g->innerCellHeight(); ++y)
      if (pixel(data, x, y).lightness() < 100) ++dark;
  EXPECT_GT(dark, 10);
  // The heading is framed: black outline at the bottom of the cell's left edge.
  const QImage head = g->rightCanvas()->HeadArea()->widget()->grab().toImage();
  EXPECT_EQ(pixel(head, int(col(*g, 1)->currentPos().x), 3), QColor(0, 0, 0));
  // The cursor moves with rowPos on a drawn grid; rows past the data are refused.
  EXPECT_EQ(g->rowPos({Value(3)}).num(), 1);
  const QImage moved = g->rightCanvas()->DataArea()->widget()->grab().toImage();
  EXPECT_EQ(pixel(moved, cx, ys[0] + 2), QColor(255, 255, 0));
  EXPECT_NE(pixel(moved, cx, ys[2] + 2), QColor(255, 255, 0));
  EXPECT_EQ(g->rowPos({Value(500)}).num(), 3);
}

TEST_F(XBrowse, InsertDeleteAndMoveKeepTheLayoutAndTheCache) {
  openMeals();
  db::DBGOTOP();
  auto g = grid({10, 10}, {500, 300});
  g->EnableAutoFit({Value(false)});
  g->AddColumnDB(Value::array({Value::array({"A", "NAME", Value(), 8}), Value::array({"B", "AMOUNT", Value(), 8}),
                               Value::array({"C", "DAY", Value(), 10})}));
  g->Create();
  paint(*g);
  auto xOf = [&](int i) { return col(*g, i)->currentPos().x; };
  auto gapsOk = [&] {
    for (int i = 2; i <= g->colCount(); ++i)
      if (xOf(i) != xOf(i - 1) + col(*g, i - 1)->colWidth() + 1) return false;
    return xOf(1) == 0;
  };
  // Insert before column 2.
  Value inserted = g->InsColumn(Value(2), Value("PAID"), Value(), Value("P"));
  ASSERT_TRUE(inserted.isObject());
  EXPECT_EQ(g->colCount(), 4);
  EXPECT_TRUE(gapsOk());
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(col(*g, i)->colPos().num(), i);
  EXPECT_TRUE((g->rowData2().items()[2].items()[2]).identical(Value(true)));
  EXPECT_EQ(text(*g, 1, 3), "    1.50");
  // Move column 2 to 4: the cache follows without reading.
  const Value before = g->rowData().items()[0];
  g->MoveColumn(2, 4);
  EXPECT_EQ(col(*g, 4)->FieldName(), "PAID");
  EXPECT_TRUE(gapsOk());
  EXPECT_EQ(text(*g, 1, 2), "    1.50");
  EXPECT_TRUE((g->rowData2().items()[2].items()[4]).identical(Value(true)));
  // Delete column 1: the others close up from x 0.
  g->DelColumn(Value(1));
  EXPECT_EQ(g->colCount(), 3);
  EXPECT_EQ(col(*g, 1)->FieldName(), "AMOUNT");
  EXPECT_TRUE(gapsOk());
  EXPECT_EQ(text(*g, 1, 1), "    1.50");
  // Out of range: nothing; without a position: back to unbuilt with no columns.
  g->DelColumn(Value(9));
  EXPECT_EQ(g->colCount(), 3);
  g->DelColumn();
  EXPECT_EQ(g->buildState(), 0);
  EXPECT_TRUE(g->GetColumn().items().empty());
}

TEST_F(XBrowse, StableBlocksRelationsAndDeferredCalls) {
  auto g = grid();
  std::vector<std::string> ran;
  g->StableBlock({Value::block([&](const Args&) { return ran.push_back("own"), Value(); })});
  g->AddStableBlock(Value("x"), Value::block([&](const Args&) { return ran.push_back("x"), Value(); }));
  g->InsStableBlock(Value("y"), Value::block([&](const Args&) { return ran.push_back("y"), Value(); }), Value("X"));
  g->StableIntern();
  EXPECT_EQ(ran, (std::vector<std::string>{"own", "y", "x"}));
  EXPECT_TRUE(g->DelStableBlock(Value("X")));
  EXPECT_FALSE(g->DelStableBlock(Value("x")));
  EXPECT_FALSE(g->DelStableBlock(Value("")));

  // Relations refresh each child once per settled move and are numbered from "1" again.
  auto child = std::make_shared<kvXBrowse>();
  g->SetBrowseRelation(Value(child));
  g->SetBrowseRelation(Value(child));
  EXPECT_EQ(g->GetStable().items().size(), 4u);
  EXPECT_EQ(g->GetStable().items()[3].items()[0].text(), "2");
  g->StableIntern();  // a child without a window returns at once
  g->ClearBrowseRelation();
  EXPECT_EQ(g->GetStable().items().size(), 2u);
  g->SetBrowseRelation(Value(child));
  EXPECT_EQ(g->GetStable().items()[2].items()[0].text(), "1");

  // A deferred call may queue another; both run in one pass.
  g->Create();
  std::vector<int> calls;
  g->AddCallStack(Value::block([&](const Args&) {
    calls.push_back(1);
    g->AddCallStack(Value::block([&](const Args&) { return calls.push_back(2), Value(); }));
    return Value();
  }));
  g->RunCallStack();
  gui::harness::runUntilIdle();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(XBrowse, RefreshFollowsChangedData) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = grid();
  g->AddColumnDB(Value::array({"NAME"}));
  g->Create();
  paint(*g);
  {
    db::AreaSelect sel(area);
    db::DBGOTO(2);
    db::DBRLOCK(2);
    db::fieldPutByName("NAME", Value("Changed"));
    db::DBRUNLOCK(2);
    db::DBGOTO(1);
  }
  g->RefreshAll();
  EXPECT_TRUE(g->stable());
  EXPECT_EQ(text(*g, 2, 1), "Changed             ");
  // A refresh while the grid has nothing to show reads nothing and stays unsettled.
  g->Server(Value(), true);
  g->RefreshAll();
  EXPECT_FALSE(g->stable());
}

TEST_F(XBrowse, AGridOnADataDialogTakesOverTheNotificationsOfTheirSharedArea) {
  const int area = openMeals();
  auto dlg = std::make_shared<vexa2::kvDataDialog>(gui::AppDesktop(), nullptr, gui::Point{60, 60},
                                                   gui::Size{520, 400});
  dlg->create();
  dlg->Connect(Value(area));
  auto isClient = [&] {
    const auto& clients = db::Workspace::current().area(area)->clients();
    return std::find(clients.begin(), clients.end(), static_cast<db::NotifyClient*>(dlg.get())) != clients.end();
  };
  ASSERT_TRUE(isClient());
  auto g = std::make_shared<kvXBrowse>(dlg->drawingArea(), nullptr, gui::Point{5, 5}, gui::Size{300, 200});
  g->Create();
  g->Connect(Value(area));
  ASSERT_TRUE(g->GetParent());
  EXPECT_EQ(g->GetParent()->className(), "kvDataDialog");
  EXPECT_EQ(g->GetParent()->send("dbSelect").numOr(), area);
  EXPECT_FALSE(isClient());
  // Another source changes nothing.
  dlg->Connect(Value(area));
  ASSERT_TRUE(isClient());
  testutil::TempDir other;
  makeMeals(other, 2, "other");
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, other / "other.dbf", "OTHER", true));
  g->Connect(Value(db::SELECT()));
  EXPECT_TRUE(isClient());
  dlg->destroy();
}

TEST_F(XBrowse, ColourSettersFollowOnlyTheColumnsStillShowingTheGridsColour) {
  Value rows = Value::array({Value::array({"a", "b", "c"})});
  auto g = grid();
  g->AddColumnA(Value::array({Value::array({1, "A", "C", 1, 0}), Value::array({2, "B", "C", 1, 0}),
                              Value::array({3, "C", "C", 1, 0})}));
  EXPECT_EQ(g->SetColorBG({Value(7)}).num(), -53);  // before creation: only the grid's
  col(*g, 3)->setColorBG({Value(3)});
  g->Connect(rows);
  g->Create();
  EXPECT_EQ(g->SetColorBG({Value(5), Value(false)}).num(), 7);
  EXPECT_EQ(col(*g, 1)->setColorBG().num(), 5);
  EXPECT_EQ(col(*g, 2)->setColorBG().num(), 5);
  EXPECT_EQ(col(*g, 3)->setColorBG().num(), 3);
  g->SetColorFG({Value(2)});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(col(*g, i)->setColorFG().num(), 2);
  EXPECT_EQ(g->SetFontCompoundName(""), g->fontName());
  EXPECT_EQ(g->CursorMode({Value("3")}).num(), 2);
  EXPECT_EQ(g->CursorMode().num(), 2);
}

TEST_F(XBrowse, TheWindowsOwnFirstPaintBuildsAndDrawsTheGrid) {
  openMeals();
  db::DBGOTOP();
  auto g = grid();
  g->AddColumnDB(Value::array({"NAME"}));
  g->Create();
  EXPECT_EQ(g->showState(), 1);
  EXPECT_EQ(g->buildState(), 2);
  gui::harness::runUntilIdle(300);
  EXPECT_EQ(g->showState(), 3);
  EXPECT_EQ(g->buildState(), 3);
  // The deferred calls and refresh requests come through the queue the same way.
  gui::PostAppEvent(vexa2::xgrid::xev::Refresh, Value(), Value(), g);
  gui::harness::runUntilIdle();
  EXPECT_TRUE(g->stable());
}

TEST_F(XBrowse, DefaultValuesFillTheCurrentRowAndThePositionFollowsTheSource) {
  Value rows = Value::array({Value::array({"a", 1.0}), Value::array({"b", 2.0})});
  auto g = grid();
  Value cols = g->AddColumnA(Value::array({Value::array({1, "T", "C", 5, 0}), Value::array({2, "N", "N", 5, 0})}));
  g->Connect(rows);
  g->Create();
  auto first = col(*g, 1), second = col(*g, 2);
  first->DefaultBlock({Value::block([](const Args&) { return Value("new"); })});
  second->DefaultBlock({Value::block([](const Args&) { return Value(); })});  // NIL writes nothing
  g->Recno(Value(2));
  g->SetDefaultValues();
  EXPECT_EQ(rows.items()[1].items()[0].text(), "new");
  EXPECT_EQ(rows.items()[1].items()[1].num(), 2);
  rows.items()[1].items()[0] = Value("typed");
  g->SetDefaultValues(Value(first));  // the edited column keeps what was typed
  EXPECT_EQ(rows.items()[1].items()[0].text(), "typed");

  // A work area standing in its middle is about half way on the 0 to 1000 scale.
  const int area = openMeals();
  auto t = grid();
  t->Connect(Value(area));
  {
    db::AreaSelect sel(area);
    db::DBGOTO(150);
  }
  EXPECT_NEAR(t->posBlock().eval().num(), 500, 5);
  EXPECT_EQ(t->phyPosBlock().eval().num(), 150);
  t->goPosBlock().eval(Args{Value(1000)});
  EXPECT_EQ(t->Recno(), 300);
}

TEST_F(XBrowse, AColumnAddedToABuiltGridStandsAtTheRightEndAndRebuildStartsOver) {
  openMeals();
  db::DBGOTOP();
  auto g = grid();
  g->EnableAutoFit({Value(false)});
  g->AddColumnDB(Value::array({Value::array({"Name", "NAME", Value(), 10})}));
  g->Create();
  paint(*g);
  const double canvasWidth = g->rightCanvas()->XSize().num();
  const int rows = g->rowCount();
  // Same heights: one pixel after the last column, the canvas wider by the width and gap,
  // every cached row one element longer, filled by the refresh.
  Value added = g->AddColumnDB(Value::array({Value::array({"Sum", "AMOUNT", Value(), 8})}));
  auto c2 = col(*g, 2);
  EXPECT_EQ(g->colCount(), 2);
  EXPECT_EQ(c2->currentPos().x, col(*g, 1)->colWidth() + 1);
  EXPECT_EQ(g->rightCanvas()->XSize().num(), canvasWidth + c2->colWidth() + 1);
  EXPECT_EQ(g->rowData().items()[0].items().size(), 3u);
  EXPECT_EQ(text(*g, 1, 2), "    1.50");
  EXPECT_EQ(g->rowCount(), rows);
  // A taller heading: every heading grows and fewer rows may fit.
  const int head = g->headHeight();
  g->AddColumnDB(Value::array({Value::array({"Two;lines", "DAY", Value(), 10})}));
  EXPECT_GT(g->headHeight(), head);
  EXPECT_EQ(col(*g, 1)->Header()->currentSize().h, g->headHeight());
  EXPECT_LE(g->rowCount(), rows);
  EXPECT_EQ(g->rowData().items()[0].items().size(), 4u);

  // Rebuild: the cursor back to row 1, column 1, the columns measured and made again.
  g->rowPos({Value(4)});
  g->colPos({Value(3)});
  g->ReBuild();
  EXPECT_EQ(g->rowPos().num(), 1);
  EXPECT_EQ(g->colPos().num(), 1);
  EXPECT_EQ(g->hScroll()->getData(), 0);
  EXPECT_EQ(col(*g, 3)->Status(), 1);
  paint(*g);
  EXPECT_EQ(g->buildState(), 3);
}

TEST_F(XBrowse, CursorModesAndNarrowRefreshes) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = grid();
  g->AddColumnDB(Value::array({Value::array({"A", "NAME", Value(), 10}), Value::array({"B", "AMOUNT", Value(), 8})}));
  g->SetColorBG({Value(7)});
  g->Create();
  // Before the first paint nothing is drawn, not even the frames.
  const QImage unpainted = g->rightCanvas()->DataArea()->widget()->grab().toImage();
  EXPECT_NE(pixel(unpainted, 5, g->yPos()[1] + 2), QColor(255, 255, 0));
  paint(*g);
  auto shot = [&] { return g->rightCanvas()->DataArea()->widget()->grab().toImage(); };
  const int y1 = g->yPos()[0] + 2;
  const int x2 = int(col(*g, 2)->currentPos().x + 3);
  EXPECT_EQ(pixel(shot(), x2, y1), QColor(255, 255, 0));  // cell cursor: column 1 only
  g->CursorMode({Value(3)});
  g->HiLite();
  EXPECT_NE(pixel(shot(), x2, y1), QColor(255, 255, 0));  // row cursor: the whole row
  g->DeHilite();
  EXPECT_EQ(pixel(shot(), x2, y1), QColor(255, 255, 0));

  // RefreshCurrent writes the source's current record into the row; RefreshCell reads the
  // row's own record and leaves the source where it stood.
  {
    db::AreaSelect sel(area);
    db::DBGOTO(10);
  }
  g->RefreshCurrent(Value(2));
  EXPECT_EQ(key(*g, 2), 10);
  EXPECT_EQ(text(*g, 2, 1), "Name 010            ");
  {
    db::AreaSelect sel(area);
    db::DBGOTO(3);
    db::DBRLOCK(3);
    db::fieldPutByName("AMOUNT", Value(99.0));
    db::DBRUNLOCK(3);
    db::DBGOTO(5);
  }
  g->RefreshCell(Value::array({3, 2}), Value(false));
  EXPECT_EQ(text(*g, 3, 2), "   99.00");
  EXPECT_EQ(g->Recno(), 5);
  // The whole refresh reads from the current record down, with the cursor on row 1.
  g->RefreshAll();
  EXPECT_EQ(key(*g, 1), 5);
  g->CheckAppendPos(Value::array({7, 2}), Value(120));
  EXPECT_EQ(key(*g, 7), 11);  // a row with a record keeps it
}

TEST_F(XBrowse, AnEmptyTableShowsAnEmptyGrid) {
  testutil::TempDir empty;
  makeMeals(empty, 0, "none");
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, empty / "none.dbf", "NONE", true));
  auto g = grid();
  g->AddColumnDB(Value::array({"NAME", "PAID"}));
  g->Create();
  paint(*g);
  EXPECT_EQ(g->MaxRow(), 0);
  for (int r = 1; r <= g->rowCount(); ++r) EXPECT_EQ(key(*g, r), 0);
  g->RefreshAll();
  EXPECT_EQ(g->rowPos().num(), 1);
  EXPECT_TRUE(g->stable());
}

TEST_F(XBrowse, TheGridAnswersByName) {
  Value rows = Value::array({Value::array({"a"}), Value::array({"b"})});
  auto g = grid();
  platform::Object& o = *g;
  o.send("AddColumnA", {Value::array({1, "T", "C", 3, 0})});
  EXPECT_TRUE(o.send("Connect", {rows}).identical(rows));
  EXPECT_TRUE(o.isDerivedFrom("kvXBrowse"));
  EXPECT_TRUE(o.send("SetData").identical(Value(g)));
  o.send("Create");
  EXPECT_EQ(o.send("colCount").num(), 1);
  EXPECT_EQ(o.send("LastRec").num(), 2);
  EXPECT_TRUE(o.send("SetFootCaption", {Value(1), Value("x")}).identical(Value(g)));
}
