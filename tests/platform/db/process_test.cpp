// Several processes on one data directory: concurrent appends, the lock matrix (also across
// the close of another descriptor of the same file), and a writer killed mid-work.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "dbtest.h"
#include "platform/core/settings.h"
#include "platform/db/inflight.h"
#include "platform/db/ntx.h"
#include "platform/db/readcount.h"
#include "platform/db/workspace.h"
#include "platform/db/writehook.h"
#include "platform/sys/writefault.h"

using namespace platform;
using namespace platform::db;

namespace {

Value fieldBlock(const char* name) {
  std::string n = name;
  return Value::block([n](const Args&) { return fieldGetByName(n); });
}

long pageSum(const std::string& ntx) {
  long sum = 0;
  for (std::size_t off = 1024; off + 1 < ntx.size(); off += 1024) sum += static_cast<unsigned char>(ntx[off]);
  return sum;
}

// Starts fn in a child process, whose exit code is fn's result. The child opens its own
// areas (the parent's stay untouched) and ends with _exit.
pid_t startChild(const std::function<int()>& fn) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 99;
    try {
      rc = fn();
    } catch (...) {
      rc = 98;
    }
    ::_exit(rc);
  }
  return pid;
}

// Waits for a child; returns its exit code, or -1 when it died.
int reap(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs fn in a child process and returns its exit code.
int inChild(const std::function<int()>& fn) { return reap(startChild(fn)); }

// A one-byte signal between the test and its child processes.
class Signal {
 public:
  Signal() {
    if (::pipe(fd_) != 0) fd_[0] = fd_[1] = -1;
  }
  ~Signal() {
    for (int f : fd_)
      if (f >= 0) ::close(f);
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void send() const {
    char c = 1;
    if (::write(fd_[1], &c, 1) != 1) std::perror("signal");
  }
  // True when the signal came within ms milliseconds.
  bool wait(int ms) const {
    pollfd p{fd_[0], POLLIN, 0};
    char c;
    return ::poll(&p, 1, ms) == 1 && ::read(fd_[0], &c, 1) == 1;
  }

 private:
  int fd_[2] = {-1, -1};
};

// Holds a shared append, the first time, between its count read and its record lock until
// the test lets it go on.
const Signal* gInWindow = nullptr;
const Signal* gLeaveWindow = nullptr;
void holdAppendWindow() {
  static bool held = false;
  if (held) return;
  held = true;
  gInWindow->send();
  gLeaveWindow->wait(10000);
}

class Processes : public ::testing::Test {
 protected:
  void TearDown() override { DBCLOSEALL(); }
  dbtest::TempDir dir;
};

}  // namespace

TEST_F(Processes, ConcurrentAppendsLoseAndDuplicateNothing) {
  ASSERT_TRUE(DBCREATE(dir / "log", std::vector<FieldSpec>{{"PROC", 'N', 3, 0}, {"SEQ", 'N', 5, 0}, {"CODE", 'C', 8, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "log", "log", false));
  ASSERT_TRUE(DBCREATEINDEX(dir / "bycode", "CODE", fieldBlock("CODE")));
  ASSERT_TRUE(DBCREATEINDEX(dir / "byseq", "SEQ", fieldBlock("SEQ")));
  DBCLOSEALL();
  const int kProcs = 4, kEach = 150;
  std::vector<pid_t> kids;
  for (int p = 1; p <= kProcs; ++p) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      int rc = 0;
      try {
        if (!DBUSEAREA(true, std::nullopt, dir / "log", "mine", true)) ::_exit(2);
        ORDLISTADD(dir / "bycode", {}, fieldBlock("CODE"));
        ORDLISTADD(dir / "byseq", {}, fieldBlock("SEQ"));
        for (int i = 1; i <= kEach; ++i) {
          if (!DBAPPEND()) ::_exit(3);
          FIELDPUT(1, Value(p));
          FIELDPUT(2, Value(i));
          FIELDPUT(3, Value("P" + std::to_string(p) + "-" + std::to_string(i)));
          if (i % 10 == 0) DBCOMMIT();
          DBUNLOCK();
        }
        Workspace::current().area(SELECT())->close();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child %d: %s\n", p, e.what());
        rc = 4;
      }
      ::_exit(rc);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "log", "log", true));
  EXPECT_EQ(LASTREC(), kProcs * kEach);
  EXPECT_EQ(dir.size("log.dbf"), static_cast<std::uintmax_t>(HEADER() + RECSIZE() * kProcs * kEach + 1));
  std::set<std::pair<int, int>> seen;
  for (DBGOTOP(); !DBEOF(); DBSKIP()) {
    auto key = std::make_pair(static_cast<int>(FIELDGET(1).num()), static_cast<int>(FIELDGET(2).num()));
    EXPECT_TRUE(seen.insert(key).second) << "duplicate " << key.first << "/" << key.second;
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kProcs * kEach));
  for (const char* bag : {"bycode.ntx", "byseq.ntx"}) {
    SCOPED_TRACE(bag);
    EXPECT_EQ(pageSum(dir.read(bag)), kProcs * kEach);
    ORDLISTCLEAR();
    ASSERT_TRUE(ORDLISTADD(dir / bag, {}, fieldBlock(bag[2] == 'c' ? "CODE" : "SEQ")));
    std::set<long> recs;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) recs.insert(RECNO());
    EXPECT_EQ(recs.size(), static_cast<std::size_t>(kProcs * kEach));
  }
}

TEST_F(Processes, LocksExcludeOtherProcessesAndSurviveOtherDescriptors) {
  ASSERT_TRUE(DBCREATE(dir / "vedo", std::vector<FieldSpec>{{"X", 'N', 3, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "vedo", "vedo", true));
  // The lock of the phantom record of an empty table (a protected task's lock).
  ASSERT_EQ(LASTREC(), 0);
  ASSERT_TRUE(RLOCK());
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long>{1});
  auto other = [&](const std::function<int()>& checks) { return inChild(checks); };
  EXPECT_EQ(other([&] {
              if (!DBUSEAREA(true, std::nullopt, dir / "vedo", "v2", true)) return 1;
              if (RLOCK()) return 2;
              dbtest::DefaultAnswers answers;
              if (DBAPPEND()) return 3;
              if (answers.last.genCode != gen::AppendLock || !NETERR()) return 4;
              return 0;
            }),
            0);
  DBUNLOCK();

  ASSERT_TRUE(DBCREATE(dir / "acct", std::vector<FieldSpec>{{"N", 'N', 5, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "acct", "acct", true));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(DBAPPEND());
  DBUNLOCK();
  ASSERT_TRUE(DBRLOCK(1));
  ASSERT_TRUE(DBRLOCK(2));
  EXPECT_TRUE(DBRLOCK(2)) << "a lock already held succeeds at once";
  // Another descriptor of the same file opens and closes in this process: a low-level
  // read of the header and a second area on the table.
  {
    int fd = ::open((dir / "acct.dbf").c_str(), O_RDONLY);
    char b[8];
    ASSERT_EQ(::pread(fd, b, 8, 0), 8);
    ::close(fd);
    int mine = SELECT();
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "acct", "again", true));
    EXPECT_FALSE(DBRLOCK(1)) << "two areas of one process exclude each other";
    DBCLOSEAREA();
    DBSELECTAREA(mine);
  }
  auto shared = [&](const std::function<int()>& checks) {
    return inChild([&] {
      if (!DBUSEAREA(true, std::nullopt, dir / "acct", "theirs", true)) return 90;
      return checks();
    });
  };
  EXPECT_EQ(shared([] {
              if (DBRLOCK(1) || DBRLOCK(2)) return 1;
              if (!DBRLOCK(3)) return 2;
              if (FLOCK()) return 3;
              return 0;
            }),
            0);
  EXPECT_EQ(inChild([&] {
              dbtest::DefaultAnswers answers;
              if (DBUSEAREA(true, std::nullopt, dir / "acct", "excl", false)) return 1;
              return NETERR() && answers.last.osCode == os::SharingViolation ? 0 : 2;
            }),
            0);
  DBRUNLOCK(1);
  EXPECT_EQ(DBRLOCKLIST(), std::vector<long>{2});
  EXPECT_EQ(shared([] { return DBRLOCK(1) && !DBRLOCK(2) ? 0 : 1; }), 0);
  // A file lock excludes every record lock and appends of others.
  DBUNLOCK();
  ASSERT_TRUE(FLOCK());
  EXPECT_EQ(shared([] {
              if (DBRLOCK(1) || DBRLOCK(3) || FLOCK()) return 1;
              dbtest::DefaultAnswers answers;
              if (DBAPPEND()) return 2;
              return answers.last.genCode == gen::AppendLock && answers.last.canDefault && NETERR() ? 0 : 3;
            }),
            0);
  ASSERT_TRUE(DBRLOCK(3)) << "own record locks merge into the file lock";
  DBRUNLOCK(3);
  EXPECT_EQ(shared([] { return DBRLOCK(3) ? 1 : 0; }), 0) << "the file lock still covers record 3";
  // Closing releases every lock.
  DBCLOSEALL();
  EXPECT_EQ(shared([] { return DBRLOCK(1) && FLOCK() ? 0 : 1; }), 0);
  // An exclusive open keeps everybody else out.
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "acct", "acct", false));
  EXPECT_TRUE(RLOCK());
  EXPECT_EQ(inChild([&] {
              dbtest::DefaultAnswers answers;
              if (DBUSEAREA(true, std::nullopt, dir / "acct", "s", true)) return 1;
              return NETERR() ? 0 : 2;
            }),
            0);
}

