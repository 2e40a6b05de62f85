#include "platform/sys/pagerelease.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/sys/background.h"

namespace platform::sys {

namespace {

// Synced bytes gathered before they are let go: a file synced often in small steps (a task's
// short units) is not worth a trip to the thread at every sync.
constexpr off_t kStep = off_t(1) << 20;

// The file released last (device, inode) and how far.
struct Released {
  std::mutex mutex;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t upTo = 0;
};

// The part of [0, upTo) of the file not let go yet, when it is worth a release.
bool due(const struct stat& st, off_t upTo, off_t& from) {
  static Released last;
  std::lock_guard lock(last.mutex);
  if (st.st_dev != last.dev || st.st_ino != last.ino || upTo < last.upTo) {  // another file, or emptied
    last.dev = st.st_dev;
    last.ino = st.st_ino;
    last.upTo = 0;
  }
  if (upTo - last.upTo < kStep) return false;
  from = last.upTo;
  last.upTo = upTo;
  return true;
}

}  // namespace

void releaseSyncedPages(int fd, off_t upTo) {
  static const long page = ::sysconf(_SC_PAGESIZE);
  upTo -= upTo % (page > 0 ? page : 4096);
  struct stat st {};
  off_t from = 0;
  if (upTo <= 0 || ::fstat(fd, &st) != 0 || !due(st, upTo, from)) return;
  // Opened again rather than duplicated: a duplicate would share the caller's open file and
  // so keep its locks (a journal unit's) after the caller closed it.
  const int copy = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (copy < 0) return;
  const bool given = runInBackground([copy, from, upTo] {
    // Clean pages go; pages written again since the sync are dirty and stay.
    ::posix_fadvise(copy, from, upTo - from, POSIX_FADV_DONTNEED);
    ::close(copy);
  });
  if (!given) ::close(copy);
}

void waitForPageRelease() { waitForBackground(); }

}  // namespace platform::sys
