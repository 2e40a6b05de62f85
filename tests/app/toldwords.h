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

// What a box the clerk reads must never hold: the first English word of an engine's or a
// library's line, or a file named by the descriptor of a folder the program holds; "" when
// none.
inline std::string notForTheClerkIn(const std::string& text) {
  if (const std::string word = englishIn(text); !word.empty()) return word;
  for (const char* word : {"/proc/self/fd", "Not a zip", "inconsistent", "not found", "damaged", "out of range",
                           "shorter than"})
    if (text.find(word) != std::string::npos) return word;
  return {};
}

}  // namespace apptest
