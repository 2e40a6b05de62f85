#pragma once
// Where the last walk's step and the last seek of an open NTX file ended, each good while
// no page joined or left the tree since (the file's shape generation stays the one noted;
// 0: none): a walk goes on from the entry it stood on, and keys sought in their order land
// in the same leaf again, both without a descent from the root.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxchanges.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

// Where the entry the last next/prev answered stands (see NtxImpl::walkOn): the way down to
// it, a page and the child taken at each level above `level`, the page and slot of the
// entry at `level`.
struct WalkFinger {
  std::uint64_t shape = 0;
  PathStep path[kMaxDepth + 2];
  int level = 0;
  // The way down the last descent of a step took, to its leaf (good while the shape
  // generation stays `fromShape`): the entries the walk met there are mostly the ones whose
  // gathered moves go in next (a person's lines, walked and then settled), and their row is
  // found along it without a descent of its own.
  std::uint64_t fromShape = 0;
  PathStep from[kMaxDepth + 2];
  int fromLeaf = 0;
};

// The leaf the last seek ended in.
struct SeekFinger {
  std::uint64_t shape = 0;
  std::uint32_t leaf = 0;
  bool near = false;  // the last seek was answered in that leaf, or ended in it again
};

}  // namespace ntxcore
}  // namespace platform::db
