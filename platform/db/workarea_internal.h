// The parts of the table cursor's files share: the constants of its reads and writes, and
// (areamarks.h) the in-flight marks of the areas. Included by workarea*.cpp only.
#pragma once

#include "platform/db/workarea.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <ctime>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/fieldsource.h"
#include "platform/core/settings.h"
#include "platform/db/areaorder.h"
#include "platform/db/dberror.h"
#include "platform/db/holders.h"
#include "platform/db/inflight.h"
#include "platform/db/writehook.h"
#include "platform/db/keyexpr.h"
#include "platform/db/ntx.h"
#include "platform/db/ofdlock.h"
#include "platform/db/orderbuild.h"
#include "platform/db/recordfilter.h"
#include "platform/db/replacing.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/path.h"
#include "platform/db/workspace.h"
#include "platform/text/cp852.h"

namespace platform::db {

namespace workarea_detail {

// Appended records an exclusive open collects before writing them in one go.
constexpr std::size_t kAppendBuffer = 256 * 1024;
// Records changed or appended under a file lock that are kept back at most: beyond, they
// go out with the index changes at the end of an operation (a consistent point).
constexpr std::size_t kKeptBack = 4 * 1024 * 1024;
// The same under a file lock kept across many changes (keepFileLock): a charging run's
// batch of persons keeps every day line it settles until the batch ends.
constexpr std::size_t kKeptBackLong = 32 * 1024 * 1024;
// The age of a shared area's records read ahead is told by a clock of coarse steps (a few
// milliseconds): read at every step of a walk, it costs next to nothing.
inline std::int64_t aheadNow() {
  if (readAheadClockHook) return readAheadClockHook();
  timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

inline bool fileExists(const std::string& p) {
  struct stat st;
  return sys::io::statusAt(p, st) == 0 && S_ISREG(st.st_mode);
}

// The open of p failed and no regular file stands behind its name: a link or a special
// file standing there (never followed, never opened) is told as what it is, not as a file
// that is not there; nothing (or a folder) as a missing file.
inline ErrorObject noFileError(const std::string& p, const char* operation, const char* file = "file") {
  struct stat st;
  if (sys::io::lookAt(p, st) == 0 && !S_ISDIR(st.st_mode))
    return makeError(gen::OpenError, p + ": no regular file (a link or a special file)", p, os::NotRegularFile,
                     operation);
  return makeError(gen::OpenError, p + ": " + file + " not found", p, os::FileNotFound, operation);
}

inline std::string fileNameOf(const std::string& p) {
  auto slash = p.find_last_of("/\\");
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

inline std::string baseNameOf(const std::string& p) {
  std::string n = fileNameOf(p);
  auto dot = n.rfind('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

// The append lock of a shared table, held for one scope. Every shared append reads the
// record count and locks the record after it under this lock, and a file lock holder
// publishes its appended records and the new count under it: so no append ever writes with a
// count that was published over meanwhile.
class AppendLock {
 public:
  // A lock refused for another reason than a holder (no lock service on the share) is an
  // error: the append would go on without it.
  AppendLock(int fd, bool take, const std::string& path) : fd_(take ? fd : -1) {
    if (fd_ >= 0 && !ofdLockPolled(fd_, kAppendLock, 1, true, LockKind::Append, path)) {
      const int err = errno;
      fd_ = -1;
      fail(dbgen::Write, std::string("cannot lock: ") + std::strerror(err), path, osCodeOf(err));
    }
  }
  ~AppendLock() { release(); }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;
  void release() {
    if (fd_ >= 0) ofdUnlock(fd_, kAppendLock, 1);
    fd_ = -1;
  }

 private:
  int fd_;
};

inline bool truthy(const Value& v) { return v.isLogical() ? v.logical() : true; }

// After a lock attempt that failed: false when another holder has the lock (worth waiting
// for). Any other reason (no lock service on the share, say) refuses every attempt, and so
// is an error naming the file, not a wait.
inline bool lockRefused(const std::string& path) {
  const int err = errno;
  if (err == EAGAIN || err == EACCES) return false;
  fail(dbgen::Write, std::string("cannot lock: ") + std::strerror(err), path, osCodeOf(err));
}

inline bool prefixMatch(const std::string& key, const std::string& k) {
  return key.compare(0, k.size(), k) == 0;
}

}  // namespace workarea_detail

}  // namespace platform::db

#include "platform/db/areamarks.h"

namespace platform::db {

using namespace workarea_detail;

}  // namespace platform::db
