// libFuzzer target: arbitrary bytes as an NTX file. Opening, walking, seeking, counting and
// changing it must either work or throw RuntimeError; never crash, never hang.

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzzenv.h"
#include "platform/core/error.h"
#include "platform/db/ntx.h"

using platform::db::NtxEntry;
using platform::db::NtxFile;

namespace {

void exercise(NtxFile& f) {
  const int ks = f.info().keySize;
  int steps = 0;
  std::optional<NtxEntry> mid;
  for (auto e = f.first(); e && steps < 5000; e = f.next(*e)) {
    if (++steps == 7) mid = e;
  }
  for (auto e = f.last(); e && steps < 10000; e = f.prev(*e)) ++steps;
  const std::uint32_t n = f.count();
  if (mid) f.position(*mid);
  f.atPosition(n / 2 + 1);
  f.seek("1");
  f.seekLast(std::string(static_cast<std::size_t>(ks), 'M'));
  for (std::uint32_t i = 0; i < 40; ++i) f.insert({std::string(1, static_cast<char>('A' + i % 26)), i + 1});
  if (mid) f.remove(*mid);
  for (std::uint32_t i = 0; i < 40; i += 2) f.remove({std::string(1, static_cast<char>('A' + i % 26)), i + 1});
  f.flush(false);
  f.count();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzenv::pinTheDay();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::string path = fuzzenv::scratchFolder("ntx-fuzz") + "t.ntx";
  const bool shared = data[0] & 1;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data + 1, 1, size - 1, out);
  std::fclose(out);
  try {
    auto f = NtxFile::open(path, shared);
    exercise(*f);
  } catch (const platform::RuntimeError&) {
  }
  try {  // a second open of what the changes left behind must hold together as well
    auto f = NtxFile::open(path, shared);
    int steps = 0;
    for (auto e = f->first(); e && steps < 5000; e = f->next(*e)) ++steps;
  } catch (const platform::RuntimeError&) {
  }
  return 0;
}