TEST_F(Processes, KilledWriterLeavesCommittedRecords) {
  ASSERT_TRUE(DBCREATE(dir / "crash", std::vector<FieldSpec>{{"ID", 'N', 7, 0}, {"TXT", 'C', 20, 0}, {"NOTE", 'M', 10, 0}}));
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipefd[0]);
    try {
      if (!DBUSEAREA(true, std::nullopt, dir / "crash", "w", true)) ::_exit(2);
      for (int i = 1;; ++i) {
        if (!DBAPPEND()) ::_exit(3);
        FIELDPUT(1, Value(i));
        FIELDPUT(2, Value("record " + std::to_string(i)));
        FIELDPUT(3, Value(std::string(static_cast<std::size_t>(i % 700), 'm')));
        DBCOMMIT();
        DBUNLOCK();
        std::int32_t n = i;
        if (::write(pipefd[1], &n, sizeof n) != sizeof n) ::_exit(4);
        // Uncommitted work in progress when the kill comes.
        if (!DBAPPEND()) ::_exit(5);
        FIELDPUT(2, Value("unfinished"));
        DBDELETE();
        DBGOTO(RECNO());
        DBDELETE();
        DBUNLOCK();
        if (!DBAPPEND()) ::_exit(6);
        DBUNLOCK();
      }
    } catch (...) {
      ::_exit(7);
    }
  }
  ::close(pipefd[1]);
  std::int32_t committed = 0, n = 0;
  while (committed < 300 && ::read(pipefd[0], &n, sizeof n) == sizeof n) committed = n;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (::read(pipefd[0], &n, sizeof n) == sizeof n) committed = n;
  ::close(pipefd[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "crash", "crash", true));
  ASSERT_GE(LASTREC(), committed * 3 - 2);
  settings().set(set::Deleted, true);
  long found = 0;
  for (DBGOTOP(); !DBEOF(); DBSKIP()) {
    if (FIELDGET(1).num() == 0) continue;  // the blank third record of each round
    ++found;
    long id = static_cast<long>(FIELDGET(1).num());
    EXPECT_EQ(FIELDGET(2).text(), platform::db::fitText("record " + std::to_string(id), 20));
    EXPECT_EQ(FIELDGET(3).text(), std::string(static_cast<std::size_t>(id % 700), 'm'));
  }
  EXPECT_GE(found, committed);
  EXPECT_LE(found, committed + 1);
  EXPECT_GE(dir.size("crash.dbf"), static_cast<std::uintmax_t>(HEADER() + RECSIZE() * LASTREC()));
}

// Under the file lock appended records, the count and index changes stay with the holder
// until the unlock: others meanwhile read the table and its indexes as they were at the
// lock, afterwards all of it. The holder starts from what others wrote before its lock.
TEST_F(Processes, FileLockHolderWritesEverythingAtUnlock) {
  ASSERT_TRUE(DBCREATE(dir / "charge", std::vector<FieldSpec>{{"ID", 'N', 6, 0}, {"CODE", 'C', 8, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "charge", "charge", false));
  ASSERT_TRUE(DBCREATEINDEX(dir / "chcode", "CODE", fieldBlock("CODE")));
  ASSERT_TRUE(DBCREATEINDEX(dir / "chid", "ID", fieldBlock("ID")));
  DBCLOSEALL();
  auto openShared = [&](const char* alias) {
    if (!DBUSEAREA(true, std::nullopt, dir / "charge", alias, true)) return false;
    return ORDLISTADD(dir / "chcode", {}, fieldBlock("CODE")) && ORDLISTADD(dir / "chid", {}, fieldBlock("ID"));
  };
  auto add = [](int id, bool release) {
    if (!DBAPPEND(release)) return false;
    FIELDPUT(1, Value(id));
    FIELDPUT(2, Value("C" + std::to_string(id)));
    return true;
  };
  ASSERT_TRUE(openShared("charge"));
  DBGOTOP();  // the indexes' pages are cached now
  // Another workstation appends before the lock.
  ASSERT_EQ(inChild([&] {
              if (!openShared("other")) return 1;
              for (int i = 1; i <= 5; ++i) {
                if (!add(i, true)) return 2;
                DBUNLOCK();
              }
              return 0;
            }),
            0);
  ASSERT_TRUE(FLOCK());
  // The default append lets go of record locks only: the file lock stays.
  for (int i = 6; i <= 205; ++i) ASSERT_TRUE(add(i, i > 105));
  EXPECT_EQ(inChild([&] {
              if (!openShared("other")) return 1;
              return FLOCK() || DBRLOCK(3) ? 2 : 0;
            }),
            0);
  DBGOTO(1);
  FIELDPUT(2, Value("CHANGED"));
  EXPECT_EQ(LASTREC(), 205);
  ASSERT_TRUE(DBSEEK(Value("C150")));
  EXPECT_EQ(RECNO(), 150);
  // Meanwhile another workstation sees the table as it was at the lock.
  auto view = [&](long records, bool changed) {
    return inChild([&] {
      if (!openShared("other")) return 1;
      if (LASTREC() != records) return 2;
      if (static_cast<std::uintmax_t>(HEADER() + RECSIZE() * records + 1) != dir.size("charge.dbf")) return 3;
      for (const char* bag : {"chcode.ntx", "chid.ntx"})
        if (pageSum(dir.read(bag)) != records) return 4;
      if (DBSEEK(Value("C150")) != (records > 150)) return 5;
      if (DBSEEK(Value("CHANGED")) != changed || DBSEEK(Value("C1 ")) == changed) return 6;
      // The record a key leads to holds that key: the change of record 1 is not seen
      // before its index change is.
      DBSEEK(Value(changed ? "CHANGED" : "C1 "));
      if (FIELDGET(2).text() != (changed ? "CHANGED " : "C1      ")) return 8;
      ORDSETFOCUS(2);
      std::set<long> recs;
      for (DBGOTOP(); !DBEOF(); DBSKIP()) recs.insert(RECNO());
      return recs.size() == static_cast<std::size_t>(records) ? 0 : 7;
    });
  };
  EXPECT_EQ(view(5, false), 0);
  DBUNLOCK();
  EXPECT_EQ(view(205, true), 0);
  // Shared writes after the unlock go straight to the files again.
  ASSERT_TRUE(add(206, true));
  DBUNLOCK();
  EXPECT_EQ(view(206, true), 0);
}

// A long run under the file lock writes what it kept back at consistent points: others
// then see records and index entries in step.
TEST_F(Processes, LongFileLockRunPublishesInStep) {
  std::vector<FieldSpec> wide{{"ID", 'N', 6, 0}};
  for (int i = 1; i <= 10; ++i) wide.push_back({"T" + std::to_string(i), 'C', 250, 0});
  ASSERT_TRUE(DBCREATE(dir / "wide", wide));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "wide", "wide", false));
  ASSERT_TRUE(DBCREATEINDEX(dir / "wideid", "ID", fieldBlock("ID")));
  DBCLOSEALL();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "wide", "wide", true));
  ASSERT_TRUE(ORDLISTADD(dir / "wideid", {}, fieldBlock("ID")));
  ASSERT_TRUE(FLOCK());
  for (int i = 1; i <= 250; ++i) {
    ASSERT_TRUE(DBAPPEND(false));
    FIELDPUT(1, Value(i));
  }
  auto inStep = [&](bool all) {
    return inChild([&] {
      if (!DBUSEAREA(true, std::nullopt, dir / "wide", "other", true)) return 1;
      long n = LASTREC();
      if (all ? n != 250 : (n == 0 || n >= 250)) return 2;
      return pageSum(dir.read("wideid.ntx")) == n ? 0 : 3;
    });
  };
  EXPECT_EQ(inStep(false), 0) << "some records out already, each with its key";
  DBUNLOCK();
  EXPECT_EQ(inStep(true), 0);
}

