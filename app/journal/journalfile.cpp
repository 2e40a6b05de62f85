#include "app/journal/journalfile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "app/journal/closingwork.h"
#include "app/journal/journalunit.h"
#include "app/journal/lineparts.h"
#include "platform/core/memvar.h"
#include "platform/db/dberror.h"
#include "platform/db/ofdlock.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/pagerelease.h"
#include "platform/sys/path.h"
#include "platform/sys/stepcode.h"
#include "platform/time/dates.h"

namespace dorvanw::journal {

namespace db = platform::db;
using platform::Value;

bool lockByte(int fd, short type, off_t at, bool wait) {
  const auto byte = static_cast<std::uint64_t>(at);
  if (type == F_UNLCK) {
    db::ofdUnlock(fd, byte, 1);
    return true;
  }
  // A wait polls as the table engine's do, with the same box for a workstation that stopped
  // while it held the byte. A wait refused for another reason than a holder (a share without
  // a lock service refuses every lock) would go on without the lock: it is an error.
  if (!wait) return db::ofdTryLock(fd, byte, 1, type == F_WRLCK);
  if (!db::ofdLockPolled(fd, byte, 1, type == F_WRLCK, db::LockKind::Journal, journalFile()))
    journalFailed("lock", errno);
  return true;
}

std::string journalFile() {
  const auto dir = platform::memvarGet("pub_ut");
  return (dir && dir->isText() ? dir->text() : std::string()) + "terheles.jnl";
}

std::string journalFolder() { return platform::path::dirPart(journalFile()); }

std::string journalName(const std::string& path) {
  const std::string folder = journalFolder();
  if (!folder.empty() && path.rfind(folder, 0) == 0 && platform::path::isPlainName(path.substr(folder.size())))
    return path.substr(folder.size());
  return path;
}

std::optional<std::string> journalPath(const std::string& field) {
  namespace path = platform::path;
  const std::string folder = journalFolder();
  if (path::isPlainName(field)) return folder + field;
  const std::string name = path::fileName(field);
  if (!field.empty() && field[0] == '/' && path::isPlainName(name) &&
      path::sameFile(path::dirPart(field), folder.empty() ? std::string("./") : folder))
    return folder + name;
  return std::nullopt;
}

std::string rootFolder(std::string_view token) {
  if (token != kHandOverRoot) return {};
  // Beside the data folder, as the program's settings place it (the data folder's parent).
  const std::string data = journalFolder();
  if (data.empty()) return {};
  return platform::path::parentDir(data) + std::string(token) + "/";
}

std::string journalNameIn(std::string_view token, const std::string& path) {
  return std::string(token) + "/" + platform::path::fileName(path);
}

struct NamedRoots::Held {
  std::string token;
  platform::sys::HeldFolder folder;
  int err = 0;
};

NamedRoots::NamedRoots() = default;
NamedRoots::~NamedRoots() = default;

std::optional<std::string> NamedRoots::path(const std::string& field) {
  const std::size_t slash = field.find('/');
  if (slash == std::string::npos || slash == 0) return journalPath(field);
  const std::string token = field.substr(0, slash), name = field.substr(slash + 1);
  const std::string folder = rootFolder(token);
  if (folder.empty() || !platform::path::isPlainName(name)) return journalPath(field);
  auto it = std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h->token == token; });
  if (it == held_.end()) {
    auto h = std::make_unique<Held>();
    h->token = token;
    h->err = h->folder.holdFolder(folder);
    it = held_.insert(held_.end(), std::move(h));
  }
  if ((*it)->err != 0) return std::nullopt;
  return (*it)->folder.path() + name;
}

ScopeCloser::~ScopeCloser() {
  if (fd >= 0) ::close(fd);
}

int ScopeCloser::close(const std::string& path) {
  return fd < 0 ? 0 : platform::sys::io::closeChecked(std::exchange(fd, -1), path);
}

int openJournal(bool create) {
  const std::string path = journalFile();
  int fd = -1;
  // A journal made now is on the disk under its name before a line of it is relied on (its
  // folder synced: a sync of its lines does not put its name there).
  if (const int err = create ? platform::sys::openOrCreate(path, O_RDWR | O_APPEND, fd)
                             : platform::sys::io::openExisting(path, O_RDWR | O_APPEND, fd)) {
    errno = err;
    return -1;
  }
  return fd;
}

