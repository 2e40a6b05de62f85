// A work folder in a group's folder, held by its descriptor: another member who renames it
// away and puts a link to the user's own folder under its name at any point never gets a
// file of the user's written, chmod-ed or removed; the folder's own files go on where they
// were. The folder refusals of the layer (a link in a folder's place, a FIFO under a name
// to sync) are told, never followed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/errorsys.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "swappedfolder.h"
#include "syscalls.h"
#include "testdir.h"

namespace fs = std::filesystem;
namespace sys = platform::sys;
namespace io = platform::sys::io;

namespace {

// What a task does in its work folder: a file made, written, renamed and synced in it, a
// subfolder with a file, then the folder removed. False when the folder could not be made.
bool workIn(const std::string& shared, std::string* error) {
  sys::HeldFolder f;
  if (const int err = f.make(shared, ".munka-", 02770)) {
    *error = "make: " + std::to_string(err);
    return false;
  }
  int fd = -1;
  EXPECT_EQ(io::createFile(f.path() + "uj.dbf", O_RDWR | O_CREAT | O_EXCL, 0666, fd), 0);
  EXPECT_EQ(io::writeAll(fd, "bytes", 5, f.path() + "uj.dbf"), 0);
  EXPECT_EQ(io::setMode(fd, 0666), 0);
  EXPECT_EQ(io::closeChecked(fd, f.path() + "uj.dbf"), 0);
  EXPECT_EQ(io::renameOnly(f.path() + "uj.dbf", f.path() + "kesz.dbf"), 0);
  EXPECT_EQ(io::syncPath(f.path() + "kesz.dbf"), 0);
  EXPECT_EQ(io::syncFolder(f.path()), 0);
  EXPECT_EQ(::mkdir((f.path() + "1").c_str(), 0700), 0);
  EXPECT_EQ(io::createFile(f.path() + "1/naplo", O_WRONLY | O_CREAT | O_EXCL, 0666, fd), 0);
  EXPECT_EQ(io::closeChecked(fd, f.path() + "1/naplo"), 0);
  EXPECT_EQ(f.removeAll(), 0);
  return true;
}

}  // namespace

TEST(HeldFolder, ALinkPutInTheFolderPlaceAtAnyPointGetsNothingOfTheUsersOwnFolder) {
  testutil::TempDir t;
  const std::string shared = t / "adat/";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 02770);
  const testswap::OwnFolder own(t / "anna/");
  int points = 0;
  {
    testswap::Swap count(own.path(), 0);
    std::string error;
    ASSERT_TRUE(workIn(shared, &error)) << error;
    points = count.points();
  }
  ASSERT_GE(points, 10);
  for (int at = 1; at <= points; ++at) {
    testswap::Swap swap(own.path(), at);
    std::string error;
    const bool made = workIn(shared, &error);
    ASSERT_FALSE(swap.swapped().empty()) << at;
    EXPECT_EQ(own.missing(), "") << "swapped at point " << at;
    // Swapped before it was held, the folder is refused; after, the work goes on in it.
    EXPECT_EQ(made, at > 1) << at << " " << error;
    // The link stays (it is not the program's), and what went on in the folder stays in it.
    EXPECT_TRUE(fs::is_symlink(swap.swapped())) << at;
    EXPECT_FALSE(fs::exists(own.path() + "kesz.dbf")) << at;
    fs::remove(swap.swapped());
    fs::remove_all(swap.swapped() + ".elvitt");
  }
  EXPECT_TRUE(fs::is_empty(shared)) << "every folder made went";
}

// A scan of every point of a task (tests/swappedfolder.h) whose later runs stop short of
// the points its unbroken run passed fails, rather than leave the points it skipped untried.
TEST(HeldFolder, AScanWhoseRunsReachFewerPointsThanItsUnbrokenRunFails) {
  testutil::TempDir t;
  const std::string shared = t / "adat/";
  fs::create_directories(shared);
  const testswap::OwnFolder own(t / "anna/");
  int runs = 0;
  // The first two runs (the one that makes what the later ones find, and the counting run)
  // pass one point more than the later ones. (Swapped before it is held, the folder is
  // refused, and the run ends there.)
  const auto task = [&] {
    const int points = ++runs <= 2 ? 4 : 3;
    sys::HeldFolder f;
    if (f.make(shared, ".munka-", 0) != 0) return;
    for (int i = 0; i < points; ++i) sys::heldFolderPoint();
    f.removeAll();
  };
  EXPECT_NONFATAL_FAILURE(testswap::atEveryPoint(own, task), "the run reached");
}

