#include "platform/db/inflight.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_map>
#include <mutex>

#include "platform/db/dberror.h"
#include "platform/db/ofdlock.h"
#include "platform/db/readcount.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/writefault.h"

namespace platform::db {

namespace {

// Far more writers of one table than a data directory ever has at once.
constexpr long kMaxSlots = 4096;
// What a writer's byte holds (InFlightMark's kChanges and kAppending).
constexpr char kChangesBit = 1;
constexpr char kAppendingBit = 2;

[[noreturn]] void markUnreadable(const std::string& path, int err) {
  fail(dbgen::Read, std::string("cannot read the in-flight marks: ") + std::strerror(err), path, osCodeOf(err));
}

// The mark file's bytes (it stays tiny: one byte per writer that ever held the table at
// the same time as others); nullopt when they cannot be read, which is never taken for
// marks that are clear.
std::optional<std::string> readAll(int fd, const std::string& path) {
  std::string bytes;
  if (sys::io::readWhole(fd, bytes, path, kMaxSlots) != 0) return std::nullopt;
  return bytes;
}

// The same for a look at the marks through a descriptor just opened, whose size that open
// saw: the bytes up to that size, in one read. A byte written past it since is a claim
// made after the look by a writer alive then, which the look could as well have come
// before; every byte a gone writer left was written before it went.
std::optional<std::string> readSeen(int fd, const struct stat& seen, const std::string& path) {
  if (seen.st_size < 0 || seen.st_size > kMaxSlots) return readAll(fd, path);  // told as that read tells it
  std::string bytes(static_cast<std::size_t>(seen.st_size), '\0');
  std::size_t got = 0;
  if (!bytes.empty()) {
    if (const int err = sys::io::readAllAt(fd, bytes.data(), bytes.size(), 0, path, got)) {
      errno = err;
      return std::nullopt;
    }
  }
  bytes.resize(got);
  return bytes;
}

[[noreturn]] void markFailed(const std::string& path, int err) {
  fail(dbgen::Write, std::string("cannot set the in-flight mark: ") + std::strerror(err), path, osCodeOf(err));
}
// The same where the mark's sync, or its folder's, failed: a failed sync (isFailedSync).
[[noreturn]] void markSyncFailed(const std::string& path, int err) {
  failSync(std::string("cannot set the in-flight mark: ") + std::strerror(err), path, osCodeOf(err));
}

// A mark file made new takes the mode and group of its table.
void takeTablesPermissions(int fd, const struct stat& table) {
  (void)!::fchown(fd, static_cast<uid_t>(-1), table.st_gid);  // a group the creator is not in stays its own
  (void)sys::io::setMode(fd, table.st_mode & 0666);
}

// Opens the mark file, creating it with the permissions of the table beside it (its mode
// and group), so that every user who may write the table may mark it: the process's umask
// would leave it writable for its creator alone.
// made: the file is new, made by this call.
// A mark file that stands from an earlier writer (they stay, see InFlightMark::release)
// follows the table as a new one would: one of this user's takes the table's mode and group
// again (an administrator may have changed the table's since), and one this user may not
// write, with no byte set and no writer holding one, is made anew under the same name.
bool staleForThisUser(const std::string& path) {
  int fd = -1;
  if (sys::io::openExisting(path, O_RDONLY, fd) != 0) return false;
  // A read lock over every byte is refused while any writer holds its own.
  bool stale = ofdTryLock(fd, 0, kMaxSlots, false);
  if (stale) {
    const auto bytes = readAll(fd, path);
    stale = bytes && std::all_of(bytes->begin(), bytes->end(), [](char c) { return c == 0; });
    if (stale) stale = sys::io::removeFile(path) == 0;
  }
  ::close(fd);  // lets go of the lock
  return stale;
}

void followTable(int fd, const struct stat& table) {
  struct stat held {};
  if (::fstat(fd, &held) != 0 || held.st_uid != ::geteuid()) return;
  if (held.st_gid != table.st_gid) (void)!::fchown(fd, static_cast<uid_t>(-1), table.st_gid);
  if ((held.st_mode & 0777) != (table.st_mode & 0666)) (void)sys::io::setMode(fd, table.st_mode & 0666);
}

int openMarkFile(const std::string& path, const std::string& dbfPath, bool& made) {
  made = false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = -1;
    const int err = sys::io::createFile(path, O_RDWR, 0, fd);
    if (fd >= 0) {
      struct stat table {};
      if (sys::io::statNamed(dbfPath, table) == 0) followTable(fd, table);
      return fd;
    }
    if (err == EACCES && staleForThisUser(path)) continue;
    if (err != ENOENT) markFailed(path, err);
    struct stat table {};
    const bool known = sys::io::lookAt(dbfPath, table) == 0;
    if (const int made = sys::io::createExclusive(path, 0600, fd)) {
      if (made == EEXIST) continue;  // another writer made it meanwhile
      markFailed(path, made);
    }
    if (known) takeTablesPermissions(fd, table);
    made = true;
    return fd;
  }
  markFailed(path, EEXIST);
}

std::atomic<std::uint64_t> g_looks{0};

// The descriptors of marks held to the process's end (InFlightMark::release).
std::vector<int>& keptForTheProcess() {
  static auto* kept = new std::vector<int>();  // outlives every mark
  return *kept;
}

// The tables whose marks are kept for the session, and the bytes kept for them meanwhile
// (keepMarkForTheSession): one a table, handed from each closing writer to the next one.
struct SessionMark {
  int fd = -1;
  long slot = -1;
  unsigned char onFile = 0;
};
struct SessionMarks {
  std::mutex mutex;
  std::vector<std::string> tables;  // their mark files' paths
  std::unordered_map<std::string, SessionMark> held;
};
SessionMarks& sessionMarks() {
  static auto* marks = new SessionMarks();  // outlives every mark
  return *marks;
}

// Whether the mark file is one whose byte is kept for the session (s.mutex held).
bool listed(const SessionMarks& s, const std::string& markPath) {
  return std::find(s.tables.begin(), s.tables.end(), markPath) != s.tables.end();
}

bool keptForTheSession(const std::string& markPath) {
  SessionMarks& s = sessionMarks();
  std::lock_guard<std::mutex> lock(s.mutex);
  return listed(s, markPath);
}

// The mark file still stands at its path: not deleted, moved or replaced since it was opened.
bool stillThere(int fd, const std::string& path) {
  g_looks.fetch_add(1, std::memory_order_relaxed);
  struct stat at {}, held {};
  return sys::io::lookAt(path, at) == 0 && ::fstat(fd, &held) == 0 && at.st_dev == held.st_dev &&
         at.st_ino == held.st_ino;
}

}  // namespace

