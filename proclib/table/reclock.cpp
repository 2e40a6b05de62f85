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
#include "proclib/table/neterr.h"
#include "proclib/table/otherwait.h"

namespace kerno {

namespace db = platform::db;
using platform::Value;

namespace {

// What a lock wait of the selected area waits for, as the box says it.
std::string heldRecord() {
  return "A(z) " + db::ALIAS() + " tábla " + std::to_string(db::RECNO()) + ". rekordját egy másik munkaállomás zárolta";
}
std::string heldTable() { return "A(z) " + db::ALIAS() + " táblát egy másik munkaállomás zárolta"; }

// busy: the status line's text, before the alias.
bool withRetries(std::optional<double> rounds, const std::function<bool()>& lock, const char* busy,
                 const std::function<std::string()>& what) {
  if (lock()) return true;
  const std::string status = busy + db::ALIAS() + ")";
  double count = rounds.value_or(0);
  const bool unlimited = count == 0;
  detail::AreaAttempt attempt(lock);
  detail::OtherWorkstationWait wait(what(), attempt.probe());
  // The protected-task lock's holder marks its table: the box names it.
  const db::WorkArea* area = db::Workspace::current().area(db::SELECT());
  if (const std::string table = area ? area->path() : std::string(); !table.empty()) {
    wait.setSubject([table, alias = db::ALIAS(), record = db::RECNO()] {
      const std::vector<db::Holder> holders = db::holdersOf(table, db::Holding::TaskLock);
      if (holders.empty()) return std::string();
      return "A védett feladatok zárját (a(z) " + alias + " tábla " + std::to_string(record) + ". rekordját) " +
             db::describeHolders(holders) + " tartja";
    });
  }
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
  return withRetries(rounds, [] { return db::RLOCK(); }, "A rekord foglalt, kérem várjon... (", heldRecord);
}

bool FIL_LOCK(std::optional<double> rounds) {
  PLATFORM_FRAME("FIL_LOCK");
  if (!db::USED()) return false;
  return withRetries(rounds, [] { return db::FLOCK(); }, "Az állomány foglalt, kérem várjon... (", heldTable);
}

bool ADD_REC(std::optional<double> rounds, bool keepLocks) {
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
  detail::OtherWorkstationWait wait(heldTable(), attempt.probe());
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
