#include "platform/db/workarea.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <ctime>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/fieldsource.h"
#include "platform/core/settings.h"
#include "platform/db/dberror.h"
#include "platform/db/holders.h"
#include "platform/db/inflight.h"
#include "platform/db/writehook.h"
#include "platform/db/keyexpr.h"
#include "platform/db/ntx.h"
#include "platform/db/ofdlock.h"
#include "platform/db/recordfilter.h"
#include "platform/db/replacing.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/path.h"
#include "platform/db/workspace.h"
#include "platform/text/cp852.h"

namespace platform::db {

struct WorkArea::Order {
  std::unique_ptr<NtxFile> file;
  Value keyBlock;
  std::unique_ptr<FastKey> fastKey;  // the key read from the record, when its text allows
  Value forBlock;
  std::string path;
  Value scopeTop, scopeBottom;
  std::optional<std::string> topKey, bottomKey;
  // The key captured at the first change of a record, and the key it has after it: two
  // keys per change, written into bytes that keep their room from one record to the next.
  struct KeySlot {
    std::string bytes;
    bool has = false;
    explicit operator bool() const { return has; }
    void reset() { has = false; }
  };
  KeySlot oldKey, newKey;
  // The index was found out of step with the table (outOfStep): for the rest of this open
  // its keys are counted by a walk, which passes over the entries that do not match.
  bool stale = false;
  // A key of fields only is not computed at the first change: the record as it was is kept
  // instead, and the key only computed from it when the change reaches those fields.
  bool oldLater = false;
  // Whether its changes' keys mostly differ, where the index keeps its moves until they go
  // in (under the file lock): then both keys are written into the room the move waits in
  // (NtxFile::moveRoom), which is asked for in vain where they come out alike or the index
  // gathers no moves now. Either puts it well below 0, each key that changed one up; the
  // room is asked for at 0.
  int roomBias = 0;

  const NtxHeaderInfo& info() const { return file->info(); }
  bool desc() const { return file->info().descending; }
};

namespace {

// Appended records an exclusive open collects before writing them in one go.
constexpr std::size_t kAppendBuffer = 256 * 1024;
// Records changed or appended under a file lock that are kept back at most: beyond, they
// go out with the index changes at the end of an operation (a consistent point).
constexpr std::size_t kKeptBack = 4 * 1024 * 1024;
// The same under a file lock kept across many changes (keepFileLock): a charging run's
// batch of persons keeps every day line it settles until the batch ends.
constexpr std::size_t kKeptBackLong = 32 * 1024 * 1024;
// Records read together with one that a table read alone or under the file lock asks for:
// at least 16, and as many as a page of the file cache holds (a read of 4 KiB takes about
// what a read of a few records takes; a person's month of day lines then comes in one).
constexpr std::uint32_t kNeighbours = 16;
constexpr std::size_t kNeighbourBytes = 4096;
std::uint32_t neighboursOf(std::size_t recordLen) {
  return std::max<std::uint32_t>(kNeighbours, static_cast<std::uint32_t>(kNeighbourBytes / std::max<std::size_t>(recordLen, 1)));
}
// Records a forward walk reads ahead at its first read (doubled at each further one).
constexpr std::uint32_t kFirstAhead = 8;

// The age of a shared area's records read ahead is told by a clock of coarse steps (a few
// milliseconds): read at every step of a walk, it costs next to nothing.
std::int64_t aheadNow() {
  if (readAheadClockHook) return readAheadClockHook();
  timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool fileExists(const std::string& p) {
  struct stat st;
  return sys::io::statusAt(p, st) == 0 && S_ISREG(st.st_mode);
}

// The open of p failed and no regular file stands behind its name: a link or a special
// file standing there (never followed, never opened) is told as what it is, not as a file
// that is not there; nothing (or a folder) as a missing file.
ErrorObject noFileError(const std::string& p, const char* operation, const char* file = "file") {
  struct stat st;
  if (sys::io::lookAt(p, st) == 0 && !S_ISDIR(st.st_mode))
    return makeError(gen::OpenError, p + ": no regular file (a link or a special file)", p, os::NotRegularFile,
                     operation);
  return makeError(gen::OpenError, p + ": " + file + " not found", p, os::FileNotFound, operation);
}

std::string fileNameOf(const std::string& p) {
  auto slash = p.find_last_of("/\\");
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string baseNameOf(const std::string& p) {
  std::string n = fileNameOf(p);
  auto dot = n.rfind('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

// The append lock of a shared table, held for one scope. Every shared append reads the
// record count and locks the record after it under this lock, and a file lock holder
// publishes its appended records and the new count under it: so no append ever writes with a
// count that was published over meanwhile.
class AppendLock {
 public:
  // A lock refused for another reason than a holder (no lock service on the share) is an
  // error: the append would go on without it.
  AppendLock(int fd, bool take, const std::string& path) : fd_(take ? fd : -1) {
    if (fd_ >= 0 && !ofdLockPolled(fd_, kAppendLock, 1, true, LockKind::Append, path)) {
      const int err = errno;
      fd_ = -1;
      fail(dbgen::Write, std::string("cannot lock: ") + std::strerror(err), path, osCodeOf(err));
    }
  }
  ~AppendLock() { release(); }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;
  void release() {
    if (fd_ >= 0) ofdUnlock(fd_, kAppendLock, 1);
    fd_ = -1;
  }

 private:
  int fd_;
};

bool truthy(const Value& v) { return v.isLogical() ? v.logical() : true; }

// After a lock attempt that failed: false when another holder has the lock (worth waiting
// for). Any other reason (no lock service on the share, say) refuses every attempt, and so
// is an error naming the file, not a wait.
bool lockRefused(const std::string& path) {
  const int err = errno;
  if (err == EAGAIN || err == EACCES) return false;
  fail(dbgen::Write, std::string("cannot lock: ") + std::strerror(err), path, osCodeOf(err));
}

bool prefixMatch(const std::string& key, const std::string& k) {
  return key.compare(0, k.size(), k) == 0;
}

// The in-flight mark of each area that writes a table with orders (inflight.h): set before
// the area's first write of a change, cleared once its records and index entries are all
// out. Kept beside the areas, for the few that write.
struct AreaMark {
  InFlightMark mark;
  bool stuck = false;  // a write failed half way: the mark stays for the index check
  // The count covers the area's last append, whose mark goes with the change mark's clear.
  bool appendCounted = false;
};
std::mutex marksMutex;
std::unordered_map<const WorkArea*, AreaMark>& areaMarks() {
  static auto* marks = new std::unordered_map<const WorkArea*, AreaMark>();  // outlives every area
  return *marks;
}

// Counts the marks cleared or let go: while it stays, a mark an area set last is still set,
// and the next change of the same area (every day line of a run, say) needs no look. Each
// area keeps the count it set its mark at (plus one; 0: none yet), beside its own state.
std::atomic<std::uint64_t> marksDropped{0};

void markDropped() { marksDropped.fetch_add(1, std::memory_order_release); }

// A key's room made size bytes long; mostly it is already (the key of the last change), and
// the library's resize is a call.
inline void sizeKey(std::string& key, int size) {
  if (key.size() != static_cast<std::size_t>(size)) key.resize(static_cast<std::size_t>(size));
}

// Before a write of a change. A table without orders has no index to disagree with; a
// scratch table goes after use. markedAt: the area's own (see marksDropped).
void markBusyNow(const WorkArea& a, std::uint64_t& markedAt) {
  std::lock_guard<std::mutex> lock(marksMutex);
  const std::uint64_t at = marksDropped.load(std::memory_order_relaxed);
  areaMarks()[&a].mark.set(a.path());
  markedAt = at + 1;
}

inline void markBusy(const WorkArea& a, bool anyOrder, bool scratch, std::uint64_t& markedAt) {
  if (!anyOrder || scratch || markedAt == marksDropped.load(std::memory_order_acquire) + 1) return;
  markBusyNow(a, markedAt);
}

// Before the area's records go past the table's count (under the append lock, or on a table
// open alone), and once the count covers them or they are taken back: a record past the
// count that a gone writer's mark explains is cut off by the next open instead of stopping
// it as damage (inflight.h). Every table but a scratch one, which goes after use. anyOrder:
// the change mark with it, in the same write (markBusy). durable: on the disk before the
// records (InFlightMark::setAppending).
void markAppending(const WorkArea& a, bool anyOrder, bool scratch, bool durable = false) {
  if (scratch) return;
  std::lock_guard<std::mutex> lock(marksMutex);
  AreaMark& m = areaMarks()[&a];
  m.appendCounted = false;
  m.mark.setAppending(a.path(), anyOrder, durable);
}

void markAppended(const WorkArea& a) {
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) {
    m->second.appendCounted = false;
    m->second.mark.clearAppending();
  }
}

// The count covers a shared append whose change mark stays set until the record's keys are
// out (markAppending with anyOrder): the append's mark is cleared in that same write
// (markSettled), not in a write of its own. Until then a gone writer's mark explains
// nothing past the count that is its own, and its change mark has the indexes rebuilt.
void markAppendCounted(const WorkArea& a) {
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) m->second.appendCounted = true;
}

// The area took a lock: its next change looks whether the mark file still stands.
void markRecheck(const WorkArea& a, std::uint64_t& markedAt) {
  markedAt = 0;
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) m->second.mark.recheck();
}

// Everything the area had in flight is out.
void markSettled(const WorkArea& a) {
  std::lock_guard<std::mutex> lock(marksMutex);
  markDropped();
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end() && !m->second.stuck) {
    m->second.mark.clear(m->second.appendCounted);
    m->second.appendCounted = false;
  }
}

// At the close: a mark still set stays in the file for the index check; a file with no mark
// in it stays for the table's next writers, but goes with a table this process made (a work
// table, a store or copy handed on under another name) when no other writer holds it
// (inflight.h).
void releaseMark(const WorkArea& a) {
  std::lock_guard<std::mutex> lock(marksMutex);
  markDropped();
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) {
    // A counted append's mark left behind by a change that failed half way: the count
    // covers its record, so the mark explains nothing past it (the change mark stays).
    if (m->second.appendCounted) {
      try {
        m->second.mark.clearAppending();
      } catch (const RuntimeError&) {
      }
    }
    m->second.mark.release(a.tableMadeHere());
    marks.erase(m);
  }
}

// Keeps the area's mark for good: its table's indexes are left for the index check.
void markStuck(const WorkArea& a) {
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(&a); m != marks.end()) m->second.stuck = true;
}

// Keeps the area's mark for good when a write fails half way through the scope.
struct MarkGuard {
  const WorkArea& a;
  int before = std::uncaught_exceptions();
  ~MarkGuard() {
    if (std::uncaught_exceptions() > before) markStuck(a);
  }
};

}  // namespace

void (*appendWindowHook)() = nullptr;
std::int64_t (*readAheadClockHook)() = nullptr;
void (*outOfStepIndexHook)(const std::string&, const std::string&) = nullptr;
void (*beforeOwnWriteHook)(const WorkArea&) = nullptr;
bool (*beforeOldImagesHook)(const WorkArea&) = nullptr;
void (*beforeLockHook)(const WorkArea&) = nullptr;
void (*indexWriteHook)() = nullptr;

WorkArea::WorkArea(Workspace* ws, int number) : ws_(ws), number_(number) {}

WorkArea::~WorkArea() {
  try {
    close();
  } catch (...) {
  }
}

const std::string& WorkArea::path() const {
  static const std::string none;
  return dbf_ ? dbf_->path() : none;
}

