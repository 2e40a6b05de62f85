#pragma once
// Window and process helpers: finding and activating top-level windows, a named mutex
// that tells whether another copy of a program runs, file copy and move, the user name,
// scrolling and pointer confinement. Window handles are numbers, 0 for none.
//
// The window calls act on this program's own windows through the GUI layer. A Linux
// desktop lets a program neither look up nor raise another program's windows: for those
// they answer as Windows does when nothing is found or a call fails (0, false), never with
// a pretended success. The mutex, file, and user-name calls do the real thing.

#include <optional>
#include <string>
#include <string_view>

#include "classlib/sysutil/winapi.h"
#include "platform/core/value.h"

namespace vexa2 {

// ---- Thin window and process calls ------------------------------------------------------
long FINDWINDOWA(std::string_view className, std::string_view title);
long GETFOREGROUNDWINDOW();
long ISICONIC(long window);
long GETLASTACTIVEPOPUP(long window);
long BRINGWINDOWTOTOP(long window);
long SETWINDOWPOS(long window, long insertAfter, long x, long y, long width, long height, long flags);
long SETFOREGROUNDWINDOW(long window);
long GETWINDOWTHREADPROCESSID(long window, long* processId = nullptr);
// A named mutex shared by every process of the user: the handle (0 on failure); when the
// name existed already (another process, or an earlier call in this one, holds it)
// GETLASTERROR() answers 183 afterwards. The mutex lives as long as the process.
long CREATEMUTEXA(long securityAttributes, bool initialOwner, std::string_view name);
// The calling thread's last error code of these calls (0: none).
long GETLASTERROR();

// ---- With logic of their own ------------------------------------------------------------
// Copies one file; with overwrite false an existing target makes it fail.
bool FCOPY(std::string_view source, std::string_view target, bool overwrite = true);
// Moves one file. Mode 1 replaces an existing target; no mode (and any mode but 1, 2, 4)
// refuses an existing target and copies and deletes across file systems; 2 and 4 ask for
// a move at the next restart, which this system has no way to schedule: false.
bool FMOVE(std::string_view source, std::string_view target, std::optional<int> mode = std::nullopt);
// The login name of the user running the program, "" when it cannot be found.
std::string GETUSERNAME();
// The grid repaints the rows itself after a scroll: nothing to do, always 0.
long SCROLLDC(const platform::Value& window, long dx, long dy, const platform::Value& scrollRect = {},
              const platform::Value& clipRect = {});
// Confines the pointer to a rectangle of the window (position and size from its lower
// left corner); without arguments frees it. A desktop session does not let a program
// confine the pointer: confining answers 0 (failed), freeing 1 (the pointer is free).
long CLIPCURSOR(const platform::Value& window = {}, const platform::Value& position = {},
                const platform::Value& size = {});
// Finds a top-level window by class name (text) or takes a handle (number), and with
// activate brings its last active pop-up to the foreground.
bool FINDAPPLICATION(const platform::Value& classOrHandle, std::string_view title = {}, bool activate = true);
// True when the named mutex existed already: another copy of the program runs.
bool ISAPPRUNNING(std::string_view name);
void DIALOGTOTOP(const platform::Value& dialog);

}  // namespace vexa2
