// The engine's own locks against another process that holds them: every wait polls, runs
// its rounds through the wait hook (where the program keeps its window alive and shows its
// box), and goes on by itself once the other lets go.
#include <fcntl.h>
#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbtest.h"
#include "otherprocess.h"
#include "platform/db/ofdlock.h"
#include "platform/db/workspace.h"
#include "platform/sys/files.h"

using namespace platform;
using namespace platform::db;

namespace {

struct Round {
  LockKind kind;
  std::string file;
  int hundredths;
};

class LockWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DBCREATE(dir / "t", std::vector<FieldSpec>{{"CODE", 'C', 8, 0}, {"NOTE", 'M', 10, 0}}));
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "T", false));
    ASSERT_TRUE(DBCREATEINDEX(dir / "t1", "CODE", Value::block([](const Args&) { return fieldGetByName("CODE"); })));
    ASSERT_TRUE(DBAPPEND());
    fieldPutByName("CODE", Value("A"));
    fieldPutByName("NOTE", Value("first note"));
    DBCLOSEALL();
    previous_ = setLockWaitHook([this](LockKind kind, const std::string& file) -> LockWaitRounds {
      ++waitsBegun;
      return [this, kind, file](int hs) {
        rounds.push_back({kind, file, hs});
        if (rounds.size() == letGoAt) other.reset();
      };
    });
  }
  void TearDown() override {
    setLockWaitHook(std::move(previous_));
    other.reset();
    DBCLOSEALL();
  }
  // Another process takes the lock byte of the file (exclusive) and holds it until it is
  // told to let go.
  void holdElsewhere(const std::string& file, std::uint64_t byte) {
    other.emplace([file, byte] {
      const int fd = ::open(file.c_str(), O_RDWR);
      if (fd < 0 || !ofdTryLock(fd, byte, 1, true)) throw std::runtime_error("not held");
    });
    ASSERT_TRUE(other->ready());
  }
  // Another process holds a read lease on the file, as a file server holds one on a file of
  // its own disk, and leaves the break a writer's open starts unanswered until it is told
  // to let go. False where the system gives no lease.
  bool holdLease(const std::string& file) {
    {
      const int fd = ::open(file.c_str(), O_RDONLY);
      const bool leases = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
      if (fd >= 0) ::close(fd);
      if (!leases) return false;
    }
    other.emplace([file] {
      ::signal(SIGIO, SIG_IGN);
      const int fd = ::open(file.c_str(), O_RDONLY);
      if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) throw std::runtime_error("no lease");
    });
    return other->ready();
  }
  void openShared() {
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "T", true));
    ASSERT_TRUE(ORDLISTADD(dir / "t1", {}, Value::block([](const Args&) { return fieldGetByName("CODE"); })));
  }

  dbtest::TempDir dir;
  std::optional<testproc::OtherWorkstation> other;
  std::vector<Round> rounds;
  std::size_t letGoAt = 3;  // the round at which the other process lets go
  int waitsBegun = 0;

 private:
  LockWaitHook previous_;
};

}  // namespace

// Each lock: the waiter is seen in its rounds (not in the kernel) while the other holds it,
// and finishes by itself once the other lets go.
TEST_F(LockWaits, EachLockOfTheEngineWaitsInRoundsUntilTheOtherLetsGo) {
  struct Case {
    const char* name;
    std::string file;  // the file whose byte the other holds
    std::uint64_t byte;
    LockKind kind;
    std::function<void()> before;  // here, before the other takes the lock
    std::function<void()> wait;    // here: waits, and checks what it got
    bool lease = false;            // the other holds a lease on the file, not its byte
  };
  const std::string dbf = dir / "t.dbf", ntx = dir / "t1.ntx", dbt = dir / "t.dbt", plain = dir / "plain.txt";
  { std::ofstream(plain) << "x"; }
  const std::vector<Case> cases = {
      {"append", dbf, kAppendLock, LockKind::Append, [&] { openShared(); },
       [&] {
         ASSERT_TRUE(DBAPPEND());
         EXPECT_EQ(RECNO(), 2);
         fieldPutByName("CODE", Value("B"));
         DBCOMMIT();
         DBUNLOCK();
         EXPECT_EQ(LASTREC(), 2);
       }},
      {"index open", ntx, kOpenLock, LockKind::IndexOpen, [] {},
       [&] {
         openShared();
         EXPECT_TRUE(DBSEEK(Value("A")));
       }},
      {"index change", ntx, kOpenLock, LockKind::IndexOpen, [&] { openShared(); },
       [&] {
         ASSERT_TRUE(DBRLOCK(1));
         fieldPutByName("CODE", Value("C"));
         DBCOMMIT();
         DBUNLOCK();
         EXPECT_TRUE(DBSEEK(Value("C")));
       }},
      {"memo", dbt, kOpenLock, LockKind::Memo, [&] { openShared(); },
       [&] {
         DBGOTO(1);
         EXPECT_EQ(fieldGetByName("NOTE").textOr(), "first note");
       }},
      {"gate", plain, 0x3FFFFFE0ULL, LockKind::Gate, [] {},
       [&] {
         const int h = sys::FOPEN(plain, sys::fo::ReadWrite);
         EXPECT_GE(h, 0);
         sys::FCLOSE(h);
       }},
      {"lease", plain, 0, LockKind::Lease, [] {},
       [&] {
         const int h = sys::FOPEN(plain, sys::fo::ReadWrite);
         EXPECT_GE(h, 0);
         sys::FCLOSE(h);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rounds.clear();
    waitsBegun = 0;
    c.before();
    if (!c.lease) holdElsewhere(c.file, c.byte);
    else if (!holdLease(c.file)) continue;  // no leases here
    c.wait();
    EXPECT_FALSE(other) << "finished before the other let go";
    ASSERT_GE(rounds.size(), letGoAt);
    EXPECT_EQ(waitsBegun, 1);
    EXPECT_EQ(rounds[0].kind, c.kind);
    EXPECT_EQ(rounds[0].file, c.file);
    EXPECT_EQ(rounds[0].hundredths, 1);
    DBCLOSEALL();
  }
}

// A lock refused for another reason than a holder is no wait: an error at once.
TEST_F(LockWaits, ARefusalThatIsNoHolderFailsAtOnce) {
  const int fd = ::open((dir / "t.dbf").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(ofdLockPolled(fd, kAppendLock, 1, true, LockKind::Append, dir / "t.dbf"));
  EXPECT_EQ(errno, EBADF);
  EXPECT_TRUE(rounds.empty());
  // Free: at the first try, no round.
  const int rw = ::open((dir / "t.dbf").c_str(), O_RDWR);
  EXPECT_TRUE(ofdLockPolled(rw, kAppendLock, 1, true, LockKind::Append, dir / "t.dbf"));
  EXPECT_TRUE(rounds.empty());
  ::close(rw);
  ::close(fd);
}
