// Work areas, the workspace and navigation in record order: the phantom record, EOF/BOF,
// SET DELETED, filters, locate, refresh from disk, notifications, relations.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include "dbtest.h"
#include "platform/core/fieldsource.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"

using namespace platform;
using namespace platform::db;

namespace {

class Nav : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DBCREATE(dir / "nums", std::vector<FieldSpec>{{"N", 'N', 4, 0}, {"T", 'C', 6, 0}}));
  }
  void TearDown() override {
    DBCLOSEALL();
    settings().set(set::Deleted, true);
  }
  // Opens nums with values 1..n in area `area` (0: lowest free).
  void fill(int n, const std::string& alias = "nums") {
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "nums", alias));
    for (int i = 1; i <= n; ++i) {
      ASSERT_TRUE(DBAPPEND());
      FIELDPUT(1, Value(i));
      FIELDPUT(2, Value("r" + std::to_string(i)));
    }
    DBUNLOCK();
    DBGOTOP();
  }
  std::vector<long> walk() {
    std::vector<long> seen;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) seen.push_back(RECNO());
    return seen;
  }
  void expectPhantom(long lastrec, bool bof) {
    EXPECT_TRUE(DBEOF());
    EXPECT_EQ(BOF(), bof);
    EXPECT_EQ(RECNO(), lastrec + 1);
    EXPECT_EQ(FIELDGET(1).num(), 0);
    EXPECT_EQ(FIELDGET(2).text(), "      ");
  }
  dbtest::TempDir dir;
};

}  // namespace

