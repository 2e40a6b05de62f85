#pragma once
// Opening tables by name: NYIT finds the table's directory from the directory settings,
// its index files in the index catalogue, and opens it with INXNYIT, which waits while
// another workstation holds the file and attaches the index files.
//
// Paths: a directory setting is a prefix ending with "/" (or "\"), "" for the current
// directory. Table names are upper-cased, the directory part never; every file is found
// without regard to case.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/dbf.h"
#include "platform/sys/path.h"
#include "proclib/syssvc/error_sys.h"

namespace kerno {

// At most this many index files per table.
inline constexpr int kMaxIndexFiles = 15;

// The directory of a table by its name (trimmed, upper-cased, compared exactly): pub_ntx
// -> pub_ntxut, pub_menu -> pub_menuut, pub_lista / pub_glista -> pub_listaut, any other
// name -> pub_ut.
std::string tableDirectory(const std::string& table);

// NYIT(area, table, [exclusive], [alias], [read-only]). area: a number (0: the lowest free
// work area) or the alias of an open work area. Returns .T. when the table is open and
// selected with every index file of its catalogue rows attached in ascending order of
// their names (the first controlling), standing at its top. .F. when an index file is
// missing: the message has been shown, every work area closed and area 1 selected.
// A missing table or more than 15 index files: the message, then ProgramEnd is thrown.
bool NYIT(const platform::Value& area, const std::string& table, std::optional<bool> exclusive = std::nullopt,
          const std::optional<std::string>& alias = std::nullopt, std::optional<bool> readOnly = std::nullopt);

// NYIT for a table wanted alone for a moment: opened exclusively in the lowest free work
// area at the first try, with its index files. False, with nothing opened and nothing said,
// while another workstation (or another area of this one) has it open, or when the table
// is damaged (the shared open the caller tries next reports it); the other failures as
// NYIT.
bool NYIT_ALONE(const std::string& table, const std::optional<std::string>& alias = std::nullopt);

// INXNYIT(table path, index list, exclusive, [alias], [read-only]): opens the table in the
// selected area, waiting without limit while another workstation holds it, and attaches
// the comma-separated index paths (the first 15). .F. when the table or an index file is
// missing, or the table cannot be opened for another reason (message shown, every area
// closed, area 1 selected).
bool INXNYIT(const std::string& file, const std::string& indexList, bool exclusive,
             const std::optional<std::string>& alias = std::nullopt, bool readOnly = false);

// The program's word on the fields of a table just opened by name (NYIT, NYIT_ALONE,
// INXNYIT): why they are no layout that table ever had (a width or decimals changed from
// outside, read as they stand every later field would be shifted), "" when they are or the
// program knows no such table. Such an open fails as a damaged table's does (the open's
// line, then the describer's, the task ended); nothing of the table stays open. Unset: no
// check.
using FieldsCheck = std::function<std::string(const std::string& tablePath, const std::vector<platform::db::FieldSpec>& fields)>;
FieldsCheck& fieldsOfTable();

// The program's word on an index's key as the catalogue gives it (the index file's name
// without folder or extension, the catalogue's key): why it is not the key the program's
// installation gives that index (a byte of the catalogue changed, another program's write),
// "" when it is or the program knows no such index. An open that finds an index off its
// catalogue key refuses, where the catalogue's own key is so, as the catalogue's damage,
// rather than build the index on it. Unset: no check.
using CatalogueKeyCheck = std::function<std::string(const std::string& index, const std::string& key)>;
CatalogueKeyCheck& catalogueKeys();
// The same asked for an index file (its path, with or without folder and extension) as a
// builder is about to build it on the catalogue's key: why the catalogue is damaged so (the
// index and both keys named), "" when it is not or no check is set. Every builder of the
// catalogue's indexes (an open, the index check, the reindex) asks it, so none builds an
// index on a foreign key.
std::string foreignCatalogueKey(const std::string& indexFile, const std::string& key);
// That fault as the catalogue file's damage (the error a refused open of it gives).
platform::ErrorObject catalogueKeyDamage(const std::string& fault);

// The program's word on the tables whose every value it counts on as it reads them (the
// parameters' counters and last charged days, the seller's data on every invoice): true for
// such a table's path. An open by name of one refuses it as a damaged table (as above) when
// a value of one of its records is none its field can hold (a number that is no number, a
// date no date): its leading digits would give an invoice number given already, or charge
// days charged before. Unset: none.
using ValuesRelied = std::function<bool(const std::string& tablePath)>;
ValuesRelied& valuesRelied();

// Every open by name (NYIT, NYIT_ALONE, INXNYIT) refuses, as a damaged table, a file that
// holds whole records past its header's count that no append on its way or taken back
// explains (DbfFile::pastCountFault): the count was lowered, and the next record appended
// would go over one the program cannot see. Except while one of these lives: the undo of a
// journal unit, whose own appends cut before their count reached the header stand there.
// The undo takes back only records that are the unit's (WorkArea::cutPastCount); any other
// left there is refused by the next open outside it.
class JournalUndoOpens {
 public:
  JournalUndoOpens();
  ~JournalUndoOpens();
  JournalUndoOpens(const JournalUndoOpens&) = delete;
  JournalUndoOpens& operator=(const JournalUndoOpens&) = delete;
};

// For an open whose failure must leave the rest of the run as it is (the undo of a broken
// unit inside a running task): while one lives, NYIT, NYIT_ALONE and INXNYIT show nothing
// of a missing table or index file or a table that cannot be opened, end nothing and close
// no area but the one the failed open took; they return false, and why() keeps what the
// message would have said. Errors the table engine raises while opening still reach the
// caller.
// What the opens made while one lives are for, as a wait for a table held elsewhere names
// it: "<work> csak egyedül dolgozhat a táblával" (none: "ez a feladat").
class WaitingWork {
 public:
  explicit WaitingWork(std::string work);
  ~WaitingWork();
  WaitingWork(const WaitingWork&) = delete;
  WaitingWork& operator=(const WaitingWork&) = delete;
  static std::string current();

