#pragma once
// The bracket around a menu task. While a task runs the whole main menu is disabled and
// the main window may not close (kilephet .F.); when it ends the menu is enabled again
// item by item by the enabling expressions of the menu table, closing is allowed, and the
// pull-down of the item chosen last drops down again. Without a main window (the storage
// run, the tests) there is no menu to switch; the flags and lists work as in the program.

#include <optional>
#include <string>
#include <vector>

#include "app/shell/eventlog.h"  // the event log writers, which tasks use with the bracket

namespace dorvanw::shell {

// MENUTILT([check]): opens a task: lifts the disables of the last enabling, disables every
// item, sets kilephet to .F. and the invoicing year ctargyev to today's year. Returns .T.
// when the task must not start (never here: TILTVIZSG always allows), else .F.
bool MENUTILT(bool check = true);
// MENUIR(): closes a task: evaluates every enabling expression again (pub_tiltmen), enables
// the menu, disables the refused items, drops down the pull-down of the item chosen last
// (pub_menukod), clears the status message and sets kilephet back to .T.
void MENUIR();
// TILTVIZSG(): .T. when ordinary tasks may start; no exclusive state exists: always .T.
bool TILTVIZSG();
// TILTBE([a], [b]) and TILTKI(): enter and leave the exclusive state; here only .T.
bool TILTBE(std::optional<bool> a = std::nullopt, std::optional<bool> b = std::nullopt);
bool TILTKI();

// The tasks a menu row's call text may start (the installation's menu rows' own).
const std::vector<std::string>& menuTasks();
// Registers the bracket's routines for evaluated texts, and allows menuTasks() as menu rows'
// actions.
void registerMenuTaskProcedures();

}  // namespace dorvanw::shell
