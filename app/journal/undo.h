#pragma once
// The undo of the units of billing tasks whose process died, or that a failed write made
// give up (journalunit.h), and what the user is told of it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class RuntimeError;
}

namespace dorvanw::journal {

// Undoes every unit whose process died: fields from their before-images, sum fields by the
// inverse of the change where it reached the record, appended records deleted, the invoice
// number given back unless a later one was taken (else "Kimaradt számlaszám (n)" goes to
// the event log); a step whose record another workstation changed since is left whole, told.
// Its changes are on the disk before a unit is closed; a failed sync leaves the unit
// (unitsHeldUp). True when a unit was undone or left so.
bool undoBrokenUnits();
// Whether the journal holds a unit whose process died, without changing the journal: a
// task that may yet refuse its input looks before it undoes anything.
bool brokenUnits();
// What the user reads of the units the last undoBrokenUnits took back (and first of those it
// had to leave, unitsHeldUp): each task by its menu item, when and on which workstation it
// was started, what to do, and that the event log ("Visszavonva: <task>") keeps it.
std::string undoneText();
// Tells the user that the steps of a broken-off operation were undone (undoneText), then
// undoneTold.
void tellUndone();
// What the clerk here is to read of a unit undone or left is on the disk (a note) before its
// closing line, told at her next start unless this process tells it: once she has read its
// box (tellUndone, a failure's box that says it, at the latest when the task is over), the
// notes of this workstation's units its undos wrote are taken out.
void undoneTold();
// Those notes of the units the last undoBrokenUnits wrote, taken out of what undoneTold takes
// out, for a caller that tells them later (forgetUndoneNotes once it has).
std::vector<std::string> takeOwnNotes();
// The notes of this workstation that may be told, told in the undo's words (undoneText) where
// an undo here wrote them and its box was never read, else as another workstation's
// (undoneElsewhereText), then taken out.
void tellNotesHere();
// Whether the last undoBrokenUnits left a unit as it stands, as a table it wrote to could
// not be opened (nothing of it is undone) or the undo's changes could not be made safe on
// the disk: undoneText says which table held it up and that nothing is to be done again
// yet; a later undo (after a failed sync, the next start's) takes it.
bool unitsHeldUp();
// Whether the last undoBrokenUnits took back a unit of another task than this one.
bool undoneOtherThan(const std::string& task);
// undoBrokenUnits at the start of a billing task, telling the user when it undid something.
bool recoverBrokenUnits();
// At the program's start: recoverBrokenUnits, the notes of this workstation's tasks
// another one undid (undonenotes.h), and where a charging run was broken off, who
// started it when, who undid its broken-off step, and that "Terhelés véglegesítése"
// finishes it.
void recoverAtStart();

// A write or sync of a file that failed (a full disk, an I/O error, a refused permission),
// as the table engine and the journal raise it: the file and the cause.
struct FailedWrite {
  std::string file;
  int osCode = 0;  // the Windows-style code of the cause (platform::os)
};
std::optional<FailedWrite> failedWrite(const platform::RuntimeError& e);
// What the user reads of it, in the one describer's words (kerno::failureForUser): what
// stopped, the file and the cause, what holds of the work, and "Teendő: " the remedy of the
// cause followed by again ("indítsa újra a menüpontot").
std::string failedWriteText(const std::string& step, const FailedWrite& f, const std::string& work,
                            const std::string& again);
// After a failed write of a billing task whose units were given up (abandon, or their
// objects gone): every work area is closed, what it still held going to the files where
// they take it (each change already in the journal), and the broken units undone at once.
// False when the undo could not finish either (a unit left whole, unitsHeldUp, among
// others): the next billing task or start finishes it.
bool undoAfterFailedWrite();

// The journal lines the undo has looked at in this process to judge which steps of a unit
// another workstation's change keeps and which totals' changes never reached their records
// (a batch of many steps is judged in the time of its lines: tests count them).
std::uint64_t stepLinesJudged();

}  // namespace dorvanw::journal
