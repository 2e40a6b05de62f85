// Writes and syncs that fail (a full disk, an I/O error, a refused permission), injected at
// a chosen call: what failed is reported, and afterwards nothing is lost, doubled, or on
// file that was reported as failed; the in-flight mark stays wherever indexes may disagree.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>

#include "../../readfault.h"
#include "../../writefault.h"
#include "dbtest.h"
#include "platform/core/errorsys.h"
#include "platform/core/settings.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/inflight.h"
#include "platform/db/marksacross.h"
#include "platform/db/ntx.h"
#include "platform/db/readcount.h"
#include "platform/db/workspace.h"
#include "platform/db/writehook.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

using namespace platform;
using namespace platform::db;
using testfault::FaultAnswer;
using testfault::WriteFault;
using testfault::WriteLog;
using testfault::WriteOp;

namespace {

Value fieldBlock(const char* name) {
  std::string n = name;
  return Value::block([n](const Args&) { return fieldGetByName(n); });
}

// 60 records with ID 1..60 and CODE "C101".. , record 3 and 41 deleted, indexed on both.
void makeTable(const dbtest::TempDir& dir) {
  ASSERT_TRUE(DBCREATE(dir / "pay", std::vector<FieldSpec>{{"ID", 'N', 5, 0}, {"CODE", 'C', 8, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "pay", "pay", false));
  for (int i = 1; i <= 60; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value("C" + std::to_string(100 + i)));
    if (i == 3 || i == 41) DBDELETE();
  }
  ASSERT_TRUE(DBCREATEINDEX(dir / "paycode", "CODE", fieldBlock("CODE")));
  ASSERT_TRUE(DBCREATEINDEX(dir / "payid", "ID", fieldBlock("ID")));
  DBCLOSEALL();
}

bool openTable(const dbtest::TempDir& dir, bool shared) {
  if (!DBUSEAREA(true, std::nullopt, dir / "pay", "pay", shared)) return false;
  return ORDLISTADD(dir / "paycode", {}, fieldBlock("CODE")) && ORDLISTADD(dir / "payid", {}, fieldBlock("ID"));
}

// The IDs of the records in record order (deleted ones too).
std::vector<long> ids(const dbtest::TempDir& dir) {
  std::vector<long> out;
  const Value hide = settings().set(set::Deleted, Value(false));
  EXPECT_TRUE(DBUSEAREA(true, std::nullopt, dir / "pay", "chk", true, true));
  for (long r = 1; r <= LASTREC(); ++r) {
    DBGOTO(r);
    out.push_back(static_cast<long>(FIELDGET(1).numOr(-1)));
  }
  DBCLOSEAREA();
  settings().set(set::Deleted, hide);
  return out;
}

// The table's index entries that name no record or a record with another key, and the
// records without an entry.
int wrongEntries(const dbtest::TempDir& dir, const char* ntx, int field, int keySize) {
  auto f = NtxFile::open(dir / ntx);
  EXPECT_TRUE(DBUSEAREA(true, std::nullopt, dir / "pay", "chk", true, true));
  int wrong = 0;
  std::uint32_t entries = 0;
  for (auto e = f->first(); e; e = f->next(*e), ++entries) {
    DBGOTO(static_cast<long>(e->recno));
    if (DBEOF() || encodeKey(FIELDGET(field), keySize, 0) != e->key) ++wrong;
  }
  wrong += std::abs(static_cast<int>(LASTREC()) - static_cast<int>(entries));
  DBCLOSEAREA();
  return wrong;
}

void copyDir(const dbtest::TempDir& from, const dbtest::TempDir& to) {
  for (const char* name : {"pay.dbf", "paycode.ntx", "payid.ntx"})
    std::filesystem::copy_file(from / name, to / name, std::filesystem::copy_options::overwrite_existing);
}

// The power-cut scan of the table in here, after work that made syncs syncs: a cut at every
// sync (and after the last), the disk keeping of each file every one of the states its
// unsynced writes passed through, in every choice of one state a file. At each the table
// must hold no index entry that disagrees with it and no record past its count without a
// mark on the disk to tell of it; more(at, marked) checks what else a case asks. Stops at the
// first failure.
void everyCutLeavesNothingAstrayUnmarked(const dbtest::TempDir& here, int syncs,
                                         const std::function<void(int at, bool marked)>& more = {}) {
  const std::vector<std::string> files = {"pay.ntm", "pay.dbf", "paycode.ntx", "payid.ntx"};
  for (int at = 1; at <= syncs + 1; ++at) {
    std::vector<std::size_t> count, pick(files.size(), 0);
    for (const std::string& f : files) count.push_back(std::max<std::size_t>(1, testfault::PowerCut::statesAt(at, f).size()));
    for (;;) {
      std::string trace = "cut at sync " + std::to_string(at) + ", states";
      for (std::size_t i = 0; i < files.size(); ++i) trace += " " + files[i] + " " + std::to_string(pick[i]);
      SCOPED_TRACE(trace);
      testfault::PowerCut::rebuildKeeping(at, here.path(), [&](const std::string& file, std::size_t) {
        const auto i = std::find(files.begin(), files.end(), file);
        return i == files.end() ? std::size_t{0} : pick[static_cast<std::size_t>(i - files.begin())];
      });
      const bool marked = inFlightLeft(here / "pay.dbf");
      const int wrong = wrongEntries(here, "paycode.ntx", 2, 8) + wrongEntries(here, "payid.ntx", 1, 5);
      EXPECT_TRUE(wrong == 0 || marked) << wrong << " index entries disagree, no mark left";
      if (more) more(at, marked);
      const std::uint32_t past = DbfFile::open(here / "pay.dbf", true)->recordsPastCount();
      EXPECT_TRUE(past == 0 || appendMarked(here / "pay.dbf")) << past << " records past the count, no mark left";
      if (::testing::Test::HasFailure()) return;
      std::size_t i = 0;
      while (i < files.size() && ++pick[i] == count[i]) pick[i++] = 0;
      if (i == files.size()) break;
    }
  }
}

class Faults : public ::testing::Test {
 protected:
  void TearDown() override { DBCLOSEALL(); }
  dbtest::TempDir dir;
};

}  // namespace

// A pack failing at any write or sync of the table or of the index rebuild: the close does
// not crash, and the table opens as it was or as packed, every record once; the mark stays
// for the index check unless the pack and its rebuild got through.
TEST_F(Faults, PackFailingAtAnyWriteLeavesTheTableAsItWasOrPacked) {
  makeTable(dir);
  std::vector<long> before = ids(dir), packed;
  for (long id : before)
    if (id != 3 && id != 41) packed.push_back(id);
  struct Sweep {
    WriteOp op;
    const char* pathPart;
  };
  for (const Sweep& sw : {Sweep{WriteOp::Write, "pay.dbf"}, Sweep{WriteOp::Sync, "pay.dbf"},
                          Sweep{WriteOp::Write, ".ntx"}}) {
    int calls = 0;
    {
      dbtest::TempDir here;
      copyDir(dir, here);
      ASSERT_TRUE(openTable(here, false));
      WriteFault count(WriteFault::countOnly(sw.op, sw.pathPart));
      DBPACK();
      DBCLOSEALL();
      calls = WriteFault::seen();
    }
    ASSERT_GT(calls, 0);
    for (bool stays : {false, true}) {
      for (int at = 1; at <= calls; ++at) {
        SCOPED_TRACE(std::string(sw.pathPart) + (sw.op == WriteOp::Sync ? " sync " : " write ") +
                     std::to_string(at) + (stays ? " (stays)" : ""));
        dbtest::TempDir here;
        copyDir(dir, here);
        ASSERT_TRUE(openTable(here, false));
        bool threw = false;
        {
          WriteFault fault({at, EIO, stays, sw.op, sw.pathPart});
          try {
            DBPACK();
            DBCLOSEALL();
          } catch (const RuntimeError& e) {
            threw = true;
            EXPECT_NE(e.error().fileName.find(sw.pathPart), std::string::npos) << e.error().description;
          }
          try {
            DBCLOSEALL();  // on a disk that stays broken the close's sync fails too: reported
          } catch (const RuntimeError&) {
          }
          EXPECT_GE(WriteFault::failed(), 1);
        }
        EXPECT_TRUE(threw);
        const std::vector<long> now = ids(here);
        EXPECT_TRUE(now == before || now == packed) << "records: " << now.size();
        EXPECT_EQ(inFlightLeft(here / "pay.dbf"), true);
        // Rebuilt as the index check does, every index agrees with the table.
        ASSERT_TRUE(openTable(here, false));
        DBREINDEX();
        DBCLOSEALL();
        EXPECT_EQ(wrongEntries(here, "paycode.ntx", 2, 8), 0);
      }
    }
  }
  // With nothing failing the pack goes through and leaves the mark for the orders it could
  // not rebuild only.
  ASSERT_TRUE(openTable(dir, false));
  DBPACK();
  DBCLOSEALL();
  EXPECT_EQ(ids(dir), packed);
  EXPECT_FALSE(inFlightLeft(dir / "pay.dbf"));
  EXPECT_EQ(wrongEntries(dir, "paycode.ntx", 2, 8), 0);
  EXPECT_EQ(wrongEntries(dir, "payid.ntx", 1, 5), 0);
}

// A read of the table's records that the disk refuses is told as a failed read naming the
// file, in a pack and in a walk alike: never taken for the table's end (a pack would cut the
// records it could not read, a walk would end early), and the table stays as it was.
TEST_F(Faults, ARefusedReadOfTheRecordsIsToldAsAReadNotAsTheTablesEnd) {
  makeTable(dir);
  // More records than the first visit's neighbourhood (4 KiB) brings: the walk reads on.
  ASSERT_TRUE(openTable(dir, false));
  for (int i = 61; i <= 600; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value("C" + std::to_string(100 + i)));
  }
  DBCLOSEALL();
  const std::vector<long> before = ids(dir);
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"pack", [] { DBPACK(); }},
      {"walk", [] {
         for (DBGOTOP(); !DBEOF(); DBSKIP(1)) {
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(openTable(dir, false));
    DBGOTO(1);
    bool told = false;
    {
      testfault::ReadFault fault("pay.dbf");
      try {
        c.run();
      } catch (const RuntimeError& e) {
        told = true;
        EXPECT_EQ(e.error().genCode, dbgen::Read) << e.error().description;
        EXPECT_EQ(e.error().osCode != 0, true) << e.error().description;
        EXPECT_NE(e.error().fileName.find("pay.dbf"), std::string::npos);
      }
      EXPECT_GT(testfault::ReadFault::seen(), 0);
    }
    EXPECT_TRUE(told);
    DBCLOSEALL();
    EXPECT_EQ(ids(dir), before);
  }
}

// A zap failing at any write of the table leaves it as it was or empty, and it opens.
TEST_F(Faults, ZapFailingAtAnyWriteLeavesTheTableAsItWasOrEmpty) {
  makeTable(dir);
  const std::vector<long> before = ids(dir);
  int calls = 0;
  {
    dbtest::TempDir here;
    copyDir(dir, here);
    ASSERT_TRUE(openTable(here, false));
    WriteFault count(WriteFault::countOnly(WriteOp::Write, "pay.dbf"));
    DBZAP();
    calls = WriteFault::seen();
    DBCLOSEALL();
  }
  ASSERT_GT(calls, 1);
  for (int at = 1; at <= calls; ++at) {
    SCOPED_TRACE("write " + std::to_string(at));
    dbtest::TempDir here;
    copyDir(dir, here);
    ASSERT_TRUE(openTable(here, false));
    {
      WriteFault fault({at, EIO, false, WriteOp::Write, "pay.dbf"});
      EXPECT_THROW(DBZAP(), RuntimeError);
    }
    try {
      DBCLOSEALL();
    } catch (const RuntimeError&) {
    }
    const std::vector<long> now = ids(here);
    EXPECT_TRUE(now == before || now.empty()) << "records: " << now.size();
    // The file holds every record its header counts.
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "pay", "pay", false));
    EXPECT_GE(std::filesystem::file_size(here / "pay.dbf"),
              static_cast<std::uintmax_t>(HEADER() + LASTREC() * RECSIZE()));
    DBCLOSEALL();
  }
}

