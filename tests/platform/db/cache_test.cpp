// What an area may keep between moves: while other openers can write, only the records a
// walk read ahead, for its next steps and a moment; the record count, records read ahead
// and appended records not yet written while it is alone with the file (exclusive open) or
// holds the file lock. Also the reading of numeric field text.
#include <gtest/gtest.h>

#include "dbtest.h"
#include "otherprocess.h"
#include "../../readfault.h"
#include "../../writefault.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/core/settings.h"
#include "platform/db/ntx.h"
#include "platform/db/readcount.h"
#include "platform/text/numbers.h"

using namespace platform;
using namespace platform::db;
using dbtest::le32;

namespace {

// The tests' clock of the records a shared walk reads ahead: it stands still unless a test
// moves it.
std::int64_t aheadClock = 0;

class Caching : public ::testing::Test {
 protected:
  void SetUp() override {
    aheadClock = 0;
    readAheadClockHook = [] { return aheadClock; };
  }
  void TearDown() override {
    DBCLOSEALL();
    readAheadClockHook = nullptr;
  }
  dbtest::TempDir dir;
};

std::string pad(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

// Table t of rows records numbered 1..rows, open twice shared: as "a" (selected, returned
// first) and as "b".
std::pair<int, int> numberedTwice(dbtest::TempDir& dir, int rows) {
  EXPECT_TRUE(DBCREATE(dir / "t", std::vector<FieldSpec>{{"N", 'N', 6, 0}}));
  EXPECT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "a", true));
  for (int i = 1; i <= rows; ++i) {
    EXPECT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
  }
  DBUNLOCK();
  const int a = SELECT();
  EXPECT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "b", true));
  const int b = SELECT();
  DBSELECTAREA(a);
  return {a, b};
}

// Table w of rows records of 207 bytes numbered 1..rows, open as "w" (shared, or alone), its
// appends on the file.
void numberedWide(dbtest::TempDir& dir, int rows, bool shared) {
  ASSERT_TRUE(DBCREATE(dir / "w", std::vector<FieldSpec>{{"N", 'N', 6, 0}, {"T", 'C', 200, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "w", shared));
  for (int i = 1; i <= rows; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
  }
  if (shared) DBUNLOCK();
  else DBCOMMIT();
}

}  // namespace

TEST_F(Caching, ExclusiveAppendsAreReadBackAndReachTheFileAtCommit) {
  // 300-byte records: 3000 of them cross the append buffer several times.
  ASSERT_TRUE(DBCREATE(dir / "big", std::vector<FieldSpec>{{"N", 'N', 6, 0}, {"T", 'C', 250, 0}, {"X", 'C', 43, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "big", "", false));
  ASSERT_TRUE(DBCREATEINDEX(dir / "big_t", "T"));
  const int kRows = 3000;
  for (int i = 1; i <= kRows; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value("k" + std::to_string(kRows - i)));
    if (i % 7 == 0) DBDELETE();
    if (i == 10) {
      DBGOTO(5);  // leave an appended record and change another one still in memory
      FIELDPUT(1, Value(-5));
      DBGOTO(10);
    }
  }
  EXPECT_EQ(LASTREC(), kRows);
  // Everything reads back through moves before the commit: record order and the index.
  settings().set(set::Deleted, false);
  ORDSETFOCUS(0);
  long n = 0, sum = 0;
  for (DBGOTOP(); !DBEOF(); DBSKIP()) {
    ++n;
    sum += static_cast<long>(FIELDGET(1).num());
    EXPECT_EQ(DELETED(), RECNO() % 7 == 0) << RECNO();
  }
  EXPECT_EQ(n, kRows);
  EXPECT_EQ(sum, static_cast<long>(kRows) * (kRows + 1) / 2 - 10);
  ORDSETFOCUS(1);
  struct Seek {
    std::string key;
    long recno;
  } seeks[] = {{"k0", kRows}, {"k2999", 1}, {"k1500", 1500}, {"k2995", 5}};
  for (const auto& s : seeks) {
    ASSERT_TRUE(DBSEEK(Value(pad(s.key, 250)))) << s.key;
    EXPECT_EQ(RECNO(), s.recno) << s.key;
  }
  EXPECT_EQ(FIELDGET(1).num(), -5);
  DBCOMMIT();
  std::string b = dir.read("big.dbf");
  EXPECT_EQ(le32(b, 4), static_cast<std::uint32_t>(kRows));
  EXPECT_EQ(b.size(), static_cast<std::size_t>(HEADER() + RECSIZE() * kRows + 1));
  EXPECT_EQ(b.back(), '\x1A');
  // Appends after the commit, then close: the close writes them.
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(1, Value(kRows + 1));
  DBCLOSEAREA();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "big", "", true));
  EXPECT_EQ(LASTREC(), kRows + 1);
  DBGOTO(5);
  EXPECT_EQ(FIELDGET(1).num(), -5);
  DBGOTO(kRows + 1);
  EXPECT_EQ(FIELDGET(1).num(), kRows + 1);
  settings().set(set::Deleted, true);
}

