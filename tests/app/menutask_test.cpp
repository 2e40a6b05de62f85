#include <gtest/gtest.h>

#include <string>

#include "app/shell/menutask.h"
#include "apptestdir.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/time/dates.h"
#include "proclib/table/install.h"

namespace db = platform::db;
using platform::Value;

namespace {

TEST(MenuTask, BracketSetsTheClosingFlagAndTheWaitCursor) {
  platform::gui::harness::ensureApplication();
  EXPECT_FALSE(dorvanw::shell::MENUTILT()) << "the task may start";
  EXPECT_FALSE(platform::pub<bool>("kilephet"));
  EXPECT_TRUE(platform::gui::busyCursorShown()) << "the task works from its start";
  dorvanw::shell::MENUIR();
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  EXPECT_FALSE(platform::gui::busyCursorShown());
}

TEST(MenuTask, EventLogRowAndTheCallersAreaKept) {
  apptest::FastOpens fast;
  apptest::TempDir t;
  apptest::eventLogDirectory(t);
  db::DBSELECTAREA(3);
  ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, t.path() + "other.dbf", "OTHER", true));

  dorvanw::shell::ESEMIR("  Belépés a rendszerbe  ", "A");
  EXPECT_EQ(db::SELECT(), 3) << "the caller's area is selected again";
  EXPECT_EQ(db::SELECT("ESEMENY"), 0) << "opened for the row, closed after it";
  db::DBCLOSEALL();

  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, t.path() + "esemeny.dbf", "E", true, true));
  ASSERT_EQ(db::LASTREC(), 1);
  db::DBGOTOP();
  std::string text = db::fieldGetByName("ESZOV").text();
  text.erase(text.find_last_not_of(' ') + 1);
  EXPECT_EQ(text, "Belépés a rendszerbe") << "trimmed before it is stored";
  EXPECT_EQ(db::fieldGetByName("EKIT").text(), "A    ");
  EXPECT_EQ(db::fieldGetByName("EORA").text().size(), 8u);
  EXPECT_EQ(db::fieldGetByName("EORA").text()[2], ':');
  EXPECT_TRUE(db::fieldGetByName("EDATUM").date() == platform::DATE());
  db::DBCLOSEALL();
}

}  // namespace
