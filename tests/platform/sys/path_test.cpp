#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/path.h"
#include "testdir.h"

namespace path = platform::path;
using testutil::TempDir;

namespace {
// Restores the default drive map after each test.
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path::setDriveMap({{"C", "/"}, {"D", "/srv/dorvan/"}, {"G", "/mnt/gulard"}, {"\\\\server\\share", "/mnt/share/"}});
  }
  void TearDown() override { path::setDriveMap({}); }
};
}  // namespace

TEST_F(PathTest, NormalizeTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"C:\\ADAT\\", "/ADAT/"},
      {"c:\\adat\\menu.dbf", "/adat/menu.dbf"},
      {"C:", "/"},
      {"C:\\", "/"},
      {"D:\\X\\ADAT\\menu.dbf", "/srv/dorvan/X/ADAT/menu.dbf"},
      {"d:/X/ADAT/", "/srv/dorvan/X/ADAT/"},
      {"G:\\", "/mnt/gulard/"},
      {"G:ATADO", "/mnt/gulard/ATADO"},
      {"\\\\srv\\share\\a.dbf", "//srv/share/a.dbf"},          // not in the map
      {"\\\\server\\share\\a.dbf", "/mnt/share/a.dbf"},        // mapped
      {"\\\\SERVER\\Share\\dir\\a.dbf", "/mnt/share/dir/a.dbf"},  // UNC names ignore case
      {"\\\\server\\shared\\a.dbf", "//server/shared/a.dbf"},  // prefix only at a boundary
      {"work", "work"},
      {"..\\ATADO\\IGTORZS.DBF", "../ATADO/IGTORZS.DBF"},
      {"a\\\\b//c", "a/b/c"},
      {"/already/native/", "/already/native/"},
      {"X:\\nowhere\\f.txt", "X:/nowhere/f.txt"},  // unmapped letter
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(path::normalize(c.in), c.out) << c.in;
  EXPECT_TRUE(path::isUnmapped(path::normalize("X:\\nowhere\\")));
  EXPECT_TRUE(path::isUnmapped(path::normalize("\\\\srv\\share\\a.dbf")));
  EXPECT_FALSE(path::isUnmapped(path::normalize("D:\\a")));
}

TEST_F(PathTest, DefaultMapIsCRoot) {
  path::setDriveMap({});
  EXPECT_EQ(path::normalize("C:\\ADAT\\"), "/ADAT/");
  EXPECT_EQ(path::normalize("D:\\ADAT\\"), "D:/ADAT/");
  EXPECT_EQ(path::driveRoot('c'), "/");
  EXPECT_EQ(path::driveRoot('D'), "");
}

TEST_F(PathTest, AlaputDerivationAndBackToWindows) {
  // pub_alaput: "D:\X\ADAT\" -> "D:\X\"
  std::string ut = path::normalize("D:\\X\\ADAT\\");
  EXPECT_EQ(path::parentDir(ut), "/srv/dorvan/X/");
  EXPECT_EQ(path::toWindows(path::parentDir(ut)), "D:\\X\\");
  EXPECT_EQ(path::toWindows("/srv/dorvan/"), "D:\\");
  EXPECT_EQ(path::toWindows("/srv/dorvan"), "D:\\");
  EXPECT_EQ(path::toWindows("/home/u/a.txt"), "C:\\home\\u\\a.txt");
  EXPECT_EQ(path::toWindows("/mnt/share/x/"), "\\\\server\\share\\x\\");
  EXPECT_EQ(path::driveOf("/srv/dorvan/X/"), 'D');
  EXPECT_EQ(path::driveOf("/home"), 'C');
  EXPECT_EQ(path::driveOf("relative"), 0);
}