// A run under the file lock that changes more index pages than the index gathers at once
// writes them out during the run, but never ahead of the records they name: the records
// kept back and the appended ones (with their count) go first. A reader without locks,
// both during the run and while the holder keeps the lock after it, finds the new keys only
// on records that hold them, no entry past the table and no more keys than records.
TEST_F(Processes, IndexPagesNeverReachTheFileAheadOfTheirRecords) {
  constexpr long kRecords = 50000, kUpdates = 20000, kAppendEvery = 200;
  // Keys spread over the whole tree: the changes touch most of its pages.
  auto suffix = [](long r) {
    char b[16];
    std::snprintf(b, sizeof b, "%06ld", r * 7919 % kRecords);
    return std::string(b);
  };
  ASSERT_TRUE(DBCREATE(dir / "big", std::vector<FieldSpec>{{"ID", 'N', 6, 0}, {"KEY", 'C', 30, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "big", "big", false));
  for (long r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(static_cast<double>(r)));
    FIELDPUT(2, Value("A" + suffix(r)));
  }
  ASSERT_TRUE(DBCREATEINDEX(dir / "bigkey", "KEY", fieldBlock("KEY")));
  DBCLOSEALL();
  auto openShared = [&](const char* alias) {
    return DBUSEAREA(true, std::nullopt, dir / "big", alias, true) && ORDLISTADD(dir / "bigkey", {}, fieldBlock("KEY"));
  };

  Signal ranThrough, checked;
  const pid_t holder = startChild([&] {
    setNtxPrivatePages(1024);  // a quarter of the pages: a few thousand changes fill it
    if (!openShared("w") || !FLOCK()) return 1;
    long appended = 0;
    for (long u = 1; u <= kUpdates; ++u) {
      const long r = u * 7 % kRecords + 1;  // each record once
      DBGOTO(r);
      FIELDPUT(2, Value("B" + suffix(r)));
      if (u % kAppendEvery == 0) {
        if (!DBAPPEND(false)) return 2;
        ++appended;
        FIELDPUT(1, Value(static_cast<double>(kRecords + appended)));
        FIELDPUT(2, Value("C" + std::to_string(100000 + appended)));
      }
    }
    DBGOTO(1);  // the last change joins the others
    ranThrough.send();
    checked.wait(60000);
    DBUNLOCK();
    return 0;
  });

  dbtest::DefaultAnswers errors;
  ASSERT_TRUE(openShared("r"));
  long newKeysSeen = 0, aheadOfRecord = 0, moreKeysThanRecords = 0;
  // Every entry from "B" on is a new key: its record must hold a new key too (a record
  // never goes back to an old one, so no race can excuse it); an appended key's record
  // lies within the table.
  std::string damage;
  auto lookOnce = [&] {
    const long keys = ORDKEYCOUNT();
    if (keys > LASTREC()) ++moreKeysThanRecords;
    DBSEEK(Value("B"), true);
    for (int n = 0; n < 3000 && !DBEOF(); ++n, DBSKIP()) {
      const std::string k = FIELDGET(2).text();
      ++newKeysSeen;
      if (k[0] == 'A') ++aheadOfRecord;
      if (k[0] == 'C') break;
    }
    DBSEEK(Value("C"), true);
    for (; !DBEOF(); DBSKIP())
      if (FIELDGET(2).text()[0] != 'C') ++aheadOfRecord;
  };
  auto look = [&] {
    try {
      lookOnce();
    } catch (const std::exception& e) {
      damage = e.what();
    }
  };
  while (!ranThrough.wait(0)) look();
  const long newKeysDuring = newKeysSeen;
  // The run is over and the lock still held: what went out during the run is all there is.
  look();
  const long recordsOut = LASTREC();
  long keysOut = -1;
  try {
    keysOut = ORDKEYCOUNT();
  } catch (const std::exception& e) {
    damage = e.what();
  }
  checked.send();
  ASSERT_EQ(reap(holder), 0);
  EXPECT_EQ(errors.count, 0) << errors.last.description;
  EXPECT_EQ(damage, "");
  EXPECT_EQ(aheadOfRecord, 0) << "entries naming records that do not hold their key yet";
  EXPECT_EQ(moreKeysThanRecords, 0);
  // The index did go out during the run, and the records with it.
  EXPECT_GT(newKeysSeen - newKeysDuring, 0);
  EXPECT_GT(recordsOut, kRecords);
  EXPECT_EQ(keysOut, recordsOut);
  // After the unlock: everything, in step.
  EXPECT_EQ(LASTREC(), kRecords + kUpdates / kAppendEvery);
  EXPECT_EQ(ORDKEYCOUNT(), LASTREC());
  for (long u : {1L, 777L, kUpdates}) {
    const long r = u * 7 % kRecords + 1;
    EXPECT_TRUE(DBSEEK(Value("B" + suffix(r))));
    EXPECT_EQ(RECNO(), r);
  }
}

// Set as a write hook: ends the process at the n-th write from the moment it is set.
constexpr int kKilled = 9;
int gWritesToKill = 0;
void killAtWrite() {
  if (--gWritesToKill == 0) ::_exit(kKilled);
}

// The undo's cut of the last records, killed at each of its writes (and at none): the table
// opens afterwards, holding its records as they were or as they were to be, none of them
// flagged with the end byte, and its index names no record past the table.
TEST_F(Processes, CutKilledAtAnyWriteLeavesATableThatOpens) {
  ASSERT_TRUE(DBCREATE(dir / "cut", std::vector<FieldSpec>{{"ID", 'N', 6, 0}, {"CODE", 'C', 8, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "cut", "cut", false));
  for (int r = 1; r <= 1300; ++r) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(r));
    FIELDPUT(2, Value("C" + std::to_string(r)));
  }
  ASSERT_TRUE(DBCREATEINDEX(dir / "cutcode", "CODE", fieldBlock("CODE")));
  const long header = HEADER(), recSize = RECSIZE();
  DBCLOSEALL();
  const std::string table = dir.read("cut.dbf"), index = dir.read("cutcode.ntx");
  int killed = 0;
  for (int n = 1;; ++n) {
    dir.write("cut.dbf", table);
    dir.write("cutcode.ntx", index);
    const int rc = inChild([&] {
      if (!DBUSEAREA(true, std::nullopt, dir / "cut", "cut", false) || !ORDLISTADD(dir / "cutcode", {}, fieldBlock("CODE")))
        return 1;
      gWritesToKill = n;
      dbfWriteHook = killAtWrite;
      if (!Workspace::current().currentArea().truncateFrom(1001)) return 2;
      DBCLOSEALL();
      return 0;
    });
    ASSERT_TRUE(rc == 0 || rc == kKilled) << "write " << n << ": " << rc;
    dbtest::DefaultAnswers errors;
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "cut", "cut", true)) << "write " << n << ": " << errors.last.description;
    const long count = LASTREC();
    EXPECT_TRUE(count == 1000 || count == 1300) << "write " << n << ": " << count;
    if (rc == 0) {
      EXPECT_EQ(count, 1000);
    }
    const std::string now = dir.read("cut.dbf");
    ASSERT_GE(now.size(), static_cast<std::size_t>(header + recSize * count)) << "write " << n;
    int badFlags = 0;
    for (long r = 1; r <= count; ++r) badFlags += now[static_cast<std::size_t>(header + (r - 1) * recSize)] != ' ';
    EXPECT_EQ(badFlags, 0) << "write " << n;
    EXPECT_NO_THROW(NtxFile::verify(dir / "cutcode.ntx", static_cast<std::uint32_t>(count))) << "write " << n;
    DBCLOSEALL();
    if (rc == 0) break;
    ++killed;
  }
  EXPECT_GE(killed, 3) << "the count, the end byte and the cut";
}

