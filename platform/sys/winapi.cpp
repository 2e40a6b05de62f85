/*
 * Answers a set of Windows API calls with POSIX calls and the platform's own file, path and
 * program helpers. Many failures are left in a per-thread code that GetLastError reads back, while
 * other functions return their status directly. Queries by drive letter build on GETDRIVES, which
 * joins the path map with the mount table. The mutex calls share a locked table from handle to
 * descriptor, and resource strings sit in a second locked map that registerResourceString must
 * fill before LoadStringA finds anything.
 */
#include "platform/sys/winapi.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/db/ofdlock.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"

namespace platform::sys::win {

namespace {
thread_local std::uint32_t t_lastError = 0;

bool fail(std::uint32_t code) {
  t_lastError = code;
  return false;
}
// Takes over the code the file helpers left in FERROR. CopyFileA ignores the result and returns
// the copy's own; MoveFileExA returns it after a failed copy.
bool fromFError() {
  t_lastError = static_cast<std::uint32_t>(FERROR());
  return t_lastError == 0;
}
}  // namespace

std::uint32_t GetLastError() { return t_lastError; }
void SetLastError(std::uint32_t code) { t_lastError = code; }

// ---- Names and folders --------------------------------------------------------------

std::string GetComputerNameA() {
  char buf[256] = {};
  // One byte less than the buffer is offered, so the last zero stays and a name cut to fit is
  // still terminated.
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  std::string h = buf;
  // A NetBIOS computer name has at most 15 characters.
  return h.substr(0, 15);
}

std::string GetUserNameA() {
  // The effective user counts; USER is read only when the password database has no entry for it.
  if (passwd* pw = ::getpwuid(::geteuid())) return pw->pw_name;
  return GETENV("USER");
}

std::string GetWindowsDirectoryA() { return userConfigDirectory(); }
std::string GetSystemDirectoryA() { return systemConfigDirectory(); }
std::string GetCurrentDirectoryA() { return currentDirectory(); }

bool SetCurrentDirectoryA(std::string_view dir) {
  // DIRCHANGE returns the error code itself, so a success also clears the last error.
  int rc = DIRCHANGE(dir);
  t_lastError = static_cast<std::uint32_t>(rc);
  return rc == 0;
}

std::string GetTempPathA() { return GETTEMPPATH(); }

std::string GetTempFileNameA(std::string_view dir, std::string_view prefix, unsigned unique) {
  std::string d = path::withSlash(path::resolve(dir));
  std::string pre = path::foldCase(prefix).substr(0, 3);
  // Separators are replaced so that the prefix stays part of the file name and cannot name a
  // folder below dir.
  for (char& c : pre)
    if (c == '/' || c == '\\') c = '_';
  // With a number given, only the name is built: no file is created or looked for and the last
  // error stays as it was. The low 16 bits count, so 0x12345 ends the name in "2345.tmp".
  if (unique != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", unique & 0xFFFF);
    return d + pre + buf + ".tmp";
  }
  std::string tmpl = d + pre + "XXXXXX.tmp";
  // The 4 is the length of ".tmp", which follows the six X's. The descriptor is closed but the
  // file stays, which keeps the name taken until the caller uses or removes it.
  int fd = createUnique(tmpl, 4);
  if (fd < 0) {
    t_lastError = static_cast<std::uint32_t>(osCodeFromErrno(errno));
    return {};
  }
  ::close(fd);
  t_lastError = 0;
  return tmpl;
}

bool CreateDirectoryA(std::string_view dir) {
  int rc = DIRMAKE(dir);
  t_lastError = static_cast<std::uint32_t>(rc);
  return rc == 0;
}

std::string ExpandEnvironmentStringsA(std::string_view text) { return expandEnvironment(text); }

namespace {
// A folder from ~/.config/user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/Documents""); "" when
// the file does not name it.
std::string xdgUserDir(const std::string& name) {
  const std::string home = GETENV("HOME");
  std::string cfg = GETENV("XDG_CONFIG_HOME");
  if (cfg.empty()) cfg = home + "/.config";
  std::ifstream in(cfg + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_" + name + "_DIR=";
  while (std::getline(in, line)) {
    // The key must start the line, so commented-out and indented entries are passed over. The
    // first match decides, even when its value is then refused.
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With HOME as /home/u, "$HOME/Music" becomes /home/u/Music/. A value that is still not
    // absolute after this counts as not named.
    if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
    if (v.empty() || v[0] != '/') return {};
    return path::withSlash(v);
  }
  return {};
}
std::string homeSlash() { return path::withSlash(GETENV("HOME")); }
}  // namespace

std::string SHGetSpecialFolderPathW(int csidl) {
  // Desktop and documents fall back to a folder below the home folder; music, videos and pictures
  // have no fallback and come back empty when the user's file does not name them.
  auto orHome = [](std::string d, const char* below) { return d.empty() ? homeSlash() + below : d; };
  switch (csidl & 0xFF) {  // the high bits are flags (create)
    case 0x00:             // desktop
    case 0x10:             // desktop directory
      return orHome(xdgUserDir("DESKTOP"), "Desktop/");
    case 0x05:  // personal (documents)
      return orHome(xdgUserDir("DOCUMENTS"), "Documents/");
    case 0x0d: return xdgUserDir("MUSIC");
    case 0x0e: return xdgUserDir("VIDEOS");
    case 0x27: return xdgUserDir("PICTURES");
    case 0x1a:  // application data
      return path::withSlash(GETENV("XDG_CONFIG_HOME").empty() ? homeSlash() + ".config" : GETENV("XDG_CONFIG_HOME"));
    case 0x1c:  // local application data
      return path::withSlash(GETENV("XDG_DATA_HOME").empty() ? homeSlash() + ".local/share"
                                                             : GETENV("XDG_DATA_HOME"));
    case 0x23: return "/etc/xdg/";  // common application data
    case 0x24: return GetWindowsDirectoryA();
    case 0x25: return GetSystemDirectoryA();
    case 0x26: return programDirectory();  // program files: where this program lives
    case 0x28: return homeSlash();         // profile
    case 0x14: return homeSlash() + ".local/share/fonts/";
    default: return {};
  }
}

// ---- Files --------------------------------------------------------------------------

bool CopyFileA(std::string_view from, std::string_view to, bool failIfExists) {
  bool ok = copyFile(from, to, failIfExists);
  fromFError();
  return ok;
}

// Flag 1 lets an existing target be replaced, flag 2 allows a copy where a rename cannot cross
// file systems, and flag 4 asks for a delayed move. A rename is tried first; copy and delete
// follow only when it reports EXDEV.
bool MoveFileExA(std::string_view from, std::string_view to, std::uint32_t flags) {
  if (flags & 4) return fail(ERROR_NOT_SUPPORTED);  // nothing runs "at the next reboot" here
  std::string src = path::resolve(from);
  std::string dst = path::forCreate(to);
  struct stat st, dt;
  // lstat looks at a link itself, so a link whose target is gone still counts as an existing
  // source.
  if (src.empty() || ::lstat(src.c_str(), &st) != 0) return fail(2);
  if (dst.empty() || path::isUnmapped(dst)) return fail(3);
  const bool exists = ::lstat(dst.c_str(), &dt) == 0;
  // Both names may lead to one file. That is no other file in the way, so flag 1 is not needed for
  // it.
  const bool same = exists && st.st_dev == dt.st_dev && st.st_ino == dt.st_ino;
  if (exists && !same && !(flags & 1)) return fail(ERROR_ALREADY_EXISTS);
  const int err = io::renameSynced(src, dst);
  if (err == 0) {
    t_lastError = 0;
    return true;
  }
  if (err != EXDEV) return fail(static_cast<std::uint32_t>(osCodeFromErrno(errno)));
  // Folders are not carried across file systems, whatever the flags say.
  if (!(flags & 2) || S_ISDIR(st.st_mode)) return fail(17);  // not the same device
  // The source is removed only after the copy has succeeded. If the removal fails, the call
  // reports failure with the copy already in place.
  if (!copyFile(src, dst, false)) return fromFError();
  if (const int e = io::removeFile(src)) return fail(static_cast<std::uint32_t>(osCodeFromErrno(e)));
  t_lastError = 0;
  return true;
}

// ---- Program and modules ------------------------------------------------------------

std::uintptr_t GetModuleHandleA(std::string_view name) {
  // Folder and letter case are ignored: any path ending in this program's file name gives the own
  // module. The last error is set only when the name does not match.
  if (name.empty() || path::equalsNoCase(path::fileName(name), path::fileName(programFile()))) return kOwnModule;
  t_lastError = 126;  // module not found
  return 0;
}

std::string GetModuleFileNameA(std::uintptr_t module) {
  if (module != 0 && module != kOwnModule) {
    t_lastError = 126;
    return {};
  }
  std::string f = programFile();
  return f.substr(0, 520);
}

std::uintptr_t LoadLibraryA(std::string_view) {
  t_lastError = 126;  // no library is loaded into this program
  return 0;
}

// LoadLibraryA hands out no handles, so each one passed here is refused as invalid.
bool FreeLibrary(std::uintptr_t) { return fail(6); }

std::string osVersionText() {
  utsname u{};
  if (::uname(&u) != 0) return "Linux";
  return std::string("Linux ") + u.release;
}

std::string OS() { return osVersionText(); }

namespace {
std::mutex g_resourceLock;
// The map is built at first use, so a string registered during static initialisation already finds
// it.
std::map<std::uint32_t, std::string>& resources() {
  static std::map<std::uint32_t, std::string> r;
  return r;
}
}  // namespace

void registerResourceString(std::uint32_t id, std::string text) {
  std::lock_guard lock(g_resourceLock);
  resources()[id] = std::move(text);
}

std::string LoadStringA(std::uintptr_t, std::uint32_t id) {
  // The text is copied while the lock is held, so a later registration of the same id cannot
  // change it under the caller. An unknown id gives an empty string, just like a registered empty
  // text.
  std::lock_guard lock(g_resourceLock);
  auto it = resources().find(id);
  return it == resources().end() ? std::string() : it->second;
}

// ---- Time ---------------------------------------------------------------------------

std::uint64_t fileTimeOf(std::int64_t unixSeconds, long nanoseconds) {
  // A FILETIME counts steps of 100 ns from 1601, and 11644473600 is the number of seconds from
  // there to 1970. Unix second 0 with 250 ns gives 116444736000000002.
  return static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL +
         static_cast<std::uint64_t>(nanoseconds / 100);
}

bool FileTimeToSystemTime(std::uint64_t ft, SYSTEMTIME& out) {
  // Both refusals come before the first assignment, so out is unchanged on failure.
  if (ft >= 0x8000000000000000ULL) return fail(87);
  const std::int64_t secs = static_cast<std::int64_t>(ft / 10000000ULL) - 11644473600LL;
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  if (!::gmtime_r(&t, &tm)) return fail(87);
  out.wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
  out.wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
  out.wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
  out.wDay = static_cast<std::uint16_t>(tm.tm_mday);
  out.wHour = static_cast<std::uint16_t>(tm.tm_hour);
  out.wMinute = static_cast<std::uint16_t>(tm.tm_min);
  out.wSecond = static_cast<std::uint16_t>(tm.tm_sec);
  // tm holds whole seconds only, so the milliseconds come from ft itself: 15000000 steps are 1500
  // ms, which leaves 500.
  out.wMilliseconds = static_cast<std::uint16_t>((ft / 10000ULL) % 1000ULL);
  return true;
}

// ---- Drives -------------------------------------------------------------------------

namespace {

bool isNetworkFs(const std::string& t) {
  return t == "nfs" || t == "nfs4" || t == "cifs" || t == "smb3" || t == "smbfs" || t == "fuse.sshfs" ||
         t == "9p" || t == "afs" || t == "ceph" || t == "glusterfs" || t == "fuse.glusterfs";
}

bool isPseudo(const Mount& m) {
  static const char* pseudo[] = {"proc",     "sysfs",      "devtmpfs", "devpts",   "cgroup",    "cgroup2",
                                 "securityfs", "pstore",   "bpf",      "debugfs",  "tracefs",   "mqueue",
                                 "hugetlbfs", "configfs",  "fusectl",  "autofs",   "binfmt_misc", "nsfs",
                                 "rpc_pipefs", "efivarfs", "selinuxfs", "squashfs", "ramfs",    "fuse.portal",
                                 "fuse.gvfsd-fuse", "overlay"};
  for (const char* p : pseudo)
    if (m.type == p) return m.type != "overlay" || m.point != "/";  // a container's root is its disk
  // The slash added for the prefix test keeps "/devices" from matching "/dev", while "/dev/shm"
  // does match.
  for (const char* below : {"/proc", "/sys", "/dev", "/run/user", "/run/lock", "/snap"})
    if (m.point == below || m.point.rfind(std::string(below) + "/", 0) == 0) return true;
  // Only /run itself is left out here; mounts below /run/media must stay, since typeOf reports
  // them as removable.
  if (m.point == "/run") return true;
  return false;
}

bool removableDevice(const std::string& source) {
  if (source.rfind("/dev/", 0) != 0) return false;
  std::error_code ec;
  // canonical follows links such as those in /dev/disk/by-uuid, because /sys/class/block knows a
  // device only by its kernel name.
  std::string dev = std::filesystem::canonical(source, ec).filename().string();
  if (ec || dev.empty()) return false;
  // Partitions live below their disk in /sys/class/block/<part>/../removable.
  for (const std::string& p : {"/sys/class/block/" + dev + "/removable", "/sys/class/block/" + dev + "/../removable"}) {
    // The system follows the class link before it applies "..", so for sdb1, which has no flag of
    // its own, the second path reads the one of sdb.
    std::ifstream in(p);
    int v = 0;
    if (in >> v) return v == 1;
  }
  return false;
}

// Gives the GetDriveType numbers: 2 removable, 3 fixed, 4 network, 5 optical disc, 6 RAM disk. The
// file system is tested before the place, so an iso9660 disc mounted below /media/ is 5 and not 2.
int typeOf(const Mount& m) {
  if (isNetworkFs(m.type)) return 4;
  if (m.type == "iso9660" || m.type == "udf") return 5;
  if (m.type == "tmpfs") return 6;
  if (m.point.rfind("/media/", 0) == 0 || m.point.rfind("/run/media/", 0) == 0 || removableDevice(m.source)) return 2;
  return 3;
}

}  // namespace

// Lists the mapped letters first, then the remaining real mounts, which have no letter and use
// their folder as name and root.
std::vector<Drive> GETDRIVES() {
  std::vector<Drive> out;
  const auto ms = mounts();
  // Points into ms, which must stay unchanged while the second loop compares these addresses.
  std::vector<const Mount*> covered;
  for (const auto& e : path::driveMap()) {
    if (e.name.size() != 1) continue;  // UNC prefixes are not drives
    Drive d;
    d.name = e.name + ":";
    d.root = e.root;
    const Mount* m = mountFor(ms, e.root);
    if (!isDirectory(e.root)) {
      d.type = 1;  // the map names a folder that is not there
    } else if (m) {
      d.type = typeOf(*m);
      d.source = m->source;
      // A mount counts as covered only when the drive's root is its mount point. A letter mapped
      // to a folder inside the mount leaves the mount to be listed on its own.
      if (path::withSlash(m->point) == e.root) covered.push_back(m);
    } else {
      d.type = 3;
    }
    out.push_back(d);
  }
  // Sorting happens before the mounts are added, so the letters stay ahead and the mounts keep the
  // order of the table.
  std::sort(out.begin(), out.end(), [](const Drive& a, const Drive& b) { return a.name < b.name; });
  for (const auto& m : ms) {
    if (isPseudo(m) || std::find(covered.begin(), covered.end(), &m) != covered.end()) continue;
    bool dup = false;
    // Looking through out also finds mounts added by this loop, so two mounts stacked on one
    // folder give a single entry.
    for (const auto& d : out) dup = dup || d.root == path::withSlash(m.point);
    if (dup) continue;
    out.push_back({path::withSlash(m.point), typeOf(m), path::withSlash(m.point), m.source});
  }
  return out;
}

std::vector<std::string> GetLogicalDriveStringsA() {
  std::vector<std::string> out;
  // Type 1, a letter whose folder is missing, is left out, and so are the mounts without a letter.
  for (const auto& d : GETDRIVES())
    if (d.name.size() == 2 && d.name[1] == ':' && d.type > 1) out.push_back(d.name + "\\");
  return out;
}

std::string logicalDriveStringsBuffer() {
  std::string buf;
  // Each root ends in a NUL and one more closes the list: C: and D: take 4 + 4 + 1 = 9 bytes, and
  // no drives at all give a single NUL.
  for (const auto& r : GetLogicalDriveStringsA()) buf += r + '\0';
  return buf + '\0';
}

int GetDriveTypeA(std::string_view root) {
  std::string r(root);
  if (r.size() < 2 || r[1] != ':') {
    // A native folder: the type of the mount that holds it.
    if (!isDirectory(r)) return 1;
    const auto ms = mounts();
    const Mount* m = mountFor(ms, path::canonical(r));
    // A folder with no known mount counts as fixed, as it does in GETDRIVES.
    return m ? typeOf(*m) : 3;
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
  for (const auto& d : GETDRIVES())
    if (d.name.size() == 2 && d.name[0] == letter) return d.type;
  return 1;
}

std::uint32_t WNetGetConnectionA(std::string_view localName, std::string& remoteName) {
  // Emptied first, so that no failure leaves an earlier name behind. The status is returned and
  // not stored as the last error.
  remoteName.clear();
  if (localName.empty()) return 87;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(localName[0])));
  for (const auto& d : GETDRIVES()) {
    if (d.name.size() != 2 || d.name[0] != letter) continue;
    // A letter that is mapped but local gets the same answer as one that is not mapped.
    if (d.type != 4) return ERROR_NOT_CONNECTED;
    remoteName = d.source;
    return 0;
  }
  return ERROR_NOT_CONNECTED;
}

std::uint32_t WNetConnectionDialog(std::uintptr_t, std::uint32_t) { return ERROR_NOT_SUPPORTED; }
std::uint32_t WNetDisconnectDialog(std::uintptr_t, std::uint32_t) { return ERROR_NOT_SUPPORTED; }

// ---- Processes, shell, session ------------------------------------------------------

namespace {
// Quotes group words and are dropped; there is no escape for a quote, and an unclosed one runs to
// the end. The flag any marks a word as begun even without characters, so a "b c" "" gives three
// parameters: a, then b c, then an empty one.
std::vector<std::string> splitParameters(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : s) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

bool isExecutableFile(const std::string& f) {
  struct stat st;
  // The regular-file test is needed because folders usually carry execute permission too.
  return ::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(f.c_str(), X_OK) == 0;
}
}  // namespace

// As with the Windows call, results above 32 mean success: 42 here, with 2 for a file not found
// and 31 for nothing to open it with. A program is started directly, while documents and addresses
// go to xdg-open. The directory helps only to find the file and is not passed on to the started
// program.
std::intptr_t ShellExecuteA(std::uintptr_t, std::string_view operation, std::string_view file,
                            std::string_view parameters, std::string_view directory, int) {
  std::string op = path::foldCase(operation);
  if (!op.empty() && op != "open") return 31;  // "print", "edit", ...: no such verbs here
  std::string f(file);
  // Addresses are told apart first, since resolving one as a path would spoil it.
  const bool url = f.find("://") != std::string::npos || f.rfind("mailto:", 0) == 0;
  if (!url) {
    std::string base = directory.empty() ? std::string() : path::withSlash(path::resolve(directory));
    std::string r = path::resolve(path::isAbsolute(f) || base.empty() ? f : base + f);
    std::string found;
    // An executable at the resolved path wins over one of that name in PATH, and a name holding a
    // separator is not looked for in PATH at all.
    if (isExecutableFile(r)) {
      found = r;
    } else if (f.find('/') == std::string::npos && f.find('\\') == std::string::npos && findProgram(f, &found)) {
      // a program name found in PATH
    } else {
      struct stat st;
      if (::stat(r.c_str(), &st) != 0) return 2;
      if (!findProgram("xdg-open")) return 31;
      // A document is opened by its resolved path; the parameters are not used on this way.
      return runProgram("xdg-open", {r}, false) == 0 ? 42 : 31;
    }
    return runProgram(found, splitParameters(parameters), false) == 0 ? 42 : 2;
  }
  if (!findProgram("xdg-open")) return 31;
  return runProgram("xdg-open", {f}, false) == 0 ? 42 : 31;
}

// PATH is not searched here: the file must exist at the resolved path, and one that exists without
// being executable gives 31.
std::intptr_t FindExecutableA(std::string_view file, std::string_view directory, std::string& result) {
  result.clear();
  std::string base = directory.empty() ? std::string() : path::withSlash(path::resolve(directory));
  std::string r = path::resolve(path::isAbsolute(file) || base.empty() ? std::string(file) : base + std::string(file));
  struct stat st;
  if (::stat(r.c_str(), &st) != 0) return 2;
  if (isExecutableFile(r)) {
    result = r;
    return 42;
  }
  return 31;
}

bool ExitWindowsEx(std::uint32_t, std::uint32_t) { return fail(ERROR_NOT_SUPPORTED); }

namespace {
std::mutex g_mutexesLock;
// The descriptor must stay open as long as the handle lives, as the lock goes with it.
std::map<std::uintptr_t, int> g_mutexes;  // handle -> lock file descriptor
std::uintptr_t g_nextMutex = 0x5000;
}  // namespace

std::uintptr_t CreateMutexA(std::string_view name) {
  std::string dir = userRuntimeDirectory();
  if (dir.empty()) {
    t_lastError = 5;
    return 0;
  }
  std::string safe;
  // Other characters become "_", which keeps the lock file inside the runtime folder: "Global\App"
  // uses mutex-Global_App.lock.
  for (char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  if (safe.empty()) safe = "unnamed";
  int fd = ::open((dir + "mutex-" + safe + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    t_lastError = static_cast<std::uint32_t>(osCodeFromErrno(errno));
    return 0;
  }
  // A handle is given even when the lock was not obtained. Only the last error tells the two cases
  // apart, so the caller must read it before another call here replaces it.
  const bool mine = db::ofdTryLock(fd, 0, 1, true);
  std::lock_guard lock(g_mutexesLock);
  std::uintptr_t h = g_nextMutex++;
  g_mutexes[h] = fd;
  t_lastError = mine ? 0 : ERROR_ALREADY_EXISTS;
  return h;
}

// Knows only the handles CreateMutexA gave out. Closing the descriptor is the one place that gives
// the lock up, and the lock file stays on disk. Handle numbers count upwards and the entry is
// erased, so a second close of the same handle fails with 6.
bool CloseHandle(std::uintptr_t handle) {
  std::lock_guard lock(g_mutexesLock);
  auto it = g_mutexes.find(handle);
  if (it == g_mutexes.end()) return fail(6);
  ::close(it->second);
  g_mutexes.erase(it);
  return true;
}

// ---- Multimedia ---------------------------------------------------------------------

std::uint32_t mciSendStringA(std::string_view, std::string* result) {
  // Cleared although the command is refused, so that a caller who ignores the status does not take
  // old text for an answer.
  if (result) result->clear();
  return MCIERR_UNSUPPORTED_FUNCTION;
}

std::string mciGetErrorStringA(std::uint32_t) { return "Unknown error code"; }

bool OPENAPI() { return true; }
bool LOADVQEBASE() { return true; }

}  // namespace platform::sys::win
