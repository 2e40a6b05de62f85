// Who holds a shared table: another process's register record, believed only while that
// process lives and holds the table, and a register that is no plain file never used.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../../writefault.h"
#include "dbtest.h"
#include "pinnedday.h"
#include "platform/db/holders.h"
#include "platform/db/inflight.h"
#include "platform/db/workspace.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/winapi.h"
#include "platform/time/dates.h"

using namespace platform;
using namespace platform::db;
using testfault::FaultAnswer;

namespace {

class Holders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DBCREATE(dir / "atorzs", std::vector<FieldSpec>{{"NEV", 'C', 10, 0}}));
    // Every record's time as a clerk's clock would show it.
    setClock(PinnedDay::day(), 10 * 3600 + 42 * 60);
  }
  void TearDown() override {
    DBCLOSEALL();
    PinnedDay::restore();
    for (pid_t p : children_) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
  }
  // Another process: sets its task, opens the table (shared or alone), tells it has, then
  // closes it when told (a byte on its pipe) and waits on till it is killed.
  pid_t holder(const std::string& task, bool shared) {
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      setHolderTask(task);
      const bool open = DBUSEAREA(true, std::nullopt, dir / "atorzs", "HOLD", shared, false);
      char c = open ? '1' : '0';
      (void)!::write(up[1], &c, 1);
      if (::read(down[0], &c, 1) == 1) DBCLOSEALL();
      (void)!::write(up[1], &c, 1);
      for (;;) ::pause();
    }
    ::close(up[1]);
    ::close(down[0]);
    up_ = up[0];
    down_ = down[1];
    children_.push_back(pid);
    char c = 0;
    EXPECT_EQ(::read(up_, &c, 1), 1);
    EXPECT_EQ(c, '1') << "the holder could not open the table";
    return pid;
  }
  void closeInHolder() {
    char c = 'x';
    ASSERT_EQ(::write(down_, &c, 1), 1);
    ASSERT_EQ(::read(up_, &c, 1), 1);
  }
  std::string tablePath() const { return dir / "atorzs.dbf"; }
  std::string registerText() const {
    std::ifstream in(dir / kHolderRegister, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  dbtest::TempDir dir;
  std::vector<pid_t> children_;
  int up_ = -1, down_ = -1;
};

}  // namespace

// Named while it holds the table open, shared or alone; a table closed, or the holder
// killed, leaves nobody named, though the killed one's record still stands in the register.
TEST_F(Holders, AnotherProcessIsNamedOnlyWhileItLivesAndHoldsTheTable) {
  // 11:42 on the day the clocks go forward.
  const std::string since = TIME().substr(0, 5);
  const auto who = [&](pid_t pid) {
    return "a(z) " + sys::win::GetComputerNameA() + " munkaállomás " + std::to_string(pid) + ". folyamata (" +
           sys::win::GetUserNameA() + ", Terhelés véglegesítése, " + since + " óta)";
  };
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "alone");
    const pid_t pid = holder("Terhelés véglegesítése", shared);
    const std::vector<Holder> held = holdersOf(tablePath());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].pid, pid);
    EXPECT_EQ(held[0].since, DTOS(DATE()) + since.substr(0, 2) + since.substr(3, 2));
    EXPECT_EQ(describeHolders(held), who(pid));
    EXPECT_TRUE(holdersOf(tablePath(), Holding::TaskLock).empty()) << "it holds no task lock";
    closeInHolder();
    EXPECT_TRUE(holdersOf(tablePath()).empty()) << "the table is closed there";
  }
  const pid_t killed = holder("Befizetések rögzítése", true);
  ASSERT_EQ(holdersOf(tablePath()).size(), 1u);
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  children_.pop_back();
  EXPECT_NE(registerText().find("Befizetések rögzítése"), std::string::npos) << "the record itself stays";
  EXPECT_TRUE(holdersOf(tablePath()).empty()) << "a record of a process that is gone is believed";
  // This process's own holding is never another's.
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "atorzs", "OWN", true, false));
  EXPECT_TRUE(holdersOf(tablePath()).empty());
}

// The register put back in its place by a copy of itself (the folder's files copied over
// while this process runs): our slot there is free for another process, which is named, not
// passed over as this process.
TEST_F(Holders, AnotherProcessInOurSlotOfARegisterPutInItsPlaceIsNamed) {
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "atorzs", "OWN", true, false));
  const std::string reg = dir / kHolderRegister;
  const std::string copy = reg + ".copy";
  std::filesystem::copy_file(reg, copy);
  std::filesystem::rename(copy, reg);
  const pid_t pid = holder("Újraindexelés", true);
  const std::vector<Holder> held = holdersOf(tablePath());
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].pid, pid);
  EXPECT_EQ(held[0].task, "Újraindexelés");
}

