// The DBF/DBT file layer: byte layout of created tables, field semantics, tables written by
// other DBF tools, damaged files.
#include <gtest/gtest.h>

#include "dbtest.h"
#include "../../readfault.h"
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <tuple>
#include <utility>

#include "platform/db/readcount.h"

#include "platform/core/settings.h"
#include "platform/db/dberror.h"
#include "platform/sys/path.h"
#include "platform/text/cp852.h"
#include "platform/time/dates.h"

using namespace platform;
using namespace platform::db;
using dbtest::le16;
using dbtest::le32;

namespace {

const std::vector<FieldSpec> kMixed = {
    {"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};

class DbFile : public ::testing::Test {
 protected:
  void TearDown() override { DBCLOSEALL(); }
  dbtest::TempDir dir;
};

}  // namespace

TEST_F(DbFile, CreatedTableHeaderBytes) {
  ASSERT_TRUE(DBCREATE(dir / "Mixed", kMixed));
  ASSERT_TRUE(dir.exists("Mixed.dbf")) << "a mixed-case base name is kept";
  ASSERT_TRUE(dir.exists("Mixed.dbt"));
  std::string b = dir.read("Mixed.dbf");
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x83);
  EXPECT_EQ(le32(b, 4), 0u);
  EXPECT_EQ(le16(b, 8), 32 + 32 * 5 + 1);
  EXPECT_EQ(le16(b, 10), 1 + 10 + 8 + 8 + 1 + 10);
  EXPECT_EQ(static_cast<unsigned char>(b[29]), 0x64);
  struct Desc {
    const char* name;
    char type;
    int len, dec;
  } want[] = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
  for (int i = 0; i < 5; ++i) {
    std::string d = b.substr(32 + 32 * i, 32);
    EXPECT_EQ(d.substr(0, 11), std::string(want[i].name) + std::string(11 - std::strlen(want[i].name), '\0'));
    EXPECT_EQ(d[11], want[i].type);
    EXPECT_EQ(static_cast<unsigned char>(d[16]), want[i].len);
    EXPECT_EQ(static_cast<unsigned char>(d[17]), want[i].dec);
  }
  EXPECT_EQ(b[32 + 32 * 5], '\x0D');
  EXPECT_EQ(b.size(), 32u + 32 * 5 + 1 + 1);
  EXPECT_EQ(b.back(), '\x1A');
  std::string m = dir.read("Mixed.dbt");
  EXPECT_EQ(m.size(), 512u);
  EXPECT_EQ(le32(m, 0), 1u);

  ASSERT_TRUE(DBCREATE(dir / "plain", std::vector<FieldSpec>{{"A", 'C', 3, 0}}));
  EXPECT_EQ(static_cast<unsigned char>(dir.read("plain.dbf")[0]), 0x03);
  EXPECT_FALSE(dir.exists("plain.dbt"));
}

// The header's last-update day is the program's day, which a run may have set, not the
// machine's: on a create and on every count written.
TEST_F(DbFile, TheLastUpdateIsTheProgramsDay) {
  struct Back {
    ~Back() { resetClock(); }
  } back;
  setClock(Date::fromYmd(2027, 2, 28), 12 * 3600);
  ASSERT_TRUE(DBCREATE(dir / "days", std::vector<FieldSpec>{{"A", 'C', 3, 0}}));
  EXPECT_EQ(dir.read("days.dbf").substr(1, 3), std::string("\x7f\x02\x1c", 3));
  setClock(Date::fromYmd(2028, 2, 29), 12 * 3600);
  DbfFile::open(dir / "days.dbf")->writeCount(0);
  EXPECT_EQ(dir.read("days.dbf").substr(1, 3), std::string("\x80\x02\x1d", 3));
}

TEST_F(DbFile, SizeFollowsCountOnAppendPackAndZap) {
  ASSERT_TRUE(DBCREATE(dir / "sizes", std::vector<FieldSpec>{{"N", 'N', 6, 0}, {"T", 'C', 5, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "sizes", "", false));
  const std::uintmax_t header = static_cast<std::uintmax_t>(HEADER());
  const std::uintmax_t rec = static_cast<std::uintmax_t>(RECSIZE());
  auto expectSize = [&](std::uint32_t count) {
    EXPECT_EQ(LASTREC(), static_cast<long>(count));
    EXPECT_EQ(le32(dir.read("sizes.dbf"), 4), count);
    EXPECT_EQ(dir.size("sizes.dbf"), header + rec * count + 1);
    EXPECT_EQ(dir.read("sizes.dbf").back(), '\x1A');
  };
  expectSize(0);
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(1, Value(1));
  DBCOMMIT();
  expectSize(1);
  for (int i = 2; i <= 1000; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value("r" + std::to_string(i)));
    if (i % 3 == 0) DBDELETE();
  }
  DBCOMMIT();
  expectSize(1000);
  DBPACK();
  expectSize(1000 - 333);
  DBGOTO(2);
  EXPECT_EQ(FIELDGET(1).num(), 2);
  DBGOTO(3);
  EXPECT_EQ(FIELDGET(1).num(), 4) << "record 3 was deleted and packed away";
  DBZAP();
  expectSize(0);
  EXPECT_TRUE(DBEOF());
  EXPECT_TRUE(BOF());
}

TEST_F(DbFile, FieldWriteSemantics) {
  ASSERT_TRUE(DBCREATE(dir / "fields", kMixed));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "fields"));
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(1, Value("Árvíztűrő tükörfúrógép"));
  FIELDPUT(2, Value(12.5));
  FIELDPUT(3, Value(Date::fromYmd(2024, 2, 29)));
  FIELDPUT(4, Value(true));
  FIELDPUT(5, Value("Memo: Őrség és Ünnep\r\nsecond line"));
  DBCOMMIT();
  EXPECT_EQ(FIELDGET(1).text(), "Árvíztűrő ");
  EXPECT_EQ(FIELDGET(2).num(), 12.5);
  EXPECT_EQ(FIELDGET(2).numWidth(), 8);
  EXPECT_EQ(FIELDGET(2).numDecimals(), 2);
  EXPECT_EQ(FIELDGET(3).date(), Date::fromYmd(2024, 2, 29));
  EXPECT_TRUE(FIELDGET(4).logical());
  EXPECT_EQ(FIELDGET(5).type(), 'M');
  EXPECT_EQ(FIELDGET(5).text(), "Memo: Őrség és Ünnep\r\nsecond line");