// A record-by-record appender reads the record count just before a file lock holder
// publishes its appended records at the unlock: the appender's record must come after
// them, not over the first of them. The appender is held between its count read and its
// record lock while the holder unlocks. In one round the holder is killed while it waits to
// publish (its records were never committed; the appender's must be there), in one the
// appender is killed in that window (the holder's unlock must still go through).
TEST_F(Processes, AppendBesideAFileLockUnlockLosesNothing) {
  enum Kill { None, Holder, Appender };
  for (Kill kill : {None, Holder, Appender}) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const std::string table = dir / ("race" + std::to_string(kill));
    const std::string bag = dir / ("racex" + std::to_string(kill));
    ASSERT_TRUE(DBCREATE(table, std::vector<FieldSpec>{{"ID", 'N', 6, 0}, {"CODE", 'C', 8, 0}}));
    auto open = [&](const char* alias, bool shared) {
      return DBUSEAREA(true, std::nullopt, table, alias, shared) && ORDLISTADD(bag, {}, fieldBlock("CODE"));
    };
    auto add = [](int id) {
      if (!DBAPPEND()) return false;
      FIELDPUT(1, Value(id));
      FIELDPUT(2, Value("C" + std::to_string(id)));
      return true;
    };
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, table, "race", false));
    ASSERT_TRUE(DBCREATEINDEX(bag, "CODE", fieldBlock("CODE")));
    for (int id = 1; id <= 5; ++id) ASSERT_TRUE(add(id));
    DBCLOSEALL();

    Signal holderReady, unlockNow, holderDone, inWindow, leaveWindow;
    pid_t holder = startChild([&] {
      if (!open("holder", true) || !FLOCK()) return 2;
      for (int id = 101; id <= 103; ++id)
        if (!add(id)) return 3;
      holderReady.send();
      unlockNow.wait(10000);
      DBUNLOCK();
      holderDone.send();
      DBCLOSEALL();
      return 0;
    });
    ASSERT_TRUE(holderReady.wait(10000));
    gInWindow = &inWindow;
    gLeaveWindow = &leaveWindow;
    pid_t appender = startChild([&] {
      // Retries while the holder still has the file lock.
      int tries = 0;
      ErrorScope retry([&](ErrorObject&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Value(++tries < 10000);
      });
      if (!open("appender", true)) return 2;
      appendWindowHook = holdAppendWindow;
      if (!add(201)) return 3;
      DBUNLOCK();
      DBCLOSEALL();
      return 0;
    });
    ASSERT_TRUE(inWindow.wait(10000));
    if (kill == Appender) {
      ::kill(appender, SIGKILL);
      reap(appender);
    }
    unlockNow.send();
    // The holder's unlock goes through at once unless it has to wait for the append lock
    // the appender holds in the window.
    bool published = holderDone.wait(kill == Appender ? 10000 : 300);
    if (kill == Holder && !published) {
      ::kill(holder, SIGKILL);
      reap(holder);
    }
    leaveWindow.send();
    if (kill != Appender) {
      EXPECT_EQ(reap(appender), 0);
    }
    if (kill != Holder || published) {
      EXPECT_EQ(reap(holder), 0);
    }
    // The holder publishes only once the append in the window has let go of the count.
    EXPECT_EQ(published, kill == Appender);

    std::set<long> want{1, 2, 3, 4, 5};
    if (kill != Holder || published) want.insert({101, 102, 103});
    if (kill != Appender) want.insert(201);
    ASSERT_TRUE(open("check", true));
    EXPECT_EQ(LASTREC(), static_cast<long>(want.size()));
    EXPECT_EQ(std::filesystem::file_size(table + ".dbf"),
              static_cast<std::uintmax_t>(HEADER() + RECSIZE() * static_cast<long>(want.size()) + 1));
    std::set<long> ids;
    ORDSETFOCUS(0);
    for (DBGOTOP(); !DBEOF(); DBSKIP()) ids.insert(static_cast<long>(FIELDGET(1).num()));
    EXPECT_EQ(ids, want);
    // Every key leads to a record that holds it, and every record has its key.
    ORDSETFOCUS(1);
    std::set<long> recs;
    for (DBGOTOP(); !DBEOF(); DBSKIP()) recs.insert(RECNO());
    EXPECT_EQ(recs.size(), want.size());
    for (long id : want) {
      std::string code = "C" + std::to_string(id);
      EXPECT_TRUE(DBSEEK(Value(code))) << code;
      EXPECT_EQ(static_cast<long>(FIELDGET(1).num()), id) << code;
    }
    DBCLOSEALL();
  }
}

