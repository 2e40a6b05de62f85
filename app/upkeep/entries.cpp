/*
 * Wraps reindexing, backup and restore as menu entries and registers them by name with the
 * runtime. Each entry asks VEDO() first, and every way out of it passes through DBCLOSEALL(), so a
 * refusal after the lock was taken leaves nothing held. Callers tell the outcomes apart by the
 * value: NIL for refused, 0 for run.
 */
#include "app/upkeep/entries.h"

#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/upkeep/backup.h"
#include "app/upkeep/gulard.h"
#include "app/upkeep/restore.h"
#include "app/upkeep/vedo.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/ujraind.h"

namespace dorvanw::upkeep {

namespace db = platform::db;
using platform::Args;
using platform::Value;

Value E_INDHIV(const Value& help) {
  // The order matters: MENUTILT() is called only once VEDO() has succeeded, so a refused lock
  // leaves the menu untouched and needs no MENUIR().
  if (!VEDO() || shell::MENUTILT()) {
    db::DBCLOSEALL();
    return {};
  }
  // The window holds nothing between its runs: each run takes the protected-task lock for
  // itself (refused, it says so and the window stays), gives it back once done and is logged
  // then, so that no other workstation waits for a window left open.
  releaseProtectedTask();
  const kerno::ReindexRunBracket bracket({[] {
                                            if (VEDO()) return true;
                                            releaseProtectedTask();
                                            return false;
                                          },
                                          [](int) {
                                            // The int is ignored, so a run is logged whatever
                                            // number it ends with.
                                            releaseProtectedTask();
                                            shell::ESEMIR("Újraindexelés");
                                          }});
  // A help value that is not logical, NIL included, is passed on as not given rather than as
  // false.
  kerno::UJRAIND(std::nullopt, help.isLogical() ? std::optional<bool>(help.logical()) : std::nullopt);
  shell::MENUIR();
  db::DBCLOSEALL();
  return Value(0);
}

Value E_MENTHIV() {
  if (!VEDO()) {
    db::DBCLOSEALL();
    return {};
  }
  // The task's own result is dropped: 0 does not tell that an archive was made.
  MENTHIV();
  db::DBCLOSEALL();
  return Value(0);
}

Value E_TOLTHIV() {
  // The lock is already held while the question stands open; a "no" gives it back below.
  if (!VEDO() ||
      !kerno::DONTES("Visszatöltés elött gyözödjönmeg, hogy csak Ön egyedül használja a rendszert!!",
                     std::string("Folytatja"), false, {}, std::string("9.Arial Bold"))) {
    db::DBCLOSEALL();
    return {};
  }
  TOLTHIV();
  db::DBCLOSEALL();
  return Value(0);
}

void registerUpkeepProcedures() {
  platform::registerFunction("E_INDHIV", 0, 1, 'U', false, [](const Args& a) { return E_INDHIV(a[0]); });
  platform::registerFunction("E_MENTHIV", 0, 0, 'U', false, [](const Args&) { return E_MENTHIV(); });
  platform::registerFunction("E_TOLTHIV", 0, 1, 'U', false, [](const Args&) { return E_TOLTHIV(); });
  // Called by these names, the two tasks bypass the VEDO() and DBCLOSEALL() of their E_ entries;
  // ATADELSZ and ATVETEL call both themselves.
  platform::registerFunction("MENTHIV", 0, 0, 'U', false, [](const Args&) { return MENTHIV(); });
  platform::registerFunction("TOLTHIV", 0, 0, 'U', false, [](const Args&) { return TOLTHIV(); });
  platform::registerFunction("ATADELSZ", 0, 0, 'U', false, [](const Args&) { return ATADELSZ(); });
  platform::registerFunction("ATVETEL", 0, 0, 'U', false, [](const Args&) { return ATVETEL(); });
}

}  // namespace dorvanw::upkeep
