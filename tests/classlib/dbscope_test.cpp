// The data server's navigation inside its restrictions: index scopes (prefix values, the
// for block), the scope check, positioning and seeking with the phantom record, skipping,
// user scopes and their file, related children, orders, evaluation and the notifications a
// registered client hears.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "classlib/dbserver/dbopen.h"
#include "classlib/dbserver/srvstack.h"
#include "dbserver_fixture.h"
#include "platform/core/errorsys.h"
#include "platform/gui/window.h"

using namespace vexa2;
using namespace dbfix;
using platform::Args;

namespace {

// Order by CODE: A01(2) A02(6) B01(4) B02(1) B03(7) C01(3) C02(9) D01(8) E01(5) E02(10).
constexpr long kPhantom = 11;

Value block(std::function<bool()> f) {
  return Value::block([f](const Args&) { return Value(f()); });
}
// Admits the records whose N is a multiple of 20: A01(2) A02(6) B01(4) D01(8) E02(10).
Value evenTens() { return block([] { return long(db::fieldGetByName("N").numOr(0)) % 20 == 0; }); }

class DbScope : public ::testing::Test {
 protected:
  void SetUp() override {
    makeItems(dir);
    s = openServer(dir);
    ASSERT_TRUE(s);
    errors.clear();
    previous = platform::errorBlock([this](platform::ErrorObject& e) {
      errors.push_back(e.subSystem + "/" + std::to_string(e.genCode) + "/" + e.description);
      return Value(false);
    });
  }
  void TearDown() override {
    platform::errorBlock(previous);
    db::DBCLOSEALL();
  }
  long rec() { return s->Recno(); }
  Value flagsRow() { return s->SaveScope(); }
  testutil::TempDir dir;
  std::shared_ptr<kvDbServer> s;
  std::vector<std::string> errors;
  platform::ErrorHandler previous;
  testbox::Boxes boxes;
};

class Counter : public db::NotifyClient {
 public:
  void Notify(int event, int code) override {
    if (event == db::kDbNotifyEvent) codes.push_back(code);
  }
  std::vector<int> codes;
};

// A window that takes the area's notifications, as the data dialogs do.
class WindowClient : public platform::gui::Window, public db::NotifyClient {
 public:
  void Notify(int, int) override {}
};

}  // namespace

TEST_F(DbScope, PrefixValuesBoundTheMoves) {
  s->TopScope(Value("B"));
  s->BottomScope(Value("B"));
  s->GoTop();
  EXPECT_EQ(rec(), 4);
  s->GoBottom();
  EXPECT_EQ(rec(), 7);
  EXPECT_EQ(s->ScopeLastRec(), 3);
  EXPECT_EQ(rec(), 7);  // counting goes back to the record
  s->Skip(1);
  EXPECT_TRUE(s->Eof());
  EXPECT_EQ(rec(), kPhantom);
  s->Skip(-1);
  EXPECT_EQ(rec(), 7);
  EXPECT_FALSE(s->Eof());
  s->Skip(1);
  s->Skip(-2);
  EXPECT_EQ(rec(), 1);
  // No key with the prefix: both ends on the phantom record.
  s->TopScope(Value("BX"));
  s->BottomScope(Value("BX"));
  s->GoTop();
  EXPECT_TRUE(s->Eof());
  s->GoBottom();
  EXPECT_TRUE(s->Eof());
  EXPECT_EQ(rec(), kPhantom);
  // Every key below the top: the end flag, not the beginning one.
  s->ClearScope();
  s->TopScope(Value("Z"));
  s->GoTop();
  EXPECT_TRUE(s->Eof());
  EXPECT_FALSE(s->Bof());
  // The last candidate lies before the top: both flags.
  s->TopScope(Value("C"));
  s->BottomScope(Value("B"));
  s->GoBottom();
  EXPECT_TRUE(s->Eof());
  EXPECT_TRUE(s->Bof());
}