std::uint64_t markFileLooks() { return g_looks.load(std::memory_order_relaxed); }

std::string inFlightPath(const std::string& dbfPath) {
  const std::size_t slash = dbfPath.find_last_of("/\\");
  const std::size_t dot = dbfPath.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? dbfPath.substr(0, dot) : dbfPath) + ".ntm";
}

void InFlightMark::put(const std::string& dbfPath, unsigned bits, bool durable, bool wait) {
  const auto to = static_cast<unsigned char>(bits);
  // What this set guards is written after the commit that owed the settle.
  owed_ = false;
  keptSettled_ = false;
  if (inRound_) {
    // Bits the byte on the file holds already, on the disk before any write they guard.
    if (!durable && !checkDue_ && !unsure_ && (to & ~onFile_) == 0) {
      bits_ = to;
      return;
    }
    awaitRound();
  }
  if (to & ~bits_) {
    // A mark file deleted or replaced while this writer holds it marks nothing the index
    // check sees: the byte is claimed again in the file that stands at the path now.
    if (fd_ >= 0 && checkDue_ && !stillThere(fd_, path_)) release(false);
    checkDue_ = false;
    if (fd_ < 0) claim(dbfPath);
  }
  if (fd_ < 0) return;  // no byte held: nothing marked
  // Bits cleared but not settled are still set on the file: the byte keeps them.
  const auto want = static_cast<unsigned char>(onFile_ | to);
  if (want != onFile_ || unsure_) write(want);
  bits_ = to;
  // A set the disk may not hold yet stands there before the first write it guards: a power
  // cut that keeps a page of an index and takes the mark back would leave the index
  // disagreeing with its table unmarked, which no check sees. Set and safe since, it needs
  // no sync: no clear of it reaches the file before the pages it covers are synced.
  if (wait && (durable || (to & ~durable_))) makeDurable();
}

