#include "platform/db/packaside.h"
#include "platform/db/workarea_internal.h"

namespace platform::db {

void WorkArea::pack() {
  if (!dbf_) return;
  if (writeRefused()) return;
  if (shared_) {
    ErrorObject e = makeError(dbgen::Shared, path() + ": PACK needs an exclusive open", path(), 0, "PACK");
    e.canDefault = true;
    raise(e);
    return;
  }
  flush();
  spillAppends();
  dropCaches();
  // Records past the count are the header's damage, not the pack's to cut off.
  if (const std::uint32_t past = dbf_->recordsPastCount())
    fail(dbgen::Corruption,
         "damaged table: " + std::to_string(past) + " whole records stand past the record count; not packed", path());
  // The pack writes back every byte of the records it keeps: a number, date or logical there
  // that its field cannot hold would stand rewritten as the table's own, with its damage
  // hidden from the next look. While the program relies on the values it is the table's
  // damage, told before anything is written; a byte copy it is not.
  std::string valueFault;
  const std::uint32_t firstGone = dbf_->firstDeleted(ValuesReliedOn::active() ? &valueFault : nullptr);
  if (!valueFault.empty()) fail(gen::OpenError, kDamagedTable + valueFault, path());
  writes_.wrote();
  // Every index of the table names records by number, the ones not open here too: the mark
  // stays until the orders are rebuilt, and for good when they are not open here or a pack
  // fails (the index check at the next start rebuilds them).
  writes_.busy(*this, true);
  {
    MarkGuard guard{*this};
    if (firstGone == 0) {
      dbf_->truncateTo(dbf_->readCount());  // nothing deleted: only what lies past the records goes
      move_.forgetKnown();
      dropCaches();
      if (orders_.empty()) markStuck(*this);
      rebuildOrders();
    } else {
      PackAside(*this).run();
    }
  }
  locks_.records().clear();
  curKey_.reset();
  goTop();
}

std::unique_ptr<FileReplacement> (*fileReplacementHook)(const std::string& kind, const std::string& dir) = nullptr;

void WorkArea::zap() {
  if (!dbf_) return;
  if (writeRefused()) return;
  if (shared_) {
    ErrorObject e = makeError(dbgen::Shared, path() + ": ZAP needs an exclusive open", path(), 0, "ZAP");
    e.canDefault = true;
    raise(e);
    return;
  }
  buf_.forgetChange();
  writes_.wrote();
  writes_.busy(*this, !orders_.empty());
  kept_.appended.clear();
  kept_.held.clear();
  dropCaches();
  // The count first, then the cut: a failure between leaves an empty table with bytes past
  // its end, never a count of records the file no longer holds. The append mark, on the disk
  // before the count, tells the next open that what stands past the count is to be cut,
  // not damage of the header.
  writes_.appending(*this, false, true);
  dbf_->writeCount(0);
  dbf_->truncateTo(0);
  markAppended(*this);
  move_.forgetKnown();
  dropCaches();
  if (dbf_->memo()) dbf_->memo()->reset();
  for (auto& o : orders_) {
    o->file->clear();
    o->file->flush(false);
  }
  locks_.records().clear();
  curKey_.reset();
  goTop();
}

bool WorkArea::truncateFrom(long first) {
  if (!dbf_ || shared_ || writeRefused()) return false;
  flush();
  spillAppends();
  dropCaches();
  const std::uint32_t c = currentCount();
  if (first < 1 || static_cast<std::uint32_t>(first) > c) return false;
  writes_.wrote();
  writes_.busy(*this, !orders_.empty());
  // The keys the records have in each order, looked up from the records themselves (none
  // to read without an order).
  for (std::uint32_t r = static_cast<std::uint32_t>(first); !orders_.empty() && r <= c; ++r) {
    load(r);
    for (auto& o : orders_)
      if (evalFor(*o)) o->file->remove(NtxEntry{evalKey(*o), r});
  }
  // In this order a kill at any write leaves a table that opens whole, as it was or as it
  // is to be: the indexes first, so that none names a record past the count; then the
  // count, after which the records beyond it are no longer the table's; only then the end
  // byte over the first of them and the cut.
  for (auto& o : orders_) o->file->flush(false);
  const std::uint32_t left = static_cast<std::uint32_t>(first) - 1;
  // As at a zap: the records past the new count, until the cut, are the mark's to explain.
  writes_.appending(*this, false, true);
  dbf_->writeCount(left);
  dbf_->truncateTo(left);
  markAppended(*this);
  move_.forgetKnown();
  dropCaches();
  locks_.records().removeRange(left + 1, UINT32_MAX);
  toPhantom(left);
  bof_ = left == 0;
  return true;
}

}  // namespace platform::db
