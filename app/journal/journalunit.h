#pragma once
// The units a billing task writes in the billing journal (journalfile.h). A task writes in
// units: before a unit's first write the unit is opened in the journal, and its line stays
// locked by the process until the unit is marked done. Before a record changes its old
// contents go in; before an append the intention goes in, after it the record's number; a
// sum field (a person's totals, an invoice's paid amount) goes in as the change made to it
// (with the value it had), so that undoing it never loses what another workstation added
// meanwhile. A process that dies leaves its unit open and unlocked: every billing task
// first undoes such units (undo.h).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/journal/journalfile.h"
#include "app/journal/lineparts.h"
#include "platform/db/valueforms.h"
#include "platform/time/date.h"

namespace platform::db {
class WorkArea;
}

namespace dorvanw::journal {

// A number as text that reads back to the same double.
std::string exactNumber(double v);

// Lines put together in place: their bytes so far, with room after them that is never
// cleared (the buffer keeps the size it reached), so that a line written into it costs
// no clearing of its room nor a resize at its end.
class LineBuffer {
 public:
  // Room for n more bytes at the end of the lines.
  char* room(std::size_t n) {
    if (size_ - len_ < n) grow(n);
    return buf_.get() + len_;
  }
  // The lines now end at end (within the room made).
  void endAt(const char* end) { len_ = static_cast<std::size_t>(end - buf_.get()); }
  void append(std::string_view s) {
    if (s.empty()) return;
    char* p = room(s.size());
    std::memcpy(p, s.data(), s.size());
    len_ += s.size();
  }
  std::string_view view() const { return {buf_.get(), len_}; }
  // The lines' bytes, to be written into in place.
  char* data() { return buf_.get(); }
  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  void clear() { len_ = 0; }
  // The last n bytes go.
  void drop(std::size_t n) { len_ -= n; }

 private:
  void grow(std::size_t n) {
    const std::size_t size = std::max(2 * size_, len_ + n + 256);
    std::unique_ptr<char[]> bigger(new char[size]);
    if (len_ > 0) std::memcpy(bigger.get(), buf_.get(), len_);
    buf_ = std::move(bigger);
    size_ = size;
  }
  std::unique_ptr<char[]> buf_;
  std::size_t size_ = 0;
  std::size_t len_ = 0;
};

// The fields of a line a task notes in its unit, as the caller hands them over: written
// straight among the unit's lines (escaped, tab between), or each kept as it is (the line
// as read back). A field known to hold no tab, line feed or backslash goes in without a look.
class NoteFields {
 public:
  explicit NoteFields(LineBuffer& lines) : lines_(&lines), from_(lines.size()) {}
  explicit NoteFields(std::vector<std::string>& list) : list_(&list) {}
  // A field begins with a tab once the line holds any field text (an empty first field
  // leaves none for the next to follow, as the lines were always written). Inline: a
  // person's list line has some forty fields.
  void text(std::string_view s) {
    if (!lines_) return listed(s);
    lines_->endAt(escapeTo(startField(2 * s.size()), s));
  }
  void plain(std::string_view s) {
    if (!lines_) return listed(s);
    char* p = startField(s.size());
    std::memcpy(p, s.data(), s.size());
    lines_->endAt(p + s.size());
  }
  void number(double v);
  void whole(std::int64_t v);
  // A date as DTOS writes it ("yyyymmdd", eight blanks for the empty date).
  void date(platform::Date d);
  // Nothing was written onto the line.
  bool empty() const { return lines_ ? lines_->size() == from_ : list_->empty(); }