void InFlightMark::write(unsigned char to) {
  // A write that fails leaves the byte as it was on file or not: what it holds is unsure,
  // and the next set or settle writes it again rather than take it for done.
  const char b = static_cast<char>(to);
  unsynced_ = true;
  if (const int err = sys::io::pwriteAll(fd_, &b, 1, slot_, path_)) {
    unsure_ = true;
    markFailed(path_, err);
  }
  onFile_ = to;
  unsure_ = clearRefused_ = false;
}

void InFlightMark::settle() {
  if (fd_ < 0 || (onFile_ == bits_ && !unsure_)) return;
  if (inRound_) {
    // The clear may not reach the file ahead of the set it ends.
    settleDue_ = true;
    return;
  }
  // The byte, set and synced, stays so for the table's next writer here (see
  // keepMarkForTheSession); the session's end clears it.
  if (!unsure_ && !unsynced_ && durable_ == onFile_ && keptForTheSession(path_)) {
    keptSettled_ = true;
    return;
  }
  writeSettled();
}

void InFlightMark::writeSettled() {
  // A cleared bit is no longer sure on the disk once its clear is written, however that write
  // ends: its next set waits for the disk again.
  durable_ &= bits_;
  const char b = static_cast<char>(bits_);
  unsynced_ = true;
  // A clear the disk refuses leaves the byte set on the file (or unsure: the next set or
  // settle writes it again): a mark too many, which has the indexes rebuilt, and no failure
  // of the work it followed, which stands.
  sys::injectedWriteLosesNothing = true;
  const int err = sys::io::pwriteAll(fd_, &b, 1, slot_, path_);
  sys::injectedWriteLosesNothing = false;
  if (err != 0) {
    unsure_ = clearRefused_ = true;
    return;
  }
  onFile_ = bits_;
  unsure_ = clearRefused_ = false;
}

void InFlightMark::setTogether(const std::vector<std::pair<InFlightMark*, std::string>>& marks, bool durable) {
  std::vector<Together> all;
  all.reserve(marks.size());
  for (const auto& [m, dbfPath] : marks) all.push_back({m, dbfPath});
  setTogether(all, durable);
}

std::vector<InFlightMark*> InFlightMark::putTogether(const std::vector<Together>& marks, bool durable) {
  for (const auto& t : marks)
    t.mark->put(t.dbfPath, t.mark->bits_ | (t.changes ? kChanges : 0) | (t.appending ? kAppending : 0), durable, false);
  // A byte set before and safe since waits for nothing (put made no write of it).
  std::vector<InFlightMark*> waiting;
  for (const auto& t : marks) {
    InFlightMark* m = t.mark;
    if (m->fd_ >= 0 && (durable || (m->bits_ & ~m->durable_)) &&
        std::find(waiting.begin(), waiting.end(), m) == waiting.end())
      waiting.push_back(m);
  }
  return waiting;
}

