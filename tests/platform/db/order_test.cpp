// Orders on NTX files: creation from key blocks, seeks, scopes, descending and unique
// orders, key maintenance on every write, PACK/ZAP/REINDEX, relations through an order.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "dbtest.h"
#include "platform/core/eval.h"
#include "platform/core/settings.h"
#include "platform/db/dberror.h"
#include "platform/db/ntx.h"
#include "platform/db/readcount.h"
#include "platform/core/errorsys.h"
#include "platform/sys/checkedio.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace platform::db;

namespace {

Value fieldBlock(const char* name) {
  std::string n = name;
  return Value::block([n](const Args&) { return fieldGetByName(n); });
}

// Sum of the page key counts (the low byte of each page's first two bytes).
long pageSum(const std::string& ntx) {
  long sum = 0;
  for (std::size_t off = 1024; off + 1 < ntx.size(); off += 1024) sum += static_cast<unsigned char>(ntx[off]);
  return sum;
}

bool evaluatorMissing() {
  try {
    compile("1");
    return false;
  } catch (const RuntimeError&) {
    return true;
  }
}

class Orders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DBCREATE(dir / "items", std::vector<FieldSpec>{
                                            {"CODE", 'C', 4, 0}, {"NUM", 'N', 7, 2}, {"DAY", 'D', 8, 0}, {"QTY", 'N', 3, 0}}));
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items"));
  }
  void TearDown() override {
    DBCLOSEALL();
    settings().set(set::Deleted, true);
    settings().set(set::Softseek, false);
  }
  void add(const std::string& code, double num, Date day = Date(), int qty = 0) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(code));
    FIELDPUT(2, Value(num));
    FIELDPUT(3, Value(day));
    FIELDPUT(4, Value(qty));
  }
  std::vector<long> walk() {
    std::vector<long> seen;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) seen.push_back(RECNO());
    return seen;
  }
  // An ascending order of CODE in file `up` and a descending one in `down`.
  void codeOrders(const std::string& up, const std::string& down) {
    ASSERT_TRUE(DBCREATEINDEX(dir / up, "CODE", fieldBlock("CODE")));
    OrderCondition desc;
    desc.descending = true;
    ORDCONDSET(desc);
    ASSERT_TRUE(DBCREATEINDEX(dir / down, "CODE", fieldBlock("CODE")));
  }
  std::vector<std::string> codes() {
    std::vector<std::string> seen;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) seen.push_back(FIELDGET(1).text());
    return seen;
  }
  dbtest::TempDir dir;
};

}  // namespace

TEST_F(Orders, CreationLayoutAndWalk) {
  ASSERT_TRUE(DBCREATEINDEX(dir / "Empty", "CODE", fieldBlock("CODE")));
  EXPECT_EQ(dir.size("Empty.ntx"), 2048u) << "an empty table's index (a mixed-case name kept)";
  EXPECT_EQ(dir.read("Empty.ntx").substr(22, 5), std::string("CODE\0", 5));
  const char* list[] = {"160", "ZZ", "\xC3\x81" "B", "16", "AB", "161", "A"};  // "ÁB": CP852 0xB5 sorts after Z
  for (const char* c : list) add(c, 1);
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "bycode", "CODE", fieldBlock("CODE")));
  EXPECT_EQ(ORDCOUNT(), 1);
  EXPECT_EQ(INDEXORD(), 1);
  EXPECT_EQ(RECNO(), 4) << "the pointer is at the top";
  EXPECT_EQ(INDEXKEY(), "CODE");
  EXPECT_EQ(ORDNAME(), "BYCODE");
  EXPECT_EQ(ORDBAGNAME(), "bycode.ntx");
  EXPECT_EQ(codes(), (std::vector<std::string>{"16  ", "160 ", "161 ", "A   ", "AB  ", "ZZ  ", "\xC3\x81" "B  "}));
  EXPECT_EQ(pageSum(dir.read("bycode.ntx")), LASTREC());
  DBGOTOP();
  DBSKIP(3);
  EXPECT_EQ(ORDKEYNO(), 4);
  EXPECT_EQ(ORDKEYCOUNT(), 7);
  EXPECT_NEAR(DBPOSITION(), 100.0 * 4 / 7, 1e-9);
  DBGOBOTTOM();
  EXPECT_EQ(FIELDGET(1).text(), "\xC3\x81" "B  ");
  DBSKIP();
  EXPECT_TRUE(DBEOF());
  DBSKIP(-2);
  EXPECT_EQ(FIELDGET(1).text(), "ZZ  ");
  // Record order again, and back.
  EXPECT_EQ(ORDSETFOCUS(0), 1);
  EXPECT_EQ(walk(), (std::vector<long>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ORDSETFOCUS("BYCODE"), 0);
  EXPECT_EQ(INDEXORD(), 1);
}

TEST_F(Orders, SeekTable) {
  // Records: 1 "160" 2 "161" 3 "16" 4 "200" (deleted) 5 "200" 6 "300" 7 "250" (deleted)
  const char* list[] = {"160", "161", "16", "200", "200", "300", "250"};
  for (const char* c : list) add(c, 1);
  DBGOTO(4);
  DBDELETE();
  DBGOTO(7);
  DBDELETE();
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "code", "CODE", fieldBlock("CODE")));
  struct Case {
    Value key;
    std::optional<bool> soft;
    bool last;
    bool found;
    long recno;  // 0: the phantom
  } cases[] = {
      {Value("16"), false, false, true, 3},   // "16  " sorts before "160 "
      {Value("160"), false, false, true, 1},
      {Value("16 "), false, false, true, 3},  // padded: no longer a prefix of 160
      {Value("16"), false, true, true, 2},    // last match
      {Value("200"), false, false, true, 5},  // the deleted 200 is passed over
      {Value("25"), false, false, false, 0},  // only a deleted record matches
      {Value("25"), true, false, false, 6},   // soft: the next visible key
      {Value("17"), true, false, false, 5},
      {Value("9"), true, false, false, 0},    // past the end
      {Value("9"), false, false, false, 0},
      {Value(""), false, false, true, 3},     // an empty key matches the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.text() + (c.last ? " last" : "") + (c.soft.value_or(false) ? " soft" : ""));
    EXPECT_EQ(DBSEEK(c.key, c.soft, c.last), c.found);
    EXPECT_EQ(FOUND(), c.found);
    EXPECT_EQ(DBEOF(), c.recno == 0);
    EXPECT_EQ(RECNO(), c.recno == 0 ? LASTREC() + 1 : c.recno);
  }
  // SET SOFTSEEK decides when soft is not given.
  settings().set(set::Softseek, true);
  EXPECT_FALSE(DBSEEK(Value("17")));
  EXPECT_EQ(RECNO(), 5);
  settings().set(set::Softseek, false);
  EXPECT_FALSE(DBSEEK(Value("17")));
  EXPECT_TRUE(DBEOF());
  // Without a controlling order the seek fails through the handler.
  ORDSETFOCUS(0);
  dbtest::DefaultAnswers answers;
  EXPECT_FALSE(DBSEEK(Value("16")));
  EXPECT_NE(answers.last.description.find("no controlling order"), std::string::npos);
}

