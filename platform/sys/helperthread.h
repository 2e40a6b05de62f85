#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <utility>

namespace platform::sys {

// A short-lived helper thread (a sync's, a hash made ahead) on a stack of its own, given back
// at its join. The C library keeps the stacks of the threads it made for later ones, and
// each kept stack keeps that thread's block (the loaded objects' thread-local data, written
// whole at every thread's start) in the process's memory for good.
class HelperThread {
 public:
  HelperThread() = default;
  // Throws std::system_error where no thread could be made, as std::thread does.
  explicit HelperThread(std::function<void()> work);
  HelperThread(HelperThread&& o) noexcept : thread_(o.thread_), stack_(std::exchange(o.stack_, nullptr)) {}
  HelperThread& operator=(HelperThread&& o) noexcept {
    if (joinable()) join();
    thread_ = o.thread_;
    stack_ = std::exchange(o.stack_, nullptr);
    return *this;
  }
  // One still running is waited for.
  ~HelperThread() {
    if (joinable()) join();
  }
  bool joinable() const { return stack_ != nullptr; }
  void join();

 private:
  pthread_t thread_{};
  void* stack_ = nullptr;  // while the thread may run on it
};

}  // namespace platform::sys