std::pair<std::uint64_t, std::uint64_t> WorkArea::fileIdentity() const {
  struct stat st{};
  if (!dbf_ || ::fstat(dbf_->fd(), &st) != 0) return {0, 0};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// ------------------------------------------------------------------------ open / close

bool WorkArea::raiseOpenError(ErrorObject e) {
  e.canDefault = true;
  e.canRetry = true;
  ErrorAnswer a = raise(e);
  return a.kind == ErrorAnswer::Retry;
}

bool WorkArea::open(const std::string& file, const std::string& alias, bool shared, bool readOnly) {
  if (used()) close();
  std::string p = existingPath(file, ".dbf");
  std::string al = upperName(alias.empty() ? baseNameOf(p) : alias);
  for (;;) {
    if (ws_) ws_->setNetErr(false);
    if (ws_) {
      int other = ws_->areaNumber(al);
      if (other != 0 && other != number_) {
        ErrorObject e = makeError(dbgen::DupAlias, "alias already in use: " + al, p, 0, "DBUSEAREA");
        if (raiseOpenError(std::move(e))) continue;
        return false;
      }
    }
    std::unique_ptr<DbfFile> f;
    if (!shared && beforeLockHook) beforeLockHook(*this);  // the table alone is a lock of it
    if (!shared) unitLocksOfClosedTableGo(p);
    try {
      f = DbfFile::open(p, !shared);
    } catch (const RuntimeError& err) {
      // Looked for only when the open fails: a name with no regular file behind it is told
      // as missing or as the link or special file it is, whatever the open met; a folder
      // under the name is told as what stands there.
      if (!fileExists(p) && err.error().osCode != osCodeFromErrno(EISDIR)) {
        ErrorObject e = noFileError(p, "DBUSEAREA");
        if (raiseOpenError(std::move(e))) continue;
        return false;
      }
      ErrorObject e = err.error();
      if (e.operation.empty()) e.operation = "DBUSEAREA";
      bool inUse = e.osCode == os::SharingViolation;
      if (inUse) e.canDefault = true;
      if (inUse && ws_) ws_->setNetErr(true);
      if (raiseOpenError(std::move(e))) continue;
      return false;
    }
    dbf_ = std::move(f);
    break;
  }
  // Who holds the table, for another workstation that waits for it.
  markHolding(dbf_->fd(), dbf_->path());
  shared_ = shared;
  readOnly_ = readOnly;
  alias_ = al;
  stamp_ = Workspace::nextStamp();
  markedAt_ = 0;
  buf_ = dbf_->blankRecord();
  locks_.clear();
  fileLock_ = keepFile_ = false;
  pend_.clear();
  pendCount_ = pastCount_ = 0;
  held_.clear();
  knownCount_ = 0;
  trustKnown_ = false;
  dropCaches();
  found_ = false;
  dirty_ = appended_ = written_ = false;
  if (ws_) ws_->setNetErr(false);
  goTop();
  return true;
}

void WorkArea::close() {
  // A close on the way out of a failure (a destructor's, a scope guard's) keeps its own
  // failure: the area is closed all the same, and the error unwinding is the one told.
  unlessUnwinding([this] { closeNow(); });
}

void WorkArea::closeDiscarding() {
  // Nothing kept back is written: the table goes right after (its failure could tell of
  // nothing the user keeps).
  dirty_ = appended_ = false;
  held_.clear();
  pend_.clear();
  pendCount_ = pastCount_ = 0;
  written_ = false;
  discarding_ = true;
  close();
}

void WorkArea::closeNow() {
  if (!dbf_) return;
  notify(notify::Closing);
  struct Finish {
    WorkArea* a;
    ~Finish() {
      a->orders_.clear();
      a->focus_ = 0;
      releaseMark(*a);
      a->keepUnitLocksPastClose();  // where a failure came before it
      a->dbf_.reset();  // closing the descriptor drops every OFD lock it held
      a->pend_.clear();
      a->pendCount_ = a->pastCount_ = 0;
      a->held_.clear();
      a->knownCount_ = 0;
      a->dropCaches();
      a->locks_.clear();
      a->fileLock_ = a->keepFile_ = a->noSync_ = a->discarding_ = false;
      a->filterBlock_ = Value();
      a->filterText_.clear();
      a->recordFilter_.reset();
      a->locateFor_ = Value();
      a->locateWhile_ = Value();
      a->relations_.clear();
      a->clients_.clear();
      a->suspended_ = 0;
      a->cargo_ = Value();
      a->hasCond_ = false;
      a->dirty_ = a->appended_ = false;
      a->eof_ = a->bof_ = true;
      a->found_ = false;
      a->recno_ = 0;
      a->phantomLater_ = false;
      a->curKey_.reset();
      a->alias_.clear();
      a->stamp_ = Workspace::nextStamp();
    }
  } finish{this};
  flush();
  spillAppends();
  const bool sync = written_ && !noSync_;
  if (sync) {
    writeBackStarted();
    syncDueTogether();
    dbf_->sync();
  }
  for (auto& o : orders_) o->file->flush(sync);
  markSettled(*this);
  keepUnitLocksPastClose();
  // The descriptors' closes tell a late write error (a network share's) as a failed write;
  // every file is closed, the first failure told.
  const bool tell = !discarding_;
  std::exception_ptr first = closeOrderFiles(tell);
  try {
    dbf_->close(tell);
  } catch (...) {
    if (!first) first = std::current_exception();
  }
  if (first) std::rethrow_exception(first);
}

std::exception_ptr WorkArea::closeOrderFiles(bool tell) {
  std::exception_ptr first;
  for (auto& o : orders_) {
    try {
      if (o->file) o->file->close(tell);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  return first;
}

// ------------------------------------------------------------------------ fields

std::string WorkArea::fieldName(int pos) const {
  if (pos < 1 || pos > fieldCount()) return {};
  return dbf_->fields()[static_cast<std::size_t>(pos - 1)].name;
}

namespace {

// A field name's hash without regard to case (names are stored in upper case).
std::size_t nameHash(std::string_view name) {
  std::size_t h = name.size();
  for (char c : name) h = h * 31 + static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return h;
}

}  // namespace

int WorkArea::fieldPos(std::string_view name) const {
  if (!dbf_) return 0;
  std::size_t b = 0, e = name.size();
  while (b < e && name[b] == ' ') ++b;
  while (e > b && name[e - 1] == ' ') --e;
  name = name.substr(b, e - b);
  const auto& fs = dbf_->fields();
  if (fieldSlotsStamp_ != stamp_ || fieldSlots_.empty()) {
    // Made once per open: at least four slots a field keep the probe runs short.
    std::size_t size = 16;
    while (size < fs.size() * 4) size *= 2;
    fieldSlots_.assign(size, 0);
    for (std::size_t i = 0; i < fs.size() && i + 1 <= 0xFFFF; ++i) {
      std::size_t s = nameHash(fs[i].name) & (size - 1);
      while (fieldSlots_[s] != 0) s = (s + 1) & (size - 1);
      fieldSlots_[s] = static_cast<std::uint16_t>(i + 1);
    }
    fieldSlotsStamp_ = stamp_;
  }
  const std::size_t mask = fieldSlots_.size() - 1;
  // Two fields of one name: the first one answers, as it was put in first.
  for (std::size_t s = nameHash(name) & mask; fieldSlots_[s] != 0; s = (s + 1) & mask) {
    const std::string& have = fs[fieldSlots_[s] - 1].name;
    if (have == name || sameName(have, name)) return fieldSlots_[s];
  }
  return 0;
}

std::vector<FieldSpec> WorkArea::structure() const {
  std::vector<FieldSpec> out;
  if (!dbf_) return out;
  for (const auto& f : dbf_->fields()) out.push_back(f);
  return out;
}

int WorkArea::headerLen() const { return dbf_ ? dbf_->headerLen() : 0; }
int WorkArea::recordLen() const { return dbf_ ? dbf_->recordLen() : 0; }

Value WorkArea::fieldGet(int pos) const {
  if (pos < 1 || pos > fieldCount()) return Value();
  return dbf_->getField(buf_.data(), pos - 1);
}

Value WorkArea::fieldGet(std::string_view name) const { return fieldGet(fieldPos(name)); }

std::string_view WorkArea::fieldsBytes() const {
  if (!dbf_ || dbf_->fields().empty() || buf_.size() != static_cast<std::size_t>(dbf_->recordLen())) return {};
  const FieldInfo& last = dbf_->fields().back();
  return std::string_view(buf_).substr(1, static_cast<std::size_t>(last.offset + last.len - 1));
}

bool WorkArea::writeRefused() {
  if (!dbf_) {
    ErrorObject e = makeError(dbgen::NoTable, "no table in use in the work area");
    e.canDefault = true;
    raise(e);
    return true;
  }
  if (readOnly_) {
    ErrorObject e = makeError(dbgen::ReadOnly, path() + ": table is open read-only", path());
    e.canDefault = true;
    raise(e);
    return true;
  }
  checkWritable();
  return false;
}

void WorkArea::appendedBefore() {
  // An append undone leaves its record blank and deleted (see undoChange).
  before_ = buf_;
  if (!before_.empty()) before_[0] = '*';
}

void WorkArea::checkWritable() const {
  // Opened read-only because the file or its file system refuses writing (the mode changed
  // while the program runs, say): no lock or write can ever succeed, so no wait for one.
  if (const int err = dbf_ ? dbf_->writeRefusal() : 0)
    fail(dbgen::Write, std::string("no write access: ") + std::strerror(err), path(), osCodeOf(err));
}

void WorkArea::closeAfterFailure() {
  // Nothing kept back is written: it belongs to what just failed. The mark stays.
  markStuck(*this);
  try {
    closeDiscarding();
  } catch (const RuntimeError&) {
  }
}

bool WorkArea::fieldPut(int pos, const Value& v) {
  if (pos == 0 || !dbf_) return false;
  if (pos < 0 || pos > fieldCount()) {
    ErrorObject e = makeError(gen::ArgumentError, "field position " + std::to_string(pos) + " out of range", path());
    e.canDefault = true;
    raise(e);
    return false;
  }
  // The checks of writeRefused, its errors only where one applies (every field write asks).
  if ((readOnly_ || dbf_->writeRefusal() != 0) && writeRefused()) return false;
  if (eof_) return false;  // the phantom record is never written
  // A record already changed takes the value in place: a field other than a memo is
  // written only once its value is known to fit, so a refused value leaves it as it was.
  if (dirty_ && dbf_->fields()[static_cast<std::size_t>(pos - 1)].type != 'M' &&
      dbf_->putField(buf_.data(), pos - 1, v).empty()) {
    touched_ |= FastKey::fieldBit(pos - 1);
    return true;
  }
  // Otherwise into a spare record of the same length, which then changes places with the
  // buffer: no copy of the value, no new record per write. A value the field refuses
  // goes the long way, which raises the error.
  spare_.assign(buf_);
  if (dbf_->putField(spare_.data(), pos - 1, v).empty()) {
    beginChange();
    touched_ |= FastKey::fieldBit(pos - 1);
    buf_.swap(spare_);
    return true;
  }
  auto rec = encodeInto(buf_, pos, v);
  if (!rec) return false;
  beginChange();
  touched_ |= FastKey::fieldBit(pos - 1);
  buf_ = std::move(*rec);
  return true;
}

std::optional<std::string> WorkArea::encodeInto(const std::string& rec, int pos, const Value& v) {
  const FieldInfo& f = dbf_->fields()[static_cast<std::size_t>(pos - 1)];
  Value value = v;
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string scratch = rec;
    std::string r = dbf_->putField(scratch.data(), pos - 1, value);
    if (r.empty()) return scratch;
    ErrorObject e;
    if (r == "overflow") {
      e = makeError(gen::NumericOverflow, "numeric overflow: " + f.name, path(), 0, f.name + ":=");
    } else if (r == "memolength") {
      e = makeError(gen::ArgumentError,
                    "memo " + f.name + " longer than " + std::to_string(kDbtMaxMemo) + " bytes", path(), 0,
                    f.name + ":=");
    } else if (r == "readonly") {
      e = makeError(gen::ArgumentError, "field " + f.name + " has an unsupported type and cannot be written", path(), 0,
                    f.name + ":=");
    } else {
      e = makeError(gen::ArgumentError, "data type error: " + f.name, path(), 0, f.name + ":=");
    }
    e.args = Value::array({value});
    e.canDefault = true;
    e.canSubstitute = r != "readonly";
    ErrorAnswer a = raise(e);
    if (a.kind == ErrorAnswer::Substitute) {
      value = a.value;
      continue;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::size_t WorkArea::fieldOffset(int pos) const {
  if (pos < 1 || pos > fieldCount()) return 0;
  return static_cast<std::size_t>(dbf_->fields()[static_cast<std::size_t>(pos - 1)].offset);
}

bool WorkArea::putFieldInto(std::string& record, int pos, const Value& v) {
  if (pos < 1 || pos > fieldCount() || record.size() != static_cast<std::size_t>(dbf_->recordLen())) return false;
  if (dbf_->fields()[static_cast<std::size_t>(pos - 1)].type == 'M') {
    // A memo's value goes to the memo file at once: only through the record it belongs to.
    ErrorObject e = makeError(gen::ArgumentError, "memo field " + fieldName(pos) + " put apart from its record", path());
    e.canDefault = true;
    raise(e);
    return false;
  }
  if (dbf_->putField(record.data(), pos - 1, v).empty()) return true;
  auto rec = encodeInto(record, pos, v);
  if (!rec) return false;
  record = std::move(*rec);
  return true;
}

bool WorkArea::fieldPut(std::string_view name, const Value& v) {
  int pos = fieldPos(name);
  if (pos == 0) {
    if (dbf_) {
      ErrorObject e = makeError(gen::UnknownName, "no field " + std::string(name), path());
      e.canDefault = true;
      raise(e);
    }
    return false;
  }
  return fieldPut(pos, v);
}

// ------------------------------------------------------------------------ buffer

std::uint32_t WorkArea::count() const {
  if (countValid_) return moveCount_;
  const std::uint32_t c = currentCount();
  if (moveDepth_ > 0) {
    moveCount_ = c;
    countValid_ = true;
  }
  return c;
}

std::uint32_t WorkArea::currentCount() const {
  std::uint32_t c;
  if (!privateMode()) {
    c = dbf_->readCount();
    // Another workstation appended (or this one): whatever it did meanwhile, records read
    // ahead before are not trusted past this.
    if (c > knownCount_) aheadCount_ = 0;
  } else {
    if (!privCountValid_) {
      privCount_ = dbf_->readCount();
      privCountValid_ = true;
    }
    c = privCount_;
  }
  knownCount_ = std::max(knownCount_, c);
  return c;
}

// Every writer puts a record and the table's count on file before it publishes the
// record's keys (an append writes the count at once; under the file lock the count goes out
// before the indexes), so a fresh count that still lies below an entry's record number
// means the index does not belong to the table as it is: stale after a pack without it, or
// damaged. Passing over such an entry would hide how many records a walk misses; the
// index check at start rebuilds the file. Only where a killed writer's mark explains it (an
// exclusive writer's index pages may reach the file before its appended records) is the
// entry passed over, as one that no longer matches its record is.
bool WorkArea::checkIndexedRecord(Order& o, std::uint32_t recno) {
  if (hasRecord(recno)) return true;
  const std::uint32_t c = currentCount();
  if (recno >= 1 && recno <= c) return true;
  if (outOfStep(o)) return false;
  fail(dbgen::Corruption,
       "damaged index: a key of record " + std::to_string(recno) + ", the table holds " + std::to_string(c) +
           " records",
       o.file->path());
}

// An entry whose record no longer has its key (or no longer meets the order's condition)
// is left by a change in flight: a live writer's, between the record and its keys, or a
// killed one's, for good until the index is rebuilt. Either way the record is not the one
// the entry stands for, so it is never taken as found under that key.
bool WorkArea::entryMatches(Order& o, const std::string& key) {
  if (privateMode()) {
    if (!trustKnown_) {
      trusted_ = !inFlightLeft(path());
      trustKnown_ = true;
    }
    if (trusted_) return true;
  }
  const int ks = o.info().keySize;
  auto holds = [&] {
    char straight[kNtxMaxKeySize];
    if (o.forBlock.isNil() && key.size() == static_cast<std::size_t>(ks) &&
        writeKeyStraight(o, ks, o.info().keyDecimals, straight))
      return std::memcmp(straight, key.data(), key.size()) == 0;
    return evalFor(o) && evalKey(o) == key;
  };
  bool match = holds();
  if (!match && aheadShared_ && aheadCount_ > 0 && recno_ >= aheadFirst_ && recno_ - aheadFirst_ < aheadCount_) {
    // The record was read ahead, before the entry: it may have been changed since, with its
    // keys, as the entry shows. The record on file decides.
    aheadCount_ = 0;
    load(recno_);
    match = holds();
  }
  if (!match) outOfStep(o);  // told once when a killed writer left it so
  return match;
}

bool WorkArea::outOfStep(Order& o) {
  if (o.stale) return true;
  if (!inFlightLeft(path())) return false;
  o.stale = true;
  if (outOfStepIndexHook) outOfStepIndexHook(path(), o.file->path());
  return true;
}

long WorkArea::lastRec() const { return dbf_ ? static_cast<long>(currentCount()) : 0; }

void WorkArea::dropCaches() {
  if (dbf_) dbf_->dropHeld();
  privCountValid_ = false;
  aheadCount_ = 0;
  lastLoaded_ = 0;
  aheadSize_ = kFirstAhead;
}

void WorkArea::spillAppends() {
  if (held_.empty() && pendCount_ == 0 && pastCount_ == 0) return;
  // Whatever fails here was kept back from changes the caller was told were made; they are
  // reported now (the throw), and so they must never reach the file afterwards: what is
  // kept goes, what went out half way is put back.
  MarkGuard guard{*this};
  try {
    spillKept();
  } catch (...) {
    dropKept();
    throw;
  }
}

void WorkArea::dropKept() {
  // Records changed under the file lock: back to what they held at the lock, once that is
  // announced (a write of them cut short is then told from another's later one).
  const bool writeBack = held_.hasWas() && (!beforeOldImagesHook || beforeOldImagesHook(*this));
  held_.eachWas([&](std::uint32_t n, std::string_view rec) {
    if (writeBack) {
      try {
        dbf_->writeRecord(n, rec.data());
      } catch (const RuntimeError&) {
        // The disk refuses this too; the mark stays for the index check.
      }
    }
    if (n == recno_ && !dirty_ && !eof_) buf_ = rec;
  });
  held_.clear();
  if (pendCount_ > 0 || pastCount_ > 0) {
    // Appended records never counted are no records of the table; only the end byte goes
    // back where the count says the table ends.
    const std::uint32_t first = pastCount_ > 0 ? pastFirst_ : pendFirst_;
    const std::uint32_t last = pendCount_ > 0 ? pendFirst_ + pendCount_ - 1 : pastFirst_ + pastCount_ - 1;
    pend_.clear();
    pendCount_ = pastCount_ = 0;
    privCountValid_ = false;
    try {
      AppendLock appendLock(dbf_->fd(), shared_, path());
      const std::uint32_t c = dbf_->readCount();
      if (c < first) dbf_->writeEnd(c);
      markAppended(*this);
    } catch (const RuntimeError&) {
      // The disk refuses this too: the append mark stays, and the next open cuts the
      // records off.
    }
    locks_.erase(std::remove_if(locks_.begin(), locks_.end(), [&](std::uint32_t r) { return r >= first && r <= last; }),
                 locks_.end());
    if (!eof_ && recno_ >= first && recno_ <= last) {
      dirty_ = false;
      toPhantom(dbf_->readCount());
    }
  }
  dropCaches();
  // The gathered index changes named the records that went: forgotten, not published.
  if (shared_ && fileLock_)
    for (auto& o : orders_) o->file->discardChanges();
}

void WorkArea::forgetKept() {
  if (!dbf_ || (!dirty_ && held_.empty() && pendCount_ == 0 && pastCount_ == 0)) return;
  if (dirty_) undoChange(false);
  // An index of a table open alone caches its changes with no telling whose records they
  // name: it is left for the index check.
  if (!shared_ && pendCount_ > 0 && !orders_.empty()) {
    for (auto& o : orders_) o->file->discardChanges();
    markStuck(*this);
  }
  dropKept();
}

void WorkArea::spillKept() {
  // Kept back under the file lock or open alone, the records reach the file only here: a
  // journal that covers them writes its lines first (a shared table's checkpoint too).
  if (beforeOwnWriteHook && (!held_.empty() || pendCount_ > 0 || pastCount_ > 0)) beforeOwnWriteHook(*this);
  // Changed records first: an index published after this never points at a key the
  // record does not hold yet.
  // Runs of neighbouring records (a person's day lines, say) go out in one write each, or
  // a few runs in one where the file layer keeps the records between them.
  std::vector<std::uint32_t> recnos;
  std::vector<const char*> recs;
  recnos.reserve(held_.size());
  recs.reserve(held_.size());
  held_.eachByRecno([&](std::uint32_t n, std::string_view rec) {
    recnos.push_back(n);
    recs.push_back(rec.data());
  });
  dbf_->writeRecordSet(recnos.data(), recs.data(), recs.size());
  // What they held before stays until the appends are out too: a failure there puts the
  // records written just now back (dropKept).
  if (pendCount_ == 0) {
    if (pastCount_ > 0) {
      // Written before: only their count now.
      AppendLock appendLock(dbf_->fd(), shared_, path());
      dbf_->writeCount(pastFirst_ + pastCount_ - 1);
      markAppended(*this);
      pastCount_ = 0;
    }
    held_.clear();
    return;
  }
  {
    // An append by another process that read the count before this waits for its record
    // lock behind the file lock, and lets go of the append lock first: it reads the new
    // count when it tries again, and never writes over these records.
    AppendLock appendLock(dbf_->fd(), shared_, path());
    markAppending(*this, false, noSync_);
    dbf_->writeRecordsAndEnd(pendFirst_, pendCount_, pend_.data());
    dbf_->writeCount(pendFirst_ + pendCount_ - 1);
    markAppended(*this);
  }
  held_.clear();
  pend_.clear();
  pendCount_ = pastCount_ = 0;
}

void WorkArea::checkpoint() {
  // An index whose write of its gathered changes fails has them no longer, while the table
  // keeps its records: the mark stays for the index check, whatever the area does next.
  MarkGuard guard{*this};
  spillAppends();
  if (shared_ && fileLock_)
    for (auto& o : orders_) o->file->flush(false);
}

bool WorkArea::sharedAheadFresh() {
  // Outside a move (a lock's read of its record, say) never: only a walk's steps use them.
  if (moveDepth_ > 0 && dbf_->writeStamp() == aheadStamp_ && aheadNow() - aheadAt_ <= kSharedAheadMs) return true;
  aheadCount_ = 0;
  // Small again: a walk whose every step finds them stale (this process writing the table
  // through another area at each) reads only a few records at a time.
  aheadSize_ = kFirstAhead;
  return false;
}

void WorkArea::load(std::uint32_t recno) {
  const std::size_t len = static_cast<std::size_t>(dbf_->recordLen());
  buf_.resize(len);
  // Appended records not written yet (exclusive opens) live only here.
  std::uint32_t onDisk = pendCount_ > 0 ? pendFirst_ - 1 : countValid_ ? moveCount_ : knownCount_;
  if (pendCount_ > 0 && recno >= pendFirst_ && recno - pendFirst_ < pendCount_) {
    std::memcpy(buf_.data(), pend_.data() + std::size_t(recno - pendFirst_) * len, len);
  } else if (auto h = held_.empty() ? held_.end() : held_.find(recno); h != held_.end()) {
    std::memcpy(buf_.data(), h->second.data(), len);
  } else if (aheadCount_ > 0 && recno >= aheadFirst_ && recno - aheadFirst_ < aheadCount_ &&
             (!aheadShared_ || sharedAheadFresh())) {
    std::memcpy(buf_.data(), ahead_.data() + std::size_t(recno - aheadFirst_) * len, len);
  } else if (moveDepth_ > 0 && lastLoaded_ != 0 && recno == lastLoaded_ + 1 && recno < onDisk) {
    // A forward walk: read the next records in one go (within one move; across the steps of
    // a walk too, for a moment, on a shared table; across every move when no other process
    // can write).
    // Small at first (most moves stop after a few records), larger as the walk goes on.
    std::uint32_t limit = static_cast<std::uint32_t>(std::max<std::size_t>(1, 65536 / len));
    std::uint32_t n = std::min({onDisk - recno + 1, aheadSize_, limit});
    aheadSize_ = std::min(aheadSize_ * 2, limit);
    aheadShared_ = !privateMode();
    if (aheadShared_) {
      // Taken before the read: a write of this process made while it reads makes them stale.
      aheadStamp_ = dbf_->writeStamp();
      aheadAt_ = aheadNow();
    }
    readAhead(recno, n, limit);
  } else {
    // A jump: a walk from here starts small again. (A window grown by the walk before would
    // read a whole stretch past every seek's few records: a person's lines, say.)
    if (privateMode() && recno <= onDisk) {
      // Nobody else writes the table meanwhile: the record's neighbours come along in the
      // same read and stay good until the lock goes (a seek that finds the record again, or
      // a walk over a person's lines one by one, then makes no trip to the file). A walk
      // on past them reads as many again, then twice that.
      aheadShared_ = false;
      const std::uint32_t near = neighboursOf(len);
      readAhead(recno, std::min<std::uint32_t>(onDisk - recno + 1, near), 0, onDisk - recno + 1);
      aheadSize_ = near;
    } else {
      aheadSize_ = kFirstAhead;
      dbf_->readRecord(recno, buf_.data());
    }
  }
  lastLoaded_ = recno;
  recno_ = recno;
  phantomLater_ = false;
  eof_ = false;
  dirty_ = false;
  appended_ = false;
  curKey_.reset();
}

void WorkArea::readAhead(std::uint32_t recno, std::uint32_t n, std::uint32_t keep, std::uint32_t within) {
  const std::size_t len = buf_.size();
  // Alone with the file, records just passed stay when the walk goes on right after them
  // (up to keep of them): a second walk over the same lines reads nothing again.
  std::size_t at = 0;
  const bool alone = privateMode();  // (asked once: the resize below could change it for all the compiler knows)
  if (alone && aheadCount_ > 0 && aheadCount_ <= keep && aheadFirst_ + aheadCount_ == recno) {
    at = std::size_t(aheadCount_) * len;
  } else {
    aheadCount_ = 0;
    aheadFirst_ = recno;
  }
  // The window only grows: the bytes past its records are never read, and keeping them
  // spares every read the clearing of a fresh stretch.
  if (ahead_.size() < at + std::size_t(n) * len) ahead_.resize(at + std::size_t(n) * len);
  // A jump's neighbourhood, alone with the file: the file layer keeps it for a later jump
  // back to it, after this window has moved on.
  std::uint32_t got = 0;
  if (!alone) got = dbf_->readRecords(recno, n, ahead_.data() + at);
  else if (keep == 0) got = dbf_->readRecordsHeld(recno, n, ahead_.data() + at, within);
  else if ((got = dbf_->keptRecords(recno, n, ahead_.data() + at)) == 0) got = dbf_->readRecords(recno, n, ahead_.data() + at);
  aheadCount_ += got;
  if (got > 0) std::memcpy(buf_.data(), ahead_.data() + at, len);
  else dbf_->readRecord(recno, buf_.data());
}

std::uint32_t WorkArea::recnoNow() const {
  if (phantomLater_) {
    phantomLater_ = false;
    recno_ = currentCount() + 1;
  }
  return recno_;
}

void WorkArea::toPhantomLater() {
  toPhantom(0);
  phantomLater_ = true;
}

void WorkArea::toPhantom(std::uint32_t count) {
  // In the buffer's room: a seek that finds nothing lands here.
  buf_.assign(static_cast<std::size_t>(dbf_->recordLen()), ' ');
  recno_ = count + 1;
  phantomLater_ = false;
  eof_ = true;
  dirty_ = false;
  appended_ = false;
  curKey_.reset();
}

bool WorkArea::deleted() const { return dbf_ && !eof_ && !buf_.empty() && buf_[0] == '*'; }

Value WorkArea::evalHere(const Value& block) {
  if (!block.isBlock()) return block;
  if (!ws_ || number_ == 0 || ws_->selected() == number_) return block.eval();
  AreaSelect guard(number_);
  return block.eval();
}

bool WorkArea::hidesDeletedNow() { return settings().deleted(); }

bool WorkArea::filterAccepts() {
  // The compiled filter reads this area's record where the evaluator would read the
  // selected area of the calling thread's workspace: the same record while that workspace
  // is ours.
  if (recordFilter_ && ws_ && number_ != 0 && fieldSource() == ws_ &&
      buf_.size() == static_cast<std::size_t>(dbf_->recordLen())) {
    const RecordFilter::Answer a = recordFilter_->test(buf_.data());
    if (a != RecordFilter::Answer::Evaluate) return a == RecordFilter::Answer::Yes;
  }
  return truthy(evalHere(filterBlock_));
}

std::string WorkArea::evalKey(Order& o) { return keyFor(o, o.info().keySize, o.info().keyDecimals); }

bool WorkArea::compiledKeyReadsRecord(const Order& o) {
  // The compiled key reads this area's record where the evaluator would read the selected
  // area of the calling thread's workspace: the same record while that workspace is ours.
  return o.fastKey && ws_ && number_ != 0 && fieldSource() == ws_ &&
         buf_.size() == static_cast<std::size_t>(dbf_->recordLen());
}

bool WorkArea::writeKeyStraight(const Order& o, int keySize, int keyDecimals, char* out, const char* rec) {
  // A key of fields only is written straight from the record's bytes; the bytes that way
  // refuses are left to the terms one by one or to the evaluator.
  return keySize > 0 && compiledKeyReadsRecord(o) && o.fastKey->writable() &&
         o.fastKey->writeFields(*dbf_, rec ? rec : buf_.data(), keySize, keyDecimals, out);
}

void WorkArea::keyInto(Order& o, std::string& out) {
  const int size = o.info().keySize, dec = o.info().keyDecimals;
  if (size > 0 && o.fastKey && o.fastKey->writable()) {
    sizeKey(out, size);
    if (writeKeyStraight(o, size, dec, out.data())) return;
  }
  out = keyFor(o, size, dec);
}

std::string WorkArea::keyFor(Order& o, int keySize, int keyDecimals) {
  if (compiledKeyReadsRecord(o)) {
    if (o.fastKey->writable() && keySize > 0) {
      std::string k(static_cast<std::size_t>(keySize), ' ');
      if (writeKeyStraight(o, keySize, keyDecimals, k.data())) return k;
    }
    if (std::optional<std::string> e = o.fastKey->eval(*this, *dbf_, buf_.data(), keySize, keyDecimals))
      return std::move(*e);
  }
  return encodeKey(evalHere(o.keyBlock), keySize, keyDecimals);
}

bool WorkArea::evalFor(Order& o) {
  if (o.forBlock.isNil()) return true;
  return truthy(evalHere(o.forBlock));
}

bool WorkArea::fieldPutBytesChecked(int pos, std::string_view bytes) {
  if (pos < 1 || !dbf_) return false;
  const std::vector<FieldInfo>& fields = dbf_->fields();
  if (static_cast<std::size_t>(pos) > fields.size()) return false;
  const FieldInfo& f = fields[static_cast<std::size_t>(pos - 1)];
  if (bytes.size() != static_cast<std::size_t>(f.len) || buf_.size() != static_cast<std::size_t>(dbf_->recordLen()))
    return false;
  // The checks of writeRefused, its errors only where one applies (a record's fields are
  // written one after the other, each asking).
  if ((readOnly_ || dbf_->writeRefusal() != 0) && writeRefused()) return false;
  if (eof_) return false;
  if (!dirty_) beginChange();
  touched_ |= FastKey::fieldBit(pos - 1);
  // The bytes may be another field of this very record (never an overlapping one).
  copyShort(buf_.data() + f.offset, bytes.data(), bytes.size());
  return true;
}

namespace {

// Each field of the stretch written in turn, refused (and its error raised) as each would be:
// apart, so that the write of a stretch at once keeps the registers of a small function.
[[gnu::noinline]] bool putOneByOne(WorkArea& a, const std::vector<FieldInfo>& fields, int from, int to,
                                   std::string_view bytes) {
  const int first = fields[static_cast<std::size_t>(from - 1)].offset;
  bool all = true;
  for (int pos = from; pos <= to; ++pos) {
    const FieldInfo& f = fields[static_cast<std::size_t>(pos - 1)];
    all = a.fieldPutBytes(pos, bytes.substr(static_cast<std::size_t>(f.offset - first), static_cast<std::size_t>(f.len))) &&
          all;
  }
  return all;
}

}  // namespace

bool WorkArea::fieldsPutBytes(int from, int to, std::string_view bytes) {
  if (from < 1 || to < from || !dbf_) return false;
  const std::vector<FieldInfo>& fields = dbf_->fields();
  if (static_cast<std::size_t>(to) > fields.size()) return false;
  const FieldInfo& first = fields[static_cast<std::size_t>(from - 1)];
  const FieldInfo& last = fields[static_cast<std::size_t>(to - 1)];
  if (bytes.size() != static_cast<std::size_t>(last.offset + last.len - first.offset)) return false;
  if (readOnly_ || dbf_->writeRefusal() != 0 || eof_ || buf_.size() != static_cast<std::size_t>(dbf_->recordLen()))
    return putOneByOne(*this, fields, from, to, bytes);
  if (!dirty_) beginChange();
  // The bits of the fields from..to at once (FastKey::fieldBit: from the 64th on, the last).
  const std::uint64_t upTo = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
  touched_ |= upTo & ~(FastKey::fieldBit(from - 1) - 1);
  std::memcpy(buf_.data() + first.offset, bytes.data(), bytes.size());
  return true;
}

void WorkArea::beginChange() {
  if (dirty_) return;
  if (!appended_) {
    // (Of the same length but for the first change: the bytes copied, no library call.)
    if (before_.size() == buf_.size()) std::memcpy(before_.data(), buf_.data(), buf_.size());
    else before_.assign(buf_);
    for (std::size_t i = 0; i < orders_.size(); ++i) {
      Order& o = *orders_[i];
      // The controlling order too: its key is worked out again at the flush only when the
      // change reaches its fields, and the current key (curKey_) stays right when it does not.
      o.oldLater = o.fastKey && o.fastKey->fieldsOnly() && o.forBlock.isNil();
      o.oldKey.reset();
      if (o.oldLater) continue;
      if (evalFor(o)) {
        keyInto(o, o.oldKey.bytes);
        o.oldKey.has = true;
      }
    }
  }
  touched_ = 0;
  dirty_ = true;
}

void WorkArea::flushDirty() {
  if (eof_) {
    dirty_ = false;
    return;
  }
  // A change that fails is undone (undoChange): it is reported as failed, so it must never
  // reach the file later, at the close say. The area's mark stays for good then.
  bool onFile = false;
  try {
    flushChange(onFile);
  } catch (...) {
    markStuck(*this);
    undoChange(onFile);
    throw;
  }
}

void WorkArea::undoChange(bool onFile) {
  // The record as it was before the change (an appended one: blank and deleted, so that
  // an append that failed leaves nothing visible), wherever this area keeps it.
  const std::size_t len = buf_.size();
  if (before_.size() != len) before_ = dbf_->blankRecord();
  if (pendCount_ > 0 && recno_ >= pendFirst_ && recno_ - pendFirst_ < pendCount_) {
    std::memcpy(pend_.data() + std::size_t(recno_ - pendFirst_) * len, before_.data(), len);
  } else if ((shared_ && fileLock_) || (!shared_ && keepFile_)) {
    held_.put(recno_, before_, true);
  } else if (onFile && (!beforeOldImagesHook || beforeOldImagesHook(*this))) {
    try {
      dbf_->writeRecord(recno_, before_.data());
    } catch (const RuntimeError&) {
      // The disk refuses this too; the mark stays, and the index check at the next start
      // sees the table as it is.
    }
  }
  if (aheadCount_ > 0 && recno_ >= aheadFirst_ && recno_ - aheadFirst_ < aheadCount_)
    std::memcpy(ahead_.data() + std::size_t(recno_ - aheadFirst_) * len, before_.data(), len);
  buf_ = before_;
  for (auto& o : orders_) {
    o->oldKey.reset();
    o->oldLater = false;
  }
  curKey_.reset();
  dirty_ = false;
  appended_ = false;
}

void WorkArea::flushChange(bool& onFile) {
  markBusy(*this, !orders_.empty(), noSync_, markedAt_);
  const std::size_t len = buf_.size();
  if (pendCount_ > 0 && recno_ >= pendFirst_ && recno_ - pendFirst_ < pendCount_) {
    std::memcpy(pend_.data() + std::size_t(recno_ - pendFirst_) * len, buf_.data(), len);
  } else if ((shared_ && fileLock_) || (!shared_ && keepFile_)) {
    // Kept back with the index changes until the unlock, so that other processes never
    // find a record under a key it no longer has. A table open exclusively whose owner
    // keeps its changes (keepFileLock, with no lock to keep there: the posting takes
    // thousands of items off its return table one after another) keeps them as well, until
    // the next commit or close writes them, runs of neighbouring records in one write each,
    // after the journal lines that cover them (spillKept).
    held_.putChange(recno_, before_, buf_);
  } else {
    // A journal that keeps its lines back puts them in the file before the change they
    // cover reaches it, whatever path the change took to its commit.
    if (beforeOwnWriteHook) beforeOwnWriteHook(*this);
    onFile = true;
    dbf_->writeRecord(recno_, buf_.data());
    if (indexWriteHook) indexWriteHook();
  }
  written_ = true;
  // Keep the read-ahead copy in step with what this area wrote.
  if (aheadCount_ > 0 && recno_ >= aheadFirst_ && recno_ - aheadFirst_ < aheadCount_)
    std::memcpy(ahead_.data() + std::size_t(recno_ - aheadFirst_) * len, buf_.data(), len);
  // Whether compiled keys may read the record bytes (compiledKeyReadsRecord) is the same
  // for every order: asked once, when a change first reaches a key.
  int readsRecord = -1;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    Order& o = *orders_[i];
    bool newWritten = false;
    if (o.oldLater) {
      o.oldLater = false;
      // The key stays where the change wrote none of its fields. Where it did, both keys
      // are written straight from the record as it was and as it is where the key allows, in
      // one go, what the change left alone written once: alike, they change nothing.
      if ((o.fastKey->fieldMask() & touched_) == 0) continue;
      const NtxHeaderInfo& info = o.info();
      const int size = info.keySize;
      const bool writable = size > 0 && before_.size() == buf_.size() && o.fastKey->writable();
      if (writable) {
        if (readsRecord < 0) readsRecord = compiledKeyReadsRecord(o);
        // Where the index gathers its moves (only under the file lock: a file open alone never
        // does), both keys are written straight into the room the move waits in: no copy of
        // them, no call to move.
        char* room = nullptr;
        if (readsRecord && shared_ && fileLock_ && o.roomBias >= 0 && !(room = o.file->moveRoom()))
          o.roomBias = -16;  // (it gathers no moves now)
        if (room && o.fastKey->writeFieldsOfChange(*dbf_, before_.data(), buf_.data(), size, info.keyDecimals, room,
                                                   room + size)) {
          const std::string_view now(room + size, static_cast<std::size_t>(size));
          if (!sameBytes(room, now.data(), now.size())) o.file->takeMove(recno_);
          else o.roomBias = -16;
          if (static_cast<int>(i) + 1 == focus_) curKey_ = now;
          continue;
        }
        if (readsRecord) {
          sizeKey(o.oldKey.bytes, size);
          sizeKey(o.newKey.bytes, size);
          newWritten = o.fastKey->writeFieldsOfChange(*dbf_, before_.data(), buf_.data(), size, info.keyDecimals,
                                                      o.oldKey.bytes.data(), o.newKey.bytes.data());
        }
      }
      // The other ways only where the bytes the key reads differ (fields written again
      // with what they held leave the key as it is, and unread by them).
      if (!newWritten && o.fastKey->sameFields(*dbf_, before_.data(), buf_.data())) continue;
      bool straight = newWritten;
      if (!straight && writable) {
        sizeKey(o.oldKey.bytes, size);
        straight = writeKeyStraight(o, size, info.keyDecimals, o.oldKey.bytes.data(), before_.data());
      }
      if (!straight) {
        // The other ways read the record buffer: the record as it was goes there for the
        // moment, and back whatever happens (a failed change is undone to it).
        struct Swapped {
          std::string& a;
          std::string& b;
          ~Swapped() { a.swap(b); }
        } swapped{buf_, before_};
        buf_.swap(before_);
        keyInto(o, o.oldKey.bytes);
      }
      o.oldKey.has = true;
    }
    Order::KeySlot& nk = o.newKey;
    nk.has = newWritten || evalFor(o);
    if (nk && !newWritten) keyInto(o, nk.bytes);
    const std::string& ok = o.oldKey.bytes;
    if (o.oldKey.has != nk.has ||
        (nk && (ok.size() != nk.bytes.size() || !sameBytes(ok.data(), nk.bytes.data(), ok.size())))) {
      // A shared index is changed under one write hold: one lock, one check of the update
      // counter and one write-back for the removal, the unique check and the insertion.
      // Under the file lock the index gathers its changes until the unlock instead.
      const bool holdIt = shared_ && !fileLock_;
      if (holdIt) o.file->hold(true);
      try {
        const bool unique = o.info().unique;
        if (o.oldKey && nk && !unique) {
          if (o.roomBias < 0) ++o.roomBias;
          o.file->move(o.oldKey.bytes, nk.bytes, recno_);
        } else {
          if (o.oldKey) o.file->remove(o.oldKey.bytes, recno_);
          if (nk) {
            bool insert = true;
            if (unique) {
              auto e = o.file->seek(nk.bytes);
              if (e && e->key == nk.bytes && e->recno != recno_) insert = false;
            }
            if (insert) o.file->insert(nk.bytes, recno_);
          }
        }
      } catch (...) {
        if (holdIt) {
          try {
            o.file->release();
          } catch (...) {
          }
        }
        throw;
      }
      if (holdIt) o.file->release();
      // A shared index has the change on disk already; an exclusive one (or one under the
      // file lock) keeps its pages cached until commit, unlock or close.
    }
    if (static_cast<int>(i) + 1 == focus_) {
      if (!nk) curKey_.reset();
      else if (curKey_) curKey_->assign(nk.bytes);
      else curKey_ = nk.bytes;
    }
    o.oldKey.reset();
  }
  dirty_ = false;
  appended_ = false;
  // Here, between records, the records kept back and the gathered index changes agree: an
  // index that would soon have to write its pages on its own (ahead of the records they
  // name) writes them now, after the records.
  if (held_.size() * len + pend_.size() > (fileLockKept() ? kKeptBackLong : kKeptBack) ||
      std::any_of(orders_.begin(), orders_.end(), [](const auto& o) { return o->file->privateFull(); }))
    checkpoint();
  if (!privateMode()) markSettled(*this);  // the record and its keys are on file
}

void WorkArea::tellClients(int code) {
  std::vector<NotifyClient*> copy = clients_;
  for (auto* c : copy)
    if (std::find(clients_.begin(), clients_.end(), c) != clients_.end()) c->Notify(kDbNotifyEvent, code);
}

void WorkArea::registerClient(NotifyClient* c) {
  if (c && std::find(clients_.begin(), clients_.end(), c) == clients_.end()) clients_.push_back(c);
}

void WorkArea::deregisterClient(NotifyClient* c) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end());
}

// ------------------------------------------------------------------------ walking

WorkArea::Order* WorkArea::focusOrder() {
  if (focus_ < 1 || focus_ > static_cast<int>(orders_.size())) return nullptr;
  return orders_[static_cast<std::size_t>(focus_ - 1)].get();
}

std::string WorkArea::searchKey(Order& o, const Value& key) {
  return encodeSeekKey(key, o.info().keySize, o.info().keyDecimals);
}

int WorkArea::scopeSide(const Order& o, const std::string& key) const {
  if (o.topKey && key.compare(0, o.topKey->size(), *o.topKey) < 0) return -1;
  if (o.bottomKey && key.compare(0, o.bottomKey->size(), *o.bottomKey) > 0) return 1;
  return 0;
}

std::optional<WorkArea::Pos> WorkArea::firstPos() {
  Order* o = focusOrder();
  if (!o) {
    std::uint32_t c = count();
    if (c == 0) return std::nullopt;
    return Pos{1, {}};
  }
  std::optional<NtxEntry> e;
  if (!o->desc()) e = o->topKey ? o->file->seek(*o->topKey) : o->file->first();
  else e = o->bottomKey ? o->file->seekLast(*o->bottomKey) : o->file->last();
  if (!e) return std::nullopt;
  return Pos{e->recno, std::move(e->key)};
}

std::optional<WorkArea::Pos> WorkArea::lastPos() {
  Order* o = focusOrder();
  if (!o) {
    std::uint32_t c = count();
    if (c == 0) return std::nullopt;
    return Pos{c, {}};
  }
  std::optional<NtxEntry> e;
  if (!o->desc()) e = o->bottomKey ? o->file->seekLast(*o->bottomKey) : o->file->last();
  else e = o->topKey ? o->file->seek(*o->topKey) : o->file->first();
  if (!e) return std::nullopt;
  return Pos{e->recno, std::move(e->key)};
}

std::optional<WorkArea::Pos> WorkArea::nextPos(const Pos& p, bool forward) {
  Pos q = p;
  if (!stepPos(q, forward)) return std::nullopt;
  return q;
}

bool WorkArea::stepPos(Pos& p, bool forward) {
  Order* o = focusOrder();
  if (!o) {
    if (forward) {
      if (!walkHas(p.recno + 1)) return false;
      ++p.recno;
      return true;
    }
    const std::uint32_t c = count();
    const std::uint32_t r = std::min(p.recno, c + 1);
    if (r <= 1) return false;
    p.recno = r - 1;
    return true;
  }
  return o->file->step(p.key, p.recno, forward != o->desc());
}

WorkArea::Pos WorkArea::currentPos() {
  Pos p{recnoNow(), {}};
  if (Order* o = focusOrder()) {
    if (!curKey_) curKey_ = evalKey(*o);
    p.key = *curKey_;
  }
  return p;
}

std::optional<WorkArea::Pos> WorkArea::walkVisible(std::optional<Pos> p, bool forward) {
  if (!p || !walkFrom(*p, forward)) return std::nullopt;
  return p;
}

bool WorkArea::walkFrom(Pos& p, bool forward) {
  Order* o = focusOrder();
  if (!o) {
    // Record order: the numbers themselves (a filtered scan passes most records here).
    if (forward) {
      // On a shared table up to the highest count seen (the header read only past it).
      std::uint32_t c = privateMode() ? count() : knownCount_;
      for (std::uint32_t r = std::max<std::uint32_t>(p.recno, 1);; ++r) {
        if (r > c) {
          if (!walkHas(r)) break;
          c = privateMode() ? count() : std::max(r, knownCount_);
        }
        load(r);
        if (visibleNow()) {
          p.recno = r;
          return true;
        }
      }
    } else {
      const std::uint32_t c = count();
      for (std::uint32_t r = std::min(p.recno, c + 1); r >= 1; --r) {
        if (r > c) continue;
        load(r);
        if (visibleNow()) {
          p.recno = r;
          return true;
        }
      }
    }
    return false;
  }
  const int beyond = (forward ? 1 : -1) * (o->desc() ? -1 : 1);
  for (;;) {
    // (skipWithin's step in an ascending order, within its own move)
    if (within_ && moveDepth_ == 1 && !o->desc() && within_->passedBy(p.key)) return false;
    if (const int side = scopeSide(*o, p.key); side != 0) {
      if (side == beyond) return false;
    } else if (hasRecord(p.recno) || checkIndexedRecord(*o, p.recno)) {
      load(p.recno);
      // Alone with the table and no killed writer's mark met: every entry matches its record.
      if ((privateMode() && trustKnown_ && trusted_) || entryMatches(*o, p.key)) {
        curKey_ = p.key;
        if (visibleNow()) return true;
      }
    }
    if (!stepPos(p, forward)) return false;
  }
}

void WorkArea::syncRelations() {
  for (const auto& r : relations_) {
    WorkArea* child = ws_ ? ws_->area(r.child) : nullptr;
    if (!child || child == this) continue;
    if (eof_) {
      child->goTo(0);
      child->found_ = false;
      continue;
    }
    Value k = evalHere(r.keyBlock);
    if (child->order() > 0) child->seek(k, false);
    else child->goTo(static_cast<long>(k.numOr(0)));
  }
}

// ------------------------------------------------------------------------ navigation

void WorkArea::goTop() { goEnd(true); }

void WorkArea::goBottom() { goEnd(false); }

// The first (top) or last visible record, or the phantom with EOF and BOF when none is.
void WorkArea::goEnd(bool top) {
  if (!dbf_) return;
  MoveScope move(*this);
  if (!eof_) notify(notify::Leaving);
  flush();
  auto p = top ? walkVisible(firstPos(), true) : walkVisible(lastPos(), false);
  if (p) {
    eof_ = bof_ = false;
  } else {
    toPhantom(count());
    eof_ = bof_ = true;
  }
  found_ = false;
  afterMove();
}

void WorkArea::goTo(long recno) {
  if (!dbf_) return;
  MoveScope move(*this);
  if (!eof_) notify(notify::Leaving);
  flush();
  if (recno >= 1 && static_cast<std::uint64_t>(recno) <= 0xFFFFFFFFu && hasRecord(static_cast<std::uint32_t>(recno))) {
    load(static_cast<std::uint32_t>(recno));
    bof_ = false;
  } else {
    const std::uint32_t c = count();
    toPhantom(c);
    bof_ = c == 0;
  }
  found_ = false;
  afterMove();
}

void WorkArea::skip(long n) {
  if (!dbf_) return;
  MoveScope move(*this, n != 0);
  if (n == 0) {
    flush();
    if (!eof_ && hasRecord(recno_)) {
      bool b = bof_;
      load(recno_);
      bof_ = b;
    } else if (eof_) {
      toPhantom(count());
    }
    syncRelations();
    notify(notify::Refreshed);
    return;
  }
  if (!eof_) notify(notify::Leaving);
  flush();
  found_ = false;
  if (n > 0) {
    if (eof_) {
      toPhantom(count());
      afterMove();
      return;
    }
    Pos inner;
    Pos& cur = moveDepth_ == 1 ? walkPos_ : inner;
    cur.recno = recnoNow();
    if (Order* o = focusOrder()) {
      if (curKey_) assignKey(cur.key, *curKey_);
      else cur.key = evalKey(*o);
      curKey_.reset();
    }
    bof_ = false;
    for (long i = 0; i < n; ++i) {
      if (!advance(cur, true)) {
        toPhantom(count());
        eof_ = true;
        break;
      }
    }
  } else {
    long steps = -n;
    std::optional<Pos> cur;
    if (eof_) {
      cur = walkVisible(lastPos(), false);
      if (!cur) {
        toPhantom(count());
        eof_ = bof_ = true;
        afterMove();
        return;
      }
      --steps;
    } else {
      cur = currentPos();
    }
    eof_ = bof_ = false;
    for (long i = 0; i < steps; ++i) {
      if (!advance(*cur, false)) {
        auto t = walkVisible(firstPos(), true);
        if (t) {
          bof_ = true;
          eof_ = false;
        } else {
          toPhantom(count());
          eof_ = bof_ = true;
        }
        break;
      }
    }
  }
  afterMove();
}

WorkArea::KeyPrefix::KeyPrefix(std::string bytes) : bytes_(std::move(bytes)), short_(bytes_.size() <= 8) {
  if (!short_ || bytes_.empty()) return;
  std::uint64_t head = 0;
  std::memcpy(&head, bytes_.data(), bytes_.size());
  head_ = __builtin_bswap64(head);
  mask_ = ~std::uint64_t{0} << (8 * (8 - bytes_.size()));
}

void WorkArea::skipWithin(const KeyPrefix& prefix) {
  within_ = &prefix;
  struct Done {
    const KeyPrefix*& within;
    ~Done() { within = nullptr; }
  } done{within_};
  skip(1);
}

std::string WorkArea::seekBytes(const Value& key) {
  Order* o = dbf_ ? focusOrder() : nullptr;
  return o ? searchKey(*o, key) : std::string();
}

long WorkArea::skipper(long n) {
  if (!dbf_) return 0;
  long moved = 0;
  if (n > 0) {
    while (moved < n) {
      skip(1);
      if (eof_) {
        skip(-1);
        break;
      }
      ++moved;
    }
  } else {
    while (moved > n) {
      skip(-1);
      if (bof_) break;
      --moved;
    }
  }
  return moved;
}

void WorkArea::deleteRecord() {
  if (!dbf_ || eof_) return;
  if (writeRefused()) return;
  beginChange();
  buf_[0] = '*';
  flush();
  notify(notify::Refreshed);
}

void WorkArea::recall() {
  if (!dbf_ || eof_) return;
  if (writeRefused()) return;
  beginChange();
  buf_[0] = ' ';
  flush();
  notify(notify::Refreshed);
}

namespace {
bool hides() { return settings().deleted(); }
}  // namespace

double WorkArea::position() {
  if (!dbf_ || eof_) return 100.0;
  flush();
  Order* o = focusOrder();
  if (!o) {
    std::uint32_t c = count();
    return c ? 100.0 * recno_ / c : 0.0;
  }
  std::uint32_t total = o->file->count();
  if (total == 0) return 0.0;
  Pos p = currentPos();
  std::uint32_t pos = o->file->position(NtxEntry{p.key, p.recno});
  if (o->desc() && pos) pos = total - pos + 1;
  return 100.0 * pos / total;
}

void WorkArea::goPosition(double percent) {
  if (!dbf_) return;
  if (percent <= 0) return goTop();
  if (percent >= 100) return goBottom();
  MoveScope move(*this);
  if (!eof_) notify(notify::Leaving);
  flush();
  Order* o = focusOrder();
  std::optional<Pos> start;
  if (!o) {
    std::uint32_t c = count();
    if (c) start = Pos{std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(percent / 100.0 * c))), {}};
  } else {
    std::uint32_t total = o->file->count();
    if (total) {
      auto k = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(percent / 100.0 * total)));
      auto e = o->file->atPosition(o->desc() ? total - k + 1 : k);
      if (e) start = Pos{e->recno, std::move(e->key)};
    }
  }
  auto p = walkVisible(start, true);
  if (!p) p = walkVisible(lastPos(), false);
  if (p) {
    eof_ = bof_ = false;
  } else {
    toPhantom(count());
    eof_ = bof_ = true;
  }
  found_ = false;
  afterMove();
}

