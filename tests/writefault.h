#pragma once
// A fault injected at a chosen write: the n-th write (or sync, rename, ...) of the program's
// files whose path holds a given text fails with a given errno, and with `stays` every later
// one of them too, as on a disk that is full until room is made. A sync fails as a real
// kernel's does: its failure is told once, and the next sync of that file (or folder) with
// nothing written to it since answers 0, though what the failed one covered never reached
// the disk; only what is written after it fails again with `stays`. The checked layer
// (platform/sys/checkedio.h) asks at every system call and puts the answer in place of the
// system's; a write can also be made to return 0 or to get only part of its bytes out. While a WriteFault lives it
// owns platform::sys::writeFaultHook; its destructor puts the hook back to null.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/holders.h"
#include "platform/sys/testdir.h"
#include "platform/sys/writefault.h"

namespace testfault {

using platform::sys::FaultAnswer;
using platform::sys::WriteOp;

// The register of the workstations that hold tables (platform/db/holders.h): its records are
// written unsynced, and one the disk refuses is no failure of the task in hand, nor is it
// one of a table's marks, whatever the task.
inline bool holderRegister(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, platform::db::kHolderRegister) == 0;
}

// In a child process: dies with code just before the n-th sync of a file beneath folder, as
// a killed program would (a kill at every sync of a task is this at n = 1, 2, ...).
inline void dieBeforeSyncUnder(const std::string& folder, int n, int code) {
  static std::string under;
  static int left, exitCode;
  under = folder;
  left = n;
  exitCode = code;
  platform::sys::writeFaultHook = [](WriteOp op, const std::string& path) {
    if (op == WriteOp::Sync && path.rfind(under, 0) == 0 && --left == 0) ::_exit(exitCode);
    return platform::sys::InjectedFault{};
  };
}

// The syncs of each table's in-flight mark file while it lives, by the file's name: a task
// of many units waits for each mark once. It owns platform::sys::writeFaultHook meanwhile.
struct MarkSyncs {
  static std::map<std::string, int>& counted() {
    static std::map<std::string, int> n;
    return n;
  }
  MarkSyncs() {
    counted().clear();
    platform::sys::writeFaultHook = [](WriteOp op, const std::string& path) {
      if (op == WriteOp::Sync && path.ends_with(".ntm")) ++counted()[path.substr(path.find_last_of('/') + 1)];
      return platform::sys::InjectedFault{};
    };
  }
  ~MarkSyncs() { platform::sys::writeFaultHook = nullptr; }
  MarkSyncs(const MarkSyncs&) = delete;
  MarkSyncs& operator=(const MarkSyncs&) = delete;
};

struct WriteFault {
  struct Plan {
    int at = 1;                      // the first failing call, counted from 1
    int err = ENOSPC;                // the errno it fails with
    bool stays = true;               // every later matching call fails too
    std::optional<WriteOp> op{};     // only calls of this kind (any when empty)
    std::string pathPart{};          // only files whose path holds this text (any when empty)
    FaultAnswer answer = FaultAnswer::Error;  // Part: a short write, the rest failing with err
    // A full disk as a real file system's: once it is full (after the first failing call),
    // a write onto bytes the file already has goes through, as it needs no new block (a
    // removal, which frees room, never fails for want of it: see the hook).
    bool roomlessPass = false;
    // Keeps the path of each matching call (paths()), to tell which file a point falls on.
    bool keepPaths = false;
  };

  // folder: only files whose path begins with it (the data directory's, say).
  explicit WriteFault(Plan p, std::string folder = {}) {
    state() = State{std::move(p), std::move(folder), 0, 0, {}, false, {}};
    platform::sys::writeFaultHook = &hook;
  }
  ~WriteFault() { platform::sys::writeFaultHook = nullptr; }
  WriteFault(const WriteFault&) = delete;
  WriteFault& operator=(const WriteFault&) = delete;

  // Matching calls seen so far, and how many of them were made to fail.
  static int seen() { return state().seen; }
  static int failed() { return state().failed; }
  // With keepPaths: the file of each matching call, in their order.
  static const std::vector<std::string>& paths() { return state().paths; }
  // Whether every call made to fail was a close or a removal: a failure that loses no byte
  // written (a synced or read-only file's close, a leftover name's removal, a work folder's
  // lock, a record of the register of holders, a mark's clear after its syncs) may go untold.
  static bool failedOnlyClosesOrRemovals() { return state().failed > 0 && !state().failedOther; }

