/*
 * Evaluates the language's operators on dynamically typed Values. Each operator first checks the
 * kinds of its operands; a combination it does not take goes to argError(), whose handler's answer
 * becomes the result. Accepted operands go to shared helpers for comparing, shifting dates,
 * dividing and setting the decimals of a number. binaryOp() picks the operator from an enum value,
 * and the xb functions reduce a comparison to a plain bool. Results are new values; the operands
 * are not changed here.
 */
#include "platform/core/operators.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/errorsys.h"
#include "platform/core/settings.h"
#include "platform/text/strings.h"

namespace platform {

namespace {

// Day numbers a date may take (up to 9999-12-31).
constexpr long long kMaxJulian = 5373484;

// Subcodes of the argument errors, one per operator, as the runtime numbered them.
int argSubCode(const char* op) {
  static const struct {
    const char* op;
    int code;
  } table[] = {{"==", 1070}, {"=", 1071}, {"<>", 1072}, {"<", 1073}, {"<=", 1074},
               {">", 1075},  {">=", 1076}, {".NOT.", 1077}, {".AND.", 1078}, {".OR.", 1079},
               {"-", 1080},  {"+", 1081}, {"*", 1083}, {"/", 1084}, {"%", 1085}, {"$", 1109}};
  // Compares the characters, not the pointers, so the caller's string need not be the table's own
  // literal. An operator that is not listed gives 0.
  for (const auto& e : table)
    if (std::string_view(e.op) == op) return e.code;
  return 0;
}

// Operands of types the operator does not take: an argument error for the handler in force.
// Default gives NIL; a substitute becomes the result.
Value argError(const char* op, const Value& a, const Value* b) {
  ErrorObject e;
  e.genCode = gen::ArgumentError;
  e.subSystem = "BASE";
  e.subCode = argSubCode(op);
  e.description = "Argument error";
  e.operation = op;
  // A null b marks a unary operator, and the handler then sees one argument in place of two.
  e.args = b ? Value::array({a, *b}) : Value::array({a});
  e.canSubstitute = true;
  ErrorAnswer ans = raise(e);
  return ans.kind == ErrorAnswer::Substitute ? ans.value : Value();
}

Value argError(const char* op, const Value& a, const Value& b) { return argError(op, a, &b); }

// The width is passed as 0; the number of decimals is chosen by each operator's own rule.
Value numberResult(double x, int decimals) {
  Value r(x);
  r.setNumFormat(0, decimals);
  return r;
}

bool sameKind(const Value& a, const Value& b) { return a.kind() == b.kind(); }

// Three-way comparison of two values of the same orderable kind.
int compareSame(const Value& a, const Value& b) {
  switch (a.kind()) {
    case Kind::Text: return cp852Compare(a.text(), b.text());
    case Kind::Number: return a.num() < b.num() ? -1 : (a.num() > b.num() ? 1 : 0);
    case Kind::Date: {
      auto x = a.date().julian(), y = b.date().julian();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    // False counts as 0 and true as 1, so false sorts before true.
    case Kind::Logical: return int(a.logical()) - int(b.logical());
    default: return 0;
  }
}

bool orderable(Kind k) {
  return k == Kind::Text || k == Kind::Number || k == Kind::Date || k == Kind::Logical;
}

enum class Rel { Less, LessEqual, Greater, GreaterEqual };

Value relational(Rel rel, const char* op, const Value& a, const Value& b) {
  // Must come before compareSame(), which answers 0 for kinds without an order and would make <=
  // and >= true for them. Two NILs are therefore an argument error here, although = accepts them.
  if (!sameKind(a, b) || !orderable(a.kind())) return argError(op, a, b);
  int c = compareSame(a, b);
  switch (rel) {
    case Rel::Less: return c < 0;
    case Rel::LessEqual: return c <= 0;
    case Rel::Greater: return c > 0;
    case Rel::GreaterEqual: return c >= 0;
  }
  return false;
}

// "=" and "==" on two values of the same kind differ only on texts.
bool equalSame(const Value& a, const Value& b, bool exact) {
  switch (a.kind()) {
    case Kind::Nil: return true;
    // Exact comparison needs identical bytes; the other form leaves the decision to xbEquals().
    case Kind::Text: return exact ? a.text() == b.text() : xbEquals(a.text(), b.text());
    default: return a.identical(b);
  }
}

// d is the date operand, wherever it stood. op, a and b are passed along for the error alone, so
// the handler sees the operands in their written order.
Value dateShift(const Value& d, double n, bool add, const char* op, const Value& a,
                const Value& b) {
  Date date = d.date();
  // Shifting an empty date leaves it empty, whatever the number.
  if (date.isEmpty()) return Value(date);
  // Part days are dropped toward zero: 1.9 moves the date by one day, and -1.9 by one day the
  // other way.
  double days = std::trunc(n);
  long long jd = date.julian() + static_cast<long long>(add ? days : -days);
  if (!std::isfinite(days) || std::fabs(days) > kMaxJulian || jd < 1 || jd > kMaxJulian)
    return argError(op, a, b);
  return Value(Date::fromJulian(static_cast<std::int32_t>(jd)));
}

// Division and modulus by zero: the handler may retry (the operation is evaluated again,
// the same error object counting the tries), default (0) or substitute the result.
Value divide(const char* op, const Value& a, const Value& b) {
  bool isDiv = std::string_view(op) == "/";
  // The operands are captured by reference and read anew at each call. A retry can thus succeed
  // only when the handler has changed the value that b refers to.
  auto compute = [&] {
    // A quotient takes its decimals from the settings, a remainder from the operand with more of
    // them. fmod gives the remainder the sign of the dividend, so -7 % 3 is -1.
    return isDiv ? numberResult(a.num() / b.num(), settings().decimals())
                 : numberResult(std::fmod(a.num(), b.num()),
                                std::max(a.numDecimals(), b.numDecimals()));
  };
  if (b.num() != 0) return compute();
  ErrorObject e;
  e.genCode = isDiv ? gen::ZeroDivide : gen::ArithmeticError;
  e.subSystem = "BASE";
  e.subCode = isDiv ? 1340 : 1341;
  e.description = isDiv ? "Zero divide" : "Arithmetic error";
  e.operation = op;
  e.args = Value::array({a, b});
  e.canRetry = true;
  e.canDefault = true;
  e.canSubstitute = true;
  for (;;) {
    ErrorAnswer ans = raise(e);
    if (ans.kind == ErrorAnswer::Substitute) return ans.value;
    if (ans.kind == ErrorAnswer::Default) return numberResult(0, 0);
    // Reached for an answer that is neither substitute nor default. While the divisor is still
    // zero the loop raises the error again.
    if (b.num() != 0) return compute();
  }
}

}  // namespace

// The spellings are those used by the operators below and by the table in argSubCode(), so they
// should be changed together.
const char* opSymbol(BinaryOp op) {
  switch (op) {
    case BinaryOp::Equal: return "=";
    case BinaryOp::ExactEqual: return "==";
    case BinaryOp::NotEqual: return "<>";
    case BinaryOp::Less: return "<";
    case BinaryOp::LessEqual: return "<=";
    case BinaryOp::Greater: return ">";
    case BinaryOp::GreaterEqual: return ">=";
    case BinaryOp::Contains: return "$";
    case BinaryOp::Add: return "+";
    case BinaryOp::Sub: return "-";
    case BinaryOp::Mul: return "*";
    case BinaryOp::Div: return "/";
    case BinaryOp::Mod: return "%";
    case BinaryOp::And: return ".AND.";
    case BinaryOp::Or: return ".OR.";
  }
  return "?";
}

// Both operands arrive already evaluated, so And and Or cannot skip the right side here; a caller
// wanting that must do it beforehand.
Value binaryOp(BinaryOp op, const Value& a, const Value& b) {
  switch (op) {
    case BinaryOp::Equal: return opEqual(a, b);
    case BinaryOp::ExactEqual: return opExactEqual(a, b);
    case BinaryOp::NotEqual: return opNotEqual(a, b);
    case BinaryOp::Less: return opLess(a, b);
    case BinaryOp::LessEqual: return opLessEqual(a, b);
    case BinaryOp::Greater: return opGreater(a, b);
    case BinaryOp::GreaterEqual: return opGreaterEqual(a, b);
    case BinaryOp::Contains: return opContains(a, b);
    case BinaryOp::Add: return opAdd(a, b);
    case BinaryOp::Sub: return opSub(a, b);
    case BinaryOp::Mul: return opMul(a, b);
    case BinaryOp::Div: return opDiv(a, b);
    case BinaryOp::Mod: return opMod(a, b);
    case BinaryOp::And: return opAnd(a, b);
    case BinaryOp::Or: return opOr(a, b);
  }
  return Value();
}

Value opEqual(const Value& a, const Value& b) {
  // NIL may be compared with any kind: two NILs are equal, and NIL against something else is false
  // without an error. Other mixed kinds are an argument error.
  if (a.isNil() || b.isNil()) return a.isNil() && b.isNil();
  if (!sameKind(a, b)) return argError("=", a, b);
  return equalSame(a, b, false);
}

Value opExactEqual(const Value& a, const Value& b) {
  if (a.isNil() || b.isNil()) return a.isNil() && b.isNil();
  if (!sameKind(a, b)) return argError("==", a, b);
  return equalSame(a, b, true);
}

Value opNotEqual(const Value& a, const Value& b) {
  // Written out and not built on opEqual(), because a mismatch must be reported as "<>", and a
  // substitute from the handler is to be returned as it is, not negated.
  if (a.isNil() || b.isNil()) return !(a.isNil() && b.isNil());
  if (!sameKind(a, b)) return argError("<>", a, b);
  return !equalSame(a, b, false);
}

Value opLess(const Value& a, const Value& b) { return relational(Rel::Less, "<", a, b); }
Value opLessEqual(const Value& a, const Value& b) { return relational(Rel::LessEqual, "<=", a, b); }
Value opGreater(const Value& a, const Value& b) { return relational(Rel::Greater, ">", a, b); }
Value opGreaterEqual(const Value& a, const Value& b) {
  return relational(Rel::GreaterEqual, ">=", a, b);
}

Value opContains(const Value& a, const Value& b) {
  if (!a.isText() || !b.isText()) return argError("$", a, b);
  return contains(a.text(), b.text());
}

Value opAdd(const Value& a, const Value& b) {
  // The result keeps the larger number of decimals: 1.25 + 2.5 is 3.75 with two.
  if (a.isNumber() && b.isNumber())
    return numberResult(a.num() + b.num(), std::max(a.numDecimals(), b.numDecimals()));
  if (a.isText() && b.isText()) return Value(a.text() + b.text());
  if (a.isDate() && b.isNumber()) return dateShift(a, b.num(), true, "+", a, b);
  // The date is handed over first here, while a and b keep their places for the error.
  if (a.isNumber() && b.isDate()) return dateShift(b, a.num(), true, "+", a, b);
  return argError("+", a, b);
}

Value opSub(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber())
    return numberResult(a.num() - b.num(), std::max(a.numDecimals(), b.numDecimals()));
  if (a.isText() && b.isText()) {
    // The trailing blanks of the left text move to the end of the result.
    const std::string& s = a.text();
    // "AB  " - "C" keeps two characters and gives "ABC  ", as long as both texts together. When
    // the left text is all blanks or empty nothing is kept: "  " - "C" is "C  ".
    std::size_t end = s.find_last_not_of(' ');
    std::size_t keep = end == std::string::npos ? 0 : end + 1;
    return Value(s.substr(0, keep) + b.text() + std::string(s.size() - keep, ' '));
  }
  // A number minus a date has no branch and ends in the argument error.
  if (a.isDate() && b.isNumber()) return dateShift(a, b.num(), false, "-", a, b);
  if (a.isDate() && b.isDate()) {
    Date x = a.date(), y = b.date();
    // With an empty date on either side the difference is 0 days. Otherwise it is signed: 1 March
    // 2024 minus 28 February 2024 is 2.
    if (x.isEmpty() || y.isEmpty()) return numberResult(0, 0);
    return numberResult(static_cast<double>(x.julian()) - y.julian(), 0);
  }
  return argError("-", a, b);
}

Value opMul(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) return argError("*", a, b);
  // Decimals add up as in written multiplication: 1.25 * 0.5 has 2 + 1 = 3 and gives 0.625.
  return numberResult(a.num() * b.num(), a.numDecimals() + b.numDecimals());
}