std::vector<std::uint32_t> WorkArea::deletedRecords() {
  std::vector<std::uint32_t> out;
  const std::uint32_t c = count();
  const std::size_t len = static_cast<std::size_t>(dbf_->recordLen());
  // Records still in the append buffer are not on disk yet.
  const std::uint32_t onDisk = pendCount_ > 0 ? std::min(c, pendFirst_ - 1) : c;
  const std::uint32_t chunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, (256 * 1024) / len));
  std::string b(std::size_t(chunk) * len, ' ');
  for (std::uint32_t r = 1; r <= onDisk;) {
    std::uint32_t n = std::min(chunk, onDisk - r + 1);
    std::uint32_t got = dbf_->readRecords(r, n, b.data());
    if (got == 0) break;
    for (std::uint32_t i = 0; i < got; ++i)
      if (b[std::size_t(i) * len] == '*') out.push_back(r + i);
    r += got;
  }
  for (std::uint32_t i = 0; i < pendCount_ && pendFirst_ + i <= c; ++i)
    if (pend_[std::size_t(i) * len] == '*') out.push_back(pendFirst_ + i);
  for (const auto& [n, rec] : held_) {
    auto at = std::lower_bound(out.begin(), out.end(), n);
    bool listed = at != out.end() && *at == n;
    if (rec[0] == '*' && !listed) out.insert(at, n);
    else if (rec[0] != '*' && listed) out.erase(at);
  }
  return out;
}