TEST_F(DbScope, BottomIsFoundForEveryKeyType) {
  // Numbers with fractions: the last key not past 12 is 10 (N 40), not past it.
  s->CreateIndex("N/4", "", dir / "quarter.ntx");
  s->OpenIndex(Value(dir / "quarter.ntx"));  // the only order
  ASSERT_EQ(s->IndexCount(), 1);
  s->BottomScope(Value(12));
  s->GoBottom();
  EXPECT_EQ(rec(), 4);
  EXPECT_FALSE(s->Eof());
  s->BottomScope(Value(2));  // below every key
  s->GoBottom();
  EXPECT_TRUE(s->Eof());
  // Natural order: the platform's last record, no scope check.
  s->SetOrder(Value(0));
  s->ForScope(evenTens());
  s->GoBottom();
  EXPECT_EQ(rec(), 10);
  s->GoTop();
  EXPECT_EQ(rec(), 2);
  EXPECT_TRUE(errors.empty());
}

TEST_F(DbScope, ScopeMisuseReachesTheHandlerAndGoesOn) {
  s->SetOrder(Value(0));
  EXPECT_TRUE(s->TopScope(Value("X")).isNil());
  EXPECT_EQ(errors, (std::vector<std::string>{"SCOPE/4/SetScope on workarea with no active index"}));
  EXPECT_EQ(s->TopScope().text(), "X");  // stored all the same, in row 1
  s->ForScope(evenTens());  // a for block needs no order
  EXPECT_EQ(errors.size(), 1u);
  auto closed = std::make_shared<kvDbServer>();
  EXPECT_FALSE(closed->InitScope());
  EXPECT_EQ(errors.back(), "SCOPE/3/Scope on workarea 0");
  EXPECT_TRUE(closed->SaveScope().items()[0].isNil());
  // A server that is not open answers like the abstract server and touches no area.
  const int area = db::SELECT();
  EXPECT_EQ(closed->Recno(), 0);
  EXPECT_FALSE(closed->Eof());
  EXPECT_FALSE(closed->Used());
  EXPECT_EQ(closed->send("Skip", {Value(1)}).object(), closed);
  EXPECT_EQ(db::SELECT(), area);
}

TEST_F(DbScope, ScopeRowsAreKeptPerOrderAndResizedAtTheEnd) {
  // Top 0 is stored and respected, but does not make the row scoped.
  s->TopScope(Value(""));
  EXPECT_FALSE(s->IsScoped());
  s->TopScope(Value("B"));
  s->BottomScope(Value("C"));
  EXPECT_TRUE(s->IsScoped());
  s->ClearScope(1);
  EXPECT_TRUE(s->BottomScope().text() == "C");
  s->ClearScope(2);
  EXPECT_FALSE(s->IsScoped());
  // A second order: a fresh row is added; saved scopes go into the row of the order
  // controlling at the restore.
  s->CreateIndex("N", "", dir / "byn.ntx");
  s->OpenIndex(Value::array({Value(dir / "items.ntx"), Value(dir / "byn.ntx")}));
  EXPECT_EQ(s->IndexCount(), 2);
  EXPECT_EQ(s->dbCargo().isNil(), true);
  s->TopScope(Value("B"));
  const Value saved = s->SaveScope();
  s->SetOrder(Value("BYN"));  // the index file's name picks order 2
  EXPECT_EQ(s->IndexOrd(), 2);
  EXPECT_TRUE(s->TopScope().isNil());
  s->SetOrder(Value(1));
  s->SetIndexTopScope(Value::array(), Value(30));  // every order
  EXPECT_EQ(s->TopScope().num(), 30);
  s->SetIndexForScope(Value::array({Value(1)}), Value());
  EXPECT_TRUE(s->TopScope().isNil());
  s->SetIndexBottomScope(Value::array({Value(2), Value(9)}), Value(55));
  s->SetOrder(Value(2));
  EXPECT_EQ(s->BottomScope().num(), 55);
  s->RestoreScope(saved);
  EXPECT_EQ(s->TopScope().text(), "B");
  s->SetOrder(Value(1));
  s->BottomScope(Value("ZZ"));
  // Closing the first order moves the second into its place; rows stay tied to numbers.
  s->OrdClose("ITEMS");
  EXPECT_EQ(s->IndexCount(), 1);
  EXPECT_EQ(s->OrdKey(1), "N");
  s->InitScope();
  s->SetOrder(Value(1));
  EXPECT_EQ(s->BottomScope().text(), "ZZ");  // the row of the former order 1
  s->ClearIndex();
  EXPECT_EQ(s->IndexCount(), 0);
}

