#pragma once
// Record and file locks and appends with waiting: one attempt at once, then rounds of
// 0.1 s with a status-bar text naming the busy table. A count left out (or 0) means no
// limit; a positive count n allows ceil(n) rounds, a negative one none. They act on the
// selected work area and release nothing.

#include <optional>

namespace kerno {

// Locks the current record. .T. when locked, .F. when the rounds ran out.
bool REC_LOCK(std::optional<double> rounds = std::nullopt);
// Locks the whole table.
bool FIL_LOCK(std::optional<double> rounds = std::nullopt);
// Appends a blank record, which becomes current and stays locked. The append releases the
// area's other locks unless keepLocks is true (a row that guards others stays locked).
bool ADD_REC(std::optional<double> rounds = std::nullopt, bool keepLocks = false);

}  // namespace kerno