  // Counts the matching calls of a task without failing any: the number of places a fault
  // can be injected at.
  static Plan countOnly(std::optional<WriteOp> op = {}, std::string pathPart = {}, bool keepPaths = false) {
    Plan p{1 << 30, 0, false, op, std::move(pathPart)};
    p.keepPaths = keepPaths;
    return p;
  }

 private:
  struct State {
    Plan plan;
    std::string folder;
    int seen = 0;
    int failed = 0;
    // The files and folders whose last sync failed with nothing written to them since.
    std::set<std::string> syncFailed;
    bool failedOther = false;
    std::vector<std::string> paths;
  };
  static State& state() {
    static State s;
    return s;
  }
  static std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  }
  static platform::sys::InjectedFault hook(WriteOp op, const std::string& path) {
    State& s = state();
    // A write changes the file; a create, rename or link changes the folder too.
    if (op != WriteOp::Sync && op != WriteOp::Close) {
      s.syncFailed.erase(path);
      if (op != WriteOp::Write) s.syncFailed.erase(folderOf(path));
    }
    if (s.plan.op && *s.plan.op != op) return {};
    if (!s.plan.pathPart.empty() && path.find(s.plan.pathPart) == std::string::npos) return {};
    // The register's records are no point of a task's own work (the first table a process
    // opens in a folder writes one, whichever task it is): only a plan that names the
    // register meets them.
    if (holderRegister(path) && s.plan.pathPart.find(platform::db::kHolderRegister) == std::string::npos) return {};
    if (!s.folder.empty() && path.rfind(s.folder, 0) != 0) return {};
    const int n = ++s.seen;
    if (s.plan.keepPaths) s.paths.push_back(path);
    if (s.plan.err == 0 && s.plan.answer != FaultAnswer::Zero) return {};
    if (s.plan.roomlessPass && n > s.plan.at &&
        op == WriteOp::Write && platform::sys::injectedWriteOverwrites)
      return {};
    if (n == s.plan.at || (s.plan.stays && n > s.plan.at)) {
      // A removal needs no room: a full disk lets it through.
      if (op == WriteOp::Remove && s.plan.err == ENOSPC) return {};
      // An interrupted sync did nothing; a failed one is told once.
      const bool told = op == WriteOp::Sync && s.plan.err != EINTR;
      if (told && n > s.plan.at && s.syncFailed.count(path)) return {};
      if (told) s.syncFailed.insert(path);
      ++s.failed;
      // A work folder, or its lock, that cannot be made loses nothing either: the build
      // goes on in place, the way it went before work folders.
      const std::size_t work = path.find("/.indexgen-");
      const bool workFolder = op == WriteOp::Create && work != std::string::npos &&
                              path.find('/', work + 1) == std::string::npos;
      if (op != WriteOp::Close && op != WriteOp::Remove && !path.ends_with("/.zar") && !path.ends_with("/.zar.uj") &&
          !workFolder && !holderRegister(path) && !platform::sys::injectedWriteLosesNothing)
        s.failedOther = true;
      return {s.plan.answer, s.plan.err};
    }
    return {};
  }
};

// Records the program's writes ('W') and syncs ('S') of files, by file name, in their order,
// without failing any (while it lives it owns the hook as a WriteFault does); the in-flight
// marks, synced only at a writer's first mark of a table and once by a run past a table's
// count (with their folder when the mark file is new), and the register of holders, never
// synced, are left out. folder: only files whose path begins with it.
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
    bool afterMarkSync = false;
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
    // A mark file's sync, and the sync of its folder that follows it for a mark file made new.
    const bool mark = file.size() >= 4 && file.compare(file.size() - 4, 4, ".ntm") == 0;
    const bool markFolder = op == WriteOp::Sync && file.empty() && s.afterMarkSync;
    s.afterMarkSync = mark && op == WriteOp::Sync;
    if (mark || markFolder || file == platform::db::kHolderRegister) return {};
    s.calls.emplace_back(op == WriteOp::Sync ? 'S' : 'W', std::move(file));
    return {};
  }
};

