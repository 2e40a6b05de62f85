#include "platform/db/dbf.h"
#include "platform/db/readcount.h"
#include "platform/db/valueforms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/core/errorsys.h"
#include "platform/core/settings.h"
#include "platform/db/dberror.h"
#include "platform/db/inflight.h"
#include "platform/db/ofdlock.h"
#include "platform/db/writehook.h"
#include "platform/sys/path.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/stepcode.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace platform::db {

void (*dbfWriteHook)() = nullptr;

// The stretches of records a caller alone with the file read (readRecordsHeld), by their
// first record, as the file holds them while this open's stamp is theirs.
struct DbfFile::Held {
  // A stretch: its first record, how many, and where its bytes lie in the room.
  struct Stretch {
    std::uint32_t count = 0;
    std::size_t at = 0;
  };
  // 16 MiB: a person's day lines lie one in each day's part of the table, so the walk
  // comes back to a month's worth of stretches, not to the whole table. The room is filled
  // from its start; once full, every stretch goes and it fills again.
  static constexpr std::size_t kMostBytes = std::size_t{16} << 20;
  // The stretch a miss reads where the walk comes back to what it read (readRecordsHeld).
  // (after the first kWideAfter misses of the hold: a lock taken for a few jumps reads
  // only the neighbourhoods of the records it asks for)
  static constexpr std::size_t kWideBytes = std::size_t{32} << 10;
  static constexpr std::uint32_t kWideAfter = 16;
  std::map<std::uint32_t, Stretch> stretches;  // by their first record
  std::unique_ptr<char[]> room;
  std::size_t used = 0;
  std::uint32_t longest = 0;
  std::uint64_t stamp = 0;
  // Stretches found and read in this hold. A walk that mostly finds none (random jumps over
  // a table far larger than the room) reads straight from the file for the rest of the hold:
  // keeping would only copy every stretch once more.
  std::uint32_t found = 0, missed = 0;
  bool passing = false;
  // A walk over the table's records one after another, each a jump (an undo going back over
  // a batch's lines, a pass in record order): the last miss's stretch, and how many misses
  // in a row landed just before it (going back) or just after it (going on). Such a walk
  // misses at every stretch, since a jump reads only the neighbours after its record; from
  // its second step in a row the miss reads a run of records in the walk's direction,
  // larger at each step up to kRunBytes, so that the walk comes in large reads whatever the
  // table's size (the room filling is let go and filled again as the walk moves on).
  static constexpr std::size_t kRunBytes = std::size_t{256} << 10;
  std::uint32_t lastFirst = 0, lastEnd = 0;
  std::uint32_t back = 0, on = 0;
  // The records a run read in the direction of a walk that has made `steps` steps in a row.
  static std::uint32_t runRecords(std::uint32_t steps, std::size_t len) {
    const std::size_t bytes = std::min(kRunBytes, kWideBytes << std::min<std::uint32_t>(steps - 2, 3));
    return static_cast<std::uint32_t>(std::max<std::size_t>(1, bytes / len));
  }
  void clear() {
    stretches.clear();
    used = 0;
    longest = 0;
  }
  // The first stretch that begins after record n.
  std::map<std::uint32_t, Stretch>::iterator after(std::uint32_t n) { return stretches.upper_bound(n); }
  // Of n records from first, none of them kept, those before next (after(first)): the
  // records a read takes from the file without reading any kept one again.
  std::uint32_t upTo(std::map<std::uint32_t, Stretch>::iterator next, std::uint32_t first, std::uint32_t n) const {
    return next != stretches.end() && next->first - first < n ? next->first - first : n;
  }
  // Room for size more bytes (null when a stretch that large is not kept).
  char* take(std::size_t size) {
    if (size > kMostBytes / 16) return nullptr;
    if (used + size > kMostBytes) clear();
    if (!room) {
      // Taken whole at once and never cleared: only the pages the stretches fill are ever
      // given memory.
      room = std::make_unique_for_overwrite<char[]>(kMostBytes);
    }
    char* p = room.get() + used;
    used += size;
    return p;
  }
  // The stretches holding any of the records from..to (inclusive), each with f.
  template <class F>
  void eachOver(std::uint32_t from, std::uint32_t to, F&& f) {
    auto it = after(from >= longest ? from - longest : 0);
    for (; it != stretches.end() && it->first <= to; ++it)
      if (it->first + it->second.count > from) f(it->first, it->second, room.get() + it->second.at);
  }
};

namespace {

void beforeWrite() {
  if (dbfWriteHook) dbfWriteHook();
}

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
void put32(unsigned char* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = (v >> 24) & 0xFF;
}
void put16(unsigned char* p, std::uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}

[[noreturn]] void readFailed(int err, const std::string& path) {
  fail(dbgen::Read, std::string("read failed: ") + std::strerror(err), path, osCodeOf(err));
}

// Reads n bytes at off whole: false when the file ends first. A read the disk refuses is
// raised as that failed read, never taken for a shorter file (nor for damage, nor for
// what a note in the header would mean over bytes that could not be read).
bool preadAll(int fd, void* buf, std::size_t n, off_t off, const std::string& path) {
  std::size_t got = 0;
  if (const int err = sys::io::readAllAt(fd, buf, n, off, path, got)) readFailed(err, path);
  return got == n;
}

[[noreturn]] void writeFailed(int err, const std::string& path, const char* what = "write failed: ") {
  fail(dbgen::Write, what + std::string(std::strerror(err)), path, osCodeOf(err));
}

[[noreturn]] void syncFailed(int err, const std::string& path) {
  failSync("sync failed: " + std::string(std::strerror(err)), path, osCodeOf(err));
}

void pwriteAll(int fd, const void* buf, std::size_t n, off_t off, const std::string& path) {
  if (int err = sys::io::pwriteAll(fd, buf, n, off, path)) writeFailed(err, path);
}

void pwritevAll(int fd, const iovec* iov, int count, off_t off, const std::string& path) {
  if (int err = sys::io::pwritevAll(fd, iov, count, off, path)) writeFailed(err, path);
}

void cutFile(int fd, off_t size, const std::string& path) {
  if (int err = sys::io::truncateTo(fd, size, path)) writeFailed(err, path, "cannot cut the file: ");
}

// Waits for the disk. A failure here is a failed write: the data may never have reached
// the disk (an I/O error, a network share that refused it late).
void syncFile(int fd, const std::string& path) {
  if (int err = sys::io::syncData(fd, path)) syncFailed(err, path);
}

// The files create() wrote and no sync has covered yet: the first open of one starts with
// its header to sync, so that a commit of a table made and never written still puts it on
// the disk. Known by the file itself (device, inode and the moment the inode was made), as
// every name of it opens it: a table made and removed unopened leaves its entry behind, and
// the inode number alone would be taken by whatever file gets that number next.
struct MadeId {
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t bornSec = 0;  // 0 where the file system keeps no birth time
  std::uint32_t bornNsec = 0;
  auto operator<=>(const MadeId&) const = default;
};
struct MadeFiles {
  std::mutex mutex;
  std::set<MadeId> files;
  std::atomic<bool> any{false};  // asked without the mutex by every open
};
MadeFiles& madeFiles() {
  static MadeFiles m;
  return m;
}

std::optional<MadeId> madeIdOf(int fd) {
  MadeId id;
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_INO)) {
    id.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id.ino = sx.stx_ino;
    if (sx.stx_mask & STATX_BTIME) {
      id.bornSec = sx.stx_btime.tv_sec;
      id.bornNsec = sx.stx_btime.tv_nsec;
    }
    return id;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return id;
}

void madeUnsynced(int fd) {
  const std::optional<MadeId> id = madeIdOf(fd);
  if (!id) return;
  MadeFiles& m = madeFiles();
  std::lock_guard<std::mutex> lock(m.mutex);
  // Bounded for a long session that makes tables it never opens: a header dropped from the
  // list is one its first commit does not wait for.
  if (m.files.size() >= 4096) m.files.clear();
  m.files.insert(*id);
  m.any = true;
}

// Whether the file just opened is one create() left unsynced (the opener takes it over).
// seen: the opener's own status of the descriptor, when it took one: a device and inode
// no made file carries answers without a look at the birth time.
bool takeMadeUnsynced(int fd, const struct stat* seen = nullptr) {
  MadeFiles& m = madeFiles();
  if (!m.any) return false;
  if (seen) {
    std::lock_guard<std::mutex> lock(m.mutex);
    const auto it = m.files.lower_bound(MadeId{seen->st_dev, seen->st_ino, std::numeric_limits<std::int64_t>::min(), 0});
    if (it == m.files.end() || it->dev != seen->st_dev || it->ino != seen->st_ino) return false;
  }
  const std::optional<MadeId> id = madeIdOf(fd);
  if (!id) return true;
  std::lock_guard<std::mutex> lock(m.mutex);
  const bool made = m.files.erase(*id) > 0;
  m.any = !m.files.empty();
  return made;
}

// The stamp every open of one file in this process shares (dbf.h, writeStamp), known by the
// file itself (device and inode), as every name of it opens it.
// st: the file's status as the opener took it (its device and inode).
std::shared_ptr<std::atomic<std::uint64_t>> writeStampOf(const struct stat& st) {
  struct Stamps {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<std::atomic<std::uint64_t>>> files;
    std::size_t sweepAt = 64;
  };
  static auto* stamps = new Stamps();  // outlives every table
  std::lock_guard<std::mutex> lock(stamps->mutex);
  auto& slot = stamps->files[{st.st_dev, st.st_ino}];
  if (auto known = slot.lock()) return known;
  auto made = std::make_shared<std::atomic<std::uint64_t>>(0);
  slot = made;
  // The files no open holds any more go, now and then.
  if (stamps->files.size() >= stamps->sweepAt) {
    std::erase_if(stamps->files, [](const auto& f) { return f.second.expired(); });
    stamps->sweepAt = std::max<std::size_t>(64, 2 * stamps->files.size());
  }
  return made;
}

// Creates (or empties) a table or memo file.
int createOrEmpty(const std::string& path, const char* what) {
  int fd = -1;
  if (int err = sys::io::createFile(path, O_RDWR | O_CREAT | O_TRUNC, 0666, fd))
    fail(dbgen::Create, std::string(what) + std::strerror(err), path, osCodeOf(err));
  return fd;
}

std::uint64_t sizeOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