 private:
  // Where the next field's bytes go on the line, n of them at most: after the tab that
  // parts it from the field before.
  char* startField(std::size_t n) {
    char* p = lines_->room(1 + n);
    if (lines_->size() > from_) *p++ = '\t';
    return p;
  }
  // The field kept as it is (the line as read back).
  void listed(std::string_view s);
  LineBuffer* lines_ = nullptr;
  std::vector<std::string>* list_ = nullptr;
  std::size_t from_ = 0;
};

// Whom and what a unit is for, as its opening line and the undo's message name it: the
// person (name and code), the invoice (number; 0: none) and its total or a payment's amount
// where given, as "Kiss Anna (00083), 73. számla, befizetés 11 500 Ft".
struct UnitFor {
  std::string name, code;
  double invoice = 0;
  std::optional<double> invoiceTotal;
  std::optional<double> payment;
};
std::string unitFor(const UnitFor& u);
// The person of a code as unitFor names them, their name read from the person table.
UnitFor personFor(const std::string& code);
// Forints as the undo's texts write them: "11 500 Ft".
std::string forintText(double v);
// A long task of many units whose closed ones stay when it is broken off (a charging run,
// which its next run finishes): while it lives, giving up a wait for another workstation
// says what the task leaves (leaves: the words after "a Kilépés a programot befejezi (").
class TaskInHand {
 public:
  explicit TaskInHand(std::string leaves);
  ~TaskInHand();
  TaskInHand(const TaskInHand&) = delete;
  TaskInHand& operator=(const TaskInHand&) = delete;
  const std::string& leaves() const { return leaves_; }

 private:
  std::string leaves_;
};

// Whether the unit this process began last was left before its end (its task broken off
// by a failure): its writes are undone, at once or by the next start.
bool& lastUnitOpen();
// What the clerk is told of the work a failure broke off while a unit was open ("" when
// none was): the error handler's word on whether the work stands.
// file: the file whose failure is told (the unsure end below belongs to the journal's alone).
std::string brokenUnitText(const std::string& file);
// Whether the end of the unit this process closed last could be made sure neither way: its
// closing line's sync failed and the line's withdrawal could not be written and synced
// either. Its unit may be done or open on the disk, and only the
// next start (or billing task) knows which: the clerk must not be told "not saved" then, as
// the disk may hold it done. It belongs to the failure of the journal that left it: a
// failure of another file tells nothing of it, and it ends with the next unit's begin or
// with the task (closingUnsureOver).
bool closingUnsure();
// Whether the failure of the file is the one the unsure end belongs to.
bool closingUnsureOf(const std::string& file);
// The task that left an unsure end is over (the menu is back): later failures are others'.
void closingUnsureOver();
// Whether every such unit was of a long task whose repeat finishes it (resumable()).
bool closingUnsureOfAStep();
// What the clerk reads then in place of whether the work stands, and what to do.
inline constexpr const char* kClosingUnsure =
    "Nem biztos, hogy a művelet megmaradt: a lezárását a lemez nem fogadta el, és a visszavonását sem sikerült "
    "biztosan kiírni. Ne ismételje meg! A program következő indítása eldönti, mi marad: ha visszavonja, azt "
    "megmondja, és akkor végezze el újra; ha nem szól róla, a művelet megmaradt.";
// The same of a step of a long task, after the task's own word on what stands.
inline constexpr const char* kClosingUnsureStep =
    "A legutóbbi lépés lezárását a lemez nem fogadta el, és a visszavonását sem sikerült biztosan kiírni: hogy az "
    "a lépés megmaradt-e, azt a program következő indítása dönti el (ha visszavonja, megmondja).";
inline constexpr const char* kClosingUnsureAgain =
    "indítsa újra a programot, és csak akkor ismételje meg a műveletet, ha az indításkor azt írja, hogy visszavonta";

// One unit of writes of a billing task, open from begin() to done().
// The kinds of line a unit writes about a record of a table (the table in their third
// field), every one of them as the journal's readers give them: the journal's check knows a
// line by them, and by RAWH, a whole image with its change's hash, read as RAW and AFTERH.
std::span<const char* const> recordLineKinds();

class JournalUnit {
 public:
  JournalUnit() = default;
  ~JournalUnit();
  JournalUnit(const JournalUnit&) = delete;
  JournalUnit& operator=(const JournalUnit&) = delete;

