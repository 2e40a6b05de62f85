/*
 * Checks the main menu's texts and the bracket that runs around a menu task. The first test reads
 * the delivered menu file and looks up the menu paths that messages quote. The others work on
 * state the whole process shares: the public closing flag, the wait cursor and the open work
 * areas. For the event log, a row is written through the shell and then read back from the table
 * itself.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/menuhint.h"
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

// Every menu item a message sends the user to is a caption of the delivered main menu: a
// top-level menu and one of its items ("~" marks only the accelerator).
TEST(MenuTask, EveryMenuItemNamedByAMessageExists) {
  std::ifstream in(std::string(DORVAN_DATA_DIR) + "/menufile.txt");
  ASSERT_TRUE(in.good());
  std::vector<std::pair<std::string, std::string>> rows;  // code, caption without "~"
  for (std::string line; std::getline(in, line);) {
    // Lines of other kinds are passed over; the prefix is 4 characters, so the code starts at
    // offset 4.
    if (line.rfind("ROW|", 0) != 0) continue;
    std::stringstream fields(line.substr(4));
    std::string code, caption;
    std::getline(fields, code, '|');
    std::getline(fields, caption, '|');
    std::erase(caption, '~');
    rows.emplace_back(code, caption);
  }
  // The list is kept by hand: a new menu path is checked once it is added here.
  for (const char* path : {dorvanw::kMenuCalendar, dorvanw::kMenuFeeTypes, dorvanw::kMenuGroups,
                           dorvanw::kMenuMenus, dorvanw::kMenuTakeOver, dorvanw::kMenuPaymentModes,
                           dorvanw::kMenuAddressees, dorvanw::kMenuCompany, dorvanw::kMenuBankData,
                           dorvanw::kMenuBackup}) {
    SCOPED_TRACE(path);
    const std::string p = path;
    const auto cut = p.find(" / ");
    ASSERT_NE(cut, std::string::npos);
    const std::string top = p.substr(0, cut), item = p.substr(cut + 3);
    // A menu has a one-character code and its items two, the first being the menu's: an item "31"
    // belongs to menu "3". The item must sit under the menu named, not just exist somewhere.
    bool found = false;
    for (const auto& [code, caption] : rows)
      if (code.size() == 1 && caption == top)
        for (const auto& [sub, subCaption] : rows)
          found = found || (sub.size() == 2 && sub[0] == code[0] && subCaption == item);
    EXPECT_TRUE(found);
  }
}

TEST(MenuTask, BracketSetsTheClosingFlagAndTheWaitCursor) {
  platform::gui::harness::ensureApplication();
  // The pair must be called in this order: the first clears the flag and shows the wait cursor,
  // the second sets the flag and takes the cursor away.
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
  // A table is opened in area 3 beforehand, so that a log write which lost the caller's selection
  // would be noticed.
  db::DBSELECTAREA(3);
  ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, t.path() + "other.dbf", "OTHER", true));

  dorvanw::shell::ESEMIR("  Belépés a rendszerbe  ", "A");
  EXPECT_EQ(db::SELECT(), 3) << "the caller's area is selected again";
  EXPECT_EQ(db::SELECT("ESEMENY"), 0) << "opened for the row, closed after it";
  db::DBCLOSEALL();

  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, t.path() + "esemeny.dbf", "E", true, true));
  // One call leaves exactly one row.
  ASSERT_EQ(db::LASTREC(), 1);
  db::DBGOTOP();
  std::string text = db::fieldGetByName("ESZOV").text();
  // The field comes back padded, so its trailing blanks are cut here; leading ones are kept and
  // would fail the comparison.
  text.erase(text.find_last_not_of(' ') + 1);
  EXPECT_EQ(text, "Belépés a rendszerbe") << "trimmed before it is stored";
  EXPECT_EQ(db::fieldGetByName("EKIT").text(), "A    ");
  // The time is stored as 8 characters with a colon after the hour.
  EXPECT_EQ(db::fieldGetByName("EORA").text().size(), 8u);
  EXPECT_EQ(db::fieldGetByName("EORA").text()[2], ':');
  EXPECT_TRUE(db::fieldGetByName("EDATUM").date() == platform::DATE());
  db::DBCLOSEALL();
}

}  // namespace
