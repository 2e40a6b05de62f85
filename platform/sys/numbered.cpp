#include "platform/sys/numbered.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"

namespace platform::sys {

std::optional<int> claimNumberedFile(std::string_view dir, std::string_view prefix, int digits,
                                     std::string_view ext, int first, int last, std::string* created) {
  setFError(0);
  for (int n = first; n <= last; ++n) {
    char num[16];
    std::snprintf(num, sizeof num, "%0*d", digits, n);
    const std::string name = std::string(dir) + std::string(prefix) + num + std::string(ext);
    // Another case of the same name counts as taken: lookups ignore case.
    if (FILE(name)) continue;
    const std::string target = path::forCreate(name);  // lower-case name
    // Through the checked layer: a link in the name's place is not followed, and a test's
    // fault reaches the claim as any other create.
    int fd = -1;
    const int err = io::createFile(target, O_CREAT | O_EXCL | O_WRONLY, 0666, fd);
    if (err == 0) {
      ::close(fd);
      if (created) *created = target;
      return n;
    }
    if (err != EEXIST) {
      setFError(osCodeFromErrno(err));
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace platform::sys