// A pack of an older version, which moved the records in place with a note in header bytes
// 12-23 and their copy past the records, left half way: the next open finishes it only when
// the copy is provably the records the note moves; over the table as it was the note goes;
// with records moved and their copy spoilt (an outside program wrote the table) the open
// says the table is damaged. Nothing is lost on a stale note.
TEST_F(Faults, AnOlderVersionsBrokenOffPackIsFinishedOnlyWhenItsCopyProvesWhole) {
  makeTable(dir);
  const std::vector<long> before = ids(dir);
  std::vector<long> packed;
  for (long id : before)
    if (id != 3 && id != 41) packed.push_back(id);
  const std::string file = dir.read("pay.dbf");
  const std::size_t header = 32 + 2 * 32 + 1, len = 14, count = 60;
  auto rec = [&](std::size_t n) { return file.substr(header + (n - 1) * len, len); };
  std::string kept;  // the kept records from the first deleted one (3) on
  for (std::size_t n = 3; n <= count; ++n)
    if (rec(n)[0] != '*') kept += rec(n);
  auto le32 = [](std::uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  // The old pack's file: note, the first `moved` records of the copy already at the front,
  // then the copy `copy` past the records.
  auto halfWay = [&](std::uint32_t moved, std::size_t done, const std::string& copy) {
    std::string f = file.substr(0, header + count * len);
    f.replace(12, 12, std::string("PK\x01\x00", 4) + le32(moved) + le32(3));
    f.replace(header + 2 * len, done * len, kept.substr(0, done * len));
    return f + copy;
  };
  const std::uint32_t moved = static_cast<std::uint32_t>(kept.size() / len);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<long> opensAs;  // empty: refused as damaged
  };
  const Case cases[] = {
      {"moved half way, copy whole", halfWay(moved, 20, kept), packed},
      {"noted, nothing moved yet", halfWay(moved, 0, kept), packed},
      {"moved half way, copy cut by an outside append", halfWay(moved, 20, "") + rec(60) + "\x1A", {}},
      {"stale note, the copy never made", halfWay(moved, 0, "") + "\x1A", before},
      // A stale note over the copy of a later pack, which began at record 4: moving it to
      // record 3 would lose a record.
      {"stale note over another pack's copy", halfWay(moved, 0, kept.substr(len)) + rec(60), before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dbtest::TempDir here;
    here.write("pay.dbf", c.bytes);
    if (c.opensAs.empty()) {
      try {
        DBUSEAREA(true, std::nullopt, here / "pay", "pay", false);
        ADD_FAILURE() << "opened";
      } catch (const RuntimeError& e) {
        EXPECT_NE(e.error().description.find("rekordok kétszer szerepelhetnek"), std::string::npos) << e.error().description;
      }
      EXPECT_FALSE(USED());
      EXPECT_EQ(here.read("pay.dbf"), c.bytes) << "nothing changed";
      continue;
    }
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "pay", "pay", false));
    DBCLOSEALL();
    EXPECT_EQ(ids(here), c.opensAs);
    EXPECT_EQ(here.read("pay.dbf").substr(12, 12), std::string(12, '\0')) << "the note is gone";
  }
  // The records the note moves, which the disk will not give back (the reads before, of the
  // header and of the note, get through): the open tells that failed read and changes
  // nothing on the strength of bytes it never got; the next open finishes the pack.
  dbtest::TempDir here;
  const std::string noted = halfWay(moved, 20, kept);
  here.write("pay.dbf", noted);
  {
    testfault::ReadFault fault("pay.dbf", EIO, FaultAnswer::Error, 2);
    try {
      DBUSEAREA(true, std::nullopt, here / "pay", "pay", false);
      ADD_FAILURE() << "opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, dbgen::Read) << e.error().description;
      EXPECT_NE(e.error().osCode, 0) << e.error().description;
    }
  }
  EXPECT_FALSE(USED());
  EXPECT_EQ(here.read("pay.dbf"), noted) << "nothing changed";
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "pay", "pay", false));
  DBCLOSEALL();
  EXPECT_EQ(ids(here), packed);
}

// The count a table reads from its header, and the index pages a long walk reads ahead, come
// through the checked read as every other read of the engine: one the disk refuses is told as
// that failed read, naming the file with its cause, never passed by (a walk going on over
// pages read around the fault) nor taken for a table cut short.
TEST_F(Faults, ACountAndPagesReadAheadTellAReadTheDiskRefuses) {
  makeTable(dir);
  {
    auto f = DbfFile::open(dir / "pay.dbf", false);
    testfault::ReadFault fault("pay.dbf");
    try {
      (void)f->readCount();
      ADD_FAILURE() << "the count was read";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, dbgen::Read) << e.error().description;
      EXPECT_NE(e.error().osCode, 0) << e.error().description;
    }
  }
  ASSERT_TRUE(DBCREATE(dir / "hosszu", std::vector<FieldSpec>{{"KOD", 'C', 10, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "hosszu", "hosszu", false));
  for (int i = 1; i <= 20000; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value("K" + std::to_string(100000 + i)));
  }
  ASSERT_TRUE(DBCREATEINDEX(dir / "hosszu", "KOD", fieldBlock("KOD")));
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "hosszu", "hosszu", false));
  ASSERT_TRUE(ORDLISTADD(dir / "hosszu", {}, fieldBlock("KOD")));
  DBGOTOP();
  long walked = 0;
  bool told = false;
  {
    // From here on the disk answers no read of the index.
    testfault::ReadFault fault("hosszu.ntx");
    try {
      for (; !DBEOF(); DBSKIP(1)) ++walked;
    } catch (const RuntimeError& e) {
      told = true;
      EXPECT_EQ(e.error().genCode, dbgen::Read) << e.error().description;
      EXPECT_NE(e.error().osCode, 0);
      EXPECT_EQ(e.error().fileName, dir / "hosszu.ntx");
    }
  }
  EXPECT_TRUE(told);
  // No further than the keys of the first leaf, read before the disk stopped (a page holds
  // fewer than a hundred of these).
  EXPECT_LT(walked, 100) << "keys walked over pages the disk did not give";
  DBCLOSEALL();
}

// Every sync's failure reaches the caller as a failed write naming the file: table, memo
// and index.
TEST_F(Faults, FailedSyncIsAFailedWrite) {
  ASSERT_TRUE(DBCREATE(dir / "memo", std::vector<FieldSpec>{{"ID", 'N', 5, 0}, {"TEXT", 'M', 10, 0}}));
  for (const char* file : {"memo.dbf", "memo.dbt"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "memo", "memo", true));
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(1));
    FIELDPUT(2, Value("text"));
    WriteFault fault({1, EIO, false, WriteOp::Sync, file});
    try {
      DBCOMMIT();
      ADD_FAILURE() << "commit reported no failure";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, dbgen::Write);
      EXPECT_EQ(e.error().fileName, dir / file);
      EXPECT_NE(e.error().description.find("Input/output error"), std::string::npos);
    }
    EXPECT_THROW(DBCLOSEALL(), RuntimeError) << "the close syncs nothing again to call it done";
  }
}