void InFlightMark::syncedTogether(const std::vector<InFlightMark*>& waiting, std::vector<sys::io::SyncDue>& dues) {
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    InFlightMark& m = *waiting[i];
    if (!m.unsynced_) continue;
    if (const int err = dues[i].sync(m.fd_, m.path_)) {
      m.unsure_ = true;
      markSyncFailed(m.path_, err);
    }
    m.unsynced_ = false;
  }
  // The folders of the mark files made here, each once.
  std::vector<std::string> synced;
  for (InFlightMark* m : waiting) {
    if (m->madeUnsynced_) {
      const std::string folder = sys::io::folderOf(m->path_);
      if (std::find(synced.begin(), synced.end(), folder) == synced.end()) {
        if (const int err = sys::io::syncFolder(folder)) {
          m->unsure_ = true;
          markSyncFailed(m->path_, err);
        }
        synced.push_back(folder);
      }
      m->madeUnsynced_ = false;
    }
    m->durable_ = m->onFile_;
  }
}

void InFlightMark::setTogether(const std::vector<Together>& marks, bool durable) {
  const std::vector<InFlightMark*> waiting = putTogether(marks, durable);
  // The bytes' syncs, waiting together; each answer is told below by its mark's own sync.
  std::vector<sys::io::SyncDue> dues(waiting.size());
  std::vector<sys::io::DueSync> files;
  for (std::size_t i = 0; i < waiting.size(); ++i)
    if (waiting[i]->unsynced_) {
      dues[i].written();
      files.push_back({&dues[i], waiting[i]->fd_});
    }
  sys::io::syncTogether(files);
  syncedTogether(waiting, dues);
}

void InFlightMark::setAside(const std::vector<Together>& marks, std::function<void()> failed) {
  std::vector<InFlightMark*> waiting = putTogether(marks, false);
  auto dues = std::make_shared<std::vector<sys::io::SyncDue>>(waiting.size());
  std::vector<int> fds;
  for (std::size_t i = 0; i < waiting.size(); ++i)
    if (waiting[i]->unsynced_) {
      (*dues)[i].written();
      fds.push_back(waiting[i]->fd_);
    }
  if (fds.empty()) {
    syncedTogether(waiting, *dues);
    return;
  }
  for (InFlightMark* m : waiting) m->inRound_ = true;
  sys::io::syncAside(fds, [waiting, dues, failed = std::move(failed)](const std::vector<int>& errs) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < waiting.size(); ++i)
      if ((*dues)[i].due()) (*dues)[i].answered(errs[at++]);
    for (InFlightMark* m : waiting) m->inRound_ = false;
    try {
      syncedTogether(waiting, *dues);
    } catch (...) {
      for (InFlightMark* m : waiting) m->settleDue_ = false;  // the byte stays set: a mark too many
      if (failed) failed();
      throw;
    }
    for (InFlightMark* m : waiting)
      if (std::exchange(m->settleDue_, false)) m->settle();
  });
}

void InFlightMark::awaitRound() {
  if (inRound_) sys::io::awaitSyncsAside();
}

void InFlightMark::makeDurable() {
  // A failed sync may have lost the byte: what it holds on the disk is unsure, and the
  // next set writes it again.
  if (unsynced_) {
    if (const int err = sys::io::syncData(fd_, path_)) {
      unsure_ = true;
      markSyncFailed(path_, err);
    }
    unsynced_ = false;
  }
  if (madeUnsynced_) {
    if (const int err = sys::io::syncFolder(sys::io::folderOf(path_))) {
      unsure_ = true;
      markSyncFailed(path_, err);
    }
    madeUnsynced_ = false;
  }
  durable_ = onFile_;
}

