// The modes of what the program makes in a folder a group shares (2770), under the umask most
// desktops have (022): every work folder is this user's alone (0700), whatever the share's
// mode, so another member can neither watch nor enter it; the files every member must write
// (the journal, the register of holders, a backup archive) take the share's mode and group.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/journal/journalfile.h"
#include "app/upkeep/backup.h"
#include "app/upkeep/restore.h"
#include "appdata.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/gui/harness.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/testdir.h"
#include "proclib/table/ntxell.h"

namespace fs = std::filesystem;
namespace upkeep = dorvanw::upkeep;
namespace journal = dorvanw::journal;
using platform::Value;

namespace {

// The group the shared folders get: another one than the user's own where the test may
// give it (root), so that a file taking the user's group shows.
gid_t shareGroup() { return ::geteuid() == 0 ? 65534 : ::getegid(); }

class ShareModes : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    d.backupSettings();
    d.person("00001", "Kiss Anna", "001");
    fs::create_directories(ment());
    for (const std::string& dir : {d.data(), ment()}) share(dir);
  }
  void TearDown() override {
    platform::db::DBCLOSEALL();
    platform::sys::heldFolderHook() = nullptr;
  }
  std::string ment() const { return d.ment(); }
  static void share(const std::string& dir) {
    ASSERT_EQ(::chown(dir.c_str(), static_cast<uid_t>(-1), shareGroup()), 0) << dir;
    ASSERT_EQ(::chmod(dir.c_str(), 02770), 0) << dir;
  }
  // "" when file has the share's mode and group, else what it has.
  static std::string shareMode(const std::string& file) {
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0) return file + " is missing";
    if ((st.st_mode & 0777) == 0660 && st.st_gid == shareGroup()) return {};
    return file + " has mode " + std::to_string(st.st_mode & 0777) + " (octal " +
           [&] {
             char o[8];
             std::snprintf(o, sizeof o, "%o", static_cast<unsigned>(st.st_mode & 0777));
             return std::string(o);
           }() +
           "), group " + std::to_string(st.st_gid);
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
};

TEST_F(ShareModes, UnderUmask022WorkFoldersArePrivateAndSharedFilesTakeTheSharesModeAndGroup) {
  testutil::UmaskGuard umask(022);
  // Every work folder, at every point it is held: its mode then.
  std::map<std::string, unsigned> seen;
  platform::sys::heldFolderHook() = [&](const std::string& shown) {
    std::string name = shown;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) seen[fs::path(name).filename().string()] |= st.st_mode & 0777;
  };
  fs::remove(d.data() + "terheles.jnl");
  const auto made = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1200");
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(shareMode(made.archive), "");
  const auto back = upkeep::visszatolt(made.archive);
  EXPECT_EQ(back.eredmeny, upkeep::Toltes::Kesz) << back.szoveg;
  platform::db::DBCLOSEALL();
  fs::remove(d.data() + "atorzs1.ntx");
  kerno::NTXELL(false, false);
  platform::db::DBCLOSEALL();
  platform::sys::heldFolderHook() = nullptr;

  for (const std::string& kind : {std::string(".") + upkeep::kArchivumMunka + "-", std::string(".visszatoltes-"),
                                 std::string(".indexgen-")}) {
    bool met = false;
    for (const auto& [name, mode] : seen)
      if (name.rfind(kind, 0) == 0) {
        met = true;
        EXPECT_EQ(mode & 077, 0u) << name << " mode " << std::oct << mode;
      }
    EXPECT_TRUE(met) << kind;
  }

  // The journal made anew, and the register of holders of a folder whose table is opened
  // for the first time.
  const int fd = journal::openJournal(true);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(shareMode(journal::journalFile()), "");
  const std::string other = d.base() + "masik/";
  fs::create_directory(other);
  share(other);
  fs::copy_file(d.data() + "atorzs.dbf", other + "atorzs.dbf");
  // A folder of the program's (as the lists' folder is).
  const Value lists = platform::memvarGet("pub_listaut").value_or(Value(""));
  platform::setPub("pub_listaut", Value(other));
  ASSERT_TRUE(platform::db::DBUSEAREA(true, std::nullopt, other + "atorzs.dbf", "MASIK", true));
  platform::db::DBCLOSEAREA();
  platform::setPub("pub_listaut", lists);
  EXPECT_EQ(shareMode(other + platform::db::kHolderRegister), "");
}

}  // namespace
