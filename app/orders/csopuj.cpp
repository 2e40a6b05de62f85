/*
 * Keeps a grid of portion counts, one row per menu and one cell per day, and turns it into the
 * members' orders. groupCountRows fills it from the group's menus and existing orders, setCount
 * edits it within the headcount, and spreadCounts deals the portions out member by member,
 * rewriting day rows in IGTORZS and billing lines in INKA. Cells are counted down as portions are
 * taken, and what remains is reported. The field helpers act on the selected work area, so a table
 * has to be selected before its fields are read.
 */
#include <algorithm>

#include "app/common/prices.h"
#include "app/journal/journalunit.h"
#include "app/orders/csoport.h"
#include "app/orders/igenytask.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/table/reclock.h"

namespace dorvanw::orders {

namespace db = platform::db;
using platform::Date;
using platform::Value;

namespace {

// Four blanks stand for an empty slot and, in MENU_K, for a billing line free to be reused.
const std::string kBlankMenu(4, ' ');
// The task name of the spread's unit in the billing journal.
constexpr const char* kSpreadTask = "csopadag";
const char* const kMealText[5] = {"Több a reggeli mint a létszám! ", "Több a tízórai mint a létszám! ",
                                  "Több az ebéd mint a létszám! ", "Több az uzsonna mint a létszám! ",
                                  "Több a vacsora mint a létszám! "};

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
void put(const char* field, const Value& v) { db::fieldPutByName(field, v); }
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
// Must be built like the person and date keys the callers pass, since the loops over INKA end
// where the two differ.
std::string lineKey() { return text("IG_KOD") + platform::DTOC(db::fieldGetByName("DATUM").date()); }

// The message of the first meal of the day above the headcount, "" when none is.
std::string mealOverHeadcount(const std::vector<CountRow>& rows, size_t day, int headcount) {
  const auto totals = mealTotals(rows, day);
  for (size_t m = 0; m < 5; ++m)
    if (totals[m] > headcount) return kMealText[m];
  return {};
}

// Deletes the member's day row and billing lines of a day, as writes of the unit.
void clearDay(journal::JournalUnit& unit, const std::string& key) {
  db::DBSELECTAREA("IGTORZS");
  if (shell::seekKey(Value(key))) {
    kerno::REC_LOCK();
    unit.changeLocked([] { db::DBDELETE(); });
    db::DBRUNLOCK(db::RECNO());
  }
  db::DBSELECTAREA("INKA");
  for (shell::seekKey(Value(key)); !db::DBEOF() && lineKey() == key; db::DBSKIP()) {
    kerno::REC_LOCK();
    unit.changeLocked([] { db::DBDELETE(); });
  }
  db::DBRUNLOCK();
}

// Writes the member's day as writes of the unit: the day row, then one billing line per
// menu, reusing the day's existing lines (blanked first) and deleting those left over.
void writeDay(journal::JournalUnit& unit, const std::string& person, const std::string& group, const std::string& tkod,
              const std::string& site, Date day, const std::array<std::string, 5>& slots) {
  const std::string key = person + platform::DTOC(day);
  std::array<double, 5> fees{};
  for (size_t s = 0; s < 5; ++s) fees[s] = blank(slots[s]) ? 0 : AR_KERESO(slots[s], tkod, day, person);

  db::DBSELECTAREA("IGTORZS");
  const auto dayRow = [&] {
    put("IKOD", Value(group));
    put("TMOD", Value(tkod));
    put("TPH", Value(site));
    putDaySlots(slots, fees);
  };
  if (shell::seekKey(Value(key))) {
    kerno::REC_LOCK();
    unit.changeLocked(dayRow);
  } else {
    unit.appendRecord();
    put("KOD", Value(person));
    put("DAT", Value(day));
    dayRow();
    unit.store();
  }
  db::DBRUNLOCK(db::RECNO());

  db::DBSELECTAREA("INKA");
  // Blanking turns the day's old lines into a pool for the loop below, which finds them by key +
  // kBlankMenu. Otherwise lines of menus no longer ordered would stay beside the new ones.
  for (shell::seekKey(Value(key)); !db::DBEOF() && lineKey() == key; db::DBSKIP()) {
    kerno::REC_LOCK();
    unit.changeLocked([] { put("MENU_K", Value(kBlankMenu)); });
  }
  db::DBRUNLOCK();
  std::vector<std::string> written;
  for (size_t s = 0; s < 5; ++s) {
    if (blank(slots[s]) || std::find(written.begin(), written.end(), slots[s]) != written.end()) continue;
    written.push_back(slots[s]);
    const auto line = [&] {
      put("TMOD", Value(tkod));
      put("MENU_K", Value(slots[s]));
      put("TADAG", Value(fees[s]));
    };
    // line() puts a code into MENU_K, so the line taken here is no longer found by the next menu's
    // seek.
    if (shell::seekKey(Value(key + kBlankMenu))) {
      kerno::REC_LOCK();
      unit.changeLocked(line);
    } else {
      unit.appendRecord();
      put("DATUM", Value(day));
      put("IG_KOD", Value(person));
      line();
      unit.store();
    }
  }
  // What is still blank was not needed: with three old lines and two menus now, one is deleted
  // here.
  for (shell::seekKey(Value(key + kBlankMenu)); !db::DBEOF() && lineKey() == key && text("MENU_K") == kBlankMenu;
       db::DBSKIP()) {
    kerno::REC_LOCK();
    unit.changeLocked([] { db::DBDELETE(); });
  }
  db::DBRUNLOCK();
}

// Spreads the counts over the members' days (spreadCounts), every write in the unit.
void spreadOver(journal::JournalUnit& unit, std::vector<CountRow>& rows, const std::string& group, const GroupTask& t,
                const std::vector<GroupMember>& members, const std::string& site, kerno::CSIKBOX& bar,
                std::vector<std::string>& notes);

}  // namespace

std::string countCell(int n) { return n == 0 ? "." : platform::STR(n, 3); }

int cellCount(const std::string& cell) { return static_cast<int>(platform::VAL(cell).numOr(0)); }

// A menu counts in full for every meal in its rev: 12 portions of a menu with R and E add 12 to
// breakfast and 12 to lunch.
std::array<int, 5> mealTotals(const std::vector<CountRow>& rows, size_t day) {
  std::array<int, 5> totals{};
  for (const CountRow& r : rows)
    for (size_t m = 0; m < 5; ++m)
      if (r.rev.find(kSlotLetters[m]) != std::string::npos) totals[m] += cellCount(r.cells[day]);
  return totals;
}

std::string setCount(std::vector<CountRow>& rows, size_t row, size_t day, int value, int mode, int headcount,
                     const std::vector<PeriodDay>& days) {
  if (value < 0) return "Nem lehet negatív az érték!";
  CountRow& r = rows[row];
  // The row is changed first and checked afterwards, because mealTotals reads the counts from
  // rows; this copy takes the change back.
  const CountRow before = r;
  std::string message;
  if (mode == 1) {
    r.cells[day] = countCell(value);
    message = mealOverHeadcount(rows, day, headcount);
  } else {
    for (size_t i = day; i < r.cells.size(); ++i)
      if (r.cells[i] != "N") r.cells[i] = countCell(value);
    // Goes through all the days so that the message names each one over the headcount. With 20
    // members and 12 lunches on another menu, 10 more are refused, as 22 is above 20.
    for (size_t i = day; i < r.cells.size(); ++i) {
      const std::string over = mealOverHeadcount(rows, i, headcount);
      if (!over.empty()) message += over + platform::DTOC(days[i].date) + "\r";
    }
  }
  if (!message.empty()) {
    // One day over the limit undoes the whole row, including the days that would have fitted.
    r = before;
    return message;
  }
  r.total = 0;
  for (const auto& c : r.cells) r.total += cellCount(c);
  return {};
}

std::vector<CountRow> groupCountRows(const std::string& group, const GroupTask& t) {
  const auto& days = t.period.tnapok;
  std::vector<CountRow> rows;
  db::DBSELECTAREA("IGMENU");
  for (shell::seekKey(Value(group)); !db::DBEOF() && text("IKOD") == group; db::DBSKIP()) {
    CountRow r;
    r.code = text("MENUKOD");
    {
      // Puts IGMENU back before the loop skips on and reads IKOD again.
      shell::SelectedAreaGuard back;
      db::DBSELECTAREA("MENU");
      const bool found = shell::seekKey(Value(r.code));
      r.name = found ? platform::TRIM(text("NEV")) : std::string();
      r.rev = found ? text("REV") : std::string(5, ' ');
    }
    for (const auto& d : days) r.cells.push_back(d.mark);
    rows.push_back(std::move(r));
  }
  if (days.empty()) return rows;
  // The group's orders of the period, each menu once a day however many slots it fills.
  db::DBSELECTAREA("IGTORZS");
  const int order = db::DBSETORDER(2);
  // The soft seek stops at the first later date when the first day has no row; the order by date
  // makes the end test valid.
  for (db::DBSEEK(Value(platform::DTOC(t.period.kezd)), true);
       !db::DBEOF() && db::fieldGetByName("DAT").date() <= t.period.veg; db::DBSKIP()) {
    if (text("IKOD") != group) continue;
    // The day table is indexed by days since kezd: the third day of the period gives 2.
    const size_t at = static_cast<size_t>(db::fieldGetByName("DAT").date().minus(t.period.kezd));
    if (at >= days.size()) continue;
    std::vector<std::string> counted;
    for (int s = 1; s <= 5; ++s) {
      const std::string code = text(("MENU" + std::to_string(s)).c_str());
      if (blank(code) || std::find(counted.begin(), counted.end(), code) != counted.end()) continue;
      counted.push_back(code);
      auto row = std::find_if(rows.begin(), rows.end(), [&](const CountRow& r) { return r.code == code; });
      if (row == rows.end()) continue;  // a menu the group no longer has: nowhere to count it
      // An order on a day marked "N" turns the mark into a count, as cellCount reads "N" as 0.
      row->cells[at] = countCell(cellCount(row->cells[at]) + 1);
      ++row->total;
    }
  }
  db::DBSETORDER(order);
  return rows;
}

bool groupHasFinalisedLines(const std::string& group, const GroupTask& t) {
  db::DBSELECTAREA("ATORZS");
  // The body leaves INKA selected, so the step goes back to ATORZS before it skips.
  for (shell::seekKey(Value(group)); !db::DBEOF() && text("IKOD") == group;
       db::DBSELECTAREA("ATORZS"), db::DBSKIP()) {
    if (text("TOROLT") == "*") continue;
    const std::string person = text("KOD");
    db::DBSELECTAREA("INKA");
    // The soft seek may land on another person's line or a later date, hence both tests in the
    // loop.
    for (db::DBSEEK(Value(person + platform::DTOC(t.period.kezd)), true);
         !db::DBEOF() && db::fieldGetByName("DATUM").date() <= t.period.veg && text("IG_KOD") == person;
         db::DBSKIP())
      if (text("ZARVA") == "*") return true;
  }
  return false;
}

std::vector<std::string> spreadCounts(std::vector<CountRow>& rows, const std::string& group, const GroupTask& t,
                                      const std::string& event) {
  std::vector<std::string> notes;
  const auto& days = t.period.tnapok;
  db::DBSELECTAREA("IGENYLO");
  // No seek here: the site is read from the record IGENYLO stands on, which the caller must have
  // set to the group.
  const std::string site = text("TELEP");
  const auto members = groupMembers(group);
  kerno::CSIKBOX bar;
  bar.create();
  bar.indul(t.db, std::string(kFillProgress));
  // One unit, as the group's save of one menu: never some members' days new and the
  // others' old.
  writeOrdersInUnit(kSpreadTask, [&](journal::JournalUnit& unit) {
    spreadOver(unit, rows, group, t, members, site, bar, notes);
    if (!event.empty()) unit.event("A", event);
  });
  bar.bezar();
  // Portions no member could take (the members of the day too few once the days before
  // their start are left out) are named, not dropped without a word.
  for (const CountRow& r : rows)
    for (size_t i = 0; i < days.size() && i < r.cells.size(); ++i)
      if (const int left = cellCount(r.cells[i]); left > 0)
        notes.push_back(platform::DTOC(days[i].date) + " " + platform::TRIM(r.code) + " " + r.name + ": " +
                        std::to_string(left) + " adag nem került senkihez");
  return notes;
}

namespace {

// Each member in turn takes at most one portion of a menu row a day. With A (R, E) 2, B (E) 1 and
// C (V) 1, the first member takes A and C, the second A, the third B, since B's lunch clashes with
// A's.
void spreadOver(journal::JournalUnit& unit, std::vector<CountRow>& rows, const std::string& group, const GroupTask& t,
                const std::vector<GroupMember>& members, const std::string& site, kerno::CSIKBOX& bar,
                std::vector<std::string>& notes) {
  const auto& days = t.period.tnapok;
  int walked = 0;
  for (const GroupMember& m : members) {
    bar.halad(++walked);
    if (m.deleted) continue;
    const std::string& person = m.kod;
    const std::string& tkod = m.tkod;
    // Days before the member's first fee day are not the member's: the counts go to others.
    std::vector<PeriodDay> own = days;
    const Date first = firstOrderDay(feeTypeHistory(person, tkod));
    if (const auto left = leaveOutBeforeStart(own, first); !left.empty())
      notes.push_back(platform::TRIM(m.kod + " " + m.nev) + ": " + beforeStartText(first, left));
    for (size_t i = 0; i < days.size(); ++i) {
      // A day "N" only in own lies before this member's start and keeps its rows. A day "N" for
      // everyone goes on: counts entered there are dealt out, and without one the member's rows
      // are cleared.
      if (own[i].mark == "N" && days[i].mark != "N") continue;
      std::array<std::string, 5> slots;
      slots.fill(kBlankMenu);
      bool placed = false;
      for (CountRow& r : rows) {
        const int left = cellCount(r.cells[i]);
        if (left == 0) continue;
        const auto wants = menuSlots(r.code, r.rev);
        bool any = false, clash = false;
        for (size_t s = 0; s < 5; ++s)
          if (!blank(wants[s])) {
            any = true;
            clash = clash || !blank(slots[s]);
          }
        // A menu that fits only in part is left whole for a later member; one that fills no slot
        // is never taken, so its count ends up in the closing notes.
        if (clash || !any) continue;
        for (size_t s = 0; s < 5; ++s)
          if (!blank(wants[s])) slots[s] = r.code;
        placed = true;
        // The last portion leaves a right-aligned 0 rather than ".", which cellCount also reads as
        // 0.
        r.cells[i] = platform::STR(left - 1, 3);
      }
      // A member who got nothing loses the old orders of the day as well, since the grid already
      // counted them in.
      if (placed)
        writeDay(unit, person, group, tkod, site, days[i].date, slots);
      else
        clearDay(unit, person + platform::DTOC(days[i].date));
    }
  }
}

}  // namespace

}  // namespace dorvanw::orders
