#pragma once
// Another workstation for the program's tests: a child process that takes something (a
// table open, the protected-task lock) and holds it until the object goes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace apptest {

class OtherWorkstation {
 public:
  // Runs `take` in the child and returns once it has.
  explicit OtherWorkstation(const std::function<void()>& take) {
    int toParent[2], toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      char c = 0;
      take();
      (void)!::write(toParent[1], "1", 1);
      (void)!::read(toChild[0], &c, 1);
      ::_exit(0);
    }
    toChild_ = toChild[1];
    char c = 0;
    ready_ = pid_ > 0 && ::read(toParent[0], &c, 1) == 1;
  }
  ~OtherWorkstation() {
    if (pid_ <= 0) return;
    (void)!::write(toChild_, "x", 1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  OtherWorkstation(const OtherWorkstation&) = delete;
  OtherWorkstation& operator=(const OtherWorkstation&) = delete;
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  bool ready_ = false;
};

}  // namespace apptest