TEST(HeldFolder, AFolderFoundUnderANameIsHeldOnlyWhenItIsNoLink) {
  testutil::TempDir t;
  const testswap::OwnFolder own(t / "anna/");
  fs::create_directories(t / "adat/.munka-abc/al");
  t.write("adat/.munka-abc/al/x", "x");
  fs::create_directory_symlink(own.path(), t / "adat/.munka-def");
  fs::create_directory_symlink(own.path(), t / "adat/.munka-abc/al/link");

  sys::HeldFolder f;
  EXPECT_EQ(f.hold(t / "adat/", ".munka-def"), io::kNotRegular);
  EXPECT_EQ(sys::removeTree(t / "adat/.munka-def/"), io::kNotRegular);
  EXPECT_EQ(sys::ownFolder(t / "adat/.munka-def/"), io::kNotRegular);
  EXPECT_EQ(sys::ownFolder(t / "adat/.munka-abc/"), 0);
  // A link inside goes, never what it names.
  EXPECT_EQ(sys::removeTree(t / "adat/.munka-abc/"), 0);
  EXPECT_FALSE(fs::exists(t / "adat/.munka-abc"));
  EXPECT_EQ(own.missing(), "");
  EXPECT_EQ(sys::removeTree(t / "adat/nincs/"), 0) << "nothing there is nothing to remove";
}

TEST(HeldFolder, ASyncNeverWaitsOnAFifoNorFollowsALinkUnderAName) {
  testutil::TempDir t;
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
  t.write("file", "x");
  fs::create_symlink(t / "file", t / "link");
  fs::create_directory_symlink(t.path(), t / "dirlink");
  EXPECT_EQ(io::syncPath(t / "fifo"), io::kNotRegular);
  EXPECT_EQ(io::syncPath(t / "link"), io::kNotRegular);
  EXPECT_EQ(io::syncPath(t / "file"), 0);
  EXPECT_EQ(io::syncFolder(t / "dirlink"), io::kNotRegular);
  EXPECT_EQ(io::syncFolder(t / "fifo"), ENOTDIR);
  EXPECT_EQ(io::syncFolder(t.path()), 0);
}

// Without /proc the folder cannot be named through its descriptor: no work folder is made or
// held in the shared folder then (the shared name, which another member can swap for a link,
// is never used in its place), and the clerk is told why; a removal, which walks by
// descriptor, still works.
TEST(HeldFolder, WithoutProcNoWorkFolderGoesThroughItsSharedName) {
  testutil::TempDir t;
  const std::string shared = t / "adat/";
  fs::create_directories(shared + ".munka-abc");
  fs::create_directories(shared + ".munka-def/al");
  struct ProcBack {
    std::string old = sys::heldFolderProcRoot();
    ~ProcBack() { sys::heldFolderProcRoot() = old; }
  } back;
  sys::heldFolderProcRoot() = t / "nincs-proc/";
  sys::HeldFolder f;
  EXPECT_EQ(f.make(shared, ".munka-", 02770), sys::kNoPathThroughDescriptor);
  EXPECT_EQ(f.path(), "");
  EXPECT_FALSE(f.held());
  EXPECT_EQ(f.hold(shared, ".munka-abc"), sys::kNoPathThroughDescriptor);
  EXPECT_EQ(f.path(), "");
  int left = 0;
  for (const auto& e : fs::directory_iterator(shared)) left += e.path().filename().string().rfind(".munka-", 0) == 0;
  EXPECT_EQ(left, 2) << "the refused folder went";
  EXPECT_NE(sys::failureCauseOfErrno(sys::kNoPathThroughDescriptor).find("nincs /proc"), std::string::npos);
  EXPECT_EQ(sys::removeTree(shared + ".munka-def/"), 0);
  EXPECT_FALSE(fs::exists(shared + ".munka-def"));
}

