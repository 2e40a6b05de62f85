#include "platform/sys/checkedio.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/ofdlock.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/helperthread.h"
#include "platform/sys/path.h"
#include "platform/sys/stepcode.h"
#include "platform/sys/writefault.h"

namespace platform::sys::io {

namespace {

// The looks at an opened file's status (its kind, its flags) the opens of this thread made.
thread_local std::uint64_t t_statusLooks = 0;

// The reads and writes of this layer go to the kernel straight, not through the C library's
// wrappers. Once a process has made a thread (the syncs side by side make some for one
// commit and let them go), the library takes it for multi-threaded for good, and each
// wrapper of a call that may wait turns the calling thread's cancellation on and off around
// it: two atomic updates a call, some 3 % of a shared walk, which reads a record and an index
// header a step. No thread of this program is ever cancelled, so the calls mean the same.
#if defined(__LP64__) && defined(SYS_pread64) && defined(SYS_pwrite64) && defined(SYS_preadv) && defined(SYS_pwritev)
ssize_t kernelRead(int fd, void* buf, std::size_t n, off_t off) { return ::syscall(SYS_pread64, fd, buf, n, off); }
ssize_t kernelWrite(int fd, const void* buf, std::size_t n, off_t off) {
  return ::syscall(SYS_pwrite64, fd, buf, n, off);
}
ssize_t kernelWrite(int fd, const void* buf, std::size_t n) { return ::syscall(SYS_write, fd, buf, n); }
// The kernel takes a vector call's offset in two halves; on a 64-bit system the low one is all of it.
ssize_t kernelReadv(int fd, const iovec* iov, int count, off_t off) {
  return ::syscall(SYS_preadv, fd, iov, count, off, 0L);
}
ssize_t kernelWritev(int fd, const iovec* iov, int count, off_t off) {
  return ::syscall(SYS_pwritev, fd, iov, count, off, 0L);
}
#else
ssize_t kernelRead(int fd, void* buf, std::size_t n, off_t off) { return ::pread(fd, buf, n, off); }
ssize_t kernelWrite(int fd, const void* buf, std::size_t n, off_t off) { return ::pwrite(fd, buf, n, off); }
ssize_t kernelWrite(int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); }
ssize_t kernelReadv(int fd, const iovec* iov, int count, off_t off) { return ::preadv(fd, iov, count, off); }
ssize_t kernelWritev(int fd, const iovec* iov, int count, off_t off) { return ::pwritev(fd, iov, count, off); }
#endif

int failed(int err) {
  errno = err;
  return err;
}

int done() {
  errno = 0;
  return 0;
}

std::atomic<WriteGate> t_gate{nullptr};

// A round of syncs left running beside its caller (syncAside): at most one at a time.
struct Aside {
  std::atomic<bool> pending{false};
  std::atomic<std::thread::id> owner;
  std::vector<HelperThread> helpers;
  std::vector<int> fds, errs;
  std::atomic<std::size_t> next{0};
  std::function<void(const std::vector<int>&)> then;
};
Aside& aside() {
  static auto* a = new Aside();  // never destroyed: helpers still waiting at the exit go with it
  return *a;
}
bool asidePending() { return aside().pending.load(std::memory_order_acquire); }

// A file of the process's scratch directory (a list's work table) is no table whose
// in-flight mark waits aside: its writes need not wait.
thread_local bool t_unguarded = false;  // UnguardedWrites
std::string g_scratch;  // setScratchFolder, once g_scratchSet
std::atomic<bool> g_scratchSet{false};
bool inScratchFolder(const std::string& path) {
  return g_scratchSet.load(std::memory_order_acquire) && path.size() > g_scratch.size() &&
         path.compare(0, g_scratch.size(), g_scratch) == 0;
}
// write: a write, cut, create, rename, link or removal (not a sync).
void waitAsideFor(const std::string& path, bool write) {
  if (asidePending() && !(write && t_unguarded) && !inScratchFolder(path)) awaitSyncsAside();
}

int gated(const std::string& path) {
  waitAsideFor(path, true);
  const WriteGate gate = t_gate.load(std::memory_order_relaxed);
  return gate ? gate() : 0;
}

// The error an injected answer fails with (a test that names none: a full disk).
int injectedErr(const InjectedFault& f) { return f.err != 0 ? f.err : ENOSPC; }

// The rule for every write: call(p, n, off) writes up to n bytes of p at off (or at the
// descriptor's position) and answers as write(2) does.
// hooked false: no test's hook is asked (a write of a thread beside the tasks).
template <class Call>
int writeLoop(const char* p, std::size_t n, off_t off, const std::string& path, Call call, std::size_t* written = nullptr,
              bool hooked = true) {
  int interrupts = 0;
  std::size_t none = 0;
  std::size_t& out = written ? *written : none;
  out = 0;
  if (hooked) {
    heldFolderPoint();
    if (const int err = gated(path)) return failed(err);
  }
  // The usual case, with no test's hook: one call takes the whole buffer. Any other answer
  // goes by the rule below, with what that call wrote counted.
  if ((!hooked || !writeFaultHook) && n > 0) {
    const ssize_t r = call(p, n, off);
    if (r > 0 && static_cast<std::size_t>(r) == n) {
      out = n;
      return done();
    }
    if (r == 0) return failed(ENOSPC);
    if (r < 0 && errno != EINTR) return failed(errno);
    if (r > 0) {
      p += r;
      n -= static_cast<std::size_t>(r);
      off += r;
      out = static_cast<std::size_t>(r);
    }
  }
  while (n > 0) {
    const InjectedFault f = hooked ? injectedWriteFault(WriteOp::Write, path) : InjectedFault{};
    ssize_t r;
    int err = 0;
    switch (f.answer) {
      case FaultAnswer::None:
        r = call(p, n, off);
        err = r < 0 ? errno : 0;
        break;
      case FaultAnswer::Error:
        r = -1;
        err = injectedErr(f);
        break;
      case FaultAnswer::Zero:
        r = call(p, 0, off);  // the system's own answer to a write that takes nothing
        err = r < 0 ? errno : 0;
        break;
      case FaultAnswer::Part:
        if (n < 2) return failed(injectedErr(f));
        r = call(p, n / 2, off);
        err = r < 0 ? errno : 0;
        break;
    }
    if (r < 0) {
      if (err == EINTR && ++interrupts <= kMaxInterrupts) continue;
      return failed(err);
    }
    if (r == 0) return failed(ENOSPC);
    interrupts = 0;
    p += r;
    n -= static_cast<std::size_t>(r);
    off += r;
    out += static_cast<std::size_t>(r);
    if (f.answer == FaultAnswer::Part && n > 0) return failed(injectedErr(f));
  }
  return done();
}

// A call that changes nothing when it fails (create, rename, link, cut): an injected failure
// takes the place of the call.
template <class Call>
int onceUnlessFailed(WriteOp op, const std::string& path, Call call) {
  heldFolderPoint();
  if (const int err = gated(path)) return failed(err);
  for (int interrupts = 0;;) {
    const InjectedFault f = injectedWriteFault(op, path);
    const int err = f ? injectedErr(f) : (call() == 0 ? 0 : errno);
    if (err == 0) return done();
    if (err == EINTR && ++interrupts <= kMaxInterrupts) continue;
    return failed(err);
  }
}

template <class Call>
int syncLoop(const std::string& path, Call call) {
  heldFolderPoint();
  waitAsideFor(path, false);
  for (int interrupts = 0;;) {
    int err = call() == 0 ? 0 : errno;
    if (const InjectedFault f = injectedWriteFault(WriteOp::Sync, path)) err = injectedErr(f);
    if (err == 0 || err == EINVAL) return done();
    if (err == EINTR && ++interrupts <= kMaxInterrupts) continue;
    return failed(err);
  }
}

// Tells a test's hook (only while one is set) whether the write it is asked about lands
// wholly on bytes the file has, which a full disk does not refuse.
struct OverwriteTold {
  OverwriteTold(int fd, off_t off, std::size_t n) {
    struct stat st {};
    injectedWriteOverwrites = writeFaultHook && ::fstat(fd, &st) == 0 && off + static_cast<off_t>(n) <= st.st_size;
  }
  ~OverwriteTold() { injectedWriteOverwrites = false; }
  OverwriteTold(const OverwriteTold&) = delete;
  OverwriteTold& operator=(const OverwriteTold&) = delete;
};

}  // namespace

