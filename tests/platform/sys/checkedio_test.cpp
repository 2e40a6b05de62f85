// The checked write layer: for each call, the answer a test injects in place of the system's
// (interrupted, a write that returns 0, a short write, a full disk, an I/O error) ends the
// same way a real one would, by the one rule, with nothing looping for good and errno the
// returned error.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <functional>
#include <thread>
#include <vector>

#include "../../writefault.h"
#include "platform/sys/checkedio.h"
#include "testdir.h"

namespace io = platform::sys::io;
using testfault::FaultAnswer;
using testfault::WriteFault;
using testfault::WriteOp;

namespace {

const std::string kBytes = "0123456789";

struct Call {
  const char* name;
  WriteOp op;
  // Makes the call in dir; the layer's answer.
  std::function<int(const testutil::TempDir&)> run;
  // What the call left (the file's bytes, which names stand, ...).
  std::function<std::string(const testutil::TempDir&)> left;
  std::string whole, none, part;  // as left by a call done, not done, and done half way
};

int openRw(const testutil::TempDir& d) { return ::open((d / "f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644); }

std::string names(const testutil::TempDir& d) {
  return std::string(d.exists("f") ? "f" : "") + (d.exists("g") ? "g" : "");
}

std::vector<Call> calls() {
  auto bytes = [](const testutil::TempDir& d) { return d.read("f"); };
  auto nothing = [](const testutil::TempDir&) { return std::string(); };
  return {
      {"writeAll", WriteOp::Write,
       [](const testutil::TempDir& d) {
         const int fd = openRw(d);
         const int err = io::writeAll(fd, kBytes.data(), kBytes.size(), d / "f");
         ::close(fd);
         return err;
       },
       bytes, kBytes, "", "01234"},
      {"pwriteAll", WriteOp::Write,
       [](const testutil::TempDir& d) {
         const int fd = openRw(d);
         const int err = io::pwriteAll(fd, kBytes.data(), kBytes.size(), 0, d / "f");
         ::close(fd);
         return err;
       },
       bytes, kBytes, "", "01234"},
      {"pwritevAll", WriteOp::Write,
       [](const testutil::TempDir& d) {
         const int fd = openRw(d);
         char a[] = "012", b[] = "3456", c[] = "789";
         const iovec iov[3] = {{a, 3}, {b, 4}, {c, 3}};
         const int err = io::pwritevAll(fd, iov, 3, 0, d / "f");
         ::close(fd);
         return err;
       },
       bytes, kBytes, "", "01234"},
      {"syncData", WriteOp::Sync,
       [](const testutil::TempDir& d) {
         const int fd = openRw(d);
         const int err = io::syncData(fd, d / "f");
         ::close(fd);
         return err;
       },
       nothing, "", "", ""},
      {"syncFolder", WriteOp::Sync, [](const testutil::TempDir& d) { return io::syncFolder(d.path()); }, nothing,
       "", "", ""},
      {"renameSynced", WriteOp::Rename,
       [](const testutil::TempDir& d) {
         d.write("f", "x");
         return io::renameSynced(d / "f", d / "g");
       },
       names, "g", "f", "f"},
      {"linkSynced", WriteOp::Link,
       [](const testutil::TempDir& d) {
         d.write("f", "x");
         return io::linkSynced(d / "f", d / "g");
       },
       names, "fg", "f", "f"},
      {"createExclusive", WriteOp::Create,
       [](const testutil::TempDir& d) {
         int fd = -2;
         const int err = io::createExclusive(d / "f", 0644, fd);
         if ((err == 0) != (fd >= 0)) return -1;  // a descriptor exactly when done
         if (fd >= 0) ::close(fd);
         return err;
       },
       names, "f", "", ""},
      {"truncateTo", WriteOp::Write,
       [](const testutil::TempDir& d) {
         d.write("f", kBytes);
         const int fd = openRw(d);
         const int err = io::truncateTo(fd, 4, d / "f");
         ::close(fd);
         return err;
       },
       bytes, "0123", kBytes, kBytes},
      {"closeChecked", WriteOp::Close,
       [](const testutil::TempDir& d) {
         const int fd = openRw(d);
         const int err = io::closeChecked(fd, d / "f");
         // The descriptor is gone whatever the close answered.
         if (::fcntl(fd, F_GETFD) != -1) return -1;
         return err;
       },
       nothing, "", "", ""},
  };
}

bool isWrite(const Call& c) { return c.op == WriteOp::Write && std::string(c.name) != "truncateTo"; }

}  // namespace

TEST(CheckedIo, EveryCallAnswersEveryInjectedAnswerByTheOneRule) {
  struct Answer {
    const char* name;
    FaultAnswer answer;
    int err;
  };
  const Answer answers[] = {{"interrupted", FaultAnswer::Error, EINTR},
                            {"0 returned", FaultAnswer::Zero, ENOSPC},
                            {"short write", FaultAnswer::Part, ENOSPC},
                            {"full disk", FaultAnswer::Error, ENOSPC},
                            {"I/O error", FaultAnswer::Error, EIO}};
  for (const Call& c : calls()) {
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(c.name) + ", " + a.name);
      testutil::TempDir d;
      int err = 0;
      {
        WriteFault fault({1, a.err, false, c.op, "", a.answer});
        err = c.run(d);
        EXPECT_EQ(WriteFault::failed(), 1);
      }
      if (a.err == EINTR) {
        // Retried: done as if nothing had happened.
        EXPECT_EQ(err, 0);
        EXPECT_EQ(c.left(d), c.whole);
        continue;
      }
      // A write's 0 is a full disk; on any other call the injected error stands.
      EXPECT_EQ(err, a.err);
      EXPECT_EQ(c.left(d), a.answer == FaultAnswer::Part && isWrite(c) ? c.part : c.none);
    }
    // Nothing injected: done.
    testutil::TempDir d;
    EXPECT_EQ(c.run(d), 0) << c.name;
    EXPECT_EQ(c.left(d), c.whole) << c.name;
  }
}

// A call interrupted for good fails with EINTR after a bounded number of retries, never
// looping; errno holds what the call returned, not what an earlier call left.
TEST(CheckedIo, NoEndlessRetryAndNoStaleErrno) {
  for (const Call& c : calls()) {
    SCOPED_TRACE(c.name);
    testutil::TempDir d;
    WriteFault fault({1, EINTR, true, c.op});
    const int err = c.run(d);
    if (c.op == WriteOp::Close) {
      EXPECT_EQ(err, 0);  // never retried: the descriptor is gone
      continue;
    }
    EXPECT_EQ(err, EINTR);
    EXPECT_EQ(WriteFault::seen(), io::kMaxInterrupts + 1);
  }
  testutil::TempDir d;
  const int fd = openRw(d);
  errno = EIO;
  EXPECT_EQ(io::pwriteAll(fd, "ab", 2, 0, d / "f"), 0);
  EXPECT_EQ(errno, 0);
  {
    WriteFault fault({1, EACCES, false, WriteOp::Write});
    EXPECT_EQ(io::writeAll(fd, "ab", 2, d / "f"), EACCES);
    EXPECT_EQ(errno, EACCES);
  }
  ::close(fd);
}

// A rename or link is on the disk once it says so: its folder's sync failing is its failure.
TEST(CheckedIo, ARenameWhoseFolderCannotBeSyncedFails) {
  for (bool link : {false, true}) {
    testutil::TempDir d;
    d.write("f", "x");
    WriteFault fault({1, EIO, false, WriteOp::Sync});
    EXPECT_EQ(link ? io::linkSynced(d / "f", d / "g") : io::renameSynced(d / "f", d / "g"), EIO);
    EXPECT_EQ(WriteFault::seen(), 1) << "the folder synced once";
  }
}

// With nothing injected the call answers what the system answered: a descriptor that cannot
// take the call, a name that is not there. A layer that dropped the system's own answer (a
// sync's, say) would pass every test that injects one and fail here.
TEST(CheckedIo, TheSystemsOwnFailureIsTheCallsAnswer) {
  testutil::TempDir d;
  d.write("f", kBytes);
  const int ro = ::open((d / "f").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(ro, 0);
  char a[] = "ab";
  const iovec iov[1] = {{a, 2}};
  struct Case {
    const char* name;
    std::function<int()> run;
    int err;
  };
  const Case cases[] = {
      {"writeAll", [&] { return io::writeAll(ro, "ab", 2, d / "f"); }, EBADF},
      {"pwriteAll", [&] { return io::pwriteAll(ro, "ab", 2, 0, d / "f"); }, EBADF},
      {"pwritevAll", [&] { return io::pwritevAll(ro, iov, 1, 0, d / "f"); }, EBADF},
      {"syncData", [&] { return io::syncData(-1, d / "f"); }, EBADF},
      {"syncFile", [&] { return io::syncFile(-1, d / "f"); }, EBADF},
      {"syncFolder", [&] { return io::syncFolder(d / "missing"); }, ENOENT},
      {"renameSynced", [&] { return io::renameSynced(d / "missing", d / "g"); }, ENOENT},
      {"renameNewSynced", [&] { return io::renameNewSynced(d / "missing", d / "g"); }, ENOENT},
      {"linkSynced", [&] { return io::linkSynced(d / "missing", d / "g"); }, ENOENT},
      {"createExclusive",
       [&] {
         int fd = -2;
         const int err = io::createExclusive(d / "f", 0644, fd);
         return fd == -1 ? err : -1;
       },
       EEXIST},
      {"closeChecked", [&] { return io::closeChecked(-1, d / "f"); }, EBADF},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(c.run(), c.err) << c.name;
    EXPECT_EQ(errno, c.err) << c.name;
  }
  // A cut of a file not open for writing fails (EINVAL or EBADF, as the system has it).
  EXPECT_NE(io::truncateTo(ro, 2, d / "f"), 0);
  EXPECT_EQ(d.read("f"), kBytes);
  ::close(ro);
  // A sync the file system cannot do (a pipe) has nothing to wait for: done.
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  EXPECT_EQ(io::syncData(p[1], "pipe"), 0);
  ::close(p[0]);
  ::close(p[1]);
}

// The layer's reads and writes go to the kernel straight. The C library's wrappers of them
// are cancellation points: once a process has made a thread (the syncs side by side make
// some), each wrapped call turns the thread's cancellation on and off around it, which a
// walk of a shared table pays at every step. A thread whose cancellation is pending shows
// which way a call went: through a wrapper it would end at that call.
TEST(CheckedIo, ReadsAndWritesAreNoCancellationPoints) {
  testutil::TempDir d;
  d.write("f", kBytes);
  struct Run {
    int fd;
    std::string path;
    int answered = 0;
  } run{::open((d / "f").c_str(), O_RDWR | O_CLOEXEC), d / "f"};
  ASSERT_GE(run.fd, 0);
  pthread_t thread;
  ASSERT_EQ(::pthread_create(
                &thread, nullptr,
                [](void* arg) -> void* {
                  Run& r = *static_cast<Run*>(arg);
                  ::pthread_cancel(::pthread_self());
                  char buf[4];
                  std::size_t got = 0;
                  iovec iov[2] = {{buf, 2}, {buf + 2, 2}};
                  r.answered += io::readAllAt(r.fd, buf, 4, 0, r.path, got) == 0 && got == 4;
                  r.answered += io::readSomeAt(r.fd, buf, 4, 2, r.path, got) == 0 && got == 4;
                  r.answered += io::readvAllAt(r.fd, iov, 2, 4, r.path, got) == 0 && got == 4;
                  r.answered += io::pwriteAll(r.fd, "ab", 2, 0, r.path) == 0;
                  r.answered += io::pwritevAll(r.fd, iov, 2, 2, r.path) == 0;
                  r.answered += io::writeAll(r.fd, "cd", 2, r.path) == 0;
                  return nullptr;
                },
                &run),
            0);
  void* result = nullptr;
  ASSERT_EQ(::pthread_join(thread, &result), 0);
  ::close(run.fd);
  EXPECT_NE(result, PTHREAD_CANCELED) << "a call of the layer was a cancellation point";
  EXPECT_EQ(run.answered, 6);
  EXPECT_EQ(d.read("f"), "cd45676789");
}

// A failed sync as a real kernel tells it: once, the next sync of the file answering 0 for
// what never reached the disk (only a later write fails again on a disk that stays broken).
// SyncDue, which the tables and indexes sync through, keeps the first failure for good and
// never syncs again to call the data done.
TEST(CheckedIo, AFailedSyncIsToldOnceByTheKernelAndForGoodBySyncDue) {
  testutil::TempDir d;
  const int fd = openRw(d);
  ASSERT_GE(fd, 0);
  {
    WriteFault fault({1, EIO, true, WriteOp::Sync});
    ASSERT_EQ(io::pwriteAll(fd, "ab", 2, 0, d / "f"), 0);
    EXPECT_EQ(io::syncData(fd, d / "f"), EIO);
    EXPECT_EQ(io::syncData(fd, d / "f"), 0) << "told once";
    ASSERT_EQ(io::pwriteAll(fd, "cd", 2, 2, d / "f"), 0);
    EXPECT_EQ(io::syncData(fd, d / "f"), EIO) << "what is written after fails again";
  }
  {
    WriteFault fault({1, EIO, false, WriteOp::Sync});
    io::SyncDue due;
    due.written();
    EXPECT_EQ(due.sync(fd, d / "f"), EIO);
    EXPECT_EQ(due.sync(fd, d / "f"), EIO);
    due.written();
    EXPECT_EQ(due.sync(fd, d / "f"), EIO);
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(due.due());
    EXPECT_EQ(WriteFault::seen(), 1) << "synced once, never again";
  }
  ::close(fd);
}

// Syncs made together only overlap the waits: each file's answer is told by its owner's own
// sync, in the owners' order, where a test's fault is asked as ever; a file written again
// since is synced anew, one with nothing due is left alone, and a failure the disk told in
// the pass stays the file's for good.
TEST(CheckedIo, SyncsMadeTogetherAreToldByEachFilesOwnSync) {
  testutil::TempDir d;
  int fd[4];
  io::SyncDue due[4];
  for (int i = 0; i < 4; ++i) {
    fd[i] = ::open((d / ("f" + std::to_string(i))).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd[i], 0);
    if (i < 3) {
      due[i].written();
      ASSERT_EQ(io::pwriteAll(fd[i], "ab", 2, 0, d / "f"), 0);
    }
  }
  const int closed = ::dup(fd[0]);
  ASSERT_GE(closed, 0);
  ::close(closed);
  io::SyncDue gone;
  gone.written();
  {
    WriteFault fault({2, EIO, false, WriteOp::Sync});
    io::syncTogether({{&due[0], fd[0]}, {&due[1], fd[1]}, {&due[2], fd[2]}, {&due[3], fd[3]}, {&gone, closed}});
    EXPECT_EQ(WriteFault::seen(), 0) << "nothing told in the pass";
    EXPECT_FALSE(due[0].waits());
    EXPECT_TRUE(due[0].due()) << "still its owner's to tell";
    due[2].written();
    EXPECT_TRUE(due[2].waits()) << "written again: a sync of its own";
    EXPECT_EQ(due[0].sync(fd[0], d / "f0"), 0);
    EXPECT_EQ(due[1].sync(fd[1], d / "f1"), EIO) << "the fault asked at its owner's sync";
    EXPECT_EQ(due[2].sync(fd[2], d / "f2"), 0);
    EXPECT_EQ(due[3].sync(fd[3], d / "f3"), 0);
    EXPECT_EQ(WriteFault::seen(), 3) << "one ask for each file due, none for the clean one";
    EXPECT_EQ(gone.sync(closed, d / "gone"), EBADF) << "the disk's own failure, kept";
    EXPECT_EQ(gone.sync(closed, d / "gone"), EBADF);
    EXPECT_EQ(WriteFault::seen(), 3);
  }
  // A single file due has nothing to overlap: its owner's sync makes the call.
  due[0].written();
  io::syncTogether({{&due[0], fd[0]}, {&due[3], fd[3]}});
  EXPECT_TRUE(due[0].waits());
  for (int f : fd) ::close(f);
}

// Whether addr lies in a mapping of the process.
bool mapped(const void* addr) {
  const auto a = reinterpret_cast<std::uintptr_t>(addr);
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::uintptr_t from = std::stoull(line, nullptr, 16);
    const std::uintptr_t to = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
    if (a >= from && a < to) return true;
  }
  return false;
}

// The helpers of a round of syncs made together give their stacks back as they end: a stack
// kept for a later thread keeps that thread's block of thread-local data in the process's
// memory, and a round's four helpers would keep four.
TEST(CheckedIo, AHelpersStackIsGivenBackAtItsEnd) {
  testutil::TempDir d;
  int fd[4];
  io::SyncDue due[4];
  std::vector<io::DueSync> files;
  for (int i = 0; i < 4; ++i) {
    fd[i] = ::open((d / ("s" + std::to_string(i))).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd[i], 0);
    due[i].written();
    files.push_back({&due[i], fd[i]});
  }
  struct Seen {
    std::mutex m;
    std::condition_variable helped;
    std::thread::id caller = std::this_thread::get_id();
    std::vector<const void*> stacks;  // a local's address on each helper that synced
  };
  static Seen* seen = nullptr;
  Seen here;
  seen = &here;
  platform::sys::sideSyncHook = [](int) {
    const int local = 0;
    std::unique_lock<std::mutex> lock(seen->m);
    if (std::this_thread::get_id() != seen->caller) {
      seen->stacks.push_back(&local);
      seen->helped.notify_all();
    } else {
      // The caller waits for a helper to take a file, so that one surely does.
      seen->helped.wait_for(lock, std::chrono::seconds(5), [] { return !seen->stacks.empty(); });
    }
  };
  io::syncTogether(files);
  platform::sys::sideSyncHook = nullptr;
  ASSERT_FALSE(here.stacks.empty());
  for (const void* s : here.stacks) EXPECT_FALSE(mapped(s)) << "a helper's stack still mapped";
  for (const io::SyncDue& u : due) EXPECT_FALSE(u.waits());
  for (int f : fd) ::close(f);
}

// The threads the process has now.
std::size_t threadsOfProcess() {
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// Write-back started beside its caller goes to a helper made for the first file handed over,
// which ends with the scope: the process is as single-threaded after it as before, and one
// that handed over nothing made no thread. The caller's errno is its own throughout.
TEST(CheckedIo, WriteBackStartedBesideEndsWithItsScope) {
  testutil::TempDir d;
  const std::size_t before = threadsOfProcess();
  {
    const io::WriteBackBeside beside;
    EXPECT_EQ(threadsOfProcess(), before) << "no helper before a file is handed over";
  }
  EXPECT_EQ(threadsOfProcess(), before);
  int fd[2];
  for (int i = 0; i < 2; ++i) {
    fd[i] = ::open((d / ("w" + std::to_string(i))).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd[i], 0);
    ASSERT_EQ(io::pwriteAll(fd[i], "ab", 2, 0, d / "w"), 0);
  }
  {
    const io::WriteBackBeside beside;
    errno = EAGAIN;
    for (int f : fd) io::startWriteBack(f);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(threadsOfProcess(), before + 1) << "one helper for the scope";
  }
  EXPECT_EQ(threadsOfProcess(), before) << "the helper ended with the scope";
  for (int f : fd) ::close(f);
}

// A round of syncs set aside costs its caller one thread's making, whatever the round's
// helpers: the first makes the others (a round the caller waits for makes each itself, so
// that all start at once). Every file's answer comes as before, and every helper has ended
// once the round is in.
TEST(CheckedIo, ARoundSetAsideMakesOneThreadOnItsCallersTime) {
  testutil::TempDir d;
  std::vector<int> fds;
  for (int i = 0; i < 13; ++i) {
    fds.push_back(::open((d / ("r" + std::to_string(i))).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_GE(fds.back(), 0);
    ASSERT_EQ(io::pwriteAll(fds.back(), "ab", 2, 0, d / "r"), 0);
  }
  const std::size_t before = threadsOfProcess();
  struct Case {
    const char* what;
    std::uint64_t made;  // by the caller
    std::function<void()> round;
  };
  std::vector<int> answered;
  std::vector<io::SyncDue> due(fds.size());
  const Case cases[] = {
      {"set aside", 1,
       [&] {
         io::syncAside(fds, [&](const std::vector<int>& errs) { answered = errs; });
         io::awaitSyncsAside();
       }},
      {"together", 3,
       [&] {
         std::vector<io::DueSync> files;
         for (std::size_t i = 0; i < fds.size(); ++i) {
           due[i].written();
           files.push_back({&due[i], fds[i]});
         }
         io::syncTogether(files);
         answered.clear();
         for (const io::SyncDue& u : due) answered.push_back(u.waits() ? EINTR : 0);
       }},
  };
  for (const Case& c : cases) {
    const std::uint64_t made = io::helperThreadsMadeHere();
    answered.clear();
    c.round();
    EXPECT_EQ(io::helperThreadsMadeHere() - made, c.made) << c.what;
    EXPECT_EQ(answered, std::vector<int>(fds.size(), 0)) << c.what;
    EXPECT_EQ(threadsOfProcess(), before) << c.what << ": every helper ended with the round";
  }
  for (int f : fds) ::close(f);
}

// Two threads that sync together at the same time each get their own files' answers: the
// one set of helper threads takes one run after the other.
TEST(CheckedIo, SyncsMadeTogetherOnTwoThreadsAtOnceAreEachAnswered) {
  testutil::TempDir d;
  const auto syncer = [&](int which, int& answered) {
    int fd[3];
    for (int i = 0; i < 3; ++i)
      fd[i] = ::open((d / ("t" + std::to_string(which) + std::to_string(i))).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    for (int round = 0; round < 40; ++round) {
      io::SyncDue due[3];
      std::vector<io::DueSync> files;
      for (int i = 0; i < 3; ++i) {
        due[i].written();
        files.push_back({&due[i], fd[i]});
      }
      io::syncTogether(files);
      for (const io::SyncDue& u : due) answered += u.waits() ? 0 : 1;
    }
    for (int f : fd) ::close(f);
  };
  int a = 0, b = 0;
  std::thread other([&] { syncer(1, b); });
  syncer(0, a);
  other.join();
  EXPECT_EQ(a, 120);
  EXPECT_EQ(b, 120);
}

// A round set aside is answered to the thread that started it, whichever thread starts one
// while it is out: a second thread's round, begun meanwhile, neither takes the first one's
// answers nor loses them, and is answered itself before its caller's next write.
TEST(CheckedIo, ARoundSetAsideIsAnsweredToItsOwnThreadWhateverAnotherStartsMeanwhile) {
  testutil::TempDir d;
  const auto files = [&](const std::string& stem) {
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) fds.push_back(::open((d / (stem + std::to_string(i))).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    return fds;
  };
  const std::vector<int> mine = files("m"), theirs = files("t");
  std::vector<int> mineAnswered, theirsAnswered;
  std::thread::id mineOn, theirsOn;
  io::syncAside(mine, [&](const std::vector<int>& errs) {
    mineAnswered = errs;
    mineOn = std::this_thread::get_id();
  });
  std::thread other([&] {
    io::syncAside(theirs, [&](const std::vector<int>& errs) {
      theirsAnswered = errs;
      theirsOn = std::this_thread::get_id();
    });
    // Its next write waits for its own round.
    EXPECT_EQ(io::pwriteAll(theirs[0], "x", 1, 0, d / "t0"), 0);
    EXPECT_EQ(theirsAnswered, (std::vector<int>{0, 0, 0})) << "answered before the write";
    EXPECT_EQ(theirsOn, std::this_thread::get_id());
    io::awaitSyncsAside();
  });
  other.join();
  io::awaitSyncsAside();
  EXPECT_EQ(mineAnswered, (std::vector<int>{0, 0, 0})) << "the first round's answers reach its own thread";
  EXPECT_EQ(mineOn, std::this_thread::get_id());
  for (int f : mine) ::close(f);
  for (int f : theirs) ::close(f);
}

// The power cut the tests replay: before each sync, each file holds what its last sync put
// on the disk, under the names its folder's last sync holds.
TEST(CheckedIo, APowerCutLeavesOnlyWhatWasSynced) {
  testutil::TempDir d;
  d.mkdir("data");
  d.write("data/a", "old");
  const std::string data = d / "data";
  testutil::TempDir out;
  {
    testfault::PowerCut cut(data);
    d.write("data/a", "new1");
    ASSERT_EQ(io::syncPath(d / "data/a"), 0);
    d.write("data/a", "new2");
    d.write("data/t", "T");
    ASSERT_EQ(io::syncPath(d / "data/t"), 0);
    ASSERT_EQ(io::renameOnly(d / "data/t", d / "data/b"), 0);
    ASSERT_EQ(io::syncFolder(data), 0);
    ASSERT_EQ(testfault::PowerCut::syncs(), 3);
    EXPECT_EQ(testfault::PowerCut::synced(3), "");
    const auto left = [&](int at, bool back = false) {
      testfault::PowerCut::rebuild(at, out / "x", [&](const std::string&) { return back; });
      std::string s;
      for (const char* f : {"a", "b", "t"})
        if (out.exists(std::string("x/") + f)) s += std::string(f) + "=" + out.read(std::string("x/") + f) + " ";
      return s;
    };
    EXPECT_EQ(left(1), "a=old ");
    EXPECT_EQ(left(2), "a=new1 ") << "a new file's name waits for its folder's sync";
    EXPECT_EQ(left(4), "a=new1 b=T ") << "the rename carries the synced bytes";
    EXPECT_EQ(left(4, true), "a=new2 b=T ") << "pages written back on their own";
  }
}

// Every file read whole says what it may hold: a file larger (a sparse file of a terabyte any
// member of a share's group may plant costs no disk) is refused as too large before anything
// is sized into memory, and one at the bound is read whole.
TEST(CheckedIo, AWholeReadIsBoundedByWhatTheFileMayHold) {
  testutil::TempDir d;
  const int fd = ::open((d / "f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  std::string out = "stale";
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
  EXPECT_EQ(io::readWhole(fd, out, d / "f", io::kSmallFileLimit), io::kTooLarge);
  EXPECT_TRUE(out.empty());
  const struct {
    std::size_t size;
    int err;
  } cases[] = {{0, 0}, {100, 0}, {101, io::kTooLarge}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(c.size)), 0);
    EXPECT_EQ(io::readWhole(fd, out, d / "f", 100), c.err);
    EXPECT_EQ(out.size(), c.err == 0 ? c.size : 0u);
  }
  ::close(fd);
}

// The gate the program sets refuses every call that changes a file, before the system is
// asked: nothing of it is done.
TEST(CheckedIo, AWriteGateRefusesEveryChangeBeforeItIsMade) {
  static int asked = 0;
  io::setWriteGate([] {
    ++asked;
    return io::kJudgedGone;
  });
  for (const Call& c : calls()) {
    if (c.op == WriteOp::Sync || c.op == WriteOp::Close) continue;  // they change no byte
    SCOPED_TRACE(c.name);
    testutil::TempDir d;
    asked = 0;
    EXPECT_EQ(c.run(d), io::kJudgedGone);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(c.left(d), c.none);
  }
  io::setWriteGate(nullptr);
}
