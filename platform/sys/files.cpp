#include "platform/sys/files.h"

#include "platform/core/errorsys.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/heldfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>

#include "platform/core/error.h"
#include "platform/db/ofdlock.h"
#include "platform/sys/path.h"

extern char** environ;

namespace platform::sys {

namespace {

// The looks and listings below go beneath a held shared folder where one holds the name
// (heldfolder.h): a link put in its place, or in a name's, is never followed out of it.
thread_local std::uint64_t t_entryLooks = 0;

int statHeld(const std::string& p, struct stat& st) {
  ++t_entryLooks;
  return io::statNamed(p, st);
}
int lstatHeld(const std::string& p, struct stat& st) {
  ++t_entryLooks;
  return io::lookAt(p, st);
}
int accessHeld(const std::string& p, int how) {
  ++t_entryLooks;
  const Beneath b(p);
  if (b.err()) return errno = b.err(), -1;
  return ::faccessat(b.at(), b.name(), how, b.held() ? AT_SYMLINK_NOFOLLOW : 0);
}

thread_local int t_ferror = 0;

// ---- Share modes --------------------------------------------------------------------
// Each open through FOPEN/FCREATE holds shared OFD locks on reserved bytes far beyond
// the data (and apart from the table engine's bytes): one per access it has and one per
// access it denies. An open conflicts when it wants an access another open denies, or
// denies an access another open has. The test and the taking happen under a short
// exclusive "gate" lock, so two opens cannot slip past each other.
constexpr std::uint64_t kGate = 0x3FFFFFE0ULL;
constexpr std::uint64_t kHasRead = 0x3FFFFFE1ULL;
constexpr std::uint64_t kHasWrite = 0x3FFFFFE2ULL;
constexpr std::uint64_t kDeniesRead = 0x3FFFFFE3ULL;
constexpr std::uint64_t kDeniesWrite = 0x3FFFFFE4ULL;


// false on a sharing conflict.
bool acquireShare(const std::string& file, int lockFd, bool hasRead, bool hasWrite, bool deniesRead, bool deniesWrite) {
  if (lockFd < 0) return true;  // no descriptor we may lock through: nothing to enforce
  // Needs a writable descriptor: through a read-only one the check goes without the gate.
  const bool gate = db::ofdLockPolled(lockFd, kGate, 1, true, db::LockKind::Gate, file);
  bool ok = !((hasRead && db::ofdHeldByOthers(lockFd, kDeniesRead)) ||
              (hasWrite && db::ofdHeldByOthers(lockFd, kDeniesWrite)) ||
              (deniesRead && db::ofdHeldByOthers(lockFd, kHasRead)) ||
              (deniesWrite && db::ofdHeldByOthers(lockFd, kHasWrite)));
  if (ok && hasRead) ok = db::ofdTryLock(lockFd, kHasRead, 1, false);
  if (ok && hasWrite) ok = db::ofdTryLock(lockFd, kHasWrite, 1, false);
  if (ok && deniesRead) ok = db::ofdTryLock(lockFd, kDeniesRead, 1, false);
  if (ok && deniesWrite) ok = db::ofdTryLock(lockFd, kDeniesWrite, 1, false);
  if (!ok) db::ofdUnlock(lockFd, kHasRead, 4);
  if (gate) db::ofdUnlock(lockFd, kGate, 1);
  return ok;
}

// Some handle (of any process) holds the file open through FOPEN/FCREATE.
bool openElsewhere(const std::string& file) {
  int fd = -1;
  if (io::openRegular(file, O_RDONLY, 0, fd) != 0) return false;
  bool held = false;
  for (std::uint64_t b = kHasRead; b <= kDeniesWrite && !held; ++b) held = db::ofdHeldByOthers(fd, b);
  ::close(fd);
  return held;
}

struct Handle {
  int lockFd = -1;  // -1, or a second descriptor that carries the share locks
  std::string path;  // as opened (for the checked writes)
};
std::mutex g_handlesMutex;
std::map<int, Handle>& handles() {
  static std::map<int, Handle> h;
  return h;
}
bool knownHandle(int h) {
  std::lock_guard lock(g_handlesMutex);
  return handles().count(h) != 0;
}
// The path a handle was opened by (for the checked reads and writes); false, with FERROR
// set, for a handle that is not open.
bool handlePath(int h, std::string& path) {
  std::lock_guard lock(g_handlesMutex);
  const auto it = handles().find(h);
  if (it == handles().end()) {
    t_ferror = kInvalidHandle;
    return false;
  }
  path = it->second.path;
  return true;
}

// Opens `file` with the access, takes the share locks; the handle or -1 with t_ferror set.
int openShared(const std::string& file, int flags, int access, int share, bool truncate, int attr) {
  if (file.empty() || path::isUnmapped(file)) {
    t_ferror = os::PathNotFound;
    return -1;
  }
  // A folder, a link or a special file under the name is not a file of the program's.
  int fd = -1;
  if (const int err = io::openRegular(file, flags, 0666, fd)) {
    t_ferror = err == EISDIR ? os::AccessDenied : osCodeFromErrno(err);
    return -1;
  }
  struct stat st;
  ::fstat(fd, &st);
  int lockFd = -1;
  if ((flags & O_ACCMODE) == O_RDWR) {
    lockFd = fd;
  } else if (io::openRegular(file, O_RDWR, 0, lockFd) != 0) {
    (void)io::openRegular(file, O_RDONLY, 0, lockFd);
  }
  const bool hasRead = access == fo::Read || access == fo::ReadWrite;
  const bool hasWrite = access == fo::Write || access == fo::ReadWrite;
  const bool deniesRead = share == fo::DenyAll || share == fo::DenyRead;
  const bool deniesWrite = share == fo::DenyAll || share == fo::DenyWrite;
  if (!acquireShare(file, lockFd, hasRead, hasWrite, deniesRead, deniesWrite)) {
    if (lockFd >= 0 && lockFd != fd) ::close(lockFd);
    ::close(fd);
    t_ferror = os::SharingViolation;
    return -1;
  }
  if (const int err = truncate ? io::truncateTo(fd, 0, file) : 0) {
    t_ferror = osCodeFromErrno(err);
    if (lockFd >= 0 && lockFd != fd) ::close(lockFd);
    ::close(fd);
    return -1;
  }
  if (attr & 1) ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
  {
    std::lock_guard lock(g_handlesMutex);
    handles()[fd] = Handle{lockFd == fd ? -1 : lockFd, file};
  }
  t_ferror = 0;
  return fd;
}

}  // namespace

// One mapping of the system's answers for the whole program (platform/core/errorsys.h), so
// that one answer is worded one way wherever it is met.
int osCodeFromErrno(int err) { return platform::osCodeFromErrno(err); }

void setFError(int code) { t_ferror = code; }
int FERROR() { return t_ferror; }

int FOPEN(std::string_view name, int mode) {
  const int access = mode & 3;
  const int share = mode & 0x70;
  if (access == 3 || share > fo::DenyNone) {
    t_ferror = 12;  // invalid access code
    return -1;
  }
  const int flags = access == fo::Read ? O_RDONLY : access == fo::Write ? O_WRONLY : O_RDWR;
  return openShared(path::resolve(name), flags, access, share, false, 0);
}

int FCREATE(std::string_view name, int attr) {
  // Created without truncation first: an existing file is emptied only once the share
  // check has shown that no other handle denies writing it.
  return openShared(path::forCreate(name), O_RDWR | O_CREAT, fo::ReadWrite, fo::Compat, true, attr);
}

long FREAD(int handle, std::string& buf, long n) {
  std::string path;
  if (!handlePath(handle, path)) return 0;
  std::size_t want = static_cast<std::size_t>(std::max<long>(0, std::min<long>(n, static_cast<long>(buf.size()))));
  // From the handle's position, which moves past what was read, by the rule of every read:
  // a read the disk refuses is told (FERROR), never taken for the file's end.
  const off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0) {
    t_ferror = osCodeFromErrno(errno);
    return 0;
  }
  std::size_t got = 0;
  const int err = io::readAllAt(handle, buf.data(), want, at, path, got);
  ::lseek(handle, at + static_cast<off_t>(got), SEEK_SET);
  t_ferror = err ? osCodeFromErrno(err) : 0;
  return static_cast<long>(got);
}