  std::string b = dir.read("fields.dbf");
  std::string rec = b.substr(static_cast<std::size_t>(HEADER()), static_cast<std::size_t>(RECSIZE()));
  EXPECT_EQ(rec.substr(0, 1), " ");
  EXPECT_EQ(rec.substr(1, 10), cp852::encodeLossy("Árvíztűrő "));
  EXPECT_EQ(static_cast<unsigned char>(rec[1]), 0xB5) << "Á in CP852";
  EXPECT_EQ(rec.substr(11, 8), "   12.50");
  EXPECT_EQ(rec.substr(19, 8), "20240229");
  EXPECT_EQ(rec.substr(27, 1), "T");
  EXPECT_EQ(rec.substr(28, 10), "         1");
  std::string memo = dir.read("fields.dbt");
  EXPECT_EQ(memo.size(), 1024u);
  EXPECT_EQ(memo.substr(512, 4), "Memo");
  EXPECT_NE(memo.find("\x1A\x1A", 512), std::string::npos);
  EXPECT_EQ(le32(memo, 0), 2u);

  // A memo that still fits is rewritten in place; a longer one goes to the end.
  FIELDPUT(5, Value("short"));
  DBCOMMIT();
  EXPECT_EQ(dir.read("fields.dbf").substr(static_cast<std::size_t>(HEADER()) + 28, 10), "         1");
  FIELDPUT(5, Value(std::string(700, 'x')));
  DBCOMMIT();
  EXPECT_EQ(dir.read("fields.dbf").substr(static_cast<std::size_t>(HEADER()) + 28, 10), "         2");
  EXPECT_EQ(FIELDGET(5).text(), std::string(700, 'x'));
  EXPECT_EQ(dir.size("fields.dbt"), 2048u);
  FIELDPUT(5, Value(""));
  EXPECT_EQ(FIELDGET(5).text(), "");

