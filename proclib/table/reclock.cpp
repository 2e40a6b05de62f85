#include "proclib/table/reclock.h"

#include <functional>
#include <string>
#include <vector>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/waithundredths.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/db/workspace.h"
#include "platform/sys/stepcode.h"
#include "proclib/table/neterr.h"
#include "proclib/table/otherwait.h"

namespace kerno {

namespace db = platform::db;
using platform::Value;

namespace {

// The selected area's table as the wait box names it.
std::string selectedTable() {
  const db::WorkArea* area = db::Workspace::current().area(db::SELECT());
  return area && area->used() ? detail::tableName(*area) : db::ALIAS();
}

// What a lock wait of the selected area waits for, as the box says it: its record (record
// > 0) or the whole table; who: the other workstation as the box names it.
std::string held(const std::string& table, long record, const std::string& who) {
  return "A(z) " + table + (record > 0 ? " tábla " + std::to_string(record) + ". rekordját " : " táblát ") + who +
         " zárolta";
}

// The wait for the selected area's record (0: the table), its box naming the other
// workstation where the register knows it: the one that holds the protected-task lock (the
// wait is for it), else the only other one that has the table open.
detail::OtherWorkstationWait waitOnSelected(long record, std::function<bool()> probe) {
  const std::string name = selectedTable();
  detail::OtherWorkstationWait wait(held(name, record, detail::kSomeOther), std::move(probe));
  const db::WorkArea* area = db::Workspace::current().area(db::SELECT());
  if (const std::string table = area ? area->path() : std::string(); !table.empty()) {
    wait.setSubject([table, name, record] {
      const std::vector<db::Holder> holders =
          record > 0 ? db::holdersOf(table, db::Holding::TaskLock) : std::vector<db::Holder>{};
      if (!holders.empty())
        return "A védett feladatok zárját (a(z) " + name + " tábla " + std::to_string(record) + ". rekordját) " +
               db::describeHolders(holders) + " tartja";
      const std::string who = detail::soleHolder(table);
      return who.empty() ? std::string() : held(name, record, who);
    });
  }
  return wait;
}

// ofRecord: the wait is for the selected record, else for the table.
bool withRetries(std::optional<double> rounds, const std::function<bool()>& lock, const char* busy, bool ofRecord) {
  if (lock()) return true;
  const std::string status = busy + db::ALIAS() + ")";
  double count = rounds.value_or(0);
  const bool unlimited = count == 0;
  detail::AreaAttempt attempt(lock);
  detail::OtherWorkstationWait wait = waitOnSelected(ofRecord ? db::RECNO() : 0, attempt.probe());
  while (unlimited || count > 0) {
    wait.tell(status);
    if (attempt()) return true;
    vexa2::waitHundredths(10);
    wait.waited(10);
    count -= 1;
  }
  // The box's last try may have had it after the last round.
  return attempt.had();
}

}  // namespace

bool REC_LOCK(std::optional<double> rounds) {
  PLATFORM_FRAME("REC_LOCK");
  if (!db::USED()) return false;  // nothing to wait for
  return withRetries(rounds, [] { return db::RLOCK(); }, "A rekord foglalt, kérem várjon... (", true);
}

bool FIL_LOCK(std::optional<double> rounds) {
  PLATFORM_FRAME("FIL_LOCK");
  if (!db::USED()) return false;
  return withRetries(rounds, [] { return db::FLOCK(); }, "Az állomány foglalt, kérem várjon... (", false);
}

PLATFORM_CHARGE_CODE bool ADD_REC(std::optional<double> rounds, bool keepLocks) {
  PLATFORM_FRAME("ADD_REC");
  // An append refused for another reason than a lock (a read-only area, a write error the
  // handler let pass) will not succeed by waiting: it ends the call with .F.
  bool hopeless = false;
  auto append = [&] {
    if (hopeless) return false;
    detail::BusyAsNetErr scope;
    db::NETERR(false);
    bool ok = db::DBAPPEND(!keepLocks);
    if (ok && !db::NETERR()) return true;
    if (!db::NETERR()) hopeless = true;
    return false;
  };
  double count = rounds.value_or(0);
  if (append()) return true;
  const bool unlimited = count == 0;
  // The box's try appends as the wait's would: the record it added is the one this call adds.
  detail::AreaAttempt attempt(append, [&] { return hopeless; });
  detail::OtherWorkstationWait wait = waitOnSelected(0, attempt.probe());
  const std::string status = "A hálózat foglalt, neterr(), kérem várjon... (" + db::ALIAS() + ")";
  while (!hopeless && (unlimited || count > 0)) {
    wait.tell(status, Value());
    if (attempt()) return true;
    vexa2::waitHundredths(10);
    wait.waited(10);
    count -= 1;
  }
  return attempt.had();
}

}  // namespace kerno
