#pragma once
// Calendar weeks (Monday to Sunday; week 1 holds the year's first Thursday).

#include <optional>

#include "platform/time/date.h"

namespace vexa2 {

// The week of the date (1 to 53); with a mode other than 0 the week-year * 100 + week.
// 0 for the empty date.
long D2WEEK(platform::Date date, std::optional<double> mode = std::nullopt);
// The Monday of the week (its remainder after division by 100) of the week-year: the
// current year when none is given, the week argument's hundreds when 0. The empty date for
// week 0 or a week above 53.
platform::Date WEEK2D(double week, std::optional<double> year = std::nullopt);
// 1 when the date's calendar year has 53 weeks, else 0.
int IS_53KW(platform::Date date);

}  // namespace vexa2