TEST_F(Caching, FileLockHolderSeesOthersAgainAfterUnlock) {
  const int other = numberedTwice(dir, 50).second;
  ASSERT_TRUE(FLOCK());
  long sum = 0;
  for (DBGOTOP(); !DBEOF(); DBSKIP()) sum += static_cast<long>(FIELDGET(1).num());
  EXPECT_EQ(sum, 50 * 51 / 2);
  {
    AreaSelect guard(other);
    dbtest::DefaultAnswers answers;
    EXPECT_FALSE(DBAPPEND()) << "the file lock keeps other openers from appending";
    EXPECT_FALSE(DBRLOCK(3));
  }
  DBUNLOCK();
  {
    AreaSelect guard(other);
    ASSERT_TRUE(DBRLOCK(3));
    DBGOTO(3);
    FIELDPUT(1, Value(300));
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(51));
    DBUNLOCK();
  }
  struct Step {
    const char* what;
    long recno;
    double value;
  } steps[] = {{"goto", 3, 300}, {"append seen", 51, 51}};
  for (const auto& s : steps) {
    DBGOTO(s.recno);
    EXPECT_EQ(FIELDGET(1).num(), s.value) << s.what;
  }
  EXPECT_EQ(LASTREC(), 51);
  sum = 0;
  for (DBGOTOP(); !DBEOF(); DBSKIP()) sum += static_cast<long>(FIELDGET(1).num());
  EXPECT_EQ(sum, 50 * 51 / 2 - 3 + 300 + 51);
}

// Under the file lock a record visited alone brings its neighbours (4 KiB of them, 585 of
// these short records): going back to it and on to the next ones reads nothing more, and the
// area's own changes are what it reads back. Without the lock every visit reads the file again.
TEST_F(Caching, VisitsUnderTheFileLockReadANeighbourhoodOnce) {
  numberedTwice(dir, 1200);
  auto visit = [](std::initializer_list<long> recnos) {
    const std::uint64_t before = recordReadCalls();
    double sum = 0;
    for (long r : recnos) {
      DBGOTO(r);
      sum += FIELDGET(1).num();
    }
    return std::make_pair(recordReadCalls() - before, sum);
  };
  EXPECT_EQ(visit({10, 12, 10, 11}).first, 4u) << "shared, without the lock: one read a visit";
  ASSERT_TRUE(FLOCK());
  EXPECT_EQ(visit({10, 12, 10, 11, 25, 300}), std::make_pair(std::uint64_t{1}, 10.0 + 12 + 10 + 11 + 25 + 300));
  DBGOTO(11);
  FIELDPUT(1, Value(1100));
  EXPECT_EQ(visit({12, 11, 1000}), std::make_pair(std::uint64_t{1}, 12.0 + 1100 + 1000));
  DBUNLOCK();
  EXPECT_EQ(visit({11, 12}), std::make_pair(std::uint64_t{2}, 1100.0 + 12));
}

// Under the file lock (and alone with the file) the neighbourhood of a record visited alone
// stays when the visits jump on, as the charging run jumps from a person's line in one day's
// part of the table to their line in the next: the next person's lines, beside them, are read
// from the file once a day's part, not once a line. What the area writes meanwhile (a commit
// under the lock, an exclusive open's appends) is what it reads back, and after the unlock
// every visit reads the file again.
TEST_F(Caching, JumpsBackToNeighbourhoodsReadUnderTheFileLockReadNothingAgain) {
  const int days = 10, part = 2000, persons = 100;
  numberedTwice(dir, days * part);
  auto visitAll = [&](double& sum) {
    const std::uint64_t before = recordReadCalls();
    sum = 0;
    for (int p = 1; p <= persons; ++p)
      for (int d = 0; d < days; ++d) {
        DBGOTO(d * part + p);
        sum += FIELDGET(1).num();
      }
    return recordReadCalls() - before;
  };
  double want = 0;
  for (int p = 1; p <= persons; ++p)
    for (int d = 0; d < days; ++d) want += d * part + p;
  double sum = 0;
  ASSERT_TRUE(FLOCK());
  EXPECT_EQ(visitAll(sum), static_cast<std::uint64_t>(days)) << "one read a day's part";
  EXPECT_EQ(sum, want);
  // The first half's lines changed and committed under the lock: read back as written, still
  // from memory.
  for (int p = 1; p <= persons / 2; ++p)
    for (int d = 0; d < days; ++d) {
      DBGOTO(d * part + p);
      FIELDPUT(1, Value(-(d * part + p)));
    }
  DBCOMMIT();
  double half = 0;
  for (int p = 1; p <= persons / 2; ++p)
    for (int d = 0; d < days; ++d) half += d * part + p;
  EXPECT_LE(visitAll(sum), static_cast<std::uint64_t>(days));
  EXPECT_EQ(sum, want - 2 * half);
  DBUNLOCK();
  EXPECT_EQ(visitAll(sum), static_cast<std::uint64_t>(days * persons)) << "shared again: a read a visit";
  EXPECT_EQ(sum, want - 2 * half);
  DBCLOSEALL();
  // Alone with the file: the records it appends and changes are read back as they are.
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "x", false, false));
  for (int d = 0; d < days; ++d) {
    DBGOTO(d * part + 1);
    FIELDPUT(1, Value(7));
  }
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(900000 + i));
  }
  DBCOMMIT();
  EXPECT_LE(visitAll(sum), static_cast<std::uint64_t>(days));
  double firsts = 0;  // each part's first record, changed from its negative to 7
  for (int d = 0; d < days; ++d) firsts += d * part + 1;
  EXPECT_EQ(sum, want - 2 * half + firsts + days * 7);
  for (int i = 0; i < 3; ++i) {
    DBGOTO(days * part + 1 + i);
    EXPECT_EQ(FIELDGET(1).num(), 900000 + i);
  }
}

