#pragma once
// What the benchmarks of whole tasks measure besides time (wall-clock seconds between two
// points, the process's resident memory), and the headless set-up of the list benchmarks.

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "proclib/table/install.h"
#include "tests/platform/sys/testdir.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The processor time of this process so far: on a shared machine a task's own work shows
// here even while other processes make the wall-clock figures wander.
inline double cpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The number after a "key:" line of one of the process's own /proc files (0 if none).
inline double procNumber(const char* file, std::string_view key) {
  std::ifstream s(file);
  std::string line;
  while (std::getline(s, line))
    if (line.starts_with(key)) return std::stod(line.substr(key.size()));
  return 0;
}

// The bytes this process has sent (or left due) to the disk so far, in MB, as the kernel
// counts them (write_bytes): a page counts each time it turns dirty, so a page a sync
// cleaned and a later write changed again counts again.
inline double writtenMb() { return procNumber("/proc/self/io", "write_bytes:") / 1e6; }
// What of it the kernel dropped unwritten (cancelled_write_bytes): pages of a file removed
// or cut before their write-back, as a list's work table in the scratch folder is.
inline double droppedMb() { return procNumber("/proc/self/io", "cancelled_write_bytes:") / 1e6; }

// DORVAN_PERF_CTL=fifo: perf's control fifo (perf record --control fifo:FIFO -D -1), so that
// a profile holds only the stretch a benchmark marks with a PerfWindow, not its fill.
class PerfWindow {
 public:
  PerfWindow() { say("enable\n"); }
  ~PerfWindow() { say("disable\n"); }
  PerfWindow(const PerfWindow&) = delete;
  PerfWindow& operator=(const PerfWindow&) = delete;

 private:
  static void say(const char* what) {
    const char* fifo = std::getenv("DORVAN_PERF_CTL");
    if (!fifo || !*fifo) return;
    if (std::FILE* f = std::fopen(fifo, "w")) {
      std::fputs(what, f);
      std::fclose(f);
    }
  }
};

// Resident memory in MB.
inline double rssMb() { return procNumber("/proc/self/status", "VmRSS:") / 1024.0; }

// Once per process: an offscreen application, the installed tables, and a scratch folder
// <temp>/<name>/ whose "pdf/" subfolder receives the PDF printer's files. Returns the folder.
inline std::string setUpHeadless(const std::string& name) {
  static std::string dir;
  if (!dir.empty()) return dir;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  kerno::INSTALL();
  dir = std::filesystem::temp_directory_path().string() + "/" + name + "/";
  std::filesystem::create_directories(dir);
  platform::print::setPdfFolder(dir + "pdf/");
  return dir;
}

// A table of meal rows in a fresh temp folder (NAME "Name 000001"..., AMOUNT N10.2 the row
// times 1.5, PAID every third), made once per process; its path. The folder goes with the
// process: at a million rows each run would leave 32 MB behind.
inline std::string mealsTable(int records) {
  static const testutil::TempDir folder;
  static std::string path = [records] {
    using platform::Value;
    namespace db = platform::db;
    std::string file = folder / "meals.dbf";
    db::DBCREATE(file, Value::array({Value::array({"NAME", "C", 20, 0}), Value::array({"AMOUNT", "N", 10, 2}),
                                     Value::array({"PAID", "L", 1, 0})}));
    db::DBUSEAREA(true, std::nullopt, file, "", false);
    char text[32];
    for (int i = 1; i <= records; ++i) {
      db::DBAPPEND();
      std::snprintf(text, sizeof text, "Name %06d", i);
      db::fieldPutByName("NAME", Value(text));
      db::fieldPutByName("AMOUNT", Value(i * 1.5));
      db::fieldPutByName("PAID", Value(i % 3 == 0));
    }
    db::DBCOMMIT();
    db::DBCLOSEAREA();
    return file;
  }();
  return path;
}

// The meals table open shared in a new work area at its middle record, and a shown
// offscreen form of 640 x 480 to put grids in.
inline std::shared_ptr<platform::gui::VygDialog> openMealsAndForm(int records) {
  namespace gui = platform::gui;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gui::harness::ensureApplication();
  platform::db::DBUSEAREA(true, std::nullopt, mealsTable(records), "MEALS", true);
  platform::db::DBGOTO(records / 2);
  auto form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{640, 480});
  form->create();
  gui::harness::showAndActivate(*form);
  return form;
}

}  // namespace bench