// Opens read-write, falling back to read-only where the file system refuses writing
// (refusal: why, 0 when the file is writable).
int openRw(const std::string& path, bool& readOnly, int* refusal = nullptr) {
  readOnly = false;
  if (refusal) *refusal = 0;
  int fd = sys::io::openFd(path, O_RDWR);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    const int why = errno;
    fd = sys::io::openFd(path, O_RDONLY);
    readOnly = fd >= 0;
    if (readOnly && refusal) *refusal = why;
  }
  return fd;
}

[[noreturn]] void openFail(const std::string& path, const std::string& what, int err) {
  int os = osCodeOf(err);
  fail(platform::gen::OpenError, what + ": " + std::strerror(err), path, os);
}

bool isFoxVersion(std::uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32 || v == 0xF5 || v == 0xFB; }

std::string upperAscii(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}

// The memo block number a memo field holds: 0 for blanks; -1 when it is not a number.
long memoBlockOf(std::string_view bytes) {
  std::string t = trimBlanks(bytes);
  if (t.empty()) return 0;
  long n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    if (n > 0x7FFFFFFF) return -1;
  }
  return n;
}

// The header's last-update day: the program's day (DATE), so that a run on a day of its
// own writes that day, as everything else it dates.
void todayBytes(unsigned char* p) {
  int y = 0, m = 0, d = 0;
  DATE().toYmd(y, m, d);
  p[0] = static_cast<unsigned char>((y - 1900) % 256);
  p[1] = static_cast<unsigned char>(m);
  p[2] = static_cast<unsigned char>(d);
}

// A descriptor an explicit close (which reports) never reached, the way out of a failure
// that is told already: its close's failure, where writes no sync covered could be lost
// with it (unsynced), is only kept.
void lastResortClose(int fd, const std::string& path, bool unsynced = true) {
  if (fd < 0) return;
  if (int err = sys::io::closeChecked(fd, path); err && unsynced)
    keepUntoldFailure(path + ": close failed: " + std::strerror(err));
}

class FdGuard {
 public:
  FdGuard(int fd, const std::string& path) : fd_(fd), path_(path) {}
  ~FdGuard() { lastResortClose(fd_, path_); }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  // The file's close at the end of its writing: a failure is a failed write.
  void close() {
    if (int err = sys::io::closeChecked(release(), path_)) writeFailed(err, path_, "close failed: ");
  }

 private:
  int fd_;
  const std::string& path_;
};

}  // namespace

// ---------------------------------------------------------------------------- DBT

DbtFile::~DbtFile() { lastResortClose(fd_, path_, syncDue_.due()); }

void DbtFile::close(bool tell) {
  if (fd_ < 0) return;
  if (int err = sys::io::closeChecked(std::exchange(fd_, -1), path_); err && tell && syncDue_.due())
    writeFailed(err, path_, "close failed: ");
}

std::unique_ptr<DbtFile> DbtFile::open(const std::string& path) {
  bool ro = false;
  int fd = openRw(path, ro);
  if (fd < 0) openFail(path, "cannot open memo file", errno);
  std::unique_ptr<DbtFile> f(new DbtFile());
  f->fd_ = fd;
  f->path_ = path;
  if (sizeOf(fd) < 4) fail(dbgen::Corruption, "memo file shorter than its header block", path);
  if (!ro && takeMadeUnsynced(fd)) f->syncDue_.written();
  return f;
}

void DbtFile::create(const std::string& path) {
  int fd = createOrEmpty(path, "cannot create memo file: ");
  FdGuard g(fd, path);
  unsigned char block[kDbtBlock] = {};
  put32(block, 1);
  block[16] = 0x03;
  madeUnsynced(fd);
  pwriteAll(fd, block, sizeof block, 0, path);
  g.close();
}

namespace {

// The memo file's lock byte for one read or write, let go however the call ends.
class MemoLock {
 public:
  // A lock refused for another reason than a holder (no lock service on the share) is an
  // error: the memo would be read or written without it.
  MemoLock(int fd, bool exclusive, const std::string& path) : fd_(fd) {
    if (!ofdLockPolled(fd_, kOpenLock, 1, exclusive, LockKind::Memo, path)) {
      const int err = errno;
      fail(exclusive ? dbgen::Write : dbgen::Read, std::string("cannot lock the memo file: ") + std::strerror(err),
           path, osCodeOf(err));
    }
  }
  ~MemoLock() { ofdUnlock(fd_, kOpenLock, 1); }
  MemoLock(const MemoLock&) = delete;
  MemoLock& operator=(const MemoLock&) = delete;

 private:
  int fd_;
};

// How a memo stored from a file offset ends.
struct MemoScan {
  std::uint64_t length = 0;  // bytes before the end mark (or read before stopping)
  bool ended = false;        // the end mark was found
  bool tooLong = false;      // no end mark within the longest memo: damage
  int readErr = 0;           // a read the disk refused (its errno): the memo is not known
  bool cameShort = false;    // the file gave fewer bytes than its size holds there
  bool unread() const { return readErr != 0 || cameShort; }
};

// Reads a memo from off up to its 0x1A end mark, the end of the file, or the longest memo
// length, whichever comes first; keeps the bytes in out when given. A read that fails, or
// comes short of bytes the file's size says are there, stops the scan as unread: what was
// read so far is not the memo, and must never be taken for a shorter one.
MemoScan scanMemo(int fd, std::uint64_t off, std::uint64_t size, const std::string& path, std::string* out) {
  MemoScan m;
  const std::uint64_t stop = std::min<std::uint64_t>(size, off + kDbtMaxMemo + 1);
  // Most memos end in their first block; a longer one is read in larger steps.
  std::vector<char> buf(kDbtBlock);
  while (off < stop) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), stop - off));
    std::size_t got = 0;
    if ((m.readErr = sys::io::readAllAt(fd, buf.data(), n, static_cast<off_t>(off), path, got)) != 0 ||
        (m.cameShort = got < n)) {
      if (out) out->clear();
      return m;
    }
    const void* end = std::memchr(buf.data(), 0x1A, n);
    std::size_t used = end ? static_cast<std::size_t>(static_cast<const char*>(end) - buf.data()) : n;
    if (out) out->append(buf.data(), used);
    m.length += used;
    if (end) {
      m.ended = true;
      return m;
    }
    off += n;
    if (buf.size() < 128 * kDbtBlock) buf.resize(128 * kDbtBlock);
  }
  m.tooLong = m.length > kDbtMaxMemo;
  return m;
}

}  // namespace

std::string DbtFile::read(std::uint32_t block) {
  if (block == 0) return {};
  MemoLock lock(fd_, false, path_);
  std::uint64_t size = sizeOf(fd_);
  std::uint64_t off = std::uint64_t(block) * kDbtBlock;
  if (off >= size) {
    fail(dbgen::Corruption,
         "memo block " + std::to_string(block) + " out of range (the file has " +
             std::to_string((size + kDbtBlock - 1) / kDbtBlock) + " blocks)",
         path_);
  }
  std::string out;
  const MemoScan m = scanMemo(fd_, off, size, path_, &out);
  if (m.readErr != 0)
    fail(dbgen::Read, "cannot read memo block " + std::to_string(block) + ": " + std::strerror(m.readErr), path_,
         osCodeOf(m.readErr));
  if (m.cameShort)
    fail(dbgen::Read,
         "cannot read memo block " + std::to_string(block) + ": the file gave fewer bytes than its size (" +
             std::to_string(size) + ") holds",
         path_);
  if (m.tooLong)
    fail(dbgen::Corruption,
         "memo block " + std::to_string(block) + " has no end mark within " + std::to_string(kDbtMaxMemo) +
             " bytes (damaged memo)",
         path_);
  return out;
}

std::uint32_t DbtFile::write(std::string_view bytes, std::uint32_t oldBlock) {
  if (bytes.empty()) return 0;
  std::uint32_t need = static_cast<std::uint32_t>((bytes.size() + 2 + kDbtBlock - 1) / kDbtBlock);
  std::string data(bytes);
  data += "\x1A\x1A";
  data.resize(std::size_t(need) * kDbtBlock, '\0');
  MemoLock lock(fd_, true, path_);
  syncDue_.written();
  std::uint64_t size = sizeOf(fd_);
  if (oldBlock > 0 && std::uint64_t(oldBlock) * kDbtBlock < size) {
    // Length of the old memo: up to its end mark. A damaged one (no end mark), or one that
    // could not be read, is left where it is: the new memo goes at the end, where it
    // overwrites nothing whatever the old one's length.
    std::uint64_t off = std::uint64_t(oldBlock) * kDbtBlock;
    MemoScan old = scanMemo(fd_, off, size, path_, nullptr);
    std::uint64_t oldBlocks = (old.length + 2 + kDbtBlock - 1) / kDbtBlock;
    if (old.ended && need <= oldBlocks) {
      std::size_t used = bytes.size() + 2;
      pwriteAll(fd_, data.data(), used, static_cast<off_t>(off), path_);
      return oldBlock;
    }
  }
  // A new memo goes at the end of the file. The header's next free block is not taken on
  // trust: one below the end would overwrite memos, one beyond it (damage, or a file from
  // elsewhere) would grow the file by the gap, up to terabytes of holes, and wrap the
  // block count. Every write puts the header right again.
  const std::uint64_t endBlock = std::max<std::uint64_t>((size + kDbtBlock - 1) / kDbtBlock, 1);
  if (endBlock + need > 0xFFFFFFFFull) fail(dbgen::Write, "memo file full", path_);
  const auto next = static_cast<std::uint32_t>(endBlock);
  unsigned char head[4];
  pwriteAll(fd_, data.data(), data.size(), static_cast<off_t>(std::uint64_t(next) * kDbtBlock), path_);
  put32(head, next + need);
  pwriteAll(fd_, head, 4, 0, path_);
  return next;
}

void DbtFile::reset() {
  MemoLock lock(fd_, true, path_);
  syncDue_.written();
  cutFile(fd_, 0, path_);
  unsigned char block[kDbtBlock] = {};
  put32(block, 1);
  block[16] = 0x03;
  pwriteAll(fd_, block, sizeof block, 0, path_);
}

void DbtFile::sync() {
  if (int err = syncDue_.sync(fd_, path_)) syncFailed(err, path_);
}

void DbtFile::startWriteBack() { syncDue_.startWriteBack(fd_); }

