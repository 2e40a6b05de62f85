#pragma once
// Another member of a shared folder's group at work: at one point between a work folder's
// making and its removal (the hook of platform/sys/heldfolder.h, called right after the
// mkdtemp, once the folder is held, at every call of the checked layer while it is held and
// before its removal) the folder is renamed away and a link to a folder of the user's own is
// put under its name. Whatever the task does then, the user's folder keeps every file.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/heldfolder.h"

namespace testswap {

// A folder of the user's own (files, a private one, a subfolder), the link's target.
class OwnFolder {
 public:
  explicit OwnFolder(std::string dir) : dir_(std::move(dir)) {
    std::filesystem::create_directories(dir_ + "docs");
    put("jegyzet.txt", "a clerk's own note\n", 0644);
    put("id_rsa", "-----BEGIN PRIVATE KEY-----\n", 0600);
    put("docs/level.odt", std::string(3000, 'x'), 0640);
  }
  const std::string& path() const { return dir_; }
  // "" when every file is there as made (bytes and mode), else what is not.
  std::string missing() const {
    for (const auto& [name, want] : files_) {
      std::ifstream in(dir_ + name, std::ios::binary);
      const std::string got(std::istreambuf_iterator<char>(in), {});
      struct stat st;
      if (::lstat((dir_ + name).c_str(), &st) != 0 || got != want.first || (st.st_mode & 07777) != want.second)
        return name;
    }
    struct stat st;
    if (::lstat(dir_.c_str(), &st) != 0 || (st.st_mode & 07777) != mode_) return dir_ + " (its mode)";
    return {};
  }
  // "" when the folder holds no file but those it was made with, else the first other one.
  std::string added() const {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().string().substr(dir_.size());
      if (name != "docs" && files_.count(name) == 0) return name;
    }
    return {};
  }

 private:
  void put(const std::string& name, const std::string& bytes, mode_t mode) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
    ::chmod((dir_ + name).c_str(), mode);
    files_[name] = {bytes, mode};
    struct stat st;
    ::lstat(dir_.c_str(), &st);
    mode_ = st.st_mode & 07777;
  }
  std::string dir_;
  std::map<std::string, std::pair<std::string, mode_t>> files_;
  mode_t mode_ = 0;
};

// Swaps the held work folder whose name holds `kind` (any, when empty) at its at-th point
// (0: only counts the points).
class Swap {
 public:
  // With `folder`, that folder (the one the work folders stand in) is what is swapped at
  // those points, not the work folder.
  Swap(std::string victim, int at, std::string kind = {}, std::string folder = {})
      : victim_(std::move(victim)), at_(at), kind_(std::move(kind)), folder_(std::move(folder)) {
    platform::sys::heldFolderHook() = [this](const std::string& shown) {
      if (!kind_.empty() && shown.find(kind_) == std::string::npos) return;
      if (++n_ != at_ || !swapped_.empty()) return;
      std::string name = folder_.empty() ? shown : folder_;
      while (name.size() > 1 && name.back() == '/') name.pop_back();
      std::error_code ec;
      std::filesystem::rename(name, name + ".elvitt", ec);
      if (ec) return;
      std::filesystem::create_directory_symlink(victim_, name, ec);
      if (!ec) swapped_ = name;
    };
  }
  ~Swap() { platform::sys::heldFolderHook() = nullptr; }
  Swap(const Swap&) = delete;
  Swap& operator=(const Swap&) = delete;
  int points() const { return n_; }
  // The name the link was put under ("" when no swap was made).
  const std::string& swapped() const { return swapped_; }

 private:
  std::string victim_;
  int at_, n_ = 0;
  std::string kind_, folder_, swapped_;
};

