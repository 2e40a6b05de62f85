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
// The lines of the notes file, read and rewritten under its lock by change (which gets the
// lines and keeps those to stay). A note that cannot be written loses only the note: 0, or
// the errno of what kept the notes from being read or written.
int withUndoneNotes(const std::function<void(std::vector<std::string>&)>& change);
// What the user of this workstation reads of its tasks another workstation undid since it
// last started (each once: the notes are taken out); "" when there are none.
std::string undoneElsewhereText();

}  // namespace dorvanw::journal
