/*
 * Checks the conversion from dates to week numbers and back. Weeks start on Monday, and days
 * around New Year can belong to a week of the neighbouring year. Fixed cases pin those edges, then
 * a sweep over several years chains both functions day by day.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/weeks.h"
#include "platform/time/dates.h"

using namespace vexa2;
using platform::Date;

TEST(Weeks, DateToWeek) {
  struct Case {
    int y, m, d;
    long week, yearWeek;
  } cases[] = {
      {2026, 1, 1, 1, 202601},    {2026, 12, 31, 53, 202653}, {2027, 1, 1, 53, 202653}, {2021, 1, 3, 53, 202053},
      {2021, 1, 4, 1, 202101},    {2024, 12, 30, 1, 202501},  {2026, 6, 15, 25, 202625}, {2100, 3, 1, 9, 210009},
  };
  for (const auto& c : cases) {
    const Date d = Date::fromYmd(c.y, c.m, c.d);
    EXPECT_EQ(D2WEEK(d), c.week) << c.y << "-" << c.m << "-" << c.d;
    // With the flag set, the week's own year goes in front as year * 100 + week: 2027-01-01 lies
    // in week 53 of 2026, so it gives 202653.
    EXPECT_EQ(D2WEEK(d, 1), c.yearWeek) << c.y << "-" << c.m << "-" << c.d;
  }
  EXPECT_EQ(D2WEEK(Date()), 0);
  EXPECT_EQ(D2WEEK(Date::fromYmd(2027, 1, 1), 0), 53);
}

TEST(Weeks, WeekToMonday) {
  struct Case {
    double week;
    std::optional<double> year;
    Date want;
  } cases[] = {
      {1, 2026, Date::fromYmd(2025, 12, 29)},      {53, 2026, Date::fromYmd(2026, 12, 28)},
      {1, 2021, Date::fromYmd(2021, 1, 4)},        {10, 2027, Date::fromYmd(2027, 3, 8)},
      {202601, 0, Date::fromYmd(2025, 12, 29)},    {53, 2025, Date::fromYmd(2025, 12, 29)},
      {0, 2026, Date()},                           {54, 2026, Date()},
      {202600, 0, Date()},
  };
  // Week 53 is taken even for 2025, which has 52 weeks, and lands on 2025-12-29; weeks 0 and 54
  // give the empty date.
  for (const auto& c : cases) EXPECT_EQ(WEEK2D(c.week, c.year), c.want) << c.week;
  EXPECT_EQ(WEEK2D(202601), WEEK2D(1, platform::DATE().year()));
  // Every day of a few years goes back to the Monday of its own week.
  for (Date d = Date::fromYmd(2019, 12, 20); d < Date::fromYmd(2028, 1, 10); d = d.plusDays(1)) {
    const long yw = D2WEEK(d, 1);
    const Date monday = WEEK2D(double(yw % 100), double(yw / 100));
    ASSERT_EQ(platform::DOW(monday), 2);
    ASSERT_TRUE(d.minus(monday) >= 0 && d.minus(monday) < 7) << d.year() << "-" << d.month() << "-" << d.day();
  }
}