int openJournalToRead() {
  const int fd = openJournal(false);
  // No journal holds nothing; one that is there but cannot be opened is not empty.
  if (fd < 0 && errno != ENOENT) journalFailed("open", errno);
  return fd;
}

std::string framed(std::string_view line) {
  std::string text;
  text.reserve(line.size() + kLineHead.size() + kLineTail.size());
  return text.append(kLineHead).append(line).append(kLineTail);
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> parts;
  std::string cur;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      parts.push_back(cur);
      cur.clear();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      cur += e == 't' ? '\t' : e == 'n' ? '\n' : e;
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

void UnitLines::push(std::string_view line) {
  // Each field unescaped as split unescapes it, into the one buffer.
  // Written through a pointer into room made for the line at once (unescaped, it is no
  // longer than it was): a batch's millions of lines, a byte at a time, with no check of the
  // buffer's room for each.
  const std::size_t start = bytes_.size();
  bytes_.resize(start + line.size());
  char* const first = bytes_.data() + start;
  char* out = first;
  const char* p = line.data();
  const char* const end = p + line.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time up to the next tab or backslash: a line's fields are runs of
  // plain bytes (numbers, names, hashes) copied whole, the byte after them taken below.
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned hit = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))));
    if (hit == 0) {
      std::memcpy(out, p, 16);
      out += 16;
      p += 16;
      continue;
    }
    const auto plain = static_cast<std::size_t>(__builtin_ctz(hit));
    std::memcpy(out, p, plain);
    out += plain;
    p += plain;
    if (*p++ == '\t') {
      ends_.push_back(static_cast<std::uint32_t>(out - first));
      *out++ = '\0';
    } else if (p < end) {
      const char e = *p++;
      *out++ = e == 't' ? '\t' : e == 'n' ? '\n' : e;
    } else {
      *out++ = '\\';
    }
  }
#endif
  while (p < end) {
    const char c = *p++;
    if (c == '\t') {
      ends_.push_back(static_cast<std::uint32_t>(out - first));
      *out++ = '\0';
    } else if (c == '\\' && p < end) {
      const char e = *p++;
      *out++ = e == 't' ? '\t' : e == 'n' ? '\n' : e;
    } else {
      *out++ = c;
    }
  }
  bytes_.resize(static_cast<std::size_t>(out - bytes_.data()));
  endLine();
}

void UnitLines::reserve(std::size_t bytes) {
  // A line has two fields at least and a field one byte and its tab at least; a unit's line
  // holds its kind and unit (some eight bytes) before its first field.
  bytes_.reserve(bytes_.size() + bytes);
  lineStart_.reserve(lineStart_.size() + bytes / 8);
  firstField_.reserve(firstField_.size() + bytes / 8);
  fieldEnd_.reserve(fieldEnd_.size() + bytes / 2);
}

void UnitLines::push(const std::vector<std::string>& fields) {
  const std::uint64_t start = lineStart_.back();
  for (std::size_t k = 0; k < fields.size(); ++k) {
    bytes_.append(fields[k]);
    if (k + 1 < fields.size()) {
      ends_.push_back(static_cast<std::uint32_t>(bytes_.size() - start));
      bytes_.push_back('\0');
    }
  }
  endLine();
}

// The line's last field ended (a line has one field at least, as split gives it).
void UnitLines::endLine() {
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size() - lineStart_.back()));
  bytes_.push_back('\0');
  if (bytes_.size() - lineStart_.back() <= kShortLine) {
    for (const std::uint32_t e : ends_) fieldEnd_.push_back(static_cast<std::uint16_t>(e));
  } else {
    longLines_.emplace_back(size(), longEnds_.size());
    longEnds_.insert(longEnds_.end(), ends_.begin(), ends_.end());
    fieldEnd_.resize(fieldEnd_.size() + ends_.size());
  }
  ends_.clear();
  lineStart_.push_back(bytes_.size());
  firstField_.push_back(static_cast<std::uint32_t>(fieldEnd_.size()));
}