void InFlightMark::claim(const std::string& dbfPath) {
  path_ = inFlightPath(dbfPath);
  // The byte a writer of this session left set and synced (keepMarkForTheSession), taken
  // over while its file still stands at the path.
  std::optional<SessionMark> kept;
  {
    SessionMarks& s = sessionMarks();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (auto it = s.held.find(path_); it != s.held.end()) {
      kept = it->second;
      s.held.erase(it);
    }
  }
  if (kept) {
    if (stillThere(kept->fd, path_)) {
      fd_ = kept->fd;
      slot_ = kept->slot;
      onFile_ = durable_ = kept->onFile;
      return;
    }
    ::close(kept->fd);  // a file gone or replaced since: the byte marks nothing any more
  }
  // A writer that removes the file at its clean close holds every byte's lock meanwhile
  // (release): a claim that finds them all taken tries again shortly.
  for (int round = 0; round < 200; ++round) {
    bool made = false;
    fd_ = openMarkFile(path_, dbfPath, made);
    // The first byte that no live writer holds and no gone writer left marked.
    for (long i = 0; i < kMaxSlots && slot_ < 0; ++i) {
      if (!ofdTryLock(fd_, static_cast<std::uint64_t>(i), 1, true)) continue;
      char b = 0;
      std::size_t got = 0;
      // A byte that cannot be read may hold a gone writer's mark: nothing is claimed then.
      if (const int err = sys::io::readAllAt(fd_, &b, 1, i, path_, got)) {
        ::close(fd_);
        fd_ = -1;
        slot_ = -1;
        markUnreadable(path_, err);
      }
      if (got == 0 || b == 0) slot_ = i;
      else ofdUnlock(fd_, static_cast<std::uint64_t>(i), 1);
    }
    // Once a byte is held no clean close removes the file; one removed before that is
    // another file than the path's now.
    if (slot_ >= 0 && stillThere(fd_, path_)) {
      madeUnsynced_ = made;
      madeByClaim_ = made;
      return;
    }
    ::close(fd_);
    fd_ = -1;
    slot_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  markFailed(path_, EBUSY);
}

void InFlightMark::release(bool tidy) {
  // Its round's syncs end before its descriptor goes. A failure they tell here is nobody's
  // to hear (a close, perhaps in a destructor): the marks it left unsure write and wait
  // again at their next set, which every area makes anew (setAside's failed).
  try {
    awaitRound();
  } catch (...) {
  }
  inRound_ = settleDue_ = owed_ = false;
  if (fd_ >= 0 && std::exchange(keptSettled_, false)) {
    bool handed = false;
    if (bits_ == 0 && !unsure_ && !clearRefused_ && !unsynced_) {
      SessionMarks& s = sessionMarks();
      std::lock_guard<std::mutex> lock(s.mutex);
      if (listed(s, path_) && !s.held.count(path_)) {
        s.held[path_] = SessionMark{fd_, slot_, onFile_};
        handed = true;
      }
    }
    if (handed) {
      fd_ = -1;
      bits_ = onFile_ = durable_ = 0;
      madeUnsynced_ = madeByClaim_ = false;
      slot_ = -1;
      path_.clear();
      return;
    }
    // Another writer's byte is kept already, or the session ended meanwhile: this one's
    // pages are synced, and its clear is written as any settle's.
    writeSettled();
  }
  if (fd_ >= 0) {
    // The file goes when no other writer holds a byte of it (all of them locked here at
    // once) and no byte is marked; a writer claiming one meanwhile finds the file gone once
    // it has its byte, and makes it again.
    if (tidy && madeByClaim_ && bits_ == 0 && onFile_ == 0 && ofdTryLock(fd_, 0, kMaxSlots, true)) {
      // Marks that cannot be read are left where they are.
      const auto bytes = readAll(fd_, path_);
      if (bytes && std::all_of(bytes->begin(), bytes->end(), [](char c) { return c == 0; }) && stillThere(fd_, path_))
        (void)sys::io::removeFile(path_);
    }
    // A byte whose clear the disk refused after the work it marked was done stays held to
    // the process's end: no later open here takes it for a killed writer's (whose table it
    // would repair as one a change broke off); the next start's index check rebuilds it.
    if (clearRefused_) keptForTheProcess().push_back(fd_);
    else ::close(fd_);  // lets go of the byte's lock
  }
  fd_ = -1;
  bits_ = onFile_ = durable_ = 0;
  unsure_ = clearRefused_ = false;
  unsynced_ = madeUnsynced_ = madeByClaim_ = false;
  slot_ = -1;
  path_.clear();
}

namespace {

std::atomic<std::uint64_t> g_opens{0};

// The look lent to the open that follows it on this thread (MarkFileLook).
thread_local MarkFileLook* t_lent = nullptr;

// The looks kept for the opener of a table held alone (AloneOpenLook).
thread_local AloneOpenLook* t_alone = nullptr;

// The bytes of a table's mark file, read through a descriptor opened here and left open for
// the caller (who looks at its locks, then closes it); none, and no descriptor, without a
// mark file. One that is there but cannot be opened or read is not clear: a failed read.
std::optional<std::string> markBytes(const std::string& path, int& fd) {
  g_opens.fetch_add(1, std::memory_order_relaxed);
  struct stat seen {};
  fd = sys::io::openFd(path, O_RDONLY, &seen);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    markUnreadable(path, errno);
  }
  auto read = readSeen(fd, seen, path);
  if (!read) {
    const int err = errno;
    ::close(fd);
    markUnreadable(path, err);
  }
  return read;
}

// Whether the bytes read through fd hold a change mark that no live writer's lock covers.
bool changesLeft(int fd, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if ((bytes[i] & kChangesBit) == 0) continue;
    // A live writer holds its byte's lock: its changes are still on their way, not lost.
    if (ofdTryLock(fd, i, 1, false)) {
      ofdUnlock(fd, i, 1);
      return true;
    }
  }
  return false;
}

}  // namespace

