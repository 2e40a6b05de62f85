// The working period, the closing day and bank days.
#include <gtest/gtest.h>

#include "app/common/calendar.h"
#include "appdata.h"
#include "platform/db/dbfuncs.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"

namespace db = platform::db;
using apptest::ymd;
using platform::Date;
using platform::Value;
using namespace dorvanw;

namespace {

// Runs DATOLV and DATIR first with the parameter table closed, then with it open, since they must
// leave the table as they found it.
TEST(Calendar, WorkingPeriodIsReadAndStoredWhetherParametIsOpenOrNot) {
  apptest::DataDir d;
  d.param({{"E_KEZD", Value(ymd(2024, 1, 1))}, {"E_VEG", Value(ymd(2024, 1, 31))}});
  Date from, to;
  EXPECT_TRUE(DATOLV(from, to));
  EXPECT_TRUE(from == ymd(2024, 1, 1) && to == ymd(2024, 1, 31));
  EXPECT_EQ(db::SELECT("PARAMET"), 0) << "opened for the read and closed again";

  EXPECT_TRUE(DATIR(ymd(2024, 2, 1)));
  DATOLV(from, to);
  EXPECT_TRUE(from == ymd(2024, 2, 1) && to == ymd(2024, 1, 31)) << "only the start given: the end stays";

  kerno::NYIT(Value(0), "paramet");
  kerno::NYIT(Value(0), "afa");
  // Opened last so that the selected area is not PARAMET; otherwise a DATIR that failed to select
  // the caller's area again would go unnoticed.
  const int caller = db::SELECT();
  EXPECT_TRUE(DATIR(ymd(2024, 3, 1), ymd(2024, 3, 31)));
  EXPECT_EQ(db::SELECT(), caller);
  EXPECT_NE(db::SELECT("PARAMET"), 0) << "an open parameter table stays open";
  db::DBSELECTAREA("PARAMET");
  EXPECT_TRUE(db::DBRLOCKLIST().empty()) << "the lock is released after the write";
  DATOLV(from, to);
  EXPECT_TRUE(from == ymd(2024, 3, 1) && to == ymd(2024, 3, 31));
}

TEST(Calendar, ClosingDayFromTheParametersOrFromAPersonsFinalisedLines) {
  apptest::DataDir d;
  d.param({{"TVZAR", Value(ymd(2024, 3, 31))}});
  d.billingLine("00001", ymd(2024, 2, 1), "*");
  d.billingLine("00001", ymd(2024, 2, 29), "*");
  d.billingLine("00001", ymd(2024, 3, 1), " ");
  d.billingLine("00002", ymd(2024, 2, 1), " ");
  d.billingLine("00002", ymd(2024, 2, 2), "*");
  auto h = HATARIDO();
  // The second element is the closing day itself, the first the day after it: TVZAR 2024.03.31
  // gives 2024.04.01.
  EXPECT_TRUE(h[0] == ymd(2024, 4, 1) && h[1] == ymd(2024, 3, 31));
  h = HATARIDO(std::string("00001"));
  EXPECT_TRUE(h[0] == ymd(2024, 3, 1)) << "billing lines not open: read and closed again";
  EXPECT_EQ(db::SELECT("INKA"), 0);

  kerno::NYIT(Value(0), "inka");
  // An order set on purpose, so that the check at the end shows whether HATARIDO put it back after
  // its own search.
  db::DBSETORDER(3);
  kerno::NYIT(Value(0), "afa");
  const int caller = db::SELECT();
  // The last "*" line of 00001 is 2024.02.29, so the first open day is 2024.03.01; the " " line of
  // that day is not finalised and does not move it.
  h = HATARIDO(std::string("00001"));
  EXPECT_TRUE(h[0] == ymd(2024, 3, 1) && h[1] == ymd(2024, 2, 29));
  // 00002 has an unfinalised line before its "*" line, so the later one does not count; 00009 has
  // no lines. Both get the fallback pair.
  for (const char* open : {"00002", "00009"}) {
    SCOPED_TRACE(open);
    h = HATARIDO(std::string(open));
    EXPECT_TRUE(h[0] == ymd(2000, 1, 1) && h[1] == ymd(1999, 12, 31));
  }
  EXPECT_EQ(db::SELECT(), caller);
  db::DBSELECTAREA("INKA");
  EXPECT_EQ(db::INDEXORD(), 3) << "the order of inka is given back";
}

TEST(Calendar, BankDaysCountFromTheStartAcrossMonthsOfTheCalendar) {
  apptest::DataDir d;
  apptest::Boxes boxes;
  d.workMonth(2024, 3);  // 2024.03.01 is a Friday
  d.workMonth(2024, 4);
  kerno::NYIT(Value(0), "bnap");
  kerno::NYIT(Value(0), "afa");
  const int caller = db::SELECT();
  struct Case {
    int days;
    Date start;
    bool ok;
    Date result;
  };
  // The start counts as day one if it is a bank day: 8 days from Friday 03.01 are 03.01, 03.04 to
  // 03.08, 03.11 and 03.12. A Saturday start moves on to Monday 03.04. Zero days return the start
  // without needing its month in the calendar, and 40 days run past the end of April, which fails
  // with an empty date.
  for (const Case& c : {Case{0, ymd(2025, 1, 1), true, ymd(2025, 1, 1)},
                        Case{1, ymd(2024, 3, 1), true, ymd(2024, 3, 1)},
                        Case{1, ymd(2024, 3, 2), true, ymd(2024, 3, 4)},
                        Case{8, ymd(2024, 3, 1), true, ymd(2024, 3, 12)},
                        Case{3, ymd(2024, 3, 28), true, ymd(2024, 4, 1)},
                        Case{40, ymd(2024, 3, 28), false, Date()}}) {
    SCOPED_TRACE(c.days);
    // A date no case expects, so a result left unwritten cannot pass for a right one.
    Date b_ig = ymd(1999, 1, 1);
    EXPECT_EQ(KER_BNAP(c.days, c.start, b_ig), c.ok);
    EXPECT_TRUE(b_ig == c.result) << platform::DTOS(b_ig);
    EXPECT_EQ(db::SELECT(), caller);
  }
  // Running out of calendar days, as in the 40-day case, is reported by the return value alone;
  // the box below comes only when the start's own month is absent.
  EXPECT_TRUE(boxes.shown().empty());
  Date b_ig = ymd(1999, 1, 1);
  EXPECT_FALSE(KER_BNAP(2, ymd(2024, 5, 2), b_ig));
  EXPECT_TRUE(b_ig == ymd(1999, 1, 1)) << "a month the calendar lacks leaves the date";
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincs a Naptárban ilyen dátum!"});
}

}  // namespace
