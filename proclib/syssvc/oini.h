#pragma once
// The main program's settings object, the memvar oIni, as the print engines read it.

#include <string>

namespace kerno {

// The entry of the section in oIni, trimmed; "" when oIni is not there, is no settings
// object or lacks the entry.
std::string oIniEntry(const std::string& section, const std::string& key);

}  // namespace kerno
