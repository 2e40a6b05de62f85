#pragma once
// Orders of a whole meal group at once: one menu for every member over a period (CSOPIGKAR,
// whose save only adds orders and lists the members), and daily portion counts per menu
// spread over the members (CSOPIGUJ, which rewrites the members' orders of the period).

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/common/period.h"

namespace dorvanw::journal {
class JournalUnit;
}

namespace dorvanw::orders {

// The working state of a group task: the period with its day table, the day table as the
// period dialog built it, the every-day groups (system constant 53), the title and the
// headcount of the group last counted.
struct GroupTask {
  PeriodContext period;
  std::vector<PeriodDay> alapnap;
  std::string f_fonap;
  std::string qfej;
  int db = 0;
  std::string fodb;  // the headcount caption of FODB
};

// One member of the whole-group save's result list.
struct GroupSaveRow {
  std::string person;  // code, a blank and name, 30 characters
  int portions = 0;    // day rows written
  std::string remark;  // "OK", "Törölt személy" or the refusal of a member with orders
};

struct GroupSaveResult {
  std::vector<GroupSaveRow> rows;
  int done = 0;
  int failed = 0;
};

inline const char* const kGroupTitle = "Egy adott csoport igényeinek egybeni megadása";
inline const char* const kFillQuestion = "Indulhat az igények automatikus feltöltése";
inline const char* const kFillProgress = "Igények automatikus feltöltése %";
inline const char* const kAlreadyOrdered = "**HIBA** volt már erre az időszakra igény megadva!";

// A member of a group as the group runs walk them.
struct GroupMember {
  std::string kod, nev, tkod, ikod;
  bool deleted = false;
};
// The group's members in the person table's group order (atorzs open). The runs read them
// before they start, since a progress window handles events that may move the table.
std::vector<GroupMember> groupMembers(const std::string& group);

// The first member of the group not marked deleted who needs social care, reported; true
// then. Reads atorzs in its group order.
bool groupHasCaredMember(const std::string& group);

// Orders the menu for every member of the group on every ordering day of the period (every
// day for an every-day group), priced by the fee type of each day, appending day rows and
// billing lines; members marked deleted and members with any day row in the period are
// only listed. Expects atorzs (group order), igenylo, MENU, igtorzs, inka and teritft open.
// event: the event-log line of the save (kind "A"), written in its unit ("": none).
GroupSaveResult saveWholeGroup(GroupTask& t, const std::string& group, const std::string& menu,
                               const std::string& event = {});
// Runs write as one gathering unit of the journal for task over the order tables (igtorzs,
// inka, open), held under their file locks where another workstation leaves them: its
// records reach the files together after the lines that cover them, and the tables are on
// the disk before the unit's end. A failure gives the unit up (the undo takes it) and is
// raised.
void writeOrdersInUnit(const std::string& task, const std::function<void(journal::JournalUnit&)>& write);

// The header lines and body lines of the save's text list.
std::vector<std::string> groupListHeader(const GroupTask& t, const std::string& group, const std::string& menu);
std::vector<std::string> groupListLines(const GroupSaveResult& r);

// The menu procedures.
void CSOPIGKAR();
void CSOPIGUJ();

// ---------------------------------------------------------------- portion counts

// One menu row of the portion-count grid: code, name, meal letters, row total and one cell
// per day of the day table: "N" (no ordering day), "." (none) or a count in three places.
struct CountRow {
  std::string code;
  std::string name;
  std::string rev;
  int total = 0;
  std::vector<std::string> cells;
};

// A count as a day cell: "." for 0, otherwise right-aligned in three places.
std::string countCell(int n);
// A day cell as a number ("." and "N" read 0).
int cellCount(const std::string& cell);

// The portions of the five meals (R T E U V) on day index `day` over all rows.
std::array<int, 5> mealTotals(const std::vector<CountRow>& rows, size_t day);

// Sets the count of a row on one day (mode 1) or on that day and every later one that is not
// "N" (mode 2), refusing a negative count and a meal above the headcount; on a refusal the
// rows are left as they were and the message is given back ("" when accepted).
std::string setCount(std::vector<CountRow>& rows, size_t row, size_t day, int value, int mode, int headcount,
                     const std::vector<PeriodDay>& days);

// The group's menu rows (group-menu order) with every day cell holding the day's type, and
// the group's orders of the period (any person whose day row names the group) counted in.
std::vector<CountRow> groupCountRows(const std::string& group, const GroupTask& t);

// The finalised-line check: true when a member not marked deleted has a finalised billing
// line in the period.
bool groupHasFinalisedLines(const std::string& group, const GroupTask& t);

// Spreads the counts over the members in group order and rewrites their orders of every day
// of the period; the counts are used up in place. A member's days before their first fee day
// are left to the others and kept as they stand. Gives back what the clerk is told: the
// members' days so left out and the portions no member took. Expects atorzs (group order),
// igenylo (on the group), igtorzs, inka, teritft open.
// event: as saveWholeGroup's.
std::vector<std::string> spreadCounts(std::vector<CountRow>& rows, const std::string& group, const GroupTask& t,
                                      const std::string& event = {});

}  // namespace dorvanw::orders