// Under the file lock a jump that lands just before a neighbourhood read earlier (a walk
// going back, or the next persons' lines visited in an order other than the table's) reads
// only the records up to it, and answers on through it: no record is read twice in the hold.
// A second such jump in a row is a walk going back, and reads a run of the records before.
TEST_F(Caching, JumpsJustBeforeANeighbourhoodReadEarlierReadItsRecordsNoMoreThanOnce) {
  numberedTwice(dir, 1200);  // a neighbourhood: 585 of these short records
  ASSERT_TRUE(FLOCK());
  const std::uint64_t calls = recordReadCalls(), records = recordsRead();
  double sum = 0;
  for (long r : {500, 400, 300, 200, 100, 1, 550, 585, 586}) {
    DBGOTO(r);
    sum += FIELDGET(1).num();
  }
  EXPECT_EQ(sum, 500.0 + 400 + 300 + 200 + 100 + 1 + 550 + 585 + 586);
  EXPECT_EQ(recordReadCalls() - calls, 3u) << "500..1084, 400..499, then 1..399";
  EXPECT_EQ(recordsRead() - records, 1084u) << "each of records 1..1084 once";
  // A jump's window runs on through the neighbourhood after it: a walk on from record 90
  // finds its records without a read.
  const std::uint64_t before = recordReadCalls();
  DBGOTO(90);
  for (int i = 0; i < 20; ++i) DBSKIP();
  EXPECT_EQ(FIELDGET(1).num(), 110);
  EXPECT_EQ(recordReadCalls() - before, 0u);
  DBUNLOCK();
}

// Under the file lock a walk on from a jump's window that runs into a neighbourhood read
// earlier (a person's lines found kept in part, the walk going on past them into the lines of
// a person charged before) reads from the file only up to it and takes the rest as kept: each
// record once in the hold, the walk's steps the records as the table holds them.
TEST_F(Caching, AWalkPastItsWindowIntoANeighbourhoodReadEarlierReadsNoneOfItAgain) {
  numberedWide(dir, 400, true);
  ASSERT_TRUE(FLOCK());
  // A neighbourhood is 19 of these 207-byte records (4 KiB).
  const std::uint64_t records = recordsRead();
  DBGOTO(100);
  DBGOTO(70);
  ASSERT_EQ(recordsRead() - records, 2u * 19) << "100..118, then 70..88";
  double sum = 0;
  for (int i = 0; i < 40; ++i) {
    DBSKIP();
    sum += FIELDGET(1).num();
  }
  EXPECT_EQ(FIELDGET(1).num(), 110);
  EXPECT_EQ(sum, 40 * (71.0 + 110) / 2);
  EXPECT_EQ(recordsRead() - records, 2u * 19 + 11) << "the walk read 89..99 alone, 100..110 were kept";
  DBUNLOCK();
}

// Under the file lock a walk that jumps from record to record, back from the table's end (an
// undo taking a batch's lines back, the last first) or on from its start over every third
// record (a pass over a batch's records in their order), over a table larger than what the
// hold keeps, reads the table in large runs, each record once: its neighbourhoods alone
// would take a read for every record going back (4 KiB read on from it, of which the walk
// has passed all but the first), and one for every few going on.
TEST_F(Caching, AWalkOfJumpsBackOrOnOverATableLargerThanTheHoldReadsItInLargeRuns) {
  std::vector<FieldSpec> fields{{"N", 'N', 6, 0}};
  for (int i = 0; i < 8; ++i) fields.push_back({"T" + std::to_string(i), 'C', 250, 0});
  ASSERT_TRUE(DBCREATE(dir / "w", fields));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "", false));
  const int rows = 10000;  // 2,007 bytes a record: 20 MB
  for (int i = 1; i <= rows; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
  }
  DBCLOSEAREA();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "w", true));
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "going back" : "going on");
    ASSERT_TRUE(FLOCK());
    const std::uint64_t calls = recordReadCalls(), records = recordsRead();
    double sum = 0, want = 0;
    for (int r = back ? rows : 1; r >= 1 && r <= rows; r += back ? -1 : 3) {
      DBGOTO(r);
      sum += FIELDGET(1).num();
      want += r;
    }
    EXPECT_EQ(sum, want);
    EXPECT_LE(recordReadCalls() - calls, 120u) << "a read for every 256 KiB, after the first few";
    EXPECT_LE(recordsRead() - records, static_cast<std::uint64_t>(rows)) << "each record once";
    DBUNLOCK();
  }
}

