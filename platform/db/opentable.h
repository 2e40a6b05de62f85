#pragma once
// What tells an area's open table apart, as every duty of the area reads it: the alias it
// goes by, whether it is open shared and whether read-only, this open's serial and the stamp
// of the field lookups made for it. The open sets it, the close clears the alias and gives a
// new stamp; everything else only reads it.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace platform::db {

class OpenTable {
 public:
  const std::string& alias() const { return alias_; }
  bool shared() const { return shared_; }
  bool readOnly() const { return readOnly_; }
  // This open's own number, never given to another open of this process (0: none yet).
  std::uint64_t serial() const { return serial_; }
  // Changes on every open and close.
  std::uint64_t stamp() const { return stamp_; }

  void setAlias(std::string alias) { alias_ = std::move(alias); }
  // The table's file was opened: the open's number is taken.
  void newSerial() {
    static std::atomic<std::uint64_t> opens{0};
    serial_ = ++opens;
  }
  // The open stands: its mode, its alias and the stamp of its field lookups.
  void opened(bool shared, bool readOnly, const std::string& alias, std::uint64_t stamp) {
    shared_ = shared;
    readOnly_ = readOnly;
    alias_ = alias;  // (into the room the last open's alias had)
    stamp_ = stamp;
  }
  void closed(std::uint64_t stamp) {
    alias_.clear();
    stamp_ = stamp;
  }

 private:
  std::string alias_;
  std::uint64_t serial_ = 0;
  bool shared_ = true;
  bool readOnly_ = false;
  std::uint64_t stamp_ = 0;
};

}  // namespace platform::db
