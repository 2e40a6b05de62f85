#pragma once
// One NTX index file: a B-tree of fixed-size keys with record numbers, in the classic
// layout (1024-byte header with the key text from offset 22, 1024-byte pages whose first
// two bytes hold the page's key count). Keys are raw byte strings of keySize bytes,
// compared bytewise (see encodeKey); entries with equal keys are ordered by record number.
// Several processes share the file: pages are read under a shared lock and changed under
// an exclusive lock of the file's lock byte, and a changed update counter in the header
// makes every other opener drop its cached pages.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {

struct NtxHeaderInfo {
  std::string keyText;    // as given at creation
  std::string forText;    // FOR condition text, "" when none
  std::string orderName;  // the tag name ("" for plain NTX files)
  int keySize = 0;
  int keyDecimals = 0;
  bool unique = false;
  bool descending = false;
};

struct NtxEntry {
  std::string key;  // keySize bytes
  std::uint32_t recno = 0;
};

class NtxFile {
 public:
  virtual ~NtxFile() = default;

  // Builds a fresh file (replacing an existing one) from the given entries, in any order.
  // Throws RuntimeError naming the file when it cannot be written.
  static std::unique_ptr<NtxFile> create(const std::string& path, const NtxHeaderInfo& info,
                                         std::vector<NtxEntry> entries);
  // Opens an existing file. Throws RuntimeError naming the file and what is wrong when the
  // header or a page is damaged.
  static std::unique_ptr<NtxFile> open(const std::string& path);

  virtual const NtxHeaderInfo& info() const = 0;
  virtual const std::string& path() const = 0;

  // Key maintenance. insert of an existing (key, recno) pair and remove of a missing one
  // do nothing.
  virtual void insert(const NtxEntry& e) = 0;
  virtual void remove(const NtxEntry& e) = 0;
  // Removes every entry (an empty index: header plus one page with count 0).
  virtual void clear() = 0;

  // Navigation by entry. Each returns nullopt past the respective end.
  virtual std::optional<NtxEntry> first() = 0;
  virtual std::optional<NtxEntry> last() = 0;
  virtual std::optional<NtxEntry> next(const NtxEntry& from) = 0;
  virtual std::optional<NtxEntry> prev(const NtxEntry& from) = 0;
  // The first entry whose key, compared over the length of `key` (a shorter search key
  // is a prefix), is >= key (<= for a descending order's reversed walk is the caller's).
  virtual std::optional<NtxEntry> seek(std::string_view key) = 0;
  // The last entry whose key compared over the length of `key` is <= key.
  virtual std::optional<NtxEntry> seekLast(std::string_view key) = 0;

  // Number of entries and the 1-based position of an entry (0 when absent).
  virtual std::uint32_t count() = 0;
  virtual std::uint32_t position(const NtxEntry& e) = 0;
  // The entry at a 1-based position.
  virtual std::optional<NtxEntry> atPosition(std::uint32_t pos) = 0;

  // Writes pending changes and the header to disk.
  virtual void flush(bool sync) = 0;
};

// The key bytes of a value for an index of keySize bytes: texts as CP852 bytes cut or
// blank-padded to keySize; numbers as fixed-width text that sorts numerically, negatives
// below positives; dates as "yyyymmdd" (the empty date as blanks); logicals "T"/"F".
std::string encodeKey(const Value& v, int keySize, int keyDecimals);
// The key size and decimals an index gets from the key's value on a blank record.
void keyShape(const Value& v, int& keySize, int& keyDecimals);

}  // namespace platform::db
