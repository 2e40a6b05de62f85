// The one workstation of a share whose locks stay on each machine: the mark
// `egymunkahely.jel` is read by every start, whatever file system its own path to the folder
// lies on (the office's machine on its local disk beside a FUSE client), and judged alive by
// the lock its holder keeps, or by the boot it names: a mark of a machine of the same name
// (a clone) is never taken for a gone process of this one.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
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
#include "platform/sys/checkedio.h"
#include "platform/sys/oscause.h"
#include "proclib/msgbox/msgbox.h"
#include "readfault.h"
#include "syscalls.h"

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

// While one lives, the clerk answers yes to the question whether the program is closed on a
// machine whose record stands still (every other box takes its default).
struct ClosedThere {
  struct Yes : kerno::MessageBoxPresenter {
    int show(const kerno::MessageBoxRequest& box) override {
      if (box.text.find("Biztosan nem fut a program") == std::string::npos) return box.defaultButton;
      ++asked;
      return 1;
    }
    int asked = 0;
  };
  ClosedThere() : yes(std::make_shared<Yes>()), previous(kerno::setMessageBoxPresenter(yes)) {}
  ~ClosedThere() { kerno::setMessageBoxPresenter(previous); }
  std::shared_ptr<Yes> yes;
  std::shared_ptr<kerno::MessageBoxPresenter> previous;
};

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
      if (m.alive) { EXPECT_NE(told.find("gép dolgozik vele"), std::string::npos) << told; }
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
      // A beat that stops proves nothing: the clerk is asked, and the box's default (No) refuses.
      {"another machine whose record never beats", "irodagep 4242 " + otherBoot + " 100" + beatZero, false, true, true},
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
      if (r.alive) { EXPECT_NE(told.find("a(z) " + r.line.substr(0, r.line.find(' ')) + " gép dolgozik vele"), std::string::npos) << told; }
      EXPECT_EQ(pause.looks > 0, r.watched);
      EXPECT_EQ(fs::exists(mark), !r.alive);
      EXPECT_TRUE(fs::exists(record)) << "a lock-less start removed a presence";
      shell::releaseSecondWorkstationMark();
      // Asked only beside a record that stood still while watched, and never for one gone.
      const bool still = r.watched && !r.beats;
      std::vector<std::string> asked;
      for (const std::string& t : boxes.texts())
        if (t.find("Biztosan nem fut a program") != std::string::npos) asked.push_back(t);
      ASSERT_EQ(asked.size(), still ? 1u : 0u);
      if (still) {
        EXPECT_NE(asked[0].find("Biztosan nem fut a program a(z) irodagep gépen"), std::string::npos) << asked[0];
        EXPECT_NE(asked[0].find("munkahely-abc123.jel"), std::string::npos) << asked[0];
        // Her yes: the start works, and the record goes, so that a workstation only stopped
        // finds itself judged gone.
        const ClosedThere closed;
        EXPECT_EQ(refused(dir), "");
        EXPECT_EQ(closed.yes->asked, 1);
        EXPECT_FALSE(fs::exists(record)) << "the record judged gone stayed";
        shell::releaseSecondWorkstationMark();
        std::ofstream(record, std::ios::binary) << r.line;
      }
      boxes.shown().clear();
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
    // The record in the folder held never beats: the clerk says its program is closed.
    const ClosedThere closed;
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

namespace {
// A file a member of the share's group planted under a name: a sparse file of a terabyte,
// a FIFO, a folder.
void plant(const std::string& file, const std::string& kind) {
  if (kind == "sparse") {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
    ::close(fd);
  } else if (kind == "fifo") {
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  } else {
    ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);
  }
}
}  // namespace

