#pragma once
// EMBER_VAL, the one place where a task lets the user pick a person who eats: the person
// chooser (DOLGVAL) over atorzs, in maintenance mode (1) with the person task's actions or in
// choice mode (2) for the tasks that need a person.

#include <string>

namespace dorvanw::persons {

// EMBER_VAL(mode, mszsz): the action the chooser ended with (0 leave, 1 add, 2 delete, 3
// modify or choose, 9 add a group). atorzs (opened when no area holds it) is selected on the
// person under the cursor, whose code is in mszsz, and the next call reopens on that person
// in the index order last chosen (pub_dolg, pub_indsor).
int EMBER_VAL(int mode, std::string& mszsz);

}  // namespace dorvanw::persons
