#include "classlib/sysutil/winhelp.h"

#include <unistd.h>

#include <vector>

#include "platform/core/object.h"
#include "platform/sys/winapi.h"

namespace vexa2 {

namespace win = platform::sys::win;

namespace {
long call(std::string_view function, std::vector<platform::Value> args) {
  return callSystemNumber("USER32", function, std::move(args));
}
// The thread that made every window of this program: the GUI thread.
constexpr long kGuiThread = 1;
}  // namespace

// Other programs' windows cannot be looked up from here: none is found.
long FINDWINDOWA(std::string_view, std::string_view) { return 0; }
long GETFOREGROUNDWINDOW() { return call("GetForegroundWindow", {}); }
// No window of ours is ever minimised by the program itself.
long ISICONIC(long) { return 0; }
long GETLASTACTIVEPOPUP(long window) { return window; }
long BRINGWINDOWTOTOP(long window) { return call("BringWindowToTop", {platform::Value(window)}); }
long SETWINDOWPOS(long, long, long, long, long, long, long) { return 0; }
long SETFOREGROUNDWINDOW(long window) { return call("SetForegroundWindow", {platform::Value(window)}); }
// Handle 0 is ruled out before IsWindow is asked. For a window that is not ours both the result
// and *processId become 0, so the caller's variable is overwritten either way.
long GETWINDOWTHREADPROCESSID(long window, long* processId) {
  bool ours = window != 0 && call("IsWindow", {platform::Value(window)}) != 0;
  if (processId) *processId = ours ? static_cast<long>(::getpid()) : 0;
  return ours ? kGuiThread : 0;
}

long CREATEMUTEXA(long, bool, std::string_view name) { return static_cast<long>(win::CreateMutexA(name)); }

long GETLASTERROR() { return static_cast<long>(win::GetLastError()); }

bool FCOPY(std::string_view source, std::string_view target, bool overwrite) {
  // The platform call takes "fail if the target exists", the opposite of overwrite, hence the
  // negation.
  return win::CopyFileA(source, target, !overwrite);
}

bool FMOVE(std::string_view source, std::string_view target, std::optional<int> mode) {
  // No mode gives 2, but an explicit 2 becomes 4; 1 and 4 pass unchanged, and others, such as 0 or
  // 3, fall back to 2.
  int flags = !mode ? 2 : *mode == 2 ? 4 : *mode;
  if (flags != 1 && flags != 2 && flags != 4) flags = 2;
  return win::MoveFileExA(source, target, static_cast<std::uint32_t>(flags));
}

std::string GETUSERNAME() { return win::GetUserNameA(); }

long SCROLLDC(const platform::Value&, long, long, const platform::Value&, const platform::Value&) { return 0; }

long CLIPCURSOR(const platform::Value& window, const platform::Value& position, const platform::Value& size) {
  if (window.isObject() && position.isArray() && size.isArray()) return 0;
  return 1;
}

bool FINDAPPLICATION(const platform::Value& classOrHandle, std::string_view title, bool activate) {
  long window = 0;
  // A class name always ends in false, as the lookup answers 0; only a nonzero number gets
  // further.
  if (classOrHandle.isText()) window = FINDWINDOWA(classOrHandle.text(), title);
  else if (classOrHandle.isNumber()) window = static_cast<long>(classOrHandle.num());
  if (window == 0) return false;
  long foreground = GETWINDOWTHREADPROCESSID(GETFOREGROUNDWINDOW());
  long own = GETWINDOWTHREADPROCESSID(window);
  // Threads are compared, not handles: with one of our windows already in front both sides are 1,
  // and nothing is raised.
  if (activate && (foreground != own || ISICONIC(window) != 0)) {
    long popup = GETLASTACTIVEPOPUP(window);
    if (ISICONIC(popup) != 0) APISHOWWINDOW(popup, 9);
    BRINGWINDOWTOTOP(popup);
    SETFOREGROUNDWINDOW(popup);
  }
  return true;
}

bool ISAPPRUNNING(std::string_view name) {
  // The error code must be read straight after this call, since it alone tells an existing name
  // from a new one.
  CREATEMUTEXA(0, true, name);
  return GETLASTERROR() == static_cast<long>(win::ERROR_ALREADY_EXISTS);
}

void DIALOGTOTOP(const platform::Value& dialog) {
  if (!dialog.isObject() || !dialog.object() || !dialog.object()->hasMethod("getHWnd")) return;
  long window = static_cast<long>(dialog.object()->send("getHWnd").numOr(0));
  BRINGWINDOWTOTOP(window);
  SETFOREGROUNDWINDOW(window);
}

}  // namespace vexa2
