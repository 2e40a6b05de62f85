// The backup of a data directory of about 100 MB (Adatbázis / Mentés: the copies under the
// tables' locks, the archive, its read-back check), timed from the call to the archive in
// place. The tables are the builder's, their records repeated with changed numbers up to
// the size (DORVAN_BACKUP_MB, default 100) with other digits, so that the archive
// compresses about as real data do.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/upkeep/backup.h"
#include "appdata.h"
#include "benchutil.h"
#include "platform/core/memvar.h"
#include "platform/gui/harness.h"

namespace {

using platform::Value;

// Grows the table to about `bytes` by repeating its records, each copy with other digits
// (codes, amounts, dates), and sets the header's count.
void grow(const std::string& table, std::uint64_t bytes) {
  std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
  std::string head(32, '\0');
  f.read(head.data(), 32);
  const auto u16 = [&](int at) { return std::uint32_t(std::uint8_t(head[at])) | std::uint32_t(std::uint8_t(head[at + 1])) << 8; };
  const std::uint32_t count = u16(4) | u16(6) << 16, headerLen = u16(8), recordLen = u16(10);
  std::string records(std::size_t(count) * recordLen, '\0');
  f.seekg(headerLen);
  f.read(records.data(), static_cast<std::streamsize>(records.size()));
  std::uint32_t total = count;
  std::string out;
  std::mt19937 rng(count);
  for (std::uint32_t round = 1; std::uint64_t(headerLen) + std::uint64_t(total) * recordLen < bytes; ++round) {
    std::string copy = records;
    for (std::size_t i = 0; i < copy.size(); ++i)
      if (copy[i] >= '0' && copy[i] <= '9') copy[i] = char('0' + rng() % 10);
    out += copy;
    total += count;
  }
  out += '\x1a';
  f.seekp(headerLen + std::streamoff(count) * recordLen);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  for (int k = 0; k < 4; ++k) head[4 + k] = char((total >> (8 * k)) & 0xff);
  f.seekp(0);
  f.write(head.data(), 32);
}

}  // namespace

int main() {
  platform::gui::harness::ensureApplication();
  const char* mbText = std::getenv("DORVAN_BACKUP_MB");
  const std::uint64_t mb = mbText ? std::strtoull(mbText, nullptr, 10) : 100;
  apptest::DataDir d;
  platform::setPub("pub_rendsz", Value("DorvanW"));
  platform::setPub("pub_gulardut", Value(""));
  platform::setPub("pub_direct", Value(false));
  d.site("01", "Fő utca");
  d.group("001", "Napközi", "01");
  for (int i = 1; i <= 400; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "%05d", i);
    d.person(code, "Személy " + std::string(code) + " Kovács", "001");
    d.invoice(code, 1200 + i, 2, i);
    d.payment(code, 1200 + i, i);
  }
  platform::db::DBCLOSEALL();
  // The bulk where a kitchen's data has it: persons, invoices and payments.
  const struct {
    const char* table;
    double share;
  } parts[] = {{"atorzs.dbf", 0.2}, {"szlafej.dbf", 0.5}, {"befizet.dbf", 0.3}};
  for (const auto& p : parts) grow(d.data() + p.table, static_cast<std::uint64_t>(p.share * double(mb) * 1e6));
  std::uint64_t size = 0;
  for (const auto& e : std::filesystem::directory_iterator(d.data()))
    if (e.is_regular_file()) size += e.file_size();
  const std::string ment = d.base() + "ment/";
  std::filesystem::create_directories(ment);
  const auto start = bench::Clock::now();
  const double cpu0 = bench::cpuSeconds();
  const auto made = dorvanw::upkeep::mentesKeszit(ment, "DorvanW_20240101_1200");
  const double wall = bench::seconds(start, bench::Clock::now()), cpu = bench::cpuSeconds() - cpu0;
  if (!made.ok) {
    std::fprintf(stderr, "backup failed: %s\n", made.error.c_str());
    return 1;
  }
  std::printf("data %.1f MB, archive %.1f MB, backup %.2f s wall, %.2f s cpu\n", double(size) / 1e6,
              double(std::filesystem::file_size(made.archive)) / 1e6, wall, cpu);
  return 0;
}
