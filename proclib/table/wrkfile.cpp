#include "proclib/table/wrkfile.h"

#include <cstdio>

#include "classlib/appsvc/waithundredths.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/numbered.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"

namespace kerno {

namespace detail {

std::string reserveNumbered(const std::string& dir, const std::string& prefix, int digits, int first, int last) {
  const auto n = platform::sys::claimNumberedFile(dir, prefix, digits, ".dbf", first, last);
  if (!n) return {};
  char num[16];
  std::snprintf(num, sizeof num, "%0*d", digits, *n);
  return dir + prefix + num;
}

}  // namespace detail

std::string WRKFIGEN(const std::string& base, const std::optional<std::vector<platform::db::FieldSpec>>& structure,
                     const std::string& directory, int wait) {
  PLATFORM_FRAME("WRKFIGEN");
  std::string dir = directory.empty() ? platform::sys::scratchDirectory() : directory;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  const std::string b = platform::ALLTRIM(base);
  std::string path = detail::reserveNumbered(dir, b, 4, 0, 9999);
  if (path.empty()) {
    HIBAUZ("Nem tudom létrehozni a szükséges munkafile-t! (1)\r" + b + "9999");
    return {};
  }
  if (!structure) return path;
  bool created = false;
  try {
    created = platform::db::DBCREATE(path, *structure);
  } catch (const platform::RuntimeError&) {
    created = false;
  }
  if (wait != 0) {
    PROGRESSBE();
    vexa2::waitHundredths(wait);
    PROGRESSKI();
  }
  if (!created || !platform::sys::FILE(path + ".dbf")) {
    platform::sys::FERASE(path + ".dbf");
    HIBAUZ("Nem tudom létrehozni a szükséges munkafile-t! (2)\r" + path);
    return {};
  }
  return path;
}

int FILTOR(const std::string& mask, const std::string& directory) {
  for (const auto& e : platform::sys::listDirectory(directory + mask))
    if (!e.isDirectory) TORLFUN(directory, e.name);
  return 0;
}

int TORLFUN(const std::string& directory, const std::string& name) {
  platform::sys::FERASE(directory + name);
  return 0;
}

}  // namespace kerno