TEST_F(PathTest, DriveMapFromIni) {
  TempDir t;
  t.write("dorvanw.ini", "[General]\r\nC=/wrong/\r\n[Drives]\r\nD = " + t.path() +
                             "\r\n\\\\srv\\data=" + t.path() + "unc\r\n; comment\r\n[Other]\r\nE=/e/\r\n");
  ASSERT_TRUE(path::loadDriveMap(t / "dorvanw.ini"));
  EXPECT_EQ(path::driveRoot('C'), "/");
  EXPECT_EQ(path::driveRoot('D'), t.path());
  EXPECT_EQ(path::driveRoot('E'), "");
  EXPECT_EQ(path::normalize("\\\\SRV\\DATA\\a.dbf"), t.path() + "unc/a.dbf");
  EXPECT_FALSE(path::loadDriveMap(t / "missing.ini"));
}

TEST_F(PathTest, Helpers) {
  EXPECT_EQ(path::join("/a/b/", "c.dbf"), "/a/b/c.dbf");
  EXPECT_EQ(path::join("/a/b", "c.dbf"), "/a/b/c.dbf");
  EXPECT_EQ(path::join("", "c.dbf"), "c.dbf");
  EXPECT_EQ(path::join("a\\", "\\c"), "a/c");
  EXPECT_EQ(path::dirPart("a/b/c.dbf"), "a/b/");
  EXPECT_EQ(path::dirPart("a\\b\\"), "a/b/");
  EXPECT_EQ(path::dirPart("c.dbf"), "");
  EXPECT_EQ(path::parentDir("/x/adat/"), "/x/");
  EXPECT_EQ(path::parentDir("/x"), "/");
  EXPECT_EQ(path::parentDir("/"), "/");
  EXPECT_EQ(path::fileName("a/b/c.dbf"), "c.dbf");
  EXPECT_EQ(path::fileName("a/b/"), "");
  EXPECT_EQ(path::extension("a/b/c.dbf"), ".dbf");
  EXPECT_EQ(path::extension("a.b/c"), "");
  EXPECT_EQ(path::extension(".profile"), "");
  EXPECT_EQ(path::stem("a/MENU.DBF"), "MENU");
  EXPECT_EQ(path::replaceExtension("a/menu.dbf", "ntx"), "a/menu.ntx");
  EXPECT_EQ(path::replaceExtension("a/menu", ".ntx"), "a/menu.ntx");
  EXPECT_EQ(path::withSlash("/a"), "/a/");
  EXPECT_EQ(path::withSlash(""), "");
  EXPECT_TRUE(path::isAbsolute("/a"));
  EXPECT_TRUE(path::isAbsolute("C:\\a"));
  EXPECT_FALSE(path::isAbsolute("a/b"));
}

TEST_F(PathTest, Wildcards) {
  EXPECT_TRUE(path::wildMatch("*.*", "work"));
  EXPECT_TRUE(path::wildMatch("*.*", "menu.dbf"));
  EXPECT_TRUE(path::wildMatch("Wrk*.*", "wrkli0001.dbf"));
  EXPECT_TRUE(path::wildMatch("Wrk*.*", "WRK1"));
  EXPECT_TRUE(path::wildMatch("OTPM*.dbf", "otpm_2024.DBF"));
  EXPECT_FALSE(path::wildMatch("OTPM*.dbf", "otpm_2024.ntx"));
  EXPECT_TRUE(path::wildMatch("ejav??.dat", "EJAV01.dat"));
  EXPECT_FALSE(path::wildMatch("ejav??.dat", "EJAV1.dat"));
  EXPECT_TRUE(path::wildMatch("árvíz*", "ÁRVÍZTŰRŐ.txt"));
  EXPECT_TRUE(path::wildMatch("?rv?z.txt", "ÁRVÍZ.txt"));  // "?" is one character
  EXPECT_TRUE(path::equalsNoCase("TÜKÖRFÚRÓGÉP", "tükörfúrógép"));
  EXPECT_EQ(path::foldCase("ŐSZ Ű"), "ősz ű");
}