Field UnitLines::longField(std::size_t line, std::size_t k) const {
  const auto at = std::lower_bound(longLines_.begin(), longLines_.end(), line,
                                   [](const auto& e, std::size_t l) { return e.first < l; });
  const std::uint32_t* ends = longEnds_.data() + at->second;
  const std::uint32_t from = k == 0 ? 0 : ends[k - 1] + 1;
  return {bytes_.data() + lineStart_[line] + from, ends[k] - from};
}

namespace {

// Whether one of the eight bytes of w is a tab, a line feed or a backslash.
bool anyToEscape(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  auto zeroByte = [&](std::uint64_t x) { return (x - ones) & ~x & highs; };
  return (zeroByte(w ^ ones * '\t') | zeroByte(w ^ ones * '\n') | zeroByte(w ^ ones * '\\')) != 0;
}

// Whether one of the sixteen bytes at p is a tab, a line feed or a backslash.
bool anyToEscape16(const char* p) {
#if defined(__SSE2__)
  // One mask of the sixteen compares, tested at once.
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
  return _mm_movemask_epi8(hit) != 0;
#else
  using Bytes = unsigned char __attribute__((vector_size(16)));
  Bytes v;
  std::memcpy(&v, p, 16);
  const auto hit = (v == '\t') | (v == '\n') | (v == '\\');
  std::uint64_t w[2];
  std::memcpy(w, &hit, 16);
  return (w[0] | w[1]) != 0;
#endif
}

// The bytes from p on escaped at out, one word or sixteen bytes at a time while none of them
// is to be escaped, one by one where one is. Apart, so that the common paths of escapeTo keep
// to a few registers.
[[gnu::noinline]] char* escapeRest(char* out, const char* p, const char* const end) {
  for (;;) {
    while (end - p >= 16 && !anyToEscape16(p)) {
      std::memcpy(out, p, 16);
      out += 16;
      p += 16;
    }
    if (p == end) return out;
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if (anyToEscape(w)) break;
      std::memcpy(out, &w, 8);
      out += 8;
      p += 8;
    }
    if (p == end) return out;
    // At most eight bytes one by one, then the words again.
    for (const char* stop = std::min(p + 8, end); p < stop; ++p) {
      const char c = *p;
      if (c == '\t' || c == '\n' || c == '\\') {
        *out++ = '\\';
        *out++ = c == '\t' ? 't' : c == '\n' ? 'n' : '\\';
      } else {
        *out++ = c;
      }
    }
  }
}

}  // namespace

// s escaped into out, which has room for twice its bytes; returns the end of what was written.
PLATFORM_CHARGE_CODE char* escapeTo(char* out, std::string_view s) {
  // A record's bytes and a line's fields rarely hold anything to escape: all of them are
  // copied as they are, sixteen at a time (the last sixteen over the ones before where the
  // length is no multiple) or as two words that may overlap, while one look at the marks of
  // them all says whether any was to be escaped. Only then they are written again, one by
  // one where one is.
  const char* const p = s.data();
  const std::size_t n = s.size();
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i tab = _mm_set1_epi8('\t'), feed = _mm_set1_epi8('\n'), slash = _mm_set1_epi8('\\');
    const auto marks = [&](__m128i v) {
      return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, feed)), _mm_cmpeq_epi8(v, slash));
    };
    __m128i hit = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      hit = _mm_or_si128(hit, marks(v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
    if (i < n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
      hit = _mm_or_si128(hit, marks(v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), v);
    }
    if (_mm_movemask_epi8(hit) == 0) return out + n;
    return escapeRest(out, p, p + n);
  }
#endif
  if (n >= 8 && n <= 16) {
    std::uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    if (!anyToEscape(a) && !anyToEscape(b)) {
      std::memcpy(out, &a, 8);
      std::memcpy(out + n - 8, &b, 8);
      return out + n;
    }
  } else if (n >= 4 && n < 8) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    if (!anyToEscape(a | static_cast<std::uint64_t>(b) << 32)) {
      std::memcpy(out, &a, 4);
      std::memcpy(out + n - 4, &b, 4);
      return out + n;
    }
  } else if (n < 4) {
    std::size_t i = 0;
    for (; i < n && p[i] != '\t' && p[i] != '\n' && p[i] != '\\'; ++i) out[i] = p[i];
    if (i == n) return out + n;
  }
  return escapeRest(out, p, p + n);
}