// A memo read the disk refuses raises the read error naming the memo file with its cause:
// the memo is never given as a shorter (or empty) one, which a form saving the record would
// write back in place of the text, and nothing is written. The fault hits the memo's first
// read, and the second of a memo longer than the first read brings.
TEST_F(Faults, FailedMemoReadIsAReadErrorNeverAShorterMemo) {
  ASSERT_TRUE(DBCREATE(dir / "notes", std::vector<FieldSpec>{{"ID", 'N', 5, 0}, {"TEXT", 'M', 10, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "notes", "notes", false));
  const std::string shortText = "rövid megjegyzés";
  std::string longText;
  for (int i = 0; longText.size() < 3000; ++i) longText += "sor " + std::to_string(i) + " ";
  for (const std::string* t : std::vector<const std::string*>{&shortText, &longText}) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(static_cast<int>(RECNO())));
    FIELDPUT(2, Value(*t));
  }
  DBCLOSEALL();
  const auto bytesOf = [&](const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string dbt = bytesOf("notes.dbt"), dbf = bytesOf("notes.dbf");

  // Fails the memo file's read number failAt (counted from 1), every later one too.
  static int reads = 0, failAt = 0;
  struct Case {
    const char* what;
    int record;
    int failAt;
  };
  for (const Case& c : {Case{"short memo", 1, 1}, Case{"long memo, first read", 2, 1},
                        Case{"long memo, second read", 2, 2}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "notes", "notes", true));
    DBGOTO(c.record);
    reads = 0;
    failAt = c.failAt;
    platform::sys::readFaultHook = [](const std::string& path) {
      if (path.find("notes.dbt") == std::string::npos || ++reads < failAt) return platform::sys::InjectedFault{};
      return platform::sys::InjectedFault{FaultAnswer::Error, EIO};
    };
    std::optional<Value> got;
    try {
      got = FIELDGET(2);
      ADD_FAILURE() << "the memo read as " << got->text().size() << " bytes";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.error().genCode, dbgen::Read) << e.error().description;
      EXPECT_NE(e.error().osCode, 0);
      EXPECT_EQ(e.error().fileName, dir / "notes.dbt");
      EXPECT_NE(e.error().description.find("Input/output error"), std::string::npos) << e.error().description;
    }
    platform::sys::readFaultHook = nullptr;
    EXPECT_GE(reads, c.failAt);
    // Read again once the disk answers: the whole memo.
    EXPECT_EQ(FIELDGET(2).text(), c.record == 1 ? shortText : longText);
    DBCLOSEALL();
    EXPECT_EQ(bytesOf("notes.dbt"), dbt);
    EXPECT_EQ(bytesOf("notes.dbf"), dbf);
  }
}

// An index read the disk refuses raises the read error naming the index with its cause, at
// the open (the header and the pages it checks) and at a seek (a page not cached yet): never
// told as a damaged index, which the index is not.
TEST_F(Faults, FailedIndexReadIsAReadErrorNotDamage) {
  makeTable(dir);
  struct Case {
    const char* what;
    bool openUnderFault;
  };
  for (const Case& c : {Case{"open", true}, Case{"seek", false}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "pay", "pay", true));
    std::optional<testfault::ReadFault> fault;
    if (c.openUnderFault) fault.emplace("paycode.ntx");
    bool told = false;
    try {
      ORDLISTADD(dir / "paycode", {}, fieldBlock("CODE"));
      if (!fault) fault.emplace("paycode.ntx");
      DBSEEK(Value("C150"));
    } catch (const RuntimeError& e) {
      told = true;
      EXPECT_EQ(e.error().genCode, dbgen::Read) << e.error().description;
      EXPECT_NE(e.error().osCode, 0);
      EXPECT_EQ(e.error().fileName, dir / "paycode.ntx");
      EXPECT_NE(e.error().description.find("Input/output error"), std::string::npos) << e.error().description;
      EXPECT_EQ(e.error().description.find("damaged"), std::string::npos) << e.error().description;
    }
    EXPECT_TRUE(told);
    EXPECT_GT(testfault::ReadFault::seen(), 0);
    fault.reset();
    DBCLOSEALL();
  }
}

// A change reported as failed is undone: not on file after the close, whichever write of
// the table (or, for a shared change, of an index) failed, in every way a change reaches
// the files; under the file lock also where the changed records went out and the appended
// ones after them failed.
TEST_F(Faults, FailedChangeNeverReachesTheFileLater) {
  makeTable(dir);
  const std::vector<long> before = ids(dir);
  struct Case {
    const char* name;
    bool shared;
    std::function<void()> change;
    std::vector<const char*> failing = {"pay.dbf"};
    int at = 1;  // the failing write of the file
  };
  auto replace = [](long recno, long id) {
    DBGOTO(recno);
    ASSERT_TRUE(RLOCK());
    FIELDPUT(1, Value(id));
  };
  // Records 7 and `second` changed under the file lock and a record appended.
  auto fileLockRun = [&](long second) {
    return [&replace, second] {
      ASSERT_TRUE(FLOCK());
      replace(7, 907);
      replace(second, 900 + second);
      ASSERT_TRUE(DBAPPEND(false));
      FIELDPUT(1, Value(921));
      DBUNLOCK();
    };
  };
  const std::vector<Case> cases = {
      {"shared change", true, [&] { replace(5, 905); DBUNLOCK(); }, {"pay.dbf", "payid.ntx"}},
      {"shared append", true, [] { ASSERT_TRUE(DBAPPEND()); FIELDPUT(1, Value(921)); DBUNLOCK(); },
       {"pay.dbf", "payid.ntx"}},
      {"file lock run", true, fileLockRun(9)},
      // (its changed records out in one write, the appended one in the next)
      {"file lock run, its appended record", true, fileLockRun(8), {"pay.dbf"}, 2},
      {"exclusive change", false, [&] { replace(9, 909); DBCOMMIT(); }},
      {"exclusive append", false, [] { ASSERT_TRUE(DBAPPEND()); FIELDPUT(1, Value(921)); DBCOMMIT(); }},
  };
  for (const Case& c : cases) {
    for (const char* file : c.failing) {
      SCOPED_TRACE(std::string(c.name) + " failing at " + file);
      dbtest::TempDir here;
      copyDir(dir, here);
      ASSERT_TRUE(openTable(here, c.shared));
      bool threw = false;
      {
        WriteFault fault({c.at, EIO, false, WriteOp::Write, file});
        try {
          c.change();
        } catch (const RuntimeError&) {
          threw = true;
        }
        EXPECT_EQ(WriteFault::failed(), 1);
      }
      EXPECT_TRUE(threw);
      DBCLOSEALL();  // nothing fails now: what is still kept must not be written
      std::vector<long> now = ids(here);
      std::set<long> visible;
      ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "pay", "chk", true, true));
      for (DBGOTOP(); !DBEOF(); DBSKIP(1)) visible.insert(static_cast<long>(FIELDGET(1).numOr(-1)));
      DBCLOSEAREA();
      for (long id : {905L, 907L, 908L, 909L, 921L}) EXPECT_EQ(visible.count(id), 0u) << id;
      now.resize(std::min(now.size(), before.size()));
      if (std::string(file) == "pay.dbf") {
        EXPECT_EQ(now, before);
      }
    }
  }
}

// An index that cannot write the changes it gathered under the file lock, at the unlock that
// publishes them or at a checkpoint of many appends, has them no longer (the index's cached
// pages go with the failure), while the table holds its records: whatever the program does
// with the table after that (an unlock again, more changes, a commit, the close), a table
// whose indexes disagree with it keeps its mark for the index check of the next open.
TEST_F(Faults, AnIndexFailingToWriteItsGatheredChangesKeepsTheMarkThroughLaterWork) {
  makeTable(dir);
  struct Case {
    const char* name;
    std::function<void()> after;  // what the program does next, nothing failing
  };
  auto change = [](long recno, long id) {
    DBGOTO(recno);
    ASSERT_TRUE(RLOCK());
    FIELDPUT(1, Value(id));
  };
  const std::vector<Case> cases = {
      {"unlocked again", [] { DBUNLOCK(); }},
      {"changed and unlocked again", [&] { DBUNLOCK(); change(12, 912); DBUNLOCK(); }},
      {"committed", [] { DBCOMMIT(); }},
      {"closed", [] {}},
  };
  for (const bool atCheckpoint : {false, true})
    for (const char* file : {"payid.ntx", "paycode.ntx"})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(file) + (atCheckpoint ? " failing at a checkpoint" : " failing at the unlock") +
                     ", then " + c.name);
        dbtest::TempDir here;
        copyDir(dir, here);
        ASSERT_TRUE(openTable(here, true));
        ASSERT_TRUE(FLOCK());
        change(7, 907);
        change(9, 909);
        ASSERT_TRUE(DBAPPEND(false));
        FIELDPUT(1, Value(921));
        FIELDPUT(2, Value("C921"));
        bool threw = false;
        {
          WriteFault fault({1, EIO, false, WriteOp::Write, file});
          try {
            // (more appended records than the area keeps back before it writes them out)
            for (int i = 0; atCheckpoint && i < 30000 && !WriteFault::failed(); ++i) {
              ASSERT_TRUE(DBAPPEND(false));
              FIELDPUT(1, Value(1000 + i));
              FIELDPUT(2, Value("D" + std::to_string(1000 + i)));
            }
            DBUNLOCK();
          } catch (const RuntimeError&) {
            threw = true;
          }
          ASSERT_EQ(WriteFault::failed(), 1);
        }
        ASSERT_TRUE(threw);
        try {
          c.after();
        } catch (const RuntimeError&) {
        }
        DBCLOSEALL();
        const int wrong = wrongEntries(here, "payid.ntx", 1, 5) + wrongEntries(here, "paycode.ntx", 2, 8);
        EXPECT_TRUE(wrong == 0 || inFlightLeft(here / "pay.dbf")) << wrong << " index entries disagree, no mark left";
      }
}