  // Empty date and short texts.
  FIELDPUT(1, Value("ab"));
  FIELDPUT(3, Value(Date()));
  DBCOMMIT();
  rec = dir.read("fields.dbf").substr(static_cast<std::size_t>(HEADER()), static_cast<std::size_t>(RECSIZE()));
  EXPECT_EQ(rec.substr(1, 10), "ab        ");
  EXPECT_EQ(rec.substr(19, 8), "        ");
  EXPECT_TRUE(FIELDGET(3).date().isEmpty());
}

TEST_F(DbFile, BadWritesRaiseAndLeaveTheField) {
  ASSERT_TRUE(DBCREATE(dir / "bad", kMixed));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "bad"));
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(2, Value(1.5));
  struct Case {
    int pos;
    Value v;
    int genCode;
  } cases[] = {
      {2, Value(123456.78), gen::NumericOverflow},
      {2, Value("12"), gen::ArgumentError},
      {1, Value(5), gen::ArgumentError},
      {3, Value("20240101"), gen::ArgumentError},
      {4, Value(1), gen::ArgumentError},
  };
  for (const auto& c : cases) {
    dbtest::DefaultAnswers answers;
    Value before = FIELDGET(c.pos);
    EXPECT_TRUE(FIELDPUT(c.pos, c.v).isNil());
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last.genCode, c.genCode);
    EXPECT_EQ(answers.last.operation, FIELDNAME(c.pos) + ":=");
    ASSERT_TRUE(answers.last.args.isArray());
    EXPECT_TRUE(answers.last.args.items().at(0).identical(c.v) || answers.last.args.items().at(0).type() == c.v.type());
    EXPECT_EQ(FIELDGET(c.pos).type(), before.type());
  }
  EXPECT_EQ(FIELDGET(2).num(), 1.5);
  // A substituted value is written instead.
  {
    ErrorScope scope([](ErrorObject&) { return Value(99.0); });
    FIELDPUT(2, Value(1e9));
  }
  EXPECT_EQ(FIELDGET(2).num(), 99.0);
  // Without a handler the error is thrown.
  EXPECT_THROW(FIELDPUT(2, Value(1e9)), RuntimeError);
  // Position 0 reads NIL and ignores writes.
  EXPECT_TRUE(FIELDGET(0).isNil());
  EXPECT_TRUE(FIELDPUT(0, Value(1)).isNil());
}

TEST_F(DbFile, FieldNamesAreFoundWithoutRegardToCaseAndPaddingAndAnewAfterAReopen) {
  // Enough fields that their names share hash slots.
  std::vector<FieldSpec> wide;
  for (int i = 0; i < 40; ++i) wide.push_back({"F" + std::to_string(i), 'C', 2, 0});
  ASSERT_TRUE(DBCREATE(dir / "mixed", kMixed));
  ASSERT_TRUE(DBCREATE(dir / "wide", wide));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "mixed"));
  const std::pair<const char*, int> cases[] = {{"AMOUNT", 2}, {"amount", 2}, {" Note ", 5}, {"OK", 4},
                                               {"OKAY", 0},   {"", 0},       {"F1", 0}};
  for (const auto& [name, pos] : cases) EXPECT_EQ(FIELDPOS(name), pos) << name;
  // The same area with another table: its names, and none of the first one's.
  ASSERT_TRUE(DBUSEAREA(false, std::nullopt, dir / "wide"));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(FIELDPOS("f" + std::to_string(i)), i + 1) << i;
  EXPECT_EQ(FIELDPOS("AMOUNT"), 0);
}