// The scope check in each mode, from the rejected record B02 (record 1).
TEST_F(DbScope, CheckForScopeSearchesInTheModesDirection) {
  struct Case {
    int mode;
    Value sought;
    bool soft;
    bool result;
    long ends;
  };
  const std::vector<Case> cases{
      {1, Value(), false, true, 8},    {-1, Value(), false, true, 4},   {3, Value(), false, true, 8},
      {4, Value(), false, true, 4},    {2, Value("B02"), false, false, 7}, {2, Value("B02"), true, true, 8},
      {0, Value(), false, true, 1},    {5, Value(), false, true, 1},
  };
  s->ForScope(evenTens());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    s->Goto(1, true);
    EXPECT_EQ(s->send("CheckForScope", {Value(c.mode), c.sought, Value(c.soft)}).logical(), c.result);
    EXPECT_EQ(rec(), c.ends);
  }
  // Without a for block: true at once, nothing moves.
  s->ForScope(Value());
  s->Goto(1, true);
  EXPECT_TRUE(s->send("CheckForScope", {Value(1)}).logical());
  EXPECT_EQ(rec(), 1);
  // Nothing admitted between the top and bottom values: end flag, the pointer where the
  // second search stopped (not parked).
  s->TopScope(Value("B"));
  s->BottomScope(Value("B"));
  s->ForScope(block([] { return false; }));
  s->Goto(1, true);
  EXPECT_FALSE(s->send("CheckForScope", {Value(4)}).logical());
  EXPECT_NE(rec(), kPhantom);
}

