#pragma once
// A work area: one open table (DBF + DBT) with its orders (NTX files), record buffer,
// position, filter, scopes, relations, locks, locate condition, clients and cargo.
// Work areas live in the Workspace of their thread (workspace.h); the runtime-named free
// functions (dbfuncs.h) act on the selected one.
//
// Positioning reads the record from disk at every move, and the header's record count
// whenever the move needs a count or meets a record number above the highest count seen, so
// other processes' appends and writes are seen. The one exception is a walk on a shared
// table (DBSKIP): the records a forward walk read ahead in one go serve its next steps for
// a moment (kSharedAheadMs) unless anything could have changed them for this process (see
// AheadRecords::load). Changes to the record buffer are written (with index key
// maintenance) at the record's flush: commit, move, unlock, close, append.

#include <array>
#include <cstdint>
#include <utility>
#include <exception>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/core/error.h"
#include "platform/db/aheadrecords.h"
#include "platform/db/areaclients.h"
#include "platform/db/arealocks.h"
#include "platform/db/areawrites.h"
#include "platform/db/areafilter.h"
#include "platform/db/areaorders.h"
#include "platform/db/areawalk.h"
#include "platform/db/dbf.h"
#include "platform/db/fieldslots.h"
#include "platform/db/keptback.h"
#include "platform/db/keyexpr.h"
#include "platform/db/movestate.h"
#include "platform/db/opentable.h"
#include "platform/db/ordercopy.h"
#include "platform/db/orderscope.h"
#include "platform/db/privatecount.h"
#include "platform/db/recordbuffer.h"
#include "platform/db/recordchange.h"
#include "platform/db/relations.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

class Workspace;
class RecordFilter;
class NtxFile;

// Called, when set, by a shared append between reading the record count and locking the
// new record, so that a test can hold that window open. Always null in the program.
extern void (*appendWindowHook)();

// Called, when set, the first time an area finds an order's index out of step with its table
// because a writer was killed half way through a change (the table's in-flight mark stands
// and no live writer holds it, inflight.h). Every area passes over the entries that do not
// match their records anyway; such an order also counts its keys by a walk, until the
// index is rebuilt, which needs the table alone. The program tells the user. Null: nobody
// is told.
extern void (*outOfStepIndexHook)(const std::string& tablePath, const std::string& indexPath);

// The time in milliseconds by which a shared area's records read ahead age, when set (the
// tests' clock). Null: the machine's monotonic clock.
extern std::int64_t (*readAheadClockHook)();
// How long records a walk on a shared table read ahead serve its next steps: about what a
// single move took to walk before, far below what a user can tell apart from a read at the
// step. Nothing of another workstation's is promised between records without a lock.
inline constexpr std::int64_t kSharedAheadMs = 20;

class WorkArea;
// Called, when set, before an area writes records it changed, appended or kept back to its
// file: a task that journals its changes to the table and writes or syncs the journal only
// once for many of them does it here, so that no record reaches the file ahead of the lines
// that undo it.
extern void (*beforeOwnWriteHook)(const WorkArea& area);
// Called, when set, as an area puts its current record's change toward its file (written at
// once, kept back under the file lock, or kept in the process for a table open alone), its
// bytes as they will be written in the area's buffer: a journal that knows an appended record
// only by its number notes here what it was filled with, ahead of any of it reaching the file.
extern void (*beforeRecordFlushHook)(const WorkArea& area);
// Called, when set, before a memo field's new text goes to the memo file (which is at once,
// in place where the old text's blocks hold it), pos the field's position: a journal whose
// undo must tell the text its change put from another workstation's later one notes it here,
// on the disk before the text.
extern void (*beforeMemoPutHook)(const WorkArea& area, int pos, const Value& v);
// Called, when set, before an area writes records' old bytes back over what it wrote of a
// failed change (the change's own record, or what it kept back under the file lock): a
// journal whose undo must tell such a write cut short from another workstation's later one
// announces it here, on the disk before the write. False: it could not be announced, and
// the old bytes are not written (the file keeps what it holds, which the journal covers).
extern bool (*beforeOldImagesHook)(const WorkArea& area);
// Called, when set, before a lock of a shared table is tried (a record's, or the table's,
// not one inside the area's file lock) and before a table is opened alone: the program's
// journal undoes there a unit whose process died, before anything is built on the records
// it left half changed.
extern void (*beforeLockHook)(const WorkArea& area);

// A unit of writes (the program's journal) keeps every record it wrote locked until its
// closing line: from unitLocksBegin to its unitLocksEnd, an unlock (the task's own, or an
// append's) lets go only of the records no open unit keeps (WorkArea::keepLockForUnit),
// and a table closed meanwhile keeps their locks. A unit that writes under a table's file
// lock, or with the table open alone, keeps that hold whole in the same way: the unlock (and
// the close) let go of nothing of it, and this thread's own later lock, append or open of the
// table in any area takes it over instead of waiting for itself. When the last open unit
// ends, each kept record the task has let go of since is unlocked, every byte of a whole
// table kept but the records its area holds then, and a closed table's descriptor goes.
void unitLocksBegin();
void unitLocksEnd();
// Before this thread opens the table at path alone: a close in an open unit keeps its records'
// locks (or the whole table) with the table's descriptor, which would refuse that open to this
// very thread; the open keeps everyone else out instead. True when a whole table was kept so:
// the open alone keeps it for the unit in turn.
bool unitLocksOfClosedTableGo(const std::string& path);
// Before this thread opens the table at path shared: a table it closed in an open unit that
// had it alone keeps it so, which would refuse that open; the hold becomes every record and
// the file lock of a shared open, taken before the open alone is let go.
void unitAloneHoldsOfClosedTableShare(const std::string& path);

