// The drawn grid's column: construction, binding and placement, sizing and preparation
// against a table, a data server and an array.

#include <cmath>

#include "classlib/dbserver/baseserver.h"
#include "classlib/xbrowse/kvxcolcaption.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/testdir.h"
#include "platform/text/picture.h"
#include "platform/time/dates.h"
#include "xgrid_fixture.h"

using namespace vexa2::xgrid;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;
using xgridtest::XGrid;

namespace {

// A column whose measured sizes a test may set, as the grid's sizing would.
class TestColumn : public kvXColumn {
 public:
  using kvXColumn::kvXColumn;
  // Create takes its heading height from this field, so a test that sets it can place a heading
  // cell without measuring text through CalcHeadFootSize first.
  void headHeight(double h) { aHeadSize.h = h; }
  void footHeight(double h) { aFootSize.h = h; }
  // Passes the argument straight to CalcWidth, so a test can give a character count or a size pair
  // without a table behind the column. The captions must have been sized before if they are to
  // widen the cell.
  kvXColumn& calcWidth(const Value& arg) { return CalcWidth(arg); }
  const Value& defaultValue() const { return uDefValue; }
};

// A data server that reports itself as one over an outside database (type 3).
class OutsideServer : public vexa2::kvBaseServer {
  PLATFORM_CLASS();

