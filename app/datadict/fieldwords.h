#pragma once
// The clerk's words for the fields of the program's tables that she knows by a label on a
// form or a list: every message that names such a field (a value its field cannot hold)
// names it so.

#include <string>

namespace dorvanw::datadict {

// The words for field of table (its file name without extension, lower case), with their
// article; "" for a field the clerk knows by no label.
std::string fieldWordsOf(const std::string& table, const std::string& field);

// Gives the table engine these words for its messages (platform::db::fieldWords).
void nameFieldsByTheirWords();

}  // namespace dorvanw::datadict
