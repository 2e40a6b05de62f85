// The work folders of a backup, a restore and the start's index build, in folders another
// member of the group writes: the folder swapped for a link to the clerk's own folder at any
// point between its making and its removal never costs that folder a file; a backup folder or
// exchange folder that is itself a link is refused, naming it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/shell/eventlog.h"
#include "app/shell/storage.h"
#include "app/upkeep/backup.h"
#include "app/upkeep/gulard.h"
#include "app/upkeep/restore.h"
#include "appdata.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/sys/heldfolder.h"
#include "proclib/table/ntxell.h"
#include "swappedfolder.h"

namespace fs = std::filesystem;
namespace upkeep = dorvanw::upkeep;
using platform::Value;

namespace {

class SwappedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    d.backupSettings();
    d.site("01", "Fő utca");
    d.group("001", "Napközi", "01");
    d.person("00001", "Kiss Anna", "001");
    d.invoice("00001", 1200, 2, 1);
    fs::create_directories(ment());
  }
  void TearDown() override { platform::db::DBCLOSEALL(); }
  std::string ment() const { return d.ment(); }

  // The task with the work folders whose names hold `kind` swapped at each of their points.
  void everyPoint(const std::string& kind, const std::function<void()>& task) {
    const testswap::OwnFolder own(d.base() + "anna/");
    testswap::atEveryPoint(own, task, kind, 8, [](int) { platform::db::DBCLOSEALL(); });
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
};

TEST_F(SwappedFolder, ABackupsCopiesAndArchiveFoldersKeepEveryFileOfTheLinkedFolder) {
  int n = 0;
  const auto backup = [&] { (void)upkeep::mentesKeszit(ment(), "DorvanW_2024010" + std::to_string(n++ % 10)); };
  everyPoint("/.mentes-", backup);
  everyPoint(std::string("/.") + upkeep::kArchivumMunka + "-", backup);  // the archive's, beside the backups
}

TEST_F(SwappedFolder, ARestoresFolderKeepsEveryFileOfTheLinkedFolder) {
  const auto made = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1200");
  ASSERT_TRUE(made.ok) << made.error;
  everyPoint("/.visszatoltes-", [&] { (void)upkeep::visszatolt(made.archive); });
}

TEST_F(SwappedFolder, TheStartsIndexBuildKeepsEveryFileOfTheLinkedFolder) {
  kerno::NTXELL(false, false);
  everyPoint("/.indexgen-", [&] {
    fs::remove(d.data() + "atorzs1.ntx");
    kerno::NTXELL(false, false);
  });
}

// The data folder itself swapped for a link to the clerk's folder at any point of a task's
// work folder: the task's files go into the data folder it began in, or nowhere (it stops,
// saying so), never into the folder the link names.
TEST_F(SwappedFolder, TheDataFolderSwappedForALinkAtAnyPointOfATaskGetsTheLinkedFolderNoFile) {
  const testswap::OwnFolder own(d.base() + "anna/");
  const std::string data = d.data();
  const auto made = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1200");
  ASSERT_TRUE(made.ok) << made.error;
  std::string told;
  const auto check = [&](int at, bool swapped) {
    platform::db::DBCLOSEALL();
    if (swapped && !told.empty()) {
      EXPECT_NE(told.find(data.substr(0, data.size() - 1)), std::string::npos) << at << ": " << told;
    }
  };
  {
    SCOPED_TRACE("the restore");
    testswap::folderAtEveryPoint(
        own, data,
        [&] {
          const auto r = upkeep::visszatolt(made.archive);
          told = r.eredmeny == upkeep::Toltes::Kesz ? std::string() : r.szoveg;
        },
        "/.visszatoltes-", 10, check);
  }
  {
    SCOPED_TRACE("the start's index build");
    kerno::NTXELL(false, false);
    told.clear();
    testswap::folderAtEveryPoint(
        own, data,
        [&] {
          fs::remove(data + "atorzs1.ntx");
          try {
            kerno::NTXELL(false, false);
          } catch (const std::exception&) {
          }
          platform::db::DBCLOSEALL();
        },
        "/.indexgen-", 8, check);
  }
  {
    SCOPED_TRACE("the pack");
    // Each run packs the same table, a record deleted.
    fs::copy_file(data + "atorzs.dbf", d.base() + "atorzs.dbf", fs::copy_options::overwrite_existing);
    testswap::folderAtEveryPoint(
        own, data,
        [&] {
          fs::copy_file(d.base() + "atorzs.dbf", data + "atorzs.dbf", fs::copy_options::overwrite_existing);
          try {
            ASSERT_TRUE(platform::db::DBUSEAREA(true, std::nullopt, data + "atorzs.dbf", "PACKED", false));
            platform::db::DBGOTOP();
            platform::db::DBDELETE();
            platform::db::DBPACK();
          } catch (const std::exception&) {
          }
          platform::db::DBCLOSEALL();
        },
        "/.pack-", 8, check);
  }
}