// Under the file lock an index gathers a run of key moves and puts them in at its next
// use. A damaged page met then (or a write failing at the unlock right after) fails that
// use, and the index has none of its gathered changes any more, while the table holds the
// records: whatever the program does next, the table keeps its mark for the next open's
// index check.
TEST_F(Faults, AnIndexFailingToPutInTheMovesItGatheredKeepsTheMark) {
  ASSERT_TRUE(DBCREATE(dir / "pay", std::vector<FieldSpec>{{"ID", 'N', 5, 0}, {"CODE", 'C', 8, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "pay", "pay", false));
  for (int i = 1; i <= 3000; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value("C" + std::to_string(1000 + i / 8)));  // eight records a code
  }
  ASSERT_TRUE(DBCREATEINDEX(dir / "paycode", "CODE", fieldBlock("CODE")));
  ASSERT_TRUE(DBCREATEINDEX(dir / "payid", "ID", fieldBlock("ID")));
  DBCLOSEALL();
  // The leaf holding the code's keys (the first page holding one that is not the root).
  std::size_t leaf = 0;
  {
    std::ifstream in(dir / "paycode.ntx", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t root = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8 |
                             static_cast<unsigned char>(bytes[6]) << 16;
    for (std::size_t at = bytes.find("C1200   "); at != std::string::npos && !leaf; at = bytes.find("C1200   ", at + 1))
      if (at / 1024 * 1024 != root) leaf = at / 1024 * 1024;
  }
  ASSERT_NE(leaf, 0u);
  struct Case {
    const char* name;
    std::function<void()> after;  // what the program does next, nothing failing
  };
  const std::vector<Case> cases = {
      {"unlocked", [] { DBUNLOCK(); }},
      {"sought again and unlocked", [] { DBSEEK(Value("C1100")); DBUNLOCK(); }},
      {"committed", [] { DBCOMMIT(); }},
      {"closed", [] {}},
  };
  for (const bool failingWrite : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(failingWrite ? "a write failing" : "a damaged page") + ", then " + c.name);
      dbtest::TempDir here;
      copyDir(dir, here);
      ASSERT_TRUE(openTable(here, true));
      ASSERT_TRUE(FLOCK());
      // A code's records settled one after the other: their keys take the places of the old.
      for (long r = 1601; r <= 1607; ++r) {
        DBGOTO(r);
        FIELDPUT(2, Value("C1200*"));
      }
      DBGOTO(1608);  // the last change goes to the index
      bool threw = false;
      {
        const std::string ntx = here / "paycode.ntx";
        std::optional<WriteFault> fault;
        std::string page;
        try {
          if (failingWrite) {
            fault.emplace(WriteFault::Plan{1, EIO, false, WriteOp::Write, "paycode.ntx"});
            DBUNLOCK();
          } else {
            // (the leaf's count on the disk made impossible until the failure is seen)
            std::fstream f(ntx, std::ios::in | std::ios::out | std::ios::binary);
            page.resize(1024);
            f.seekg(static_cast<std::streamoff>(leaf));
            f.read(page.data(), 1024);
            f.seekp(static_cast<std::streamoff>(leaf));
            f.write("\xff\x7f", 2);
            f.close();
            DBSEEK(Value("C1370"));
          }
        } catch (const RuntimeError&) {
          threw = true;
        }
        if (failingWrite) {
          EXPECT_EQ(WriteFault::failed(), 1);
        } else {
          std::fstream f(ntx, std::ios::in | std::ios::out | std::ios::binary);
          f.seekp(static_cast<std::streamoff>(leaf));
          f.write(page.data(), 1024);
        }
      }
      EXPECT_TRUE(threw);
      try {
        c.after();
      } catch (const RuntimeError&) {
      }
      try {
        DBCLOSEALL();  // (telling the failure again)
      } catch (const RuntimeError&) {
      }
      const int wrong = wrongEntries(here, "paycode.ntx", 2, 8);
      EXPECT_EQ(wrong, 7);  // the settled records, named under their old keys
      EXPECT_TRUE(inFlightLeft(here / "pay.dbf")) << wrong << " index entries disagree, no mark left";
    }
}

// Shared changes and appends, each set off by its record's lock: the first sets the table's
// mark on the disk, the later ones set it again after their unlocks ended it, one after a
// commit. A power cut at any sync, where the disk kept of each file any of the states its
// unsynced writes passed through (it writes pages back in an order of its own: one file's
// late write before another's early one), must never leave an index entry that disagrees
// with its table, or records past the table's count, without a mark standing on the disk for
// the start's check or the next open's cut.
TEST_F(Faults, APowerCutKeepingAnyUnsyncedWritesNeverLeavesAnIndexAstrayUnmarked) {
  makeTable(dir);
  const auto change = [](long recno, long id) {
    DBGOTO(recno);
    ASSERT_TRUE(RLOCK());
    FIELDPUT(1, Value(id));
    FIELDPUT(2, Value("K" + std::to_string(id)));
  };
  const auto append = [](long id) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(id));
    FIELDPUT(2, Value("K" + std::to_string(id)));
  };
  struct Case {
    const char* name;
    std::function<void()> work;
  };
  const std::vector<Case> cases = {
      {"changes",
       [&] {
         change(7, 907);
         DBCOMMIT();
         change(9, 909);
         DBUNLOCK();
         change(12, 912);
         DBUNLOCK();
       }},
      {"appends",
       [&] {
         append(61);
         DBUNLOCK();
         DBCOMMIT();
         append(62);
         DBUNLOCK();
         append(63);
         DBUNLOCK();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dbtest::TempDir here;
    copyDir(dir, here);
    int syncs = 0;
    {
      testfault::PowerCut cut(here.path(), true);
      ASSERT_TRUE(openTable(here, true));
      c.work();
      DBCLOSEALL();
      syncs = testfault::PowerCut::syncs();
    }
    ASSERT_GT(syncs, 0);
    everyCutLeavesNothingAstrayUnmarked(here, syncs);
    if (::testing::Test::HasFailure()) return;
  }
}

// A task of many units in a row (MarksAcrossUnits), each unit an append and a change under
// their locks, then a synced commit: the table's mark waits for the disk once for the task,
// not once a unit. A power cut at any sync, the disk keeping any of each file's unsynced
// states, never leaves an index astray or records past the count unmarked, and one after the
// first unit's commit, up to the last unit's, finds the mark set: the index check rebuilds.
TEST_F(Faults, ATasksUnitsKeepTheMarkSetOnTheDiskAndWaitForItOnce) {
  makeTable(dir);
  dbtest::TempDir here;
  copyDir(dir, here);
  std::vector<int> committed;  // the syncs made when each unit's commit was in
  int syncs = 0;
  {
    testfault::PowerCut cut(here.path(), true);
    ASSERT_TRUE(openTable(here, true));
    {
      const MarksAcrossUnits across;
      for (int u = 0; u < 3; ++u) {
        ASSERT_TRUE(DBAPPEND());
        FIELDPUT(1, Value(61 + u));
        FIELDPUT(2, Value("K" + std::to_string(61 + u)));
        DBGOTO(7 + u);
        ASSERT_TRUE(RLOCK());
        FIELDPUT(1, Value(907 + u));
        FIELDPUT(2, Value("K" + std::to_string(907 + u)));
        DBUNLOCK();
        DBCOMMIT();
        committed.push_back(testfault::PowerCut::syncs());
      }
    }
    // Its end settled the mark: nothing of the task is in flight.
    EXPECT_EQ(here.read("pay.ntm").find_first_not_of('\0'), std::string::npos);
    DBCLOSEALL();
    syncs = testfault::PowerCut::syncs();
  }
  int markSyncs = 0;
  for (int n = 1; n <= syncs; ++n) markSyncs += testfault::PowerCut::synced(n) == "pay.ntm" ? 1 : 0;
  ASSERT_EQ(markSyncs, 1);
  everyCutLeavesNothingAstrayUnmarked(here, syncs, [&](int at, bool marked) {
    const bool betweenUnits = at > committed.front() && at <= committed.back();
    EXPECT_TRUE(marked || !betweenUnits) << "the mark cleared on the disk between two units";
  });
}

// Left by an exception, the scope settles what its synced commits covered, and nothing set
// since: a unit broken off after its change reached the file keeps the mark on the disk.
TEST_F(Faults, ATaskBrokenOffBetweenItsUnitsKeepsTheMarkOfTheUnitInHand) {
  makeTable(dir);
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "broken off in the second unit" : "after the first unit's commit");
    dbtest::TempDir here;
    copyDir(dir, here);
    ASSERT_TRUE(openTable(here, true));
    try {
      const MarksAcrossUnits across;
      for (int u = 0; u < 2; ++u) {
        DBGOTO(7 + u);
        ASSERT_TRUE(RLOCK());
        FIELDPUT(1, Value(907 + u));
        DBUNLOCK();
        if (u == 0 || !broken) DBCOMMIT();
        if (u == 1) throw std::runtime_error("broken off");
      }
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(here.read("pay.ntm").find_first_not_of('\0') != std::string::npos, broken);
    DBCLOSEALL();
  }
}