// What cannot be read is no absent mark, no record-less folder: a mark the disk will not
// give back, or a file of a terabyte, a FIFO or a folder under its name, stops every start,
// told with the file and its cause, and stays as it was; so does a record that cannot be
// read beside a lock-less start, and a listing of the data folder that fails. Nothing is
// sized by what a planted file says it holds.
TEST_F(OneWorkstation, AMarkARecordOrAListingThatCannotBeReadStopsTheStartTold) {
  const std::string record = dir + "munkahely-abc123.jel";
  const struct {
    std::string what;
    std::string file;  // "" the data folder's listing
    std::string kind;  // "eio": a read that fails
    std::vector<const char*> on;
  } cases[] = {
      {"a mark the disk fails", mark, "eio", {"ext4", "fuse.sshfs"}},
      {"a sparse mark", mark, "sparse", {"ext4", "fuse.sshfs"}},
      {"a FIFO for a mark", mark, "fifo", {"ext4", "fuse.sshfs"}},
      {"a folder for a mark", mark, "folder", {"ext4", "fuse.sshfs"}},
      {"a sparse record", record, "sparse", {"fuse.sshfs"}},
      {"a record the disk fails", record, "eio", {"fuse.sshfs"}},
      {"a listing that fails", "", "eio", {"ext4", "fuse.sshfs"}},
  };
  for (const auto& c : cases) {
    if (!c.file.empty() && c.kind != "eio") plant(c.file, c.kind);
    if (!c.file.empty() && c.kind == "eio") std::ofstream(c.file, std::ios::binary) << "konyha2 4242 x 100\n";
    for (const char* type : c.on) {
      SCOPED_TRACE(c.what + " on " + type);
      std::string told;
      {
        OnFileSystem on(type);
        testfault::ReadFault fault(c.file.empty() ? dir : c.file, EIO);
        told = refused(dir);
      }
      shell::releaseSecondWorkstationMark();
      const std::string shown = c.file.empty() ? dir : c.file;
      EXPECT_NE(told.find("nem olvasható"), std::string::npos) << told;
      EXPECT_NE(told.find(shown), std::string::npos) << told;
      EXPECT_NE(told.find("A program nem indult el"), std::string::npos) << told;
      if (c.kind == "sparse") { EXPECT_NE(told.find("sokkal nagyobb"), std::string::npos) << told; }
      if (c.file != mark) { EXPECT_FALSE(fs::exists(mark)) << "the refused start left its mark"; }
      if (c.kind == "sparse") { EXPECT_EQ(fs::file_size(c.file), std::uintmax_t{1} << 40); }
      if (c.kind == "fifo") { EXPECT_TRUE(fs::is_fifo(c.file)); }
      if (c.kind == "folder") { EXPECT_TRUE(fs::is_directory(c.file)); }
      EXPECT_EQ(presences(dir).size(), c.file == record ? 1u : 0u) << "the refused start left its presence";
    }
    if (!c.file.empty()) fs::remove(c.file);
  }
}

