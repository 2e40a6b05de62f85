#include "platform/db/keptback.h"

#include <memory>

#include "platform/db/workarea_internal.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

PLATFORM_CHARGE_CODE void KeptBack::write(DbfFile& dbf, const WorkArea& area, bool shared, bool scratch) {
  // (Every entry is visited once: the lists are sized for them, and filled without a check.)
  const std::size_t count = held.size();
  // (Not zeroed first: each is written below.)
  const auto recnos = std::make_unique_for_overwrite<std::uint32_t[]>(count);
  const auto recs = std::make_unique_for_overwrite<const char*[]>(count);
  std::uint32_t* toRecno = recnos.get();
  const char** toRec = recs.get();
  held.eachByRecno([&](std::uint32_t n, std::string_view rec) {
    *toRecno++ = n;
    *toRec++ = rec.data();
  });
  dbf.writeRecordSet(recnos.get(), recs.get(), count);
  // What they held before stays until the appends are out too: a failure there puts the
  // records written just now back (takeBack).
  if (appended.keptCount() == 0) {
    if (appended.pastCount() > 0) {
      // Written before: only their count now.
      AppendLock appendLock(dbf.fd(), shared, area.path());
      dbf.writeCount(appended.pastLast());
      markAppended(area);
      appended.pastCounted();
    }
    held.clear();
    return;
  }
  {
    // An append by another process that read the count before this waits for its record
    // lock behind the file lock, and lets go of the append lock first: it reads the new
    // count when it tries again, and never writes over these records.
    AppendLock appendLock(dbf.fd(), shared, area.path());
    markAppending(area, false, scratch);
    dbf.writeRecordsAndEnd(appended.first(), appended.keptCount(), appended.data());
    dbf.writeCount(appended.last());
    markAppended(area);
  }
  held.clear();
  appended.clear();
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> KeptBack::takeBack(
    DbfFile& dbf, const WorkArea& area, bool shared, bool writeBack,
    const std::function<void(std::uint32_t, std::string_view)>& restored) {
  held.eachWas([&](std::uint32_t n, std::string_view rec) {
    if (writeBack) {
      try {
        dbf.writeRecord(n, rec.data());
      } catch (const RuntimeError&) {
        // The disk refuses this too; the mark stays for the index check.
      }
    }
    restored(n, rec);
  });
  held.clear();
  if (appended.empty()) return std::nullopt;
  const std::uint32_t first = appended.uncountedFirst();
  const std::uint32_t last = appended.uncountedLast();
  appended.clear();
  try {
    AppendLock appendLock(dbf.fd(), shared, area.path());
    const std::uint32_t c = dbf.readCount();
    if (c < first) dbf.writeEnd(c);
    markAppended(area);
  } catch (const RuntimeError&) {
    // The disk refuses this too: the append mark stays, and the next open cuts the
    // records off.
  }
  return std::make_pair(first, last);
}

}  // namespace platform::db