void escapeInto(std::string& out, std::string_view s) {
  // A short text with nothing to escape, as most fields of a line are, goes in as it is.
  if (s.size() < 16 && std::none_of(s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || c == '\\'; }))
    return void(out.append(s));
  const std::size_t at = out.size();
  out.resize(at + 2 * s.size());
  out.resize(static_cast<std::size_t>(escapeTo(out.data() + at, s) - out.data()));
}

std::string escape(const std::string& s) {
  std::string out;
  escapeInto(out, s);
  return out;
}

std::string encode(const Value& v) {
  if (v.isText()) return std::string(1, 'C').append(escape(v.text()));
  if (v.isNumber()) return std::string(1, 'N').append(exactNumber(v.num()));
  if (v.isDate()) return std::string(1, 'D').append(platform::DTOS(v.date()));
  if (v.isLogical()) return v.logical() ? "LT" : "LF";
  return "U";
}

Value decode(const std::string& s) {
  if (s.empty()) return Value();
  const std::string rest = s.substr(1);
  switch (s[0]) {
    case 'C': return Value(rest);
    case 'N': return Value(std::strtod(rest.c_str(), nullptr));
    case 'D': return Value(platform::STOD(rest));
    case 'L': return Value(rest == "T");
    default: return Value();
  }
}

// The bytes this process has written to the journal.
std::uint64_t& ownBytes() {
  static std::uint64_t n = 0;
  return n;
}

// A write or sync of the journal that failed, as the table engine reports its own: the
// task's unit cannot go on, since a change without its line could not be undone.
[[noreturn]] void journalFailed(const char* what, int err) {
  db::fail(db::dbgen::Write, std::string(what) + " failed: " + std::strerror(err), journalFile(), db::osCodeOf(err));
}

[[noreturn]] void journalReadFailed(int err) {
  db::fail(db::dbgen::Read, std::string("read failed: ") + std::strerror(err), journalFile(), db::osCodeOf(err));
}

// Lines written after which their write-back starts without waiting: a few megabytes, so
// that the disk has them on their way long before the sync that waits for them (a charging
// run's batch writes tens of megabytes of lines), at a system call for each step. A step of
// 256 KiB made a hundred thousand persons' run some 1,900 calls and no shorter wait: the
// kernel takes the pages in larger runs all the same.
constexpr std::size_t kWriteBackStep = 4 * 1024 * 1024;

// Writes text at the journal's end. The file is opened for appending, so one write lands
// whole at the end whatever other processes append meanwhile. A write that fails (a full
// disk, an I/O error) stops the caller before the change the text covers.
// path: the journal's, known to the caller (a unit asks the data directory once).
void writeText(int fd, std::string_view text, const std::string& path, Landed* landed) {
  std::size_t done = 0;
  // No table's in-flight mark guards the lines: they need not wait for the marks' syncs
  // that a batch's hold leaves running (the journal's sync does).
  const platform::sys::io::UnguardedWrites lines;
  const int err = platform::sys::io::writeAll(fd, text.data(), text.size(), path, &done);
  ownBytes() += done;
  if (landed) {
    // Appended: the descriptor's position is the end of what this write put there.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    *landed = {end >= 0 ? end - static_cast<off_t>(done) : -1, done};
  }
  // Part of a line that reached the file (the disk filled in the middle of it) lacks its
  // end mark: no reader takes it for a line, and the next line begins after it all the same.
  if (err) journalFailed("write", err);
  // A long unit's lines start on their way to the disk as they come, so that the sync
  // before its tables' writes waits only for the last of them.
  static std::size_t unstarted = 0;
  if ((unstarted += done) >= kWriteBackStep) {
    platform::sys::io::startWriteBack(fd);
    unstarted = 0;
  }
}

off_t fileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

// The journal's lines so far reach the disk: called before the table writes they cover.
// letGo: their pages then go from memory on a thread of their own (see letSyncedLinesGo).
void syncJournal(int fd, const std::string& path, bool letGo) {
  const off_t size = letGo ? fileSize(fd) : 0;
  if (const int err = platform::sys::io::syncData(fd, path))
    db::failSync(std::string("sync failed: ") + std::strerror(err), journalFile(), db::osCodeOf(err));
  if (size > 0) platform::sys::releaseSyncedPages(fd, size);
}

