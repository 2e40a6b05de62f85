#pragma once
// The day table of a span as the period dialog builds it from a calendar whose weekends are
// not ordering days (DataDir::workMonth).

#include <vector>

#include "app/common/period.h"
#include "app/shell/lookups.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace apptest {

inline std::vector<dorvanw::PeriodDay> weekdayPeriod(platform::Date from, platform::Date to) {
  std::vector<dorvanw::PeriodDay> out;
  for (platform::Date x = from; x <= to; x = x.plusDays(1)) {
    const int dow = platform::DOW(x);
    out.push_back({dow == 1 || dow == 7 ? "N" : ".", platform::LEFT(dorvanw::shell::MAGYARNAP(x), 1), x});
  }
  return out;
}

}  // namespace apptest