TEST_F(DbScope, SkipFollowsItsRegimes) {
  struct Case {
    const char* what;
    Value top, bottom, forBlock;
    long start;  // 0: the phantom record
    long count;
    long ends;
    bool eof, bof;
  };
  const std::vector<Case> cases{
      {"no scope, past the end", {}, {}, {}, 10, 1, kPhantom, true, false},
      {"no scope, before the start", {}, {}, {}, 2, -1, 2, false, true},
      {"no scope, from the phantom", {}, {}, {}, 0, -2, 5, false, false},
      {"bottom only, forward past it", {}, Value("B"), {}, 7, 1, kPhantom, true, false},
      {"bottom only, backward free", {}, Value("B"), {}, 4, -2, 2, false, false},
      {"bottom only, zero from the phantom", {}, Value("B"), {}, 0, 0, 7, false, false},
      {"top only, backward past it", Value("C"), {}, {}, 3, -1, 3, false, true},
      {"top only, forward free", Value("C"), {}, {}, 10, 1, kPhantom, true, false},
      {"for block, three admitted", {}, {}, evenTens(), 2, 3, 8, false, false},
      {"for block, none ahead", {}, {}, evenTens(), 10, 1, kPhantom, true, false},
      {"for block, from the phantom", {}, {}, evenTens(), 0, -1, 10, false, false},
      {"for block, one behind", {}, {}, evenTens(), 6, -1, 2, false, false},
      {"for block, none behind", {}, {}, evenTens(), 2, -1, 2, false, true},
      {"for block and top, none behind", Value("B"), {}, evenTens(), 4, -1, 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->ClearScope();
    if (!c.top.isNil()) s->TopScope(c.top);
    if (!c.bottom.isNil()) s->BottomScope(c.bottom);
    if (!c.forBlock.isNil()) s->ForScope(c.forBlock);
    s->Goto(c.start == 0 ? kPhantom : c.start, true);
    s->Skip(c.count);
    EXPECT_EQ(rec(), c.ends);
    EXPECT_EQ(s->Eof(), c.eof);
    EXPECT_EQ(s->Bof(), c.bof);
  }
  // A count that is no number moves one record.
  s->ClearScope();
  s->Goto(2);
  s->send("Skip", {Value("x")});
  EXPECT_EQ(rec(), 6);
}

TEST_F(DbScope, PositioningKeepsToTheScopeAndParksOutsideIt) {
  s->TopScope(Value("B"));
  s->BottomScope(Value("C"));
  s->Goto(8);  // D01 lies past the bottom
  EXPECT_EQ(rec(), kPhantom);
  EXPECT_TRUE(s->Eof());
  s->Goto(8, true);  // no scope check
  EXPECT_EQ(rec(), 8);
  // Seek inside, below the top (soft and not), past the bottom.
  long at = 0;
  EXPECT_TRUE(s->Seek(Value("B03"), std::nullopt, true, &at));
  EXPECT_EQ(at, 7);
  EXPECT_TRUE(s->Seek(Value("C"), false));
  EXPECT_EQ(rec(), 3);
  EXPECT_FALSE(s->Seek(Value("A"), true));
  EXPECT_EQ(rec(), 4);  // the first record of the scope
  EXPECT_FALSE(s->Seek(Value("A01"), false));
  EXPECT_EQ(rec(), kPhantom);
  EXPECT_FALSE(s->Seek(Value("D01"), false));
  EXPECT_TRUE(s->Eof());
  // Without moving: back on the record, the number of the found one delivered, the area's
  // found flag the result.
  s->Goto(4);
  EXPECT_TRUE(s->Seek(Value("C02"), false, false, &at));
  EXPECT_EQ(at, 9);
  EXPECT_EQ(rec(), 4);
  EXPECT_TRUE(s->Found());
  // GoPosition lands inside the scope.
  s->GoPosition(100);
  EXPECT_FALSE(s->Eof());
  EXPECT_EQ(rec(), 9);
  s->GoPosition(0);
  EXPECT_EQ(rec(), 4);
}

TEST_F(DbScope, SeekThroughAForBlockReportsTheRecordItEndsOn) {
  s->ForScope(evenTens());
  EXPECT_FALSE(s->Seek(Value("B02"), false));  // rejected, the next key differs
  EXPECT_TRUE(s->Seek(Value("B"), false));     // B01 is admitted
  EXPECT_EQ(rec(), 4);
  EXPECT_FALSE(s->Seek(Value("C"), true));  // soft: on to D01, which does not match
  EXPECT_EQ(rec(), 8);
}

TEST_F(DbScope, ParkingSendsRelatedChildrenToTheirPhantom) {
  makeItems(dir, "child");  // closes every area: the server is opened again
  s = openServer(dir);
  auto child = openServer(dir, "child");
  ASSERT_NE(child->dbSelect(), s->dbSelect());
  ASSERT_TRUE(child);
  EXPECT_EQ(s->SetRelation(Value(child), Value(), Value("CODE")).object(), s);
  EXPECT_TRUE(s->SetRelation(Value(child->dbSelect()), Value(), Value()).identical(Value(0)));
  s->TopScope(Value("B"));
  s->BottomScope(Value("B"));
  s->GoTop();
  EXPECT_EQ(child->Recno(), 4);  // follows the parent
  s->Skip(3);
  EXPECT_EQ(rec(), kPhantom);
  EXPECT_EQ(child->Recno(), kPhantom);
  EXPECT_TRUE(child->Eof());
  // Identifiers: "1", "2"; clearing one keeps the other active.
  s->SetRelation(Value(child), Value(), Value("CODE"), Value("b"));
  s->ClearRelation(Value("1"));
  EXPECT_EQ(s->send("dbRelation", {Value(1)}).text(), "CODE");
  EXPECT_EQ(s->send("dbRelation", {Value(2)}).text(), "");
  s->ClearRelation(Value("B"));
  EXPECT_EQ(s->send("dbRSelect", {Value(1)}).num(), 0);
}

TEST_F(DbScope, UserScopesWalkTheirListsAndTheirFile) {
  s->SetUserScope("abc", Value::array({Value(5), Value(3), Value(5)}));
  EXPECT_EQ(s->GetUserScope("ABC").items().size(), 3u);
  EXPECT_FALSE(s->IsUserScope());
  s->EvalUserScope("Abc");
  EXPECT_TRUE(s->IsUserScope());
  EXPECT_EQ(rec(), 5);
  EXPECT_EQ(s->ScopeLastRec(), 3);
  std::vector<long> walk;
  for (int i = 0; i < 3; ++i, s->Skip(1)) walk.push_back(rec());
  EXPECT_EQ(walk, (std::vector<long>{5, 3, 5}));
  EXPECT_TRUE(s->Eof());
  s->Skip(-2);
  EXPECT_EQ(rec(), 3);
  s->Skip(-5);
  EXPECT_TRUE(s->Bof());
  EXPECT_EQ(rec(), 5);
  s->Goto(9);  // not in the list
  EXPECT_TRUE(s->Eof());
  EXPECT_FALSE(s->Append());  // no append while a user scope is active
  // A seek searches the index and ends the user scope.
  s->Seek(Value("C01"));
  EXPECT_FALSE(s->IsUserScope());
  // Scans: a for block from the top, a while block from the current record.
  s->SetUserScope("even", evenTens());
  EXPECT_EQ(s->GetUserScope("even").items().size(), 5u);
  s->GoTop();
  s->SetUserScope("while", Value(), block([] { return db::fieldGetByName("CODE").text() < "B03"; }));
  EXPECT_EQ(s->GetUserScope("while").items().size(), 4u);
  s->AddUserScope("nobody", Value(7));
  EXPECT_TRUE(s->GetUserScope("nobody").items().empty());
  s->AddUserScope("while", Value::array({Value(7), Value(8)}), false);
  EXPECT_EQ(s->GetUserScope("while").items()[1].num(), 8);
  // Removing a scope before the active one keeps the active one active.
  s->EvalUserScope("while");
  s->ClearUserScope("abc");
  EXPECT_TRUE(s->IsUserScope());
  s->GoBottom();
  EXPECT_EQ(rec(), 8);
  s->EvalUserScope("even", false);
  EXPECT_FALSE(s->IsUserScope());
}

TEST_F(DbScope, UserScopeFileRoundTripsByteForByte) {
  s->SetUserScope("f", Value::array({Value(12), Value(7)}));
  EXPECT_TRUE(s->SaveUserScope("f", dir / "scope.txt"));
  EXPECT_EQ(dir.read("scope.txt"), "12\r\n7\r\n");
  s->SetUserScope("empty");
  EXPECT_FALSE(s->SaveUserScope("empty", dir / "empty.txt"));
  EXPECT_EQ(dir.read("empty.txt"), "");
  EXPECT_FALSE(s->SaveUserScope("none", dir / "none.txt"));
  EXPECT_FALSE(dir.exists("none.txt"));
  struct Case {
    const char* bytes;
    std::vector<double> list;
  };
  for (const Case& c : {Case{" 12\r\n\r\n7\r\n", {12, 0, 7}}, {"12\n7", {127}}, {"abc\r\n3\r\n", {0, 3}}}) {
    SCOPED_TRACE(c.bytes);
    dir.write("in.txt", c.bytes);
    EXPECT_TRUE(s->LoadUserScope("loaded", dir / "in.txt"));
    std::vector<double> got;
    const Value list = s->GetUserScope("loaded");
    for (const Value& v : list.items()) got.push_back(v.num());
    EXPECT_EQ(got, c.list);
  }
  EXPECT_FALSE(s->LoadUserScope("loaded", dir / "missing.txt"));
  EXPECT_TRUE(s->GetUserScope("loaded").items().empty());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].find("Nem találom a fájlt!"), std::string::npos);
  // Records past the table: the phantom record.
  s->SetUserScope("far", Value::array({Value(3), Value(99)}));
  s->EvalUserScope("far");
  s->Skip(1);
  EXPECT_EQ(rec(), kPhantom);
}

