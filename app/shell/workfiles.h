#pragma once
// The running-copy marker and the removal of work files left by earlier runs.

#include <string>

namespace dorvanw::shell {

// F_KEZELO(file, [close]): makes the marker file (empty) when it is missing and takes an
// exclusive advisory lock on it, held for the rest of the process (the operating system
// drops it when the process ends, even after a crash). .T. when this process now holds it
// (with close set the lock is given up at once), .F. when another running copy holds it.
// A marker that cannot be created shows "Nem tudom a fájlt létrehozni! (<file>)" and ends
// the program (kerno::ProgramEnd).
bool F_KEZELO(const std::string& file, bool close = false);

// Gives up the lock F_KEZELO holds on the file (for tests and the end of the program).
void releaseRunningMarker(const std::string& file);

// WORK_TOROL(): removes the work files of this process's scratch directory ("Wrk*.*",
// "Work*.*", "wmun*.*", "*.tmp", "qqq*.*", "box*.*", "xml*.*"). Work files live only there,
// so the masks never reach the settings, the markers or the error logs of the program
// directory. Files that cannot be removed are passed over.
void WORK_TOROL();

}  // namespace dorvanw::shell
