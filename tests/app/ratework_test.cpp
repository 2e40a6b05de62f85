// The fee-rate form's work table: loading and storing an edited rate.
#include <gtest/gtest.h>

#include "app/common/ratework.h"
#include "appdata.h"
#include "platform/db/dbfuncs.h"
#include "platform/time/dates.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"

namespace db = platform::db;
using apptest::ymd;
using platform::Date;
using platform::Value;
using namespace dorvanw;

namespace {

// Exercises the work table behind the fee-rate form. SetUp stores menus, fee types and rates,
// opens the tables and lets TERDIJ_K1 fill WORK and the history in work.elozm. A test then uses
// edit to stand on a row, passes a date and fee to TERDIJ_K2, and compares the row, the history
// and the stored teritft rows. The helpers move the selected area and record, so a test positions
// itself again before relying on either.
class RateTable : public ::testing::Test {
 protected:
  void SetUp() override {
    d.menu("0001", "Ebéd");
    d.menu("0002", "Reggeli");
    d.feeType("1", "Teljes árú");
    d.feeType("2", "Kedvezményes");
    // The rates are stored out of date order, 110 of June 2023 after 120 of January 2024, so the
    // newest cannot be found by taking the last row. Their record numbers, 1 to 5 as added, show
    // up in MREC.
    d.rate("0001", "1", 100, ymd(2023, 1, 1));
    d.rate("0001", "1", 120, ymd(2024, 1, 1));
    d.rate("0001", "1", 110, ymd(2023, 6, 1));
    d.rate("0001", "2", 60, ymd(2024, 1, 1));
    d.rate("0009", "1", 999, ymd(2024, 1, 1));  // a menu that no longer exists
    // The task's preconditions: the rates marked, opened exclusively; menu at its top.
    kerno::NYIT(Value(0), "teritft", true);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) db::fieldPutByName("JEL", Value(true));
    kerno::NYIT(Value(0), "terites");
    ASSERT_FALSE(openRateWorkTable().empty());
    NYIT_MENU();
    TERDIJ_K1(work);
  }
  static void NYIT_MENU() {
    kerno::NYIT(Value(0), "menu");
    db::DBGOTOP();
  }
  // The work rows: "menu type fee date rec".
  static std::vector<std::string> workRows() {
    std::vector<std::string> out;
    db::DBSELECTAREA("WORK");
    // The walk ends past the last row with WORK selected, so the position held before the call is
    // lost.
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      out.push_back(db::fieldGetByName("MENU").text() + " " + db::fieldGetByName("MKEDV").text() + " " +
                    std::to_string(int(db::fieldGetByName("MFT").num())) + " " +
                    platform::DTOS(db::fieldGetByName("MDD").date()) + " " +
                    std::to_string(int(db::fieldGetByName("MREC").num())));
    }
    return out;
  }
  std::vector<std::string> history() const {
    // Each entry holds the key, the fee and the date; the key is menu and type run together, so
    // "00011" is menu 0001, type 1.
    std::vector<std::string> out;
    for (const Value& e : work.elozm.items())
      out.push_back(e.items()[0].text() + " " + std::to_string(int(e.items()[1].num())) + " " +
                    platform::DTOS(e.items()[2].date()));
    return out;
  }
  // Positions the work table on a menu and fee type, and menu on the menu.
  static void edit(const std::string& menu, const std::string& type) {
    // MENU is positioned first so that WORK is the area left selected, which lets a test read
    // RECNO straight afterwards.
    db::DBSELECTAREA("MENU");
    db::DBSEEK(Value(menu));
    db::DBSELECTAREA("WORK");
    db::DBSEEK(Value(menu + type));
    ASSERT_TRUE(db::FOUND());
  }
  long rateCount() const { return static_cast<long>(d.rows("teritft").size()); }

  apptest::DataDir d;
  RateWork work;
};

TEST_F(RateTable, LoadingGivesEveryMenuAndFeeTypeItsRateAndDropsRatesOfLostMenus) {
  // The newest rate goes into the row with its record number, 120 from record 2. Menu 0002 has no
  // rates, so its rows show 0, a date of eight blanks and record 0.
  EXPECT_EQ(workRows(), (std::vector<std::string>{"0001 1 120 20240101 2", "0001 2 60 20240101 4",
                                                  "0002 1 0          0", "0002 2 0          0"}));
  EXPECT_EQ(history(), (std::vector<std::string>{"00011 110 20230601", "00011 100 20230101"}));
  EXPECT_EQ(rateCount(), 4) << "the rate of menu 0009 is gone";
  db::DBSELECTAREA("TERITFT");
  // Filling the table and dropping the lost menu's rate do not count as a change by the user.
  EXPECT_FALSE(work.valtozas);
}

