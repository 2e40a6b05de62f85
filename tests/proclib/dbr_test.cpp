// The table browse over a person-like table of 300 records: opening and paging read only
// the rows shown, incremental search (plain and padded keys, Backspace, a miss), switching
// the index order by a right press on a heading, and the frame's geometry.

#include <QtGui/QFontMetrics>
#include <QtWidgets/QWidget>

#include <algorithm>

#include "classlib/dialog/kvdialog.h"
#include "kernotest.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/text/cp852.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/date.h"
#include "proclib/browse/dbr.h"

namespace {

namespace db = platform::db;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;
using platform::Args;
using platform::Value;

// Ten surnames combined with the thirty first names below give 300 different full names, exactly
// kPersons, so a name identifies one record.
const char* kSurnames[] = {"Kiss", "Nagy", "Tóth", "Szabó", "Horváth", "Varga", "Kovács", "Balogh", "Molnár", "Farkas"};
const char* kFirst[] = {"Anna",  "Béla",  "Cili",  "Dénes",  "Edit",  "Ferenc", "Gizi",  "Hédi",  "Imre",   "Jenő",
                        "Kata",  "László", "Mária", "Nándor", "Olga",  "Péter",  "Rita",  "Sándor", "Teréz", "Ubul",
                        "Vilma", "Zoltán", "Ágnes", "Ödön",   "Ilona", "Gábor",  "Erika", "Dóra",  "Csaba",  "Bence"};
// Must not exceed the number of name pairs, or name() would read past the end of kFirst.
constexpr int kPersons = 300;

// Codes go up in threes, from 00003 to 00900, which leaves gaps for searches to miss: 00012 and
// 00072 exist, 00007 does not.
std::string code(int i) { return platform::PADL(std::to_string(i * 3), 5, "0"); }
// Takes i from 1. The surname changes with every person and the first name after every ten: 1 is
// Kiss Anna, 7 is Kovács Anna, 11 is Kiss Béla.
std::string name(int i) { return std::string(kSurnames[(i - 1) % 10]) + " " + kFirst[(i - 1) / 10]; }

// Opens a table of 300 persons with three index orders and a form to hold the browse. The counters
// filled by code blocks show how many rows were read and how often the order changed, neither of
// which can be seen from the cells.
class Dbr : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    gui::harness::ensureApplication();
    gui::REMOVEEVENT({});
    // The heading colour of the active order. It is a public variable, so TearDown releases it
    // again.
    platform::setPub("xfocus_col", Value(11));
    std::vector<std::vector<Value>> recs;
    for (int i = 1; i <= kPersons; ++i)
      recs.push_back({Value(code(i)), Value(name(i)), Value(platform::PADL(std::to_string(i % 7 + 1), 3, "0"))});
    makeTable(dir.path() + "szemely.dbf", {{"KOD", 'C', 5, 0}, {"NEV", 'C', 30, 0}, {"IKOD", 'C', 3, 0}}, recs);
    db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, dir.path() + "szemely.dbf", "SZEMELY", true));
    // The positions matter: the orders become 1 by name, 2 by code and 3 by group, and the column
    // definitions in browse() refer to them by these numbers.
    const char* keys[] = {"NEV", "KOD", "IKOD"};
    for (int i = 0; i < 3; ++i) db::DBCREATEINDEX(dir.path() + "szem" + std::to_string(i + 1) + ".ntx", keys[i]);
    db::ORDLISTCLEAR();
    for (int i = 0; i < 3; ++i) db::ORDLISTADD(dir.path() + "szem" + std::to_string(i + 1) + ".ntx");
    db::DBSETORDER(1);
    db::DBGOTOP();
    for (int i = 1; i <= kPersons; ++i) byName.push_back(name(i));
    // Builds the expected name order without using the index. Names are padded to the 30
    // characters of NEV and compared by their code page 852 keys, because plain byte order of the
    // source text would put accented letters elsewhere.
    std::sort(byName.begin(), byName.end(), [](const std::string& a, const std::string& b) {
      return platform::cp852::key(platform::PADR(a, 30)) < platform::cp852::key(platform::PADR(b, 30));
    });
    form = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{40, 40}, gui::Size{720, 460});
    form->create();
    form->show();
    gui::harness::runUntilIdle();
  }
  void TearDown() override {
    form->destroy();
    gui::harness::runUntilIdle();
    gui::REMOVEEVENT({});
    platform::publicRelease("xfocus_col");
    KernoTest::TearDown();
  }
  // The person chooser's kind of browse: name, code (padded with zeros), group, a block.
  std::shared_ptr<kerno::DBR> browse(bool search = true, bool order = true) {
    // Search has to be chosen before create(), which fixes it; the columns are added before it as
    // well.
    auto b = std::make_shared<kerno::DBR>(form->drawingArea(), nullptr, gui::Point{4, 52}, gui::Size{676, 356});
    b->ConnectDb(db::SELECT("SZEMELY"));
    b->EnableOrder(Value(order));
    b->EnableSearch(Value(search));
    // A computed column that counts its own evaluations. Showing a row evaluates it, so the count
    // stands for the rows read.
    Value remark = Value::block([this](const Args&) {
      ++blockReads;
      return Value(platform::TRIM(db::fieldGetByName("IKOD").textOr()) + "!");
    });
    // A definition holds the heading, the field or block, and in fourth place the width in
    // characters. The sixth element ties the column to an index order: a plain number is the
    // order, while {2, 5, "0"} means order 2 with search keys padded to 5 characters with zeros.
    // Megjegyzés has none, so its heading cannot switch anything.
    columns = b->AddColumnDB(Value::array({Value::array({"Név", "nev", Value(), 20, Value(), 1}),
                                           Value::array({"Azonosító", "kod", Value(), 5, Value(), Value::array({2, 5, "0"})}),
                                           Value::array({"Csoport", "ikod", Value(), 3, Value(), 3}),
                                           Value::array({"Megjegyzés", remark, Value(), 9})}));
    b->sorrendblock(Value::block([this](const Args&) {
      ++orderSwitches;
      return Value();
    }));
    b->create();
    gui::harness::runUntilIdle();
    return b;
  }
  // Hands the key straight to the browse, so its effect can be checked on the next line without
  // running the event loop.
  static void press(kerno::DBR& b, int k) { b.handleEvent(ev::Keyboard, Value(k), Value()); }
  static void type(kerno::DBR& b, const std::string& text) {
    // A letter such as "á" is two bytes in the source but one key in code page 852. The unsigned
    // type keeps such codes, which lie above 127, from turning negative.
    for (unsigned char c : platform::cp852::encodeLossy(text)) press(b, c);
  }
  static void rightClickHeading(kerno::DBR& b, int column) {
    b.handleEvent(ev::BrowseHeaderRbDown, Value::array({5, 5}), Value(column));
  }
  // Reads the browse's own area whatever area the test has selected, and trims the field's
  // padding.
  static std::string current(const char* field) {
    db::AreaSelect in("SZEMELY");
    return platform::TRIM(db::fieldGetByName(field).textOr());
  }
  static int order() {
    db::AreaSelect in("SZEMELY");
    return db::INDEXORD();
  }

  std::shared_ptr<vexa2::kvDialog> form;
  std::vector<std::string> byName;
  // What AddColumnDB returned: an array with one item per column.
  Value columns;
  int blockReads = 0;
  int orderSwitches = 0;
};