TEST_F(Nav, NothingVisibleMatrix) {
  struct Case {
    const char* name;
    int records;
    std::function<void()> hide;
  } cases[] = {
      {"empty table", 0, [] {}},
      {"all deleted", 4,
       [] {
         for (DBGOTOP(); !DBEOF(); DBSKIP()) DBDELETE();
       }},
      {"filter excluding all", 4,
       [] { DBSETFILTER(Value::block([](const Args&) { return Value(FIELDGET(1).num() > 100); }), "N > 100"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(DBCREATE(dir / "nums", std::vector<FieldSpec>{{"N", 'N', 4, 0}, {"T", 'C', 6, 0}}));
    fill(c.records);
    c.hide();
    DBGOTOP();
    expectPhantom(c.records, true);
    DBGOBOTTOM();
    expectPhantom(c.records, true);
    DBSKIP(1);
    expectPhantom(c.records, true);
    DBGOTOP();
    DBSKIP(-1);
    expectPhantom(c.records, true);
    EXPECT_EQ(DBSKIPPER(5), 0);
    EXPECT_EQ(DBSKIPPER(-5), 0);
    EXPECT_FALSE(DBLOCATE(Value()));
    expectPhantom(c.records, false);
    DBGOTO(0);
    expectPhantom(c.records, c.records == 0);
    DBCLOSEAREA();
  }
}

TEST_F(Nav, SkipEndsAndPhantom) {
  fill(5);
  EXPECT_EQ(walk(), (std::vector<long>{1, 2, 3, 4, 5}));
  DBGOTOP();
  EXPECT_FALSE(BOF());
  DBSKIP(-1);
  EXPECT_TRUE(BOF());
  EXPECT_FALSE(DBEOF());
  EXPECT_EQ(RECNO(), 1);
  DBGOBOTTOM();
  EXPECT_EQ(RECNO(), 5);
  DBSKIP();
  expectPhantom(5, false);
  DBSKIP();
  expectPhantom(5, false);
  DBSKIP(-1);
  EXPECT_EQ(RECNO(), 5);
  EXPECT_EQ(FIELDGET(1).num(), 5);
  DBSKIP(-10);
  EXPECT_TRUE(BOF());
  EXPECT_EQ(RECNO(), 1);
  DBGOTO(99);
  expectPhantom(5, false);
  DBGOTO(3);
  EXPECT_EQ(FIELDGET(2).text(), "r3    ");
  DBGOTOP();
  EXPECT_EQ(DBSKIPPER(10), 4);
  EXPECT_EQ(RECNO(), 5);
  EXPECT_EQ(DBSKIPPER(-2), -2);
  EXPECT_EQ(RECNO(), 3);
  EXPECT_EQ(DBPOSITION(), 60.0);
  DBGOPOSITION(40);
  EXPECT_EQ(RECNO(), 2);
}

TEST_F(Nav, DeletedAndFilteredRecordsArePassedOver) {
  fill(6);
  DBGOTO(2);
  DBDELETE();
  DBGOTO(5);
  DBDELETE();
  EXPECT_EQ(walk(), (std::vector<long>{1, 3, 4, 6}));
  settings().set(set::Deleted, false);
  EXPECT_EQ(walk(), (std::vector<long>{1, 2, 3, 4, 5, 6}));
  DBGOTO(2);
  EXPECT_TRUE(DELETED());
  DBRECALL();
  settings().set(set::Deleted, true);
  EXPECT_EQ(walk(), (std::vector<long>{1, 2, 3, 4, 6}));
  DBSETFILTER(Value::block([](const Args&) { return Value(static_cast<long>(FIELDGET(1).num()) % 2 == 0); }), "N % 2 == 0");
  EXPECT_EQ(DBFILTER(), "N % 2 == 0");
  EXPECT_EQ(walk(), (std::vector<long>{2, 4, 6}));
  DBGOBOTTOM();
  EXPECT_EQ(RECNO(), 6);
  DBSKIP(-1);
  EXPECT_EQ(RECNO(), 4);
  EXPECT_EQ(ORDKEYNO(), 2);
  EXPECT_EQ(ORDKEYCOUNT(), 3);
  EXPECT_EQ(RECNO(), 4) << "counting does not move the pointer";
  DBCLEARFILTER();
  EXPECT_EQ(DBFILTER(), "");
  // A filter text sees the memvars in force when it is evaluated.
  {
    PrivateFrame frame;
    frame.declare("lim", Value(3));
    DBSETFILTER(Value(), "N > lim .AND. T != 'r6'");
    EXPECT_EQ(walk(), (std::vector<long>{4}));
    memvarSet("lim", Value(0));
    EXPECT_EQ(walk(), (std::vector<long>{1, 2, 3, 4}));
    DBCLEARFILTER();
  }
  // LOCATE / CONTINUE honour the filter and SET DELETED and keep the condition.
  DBSETFILTER(Value::block([](const Args&) { return Value(FIELDGET(1).num() != 3); }), "N != 3");
  EXPECT_TRUE(DBLOCATE(Value::block([](const Args&) { return Value(FIELDGET(1).num() >= 2); })));
  EXPECT_EQ(RECNO(), 2);
  EXPECT_TRUE(FOUND());
  EXPECT_TRUE(DBCONTINUE());
  EXPECT_EQ(RECNO(), 4);
  EXPECT_TRUE(DBCONTINUE());
  EXPECT_EQ(RECNO(), 6);
  EXPECT_FALSE(DBCONTINUE());
  EXPECT_FALSE(FOUND());
  EXPECT_TRUE(DBEOF());
}

TEST_F(Nav, EveryMoveRereadsTheDisk) {
  fill(3, "one");
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "NUMS", "two"));
  int two = SELECT();
  DBGOTO(2);
  DBSELECTAREA("one");
  DBGOTO(2);
  EXPECT_EQ(FIELDGET(1).num(), 2);
  {
    AreaSelect guard(two);
    ASSERT_TRUE(RLOCK());
    FIELDPUT(1, Value(20));
    DBCOMMIT();
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(4));
    DBUNLOCK();
  }
  EXPECT_EQ(SELECT(), 1) << "the guard restores the area";
  EXPECT_EQ(FIELDGET(1).num(), 2) << "the buffer is not re-read without a move";
  DBSKIP(0);
  EXPECT_EQ(FIELDGET(1).num(), 20);
  EXPECT_EQ(LASTREC(), 4);
  DBGOBOTTOM();
  EXPECT_EQ(FIELDGET(1).num(), 4);
  EXPECT_EQ(fieldGetByName("two->N").num(), 4);
}

