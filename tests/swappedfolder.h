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
