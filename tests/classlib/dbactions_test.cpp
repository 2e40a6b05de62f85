// The database action functions: locks with their attempts, question and box against
// another process, the action bracket, appending with record recycling, deleting, the
// record lists and the writing of field data.
#include <gtest/gtest.h>

#include "classlib/appsvc/settings.h"
#include "classlib/dbserver/dbwrite.h"
#include "dbserver_fixture.h"
#include "platform/core/settings.h"

using namespace vexa2;
using namespace dbfix;

namespace {

const char* kLockBox = "Zárolási hiba|Rekord zárolás sikertelen!";
const char* kLockQuestion = "Zárolási hiba|Rekord zárolás sikertelen. Újra?";

class ActionFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    makeItems(dir);
    useItems(dir);
  }
  void TearDown() override {
    DBENDACTION();
    db::DBCLOSEALL();
  }
  std::string file() const { return dir / "items.dbf"; }
  testutil::TempDir dir;
  testbox::Boxes boxes;
};

}  // namespace

// Attempts, waits, question and box of the record and file locks while another process
// holds the record (or the file).
TEST_F(ActionFunctions, LocksRetryAsToldAgainstAnotherProcess) {
  struct Case {
    const char* what;
    long held;  // record held elsewhere, 0 the file
    std::function<bool()> call;
    bool yes;  // the answer to the question
    bool result;
    int waits;
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases{
      {"ten tries: n + 2 attempts", 3, [] { return DBRECLOCK(std::nullopt, 10); }, false, false, 11, {kLockBox}},
      {"one try", 3, [] { return DBRECLOCK(3L, 1); }, false, false, 2, {kLockBox}},
      {"question answered No", 3, [] { return DBRECLOCK(std::nullopt, 0, true); }, false, false, 0,
       {kLockQuestion, kLockBox}},
      {"file lock, one try", 0, [] { return DBFILELOCK(1, false); }, false, false, 2, {kLockBox}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::DBGOTO(3);
    Holder holder(file(), c.held);
    CountedWaits waits;
    boxes.shown.clear();
    boxes.yes = c.yes;
    EXPECT_EQ(c.call(), c.result);
    EXPECT_EQ(waits.count, c.waits);
    EXPECT_EQ(boxes.shown, c.boxes);
  }
}

TEST_F(ActionFunctions, UnlimitedLockWaitsUntilTheOtherProcessLetsGo) {
  db::DBGOTO(4);
  Holder holder(file(), 4);
  CountedWaits waits([&](int n) {
    if (n == 3) holder.go();
  });
  EXPECT_TRUE(DBRECLOCK());
  EXPECT_EQ(waits.count, 3);
  EXPECT_TRUE(ISLOCKED(4));
  EXPECT_TRUE(boxes.shown.empty());
}

// Answering at once needs the record asked for itself to be locked, not the current one.
TEST_F(ActionFunctions, LockAnswersAtOnceOnlyForTheRecordItself) {
  db::DBGOTO(2);
  ASSERT_TRUE(DBRECLOCK());
  CountedWaits waits;
  EXPECT_TRUE(DBRECLOCK());  // the current record, held by us
  EXPECT_EQ(waits.count, 0);
  Holder holder(file(), 5);
  EXPECT_FALSE(DBRECLOCK(5L, 1));  // record 2 is ours, record 5 is not
  EXPECT_EQ(waits.count, 2);
  EXPECT_FALSE(ISLOCKED(5));
}

TEST_F(ActionFunctions, FileLockCoversEveryRecordUntilUnlocked) {
  ASSERT_TRUE(DBFILELOCK(1, false));
  for (long r : {1L, 7L, 10L}) EXPECT_TRUE(ISLOCKED(r)) << r;
  DOUNLOCK(7L);  // one record released, and the area leaves the file-lock list
  db::DBUNLOCK();
  EXPECT_FALSE(ISLOCKED(1));
  ASSERT_TRUE(DBFILELOCK());
  DOUNLOCKALL();
  EXPECT_FALSE(ISLOCKED(3));
}

// Inside the action bracket a failure unwinds with the record number or the alias.
TEST_F(ActionFunctions, ActionBracketUnwindsWithRecordOrAlias) {
  struct Case {
    const char* what;
    long held;
    std::function<void()> call;
    Value carried;
  };
  const std::vector<Case> cases{
      {"record lock", 6, [] { DBRECLOCK(std::nullopt, 1); }, Value(6)},
      {"delete", 6, [] { DBRECDELETE(); }, Value(6)},
      {"recall", 6, [] { DBRECRECALL(1); }, Value(6)},
      {"file lock", 0, [] { DBFILELOCK(1); }, Value("ITEMS")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::DBGOTO(6);
    Holder holder(file(), c.held);
    CountedWaits waits;
    DBBEGINACTION();
    Value caught;
    try {
      c.call();
      ADD_FAILURE() << "no unwinding";
    } catch (const DbActionFailure& f) {
      caught = f.value;
    }
    DBRECOVERACTION();
    EXPECT_TRUE(caught.identical(c.carried)) << caught.textOr() << caught.numOr(-1);
    EXPECT_FALSE(dbActionActive());
    // Notifications were resumed on the way out.
    EXPECT_EQ(db::Workspace::current().area(db::SELECT())->notificationsSuspended(), 0);
  }
  // Outside the bracket the same failure answers false.
  Holder holder(file(), 6);
  CountedWaits waits;
  EXPECT_FALSE(DBRECLOCK(6L, 1));
}

TEST_F(ActionFunctions, AppendReusesTheFirstDeletedRecordWithItsKeepList) {
  const long before = db::LASTREC();
  // Recycling off, or the first record of the order not deleted: a plain append.
  ASSERT_TRUE(DBRECAPPEND(false, std::nullopt, false));
  EXPECT_EQ(db::LASTREC(), before + 1);
  EXPECT_TRUE(ISLOCKED());
  ASSERT_TRUE(DBRECAPPEND(false, std::nullopt, true));
  EXPECT_EQ(db::LASTREC(), before + 2);
  // Deleting with recycling empties the record (its CODE key sorts first); the keep list
  // spares NAME.
  db::DBGOTO(5);
  ASSERT_TRUE(DBRECDELETE(false, 0, Value(), true, Value::array({Value("name")})));
  EXPECT_FALSE(ISLOCKED(5));
  EXPECT_EQ(field("CODE"), "    ");
  EXPECT_EQ(field("NAME"), "N5      ");
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  ASSERT_TRUE(DBRECAPPEND(false, std::nullopt, true, Value::array({Value("NAME")})));
  EXPECT_EQ(db::RECNO(), 5);
  EXPECT_FALSE(db::DELETED());
  EXPECT_TRUE(ISLOCKED(5));
  EXPECT_EQ(field("NAME"), "N5      ");
  EXPECT_EQ(db::LASTREC(), before + 2);
  EXPECT_TRUE(platform::settings().get(platform::set::Deleted).logicalOr(false));  // put back
  platform::settings().set(platform::set::Deleted, hidden);
  db::fieldPutByName("CODE", Value("E01"));  // no longer first in the order
  db::DBCOMMIT();
  db::DBUNLOCK();
  // The library-wide switch decides when the call does not.
  db::DBGOTO(7);
  ASSERT_TRUE(DBRECDELETE(false, 0, Value(), true));
  SETRECRECYCLING(true);
  EXPECT_TRUE(DBRECAPPEND());
  SETRECRECYCLING(false);
  EXPECT_EQ(db::RECNO(), 7);
}

// Two processes reach for the same deleted record: the one that gets the lock second finds
// the record taken and appends instead.
TEST_F(ActionFunctions, AppendRacingForOneDeletedRecordAppendsWhenItWasTaken) {
  db::DBGOTO(8);
  ASSERT_TRUE(DBRECDELETE(false, 0, Value(), true));
  db::DBCOMMIT();
  const long before = db::LASTREC();
  const std::string f = file();
  Holder other(f, 8, [] {
    // The other workstation reuses the record while this one waits for its lock.
    db::DBGOTO(8);
    db::DBRECALL();
    db::fieldPutByName("NAME", Value("TAKEN"));
    db::DBCOMMIT();
  });
  CountedWaits waits([&](int n) {
    if (n == 1) other.go();
  });
  ASSERT_TRUE(DBRECAPPEND(false, std::nullopt, true));
  EXPECT_EQ(waits.count, 1);
  EXPECT_EQ(db::LASTREC(), before + 1);
  EXPECT_EQ(db::RECNO(), before + 1);
  EXPECT_FALSE(ISLOCKED(8));  // the taken record was let go
  db::DBGOTO(8);
  EXPECT_EQ(field("NAME"), "TAKEN   ");
  EXPECT_FALSE(db::DELETED());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ActionFunctions, DeleteTellsWhichRecordToShowNext) {
  struct Case {
    const char* code;
    long next;  // record number, in CODE order
  };
  // Order: A01(2) A02(6) B01(4) B02(1) B03(7) C01(3) C02(9) D01(8) E01(5) E02(10)
  for (const Case& c : {Case{"B01", 1}, {"E02", 5}, {"A01", 6}}) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(db::DBSEEK(Value(c.code)));
    long next = -1;
    EXPECT_TRUE(DBRECDELETEEX(next));
    EXPECT_EQ(next, c.next);
    EXPECT_TRUE(db::DELETED());
    EXPECT_FALSE(ISLOCKED());
  }
  // The only visible record left: nothing to show.
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  db::DBSETFILTER(Value::block([](const platform::Args&) { return Value(field("CODE") == "D01 "); }), "CODE='D01'");
  db::DBGOTOP();
  long next = -1;
  EXPECT_TRUE(DBRECDELETEEX(next));
  EXPECT_EQ(next, 0);
  db::DBCLEARFILTER();
  platform::settings().set(platform::set::Deleted, hidden);
  // A No to the question: nothing deleted, no lock tried.
  boxes.yes = false;
  db::DBGOTO(3);
  EXPECT_FALSE(DBRECDELETE(true));
  EXPECT_FALSE(db::DELETED());
  // A record locked before the call is released by the delete.
  ASSERT_TRUE(DBRECLOCK());
  EXPECT_TRUE(DBRECDELETE());
  EXPECT_FALSE(ISLOCKED(3));
  // At end of file: true, nothing done.
  db::DBGOTO(db::LASTREC() + 1);
  EXPECT_TRUE(DBRECDELETE());
}

TEST_F(ActionFunctions, AreaLockLocksARunOfRecords) {
  auto numbers = [](const Value& list) {
    std::vector<long> out;
    for (const Value& v : list.items()) out.push_back(static_cast<long>(v.num()));
    return out;
  };
  auto everyOther = Value::block([](const platform::Args&) { return Value(long(db::fieldGetByName("N").num()) % 20 == 0); });
  struct Case {
    const char* what;
    std::function<Value()> call;
    std::vector<long> locked;
  };
  const std::vector<Case> cases{
      {"count 0: the current record", [] { return AREALOCK(Value(), Value(1), Value(), Value(), Value(0)); }, {3}},
      {"count 2: three records", [] { return AREALOCK(Value(), Value(1), Value(), Value(), Value(2)); }, {3, 4, 5}},
      {"for block", [&] { return AREALOCK(Value(), Value(1), Value(), everyOther, Value(), Value(true)); }, {4, 6, 8, 10}},
      {"while block", [] {
         return AREALOCK(Value::block([](const platform::Args&) { return Value(db::RECNO() < 6); }), Value(1));
       }, {3, 4, 5}},
  };
  ASSERT_TRUE(db::ORDSETFOCUS(0) >= 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::DBGOTO(3);
    EXPECT_EQ(numbers(c.call()), c.locked);
    EXPECT_EQ(db::RECNO(), 3);
    db::DBUNLOCK();
  }
  // A record held elsewhere uses up the tries (half a try per failed attempt) and is passed
  // over; the records after it are not tried once the tries are gone.
  Holder holder(file(), 4);
  CountedWaits waits;
  db::DBGOTO(3);
  EXPECT_EQ(numbers(AREALOCK(Value(), Value(1), Value(), Value(), Value(3))), (std::vector<long>{3}));
  EXPECT_EQ(waits.count, 2);
  EXPECT_TRUE(boxes.shown.empty());
  // A No to the question releases everything.
  db::DBUNLOCK();
  boxes.yes = false;
  db::DBGOTO(3);
  EXPECT_TRUE(AREALOCK(Value(), Value(0), Value(), Value(), Value(3)).items().empty());
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{kLockQuestion}));
}

