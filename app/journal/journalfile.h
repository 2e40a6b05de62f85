#pragma once
// The billing journal's file, "terheles.jnl" in the data directory, shared by every billing
// task (the charging run, the issue of invoices, the storno, the refund, the payments, the
// bank's tasks, the order saves): where it is, its lines as they are written and read back,
// the byte locks that keep a unit's line and the journal's end, and its emptying once
// nothing in it is open. The units written into it are journalunit.h's; their undo,
// undo.h's.
//
// A line is a kind and its fields, tab between, each field escaped (a tab, a line feed and
// a backslash as "\t", "\n" and "\\"). A unit is known by the offset of its opening line.
//
// Each line tells by itself whether it is whole: it is written as a line end, its text, an
// end mark and a line end. Lines of open units are appended without a lock by every
// process, so none can look at what stands before its own: the leading line end ends
// whatever does (a line a full disk cut short), and the line cut short lacks its end mark,
// which tells every reader it is no line. A journal written before lines had their mark
// holds none: its lines are read as whole up to the first one with the mark (or the first
// empty line: only the present form leaves those).

#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace dorvanw::journal {

// The kind a closing line ("DONE") is turned into where its sync failed: a line that closes
// nothing, of the closing kind's length, so that it is turned where it stands.
inline constexpr std::string_view kWithdrawnKind = "VOID";
// The kind of the line on which an undo notes what each running sum of its unit is to hold
// once the unit is undone (undo.cpp).
inline constexpr std::string_view kSumsBackKind = "SUMBACK";

// The kind of the journal's first line, its header, written with the first line after the
// journal was emptied (or made): a token drawn for this filling of the journal, drawn again
// wherever a line of it is turned where it stands. A journal emptied and written again, or
// changed before its end, thus never begins with the bytes it began with before, which is
// all a reader that knew it up to some point needs to look at (deadunits.cpp). A journal of
// an earlier build has no header until it is emptied.
inline constexpr std::string_view kHeaderKind = "JOURNAL";

// The journal's file ("terheles.jnl" in the data directory), and its folder.
std::string journalFile();
std::string journalFolder();

// A file of the data directory as a line of the journal names it (a unit's work and final
// names): by its name in the data directory, which every workstation reaches by a path of
// its own (another mount point), and the next start that undoes the unit may be any of them.
std::string journalName(const std::string& path);
// The file a journal line names, under this process's path of the data directory; none
// where the line would lead out of it. A journal line comes from outside (any workstation,
// any version, anyone who can write the folder): only a plain name is taken, or an older
// line's whole path whose folder is the data directory itself; "..", a path of another
// folder and a name under a subfolder (a link may stand there) reach nothing.
std::optional<std::string> journalPath(const std::string& field);

// A folder beside the data folder whose files a unit may name (the hand-over's ATADO, which
// GULARD reads): a line names such a file by the folder's token, a slash and the file's plain
// name, and the undo finds the folder again from the data folder's own place, whichever
// workstation runs it. No other folder is reached.
inline constexpr std::string_view kHandOverRoot = "ATADO";
// The folder of a root token as this process reaches it, ending in "/"; "" for a token that
// is none of the known ones.
std::string rootFolder(std::string_view token);
// The name a line gives the file path (as this process reaches it) of the root folder token.
std::string journalNameIn(std::string_view token, const std::string& path);
// The root folders an undo reaches the files of: each held by its descriptor once a line
// names it (a link standing in its place is refused, never followed), until the object ends.
class NamedRoots {
 public:
  NamedRoots();
  ~NamedRoots();
  NamedRoots(const NamedRoots&) = delete;
  NamedRoots& operator=(const NamedRoots&) = delete;
  // The file a line names: journalPath's in the data folder, or beneath the held root folder
  // its token names; none where the line leads anywhere else ("..", a path, an unknown token),
  // or where the root folder cannot be held (missing: nothing of the unit can be in it).
  std::optional<std::string> path(const std::string& field);

 private:
  struct Held;
  std::vector<std::unique_ptr<Held>> held_;
};

