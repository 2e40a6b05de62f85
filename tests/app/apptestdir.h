#pragma once
// A fresh directory for the program's tests, removed with everything in it.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace apptest {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dorvan-app-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    path_ = made ? std::string(made) + "/" : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path_ + name).parent_path());
    std::ofstream(path_ + name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ + name); }
  void mkdir(const std::string& name) const { std::filesystem::create_directories(path_ + name); }

 private:
  std::string path_;
};

}  // namespace apptest

#include <chrono>
#include <thread>

#include "classlib/appsvc/waithundredths.h"

namespace apptest {

// The table layer pauses 0.2 s after every table open; the tests open hundreds of tables,
// so while this lives those pauses are skipped (the lock rounds keep their 0.1 s).
class FastOpens {
 public:
  FastOpens()
      : previous_(vexa2::setWaitHook([](int n) {
          if (n != 20) std::this_thread::sleep_for(std::chrono::milliseconds(10 * n));
        })) {}
  ~FastOpens() { vexa2::setWaitHook(previous_); }
  FastOpens(const FastOpens&) = delete;
  FastOpens& operator=(const FastOpens&) = delete;

 private:
  vexa2::WaitHook previous_;
};

}  // namespace apptest
