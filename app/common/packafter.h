#pragma once
// The pack that follows a unit of the journal which deleted records (a group's deletion, the
// clean-up of old orders): the unit stands once it is done, and the pack only takes away
// what it deleted, each table whole (a pack replaces its table in one step). A pack that
// fails changes no row, so it is told as such and the task goes on: never as a failure of
// the work, which stands.

#include <string>

namespace dorvanw {

// Packs the table open exclusively in the selected area, and closes it. A failure of a file is told in
// the describer's words: the file and the cause, that `work` (the clerk's name of the task)
// stands, that the deleted records stay in the table until a pack takes them, and what to
// do; false then. Any other error passes on.
bool packStanding(const std::string& work);

}  // namespace dorvanw
