// The records a unit of writes keeps locked until it ends: the task's own unlocks inside the
// unit (of one record, of all, an append's) and a close of the table let go of every other
// lock, never of those; another open file description (another workstation) finds them held
// until the last open unit ends; another area of this thread that asks for one is handed it.
// A unit that writes under the table's file lock, or with the table open alone, keeps that
// whole hold the same way, and this thread's own later locks, appends and opens take it over.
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

// A table t of five records in dir, and another workstation's view of its lock bytes: a
// description of its own (-1 when it cannot be had).
int tableOfFive(dbtest::TempDir& dir) {
  if (!DBCREATE(dir / "t", std::vector<FieldSpec>{{"CODE", 'C', 8, 0}}) ||
      !DBUSEAREA(true, std::nullopt, dir / "t", "T", false))
    return -1;
  for (int i = 0; i < 5; ++i) DBAPPEND();
  DBCLOSEALL();
  return ::open((dir / "t.dbf").c_str(), O_RDWR);
}

TEST(UnitLocks, WhatAUnitWroteStaysLockedThroughUnlocksAndACloseUntilTheUnitsEnd) {
  dbtest::TempDir dir;
  const int other = tableOfFive(dir);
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

TEST(UnitLocks, AWholeTableAUnitWroteUnderItsFileLockOrAloneStaysHeldAndPassesToTheTasksOwnAreas) {
  dbtest::TempDir dir;
  const int other = tableOfFive(dir);
  ASSERT_GE(other, 0);
  const auto held = [&](long r) { return ofdHeldByOthers(other, kRecordLockBase + static_cast<std::uint64_t>(r)); };
  // Another workstation's shared open: refused while the table is had alone.
  const auto openRefused = [&] {
    if (!ofdTryLock(other, kOpenLock, 1, false)) return true;
    ofdUnlock(other, kOpenLock, 1);
    return false;
  };
  const auto writeUnderFileLock = [] {
    ASSERT_TRUE(FLOCK());
    DBGOTO(2);
    Workspace::current().currentArea().keepLockForUnit();
    DBUNLOCK();
  };

  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "A", true));
  writeUnderFileLock();  // outside a unit: nothing is kept
  EXPECT_FALSE(held(2));

  unitLocksBegin();
  writeUnderFileLock();
  for (long r : {1L, 2L, 5L, 6L, 1000L}) EXPECT_TRUE(held(r)) << r << ": the whole table, past its records";
  // A second area of this thread: its record lock, append and file lock take the hold over,
  // and its unlock and close keep it.
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "B", true));
  EXPECT_TRUE(DBRLOCK(3));
  DBUNLOCK();
  EXPECT_TRUE(DBAPPEND());
  DBUNLOCK();
  DBCLOSEAREA();
  for (long r : {1L, 3L, 6L, 7L}) EXPECT_TRUE(held(r)) << r;
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "C", true));
  EXPECT_TRUE(FLOCK());
  DBUNLOCK();
  DBCLOSEAREA();
  DBSELECTAREA("A");
  DBCLOSEAREA();
  EXPECT_TRUE(held(4));
  unitLocksEnd();
  for (long r : {1L, 4L, 1000L}) EXPECT_FALSE(held(r)) << r;

  // Had alone in a unit: the close keeps every other open out; this thread's shared open then
  // turns the hold into every record and the file lock, its lock and append take them over,
  // and its open alone takes the table back whole.
  unitLocksBegin();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "A", false));
  DBGOTO(1);
  Workspace::current().currentArea().keepLockForUnit();
  DBCLOSEAREA();
  EXPECT_TRUE(openRefused());
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "B", true));
  EXPECT_FALSE(openRefused());
  EXPECT_TRUE(held(1));
  EXPECT_TRUE(DBRLOCK(1));
  EXPECT_TRUE(DBAPPEND());
  DBUNLOCK();
  DBCLOSEAREA();
  EXPECT_TRUE(held(2));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "C", false));
  DBCLOSEAREA();
  EXPECT_TRUE(openRefused()) << "the open alone keeps the hold in turn";
  unitLocksEnd();
  EXPECT_FALSE(openRefused());
  EXPECT_FALSE(held(1));
  ::close(other);
}

}  // namespace
