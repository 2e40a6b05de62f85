#pragma once
// A long billing task (the charging run, the posting of a bank return) holds the tables it
// writes with their file locks, kept, for a batch of its steps: the steps' own commits and
// unlocks then let go of nothing, their writes stay in this process and reach the files
// together when the batch lets the tables go, after the journal lines that cover them
// have gone out. No other workstation waits on a half-written batch, and none is shut out
// for long: a batch is short.

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <span>
#include <string>

namespace dorvanw::journal {
class JournalUnit;
}

namespace dorvanw::charging {

using TableAliases = std::span<const char* const>;

// The aliases with the task's own event log after them ("ESEMENY"), for a batch whose last
// unit holds the log with its tables (holdAlso).
template <std::size_t N>
constexpr std::array<const char*, N + 1> withEventLog(const char* const (&aliases)[N]) {
  std::array<const char*, N + 1> all{};
  std::copy(std::begin(aliases), std::end(aliases), all.begin());
  all.back() = "ESEMENY";
  return all;
}

// One try at the file lock of each open table of the aliases, waiting for none: a
// workstation holding one of them may be waiting for another, and the task must not wait
// while it holds the rest. When one cannot be had, those taken are let go again (those
// held before stay so) and false comes back; otherwise every table keeps its lock.
// Their marks of changes in flight are set at once before the batch's first change, and
// with them the marks of records past the count of the tables appended (held or not: one
// the task has alone, the event log of its closing line), so that none waits for the disk
// alone at its first append.
bool holdTables(TableAliases aliases, TableAliases appended = {});
// One try at the file lock of the open table of the alias, kept as holdTables keeps it, for
// a table a batch's last unit writes once at its end (the task's own event log): its writes
// stay back until the batch lets its tables go, after the lines that cover them. Its mark
// is set by its first write there, as by a write without the hold. False (nothing held)
// when the table is not open or another workstation holds it.
bool holdAlso(const char* alias);
// The bytes of records the tables keep back from the files.
std::size_t keptBytes(TableAliases aliases);
// Ends the keep and lets each table go: what it kept back goes to the files.
void releaseTables(TableAliases aliases);
// What the tables wrote reaches the disk (a sync that fails is raised as a failed write).
void syncTables(TableAliases aliases);

// A task of a few hundred records (a person's modify) written as one gathering unit of the
// journal (begun for task and forWhom, as JournalUnit::begin) over the tables of the
// aliases held (holdTables; one try: a table another workstation holds a record of leaves
// the unit to write record by record): its lines reach the disk together before the
// tables' writes, the tables' writes together before the closing line, and the tables
// stay held until that line is on the disk. Broken off anywhere (a failed or short write,
// a failed sync, a full disk, a kill) the unit is given up, what the tables kept back
// dropped, and what reached the files is undone whole by the next billing task or start;
// the failure is raised.
void writeHeldInUnit(const std::string& task, const std::string& forWhom, TableAliases aliases,
                     const std::function<void(journal::JournalUnit&)>& write);

}  // namespace dorvanw::charging