// A registered client of an area's change notifications (data dialogs, views, servers).
class NotifyClient {
 public:
  virtual ~NotifyClient() = default;
  virtual void Notify(int event, int code) = 0;
};

inline constexpr int kDbNotifyEvent = 1049600;
namespace notify {
inline constexpr int Leaving = 8;     // before the pointer leaves a record
inline constexpr int Moved = 9;       // after any move
inline constexpr int Appended = 10;   // after an append
inline constexpr int Refreshed = 11;  // after a refresh of the current record
inline constexpr int Closing = 12;    // before the area closes
}  // namespace notify

// Scope of DBEVAL, COPY TO, APPEND FROM, export and import: FOR/WHILE blocks (NIL: all),
// NEXT n, RECORD n, REST.
struct Scope {
  Value forBlock;
  Value whileBlock;
  long next = 0;
  long record = 0;
  bool rest = false;
};

class WorkArea {
 public:
  WorkArea(Workspace* ws, int number);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  bool used() const { return dbf_ != nullptr; }
  const std::string& alias() const { return table_.alias(); }
  const std::string& path() const;  // the DBF path ("" when unused)
  // The device and inode of the DBF file held open (0 when unused): tells another file put
  // under the same name (a restore, a pack's swap) from the one seen before.
  std::pair<std::uint64_t, std::uint64_t> fileIdentity() const;
  bool shared() const { return table_.shared(); }
  // This open's own number, never given to another open of this process: an area that still
  // shows the number it had at some moment has held the same open since (0: none open yet).
  std::uint64_t openSerial() const { return table_.serial(); }
  bool readOnly() const { return table_.readOnly(); }
  // Changes on every open and close (for cached field lookups).
  std::uint64_t stamp() const { return table_.stamp(); }

  // ---- opening and closing
  // Opens file (".dbf" added when it has no extension, found case-insensitively) under
  // alias ("" = the base name). Failures go through the error handler: missing file
  // genCode 71/osCode 2; held in a conflicting mode genCode 71/osCode 32 canDefault (the
  // default answer makes open return false with NETERR() .T.); damaged files genCode 71
  // naming the fault (default: false with NETERR() .F.). The area must be unused.
  bool open(const std::string& file, const std::string& alias, bool shared, bool readOnly);
  // Flushes, writes the header, releases every lock and closes the files. The area is
  // closed even when a write fails; called while an exception unwinds the stack (by a
  // destructor or a scope guard), that failure is kept (platform::keepUntoldFailure)
  // rather than thrown.
  void close();
  // Closes a scratch table that is erased right after, writing nothing it keeps back.
  void closeDiscarding();
  void setAlias(std::string alias) { table_.setAlias(std::move(alias)); }

  // ---- structure and fields (positions are 1-based)
  int fieldCount() const { return dbf_ ? static_cast<int>(dbf_->fields().size()) : 0; }
  std::string fieldName(int pos) const;
  int fieldPos(std::string_view name) const;  // 0 when absent
  std::vector<FieldSpec> structure() const;
  // DbfFile::pastCountFault of the open table, of whole records only ("" when none is open).
  std::string pastCountFault() const;
  // DbfFile::valueFault of field pos (1-based) of the current record as this area holds it.
  std::string valueFault(int pos) const;
  // The first number, date or logical that its field cannot hold in a record the file holds
  // and a pack keeps (not marked deleted), by the pack's own look (DbfFile::firstDeleted):
  // "" when every one reads or no table is open.
  std::string keptValueFault() const;
  // The same of every record the file holds, those marked deleted too (DbfFile::everyValueFault).
  std::string everyValueFault() const;
  // Each record of the table in record order, as this area holds it (the flag byte first),
  // read from the file in long stretches without moving the area: for a caller that reads
  // a table through once, for whom a step of the walk for each record would cost more than
  // the record. No order or filter applies; the records SET DELETED hides are passed over.
  // Stops where `each` returns false. A read that fails raises as a walk's read does.
  void eachRecordBytes(const std::function<bool(std::uint32_t recno, std::string_view record)>& each);
  int headerLen() const;
  int recordLen() const;
  Value fieldGet(int pos) const;  // NIL for 0 / out of range / unsupported types
  Value fieldGet(std::string_view name) const;
  // The field's bytes as the record holds them ("" for 0 / out of range), and a write of
  // such bytes back (refused like fieldPut, and when the length differs): for copies of a
  // record that must come back byte for byte.
  std::string_view fieldBytes(int pos) const;
  // Every field's bytes, one after the other as the record holds them (without its flag).
  std::string_view fieldsBytes() const;
  // The one write of field bytes: those of the fields from..to (1-based), one after the
  // other as the record holds them, written in one piece as their writes one by one would
  // write them. Every field's bit is set (the orders that read any of them move); a
  // stretch of another length, a field out of range, or the phantom record are refused;
  // where the area refuses writing, each field is asked in turn and raises its own error.
  // A run that settles hundreds of thousands of records writes a few neighbouring fields
  // of each.
  bool fieldsPutBytes(int from, int to, std::string_view bytes);
  // One field's bytes: fieldsPutBytes of it alone, its common case inline.
  bool fieldPutBytes(int pos, std::string_view bytes) { return putBytes<true>(pos, pos, bytes); }
  // Writes a field of the current record (C cut/padded, N by STR(v, len, dec), D, L, M).
  // A wrong type raises genCode 1, a number too wide genCode 63 with operation "NAME:=";
  // both leave the field unchanged unless the handler substitutes a value. Returns
  // whether the field was written. Position 0 is ignored.
  bool fieldPut(int pos, const Value& v);
  bool fieldPut(std::string_view name, const Value& v);
  // Records built apart from the area, for appendRecords: where a field's bytes begin in a
  // record (the deletion flag at 0; 0 for no field), and a field's value put into such a
  // record as fieldPut writes it into the current one, raising the same errors (false where
  // the field is left as it was). A record of the table's length, blank to begin with.
  std::size_t fieldOffset(int pos) const;
  bool putFieldInto(std::string& record, int pos, const Value& v);

