#pragma once
// Helpers of the table engine tests: a scratch data directory, byte access to files, a
// handler that takes the default answer and records what it saw, and fixtures of tables
// written byte by byte as other DBF tools write them.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/testdir.h"

namespace dbtest {

using TempDir = testutil::TempDir;

inline std::uint32_t le32(const std::string& b, std::size_t at) {
  auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}
inline std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Installs a handler that answers every error with the default and keeps the last one.
class DefaultAnswers {
 public:
  DefaultAnswers()
      : scope_([this](platform::ErrorObject& e) {
          last = e;
          ++count;
          return platform::Value(false);
        }) {}
  platform::ErrorObject last;
  int count = 0;

 private:
  platform::ErrorScope scope_;
};

// A field descriptor for hand-built fixtures.
struct RawField {
  std::string name;
  char type;
  int len;
  int dec;
};

// A DBF header and records as a DBF tool writes them: terminator plus optional extra
// bytes, and the end byte optional.
inline std::string rawTable(unsigned char version, const std::vector<RawField>& fields,
                            const std::vector<std::string>& records, std::string afterTerminator = {},
                            bool endByte = true) {
  int recLen = 1;
  for (const auto& f : fields) recLen += f.len + (f.type == 'C' ? f.dec * 256 : 0);
  std::size_t headerLen = 32 + 32 * fields.size() + 1 + afterTerminator.size();
  std::string h(32, '\0');
  h[0] = static_cast<char>(version);
  h[1] = 99;
  h[2] = 7;
  h[3] = 15;
  std::uint32_t n = static_cast<std::uint32_t>(records.size());
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  h[8] = static_cast<char>(headerLen & 0xFF);
  h[9] = static_cast<char>(headerLen >> 8);
  h[10] = static_cast<char>(recLen & 0xFF);
  h[11] = static_cast<char>(recLen >> 8);
  for (const auto& f : fields) {
    std::string d(32, '\0');
    d.replace(0, f.name.size(), f.name);
    d[11] = f.type;
    d[16] = static_cast<char>(f.len & 0xFF);
    d[17] = static_cast<char>(f.dec);
    h += d;
  }
  h += '\x0D';
  h += afterTerminator;
  for (const auto& r : records) h += r;
  if (endByte) h += '\x1A';
  return h;
}

}  // namespace dbtest