// A copy of an order read once lands where a seek lands, for every key: prefixes, padded
// keys, duplicates (the order's first of them), deleted and filtered records passed over,
// a key only a passed-over record has, an empty key, a key longer than the order's; on a
// table open exclusively and on one open shared (whose index is held while it is read).
TEST_F(Orders, ACopyOfTheOrderLandsWhereASeekLands) {
  const char* list[] = {"160", "161", "16", "200", "200", "300", "250", "\xC3\x81" "B", "A", "16", "2001", "ZZ"};
  double n = 1;
  for (const char* c : list) add(c, n++);
  DBGOTO(4);
  DBDELETE();
  DBGOTO(7);
  DBDELETE();
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "code", "CODE", fieldBlock("CODE")));
  const char* keys[] = {"16", "160", "16 ", "161", "1", "200", "2001", "20011", "25", "250", "3", "9", "",
                        "A", "\xC3\x81", "\xC3\x81" "B", "Z", "ZZ ", "ZZZ", "!"};
  const auto compare = [&](const char* how) {
    SCOPED_TRACE(how);
    OrderCopy copy = Workspace::current().currentArea().copyOrder({2, 1});
    EXPECT_TRUE(DBEOF()) << "the area stands past the end";
    std::size_t visible = 0;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) ++visible;
    EXPECT_EQ(copy.size(), visible);
    for (const char* k : keys) {
      SCOPED_TRACE(std::string("key \"") + k + "\"");
      const bool found = DBSEEK(Value(k), false);
      const long at = copy.find(Value(k));
      ASSERT_EQ(at >= 0, found);
      if (!found) continue;
      EXPECT_EQ(copy.field(at, 1), std::string_view(Workspace::current().currentArea().fieldBytes(1)));
      EXPECT_EQ(std::stod(std::string(copy.field(at, 0))), FIELDGET(2).num()) << "the very record, by its number";
    }
  };
  compare("exclusive, deleted records hidden");
  settings().set(set::Deleted, false);
  compare("deleted records shown");
  settings().set(set::Deleted, true);
  DBSETFILTER(Value::block([](const Args&) { return Value(FIELDGET(2).num() != 10); }), "NUM <> 10");
  compare("filtered");
  DBCLEARFILTER();
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items", true));
  ASSERT_TRUE(ORDLISTADD(dir / "code"));
  compare("shared");
}

// A walk within the entries of a sought key meets the records skip(1) meets while their
// keys begin with it (deleted ones passed over), and ends at the phantom without reading
// the record of the first entry past them; in a descending order, or with a prefix no
// seek found, it walks on as skip(1) does. On a shared table, where the walk's records,
// lying apart, are read one by one.
TEST_F(Orders, AWalkWithinASoughtKeyReadsNothingPastIt) {
  // Records: 1 A1, 2 B2, 3 C1, 4 B1, 5 B3 (deleted), 6 C2, 7 B4, 8 BA
  for (const char* c : {"A1", "B2", "C1", "B1", "B3", "C2", "B4", "BA"}) add(c, 1);
  DBGOTO(5);
  DBDELETE();
  DBUNLOCK();
  codeOrders("code", "codedesc");
  ASSERT_TRUE(DBCREATEINDEX(dir / "code3", "CODE+CODE+CODE", Value::block([](const Args&) {
                                return Value(fieldGetByName("CODE").text() + fieldGetByName("CODE").text() +
                                             fieldGetByName("CODE").text());
                              })));
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items", true));
  ASSERT_TRUE(ORDLISTADD(dir / "code"));
  ASSERT_TRUE(ORDLISTADD(dir / "codedesc"));
  ASSERT_TRUE(ORDLISTADD(dir / "code3"));
  struct Case {
    const char* name;
    int order;
    const char* sought;
    const char* within;
    std::vector<long> met;  // the records the walk stands on, the last one the phantom's (9)
    std::uint64_t read;     // the records read from the file (the deleted one's too)
  } cases[] = {
      {"ascending", 1, "B", "B", {4, 2, 7, 8, 9}, 5},
      {"ascending, a longer key", 1, "B", "B4", {4, 2, 7, 9}, 4},
      {"the last entries", 1, "C", "C", {3, 6, 9}, 2},
      {"descending", 2, "B", "B", {8, 7, 2, 4, 1, 9}, 6},
      {"a key longer than a word", 3, "B", "B2", {4, 2, 9}, 2},
      {"a key and a prefix longer than a word", 3, "B", "B2  B2  B2", {4, 2, 9}, 2},
  };
  auto& a = Workspace::current().currentArea();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ORDSETFOCUS(c.order);
    EXPECT_EQ(a.seekBytes(Value(c.within)), c.within);
    const KeyPrefix within(a.seekBytes(Value(c.within)));
    const std::uint64_t before = recordsRead();
    ASSERT_TRUE(DBSEEK(Value(c.sought)));
    std::vector<long> met{RECNO()};
    for (a.skipWithin(within); met.size() < 10; a.skipWithin(within)) {
      met.push_back(RECNO());
      if (DBEOF()) break;
    }
    EXPECT_EQ(met, c.met);
    EXPECT_EQ(recordsRead() - before, c.read);
  }
}

