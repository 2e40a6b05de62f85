// A replacement left in the data folder that is not the clerk's own work: another member of the
// share's group plants a work folder with a lock nobody holds and a list. The start takes a
// left unit up only when the work folder and its list are this user's and nobody else may
// write them, and every name of its list is a plain name of the data folder or of the work
// folder; anything else stays where it stands, untouched, and the start tells it by name and
// does not go on.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/upkeep/replacement.h"
#include "appdata.h"
#include "proclib/table/replacement.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ofdlock.h"
#include "platform/gui/harness.h"
#include "platform/sys/digest.h"
#include "readfault.h"
#include "swappedfolder.h"
#include "toldwords.h"

namespace fs = std::filesystem;
namespace upkeep = dorvanw::upkeep;
using platform::Value;

namespace {

class LeftWork : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    platform::setPub("pub_rendsz", Value("DorvanW"));
  }
  void TearDown() override { platform::db::DBCLOSEALL(); }

  static void put(const std::string& file, const std::string& bytes, mode_t mode) {
    std::ofstream(file, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file;
  }

  apptest::DataDir d;
};

TEST_F(LeftWork, ALeftReplacementIsTakenUpOnlyWhenItIsThisUsersOwnAndNamesOnlyPlainNames) {
  const testswap::OwnFolder own(d.base() + "anna/");
  const std::string member = "a member's own bytes\n";
  const std::string digest = platform::sys::sha256Hex(member);
  struct Case {
    const char* what;
    mode_t folderMode, listMode;
    bool otherOwner;
    // The list's one move: the target in the data folder, the new file and the old file's
    // second name in the work folder.
    std::string line;
    bool takenUp;
  };
  const std::string size = std::to_string(member.size());
  const std::string key = "-----BEGIN PRIVATE KEY-----\n";  // her id_rsa, as the member may know it
  const std::string keyDigest = platform::sys::sha256Hex(key);
  const Case cases[] = {
      {"an old file's second name through a linked folder (a file of hers moved out)", 0700, 0600, false,
       "L\tzz1.dbf\tnincs\tl/jegyzet.txt\t1\t0\tx", false},
      {"an old file's second name through a linked folder (a file of his linked in)", 0700, 0600, false,
       "L\tzz2.txt\tuj\tl/.bash_aliases\t1\t" + size + "\t" + digest, false},
      {"a new file through a linked folder", 0700, 0600, false, "L\tzz3.dbf\tl/id_rsa\tregi-0\t0\t" + std::to_string(key.size()) + "\t" + keyDigest, false},
      {"a work folder the group may write", 02770, 0600, false, "L\tzz1.dbf\tnincs\tregi-0\t1\t0\tx", false},
      {"a list the group may write", 0700, 0660, false, "L\tzz1.dbf\tnincs\tregi-0\t1\t0\tx", false},
      {"another user's work folder", 02770, 0660, true, "L\tzz1.dbf\tnincs\tregi-0\t1\t0\tx", false},
      {"the user's own, with plain names", 0700, 0600, false, "L\tzz1.dbf\tnincs\tregi-0\t1\t0\tx", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherOwner && ::geteuid() != 0) continue;  // only root can give a folder away
    const std::string work = d.data() + ".visszatoltes-EVIL01/";
    fs::create_directory(work);
    put(work + ".zar", "", 0600);
    put(work + "regi-0", "the old file\n", 0600);
    put(work + "uj", member, 0666);
    put(d.data() + "zz2.txt", member, 0666);
    fs::create_directory_symlink(own.path(), work + "l");
    put(work + "lista", "CSERE2\tvisszatoltes\n" + c.line + "\nVEGE\n", c.listMode);
    ASSERT_EQ(::chmod(work.c_str(), c.folderMode), 0);
    if (c.otherOwner) {
      for (const char* f : {".zar", "regi-0", "uj", "lista"}) ASSERT_EQ(::chown((work + f).c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chown(work.c_str(), 65534, 65534), 0);
    }

    const upkeep::Rendrakas start = upkeep::felbeszakadtMunkak();
    EXPECT_EQ(own.missing(), "");
    EXPECT_FALSE(fs::exists(own.path() + ".bash_aliases"));
    EXPECT_FALSE(fs::exists(d.data() + "zz3.dbf"));
    ASSERT_EQ(start.uzenetek.size(), 1u);
    const std::string& told = start.uzenetek[0];
    if (c.takenUp) {
      EXPECT_FALSE(start.varakozik);
      EXPECT_EQ(told, "A félbeszakadt visszatöltést visszavontam, a korábbi fájlok maradtak.");
      EXPECT_TRUE(fs::exists(d.data() + "zz1.dbf"));
      EXPECT_FALSE(fs::exists(work));
    } else {
      EXPECT_TRUE(start.varakozik);
      EXPECT_EQ(told.rfind("A félbeszakadt visszatöltést a program nem veszi át: " + work, 0), 0u) << told;
      EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
      EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
      // Left where it stands: the folder, its list and its files as they were.
      EXPECT_FALSE(fs::exists(d.data() + "zz1.dbf"));
      EXPECT_TRUE(fs::exists(work + "lista"));
      EXPECT_TRUE(fs::exists(work + "regi-0"));
      EXPECT_TRUE(fs::exists(work + "uj"));
      EXPECT_TRUE(fs::exists(d.data() + "zz2.txt"));
    }
    fs::remove_all(work);
    fs::remove(d.data() + "zz1.dbf");
    fs::remove(d.data() + "zz2.txt");
  }
}

// The work folders of that kind in the folder.
std::vector<std::string> workFolders(const std::string& dir, const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("." + kind + "-", 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

// A start that judges the work folders while another process makes one (its lock file made,
// not yet locked) never takes that one for left work: the folder's lock is held from the moment
// anyone can see it. A lock's making a kill broke off is judged by the making's own lock, never
// by the folder's age.
TEST_F(LeftWork, AWorkFolderBeingMadeIsNeverTakenForLeftWork) {
  int judged = 0;
  kerno::MunkaMappa::zarElott() = [&] {
    if (judged++ == 0) kerno::munkaMappakTorlese(d.data(), {"atvetel"});
  };
  {
    const upkeep::MunkaMappa making(d.data(), "atvetel");
    kerno::MunkaMappa::zarElott() = nullptr;
    ASSERT_EQ(making.hiba(), "");
    kerno::munkaMappakTorlese(d.data(), {"atvetel"});
    const auto folders = workFolders(d.data(), "atvetel");
    ASSERT_EQ(folders.size(), 1u) << "the maker's folder was taken for left work";
    std::ofstream(making.ut() + "atorzs.dbf") << "a task's copy";
    EXPECT_TRUE(fs::exists(d.data() + folders[0] + "/atorzs.dbf"));
  }
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "a making holds its lock file" : "a kill left the lock file's making");
    const std::string work = d.data() + ".atvetel-LEFT01/";
    fs::create_directory(work);
    ASSERT_EQ(::chmod(work.c_str(), 0700), 0);
    put(work + ".zar.uj", "", 0600);
    const int fd = held ? ::open((work + ".zar.uj").c_str(), O_RDWR) : -1;
    if (held) {
      ASSERT_TRUE(platform::db::ofdTryLock(fd, 0, 1, true));
    }
    kerno::munkaMappakTorlese(d.data(), {"atvetel"});
    EXPECT_EQ(fs::exists(work), held);
    if (fd >= 0) ::close(fd);
    fs::remove_all(work);
  }
}

// A folder whose names cannot be listed hides no left work: the start's search stops, told
// with the folder, and takes nothing up.
TEST_F(LeftWork, AFolderThatCannotBeListedStopsTheStartTold) {
  const auto before = d.files();
  upkeep::Rendrakas start;
  {
    testfault::ReadFault fault(d.data(), EIO);
    start = upkeep::felbeszakadtMunkak({d.data()});
  }
  EXPECT_TRUE(start.varakozik);
  ASSERT_EQ(start.uzenetek.size(), 1u);
  const std::string& told = start.uzenetek[0];
  EXPECT_EQ(told.rfind("A mappa tartalma nem olvasható", 0), 0u) << told;
  EXPECT_NE(told.find(d.data()), std::string::npos) << told;
  EXPECT_NE(told.find("A program nem indult el"), std::string::npos) << told;
  EXPECT_TRUE(d.files() == before);
}

}  // namespace
