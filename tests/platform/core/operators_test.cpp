/*
 * Checks the operators twice over: the values they give for matching operand types, and the path
 * taken when operands do not fit or a divisor is zero. On that path an error object goes to the
 * handler installed by the innermost ErrorScope, and the handler's return value decides whether
 * the operation is retried, defaulted, substituted or abandoned. With no handler installed the
 * error is thrown as a RuntimeError. Scopes nest and restore the previous handler when they end,
 * so each block below starts with none.
 */
#include <gtest/gtest.h>

#include "platform/core/errorsys.h"
#include "platform/core/operators.h"
#include "platform/core/settings.h"

using namespace platform;

namespace {
// Takes a Julian day number, so the distance between two dates is the difference of the arguments.
Value day(int jd) { return Value(Date::fromJulian(jd)); }
}  // namespace

TEST(Operators, ComparisonTable) {
  const Value T(true), F(false), nil;
  struct Case {
    BinaryOp op;
    Value a, b;
    bool expected;
  };
  const Case cases[] = {
      // the prefix rule of "=" and its negation; "==" exact
      {BinaryOp::Equal, "abc", "ab", true},
      {BinaryOp::Equal, "ab", "abc", false},
      {BinaryOp::Equal, "x", "", true},
      {BinaryOp::Equal, "", "x", false},
      {BinaryOp::Equal, "ab ", "ab", true},
      {BinaryOp::NotEqual, "abc", "ab", false},
      {BinaryOp::NotEqual, "ab", "abc", true},
      {BinaryOp::ExactEqual, "ab", "ab ", false},
      {BinaryOp::ExactEqual, "ab", "ab", true},
      {BinaryOp::ExactEqual, "abc", "ab", false},
      {BinaryOp::Equal, Value::memo("memo text"), "memo", true},
      // numbers, dates, logicals by value; NIL equals only NIL
      {BinaryOp::Equal, 2, 2.0, true},
      {BinaryOp::Equal, day(100), day(100), true},
      {BinaryOp::Equal, T, F, false},
      {BinaryOp::Equal, nil, nil, true},
      {BinaryOp::Equal, nil, "", false},
      {BinaryOp::NotEqual, 0, nil, true},
      {BinaryOp::ExactEqual, nil, nil, true},
      // "$"
      {BinaryOp::Contains, "a", "", false},
      {BinaryOp::Contains, "", "abc", true},
      {BinaryOp::Contains, "bc", "abc", true},
      {BinaryOp::Contains, "abc", "bc", false},
      // ordering: texts by CP852 byte (Á is 0xB5, after B), whole texts
      {BinaryOp::Less, "B", "Á", true},
      {BinaryOp::Greater, "Á", "B", true},
      {BinaryOp::Less, "01", "12", true},
      {BinaryOp::Less, "1995", "199601", true},
      {BinaryOp::Less, "ab", "abc", true},
      {BinaryOp::LessEqual, "abc", "abc", true},
      {BinaryOp::GreaterEqual, "abc", "abd", false},
      {BinaryOp::Less, -1, 0.5, true},
      {BinaryOp::GreaterEqual, 3, 3, true},
      {BinaryOp::Less, Value(Date()), day(1), true},
      {BinaryOp::Greater, day(200), day(100), true},
      {BinaryOp::Less, F, T, true},
      {BinaryOp::Less, T, F, false},
      // logical operators
      {BinaryOp::And, T, F, false},
      {BinaryOp::Or, T, F, true},
  };
  for (const auto& c : cases) {
    Value r = binaryOp(c.op, c.a, c.b);
    // Stops the test here on a wrong type, because the next check reads the result as a logical.
    ASSERT_TRUE(r.isLogical()) << opSymbol(c.op);
    EXPECT_EQ(r.logical(), c.expected) << c.a.textOr("?") << ' ' << opSymbol(c.op) << ' '
                                       << c.b.textOr("?");
  }
  // Negation takes one operand, so it has no row in the table.
  EXPECT_FALSE(opNot(T).logical());
}

