// The engine's own locks against another process that holds them: every wait polls, runs
// its rounds through the wait hook (where the program keeps its window alive and shows its
// box), and goes on by itself once the other lets go.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbtest.h"
#include "eventwait.h"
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
        ++roundsSeen;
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
  void openShared() {
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "t", "T", true));
    ASSERT_TRUE(ORDLISTADD(dir / "t1", {}, Value::block([](const Args&) { return fieldGetByName("CODE"); })));
  }

  dbtest::TempDir dir;
  std::optional<testproc::OtherWorkstation> other;
  std::vector<Round> rounds;
  std::size_t letGoAt = 3;  // the round at which the other process lets go
  int waitsBegun = 0;
  std::atomic<int> roundsSeen{0};  // for a thread of the test that watches the wait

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rounds.clear();
    waitsBegun = 0;
    c.before();
    holdElsewhere(c.file, c.byte);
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

namespace {

// Whether a lock of the file (by its inode) has a waiter queued in the kernel.
bool kernelWaiterOn(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string tail = ":" + std::to_string(inode);
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") == std::string::npos) continue;
    std::istringstream words(line);
    for (std::string w; words >> w;)
      if (w.size() > tail.size() && w.compare(w.size() - tail.size(), tail.size(), tail) == 0) return true;
  }
  return false;
}

LockWaitCounts since(const LockWaitCounts& was) {
  LockWaitCounts now = lockWaitCounts();
  now.kernelWaits -= was.kernelWaits;
  now.wokenHolding -= was.wokenHolding;
  now.periodsEnded -= was.periodsEnded;
  now.kernelWaitsFailed -= was.kernelWaitsFailed;
  now.polledBackOffs -= was.polledBackOffs;
  return now;
}

void expectCounts(const LockWaitCounts& got, const LockWaitCounts& want) {
  EXPECT_EQ(got.kernelWaits, want.kernelWaits);
  EXPECT_EQ(got.wokenHolding, want.wokenHolding);
  EXPECT_EQ(got.periodsEnded, want.periodsEnded);
  EXPECT_EQ(got.kernelWaitsFailed, want.kernelWaitsFailed);
  EXPECT_EQ(got.polledBackOffs, want.polledBackOffs);
}

int g_kernelWaitErr = 0;
int injectedKernelWaitErr() { return g_kernelWaitErr; }

}  // namespace

// The back-off waits in the kernel: the waiter stands in the lock's queue while the other
// holds it and goes on when it lets go, without a try or a round of its own meanwhile. The
// back-off is made long here, so that only the kernel's wake lets the waiter go on.
TEST_F(LockWaits, TheBackOffWaitsInTheKernelAndWakesWhenTheHolderLetsGo) {
  const std::string dbf = dir / "t.dbf";
  letGoAt = 0;  // the watcher below lets go
  const long before = setLockWaitBackOff(std::chrono::microseconds(testwait::kHangGuard).count());
  holdElsewhere(dbf, kAppendLock);
  const int fd = ::open(dbf.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  bool queued = false;
  std::thread watcher([&] {
    queued = testwait::until([&] { return kernelWaiterOn(st.st_ino) || roundsSeen > 0; }, [] { std::this_thread::yield(); });
    queued = queued && roundsSeen == 0;
    other.reset();
  });
  const LockWaitCounts was = lockWaitCounts();
  EXPECT_TRUE(ofdLockPolled(fd, kAppendLock, 1, true, LockKind::Append, dbf));
  watcher.join();
  const LockWaitCounts n = since(was);
  EXPECT_TRUE(queued) << "the waiter was not seen in the kernel's queue";
  expectCounts(n, {.kernelWaits = 1, .wokenHolding = 1});
  EXPECT_TRUE(rounds.empty());
  EXPECT_EQ(waitsBegun, 0);
  setLockWaitBackOff(before);
  ::close(fd);
}

// A holder that keeps the lock past the back-off: the thread's timer cuts the kernel's
// wait, and the wait goes on in rounds (where the program shows its box and the user may
// give up) until the other lets go. Twice on one thread: the timer serves each wait.
TEST_F(LockWaits, AKernelWaitIsCutAtTheBackOffsEndAndTheWaitGoesOnInRounds) {
  const std::string dbf = dir / "t.dbf";
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    rounds.clear();
    waitsBegun = 0;
    holdElsewhere(dbf, kAppendLock);
    const int fd = ::open(dbf.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const LockWaitCounts was = lockWaitCounts();
    EXPECT_TRUE(ofdLockPolled(fd, kAppendLock, 1, true, LockKind::Append, dbf));
    const LockWaitCounts n = since(was);
    EXPECT_FALSE(other) << "had before the other let go";
    expectCounts(n, {.kernelWaits = 1, .periodsEnded = 1});
    EXPECT_EQ(waitsBegun, 1);
    EXPECT_GE(rounds.size(), letGoAt);
    ::close(fd);
  }
}

// Where the kernel's wait is refused, or the thread blocks the signal that would cut it,
// the back-off polls as before, and the wait still goes on in rounds to its end.
TEST_F(LockWaits, AKernelWaitThatCannotBeHadFallsBackToThePoll) {
  struct Case {
    const char* name;
    int err;       // the kernel's wait fails with it (0: not injected)
    bool blocked;  // the thread blocks the real-time signals
  };
  const std::string dbf = dir / "t.dbf";
  for (const Case& c : {Case{"no locks left", ENOLCK, false}, Case{"a deadlock told", EDEADLK, false},
                        Case{"not supported", EINVAL, false}, Case{"signal blocked", 0, true}}) {
    SCOPED_TRACE(c.name);
    rounds.clear();
    waitsBegun = 0;
    holdElsewhere(dbf, kAppendLock);
    const int fd = ::open(dbf.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    g_kernelWaitErr = c.err;
    kernelLockWaitFault = injectedKernelWaitErr;
    sigset_t rt, was;
    sigemptyset(&rt);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&rt, s);
    if (c.blocked) ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &rt, &was), 0);
    const LockWaitCounts before = lockWaitCounts();
    EXPECT_TRUE(ofdLockPolled(fd, kAppendLock, 1, true, LockKind::Append, dbf));
    const LockWaitCounts n = since(before);
    if (c.blocked) ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
    kernelLockWaitFault = nullptr;
    EXPECT_FALSE(other) << "had before the other let go";
    const long tried = c.err != 0 ? 1 : 0;  // a refused kernel wait was begun
    expectCounts(n, {.kernelWaits = tried, .kernelWaitsFailed = tried, .polledBackOffs = 1});
    EXPECT_EQ(waitsBegun, 1);
    EXPECT_GE(rounds.size(), letGoAt);
    ::close(fd);
  }
}