// A writer that moves the count on without the append lock (as an earlier build did at the
// unlock) while an append waits between its count read and its record lock: the append
// reads the count again and goes after those records.
TEST_F(Processes, AppendReadsTheCountAgainUnderItsRecordLock) {
  ASSERT_TRUE(DBCREATE(dir / "late", std::vector<FieldSpec>{{"ID", 'N', 6, 0}, {"CODE", 'C', 8, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "late", "late", false));
  for (int id = 1; id <= 5; ++id) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(id));
  }
  DBCLOSEALL();
  Signal inWindow, leaveWindow;
  gInWindow = &inWindow;
  gLeaveWindow = &leaveWindow;
  pid_t appender = startChild([&] {
    if (!DBUSEAREA(true, std::nullopt, dir / "late", "late", true)) return 2;
    appendWindowHook = holdAppendWindow;
    if (!DBAPPEND()) return 3;
    FIELDPUT(1, Value(201));
    DBUNLOCK();
    DBCLOSEALL();
    return 0;
  });
  ASSERT_TRUE(inWindow.wait(10000));
  std::string bytes = dir.read("late.dbf");
  const std::size_t header = dbtest::le16(bytes, 8), len = dbtest::le16(bytes, 10);
  bytes.resize(header + 5 * len);
  for (const char* id : {"   101", "   102"}) bytes += std::string(" ") + id + std::string(len - 7, ' ');
  bytes += '\x1A';
  bytes[4] = 7;
  dir.write("late.dbf", bytes);
  leaveWindow.send();
  EXPECT_EQ(reap(appender), 0);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "late", "late", true));
  ASSERT_EQ(LASTREC(), 8);
  std::vector<long> ids;
  for (DBGOTOP(); !DBEOF(); DBSKIP()) ids.push_back(static_cast<long>(FIELDGET(1).num()));
  EXPECT_EQ(ids, (std::vector<long>{1, 2, 3, 4, 5, 101, 102, 201}));
}

// ---- changes in flight: a writer killed between a change's records and its index entries

namespace {

const Signal* gAtWrite = nullptr;
const Signal* gGoOn = nullptr;
void pauseAtIndexWrite() {
  gAtWrite->send();
  gGoOn->wait(10000);
  indexWriteHook = nullptr;
}

// The table of the in-flight cases: PAY with 20 records, two orders.
void makePayTable(const dbtest::TempDir& dir) {
  ASSERT_TRUE(DBCREATE(dir / "pay", std::vector<FieldSpec>{{"ID", 'N', 5, 0}, {"CODE", 'C', 8, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "pay", "pay", false));
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value("C" + std::to_string(100 + i)));
  }
  ASSERT_TRUE(DBCREATEINDEX(dir / "paycode", "CODE", fieldBlock("CODE")));
  ASSERT_TRUE(DBCREATEINDEX(dir / "payid", "ID", fieldBlock("ID")));
  DBCLOSEALL();
}

bool openPay(const dbtest::TempDir& dir, bool shared, const char* alias = "pay") {
  if (!DBUSEAREA(true, std::nullopt, dir / "pay", alias, shared)) return false;
  return ORDLISTADD(dir / "paycode", {}, fieldBlock("CODE")) && ORDLISTADD(dir / "payid", {}, fieldBlock("ID"));
}

// A live writer paused between a record and its keys: record 2's code C102 becomes LIVE02
// once the test sends gGoOn (after gAtWrite).
pid_t startLiveWriter(const dbtest::TempDir& dir, const char* alias) {
  return startChild([&dir, alias] {
    if (!openPay(dir, true, alias)) return 2;
    indexWriteHook = pauseAtIndexWrite;
    DBGOTO(2);
    if (!RLOCK()) return 3;
    FIELDPUT(2, Value("LIVE02"));
    DBUNLOCK();
    DBCLOSEALL();
    return 0;
  });
}

// Entries of paycode whose record holds another code (or none): what a kill between the
// record and its keys leaves behind.
int staleCodeEntries(const dbtest::TempDir& dir) {
  auto ntx = NtxFile::open(dir / "paycode.ntx");
  if (!DBUSEAREA(true, std::nullopt, dir / "pay", "chk", true, true)) return -1;
  int stale = 0;
  std::uint32_t entries = 0;
  for (auto e = ntx->first(); e; e = ntx->next(*e), ++entries) {
    DBGOTO(static_cast<long>(e->recno));
    if (DBEOF() || fitText(FIELDGET(2).text(), 8) != e->key) ++stale;
  }
  stale += static_cast<int>(LASTREC()) - static_cast<int>(entries);
  DBCLOSEAREA();
  return stale;
}

}  // namespace

// Each way a change reaches the files leaves the table marked when its writer is killed
// between the records and the index entries, and unmarked when the writer ends cleanly.
TEST_F(Processes, WriterKilledBeforeItsIndexEntriesLeavesTheTableMarked) {
  struct Case {
    const char* name;
    bool shared;
    std::function<void()> change;
  };
  auto replace = [](long recno, const char* code) {
    DBGOTO(recno);
    if (!RLOCK()) ::_exit(3);
    FIELDPUT(2, Value(code));
  };
  const std::vector<Case> cases = {
      {"shared change", true, [&] { replace(5, "NEW05"); DBUNLOCK(); }},
      {"shared append", true, [] { if (!DBAPPEND()) ::_exit(3); FIELDPUT(1, Value(21)); DBUNLOCK(); }},
      {"file lock run", true,
       [&] {
         if (!FLOCK()) ::_exit(3);
         replace(3, "NEW03");
         replace(7, "NEW07");
         if (!DBAPPEND(false)) ::_exit(3);
         FIELDPUT(2, Value("NEW21"));
         DBUNLOCK();
       }},
      {"exclusive change", false, [&] { replace(9, "NEW09"); DBGOTOP(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool kill : {true, false}) {
      SCOPED_TRACE(kill ? "killed" : "clean end");
      dbtest::TempDir here;
      makePayTable(here);
      const int rc = inChild([&] {
        if (!openPay(here, c.shared)) return 2;
        if (kill) {
          gWritesToKill = 1;
          indexWriteHook = killAtWrite;
        }
        c.change();
        DBCLOSEALL();
        return 0;
      });
      EXPECT_EQ(rc, kill ? kKilled : 0);
      EXPECT_EQ(inFlightLeft(here / "pay.dbf"), kill);
      if (kill) {
        EXPECT_GT(staleCodeEntries(here), 0) << "the fault the mark stands for";
      } else {
        EXPECT_EQ(staleCodeEntries(here), 0);
        // A clean end leaves the mark file with its byte clear, for the next writers.
        if (here.exists("pay.ntm")) {
          EXPECT_EQ(here.read("pay.ntm").find_first_not_of('\0'), std::string::npos);
        }
      }
    }
  }
}

// An appender killed after its count took its records in, before it cleared its mark, left
// a mark that explains nothing: the next open clears it, so that it does not stay through
// the later clean starts and ends. A change mark of a killed writer stays for the index check
// all the same.
TEST_F(Processes, AGoneAppendersMarkOnCountedRecordsGoesAtTheNextOpen) {
  for (const bool changesToo : {false, true}) {
    SCOPED_TRACE(changesToo ? "with its change mark" : "its append mark alone");
    dbtest::TempDir here;
    makePayTable(here);
    static int ntmWrites = 0;
    ntmWrites = 0;
    const int rc = inChild([&] {
      if (!(changesToo ? openPay(here, true) : DBUSEAREA(true, std::nullopt, here / "pay", "pay", true))) return 2;
      // Killed at the mark's clear: the record and the count are out.
      platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
        if (op == platform::sys::WriteOp::Write && path.size() > 4 && path.compare(path.size() - 4, 4, ".ntm") == 0 &&
            ++ntmWrites == 2)
          ::_exit(kKilled);
        return platform::sys::InjectedFault{};
      };
      if (!DBAPPEND()) return 3;
      FIELDPUT(1, Value(21));
      DBUNLOCK();
      DBCLOSEALL();
      return 0;
    });
    ASSERT_EQ(rc, kKilled);
    ASSERT_TRUE(here.exists("pay.ntm"));
    // An area that only reads leaves it to a writable open, and opens no mark file.
    const std::uint64_t opens = markFileOpens();
    ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "pay", "pay", true, true));
    EXPECT_EQ(LASTREC(), 21);
    DBCLOSEALL();
    EXPECT_EQ(markFileOpens(), opens) << "mark files opened by an area that only reads";
    EXPECT_TRUE(appendMarked(here / "pay.dbf"));
    // A later session writes and ends cleanly, twice.
    for (int session = 0; session < 2; ++session) {
      ASSERT_TRUE(openPay(here, true));
      EXPECT_EQ(LASTREC(), 21) << "the append was counted";
      DBGOTO(3);
      ASSERT_TRUE(RLOCK());
      FIELDPUT(2, Value("NEW03"));
      DBUNLOCK();
      DBCLOSEALL();
    }
    EXPECT_FALSE(GoneAppends(here / "pay.dbf").any()) << "the gone writer's append mark is cleared";
    EXPECT_EQ(inFlightLeft(here / "pay.dbf"), changesToo) << "only a mark the index check needs stays";
  }
}