// Under the file lock a hold that has jumped to many places over a table its kept stretches
// hold whole (a batch's persons, visited in another order than their lines lie in) reads
// wider stretches at its later misses: the table comes in a few reads, still each record
// once. Stretches of 4 KiB (71 of these records) would take a read for every two or three
// visits here.
TEST_F(Caching, AHoldJumpingAboutASmallTableReadsItInFewReadsEachRecordOnce) {
  const int rows = 20000, stride = 620, passes = 20;
  ASSERT_TRUE(DBCREATE(dir / "l", std::vector<FieldSpec>{{"N", 'N', 6, 0}, {"T", 'C', 50, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "l", "", false));
  for (int i = 1; i <= rows; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
  }
  DBCLOSEAREA();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "l", "a", true));
  ASSERT_TRUE(FLOCK());
  const std::uint64_t calls = recordReadCalls(), records = recordsRead();
  double sum = 0, want = 0;
  for (int p = 0; p < passes; ++p)
    for (int r = 1 + p * (stride / passes); r <= rows; r += stride) {
      DBGOTO(r);
      sum += FIELDGET(1).num();
      want += r;
    }
  EXPECT_EQ(sum, want);
  EXPECT_LE(recordReadCalls() - calls, 80u);
  EXPECT_LE(recordsRead() - records, static_cast<std::uint64_t>(rows)) << "each record once at most";
  DBUNLOCK();
}

// Under the file lock the records a batch changed a few records apart reach the file in one
// write, through the records between them as the file holds them: read in the hold and kept,
// or, where the hold never read them, read from the file just before (a batch over a table
// larger than the hold); a run far from the others has a write of its own. A read of the
// records between that fails leaves each run its own write. Every record reads back as the
// batch left it.
TEST_F(Caching, ChangesAFewRecordsApartGoOutInOneWriteThroughTheRecordsBetween) {
  struct Case {
    const char* what;
    bool readFails;
    int writes;
  } cases[] = {
      // 10..1000 (595..999 never read: from the file), 2900 alone (1899 records between).
      {"records between read", false, 2},
      // 10..200 through the kept neighbourhood; 1000 and 2900 each alone.
      {"their read refused", true, 3},
  };
  for (const Case& c : cases) {
    numberedTwice(dir, 3000);  // a neighbourhood: 585 of these short records
    ASSERT_TRUE(FLOCK());
    const std::vector<long> changed{10, 11, 40, 100, 200, 1000, 2900};
    for (const long r : changed) {
      DBGOTO(r);
      FIELDPUT(1, Value(-r));
    }
    // One more change of record 40 after its first: the kept stretch holds neither.
    DBGOTO(40);
    FIELDPUT(1, Value(-4040));
    {
      testfault::WriteFault count({.at = 1000000, .op = testfault::WriteOp::Write, .pathPart = "t.dbf"});
      std::optional<testfault::ReadFault> refused;
      if (c.readFails) refused.emplace("t.dbf");
      DBUNLOCK();
      EXPECT_EQ(count.seen(), c.writes) << c.what;
      if (refused) { EXPECT_GT(refused->seen(), 0) << "the records between were to be read"; }
    }
    DBCLOSEALL();
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "c", true));
    for (long r = 1; r <= 3000; ++r) {
      DBGOTO(r);
      const double want = r == 40 ? -4040 : std::find(changed.begin(), changed.end(), r) != changed.end() ? -r : r;
      ASSERT_EQ(FIELDGET(1).num(), want) << c.what << " " << r;
    }
    DBCLOSEALL();
  }
}

// Under the file lock a long forward walk reads ever larger stretches; a walk of a few
// records after a jump elsewhere (the next person's lines, found by a seek) starts small
// again instead of reading the grown stretch past its few records every time.
TEST_F(Caching, AWalkAfterAJumpReadsAheadOnlyAFewRecords) {
  numberedWide(dir, 3000, false);
  ASSERT_TRUE(FLOCK());
  DBGOTOP();
  for (int i = 1; i < 1000; ++i) DBSKIP();
  ASSERT_EQ(FIELDGET(1).num(), 1000);
  const std::uint64_t before = recordsRead();
  double sum = 0;
  for (int start : {1500, 2900, 1200, 2500}) {
    DBGOTO(start);
    for (int k = 0; k < 20; ++k) DBSKIP();
    sum += FIELDGET(1).num();
  }
  EXPECT_EQ(sum, 1520.0 + 2920 + 1220 + 2520);
  // Each walk: the record's neighbourhood (as many as 4 KiB hold: 19 records of 207 bytes),
  // then as many more.
  EXPECT_LE(recordsRead() - before, 4u * 2 * (4096 / 207));
  DBUNLOCK();
}