// A data folder whose name is a link (the folder renamed away by another member, a link to
// the clerk's folder in its place) stops the start, naming it, before anything is written:
// no new database is made behind the link.
TEST(StartOverALinkedDataFolder, IsRefusedNamingItAndWritesNothingBehindIt) {
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  apptest::TempDir t;
  const testswap::OwnFolder own(t.path() + "anna/");
  fs::create_directory_symlink(own.path(), t.path() + "adat");
  try {
    dorvanw::shell::runStorageSteps(t.path());
    ADD_FAILURE() << "the start went on through the link";
  } catch (const dorvanw::shell::StartupError& e) {
    const std::string told = e.what();
    EXPECT_NE(told.find(t.path() + "adat"), std::string::npos) << told;
    EXPECT_NE(told.find("hivatkozás (link)"), std::string::npos) << told;
  }
  platform::db::DBCLOSEALL();
  EXPECT_EQ(own.missing(), "");
  EXPECT_EQ(own.added(), "");
}

// The start holds the data folder to the program's end: with its name given to a link to
// a copy of the tables in the clerk's own folder afterwards, the program's end logs its exit
// into the folder the start found, and a backup takes that folder's tables; nothing behind
// the link is opened.
TEST(StartOverALinkedDataFolder, AfterTheStartTheTasksGoOnInTheFolderItHeldWhateverItsNameLeadsToNow) {
  platform::gui::harness::ensureApplication();
  apptest::Boxes boxes;
  apptest::TempDir t;
  (void)dorvanw::shell::runStorageSteps(t.path());
  struct Ended {
    ~Ended() {
      dorvanw::shell::releaseSecondWorkstationMark();
      platform::sys::releaseHeldForTheRun();
    }
  } ended;
  platform::db::DBCLOSEALL();
  const std::string data = t.path() + "adat";
  const auto logged = [](const std::string& folder) {
    EXPECT_TRUE(platform::db::DBUSEAREA(true, std::nullopt, folder + "/esemeny.dbf", "NAPLO", true, true));
    const long n = platform::db::LASTREC();
    platform::db::DBCLOSEAREA();
    return n;
  };
  const long before = logged(data);
  fs::copy(data, t.path() + "anna", fs::copy_options::recursive);
  fs::rename(data, data + ".elvitt");
  fs::create_directory_symlink(t.path() + "anna", data);
  {
    testswap::Watch watch(t.path() + "anna/");
    ASSERT_TRUE(watch.ok());
    EXPECT_TRUE(dorvanw::shell::EESEMIR(std::string("A"), std::string("KILÉPÉS")));
    platform::db::DBCLOSEALL();
    platform::setPub("pub_rendsz", Value("DorvanW"));
    platform::setPub("pub_gulardut", Value(""));
    const auto made = upkeep::mentesKeszit(t.path() + "ment/", "DorvanW_20240101_1200");
    EXPECT_TRUE(made.ok) << made.error;
    EXPECT_EQ(watch.touched(), "");
  }
  EXPECT_EQ(logged(data + ".elvitt"), before + 1);
  EXPECT_EQ(logged(t.path() + "anna"), before);
}

TEST_F(SwappedFolder, ABackupOrAnExchangeFolderThatIsALinkIsRefusedNamingIt) {
  const testswap::OwnFolder own(d.base() + "anna/");
  fs::remove_all(ment());
  fs::create_directory_symlink(own.path(), d.base() + "ment");
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1200");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(d.base() + "ment"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("hivatkozás (link)"), std::string::npos) << r.error;
  EXPECT_EQ(own.missing(), "");

  platform::setPub("pub_alaput", Value(d.base()));
  fs::create_directory_symlink(own.path(), d.base() + "ATADO");
  std::string why;
  EXPECT_EQ(upkeep::igenyAtadas(platform::Date(), &why), "");
  EXPECT_NE(why.find(d.base() + "ATADO"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(own.path() + "IGTORZS.DBF"));
  EXPECT_EQ(own.missing(), "");
}

}  // namespace
