#pragma once
// Work a unit's closing line carries, due once the line is on the disk: the undo's own
// event-log line ("Visszavonva: ...", "Meghagyva: ...", on its DROP line), the removal of
// the earlier file a hand-over kept aside until its end (on its DONE line). The line holds
// the work after the mark kDueMark; its writer does the work at once, and where that is
// broken off (a kill, a power cut, a failed write) whoever undoes the journal's broken units
// next does it. Doing the work again changes nothing (the event line is written only where
// the log holds none of it past the count it had when the line was promised), and the mark,
// turned to kMetMark where it stands, says it is done. A journal whose closing line still
// owes its work is not emptied (anythingOpen). An older build reads such a line as the
// closing line it is, and at worst loses the work, as it did before.

#include <sys/types.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error.h"
#include "proclib/syssvc/error_sys.h"

namespace dorvanw::journal {

struct Unit;

inline constexpr std::string_view kDueMark = "DUE";
inline constexpr std::string_view kMetMark = "MET";

// The fields a closing line ends with for its work (each escaped), the mark first, no tab
// before it.
std::string dueFields(const std::vector<std::string>& work);
// Where the mark stands in a closing line's text, npos where it owes nothing.
std::size_t dueMarkIn(std::string_view line);

// The event-log line of now of kind and text, as its work: with the log's count of records
// of this moment, past which the line is looked for before it is written.
std::vector<std::string> dueEvent(const std::string& kind, const std::string& text);
// The removal of the file a line names (journalName, journalNameIn) where it is still the
// very file of identity (fileIdentity).
std::vector<std::string> dueRemoval(const std::string& name, const std::string& identity);

// The records of the log the work of one undo's lines found or wrote (two units undone in
// the same second by the same task have lines of the same words, each its own).
using DueClaims = std::set<long>;
// Does the work of the closing line whose mark stands at offset at of the journal, then
// turns the mark. A failure of the work is raised, the mark left as it was for the next undo.
void settleDue(off_t at, const std::vector<std::string>& work, DueClaims& claims);
// The owed work that could not be done, for the clerk: every failure, each of its own work
// (the work stays owed, and keeps the journal from being emptied, until a later undo does it).
struct OwedWork {
  struct Failed {
    off_t at = -1;  // its closing line's mark (two lines may owe work of the same words)
    std::vector<std::string> work;
    platform::ErrorObject error;
  };
  std::vector<Failed> events;    // undos' event lines (dueEvent)
  std::vector<Failed> removals;  // earlier files' second names (dueRemoval)
  std::vector<Failed> leftovers;  // replacements' work folders left after their end (leftWorkFolder)
  // The failure e of the work of the closing line whose mark stands at offset at, kept once.
  void failed(off_t at, const std::vector<std::string>& work, const platform::ErrorObject& e);
  bool any() const { return !events.empty() || !removals.empty() || !leftovers.empty(); }
};
// settleDue for every closed unit of the journal whose closing line owes work, in the order
// those lines were written; one that fails stays due, and is in what is returned.
OwedWork settleAllDue(const std::map<long, Unit>& units, DueClaims& claims);
// What the clerk reads of owed work that could not be done, through the describer, a
// paragraph for each kind naming every failure of it (its file and cause; a long list ends
// with how many more), that the work the line closed stands all the same, and that the
// program does it once it can; "" where nothing failed.
std::string owedWorkText(const OwedWork& owed);
// Owed work is told once a start until it is done, by whichever writer or undo meets it
// first: owedWorkText of what owed holds that was not told yet in this start, now told.
std::string owedWorkToTell(const OwedWork& owed);
// A new start: what is still owed is told once again.
void newStartForOwedWork();
// A replacement of files (the restore, the take-over) whose files are all in but whose work
// folder stays, with the old files, for the next start (its list would not go: failure):
// what the clerk reads of it beside the task's own closing words (owedWorkToTell). task:
// the task as the sentence's subject, its article with it ("A visszatöltés").
std::string leftWorkFolder(const std::string& task, const kerno::FileFailure& failure);
// The writer of a closing line that owes work does it at once (settleDue): "" where it was
// done, else what the clerk reads of it beside the task's own closing words (owedWorkToTell:
// the work stands, the program does it at the next start).
std::string settleAtOnce(off_t at, const std::vector<std::string>& work);

}  // namespace dorvanw::journal
