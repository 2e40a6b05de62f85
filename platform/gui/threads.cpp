/*
 * Runs blocks on worker threads, lets threads wait for each other, and gives the GUI thread timers
 * and sleeps on real or virtual time. Durations come in hundredths of a second and are multiplied
 * by ten where milliseconds are needed. A worker stores its error and clears active_ under one
 * mutex, where synchronize() waits for it. Under virtual time, newly started timers go into a
 * shared list instead of Qt's timers and fire only as advanceVirtualTime() moves the clock.
 */
#include "platform/gui/threads.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/core/errorsys.h"
#include "platform/gui/events.h"

namespace platform {

bool Signal::wait(int hs) {
  std::unique_lock lock(m_);
  // Waiting for a change of generation, not for the wake-up itself, filters out spurious wake-ups
  // and lets one signal() release every thread waiting at that moment.
  const unsigned long gen = generation_;
  ++waiting_;
  bool got;
  if (hs < 0) {
    cv_.wait(lock, [&] { return generation_ != gen; });
    got = true;
  } else {
    got = cv_.wait_for(lock, std::chrono::milliseconds(hs * 10), [&] { return generation_ != gen; });
  }
  --waiting_;
  return got;
}

void Signal::signal() {
  std::lock_guard lock(m_);
  if (waiting_ == 0) return;  // nobody waits: lost
  ++generation_;
  cv_.notify_all();
}

Thread::Thread() : producer_(threadId()) {}

Thread::~Thread() {
  quit();
  if (thread_.joinable()) thread_.join();
}

Value Thread::execute(const Args& args) { return block_.isBlock() ? block_.eval(args) : Value(); }

std::exception_ptr Thread::error() const {
  std::lock_guard lock(const_cast<std::mutex&>(m_));
  return error_;
}

bool Thread::start(Value block, Args args) {
  if (active_) return false;
  // The previous run has ended but its std::thread may still be joinable, and assigning over a
  // joinable one would terminate the program.
  if (thread_.joinable()) thread_.join();
  error_ = nullptr;
  block_ = std::move(block);
  args_ = std::move(args);
  quit_ = false;
  // Set before the thread exists, so a synchronize() right after start() finds a run to wait for.
  active_ = true;
  thread_ = std::thread([this] { run(); });
  return true;
}

bool Thread::start() { return start(Value(), Args()); }

void Thread::run() {
  id_ = threadId();
  std::exception_ptr error;
  try {
    do {
      ++count_;
      execute(args_);
      // Without an interval the block runs once; an interval of 0 repeats it with no pause until
      // quit_ is set.
      if (!interval_ || quit_) break;
      if (*interval_ > 0) sleep(*interval_);
    } while (!quit_);
  } catch (...) {
    // An error nobody handled on this thread ends the thread, not the program; the owner
    // reads it from error().
    error = std::current_exception();
  }
  std::lock_guard lock(m_);
  error_ = error;
  active_ = false;
  ended_.notify_all();
}

bool Thread::synchronize(int hs) {
  // A thread waiting for its own end would wait forever.
  if (isCurrent()) return false;
  std::unique_lock lock(m_);
  if (hs < 0)
    ended_.wait(lock, [&] { return !active_; });
  else if (!ended_.wait_for(lock, std::chrono::milliseconds(hs * 10), [&] { return !active_.load(); }))
    return false;
  lock.unlock();
  if (thread_.joinable()) thread_.join();
  return true;
}

void Thread::sleep(int hs) {
  std::unique_lock lock(m_);
  wake_.wait_for(lock, std::chrono::milliseconds(std::max(0, hs) * 10), [&] { return quit_.load(); });
}

struct Timer::Impl {
  QTimer timer;
  std::function<void()> fn;
  // Under virtual time: when it falls due next, its period, and whether it repeats.
  bool virtualActive = false;
  long long due = 0;
  int period = 0;
  bool singleShot = false;
};

namespace {
struct VirtualClock {
  bool on = false;
  long long now = 0;
  std::vector<Timer::Impl*> timers;  // the active virtual timers
};
VirtualClock& clock() {
  static VirtualClock c;
  return c;
}
void forget(Timer::Impl* t) {
  t->virtualActive = false;
  std::erase(clock().timers, t);
}
}  // namespace

Timer::Timer() : d_(std::make_unique<Impl>()) {
  d_->timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&d_->timer, &QTimer::timeout, [this] {
    if (d_->fn) gui::runGuarded(d_->fn);
  });
}