  // ---- navigation
  void goTop();
  void goBottom();
  void goTo(long recno);
  void skip(long n = 1);
  long skipper(long n);
  // skip(1) within the entries of `prefix`: in an ascending controlling order, an entry
  // past them ends the walk there (the phantom record, EOF), as the end of a scope does,
  // without its record being read; in any other order as skip(1). A walk over one key's
  // records that stops at the first record of another key then reads nothing of that
  // other (whose neighbours would take the place of the records just walked, which the
  // walker mostly goes back to).
  void skipWithin(const KeyPrefix& prefix);
  // The bytes a seek of key compares with the controlling order's keys (empty without an
  // order).
  std::string seekBytes(const Value& key);
  long recNo() const { return used() ? static_cast<long>(AreaWalk::recnoNow(*this)) : 0; }
  long lastRec() const;
  bool eof() const { return !used() || walk_.eof(); }
  bool bof() const { return !used() || walk_.bof(); }
  bool found() const { return walk_.found(); }
  void setFound(bool f) { walk_.setFound(f); }
  bool deleted() const;
  void deleteRecord();
  void recall();
  double position();
  void goPosition(double percent);
  long keyNo();
  long keyCount();

  // ---- filter, scopes, locate
  // block NIL: the text is compiled through the evaluator.
  void setFilter(const Value& block, const std::string& text);
  const std::string& filterText() const { return filter_.text(); }
  const Value& filterBlock() const { return filter_.block(); }
  bool hasFilter() const { return filter_.active(); }
  // The filter is tested on the record bytes rather than through the evaluator.
  bool filterOnRecordBytes() const { return filter_.onBytes() != nullptr; }
  void clearFilter();
  Value scopeValue(int kind) const;
  void setScope(int kind, const Value& v);
  void clearScope(int kind);
  bool locate(const Value& forBlock, const Value& whileBlock = {}, bool rest = false);
  bool continueLocate();

  // ---- orders (1-based positions; 0 = record order)
  // Opens an NTX file (".ntx" added when it has no extension) as the next order; the
  // first order becomes controlling and the pointer goes top. Missing: genCode 71/osCode 2.
  // keyBlock, when given, computes the key instead of the stored key text (a key function
  // the evaluator does not know).
  bool orderListAdd(const std::string& file, const Value& keyBlock = {});
  void orderListClear();
  int orderCount() const { return orders_.count(); }
  int order() const { return orders_.focus(); }
  int setOrder(int n);                        // returns the previous
  int setOrder(const std::string& nameOrBag); // returns the previous
  int orderPosition(const std::string& nameOrBag) const;  // 0 when none matches
  std::string orderName(int n = 0) const;   // base name of the NTX file, upper-case
  std::string orderBagName(int n = 0) const;  // file name with extension, as on disk
  std::string indexKey(int n = 0) const;
  // The controlling order's key text as it is kept ("" without an order): asked before
  // every seek by name.
  const std::string& controllingKey() const;
  std::string orderFor(int n = 0) const;
  bool orderDescending(int n = 0) const;
  bool orderUnique(int n = 0) const;
  void orderCondSet(const OrderCondition& c) { orders_.setCondition(c); }
  // INDEX ON / DBCREATEINDEX / ORDCREATE: builds the file (replacing one), the area
  // positioned on each record in turn while keyBlock (compiled from keyText when NIL) is
  // evaluated; afterwards it is the only open order, controlling, the pointer at the top.
  bool createIndex(const std::string& file, const std::string& keyText, const Value& keyBlock,
                   bool unique);
  bool orderDestroy(const std::string& nameOrBag);
  void reindex();
  // The controlling key of the current record (NIL without an order).
  Value keyValue();
  // DBSEEK: soft nullopt = SET SOFTSEEK.
  bool seek(const Value& key, std::optional<bool> soft = std::nullopt, bool last = false);
  // The controlling order (an ascending one) read once: every entry a walk from the top
  // passes (deleted and filtered records left out as the walk leaves them, within the
  // scopes), in the order's sequence, with the bytes of the fields at `positions`. Its find
  // answers as seek would while the table stays as it was read. On a shared table the
  // index is held for reading while it is walked, so other processes change it after, not
  // during. The area stands past the end afterwards.
  OrderCopy copyOrder(const std::vector<int>& positions);

