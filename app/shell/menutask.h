#pragma once
// The bracket around a menu task and the event log writer, as far as the table upkeep
// uses them. Without a main window (the storage run, the tests) the menu part has nothing
// to disable or enable; the closing-allowed flag and the event log work as in the program.

#include <string>

namespace dorvanw::shell {

// MENUTILT([check]): opens a task: disables the main menu and sets kilephet to .F.
// Returns .F. (the task may start).
bool MENUTILT(bool check = true);
// MENUIR(): closes a task: re-enables the main menu and sets kilephet back to .T.
void MENUIR();
// ESEMIR(text, [kind]): appends one event to the event log esemeny (today's date, the time
// "hh:mm:ss", the kind code and the trimmed text); reselects the area that was selected
// and closes esemeny again when it opened it itself.
void ESEMIR(const std::string& text, const std::string& kind = {});

}  // namespace dorvanw::shell