TEST_F(Dbr, OpensOnTheRecordsShownOnlyAndPagesThroughTheIndexOrder) {
  auto b = browse();
  const int rows = b->rowCount();
  ASSERT_GT(rows, 5);
  EXPECT_EQ(platform::TRIM(b->cellText(1, 1)), byName[0]);
  // The bound is in screens because the row count depends on the font and the platform.
  EXPECT_LT(blockReads, 5 * rows) << "opening reads a few screens of rows, not the table";
  ASSERT_EQ(columns.items().size(), 4u);
  // The mark in front of a heading shows that the column stands for an order; the fourth column
  // has none.
  EXPECT_EQ(b->GetColumn(1)->heading(), "» Név");
  EXPECT_EQ(b->GetColumn(2)->heading(), "» Azonosító");
  EXPECT_EQ(b->GetColumn(4)->heading(), "Megjegyzés");
  EXPECT_EQ(b->GetColumn(1)->headingColorBg().numOr(-1), 11) << "the active order's heading";
  EXPECT_TRUE(b->GetColumn(2)->headingColorBg().isNil());
  EXPECT_EQ(b->nAktivOszlop, 1);
  EXPECT_EQ(b->nDik, 1);

  // Counted afresh, so the bound at the end covers the paging alone and not the opening.
  blockReads = 0;
  press(*b, key::PgDn);
  // A page moves on by the number of rows shown: with 10 rows it would go from the first name to
  // the eleventh, which is index 10 here.
  EXPECT_EQ(current("NEV"), byName[std::size_t(rows)]);
  press(*b, key::Down);
  EXPECT_EQ(current("NEV"), byName[std::size_t(rows) + 1]);
  press(*b, key::ctrl(key::PgDn));
  EXPECT_EQ(current("NEV"), byName.back());
  EXPECT_EQ(platform::TRIM(b->cellText(b->rowPos(), 1)), byName.back());
  // The scroll position reaches 1000 on the last record, whatever the number of records.
  EXPECT_EQ(b->posBlock.eval().numOr(0), 1000);
  press(*b, key::Up);
  EXPECT_EQ(current("NEV"), byName[byName.size() - 2]);
  press(*b, key::ctrl(key::PgUp));
  EXPECT_EQ(current("NEV"), byName.front());
  EXPECT_LT(blockReads, 5 * rows) << "paging and the end read pages, not the table";
}