std::uint64_t markFileOpens() { return g_opens.load(std::memory_order_relaxed); }

void keepMarkForTheSession(const std::string& dbfPath) {
  SessionMarks& s = sessionMarks();
  const std::string path = inFlightPath(dbfPath);
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!listed(s, path)) s.tables.push_back(path);
}

void endSessionMarks() {
  SessionMarks& s = sessionMarks();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.tables.clear();
  for (auto& [path, kept] : s.held) {
    // Every page the byte covered was synced at its writer's close. A clear the disk
    // refuses leaves the byte set: a mark too many, which has the indexes rebuilt.
    const char clear = 0;
    sys::injectedWriteLosesNothing = true;
    (void)sys::io::pwriteAll(kept.fd, &clear, 1, kept.slot, path);
    sys::injectedWriteLosesNothing = false;
    ::close(kept.fd);  // lets go of the byte's lock
  }
  s.held.clear();
}

int standMarkFile(const std::string& dbfPath) {
  const std::string path = inFlightPath(dbfPath);
  struct stat table {};
  if (const int err = sys::io::lookAt(dbfPath, table)) return err;
  int fd = -1;
  // One that stands already (an earlier table's, a writer's meanwhile) stays as it is.
  if (const int err = sys::io::createExclusive(path, 0600, fd)) return err == EEXIST ? 0 : err;
  takeTablesPermissions(fd, table);
  ::close(fd);
  return 0;
}

bool inFlightLeft(const std::string& dbfPath) {
  const std::string path = inFlightPath(dbfPath);
  int fd = -1;
  const auto read = markBytes(path, fd);
  if (!read) return false;
  const bool left = changesLeft(fd, *read);
  ::close(fd);
  return left;
}

MarkFileLook::MarkFileLook(const std::string& dbfPath) : path_(inFlightPath(dbfPath)) {
  std::optional<std::string> read;
  bool none = false;
  struct stat seen {};
  g_opens.fetch_add(1, std::memory_order_relaxed);
  fd_ = sys::io::openFd(path_, O_RDWR, &seen);
  if (fd_ >= 0) {
    read = readSeen(fd_, seen, path_);
    if (!read) {
      const int err = errno;
      ::close(std::exchange(fd_, -1));
      markUnreadable(path_, err);
    }
    writable_ = true;
  } else if (errno == ENOENT || errno == ENOTDIR) {
    none = true;
  }
  // Not to be written by this user (or not a file to write): read as inFlightLeft reads it,
  // which tells what refuses that.
  if (fd_ < 0 && !none) read = markBytes(path_, fd_);
  if (read) left_ = changesLeft(fd_, *read);
  outer_ = std::exchange(t_lent, this);
}