TEST_F(Orders, NumericAndDateKeys) {
  add("a", -5.5, Date::fromYmd(2024, 3, 1));
  add("b", 10, Date::fromYmd(2023, 12, 31));
  add("c", -100, Date());
  add("d", 0, Date::fromYmd(2024, 1, 15));
  add("e", 2.25, Date::fromYmd(2024, 1, 15));
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "num", "NUM", fieldBlock("NUM")));
  EXPECT_EQ(walk(), (std::vector<long>{3, 1, 4, 5, 2}));
  EXPECT_TRUE(DBSEEK(Value(-5.5)));
  EXPECT_EQ(RECNO(), 1);
  EXPECT_FALSE(DBSEEK(Value(3), true));
  EXPECT_EQ(RECNO(), 2);
  ASSERT_TRUE(DBCREATEINDEX(dir / "day", "DAY", fieldBlock("DAY")));
  EXPECT_EQ(ORDCOUNT(), 1) << "a new index is the only open order";
  EXPECT_EQ(walk(), (std::vector<long>{3, 2, 4, 5, 1}));
  EXPECT_TRUE(DBSEEK(Value(Date::fromYmd(2024, 1, 15))));
  EXPECT_EQ(RECNO(), 4);
  EXPECT_TRUE(DBSEEK(Value(Date::fromYmd(2024, 1, 15)), false, true));
  EXPECT_EQ(RECNO(), 5);
  EXPECT_FALSE(DBSEEK(Value(Date::fromYmd(2024, 2, 1)), true));
  EXPECT_EQ(RECNO(), 1);
}

TEST_F(Orders, ScopesDescendingAndUnique) {
  const char* list[] = {"A1", "B1", "B2", "B3", "C1", "B2"};
  for (const char* c : list) add(c, 1);
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "code", "CODE", fieldBlock("CODE")));
  DBSETSCOPE(scope::Both, Value("B"));
  EXPECT_EQ(DBSCOPE(scope::Top).text(), "B");
  EXPECT_EQ(walk(), (std::vector<long>{2, 3, 6, 4}));
  DBGOBOTTOM();
  EXPECT_EQ(RECNO(), 4);
  DBSKIP();
  EXPECT_TRUE(DBEOF());
  DBSKIP(-1);
  EXPECT_EQ(RECNO(), 4);
  EXPECT_EQ(ORDKEYCOUNT(), 4);
  EXPECT_FALSE(DBSEEK(Value("C1")));
  EXPECT_TRUE(DBSEEK(Value("B2")));
  EXPECT_EQ(RECNO(), 3);
  DBSETSCOPE(scope::Top, Value("B2"));
  EXPECT_EQ(walk(), (std::vector<long>{3, 6, 4}));
  // A scope excluding every record: the phantom with EOF and BOF.
  DBSETSCOPE(scope::Both, Value("X"));
  DBGOTOP();
  EXPECT_TRUE(DBEOF());
  EXPECT_TRUE(BOF());
  EXPECT_EQ(RECNO(), 7);
  EXPECT_EQ(FIELDGET(1).text(), "    ");
  DBGOBOTTOM();
  EXPECT_TRUE(DBEOF() && BOF());
  DBCLEARSCOPE();
  EXPECT_TRUE(DBSCOPE(scope::Bottom).isNil());
  EXPECT_EQ(walk().size(), 6u);

  OrderCondition desc;
  desc.descending = true;
  ORDCONDSET(desc);
  ASSERT_TRUE(DBCREATEINDEX(dir / "codedesc", "CODE", fieldBlock("CODE")));
  EXPECT_TRUE(ORDDESCEND());
  EXPECT_EQ(codes(), (std::vector<std::string>{"C1  ", "B3  ", "B2  ", "B2  ", "B1  ", "A1  "}));
  EXPECT_TRUE(DBSEEK(Value("B")));
  EXPECT_EQ(FIELDGET(1).text(), "B3  ");
  EXPECT_FALSE(DBSEEK(Value("B0"), true));
  EXPECT_EQ(FIELDGET(1).text(), "A1  ");
  DBSETSCOPE(scope::Both, Value("B"));
  EXPECT_EQ(codes(), (std::vector<std::string>{"B3  ", "B2  ", "B2  ", "B1  "}));
  DBCLEARSCOPE();

  ASSERT_TRUE(DBCREATEINDEX(dir / "codeuniq", "CODE", fieldBlock("CODE"), true));
  EXPECT_TRUE(ORDISUNIQUE());
  EXPECT_EQ(walk(), (std::vector<long>{1, 2, 3, 4, 5}));
  // FOR condition.
  OrderCondition cond;
  cond.forText = "QTY > 0";
  cond.forBlock = Value::block([](const Args&) { return Value(FIELDGET(4).num() > 0); });
  ORDCONDSET(cond);
  DBGOTO(2);
  FIELDPUT(4, Value(1));
  DBGOTO(5);
  FIELDPUT(4, Value(1));
  DBCOMMIT();
  ASSERT_TRUE(DBCREATEINDEX(dir / "positive", "CODE", fieldBlock("CODE")));
  EXPECT_EQ(ORDFOR(), "QTY > 0");
  EXPECT_EQ(walk(), (std::vector<long>{2, 5}));
  DBGOTO(1);
  FIELDPUT(4, Value(3));
  DBGOTO(5);
  FIELDPUT(4, Value(0));
  DBCOMMIT();
  EXPECT_EQ(walk(), (std::vector<long>{1, 2}));
}

namespace {
// A key computed from several fields, as program key functions are: status letter from
// QTY and the day, then the code.
Value statusKey() {
  double qty = fieldGetByName("QTY").num();
  Date day = fieldGetByName("DAY").date();
  std::string status = qty > 0 ? (day.isEmpty() ? "1" : "2") : "0";
  return Value(status + fieldGetByName("CODE").text());
}
}  // namespace