TEST_F(Dbr, PlainSearchSeeksTheTypedKeyAndAMissMovesNothing) {
  auto b = browse();
  // The counter keeps running between tests, so the checks compare against its value at the start.
  const long tones = kerno::searchMissTones();
  type(*b, "Ko");
  EXPECT_EQ(current("NEV"), "Kovács Anna");
  EXPECT_EQ(b->searchText(), "Ko");
  EXPECT_EQ(b->keres->GetData().textOr().substr(0, 2), "Ko") << "the field echoes the key";
  // "Kox" begins no name, so this one character gives one tone and is taken off the key again.
  type(*b, "x");
  EXPECT_EQ(kerno::searchMissTones(), tones + 1);
  EXPECT_EQ(current("NEV"), "Kovács Anna") << "a miss moves nothing";
  EXPECT_EQ(b->searchText(), "Ko") << "and drops the character";
  type(*b, "vács B");
  EXPECT_EQ(current("NEV"), "Kovács Bence") << "blanks are sought too; e before é";
  // The key "Kovács B" has eight characters, so seven presses leave "K". Each press seeks the
  // shorter key anew, which leads back to Kiss Anna, the first name under K.
  for (int i = 0; i < 7; ++i) press(*b, key::Backspace);
  EXPECT_EQ(b->searchText(), "K");
  EXPECT_EQ(current("NEV"), "Kiss Anna");
  press(*b, key::Backspace);
  EXPECT_EQ(b->searchText(), "");
  EXPECT_EQ(current("NEV"), byName.front()) << "an empty key finds the first record";
  type(*b, "k");
  EXPECT_EQ(kerno::searchMissTones(), tones + 2) << "lower case is sought as typed";
  {
    // A table shown in its natural order has no key: typing misses, it raises nothing.
    db::AreaSelect in("SZEMELY");
    const int was = db::DBSETORDER(0);
    const long recno = db::RECNO();
    // Both characters miss, one tone each, so the count goes from 2 to 4 above the start.
    type(*b, "Ki");
    EXPECT_EQ(kerno::searchMissTones(), tones + 4);
    EXPECT_EQ(db::RECNO(), recno);
    // The checks below seek by name again and need the name order back.
    db::DBSETORDER(was);
  }

  // Navigation keys that move rows empty the key; the others leave it.
  type(*b, "Na");
  press(*b, key::Home);
  press(*b, key::Right);
  EXPECT_EQ(b->searchText(), "Na");
  press(*b, key::Down);
  EXPECT_EQ(b->searchText(), "");
  type(*b, "Sz");
  b->handleEvent(ev::LbDown, Value::array({30, 100}), Value());
  EXPECT_EQ(b->searchText(), "") << "a left press empties it";
}