// ---------------------------------------------------------------- for the journal's own files

// Lock bytes far beyond any line: the append guard keeps a line's offset still between the
// moment a unit learns it and its write; the keep guard, held shared by every open unit,
// keeps the journal from being emptied under it.
constexpr off_t kAppendGuard = off_t(1) << 40;
constexpr off_t kKeepGuard = kAppendGuard + 1;
// The undo guard, held by whoever undoes dead units (undoBrokenUnits) from before it takes a
// unit's line to after it lets the line go: a unit whose line is locked while the guard is
// held elsewhere may be one being undone, not one alive (deadunits.h waits for it).
constexpr off_t kUndoGuard = kAppendGuard + 2;

// Locks (type F_WRLCK or F_RDLCK) or unlocks (F_UNLCK) the byte at `at` for the open file;
// wait: until it can be had.
bool lockByte(int fd, short type, off_t at, bool wait);

// Opens the journal for reading and appending; -1 (errno set) when it cannot be opened.
int openJournal(bool create);
// The same for a reader: -1 only when there is no journal (it holds nothing); one that is
// there but cannot be opened is raised as a failed write of it, never taken for none.
int openJournalToRead();

// How a line is framed in the file (see above): kLineHead, its text, kLineTail. The end
// mark is one escaping never makes: a backslash after a tab is always followed there by
// "t", "n" or a backslash, so that a line cut short never ends in the mark either.
inline constexpr std::string_view kLineHead = "\n";
inline constexpr std::string_view kLineEnd = "\t\\.";
inline constexpr std::string_view kLineTail = "\t\\.\n";
// A line's text framed as it is written.
std::string framed(std::string_view line);

// Closes a descriptor when it goes out of scope.
struct ScopeCloser {
  int fd;
  ~ScopeCloser();
  // The close after the writes and the sync it ends, checked (a share may tell a write
  // error only there): 0 or its errno; the descriptor is gone either way.
  int close(const std::string& path);
};

// The fields of a line, unescaped.
std::vector<std::string> split(const std::string& line);
// s escaped into out, which has room for twice its bytes; returns the end of what was written.
char* escapeTo(char* out, std::string_view s);
void escapeInto(std::string& out, std::string_view s);
std::string escape(const std::string& s);
// A value as a field ("C" text, "N" number, "D" date, "L" logical, "U" none), and back.
std::string encode(const platform::Value& v);
platform::Value decode(const std::string& s);

// The bytes this process has written to the journal.
std::uint64_t& ownBytes();
// Units this process opened and has not closed (one left open for the undo stays counted).
int& ownOpenUnits();

// A write or sync of the journal that failed, raised as the table engine raises its own.
[[noreturn]] void journalFailed(const char* what, int err);
// A read of it that failed, the same way: a journal that cannot be read is never taken for
// an empty one.
[[noreturn]] void journalReadFailed(int err);
// Where a text written at the journal's end landed: the offset of its first byte, and how
// many of its bytes reached the file (all of them, or those before a failure).
struct Landed {
  off_t at = -1;
  std::size_t bytes = 0;
};
// Writes text at the journal's end (path: the journal's, known to the caller); landed, when
// given, learns where it went, also when the write fails.
void writeText(int fd, std::string_view text, const std::string& path, Landed* landed = nullptr);
off_t fileSize(int fd);
// The journal's lines so far reach the disk: called before the table writes they cover.
// letGo: their pages then go from memory on a thread of their own.
void syncJournal(int fd, const std::string& path, bool letGo = false);
// Under the append guard, before the first line of a journal that is empty: its header.
void headerIfEmpty(int fd, const std::string& path);
// Appends one line under the append guard (the header first where the journal is empty); returns the offset it landed at. lockIt: the
// line's first byte is locked for this open file before the guard is let go.
off_t appendLine(int fd, const std::string& line, bool lockIt);
// The same for a line of many megabytes, never held whole: next(piece) appends the next
// piece of its text (escaped, tab between its fields) to piece and says whether another
// follows; each is written as it comes, all under the append guard. Written only in part
// (a full disk), the line lacks its end mark and is no line, as any line cut short.
off_t appendLineInPieces(int fd, const std::function<bool(std::string&)>& next);
// Turns the kind of the line at `at` from `was` into `now` (of the same length) where it
// stands, synced: the line is then read as the other kind, whatever else the file holds.
// False when the line there is no `was` line or the turn could not be written or synced;
// written, when given, learns whether it reached the file (which every reader then reads).
bool turnKind(off_t at, std::string_view was, std::string_view now, bool* written = nullptr);
// Whether the unit whose line starts at id has no living process: its lock can be had
// (and is held by the caller then).
bool deadUnit(int fd, long id);