  // ---- locks (one attempt each, never waits)
  bool lockRecord(long recno = 0);  // 0: the current record (the phantom too)
  bool lockFile();
  void unlockRecord(long recno);
  void unlock();
  std::vector<long> lockList() const;
  bool fileLocked() const { return locks_.file(); }
  // The protected-task lock is held through this area (its one record locked): marked on
  // the table's descriptor, so that another workstation waiting for it can name this one;
  // the mark goes when the area closes (holders.h).
  void markTaskLockHeld();
  // A task that makes many changes under the file lock, each ending in an unlock, keeps the
  // lock across them: an unlock then lets go of the record locks only, and the changes stay
  // in this process until the keep ends and the next unlock writes them all. On a table
  // open exclusively (no lock to keep) the changed records are kept back the same way, to
  // be written in runs by the next commit or close, or by the first unlock after the keep.
  // Kept, the file lock of a shared table lets the area keep far more back (kKeptBackLong
  // records, and its indexes' long private room: NtxFile::setPrivateRoom).
  void keepFileLock(bool keep);
  // A scratch table, erased right after its close (a list's work table): the close writes
  // what is pending without waiting for the disk.
  void forgoSync() { writes().forgoSync(); }
  // The table was made by this process before this open (see DbfFile::madeHere).
  bool tableMadeHere() const;
  bool fileLockKept() const { return locks_.keepsFile() && locks_.file() && shared(); }
  // The bytes of records this area keeps back from the files (changed and appended).
  std::size_t keptBytes() const;
  // Under a kept file lock: one of its indexes has gathered changed pages past seven
  // eighths of what its private mode keeps, so that going on would soon make it write
  // them on its own.
  bool indexesNearFull() const;
  // Under a kept file lock, between two changes: the records the area keeps back (changed
  // and appended) go to the file now, as they would on its own once it kept too much,
  // without waiting for the disk; the lock and the keep stay. Its indexes' gathered pages
  // stay in their caches for the unlock, each index's unless it nears its room
  // (indexesNearFull) or the index caches have grown past the room they share, when they
  // follow the records. A journal's hook before an own write runs first.
  void writeKept();
  bool isLocked(long recno) const;
  // The record (0: the current one), locked by this area, stays locked until the open units
  // end (unitLocksBegin); under the file lock, or with the table open alone, that whole hold
  // does. Nothing outside a unit.
  void keepLockForUnit(long recno = 0);