// Several workstations on one table: a mark left by a killed writer is kept through another
// writer's clean end, and a live writer's mark (changes on their way) is not one left.
TEST_F(Processes, MarksOfOtherWritersAreKeptAndLiveOnesAreNotLeft) {
  makePayTable(dir);
  Signal atWrite, goOn;
  gAtWrite = &atWrite;
  gGoOn = &goOn;
  const pid_t live = startLiveWriter(dir, "pay");
  ASSERT_TRUE(atWrite.wait(10000));
  EXPECT_FALSE(inFlightLeft(dir / "pay.dbf")) << "a live writer's change is on its way";
  // A second writer killed while the first is still in flight.
  EXPECT_EQ(inChild([&] {
              if (!openPay(dir, true)) return 2;
              gWritesToKill = 1;
              indexWriteHook = killAtWrite;
              DBGOTO(4);
              if (!RLOCK()) return 3;
              FIELDPUT(2, Value("DEAD04"));
              DBUNLOCK();
              return 0;
            }),
            kKilled);
  goOn.send();
  EXPECT_EQ(reap(live), 0);
  EXPECT_TRUE(inFlightLeft(dir / "pay.dbf")) << "the live writer's clean end keeps the killed one's mark";
  // This process writes and ends cleanly too: the mark stays for the index check.
  ASSERT_TRUE(openPay(dir, true));
  DBGOTO(6);
  ASSERT_TRUE(RLOCK());
  FIELDPUT(2, Value("MINE06"));
  DBUNLOCK();
  DBCLOSEALL();
  EXPECT_TRUE(inFlightLeft(dir / "pay.dbf"));
  EXPECT_EQ(staleCodeEntries(dir), 1);
  forgetInFlight(dir / "pay.dbf");
  EXPECT_FALSE(inFlightLeft(dir / "pay.dbf"));
}

// ---- reading while a killed writer's entries stand: another workstation keeps the table
// open through the kills and must never take a record for one its entry does not match.

namespace {

struct OutOfStepCall {
  std::string table, index;
};
std::vector<OutOfStepCall>* gOutOfStep = nullptr;
void recordOutOfStep(const std::string& table, const std::string& index) {
  if (gOutOfStep) gOutOfStep->push_back({table, index});
}

// Changes record recno's code in a child process, killed between the record and its keys
// when kill is set; returns the child's exit code.
int changeCode(const dbtest::TempDir& dir, long recno, const char* code, bool kill) {
  return inChild([&] {
    if (!openPay(dir, true, "writer")) return 2;  // beside the reader's copied area
    if (kill) {
      gWritesToKill = 1;
      indexWriteHook = killAtWrite;
    }
    DBGOTO(recno);
    if (!RLOCK()) return 3;
    FIELDPUT(2, Value(code));
    DBUNLOCK();
    DBCLOSEALL();
    return 0;
  });
}

// The records a walk in the controlling order meets, forwards or backwards.
std::vector<long> walkRecords(bool forward) {
  std::vector<long> seen;
  if (forward)
    for (DBGOTOP(); !DBEOF(); DBSKIP()) seen.push_back(RECNO());
  else
    for (DBGOBOTTOM(); !BOF(); DBSKIP(-1)) seen.push_back(RECNO());
  return seen;
}

}  // namespace

TEST_F(Processes, ReaderNeverTakesARecordItsEntryDoesNotMatch) {
  makePayTable(dir);
  std::vector<OutOfStepCall> told;
  gOutOfStep = &told;
  outOfStepIndexHook = recordOutOfStep;
  struct Unhook {
    ~Unhook() {
      outOfStepIndexHook = nullptr;
      gOutOfStep = nullptr;
    }
  } unhook;
  // The reader's open lasts through every kill.
  ASSERT_TRUE(openPay(dir, true));
  ASSERT_EQ(ORDKEYCOUNT(), 20);
  // Record 5 is killed half way from C105 to NEW05, then changed cleanly to LATE05: its old
  // entry C105 stays beside LATE05. Record 9 is killed half way from C109 to NEW09.
  EXPECT_EQ(changeCode(dir, 5, "NEW05", true), kKilled);
  EXPECT_EQ(changeCode(dir, 5, "LATE05", false), 0);
  EXPECT_EQ(changeCode(dir, 9, "NEW09", true), kKilled);
  ASSERT_TRUE(inFlightLeft(dir / "pay.dbf"));

  // A seek of a key whose entry's record holds another key is a miss.
  for (const char* gone : {"C105", "C109", "NEW05"}) {
    SCOPED_TRACE(gone);
    EXPECT_FALSE(DBSEEK(Value(gone), false));
    EXPECT_TRUE(DBEOF() || fitText(FIELDGET(2).text(), 8).rfind(gone, 0) != 0);
  }
  EXPECT_TRUE(DBSEEK(Value("LATE05")));
  EXPECT_EQ(RECNO(), 5);
  // Each record's own key is found at that record or not at all (NEW09 has no entry yet).
  for (long r = 1; r <= 20; ++r) {
    DBGOTO(r);
    const std::string code = fitText(FIELDGET(2).text(), 8);
    SCOPED_TRACE(code);
    if (DBSEEK(Value(code))) {
      EXPECT_EQ(RECNO(), r);
    } else {
      EXPECT_EQ(r, 9);
    }
  }
  // A walk meets every record whose entry matches it once, in key order, either way; the
  // key count and each record's position agree with it.
  const std::vector<long> forward = walkRecords(true);
  std::vector<long> want;
  for (long r = 1; r <= 20; ++r)
    if (r != 5 && r != 9) want.push_back(r);
  want.push_back(5);  // LATE05 after every C1xx
  EXPECT_EQ(forward, want);
  std::vector<long> backward = walkRecords(false);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, want);
  EXPECT_EQ(ORDKEYCOUNT(), static_cast<long>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    DBGOTO(want[i]);
    EXPECT_EQ(ORDKEYNO(), static_cast<long>(i + 1)) << "record " << want[i];
  }
  DBGOTO(9);
  EXPECT_EQ(ORDKEYNO(), 0) << "no entry stands for record 9 as it is";
  // The other order, whose keys the changes left alone, counts by a walk too (the mark
  // stands for every index of the table) and gets the same answers.
  ORDSETFOCUS(2);
  EXPECT_EQ(ORDKEYCOUNT(), 20);
  EXPECT_TRUE(DBSEEK(Value(9)));
  EXPECT_EQ(RECNO(), 9);
  // The program was told once for each order, as it found it out of step.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].table, dir / "pay.dbf");
  EXPECT_EQ(told[0].index, dir / "paycode.ntx");
  EXPECT_EQ(told[1].index, dir / "payid.ntx");
  // Alone with the table, the entries are checked too while the killed writer's mark stands.
  DBCLOSEALL();
  ASSERT_TRUE(openPay(dir, false));
  EXPECT_EQ(walkRecords(true), want);
  EXPECT_FALSE(DBSEEK(Value("C105")));
}

