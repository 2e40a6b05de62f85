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

#include "killedtask.h"
#include "otherprocess.h"
#include "platform/sys/writefault.h"

namespace apptest {

class PausedAtJournalSync : public PausedChild {
 public:
  // journal: the journal's file, whose bytes before the task count as on the disk.
  PausedAtJournalSync(int n, const std::string& journal, const std::function<void()>& task)
      : PausedChild(
            [n, journal] {
              static int left;
              static off_t synced;
              left = n;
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
                  // What this sync puts on the disk: the bytes written so far (a journal
                  // emptied since holds none of the old ones).
                  synced = size;
                  return platform::sys::InjectedFault{};
                }
                pauseHere(std::to_string(synced < size ? synced : size));
              };
            },
            task) {}
  // The task stands at its n-th sync of the journal (false: it had fewer and ended).
  // The journal's bytes on the disk there: what its syncs before this one covered.
  off_t synced() const { return paused() ? std::stoll(said()) : 0; }
};

}  // namespace apptest