TEST_F(DbFile, TablesWrittenByOtherTools) {
  using dbtest::RawField;
  // dBASE III+ style: an extra NUL after the terminator, no end byte, blank N and D,
  // logical letters of every kind.
  std::vector<RawField> f = {{"CODE", 'C', 4, 0}, {"QTY", 'N', 5, 1}, {"WHEN", 'D', 8, 0}, {"FLAG", 'L', 1, 0}};
  std::vector<std::string> recs;
  const char* flags = "TtYyFNn? ";
  for (int i = 0; flags[i]; ++i) {
    std::string r = " ";
    r += "C" + std::to_string(i) + "  ";
    r += i == 0 ? std::string("     ") : std::string("  1.5");
    r += i == 0 ? std::string("        ") : std::string("19991231");
    r += flags[i];
    recs.push_back(r.substr(0, 19));
  }
  recs[2][0] = '*';
  dir.write("legacy.dbf", dbtest::rawTable(0x03, f, recs, std::string(1, '\0'), false));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "LEGACY.DBF"));
  EXPECT_EQ(LASTREC(), 9);
  EXPECT_EQ(HEADER(), 32 + 32 * 4 + 2);
  settings().set(set::Deleted, false);
  for (int i = 0; i < 9; ++i) {
    DBGOTO(i + 1);
    EXPECT_EQ(FIELDGET(1).text(), "C" + std::to_string(i) + "  ");
    EXPECT_EQ(FIELDGET(4).logical(), i < 4) << "flag " << flags[i];
    EXPECT_EQ(DELETED(), i == 2);
  }
  DBGOTO(1);
  EXPECT_EQ(FIELDGET(2).num(), 0);
  EXPECT_TRUE(FIELDGET(3).date().isEmpty());
  DBGOTO(2);
  EXPECT_EQ(FIELDGET(2).num(), 1.5);
  EXPECT_EQ(FIELDGET(3).date(), Date::fromYmd(1999, 12, 31));
  settings().set(set::Deleted, true);
  // Appending to it keeps the size rule (the end byte is written).
  ASSERT_TRUE(DBAPPEND());
  DBCLOSEAREA();
  EXPECT_EQ(dir.size("legacy.dbf"), static_cast<std::uintmax_t>(32 + 32 * 4 + 2 + 19 * 10 + 1));

  // A long character field (length high byte in the decimals byte) and unsupported types.
  std::vector<RawField> g = {{"LONGTEXT", 'C', 300 & 0xFF, 300 >> 8}, {"CNT", 'I', 4, 0}, {"PRICE", 'B', 8, 0},
                             {"STAMP", 'T', 8, 0}, {"NAME", 'C', 3, 0}};
  std::string r = " " + std::string(300, 'z') + std::string(20, '\x01') + "abc";
  dir.write("wide.dbf", dbtest::rawTable(0x30, g, {r}, std::string(263, '\0')));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "wide"));
  EXPECT_EQ(FIELDGET(1).text(), std::string(300, 'z'));
  EXPECT_TRUE(FIELDGET(2).isNil());
  EXPECT_TRUE(FIELDGET(3).isNil());
  EXPECT_EQ(FIELDGET(5).text(), "abc");
  {
    dbtest::DefaultAnswers answers;
    EXPECT_TRUE(FIELDPUT(2, Value(1)).isNil());
    EXPECT_EQ(answers.last.genCode, gen::ArgumentError);
  }
  EXPECT_EQ(DBCOPYTO(dir / "narrow"), 1);
  DBCLOSEAREA();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "narrow"));
  Value st = DBSTRUCT();
  ASSERT_EQ(st.items().size(), 2u) << "unsupported fields are left out of a copy";
  EXPECT_EQ(st.items()[0].items()[0].text(), "LONGTEXT");
  EXPECT_EQ(st.items()[1].items()[0].text(), "NAME");
  EXPECT_EQ(FIELDGET(2).text(), "abc");
}

TEST_F(DbFile, HandMadeMemoTable) {
  using dbtest::RawField;
  std::vector<RawField> f = {{"ID", 'N', 3, 0}, {"TXT", 'M', 10, 0}};
  dir.write("memo.dbf", dbtest::rawTable(0x83, f, {"   1         1", "   2          "}));
  std::string dbt(512, '\0');
  dbt[0] = 3;
  dbt += cp852::encodeLossy("Hétfő") + "\x1A\x1A";
  dbt.resize(1024, '\0');
  dir.write("MEMO.DBT", dbt);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "memo"));
  EXPECT_EQ(FIELDGET(2).text(), "Hétfő");
  DBSKIP();
  EXPECT_EQ(FIELDGET(2).text(), "");
  FIELDPUT(2, Value("new"));
  DBCOMMIT();
  EXPECT_EQ(FIELDGET(2).text(), "new");
  EXPECT_EQ(dir.read("MEMO.DBT").substr(1024, 3), "new") << "appended at the end, not at a block beyond it";
}

