// Dates: day numbers, the run's text format, invalid texts, month arithmetic.
#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

#include "platform/core/settings.h"
#include "platform/time/dates.h"
#include "pinnedday.h"

using namespace platform;

namespace {
Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// Restores the run's format and century after a test that changes them.
struct FormatGuard {
  // Runs also when a fatal assertion or an exception leaves the test early, so a failure does not
  // pass its format on to later tests.
  ~FormatGuard() {
    setDateFormat("yyyy.mm.dd");
    settings().set(set::Century, true);
  }
};
}  // namespace

TEST(Date, PartsAndDayNumbers) {
  EXPECT_EQ(ymd(2000, 1, 1).julian(), 2451545);
  EXPECT_EQ(ymd(1970, 1, 1).julian(), 2440588);
  const Date d = ymd(2024, 2, 29);
  EXPECT_EQ(d.year(), 2024);
  EXPECT_EQ(d.month(), 2);
  EXPECT_EQ(d.day(), 29);
  EXPECT_EQ(d.plusDays(1), ymd(2024, 3, 1));
  // 29 days back reach January 31, and 31 more reach December 31.
  EXPECT_EQ(d.plusDays(-60), ymd(2023, 12, 31));
  // The span holds 19 leap days, from 2024 to 2096 in steps of four years; 2100 is only its end
  // and adds none.
  EXPECT_EQ(ymd(2100, 1, 1).minus(ymd(2024, 1, 1)), 76 * 365 + 19);
  // The empty date absorbs arithmetic: adding days keeps it empty, and a difference with it is 0.
  // It also sorts before the first valid day, and a step past the year 9999 leads to it.
  EXPECT_EQ(Date().plusDays(5), Date());
  EXPECT_EQ(d.minus(Date()), 0);
  EXPECT_LT(Date(), ymd(1, 1, 1));
  EXPECT_EQ(ymd(9999, 12, 31).plusDays(1), Date());
  EXPECT_EQ(Date().year(), 0);
  // every day of a long span converts back to its parts
  for (Date x = ymd(1899, 12, 25); x < ymd(2101, 1, 5); x = x.plusDays(1))
    ASSERT_EQ(ymd(x.year(), x.month(), x.day()), x) << x.julian();
}

// Parts that form no calendar day give the empty date instead of rolling over into the next month.
// 1900 has no February 29 because a century year must divide by 400, as 2000 does. Years run from
// 1 to 9999.
TEST(Date, InvalidParts) {
  struct Case {
    int y, m, d;
  } cases[] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
               {2024, 1, 0},  {2024, 1, 32}, {0, 1, 1},     {10000, 1, 1}};
  for (auto& c : cases) EXPECT_TRUE(ymd(c.y, c.m, c.d).isEmpty()) << c.y << "." << c.m << "." << c.d;
  EXPECT_FALSE(ymd(2000, 2, 29).isEmpty());
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  EXPECT_EQ(daysInMonth(2100, 2), 28);
  EXPECT_EQ(daysInMonth(2024, 4), 30);
  // A month outside 1 to 12 has 0 days.
  EXPECT_EQ(daysInMonth(2024, 13), 0);
}

TEST(Dates, TextsInTheRunFormat) {
  EXPECT_EQ(dateFormat(), "yyyy.mm.dd");
  EXPECT_EQ(DTOC(ymd(2024, 3, 5)), "2024.03.05");
  // The separators stay, so an empty date is as wide as a filled one.
  EXPECT_EQ(DTOC(Date()), "    .  .  ");
  EXPECT_EQ(CTOD("2024.03.05"), ymd(2024, 3, 5));
  // Blanks around the text and missing leading zeros are accepted; a blank inside the text is not,
  // as the next test shows.
  EXPECT_EQ(CTOD(" 2024.3.5 "), ymd(2024, 3, 5));
  EXPECT_EQ(DTOS(ymd(987, 6, 1)), "09870601");
  EXPECT_EQ(DTOS(Date()), "        ");
  EXPECT_EQ(STOD("20240229"), ymd(2024, 2, 29));
  // The span takes in the turn of the century and February 29, 2000, and each day must survive
  // both text forms.
  for (Date d = ymd(1999, 12, 1); d < ymd(2001, 3, 1); d = d.plusDays(1)) {
    ASSERT_EQ(CTOD(DTOC(d)), d);
    ASSERT_EQ(STOD(DTOS(d)), d);
  }
  // Comparing texts orders dates only because this format puts the year first and pads each part
  // to a fixed width.
  EXPECT_LT(DTOC(ymd(2023, 12, 31)), DTOC(ymd(2024, 1, 1)));  // keys sort by date
}