// A line read back: its id (offset) and its fields.
struct Line {
  off_t at = 0;
  std::vector<std::string> f;
};

// The whole journal as it is now; a read that fails is raised (journalReadFailed).
std::string readAll(int fd);

// The line of all at pos, without its end (and a CR before it); npos in end when the line
// has no end yet (a kill or a full disk cut it, and nothing was appended after it).
inline std::string_view lineAt(const std::string& all, std::size_t pos, std::size_t& end) {
  end = all.find('\n', pos);
  if (end == std::string::npos) return {};
  const bool crlf = end > pos && all[end - 1] == '\r';
  return std::string_view(all.data() + pos, end - pos - (crlf ? 1 : 0));
}

inline bool endsWithMark(std::string_view line) {
  return line.size() >= kLineEnd.size() && line.substr(line.size() - kLineEnd.size()) == kLineEnd;
}

// What eachLine and eachLineOf make of the journal's lines, handed over one after another:
// each whole line goes to visit (see eachLine); a line of the earlier form waits for the
// next line, which tells whether it is whole (its leading line end follows a whole line
// with an empty one).
class LineSorter {
 public:
  // The line at offset pos of the file, without its end (crlf: and the CR before it).
  template <class Visit>
  void take(std::size_t pos, std::string_view line, bool crlf, Visit& visit) {
    if (waiting_) {
      waiting_ = false;
      if (!endsWithMark(line)) visit(waitingId_, std::string_view(waitingLine_));
    }
    const off_t id = static_cast<off_t>(pos - (crlf ? crs_ : 0));
    crs_ += crlf ? 1 : 0;
    if (line.empty()) {
      marked_ = true;
      return;
    }
    if (endsWithMark(line)) {
      marked_ = true;
      visit(id, line.substr(0, line.size() - kLineEnd.size()));
      return;
    }
    if (marked_) return;
    waiting_ = true;
    waitingId_ = id;
    waitingLine_.assign(line);
  }
  // No further whole line: a line of the earlier form still waiting is whole.
  template <class Visit>
  void finish(Visit& visit) {
    if (!waiting_) return;
    waiting_ = false;
    visit(waitingId_, std::string_view(waitingLine_));
  }

 private:
  std::size_t crs_ = 0;  // the CR LF ends met so far
  bool marked_ = false;  // the present form has begun: a line without its mark is cut
  bool waiting_ = false;
  off_t waitingId_ = 0;
  std::string waitingLine_;
};

// Calls visit(id, the line without its end and end mark) for each whole line of the
// journal's text (see above: a line cut short is no line). A line is known by its offset;
// a journal whose lines were given CR LF ends by another tool keeps them read as the lines
// they are, each known by the offset it had with LF ends, which the lines naming it hold
// (the lines appended since by the program have their own offsets).
template <class Visit>
void eachLine(const std::string& all, Visit visit) {
  LineSorter sorter;
  std::size_t pos = 0, end = 0;
  while (pos < all.size()) {
    const std::string_view line = lineAt(all, pos, end);
    if (end == std::string::npos) break;
    sorter.take(pos, line, end > pos && all[end - 1] == '\r', visit);
    pos = end + 1;
  }
  sorter.finish(visit);
}