MarkFileLook::~MarkFileLook() {
  t_lent = outer_;
  if (fd_ >= 0) ::close(fd_);
}

bool appendMarked(const std::string& dbfPath) {
  int fd = -1;
  const auto read = markBytes(inFlightPath(dbfPath), fd);
  if (!read) return false;
  ::close(fd);
  return std::any_of(read->begin(), read->end(), [](char c) { return (c & kAppendingBit) != 0; });
}

AloneOpenLook::AloneOpenLook() : outer_(std::exchange(t_alone, this)) {}

AloneOpenLook::~AloneOpenLook() { t_alone = outer_; }

bool AloneOpenLook::left(const std::string& dbfPath) const {
  return !path_.empty() && path_ == inFlightPath(dbfPath) ? left_ : inFlightLeft(dbfPath);
}

GoneAppends::GoneAppends(const std::string& dbfPath, bool alone) : path_(inFlightPath(dbfPath)) {
  // The opener of a table alone may take this look's finding for its own: only the last
  // open's counts (the one that holds the table now), and only an open alone's.
  AloneOpenLook* kept = t_alone;
  if (kept && (alone || kept->path_ == path_)) kept->path_.clear();
  if (!alone) kept = nullptr;
  // The look before the open, with nothing left in flight, has the file open already.
  for (const MarkFileLook* look = t_lent; look && fd_ < 0; look = look->outer_)
    if (look->path_ == path_ && look->writable_ && !look->left_ && look->fd_ >= 0) {
      fd_ = look->fd_;
      lent_ = true;
    }
  struct stat seen {};
  if (!lent_) {
    g_opens.fetch_add(1, std::memory_order_relaxed);
    fd_ = sys::io::openFd(path_, O_RDWR, &seen);
  }
  if (fd_ < 0) {
    // No mark file: nothing in flight. One there that this open could not take is left to
    // the opener's own look, which tells what refuses it.
    if (kept && (errno == ENOENT || errno == ENOTDIR)) {
      kept->path_ = path_;
      kept->left_ = false;
    }
    return;
  }
  // Marks that cannot be read explain nothing: the records past the count stay for the
  // table's check to tell. A lent descriptor's size was seen by the look, before the repair
  // check: it is read whole.
  const auto read = lent_ ? readAll(fd_, path_) : readSeen(fd_, seen, path_);
  if (!read) return;
  const std::string& bytes = *read;
  if (kept) {
    kept->left_ = changesLeft(fd_, bytes);
    kept->path_ = path_;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if ((bytes[i] & kAppendingBit) == 0) continue;
    // A live writer holds its byte's lock; so does another opener settling the same marks.
    if (ofdTryLock(fd_, i, 1, true)) slots_.emplace_back(static_cast<long>(i), bytes[i]);
  }
}

GoneAppends::~GoneAppends() {
  if (lent_) {
    for (const auto& [slot, bits] : slots_) ofdUnlock(fd_, static_cast<std::uint64_t>(slot), 1);
  } else if (fd_ >= 0) {
    ::close(fd_);  // lets go of the bytes' locks
  }
}

void GoneAppends::settle() {
  for (auto& [slot, bits] : slots_) {
    // A change mark of the same writer stays for the index check.
    const char left = static_cast<char>(bits & ~kAppendingBit);
    if (const int err = sys::io::pwriteAll(fd_, &left, 1, slot, path_)) markFailed(path_, err);
    bits = left;
  }
}

void forgetInFlight(const std::string& dbfPath) { (void)sys::io::removeFile(inFlightPath(dbfPath)); }

}  // namespace platform::db
