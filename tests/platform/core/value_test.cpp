/*
 * Pins down the basic behaviour of Value: its type letters, what counts as empty, how arrays are
 * shared and built, and how blocks receive arguments. Copying an array value copies a reference,
 * so a change through one copy shows in the other, and identical compares that reference, not the
 * content.
 */
#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/value.h"

using platform::Args;
using platform::Value;

TEST(Value, TypeLettersAndEmptiness) {
  struct Case {
    Value v;
    char type;
    bool empty;
  };
  const Case cases[] = {
      {Value(), 'U', true},
      {Value("  "), 'C', true},
      {Value("a"), 'C', false},
      {Value::memo(""), 'M', true},
      {Value(0), 'N', true},
      {Value(0.5), 'N', false},
      {Value(false), 'L', true},
      {Value(true), 'L', false},
      {Value(platform::Date()), 'D', true},
      {Value(platform::Date::fromJulian(2460000)), 'D', false},
      {Value::array(), 'A', true},
      {Value::array({1}), 'A', false},
      {Value::block([](const Args&) { return Value(); }), 'B', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.type(), c.type);
    EXPECT_EQ(platform::isEmptyValue(c.v), c.empty) << c.type;
  }
}

TEST(Value, ArraysAreSharedByReference) {
  Value a = Value::array({1, 2});
  Value b = a;
  b.items()[0] = Value("x");
  // The array grows through b, and a must see the new size, which a copy of the elements would not
  // give.
  b.items().push_back(3);
  EXPECT_EQ(a.items().size(), 3u);
  EXPECT_EQ(a.items()[0].text(), "x");
  EXPECT_TRUE(a.identical(b));
  EXPECT_FALSE(a.identical(Value::array({Value("x"), 2, 3})));
}

// A lone number or logical in braces is the array's one element, a bare number its count
// of NILs, whatever the compiler (clang once read {1} as the count).
TEST(Value, ABracedLoneElementIsAnElementAndABareNumberACount) {
  // Variables of two integer types join the literals, so braces and bare counts are tested with
  // int and std::size_t alike.
  const int n = 3;
  const std::size_t z = 2;
  struct Case {
    Value a;
    std::size_t size;
    // Type letter of the first element, 'U' for the NILs of a counted array. It is not looked at
    // when size is 0.
    char first;
  };
  const Case cases[] = {
      {Value::array({1}), 1, 'N'},   {Value::array({-34}), 1, 'N'}, {Value::array({n}), 1, 'N'},
      {Value::array({false}), 1, 'L'}, {Value::array({z}), 1, 'N'}, {Value::array(n), 3, 'U'},
      {Value::array(z), 2, 'U'},     {Value::array(), 0, 0},         {Value::array({}), 0, 0},
  };
  for (const auto& c : cases) {
    // Must hold before items()[0] is read below.
    ASSERT_EQ(c.a.items().size(), c.size);
    if (c.size) {
      EXPECT_EQ(c.a.items()[0].type(), c.first);
    }
  }
  EXPECT_EQ(Value::array({-34}).items()[0].num(), -34);
}

TEST(Value, BlockSeesArgumentCount) {
  Value blk = Value::block([](const Args& a) { return Value(static_cast<int>(a.count())); });
  EXPECT_EQ(blk().num(), 0);
  // An explicit NIL still counts as an argument, so a block can tell it from a call with none.
  EXPECT_EQ(blk(Value()).num(), 1);
  EXPECT_EQ(blk(1, "two").num(), 2);
  // Reading a number as text throws; there is no silent conversion.
  EXPECT_THROW(Value(1).text(), platform::TypeMismatch);
}
