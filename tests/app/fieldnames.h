#pragma once
// A field the clerk knows by a label is named by it in every box, never by its name in the
// table's header.

#include <regex>
#include <string>

#include "app/datadict/dictionary.h"
#include "app/datadict/fieldwords.h"

namespace apptest {

// The first field of table (of the dictionary, or an installed table) that has the clerk's
// words and is named in text by its name in the file; "" when none is.
inline std::string labelledFieldNamedIn(const std::string& table, const std::string& text) {
  const auto* def = dorvanw::datadict::layoutHeldAtOpen("", table);
  if (!def) return {};
  for (const auto& f : def->fields)
    if (!dorvanw::datadict::fieldWordsOf(table, f.name).empty() &&
        std::regex_search(text, std::regex("\\b" + f.name + "\\b")))
      return f.name;
  return {};
}

}  // namespace apptest