TEST_F(DbFile, DamagedFilesFailNamingFileAndFault) {
  using dbtest::RawField;
  std::vector<RawField> f = {{"A", 'C', 5, 0}};
  std::string good = dbtest::rawTable(0x03, f, {" aaaaa", " bbbbb"});
  std::string countBeyond = good;
  countBeyond[4] = 9;
  std::string headerBeyond = good;
  headerBeyond[9] = 0x10;
  std::string zeroLength = good;
  zeroLength[32 + 16] = 0;
  struct Case {
    const char* name;
    std::string bytes;
    const char* fault;
  } cases[] = {
      {"short.dbf", good.substr(0, 10), "sérült tábla: a fejléce csonka"},
      {"count.dbf", countBeyond, "sérült tábla: a fejléce szerint 9 rekordja van, de a fájlban csak 2 fér el"},
      {"hdr.dbf", headerBeyond, "sérült tábla: a fejléce csonka"},
      {"zero.dbf", zeroLength, "hossza 0"},
      {"nofields.dbf", good.substr(0, 32) + std::string(40, '\x0D'), "sérült tábla: nincs mezőleírója"},
  };
  for (const auto& c : cases) {
    dir.write(c.name, c.bytes);
    {
      dbtest::DefaultAnswers answers;
      EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / c.name)) << c.name;
      EXPECT_FALSE(USED());
      EXPECT_FALSE(NETERR());
      EXPECT_EQ(answers.last.genCode, gen::OpenError);
      EXPECT_NE(answers.last.description.find(c.name), std::string::npos) << answers.last.description;
      EXPECT_NE(answers.last.description.find(c.fault), std::string::npos) << answers.last.description;
    }
    EXPECT_THROW(DBUSEAREA(true, std::nullopt, dir / c.name), RuntimeError);
    EXPECT_EQ(dir.read(c.name), c.bytes) << "nothing is written";
  }
  // A memo table without its DBT, and a memo block beyond the DBT.
  std::vector<RawField> m = {{"TXT", 'M', 10, 0}};
  dir.write("lost.dbf", dbtest::rawTable(0x83, m, {"         99"}));
  {
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(DBUSEAREA(true, std::nullopt, dir / "lost"));
    EXPECT_EQ(answers.last.genCode, gen::OpenError);
    EXPECT_EQ(answers.last.osCode, os::FileNotFound);
  }
  std::string dbt(512, '\0');
  dbt[0] = 1;
  dir.write("lost.dbt", dbt);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "lost"));
  try {
    FIELDGET(1);
    ADD_FAILURE() << "no error for a memo block out of range";
  } catch (const RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("lost.dbt"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("memo block 99 out of range"), std::string::npos) << e.what();
  }
}