// A writer killed after its count took its appended record in, before the count's own sync,
// leaves its append mark over a count the disk may not hold yet. The next open clears that
// mark as explaining nothing; a power cut after the clear must not find the record past an
// older count with no mark left to explain it: the count reaches the disk first.
TEST_F(Faults, AGoneAppendersMarkIsClearedOnlyOnceTheCountItGuardsIsOnTheDisk) {
  makeTable(dir);
  const pid_t child = ::fork();
  if (child == 0) {
    if (!openTable(dir, true)) ::_exit(2);
    platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
      if (op == platform::sys::WriteOp::Sync && path.ends_with(".dbf")) ::_exit(9);
      return platform::sys::InjectedFault{};
    };
    if (!DBAPPEND()) ::_exit(3);
    FIELDPUT(1, Value(99));
    FIELDPUT(2, Value("C999"));
    DBUNLOCK();
    DBCLOSEALL();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
  ASSERT_TRUE(appendMarked(dir / "pay.dbf"));
  // The disk as the kill left it: the count's write, which took the record in, still in the
  // page cache only.
  const std::string counted = dir.read("pay.dbf");
  ASSERT_EQ(static_cast<unsigned char>(counted[4]), 61u);
  std::string older = counted;
  older[4] = 60;
  dir.write("pay.dbf", older);
  int syncs = 0;
  {
    testfault::PowerCut cut(dir.path(), true);
    std::ofstream(dir / "pay.dbf", std::ios::binary | std::ios::trunc) << counted;
    ASSERT_TRUE(openTable(dir, true));
    DBCLOSEALL();
    syncs = testfault::PowerCut::syncs();
  }
  // Each file as any of its states since its last sync: the kernel writes dirty pages back
  // in an order of its own, the mark's clear before the count.
  const std::vector<std::string> files = {"pay.ntm", "pay.dbf"};
  for (int at = 1; at <= syncs + 1; ++at) {
    std::vector<std::size_t> count;
    for (const std::string& f : files) count.push_back(std::max<std::size_t>(1, testfault::PowerCut::statesAt(at, f).size()));
    for (std::size_t mark = 0; mark < count[0]; ++mark)
      for (std::size_t table = 0; table < count[1]; ++table) {
        SCOPED_TRACE("cut before sync " + std::to_string(at) + " of " + std::to_string(syncs) + ", mark state " +
                     std::to_string(mark) + ", table state " + std::to_string(table));
        testfault::PowerCut::rebuildKeeping(at, dir.path(), [&](const std::string& file, std::size_t) {
          return file == "pay.ntm" ? mark : file == "pay.dbf" ? table : std::size_t{0};
        });
        const bool marked = appendMarked(dir / "pay.dbf");
        const std::uint32_t past = DbfFile::open(dir / "pay.dbf", true)->recordsPastCount();
        EXPECT_TRUE(past == 0 || marked) << past << " records past the count, no mark left";
      }
  }
}

// The old bytes a failed change puts back over what it wrote (a shared change whose record
// reached the file and whose key did not; records kept back under the file lock, the run of
// them cut short by the failure) are announced first (beforeOldImagesHook, where the journal
// puts a line of the unit on the disk); where the announcement fails, they are not written,
// and the file keeps what the change left, which the journal's undo takes back.
TEST_F(Faults, OldBytesGoBackOverAFailedChangeOnlyOnceAnnounced) {
  makeTable(dir);
  const std::vector<long> before = ids(dir);
  static int asked;
  static bool answer;
  beforeOldImagesHook = [](const WorkArea&) {
    ++asked;
    return answer;
  };
  struct Case {
    const char* name;
    const char* failing;
    FaultAnswer how;
    long recno, id;  // the record the change left on the file, and its new ID
  };
  for (const Case& c : {Case{"shared change", "payid.ntx", FaultAnswer::Error, 5, 905},
                        Case{"file lock run", "pay.dbf", FaultAnswer::Part, 7, 907}})
    for (const bool announced : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (announced ? ", announced" : ", not announced"));
      dbtest::TempDir here;
      copyDir(dir, here);
      asked = 0;
      answer = announced;
      ASSERT_TRUE(openTable(here, true));
      {
        WriteFault fault({1, EIO, false, WriteOp::Write, c.failing, c.how});
        try {
          if (std::string(c.name) == "file lock run") { ASSERT_TRUE(FLOCK()); }
          for (long r : {c.recno, c.recno + 1}) {
            DBGOTO(r);
            ASSERT_TRUE(RLOCK());
            FIELDPUT(1, Value(c.id + r - c.recno));
            if (std::string(c.name) == "shared change") break;
          }
          DBUNLOCK();
        } catch (const RuntimeError&) {
        }
      }
      DBCLOSEALL();
      EXPECT_EQ(asked, 1);
      const std::vector<long> now = ids(here);
      ASSERT_EQ(now.size(), before.size());
      EXPECT_EQ(now[std::size_t(c.recno - 1)], announced ? before[std::size_t(c.recno - 1)] : c.id);
    }
  beforeOldImagesHook = nullptr;
}

// A mark that cannot be set stops the change as a failed write naming the mark file; the
// record stays as it was.
TEST_F(Faults, ChangeWhoseMarkCannotBeSetFails) {
  makeTable(dir);
  struct Case {
    const char* name;
    WriteOp op;
  };
  for (const Case& c : {Case{"mark file refused", WriteOp::Create}, Case{"mark byte refused", WriteOp::Write}}) {
    SCOPED_TRACE(c.name);
    dbtest::TempDir here;
    copyDir(dir, here);
    ASSERT_TRUE(openTable(here, true));
    DBGOTO(5);
    ASSERT_TRUE(RLOCK());
    FIELDPUT(1, Value(905));
    {
      WriteFault fault({1, EACCES, true, c.op, ".ntm"});
      try {
        DBUNLOCK();
        ADD_FAILURE() << "the change went ahead unmarked";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.error().fileName, here / "pay.ntm");
        EXPECT_EQ(e.error().genCode, dbgen::Write);
      }
    }
    DBCLOSEALL();
    EXPECT_EQ(ids(here)[4], 5);
  }
  // A mark file replaced by a folder.
  ASSERT_TRUE(openTable(dir, true));
  std::filesystem::remove(dir / "pay.ntm");
  std::filesystem::create_directory(dir / "pay.ntm");
  DBGOTO(5);
  ASSERT_TRUE(RLOCK());
  FIELDPUT(1, Value(905));
  EXPECT_THROW(DBUNLOCK(), RuntimeError);
  DBCLOSEALL();
  EXPECT_EQ(ids(dir)[4], 5);
}

// The mark file gets the table's permissions whatever the creator's umask, so that every
// user who may write the table may mark it; one deleted while its writer has the table open
// is made again at the writer's next change, where the index check looks.
TEST_F(Faults, MarkFileFollowsTheTableAndSurvivesItsDeletion) {
  makeTable(dir);
  ::chmod((dir / "pay.dbf").c_str(), 0664);
  const mode_t old = ::umask(022);
  ASSERT_TRUE(openTable(dir, true));
  DBGOTO(5);
  ASSERT_TRUE(RLOCK());
  FIELDPUT(1, Value(905));
  DBUNLOCK();
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "pay.ntm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  // Deleted while this writer holds it: a writer killed at its next change leaves its mark
  // in the file at the path.
  std::filesystem::remove(dir / "pay.ntm");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    indexWriteHook = [] { ::_exit(7); };
    DBGOTO(6);
    if (RLOCK()) FIELDPUT(1, Value(906));
    DBUNLOCK();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(inFlightLeft(dir / "pay.dbf"));
}

// A mark file standing from another user that this one may not write (its open refused) is
// made anew when nothing in it is marked and no writer holds a byte; one holding a gone
// writer's mark stays, and the change it should guard is refused naming it.
TEST_F(Faults, AStandingMarkFileThisUserMayNotWriteIsMadeAnewOnlyWhenNothingIsMarked) {
  makeTable(dir);
  for (const bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "a gone writer's mark in it" : "clear");
    dbtest::TempDir here;
    copyDir(dir, here);
    here.write("pay.ntm", std::string(1, marked ? '\1' : '\0'));
    ASSERT_TRUE(openTable(here, true));
    DBGOTO(5);
    ASSERT_TRUE(RLOCK());
    FIELDPUT(1, Value(905));
    bool told = false;
    {
      WriteFault refused({1, EACCES, false, WriteOp::Create, ".ntm"});
      try {
        DBUNLOCK();
      } catch (const RuntimeError& e) {
        told = true;
        EXPECT_EQ(e.error().fileName, here / "pay.ntm");
      }
    }
    EXPECT_EQ(told, marked);
    DBCLOSEALL();
    EXPECT_EQ(inFlightLeft(here / "pay.dbf"), marked);
    EXPECT_EQ(ids(here)[4], marked ? 5 : 905);
  }
}

// A writer looks whether its mark file still stands once per lock it takes, not at every
// change: shared appends and changes under one file lock look once.
TEST_F(Faults, MarkFileIsLookedAtOncePerLockNotPerChange) {
  makeTable(dir);
  ASSERT_TRUE(openTable(dir, true));
  std::uint64_t looks = markFileLooks();
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(DBAPPEND(true));
    FIELDPUT(1, Value(1000 + i));
    DBUNLOCK();
  }
  EXPECT_LE(markFileLooks() - looks, 1u) << "shared appends";
  looks = markFileLooks();
  ASSERT_TRUE(FLOCK());
  for (int r = 1; r <= 20; ++r) {
    DBGOTO(r);
    FIELDPUT(1, Value(2000 + r));
    DBSKIP();
  }
  DBUNLOCK();
  EXPECT_LE(markFileLooks() - looks, 1u) << "changes under the file lock";
  DBCLOSEALL();
}