// A write of what a kept file lock keeps back, in the middle of the task (a charging run's
// batch that outgrew its bound of kept records): the records go to the table, while the
// index's changed pages stay for the unlock, which writes each page once however often the
// task changed it on both sides of that write, in as many writes as the same changes made
// with no write between. Past the room the caches share for their growth the pages go with
// the records, as they did before. Either way the index agrees with the table afterwards.
TEST_F(Caching, AWriteInTheMiddleOfAKeptFileLockLeavesTheIndexPagesForTheUnlock) {
  struct Back {
    ~Back() { setNtxCacheGrowthBound(0); }
  } back;
  // Long keys: 9 to a page, some 5,000 pages; a change moves its key within its page.
  constexpr long kRows = 40000;
  ASSERT_TRUE(DBCREATE(dir / "w", std::vector<FieldSpec>{{"K", 'C', 100, 0}, {"T", 'C', 10, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "w", false));
  const auto key = [](long r, const char* tail) { return platform::STRZERO(static_cast<double>(r), 6) + tail; };
  for (long r = 1; r <= kRows; ++r) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(key(r, "A")));
  }
  ASSERT_TRUE(DBCREATEINDEX(dir / "w_k", "K"));
  DBCLOSEALL();
  const std::string untouched = dir.read("w.dbf"), untouchedIndex = dir.read("w_k.ntx");
  struct Writes {
    int tableInTheMiddle = 0, indexInTheMiddle = 0, indexAtTheUnlock = 0;
  };
  // Every other record changed (every page of the index), then the rest, with the write in
  // the middle between the two halves where middle.
  const auto task = [&](bool middle) {
    dir.write("w.dbf", untouched);
    dir.write("w_k.ntx", untouchedIndex);
    EXPECT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "w", true) && ORDLISTADD(dir / "w_k"));
    auto& area = Workspace::current().currentArea();
    EXPECT_TRUE(FLOCK());
    area.keepFileLock(true);
    Writes w;
    for (const long start : {1, 2}) {
      for (long r = start; r <= kRows; r += 2) {
        DBGOTO(r);
        FIELDPUT(1, Value(key(r, "B")));
      }
      if (start == 2 || !middle) continue;
      {
        testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Write, "", true));
        area.writeKept();
        for (const std::string& path : count.paths()) {
          if (path.ends_with("/w.dbf")) ++w.tableInTheMiddle;
          if (path.ends_with("/w_k.ntx")) ++w.indexInTheMiddle;
        }
      }
    }
    area.keepFileLock(false);
    {
      testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Write, "w_k.ntx"));
      DBUNLOCK();
      w.indexAtTheUnlock = count.seen();
    }
    DBCLOSEALL();
    // The table and its index agree: every key found, on its own record.
    EXPECT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "w", false) && ORDLISTADD(dir / "w_k"));
    for (long r = 1; r <= kRows; r += 997) {
      EXPECT_TRUE(DBSEEK(Value(key(r, "B")))) << r;
      EXPECT_EQ(RECNO(), r);
    }
    EXPECT_FALSE(DBSEEK(Value(key(5, "A"))));
    DBCLOSEALL();
    return w;
  };
  const Writes once = task(false);
  ASSERT_GT(once.indexAtTheUnlock, 0);
  const Writes held = task(true);
  EXPECT_GT(held.tableInTheMiddle, 0) << "the records went in the middle";
  EXPECT_EQ(held.indexInTheMiddle, 0) << "the index's pages went in the middle";
  EXPECT_EQ(held.indexAtTheUnlock, once.indexAtTheUnlock) << "each page once, as with no write between";
  setNtxCacheGrowthBound(1);
  const Writes past = task(true);
  EXPECT_GT(past.tableInTheMiddle, 0);
  EXPECT_GT(past.indexInTheMiddle, 0) << "past the caches' shared room the pages go with the records";
}

TEST_F(Caching, NumericFieldTextReadsAsVal) {
  ASSERT_TRUE(DBCREATE(dir / "n", std::vector<FieldSpec>{{"V", 'N', 19, 4}}));
  const char* texts[] = {"", "0", "-0.0000", "   1250.25", "-12.5", "12.", ".5", "-.5", "+7",
                         "123456789012345", "1234567890123456789", "12345678901.2345", "0.0001",
                         "1e5", "12 34", "-", ".", "9007199254740993", "  42  "};
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "n", "", false));
  for (std::size_t i = 0; i < std::size(texts); ++i) ASSERT_TRUE(DBAPPEND());
  DBCLOSEAREA();
  // Write the texts straight into the records, as another program may have left them.
  std::string b = dir.read("n.dbf");
  const std::size_t header = dbtest::le16(b, 8), rec = dbtest::le16(b, 10);
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    std::string t = texts[i];
    b.replace(header + i * rec + 1, 19, std::string(19 - t.size(), ' ') + t);
  }
  dir.write("n.dbf", b);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "n", "", true));
  // Read as a look at the file reads them: a text that is no number is the table's damage
  // where the program relies on it.
  const ValuesShownOnly look;
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    DBGOTO(static_cast<long>(i + 1));
    double v = FIELDGET(1).num();
    EXPECT_EQ(v, valNumber(texts[i])) << '"' << texts[i] << '"';
    EXPECT_FALSE(v == 0 && std::signbit(v)) << "no negative zero from \"" << texts[i] << '"';
  }
}

