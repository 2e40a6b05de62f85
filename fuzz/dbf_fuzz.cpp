// libFuzzer target of the DBF and DBT readers: the input is a table and its memo file
// (the first four bytes give the table's length); the reader opens them and reads every
// field of every record. A damaged input must fail with RuntimeError, never crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzenv.h"
#include "platform/core/error.h"
#include "platform/db/dbf.h"

namespace {

const std::string& scratch() { return fuzzenv::scratchFolder("dbf-fuzz"); }

void put(const std::string& path, const std::uint8_t* data, std::size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzenv::pinTheDay();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::size_t dbfLen = (data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::size_t>(data[3]) << 24) % (size - 3);
  const std::uint8_t* rest = data + 4;
  std::size_t restLen = size - 4;
  if (dbfLen > restLen) dbfLen = restLen;
  put(scratch() + "t.dbf", rest, dbfLen);
  put(scratch() + "t.dbt", rest + dbfLen, restLen - dbfLen);
  try {
    auto f = platform::db::DbfFile::open(scratch() + "t.dbf");
    std::uint32_t n = f->readCount();
    std::string rec(static_cast<std::size_t>(f->recordLen()), ' ');
    for (std::uint32_t r = 1; r <= n && r <= 4096; ++r) {
      f->readRecord(r, rec.data());
      for (std::size_t i = 0; i < f->fields().size(); ++i) {
        try {
          f->getField(rec.data(), static_cast<int>(i));
        } catch (const platform::RuntimeError&) {
        }
      }
    }
  } catch (const platform::RuntimeError&) {
  }
  return 0;
}
