#include "platform/db/workarea_internal.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

// ------------------------------------------------------------------------ changes

bool WorkArea::appendRecords(std::string& records) {
  if (!dbf_ || writeRefused()) return false;
  const auto len = static_cast<std::size_t>(dbf_->recordLen());
  if (records.size() % len != 0) {
    ErrorObject e = makeError(gen::ArgumentError, "records of another length than the table's", path(), 0, "APPEND");
    e.canDefault = true;
    raise(e);
    return false;
  }
  if (records.empty()) return true;
  const std::size_t n = records.size() / len;
  if (shared() || !orders_.empty()) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!append()) return false;
      std::memcpy(buf().data(), records.data() + i * len, len);
      flush();
    }
    records.clear();
    if (!walk_.eof()) notify(notify::Leaving);
    AreaWalk::toPhantom(*this, count());
    return true;
  }
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  // After the appended records kept back, in the file's order; without any, the caller's
  // bytes are the buffer itself, never copied.
  kept_.appended().take(records, static_cast<std::uint32_t>(n), kept_.appended().keptCount() == 0 ? currentCount() + 1 : 0);
  const std::uint32_t last = kept_.appended().last();
  writes().wrote();
  KeptBack::spill(*this);
  kept_.appended().giveRoom(records);  // both empty: the caller keeps the room
  endsAfterAppended(last);
  return true;
}

void WorkArea::endsAfterAppended(std::uint32_t last) {
  privateCount_.set(last);
  move_.see(last);
  move_.appended(last);
  AreaWalk::toPhantom(*this, last);
  walk_.setBof(false);
  // The disk starts taking them while the caller makes the next ones: the sync that ends
  // the work waits for less.
  if (!writes().scratch()) dbf_->startWriteBack();
  if (ws_) ws_->setNetErr(false);
}

bool WorkArea::appendPastCount(std::string& records) {
  const auto len = dbf_ ? static_cast<std::size_t>(dbf_->recordLen()) : 0;
  if (!dbf_ || shared() || !orders_.empty() || records.empty() || records.size() % len != 0)
    return appendRecords(records);
  if (writeRefused()) return false;
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  // What is kept back goes first, counted as ever.
  if (kept_.appended().keptCount() > 0 || !kept_.held().empty()) KeptBack::spill(*this);
  const auto n = static_cast<std::uint32_t>(records.size() / len);
  const std::uint32_t first = currentCount() + 1, last = first + n - 1;
  {
    MarkGuard guard{*this};
    if (kept_.appended().pastCount() == 0) {
      // The records stay past the count for the whole run, while the disk takes its other
      // writes (a journal's synced lines among them): the mark that explains them reaches
      // the disk first.
      writes().appending(*this, false, true);
    }
    writes().wrote();
    try {
      dbf_->writeRecordsAndEnd(first, n, records.data());
    } catch (...) {
      KeptBack::drop(*this);
      throw;
    }
  }
  kept_.appended().wrotePast(first, n);
  records.clear();
  endsAfterAppended(last);
  return true;
}

// The area on record n it has just appended, its blank bytes in the buffer: the record's
// undo leaves it blank and deleted, and no order holds a key of it yet.
// Inlined, as it lies on every append.
[[gnu::always_inline]] inline void WorkArea::standOnAppended(std::uint32_t n) {
  walk_.standOnAppended(n);
  orders_.changeForgotten();
  buf().beginAppend();
}