  // ---- changes
  bool append(bool releaseLocks = true);
  // Appends whole records at once, as append and a write of each of their fields would:
  // their bytes one after the other, each of the record's length, its deletion flag first.
  // On a table open exclusively without orders they go out in one write with those kept
  // back before them, the count after them, and their write-back to the disk is started;
  // elsewhere one by one (a shared table locks each, an order takes each key). records is
  // taken (left empty, its room kept for the caller's next ones). The area then stands at
  // the end of the table. False where nothing could be written (no table, read-only).
  bool appendRecords(std::string& records);
  // appendRecords on a table open exclusively without orders that leaves the records past
  // the table's count: they go to the file at once, with no write hook before them, and
  // the table takes them in (its count) only at the next write of what the area keeps
  // back (a commit, an unlock, the close), whose write hook runs first. Until then the
  // disk holds no record of them: a process killed or a machine cut off meanwhile leaves
  // bytes past the count that the append mark explains, cut off by the next open. So a
  // journal that covers them needs its lines on the disk only before that write, not
  // before each call. The append mark reaches the disk (synced) before the first of them,
  // once per stretch past the count: a power cut that keeps the records (a disk writes
  // back in an order of its own) keeps the mark too. Elsewhere the same as appendRecords.
  bool appendPastCount(std::string& records);
  // Everything this area keeps back goes to the files; sync: and to the disk. A process
  // killed after commit(false) loses nothing; a crashed machine may.
  void commit(bool sync = true);
  // The writes of a commit without its waits: what the area keeps back goes to the files
  // and the disk starts taking every file written since its last sync. Called for several
  // areas before their commits, the syncs wait for the disk together, not one file after
  // another.
  void startCommit();
  // What commit(true) would wait for, after startCommit: its files, to be synced beside
  // other areas' (commitTogether).
  void dueSyncs(std::vector<sys::io::DueSync>& out) const;
  // After a failure of what had to reach the disk before them (the lines of a journal that
  // undoes them): the record being changed and every record and index change this area
  // keeps back go, never written; what reached the files stays.
  void forgetKept() { KeptBack::forget(*this); }
  void pack();
  void zap();
  // Removes the records from `first` to the last, and their keys from every order: the
  // table ends as it did before they were appended (record count, file length, end byte).
  // Only on a table open exclusively, since a shared one never shrinks while others have it
  // open; false, with nothing changed, on a shared table or a number out of range. Memo
  // blocks of the removed records stay unused in the memo file. The area stands at the end.
  bool truncateFrom(long first);
  // The table's mark of changes in flight set and on the disk before a writer's changes
  // whose records and index pages a power cut may keep or lose apart (an undo's): the
  // indexes are then left to the index check, whatever reached the disk. Nothing for a
  // table without orders. A mark that cannot be set or synced throws as a failed write.
  void markInFlightOnDisk();
  // The marks of several areas set at once before a stretch of their changes (a batch of a
  // long task holding its tables, an undo): each as its first change would set it (onDisk:
  // as markInFlightOnDisk), their waits for the disk made side by side. The same failures.
  // appending: areas (of these or others) whose append marks are set too, in the same
  // writes (of a table without orders that mark alone), for a batch that appends to them:
  // its records then never go past a table's count before a mark that explains them is on
  // the disk, and no table waits for that alone at its first append.
  // aside (not onDisk): the waits made beside the caller, which goes on with work that
  // writes nothing: its first write waits for them (InFlightMark::setAside) and fails as
  // this call would have.
  static void markInFlightTogether(const std::vector<WorkArea*>& areas, bool onDisk,
                                   const std::vector<WorkArea*>& appending = {}, bool aside = false);
  // Once those changes are synced (a commit): the mark as the commit left it, cleared, is
  // written to its file and reaches the disk too (else only the close clears it there). A
  // failed write or sync throws as a failed write; the mark then stays set.
  void settleInFlightOnDisk();
  // The bytes past the count of a table open exclusively, which an append killed before its
  // count reached the header left there: cut off (the end mark put back) when every whole
  // record among them is one `ours` owns (passed its bytes, deletion flag first). False,
  // with nothing changed, on a shared table or where another record stands there (the
  // header's damage, which only the user decides about).
  bool cutPastCount(const std::function<bool(std::string_view)>& ours);
  // Writes the buffered record (and its keys) if it changed. (Inline: every move asks, and
  // mostly nothing changed.)
  void flush() {
    if (dbf_ && buf().dirty()) RecordChange::flush(*this);
  }

  // ---- relations
  void setRelation(int childArea, const Value& keyBlock, const std::string& keyText, bool additive);
  void clearRelations();
  int relationChild(int n) const;  // 0 when none
  std::string relationText(int n) const;
  int relationCount() const { return relations_.count(); }
  void dropRelationsTo(int childArea);

  // ---- notifications
  void registerClient(NotifyClient* c) { clients_.add(c); }
  void deregisterClient(NotifyClient* c) { clients_.remove(c); }
  const std::vector<NotifyClient*>& clients() const { return clients_.list(); }
  void suspendNotifications() { clients_.suspend(); }
  void resetNotifications() { clients_.resume(); }
  int notificationsSuspended() const { return clients_.suspended(); }

  Value& cargo() { return cargo_; }

  // ---- bulk operations (bulk.cpp)
  long evalEach(const Value& block, const Scope& s);  // DBEVAL; returns records visited
  // COPY TO: a new table (replacing one) with the fields (all when empty, unsupported
  // types left out); returns the number of records copied.
  long copyTo(const std::string& file, const std::vector<std::string>& fields, const Scope& s);
  long appendFrom(const std::string& file, const std::vector<std::string>& fields, const Scope& s);
  // SORT TO: the records of the scope ordered by the listed fields ("NAME", "NAME/D"
  // descending, "NAME/C" without regard to case, "/A" ascending; ties keep the walk's order)
  // into a new table of this structure. Returns the number of records written.
  long sortTo(const std::string& file, const std::vector<std::string>& fields, const Scope& s);
  // TOTAL: one record per run of records with equal keys (the walk's order, which should
  // be the key's), holding the run's first record with the listed numeric fields summed
  // over the run; memo fields are left out. Returns the number of records written.
  long totalTo(const std::string& file, const Value& keyBlock, const std::vector<std::string>& fields,
               const Scope& s);
  // JOIN: one record for every pair of a visible record here and one of the area `alias`
  // for which forBlock (evaluated with this area selected) is true. Returns the count.
  long joinTo(const std::string& alias, const std::string& file, const std::vector<std::string>& fields,
              const Value& forBlock);
  // UPDATE: for each visible record of the area `alias`, the record here with the equal key
  // (keyBlock evaluated in each area) gets replaceBlock evaluated with this area selected.
  // random: found by a seek in the controlling order; otherwise both tables are walked in
  // key order. Returns how many times replaceBlock ran.
  long updateFrom(const std::string& alias, const Value& keyBlock, bool random, const Value& replaceBlock);
  // SDF ("SDFDBE") and delimited ("DELDBE") text; delimiter "" = '"'.
  long exportText(const std::string& file, const std::vector<std::string>& fields, const Scope& s,
                  bool sdf, const std::string& delimiter = {});
  long importText(const std::string& file, const std::vector<std::string>& fields, const Scope& s,
                  bool sdf, const std::string& delimiter = {});