// A power cut at any sync of a task. While it lives (owning the hook as a WriteFault does) it
// notes, at each sync of a file or folder below folder, what that sync put on the disk: the
// file's bytes, or the folder's names and the files they stand for. rebuild() then makes a
// folder hold what a power cut just before the n-th sync leaves: each file with what its
// last sync before then put on the disk (its bytes at the start where it had none since, no
// bytes for a file made since), under the names the folders' last syncs hold (those at the
// start where a folder had none); renames and new files count once their folder is synced.
// With names kept, every name stands as it did at the cut (only the files' unsynced writes
// are taken back, a file made since holding no bytes then). Files are told apart by their
// inode, so that a rename carries its file's synced bytes; each file met is kept alive by a
// link beside the folder, and the rebuilt folder holds the very same files (inodes), as the
// disk after a real power cut does: what knows a file by its identity knows it there.
//
// With writes kept, it also notes each file's bytes before each of its writes, and
// rebuildKeeping() makes a folder hold, of each file, any one of the states its writes since
// its last sync passed through: a disk writes dirty pages back in an order of its own, one
// file's late write before another's early one, while a file's own states come in their order.
class PowerCut {
 public:
  explicit PowerCut(std::string folder, bool writesKept = false) {
    State& s = state();
    s = State{};
    s.writesKept = writesKept;
    s.root = std::filesystem::path(std::move(folder)).lexically_normal().string();
    while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
    s.keep = s.root + ".powercut-files";
    std::filesystem::remove_all(s.keep);
    std::filesystem::create_directories(s.keep);
    s.start = take();
    platform::sys::writeFaultHook = &hook;
  }
  // What the folder holds at the end of the task is what a cut after its last sync finds.
  ~PowerCut() {
    platform::sys::writeFaultHook = nullptr;
    // The files stay linked for the rebuilds; the process's end (or the next cut) lets them go.
    state().end = take();
    state().ended = true;
  }
  PowerCut(const PowerCut&) = delete;
  PowerCut& operator=(const PowerCut&) = delete;

  // The syncs seen so far: a cut can be had before each of them, and after the last (n + 1).
  static int syncs() { return static_cast<int>(state().moments.size()); }
  // The file (its name below the folder) or folder ("" for the folder itself) of sync n.
  static std::string synced(int n) { return state().moments.at(static_cast<std::size_t>(n - 1)).what; }

  // Empties into and puts there what a power cut just before sync `at` (from 1 to syncs() + 1)
  // leaves. writtenBack: files whose every write made before the cut reached the disk all
  // the same (the kernel writes dirty pages back when it likes), by their name below the
  // folder; the worst for a journal that must be synced before a table write it covers is
  // every table written back, the journal not.
  static void rebuild(int at, const std::string& into,
                      const std::function<bool(const std::string&)>& writtenBack = {}, bool namesKept = false) {
    State& s = state();
    const std::size_t cut = static_cast<std::size_t>(at - 1);
    // A rebuild puts bytes back into the very files the task left (kept alive by their links),
    // so what the task left is taken once, before the first rebuild changes any of it.
    takeEnd();
    const Tree now = cut < s.moments.size() ? s.moments[cut].tree : s.end;
    // The names of each folder, and the bytes of each file, as the last sync before the cut
    // left them.
    std::map<std::string, const Tree*> names;
    std::map<Id, const std::string*> bytes;
    for (const auto& [folder, list] : s.start.folders) names[folder] = &s.start;
    for (const auto& [id, b] : s.start.bytes) bytes[id] = b.get();
    for (std::size_t i = 0; i < cut && i < s.moments.size(); ++i) {
      const Moment& m = s.moments[i];
      if (m.folder && !namesKept) names[m.what] = &m.tree;
      else if (const auto b = m.tree.bytes.find(m.id); b != m.tree.bytes.end()) bytes[m.id] = b->second.get();
    }
    if (namesKept)
      for (const auto& [folder, list] : now.folders) names[folder] = &now;
    putTree(
        into,
        [&](const std::string& folder) -> const std::map<std::string, Id>* {
          const auto from = names.find(folder);
          if (from == names.end()) return nullptr;  // a folder made since, its parent's names holding it
          const auto list = from->second->folders.find(folder);
          return list == from->second->folders.end() ? nullptr : &list->second;
        },
        [&](const std::string& rel, const Id& id) {
          const std::string* b = nullptr;
          if (writtenBack && writtenBack(rel)) {
            if (const auto n = now.bytes.find(id); n != now.bytes.end()) b = n->second.get();
          }
          if (!b)
            if (const auto k = bytes.find(id); k != bytes.end()) b = k->second;
          return b;
        });
  }

