#pragma once
// Opening a table for the class library: one attempt, failures answered by the result.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

// Opens file with the engine (the default engine when empty) in the lowest free work area
// (newArea) or the current one; the given index files that exist are added. True with the
// table selected; false on any failure (a network error included), silently unless
// messages.
bool DBOPEN(bool newArea, const std::string& engine, const std::string& file, const std::string& alias = {},
            std::optional<bool> shared = std::nullopt, bool readOnly = false,
            const std::vector<std::string>& indexes = {}, bool messages = true);

}  // namespace vexa2
