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

// The refusal of a task for a person marked invalid ("Érvénytelen (*):", a person who left,
// died, or was deleted while her orders stayed): what is refused and why, the detail the task
// knows (what she is still owed), and, where the task still has work for her (todo: what to
// do here once the mark is off, and when: empty for always), how to do it and mark her again.
std::string markedInvalidText(const std::string& name, const std::string& refused, const std::string& detail = {},
                              const std::string& todo = {}, const std::string& when = {});

}  // namespace dorvanw::persons
