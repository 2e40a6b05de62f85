#pragma once
// The pack that follows a unit of the journal which deleted records (a group's deletion, the
// clean-up of old orders): the unit stands once it is done, and the pack only takes away
// what it deleted, each table whole (a pack replaces its table in one step). A pack that
// fails changes no row, so it is told as such and the task goes on: never as a failure of
// the work, which stands.
//
// The pack writes back every byte of the records it keeps, those the task left alone too, and
// refuses a table holding a value its field cannot hold; by then the task's work is written.
// So each task looks at every table it will pack before its first write (lookBeforePack), and
// a pack after deletions is only made of a table looked at so within the same task.

#include <string>

namespace dorvanw {

// The table open and selected, which the task will pack after its deletions, looked at whole
// before the task's first write: a record it keeps holding a value its field cannot hold is
// told as the table's damage with the restore, nothing of the task written (the open's
// refusal: every area closed, a menu task ended there); false then. True: packStanding may
// pack it within this task. A table looked at already within this task is not read again.
bool lookBeforePack();

// Packs the table open exclusively in the selected area, and closes it. A failure of a file is told in
// the describer's words: the file and the cause, that `work` (the clerk's name of the task)
// stands, that the deleted records stay in the table until a pack takes them, and what to
// do; false then. Any other error passes on. A table the task did not look at before its
// first write (lookBeforePack) is the program's own fault: std::logic_error.
bool packStanding(const std::string& work);

}  // namespace dorvanw
