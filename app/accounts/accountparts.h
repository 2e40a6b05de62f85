#pragma once
// What the account lists share: their work table in the process's scratch directory, and
// the character document's header.

#include <string>
#include <vector>

#include "platform/db/dbf.h"

namespace dorvanw::accounts {

// Creates a fresh work table of the fields in the scratch directory and opens it
// exclusively under the alias, which stays selected. False when it could not be made (the
// table layer said why).
bool openWorkTable(const std::vector<platform::db::FieldSpec>& fields, const std::string& alias);
// Closes the work table open under the alias and erases its file.
void closeWorkTable(const std::string& alias);

// The header lines of a character list: each centred in 77 characters but the last (the
// column heading), which stays as it is.
std::vector<std::string> centredHeader(std::vector<std::string> lines);

}  // namespace dorvanw::accounts
