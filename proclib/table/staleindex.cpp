#include "proclib/table/staleindex.h"

#include <mutex>
#include <set>

#include "platform/db/dbfuncs.h"
#include "platform/db/inflight.h"
#include "platform/db/workarea.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/pathutil.h"
#include "proclib/table/replacement.h"

namespace kerno {

namespace db = platform::db;

namespace {

std::mutex mutex;
std::function<std::string(const std::string&)>& repairHint() {
  static std::function<std::string(const std::string&)> hint;
  return hint;
}
// Tables (upper-case names) found out of step and not told yet, and those told this run.
std::set<std::string>& pending() {
  static std::set<std::string> names;
  return names;
}
std::set<std::string>& told() {
  static std::set<std::string> names;
  return names;
}

std::string tableName(const std::string& path) {
  std::string name = path.substr(detail::nameStart(path));
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return platform::UPPER(name);
}

// Called by the engine, on whichever thread found it: only noted here, and told at the
// next open, never from inside a seek or a walk.
void noteOutOfStep(const std::string& tablePath, const std::string&) {
  std::lock_guard<std::mutex> g(mutex);
  pending().insert(tableName(tablePath));
}

}  // namespace

void setIndexRepairHint(std::function<std::string(const std::string&)> hint) {
  std::lock_guard<std::mutex> g(mutex);
  repairHint() = std::move(hint);
}

std::string indexOutOfStepText(const std::string& table) {
  const std::string message =
      "A(z) " + table +
      " tábla indexei nem egyeznek a tábla adataival: egy munkaállomás írás közben leállt. Amíg az indexek nem "
      "épülnek újra, a keresések és a listák kihagyhatják az érintett rekordokat (más rekordot nem adnak helyettük). "
      "A program újraépíti őket, amint a táblát egyedül nyithatja meg.";
  std::lock_guard<std::mutex> g(mutex);
  return repairHint() ? repairHint()(message) : message;
}

void watchIndexesOutOfStep() {
  std::lock_guard<std::mutex> g(mutex);
  pending().clear();
  told().clear();
  db::outOfStepIndexHook = noteOutOfStep;
}

void tellIndexesOutOfStep() {
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> g(mutex);
    for (const std::string& n : pending())
      if (told().insert(n).second) names.push_back(n);
    pending().clear();
  }
  for (const std::string& n : names) MYMSGBOX(indexOutOfStepText(n));
}

void tellIndexOutOfStep(const std::string& tablePath) {
  {
    std::lock_guard<std::mutex> g(mutex);
    pending().insert(tableName(tablePath));
  }
  tellIndexesOutOfStep();
}

namespace detail {

bool leftInFlight(const std::string& tablePath) { return db::inFlightLeft(db::existingPath(tablePath, ".dbf")); }

bool rebuildLeftInFlight(const std::string& tablePath, const std::vector<std::pair<std::string, std::string>>& indexes) {
  if (!leftInFlight(tablePath)) return false;
  MunkaMappakEgyutt workFolders;  // the table's indexes wait in one work folder
  for (const auto& [indexPath, key] : indexes) {
    const std::string k = platform::UPPER(platform::ALLTRIM(key));
    if (!k.empty()) INDEXGEN(k, indexPath);
  }
  db::ORDLISTCLEAR();
  // Held exclusively: no writer can hold a byte of the mark file now.
  db::forgetInFlight(db::existingPath(tablePath, ".dbf"));
  indexesRebuilt(tablePath);
  return true;
}

void indexesRebuilt(const std::string& tablePath) {
  std::lock_guard<std::mutex> g(mutex);
  pending().erase(tableName(tablePath));
  told().erase(tableName(tablePath));  // a later fault of it is told again
}

}  // namespace detail

}  // namespace kerno