 public:
  // Read through dbType(). The picture test starts with 3 and later sets 1 on the same object, to
  // show that an "A" field then becomes an ordinary editable one.
  int type = 3;
  int area = 0;
  bool IsLocked() override { return true; }
  int dbType() const override { return type; }
  int dbSelect() const override { return area; }
  void setStruct(Value s) { aStruct = std::move(s); }
  // The answer names the position it was asked for, so position 2 gives "value of 2". It is not
  // blank, which lets a test tell that a column's link really went through the server.
  Value Fieldget(const Value& field) override { return Value("value of " + std::to_string(int(field.numOr()))); }
};

// The element order is that of a table structure: name, type, length, decimals. The column reads
// its heading, type and width from these places, so the order must not change.
Value row(const char* name, const char* type, int length, int decimals = 0) {
  return Value::array({name, type, length, decimals});
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

}  // namespace

const platform::ClassInfo& OutsideServer::staticClassInfo() {
  // The static reference is initialised on the first call and reused afterwards. The base's class
  // info is an argument of that initialiser, so it is obtained before this class is registered.
  static const platform::ClassInfo& info =
      platform::ClassDef("xgOutsideServer", {&vexa2::kvBaseServer::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------------------------------
// construction

TEST(XColumnInit, ANewColumnStartsInFieldModeAsAText) {
  // A missing heading reads as nil while a missing reference string reads as an empty text, so
  // callers have to test the two differently.
  kvXColumn c;
  EXPECT_EQ(c.mode(), 1);
  EXPECT_EQ(c.Type().num(), 4);
  EXPECT_EQ(c.DisplayType(), 0);
  EXPECT_TRUE(c.HeadString().isNil());
  EXPECT_EQ(c.ReferenceString().text(), "");
  EXPECT_TRUE(c.BMP_Squared().logical());
  EXPECT_EQ(c.aCellProp.items().size(), 2u);
  EXPECT_EQ(c.headSize(), (gui::Size{0, 0}));

  // A block given in the field's place becomes the data link itself, not a wrapped copy, which is
  // why identity is checked. No field belongs to it, so the position stays 0.
  auto block = Value::block([](const Args&) { return Value(1); });
  kvXColumn coded(Value(), block);
  EXPECT_TRUE(coded.dataLink().identical(block));
  EXPECT_EQ(coded.FieldPos().num(), 0);

  // The width argument by its kind.
  EXPECT_EQ(kvXColumn(Value(), Value(), Value(), Value(), Value(12)).CharCount().num(), 12);
  // The same constructor argument has two meanings: a number is stored as the character count, a
  // text as the reference string whose width is measured.
  EXPECT_EQ(kvXColumn(Value(), Value(), Value(), Value(), Value("WWW")).ReferenceString().text(), "WWW");
}

TEST(XColumnInit, AStructureRowAsHeadingMakesAnArrayColumnWithItsEmptyValue) {
  struct Case {
    Value row;
    Value empty;
    int decimals;
  };
  // The expected empty value follows the row's type: a zero for N, an empty date for D, false for
  // L, and for C as many blanks as the length, 20 here.
  for (const Case& c : {Case{row("PRICE", "N", 10, 2), Value(0), 2}, {row("QTY", "N", 5), Value(0), 0},
                        {row("DAY", "D", 8), Value(platform::Date()), 0}, {row("PAID", "L", 1), Value(false), 0},
                        {row("NAME", "C", 20), Value(repeat(' ', 20)), 0}}) {
    // The last argument, 5, is a data source passed on purpose. A structure row as heading
    // switches the column to mode 2, and both dbSelect and connection must then read 0 instead of
    // 5.
    TestColumn col(Value(), Value(1), c.row, Value(), Value(), Value(5));
    const std::string name = c.row.items()[0].text();
    EXPECT_EQ(col.HeadString().text(), name);
    EXPECT_EQ(col.mode(), 2) << name;
    EXPECT_EQ(col.dbSelect().num(), 0) << name;
    EXPECT_EQ(col.connection().num(), 0) << name;  // the source argument is ignored
    EXPECT_TRUE(col.defaultValue().identical(c.empty)) << name;
    // The decimals are checked apart from the value, and just for numbers: PRICE must carry the 2
    // from its row along with its zero, QTY none.
    if (c.empty.isNumber()) {
      EXPECT_EQ(col.defaultValue().numDecimals(), c.decimals) << name;
    }
  }
}

TEST(XColumnInit, TheColumnTypeGivesTheDisplayTypeOnlyBeforeCreate) {
  // Types 1 and 3 share display type 2, type 2 gives 3, and the others tried here, a text
  // included, give 0. The first pair is spelled out so that the compiler can deduce the element
  // type for the braced ones after it.
  for (auto [type, display] : {std::pair{Value(1), 2}, {Value(3), 2}, {Value(2), 3}, {Value(4), 0}, {Value(7), 0},
                               {Value("icon"), 0}})
    EXPECT_EQ(kvXColumn(type).DisplayType(), display) << type.type();
  EXPECT_EQ(kvXColumn(Value("icon")).Type().num(), 4);
  kvXColumn c(Value(4));
  // The setter answers the value held before the call: 4 on this call, then 2 on the next one. The
  // display type changes along with the type, without any preparation in between.
  EXPECT_EQ(c.Type({Value(2)}).num(), 4);
  EXPECT_EQ(c.DisplayType(), 3);
  EXPECT_EQ(c.Type({Value("x")}).num(), 2);
}

TEST_F(XGrid, CreatePlacesTheColumnAndMakesItsCells) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(20, 16);

  auto col = std::make_shared<TestColumn>(Value(), Value(1), Value("Name"));
  // The cell width leaves out the column's margins: Create adds 4, so 60 here makes a column 64
  // wide.
  col->CellWidth({Value(60)});
  col->headHeight(20);
  col->FootColorFG({Value(3)});
  col->HeadColorBG({Value(2)});
  col->Browse({Value(grid)});
  col->setFontCompoundName(Value("8.Arial"));
  gui::Size size{0, 200};
  // The size goes in and out. A width of 0 asks for the column's own, 60 + 4 = 64. The height
  // comes back less the heading, which shares one pixel row with the strip: 200 - 20 + 1 = 181.
  // The column itself still reports the full 200.
  col->Create(canvas, Value(), {10, 0}, size);
  EXPECT_EQ(col->currentSize(), (gui::Size{64, 200}));
  EXPECT_EQ(size, (gui::Size{64, 181}));
  ASSERT_TRUE(col->Header());
  EXPECT_EQ(col->Header()->currentPos(), (gui::Point{10, 181}));
  EXPECT_EQ(col->Header()->currentSize(), (gui::Size{64, 20}));
  EXPECT_EQ(col->Header()->area(), canvas->HeadArea());
  EXPECT_EQ(col->Header()->setColorBG().num(), 2);
  EXPECT_FALSE(col->Footer());  // no footing text: no footing cell
  EXPECT_EQ(col->area(), canvas->DataArea());
  EXPECT_TRUE(col->Font());
  EXPECT_EQ(col->CellWidth({Value(80)}).num(), 60);  // refused once created
  EXPECT_EQ(col->CellWidth().num(), 60);

  // A second Create makes no second pair of cells.
  auto header = col->Header();
  col->Create(canvas, Value(), {10, 0}, size);
  EXPECT_EQ(col->Header(), header);

  // An empty footing still makes a cell; its colours are the footing's own.
  auto footed = std::make_shared<TestColumn>(Value(), Value(1), Value(), Value(""));
  footed->FootColorFG({Value(3)});
  footed->footHeight(16);
  // A width that is not 0 is kept, so 50 comes back as 50. The footing takes its whole height off,
  // with no shared pixel row as at the heading: 200 - 16 = 184.
  gui::Size fsize{50, 200};
  footed->Create(canvas, Value(), {80, 0}, fsize);
  ASSERT_TRUE(footed->Footer());
  EXPECT_FALSE(footed->Header());
  EXPECT_EQ(fsize, (gui::Size{50, 184}));
  EXPECT_EQ(footed->Footer()->setColorFG().num(), 3);
  EXPECT_EQ(footed->Footer()->setColorBG().num(), -53);  // the cell's own default

  // SetParent moves the column and its cells to another canvas's areas.
  auto other = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  other->create();
  col->SetParent(other);
  footed->SetParent(other);
  EXPECT_EQ(col->Header()->area(), other->HeadArea());
  EXPECT_EQ(col->area(), other->DataArea());
  EXPECT_EQ(footed->Footer()->area(), other->FootArea());
  EXPECT_EQ(col->XCanvas().object(), other);
}

// ---------------------------------------------------------------------------------------
// binding, placement, cell types

class XColumnTable : public XGrid {
 protected:
  // The base fixture has to run first, because the grid it makes receives the table's work area at
  // the end.
  void SetUp() override {
    XGrid::SetUp();
    // The field order matters to the tests: PRICE must be at position 2, where it is read back
    // with FIELDGET, and the count of six is compared with the structure Connect reads.
    ASSERT_TRUE(db::DBCREATE(dir / "meals.dbf",
                             Value::array({row("NAME", "C", 20), row("PRICE", "N", 10, 2), row("QTY", "N", 5),
                                           row("DAY", "D", 8), row("PAID", "L", 1), row("NOTE", "M", 10)})));
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "meals.dbf", "MEALS", false));
    area = db::SELECT();
    // The new record stays current, so it is the row the column links read. Its fields must be
    // written now, since the field functions act on the selected area and the next table opened
    // takes the selection away.
    db::DBAPPEND();
    db::fieldPutByName("NAME", Value("Kiss Anna"));
    db::fieldPutByName("PRICE", Value(12.5));
    db::fieldPutByName("PAID", Value(true));
    // Another table selected, as a form would have it while the grid works.
    ASSERT_TRUE(db::DBCREATE(dir / "other.dbf", Value::array({row("X", "C", 1)})));
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "other.dbf", "OTHER", false));
    other = db::SELECT();
    // The grid names its table by work area number. A column built without a source of its own
    // gets this area in PrepColumn, although the other table is the selected one.
    grid->source = Value(area);
  }
  void TearDown() override {
    // Closing here comes before the fixture's members are destroyed, so the table files are no
    // longer open when the directory object holding them goes.
    db::DBCLOSEALL();
    XGrid::TearDown();
  }
  // A field column prepared against the grid, as the grid prepares it.
  std::shared_ptr<TestColumn> prepared(const Value& field, const Value& head = {}, const Value& width = {}) {
    auto c = std::make_shared<TestColumn>(Value(), field, head, Value(), width);
    // The two zeros are the grid's heading and footing heights. A height above zero would give a
    // column without a heading an empty one, as the test with a heading height of 20 shows.
    c->PrepColumn(Value(grid), Value(0), Value(0));
    return c;
  }
  testutil::TempDir dir;
  int area = 0;
  int other = 0;
};