  // Evaluates a block with this area selected (restores the caller's area).
  Value evalHere(const Value& block);
  // A record is visible: not hidden by SET DELETED, the filter or the scope.
  // Inline, since a walk asks it of every record it passes.
  bool visibleNow() {
    if (walk_.eof()) return false;
    if ((move_.moving() ? move_.hidesDeleted() : hidesDeletedNow()) && buf()[0] == '*') return false;
    return !filter_.active() || filterAccepts();
  }

 private:
  static bool hidesDeletedNow();  // SET DELETED as it is now (a move takes it at its start)
  bool filterAccepts();           // the filter's answer for the loaded record
  void goEnd(bool top);
  using Order = AreaOrder;
  using Pos = AreaWalk::Pos;
  // The record count: read once per move, when the move first needs it.
  std::uint32_t count() const;
  // Record recno exists. A shared table never shrinks while it is open (PACK and ZAP need
  // an exclusive open), so a record at or below a count seen before exists without another
  // read of the header; only a number above it reads the count again.
  bool hasRecord(std::uint32_t recno) const { return recno >= 1 && (recno <= move_.known() || recno <= count()); }
  // Record recno is there for a walk's next step: by the count on a table alone with this
  // area (which a failed write of kept appends may take back), as hasRecord says on a shared
  // one, so that a shared walk reads the header only past the highest count seen.
  bool walkHas(std::uint32_t recno) const { return privateMode() ? recno >= 1 && recno <= count() : hasRecord(recno); }
  // Checks that the table holds the record an entry of order o names: false for one it
  // does not hold in an index out of step (outOfStep), which the walk passes over; throws a
  // damage error naming the index file otherwise (see the definition).
  bool checkIndexedRecord(Order& o, std::uint32_t recno);
  // The loaded record holds the key (and meets the condition) of o's entry `key`.
  bool entryMatches(Order& o, const std::string& key);
  // o's index is out of step with the table: a writer was killed half way, leaving a mark
  // no live writer holds (asked of the mark file until the answer is yes, then kept).
  bool outOfStep(Order& o);
  // A move reads the header's record count at most once and may read records ahead while
  // it walks. The count is forgotten when the outermost move returns; records read ahead on
  // a shared table serve only further steps of a walk (walk: a skip), while they are fresh
  // (AheadRecords::load), and any other move starts from the file.
  struct MoveScope {
    WorkArea& a;
    // Inline, since every move makes one; only the outermost does anything.
    explicit MoveScope(WorkArea& w, bool walk = false) : a(w) {
      if (a.move_.enter() && a.dbf_) a.moveBegins(walk);
    }
    ~MoveScope() {
      if (a.move_.leave()) a.moveEnds();
    }
  };
  // Inline too: a walk's every step is a move.
  void moveBegins(bool walk) {
    move_.begin(hidesDeletedNow());  // the count read when the move first needs it
    // Records read ahead by an earlier move may have been changed by another process since,
    // unless none can write: only the next steps of a walk may use them, while they are
    // fresh (load asks), and every other move reads the file.
    if (!privateMode() && !walk) dropCaches();
  }
  void moveEnds() { move_.end(); }
  // No other process can write while the table is open exclusively or this area holds the
  // file lock: then the record count, records read ahead and index pages may be kept across
  // moves, appended records are collected in memory and written with one header update, and
  // index changes are gathered, at commit, unlock or close (or when the buffer fills). Other
  // processes meanwhile see the table as it was at the lock.
  bool privateMode() const { return dbf_ && (!shared() || locks_.file()); }
  // Alone with the table, nothing is in flight but this area's own changes: its entries all
  // match their records unless a killed writer's mark stood when that began (asked once,
  // at the first entry met since the open or the file lock).
  bool trustKnown_ = false, trusted_ = false;
  std::uint32_t currentCount() const;
  void dropCaches();
  // The orders' pending pages go to their files, and the write-back of the table, memo and
  // orders written since their last sync starts (a sync follows).
  void writeBackStarted();
  // The syncs the table, memo and orders have due made side by side (sys::io::syncTogether),
  // after writeBackStarted; each file's own sync then tells its answer, in the usual order.
  void syncDueTogether();
  // Records changed under the file lock and what they held at it, and records appended and
  // not counted yet, with their spill (KeptBack::spill) and its undo.
  KeptBack kept_;
  friend class KeptBack;  // the spill and its undo read and move the area's record and count
  // The record count while no other process can append (privateMode).
  mutable PrivateCount privateCount_;
  // A changed record is kept back (kept_.held()) rather than written at once: under the file lock
  // of a shared table, or open alone by an owner who keeps its changes (keepFileLock).
  bool keepsChanges() const { return (shared() && locks_.file()) || (!shared() && locks_.keepsFile()); }
  // After whole records were appended up to `last`: the area stands past them, the count
  // knows them, and their write-back to the disk begins.
  void endsAfterAppended(std::uint32_t last);
  // The running move's nesting and count, and the highest count seen.
  mutable MoveState move_;
  // The fields found by name, made for the open of stamp() (fieldPos).
  mutable FieldSlots fieldSlots_;
  // On a shared table without the file lock, the records read ahead are good only while
  // this process has written nothing of the file since their read and for kSharedAheadMs
  // from it (AheadRecords::load); locks, other moves than walks and a record count grown
  // past the highest seen drop them. (Read so, they may be older than the step that uses
  // them: an entry a record among them does not match is checked against the file.)
  AheadRecords ahead_;
  // The record recno into the buffer: one this area keeps back itself (appended and not
  // written yet, changed under the file lock), else what the read-ahead window brings.
  void load(std::uint32_t recno);
  // Every move tells its clients and moves its relations: asked inline, since most areas
  // have neither.
  void notify(int code) { clients_.tell(code); }
  void afterMove() {
    syncRelations();
    notify(notify::Moved);
  }
  // The children of the relations moved for the current record (Relations::moveChildren).
  void syncRelations() {
    if (!relations_.empty()) relations_.moveChildren(ws_, *this);
  }
  // The bits of the fields from..to (FastKey::fieldBit: from the 64th on, the last).
  static std::uint64_t fieldBits(int from, int to) {
    if (from == to) return FastKey::fieldBit(from - 1);
    const std::uint64_t upTo = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return upTo & ~(FastKey::fieldBit(from - 1) - 1);
  }
  bool writeRefused();
  // fieldsPutBytes and fieldPutBytes, one body: the common case (a change under way on a
  // writable table, a stretch of the bytes' length) written here, everything else by
  // fieldsPutBytesAsked. one: a single field (from == to), its stretch's ends folded into
  // one where the body is made.
  template <bool one>
  bool putBytes(int from, int to, std::string_view bytes);
  // fieldsPutBytes past its common case: every check asked again, each refusal raised.
  bool fieldsPutBytesAsked(int from, int to, std::string_view bytes);
  // Throws a write error naming the file when it was opened read-only against the caller's
  // wish (see DbfFile::writeRefusal).
  void checkWritable() const;
  void standOnAppended(std::uint32_t n);
  // Closes after a failure that left the file unfit for further use, writing nothing kept.
  void closeAfterFailure();
  void closeNow();
  // Closes every order's file (NtxFile::close); the first failure, null when none.
  std::exception_ptr closeOrderFiles(bool tell = true);
  std::string evalKey(Order& o);
  // The key of the current record in order o at a key size (before o's file has one).
  std::string keyFor(Order& o, int keySize, int keyDecimals);
  // Whether o's compiled key may read this area's record buffer.
  bool compiledKeyReadsRecord(const Order& o);
  // Writes o's key of fields only straight from the record into out (keySize bytes); false
  // where that way does not apply or refuses the bytes. rec: other bytes of the record's
  // length to read instead of the buffer (the record as it was before a change).
  bool writeKeyStraight(const Order& o, int keySize, int keyDecimals, char* out, const char* rec = nullptr);
  bool evalFor(Order& o);
  // Index upkeep of a change: o's key of the current record written into out, in the room
  // out keeps from one record to the next.
  void keyInto(Order& o, std::string& out);
  Order* focusOrder() const { return orders_.focused(); }
  bool searchLocate(std::optional<Pos> p);
  // The area's record, its state and current key, put back when the scope ends (for
  // answers that move or fill the buffer with other records).
  struct KeepRecord {
    WorkArea& a;
    RecordBuffer::Saved buf;
    std::uint32_t recno;
    bool eof, bof;
    KnownKey key;
    explicit KeepRecord(WorkArea& w)
        : a(w), buf(w.buf().save()), recno(AreaWalk::recnoNow(w)), eof(w.walk_.eof()), bof(w.walk_.bof()), key(w.orders_.key()) {}
    KeepRecord(const KeepRecord&) = delete;
    KeepRecord& operator=(const KeepRecord&) = delete;
    ~KeepRecord() {
      a.buf().restore(std::move(buf));
      a.walk_.putBack(recno, eof, bof);
      a.orders_.key() = std::move(key);
    }
  };
  // Numbers of the deleted records, ascending (one scan of the flag bytes).
  std::vector<std::uint32_t> deletedRecords();
  bool visibleRange(Order& o, std::uint32_t& lo, std::uint32_t& hi, std::vector<std::uint32_t>& hidden);
  // The orders built from the records (OrderBuild): the area stands on each in turn, and
  // its key functions make the keys.
  friend class OrderBuild;
  std::string searchKey(Order& o, const Value& key);
  void reopenCheck();
  bool raiseOpenError(ErrorObject e);
  // v encoded into a copy of record rec at field pos; a bad value goes through the handler
  // (which may substitute one); nullopt when nothing could be written.
  std::optional<std::string> encodeInto(const std::string& rec, int pos, const Value& v);
  // Evaluates a block with the area standing on record bytes that are not in the file yet.
  Value evalOnRecord(const std::string& rec, const Value& block);
  // Visits the records of a scope (visible ones, FOR true) with the area positioned.
  long forEachInScope(const Scope& s, const std::function<void()>& fn);
  std::vector<int> fieldIndexes(const std::vector<std::string>& names, bool textOnly) const;
  std::vector<FieldSpec> specsOf(const std::vector<int>& idx) const;
  // Creates the table `file` (never this one) and opens it exclusively in `out`.
  bool openTarget(const std::string& file, const std::vector<FieldSpec>& specs, const char* what, WorkArea& out) const;
  void copyRecordTo(WorkArea& out, const std::vector<int>& idx);
  WorkArea* otherArea(const std::string& alias, const char* what) const;