  // The states of the file rel (below the folder) that a power cut just before sync `at` may
  // leave (writes kept): its bytes as its last sync before then put them on the disk, then as
  // each of its later writes before the cut found them, then as the cut found them, each
  // state once where the next is the same.
  static std::vector<std::shared_ptr<const std::string>> statesAt(int at, const std::string& rel) {
    State& s = state();
    takeEnd();
    const std::size_t cut = static_cast<std::size_t>(at - 1);
    const Tree& now = cut < s.moments.size() ? s.moments[cut].tree : s.end;
    std::vector<std::shared_ptr<const std::string>> out;
    const auto id = idIn(now, rel);
    if (!id) return out;
    std::shared_ptr<const std::string> synced = std::make_shared<const std::string>();
    if (const auto b = s.start.bytes.find(*id); b != s.start.bytes.end()) synced = b->second;
    std::size_t after = 0;  // the syncs seen before the writes that count
    for (std::size_t i = 0; i < cut && i < s.moments.size(); ++i)
      if (!s.moments[i].folder && s.moments[i].id == *id) {
        if (const auto b = s.moments[i].tree.bytes.find(*id); b != s.moments[i].tree.bytes.end()) synced = b->second;
        after = i + 1;
      }
    const auto add = [&](const std::shared_ptr<const std::string>& b) {
      if (out.empty() || *out.back() != *b) out.push_back(b);
    };
    add(synced);
    for (const auto& w : s.writes)
      if (w.id == *id && w.syncsBefore >= after && w.syncsBefore <= cut) add(w.bytes);
    if (const auto b = now.bytes.find(*id); b != now.bytes.end()) add(b->second);
    return out;
  }
  // Empties into and puts there what a power cut just before sync `at` leaves where the disk
  // kept of each file the state choose picks (by the file's name below the folder and the
  // number of its states, statesAt), every name as it stood at the cut.
  static void rebuildKeeping(int at, const std::string& into,
                             const std::function<std::size_t(const std::string&, std::size_t)>& choose) {
    State& s = state();
    takeEnd();
    const std::size_t cut = static_cast<std::size_t>(at - 1);
    const Tree& now = cut < s.moments.size() ? s.moments[cut].tree : s.end;
    std::vector<std::shared_ptr<const std::string>> states;
    putTree(
        into,
        [&](const std::string& folder) -> const std::map<std::string, Id>* {
          const auto list = now.folders.find(folder);
          return list == now.folders.end() ? nullptr : &list->second;
        },
        [&](const std::string& rel, const Id&) -> const std::string* {
          states = statesAt(at, rel);
          return states.empty() ? nullptr : states[std::min(choose(rel, states.size()), states.size() - 1)].get();
        });
  }