// Without a filter the visible keys of the controlling order can be counted from positions
// in the index: the scope's first and last entry give the range, and only the deleted
// records (found by a scan of the flag bytes) need a look of their own. Fills the 1-based
// range [lo, hi] of index positions (ascending file order) and the positions of the deleted
// records inside it; false when the index does not answer exactly (a deleted record whose
// key the index does not hold as it should), so the caller walks instead.
bool WorkArea::visibleRange(Order& o, std::uint32_t& lo, std::uint32_t& hi, std::vector<std::uint32_t>& hidden) {
  hidden.clear();
  const std::uint32_t total = o.file->count();
  // A record has at most one key in an order: more keys than records is an index that
  // names records the table does not hold (see checkIndexedRecord).
  if (total > count() && total > currentCount())
    fail(dbgen::Corruption,
         "damaged index: " + std::to_string(total) + " keys, the table holds " + std::to_string(currentCount()) +
             " records",
         o.file->path());
  lo = 1;
  hi = total;
  if (o.topKey) {
    auto e = o.file->seek(*o.topKey);
    lo = e ? o.file->position(*e) : total + 1;
  }
  if (o.bottomKey) {
    auto e = o.file->seekLast(*o.bottomKey);
    hi = e ? o.file->position(*e) : 0;
  }
  if (lo > hi || !hides()) return true;
  std::vector<std::uint32_t> gone = deletedRecords();
  if (gone.empty()) return true;
  KeepRecord keep(*this);
  for (std::uint32_t r : gone) {
    load(r);
    std::string k = evalKey(o);
    std::uint32_t pos = o.file->position(NtxEntry{k, r});
    if (pos == 0) {
      // Not in the index: right for a record the FOR condition leaves out or a duplicate
      // key of a unique index; anything else means the index is not in step.
      bool absent = !evalFor(o);
      if (!absent && o.info().unique) {
        auto e = o.file->seek(k);
        absent = e && e->key == k && e->recno != r;
      }
      if (!absent) return false;
      continue;
    }
    if (pos >= lo && pos <= hi) hidden.push_back(pos);
  }
  std::sort(hidden.begin(), hidden.end());
  return true;
}

