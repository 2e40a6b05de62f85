#pragma once
// A table delivered as readable text (data/menufile.txt): its structure and its rows, to
// be turned into a table file at the first start when the table is missing.
//
// Format: UTF-8, one item per line, "#" comments and blank lines ignored.
//   FIELD|NAME|TYPE|LEN|DEC     one per field, in table order, before any row
//   ROW|value|value|...         one per record, a value per field, in field order
// Values: C text of at most LEN characters (surrounding blanks dropped), N a number that
// fits LEN and DEC, L "T", "F" or empty, D eight digits yyyymmdd or empty, M any text.

#include <string>
#include <string_view>
#include <vector>

#include "app/datadict/dictionary.h"

namespace dorvanw::datadict {

struct TableText {
  std::vector<FieldDef> fields;
  std::vector<std::vector<std::string>> rows;
};

// Throws DataTextError naming the source and line for anything malformed.
TableText parseTableText(std::string_view text, const std::string& source);
TableText readTableText(const std::string& path);

}  // namespace dorvanw::datadict