std::string FREADSTR(int handle, long n) {
  std::string buf(static_cast<std::size_t>(std::max<long>(0, n)), '\0');
  long got = FREAD(handle, buf, n);
  buf.resize(static_cast<std::size_t>(got));
  auto nul = buf.find('\0');
  if (nul != std::string::npos) {
    // The position stays after the bytes read, as the runtime left it.
    buf.resize(nul);
  }
  return buf;
}

long FWRITE(int handle, std::string_view text, std::optional<long> n) {
  std::string path;
  if (!handlePath(handle, path)) return 0;
  std::size_t want = text.size();
  if (n) want = std::min<std::size_t>(want, static_cast<std::size_t>(std::max<long>(0, *n)));
  std::size_t done = 0;
  const int err = io::writeAll(handle, text.data(), want, path, &done);
  t_ferror = err ? osCodeFromErrno(err) : 0;
  return static_cast<long>(done);
}

long FSEEK(int handle, long offset, int origin) {
  if (!knownHandle(handle)) {
    t_ferror = kInvalidHandle;
    return 0;
  }
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  if (origin < 0 || origin > 2) {
    t_ferror = 87;
    return static_cast<long>(::lseek(handle, 0, SEEK_CUR));
  }
  off_t pos = ::lseek(handle, offset, whence);
  if (pos < 0) {
    t_ferror = osCodeFromErrno(errno);
    return static_cast<long>(::lseek(handle, 0, SEEK_CUR));
  }
  t_ferror = 0;
  return static_cast<long>(pos);
}

bool FCLOSE(int handle) {
  Handle h;
  {
    std::lock_guard lock(g_handlesMutex);
    auto it = handles().find(handle);
    if (it == handles().end()) {
      t_ferror = kInvalidHandle;
      return false;
    }
    h = it->second;
    handles().erase(it);
  }
  if (h.lockFd >= 0) ::close(h.lockFd);
  const int err = io::closeChecked(handle, h.path);
  t_ferror = err ? osCodeFromErrno(err) : 0;
  return true;
}

int FERASE(std::string_view name) {
  std::string file = path::resolve(name);
  struct stat st;
  if (file.empty() || lstatHeld(file, st) != 0) {
    t_ferror = file.empty() ? os::FileNotFound : osCodeFromErrno(errno);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    t_ferror = os::AccessDenied;
    return -1;
  }
  if (openElsewhere(file)) {
    t_ferror = os::SharingViolation;
    return -1;
  }
  if (const int err = io::removeFile(file)) {
    t_ferror = osCodeFromErrno(err);
    return -1;
  }
  t_ferror = 0;
  return 0;
}

namespace {

std::string createdName(std::string_view name, Naming naming) {
  return naming == Naming::Outside ? path::forOutsideFile(name) : path::forCreate(name);
}

// The end of a creation under `naming`: an outside file takes its shown name.
bool named(bool made, std::string_view shown, Naming naming) {
  return made && (naming != Naming::Outside || giveShownName(shown));
}

}  // namespace