  // Where the area stands (record number, EOF, BOF, FOUND) and its walk's state, with the
  // walk's steps (AreaWalk).
  AreaWalk walk_;
  friend class AreaWalk;  // the walk's steps read the orders, scopes and count, and load records
  int number_;
  // The open table's alias, mode, serial and stamp, read by every duty of the area.
  OpenTable table_;
  std::unique_ptr<DbfFile> dbf_;

  // The record, its change and the record before it, the change's flush, and what the area
  // wrote since the open or the last synced commit with its in-flight mark's state.
  RecordChange change_;
  RecordBuffer& buf() { return change_.buffer(); }
  const RecordBuffer& buf() const { return change_.buffer(); }
  AreaWrites& writes() { return change_.writes(); }
  const AreaWrites& writes() const { return change_.writes(); }
  friend class RecordChange;  // the flush reads the area's modes and keeps its record back
  // After the record's change rather than first: the walk's state takes the room before
  // number_, and every other member keeps its place in the area.
  Workspace* ws_;

  // The orders, the controlling one and its key of the current record, the next index
  // creation's conditions.
  AreaOrders orders_;

  AreaFilter filter_;
  LocateCondition locate_;  // LOCATE's conditions, for CONTINUE
  Relations relations_;
  // The records locked, the file lock and its keep, and what the open units keep of the
  // table (keepLockForUnit): the records, or the area's whole hold (file lock bytes, or the
  // open alone) to the end of the open units.
  AreaLocks locks_;
  void addLock(std::uint32_t r);
  friend class PackAside;  // a pack written aside: the table and its orders swapped in whole
  // The orders move the keys of the area's changed record (AreaOrders::moveKeys).
  friend class AreaOrders;
  AreaClients clients_;
  Value cargo_;
};