 private:
  // A file or folder: its inode and when it was made (an inode freed and taken again is
  // another file).
  struct Id {
    ino_t ino = 0;
    long long born = 0;
    bool folder = false;
    bool operator<(const Id& o) const { return std::tie(ino, born) < std::tie(o.ino, o.born); }
    bool operator==(const Id& o) const { return ino == o.ino && born == o.born; }
  };
  // A file's size and times of change as a look found them.
  struct Look {
    unsigned long long size = 0;
    long long modified = 0, changed = 0;
    bool operator==(const Look&) const = default;
  };
  static long long nanos(const statx_timestamp& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }
  // What the folder holds at a moment: each folder's names, each file's bytes.
  struct Tree {
    std::map<std::string, std::map<std::string, Id>> folders;
    std::map<Id, std::shared_ptr<const std::string>> bytes;
  };
  struct Moment {
    std::string what;  // the file or folder synced, below the root
    bool folder = false;
    Id id;
    Tree tree;
  };
  // A write of a file (writes kept): how many syncs came before it, and the file's bytes
  // just before it.
  struct Written {
    std::size_t syncsBefore = 0;
    Id id;
    std::shared_ptr<const std::string> bytes;
  };
  struct State {
    std::string root;
    Tree start;
    std::vector<Moment> moments;
    bool writesKept = false;
    std::vector<Written> writes;
    std::map<Id, std::shared_ptr<const std::string>> last;  // the bytes last taken, shared while the same
    Tree end;  // at the task's end
    bool ended = false;
    std::string keep;                // the folder of the links that keep each file met alive
    std::map<Id, std::string> kept;  // by the file, its link there
    // Each file's size and times when its bytes were last taken, and the names the program
    // wrote, made, linked or renamed into since: the bytes of a file neither shows changed
    // are those taken before (a write changes a file's times, and is written under a name).
    std::map<Id, Look> looked;
    std::set<std::string> written;
  };
  static State& state() {
    static State s;
    return s;
  }
  static std::optional<Id> idOf(const std::string& path, Look* look = nullptr) {
    struct statx st {};
    // The times asked for too: a file system with fine times on demand then gives the next
    // change of the file a time of its own, whatever its clock's step.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
                STATX_INO | STATX_BTIME | STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME, &st) != 0)
      return std::nullopt;
    Id id{static_cast<ino_t>(st.stx_ino), 0, S_ISDIR(st.stx_mode)};
    if (st.stx_mask & STATX_BTIME) id.born = nanos(st.stx_btime);
    if (look) *look = {st.stx_size, nanos(st.stx_mtime), nanos(st.stx_ctime)};
    return id;
  }
  static Tree take() {
    State& s = state();
    Tree t;
    // The files whose bytes the looks leave as they were taken last; and whether every name
    // written under since stands (a write under a name gone may have reached a file that now
    // stands under another: then every file is read).
    std::vector<std::pair<Id, std::string>> unread;
    std::set<std::string> met;
    const std::function<void(const std::string&)> walk = [&](const std::string& rel) {
      auto& list = t.folders[rel];
      const std::filesystem::path dir = rel.empty() ? std::filesystem::path(s.root) : std::filesystem::path(s.root) / rel;
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        Look look;
        const auto id = idOf(e.path().string(), &look);
        if (!id) continue;
        list[name] = *id;
        const std::string sub = rel.empty() ? name : rel + "/" + name;
        if (id->folder) {
          walk(sub);
          continue;
        }
        met.insert(sub);
        if (!s.kept.count(*id)) {
          const std::string link = s.keep + "/" + std::to_string(s.kept.size());
          std::error_code ec;
          std::filesystem::create_hard_link(e.path(), link, ec);
          if (!ec) s.kept[*id] = link;
        }
        const auto was = s.last.find(*id);
        const auto seen = s.looked.find(*id);
        if (was != s.last.end() && seen != s.looked.end() && seen->second == look && !s.written.count(sub)) {
          t.bytes[*id] = was->second;
          unread.emplace_back(*id, e.path().string());
          continue;
        }
        s.looked[*id] = look;
        readInto(t, *id, e.path().string());
      }
    };
    walk("");
    bool allStand = true;
    for (const std::string& w : s.written) allStand = allStand && met.count(w);
    if (!allStand)
      for (const auto& [id, path] : unread) readInto(t, id, path);
    s.written.clear();
    return t;
  }
  // Empties into and makes there each folder with the names names(folder) gives (none where
  // it gives null), each file with the bytes bytesOf(its name below the folder, the file) gives.
  static void putTree(const std::string& into,
                      const std::function<const std::map<std::string, Id>*(const std::string&)>& names,
                      const std::function<const std::string*(const std::string&, const Id&)>& bytesOf) {
    std::filesystem::remove_all(into);
    std::filesystem::create_directories(into);
    const std::function<void(const std::string&)> put = [&](const std::string& folder) {
      const std::map<std::string, Id>* list = names(folder);
      if (!list) return;
      for (const auto& [name, id] : *list) {
        const std::string rel = folder.empty() ? name : folder + "/" + name;
        const std::filesystem::path target = std::filesystem::path(into) / rel;
        if (id.folder) {
          std::filesystem::create_directories(target);
          put(rel);
          continue;
        }
        putFile(id, target, bytesOf(rel, id));
      }
    };
    put("");
  }
  // The same file where it is kept alive, under target, with bytes b put back in it (none
  // when b is null).
  static void putFile(const Id& id, const std::filesystem::path& target, const std::string* b) {
    std::filesystem::path file = target;
    if (const auto k = state().kept.find(id); k != state().kept.end()) {
      std::error_code ec;
      std::filesystem::create_hard_link(k->second, target, ec);
      if (!ec) file = k->second;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(b ? b->data() : "", b ? static_cast<std::streamsize>(b->size()) : 0);
  }
  static void takeEnd() {
    State& s = state();
    if (!s.ended) {
      s.end = take();
      s.ended = true;
    }
  }
  // The file or folder rel stands for in a tree.
  static std::optional<Id> idIn(const Tree& t, const std::string& rel) {
    const std::size_t slash = rel.find_last_of('/');
    const auto folder = t.folders.find(slash == std::string::npos ? std::string() : rel.substr(0, slash));
    if (folder == t.folders.end()) return std::nullopt;
    const auto name = folder->second.find(slash == std::string::npos ? rel : rel.substr(slash + 1));
    if (name == folder->second.end()) return std::nullopt;
    return name->second;
  }
  // The file's bytes as they stand, shared with those taken last while they are the same.
  static void readInto(Tree& t, const Id& id, const std::string& path) {
    State& s = state();
    auto b = std::make_shared<const std::string>(testutil::fileBytes(path));
    auto& was = s.last[id];
    if (!was || *was != *b) was = std::move(b);
    t.bytes[id] = was;
  }
  static platform::sys::InjectedFault hook(WriteOp op, const std::string& path) {
    State& s = state();
    if (op == WriteOp::Close || op == WriteOp::Remove) return {};
    std::string p = std::filesystem::path(path).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p != s.root && p.rfind(s.root + "/", 0) != 0) return {};
    if (op != WriteOp::Sync) {
      if (p != s.root) s.written.insert(p.substr(s.root.size() + 1));
      if (!(op == WriteOp::Write && s.writesKept)) return {};
    }
    const auto id = idOf(p);
    if (!id) return {};
    if (op == WriteOp::Write) {
      if (id->folder) return {};
      auto b = std::make_shared<const std::string>(testutil::fileBytes(p));
      auto& was = s.last[*id];
      if (!was || *was != *b) was = std::move(b);
      s.writes.push_back({s.moments.size(), *id, was});
      return {};
    }
    Moment m{p == s.root ? std::string() : p.substr(s.root.size() + 1), id->folder, *id, take()};
    s.moments.push_back(std::move(m));
    return {};
  }
};

