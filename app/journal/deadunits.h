#pragma once
// Before this process takes a lock on a shared table (a record's or the table's), every unit
// of the billing journal whose process died is undone: whichever workstation comes first to
// what such a unit wrote finds its holder gone (the lock of its opening line free) and undoes
// it then, not only at the next start, so that nobody builds on an unfinished change. A unit
// whose process lives keeps the records it wrote locked to its closing line
// (db::unitLocksBegin), and one being undone elsewhere is waited for (kUndoGuard).
//
// The look costs a stat of the journal where nothing changed in it since the last lock (and a
// read of its first bytes where it grew by nothing but this process's own lines: a line
// another process turned where it stands draws the header's token anew), and a lock test for
// each unit another process has open; the lines written since are read on from where the
// last look stopped, never the whole journal again.

#include <string>
#include <vector>

namespace platform::db {
class WorkArea;
}

namespace dorvanw::journal {

// The engine's hook (db::beforeLockHook): the dead units undone, their tables opened in a
// workspace of their own, so that the areas of the task that locks keep their positions,
// locks and changes.
void undoDeadUnitsBeforeLock(const platform::db::WorkArea& area);

// While an undo of dead units runs in this process (undoBrokenUnits, wherever it was called
// from): its own locks and opens take what they wait for, never look for dead units again.
class UndoRunsHere {
 public:
  UndoRunsHere();
  ~UndoRunsHere();
  UndoRunsHere(const UndoRunsHere&) = delete;
  UndoRunsHere& operator=(const UndoRunsHere&) = delete;

 private:
  bool was_;
};

// What such undos left to tell, taken: the box waits for the next billing task's start
// (recoverBrokenUnits), as a box shown while a lock is taken would keep the task's other
// locks from every workstation while it stands. "" when nothing.
// notes: the lines of this workstation's notes those undos wrote, to go once the text is told.
std::string takeUndoneBeforeLocks(std::vector<std::string>* notes = nullptr);

// How many times the dead units were looked for in the journal's lines (a read of what it
// grew by, or of all of it): tests count them.
long& deadUnitLooks();

}  // namespace dorvanw::journal
