#pragma once
// What the clerk reads is Hungarian: the words of the table engine's and the system's own
// English lines, which a message the clerk reads never holds.

#include <string>

namespace apptest {

// The first English word of an engine's line in text; "" when none.
inline std::string englishIn(const std::string& text) {
  for (const char* word : {"failed", "cannot", "error", "Error", "Input/output", "No space", "record count", "mark",
                           "Description", "Operation"})
    if (text.find(word) != std::string::npos) return word;
  return {};
}

}  // namespace apptest