// A shared append to a table with indexes marks itself in the change mark's write (set with
// it before the record), not in a write of its own; without indexes it has its own. The
// appends after the first write nothing: the byte on the file stays set until the close,
// once every record and key is synced, clears it.
TEST_F(Faults, SharedAppendsWriteTheMarkByteOnceAndTheCloseClearsIt) {
  makeTable(dir);
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexed" : "no index");
    ASSERT_TRUE(indexed ? openTable(dir, true) : DBUSEAREA(true, std::nullopt, dir / "pay", "pay", true));
    int marks = 0;
    for (int i = 1; i <= 10; ++i) {
      {
        WriteFault count(WriteFault::countOnly(WriteOp::Write, ".ntm"));
        ASSERT_TRUE(DBAPPEND());
        FIELDPUT(1, Value(500 + i));
        FIELDPUT(2, Value("N" + std::to_string(500 + i)));
        DBUNLOCK();
        marks += WriteFault::seen();
      }
      EXPECT_EQ(dir.read("pay.ntm"), std::string(1, indexed ? '\3' : '\2')) << "after append " << i;
    }
    EXPECT_EQ(marks, 1) << "writes of the mark byte by ten appends";
    DBCLOSEALL();
    EXPECT_EQ(dir.read("pay.ntm"), std::string(1, '\0'));
  }
}

// A run of appends kept back (a table open alone, or under the file lock) sets its append
// mark with the change mark at its first record: the byte waits for the disk once, not a
// second time when the records go past the count.
TEST_F(Faults, AppendsKeptBackWaitForTheirMarkOnce) {
  makeTable(dir);
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "under the file lock" : "open alone");
    dbtest::TempDir here;
    copyDir(dir, here);
    ASSERT_TRUE(openTable(here, shared));
    if (shared) { ASSERT_TRUE(FLOCK()); }
    {
      WriteFault count(WriteFault::countOnly(WriteOp::Sync, ".ntm"));
      for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(DBAPPEND(false));
        FIELDPUT(1, Value(700 + i));
        FIELDPUT(2, Value("A" + std::to_string(700 + i)));
      }
      DBCOMMIT();
      EXPECT_EQ(WriteFault::seen(), 1) << "syncs of the mark";
    }
    DBCLOSEALL();
    EXPECT_EQ(ids(here).size(), 63u);
    EXPECT_FALSE(inFlightLeft(here / "pay.dbf"));
  }
}

// A clean close leaves the mark file standing with its byte clear, beside another writer's
// and after the last: the next writers of the table claim bytes in it, and only the first
// one, which made the file, syncs the folder for its name.
TEST_F(Faults, ACleanCloseLeavesTheMarkFileClearForTheNextWriters) {
  makeTable(dir);
  ASSERT_TRUE(openTable(dir, true));
  const int first = SELECT();
  DBGOTO(5);
  ASSERT_TRUE(RLOCK());
  FIELDPUT(1, Value(905));
  DBUNLOCK();
  // A second writer (another descriptor, as another workstation's) holds a byte.
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "pay", "other", true));
  ASSERT_TRUE(ORDLISTADD(dir / "payid", {}, fieldBlock("ID")));
  DBGOTO(6);
  ASSERT_TRUE(RLOCK());
  FIELDPUT(1, Value(906));
  DBUNLOCK();
  const int second = SELECT();
  DBSELECTAREA(first);
  DBCLOSEAREA();
  DBSELECTAREA(second);
  DBCLOSEAREA();
  EXPECT_EQ(dir.read("pay.ntm"), std::string(2, '\0'));
  EXPECT_FALSE(inFlightLeft(dir / "pay.dbf"));
  // Three more writers one after the other, each a unit of its own: no file made, no folder
  // synced; each byte claimed still waits for the disk before its first change.
  static std::vector<std::string> syncs;
  static std::string under;
  under = dir.path();
  syncs.clear();
  platform::sys::writeFaultHook = [](WriteOp op, const std::string& path) {
    if (op == WriteOp::Sync && path.rfind(under, 0) == 0) syncs.push_back(path.substr(path.find_last_of('/') + 1));
    return platform::sys::InjectedFault{};
  };
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(openTable(dir, true));
    DBGOTO(7);
    ASSERT_TRUE(RLOCK());
    FIELDPUT(1, Value(907 + i));
    DBUNLOCK();
    DBCLOSEAREA();
  }
  platform::sys::writeFaultHook = nullptr;
  EXPECT_EQ(std::count(syncs.begin(), syncs.end(), ""), 0) << "no folder synced for a mark file standing";
  EXPECT_EQ(std::count(syncs.begin(), syncs.end(), "pay.ntm"), 3);
  EXPECT_EQ(dir.read("pay.ntm"), std::string(2, '\0'));
  EXPECT_FALSE(inFlightLeft(dir / "pay.dbf"));
}

// Every write point of a pack and of an exclusive commit, the mark file's among them, with a
// full disk, an I/O error or a short write: every injected failure is told (none ends as a
// success), and the table is as it was or as changed, every record once. A mark that
// cannot be cleared stays for the index check.
TEST_F(Faults, EveryFailedWriteOfAPackOrACommitIsTold) {
  makeTable(dir);
  const std::vector<long> before = ids(dir);
  std::vector<long> packed, changed = before;
  for (long id : before)
    if (id != 3 && id != 41) packed.push_back(id);
  changed[8] = 909;
  struct Task {
    const char* name;
    std::function<void()> run;
    std::vector<long> after;
  };
  const std::vector<Task> tasks = {
      {"pack", [] { DBPACK(); }, packed},
      {"commit",
       [] {
         DBGOTO(9);
         FIELDPUT(1, Value(909));
         DBCOMMIT();
       },
       changed},
  };
  struct Kind {
    const char* name;
    int err;
    FaultAnswer answer;
  };
  const Kind kinds[] = {{"ENOSPC", ENOSPC, FaultAnswer::Error},
                        {"EIO", EIO, FaultAnswer::Error},
                        {"short write", ENOSPC, FaultAnswer::Part}};
  for (const Task& t : tasks) {
    int points = 0, markPoints = 0;
    // The kind of call at each point, and whether its failure loses nothing of the work.
    static std::vector<WriteOp> ops;
    static std::vector<bool> harmless;
    ops.clear();
    harmless.clear();
    {
      dbtest::TempDir here;
      copyDir(dir, here);
      ASSERT_TRUE(openTable(here, false));
      static std::string under;
      under = here.path();
      platform::sys::writeFaultHook = [](WriteOp op, const std::string& path) {
        if (path.rfind(under, 0) == 0) {
          ops.push_back(op);
          harmless.push_back(platform::sys::injectedWriteLosesNothing);
        }
        return platform::sys::InjectedFault{};
      };
      t.run();
      DBCLOSEALL();
      platform::sys::writeFaultHook = nullptr;
      points = static_cast<int>(ops.size());
    }
    {
      dbtest::TempDir here;
      copyDir(dir, here);
      ASSERT_TRUE(openTable(here, false));
      WriteFault count(WriteFault::countOnly(std::nullopt, ".ntm"), here.path());
      t.run();
      DBCLOSEALL();
      markPoints = WriteFault::seen();
    }
    ASSERT_GE(markPoints, 2) << t.name << ": the mark set and cleared";
    ASSERT_GT(points, markPoints);
    for (const Kind& k : kinds) {
      for (int at = 1; at <= points; ++at) {
        SCOPED_TRACE(std::string(t.name) + ", " + k.name + " at point " + std::to_string(at));
        dbtest::TempDir here;
        copyDir(dir, here);
        ASSERT_TRUE(openTable(here, false));
        bool told = false;
        int failed = 0;
        {
          WriteFault fault({at, k.err, false, std::nullopt, "", k.answer}, here.path());
          try {
            t.run();
            DBCLOSEALL();
          } catch (const RuntimeError& e) {
            told = true;
            EXPECT_TRUE(e.error().genCode == dbgen::Write || e.error().genCode == dbgen::Create) << e.error().description;
          }
          try {
            DBCLOSEALL();
          } catch (const RuntimeError&) {
            told = true;
          }
          failed = WriteFault::failed();
        }
        if (failed == 0) continue;  // a short write of a single byte: nothing to cut
        const std::vector<long> now = ids(here);
        // The close of a file whose writes are synced or no longer matter (the table a pack
        // replaced), the removal of a name that changes nothing left behind (an earlier
        // run's work name, a mark with no byte set), or a mark's clear once its changes are
        // synced, tells nothing of what stays: the task is done, and says so.
        const WriteOp op = ops[static_cast<std::size_t>(at - 1)];
        if (!told && (op == WriteOp::Close || op == WriteOp::Remove || harmless[static_cast<std::size_t>(at - 1)])) {
          EXPECT_EQ(now, t.after) << "an untold failure left the task undone";
          continue;
        }
        EXPECT_TRUE(told) << "a failed write ended as a success";
        EXPECT_TRUE(now == before || now == t.after) << "records: " << now.size();
      }
    }
  }
}

