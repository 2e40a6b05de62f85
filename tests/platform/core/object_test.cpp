/*
 * Builds a small class tree through the class macros and drives it by name: creation from the
 * registry, lookup of methods and members, message sending, and the accessAssign helper behind the
 * members. A class description is made once, on the first call of staticClassInfo, and a child's
 * description takes in its parents', so a TabPage also answers to the methods of Area and Parent.
 * The null object is shared, so its test has to put back what it changes.
 */
#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/object.h"

using namespace platform;

namespace {

// A small hierarchy with a mixin, shaped like the class library's: every class derives
// from Object virtually.
class Area : public virtual Object {
  PLATFORM_CLASS();

 public:
  Value Show(const Args&) {
    shown = true;
    return Value(true);
  }
  bool shown = false;
};

class Parent : public virtual Object {
  PLATFORM_CLASS();

 public:
  Value SetChangeState(const Args& a) { return a[0]; }
};

class TabPage : public Area, public Parent {
  PLATFORM_CLASS();

 public:
  std::string caption;
  BlockPtr validation;
  int Status() const override { return status; }
  int status = 0;
};

}  // namespace

const ClassInfo& Area::staticClassInfo() {
  // Hide is listed with no handler: the class knows the name, yet sending it must end in the same
  // error as an unknown one.
  static const ClassInfo& info = ClassDef("kvArea").method("Show", &Area::Show).method("Hide").done();
  return info;
}
const ClassInfo& Parent::staticClassInfo() {
  static const ClassInfo& info =
      ClassDef("kvParent").method("SetChangeState", &Parent::SetChangeState).done();
  return info;
}
const ClassInfo& TabPage::staticClassInfo() {
  // Status goes through a lambda on Object&, so the virtual call reaches TabPage's override.
  // Caption and Validation are members, which lookups report apart from methods.
  static const ClassInfo& info =
      ClassDef("kvTabPage", {&Area::staticClassInfo(), &Parent::staticClassInfo()})
          .method("Status", [](Object& o, const Args&) { return Value(o.Status()); })
          .member<TabPage>("Caption", [](TabPage& t, const Args& a) { return accessAssign(t.caption, a); })
          .member<TabPage>("Validation",
                           [](TabPage& t, const Args& a) { return accessAssign(t.validation, a); })
          .factory([] { return std::make_shared<TabPage>(); })
          .done();
  return info;
}
PLATFORM_REGISTER_CLASS(TabPage);

TEST(Objects, RegistryAnswersByNameCaseInsensitively) {
  Value page(createObject("KVTABPAGE"));
  ASSERT_TRUE(page.isObject());
  const Object& o = *page.object();
  EXPECT_EQ(o.className(), "kvTabPage");
  for (const char* name : {"kvTabPage", "KVAREA", "kvparent"}) EXPECT_TRUE(o.isDerivedFrom(name)) << name;
  EXPECT_FALSE(o.isDerivedFrom("kvTabEditPage"));
  EXPECT_TRUE(IsMethod(page, "show"));            // from the first parent
  EXPECT_TRUE(IsMethod(page, "SETCHANGESTATE"));  // from the second
  EXPECT_FALSE(IsMethod(page, "Caption"));
  EXPECT_TRUE(IsMemberVar(page, "caption"));
  EXPECT_FALSE(IsMethod(Value(1), "Show"));
  EXPECT_EQ(findClass("nonexistent"), nullptr);
  EXPECT_EQ(createObject("kvArea"), nullptr);  // no factory
}

TEST(Objects, SendDispatchesMethodsAndMembers) {
  auto page = std::make_shared<TabPage>();
  EXPECT_TRUE(page->send("SHOW").logical());
  // Read from the object directly, which proves that the handler ran on this very instance.
  EXPECT_TRUE(page->shown);
  EXPECT_EQ(page->send("SetChangeState", {Value(3)}).num(), 3);
  EXPECT_EQ(page->send("Status").num(), 0);
  page->send("Caption", {Value("Általános")});
  EXPECT_EQ(page->caption, "Általános");

  for (const char* missing : {"Hide" /* listed without a handler */, "NoSuchMessage"}) {
    try {
      page->send(missing);
      // FAIL records the failure and returns from the test, so the catch below does not take it
      // for the expected error.
      FAIL() << missing;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, gen::NoMethod);
    }
  }
}

TEST(Objects, AccessAssign) {
  std::string text = "old";
  EXPECT_EQ(accessAssign(text, {}).text(), "old");               // no argument: read
  EXPECT_EQ(accessAssign(text, {Value(5)}).text(), "old");       // type not accepted
  EXPECT_EQ(text, "old");
  EXPECT_EQ(accessAssign(text, {Value("new")}).text(), "old");   // stores, returns previous
  EXPECT_EQ(text, "new");
  EXPECT_EQ(accessAssign(text, {Value()}).text(), "new");        // NIL does not clear a text
  EXPECT_EQ(text, "new");

  int n = 1;
  // The fraction is cut, not rounded: 7.9 is stored as 7.
  accessAssign(n, {Value(7.9)});
  EXPECT_EQ(n, 7);

  BlockPtr blk;
  Value b = Value::block([](const Args&) { return Value(42); });
  // A block slot that was never set reports NIL as its previous value.
  EXPECT_TRUE(accessAssign(blk, {b}).isNil());
  EXPECT_EQ(accessAssign(blk, {}).eval().num(), 42);
  accessAssign(blk, {Value()});  // one NIL argument clears a block slot
  EXPECT_EQ(blk, nullptr);

  // The same block value also fits a function slot, and NIL empties that too.
  BlockFn fn;
  accessAssign(fn, {b});
  EXPECT_EQ(fn(Args{}).num(), 42);
  accessAssign(fn, {Value()});
  EXPECT_FALSE(fn);
}

TEST(Objects, NullObjectAndCargo) {
  const ObjectPtr& null = NULLOBJECT();
  EXPECT_EQ(null, NULLOBJECT());
  EXPECT_EQ(null->className(), "Null");
  EXPECT_FALSE(null->hasMethod("Status"));
  null->cargo = Value("status text");
  EXPECT_EQ(NULLOBJECT()->cargo.text(), "status text");
  // The next caller of NULLOBJECT gets this same object, so a cargo left here would leak into
  // later tests.
  null->cargo = Value();
}