// A live writer between a record and its keys: a reader meanwhile does not find the record
// under the key it is leaving, and nobody is told of an index out of step.
TEST_F(Processes, ReaderPassesOverALiveWritersChangeInFlight) {
  makePayTable(dir);
  int told = 0;
  static int* gTold = nullptr;
  gTold = &told;
  outOfStepIndexHook = [](const std::string&, const std::string&) { ++*gTold; };
  ASSERT_TRUE(openPay(dir, true));
  Signal atWrite, goOn;
  gAtWrite = &atWrite;
  gGoOn = &goOn;
  const pid_t live = startLiveWriter(dir, "writer");  // beside the reader's copied area
  ASSERT_TRUE(atWrite.wait(10000));
  EXPECT_FALSE(DBSEEK(Value("C102")));
  EXPECT_EQ(ORDKEYCOUNT(), 20) << "counted from the entries: nothing is left out of step";
  goOn.send();
  EXPECT_EQ(reap(live), 0);
  EXPECT_TRUE(DBSEEK(Value("LIVE02")));
  EXPECT_EQ(RECNO(), 2);
  EXPECT_EQ(walkRecords(true).size(), 20u);
  EXPECT_EQ(told, 0);
  outOfStepIndexHook = nullptr;
}

// Ends the process before the n-th write, sync, create or rename of any file (the in-flight
// marks' too), counted from the moment it is set; gFileCalls counts them either way.
namespace {

int gFileCalls = 0;
int gKillAtFileCall = 0;
sys::InjectedFault killAtFileCall(sys::WriteOp, const std::string&) {
  if (++gFileCalls == gKillAtFileCall) ::_exit(kKilled);
  return {};
}

// The records of pay.dbf past its count, as the table check sees them at an open.
std::uint32_t pastCount(const dbtest::TempDir& dir) { return DbfFile::open(dir / "pay.dbf", true)->recordsPastCount(); }

}  // namespace

// An append killed at any of its writes (a shared one, a file lock holder's run of two, an
// exclusive open's; a table with indexes and one without, as the event log is): the next
// open finds no record past the count, and every record the count holds is the appended
// one whole, or blank (a shared append counts its record before its fields reach it).
TEST_F(Processes, AnAppendKilledAtAnyWriteIsWholeOrGoneAtTheNextOpen) {
  struct Case {
    const char* name;
    bool shared;
    bool indexed;
    int appends;
    bool fileLock;
  };
  const Case cases[] = {{"shared append", true, true, 1, false},
                        {"shared append, no index", true, false, 1, false},
                        {"file lock run", true, true, 2, true},
                        {"exclusive run", false, true, 2, false},
                        {"exclusive run, no index", false, false, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto append = [&](const dbtest::TempDir& here, int killAt) {
      return inChild([&] {
        if (c.indexed ? !openPay(here, c.shared) : !DBUSEAREA(true, std::nullopt, here / "pay", "pay", c.shared))
          return 2;
        gFileCalls = 0;
        gKillAtFileCall = killAt;
        sys::writeFaultHook = killAtFileCall;
        if (c.fileLock && !FLOCK()) return 3;
        for (int i = 1; i <= c.appends; ++i) {
          if (!DBAPPEND(false)) return 4;
          FIELDPUT(1, Value(20 + i));
          FIELDPUT(2, Value("NEW" + std::to_string(20 + i)));
        }
        DBCLOSEALL();
        return killAt == 0 ? std::min(gFileCalls, 200) : 0;
      });
    };
    dbtest::TempDir counting;
    makePayTable(counting);
    const int points = append(counting, 0);
    ASSERT_GT(points, 2);
    ASSERT_LT(points, 200);
    for (int n = 1; n <= points; ++n) {
      SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(points));
      dbtest::TempDir here;
      makePayTable(here);
      ASSERT_EQ(append(here, n), kKilled);
      EXPECT_EQ(pastCount(here), 0u);
      ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "pay", "pay", true));
      const long count = LASTREC();
      EXPECT_TRUE(count == 20 || count == 20 + c.appends) << count;
      for (long r = 21; r <= count; ++r) {
        DBGOTO(r);
        const long id = static_cast<long>(FIELDGET(1).numOr(-1));
        std::string code = FIELDGET(2).textOr();
        code.erase(code.find_last_not_of(' ') + 1);
        const bool whole = id == r && code == "NEW" + std::to_string(r);
        EXPECT_TRUE(whole || (c.shared && !c.fileLock && id == 0 && code.empty())) << r << ": " << id << " " << code;
      }
      DBCLOSEALL();
      // The next append takes the first number no record holds.
      ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "pay", "pay", true));
      ASSERT_TRUE(DBAPPEND());
      EXPECT_EQ(RECNO(), count + 1);
      DBCLOSEALL();
      if (HasFailure()) return;
    }
  }
}

// Whole records past the count that no gone writer of this program left (a header damaged
// by another program, a count written back by an outside tool) stay for the table check to
// tell, as do those of an append a live writer is still making; a gone writer's mark on
// another table explains nothing here.
TEST_F(Processes, RecordsPastTheCountThatNoGoneAppendExplainsStay) {
  makePayTable(dir);
  // Record 20 past the count: as another program's header would show it.
  const auto counted = [&](std::uint32_t n) {
    std::string t = dir.read("pay.dbf");
    t[4] = static_cast<char>(n & 0xFF);
    t[5] = static_cast<char>(n >> 8);
    dir.write("pay.dbf", t);
  };
  counted(19);
  EXPECT_EQ(pastCount(dir), 1u) << "no mark at all";
  // A live writer in the middle of its append: its mark is held.
  Signal atCount, goOn;
  gInWindow = &atCount;
  gLeaveWindow = &goOn;
  const pid_t writer = startChild([&] {
    if (!openPay(dir, true)) return 2;
    gWritesToKill = 2;  // the count, after the record
    dbfWriteHook = [] {
      if (--gWritesToKill != 0) return;
      gInWindow->send();
      gLeaveWindow->wait(10000);
    };
    if (!DBAPPEND()) return 3;
    FIELDPUT(1, Value(99));
    DBCLOSEALL();
    return 0;
  });
  ASSERT_TRUE(atCount.wait(10000));
  EXPECT_EQ(DbfFile::open(dir / "pay.dbf", false)->recordsPastCount(), 1u) << "a live writer's append";
  goOn.send();
  EXPECT_EQ(reap(writer), 0);
  EXPECT_EQ(DbfFile::open(dir / "pay.dbf")->readCount(), 20u);
  // A writer of another table killed in its append leaves that table's mark only.
  ASSERT_TRUE(DBCREATE(dir / "other", std::vector<FieldSpec>{{"ID", 'N', 5, 0}}));
  EXPECT_EQ(inChild([&] {
              if (!DBUSEAREA(true, std::nullopt, dir / "other", "other", true)) return 2;
              gWritesToKill = 2;
              dbfWriteHook = killAtWrite;
              DBAPPEND();
              return 0;
            }),
            kKilled);
  counted(19);
  EXPECT_EQ(pastCount(dir), 1u) << "another table's gone append";
  EXPECT_EQ(DbfFile::open(dir / "other.dbf", true)->recordsPastCount(), 0u);
}