// ---------------------------------------------------------------------------- PACK
//
// A pack writes the records it keeps to a new file with the table's header, which then
// takes the table's place whole (WorkArea::pack): an outside reader sees the table as it
// was or as packed, and no byte of the layout changes its meaning.
//
// Older versions moved the records in place, with a note in header bytes 12-23 ("PK", 1,
// 0, the number of records moved LE32, the first position they move to LE32) and the kept
// records copied past the last one first. A table such a pack left half way is finished
// only when the copy is provably the records the note moves; else the table is as it was
// (nothing moved yet: the note, ours, goes) or, moved in part with its copy spoilt (an
// outside program wrote the table meanwhile), damaged, which its open says.

namespace {

constexpr std::size_t kPackNoteAt = 12;
constexpr std::size_t kPackNoteLen = 12;
constexpr std::size_t kPackChunk = 256 * 1024;

struct PackNote {
  std::uint32_t count;  // the record count, still the one before the pack
  std::uint32_t moved;  // kept records from `first` on, copied past the last record
  std::uint32_t first;  // where they go
};

bool hasPackNote(const unsigned char* h) {
  const unsigned char* n = h + kPackNoteAt;
  return n[0] == 'P' && n[1] == 'K' && n[2] == 1 && n[3] == 0;
}

enum class OldPack { None, Finish, AsItWas, Damaged };

// What an older version's note in the header h means for the file.
OldPack judgeOldPack(int fd, const std::string& path, const unsigned char* h, std::uint64_t size, PackNote& p) {
  if (!hasPackNote(h)) return OldPack::None;
  p = PackNote{le32(h + 4), le32(h + kPackNoteAt + 4), le32(h + kPackNoteAt + 8)};
  const std::uint64_t headerLen = le16(h + 8), len = le16(h + 10);
  if (len < 2 || headerLen < 65 || p.first < 1 || p.first > p.count ||
      size < headerLen + std::uint64_t(p.count) * len)
    return OldPack::AsItWas;  // the open's own checks judge such a header
  const std::size_t front = std::size_t(p.count - p.first + 1);
  std::vector<char> f(front * len);
  if (!preadAll(fd, f.data(), f.size(), static_cast<off_t>(headerLen + std::uint64_t(p.first - 1) * len), path))
    return OldPack::AsItWas;
  auto rec = [&](const std::vector<char>& v, std::size_t i) { return std::string_view(v.data() + i * len, len); };
  // The move begins at `first`, which held a deleted record.
  const OldPack begun = f[0] == '*' ? OldPack::AsItWas : OldPack::Damaged;
  if (p.moved > front || size < headerLen + (std::uint64_t(p.count) + p.moved) * len) return begun;
  std::vector<char> c(std::size_t(p.moved) * len);
  if (!preadAll(fd, c.data(), c.size(), static_cast<off_t>(headerLen + std::uint64_t(p.count) * len), path))
    return begun;
  // The copy holds kept records only; the front is the copy up to where the move got (k),
  // then the table as it was, whose kept records are the rest of the copy.
  for (std::size_t i = 0; i < p.moved; ++i)
    if (c[i * len] != ' ') return begun;
  std::size_t k = 0;
  while (k < p.moved && rec(f, k) == rec(c, k)) ++k;
  if (k == 0 && f[0] != '*') return begun;
  std::vector<std::string_view> rest;
  for (std::size_t i = k; i < front; ++i)
    if (f[i * len] != '*') rest.push_back(rec(f, i));
  if (rest.size() > p.moved || p.moved - rest.size() > k) return begun;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (rest[i] != rec(c, p.moved - rest.size() + i)) return begun;
  return OldPack::Finish;
}

// The end byte at end and nothing after it, on the disk.
void endAndSync(int fd, const std::string& path, off_t end) {
  const char eof = 0x1A;
  beforeWrite();
  pwriteAll(fd, &eof, 1, end, path);
  beforeWrite();
  cutFile(fd, end + 1, path);
  syncFile(fd, path);
}

// Copies the moved records to their places and puts the header right, the note gone.
void finishPack(int fd, const std::string& path, int headerLen, int recordLen, const PackNote& p) {
  const std::size_t len = static_cast<std::size_t>(recordLen);
  const off_t to = static_cast<off_t>(headerLen) + static_cast<off_t>(p.first - 1) * recordLen;
  const off_t from = static_cast<off_t>(headerLen) + static_cast<off_t>(p.count) * recordLen;
  const std::size_t per = std::max<std::size_t>(1, kPackChunk / len);
  std::vector<char> buf(per * len);
  for (std::uint32_t done = 0; done < p.moved;) {
    const std::size_t n = std::min<std::size_t>(per, p.moved - done);
    const off_t at = static_cast<off_t>(std::size_t(done) * len);
    if (!preadAll(fd, buf.data(), n * len, from + at, path)) fail(dbgen::Read, "cannot read the records of the pack", path);
    beforeWrite();
    pwriteAll(fd, buf.data(), n * len, to + at, path);
    done += static_cast<std::uint32_t>(n);
  }
  syncFile(fd, path);
  const std::uint32_t count = p.first - 1 + p.moved;
  unsigned char h[kPackNoteAt + kPackNoteLen - 1] = {};  // header bytes 1 to 23
  todayBytes(h);
  put32(h + 3, count);
  put16(h + 7, static_cast<std::uint16_t>(headerLen));
  put16(h + 9, static_cast<std::uint16_t>(recordLen));
  beforeWrite();
  pwriteAll(fd, h, sizeof h, 1, path);
  endAndSync(fd, path, static_cast<off_t>(headerLen) + static_cast<off_t>(count) * recordLen);
}

// An open that finds an older version's note: the pack it can prove is finished, a note
// over the table as it was goes, both by the one opener that holds the table alone (the
// others find it busy and try again, as they would during the pack itself). A note over a
// damaged table stays, for the open to tell.
void settleOldPack(int fd, const std::string& path, bool readOnly, std::optional<bool> openLock) {
  unsigned char h[32];
  PackNote p{};
  if (!preadAll(fd, h, 32, 0, path)) return;
  const OldPack seen = judgeOldPack(fd, path, h, sizeOf(fd), p);
  if (seen != OldPack::Finish && seen != OldPack::AsItWas) return;
  const bool must = seen == OldPack::Finish;
  if (readOnly) {
    if (must)
      fail(platform::gen::OpenError, "an interrupted pack of the table needs write access to be finished", path,
           os::AccessDenied);
    return;
  }
  const bool lockHere = !openLock || !*openLock;
  if (lockHere && !ofdTryLock(fd, kOpenLock, 1, true)) {
    if (must)
      fail(platform::gen::OpenError, "file in use by another (an interrupted pack is being finished)", path,
           os::SharingViolation);
    return;
  }
  struct Back {
    int fd;
    std::optional<bool> lock;
    bool active;
    ~Back() {
      if (!active) return;
      if (lock) ofdTryLock(fd, kOpenLock, 1, false);  // back to the shared open's lock
      else ofdUnlock(fd, kOpenLock, 1);
    }
  } back{fd, openLock, lockHere};
  if (!preadAll(fd, h, 32, 0, path)) return;
  const OldPack now = judgeOldPack(fd, path, h, sizeOf(fd), p);
  if (now == OldPack::Finish) {
    finishPack(fd, path, le16(h + 8), le16(h + 10), p);
  } else if (now == OldPack::AsItWas) {
    // Only tidying: a note that stays is judged the same way at every open.
    try {
      const unsigned char none[kPackNoteLen] = {};
      beforeWrite();
      pwriteAll(fd, none, sizeof none, kPackNoteAt, path);
      syncFile(fd, path);
    } catch (const RuntimeError&) {
    }
  }
}

// An open that finds nothing past the count: the append marks gone writers left explain
// nothing there (each was killed after its count took its records in, before it cleared its
// mark), and are cleared, their change marks staying for the index check. Without that they
// stayed through every later start and end: no writer takes a marked byte. The mark file
// itself stands, as every table's does, its bytes clear. A repair nobody asked for: one the
// disk refuses leaves them as they were. The count that takes the records in may still be
// only in the page cache (the writer killed before its sync): it goes to the disk before the
// marks that guard it are cleared, or a power cut could leave the records past an older
// count with nothing to explain them.
void settleCountedAppends(int fd, const std::string& path, bool alone) {
  try {
    GoneAppends gone(path, alone);
    if (!gone.any()) return;
    syncFile(fd, path);
    gone.settle();
  } catch (const RuntimeError&) {
  }
}

// An open that finds whole records past the count: those a gone writer's append mark
// explains (inflight.h) are its unfinished append and are cut off, under the append lock
// that every live appender of this program writes past the count under, and never while
// another process holds the table alone (its appends take no append lock). Records past the
// count that no gone writer explains stay, for the check of the table to tell.
void cutGoneAppends(int fd, const std::string& path, int headerLen, int recordLen, std::optional<bool> openLock) {
  GoneAppends gone(path, openLock.value_or(false));
  if (!gone.any()) return;
  const bool lockHere = !openLock;
  if (lockHere && !ofdTryLock(fd, kOpenLock, 1, false)) return;
  // Not waited for: the repair holds the table open meanwhile, and a live appender that
  // holds the lock now makes it at a later open as well.
  if (!ofdTryLock(fd, kAppendLock, 1, true)) {
    if (lockHere) ofdUnlock(fd, kOpenLock, 1);
    return;
  }
  struct Locks {
    int fd;
    bool open;
    ~Locks() {
      ofdUnlock(fd, kAppendLock, 1);
      if (open) ofdUnlock(fd, kOpenLock, 1);
    }
  } locks{fd, lockHere};
  unsigned char b[4];
  if (!preadAll(fd, b, 4, 4, path)) return;  // cut before its count: the open tells
  const off_t end = static_cast<off_t>(headerLen) + static_cast<off_t>(le32(b)) * recordLen;
  // A repair nobody asked for: one the disk refuses (full, failing) leaves the records past
  // the count and the marks as they were, for the next open to try again, and the open goes
  // on as it would have without it (the records past the count are none of the table's).
  try {
    // Cut on the disk before the marks that explain it go.
    if (static_cast<off_t>(sizeOf(fd)) > end + 1) endAndSync(fd, path, end);
    gone.settle();
  } catch (const RuntimeError&) {
  }
}

// More than the end byte past the records the count covers: appends taken back (the end
// byte stands right after the counted records), a writer's append on its way (its append
// mark stands, set before its records go out and cleared once the count covers them) or a
// gone writer's (cut by a writable open), or else damage: a count lowered (the records past
// it would be none of the table's, and the next append would write over them), or a record
// length changed with a width so that the header still adds up. The size is read before the
// marks and the count after them: an append whose records the size shows set its mark
// before writing them, and cleared it only once the count covered them. An appender of an
// older build marks nothing but holds the append lock; while anyone holds it nothing is
// judged.
std::string pastCountDamage(int fd, const std::string& path, int headerLen, int recordLen, bool wholeRecords) {
  const std::uint64_t len = static_cast<std::uint64_t>(recordLen);
  unsigned char b[4];
  if (!preadAll(fd, b, 4, 4, path)) return {};  // cut before its count: the open tells
  const std::uint32_t seen = le32(b);
  const std::uint64_t size = sizeOf(fd);
  if (size <= static_cast<std::uint64_t>(headerLen) + seen * len + 1) return {};
  // Appends taken back leave their records past the end byte written after the last
  // counted one: nothing of the table's.
  unsigned char endByte = 0;
  if (preadAll(fd, &endByte, 1, static_cast<off_t>(headerLen + seen * len), path) && endByte == 0x1A) return {};
  if (appendMarked(path)) return {};
  if (!ofdTryLock(fd, kAppendLock, 1, false)) return {};
  const bool read = preadAll(fd, b, 4, 4, path);
  ofdUnlock(fd, kAppendLock, 1);
  if (!read) fail(dbgen::Read, "cannot read the header", path);
  const std::uint32_t count = le32(b);
  const std::uint64_t end = static_cast<std::uint64_t>(headerLen) + count * len;
  if (size <= end + 1) return {};
  const std::uint64_t past = size - end;
  if (wholeRecords && past < len) return {};
  if (past % len <= 1)
    return "a fejléce " + std::to_string(count) + " rekordot jelez, de a fájlban utána még " +
           std::to_string(past / len) +
           " teljes rekord áll: a fejléc rekordszáma hibás, a program nem látná őket, és a következő új rekord "
           "felülírná őket";
  return "a fájl " + std::to_string(past - 1) + " bájttal hosszabb, mint amennyit a fejléce szerinti " +
         std::to_string(count) + " rekord (" + std::to_string(len) +
         " bájtonként) kitesz: a fejléc rekordhossza vagy rekordszáma hibás";
}

}  // namespace