// Keeps the kind and the file of every call the checked layer makes while it lives, in
// their order, for a test that asks what waited for what.
class CallOrder {
 public:
  CallOrder() {
    calls().clear();
    platform::sys::writeFaultHook = &hook;
  }
  ~CallOrder() { platform::sys::writeFaultHook = nullptr; }
  CallOrder(const CallOrder&) = delete;
  CallOrder& operator=(const CallOrder&) = delete;

  // How many syncs of the file named synced were made before the first and before the last
  // write of the file named written ({-1, -1}: it was not written).
  static std::pair<int, int> syncsBeforeWrites(const std::string& written, const std::string& synced) {
    int syncs = 0;
    std::pair<int, int> at{-1, -1};
    for (const auto& [op, path] : calls()) {
      if (op == WriteOp::Write && path.ends_with("/" + written)) {
        if (at.first < 0) at.first = syncs;
        at.second = syncs;
      }
      if (op == WriteOp::Sync && path.ends_with("/" + synced)) ++syncs;
    }
    return at;
  }

 private:
  static std::vector<std::pair<WriteOp, std::string>>& calls() {
    static std::vector<std::pair<WriteOp, std::string>> kept;
    return kept;
  }
  static platform::sys::InjectedFault hook(WriteOp op, const std::string& path) {
    calls().emplace_back(op, path);
    return {};
  }
};

}  // namespace testfault