// A commit waits for the files written since their last sync and for no other: a table or
// index nothing was written to is not synced again, and a commit of every area makes all
// its writes before its first wait, so that the disk takes the files together.
TEST_F(Faults, CommitSyncsOnlyWhatWasWrittenSinceTheLastSync) {
  makeTable(dir);
  ASSERT_TRUE(DBCREATE(dir / "memo", std::vector<FieldSpec>{{"ID", 'N', 5, 0}, {"TEXT", 'M', 10, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "memo", "memo", false));
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(2, Value("first"));
  DBCLOSEALL();
  ASSERT_TRUE(openTable(dir, false));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "memo", "memo", false));
  struct Step {
    const char* name;
    std::function<void()> change;
    std::multiset<std::string> synced;
  };
  const Step steps[] = {
      {"nothing written since the open", [] {}, {}},
      {"a code changed",
       [] {
         DBSELECTAREA("pay");
         DBGOTO(9);
         FIELDPUT(2, Value("X9"));
       },
       {"pay.dbf", "paycode.ntx"}},
      {"nothing written since that commit", [] {}, {}},
      {"a memo and a new record",
       [] {
         DBSELECTAREA("memo");
         FIELDPUT(2, Value("second, longer than the first one was: it moves to the end"));
         DBSELECTAREA("pay");
         ASSERT_TRUE(DBAPPEND());
         FIELDPUT(1, Value(61));
         FIELDPUT(2, Value("C161"));
       },
       {"memo.dbf", "memo.dbt", "pay.dbf", "paycode.ntx", "payid.ntx"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    WriteLog rec;
    s.change();
    DBCOMMITALL();
    EXPECT_EQ(WriteLog::synced(), s.synced);
    EXPECT_EQ(WriteLog::wrongSync(), "");
    EXPECT_FALSE(WriteLog::writeAfterASync());
  }
}

// A file made and not yet synced is due: its first commit syncs it. A sync that failed fails
// for good: the kernel told it once and took the lost pages for clean, so the next commit
// and the close tell the failure again and sync nothing to call it done.
TEST_F(Faults, AFilesMakingIsDueAndAFailedSyncFailsForGood) {
  for (const char* file : {"made.dbf", "made.dbt", "madeid.ntx"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(DBCREATE(dir / "made", std::vector<FieldSpec>{{"ID", 'N', 5, 0}, {"TEXT", 'M', 10, 0}}));
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "made", "made", false));
    ASSERT_TRUE(DBCREATEINDEX(dir / "madeid", "ID", fieldBlock("ID")));
    {
      WriteLog rec;
      DBCOMMIT();
      EXPECT_EQ(WriteLog::synced(), (std::multiset<std::string>{"made.dbf", "made.dbt", "madeid.ntx"}))
          << "the made files' first commit";
    }
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(1));
    FIELDPUT(2, Value("text"));
    {
      WriteFault fault({1, EIO, false, WriteOp::Sync, file});
      EXPECT_THROW(DBCOMMIT(), RuntimeError);
      EXPECT_EQ(WriteFault::failed(), 1);
    }
    {
      WriteLog rec;
      EXPECT_THROW(DBCOMMIT(), RuntimeError);
      EXPECT_THROW(DBCLOSEALL(), RuntimeError);
      EXPECT_EQ(WriteLog::synced().count(file), 0u);
    }
  }
}