TEST_F(XColumnTable, ConnectBindsAWorkAreaByNumberOrAliasAndIgnoresEmptyTargets) {
  kvXColumn c;
  // One column meets the whole list in turn, so a target that left something behind would show up
  // in the connection check of its own round or a later one.
  for (const Value& empty : {Value(), Value(0), Value(""), Value("   "), Value::array({1})}) {
    EXPECT_TRUE(c.Connect(empty).isNil());
    EXPECT_TRUE(c.connection().isNil());
  }
  // Connect answers the previous connection, not the new one: nil on this first binding, and
  // "MEALS" further down where a column already bound by alias is connected again.
  EXPECT_TRUE(c.Connect(Value(area)).isNil());
  EXPECT_EQ(c.dbSelect().num(), area);
  EXPECT_EQ(c.ColStruct().items().size(), 6u);
  EXPECT_EQ(db::SELECT(), other);  // the caller's selection is kept
  EXPECT_TRUE(c.Server().isNil());

  // The alias is the sixth argument and a structure the seventh. The structure has one row while
  // the table has six fields, so the count tells which of the two the column kept.
  kvXColumn byAlias(Value(), Value("NAME"), Value(), Value(), Value(), Value("MEALS"),
                    Value::array({row("NAME", "C", 20)}));
  EXPECT_EQ(byAlias.dbSelect().text(), "MEALS");
  EXPECT_EQ(byAlias.ColStruct().items().size(), 1u);  // a structure given stays
  EXPECT_EQ(byAlias.Connect(Value(area)).text(), "MEALS");
}

TEST_F(XColumnTable, ConnectTakesAServersAreaAndStructure) {
  auto server = std::make_shared<OutsideServer>();
  // The 4 comes from the server's own dbSelect, and the ID field exists in no table of the
  // fixture, so both results can only have come from the server.
  server->area = 4;
  server->setStruct(Value::array({row("ID", "I", 10)}));
  kvXColumn c;
  c.Connect(Value(server));
  EXPECT_EQ(c.dbSelect().num(), 4);
  EXPECT_EQ(c.Server().object(), server);
  EXPECT_EQ(c.ColStruct().items()[0].items()[0].text(), "ID");
}

TEST_F(XGrid, PlacementKeepsTheCellsInLineWithTheColumn) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(20, 16);
  auto col = std::make_shared<TestColumn>(Value(), Value(1), Value("Head"), Value("Foot"));
  col->headHeight(20);
  col->footHeight(16);
  gui::Size size{100, 200};
  col->Create(canvas, Value(), {10, 0}, size);
  col->setPos(Value::array({40, 0}));
  EXPECT_EQ(col->Header()->currentPos(), (gui::Point{40, 181}));
  EXPECT_EQ(col->Footer()->currentPos(), (gui::Point{40, 0}));
  // The heading is pushed out of line on purpose. The call after it passes no position array, so
  // the column stays at 40, yet it still brings its cells back to that x.
  col->Header()->setPos(Value::array({0, 181}));
  col->setPos(Value(5));  // re-applies the column's position
  EXPECT_EQ(col->currentPos(), (gui::Point{40, 0}));
  EXPECT_EQ(col->Header()->currentPos(), (gui::Point{40, 181}));

  // This is the reverse of the sum in Create: 120 - 4 leaves a cell width of 116. The height of 18
  // concerns the column alone; the cells take the new width and keep their own heights of 20 and
  // 16.
  col->setSize(Value::array({120, 18}));
  EXPECT_EQ(col->CellWidth().num(), 116);
  EXPECT_EQ(col->Header()->currentSize(), (gui::Size{120, 20}));
  EXPECT_EQ(col->Footer()->currentSize(), (gui::Size{120, 16}));

  // Destroy releases the cells, the shared measuring static and the links.
  col->ColStringLen("x");
  // Measuring a text creates this static. It belongs to the class and not to one column, so
  // destroying a created column takes it away from the others too, and the next measurement has to
  // make it again.
  ASSERT_TRUE(kvXColumn::measuringStatic());
  col->Destroy();
  EXPECT_EQ(col->Status(), 0);
  EXPECT_EQ(col->Header()->Status(), 0);
  EXPECT_FALSE(kvXColumn::measuringStatic());
  EXPECT_TRUE(col->XArea().isNil());
  kvXColumn never;
  never.ColStringLen("x");
  never.Destroy();  // not created: nothing happens
  EXPECT_TRUE(kvXColumn::measuringStatic());
}

TEST(XColumnCells, EditTypesTakeTheirPropertiesAndRefuseOthers) {
  kvXColumn c;
  // The setter answers the former type: 0 for a column that had none, then 4, then 2. Type 4 fills
  // the property array with two values, 3 and 80.
  EXPECT_EQ(c.CellEditType(Value(4)).num(), 0);
  EXPECT_EQ(c.aCellProp.items()[0].num(), 3);
  EXPECT_EQ(c.aCellProp.items()[1].num(), 80);
  // Changing the type replaces the whole property array. Type 2 has three entries: nil, a size
  // pair starting with 300, and true.
  EXPECT_EQ(c.CellEditType(Value(2)).num(), 4);
  ASSERT_EQ(c.aCellProp.items().size(), 3u);
  EXPECT_TRUE(c.aCellProp.items()[0].isNil());
  EXPECT_EQ(c.aCellProp.items()[1].items()[0].num(), 300);
  EXPECT_TRUE(c.aCellProp.items()[2].logical());
  // A refused type changes nothing, so the answer stays 2 for all three values.
  for (const Value& refused : {Value(0), Value(6), Value()}) EXPECT_EQ(c.CellEditType(refused).num(), 2);
  c.CellEditType(Value(1));
  EXPECT_EQ(c.aCellProp.items().size(), 3u);  // left as it was

  // The array overrides just the size entry, 400 in place of 300; the entry after it still gets
  // its default of true.
  c.CellType(Value(2), Value(), Value::array({400, 300}));
  EXPECT_EQ(c.aCellProp.items()[1].items()[0].num(), 400);
  EXPECT_TRUE(c.aCellProp.items()[2].logical());

  // Switches and blocks: the kind is checked; a select block is cleared by anything else.
  auto block = Value::block([](const Args&) { return Value(); });
  // The switch setters answer the former value, so the true after passing a text is the old state.
  // The read that follows shows that the text was not taken.
  c.EnableEdit({Value(true)});
  EXPECT_TRUE(c.EnableEdit({Value("no")}).logical());
  EXPECT_TRUE(c.EnableEdit().logical());
  c.SelectBlock({block});
  EXPECT_TRUE(c.SelectBlock().isBlock());
  // This call clears the block and still answers it, because the answer is the value from before.
  // The nil can be seen on the next read.
  EXPECT_TRUE(c.SelectBlock({Value()}).isBlock());
  EXPECT_TRUE(c.SelectBlock().isNil());
  EXPECT_EQ(c.SelectBuffer({Value::array({1, 9})}).items().size(), 2u);  // the value after it
  EXPECT_TRUE(c.HeaderBlock({Value(1)}).isNil());
  EXPECT_TRUE(c.HeaderBlock().isNil());
  // The first position a column gets also becomes its ID, as a text. Later moves leave the ID
  // alone, so a column can still be found by it after it has changed place.
  c.colPos({Value(3)});
  EXPECT_EQ(c.ColumnID().text(), "3");
  c.colPos({Value(5)});
  EXPECT_EQ(c.ColumnID().text(), "3");
}

