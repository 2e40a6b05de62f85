// Work tables: numbering, atomic reservation, creation; deleting by mask.

#include <atomic>
#include <set>
#include <thread>

#include "guiapp.h"
#include "kernotest.h"
#include "writefault.h"
#include "platform/sys/files.h"
#include "proclib/table/wrkfile.h"

namespace {

namespace db = platform::db;
using kerno::FILTOR;
using kerno::WRKFIGEN;

class WrkfileTest : public kernotest::KernoTest {};

TEST_F(WrkfileTest, NextFreeNumberOnlyDbfCounts) {
  dir.write("wrkli0000.dbf", "x");
  dir.write("WRKLI0001.DBF", "x");  // another case is the same name
  dir.write("wrkli0002.dbt", "x");  // a memo file alone does not take the number
  const std::string d = dir.path().substr(0, dir.path().size() - 1);  // no closing separator
  std::string p = WRKFIGEN("  wrkli ", std::vector<db::FieldSpec>{{"A", 'C', 5, 0}, {"M", 'M', 10, 0}}, d);
  EXPECT_EQ(p, dir.path() + "wrkli0002");
  EXPECT_TRUE(dir.exists("wrkli0002.dbf"));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, p, "W", false, false));
  EXPECT_EQ(db::FCOUNT(), 2);
  db::DBCLOSEAREA();
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(WrkfileTest, NameOnlyReservesAndDefaultsToTheScratchDirectory) {
  std::string a = WRKFIGEN("WrkX");
  std::string b = WRKFIGEN("WrkX");
  EXPECT_EQ(a, platform::sys::scratchDirectory() + "WrkX0000");
  EXPECT_EQ(b, platform::sys::scratchDirectory() + "WrkX0001");
  // The reservation is a lower-case file the caller's table replaces.
  EXPECT_TRUE(std::filesystem::exists(platform::sys::scratchDirectory() + "wrkx0000.dbf"));
  FILTOR("wrkx*.*", platform::sys::scratchDirectory());
  EXPECT_FALSE(platform::sys::FILE(a + ".dbf"));
}

TEST_F(WrkfileTest, ConcurrentCallersNeverShareANumber) {
  constexpr int kThreads = 8, kEach = 10;
  std::vector<std::string> got[kThreads];
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) got[t].push_back(kerno::detail::reserveNumbered(dir.path(), "wrk", 4, 0, 9999));
    });
  for (auto& t : ts) t.join();
  std::set<std::string> all;
  for (auto& g : got) all.insert(g.begin(), g.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_FALSE(all.count(""));
}

TEST_F(WrkfileTest, FailuresShowTheirBoxAndGiveEmpty) {
  for (int i = 0; i < 3; ++i) dir.write("full000" + std::to_string(i) + ".dbf", "x");
  EXPECT_EQ(kerno::detail::reserveNumbered(dir.path(), "full", 4, 0, 2), "");
  // A structure the engine refuses: the reservation is removed again.
  platform::ErrorScope handler([](platform::ErrorObject& e) -> platform::Value { throw platform::RuntimeError(e); });
  std::string p = WRKFIGEN("bad", std::vector<db::FieldSpec>{{"A", 'X', 5, 0}}, dir.path());
  EXPECT_EQ(p, "");
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "Nem tudom létrehozni a szükséges munkafile-t! (2)\r" + dir.path() + "bad0000");
  EXPECT_FALSE(dir.exists("bad0000.dbf"));
}

// A work file the disk would not take: the box's own line, then the file, the cause, that
// nothing was made and what to do.
TEST_F(WrkfileTest, AWorkFileTheDiskWouldNotTakeIsToldWithItsCause) {
  using testfault::WriteFault;
  const std::vector<db::FieldSpec> structure{{"A", 'C', 5, 0}};
  struct Case {
    const char* name;
    WriteFault::Plan plan;
    std::string first, cause;
  };
  const Case cases[] = {
      {"the name refused", {1, EACCES, false, testfault::WriteOp::Create, "munka0000"},
       "Nem tudom létrehozni a szükséges munkafile-t! (1)\rmunka9999\r" + dir.path() + ": ",
       "nincs jogosultság"},
      {"the table on a full disk", {1, ENOSPC, false, testfault::WriteOp::Write, "munka0000"},
       "Nem tudom létrehozni a szükséges munkafile-t! (2)\r" + dir.path() + "munka0000\r" + dir.path() +
           "munka0000.dbf: ",
       "betelt a lemez"},
  };
  platform::ErrorScope handler([](platform::ErrorObject& e) -> platform::Value { throw platform::RuntimeError(e); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes->shown.clear();
    {
      WriteFault fault(c.plan);
      EXPECT_EQ(WRKFIGEN("munka", structure, dir.path()), "");
    }
    ASSERT_EQ(boxes->shown.size(), 1u);
    const std::string& told = boxes->shown[0].text;
    EXPECT_EQ(told.rfind(c.first, 0), 0u) << told;
    EXPECT_NE(told.find(c.cause), std::string::npos) << told;
    EXPECT_NE(told.find(";A munkafájl nem készült el, az adatokon nem változott semmi.;Teendő: "), std::string::npos)
        << told;
    EXPECT_FALSE(dir.exists("munka0000.dbf"));
  }
}

TEST_F(WrkfileTest, WaitRunsTheProgressItem) {
  kernotest::MainWindow main;
  bool runningMeanwhile = false;
  waitHook = [&](int) { runningMeanwhile = main.progress->Running(); };
  std::string p = WRKFIGEN("w", std::vector<db::FieldSpec>{{"A", 'C', 1, 0}}, dir.path(), 30);
  EXPECT_FALSE(p.empty());
  EXPECT_EQ(waits, std::vector<int>{30});
  EXPECT_TRUE(runningMeanwhile);
  EXPECT_FALSE(main.progress->Running());
}

TEST_F(WrkfileTest, FiltorErasesMatchesOnly) {
  for (const char* n : {"work1.dbf", "WORK2.DBT", "keep.dbf", "work3.ntx"}) dir.write(n, "x");
  EXPECT_EQ(FILTOR("work*.db*", dir.path()), 0);
  EXPECT_FALSE(dir.exists("work1.dbf"));
  EXPECT_FALSE(dir.exists("WORK2.DBT"));
  EXPECT_TRUE(dir.exists("keep.dbf"));
  EXPECT_TRUE(dir.exists("work3.ntx"));
  EXPECT_EQ(FILTOR("nothing*.*", dir.path()), 0);
}

}  // namespace
