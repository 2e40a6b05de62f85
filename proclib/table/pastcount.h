#pragma once
// Records a table's file holds past its header's count (a count lowered by damage): no read
// sees them, a pack would cut them off and the next append writes over them. Told when the
// program holds the table alone (the start's index check, the reindex), where no append of
// another workstation can be standing there; nothing is changed on a guess.

#include <string>

namespace kerno {

// What the user reads of the records past the count of the table file: the table, its
// count, how many stand past it, and what to do; "" when there are none (or the file
// cannot be read: its open reports that).
std::string szamonTuliRekordok(const std::string& dbfFile);

}  // namespace kerno