// ---------------------------------------------------------------------------------------
// sizing

TEST_F(XGrid, HeadingsAndFootingsMeasureTheirLines) {
  const double line = textBox("\xC3\x84qg\xC3\x9C")[1];
  struct Case {
    Value head;
    double width;
    double height;
  };
  // A heading is split at its first semicolon only, so "A;b;c" has the lines "A" and "b;c". The
  // width is that of the wider line plus 5. Two lines take 2.8 times the height of the second
  // line; a heading that is nil or not a text takes 1.7 times the height of an empty text.
  const Case cases[] = {
      {Value("Name;Surname"), std::max(textBox("Name")[0], textBox("Surname")[0]) + 5, textBox("Surname")[1] * 2.8},
      {Value("A;b;c"), std::max(textBox("A")[0], textBox("b;c")[0]) + 5, textBox("b;c")[1] * 2.8},
      {Value(";Price"), std::max(textBox("")[0], textBox("Price")[0]) + 5, textBox("Price")[1] * 2.8},
      {Value(), textBox("")[0] + 5, textBox("")[1] * 1.7},
      {Value(12), textBox("")[0] + 5, textBox("")[1] * 1.7},
  };
  for (const Case& c : cases) {
    kvXColumn col(Value(), Value(1), c.head, Value("Sum;Total"));
    auto [head, foot] = col.CalcHeadFootSize(grid, true, true);
    EXPECT_DOUBLE_EQ(head.w, c.width) << c.head.textOr("?");
    EXPECT_DOUBLE_EQ(head.h, c.height) << c.head.textOr("?");
    // Sizing the heading also stores a text in it, so neither the nil nor the number 12 of the
    // last two cases remains there.
    EXPECT_TRUE(col.HeadString().isText());
    EXPECT_DOUBLE_EQ(foot.h, textBox("Total")[1] * 2.4);
  }
  kvXColumn one(Value(), Value(1), Value("Name"), Value("Sum"));
  auto [head, foot] = one.CalcHeadFootSize(grid, false, true);
  EXPECT_EQ(head, (gui::Size{0, 0}));  // not asked for: unchanged
  EXPECT_DOUBLE_EQ(foot.h, textBox("Sum")[1] * 1.4);
  // This is the bare height of a line, without the factor of 1.4 that the footing's own height
  // includes.
  EXPECT_DOUBLE_EQ(one.footCharHeight(), textBox("Sum")[1]);
  EXPECT_GT(line, 0);
}

TEST_F(XGrid, TheCellWidthComesFromTheReferenceStringAndMatchesTheCaptions) {
  const double w = textBox("W")[0];
  // Builds a fresh column for each call, since a width once computed would count as a preset in
  // the next. The fonts must be settled by CalcHeadFootSize before calcWidth measures, even though
  // neither caption is sized here.
  auto width = [&](const Value& ref, const Value& count, bool select = false, double preset = 0) {
    TestColumn c(Value(), Value(1), Value(), Value(), ref);
    c.Browse({Value(grid)});
    c.CalcHeadFootSize(grid, false, false);  // the fonts default to the grid's
    if (select) c.SelectBlock({Value::block([](const Args&) { return Value(); })});
    if (preset > 0) c.CellWidth({Value(preset)});
    c.calcWidth(count);
    return c.CellWidth().num();
  };
  // A one-character reference is multiplied by the count, 3 is added and the sum rounded up. With
  // a W of 9.25 pixels, ten of them would give 92.5 + 3, so 96. A longer reference is measured as
  // it stands and the count is ignored.
  EXPECT_DOUBLE_EQ(width(Value("W"), Value(10)), std::ceil(10 * w + 3));
  EXPECT_DOUBLE_EQ(width(Value("WWWW"), Value(10)), std::ceil(textBox("WWWW")[0] + 3));
  // A select block adds 20 pixels beside the cell's text: 3 + 20 = 23. With a preset width the
  // measurement is skipped but the additions remain, hence 80 + 3 = 83 and 80 + 23 = 103 below.
  EXPECT_DOUBLE_EQ(width(Value("W"), Value(10), true), std::ceil(10 * w + 23));
  EXPECT_DOUBLE_EQ(width(Value("W"), Value(10), false, 80), 83);
  EXPECT_DOUBLE_EQ(width(Value("W"), Value(10), true, 80), 103);

  // A picture column takes the given size; the captions widen it.
  TestColumn picture(Value(2), Value(1), Value("A rather long heading"));
  // The heading has to be measured first, because calcWidth compares the given 32 with its width.
  // The heading is wider and wins, while the height of 32 is left as given.
  picture.CalcHeadFootSize(grid, true, false);
  picture.calcWidth(Value::array({32, 32}));
  EXPECT_DOUBLE_EQ(picture.CellWidth().num(), picture.headSize().w);
  EXPECT_DOUBLE_EQ(picture.CellHeight().num(), 32);
  TestColumn unsized(Value(2), Value(1));
  unsized.calcWidth(Value::array());
  EXPECT_EQ(unsized.CellWidth().num(), 0);

  // A footing wider than cell and heading widens all three.
  TestColumn footed(Value(), Value(1), Value("H"), Value("A much wider footing text"), Value("W"));
  footed.CalcHeadFootSize(grid, true, true);
  // Two characters are narrower than the footing, so the footing's width goes to the cell and back
  // into the heading's size. Otherwise the cells above and below the column would differ in width.
  footed.calcWidth(Value(2));
  EXPECT_DOUBLE_EQ(footed.CellWidth().num(), footed.footSize().w);
  EXPECT_DOUBLE_EQ(footed.headSize().w, footed.footSize().w);

  // A row height once set is not measured again.
  kvXColumn set;
  set.CellHeight({Value(18)});
  EXPECT_EQ(set.CalcCellHeight(Value(grid)), 18);
  kvXColumn fresh;
  // Without a preset height the row gets the measured height of a sample text, cut to a whole
  // number and not rounded up as the widths are.
  EXPECT_EQ(fresh.CalcCellHeight(Value(grid)), int(textBox("\xC3\x84qg\xC3\x9C")[1]));
}

