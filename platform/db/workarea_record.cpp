#include "platform/db/areaorders_change.h"
#include "platform/db/workarea_internal.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

PLATFORM_STEP_EVAL_CODE std::string WorkArea::evalKey(Order& o) { return keyFor(o, o.info().keySize, o.info().keyDecimals); }

bool WorkArea::compiledKeyReadsRecord(const Order& o) {
  // The compiled key reads this area's record where the evaluator would read the selected
  // area of the calling thread's workspace: the same record while that workspace is ours.
  return o.fastKey && ws_ && number_ != 0 && fieldSource() == ws_ &&
         buf().size() == static_cast<std::size_t>(dbf_->recordLen());
}

PLATFORM_STEP_CODE bool WorkArea::writeKeyStraight(const Order& o, int keySize, int keyDecimals, char* out, const char* rec) {
  // A key of fields only is written straight from the record's bytes; the bytes that way
  // refuses are left to the terms one by one or to the evaluator.
  return keySize > 0 && compiledKeyReadsRecord(o) && o.fastKey->writable() &&
         o.fastKey->writeFields(*dbf_, rec ? rec : buf().data(), keySize, keyDecimals, out);
}

PLATFORM_CHARGE_CODE void WorkArea::keyInto(Order& o, std::string& out) {
  const NtxHeaderInfo& info = o.info();
  const int size = info.keySize, dec = info.keyDecimals;
  if (size > 0 && o.fastKey && o.fastKey->writable()) {
    if (writeKeyStraight(o, size, dec, Order::keyRoom(out, info))) return;
  }
  out = keyFor(o, size, dec);
}

PLATFORM_STEP_EVAL_CODE std::string WorkArea::keyFor(Order& o, int keySize, int keyDecimals) {
  if (compiledKeyReadsRecord(o)) {
    if (o.fastKey->writable() && keySize > 0) {
      std::string k(static_cast<std::size_t>(keySize), ' ');
      if (writeKeyStraight(o, keySize, keyDecimals, k.data())) return k;
    }
    if (std::optional<std::string> e = o.fastKey->eval(*this, *dbf_, buf().data(), keySize, keyDecimals))
      return std::move(*e);
  }
  return encodeKey(evalHere(o.keyBlock), keySize, keyDecimals);
}

PLATFORM_STEP_EVAL_CODE bool WorkArea::evalFor(Order& o) {
  if (o.forBlock.isNil()) return true;
  return truthy(evalHere(o.forBlock));
}

PLATFORM_CHARGE_CODE bool WorkArea::fieldsPutBytes(int from, int to, std::string_view bytes) { return putBytes<false>(from, to, bytes); }

bool WorkArea::fieldsPutBytesAsked(int from, int to, std::string_view bytes) {
  if (from < 1 || to < from || !dbf_) return false;
  const std::vector<FieldInfo>& fields = dbf_->fields();
  if (static_cast<std::size_t>(to) > fields.size()) return false;
  const FieldInfo& first = fields[static_cast<std::size_t>(from - 1)];
  const FieldInfo& last = fields[static_cast<std::size_t>(to - 1)];
  if (bytes.size() != static_cast<std::size_t>(last.offset + last.len - first.offset) ||
      buf().size() != static_cast<std::size_t>(dbf_->recordLen()))
    return false;
  if (readOnly() || dbf_->writeRefusal() != 0 || walk_.eof()) {
    // Each field in turn, refused (and its error raised) as its write alone would be: the
    // checks of writeRefused, its errors only where one applies.
    bool all = true;
    for (int pos = from; pos <= to; ++pos) {
      const FieldInfo& f = fields[static_cast<std::size_t>(pos - 1)];
      if (((readOnly() || dbf_->writeRefusal() != 0) && writeRefused()) || walk_.eof()) {
        all = false;
        continue;
      }
      if (!buf().dirty()) RecordChange::begin(*this);
      buf().touch(FastKey::fieldBit(pos - 1));
      copyShort(buf().data() + f.offset, bytes.data() + (f.offset - first.offset), static_cast<std::size_t>(f.len));
    }
    return all;
  }
  if (!buf().dirty()) RecordChange::begin(*this);
  buf().touch(fieldBits(from, to));
  // The bytes may be another field of this very record (never an overlapping one).
  copyShort(buf().data() + first.offset, bytes.data(), bytes.size());
  return true;
}