TEST_F(DbScope, EvalVisitsTheScopeWithItsLimits) {
  s->TopScope(Value("B"));
  s->BottomScope(Value("C"));
  s->Goto(3);
  std::vector<long> seen;
  auto note = Value::block([&](const Args&) {
    seen.push_back(db::RECNO());
    return Value();
  });
  EXPECT_EQ(s->dbEval(note), 5);
  EXPECT_EQ(seen, (std::vector<long>{4, 1, 7, 3, 9}));
  EXPECT_EQ(rec(), 3);
  EXPECT_FALSE(s->Eof());  // the flags follow the record it returns to
  // Three visited, one admitted; a continue condition that stops at the second record.
  EXPECT_EQ(s->dbEval(note, evenTens(), Value(), Value(3)), 1);
  int calls = 0;
  EXPECT_EQ(s->dbEval(note, Value(), Value(), Value(), Value(), Value(), block([&] { return ++calls < 2; })), 1);
  EXPECT_EQ(s->dbCount(), 5);
  EXPECT_EQ(s->send("Count").num(), 5);
  EXPECT_EQ(s->dbSum(Value("N")).items()[0].num(), 40 + 10 + 70 + 30 + 90);
  // Scatter and gather.
  s->Goto(4);
  const Value row = s->Scatter();
  ASSERT_EQ(row.items().size(), 3u);
  EXPECT_EQ(s->Scatter(Value(2), Value(10)).items().size(), 2u);
  ASSERT_TRUE(s->RecLock());
  s->Gather(Value::array({Value(77)}), Value(2));
  EXPECT_EQ(s->Fieldget(Value("N")).num(), 77);
  s->Unlock();
}

