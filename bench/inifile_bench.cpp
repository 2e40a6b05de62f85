// A settings file of 25,000 keys and 20,000 other lines (comments, stray lines): read,
// searched, changed and written back whole by the class library's settings file, and
// loaded and asked for every key by the platform's store. Every step is linear in the
// file: a fraction of a second for each.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "classlib/sysutil/inifile.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"

namespace {

using platform::Value;
constexpr int kKeys = 25000;

// The file, written once per process into a fresh temp folder; its path.
const std::string& bigIni() {
  static const std::string path = [] {
    std::string text = "; many\r\n[Data]\r\ndbf=adat/\r\n[Big]\r\n";
    for (int i = 0; i < kKeys; ++i) {
      text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
      if (i % 5 < 4) text += (i % 2 ? "; comment " : "stray ") + std::to_string(i) + "\r\n";
    }
    const auto dir = std::filesystem::temp_directory_path() / "dorvan-ini-bench";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "big.ini").string();
    platform::sys::writeFile(file, text);
    return file;
  }();
  return path;
}

void BM_ClassLibraryIniFileReadSearchChangeWrite(benchmark::State& state) {
  const std::string& file = bigIni();
  const std::string copy = file + ".out";
  for (auto _ : state) {
    vexa2::kvInifile ini;
    long lines = 0;
    ini.Init(file, &lines, false);
    benchmark::DoNotOptimize(ini.GetEntry("big", "KEY24999"));
    benchmark::DoNotOptimize(ini.GetSection("Big").size());
    ini.SetEntry("Big", Value("Key25000"), Value("new"));
    ini.SetDefault("Data", Value("ntx"), Value("adat/"));
    long written = 0;
    ini.Write(copy, &written);
    if (written <= 0) state.SkipWithError("not written");
  }
}
BENCHMARK(BM_ClassLibraryIniFileReadSearchChangeWrite)->Unit(benchmark::kMillisecond);

void BM_PlatformIniFileLoadAndAskEveryKey(benchmark::State& state) {
  const std::string& file = bigIni();
  for (auto _ : state) {
    platform::sys::IniFile ini;
    ini.load(file);
    int found = 0;
    for (int i = 0; i < kKeys; ++i) found += ini.value("big", "KEY" + std::to_string(i)) == std::to_string(i);
    if (found != kKeys) state.SkipWithError("a key not found");
  }
}
BENCHMARK(BM_PlatformIniFileLoadAndAskEveryKey)->Unit(benchmark::kMillisecond);

}  // namespace