TEST(Operators, ExactEqualityIsIdentityForArraysAndObjects) {
  Value a = Value::array({1, 2});
  Value same = a;
  // Same content as a, but a separate array, so it must compare as different.
  Value copy = Value::array({1, 2});
  EXPECT_TRUE(xbExactEqual(a, same));
  EXPECT_FALSE(xbExactEqual(a, copy));
  Value blk = Value::block([](const Args&) { return Value(); });
  EXPECT_TRUE(xbExactEqual(blk, blk));
  EXPECT_FALSE(xbExactEqual(blk, Value::block([](const Args&) { return Value(); })));
}

TEST(Operators, ArithmeticAndCarriedDecimals) {
  Value x = Value::number(1.25, 8, 2);
  Value y = Value::number(3, 5, 0);
  Value z = Value::number(0.5, 6, 1);
  Value s = opAdd(x, y);
  EXPECT_DOUBLE_EQ(s.num(), 4.25);
  // A sum carries the larger number of decimals of its operands: 2 and 0 give 2 here, 0 and 1 give
  // 1 in the subtraction below.
  EXPECT_EQ(s.numDecimals(), 2);
  EXPECT_EQ(opSub(y, z).numDecimals(), 1);
  Value p = opMul(x, z);
  EXPECT_DOUBLE_EQ(p.num(), 0.625);
  // A product adds the decimals up: 2 from x and 1 from z give 3, just enough for 0.625.
  EXPECT_EQ(p.numDecimals(), 3);
  Value q = opDiv(y, Value(4));
  EXPECT_DOUBLE_EQ(q.num(), 0.75);
  // A quotient ignores the operands' decimals and takes the number from the settings.
  EXPECT_EQ(q.numDecimals(), settings().decimals());
  EXPECT_DOUBLE_EQ(opMod(Value(7), Value(3)).num(), 1);
  // The remainder keeps the sign of the dividend: -7 is -2 times 3 and -1 left over, not 2.
  EXPECT_DOUBLE_EQ(opMod(Value(-7), Value(3)).num(), -1);
  Value n = opNegate(x);
  EXPECT_DOUBLE_EQ(n.num(), -1.25);
  EXPECT_EQ(n.numDecimals(), 2);

  EXPECT_EQ(opAdd(Value("ab"), Value("cd")).text(), "abcd");
  // Subtracting texts moves the trailing blanks of the left one to the end, so the total length
  // stays 6.
  EXPECT_EQ(opSub(Value("ab  "), Value("cd")).text(), "abcd  ");
}

TEST(Operators, DateArithmetic) {
  Value d = day(2460000);
  EXPECT_EQ(opAdd(d, Value(5)).date().julian(), 2460005);
  EXPECT_EQ(opAdd(Value(5), d).date().julian(), 2460005);
  EXPECT_EQ(opSub(d, Value(1)).date().julian(), 2459999);
  // Date minus date is a plain number of days, negative when the first date is the earlier one,
  // while date minus number is again a date.
  EXPECT_EQ(opSub(d, day(2459990)).num(), 10);
  EXPECT_EQ(opSub(day(2459990), d).num(), -10);
  // An empty date stays empty: adding days to it does not start counting from day 0.
  EXPECT_TRUE(opAdd(Value(Date()), Value(3)).date().isEmpty());
}

TEST(Operators, MixedTypesRaiseAnArgumentError) {
  // Each pair mixes types that "=" cannot compare. NIL is left out because it compares with other
  // types without an error.
  const std::pair<Value, Value> pairs[] = {{"1", 1}, {day(5), "x"}, {true, 1}, {Value::array(), 1}};
  for (const auto& [a, b] : pairs) {
    try {
      opEqual(a, b);
      FAIL() << "no error for " << a.type() << " = " << b.type();
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, gen::ArgumentError);
      EXPECT_EQ(e.error().operation, "=");
      // Checked first because items() below needs an array. The two entries are the operands.
      ASSERT_TRUE(e.error().args.isArray());
      EXPECT_EQ(e.error().args.items().size(), 2u);
    }
  }
  EXPECT_THROW(opAdd(Value("a"), Value(1)), RuntimeError);
  // NIL equals NIL, but it has no order, so "<" fails even with NIL on both sides.
  EXPECT_THROW(opLess(Value(), Value()), RuntimeError);
  EXPECT_THROW(opContains(Value(1), Value("1")), RuntimeError);
  EXPECT_THROW(opAnd(Value(true), Value()), RuntimeError);
  EXPECT_THROW(opNegate(Value("1")), RuntimeError);

  // A handler may substitute the result.
  ErrorScope scope([](ErrorObject&) { return Value(".F."); });
  // The handler's value becomes the result as it is, even a text where the operator would normally
  // give a logical.
  EXPECT_EQ(opLess(Value(1), Value("x")).text(), ".F.");
}

