#pragma once
// Another process for the tests (a fork of this one, as another workstation is): a child
// that takes something (a table open, a lock) and holds it until the object goes, or one
// that keeps working meanwhile. It holds for as long as the test needs, never for a time.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

namespace testproc {

// The end of a forked child: body's end exits 0, a throw 3 with what it said on the error
// stream (who: the child's name there). Never returns.
[[noreturn]] inline void exitAfter(const char* who, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", who, e.what());
    ::_exit(3);
  } catch (...) {
    ::_exit(3);
  }
  ::_exit(0);
}

class OtherWorkstation {
 public:
  // Runs `take` in the child and returns once it has.
  explicit OtherWorkstation(const std::function<void()>& take) : OtherWorkstation(take, 1, false) {}
  ~OtherWorkstation() {
    if (pid_ <= 0) return;
    (void)!::write(toChild_, "x", 1);
    ::close(toChild_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  OtherWorkstation(const OtherWorkstation&) = delete;
  OtherWorkstation& operator=(const OtherWorkstation&) = delete;
  bool ready() const { return ready_; }

 protected:
  // The child runs `step` `atLeast` times before the constructor returns; keepGoing: and
  // then on until the object goes. A child that ends before it is ready fails the test
  // with its exit status or signal, and the constructor returns at once.
  OtherWorkstation(const std::function<void()>& step, int atLeast, bool keepGoing) {
    int toParent[2], toChild[2];
    if (::pipe(toParent) != 0) {
      ADD_FAILURE() << "no pipe for the other workstation";
      return;
    }
    if (::pipe(toChild) != 0) {
      ADD_FAILURE() << "no pipe for the other workstation";
      ::close(toParent[0]);
      ::close(toParent[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      // Each end only once: the parent's read sees the end of the pipe when this child dies,
      // and this child's when the parent does.
      ::close(toParent[0]);
      ::close(toChild[1]);
      if (keepGoing) ::fcntl(toChild[0], F_SETFL, O_NONBLOCK);
      exitAfter("other workstation", [&] {
        char c = 0;
        for (int n = 1;; ++n) {
          step();
          if (n == atLeast) (void)!::write(toParent[1], "1", 1);
          if (n < atLeast) continue;
          ssize_t r;
          while ((r = ::read(toChild[0], &c, 1)) < 0 && errno == EINTR && !keepGoing) {
          }
          if (r >= 0 || !keepGoing) break;  // the word to stop, or the end of the pipe: the parent has gone
        }
      });
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    if (pid_ < 0) {
      ADD_FAILURE() << "the other workstation could not be started";
      ::close(toParent[0]);
      ::close(toChild[1]);
      return;
    }
    toChild_ = toChild[1];
    char c = 0;
    ssize_t got;
    while ((got = ::read(toParent[0], &c, 1)) < 0 && errno == EINTR) {
    }
    ::close(toParent[0]);
    ready_ = got == 1;
    if (!ready_) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      ::close(toChild_);
      toChild_ = -1;
      ADD_FAILURE() << "the other workstation ended before it was ready: "
                    << (WIFEXITED(status)     ? "exit status " + std::to_string(WEXITSTATUS(status))
                        : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) + " (" +
                                                    ::strsignal(WTERMSIG(status)) + ")"
                                              : std::string("status ") + std::to_string(status));
    }
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  bool ready_ = false;
};

// Another workstation that keeps working: `step` over and over until the object goes.
class BusyWorkstation : public OtherWorkstation {
 public:
  explicit BusyWorkstation(const std::function<void()>& step, int atLeast = 1) : OtherWorkstation(step, atLeast, true) {}
};

}  // namespace testproc
