// The program started as a user starts it: the built executable, from a terminal standing in
// some folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "apptestdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts the program with its working directory in home, standing in from; gives its pid.
pid_t startProgram(const std::string& from, const std::string& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("DORVANW_HOME=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
        v.rfind("DORVANW_DATA=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("DORVANW_HOME=" + home);
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back(std::string("DORVANW_DATA=") + DORVAN_DATA_DIR);
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = DORVANW_BIN;
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, from.c_str());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Looks every 50 ms until done() answers yes; false when the limit passed first.
bool pollUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool waitFor(const fs::path& p, std::chrono::seconds limit) {
  return pollUntil([&] { return fs::exists(p); }, limit);
}

TEST(StartFolder, TheProgramWorksInItsOwnFolderWhateverFolderItIsStartedFrom) {
  apptest::TempDir root;
  const std::string home = root / "home";
  const std::string from = root / "elsewhere";
  fs::create_directories(from);
  const pid_t pid = startProgram(from, home);
  ASSERT_GT(pid, 0);
  // The database is made once the start has gone through its tables: the main window waits.
  const bool started = waitFor(fs::path(home) / "adat" / "paramet.dbf", std::chrono::seconds(60));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(started) << "no database made in " << home;
  EXPECT_TRUE(fs::exists(fs::path(home) / "dorvanwmar.ini"));
  EXPECT_TRUE(fs::is_empty(from)) << "the folder it was started from stays as it was";
}

// Waits for the program's end: its exit status, or -1 when it is still running after the limit
// (it is then killed).
int endOf(pid_t pid, std::chrono::seconds limit) {
  int status = 0;
  if (pollUntil([&] { return ::waitpid(pid, &status, WNOHANG) != 0; }, limit)) return status;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// The desktop's log-out ends the program as its window's close does: a first start and a
// second one on the same data, each ended so, exit normally, their windows and tables let go
// (a run built with the sanitizers exits otherwise on a leak).
TEST(StartFolder, TheProgramEndsNormallyWhenItsSessionEnds) {
  apptest::TempDir root;
  const std::string home = root / "home";
  const std::string from = root / "elsewhere";
  fs::create_directories(from);
  for (const char* run : {"the first start", "the next start"}) {
    SCOPED_TRACE(run);
    const fs::path log = fs::path(home) / "adat" / "esemeny.dbf";
    const auto before = fs::exists(log) ? fs::file_size(log) : 0;
    const pid_t pid = startProgram(from, home);
    ASSERT_GT(pid, 0);
    // The start has gone through its tables once it logs its entry.
    std::error_code ec;
    pollUntil([&] { return fs::exists(log) && fs::file_size(log, ec) != before; }, std::chrono::seconds(60));
    ::kill(pid, SIGTERM);
    const int status = endOf(pid, std::chrono::seconds(60));
    ASSERT_NE(status, -1) << "still running";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