// CTOD wants three parts, none longer than its place in the format: "005" is refused as a day and
// 12345 as a year. STOD wants exactly eight digits that form a real day.
TEST(Dates, InvalidOrPartialTextsGiveTheEmptyDate) {
  for (const char* t : {"2024.04.31", "2023.02.29", "2024.02.31", "2024.13.01", "2024.00.10", "2024.01.00",
                        "    .  .  ", "", "2024.01.", "2024.01", "2024..01", "2024.01.05x", "x2024.01.05",
                        "2024.01.005", "20240105", "2024 .01.05", "12345.01.05"})
    EXPECT_TRUE(CTOD(t).isEmpty()) << '"' << t << '"';
  for (const char* t : {"20240431", "2024013", "202401011", "        ", "2024-1-1", "abcdefgh", ""})
    EXPECT_TRUE(STOD(t).isEmpty()) << '"' << t << '"';
}

TEST(Dates, CenturyOffAndOtherFormats) {
  FormatGuard guard;
  settings().set(set::Century, false);
  EXPECT_EQ(dateFormat(), "yy.mm.dd");
  EXPECT_EQ(DTOC(ymd(2024, 3, 5)), "24.03.05");
  EXPECT_EQ(DTOC(Date()), "  .  .  ");
  // two-digit years: 1950 to 2049
  EXPECT_EQ(CTOD("49.12.31"), ymd(2049, 12, 31));
  // The window starts at the epoch year, so 50 is the first two-digit year read as 19xx and 49 the
  // last read as 20xx.
  EXPECT_EQ(CTOD("50.01.01"), ymd(1950, 1, 1));
  // A year written with four digits is taken as it stands, even under a two-digit format and
  // outside the window.
  EXPECT_EQ(CTOD("1890.01.01"), ymd(1890, 1, 1));
  // Moves the window to 1900 through 1999, so 49 now means 1949.
  setDateEpoch(1900);
  EXPECT_EQ(CTOD("49.12.31"), ymd(1949, 12, 31));
  // FormatGuard does not restore the epoch, so the test sets it back itself.
  setDateEpoch(1950);

  setDateFormat("dd.mm.yyyy");
  // Setting a format also updates Century from the digits of its year: four switch it on, two
  // switch it off.
  EXPECT_EQ(settings().get(set::Century).logical(), true);
  EXPECT_EQ(DTOC(ymd(2024, 3, 5)), "05.03.2024");
  EXPECT_EQ(CTOD("31.01.2024"), ymd(2024, 1, 31));
  EXPECT_TRUE(CTOD("31.04.2024").isEmpty());
  setDateFormat("mm/dd/yyyy");
  EXPECT_EQ(DTOC(ymd(2024, 3, 5)), "03/05/2024");
  EXPECT_EQ(DTOC(Date()), "  /  /    ");
  EXPECT_EQ(CTOD("12/31/2024"), ymd(2024, 12, 31));
  setDateFormat("yy.mm.dd");
  EXPECT_EQ(settings().get(set::Century).logical(), false);
  EXPECT_EQ(dateFormat(), "yy.mm.dd");

  // A format needs the day, the month and a year of two or four letters, once each, with the same
  // separator between them and nothing after the last part.
  for (const char* bad : {"", "yyy.mm.dd", "yyyy.mm", "yyyy.mm.mm", "yyyy.mm-dd", "yyyymmdd", "yyyy.mm.dd."})
    EXPECT_THROW(setDateFormat(bad), std::invalid_argument) << bad;
  // A refused format leaves the previous one in force.
  EXPECT_EQ(dateFormat(), "yy.mm.dd");
}