// ---------------------------------------------------------------------------------------
// preparation

TEST_F(XColumnTable, TableFieldsArePreparedByTheirType) {
  // The date column's width depends on this setting: 10 characters with the century, 8 without.
  // Settings outlive a test, so it is set before preparing and put back at the end.
  platform::settings().set(platform::set::Century, Value(true));
  struct Case {
    const char* field;
    const char* vygType;
    std::string picture;
    const char* ref;
    Value empty;
    int chars;
    int align;
  };
  // The pictures follow the field lengths. PRICE is 10 long with 2 decimals, so it has 7 digits,
  // the point and 2 digits. PAID is given 3 characters although its length is 1, and the memo NOTE
  // is handled as a text of 10. Alignment is 2 for the numbers and 0 for the rest.
  const Case cases[] = {
      {"NAME", "C", "@K " + repeat('X', 20), "A", Value(repeat(' ', 20)), 20, 0},
      {"PRICE", "N", "@K 9999999.99", "0", Value(0), 10, 2},
      {"QTY", "N", "@K 99999", "0", Value(0), 5, 2},
      {"DAY", "D", "@D", "0", Value(platform::Date()), 10, 0},
      {"PAID", "L", "L", "T", Value(false), 3, 0},
      {"NOTE", "C", "@K " + repeat('X', 10), "A", Value(repeat(' ', 10)), 10, 0},
  };
  for (const Case& c : cases) {
    auto col = prepared(Value(c.field));
    EXPECT_EQ(col->vygType().textOr(), c.vygType) << c.field;
    EXPECT_EQ(col->Picture().text(), c.picture) << c.field;
    EXPECT_EQ(col->ReferenceString().text(), c.ref) << c.field;
    EXPECT_TRUE(col->defaultValue().identical(c.empty)) << c.field;
    EXPECT_DOUBLE_EQ(col->CellWidth().num(), std::ceil(c.chars * textBox(c.ref)[0] + 3)) << c.field;
    EXPECT_EQ(col->Alignment().num(), c.align) << c.field;
    EXPECT_EQ(col->FieldName(), c.field);
  }
  EXPECT_EQ(prepared(Value("PRICE"))->defaultValue().numDecimals(), 2);
  // Only logical columns keep a character count of their own.
  EXPECT_EQ(prepared(Value("PAID"))->CharCount().num(), 3);
  EXPECT_TRUE(prepared(Value("NAME"))->CharCount().isNil());

  platform::settings().set(platform::set::Century, Value(false));
  EXPECT_DOUBLE_EQ(prepared(Value("DAY"))->CellWidth().num(), std::ceil(8 * textBox("0")[0] + 3));
  platform::settings().set(platform::set::Century, Value(true));
}

TEST_F(XColumnTable, NumbersAndDatesFitTheirPictureWhateverTheCharacterCount) {
  platform::settings().set(platform::set::Century, Value(true));
  // A count smaller than the value: the cell still shows every value of the picture whole.
  const std::pair<const char*, const char*> cases[] = {{"DAY", "2026.12.17"}, {"PRICE", "8888888.88"}};
  for (const auto& [field, widest] : cases) {
    auto c = std::make_shared<TestColumn>(Value(), Value(field));
    // The count must be set before preparation, which is where the width is computed. Four
    // characters are far fewer than the ten that both pictures show.
    c->CharCount({Value(4)});
    c->PrepColumn(Value(grid), Value(0), Value(0));
    // A lower bound is enough here, since which digits are widest depends on the font.
    EXPECT_GE(c->CellWidth().num(), textBox(widest)[0] + 3) << field;
  }
  // A text keeps its count: names are cut there by design.
  auto name = std::make_shared<TestColumn>(Value(), Value("NAME"));
  name->CharCount({Value(4)});
  name->PrepColumn(Value(grid), Value(0), Value(0));
  EXPECT_DOUBLE_EQ(name->CellWidth().num(), std::ceil(4 * textBox("A")[0] + 3));
}

TEST_F(XColumnTable, PreparationBindsTheFieldAndReadsAndWritesIt) {
  // The name is given in lower case to show that the lookup ignores case and that the column then
  // holds the table's own spelling.
  auto col = prepared(Value("price"));
  EXPECT_EQ(col->FieldName(), "PRICE");
  EXPECT_EQ(col->FieldPos().num(), 2);
  EXPECT_EQ(col->dbSelect().num(), area);
  // Preparation narrows the structure to the field's own row, so the first item is the name
  // itself. After a plain Connect the same accessor holds the rows of the whole table.
  EXPECT_EQ(col->ColStruct().items()[0].text(), "PRICE");
  EXPECT_TRUE(col->EnableEdit().logical());  // the grid's switch
  const Value link = col->dataLink();
  // One block both reads and writes. Its first argument is the new value, with nil meaning read,
  // and the second is the grid. The next call passes 7.25 and so writes it into the field.
  EXPECT_EQ(link.eval(Args{Value(), Value(grid)}).num(), 12.5);
  link.eval(Args{Value(7.25), Value(grid)});
  EXPECT_EQ(db::SELECT(), other);
  // The field function reads the selected area, so the table is selected for the check and the
  // other one restored afterwards, as the links themselves do.
  db::DBSELECTAREA(area);
  EXPECT_EQ(db::FIELDGET(2).num(), 7.25);
  db::DBSELECTAREA(other);

  // By position; a caller's picture, width and alignment stay.
  auto byPos = std::make_shared<TestColumn>(Value(), Value(1), Value(), Value(), Value(4));
  byPos->Picture({Value("@!")});
  byPos->Alignment({Value(1)});
  byPos->PrepColumn(Value(grid), Value(), Value());
  EXPECT_EQ(byPos->FieldName(), "NAME");
  EXPECT_EQ(byPos->Picture().text(), "@!");
  EXPECT_EQ(byPos->Alignment().num(), 1);
  EXPECT_DOUBLE_EQ(byPos->CellWidth().num(), std::ceil(4 * textBox("A")[0] + 3));
  // The count of 4 also cuts the empty value, to 4 blanks instead of the field's 20.
  EXPECT_EQ(byPos->defaultValue().text(), repeat(' ', 4));

  // A field the table does not have leaves the column unlinked.
  auto missing = prepared(Value("NOSUCH"));
  EXPECT_TRUE(missing->vygType().isNil());
  EXPECT_TRUE(missing->dataLink().isNil());
  EXPECT_EQ(missing->CellWidth().num(), 0);
}

