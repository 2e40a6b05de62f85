#pragma once
// The tree changes of an open NTX file (TreeChanges): a key put in (pages split or passing
// keys to a neighbour), taken out (pages refilled: merged or shared), moved, the edits of a
// page's items they are made of, and what they keep between changes: the fingers (the ways
// down to the leaves of the last insertion and removal) and the rooms of an entry climbing
// and of a page split. The pages, their cache and the tree's root are the file's (NtxImpl,
// which has the changes as a part of itself); the changes go through it (ntxinsert.cpp).
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxpage.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class NtxImpl;

struct PathStep {
  std::uint32_t page;
  int idx;  // the slot / child index taken in this page
};

class TreeChanges {
 public:
  TreeChanges() = default;
  TreeChanges(const TreeChanges&) = delete;
  TreeChanges& operator=(const TreeChanges&) = delete;

  // The file's page layout changed (a header read): the rooms sized for it.
  void reshape();

  void insertKey(const std::uint8_t* key, std::uint32_t recno);
  void removeKey(const std::uint8_t* key, std::uint32_t recno);
  // A record's key from a to b (an index that allows equal keys).
  void moveKey(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t recno);
  // Refills the pages on the way down to path[depth] that fell below the least count, from
  // there upwards, and ends a root left without keys.
  [[gnu::noinline]] void refill(const PathStep* path, int depth);

  // The last key put in went into the leaf of the one before.
  bool lastInRow() const { return lastInRow_; }

  // ---- edits of one page's items --------------------------------------------------------

  void insertItem(std::uint8_t* d, int j, const std::uint8_t* entry, std::uint32_t right);
  void removeItem(std::uint8_t* d, int j);

 private:
  // The file whose pages change: the object this is a part of. (A part, not a reference
  // kept: the changes then reach the file's members at a fixed distance from their own,
  // with no second object to keep track of in their loops.)
  NtxImpl& tree();
  const NtxImpl& tree() const;

  // The way down to the leaf of the last insertion or removal. Changes come in runs of
  // neighbouring keys (a person's day lines, say): while no page has joined or left the
  // tree since, the same pages lead to that leaf at the same places, and a key that falls
  // between two of its keys belongs there: no descent.
  struct Finger {
    std::uint64_t shape = 0;  // the tree's shape generation when taken (0: none)
    int depth = 0;            // the leaf's level
    PathStep path[kMaxDepth + 2];
  };
  void remember(Finger& f, const PathStep* path, int depth);
  bool belowRightBound(const Finger& f, const std::uint8_t* key, std::uint32_t recno);
  bool aboveLeftBound(const Finger& f, const std::uint8_t* key, std::uint32_t recno);
  int follow(const Finger& f, int j, PathStep* path) const;
  [[gnu::noinline]] std::uint8_t* fingerLeaf(Finger& f);
  bool stillOnWay(Finger& f);
  bool leafKeepsLeast(const std::uint8_t* d, int depth) const;
  void removeFromFingerLeaf(int j);

  int passLeft(const PathStep* path, int k);
  bool passRight(const PathStep* path, int k, bool many);

  void setScratch(int at, const std::uint8_t* entry);
  template <class Entry, class Right>
  void appendItems(std::uint8_t* d, int m, Entry entry, Right right);
  void removeFirstItems(std::uint8_t* d, int k);
  template <class Entry>
  void prependItems(std::uint8_t* d, int m, Entry entry);
  void removeFront(std::uint8_t* d, int r);
  void dropTail(std::uint8_t* d, int count);
  void clearSlots(std::uint8_t* d, int from, int to);

  Finger inserted_, removed_;
  bool lastInRow_ = false;
  std::vector<std::uint8_t> carry_;  // the entry climbing while pages split
  std::vector<std::uint8_t> scratch_;  // a split page's lower half
  std::vector<const std::uint8_t*> scratchPtr_;
  std::vector<std::uint32_t> scratchKids_;
};

}  // namespace ntxcore
}  // namespace platform::db
