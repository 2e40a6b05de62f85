#pragma once
// The protected-task lock: a task that must run alone on the shared data (charging run,
// invoicing, bank hand-over, reindexing, backup, ...) holds the record lock of record 1
// of the table vedo for as long as it runs. Closing the task's work areas releases it.

#include <string>

namespace dorvanw::upkeep {

// The message of a refused lock.
inline constexpr const char* kVedoBusyText =
    "Egy másik felhasználó védett feladaton dolgozik!\r\rPróbálja meg kicsit később!";

// The message of a refused lock as it is shown: it names the workstation, its user and the
// task that hold the lock where that can be known (the register of holders), else
// kVedoBusyText. vedo selected, its lock refused.
std::string protectedTaskBusyText();
// The lock was had in the selected area (vedo): marked, so that a refused one names this
// workstation.
void protectedTaskTaken();

// VEDO(): opens vedo in the lowest free work area (shared, alias VEDO) and locks its
// record 1 (the end-of-file position of the empty table) with one retry. .T.: locked, the
// area selected; .F.: the message has been shown and confirmed, vedo is open but not
// locked. Never unlocks or closes vedo.
bool VEDO();

// Gives the protected-task lock back where this run holds it: vedo closed, the selected
// area kept.
void releaseProtectedTask();

// Whether another workstation holds the protected-task lock now (one try, nothing said):
// a task of this run that holds it, or has its table open, makes it false.
bool protectedTaskElsewhere();

}  // namespace dorvanw::upkeep
