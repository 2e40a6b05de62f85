#include "platform/db/ofdlock.h"

#include <fcntl.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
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

// The back-off before the rounds: yields first (the holder is on another core, about to let
// go: most holds of the engine's own locks, a page written or a count read, end within
// them), then sleeps doubling from 0.1 ms to 1 ms, a tenth of a second in all. Only a wait
// that outlasts it (a holder stopped or stalled) has rounds.
constexpr int kYields = 30;
constexpr long kFirstSleepUs = 100, kLongestSleepUs = 1000, kBackOffUs = 100000;
// A round: one hundredth of a second.
constexpr int kRoundHs = 1;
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

bool ofdLockPolled(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive, LockKind kind,
                   const std::string& file) {
  const short type = exclusive ? F_WRLCK : F_RDLCK;
  // The lock free, as it nearly always is: no wait begins.
  if (lockCall(fd, type, offset, length)) return true;
  if (!lockBusy(errno)) return false;
  return pollHeld(kind, file, [&] {
    if (lockCall(fd, type, offset, length)) return 1;
    return lockBusy(errno) ? 0 : -1;
  });
}

bool pollHeld(LockKind kind, const std::string& file, const std::function<int()>& attempt) {
  if (int got = attempt(); got != 0) return got > 0;
  for (int i = 0; i < kYields; ++i) {
    ::sched_yield();
    if (int got = attempt(); got != 0) return got > 0;
  }
  for (long slept = 0, step = kFirstSleepUs; slept < kBackOffUs; slept += step, step = std::min(2 * step, kLongestSleepUs)) {
    sleepMicros(step);
    if (int got = attempt(); got != 0) return got > 0;
  }
  LockWaitRounds rounds;
  {
    LockWaitHook hook;
    {
      std::lock_guard lock(hookMutex());
      hook = hookSlot();
    }
    if (hook) {
      t_probe = [&attempt] { return attempt() > 0; };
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