std::string DbfFile::pastCountFault(bool wholeRecords) const {
  // Nothing past the count at the open: nothing to judge, and no look at the file for it.
  return pastAtOpen_ ? pastCountDamage(fd_, path_, headerLen_, recordLen_, wholeRecords) : std::string();
}

std::uint32_t DbfFile::recordsPastCount() const {
  const std::uint64_t len = static_cast<std::uint64_t>(recordLen_);
  const std::uint64_t end = static_cast<std::uint64_t>(headerLen_) + readCount() * len;
  const std::uint64_t size = sizeOf(fd_);
  std::uint32_t n = 0;
  for (std::uint64_t at = end; at + len <= size; at += len, ++n) {
    char flag = 0;
    if (!preadAll(fd_, &flag, 1, static_cast<off_t>(at), path_) || (flag != ' ' && flag != '*')) break;
  }
  return n;
}

std::uint32_t DbfFile::firstDeleted(std::string* valueFault) const { return lookAtRecords(valueFault, false); }

std::string DbfFile::everyValueFault() const {
  std::string fault;
  (void)lookAtRecords(&fault, true);
  return fault;
}

std::uint32_t DbfFile::lookAtRecords(std::string* valueFault, bool deletedToo) const {
  const std::uint32_t c = readCount();
  const std::size_t len = static_cast<std::size_t>(recordLen_);
  // (A table of a few records is read in a room of their size.)
  const std::size_t per = std::clamp<std::size_t>(kPackChunk / len, 1, std::max<std::uint32_t>(c, 1));
  // (Left unset: every byte is read into it before it is looked at.)
  const std::unique_ptr<char[]> room(new char[per * len]);
  char* const in = room.get();
  std::optional<ValueForms> forms;
  if (valueFault) forms.emplace(fields_);
  std::uint32_t first = 0;
  for (std::uint32_t r = 1; r <= c;) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(per, c - r + 1));
    if (readRecords(r, n, in) != n)
      fail(dbgen::Corruption, "record " + std::to_string(r) + " lies beyond the end of the file", path_);
    if (!valueFault) {
      for (std::uint32_t i = 0; i < n; ++i)
        if (in[std::size_t(i) * len] == '*') return r + i;
      r += n;
      continue;
    }
    // Every record not in its plainest forms read field by field.
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t deleted = n - i;
      const std::size_t plain = forms->firstNotPlain(in + i * len, n - i, len, deletedToo, deleted);
      if (first == 0 && deleted < n - i) first = r + static_cast<std::uint32_t>(i + deleted);
      i += plain;
      if (i >= n) break;
      const char* rec = in + i * len;
      for (int f = 0; f < static_cast<int>(fields_.size()); ++f)
        if (std::string why = this->valueFault(rec, f); !why.empty()) {
          *valueFault = std::move(why);
          return first;
        }
    }
    r += n;
  }
  return first;
}

std::uint32_t DbfFile::writePacked(const std::string& to) const {
  const std::uint32_t c = readCount();
  std::vector<unsigned char> head(static_cast<std::size_t>(headerLen_));
  if (!preadAll(fd_, head.data(), head.size(), 0, path_)) fail(dbgen::Read, "cannot read the header", path_);
  // An older version's note is none of the packed table's.
  if (hasPackNote(head.data())) std::fill_n(head.begin() + kPackNoteAt, kPackNoteLen, 0);
  int out = -1;
  if (const int err = sys::io::createFile(to, O_WRONLY | O_CREAT | O_EXCL, 0666, out))
    fail(dbgen::Create, std::string("cannot create the packed table: ") + std::strerror(err), to, osCodeOf(err));
  FdGuard guard(out, to);
  const std::size_t len = static_cast<std::size_t>(recordLen_);
  const std::size_t per = std::clamp<std::size_t>(kPackChunk / len, 1, std::max<std::uint32_t>(c, 1));
  // (Left unset: every byte is read into it before it is copied.)
  const std::size_t room = per * len;
  const std::unique_ptr<char[]> in(new char[room]);
  std::vector<char> kept;
  kept.reserve(room + 1);
  off_t at = headerLen_;
  std::uint32_t n = 0;
  auto spill = [&] {
    beforeWrite();
    pwriteAll(out, kept.data(), kept.size(), at, to);
    at += static_cast<off_t>(kept.size());
    kept.clear();
  };
  for (std::uint32_t r = 1; r <= c;) {
    const std::uint32_t k = static_cast<std::uint32_t>(std::min<std::size_t>(per, c - r + 1));
    if (readRecords(r, k, in.get()) != k)
      fail(dbgen::Corruption, "record " + std::to_string(r) + " lies beyond the end of the file", path_);
    for (std::uint32_t i = 0; i < k; ++i) {
      const char* rec = in.get() + std::size_t(i) * len;
      if (*rec == '*') continue;
      kept.insert(kept.end(), rec, rec + len);
      ++n;
      if (kept.size() + len > room) spill();
    }
    r += k;
  }
  kept.push_back(0x1A);
  spill();
  todayBytes(&head[1]);
  put32(&head[4], n);
  beforeWrite();
  pwriteAll(out, head.data(), head.size(), 0, to);
  syncFile(out, to);
  guard.close();
  return n;
}

// ---------------------------------------------------------------------------- DBF

DbfFile::~DbfFile() { lastResortClose(fd_, path_, syncDue_.due()); }

void DbfFile::close(bool tell) {
  // The memo's failure is the first told; the table's descriptor is closed all the same.
  std::exception_ptr first;
  if (memo_) {
    try {
      memo_->close(tell);
    } catch (...) {
      first = std::current_exception();
    }
  }
  if (fd_ >= 0)
    if (int err = sys::io::closeChecked(std::exchange(fd_, -1), path_); err && tell && syncDue_.due() && !first)
      writeFailed(err, path_, "close failed: ");
  if (first) std::rethrow_exception(first);
}

