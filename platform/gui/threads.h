#pragma once
// Threads, signals and GUI-thread timers. Only the GUI thread touches widgets: a worker posts
// events (PostAppEvent) or queued calls (postToGui); periodic GUI work runs on a Timer.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/value.h"

namespace platform {

// A one-shot wake-up: signal() releases a thread waiting in wait(); a signal given while
// nobody waits is lost.
class Signal {
 public:
  // True when signalled within hs hundredths (no limit when hs < 0).
  bool wait(int hs = -1);
  void signal();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int waiting_ = 0;
  unsigned long generation_ = 0;
};

class Thread {
 public:
  Thread();
  virtual ~Thread();  // asks the thread to quit and waits for it
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Runs the block (with the arguments) on a new thread, or execute() without a block;
  // false while the thread is still running.
  bool start(Value block, Args args = {});
  bool start();
  // Repeat interval in hundredths: nullopt runs the code once, 0 again at once whenever it
  // returns, n after n hundredths.
  void setInterval(std::optional<int> hs) { interval_ = hs; }
  std::optional<int> interval() const { return interval_; }

  // Waits for the end of the thread (at most hs hundredths when given); true when it ended.
  bool synchronize(int hs = -1);
  // Asks the code to stop; it reads quitRequested() and returns, and a repeat ends.
  void quit() { quit_ = true; wake_.notify_all(); }
  bool quitRequested() const { return quit_; }
  bool active() const { return active_; }
  // How many times its code has run.
  long startCount() const { return count_; }
  // Thread numbers as error messages show them; the creator's number.
  long threadID() const { return id_; }
  long producerID() const { return producer_; }
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
  // What ended the last run with an error nobody handled (empty when it ended normally).
  std::exception_ptr error() const;

  // Sleeps on the calling thread (wakes early when quit() is asked of this thread).
  void sleep(int hs);

 protected:
  virtual Value execute(const Args& args);

 private:
  void run();
  std::thread thread_;
  Value block_;
  Args args_;
  std::optional<int> interval_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> active_{false};
  std::atomic<long> count_{0};
  std::atomic<long> id_{0};
  long producer_ = 0;
  std::exception_ptr error_;
  std::mutex m_;
  std::condition_variable wake_, ended_;
};

// A periodic or single-shot call on the GUI thread, periods in hundredths.
class Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  void start(int periodHs, std::function<void()> fn, bool singleShot = false);
  void stop();
  bool active() const;

  struct Impl;  // defined where the timers run (real and virtual)

 private:
  std::unique_ptr<Impl> d_;
};

// Waits hs hundredths. On the GUI thread paint, timer and queued calls go on meanwhile (the
// status bar keeps updating) but user input waits.
void sleepHundredths(int hs);

// Virtual time, for tests: while it is on, GUI-thread timers started from then on and the
// GUI thread's sleepHundredths run on a clock that moves only when told or when the GUI
// thread sleeps, so waits of seconds take no time. Switching it off stops those timers.
void setVirtualTime(bool on);
bool virtualTime();
// Hundredths since virtual time was switched on.
long long virtualNow();
// Moves virtual time on, running the timers that fall due in the order they do (and the
// queued calls they cause) at their own moments.
void advanceVirtualTime(int hs);

// A cheap call for long loops on the GUI thread: at most every 50 ms it runs the busy
// indicator's hook, which advances and repaints it at once (no event dispatch).
void heartbeat();
// Installs the hook (an empty function removes it); returns the previous one.
std::function<void()> setHeartbeatHook(std::function<void()> hook);

}  // namespace platform