TEST_F(ActionFunctions, WriteDataLocksAppendsAndCommits) {
  // A name and a position: the name in the caller's array becomes its position.
  db::DBGOTO(2);
  Value fields = Value::array({Value("NAME"), Value(2)});
  EXPECT_TRUE(DBRECWRITEDATA(fields, Value::array({Value("W"), Value(77)})));
  EXPECT_EQ(fields.items()[0].num(), 3);
  EXPECT_EQ(field("NAME"), "W       ");
  EXPECT_EQ(db::fieldGetByName("N").num(), 77);
  EXPECT_FALSE(ISLOCKED(2));  // locked for the write only
  // Too few values: nothing written, still true.
  EXPECT_TRUE(DBRECWRITEDATA(Value::array({Value("NAME"), Value("CODE")}), Value::array({Value("X")})));
  EXPECT_EQ(field("NAME"), "W       ");
  // A record locked before stays locked.
  ASSERT_TRUE(DBRECLOCK());
  EXPECT_TRUE(DBRECWRITEDATA(Value("CODE"), Value("Z9")));
  EXPECT_TRUE(ISLOCKED(2));
  db::DBUNLOCK();
  // At end of file a record is appended, written and released.
  const long before = db::LASTREC();
  db::DBGOTO(before + 1);
  EXPECT_TRUE(DBRECWRITEDATA(Value("NAME"), Value("NEW")));
  EXPECT_EQ(db::LASTREC(), before + 1);
  EXPECT_FALSE(ISLOCKED(before + 1));
  // Append with data: written and still locked.
  EXPECT_TRUE(DBRECAPPENDDATA(Value("NAME"), Value("MORE")));
  EXPECT_EQ(field("NAME"), "MORE    ");
  EXPECT_TRUE(ISLOCKED());
  db::DBUNLOCK();
  // A record held elsewhere: the lock's twelve attempts, its box, false.
  db::DBGOTO(9);
  Holder holder(file(), 9);
  CountedWaits waits;
  EXPECT_FALSE(DBRECWRITEDATA(Value("NAME"), Value("NO")));
  EXPECT_EQ(waits.count, 11);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{kLockBox}));
}

TEST_F(ActionFunctions, AreaDeleteAndWriteWalkTheirLists) {
  // Without a list: every record in natural order; the order is controlling again after.
  std::vector<long> seen;
  db::DBGOTO(5);
  AREAWRITE(Value(), Value::array({Value::block([&](const platform::Args&) {
                                     seen.push_back(db::RECNO());
                                     return Value();
                                   })}));
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(db::INDEXORD(), 1);
  EXPECT_EQ(db::RECNO(), 5);
  EXPECT_EQ(SELECTINDEX(), 1);
  EXPECT_EQ(SELECTINDEX(Value(0)), 1);
  EXPECT_EQ(DBSET2ORDER(Value(1)), 0);
  EXPECT_EQ(db::INDEXORD(), 1);
  AREADELETE(Value::array({Value(2), Value(9)}));
  for (long r : {2L, 9L}) {
    db::DBGOTO(r);
    EXPECT_TRUE(db::DELETED());
  }
}
