// The records a unit of writes keeps locked until it ends: the task's own unlocks inside the
// unit (of one record, of all, an append's) and a close of the table let go of every other
// lock, never of those; another open file description (another workstation) finds them held
// until the last open unit ends; another area of this thread that asks for one is handed it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbtest.h"
#include "platform/db/ofdlock.h"
#include "platform/db/workspace.h"

using namespace platform;
using namespace platform::db;

namespace {

TEST(UnitLocks, WhatAUnitWroteStaysLockedThroughUnlocksAndACloseUntilTheUnitsEnd) {
  dbtest::TempDir dir;
  ASSERT_TRUE(DBCREATE(dir / "t", std::vector<FieldSpec>{{"CODE", 'C', 8, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "T", false));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(DBAPPEND());
  DBCLOSEALL();
  // Another workstation's view of the lock bytes: a description of its own.
  const int other = ::open((dir / "t.dbf").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  const auto held = [&](long r) { return ofdHeldByOthers(other, kRecordLockBase + static_cast<std::uint64_t>(r)); };
  const auto keep = [](long r) {
    ASSERT_TRUE(DBRLOCK(r));
    DBGOTO(r);
    Workspace::current().currentArea().keepLockForUnit();
  };

  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "A", true));
  keep(1);  // outside a unit: nothing is kept
  DBUNLOCK();
  EXPECT_FALSE(held(1));

  unitLocksBegin();
  keep(1);
  ASSERT_TRUE(DBRLOCK(2));  // locked, not written
  DBUNLOCK();
  EXPECT_TRUE(held(1));
  EXPECT_FALSE(held(2));
  keep(3);
  DBRUNLOCK(3);
  EXPECT_TRUE(held(3));
  ASSERT_TRUE(DBAPPEND());  // the append's unlock of the others
  EXPECT_TRUE(held(1));
  EXPECT_TRUE(held(3));
  EXPECT_TRUE(DBRLOCKLIST().size() == 1u) << "the task holds only the appended record";
  // A unit within: the records stay until the outer one ends too.
  unitLocksBegin();
  unitLocksEnd();
  EXPECT_TRUE(held(1));

  // The table opened a second time in this thread: asked for there, a kept record is handed
  // over (and let go by that area's unlock, the unit having written it through the other).
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "B", true));
  EXPECT_TRUE(DBRLOCK(1));
  DBUNLOCK();
  EXPECT_FALSE(held(1));
  DBCLOSEAREA();

  // Closed, the table keeps the unit's records locked (and only those).
  DBSELECTAREA("A");
  DBUNLOCK();
  DBCLOSEAREA();
  EXPECT_TRUE(held(3));
  EXPECT_FALSE(held(6));
  unitLocksEnd();
  EXPECT_FALSE(held(3));
  ::close(other);
}

}  // namespace