// Commits the areas together (a unit's or DBCOMMITALL's end): every area's writes first,
// then the syncs they have due made at once (sys::io::syncTogether), then each area's
// commit(true), which tells its files' answers as ever and marks what it settled.
void commitTogether(const std::vector<WorkArea*>& areas);

// The two in the header: a run reads and writes a record's fields by them, hundreds of
// thousands of times, each a few compares around a copy.
PLATFORM_CHARGE_CODE_INLINE(fieldBytes) inline std::string_view WorkArea::fieldBytes(int pos) const {
  if (pos < 1 || !dbf_) return {};
  const std::vector<FieldInfo>& fields = dbf_->fields();
  if (static_cast<std::size_t>(pos) > fields.size() || buf().size() != static_cast<std::size_t>(dbf_->recordLen()))
    return {};
  // Every field lies within the record's length.
  const FieldInfo& f = fields[static_cast<std::size_t>(pos - 1)];
  return std::string_view(buf().data() + f.offset, static_cast<std::size_t>(f.len));
}

template <bool one>
PLATFORM_CHARGE_CODE_INLINE(putBytes) inline bool WorkArea::putBytes(int from, int to, std::string_view bytes) {
  if constexpr (one) to = from;
  if (buf().dirty() && !readOnly() && !walk_.eof() && from >= 1 && to >= from && dbf_ && dbf_->writeRefusal() == 0) {
    const std::vector<FieldInfo>& fields = dbf_->fields();
    // (The room in bytes rather than the count: no division by the entry's size.)
    const std::size_t room = static_cast<std::size_t>(reinterpret_cast<const char*>(std::to_address(fields.end())) -
                                                      reinterpret_cast<const char*>(fields.data()));
    if (static_cast<std::size_t>(to) * sizeof(FieldInfo) <= room) {
      const FieldInfo& first = fields[static_cast<std::size_t>(from - 1)];
      const FieldInfo& last = fields[static_cast<std::size_t>(to - 1)];
      if (bytes.size() == static_cast<std::size_t>(last.offset + last.len - first.offset) &&
          buf().size() == static_cast<std::size_t>(dbf_->recordLen())) {
        buf().touch(fieldBits(from, to));
        // The bytes may be another field of this very record (never an overlapping one).
        copyShort(buf().data() + first.offset, bytes.data(), bytes.size());
        return true;
      }
    }
  }
  return fieldsPutBytesAsked(from, to, bytes);
}

}  // namespace platform::db
