#include "platform/db/workarea_internal.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

// ------------------------------------------------------------------------ buffer

std::uint32_t WorkArea::count() const {
  if (move_.hasCount()) return move_.count();
  const std::uint32_t c = currentCount();
  move_.keepCount(c);
  return c;
}

std::uint32_t WorkArea::currentCount() const {
  std::uint32_t c;
  if (!privateMode()) {
    c = dbf_->readCount();
    // Another workstation appended (or this one): whatever it did meanwhile, records read
    // ahead before are not trusted past this.
    if (c > move_.known()) ahead_.drop();
  } else {
    c = privateCount_.get([&] { return dbf_->readCount(); });
  }
  move_.see(c);
  return c;
}

// Every writer puts a record and the table's count on file before it publishes the
// record's keys (an append writes the count at once; under the file lock the count goes out
// before the indexes), so a fresh count that still lies below an entry's record number
// means the index does not belong to the table as it is: stale after a pack without it, or
// damaged. Passing over such an entry would hide how many records a walk misses; the
// index check at start rebuilds the file. Only where a killed writer's mark explains it (an
// exclusive writer's index pages may reach the file before its appended records) is the
// entry passed over, as one that no longer matches its record is.
bool WorkArea::checkIndexedRecord(Order& o, std::uint32_t recno) {
  if (hasRecord(recno)) return true;
  const std::uint32_t c = currentCount();
  if (recno >= 1 && recno <= c) return true;
  if (outOfStep(o)) return false;
  fail(dbgen::Corruption,
       "damaged index: a key of record " + std::to_string(recno) + ", the table holds " + std::to_string(c) +
           " records",
       o.file->path());
}

// An entry whose record no longer has its key (or no longer meets the order's condition)
// is left by a change in flight: a live writer's, between the record and its keys, or a
// killed one's, for good until the index is rebuilt. Either way the record is not the one
// the entry stands for, so it is never taken as found under that key.
PLATFORM_STEP_CODE bool WorkArea::entryMatches(Order& o, const std::string& key) {
  if (privateMode()) {
    if (!trustKnown_) {
      trusted_ = !inFlightLeft(path());
      trustKnown_ = true;
    }
    if (trusted_) return true;
  }
  const int ks = o.info().keySize;
  auto holds = [&] {
    char straight[kNtxMaxKeySize];
    if (o.forBlock.isNil() && key.size() == static_cast<std::size_t>(ks) &&
        writeKeyStraight(o, ks, o.info().keyDecimals, straight))
      return std::memcmp(straight, key.data(), key.size()) == 0;
    return evalFor(o) && evalKey(o) == key;
  };
  bool match = holds();
  if (!match && ahead_.shared() && ahead_.holds(walk_.recno())) {
    // The record was read ahead, before the entry: it may have been changed since, with its
    // keys, as the entry shows. The record on file decides.
    ahead_.drop();
    load(walk_.recno());
    match = holds();
  }
  if (!match) outOfStep(o);  // told once when a killed writer left it so
  return match;
}

bool WorkArea::outOfStep(Order& o) {
  if (o.stale) return true;
  if (!inFlightLeft(path())) return false;
  o.stale = true;
  if (outOfStepIndexHook) outOfStepIndexHook(path(), o.file->path());
  return true;
}

long WorkArea::lastRec() const { return dbf_ ? static_cast<long>(currentCount()) : 0; }

void WorkArea::dropCaches() {
  if (dbf_) dbf_->dropHeld();
  privateCount_.forget();
  ahead_.reset();
}

PLATFORM_STEP_CODE void WorkArea::load(std::uint32_t recno) {
  const std::size_t len = static_cast<std::size_t>(dbf_->recordLen());
  buf().bytes().resize(len);
  // Appended records not written yet (exclusive opens) live only here.
  std::uint32_t onDisk = kept_.appended().keptCount() > 0 ? kept_.appended().first() - 1 : move_.hasCount() ? move_.count() : move_.known();
  if (const char* pending = kept_.appended().at(recno, len)) {
    std::memcpy(buf().data(), pending, len);
  } else if (auto h = kept_.held().empty() ? kept_.held().end() : kept_.held().find(recno); h != kept_.held().end()) {
    std::memcpy(buf().data(), h->second.data(), len);
  } else {
    // Every other record: the read-ahead window chooses where it is taken from.
    ahead_.load(*dbf_, recno, buf().data(), len, onDisk, move_.moving(), [this] { return privateMode(); }, aheadNow,
                kSharedAheadMs);
  }
  ahead_.loaded(recno);
  walk_.standOn(recno);
  buf().settled();
  orders_.key().reset();
}

PLATFORM_STEP_CODE std::uint32_t AreaWalk::recnoNow(const WorkArea& a) {
  const AreaWalk& w = a.walk_;
  if (w.phantomLater_) {
    w.phantomLater_ = false;
    w.recno_ = a.currentCount() + 1;
  }
  return w.recno_;
}

void AreaWalk::toPhantomLater(WorkArea& a) {
  toPhantom(a, 0);
  a.walk_.phantomLater_ = true;
}

void AreaWalk::toPhantom(WorkArea& a, std::uint32_t count) {
  // In the buffer's room: a seek that finds nothing lands here.
  a.buf().bytes().assign(static_cast<std::size_t>(a.dbf_->recordLen()), ' ');
  a.walk_.onPhantom(count + 1);
  a.buf().settled();
  a.orders_.key().reset();
}

PLATFORM_CHARGE_CODE bool WorkArea::deleted() const { return dbf_ && !walk_.eof() && !buf().empty() && buf()[0] == '*'; }

}  // namespace platform::db