// The clock holds bare pointers, so an active virtual timer has to leave its list before Impl is
// freed.
Timer::~Timer() { forget(d_.get()); }

void Timer::start(int periodHs, std::function<void()> fn, bool singleShot) {
  gui::assertGuiThread();
  stop();
  d_->fn = std::move(fn);
  if (clock().on) {
    d_->period = std::max(0, periodHs);
    d_->singleShot = singleShot;
    d_->due = clock().now + d_->period;
    d_->virtualActive = true;
    clock().timers.push_back(d_.get());
    return;
  }
  d_->timer.setSingleShot(singleShot);
  d_->timer.start(std::max(0, periodHs) * 10);
}

void Timer::stop() {
  d_->timer.stop();
  forget(d_.get());
}

bool Timer::active() const { return d_->timer.isActive() || d_->virtualActive; }

void setVirtualTime(bool on) {
  gui::assertGuiThread();
  auto& c = clock();
  // Walks a copy, because forget() erases from the list itself.
  if (!on)
    for (auto timers = c.timers; auto* t : timers) forget(t);
  c.on = on;
  c.now = 0;
}

bool virtualTime() { return clock().on; }

long long virtualNow() { return clock().now; }

void advanceVirtualTime(int hs) {
  gui::assertGuiThread();
  auto& c = clock();
  if (!c.on) return;
  const long long target = c.now + std::max(0, hs);
  for (;;) {
    // Earliest due first, ties in list order. Advancing from 0 to 30 with periods 10 and 15 fires
    // at 10, 15, 20 and twice at 30.
    Timer::Impl* next = nullptr;
    for (auto* t : c.timers)
      if (t->due <= target && (!next || t->due < next->due)) next = t;
    if (!next) break;
    // A callback may itself have advanced the clock past this due time; it must not step back
    // here.
    c.now = std::max(c.now, next->due);
    if (next->singleShot) forget(next);
    else next->due = c.now + std::max(1, next->period);  // a period of 0 still lets time move
    // The callback may stop, restart or delete its own timer: it is not touched afterwards.
    if (auto fn = next->fn) gui::runGuarded(fn);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  c.now = target;
}

void sleepHundredths(int hs) {
  if (!gui::isGuiThread()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, hs) * 10));
    return;
  }
  if (clock().on) {
    advanceVirtualTime(hs);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return;
  }
  QDeadlineTimer deadline(qint64(std::max(0, hs)) * 10, Qt::PreciseTimer);
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  while (!deadline.hasExpired()) {
    // Wakes processEvents() at the deadline; with no other event it would go on blocking.
    if (!wake.isActive()) wake.start(std::max<int>(1, int(deadline.remainingTime())));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  }
}

namespace {
std::function<void()>& hook() {
  static std::function<void()> h;
  return h;
}
}  // namespace

std::function<void()> setHeartbeatHook(std::function<void()> h) {
  auto previous = std::move(hook());
  hook() = std::move(h);
  return previous;
}

void heartbeat() {
  using clock = std::chrono::steady_clock;
  static clock::time_point last;
  const auto now = clock::now();
  if (now - last < std::chrono::milliseconds(50) || !hook()) return;
  // Noted before the hook runs, so a heartbeat() from within it does not start it again at once.
  last = now;
  gui::runGuarded(hook());
}

}  // namespace platform
