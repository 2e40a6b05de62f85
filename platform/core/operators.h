#pragma once
// The runtime's operators on Values, shared by the evaluator, array sorting and C++ code
// that works on dynamic values.
//
// Comparison: "=" on texts is the prefix rule (exact comparison is never switched on), "=="
// is exact and compares arrays, blocks and objects by identity; "<" and friends order texts
// by CP852 byte value, dates by day (the empty date first), logicals .F. before .T.; NIL
// equals NIL and nothing else. Operands of different types raise an argument error; division
// by zero raises "zero divide" (genCode 11), "%" by zero an arithmetic error (genCode 12).
// Both go through raise(), so the handler in force may retry, default (result 0) or
// substitute the result.
//
// Number results carry decimals for display: "+" and "-" the larger of the operands', "*"
// the sum, "/" the run setting "decimals", "%" the larger of the operands'.

#include "platform/core/value.h"

namespace platform {

enum class BinaryOp : std::uint8_t {
  Equal,         // =
  ExactEqual,    // ==
  NotEqual,      // != <> #
  Less,          // <
  LessEqual,     // <=
  Greater,       // >
  GreaterEqual,  // >=
  Contains,      // $
  Add,           // +
  Sub,           // -
  Mul,           // *
  Div,           // /
  Mod,           // %
  And,           // .AND. (both operands evaluated; short-circuit is the caller's)
  Or,            // .OR.
};

// The operator's symbol as the error object's `operation` shows it.
const char* opSymbol(BinaryOp op);

// Applies a binary operator. Comparisons give a logical unless a handler substituted
// another value.
Value binaryOp(BinaryOp op, const Value& a, const Value& b);

Value opEqual(const Value& a, const Value& b);
Value opExactEqual(const Value& a, const Value& b);
Value opNotEqual(const Value& a, const Value& b);
Value opLess(const Value& a, const Value& b);
Value opLessEqual(const Value& a, const Value& b);
Value opGreater(const Value& a, const Value& b);
Value opGreaterEqual(const Value& a, const Value& b);
Value opContains(const Value& a, const Value& b);  // a $ b: a occurs in b
Value opAdd(const Value& a, const Value& b);
Value opSub(const Value& a, const Value& b);
Value opMul(const Value& a, const Value& b);
Value opDiv(const Value& a, const Value& b);
Value opMod(const Value& a, const Value& b);
Value opAnd(const Value& a, const Value& b);
Value opOr(const Value& a, const Value& b);
Value opNot(const Value& a);     // .NOT. / !
Value opNegate(const Value& a);  // unary minus

// The same comparisons as plain booleans for C++ code (a non-logical substitute counts
// as false).
bool xbEqual(const Value& a, const Value& b);       // =
bool xbExactEqual(const Value& a, const Value& b);  // ==
bool xbLess(const Value& a, const Value& b);        // <

// A total order for sorting mixed arrays without raising: values of the same type
// compare as "<" does; values of different types order by type (NIL, text, number, date,
// logical, array, block, object). Returns <0, 0 or >0.
int orderCompare(const Value& a, const Value& b);

}  // namespace platform