TEST_F(RateTable, TheSameFeeChangesNothingAndTheSameDateCorrectsInPlace) {
  edit("0001", "1");
  const long row = db::RECNO();
  // The later date alone is not stored: with the fee still 120 the call returns the same row and
  // leaves valtozas unset.
  EXPECT_EQ(TERDIJ_K2(work, ymd(2024, 2, 1), 120), row);
  EXPECT_FALSE(work.valtozas);
  EXPECT_EQ(TERDIJ_K2(work, ymd(2024, 1, 1), 125), row);
  EXPECT_TRUE(work.valtozas);
  EXPECT_EQ(history().size(), 2u);
  db::DBCLOSEALL();
  const auto rates = d.rows("teritft");
  ASSERT_EQ(rates.size(), 4u);
  // Index 1 is record 2, the rate of 1 January 2024, now 125 instead of 120, with no fifth row
  // added.
  EXPECT_EQ(rates[1].at("FT").num(), 125);
}

TEST_F(RateTable, AFirstRateFillsTheRowAndANewDateReplacesTheRowKeepingTheOldRate) {
  edit("0002", "2");
  const long row = db::RECNO();
  EXPECT_EQ(TERDIJ_K2(work, ymd(2024, 3, 1), 70), row);
  // A first rate has no predecessor, so the history keeps its two entries while teritft gains a
  // row.
  EXPECT_EQ(history().size(), 2u);
  EXPECT_EQ(rateCount(), 5);

  // A free fee type's first rate is 0 Ft: stored all the same, with its date, though the row
  // without a rate shows 0 too.
  edit("0002", "1");
  const long free = db::RECNO();
  EXPECT_EQ(TERDIJ_K2(work, ymd(2024, 3, 1), 0), free);
  db::DBSELECTAREA("WORK");
  db::DBGOTO(free);
  EXPECT_TRUE(db::fieldGetByName("MDD").date() == ymd(2024, 3, 1));
  // Four rates remained after loading; the 70 became the fifth record and this free rate the
  // sixth.
  EXPECT_EQ(db::fieldGetByName("MREC").num(), 6);
  EXPECT_EQ(rateCount(), 6);

  edit("0001", "1");
  // Both fee and date differ from the row's 120 of 1 January, so the new rate is added and the old
  // one kept. The returned number is used to find the row, as it need not be the one edited.
  const long replaced = TERDIJ_K2(work, ymd(2024, 9, 1), 130);
  EXPECT_NE(replaced, 0);
  db::DBSELECTAREA("WORK");
  db::DBGOTO(replaced);
  EXPECT_EQ(db::fieldGetByName("MFT").num(), 130);
  EXPECT_TRUE(db::fieldGetByName("MDD").date() == ymd(2024, 9, 1));
  EXPECT_EQ(db::fieldGetByName("MREC").num(), 7);
  // The replaced 120 now heads the history of its key, ahead of the older 110 and 100.
  EXPECT_EQ(history(),
            (std::vector<std::string>{"00011 120 20240101", "00011 110 20230601", "00011 100 20230101"}));
  EXPECT_EQ(rateCount(), 7);
}

TEST(RateHistory, SortsByKeyThenNewestFirst) {
  // The middle values only label the entries. Key 00011 comes before 00022, and within it 2023
  // before 2020, so the labels must read 3, 2, 1.
  Value h = Value::array({Value::array({"00022", 1, ymd(2020, 1, 1)}), Value::array({"00011", 2, ymd(2020, 1, 1)}),
                          Value::array({"00011", 3, ymd(2023, 1, 1)})});
  sortRateHistory(h);
  EXPECT_EQ(h.items()[0].items()[1].num(), 3);
  EXPECT_EQ(h.items()[1].items()[1].num(), 2);
  EXPECT_EQ(h.items()[2].items()[1].num(), 1);
}

}  // namespace