int writeAll(int fd, const void* buf, std::size_t n, const std::string& path, std::size_t* written) {
  return writeLoop(static_cast<const char*>(buf), n, 0, path,
                   [fd](const char* p, std::size_t k, off_t) { return kernelWrite(fd, p, k); }, written);
}

int pwriteAll(int fd, const void* buf, std::size_t n, off_t off, const std::string& path) {
  const OverwriteTold told{fd, off, n};
  return writeLoop(static_cast<const char*>(buf), n, off, path,
                   [fd](const char* p, std::size_t k, off_t at) { return kernelWrite(fd, p, k, at); });
}

int pwriteAside(int fd, const void* buf, std::size_t n, off_t off) {
  return writeLoop(static_cast<const char*>(buf), n, off, std::string(),
                   [fd](const char* p, std::size_t k, off_t at) { return kernelWrite(fd, p, k, at); }, nullptr, false);
}

int pwritevAll(int fd, const iovec* iov, int count, off_t off, const std::string& path) {
  std::size_t left = 0;
  for (int i = 0; i < count; ++i) left += iov[i].iov_len;
  if (const int err = gated(path)) return failed(err);
  const OverwriteTold told{fd, off, left};
  // The buffers still to write: the caller's until a call comes short (the usual case makes
  // one call and copies nothing).
  std::vector<iovec> rest;
  const iovec* cur = iov;
  int curCount = count;
  // Drops the n bytes written from the front of the buffers: what a call wrote is never
  // written again, the next call goes on with the rest.
  const auto advance = [&](std::size_t n) {
    left -= n;
    off += static_cast<off_t>(n);
    std::vector<iovec> next;
    for (int i = 0; i < curCount; ++i) {
      if (n >= cur[i].iov_len) {
        n -= cur[i].iov_len;
        continue;
      }
      next.push_back({static_cast<char*>(cur[i].iov_base) + n, cur[i].iov_len - n});
      n = 0;
    }
    rest = std::move(next);
    cur = rest.data();
    curCount = static_cast<int>(rest.size());
  };
  int interrupts = 0;
  // The usual case, with no test's hook: one call takes every buffer. Any other answer goes
  // by the rule below, with what that call wrote counted.
  if (!writeFaultHook && left > 0) {
    const ssize_t r = kernelWritev(fd, iov, count, off);
    if (r > 0 && static_cast<std::size_t>(r) == left) return done();
    if (r == 0) return failed(ENOSPC);
    if (r < 0 && errno != EINTR) return failed(errno);
    if (r > 0) advance(static_cast<std::size_t>(r));
  }
  while (left > 0) {
    const InjectedFault f = injectedWriteFault(WriteOp::Write, path);
    std::size_t give = left;
    if (f.answer == FaultAnswer::Error || (f.answer == FaultAnswer::Part && left < 2)) {
      if (injectedErr(f) == EINTR && ++interrupts <= kMaxInterrupts) continue;
      return failed(injectedErr(f));
    }
    if (f.answer == FaultAnswer::Zero) give = 0;
    if (f.answer == FaultAnswer::Part) give = left / 2;
    ssize_t r;
    if (give == left) {
      r = kernelWritev(fd, cur, curCount, off);
    } else {
      // The first give bytes of the buffers.
      std::vector<iovec> part;
      for (int i = 0; i < curCount && give > 0; ++i) {
        const std::size_t len = std::min(give, cur[i].iov_len);
        part.push_back({cur[i].iov_base, len});
        give -= len;
      }
      r = kernelWritev(fd, part.data(), static_cast<int>(part.size()), off);
    }
    if (r < 0) {
      if (errno == EINTR && ++interrupts <= kMaxInterrupts) continue;
      return failed(errno);
    }
    if (r == 0) return failed(ENOSPC);
    interrupts = 0;
    advance(static_cast<std::size_t>(r));
    if (f.answer == FaultAnswer::Part && left > 0) return failed(injectedErr(f));
  }
  return done();
}

