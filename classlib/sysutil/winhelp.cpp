#include "classlib/sysutil/winhelp.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/object.h"
#include "platform/sys/files.h"

namespace vexa2 {

namespace {
constexpr long kAlreadyExists = 183;
thread_local long t_lastError = 0;

std::mutex g_mutexes;
std::map<std::string, int>& ownMutexes() {
  static std::map<std::string, int> m;
  return m;
}

// Lock files of the named mutexes live in the user's runtime directory, shared by all of
// the user's processes and private to the user.
std::string mutexFile(std::string_view name) {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = run && *run ? std::string(run) : "/tmp";
  std::string safe;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-' || c == '_';
    safe.push_back(ok ? c : '_');
  }
  return dir + "/dorvanw-mutex-" + std::to_string(::getuid()) + "-" + safe + ".lock";
}
}  // namespace

long FINDWINDOWA(std::string_view, std::string_view) { return 0; }
long GETFOREGROUNDWINDOW() { return 0; }
long ISICONIC(long) { return 0; }
long GETLASTACTIVEPOPUP(long window) { return window; }
long BRINGWINDOWTOTOP(long) { return 0; }
long SETWINDOWPOS(long, long, long, long, long, long, long) { return 0; }
long SETFOREGROUNDWINDOW(long) { return 0; }
long GETWINDOWTHREADPROCESSID(long, long* processId) {
  if (processId) *processId = 0;
  return 0;
}

long CREATEMUTEXA(long, bool, std::string_view name) {
  std::lock_guard lock(g_mutexes);
  std::string key(name);
  auto it = ownMutexes().find(key);
  if (it != ownMutexes().end()) {
    t_lastError = kAlreadyExists;
    return it->second;
  }
  std::string file = mutexFile(name);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    t_lastError = platform::sys::osCodeFromErrno(errno);
    return 0;
  }
  // The lock is held for the life of the process; the system drops it when the process
  // ends, however it ends, so a crashed copy never blocks the next start.
  bool exists = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ownMutexes()[key] = fd;
  t_lastError = exists ? kAlreadyExists : 0;
  return fd;
}

long GETLASTERROR() { return t_lastError; }

bool FCOPY(std::string_view source, std::string_view target, bool overwrite) {
  bool ok = platform::sys::copyFile(source, target, !overwrite);
  t_lastError = ok ? 0 : platform::sys::FERROR();
  return ok;
}

bool FMOVE(std::string_view source, std::string_view target, std::optional<int> mode) {
  int flags = !mode ? 2 : *mode == 2 ? 4 : *mode;
  if (flags != 1 && flags != 2 && flags != 4) flags = 2;
  if (flags == 4) {
    t_lastError = 50;  // not supported
    return false;
  }
  if (!platform::sys::FILE(source)) {
    t_lastError = 2;
    return false;
  }
  if (flags == 2 && platform::sys::FILE(target)) {
    t_lastError = kAlreadyExists;
    return false;
  }
  if (platform::sys::FRENAME(source, target) == 0) {
    t_lastError = 0;
    return true;
  }
  // Another file system: copy, then delete the source once the copy is complete.
  if (flags == 2 && platform::sys::copyFile(source, target, true)) {
    if (platform::sys::FERASE(source) == 0) {
      t_lastError = 0;
      return true;
    }
  }
  t_lastError = platform::sys::FERROR();
  return false;
}

std::string GETUSERNAME() {
  if (passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

long SCROLLDC(const platform::Value&, long, long, const platform::Value&, const platform::Value&) { return 0; }

long CLIPCURSOR(const platform::Value& window, const platform::Value& position, const platform::Value& size) {
  if (window.isObject() && position.isArray() && size.isArray()) return 0;
  return 1;
}

bool FINDAPPLICATION(const platform::Value& classOrHandle, std::string_view title, bool activate) {
  long window = 0;
  if (classOrHandle.isText()) window = FINDWINDOWA(classOrHandle.text(), title);
  else if (classOrHandle.isNumber()) window = static_cast<long>(classOrHandle.num());
  if (window == 0) return false;
  long foreground = GETWINDOWTHREADPROCESSID(GETFOREGROUNDWINDOW());
  long own = GETWINDOWTHREADPROCESSID(window);
  if (activate && (foreground != own || ISICONIC(window) != 0)) {
    long popup = GETLASTACTIVEPOPUP(window);
    if (ISICONIC(popup) != 0) APISHOWWINDOW(popup, 9);
    BRINGWINDOWTOTOP(popup);
    SETFOREGROUNDWINDOW(popup);
  }
  return true;
}

bool ISAPPRUNNING(std::string_view name) {
  CREATEMUTEXA(0, true, name);
  return GETLASTERROR() == kAlreadyExists;
}

void DIALOGTOTOP(const platform::Value& dialog) {
  if (!dialog.isObject() || !dialog.object() || !dialog.object()->hasMethod("getHWnd")) return;
  long window = static_cast<long>(dialog.object()->send("getHWnd").numOr(0));
  BRINGWINDOWTOTOP(window);
  SETFOREGROUNDWINDOW(window);
}

}  // namespace vexa2
