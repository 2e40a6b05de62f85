/*
 * Checks the value conversions and the array helpers by calling them on literals and comparing
 * results, with no table or window involved. The array cases pin one-based positions, with 0 as
 * the answer when no element qualifies. The deleting and inserting helpers change the array they
 * are given, so the checks in that test build on each other and their order matters.
 */
#include <gtest/gtest.h>

#include "classlib/sysutil/arrayhelpers.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/object.h"
#include "platform/time/dates.h"

using namespace vexa2;
using platform::Value;

namespace {
// A minimal object whose Status() answers a plain field, so the test can move it between states
// without a real create or destroy.
class Part : public platform::Object {
  PLATFORM_CLASS();

 public:
  int status = 1;
  int Status() const override { return status; }
};
const platform::ClassInfo& Part::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("convertTestPart").done();
  return info;
}
}  // namespace

TEST(Convert, AsStringAndNtrim) {
  EXPECT_EQ(ASSTRING(true), ".T.");
  EXPECT_EQ(ASSTRING(false), ".F.");
  EXPECT_EQ(ASSTRING(Value::array({1})), "");
  EXPECT_EQ(ASSTRING(Value()), "");
  EXPECT_EQ(ASSTRING(Value(12)), "12");
  EXPECT_EQ(ASSTRING(Value(3.5), 2), "3.50");
  EXPECT_EQ(ASSTRING("abc"), "abc");
  // Compared with DTOC rather than a literal, so the check holds under whichever date format is
  // set.
  EXPECT_EQ(ASSTRING(platform::STOD("20240131")), platform::DTOC(platform::STOD("20240131")));
  EXPECT_EQ(NTRIM(2.5, 2), "2.50");
  EXPECT_EQ(NTRIM(-7), "-7");
  EXPECT_EQ(STRINGNUMBER(5, 3, "0"), "005");
  EXPECT_EQ(STRINGNUMBER(5, 3), "  5");
}

TEST(Convert, CastsAndLengths) {
  for (const char* t : {"t", ".t.", "T", ".T."}) EXPECT_TRUE(CASTL(t)) << t;
  // Text must match exactly: neither the longer word nor a surrounding space is accepted.
  for (const char* t : {"TRUE", " T", "T ", ""}) EXPECT_FALSE(CASTL(t)) << t;
  EXPECT_TRUE(CASTL(1.0));
  EXPECT_FALSE(CASTL(2));
  EXPECT_FALSE(CASTL(-1));
  EXPECT_FALSE(CASTL(platform::DATE()));
  EXPECT_EQ(CASTN(platform::DATE()), 0);
  EXPECT_EQ(CASTN(true), 1);
  EXPECT_EQ(CASTN("12abc"), 12);
  EXPECT_EQ(CASTN("abc"), 0);
  EXPECT_EQ(XLEN(platform::DATE()), 8);
  EXPECT_EQ(XLEN(true), 1);
  EXPECT_EQ(XLEN(Value::block([](const platform::Args&) { return Value(); })), 0);
  // Characters are counted, not bytes: the two accented letters take two bytes each in UTF-8,
  // which would give 7.
  EXPECT_EQ(XLEN("árvíz"), 5);
  EXPECT_EQ(XLEN(Value::array(3)), 3);
  EXPECT_EQ(XLEN(Value(5)), 10);
}

TEST(Convert, IsObjectEx) {
  auto p = std::make_shared<Part>();
  EXPECT_TRUE(ISOBJECTEX(Value(p)));
  p->status = 2;  // destroyed
  EXPECT_FALSE(ISOBJECTEX(Value(p)));
  p->status = 0;  // not yet created
  EXPECT_FALSE(ISOBJECTEX(Value(p)));
  EXPECT_TRUE(ISOBJECTEX(Value(platform::NULLOBJECT())));
  EXPECT_FALSE(ISOBJECTEX("text"));
  EXPECT_FALSE(ISOBJECTEX(Value(platform::ObjectPtr())));
}

TEST(ArrayHelpers, DeleteAndInsertResize) {
  Value a = Value::array({1, 2, 3});
  Value same = ADELEX(a, 2);
  // The result is the same array, not a copy, so the later checks can read a.
  EXPECT_TRUE(same.identical(a));
  ASSERT_EQ(a.items().size(), 2u);
  EXPECT_EQ(a.items()[1].num(), 3);
  // Two elements remain, so 3 is already past the end.
  for (long bad : {0L, 3L, -1L}) {
    ADELEX(a, bad);
    EXPECT_EQ(a.items().size(), 2u) << bad;
  }
  Value b = Value::array({1, 2, 3});
  // Position 4 is one past three elements and appends; 6 below would leave a gap after four, so
  // nothing changes.
  AINSEX(b, 4, "x");
  ASSERT_EQ(b.items().size(), 4u);
  EXPECT_EQ(b.items()[3].text(), "x");
  AINSEX(b, 6, "y");
  EXPECT_EQ(b.items().size(), 4u);
  AINSEX(b, 1, "first");
  EXPECT_EQ(b.items()[0].text(), "first");
  EXPECT_EQ(b.items().size(), 5u);
}

TEST(ArrayHelpers, MaxMinFamily) {
  EXPECT_EQ(AMAX(Value::array({3, "a", 7})), 7);
  EXPECT_EQ(AMAX(Value::array({"a", "b"})), 0);
  // A maximum search starting from 0 would fail here.
  EXPECT_EQ(AMAX(Value::array({-5})), -5);
  EXPECT_EQ(AMAXN(Value::array({7, 2, 7})), 1);
  EXPECT_EQ(AMINN(Value::array({2, 5, 2})), 1);
  EXPECT_EQ(AMIN(Value::array({2, 5, -2})), -2);
  EXPECT_EQ(AMAXSTR(Value::array({"ab", "xyz", "klm"})), "xyz");
  // Empty strings never win the maximum, yet AMINSTRN below does pick one.
  EXPECT_EQ(AMAXSTRN(Value::array({"", ""})), 0);
  EXPECT_EQ(AMAXSTR(Value::array({"", ""})), "");
  Value mixed = Value::array({"ab", "", "cd"});
  EXPECT_EQ(AMINSTRN(mixed), 2);
  EXPECT_EQ(AMINSTRLEN(mixed), 0);
  EXPECT_EQ(AMINSTR(Value::array({"abc", 1, "de"})), "de");
  EXPECT_EQ(AMAXSTRLEN(Value::array({"ő", "ab"})), 2);
  // Ranges: a last position beyond the end is cut; first > last finds nothing;
  // a first position below 1 starts at the first element.
  Value n = Value::array({1, 9, 4});
  // The answer counts from the start of the array, not of the range.
  EXPECT_EQ(AMAXN(n, 3, 10), 3);
  EXPECT_EQ(AMAXN(n, 3, 2), 0);
  EXPECT_EQ(AMAX(n, 1, 1), 1);
  EXPECT_EQ(AMAXN(n, -4), 2);
}