std::string memoPathFor(const std::string& dbfPath, bool forCreate) {
  auto slash = dbfPath.rfind('/');
  auto dot = dbfPath.rfind('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? dbfPath.substr(0, dot)
                         : dbfPath;
  std::string p = base + ".dbt";
  if (!forCreate) return path::resolve(p);
  // Beside the table and with its base name as the table has it (an existing memo file of
  // that name in another case is replaced in place).
  std::string existing = path::resolve(p);
  struct stat st;
  return sys::io::lookAt(existing, st) == 0 ? existing : p;
}

bool hasExtension(const std::string& p) {
  auto slash = p.find_last_of("/\\");
  auto dot = p.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

std::string defaultDirectory() {
  Value d = settings().get(set::Default);
  return d.isText() ? d.text() : std::string();
}

namespace {
// The normalised name with the default extension, in the default directory when it names
// none.
std::string withDefaults(const std::string& file, const char* ext) {
  std::string p = path::normalize(file);
  if (!hasExtension(p)) p += ext;
  if (path::dirPart(p).empty()) {
    std::string dir = defaultDirectory();
    if (!dir.empty()) p = path::join(path::normalize(dir), p);
  }
  return p;
}
}  // namespace

std::string existingPath(const std::string& file, const char* ext) { return path::resolve(withDefaults(file, ext)); }

namespace {
// Upper- and lower-case letters both: a name written that way on purpose ("Work").
bool mixedCase(const std::string& s) { return path::foldCase(s) != s && UPPER(s) != s; }
}  // namespace

std::string newFilePath(const std::string& file, const char* ext) {
  std::string p = withDefaults(file, ext);
  std::string r = path::forCreate(p);
  struct stat st;
  if (sys::io::lookAt(r, st) == 0) return r;  // replaced in place, in its case
  // A new file is lower case, but a mixed-case base name stays as written; the extension
  // is always lower case.
  std::string name = path::fileName(p);
  std::string stem = path::stem(name);
  if (!mixedCase(stem)) return r;
  std::string folded = path::fileName(r);
  return r.substr(0, r.size() - folded.size()) + stem + path::foldCase(name.substr(stem.size()));
}

std::unique_ptr<DbfFile> DbfFile::open(const std::string& path, std::optional<bool> openLock,
                                       const std::string& memoPath, bool tidy) {
  bool ro = false;
  int refusal = 0;
  int fd = openRw(path, ro, &refusal);
  if (fd < 0) openFail(path, "cannot open table", errno);
  FdGuard guard(fd, path);
  std::unique_ptr<DbfFile> f(new DbfFile());
  f->path_ = path;
  f->readOnlyFd_ = ro;
  f->writeRefusal_ = refusal;
  if (openLock) {
    if (*openLock && ro) fail(platform::gen::OpenError, "an exclusive open needs write access", path, os::AccessDenied);
    if (!ofdTryLock(fd, kOpenLock, 1, *openLock))
      fail(platform::gen::OpenError, "file in use by another", path, os::SharingViolation);
  }
  auto damaged = [&](const std::string& what) { fail(platform::gen::OpenError, kDamagedTable + what, path); };
  // The header's first bytes: a read the system refuses (a disk or share that does not
  // answer) is a failed read, which a retry may get through, never a header cut short.
  // some: one read, which may come short before the file's end (what is missing is read
  // again whole below).
  auto headUpTo = [&](void* buf, std::size_t n, bool some = false) {
    std::size_t read = 0;
    if (const int err = (some ? sys::io::readSomeAt : sys::io::readAllAt)(fd, buf, n, 0, path, read))
      fail(dbgen::Read, std::string("cannot read the header: ") + std::strerror(err), path, osCodeOf(err));
    return read;
  };
  auto headRead = [&](void* buf, std::size_t n) {
    if (headUpTo(buf, n) < n) damaged("a fejléce csonka (a fájl " + std::to_string(sizeOf(fd)) + " bájt)");
  };
  // The header first, the size after: appends write the record before the count, so a
  // count read first never lies beyond a size read later.
  // One read takes the whole header of most tables, their field list with it; a table
  // smaller than the read ends there, with no second read to find its end.
  unsigned char first[4096];
  std::size_t got = headUpTo(first, sizeof first, true);
  if (got < 32) {
    headRead(first, 32);
    got = 32;
  }
  unsigned char* h = first;
  // The same look tells the file's identity, for its write stamp.
  struct stat seen {};
  const bool known = sys::io::statusOf(fd, seen) == 0;
  std::uint64_t size = known ? static_cast<std::uint64_t>(seen.st_size) : 0;
  if (hasPackNote(h)) {
    settleOldPack(fd, path, ro, openLock);
    got = 32;  // what follows the first 32 bytes is read again below
    headRead(h, 32);
    size = sizeOf(fd);
    PackNote p{};
    if (judgeOldPack(fd, path, h, size, p) == OldPack::Damaged)
      damaged("egy korábbi programváltozat félbeszakadt tömörítése rekordokat mozgatott át, és azok másolata a "
              "rekordok után már nem ép (rekordok kétszer szerepelhetnek)");
  }
  f->version_ = h[0];
  f->codePageMark_ = h[29];
  f->headerLen_ = le16(h + 8);
  f->recordLen_ = le16(h + 10);
  if (f->headerLen_ < 32 + 32 + 1) damaged("a fejléc hossza (" + std::to_string(f->headerLen_) + ") túl kicsi");
  if (std::uint64_t(f->headerLen_) > size)
    damaged("a fejléce csonka (a fejléc hossza " + std::to_string(f->headerLen_) + ", a fájl " +
            std::to_string(size) + " bájt)");
  if (f->recordLen_ < 2) damaged("a rekordhossz (" + std::to_string(f->recordLen_) + ") túl kicsi");
  std::vector<unsigned char> hdr(static_cast<std::size_t>(f->headerLen_));
  if (hdr.size() <= got) std::memcpy(hdr.data(), first, hdr.size());
  else headRead(hdr.data(), hdr.size());
  bool fox = isFoxVersion(f->version_);
  int offset = 1;
  for (std::size_t i = 32; i + 32 <= hdr.size() && hdr[i] != 0x0D; i += 32) {
    const unsigned char* d = hdr.data() + i;
    FieldInfo fi;
    std::size_t nl = 0;
    while (nl < 11 && d[nl] != 0) ++nl;
    fi.name = upperAscii(trimBlanks(std::string_view(reinterpret_cast<const char*>(d), nl)));
    fi.type = static_cast<char>(std::toupper(d[11]));
    fi.len = d[16];
    fi.dec = d[17];
    if (fi.type == 'C' && fi.dec > 0) {  // long character fields: decimals byte = high byte
      fi.len += fi.dec * 256;
      fi.dec = 0;
    }
    std::size_t fieldNo = (i - 32) / 32 + 1;
    if (fi.name.empty()) damaged("a(z) " + std::to_string(fieldNo) + ". mezőleírónak nincs neve");
    for (unsigned char c : fi.name)
      if (c < 0x20 || c >= 0x7F) damaged("a(z) " + std::to_string(fieldNo) + ". mezőleíró neve hibás");
    if (fi.len <= 0) damaged(fieldNamedWords(path, fi.name) + " hossza 0");
    fi.offset = offset;
    offset += fi.len;
    switch (fi.type) {
      case 'C': case 'N': fi.supported = true; break;
      case 'D': fi.supported = fi.len == 8; break;
      case 'L': fi.supported = fi.len == 1; break;
      case 'M': fi.supported = !fox && fi.len == 10; break;
      default: fi.supported = false;
    }
    f->fields_.push_back(std::move(fi));
  }
  if (f->fields_.empty()) damaged("nincs mezőleírója");
  // A field's width changed in the header would read every later field shifted: the
  // widths add up to the record length, or the header is not the records'.
  if (offset > f->recordLen_)
    damaged("a rekordhossz (" + std::to_string(f->recordLen_) + ") kisebb a mezőinél (" +
            std::to_string(offset) + ")");
  if (offset < f->recordLen_)
    damaged("a rekordhossz (" + std::to_string(f->recordLen_) + ") nem egyezik a mezők hosszának összegével (" +
            std::to_string(offset) + "): egy mező hossza megváltozott, a mezői elcsúszva olvasódnának");
  std::uint32_t count = le32(h + 4);
  std::uint64_t room = (size - std::uint64_t(f->headerLen_)) / std::uint64_t(f->recordLen_);
  if (count > room)
    damaged("a fejléce szerint " + std::to_string(count) + " rekordja van, de a fájlban csak " +
            std::to_string(room) + " fér el (a fájl vége hiányzik)");
  f->pastAtOpen_ = size > std::uint64_t(f->headerLen_) + std::uint64_t(count) * std::uint64_t(f->recordLen_) + 1;
  if (!ro && room > count) cutGoneAppends(fd, path, f->headerLen_, f->recordLen_, openLock);
  // The tidy is left to the opens of a work area that may write the table (those take the
  // open lock): a look at the header or the count, or an area that only reads (the start's
  // checks make several a table), would read the mark file for every one of them, and the
  // table's next writable open in an area tidies as well.
  else if (!ro && openLock && tidy) settleCountedAppends(fd, path, *openLock);
  bool memo = false;
  for (const auto& fi : f->fields_)
    if (fi.type == 'M' && fi.supported) memo = true;
  if (memo) {
    std::string mp = memoPath.empty() ? memoPathFor(path, false) : memoPath;
    struct stat st;
    if (sys::io::lookAt(mp, st) != 0)
      fail(platform::gen::OpenError, "memo file " + mp + " not found", path, os::FileNotFound);
    f->memo_ = DbtFile::open(mp);
  }
  if (!ro && takeMadeUnsynced(fd, known ? &seen : nullptr)) {
    f->syncDue_.written();
    f->madeHere_ = true;
  }
  f->writes_ = known ? writeStampOf(seen) : std::make_shared<std::atomic<std::uint64_t>>(0);
  f->fd_ = guard.release();
  return f;
}

std::vector<FieldSpec> DbfFile::checkStructure(const std::vector<FieldSpec>& fields, bool longText) {
  auto bad = [](const std::string& what) { fail(platform::gen::ArgumentError, "bad structure: " + what); };
  if (fields.empty()) bad("no fields");
  if (fields.size() > 1023) bad("too many fields");
  std::vector<FieldSpec> out;
  std::set<std::string> names;
  int total = 1;
  for (const auto& in : fields) {
    FieldSpec f = in;
    f.name = upperAscii(trimBlanks(f.name));
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
    if (f.name.empty() || f.name.size() > 10) bad("field name \"" + f.name + "\" must have 1 to 10 characters");
    for (unsigned char c : f.name)
      if (!(std::isalnum(c) || c == '_')) bad("field name \"" + f.name + "\" has a character other than A-Z 0-9 _");
    if (!names.insert(f.name).second) bad("field name " + f.name + " appears twice");
    switch (f.type) {
      case 'C':
        if (f.len < 1 || f.len > (longText ? 65000 : 254)) bad("character field " + f.name + " must have a length of 1 to 254");
        f.dec = 0;
        break;
      case 'N':
        if (f.len < 1 || f.len > 19) bad("numeric field " + f.name + " must have a length of 1 to 19");
        if (f.dec < 0 || f.dec > 15 || (f.dec > 0 && f.dec >= f.len))
          bad("numeric field " + f.name + " has bad decimals");
        break;
      case 'D': f.len = 8; f.dec = 0; break;
      case 'L': f.len = 1; f.dec = 0; break;
      case 'M': f.len = 10; f.dec = 0; break;
      default: bad(std::string("field ") + f.name + " has an unsupported type \"" + f.type + "\"");
    }
    total += f.len;
    out.push_back(std::move(f));
  }
  if (total > 65535) bad("record longer than 65535 bytes");
  return out;
}

void DbfFile::create(const std::string& path, const std::vector<FieldSpec>& specs, bool longText) {
  std::vector<FieldSpec> fields = checkStructure(specs, longText);
  bool memo = false;
  int recLen = 1;
  for (const auto& f : fields) {
    recLen += f.len;
    if (f.type == 'M') memo = true;
  }
  std::size_t headerLen = 32 + 32 * fields.size() + 1;
  std::vector<unsigned char> h(headerLen + 1, 0);
  h[0] = memo ? kDbfVersionMemo : kDbfVersion;
  todayBytes(&h[1]);
  put32(&h[4], 0);
  put16(&h[8], static_cast<std::uint16_t>(headerLen));
  put16(&h[10], static_cast<std::uint16_t>(recLen));
  h[29] = kCodePageMark;
  int off = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    unsigned char* d = &h[32 + 32 * i];
    std::memcpy(d, fields[i].name.data(), fields[i].name.size());
    d[11] = static_cast<unsigned char>(fields[i].type);
    put32(d + 12, static_cast<std::uint32_t>(off));
    d[16] = static_cast<unsigned char>(fields[i].len & 0xFF);
    d[17] = static_cast<unsigned char>(fields[i].type == 'C' ? fields[i].len >> 8 : fields[i].dec);
    off += fields[i].len;
  }
  h[headerLen - 1] = 0x0D;
  h[headerLen] = 0x1A;
  int fd = createOrEmpty(path, "cannot create table: ");
  FdGuard g(fd, path);
  madeUnsynced(fd);
  pwriteAll(fd, h.data(), h.size(), 0, path);
  g.close();
  if (memo) {
    DbtFile::create(memoPathFor(path, true));
  }
}

std::uint32_t DbfFile::readCount() const {
  unsigned char b[4];
  // A read the disk refuses raises its cause; a file cut before the count has none.
  if (!preadAll(fd_, b, 4, 4, path_)) fail(dbgen::Read, "cannot read the record count", path_, 0);
  return le32(b);
}

class DbfFile::Writing {
 public:
  explicit Writing(DbfFile& f) : f_(f), failing_(std::uncaught_exceptions()) {
    beforeWrite();
    f_.syncDue_.written();
  }
  // After the write, made or failed (a failed one may have changed part of it).
  ~Writing() {
    const std::uint64_t was = f_.writes_->fetch_add(1, std::memory_order_acq_rel);
    // The kept stretches took this write (heldWrote) and stay good, unless another open
    // wrote the file since they were read, or this write failed part way.
    if (Held* h = f_.held_.get()) {
      if (was != h->stamp || std::uncaught_exceptions() > failing_) h->clear();
      h->stamp = was + 1;
    }
  }
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;

 private:
  DbfFile& f_;
  int failing_;
};

void DbfFile::heldWrote(std::uint32_t n, std::uint32_t count, const char* const* bufs, const char* run) const {
  if (!held_ || held_->stretches.empty() || count == 0) return;
  const std::size_t len = static_cast<std::size_t>(recordLen_);
  held_->eachOver(n, n + count - 1, [&](std::uint32_t first, const Held::Stretch& s, char* bytes) {
    const std::uint32_t from = std::max(n, first), to = std::min(n + count, first + s.count);
    for (std::uint32_t r = from; r < to; ++r)
      std::memcpy(bytes + std::size_t(r - first) * len, bufs ? bufs[r - n] : run + std::size_t(r - n) * len, len);
  });
}

void DbfFile::dropHeld() const {
  if (!held_) return;
  held_->clear();
  held_->found = held_->missed = 0;
  held_->passing = false;
  straight_ = false;
  held_->lastFirst = held_->lastEnd = held_->back = held_->on = 0;
}

void DbfFile::dropHeldFrom(std::uint32_t n) const {
  // The end byte lies where record n begins: a stretch that holds it (records past the
  // count, read before a cut) is no longer the file.
  if (!held_ || held_->stretches.empty()) return;
  bool over = false;
  held_->eachOver(n, n, [&](std::uint32_t, const Held::Stretch&, char*) { over = true; });
  if (over) held_->clear();
}

std::uint32_t DbfFile::readRecordsHeld(std::uint32_t first, std::uint32_t n, char* buf, std::uint32_t within) const {
  if (first == 0 || n == 0) return 0;
  if (!held_) held_ = std::make_unique<Held>();
  Held& h = *held_;
  if (h.passing) return readRecords(first, n, buf);
  if (const std::uint64_t now = writeStamp(); now != h.stamp) {
    h.clear();
    h.stamp = now;
  }
  if (const std::uint32_t k = keptRecords(first, n, buf)) {
    ++h.found;
    return k;
  }
  return readMissed(first, n, buf, within);
}

std::uint32_t DbfFile::readMissed(std::uint32_t first, std::uint32_t n, char* buf, std::uint32_t within) const {
  Held& h = *held_;
  ++h.missed;
  // Read up to the next stretch kept, never into it: a jump that lands just before records
  // read earlier (the next persons' lines, visited in another order than the table's) reads
  // only what is new, and each record once in the hold.
  const std::size_t len = static_cast<std::size_t>(recordLen_);
  auto next = h.after(first);
  const std::uint32_t ask = h.upTo(next, first, n);
  const std::size_t size = std::size_t(ask) * len;
  if (h.used + size > Held::kMostBytes && h.found < h.missed) {
    // The room filled with stretches mostly found nothing (random jumps over a table far
    // larger than it): keeping would only copy every stretch once more.
    h.passing = true;
    straight_ = true;
    h.clear();
    return readRecords(first, n, buf);
  }
  // Keeps the got records at p (in the room) as the stretch from record at, which lies just
  // before next (unless taking room dropped every stretch, next with them).
  auto keep = [&](std::uint32_t at, char* p, std::uint32_t got) {
    const auto hint = h.stretches.empty() ? h.stretches.end() : next;
    h.stretches.insert_or_assign(hint, at, Held::Stretch{got, static_cast<std::size_t>(p - h.room.get())});
    h.longest = std::max(h.longest, got);
  };
  // A walk's step in a row, one way or the other: a miss that lies within a neighbourhood
  // (n) before the last one's stretch, or after its end.
  h.back = first < h.lastFirst && h.lastFirst - first <= n ? h.back + 1 : 0;
  h.on = h.lastEnd != 0 && first >= h.lastEnd && first - h.lastEnd <= n ? h.on + 1 : 0;
  if (h.back >= 2) {
    // Going back: the run ends with the asked records (up to the next stretch kept) and
    // begins no earlier than the end of the stretch kept before them.
    std::uint32_t from = 1;
    if (auto before = next; before != h.stretches.begin()) {
      --before;
      from = std::max(from, before->first + before->second.count);
    }
    const std::uint32_t end = first + ask, most = Held::runRecords(h.back, len);
    from = std::max(from, end > most ? end - most : 1);
    if (from < first)
      if (char* p = h.take(std::size_t(end - from) * len)) {
        const std::uint32_t got = readRecords(from, end - from, p);
        h.used -= std::size_t(end - from - got) * len;
        if (got == 0) return 0;
        keep(from, p, got);
        h.lastFirst = from;
        h.lastEnd = from + got;
        if (got <= first - from) return 0;
        const std::uint32_t give = std::min(got - (first - from), ask);
        std::memcpy(buf, p + std::size_t(first - from) * len, std::size_t(give) * len);
        return give < ask ? give : give + keptRecords(first + give, n - give, buf + std::size_t(give) * len);
      }
  }
  h.lastFirst = first;
  h.lastEnd = first + ask;
  // Going on, a run reads on from the asked records, up to the next stretch kept. So does a
  // hold that has jumped to many places over a table the room holds whole (a batch's
  // persons, each person's lines beside those of persons it charges later), a wider
  // stretch at a miss: the later jumps find it kept, and the table comes in a few reads
  // instead of one for every person or two. Still no record is read twice in the hold, so
  // a walk that never comes back reads at most the table once. Only the asked records go
  // to buf.
  const std::size_t whole = (std::size_t(first) - 1 + within) * len;
  const std::uint32_t wideAt = h.on >= 2 ? Held::runRecords(h.on, len)
                               : h.missed > Held::kWideAfter && whole <= Held::kMostBytes / 2
                                   ? static_cast<std::uint32_t>(Held::kWideBytes / len)
                                   : 0;
  if (wideAt > 0 && within > ask && ask == n) {
    const std::uint32_t gap = next != h.stretches.end() ? next->first - first : within;
    const auto wide = std::min({gap, within, std::max(n, wideAt)});
    if (wide > ask)
      if (char* p = h.take(std::size_t(wide) * len)) {
        const std::uint32_t got = readRecords(first, wide, p);
        // (p is the room's last stretch: what the file did not fill goes back to it)
        h.used -= std::size_t(wide - got) * len;
        if (got == 0) return 0;
        keep(first, p, got);
        h.lastEnd = first + got;
        const std::uint32_t give = std::min(got, n);
        std::memcpy(buf, p, std::size_t(give) * len);
        return give;
      }
  }
  const std::uint32_t got = readRecords(first, ask, buf);
  if (got == 0) return got;
  if (char* p = h.take(std::size_t(got) * len)) {
    std::memcpy(p, buf, std::size_t(got) * len);
    keep(first, p, got);
  }
  return got < ask ? got : got + keptRecords(first + got, n - got, buf + std::size_t(got) * len);
}

std::uint32_t DbfFile::readRecordsPast(std::uint32_t first, std::uint32_t n, char* buf) const {
  if (const std::uint32_t k = keptRecords(first, n, buf)) return k;
  std::uint32_t ask = n;
  if (held_ && !held_->passing && !held_->stretches.empty() && writeStamp() == held_->stamp)
    ask = held_->upTo(held_->after(first), first, n);
  const std::uint32_t got = readRecords(first, ask, buf);
  if (got < ask || ask == n) return got;
  return got + keptRecords(first + got, n - got, buf + std::size_t(got) * static_cast<std::size_t>(recordLen_));
}

PLATFORM_CHARGE_CODE std::uint32_t DbfFile::keptRecords(std::uint32_t first, std::uint32_t n, char* buf) const {
  if (!held_ || held_->passing || held_->stretches.empty() || first == 0) return 0;
  Held& h = *held_;
  if (writeStamp() != h.stamp) return 0;
  const std::size_t len = static_cast<std::size_t>(recordLen_);
  // On through the stretches that follow one another from first (a stretch read up to a
  // kept one answers on through it).
  std::uint32_t k = 0;
  auto it = h.after(first);
  if (it == h.stretches.begin()) return 0;
  --it;
  while (k < n && it != h.stretches.end() && first + k >= it->first && first + k - it->first < it->second.count) {
    const std::uint32_t at = first + k - it->first, m = std::min(n - k, it->second.count - at);
    std::memcpy(buf + std::size_t(k) * len, h.room.get() + it->second.at + std::size_t(at) * len, std::size_t(m) * len);
    k += m;
    ++it;
  }
  return k;
}

void DbfFile::writeCount(std::uint32_t count) {
  Writing writing(*this);
  unsigned char b[7];
  todayBytes(b);
  put32(b + 3, count);
  pwriteAll(fd_, b, 7, 1, path_);
}

std::uint64_t DbfFile::fileSize() const { return sizeOf(fd_); }

namespace {
std::atomic<std::uint64_t> g_recordsRead{0};
std::atomic<std::uint64_t> g_recordReadCalls{0};
std::atomic<std::uint64_t> g_tableSyncs{0};
}  // namespace

std::uint64_t recordsRead() { return g_recordsRead.load(std::memory_order_relaxed); }
std::uint64_t recordReadCalls() { return g_recordReadCalls.load(std::memory_order_relaxed); }
std::uint64_t tableSyncs() { return g_tableSyncs.load(std::memory_order_relaxed); }

PLATFORM_STEP_EVAL_CODE void DbfFile::readRecord(std::uint32_t n, char* buf) const {
  if (readRecords(n, 1, buf) != 1)
    fail(dbgen::Corruption, "record " + std::to_string(n) + " lies beyond the end of the file", path_);
}

PLATFORM_STEP_EVAL_CODE std::uint32_t DbfFile::readRecords(std::uint32_t first, std::uint32_t n, char* buf) const {
  if (first == 0 || n == 0) return 0;
  g_recordReadCalls.fetch_add(1, std::memory_order_relaxed);
  off_t off = static_cast<off_t>(headerLen_) + static_cast<off_t>(first - 1) * recordLen_;
  std::size_t want = static_cast<std::size_t>(n) * static_cast<std::size_t>(recordLen_);
  std::size_t got = 0;
  // Only the file's end makes a read come short; a read the disk refuses is told as such,
  // never taken for the table ending there (a pack or a walk would cut records it
  // could not read).
  if (const int err = sys::io::readAllAt(fd_, buf, want, off, path_, got))
    fail(dbgen::Read, std::string("read failed: ") + std::strerror(err), path_, osCodeOf(err));
  g_recordsRead.fetch_add(got / static_cast<std::size_t>(recordLen_), std::memory_order_relaxed);
  return static_cast<std::uint32_t>(got / static_cast<std::size_t>(recordLen_));
}

void DbfFile::writeRecord(std::uint32_t n, const char* buf) {
  Writing writing(*this);
  off_t off = static_cast<off_t>(headerLen_) + static_cast<off_t>(n - 1) * recordLen_;
  pwriteAll(fd_, buf, static_cast<std::size_t>(recordLen_), off, path_);
  heldWrote(n, 1, nullptr, buf);
}

PLATFORM_CHARGE_CODE void DbfFile::writeRecordSet(const std::uint32_t* n, const char* const* bufs, std::size_t count) {
  if (count == 0) return;
  Writing writing(*this);
  const std::size_t len = static_cast<std::size_t>(recordLen_);
  // Bounded by the system's limit of pieces per write. Records that lie one after another
  // in memory too (kept in record order) go as one piece: the kernel's cost is by piece.
  constexpr int kPieces = 512;
  // The most bytes between two runs that are written again to join them (a few persons'
  // month of day lines, say, that the batch left alone): copied by the kernel for less
  // than a write of their own costs.
  constexpr std::size_t kMostBetween = 8192;
  // Records between runs that the hold does not keep (a batch whose persons' lines lie
  // among those of persons it leaves alone, over a table larger than the hold) are read
  // from the file in one read per write, up to this many bytes from the first of them:
  // a read and a write for many runs instead of a write for each.
  constexpr std::size_t kMostRead = std::size_t{256} << 10;
  std::unique_ptr<char[]> read;  // taken at the first such read
  iovec iov[kPieces];
  bool mayRead = true;
  for (std::size_t i = 0; i < count;) {
    const std::size_t from = i;
    int pieces = 0;
    // The records readFirst..readEnd-1 come from the file, read just before the write: the
    // pieces of the records between runs that need them point into `read`.
    std::uint32_t readFirst = 0, readEnd = 0;
    for (;;) {
      char* at = const_cast<char*>(bufs[i]);
      if (pieces > 0 && static_cast<char*>(iov[pieces - 1].iov_base) + iov[pieces - 1].iov_len == at)
        iov[pieces - 1].iov_len += len;
      else
        iov[pieces++] = {at, len};
      if (++i == count || pieces == kPieces) break;
      if (n[i] == n[i - 1] + 1) continue;
      const std::uint32_t first = n[i - 1] + 1, between = n[i] - first;
      if (std::size_t(between) * len > kMostBetween) break;
      if (keptPieces(first, between, iov, pieces, kPieces - 1)) continue;
      if (!mayRead || pieces >= kPieces - 1) break;
      if (readEnd == 0) readFirst = first;
      if (std::size_t(n[i] - readFirst) * len > kMostRead) break;
      if (!read) read = std::make_unique_for_overwrite<char[]>(kMostRead);
      iov[pieces++] = {read.get() + std::size_t(first - readFirst) * len, std::size_t(between) * len};
      readEnd = n[i];
    }
    if (readEnd != 0) {
      // The file's bytes as they are now: nothing of this process wrote the file meanwhile
      // (the stamp), and the records lie before the last one written, on the file. Whatever
      // else comes of the read (a short one, a refusal), the runs go out each on its own.
      const std::uint64_t stamp = writeStamp();
      const std::size_t want = std::size_t(readEnd - readFirst) * len;
      std::size_t got = 0;
      const off_t at = static_cast<off_t>(headerLen_) + static_cast<off_t>(readFirst - 1) * recordLen_;
      if (sys::io::readAllAt(fd_, read.get(), want, at, path_, got) != 0 || got != want || writeStamp() != stamp) {
        i = from;
        mayRead = false;
        continue;
      }
    }
    const off_t off = static_cast<off_t>(headerLen_) + static_cast<off_t>(n[from] - 1) * recordLen_;
    pwritevAll(fd_, iov, pieces, off, path_);
    mayRead = true;
  }
  // The kept stretches served the joins: they go rather than take every record written (a
  // batch writes at its unlock, which lets them go anyway).
  if (held_) held_->clear();
}

bool DbfFile::keptPieces(std::uint32_t first, std::uint32_t count, iovec* iov, int& pieces, int most) const {
  if (!held_ || held_->passing || held_->stretches.empty() || first == 0 || writeStamp() != held_->stamp) return false;
  Held& h = *held_;
  const std::size_t len = static_cast<std::size_t>(recordLen_);
  auto it = h.after(first);
  if (it == h.stretches.begin()) return false;
  --it;
  int added = 0;
  std::uint32_t k = 0;
  // On through the stretches that follow one another from first, as keptRecords reads them.
  while (k < count && it != h.stretches.end() && first + k >= it->first && first + k - it->first < it->second.count) {
    if (pieces + added >= most) return false;
    const std::uint32_t at = first + k - it->first, m = std::min(count - k, it->second.count - at);
    iov[pieces + added] = {h.room.get() + it->second.at + std::size_t(at) * len, std::size_t(m) * len};
    ++added;
    k += m;
    ++it;
  }
  if (k < count) return false;
  pieces += added;
  return true;
}

void DbfFile::writeRecordAndEnd(std::uint32_t n, const char* buf) { writeRecordsAndEnd(n, 1, buf); }

void DbfFile::writeRecordsAndEnd(std::uint32_t n, std::uint32_t count, const char* buf) {
  Writing writing(*this);
  std::size_t len = static_cast<std::size_t>(count) * static_cast<std::size_t>(recordLen_);
  off_t off = static_cast<off_t>(headerLen_) + static_cast<off_t>(n - 1) * recordLen_;
  char end = 0x1A;
  iovec iov[2] = {{const_cast<char*>(buf), len}, {&end, 1}};
  pwritevAll(fd_, iov, 2, off, path_);
  heldWrote(n, count, nullptr, buf);
  dropHeldFrom(n + count);
}

void DbfFile::writeEnd(std::uint32_t count) {
  const char eof = 0x1A;
  dropHeldFrom(count + 1);
  Writing writing(*this);
  pwriteAll(fd_, &eof, 1, static_cast<off_t>(headerLen_) + static_cast<off_t>(count) * recordLen_, path_);
}

void DbfFile::truncateTo(std::uint32_t count) {
  off_t end = static_cast<off_t>(headerLen_) + static_cast<off_t>(count) * recordLen_;
  char eof = 0x1A;
  dropHeld();
  Writing writing(*this);
  pwriteAll(fd_, &eof, 1, end, path_);
  beforeWrite();
  cutFile(fd_, end + 1, path_);
}

void DbfFile::sync() {
  if (memo_) memo_->sync();
  if (syncDue_.due()) {
    g_tableSyncs.fetch_add(1, std::memory_order_relaxed);
    if (int err = syncDue_.sync(fd_, path_)) syncFailed(err, path_);
  }
}

void DbfFile::startWriteBack() {
  if (memo_) memo_->startWriteBack();
  if (!memo_ || !memo_->syncWaits()) syncDue_.startWriteBack(fd_);
}

Value DbfFile::blankValue(int index) const {
  const FieldInfo& f = fields_[static_cast<std::size_t>(index)];
  if (!f.supported) return Value();
  switch (f.type) {
    case 'C': return Value(std::string(static_cast<std::size_t>(f.len), ' '));
    case 'N': return Value::number(0, f.len, f.dec);
    case 'D': return Value(Date());
    case 'L': return Value(false);
    case 'M': return Value::memo("");
  }
  return Value();
}

namespace {

// The usual N field text ("  -123.45", blanks) read without building a string: exact when
// its digits fit a double's mantissa (the digits and the power of ten are both exact, so
// one division rounds as strtod does). Anything else is left to the general reader.
// Most fields a task reads are blank or a number of at most eight characters after blanks,
// digits and perhaps a decimal point (a counter, an amount, a price, a status): read as one
// word, its digits summed pairwise.
[[gnu::always_inline]] inline bool wholeNumberField(std::string_view b, double& out) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const std::size_t n = b.size();
  if (n == 1) {
    const unsigned d = static_cast<unsigned char>(b[0]) - static_cast<unsigned>('0');
    if (d > 9 && b[0] != ' ') return false;
    out = d > 9 ? 0 : d;
    return true;
  }
  if (n < 4 || n > 16) return false;
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL, kZeros = 0x3030303030303030ULL, kTops = 0x8080808080808080ULL;
  // The first eight bytes and the last (the same where n is 8); a shorter field as eight
  // bytes, blanks before its own.
  std::uint64_t head, tail;
  std::size_t width = n;
  if (n >= 8) {
    std::memcpy(&head, b.data(), 8);
    std::memcpy(&tail, b.data() + n - 8, 8);
  } else {
    std::uint32_t first4, last4;
    std::memcpy(&first4, b.data(), 4);
    std::memcpy(&last4, b.data() + n - 4, 4);
    tail = std::uint64_t{last4} << 32 | ((std::uint64_t{first4} << (8 * (8 - n))) & 0xFFFFFFFFULL) |
           (0x20202020ULL >> (8 * (n - 4)));
    head = tail;
    width = 8;
  }
  const std::uint64_t lastBlank = tail ^ kBlanks;
  if (lastBlank >> 56 == 0) {
    if (lastBlank != 0 || head != kBlanks) return false;
    out = 0;
    return true;
  }
  // The first byte that is no blank (the last is none, and the two words cover the field).
  std::size_t first;
  if (const std::uint64_t x = head ^ kBlanks; x != 0) first = static_cast<std::size_t>(std::countr_zero(x)) / 8;
  else first = width - 8 + static_cast<std::size_t>(std::countr_zero(lastBlank)) / 8;
  const std::size_t digits = width - first;
  if (digits > 8) return false;
  // The last `digits` bytes of the tail, the highest; the bytes before them taken for zeros.
  std::uint64_t mine = digits == 8 ? ~0ULL : ~0ULL << (8 * (8 - digits));
  const std::uint64_t low = (tail | kTops) - kZeros, high = (tail & ~kTops) + 0x4646464646464646ULL;
  const std::uint64_t odd = (~low | high | tail) & kTops & mine;
  std::uint64_t v = tail;
  int decimals = 0;
  if (odd != 0) {
    // A decimal point among them and nothing else: the bytes after it are the decimals, those
    // before it move up over it.
    if ((odd & (odd - 1)) != 0 || digits == 1) return false;
    const int at = std::countr_zero(odd) / 8;
    if (static_cast<unsigned char>(tail >> (8 * at)) != '.') return false;
    decimals = 7 - at;
    const std::uint64_t before = at == 0 ? 0 : tail & (~0ULL >> (8 * (8 - at)));
    v = (before << 8) | (at == 7 ? 0 : tail & (~0ULL << (8 * (at + 1))));
    mine <<= 8;
  }
  v = (v & mine) | (kZeros & ~mine);
  v = ((v & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  v = ((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  out = static_cast<double>(static_cast<std::int64_t>(v)) / kTens[decimals];
  return true;
}

[[gnu::always_inline]] inline bool numberField(std::string_view b, double& out) {
  if (wholeNumberField(b, out)) return true;
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
  std::size_t i = 0, n = b.size();
  while (i < n && b[i] == ' ') ++i;
  while (n > i && b[n - 1] == ' ') --n;
  if (i == n) {
    out = 0;
    return true;
  }
  bool negative = b[i] == '-';
  if (negative) ++i;
  std::uint64_t m = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < n; ++i) {
    char c = b[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 15) return false;
      m = m * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  double v = static_cast<double>(m) / kPow10[decimals];
  out = negative && v != 0 ? -v : v;
  return true;
}

}  // namespace

DbfHead dbfHeadOf(const unsigned char* bytes) { return {le32(bytes + 4), le16(bytes + 8), le16(bytes + 10)}; }

std::function<std::string(const std::string&, const std::string&)>& fieldWords() {
  static std::function<std::string(const std::string&, const std::string&)> words;
  return words;
}

double numberFieldValue(std::string_view bytes) {
  double n = 0;
  if (!numberField(bytes, n)) {
    std::string t = trimBlanks(bytes);
    n = t.empty() ? 0.0 : valNumber(t);
  }
  return n;
}

namespace {
thread_local bool t_valuesReliedOn = true;
}  // namespace

ValuesReliedOn::ValuesReliedOn() : previous_(std::exchange(t_valuesReliedOn, true)) {}
ValuesReliedOn::~ValuesReliedOn() { t_valuesReliedOn = previous_; }
bool ValuesReliedOn::active() { return t_valuesReliedOn; }
ValuesShownOnly::ValuesShownOnly() : previous_(std::exchange(t_valuesReliedOn, false)) {}
ValuesShownOnly::~ValuesShownOnly() { t_valuesReliedOn = previous_; }

bool soundNumberField(std::string_view bytes, double& out) { return numberField(bytes, out); }

// A value getField met that the usual reading did not take, while a task counts on what it
// reads: damage when its field cannot hold it.
void DbfFile::refuseUnheldValue(const char* rec, int index) const {
  if (const std::string fault = valueFault(rec, index); !fault.empty())
    fail(gen::OpenError, kDamagedTable + fault, path_);
}

PLATFORM_CHARGE_CODE Value DbfFile::getField(const char* rec, int index) const {
  const FieldInfo& f = fields_[static_cast<std::size_t>(index)];
  if (!f.supported) return Value();
  std::string_view b(rec + f.offset, static_cast<std::size_t>(f.len));
  switch (f.type) {
    case 'C': return Value(cp852::decode(b));
    case 'N': {
      double n = 0;
      if (!numberField(b, n)) {
        if (t_valuesReliedOn) refuseUnheldValue(rec, index);
        const std::string t = trimBlanks(b);
        n = t.empty() ? 0.0 : valNumber(t);
      }
      return Value::number(n, f.len, f.dec);
    }
    case 'D': {
      if (b.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos) return Value(Date());
      const Date d = STOD(b);
      if (d.isEmpty() && t_valuesReliedOn) refuseUnheldValue(rec, index);
      return Value(d);
    }
    case 'L': {
      char c = b[0];
      const bool yes = c == 'T' || c == 't' || c == 'Y' || c == 'y';
      if (!yes && t_valuesReliedOn && c != 'F' && c != 'f') refuseUnheldValue(rec, index);
      return Value(yes);
    }
    case 'M': {
      long block = memoBlockOf(b);
      if (block < 0) fail(dbgen::Corruption, "memo field " + f.name + " holds no block number", path_);
      if (block == 0 || !memo_) return Value::memo("");
      return Value::memo(cp852::decode(memo_->read(static_cast<std::uint32_t>(block))));
    }
  }
  return Value();
}

std::string fitText(std::string_view utf8, int len) {
  std::string bytes = cp852::encodeLossy(utf8);
  bytes.resize(static_cast<std::size_t>(len), ' ');
  return bytes;
}

std::string DbfFile::putField(char* rec, int index, const Value& v) {
  const FieldInfo& f = fields_[static_cast<std::size_t>(index)];
  if (!f.supported) return "readonly";
  char* p = rec + f.offset;
  std::size_t len = static_cast<std::size_t>(f.len);
  switch (f.type) {
    case 'C': {
      if (!v.isText()) return "type";
      // Straight into the record, as fitText would cut or pad it.
      const std::size_t n = cp852::encodeLossyInto(v.text(), p, len);
      std::memset(p + n, ' ', len - n);
      return {};
    }
    case 'N': {
      if (!v.isNumber()) return "type";
      if (len == 0 || !strInto(p, v.num(), f.len, f.dec)) return "overflow";
      return {};
    }
    case 'D': {
      if (!v.isDate()) return "type";
      if (v.date().isEmpty()) {
        std::memset(p, ' ', 8);
        return {};
      }
      std::string s = DTOS(v.date());
      if (s.size() != 8) s.resize(8, ' ');
      std::memcpy(p, s.data(), 8);
      return {};
    }
    case 'L': {
      if (!v.isLogical()) return "type";
      *p = v.logical() ? 'T' : 'F';
      return {};
    }
    case 'M': {
      if (!v.isText()) return "type";
      if (!memo_) return "readonly";
      long old = memoBlockOf(std::string_view(p, len));
      std::string bytes = cp852::encodeLossy(v.text());
      if (bytes.size() > kDbtMaxMemo) return "memolength";
      std::uint32_t block = memo_->write(bytes, old > 0 ? static_cast<std::uint32_t>(old) : 0);
      std::string s = block == 0 ? std::string(10, ' ') : std::to_string(block);
      if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
      std::memcpy(p, s.data(), 10);
      return {};
    }
  }
  return "readonly";
}

namespace {

// A number as a field may hold it: blanks, a sign, digits with at most one decimal point
// among them (and an exponent, as other writers put a wide value), blanks; or only blanks
// (or NULs). Anything else is no number, and its leading digits are not its value.
bool numberForm(std::string_view b) {
  std::size_t i = 0, n = b.size();
  while (i < n && (b[i] == ' ' || b[i] == '\0')) ++i;
  while (n > i && (b[n - 1] == ' ' || b[n - 1] == '\0')) --n;
  if (i == n) return true;
  if (b[i] == '-' || b[i] == '+') ++i;
  bool digit = false, point = false;
  for (; i < n && b[i] != 'e' && b[i] != 'E'; ++i) {
    if (b[i] >= '0' && b[i] <= '9') digit = true;
    else if (b[i] == '.' && !point) point = true;
    else return false;
  }
  if (!digit || i == n) return digit;
  if (++i < n && (b[i] == '-' || b[i] == '+')) ++i;
  if (i == n) return false;
  for (; i < n; ++i)
    if (b[i] < '0' || b[i] > '9') return false;
  return true;
}

}  // namespace

bool numberFieldForm(std::string_view bytes) { return numberForm(bytes); }

std::string DbfFile::valueFault(const char* rec, int index) const {
  const FieldInfo& f = fields_[static_cast<std::size_t>(index)];
  if (!f.supported) return {};
  std::string_view b(rec + f.offset, static_cast<std::size_t>(f.len));
  const char* what = nullptr;
  switch (f.type) {
    case 'N':
      if (!numberForm(b)) what = "szám";
      break;
    case 'D':
      if (b.find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos && b != "00000000" &&
          STOD(b).isEmpty())
        what = "dátum";
      break;
    case 'L':
      if (std::string_view("TtYyFfNn ?\0", 11).find(b[0]) == std::string_view::npos) what = "logikai érték";
      break;
  }
  if (!what) return {};
  return notAValueWords(path_, f.name, b, what);
}

std::string fieldNamedWords(const std::string& table, const std::string& field) {
  const std::string words = fieldWords() ? fieldWords()(LOWER(path::stem(path::fileName(table))), field) : std::string();
  // The label quoted after its article, as the form's caption reads: a "számla sorszáma" mező.
  const std::size_t space = words.find(' ');
  if (space != std::string::npos && (words.compare(0, space, "a") == 0 || words.compare(0, space, "az") == 0))
    return words.substr(0, space) + " \"" + words.substr(space + 1) + "\" mező";
  return "a(z) " + field + " mező";
}

std::string notAValueWords(const std::string& path, const std::string& field, std::string_view bytes, const char* what) {
  std::string shown;
  for (char c : bytes) shown += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) ? '?' : c;
  const std::string words = fieldWords() ? fieldWords()(LOWER(path::stem(path::fileName(path))), field) : std::string();
  if (!words.empty()) return "egyik rekordjában " + words + " helyén \"" + shown + "\" áll, ami nem " + what;
  return "a(z) " + field + " mezőjének egyik rekordjában \"" + shown + "\" áll, ami nem " + what;
}

}  // namespace platform::db