PLATFORM_CHARGE_CODE void RecordChange::begin(WorkArea& area) {
  RecordBuffer& buf = area.change_.buf_;
  if (!buf.appended()) {
    buf.keepBefore();
    area.orders_.keysBeforeChange(area);
  }
  buf.beginChange();
}

PLATFORM_CHARGE_CODE void RecordChange::flush(WorkArea& area) {
  RecordBuffer& buf = area.change_.buf_;
  if (area.walk_.eof()) {
    buf.forgetChange();
    return;
  }
  // A change that fails is undone (undo): it is reported as failed, so it must never
  // reach the file later, at the close say. The area's mark stays for good then.
  bool onFile = false;
  try {
    put(area, onFile);
  } catch (...) {
    markStuck(area);
    undo(area, onFile);
    throw;
  }
}

void RecordChange::undo(WorkArea& area, bool onFile) {
  RecordBuffer& buf = area.change_.buf_;
  // The record as it was before the change (an appended one: blank and deleted, so that
  // an append that failed leaves nothing visible), wherever this area keeps it.
  const std::size_t len = buf.size();
  std::string& before = buf.before();
  if (before.size() != len) before = area.dbf_->blankRecord();
  if (char* pending = area.kept_.appended().at(area.walk_.recno(), len)) {
    std::memcpy(pending, before.data(), len);
  } else if (area.keepsChanges()) {
    area.kept_.held().put(area.walk_.recno(), before, true);
  } else if (onFile && (!beforeOldImagesHook || beforeOldImagesHook(area))) {
    try {
      area.dbf_->writeRecord(area.walk_.recno(), before.data());
    } catch (const RuntimeError&) {
      // The disk refuses this too; the mark stays, and the index check at the next start
      // sees the table as it is.
    }
  }
  area.ahead_.rewrite(area.walk_.recno(), before.data(), len);
  buf.undo();
  area.orders_.changeForgotten();
  buf.settled();
}

PLATFORM_STEP_CODE void RecordChange::put(WorkArea& area, bool& onFile) {
  RecordBuffer& buf = area.change_.buf_;
  if (beforeRecordFlushHook) [[unlikely]]
    beforeRecordFlushHook(area);
  area.change_.writes_.busy(area, !area.orders_.empty());
  const std::size_t len = buf.size();
  const std::string& before = buf.before();
  if (char* pending = area.kept_.appended().at(area.walk_.recno(), len)) {
    std::memcpy(pending, buf.data(), len);
  } else if (area.keepsChanges()) {
    // Kept back with the index changes until the unlock, so that other processes never
    // find a record under a key it no longer has. A table open exclusively whose owner
    // keeps its changes (keepFileLock, with no lock to keep there: the posting takes
    // thousands of items off its return table one after another) keeps them as well, until
    // the next commit or close writes them, runs of neighbouring records in one write each,
    // after the journal lines that cover them (KeptBack::spill).
    area.kept_.held().putChange(area.walk_.recno(), before, buf.bytes());
  } else {
    // A journal that keeps its lines back puts them in the file before the change they
    // cover reaches it, whatever path the change took to its commit.
    if (beforeOwnWriteHook) beforeOwnWriteHook(area);
    onFile = true;
    area.dbf_->writeRecord(area.walk_.recno(), buf.data());
    if (indexWriteHook) indexWriteHook();
  }
  area.change_.writes_.wrote();
  // Keep the read-ahead copy in step with what this area wrote.
  area.ahead_.rewrite(area.walk_.recno(), buf.data(), len);
  area.orders_.moveKeys(area);
  buf.settled();
  // Here, between records, the records kept back and the gathered index changes agree: an
  // index that would soon have to write its pages on its own (ahead of the records they
  // name) writes them now, after the records.
  if (area.kept_.held().size() * len + area.kept_.appended().size() > (area.fileLockKept() ? kKeptBackLong : kKeptBack) ||
      std::any_of(area.orders_.begin(), area.orders_.end(), [](const auto& o) { return o->file->privateFull(); }))
    KeptBack::checkpoint(area);
  if (!area.privateMode()) markSettled(area);  // the record and its keys are on file
}

}  // namespace platform::db
