#include "platform/sys/pagerelease.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace platform::sys {

namespace {

// Synced bytes gathered before they are let go: a file synced often in small steps (a task's
// short units) is not worth a trip to the thread at every sync.
constexpr off_t kStep = off_t(1) << 20;

// One thread for the process, started at the first release and stopped at its exit. A
// child forked meanwhile has no such thread: it neither waits for it nor joins it.
class Releaser {
 public:
  // The part of [0, upTo) of the file (device, inode) not let go yet, when it is worth a
  // release; the last file's released end is kept for the next call.
  bool due(dev_t dev, ino_t ino, off_t upTo, off_t& from) {
    std::lock_guard lock(mutex_);
    if (dev != dev_ || ino != ino_ || upTo < released_) {  // another file, or emptied since
      dev_ = dev;
      ino_ = ino;
      released_ = 0;
    }
    if (upTo - released_ < kStep) return false;
    from = released_;
    released_ = upTo;
    return true;
  }

  void post(int fd, off_t from, off_t upTo) {
    std::unique_lock lock(mutex_);
    if (owner_ != ::getpid()) {
      if (thread_) {  // a forked child: its releases are left undone
        ::close(fd);
        return;
      }
      owner_ = ::getpid();
      thread_ = new std::thread([this] { loop(); });
      std::atexit([] { instance().stop(); });
    }
    if (fd_ >= 0) {  // one still waiting: its part goes with this one
      ::close(fd_);
      from = std::min(from, from_);
    }
    fd_ = fd;
    from_ = from;
    upTo_ = upTo;
    wake_.notify_all();
  }

  void wait() {
    std::unique_lock lock(mutex_);
    if (owner_ != ::getpid()) return;
    idle_.wait(lock, [this] { return fd_ < 0 && !busy_; });
  }

  static Releaser& instance() {
    static Releaser* r = [] {
      auto* made = new Releaser;  // to the end of the process: the exit handler stops it
      // A fork never finds the lock taken by the thread (the child could never take it).
      ::pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                       [] { instance().mutex_.unlock(); });
      return made;
    }();
    return *r;
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return fd_ >= 0 || stopping_; });
      if (fd_ < 0) return;
      const int fd = fd_;
      const off_t from = from_, upTo = upTo_;
      fd_ = -1;
      busy_ = true;
      lock.unlock();
      // Clean pages go; pages written again since the sync are dirty and stay.
      ::posix_fadvise(fd, from, upTo - from, POSIX_FADV_DONTNEED);
      ::close(fd);
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (owner_ != ::getpid() || !thread_) return;
      stopping_ = true;
      wake_.notify_all();
    }
    thread_->join();
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::thread* thread_ = nullptr;  // never destroyed: a forked child must not touch it
  pid_t owner_ = 0;
  int fd_ = -1;  // the waiting request's file, or -1
  off_t from_ = 0, upTo_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
  // The file released last and how far.
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  off_t released_ = 0;
};

}  // namespace

void releaseSyncedPages(int fd, off_t upTo) {
  static const long page = ::sysconf(_SC_PAGESIZE);
  upTo -= upTo % (page > 0 ? page : 4096);
  struct stat st {};
  off_t from = 0;
  if (upTo <= 0 || ::fstat(fd, &st) != 0 || !Releaser::instance().due(st.st_dev, st.st_ino, upTo, from)) return;
  // Opened again rather than duplicated: a duplicate would share the caller's open file and
  // so keep its locks (a journal unit's) after the caller closed it.
  const int copy = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (copy < 0) return;
  Releaser::instance().post(copy, from, upTo);
}

void waitForPageRelease() { Releaser::instance().wait(); }

}  // namespace platform::sys
