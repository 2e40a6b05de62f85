#include <gtest/gtest.h>

#include "classlib/appsvc/globalvar.h"
#include "platform/sys/testdir.h"

using namespace vexa2;
using platform::Value;
using Names = std::vector<std::string>;

TEST(GlobalStore, ProcessStoreHasOneSlotUnlessInitialisedFirst) {
  // The process's store is made by the first function of the family without a count: one
  // slot (unless another test of this run has replaced it by a restored one); a later
  // GLOBALINIT changes nothing.
  long count = 0;
  GLOBALLISTID(&count);
  if (count == 1) {
    GLOBALSETVAR(Value(2), Value(5));
    EXPECT_TRUE(GLOBALGETVAR(Value(2)).isNil());
  }
  GLOBALINIT(10);
  long after = 0;
  GLOBALLISTID(&after);
  EXPECT_EQ(after, count);
  GLOBALDELVAR();
  GLOBALSETVAR(Value(" total "), Value(5));
  EXPECT_EQ(GETGLOBALVAR(Value("TOTAL")).numOr(0), 5);
  SETGLOBALVAR(Value("total"), Value(3), Value("+"));
  EXPECT_EQ(GLOBALGETVAR(Value("Total")).numOr(0), 8);
  EXPECT_EQ(GLOBALLISTID(), (Names{"TOTAL"}));
  GLOBALDELVAR();
  EXPECT_TRUE(GLOBALLISTID().empty());
}

TEST(GlobalStore, SetGetDeleteAndOperators) {
  GlobalVar g;
  g.Init(3);
  g.SetVar(Value("N"), Value(5)).SetVar(Value("N"), Value(3), Value("+"));
  EXPECT_EQ(g.GetVar(Value("n")).numOr(0), 8);
  g.SetVar(Value("N"), Value(3), Value(" + "));  // not an operator: stored plainly
  EXPECT_EQ(g.GetVar(Value("N")).numOr(0), 3);
  g.SetVar(Value("NEW"), Value(3), Value("+"));
  EXPECT_EQ(g.GetVar(Value("NEW")).numOr(0), 3);
  g.SetVar(Value("T"), Value("ab")).SetVar(Value("T"), Value("cd"), Value("+"));
  EXPECT_EQ(g.GetVar(Value("T")).textOr(), "abcd");
  g.SetVar(Value(2), Value(10)).SetVar(Value(2), Value(4), Value("/"));
  EXPECT_EQ(g.GetVar(Value(2)).numOr(0), 2.5);
  g.SetVar(Value(2), Value(0), Value("/"));
  EXPECT_EQ(g.GetVar(Value(2)).numOr(-1), 0);
  g.SetVar(Value(1), Value(1), Value("+"));  // NIL + 1 cannot combine: the new value
  EXPECT_EQ(g.GetVar(Value(1)).numOr(0), 1);
  g.SetVar(Value(4), Value(1));
  EXPECT_TRUE(g.GetVar(Value(4)).isNil());
  g.SetVar(Value(true), Value(1));
  EXPECT_TRUE(g.GetVar(Value(true)).isNil());

  // Arrays: the store's own without indexes, copies with them.
  g.SetVar(Value("A"), Value::array({Value(1), Value::array({Value(2), Value(3)})}));
  g.GetVar(Value("A")).items()[0] = Value(9);
  EXPECT_EQ(g.GetVar(Value("A"), Value(1)).numOr(0), 9);
  EXPECT_EQ(g.GetVar(Value("A"), Value(2), Value(2)).numOr(0), 3);
  EXPECT_TRUE(g.GetVar(Value("A"), Value(7)).isNil());

  EXPECT_EQ(g.ListID(), (Names{"N", "NEW", "T", "A"}));
  g.DelVar(Value("NEW"));
  EXPECT_EQ(g.ListID(), (Names{"N", "T", "A"}));
  const Value all = g.GetVar();
  EXPECT_EQ(all.items()[0].items().size(), 3u);
  EXPECT_EQ(all.items()[1].items().size(), 3u);
  for (const Value& empty : {Value(), Value(0), Value(""), Value("  ")}) {
    GlobalVar h;
    h.Init(2);
    h.SetVar(Value("X"), Value(1)).SetVar(Value(1), Value(1));
    h.DelVar(empty);
    EXPECT_TRUE(h.ListID().empty());
    EXPECT_TRUE(h.GetVar(Value(1)).isNil());
    EXPECT_EQ(h.GetMax(), 2);
  }
}

TEST(GlobalStore, SaveAndRestoreMergedOrReplacing) {
  testutil::TempDir dir;
  GlobalVar saved;
  saved.Init(2);
  saved.SetVar(Value(1), Value("one")).SetVar(Value(2), Value(platform::Date::fromYmd(2026, 1, 2)));
  saved.SetVar(Value("A"), Value::array({Value(true), Value(1.5)})).SetVar(Value("B"), Value("b"));
  saved.Save(dir / "global.mem");

  GlobalVar into;
  into.Init(3);
  into.SetVar(Value(3), Value("kept")).SetVar(Value("C"), Value(3)).SetVar(Value("A"), Value(0));
  into.Restore(dir / "global.mem");
  EXPECT_EQ(into.GetVar(Value(1)).textOr(), "one");
  EXPECT_EQ(into.GetVar(Value(2)).date(), platform::Date::fromYmd(2026, 1, 2));
  EXPECT_EQ(into.GetVar(Value(3)).textOr(), "kept");
  EXPECT_EQ(into.ListID(), (Names{"C", "A", "B"}));
  EXPECT_EQ(into.GetVar(Value("A"), Value(2)).numOr(0), 1.5);

  // Replacing: the process's store becomes the one read, with its own slot count.
  GLOBALSETVAR(Value("BEFORE"), Value(1));
  GLOBALRESTORE(dir / "global.mem", false);
  long count = 0;
  EXPECT_EQ(GLOBALLISTID(&count), (Names{"A", "B"}));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(GLOBALGETVAR(Value(1)).textOr(), "one");

  // A missing file changes nothing.
  into.Restore(dir / "none.mem");
  EXPECT_EQ(into.ListID(), (Names{"C", "A", "B"}));
}