TEST_F(XColumnTable, PreparationFollowsTheGridsHeadingFontAndEditSwitch) {
  grid->font = "10.Courier";
  grid->edit = false;
  auto col = std::make_shared<TestColumn>(Value(), Value("NAME"));
  // This sets the second of the three fonts, the one for the cells. Preparation fills the parts
  // left empty from the grid, so the first and third become the grid's Courier and this one stays.
  col->setFontCompoundName(Value("9.Arial"));
  col->PrepColumn(Value(grid), Value(20), Value(0));
  // A heading height of 20 turns the missing heading into an empty text, which is enough for
  // Create to make a cell. The footing height is 0, so the footing stays nil.
  EXPECT_EQ(col->HeadString().text(), "");
  EXPECT_EQ(col->headSize().h, 20);
  EXPECT_TRUE(col->FootString().isNil());
  EXPECT_EQ(col->fonts()[0], "10.Courier");
  EXPECT_EQ(col->fonts()[1], "9.Arial");
  EXPECT_EQ(col->fonts()[2], "10.Courier");
  EXPECT_FALSE(col->EnableEdit().logical());

  // Without a grid nothing is prepared; a created column is left alone.
  auto lone = std::make_shared<TestColumn>(Value(), Value("NAME"));
  lone->PrepColumn(Value("no grid"));
  EXPECT_TRUE(lone->vygType().isNil());
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  gui::Size size{50, 200};
  lone->Create(canvas, Value(), {0, 0}, size);
  lone->PrepColumn(Value(grid));
  EXPECT_TRUE(lone->vygType().isNil());
}

TEST_F(XColumnTable, ExpressionsAndCodeBlocksTakeTheirTypeFromAProbe) {
  // A text that is no field name is evaluated as an expression, and its result stands in for the
  // structure: 30 characters give type C, 30 blanks as empty value and a width of 30. There is no
  // field to write to, so editing is off.
  auto expr = prepared(Value("PADR(\"x\", 30)"));
  EXPECT_TRUE(expr->dataLink().isBlock());
  EXPECT_FALSE(expr->EnableEdit().logical());
  EXPECT_EQ(expr->vygType().text(), "C");
  EXPECT_EQ(expr->ReferenceString().text(), "A");
  EXPECT_EQ(expr->defaultValue().text(), repeat(' ', 30));
  EXPECT_DOUBLE_EQ(expr->CellWidth().num(), std::ceil(30 * textBox("A")[0] + 3));

  // The probe runs with the column's work area selected and sees the grid.
  int seenArea = 0;
  Value seenGrid;
  auto probe = Value::block([&](const Args& a) {
    seenArea = db::SELECT();
    seenGrid = a[1];
    return Value(true);
  });
  // The grid's switch changes the display type alone. Picture, reference and the width of 3
  // characters are the same for a check box and for a text.
  for (bool checkbox : {false, true}) {
    grid->checkbox = checkbox;
    auto col = prepared(probe);
    EXPECT_EQ(col->Picture().text(), "L");
    EXPECT_EQ(col->ReferenceString().text(), "T");
    EXPECT_DOUBLE_EQ(col->CellWidth().num(), std::ceil(3 * textBox("T")[0] + 3));
    EXPECT_EQ(col->DisplayType(), checkbox ? 1 : 0);
    EXPECT_EQ(seenArea, area);
    EXPECT_EQ(seenGrid.object(), grid);
    EXPECT_EQ(db::SELECT(), other);
  }
}

TEST_F(XColumnTable, APictureColumnShowsItsFieldInEveryRow) {
  // In a column of type 2 the number is not a field position; the table has just six fields. The
  // link answers 2004 itself for the row, and the pair 24 by 30 becomes the cell's width and
  // height.
  auto col = std::make_shared<TestColumn>(Value(2), Value(2004), Value(), Value(), Value::array({24, 30}));
  col->PrepColumn(Value(grid));
  EXPECT_EQ(col->sourceType(), "U");
  EXPECT_EQ(col->vygType().text(), "U");
  EXPECT_FALSE(col->EnableEdit().logical());
  EXPECT_EQ(col->dataLink().eval(Args{Value(), Value(grid)}).num(), 2004);
  EXPECT_EQ(col->CellWidth().num(), 24);
  EXPECT_EQ(col->CellHeight().num(), 30);
}

TEST_F(XGrid, ArrayColumnsReadAndWriteTheirElementOfTheCurrentRow) {
  grid->rows = Value::array({Value::array({"Anna", 30}), Value::array({"Bela", 40})});
  // Source and rows are the same array, so a value written through the column's link can be read
  // back from the grid's rows.
  grid->source = grid->rows;
  auto col = std::make_shared<TestColumn>(Value(), Value(2), row("AGE", "N", 3));
  col->PrepColumn(Value(grid));
  EXPECT_EQ(col->vygType().text(), "N");
  EXPECT_EQ(col->Picture().text(), "@K 999");
  const Value link = col->dataLink();
  // Row and element numbers count from 1, while items() counts from 0. Row 2 with element 2 is
  // therefore items()[1].items()[1], which holds 40 and is changed to 41.
  grid->recno = 2;
  EXPECT_EQ(link.eval(Args{Value(), Value(grid)}).num(), 40);
  link.eval(Args{Value(41), Value(grid)});
  EXPECT_EQ(grid->rows.items()[1].items()[1].num(), 41);
  // A row or element the array does not have reads as none and takes nothing.
  grid->recno = 5;
  EXPECT_TRUE(link.eval(Args{Value(), Value(grid)}).isNil());
  EXPECT_TRUE(link.eval(Args{Value(1), Value(grid)}).isNil());
  auto beyond = std::make_shared<TestColumn>(Value(), Value(9), row("X", "C", 3));
  beyond->PrepColumn(Value(grid));
  grid->recno = 1;
  EXPECT_TRUE(beyond->dataLink().eval(Args{Value(), Value(grid)}).isNil());
}

