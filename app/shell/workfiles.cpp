#include "app/shell/workfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>

#include "classlib/appsvc/msgbox.h"
#include "platform/sys/checkedio.h"
#include "platform/db/ofdlock.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "proclib/table/progend.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::shell {

namespace {

// Marker files this process holds, by the path they were asked for.
std::map<std::string, int>& heldMarkers() {
  static std::map<std::string, int> held;
  return held;
}

}  // namespace

bool F_KEZELO(const std::string& file, bool close) {
  if (heldMarkers().count(file)) return true;  // this process is the running copy already
  if (!platform::sys::FILE(file)) {
    const int h = platform::sys::FCREATE(platform::path::forCreate(file));
    if (h >= 0) platform::sys::FCLOSE(h);
  }
  const std::string found = platform::path::resolve(file);
  if (!platform::sys::FILE(file)) {
    vexa2::ERRORBOX("Nem tudom a fájlt létrehozni! (" + file + ")");
    kerno::endProgram("Nem tudom a fájlt létrehozni! (" + file + ")");
  }
  const int fd = platform::sys::io::openFd(found, O_RDWR);
  // A marker that cannot be opened for locking does not prove another copy: go on.
  if (fd < 0) return true;
  if (!platform::db::ofdTryLock(fd, 0, 1, true)) {
    ::close(fd);
    return false;
  }
  if (close) {
    ::close(fd);
    return true;
  }
  heldMarkers()[file] = fd;
  return true;
}

void releaseRunningMarker(const std::string& file) {
  auto it = heldMarkers().find(file);
  if (it == heldMarkers().end()) return;
  ::close(it->second);
  heldMarkers().erase(it);
}

void WORK_TOROL() {
  const std::string scratch = platform::sys::GETTEMPPATH();
  if (scratch.empty()) return;
  for (const char* mask : {"Wrk*.*", "Work*.*", "wmun*.*", "*.tmp", "qqq*.*", "box*.*", "xml*.*"})
    kerno::FILTOR(mask, scratch);
}

}  // namespace dorvanw::shell
