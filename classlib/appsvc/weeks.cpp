/*
 * Converts between dates and week numbers by arithmetic on the day of the year, shifted by the
 * weekday of 1 January. Weekdays run from 1 for Sunday to 7 for Saturday.
 */
#include "classlib/appsvc/weeks.h"

#include <cmath>

#include "platform/time/dates.h"

namespace vexa2 {

using platform::Date;

namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int monthLength(int y, int m) {
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : len[m - 1];
}
int weekdayOfJanFirst(int y) { return platform::DOW(Date::fromYmd(y, 1, 1)); }
}  // namespace

int IS_53KW(Date date) {
  if (date.isEmpty()) return 0;
  const int y = date.year();
  // A year has 53 weeks exactly when it starts or ends on a Thursday.
  return platform::DOW(Date::fromYmd(y, 1, 1)) == 5 || platform::DOW(Date::fromYmd(y, 12, 31)) == 5 ? 1 : 0;
}

long D2WEEK(Date date, std::optional<double> mode) {
  if (date.isEmpty()) return 0;
  int y, m, d;
  date.toYmd(y, m, d);
  long n = d;
  for (int i = 1; i < m; ++i) n += monthLength(y, i);
  const int w = weekdayOfJanFirst(y);
  // The shift makes n / 7 the week number. 1 January 2021 is a Friday (6), so n is 1 + 3 = 4 and
  // the week 0: it belongs to 2020, giving 53, or 202053 with a mode.
  n += (w - 3) + (w <= 5 ? 7 : 0);
  long week = n / 7;
  long year = y;
  if (week <= 0) {
    // Only the first three January days get here, so 30 days back is surely the previous year.
    week = 52 + IS_53KW(date.plusDays(-30));
    --year;
  } else if (week == 53 && IS_53KW(date) == 0) {
    week = 1;
    ++year;
  }
  return mode.value_or(0) != 0 ? year * 100 + week : week;
}

Date WEEK2D(double week, std::optional<double> yearArg) {
  const long wk = long(std::fmod(week, 100));
  long year = yearArg ? long(*yearArg) : platform::DATE().year();
  if (week == 0 || wk > 53) return {};
  if (yearArg && *yearArg == 0) year = long(week / 100);
  // After the correction n is the day of the year of the week's Friday, which may lie beyond
  // December.
  long n = wk * 7;
  const int w = weekdayOfJanFirst(int(year));
  if (w <= 5) n -= w;
  else if (w == 6) n += 1;
  if (n <= 0) return {};
  int month = 0;
  while (n > 0) {
    if (++month > 12) {
      month = 1;
      ++year;
    }
    const int len = monthLength(int(year), month);
    if (n <= len) break;
    n -= len;
  }
  Date d = Date::fromYmd(int(year), month, int(n));
  if (d.isEmpty()) return {};
  const int k = platform::DOW(d);
  return d.plusDays(k == 1 ? -6 : -(k - 2));
}

}  // namespace vexa2
