#pragma once
// A fault injected at a chosen write: the n-th write (or sync, rename, ...) of the program's
// files whose path holds a given text fails with a given errno, and with `stays` every later
// one of them too, as on a disk that is full until room is made. The checked layer
// (platform/sys/checkedio.h) asks at every system call and puts the answer in place of the
// system's; a write can also be made to return 0 or to get only part of its bytes out. While a WriteFault lives it
// owns platform::sys::writeFaultHook; its destructor puts the hook back to null.

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
    state() = State{std::move(p), std::move(folder), 0, 0, false};
    platform::sys::writeFaultHook = &hook;
  }
  ~WriteFault() { platform::sys::writeFaultHook = nullptr; }
  WriteFault(const WriteFault&) = delete;
  WriteFault& operator=(const WriteFault&) = delete;

  // Matching calls seen so far, and how many of them were made to fail.
  static int seen() { return state().seen; }
  static int failed() { return state().failed; }
  // Whether every call made to fail was a close or a removal: a failure that loses no byte
  // written (a synced or read-only file's close, a leftover name's removal) may go untold.
  static bool failedOnlyClosesOrRemovals() { return state().failed > 0 && !state().failedOther; }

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
    bool failedOther = false;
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
      if (op != WriteOp::Close && op != WriteOp::Remove) s.failedOther = true;
      return {s.plan.answer, s.plan.err};
    }
    return {};
  }
};

// Records the program's writes ('W') and syncs ('S') of files, by file name, in their order,
// without failing any (while it lives it owns the hook as a WriteFault does); the in-flight
// marks, which are never synced, are left out. folder: only files whose path begins with it.
class WriteLog {
 public:
  explicit WriteLog(std::string folder = {}) {
    state() = State{{}, std::move(folder)};
    platform::sys::writeFaultHook = &hook;
  }
  ~WriteLog() { platform::sys::writeFaultHook = nullptr; }
  WriteLog(const WriteLog&) = delete;
  WriteLog& operator=(const WriteLog&) = delete;

  static const std::vector<std::pair<char, std::string>>& calls() { return state().calls; }
  static std::multiset<std::string> synced() {
    std::multiset<std::string> out;
    for (const auto& [kind, file] : calls())
      if (kind == 'S') out.insert(file);
    return out;
  }
  // The first sync of a file nothing was written to since its previous sync, or the first
  // file written and left without a sync after ("" when none); mayStay: files whose last
  // writes need no sync.
  static std::string wrongSync(const std::set<std::string>& mayStay = {}) {
    std::map<std::string, bool> due;
    for (const auto& [kind, file] : calls()) {
      if (kind == 'W') due[file] = true;
      else if (!std::exchange(due[file], false)) return file + " synced with nothing written";
    }
    for (const auto& [file, left] : due)
      if (left && !mayStay.count(file)) return file + " written and not synced";
    return "";
  }
  // Whether a write follows the first sync.
  static bool writeAfterASync() {
    bool synced = false;
    for (const auto& [kind, file] : calls()) {
      if (kind == 'S') synced = true;
      else if (synced) return true;
    }
    return false;
  }

 private:
  struct State {
    std::vector<std::pair<char, std::string>> calls;
    std::string folder;
  };
  static State& state() {
    static State s;
    return s;
  }
  static platform::sys::InjectedFault hook(WriteOp op, const std::string& path) {
    State& s = state();
    if (op != WriteOp::Write && op != WriteOp::Sync) return {};
    if (!s.folder.empty() && path.rfind(s.folder, 0) != 0) return {};
    const std::size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (file.size() >= 4 && file.compare(file.size() - 4, 4, ".ntm") == 0) return {};
    s.calls.emplace_back(op == WriteOp::Sync ? 'S' : 'W', std::move(file));
    return {};
  }
};

}  // namespace testfault
