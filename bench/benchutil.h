#pragma once
// What the benchmarks of whole tasks measure besides time (wall-clock seconds between two
// points, the process's resident memory), and the headless set-up of the list benchmarks.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "proclib/table/install.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Resident memory in MB.
inline double rssMb() {
  std::ifstream s("/proc/self/status");
  std::string line;
  while (std::getline(s, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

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

}  // namespace bench
