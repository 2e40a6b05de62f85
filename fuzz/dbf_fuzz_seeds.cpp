// Writes a few sound tables with their memo files into a folder, as the starting corpus of
// dbf_fuzz: each file is the table's length (4 bytes, low first), the table and its memo
// file, as the target splits its input.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzzenv.h"
#include "platform/core/error.h"
#include "platform/db/dbf.h"

using platform::Date;
using platform::Value;
using platform::db::DbfFile;
using platform::db::FieldSpec;

namespace {

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  // The tables' headers carry the day they were written: the targets' day, so that the
  // seeds are the same bytes whenever they are made.
  fuzzenv::pinTheDay();
  const std::string dir = argv[1];
  struct Seed {
    std::vector<FieldSpec> fields;
    int records;
  };
  const Seed seeds[] = {
      {{{"NEV", 'C', 20, 0}}, 0},
      {{{"NEV", 'C', 12, 0}, {"OSSZEG", 'N', 10, 2}, {"NAP", 'D', 8, 0}, {"FIZETVE", 'L', 1, 0}}, 9},
      {{{"KOD", 'N', 5, 0}, {"MEGJ", 'M', 10, 0}, {"NEV", 'C', 30, 0}}, 6},
      {{{"MEGJ", 'M', 10, 0}, {"NAP", 'D', 8, 0}, {"TOBB", 'M', 10, 0}}, 4},
  };
  int n = 0;
  try {
    for (const auto& s : seeds) {
      const std::string table = dir + "/seed.dbf", memo = dir + "/seed.dbt";
      DbfFile::create(table, s.fields);
      {
        auto f = DbfFile::open(table);
        for (int r = 1; r <= s.records; ++r) {
          std::string rec = f->blankRecord();
          if (r % 4 == 0) rec[0] = '*';  // deleted records among the live ones
          for (std::size_t i = 0; i < s.fields.size(); ++i) {
            Value v;
            switch (s.fields[i].type) {
              case 'C': v = Value("N\u00e9v " + std::to_string(r)); break;
              case 'N': v = Value(r * 1250.5 - 3000); break;
              case 'D': v = r % 3 ? Value(Date::fromYmd(2026, r, 2 * r)) : Value(Date()); break;
              case 'L': v = Value(r % 2 == 1); break;
              // Memos of one block, of several, and empty ones.
              case 'M': v = Value(r % 3 == 2 ? std::string() : std::string(static_cast<std::size_t>(300 * r), 'a' + r)); break;
            }
            if (!f->putField(rec.data(), static_cast<int>(i), v).empty()) {
              std::fprintf(stderr, "field %zu of record %d not written\n", i, r);
              return 1;
            }
          }
          f->writeRecordAndEnd(static_cast<std::uint32_t>(r), rec.data());
        }
        f->writeCount(static_cast<std::uint32_t>(s.records));
      }
      const std::string t = bytesOf(table), m = bytesOf(memo);
      const std::uint32_t len = static_cast<std::uint32_t>(t.size());
      std::ofstream out(dir + "/seed" + std::to_string(n++), std::ios::binary);
      for (int k = 0; k < 4; ++k) out.put(static_cast<char>(len >> (8 * k)));
      out << t << m;
      if (!out.flush()) {
        std::fprintf(stderr, "%s: the seeds cannot be written\n", dir.c_str());
        return 1;
      }
      std::remove(table.c_str());
      std::remove(memo.c_str());
    }
  } catch (const platform::RuntimeError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