TEST_F(PathTest, PlainNamesOnlyNameAFileInTheirDirectory) {
  for (const char* ok : {"ATORZS1", "menu", "ntx.dbf", "árvíz", "a.b"}) EXPECT_TRUE(path::isPlainName(ok)) << ok;
  for (const char* bad : {"", "..", "../../zz", "..\\zz", "a/b", "a\\b", "/etc/x", "C:zz", "x..y", "*", "a?", "a\tb"})
    EXPECT_FALSE(path::isPlainName(bad)) << bad;
}

TEST_F(PathTest, ResolveCaseInsensitive) {
  TempDir t;
  t.mkdir("Adat/Sub");
  t.write("Adat/MENU.DBF", "m");
  t.write("Adat/Sub/Work.dbf", "w");
  t.write("Adat/Árvíz.txt", "a");
  EXPECT_EQ(path::resolve(t / "adat/menu.dbf"), t / "Adat/MENU.DBF");
  EXPECT_EQ(path::resolve(t / "ADAT\\SUB\\WORK.DBF"), t / "Adat/Sub/Work.dbf");
  EXPECT_EQ(path::resolve(t / "adat/"), t / "Adat/");
  EXPECT_EQ(path::resolve(t / "adat/ÁRVÍZ.TXT"), t / "Adat/Árvíz.txt");
  // Nothing matches the last component: resolved directory + the name as given.
  EXPECT_EQ(path::resolve(t / "adat/New.dbf"), t / "Adat/New.dbf");
  // Nothing matches at all.
  EXPECT_EQ(path::resolve(t / "nope/X/y.dbf"), t / "nope/X/y.dbf");
  // Relative names resolve against the current directory and stay relative.
  testutil::CwdGuard cwd(t / "Adat");
  EXPECT_EQ(path::resolve("menu.dbf"), "MENU.DBF");
  EXPECT_EQ(path::resolve("sub\\work.dbf"), "Sub/Work.dbf");
}

TEST_F(PathTest, ResolveTwoCandidates) {
  TempDir t;
  t.write("d/Menu.dbf", "1");
  t.write("d/MENU.dbf", "2");
  t.write("d/menu.DBF", "3");
  // The exact-case name wins.
  EXPECT_EQ(path::resolve(t / "d/Menu.dbf"), t / "d/Menu.dbf");
  EXPECT_EQ(path::resolve(t / "d/menu.DBF"), t / "d/menu.DBF");
  // Otherwise the first in byte order ("MENU.dbf" < "Menu.dbf" < "menu.DBF").
  EXPECT_EQ(path::resolve(t / "d/menu.dbf"), t / "d/MENU.dbf");
  EXPECT_EQ(path::resolve(t / "D/MENU.DBF"), t / "d/MENU.dbf");
}

namespace {
// The folder's times set back, so that a change made in it next shows whatever the clock's step.
void setFolderTimesBack(const std::string& folder) {
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
}
}  // namespace

// Listings kept for the opens of one task still see every file that comes or goes in the
// folder: one another workstation made or removed (the folder's times change; they are set
// back first so that the change shows whatever the clock's step), and a new file this
// program names.
TEST_F(PathTest, KeptListingsSeeFilesThatComeAndGo) {
  TempDir t;
  t.mkdir("Adat");
  t.write("Adat/menu.dbf", "m");
  const auto ageFolder = [folder = t / "Adat"] { setFolderTimesBack(folder); };
  path::KeptListings kept;
  ageFolder();
  EXPECT_EQ(path::resolve(t / "adat/MENU.DBF"), t / "Adat/menu.dbf");
  EXPECT_EQ(path::resolve(t / "adat/NEW.DBF"), t / "Adat/NEW.DBF");
  t.write("Adat/new.dbf", "n");
  EXPECT_EQ(path::resolve(t / "adat/NEW.DBF"), t / "Adat/new.dbf");
  ageFolder();
  EXPECT_EQ(path::resolve(t / "adat/MENU.DBF"), t / "Adat/menu.dbf");
  ASSERT_EQ(::unlink((t / "Adat/menu.dbf").c_str()), 0);
  EXPECT_EQ(path::resolve(t / "adat/MENU.DBF"), t / "Adat/MENU.DBF");
  EXPECT_EQ(path::storedName(t / "adat/Menu.dbf"), "");
  // Named for creation and made at once, within the folder's same clock step.
  EXPECT_EQ(path::resolve(t / "adat/WORK.NTX"), t / "Adat/WORK.NTX");
  const std::string made = path::forCreate(t / "adat/WORK.NTX");
  EXPECT_EQ(made, t / "Adat/work.ntx");
  t.write("Adat/work.ntx", "w");
  EXPECT_EQ(path::resolve(t / "adat/WORK.NTX"), made);
}

