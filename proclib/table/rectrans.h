#pragma once
// Record transfer and table lookups: the current record to an array and back, asking a
// table for a field, code checks and value lookups in other tables, a range test and the
// index scope wrappers.

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace kerno {

class StrumodLine;

// The current record's values in field order.
platform::Value REC_GET();
// {{name, value, .T.}, ...} of the current record.
platform::Value REC_GETNEV();
// Element i into field i. A store that fails ends the write there; the failure reaches
// the caller as a Break without a value, and the handler in force is put back.
platform::Value REC_PUT(const platform::Value& values);
// Writes the elements whose flag is .T. and whose field exists; the same failure rule.
platform::Value REC_PUTNEV(const platform::Value& named);

// VANMEZO(table, field): table is the alias of an open area or a file path (opened shared
// and read-only for the question, retried after an error box while it cannot be opened).
bool VANMEZO(const std::string& table, const std::string& field);

// A label whose caption GENVAN sets (any control with setCaption).
class CaptionTarget {
 public:
  virtual ~CaptionTarget() = default;
  virtual void setCaption(const std::string& text) = 0;
};

// GENVAN(alias, code, expression, [label], [order], [empty allowed]).
bool GENVAN(const std::string& alias, const platform::Value& code, const std::string& expression,
            CaptionTarget* label = nullptr, std::optional<int> order = std::nullopt, bool emptyAllowed = false);
// GENSEEK(table, key, expression, [order], [back]): the expression's value after the seek.
platform::Value GENSEEK(const std::string& table, const platform::Value& key, const std::string& expression,
                        std::optional<int> order = std::nullopt, bool back = false);
// KOZOTT(low, value, high, [strict]): bounds swapped when low > high.
bool KOZOTT(const platform::Value& low, const platform::Value& value, const platform::Value& high, bool strict = false);
// WUPSETSCOPE(kind, [value]): the scope in force before (NIL for kinds other than 1, 2, 255).
platform::Value WUPSETSCOPE(int kind, const platform::Value& value = {});
platform::Value WUPCLEARSCOPE(int kind);

}  // namespace kerno