// A memo runs to its end mark; one without a mark within the largest memo length is
// damage, not a text reaching to the end of the memo file.
TEST_F(DbFile, MemoWithoutEndMarkIsDamageAndMemosKeepToTheLimit) {
  using dbtest::RawField;
  const std::size_t limit = kDbtMaxMemo;
  dir.write("nomark.dbf", dbtest::rawTable(0x83, {{"TXT", 'M', 10, 0}}, {"          1", "           "}));
  std::string dbt(512, '\0');
  dbt[0] = 1;
  dir.write("nomark.dbt", dbt + std::string(limit + 4096, 'x'));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "nomark"));
  try {
    FIELDGET(1);
    ADD_FAILURE() << "an unended memo read as text";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.error().genCode, dbgen::Corruption);
    EXPECT_NE(std::string(e.what()).find("nomark.dbt"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("memo block 1 has no end mark"), std::string::npos) << e.what();
  }
  // Writing over it leaves the damaged blocks alone and reads back.
  FIELDPUT(1, Value("fresh"));
  DBCOMMIT();
  EXPECT_EQ(FIELDGET(1).text(), "fresh");
  EXPECT_NE(dir.read("nomark.dbf").substr(static_cast<std::size_t>(HEADER()) + 1, 10), "         1");

  // The longest memo is written and read whole; one byte more is refused and the field
  // keeps its memo.
  DBSKIP();
  const std::string longest(limit, 'y');
  FIELDPUT(1, Value(longest));
  DBCOMMIT();
  EXPECT_TRUE(FIELDGET(1).text() == longest);
  {
    dbtest::DefaultAnswers answers;
    EXPECT_TRUE(FIELDPUT(1, Value(longest + "y")).isNil());
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last.genCode, gen::ArgumentError);
    EXPECT_NE(answers.last.description.find("TXT"), std::string::npos) << answers.last.description;
  }
  EXPECT_EQ(FIELDGET(1).text().size(), limit);
}

// The memo file's next free block is the end of the file, whatever its header says: a
// header naming a block far beyond the end (as damage or a file from elsewhere leaves it)
// neither grows the file by the gap nor loses the memo written.
TEST_F(DbFile, MemoWriteBeyondAHeaderBeyondTheEndGoesToTheEnd) {
  for (std::uint32_t header : {0xFFFFFFF0u, 0xFFFFFFFFu, 3u}) {
    SCOPED_TRACE(header);
    dir.write("far.dbf", dbtest::rawTable(0x83, {{"TXT", 'M', 10, 0}}, {"          1", "           "}));
    std::string dbt(512, '\0');
    for (int i = 0; i < 4; ++i) dbt[i] = static_cast<char>((header >> (8 * i)) & 0xFF);
    dir.write("far.dbt", dbt + "elso\x1A\x1A" + std::string(512 - 6, '\0'));
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "far"));
    DBSKIP();
    FIELDPUT(1, Value("második"));
    DBCOMMIT();
    EXPECT_EQ(dir.size("far.dbt"), 1536u);
    EXPECT_EQ(le32(dir.read("far.dbt"), 0), 3u) << "the header is right again";
    DBCLOSEAREA();
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "far"));
    EXPECT_EQ(FIELDGET(1).text(), "elso");
    DBSKIP();
    EXPECT_EQ(FIELDGET(1).text(), "második");
    DBCLOSEAREA();
  }
}

TEST_F(DbFile, StructureChecksAndReplacement) {
  dbtest::DefaultAnswers answers;
  const std::vector<std::vector<FieldSpec>> bad = {
      {{"TOOLONGNAME1", 'C', 5, 0}},
      {{"A", 'C', 5, 0}, {"a", 'N', 3, 0}},
      {{"A", 'C', 255, 0}},
      {{"A", 'N', 20, 0}},
      {{"A", 'X', 5, 0}},
      {},
  };
  for (const auto& s : bad) EXPECT_FALSE(DBCREATE(dir / "bad", s));
  EXPECT_FALSE(dir.exists("bad.dbf"));
  // An existing table is replaced, whatever the case of its name.
  ASSERT_TRUE(DBCREATE(dir / "WORK", std::vector<FieldSpec>{{"X", 'C', 1, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "work"));
  ASSERT_TRUE(DBAPPEND());
  DBCLOSEAREA();
  ASSERT_TRUE(DBCREATE(dir / "Work", Value::array({Value::array({"Y", "n", 4, 1}), Value::array({"Z", "d", 0, 0})})));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "WORK.DBF"));
  EXPECT_EQ(LASTREC(), 0);
  Value st = DBSTRUCT();
  ASSERT_EQ(st.items().size(), 2u);
  EXPECT_EQ(st.items()[0].items()[0].text(), "Y");
  EXPECT_EQ(st.items()[0].items()[1].text(), "N");
  EXPECT_EQ(st.items()[1].items()[2].num(), 8);
}