// Units this process opened and has not closed (one left open for the undo stays counted).
int& ownOpenUnits() {
  static int n = 0;
  return n;
}

// Appends one line under the append guard; returns the offset it landed at. lockIt: the
// line's first byte is locked (for this open file) before the guard is let go, and so
// before anyone who tests the locks of units under the guard can take the line for a dead
// unit. The offset is learnt after the write: lines of open units are appended without
// the guard.
namespace {

// The header's token: letters only, so that no reader takes it for a unit's offset.
constexpr std::size_t kTokenLen = 16;
std::string freshToken() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(now.tv_sec) ^
           (static_cast<std::uint64_t>(::getpid()) << 40);
  }
  std::string token(kTokenLen, 'a');
  for (std::size_t i = 0; i < kTokenLen; ++i) token[i] = static_cast<char>('a' + ((bits >> (4 * i)) & 0xF));
  return token;
}

// Where the token stands in the journal: after the header's line end and kind.
constexpr std::size_t kTokenAt = 1 + kHeaderKind.size() + 1;

}  // namespace

void headerIfEmpty(int fd, const std::string& path) {
  if (fileSize(fd) != 0) return;
  writeText(fd, framed(std::string(kHeaderKind) + "\t" + freshToken()), path);
}

off_t appendLineInPieces(int fd, const std::function<bool(std::string&)>& next) {
  lockByte(fd, F_WRLCK, kAppendGuard, true);
  std::size_t written = 0;
  try {
    const std::string path = journalFile();
    headerIfEmpty(fd, path);
    std::string piece(kLineHead);
    for (bool more = true; more;) {
      more = next(piece);
      if (!more) piece.append(kLineTail);
      writeText(fd, piece, path);
      written += piece.size();
      piece.clear();
    }
  } catch (...) {
    lockByte(fd, F_UNLCK, kAppendGuard, false);
    throw;
  }
  const off_t at = ::lseek(fd, 0, SEEK_CUR) - static_cast<off_t>(written - kLineHead.size());
  lockByte(fd, F_UNLCK, kAppendGuard, false);
  return at;
}

off_t appendLine(int fd, const std::string& line, bool lockIt) {
  lockByte(fd, F_WRLCK, kAppendGuard, true);
  try {
    headerIfEmpty(fd, journalFile());
    writeText(fd, framed(line), journalFile());
  } catch (...) {
    lockByte(fd, F_UNLCK, kAppendGuard, false);
    throw;
  }
  const off_t at = ::lseek(fd, 0, SEEK_CUR) - static_cast<off_t>(line.size() + kLineTail.size());
  if (lockIt) lockByte(fd, F_WRLCK, at, false);
  lockByte(fd, F_UNLCK, kAppendGuard, false);
  return at;
}

bool turnKind(off_t at, std::string_view was, std::string_view now, bool* written) {
  if (written) *written = false;
  // Another descriptor than the appending one: a write at an offset of a file open for
  // appending lands at its end.
  const std::string path = journalFile();
  int fd = -1;
  if (platform::sys::io::openExisting(path, O_RDWR, fd) != 0) return false;
  ScopeCloser closer{fd};
  // A line known by the offset it had with LF ends stands elsewhere: only a line of the
  // kind where its offset says is turned.
  std::string there(was.size(), '\0');
  std::size_t got = 0;
  if (platform::sys::io::readAllAt(fd, there.data(), there.size(), at, path, got) != 0 || got != there.size() ||
      there != was)
    return false;
  if (platform::sys::io::pwriteAll(fd, now.data(), now.size(), at, path) != 0) return false;
  if (written) *written = true;
  // The header draws a new token: a reader that knew the journal up to some point learns
  // that a line before it was turned, also where the journal has grown since.
  std::string head(kTokenAt, '\0');
  if (platform::sys::io::readAllAt(fd, head.data(), head.size(), 0, path, got) == 0 && got == head.size() &&
      head == std::string(kLineHead).append(kHeaderKind).append("\t")) {
    const std::string token = freshToken();
    (void)platform::sys::io::pwriteAll(fd, token.data(), token.size(), static_cast<off_t>(kTokenAt), path);
  }
  return platform::sys::io::syncData(fd, path) == 0 && closer.close(path) == 0;
}

