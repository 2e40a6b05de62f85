#pragma once
// A fault injected at a chosen write: the n-th write (or sync, rename, ...) of the program's
// files whose path holds a given text fails with a given errno, and with `stays` every later
// one of them too, as on a disk that is full until room is made. The checked layer
// (platform/sys/checkedio.h) asks at every system call and puts the answer in place of the
// system's; a write can also be made to return 0 or to get only part of its bytes out. While a WriteFault lives it
// owns platform::sys::writeFaultHook; its destructor puts the hook back to null.

#include <cerrno>
#include <optional>
#include <string>

#include "platform/sys/writefault.h"

namespace testfault {

using platform::sys::FaultAnswer;
using platform::sys::WriteOp;

struct WriteFault {
  struct Plan {
    int at = 1;                      // the first failing call, counted from 1
    int err = ENOSPC;                // the errno it fails with
    bool stays = true;               // every later matching call fails too
    std::optional<WriteOp> op;       // only calls of this kind (any when empty)
    std::string pathPart;            // only files whose path holds this text (any when empty)
    FaultAnswer answer = FaultAnswer::Error;  // Part: a short write, the rest failing with err
  };

  // folder: only files whose path begins with it (the data directory's, say).
  explicit WriteFault(Plan p, std::string folder = {}) {
    state() = State{std::move(p), std::move(folder), 0, 0};
    platform::sys::writeFaultHook = &hook;
  }
  ~WriteFault() { platform::sys::writeFaultHook = nullptr; }
  WriteFault(const WriteFault&) = delete;
  WriteFault& operator=(const WriteFault&) = delete;

  // Matching calls seen so far, and how many of them were made to fail.
  static int seen() { return state().seen; }
  static int failed() { return state().failed; }

  // Counts the matching calls of a task without failing any: the number of places a fault
  // can be injected at.
  static Plan countOnly(std::optional<WriteOp> op = {}, std::string pathPart = {}) {
    return Plan{1 << 30, 0, false, op, std::move(pathPart)};
  }

 private:
  struct State {
    Plan plan;
    std::string folder;
    int seen = 0;
    int failed = 0;
  };
  static State& state() {
    static State s;
    return s;
  }
  static platform::sys::InjectedFault hook(WriteOp op, const std::string& path) {
    State& s = state();
    if (s.plan.op && *s.plan.op != op) return {};
    if (!s.plan.pathPart.empty() && path.find(s.plan.pathPart) == std::string::npos) return {};
    if (!s.folder.empty() && path.rfind(s.folder, 0) != 0) return {};
    const int n = ++s.seen;
    if (s.plan.err == 0 && s.plan.answer != FaultAnswer::Zero) return {};
    if (n == s.plan.at || (s.plan.stays && n > s.plan.at)) {
      ++s.failed;
      return {s.plan.answer, s.plan.err};
    }
    return {};
  }
};

}  // namespace testfault