TEST_F(XGrid, OutsideDatabaseTypesGetTheirPicturesAndPlaceholders) {
  platform::settings().set(platform::set::Decimals, Value(2));
  auto server = std::make_shared<OutsideServer>();
  // V0 and V20 have the same type and differ in length: the one of length 0 shows a placeholder,
  // the one of 20 is a text of 20 characters.
  server->setStruct(Value::array({row("I", "I", 10), row("S", "S", 6), row("A", "A", 9), row("Y", "Y", 12),
                                  row("F", "F", 15), row("T", "T", 8), row("Z", "Z", 4), row("B", "B", 10),
                                  row("V0", "V", 0), row("V20", "V", 20), row("G", "0", 5), row("K", "K", 5)}));
  struct Case {
    const char* field;
    std::string picture;  // "" for placeholder columns
    std::string shown;    // the placeholder every row shows
    bool editable;
    double chars;
  };
  const Case cases[] = {
      {"I", "@K 99,999,999", "", true, 10},
      {"S", "@K 99,999", "", true, 6},
      {"A", "@K 999999999", "", false, 9},
      {"Y", "@K 99,999,999.99", "", true, 12},
      {"F", "@K 99999999.999999", "", true, 15},
      {"T", "@K " + repeat('X', 19), "", true, 19},
      {"Z", "@K " + repeat('X', 8), "", true, 8},
      {"B", "", "<bitmap>", true, 0},
      {"V0", "", "<image>", true, 0},
      {"V20", "@K " + repeat('X', 20), "", true, 20},
      {"G", "", "<generic>", false, 0},
      {"K", "", "<unknown>", false, 0},
  };
  for (const Case& c : cases) {
    auto col = std::make_shared<TestColumn>(Value(), Value(c.field), Value(), Value(), Value(), Value(server));
    col->PrepColumn(Value(grid));
    EXPECT_EQ(col->Picture().text(), c.picture) << c.field;
    EXPECT_EQ(col->EnableEdit().logical(), c.editable) << c.field;
    if (!c.shown.empty()) {
      EXPECT_EQ(col->dataLink().eval(Args{Value(), Value(grid)}).text(), c.shown) << c.field;
    } else {
      const bool text = c.picture.find('X') != std::string::npos;
      // A number is never narrower than its picture: "Y" shows 13 characters for a length of 12.
      const double picture = text ? 0 : textBox(platform::widestShape(Value(0), c.picture))[0];
      const double count = c.chars * textBox(text ? "A" : "0")[0];
      // The wider of character count and picture decides. For "Y" the twelve digits of the count
      // are compared with the measured shape of "99,999,999.99"; a text column has no such lower
      // limit, so its picture counts as 0.
      EXPECT_DOUBLE_EQ(col->CellWidth().num(), std::ceil(std::max(count, picture) + 3)) << c.field;
      EXPECT_NE(col->dataLink().eval(Args{Value(), Value(grid)}).textOr(), "") << c.field;  // through the server
    }
  }
  auto unknown = std::make_shared<TestColumn>(Value(), Value("K"), Value(), Value(), Value(), Value(server));
  unknown->PrepColumn(Value(grid));
  EXPECT_EQ(unknown->vygType().text(), "K");

  // A server of an ordinary table has no outside types: an "A" field stays editable.
  server->type = 1;
  auto plain = std::make_shared<TestColumn>(Value(), Value("A"), Value(), Value(), Value(), Value(server));
  plain->PrepColumn(Value(grid));
  EXPECT_EQ(plain->Picture().text(), "@K " + repeat('9', 9));
  EXPECT_TRUE(plain->EnableEdit().logical());
}

// ---------------------------------------------------------------------------------------
// value access and plain properties

TEST_F(XColumnTable, CellValuesComeFormattedWithTheRawValueBeside) {
  auto price = prepared(Value("PRICE"));
  // The answer is a pair: the text formatted by the column's picture, then the raw value of the
  // field.
  Value cell = price->getValueEx(false);
  EXPECT_EQ(cell.items()[0].text(), platform::TRANSFORM(Value(12.5), "@K 9999999.99"));
  EXPECT_EQ(cell.items()[1].num(), 12.5);
  EXPECT_EQ(price->SetData(), platform::TRANSFORM(Value(12.5), "@K 9999999.99"));
  // With a value given, GetData stores it, as the raw 3 on the next read shows, while SetData
  // above answers the display text.
  EXPECT_EQ(price->GetData(Value(3)).num(), 3);
  EXPECT_EQ(price->getValueEx(false).items()[1].num(), 3);
  EXPECT_EQ(db::SELECT(), other);

  // A hidden memo is not read; a shown one is.
  auto note = prepared(Value("NOTE"));
  // Counting the calls proves that the placeholder is produced without running the link, and that
  // showing the memo runs it exactly once.
  int reads = 0;
  note->dataLink({Value::block([&](const Args&) {
    ++reads;
    return Value("soup");
  })});
  EXPECT_EQ(note->getValueEx(false).items()[0].text(), "<Memo>");
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(note->getValueEx(true).items()[1].text(), "soup");
  EXPECT_EQ(reads, 1);

  note->dataLink({Value::block([](const Args&) { return Value(); })});
  EXPECT_EQ(note->getValueEx(true).items()[0].text(), "");
  // The table's own type is kept beside the one used for display: the memo is still M here, while
  // Valtype treats it as the text C.
  EXPECT_EQ(note->ValtypeEx(), "M");
  EXPECT_EQ(note->Valtype().text(), "C");
}

TEST(XColumnProperties, BlocksFontsAndFieldFollowTheirRules) {
  kvXColumn c(Value(), Value("name"));
  auto block = Value::block([](const Args&) { return Value(); });
  c.PreValidate({block});
  c.PreValidate({Value()});
  EXPECT_TRUE(c.PreValidate().isBlock());  // none keeps the block
  c.PreValidate({Value("  ")});
  EXPECT_TRUE(c.PreValidate().isNil());  // a blank text clears it
  // Nil clears this block, unlike PreValidate above and DefaultValue below, where nil leaves the
  // stored value in place.
  c.Colorblock({block});
  c.Colorblock({Value()});
  EXPECT_TRUE(c.Colorblock().isNil());
  c.DefaultValue({Value(5)});
  c.DefaultValue({Value()});
  EXPECT_EQ(c.DefaultValue().num(), 5);

  // The font part has to be a number within range; 0, 4 and a text are refused with an empty
  // answer and store nothing, as the empty former name on the next call confirms.
  for (const Value& part : {Value(0), Value(4), Value("2")}) EXPECT_EQ(c.SetFont(part, Value("9.Arial")), "");
  EXPECT_EQ(c.SetFont(Value(2), Value("9.Arial")), "");
  // An empty name works as a query: it answers the current font and leaves it set. Part 2 is the
  // one that fontName reports.
  EXPECT_EQ(c.SetFont(Value(2), Value("")), "9.Arial");
  EXPECT_EQ(c.fontName(), "9.Arial");
  c.SetFont(Value(1), Value("10.Arial"));
  EXPECT_EQ(c.fonts()[0], "10.Arial");

  EXPECT_EQ(c.FieldEx({Value(3)}).text(), "name");
  EXPECT_EQ(c.FieldEx({Value::array()}).num(), 3);
}