bool giveShownName(std::string_view shown) {
  const std::string n = path::normalize(shown);
  const std::string want = path::fileName(n);
  const std::string held = path::storedName(n);
  if (held.empty()) {
    t_ferror = os::FileNotFound;
    return false;
  }
  if (held == want) return true;
  const std::string dir = path::resolve(path::dirPart(n));
  int err = 0;
  if ((err = io::renameSynced(dir + held, dir + want)) != 0) {
  } else if (path::storedName(n) != want) {
    // A file system that ignores case takes a change of case only for no change: the
    // file goes through a name of its own first.
    std::string tmp = dir + "." + want + ".XXXXXX";
    const int fd = createUnique(tmp);
    if (fd < 0) {
      err = errno;
    } else {
      ::close(fd);
      if ((err = io::renameOnly(dir + held, tmp)) != 0) {
        (void)io::removeFile(tmp);
      } else if ((err = io::renameSynced(tmp, dir + want)) != 0) {
        io::renameSynced(tmp, dir + held);  // back under its old name
      }
    }
  }
  if (err != 0) {
    t_ferror = osCodeFromErrno(err);
    return false;
  }
  t_ferror = 0;
  return true;
}

namespace {
enum class RenameHow { Replacing, Unsynced, New };

int renameFile(std::string_view oldName, std::string_view newName, Naming naming, RenameHow how) {
  std::string from = path::resolve(oldName);
  std::string to = createdName(newName, naming);
  struct stat st;
  if (from.empty() || lstatHeld(from, st) != 0) {
    t_ferror = os::FileNotFound;
    return -1;
  }
  if (to.empty() || path::isUnmapped(to)) {
    t_ferror = os::PathNotFound;
    return -1;
  }
  if (!S_ISDIR(st.st_mode) && openElsewhere(from)) {
    t_ferror = os::SharingViolation;
    return -1;
  }
  const int err = how == RenameHow::New        ? io::renameNewSynced(from, to)
                  : how == RenameHow::Unsynced ? io::renameOnly(from, to)
                                               : io::renameSynced(from, to);
  if (err) {
    t_ferror = osCodeFromErrno(err);
    return -1;
  }
  t_ferror = 0;
  return named(true, newName, naming) ? 0 : -1;
}
}  // namespace

int FRENAME(std::string_view oldName, std::string_view newName, Naming naming) {
  return renameFile(oldName, newName, naming, RenameHow::Replacing);
}
int FRENAMEUNSYNCED(std::string_view oldName, std::string_view newName, Naming naming) {
  return renameFile(oldName, newName, naming, RenameHow::Unsynced);
}
int FRENAMENEW(std::string_view oldName, std::string_view newName, Naming naming) {
  return renameFile(oldName, newName, naming, RenameHow::New);
}

bool FILE(std::string_view mask) {
  std::string n = path::normalize(mask);
  if (n.empty() || path::isUnmapped(n)) return false;
  std::string name = path::fileName(n);
  if (name.empty()) return false;
  if (!path::hasWildcards(name)) {
    struct stat st;
    // The program names its own files in lower case: that spelling, when it is a file,
    // answers without a look through the whole directory.
    const std::string dir = path::dirPart(n);
    if (path::statName(dir + path::foldCase(name), st) == 0 && !S_ISDIR(st.st_mode)) return true;
    std::string r = path::resolve(n);
    return path::statName(r, st) == 0 && !S_ISDIR(st.st_mode);
  }
  std::string dir = path::dirPart(n);
  std::string rdir = dir.empty() ? std::string() : path::resolve(dir);
  DIR* d = openListing(rdir.empty() ? std::string(".") : rdir);
  if (!d) return false;
  bool found = false;
  while (!found) {
    dirent* e = ::readdir(d);
    if (!e) break;
    std::string_view en(e->d_name);
    if (en[0] == '.' && name[0] != '.') continue;  // hidden names only when asked for
    if (!path::wildMatch(name, en)) continue;
    struct stat st;
    found = statHeld(rdir + std::string(en), st) == 0 && !S_ISDIR(st.st_mode);
  }
  ::closedir(d);
  return found;
}

std::optional<std::string> readFile(std::string_view name, std::size_t limit) {
  std::string file = path::resolve(name);
  int fd = -1;
  const int opened = file.empty() ? ENOENT : io::openExisting(file, O_RDONLY, fd);
  if (opened != 0) {
    t_ferror = osCodeFromErrno(opened);
    return std::nullopt;
  }
  std::string out;
  const int read = io::readWhole(fd, out, file, limit);
  ::close(fd);
  if (read != 0) {
    t_ferror = osCodeFromErrno(read);
    return std::nullopt;
  }
  t_ferror = 0;
  return out;
}

// Ends a write into a temporary file beside the target: syncs and closes it and renames it
// over the target, its folder synced, or removes it when anything failed, so the target is
// either whole-new or untouched, and on the disk once this says so.
static thread_local bool t_inPlace = false;

static bool finishReplace(int fd, const std::string& tmp, const std::string& target, bool ok, int err) {
  t_inPlace = false;
  if (ok) err = io::syncData(fd, tmp);
  if (const int closed = io::closeChecked(fd, tmp); err == 0) err = closed;
  if (err == 0) err = io::renameOnly(tmp, target);
  if (err != 0) {
    (void)io::removeFile(tmp);
    t_ferror = osCodeFromErrno(err);
    return false;
  }
  // The file has its name; only a power cut before the folder reaches the disk could take
  // it back to the old contents.
  if ((err = io::syncFolder(io::folderOf(target))) != 0) {
    t_inPlace = true;
    t_ferror = osCodeFromErrno(err);
    return false;
  }
  t_ferror = 0;
  return true;
}