TEST_F(Nav, AreasAndAliases) {
  EXPECT_EQ(SELECT(), 1);
  fill(2, "Document");
  EXPECT_EQ(ALIAS(), "DOCUMENT");
  EXPECT_EQ(SELECT("document"), 1);
  EXPECT_EQ(SELECT("nothing"), 0);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "nums", "second"));
  EXPECT_EQ(SELECT(), 2);
  DBSELECTAREA(5);
  ASSERT_TRUE(DBUSEAREA(false, std::nullopt, dir / "nums", "fifth"));
  EXPECT_EQ(DBSELECTAREA(0), 5);
  EXPECT_EQ(SELECT(), 3) << "the lowest free area";
  EXPECT_FALSE(USED());
  DBSELECTAREA(202);
  ASSERT_TRUE(DBUSEAREA(false, std::nullopt, dir / "nums", "ntx"));
  EXPECT_EQ(SELECT("NTX"), 202);
  // Reopen in place: the area's table is replaced.
  ASSERT_TRUE(DBUSEAREA(false, std::nullopt, dir / "nums", "other"));
  EXPECT_EQ(SELECT("ntx"), 0);
  EXPECT_EQ(SELECT("other"), 202);
  // A duplicate alias fails through the handler.
  {
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / "nums", "SECOND"));
    EXPECT_NE(answers.last.description.find("alias already in use"), std::string::npos);
    EXPECT_FALSE(NETERR());
  }
  // alias->field from any area.
  DBSELECTAREA("second");
  DBGOTO(2);
  DBSELECTAREA(1);
  EXPECT_EQ(fieldGetByName("Second->T").text(), "r2    ");
  EXPECT_TRUE(fieldPutByName("second->T", Value("x")));
  EXPECT_EQ(fieldGetByName("SECOND->t").text(), "x     ");
  EXPECT_EQ(fieldGetByName("FIELD->N").num(), 1);
  // The evaluator's view of the areas.
  FieldSource* fs = fieldSource();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->currentArea(), 1);
  int second = fs->areaOf("second");
  EXPECT_EQ(second, 2);
  EXPECT_EQ(fs->fieldIndex(second, " t "), 1);
  EXPECT_EQ(fs->fieldIndex(second, "NOPE"), -1);
  EXPECT_EQ(fs->fieldGet(second, 1).text(), "x     ");
  EXPECT_EQ(fs->recno(second), 2);
  std::uint64_t stamp = fs->areaStamp(second);
  {
    AreaSelect guard("second");
    ASSERT_TRUE(guard.ok());
    DBCLOSEAREA();
  }
  EXPECT_NE(fs->areaStamp(second), stamp);
  EXPECT_EQ(fs->fieldIndex(second, "T"), -1);
  // Cargo and the found flag.
  DBCARGO(Value("cargo"));
  EXPECT_EQ(DBCARGO().text(), "cargo");
  DBSETFOUND(true);
  EXPECT_TRUE(FOUND());
  DBCLOSEALL();
  EXPECT_EQ(SELECT(), 1);
  EXPECT_FALSE(USED());
}

TEST_F(Nav, OpenModesAndFailures) {
  {
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / "missing"));
    EXPECT_EQ(answers.last.genCode, gen::OpenError);
    EXPECT_EQ(answers.last.osCode, os::FileNotFound);
    EXPECT_FALSE(NETERR());
  }
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "nums", "a", true));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "nums", "b", true)) << "shared beside shared";
  {
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / "nums", "c", false));
    EXPECT_EQ(answers.last.genCode, gen::OpenError);
    EXPECT_EQ(answers.last.osCode, os::SharingViolation);
    EXPECT_TRUE(answers.last.canDefault);
    EXPECT_TRUE(NETERR());
    EXPECT_FALSE(USED());
  }
  EXPECT_THROW(DBUSEAREA(true, std::nullopt, dir / "nums", "c", false), RuntimeError);
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "nums", "x", false));
  EXPECT_FALSE(NETERR());
  {
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / "nums", "y", true));
    EXPECT_EQ(answers.last.osCode, os::SharingViolation);
    EXPECT_TRUE(NETERR());
  }
  NETERR(false);
  EXPECT_FALSE(NETERR());
  DBCLOSEALL();
  // SET EXCLUSIVE decides when the mode is not given.
  settings().set(set::Exclusive, true);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "nums", "x"));
  settings().set(set::Exclusive, false);
  {
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / "nums", "y"));
  }
  DBCLOSEALL();
  // Read-only areas refuse writes but lock records.
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "nums", "ro", true, true));
  {
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(DBAPPEND());
    EXPECT_NE(answers.last.description.find("read-only"), std::string::npos);
  }
  EXPECT_TRUE(RLOCK());
  // Engines.
  EXPECT_TRUE(DBELOAD("SDFDBE"));
  EXPECT_FALSE(DBELOAD("CDXDBE"));
  EXPECT_TRUE(DBEBUILD("DBFNTX", "DBFDBE", "NTXDBE"));
  EXPECT_FALSE(DBEBUILD("DBFCDX", "DBFDBE", "CDXDBE"));
  EXPECT_EQ(DBESETDEFAULT(), "DBFNTX");
  EXPECT_TRUE(DBEINFO(1003, Value(1)).isNil());
  EXPECT_EQ(DBEINFO(1003).num(), 1);
  EXPECT_EQ(DBINFO(7).text(), "DBFNTX");
  EXPECT_EQ(DBINFO(4).num(), 0);
}