TEST_F(Caching, RecordsChangedUnderTheFileLockReachOthersAtTheUnlock) {
  const int other = numberedTwice(dir, 12).second;
  auto othersSum = [&] {
    AreaSelect guard(other);
    long sum = 0;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) sum += static_cast<long>(FIELDGET(1).num());
    return sum;
  };
  ASSERT_TRUE(FLOCK());
  // Neighbours and strays, changed out of order: each keeps its own value.
  const long changed[] = {4, 2, 3, 9, 12, 1, 7, 8};
  for (long r : changed) {
    DBGOTO(r);
    FIELDPUT(1, Value(100 * r));
  }
  EXPECT_EQ(othersSum(), 12 * 13 / 2) << "nothing reaches the others before the unlock";
  DBUNLOCK();
  long want = 12 * 13 / 2;
  for (long r : changed) want += 99 * r;
  EXPECT_EQ(othersSum(), want);
  AreaSelect guard(other);
  for (long r = 1; r <= 12; ++r) {
    DBGOTO(r);
    const bool was = std::find(std::begin(changed), std::end(changed), r) != std::end(changed);
    EXPECT_EQ(FIELDGET(1).num(), was ? 100 * r : r) << r;
  }
}

// A kept file lock outlives the unlocks of the steps under it: their changes and appends
// stay in the area (and count as kept back) until the keep ends and the next unlock.
TEST_F(Caching, AKeptFileLockHoldsEveryStepsChangesUntilTheKeepEnds) {
  const auto [mine, other] = numberedTwice(dir, 5);
  auto& area = Workspace::current().currentArea();
  auto othersView = [&, other = other] {
    AreaSelect guard(other);
    long sum = 0;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) sum += static_cast<long>(FIELDGET(1).num());
    return std::make_pair(sum, RLOCK());
  };
  ASSERT_TRUE(FLOCK());
  area.keepFileLock(true);
  for (long r : {2L, 4L}) {
    DBGOTO(r);
    ASSERT_TRUE(RLOCK());
    FIELDPUT(1, Value(10 * r));
    DBUNLOCK();
    EXPECT_TRUE(area.fileLocked());
  }
  ASSERT_TRUE(DBAPPEND());
  FIELDPUT(1, Value(6));
  DBUNLOCK();
  EXPECT_GE(area.keptBytes(), 3 * 7u);
  EXPECT_EQ(othersView(), std::make_pair(15L, false)) << "nothing out, the table still held";
  area.keepFileLock(false);
  DBSELECTAREA(mine);
  DBUNLOCK();
  EXPECT_EQ(area.keptBytes(), 0u);
  EXPECT_EQ(othersView(), std::make_pair(1L + 20 + 3 + 40 + 5 + 6, true));
}

// Under a kept file lock appended records stay in the area however many a batch adds (its
// owner ends the batch before the area would write on its own): none reaches the file
// before the lines that journal them could, at the keep's end.
TEST_F(Caching, AKeptFileLockKeepsItsAppendsPastTheAppendBuffer) {
  const auto [mine, other] = numberedTwice(dir, 5);
  auto& area = Workspace::current().currentArea();
  ASSERT_TRUE(FLOCK());
  area.keepFileLock(true);
  const long added = 300 * 1024 / RECSIZE();  // past the 256 KiB an exclusive open collects
  for (long i = 1; i <= added; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(1));
  }
  DBUNLOCK();
  {
    AreaSelect guard(other);
    EXPECT_EQ(LASTREC(), 5) << "appends out before the keep's end";
  }
  area.keepFileLock(false);
  DBSELECTAREA(mine);
  DBUNLOCK();
  AreaSelect guard(other);
  EXPECT_EQ(LASTREC(), 5 + added);
}

namespace {

// Table w: N 8.1 holding the record number, a wide text (208 bytes a record: 315 to 64 KiB)
// and an index on N, so that its key order is the record order; open shared as "a".
void walkTable(dbtest::TempDir& dir, int rows) {
  ASSERT_TRUE(DBCREATE(dir / "w", std::vector<FieldSpec>{{"N", 'N', 8, 1}, {"T", 'C', 199, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "", false));
  for (int i = 1; i <= rows; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
  }
  ASSERT_TRUE(DBCREATEINDEX(dir / "w_n", "N"));
  DBCLOSEAREA();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "a", true));
  ASSERT_TRUE(ORDLISTADD(dir / "w_n"));
  ORDSETFOCUS(0);
}

// Another workstation (another process) puts value into record recno, and appends a record
// holding appended when that is not 0.
void otherWorkstationWrites(dbtest::TempDir& dir, long recno, double value, double appended = 0) {
  testproc::OtherWorkstation other([&] {
    if (!DBUSEAREA(true, std::nullopt, dir / "w", "o", true) || !ORDLISTADD(dir / "w_n") || !DBRLOCK(recno))
      throw std::runtime_error("the table could not be opened and locked");
    DBGOTO(recno);
    FIELDPUT(1, Value(value));
    if (appended != 0) {
      if (!DBAPPEND()) throw std::runtime_error("no append");
      FIELDPUT(1, Value(appended));
    }
    DBUNLOCK();
    DBCLOSEAREA();
  });
  ASSERT_TRUE(other.ready());
}

}  // namespace

