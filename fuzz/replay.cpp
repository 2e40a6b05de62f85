// A plain main for a fuzz target, built with any compiler and no fuzzing engine: feeds the
// target every file of the folders (or the files) given, in name order, once each, as
// libFuzzer does with a corpus it is asked to run. An input that crashes ends the run, so
// that the seeds and the kept crash inputs of a target are replayed by the test suite and a
// target that no longer compiles fails the build. Files whose names start with a dot are
// skipped (the placeholder of an empty folder).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// The target's set-up before its first input, where it has one (as libFuzzer calls it).
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder-or-file...\n", argv[0]);
    return 2;
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path p = argv[i];
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) {
      inputs.push_back(p);
      continue;
    }
    if (!fs::is_directory(p, ec)) {
      // A folder named wrong would replay nothing and pass.
      std::fprintf(stderr, "%s: no such folder or file\n", argv[i]);
      return 2;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(p))
      if (e.is_regular_file() && e.path().filename().string().front() != '.') files.push_back(e.path());
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  // Seeds that were never written would pass as well.
  if (inputs.empty()) {
    std::fprintf(stderr, "no input to replay\n");
    return 1;
  }
  for (const auto& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", p.c_str());
      return 2;
    }
    // An allocation of the input's size, as libFuzzer gives, so that a read past its end is
    // past the allocation (for ASan to report, where the driver is built with it).
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    // Named before it runs: a crash ends the process before anything else could be said.
    std::fprintf(stderr, "%s (%zu bytes)\n", p.c_str(), data.size());
    std::fflush(stderr);
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
