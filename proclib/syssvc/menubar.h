#pragma once
// The main menu from the menu table: CREATESDIMENU builds the window's menu bar, its
// pull-downs and submenus once at start-up, and leaves pub_menutomb (per row: record
// number, enabling expression, hot letter, position code) and pub_tiltmen (the rows whose
// enabling expression is false) for the task bracket. Each command records its row in
// pub_menukod (MVVV) and runs the row's call text; a row without one shows a notice
// (MENUHIBA). Call texts and enabling expressions go only through the evaluator and its
// registry of public procedures, as texts read from a table: an enabling text may call only
// functions without effects, a call text only one of the program's menu tasks with constant
// arguments (platform/core/eval.h). A row that asks for more stays off, and the user is told
// which row of which table it is.

#include <string>

#include "platform/core/value.h"

namespace vexa2 {
class kvDialog;
}

namespace kerno {

// Builds the menu of the window (a kvDialog or kvApp held by a shared pointer) from the
// table pub_menu (directory pub_menuut); the menu is built on the platform bar when the
// window is created. Returns NIL.
platform::Value CREATESDIMENU(vexa2::kvDialog& window);
// The command text of a row, as it is shown: "{|| mvvv(" + recno + ")," + call text + "}"
// ("menuhiba()" for an empty call text). Never compiled: the menu runs a row's call text
// compiled alone.
std::string PRCKONV(const std::string& prc, const std::string& recno);
// The block the item of a menu row runs (its record number, caption and call text), as the
// menu built gives it: the task in the bracket a menu task runs in.
platform::Value rowCommand(long recno, const std::string& caption, const std::string& call);
// "1".."9" -> 1..9; any other character its code less 55 ("A" 10, "Z" 35, "a" 42).
int MINDEXVALT(const std::string& c);
// Records the id of the command that runs.
platform::Value MVVV(double id);
// The notice of a command without call text.
platform::Value MENUHIBA();
// The enabling expression of the current row, deciphered when the menu table is stored
// enciphered (pub_vankonv). This system stores it plain; an enciphered table cannot be read
// here and raises an error rather than run unreadable text.
std::string KONT(const std::string& text, bool mark = false);

// Registers MVVV and MENUHIBA for the call texts, each unless the program has registered a
// routine of that name already (the program's routines come first).
void registerMenuProcedures();

}  // namespace kerno