// A line of a record's whole image that holds the hash of the record as changed as well
// ("RAWH": the unit, the table, the record, the flag before, the flag after and the hash,
// "-" both where the change never came, then the image) is read as the lines it stands
// for, each as it was written on its own: the image ("RAW") and, where the change came,
// the hash ("AFTERH"). take is called with each line's text; any other line goes as it is
// (readers keep their own path for those: joinedLine tells the one from the others).
inline bool joinedLine(std::string_view line) {
  return line.size() > 5 && line[0] == 'R' && line[3] == 'H' && line.compare(0, 5, "RAWH\t") == 0;
}
template <class Take>
void asWritten(std::string_view line, Take take) {
  if (!joinedLine(line)) return take(line);
  std::size_t tab[7];
  std::size_t at = 4;
  for (int k = 0; k < 7; ++k, ++at) {
    at = line.find('\t', at);
    if (at == std::string_view::npos) return take(line);  // no such line: read as it stands
    tab[k] = at;
  }
  std::string raw("RAW");
  raw.append(line.substr(tab[0], tab[4] - tab[0])).append(line.substr(tab[6]));
  take(std::string_view(raw));
  if (line[tab[4] + 1] == '-') return;
  std::string after("AFTERH");
  after.append(line.substr(tab[0], tab[3] - tab[0])).append(line.substr(tab[4], tab[6] - tab[4]));
  take(std::string_view(after));
}

std::vector<Line> readLines(int fd);
// The lines from the last whole line of one of the kinds that `from` takes (given its
// fields) to the journal's end, read from the end a block at a time: what happened since,
// without reading a long journal whole. Where no such line stands, every line. Each line as
// the file holds it: a whole image's line with its change's hash stays one (asWritten), as
// the run's question of what it left looks at no record's line.
std::vector<Line> linesSinceLast(int fd, const std::vector<std::string_view>& kinds,
                                 const std::function<bool(const std::vector<std::string>&)>& from);

// eachLine over the journal's file, read a block at a time, so that a journal of a long
// unit (a million items' lines) is gone through in the memory of a block; a read that
// fails is raised (journalReadFailed).
void eachLineOf(int fd, const std::function<void(off_t, std::string_view)>& visit);

// A field of a line a unit holds (UnitLines): its bytes unescaped, followed by a NUL where
// they are kept, so that a number is read from them as from a string's (c_str).
class Field : public std::string_view {
 public:
  Field() = default;
  Field(const char* p, std::size_t n) : std::string_view(p, n) {}
  const char* c_str() const { return data(); }
  operator std::string() const { return std::string(data(), size()); }
};
// A field against a word of the program's own (a line's kind, a table's name): its length,
// then its bytes compared in place, where the undo asks each of a batch's millions of lines
// its kind again and again.
template <std::size_t N>
inline bool operator==(const Field& f, const char (&word)[N]) {
  return f.size() == N - 1 && std::memcmp(f.data(), word, N - 1) == 0;
}

class UnitLines;
// A line a unit holds, its fields read where UnitLines keeps them (valid while it does).
class LineView {
 public:
  LineView(const UnitLines* of, std::size_t line) : of_(of), line_(line) {}
  std::size_t size() const;
  Field operator[](std::size_t k) const;
  Field back() const { return (*this)[size() - 1]; }

 private:
  const UnitLines* of_;
  std::size_t line_;
};

