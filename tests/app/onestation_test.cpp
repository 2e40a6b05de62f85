// The one workstation of a share whose locks stay on each machine: the mark
// `egymunkahely.jel` is read by every start, whatever file system its own path to the folder
// lies on (the office's machine on its local disk beside a FUSE client), and judged alive by
// the lock its holder keeps, or by the boot it names: a mark of a machine of the same name
// (a clone) is never taken for a gone process of this one.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <vector>

#include "app/shell/storage.h"
#include "appdata.h"
#include "apptestdir.h"
#include "eventwait.h"
#include "platform/db/ofdlock.h"
#include "platform/gui/harness.h"
#include "platform/sys/filesystem.h"
#include "platform/sys/files.h"

namespace fs = std::filesystem;
namespace shell = dorvanw::shell;

namespace {

// The file system every folder is on, while one lives.
struct OnFileSystem {
  explicit OnFileSystem(const char* type) {
    platform::sys::FolderFileSystem said;
    said.known = true;
    said.type = type;
    said.magic = std::string(type).rfind("fuse", 0) == 0 ? 0x65735546 : 0xEF53;
    said.blocks = 1000;
    said.freeBytes = std::uint64_t{1} << 30;
    platform::sys::fileSystemHook() = [said](const std::string&, platform::sys::FolderFileSystem& out) {
      out = said;
      return true;
    };
  }
  ~OnFileSystem() { platform::sys::fileSystemHook() = nullptr; }
};

std::string text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string thisBoot() {
  std::string id = text("/proc/sys/kernel/random/boot_id");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

std::string host() {
  char h[256] = {};
  ::gethostname(h, sizeof h - 1);
  return h;
}

// A process number of this machine whose process has ended.
long gonePid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A process of this machine that has ended and is not yet reaped (its parent has not asked):
// its number and its start time still stand in /proc, as those of a killed workstation whose
// parent is slow to take its end.
struct Unreaped {
  Unreaped() {
    pid = ::fork();
    if (pid == 0) ::_exit(0);
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    // The fields after the name: the state is the 3rd, the start time the 22nd.
    const auto field = [&](int n) {
      const std::string t = text(stat);
      std::istringstream in(t.substr(t.rfind(')') + 1));
      std::string f;
      for (int i = 3; i <= n && in >> f;) ++i;
      return f;
    };
    EXPECT_TRUE(testwait::until([&] { return field(3) == "Z"; }, [] { ::usleep(1000); }));
    start = field(22);
  }
  ~Unreaped() {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  pid_t pid = -1;
  std::string start;
};

// Whether a start on that file system is refused ("" when it goes on, else what it says).
std::string refused(const std::string& dir) {
  try {
    shell::refuseSecondWorkstation(dir);
    return {};
  } catch (const shell::StartupError& e) {
    return e.what();
  }
}

// A data folder, and the boxes a start shows answered (the lock-less start tells the clerk
// so in a box: answered, never waited on).
class OneWorkstation : public ::testing::Test {
 protected:
  void SetUp() override { platform::gui::harness::ensureApplication(); }
  apptest::Boxes boxes;
  apptest::TempDir t;
  const std::string dir = t.path();
  const std::string mark = dir + shell::kOneWorkstationMark;
  const std::string me = host();
};

TEST_F(OneWorkstation, EveryStartReadsTheMarkAndJudgesItByItsLockOrItsBoot) {
  {
    SCOPED_TRACE("a workstation through a FUSE client works; another starts on the local disk");
    {
      OnFileSystem fuse("fuse.sshfs");
      ASSERT_EQ(refused(dir), "");
    }
    ASSERT_TRUE(fs::exists(mark));
    OnFileSystem local("ext4");
    const std::string told = refused(dir);
    EXPECT_NE(told.find("a(z) " + me + " gép dolgozik vele"), std::string::npos) << told;
    shell::releaseSecondWorkstationMark();
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_EQ(refused(dir), "") << "no mark: the local start works, and leaves none";
    EXPECT_FALSE(fs::exists(mark));
  }
  const Unreaped zombie;
  const struct {
    const char* what;
    std::string line;
    bool alive;
  } marks[] = {
      {"a machine of the same name, another boot (a clone)", me + " " + std::to_string(gonePid()) + " " +
                                                                   "0e6b1b7c-0000-4000-8000-000000000000 100\n",
       true},
      {"an older mark of this machine's name only", me + " " + std::to_string(gonePid()) + "\n", true},
      {"another machine", "konyha2 4242 " + thisBoot() + " 100\n", true},
      {"this boot, a process that is gone", me + " " + std::to_string(gonePid()) + " " + thisBoot() + " 100\n",
       false},
      {"this boot, a later process under its number", me + " 1 " + thisBoot() + " 999999999999\n", false},
      {"this boot, a process that ended and is not yet reaped",
       me + " " + std::to_string(zombie.pid) + " " + thisBoot() + " " + zombie.start + "\n", false},
  };
  for (const auto& m : marks) {
    for (const char* type : {"fuse.sshfs", "ext4"}) {
      SCOPED_TRACE(std::string(m.what) + " on " + type);
      std::ofstream(mark, std::ios::binary) << m.line;
      OnFileSystem on(type);
      const std::string told = refused(dir);
      EXPECT_EQ(told.empty(), !m.alive) << told;
      if (m.alive) EXPECT_NE(told.find("gép dolgozik vele"), std::string::npos) << told;
      // A lock-less start takes a gone one's mark over; a start with locks leaves it.
      if (!m.alive && std::string(type) == "fuse.sshfs") EXPECT_NE(text(mark), m.line);
      else EXPECT_EQ(text(mark), m.line);
      shell::releaseSecondWorkstationMark();
      fs::remove(mark);
    }
  }
}

// The presence records of the folder.
std::vector<std::string> presences(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (shell::isPresenceRecord(e.path().filename().string())) out.push_back(e.path().string());
  return out;
}

// The pause of a lock-less start's watch, as the test plays the other machine meanwhile.
struct WatchPause {
  explicit WatchPause(std::function<void()> look) : look_(std::move(look)) {
    shell::setPresenceWatchPause([this](int) {
      ++looks;
      look_();
    });
  }
  ~WatchPause() { shell::setPresenceWatchPause(nullptr); }
  int looks = 0;

 private:
  std::function<void()> look_;
};

// Whichever comes second is told: a start on a file system with locks (the office's machine on
// its own disk) leaves its presence, locked and beating, and a start through a share whose locks
// stay on its machine that comes later is refused while that presence is alive: by its lock or
// its boot where they tell, else by its beat while the start watches it (another machine's
// lock does not reach it). A record that never beats, or of a process of this boot that is
// gone, lets it in; on a file system with locks a record whose lock is free is gone and goes.
TEST_F(OneWorkstation, ALockLessStartAfterALocalOneIsToldByItsPresence) {
  {
    SCOPED_TRACE("a workstation on the local disk works; another starts through a FUSE client");
    {
      OnFileSystem local("ext4");
      ASSERT_EQ(refused(dir), "");
    }
    const auto records = presences(dir);
    ASSERT_EQ(records.size(), 1u) << "the local start left no presence";
    const std::string first = text(records[0]);
    EXPECT_TRUE(testwait::until([&] { return text(records[0]) != first; }, [] { ::usleep(20000); }))
        << "the presence never beat";
    EXPECT_EQ(text(records[0]).size(), first.size()) << "a beat changed the record's size";
    {
      OnFileSystem fuse("fuse.sshfs");
      const std::string told = refused(dir);
      EXPECT_NE(told.find("a(z) " + me + " gép dolgozik vele"), std::string::npos) << told;
      EXPECT_FALSE(fs::exists(mark)) << "the refused start left its mark";
    }
    shell::releaseSecondWorkstationMark();
    EXPECT_TRUE(presences(dir).empty()) << "the presence stayed after the end";
  }
  const std::string otherBoot = "0e6b1b7c-0000-4000-8000-000000000000";
  const Unreaped zombie;
  const std::string beatZero = " 00000000000000000000\n";
  const struct {
    const char* what;
    std::string line;
    bool beats;
    bool alive;
    bool watched;
  } records[] = {
      {"another machine whose record beats", "irodagep 4242 " + otherBoot + " 100" + beatZero, true, true, true},
      {"another machine whose record never beats", "irodagep 4242 " + otherBoot + " 100" + beatZero, false, false, true},
      {"a machine of this name, another boot, beating", me + " 4242 " + otherBoot + " 100" + beatZero, true, true, true},
      {"this boot, a process that is gone", me + " " + std::to_string(gonePid()) + " " + thisBoot() + " 100" + beatZero,
       false, false, false},
      {"this boot, a process that ended and is not yet reaped",
       me + " " + std::to_string(zombie.pid) + " " + thisBoot() + " " + zombie.start + beatZero, false, false, false},
  };
  for (const auto& r : records) {
    SCOPED_TRACE(r.what);
    const std::string record = dir + "munkahely-abc123.jel";
    std::ofstream(record, std::ios::binary) << r.line;
    {
      WatchPause pause([&] {
        if (r.beats && pause.looks == 3) std::ofstream(record, std::ios::binary) << r.line.substr(0, r.line.size() - 2) + "1\n";
      });
      OnFileSystem fuse("fuse.sshfs");
      const std::string told = refused(dir);
      EXPECT_EQ(told.empty(), !r.alive) << told;
      if (r.alive) EXPECT_NE(told.find("a(z) " + r.line.substr(0, r.line.find(' ')) + " gép dolgozik vele"), std::string::npos) << told;
      EXPECT_EQ(pause.looks > 0, r.watched);
      EXPECT_EQ(fs::exists(mark), !r.alive);
      EXPECT_TRUE(fs::exists(record)) << "a lock-less start removed a presence";
      shell::releaseSecondWorkstationMark();
    }
    {
      OnFileSystem local("ext4");
      const int held = ::open(record.c_str(), O_RDWR);
      ASSERT_GE(held, 0);
      ASSERT_TRUE(platform::db::ofdTryLock(held, 0, 1, true));
      EXPECT_EQ(refused(dir), "");
      shell::releaseSecondWorkstationMark();
      EXPECT_TRUE(fs::exists(record)) << "a held presence went";
      ::close(held);
      EXPECT_EQ(refused(dir), "");
      shell::releaseSecondWorkstationMark();
      EXPECT_FALSE(fs::exists(record)) << "a presence whose lock is free stayed";
    }
    fs::remove(record);
  }
}


// The records are judged beneath the data folder the start holds, never by its name, and a
// name of a record that holds a link is nobody's presence: what it points at (a file of the
// clerk's own, saying this very process works) is neither read, nor removed, nor followed,
// and the link stays. A data folder swapped for a link to another folder while a lock-less
// start watches is not looked into: the watch, the mark and its removal stay in the folder
// held.
TEST_F(OneWorkstation, ARecordsNameOrTheFolderHoldingALinkIsNeverFollowed) {
  apptest::TempDir clerk;
  const std::string own = clerk.path() + "sajat.txt";
  std::string self = text("/proc/self/stat");
  self = self.substr(self.rfind(')') + 1);
  std::istringstream fields(self);
  std::string start;
  for (int n = 3; n <= 22 && fields >> start;) ++n;
  const std::string line = me + " " + std::to_string(::getpid()) + " " + thisBoot() + " " + start + " 00000000000000000000\n";
  std::ofstream(own, std::ios::binary) << line;
  const std::string planted = dir + "munkahely-ABCDEF.jel";
  ASSERT_EQ(::symlink(own.c_str(), planted.c_str()), 0);
  for (const char* type : {"fuse.sshfs", "ext4"}) {
    SCOPED_TRACE(type);
    {
      OnFileSystem on(type);
      EXPECT_EQ(refused(dir), "");
      shell::releaseSecondWorkstationMark();
    }
    EXPECT_TRUE(fs::is_symlink(planted)) << "the planted link went";
    EXPECT_EQ(text(own), line) << "the clerk's file was changed";
  }
  fs::remove(planted);

  std::string base = dir;
  while (base.back() == '/') base.pop_back();
  const std::string moved = base + "-el", elsewhere = clerk.path() + "mas/";
  const std::string record = "munkahely-abc123.jel";
  const std::string still = "irodagep 4242 0e6b1b7c-0000-4000-8000-000000000000 100 00000000000000000000\n";
  std::ofstream(dir + record, std::ios::binary) << still;
  fs::create_directory(elsewhere);
  std::ofstream(elsewhere + record, std::ios::binary) << still.substr(0, still.size() - 2) + "1\n";
  {
    WatchPause pause([&] {
      if (pause.looks != 2) return;
      fs::rename(base, moved);
      fs::create_directory_symlink(elsewhere, base);
    });
    OnFileSystem fuse("fuse.sshfs");
    EXPECT_EQ(refused(dir), "") << "the watch read a record through the link";
    EXPECT_GT(pause.looks, 2);
    EXPECT_TRUE(fs::exists(moved + "/" + shell::kOneWorkstationMark));
    shell::releaseSecondWorkstationMark();
  }
  EXPECT_FALSE(fs::exists(moved + "/" + shell::kOneWorkstationMark)) << "the mark stayed in the folder held";
  EXPECT_FALSE(fs::exists(elsewhere + shell::kOneWorkstationMark));
  EXPECT_TRUE(fs::exists(elsewhere + record));
  fs::remove(base);
  fs::rename(moved, base);
}

}  // namespace