TEST(Operators, DivisionByZeroUnderAHandler) {
  EXPECT_THROW(opDiv(Value(1), Value(0)), RuntimeError);  // no handler

  {  // retry: the operation is evaluated again, tries counted on the same error object
    // A logical true from the handler means retry, and a value that is not logical is the
    // substitute. The first two calls return true and the third returns 42, so the division fails
    // three times before it yields a result.
    int calls = 0, lastTries = 0;
    ErrorScope scope([&](ErrorObject& e) -> Value {
      ++calls;
      lastTries = e.tries;
      EXPECT_EQ(e.genCode, gen::ZeroDivide);
      EXPECT_EQ(e.operation, "/");
      EXPECT_TRUE(e.canRetry && e.canSubstitute);
      return calls < 3 ? Value(true) : Value(42);
    });
    EXPECT_EQ(opDiv(Value(1), Value(0)).num(), 42);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(lastTries, 3);
  }
  {  // default gives 0
    // A logical false asks for the default result, which for a division is the number 0, not the
    // logical itself.
    ErrorScope scope([](ErrorObject&) { return Value(false); });
    Value r = opDiv(Value(1), Value(0));
    ASSERT_TRUE(r.isNumber());
    EXPECT_EQ(r.num(), 0);
  }
  {  // "%" by zero: arithmetic error with the zero divisor in args[1]; substitute
    // Copied inside the handler so that its fields can be checked after the operator has returned.
    ErrorObject seen;
    ErrorScope scope([&](ErrorObject& e) {
      seen = e;
      return Value(7);
    });
    EXPECT_EQ(opMod(Value(5), Value(0)).num(), 7);
    EXPECT_EQ(seen.genCode, gen::ArithmeticError);
    EXPECT_EQ(seen.operation, "%");
    EXPECT_EQ(seen.args.items().at(1).num(), 0);
  }
  {  // {|o| Break(o)}: the step is abandoned and the recover part gets the error object
    ErrorScope scope(breakHandler());
    bool reachedEnd = false;
    int genCode = 0;
    // The break leaves the first lambda at the division and hands its value to the second. The
    // result is false because the first part did not run to its end.
    bool completed = sequence(
        [&] {
          opDiv(Value(1), Value(0));
          reachedEnd = true;
        },
        [&](const Value& v) {
          // A failed ASSERT leaves just this lambda. genCode then stays 0 and the check after the
          // sequence fails as well.
          ASSERT_NE(errorOf(v), nullptr);
          genCode = errorOf(v)->genCode;
        });
    EXPECT_FALSE(completed);
    EXPECT_FALSE(reachedEnd);
    EXPECT_EQ(genCode, gen::ZeroDivide);
  }
  EXPECT_FALSE(errorBlock());  // every scope restored the previous (no) handler
}

TEST(Operators, OrderCompareIsTotalOverMixedTypes) {
  // Unlike "<", this comparison raises no error on mixed types. The checks put NIL before texts
  // and texts before numbers, even "z" before 1.
  EXPECT_LT(orderCompare(Value(), Value("a")), 0);
  EXPECT_LT(orderCompare(Value("z"), Value(1)), 0);
  EXPECT_GT(orderCompare(Value("b"), Value("a")), 0);
  EXPECT_EQ(orderCompare(Value(2), Value(2)), 0);
}
