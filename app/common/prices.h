#pragma once
// The one pricing rule: the fee of a menu on a day for a fee type, less the committee
// discount a person has on that day.

#include <optional>
#include <string>

#include "platform/time/date.h"

namespace dorvanw {

// AR_KERESO(menu, fee type, day, [person]): the rate of teritft in force on the day (the
// row of that menu and fee type with the latest DDAT not after the day; 0 when none),
// reduced by the person's "ETKEBIZ" discount of archivt valid on the day: "2" 25 %, "3"
// 50 %, "4" 75 % (each rounded to whole forints), "5" free; anything else none. Codes are
// compared exactly as stored. teritft and archivt are opened shared and read-only when
// not open and stay open; teritft stays on the rate row used (its DDAT is the rate's
// valid-from date); the caller's work area is selected again.
double AR_KERESO(const std::string& menu, const std::string& feeType, platform::Date day,
                 const std::optional<std::string>& person = std::nullopt);

}  // namespace dorvanw