int syncData(int fd, const std::string& path) {
  return syncLoop(path, [fd] { return ::fdatasync(fd); });
}

int SyncDue::syncDataAnswered(int fd, const std::string& path) {
  bool first = true;
  return syncLoop(path, [&] {
    if (!first) return ::fdatasync(fd);
    first = false;
    return 0;
  });
}

namespace {
// Threads that wait for the disk beside the caller's, made for one run of syncs and ended
// with it: a thread kept idle between runs would leave the process multi-threaded, which
// makes every later file call cost the kernel more (the descriptor table is shared, so each
// call takes a reference to the file where a single thread's takes none). A thread that
// cannot be made leaves its share to the others and the caller.
constexpr std::size_t kHelpers = 3;  // with the caller, four syncs waiting at once

// errs[i] gets the answer of fdatasync(fds[i]) (0 or the errno), for each i next hands out.
// beside: a sync of syncTogether (a test's sideSyncHook is asked first).
void syncsOf(const std::vector<int>& fds, std::vector<int>& errs, std::atomic<std::size_t>& next, bool beside = false) {
  for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < fds.size();) {
    if (beside && sideSyncHook) sideSyncHook(fds[i]);
    int err = 0;
    for (int interrupts = 0; ::fdatasync(fds[i]) != 0; ++interrupts) {
      err = errno;
      if (err != EINTR || interrupts >= kMaxInterrupts) break;
      err = 0;
    }
    errs[i] = err;
  }
}

// The threads the calling thread made for rounds of syncs (for tests to count).
thread_local std::uint64_t t_helpersMade = 0;

// count threads running work, of which the caller makes one and that one the others before
// it takes its own share (a thread's making is the caller's time: a round set aside, which
// the caller does not wait for, costs it one). Joining the one returned waits for them all. No thread made: an empty one, and the
// caller does the work. A thread the first cannot make leaves its share to the others.
HelperThread helpersFor(std::size_t count, const std::function<void()>& work) {
  if (count == 0) return {};
  HelperThread first;
  try {
    first = HelperThread([count, work] {
      std::vector<HelperThread> more;
      more.reserve(count - 1);
      for (std::size_t i = 1; i < count; ++i) {
        try {
          more.emplace_back(work);
        } catch (const std::system_error&) {
          break;
        }
      }
      work();
      for (HelperThread& t : more) t.join();
    });
  } catch (const std::system_error&) {
    return {};
  }
  ++t_helpersMade;
  return first;
}