PLATFORM_CHARGE_CODE bool WorkArea::append(bool releaseLocks) {
  if (!dbf_) return false;
  if (writeRefused()) return false;
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  // The classic append lets go of the record locks; a file lock stays, so that a run that
  // locked the whole table keeps other workstations out until it unlocks.
  if (releaseLocks) {
    if (locks_.file()) locks_.records().clear();  // record locks lie inside the file lock's byte range
    else unlock();
  }
  if (!shared() || locks_.file()) {
    // Exclusive, or under the file lock: nobody else can write the file, so the record
    // joins the buffer of appended records; they reach the file with one write and one
    // header update (at commit, unlock or close at the latest). Under a kept file lock they
    // stay until the owner lets the table go, as its changed records do (kKeptBackLong, at the
    // flush): a write of them before that would have to wait for the owner's journal.
    if (kept_.appended().size() >= (fileLockKept() ? kKeptBackLong : kAppendBuffer)) KeptBack::checkpoint(*this);
    // The first record of a run kept back sets the append mark with the change mark, in its
    // one write and wait for the disk: the records go past the count when they are written
    // (KeptBack::spill), whose own set of it then finds it on the disk already.
    if (kept_.appended().keptCount() == 0) writes().appendingBusy(*this, !orders_.empty());
    else writes().busy(*this, !orders_.empty());
    std::uint32_t n = currentCount() + 1;
    // A blank record, in the room the buffers keep from one append to the next.
    const auto len = static_cast<std::size_t>(dbf_->recordLen());
    kept_.appended().addBlank(n, len);
    privateCount_.set(n);
    writes().wrote();
    addLock(n);
    move_.appended(n);
    if (buf().size() == len) std::memset(buf().data(), ' ', len);
    else buf().bytes().assign(len, ' ');
    standOnAppended(n);
    if (ws_) ws_->setNetErr(false);
    syncRelations();
    notify(notify::Appended);
    return true;
  }
  // Shared, without the file lock: the record goes straight to the file.
  int fd = dbf_->fd();
  MarkGuard guard{*this};
  for (;;) {
    AppendLock appendLock(fd, true, path());
    std::uint32_t n = dbf_->readCount() + 1;
    if (appendWindowHook) appendWindowHook();
    const bool lockNow = !isLocked(n);
    // (The record may lie in the whole table another area of this thread keeps for a unit.)
    if (lockNow && !AreaLocks::tryRecord(fd, n) && !(locks_.releaseOwnKept(n) && AreaLocks::tryRecord(fd, n))) {
      lockRefused(path());
      appendLock.release();
      ErrorObject e = makeError(gen::AppendLock, path() + ": append lock failed (table locked by another)", path(),
                                os::LockViolation, "DBAPPEND");
      e.canDefault = true;
      e.canRetry = true;
      ErrorAnswer a = raise(e);
      if (a.kind == ErrorAnswer::Retry) continue;
      if (ws_) ws_->setNetErr(true);
      return false;
    }
    // The count again where it is used, under both locks: the append lock holds it still
    // against this program, not against an earlier build on another workstation.
    if (dbf_->readCount() + 1 != n) {
      if (lockNow) locks_.letGoTried(fd, n);
      continue;
    }
    std::string blank = dbf_->blankRecord();
    try {
      writes().wrote();
      // The change mark is cleared when the record's keys are written, at its flush.
      if (beforeOwnWriteHook) beforeOwnWriteHook(*this);
      writes().appending(*this, !orders_.empty());
      dbf_->writeRecordAndEnd(n, blank.data());
      dbf_->writeCount(n);
      // With indexes the change mark is set with the append's and cleared at the record's
      // flush: the append's mark goes in that write. Without, nothing else clears it.
      if (orders_.empty()) markAppended(*this);
      else markAppendCounted(*this);
      if (indexWriteHook) indexWriteHook();
    } catch (...) {
      // The count decides: a record written past it is none of the table's, and the end
      // byte goes back after the last counted one. Where the disk refuses that too, the
      // append mark stays, and the next open cuts the record off.
      try {
        if (dbf_->readCount() < n) dbf_->writeEnd(n - 1);
        markAppended(*this);
      } catch (const RuntimeError&) {
      }
      if (lockNow) locks_.letGoTried(fd, n);
      throw;
    }
    appendLock.release();
    addLock(n);
    move_.appended(n);
    buf().bytes() = std::move(blank);
    standOnAppended(n);
    break;
  }
  if (ws_) ws_->setNetErr(false);
  syncRelations();
  notify(notify::Appended);
  return true;
}

void WorkArea::commit(bool sync) {
  if (!dbf_) return;
  MarkGuard guard{*this};
  flush();
  KeptBack::spill(*this);
  if (sync) {
    writeBackStarted();
    syncDueTogether();
  }
  if (sync && !dbf_->readOnlyFd()) dbf_->sync();
  for (auto& o : orders_) o->file->flush(sync);
  // Synced, the mark's clear goes to its file too: a writer killed after its commit leaves
  // no mark (its next change waits for the disk again); under a task's MarksAcrossUnits, at
  // the scope's end.
  markSettled(*this, sync, true);
  if (sync) writes().synced();  // else the close still syncs
  notify(notify::Refreshed);
}

void WorkArea::startCommit() {
  if (!dbf_) return;
  MarkGuard guard{*this};
  flush();
  KeptBack::spill(*this);
  writeBackStarted();
}

