#pragma once
// The program's start: MAIN runs once on the GUI thread and does everything before the
// user can choose the first menu item (the run's public settings, the INI file, the
// data-version guard, the main window, the tables brought to their structure, the owner's
// settings, the main menu, the entry in the event log), then hands control to the event
// loop until the main window has accepted a close.

#include <string>

namespace dorvanw::shell {

// The internal data version and the version text made of it ("/v20m").
inline constexpr int kDataVersion = 20;

// The start-up steps up to the enabling of the menu, with baseDir (ending with "/") as the
// program's start directory (INI file, markers). Throws StartupError with the message the
// start stopped with (a second copy, data of a newer version, an unusable INI file), or
// kerno::ProgramEnd when a library routine ended the program after its own message.
void startUp(const std::string& baseDir);

// The end of a run: the main window destroyed, the running-copy marker given up, the
// splash gone, the tables closed.
void shutDown();

// What giving up a wait for another workstation does before the process ends: "KILÉPÉS"
// in the event log, the single-copy marker let go. MAIN adds it once.
void endOnGiveUp();

// MAIN(): the whole run in the current directory: startUp, the event loop, shutDown. The
// exit code: 0 after a regular exit, not 0 when the start stopped (its message shown).
int MAIN();

// APPSYS(): does nothing; no window exists before the main window.
void APPSYS();

// Declares the public settings of the run with their declaration values, before the INI
// file is read.
void declareRunSettings();

}  // namespace dorvanw::shell
