#pragma once
// Tests' injected answers to the program's own writes, syncs, renames, links, creates,
// removals and closes, so that a test can make a chosen one fail as on a full disk (ENOSPC), an I/O error
// (EIO) or a refused permission (EACCES), be interrupted (EINTR), make no progress (a write
// that returns 0) or stop half way (part of the bytes written, then a full disk). Every such
// call of the program goes through the checked layer (checkedio.h), which asks the hook at
// each system call and puts the injected answer in place of the system's: the code that reads
// the answer is the same for a real failure and an injected one. Always null in the program.

#include <string>

namespace platform::sys {

// Truncate counts as a Write (a cut is a change of the file's bytes).
enum class WriteOp { Write, Sync, Rename, Link, Create, Close, Remove };

// How the injected call answers.
enum class FaultAnswer {
  None,   // as the system answers
  Error,  // fails with err (EINTR: interrupted before anything was done)
  Zero,   // a write that returns 0: nothing written, no error (any other call: fails with err)
  Part,   // a write that gets part of its bytes out, after which the rest fails with err
};

struct InjectedFault {
  FaultAnswer answer = FaultAnswer::None;
  int err = 0;
  explicit operator bool() const { return answer != FaultAnswer::None; }
};

extern InjectedFault (*writeFaultHook)(WriteOp op, const std::string& path);

// Asked before each sync of a round made side by side (io::syncTogether), on the caller's
// thread or a helper's, with the file's descriptor: a test may hold the sync back there, to
// see that nothing relying on it is written meanwhile. Always null in the program.
extern void (*sideSyncHook)(int fd);

// True while the hook is asked about a write that lands wholly on bytes the file has: a
// full disk does not refuse it, as it needs no new block (a line turned in place, say).
extern bool injectedWriteOverwrites;
// True while the hook is asked about a write whose failure loses nothing of the work (an
// in-flight mark's clear after everything it covered was synced: the byte left set only
// has the indexes rebuilt), which may go untold as a synced file's close may.
extern bool injectedWriteLosesNothing;

// A path below a held work folder ("/proc/self/fd/N/...", heldfolder.h) by the name the
// folder was made under, so that a test names the files where they lie.
std::string shownPath(const std::string& path);

inline InjectedFault injectedWriteFault(WriteOp op, const std::string& path) {
  return writeFaultHook ? writeFaultHook(op, shownPath(path)) : InjectedFault{};
}

// The same for the reads the checked layer makes (io::readAllAt), asked at each system
// call: Error fails it with err, Part gets only part of the bytes asked for (a read the
// system cuts short, which the caller goes on after). A hook of its own, so that the tests
// that count and fail writes see no reads.
extern InjectedFault (*readFaultHook)(const std::string& path);

inline InjectedFault injectedReadFault(const std::string& path) {
  return readFaultHook ? readFaultHook(shownPath(path)) : InjectedFault{};
}

}  // namespace platform::sys