bool replacedButFolderUnsynced() { return t_inPlace; }

int createUnique(std::string& tmpl, int suffixLength, const std::function<void(const std::string&)>& beforeMaking) {
  const std::size_t suffix = static_cast<std::size_t>(std::max(suffixLength, 0));
  if (tmpl.size() < 6 + suffix || tmpl.compare(tmpl.size() - suffix - 6, 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const auto seed = [] {
    return std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  };
  thread_local std::mt19937_64 rng(seed());
  // A child forked after this thread drew names draws its own: with the parent's sequence two
  // children would make the same names one after the other, and a sweep removing a name it
  // judged left (removeLeftFreshNames) could remove the other's, made just then under it.
  thread_local pid_t seededIn = io::processId();
  if (const pid_t now = io::processId(); now != seededIn) {
    rng.seed(seed());
    seededIn = now;
  }
  const std::size_t at = tmpl.size() - suffix - 6;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::uint64_t r = rng();
    for (std::size_t i = 0; i < 6; ++i, r /= 36) tmpl[at + i] = kChars[r % 36];
    if (beforeMaking) beforeMaking(tmpl);
    // open() applies the umask, as to every file the program creates (mkstemp gives 0600).
    int fd = -1;
    if (io::createExclusive(tmpl, 0666, fd) != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int createReplacement(const std::string& target, std::string& tmpOut) {
  tmpOut = path::dirPart(target) + "." + path::fileName(target) + ".XXXXXX";
  int fd = createUnique(tmpOut);
  // The mode of the file under the name itself, never of what a link there points at.
  struct stat old;
  if (fd >= 0 && lstatHeld(target, old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  return fd;
}

std::FILE* openForReading(const std::string& path) {
  int fd = -1;
  if (const int err = io::openExisting(path, O_RDONLY, fd)) {
    errno = err;
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return f;
}

namespace {

// The byte a making holds locked on its fresh name from the name's making to its rename
// (apart from the share modes' bytes and any a file's own users lock): the name is then
// another process's work in hand, whatever its time says. A process killed before its
// rename lets go of it with its death. Workstations' clocks differ, and a share stamps a
// file by one clock or another, so a fresh name's age tells nothing of its maker.
constexpr std::uint64_t kMakingByte = 0x3FFFFFDFULL;

// The fresh names an openOrCreate of path took and a kill left before their rename: each
// this user's own (another member's left work is hers to take up), empty (nothing is
// written before the rename), regular and held by no making. A name
// judged so is held here (a read lock, which a maker's write lock refuses, and which in turn
// refuses a maker that has yet to take its own) while it is removed. Removed by name: a name
// swapped for another file meanwhile is only a name taken away, nothing is followed.
void removeLeftFreshNames(const std::string& path) {
  const std::string folder = path::dirPart(path);
  const std::string lead = "." + path::fileName(path) + ".";
  std::vector<std::string> names;
  (void)namesIn(folder, names);
  for (const std::string& name : names) {
    if (name.size() != lead.size() + 6 || name.rfind(lead, 0) != 0) continue;
    const std::string left = folder + name;
    int fd = -1;
    if (io::openExisting(left, O_RDONLY, fd) != 0) continue;  // gone, or not this user's to judge
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && held.st_uid == ::geteuid() && held.st_size == 0 &&
        db::ofdTryLock(fd, kMakingByte, 1, false) &&
        lstatHeld(left, named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      (void)io::removeFile(left);
    ::close(fd);
  }
}

// Holds a fresh name as this making's (kMakingByte) while it is still the name's file. False
// when a start judging it left holds it first (it goes): the making takes another. A share
// that takes no locks refuses every judge's lock as well, so the name goes on unheld.
bool holdFreshName(int fd, const std::string& name) {
  if (!db::ofdTryLock(fd, kMakingByte, 1, true) && db::lockBusy(errno)) return false;
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && lstatHeld(name, named) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

}  // namespace

int openOrCreate(const std::string& path, int flags, int& fd) {
  for (int attempt = 0;; ++attempt) {
    int err = io::openExisting(path, flags & ~O_CREAT, fd);
    if (err != ENOENT || attempt == 100) return err;
    if (attempt == 0) removeLeftFreshNames(path);
    std::string tmp = path::dirPart(path) + "." + path::fileName(path) + ".XXXXXX";
    fd = createUnique(tmp);
    if (fd < 0) return errno;
    // Every member of the folder writes it, whatever this process's umask.
    (void)io::takeFolderMode(fd, io::folderOf(path));
    if (!holdFreshName(fd, tmp)) {
      ::close(fd);
      fd = -1;
      continue;
    }
    if ((err = io::renameNewSynced(tmp, path)) == 0) {
      // The file has its name: the hold goes, and nothing of it stays on the file.
      db::ofdUnlock(fd, kMakingByte, 1);
      if ((flags & O_APPEND) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND) != 0) err = errno;
      if (err == 0) return 0;
    }
    ::close(fd);
    fd = -1;
    (void)io::removeFile(tmp);
    if (err != EEXIST) return errno = err;
  }
}

bool keepMode(const std::string& model, const std::string& file) {
  // Set on a descriptor of the file itself: a link swapped in under either name gives or
  // takes no mode.
  struct stat st;
  if (lstatHeld(model, st) != 0 || !S_ISREG(st.st_mode)) return false;
  int fd = -1;
  if (io::openExisting(file, O_RDONLY, fd) != 0) return false;
  const bool ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  ::close(fd);
  return ok;
}

bool writeFile(std::string_view name, std::string_view bytes, Naming naming) {
  std::string target = createdName(name, naming);
  if (target.empty() || path::isUnmapped(target)) {
    t_ferror = os::PathNotFound;
    return false;
  }
  std::string tmp;
  int fd = createReplacement(target, tmp);
  if (fd < 0) {
    t_ferror = osCodeFromErrno(errno);
    return false;
  }
  const int err = io::writeAll(fd, bytes.data(), bytes.size(), target);
  return named(finishReplace(fd, tmp, target, err == 0, err), name, naming);
}

bool copyFile(std::string_view from, std::string_view to, bool failIfExists, Naming naming) {
  std::string src = path::resolve(from);
  std::string dst = createdName(to, naming);
  struct stat st;
  if (src.empty() || statHeld(src, st) != 0 || S_ISDIR(st.st_mode)) {
    t_ferror = os::FileNotFound;
    return false;
  }
  if (dst.empty() || path::isUnmapped(dst)) {
    t_ferror = os::PathNotFound;
    return false;
  }
  struct stat dt;
  const bool replacing = statHeld(dst, dt) == 0;
  if (replacing) {
    if (S_ISDIR(dt.st_mode) || (dt.st_dev == st.st_dev && dt.st_ino == st.st_ino)) {
      t_ferror = os::AccessDenied;  // onto itself, or onto a directory
      return false;
    }
    if (failIfExists) {
      t_ferror = os::FileExists;
      return false;
    }
    if (openElsewhere(dst)) {
      t_ferror = os::SharingViolation;
      return false;
    }
  }
  int in = -1;
  if (const int err = io::openExisting(src, O_RDONLY, in)) {
    t_ferror = osCodeFromErrno(err);
    return false;
  }
  std::string tmp;
  const int out = createReplacement(dst, tmp);
  if (out < 0) {
    t_ferror = osCodeFromErrno(errno);
    ::close(in);
    return false;
  }
  bool ok = true;
  int err = 0;
  char buf[65536];
  for (off_t at = 0;;) {
    std::size_t got = 0;
    if ((err = io::readSomeAt(in, buf, sizeof buf, at, src, got)) != 0 ||
        (got > 0 && (err = io::writeAll(out, buf, got, dst)) != 0)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    at += static_cast<off_t>(got);
  }
  ::close(in);
  // A new copy takes the source's mode as far as the umask allows (as cp does), keeping
  // its execute bits where reading is allowed; a replaced target keeps its own mode.
  struct stat made;
  if (!replacing && ::fstat(out, &made) == 0) {
    const mode_t allowed = made.st_mode & 0666;
    ::fchmod(out, (st.st_mode & allowed) | (st.st_mode & 0111 & (allowed >> 2)));
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(out, times);
  return named(finishReplace(out, tmp, dst, ok, err), to, naming);
}

// ---- Directories --------------------------------------------------------------------

namespace {

Date dateOf(std::time_t t) {
  if (t <= 0) return Date();
  std::tm tm{};
  ::localtime_r(&t, &tm);
  // Julian day number of a Gregorian date.
  const int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
  const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  const int jd = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
  return Date::fromJulian(jd);
}

std::string timeOf(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::time_t birthTime(const std::string& file, std::time_t fallback) {
#ifdef STATX_BTIME
  ++t_entryLooks;
  struct statx sx {};
  const Beneath b(file);
  if (b.err() == 0 && ::statx(b.at(), b.name(), b.held() ? AT_SYMLINK_NOFOLLOW : 0, STATX_BTIME, &sx) == 0 &&
      (sx.stx_mask & STATX_BTIME))
    return static_cast<std::time_t>(sx.stx_btime.tv_sec);
#else
  (void)file;
#endif
  return fallback;
}

bool hasAttr(std::string_view attrs, char c) {
  for (char a : attrs)
    if (a == c || a == c + 32) return true;
  return false;
}

}  // namespace

std::vector<Mount> mounts() {
  std::vector<Mount> out;
  std::ifstream in("/proc/self/mountinfo");
  // Blanks and the like stand in a field as \ and three octal digits.
  auto unescape = [](const std::string& s) {
    std::string o;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
        o += static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        o += s[i];
      }
    }
    return o;
  };
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mountpoint options [optional...] - fstype source superopts
    std::vector<std::string> f;
    std::size_t i = 0;
    while (i < line.size()) {
      std::size_t j = line.find(' ', i);
      if (j == std::string::npos) j = line.size();
      f.push_back(line.substr(i, j - i));
      i = j + 1;
    }
    auto dash = std::find(f.begin(), f.end(), "-");
    if (f.size() < 5 || dash == f.end() || dash + 2 >= f.end()) continue;
    out.push_back({unescape(f[4]), *(dash + 1), unescape(*(dash + 2))});
  }
  return out;
}

const Mount* mountFor(const std::vector<Mount>& ms, const std::string& p) {
  const Mount* best = nullptr;
  for (const auto& m : ms) {
    const std::string mp = path::withSlash(m.point);
    if ((p == m.point || path::withSlash(p).compare(0, mp.size(), mp) == 0) &&
        (!best || m.point.size() >= best->point.size()))
      best = &m;
  }
  return best;
}

std::string volumeLabel(std::string_view p) {
  std::string r = path::canonical(p);
  const auto ms = mounts();
  const Mount* m = mountFor(ms, r);
  if (!m || m->source.empty() || m->source[0] != '/') return {};
  std::error_code ec;
  auto dev = std::filesystem::canonical(m->source, ec);
  if (ec) return {};
  for (const auto& e : std::filesystem::directory_iterator("/dev/disk/by-label", ec)) {
    std::error_code ec2;
    if (std::filesystem::canonical(e.path(), ec2) == dev && !ec2) {
      // udev escapes characters of labels as \xNN.
      std::string raw = e.path().filename().string(), out;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw.compare(i, 2, "\\x") == 0 && i + 3 < raw.size()) {
          out += static_cast<char>(std::stoi(raw.substr(i + 2, 2), nullptr, 16));
          i += 3;
        } else {
          out += raw[i];
        }
      }
      return out;
    }
  }
  return {};
}

std::vector<DirEntry> listDirectory(std::string_view mask, std::string_view attrs) {
  std::vector<DirEntry> rows;
  std::string n = path::normalize(mask);
  if (path::isUnmapped(n)) {
    t_ferror = os::PathNotFound;
    return rows;
  }
  std::string dir = path::dirPart(n), pattern = path::fileName(n);
  if (pattern.empty()) pattern = "*.*";
  std::string rdir = dir.empty() ? std::string() : path::resolve(dir);
  const bool wantDirs = hasAttr(attrs, 'D'), wantHidden = hasAttr(attrs, 'H');

  if (hasAttr(attrs, 'V')) {
    DirEntry v;
    v.name = volumeLabel(rdir.empty() ? "." : rdir);
    v.attributes = "V";
    rows.push_back(v);
  }

  DIR* d = openListing(rdir.empty() ? std::string(".") : rdir);
  if (!d) {
    t_ferror = osCodeFromErrno(errno);
    return rows;
  }
  std::vector<DirEntry> found;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    const bool dotDir = name == "." || name == "..";
    if (!path::wildMatch(pattern, name)) continue;
    const std::string full = rdir + name;
    struct stat st;
    if (statHeld(full, st) != 0 && lstatHeld(full, st) != 0) continue;
    DirEntry r;
    r.name = name;
    r.isDirectory = S_ISDIR(st.st_mode);
    const bool hidden = name[0] == '.' && !dotDir;
    if (r.isDirectory && !wantDirs) continue;
    if (hidden && !wantHidden) continue;
    r.size = r.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
    r.writeTime = st.st_mtim.tv_sec;
    r.accessTime = st.st_atim.tv_sec;
    r.createTime = birthTime(full, r.writeTime);
    if (accessHeld(full, W_OK) != 0 && !dotDir) r.attributes += 'R';
    if (hidden) r.attributes += 'H';
    if (r.isDirectory) r.attributes += 'D';
    found.push_back(std::move(r));
  }
  ::closedir(d);
  std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  rows.insert(rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  t_ferror = 0;
  return rows;
}

bool hasSubfolder(std::string_view folder) {
  const std::string n = path::normalize(path::withSlash(folder));
  if (path::isUnmapped(n)) return false;
  const std::string rdir = n.empty() ? std::string("./") : path::resolve(n);
  DIR* d = openListing(rdir);
  if (!d) return false;
  bool found = false;
  while (!found) {
    const dirent* e = ::readdir(d);
    if (!e) break;
    if (e->d_name[0] == '.') continue;  // ".", ".." and the hidden ones
    if (e->d_type == DT_DIR) {
      found = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      found = statHeld(rdir + e->d_name, st) == 0 && S_ISDIR(st.st_mode);
    }
  }
  ::closedir(d);
  return found;
}

std::uint64_t entryLooks() { return t_entryLooks; }

Value DIRECTORY(std::string_view mask, std::string_view attrs) {
  Value out = Value::array();
  for (const auto& r : listDirectory(mask, attrs)) {
    const bool label = r.attributes == "V" && r.writeTime == 0;
    out.items().push_back(Value::array({
        Value(r.name),
        Value(static_cast<double>(r.size)),
        Value(label ? Date() : dateOf(r.writeTime)),
        Value(label ? std::string("00:00:00") : timeOf(r.writeTime)),
        Value(r.attributes),
        Value(0),
        Value(label ? Date() : dateOf(r.createTime)),
        Value(label ? std::string("00:00:00") : timeOf(r.createTime)),
        Value(label ? Date() : dateOf(r.accessTime)),
        Value(label ? std::string("00:00:00") : timeOf(r.accessTime)),
    }));
  }
  return out;
}

int fileAttributes(std::string_view name) {
  std::string file = path::resolve(name);
  struct stat st;
  if (file.empty() || statHeld(file, st) != 0) return -1;
  int bits = 0;
  if (accessHeld(file, W_OK) != 0) bits |= 1;
  std::string trimmed = file;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string base = path::fileName(trimmed);
  if (!base.empty() && base[0] == '.' && base != "." && base != "..") bits |= 2;
  if (S_ISDIR(st.st_mode)) bits |= 16;
  return bits;
}

bool isDirectory(std::string_view p) {
  std::string r = path::resolve(p);
  struct stat st;
  return !r.empty() && statHeld(r, st) == 0 && S_ISDIR(st.st_mode);
}

int DIRMAKE(std::string_view p) {
  std::string n = path::normalize(p);
  if (n.empty() || path::isUnmapped(n)) return os::PathNotFound;
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  // Parents are found case-insensitively; the new directory keeps the name as given.
  std::string parent = path::dirPart(n);
  std::string target = (parent.empty() ? std::string() : path::resolve(parent)) + path::fileName(n);
  if (isDirectory(target) || path::resolve(target) != target) return 183;  // already exists
  return makeFolder(target);
}

int makeFolder(const std::string& path) {
  path::forgetListingsOf(path);
  const Beneath b(path);
  if (b.err() ? (errno = b.err(), true) : ::mkdirat(b.at(), b.name(), 0777) != 0)
    return errno == EEXIST ? 183 : errno == ENOENT ? os::PathNotFound : osCodeFromErrno(errno);
  return 0;
}

int DIRREMOVE(std::string_view p) {
  std::string r = path::resolve(p);
  if (r.empty()) return os::PathNotFound;
  path::forgetListingsOf(r);
  const Beneath b(r);
  if (b.err()) return osCodeFromErrno(b.err());
  if (::unlinkat(b.at(), b.name(), AT_REMOVEDIR) != 0) return errno == ENOENT ? os::PathNotFound : osCodeFromErrno(errno);
  return 0;
}

int DIRCHANGE(std::string_view p) {
  std::string r = path::resolve(p);
  if (r.empty() || path::isUnmapped(r)) return os::PathNotFound;
  if (::chdir(r.c_str()) != 0) return errno == ENOENT ? os::PathNotFound : osCodeFromErrno(errno);
  return 0;
}

std::string currentDirectory() {
  std::error_code ec;
  auto c = std::filesystem::current_path(ec);
  return ec ? std::string() : path::withSlash(c.string());
}

std::string CURDRIVE() {
  char c = path::driveOf(currentDirectory());
  return c ? std::string(1, c) : std::string("C");
}

std::string CURDIR() {
  std::string cwd = currentDirectory();
  std::string rest = path::driveOf(cwd) ? path::relativeToDrive(cwd) : cwd;
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  return rest;
}

std::string programFile() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string programDirectory() { return path::dirPart(programFile()); }

namespace {
std::string homeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (passwd* pw = ::getpwuid(::geteuid())) return pw->pw_dir;
  return "/tmp";
}
}  // namespace

std::string homeDirectory() { return path::withSlash(homeDir()); }

namespace {
std::string xdg(const char* var, const char* fallbackBelowHome) {
  if (const char* v = std::getenv(var); v && *v == '/') return path::withSlash(v);
  return path::withSlash(homeDir()) + fallbackBelowHome;
}
}  // namespace

std::string workingDirectory() {
  if (const char* h = std::getenv("DORVANW_HOME"); h && *h) return path::withSlash(h);
  return xdg("XDG_DATA_HOME", ".local/share/") + "dorvanw/";
}

bool enterWorkingDirectory() {
  std::string dir = workingDirectory();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!isDirectory(dir)) return false;
  return ::chdir(dir.c_str()) == 0;
}

std::string userConfigDirectory() { return xdg("XDG_CONFIG_HOME", ".config/") + "dorvanw/"; }
std::string systemConfigDirectory() { return "/etc/dorvanw/"; }

// ---- The scratch directory ----------------------------------------------------------

namespace {
std::once_flag g_scratchOnce;
std::string g_scratch;
pid_t g_scratchOwner = 0;
int g_scratchLockFd = -1;

// A private directory of this user: created 0700, refused when it is a link or owned by
// someone else (a shared /tmp must not let another user plant it).
bool privateDir(const std::string& dir) {
  ::mkdir(dir.c_str(), 0700);
  struct stat st;
  if (lstatHeld(dir, st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

void removeScratch() {
  if (g_scratch.empty() || ::getpid() != g_scratchOwner) return;  // a forked child leaves it
  // At the process's end, in its own private folder (0700, no other user enters it): the
  // layer's state may be gone by now.
  std::error_code ec;
  std::filesystem::remove_all(g_scratch, ec);
}

void sweepStale(const std::string& base) {
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
    std::string name = e.path().filename().string();
    if (name.size() < 2 || !e.is_directory()) continue;
    if (name[0] == 's') {
      // A set-up that never finished (the process died within it).
      std::error_code ec2;
      auto t = std::filesystem::last_write_time(e.path(), ec2);
      if (!ec2 && now - t > std::chrono::hours(24)) (void)removeTree(e.path().string());
      continue;
    }
    if (name[0] != 'p') continue;
    int fd = ::open((e.path() / ".lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;  // not one of ours
    const bool stale = db::ofdTryLock(fd, 0, 1, true);
    ::close(fd);
    if (stale) (void)removeTree(e.path().string());
  }
}

void makeScratch() {
  std::string base = userRuntimeDirectory();
  if (base.empty()) return;
  sweepStale(base);
  // Set up under an "s" name and renamed to its "p" name only once its lock is held, so a
  // sweep running meanwhile in another process never takes it for a dead one's.
  const std::string suffix = std::to_string(::getpid()) + "-XXXXXX";
  std::string tmpl = base + "s" + suffix;
  if (!::mkdtemp(tmpl.data())) return;
  // A lock held for the process lifetime tells a later sweep that this one is alive.
  g_scratchLockFd = ::open((tmpl + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  std::string final = base + "p" + tmpl.substr(base.size() + 1);
  if (g_scratchLockFd < 0 || !db::ofdTryLock(g_scratchLockFd, 0, 1, false) ||
      io::renameOnly(tmpl, final) != 0) {
    (void)removeTree(tmpl);
    return;
  }
  g_scratch = final + "/";
  g_scratchOwner = ::getpid();
  std::atexit(removeScratch);
  io::setScratchFolder(g_scratch);
}
}  // namespace

std::string userRuntimeDirectory() {
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/' && privateDir(path::withSlash(r) + "dorvanw"))
    return path::withSlash(r) + "dorvanw/";
  // Without a session's runtime folder, the machine's shared memory folder where it is a
  // memory file system, as that folder is: the work tables made there (a list's lines, a
  // run's copies) never wait for a disk, and making and removing them costs no disk's
  // file system its inode work. Only where it cannot be made private, /tmp.
  const std::string uid = std::to_string(::geteuid());
  if (struct statfs sf{}; ::statfs("/dev/shm", &sf) == 0 && sf.f_type == TMPFS_MAGIC) {
    const std::string shm = "/dev/shm/dorvanw-" + uid;
    if (privateDir(shm)) return shm + "/";
  }
  const std::string tmp = "/tmp/dorvanw-" + uid;
  return privateDir(tmp) ? tmp + "/" : std::string();
}

void sweepScratchDirectories() {
  std::string base = userRuntimeDirectory();
  if (!base.empty()) sweepStale(base);
}

std::string scratchDirectory() {
  std::call_once(g_scratchOnce, makeScratch);
  return g_scratch;
}

std::string GETTEMPPATH() { return scratchDirectory(); }

std::string GETTEMPFILENAME(std::string_view prefix) {
  std::string dir = scratchDirectory();
  if (dir.empty()) {
    t_ferror = os::PathNotFound;
    return {};
  }
  std::string pre = path::foldCase(prefix);
  for (char& c : pre)
    if (c == '/' || c == '\\') c = '_';
  std::string tmpl = dir + pre.substr(0, 3) + "XXXXXX.tmp";
  int fd = createUnique(tmpl, 4);
  if (fd < 0) {
    t_ferror = osCodeFromErrno(errno);
    return {};
  }
  ::close(fd);
  return tmpl;
}

int openNamelessScratch() {
  const std::string dir = scratchDirectory();
  if (dir.empty()) {
    errno = ENOENT;
    return -1;
  }
#ifdef O_TMPFILE
  if (const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0) return fd;
#endif
  // A file system without nameless files: a fresh name in the private folder, gone at once.
  std::string tmpl = dir + "nameXXXXXX.tmp";
  const int fd = createUnique(tmpl, 4);
  if (fd >= 0) (void)io::removeFile(tmpl);
  return fd;
}

// ---- Environment and processes ------------------------------------------------------

std::string GETENV(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

std::string expandEnvironment(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '%') {
      auto close = text.find('%', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        std::string name(text.substr(i + 1, close - i - 1));
        if (const char* v = std::getenv(name.c_str())) {
          out += v;
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

bool findProgram(const std::string& program, std::string* fullPath) {
  if (program.empty()) return false;
  auto ok = [&](const std::string& p) {
    struct stat st;
    if (statHeld(p, st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0) {
      if (fullPath) *fullPath = p;
      return true;
    }
    return false;
  };
  if (program.find('/') != std::string::npos) return ok(program);
  std::string pathVar = GETENV("PATH");
  if (pathVar.empty()) pathVar = "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t i = 0; i <= pathVar.size();) {
    std::size_t j = pathVar.find(':', i);
    if (j == std::string::npos) j = pathVar.size();
    std::string dir = pathVar.substr(i, j - i);
    if (!dir.empty() && ok(path::withSlash(dir) + program)) return true;
    i = j + 1;
  }
  return false;
}

namespace {
std::mutex g_childrenMutex;
std::vector<pid_t> g_children;  // started without waiting; reaped on later calls

void reapChildren() {
  std::lock_guard lock(g_childrenMutex);
  g_children.erase(std::remove_if(g_children.begin(), g_children.end(),
                                  [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; }),
                   g_children.end());
}

int waitExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}
}  // namespace

int runProgram(const std::string& program, const std::vector<std::string>& args, bool wait) {
  reapChildren();
  std::string exe;
  if (!findProgram(program, &exe)) return -1;
  auto argv = argvOf(program, args);
  pid_t pid;
  if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  if (!wait) {
    std::lock_guard lock(g_childrenMutex);
    g_children.push_back(pid);
    return 0;
  }
  return waitExit(pid);
}

int runProgramIO(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                 std::string* output) {
  reapChildren();
  std::string exe;
  if (!findProgram(program, &exe)) return -1;
  int inPipe[2], outPipe[2];
  if (::pipe2(inPipe, O_CLOEXEC) != 0) return -1;
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    ::close(inPipe[0]);
    ::close(inPipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  auto argv = argvOf(program, args);
  pid_t pid;
  int rc = ::posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  if (rc != 0) {
    ::close(inPipe[1]);
    ::close(outPipe[0]);
    return -1;
  }
  // Feed and drain together so neither side blocks on a full pipe.
  std::size_t sent = 0;
  int inFd = inPipe[1];
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  ::fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
  if (inFd >= 0) ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  bool outOpen = true;
  // A reader that went away must not kill us with SIGPIPE: the signal is blocked for this
  // thread only (other threads keep their handling) and a pending one is taken back below.
  sigset_t pipeSet, oldSet;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);
  bool brokenPipe = false;
  while (outOpen || inFd >= 0) {
    pollfd fds[2];
    int n = 0;
    if (outOpen) fds[n++] = {outPipe[0], POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < n; ++k) {
      if (fds[k].fd == outPipe[0] && fds[k].revents) {
        char buf[4096];
        ssize_t r = ::read(outPipe[0], buf, sizeof buf);
        if (r > 0 && output) output->append(buf, static_cast<std::size_t>(r));
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) outOpen = false;
      } else if (fds[k].fd == inFd && fds[k].revents) {
        ssize_t w = ::write(inFd, input.data() + sent, input.size() - sent);
        if (w > 0) sent += static_cast<std::size_t>(w);
        if (w < 0 && errno == EPIPE) brokenPipe = true;
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
          ::close(inFd);
          inFd = -1;
        }
      }
    }
  }
  if (brokenPipe) {
    const timespec zero{0, 0};
    ::sigtimedwait(&pipeSet, nullptr, &zero);
  }
  ::pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
  if (inFd >= 0) ::close(inFd);
  ::close(outPipe[0]);
  int code = waitExit(pid);
  // Input the program did not take is a failure to deliver it.
  if (code == 0 && sent < input.size()) return -1;
  return code;
}

}  // namespace platform::sys