// Within one open a name spelled as the folder holds it is looked at on the disk, one look;
// one spelled in another case is answered by the folder's listing, read once, with a look
// at the name and one at the folder. What the folder holds is still what the answers follow
// (a change shows at the next name).
TEST_F(PathTest, KeptListingsAnswerOtherCasesWithoutListingTheFolderAgain) {
  TempDir t;
  t.mkdir("Adat");
  t.write("Adat/menu.dbf", "m");
  t.write("Adat/menu.ntx", "i");
  t.write("Adat/Menu.NTX", "j");
  const auto ageFolder = [folder = t / "Adat"] { setFolderTimesBack(folder); };
  path::KeptListings kept;
  ageFolder();
  EXPECT_EQ(path::resolve(t / "Adat/MENU.DBF"), t / "Adat/menu.dbf");  // listed here
  const struct {
    const char* asked;
    const char* found;
    std::uint64_t looks;
  } names[] = {{"Adat/MENU.DBF", "Adat/menu.dbf", 2}, {"Adat/menu.dbf", "Adat/menu.dbf", 1},
               {"Adat/menu.ntx", "Adat/menu.ntx", 1}, {"Adat/MENU.NTX", "Adat/Menu.NTX", 2},
               {"Adat/NONE.DBF", "Adat/NONE.DBF", 2}};
  for (const auto& n : names) {
    const std::uint64_t before = path::nameLooks();
    EXPECT_EQ(path::resolve(t / n.asked), t / n.found) << n.asked;
    EXPECT_EQ(path::nameLooks() - before, n.looks) << n.asked;
  }
  // A name to write that the folder holds as spelled: one look too.
  const std::uint64_t before = path::nameLooks();
  EXPECT_EQ(path::forCreate(t / "Adat/menu.ntx"), t / "Adat/menu.ntx");
  EXPECT_EQ(path::nameLooks() - before, 1u);
  t.write("Adat/MENU.NTX", "k");
  ageFolder();
  EXPECT_EQ(path::resolve(t / "Adat/MENU.NTX"), t / "Adat/MENU.NTX") << "made meanwhile, spelled so";
  ASSERT_EQ(::unlink((t / "Adat/menu.dbf").c_str()), 0);
  EXPECT_EQ(path::resolve(t / "Adat/menu.dbf"), t / "Adat/menu.dbf");
  EXPECT_EQ(path::storedName(t / "Adat/menu.dbf"), "") << "removed meanwhile";
}