// Days of the week run from 1 for Sunday to 7 for Saturday, and 0 stands for the empty date.
TEST(Dates, DayOfWeekAndPeriods) {
  EXPECT_EQ(DOW(ymd(2024, 3, 3)), 1);  // a Sunday
  EXPECT_EQ(DOW(ymd(2024, 3, 4)), 2);
  EXPECT_EQ(DOW(ymd(2024, 3, 9)), 7);
  EXPECT_EQ(DOW(ymd(2000, 1, 1)), 7);  // a Saturday
  EXPECT_EQ(DOW(Date()), 0);

  const Date d = ymd(2024, 8, 17);
  EXPECT_EQ(BOM(d), ymd(2024, 8, 1));
  EXPECT_EQ(EOM(d), ymd(2024, 8, 31));
  EXPECT_EQ(EOM(ymd(2024, 2, 3)), ymd(2024, 2, 29));
  EXPECT_EQ(QUARTER(d), 3);
  EXPECT_EQ(BOQ(d), ymd(2024, 7, 1));
  EXPECT_EQ(EOQ(d), ymd(2024, 9, 30));
  EXPECT_EQ(EOQ(ymd(2024, 11, 2)), ymd(2024, 12, 31));
  EXPECT_EQ(BOY(d), ymd(2024, 1, 1));
  EXPECT_EQ(EOY(d), ymd(2024, 12, 31));
  // Packs the three parts into one number, 20240000 + 800 + 17, so one comparison checks them all.
  EXPECT_EQ(YEAR(d) * 10000 + MONTH(d) * 100 + DAY(d), 20240817);
  // Each period function must pass an empty date through instead of computing with its zero parts.
  for (Date (*f)(Date) : {BOM, EOM, BOQ, EOQ, BOY, EOY}) EXPECT_TRUE(f(Date()).isEmpty());
  EXPECT_EQ(QUARTER(Date()), 0);
}

// The month is moved first and the day cut to that month's length afterwards: May 31 plus 13
// months reaches June 2025 and becomes the 30th. Negative counts cross the year backwards, and a
// result past the year 9999 is the empty date.
TEST(Dates, AddMonthClampsToTheMonthEnd) {
  struct Case {
    Date from;
    int months;
    Date to;
  } cases[] = {
      {ymd(2024, 1, 31), 1, ymd(2024, 2, 29)},  {ymd(2023, 1, 31), 1, ymd(2023, 2, 28)},
      {ymd(2024, 3, 31), -1, ymd(2024, 2, 29)}, {ymd(2024, 1, 15), -5, ymd(2023, 8, 15)},
      {ymd(2024, 5, 31), 13, ymd(2025, 6, 30)}, {ymd(2024, 12, 31), 2, ymd(2025, 2, 28)},
      {ymd(2024, 1, 1), -24, ymd(2022, 1, 1)},  {ymd(2024, 2, 29), 12, ymd(2025, 2, 28)},
      {ymd(2024, 6, 30), 0, ymd(2024, 6, 30)},  {Date(), 1, Date()},
      {ymd(9999, 12, 1), 1, Date()},
  };
  for (auto& c : cases) EXPECT_EQ(ADDMONTH(c.from, c.months), c.to) << DTOS(c.from) << " + " << c.months;
  // first day of the current month moved back five months
  EXPECT_EQ(ADDMONTH(BOM(ymd(2024, 3, 20)), -5), ymd(2023, 10, 1));
}

TEST(Dates, Clock) {
  const std::string t = TIME();
  // Fatal, because the lines below index into the text.
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[2], ':');
  EXPECT_EQ(t[5], ':');
  const double s = SECONDS();
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 86400.0);
  EXPECT_FALSE(DATE().isEmpty());
  EXPECT_GE(DATE(), ymd(2024, 1, 1));
}