TEST_F(Dbr, HeadingRightPressSwitchesTheOrderAndPaddedKeysFollowIt) {
  auto b = browse();
  // Leaves a search key and a known record behind, to show that switching the order empties the
  // first and keeps the second.
  type(*b, "Ki");
  rightClickHeading(*b, 2);
  EXPECT_EQ(order(), 2);
  EXPECT_EQ(b->nDik, 2);
  EXPECT_EQ(b->nAktivOszlop, 2);
  // The length and the fill character come from the column's {2, 5, "0"} and describe how typed
  // keys are padded in this order.
  EXPECT_EQ(b->nSzamKeres, 5);
  EXPECT_EQ(b->cKeresKezdet, "0");
  EXPECT_EQ(b->searchText(), "");
  EXPECT_EQ(b->GetColumn(1)->headingColorBg().numOr(0), -34);
  EXPECT_EQ(b->GetColumn(2)->headingColorBg().numOr(0), 11);
  EXPECT_EQ(orderSwitches, 1);
  EXPECT_EQ(current("NEV"), "Kiss Anna") << "the record stays, the rows follow the new order";

  const long tones = kerno::searchMissTones();
  struct Step {
    std::string keys;  // typed (\b: Backspace)
    std::string kod;   // the record then
    std::string text;  // the search key then
  };
  // 00007 does not exist, 0007 finds 00072; 1234 has no padded form that exists.
  const Step steps[] = {{"12", "00012", "12"}, {"\b", "00012", "1"}, {"\b", "00003", ""},
                        {"7", "00072", "7"}, {"\b123", "00123", "123"}, {"4", "00123", "123"}};
  for (const Step& s : steps) {
    // Backspace is written as \b in the table and has to be turned into its key code here.
    for (char c : s.keys) press(*b, c == '\b' ? key::Backspace : c);
    EXPECT_EQ(current("KOD"), s.kod) << s.keys;
    EXPECT_EQ(b->searchText(), s.text) << s.keys;
  }
  EXPECT_EQ(kerno::searchMissTones(), tones + 1);
  type(*b, "123456");  // longer than the padded key: no seek at all
  EXPECT_EQ(current("KOD"), "00123");

  // A heading that stands for no order, and the active one, change nothing.
  rightClickHeading(*b, 4);
  rightClickHeading(*b, 2);
  EXPECT_EQ(order(), 2);
  EXPECT_EQ(orderSwitches, 1);
  // The group column names its order by a plain number, so padding is off again and the length
  // falls back to 0.
  rightClickHeading(*b, 3);
  EXPECT_EQ(order(), 3);
  EXPECT_EQ(b->nSzamKeres, 0);
  EXPECT_EQ(orderSwitches, 2);

  // With switching off the heading press does nothing.
  b->EnableOrder(Value(false));
  rightClickHeading(*b, 1);
  EXPECT_EQ(order(), 3);
}

// Opened in natural order, the browse has no active column. It still knows the three orders of its
// columns, but a right press on a heading does not take it out of the natural order.
TEST_F(Dbr, AnOrderNoColumnStandsForNeverSwitches) {
  {
    db::AreaSelect in("SZEMELY");
    // Set before browse() is called, because the browse takes over the order it finds when it
    // opens.
    db::DBSETORDER(0);
  }
  auto b = browse();
  EXPECT_EQ(b->nAktivOszlop, 0);
  EXPECT_EQ(b->aOrd.size(), 3u);
  rightClickHeading(*b, 2);
  EXPECT_EQ(order(), 0);
  EXPECT_EQ(orderSwitches, 0);
}

TEST_F(Dbr, PrefixBlockRunsAtEverySearchStep) {
  auto b = browse();
  int calls = 0;
  // The block's text goes in front of the typed one for the seek, so "Ko" and "vács C" together
  // find Kovács Cili, while searchText() holds just what was typed.
  b->PreSearch(Value::block([&calls](const Args&) {
    ++calls;
    return Value("Ko");
  }));
  type(*b, "vács C");
  EXPECT_EQ(current("NEV"), "Kovács Cili");
  EXPECT_EQ(b->searchText(), "vács C");
  // One call for each of the six characters, the blank included.
  EXPECT_EQ(calls, 6);
}

