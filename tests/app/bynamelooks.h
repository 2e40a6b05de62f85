#pragma once
// The looks at a file's status by its name (stat, lstat, access) that the program makes
// outside the file layer, below a folder the test names: the file layer resolves every name
// below a held folder beneath it (platform/sys/heldfolder.h), so a look by the whole name is
// one that a swapped folder's name leads elsewhere, though it opens, reads or writes nothing
// there for a watch of the folder to see.

#include <string>

namespace apptest {

class ByNameLooks {
 public:
  // Watches the looks below `under` (a path ending in "/") while this lives.
  explicit ByNameLooks(std::string under);
  ~ByNameLooks();
  ByNameLooks(const ByNameLooks&) = delete;
  ByNameLooks& operator=(const ByNameLooks&) = delete;
  // "" when none was made, else the first few, as "<call> <path>".
  std::string seen() const;
};

}  // namespace apptest