// A walk of a shared table reads its records in blocks (ever larger, up to 64 KiB), in record
// order and in the order of an index that names them in turn: not one read a record.
TEST_F(Caching, ASharedWalkReadsItsRecordsInBlocks) {
  const int kRows = 3000;
  walkTable(dir, kRows);
  for (int order : {0, 1}) {
    ORDSETFOCUS(order);
    const std::uint64_t reads = recordReadCalls(), records = recordsRead();
    long n = 0;
    double sum = 0;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) {
      ++n;
      sum += FIELDGET(1).num();
    }
    EXPECT_EQ(n, kRows) << order;
    EXPECT_EQ(sum, kRows * (kRows + 1) / 2.0) << order;
    // 1 + 8 + 16 + ... + 256 records, then 315 at a time.
    EXPECT_LE(recordReadCalls() - reads, 20u) << order;
    EXPECT_EQ(recordsRead() - records, static_cast<std::uint64_t>(kRows)) << order << ": each record read once";
  }
  // Walking back, and jumping about, read as before: one record at a time.
  DBGOBOTTOM();
  const std::uint64_t reads = recordReadCalls();
  for (int i = 0; i < 10; ++i) DBSKIP(-1);
  EXPECT_EQ(recordReadCalls() - reads, 10u);
}

// Records a shared walk read ahead serve its next steps only while nothing could have changed
// them for this process: another workstation's change is seen at a lock, a new scan or a
// jump, once the count shows it appended, once the moment is over, and at once when this
// process wrote the table (through another area as well).
TEST_F(Caching, ASharedWalkSeesAnotherWorkstationsChangeWhereItMustAndItsOwnAtOnce) {
  walkTable(dir, 40);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "b", true));
  ASSERT_TRUE(ORDLISTADD(dir / "w_n"));
  const int a = SELECT("a"), b = SELECT("b");
  DBSELECTAREA(a);
  struct Case {
    const char* what;
    bool otherProcess;  // another workstation changes record 11 (else area b of this process)
    bool appends;       // and appends a record
    std::function<void()> then;  // in area a, standing on record 10: on to record 11
    bool seen;
  };
  auto step = [] { DBSKIP(); };
  const Case cases[] = {
      {"the next step, a moment after the read", true, false, step, false},
      {"the moment over", true, false, [] { aheadClock += kSharedAheadMs + 1; DBSKIP(); }, true},
      {"a record lock elsewhere", true, false, [] { ASSERT_TRUE(DBRLOCK(30)); DBSKIP(); }, true},
      {"the file lock", true, false, [] { ASSERT_TRUE(FLOCK()); DBSKIP(); }, true},
      {"an unlock", true, false, [] { DBUNLOCK(); DBSKIP(); }, true},
      {"a new scan", true, false, [] { DBGOTOP(); DBSKIP(10); }, true},
      {"a jump", true, false, [] { DBGOTO(11); }, true},
      {"a refresh", true, false, [] { DBSKIP(); DBSKIP(0); }, true},
      {"the count grown", true, true, [] { EXPECT_EQ(LASTREC(), 41); DBSKIP(); }, true},
      {"written by this process", false, false, step, true},
      {"appended by this process", false, true, step, true},
  };
  double value = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case from record 11 as it was.
    DBSELECTAREA(b);
    ASSERT_TRUE(DBRLOCK(11));
    DBGOTO(11);
    FIELDPUT(1, Value(11));
    DBUNLOCK();
    DBSELECTAREA(a);
    DBUNLOCK();
    DBGOTOP();
    DBSKIP(9);  // read ahead: 1, then 2-9, then 10-25
    ASSERT_EQ(FIELDGET(1).num(), 10);
    value += 1;
    if (c.otherProcess) {
      otherWorkstationWrites(dir, 11, value, c.appends ? value : 0);
    } else {
      DBSELECTAREA(b);
      ASSERT_TRUE(DBRLOCK(11));
      DBGOTO(11);
      FIELDPUT(1, Value(value));
      if (c.appends) {
        ASSERT_TRUE(DBAPPEND());
        FIELDPUT(1, Value(value));
      }
      DBUNLOCK();
      DBSELECTAREA(a);
    }
    c.then();
    EXPECT_EQ(RECNO(), 11);
    EXPECT_EQ(FIELDGET(1).num(), c.seen ? value : 11);
    DBUNLOCK();
  }
}

// A walk in key order that meets an entry whose record it read ahead before the entry changed
// takes the record from the file: a record another workstation moved just ahead in the order
// is met once, with its new key, not passed over as out of step.
TEST_F(Caching, AnEntryMetInASharedWalkIsCheckedAgainstTheFileNotTheRecordsReadAhead) {
  walkTable(dir, 40);
  ORDSETFOCUS(1);
  DBGOTOP();
  DBSKIP(9);  // read ahead: 1, then 2-9, then 10-25
  ASSERT_EQ(FIELDGET(1).num(), 10);
  otherWorkstationWrites(dir, 11, 12.5);  // its entry now after record 12's
  std::vector<long> met;
  for (DBSKIP(); !DBEOF(); DBSKIP()) met.push_back(RECNO());
  std::vector<long> want{12, 11};
  for (long r = 13; r <= 40; ++r) want.push_back(r);
  EXPECT_EQ(met, want);
  DBGOTO(11);
  EXPECT_EQ(FIELDGET(1).num(), 12.5);
}

