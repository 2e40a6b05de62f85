/*
 * Makes numbered work tables and erases files by mask. WRKFIGEN first claims a free name on disk
 * through reserveNumbered, then has DBCREATE build the table under that same name. If either step
 * fails, it shows an error box and returns an empty string, so callers test the result for
 * emptiness. FILTOR passes each matching file, but no directory, to TORLFUN.
 */
#include "proclib/table/wrkfile.h"

#include <cstdio>
#include <optional>

#include "classlib/appsvc/waithundredths.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/numbered.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/syssvc/error_sys.h"

namespace kerno {

namespace detail {

std::string reserveNumbered(const std::string& dir, const std::string& prefix, int digits, int first, int last) {
  const auto n = platform::sys::claimNumberedFile(dir, prefix, digits, ".dbf", first, last);
  if (!n) return {};
  char num[16];
  // The width comes from digits: with 4, number 7 gives "0007". The buffer holds 15 characters,
  // and digits must stay within that or the name returned would differ from the one claimed.
  std::snprintf(num, sizeof num, "%0*d", digits, *n);
  return dir + prefix + num;
}

}  // namespace detail

namespace {

// The lines after the box's own of a work file that was not made: the file, the cause, that
// nothing was made, what to do; "" where no failure of a file stopped it.
std::string notMade(std::optional<FileFailure> f) {
  if (!f) return {};
  f->work = "A munkafájl nem készült el, az adatokon nem változott semmi.";
  return "\r" + failureForUser(*f);
}

}  // namespace

std::string WRKFIGEN(const std::string& base, const std::optional<std::vector<platform::db::FieldSpec>>& structure,
                     const std::string& directory, int wait) {
  PLATFORM_FRAME("WRKFIGEN");
  std::string dir = directory.empty() ? platform::sys::scratchDirectory() : directory;
  // An empty directory stays empty; adding a slash would turn it into the root.
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  const std::string b = platform::ALLTRIM(base);
  std::string path = detail::reserveNumbered(dir, b, 4, 0, 9999);
  if (path.empty()) {
    // Every name taken, or the folder refused the file.
    FileFailure f = fileFailure({}, dir, platform::sys::FERROR(), {}, {});
    // No system error code means the claim failed because the numbers ran out, not because the
    // folder refused.
    if (f.osCode == 0) {
      f.cause = "a mappában mind a 10 000 " + b + " munkafájl-név foglalt";
      f.todo = "törölje a mappából a régi, egy program által sem használt " + b + "*.dbf munkafájlokat, majd";
    }
    HIBAUZ("Nem tudom létrehozni a szükséges munkafile-t! (1)\r" + b + "9999" + notMade(f));
    return {};
  }
  // Without a structure the wait is skipped too.
  if (!structure) return path;
  bool created = false;
  std::optional<FileFailure> failed;
  try {
    created = platform::db::DBCREATE(path, *structure);
  } catch (const platform::RuntimeError& e) {
    created = false;
    failed = fileFailureOf(e.error());
  }
  if (wait != 0) {
    PROGRESSBE();
    vexa2::waitHundredths(wait);
    PROGRESSKI();
  }
  if (!created || !platform::sys::FILE(path + ".dbf")) {
    // Erasing the claimed file frees its number for a later call.
    platform::sys::FERASE(path + ".dbf");
    HIBAUZ("Nem tudom létrehozni a szükséges munkafile-t! (2)\r" + path + notMade(failed));
    return {};
  }
  return path;
}

int FILTOR(const std::string& mask, const std::string& directory) {
  // Mask and directory are joined as they stand, so the directory must bring its own trailing
  // separator: "tmp" with "*.dbf" would search for "tmp*.dbf".
  for (const auto& e : platform::sys::listDirectory(directory + mask))
    if (!e.isDirectory) TORLFUN(directory, e.name);
  return 0;
}

int TORLFUN(const std::string& directory, const std::string& name) {
  platform::sys::FERASE(directory + name);
  return 0;
}

}  // namespace kerno