// The points to swap at among 1..n: every one when there are few, else the first ones, the
// last ones and points spread between them.
inline std::vector<int> spread(int n, int most = 12) {
  std::vector<int> out;
  if (n <= most) {
    for (int i = 1; i <= n; ++i) out.push_back(i);
    return out;
  }
  for (int i = 1; i <= 3; ++i) out.push_back(i);
  for (int k = 1; k < most - 5; ++k) out.push_back(3 + k * (n - 5) / (most - 5));
  out.push_back(n - 1);
  out.push_back(n);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Runs task once (the first run makes what the later ones find), again to count the points of
// the work folders whose names hold `kind`, then once with the folder swapped at each point
// of spread(points, most): every time a swap is made, `own` stays whole, and check (when
// given) looks at the rest; the link and the folder taken away go after each run.
inline void atEveryPoint(const OwnFolder& own, const std::function<void()>& task, const std::string& kind = {},
                         int most = 12, const std::function<void(int)>& check = {}) {
  task();
  int points = 0;
  {
    Swap count(own.path(), 0, kind);
    task();
    points = count.points();
  }
  ASSERT_GE(points, 3) << kind;
  for (int at : spread(points, most)) {
    {
      Swap swap(own.path(), at, kind);
      task();
      // Every point of the unbroken run is met: a run that reached fewer would leave the
      // points it skipped untried.
      EXPECT_FALSE(swap.swapped().empty())
          << kind << " point " << at << " of " << points << ", the run reached " << swap.points();
      if (!swap.swapped().empty()) {
        std::error_code ec;
        std::filesystem::remove(swap.swapped(), ec);
        std::filesystem::remove_all(swap.swapped() + ".elvitt", ec);
      }
    }
    EXPECT_EQ(own.missing(), "") << kind << " swapped at point " << at << " of " << points;
    if (check) check(at);
  }
}

// As atEveryPoint, but what is swapped at each point of the work folders whose names hold
// `kind` is `folder` itself (the data folder they stand in), put back after each run: `own`
// keeps every file and gets none, and check (when given) looks at the rest, told whether
// the run met the swap.
inline void folderAtEveryPoint(const OwnFolder& own, const std::string& folder, const std::function<void()>& task,
                               const std::string& kind, int most = 12,
                               const std::function<void(int, bool)>& check = {}) {
  task();
  int points = 0;
  {
    Swap count(own.path(), 0, kind, folder);
    task();
    points = count.points();
  }
  ASSERT_GE(points, 3) << kind;
  for (int at : spread(points, most)) {
    bool swapped = false;
    {
      Swap swap(own.path(), at, kind, folder);
      task();
      swapped = !swap.swapped().empty();
      EXPECT_TRUE(swapped) << kind << " point " << at << " of " << points << ", the run reached " << swap.points();
      if (swapped) {
        std::error_code ec;
        std::filesystem::remove(swap.swapped(), ec);
        std::filesystem::rename(swap.swapped() + ".elvitt", swap.swapped(), ec);
      }
    }
    EXPECT_EQ(own.missing(), "") << kind << " swapped at point " << at << " of " << points;
    EXPECT_EQ(own.added(), "") << kind << " swapped at point " << at << " of " << points;
    if (check) check(at, swapped);
  }
}

}  // namespace testswap

// ---- A held shared folder's name swapped for a link -------------------------------------

#include <sys/inotify.h>

#include <cerrno>
#include <climits>

namespace testswap {

// What was opened, read, written, made, removed, renamed or had its mode changed in a
// folder (and its subfolders) since this was made, as the kernel tells it (inotify): a
// stat is not seen, every open is, a listing's included.
class Watch {
 public:
  explicit Watch(const std::string& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The folders listed before any is watched: this listing is no event of the task's.
    std::vector<std::string> dirs{dir};
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory() && !it->is_symlink()) dirs.push_back(it->path().string() + "/");
    for (const auto& d : dirs) add(d);
  }
  ~Watch() {
    if (fd_ >= 0) ::close(fd_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  bool ok() const { return fd_ >= 0 && !dirs_.empty(); }
  // "" when nothing was touched, else the first events, as "<what> <name>".
  std::string touched() {
    std::string out;
    alignas(inotify_event) char buf[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->mask & IN_IGNORED) continue;
        const std::string what = (e->mask & IN_OPEN)     ? "open"
                                 : (e->mask & IN_ACCESS) ? "read"
                                 : (e->mask & IN_MODIFY) ? "write"
                                 : (e->mask & IN_CREATE) ? "create"
                                 : (e->mask & IN_DELETE) ? "remove"
                                 : (e->mask & IN_ATTRIB) ? "mode"
                                                         : "move";
        if (out.size() < 400) out += what + " " + dirs_[e->wd] + (e->len ? e->name : "") + "; ";
      }
    }
    return out;
  }