  // Opens the unit for the task (a short name) and locks its line. forWhom: whom and what
  // the unit is for (unitFor), on its opening line, so that an undo of a unit broken off
  // before any record line names it all the same.
  void begin(const std::string& task, const std::string& forWhom = {});
  bool isOpen() const { return open_; }
  // The current record of the selected area is about to change. whole: its image goes on
  // its line now, where a gathering unit would keep it until after() to journal the change
  // as the fields it made: cheaper for a caller that changes each record just after its
  // before(), and whose change is a few fields of a short record.
  void before(bool whole = false);
  // The current record as changed, journalled before it is written: the undo then puts
  // the before-image back only where the record is still as this unit left it, and leaves
  // a change another workstation made after a break alone. deleting: the record is about
  // to be deleted (the deletion writes it at once).
  void after(bool deleting = false);
  // A record is about to be appended to the selected area ...
  // now false: the caller appends under its file lock, which keeps the records from the
  // file until the unlock, and flushes the journal before that.
  void adding(bool now = true);
  // ... and the current record of the selected area was just appended.
  // withImage: the record was appended under the table's file lock and is filled now; its
  // bytes tell the undo whether the number still holds this unit's record.
  void appended(bool withImage = false);
  // Appends a record to the selected area, journalled before and after; it stays locked
  // for the caller's writes, which end in store(). A gathering unit whose table keeps its
  // appends in this process (open alone, or under a kept file lock) journals the record
  // only at store(), with its bytes: the undo knows the record by them, as its number is
  // this process's own only until the record reaches the file.
  void appendRecord();
  // Writes the selected area's record as filled or changed, after the lines that cover
  // it. A unit that does not gather commits it (DBCOMMIT). A gathering one (a task of many
  // units) leaves a table under a kept file lock to the batch, which writes it when the
  // task lets the table go, after the lines; a table open alone gets the record without a
  // disk sync, the task syncing it once; any other is committed.
  void store();
  // Appends whole records at once to the selected area (WorkArea::appendRecords: their
  // bytes one after the other, each of the table's record length). A gathering unit on a
  // table it has open alone journals only where they begin, how many they are and a hash of
  // their bytes: one line for the call, on the disk before the first of them reaches the
  // file, which the undo takes back by cutting the table there, and only where the records
  // there are these. Anywhere else each record is appended as appendRecord and store do it.
  // records is taken, its room left to the caller.
  void appendRecords(std::string& records);
  // Locks the current record of the selected area, journals its old contents, writes it
  // through write, stores and unlocks it.
  void changeRecord(const std::function<void()>& write);
  // The same for a record the caller holds locked (and keeps so).
  void changeLocked(const std::function<void()>& write);
  // The field of the current record of the selected area is about to change by delta.
  void sum(const std::string& field, double delta);
  // Takes the next invoice number from the counter (SOR_ADO, paramet open or not) for the
  // unit: it is journalled (on the disk, in a gathering unit at least in the file) before
  // the counter moves, so that an undo gives it back, or tells it missing, whatever
  // became of the counter's write. sync as SOR_ADO's. keptBack: the counter's table is
  // held by a gathering unit under a kept file lock, so the counter reaches the file only
  // when the table lets go of it, after the gathered lines: the line is gathered too.
  double takeNumber(bool sync = true, bool keptBack = false);
  // A file the unit is about to give its final name (from the work name it was written
  // under), journalled and on the disk before the rename: the undo of the unit, broken
  // before its end, takes the name back (removes the file under it), so that nothing the
  // tables deny stands under a name a clerk would send. A unit that reached its end keeps it.
  // root: the token of the root folder beside the data folder both names are in
  // (kHandOverRoot), from and to being the paths this process reaches them by; none: the
  // data folder's.
  void named(const std::string& from, const std::string& to, std::string_view root = {});
  // A file the unit is about to make under a work name (a table's name, its mark file
  // beside it, and the short-lived names a file is written under before it takes that
  // name), journalled and on the disk before the file is made: the undo of the unit,
  // broken before its end, removes whatever stands under those names, so that no half
  // made file is left one letter pair away from a real one.
  // root as named's.
  void working(const std::string& path, std::string_view root = {});
  // The file now under target is about to take the second name kept (a work name as
  // working's) until the unit's end, as its new version takes target's place: journalled
  // with the file's identity and on the disk before the second name is made, so that the
  // undo of the unit, broken before its end, puts that very file back under target where
  // nothing stands there (an older build's undo removes it as a work file). The file's
  // identity, "" where it cannot be looked at (no line then). root as named's.
  std::string keptAside(const std::string& kept, const std::string& target, std::string_view root = {});
  // Appends an event-log record (EESEMIR) as a write of the unit. openLog: the task holds
  // the log open itself, for writing, under its own name (ESEMENY): the record goes through
  // that area (ESEMIR), which stays open, its sync left to the task's commit of its tables.
  // kept: the log's area keeps its writes back (its file lock kept by a batch of this
  // gathering unit): the record goes with the unit's other lines, bytes and all, and reaches
  // the file after them, where its own lines would each wait for a sync of the journal.
  void event(const std::string& kind, const std::string& text, bool openLog = false, bool kept = false);
  // The unit's writes are in the files; extra goes on its closing line. Before that line is
  // written every file the unit changed is on the disk: each table it journalled a change
  // of that is still open (its records, indexes and memo; a table closed since was synced
  // by its close), and the folders of the names it made (named, working), so that no sync
  // of the journal, this one's or a later unit's, can put the closing line on the disk
  // ahead of what it closes. A sync that fails there is raised as a failed write, the unit
  // left open. The unit's commit is that line on the disk: where the sync that covers it
  // fails (here for a unit of its own, at the next flush or close for a gathering one), or
  // its write gets only part of it out, the line is withdrawn (turned into one that closes nothing), the unit is open
  // again for the undo once this process lets its line go, and the failure is raised as a
  // failed write.
  void done(const std::string& extra = {});

