#include <atomic>

#include "platform/db/workarea_internal.h"

namespace platform::db {

// ------------------------------------------------------------------------ open / close

bool WorkArea::raiseOpenError(ErrorObject e) {
  e.canDefault = true;
  e.canRetry = true;
  ErrorAnswer a = raise(e);
  return a.kind == ErrorAnswer::Retry;
}

bool WorkArea::open(const std::string& file, const std::string& alias, bool shared, bool readOnly) {
  if (used()) close();
  std::string p = existingPath(file, ".dbf");
  std::string al = upperName(alias.empty() ? baseNameOf(p) : alias);
  // The whole table a closed area of this thread kept for a unit, which this open alone keeps.
  bool keepsWhole = false;
  for (;;) {
    if (ws_) ws_->setNetErr(false);
    if (ws_) {
      int other = ws_->areaNumber(al);
      if (other != 0 && other != number_) {
        ErrorObject e = makeError(dbgen::DupAlias, "alias already in use: " + al, p, 0, "DBUSEAREA");
        if (raiseOpenError(std::move(e))) continue;
        return false;
      }
    }
    std::unique_ptr<DbfFile> f;
    if (!shared && beforeLockHook) beforeLockHook(*this);  // the table alone is a lock of it
    if (!shared) keepsWhole = unitLocksOfClosedTableGo(p) || keepsWhole;
    else unitAloneHoldsOfClosedTableShare(p);
    try {
      f = DbfFile::open(p, !shared, {}, !readOnly);
    } catch (const RuntimeError& err) {
      // Looked for only when the open fails: a name with no regular file behind it is told
      // as missing or as the link or special file it is, whatever the open met; a folder
      // under the name is told as what stands there.
      if (!fileExists(p) && err.error().osCode != osCodeFromErrno(EISDIR)) {
        ErrorObject e = noFileError(p, "DBUSEAREA");
        if (raiseOpenError(std::move(e))) continue;
        return false;
      }
      ErrorObject e = err.error();
      if (e.operation.empty()) e.operation = "DBUSEAREA";
      bool inUse = e.osCode == os::SharingViolation;
      if (inUse) e.canDefault = true;
      if (inUse && ws_) ws_->setNetErr(true);
      if (raiseOpenError(std::move(e))) continue;
      return false;
    }
    dbf_ = std::move(f);
    table_.newSerial();
    break;
  }
  // Who holds the table, for another workstation that waits for it.
  markHolding(dbf_->fd(), dbf_->path());
  table_.opened(shared, readOnly, al, Workspace::nextStamp());
  buf().bytes() = dbf_->blankRecord();
  locks_.reset();
  if (keepsWhole) locks_.keepWholeForUnit();
  kept_.clear();
  move_.forgetKnown();
  trustKnown_ = false;
  dropCaches();
  walk_.setFound(false);
  buf().settled();
  writes().opened();
  if (ws_) ws_->setNetErr(false);
  goTop();
  return true;
}

void WorkArea::close() {
  // A close on the way out of a failure (a destructor's, a scope guard's) keeps its own
  // failure: the area is closed all the same, and the error unwinding is the one told.
  unlessUnwinding([this] { closeNow(); });
}

void WorkArea::closeDiscarding() {
  // Nothing kept back is written: the table goes right after (its failure could tell of
  // nothing the user keeps).
  buf().settled();
  kept_.clear();
  writes().discard();
  close();
}

void WorkArea::closeNow() {
  if (!dbf_) return;
  notify(notify::Closing);
  struct Finish {
    WorkArea* a;
    ~Finish() {
      a->orders_.clear();
      releaseMark(*a);
      a->locks_.keepPastClose();  // where a failure came before it
      a->dbf_.reset();  // closing the descriptor drops every OFD lock it held
      a->kept_.clear();
      a->move_.forgetKnown();
      a->dropCaches();
      a->locks_.reset();
      a->writes().closed();
      a->filter_.clear();
      a->locate_ = LocateCondition();
      a->relations_.clear();
      a->clients_.reset();
      a->cargo_ = Value();
      (void)a->orders_.takeCondition();
      a->buf().settled();
      a->walk_.closed();
      a->table_.closed(Workspace::nextStamp());
    }
  } finish{this};
  flush();
  KeptBack::spill(*this);
  const bool sync = writes().written() && !writes().scratch();
  if (sync) {
    writeBackStarted();
    syncDueTogether();
    dbf_->sync();
  }
  for (auto& o : orders_) o->file->flush(sync);
  // Synced just now, or at the last commit with nothing written since; a discarded table
  // goes right after, with nothing anyone keeps.
  markSettled(*this, sync || !writes().written() || writes().discarding());
  locks_.keepPastClose();
  // The descriptors' closes tell a late write error (a network share's) as a failed write;
  // every file is closed, the first failure told.
  const bool tell = !writes().discarding();
  std::exception_ptr first = closeOrderFiles(tell);
  try {
    dbf_->close(tell);
  } catch (...) {
    if (!first) first = std::current_exception();
  }
  if (first) std::rethrow_exception(first);
}

std::exception_ptr WorkArea::closeOrderFiles(bool tell) {
  std::exception_ptr first;
  for (auto& o : orders_) {
    try {
      if (o->file) o->file->close(tell);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  return first;
}

}  // namespace platform::db