// errs[i] gets the answer of fdatasync(fds[i]) (0 or the errno). The caller waits for the
// slowest helper: it makes each of them itself, so that all start at once.
void syncSideBySide(const std::vector<int>& fds, std::vector<int>& errs) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] { syncsOf(fds, errs, next, true); };
  std::vector<HelperThread> helpers;
  const std::size_t wanted = std::min(kHelpers, fds.size() - 1);
  helpers.reserve(wanted);
  for (std::size_t i = 0; i < wanted; ++i) {
    try {
      helpers.emplace_back(work);
      ++t_helpersMade;
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (HelperThread& t : helpers) t.join();
}
}  // namespace

}  // namespace platform::sys::io

namespace platform::sys {
namespace {
// The syncs need little; a test's hook or a hash some more. Only what is touched is taken.
constexpr std::size_t kHelperStack = std::size_t{1} << 20;

void* runHelper(void* work) noexcept {
  const std::unique_ptr<std::function<void()>> w(static_cast<std::function<void()>*>(work));
  (*w)();
  return nullptr;
}
}  // namespace

HelperThread::HelperThread(std::function<void()> work) {
  void* stack =
      ::mmap(nullptr, kHelperStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "helper stack");
  // A guard page at its low end: an overrun faults instead of writing over other memory.
  (void)::mprotect(stack, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), PROT_NONE);
  pthread_attr_t attr;
  int err = ::pthread_attr_init(&attr);
  if (err == 0) err = ::pthread_attr_setstack(&attr, stack, kHelperStack);
  auto* w = new std::function<void()>(std::move(work));
  if (err == 0) err = ::pthread_create(&thread_, &attr, &runHelper, w);
  ::pthread_attr_destroy(&attr);
  if (err != 0) {
    delete w;
    ::munmap(stack, kHelperStack);
    throw std::system_error(err, std::generic_category(), "helper thread");
  }
  stack_ = stack;
}

void HelperThread::join() {
  ::pthread_join(thread_, nullptr);
  // Ended and joined: nothing runs on the stack any more.
  ::munmap(stack_, kHelperStack);
  stack_ = nullptr;
}
}  // namespace platform::sys

namespace platform::sys::io {
namespace {
std::atomic<std::uint64_t> madeTogether{0};
}  // namespace

std::uint64_t syncsMadeTogether() { return madeTogether.load(std::memory_order_relaxed); }

std::uint64_t helperThreadsMadeHere() { return t_helpersMade; }

void syncAside(const std::vector<int>& fds, std::function<void(const std::vector<int>&)> then) {
  awaitSyncsAside();
  Aside& a = aside();
  // Another thread's round is still out, its answers that thread's to take: this one's
  // syncs are made here and now, and answered before the caller goes on.
  if (a.pending.load(std::memory_order_acquire)) {
    std::vector<int> errs(fds.size(), EINTR);
    std::atomic<std::size_t> next{0};
    syncsOf(fds, errs, next);
    madeTogether.fetch_add(errs.size(), std::memory_order_relaxed);
    if (then) then(errs);
    return;
  }
  a.fds = fds;
  a.errs.assign(fds.size(), EINTR);
  a.next.store(0, std::memory_order_relaxed);
  a.then = std::move(then);
  a.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  a.helpers.clear();
  // The caller does none of the waiting: one helper more than a round beside it makes.
  if (HelperThread first = helpersFor(std::min(kHelpers + 1, fds.size()), [&a] { syncsOf(a.fds, a.errs, a.next); });
      first.joinable())
    a.helpers.push_back(std::move(first));
  // No helper could be made: the syncs are the caller's, now; what follows them still waits
  // for its first write.
  if (a.helpers.empty()) syncsOf(a.fds, a.errs, a.next);
  a.pending.store(true, std::memory_order_release);
  // A fork while the helpers wait takes none of them along: their answers are in first.
  static std::once_flag forks;
  std::call_once(forks, [] {
    ::pthread_atfork([] {
      Aside& b = aside();
      if (!b.pending.load(std::memory_order_acquire)) return;
      for (HelperThread& t : b.helpers)
        if (t.joinable()) t.join();
    }, nullptr, nullptr);
  });
}

void awaitSyncsAside() {
  Aside& a = aside();
  if (!a.pending.load(std::memory_order_acquire) || std::this_thread::get_id() != a.owner.load(std::memory_order_relaxed))
    return;
  for (HelperThread& t : a.helpers)
    if (t.joinable()) t.join();
  a.helpers.clear();
  auto then = std::move(a.then);
  a.then = nullptr;
  const std::vector<int> errs = std::move(a.errs);
  // Only now, every field of the round taken: another thread may start the next one.
  a.pending.store(false, std::memory_order_release);
  madeTogether.fetch_add(errs.size(), std::memory_order_relaxed);
  const int was = errno;  // the call that waited here tells its own answer
  if (then) then(errs);
  errno = was;
}

void setScratchFolder(const std::string& folder) {
  if (g_scratchSet.load(std::memory_order_acquire)) return;  // made once a process
  g_scratch = folder;
  g_scratchSet.store(true, std::memory_order_release);
}

UnguardedWrites::UnguardedWrites() : was_(t_unguarded) { t_unguarded = true; }
UnguardedWrites::~UnguardedWrites() { t_unguarded = was_; }

void syncTogether(const std::vector<DueSync>& files) {
  awaitSyncsAside();
  std::vector<SyncDue*> dues;
  std::vector<int> fds;
  for (const DueSync& f : files) {
    if (!f.due->waits() || std::find(dues.begin(), dues.end(), f.due) != dues.end()) continue;
    dues.push_back(f.due);
    fds.push_back(f.fd);
  }
  if (fds.size() < 2) return;
  const int was = errno;  // the answers are told by the owners' syncs, not here
  std::vector<int> errs(fds.size(), EINTR);
  syncSideBySide(fds, errs);
  for (std::size_t i = 0; i < dues.size(); ++i) dues[i]->answered(errs[i]);
  madeTogether.fetch_add(fds.size(), std::memory_order_relaxed);
  errno = was;
}

int syncFile(int fd, const std::string& path) {
  return syncLoop(path, [fd] { return ::fsync(fd); });
}

namespace {
thread_local WriteBackBeside::Queue* t_writeBackBeside = nullptr;

void writeBackNow(int fd) {
  const int was = errno;  // nothing to tell: the caller's errno stays
  (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  errno = was;
}
}  // namespace

struct WriteBackBeside::Queue {
  std::mutex m;
  std::condition_variable handed;
  std::vector<int> fds;  // under m: handed over, not started yet
  bool closed = false;
  HelperThread helper;
  bool failed = false;  // no helper could be made: the caller starts its own

