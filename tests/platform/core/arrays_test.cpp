#include <gtest/gtest.h>

#include "platform/core/arrays.h"
#include "platform/core/error.h"
#include "platform/core/errorsys.h"
#include "platform/core/object.h"

using namespace platform;

namespace {
// The elements as a text, numbers as digits, texts as they are, NIL as "-".
std::string show(const Value& a) {
  std::string s;
  for (const Value& v : a.items()) {
    if (!s.empty()) s += ',';
    s += v.isNil() ? "-" : v.isNumber() ? std::to_string(static_cast<int>(v.num())) : v.textOr("?");
  }
  return s;
}

// A routine that receives an array and changes it in place, as callers rely on.
void growRows(Value rows) {
  AADD(rows, Value(3));
  ASIZE(rows, 4);
  aItem(rows, 4) = Value(4);
}
}  // namespace

TEST(Arrays, ChangedInPlaceThroughEveryReference) {
  Value a = Value::array({1, 2});
  growRows(a);
  EXPECT_EQ(show(a), "1,2,3,4");
  ASIZE(a, 2);
  EXPECT_EQ(show(a), "1,2");
  ASIZE(a, -1);
  EXPECT_EQ(aLen(a), 0);
}

TEST(Arrays, InsertAndDeleteKeepTheLength) {
  Value a = Value::array({1, 2, 3, 4});
  ADEL(a, 2);
  EXPECT_EQ(show(a), "1,3,4,-");
  AINS(a, 1);
  EXPECT_EQ(show(a), "-,1,3,4");
  AINS(a, 4);
  EXPECT_EQ(show(a), "-,1,3,-");
  ADEL(a, 9);  // outside: nothing changes
  AINS(a, 0);
  EXPECT_EQ(show(a), "-,1,3,-");
  AFILL(a, Value(7), 3);
  EXPECT_EQ(show(a), "-,1,7,7");
}

TEST(Arrays, IndexOutOfRangeRaises) {
  Value slots = Value::array(4);
  EXPECT_NO_THROW(aItem(slots, 4));
  for (long pos : {0L, 5L}) {
    try {
      aItem(slots, pos);
      FAIL() << pos;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, gen::BoundError);
    }
  }
  // The handler in force sees it, and a substitute cannot make the access go on.
  int seen = 0;
  ErrorScope scope([&](ErrorObject&) {
    ++seen;
    return Value(0);
  });
  EXPECT_THROW(aItem(slots, 13), RuntimeError);
  EXPECT_EQ(seen, 1);
}

TEST(Arrays, ScanIsExactAndByIdentity) {
  Value inner = Value::array({1});
  ObjectPtr obj = NULLOBJECT();
  Value a = Value::array({Value("ab "), Value("ab"), 2, Value::array({1}), inner, Value(obj), 2});
  EXPECT_EQ(ASCAN(a, Value("ab")), 2);  // exact: "ab " does not match
  EXPECT_EQ(ASCAN(a, Value("a")), 0);
  EXPECT_EQ(ASCAN(a, Value(2)), 3);
  EXPECT_EQ(ASCAN(a, Value(2), 4), 7);
  EXPECT_EQ(ASCAN(a, Value(2), 4, 3), 0);
  EXPECT_EQ(ASCAN(a, inner), 5);  // the very array, not an equal one
  EXPECT_EQ(ASCAN(a, Value(obj)), 6);
  Value isNumber = Value::block([](const Args& x) { return Value(x[0].isNumber() && x[1].num() > 3); });
  EXPECT_EQ(ASCAN(a, isNumber), 7);
}

TEST(Arrays, SortDefaultOrderAndBlocks) {
  Value a = Value::array({Value("b"), Value("Á"), Value("a"), Value("B")});
  ASORT(a);
  EXPECT_EQ(show(a), "B,a,b,Á");  // CP852 byte order: Á (0xB5) after the ASCII letters

  Value n = Value::array({5, 3, 9, 1, 7});
  ASORT(n, 2, 3);  // only 3,9,1
  EXPECT_EQ(show(n), "5,1,3,9,7");

  // Descending on element 1, equal keys keeping their order (the sort is stable).
  auto row = [](int k, const char* name) { return Value::array({k, Value(name)}); };
  Value rows = Value::array({row(1, "x"), row(2, "y"), row(1, "z"), row(3, "w")});
  ASORT(rows, 1, -1, Value::block([](const Args& p) {
          return Value(p[0].items()[0].num() > p[1].items()[0].num());
        }));
  std::string order;
  for (const Value& r : rows.items()) order += r.items()[1].text();
  EXPECT_EQ(order, "wyxz");

  // A block that is no order at all, or not logical, gives some order without harm.
  Value many = Value::array();
  for (int i = 0; i < 200; ++i) AADD(many, Value(i % 17));
  int calls = 0;
  ASORT(many, 1, -1, Value::block([&](const Args&) { return Value(++calls % 3 == 0); }));
  ASORT(many, 1, -1, Value::block([](const Args&) { return Value("not logical"); }));
  EXPECT_EQ(aLen(many), 200);
}

TEST(Arrays, CloneIsDeepForArraysOnly) {
  Value leaf = Value::array({1});
  Value shared(NULLOBJECT());
  Value a = Value::array({leaf, Value::array({leaf}), shared});
  a.items().push_back(a);  // self-containing
  Value c = ACLONE(a);
  EXPECT_FALSE(c.identical(a));
  EXPECT_FALSE(c.items()[0].identical(leaf));
  c.items()[0].items()[0] = Value(9);
  EXPECT_EQ(leaf.items()[0].num(), 1);
  EXPECT_TRUE(c.items()[1].items()[0].identical(c.items()[0]));  // met twice, copied once
  EXPECT_TRUE(c.items()[2].identical(shared));                   // objects are shared
  EXPECT_TRUE(c.items()[3].identical(c));                        // the cycle is kept
  a.items().pop_back();
  c.items().pop_back();

  int sum = 0;
  AEVAL(Value::array({1, 2, 3}), Value::block([&](const Args& p) {
          sum += static_cast<int>(p[0].num() * p[1].num());
          return Value();
        }),
        2);
  EXPECT_EQ(sum, 2 * 2 + 3 * 3);
}