namespace {
struct Recorder : NotifyClient {
  std::vector<int> codes;
  void Notify(int event, int code) override {
    EXPECT_EQ(event, kDbNotifyEvent);
    codes.push_back(code);
  }
};
}  // namespace

TEST_F(Nav, NotificationsAndRelations) {
  fill(3, "parent");
  Recorder rec;
  DBREGISTERCLIENT(&rec);
  DBSKIP();
  EXPECT_EQ(rec.codes, (std::vector<int>{notify::Leaving, notify::Moved}));
  rec.codes.clear();
  DBSKIP(0);
  EXPECT_EQ(rec.codes, (std::vector<int>{notify::Refreshed}));
  rec.codes.clear();
  DBSUSPENDNOTIFICATIONS();
  DBSUSPENDNOTIFICATIONS();
  DBGOTOP();
  DBRESETNOTIFICATIONS();
  DBGOBOTTOM();
  EXPECT_TRUE(rec.codes.empty()) << "suspensions nest";
  DBRESETNOTIFICATIONS();
  ASSERT_TRUE(DBAPPEND());
  EXPECT_EQ(rec.codes, (std::vector<int>{notify::Leaving, notify::Appended}));
  rec.codes.clear();
  DBDELETE();
  EXPECT_EQ(rec.codes, (std::vector<int>{notify::Refreshed}));
  DBRECALL();
  rec.codes.clear();
  // A relation without an order positions the child by record number.
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "nums", "child"));
  int child = SELECT();
  DBSELECTAREA("parent");
  DBSETRELATION("child", Value::block([](const Args&) { return Value(4 - FIELDGET(1).num()); }), "4 - N");
  EXPECT_EQ(DBRSELECT(1), child);
  EXPECT_EQ(DBRELATION(1), "4 - N");
  DBGOTOP();
  EXPECT_EQ(fieldGetByName("child->N").num(), 3);
  DBSKIP();
  EXPECT_EQ(fieldGetByName("child->N").num(), 2);
  DBGOBOTTOM();
  DBSKIP();
  EXPECT_TRUE(Workspace::current().area(child)->eof()) << "the parent's phantom puts the child there too";
  DBCLEARRELATION();
  EXPECT_EQ(DBRSELECT(1), 0);
  rec.codes.clear();
  DBCLOSEAREA();
  EXPECT_EQ(rec.codes.back(), notify::Closing);
}