// Outside any scope too, names looked for one after another in a folder whose names have
// not changed lately (a start's table check, a task's opens) read its listing once. What
// this program makes, renames or removes there through the file layer shows at the next
// name (the folder's times set back after each); a file made in another folder leaves this
// folder's listing standing; one made by another shows once the folder's stat tells it.
TEST_F(PathTest, ListingsServeTheNextNamesAndFollowWhatTheProgramMakesRenamesAndRemoves) {
  TempDir t;
  t.mkdir("Adat");
  t.mkdir("Work");
  for (const char* f : {"menu.dbf", "menu.ntx", "igenylo.dbf"}) t.write(std::string("Adat/") + f, "x");
  const std::string adat = t / "Adat";
  const auto listings = [] { return path::listingsRead(); };
  setFolderTimesBack(adat);  // its names changed long ago, whatever the clock's step
  std::uint64_t before = listings();
  EXPECT_EQ(path::resolve(t / "Adat/MENU.DBF"), t / "Adat/menu.dbf");
  EXPECT_EQ(path::resolve(t / "Adat/MENU.NTX"), t / "Adat/menu.ntx");
  EXPECT_EQ(path::resolve(t / "Adat/IGENYLO.DBF"), t / "Adat/igenylo.dbf");
  EXPECT_EQ(path::resolve(t / "Adat/NONE.DBF"), t / "Adat/NONE.DBF");
  EXPECT_EQ(listings() - before, 1u) << "one listing for the four names";

  int fd = -1;
  ASSERT_EQ(platform::sys::io::createFile(t / "Work/other.dbf", O_WRONLY | O_CREAT | O_EXCL, 0666, fd), 0);
  ::close(fd);
  before = listings();
  EXPECT_EQ(path::resolve(t / "Adat/MENU.DBF"), t / "Adat/menu.dbf");
  EXPECT_EQ(listings() - before, 0u) << "a file made in another folder";

  setFolderTimesBack(adat);
  EXPECT_EQ(path::resolve(t / "Adat/NEW.DBF"), t / "Adat/NEW.DBF");
  ASSERT_EQ(platform::sys::io::createFile(t / "Adat/new.dbf", O_WRONLY | O_CREAT | O_EXCL, 0666, fd), 0);
  ::close(fd);
  setFolderTimesBack(adat);
  EXPECT_EQ(path::resolve(t / "Adat/NEW.DBF"), t / "Adat/new.dbf") << "made";
  ASSERT_EQ(platform::sys::io::renameOnly(t / "Adat/new.dbf", t / "Adat/renamed.dbf"), 0);
  setFolderTimesBack(adat);
  EXPECT_EQ(path::resolve(t / "Adat/NEW.DBF"), t / "Adat/NEW.DBF") << "renamed away";
  EXPECT_EQ(path::resolve(t / "Adat/RENAMED.DBF"), t / "Adat/renamed.dbf") << "renamed in";
  ASSERT_EQ(platform::sys::io::removeFile(t / "Adat/renamed.dbf"), 0);
  setFolderTimesBack(adat);
  EXPECT_EQ(path::resolve(t / "Adat/RENAMED.DBF"), t / "Adat/RENAMED.DBF") << "removed";
  ASSERT_EQ(platform::sys::makeFolder(t / "Adat/Sub"), 0);
  setFolderTimesBack(adat);
  EXPECT_EQ(path::resolve(t / "Adat/SUB/"), t / "Adat/Sub/") << "a folder made";

  t.write("Adat/Masik.dbf", "m");  // another's: the folder's times tell it
  EXPECT_EQ(path::resolve(t / "Adat/MASIK.DBF"), t / "Adat/Masik.dbf");
}

// Past its first second a listing serves on only where the folder's names last changed well
// before a time the folder's own file system has given (a change time some look found
// there): a file server whose clock runs behind this workstation's, with whole-second
// times, could otherwise hide a name another workstation makes within the folder's second.
TEST_F(PathTest, AListingServesPastItsSecondOnlyByItsFileSystemsOwnClock) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct Case {
    const char* what;
    std::int64_t folderChanged;     // the folder's last change of names, from this clock's now
    std::int64_t stampAfterChange;  // a change time its file system gave, from that change (0: none)
    bool otherDevice;               // that time was another file system's
    bool settles;
  };
  const Case cases[] = {
      {"changed a minute ago by this clock, nothing its server stamped since", -60, 0, false, false},
      {"its server's newest stamp within two seconds of the change", -60, 2, false, false},
      {"its server stamped a file three seconds after the change", -60, 3, false, true},
      {"only another file system's clock is past the change", -60, 30, true, false},
      {"this clock behind the server's: the server's own stamp decides", 3600, 3, false, true},
  };
  dev_t dev = 0x7e570000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++dev;  // a file system no look of this thread has met
    struct stat folder {};
    folder.st_dev = dev;
    folder.st_mode = S_IFDIR | 0755;
    folder.st_mtim.tv_sec = folder.st_ctim.tv_sec = now.tv_sec + c.folderChanged;
    if (c.stampAfterChange) {
      struct stat file {};
      file.st_dev = c.otherDevice ? dev + 1000 : dev;
      file.st_mode = S_IFREG | 0644;
      file.st_mtim.tv_sec = file.st_ctim.tv_sec = folder.st_mtim.tv_sec + c.stampAfterChange;
      path::noteFileStatus(file);
    }
    EXPECT_EQ(path::listingSettles(folder), c.settles);
  }
}

