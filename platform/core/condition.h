#pragma once
// What a compiled condition tests, where it is only comparisons of a name with a literal
// joined by .AND., .OR. and .NOT. (a filter such as JEL=='I' .AND. KOD<2500): the table
// engine tests such a condition on the record bytes, with the literals encoded once,
// instead of building a value of every field at every record.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/operators.h"
#include "platform/core/value.h"

namespace platform {

struct Condition {
  enum class Kind : std::uint8_t {
    And,      // items in order, a false one decides
    Or,       // items in order, a true one decides
    Not,      // items[0]
    Compare,  // name op literal (or literal op name, nameFirst false)
    Name,     // the name's value itself
  };
  Kind kind = Kind::Name;
  BinaryOp op = BinaryOp::Equal;
  // A bare name (a field of the selected area, else a memvar) or FIELD->name (a field
  // only): the engine takes the shape only where the name is a field of the table.
  std::string name;
  Value literal;
  bool nameFirst = true;
  std::vector<Condition> items;
};

// The shape of a code block compiled from text (toBlock), nullopt for any other block or
// a text holding anything else (a call, a memvar by M->, an alias, arithmetic).
std::optional<Condition> conditionOf(const Value& block);

}  // namespace platform
