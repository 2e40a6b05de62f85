#include "app/common/packafter.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/core/errorsys.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"

namespace dorvanw {

namespace db = platform::db;

namespace {

// The tables looked at before a task's first write, each with the task run it was looked at
// in: a pack of one is made only within that run. With each, the open it was looked at in
// where that one had the table alone (else 0).
std::map<std::pair<std::string, unsigned long>, std::uint64_t>& looked() {
  thread_local std::map<std::pair<std::string, unsigned long>, std::uint64_t> tables;
  return tables;
}

// The open of the selected area where it has the table alone, else 0.
std::uint64_t heldAlone() {
  const db::WorkArea& area = db::Workspace::current().currentArea();
  return area.used() && !area.shared() ? area.openSerial() : 0;
}

std::string selectedTable() { return db::Workspace::current().currentArea().path(); }

}  // namespace

bool lookBeforePack() {
  const std::string table = selectedTable();
  // Looked at already within this task (a step of it that packs, called from one that
  // wrote first): its first write came after that look.
  if (looked().count({table, kerno::TaskRuns::current()})) return true;
  if (!kerno::keptValuesAccepted()) return false;
  looked().emplace(std::pair(table, kerno::TaskRuns::current()), heldAlone());
  return true;
}

bool packStanding(const std::string& work) {
  const auto look = looked().find({selectedTable(), kerno::TaskRuns::current()});
  if (look == looked().end())
    throw std::logic_error("a table packed after a task's deletions without its look before the first write: " +
                           selectedTable());
  // Held alone by the very open it was looked at in, the table holds since then only the
  // task's own writes, each checked as its unit wrote it: the pack need not read every kept
  // record's values again.
  const bool heldSinceLook = look->second != 0 && look->second == heldAlone();
  looked().erase(look);
  std::optional<kerno::FileFailure> failed;
  const int area = db::SELECT();
  platform::ErrorScope thrown([](platform::ErrorObject& e) -> platform::Value { throw platform::RuntimeError(e); });
  try {
    // Else checked as every pack is: a value that is none, come into the table since the
    // task's look (another workstation's write of a shared table, a table opened again), is
    // told as the pack's failure.
    std::optional<db::ValuesShownOnly> lookedAlready;
    if (heldSinceLook) lookedAlready.emplace();
    db::DBPACK();
  } catch (const platform::RuntimeError& e) {
    failed = kerno::fileFailureOf(e.error());
    if (!failed) throw;
  }
  // The close writes what the pack left (its mark of changes in flight): a failure there is
  // the pack's, told with it.
  try {
    db::DBSELECTAREA(area);
    db::DBCLOSEAREA();
  } catch (const platform::RuntimeError& e) {
    if (!failed) failed = kerno::fileFailureOf(e.error());
    if (!failed) throw;
  }
  if (!failed) return true;
  failed->step = "A törölt rekordok végleges eltávolítása (tömörítés) nem sikerült";
  failed->kind = kerno::FileFailure::Write;
  failed->work = work + " elkészült, az adatok a helyükön vannak; a törölt rekordok a tábla következő "
                 "tömörítéséig a fájlban maradnak (nem látszanak).";
  failed->again = "tömörítse a táblát az Újraindexelés menüponttal";
  kerno::HIBAUZ(kerno::failureForUser(*failed));
  return false;
}

}  // namespace dorvanw