// Whether the unit whose line starts at id has no living process: its lock can be had.
// Tested under the append guard, which a unit's opening line is locked under.
bool deadUnit(int fd, long id) {
  lockByte(fd, F_WRLCK, kAppendGuard, true);
  const bool dead = lockByte(fd, F_WRLCK, id, false);
  lockByte(fd, F_UNLCK, kAppendGuard, false);
  return dead;
}

// The whole journal as it is now.
std::string readAll(int fd) {
  std::string all;
  if (const int err = platform::sys::io::readWhole(fd, all, journalFile(), platform::sys::io::kWholeFileLimit)) journalReadFailed(err);
  return all;
}

std::uint64_t& linesTakenApart() {
  static std::uint64_t n = 0;
  return n;
}

std::vector<Line> readLines(int fd) {
  std::vector<Line> out;
  const std::string all = readAll(fd);
  std::size_t taken = 0;
  eachLine(all, [&](off_t id, std::string_view line) {
    ++taken;
    if (!joinedLine(line)) [[likely]]
      out.push_back({id, split(std::string(line))});
    else
      asWritten(line, [&](std::string_view l) { out.push_back({id, split(std::string(l))}); });
  });
  linesTakenApart() += taken;
  return out;
}

std::vector<Line> linesSinceLast(int fd, const std::vector<std::string_view>& kinds,
                                 const std::function<bool(const std::vector<std::string>&)>& from) {
  const std::string path = journalFile();
  for (;;) {
    const off_t size = fileSize(fd);
    if (size < 0) journalReadFailed(errno);
    std::string buf;  // the file from `base` to the end read
    off_t base = size;
    std::size_t start = std::string::npos;  // where in buf the line taken begins
    bool shrank = false;
    // Each block twice the last: a journal read back a long way is copied about twice.
    for (off_t block = 1 << 16; base > 0 && start == std::string::npos; block *= 2) {
      const off_t n = std::min(block, base);
      std::string part(static_cast<std::size_t>(n), '\0');
      std::size_t got = 0;
      if (const int err = platform::sys::io::readAllAt(fd, part.data(), part.size(), base - n, path, got))
        journalReadFailed(err);
      if (got != part.size()) {
        shrank = true;  // emptied meanwhile by another workstation: read as it is now
        break;
      }
      base -= n;
      buf.insert(0, part);
      // The lines beginning in the block just read, the last first (one beginning where the
      // block ends was not known to begin a line before). A line begins after a line end,
      // or at the file's start; only a whole line of the present form (with its end mark)
      // is taken, as eachLine takes it.
      for (std::size_t p = static_cast<std::size_t>(n) + 1; p-- > 0;) {
        if (p == 0 ? base != 0 : buf[p - 1] != '\n') continue;
        std::size_t end = 0;
        const std::string_view line = lineAt(buf, p, end);
        if (end == std::string::npos || !endsWithMark(line)) continue;
        const std::string_view kind = line.substr(0, line.find('\t'));
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
        ++linesTakenApart();
        if (from(split(std::string(line.substr(0, line.size() - kLineEnd.size()))))) {
          start = p;
          break;
        }
      }
    }
    if (shrank) continue;
    std::vector<Line> out;
    const off_t at = start == std::string::npos ? 0 : base + static_cast<off_t>(start);
    if (start == std::string::npos) start = 0;  // none: every line
    eachLine(buf.substr(start), [&](off_t id, std::string_view line) { out.push_back({at + id, split(std::string(line))}); });
    linesTakenApart() += out.size();
    return out;
  }
}

