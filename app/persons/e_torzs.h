#pragma once
// Person maintenance, the main-menu task E_TORZS: the person chooser and the person form in
// turn until the chooser is left.

#include "platform/core/value.h"

namespace dorvanw::persons {

// E_TORZS(mode): the mode goes to the chooser (1 maintenance). Returns NIL.
platform::Value E_TORZS(int mode);

// After names were changed: the indexes of the invoice headers whose keys read a name (none
// in the catalogue as shipped: theirs hold numbers, dates and codes) are rebuilt, and only
// when the table can be had alone at once. Another workstation using the invoice headers
// (a payment browse, a form) is not waited for: the user is told which table's indexes
// the index repair is to rebuild. True when nothing was left to do.
bool rebuildNameIndexes();

// Registers the persons' routines for the menu texts (E_TORZS).
void registerPersonProcedures();

}  // namespace dorvanw::persons
