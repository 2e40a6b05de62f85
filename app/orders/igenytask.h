#pragma once
// The working state of one run of the per-person order calendar (IGENYKAR), which the task,
// the calendar form, its editing methods and its save share: the period and its day table,
// the person, the menus of the person's group, the order grid, the fee-type history and the
// closing limit.

#include <array>
#include <string>
#include <vector>

#include "app/common/period.h"
#include "platform/time/date.h"

namespace dorvanw::orders {

// One menu of the person's group: code (4 characters), name (trimmed, lower case), meal
// letters (five positions R T E U V, upper case, blank where not served).
struct MenuEntry {
  std::string code;
  std::string name;
  std::string rev;
};

// One entry of the fee-type history: the fee type and the day it is valid from.
struct FeeTypeFrom {
  std::string tmod;
  platform::Date from;
};

// Cell values of the order grid.
inline constexpr char kOrdered = 'X';
inline constexpr char kNotOrdered = '.';
inline constexpr char kNoOrderDay = ' ';

// The five meal slots in order.
inline constexpr char kSlotLetters[] = "RTEUV";

struct OrderTask {
  PeriodContext period;            // kezd, veg and the day table tnapok of the person
  std::vector<PeriodDay> alapnap;  // the day table as the period dialog built it
  std::string f_fonap;             // the every-day group codes (system constant 53)
  std::string mszsz;               // the person's code
  std::string mikod;               // the person's meal group
  std::string tkod;                // the person's current fee type
  std::vector<MenuEntry> tmenuk;   // the group's menus shown (at most 12)
  // The order grid: row i = menu i, character j = day j ("X", "." or " ").
  std::vector<std::string> tadat;
  std::vector<int> tossz;             // "X" cells per row
  std::vector<FeeTypeFrom> termod;    // the person's fee-type history in valid-from order
  std::array<platform::Date, 2> hatar;  // first open day, last finalised day
  bool utal_zart = false;  // the month's voucher amount may not change
  bool valtozas = false;   // the grid was changed
};

// The fee type of a day: that of the latest history entry valid on the day; a day before
// every entry takes the person's current fee type.
std::string feeTypeOn(const OrderTask& t, platform::Date day);

// The month key of a day: four digits of the year, two of the month.
std::string monthKey(platform::Date day);

// The five meal slots (R T E U V) a menu fills from its meal letters: the code in each slot
// whose letter the letters hold, four blanks elsewhere. Other characters are passed over.
std::array<std::string, 5> menuSlots(const std::string& code, const std::string& letters);

// Writes the five slots' menu codes and fees into MENU1..5 and TFT1..5 of the current day row.
void putDaySlots(const std::array<std::string, 5>& menus, const std::array<double, 5>& fees);

// The person's fee-type history: the "ETKEZES" rows of archivt in valid-from order, or the
// current fee type from the first day when there is none. Opens archivt when not open.
std::vector<FeeTypeFrom> feeTypeHistory(const std::string& person, const std::string& tkod);

// The first day a person may be ordered for: the day their first fee type stands from. A
// person has no meal fee before it, so no order form writes an order there. An empty date
// (a history that stands from the beginning) leaves every day open.
platform::Date firstOrderDay(const std::vector<FeeTypeFrom>& termod);

// Takes a person's days before their first order day out of a day table of the person: they
// become days without ordering ("N"), so no form shows them to order and no save writes
// them. Gives back the ordering days so left out, in order.
std::vector<platform::Date> leaveOutBeforeStart(std::vector<PeriodDay>& days, platform::Date first);

// What the forms tell of the days left out: the first order day and the days, by month.
std::string beforeStartText(platform::Date first, const std::vector<platform::Date>& left);

// Days named compactly, month by month: "2027.06.: 01 02 03, 2027.07.: 01".
std::string daysByMonth(const std::vector<platform::Date>& days);

}  // namespace dorvanw::orders
