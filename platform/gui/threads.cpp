#include "platform/gui/threads.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>

#include <chrono>

#include "platform/core/errorsys.h"
#include "platform/gui/events.h"

namespace platform {

bool Signal::wait(int hs) {
  std::unique_lock lock(m_);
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
  if (thread_.joinable()) thread_.join();
  error_ = nullptr;
  block_ = std::move(block);
  args_ = std::move(args);
  quit_ = false;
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
};

Timer::Timer() : d_(std::make_unique<Impl>()) {
  d_->timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&d_->timer, &QTimer::timeout, [this] {
    if (d_->fn) gui::runGuarded(d_->fn);
  });
}

Timer::~Timer() = default;

void Timer::start(int periodHs, std::function<void()> fn, bool singleShot) {
  gui::assertGuiThread();
  d_->fn = std::move(fn);
  d_->timer.setSingleShot(singleShot);
  d_->timer.start(std::max(0, periodHs) * 10);
}

void Timer::stop() { d_->timer.stop(); }

bool Timer::active() const { return d_->timer.isActive(); }

void sleepHundredths(int hs) {
  if (!gui::isGuiThread()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, hs) * 10));
    return;
  }
  QDeadlineTimer deadline(qint64(std::max(0, hs)) * 10, Qt::PreciseTimer);
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  while (!deadline.hasExpired()) {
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
  last = now;
  gui::runGuarded(hook());
}

}  // namespace platform
