// Randomly damaged tables and memo files: every open and read either works or fails with
// an error object naming the file; nothing crashes and a failed open writes nothing.
#include <gtest/gtest.h>

#include <random>

#include "dbtest.h"
#include "platform/core/settings.h"

using namespace platform;
using namespace platform::db;

// Builds a small table with a memo file, then for 1500 rounds damages a fresh copy of both and
// tries to open it. A refused open must name the file and leave the table's bytes alone; one that
// succeeds is read in both directions, where a RuntimeError naming the file is also accepted.
TEST(Damage, RandomlyDamagedTablesNeverCrash) {
  dbtest::TempDir dir;
  ASSERT_TRUE(DBCREATE(dir / "seed", std::vector<FieldSpec>{{"C", 'C', 5, 0}, {"N", 'N', 6, 2}, {"D", 'D', 8, 0},
                                                             {"L", 'L', 1, 0}, {"M", 'M', 10, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "seed"));
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value("ab" + std::to_string(i)));
    FIELDPUT(2, Value(i * 1.5));
    FIELDPUT(3, Value(Date::fromYmd(2020, 1, 1 + i)));
    FIELDPUT(4, Value(i % 2 == 0));
    FIELDPUT(5, Value(std::string(static_cast<std::size_t>(100 * i), 'q')));
  }
  DBCLOSEALL();
  const std::string dbf = dir.read("seed.dbf"), dbt = dir.read("seed.dbt");
  // The fixed seed draws the same numbers on every run, so a failing round can be repeated.
  std::mt19937 rng(12345);
  int opened = 0, refused = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string a = dbf, m = dbt;
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) {
      std::string& target = rng() % 4 == 0 ? m : a;
      // Half the hits are confined to the first 64 bytes, the 32-byte header and the first field
      // descriptor, where damage matters most to the open.
      std::size_t at = rng() % std::min<std::size_t>(target.size(), rng() % 2 ? 64 : target.size());
      target[at] = static_cast<char>(rng() % 4 == 0 ? 0xFF : rng());
    }
    // Cutting comes after the flips, since it may leave nothing and a modulo by an empty size is
    // undefined.
    if (rng() % 8 == 0) a.resize(rng() % a.size());
    if (rng() % 8 == 0) m.resize(rng() % m.size());
    dir.write("t.dbf", a);
    dir.write("t.dbt", m);
    dbtest::DefaultAnswers answers;
    if (!DBUSEAREA(true, std::nullopt, dir / "t")) {
      ++refused;
      // "t.db" matches both t.dbf and t.dbt, as either may be at fault.
      EXPECT_NE(answers.last.description.find("t.db"), std::string::npos) << answers.last.description;
      EXPECT_EQ(dir.read("t.dbf"), a);
      continue;
    }
    ++opened;
    try {
      for (DBGOTOP(); !DBEOF(); DBSKIP())
        for (int f = 1; f <= FCOUNT(); ++f) FIELDGET(f);
      DBGOBOTTOM();
      DBSKIP(-2);
    } catch (const RuntimeError& e) {
      EXPECT_NE(std::string(e.what()).find("t.db"), std::string::npos) << e.what();
    }
    DBCLOSEALL();
  }
  // Both outcomes must be common, or one branch above would go almost untested.
  EXPECT_GT(opened, 100);
  EXPECT_GT(refused, 100);
}