void eachLineOf(int fd, const std::function<void(off_t, std::string_view)>& visit) {
  constexpr std::size_t kBlock = 1 << 20;
  const std::string path = journalFile();
  // buf's first len bytes are what was read and not yet handed over; its room stays made
  // (not filled anew for each block of a journal of many megabytes).
  std::string buf;
  std::size_t len = 0;
  std::size_t bufAt = 0;  // the file offset of buf[0]
  LineSorter sorter;
  for (bool more = true; more;) {
    const std::size_t have = len;
    // A block of what the file holds past the bytes read (and one byte more, so that its end
    // is seen by the same read), up to a megabyte: a journal of a few lines, as most are at a
    // task's start, costs no megabyte made and cleared.
    std::size_t block = kBlock;
    if (struct stat st; ::fstat(fd, &st) == 0 && st.st_size >= 0) {
      const auto left = static_cast<std::uint64_t>(st.st_size) - std::min<std::uint64_t>(st.st_size, bufAt + have);
      block = static_cast<std::size_t>(std::clamp<std::uint64_t>(left + 1, 4096, kBlock));
    }
    if (buf.size() < have + block) buf.resize(have + block);
    std::size_t got = 0;
    if (const int err = platform::sys::io::readAllAt(fd, buf.data() + have, block, static_cast<off_t>(bufAt + have),
                                                      path, got))
      journalReadFailed(err);
    len = have + got;
    more = got == block;
    const std::string_view all(buf.data(), len);
    std::size_t pos = 0;
    while (pos < len) {
      const std::size_t end = all.find('\n', pos);
      if (end == std::string_view::npos) break;
      const bool crlf = end > pos && all[end - 1] == '\r';
      sorter.take(bufAt + pos, all.substr(pos, end - pos - (crlf ? 1 : 0)), crlf, visit);
      pos = end + 1;
    }
    // The line not ended yet stays for the next block.
    std::memmove(buf.data(), buf.data() + pos, len - pos);
    len -= pos;
    bufAt += pos;
  }
  sorter.finish(visit);
}

namespace {

// The unit a line of a unit names (its second field); -1 for a line without one.
long unitOfLine(std::string_view line, std::size_t kindSize) {
  if (kindSize >= line.size()) return -1;
  const std::string_view rest = line.substr(kindSize + 1);
  long id = 0;
  std::size_t i = 0;
  bool minus = i < rest.size() && rest[i] == '-';
  if (minus) ++i;
  const std::size_t first = i;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) id = id * 10 + (rest[i] - '0');
  // As atol reads the field: its leading digits (none: 0).
  return i == first ? 0 : minus ? -id : id;
}

// What a unit's opening line says: its task, when and where it was begun, and whom it is for.
void takeOpening(Unit& u, const std::vector<std::string>& f) {
  const auto field = [&](std::size_t i) { return f.size() > i ? f[i] : std::string(); };
  u.task = field(1);
  u.when = field(2);
  u.who = field(3);
  u.forWhom = field(4);
}

}  // namespace

UnitScan scanUnits(int fd, long linesOf, const OtherSumLine& sumsOfOthers) {
  UnitScan out;
  struct stat st;
  const off_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
  eachLineOf(fd, [&](off_t at, std::string_view line) {
    const std::size_t tab = line.find('\t');
    const std::string_view kindText = line.substr(0, tab);
    const Field kind(kindText.data(), kindText.size());  // compared in place with each kind
    if (kind == "UNIT") {
      ++linesTakenApart();
      const auto f = split(std::string(line));
      Unit& u = out.units[static_cast<long>(at)];
      takeOpening(u, f);
      if (static_cast<long>(at) == linesOf && size > at) {
        const auto rest = static_cast<std::size_t>(size - at);
        u.lines.reserve(rest);
        u.at.reserve(rest / 8);
      }
      return;
    }
    if (kind == "NUM") {
      ++linesTakenApart();
      const auto f = split(std::string(line));
      if (f.size() > 2) out.takings[std::strtod(f[2].c_str(), nullptr)] = at;
    }
    // A withdrawn closing line closes nothing, and has nothing to undo.
    if (tab == std::string_view::npos || kind == "RUN" || kind == "END" || kind == kWithdrawnKind) return;
    const long id = unitOfLine(line, kind.size());
    if (sumsOfOthers && id != linesOf && kind == "SUM")
      if (const auto of = out.units.find(linesOf); of != out.units.end()) sumsOfOthers(at, line, of->second);
    auto it = out.units.find(id);
    if (it == out.units.end()) return;
    if (kind == "DONE" || kind == "DROP") {
      it->second.closed = true;
      if (const std::size_t mark = dueMarkIn(line); mark != std::string_view::npos) {
        ++linesTakenApart();
        it->second.dueAt = at + static_cast<off_t>(mark);
        it->second.due = split(std::string(line.substr(mark + kDueMark.size() + 1)));
      }
    } else if (id == linesOf) {
      ++linesTakenApart();
      if (!joinedLine(line)) [[likely]] {
        it->second.lines.push(line);
        it->second.at.push_back(at);
      } else {
        asWritten(line, [&](std::string_view l) {
          it->second.lines.push(l);
          it->second.at.push_back(at);
        });
      }
    }
  });
  return out;
}