long WorkArea::keyNo() {
  if (!dbf_ || eof_) return 0;
  MoveScope move(*this);
  flush();
  Order* o = focusOrder();
  const bool hide = hides();
  // An index out of step holds entries that a walk passes over: only a walk counts right.
  if (!hasFilter() && !(o && outOfStep(*o))) {
    if (hide && deleted()) return 0;
    if (!o) {
      if (!hide) return static_cast<long>(recno_);
      std::vector<std::uint32_t> gone = deletedRecords();
      return static_cast<long>(recno_ - (std::lower_bound(gone.begin(), gone.end(), recno_) - gone.begin()));
    }
    Pos p = currentPos();
    std::uint32_t pos = o->file->position(NtxEntry{p.key, p.recno});
    std::uint32_t lo = 0, hi = 0;
    std::vector<std::uint32_t> hidden;
    if (pos != 0 && visibleRange(*o, lo, hi, hidden)) {
      if (pos < lo || pos > hi) return 0;
      if (!o->desc())
        return static_cast<long>(pos - lo + 1 - (std::lower_bound(hidden.begin(), hidden.end(), pos) - hidden.begin()));
      return static_cast<long>(hi - pos + 1 - (hidden.end() - std::upper_bound(hidden.begin(), hidden.end(), pos)));
    }
  }
  // A filter (or an index out of step): walk the visible records from the top, then
  // restore the buffer.
  KeepRecord keep(*this);
  std::uint32_t target = recno_;
  long n = 0;
  auto p = walkVisible(firstPos(), true);
  while (p) {
    ++n;
    if (p->recno == target) return n;
    p = walkVisible(nextPos(*p, true), true);
  }
  return 0;
}

long WorkArea::keyCount() {
  if (!dbf_) return 0;
  MoveScope move(*this);
  flush();
  Order* o = focusOrder();
  if (!hasFilter() && !(o && outOfStep(*o))) {
    if (!o) return static_cast<long>(count() - (hides() ? deletedRecords().size() : 0));
    std::uint32_t lo = 0, hi = 0;
    std::vector<std::uint32_t> hidden;
    if (visibleRange(*o, lo, hi, hidden)) return lo > hi ? 0 : static_cast<long>(hi - lo + 1 - hidden.size());
  }
  KeepRecord keep(*this);
  long n = 0;
  auto p = walkVisible(firstPos(), true);
  while (p) {
    ++n;
    p = walkVisible(nextPos(*p, true), true);
  }
  return n;
}

// ------------------------------------------------------------------------ filter, scope, locate

void WorkArea::setFilter(const Value& block, const std::string& text) {
  if (!dbf_) return;
  if (block.isBlock()) {
    filterBlock_ = block;
  } else if (!text.empty()) {
    filterBlock_ = toBlock(compile(text));
  } else {
    filterBlock_ = Value();
  }
  filterText_ = filterBlock_.isNil() ? std::string() : text;
  recordFilter_ = RecordFilter::make(filterBlock_, *dbf_, [this](const std::string& name) { return fieldPos(name); });
}

void WorkArea::clearFilter() {
  filterBlock_ = Value();
  filterText_.clear();
  recordFilter_.reset();
}

Value WorkArea::scopeValue(int kind) const {
  if (focus_ < 1 || focus_ > static_cast<int>(orders_.size())) return Value();
  const Order& o = *orders_[static_cast<std::size_t>(focus_ - 1)];
  return kind == scope::Bottom ? o.scopeBottom : o.scopeTop;
}

void WorkArea::setScope(int kind, const Value& v) {
  Order* o = focusOrder();
  if (!o) return;
  if (kind == scope::Top || kind == scope::Both) {
    o->scopeTop = v;
    if (v.isNil()) o->topKey.reset();
    else o->topKey = searchKey(*o, v);
  }
  if (kind == scope::Bottom || kind == scope::Both) {
    o->scopeBottom = v;
    if (v.isNil()) o->bottomKey.reset();
    else o->bottomKey = searchKey(*o, v);
  }
}

void WorkArea::clearScope(int kind) { setScope(kind, Value()); }

bool WorkArea::locate(const Value& forBlock, const Value& whileBlock, bool rest) {
  if (!dbf_) return false;
  MoveScope move(*this);
  locateFor_ = forBlock;
  locateWhile_ = whileBlock;
  if (!eof_) notify(notify::Leaving);
  flush();
  std::optional<Pos> p;
  if (rest) {
    if (!eof_) p = walkVisible(currentPos(), true);
  } else {
    p = walkVisible(firstPos(), true);
  }
  return searchLocate(p);
}

