#pragma once
// A task of another workstation stopped alive just before its n-th sync of the billing
// journal (its process holding what it holds there), until it is killed: kill(), or the
// object's end. synced() tells how far the journal's syncs before that one reached.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "otherprocess.h"
#include "platform/sys/writefault.h"

namespace apptest {

class PausedAtJournalSync {
 public:
  // journal: the journal's file, whose bytes before the task count as on the disk.
  PausedAtJournalSync(int n, const std::string& journal, const std::function<void()>& task) {
    int toParent[2], toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) {
      ADD_FAILURE() << "no pipe for the paused task";
      return;
    }
    child_ = ::fork();
    if (child_ == 0) {
      ::close(toParent[0]);
      ::close(toChild[1]);
      static int left, out, in;
      static off_t synced;
      left = n;
      out = toParent[1];
      in = toChild[0];
      struct stat was {};
      synced = ::stat(journal.c_str(), &was) == 0 ? was.st_size : 0;
      platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
        constexpr std::string_view kJournal = "terheles.jnl";
        if (op != platform::sys::WriteOp::Sync || path.size() < kJournal.size() ||
            path.compare(path.size() - kJournal.size(), kJournal.size(), kJournal) != 0)
          return platform::sys::InjectedFault{};
        struct stat st {};
        const off_t size = ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
        if (--left > 0) {
          // What this sync puts on the disk: the bytes written so far (a journal emptied
          // since holds none of the old ones).
          synced = size;
          return platform::sys::InjectedFault{};
        }
        const std::string said = std::to_string(synced < size ? synced : size) + "\n";
        (void)!::write(out, said.data(), said.size());
        char c = 0;
        while (::read(in, &c, 1) < 0 && errno == EINTR) {
        }
        ::_exit(9);
      };
      testproc::exitAfter("the paused task threw", task);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    toChild_ = toChild[1];
    std::string said;
    char c = 0;
    while (::read(toParent[0], &c, 1) == 1 && c != '\n') said += c;
    ::close(toParent[0]);
    paused_ = c == '\n';
    if (paused_) {
      synced_ = std::stoll(said);
    } else {
      ::close(toChild_);
      toChild_ = -1;
      kill();
    }
  }
  ~PausedAtJournalSync() { kill(); }
  PausedAtJournalSync(const PausedAtJournalSync&) = delete;
  PausedAtJournalSync& operator=(const PausedAtJournalSync&) = delete;
  // The task stands at its n-th sync of the journal (false: it had fewer and ended).
  bool paused() const { return paused_; }
  // The journal's bytes on the disk there: what its syncs before this one covered.
  off_t synced() const { return synced_; }
  void kill() {
    if (toChild_ >= 0) {
      (void)!::write(toChild_, "x", 1);
      ::close(toChild_);
      toChild_ = -1;
    }
    if (child_ > 0) {
      int status = 0;
      ::waitpid(child_, &status, 0);
      child_ = -1;
    }
  }

 private:
  pid_t child_ = -1;
  int toChild_ = -1;
  bool paused_ = false;
  off_t synced_ = 0;
};

}  // namespace apptest
