#pragma once
// A task killed half way, as by a power cut or a killed process: run in a child process
// that dies just before its n-th journalled write.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "app/charging/runjournal.h"

namespace apptest {

// The exit code of a child that was killed before the write.
inline constexpr int kKilledBeforeWrite = 9;

// Runs task in a child process that exits with kKilledBeforeWrite just before its n-th
// journalled write; the child's exit code (0 when the task had fewer writes), -1 when it
// ended otherwise.
inline int runKilledBeforeWrite(int n, const std::function<void()>& task) {
  const pid_t child = ::fork();
  if (child == 0) {
    int writes = 0;
    dorvanw::charging::JournalUnit::onWrite() = [&] {
      if (++writes == n) ::_exit(kKilledBeforeWrite);
    };
    task();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace apptest