TEST_F(Orders, KeyMaintenanceOnEveryWrite) {
  const char* list[] = {"d", "c", "b", "a"};
  for (const char* c : list) add(c, 1);
  DBUNLOCK();
  // The key text calls a registered program function; the index is built from the text.
  if (!isRegistered("STATUSKEY")) registerFunction("STATUSKEY", 0, 0, 'C', true, [](const Args&) { return statusKey(); });
  Value key;
  ASSERT_TRUE(DBCREATEINDEX(dir / "status", "STATUSKEY()", key));
  EXPECT_EQ(dir.read("status.ntx").substr(22, 12), std::string("STATUSKEY()\0", 12));
  EXPECT_EQ(codes(), (std::vector<std::string>{"a   ", "b   ", "c   ", "d   "}));
  auto expectIndex = [&](std::vector<std::string> want) {
    EXPECT_EQ(codes(), want);
    EXPECT_EQ(pageSum(dir.read("status.ntx")), LASTREC());
  };
  // Each field the key depends on moves the entry.
  DBGOTO(2);  // c
  FIELDPUT(4, Value(5));
  DBSKIP(0);
  expectIndex({"a   ", "b   ", "d   ", "c   "});
  DBGOTO(2);
  FIELDPUT(3, Value(Date::fromYmd(2024, 5, 1)));
  DBCOMMIT();
  DBGOTO(4);  // a
  FIELDPUT(4, Value(1));
  DBGOTO(1);  // the move flushes a
  expectIndex({"b   ", "d   ", "a   ", "c   "});
  DBGOTO(2);
  FIELDPUT(1, Value("0"));
  DBUNLOCK();
  expectIndex({"b   ", "d   ", "a   ", "0   "});
  // Appends and deletes: one key per record, deleted ones included.
  add("e", 1, Date(), 1);
  add("f", 1);
  DBGOTO(1);
  DBDELETE();
  DBCOMMIT();
  expectIndex({"b   ", "f   ", "a   ", "e   ", "0   "});
  settings().set(set::Deleted, false);
  expectIndex({"b   ", "d   ", "f   ", "a   ", "e   ", "0   "});
  // Skipping from a record whose key changed walks on from its new place.
  DBGOTOP();
  FIELDPUT(4, Value(9));
  FIELDPUT(3, Value(Date::fromYmd(2024, 1, 1)));
  DBSKIP();
  EXPECT_TRUE(DBEOF()) << "b moved to the end of the order";
  EXPECT_EQ(ORDKEYVAL().text(), "0    ") << "the key of the blank phantom record";
  DBGOBOTTOM();
  EXPECT_EQ(ORDKEYVAL().text(), "2b   ");
  // PACK rebuilds, ZAP empties.
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items", false));
  ASSERT_TRUE(DBCREATEINDEX(dir / "status", "STATUSKEY()", key));
  settings().set(set::Deleted, true);
  DBGOTO(6);
  EXPECT_FALSE(DBEOF());
  DBPACK();
  EXPECT_EQ(LASTREC(), 5);
  DBGOTO(6);
  EXPECT_TRUE(DBEOF()) << "the record beyond the packed table is gone";
  EXPECT_EQ(pageSum(dir.read("status.ntx")), 5);
  EXPECT_EQ(codes(), (std::vector<std::string>{"f   ", "a   ", "e   ", "0   ", "b   "}));
  DBREINDEX();
  EXPECT_EQ(pageSum(dir.read("status.ntx")), 5);
  DBZAP();
  DBCOMMIT();
  EXPECT_EQ(dir.size("status.ntx"), 2048u);
  EXPECT_TRUE(DBEOF() && BOF());
  DBGOTO(1);
  EXPECT_TRUE(DBEOF());
}

// Index builds past their memory (made small here) sort in runs on a temporary file: a
// rebuild and a creation write the files a build in memory writes (but for the update
// counter, which every rebuild moves on), for plain, unique and FOR orders at once.
TEST_F(Orders, BuildsPastTheirMemoryWriteTheSameFiles) {
  struct MemoryBack {
    ~MemoryBack() { setNtxBuildMemory(0); }
  } back;
  for (int i = 0; i < 3000; ++i) add(std::to_string(1000 + (i * 37) % 700), i % 90, Date(), i % 3);
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "bycode", "CODE", fieldBlock("CODE")));
  ASSERT_TRUE(DBCREATEINDEX(dir / "bynum", "NUM", fieldBlock("NUM"), true));
  OrderCondition cond;
  cond.forText = "QTY > 0";
  cond.forBlock = Value::block([](const Args&) { return Value(FIELDGET(4).num() > 0); });
  ORDCONDSET(cond);
  ASSERT_TRUE(DBCREATEINDEX(dir / "byqty", "CODE", fieldBlock("CODE")));
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items", false));
  const char* bags[] = {"bycode", "bynum", "byqty"};
  for (const char* bag : bags) ASSERT_TRUE(ORDLISTADD(dir / bag, {}, fieldBlock(bag[2] == 'n' ? "NUM" : "CODE")));
  auto files = [&] {
    std::vector<std::string> out;
    for (const char* bag : bags) {
      std::string b = dir.read(std::string(bag) + ".ntx");
      for (std::size_t at : {2, 3, 1022, 1023}) b[at] = 0;  // the update counter
      out.push_back(b);
    }
    return out;
  };
  DBREINDEX();
  const auto inMemory = files();
  setNtxBuildMemory(2048);
  DBREINDEX();
  EXPECT_EQ(files(), inMemory);
  const std::string created = dir.read("bycode.ntx");
  ASSERT_TRUE(DBCREATEINDEX(dir / "again", "CODE", fieldBlock("CODE")));
  EXPECT_EQ(dir.read("again.ntx").substr(4, 1018), created.substr(4, 1018));
  EXPECT_EQ(dir.read("again.ntx").substr(1024), created.substr(1024));
}

// A record copied as bytes comes back byte for byte, its keys with it; bytes of another
// length, or the phantom record, are refused.
TEST_F(Orders, FieldBytesPutBackMoveTheKey) {
  add("b", 1.5, Date::fromYmd(2024, 3, 1), 7);
  add("a", 2);
  Value key;
  ASSERT_TRUE(DBCREATEINDEX(dir / "code", "CODE", key));
  auto& a = Workspace::current().currentArea();
  DBGOTO(1);
  std::vector<std::string> copy;
  for (int i = 1; i <= a.fieldCount(); ++i) copy.emplace_back(a.fieldBytes(i));
  EXPECT_EQ(copy, (std::vector<std::string>{"b   ", "   1.50", "20240301", "  7"}));
  EXPECT_EQ(a.fieldsBytes(), "b      1.5020240301  7");
  FIELDPUT(1, Value("c"));
  FIELDPUT(2, Value(-3));
  DBCOMMIT();
  EXPECT_EQ(codes(), (std::vector<std::string>{"a   ", "c   "}));
  DBGOTO(1);
  EXPECT_FALSE(a.fieldPutBytes(1, "bb")) << "another length";
  EXPECT_FALSE(a.fieldPutBytes(9, "b   ")) << "no such field";
  for (int i = 1; i <= a.fieldCount(); ++i) EXPECT_TRUE(a.fieldPutBytes(i, copy[static_cast<std::size_t>(i - 1)]));
  // The same refusals with the change under way, the record left as the writes made it.
  EXPECT_FALSE(a.fieldPutBytes(2, "1.50")) << "another length";
  EXPECT_FALSE(a.fieldPutBytes(0, "b   ")) << "no field 0";
  EXPECT_FALSE(a.fieldPutBytes(a.fieldCount() + 1, "b   ")) << "one past the last field";
  EXPECT_EQ(a.fieldsBytes(), "b      1.5020240301  7");
  DBCOMMIT();
  EXPECT_EQ(codes(), (std::vector<std::string>{"a   ", "b   "}));
  DBGOTO(1);
  EXPECT_EQ(FIELDGET(2).num(), 1.5);
  DBGOTO(99);
  EXPECT_EQ(a.fieldBytes(1), "    ");
  EXPECT_FALSE(a.fieldPutBytes(1, "z   ")) << "the phantom record is never written";
}

