#include "proclib/table/reclock.h"

#include <functional>
#include <string>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/waithundredths.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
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

bool withRetries(std::optional<double> rounds, const std::function<bool()>& attempt,
                 const std::function<void()>& message, const std::function<std::string()>& what) {
  if (attempt()) return true;
  double count = rounds.value_or(0);
  const bool unlimited = count == 0;
  detail::OtherWorkstationWait wait(what());
  while (unlimited || count > 0) {
    message();
    if (attempt()) return true;
    vexa2::waitHundredths(10);
    wait.waited(10);
    count -= 1;
  }
  return false;
}

}  // namespace

bool REC_LOCK(std::optional<double> rounds) {
  PLATFORM_FRAME("REC_LOCK");
  if (!db::USED()) return false;  // nothing to wait for
  return withRetries(rounds, [] { return db::RLOCK(); }, [] {
    vexa2::SETSTATUSMESSAGE("A rekord foglalt, kérem várjon... (" + db::ALIAS() + ")", std::nullopt, Value(500));
  }, heldRecord);
}

bool FIL_LOCK(std::optional<double> rounds) {
  PLATFORM_FRAME("FIL_LOCK");
  if (!db::USED()) return false;
  return withRetries(rounds, [] { return db::FLOCK(); }, [] {
    vexa2::SETSTATUSMESSAGE("Az állomány foglalt, kérem várjon... (" + db::ALIAS() + ")", std::nullopt, Value(500));
  }, heldTable);
}

bool ADD_REC(std::optional<double> rounds, bool keepLocks) {
  PLATFORM_FRAME("ADD_REC");
  // An append refused for another reason than a lock (a read-only area, a write error the
  // handler let pass) will not succeed by waiting: it ends the call with .F.
  bool hopeless = false;
  auto attempt = [&] {
    if (hopeless) return false;
    detail::BusyAsNetErr scope;
    db::NETERR(false);
    bool ok = db::DBAPPEND(!keepLocks);
    if (ok && !db::NETERR()) return true;
    if (!db::NETERR()) hopeless = true;
    return false;
  };
  double count = rounds.value_or(0);
  if (attempt()) return true;
  const bool unlimited = count == 0;
  detail::OtherWorkstationWait wait(heldTable());
  while (!hopeless && (unlimited || count > 0)) {
    vexa2::SETSTATUSMESSAGE("A hálózat foglalt, neterr(), kérem várjon... (" + db::ALIAS() + ")");
    if (attempt()) return true;
    vexa2::waitHundredths(10);
    wait.waited(10);
    count -= 1;
  }
  return false;
}

}  // namespace kerno
