#pragma once
// Person maintenance, the main-menu task E_TORZS: the person chooser and the person form in
// turn until the chooser is left.

#include "platform/core/value.h"

namespace dorvanw::persons {

// E_TORZS(mode): the mode goes to the chooser (1 maintenance). Returns NIL.
platform::Value E_TORZS(int mode);

// Registers the persons' routines for the menu texts (E_TORZS).
void registerPersonProcedures();

}  // namespace dorvanw::persons
