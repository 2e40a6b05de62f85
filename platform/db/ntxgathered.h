#pragma once
// What an open NTX file gathers to put in later (GatheredChanges): the key moves gathered in
// private mode (GatheredMoves), with the bound of the pages they may change and the count
// of how they went in, which decides whether gathering pays this stretch; the keys a file
// opened alone gathers (PendingKeys); and a failure putting either in, kept for every later
// use. Whether anything waits is one flag, which every operation tests on its way in, kept
// true exactly while moves or keys are gathered or a failure is kept. How they go in (the
// tree's changes) is the file's (NtxImpl, ntxgather.cpp).
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxmoves.h"
#include "platform/db/ntxpending.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class GatheredChanges {
 public:
  // Moves or keys wait to go in, or a failure putting them in is kept.
  bool due() const { return due_; }

  // ---- the moves --------------------------------------------------------------------------

  const GatheredMoves& moves() const { return moves_; }

  // Gathering pays this private stretch: it has not yet put kGatherTrial moves in key by
  // key without four times as many in place.
  bool worthGathering() const { return singly_ < kGatherTrial || singly_ <= inPlace_ / 4; }
  // The first move of a gathering: pagesEach, the pages one move may change at most in the
  // tree as it is now; keySize, the file's key size now.
  void begin(std::size_t pagesEach, std::size_t keySize) {
    pagesEach_ = pagesEach;
    moves_.sizeFor(keySize);
  }
  // The changed pages the gathered moves and `more` moves beside them may need at most when
  // they go in (the file holds them against the room its private stretch has).
  std::size_t pagesNeeded(std::size_t more = 0) const { return (moves_.count() + more) * pagesEach_; }
  // The next move's room (its old key, then its new one, moves().keySize() bytes each), and
  // the move counted once written.
  std::uint8_t* room() { return moves_.room(); }
  void take(std::uint32_t recno) {
    moves_.take(recno);
    due_ = true;
  }
  // The first `done` moves went in; the rest wait.
  void wentIn(std::size_t done) {
    moves_.dropFront(done);
    settle();
  }
  // How moves went in: key by key, or in place or as rows.
  void wentSingly(std::size_t n) { singly_ += n; }
  void wentInPlace(std::size_t n) { inPlace_ += n; }
  // A new private stretch: whether gathering pays is found anew.
  void newStretch() { singly_ = inPlace_ = 0; }

  // ---- the keys of a file opened alone ----------------------------------------------------

  const PendingKeys& keys() const { return keys_; }
  // See PendingKeys::reserve, add, sort and drop.
  bool reserveKey(std::size_t ks) { return keys_.reserve(ks); }
  void addKey(const std::uint8_t* key, std::size_t ks, std::uint32_t recno) {
    keys_.add(key, ks, recno);
    due_ = true;
  }
  void sortKeys(std::size_t ks) { keys_.sort(ks); }
  void dropKeys(bool keepRoom = false) {
    keys_.drop(keepRoom);
    settle();
  }

  // ---- a failure putting them in -----------------------------------------------------------

  bool failed() const { return failed_ != nullptr; }
  void rethrowFailure() const {
    if (failed_) std::rethrow_exception(failed_);
  }
  // Kept for every later use, until the changes are discarded or the file is closed: the
  // changes before it went with the cached pages.
  void keepFailure(std::exception_ptr e) {
    failed_ = std::move(e);
    due_ = true;
  }
  void forgetFailure() {
    failed_ = nullptr;
    settle();
  }

  // Every move and key gathered forgotten (a failure kept stays).
  void drop() {
    moves_.clear();
    dropKeys();
  }

 private:
  void settle() { due_ = moves_.count() != 0 || !keys_.empty() || failed_ != nullptr; }

  bool due_ = false;
  GatheredMoves moves_;
  std::size_t pagesEach_ = 0;
  std::size_t singly_ = 0, inPlace_ = 0;
  PendingKeys keys_;
  std::exception_ptr failed_;
};

}  // namespace ntxcore
}  // namespace platform::db
