// Writes a few sound NTX files into a folder, as the starting corpus of ntx_fuzz (each
// file prefixed with the target's mode byte).

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/db/ntx.h"

using platform::db::NtxEntry;
using platform::db::NtxFile;
using platform::db::NtxHeaderInfo;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  struct Seed {
    int keySize;
    int entries;
    bool incremental;
  };
  // Besides the plain cases these take in an index with no entries, and key sizes up to 256 with
  // too few entries to need many.
  const Seed seeds[] = {{1, 0, false}, {4, 30, false}, {10, 200, true}, {200, 25, false}, {256, 12, true}, {8, 500, true}};
  int n = 0;
  for (const auto& s : seeds) {
    NtxHeaderInfo info;
    info.keyText = "UPPER(NEV)";
    info.keySize = s.keySize;
    info.forText = n % 2 ? "!DELETED()" : "";
    std::vector<NtxEntry> es;
    // 7919 and 1000 share no factor, so the keys repeat only after 1000 entries, and they come out
    // of order: "0", "919", "838".
    for (int i = 0; i < s.entries; ++i) es.push_back({std::to_string((i * 7919) % 1000), static_cast<std::uint32_t>(i + 1)});
    const std::string tmp = dir + "/seed.tmp";
    {
      auto f = NtxFile::create(tmp, info, s.incremental ? std::vector<NtxEntry>{} : es, false);
      if (s.incremental) {
        for (const auto& e : es) f->insert(e);
        // Removing entries 0, 3, 6 and so on after the inserts leaves a tree shaped by deletion:
        // of 200 entries 67 go and 133 stay.
        for (int i = 0; i < s.entries; i += 3) f->remove(es[static_cast<std::size_t>(i)]);
      }
    }
    std::ifstream in(tmp, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The target takes bit 0 of the first byte as its shared flag, so the same index is written
    // once for each way of opening.
    for (char mode : {'\0', '\1'}) {
      std::ofstream out(dir + "/seed" + std::to_string(n++), std::ios::binary);
      out.put(mode);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::remove(tmp.c_str());
  }
  return 0;
}
