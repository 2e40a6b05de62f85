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
// only for a moment: see fresh). A record the area does not keep back itself comes through
// load, which alone chooses where it is taken from: this window, a walk's read ahead, a
// jump's neighbourhood, or the file.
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
    jumpFirst_ = 0;
    took_ = 0;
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

  // ---- the record's source --------------------------------------------------------------

  // Record recno into out (len bytes, the table's record length) from where it is best taken:
  // - the window, where it holds the record (a shared read only within a move and while
  //   fresh by the stamp of the file's writes and the clock now(), for maxAge; found stale,
  //   the window goes and the next read is small again: a walk whose every step finds it
  //   stale, this process writing the table through another area at each, reads only a few
  //   records at a time);
  // - a walk's read ahead, where recno is the step after the record loaded last within a
  //   move (across the steps of a walk too, for a moment, on a shared table; across every
  //   move when no other process can write), small at first (most moves stop after a few
  //   records), larger as the walk goes on;
  // - a jump's neighbourhood, alone with the file (alone() true: nobody else writes the table
  //   meanwhile): the record's neighbours come along in the same read and stay good until
  //   the lock goes (a seek that finds the record again, or a walk over a person's lines one
  //   by one, then makes no trip to the file); a walk on past them reads as many again, then
  //   twice that;
  // - the file, the record alone; a walk from here starts small again (a window grown by the
  //   walk before would read a whole stretch past every seek's few records: a person's
  //   lines, say).
  // onDisk: the records on file, none past them read ahead. (The caller tells the window
  // the record loaded, wherever it came from: loaded.)
  template <class Alone, class Now>
  void load(DbfFile& dbf, std::uint32_t recno, char* out, std::size_t len, std::uint32_t onDisk, bool inMove,
            Alone&& alone, Now&& now, std::int64_t maxAge) {
    if (holds(recno) && (!shared_ || freshInMove(dbf, inMove, now, maxAge))) {
      std::memcpy(out, record(recno, len), len);
    } else if (inMove && continues(recno) && recno < onDisk) {
      std::uint32_t limit = static_cast<std::uint32_t>(std::max<std::size_t>(1, 65536 / len));
      const std::uint32_t n = walkRead(onDisk - recno + 1, limit);
      // Taken before the read: a write of this process made while it reads makes them stale.
      const bool single = alone();
      if (single) readAlone();
      else readShared(dbf.writeStamp(), now());
      read(dbf, single, recno, n, limit, 0, out, len);
    } else if (alone() && recno <= onDisk) {
      readAlone();
      const std::uint32_t near = neighboursOf(len);
      const std::uint32_t n = dbf.readsStraight() ? jumpRecords(near) : near;
      read(dbf, true, recno, std::min<std::uint32_t>(onDisk - recno + 1, n), 0, onDisk - recno + 1, out, len);
      jumpFirst_ = recno;
      sizeNext(near);
    } else {
      sizeNext(kFirstAhead);
      dbf.readRecord(recno, out);
    }
  }

  // Records read together with one that a table read alone or under the file lock asks for:
  // at least 16, and as many as a page of the file cache holds (a read of 4 KiB takes about
  // what a read of a few records takes; a person's month of day lines then comes in one).
  static constexpr std::uint32_t kNeighbours = 16;
  static constexpr std::size_t kNeighbourBytes = 4096;
  static std::uint32_t neighboursOf(std::size_t recordLen) {
    return std::max<std::uint32_t>(kNeighbours,
                                   static_cast<std::uint32_t>(kNeighbourBytes / std::max<std::size_t>(recordLen, 1)));
  }

  // The records a jump reads, of a neighbourhood of near, where the file layer reads
  // straight from the file (a hold whose jumps over a table larger than its room found
  // nothing kept; elsewhere a jump reads the whole neighbourhood, which the file layer keeps
  // for a later jump to the records after it: the next person's lines). Nothing read past
  // what the walk from the jump takes is ever used there, and the kernel copies every
  // byte: as many as the walks from the last jumps took (the most of them, let down
  // slowly), and a walk that goes on past them reads on as before.
  std::uint32_t jumpRecords(std::uint32_t near) {
    if (jumpFirst_ != 0 && lastLoaded_ >= jumpFirst_)
      took_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::max<std::uint32_t>(lastLoaded_ - jumpFirst_ + 1, took_ - took_ / 8), near));
    return took_ == 0 ? near : std::clamp<std::uint32_t>(took_, std::min(kNeighbours, near), near);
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
    else got = dbf.readRecordsPast(recno, n, bytes_.data() + at);
    count_ += got;
    if (got > 0) std::memcpy(out, bytes_.data() + at, len);
    else dbf.readRecord(recno, out);
  }

 private:
  // A shared read still good for a step of a move (outside a move, a lock's read of its
  // record say, never: only a walk's steps use them); else stale.
  template <class Now>
  bool freshInMove(const DbfFile& dbf, bool inMove, Now&& now, std::int64_t maxAge) {
    if (inMove && fresh(dbf.writeStamp(), now, maxAge)) return true;
    stale();
    return false;
  }

  std::string bytes_;
  std::uint32_t first_ = 0, lastLoaded_ = 0, size_ = 0;
  mutable std::uint32_t count_ = 0;
  std::uint64_t stamp_ = 0;
  std::int64_t at_ = 0;
  bool shared_ = false;
  // How many records the walks from the last jumps took (at most a neighbourhood), and the
  // last jump's record: in the room after shared_, so that the area's fields after the
  // window keep their places.
  std::uint16_t took_ = 0;
  std::uint32_t jumpFirst_ = 0;
};

}  // namespace platform::db
