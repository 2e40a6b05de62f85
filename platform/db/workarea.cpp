/*
 * Defines the hook pointers, null until someone sets them, the area's construction and teardown,
 * and small queries passed on to the open DbfFile, which answer empty or zero when no table is
 * open.
 */
#include "platform/db/workarea_internal.h"

namespace platform::db {

void (*appendWindowHook)() = nullptr;
std::int64_t (*readAheadClockHook)() = nullptr;
void (*outOfStepIndexHook)(const std::string&, const std::string&) = nullptr;
void (*beforeOwnWriteHook)(const WorkArea&) = nullptr;
void (*beforeRecordFlushHook)(const WorkArea&) = nullptr;
bool (*beforeOldImagesHook)(const WorkArea&) = nullptr;
void (*beforeMemoPutHook)(const WorkArea&, int, const Value&) = nullptr;
void (*beforeLockHook)(const WorkArea&) = nullptr;
void (*indexWriteHook)() = nullptr;

// dbf_ and table_ are declared before locks_, so both are already constructed, dbf_ still null,
// when locks_ receives them.
WorkArea::WorkArea(Workspace* ws, int number) : number_(number), ws_(ws), locks_(dbf_, table_) {}

WorkArea::~WorkArea() {
  try {
    // An exception leaving a destructor would end the process, so a failed close is dropped here;
    // a caller that must learn of it calls close() first.
    close();
  } catch (...) {
  }
}

const std::string& WorkArea::path() const {
  // Static, so the returned reference stays valid with no table open.
  static const std::string none;
  return dbf_ ? dbf_->path() : none;
}

std::pair<std::uint64_t, std::uint64_t> WorkArea::fileIdentity() const {
  if (!dbf_) return {0, 0};
  return fileIdentityOf(dbf_->fd());
}

// The checks of what a table's file holds, asked where the program counts on it.
std::string WorkArea::pastCountFault() const { return dbf_ ? dbf_->pastCountFault(true) : std::string(); }

std::string WorkArea::keptValueFault() const {
  std::string fault;
  // Only the fault text matters here, not the record number found.
  if (dbf_) (void)dbf_->firstDeleted(&fault);
  return fault;
}

std::string WorkArea::everyValueFault() const { return dbf_ ? dbf_->everyValueFault() : std::string(); }

std::string WorkArea::valueFault(int pos) const {
  // An empty answer can also mean nothing was checked: no table, a position out of range, or a
  // buffer not holding one whole record. Position 1 asks for field 0.
  if (!dbf_ || pos < 1 || pos > fieldCount() || buf().size() != static_cast<std::size_t>(dbf_->recordLen())) return {};
  return dbf_->valueFault(buf().data(), pos - 1);
}

}  // namespace platform::db
