#include "app/charging/runjournal.h"

#include "app/common/counters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "app/common/counters.h"
#include "app/common/menuhint.h"
#include "app/shell/eventlog.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/winapi.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/oscause.h"
#include "platform/sys/pagerelease.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::charging {

namespace db = platform::db;
using platform::Value;

namespace {

const char* const kMenuEventLog = "Karbantartás / Esemény file lekérdezése";

// Lock bytes far beyond any line: the append guard keeps a line's offset still between the
// moment a unit learns it and its write; the keep guard, held shared by every open unit,
// keeps the journal from being emptied under it.
constexpr off_t kAppendGuard = off_t(1) << 40;
constexpr off_t kKeepGuard = kAppendGuard + 1;

// The fields that hold running sums: undone by the inverse of the change, never from a
// before-image, so that what another workstation added meanwhile stays.
const std::set<std::string> kSumFields{"PASZKI", "PADBKI", "PASZBE", "PADBBE", "EFOSSZ"};

bool lockByte(int fd, short type, off_t at, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
}

std::string journalPath() {
  const auto dir = platform::memvarGet("pub_ut");
  return (dir && dir->isText() ? dir->text() : std::string()) + "terheles.jnl";
}

// The kinds of line the billing tasks write, and which of them name a table (in their
// third field).
const std::set<std::string, std::less<>> kLineKinds{"UNIT",   "RUN",    "END",    "DONE", "DROP", "GONE",
                                                    "RAW",    "BEFORE", "AFTERH", "ADDING", "APPEND", "SUM",
                                                    "NUM",    "LIST",   "FINAL"};
const std::set<std::string, std::less<>> kTableKinds{"RAW", "BEFORE", "AFTERH", "ADDING", "APPEND", "SUM"};

// Closes a descriptor when it goes out of scope.
struct ScopeCloser {
  int fd;
  ~ScopeCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string workstation() {
  std::string who = platform::sys::win::GetComputerNameA() + " " + platform::sys::currentDirectory();
  const auto user = platform::memvarGet("pub_userid");
  if (user && user->isText() && !platform::ALLTRIM(user->text()).empty())
    who += " (" + platform::ALLTRIM(user->text()) + ")";
  return who;
}

namespace {

int openJournal(bool create) {
  return ::open(journalPath().c_str(), O_RDWR | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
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

// Whether one of the eight bytes of w is a tab, a line feed or a backslash.
bool anyToEscape(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  auto zeroByte = [&](std::uint64_t x) { return (x - ones) & ~x & highs; };
  return (zeroByte(w ^ ones * '\t') | zeroByte(w ^ ones * '\n') | zeroByte(w ^ ones * '\\')) != 0;
}

// Whether one of the sixteen bytes at p is a tab, a line feed or a backslash.
bool anyToEscape16(const char* p) {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  Bytes v;
  std::memcpy(&v, p, 16);
  const auto hit = (v == '\t') | (v == '\n') | (v == '\\');
  std::uint64_t w[2];
  std::memcpy(w, &hit, 16);
  return (w[0] | w[1]) != 0;
}

// s escaped into out, which has room for twice its bytes; returns the end of what was written.
char* escapeTo(char* out, std::string_view s) {
  // Sixteen bytes, then eight, are looked at a time and go in whole while none of them is to
  // be escaped: a record's bytes rarely hold anything that is.
  const char* p = s.data();
  const char* const end = p + s.size();
  for (;;) {
    while (end - p >= 16 && !anyToEscape16(p)) {
      std::memcpy(out, p, 16);
      out += 16;
      p += 16;
    }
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

// Lines of this process that a failed write left cut off, by where they begin, with all the
// bytes that reached the file: not read as lines. Only a line of just those bytes is the cut
// one: a whole line begun there later (the journal emptied, or another journal file, as a
// data directory restored or another one) reads as the line it is, though it begins alike.
std::map<off_t, std::string>& cutLines() {
  static std::map<off_t, std::string> at;
  return at;
}

// A write or sync of the journal that failed, as the table engine reports its own: the
// task's unit cannot go on, since a change without its line could not be undone.
[[noreturn]] void journalFailed(const char* what, int err) {
  db::fail(db::dbgen::Write, std::string(what) + " failed: " + std::strerror(err), journalPath(), db::osCodeOf(err));
}

// Lines written after which their write-back starts without waiting.
constexpr std::size_t kWriteBackStep = 256 * 1024;

// Writes text at the journal's end. The file is opened for appending, so one write lands
// whole at the end whatever other processes append meanwhile. A write that fails (a full
// disk, an I/O error) stops the caller before the change the text covers.
// path: the journal's, known to the caller (a unit asks the data directory once).
void writeText(int fd, const std::string& text, const std::string& path) {
  std::size_t done = 0;
  const int err = platform::sys::io::writeAll(fd, text.data(), text.size(), path, &done);
  ownBytes() += done;
  if (err == 0) {
    // A long unit's lines start on their way to the disk as they come, so that the sync
    // before its tables' writes waits only for the last of them.
    static std::size_t unstarted = 0;
    if ((unstarted += done) >= kWriteBackStep) {
      platform::sys::io::startWriteBack(fd);
      unstarted = 0;
    }
    return;
  }
  // Part of a line reached the file (the disk filled in the middle of it): its beginning is
  // known to be no line of this process's units. Of several lines written at once those
  // before it are whole, and a leading line end only ends a cut line before them.
  const std::size_t from = done > 0 ? text.rfind('\n', done - 1) + 1 : 0;  // npos + 1 == 0
  const std::string cut = text.substr(from, done - from);
  if (!cut.empty()) {
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end >= 0) cutLines()[end - static_cast<off_t>(cut.size())] = cut;
  }
  journalFailed("write", err);
}

off_t fileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

// The journal's lines so far reach the disk: called before the table writes they cover.
// letGo: their pages then go from memory on a thread of their own (see letSyncedLinesGo).
void syncJournal(int fd, const std::string& path, bool letGo = false) {
  const off_t size = letGo ? fileSize(fd) : 0;
  if (const int err = platform::sys::io::syncData(fd, path)) journalFailed("sync", err);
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
off_t appendLine(int fd, const std::string& line, bool lockIt) {
  lockByte(fd, F_WRLCK, kAppendGuard, true);
  // A line a failed write cut off is ended first, so that this one is read as a line.
  char last = '\n';
  const off_t size = fileSize(fd);
  if (size > 0 && ::pread(fd, &last, 1, size - 1) != 1) last = '\n';
  const std::string text = (last == '\n' ? "" : "\n") + line + "\n";
  try {
    writeText(fd, text, journalPath());
  } catch (...) {
    lockByte(fd, F_UNLCK, kAppendGuard, false);
    throw;
  }
  const off_t at = ::lseek(fd, 0, SEEK_CUR) - static_cast<off_t>(line.size() + 1);
  if (lockIt) lockByte(fd, F_WRLCK, at, false);
  lockByte(fd, F_UNLCK, kAppendGuard, false);
  return at;
}

// Whether the unit whose line starts at id has no living process: its lock can be had.
// Tested under the append guard, which a unit's opening line is locked under.
bool deadUnit(int fd, long id) {
  lockByte(fd, F_WRLCK, kAppendGuard, true);
  const bool dead = lockByte(fd, F_WRLCK, id, false);
  lockByte(fd, F_UNLCK, kAppendGuard, false);
  return dead;
}

struct Line {
  off_t at = 0;
  std::vector<std::string> f;
};

// The whole journal as it is now.
std::string readAll(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size == 0) return {};
  std::string all(static_cast<std::size_t>(st.st_size), '\0');
  const ssize_t got = ::pread(fd, all.data(), all.size(), 0);
  all.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return all;
}

// Calls visit(offset in the file, id, the line without its end) for each whole line of
// the journal's text (a line cut off by a kill is no line). A line is known by its offset;
// a journal whose lines were given CR LF ends by another tool keeps them read as the
// lines they are, each known by the offset it had with LF ends, which the lines naming it
// hold (the lines appended since by the program have their own offsets).
template <class Visit>
void eachLine(const std::string& all, Visit visit) {
  std::size_t pos = 0, crs = 0;
  while (pos < all.size()) {
    const std::size_t end = all.find('\n', pos);
    if (end == std::string::npos) break;
    const bool crlf = end > pos && all[end - 1] == '\r';
    const std::string_view line(all.data() + pos, end - pos - (crlf ? 1 : 0));
    visit(static_cast<off_t>(pos), static_cast<off_t>(pos - (crlf ? crs : 0)), line);
    crs += crlf ? 1 : 0;
    pos = end + 1;
  }
}

// Whether the line at offset at is one of this process's that a failed write cut off.
bool ownCutLine(off_t at, std::string_view line) {
  const auto cut = cutLines().find(at);
  return cut != cutLines().end() && line == cut->second;
}

std::vector<Line> readLines(int fd) {
  std::vector<Line> out;
  const std::string all = readAll(fd);
  eachLine(all, [&](off_t at, off_t id, std::string_view line) {
    if (!ownCutLine(at, line)) out.push_back({id, split(std::string(line))});
  });
  return out;
}

// The units of the journal by their id (the offset of their opening line): the task, when
// and where it was started, its lines. A unit whose opening line was turned into "GONE"
// was undone when no closing line could be written after it: it is no unit any more.
struct Unit {
  std::string task, when, who;
  std::vector<std::vector<std::string>> lines;
  std::vector<off_t> at;  // the offset of each of lines
  bool closed = false;
};

std::map<long, Unit> units(const std::vector<Line>& lines) {
  std::map<long, Unit> out;
  for (const auto& l : lines) {
    const std::string& kind = l.f[0];
    if (kind == "UNIT") {
      Unit& u = out[static_cast<long>(l.at)];
      u.task = l.f.size() > 1 ? l.f[1] : std::string();
      u.when = l.f.size() > 2 ? l.f[2] : std::string();
      u.who = l.f.size() > 3 ? l.f[3] : std::string();
      continue;
    }
    if (kind == "RUN" || kind == "END" || l.f.size() < 2) continue;
    auto it = out.find(std::atol(l.f[1].c_str()));
    if (it == out.end()) continue;
    if (kind == "DONE" || kind == "DROP") it->second.closed = true;
    else {
      it->second.lines.push_back(l.f);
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
  const std::string all = readAll(fd);
  bool runOpen = false;
  std::set<long> open;
  // The run's closing unit, once done, ends the run even when its end line could not be
  // written.
  long closing = -1;
  eachLine(all, [&](off_t pos, off_t at, std::string_view line) {
    if (ownCutLine(pos, line)) return;  // read as no line by the undo either
    const std::string_view kind = line.substr(0, line.find('\t'));
    const auto unitOf = [&] { return std::atol(std::string(line.substr(kind.size() + 1, 20)).c_str()); };
    if (kind == "RUN") runOpen = true;
    else if (kind == "END") runOpen = false;
    else if (kind == "UNIT") open.insert(static_cast<long>(at));
    else if (kind == "FINAL" && kind.size() < line.size()) closing = unitOf();
    else if ((kind == "DONE" || kind == "DROP") && kind.size() < line.size()) {
      const long id = unitOf();
      open.erase(id);
      if (kind == "DONE" && id == closing) runOpen = false;
    }
  });
  return runOpen || !open.empty();
}

// Empties the journal when no unit is open anywhere and no charging run is unfinished.
// onlyOwn: the size the journal has when nobody but this process wrote to it since a
// moment when nothing was open, and all that this process wrote is closed: then it is
// emptied without reading it (after a long run it holds a line for every record changed).
void compact(int fd, off_t onlyOwn = -1) {
  if (!lockByte(fd, F_WRLCK, kKeepGuard, false)) return;
  lockByte(fd, F_WRLCK, kAppendGuard, true);
  if (((onlyOwn >= 0 && fileSize(fd) == onlyOwn) || !anythingOpen(fd)) && platform::sys::io::truncateTo(fd, 0, journalPath()) == 0)
    cutLines().clear();
  lockByte(fd, F_UNLCK, kAppendGuard, false);
  lockByte(fd, F_UNLCK, kKeepGuard, false);
}

// The lower-case table name of the selected area's file (named again only for another
// opened table: the run asks for every record it appends).
std::string tableOfArea() {
  const auto* area = db::Workspace::current().area(db::SELECT());
  if (!area) return db::ALIAS();
  static std::uint64_t stamp = 0;
  static std::string name;
  if (stamp != area->stamp() || stamp == 0) {
    name = platform::LOWER(std::filesystem::path(area->path()).stem().string());
    stamp = area->stamp();
  }
  return name;
}

// The work areas of the undo: a table the process has open is used where it is, any other
// is opened for the undo and closed afterwards.
class UndoAreas {
 public:
  ~UndoAreas() {
    for (int n : opened_) {
      db::DBSELECTAREA(n);
      // A close whose write fails leaves the unit open for the next undo.
      try {
        db::DBCLOSEAREA();
      } catch (const platform::RuntimeError&) {
      }
    }
  }
  bool select(const std::string& table) {
    for (int n : db::Workspace::current().usedAreas()) {
      const auto* area = db::Workspace::current().area(n);
      if (area && platform::LOWER(std::filesystem::path(area->path()).stem().string()) == table) {
        db::DBSELECTAREA(n);
        return true;
      }
    }
    // Alone with the table, the undo can cut back what a unit appended; while another
    // workstation has it open, the table is shared and those records are only deleted.
    const std::string alias = std::string("J") + platform::UPPER(platform::LEFT(table, 9));
    if (!kerno::NYIT_ALONE(table, alias) && !kerno::NYIT(Value(0), table, false, alias)) return false;
    opened_.push_back(db::SELECT());
    return true;
  }

 private:
  std::vector<int> opened_;
};

// Takes back the current record of the selected area, which the unit appended: cut off
// when it is the table's last record and the undo has the table alone, as if it had never
// been appended; otherwise (another workstation appended after it, or has the table open)
// marked deleted. The caller holds the record's lock.
void removeAppended() {
  auto& area = db::Workspace::current().currentArea();
  if (area.shared() || db::RECNO() != db::LASTREC() || !area.truncateFrom(db::RECNO())) db::DBDELETE();
}

// Cuts off what an append of the unit left past the table's count (killed after its record
// reached the file but before the count did): blank records, or the one whose bytes the
// unit journalled. Only where the undo has the table alone; another workstation's record
// standing there is left for the user (it is told as damage).
void cutOwnPastCount(std::string_view image = {}) {
  auto& area = db::Workspace::current().currentArea();
  area.cutPastCount([&](std::string_view record) {
    if (record.empty() || (record[0] != ' ' && record[0] != '*')) return false;
    const std::string_view fields = record.substr(1);
    return (!image.empty() && fields == image) || fields.find_first_not_of(' ') == std::string_view::npos;
  });
}

void lockRecord(long recno) {
  db::DBGOTO(recno);
  kerno::REC_LOCK();
}

void release() {
  db::DBCOMMIT();
  db::DBUNLOCK();
}

// The selected area's fields as the record holds them, one after the other.
std::string_view recordBytes() { return db::Workspace::current().currentArea().fieldsBytes(); }

// Calls visit(field position, its bytes in the image) for each field of the selected area
// but the running sums, which their own lines undo; false when the image has another length.
template <class Visit>
bool eachFieldApartFromSums(std::string_view image, Visit visit) {
  const auto& area = db::Workspace::current().currentArea();
  if (image.size() != area.fieldsBytes().size()) return false;
  std::size_t at = 0;
  for (int i = 1; i <= area.fieldCount(); ++i) {
    const std::size_t len = area.fieldBytes(i).size();
    if (!kSumFields.count(area.fieldName(i)) && !visit(i, image.substr(at, len))) return false;
    at += len;
  }
  return true;
}

// The stretches of a record's field bytes that are no running sum.
using Stretches = std::vector<std::pair<std::size_t, std::size_t>>;
Stretches apartFromSums(const db::WorkArea& area) {
  Stretches out;
  std::size_t at = 0;
  for (int i = 1; i <= area.fieldCount(); ++i) {
    const std::size_t len = area.fieldBytes(i).size();
    if (!kSumFields.count(area.fieldName(i))) {
      if (!out.empty() && out.back().first + out.back().second == at) out.back().second += len;
      else out.emplace_back(at, len);
    }
    at += len;
  }
  return out;
}

// A hash (FNV-1a, in hex) of the stretches of a record's field bytes, written as sixteen
// digits at out; returns their end.
char* hashTo(char* out, std::string_view bytes, const Stretches& stretches) {
  std::uint64_t h = 14695981039346656037ULL;
  constexpr std::uint64_t prime = 1099511628211ULL;
  for (const auto& [at, len] : stretches) {
    const std::size_t end = std::min(at + len, bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = at;
    // Four bytes a round: the same hash, with a quarter of the loop's own steps.
    for (; i + 4 <= end; i += 4) {
      h = (h ^ p[i]) * prime;
      h = (h ^ p[i + 1]) * prime;
      h = (h ^ p[i + 2]) * prime;
      h = (h ^ p[i + 3]) * prime;
    }
    for (; i < end; ++i) h = (h ^ p[i]) * prime;
  }
  // Lower-case hex digits, two a step, written out by hand: a formatted print of them took
  // more than the hash itself.
  static constexpr char kPairs[] =
      "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
      "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f"
      "404142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f"
      "606162636465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f"
      "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f"
      "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf"
      "c0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdddedf"
      "e0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
  for (int i = 14; i >= 0; i -= 2, h >>= 8) std::memcpy(out + i, kPairs + 2 * (h & 0xff), 2);
  return out + 16;
}

std::string hashOf(std::string_view bytes, const Stretches& stretches) {
  std::string text(16, '0');
  hashTo(text.data(), bytes, stretches);
  return text;
}

// n in decimal digits, written into digits.
std::string_view numberText(char (&digits)[24], std::int64_t n) {
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  return std::string_view(digits, static_cast<std::size_t>(end - digits));
}

// The shortest text that reads back as the very same number, written into buf.
std::string_view exactNumberText(char (&buf)[40], double v) {
  return std::string_view(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

void appendNumber(std::string& out, long n) {
  char digits[24];
  out.append(numberText(digits, n));
}

// Whether the selected record's fields hold the bytes of an image, the running sums apart.
bool sameApartFromSums(std::string_view image) {
  const auto& area = db::Workspace::current().currentArea();
  return eachFieldApartFromSums(image, [&](int i, std::string_view was) { return area.fieldBytes(i) == was; });
}

bool blankRecord() {
  for (int i = 1; i <= db::FCOUNT(); ++i)
    if (!platform::isEmptyValue(db::FIELDGET(i))) return false;
  return true;
}

// Gives the number back to the counter when it is still the last taken; when a later one
// was taken, the number is missing from the invoices, and it is added to missed. A counter
// below it has the number back already (the move never reached the file, or an undo that
// could not close the unit gave it back). takenAgain: a later unit took the same number
// (this one's move never reached the counter, or was given back): it is that unit's.
void giveNumberBack(UndoAreas& areas, double taken, bool takenAgain, std::vector<double>& missed) {
  if (takenAgain || !areas.select("paramet")) return;
  db::DBGOTOP();
  kerno::REC_LOCK();
  const double counter = db::fieldGetByName("CUTSZLA").numOr(0);
  if (counter == taken) db::fieldPutByName("CUTSZLA", Value(taken - 1));
  release();
  if (counter > taken) missed.push_back(taken);
}

// The event-log text of a number missing from the invoices.
std::string missedEvent(double n) { return "Kimaradt számlaszám (" + platform::STR(n, 10) + ")"; }

void undoLines(const Unit& u, const std::map<double, off_t>& takings, std::vector<double>& missed);

// The units the last undo took back: their task, when and where they were started.
struct UndoneUnit {
  std::string task, when, who;
  std::vector<double> missed;  // the numbers it took that are missing from the invoices
};
std::vector<UndoneUnit>& lastUndone() {
  static std::vector<UndoneUnit> units;
  return units;
}

// The menu item a task of the journal is started from, as the user knows it.
std::string taskCaption(const std::string& task) {
  static const std::map<std::string, std::string> captions{
      {"terheles", "Terhelés véglegesítése"},       {"kiadas", "Számlák nyomtatása"},
      {"sztorno", "Sztornó számla"},                {"visszafiz", "Helyesbítő számla"},
      {"befizet", "Befizetések rögzítése"},         {"bank", "Visszaigazolt terhelések beépítése"},
      {"visszaig", "Banki visszaigazolás átvétele"}};
  const auto it = captions.find(task);
  return it != captions.end() ? it->second : task;
}

// "yyyymmdd hh:mm" of a journal line as the program shows a day and a time.
std::string shownWhen(const std::string& when) {
  return platform::DTOC(platform::STOD(when.substr(0, 8))) + (when.size() > 8 ? when.substr(8) : std::string());
}

// The moment and the workstation of a line written now.
std::string nowAndHere() {
  return platform::DTOS(platform::DATE()) + " " + platform::LEFT(platform::TIME(), 5) + "\t" + escape(workstation());
}

// The notes for the workstations whose task another one undid, in the journal's folder: a
// line for each (the workstation it is for, the task, when it was started, who undid it
// when, the numbers missing since), told and taken out at that workstation's next start.
std::string undoneNotesPath() { return journalFolder() + "visszavont.txt"; }

// The lines of the notes file, read and rewritten under its lock by change (which gets the
// lines and keeps those to stay). A note that cannot be written loses only the note.
void withUndoneNotes(const std::function<void(std::vector<std::string>&)>& change) {
  const std::string path = undoneNotesPath();
  int fd;
  if (platform::sys::io::createFile(path, O_RDWR | O_CREAT, 0644, fd) != 0) return;
  ScopeCloser closer{fd};
  struct flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) return;
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()))) > 0;) text.append(buf, n);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line a killed write cut off
    lines.push_back(text.substr(at, end - at));
  }
  const std::size_t before = lines.size();
  change(lines);
  std::string out;
  for (const auto& l : lines) out.append(l).append("\n");
  if (lines.size() >= before) {
    // Only added: appended after what stands there, which stays whole whatever happens.
    const std::size_t kept = [&] {
      std::size_t n = 0;
      for (std::size_t i = 0; i < before; ++i) n += lines[i].size() + 1;
      return n;
    }();
    if (platform::sys::io::truncateTo(fd, static_cast<off_t>(kept), path) == 0)
      (void)platform::sys::io::pwriteAll(fd, out.data() + kept, out.size() - kept, static_cast<off_t>(kept), path);
  } else if (platform::sys::io::pwriteAll(fd, out.data(), out.size(), 0, path) == 0) {
    (void)platform::sys::io::truncateTo(fd, static_cast<off_t>(out.size()), path);
  }
  (void)platform::sys::io::syncData(fd, path);
}

// Turns the opening line of a unit into "GONE" where it stands: a unit undone on a disk
// that has no room for its closing line is then no unit any more. False when even that
// could not be written.
bool markGone(long id) {
  const std::string& path = journalPath();
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ScopeCloser closer{fd};
  // A line known by the offset it had with LF ends stands elsewhere: only an opening line
  // where its id says is turned.
  char was[4];
  if (::pread(fd, was, 4, id) != 4 || std::string_view(was, 4) != "UNIT") return false;
  return platform::sys::io::pwriteAll(fd, "GONE", 4, id, path) == 0 && platform::sys::io::syncData(fd, path) == 0;
}

// Closes a unit the undo has taken back, saying who did it and when.
void closeUndone(int fd, long id) {
  try {
    appendLine(fd, "DROP\t" + std::to_string(id) + "\t" + nowAndHere(), false);
  } catch (const platform::RuntimeError&) {
    if (!markGone(id)) throw;
  }
}

// Undoes the lines of one unit, the last first; the numbers it took that are missing from
// the invoices now. Their events are logged once the tables of the undo are closed: one
// it has alone may be the event log.
std::vector<double> undoUnit(const Unit& u, const std::map<double, off_t>& takings) {
  const shell::SelectedAreaGuard back;
  std::vector<double> missed;
  undoLines(u, takings, missed);
  for (double n : missed) shell::ESEMIR(missedEvent(n));
  return missed;
}

void undoLines(const Unit& u, const std::map<double, off_t>& takings, std::vector<double>& missed) {
  UndoAreas areas;
  // The records as the unit left them (deletion flag and bytes), by table and number.
  struct After {
    std::string deleted, image;
    bool hashed = false;  // image is the hash of the bytes (hashOf)
  };
  std::map<std::pair<std::string, long>, After> afterOf;
  for (std::size_t i = u.lines.size(); i-- > 0;) {
    const auto& f = u.lines[i];
    const std::string& kind = f[0];
    if ((kind == "AFTER" || kind == "AFTERH") && f.size() > 5) {
      afterOf[{f[2], std::atol(f[3].c_str())}] = {f[4], f[5], kind == "AFTERH"};
      continue;
    }
    if (kind == "NUM" && f.size() > 2) {
      const double n = std::strtod(f[2].c_str(), nullptr);
      const auto last = takings.find(n);
      giveNumberBack(areas, n, last != takings.end() && last->second > u.at[i], missed);
    } else if (kind == "SUM" && f.size() > 6 && areas.select(f[2])) {
      // Still the value before the change: the change was never written.
      lockRecord(std::atol(f[3].c_str()));
      const double now = db::fieldGetByName(f[4]).numOr(0);
      if (now != std::strtod(f[6].c_str(), nullptr))
        db::fieldPutByName(f[4], Value(now - std::strtod(f[5].c_str(), nullptr)));
      release();
    } else if (kind == "APPEND" && f.size() > 4 && areas.select(f[2])) {
      // Appended under the table's file lock, where the number stays this process's own
      // only until the unlock writes the record: a process killed before that leaves the
      // number free, and another workstation may have appended under it since. Only the
      // record as the unit wrote it (or a blank one nobody filled) is the unit's.
      const long r = std::atol(f[3].c_str());
      if (r > db::LASTREC()) {
        cutOwnPastCount(f[4]);
        continue;
      }
      lockRecord(r);
      if (recordBytes() == f[4] || blankRecord()) removeAppended();
      release();
    } else if (kind == "APPEND" && f.size() > 3 && areas.select(f[2])) {
      if (std::atol(f[3].c_str()) > db::LASTREC()) {
        cutOwnPastCount();
        continue;
      }
      lockRecord(std::atol(f[3].c_str()));
      removeAppended();
      release();
    } else if (kind == "ADDING" && f.size() > 3 && areas.select(f[2])) {
      // An append whose record number never reached the journal: the blank records after
      // the count of that moment that nobody holds are the unit's, and the deleted ones
      // (a record whose line could not be written is deleted before it reaches the file).
      const bool known = i + 1 < u.lines.size() && u.lines[i + 1][0] == "APPEND" && u.lines[i + 1][2] == f[2];
      if (known) continue;
      for (long r = db::LASTREC(); r > std::atol(f[3].c_str()); --r) {
        db::DBGOTO(r);
        if ((!db::DELETED() && !blankRecord()) || !db::DBRLOCK(r)) continue;
        removeAppended();
        db::DBCOMMIT();
        db::DBRUNLOCK(r);
      }
      cutOwnPastCount();
    } else if (kind == "RAW" && f.size() > 5 && areas.select(f[2])) {
      const long r = std::atol(f[3].c_str());
      lockRecord(r);
      // A record no longer as the unit left it was changed by another workstation after
      // the break (the unit's own change may never have reached the file): that stays.
      if (const auto a = afterOf.find({f[2], r}); a != afterOf.end()) {
        const auto& now = db::Workspace::current().currentArea();
        const bool same = a->second.hashed ? hashOf(now.fieldsBytes(), apartFromSums(now)) == a->second.image
                                           : sameApartFromSums(a->second.image);
        const bool asLeft = a->second.deleted == (db::DELETED() ? "1" : "0") && same;
        afterOf.erase(a);
        if (!asLeft) {
          release();
          continue;
        }
      }
      auto& area = db::Workspace::current().currentArea();
      eachFieldApartFromSums(f[5], [&](int k, std::string_view was) {
        area.fieldPutBytes(k, was);
        return true;
      });
      if (f[4] == "1") db::DBDELETE();
      else db::DBRECALL();
      release();
    } else if (kind == "BEFORE" && f.size() > 4 && areas.select(f[2])) {
      lockRecord(std::atol(f[3].c_str()));
      for (std::size_t k = 5; k + 1 < f.size(); k += 2)
        if (!kSumFields.count(f[k])) db::fieldPutByName(f[k], decode(f[k + 1]));
      if (f[4] == "1") db::DBDELETE();
      else db::DBRECALL();
      release();
    }
  }
}

std::string& currentKind() {
  static std::string kind;
  return kind;
}

}  // namespace

std::string exactNumber(double v) {
  char buf[40];
  return std::string(exactNumberText(buf, v));
}

// ---------------------------------------------------------------- one unit

std::function<void()>& JournalUnit::onWrite() {
  static std::function<void()> hook;
  return hook;
}

const std::string& JournalUnit::writeKind() { return currentKind(); }

namespace {

// The gathering units of this process: a table open alone keeps their changes in the
// process or writes them to its file without a sync of its own, and syncs their lines
// first (beforeOwnWriteHook), so that such a table costs no sync per record.
std::vector<JournalUnit*>& gatheringUnits() {
  static std::vector<JournalUnit*> units;
  return units;
}

void syncGatheringUnits(const db::WorkArea& area) {
  for (JournalUnit* u : gatheringUnits()) u->flushBefore(area);
}

void stopGathering(JournalUnit* unit) {
  auto& units = gatheringUnits();
  units.erase(std::remove(units.begin(), units.end(), unit), units.end());
  if (units.empty()) db::beforeOwnWriteHook = nullptr;
}

// Whether the area's change, once stored, waits in this process or reaches the file only
// after the gathered lines are synced: a table under a kept file lock, or one open alone.
bool writtenAfterLines(const db::WorkArea* area, bool gather) {
  return area && area->used() && (area->fileLockKept() || (gather && !area->shared()));
}

}  // namespace

JournalUnit::~JournalUnit() {
  // A unit left without done() stays open, and unlocked once its file closes: the next
  // billing task undoes it. Lines still gathered cover no write yet.
  stopGathering(this);
  if (fd_ >= 0) ::close(fd_);
}

void JournalUnit::step(const char* kind) {
  // Only a hook asks which step it is called at.
  if (!onWrite()) return;
  currentKind() = kind;
  onWrite()();
}

void JournalUnit::gather() {
  gather_ = true;
  auto& units = gatheringUnits();
  if (std::find(units.begin(), units.end(), this) == units.end()) units.push_back(this);
  db::beforeOwnWriteHook = syncGatheringUnits;
}

void JournalUnit::begin(const std::string& task) {
  if (fd_ < 0 || !gather_) {
    if (fd_ >= 0) ::close(fd_);
    path_ = journalPath();
    fd_ = openJournal(true);
    // Without its journal a unit's writes could not be undone: none is made.
    if (fd_ < 0) journalFailed("open", errno);
    // Held while the file is open: nobody empties the journal under an open unit.
    lockByte(fd_, F_RDLCK, kKeepGuard, true);
  }
  // When and where the task was started, for the user who finds it broken off.
  // A long task's units are all started where the task was.
  if (!gather_ || where_.empty()) where_ = escape(workstation());
  const std::string line = "UNIT\t" + escape(task) + "\t" + platform::DTOS(platform::DATE()) + " " +
                           platform::LEFT(platform::TIME(), 5) + "\t" + where_;
  id_ = static_cast<long>(appendLine(fd_, line, true));
  idText_ = std::to_string(id_);
  open_ = true;
  unsynced_ = true;
  ++ownOpenUnits();
}

std::string* JournalUnit::startLine(std::string_view kind) {
  if (fd_ < 0 || !open_) return nullptr;
  // A gathering unit keeps its lines until a write they cover (writeLines); a unit of its
  // own writes its table at once after each line.
  std::string& out = gather_ ? pending_ : direct_;
  if (!gather_) out.clear();
  (out.append(kind) += '\t').append(idText_);
  return &out;
}

char* JournalUnit::startRecordLine(RecordLine kind, TableNames& t, long recno, std::size_t room) {
  if (fd_ < 0 || !open_) return nullptr;
  std::string& out = gather_ ? pending_ : direct_;
  if (!gather_) out.clear();
  if (t.headsOf != id_) {
    static const char* const kKinds[kRecordLines] = {"RAW", "AFTERH", "ADDING", "APPEND", "SUM"};
    for (int k = 0; k < kRecordLines; ++k) {
      std::string& head = t.heads[k];
      head.assign(kKinds[k]).append(1, '\t').append(idText_).append(1, '\t').append(t.table).append(1, '\t');
    }
    t.headsOf = id_;
  }
  // Lines for every record the run changes: put together in room made once for the whole
  // line (its end included).
  char digits[24];
  const std::string_view number = numberText(digits, recno);
  const std::string& head = t.heads[kind];
  const std::size_t at = out.size(), size = head.size() + number.size() + room;
  if (out.capacity() < at + size + 1) out.reserve(std::max(2 * out.capacity(), at + size + 1));
  out.resize(at + size);
  char* p = out.data() + at;
  std::memcpy(p, head.data(), head.size());
  std::memcpy(p + head.size(), number.data(), number.size());
  return p + head.size() + number.size();
}

void JournalUnit::endRecordLine(const char* end) {
  std::string& out = gather_ ? pending_ : direct_;
  out.resize(static_cast<std::size_t>(end - out.data()));
  endLine();
}

void JournalUnit::endLine() {
  std::string& out = gather_ ? pending_ : direct_;
  out += '\n';
  if (gather_) return;
  writeText(fd_, out, path_);
  unsynced_ = true;
  flush();
}

void JournalUnit::add(const std::string& kind, const std::string& rest) {
  std::string* out = startLine(kind);
  if (!out) return;
  if (!rest.empty()) out->append("\t").append(rest);
  endLine();
}

void JournalUnit::writeLines() {
  // After a failed write the changes the lost lines cover must never reach a table: no
  // later sync lets the task's tables go as if the lines were out.
  if (lost_) journalFailed("write", EIO);
  if (fd_ < 0 || pending_.empty()) return;
  try {
    writeText(fd_, pending_, path_);
  } catch (...) {
    lost_ = true;
    throw;
  }
  pending_.clear();
  unsynced_ = true;
}

void JournalUnit::flushBefore(const db::WorkArea& area) {
  // Only a table the unit journalled a change of: a scratch table (a list's, say) is none
  // of its business. A shared table lets go of what it kept back under its file lock: the
  // lines are in the file first (the task syncs them before it lets its tables go).
  for (const auto& t : tables_)
    if (t.stamp == area.stamp()) return area.shared() ? writeLines() : flush();
}

void JournalUnit::flush() {
  writeLines();
  if (fd_ < 0 || !unsynced_) return;
  syncJournal(fd_, path_, letGo_);
  unsynced_ = false;
}

void JournalUnit::close() {
  stopGathering(this);
  open_ = false;
  if (fd_ < 0) return;
  ScopeCloser closer{fd_};
  struct Forget {
    int& fd;
    ~Forget() { fd = -1; }
  } forget{fd_};
  writeLines();
  if (unsynced_) syncJournal(fd_, path_, letGo_);
  unsynced_ = false;
}

void JournalUnit::abandon() {
  stopGathering(this);
  // Changes whose lines never reached the file are dropped where this process keeps them
  // back (the areas of the tables the unit journalled), so that the close that follows
  // writes none of them; the lines that did reach it undo what reached the tables.
  if (lost_ || !pending_.empty()) {
    for (int n : db::Workspace::current().usedAreas()) {
      db::WorkArea& area = db::Workspace::current().areaAt(n);
      for (const auto& t : tables_)
        if (t.stamp == area.stamp()) {
          area.forgetKept();
          break;
        }
    }
  }
  pending_.clear();
  lost_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unsynced_ = false;
  if (open_) --ownOpenUnits();
  open_ = false;
  imageDue_ = false;
}

JournalUnit::TableNames& JournalUnit::namesOf(const db::WorkArea& area) {
  // A task takes the before-image of every record it changes, in a few tables in turn:
  // the table's name and its field names are escaped once per opened table.
  if (last_ < tables_.size() && tables_[last_].stamp == area.stamp()) return tables_[last_];
  for (last_ = 0; last_ < tables_.size(); ++last_)
    if (tables_[last_].stamp == area.stamp()) return tables_[last_];
  if (tables_.size() >= 32) {
    // Tables opened and closed again. Their lines go to the disk first: flushBefore knows
    // the tables by this list.
    flush();
    tables_.clear();
  }
  last_ = tables_.size();
  TableNames& t = tables_.emplace_back();
  t.stamp = area.stamp();
  escapeInto(t.table, tableOfArea());
  for (const auto& f : area.structure()) {
    escapeInto(t.names.emplace_back(), f.name);
    if (f.type == 'M') t.rawImage = false;
  }
  t.stretches = apartFromSums(area);
  return t;
}

namespace {

// The selected work area when a table is open in it.
const db::WorkArea* usedSelected() {
  const auto* area = db::Workspace::current().area(db::SELECT());
  return area && area->used() ? area : nullptr;
}

}  // namespace

std::string JournalUnit::selectedTable() {
  const auto* area = db::Workspace::current().area(db::SELECT());
  return area && area->used() ? namesOf(*area).table : escape(tableOfArea());
}

void JournalUnit::before() {
  step("before");
  auto* area = db::Workspace::current().area(db::SELECT());
  if (!area) return;
  TableNames& t = namesOf(*area);
  if (t.rawImage) {
    // The fields' bytes as they stand, put back as they were: no text to decode and no
    // number to print. A memo field's bytes only point into the memo file, so a table
    // with memos keeps the image by values.
    const std::string_view image = area->fieldsBytes();
    if (char* p = startRecordLine(kRaw, t, area->recNo(), 3 + 2 * image.size())) {
      *p++ = '\t';
      *p++ = area->deleted() ? '1' : '0';
      *p++ = '\t';
      endRecordLine(escapeTo(p, image));
    }
    return;
  }
  std::string line = t.table;
  line.append("\t").append(std::to_string(area->recNo())).append(area->deleted() ? "\t1" : "\t0");
  for (std::size_t i = 0; i < t.names.size(); ++i) {
    line.append("\t").append(t.names[i]).append("\t");
    const Value v = area->fieldGet(static_cast<int>(i + 1));
    if (v.isText()) escapeInto(line.append("C"), v.text());
    else line.append(encode(v));
  }
  add("BEFORE", line);
}

void JournalUnit::after(bool deleting) {
  step("after");
  auto* area = db::Workspace::current().area(db::SELECT());
  if (!area) return;
  TableNames& t = namesOf(*area);
  if (!t.rawImage) return;
  // The undo only asks whether the record is still as the unit left it: a hash of its
  // bytes (the running sums apart) answers that.
  char* p = startRecordLine(kAfterHash, t, area->recNo(), 3 + 16);
  if (!p) return;
  *p++ = '\t';
  *p++ = deleting || area->deleted() ? '1' : '0';
  *p++ = '\t';
  endRecordLine(hashTo(p, area->fieldsBytes(), t.stretches));
}

void JournalUnit::adding(bool now) {
  step("adding");
  if (const auto* area = usedSelected()) {
    // The table's count before the append.
    if (char* p = startRecordLine(kAdding, namesOf(*area), area->lastRec(), 0)) endRecordLine(p);
  } else {
    const std::string table = selectedTable();
    if (std::string* out = startLine("ADDING")) {
      out->append("\t").append(table).append("\t");
      appendNumber(*out, db::LASTREC());
      endLine();
    }
  }
  if (now) flush();  // the append follows at once
}

void JournalUnit::appended(bool withImage) {
  step("appended");
  try {
    if (const auto* area = usedSelected()) {
      const std::string_view image = withImage ? area->fieldsBytes() : std::string_view();
      if (char* p = startRecordLine(kAppend, namesOf(*area), area->recNo(), withImage ? 1 + 2 * image.size() : 0)) {
        if (withImage) {
          *p++ = '\t';
          p = escapeTo(p, image);
        }
        endRecordLine(p);
      }
    } else if (const std::string table = selectedTable(); std::string* out = startLine("APPEND")) {
      out->append("\t").append(table).append("\t");
      appendNumber(*out, db::RECNO());
      if (withImage) {
        *out += '\t';
        escapeInto(*out, recordBytes());
      }
      endLine();
    }
  } catch (...) {
    // The record stands filled in this process with only its intention in the journal:
    // marked deleted, it reaches the file as nothing anybody reads, which the undo of the
    // intention passes over.
    if (withImage) {
      try {
        db::DBDELETE();
      } catch (...) {
      }
    }
    throw;
  }
}

void JournalUnit::appendRecord() {
  const auto* area = db::Workspace::current().area(db::SELECT());
  imageDue_ = gather_ && area && area->used() && (!area->shared() || area->fileLockKept());
  // Any other append reaches the file at once, and the record's number with it: the
  // journal has both lines before the caller fills the record and writes it.
  adding(!imageDue_);
  kerno::ADD_REC();
  if (imageDue_) return;
  appended();
  flush();
}

void JournalUnit::store() {
  auto* area = db::Workspace::current().area(db::SELECT());
  if (imageDue_) {
    imageDue_ = false;
    appended(true);
  }
  const bool later = writtenAfterLines(area, gather_);
  if (!later) flush();
  if (gather_ && later) area->flush();
  else db::DBCOMMIT();
}

void JournalUnit::changeRecord(const std::function<void()>& write) {
  kerno::REC_LOCK();
  before();
  if (!writtenAfterLines(db::Workspace::current().area(db::SELECT()), gather_)) flush();
  write();
  // The record as changed, before the commit writes it (a deletion is written at once, and
  // its image after it only tells the undo what it already assumes).
  after();
  store();
  db::DBUNLOCK();
}

void JournalUnit::sum(const std::string& field, double delta) {
  step("sum");
  if (const auto* area = usedSelected()) {
    // The change and the value it was made to.
    char by[40], was[40];
    const std::string_view change = exactNumberText(by, delta);
    const std::string_view value = exactNumberText(was, db::fieldGetByName(field).numOr(0));
    std::string name;
    escapeInto(name, platform::UPPER(field));
    char* p = startRecordLine(kSum, namesOf(*area), area->recNo(), 3 + name.size() + change.size() + value.size());
    if (!p) return;
    for (const std::string_view part : {std::string_view(name), change, value}) {
      *p++ = '\t';
      std::memcpy(p, part.data(), part.size());
      p += part.size();
    }
    return endRecordLine(p);
  }
  add("SUM", selectedTable() + "\t" + std::to_string(db::RECNO()) + "\t" + escape(platform::UPPER(field)) + "\t" +
                 exactNumber(delta) + "\t" + exactNumber(db::fieldGetByName(field).numOr(0)));
}

double JournalUnit::takeNumber(bool sync) {
  return SOR_ADO(2, sync, [this](double next) {
           add("NUM", exactNumber(next));
           writeLines();  // in the file before the counter moves
           step("number");
         })
      .value_or(0);
}

void JournalUnit::note(const std::string& kind, const std::vector<std::string>& fields) {
  note(kind, [&fields](NoteFields& out) {
    for (const auto& f : fields) out.text(f);
  });
}

void JournalUnit::note(const std::string& kind, const std::function<void(NoteFields&)>& fill) {
  std::string* out = startLine(kind);
  if (!out) return;
  *out += '\t';
  NoteFields fields(*out);
  fill(fields);
  if (fields.empty()) out->pop_back();  // nothing to note: the line ends at its head
  endLine();
}

// A field begins with a tab once the line holds any field text (an empty first field
// leaves none for the next to follow, as the lines were always written).
void NoteFields::text(std::string_view s) {
  if (!line_) return void(list_->emplace_back(s));
  if (line_->size() > from_) *line_ += '\t';
  escapeInto(*line_, s);
}

void NoteFields::plain(std::string_view s) {
  if (!line_) return void(list_->emplace_back(s));
  if (line_->size() > from_) *line_ += '\t';
  line_->append(s);
}

void NoteFields::number(double v) {
  char buf[40];
  plain(exactNumberText(buf, v));
}

void NoteFields::whole(std::int64_t v) {
  char digits[24];
  plain(numberText(digits, v));
}

void JournalUnit::event(const std::string& kind, const std::string& text) {
  auto& watch = shell::eventAppendWatch();
  const shell::EventAppendWatch previous = watch;
  watch.adding = [this] { adding(); };
  // The event log writes its record itself: the record's number goes out before that.
  watch.appended = [this] {
    appended();
    flush();
  };
  shell::ScopeExit back([&] { watch = previous; });
  shell::EESEMIR(kind, text);
}

void JournalUnit::done(const std::string& extra) {
  if (fd_ < 0 || !open_) return;
  step("done");
  add("DONE", extra);
  // Out before the unit's line is let go: an unlocked unit without its end is a dead one.
  writeLines();
  open_ = false;
  --ownOpenUnits();
  if (gather_) lockByte(fd_, F_UNLCK, id_, false);
  else {
    ::close(fd_);
    fd_ = -1;
  }
}

// ---------------------------------------------------------------- recovery

bool undoBrokenUnits() {
  lastUndone().clear();
  const int fd = openJournal(false);
  if (fd < 0) return false;
  // A failed write of the undo leaves the unit open (and its line unlocked with the file):
  // every step of an undo looks at the record first, so the next one finishes it.
  ScopeCloser closer{fd};
  bool any = false;
  // The latest unit first: the records a unit appended are the last ones again when the
  // units after it have been undone.
  const auto all = units(readLines(fd));
  for (auto unit = all.rbegin(); unit != all.rend(); ++unit) {
    const auto& [id, u] = *unit;
    if (u.closed || !deadUnit(fd, id)) continue;  // closed, or its process lives
    // Another task may have undone it just before this one got the lock.
    const auto lines = readLines(fd);
    const auto now = units(lines);
    const auto it = now.find(id);
    if (it != now.end() && !it->second.closed) {
      const auto missed = undoUnit(it->second, lastTakings(lines));
      closeUndone(fd, id);
      lastUndone().push_back({it->second.task, it->second.when, it->second.who, missed});
      any = true;
      // The clerk who started it learns of it at the next start of that workstation; a
      // charging run's start tells its own break.
      if (it->second.task != "terheles" && !it->second.who.empty() && it->second.who != workstation()) {
        std::string note = escape(it->second.who) + "\t" + escape(it->second.task) + "\t" + escape(it->second.when) +
                           "\t" + nowAndHere();
        for (double n : missed) note += "\t" + platform::ALLTRIM(platform::STR(n, 10));
        withUndoneNotes([&](std::vector<std::string>& lines) { lines.push_back(note); });
      }
      // Where the user finds it later; a log that cannot be written loses only the note.
      try {
        shell::ESEMIR(platform::LEFT("Visszavonva: " + taskCaption(it->second.task), 40), "A");
      } catch (const platform::RuntimeError&) {
      }
    }
    lockByte(fd, F_UNLCK, id, false);
  }
  compact(fd);
  return any;
}

bool brokenUnits() {
  const int fd = openJournal(false);
  if (fd < 0) return false;
  bool any = false;
  for (const auto& [id, u] : units(readLines(fd))) {
    if (u.closed || !deadUnit(fd, id)) continue;
    lockByte(fd, F_UNLCK, id, false);
    any = true;
    break;
  }
  ::close(fd);
  return any;
}

std::string undoneText() {
  std::string text = "Egy félbeszakadt művelet lépéseit visszavontam:\r";
  bool run = false, other = false;
  bool missed = false;
  for (const auto& u : lastUndone()) {
    text.append("\r").append(taskCaption(u.task));
    if (!u.when.empty()) text.append(", indította: ").append(u.who).append(", ").append(shownWhen(u.when));
    (u.task == "terheles" ? run : other) = true;
    for (std::size_t i = 0; i < u.missed.size(); ++i)
      text.append(i == 0 ? (u.missed.size() > 1 ? "; kimaradt számlaszámok: " : "; kimaradt számlaszám: ") : ", ")
          .append(platform::ALLTRIM(platform::STR(u.missed[i], 10)));
    missed = missed || !u.missed.empty();
  }
  if (missed)
    text += "\r\rA kimaradt számlaszámot a félbeszakadt művelet már kivette, és azóta későbbi számlaszám is "
            "kiadásra került, ezért ilyen számú számla nem készül. A kimaradást az eseménynapló is rögzíti "
            "(\"Kimaradt számlaszám\").";
  if (run)
    text += std::string("\r\rA terhelés véglegesítésének már lezárt lépései megmaradtak; a futást a \"") + kMenuCharging +
            "\" menüpont fejezi be.";
  if (other) text += "\r\rAki a műveletet indította, kérem ismételje meg!";
  text += std::string("\r\rA visszavonás az eseménynaplóban is olvasható (\"") + kMenuEventLog + "\" menüpont).";
  return text;
}

void tellUndone() { kerno::MYMSGBOX(undoneText()); }

bool recoverBrokenUnits() {
  if (!undoBrokenUnits()) return false;
  tellUndone();
  return true;
}

std::string undoneElsewhereText() {
  std::vector<std::vector<std::string>> mine;
  const std::string here = workstation();
  withUndoneNotes([&](std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (auto& l : lines) {
      auto f = split(l);
      if (f.size() >= 5 && f[0] == here) mine.push_back(std::move(f));
      else kept.push_back(std::move(l));
    }
    lines = std::move(kept);
  });
  if (mine.empty()) return {};
  std::string text = "Ezen a munkahelyen indított, félbeszakadt művelet lépéseit egy másik munkahely visszavonta:\r";
  for (const auto& f : mine) {
    text.append("\r").append(taskCaption(f[1]));
    if (!f[2].empty()) text.append(", indította: ").append(f[0]).append(", ").append(shownWhen(f[2]));
    text.append("; visszavonta: ").append(f[4]).append(", ").append(shownWhen(f[3]));
    for (std::size_t i = 5; i < f.size(); ++i)
      text.append(i == 5 ? (f.size() > 6 ? "; kimaradt számlaszámok: " : "; kimaradt számlaszám: ") : ", ").append(f[i]);
  }
  text += "\r\rA félbeszakadt műveletet kérem ismételje meg!";
  text += std::string("\r\rA visszavonás az eseménynaplóban is olvasható (\"") + kMenuEventLog + "\" menüpont).";
  return text;
}

void recoverAtStart() {
  recoverBrokenUnits();
  if (const std::string text = undoneElsewhereText(); !text.empty()) kerno::MYMSGBOX(text);
  if (const std::string text = unfinishedRunText(); !text.empty()) kerno::MYMSGBOX(text);
}

std::string unfinishedRunText(std::optional<platform::Date> from, std::optional<platform::Date> to) {
  const auto pending = RunJournal().unfinished();
  if (!pending || (from && pending->veg < *from) || (to && pending->kezd > *to)) return {};
  std::string text = "A terhelés véglegesítése (" + platform::DTOC(pending->kezd) + " - " + platform::DTOC(pending->veg) +
                     ") félbeszakadt";
  if (!pending->when.empty()) text += "; indította: " + pending->who + ", " + shownWhen(pending->when);
  text += ".";
  if (!pending->undoneWhen.empty())
    text += "\rFélbemaradt lépését visszavonta: " + pending->undoneBy + ", " + shownWhen(pending->undoneWhen) + ".";
  text += std::string("\r\rA már lezárt lépései megmaradtak. A futást a \"") + kMenuCharging + "\" menüpont fejezi be.";
  return text;
}

// ---------------------------------------------------------------- copies of the data

std::string journalFile() { return journalPath(); }

// ---------------------------------------------------------------- failed writes

std::optional<FailedWrite> failedWrite(const platform::RuntimeError& e) {
  const auto& err = e.error();
  if (err.genCode != db::dbgen::Write && err.genCode != db::dbgen::Create) return std::nullopt;
  return FailedWrite{err.fileName, err.osCode};
}

std::string failedWriteCause(const FailedWrite& f) { return platform::sys::failedWriteCause(f.file, f.osCode); }

std::string failedWriteRemedy(const FailedWrite& f) { return platform::sys::failedWriteRemedy(f.osCode); }

bool undoAfterFailedWrite() {
  const auto closeAll = [] {
    for (int n : db::Workspace::current().usedAreas()) {
      db::DBSELECTAREA(n);
      try {
        db::DBCLOSEAREA();
      } catch (const platform::RuntimeError&) {
        // Closed all the same; what it could not write is undone from its lines.
      }
    }
  };
  closeAll();
  try {
    undoBrokenUnits();
    return true;
  } catch (const platform::RuntimeError&) {
    closeAll();
    return false;
  }
}

std::string journalFolder() { return platform::path::dirPart(journalPath()); }

bool BillingHold::take(int waitMs) {
  release();
  fd_ = openJournal(true);
  if (fd_ < 0) return false;
  // Units open and broken ones are judged under the append guard: holding it keeps both.
  lockByte(fd_, F_WRLCK, kAppendGuard, true);
  for (int waited = 0;; waited += 20) {
    bool living = false;
    for (const auto& [id, u] : units(readLines(fd_))) {
      if (u.closed) continue;
      // A unit's line is locked while its process lives.
      if (!lockByte(fd_, F_WRLCK, id, false)) {
        living = true;
        break;
      }
      lockByte(fd_, F_UNLCK, id, false);
    }
    if (!living) return true;
    if (waited >= waitMs) break;
    ::usleep(20000);
  }
  release();
  return false;
}

void BillingHold::release() {
  if (fd_ < 0) return;
  lockByte(fd_, F_UNLCK, kAppendGuard, false);
  ::close(fd_);
  fd_ = -1;
}

std::string BillingHold::contents() const { return fd_ < 0 ? std::string() : readAll(fd_); }

std::string journalFault(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "a napló nem olvasható";
  const std::string all = readAll(fd);
  ::close(fd);
  if (all.find('\0') != std::string::npos) return "a napló nem szöveg";
  std::size_t line = 0;
  std::string fault;
  eachLine(all, [&](off_t, off_t, std::string_view text) {
    ++line;
    if (!fault.empty()) return;
    const auto f = split(std::string(text));
    const std::string where = "a napló " + std::to_string(line) + ". sora ";
    if (!kLineKinds.count(f[0])) fault = where + "ismeretlen";
    else if (kTableKinds.count(f[0]) && (f.size() < 3 || !platform::path::isPlainName(f[2])))
      fault = where + "nem táblát nevez meg";
  });
  return fault;
}

// ---------------------------------------------------------------- the charging run

std::optional<RunJournal::Pending> RunJournal::unfinished() const {
  const int fd = openJournal(false);
  if (fd < 0) return std::nullopt;
  const auto lines = readLines(fd);
  ::close(fd);
  std::size_t run = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].f[0] == "RUN" && lines[i].f.size() >= 4) run = i;
    if (lines[i].f[0] == "END") run = lines.size();
  }
  if (run == lines.size()) return std::nullopt;
  Pending p;
  p.kezd = platform::STOD(lines[run].f[1]);
  p.veg = platform::STOD(lines[run].f[2]);
  p.year = lines[run].f[3];
  if (lines[run].f.size() >= 6) {
    p.when = lines[run].f[4];
    p.who = lines[run].f[5];
  }
  std::set<long> own, closing;
  std::map<long, std::vector<std::vector<std::string>>> listing;
  for (std::size_t i = run + 1; i < lines.size(); ++i) {
    const auto& f = lines[i].f;
    if (f[0] == "UNIT") {
      if (f.size() > 1 && f[1] == "terheles") own.insert(static_cast<long>(lines[i].at));
      continue;
    }
    if (f.size() < 2) continue;
    const long id = std::atol(f[1].c_str());
    if (!own.count(id)) continue;
    if (f[0] == "NUM" && f.size() > 2) p.invoices.push_back(std::strtod(f[2].c_str(), nullptr));
    if (f[0] == "LIST") listing[id].emplace_back(f.begin() + 2, f.end());
    if (f[0] == "FINAL") closing.insert(id);
    // The run's closing unit done: the run is over, its end line lost on a full disk.
    if (f[0] == "DONE" && closing.count(id)) return std::nullopt;
    if (f[0] == "DROP" && f.size() > 3) {
      p.undoneWhen = f[2];
      p.undoneBy = f[3];
    }
    if (f[0] == "DONE" && f.size() > 4) {
      p.wot2 = std::atoi(f[2].c_str());
      p.volt = f[3] == "T";
      p.wtvzar = platform::STOD(f[4]);
      p.counters.clear();
      for (std::size_t k = 5; k < f.size(); ++k) p.counters.push_back(std::atoi(f[k].c_str()));
      // What a unit listed counts once the unit is done; an undone unit listed nothing.
      for (auto& l : listing[id]) p.listed.push_back(std::move(l));
      listing.erase(id);
    }
  }
  return p;
}

void RunJournal::undoOpenUnit() { undoBrokenUnits(); }

void RunJournal::dropEmptyRun() {
  const int fd = openJournal(false);
  if (fd < 0) return;
  ScopeCloser closer{fd};
  try {
    appendLine(fd, "END", false);
  } catch (const platform::RuntimeError&) {
    return;
  }
  compact(fd);
}

void RunJournal::start(platform::Date kezd, platform::Date veg, const std::string& year) {
  if (unfinished()) return;
  const int fd = openJournal(true);
  if (fd < 0) return;
  // Where the journal stood, and whether anything was open in it: if nobody else writes to
  // it during the run, the run's end knows its state without reading it.
  lockByte(fd, F_WRLCK, kAppendGuard, true);
  const off_t size = fileSize(fd);
  const bool clean = size >= 0 && !anythingOpen(fd);
  const std::uint64_t own = ownBytes();
  try {
    writeText(fd, "RUN\t" + platform::DTOS(kezd) + "\t" + platform::DTOS(veg) + "\t" + escape(year) + "\t" + nowAndHere() +
                      "\n", journalPath());
  } catch (...) {
    lockByte(fd, F_UNLCK, kAppendGuard, false);
    ::close(fd);
    throw;
  }
  lockByte(fd, F_UNLCK, kAppendGuard, false);
  if (clean) since_ = Since{size, own};
  ::close(fd);
}

void RunJournal::begin() {
  unit_.gather();
  unit_.letSyncedLinesGo();
  unit_.begin("terheles");
}

void RunJournal::done(int wot2, bool volt, platform::Date wtvzar, const std::vector<int>& counters) {
  std::string extra = std::to_string(wot2) + "\t" + (volt ? "T" : "F") + "\t" + platform::DTOS(wtvzar);
  for (int n : counters) extra.append(1, '\t').append(std::to_string(n));
  unit_.done(extra);
}

std::optional<FailedWrite> RunJournal::finish() {
  // The closing unit is done: the run is over whatever fails from here on (a retry would do
  // its closing again). A closing line whose sync failed is synced again with the end line;
  // where that fails too, the run's end may not be on the disk, which the caller tells.
  std::optional<FailedWrite> unsure;
  try {
    unit_.close();
  } catch (const platform::RuntimeError& e) {
    unsure = failedWrite(e);
    if (!unsure) throw;
  }
  const int fd = openJournal(true);
  if (fd < 0) return unsure;
  try {
    appendLine(fd, "END", false);
    if (unsure) syncJournal(fd, journalPath());
    unsure.reset();
  } catch (const platform::RuntimeError&) {
    ::close(fd);
    if (unsure) return unsure;
    return std::nullopt;  // a run whose end line finds no room is over all the same
  }
  // Every unit of the run is closed now, and the run's own lines end with its end.
  compact(fd, since_ && ownOpenUnits() == 0 ? since_->size + static_cast<off_t>(ownBytes() - since_->own) : -1);
  since_.reset();
  ::close(fd);
  return std::nullopt;
}

}  // namespace dorvanw::charging