// Names of new files: lower case unless the base name is mixed-case; the extension always
// lower case; found again in any case. Names without a directory live in the default
// directory (SET DEFAULT) when one is set.
TEST_F(DbFile, NewFileNamesAndTheDefaultDirectory) {
  struct Case {
    const char* given;
    const char* created;
  } cases[] = {{"WorkDoc01.Dbf", "WorkDoc01.dbf"}, {"MENU.DBF", "menu.dbf"}, {"WOTP_VI", "wotp_vi.dbf"},
               {"lower", "lower.dbf"}, {"Áfa", "Áfa.dbf"}, {"ÁFA2", "áfa2.dbf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_TRUE(DBCREATE(dir / c.given, std::vector<FieldSpec>{{"CODE", 'C', 4, 0}, {"NOTE", 'M', 10, 0}}));
    EXPECT_TRUE(dir.exists(c.created));
    std::string memo = std::string(c.created).substr(0, std::strlen(c.created) - 4) + ".dbt";
    EXPECT_TRUE(dir.exists(memo)) << memo;
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / path::foldCase(c.given), "t"));
    DBCLOSEAREA();
  }
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "workdoc01", "doc", false));
  ASSERT_TRUE(DBCREATEINDEX(dir / "ByCode", "CODE", FIELDBLOCK("CODE")));
  EXPECT_TRUE(dir.exists("ByCode.ntx"));
  ORDLISTCLEAR();
  EXPECT_TRUE(ORDLISTADD(dir / "BYCODE"));
  DBCLOSEALL();

  settings().set(set::Default, dir.path());
  struct Reset {
    ~Reset() { settings().set(set::Default, std::string()); }
  } reset;
  ASSERT_TRUE(DBCREATE("indefault", std::vector<FieldSpec>{{"CODE", 'C', 4, 0}}));
  EXPECT_TRUE(dir.exists("indefault.dbf"));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, "INDEFAULT", "d", false));
  EXPECT_EQ(Workspace::current().currentArea().path(), dir / "indefault.dbf");
  ASSERT_TRUE(DBCREATEINDEX("dcode", "CODE", FIELDBLOCK("CODE")));
  EXPECT_TRUE(dir.exists("dcode.ntx"));
  EXPECT_EQ(DBCOPYTO("dcopy"), 0);
  EXPECT_TRUE(dir.exists("dcopy.dbf"));
  DBCLOSEALL();
  dbtest::DefaultAnswers answers;
  EXPECT_FALSE(DBUSEAREA(true, std::nullopt, "./indefault", "e")) << "a name with a directory ignores the default";
}