// A file lock kept across a long task's changes (a charging run's batch) keeps far more
// back than a plain one before anything goes out on its own: records past the 4 MiB a
// plain lock keeps, and index pages past what a plain lock's private mode gathers. Other
// openers meanwhile read the table and its index as they were; at the keep's end all of it
// is there.
TEST_F(Caching, AKeptFileLockKeepsFarMoreBackThanAPlainOne) {
  struct Back {
    ~Back() { setNtxPrivatePages(0); }
  } back;
  setNtxPrivatePages(1);  // the least a private stretch keeps: a few hundred pages
  constexpr long kRows = 40000, kChanged = 2000;
  ASSERT_TRUE(DBCREATE(dir / "w", std::vector<FieldSpec>{{"K", 'C', 30, 0}, {"T", 'C', 250, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "w", "mine", false));
  // Keys spread over the whole tree: the changes touch most of its pages.
  const auto key = [](const char* lead, long r) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%06ld", lead, r * 7919 % kRows);
    return std::string(b);
  };
  for (long r = 1; r <= kRows; ++r) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(key("A", r)));
  }
  ASSERT_TRUE(DBCREATEINDEX(dir / "w_k", "K"));
  DBCLOSEALL();
  const auto open = [&](const char* alias) {
    return DBUSEAREA(true, std::nullopt, dir / "w", alias, true) && ORDLISTADD(dir / "w_k");
  };
  ASSERT_TRUE(open("other"));
  const int other = SELECT();
  ASSERT_TRUE(open("mine"));
  const int mine = SELECT();
  auto& area = Workspace::current().currentArea();
  ASSERT_TRUE(FLOCK());
  area.keepFileLock(true);
  // 2,000 keys moved (over a thousand index pages) and 6 MiB of records appended.
  for (long u = 1; u <= kChanged; ++u) {
    DBGOTO(u * 13 % kRows + 1);
    FIELDPUT(1, Value(key("B", u)));
  }
  const long added = 6 * 1024 * 1024 / RECSIZE();
  for (long i = 1; i <= added; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value("C"));  // after every key: the tree grows at its end
  }
  DBUNLOCK();
  EXPECT_GT(area.keptBytes(), std::size_t(4) << 20);
  const auto seen = [&, other = other] {
    AreaSelect guard(other);
    DBSEEK(Value("B"), true);
    const bool moved = !DBEOF() && FIELDGET(1).text()[0] == 'B';
    return std::make_pair(LASTREC(), moved);
  };
  EXPECT_EQ(seen(), std::make_pair(kRows, false)) << "out before the keep's end";
  area.keepFileLock(false);
  DBSELECTAREA(mine);
  DBUNLOCK();
  EXPECT_EQ(seen(), std::make_pair(kRows + added, true));
}

// Under the file lock, a hold that jumps over a table far larger than what it keeps, in
// another order than the records lie (a batch's persons by group, each person's month of
// lines together), stops keeping and reads straight from the file: a jump then reads the
// records the walks from the jumps take, not a whole neighbourhood of the next persons'
// lines, which nothing would take from it. Each visit still reads once.
TEST_F(Caching, JumpsOverATableLargerThanTheHoldReadWhatTheirWalksTake) {
  constexpr int kLines = 31, kPersons = 20000;  // 58-byte records: 36 MB
  ASSERT_TRUE(DBCREATE(dir / "v", std::vector<FieldSpec>{{"N", 'N', 7, 0}, {"T", 'C', 50, 0}}));
  {
    // Written whole: 620,000 appends one by one would take the test's time.
    auto f = DbfFile::open(dir / "v" + std::string(".dbf"));
    const std::size_t len = static_cast<std::size_t>(f->recordLen());
    std::string rows(len * kLines * kPersons, ' ');
    for (int r = 1; r <= kLines * kPersons; ++r) {
      char n[8];
      std::snprintf(n, sizeof n, "%7d", r);
      std::memcpy(rows.data() + (r - 1) * len + 1, n, 7);
    }
    f->writeRecordsAndEnd(1, kLines * kPersons, rows.data());
    f->writeCount(kLines * kPersons);
    f->close();
  }
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "v", "v", true));
  ASSERT_TRUE(FLOCK());
  const std::uint64_t calls = recordReadCalls(), records = recordsRead();
  double sum = 0, want = 0;
  for (int j = 0; j < kPersons; ++j) {
    // Every fourth person at random, then those after each, and so on: a jump's
    // neighbourhood (the next person's lines) is wanted again only a quarter of the table
    // later, past what the hold keeps (7919: prime).
    const int quarter = kPersons / 4;
    const int p = 4 * static_cast<int>((static_cast<long long>(j % quarter) * 7919) % quarter) + j / quarter;
    DBGOTO(p * kLines + 1);
    for (int k = 0; k < kLines; ++k, DBSKIP()) sum += FIELDGET(1).num();
    want += kLines * (p * kLines + (kLines + 1) / 2.0);
  }
  EXPECT_EQ(sum, want);
  EXPECT_LE(recordReadCalls() - calls, static_cast<std::uint64_t>(kPersons)) << "a read a visit at most";
  // A jump's neighbourhood is 70 records (4 KiB): read so at every jump, 1.4 M records.
  // Once the hold reads straight, 31 a jump.
  EXPECT_LE(recordsRead() - records, 45u * kPersons);
  DBUNLOCK();
}
