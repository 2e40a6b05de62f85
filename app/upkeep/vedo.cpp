#include "app/upkeep/vedo.h"

#include "app/shell/scopeguard.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"
#include "proclib/table/nyit.h"

namespace dorvanw::upkeep {

bool VEDO() {
  kerno::NYIT(platform::Value(0), "vedo");
  if (kerno::REC_LOCK(1)) {
    // Another workstation's task that waits for the lock names this one.
    if (auto* area = platform::db::Workspace::current().area(platform::db::SELECT())) area->markTaskLockHeld();
    return true;
  }
  kerno::MYMSGBOX(kVedoBusyText, std::nullopt, {}, std::nullopt, kerno::icon::Information);
  return false;
}

void releaseProtectedTask() {
  namespace db = platform::db;
  if (db::SELECT("VEDO") == 0) return;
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
  if (!kerno::NYIT(platform::Value(0), "vedo", false, std::string("VEDOPROBA"))) return false;
  const bool free = db::DBRLOCK(1);
  if (free) db::DBRUNLOCK(1);
  db::DBCLOSEAREA();
  return !free;
}

}  // namespace dorvanw::upkeep