// Neighbouring fields written as one stretch of bytes are their writes one by one: every
// order that reads one of them moves (the last field's as the first's), and a stretch of
// another length, a field past the last, a read-only area or the phantom record are refused
// as the single writes are.
TEST_F(Orders, AStretchOfFieldsPutAtOnceIsTheirPutsOneByOne) {
  add("b", 1.5, Date::fromYmd(2024, 3, 1), 7);
  add("a", 2, Date::fromYmd(2024, 2, 1), 1);
  // Keys of their text alone (no block), which a change that reaches none of their fields
  // leaves as they were.
  Value byText;
  ASSERT_TRUE(DBCREATEINDEX(dir / "code", "CODE", byText));
  ASSERT_TRUE(DBCREATEINDEX(dir / "day", "DTOS(DAY)+STR(QTY,3)", byText));
  ASSERT_TRUE(ORDLISTADD(dir / "code"));  // order 1 by day, 2 by code
  auto& a = Workspace::current().currentArea();
  DBGOTO(1);
  EXPECT_FALSE(a.fieldsPutBytes(1, 3, "c     2.00202301")) << "another length";
  EXPECT_FALSE(a.fieldsPutBytes(3, 2, "20230101   2.00")) << "backwards";
  EXPECT_FALSE(a.fieldsPutBytes(4, 5, "  9")) << "past the last field";
  EXPECT_FALSE(a.fieldsPutBytes(0, 1, "c   ")) << "no field 0";
  EXPECT_EQ(a.fieldsBytes(), "b      1.5020240301  7");
  EXPECT_TRUE(a.fieldsPutBytes(1, 3, "c      2.0020230101"));
  EXPECT_EQ(a.fieldsBytes(), "c      2.0020230101  7");
  DBCOMMIT();
  for (int order : {1, 2}) {
    DBSETORDER(order);
    const std::vector<long> expected = order == 1 ? std::vector<long>{1, 2} : std::vector<long>{2, 1};
    EXPECT_EQ(walk(), expected) << "order " << order;
  }
  DBSETORDER(1);
  EXPECT_TRUE(DBSEEK(Value("20230101  7")));
  EXPECT_EQ(RECNO(), 1);
  DBGOTO(99);
  EXPECT_FALSE(a.fieldsPutBytes(1, 2, "z      1.00")) << "the phantom record is never written";
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "ro", true, true));
  DBGOTO(2);
  dbtest::DefaultAnswers answers;
  EXPECT_FALSE(Workspace::current().currentArea().fieldsPutBytes(2, 4, "   3.0020240101  2"));
  EXPECT_EQ(answers.count, 3) << "each field's write refused, as one by one";
  EXPECT_FALSE(Workspace::current().currentArea().fieldPutBytes(2, "   3.00"));
  EXPECT_EQ(answers.count, 4) << "a field alone refused once";
  EXPECT_EQ(Workspace::current().currentArea().fieldsBytes(), "a      2.0020240201  1");
}

// Records cut back from the end leave the table and every order as before their append:
// the header's count, the file's length and end byte, the keys. Only a table open alone
// shrinks; a shared one and numbers out of range are refused with nothing changed.
TEST_F(Orders, TruncatingCutsTheLastRecordsAndTheirKeysOnlyWhenOpenAlone) {
  for (const char* c : {"c", "a", "b"}) add(c, 1);
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "code", "CODE", fieldBlock("CODE")));
  auto* a = &Workspace::current().currentArea();
  EXPECT_FALSE(a->truncateFrom(2)) << "open shared";
  EXPECT_EQ(LASTREC(), 3);
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items", false));
  ASSERT_TRUE(ORDLISTADD(dir / "code", {}, fieldBlock("CODE")));
  a = &Workspace::current().currentArea();
  const std::string before = dir.read("items.dbf");
  add("e", 2);
  add("d", 2);
  for (long out : {0L, 6L}) EXPECT_FALSE(a->truncateFrom(out)) << out;
  ASSERT_TRUE(a->truncateFrom(4));
  EXPECT_TRUE(DBEOF());
  EXPECT_EQ(LASTREC(), 3);
  DBCOMMIT();
  const std::string after = dir.read("items.dbf");
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(after.back(), '\x1A');
  EXPECT_EQ(dbtest::le32(after, 4), 3u);
  EXPECT_EQ(pageSum(dir.read("code.ntx")), 3);
  EXPECT_EQ(codes(), (std::vector<std::string>{"a   ", "b   ", "c   "}));
  EXPECT_FALSE(DBSEEK(Value("d")));
  // The next append takes the first number cut off, with its key.
  add("f", 3);
  EXPECT_EQ(RECNO(), 4);
  DBCOMMIT();
  EXPECT_TRUE(DBSEEK(Value("f")));
  EXPECT_EQ(RECNO(), 4);
}

