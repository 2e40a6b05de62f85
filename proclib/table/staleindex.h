#pragma once
// Indexes that a writer killed half way through a change left out of step with their table
// (the table's in-flight mark, platform/db/inflight.h). The start's index check rebuilds
// them, and so does the first open of the table that gets it alone (NYIT). Until then every
// workstation passes over the entries that do not match their records (a seek misses
// rather than lands on another record, a walk meets each record once), and the user is
// told, once a run for each table, which table it is and how to repair it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kerno {

// What the program adds to the message: the way to its menu item that reindexes. Without
// it the message stands alone.
void setIndexRepairHint(std::function<std::string(const std::string& message)> hint);

// The message for a table (its name).
std::string indexOutOfStepText(const std::string& table);

// Has the engine report the indexes it finds out of step while they are open (INSTALL
// does, starting with nothing told): they are told at the next tellIndexesOutOfStep.
void watchIndexesOutOfStep();

// Tells the user of the tables found out of step since the last call (each once a run).
void tellIndexesOutOfStep();

// The same for one table (its path, without extension) whose indexes could not be rebuilt
// since another workstation has it open.
void tellIndexOutOfStep(const std::string& tablePath);

namespace detail {

// The table of the selected area is open exclusively, with no index attached: when a
// killed writer's mark stands on it, rebuilds the indexes of its catalogue rows (index
// path, key expression as stored; rows without a key have nothing to build on) and then
// removes the mark. True when it rebuilt.
bool rebuildLeftInFlight(const std::string& tablePath, const std::vector<std::pair<std::string, std::string>>& indexes);

// The table's indexes (path without extension) were all rebuilt with the table held
// alone: nothing is left to tell of it, and a later fault is told again.
void indexesRebuilt(const std::string& tablePath);

// The table (path without extension) carries a mark that no live writer holds.
bool leftInFlight(const std::string& tablePath);

}  // namespace detail

}  // namespace kerno