// A private work folder (the backup's in its folder): a link put in the place of the folder
// it is made in, after that folder was looked at, is refused, never followed; nothing is made
// in the folder the link names.
TEST(HeldFolder, APrivateOneIsNeverMadeThroughALinkInItsFolderPlace) {
  testutil::TempDir t;
  const testswap::OwnFolder own(t / "anna/");
  fs::create_directories(t / "ment");
  sys::HeldFolder f;
  ASSERT_EQ(f.make(t / "ment/", ".archivum-", 0, true), 0);
  EXPECT_EQ(f.shown().rfind(t / "ment/.archivum-", 0), 0u) << f.shown();
  EXPECT_EQ(f.removeAll(), 0);
  fs::rename(t / "ment", t / "ment.elvitt");
  fs::create_directory_symlink(own.path(), t / "ment");
  std::size_t before = 0;
  for (const auto& e : fs::directory_iterator(own.path())) before += !e.path().empty();
  EXPECT_EQ(f.make(t / "ment/", ".archivum-", 0, true), io::kNotRegular);
  std::size_t after = 0;
  for (const auto& e : fs::directory_iterator(own.path())) after += !e.path().empty();
  EXPECT_EQ(after, before) << "a folder was made in the folder the link names";
  EXPECT_EQ(own.missing(), "");
}

// A message names a file below a held folder as the clerk knows the folder, never by the
// descriptor the program reaches it through: while the folder is held and after it is let
// go (an error told once its task gave up).
TEST(HeldFolder, AMessageNamesAFileBelowAHeldFolderByItsShownNameAlsoAfterItIsLetGo) {
  testutil::TempDir t;
  const std::string shared = t / "";
  sys::HeldFolder f;
  ASSERT_EQ(f.make(shared, ".visszatoltes-", 0), 0);
  ASSERT_EQ(f.path().rfind("/proc/self/fd/", 0), 0u) << f.path();
  const std::string text = "A fájl nem tehető a helyére: " + f.path() + "afa.dbf (nincs hely); " + f.path() + "naplo";
  const std::string shown = "A fájl nem tehető a helyére: " + f.shown() + "afa.dbf (nincs hely); " + f.shown() + "naplo";
  EXPECT_EQ(sys::shownNames(text), shown);
  ASSERT_EQ(f.removeAll(), 0);
  EXPECT_EQ(sys::shownNames(text), shown) << "let go";
  EXPECT_EQ(sys::shownNames("/proc/self/fd/"), "/proc/self/fd/") << "no folder of it";
}

// The program's own hidden work folders are never named to the clerk: a path into one is told
// by the folder it stands in, a data file it brings by its name there, the program's own
// bookkeeping files of it not at all; a name of the clerk's that only looks alike stays.
TEST(HeldFolder, AMessageNeverNamesTheProgramsOwnWorkFolders) {
  struct Case {
    std::string text, told;
  };
  for (const Case& c : {
           Case{"A: /d/adat/.visszatoltes-Jx4uoy/lista.uj: betelt.", "A: /d/adat/: betelt."},
           Case{"hely a(z) /d/adat/.visszatoltes-Ab1C2d/ mappában", "hely a(z) /d/adat/ mappában"},
           Case{"B: /d/adat/.visszatoltes-Abxv13/afa.dbf (betelt)", "B: /d/adat/afa.dbf (betelt)"},
           Case{"itt: /d/ment/.dorvanw-archivum-kX3OnW/.", "itt: /d/ment/."},
           Case{"/d/adat/.strupd-q1w2e3/regi-0; /d/adat/.pack-zzzzzz/.zar", "/d/adat/; /d/adat/"},
           Case{"/d/adat/.mentes/afa.dbf, /d/adat/.x-abcdefg/b, /d/.visszatoltes-abc/c",
                "/d/adat/.mentes/afa.dbf, /d/adat/.x-abcdefg/b, /d/.visszatoltes-abc/c"},
       }) {
    EXPECT_EQ(sys::withoutWorkFolders(c.text), c.told) << c.text;
  }
}

// A folder the program keeps (the data folder), held by its descriptor: a link under its name
// is refused; once held, a work folder made in it goes into the folder held, whatever stands
// under its name since, and the holder is told when that name leads elsewhere.
TEST(HeldFolder, AKeptFolderIsGoneThroughByItsDescriptorAndToldWhenItsNameLeadsElsewhere) {
  testutil::TempDir t;
  const testswap::OwnFolder own(t / "anna/");
  fs::create_directories(t / "adat");
  sys::HeldFolder data;
  ASSERT_EQ(data.holdFolder(t / "adat/"), 0);
  EXPECT_EQ(data.shown(), t / "adat/");
  EXPECT_EQ(data.stillNamed(), 0);
  fs::rename(t / "adat", t / "adat.elvitt");
  EXPECT_EQ(data.stillNamed(), ENOENT);
  fs::create_directory_symlink(own.path(), t / "adat");
  EXPECT_EQ(data.stillNamed(), io::kNotRegular);
  sys::HeldFolder work;
  ASSERT_EQ(work.makeIn(data, ".munka-", 0), 0);
  EXPECT_EQ(work.shown().rfind(t / "adat/.munka-", 0), 0u) << work.shown();
  EXPECT_TRUE(fs::is_directory(t / "adat.elvitt/" + work.shown().substr((t / "adat/").size()))) << work.shown();
  EXPECT_EQ(own.added(), "");
  EXPECT_EQ(work.removeAll(), 0);
  fs::remove(t / "adat");
  fs::create_directories(t / "adat");
  EXPECT_EQ(data.stillNamed(), sys::kFolderMoved);
  fs::remove(t / "adat");
  fs::create_directory_symlink(own.path(), t / "adat");
  sys::HeldFolder again;
  EXPECT_EQ(again.holdFolder(t / "adat/"), io::kNotRegular);
  EXPECT_EQ(own.missing(), "");
}