Value opDiv(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) return argError("/", a, b);
  return divide("/", a, b);
}

Value opMod(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) return argError("%", a, b);
  return divide("%", a, b);
}

Value opAnd(const Value& a, const Value& b) {
  // Both sides are checked before either is used, so false .AND. 5 is an argument error and not
  // false.
  if (!a.isLogical() || !b.isLogical()) return argError(".AND.", a, b);
  return a.logical() && b.logical();
}

Value opOr(const Value& a, const Value& b) {
  if (!a.isLogical() || !b.isLogical()) return argError(".OR.", a, b);
  return a.logical() || b.logical();
}

Value opNot(const Value& a) {
  if (!a.isLogical()) return argError(".NOT.", a, nullptr);
  return !a.logical();
}

Value opNegate(const Value& a) {
  if (!a.isNumber()) return argError("-", a, nullptr);
  Value r(-a.num());
  // Unlike the two-operand results, negation keeps the operand's width as well as its decimals.
  r.setNumFormat(a.numWidth(), a.numDecimals());
  return r;
}

// These three give C++ code a plain bool, with false as the fallback. Operands that do not fit
// still raise the argument error first.
bool xbEqual(const Value& a, const Value& b) { return opEqual(a, b).logicalOr(false); }
bool xbExactEqual(const Value& a, const Value& b) { return opExactEqual(a, b).logicalOr(false); }
bool xbLess(const Value& a, const Value& b) { return opLess(a, b).logicalOr(false); }

int orderCompare(const Value& a, const Value& b) {
  // Gives mixed values an order without raising an error: different kinds rank by their position
  // in the Kind enum, so reordering that enum changes the result. Two values of one kind without
  // an order, such as arrays, count as equal.
  if (!sameKind(a, b)) return static_cast<int>(a.kind()) < static_cast<int>(b.kind()) ? -1 : 1;
  return orderable(a.kind()) ? compareSame(a, b) : 0;
}

}  // namespace platform
