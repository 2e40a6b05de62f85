#pragma once
// How the moves an open NTX file gathered go into its tree (GatheredRows): a row of them
// written over its old keys in place, a row taken out and put in as one, or the moves one by
// one as they came; the cursor that finds a row's old keys, and the room the rows are worked
// in (RowRoom). The moves, the pages and the tree's changes are the file's (NtxImpl, which has
// the rows as a part of itself, as it has its changes); the rows go through it (ntxrows.cpp).
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxchanges.h"
#include "platform/db/ntxrowroom.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class NtxImpl;

class GatheredRows {
 public:
  GatheredRows() = default;
  GatheredRows(const GatheredRows&) = delete;
  GatheredRows& operator=(const GatheredRows&) = delete;

  // The gathered moves in the order they came; answers how many went in (all but a tail
  // kept, see NtxImpl::putGathered).
  [[gnu::noinline]] std::size_t putGatheredMoves(bool keepTail);

 private:
  // The file whose moves go in: the object this is a part of (as TreeChanges is).
  NtxImpl& tree();
  const NtxImpl& tree() const;

  // An in-order position in the tree: the entry at path[level] (level < 0: past the last).
  struct Cursor {
    PathStep path[kMaxDepth + 2];
    int level = -1;
  };
  // Past a page's last key: the separator above it.
  void settle(Cursor& c);
  [[gnu::noinline]] void seekCursor(Cursor& c, const std::uint8_t* key, std::uint32_t recno);
  [[gnu::noinline]] void advance(Cursor& c, const std::uint8_t* d);
  // The new entry of gathered move i before move j's, compared in line (a row's keys are
  // mostly alike but for their records: a person's lines changing state).
  bool ascending(std::size_t i, std::size_t j) const;
  // The entry before the cursor's in the tree (see ntxrows.cpp).
  const std::uint8_t* entryBefore(const Cursor& c, int& before);
  // toOld: a cursor on the first old key, its way down taken as the descent's (none: found).
  [[gnu::noinline]] bool takeRow(std::size_t i, std::size_t j, const Cursor* toOld);

  [[gnu::noinline]] bool putRow(std::size_t i, std::size_t j);
  void spreadRow(int count, int pages, const std::uint32_t* kids, const std::uint8_t** seps);

  // PageLayout::cmpKey for the gathered moves, by memcmp (the same order: bytes unsigned),
  // so that the compares of the paths of every change and step stay inlined where they are
  int cmpItem(const std::uint8_t* it, const std::uint8_t* key, std::uint32_t recno) const;
  // PageLayout::bound(d, key, recno, false) by cmpItem.
  int boundItem(const std::uint8_t* d, const std::uint8_t* key, std::uint32_t recno) const;
  // cmpItem(it, key, recno) == 0, without the order: the record number first, which tells
  // most entries apart, then the key's bytes as whole words (no call, no byte order).
  bool sameItem(const std::uint8_t* it, const std::uint8_t* key, std::uint32_t recno) const;
  int cmpKeys(const std::uint8_t* a, std::uint32_t ra, const std::uint8_t* b, std::uint32_t rb) const;

  RowRoom rows_;  // where the gathered moves' rows are worked
};

}  // namespace ntxcore
}  // namespace platform::db
