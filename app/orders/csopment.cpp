#include <algorithm>

#include "app/charging/tablehold.h"
#include "app/common/prices.h"
#include "app/journal/journalunit.h"
#include "app/orders/csoport.h"
#include "app/orders/igenykar.h"
#include "app/orders/igenysave.h"
#include "app/shell/lookups.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"

namespace dorvanw::orders {

namespace db = platform::db;
using platform::Date;
using platform::Value;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
void put(const char* field, const Value& v) { db::fieldPutByName(field, v); }
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }


// The period's days as the list heading writes them: "2024. március 01".
std::string listDay(Date d) {
  return platform::STRZERO(d.year(), 4) + ". " + shell::HONAPNEV(d.month()) + " " + platform::STRZERO(d.day(), 2);
}

constexpr const char* kGroupWritten[] = {"IGTORZS", "INKA"};

bool hasOrderInPeriod(const std::string& person, const std::vector<PeriodDay>& days) {
  db::DBSELECTAREA("IGTORZS");
  return std::any_of(days.begin(), days.end(),
                     [&](const PeriodDay& d) { return shell::seekKey(Value(person + platform::DTOC(d.date))); });
}

void fillGroup(GroupTask& t, GroupSaveResult& r, kerno::CSIKBOX& bar, journal::JournalUnit& unit,
               const std::vector<GroupMember>& members, const std::array<std::string, 5>& slots, bool anySlot,
               const std::string& site);

}  // namespace

std::vector<GroupMember> groupMembers(const std::string& group) {
  std::vector<GroupMember> out;
  db::DBSELECTAREA("ATORZS");
  for (shell::seekKey(Value(group)); !db::DBEOF() && text("IKOD") == group; db::DBSKIP())
    out.push_back({text("KOD"), text("NEV"), text("TKOD"), text("IKOD"), text("TOROLT") == "*"});
  return out;
}

bool groupHasCaredMember(const std::string& group) {
  db::DBSELECTAREA("ATORZS");
  for (shell::seekKey(Value(group)); !db::DBEOF() && text("IKOD") == group; db::DBSKIP()) {
    if (text("TOROLT") == "*") continue;
    if (db::fieldGetByName("GONDOZAS").logicalOr()) {
      kerno::HIBAUZ("Nem lehet csoprtosan igényt megadni, mivel a csoportban van gondozást igénylő!");
      return true;
    }
  }
  return false;
}

GroupSaveResult saveWholeGroup(GroupTask& t, const std::string& group, const std::string& menu,
                               const std::string& event) {
  GroupSaveResult r;
  db::DBSELECTAREA("MENU");
  shell::seekKey(Value(menu));
  const auto slots = menuSlots(menu, platform::UPPER(platform::TRIM(text("REV"))));
  const bool anySlot = std::any_of(slots.begin(), slots.end(), [](const std::string& s) { return !blank(s); });
  db::DBSELECTAREA("IGENYLO");
  const std::string site = shell::seekKey(Value(group)) ? text("TELEP") : std::string(2, ' ');

  const auto members = groupMembers(group);
  kerno::CSIKBOX bar;
  bar.create();
  bar.indul(t.db, std::string(kFillProgress));

  t.period.tnapok = t.alapnap;
  if (!t.f_fonap.empty() && t.f_fonap.find(group) != std::string::npos)
    for (auto& day : t.period.tnapok)
      if (day.mark == "N") day.mark = ".";

  writeOrdersInUnit("csopigeny", [&](journal::JournalUnit& unit) {
    fillGroup(t, r, bar, unit, members, slots, anySlot, site);
    if (!event.empty()) unit.event("A", event);
  });
  bar.bezar();
  return r;
}

void writeOrdersInUnit(const std::string& task, const std::function<void(journal::JournalUnit&)>& write) {
  // The whole write is one unit of the journal: broken off anywhere (a failed write, a
  // kill) it is undone whole by the next billing task or start, and its repeat makes it
  // whole. Held under the tables' file locks (one try: another workstation holding one
  // leaves the unit to write record by record), its records stay in this process and
  // reach the files together, after the lines that cover them.
  charging::writeHeldInUnit(task, {}, kGroupWritten, write);
}

