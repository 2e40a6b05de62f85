#pragma once
// The runtime's date and time functions. Dates show as "yyyy.mm.dd" (century on).

#include <string>
#include <string_view>

#include "platform/time/date.h"

namespace platform {

// The run's date format ("yyyy.mm.dd"); with the century setting off (settings(),
// set::Century) the year shows with two digits ("yy.mm.dd"). Read by DTOC/CTOD.
std::string dateFormat();
void setDateFormat(std::string_view format);

Date DATE();                      // today
std::string TIME();               // "hh:mm:ss"
double SECONDS();                 // seconds since midnight, with fractions
std::string DTOC(Date d);         // in the run's format; the empty date as "    .  .  "
Date CTOD(std::string_view text); // in the run's format; invalid -> empty date
std::string DTOS(Date d);         // "yyyymmdd"; empty -> 8 blanks
Date STOD(std::string_view text); // invalid -> empty date
int YEAR(Date d);
int MONTH(Date d);
int DAY(Date d);
int DOW(Date d);  // 1 = Sunday; 0 for the empty date

Date BOM(Date d);
Date EOM(Date d);
Date BOQ(Date d);
Date EOQ(Date d);
Date BOY(Date d);
Date EOY(Date d);
int QUARTER(Date d);
Date ADDMONTH(Date d, int months);  // clamps to the month's last day
int daysInMonth(int year, int month);

}  // namespace platform