TEST_F(DbScope, RangeDeleteAndSingleDeleteEx) {
  s->TopScope(Value("E"));
  s->BottomScope(Value("E"));
  s->Delete({Value(), Value(), Value(), Value(), Value(false)});
  for (long r : {5L, 10L}) {
    s->Goto(r, true);
    EXPECT_TRUE(s->Deleted());
  }
  s->Recall({Value(), Value(), Value(), Value(), Value(false)});
  s->TopScope(Value("B"));
  s->BottomScope(Value("B"));
  s->GoBottom();
  long next = -1;
  EXPECT_TRUE(s->RecDeleteEx(next));
  EXPECT_EQ(next, 1);  // the record before it inside the scopes
  boxes.yes = false;
  s->Goto(4);
  EXPECT_FALSE(s->RecDeleteEx(next, true));
  EXPECT_EQ(next, 0);
  EXPECT_EQ(rec(), 4);
}

TEST_F(DbScope, SdfAndDelimitedCopiesMatchTheirViaForms) {
  s->send("CopySDF", {Value(dir / "a.txt")});
  s->send("CopyVia", {Value("SDFDBE"), Value(dir / "b.txt")});
  EXPECT_FALSE(dir.read("a.txt").empty());
  EXPECT_EQ(dir.read("a.txt"), dir.read("b.txt"));
  s->send("CopyDelimited", {Value(dir / "c.txt")});
  s->send("CopyVia", {Value("DELDBE"), Value(dir / "d.txt")});
  EXPECT_EQ(dir.read("c.txt"), dir.read("d.txt"));
  // An append clears the flags of the current row.
  s->Goto(kPhantom);
  const long before = s->LastRec();
  s->send("AppendSDF", {Value(dir / "a.txt")});
  EXPECT_EQ(s->LastRec(), 2 * before);
}

