#pragma once
// EMBER_VAL, the person chooser, as far as the code lookups and the enrolment forms use it:
// a pick list of the persons of atorzs (by name), the current person preselected. The
// chooser with its buttons and search comes with the persons' screens.

#include <string>

namespace dorvanw::persons {

// EMBER_VAL(mode, mszsz): 0 when the list is left without a choice; otherwise 1, the chosen
// person's KOD in mszsz and atorzs selected on that person (its order and record kept for
// the next call). atorzs is opened when no area holds it.
int EMBER_VAL(int mode, std::string& mszsz);

}  // namespace dorvanw::persons
