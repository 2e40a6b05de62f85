#pragma once
// The one way a changed record moves its keys in the area's orders: the keys it had are
// taken at the change's start (or left to be read from the record as it was), and at its
// flush each order's move goes to its index in one call. Included by the file of the
// record's change and flush alone: inline there, they cost the flush no call (a call from
// one file of the library to another is never inlined, and the flush runs for every record
// a run writes).

#include "platform/db/workarea_internal.h"

namespace platform::db {

[[gnu::always_inline]] inline void AreaOrders::keysBeforeChange(WorkArea& a) {
  for (auto& order : list_) {
    AreaOrder& o = *order;
    // The controlling order too: its key is worked out again at the flush only when the
    // change reaches its fields, and the current key stays right when it does not.
    o.oldLater = o.fastKey && o.fastKey->fieldsOnly() && o.forBlock.isNil();
    o.oldKey.reset();
    if (o.oldLater) continue;
    if (a.evalFor(o)) {
      a.keyInto(o, o.oldKey.bytes);
      o.oldKey.has = true;
    }
  }
}

// One order's move of a change: every way a changed record's key reaches its index. Inlined
// into moveKeys, its one caller, the body of its loop.
[[gnu::always_inline]] inline void AreaOrders::moveKey(WorkArea& a, AreaOrder& o, bool focused, int& readsRecord) {
  RecordBuffer& buf = a.buf();
  const std::string& before = buf.before();
  bool newWritten = false;
  if (o.oldLater) {
    o.oldLater = false;
    // The key stays where the change wrote none of its fields. Where it did, both keys
    // are written straight from the record as it was and as it is where the key allows, in
    // one go, what the change left alone written once: alike, they change nothing.
    if ((o.fastKey->fieldMask() & buf.touched()) == 0) return;
    const NtxHeaderInfo& info = o.info();
    const int size = info.keySize;
    const bool writable = size > 0 && before.size() == buf.size() && o.fastKey->writable();
    if (writable) {
      if (readsRecord < 0) readsRecord = a.compiledKeyReadsRecord(o);
      // Under the file lock, where the keys of its changes mostly differ, both keys are
      // written straight where the index takes the move (mostly the room it gathers moves
      // in: a file open alone never does), by the index's size: no copy of them.
      if (readsRecord && a.shared() && a.fileLocked() && o.roomBias >= 0) {
        NtxFile::MoveKeys keys(&FastKey::writeMoveKeys, *o.fastKey, *a.dbf_, before.data(), buf.data(), info.keyDecimals);
        const NtxFile::MoveDone done = o.file->move(a.walk_.recno(), keys);
        if (done != NtxFile::MoveDone::NotWritten) {
          if (done == NtxFile::MoveDone::Alike) o.roomBias = -16;
          if (focused) key_ = std::string_view(keys.now, keys.nowSize);
          return;
        }
      }
      if (readsRecord) {
        newWritten = o.fastKey->writeFieldsOfChange(*a.dbf_, before.data(), buf.data(), size, info.keyDecimals,
                                                    AreaOrder::keyRoom(o.oldKey.bytes, info), AreaOrder::keyRoom(o.newKey.bytes, info));
      }
    }
    // The other ways only where the bytes the key reads differ (fields written again
    // with what they held leave the key as it is, and unread by them).
    if (!newWritten && o.fastKey->sameFields(*a.dbf_, before.data(), buf.data())) return;
    bool straight = newWritten;
    if (!straight && writable) {
      straight = a.writeKeyStraight(o, size, info.keyDecimals, AreaOrder::keyRoom(o.oldKey.bytes, info), before.data());
    }
    if (!straight) {
      // The other ways read the record buffer: the record as it was goes there for the
      // moment, and back whatever happens (a failed change is undone to it).
      struct Swapped {
        RecordBuffer& buf;
        ~Swapped() { buf.swapWithBefore(); }
      } swapped{buf};
      buf.swapWithBefore();
      a.keyInto(o, o.oldKey.bytes);
    }
    o.oldKey.has = true;
  }
  AreaOrder::KeySlot& nk = o.newKey;
  nk.has = newWritten || a.evalFor(o);
  if (nk && !newWritten) a.keyInto(o, nk.bytes);
  const std::string& ok = o.oldKey.bytes;
  if (o.oldKey.has != nk.has ||
      (nk && (ok.size() != nk.bytes.size() || !sameBytes(ok.data(), nk.bytes.data(), ok.size())))) {
    // A shared index is changed under one write hold; under the file lock the index
    // gathers its changes until the unlock instead.
    if (o.file->changeKey(o.oldKey, nk, a.walk_.recno(), a.shared() && !a.fileLocked()) &&
        o.roomBias < 0)
      ++o.roomBias;
    // A shared index has the change on disk already; an exclusive one (or one under the
    // file lock) keeps its pages cached until commit, unlock or close.
  }
  if (focused) {
    if (!nk) key_.reset();
    else if (key_) key_->assign(nk.bytes);
    else key_ = nk.bytes;
  }
  o.oldKey.reset();
}

[[gnu::always_inline]] inline void AreaOrders::moveKeys(WorkArea& a) {
  // Whether compiled keys may read the record bytes (compiledKeyReadsRecord) is the same
  // for every order: asked once, when a change first reaches a key.
  int readsRecord = -1;
  for (std::size_t i = 0; i < list_.size(); ++i) moveKey(a, *list_[i], static_cast<int>(i) + 1 == focus_, readsRecord);
}

}  // namespace platform::db