// Records appended at once leave the table as appending each and writing its fields do:
// the same file (count, records, end byte) and the same keys in the order, after a record
// appended one by one and still kept back, on a table open alone or shared, with an order
// or without. The caller's bytes are taken; the area stands at the end.
TEST_F(Orders, RecordsAppendedAtOnceLeaveTheTableAsAppendsOfEachDo) {
  DBCLOSEALL();
  int made = 0;
  const auto build = [&](bool shared, bool indexed, bool atOnce) {
    const std::string name = "t" + std::to_string(++made);
    EXPECT_TRUE(DBCREATE(dir / name, std::vector<FieldSpec>{
                                         {"CODE", 'C', 4, 0}, {"NUM", 'N', 7, 2}, {"DAY", 'D', 8, 0}, {"QTY", 'N', 3, 0}}));
    EXPECT_TRUE(DBUSEAREA(true, std::nullopt, dir / name, "items", shared));
    if (indexed) { EXPECT_TRUE(DBCREATEINDEX(dir / (name + "x"), "CODE", fieldBlock("CODE"))); }
    add("z", 1);
    if (atOnce) {
      std::string records;
      for (const char* c : {"c   ", "a   ", "b   "}) records += std::string(" ") + c + "   2.00" + std::string(8, ' ') + "  0";
      records += "*d      2.00" + std::string(8, ' ') + "  0";
      auto& a = Workspace::current().currentArea();
      EXPECT_TRUE(a.appendRecords(records));
      EXPECT_TRUE(records.empty());
      EXPECT_TRUE(DBEOF());
      EXPECT_EQ(LASTREC(), 5);
    } else {
      for (const char* c : {"c", "a", "b", "d"}) add(c, 2);
      DBDELETE();
    }
    DBCOMMIT();
    std::string seen = dir.read(name + ".dbf");
    // Every record through the order, the deleted one too.
    settings().set(set::Deleted, false);
    for (const auto& c : codes()) seen += "|" + c;
    settings().set(set::Deleted, true);
    DBCLOSEALL();
    return seen;
  };
  for (const bool shared : {false, true})
    for (const bool indexed : {false, true}) {
      SCOPED_TRACE(std::string(shared ? "shared" : "alone") + (indexed ? ", with an order" : ""));
      const std::string each = build(shared, indexed, false);
      EXPECT_EQ(build(shared, indexed, true), each);
      EXPECT_NE(each.find(indexed ? "|a   |b   |c   |d   |z   " : "|z   |c   |a   |b   |d   "), std::string::npos);
    }
  // Bytes that are no whole records are refused, nothing written.
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items", false));
  dbtest::DefaultAnswers answers;
  std::string torn = " x";
  EXPECT_FALSE(Workspace::current().currentArea().appendRecords(torn));
  EXPECT_EQ(LASTREC(), 0);
}

// Records appended past the count (a table open alone, without orders) reach the file at
// once but count only at the next commit, whose write hook runs before the count is
// written: until then the disk holds no record of them. Records kept back before them go
// first, counted as ever.
TEST_F(Orders, RecordsAppendedPastTheCountCountOnlyAtTheCommitAfterItsWriteHook) {
  DBCLOSEALL();
  ASSERT_TRUE(DBCREATE(dir / "past", std::vector<FieldSpec>{{"CODE", 'C', 4, 0}, {"NUM", 'N', 7, 2}, {"DAY", 'D', 8, 0},
                                                            {"QTY", 'N', 3, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "past", "past", false));
  add("z", 1);
  auto& a = Workspace::current().currentArea();
  const auto counted = [&] { return dbtest::le32(dir.read("past.dbf"), 4); };
  static std::uint32_t countAtHook;
  static int hooks;
  countAtHook = 0;
  hooks = 0;
  struct Hook {
    Hook() {
      beforeOwnWriteHook = [](const WorkArea& area) {
        ++hooks;
        std::ifstream in(area.path(), std::ios::binary);
        std::string head(8, '\0');
        in.read(head.data(), 8);
        countAtHook = dbtest::le32(head, 4);
      };
    }
    ~Hook() { beforeOwnWriteHook = nullptr; }
  } hook;
  for (const char* batch : {"ab", "c"}) {
    std::string records;
    for (const char* c = batch; *c; ++c) records += std::string(" ") + *c + "      2.00" + std::string(8, ' ') + "  0";
    EXPECT_TRUE(a.appendPastCount(records));
    EXPECT_TRUE(records.empty());
  }
  EXPECT_EQ(hooks, 1) << "only the record kept back before them, counted";
  EXPECT_EQ(counted(), 1u) << "the file's count";
  EXPECT_EQ(LASTREC(), 4) << "the area's";
  const std::string file = dir.read("past.dbf");
  EXPECT_NE(file.find(" c      2.00"), std::string::npos) << "in the file already";
  DBCOMMIT();
  EXPECT_EQ(hooks, 2);
  EXPECT_EQ(countAtHook, 1u) << "the hook comes before the count";
  EXPECT_EQ(counted(), 4u);
  EXPECT_EQ(codes(), (std::vector<std::string>{"z   ", "a   ", "b   ", "c   "}));
}

// Records another opener appends after this area last read the record count are reached
// through the order, by number and at the bottom.
TEST_F(Orders, AnotherOpenersAppendsAreFoundThroughTheOrder) {
  for (const char* c : {"a", "b", "c"}) add(c, 1);
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "code", "CODE", fieldBlock("CODE")));
  EXPECT_TRUE(DBSEEK(Value("b")));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "two"));
  ASSERT_TRUE(ORDLISTADD(dir / "code", {}, fieldBlock("CODE")));
  for (const char* c : {"e", "d"}) add(c, 2);
  DBUNLOCK();
  DBSELECTAREA("items");
  EXPECT_TRUE(DBSEEK(Value("d")));
  EXPECT_EQ(RECNO(), 5);
  EXPECT_EQ(FIELDGET(2).num(), 2);
  DBGOTO(4);
  EXPECT_EQ(FIELDGET(1).text(), "e   ");
  DBGOBOTTOM();
  EXPECT_EQ(RECNO(), 4);
  EXPECT_EQ(codes(), (std::vector<std::string>{"a   ", "b   ", "c   ", "d   ", "e   "}));
  DBGOTO(6);
  EXPECT_TRUE(DBEOF());
  EXPECT_EQ(RECNO(), 6);
  // A seek that finds nothing ends past the last record there is when the number is asked
  // for, another opener's append since the seek included; the end record is locked there.
  EXPECT_FALSE(DBSEEK(Value("x")));
  DBSELECTAREA("two");
  add("f", 3);
  DBUNLOCK();
  DBSELECTAREA("items");
  EXPECT_TRUE(DBEOF());
  EXPECT_EQ(RECNO(), 7);
  EXPECT_EQ(LASTREC(), 6);
  EXPECT_FALSE(DBSEEK(Value("y")));
  EXPECT_TRUE(DBRLOCK(0));
  EXPECT_EQ(DBRLOCKLIST(), (std::vector<long>{7}));
  DBUNLOCK();
  EXPECT_EQ(RECNO(), 7);
}

