#pragma once
// Structure upgrade: STRUPD brings one table to a wanted structure with its records kept,
// creates a missing table, and gives a memo table that lost its memo file an empty one when
// no record points into it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/dbf.h"
#include "proclib/table/replacement.h"

namespace kerno {

class STRUMOD;

// What is wrong with the fields a table's header holds (dbf: the table file as it is named on
// the disk), "" when nothing: a caller's own knowledge of the fields a table may have.
using FieldsFault = std::function<std::string(const std::string& dbf, const std::vector<platform::db::FieldInfo>& fields)>;

// STRUPD(table path, structure, [window], [quiet], [condition], [delete index files]).
// table path: directory and name without extension. Names in the structure may carry
// trailing blanks. Result without a condition: .T. when the table was created or rebuilt,
// .F. when it was right already, could not be opened, or the rebuild failed. With a
// condition: its value when it was evaluated, .T. when it was not, .F. when the table
// could not be opened.
//
// A rebuild happens only under an exclusive open of the old table: the work table is built
// in a replacement unit's work folder inside the table's own directory (replacement.h), and
// the new .dbf/.dbt take the old names, with the index files the catalogue lists for the
// table going (the catalogue's own index for the catalogue), as one unit that holds the table
// exclusively meanwhile (so the table's name never goes missing for another workstation) and
// that a failure, or the next start after a kill, completes or undoes whole. A failure
// shows a message and returns .F. with the old files in place. A new table never replaces
// one that another workstation made meanwhile, and a table another workstation opened
// meanwhile keeps its structure until the next call (.F., no message).
// A table that does not exist yet is made without a unit (nothing is replaced): in a work
// folder, taking its name last, its files left for NewTablesTogether to put on the disk.
// Duplicate field names: the message, then ProgramEnd.
// A table that may not be used as it stands (written in another code page, its memo file
// cut short, or gone while its records point into it, its header contradicting its file)
// is left as it is, nothing of it written: the fault goes to unusableTableHandler, which
// tells it and offers the way out (a restore, after which the program ends, or setting
// aside a table that only notes owed work, which is then made anew); without one the fault
// is told; then the program ends.
// fieldsFirst: a look at the fields the existing table's header holds, told before any other
// fault of the table (see unusableTableFault).
bool STRUPD(const std::string& tablePath, const std::vector<platform::db::FieldSpec>& structure,
            STRUMOD* window = nullptr, bool quiet = false, const std::optional<std::string>& condition = std::nullopt,
            bool deleteIndexes = true, const FieldsFault& fieldsFirst = {});
// The same with the structure as an array of {name, type, length, decimals}.
bool STRUPD(const std::string& tablePath, const platform::Value& structure, STRUMOD* window = nullptr,
            bool quiet = false, const std::optional<std::string>& condition = std::nullopt, bool deleteIndexes = true);

// The check window as a table's check begins, before anything reads the table (a read may
// wait for another workstation that holds it, the window standing meanwhile): its first
// line names the table ("… ellenőrzés"), the lines of the one before are cleared. now: put
// on the screen at once; else when the window is next drawn (a wait's rounds draw it).
void showTableCheck(STRUMOD* window, const std::string& tablePath, bool now);
// The same lines put up by the caller of a table's check ahead of it (a loop over the tables
// that reads each before its check does), not drawn: the check's own showTableCheck of that
// table then finds them standing and only draws them. The status line names the table's
// check too ("… ellenőrzés..."), and the check of a sound table in the row leaves it so.
void announceTableCheck(STRUMOD* window, const std::string& tablePath);

// Why a memo file (.dbt) holds less than its header says, in a sentence without its file
// name: cut before its last block, or inside it before the end mark of the last memo; ""
// when it is whole (or cannot be read: the open that follows tells that). The start refuses
// a table so cut, and a restore an archive that brings one.
std::string memoCutShort(const std::string& dbt);

// The fault names the file and the way out; tablePath as STRUPD got it. true: the handler
// set the table aside (setTableAside), and STRUPD makes it anew; false: the program ends.
using UnusableTableHandler = std::function<bool(const std::string& tablePath, const std::string& fault)>;
UnusableTableHandler& unusableTableHandler();
// Why the memo texts of a table file (dbf) and its memo file (dbt) are not each its own
// record's: two records point at one text, or a text runs on into the block another record's
// begins in, so that a save of one overwrites the other. A sentence without the file's
// name; "" when each record's text is its own (or the files cannot be read: the open tells
// that).
std::string sharedMemoText(const std::string& dbf, const std::string& dbt);
// Why a table file's texts cannot be read as they stand: its header names another code page
// than ours (852), a sentence without the file's name; "" when it does not.
std::string foreignCodePageOf(const std::string& dbf);
// What keeps an existing table from being used as it stands (written in another code page,
// its memo file cut short, or gone while records point into it, its header contradicting
// its file): the fault naming the file and the way out, "" when nothing. hasMemo: the table
// is to have a memo file. fieldsFirst: asked of the fields of a header that reads, and its
// fault told before all of these; the one open of the table serves it and the header's
// checks.
std::string unusableTableFault(const std::string& tablePath, bool hasMemo, const FieldsFault& fieldsFirst = {});
// A table that may not be used as it stands, or is missing where it held records (fault as
// the handler takes it): told through the handler with its offer (without one, told), and
// the program ends, unless the handler set the table aside: true, its name is free for a
// new table.
bool tellUnusableTable(const std::string& tablePath, const std::string& fault);
// Moves a table's files (.dbf, and its .dbt) aside in their folder under the first free
// name "<table>_serultN", kept for whoever looks into it, so a new table can take the name:
// that name ("<table>_serultN.dbf"), or "" when they could not be moved.
std::string setTableAside(const std::string& tablePath);

// A new table made whole in a work folder of `folder` (workDbf, and workDbt unless "")
// takes its name there where none stands yet: its files reach the disk first, then its memo
// file takes its name and the table last, by a link, so a kill or a power cut leaves no table
// rather than a cut one or one without its memo file, and a table another workstation made
// meanwhile stays (false then). The folder (the names) reaches the disk with
// NewTablesTogether's, or before it returns without one. Throws FileFailedError naming
// the file and the cause when a rename, link or sync fails. With the work folder given, the
// table goes in through the descriptor of the folder it stands in, and not at all when that
// folder's name leads elsewhere now.
bool putNewTable(const std::string& workDbf, const std::string& workDbt, const std::string& targetDbf,
                 const std::string& targetDbt, const std::string& folder, const MunkaMappa* work = nullptr);

// While one lives, the names of the tables made new (by STRUPD, putNewTable) wait for
// finish() to reach the disk: each folder once at the end (the start's check of every
// table), instead of the syncs of a replacement unit for each table; without one each new
// table's folder is synced as it is made. They are made in one work folder per folder
// meanwhile.
class NewTablesTogether {
 public:
  NewTablesTogether();
  ~NewTablesTogether();
  NewTablesTogether(const NewTablesTogether&) = delete;
  NewTablesTogether& operator=(const NewTablesTogether&) = delete;
  // None when the new tables are on the disk, else the folder that was not and the cause.
  std::optional<FileFailure> finish();

 private:
  MunkaMappakEgyutt folders_;
};

}  // namespace kerno
