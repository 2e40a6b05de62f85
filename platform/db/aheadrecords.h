#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/db/dbf.h"

namespace platform::db {

// Records a forward walk reads ahead at its first read (doubled at each further one).
constexpr std::uint32_t kFirstAhead = 8;

// The records a work area read ahead of its walk's steps, or with a jump's neighbours: one
// window of records that follow one another in the table, how far the walk's next read
// reaches, and whether the window was read on a shared table without the file lock (then
// it is good only while this process has written nothing of the file since the read, and
// only for a moment: see WorkArea::sharedAheadFresh). The area decides when to read and
// whom to believe (WorkArea::load); the window keeps its records and tells where they are.
class AheadRecords {
 public:
  // Record recno is in the window.
  bool holds(std::uint32_t recno) const { return count_ > 0 && recno >= first_ && recno - first_ < count_; }
  // Its bytes (holds(recno); len: the table's record length).
  const char* record(std::uint32_t recno, std::size_t len) const {
    return bytes_.data() + std::size_t(recno - first_) * len;
  }
  // A record this area wrote (or put back): its copy in the window, if any, keeps in step.
  void rewrite(std::uint32_t recno, const char* bytes, std::size_t len) {
    if (holds(recno)) std::memcpy(bytes_.data() + std::size_t(recno - first_) * len, bytes, len);
  }
  // The records go (the window's next read stays as large).
  void drop() const { count_ = 0; }
  // The records go, and a walk from here starts anew and small.
  void reset() {
    count_ = 0;
    lastLoaded_ = 0;
    size_ = kFirstAhead;
  }
  // Found stale: the records go, and the next read is small again (a walk whose every step
  // finds them stale reads only a few records at a time).
  void stale() {
    count_ = 0;
    size_ = kFirstAhead;
  }

  // ---- the walk -------------------------------------------------------------------------

  // The record loaded last (0: none since the last reset).
  void loaded(std::uint32_t recno) { lastLoaded_ = recno; }
  // recno is the step after the record loaded last: a forward walk.
  bool continues(std::uint32_t recno) const { return lastLoaded_ != 0 && recno == lastLoaded_ + 1; }
  // The records a walk's read takes now, of `left` on file, at most `limit`: the window's
  // size, which doubles for the read after it.
  std::uint32_t walkRead(std::uint32_t left, std::uint32_t limit) {
    const std::uint32_t n = std::min({left, size_, limit});
    size_ = std::min(size_ * 2, limit);
    return n;
  }
  // The size of the next read.
  void sizeNext(std::uint32_t n) { size_ = n; }

  // ---- shared reads ---------------------------------------------------------------------

  // Read on a shared table without the file lock.
  bool shared() const { return shared_; }
  // The next read is one alone with the file (false), or a shared one whose stamp and time
  // are these (taken before the read: a write of this process made while it reads makes
  // the records stale).
  void readAlone() { shared_ = false; }
  void readShared(std::uint64_t writeStamp, std::int64_t now) {
    shared_ = true;
    stamp_ = writeStamp;
    at_ = now;
  }
  // A shared read still good: nothing written of the file by this process since, and no
  // older than maxAge by the clock now() (asked only where nothing was written).
  template <class Now>
  bool fresh(std::uint64_t writeStamp, Now&& now, std::int64_t maxAge) const {
    return writeStamp == stamp_ && now() - at_ <= maxAge;
  }

  // ---- reading --------------------------------------------------------------------------

  // Reads n records from recno into the window and the first of them into out (len bytes
  // each), keeping the window when it ends right at recno and holds at most keep records
  // (alone with the file); within: the records from recno on that are on file, which the
  // file layer may read and keep beyond n (DbfFile::readRecordsHeld).
  void read(DbfFile& dbf, bool alone, std::uint32_t recno, std::uint32_t n, std::uint32_t keep, std::uint32_t within,
            char* out, std::size_t len) {
    // Alone with the file, records just passed stay when the walk goes on right after them
    // (up to keep of them): a second walk over the same lines reads nothing again.
    std::size_t at = 0;
    if (alone && count_ > 0 && count_ <= keep && first_ + count_ == recno) {
      at = std::size_t(count_) * len;
    } else {
      count_ = 0;
      first_ = recno;
    }
    // The window only grows: the bytes past its records are never read, and keeping them
    // spares every read the clearing of a fresh stretch.
    if (bytes_.size() < at + std::size_t(n) * len) bytes_.resize(at + std::size_t(n) * len);
    // A jump's neighbourhood, alone with the file: the file layer keeps it for a later jump
    // back to it, after this window has moved on.
    std::uint32_t got = 0;
    if (!alone) got = dbf.readRecords(recno, n, bytes_.data() + at);
    else if (keep == 0) got = dbf.readRecordsHeld(recno, n, bytes_.data() + at, within);
    else if ((got = dbf.keptRecords(recno, n, bytes_.data() + at)) == 0) got = dbf.readRecords(recno, n, bytes_.data() + at);
    count_ += got;
    if (got > 0) std::memcpy(out, bytes_.data() + at, len);
    else dbf.readRecord(recno, out);
  }

 private:
  std::string bytes_;
  std::uint32_t first_ = 0, lastLoaded_ = 0, size_ = 0;
  mutable std::uint32_t count_ = 0;
  std::uint64_t stamp_ = 0;
  std::int64_t at_ = 0;
  bool shared_ = false;
};

}  // namespace platform::db
