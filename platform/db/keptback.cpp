#include "platform/db/keptback.h"

#include <memory>

#include "platform/db/workarea_internal.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

void KeptBack::spill(WorkArea& area) {
  if (area.kept_.empty()) return;
  MarkGuard guard{area};
  try {
    spillNow(area);
  } catch (...) {
    drop(area);
    throw;
  }
}

void KeptBack::drop(WorkArea& area) {
  KeptBack& kept = area.kept_;
  // Records changed under the file lock: back to what they held at the lock, once that is
  // announced (a write of them cut short is then told from another's later one).
  const bool writeBack = kept.held_.hasWas() && (!beforeOldImagesHook || beforeOldImagesHook(area));
  const auto appended =
      kept.takeBack(*area.dbf_, area, area.shared(), writeBack, [&](std::uint32_t n, std::string_view rec) {
        if (n == area.walk_.recno() && !area.buf().dirty() && !area.walk_.eof()) area.buf().bytes() = rec;
      });
  if (appended) {
    // Appended records never counted are no records of the table.
    const auto [first, last] = *appended;
    area.privateCount_.forget();
    area.locks_.records().removeRange(first, last);
    if (!area.walk_.eof() && area.walk_.recno() >= first && area.walk_.recno() <= last) {
      area.buf().forgetChange();
      AreaWalk::toPhantom(area, area.dbf_->readCount());
    }
  }
  area.dropCaches();
  // The gathered index changes named the records that went: forgotten, not published.
  if (area.shared() && area.locks_.file())
    for (auto& o : area.orders_) o->file->discardChanges();
}

void KeptBack::forget(WorkArea& area) {
  const KeptBack& kept = area.kept_;
  if (!area.dbf_ || (!area.buf().dirty() && kept.held_.empty() && kept.appended_.empty())) return;
  if (area.buf().dirty()) RecordChange::undo(area, false);
  // An index of a table open alone caches its changes with no telling whose records they
  // name: it is left for the index check.
  if (!area.shared() && kept.appended_.keptCount() > 0 && !area.orders_.empty()) {
    for (auto& o : area.orders_) o->file->discardChanges();
    markStuck(area);
  }
  drop(area);
}

void KeptBack::spillNow(WorkArea& area) {
  // Kept back under the file lock or open alone, the records reach the file only here: a
  // journal that covers them writes its lines first (a shared table's checkpoint too).
  if (beforeOwnWriteHook && !area.kept_.empty()) beforeOwnWriteHook(area);
  area.kept_.write(*area.dbf_, area, area.shared(), area.writes().scratch());
}

void KeptBack::checkpoint(WorkArea& area) {
  // An index whose write of its gathered changes fails has them no longer, while the table
  // keeps its records: the mark stays for the index check, whatever the area does next.
  MarkGuard guard{area};
  spill(area);
  if (area.shared() && area.locks_.file())
    for (auto& o : area.orders_) o->file->flush(false);
}

PLATFORM_CHARGE_CODE void KeptBack::write(DbfFile& dbf, const WorkArea& area, bool shared, bool scratch) {
  // (Every entry is visited once: the lists are sized for them, and filled without a check.)
  const std::size_t count = held_.size();
  // (Not zeroed first: each is written below.)
  const auto recnos = std::make_unique_for_overwrite<std::uint32_t[]>(count);
  const auto recs = std::make_unique_for_overwrite<const char*[]>(count);
  std::uint32_t* toRecno = recnos.get();
  const char** toRec = recs.get();
  held_.eachByRecno([&](std::uint32_t n, std::string_view rec) {
    *toRecno++ = n;
    *toRec++ = rec.data();
  });
  dbf.writeRecordSet(recnos.get(), recs.get(), count);
  // What they held before stays until the appends are out too: a failure there puts the
  // records written just now back (takeBack).
  if (appended_.keptCount() == 0) {
    if (appended_.pastCount() > 0) {
      // Written before: only their count now.
      AppendLock appendLock(dbf.fd(), shared, area.path());
      dbf.writeCount(appended_.pastLast());
      markAppended(area);
      appended_.pastCounted();
    }
    held_.clear();
    return;
  }
  {
    // An append by another process that read the count before this waits for its record
    // lock behind the file lock, and lets go of the append lock first: it reads the new
    // count when it tries again, and never writes over these records.
    AppendLock appendLock(dbf.fd(), shared, area.path());
    markAppending(area, false, scratch);
    dbf.writeRecordsAndEnd(appended_.first(), appended_.keptCount(), appended_.data());
    dbf.writeCount(appended_.last());
    markAppended(area);
  }
  held_.clear();
  appended_.clear();
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> KeptBack::takeBack(
    DbfFile& dbf, const WorkArea& area, bool shared, bool writeBack,
    const std::function<void(std::uint32_t, std::string_view)>& restored) {
  held_.eachWas([&](std::uint32_t n, std::string_view rec) {
    if (writeBack) {
      try {
        dbf.writeRecord(n, rec.data());
      } catch (const RuntimeError&) {
        // The disk refuses this too; the mark stays for the index check.
      }
    }
    restored(n, rec);
  });
  held_.clear();
  if (appended_.empty()) return std::nullopt;
  const std::uint32_t first = appended_.uncountedFirst();
  const std::uint32_t last = appended_.uncountedLast();
  appended_.clear();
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
