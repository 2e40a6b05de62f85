/*
 * Takes, tests and gives up one shared lock, record 1 of the table vedo. VEDO opens the table,
 * locks the record and marks the hold; when the lock is refused, protectedTaskBusyText words the
 * message from the register of holders. releaseProtectedTask drops the lock by closing the table,
 * and protectedTaskElsewhere tries it through an opening of its own.
 */
#include "app/upkeep/vedo.h"

#include <vector>

#include "app/shell/scopeguard.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/db/workspace.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"
#include "proclib/table/nyit.h"

namespace dorvanw::upkeep {

std::string protectedTaskBusyText() {
  namespace db = platform::db;
  const db::WorkArea* area = db::Workspace::current().area(db::SELECT());
  if (!area || !area->used()) return kVedoBusyText;
  const std::vector<db::Holder> holders = db::holdersOf(area->path(), db::Holding::TaskLock);
  if (holders.empty()) return kVedoBusyText;
  std::string who = db::describeHolders(holders);
  who[0] = 'A';  // "a(z) …" opens the sentence
  return who + " védett feladaton dolgozik!\r\rPróbálja meg kicsit később!";
}

void protectedTaskTaken() {
  if (auto* area = platform::db::Workspace::current().area(platform::db::SELECT())) area->markTaskLockHeld();
}

bool VEDO() {
  kerno::NYIT(platform::Value(0), "vedo");
  if (kerno::REC_LOCK(1)) {
    protectedTaskTaken();
    return true;
  }
  kerno::MYMSGBOX(protectedTaskBusyText(), std::nullopt, {}, std::nullopt, kerno::icon::Information);
  return false;
}

void releaseProtectedTask() {
  namespace db = platform::db;
  if (db::SELECT("VEDO") == 0) return;
  // The area selected on entry comes back after VEDO has been closed.
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA(std::string_view("VEDO"));
  db::DBCLOSEAREA();
}

bool protectedTaskElsewhere() {
  namespace db = platform::db;
  // This run's own task holds it, or the lock's table is open here for one.
  if (db::SELECT("VEDO") != 0) return false;
  const shell::SelectedAreaGuard back;
  kerno::QuietOpen quiet;
  // The probe has its own alias, so it cannot be mistaken for a VEDO area opened by this run's own
  // task.
  if (!kerno::NYIT(platform::Value(0), "vedo", false, std::string("VEDOPROBA"))) return false;
  const bool free = db::DBRLOCK(1);
  // A lock won by the probe is undone at once, or the probe would itself keep other workstations
  // out.
  if (free) db::DBRUNLOCK(1);
  db::DBCLOSEAREA();
  return !free;
}

}  // namespace dorvanw::upkeep