TEST_F(Orders, RelationSeeksTheChildOrder) {
  add("X1", 1);
  add("X2", 2);
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "code", "CODE", fieldBlock("CODE")));
  ASSERT_TRUE(DBCREATE(dir / "menu", std::vector<FieldSpec>{{"MENUK", 'C', 4, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "menu", "menu"));
  for (const char* k : {"X2", "X9", "X1"}) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(k));
  }
  DBUNLOCK();
  DBSETRELATION("items", fieldBlock("MENUK"), "MENUK");
  DBGOTOP();
  EXPECT_EQ(fieldGetByName("items->NUM").num(), 2);
  DBSKIP();
  EXPECT_TRUE(Workspace::current().area("items")->eof()) << "a miss puts the child at the phantom";
  EXPECT_FALSE(Workspace::current().area("items")->found());
  DBSKIP();
  EXPECT_EQ(fieldGetByName("items->NUM").num(), 1);
  EXPECT_TRUE(Workspace::current().area("items")->found());
}

TEST_F(Orders, OrderListFromFiles) {
  if (evaluatorMissing()) GTEST_SKIP() << "needs platform::compile (the evaluator) for stored key texts";
  add("b", 2);
  add("a", 1);
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "bycode", "CODE", Value()));
  ASSERT_TRUE(DBCREATEINDEX(dir / "bynum", "STR(NUM,7,2)", Value()));
  ORDLISTCLEAR();
  EXPECT_EQ(ORDCOUNT(), 0);
  ASSERT_TRUE(ORDLISTADD(dir / "BYNUM"));
  ASSERT_TRUE(ORDLISTADD(dir / "bycode.ntx"));
  EXPECT_EQ(INDEXORD(), 1);
  EXPECT_EQ(walk(), (std::vector<long>{2, 1}));
  EXPECT_EQ(ORDSETFOCUS("bycode"), 1);
  EXPECT_EQ(INDEXKEY(2), "CODE");
  EXPECT_EQ(ORDBAGNAME(1), "bynum.ntx");
  DBSETFILTER(Value(), "NUM > 1");
  EXPECT_EQ(walk(), (std::vector<long>{1}));
  {
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(ORDLISTADD(dir / "nothere"));
    EXPECT_EQ(answers.last.genCode, gen::OpenError);
    EXPECT_EQ(answers.last.osCode, os::FileNotFound);
  }
  EXPECT_TRUE(ORDDESTROY("bynum"));
  EXPECT_FALSE(dir.exists("bynum.ntx"));
  EXPECT_EQ(ORDCOUNT(), 1);
  // The controlling order stays controlling when one before it goes, at its new place.
  EXPECT_EQ(INDEXORD(), 1);
  EXPECT_EQ(INDEXKEY(0), "CODE");
  // And when it goes itself, record order is left.
  EXPECT_TRUE(ORDDESTROY("bycode"));
  EXPECT_EQ(INDEXORD(), 0);
  EXPECT_EQ(INDEXKEY(0), "");
}

// ORDKEYNO and ORDKEYCOUNT answer from index positions when no filter is set; they must
// match what a walk of the visible records gives in every combination of order, scope,
// deleted records (also at the scope's edges and in the append buffer) and SET DELETED.
TEST_F(Orders, KeyNumbersMatchTheVisibleWalk) {
  const char* list[] = {"A1", "B1", "B2", "B3", "C1", "B2", "A0", "C2", "B4", "B0"};
  for (int i = 0; i < 10; ++i) add(list[i], i, Date(), i % 3);
  DBUNLOCK();
  codeOrders("kcode", "kdesc");
  OrderCondition cond;
  cond.forText = "QTY > 0";
  cond.forBlock = Value::block([](const Args&) { return Value(FIELDGET(4).num() > 0); });
  ORDCONDSET(cond);
  ASSERT_TRUE(DBCREATEINDEX(dir / "kfor", "CODE", fieldBlock("CODE")));
  ASSERT_TRUE(DBCREATEINDEX(dir / "kuniq", "CODE", fieldBlock("CODE"), true));
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items", false));
  for (const char* bag : {"kcode", "kdesc", "kfor", "kuniq"}) ASSERT_TRUE(ORDLISTADD(dir / bag, {}, fieldBlock("CODE")));
  // Deleted: the first and last B (scope edges), an A, and a record still in the buffer.
  for (long r : {3L, 7L, 10L}) {
    DBGOTO(r);
    DBDELETE();
  }
  add("B5", 11, Date(), 1);
  DBDELETE();
  add("B6", 12, Date(), 2);

  struct Scope {
    const char* top;
    const char* bottom;
  } scopes[] = {{nullptr, nullptr}, {"B", "B"}, {"B1", "B4"}, {"A", nullptr}, {nullptr, "A"}, {"X", "X"}};
  for (bool hide : {true, false}) {
    settings().set(set::Deleted, hide);
    for (int order = 0; order <= 4; ++order) {
      ORDSETFOCUS(order);
      for (const auto& sc : scopes) {
        if (order == 0 && (sc.top || sc.bottom)) continue;
        DBCLEARSCOPE();
        if (sc.top) DBSETSCOPE(scope::Top, Value(sc.top));
        if (sc.bottom) DBSETSCOPE(scope::Bottom, Value(sc.bottom));
        SCOPED_TRACE(std::string("order ") + std::to_string(order) + " scope " + (sc.top ? sc.top : "-") + ".." +
                     (sc.bottom ? sc.bottom : "-") + (hide ? " deleted hidden" : " deleted shown"));
        std::vector<long> seen = walk();
        EXPECT_EQ(ORDKEYCOUNT(), static_cast<long>(seen.size()));
        for (std::size_t i = 0; i < seen.size(); ++i) {
          DBGOTO(seen[i]);
          EXPECT_EQ(ORDKEYNO(), static_cast<long>(i + 1)) << "record " << seen[i];
        }
        for (long r = 1; r <= LASTREC(); ++r) {
          if (std::find(seen.begin(), seen.end(), r) != seen.end()) continue;
          DBGOTO(r);
          EXPECT_EQ(ORDKEYNO(), 0) << "record " << r << " is not visible";
        }
      }
      DBCLEARSCOPE();
    }
  }
  // A filter still walks.
  ORDSETFOCUS(1);
  DBSETFILTER(Value::block([](const Args&) { return Value(FIELDGET(4).num() == 2); }), "QTY == 2");
  std::vector<long> seen = walk();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(ORDKEYCOUNT(), 4);
  DBGOTO(seen.back());
  EXPECT_EQ(ORDKEYNO(), static_cast<long>(seen.size()));
}

