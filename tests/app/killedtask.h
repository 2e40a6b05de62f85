#pragma once
// A task killed half way, as by a power cut or a killed process: run in a child process
// that dies just before its n-th journalled write, or its n-th step of another kind.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "appdata.h"
#include "otherprocess.h"
#include "platform/db/dbfuncs.h"
#include "writefault.h"

namespace apptest {

// The exit code of a child that was killed before the write.
inline constexpr int kKilledBeforeWrite = 9;

// Runs task in a child process that exits with kKilledBeforeWrite just before its n-th
// step, a step being a call of the hook (a task's "called at each step" function); the
// child's exit code (0 when the task had fewer steps), -1 when it ended otherwise.
inline int runKilledBeforeStep(std::function<void()>& hook, int n, const std::function<void()>& task) {
  const pid_t child = ::fork();
  if (child == 0) {
    int steps = 0;
    hook = [&] {
      if (++steps == n) ::_exit(kKilledBeforeWrite);
    };
    task();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A task run in a fork of this process that stands alive where its hook calls pauseHere
// (its process holding what it holds there), until it is killed there: kill(), or the
// object's end. arm sets that hook in the child before the task runs.
class PausedChild {
 public:
  PausedChild(const std::function<void()>& arm, const std::function<void()>& task) {
    int toParent[2], toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) {
      ADD_FAILURE() << "no pipe for the paused task";
      return;
    }
    child_ = ::fork();
    if (child_ == 0) {
      ::close(toParent[0]);
      ::close(toChild[1]);
      out() = toParent[1];
      in() = toChild[0];
      arm();
      testproc::exitAfter("the paused task threw", task);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    toChild_ = toChild[1];
    char c = 0;
    while (::read(toParent[0], &c, 1) == 1 && c != '\n') said_ += c;
    ::close(toParent[0]);
    paused_ = c == '\n';
    if (!paused_) {
      ::close(toChild_);
      toChild_ = -1;
      reap();
    }
  }
  ~PausedChild() { kill(); }
  PausedChild(const PausedChild&) = delete;
  PausedChild& operator=(const PausedChild&) = delete;
  // In the child: tells the parent said (one line), waits to be killed, and dies there as a
  // killed process, nothing more of the task written.
  [[noreturn]] static void pauseHere(const std::string& said) {
    const std::string line = said + "\n";
    (void)!::write(out(), line.data(), line.size());
    char c = 0;
    while (::read(in(), &c, 1) < 0 && errno == EINTR) {
    }
    ::_exit(kKilledBeforeWrite);
  }
  // The task stands where its hook paused it (false: it never got there and ended,
  // exitCode() says how); said() is what it told there.
  bool paused() const { return paused_; }
  const std::string& said() const { return said_; }
  // The task dies where it stands, as a killed process: nothing more of it is written.
  void kill() {
    if (toChild_ >= 0) {
      (void)!::write(toChild_, "x", 1);
      ::close(toChild_);
      toChild_ = -1;
    }
    reap();
  }
  int exitCode() const { return code_; }

 private:
  static int& out() {
    static int fd = -1;
    return fd;
  }
  static int& in() {
    static int fd = -1;
    return fd;
  }
  void reap() {
    if (child_ <= 0) return;
    int status = 0;
    ::waitpid(child_, &status, 0);
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    child_ = -1;
  }
  pid_t child_ = -1;
  int toChild_ = -1;
  bool paused_ = false;
  std::string said_;
  int code_ = -1;
};

// A task of another workstation stopped alive just before its n-th journalled step.
class PausedTask : public PausedChild {
 public:
  PausedTask(int n, const std::function<void()>& task)
      : PausedChild(
            [n] {
              static int steps, at;
              steps = 0;
              at = n;
              dorvanw::journal::JournalUnit::onWrite() = [] {
                if (++steps == at) pauseHere(dorvanw::journal::JournalUnit::writeKind());
              };
            },
            task) {}
  // The kind of that step (JournalUnit::writeKind).
  const std::string& kind() const { return said(); }
};

// The same before the n-th journalled write of the billing journal.
inline int runKilledBeforeWrite(int n, const std::function<void()>& task) {
  return runKilledBeforeStep(dorvanw::journal::JournalUnit::onWrite(), n, task);
}

// The same just before its n-th write, sync, rename or create of a file under folder (the
// points filePoints counts with an empty pathPart): a kill between any two of them. pathPart:
// only of the files whose path holds it.
inline int runKilledBeforeFileWrite(const std::string& folder, int n, const std::function<void()>& task,
                                    const std::string& pathPart = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    static std::string under, part;
    static int left;
    under = folder;
    part = pathPart;
    left = n;
    platform::sys::writeFaultHook = [](platform::sys::WriteOp, const std::string& path) {
      if (path.rfind(under, 0) == 0 && path.find(part) != std::string::npos && --left == 0)
        ::_exit(kKilledBeforeWrite);
      return platform::sys::InjectedFault{};
    };
    task();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The fault at the n-th write or sync of the journal in a scan of every point: a full disk
// that stays full (odd n: the undo cannot close the unit either) or that fails once, every
// third point an I/O error instead; every fourth a full disk met half way through a write
// (a line cut off where the disk filled).
inline testfault::WriteFault::Plan faultAtJournalWrite(int n) {
  return {n, n % 3 == 2 ? EIO : ENOSPC, n % 2 == 1, std::nullopt, "terheles.jnl",
          n % 4 == 0 && n % 3 != 2 ? testfault::FaultAnswer::Part : testfault::FaultAnswer::Error};
}
inline std::string describe(const testfault::WriteFault::Plan& p) {
  return (p.pathPart.empty() ? std::string() : p.pathPart + " ") + "write " + std::to_string(p.at) +
         (p.err == EIO ? " EIO" : " ENOSPC") + (p.answer == testfault::FaultAnswer::Part ? " short" : "") +
         (p.stays ? " staying" : "");
}

// The fault at the n-th write, sync or create of the files whose path holds pathPart
// (".dbf" tables, ".ntx" indexes, ".dbt" memos; of one folder, given to the WriteFault): a
// full disk that stays full, or an I/O error once; every fourth full disk is met half way
// through a write (half a record or an index page on file).
inline testfault::WriteFault::Plan faultAtFileWrite(int n, const std::string& pathPart, bool fullDisk) {
  return {n, fullDisk ? ENOSPC : EIO, fullDisk, std::nullopt, pathPart,
          fullDisk && n % 4 == 0 ? testfault::FaultAnswer::Part : testfault::FaultAnswer::Error};
}

// The writes, syncs and creates of the folder's files whose path holds pathPart a task makes.
inline int filePoints(const std::string& folder, const std::string& pathPart, const std::function<void()>& task) {
  testfault::WriteFault count(testfault::WriteFault::countOnly(std::nullopt, pathPart), folder);
  task();
  return testfault::WriteFault::seen();
}

// The writes and syncs of the journal a task makes: the points a scan injects a fault at.
inline int journalPoints(const std::function<void()>& task) {
  testfault::WriteFault count(testfault::WriteFault::countOnly(std::nullopt, "terheles.jnl"));
  task();
  return testfault::WriteFault::seen();
}

// A message with each day and time ("yyyy.mm.dd hh:mm") as "<idő>": the moment a task was
// started is the child's.
inline std::string timesBlanked(const std::string& text) {
  return std::regex_replace(text, std::regex("[0-9]{4}\\.[0-9]{2}\\.[0-9]{2} [0-9]{2}:[0-9]{2}"), "<idő>");
}

// What the user reads once the broken-off unit of a task (by its menu item) that this
// workstation started was undone; what: the persons, invoices and payments it named.
inline std::string undoneMessage(const std::string& caption, const std::string& what = {}) {
  return "Egy félbeszakadt művelet lépéseit visszavontam:\r\r" + caption +
         ", indította: " + dorvanw::journal::workstation() + ", <idő>" +
         (what.empty() ? std::string() : "; ismételni: " + what) + "\r\rAki a műveletet indította, kérem ismételje meg!\r\rA visszavonás az eseménynaplóban is "
         "olvasható (\"Karbantartás / Esemény file lekérdezése\" menüpont).";
}

// The next start after a task told as failed: the one box it shows says that the task's
// broken-off unit (by its menu item) was undone, and what it was doing.
inline void expectTheNextStartUndoes(Boxes& boxes, const std::string& caption, const std::string& what = {}) {
  platform::db::DBCLOSEALL();
  boxes.shown().clear();
  dorvanw::journal::recoverAtStart();
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(timesBlanked(boxes.texts()[0]), undoneMessage(caption, what));
  platform::db::DBCLOSEALL();
}

}  // namespace apptest