  // A long task of many units (the charging run) keeps the journal open from unit to unit
  // and syncs the lines written so far only before the table writes they cover (flush):
  // a unit of its own syncs each line, as its table write follows at once. A gathering
  // unit's lines go to the file together, before any table write they cover: a write of
  // the journal that fails (raised as a failed write of the file) stops the task, and the
  // changes it kept back meanwhile are dropped when it gives the unit up (abandon).
  void gather();
  // The lines the unit's syncs put on the disk leave memory on a thread of their own (the
  // charging run: its journal grows by megabytes, all of it emptied at its end). A task
  // that reads its journal back as it goes keeps them.
  void letSyncedLinesGo() { letGo_ = true; }
  // A gathering unit journals a changed record only by a hash of its bytes, which tells
  // the undo whether the record is as the unit left it. A task of few records (an order
  // save) keeps the bytes themselves, as a unit of its own does: they tell the undo also a
  // write of the record cut short, which it then puts back whole.
  void keepImages() { images_ = true; }
  // A unit of a long task whose closed units stay and whose repeat finishes it (a charging
  // run's, a posting's batch): where its end could be made sure neither way, the task's own
  // word on what stands and what to do is told, with the one step whose end the next start
  // decides (closingUnsureOfAStep).
  void resumable() { resumable_ = true; }
  // The lines gathered so far reach the file and the disk (a failed write or sync is
  // raised as a failed write).
  void flush();
  // The same before a table writes records the unit journalled to its file: one open alone,
  // or a shared one that writes what it kept back under its file lock.
  void flushBefore(const platform::db::WorkArea& area);
  // Closes the journal file kept open by gather(), its lines synced first.
  void close();
  // After a failure raised by done(), flush() or close(): a closing line that could not be
  // withdrawn stands in the file (the disk refused that write too), its unit taken for
  // done by every reader, though it may not be on the disk.
  bool closingStands() const { return closingStands_; }
  // After done() of a unit of its own: where its closing line's due work mark stands in the
  // journal (closingwork.h), -1 where it carries none.
  off_t dueAt() const { return dueAt_; }
  // Gives the open unit up after a failed write: its line is unlocked, as a dead
  // process's would be, for the undo to take (undoBrokenUnits). Where gathered lines never
  // reached the file, the changes the areas of the unit's tables keep back are dropped
  // first, so that closing them writes none.
  void abandon();
  // Old bytes are about to be written back over records of the open unit (a failed change's
  // own record, or what a table kept back for it): a BACK line, on the disk before that
  // write, tells the undo that a record of the unit may stand cut short the other way round
  // (old bytes up to a point, then new), which it then takes for this process's own cut
  // write; without the line that shape is another workstation's later write, which stays.
  // False when the line could not be written and synced: the old bytes must not be written.
  bool announceOldImages() const;
  // The lines that follow, up to the next step's, are of the task's step tag (a posting's
  // item, by its record in the return table): the undo takes a step back whole or leaves it
  // whole as it stands, never part of it. A step's lines may come in more than one run (an
  // item's lines, and later its removal from the return table). Lines before a unit's first
  // step are of the unit's own step, and a unit that names none is one step. Only a gathering
  // unit names steps (a unit of its own is one item).
  void beginStep(long tag);
  // A line of the task's own into the open unit: its kind and its fields (escaped here).
  void note(const std::string& kind, const std::vector<std::string>& fields);
  // The same with the fields written by fill, without a list of them in between.
  void note(const std::string& kind, const std::function<void(NoteFields&)>& fill);

