#pragma once
// The runtime's date and time functions. Dates show as "yyyy.mm.dd" (century on).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/time/date.h"

namespace platform {

// The run's date format ("yyyy.mm.dd"); with the century setting off (settings(),
// set::Century) the year shows with two digits ("yy.mm.dd"). Read by DTOC/CTOD.
// The format names the order of the year ("yy" or "yyyy"), month ("mm") and day ("dd")
// and one separator between them: "yyyy.mm.dd", "yy.mm.dd", "dd.mm.yyyy", "mm/dd/yyyy".
// The year width is the century setting: setDateFormat sets it from the format's year
// (four digits: on), and dateFormat() shows the year as that setting says. A format of
// another shape throws std::invalid_argument and leaves the format as it was.
std::string dateFormat();
void setDateFormat(std::string_view format);
// Two-digit years read by CTOD: the year from epoch to epoch + 99 that ends in those
// digits. Default 1950 (so "49" is 2049 and "50" is 1950).
int dateEpoch();
void setDateEpoch(int firstYear);

// The program's clock, which DATE, TIME and SECONDS read. It runs with the system clock;
// setClock moves it to the given day and second of that day (local time), from where it
// runs on at the system clock's pace; resetClock puts it back on the system clock. Tests
// use it to work on a day of their choice or across midnight.
void setClock(Date day, double secondsOfDay);
// The same from a moment in seconds since 1970-01-01 UTC: one of the two moments a local
// time names in the hour the clocks are put back.
void setClockAt(std::int64_t unixSeconds);
void resetClock();

Date DATE();                      // today
std::string TIME();               // "hh:mm:ss"
double SECONDS();                 // seconds since midnight, with fractions
std::string DTOC(Date d);         // in the run's format; the empty date as "    .  .  "
// DTOC of the date whose DTOS is ymd (8 digits of a valid date from year 1000 on, or 8
// blanks), written to out (10 bytes at most); its length.
std::size_t DTOCofDigits(const char* ymd, char* out);
// What DTOCofDigits writes by besides the digits (the date format and SET CENTURY), as one
// word that is never 0: the same word, the same text for the same digits.
std::uint32_t dateTextShape();
// In the run's order; each part 1 to 2 digits (the year 1 to 4, two or fewer read through
// the epoch), separated by one ".", "/" or "-", blanks around the whole allowed. Anything
// else, a partial text or a day the month does not have -> the empty date.
Date CTOD(std::string_view text);
std::string DTOS(Date d);         // "yyyymmdd"; empty -> 8 blanks
void sortableDigits(Date d, char* out);  // DTOS's eight bytes written at out
Date STOD(std::string_view text); // exactly 8 digits "yyyymmdd"; anything else -> empty date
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
