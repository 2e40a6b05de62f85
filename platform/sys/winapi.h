#pragma once
// Stand-ins for the Windows functions the system calls that need no window system, each
// doing the nearest honest thing on Linux. Where Linux has nothing to offer (drive letters
// beyond the drive map, network drive dialogs, reboot, MCI playback) the function says
// so by its result: it never reports work it did not do. Functions set the calling
// thread's last error (GetLastError) as their originals do.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sys::win {

std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

inline constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr std::uint32_t ERROR_NOT_SUPPORTED = 50;
inline constexpr std::uint32_t ERROR_NOT_CONNECTED = 2250;

// ---- Names and folders --------------------------------------------------------------
// Host name cut to 15 characters.
std::string GetComputerNameA();
// The effective user's login name.
std::string GetUserNameA();
// "Windows directory" = the per-user configuration folder, "system directory" = the
// system-wide one; both with a trailing "/".
std::string GetWindowsDirectoryA();
std::string GetSystemDirectoryA();
std::string GetCurrentDirectoryA();
bool SetCurrentDirectoryA(std::string_view dir);
// The private scratch folder (trailing "/").
std::string GetTempPathA();
// Creates a unique empty file "<prefix 3 chars><hex>.tmp" in dir (unique = 0) and returns
// its path; with unique != 0 only forms the name from it. "" on failure.
std::string GetTempFileNameA(std::string_view dir, std::string_view prefix, unsigned unique = 0);
bool CreateDirectoryA(std::string_view dir);
std::string ExpandEnvironmentStringsA(std::string_view text);
// Special folders by CSIDL number (desktop, documents, application data, ...) from the
// XDG user directories; "" for one Linux has no counterpart of.
std::string SHGetSpecialFolderPathW(int csidl);

// ---- Files --------------------------------------------------------------------------
// Copy with the write time kept.
bool CopyFileA(std::string_view from, std::string_view to, bool failIfExists);
// Flags: 1 replace an existing target, 2 copy and delete across file systems, 4 delay
// until reboot (no such thing here: refused with ERROR_NOT_SUPPORTED).
bool MoveFileExA(std::string_view from, std::string_view to, std::uint32_t flags);

// ---- Program and modules ------------------------------------------------------------
inline constexpr std::uintptr_t kOwnModule = 0x400000;
// The program's own handle for "" or its own file name; 0 for any other module.
std::uintptr_t GetModuleHandleA(std::string_view name);
// /proc/self/exe for the own handle (cut to 520 bytes); "" otherwise.
std::string GetModuleFileNameA(std::uintptr_t module);
// No library is ever loaded: 0, last error ERROR_NOT_SUPPORTED.
std::uintptr_t LoadLibraryA(std::string_view name);
bool FreeLibrary(std::uintptr_t module);
// "Linux " + kernel release; OS() answers the same.
std::string osVersionText();
std::string OS();
// The string resources: no resource DLL exists, so the program registers its strings;
// LoadStringA answers "" for an id nobody registered.
void registerResourceString(std::uint32_t id, std::string text);
std::string LoadStringA(std::uintptr_t module, std::uint32_t id);

// ---- Time ---------------------------------------------------------------------------
struct SYSTEMTIME {
  std::uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0,
                wMilliseconds = 0;
};
// FILETIME (100 ns since 1601, UTC) to its calendar parts (UTC); false when out of range.
bool FileTimeToSystemTime(std::uint64_t fileTime, SYSTEMTIME& out);
std::uint64_t fileTimeOf(std::int64_t unixSeconds, long nanoseconds = 0);

// ---- Drives -------------------------------------------------------------------------
// Types: 0 unknown, 1 no root, 2 removable, 3 fixed, 4 network, 5 CD-ROM, 6 RAM disk.
struct Drive {
  std::string name;  // "D:" for a drive-map letter, else the mount point with a trailing "/"
  int type = 0;
  std::string root;    // native folder
  std::string source;  // what is mounted ("//server/share", "/dev/sdb1")
};
// The drive-map roots, then the mounted volumes no letter stands for (pseudo file
// systems left out).
std::vector<Drive> GETDRIVES();
// The drive roots as Windows lists them: "X:\" for each drive-map letter whose folder
// exists, in letter order. Mount points no letter stands for are not drives of this list
// (a caller could not name them as "X:\"); GETDRIVES() has them.
std::vector<std::string> GetLogicalDriveStringsA();
// The same in Windows' buffer form: the roots one after the other, each ended by a NUL, and
// one more NUL after the last.
std::string logicalDriveStringsBuffer();
// Type of a mapped drive letter's root ("D:\"), 1 for a letter the map does not know.
int GetDriveTypeA(std::string_view root);
// The network source of a mapped drive ("X:"): 0 and the source for a network mount;
// ERROR_NOT_CONNECTED and "" for a local one.
std::uint32_t WNetGetConnectionA(std::string_view localName, std::string& remoteName);
// Connecting and disconnecting network drives is not offered: non-zero (not done).
std::uint32_t WNetConnectionDialog(std::uintptr_t window, std::uint32_t type);
std::uint32_t WNetDisconnectDialog(std::uintptr_t window, std::uint32_t type);

// ---- Processes, shell, session ------------------------------------------------------
// Opens a document with the desktop's opener (xdg-open) or starts a program with the
// parameters (split at blanks, double quotes group); > 32 when started, 2 file not
// found, 31 no association. Never through a shell.
std::intptr_t ShellExecuteA(std::uintptr_t window, std::string_view operation, std::string_view file,
                            std::string_view parameters, std::string_view directory, int show);
// > 32 and the program for an executable file; 31 (no association) for documents - the
// desktop's association is not asked; 2 when the file does not exist.
std::intptr_t FindExecutableA(std::string_view file, std::string_view directory, std::string& result);
// Ending the session is refused: 0.
bool ExitWindowsEx(std::uint32_t flags, std::uint32_t reason);
// A named mutex: an OFD-locked file under the user's runtime folder, held until
// CloseHandle or the end of the process. Returns a handle (0 on failure); when another
// process holds it, the last error is ERROR_ALREADY_EXISTS (183).
std::uintptr_t CreateMutexA(std::string_view name);
bool CloseHandle(std::uintptr_t handle);

// ---- Multimedia ---------------------------------------------------------------------
// MCI playback does not exist here: every command string answers an error code.
inline constexpr std::uint32_t MCIERR_UNSUPPORTED_FUNCTION = 274;
std::uint32_t mciSendStringA(std::string_view command, std::string* result = nullptr);
std::string mciGetErrorStringA(std::uint32_t code);

// ---- Start-up -----------------------------------------------------------------------
// The Windows libraries are built-in stand-ins, so opening them always succeeds.
bool OPENAPI();
bool LOADVQEBASE();

// ---- Colours ------------------------------------------------------------------------
constexpr std::uint32_t RGB(int r, int g, int b) {
  return static_cast<std::uint32_t>((r & 255) + 256 * (g & 255) + 65536 * (b & 255));
}
constexpr int GetRValue(std::uint32_t c) { return static_cast<int>(c & 255); }
constexpr int GetGValue(std::uint32_t c) { return static_cast<int>((c >> 8) & 255); }
constexpr int GetBValue(std::uint32_t c) { return static_cast<int>((c >> 16) & 255); }

}  // namespace platform::sys::win