// The threads the process has now (these tests start none of their own; a sync helper kept
// between syncs would stay among them).
static std::size_t threadsOfProcess() {
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// A commit or a close of one table waits for its files' syncs side by side (the records'
// and each index's), each still told by its own file: the same files synced, a fault on any
// of them failing the commit with its name; the threads that waited beside the caller end
// with the syncs.
TEST_F(Faults, ACommitOrCloseOfOneTableWaitsForItsFilesTogether) {
  makeTable(dir);
  struct Case {
    const char* name;
    const char* failing;  // a sync that fails, or none
    void (*end)();
  };
  const Case cases[] = {{"commit", nullptr, [] { DBCOMMIT(); }},
                        {"close", nullptr, [] { DBCLOSEAREA(); }},
                        {"commit, an index's sync failing", "payid.ntx", [] { DBCOMMIT(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dbtest::TempDir here;
    copyDir(dir, here);
    ASSERT_TRUE(openTable(here, false));
    DBGOTO(9);
    FIELDPUT(1, Value(909));
    FIELDPUT(2, Value("X9"));
    const std::uint64_t before = sys::io::syncsMadeTogether();
    if (c.failing) {
      WriteFault fault({1, EIO, false, WriteOp::Sync, c.failing});
      try {
        c.end();
        ADD_FAILURE() << "the failed sync went untold";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.error().fileName, here / c.failing);
      }
    } else {
      WriteLog rec;
      c.end();
      EXPECT_EQ(WriteLog::synced(), (std::multiset<std::string>{"pay.dbf", "paycode.ntx", "payid.ntx"}));
    }
    EXPECT_EQ(sys::io::syncsMadeTogether() - before, 3u) << "the three waits made together";
    EXPECT_EQ(threadsOfProcess(), 1u) << "the helpers ended with their syncs: the process is single-threaded again";
    if (c.failing) { EXPECT_THROW(DBCLOSEALL(), RuntimeError); }
    DBCLOSEALL();
  }
}

// Three tables a, b and c below here, copies of the fixture's table with its code order,
// open shared in areas of those names.
static std::vector<WorkArea*> openCopies(const dbtest::TempDir& dir, const dbtest::TempDir& here) {
  std::vector<WorkArea*> areas;
  for (const char* t : {"a", "b", "c"}) {
    for (const char* f : {".dbf", "code.ntx"})
      std::filesystem::copy_file(dir / (std::string(f) == ".dbf" ? "pay.dbf" : "paycode.ntx"), here / (t + std::string(f)));
    EXPECT_TRUE(DBUSEAREA(true, std::nullopt, here / t, t, true));
    EXPECT_TRUE(ORDLISTADD(here / (t + std::string("code")), {}, fieldBlock("CODE")));
    areas.push_back(&Workspace::current().currentArea());
  }
  return areas;
}

// The marks of tables a batch holds are set together: each mark's sync asked as its own, in
// the tables' order, then the folder of the new mark files synced once for them all, and
// the tables' first changes wait for no mark. A mark whose sync fails fails the call naming
// its file; a table whose mark was not made safe then waits for it at its own first change.
TEST_F(Faults, MarksOfSeveralTablesWaitForTheDiskTogether) {
  makeTable(dir);
  static std::vector<std::string> syncs;
  static std::string under;
  const auto openAll = [&](const dbtest::TempDir& here) {
    const std::vector<WorkArea*> areas = openCopies(dir, here);
    under = here.path();
    syncs.clear();
    platform::sys::writeFaultHook = [](WriteOp op, const std::string& path) {
      if (op == WriteOp::Sync && path.rfind(under, 0) == 0) syncs.push_back(path.substr(path.find_last_of('/') + 1));
      return platform::sys::InjectedFault{};
    };
    return areas;
  };
  const auto change = [](const char* t) {
    DBSELECTAREA(t);
    DBGOTO(5);
    ASSERT_TRUE(RLOCK());
    FIELDPUT(2, Value(std::string("X") + t));
    DBUNLOCK();
  };
  {
    dbtest::TempDir here;
    const std::vector<WorkArea*> areas = openAll(here);
    WorkArea::markInFlightTogether(areas, false);
    EXPECT_EQ(syncs, (std::vector<std::string>{"a.ntm", "b.ntm", "c.ntm", ""}));
    syncs.clear();
    for (const char* t : {"a", "b", "c"}) change(t);
    EXPECT_EQ(std::count_if(syncs.begin(), syncs.end(), [](const std::string& f) { return f.ends_with(".ntm"); }), 0)
        << "a mark set together waits no more";
    platform::sys::writeFaultHook = nullptr;
    DBCLOSEALL();
  }
  {
    dbtest::TempDir here;
    const std::vector<WorkArea*> areas = openAll(here);
    {
      WriteFault fault({2, EIO, false, WriteOp::Sync, ".ntm"});
      try {
        WorkArea::markInFlightTogether(areas, false);
        ADD_FAILURE() << "a failed sync of a mark went untold";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.error().fileName, here / "b.ntm");
      }
    }
    under = here.path();
    syncs.clear();
    platform::sys::writeFaultHook = [](WriteOp op, const std::string& path) {
      if (op == WriteOp::Sync && path.rfind(under, 0) == 0) syncs.push_back(path.substr(path.find_last_of('/') + 1));
      return platform::sys::InjectedFault{};
    };
    change("c");
    EXPECT_EQ(std::count(syncs.begin(), syncs.end(), "c.ntm"), 1) << "the mark not made safe waits at its change";
    platform::sys::writeFaultHook = nullptr;
    DBCLOSEALL();
  }
}

// Marks set aside (a batch that goes on while their syncs wait): the call waits for no sync,
// and the thread's first write (here a table's record) waits for them all first, each asked
// as its own mark's sync, before any byte of a table or index goes out. A mark whose sync
// fails fails that write, naming the mark, with nothing of the table written; a table whose
// mark was not made safe then waits for it at its own next change.
TEST_F(Faults, MarksSetAsideAreOnTheDiskBeforeTheFirstWrite) {
  makeTable(dir);
  static std::vector<std::pair<char, std::string>> calls;
  static std::string under;
  // Every write and sync below the folder, the workstations' register left out.
  platform::sys::InjectedFault (*const logging)(WriteOp, const std::string&) = [](WriteOp op, const std::string& path) {
    std::string file = path.substr(path.find_last_of('/') + 1);
    if ((op == WriteOp::Sync || op == WriteOp::Write) && path.rfind(under, 0) == 0 && file != kHolderRegister)
      calls.emplace_back(op == WriteOp::Sync ? 'S' : 'W', std::move(file));
    return platform::sys::InjectedFault{};
  };
  const auto openAll = [&](const dbtest::TempDir& here) {
    const std::vector<WorkArea*> areas = openCopies(dir, here);
    // Held as a batch holds its tables: their changes stay in memory until written.
    for (WorkArea* a : areas) {
      EXPECT_TRUE(a->lockFile());
      a->keepFileLock(true);
    }
    under = here.path();
    calls.clear();
    platform::sys::writeFaultHook = logging;
    return areas;
  };
  const auto change = [](const char* t) {
    DBSELECTAREA(t);
    DBGOTO(5);
    FIELDPUT(2, Value(std::string("X") + t));
    Workspace::current().currentArea().writeKept();
  };
  const auto letGo = [](const std::vector<WorkArea*>& areas) {
    for (WorkArea* a : areas) {
      a->keepFileLock(false);
      a->unlock();
    }
  };
  const auto syncs = [] {
    std::vector<std::string> out;
    for (const auto& [kind, file] : calls)
      if (kind == 'S') out.push_back(file);
    return out;
  };
  {
    dbtest::TempDir here;
    const std::vector<WorkArea*> areas = openAll(here);
    // A file of the scratch folder (a list's work table) holds nothing a mark guards.
    const std::string scratch = sys::scratchDirectory() + "aside.tmp";
    WorkArea::markInFlightTogether(areas, false, {}, true);
    EXPECT_EQ(syncs(), std::vector<std::string>{}) << "the call waits for no sync";
    int fd = -1;
    ASSERT_EQ(sys::io::createFile(scratch, O_RDWR | O_CREAT | O_TRUNC, 0600, fd), 0);
    EXPECT_EQ(sys::io::pwriteAll(fd, "x", 1, 0, scratch), 0);
    ::close(fd);
    std::filesystem::remove(scratch);
    EXPECT_EQ(syncs(), std::vector<std::string>{}) << "a scratch file's write waits for the marks";
    // Nor does a file the caller writes as unguarded (a journal's lines).
    {
      const sys::io::UnguardedWrites lines;
      ASSERT_EQ(sys::io::createFile(here / "lines.jnl", O_RDWR | O_CREAT | O_TRUNC, 0600, fd), 0);
      EXPECT_EQ(sys::io::writeAll(fd, "x", 1, here / "lines.jnl"), 0);
      ::close(fd);
    }
    EXPECT_EQ(syncs(), std::vector<std::string>{}) << "an unguarded write waits for the marks";
    change("b");
    const std::vector<std::pair<char, std::string>> first(calls.begin(), calls.begin() + std::min<std::size_t>(calls.size(), 9));
    EXPECT_EQ(first, (std::vector<std::pair<char, std::string>>{{'W', "a.ntm"}, {'W', "b.ntm"}, {'W', "c.ntm"},
                                                                 {'W', "lines.jnl"}, {'S', "a.ntm"}, {'S', "b.ntm"},
                                                                 {'S', "c.ntm"}, {'S', ""}, {'W', "b.dbf"}}));
    calls.clear();
    for (const char* t : {"a", "c"}) change(t);
    EXPECT_EQ(syncs(), std::vector<std::string>{}) << "a mark set aside waits no more";
    platform::sys::writeFaultHook = nullptr;
    letGo(areas);
    DBCLOSEALL();
  }
  {
    dbtest::TempDir here;
    const std::vector<WorkArea*> areas = openAll(here);
    {
      WriteFault fault({2, EIO, false, WriteOp::Sync, ".ntm"});
      WorkArea::markInFlightTogether(areas, false, {}, true);
      calls.clear();
      under = here.path();
      try {
        change("a");
        ADD_FAILURE() << "a failed sync of a mark went untold";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.error().fileName, here / "b.ntm");
      }
      std::ifstream back(here / "a.dbf", std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes.find("Xa"), std::string::npos) << "the write that failed wrote the table";
    }
    calls.clear();
    platform::sys::writeFaultHook = logging;
    change("c");
    const auto made = syncs();
    EXPECT_EQ(std::count(made.begin(), made.end(), "c.ntm"), 1) << "the mark not made safe waits at its change";
    platform::sys::writeFaultHook = nullptr;
    letGo(areas);
    DBCLOSEALL();
  }
}

// A mark byte that cannot be read is never taken for a clear one: the mark a writer left
// when it died before its changes were out outlives reads of the mark file that fail, for
// the index check to find once they read again.
TEST(InFlightMarks, MarksThatCannotBeReadAreNeverTakenForClearOnes) {
  dbtest::TempDir dir;
  const std::string dbf = dir / "pay.dbf";
  const pid_t child = ::fork();
  if (child == 0) {
    InFlightMark gone;
    gone.set(dbf);
    ::_exit(0);  // killed with its change in flight
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(inFlightLeft(dbf));
  {
    testfault::ReadFault fault(".ntm");
    EXPECT_THROW(inFlightLeft(dbf), RuntimeError) << "told, not taken for no mark";
    InFlightMark writer;
    EXPECT_THROW(writer.set(dbf), RuntimeError) << "no byte is claimed over one that could not be read";
    EXPECT_GT(testfault::ReadFault::seen(), 0);
  }
  EXPECT_TRUE(inFlightLeft(dbf));
  // A writer beside the gone one ends cleanly while the marks cannot be read: the mark file,
  // which it would remove were they all clear, stays.
  {
    InFlightMark writer;
    writer.set(dbf);
    writer.clear();
    writer.settle();
    testfault::ReadFault fault(".ntm");
    writer.release(true);
  }
  EXPECT_TRUE(inFlightLeft(dbf));
}

// The close of a table with writes no sync has covered (a table whose close leaves
// the sync to a later step) tells a late write error, as a network share answers a close:
// the area is closed all the same, and the other areas of a close-all too. On the way out of
// an earlier failure the close keeps its own: the first one is told, and no second
// exception ends the program.
TEST_F(Faults, AFailedCloseIsToldOrKeptAndTheAreasAreClosedAllTheSame) {
  makeTable(dir);
  DBCLOSEALL();
  ASSERT_TRUE(DBCREATE(dir / "other", std::vector<FieldSpec>{{"ID", 'N', 5, 0}}));
  struct Case {
    const char* file;
    bool unwinding;
  };
  for (const Case c : {Case{"pay.dbf", false}, Case{"pay.dbf", true}}) {
    SCOPED_TRACE(std::string(c.file) + (c.unwinding ? " on the way out" : ""));
    ASSERT_TRUE(openTable(dir, false));
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "other", "again", false));
    DBSELECTAREA("pay");
    Workspace::current().currentArea().forgoSync();
    DBGOTO(5);
    FIELDPUT(2, Value("CHANGED"));
    DBGOTO(6);  // written, not synced
    forgetUntoldFailures();
    std::string told;
    {
      WriteFault fault({1, EIO, false, WriteOp::Close, c.file}, dir.path());
      try {
        if (c.unwinding) {
          struct CloseOnTheWayOut {
            ~CloseOnTheWayOut() { DBCLOSEALL(); }
          };
          CloseOnTheWayOut closes;
          fail(dbgen::Write, "the first failure", dir / "pay.dbf");
        }
        DBCLOSEALL();
      } catch (const RuntimeError& e) {
        told = e.error().description;
        if (!c.unwinding) {
          EXPECT_EQ(e.error().osCode, osCodeOf(EIO));
        }
      }
      EXPECT_EQ(WriteFault::failed(), 1);
    }
    for (int n = 1; n <= 4; ++n) {
      DBSELECTAREA(n);
      EXPECT_FALSE(USED()) << "area " << n;
    }
    if (c.unwinding) {
      EXPECT_NE(told.find("the first failure"), std::string::npos) << told;
      ASSERT_EQ(keptUntoldFailures().size(), 1u);
      EXPECT_NE(keptUntoldFailures()[0].find("pay.dbf"), std::string::npos) << keptUntoldFailures()[0];
    } else {
      EXPECT_NE(told.find(c.file), std::string::npos) << told;
      EXPECT_TRUE(keptUntoldFailures().empty());
    }
  }
}

// A run that leaves its records past a table's count syncs the append mark before the first
// of them, with the folder when the mark file is new, and once only however many batches
// follow. A mark that cannot be synced stops the run as a failed write naming the mark file,
// before any record went out.
TEST_F(Faults, ARunPastTheCountSyncsItsAppendMarkOnceBeforeItsFirstRecord) {
  makeTable(dir);
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the sync fails" : "the syncs");
    dbtest::TempDir here;
    copyDir(dir, here);
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "pay", "pay", false));
    auto& a = Workspace::current().currentArea();
    const auto size = std::filesystem::file_size(here / "pay.dbf");
    // Two records: the deletion flag, ID (5) and CODE (8).
    const auto batch = [] { return std::string("  9001C9001   ") + "  9002C9002   "; };
    if (fails) {
      WriteFault fault({1, EIO, true, WriteOp::Sync, ".ntm"});
      std::string records = batch();
      try {
        a.appendPastCount(records);
        ADD_FAILURE() << "the run went on with its mark unsynced";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.error().fileName, here / "pay.ntm");
        EXPECT_EQ(e.error().genCode, dbgen::Write);
      }
      EXPECT_EQ(std::filesystem::file_size(here / "pay.dbf"), size) << "no record went out";
    } else {
      {
        WriteFault count(WriteFault::countOnly(WriteOp::Sync), here.path());
        for (int i = 0; i < 3; ++i) {
          std::string records = batch();
          ASSERT_TRUE(a.appendPastCount(records));
        }
        EXPECT_EQ(WriteFault::seen(), 2) << "the mark and its new name, for three batches";
      }
      DBCOMMIT();
      EXPECT_EQ(LASTREC(), 66);
    }
    DBCLOSEALL();
  }
}