// The mark of the one workstation is made for every member of the share's group to read,
// whatever the umask of its maker, and locked beyond its text: a reader through a Samba
// server, which bars reading a range another holds locked, reads it whole, and so a
// presence record. It goes at the orderly end by its text, whatever inode a FUSE client
// (smbnetfs) gives the file at the look; a mark another start put in its place stays.
TEST_F(OneWorkstation, TheMarkAndTheRecordAreMadeToBeReadAndTheMarkGoesAtTheEnd) {
  ASSERT_EQ(::chmod(dir.c_str(), 02770), 0);
  const mode_t was = ::umask(077);
  {
    OnFileSystem fuse("fuse.sshfs");
    ASSERT_EQ(refused(dir), "");
  }
  ::umask(was);
  struct stat st {};
  ASSERT_EQ(::stat(mark.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  const auto textUnlocked = [](const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = static_cast<off_t>(fs::file_size(file));
    const bool free = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type == F_UNLCK;
    ::close(fd);
    return free;
  };
  EXPECT_TRUE(textUnlocked(mark));
  // The mark under a new inode, with its text, as a FUSE client shows it.
  const std::string line = text(mark);
  fs::remove(mark);
  std::ofstream(mark, std::ios::binary) << line;
  shell::releaseSecondWorkstationMark();
  EXPECT_FALSE(fs::exists(mark)) << "the mark stayed after the end";
  {
    OnFileSystem fuse("fuse.sshfs");
    ASSERT_EQ(refused(dir), "");
  }
  fs::remove(mark);
  std::ofstream(mark, std::ios::binary) << "konyha2 4242 x 100\n";
  shell::releaseSecondWorkstationMark();
  EXPECT_TRUE(fs::exists(mark)) << "another start's mark went";
  fs::remove(mark);
  {
    OnFileSystem local("ext4");
    ASSERT_EQ(refused(dir), "");
  }
  const auto records = presences(dir);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(textUnlocked(records[0]));
  shell::releaseSecondWorkstationMark();
}

// A workstation another machine's start judged gone on its clerk's word (its record removed)
// writes nothing more: a write after a pause longer than its beats (a machine that slept)
// looks at its record first, before its beat has run. Its end lets the process write again.
TEST_F(OneWorkstation, AWorkstationJudgedGoneWritesNothingMore) {
  static std::atomic<std::int64_t> now{0};
  const auto before = shell::setPresenceClock([] { return now.load(); });
  {
    OnFileSystem local("ext4");
    ASSERT_EQ(refused(dir), "");
  }
  const auto records = presences(dir);
  ASSERT_EQ(records.size(), 1u);
  const std::string file = dir + "befiz.dbf";
  const auto write = [&](const std::string& bytes) {
    int fd = -1;
    int err = platform::sys::io::createFile(file, O_WRONLY | O_CREAT | O_TRUNC, 0644, fd);
    if (fd >= 0) {
      if (err == 0) err = platform::sys::io::writeAll(fd, bytes.data(), bytes.size(), file);
      ::close(fd);
    }
    return err;
  };
  EXPECT_EQ(write("6500"), 0) << "while its record stands";
  now += 2'000'000'000;
  EXPECT_EQ(write("6500"), 0) << "a pause with its record standing";
  fs::remove(records[0]);
  now += 15'000'000'000;
  EXPECT_EQ(write("11500"), platform::sys::io::kJudgedGone);
  EXPECT_EQ(text(file), "6500") << "a write went through after the record was judged gone";
  EXPECT_NE(platform::sys::failureCauseOfErrno(platform::sys::io::kJudgedGone).find("nem dolgozónak ítélte"),
            std::string::npos);
  shell::releaseSecondWorkstationMark();
  EXPECT_EQ(write("5000"), 0) << "after its end";
  shell::setPresenceClock(before);
}

// The gate before every write asks whether it runs in the process that made the presence:
// the process's id is asked of the system once, not once a write (the charging run makes
// some two hundred writes). A forked child still tells itself apart: its writes are not
// the maker's, and its own start makes a presence of its own that its writes answer to.
TEST_F(OneWorkstation, TheWritesGateAsksTheProcessIdOnce) {
  const std::string file = dir + "befiz.dbf";
  bool ok = false;
  const auto calls = testproc::systemCallsOf(
      [&] {
        {
          OnFileSystem local("ext4");
          if (!refused(dir).empty()) throw std::runtime_error("the start was refused");
        }
        int fd = -1;
        if (platform::sys::io::createFile(file, O_WRONLY | O_CREAT | O_TRUNC, 0644, fd) != 0) throw std::runtime_error("no file");
        for (int i = 0; i < 50; ++i)
          if (platform::sys::io::writeAll(fd, "6500", 4, file) != 0) throw std::runtime_error("a write failed");
        ::close(fd);
        shell::releaseSecondWorkstationMark();
      },
      &ok);
  ASSERT_TRUE(ok);
  const auto it = calls.find(SYS_getpid);
  EXPECT_LE(it == calls.end() ? 0 : it->second, 5) << "50 gated writes";
  EXPECT_EQ(text(file).size(), 200u);
}