// ---- the page caches of an exclusive run: one bound for all of them

namespace {

// Every entry of the index against the table's records: the same (key, record) pairs.
void expectIndexMatchesTable(const std::string& table, const std::string& index, int field, int keySize) {
  std::vector<std::pair<std::string, std::uint32_t>> entries, records;
  auto ntx = NtxFile::open(index);
  for (auto e = ntx->first(); e; e = ntx->next(*e)) entries.emplace_back(e->key, e->recno);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, table, "chk", true, true));
  for (long r = 1; r <= LASTREC(); ++r) {
    DBGOTO(r);
    records.emplace_back(fitText(FIELDGET(field).text(), keySize), static_cast<std::uint32_t>(r));
  }
  DBCLOSEAREA();
  std::sort(records.begin(), records.end());
  EXPECT_EQ(entries.size(), records.size()) << index;
  EXPECT_TRUE(entries == records) << index;
}

// The wide table of the exclusive runs: two key fields a few to a page, an index on each.
constexpr int kWide = 250;
void makeWideTable(const dbtest::TempDir& here) {
  ASSERT_TRUE(DBCREATE(here / "wide", std::vector<FieldSpec>{{"ID", 'N', 6, 0}, {"A", 'C', kWide, 0}, {"B", 'C', kWide, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "wide", "wide", false));
  ASSERT_TRUE(DBCREATEINDEX(here / "widea", "A", fieldBlock("A")));
  ASSERT_TRUE(DBCREATEINDEX(here / "wideb", "B", fieldBlock("B")));
  DBCLOSEALL();
}

// Appends rows 1..rows of random keys to the wide table open alone (in a child), calling
// afterRow(i) after each: a value of it other than -1 ends the run with that code.
int appendWideRows(const dbtest::TempDir& here, int rows, const std::function<int(int)>& afterRow) {
  auto key = [](char lead, int i, int step) {
    char b[16];
    std::snprintf(b, sizeof b, "%c%07d", lead, static_cast<int>((static_cast<long long>(i) * step) % 100003));
    return std::string(b);
  };
  if (!DBUSEAREA(true, std::nullopt, here / "wide", "wide", false) || !ORDLISTADD(here / "widea", {}, fieldBlock("A")) ||
      !ORDLISTADD(here / "wideb", {}, fieldBlock("B")))
    return 2;
  for (int i = 1; i <= rows; ++i) {
    if (!DBAPPEND()) return 3;
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value(key('A', i, 7919)));
    FIELDPUT(3, Value(key('B', i, 104729)));
    if (const int rc = afterRow(i); rc != -1) return rc;
  }
  DBCOMMIT();
  DBCLOSEALL();
  return -1;
}

// What the start does for a table a killed run left marked: its indexes built again.
void rebuildWideIndexes(const dbtest::TempDir& here) {
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "wide", "wide", false));
  ASSERT_TRUE(ORDLISTADD(here / "widea", {}, fieldBlock("A")) && ORDLISTADD(here / "wideb", {}, fieldBlock("B")));
  DBREINDEX();
  DBCLOSEALL();
  forgetInFlight(here / "wide.dbf");
}

}  // namespace

// A run on a table open alone with two indexes of random keys (wide ones, a few to a page)
// wants both trees in memory; together their caches stay within the one bound they share,
// the changed pages past it written out early. The indexes then hold the table's keys.
// Killed half way, with pages of both already on file, the run leaves the table marked, so
// that the start rebuilds its indexes.
TEST_F(Processes, AnExclusiveRunKeepsItsIndexCachesWithinTheirOneBoundAndItsIndexesWhole) {
  constexpr std::size_t kBound = 1500;
  constexpr int kRows = 12000, kKillAt = 9000;
  setNtxCacheGrowthBound(kBound);
  // The keys go in one by one, as a run whose file is used between its appends puts them.
  setNtxGatheredKeys(1);
  struct Restore {
    ~Restore() {
      setNtxCacheGrowthBound(0);
      setNtxGatheredKeys(0);
    }
  } restore;
  constexpr int kWithinBound = 0, kPastBound = 4, kNeverMet = 5;
  for (bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "clean end");
    dbtest::TempDir here;
    makeWideTable(here);
    const int rc = inChild([&] {
      std::size_t most = 0;
      if (const int rc = appendWideRows(here, kRows, [&](int i) {
            most = std::max(most, ntxCacheGrowth());
            if (kill && i == kKillAt) ::_exit(most > kBound ? kPastBound : most < kBound ? kNeverMet : kKilled);
            return -1;
          });
          rc != -1)
        return rc;
      if (ntxCacheGrowth() != 0) return 6;  // the closed indexes gave their pages back
      return most > kBound ? kPastBound : most < kBound ? kNeverMet : kWithinBound;
    });
    ASSERT_EQ(rc, kill ? kKilled : kWithinBound) << "4: past the bound, 5: the run never met it";
    EXPECT_EQ(inFlightLeft(here / "wide.dbf"), kill);
    if (kill) {
      // Changed pages of both indexes went out before any commit.
      for (const char* index : {"widea.ntx", "wideb.ntx"})
        EXPECT_GT(std::filesystem::file_size(here / index), 100u * 1024) << index;
      rebuildWideIndexes(here);
    }
    expectIndexMatchesTable(here / "wide", here / "widea.ntx", 2, kWide);
    expectIndexMatchesTable(here / "wide", here / "wideb.ntx", 3, kWide);
    if (!kill) {
      ASSERT_TRUE(DBUSEAREA(true, std::nullopt, here / "wide", "wide", true));
      EXPECT_EQ(LASTREC(), kRows);
      DBCLOSEALL();
    }
  }
}

// The same run with its keys gathered (nobody else reads the file meanwhile): each index
// takes them a chunk at a time in key order, so that a leaf is read once a chunk instead of
// for nearly every key a bounded cache cannot hold; the indexes hold the table's keys, and a
// run killed before its commit, its keys not yet in, leaves the table marked.
TEST_F(Processes, AnExclusiveRunPutsItsRandomKeysInByChunksInKeyOrder) {
  constexpr std::size_t kBound = 1500;
  constexpr int kRows = 12000, kKillAt = 9000;
  setNtxCacheGrowthBound(kBound);
  struct Restore {
    ~Restore() { setNtxCacheGrowthBound(0); }
  } restore;
  constexpr int kFewReads = 0, kManyReads = 4;
  for (bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "clean end");
    dbtest::TempDir here;
    makeWideTable(here);
    const int rc = inChild([&] {
      const std::uint64_t read = indexPagesRead();
      if (const int rc = appendWideRows(here, kRows, [&](int i) {
            if (kill && i == kKillAt) ::_exit(kKilled);
            return -1;
          });
          rc != -1)
        return rc;
      // About four thousand leaves each, two keys to a leaf: one by one, most keys read one.
      return indexPagesRead() - read < kRows / 10 ? kFewReads : kManyReads;
    });
    ASSERT_EQ(rc, kill ? kKilled : kFewReads) << "4: index pages read for most keys";
    EXPECT_EQ(inFlightLeft(here / "wide.dbf"), kill);
    if (kill) rebuildWideIndexes(here);
    expectIndexMatchesTable(here / "wide", here / "widea.ntx", 2, kWide);
    expectIndexMatchesTable(here / "wide", here / "wideb.ntx", 3, kWide);
  }
}