// The listings kept are those of the few dozen folders in use: a folder whose listing has
// not served for the longest is listed again when its turn comes back.
TEST_F(PathTest, TheListingsKeptAreOfAFewDozenFoldersTheLeastUsedGoingFirst) {
  TempDir t;
  constexpr int kFolders = 40;
  const auto folder = [&](int i) { return "Adat" + std::to_string(i); };
  for (int i = 0; i < kFolders; ++i) {
    t.mkdir(folder(i));
    t.write(folder(i) + "/menu.dbf", "x");
    setFolderTimesBack(t / folder(i));  // settled: its listing serves past its second
  }
  const auto look = [&](int i) {
    const std::uint64_t before = path::listingsRead();
    EXPECT_EQ(path::resolve(t / (folder(i) + "/MENU.DBF")), t / (folder(i) + "/menu.dbf"));
    return path::listingsRead() - before;
  };
  for (int i = 0; i < kFolders; ++i) EXPECT_EQ(look(i), 1u) << folder(i);
  for (int i = kFolders - 32; i < kFolders; ++i) EXPECT_EQ(look(i), 0u) << folder(i) << " served again";
  EXPECT_EQ(look(0), 1u) << "the folder used longest ago is listed again";
  EXPECT_EQ(look(kFolders - 1), 0u) << "the one used last still serves";
}

TEST_F(PathTest, ForCreateLowerCasesNewNames) {
  TempDir t;
  t.mkdir("Adat");
  t.write("Adat/Existing.DBF", "x");
  EXPECT_EQ(path::forCreate(t / "ADAT\\MENU.DBF"), t / "Adat/menu.dbf");
  EXPECT_EQ(path::forCreate(t / "adat/WorkDoc01.dbf"), t / "Adat/workdoc01.dbf");
  EXPECT_EQ(path::forCreate(t / "adat/ÁRVÍZ.TXT"), t / "Adat/árvíz.txt");
  // An existing file in another case is replaced, not doubled.
  EXPECT_EQ(path::forCreate(t / "adat/existing.dbf"), t / "Adat/Existing.DBF");
  EXPECT_EQ(path::forCreate("X:\\a.txt"), "X:/a.txt");
}

TEST_F(PathTest, ForOutsideFileKeepsTheShownCaseAndFindsAnOlderFileInAnyCase) {
  TempDir t;
  t.mkdir("Lemez");
  t.write("Lemez/u1234567.151", "régi");
  EXPECT_EQ(path::forOutsideFile(t / "LEMEZ\\Giro0515.csb"), t / "Lemez/Giro0515.csb");
  EXPECT_EQ(path::forOutsideFile(t / "lemez/ÁRVÍZ.Txt"), t / "Lemez/ÁRVÍZ.Txt");
  // The older file is the one named, so that it is replaced rather than doubled.
  EXPECT_EQ(path::forOutsideFile(t / "lemez/U1234567.151"), t / "Lemez/u1234567.151");
  EXPECT_EQ(path::storedName(t / "LEMEZ/U1234567.151"), "u1234567.151");
  EXPECT_EQ(path::storedName(t / "Lemez/Giro0515.csb"), "");
  t.write("Lemez/U1234567.151", "új");
  EXPECT_EQ(path::storedName(t / "lemez/U1234567.151"), "U1234567.151") << "the exact spelling first";
}

