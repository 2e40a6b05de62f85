#pragma once
// The system calls a task makes, as the kernel sees them: the task runs in a forked
// child that this process traces (ptrace), and every call its thread enters is counted by
// number. Threads the task starts are not traced: what is counted is the calling thread's.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "otherprocess.h"

namespace testproc {

// Calls by number; `ok` false (and the test failed) when the child could not be traced or
// did not end well (a throw in body ends it with 3).
inline std::map<long, int> systemCallsOf(const std::function<void()>& body, bool* ok = nullptr) {
  std::map<long, int> calls;
  if (ok) *ok = false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "no child to trace";
    return calls;
  }
  if (pid == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(4);
    ::raise(SIGSTOP);
    exitAfter("traced", body);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    ADD_FAILURE() << "the traced child did not stop";
    return calls;
  }
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, static_cast<long>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  int deliver = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver) != 0) break;
    deliver = 0;
    if (::waitpid(pid, &status, 0) != pid) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY)
        ++calls[static_cast<long>(info.entry.nr)];
    } else if (WSTOPSIG(status) != SIGTRAP) {
      deliver = WSTOPSIG(status);
    }
  }
  const bool well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  EXPECT_TRUE(well) << "the traced child ended with " << status;
  if (ok) *ok = well;
  return calls;
}

}  // namespace testproc