// The lines of a unit, their fields unescaped one after the other in one buffer: a batch of
// a million items holds millions of lines, which as a string for each field cost an
// allocation for most of them and several times their bytes.
class UnitLines {
 public:
  UnitLines() = default;
  std::size_t size() const { return lineStart_.size() - 1; }
  bool empty() const { return size() == 0; }
  LineView operator[](std::size_t i) const { return {this, i}; }
  // A line as the journal holds it (escaped, tab between its fields), taken apart as split
  // takes it.
  void push(std::string_view escaped);
  void push(const std::vector<std::string>& fields);
  // Room made at once for lines of at most bytes bytes in all (the journal's rest, for a
  // unit about to be read): a batch's lines then grow into it, where each doubling of the
  // buffers held the old ones and the new at once. What the lines never fill is never
  // touched, and takes no memory.
  void reserve(std::size_t bytes);
  class iterator {
   public:
    using difference_type = std::ptrdiff_t;
    using value_type = LineView;
    iterator() = default;
    iterator(const UnitLines* of, std::size_t i) : of_(of), i_(i) {}
    LineView operator*() const { return {of_, i_}; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++i_;
      return was;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const UnitLines* of_ = nullptr;
    std::size_t i_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

 private:
  friend class LineView;
  void endLine();
  std::string bytes_;                          // every field's bytes, each followed by a NUL
  std::vector<std::uint64_t> lineStart_{0};    // each line's first byte in bytes_, then the end
  std::vector<std::uint32_t> firstField_{0};   // each line's first field in fieldEnd_, then the end
  // Each field's end (its NUL) from its line's first byte, in two bytes: a batch's tens of
  // millions of fields. A line of more bytes than two bytes count (a long memo's text) has
  // its ends in longEnds_ instead (from the place longLines_ gives by its number), and
  // fieldEnd_ as many places unused.
  static constexpr std::uint64_t kShortLine = 0xFFFF;
  std::vector<std::uint16_t> fieldEnd_;
  std::vector<std::uint32_t> ends_;  // the line being pushed: its fields' ends so far
  std::vector<std::pair<std::size_t, std::size_t>> longLines_;
  std::vector<std::uint32_t> longEnds_;
  Field longField(std::size_t line, std::size_t k) const;
};

inline std::size_t LineView::size() const { return of_->firstField_[line_ + 1] - of_->firstField_[line_]; }
inline Field LineView::operator[](std::size_t k) const {
  const std::uint64_t start = of_->lineStart_[line_];
  if (of_->lineStart_[line_ + 1] - start > UnitLines::kShortLine) return of_->longField(line_, k);
  const std::uint32_t f = of_->firstField_[line_] + static_cast<std::uint32_t>(k);
  const std::uint32_t from = k == 0 ? 0 : of_->fieldEnd_[f - 1] + 1u;
  return {of_->bytes_.data() + start + from, of_->fieldEnd_[f] - from};
}

// The units of the journal by their id (the offset of their opening line): the task, when
// and where it was started, its lines. A unit whose opening line was turned into "GONE"
// was undone when no closing line could be written after it: it is no unit any more.
struct Unit {
  std::string task, when, who;
  std::string forWhom;  // whom and what it is for, as its opening line names them ("" in older journals)
  UnitLines lines;
  std::vector<off_t> at;  // the offset of each of lines
  bool closed = false;
  // The work its closing line still owes (closingwork.h) and where its mark stands; -1: none.
  off_t dueAt = -1;
  std::vector<std::string> due;
};
std::map<long, Unit> units(const std::vector<Line>& lines);

// The units of the journal read through eachLineOf: every unit with its task, when, who and
// whether it is closed, the lines only of the unit linesOf (none: -1), which is what an undo
// needs of a journal of many units; with each invoice number's last taking (lastTakings).
// sumsOfOthers, when given: each running-sum line (SUM) of another unit met after linesOf's
// opening line, with its offset, its text and the lines of linesOf read so far, in the same
// reading of the journal.
struct UnitScan {
  std::map<long, Unit> units;
  std::map<double, off_t> takings;
};
using OtherSumLine = std::function<void(off_t, std::string_view, const Unit&)>;
UnitScan scanUnits(int fd, long linesOf = -1, const OtherSumLine& sumsOfOthers = {});
// The lines read back and taken apart into their fields so far (readLines, scanUnits):
// tests count them.
std::uint64_t& linesTakenApart();

// Each invoice number the journal has a unit taking, and the offset of its last taking.
std::map<double, off_t> lastTakings(const std::vector<Line>& lines);
// Whether a unit is open, a charging run unfinished or a closing line's work due in the journal.
bool anythingOpen(int fd);
// Empties the journal when no unit is open anywhere and no charging run is unfinished
// (onlyOwn: see the definition).
void compact(int fd, off_t onlyOwn = -1);

}  // namespace dorvanw::journal
