#pragma once
// A filter tested on the record bytes. A filter made only of comparisons of a field with a
// literal (JEL=='I' .AND. KOD<2500), joined by .AND., .OR. and .NOT., is decided without
// the evaluator: the literals are encoded once into the field's bytes (a text in CP852, a
// number as a double) and each record's bytes compared with them, with the evaluator's
// rules: "=" on texts the prefix rule with the field's padding counted, "==" exact, "<"
// and friends in CP852 byte order, a number field read as the evaluator reads it, a
// logical .F. before .T. Anything else (a call, a memvar, a comparison of values of
// different types, which the evaluator raises as an error) stays with the evaluator.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/condition.h"

namespace platform::db {

class DbfFile;

class RecordFilter {
 public:
  enum class Answer : std::uint8_t { No, Yes, Evaluate };

  // The compiled form of the filter block (made from text by toBlock) for the table dbf,
  // whose fields fieldPos finds by name (1-based, 0: none); nullptr when the block is of
  // another shape or names anything but fields of the table.
  template <class FieldPos>
  static std::unique_ptr<RecordFilter> make(const Value& block, const DbfFile& dbf, FieldPos fieldPos) {
    std::optional<Condition> c = conditionOf(block);
    if (!c) return nullptr;
    auto f = std::unique_ptr<RecordFilter>(new RecordFilter);
    f->root_ = f->add(*c, dbf, [&](const std::string& name) { return fieldPos(name) - 1; });
    if (f->root_ < 0) return nullptr;
    return f;
  }

  // The filter on the record bytes rec; Evaluate where only the evaluator can say (a text
  // field holding a byte whose character compares otherwise than the byte).
  Answer test(const char* rec) const;

 private:
  RecordFilter() = default;
  enum class Kind : std::uint8_t { And, Or, Not, Text, Number, Logical };
  struct Node {
    Kind kind = Kind::Logical;
    BinaryOp op = BinaryOp::Equal;
    bool nameFirst = true;
    std::uint32_t offset = 0;  // the field's bytes in the record
    std::uint32_t len = 0;
    std::string text;          // Text: the literal's CP852 bytes
    double number = 0;         // Number
    bool logical = false;      // Logical: the literal (a bare field: none, compare = false)
    bool bare = false;         // Logical: the field's value itself
    std::vector<int> items;    // And, Or, Not
  };
  int add(const Condition& c, const DbfFile& dbf, const std::function<int(const std::string&)>& fieldIndex);
  int eval(int node, const char* rec) const;  // 0, 1, or -1: evaluate

  std::vector<Node> nodes_;
  int root_ = -1;
};

}  // namespace platform::db