bool WorkArea::continueLocate() {
  if (!dbf_) return false;
  MoveScope move(*this);
  if (eof_) {
    found_ = false;
    return false;
  }
  notify(notify::Leaving);
  flush();
  auto p = walkVisible(nextPos(currentPos(), true), true);
  return searchLocate(p);
}

// Walks from p while the WHILE condition holds to the first record meeting the FOR
// condition; without one the area ends on the phantom record (or where WHILE stopped).
bool WorkArea::searchLocate(std::optional<Pos> p) {
  found_ = false;
  while (p) {
    if (!locateWhile_.isNil() && !truthy(evalHere(locateWhile_))) break;
    if (locateFor_.isNil() || truthy(evalHere(locateFor_))) {
      found_ = true;
      eof_ = bof_ = false;
      afterMove();
      return true;
    }
    p = walkVisible(nextPos(*p, true), true);
  }
  if (!p) {
    toPhantom(count());
    bof_ = false;
  } else {
    eof_ = bof_ = false;
  }
  afterMove();
  return false;
}

// ------------------------------------------------------------------------ orders

bool WorkArea::orderListAdd(const std::string& file, const Value& keyBlock) {
  if (!dbf_) return false;
  std::string p = existingPath(file, ".ntx");
  for (;;) {
    auto o = std::make_unique<Order>();
    try {
      o->file = NtxFile::open(p, shared_);
      if (shared_ && fileLock_) o->file->setPrivate(true);
      // An index file's key and condition are text from the shared folder: they may only
      // compute (no mail, file, print or program start, no table writes). One that asks for
      // more, or does not compile, is no index this program wrote: a damaged index, which
      // the index check builds again from the catalogue.
      const auto compiled = [&](const std::string& text, const char* what) {
        try {
          return toBlock(compileCondition(text));
        } catch (const RuntimeError& refused) {
          fail(dbgen::Corruption, p + ": " + kRefusedIndexText + what + " nem megengedett: " + refusalCause(refused), p);
        }
      };
      o->keyBlock = keyBlock.isBlock() ? keyBlock : compiled(o->file->info().keyText, "kulcs");
      if (!keyBlock.isBlock()) o->fastKey = FastKey::make(o->file->info().keyText, *dbf_, alias_);
      if (!o->file->info().forText.empty()) o->forBlock = compiled(o->file->info().forText, "FOR feltétel");
    } catch (const RuntimeError& err) {
      // As for the table: looked for only when the open fails.
      if (!o->file && !fileExists(p)) {
        ErrorObject e = noFileError(p, "ORDLISTADD", "index file");
        if (raiseOpenError(std::move(e))) continue;
        return false;
      }
      ErrorObject e = err.error();
      if (e.fileName.empty()) e.fileName = p;
      if (e.operation.empty()) e.operation = "ORDLISTADD";
      if (raiseOpenError(std::move(e))) continue;
      return false;
    }
    o->path = p;
    orders_.push_back(std::move(o));
    break;
  }
  if (focus_ == 0) {
    focus_ = static_cast<int>(orders_.size());
    curKey_.reset();
    goTop();
  }
  return true;
}

void WorkArea::orderListClear() {
  flush();
  const std::exception_ptr failed = closeOrderFiles();
  orders_.clear();
  focus_ = 0;
  curKey_.reset();
  if (failed) std::rethrow_exception(failed);
}

int WorkArea::setOrder(int n) {
  int prev = focus_;
  if (n >= 0 && n <= static_cast<int>(orders_.size()) && n != focus_) {
    flush();
    focus_ = n;
    curKey_.reset();
  }
  return prev;
}

int WorkArea::orderPosition(const std::string& nameOrBag) const {
  std::string want = nameOrBag;
  std::replace(want.begin(), want.end(), '\\', '/');
  std::string wantFile = fileNameOf(want);
  bool ext = hasExtension(wantFile);
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    const auto& o = *orders_[i];
    if (ext ? sameName(fileNameOf(o.path), wantFile) : sameName(baseNameOf(o.path), wantFile))
      return static_cast<int>(i + 1);
  }
  return 0;
}

int WorkArea::setOrder(const std::string& nameOrBag) {
  if (nameOrBag.empty()) return setOrder(0);
  int n = orderPosition(nameOrBag);
  if (n == 0) return focus_;
  return setOrder(n);
}

namespace {
int orderIndex(int n, int focus) { return n == 0 ? focus : n; }
}  // namespace

std::string WorkArea::orderName(int n) const {
  n = orderIndex(n, focus_);
  if (n < 1 || n > static_cast<int>(orders_.size())) return {};
  return upperName(baseNameOf(orders_[static_cast<std::size_t>(n - 1)]->path));
}

std::string WorkArea::orderBagName(int n) const {
  n = orderIndex(n, focus_);
  if (n < 1 || n > static_cast<int>(orders_.size())) return {};
  return fileNameOf(orders_[static_cast<std::size_t>(n - 1)]->path);
}

const std::string& WorkArea::controllingKey() const {
  static const std::string none;
  return focus_ >= 1 && focus_ <= static_cast<int>(orders_.size()) ? orders_[static_cast<std::size_t>(focus_ - 1)]->info().keyText
                                                                   : none;
}

std::string WorkArea::indexKey(int n) const {
  n = orderIndex(n, focus_);
  if (n < 1 || n > static_cast<int>(orders_.size())) return {};
  return orders_[static_cast<std::size_t>(n - 1)]->info().keyText;
}

std::string WorkArea::orderFor(int n) const {
  n = orderIndex(n, focus_);
  if (n < 1 || n > static_cast<int>(orders_.size())) return {};
  return orders_[static_cast<std::size_t>(n - 1)]->info().forText;
}

bool WorkArea::orderDescending(int n) const {
  n = orderIndex(n, focus_);
  if (n < 1 || n > static_cast<int>(orders_.size())) return false;
  return orders_[static_cast<std::size_t>(n - 1)]->info().descending;
}

bool WorkArea::orderUnique(int n) const {
  n = orderIndex(n, focus_);
  if (n < 1 || n > static_cast<int>(orders_.size())) return false;
  return orders_[static_cast<std::size_t>(n - 1)]->info().unique;
}

void WorkArea::buildOrder(Order& o, const NtxHeaderInfo& info, const OrderCondition* cond) {
  // Positions the area on each record in turn (key functions see it) and collects keys.
  MoveScope move(*this);
  std::uint32_t c = count();
  // A unique order keeps each key's first record: the builder keeps the lowest number.
  NtxBuilder build(o.path, info);
  std::uint32_t from = 1, to = c;
  long limit = 0;
  if (cond) {
    if (cond->record > 0) {
      from = to = static_cast<std::uint32_t>(cond->record);
    } else if (cond->rest && !eof_) {
      from = recno_;
    } else if (cond->start > 0) {
      from = static_cast<std::uint32_t>(cond->start);
    }
    limit = cond->next;
  }
  long done = 0;
  long interval = cond && cond->interval > 0 ? cond->interval : 1;
  for (std::uint32_t r = from; r >= 1 && r <= to && r <= c; ++r) {
    if (limit > 0 && done >= limit) break;
    load(r);
    if (cond && !cond->whileBlock.isNil() && !truthy(evalHere(cond->whileBlock))) break;
    ++done;
    if (cond && !cond->evalBlock.isNil() && done % interval == 0) {
      Value keep = evalHere(cond->evalBlock);
      if (keep.isLogical() && !keep.logical()) break;
    }
    addKey(build, o, info, r);
  }
  o.file.reset();
  o.file = build.finish(shared_);
  if (shared_ && fileLock_) o.file->setPrivate(true);
}

void WorkArea::addKey(NtxBuilder& build, Order& o, const NtxHeaderInfo& info, std::uint32_t recno) {
  // On an order without a condition the straight key goes in without a text built per
  // record; otherwise the key is computed as every change does.
  char key[kNtxMaxKeySize];
  if (o.forBlock.isNil() && writeKeyStraight(o, info.keySize, info.keyDecimals, key)) {
    build.add(std::string_view(key, static_cast<std::size_t>(info.keySize)), recno);
    return;
  }
  if (!evalFor(o)) return;
  build.add(keyFor(o, info.keySize, info.keyDecimals), recno);
}

bool WorkArea::createIndex(const std::string& file, const std::string& keyText, const Value& keyBlock, bool unique) {
  if (!dbf_) return false;
  flush();
  OrderCondition cond = hasCond_ ? cond_ : OrderCondition{};
  bool useCond = hasCond_;
  hasCond_ = false;
  auto o = std::make_unique<Order>();
  o->path = newFilePath(file, ".ntx");
  o->keyBlock = keyBlock.isBlock() ? keyBlock : toBlock(compileCondition(keyText));
  if (!keyBlock.isBlock()) o->fastKey = FastKey::make(keyText, *dbf_, alias_);
  if (cond.forBlock.isBlock()) o->forBlock = cond.forBlock;
  else if (!cond.forText.empty()) o->forBlock = toBlock(compileCondition(cond.forText));
  // Key shape from the key on a blank record.
  std::uint32_t savedRec = recnoNow();
  bool savedEof = eof_;
  toPhantom(count());
  Value blank = evalHere(o->keyBlock);
  NtxHeaderInfo info;
  info.keyText = keyText;
  info.forText = cond.forText;
  keyShape(blank, info.keySize, info.keyDecimals);
  info.unique = unique || cond.unique;
  info.descending = cond.descending;
  if (!savedEof && cond.rest) load(savedRec);
  if (const std::exception_ptr failed = closeOrderFiles()) {
    orders_.clear();
    focus_ = 0;
    std::rethrow_exception(failed);
  }
  orders_.clear();
  focus_ = 0;
  buildOrder(*o, info, useCond ? &cond : nullptr);
  orders_.push_back(std::move(o));
  focus_ = 1;
  curKey_.reset();
  goTop();
  return true;
}

bool WorkArea::orderDestroy(const std::string& nameOrBag) {
  int n = orderPosition(nameOrBag);
  if (n == 0) return false;
  flush();
  std::string p = orders_[static_cast<std::size_t>(n - 1)]->path;
  orders_.erase(orders_.begin() + (n - 1));
  if (focus_ == n) focus_ = 0;
  else if (focus_ > n) --focus_;
  curKey_.reset();
  if (const int err = sys::io::removeFile(p)) fail(dbgen::Write, std::string("cannot remove the index: ") + std::strerror(err), p, osCodeOf(err));
  return true;
}

void WorkArea::reindex() {
  if (!dbf_) return;
  flush();
  rebuildOrders();
  curKey_.reset();
  goTop();
}

void WorkArea::rebuildOrders() {
  if (orders_.empty()) return;
  std::vector<std::size_t> all;
  std::vector<std::string> at;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    all.push_back(i);
    at.push_back(orders_[i]->path);
  }
  installOrders(all, buildOrders(all, at));
}

std::vector<std::unique_ptr<NtxFile>> WorkArea::buildOrders(const std::vector<std::size_t>& which,
                                                            const std::vector<std::string>& at) {
  // One walk over the records computes the keys of every order (key functions see the area
  // positioned on each record, as in a single build).
  std::vector<std::unique_ptr<NtxFile>> out;
  if (which.empty()) return out;
  MoveScope move(*this);
  std::uint32_t c = count();
  const std::size_t n = which.size();
  std::vector<NtxHeaderInfo> infos;
  // The orders share the memory of one build (a unique order keeps each key's first
  // record: the builder keeps the lowest number).
  std::vector<std::unique_ptr<NtxBuilder>> builds;
  for (std::size_t i = 0; i < n; ++i) {
    infos.push_back(orders_[which[i]]->info());
    builds.push_back(std::make_unique<NtxBuilder>(at[i], infos[i], ntxBuildMemory() / n));
  }
  for (std::uint32_t r = 1; r <= c; ++r) {
    load(r);
    for (std::size_t i = 0; i < n; ++i) addKey(*builds[i], *orders_[which[i]], infos[i], r);
  }
  try {
    for (std::size_t i = 0; i < n; ++i) {
      if (at[i] == orders_[which[i]]->path) orders_[which[i]]->file.reset();  // built over it
      out.push_back(builds[i]->finish(shared_));
      builds[i].reset();
    }
  } catch (...) {
    // An order whose file could not be written is no order of the area any more (its file
    // is left for the index check to build again).
    installOrders(std::vector<std::size_t>(which.begin(), which.begin() + static_cast<std::ptrdiff_t>(out.size())),
                  std::move(out));
    dropOrdersWithoutFile();
    throw;
  }
  return out;
}

void WorkArea::installOrders(const std::vector<std::size_t>& which, std::vector<std::unique_ptr<NtxFile>> files) {
  for (std::size_t i = 0; i < which.size(); ++i) {
    Order& o = *orders_[which[i]];
    o.file = std::move(files[i]);
    if (shared_ && fileLock_) o.file->setPrivate(true);
  }
}

void WorkArea::dropOrdersWithoutFile() {
  for (std::size_t i = orders_.size(); i-- > 0;) {
    if (orders_[i]->file) continue;
    const int n = static_cast<int>(i) + 1;
    orders_.erase(orders_.begin() + static_cast<std::ptrdiff_t>(i));
    if (focus_ == n) focus_ = 0;
    else if (focus_ > n) --focus_;
  }
  curKey_.reset();
}

Value WorkArea::keyValue() {
  Order* o = focusOrder();
  if (!o) return Value();
  return evalHere(o->keyBlock);
}

bool WorkArea::seek(const Value& key, std::optional<bool> soft, bool last) {
  if (!dbf_) return false;
  Order* o = focusOrder();
  if (!o) {
    found_ = false;
    ErrorObject e = makeError(dbgen::NoOrder, "no controlling order", path(), 0, "DBSEEK");
    e.canDefault = true;
    raise(e);
    return false;
  }
  bool isSoft = soft.value_or(settings().softseek());
  MoveScope move(*this);
  if (!eof_) notify(notify::Leaving);
  flush();
  std::string k = searchKey(*o, key);
  Pos inner;
  Pos& p = moveDepth_ == 1 ? walkPos_ : inner;
  // From the first entry of the key on, in the walk's direction (the file's last one of it
  // for a descending order); last: from its last entry backwards.
  auto firstFrom = [&] { return o->file->seekInto(k, o->desc(), p.key, p.recno) && walkFrom(p, true); };
  bool have;
  if (last) {
    have = o->file->seekInto(k, !o->desc(), p.key, p.recno) && walkFrom(p, false);
    if (!have || !prefixMatch(p.key, k)) have = firstFrom();
  } else {
    have = firstFrom();
  }
  found_ = have && prefixMatch(p.key, k);
  if (have && (found_ || isSoft)) {
    eof_ = bof_ = false;
  } else {
    if (privateMode() || countValid_) toPhantom(count());
    else toPhantomLater();
    bof_ = false;
  }
  afterMove();
  return found_;
}