 private:
  void add(const std::string& dir) {
    const int wd = ::inotify_add_watch(fd_, dir.c_str(),
                                       IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CREATE | IN_DELETE | IN_ATTRIB |
                                           IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
    if (wd >= 0) dirs_[wd] = dir;
  }
  int fd_;
  std::map<int, std::string> dirs_;
};

// At the at-th name the file layer resolves below a held shared folder (0: only counts
// them), that folder (named `folder`, ending in "/") is renamed away and a link to victim
// put under its name; undo() puts it back.
class NameSwap {
 public:
  NameSwap(std::string folder, std::string victim, int at)
      : folder_(std::move(folder)), victim_(std::move(victim)), at_(at) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    platform::sys::sharedFolderHook() = [this](const std::string&) {
      if (++n_ != at_ || swapped_) return;
      std::error_code ec;
      std::filesystem::rename(folder_, folder_ + ".elvitt", ec);
      if (ec) return;
      std::filesystem::create_directory_symlink(victim_, folder_, ec);
      swapped_ = !ec;
    };
  }
  ~NameSwap() {
    platform::sys::sharedFolderHook() = nullptr;
    undo();
  }
  NameSwap(const NameSwap&) = delete;
  NameSwap& operator=(const NameSwap&) = delete;
  int points() const { return n_; }
  bool swapped() const { return swapped_; }
  bool undone() const { return undone_; }
  void undo() {
    platform::sys::sharedFolderHook() = nullptr;
    if (!swapped_ || undone_) return;
    std::error_code ec;
    std::filesystem::remove(folder_, ec);
    std::filesystem::rename(folder_ + ".elvitt", folder_, ec);
    undone_ = true;
  }

 private:
  std::string folder_, victim_;
  int at_, n_ = 0;
  bool swapped_ = false, undone_ = false;
};

// Runs task (after reset) once, once more to count the names it resolves below the held folder, then,
// after reset each time, once with the folder's name swapped for a link to victim at each
// point of spread(points, most) that `mine` takes: the task reads, writes, makes and
// removes nothing behind the link. Each run is told to `after` (the swap undone by then).
inline void heldNameAtEveryPoint(const std::string& folder, const std::string& victim,
                                 const std::function<void()>& reset, const std::function<void()>& task,
                                 const std::function<bool()>& mine, int most = 12,
                                 const std::function<void(int)>& after = {}) {
  // A first run makes what the later ones find (what a task sets up once in a process).
  reset();
  task();
  reset();
  int points = 0;
  {
    NameSwap count(folder, victim, 0);
    task();
    points = count.points();
  }
  ASSERT_GE(points, 1) << "the task resolves no name below the held folder";
  for (int at : spread(points, most)) {
    if (!mine()) continue;
    reset();
    std::string touched;
    bool swapped = false;
    int reached = 0;
    {
      Watch watch(victim);
      ASSERT_TRUE(watch.ok());
      NameSwap swap(folder, victim, at);
      task();
      swapped = swap.swapped();
      reached = swap.points();
      touched = watch.touched();
    }
    EXPECT_TRUE(swapped) << "point " << at << " of " << points << ", the run reached " << reached;
    EXPECT_EQ(touched, "") << "swapped at point " << at << " of " << points;
    if (after) after(at);
  }
}

}  // namespace testswap
