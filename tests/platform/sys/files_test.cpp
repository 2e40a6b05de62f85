#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/core/error.h"
#include "platform/core/errorsys.h"
#include "platform/db/ofdlock.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/path.h"
#include "platform/sys/textout.h"
#include "../../readfault.h"
#include "testdir.h"

namespace sys = platform::sys;
using platform::Value;
using testutil::TempDir;

namespace {

// Opens `file` with `mode` in a forked child that keeps the handle until told to end;
// returns the child's pid once the open is done (or -1 when it failed in the child).
struct Holder {
  pid_t pid = -1;
  int toChild = -1;
  bool opened = false;

  Holder(const std::string& file, int mode) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(up[0]);
      close(down[1]);
      char ok = sys::FOPEN(file, mode) >= 0 ? 'y' : 'n';
      (void)!write(up[1], &ok, 1);
      char c;
      (void)!read(down[0], &c, 1);
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    toChild = down[1];
    char c = 'n';
    (void)!read(up[0], &c, 1);
    close(up[0]);
    opened = c == 'y';
  }
  ~Holder() {
    if (pid > 0) {
      close(toChild);
      waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace

TEST(Files, ShareModeMatrixAcrossProcesses) {
  TempDir t;
  t.write("marfut.txt", "x");
  const std::string f = t / "MARFUT.TXT";  // found without regard to case
  struct Case {
    int first, second;
    bool allowed;
  };
  const Case cases[] = {
      {33, 33, false},  // single-instance marker: the second copy is refused
      {33, 0, true},    // reading while the other denies writing
      {33, 64, true},
      {33, 1, false},   // writing while the other denies writing
      {33, 32, false},  // denying write while the other writes
      {64, 64, true},
      {64, 2, true},
      {0, 0, true},     // compatibility mode behaves as deny none
      {0, 16, false},   // exclusive while another reads
      {16, 0, false},
      {16, 64, false},
      {48, 0, false},   // denying read
      {48, 1, true},    // ... but not write
      {32, 32, true},   // two readers that both deny writing
      {49, 49, true},   // two writers that both deny reading
      {1, 32, false},
      {18, 64, false},
  };
  for (const auto& c : cases) {
    Holder h(f, c.first);
    ASSERT_TRUE(h.opened) << c.first;
    int fd = sys::FOPEN(f, c.second);
    EXPECT_EQ(fd >= 0, c.allowed) << c.first << " then " << c.second;
    if (fd >= 0) {
      sys::FCLOSE(fd);
    } else {
      EXPECT_EQ(sys::FERROR(), platform::os::SharingViolation) << c.first << " then " << c.second;
    }
  }
}

TEST(Files, ShareModesHoldWithinOneProcessAndAgainstCreateAndErase) {
  TempDir t;
  t.write("marfut.txt", "keep");
  int a = sys::FOPEN(t / "marfut.txt", 33);
  ASSERT_GE(a, 0);
  EXPECT_EQ(sys::FOPEN(t / "marfut.txt", 33), -1);
  EXPECT_EQ(sys::FERROR(), 32);
  // FCREATE must not empty a file another handle denies writing.
  EXPECT_EQ(sys::FCREATE(t / "marfut.txt"), -1);
  EXPECT_EQ(sys::FERROR(), 32);
  EXPECT_EQ(t.read("marfut.txt"), "keep");
  EXPECT_EQ(sys::FERASE(t / "marfut.txt"), -1);
  EXPECT_EQ(sys::FERROR(), 32);
  // Closing releases it (another descriptor of the same file closing does not).
  int b = sys::FOPEN(t / "marfut.txt", 64);
  ASSERT_GE(b, 0);
  sys::FCLOSE(b);
  EXPECT_EQ(sys::FOPEN(t / "marfut.txt", 1), -1);
  EXPECT_TRUE(sys::FCLOSE(a));
  int c = sys::FOPEN(t / "marfut.txt", 33);
  EXPECT_GE(c, 0);
  sys::FCLOSE(c);
  EXPECT_EQ(sys::FERASE(t / "MARFUT.TXT"), 0);
  EXPECT_FALSE(t.exists("marfut.txt"));
}

TEST(Files, LowLevelReadWriteSeekAndErrors) {
  TempDir t;
  int h = sys::FCREATE(t / "Fej.DAT");
  ASSERT_GE(h, 0);
  EXPECT_TRUE(t.exists("fej.dat"));  // new files get lower-case names
  EXPECT_EQ(sys::FWRITE(h, std::string("abc\0def\r\n", 9)), 9);
  EXPECT_EQ(sys::FWRITE(h, "xyz", 2), 2);
  EXPECT_EQ(sys::FSEEK(h, 0, 2), 11);
  EXPECT_EQ(sys::FSEEK(h, 1, 0), 1);
  std::string buf(4, ' ');
  EXPECT_EQ(sys::FREAD(h, buf, 10), 4);  // never beyond the buffer
  EXPECT_EQ(buf, std::string("bc\0d", 4));
  sys::FSEEK(h, 0);
  EXPECT_EQ(sys::FREADSTR(h, 20), "abc");
  // A read the disk refuses is told, not taken for the file's end; the position stays.
  sys::FSEEK(h, 0);
  {
    testfault::ReadFault refused(t / "");
    EXPECT_EQ(sys::FREAD(h, buf, 4), 0);
    EXPECT_EQ(sys::FERROR(), platform::osCodeFromErrno(EIO));
  }
  EXPECT_EQ(sys::FREAD(h, buf, 4), 4);
  EXPECT_EQ(buf, std::string("abc\0", 4));
  EXPECT_TRUE(sys::FCLOSE(h));
  EXPECT_FALSE(sys::FCLOSE(h));
  EXPECT_EQ(sys::FERROR(), sys::kInvalidHandle);
  EXPECT_EQ(t.read("fej.dat"), std::string("abc\0def\r\nxy", 11));

  EXPECT_EQ(sys::FOPEN(t / "missing.dat"), -1);
  EXPECT_EQ(sys::FERROR(), platform::os::FileNotFound);
  EXPECT_EQ(sys::FOPEN(t / "nodir/x.dat"), -1);
  EXPECT_EQ(sys::FOPEN("Q:\\x.dat"), -1);  // a drive the map does not know
  EXPECT_EQ(sys::FERROR(), platform::os::PathNotFound);
  EXPECT_EQ(sys::FCREATE("Q:\\x.dat"), -1);

  EXPECT_EQ(sys::FRENAME(t / "FEJ.DAT", t / "Ejav01.dat"), 0);
  EXPECT_TRUE(t.exists("ejav01.dat"));
  EXPECT_EQ(sys::FRENAME(t / "fej.dat", t / "x.dat"), -1);
  EXPECT_EQ(sys::FERASE(t / "fej.dat"), -1);
  EXPECT_EQ(sys::FERROR(), platform::os::FileNotFound);
}

TEST(Files, FileExistenceWithWildcards) {
  TempDir t;
  t.write("WorkDoc01.DBF", "");
  t.write("ejav01.dat", "");
  t.mkdir("Sub.dir");
  t.mkdir("low.dir");
  struct Case {
    const char* mask;
    bool exists;
  };
  const Case cases[] = {
      {"workdoc01.dbf", true}, {"work*.*", true},  {"WORKDOC??.dbf", true}, {"ejav*.dat", true},
      {"EJAV01.DAT", true},    {"*.ntx", false},   {"sub.dir", false},     {"sub*", false},
      {"LOW.DIR", false},      {"Ejav01.dat", true}, {"ejav01.da", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::FILE(t / c.mask), c.exists) << c.mask;
}

TEST(Files, WholeFileAndCopyKeepTheWriteTime) {
  TempDir t;
  ASSERT_TRUE(sys::writeFile(t / "Menu.DBF", std::string("\x03\x00\x1a", 3)));
  EXPECT_EQ(*sys::readFile(t / "menu.dbf"), std::string("\x03\x00\x1a", 3));
  std::filesystem::last_write_time(t / "menu.dbf",
                                   std::filesystem::last_write_time(t / "menu.dbf") - std::chrono::hours(50));
  t.write("ATADO/menu.dbf", "old contents, longer than the new");
  ASSERT_TRUE(sys::copyFile(t / "MENU.DBF", t / "atado\\MENU.DBF"));
  EXPECT_EQ(t.read("ATADO/menu.dbf"), std::string("\x03\x00\x1a", 3));
  EXPECT_EQ(std::filesystem::last_write_time(t / "ATADO/menu.dbf"), std::filesystem::last_write_time(t / "menu.dbf"));
  EXPECT_FALSE(sys::copyFile(t / "menu.dbf", t / "MENU.dbf"));  // onto itself
  EXPECT_FALSE(sys::copyFile(t / "menu.dbf", t / "atado/menu.dbf", true));
  EXPECT_EQ(sys::FERROR(), platform::os::FileExists);
  EXPECT_FALSE(sys::copyFile(t / "none.dbf", t / "x.dbf"));
  EXPECT_FALSE(sys::readFile(t / "none.dbf"));
  // No temporary leftovers.
  EXPECT_EQ(sys::listDirectory(t / "ATADO/*.*", "H").size(), 1u);
  // A file the disk will not give back is no empty file: the read fails with its cause, and
  // a copy leaves the target as it was.
  {
    testfault::ReadFault refused(t / "");
    EXPECT_FALSE(sys::readFile(t / "menu.dbf"));
    EXPECT_EQ(sys::FERROR(), platform::osCodeFromErrno(EIO));
    EXPECT_FALSE(sys::copyFile(t / "menu.dbf", t / "atado/masik.dbf"));
    EXPECT_EQ(sys::FERROR(), platform::osCodeFromErrno(EIO));
    EXPECT_GE(testfault::ReadFault::seen(), 2);
  }
  EXPECT_FALSE(std::filesystem::exists(t / "ATADO/masik.dbf"));
  EXPECT_EQ(sys::listDirectory(t / "ATADO/*.*", "H").size(), 1u);
}

// A file for outside gets exactly the shown name through each way of making it; an older
// file of that name in another case is replaced and takes the shown name, never doubled.
TEST(Files, OutsideFilesTakeTheShownNameAndReplaceAnOlderOneInAnyCase) {
  using Make = std::function<bool(const std::string& shown)>;
  const struct {
    const char* how;
    Make make;
  } cases[] = {
      {"write", [](const std::string& shown) { return sys::writeFile(shown, "új", sys::Naming::Outside); }},
      {"copy", [](const std::string& shown) { return sys::copyFile(shown + ".src", shown, false, sys::Naming::Outside); }},
      {"rename", [](const std::string& shown) { return sys::FRENAME(shown + ".src", shown, sys::Naming::Outside) == 0; }},
  };
  for (const auto& c : cases) {
    for (const bool older : {false, true}) {
      TempDir t;
      t.write("Lemez/Mas.txt", "más");
      if (older) t.write("Lemez/u1234567.151", "régi");
      t.write("Lemez/U1234567.151.src", "új");
      ASSERT_TRUE(c.make(t / "lemez/U1234567.151")) << c.how << " " << older;
      std::set<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(t / "Lemez")) names.insert(e.path().filename().string());
      names.erase("U1234567.151.src");
      EXPECT_EQ(names, (std::set<std::string>{"Mas.txt", "U1234567.151"})) << c.how << " " << older;
      EXPECT_EQ(t.read("Lemez/U1234567.151"), "új") << c.how << " " << older;
    }
  }
  // Made the usual way, a file still gets a lower-case name.
  TempDir t;
  ASSERT_TRUE(sys::writeFile(t / "Giro0515.csb", "x"));
  EXPECT_TRUE(t.exists("giro0515.csb"));
  EXPECT_FALSE(t.exists("Giro0515.csb"));
  // Renamed onto its own other-case name, a file only changes its name.
  ASSERT_EQ(sys::FRENAME(t / "giro0515.csb", t / "GIRO0515.CSB", sys::Naming::Outside), 0);
  EXPECT_EQ(sys::listDirectory(t / "*.*", "H").size(), 1u);
  EXPECT_EQ(t.read("GIRO0515.CSB"), "x");
}

TEST(Files, DirectoryColumnsAndSelections) {
  TempDir t;
  t.write("WRK1.dbf", "12345");
  t.write("wrkli0002.DBF", "");
  t.write("OTPM_2024.dbf", "1");
  t.write("Work", "ab");
  t.write(".hidden", "");
  t.mkdir("Adat");
  // The write times of two files at local noons three days apart, whatever the clock says.
  const auto writtenAtNoon = [&](const char* name, int day) {
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 5;
    noon.tm_mday = day;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const timespec at[2] = {{std::mktime(&noon), 0}, {std::mktime(&noon), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (t / name).c_str(), at, 0), 0) << name;
  };
  writtenAtNoon("WRK1.dbf", 14);
  writtenAtNoon("Work", 17);
  chmod((t / "OTPM_2024.dbf").c_str(), 0444);

  Value rows = sys::DIRECTORY(t / "*.*");
  std::vector<std::string> names;
  for (const auto& r : rows.items()) names.push_back(r.items()[0].text());
  EXPECT_EQ(names, (std::vector<std::string>{"OTPM_2024.dbf", "WRK1.dbf", "Work", "wrkli0002.DBF"}));

  const auto& row = rows.items()[1].items();
  ASSERT_EQ(row.size(), 10u);
  EXPECT_EQ(row[1].num(), 5);
  ASSERT_TRUE(row[2].isDate());
  EXPECT_EQ(row[3].text().size(), 8u);
  EXPECT_EQ(row[3].text()[2], ':');
  EXPECT_EQ(row[4].text(), "");
  EXPECT_EQ(row[5].num(), 0);
  EXPECT_TRUE(row[6].isDate());
  EXPECT_TRUE(row[8].isDate());
  // Write dates three days apart: the day counts differ by three.
  Value later = sys::DIRECTORY(t / "work").items()[0].items()[2];
  EXPECT_EQ(later.date().julian() - row[2].date().julian(), 3);
  EXPECT_EQ(rows.items()[0].items()[4].text(), geteuid() == 0 ? "" : "R");

  struct Case {
    const char* mask;
    const char* attrs;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"Wrk*.*", "", {"WRK1.dbf", "wrkli0002.DBF"}},
      {"OTPM*.dbf", "", {"OTPM_2024.dbf"}},
      {"w*", "D", {"WRK1.dbf", "Work", "wrkli0002.DBF"}},
      {"*.*", "D", {".", "..", "Adat", "OTPM_2024.dbf", "WRK1.dbf", "Work", "wrkli0002.DBF"}},
      {"*.*", "DHSAC", {".", "..", ".hidden", "Adat", "OTPM_2024.dbf", "WRK1.dbf", "Work", "wrkli0002.DBF"}},
      {"adat", "D", {"Adat"}},
      {"adat", "", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& e : sys::listDirectory(t / c.mask, c.attrs)) got.push_back(e.name);
    EXPECT_EQ(got, c.names) << c.mask << " " << c.attrs;
  }
  auto withDirs = sys::listDirectory(t / "*.*", "DH");
  EXPECT_EQ(withDirs[2].attributes, "H");
  EXPECT_EQ(withDirs[3].attributes, "D");
  // "V": the volume label row first.
  auto vol = sys::listDirectory(t.path(), "V");
  ASSERT_FALSE(vol.empty());
  EXPECT_EQ(vol[0].attributes, "V");
  EXPECT_EQ(sys::fileAttributes(t / "adat"), 16);
  EXPECT_EQ(sys::fileAttributes(t / ".hidden"), 2);
  EXPECT_EQ(sys::fileAttributes(t / "none"), -1);
}

// Whether a folder holds a folder a folder tree shows (a folder, or a link to one, whose
// name does not start with "."), as its full listing says, asked of every folder the tree
// shows, some with thousands of files: no file among them is looked at one by one, only a
// link; the name is found without regard to case.
TEST(Files, AFolderIsProbedForSubfoldersWithoutALookAtEachFile) {
  TempDir t;
  namespace fs = std::filesystem;
  const struct {
    const char* folder;
    const char* sub;
    const char* link;
    bool has;
    std::uint64_t looks;  // at most
  } cases[] = {
      {"files/", ".git", nullptr, false, 0}, {"Sub/", "zz", nullptr, true, 0},
      {"linked/", nullptr, "../Sub", true, 1}, {"dangling/", nullptr, "../none", false, 1},
      {"linkfile/", nullptr, "f1.dbf", false, 1}, {"empty/", nullptr, nullptr, false, 0},
  };
  for (const auto& c : cases) {
    const std::string f = t / c.folder;
    fs::create_directories(f);
    if (std::string(c.folder) != "empty/")
      for (int i = 0; i < 300; ++i) std::ofstream(f + "f" + std::to_string(i) + ".dbf") << "x";
    if (c.sub) fs::create_directories(f + c.sub);
    if (c.link) fs::create_symlink(c.link, f + "link");
  }
  fs::create_directory_symlink("../Sub", t / "files/.hidden");
  for (const auto& c : cases) {
    const std::uint64_t before = sys::entryLooks();
    EXPECT_EQ(sys::hasSubfolder(t / c.folder), c.has) << c.folder;
    EXPECT_LE(sys::entryLooks() - before, c.looks) << c.folder;
    bool listed = false;
    for (const auto& e : sys::listDirectory(t / c.folder, "D")) listed = listed || (e.isDirectory && e.name[0] != '.');
    EXPECT_EQ(listed, c.has) << c.folder << ": as its full listing says";
  }
  EXPECT_TRUE(sys::hasSubfolder(t / "SUB/.."));
  EXPECT_TRUE(sys::hasSubfolder(t / "sub"));
  EXPECT_FALSE(sys::hasSubfolder(t / "none/"));
  EXPECT_FALSE(sys::hasSubfolder(t / "files/f1.dbf"));
}

TEST(Files, DirectoriesAndCurrentDrive) {
  TempDir base;
  base.mkdir("real");
  // The drive root is a symbolic link; the current directory is reported without links.
  std::filesystem::create_directory_symlink(base / "real", base / "link");
  struct {
    std::string p;
    const std::string& path() const { return p; }
    std::string operator/(const std::string& n) const { return p + n; }
    bool exists(const std::string& n) const { return std::filesystem::exists(p + n); }
  } t{base / "link/"};
  platform::path::setDriveMap({{"D", t.path()}});
  testutil::CwdGuard cwd(t.path());
  EXPECT_EQ(sys::DIRMAKE("D:\\ATADO"), 0);
  EXPECT_TRUE(t.exists("ATADO"));
  EXPECT_EQ(sys::DIRMAKE("D:\\atado\\"), 183);
  EXPECT_EQ(sys::DIRMAKE("D:\\nope\\x"), platform::os::PathNotFound);
  EXPECT_EQ(sys::DIRCHANGE("d:\\atado\\"), 0);
  EXPECT_EQ(sys::CURDRIVE(), "D");
  EXPECT_EQ(sys::CURDIR(), "ATADO");
  EXPECT_TRUE(platform::path::sameFile(sys::CURDRIVE() + ":\\" + sys::CURDIR(), t / "ATADO"));
  EXPECT_EQ(sys::DIRCHANGE(".."), 0);
  EXPECT_EQ(sys::CURDIR(), "");
  EXPECT_EQ(sys::DIRREMOVE("D:\\Atado"), 0);
  EXPECT_FALSE(sys::isDirectory(t / "atado"));
  EXPECT_EQ(sys::DIRCHANGE("D:\\atado"), platform::os::PathNotFound);
  platform::path::setDriveMap({});
}

TEST(Files, ProgramScratchAndWorkingDirectories) {
  EXPECT_EQ(sys::programDirectory().back(), '/');
  EXPECT_EQ(platform::path::fileName(sys::programFile()), "test_platform_sys");
  std::string scratch = sys::GETTEMPPATH();
  ASSERT_FALSE(scratch.empty());
  EXPECT_EQ(scratch.back(), '/');
  struct stat st;
  ASSERT_EQ(stat(scratch.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(scratch, sys::scratchDirectory());
  std::string a = sys::GETTEMPFILENAME("Wrk"), b = sys::GETTEMPFILENAME("Wrk");
  EXPECT_NE(a, b);
  EXPECT_EQ(platform::path::dirPart(a), scratch);
  EXPECT_EQ(platform::path::fileName(a).substr(0, 3), "wrk");
  EXPECT_TRUE(sys::FILE(scratch + "WRK*.*"));
  EXPECT_EQ(sys::FERASE(a), 0);

  // A dead process's directory is swept; a live one's (its lock held) is kept.
  const std::string base = sys::userRuntimeDirectory();
  ASSERT_FALSE(base.empty());
  const std::string dead = base + "p1-dead" + std::to_string(getpid()) + "/";
  const std::string alive = base + "p2-alive" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(dead);
  std::ofstream(dead + ".lock") << "";
  std::ofstream(dead + "wrk1.dbf") << "left behind";
  std::filesystem::create_directories(alive);
  int live = open((alive + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_TRUE(platform::db::ofdTryLock(live, 0, 1, false));
  sys::sweepScratchDirectories();
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(alive + ".lock"));
  EXPECT_TRUE(std::filesystem::exists(scratch));
  close(live);
  sys::sweepScratchDirectories();
  EXPECT_FALSE(std::filesystem::exists(alive));

  TempDir t;
  setenv("DORVANW_HOME", (t / "home").c_str(), 1);
  EXPECT_EQ(sys::workingDirectory(), t / "home/");
  {
    testutil::CwdGuard cwd(t.path());
    EXPECT_TRUE(sys::enterWorkingDirectory());
    EXPECT_EQ(sys::currentDirectory(), t / "home/");
  }
  unsetenv("DORVANW_HOME");
}

// Without a session's runtime folder the work tables lie on a memory file system where the
// machine has one (its shared memory folder), never on a disk; a session's folder comes first.
TEST(Files, RuntimeFolderWithoutASessionIsInMemory) {
  const char* was = std::getenv("XDG_RUNTIME_DIR");
  const std::string session = was ? was : "";
  unsetenv("XDG_RUNTIME_DIR");
  const std::string base = sys::userRuntimeDirectory();
  struct statfs shm{}, at{};
  const bool memory = ::statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC;
  ASSERT_FALSE(base.empty());
  ASSERT_EQ(::statfs(base.c_str(), &at), 0);
  if (memory) {
    EXPECT_EQ(at.f_type, static_cast<decltype(at.f_type)>(TMPFS_MAGIC)) << base;
    struct stat st{};
    ASSERT_EQ(::lstat(base.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
  } else {
    EXPECT_EQ(base, "/tmp/dorvanw-" + std::to_string(::geteuid()) + "/");
  }
  testutil::TempDir t;
  setenv("XDG_RUNTIME_DIR", t.path().c_str(), 1);
  EXPECT_EQ(sys::userRuntimeDirectory(), t / "dorvanw/");
  if (was) setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
}

TEST(Files, EnvironmentAndProcessesWithoutShell) {
  setenv("DORVAN_TEST_VAR", "i", 1);
  EXPECT_EQ(sys::GETENV("DORVAN_TEST_VAR"), "i");
  EXPECT_EQ(sys::GETENV("DORVAN_NO_SUCH_VAR"), "");
  EXPECT_EQ(sys::expandEnvironment("a%DORVAN_TEST_VAR%b%NOPE_X%c"), "aib%NOPE_X%c");

  TempDir t;
  // Arguments go as a list: shell syntax stays literal text.
  std::string out;
  EXPECT_EQ(sys::runProgramIO("echo", {"a;b", "$(id)", "*"}, "", &out), 0);
  EXPECT_EQ(out, "a;b $(id) *\n");
  EXPECT_EQ(sys::runProgramIO("cat", {}, "through stdin", &out), 0);
  EXPECT_EQ(out, "a;b $(id) *\nthrough stdin");
  EXPECT_EQ(sys::runProgram("touch", {t / "made by touch; rm -rf x"}), 0);
  EXPECT_TRUE(t.exists("made by touch; rm -rf x"));
  EXPECT_EQ(sys::runProgram("false", {}), 1);
  // A program that takes none of its input: not delivered (and no SIGPIPE ends us).
  EXPECT_EQ(sys::runProgramIO("true", {}, std::string(1 << 20, 'x')), -1);
  EXPECT_EQ(sys::runProgram("no-such-program-dorvan", {}), -1);
}

TEST(TextChannel, QOutAndQQOutBytes) {
  TempDir t;
  auto& ch = sys::TextChannel::instance();
  // The text-list file: every line written with QOut.
  t.write("lista.txt", "old contents");
  ASSERT_TRUE(ch.setAlternateFile(t / "lista.txt"));
  bool was = ch.setAlternate(true);
  ch.QOut("abc");
  ch.QOut("def");
  ch.setAlternate(was);
  ch.QOut("not written");
  ch.setAlternateFile("");
  EXPECT_EQ(t.read("lista.txt"), "\r\nabc\r\ndef");

  // The giro rule: QQOut first line, QOut the others, a final QOut("").
  ASSERT_TRUE(ch.setPrinterFile(t / "GIRO.TXT"));
  ch.setPrinter(true);
  ch.QQOut("first");
  ch.QOut("second");
  EXPECT_EQ(ch.PROW(), 1);
  EXPECT_EQ(ch.PCOL(), 6);
  ch.QOut("");
  ch.setPrinter(false);
  ch.setPrinterFile("");
  EXPECT_EQ(t.read("giro.txt"), "first\r\nsecond\r\n");
  ch.SETPRC(0, 0);
  EXPECT_EQ(ch.PROW(), 0);
  EXPECT_FALSE(ch.setPrinterFile(t / "no/dir/x.txt"));

  // The bytes on disk are CP852.
  ASSERT_TRUE(ch.setAlternateFile(t / "hiba.log"));
  ch.setAlternate(true);
  ch.QQOut("Árvíztűrő");
  ch.setAlternate(false);
  ch.setAlternateFile("");
  EXPECT_EQ(t.read("hiba.log"), "\xB5rv\xA1zt\xFBr\x8B");

  // A file that must be new: one of the name in any case is refused and left as it was.
  t.write("XERR000.TXT", "old");
  EXPECT_FALSE(ch.createAlternateFile(t / "xerr000.txt"));
  EXPECT_EQ(sys::FERROR(), platform::os::FileExists);
  EXPECT_EQ(t.read("XERR000.TXT"), "old");
  EXPECT_EQ(ch.alternateFile(), "");
  ASSERT_TRUE(ch.createAlternateFile(t / "xerr001.txt"));
  EXPECT_EQ(ch.alternateFile(), t / "xerr001.txt");
  ch.setAlternateFile("");
}

// Every file the program creates is 0666 and every folder 0777 less the umask, whichever
// way it is made; a file it rewrites or replaces keeps the mode it had.
TEST(FileModes, NewFilesFollowTheUmaskRewrittenOnesKeepTheirMode) {
  for (mode_t mask : {mode_t(002), mode_t(022), mode_t(077)}) {
    TempDir t;
    testutil::UmaskGuard umask(mask);
    const unsigned file = 0666 & ~mask, dir = 0777 & ~mask;
    ASSERT_TRUE(sys::writeFile(t / "written.txt", "x"));
    EXPECT_EQ(testutil::modeOf(t / "written.txt"), file) << mask;
    t.write("source.txt", "s");
    ::chmod((t / "source.txt").c_str(), 0666);
    ASSERT_TRUE(sys::copyFile(t / "source.txt", t / "copy.txt"));
    EXPECT_EQ(testutil::modeOf(t / "copy.txt"), file) << mask;
    const int h = sys::FCREATE(t / "created.txt");
    ASSERT_GE(h, 0);
    sys::FCLOSE(h);
    EXPECT_EQ(testutil::modeOf(t / "created.txt"), file) << mask;
    ASSERT_EQ(sys::DIRMAKE(t / "folder"), 0);
    EXPECT_EQ(testutil::modeOf(t / "folder"), dir) << mask;
    const std::string temp = sys::GETTEMPFILENAME("mod");
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(testutil::modeOf(temp), file) << mask;
    sys::FERASE(temp);
  }
  // A private settings file (a mail password in it) stays private, whoever rewrites it.
  TempDir t;
  testutil::UmaskGuard umask(002);
  t.write("Posta.ini", "[Mail]\r\nPassword=titok\r\n");
  ::chmod((t / "Posta.ini").c_str(), 0600);
  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t / "posta.ini"));
  ini.set("Mail", "Host", "smtp.example.org");
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(testutil::modeOf(t / "Posta.ini"), 0600u);
  ASSERT_TRUE(sys::writeFile(t / "POSTA.INI", "[Mail]\r\n"));
  EXPECT_EQ(testutil::modeOf(t / "Posta.ini"), 0600u);
  t.write("other.ini", "[Mail]\r\n");
  ::chmod((t / "other.ini").c_str(), 0644);
  ASSERT_TRUE(sys::copyFile(t / "other.ini", t / "posta.ini"));
  EXPECT_EQ(t.read("Posta.ini"), "[Mail]\r\n");
  EXPECT_EQ(testutil::modeOf(t / "Posta.ini"), 0600u);
}

namespace {

// Two workstations forked from one process that made a name before (a test's, a server's
// children) draw names of their own: with the parent's draws they would make the same names
// one after the other, and a sweep of left names that removes one judged left could remove
// the other's, made just then under the same name.
TEST(CreateUnique, ChildrenForkedFromOneProcessDrawNamesOfTheirOwn) {
  TempDir dir;
  std::string first = dir.path() + "/.made.XXXXXX";
  const int fd = sys::createUnique(first);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::set<std::string> names;
  for (int n = 0; n < 2; ++n) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(out[0]);
      std::string name = dir.path() + "/.child.XXXXXX";
      const int made = sys::createUnique(name);
      const bool written = made >= 0 && ::write(out[1], name.data(), name.size()) == static_cast<ssize_t>(name.size());
      ::_exit(written ? 0 : 1);
    }
    ::close(out[1]);
    char buf[512];
    const ssize_t got = ::read(out[0], buf, sizeof buf);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(got, 0);
    // Each child's first draw, the first name free for it: the second child's would be the
    // first's again (removed here) if both drew the parent's next number.
    const std::string name(buf, static_cast<std::size_t>(got));
    names.insert(name);
    std::filesystem::remove(name);
  }
  EXPECT_EQ(names.size(), 2u) << "the children drew the same name";
}

}  // namespace
