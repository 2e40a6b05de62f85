#include "platform/db/ofdlock.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace platform::db {

namespace {
bool lockCall(int fd, short type, std::uint64_t offset, std::uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required by OFD locks
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}
LockWaitHook& hookSlot() {
  static LockWaitHook h;
  return h;
}

void sleepMicros(long us) {
  timespec ts{us / 1000000, (us % 1000000) * 1000};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// The back-off before the rounds, a tenth of a second in all: most holds of the engine's
// own locks (a page written, a count read) end within it. Only a wait that outlasts it (a
// holder stopped or stalled) has rounds.
std::atomic<long> g_backOffUs{100000};
// Where the kernel cannot wait for us: yields first (the holder is on another core, about
// to let go), then sleeps doubling from 0.1 ms to 1 ms.
constexpr int kYields = 30;
constexpr long kFirstSleepUs = 100, kLongestSleepUs = 1000;
// A round: one hundredth of a second.
constexpr int kRoundHs = 1;

// The back-off as a kernel wait (F_OFD_SETLKW): the waiter sleeps until the holder lets go
// and goes on at once, without a processor turn spent on tries. A timer of the thread's own
// signals the end of the back-off; the signal's handler is installed without SA_RESTART, so
// the kernel's call returns EINTR then and the wait goes on in rounds as before. The signal
// goes to the waiting thread alone (SIGEV_THREAD_ID); the timer is disarmed before the wait
// returns, and a signal it sent just before is taken at that call's return, so no other call
// of the thread is ever cut. A real-time signal of the program's own: nothing else here uses
// it; where someone has installed a handler for it, the back-off polls.
int periodSignal() { return SIGRTMIN + 6; }
extern "C" void onPeriodEnd(int) {}  // only cuts the kernel's call

std::atomic<unsigned> g_forks{0};  // a thread's timer is its process's: a fork's child makes its own

bool periodSignalInstalled() {
  static const bool ok = [] {
    struct sigaction old {};
    if (::sigaction(periodSignal(), nullptr, &old) != 0) return false;
    if ((old.sa_flags & SA_SIGINFO) != 0 || (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN)) return false;
    struct sigaction sa {};
    sa.sa_handler = onPeriodEnd;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the kernel's wait returns
    if (::sigaction(periodSignal(), &sa, nullptr) != 0) return false;
    ::pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1, std::memory_order_relaxed); });
    return true;
  }();
  return ok;
}

// The calling thread's timer, made at its first kernel wait and deleted when it ends.
class PeriodTimer {
 public:
  PeriodTimer() = default;
  PeriodTimer(const PeriodTimer&) = delete;
  PeriodTimer& operator=(const PeriodTimer&) = delete;
  ~PeriodTimer() {
    if (made_ && forks_ == g_forks.load(std::memory_order_relaxed)) ::timer_delete(id_);
  }
  // Arms the timer to signal at the absolute deadline (CLOCK_MONOTONIC). False: no timer to
  // be had, or the thread blocks the signal (it would never cut the wait).
  bool arm(const timespec& deadline) {
    if (!made() || signalBlocked()) return false;
    itimerspec at{};
    at.it_value = deadline;
    return ::timer_settime(id_, TIMER_ABSTIME, &at, nullptr) == 0;
  }
  void disarm() {
    const itimerspec off{};
    ::timer_settime(id_, 0, &off, nullptr);
  }

 private:
  bool made() {
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (forks_ != forks) made_ = failed_ = false, forks_ = forks;
    if (made_) return true;
    if (failed_ || !periodSignalInstalled()) return false;
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = periodSignal();
#ifdef sigev_notify_thread_id
    ev.sigev_notify_thread_id = ::gettid();
#else
    ev._sigev_un._tid = ::gettid();  // the C library names no field for it
#endif
    made_ = ::timer_create(CLOCK_MONOTONIC, &ev, &id_) == 0;
    failed_ = !made_;
    return made_;
  }
  static bool signalBlocked() {
    sigset_t now;
    return ::pthread_sigmask(SIG_BLOCK, nullptr, &now) != 0 || sigismember(&now, periodSignal()) == 1;
  }
  timer_t id_{};
  bool made_ = false, failed_ = false;
  unsigned forks_ = 0;
};
thread_local PeriodTimer t_timer;

thread_local LockWaitCounts t_counts;