long OrderCopy::find(const Value& key) const {
  const std::string k = encodeSeekKey(key, keySize_, keyDecimals_);
  const std::size_t n = size();
  // (the sought key is never longer than an entry's: encodeSeekKey cuts it to the key size)
  const auto cmpAt = [&](std::size_t at) { return keyBytesCmp(rows_.data() + at * stride_, k.data(), k.size()); };
  // The first entry whose key, as long as the sought one, is not below it: where the
  // index's own search stops.
  std::size_t lo = 0, hi = n;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (cmpAt(mid) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo < n && cmpAt(lo) == 0 ? static_cast<long>(lo) : -1;
}

OrderCopy WorkArea::copyOrder(const std::vector<int>& positions) {
  Order* o = dbf_ ? focusOrder() : nullptr;
  // Asked of the program's own areas: one without an ascending order is the caller's fault.
  if (!o || o->desc()) throw std::logic_error("copyOrder needs an ascending controlling order");
  OrderCopy c;
  c.keySize_ = o->info().keySize;
  c.keyDecimals_ = o->info().keyDecimals;
  const auto keyLen = static_cast<std::size_t>(c.keySize_);
  std::vector<std::size_t> from;
  std::size_t at = keyLen;
  for (const int pos : positions) {
    if (pos < 1 || pos > fieldCount()) throw std::logic_error("copyOrder: no field at " + std::to_string(pos));
    const auto len = static_cast<std::size_t>(dbf_->fields()[static_cast<std::size_t>(pos - 1)].len);
    from.push_back(fieldOffset(pos));
    c.fields_.emplace_back(at, len);
    at += len;
  }
  c.stride_ = at;
  MoveScope move(*this, true);
  if (!eof_) notify(notify::Leaving);
  flush();
  // Held, the index is read without its header again at every step.
  const bool holdIt = !privateMode();
  if (holdIt) o->file->hold(false);
  struct Release {
    NtxFile* file;
    ~Release() {
      if (file) file->release();
    }
  } release{holdIt ? o->file.get() : nullptr};
  c.rows_.reserve(static_cast<std::size_t>(count()) * c.stride_);
  for (auto p = walkVisible(firstPos(), true); p; p = advance(*p, true) ? p : std::nullopt) {
    std::string key = p->key;
    key.resize(keyLen, ' ');
    c.rows_ += key;
    for (std::size_t i = 0; i < from.size(); ++i) c.rows_.append(buf_.data() + from[i], c.fields_[i].second);
  }
  toPhantom(count());
  found_ = false;
  afterMove();
  return c;
}

// ------------------------------------------------------------------------ locks

bool WorkArea::isLocked(long recno) const {
  return std::binary_search(locks_.begin(), locks_.end(), static_cast<std::uint32_t>(recno));
}

void WorkArea::addLock(std::uint32_t r) {
  // Kept sorted: a run of appends under the file lock locks thousands of records.
  auto at = std::lower_bound(locks_.begin(), locks_.end(), r);
  if (at == locks_.end() || *at != r) locks_.insert(at, r);
}

void WorkArea::markTaskLockHeld() {
  if (dbf_) markHolding(dbf_->fd(), dbf_->path(), Holding::TaskLock);
}

std::vector<long> WorkArea::lockList() const {
  std::vector<long> out(locks_.begin(), locks_.end());
  return out;
}

bool WorkArea::lockRecord(long recno) {
  if (!dbf_) return false;
  std::uint32_t r = recno == 0 ? recnoNow() : static_cast<std::uint32_t>(recno);
  if (r == 0 || recno < 0) return false;
  if (isLocked(r)) return true;
  if (shared_ && !fileLock_) {
    checkWritable();
    if (beforeLockHook) beforeLockHook(*this);
    if (!ofdTryLock(dbf_->fd(), kRecordLockBase + r, 1, true) &&
        !(releaseOwnKept(r) && ofdTryLock(dbf_->fd(), kRecordLockBase + r, 1, true)))
      return lockRefused(path());
    markRecheck(*this, markedAt_);
    dropCaches();  // what the lock covers is read from the file from now on
  }
  addLock(r);
  // Under the file lock (or alone with the file) the record read is the one on file: no
  // other process has been able to change it since.
  if (r == recno_ && !eof_ && !dirty_ && !privateMode()) {
    auto key = curKey_;
    bool b = bof_;
    load(r);  // the record as it is now, under the lock
    bof_ = b;
    if (key && focusOrder() && evalKey(*focusOrder()) == *key) curKey_ = key;
  }
  return true;
}

bool WorkArea::lockFile() {
  if (!dbf_) return false;
  if (fileLock_) return true;
  if (shared_) checkWritable();
  if (shared_ && beforeLockHook) beforeLockHook(*this);
  if (shared_ && !ofdTryLock(dbf_->fd(), kFileLockStart, kFileLockLength, true) &&
      !(releaseOwnKept(0) && ofdTryLock(dbf_->fd(), kFileLockStart, kFileLockLength, true)))
    return lockRefused(path());
  if (shared_) {
    // Nobody else can change the table or its indexes now: the indexes keep their changes
    // until the unlock.
    try {
      for (auto& o : orders_) o->file->setPrivate(true);
    } catch (...) {
      for (auto& o : orders_) o->file->setPrivate(false);
      ofdUnlock(dbf_->fd(), kFileLockStart, kFileLockLength);
      throw;
    }
  }
  fileLock_ = true;
  markRecheck(*this, markedAt_);
  trustKnown_ = false;
  dropCaches();  // start from the file as it is now
  if (!eof_ && !dirty_) {
    bool b = bof_;
    load(recno_);
    bof_ = b;
  }
  return true;
}

void WorkArea::unlockRecord(long recno) {
  if (!dbf_) return;
  std::uint32_t r = static_cast<std::uint32_t>(recno);
  if (!isLocked(r)) return;
  flush();
  locks_.erase(std::remove(locks_.begin(), locks_.end(), r), locks_.end());
  if (shared_ && !fileLock_) {
    if (!keptForUnit(r)) ofdUnlock(dbf_->fd(), kRecordLockBase + r, 1);
    dropCaches();
  }
}

std::size_t WorkArea::keptBytes() const {
  return dbf_ ? held_.size() * static_cast<std::size_t>(dbf_->recordLen()) + pend_.size() : 0;
}

bool WorkArea::indexesNearFull() const {
  return std::any_of(orders_.begin(), orders_.end(),
                     [](const auto& o) { return o->file->privateChanged() > o->file->privateRoom() / 8 * 7; });
}

void WorkArea::writeKept() {
  if (!dbf_) return;
  flush();
  checkpoint();
}

void WorkArea::keepFileLock(bool keep) {
  keepFile_ = keep;
  // The indexes' private stretch began with the lock; its end (the unlock) ends the room.
  if (keep && shared_ && fileLock_)
    for (auto& o : orders_) o->file->setPrivateRoom(true);
}

void WorkArea::unlock() {
  if (!dbf_) return;
  MarkGuard guard{*this};  // the indexes' publishing below, as at a checkpoint
  flush();
  if (fileLockKept()) {
    locks_.clear();  // record locks lie inside the file lock's byte range
    return;
  }
  // A table open exclusively that kept its changes back writes them at the first unlock
  // after the keep ended, as a shared one under its file lock does.
  if (!shared_ && !keepFile_ && !held_.empty()) spillAppends();
  if (fileLock_ && shared_) {
    // What other processes can see goes out before the lock does: the appended records
    // and their count, then the indexes.
    spillAppends();
    if (indexWriteHook) indexWriteHook();
    for (auto& o : orders_) o->file->setPrivate(false);
    markSettled(*this);
  }
  // Other processes may write again: what the file layer kept of it goes before the lock
  // does (the kept changes have gone out, joined through it where they lay a few apart).
  if (shared_) dbf_->dropHeld();
  if (shared_ && (fileLock_ || !locks_.empty())) {
    if (unitKept_.empty()) ofdUnlock(dbf_->fd(), kRecordLockBase, kFileLockStart + kFileLockLength - kRecordLockBase);
    else unlockAroundKept();  // what an open unit wrote stays locked to its end
  }
  locks_.clear();
  if (shared_) dropCaches();  // other processes may write again
  fileLock_ = false;
}

// ------------------------------------------------------------------------ changes

bool WorkArea::appendRecords(std::string& records) {
  if (!dbf_ || writeRefused()) return false;
  const auto len = static_cast<std::size_t>(dbf_->recordLen());
  if (records.size() % len != 0) {
    ErrorObject e = makeError(gen::ArgumentError, "records of another length than the table's", path(), 0, "APPEND");
    e.canDefault = true;
    raise(e);
    return false;
  }
  if (records.empty()) return true;
  const std::size_t n = records.size() / len;
  if (shared_ || !orders_.empty()) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!append()) return false;
      std::memcpy(buf_.data(), records.data() + i * len, len);
      flush();
    }
    records.clear();
    if (!eof_) notify(notify::Leaving);
    toPhantom(count());
    return true;
  }
  if (!eof_) notify(notify::Leaving);
  flush();
  // After the appended records kept back, in the file's order; without any, the caller's
  // bytes are the buffer itself, never copied.
  if (pendCount_ == 0) {
    pendFirst_ = currentCount() + 1;
    pend_.swap(records);
  } else {
    pend_.append(records);
  }
  records.clear();
  pendCount_ += static_cast<std::uint32_t>(n);
  const std::uint32_t last = pendFirst_ + pendCount_ - 1;
  written_ = true;
  spillAppends();
  pend_.swap(records);  // both empty: the caller keeps the room
  endsAfterAppended(last);
  return true;
}

void WorkArea::endsAfterAppended(std::uint32_t last) {
  privCount_ = last;
  privCountValid_ = true;
  knownCount_ = std::max(knownCount_, last);
  if (countValid_) moveCount_ = last;
  toPhantom(last);
  bof_ = false;
  // The disk starts taking them while the caller makes the next ones: the sync that ends
  // the work waits for less.
  if (!noSync_) dbf_->startWriteBack();
  if (ws_) ws_->setNetErr(false);
}

bool WorkArea::appendPastCount(std::string& records) {
  const auto len = dbf_ ? static_cast<std::size_t>(dbf_->recordLen()) : 0;
  if (!dbf_ || shared_ || !orders_.empty() || records.empty() || records.size() % len != 0)
    return appendRecords(records);
  if (writeRefused()) return false;
  if (!eof_) notify(notify::Leaving);
  flush();
  // What is kept back goes first, counted as ever.
  if (pendCount_ > 0 || !held_.empty()) spillAppends();
  const auto n = static_cast<std::uint32_t>(records.size() / len);
  const std::uint32_t first = currentCount() + 1, last = first + n - 1;
  {
    MarkGuard guard{*this};
    if (pastCount_ == 0) {
      // The records stay past the count for the whole run, while the disk takes its other
      // writes (a journal's synced lines among them): the mark that explains them reaches
      // the disk first.
      markAppending(*this, false, noSync_, true);
      pastFirst_ = first;
    }
    written_ = true;
    try {
      dbf_->writeRecordsAndEnd(first, n, records.data());
    } catch (...) {
      dropKept();
      throw;
    }
  }
  pastCount_ += n;
  records.clear();
  endsAfterAppended(last);
  return true;
}

bool WorkArea::append(bool releaseLocks) {
  if (!dbf_) return false;
  if (writeRefused()) return false;
  if (!eof_) notify(notify::Leaving);
  flush();
  // The classic append lets go of the record locks; a file lock stays, so that a run that
  // locked the whole table keeps other workstations out until it unlocks.
  if (releaseLocks) {
    if (fileLock_) locks_.clear();  // record locks lie inside the file lock's byte range
    else unlock();
  }
  if (!shared_ || fileLock_) {
    // Exclusive, or under the file lock: nobody else can write the file, so the record
    // joins the buffer of appended records; they reach the file with one write and one
    // header update (at commit, unlock or close at the latest). Under a kept file lock they
    // stay until the owner lets the table go, as its changed records do (kKeptBackLong, at the
    // flush): a write of them before that would have to wait for the owner's journal.
    if (pend_.size() >= (fileLockKept() ? kKeptBackLong : kAppendBuffer)) checkpoint();
    markBusy(*this, !orders_.empty(), noSync_, markedAt_);
    std::uint32_t n = currentCount() + 1;
    if (pendCount_ == 0) pendFirst_ = n;
    // A blank record, in the room the buffers keep from one append to the next.
    const auto len = static_cast<std::size_t>(dbf_->recordLen());
    pend_.append(len, ' ');
    ++pendCount_;
    privCount_ = n;
    privCountValid_ = true;
    written_ = true;
    addLock(n);
    if (countValid_) moveCount_ = n;
    if (buf_.size() == len) std::memset(buf_.data(), ' ', len);
    else buf_.assign(len, ' ');
    appendedBefore();
    recno_ = n;
    phantomLater_ = false;
    eof_ = bof_ = false;
    found_ = false;
    curKey_.reset();
    for (auto& o : orders_) {
      o->oldKey.reset();
      o->oldLater = false;
    }
    appended_ = true;
    dirty_ = true;
    if (ws_) ws_->setNetErr(false);
    syncRelations();
    notify(notify::Appended);
    return true;
  }
  // Shared, without the file lock: the record goes straight to the file.
  int fd = dbf_->fd();
  MarkGuard guard{*this};
  for (;;) {
    AppendLock appendLock(fd, true, path());
    std::uint32_t n = dbf_->readCount() + 1;
    if (appendWindowHook) appendWindowHook();
    const bool lockNow = !isLocked(n);
    if (lockNow && !ofdTryLock(fd, kRecordLockBase + n, 1, true)) {
      lockRefused(path());
      appendLock.release();
      ErrorObject e = makeError(gen::AppendLock, path() + ": append lock failed (table locked by another)", path(),
                                os::LockViolation, "DBAPPEND");
      e.canDefault = true;
      e.canRetry = true;
      ErrorAnswer a = raise(e);
      if (a.kind == ErrorAnswer::Retry) continue;
      if (ws_) ws_->setNetErr(true);
      return false;
    }
    // The count again where it is used, under both locks: the append lock holds it still
    // against this program, not against an earlier build on another workstation.
    if (dbf_->readCount() + 1 != n) {
      if (lockNow) ofdUnlock(fd, kRecordLockBase + n, 1);
      continue;
    }
    std::string blank = dbf_->blankRecord();
    try {
      written_ = true;
      // The change mark is cleared when the record's keys are written, at its flush.
      if (beforeOwnWriteHook) beforeOwnWriteHook(*this);
      markAppending(*this, !orders_.empty(), noSync_);
      dbf_->writeRecordAndEnd(n, blank.data());
      dbf_->writeCount(n);
      // With indexes the change mark is set with the append's and cleared at the record's
      // flush: the append's mark goes in that write. Without, nothing else clears it.
      if (orders_.empty()) markAppended(*this);
      else markAppendCounted(*this);
      if (indexWriteHook) indexWriteHook();
    } catch (...) {
      // The count decides: a record written past it is none of the table's, and the end
      // byte goes back after the last counted one. Where the disk refuses that too, the
      // append mark stays, and the next open cuts the record off.
      try {
        if (dbf_->readCount() < n) dbf_->writeEnd(n - 1);
        markAppended(*this);
      } catch (const RuntimeError&) {
      }
      if (lockNow) ofdUnlock(fd, kRecordLockBase + n, 1);
      throw;
    }
    appendLock.release();
    addLock(n);
    if (countValid_) moveCount_ = n;
    buf_ = std::move(blank);
    appendedBefore();
    recno_ = n;
    phantomLater_ = false;
    eof_ = bof_ = false;
    found_ = false;
    curKey_.reset();
    for (auto& o : orders_) {
      o->oldKey.reset();
      o->oldLater = false;
    }
    appended_ = true;
    dirty_ = true;
    break;
  }
  if (ws_) ws_->setNetErr(false);
  syncRelations();
  notify(notify::Appended);
  return true;
}

