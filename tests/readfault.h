#pragma once
// A fault injected at the program's reads of its own files (the checked layer's readAllAt,
// platform/sys/checkedio.h): every read of a file whose path holds a given text fails with
// a given errno (a disk error: EIO), or comes short (part of the bytes asked for, as a
// read the system cuts short), as a real kernel answers a read. While a ReadFault lives it
// owns platform::sys::readFaultHook; its destructor puts the hook back to null.

#include <cerrno>
#include <string>
#include <utility>

#include "platform/sys/writefault.h"

namespace testfault {

class ReadFault {
 public:
  // after: the first reads of matching files that go through as the system answers them.
  explicit ReadFault(std::string pathPart, int err = EIO,
                     platform::sys::FaultAnswer answer = platform::sys::FaultAnswer::Error, int after = 0) {
    state() = State{std::move(pathPart), err, answer, 0, after};
    platform::sys::readFaultHook = &hook;
  }
  ~ReadFault() { platform::sys::readFaultHook = nullptr; }
  ReadFault(const ReadFault&) = delete;
  ReadFault& operator=(const ReadFault&) = delete;

  // The reads of matching files answered so far.
  static int seen() { return state().seen; }

 private:
  struct State {
    std::string pathPart;
    int err = EIO;
    platform::sys::FaultAnswer answer = platform::sys::FaultAnswer::Error;
    int seen = 0;
    int after = 0;
  };
  static State& state() {
    static State s;
    return s;
  }
  static platform::sys::InjectedFault hook(const std::string& path) {
    State& s = state();
    if (path.find(s.pathPart) == std::string::npos) return {};
    if (++s.seen <= s.after) return {};
    return {s.answer, s.err};
  }
};

}  // namespace testfault
