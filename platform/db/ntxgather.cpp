// The one way a key of an NTX file moves, the moves it gathers under a file lock and the keys
// a file opened alone gathers, and when they go in (how they go in: ntxrows.cpp).

#include "platform/db/ntxfile.h"
#include "platform/sys/stepcode.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

// Pages one move may change at most in a tree of this height: a refill on every level,
// a split on every level and a new root.
std::size_t NtxImpl::pagesPerMove() {
  int h = 0;
  for (std::uint32_t p = head_.root();; ++h) {
    const std::uint8_t* d = enter(p, h, true);
    if (PageLayout::cnt(d) == 0 || PageLayout::isLeaf(d)) break;
    p = PageLayout::childPage(d, 0);
  }
  return static_cast<std::size_t>(5 * (h + 1) + 4);
}

inline std::uint8_t* NtxImpl::gatherRoom() {
  if (!lock_.privateMode() || lock_.held() || head_.info().unique || !writable_ || head_.reloadDue() || gathered_.failed()) return nullptr;
  if (!gathered_.worthGathering()) return nullptr;
  if (moves().count() == 0) {
    cache_.newOp();
    gathered_.begin(pagesPerMove(), static_cast<std::size_t>(head_.shape().keySize));  // (for the key the file has now)
  } else if (gatherFull()) {
    putGatheredNow(true);
    if (gatherFull()) putGatheredNow(false);
  }
  return gathered_.room();
}

// The one writer of a move's two keys, ks bytes each (the index's size), into the rooms the
// index takes them in, fromRoom and toRoom: a compiled key written by its own writer of
// both, or two keys the caller has, cut or padded with blanks; false where the compiled key
// cannot be written for these records. lend: a key the caller has of that size already is
// read where it lies, and from and to point there (a move made at once; a gathered move
// waits in its room). Sets the new key as written (keys.now). (Each caller compares the two
// itself: the gathered move's compare stays its own, in line with its room.)
template <bool lend>
[[gnu::always_inline]] inline bool moveKeys(NtxFile::MoveKeys& keys, char* fromRoom, char* toRoom, std::size_t ks, const char*& from,
                                            const char*& to) {
  from = fromRoom;
  to = toRoom;
  if (keys.write) {
    if (!keys.write(keys, fromRoom, toRoom, ks)) return false;
  } else {
    if (lend && keys.fromSize == ks) from = keys.from;
    else padKey(fromRoom, {keys.from, keys.fromSize}, ks);
    if (lend && keys.toSize == ks) to = keys.to;
    else padKey(toRoom, {keys.to, keys.toSize}, ks);
  }
  keys.now = to;
  keys.nowSize = ks;
  return true;
}

PLATFORM_CHARGE_CODE NtxFile::MoveDone NtxImpl::move(std::uint32_t recno, MoveKeys& keys) {
  if (std::uint8_t* room = gatherRoom()) {
    // Gathered: both keys written where the move waits until it goes in, by the size its
    // room was made for (the file's key size when the gathering began: nobody else
    // changes the file meanwhile).
    const std::size_t ks = moves().keySize();
    char* at = reinterpret_cast<char*>(room);
    const char* from;
    const char* to;
    if (!moveKeys<false>(keys, at, at + ks, ks, from, to)) return MoveDone::NotWritten;
    if (sameBytes(from, to, ks)) return MoveDone::Alike;
    gathered_.take(recno);
    return MoveDone::Moved;
  }
  Op op(*this, true, "move");
  // Into the index's own rooms, of the size the file has now (its refresh above may have
  // found it rebuilt since).
  const std::size_t ks = keyRooms_.size();
  const char* from;
  const char* to;
  if (!moveKeys<true>(keys, keyRooms_.moveFrom(), keyRooms_.moveTo(), ks, from, to)) {
    op.done();
    return MoveDone::NotWritten;
  }
  if (sameBytes(from, to, ks)) {
    op.done();
    return MoveDone::Alike;
  }
  const auto* a = reinterpret_cast<const std::uint8_t*>(from);
  const auto* b = reinterpret_cast<const std::uint8_t*>(to);
  if (head_.info().unique) {
    removeKey(a, recno);
    if (!existsKey(b)) insertKey(b, recno);
  } else {
    moveKey(a, b, recno);
  }
  op.done();
  return MoveDone::Moved;
}

void NtxImpl::putGatheredNow(bool keepTail) {
  gathered_.rethrowFailure();
  if (!gathered_.keys().empty()) putPendingNow();
  if (moves().count() == 0) return;  // (nothing due now)
  cache_.newOp();
  std::size_t done = 0;
  putting([&] { done = putGatheredMoves(keepTail); });
  gathered_.wentIn(done);
}


void NtxImpl::pend(const std::uint8_t* key, std::uint32_t recno) {
  const auto ks = static_cast<std::size_t>(head_.shape().keySize);
  if (!gathered_.reserveKey(ks)) {
    putPendingNow(true);
    (void)gathered_.reserveKey(ks);  // (none held now: room for one at least)
  }
  gathered_.addKey(key, ks, recno);
}

void NtxImpl::putPendingNow(bool keepRoom) {
  const auto ks = static_cast<std::size_t>(head_.shape().keySize);
  gathered_.sortKeys(ks);
  putting([&] {
    gathered_.keys().forEach(ks, [&](const std::uint8_t* key, std::uint32_t recno) {
      // One operation a key, as one by one: the cache may let go of any page but the
      // key's own way down.
      cache_.newOp();
      insertKey(key, recno);
    });
  });
  gathered_.dropKeys(keepRoom);
}

}  // namespace ntxcore
}  // namespace platform::db