 private:
  std::string previous_;
};

// A task the clerk started from the menu: while one runs (a TaskRuns lives), an open that
// failed and said so in its box (the table or an index file missing or refused, a damaged
// table) ends the task there, as the box says ("a feladat nem indult el"), instead of letting
// it go on with its tables closed: TaskEndedByOpen is thrown, and the menu's command takes it,
// closes every area still open (the task's own scopes closed theirs on the way) and ends the
// task through taskEndedByOpen(). Not under a QuietOpen, whose caller tells the failure itself.
struct TaskEndedByOpen {};
class TaskRuns {
 public:
  TaskRuns();
  ~TaskRuns();
  TaskRuns(const TaskRuns&) = delete;
  TaskRuns& operator=(const TaskRuns&) = delete;
  // Which task run of this thread runs now: a number of its own for every task the menu
  // started (0 while none runs), so that what a task did before a failure can be told apart
  // from what an earlier one did.
  static unsigned long current();
};
// What ends a task that an open ended (the program's bracket of a menu task); empty: nothing
// more than the closed areas.
std::function<void()>& taskEndedByOpen();

// The table open in the selected area, which the task will pack after its deletions, looked
// at whole before the task's first write with the look the pack itself takes
// (WorkArea::keptValueFault): a record it keeps holding a value its field cannot hold, which
// the pack would move into the new table as the table's own, is the table's damage, refused
// as an open's (the open's line, then the describer's with the restore; nothing of the table
// stays open, a menu task ended); false then.
bool keptValuesAccepted();

// A table whose file is not found because a folder stands under its name: told as the
// folder in the file's place (the open's line, then the describer's), and the program ends;
// returns when no folder stands there.
void endAtFolderInTablesPlace(const std::string& tablePath);

class QuietOpen {
 public:
  // showNotes: what an open tells that is no failure (an index it built again) is still
  // shown, for a caller that tells only the failure itself.
  explicit QuietOpen(bool showNotes = false);
  ~QuietOpen();
  QuietOpen(const QuietOpen&) = delete;
  QuietOpen& operator=(const QuietOpen&) = delete;
  const std::string& why() const { return why_; }
  // What stopped the last open, for a caller that tells it in its own words: the file and
  // the cause (nullopt while no open failed).
  const std::optional<FileFailure>& failure() const { return failure_; }
  // The whole text the last open that failed would have shown (its line, then the
  // describer's), for a caller that tells it as it is ("" while none failed so).
  const std::string& told() const { return told_; }

 private:
  std::string why_;
  std::optional<FileFailure> failure_;
  std::string told_;
  std::string* outer_;
  std::optional<FileFailure>* outerFailure_;
  std::string* outerTold_;
  bool outerShowsNotes_;
};

// For a task that opens many tables in a row: while one lives, the index catalogue the
// opens read their index files from stays open between them (shared, read-only, in the
// table layer's own work area), instead of being opened and closed for every table. What
// it lists is read afresh at every open all the same. Closed when the outermost one ends
// (the selected area stays as it is). The folders' listings the opens read to find names
// without regard to case are kept meanwhile as well (see path::KeptListings).
class CatalogueKept {
 public:
  CatalogueKept();
  ~CatalogueKept();
  CatalogueKept(const CatalogueKept&) = delete;
  CatalogueKept& operator=(const CatalogueKept&) = delete;

 private:
  platform::path::KeptListings listings_;
};

}  // namespace kerno