std::map<long, Unit> units(const std::vector<Line>& lines) {
  std::map<long, Unit> out;
  for (const auto& l : lines) {
    const std::string& kind = l.f[0];
    if (kind == "UNIT") {
      takeOpening(out[static_cast<long>(l.at)], l.f);
      continue;
    }
    // A withdrawn closing line closes nothing, and has nothing to undo.
    if (kind == "RUN" || kind == "END" || kind == kWithdrawnKind || l.f.size() < 2) continue;
    auto it = out.find(std::atol(l.f[1].c_str()));
    if (it == out.end()) continue;
    if (kind == "DONE" || kind == "DROP") it->second.closed = true;
    else {
      it->second.lines.push(l.f);
      it->second.at.push_back(l.at);
    }
  }
  return out;
}

// Each invoice number the journal has a unit taking, and the offset of its last taking.
// A unit journals its number before the counter moves, under the counter's lock: the
// takings of one number stand in the order they were made.
std::map<double, off_t> lastTakings(const std::vector<Line>& lines) {
  std::map<double, off_t> out;
  for (const auto& l : lines)
    if (l.f[0] == "NUM" && l.f.size() > 2) out[std::strtod(l.f[2].c_str(), nullptr)] = l.at;
  return out;
}

// Whether a unit is open or a charging run unfinished in the journal. Only the kind and the
// unit of each line are looked at: after a long run the journal holds a line for every
// record the run changed.
bool anythingOpen(int fd) {
  bool runOpen = false, owing = false;
  std::set<long> open;
  // The run's closing unit, once done, ends the run even when its end line could not be
  // written.
  long closing = -1;
  eachLineOf(fd, [&](off_t at, std::string_view line) {
    const std::string_view kindText = line.substr(0, line.find('\t'));
    const Field kind(kindText.data(), kindText.size());  // compared in place with each kind
    const auto unitOf = [&] { return std::atol(std::string(line.substr(kind.size() + 1, 20)).c_str()); };
    if (kind == "RUN") runOpen = true;
    else if (kind == "END") runOpen = false;
    else if (kind == "UNIT") open.insert(static_cast<long>(at));
    else if (kind == "FINAL" && kind.size() < line.size()) closing = unitOf();
    else if ((kind == "DONE" || kind == "DROP") && kind.size() < line.size()) {
      const long id = unitOf();
      open.erase(id);
      // A closing line whose work is still due keeps the journal for the undo that does it.
      owing = owing || dueMarkIn(line) != std::string_view::npos;
      if (kind == "DONE" && id == closing) runOpen = false;
    }
  });
  return runOpen || owing || !open.empty();
}

// Empties the journal when no unit is open anywhere and no charging run is unfinished.
// onlyOwn: the size the journal has when nobody but this process wrote to it since a
// moment when nothing was open, and all that this process wrote is closed: then it is
// emptied without reading it (after a long run it holds a line for every record changed).
void compact(int fd, off_t onlyOwn) {
  if (!lockByte(fd, F_WRLCK, kKeepGuard, false)) return;
  // Not waited for under the keep guard: whoever appends now has a unit to open anyway.
  if (!lockByte(fd, F_WRLCK, kAppendGuard, false)) {
    lockByte(fd, F_UNLCK, kKeepGuard, false);
    return;
  }
  struct Unlock {
    int fd;
    ~Unlock() {
      lockByte(fd, F_UNLCK, kAppendGuard, false);
      lockByte(fd, F_UNLCK, kKeepGuard, false);
    }
  } unlock{fd};
  // A journal that cannot be read is never taken for one with nothing open (anythingOpen
  // raises the failed read): it stays as it is.
  if ((onlyOwn >= 0 && fileSize(fd) == onlyOwn) || !anythingOpen(fd))
    (void)platform::sys::io::truncateTo(fd, 0, journalFile());
}

}  // namespace dorvanw::journal
