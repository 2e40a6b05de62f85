#pragma once
// A table's fields found by name: every field's position by a hash of its name (open
// addressing, 0: empty), made once for an open (its stamp), so that a name is found with
// one hash and about one compare.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf.h"

namespace platform::db {

bool sameName(std::string_view a, std::string_view b);  // (workspace.h)

class FieldSlots {
 public:
  // The 1-based position of the field named `name` (case aside, blanks around it trimmed
  // by the caller) among fs, the fields of the open of `stamp`; 0 where none is so named.
  // Two fields of one name: the first one answers.
  // Inline, as the name's look-up was inline in the area's own.
  int find(const std::vector<FieldInfo>& fs, std::string_view name, std::uint64_t stamp) {
    if (stamp_ != stamp || slots_.empty()) {
      // Made once per open: at least four slots a field keep the probe runs short.
      std::size_t size = 16;
      while (size < fs.size() * 4) size *= 2;
      slots_.assign(size, 0);
      for (std::size_t i = 0; i < fs.size() && i + 1 <= 0xFFFF; ++i) {
        std::size_t s = nameHash(fs[i].name) & (size - 1);
        while (slots_[s] != 0) s = (s + 1) & (size - 1);
        slots_[s] = static_cast<std::uint16_t>(i + 1);
      }
      stamp_ = stamp;
    }
    const std::size_t mask = slots_.size() - 1;
    // Two fields of one name: the first one answers, as it was put in first.
    for (std::size_t s = nameHash(name) & mask; slots_[s] != 0; s = (s + 1) & mask) {
      const std::string& have = fs[slots_[s] - 1].name;
      if (have == name || sameName(have, name)) return slots_[s];
    }
    return 0;
  }

 private:
  // A field name's hash without regard to case (names are stored in upper case).
  static std::size_t nameHash(std::string_view name) {
    std::size_t h = name.size();
    for (char c : name) h = h * 31 + static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return h;
  }

  std::vector<std::uint16_t> slots_;
  std::uint64_t stamp_ = 0;
};

}  // namespace platform::db