  // How many bytes a gathering unit's lines grow to before they go to the file ahead of the
  // flush that must put them on the disk (256 KiB: they are written while still in the
  // processor's cache, and their room is used again). Tests make it small.
  static std::size_t& aheadStep();

  // Called at each journalled step of a unit before it goes on; tests stop a task there.
  static std::function<void()>& onWrite();
  // The kind of the step onWrite is called at: "before", "adding", "appended", "appends"
  // (records appended at once), "sum", "number" or "done".
  static const std::string& writeKind();

  // The area is about to put its current record's change toward its file: where it is the
  // record this unit appended last and its bytes are new since the unit's last line of it,
  // they go on an APPEND line ahead of that write (on the disk first: a unit of its own syncs
  // it at once, a gathering one before the table's write). So every fill of an appended
  // record, whichever way the task writes it, is in the journal, and the undo takes the
  // record back only where it still holds what the unit wrote.
  void appendedFilled(const platform::db::WorkArea& area);
  // Before a memo's new text goes to the memo file (db::beforeMemoPutHook): where it is a
  // field of the record whose change this unit has begun, a MEMOPUT line with the text, on
  // the disk before it, so that the undo tells the text the change put from a later one.
  void memoPut(const platform::db::WorkArea& area, int pos, const platform::Value& v);
  bool memoChangeBegun() const { return memoBegun_; }