  void loop() {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      handed.wait(lock, [&] { return !fds.empty() || closed; });
      if (fds.empty()) return;
      std::vector<int> now;
      now.swap(fds);
      lock.unlock();
      for (int fd : now) writeBackNow(fd);
      lock.lock();
    }
  }
};

WriteBackBeside::WriteBackBeside() : queue_(new Queue), was_(t_writeBackBeside) { t_writeBackBeside = queue_; }

WriteBackBeside::~WriteBackBeside() {
  t_writeBackBeside = was_;
  {
    const std::lock_guard<std::mutex> lock(queue_->m);
    queue_->closed = true;
  }
  queue_->handed.notify_all();
  if (queue_->helper.joinable()) queue_->helper.join();
  delete queue_;
}

void startWriteBack(int fd) {
  WriteBackBeside::Queue* q = t_writeBackBeside;
  if (!q || q->failed) return writeBackNow(fd);
  if (!q->helper.joinable()) {
    try {
      q->helper = HelperThread([q] { q->loop(); });
    } catch (const std::system_error&) {
      q->failed = true;
      return writeBackNow(fd);
    }
  }
  {
    const std::lock_guard<std::mutex> lock(q->m);
    q->fds.push_back(fd);
  }
  q->handed.notify_one();
}

int syncFolder(const std::string& folder) {
  // Never a link under a bare name, and never waiting on a FIFO; a folder named with its
  // trailing "/" (the data folder as the user set it, which may be a link) is the folder it
  // leads to. A sync only reads, so nothing is changed through what it opened.
  const Beneath b(folder);
  if (b.err()) return failed(b.err());
  int fd;
  do fd = ::openat(b.at(), b.name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int err = errno;
    struct stat st;
    if (err == ELOOP ||
        (err == ENOTDIR && ::fstatat(b.at(), b.name(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
      err = kNotRegular;
    return failed(err);
  }
  const int err = syncLoop(folder, [fd] { return ::fsync(fd); });
  ::close(fd);  // read only: nothing for the close to tell
  return err ? failed(err) : done();
}

int syncPath(const std::string& path) {
  int fd = -1;
  if (const int err = openExisting(path, O_RDONLY, fd)) return failed(err);
  const int err = syncData(fd, path);
  ::close(fd);
  return err ? failed(err) : done();
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

int renameOnly(const std::string& from, const std::string& to) {
  platform::path::forgetListingsOf(from);
  platform::path::forgetListingsOf(to);
  const Beneath a(from), b(to);
  if (a.err() || b.err()) return failed(a.err() ? a.err() : b.err());
  // A name no held folder holds goes by the plain call, as it always did.
  return onceUnlessFailed(WriteOp::Rename, to, [&] {
    return a.held() || b.held() ? ::renameat(a.at(), a.name(), b.at(), b.name()) : ::rename(from.c_str(), to.c_str());
  });
}

namespace {
// The folders a rename changed reach the medium.
int syncRenamed(const std::string& from, const std::string& to) {
  const std::string folder = folderOf(to);
  if (int err = syncFolder(folder)) return err;
  if (const std::string old = folderOf(from); old != folder)
    if (int err = syncFolder(old)) return err;
  return done();
}

// Whether a file system without RENAME_NOREPLACE answered so.
bool noReplaceUnknown(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }
}  // namespace

int renameSynced(const std::string& from, const std::string& to) {
  if (int err = renameOnly(from, to)) return err;
  return syncRenamed(from, to);
}

int renameNewSynced(const std::string& from, const std::string& to) {
  platform::path::forgetListingsOf(from);
  platform::path::forgetListingsOf(to);
  const Beneath a(from), b(to);
  if (a.err() || b.err()) return failed(a.err() ? a.err() : b.err());
  const int err = onceUnlessFailed(WriteOp::Rename, to, [&] {
    if (::renameat2(a.at(), a.name(), b.at(), b.name(), RENAME_NOREPLACE) == 0) return 0;
    if (!noReplaceUnknown(errno)) return -1;
    if (a.held() || b.held() ? ::linkat(a.at(), a.name(), b.at(), b.name(), 0) != 0
                             : ::link(from.c_str(), to.c_str()) != 0)
      return -1;
    // the old name left behind is a second name of the same file
    if (a.held()) ::unlinkat(a.at(), a.name(), 0);
    else ::unlink(from.c_str());
    return 0;
  });
  if (err) return err;
  return syncRenamed(from, to);
}

int linkOnly(const std::string& from, const std::string& to) {
  platform::path::forgetListingsOf(to);
  const Beneath a(from), b(to);
  if (a.err() || b.err()) return failed(a.err() ? a.err() : b.err());
  return onceUnlessFailed(WriteOp::Link, to, [&] {
    return a.held() || b.held() ? ::linkat(a.at(), a.name(), b.at(), b.name(), 0) : ::link(from.c_str(), to.c_str());
  });
}

int linkSynced(const std::string& from, const std::string& to) {
  if (int err = linkOnly(from, to)) return err;
  return syncFolder(folderOf(to));
}

int makeTempFolder(std::string& templ) {
  const std::string pattern = templ;
  const Beneath b(pattern);
  if (b.err()) return failed(b.err());
  // Beneath a held folder: made through its descriptor, the name told as it was asked.
  const std::string through =
      b.held() ? heldFolderProcRoot() + std::to_string(b.at()) + "/" + b.name() : std::string();
  return onceUnlessFailed(WriteOp::Create, pattern, [&] {
    templ = pattern;
    if (through.empty()) return ::mkdtemp(templ.data()) ? 0 : -1;
    std::string made = through;
    if (!::mkdtemp(made.data())) return -1;
    templ.replace(templ.size() - 6, 6, made.substr(made.size() - 6));
    return 0;
  });
}

namespace {

// An open refused for what stands under the name: a link (ELOOP), a FIFO nobody reads
// (ENXIO, for a write without waiting).
int notFollowed(int err) { return err == ELOOP || err == ENXIO ? kNotRegular : err; }

// A descriptor of what stands under a name of a shared folder is taken only when it is a
// regular file: a link (O_NOFOLLOW refuses it at the open) or a FIFO or device planted
// under the name is never read, written or emptied. The open does not wait for a FIFO's
// other end (O_NONBLOCK), which is put back to blocking once the file is known to be regular.
int regularOnly(int& fd, int flags, struct stat* seen) {
  struct stat own;
  struct stat& st = seen ? *seen : own;
  ++t_statusLooks;
  const bool known = ::fstat(fd, &st) == 0;
  if (known) platform::path::noteFileStatus(st);  // the file server's clock, for the kept listings
  if (!known || !S_ISREG(st.st_mode)) {
    const int err = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : kNotRegular;
    ::close(fd);
    fd = -1;
    return failed(err);
  }
  // The open itself set O_NONBLOCK: the flags it asked for are the status flags the file
  // has (F_SETFL changes only those of them it may change), so no F_GETFL is needed.
  if (!(flags & O_NONBLOCK)) {
    ++t_statusLooks;
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return done();
}

}  // namespace

int openRegular(const std::string& path, int flags, mode_t mode, int& fd, struct stat* seen) {
  heldFolderPoint();
  if (flags & O_CREAT) platform::path::forgetListingsOf(path);  // the name it may make is not in them
  const Beneath b(path);
  if (b.err()) {
    fd = -1;
    return failed(notFollowed(b.err()));
  }
  const auto open = [&] {
    return b.held() ? ::openat(b.at(), b.name(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode)
                    : ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
  };
  fd = open();
  // A regular file under a lease (a file server's on its own disk) answers a non-blocking
  // open so, the lease's break started, instead of waiting for it: asked again, as every
  // wait for another's hold is (its rounds keep the window alive, show the wait's box and let
  // the clerk give up), until the holder gives it back or the kernel breaks it (its
  // lease-break-time, 45 s by default).
  if (fd < 0 && errno == EWOULDBLOCK && !(flags & O_NONBLOCK))
    (void)platform::db::pollHeld(platform::db::LockKind::Lease, shownPath(path), [&] {
      if (fd < 0) fd = open();
      return fd >= 0 ? 1 : errno == EWOULDBLOCK ? 0 : -1;
    });
  if (fd < 0) return failed(notFollowed(errno));
  return regularOnly(fd, flags, seen);
}

int createFile(const std::string& path, int flags, mode_t mode, int& fd) {
  fd = -1;
  int opened = 0;
  const int err = onceUnlessFailed(WriteOp::Create, path, [&] {
    opened = openRegular(path, flags, mode, fd);
    return opened == 0 ? 0 : -1;
  });
  return failed(opened != 0 ? opened : err);
}

int openExisting(const std::string& path, int flags, int& fd, struct stat* seen) {
  for (int interrupts = 0;;) {
    const int err = openRegular(path, flags & ~O_CREAT, 0, fd, seen);
    if (err != EINTR || ++interrupts > kMaxInterrupts) return failed(err);
  }
}

int openFd(const std::string& path, int flags, struct stat* seen) {
  int fd = -1;
  return openExisting(path, flags, fd, seen) == 0 ? fd : -1;
}

std::uint64_t statusLooks() { return t_statusLooks; }

int statusOf(int fd, struct stat& st) {
  ++t_statusLooks;
  return ::fstat(fd, &st);
}

int statusAt(const std::string& path, struct stat& st) {
  ++t_statusLooks;
  return statNamed(path, st);
}

int statNamed(const std::string& path, struct stat& st) {
  const Beneath b(path);
  if (b.err()) return errno = b.err(), -1;
  // Beneath a held folder a link is told as itself, never followed out of it.
  return ::fstatat(b.at(), b.name(), &st, b.held() ? AT_SYMLINK_NOFOLLOW : 0);
}

int lookAt(const std::string& path, struct stat& st) {
  const Beneath b(path);
  if (b.err()) return errno = b.err(), -1;
  return ::fstatat(b.at(), b.name(), &st, AT_SYMLINK_NOFOLLOW);
}

int mayAccess(const std::string& path, int mode) {
  const Beneath b(path);
  if (b.err()) return errno = b.err(), -1;
  return ::faccessat(b.at(), b.name(), mode, b.held() ? AT_SYMLINK_NOFOLLOW : 0);
}

int createExclusive(const std::string& path, mode_t mode, int& fd) {
  return createFile(path, O_RDWR | O_CREAT | O_EXCL, mode, fd);
}

int setMode(int fd, mode_t mode) {
  for (int interrupts = 0;;) {
    if (::fchmod(fd, mode) == 0) return done();
    if (errno != EINTR || ++interrupts > kMaxInterrupts) return failed(errno);
  }
}

int takeFolderMode(int fd, const std::string& dir) {
  struct stat st;
  if (statNamed(dir, st) != 0) return failed(errno);
  struct stat own;
  // The group first: a change of group takes the set-group-ID bit away, the mode comes after.
  // A group this user is no member of stays as it was (the share's setgid bit gave it anyway).
  if (::fstat(fd, &own) == 0 && own.st_gid != st.st_gid) (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  return setMode(fd, st.st_mode & 0666);
}

int truncateTo(int fd, off_t size, const std::string& path) {
  return onceUnlessFailed(WriteOp::Write, path, [&] { return ::ftruncate(fd, size); });
}

namespace {

// once: done after the first read that gives any bytes.
int readAt(int fd, void* buf, std::size_t n, off_t off, const std::string& path, std::size_t& got, bool once) {
  char* p = static_cast<char*>(buf);
  got = 0;
  for (int interrupts = 0; got < n && !(once && got > 0);) {
    const InjectedFault f = injectedReadFault(path);
    if (f.answer == FaultAnswer::Error || f.answer == FaultAnswer::Zero) {
      if (injectedErr(f) == EINTR && ++interrupts <= kMaxInterrupts) continue;
      return failed(injectedErr(f));
    }
    const std::size_t ask = f.answer == FaultAnswer::Part && n - got > 1 ? (n - got) / 2 : n - got;
    const ssize_t r = kernelRead(fd, p + got, ask, off + static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR && ++interrupts <= kMaxInterrupts) continue;
      return failed(errno);
    }
    if (r == 0) break;  // the file's end
    interrupts = 0;
    got += static_cast<std::size_t>(r);
  }
  return done();
}

}  // namespace

PLATFORM_STEP_CODE int readAllAt(int fd, void* buf, std::size_t n, off_t off, const std::string& path, std::size_t& got) {
  // The usual case, with no test's hook: one read gets every byte (or meets the file's end).
  // Any other answer goes by the rule of every read, with what that read got counted.
  if (!readFaultHook && n > 0) {
    const ssize_t r = kernelRead(fd, buf, n, off);
    if (r >= 0 && (r == 0 || static_cast<std::size_t>(r) == n)) {
      got = static_cast<std::size_t>(r);
      return done();
    }
    if (r < 0 && errno != EINTR) {
      got = 0;
      return failed(errno);
    }
    if (r > 0) {
      std::size_t more = 0;
      const int err = readAt(fd, static_cast<char*>(buf) + r, n - static_cast<std::size_t>(r), off + r, path, more, false);
      got = static_cast<std::size_t>(r) + more;
      return err;
    }
  }
  return readAt(fd, buf, n, off, path, got, false);
}

int readSomeAt(int fd, void* buf, std::size_t n, off_t off, const std::string& path, std::size_t& got) {
  return readAt(fd, buf, n, off, path, got, true);
}

int readvAllAt(int fd, const iovec* iov, int count, off_t off, const std::string& path, std::size_t& got) {
  std::size_t want = 0;
  for (int i = 0; i < count; ++i) want += iov[i].iov_len;
  got = 0;
  // The usual case, with no test's hook: one call fills every buffer.
  if (!readFaultHook && want > 0) {
    const ssize_t r = kernelReadv(fd, iov, count, off);
    if (r > 0 && static_cast<std::size_t>(r) == want) {
      got = want;
      return done();
    }
    if (r < 0 && errno != EINTR) return failed(errno);
    if (r == 0) return done();  // the file's end
    if (r > 0) got = static_cast<std::size_t>(r);
  }
  // Any other answer: the rest buffer by buffer, by the rule of every read.
  std::size_t at = 0;  // the bytes of the buffers before buffer i
  for (int i = 0; i < count && got < want; at += iov[i++].iov_len) {
    if (got >= at + iov[i].iov_len) continue;
    const std::size_t skip = got - at;
    std::size_t part = 0;
    const int err = readAt(fd, static_cast<char*>(iov[i].iov_base) + skip, iov[i].iov_len - skip,
                           off + static_cast<off_t>(got), path, part, false);
    got += part;
    if (err) return failed(err);
    if (part < iov[i].iov_len - skip) break;  // the file's end
  }
  return done();
}

int readWhole(int fd, std::string& out, const std::string& path, std::size_t limit) {
  out.clear();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failed(errno);
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > limit) return failed(kTooLarge);
  // The size is only where to begin: the file may grow meanwhile (its end is read up to, no
  // further than the limit), or be cut (what it still holds is read).
  std::size_t want = static_cast<std::size_t>(st.st_size) + 1;
  for (;;) {
    if (out.size() > limit) {
      out.clear();
      return failed(kTooLarge);
    }
    want = std::min(want, limit + 1 - out.size());
    const std::size_t at = out.size();
    out.resize(at + want);
    std::size_t got = 0;
    if (const int err = readAllAt(fd, out.data() + at, want, static_cast<off_t>(at), path, got)) {
      out.clear();
      return err;
    }
    out.resize(at + got);
    if (got < want) return done();
    want = std::max<std::size_t>(want, 4096);
  }
}

void setWriteGate(WriteGate gate) { t_gate.store(gate, std::memory_order_relaxed); }

namespace {
// 0 until asked; a fork's child finds it 0 again (its id is another), whatever the parent
// had asked by then.
std::atomic<pid_t> g_processId{0};
}  // namespace

pid_t processId() {
  if (const pid_t known = g_processId.load(std::memory_order_relaxed)) return known;
  static std::once_flag forks;
  std::call_once(forks, [] { ::pthread_atfork(nullptr, nullptr, [] { g_processId.store(0, std::memory_order_relaxed); }); });
  const pid_t now = ::getpid();
  g_processId.store(now, std::memory_order_relaxed);
  return now;
}

int removeFile(const std::string& path, bool* removed) {
  platform::path::forgetListingsOf(path);
  if (removed) *removed = false;
  const Beneath b(path);
  if (b.err()) return failed(b.err() == ENOENT ? 0 : b.err());
  return onceUnlessFailed(WriteOp::Remove, path, [&] {
    if ((b.held() ? ::unlinkat(b.at(), b.name(), 0) : ::unlink(path.c_str())) == 0) {
      if (removed) *removed = true;
      return 0;
    }
    return errno == ENOENT ? 0 : -1;
  });
}

int removeSynced(const std::string& path) {
  bool removed = false;
  if (int err = removeFile(path, &removed)) return err;
  // A name that was not there changed nothing in the folder: no sync to wait for.
  return removed ? syncFolder(folderOf(path)) : done();
}

int closeChecked(int fd, const std::string& path) {
  int err = ::close(fd) == 0 ? 0 : errno;
  if (err == EINTR) err = 0;
  if (const InjectedFault f = injectedWriteFault(WriteOp::Close, path)) err = f.err == EINTR ? 0 : injectedErr(f);
  return err ? failed(err) : done();
}

int duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

void closeDuplicate(int fd) { (void)::close(fd); }

}  // namespace platform::sys::io
