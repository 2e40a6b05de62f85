#include "platform/db/holders.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/db/ofdlock.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/winapi.h"
#include "platform/time/dates.h"

namespace platform::db {

namespace {

// Far more processes on one data folder than it ever has at once.
constexpr long kSlots = 4096;
// A slot's record; its lock bytes lie far beyond the records, below every other lock byte
// of the program's files (the share-mode check's from 0x3FFFFFE0, the table's from
// 0x3FFFFFF0): in the register the slot's own, in a table the slot's marks.
constexpr std::size_t kRecord = 256;
constexpr std::uint64_t kSlotLock = 0x3FFF0000ULL;
constexpr std::uint64_t kTaskLockMark = 0x3FFF1000ULL;
constexpr char kMagic[] = "DWM1";
constexpr char kSep = '\x1f';

std::uint64_t markByte(Holding kind, long slot) {
  return (kind == Holding::Open ? kSlotLock : kTaskLockMark) + static_cast<std::uint64_t>(slot);
}

// The machine's name as the program shows it everywhere (the event log's, the journal's).
std::string machineName() { return sys::win::GetComputerNameA(); }

std::string nowStamp() { return DTOS(DATE()) + TIME().substr(0, 2) + TIME().substr(3, 2); }

// The register of one folder as this process holds it.
struct Held {
  int fd = -1;
  long slot = -1;
  std::string path;
  bool due = false;  // the record on the file is not the one last written (its write failed)
};

struct State {
  std::mutex m;
  std::string user;
  std::string task;
  std::string since;
  std::map<std::string, Held> folders;  // by folder path as the tables name it
  SharedFolderTest shared;
};

State& state() {
  static State& s = *[] {
    auto* made = new State;
    // A forked child (a test's other workstation) is another process: it claims slots of its
    // own rather than write into the parent's.
    ::pthread_atfork([] { state().m.lock(); }, [] { state().m.unlock(); },
                     [] {
                       State& c = state();
                       for (auto& [folder, h] : c.folders)
                         if (h.fd >= 0) ::close(h.fd);
                       c.folders.clear();
                       c.m.unlock();
                     });
    return made;
  }();
  return s;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string registerPath(const std::string& folder) {
  return (folder == "/" ? folder : folder + "/") + kHolderRegister;
}

// A register that is a regular file with one name only: a second name (a hard link made by
// someone else) could be another file of theirs.
bool plain(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// A field of the record: its separator and line ends never inside.
std::string field(std::string text) {
  std::erase_if(text, [](char c) { return c == kSep || c == '\n' || c == '\r' || c == '\0'; });
  return text;
}

std::string recordText(State& s) {
  std::string r = std::string(kMagic) + kSep + field(machineName()) + kSep +
                  field(s.user.empty() ? sys::win::GetUserNameA() : s.user) + kSep + std::to_string(::getpid()) +
                  kSep + field(s.task) + kSep + s.since + kSep;
  if (r.size() > kRecord - 8) r.resize(kRecord - 8);
  // The length closes it: a record read while being rewritten does not read whole.
  char len[8];
  std::snprintf(len, sizeof len, "%04zu\n", r.size());
  r += len;
  r.resize(kRecord, '\0');
  return r;
}

// One write of the whole record, by the rule of every write; one that fails (a full disk, a
// short write) leaves a record that names nobody or an older task, never a fault of the work
// in hand (nothing of the data depends on it): the record is due, and written again at the
// register's next use (writeDue), never taken for written. Never synced: a power cut leaves
// no process whose record counts. The register holds nothing an in-flight mark guards: its
// writes do not wait for the marks' syncs the thread set aside, nor take their answers (a
// failed mark's is the task's next write's to tell, and a task's scope may be what writes).
void writeRecord(State& s, Held& h) {
  const std::string r = recordText(s);
  const sys::io::UnguardedWrites unguarded;
  h.due = sys::io::pwriteAll(h.fd, r.data(), r.size(), static_cast<off_t>(h.slot) * kRecord, h.path) != 0;
}

// Every record whose last write failed, written again. s.m held.
void writeDue(State& s) {
  for (auto& [folder, h] : s.folders)
    if (h.fd >= 0 && h.due) writeRecord(s, h);
}

// The register of the folder, claimed; nullptr when it cannot be had. s.m held.
const Held* heldIn(State& s, const std::string& folder) {
  if (auto it = s.folders.find(folder); it != s.folders.end()) return it->second.fd >= 0 ? &it->second : nullptr;
  Held& h = s.folders[folder];  // tried once: a register that cannot be had is not tried at every open
  if (s.shared && !s.shared(folder)) return nullptr;
  h.path = registerPath(folder);
  int fd = -1;
  if (sys::io::openRegular(h.path, O_RDWR, 0, fd) != 0) {
    if (sys::io::openRegular(h.path, O_RDWR | O_CREAT | O_EXCL, 0600, fd) == 0) {
      // Every user of the folder may claim a slot: the folder's mode and group, whatever
      // this process's umask.
      (void)sys::io::takeFolderMode(fd, folder);
    } else if (sys::io::openRegular(h.path, O_RDWR, 0, fd) != 0) {  // made by another meanwhile
      return nullptr;
    }
  }
  if (!plain(fd)) {
    ::close(fd);
    return nullptr;
  }
  for (long slot = 0; slot < kSlots; ++slot) {
    if (!ofdTryLock(fd, kSlotLock + static_cast<std::uint64_t>(slot), 1, true)) continue;
    h.fd = fd;
    h.slot = slot;
    if (s.since.empty()) s.since = nowStamp();
    writeRecord(s, h);
    return &h;
  }
  ::close(fd);
  return nullptr;
}

// The record's fields, or none when it does not read whole (its closing length differs).
std::vector<std::string> fieldsOf(const char* rec) {
  const std::string text(rec, strnlen(rec, kRecord));
  std::vector<std::string> out;
  const std::size_t nl = text.rfind('\n');
  if (nl == std::string::npos || nl < 4 || nl + 1 != text.size()) return out;
  const std::string body = text.substr(0, nl - 4);
  char len[8];
  std::snprintf(len, sizeof len, "%04zu", body.size());
  if (text.compare(nl - 4, 4, len) != 0) return out;
  std::size_t at = 0;
  for (std::size_t sep; (sep = body.find(kSep, at)) != std::string::npos; at = sep + 1)
    out.push_back(body.substr(at, sep - at));
  return out;
}

}  // namespace

void setSharedFolderTest(SharedFolderTest test) {
  State& s = state();
  std::lock_guard lock(s.m);
  s.shared = std::move(test);
}

void setHolderUser(const std::string& user) {
  State& s = state();
  std::lock_guard lock(s.m);
  if (s.user == user) return;
  s.user = user;
  for (auto& [folder, h] : s.folders)
    if (h.fd >= 0) writeRecord(s, h);
}

void setHolderTask(const std::string& task) {
  State& s = state();
  std::lock_guard lock(s.m);
  s.task = task;
  s.since = nowStamp();
  for (auto& [folder, h] : s.folders)
    if (h.fd >= 0) writeRecord(s, h);
}

std::string holderTask() {
  State& s = state();
  std::lock_guard lock(s.m);
  return s.task;
}

void markHolding(int fd, const std::string& path, Holding kind) {
  State& s = state();
  std::lock_guard lock(s.m);
  writeDue(s);
  const Held* h = heldIn(s, folderOf(path));
  if (h) (void)ofdTryLock(fd, markByte(kind, h->slot), 1, false);
}

std::vector<Holder> holdersOf(const std::string& path, Holding kind) {
  std::vector<Holder> out;
  const std::string folder = folderOf(path);
  long own = -1;
  struct stat ownFile {};
  {
    State& s = state();
    std::lock_guard lock(s.m);
    if (auto it = s.folders.find(folder); it != s.folders.end() && it->second.fd >= 0 &&
                                          ::fstat(it->second.fd, &ownFile) == 0)
      own = it->second.slot;
  }
  int table = -1, reg = -1;
  // Only a look: it never waits. It is asked while a wait's box is made, and a file under
  // another's lease (the very file waited for) would make it a wait of its own, inside the
  // first one's box, whose own box would ask it again.
  if (sys::io::openExisting(path, O_RDONLY | O_NONBLOCK, table) != 0) return out;
  if (sys::io::openExisting(registerPath(folder), O_RDONLY | O_NONBLOCK, reg) != 0 || !plain(reg)) {
    if (reg >= 0) ::close(reg);
    ::close(table);
    return out;
  }
  // Our slot is ours only in the register we claimed it in: one put in its place since (the
  // folder's files copied back over it) may give that slot to another process.
  if (struct stat now {}; own >= 0 && (::fstat(reg, &now) != 0 || now.st_dev != ownFile.st_dev || now.st_ino != ownFile.st_ino))
    own = -1;
  // No further than its slots reach, whatever its size says (a sparse file any member may
  // plant is read no further).
  std::string bytes(static_cast<std::size_t>(kSlots) * kRecord, '\0');
  std::size_t got = 0;
  if (sys::io::readAllAt(reg, bytes.data(), bytes.size(), 0, registerPath(folder), got) == 0) {
    bytes.resize(got);
    const long slots = std::min<long>(kSlots, static_cast<long>(bytes.size() / kRecord));
    for (long slot = 0; slot < slots; ++slot) {
      if (slot == own) continue;
      // A record is believed only while its owner lives (holds the slot's lock), and only
      // for a table whose mark of that slot is held.
      if (!ofdHeldByOthers(table, markByte(kind, slot))) continue;
      if (!ofdHeldByOthers(reg, kSlotLock + static_cast<std::uint64_t>(slot))) continue;
      const std::vector<std::string> f = fieldsOf(bytes.data() + slot * kRecord);
      if (f.size() < 6 || f[0] != kMagic) continue;
      // This process itself under another spelling of the folder.
      if (f[1] == machineName() && std::strtol(f[3].c_str(), nullptr, 10) == ::getpid()) continue;
      Holder h;
      h.host = f[1];
      h.user = f[2];
      h.pid = std::strtol(f[3].c_str(), nullptr, 10);
      h.task = f[4];
      h.since = f[5];
      out.push_back(std::move(h));
    }
  }
  ::close(reg);
  ::close(table);
  return out;
}

std::string describeHolders(const std::vector<Holder>& holders) {
  const std::string here = machineName();
  const std::string today = DTOS(DATE());
  std::string out;
  for (std::size_t i = 0; i < holders.size(); ++i) {
    const Holder& h = holders[i];
    std::string one = "a(z) " + (h.host.empty() ? std::string("?") : h.host) + " munkaállomás";
    if (h.host == here) one += " " + std::to_string(h.pid) + ". folyamata";
    std::string inner = h.user;
    if (!h.task.empty()) inner += (inner.empty() ? "" : ", ") + h.task;
    if (!h.task.empty() && h.since.size() == 12) {
      std::string when = h.since.substr(8, 2) + ":" + h.since.substr(10, 2);
      if (h.since.substr(0, 8) != today) when = h.since.substr(0, 4) + "." + h.since.substr(4, 2) + "." +
                                                h.since.substr(6, 2) + ". " + when;
      inner += (inner.empty() ? "" : ", ") + when + " óta";
    }
    if (!inner.empty()) one += " (" + inner + ")";
    out += (i == 0 ? "" : i + 1 == holders.size() ? " és " : ", ") + one;
  }
  return out;
}

}  // namespace platform::db
