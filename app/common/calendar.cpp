/*
 * Answers date questions from three tables: the working period and closing day in paramet, a
 * person's finalised lines in inka, and the working days in bnap, which holds one record per month
 * with one letter per day. The table work runs behind a guard for the caller's selected area. The
 * two bank-day look-ups share one month key; KER_BNAP counts on from record to record, while
 * bankDay reads a single letter.
 */
#include "app/common/calendar.h"

#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"

namespace dorvanw {

namespace db = platform::db;
using platform::Date;
using platform::Value;

namespace {

// March 2024 gives "202403", the form of EVHO, to which KER_BNAP appends the day.
std::string monthKey(Date d) { return std::to_string(platform::YEAR(d) * 100 + platform::MONTH(d)); }

}  // namespace

bool DATOLV(Date& kezd, Date& veg) {
  shell::SelectedAreaGuard back;
  shell::UseTable paramet("paramet");
  kezd = db::fieldGetByName("E_KEZD").date();
  veg = db::fieldGetByName("E_VEG").date();
  return true;
}

bool DATIR(Date kezd, std::optional<Date> veg) {
  shell::SelectedAreaGuard back;
  shell::UseTable paramet("paramet");
  kerno::REC_LOCK();
  db::fieldPutByName("E_KEZD", Value(kezd));
  if (veg) db::fieldPutByName("E_VEG", Value(*veg));
  // Written out before the lock goes, so that the next station to lock the record finds the new
  // period.
  db::DBCOMMIT();
  db::DBUNLOCK();
  return true;
}

std::array<Date, 2> HATARIDO(const std::optional<std::string>& person) {
  shell::SelectedAreaGuard back;
  std::array<Date, 2> out;
  if (!person) {
    shell::MYSELECT("paramet");
    const Date closed = db::fieldGetByName("TVZAR").date();
    out = {closed.plusDays(1), closed};
  } else {
    shell::UseTable inka("inka", true);
    const int oldOrder = db::DBSETORDER(1);
    out = {Date::fromYmd(2000, 1, 1), Date::fromYmd(1999, 12, 31)};
    if (shell::seekKey(Value(*person)) && db::fieldGetByName("ZARVA").textOr() == "*") {
      // An open line does not end the scan: with 5 March closed, 6 March open and 7 March closed
      // the result is 8 March and 7 March.
      for (; !db::DBEOF() && db::fieldGetByName("IG_KOD").textOr() == *person; db::DBSKIP(1)) {
        if (db::fieldGetByName("ZARVA").textOr() == "*") {
          const Date day = db::fieldGetByName("DATUM").date();
          out = {day.plusDays(1), day};
        }
      }
    }
    db::DBSETORDER(oldOrder);
  }
  return out;
}

bool KER_BNAP(int days, Date start, Date& b_ig) {
  if (days == 0) {
    b_ig = start;
    return true;
  }
  shell::SelectedAreaGuard back;
  shell::UseTable bnap("bnap", true);
  bool ok = false;
  if (!shell::seekKey(Value(monthKey(start)))) {
    kerno::HIBAUZ("Nincs a Naptárban ilyen dátum!");
  } else {
    int counted = 0;
    int first = platform::DAY(start);
    int reached = 0;
    while (true) {
      const std::string letters = db::fieldGetByName("STNAP").textOr();
      const int monthDays = static_cast<int>(db::fieldGetByName("OHNAP").numOr(0));
      // Only the first month starts at the day of start. For 2 days from the 30th of a 30-day
      // month, with dots on that day and next on the 2nd, counted is 1 after the first record and
      // reached is 2 in the second.
      for (int d = first; d <= monthDays; ++d) {
        if (platform::SUBSTR(letters, d, 1) == "." && ++counted == days) {
          reached = d;
          break;
        }
      }
      if (reached) {
        ok = true;
        break;
      }
      db::DBSKIP(1);
      if (db::DBEOF()) break;
      first = 1;
    }
    // At the end of the table the month key is blank, so the date is empty.
    const std::string evho = db::fieldGetByName("EVHO").textOr();
    b_ig = platform::STOD(evho + platform::PADL(std::to_string(reached), 2, "0"));
  }
  return ok;
}

std::optional<bool> bankDay(Date day) {
  shell::SelectedAreaGuard back;
  shell::UseTable bnap("bnap", true);
  if (!shell::seekKey(Value(monthKey(day)))) return std::nullopt;
  return platform::SUBSTR(db::fieldGetByName("STNAP").textOr(), platform::DAY(day), 1) == ".";
}

}  // namespace dorvanw