// A fixed field name is found anew for every table it is asked of: two tables holding the
// same names at other places, asked in turn, and an area reopened on another table in its
// place, each answer from the table selected; a name the table lacks reads as nothing and
// is refused when written, as by the name.
TEST_F(Nav, AFixedFieldNameAnswersForTheTableSelectedNow) {
  ASSERT_TRUE(DBCREATE(dir / "swapped", std::vector<FieldSpec>{{"T", 'C', 6, 0}, {"X", 'C', 2, 0}, {"N", 'N', 4, 0}}));
  fill(2);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "swapped", "swapped"));
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(1, Value("s1"));
  FIELDPUT(3, Value(7));
  DBUNLOCK();
  for (int round = 0; round < 3; ++round) {
    DBSELECTAREA("nums");
    EXPECT_EQ(fieldGetFixed("N").num(), 1);
    EXPECT_EQ(fieldGetFixed("T").text(), "r1    ");
    DBSELECTAREA("swapped");
    EXPECT_EQ(fieldGetFixed("N").num(), 7);
    EXPECT_EQ(fieldGetFixed("T").text(), "s1    ");
  }
  EXPECT_TRUE(fieldPutFixed("N", Value(8)));
  EXPECT_EQ(FIELDGET(3).num(), 8);
  DBCOMMIT();
  DBSELECTAREA("nums");
  EXPECT_TRUE(fieldGetFixed("X").isNil());
  {
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(fieldPutFixed("X", Value("a")));
    EXPECT_NE(answers.last.description.find("no field X"), std::string::npos);
  }
  // The same area on the other table: its own places.
  ASSERT_TRUE(DBUSEAREA(false, std::nullopt, dir / "swapped", "again"));
  EXPECT_EQ(fieldGetFixed("N").num(), 8);
  EXPECT_EQ(fieldGetFixed("T").text(), "s1    ");
  // One buffer that names one field, then another: each time the field it names now.
  char name[2] = "N";
  EXPECT_EQ(fieldGetFixed(name).num(), 8);
  name[0] = 'T';
  EXPECT_EQ(fieldGetFixed(name).text(), "s1    ");
}

// Each thread the process starts (a sync's helpers) has the library's thread-local block
// written at its start, and each stack the system keeps for a later thread keeps it in
// the process's memory: the fixed names' slots live in the heap, taken at a thread's first
// use, and the library's own block stays small.
TEST(ThreadBlocks, TheLibrarysOwnBlockStaysSmall) {
  Dl_info self{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&fieldGetFixed), &self), 0);
  struct Found {
    const void* base;
    std::size_t bytes = 0;
    bool seen = false;
  } found{self.dli_fbase};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* f = static_cast<Found*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& h = info->dlpi_phdr[i];
          // The object whose first loaded segment starts where fieldGetFixed's object does.
          if (h.p_type == PT_LOAD && h.p_offset == 0 && reinterpret_cast<const char*>(info->dlpi_addr + h.p_vaddr) == f->base)
            f->seen = true;
        }
        if (!f->seen) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_TLS) f->bytes = info->dlpi_phdr[i].p_memsz;
        return 1;
      },
      &found);
  ASSERT_TRUE(found.seen);
  EXPECT_LT(found.bytes, std::size_t{16} << 10) << "thread-local bytes of " << self.dli_fname;
}

// A table read through by its bytes is the table a walk in record order sees, SET DELETED
// either way: a record deleted, one changed and one appended under the file lock (kept back,
// not written yet) as this area holds them; the reading stops where it is told to.
TEST_F(Nav, EachRecordsBytesAreWhatAWalkSees) {
  fill(6);
  DBGOTO(2);
  DBDELETE();
  ASSERT_TRUE(FLOCK());
  DBGOTO(3);
  FIELDPUT(2, Value("held"));
  DBGOTO(5);
  DBDELETE();
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(1, Value(7));
  FIELDPUT(2, Value("new"));
  WorkArea& area = Workspace::current().currentArea();
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "deleted hidden" : "deleted shown");
    settings().set(set::Deleted, hide);
    std::vector<std::pair<std::uint32_t, std::string>> walked, read;
    for (DBGOTOP(); !DBEOF(); DBSKIP())
      walked.emplace_back(RECNO(), std::string(DELETED() ? "*" : " ") + std::string(area.fieldsBytes()));
    area.eachRecordBytes([&](std::uint32_t n, std::string_view rec) {
      read.emplace_back(n, std::string(rec));
      return true;
    });
    EXPECT_EQ(read, walked);
    EXPECT_EQ(read.size(), hide ? 5u : 7u);
    std::size_t given = 0;
    area.eachRecordBytes([&](std::uint32_t, std::string_view) { return ++given < 2; });
    EXPECT_EQ(given, 2u);
  }
  DBUNLOCK();
}
