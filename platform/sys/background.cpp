#include "platform/sys/background.h"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/sys/checkedio.h"

namespace platform::sys {

namespace {

class Worker {
 public:
  static Worker& instance() {
    static Worker* w = [] {
      auto* made = new Worker;  // to the end of the process: the exit handler stops it
      // A fork never finds the lock taken by the thread (the child could never take it).
      ::pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                       [] { instance().mutex_.unlock(); });
      return made;
    }();
    return *w;
  }

  bool post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (owner_ != io::processId()) {
      if (started_) return false;  // a forked child
      owner_ = io::processId();
      std::atexit([] { instance().stop(); });
    }
    if (stopping_) return false;  // the process is ending
    tasks_.push_back(std::move(task));
    if (running_) return true;  // the thread takes it before it ends
    // The thread of the last tasks ended with them (or none was made yet): one for these.
    // A thread kept idle between them would leave the process multi-threaded, which makes
    // every later file call cost the kernel more (the descriptor table is shared).
    joinEnded();
    try {
      thread_ = new std::thread([this] { loop(); });
    } catch (const std::system_error&) {
      tasks_.pop_back();  // no thread: the caller does without the task
      return false;
    }
    started_ = true;
    running_ = true;
    return true;
  }

  void wait() {
    std::unique_lock lock(mutex_);
    if (owner_ != io::processId()) return;
    idle_.wait(lock, [this] { return !running_; });
    joinEnded();
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // Nothing more to do: the thread goes (the next task starts another).
      if (tasks_.empty() || stopping_) {
        running_ = false;
        idle_.notify_all();
        return;
      }
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      task = nullptr;
      lock.lock();
    }
  }

  // The thread whose loop has returned, waited for to its end (mutex_ held: the loop takes
  // it no more).
  void joinEnded() {
    if (!thread_) return;
    thread_->join();
    delete thread_;
    thread_ = nullptr;
  }

  // The task under way ends first; those still waiting are dropped.
  void stop() {
    std::thread* last = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (owner_ != io::processId()) return;
      stopping_ = true;
      std::swap(last, thread_);
    }
    if (last) last->join();
    delete last;
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  std::thread* thread_ = nullptr;  // the last one made, until joined (never by a forked child)
  pid_t owner_ = 0;
  std::deque<std::function<void()>> tasks_;
  bool started_ = false;  // a thread was made in the owner: a child forked since runs no task
  bool running_ = false;  // a thread is in its loop
  bool stopping_ = false;
};

}  // namespace

bool runInBackground(std::function<void()> task) { return Worker::instance().post(std::move(task)); }

void waitForBackground() { Worker::instance().wait(); }

}  // namespace platform::sys
