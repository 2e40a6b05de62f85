#pragma once
// One order of an open table: its index file, how its key and condition are computed from
// a record, its scopes, and the keys a change of the current record moves.

#include <memory>
#include <string>

#include "platform/core/value.h"
#include "platform/db/areaorders.h"
#include "platform/db/keyexpr.h"
#include "platform/db/ntx.h"
#include "platform/db/orderscope.h"

namespace platform::db {

struct AreaOrder {
  std::unique_ptr<NtxFile> file;
  Value keyBlock;
  std::unique_ptr<FastKey> fastKey;  // the key read from the record, when its text allows
  Value forBlock;
  std::string path;
  OrderScope scope;
  // The key captured at the first change of a record, and the key it has after it: two
  // keys per change, written into bytes that keep their room from one record to the next.
  using KeySlot = NtxKey;
  KeySlot oldKey, newKey;
  // The index was found out of step with the table (outOfStep): for the rest of this open
  // its keys are counted by a walk, which passes over the entries that do not match.
  bool stale = false;
  // A key of fields only is not computed at the first change: the record as it was is kept
  // instead, and the key only computed from it when the change reaches those fields.
  bool oldLater = false;
  // Whether its changes' keys mostly differ, under the file lock: then both keys are written
  // straight where the index takes the move (NtxFile::move with a writer), in vain where
  // they come out alike. That puts it well below 0, each key that changed one up; the
  // writer is handed over at 0.
  int roomBias = 0;

  const NtxHeaderInfo& info() const { return file->info(); }
  bool desc() const { return file->info().descending; }
  // The room of a key written straight into k: as long as the keys of the index whose
  // header is info (mostly it is already, the key of the last change; the library's resize
  // is a call). info: the order's, asked once by the caller (the index's answer is a call).
  static char* keyRoom(std::string& k, const NtxHeaderInfo& info) {
    const auto size = static_cast<std::size_t>(info.keySize);
    if (k.size() != size) k.resize(size);
    return k.data();
  }
};

inline void AreaOrders::changeForgotten() {
  key_.reset();
  for (auto& o : list_) {
    o->oldKey.reset();
    o->oldLater = false;
  }
}

}  // namespace platform::db
