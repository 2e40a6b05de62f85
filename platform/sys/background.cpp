#include "platform/sys/background.h"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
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
      if (thread_) return false;  // a forked child
      owner_ = io::processId();
      thread_ = new std::thread([this] { loop(); });
      std::atexit([] { instance().stop(); });
    }
    tasks_.push_back(std::move(task));
    wake_.notify_all();
    return true;
  }

  void wait() {
    std::unique_lock lock(mutex_);
    if (owner_ != io::processId()) return;
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
      if (stopping_) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      busy_ = true;
      lock.unlock();
      task();
      task = nullptr;
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (owner_ != io::processId() || !thread_) return;
      stopping_ = true;
      wake_.notify_all();
    }
    thread_->join();
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::thread* thread_ = nullptr;  // never destroyed: a forked child must not touch it
  pid_t owner_ = 0;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
};

}  // namespace

bool runInBackground(std::function<void()> task) { return Worker::instance().post(std::move(task)); }

void waitForBackground() { Worker::instance().wait(); }

}  // namespace platform::sys
