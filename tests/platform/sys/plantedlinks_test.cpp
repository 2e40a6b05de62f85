// Every open of the program's files in a folder others write: a link planted under the name
// is never followed (the file it names is neither read, written, emptied nor given a mode),
// a FIFO under it neither holds the open nor is read, and the caller gets the one cause the
// user is told.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/error.h"
#include "platform/db/dbf.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/sys/zip.h"
#include "testdir.h"

namespace io = platform::sys::io;
namespace sys = platform::sys;

namespace {

constexpr const char* kSecret = "the victim's own bytes, 0600\n";

struct Opener {
  const char* name;
  // 0 when the open went through, else the errno (or FERROR()) it failed with.
  std::function<int(const std::string& file)> open;
  bool ferror = false;  // fails with a Windows-style code through FERROR()
};

// The answer of an open made through fd, which is closed after it: the open runs first, then
// its descriptor is read (never the other way round, as two arguments of one call would be).
template <class Open>
int closedAfter(Open open) {
  int fd = -1;
  const int err = open(fd);
  if (fd >= 0) ::close(fd);
  return err;
}

const Opener kOpeners[] = {
    {"createFile O_TRUNC", [](const std::string& f) { return closedAfter([&](int& fd) { return io::createFile(f, O_WRONLY | O_CREAT | O_TRUNC, 0666, fd); }); }},
    {"createFile O_APPEND", [](const std::string& f) { return closedAfter([&](int& fd) { return io::createFile(f, O_RDWR | O_APPEND | O_CREAT, 0644, fd); }); }},
    {"openExisting rw", [](const std::string& f) { return closedAfter([&](int& fd) { return io::openExisting(f, O_RDWR, fd); }); }},
    {"openExisting read", [](const std::string& f) { return closedAfter([&](int& fd) { return io::openExisting(f, O_RDONLY, fd); }); }},
    {"openOrCreate", [](const std::string& f) { return closedAfter([&](int& fd) { return sys::openOrCreate(f, O_RDWR | O_APPEND, fd); }); }},
    {"FCREATE", [](const std::string& f) { const int h = sys::FCREATE(f); if (h >= 0) sys::FCLOSE(h); return h >= 0 ? 0 : sys::FERROR(); }, true},
    {"FOPEN", [](const std::string& f) { const int h = sys::FOPEN(f, sys::fo::ReadWrite); if (h >= 0) sys::FCLOSE(h); return h >= 0 ? 0 : sys::FERROR(); }, true},
    {"readFile", [](const std::string& f) { return sys::readFile(f) ? 0 : sys::FERROR(); }, true},
    {"copyFile from", [](const std::string& f) { return sys::copyFile(f, f + ".copy") ? 0 : sys::FERROR(); }, true},
    {"table create", [](const std::string& f) {
       try {
         platform::db::DbfFile::create(f, {{"NEV", 'C', 10, 0}});
         return 0;
       } catch (const platform::RuntimeError& e) {
         return e.error().osCode;
       }
     }, true},
};

TEST(PlantedLinks, NoOpenFollowsALinkOrWaitsOnAFifoUnderTheName) {
  for (const bool fifo : {false, true}) {
    for (const Opener& o : kOpeners) {
      SCOPED_TRACE(std::string(o.name) + (fifo ? " FIFO" : " link"));
      testutil::TempDir outside, shared;
      outside.write("victim", kSecret);
      ::chmod((outside / "victim").c_str(), 0600);
      const std::string planted = shared / "terheles.jnl";
      if (fifo) ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0);
      else ASSERT_EQ(::symlink((outside / "victim").c_str(), planted.c_str()), 0);

      const int err = o.open(planted);
      EXPECT_EQ(err, o.ferror ? platform::os::NotRegularFile : io::kNotRegular);
      EXPECT_EQ(outside.read("victim"), kSecret);
      struct stat st;
      ASSERT_EQ(::stat((outside / "victim").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      // What stands under the name stays as it was planted.
      ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
      EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
      EXPECT_FALSE(shared.exists("terheles.jnl.copy"));
    }
  }
  // The user reads the file and the way out.
  const std::string told = sys::failedWriteCause("/adat/terheles.jnl", platform::os::NotRegularFile) + ". " +
                           sys::failedWriteRemedy(platform::os::NotRegularFile);
  EXPECT_NE(told.find("/adat/terheles.jnl helyén hivatkozás (link) vagy különleges fájl áll"), std::string::npos) << told;
  EXPECT_NE(told.find("eltávolítása után"), std::string::npos) << told;
}

// A file made where there was none: under a name of its own first, given the name by a
// rename that replaces nothing, with the mode of the folder it is made in whatever the
// umask (every member of a shared folder writes the journal another made), and a file that
// is there is opened as it stands.
TEST(PlantedLinks, AFileOpenedOrMadeTakesItsFoldersModeAndReplacesNothing) {
  testutil::TempDir d;
  ASSERT_EQ(::chmod(d.path().c_str(), 0770), 0);
  const mode_t old = ::umask(022);
  int fd = -1;
  ASSERT_EQ(sys::openOrCreate(d / "visszavont.txt", O_RDWR, fd), 0);
  ::umask(old);
  ASSERT_EQ(::write(fd, "a\n", 2), 2);
  ::close(fd);
  struct stat st;
  ASSERT_EQ(::stat((d / "visszavont.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  ASSERT_EQ(sys::openOrCreate(d / "visszavont.txt", O_RDWR | O_APPEND, fd), 0);
  ASSERT_EQ(::write(fd, "b\n", 2), 2);
  ::close(fd);
  EXPECT_EQ(d.read("visszavont.txt"), "a\nb\n");
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(d.path())) ++names;
  EXPECT_EQ(names, 1u) << "no work name left beside it";
}

// An archive offered for reading, and a mode kept from a model: a link or a FIFO under the
// name is refused before anything is read or changed.
TEST(PlantedLinks, AnArchiveOrAModelUnderALinkIsRefused) {
  testutil::TempDir outside, shared;
  outside.write("victim", kSecret);
  ::chmod((outside / "victim").c_str(), 0600);
  ASSERT_EQ(::symlink((outside / "victim").c_str(), (shared / "mentes.zip").c_str()), 0);
  ASSERT_EQ(::mkfifo((shared / "fifo.zip").c_str(), 0666), 0);
  for (const char* name : {"mentes.zip", "fifo.zip"}) {
    std::string error;
    EXPECT_FALSE(sys::archiveEntryNames(shared / name, &error)) << name;
    EXPECT_NE(error.find("hivatkozás (link) vagy különleges fájl"), std::string::npos) << error;
  }
  // A mode given to a file through a link planted under its name reaches nothing.
  shared.write("model", "m");
  ::chmod((shared / "model").c_str(), 0644);
  EXPECT_FALSE(sys::keepMode(shared / "model", shared / "mentes.zip"));
  struct stat st;
  ASSERT_EQ(::stat((outside / "victim").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(outside.read("victim"), kSecret);
}

// A fresh name a killed making left beside the name it was made for is taken away by the
// next making only when it is this user's own: another member's is hers to take up.
TEST(PlantedLinks, AMakingTakesAwayOnlyThisUsersOwnLeftFreshNames) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  testutil::TempDir d;
  const std::string own = d / ".visszavont.txt.aaaaaa", others = d / ".visszavont.txt.bbbbbb";
  for (const std::string& f : {own, others}) ASSERT_TRUE(std::ofstream(f).good()) << f;
  ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
  int fd = -1;
  ASSERT_EQ(sys::openOrCreate(d / "visszavont.txt", O_RDWR, fd), 0);
  ::close(fd);
  EXPECT_FALSE(std::filesystem::exists(own)) << "this user's own left fresh name stays";
  EXPECT_TRUE(std::filesystem::exists(others)) << "another user's left fresh name went";
}

}  // namespace
