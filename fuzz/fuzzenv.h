// What the fuzz targets set up before their first input (and the seeds that write tables,
// the day): the program's clock on one day, and a scratch folder of the target's own that
// goes when the process ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/time/date.h"
#include "platform/time/dates.h"

namespace fuzzenv {

// The day the targets run on, whatever the machine's: what they write (a table's last
// update, a register row's day) and so what an input does is the same on any day, and a
// crash found on one day is the same crash on the next.
inline platform::Date theDay() { return platform::Date::fromYmd(2026, 5, 15); }
inline void pinTheDay() { platform::setClock(theDay(), 12 * 3600); }

// A fresh folder under the temporary folder ($TMPDIR), named after the target, ending in
// "/"; made once per process (the name of the first call holds) and removed with what is
// in it when the process ends normally (a crashed run leaves it for a look). A target
// without its folder cannot run: the process aborts.
inline const std::string& scratchFolder(const char* target) {
  static const std::string dir = [target] {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(target) + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    return tmpl + "/";
  }();
  // Registered after the folder's name is made, so that it runs before the name goes.
  static const bool removedAtExit = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }) == 0;
  (void)removedAtExit;
  return dir;
}

}  // namespace fuzzenv