void WorkArea::dueSyncs(std::vector<sys::io::DueSync>& out) const {
  if (!dbf_) return;
  if (!dbf_->readOnlyFd()) dbf_->dueSyncs(out);
  for (const auto& o : orders_) o->file->dueSyncs(out);
}

void commitTogether(const std::vector<WorkArea*>& areas) {
  // Every area's writes, and the start of their files' write-back, before the first wait;
  // then the waits made at once, each commit telling its own files' answers in its turn.
  for (WorkArea* a : areas) a->startCommit();
  std::vector<sys::io::DueSync> due;
  for (WorkArea* a : areas) a->dueSyncs(due);
  sys::io::syncTogether(due);
  for (WorkArea* a : areas) a->commit(true);
}

bool WorkArea::tableMadeHere() const { return dbf_ && dbf_->madeHere(); }

void WorkArea::syncDueTogether() {
  std::vector<sys::io::DueSync> due;
  dueSyncs(due);
  sys::io::syncTogether(due);
}

void WorkArea::writeBackStarted() {
  for (auto& o : orders_) o->file->flush(false);
  if (!dbf_->readOnlyFd()) dbf_->startWriteBack();
  for (auto& o : orders_) o->file->startWriteBack();
}

void WorkArea::markInFlightOnDisk() { markInFlightTogether({this}, true); }

void WorkArea::markInFlightTogether(const std::vector<WorkArea*>& areas, bool onDisk,
                                    const std::vector<WorkArea*>& appending, bool aside) {
  std::lock_guard<std::mutex> lock(marksMutex);
  const std::uint64_t at = marksDropped.load(std::memory_order_relaxed);
  std::vector<InFlightMark::Together> marks;
  std::vector<std::pair<WorkArea*, bool>> marked;  // the area, its append mark set
  const auto appends = [&](const WorkArea* a) { return std::find(appending.begin(), appending.end(), a) != appending.end(); };
  const auto take = [&](WorkArea* a) {
    if (!a->dbf_ || a->writes().scratch() || a->readOnly()) return;
    if (std::any_of(marked.begin(), marked.end(), [&](const auto& m) { return m.first == a; })) return;
    const bool orders = !a->orders_.empty(), append = appends(a);
    if (!orders && !append) return;  // no index to disagree with, no records past the count
    // Set since the last clear: nothing to do (an append mark is asked for anew each time).
    if (!onDisk && !append && a->writes().markSetSince(at)) return;
    marks.push_back({&areaMarks()[a].mark, a->path(), orders, append});
    marked.emplace_back(a, append);
  };
  for (WorkArea* a : areas) take(a);
  for (WorkArea* a : appending) take(a);
  // Aside, a mark whose sync then fails leaves every area to set its own again.
  if (aside && !onDisk) InFlightMark::setAside(marks, [] { markDropped(); });
  else InFlightMark::setTogether(marks, onDisk);
  // Only once every mark is safe (aside: safe before any write it guards): an area whose
  // mark is not skips no set of its own.
  for (const auto& [a, append] : marked) {
    if (!a->orders_.empty()) a->writes().markSetAt(at);
    // Nothing of the area's stands past the count yet: the clear that ends its changes
    // (markSettled) clears the append mark with them, unless an append set it since.
    if (append && a->kept_.appended().empty()) areaMarks()[a].appendCounted = true;
  }
}

void WorkArea::settleInFlightOnDisk() {
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(this); m != marks.end() && !m->second.stuck && !m->second.mark.isSet()) {
    m->second.mark.settle();
    m->second.mark.syncNow();
  }
}

bool WorkArea::cutPastCount(const std::function<bool(std::string_view)>& ours) {
  if (!dbf_ || shared() || writeRefused()) return false;
  flush();
  KeptBack::spill(*this);
  dropCaches();
  const std::uint32_t c = currentCount();
  const std::uint64_t len = static_cast<std::uint64_t>(dbf_->recordLen());
  const std::uint64_t end = static_cast<std::uint64_t>(dbf_->headerLen()) + c * len;
  const std::uint64_t size = dbf_->fileSize();
  if (size <= end + 1) return true;
  std::string bytes(static_cast<std::size_t>(len), '\0');
  for (std::uint64_t r = c + 1; end + (r - c) * len <= size; ++r) {
    dbf_->readRecord(static_cast<std::uint32_t>(r), bytes.data());
    if (!ours(bytes)) return false;
  }
  writes().wrote();
  dbf_->truncateTo(c);
  return true;
}

}  // namespace platform::db