void WorkArea::commit(bool sync) {
  if (!dbf_) return;
  MarkGuard guard{*this};
  flush();
  spillAppends();
  if (sync) {
    writeBackStarted();
    syncDueTogether();
  }
  if (sync && !dbf_->readOnlyFd()) dbf_->sync();
  for (auto& o : orders_) o->file->flush(sync);
  markSettled(*this);
  if (sync) written_ = false;  // else the close still syncs
  notify(notify::Refreshed);
}

void WorkArea::startCommit() {
  if (!dbf_) return;
  MarkGuard guard{*this};
  flush();
  spillAppends();
  writeBackStarted();
}

void WorkArea::dueSyncs(std::vector<sys::io::DueSync>& out) const {
  if (!dbf_) return;
  if (!dbf_->readOnlyFd()) dbf_->dueSyncs(out);
  for (const auto& o : orders_) o->file->dueSyncs(out);
}

void commitTogether(const std::vector<WorkArea*>& areas) {
  // Every area's writes, and the start of their files' write-back, before the first wait;
  // then the waits made at once, each commit telling its own files' answers in its turn.
  for (WorkArea* a : areas) a->startCommit();
  std::vector<sys::io::DueSync> due;
  for (WorkArea* a : areas) a->dueSyncs(due);
  sys::io::syncTogether(due);
  for (WorkArea* a : areas) a->commit(true);
}

bool WorkArea::tableMadeHere() const { return dbf_ && dbf_->madeHere(); }

void WorkArea::syncDueTogether() {
  std::vector<sys::io::DueSync> due;
  dueSyncs(due);
  sys::io::syncTogether(due);
}

void WorkArea::writeBackStarted() {
  for (auto& o : orders_) o->file->flush(false);
  if (!dbf_->readOnlyFd()) dbf_->startWriteBack();
  for (auto& o : orders_) o->file->startWriteBack();
}

void WorkArea::pack() {
  if (!dbf_) return;
  if (writeRefused()) return;
  if (shared_) {
    ErrorObject e = makeError(dbgen::Shared, path() + ": PACK needs an exclusive open", path(), 0, "PACK");
    e.canDefault = true;
    raise(e);
    return;
  }
  flush();
  spillAppends();
  dropCaches();
  // Records past the count are the header's damage, not the pack's to cut off.
  if (const std::uint32_t past = dbf_->recordsPastCount())
    fail(dbgen::Corruption,
         "damaged table: " + std::to_string(past) + " whole records stand past the record count; not packed", path());
  written_ = true;
  // Every index of the table names records by number, the ones not open here too: the mark
  // stays until the orders are rebuilt, and for good when they are not open here or a pack
  // fails (the index check at the next start rebuilds them).
  markBusy(*this, true, noSync_, markedAt_);
  {
    MarkGuard guard{*this};
    if (dbf_->firstDeleted() == 0) {
      dbf_->truncateTo(dbf_->readCount());  // nothing deleted: only what lies past the records goes
      knownCount_ = 0;
      dropCaches();
      if (orders_.empty()) markStuck(*this);
      rebuildOrders();
    } else {
      packAside();
    }
  }
  locks_.clear();
  curKey_.reset();
  goTop();
}

std::unique_ptr<FileReplacement> (*fileReplacementHook)(const std::string& kind, const std::string& dir) = nullptr;

namespace {
// The engine's own single rename of a new table over the old one, made durable.
void renameOver(const std::string& from, const std::string& to) {
  if (const int err = sys::io::renameSynced(from, to))
    fail(dbgen::Write, std::string("cannot put the packed table in place: ") + std::strerror(err), to, osCodeOf(err));
}

bool sameInode(int fd, const std::string& p) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && sys::io::lookAt(p, b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

// The packed table is written aside and takes the table's place whole, with the orders
// whose files lie beside it built aside from it too, as one unit (replacing.h): a kill or a
// failure at any step leaves the old files or the new ones, for outside readers as well.
// The new table is held exclusively here before it goes in, so the table stays this area's
// alone throughout; orders elsewhere are rebuilt in place afterwards, under the mark.
void WorkArea::packAside() {
  // Named by their folder, which the unit's moves name (the current one for a bare name).
  auto folderOf = [](const std::string& p) { return path::dirPart(p).empty() ? std::string("./") : path::dirPart(p); };
  const std::string original = dbf_->path();
  const std::string dir = folderOf(original);
  const std::string table = dir + path::fileName(original);
  std::unique_ptr<FileReplacement> unit = fileReplacementHook ? fileReplacementHook(kPackReplacement, dir) : nullptr;
  if (unit && unit->folder().empty()) fail(dbgen::Write, "cannot pack: " + unit->why(), table);
  const std::string work = unit ? unit->folder() + path::fileName(table)
                                : dir + "." + path::fileName(table) + ".pack-" + std::to_string(::getpid());
  struct Aside {
    std::string file;
    bool unit;
    ~Aside() {
      if (!unit && !file.empty()) (void)sys::io::removeFile(file);
    }
  } aside{work, unit != nullptr};
  if (!unit) (void)sys::io::removeFile(work);  // an earlier run's, of a process of this number
  dbf_->writePacked(work);
  // The packed table, held alone from here on, is the area's while its orders are built;
  // `other` is the table as it was until the moves are made.
  std::unique_ptr<DbfFile> other = DbfFile::open(work, true, dbf_->memo() ? dbf_->memo()->path() : std::string());
  std::swap(other, dbf_);
  knownCount_ = 0;
  dropCaches();
  auto back = [&] {
    std::swap(other, dbf_);
    knownCount_ = 0;
    dropCaches();
  };
  // The orders beside the table, built aside from the packed records.
  std::vector<std::size_t> besides;
  std::vector<std::unique_ptr<NtxFile>> built;
  try {
    if (unit) {
      std::vector<std::string> at;
      for (std::size_t i = 0; i < orders_.size(); ++i) {
        if (!path::sameFile(folderOf(orders_[i]->path), dir)) continue;
        besides.push_back(i);
        at.push_back(unit->folder() + path::fileName(orders_[i]->path));
      }
      built = buildOrders(besides, at);
      unit->heldByCaller(table);
      unit->add(table, work);
      for (std::size_t j = 0; j < besides.size(); ++j) unit->add(dir + path::fileName(orders_[besides[j]]->path), at[j]);
      if (const std::string why = unit->run(); !why.empty()) fail(dbgen::Write, "cannot pack: " + why, table);
    } else {
      renameOver(work, table);
    }
  } catch (...) {
    built.clear();
    back();
    // A unit that could not put every old file back leaves them to the next start: this
    // area's file is no longer the table then.
    if (!sameInode(dbf_->fd(), table)) closeAfterFailure();
    throw;
  }
  aside.file.clear();
  dbf_->renamed(original);
  other.reset();
  built.clear();
  unit.reset();
  if (orders_.empty()) markStuck(*this);
  // Orders whose files went in with the table are opened from their places; the rest are
  // rebuilt there.
  std::vector<std::size_t> rest;
  try {
    for (std::size_t i = 0; i < orders_.size(); ++i) {
      if (std::find(besides.begin(), besides.end(), i) != besides.end()) {
        orders_[i]->file.reset();
        orders_[i]->file = NtxFile::open(orders_[i]->path, shared_);
      } else {
        rest.push_back(i);
      }
    }
  } catch (...) {
    dropOrdersWithoutFile();  // left for the index check to build again
    throw;
  }
  if (!rest.empty()) {
    std::vector<std::string> at;
    for (std::size_t i : rest) at.push_back(orders_[i]->path);
    installOrders(rest, buildOrders(rest, at));
  }
}

void WorkArea::zap() {
  if (!dbf_) return;
  if (writeRefused()) return;
  if (shared_) {
    ErrorObject e = makeError(dbgen::Shared, path() + ": ZAP needs an exclusive open", path(), 0, "ZAP");
    e.canDefault = true;
    raise(e);
    return;
  }
  dirty_ = false;
  written_ = true;
  markBusy(*this, !orders_.empty(), noSync_, markedAt_);
  pend_.clear();
  pendCount_ = pastCount_ = 0;
  held_.clear();
  dropCaches();
  // The count first, then the cut: a failure between leaves an empty table with bytes past
  // its end, never a count of records the file no longer holds. The append mark, on the disk
  // before the count, tells the next open that what stands past the count is to be cut,
  // not damage of the header.
  markAppending(*this, false, noSync_, true);
  dbf_->writeCount(0);
  dbf_->truncateTo(0);
  markAppended(*this);
  knownCount_ = 0;
  dropCaches();
  if (dbf_->memo()) dbf_->memo()->reset();
  for (auto& o : orders_) {
    o->file->clear();
    o->file->flush(false);
  }
  locks_.clear();
  curKey_.reset();
  goTop();
}

bool WorkArea::truncateFrom(long first) {
  if (!dbf_ || shared_ || writeRefused()) return false;
  flush();
  spillAppends();
  dropCaches();
  const std::uint32_t c = currentCount();
  if (first < 1 || static_cast<std::uint32_t>(first) > c) return false;
  written_ = true;
  markBusy(*this, !orders_.empty(), noSync_, markedAt_);
  // The keys the records have in each order, looked up from the records themselves (none
  // to read without an order).
  for (std::uint32_t r = static_cast<std::uint32_t>(first); !orders_.empty() && r <= c; ++r) {
    load(r);
    for (auto& o : orders_)
      if (evalFor(*o)) o->file->remove(NtxEntry{evalKey(*o), r});
  }
  // In this order a kill at any write leaves a table that opens whole, as it was or as it
  // is to be: the indexes first, so that none names a record past the count; then the
  // count, after which the records beyond it are no longer the table's; only then the end
  // byte over the first of them and the cut.
  for (auto& o : orders_) o->file->flush(false);
  const std::uint32_t left = static_cast<std::uint32_t>(first) - 1;
  // As at a zap: the records past the new count, until the cut, are the mark's to explain.
  markAppending(*this, false, noSync_, true);
  dbf_->writeCount(left);
  dbf_->truncateTo(left);
  markAppended(*this);
  knownCount_ = 0;
  dropCaches();
  locks_.erase(std::remove_if(locks_.begin(), locks_.end(), [&](std::uint32_t r) { return r > left; }), locks_.end());
  toPhantom(left);
  bof_ = left == 0;
  return true;
}

void WorkArea::markInFlightOnDisk() { markInFlightTogether({this}, true); }

void WorkArea::markInFlightTogether(const std::vector<WorkArea*>& areas, bool onDisk) {
  std::lock_guard<std::mutex> lock(marksMutex);
  const std::uint64_t at = marksDropped.load(std::memory_order_relaxed);
  std::vector<std::pair<InFlightMark*, std::string>> marks;
  std::vector<WorkArea*> marked;
  for (WorkArea* a : areas) {
    if (!a->dbf_ || a->orders_.empty() || a->noSync_ || a->readOnly_) continue;
    if (!onDisk && a->markedAt_ == at + 1) continue;  // set since the last clear: nothing to do
    marks.emplace_back(&areaMarks()[a].mark, a->path());
    marked.push_back(a);
  }
  InFlightMark::setTogether(marks, onDisk);
  // Only once every mark is safe: an area whose mark is not skips no set of its own.
  for (WorkArea* a : marked) a->markedAt_ = at + 1;
}

void WorkArea::settleInFlightOnDisk() {
  std::lock_guard<std::mutex> lock(marksMutex);
  auto& marks = areaMarks();
  if (auto m = marks.find(this); m != marks.end() && !m->second.stuck && !m->second.mark.isSet()) m->second.mark.syncNow();
}

bool WorkArea::cutPastCount(const std::function<bool(std::string_view)>& ours) {
  if (!dbf_ || shared_ || writeRefused()) return false;
  flush();
  spillAppends();
  dropCaches();
  const std::uint32_t c = currentCount();
  const std::uint64_t len = static_cast<std::uint64_t>(dbf_->recordLen());
  const std::uint64_t end = static_cast<std::uint64_t>(dbf_->headerLen()) + c * len;
  const std::uint64_t size = dbf_->fileSize();
  if (size <= end + 1) return true;
  std::string bytes(static_cast<std::size_t>(len), '\0');
  for (std::uint64_t r = c + 1; end + (r - c) * len <= size; ++r) {
    dbf_->readRecord(static_cast<std::uint32_t>(r), bytes.data());
    if (!ours(bytes)) return false;
  }
  written_ = true;
  dbf_->truncateTo(c);
  return true;
}

// ------------------------------------------------------------------------ relations

void WorkArea::setRelation(int childArea, const Value& keyBlock, const std::string& keyText, bool additive) {
  if (!dbf_) return;
  if (!additive) relations_.clear();
  Relation r;
  r.child = childArea;
  r.keyBlock = keyBlock.isBlock() ? keyBlock : toBlock(compile(keyText));
  r.keyText = keyText;
  relations_.push_back(std::move(r));
  afterMove();
}

void WorkArea::clearRelations() { relations_.clear(); }

int WorkArea::relationChild(int n) const {
  if (n < 1 || n > static_cast<int>(relations_.size())) return 0;
  return relations_[static_cast<std::size_t>(n - 1)].child;
}

std::string WorkArea::relationText(int n) const {
  if (n < 1 || n > static_cast<int>(relations_.size())) return {};
  return relations_[static_cast<std::size_t>(n - 1)].keyText;
}

void WorkArea::dropRelationsTo(int childArea) {
  relations_.erase(std::remove_if(relations_.begin(), relations_.end(),
                                  [&](const Relation& r) { return r.child == childArea; }),
                   relations_.end());
}

// The checks of what a table's file holds, asked where the program counts on it.
std::string WorkArea::pastCountFault() const { return dbf_ ? dbf_->pastCountFault() : std::string(); }

std::string WorkArea::valueFault(int pos) const {
  if (!dbf_ || pos < 1 || pos > fieldCount() || buf_.size() != static_cast<std::size_t>(dbf_->recordLen())) return {};
  return dbf_->valueFault(buf_.data(), pos - 1);
}

}  // namespace platform::db