// Every call of the file layer by a name below a held folder (an open, a creation, a look,
// a listing, a rename, a link, a removal, a folder's sync, a work folder's making) goes
// beneath the held descriptor once the folder's name leads to a folder of the user's own:
// the folder held gets the work, the user's folder not one open. A link on the way below it
// or a name climbing out of it is refused, never followed; once let go, a name is a name.
TEST(HeldFolder, EveryCallByANameBelowAHeldFolderGoesBeneathItWhateverItsNameLeadsToNow) {
  testutil::TempDir t;
  const testswap::OwnFolder own(t / "anna/");
  fs::create_directories(t / "adat/sub");
  { std::ofstream(t / "adat/regi.dbf") << "old"; }
  const std::string data = t / "adat/";
  sys::HeldFolder held;
  ASSERT_EQ(held.holdFolder(data), 0);
  sys::HeldFolder second;  // the same name held again: the first holder serves
  ASSERT_EQ(second.holdFolder(data), 0);
  fs::rename(t / "adat", t / "adat.elvitt");
  fs::create_directory_symlink(own.path(), t / "adat");
  {
    testswap::Watch watch(own.path());
    ASSERT_TRUE(watch.ok());
    int fd = -1;
    EXPECT_EQ(io::createFile(data + "uj.dbf", O_RDWR | O_CREAT | O_EXCL, 0666, fd), 0);
    EXPECT_EQ(io::writeAll(fd, "new", 3, data + "uj.dbf"), 0);
    EXPECT_EQ(io::closeChecked(fd, data + "uj.dbf"), 0);
    EXPECT_EQ(io::createFile(data + "sub/benn.dbf", O_RDWR | O_CREAT | O_EXCL, 0666, fd), 0);
    EXPECT_EQ(io::closeChecked(fd, data + "sub/benn.dbf"), 0);
    EXPECT_EQ(io::renameOnly(data + "uj.dbf", data + "kesz.dbf"), 0);
    EXPECT_EQ(io::linkOnly(data + "kesz.dbf", data + "sub/masik.dbf"), 0);
    EXPECT_EQ(io::renameNewSynced(data + "sub/masik.dbf", data + "harmadik.dbf"), 0);
    EXPECT_EQ(io::removeFile(data + "harmadik.dbf"), 0);
    EXPECT_EQ(io::syncFolder(data), 0);
    EXPECT_EQ(io::syncFolder(data + "sub/"), 0);
    EXPECT_EQ(io::syncPath(data + "regi.dbf"), 0);
    struct stat st;
    EXPECT_EQ(io::statusAt(data + "kesz.dbf", st), 0);
    EXPECT_EQ(io::lookAt(data, st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(sys::FILE(data + "REGI.DBF")) << "a look without regard to case, in the folder held";
    EXPECT_EQ(sys::readFile(data + "regi.dbf").value_or(""), "old");
    std::vector<std::string> names;
    for (const auto& e : sys::listDirectory(data + "*.dbf")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"kesz.dbf", "regi.dbf"}));
    sys::HeldFolder work;
    ASSERT_EQ(work.make(data, ".munka-", 0), 0);
    EXPECT_EQ(work.removeAll(), 0);
    EXPECT_EQ(watch.touched(), "");
  }
  EXPECT_EQ(sys::readFile(t / "adat.elvitt/kesz.dbf").value_or(""), "new");
  EXPECT_TRUE(fs::exists(t / "adat.elvitt/sub/benn.dbf"));
  EXPECT_EQ(own.added(), "");
  EXPECT_EQ(own.missing(), "");

  // Below the held folder a link on the way, or a climb out of it, is refused.
  fs::create_directory_symlink(own.path(), t / "adat.elvitt/docs");
  int fd = -1;
  for (const std::string& name : {data + "docs/level.odt", data + "docs/uj", data + "../anna/jegyzet.txt",
                                  data + "sub/../../anna/jegyzet.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(io::openExisting(name, O_RDONLY, fd), io::kNotRegular);
    EXPECT_EQ(io::createFile(name, O_RDWR | O_CREAT, 0666, fd), io::kNotRegular);
    EXPECT_NE(io::removeFile(name), 0);
  }
  EXPECT_EQ(own.missing(), "");
  EXPECT_EQ(own.added(), "");

  // Let go by both: the name is gone by again (to the user's own folder, as asked).
  held.release();
  second.release();
  EXPECT_TRUE(sys::FILE(data + "jegyzet.txt"));
}

// A name looked for without regard to case in a folder below the held one: the folder's look
// and its listing's open each find their way down beneath the held folder once (a third way
// down, only to ask whether the folder is held, made a start's listings cost one more open
// and close each). A link put in the listed folder's place at any of those looks is refused:
// no name of the folder behind it is given.
TEST(HeldFolder, AListingBelowAHeldFolderFindsItsWayDownOnceAndRefusesALinkOnTheWay) {
  testutil::TempDir t;
  fs::create_directories(t / "adat/a/b");
  fs::create_directories(t / "kint");
  { std::ofstream(t / "adat/a/b/Nev.dbf") << "in"; }
  { std::ofstream(t / "kint/NEV.DBF") << "out"; }
  const std::string data = t / "adat/";
  sys::HeldFolder held;
  ASSERT_EQ(held.holdFolder(data), 0);
  platform::path::forgetListings();
  bool ok = false;
  const auto calls = testproc::systemCallsOf(
      [&] {
        if (platform::path::resolve(data + "a/b/nev.dbf") != data + "a/b/Nev.dbf") throw std::runtime_error("not found");
      },
      &ok);
  ASSERT_TRUE(ok);
  auto count = [&](long nr) {
    const auto it = calls.find(nr);
    return it == calls.end() ? 0 : it->second;
  };
  // The name's own look, the folder's look and the listing's open: one way down each.
  EXPECT_LE(count(SYS_openat2) + count(SYS_openat), 4);

  // The listed folder swapped for a link to another at the k-th look beneath the held folder.
  int looks = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    fs::remove(t / "adat/a/b.elvitt");
    if (fs::is_symlink(t / "adat/a/b")) fs::remove(t / "adat/a/b");
    if (fs::exists(t / "adat/a/b.orig")) fs::rename(t / "adat/a/b.orig", t / "adat/a/b");
    platform::path::forgetListings();
    int point = 0;
    sys::sharedFolderHook() = [&](const std::string&) {
      if (++point != at) return;
      fs::rename(t / "adat/a/b", t / "adat/a/b.orig");
      fs::create_directory_symlink(t / "kint", t / "adat/a/b");
    };
    const std::string found = platform::path::resolve(data + "a/b/nev.dbf");
    sys::sharedFolderHook() = nullptr;
    if (point < at) break;  // every look had its turn
    looks = at;
    EXPECT_NE(found, data + "a/b/NEV.DBF");
  }
  if (fs::exists(t / "adat/a/b.orig")) {
    fs::remove(t / "adat/a/b");
    fs::rename(t / "adat/a/b.orig", t / "adat/a/b");
  }
  EXPECT_GE(looks, 2);
}

// One answer of the system is one code, whichever layer maps it, and so one cause.
TEST(OneErrnoMapper, EveryLayerMapsAnAnswerOfTheSystemAlike) {
  for (const int err : {EROFS, ENOMEM, ENODEV, EAGAIN, ENAMETOOLONG, ENOMEDIUM, ETIMEDOUT, ENOTCONN, EOPNOTSUPP,
                        sys::kNoPathThroughDescriptor, EIO, ENOSPC, ELOOP, EACCES}) {
    SCOPED_TRACE(err);
    EXPECT_EQ(sys::osCodeFromErrno(err), platform::osCodeFromErrno(err));
  }
  EXPECT_NE(sys::failureCause(sys::osCodeFromErrno(sys::kNoPathThroughDescriptor)).find("nincs /proc"),
            std::string::npos);
  EXPECT_EQ(sys::failureCause(sys::osCodeFromErrno(sys::kNoPrivateFolder)).find("hivatkozás"), std::string::npos);
}
