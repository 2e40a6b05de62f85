#include "app/charging/tablehold.h"

#include <vector>

#include "app/journal/journalunit.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/checkedio.h"

namespace dorvanw::charging {

namespace db = platform::db;

namespace {

db::WorkArea* areaOf(const char* alias) {
  const int n = db::SELECT(alias);
  return n > 0 ? &db::Workspace::current().areaAt(n) : nullptr;
}

}  // namespace

bool holdTables(TableAliases aliases, TableAliases appended) {
  const int back = db::SELECT();
  std::vector<db::WorkArea*> taken;
  bool all = true;
  for (const char* alias : aliases) {
    db::WorkArea* a = areaOf(alias);
    if (!a || a->fileLocked()) continue;
    if (!a->lockFile()) {
      all = false;
      break;
    }
    taken.push_back(a);
  }
  if (all) {
    std::vector<db::WorkArea*> held;
    for (const char* alias : aliases)
      if (db::WorkArea* a = areaOf(alias)) {
        a->keepFileLock(true);
        held.push_back(a);
      }
    std::vector<db::WorkArea*> appending;
    for (const char* alias : appended)
      if (db::WorkArea* a = areaOf(alias)) appending.push_back(a);
    // The tables' marks before the batch's first change: their waits for the disk made
    // together, where each table's first change or append would wait alone, and beside the
    // batch's first persons, whose changes stay in memory: the first write waits for them.
    db::WorkArea::markInFlightTogether(held, false, appending, true);
  } else {
    for (db::WorkArea* a : taken) a->unlock();
  }
  db::DBSELECTAREA(back);
  return all;
}

bool holdAlso(const char* alias) {
  db::WorkArea* a = areaOf(alias);
  if (!a || (!a->fileLocked() && !a->lockFile())) return false;
  a->keepFileLock(true);
  return true;
}

std::size_t keptBytes(TableAliases aliases) {
  std::size_t kept = 0;
  for (const char* alias : aliases)
    if (const db::WorkArea* a = areaOf(alias)) kept += a->keptBytes();
  return kept;
}

void releaseTables(TableAliases aliases) {
  const platform::sys::io::WriteBackBeside started;
  for (const char* alias : aliases)
    if (db::WorkArea* a = areaOf(alias)) {
      a->keepFileLock(false);
      a->unlock();
      // The disk starts taking what the unlock wrote while the next table writes its own
      // (the kernel's part of that on a thread beside): the sync that follows the release
      // waits for less.
      a->startCommit();
    }
}

void syncTables(TableAliases aliases) {
  std::vector<db::WorkArea*> areas;
  for (const char* alias : aliases)
    if (db::WorkArea* a = areaOf(alias)) areas.push_back(a);
  db::commitTogether(areas);
}

void writeHeldInUnit(const std::string& task, const std::string& forWhom, TableAliases aliases,
                     const std::function<void(journal::JournalUnit&)>& write) {
  journal::JournalUnit unit;
  unit.begin(task, forWhom);
  unit.gather();
  const bool held = holdTables(aliases);
  // After a failure the tables go as they are: what they kept back was dropped by the
  // failed write or by the unit given up, and what reached them is the undo's.
  const auto letGo = [&] {
    if (!held) return;
    try {
      releaseTables(aliases);
    } catch (...) {
    }
  };
  try {
    write(unit);
    // The lines first (the tables' write hook syncs them too), then what the tables kept
    // back, on the disk while they are still held: the closing line follows it.
    unit.flush();
    syncTables(aliases);
  } catch (...) {
    unit.abandon();
    letGo();
    throw;
  }
  try {
    unit.done();
    unit.close();
  } catch (...) {
    // The closing line is withdrawn (or never written): the unit is open for the undo
    // once its line goes, with the tables.
    unit.abandon();
    letGo();
    throw;
  }
  // Nothing is kept back any more: the unlock writes nothing.
  if (held) releaseTables(aliases);
}

}  // namespace dorvanw::charging
