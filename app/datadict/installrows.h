#pragma once
// Rows of the program's own tables that come with the installation (data/fizmod.txt,
// data/cikk.txt): put into the table at start while it has no row at all, so a new data
// directory has its payment modes and system articles and an existing one keeps its own.

#include <string>
#include <vector>

namespace dorvanw::datadict {

// For each delivered row file of installDir whose table is empty: appends its rows through
// the table's indexes. The tables seeded.
std::vector<std::string> seedInstallRows(const std::string& installDir);

}  // namespace dorvanw::datadict
