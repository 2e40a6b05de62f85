/*
 * Runs Windows-style system calls against real files, processes and directories on a POSIX host.
 * The file tests work in a temporary directory, so they start from known contents. The current
 * directory and the drive map belong to the whole process, so the test that changes them puts them
 * back for the tests that follow.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "classlib/sysutil/dirs.h"
#include "classlib/sysutil/winapi.h"
#include "classlib/sysutil/winhelp.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/testdir.h"
#include "eventwait.h"

using namespace vexa2;

TEST(WinApi, LoaderTableAndModules) {
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(OPENAPIEX());
  long handles[4] = {USER32(), GDI32(), KERNEL32(), SHELL32()};
  // Opening the table again must not hand out new handles; the values taken before this call still
  // have to match.
  OPENAPI();
  EXPECT_EQ(USER32(), handles[0]);
  EXPECT_EQ(SHELL32(), handles[3]);
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(handles[i], handles[j]);
  EXPECT_EQ(APIGETMODULEHANDLE("kernel32.dll"), KERNEL32());
  EXPECT_EQ(APIGETMODULEHANDLE(), GETAPPINSTANCE());
  EXPECT_EQ(GETCURRENTPROCESS(), APIGETMODULEFILENAME());
  EXPECT_TRUE(std::filesystem::exists(GETCURRENTPROCESS()));
  EXPECT_EQ(APIGETMODULEFILENAME(12345), "");
  EXPECT_EQ(APILOADLIBRARY("lang.dll"), 0);
}

TEST(WinApi, BinaryPointsAndRectangles) {
  RectArray r{-5, 10, 300, 400};
  std::string bin = ARRAYTORECT(r);
  EXPECT_EQ(bin.size(), 16u);
  EXPECT_EQ(RECTTOARRAY(bin), r);
  EXPECT_EQ(ARRAYTOPOINT({1, 2}).size(), 8u);
  // 70000 does not fit in 16 bits and -1 needs its sign, so this round trip holds only if each
  // coordinate takes four bytes, which also gives the 8 bytes of a point and the 16 of a
  // rectangle.
  EXPECT_EQ(POINTTOARRAY(ARRAYTOPOINT({-1, 70000})), (PointArray{-1, 70000}));
  EXPECT_EQ(APIGETWINDOWRECT(platform::Value()), (RectArray{0, 0, 0, 0}));
}

TEST(WinHelp, CopyAndMoveFiles) {
  testutil::TempDir dir;
  dir.write("a.txt", "new");
  dir.write("b.txt", "old");
  EXPECT_FALSE(FCOPY(dir / "a.txt", dir / "b.txt", false));
  EXPECT_EQ(dir.read("b.txt"), "old");
  EXPECT_TRUE(FCOPY(dir / "A.TXT", dir / "b.txt"));  // names found without regard to case
  EXPECT_EQ(dir.read("b.txt"), "new");

  dir.write("c.txt", "c");
  EXPECT_FALSE(FMOVE(dir / "c.txt", dir / "b.txt"));  // no mode: an existing target stays
  // Mode 3 is refused although mode 1 replaces the target further down, and the refusal leaves
  // both files as they were.
  EXPECT_FALSE(FMOVE(dir / "c.txt", dir / "b.txt", 3));
  EXPECT_EQ(dir.read("b.txt"), "new");
  EXPECT_FALSE(FMOVE(dir / "c.txt", dir / "d.txt", 2));  // at restart: cannot be scheduled
  EXPECT_TRUE(dir.exists("c.txt"));
  EXPECT_TRUE(FMOVE(dir / "c.txt", dir / "b.txt", 1));
  EXPECT_EQ(dir.read("b.txt"), "c");
  EXPECT_FALSE(dir.exists("c.txt"));
  EXPECT_TRUE(FMOVE(dir / "b.txt", dir / "e.txt"));
  EXPECT_EQ(dir.read("e.txt"), "c");
}

TEST(WinHelp, NamedMutexSeesOtherInstances) {
  std::string name = "dorvan-test-" + std::to_string(::getpid());
  // The question also registers the name: the first call finds nobody and takes it, so the second
  // one, even in the same process, answers true. The process id in the name keeps parallel test
  // runs apart.
  EXPECT_FALSE(ISAPPRUNNING(name));
  EXPECT_TRUE(ISAPPRUNNING(name));
  // Another process sees the copy that runs.
  pid_t child = ::fork();
  // _exit ends the child without running the exit handlers and buffers it inherited from the test
  // program; its answer travels back as the exit status, 0 for true.
  if (child == 0) _exit(ISAPPRUNNING(name) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(GETUSERNAME().empty());
  EXPECT_FALSE(FINDAPPLICATION("NoSuchClass", "No such window"));
  EXPECT_TRUE(FINDAPPLICATION(12345));
  EXPECT_EQ(CLIPCURSOR(), 1);
}

TEST(Dirs, DirectoriesDrivesAndTemporaryNames) {
  testutil::TempDir dir;
  std::string here = GETCURRENTDIR();
  EXPECT_EQ(here.back(), '/');
  ASSERT_TRUE(SETCURRENTDIR(dir.path()));
  EXPECT_EQ(platform::path::canonical(GETCURRENTDIR()), platform::path::canonical(dir.path()));
  EXPECT_FALSE(SETCURRENTDIR(dir / "nowhere"));
  SETCURRENTDIR(here);
  EXPECT_EQ(GETWINDOWSDIR().back(), '/');
  EXPECT_EQ(GETSYSTEMDIR().back(), '/');

  EXPECT_TRUE(CREATEDIR(dir / "sub").logical());
  // The directory exists by now, so the second call answers with a number instead of a logical.
  EXPECT_TRUE(CREATEDIR(dir / "sub").isNumber());
  EXPECT_FALSE(CREATEDIR(dir / "x/y").logical());
  EXPECT_FALSE(dir.exists("x"));

  // With 0 as the last argument the file is created as well as named, whereas GETTEMPFILENAME
  // below returns a name with no file behind it. The prefix is cut to three letters, \"dorvan\" to
  // \"dor\".
  std::string made = APIGETTEMPFILENAME(dir.path(), "dorvan", 0);
  ASSERT_FALSE(made.empty());
  EXPECT_TRUE(platform::sys::FILE(made));
  EXPECT_EQ(platform::path::fileName(made).substr(0, 3), "dor");
  std::string name = GETTEMPFILENAME();
  ASSERT_FALSE(name.empty());
  EXPECT_FALSE(platform::sys::FILE(name));
  EXPECT_EQ(platform::path::dirPart(name), GETTEMPPATH());

  auto old = platform::path::driveMap();
  // Q points to a directory that does not exist: it drops out of the drive list, which leaves two
  // entries, and its type is NoRoot.
  platform::path::setDriveMap({{"C", "/"}, {"F", dir.path()}, {"Q", dir / "missing/"}});
  auto drives = GETDRIVES();
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].drive, "C:");
  EXPECT_EQ(drives[1].drive, "F:");
  EXPECT_EQ(drives[1].type, drive::Fixed);
  EXPECT_EQ(GETDRIVESTRING(), (std::vector<std::string>{"C:\\", "F:\\"}));
  EXPECT_EQ(APIGETDRIVETYPE("Q:\\"), drive::NoRoot);
  std::vector<std::pair<std::string, std::string>> back;
  for (const auto& e : old) back.emplace_back(e.name, e.root);
  platform::path::setDriveMap(back);

  std::string host = GETCOMPUTERNAME();
  EXPECT_FALSE(host.empty());
  EXPECT_EQ(host.find('.'), std::string::npos);
}

TEST(Dirs, ShellNeverGoesThroughAShell) {
  testutil::TempDir dir;
  // Results up to 32 mean failure, as in the Windows call: 31 for no program that handles the
  // request, 2 for a file not found.
  EXPECT_EQ(APISHELLEXECUTE(0, "print", dir / "doc.pdf"), 31);
  EXPECT_EQ(APISHELLEXECUTE(0, "open", dir / "missing.pdf"), 2);
  EXPECT_EQ(RUNDEFAULTSHELL(dir / "missing.pdf"), 2);
  std::string found = "x";
  EXPECT_EQ(APIFINDEXECUTABLE("missing.pdf", dir.path(), &found), 2);
  EXPECT_EQ(found, "");
  // A program gets the parameters as one argument, whatever they hold.
  dir.write("show.sh", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.out\"\n");
  ::chmod((dir / "show.sh").c_str(), 0755);
  EXPECT_GT(APISHELLEXECUTE(std::nullopt, std::nullopt, dir / "show.sh", "a b; touch pwned"), 32);
  const std::string told = "1|a b; touch pwned|";
  // The started program runs on its own, so its output is polled for rather than read at once.
  testwait::until([&] { return dir.read("show.sh.out") == told; },
                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
  EXPECT_EQ(dir.read("show.sh.out"), told);
  EXPECT_FALSE(dir.exists("pwned"));
}