 private:
  LineBuffer& lines() { return gather_ ? pending_ : direct_; }
  void add(const std::string& kind, const std::string& rest);
  // A line of the kind begun where it goes out from (its kind and the unit's number), for
  // the caller to append its fields to and end with endLine; nullptr when no unit is open.
  // Nothing between the two may fail: a line begun is always ended.
  std::string* startLine(std::string_view kind);
  // The kinds of line about a record.
  enum RecordLine { kRaw, kAfterHash, kAdding, kAppend, kSum, kAfterImage, kChange, kAppendHash, kAppends, kRecordLines };
  struct TableNames;
  // The same for a line about a record of a table: its kind, the unit's number, the table
  // and the record number, tab between, with room bytes after them (the line's end apart)
  // for the caller to write the rest of the line into, up to the end it hands to
  // endRecordLine. withHash: a whole image's line with room for its change's hash, its kind
  // "RAWH" (kind kRaw).
  char* startRecordLine(RecordLine kind, TableNames& t, long recno, std::size_t room, bool withHash = false);
  [[gnu::noinline]] void putDueOut(RecordLine kind, const TableNames& t, long recno);
  [[gnu::noinline]] void makeHeads(TableNames& t);
  void endRecordLine(char* end);
  // The hash of a record's bytes (its stretches, or all of them) on a line at p, as
  // recordHashTo writes it; returns its end.
  char* hashOnLine(char* p, std::string_view bytes, const Stretches* stretches);
  void endLine();
  // A unit of its own's line goes to the file at once, and to the disk (but for a line
  // written under holdSync_).
  void writeDirect();
  // While set, a unit of its own's line goes to the file without a sync of its own: the
  // unit's next sync, before any write the line covers can reach the disk, takes it along.
  bool holdSync_ = false;
  // A line of a unit of its own, written at once.
  LineBuffer direct_;
  // The text of a line begun by startLine, until endLine puts it with the others.
  std::string text_;
  std::string idText_;  // id_ as text
  std::string where_;   // the workstation, as the unit's line names it
  // The escaped table and field names of a table as it is open, and how its records are
  // journalled.
  struct TableNames {
    std::uint64_t stamp = 0;  // the area's stamp of that opening
    std::string table;
    std::vector<std::string> names;
    bool rawImage = true;  // the table has no memo field: its records are copied as bytes
    std::vector<std::pair<std::size_t, std::size_t>> stretches;  // its bytes apart from the running sums
    std::vector<std::pair<std::size_t, std::size_t>> fields;     // each field's bytes: offset, length
    // Its number, date and logical fields (position, offset in the fields' bytes, length,
    // type): what a record's bytes may hold that its field cannot.
    struct ValueField {
      int pos;
      std::size_t at, len;
      char type;
    };
    std::vector<ValueField> values;
    // The same looked at together in their plainest forms (only a record that fails that is
    // read field by field).
    platform::db::ValueForms forms;
    // The heads of its record lines in the unit headsOf (each kind, the unit and the table,
    // a tab after each), made once per unit.
    long headsOf = -1;
    std::string heads[kRecordLines];
    // The same heads where they are short, with room after them: copied as whole words.
    static constexpr std::size_t kShortHead = 48;
    alignas(16) char shortHeads[kRecordLines][kShortHead];
    // The unit that last journalled a change of the table.
    long changedIn = -1;
  };
  // Mostly the table of the last line; findNames looks for any other (or adds it).
  inline TableNames& namesOf(const platform::db::WorkArea& area);
  TableNames& findNames(const platform::db::WorkArea& area);
  // The escaped name of the selected area's table.
  std::string selectedTable();
  // A BEFORE or AFTERV line's fields (a table with memos) of the area's record.
  static std::string valuesLine(const TableNames& t, const platform::db::WorkArea& area, bool deleted, bool memosOnly);
  inline void step(const char* kind);
  [[gnu::noinline]] static void hooked(const char* kind);
  // A sum field as its lines write it (upper case, escaped) and where it stands in the
  // table, kept for the fields named before.
  struct SumField {
    std::string given;        // the field as the task names it
    std::string name;         // its name on the line
    std::uint64_t stamp = 0;  // the opening of the table pos holds for
    int pos = 0;              // its position there (0: none; -1: read by its name)
    bool number = false;      // a number field: its value read from its bytes
  };
  const SumField& sumField(const std::string& field, const platform::db::WorkArea& area);
  std::vector<SumField> sumNames_;
  std::size_t lastSum_ = 0;  // where the field found last stands in sumNames_
  // The files the unit changed reach the disk (done()).
  void syncChanged();
  // The folder of a name the unit makes, synced before its end.
  void noteFolder(const std::string& path);
  // A gathering unit's record that its table keeps back until the unit's lines are out: its
  // bytes before the change wait here for after(), which journals only the fields the change
  // made, their old and new bytes (a CHG line) in place of the whole before-image. Any other
  // line but the record's own sums, or the lines' write, puts the before-image out first as
  // the RAW line it would have been.
  struct Waiting {
    bool has = false;
    std::size_t table = 0;  // where its table stood in tables_
    std::uint64_t stamp = 0;
    long recno = 0;
    bool deleted = false;
    std::string image;
  };
  Waiting waiting_;
  void putWaitingOut();
  // A gathering unit's whole before-image (before(true)) goes on a line that keeps room for
  // the hash of the record as changed: after() writes the hash there, while the line is the
  // last one gathered (the lines end where it ended), where it cost a line of its own. Any
  // other line after it, or the lines' write (which forgets the room), leaves the room
  // blank, and after() writes its own line then.
  struct HashRoom {
    std::size_t at = 0;  // where the room lies among the gathered lines; 0: none kept
    std::size_t end = 0;  // where the gathered lines ended with the image's line
    std::uint64_t stamp = 0;
    long recno = 0;
  };
  HashRoom hashRoom_;
  // appendRecord's ADDING line (the table's count before the append) of a record whose own
  // line follows with its bytes at store(): that line says all of it and the ADDING line
  // goes unwritten. Any other line before it, or the lines' write, puts it out first, so
  // that the record never reaches the file with nothing of it in the journal.
  struct AddingDue {
    bool has = false;
    std::uint64_t stamp = 0;
    long count = 0;
  };
  AddingDue addingDue_;
  void putAddingOut();
  // A gathering unit's run of record batches appended to a table open alone: they go to
  // its file past its count (appendPastCount), and one APPENDS line (where they begin, how
  // many, the hash of all their bytes) stands for them. The line goes out with the lines'
  // next write, or ahead of any other record line, and so reaches the disk before the
  // table's count takes the records in (the write hook syncs the lines first): a unit that
  // appends a million rows syncs its journal once for them, not once a batch.
  struct Appends {
    long count = 0;
    std::uint64_t stamp = 0;
    long first = 0;
    AppendsHash hash;
  };
  Appends appends_;
  void putAppendsOut();
  // A gathering unit's lines kept so far go to the file in one write.
  void writeLines();
  // A gathering unit's lines that have grown past aheadStep() go to the file at its next
  // record change, unsynced: what the disk must hold before a table write is still synced
  // by the flush before it. A failure of that write is kept (lostWhy_) and raised by the
  // flush, as if that write had failed.
  [[gnu::noinline]] void writeAhead();
  // The lines written so far reach the disk; when the sync fails, the closing lines it
  // covered are withdrawn (withdrawDone) and the failure is raised.
  void syncLines();
  // Turns each closing line written since the last sync that got through into one that
  // closes nothing: its unit is open again.
  void withdrawDone();
  int fd_ = -1;
  // Where the unit's last write of lines landed.
  Landed landed_;
  // The closing lines of the unit's (a gathering one's) written since its last sync that
  // got through, by their offset.
  std::vector<off_t> doneLines_;
  bool closingStands_ = false;
  off_t dueAt_ = -1;
  // A gathering unit's lines not written yet: they go out in one write before the first
  // table write they cover (flush), before the counter moves and before the unit's line
  // is let go. Should that write fail, the record changes they cover that are kept back in
  // this process are dropped (abandon), never written.
  LineBuffer pending_;
  bool lost_ = false;  // a write of the gathered lines failed: the unit writes nothing more
  std::exception_ptr lostWhy_;  // that failure, where a write ahead met it
  // Lines gathered since the last write of them went ahead to the file (writeAhead): they
  // count as not yet out, as if they still waited among the others.
  bool ahead_ = false;
  std::string path_;  // the journal's, as it was opened
  long id_ = -1;
  bool gather_ = false;
  bool letGo_ = false;
  bool images_ = false;  // keepImages()
  bool resumable_ = false;  // resumable()
  // Every record a unit changes has its numbers, dates and logicals looked at first (the
  // change writes back each one it does not make, so what is no value would stand as the
  // task's own): damage is told, nothing of that change written. A gathering unit of
  // thousands of records (the charging run, the posting) included: the look at a record
  // whose values are all in their plainest forms costs a few instructions a field.
  // The record whose values were looked at last (its table's stamp and its number).
  std::uint64_t checkedStamp_ = 0;
  long checkedRec_ = 0;
  bool open_ = false;
  // The unit counts among the open ones whose records stay locked to their end
  // (db::unitLocksBegin) from its begin until its closing line, or until it is given up.
  bool holdsLocks_ = false;
  // Ends every hold of the unit: its own and those of its closings still waiting.
  void endHold();
  // Raises the table's damage where the current record of area holds a number, date or
  // logical its field cannot: a change carries every value it did not make from the record
  // as read, so what no value is would be written back as the task's own.
  // all: the record's fields' bytes (WorkArea::fieldsBytes).
  static void refuseCarriedGarbage(const platform::db::WorkArea& area, const TableNames& t, std::string_view all);
  // The holds of closing lines written but not yet on the disk (a gathering unit's, whose
  // line the next sync covers): each ends with the sync that puts its line there.
  int closingHolds_ = 0;
  void endClosingHolds();
  // The records whose appendRecord() line waits for their bytes (store()): each its table's
  // stamp and its number, every one appended and not yet stored. A unit left before their
  // store() (its step raised: a value found damaged while a record is filled) marks each
  // deleted where its area still holds it: the journal knows only the intention, whose undo
  // passes over a filled record as another workstation's, and a close would write it half
  // filled.
  std::vector<std::pair<std::uint64_t, long>> imagesDue_;
  void dropDueAppend();
  // What this process keeps back of the unit's tables, where lines of the unit never reached
  // the journal (a unit left open before its flush).
  void dropKeptUnjournalled();
  // The record whose old contents before() journalled and whose new ones after() has not
  // yet (its table's stamp and its number): a unit left before its end (abandon, or gone
  // without done()) drops that change where its area still holds it, so that no close writes
  // a change the journal knows only the start of (the undo writes no old contents over a
  // record whose new ones were never journalled).
  std::uint64_t begunStamp_ = 0;
  long begunRec_ = 0;
  bool memoBegun_ = false;  // the change begun is of a table with memos (memoPut)
  // A unit of its own's old values of a table with memos, written but not synced yet: the
  // first write they cover syncs them (the memo's text put, or the record's own write).
  bool beforeHeld_ = false;
  void dropBegunChange();
  // The record the unit appended last (its table's stamp and its number), watched from its
  // APPEND line to the unit's end, another append, or a change journalled by its before-image:
  // its bytes as filled go on a line before each write of them (appendedFilled), so that the
  // undo tells the record as the unit left it from one another workstation changed since.
  // appendedImage_: its bytes as the unit's last line of it holds them (blank at first).
  std::uint64_t appendedStamp_ = 0;
  long appendedRec_ = 0;
  std::string appendedImage_;
  void watchAppended(const platform::db::WorkArea& area);
  void unwatchAppended();
  // A unit left before its end (abandon, or gone without done()) drops a fill of the watched
  // record that no line of it holds, so that no close writes it.
  void dropUnjournalledFill();
  bool unsynced_ = false;  // lines were written since the last sync
  mutable bool backAnnounced_ = false;  // announceOldImages() put its line on the disk
  // The names of the tables the unit wrote to, and which of them it wrote to last.
  std::vector<TableNames> tables_;
  std::size_t last_ = 0;
  // The open unit's changed tables whose names went from tables_ (by their areas' stamps),
  // and the folders of the names it made: synced before its closing line.
  std::vector<std::uint64_t> changedEarlier_;
  std::vector<std::string> folders_;
};

// A form's save of the current record of the selected area, which the caller holds locked
// (as its stamp was checked): one unit of the task, so that a save broken off anywhere (a
// kill, a write cut short by a full disk, a memo rewritten in place and cut) is undone
// whole by the next start, never left half new. A failed write is raised, the unit left
// open for that undo. event: the event-log line of the save ("A" kind), a write of the unit.
void saveInUnit(const std::string& task, const std::function<void()>& write, const std::string& event = {});

// The workstation a unit is started on, as its user reads it: the machine, the program's
// folder there and the user logged in.
std::string workstation();

}  // namespace dorvanw::journal