// The grid lies inside the frame, and the search row takes its space above it. The expected
// numbers are written out because the distances after a resize differ from those at creation:
// without search the width is 12 less than the frame's at first (676 to 664) and 14 less later
// (600 to 586).
TEST_F(Dbr, FrameGridAndSearchRowMoveAndResizeTogether) {
  struct Case {
    bool search;
    gui::Point grid;
    gui::Size gridSize;
    gui::Point gridAfter;
    gui::Size gridSizeAfter;
  };
  // Frame at {4, 52}, 676 × 356; then resized to 600 × 300 and moved to {20, 60}.
  const Case cases[] = {{true, {10, 84}, {664, 318}, {26, 92}, {586, 262}},
                        {false, {10, 58}, {664, 344}, {26, 72}, {586, 282}}};
  for (const Case& c : cases) {
    auto b = browse(c.search);
    // The qualified call reaches the grid window itself; the same call without Window:: answers
    // for the whole frame.
    EXPECT_EQ(b->Window::currentPos().x, c.grid.x);
    EXPECT_EQ(b->Window::currentPos().y, c.grid.y);
    EXPECT_EQ(b->Window::currentSize().w, c.gridSize.w);
    EXPECT_EQ(b->Window::currentSize().h, c.gridSize.h);
    EXPECT_EQ(b->currentPos().x, 4) << "the control is the frame";
    EXPECT_EQ(b->currentSize().h, 356);
    EXPECT_EQ(b->searchRow(), c.search);
    ASSERT_TRUE(b->setsize({600, 300}));
    ASSERT_TRUE(b->setpos({20, 60}));
    EXPECT_EQ(b->Window::currentPos().x, c.gridAfter.x);
    EXPECT_EQ(b->Window::currentPos().y, c.gridAfter.y);
    EXPECT_EQ(b->Window::currentSize().w, c.gridSizeAfter.w);
    EXPECT_EQ(b->Window::currentSize().h, c.gridSizeAfter.h);
    if (c.search) {
      // Measured from the moved frame at {20, 60}: 84 to the right and 6 further on in y, with a
      // width 92 less than the frame's 600.
      EXPECT_EQ(b->keres->currentPos().x, 104);
      EXPECT_EQ(b->keres->currentPos().y, 66);
      EXPECT_EQ(b->keres->currentSize().w, 508);
      EXPECT_EQ(b->s_keres->currentPos().x, 21);
    }
    b->handleEvent(ev::Resize, Value::array({0, 0}), Value::array({10, 10}));
    EXPECT_EQ(b->currentSize().w, 600) << "a resize event is swallowed";
    // Destroyed before the next round, so two browses never share the form.
    b->destroy();
  }
  auto late = std::make_shared<kerno::DBR>();
  EXPECT_FALSE(late->setsize({100, 100})) << "nothing before creation";
}

TEST_F(Dbr, ColumnsNeedAnArrayAndSearchIsFixedAtCreation) {
  auto b = std::make_shared<kerno::DBR>(form->drawingArea(), nullptr, gui::Point{4, 52}, gui::Size{300, 200});
  // A single text is refused with a message box and a nil result, and no column is added.
  EXPECT_TRUE(b->AddColumnDB(Value("nev")).isNil());
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "Az AddColumnDB tömböt vár paraméternek");
  EXPECT_EQ(boxes->shown[0].title, "Hiba!");
  EXPECT_EQ(b->colCount(), 0);
  b->AddColumnDB(Value::array({Value::array({"Név", "nev", Value(), 20})}));
  b->create();
  EXPECT_FALSE(b->EnableSearch(Value(true)));
  EXPECT_FALSE(b->lEnableSearch) << "search cannot be switched on after creation";
  // Called without an argument it removes all columns, and the orders tied to them go too.
  b->delcolumn();
  EXPECT_EQ(b->colCount(), 0);
  EXPECT_TRUE(b->aOrd.empty());
}

