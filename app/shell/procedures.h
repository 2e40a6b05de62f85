#pragma once
// The routines the call texts and enabling expressions of the menu table may reach by
// name: the evaluator calls nothing it does not find in its registry.

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace dorvanw::shell {

// Registers the program's routines for evaluated texts (the shell's own; every subsystem
// adds its entry procedures here as it is built).
void registerProgramProcedures();

// The names of the routines a text calls (identifiers followed by "("), upper-cased, in
// order of appearance, each once; names inside quoted texts are not calls.
std::vector<std::string> calledNames(const std::string& text);

// Every routine the menu table (pub_menu in pub_menuut) calls that the program does not
// have (an entry whose task is not built yet) is registered as a routine that raises the
// error "unknown procedure" through the program's error handler when chosen, so the menu is
// built and the rest of it works. The names registered so.
std::vector<std::string> registerMissingMenuProcedures();

// Raises the error of a routine the program does not have through the error handler in
// force; NIL when the handler lets the program go on.
platform::Value raiseUnknownProcedure(const std::string& name);

// Evaluates a call of a library tool reached by name (a code-table editor, a list store, a
// table viewer): the tool's result, or the unknown-procedure error when the program does
// not have it.
platform::Value callByName(const std::string& name, const std::string& arguments = {});

}  // namespace dorvanw::shell
