#pragma once
// The maintenance entries of the main menu that need the data directory to themselves:
// reindexing, backup and restore take the protected-task lock before anything else, and
// closing all tables at their end gives it back.

#include "platform/core/value.h"

namespace dorvanw::upkeep {

// E_INDHIV([help]): the reindex window under the lock, logged "Újraindexelés". 0; NIL when
// the lock or the bracket refused.
platform::Value E_INDHIV(const platform::Value& help = {});
// E_MENTHIV(): the backup under the lock. 0; NIL when the lock is held elsewhere.
platform::Value E_MENTHIV();
// E_TOLTHIV(): the warning, then the restore under the lock. 0; NIL when refused.
platform::Value E_TOLTHIV();

// Registers the entries and the tasks of this folder for the menu's call texts.
void registerUpkeepProcedures();

}  // namespace dorvanw::upkeep