// A table made and removed before anything opened it leaves its new header's sync owed to
// that file alone: a file given the same inode number later owes none, so how often a task
// waits for the disk does not depend on what the session made and removed before.
TEST_F(DbFile, OnlyTheTableMadeOwesItsHeadersSyncNotAFileTakingItsInodeLater) {
  const std::string gone = dir / "elveszett.dbf";
  DbfFile::create(gone, {{"NEV", 'C', 10, 0}});
  const std::string bytes = dir.read("elveszett.dbf");
  struct stat st {};
  ASSERT_EQ(::stat(gone.c_str(), &st), 0);
  const ino_t ino = st.st_ino;
  // Files are told apart by their inode's birth time too: where the file system keeps none,
  // an inode taken again cannot be told from the table's.
  struct statx sx {};
  if (::statx(AT_FDCWD, gone.c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
    GTEST_SKIP() << "the file system keeps no birth time";
  // A file system stamping from the coarse clock gives the next file another moment once
  // that clock has moved on.
  const std::pair<long long, long> born{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
  for (timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
                       std::pair<long long, long>{now.tv_sec, now.tv_nsec} <= born;) {
  }
  ASSERT_EQ(::unlink(gone.c_str()), 0);
  // Files made until one takes the freed inode (at once on most file systems).
  std::string heir;
  for (int i = 0; i < 200 && heir.empty(); ++i) {
    const std::string name = "uj" + std::to_string(i) + ".dbf";
    dir.write(name, bytes);
    if (::stat((dir / name).c_str(), &st) == 0 && st.st_ino == ino) heir = dir / name;
  }
  if (heir.empty()) GTEST_SKIP() << "the file system gave the freed inode to none of the new files";
  auto f = DbfFile::open(heir, true);
  const auto before = tableSyncs();
  f->sync();
  EXPECT_EQ(tableSyncs(), before) << "a file that only took the number of a table made and removed";
  f.reset();

  // The table made and then opened still owes it.
  DbfFile::create(dir / "marad.dbf", {{"NEV", 'C', 10, 0}});
  auto made = DbfFile::open(dir / "marad.dbf", true);
  const auto first = tableSyncs();
  made->sync();
  EXPECT_EQ(tableSyncs(), first + 1) << "a table made and never written syncs its header at its first commit";
}

// A table's header comes with one read where the file is no longer than that read (most
// tables: no second read to find the end), and whole however the reads come short: a
// header longer than what the first read gives is read on to its end.
TEST_F(DbFile, AHeaderIsReadOnceForASmallTableAndWholeFromShortReads) {
  std::vector<FieldSpec> wide;
  for (int i = 0; i < 100; ++i) wide.push_back({"F" + std::to_string(i), 'C', 5, 0});
  DbfFile::create(dir / "kicsi.dbf", {{"NEV", 'C', 10, 0}});
  DbfFile::create(dir / "szeles.dbf", wide);
  {
    testfault::ReadFault count("kicsi.dbf", 0, platform::sys::FaultAnswer::None);
    auto f = DbfFile::open(dir / "kicsi.dbf", false);
    EXPECT_EQ(testfault::ReadFault::seen(), 1);
  }
  for (const auto& [name, fields, last] : {std::tuple{"kicsi.dbf", 1u, "NEV"}, std::tuple{"szeles.dbf", 100u, "F99"}}) {
    SCOPED_TRACE(name);
    testfault::ReadFault part(name, EIO, platform::sys::FaultAnswer::Part);
    auto f = DbfFile::open(dir / name, false);
    ASSERT_EQ(f->fields().size(), fields);
    EXPECT_EQ(f->fields().back().name, last);
    EXPECT_EQ(f->readCount(), 0u);
  }
}


// A table whose every value the program relies on is looked at in every record, those marked
// deleted too (a recall brings one back); a pack's look reads only those it keeps. Either
// tells the first value its field cannot hold, by record, then by field.
TEST(File, EveryValueLookTellsADeletedRecordsValueThePacksLookPassesOver) {
  dbtest::TempDir dir;
  using dbtest::RawField;
  const std::vector<RawField> f = {{"KOD", 'C', 2, 0}, {"CUTSZLA", 'N', 10, 0}, {"UTINKA", 'D', 8, 0}};
  const struct {
    std::vector<std::string> records;
    std::string every, kept;  // a word of each look's answer ("" none)
    std::uint32_t firstDeleted;
  } cases[] = {
      {{" ab      140020270101", " cd        12        "}, "", "", 0},
      {{" ab      140020270101", "*cd      1?4020270101"}, "1?40", "", 2},
      {{"*ab      140020270132", " cd      1?4020270101"}, "20270132", "1?40", 1},
      {{" ab      1 4020270101", " cd      1?4020270101"}, "1 40", "1 40", 0},
      {{" ab      140020270101", "*cd      140020270101", " ef      140020270101", "*gh      1?40        ",
        " ij      1?40        "},
       "1?40", "1?40", 2},
  };
  for (const auto& c : cases) {
    dir.write("paramet.dbf", dbtest::rawTable(0x03, f, c.records));
    const auto t = DbfFile::open(dir / "paramet.dbf");
    std::string kept;
    EXPECT_EQ(t->firstDeleted(&kept), c.firstDeleted);
    EXPECT_EQ(t->firstDeleted(), c.firstDeleted);
    const std::string every = t->everyValueFault();
    EXPECT_EQ(every.empty(), c.every.empty()) << every;
    EXPECT_NE(every.find(c.every), std::string::npos) << every;
    EXPECT_EQ(kept.empty(), c.kept.empty()) << kept;
    EXPECT_NE(kept.find(c.kept), std::string::npos) << kept;
  }
}