// A register name that is a link (or a second name of another file) is neither followed nor
// written: nobody is named, and the file it leads to stays as it was.
TEST_F(Holders, ARegisterThatIsALinkIsNeverFollowed) {
  const std::string target = dir / "elsewhere.txt";
  { std::ofstream(target) << "not theirs"; }
  for (const bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "hard link" : "symbolic link");
    const std::string reg = dir / kHolderRegister;
    ::unlink(reg.c_str());
    ASSERT_EQ(hardLink ? ::link(target.c_str(), reg.c_str()) : ::symlink(target.c_str(), reg.c_str()), 0);
    holder("Terhelés véglegesítése", true);
    EXPECT_TRUE(holdersOf(tablePath()).empty());
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not theirs");
    closeInHolder();
  }
}

// The register's records are written by the rule of every write, where the tests' faults
// answer, under a name that no table's mark of changes in flight takes (not even a table
// named like the register): a record the disk refuses, whole or after part of it, leaves the
// work going, and a fault scan knows that failure for one that may go untold.
TEST_F(Holders, ARecordTheDiskRefusesIsNoFailureOfTheWorkAndNoMarksName) {
  EXPECT_NE(inFlightPath(dir / "munkaall.dbf"), dir / kHolderRegister);
  for (const FaultAnswer answer : {FaultAnswer::Error, FaultAnswer::Part}) {
    SCOPED_TRACE(answer == FaultAnswer::Error ? "refused" : "in part");
    dbtest::TempDir here;
    ASSERT_TRUE(DBCREATE(here / "atorzs", std::vector<FieldSpec>{{"NEV", 'C', 10, 0}}));
    {
      testfault::WriteFault full({1, ENOSPC, true, testfault::WriteOp::Write, kHolderRegister, answer});
      ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "atorzs", "ATORZS", true, false));
      setHolderTask("Befizetések rögzítése");
      ASSERT_TRUE(DBAPPEND());
      FIELDPUT(1, Value("Kiss Anna"));
      DBCOMMIT();
      EXPECT_GE(testfault::WriteFault::failed(), 2) << "the record as the table opened, and with the task";
      EXPECT_TRUE(testfault::WriteFault::failedOnlyClosesOrRemovals());
      setHolderTask("");
    }
    DBCLOSEALL();
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "atorzs", "ATORZS", true, true));
    EXPECT_EQ(LASTREC(), 1);
    DBCLOSEALL();
  }
}

// A register any member made a sparse file of a terabyte is read no further than its slots
// reach: its holders are named as in any other.
TEST_F(Holders, ARegisterPlantedHugeIsReadOnlyAsFarAsItsSlots) {
  const std::string reg = dir / kHolderRegister;
  const int fd = ::open(reg.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
  ::close(fd);
  const pid_t pid = holder("Terhelés véglegesítése", true);
  std::vector<Holder> held;
  EXPECT_NO_THROW(held = holdersOf(tablePath()));
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].pid, pid);
}

// A record the disk refused (nothing of it written, the one before standing whole) is written
// again at the register's next use, a table opened: until then it is not taken for written,
// and another workstation's box does not go on naming an older task of this one.
TEST_F(Holders, ARecordTheDiskRefusedIsWrittenAgainAtTheRegistersNextUse) {
  ASSERT_TRUE(DBCREATE(dir / "befizet", std::vector<FieldSpec>{{"OSSZEG", 'N', 10, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "atorzs", "ATORZS", true, false));
  {
    testfault::WriteFault once({1, EIO, false, testfault::WriteOp::Write, dir / kHolderRegister});
    setHolderTask("Befizetések rögzítése");
    ASSERT_EQ(testfault::WriteFault::failed(), 1);
  }
  EXPECT_EQ(registerText().find("Befizetések rögzítése"), std::string::npos);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "befizet", "BEFIZET", true, false));
  EXPECT_NE(registerText().find("Befizetések rögzítése"), std::string::npos) << "the refused record was not written again";
  setHolderTask("");
}

// The marks' syncs a task set aside are the task's writes' business, never the register's: a
// record written meanwhile neither waits for them nor takes their answers (a failed mark's
// throw would leave the task's write unguarded, or end the program from a task's scope), and
// the task's own next write meets them.
TEST_F(Holders, ARecordWrittenWhileMarksAreSetAsideLeavesTheirAnswersToTheTasksNextWrite) {
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "atorzs", "ATORZS", true, false));
  const std::string mark = dir / "atorzs.ntm";
  const int fd = ::open(mark.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  bool answered = false;
  sys::io::syncAside({fd}, [&](const std::vector<int>&) {
    answered = true;
    throw std::runtime_error("the mark's sync failed");
  });
  EXPECT_NO_THROW(setHolderTask("Terhelés véglegesítése"));
  EXPECT_FALSE(answered) << "the register's write took the marks' answers";
  EXPECT_NE(registerText().find("Terhelés véglegesítése"), std::string::npos);
  EXPECT_THROW(sys::io::pwriteAll(fd, "x", 1, 0, mark), std::runtime_error);
  EXPECT_TRUE(answered);
  ::close(fd);
  setHolderTask("");
}