TEST_F(Dbr, FocusGainTellsTheFormAndRunsTheFocusBlock) {
  auto b = browse();
  int focused = 0;
  b->FocusBlock(Value::block([&focused](const Args&) {
    ++focused;
    return Value();
  }));
  // Sends the event directly, so the result does not depend on whether the platform really gives
  // the window the focus.
  b->handleEvent(ev::SetInputFocus, Value(), Value());
  EXPECT_EQ(focused, 1);
  EXPECT_EQ(form->GetLastFocusCtrl().get(), b.get()) << "the form knows its last focused control";
}

}  // namespace

namespace {

// Whether every cell and the heading of column c fit whole between the 3-pixel margins and
// the column's line, in the font the browse paints with.
void expectShownWhole(const kerno::DBR& b, int c) {
  const QFontMetrics fm(b.widget()->font());
  const auto col = b.GetColumn(c);
  EXPECT_GE(b.columnWidth(c), fm.horizontalAdvance(QString::fromStdString(col->heading())) + 7) << col->heading();
  for (int r = 1; r <= b.filledRows(); ++r) {
    const std::string text = platform::RTRIM(b.cellText(r, c));  // trailing blanks show nothing
    EXPECT_GE(b.columnWidth(c), fm.horizontalAdvance(QString::fromStdString(text)) + 7) << col->heading() << " " << text;
  }
}

// Compares the widths the columns end up with against the real text. The widths given are too
// small on purpose, so the test fails if they are used as they stand.
TEST_F(Dbr, NumbersDatesAndDigitTextsShowWholeWhateverWidthTheColumnWasGiven) {
  std::vector<std::vector<Value>> recs;
  // Two records are enough: the times end in 7 and 8, and the amounts are 13650 × 17 = 232050 and
  // 13650 × 18 = 245700.
  for (int day : {17, 18}) {
    recs.push_back({Value(platform::Date::fromYmd(2026, 12, day)), Value("23:58:0" + std::to_string(day % 10)),
                    Value::number(13650 * day, 10, 0), Value(std::string("Kiss Anna Mária"))});
  }
  makeTable(dir.path() + "esemeny.dbf", {{"EDATUM", 'D', 8, 0}, {"EORA", 'C', 8, 0}, {"BOSSZ", 'N', 10, 0}, {"NEV", 'C', 30, 0}},
            recs);
  db::DBSELECTAREA(0);
  ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, dir.path() + "esemeny.dbf", "ESEMENY", true));
  auto b = std::make_shared<kerno::DBR>(form->drawingArea(), nullptr, gui::Point{4, 52}, gui::Size{676, 356});
  b->ConnectDb(db::SELECT("ESEMENY"));
  b->EnableSearch(Value(false));
  // The widths the forms give: in characters, fewer than the values have.
  const Value amount = Value::block([](const Args&) {
    // The picture groups the digits, so a six-digit amount is shown as 11 characters, leading
    // blanks included, in a column given 6.
    return Value(platform::TRANSFORM(db::fieldGetByName("BOSSZ"), "@R 999 999 999"));
  });
  // For example the date gets 7 characters but shows 10, as in 2026.12.17, and the name gets 6
  // while Kiss Anna Mária has 15.
  b->AddColumnDB(Value::array({Value::array({"Dátum", "edatum", Value(), 7}), Value::array({"Óra", "eora", Value(), 6}),
                               Value::array({"Összeg", amount, Value(), 6}), Value::array({"Befizetve", "bossz", Value(), 3}),
                               Value::array({"Név", "nev", Value(), 6})}));
  b->create();
  gui::harness::runUntilIdle();
  ASSERT_EQ(b->filledRows(), 2);
  EXPECT_EQ(b->cellText(1, 1), "2026.12.17");
  EXPECT_EQ(b->cellText(2, 3), "    245 700");
  // The name too, though given fewer characters than its values have.
  for (int c = 1; c <= 5; ++c) expectShownWhole(*b, c);
  // The given width remains the lower limit: a column may become wider than asked for, but not
  // narrower.
  EXPECT_GE(b->columnWidth(5), kerno::columnPixels(6));
  b->destroy();
}

}  // namespace
