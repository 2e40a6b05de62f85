#pragma once
// Where an area stands and how it walks: its record number (learnt later at the end of a
// shared table after a seek that found nothing), EOF, BOF and FOUND, the position of the
// outermost skip or seek, and skipWithin's prefix while its step runs; and the walk's steps
// over the controlling order (or record order).
//
// This class owns that state; the area moves it by the few changes below, each a whole one
// (a record loaded, the phantom record, a place put back). The steps are given the area that
// holds it, as the record's change's are (RecordChange): they read its orders, scopes, file,
// count, filter and records kept back, and load its records.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace platform::db {

class WorkArea;

// The entries whose keys begin with some bytes (as WorkArea::seekBytes gives them), for
// WorkArea::skipWithin.
class KeyPrefix {
 public:
  explicit KeyPrefix(std::string bytes);
  // The key's first bytes (as many as the prefix has) come after the prefix.
  bool passedBy(const std::string& key) const {
    if (short_ && key.size() >= 8) {
      std::uint64_t k;
      std::memcpy(&k, key.data(), 8);
      return (__builtin_bswap64(k) & mask_) > head_;
    }
    return key.compare(0, bytes_.size(), bytes_) > 0;
  }

 private:
  std::string bytes_;
  // A prefix of up to 8 bytes (a code and its flag, mostly) compared as one number: its
  // bytes, and the mask of as many of a key's.
  bool short_ = false;
  std::uint64_t head_ = 0, mask_ = 0;
};

class AreaWalk {
 public:
  AreaWalk() = default;
  AreaWalk(const AreaWalk&) = delete;
  AreaWalk& operator=(const AreaWalk&) = delete;

  // A place in the controlling order: the record and its key there (no key in record order).
  struct Pos {
    std::uint32_t recno = 0;
    std::string key;
  };

  // ---- where the area stands
  // The record number as held, which recnoNow learns first where it is owed (phantomLater).
  std::uint32_t recno() const { return recno_; }
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  void setEof(bool e) { eof_ = e; }
  void setBof(bool b) { bof_ = b; }
  void setFound(bool f) { found_ = f; }
  // At both ends (EOF and BOF), or at neither.
  void setEnds(bool at) { eof_ = bof_ = at; }
  // Record recno loaded: the area stands on it (BOF and FOUND as they were).
  void standOn(std::uint32_t recno) {
    recno_ = recno;
    phantomLater_ = false;
    eof_ = false;
  }
  // Record recno just appended: the area stands on it, at neither end, nothing found.
  void standOnAppended(std::uint32_t recno) {
    recno_ = recno;
    phantomLater_ = false;
    eof_ = bof_ = false;
    found_ = false;
  }
  // On the phantom record numbered recno (past the end: EOF).
  void onPhantom(std::uint32_t recno) {
    recno_ = recno;
    phantomLater_ = false;
    eof_ = true;
  }
  // On the phantom record, whose number (the count after it) is learnt when first asked.
  void phantomLater() { phantomLater_ = true; }
  // A place kept aside put back (the record's number known).
  void putBack(std::uint32_t recno, bool eof, bool bof) {
    recno_ = recno;
    phantomLater_ = false;
    eof_ = eof;
    bof_ = bof;
  }
  // The table closed: nowhere.
  void closed() {
    eof_ = bof_ = true;
    found_ = false;
    recno_ = 0;
    phantomLater_ = false;
  }

  // ---- the walk (the area's controlling order, or record order)
  static std::optional<Pos> firstPos(WorkArea& a);
  static std::optional<Pos> lastPos(WorkArea& a);
  static std::optional<Pos> nextPos(WorkArea& a, const Pos& p, bool forward);
  // The walk in place: p becomes the entry after (forward) or before it in the controlling
  // order (the next record number in record order); false past the end, p unchanged.
  static bool stepPos(WorkArea& a, Pos& p, bool forward);
  // From p (inclusive) on in direction until a visible record, which is loaded and left in
  // p; false when none is.
  static bool walkFrom(WorkArea& a, Pos& p, bool forward);
  // One step on from p to the next visible record.
  static bool advance(WorkArea& a, Pos& p, bool forward) { return stepPos(a, p, forward) && walkFrom(a, p, forward); }
  static Pos currentPos(WorkArea& a);
  // From p (inclusive) walk in direction until a visible record; loads it.
  static std::optional<Pos> walkVisible(WorkArea& a, std::optional<Pos> p, bool forward);
  // A move's end: on the visible record it reached, or on the phantom past the end where it
  // found none.
  static void endWalk(WorkArea& a, bool onRecord);
  // The record number, learnt now where it is owed.
  static std::uint32_t recnoNow(const WorkArea& a);
  // The area on the phantom record past count, its blank bytes in the buffer.
  static void toPhantom(WorkArea& a, std::uint32_t count);
  // The same, its number learnt when first asked (a seek that found nothing on a shared
  // table, which spares it a read of the count that most callers never need).
  static void toPhantomLater(WorkArea& a);

  // The position of the outermost skip or seek, whose key keeps its room from one to the
  // next (a move that a filter makes in the middle of one has a position of its own).
  Pos& walkPos() { return walkPos_; }
  // skipWithin's prefix for the scope's life: the outermost move's walk (a forward one) in
  // an ascending order stops at an entry past it.
  class Within {
   public:
    Within(AreaWalk& w, const KeyPrefix& prefix) : w_(w) { w_.within_ = &prefix; }
    ~Within() { w_.within_ = nullptr; }
    Within(const Within&) = delete;
    Within& operator=(const Within&) = delete;

   private:
    AreaWalk& w_;
  };

 private:
  Pos walkPos_;
  // skipWithin's prefix while its step runs (null otherwise).
  const KeyPrefix* within_ = nullptr;
  // The record number; at the end of a shared table after a seek that found nothing it is
  // learnt when first asked for (the record count after it).
  mutable std::uint32_t recno_ = 0;
  mutable bool phantomLater_ = false;
  bool eof_ = true;
  bool bof_ = true;
  bool found_ = false;
};

}  // namespace platform::db