// ---------------------------------------------------------------------------------------
// heading and footing properties, layout after building

TEST_F(XGrid, HeadingAndFootingTextsAndColoursReachTheCellsOnceTheyExist) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(20, 16);
  auto col = std::make_shared<TestColumn>(Value(), Value(1), Value("Old"), Value("Sum"));
  EXPECT_EQ(col->HeadString({Value("Name;Given")}).text(), "Old");
  EXPECT_FALSE(col->Header());
  EXPECT_TRUE(col->HeadColorFG({Value("red")}).isNil());
  // The answer is the former alignment, so the 0 from the second call proves that the 3 was not
  // stored.
  EXPECT_EQ(col->HeadAlignment({Value(3)}).num(), 0);
  EXPECT_EQ(col->HeadAlignment({Value(-1)}).num(), 0);
  col->headHeight(20);
  col->footHeight(16);
  gui::Size size{80, 200};
  col->Create(canvas, Value(), {0, 0}, size);
  EXPECT_EQ(col->Header()->lines(), (std::vector<std::string>{"Name", "Given"}));

  col->FootCaption({Value("Total")});
  EXPECT_EQ(col->Footer()->lines(), (std::vector<std::string>{"Total"}));
  col->FootString({Value(5)});  // not a text: ignored
  EXPECT_EQ(col->FootString().text(), "Total");
  col->FootColorBG({Value(3)});
  EXPECT_EQ(col->Footer()->setColorBG().num(), 3);
  // The cell is 80 wide from x 0, so 79 is its last pixel column and 82 lies outside it. The pair
  // shows that the new colour reached the whole cell and went no further.
  EXPECT_EQ(pixel(*canvas->FootArea(), 79, 2), QColor(255, 0, 0));  // the cell repaints at once
  EXPECT_NE(pixel(*canvas->FootArea(), 82, 2), QColor(255, 0, 0));
  EXPECT_EQ(col->FootColorBG().num(), 3);
  col->HeadAlignment({Value(2)});
  EXPECT_EQ(col->Header()->Alignment().num(), 0);  // waits for the next creation
}

TEST_F(XGrid, ResizeHeadFootGivesOlderColumnsTheNewRowsAndDoResizeTheStripHeight) {
  auto canvas = std::make_shared<kvXCanvas>(grid, grid, gui::Point{0, 0}, gui::Size{300, 200});
  canvas->create();
  canvas->BuildDataArea(0, 0);
  auto col = std::make_shared<TestColumn>(Value(), Value(1));
  // These two are set so that the later checks mean something: a heading cell made by
  // ResizeHeadFoot must show alignment 0 and its own default colour, not these values.
  col->HeadAlignment({Value(2)});
  col->HeadColorFG({Value(3)});
  col->Browse({Value(grid)});
  gui::Size size{70, 200};
  col->Create(canvas, Value(), {30, 0}, size);
  ASSERT_FALSE(col->Header());

  col->ResizeHeadFoot(0, 0);  // only the strip follows the data area
  EXPECT_EQ(col->currentSize(), (gui::Size{70, 200}));

  // A column added with a heading and a footing raised the grid's rows.
  canvas->RebuildDataArea({0, 0}, {20, 16});
  // The canvas has to be rebuilt before this call, because the strip takes its place and height
  // from the data area. The missing heading becomes an empty text, and both cells are made at the
  // column's x and width.
  col->ResizeHeadFoot(20, 16);
  EXPECT_EQ(col->HeadString().text(), "");
  ASSERT_TRUE(col->Header());
  EXPECT_EQ(col->Header()->currentPos(), (gui::Point{30, 181}));
  EXPECT_EQ(col->Header()->currentSize(), (gui::Size{70, 20}));
  EXPECT_EQ(col->Header()->Alignment().num(), 0);  // a cell made here keeps its defaults
  EXPECT_EQ(col->Header()->setColorFG().num(), -58);
  EXPECT_EQ(col->Header()->area(), canvas->HeadArea());
  ASSERT_TRUE(col->Footer());
  EXPECT_EQ(col->Footer()->currentPos(), (gui::Point{30, 0}));
  EXPECT_EQ(col->currentPos(), (gui::Point{30, 16}));
  EXPECT_EQ(col->currentSize(), (gui::Size{70, 163}));

  // Existing cells keep their x and width; the footing keeps its place.
  col->Header()->setPos(Value::array({31, 181}));
  // Both cells are moved off the column's x of 30, and the footing off the bottom, so that a
  // resize which recomputed these places instead of keeping them would be noticed.
  col->Footer()->setPos(Value::array({31, 3}));
  canvas->RebuildDataArea({20, 16}, {30, 18});
  col->ResizeHeadFoot(30, 18);
  EXPECT_EQ(col->Header()->currentPos(), (gui::Point{31, 170}));
  EXPECT_EQ(col->Header()->currentSize(), (gui::Size{70, 30}));
  EXPECT_EQ(col->Footer()->currentPos(), (gui::Point{31, 3}));
  EXPECT_EQ(col->Footer()->currentSize(), (gui::Size{70, 18}));

  // The cells go back to 20 and 16 high because DoResize subtracts their heights. With the pixel
  // row shared at the heading this gives 200 - 20 + 1 - 16 = 165.
  col->Header()->setSize(Value::array({70, 20}));
  col->Footer()->setSize(Value::array({70, 16}));
  col->DoResize({0, 200});
  EXPECT_EQ(col->currentSize().h, 165);
  auto bare = std::make_shared<TestColumn>(Value(), Value(1));
  // A column that was not created has no cells to subtract, so it takes the full height of 200.
  bare->DoResize({0, 200});
  EXPECT_EQ(bare->currentSize().h, 200);
}