TEST_F(PathTest, SameFileByCanonicalPath) {
  TempDir t;
  t.mkdir("a/b");
  t.write("a/b/f.txt", "x");
  t.write("a/g.txt", "y");
  EXPECT_TRUE(path::sameFile(t / "a/b/f.txt", t / "a/b/../b/F.TXT"));
  EXPECT_TRUE(path::sameFile(t / "a/b/f.txt", t / "A\\B\\f.txt"));
  EXPECT_FALSE(path::sameFile(t / "a/b/f.txt", t / "a/g.txt"));
  std::filesystem::create_symlink(t / "a/b/f.txt", t / "link.txt");
  EXPECT_TRUE(path::sameFile(t / "link.txt", t / "a/b/f.txt"));
  // Neither exists: canonical texts, never upper-cased ones.
  EXPECT_TRUE(path::sameFile(t / "a/x/../new.txt", t / "a/new.txt"));
  EXPECT_FALSE(path::sameFile(t / "a/new.txt", t / "a/NEW2.txt"));
  EXPECT_EQ(path::canonical(t / "A/b/../B/"), path::canonical(t / "a/b"));
}

TEST_F(PathTest, IniFileSearchOrder) {
  TempDir t;
  t.write("cfg/dorvanw/dorvanw.ini", "[a]\r\n");
  t.write("work/Local.INI", "[a]\r\n");
  setenv("XDG_CONFIG_HOME", (t / "cfg").c_str(), 1);
  testutil::CwdGuard cwd(t / "work");
  EXPECT_EQ(platform::sys::GETINIFILE(""), "");
  EXPECT_EQ(platform::sys::GETINIFILE("local.ini"), "Local.INI");
  EXPECT_EQ(platform::sys::GETINIFILE("DORVANW.INI"), t / "cfg/dorvanw/dorvanw.ini");
  EXPECT_EQ(platform::sys::GETINIFILE("none.ini"), "none.ini");
  EXPECT_EQ(platform::sys::GETINIFILE("C:\\x\\none.ini"), "/x/none.ini");
  unsetenv("XDG_CONFIG_HOME");

  // Reading LF-only and CR LF files alike; writing CR LF.
  t.write("x.ini", "[Drives]\nC = /\n; note\n[Mail]\r\nRoute=outbox\r\nroute=smtp\r\n");
  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t / "X.INI"));
  EXPECT_EQ(ini.value("drives", "c"), "/");
  EXPECT_EQ(ini.value("MAIL", "ROUTE"), "smtp");  // a repeated key: the last one counts
  ini.set("New", "Key", "line\r\nbreak");
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(t.read("x.ini"), "[Drives]\r\nC=/\r\n; note\r\n\r\n[Mail]\r\nRoute=smtp\r\n\r\n[New]\r\nKey=line  break\r\n\r\n");

  // A file migrated from the original is CP852: read as such, written back as UTF-8.
  t.write("regi.ini", "[Drives]\r\nD=/srv/\x9Agyek/\r\n[Mail]\r\nSender=b\xA0r\xA2@example.org\r\n");
  platform::sys::IniFile old;
  ASSERT_TRUE(old.load(t / "regi.ini"));
  EXPECT_EQ(old.value("Drives", "D"), "/srv/Ügyek/");
  EXPECT_EQ(old.value("Mail", "Sender"), "báró@example.org");
  ASSERT_TRUE(old.save());
  EXPECT_EQ(t.read("regi.ini"), "[Drives]\r\nD=/srv/Ügyek/\r\n\r\n[Mail]\r\nSender=báró@example.org\r\n\r\n");
  // A UTF-8 file with the same letters stays as it is.
  t.write("uj.ini", "[Drives]\nD=/srv/Ügyek/\n");
  ASSERT_TRUE(old.load(t / "uj.ini"));
  EXPECT_EQ(old.value("Drives", "D"), "/srv/Ügyek/");
}
