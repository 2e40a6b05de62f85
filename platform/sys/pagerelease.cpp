#include "platform/sys/pagerelease.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace platform::sys {

namespace {

// One thread for the process, started at the first release and stopped at its exit. A
// child forked meanwhile has no such thread: it neither waits for it nor joins it.
class Releaser {
 public:
  void post(int fd, off_t upTo) {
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
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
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
      const off_t upTo = upTo_;
      fd_ = -1;
      busy_ = true;
      lock.unlock();
      // Clean pages go; pages written again since the sync are dirty and stay.
      ::posix_fadvise(fd, 0, upTo, POSIX_FADV_DONTNEED);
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
  off_t upTo_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
};

}  // namespace

void releaseSyncedPages(int fd, off_t upTo) {
  static const long page = ::sysconf(_SC_PAGESIZE);
  upTo -= upTo % (page > 0 ? page : 4096);
  if (upTo <= 0) return;
  // Opened again rather than duplicated: a duplicate would share the caller's open file and
  // so keep its locks (a journal unit's) after the caller closed it.
  const int copy = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (copy < 0) return;
  Releaser::instance().post(copy, upTo);
}

void waitForPageRelease() { Releaser::instance().wait(); }

}  // namespace platform::sys