TEST(Dates, ProgramClockSetAndRunningOn) {
  // Puts the clock back on any way out of the test, including a failure before the call to
  // resetClock at its end.
  struct Reset {
    ~Reset() { resetClock(); }
  } reset;
  // Ten seconds before midnight: a stalled machine still reads the same day.
  setClock(ymd(2026, 12, 17), 23 * 3600 + 59 * 60 + 50);
  EXPECT_EQ(DATE(), ymd(2026, 12, 17));
  // The last digit is left out, so the check allows for the seconds that pass between setting and
  // reading.
  EXPECT_EQ(TIME().substr(0, 7), "23:59:5");
  EXPECT_GE(SECONDS(), 86390.0);
  // The clock runs on from the moment set: across midnight the day changes.
  setClock(ymd(2026, 12, 17), 86399.999);
  // The clock was set a millisecond before midnight, so the loop normally ends after a pause or
  // two. The limit of 200 turns a clock that stands still into a failed check instead of an
  // endless wait.
  for (int i = 0; i < 200 && DATE() == ymd(2026, 12, 17); ++i) {
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  EXPECT_EQ(DATE(), ymd(2026, 12, 18));
  EXPECT_EQ(TIME().substr(0, 5), "00:00");
  setClock(ymd(2024, 2, 29), 12 * 3600);
  EXPECT_EQ(DATE(), ymd(2024, 2, 29));
  EXPECT_EQ(TIME().substr(0, 5), "12:00");
  // A moment given in UTC is shown in local time; 02:30 UTC is the same day at any offset
  // the program meets.
  setClockAt((ymd(2027, 10, 31).julian() - ymd(1970, 1, 1).julian()) * std::int64_t{86400} + 9000);
  // The moment passed is the number of days since January 1, 1970 times 86400, plus 9000 seconds
  // for 02:30.
  EXPECT_EQ(DATE(), ymd(2027, 10, 31));
  resetClock();
  EXPECT_GE(DATE(), ymd(2025, 1, 1));
}

// The run's moment: each test starts at it, whatever the tests before it did to the clock.
TEST(Dates, EveryTestStartsAtTheRunsMoment) {
  EXPECT_EQ(DATE(), PinnedDay::day());
  // Left moved on purpose, with no reset: the next test checks that this does not reach it.
  setClock(ymd(2031, 5, 14), 3600);
}
// Depends on running after the test above, which is the default order in GoogleTest. Run alone it
// still passes, but then shows nothing about a moved clock.
TEST(Dates, EveryTestStartsAtTheRunsMomentAfterATestMovedIt) {
  EXPECT_EQ(DATE(), PinnedDay::day());
}

// A valid text has a T between date and time, an hour below 24 and, if wanted, a numeric offset; a
// blank, 24:00 or a Z is refused. The same 02:59 with +02:00 and with +01:00 gives moments 3600
// seconds apart, while the day and the second of the day stay as written.
TEST(Dates, TheRunsMomentIsReadAsWrittenOrRefused) {
  struct Case {
    const char* text;
    bool valid;
    int y, m, d, second;
    std::int64_t unix;  // 0: local time
  };
  const Case cases[] = {
      {"2026-06-17T12:00", true, 2026, 6, 17, 43200, 0},
      {"2026-12-31T23:59:30", true, 2026, 12, 31, 86370, 0},
      {"2028-02-29T00:01", true, 2028, 2, 29, 60, 0},
      {"2027-10-31T02:59+02:00", true, 2027, 10, 31, 10740, 1824944340},
      {"2027-10-31T02:59+01:00", true, 2027, 10, 31, 10740, 1824947940},
      {"2027-02-29T12:00", false, 0, 0, 0, 0, 0},
      {"2027-01-01 00:01", false, 0, 0, 0, 0, 0},
      {"2027-01-01T24:00", false, 0, 0, 0, 0, 0},
      {"2027-01-01T00:01Z", false, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TestMoment> m = parseTestMoment(c.text);
    ASSERT_EQ(m.has_value(), c.valid);
    // A refused text has passed its check by now, and reading an empty optional below would be
    // undefined.
    if (!m) continue;
    EXPECT_EQ(m->day, ymd(c.y, c.m, c.d));
    EXPECT_EQ(m->secondOfDay, c.second);
    // A text without an offset carries no Unix time, which the table writes as 0.
    EXPECT_EQ(m->unixSeconds.value_or(0), c.unix);
  }
}
