#pragma once
// The notes for the workstations whose task another one undid ("visszavont.txt" in the
// journal's folder): a line for each (the workstation it is for, the task, when it was
// started, who undid it when, the numbers missing since, and what it was doing after
// kNoteWhat), told and taken out at that workstation's next start.

#include <functional>
#include <string>
#include <vector>

namespace dorvanw::journal {

std::string undoneNotesPath();
// What the undone unit was doing (the persons, invoices and payments it named) begins its
// field of a note so: no number does.
inline constexpr const char* kNoteWhat = "=";
// A unit the other workstation left as it stands (a record of it changed by a third one since)
// has a field with the records that held it, after kNoteLeft, in place of what it was doing.
inline constexpr const char* kNoteLeft = "!";
// A unit the other workstation undid but for some of its steps (a record of each changed by a
// third one since) has a field with the records of the steps that stand, after kNoteKept.
inline constexpr const char* kNoteKept = "+";
// What the clerk reads of a unit left as it stands: what holds and what to do.
inline constexpr const char* kLeftAsItStands =
    "A művelet lépései az összesítőkkel együtt úgy maradtak, ahogy a megszakadás és a másik munkahely "
    "változtatása hagyta, ezért a műveletet ne ismételje meg! Ellenőrizze a megnevezett tételeket, és csak "
    "azt javítsa, ami nem úgy áll, ahogy kell.";
// What stands of an undone unit of the two tasks nobody repeats by hand, in the undo's box and
// in the note its clerk reads: a posting's closed batches, finished by its own menu item; the
// reading of older debits, done again by the next billing task.
inline constexpr const char* kPostingBatchesStand =
    "A beépítés már lezárt kötegei megmaradtak; a beépítést a \"Visszaigazolt terhelések beépítése\" menüpont "
    "fejezi be.";
inline constexpr const char* kReadingDoneAgain =
    "A csoportos beszedések nyilvántartását a következő számlázási feladat magától elkészíti, ezt nem kell "
    "megismételni.";
// The lines of the notes file, read and rewritten under its lock by change (which gets the
// lines and keeps those to stay). A note that cannot be written loses only the note: 0, or
// the errno of what kept the notes from being read or written.
int withUndoneNotes(const std::function<void(std::vector<std::string>&)>& change);

// The unit a note is of (the offset of its opening line in the journal) begins its last
// field so. The note is written and synced before the unit's closing line, so that an undo
// broken off at any point after that line still leaves the clerk told; until the line
// stands (a unit still open, its undo broken off before it or left to a later one), nothing
// of the unit is undone, and its note is not told.
inline constexpr const char* kNoteUnit = "#";
// A unit's note put in place of any earlier one of the same unit (an undo of it broken off
// before its closing line, done again), made safe on the disk.
void putUndoneNote(const std::string& line);
// The notes taken out once told (each line as it was read or written).
void forgetUndoneNotes(const std::vector<std::string>& lines);
// The notes for this workstation that may be told now, each as its line and its fields;
// err as withUndoneNotes gives it (a planted non-file raised as the start tells it).
struct UndoneNote {
  std::string line;
  std::vector<std::string> f;
};
std::vector<UndoneNote> undoneNotesHere(int& err);
// What the user reads where the notes cannot be read (they stay as they stand).
std::string unreadNotesText(int err);
// What the user of this workstation reads of its tasks another workstation undid or left
// (the notes' fields); "" when there are none.
std::string undoneElsewhereTextOf(const std::vector<std::vector<std::string>>& mine);
// The same for every note of this workstation that may be told now, the notes taken out
// (each told once); "" when there are none.
std::string undoneElsewhereText();

}  // namespace dorvanw::journal