// An index naming records the table does not hold (the table cut short behind it, or packed
// without it) is damage where a walk, a seek or a key count meets it: the entries are not
// passed over, and the error names the index file (unless a killed writer's mark stands).
TEST_F(Orders, KeysOfRecordsBeyondTheTableAreDamage) {
  for (int i = 1; i <= 30; ++i) add("K" + std::to_string(10 + i), i);  // key order = record order
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "bycode", "CODE", fieldBlock("CODE")));
  DBCLOSEALL();
  // The table keeps its first 8 records.
  std::string t = dir.read("items.dbf");
  const std::size_t end = dbtest::le16(t, 8) + 8u * dbtest::le16(t, 10);
  t.resize(end);
  t += '\x1A';
  t[4] = 8;
  t[5] = t[6] = t[7] = 0;
  dir.write("items.dbf", t);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items"));
  ASSERT_TRUE(ORDLISTADD(dir / "bycode", {}, fieldBlock("CODE")));
  const auto damage = [&](const char* what, const std::function<void()>& step, const char* fault) {
    SCOPED_TRACE(what);
    try {
      step();
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, dbgen::Corruption);
      EXPECT_EQ(e.error().fileName, dir / "bycode.ntx");
      EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
    }
  };
  std::vector<long> seen;
  damage("a walk", [&] { for (DBGOTOP(); !DBEOF(); DBSKIP()) seen.push_back(RECNO()); }, "a key of record 9,");
  EXPECT_EQ(seen, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8}));
  damage("the bottom", [] { DBGOBOTTOM(); }, "a key of record 30,");
  damage("a seek", [] { DBSEEK(Value("K25")); }, "a key of record 15,");
  damage("the key count", [] { ORDKEYCOUNT(); }, "30 keys, the table holds 8 records");
  EXPECT_TRUE(DBSEEK(Value("K15")));  // the records the table holds are still found
  EXPECT_EQ(RECNO(), 5);

  // Where a killed writer's mark explains them (an exclusive writer's index pages may reach
  // the file before its appended records), the entries are passed over instead, and the
  // key count is the walk's.
  DBCLOSEALL();
  dir.write("items.ntm", std::string(1, '\1'));  // set, and no live writer holds it
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items"));
  ASSERT_TRUE(ORDLISTADD(dir / "bycode", {}, fieldBlock("CODE")));
  seen.clear();
  for (DBGOTOP(); !DBEOF(); DBSKIP()) seen.push_back(RECNO());
  EXPECT_EQ(seen, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8}));
  DBGOBOTTOM();
  EXPECT_EQ(RECNO(), 8);
  EXPECT_FALSE(DBSEEK(Value("K25")));
  EXPECT_EQ(ORDKEYCOUNT(), 8);
}

// An open looks at each file's status only where it learns something new: the open's own
// look (a regular file?), the clearing of its non-blocking flag, and the size read after
// the header. A missing file, a folder or a link under either name is still told as missing
// or refused, now that the name is looked at only after a failed open.
TEST_F(Orders, AnOpenLooksAtEachFileOnceAndAFailedOneStillTellsWhy) {
  add("A", 1);
  add("B", 2);
  DBUNLOCK();
  ASSERT_TRUE(DBCREATEINDEX(dir / "bycode", "CODE", fieldBlock("CODE")));
  DBCLOSEAREA();
  for (const bool shared : {true, false}) {
    const std::uint64_t before = sys::io::statusLooks();
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items", shared));
    EXPECT_EQ(sys::io::statusLooks() - before, 3u) << "the table, shared " << shared;
    const std::uint64_t atIndex = sys::io::statusLooks();
    ASSERT_TRUE(ORDLISTADD(dir / "bycode"));
    // Alone, the table's mark file, standing since the index was made, is read too: its
    // open's look and its read's.
    const std::uint64_t markLooks = !shared && dir.exists("items.ntm") ? 2 : 0;
    EXPECT_EQ(sys::io::statusLooks() - atIndex, 3u + markLooks) << "the index, shared " << shared;
    EXPECT_EQ(FIELDGET(1).text(), "A   ");
    DBCLOSEAREA();
  }

  std::vector<std::string> told;
  const ErrorHandler previous = errorBlock([&](ErrorObject& e) {
    told.push_back(e.description + "|" + std::to_string(e.osCode));
    return Value(false);
  });
  ASSERT_EQ(::mkdir((dir / "folder.dbf").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir / "items.dbf").c_str(), (dir / "linked.dbf").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "nowhere.dbf").c_str(), (dir / "dangling.dbf").c_str()), 0);
  for (const char* name : {"none"}) {
    told.clear();
    EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / name, "x", true)) << name;
    ASSERT_EQ(told.size(), 1u) << name;
    EXPECT_NE(told[0].find("file not found|" + std::to_string(os::FileNotFound)), std::string::npos) << name << ": " << told[0];
  }
  // A folder under the name is told as what stands there, by the system's own cause.
  told.clear();
  EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / "folder", "x", true));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("|" + std::to_string(osCodeFromErrno(EISDIR))), std::string::npos) << told[0];
  EXPECT_EQ(told[0].find("file not found"), std::string::npos) << told[0];
  // A link, even one that leads nowhere, or a FIFO stands under the name: told as such.
  ASSERT_EQ(::mkfifo((dir / "fifo.dbf").c_str(), 0644), 0);
  for (const char* name : {"dangling", "fifo"}) {
    told.clear();
    EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / name, "x", true)) << name;
    ASSERT_EQ(told.size(), 1u) << name;
    EXPECT_NE(told[0].find("|" + std::to_string(os::NotRegularFile)), std::string::npos) << name << ": " << told[0];
  }
  told.clear();
  EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / "linked", "x", true)) << "a link to a table is not followed";
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].find("file not found"), std::string::npos) << told[0];

  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "items", "items", true));
  ASSERT_EQ(::mkdir((dir / "folder.ntx").c_str(), 0755), 0);
  for (const char* name : {"none", "folder"}) {
    told.clear();
    EXPECT_FALSE(ORDLISTADD(dir / name)) << name;
    ASSERT_EQ(told.size(), 1u) << name;
    EXPECT_NE(told[0].find("index file not found|" + std::to_string(os::FileNotFound)), std::string::npos) << name << ": " << told[0];
  }
  errorBlock(previous);
}