TEST_F(DbScope, FileCommandsHandTheirArgumentsOn) {
  makeItems(dir, "other");  // closes every area: the server is opened again
  s = openServer(dir);
  auto other = openServer(dir, "other");
  // A text in place of the field list copies every field.
  s->send("CopyStructure", {Value(dir / "empty.dbf"), Value("CODE")});
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "empty.dbf", "EMPTY", false));
  EXPECT_EQ(db::FCOUNT(), 3);
  EXPECT_EQ(db::LASTREC(), 0);
  db::DBCLOSEAREA();
  EXPECT_EQ(s->send("dbTotal", {Value(dir / "tot.dbf"), Value::block([](const Args&) { return db::fieldGetByName("CODE"); }),
                                Value::array({Value("N")})})
                .object(),
            s);
  EXPECT_TRUE(s->send("Sort", {Value(dir / "sorted.dbf"), Value::array({Value("N")})}).isNumber());
  EXPECT_EQ(s->send("Join", {Value("OTHER"), Value(dir / "nojoin.dbf"), Value()}).object(), s);
  EXPECT_FALSE(dir.exists("nojoin.dbf"));
  s->send("dbJoin", {Value(other), Value(dir / "joined.dbf"), Value::array({Value("CODE")}),
                     block([] { return true; })});
  EXPECT_TRUE(dir.exists("joined.dbf"));
  // Locate and continue move in the server's area.
  EXPECT_TRUE(s->send("Locate", {block([] { return db::fieldGetByName("N").num() > 50; })}).logical());
  EXPECT_EQ(rec(), 6);
  EXPECT_TRUE(s->send("Continue").logical());
  EXPECT_EQ(rec(), 7);
  // The engine's information leaves the default engine as it was.
  const std::string engine = db::DBESETDEFAULT();
  s->send("dbeInfo", {Value(1)});
  EXPECT_EQ(db::DBESETDEFAULT(), engine);
}