namespace {

void fillGroup(GroupTask& t, GroupSaveResult& r, kerno::CSIKBOX& bar, journal::JournalUnit& unit,
               const std::vector<GroupMember>& members, const std::array<std::string, 5>& slots, bool anySlot,
               const std::string& site) {
  int visited = 0;
  for (const GroupMember& m : members) {
    bar.halad(++visited);
    // The member as the result list names him: code, a blank and the name, 30 characters.
    GroupSaveRow row{platform::PADR(m.kod + " " + m.nev, 30), 0, "OK"};
    if (m.deleted) {
      row.remark = "Törölt személy";
      r.rows.push_back(row);
      ++r.failed;
      continue;
    }
    OrderTask member;
    member.mszsz = m.kod;
    member.tkod = m.tkod;
    const std::string mikod = m.ikod;
    member.termod = feeTypeHistory(member.mszsz, member.tkod);
    // The member's own days: none before the first day of their fee type.
    member.period.tnapok = t.period.tnapok;
    const Date first = firstOrderDay(member.termod);
    const std::vector<Date> beforeStart = leaveOutBeforeStart(member.period.tnapok, first);
    if (hasOrderInPeriod(member.mszsz, t.period.tnapok)) {
      row.remark = kAlreadyOrdered;
      r.rows.push_back(row);
      ++r.failed;
      continue;
    }
    if (!beforeStart.empty()) row.remark = "OK, " + beforeStartText(first, beforeStart);
    for (const PeriodDay& day : member.period.tnapok) {
      if (day.mark == "N" || !anySlot) continue;
      const std::string tmod = feeTypeOn(member, day.date);
      std::array<double, 5> fees{};
      for (size_t s = 0; s < 5; ++s) fees[s] = AR_KERESO(slots[s], tmod, day.date, member.mszsz);
      // The day row carries the member's current fee type; the lines the fee type of the day.
      db::DBSELECTAREA("IGTORZS");
      unit.appendRecord();
      put("KOD", Value(member.mszsz));
      put("DAT", Value(day.date));
      put("IKOD", Value(mikod));
      put("TMOD", Value(member.tkod));
      put("TPH", Value(site));
      putDaySlots(slots, fees);
      storedUnsynced(unit);
      db::DBRUNLOCK(db::RECNO());
      ++row.portions;
      // One line per menu of the day: the menu fills its slots, so it is priced once.
      db::DBSELECTAREA("INKA");
      std::vector<std::string> written;
      for (size_t s = 0; s < 5; ++s) {
        if (blank(slots[s]) || std::find(written.begin(), written.end(), slots[s]) != written.end()) continue;
        written.push_back(slots[s]);
        unit.appendRecord();
        put("DATUM", Value(day.date));
        put("IG_KOD", Value(member.mszsz));
        put("TMOD", Value(tmod));
        put("MENU_K", Value(slots[s]));
        put("TADAG", Value(fees[s]));
        storedUnsynced(unit);
      }
      db::DBRUNLOCK();
    }
    if (row.portions == 0 && !beforeStart.empty()) {
      row.remark = beforeStartText(first, beforeStart);
      ++r.failed;
    } else {
      ++r.done;
    }
    r.rows.push_back(row);
  }
}

}  // namespace

std::vector<std::string> groupListHeader(const GroupTask& t, const std::string& group, const std::string& menu) {
  db::DBSELECTAREA("IGENYLO");
  shell::seekKey(Value(group));
  const std::string groupLine = "Csoport: " + group + " " + platform::TRIM(text("NEV"));
  const std::string periodLine = listDay(t.period.kezd) + ". - " + listDay(t.period.veg) + ".";
  db::DBSELECTAREA("MENU");
  shell::seekKey(Value(menu));
  const std::string menuLine =
      "Menü: " + menu + "  " + platform::TRIM(text("NEV")) + " (" + platform::UPPER(platform::ALLTRIM(text("REV"))) + ")";
  return {platform::PADC(t.qfej, 77),
          " ",
          platform::PADC(groupLine, 77),
          platform::PADC(periodLine, 77),
          menuLine,
          " ",
          "Személy                            adagszám  megjegyzés",
          [] {
            std::string s;
            for (int i = 0; i < 38; ++i) s += "~ ";
            return s;
          }()};
}

std::vector<std::string> groupListLines(const GroupSaveResult& r) {
  std::vector<std::string> out;
  // A remark longer than the room left of the list's width goes on under itself, between
  // words, so the list shows it whole.
  constexpr std::size_t kWidth = 77, kRemarkAt = 30 + 6 + 2;
  for (const auto& row : r.rows) {
    const auto pieces = platform::memoLines(row.remark, kWidth - kRemarkAt);
    for (std::size_t i = 0; i < std::max<std::size_t>(pieces.size(), 1); ++i) {
      const std::string lead = i == 0 ? row.person + shell::CSTF(row.portions, 6) + "  " : std::string(kRemarkAt, ' ');
      out.push_back(lead + "<C+>" + (i < pieces.size() ? platform::TRIM(pieces[i]) : std::string()) + "<C->");
    }
  }
  out.push_back(" ");
  out.push_back("Feldolgozva        jó:" + shell::CSTF(r.done, 6) + "    hibás:" + shell::CSTF(r.failed, 6));
  return out;
}

}  // namespace dorvanw::orders