// Whether the kernel's wait on this file wakes as a local one does and gives way to a
// signal: the local file systems, whose locks the kernel keeps itself. A network share's
// lock calls go to its server, which may wait for the lock beyond any signal or be asked
// again only every so often: there the back-off polls, as it always did.
bool kernelWaitsHere(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 share it
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case 0x2fc12fc1UL:  // zfs
      return true;
    default:
      return false;
  }
}

enum class KernelWait {
  Had,      // the lock is held
  Period,   // the back-off ended with the lock still held elsewhere
  NotHere,  // no kernel wait to be had (file system, timer, signal) or it failed: poll
};

KernelWait waitInKernel(int fd, short type, std::uint64_t offset, std::uint64_t length, long micros) {
  if (!kernelWaitsHere(fd)) return KernelWait::NotHere;
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_nsec += (micros % 1000000) * 1000;
  deadline.tv_sec += micros / 1000000 + deadline.tv_nsec / 1000000000;
  deadline.tv_nsec %= 1000000000;
  if (!t_timer.arm(deadline)) return KernelWait::NotHere;
  struct Disarm {
    ~Disarm() { t_timer.disarm(); }
  } disarm;
  ++t_counts.kernelWaits;
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  for (;;) {
    const int fault = kernelLockWaitFault ? kernelLockWaitFault() : 0;
    if (fault == 0 && ::fcntl(fd, F_OFD_SETLKW, &fl) == 0) {
      ++t_counts.wokenHolding;
      return KernelWait::Had;
    }
    if (fault != 0) errno = fault;
    if (errno != EINTR) break;  // refused (no lock service, EDEADLK, ...): the poll finds out
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec)) {
      ++t_counts.periodsEnded;
      return KernelWait::Period;
    }
    // Another signal of the program's: the back-off goes on.
  }
  ++t_counts.kernelWaitsFailed;
  return KernelWait::NotHere;
}
}  // namespace

bool lockBusy(int err) { return err == EAGAIN || err == EACCES; }

bool ofdTryLock(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive) {
  return lockCall(fd, exclusive ? F_WRLCK : F_RDLCK, offset, length);
}

void ofdUnlock(int fd, std::uint64_t offset, std::uint64_t length) { lockCall(fd, F_UNLCK, offset, length); }

bool ofdHeldByOthers(int fd, std::uint64_t offset) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  fl.l_pid = 0;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

LockWaitHook setLockWaitHook(LockWaitHook hook) {
  std::lock_guard lock(hookMutex());
  std::swap(hookSlot(), hook);
  return hook;
}

namespace {
thread_local std::function<bool()> t_probe;
}  // namespace

std::function<bool()> lockWaitProbe() { return t_probe; }

int (*kernelLockWaitFault)() = nullptr;

LockWaitCounts lockWaitCounts() { return t_counts; }

long setLockWaitBackOff(long micros) { return g_backOffUs.exchange(micros); }

bool ofdLockPolled(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive, LockKind kind,
                   const std::string& file) {
  const short type = exclusive ? F_WRLCK : F_RDLCK;
  auto attempt = [&] {
    if (lockCall(fd, type, offset, length)) return 1;
    return lockBusy(errno) ? 0 : -1;
  };
  if (int got = attempt(); got != 0) return got > 0;
  const long backOffUs = g_backOffUs.load(std::memory_order_relaxed);
  switch (waitInKernel(fd, type, offset, length, backOffUs)) {
    case KernelWait::Had:
      return true;
    case KernelWait::Period:
      break;
    case KernelWait::NotHere:
      ++t_counts.polledBackOffs;
      for (int i = 0; i < kYields; ++i) {
        ::sched_yield();
        if (int got = attempt(); got != 0) return got > 0;
      }
      for (long slept = 0, step = kFirstSleepUs; slept < backOffUs;
           slept += step, step = std::min(2 * step, kLongestSleepUs)) {
        sleepMicros(step);
        if (int got = attempt(); got != 0) return got > 0;
      }
      break;
  }
  LockWaitRounds rounds;
  {
    LockWaitHook hook;
    {
      std::lock_guard lock(hookMutex());
      hook = hookSlot();
    }
    if (hook) {
      t_probe = [fd, type, offset, length] { return lockCall(fd, type, offset, length); };
      struct Clear {
        ~Clear() { t_probe = nullptr; }
      } clear;
      rounds = hook(kind, file);
    }
  }
  for (;;) {
    if (rounds) rounds(kRoundHs);
    else sleepMicros(kRoundHs * 10000L);
    if (int got = attempt(); got != 0) return got > 0;
  }
}

}  // namespace platform::db