// Multi-step moves are silent: a registered client hears only the final position.
TEST_F(DbScope, RegisteredClientHearsOnlyTheEndOfTheServersMoves) {
  Counter client;
  db::DBREGISTERCLIENT(&client, s->dbSelect());
  s->ForScope(evenTens());
  struct Move {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Move> moves{
      {"GoTop", [&] { s->GoTop(); }},       {"Skip 3", [&] { s->Skip(3); }},
      {"GoBottom", [&] { s->GoBottom(); }}, {"Goto", [&] { s->Goto(1); }},
      {"Seek", [&] { s->Seek(Value("C"), true); }},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    client.codes.clear();
    m.run();
    EXPECT_EQ(client.codes, (std::vector<int>{db::notify::Refreshed}));
  }
  // The server's list is the area's: a client registered either way is in it.
  auto window = std::make_shared<WindowClient>(), bare = std::make_shared<WindowClient>();
  s->RegisterClient(window);
  db::DBREGISTERCLIENT(bare.get(), s->dbSelect());
  const Value listed = s->ClientList();
  ASSERT_EQ(listed.items().size(), 2u);
  EXPECT_EQ(listed.items()[0].object(), window);
  EXPECT_EQ(listed.items()[1].object(), bare);
  s->DeRegisterClient(window);
  db::DBDEREGISTERCLIENT(bare.get());
  EXPECT_TRUE(s->ClientList().items().empty());
  client.codes.clear();
  s->ScopeLastRec();
  s->dbEval(Value());
  EXPECT_TRUE(client.codes.empty() || client.codes == std::vector<int>{db::notify::Refreshed});
  db::DBDEREGISTERCLIENT(&client);
  // A closed server deregisters nothing and touches no area.
  s->Close();
  s->DeRegisterClient(window);
  EXPECT_TRUE(s->ClientList().items().empty());
}

TEST_F(DbScope, ServerStatesAndDynamicMembers) {
  EXPECT_EQ(s->XStatus(), 20);
  EXPECT_FALSE(s->Use(Value(dir / "items")).logicalOr(true));  // open already
  EXPECT_EQ(s->ClassName(), "SRV_ITEMS");
  s->Goto(2);
  EXPECT_EQ(s->get("code").text(), "A01 ");
  ASSERT_TRUE(s->RecLock());
  s->set("Name", Value("DYN"));
  EXPECT_EQ(s->get("NAME").text(), "DYN     ");
  s->Unlock();
  s->set("extra", Value(5));
  EXPECT_EQ(s->get("EXTRA").num(), 5);
  s->Use();  // no argument: closes
  EXPECT_EQ(s->XStatus(), 21);
  EXPECT_FALSE(s->Use(Value(dir / "items")).logicalOr(true));
  auto missing = std::make_shared<kvDbServer>();
  EXPECT_FALSE(missing->Use(Value(dir / "nothere")).logicalOr(true));
  EXPECT_EQ(missing->XStatus(), 2);
  EXPECT_TRUE(db::NETERR());
  missing->Close();
  EXPECT_EQ(missing->XStatus(), 21);
}

TEST_F(DbScope, OpenOffersARetryForAnIndexThatWillNotOpen) {
  db::DBCLOSEALL();
  s.reset();
  // A pipe where the index file should be: it exists but will not open as one.
  std::filesystem::remove(dir / "items.ntx");
  ASSERT_EQ(::mkfifo((dir / "items.ntx").c_str(), 0600), 0);
  int shown = 0;
  std::string title;
  auto old = setOpenErrorBox([&](const std::string&, const std::string& t) {
    title = t;
    return ++shown == 1 ? 4 : 3;  // retry once, then abort
  });
  EXPECT_FALSE(DBOPEN(true, "", dir / "items.dbf"));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(title.rfind("OS-Error: ", 0), 0u);
  EXPECT_TRUE(db::USED());  // the table stays open when its index step is given up
  // Without messages: false at once, no box.
  EXPECT_FALSE(DBOPEN(true, "", dir / "items.dbf", "SILENT", std::nullopt, false, true, false));
  EXPECT_EQ(shown, 2);
  // A missing table: false without a box; inside the open bracket the tables opened so far
  // are closed and the caller's recovery runs.
  std::filesystem::remove(dir / "items.ntx");
  db::DBCLOSEALL();
  DBBEGINOPEN();
  EXPECT_TRUE(DBOPEN(true, "", dir / "items.dbf"));
  EXPECT_THROW(DBOPEN(true, "", dir / "nothere.dbf"), DbOpenFailure);
  DBENDOPEN();
  EXPECT_EQ(db::SELECT("ITEMS"), 0);
  setOpenErrorBox(old);
  EXPECT_EQ(shown, 2);
}

TEST_F(DbScope, InUseTestAndCloseAll) {
  db::DBCLOSEALL();
  s.reset();
  int area = -1;
  EXPECT_FALSE(ISUSED(dir / "items.dbf", "", area));
  EXPECT_EQ(area, 0);
  {
    Holder other(dir / "items.dbf", 1);
    EXPECT_TRUE(ISUSED(dir / "items.dbf", "", area));
    EXPECT_GT(area, 0);
    EXPECT_EQ(db::SELECT(), area);  // the area the attempt took, holding no table
    EXPECT_FALSE(db::USED());
  }
  auto one = openServer(dir);
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "items.dbf", "PLAIN", true));
  CLOSEALLDB();
  EXPECT_EQ(one->XStatus(), 21);
  EXPECT_EQ(db::SELECT("PLAIN"), 0);
  EXPECT_TRUE(GETALLSERVER().items().empty());
}
