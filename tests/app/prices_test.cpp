// The fee of a menu on a day for a fee type and a person.
#include <gtest/gtest.h>

#include "app/common/prices.h"
#include "appdata.h"
#include "platform/db/dbfuncs.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"

namespace db = platform::db;
using apptest::ymd;
using dorvanw::AR_KERESO;
using platform::Value;

namespace {

// Checks the fee AR_KERESO gives for a menu, a fee type, a day and an optional person against a
// small set of dated rates and discounts. SetUp writes those rows before each test. The first test
// compares fees case by case; the second watches what a call leaves behind: the selected area, the
// rate row and whether ARCHIVT is open. The second test's calls build on one another, so their
// order matters.
class Prices : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two rates of one menu and type let the day choose: 29 February 2024 still costs 100, 1 March
    // already 120, and a day before the first row costs 0.
    d.rate("0001", "1", 100, ymd(2024, 1, 1));
    d.rate("0001", "1", 120, ymd(2024, 3, 1));
    d.rate("0001", "2", 80, ymd(2024, 1, 1));
    d.rate("0002", "1", 205, ymd(2024, 1, 1));
    d.rate("0003", "1", 120.5, ymd(2024, 1, 1));
    d.rate("0004", "1", 0, ymd(2024, 1, 1));
    // The code decides the share left to pay. Of a rate of 205, code 2 leaves 154, 3 leaves 103, 4
    // leaves 51 and 5 leaves 0; codes 1 and 9 take nothing off.
    d.discount("00001", "3", ymd(2024, 1, 1));
    d.discount("00001", "1", ymd(2024, 6, 1));
    d.discount("00002", "5", ymd(2024, 9, 1));  // not valid yet in the cases below
    d.discount("00003", "2", ymd(2024, 1, 1));
    d.discount("00004", "4", ymd(2024, 1, 1));
    d.discount("00005", "5", ymd(2024, 1, 1));
    d.discount("00006", "9", ymd(2024, 1, 1));
  }
  apptest::DataDir d;
};

TEST_F(Prices, TheRateInForceOnTheDayLessTheDiscountValidThen) {
  struct Case {
    const char* menu;
    const char* type;
    platform::Date day;
    std::optional<std::string> person;
    double fee;
  };
  // A discounted fee comes out whole: half of 205 is 102.5 and gives 103, half of 120.5 is 60.25
  // and gives 60. Without a discount the rate keeps its fraction, as the empty person code shows
  // with 120.5.
  for (const Case& c : {Case{"0001", "1", ymd(2024, 2, 29), std::nullopt, 100},
                        Case{"0001", "1", ymd(2024, 3, 1), std::nullopt, 120},
                        Case{"0001", "1", ymd(2023, 12, 31), std::nullopt, 0},
                        Case{"0001", "2", ymd(2024, 3, 1), std::nullopt, 80},
                        Case{"0001", "3", ymd(2024, 3, 1), std::nullopt, 0},
                        Case{"0003", "1", ymd(2024, 3, 1), std::string(""), 120.5},
                        Case{"0001", "1", ymd(2024, 5, 31), std::string("00001"), 60},
                        Case{"0001", "1", ymd(2024, 6, 1), std::string("00001"), 120},
                        Case{"0003", "1", ymd(2024, 3, 1), std::string("00001"), 60},
                        Case{"0002", "1", ymd(2024, 3, 1), std::string("00003"), 154},
                        Case{"0002", "1", ymd(2024, 3, 1), std::string("00001"), 103},
                        Case{"0002", "1", ymd(2024, 3, 1), std::string("00004"), 51},
                        Case{"0002", "1", ymd(2024, 3, 1), std::string("00005"), 0},
                        Case{"0002", "1", ymd(2024, 3, 1), std::string("00006"), 205},
                        Case{"0002", "1", ymd(2024, 3, 1), std::string("00002"), 205},
                        Case{"0002", "1", ymd(2024, 3, 1), std::string("00009"), 205},
                        Case{"1", "1", ymd(2024, 3, 1), std::nullopt, 0}}) {
    SCOPED_TRACE(std::string(c.menu) + c.type + platform::DTOS(c.day) + c.person.value_or("-"));
    EXPECT_EQ(AR_KERESO(c.menu, c.type, c.day, c.person), c.fee);
  }
}

TEST_F(Prices, TheCallersAreaIsKeptAndTheRateRowStaysUnderThePointer) {
  kerno::NYIT(Value(0), "afa");
  const int caller = db::SELECT();
  EXPECT_EQ(AR_KERESO("0001", "1", ymd(2024, 4, 1)), 120);
  EXPECT_EQ(db::SELECT(), caller);
  EXPECT_TRUE(db::fieldGetByName("TERITFT->DDAT").date() == ymd(2024, 3, 1));
  // This has to be checked before the call that finds a discount, because that one leaves ARCHIVT
  // open and the area number is then no longer 0.
  EXPECT_EQ(db::SELECT("ARCHIVT"), 0) << "no person: the discounts are not read";
  // A free rate never reaches the discounts either.
  EXPECT_EQ(AR_KERESO("0004", "1", ymd(2024, 4, 1), std::string("00001")), 0);
  EXPECT_EQ(db::SELECT("ARCHIVT"), 0);
  EXPECT_EQ(AR_KERESO("0001", "1", ymd(2024, 4, 1), std::string("00001")), 60);
  EXPECT_NE(db::SELECT("ARCHIVT"), 0) << "left open for the next call";
  EXPECT_EQ(db::SELECT(), caller);
}

}  // namespace
