#include "app/journal/undo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <iterator>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "app/common/menuhint.h"
#include "app/charging/runjournal.h"
#include "app/journal/closingwork.h"
#include "app/journal/deadunits.h"
#include "app/journal/journalfile.h"
#include "app/journal/journalunit.h"
#include "app/journal/lineparts.h"
#include "app/journal/undonenotes.h"
#include "app/payments/posting.h"
#include "app/shell/eventlog.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/checkedio.h"
#include "platform/text/cp852.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::journal {

namespace db = platform::db;
using platform::Value;

namespace {

// A field's leading number, as atol reads it (none: 0): a record's number, on nearly every
// line of a batch of a million, read without a call into the C library's locale.
long leadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  const bool minus = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  unsigned long n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + static_cast<unsigned long>(s[i] - '0');
  return minus ? -static_cast<long>(n) : static_cast<long>(n);
}

// A record a unit's lines name: its table (as the lines name it) and its number. Looked up
// by its number first: a batch's records are told apart by their numbers nearly always,
// without a comparison of their tables' names.
using RecordOf = std::pair<std::string_view, long>;
struct NumberFirst {
  bool operator()(const RecordOf& a, const RecordOf& b) const {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  }
};

// A number of a line as strtod reads it: a whole number of up to fifteen digits (a sum's
// value and change, on every sum line of a batch) read directly, exactly as strtod reads it;
// anything else through strtod.
double lineNumber(const char* s) {
  const char* p = s;
  const bool minus = *p == '-';
  if (minus) ++p;
  std::uint64_t n = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9' && digits <= 15; ++p, ++digits) n = n * 10 + static_cast<std::uint64_t>(*p - '0');
  if (*p != '\0' || digits == 0 || digits > 15) return std::strtod(s, nullptr);
  const double v = static_cast<double>(n);
  return minus ? -v : v;
}

// hashMatches over the whole of bytes, a record's hash asked without a list of its stretches
// made for it.
bool wholeHashMatches(std::string_view hash, std::string_view bytes) {
  if (hash.size() == kRecordHashLen && hash[0] == 'w') {
    char text[kRecordHashLen];
    std::memset(text, '0', sizeof text);
    recordHashTo(text, bytes);
    return std::string_view(text, sizeof text) == hash;
  }
  return hashMatches(hash, bytes, {{0, bytes.size()}});
}

// The areas the undo opened alone, whose records put back are kept back and go to the file
// together (in runs of neighbouring records, at the settle) instead of one write each.
// (A few areas at most, asked for at every record a batch's undo reads or writes: a short
// run of them, not a tree.)
class AreaSet {
 public:
  void insert(const db::WorkArea* a) {
    if (!count(a)) all_.push_back(a);
  }
  void erase(const db::WorkArea* a) { all_.erase(std::remove(all_.begin(), all_.end(), a), all_.end()); }
  std::size_t count(const db::WorkArea* a) const { return std::find(all_.begin(), all_.end(), a) != all_.end() ? 1 : 0; }

 private:
  std::vector<const db::WorkArea*> all_;
};
AreaSet& gathering() {
  static AreaSet areas;
  return areas;
}

// What of a table's fields the undo asks for every line of a batch of thousands, worked out
// once in an undo: apartFromSums, and which fields are running sums (by position); forgotten
// at each unit's undo (forgetSumsApart).
struct SumsOfTable {
  const db::WorkArea* area = nullptr;
  std::string path;
  Stretches apart;
  std::vector<bool> sum;   // by field position, from 1
  std::vector<bool> text;  // by field position, from 1: a character field
};
std::deque<SumsOfTable>& sumsApartKnown() {
  static std::deque<SumsOfTable> known;
  return known;
}
struct SumFieldsOfArea;
void forgetSumFields();
void forgetSumsApart() {
  sumsApartKnown().clear();
  forgetSumFields();
}
const SumsOfTable& sumsOf(const db::WorkArea& area) {
  auto& known = sumsApartKnown();
  for (const auto& t : known)
    if (t.area == &area && t.path == area.path()) return t;
  SumsOfTable t{&area, area.path(), apartFromSums(area), std::vector<bool>(std::size_t(area.fieldCount()) + 1),
                std::vector<bool>(std::size_t(area.fieldCount()) + 1)};
  const auto layout = area.structure();
  for (int i = 1; i <= area.fieldCount(); ++i) {
    t.sum[std::size_t(i)] = kSumFields.count(area.fieldName(i)) > 0;
    t.text[std::size_t(i)] = std::size_t(i) <= layout.size() && layout[std::size_t(i) - 1].type == 'C';
  }
  return known.emplace_back(std::move(t));
}
const Stretches& sumsApart(const db::WorkArea& area) { return sumsOf(area).apart; }
// Whether the field at position i of the area's table is a running sum.
bool sumField(const db::WorkArea& area, int i) {
  const auto& sum = sumsOf(area).sum;
  return i > 0 && std::size_t(i) < sum.size() && sum[std::size_t(i)];
}

// A cause the describer words as a table's damage (a value or header its file contradicts):
// its remedy is the restore, not a wait for the disk.
bool damagedCause(const std::string& cause) { return cause.rfind(db::kDamagedTable, 0) == 0; }

// The work areas of the undo: a table the process has open is used where it is, any other
// is opened for the undo and closed afterwards.
class UndoAreas {
 public:
  // Left by an undo that failed half way (its settle() never ran): the unit stays open, and
  // what a close cannot write the next undo does again.
  ~UndoAreas() {
    for (const db::WorkArea* area : gathered_) gathering().erase(area);
    for (int n : opened_) {
      db::DBSELECTAREA(n);
      try {
        db::DBCLOSEAREA();
      } catch (const platform::RuntimeError&) {
      }
    }
  }
  // What the undo wrote reaches the disk, each table's records, indexes and memo, and the
  // tables it opened are closed, before the unit may be closed: a sync or close that fails
  // is raised (the unit stays for the next start), since what it covered may never reach
  // the disk and a later sync of the file would answer as if it had.
  void settle() {
    // A table another workstation has open goes out of the whole table's lock first, its
    // records and index changes written in runs, so that the syncs below take them too.
    for (db::WorkArea* area : gathered_)
      if (area->shared()) {
        area->keepFileLock(false);
        area->unlock();
      }
    std::vector<db::WorkArea*> areas;
    for (int n : selected_)
      if (auto* area = db::Workspace::current().area(n); area && area->used()) areas.push_back(area);
    db::commitTogether(areas);
    for (db::WorkArea* area : areas) area->settleInFlightOnDisk();
    for (db::WorkArea* area : gathered_) {
      gathering().erase(area);
      area->keepFileLock(false);
    }
    gathered_.clear();
    while (!opened_.empty()) {
      db::DBSELECTAREA(opened_.back());
      opened_.pop_back();
      db::DBCLOSEAREA();
    }
  }
  // Before the undo's first write: each table's mark of changes in flight set and on the
  // disk, so that a power cut anywhere in the undo leaves its indexes to the index check of
  // the next open alone or start, whatever of the records and index pages reached the disk.
  void markInFlightOnDisk() {
    std::vector<db::WorkArea*> areas;
    for (int n : selected_)
      if (auto* area = db::Workspace::current().area(n); area && area->used()) areas.push_back(area);
    db::WorkArea::markInFlightTogether(areas, true);
  }
  bool select(std::string_view table) {
    // The area found for the table last time, while it still has the same file open (asked
    // for every line of a batch of thousands).
    for (auto at = found_.begin(); at != found_.end(); ++at) {
      if (at->table != table) continue;
      const auto* area = db::Workspace::current().area(at->n);
      if (area && area == at->area && area->used() && area->path() == at->path) {
        if (db::SELECT() != at->n) db::DBSELECTAREA(at->n);
        return true;
      }
      found_.erase(at);
      break;
    }
    return selectAnew(std::string(table));
  }
  bool selectAnew(const std::string& table) {
    for (int n : db::Workspace::current().usedAreas()) {
      const auto* area = db::Workspace::current().area(n);
      if (area && platform::LOWER(std::filesystem::path(area->path()).stem().string()) == table) {
        db::DBSELECTAREA(n);
        if (std::find(selected_.begin(), selected_.end(), n) == selected_.end()) selected_.push_back(n);
        found_.push_back({table, n, area, area->path()});
        return true;
      }
    }
    if (failed_.count(table)) return false;
    // Alone with the table, the undo can cut back what a unit appended; while another
    // workstation has it open, the table is shared and those records are only deleted.
    // A table that cannot be opened (missing, unreadable, an index file gone) is kept with
    // its cause; the task that runs the undo keeps its own areas all the same.
    const std::string alias = std::string("J") + platform::UPPER(platform::LEFT(table, 9));
    const int was = db::SELECT();
    kerno::QuietOpen quiet;
    const kerno::JournalUndoOpens ownAppends;  // the unit's appends past the count are its to take back
    try {
      if (kerno::NYIT_ALONE(table, alias) || kerno::NYIT(Value(0), table, false, alias)) {
        opened_.push_back(db::SELECT());
        selected_.push_back(db::SELECT());
        // Alone with the table, nobody reads what the undo puts back before it is done: the
        // records wait for the settle, where they go out together before the one sync. So
        // they do on a table another workstation has open while nobody there holds a lock
        // of it: under the whole table's lock (one attempt, never a wait), which keeps the
        // records and their index changes back as a batch's, and the reads in runs. Every
        // other workstation's lock of a record waits for this undo anyway (deadunits.h).
        if (auto& area = db::Workspace::current().currentArea(); !area.shared() || lockWhole(area)) {
          area.keepFileLock(true);
          gathering().insert(&area);
          gathered_.push_back(&area);
        }
        return true;
      }
      // The open's own words name the file that was missing or refused; a table it found
      // damaged is told as the describer tells damage, with the restore.
      kerno::FileFailure f;
      if (quiet.failure() && damagedCause(quiet.failure()->cause)) {
        f = *quiet.failure();
      } else {
        f.cause = platform::RTRIM(quiet.why());
        while (!f.cause.empty() && (f.cause.back() == '!' || f.cause.back() == '.')) f.cause.pop_back();
      }
      f.kind = kerno::FileFailure::Open;
      failed_[table] = f;
    } catch (const platform::RuntimeError& e) {
      kerno::FileFailure f;
      if (db::isDamagedTable(e.error())) f = kerno::fileFailureOf(e.error()).value_or(kerno::FileFailure{});
      f.kind = kerno::FileFailure::Open;
      f.file = e.error().fileName;
      if (f.cause.empty()) f.cause = kerno::causeForUser(e.error());
      if (f.cause.empty()) f.cause = "a fájl nem nyitható meg";
      failed_[table] = f;
      if (db::Workspace::current().area(db::SELECT()) && db::USED() && db::ALIAS() == alias) db::DBCLOSEAREA();
    }
    db::DBSELECTAREA(was);
    return false;
  }
  // The whole table's lock, where it can be had at once; a refusal is no failure (the
  // records then go one write each, as every lock of the table's records is its own).
  static bool lockWhole(db::WorkArea& area) {
    try {
      return area.lockFile();
    } catch (const platform::RuntimeError&) {
      return false;
    }
  }
  // The first table of the unit that could not be opened and what stopped it; nullptr when
  // every one opened.
  const std::pair<const std::string, kerno::FileFailure>* heldUp() const {
    return failed_.empty() ? nullptr : &*failed_.begin();
  }

 private:
  std::vector<int> opened_;
  std::vector<int> selected_;  // every area of the unit's tables, the task's own ones too
  std::vector<db::WorkArea*> gathered_;  // of opened_, those whose records put back are kept back
  // By table: its area and the area's path (a unit writes to a few tables; asked line after
  // line of a batch of a million).
  struct Found {
    std::string table;
    int n = 0;
    const db::WorkArea* area = nullptr;
    std::string path;
  };
  std::vector<Found> found_;
  std::map<std::string, kerno::FileFailure> failed_;
};

// The tables a unit's lines write to: the table of each line about a record, the
// parameter table for a number it took.
// Whether a line of the kind is about a record of a table.
bool tableLine(const Field& kind) {
  return kind == "RAW" || kind == "BEFORE" || kind == "AFTERV" || kind == "AFTER" || kind == "AFTERH" ||
         kind == "CHG" || kind == "APPEND" || kind == "APPENDH" || kind == "APPENDS" || kind == "ADDING" ||
         kind == "SUM";
}
std::vector<std::string> tablesOf(const Unit& u) {
  std::vector<std::string> tables;
  for (const auto& f : u.lines) {
    std::string t;
    if (f.size() > 2 && tableLine(f[0])) t = f[2];
    else if (f[0] == "NUM") t = "paramet";
    if (!t.empty() && std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
  }
  return tables;
}

// Whether the unit's lines announce a write of old bytes over its records (BACK).
bool announcedBack(const Unit& u) {
  return std::any_of(u.lines.begin(), u.lines.end(), [](const auto& f) { return f[0] == "BACK"; });
}

// The records the undo takes back from the ends of the tables it has alone, as if they had
// never been appended: a table's run of them, from its last record back, is cut off at once
// (one cut, one mark of records past the count on the disk for the table) where a cut of
// each record made its own sync of the mark, thousands for a long batch. The run is cut
// before the undo meets a line of the table that reads its end or a record of the run, and
// at its end. An undo broken off before a cut leaves the records as the unit left them,
// which the next undo takes back again.
class TailCuts {
 public:
  // The selected area's current record, of table, which the unit appended: cut off with the
  // table's end where it is the last record before the run (the table's last at first) and
  // the undo has the table alone; otherwise (another workstation appended after it, or has
  // the table open) marked deleted. The caller holds the record's lock.
  void remove(const std::string& table) {
    const auto& area = db::Workspace::current().currentArea();
    if (area.shared() || db::RECNO() != lastStanding(table)) {
      db::DBDELETE();
      return;
    }
    from_[table] = db::RECNO();
  }
  // The table's last record that stays once its run is cut (its last while none is due).
  long lastStanding(const std::string& table) const {
    const auto at = from_.find(table);
    return at == from_.end() ? db::LASTREC() : at->second - 1;
  }
  // Before the undo of a line (its fields f): the run of the line's table is cut first
  // unless the line is about one record before the run. A line of an append whose number
  // the journal does not know (ADDING: the records from lastStanding back) needs no cut.
  void before(const LineView& f, UndoAreas& areas) {
    if (from_.empty() || f.size() < 3) return;
    const Field kind = f[0];
    const bool number = kind == "NUM";  // the counter's record of the parameters
    const auto at = from_.find(number ? std::string_view("paramet") : std::string_view(f[2]));
    if (at == from_.end() || kind == "ADDING") return;
    const bool ofOneRecord = kind != "APPENDS" && tableLine(kind);
    const long record = number ? 1 : f.size() > 3 && ofOneRecord ? leadingNumber(f[3]) : at->second;
    if (record < at->second) return;
    cut(at->first, areas);
  }
  // Every run due, before what reads the tables whole.
  void cutAll(UndoAreas& areas) {
    while (!from_.empty()) cut(from_.begin()->first, areas);
  }

 private:
  void cut(std::string table, UndoAreas& areas);
  std::map<std::string, long, std::less<>> from_;  // by table: the first record of its run
};

// What the unit's APPEND and APPENDH lines say it appended to a table, by record number:
// the bytes it journalled, or their hash (either may be empty: a blank record).
struct OwnAppend {
  std::string_view image, hash;  // in the unit's lines
};
using OwnAppends = std::multimap<long, OwnAppend>;
std::map<std::string, OwnAppends> ownAppendsOf(const Unit& u) {
  std::map<std::string, OwnAppends> out;
  for (const auto& f : u.lines)
    if ((f[0] == "APPEND" || f[0] == "APPENDH") && f.size() > 3)
      out[f[2]].insert({leadingNumber(f[3]), f.size() > 4 ? (f[0] == "APPEND" ? OwnAppend{f[4], {}} : OwnAppend{{}, f[4]})
                                                               : OwnAppend{}});
  return out;
}

// Cuts off what appends of the unit left past the table's count (killed, or failed, after
// their records reached the file but before the count did): blank records, or each the one
// whose bytes the unit journalled under its number. Only where the undo has the table
// alone and every record there is the unit's; another workstation's record standing there
// is left for the user (every open tells it as damage).
void cutOwnPastCount(const OwnAppends& own) {
  auto& area = db::Workspace::current().currentArea();
  long r = db::LASTREC();
  area.cutPastCount([&](std::string_view record) {
    ++r;
    if (record.empty() || (record[0] != ' ' && record[0] != '*')) return false;
    const std::string_view fields = record.substr(1);
    if (fields.find_first_not_of(' ') == std::string_view::npos) return true;
    const auto [from, to] = own.equal_range(r);
    return std::any_of(from, to, [&](const auto& a) {
      return (!a.second.image.empty() && fields == a.second.image) ||
             (!a.second.hash.empty() && wholeHashMatches(a.second.hash, fields));
    });
  });
}

// Whether the selected area is one of the tables the undo holds whole (gathering): alone
// with it, or under the whole table's lock, which covers each of its records.
bool heldWhole() { return gathering().count(&db::Workspace::current().currentArea()) > 0; }

// The record the undo is to judge or put back, under its lock; on a table the undo holds
// whole the table's lock covers it (a batch's million records, no lock and unlock of each).
void lockRecord(long recno) {
  db::DBGOTO(recno);
  if (!heldWhole()) kerno::REC_LOCK();
}

// The record put back goes to its files and its lock goes; the disk takes every change of
// the undo together before the unit is closed (UndoAreas::settle), the tables' marks of
// changes in flight on the disk before the first of them. A table the undo has alone keeps
// the record back for the settle's writes.
void release() {
  if (heldWhole()) return;
  db::Workspace::current().currentArea().commit(false);
  db::DBUNLOCK();
}

// A record read and not written (judged, or a sum's value taken) is read under its lock, as
// another workstation may be writing it; on a table the undo holds whole (gathering) that
// lock covers it, and none is taken for each record.
void lookAt(long recno) { lockRecord(recno); }
void lookedAt(long recno) {
  if (!heldWhole()) db::DBRUNLOCK(recno);
}

void TailCuts::cut(std::string table, UndoAreas& areas) {
  const long from = from_.at(table);
  from_.erase(table);
  if (!areas.select(table)) return;
  auto& area = db::Workspace::current().currentArea();
  if (area.truncateFrom(from)) return;
  for (long r = from; r <= db::LASTREC(); ++r) {
    lockRecord(r);
    db::DBDELETE();
    db::DBUNLOCK();
  }
  area.commit(false);
}

// Takes back the records a unit appended at once to a table it had open alone (APPENDS):
// count of them at most, from first on. They are the table's last, cut off where the undo
// has the table alone, those past its count as well (an append killed between its records
// and the count). Where records stand after them (or the table is shared now, so that
// nothing is cut), they are marked deleted where they stand, in one commit.
void takeBackAppends(long first, long count) {
  auto& area = db::Workspace::current().currentArea();
  const long last = first + count - 1;
  bool whole = true;  // nothing stands past the count but the unit's own records
  if (!area.shared()) {
    long r = db::LASTREC();
    whole = area.cutPastCount([&](std::string_view) {
      ++r;
      return r >= first && r <= last;
    });
  }
  const long n = db::LASTREC();
  if (n < first) return;
  if (whole && n <= last && area.truncateFrom(first)) return;
  for (long r = first; r <= std::min(n, last); ++r) {
    lockRecord(r);
    db::DBDELETE();
    db::DBUNLOCK();
  }
  db::Workspace::current().currentArea().commit(false);
}

// Takes back the records one call of a unit appended at once (an APPENDS line with their
// hash): where the records from first on are these (their bytes hash to it), they go, cut
// off where they are the table's last and the undo has it alone, else marked deleted.
// Records past the table's count in their place are no records of the table (an append
// killed before the count reached the header): cut off where the undo has it alone. Any
// other record there (the unit's never got there, and another workstation appended since)
// is that workstation's and stays.
void takeBackHashedAppends(long first, long count, std::string_view hash) {
  auto& area = db::Workspace::current().currentArea();
  const long last = first + count - 1;
  if (!area.shared()) {
    long r = db::LASTREC();
    area.cutPastCount([&](std::string_view) {
      ++r;
      return r >= first && r <= last;
    });
  }
  if (first < 1 || last > db::LASTREC()) return;
  // A million of them hashed as they are read, never held.
  // (An earlier build's line holds the hash of their bytes one after the other.)
  const bool earlierLine = !(hash.size() == kRecordHashLen && hash[0] == 'w');
  AppendsHash records;
  AppendedHash earlier;
  for (long r = first; r <= last; ++r) {
    db::DBGOTO(r);
    const std::string_view flag = db::DELETED() ? "*" : " ";
    if (earlierLine) {
      earlier.add(flag);
      earlier.add(area.fieldsBytes());
    } else {
      records.add(flag);
      records.add(area.fieldsBytes());
    }
  }
  if (!appendsHashMatches(hash, records, earlier)) return;
  if (last == db::LASTREC() && area.truncateFrom(first)) return;
  for (long r = first; r <= last; ++r) {
    lockRecord(r);
    db::DBDELETE();
    db::DBUNLOCK();
  }
  db::Workspace::current().currentArea().commit(false);
}

// Calls visit(field position, its bytes in the image) for each field of the selected area
// but the running sums, which their own lines undo; false when the image has another length.
template <class Visit>
bool eachFieldApartFromSums(std::string_view image, Visit visit) {
  const auto& area = db::Workspace::current().currentArea();
  if (image.size() != area.fieldsBytes().size()) return false;
  std::size_t at = 0;
  for (int i = 1; i <= area.fieldCount(); ++i) {
    const std::size_t len = area.fieldBytes(i).size();
    if (!sumField(area, i) && !visit(i, image.substr(at, len))) return false;
    at += len;
  }
  return true;
}

// Whether the selected record's fields hold the bytes of an image, the running sums apart.
bool sameApartFromSums(std::string_view image) {
  const auto& area = db::Workspace::current().currentArea();
  return eachFieldApartFromSums(image, [&](int i, std::string_view was) { return area.fieldBytes(i) == was; });
}

// Calls visit(field position, its bytes after, its bytes before) for each field a change from
// the image was to the image made made, the running sums apart (their own lines undo them);
// false when an image has another length.
template <class Visit>
bool eachFieldMade(std::string_view made, std::string_view was, Visit visit) {
  const auto& area = db::Workspace::current().currentArea();
  if (made.size() != area.fieldsBytes().size() || was.size() != made.size()) return false;
  std::size_t at = 0;
  for (int i = 1; i <= area.fieldCount(); ++i) {
    const std::size_t len = area.fieldBytes(i).size();
    const std::string_view m = made.substr(at, len), w = was.substr(at, len);
    at += len;
    if (m != w && !sumField(area, i) && !visit(i, m, w)) return false;
  }
  return true;
}

// Whether the selected record stands as the unit's change from was to made left it, by the
// fields that change made: each holds its new bytes (or its old ones, the change never
// reached it or was taken back). A field the change left alone may hold what another
// workstation wrote since: that write builds on nothing of the unit's, and stays when the
// change is taken back.
bool fieldsAsMade(std::string_view made, std::string_view was) {
  const auto& area = db::Workspace::current().currentArea();
  return eachFieldMade(made, was, [&](int i, std::string_view m, std::string_view w) {
    return area.fieldBytes(i) == m || area.fieldBytes(i) == w;
  });
}

// The fields the change from was to made made that still hold its bytes get their old ones
// back; the rest stays, as the unit or another workstation left it.
void putMadeFieldsBack(std::string_view made, std::string_view was) {
  auto& area = db::Workspace::current().currentArea();
  eachFieldMade(made, was, [&](int i, std::string_view m, std::string_view w) {
    if (area.fieldBytes(i) == m) area.fieldPutBytes(i, w);
    return true;
  });
}

bool blankRecord() {
  // A character field holding a byte past the blanks holds a text: no blank record (a
  // batch's filled records known so, without a value made of each field).
  const auto& area = db::Workspace::current().currentArea();
  const auto& text = sumsOf(area).text;
  for (int i = 1; i <= area.fieldCount() && std::size_t(i) < text.size(); ++i)
    if (text[std::size_t(i)])
      for (const char c : area.fieldBytes(i))
        if (static_cast<unsigned char>(c) > ' ') return false;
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

// The names of the tables and fields of the running sums an undo met, each given a number
// once: a batch's hundreds of thousands of sums are kept by numbers, where a string for
// each name made every key's hash and comparison walk its bytes.
std::vector<std::string>& sumNames() {
  static std::vector<std::string> names;
  return names;
}
std::uint32_t sumNameId(std::string_view name) {
  auto& names = sumNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].size() == name.size() && (name.empty() || names[i][0] == name[0]) && names[i] == name)
      return static_cast<std::uint32_t>(i);
  names.emplace_back(name);
  return static_cast<std::uint32_t>(names.size() - 1);
}
const std::string& sumName(std::uint32_t id) { return sumNames()[id]; }
// A name as a line writes it (escape), made once for each.
const std::string& escapedSumName(std::uint32_t id) {
  static std::vector<std::string> escaped;
  while (escaped.size() < sumNames().size()) escaped.push_back(escape(sumNames()[escaped.size()]));
  return escaped[id];
}
// The value of the sum field (by its sumNameId) of the selected area's record, its position
// in the table found once for the area.
struct SumFieldsOfArea {
  const db::WorkArea* area = nullptr;
  std::string path;
  std::vector<int> pos;  // by name id: the field's position, 0 not yet found
};
std::vector<SumFieldsOfArea>& sumFieldsOfArea() {
  static std::vector<SumFieldsOfArea> known;
  return known;
}
void forgetSumFields() { sumFieldsOfArea().clear(); }
// The position of the sum field (by its sumNameId) in the selected area's table; 0 or less
// where it has none.
int sumFieldPos(std::uint32_t field) {
  const auto& now = db::Workspace::current().currentArea();
  auto& known = sumFieldsOfArea();
  auto at = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.area == &now && k.path == now.path(); });
  if (at == known.end()) at = known.insert(known.end(), {&now, now.path(), {}});
  auto& pos = at->pos;
  if (pos.size() <= field) pos.resize(field + 1, 0);
  if (pos[field] == 0) pos[field] = now.fieldPos(sumName(field));
  return pos[field];
}
double sumFieldValue(std::uint32_t field) {
  const int pos = sumFieldPos(field);
  if (pos <= 0) return db::fieldGetByName(sumName(field)).numOr(0);
  return db::FIELDGET(pos).numOr(0);
}
// The sum field of the selected record set to v, as fieldPutByName sets it (a table without
// the field raises as it does).
void putSumField(std::uint32_t field, double v) {
  const int pos = sumFieldPos(field);
  if (pos <= 0) db::fieldPutByName(sumName(field), Value(v));
  else db::FIELDPUT(pos, Value(v));
}

// A running sum of a record, as a SUM line names it: the table, the record, the field (the
// names by their sumNameId).
struct SumKey {
  std::uint32_t table = 0;
  long record = 0;
  std::uint32_t field = 0;
  SumKey() = default;
  SumKey(std::string_view t, long r, std::string_view f) : table(sumNameId(t)), record(r), field(sumNameId(f)) {}
  bool operator==(const SumKey&) const = default;
};
template <class Fields>
SumKey sumKey(const Fields& f) { return {f[2], leadingNumber(f[3]), f[4]}; }
// What is kept by running sum: a batch of thousands of items asks for each of its sums
// several times, found by hash rather than by comparing names along a tree.
struct SumKeyHash {
  std::size_t operator()(const SumKey& k) const {
    std::uint64_t h = static_cast<std::uint64_t>(k.record) * 0x9e3779b97f4a7c15ULL;
    h ^= (static_cast<std::uint64_t>(k.table) << 32 | k.field) * 0xc2b2ae3d27d4eb4fULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};
template <class V>
using BySum = std::unordered_map<SumKey, V, SumKeyHash>;
// The order the sums are read in: their records', table by table.
bool sumBefore(const SumKey& x, const SumKey& y) {
  return x.record != y.record ? x.record < y.record : x.table != y.table ? x.table < y.table : x.field < y.field;
}
// What each running sum of a unit is to hold once it is undone, sorted by sumBefore: found
// by a search that a walk over the unit's lines makes mostly beside the one before.
class SumTargets {
 public:
  static constexpr std::size_t npos = std::size_t(-1);
  void add(const SumKey& k, double v) { all_.emplace_back(k, v); }
  // Room for n sums at once, where a batch's run grown by doubling held the old and the new.
  void reserve(std::size_t n) { all_.reserve(n); }
  // Once every sum is added; a sum added twice holds the later value.
  void sort() {
    const auto bySum = [](const auto& a, const auto& b) { return sumBefore(a.first, b.first); };
    if (!std::is_sorted(all_.begin(), all_.end(), bySum)) std::stable_sort(all_.begin(), all_.end(), bySum);
    std::size_t out = 0;
    for (std::size_t i = 0; i < all_.size(); ++i) {
      if (out > 0 && all_[out - 1].first == all_[i].first) all_[out - 1] = all_[i];
      else all_[out++] = all_[i];
    }
    all_.resize(out);
  }
  std::size_t size() const { return all_.size(); }
  bool empty() const { return all_.empty(); }
  // The place of the sum, npos where none. Looked for first beside the sum found last: a
  // walk over a batch's lines asks for the sums of one record after another, where a search
  // of the whole run for each of its hundreds of thousands cost a miss of the cache a step.
  std::size_t find(const SumKey& k) const {
    const auto before = [](const auto& e, const SumKey& key) { return sumBefore(e.first, key); };
    for (std::size_t at = last_ > 2 ? last_ - 2 : 0; at < all_.size() && at < last_ + 3; ++at)
      if (all_[at].first == k) return last_ = at;
    const auto at = std::lower_bound(all_.begin(), all_.end(), k, before);
    if (at == all_.end() || !(at->first == k)) return npos;
    return last_ = static_cast<std::size_t>(at - all_.begin());
  }
  double value(std::size_t at) const { return all_[at].second; }
  const SumKey& key(std::size_t at) const { return all_[at].first; }

 private:
  std::vector<std::pair<SumKey, double>> all_;
  mutable std::size_t last_ = 0;  // the place find found last
};

// A line of another unit that read a running sum: where it stands, and the value it found.
struct SumReader {
  off_t at = 0;
  double seen = 0;
};

// For each running sum a unit's lines change, the values the SUM lines of the other units
// found it holding before their change (by the lines' offsets, in the file's order): the
// first such line after one of the unit's tells whether the unit's change had reached the
// record, whatever became of the sum since. The unit's own later lines tell nothing of it: a
// line of it is written before its write, which may never have come. Gathered in the same
// reading of the journal as the unit's lines (scanUnits): a line of another unit before the
// unit's first line about the same sum follows none of them, and is passed over.
// Only the sums another unit read are kept by key: the lines of other units are noted as they
// come (with how many of the unit's lines had been read then), and matched against the unit's
// sums once the reading is over, in one sort, where a key for every sum of a batch of a million
// items cost a scattered hash entry each.
struct SumReaders {
  void take(off_t at, std::string_view line, const Unit& u) {
    const auto f = split(std::string(line));
    if (f.size() <= 6) return;
    met_.push_back({sumKey(f), u.lines.size(), {at, lineNumber(f[6].c_str())}});
  }
  // By sum: the lines of other units that read it after one of the lines about it of u (the
  // unit whose lines the reading gathered, read whole).
  const BySum<std::vector<SumReader>>& byKey(const Unit& u) const {
    if (!met_.empty()) {
      // Each sum of the unit with its first line about it.
      std::vector<std::pair<SumKey, std::size_t>> firsts;
      for (std::size_t i = 0; i < u.lines.size(); ++i)
        if (const auto& f = u.lines[i]; f[0] == "SUM" && f.size() > 6) firsts.emplace_back(sumKey(f), i);
      std::stable_sort(firsts.begin(), firsts.end(), [](const auto& a, const auto& b) { return sumBefore(a.first, b.first); });
      for (const Met& m : met_) {
        const auto at = std::lower_bound(firsts.begin(), firsts.end(), m.key,
                                         [](const auto& e, const SumKey& k) { return sumBefore(e.first, k); });
        if (at != firsts.end() && at->first == m.key && at->second < m.known) byKey_[m.key].push_back(m.reader);
      }
      met_.clear();
    }
    return byKey_;
  }

 private:
  struct Met {
    SumKey key;
    std::size_t known = 0;  // the unit's lines read before it
    SumReader reader;
  };
  mutable std::vector<Met> met_;  // not yet matched against the unit's sums
  mutable BySum<std::vector<SumReader>> byKey_;
};

// What the undo of a unit does: its lines undone, or the unit left as it stands (its records
// and the totals they moved), a record of it changed by another workstation since; left then
// names those records.
struct UndoPlan {
  int fd = -1;
  long id = 0;  // the unit's (its opening line's offset)
  const BySum<std::vector<SumReader>>* readers = nullptr;  // SumReaders
  std::string left;  // every step of the unit left: the whole unit stands
  std::string kept;  // some of its steps left, the others undone
  std::vector<std::string> back;  // the earlier files put back under their names, as the clerk finds them
};
// Once the unit is undone its lines are given up (u.lines, u.at empty).
void undoLines(Unit& u, const std::map<double, off_t>& takings, std::vector<double>& missed, UndoAreas& areas,
               UndoPlan& plan);

// One part of what a unit was doing, as unitDescription tells it: a person's part is named
// once the undo is done (describedText), by the person's code; any other as it was read.
struct DescribedPart {
  std::string text;
  std::string code;  // a person's: the code their name is read by
  long recno = 0;    // a person's record, when a line of the unit named it
};

// What a unit was doing, as the clerk who is to do it again knows it: whom its opening line
// names it for, and the persons, the invoices (number and total) and the payments (amount)
// whose records its lines name; none when it names none of them. The invoices and payments
// as their records stand before the undo (a payment it appended is gone after it); the
// persons are named by describedText once the undo is done. Read from the lines every unit
// writes, so that a journal of any version tells it.
std::vector<DescribedPart> unitDescription(const Unit& u, UndoAreas& areas) {
  // The persons first, then the invoices, then the payments: each table's records in the
  // order the lines first name them, each once (a unit may name tens of thousands).
  constexpr const char* kTables[] = {"atorzs", "szlafej", "befizet"};
  struct Named {
    std::vector<long> inOrder;
    std::unordered_set<long> seen;
  };
  Named named[std::size(kTables)];
  for (const auto& f : u.lines) {
    const Field kind = f[0];
    if (f.size() < 4 || !(kind == "RAW" || kind == "BEFORE" || kind == "AFTER" || kind == "AFTERH" ||
                          kind == "CHG" || kind == "APPEND" || kind == "APPENDH" || kind == "SUM"))
      continue;
    const auto table = std::find_if(std::begin(kTables), std::end(kTables), [&](const char* t) { return f[2] == t; });
    if (table == std::end(kTables)) continue;
    Named& n = named[table - std::begin(kTables)];
    if (const long recno = leadingNumber(f[3]); n.seen.insert(recno).second) n.inOrder.push_back(recno);
  }
  auto trimmed = [](const char* field) { return platform::ALLTRIM(db::fieldGetByName(field).textOr()); };
  std::vector<DescribedPart> parts;
  // Whom its opening line names it for first (a unit broken off before any record line names
  // no record), then what its records add. A person leads it as "name (code)".
  for (std::size_t at = 0; at < u.forWhom.size();) {
    const std::size_t comma = std::min(u.forWhom.find(", ", at), u.forWhom.size());
    DescribedPart part{u.forWhom.substr(at, comma - at), {}, 0};
    if (at == 0 && part.text.ends_with(")"))
      if (const std::size_t open = part.text.rfind(" ("); open != std::string::npos)
        part.code = part.text.substr(open + 2, part.text.size() - open - 3);
    parts.push_back(std::move(part));
    at = comma + 2;
  }
  for (std::size_t i = 0; i < std::size(kTables); ++i)
    for (const long recno : named[i].inOrder) {
      const std::string_view t = kTables[i];
      if (!areas.select(std::string(t)) || recno < 1 || recno > db::LASTREC()) continue;
      db::DBGOTO(recno);
      DescribedPart part;
      if (t == "atorzs") part = {trimmed("NEV") + " (" + trimmed("KOD") + ")", trimmed("KOD"), recno};
      else if (t == "szlafej") {
        const double number = db::fieldGetByName("ESZLASZ").numOr(0);
        part.text = (number != 0 ? platform::ALLTRIM(platform::STR(number, 10)) + ". számla" : std::string("számla")) +
                    " (" + forintText(db::fieldGetByName("ESZOSSZ").numOr(0)) + ")";
      } else {
        // A payment's record appended before its amount was written holds nothing typed.
        const double amount = db::fieldGetByName("BOSSZ").numOr(0);
        if (amount == 0) continue;
        part.text = "befizetés " + forintText(amount);
      }
      parts.push_back(std::move(part));
    }
  return parts;
}

// The text of unitDescription's parts, the persons named as their records stand once the
// undo is done: the record a line of the unit named, or else the one their code finds. Each
// name is read under the record's lock: a name another workstation's save is writing (a
// rename it has not finished, which may yet be given up) is no name that stands.
std::string describedText(std::vector<DescribedPart> parts, UndoAreas& areas) {
  for (DescribedPart& p : parts) {
    if (p.code.empty() || !areas.select("atorzs")) continue;
    if (p.recno == 0) {
      const int order = db::DBSETORDER(3);  // by code
      if (db::DBSEEK(Value(p.code))) p.recno = db::RECNO();
      db::DBSETORDER(order);
    }
    // A person the undo took back (appended by the unit) keeps the name the unit gave.
    if (p.recno == 0 || p.recno > db::LASTREC()) continue;
    lockRecord(p.recno);
    p.text = platform::ALLTRIM(db::fieldGetByName("NEV").textOr()) + " (" + p.code + ")";
    db::DBRUNLOCK(p.recno);
  }
  std::vector<std::string> texts;
  std::unordered_set<std::string_view> seen;
  for (const DescribedPart& p : parts)
    if (seen.insert(p.text).second) texts.push_back(p.text);
  constexpr std::size_t kShown = 4;
  std::string text;
  for (std::size_t i = 0; i < texts.size() && i < kShown; ++i) text += (i ? ", " : "") + texts[i];
  if (texts.size() > kShown) text += " és további " + std::to_string(texts.size() - kShown);
  return text;
}

// The units the last undo took back: their task, when and where they were started.
struct UndoneUnit {
  std::string task, when, who;
  std::vector<double> missed;  // the numbers it took that are missing from the invoices
  std::string what;            // unitDescription
  std::string left;            // the records that left the unit as it stands (UndoPlan)
  std::string kept;            // the records that left some of its steps as they stand
  std::string note;            // its note for the clerk (undonenotes.h), "" where none
  std::vector<std::string> back;  // UndoPlan's: the earlier files that stand again
};
std::vector<UndoneUnit>& lastUndone() {
  static std::vector<UndoneUnit> units;
  return units;
}

// The units the last undo left as they stand, as one of their tables could not be opened:
// an undo of part of a unit would leave it half done, as much as the break did.
struct HeldUpUnit {
  std::string task, when, who;
  std::string file;              // the table as the clerk finds it
  kerno::FileFailure failure;    // what stopped its open, or the undo's write (kind Write)
  bool damaged = false;          // a value a step is judged by is none its field can hold
};

// The units whose undo failed to write or sync in this process (by their opening line):
// what such a sync covered may never reach the disk, though a later sync of the file would
// answer as if it had, so none of them is closed before the program starts again.
std::set<std::string>& failedHere() {
  static std::set<std::string> units;
  return units;
}
std::string unitKey(long id, const Unit& u) { return std::to_string(id) + "\t" + u.task + "\t" + u.when + "\t" + u.who; }
std::vector<HeldUpUnit>& lastHeldUp() {
  static std::vector<HeldUpUnit> units;
  return units;
}

// The notes for the clerk here of units this process undid, to be taken out once she has
// read what was undone (undoneTold).
std::vector<std::string>& notesToForget() {
  static std::vector<std::string> lines;
  return lines;
}

// The note of a unit undone or left, for the clerk who started it (on this workstation or
// another): who, the task, when it was started, who undid it when, then what it was doing
// and what stands, and last the unit. A charging run of another workstation's clerk is told
// by her run's own start (charging::unfinishedRunText).
std::string noteOf(long id, const Unit& u, const std::vector<double>& missed, const std::string& what,
                   const std::string& left, const std::string& kept) {
  if (u.who.empty() || (u.task == "terheles" && left.empty() && u.who != workstation())) return {};
  std::string note = escape(u.who) + "\t" + escape(u.task) + "\t" + escape(u.when) + "\t" + nowAndHere();
  if (!left.empty()) {
    note += "\t" + escape(std::string(kNoteLeft) + left);
  } else {
    for (double n : missed) note += "\t" + platform::ALLTRIM(platform::STR(n, 10));
    if (!what.empty()) note += "\t" + escape(std::string(kNoteWhat) + what);
    // And what of it stands, so that she repeats only what was undone.
    if (!kept.empty()) note += "\t" + escape(std::string(kNoteKept) + kept);
  }
  return note + "\t" + kNoteUnit + std::to_string(id);
}

// A note's fields as the undo that wrote it had the unit (noteOf).
UndoneUnit undoneOfNote(const std::vector<std::string>& f) {
  UndoneUnit u{f[1], f[2], f[0], {}, {}, {}, {}, {}, {}};
  for (std::size_t i = 5; i < f.size(); ++i)
    if (f[i].rfind(kNoteWhat, 0) == 0) u.what = f[i].substr(std::string_view(kNoteWhat).size());
    else if (f[i].rfind(kNoteKept, 0) == 0) u.kept = f[i].substr(std::string_view(kNoteKept).size());
    else if (f[i].rfind(kNoteLeft, 0) == 0) u.left = f[i].substr(std::string_view(kNoteLeft).size());
    else if (f[i].rfind(kNoteUnit, 0) != 0) u.missed.push_back(std::strtod(f[i].c_str(), nullptr));
  return u;
}


// Turns the opening line of a unit into "GONE" where it stands: a unit undone on a disk
// that has no room for its closing line is then no unit any more. False when even that
// could not be written.
bool markGone(long id) { return turnKind(id, "UNIT", "GONE"); }

// Closes a unit the undo has taken back, saying who did it and when: the line is on the disk
// before the undo is told and before the journal may be emptied. Where its sync fails the
// line is withdrawn where it stands (it may never reach the disk), the failure raised: the
// unit stays open for the next undo, which finds every change of this one made and closes it.
// The line carries the undo's own event line as its due work (closingwork.h), so that the
// line is in the log once for an undo closed, never for one that was not: where its due
// mark stands, -1 where the unit could only be marked gone (no room for the line).
off_t closeUndone(int fd, long id, const std::vector<std::string>& work) {
  off_t at = -1;
  const std::string line = "DROP\t" + std::to_string(id) + "\t" + nowAndHere() + "\t" + dueFields(work);
  try {
    at = appendLine(fd, line, false);
  } catch (const platform::RuntimeError&) {
    if (!markGone(id)) throw;
    return -1;
  }
  try {
    syncJournal(fd, journalFile());
  } catch (const platform::RuntimeError&) {
    (void)turnKind(at, "DROP", kWithdrawnKind);
    throw;
  }
  return at + static_cast<off_t>(dueMarkIn(line));
}

// Undoes the lines of one unit, the last first; the numbers it took that are missing from
// the invoices now. Their events are logged once the tables of the undo are closed: one
// it has alone may be the event log.
// Every table of the unit is opened first: where one cannot be, nothing of the unit is
// undone (held names it), and the unit stays for a later undo.
bool undoUnit(int fd, long id, Unit& u, const std::map<double, off_t>& takings, const SumReaders& readers,
              std::string& what, std::vector<double>& missed, HeldUpUnit& held, std::string& left, std::string& kept,
              std::vector<std::string>& putBack) {
  const shell::SelectedAreaGuard back;
  forgetSumsApart();
  {
    UndoAreas areas;
    for (const std::string& table : tablesOf(u)) areas.select(table);
    if (const auto* failed = areas.heldUp()) {
      held.file = kerno::tableDirectory(failed->first) + failed->first + ".dbf";
      held.failure = failed->second;
      held.damaged = damagedCause(failed->second.cause);
      return false;
    }
    // A charging run and a posting are finished by their own menu items, the reading of
    // older debits by the next billing task: none is done again by hand.
    const bool described = u.task != "terheles" && u.task != "bank" && u.task != "regiterh";
    std::vector<DescribedPart> parts;
    if (described) parts = unitDescription(u, areas);
    // The undo writes old bytes over the unit's records: announced first, so that a next
    // undo takes a write of them cut short for this one's (a failure is raised, and the unit
    // stays as it stands). Only an earlier announcement lets this undo take that shape.
    if (!announcedBack(u)) {
      appendLine(fd, "BACK\t" + std::to_string(id), false);
      syncJournal(fd, journalFile());
    }
    areas.markInFlightOnDisk();
    UndoPlan plan{fd, id, &readers.byKey(u), {}, {}, {}};
    undoLines(u, takings, missed, areas, plan);
    left = plan.left;
    kept = plan.kept;
    putBack = std::move(plan.back);
    if (described) what = describedText(std::move(parts), areas);
    areas.settle();
  }
  for (double n : missed) shell::ESEMIR(missedEvent(n));
  return true;
}

// The folder of a file a line names, ending in "/": a root folder held by its descriptor
// ("/proc/self/fd/N/") is reached so, its bare name being the descriptor's own link.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Takes back the final name a broken unit gave a file (NAMED): the file goes, under its
// final name or, the rename never made, under its work name, but only the very file the
// unit named (its identity: not an earlier file the name held, nor one put there since)
// and only a regular file, never a link. A name left empty is no fault; a removal that
// fails is raised, the unit staying open for the next undo.
void takeNameBack(const LineView& f, NamedRoots& roots) {
  for (const Field named : {f[3], f[2]}) {
    const auto at = roots.path(std::string(named));
    if (!at) continue;
    const std::string& path = *at;
    struct stat st;
    if (platform::sys::io::lookAt(path, st) != 0 || !S_ISREG(st.st_mode) || fileIdentity(st) != f[4]) continue;
    if (const int err = platform::sys::io::removeFile(path))
      db::fail(db::dbgen::Write, std::string("unlink failed: ") + std::strerror(err), path, db::osCodeOf(err));
    const std::string folder = folderOf(path);
    if (const int err = platform::sys::io::syncFolder(folder))
      db::failSync(std::string("sync failed: ") + std::strerror(err), folder, db::osCodeOf(err));
  }
}

// The size of the pieces a disk writes whole: a power cut during a write leaves each of
// them all new or all old.
constexpr std::size_t kSector = 512;

// Whether a record's bytes (its deletion flag first) are what a write of the new ones over
// the old ones leaves when it is cut short, the record standing at offset at of its file:
// the new bytes up to one point and the old after it, as a disk that refuses the rest of a
// write leaves them; a power cut may keep or lose each sector of the disk apart, so within
// each sector's part of the record the same holds, and after a part cut within itself
// nothing is new. A write of the old bytes over the new ones cut short (the drop of a failed
// change, an undo's own write) leaves the same shape the other way round: it is taken only
// where the unit announced such writes (back: its BACK line, on the disk before any of
// them). Any other mix (new bytes, old ones, then new ones again; old ones then new where
// nothing was announced) is a later write of another workstation that agrees with the one
// image or the other here and there, and is no cut of the unit's.
bool cutShapeOf(std::string_view now, std::string_view made, std::string_view was, std::uint64_t at) {
  if (now.size() != made.size() || now.size() != was.size()) return false;
  bool cut = false;  // a part before held the point where the write stopped
  for (std::size_t from = 0; from < now.size();) {
    const std::size_t to = std::min(now.size(), from + (kSector - (at + from) % kSector));
    const std::size_t n = to - from;
    const bool allNew = now.substr(from, n) == made.substr(from, n), allOld = now.substr(from, n) == was.substr(from, n);
    if (allNew && cut && !allOld) return false;
    if (!allNew && !allOld) {
      if (cut) return false;
      std::size_t i = from;
      while (i < to && now[i] == made[i]) ++i;
      while (i < to && now[i] == was[i]) ++i;
      if (i < to) return false;
      cut = true;
    }
    from = to;
  }
  return true;
}

bool cutShape(std::string_view now, std::string_view made, std::string_view was, std::uint64_t at, bool back) {
  return cutShapeOf(now, made, was, at) || (back && cutShapeOf(now, was, made, at));
}

// The selected area's record as a write leaves it: its deletion flag ("1" deleted) and its
// field bytes, one after the other; and the offset of the record in its file.
std::string wholeRecord(std::string_view deleted, std::string_view fields) {
  std::string r(1, deleted == "1" ? '*' : ' ');
  r.append(fields);
  return r;
}
std::uint64_t recordOffset(long recno) {
  const auto& area = db::Workspace::current().currentArea();
  return static_cast<std::uint64_t>(area.headerLen()) +
         static_cast<std::uint64_t>(recno - 1) * static_cast<std::uint64_t>(area.recordLen());
}

// The lines the undo read to judge the steps and records of units (stepLinesJudged).
std::uint64_t g_stepLinesJudged = 0;

// Places of a unit's lines by their record, each record's in the unit's order: one sorted
// run, where a tree of a batch's records held a node and a vector for each.
class LinesOfRecords {
 public:
  void add(const RecordOf& r, std::size_t line) { all_.emplace_back(r, line); }
  // Once every line is added.
  void sort() {
    const auto byRecord = [](const auto& a, const auto& b) { return NumberFirst{}(a.first, b.first); };
    if (!std::is_sorted(all_.begin(), all_.end(), byRecord)) std::stable_sort(all_.begin(), all_.end(), byRecord);
    records_.reserve(all_.size());
    lines_.reserve(all_.size());
    for (const auto& [r, line] : all_) {
      records_.push_back(r);
      lines_.push_back(line);
    }
    all_ = {};
  }
  // The record's lines, none where it has none.
  std::span<const std::size_t> of(const RecordOf& r) const {
    const auto [from, to] = std::equal_range(records_.begin(), records_.end(), r, NumberFirst{});
    return {lines_.data() + (from - records_.begin()), static_cast<std::size_t>(to - from)};
  }

 private:
  std::vector<std::pair<RecordOf, std::size_t>> all_;
  std::vector<RecordOf> records_;
  std::vector<std::size_t> lines_;
};

// The places of a unit's APPEND and APPENDH lines, by their table and record, in the unit's
// order.
using AppendLinesOf = LinesOfRecords;
// bare, when given, learns whether the unit holds such a line without bytes or hash (an
// earlier build's, its record only), which the list leaves out.
AppendLinesOf appendLinesOf(const Unit& u, bool* bare = nullptr) {
  AppendLinesOf out;
  if (bare) *bare = false;
  for (std::size_t i = 0; i < u.lines.size(); ++i) {
    const auto& f = u.lines[i];
    if (!(f[0] == "APPEND" || f[0] == "APPENDH")) continue;
    if (f.size() > 4) out.add({f[2], leadingNumber(f[3])}, i);
    else if (bare && f.size() > 3) *bare = true;
  }
  out.sort();
  return out;
}

// Whether the selected record, which a unit appended (APPEND lines with the bytes it filled it
// with, one before each write of a fill: an empty one says blank; or APPENDH lines with their
// hash), is as the unit left it: blank, as any of its fills, or as a write of one fill over
// the one before it (blank at first) cut short left it. Anything else is another
// workstation's write since.
// appends: the unit's appendLinesOf, so that each record of a batch is judged by its own
// lines, not by all of the batch's.
bool appendedAsLeft(const Unit& u, const AppendLinesOf& appends, std::string_view table, long recno, bool back) {
  if (blankRecord()) return true;
  const auto own = appends.of({table, recno});
  if (own.empty()) return false;
  const auto& area = db::Workspace::current().currentArea();
  const std::string_view now = area.fieldsBytes();
  // The record as it stands whole, and the fill before each, made only for the bytes an
  // APPEND line carries (a batch's appends carry their hash, asked without a copy).
  std::optional<std::string> standing;
  std::string before;
  g_stepLinesJudged += own.size();
  for (const std::size_t i : own) {
    const auto& f = u.lines[i];
    if (f[0] == "APPENDH") {
      if (wholeHashMatches(f[4], now)) return true;
      continue;
    }
    if (f[4].size() != now.size()) continue;
    if (now == f[4]) return true;
    if (!standing) standing = wholeRecord(area.deleted() ? "1" : "0", now);
    if (before.empty()) before.assign(now.size(), ' ');
    if (cutShape(*standing, wholeRecord("0", f[4]), wholeRecord("0", before), recordOffset(recno), back)) return true;
    before = f[4];
  }
  return false;
}

// A CHG line's changed fields (its number, old bytes, new bytes, from its seventh field on)
// as they stand in the selected record: visit(position, now, old, new) for each; false when
// the line does not fit the table (a field it names is not there or has another length).
template <class Visit>
bool eachChangedField(const LineView& f, Visit visit) {
  const auto& area = db::Workspace::current().currentArea();
  for (std::size_t k = 6; k + 2 < f.size(); k += 3) {
    const int pos = std::atoi(f[k].c_str());
    if (pos < 1 || pos > area.fieldCount()) return false;
    const std::string_view now = area.fieldBytes(pos);
    if (now.size() != f[k + 1].size() || now.size() != f[k + 2].size()) return false;
    if (!visit(pos, now, std::string_view(f[k + 1]), std::string_view(f[k + 2]))) return false;
  }
  return true;
}

// Whether the selected record is as the CHG line's change left it, its running sums apart:
// its deletion flag and the hash of its bytes.
bool asChangeLeft(const LineView& f) {
  const auto& area = db::Workspace::current().currentArea();
  return f[4].size() == 2 && f[4][1] == (area.deleted() ? '1' : '0') &&
         hashMatches(f[5], area.fieldsBytes(), sumsApart(area));
}

// Whether the selected record stands as the CHG line's change left it by the fields that
// change made (each its new bytes, or its old ones) and its deletion flag: its other fields
// may hold what another workstation wrote since, which stays when the change is taken back.
bool changedFieldsAsLeft(const LineView& f) {
  const auto& area = db::Workspace::current().currentArea();
  if (f[4].size() != 2 || f[4][1] != (area.deleted() ? '1' : '0')) return false;
  return eachChangedField(f, [&](int pos, std::string_view now, std::string_view was, std::string_view made) {
    return sumField(area, pos) || now == made || now == was;
  });
}

// The selected record, locked, as a write of the CHG line's change cut short left it (each
// byte of the fields it changed the old or the new one, the rest as the change left it):
// put back whole from the old bytes, its running sums included; true when it was.
bool changeCutShort(const LineView& f, bool back) {
  auto& area = db::Workspace::current().currentArea();
  if (f[4].size() != 2) return false;
  const char deleted = area.deleted() ? '1' : '0';
  if (deleted != f[4][0] && deleted != f[4][1]) return false;
  // A record that holds every byte the change made is no write of it cut short (a batch's
  // records nearly all are so, asked without a copy of them).
  if (deleted == f[4][1] && eachChangedField(f, [&](int, std::string_view now, std::string_view, std::string_view m) {
        return now == m;
      }))
    return false;
  // The record as the change left it and as it was before, wherever the cut fell: the hash
  // tells whether the rest is the unit's.
  std::string left(area.fieldsBytes()), before(left);
  bool whole = deleted == f[4][1];
  const bool fits = eachChangedField(f, [&](int pos, std::string_view now, std::string_view was, std::string_view made) {
    whole = whole && now == made;
    const std::size_t at = area.fieldOffset(pos) - 1;
    left.replace(at, made.size(), made);
    before.replace(at, was.size(), was);
    return true;
  });
  if (!fits || whole || !hashMatches(f[5], left, sumsApart(area))) return false;
  const std::string now = wholeRecord(deleted == '1' ? "1" : "0", area.fieldsBytes());
  const std::string made = wholeRecord(f[4].substr(1, 1), left), was = wholeRecord(f[4].substr(0, 1), before);
  if (!cutShape(now, made, was, recordOffset(db::RECNO()), back)) return false;
  eachChangedField(f, [&](int pos, std::string_view, std::string_view was, std::string_view) {
    area.fieldPutBytes(pos, was);
    return true;
  });
  if (f[4][0] == '1') db::DBDELETE();
  else db::DBRECALL();
  return true;
}

// The records a write of the unit left cut short (its first bytes new, the rest old, as
// a disk that refused the rest of the write leaves them), put back whole from their
// before-images, the running sums included: the unit held the record's lock from its
// before-image to its write, and no billing task of another workstation writes a record
// before it has undone the units whose process died, so bytes that are nothing but the
// unit's old and new ones in the shape a cut write leaves (cutShape) are the unit's own.
// Only the record's last change by the unit
// is asked about (its earlier ones are undone from the record this puts back). A record
// as the unit left it, or one another workstation wrote since, is the other lines' to
// undo. Returns the lines whose record was put back here.
std::set<std::size_t> putBackCutRecords(const Unit& u, UndoAreas& areas) {
  const bool back = announcedBack(u);
  // Each record's last change: RAW, AFTER; or the CHG line twice. Found from the change lines
  // sorted by table (by name) and record, each record's in their order: a batch of a million
  // items has millions of them, which a tree of them by record kept node by node.
  std::vector<std::string_view> tables;
  struct ChangeLine {
    std::uint32_t table;  // its place among tables, then its rank by name
    long record;
    std::size_t line;
  };
  std::vector<ChangeLine> changeLines;
  for (std::size_t i = 0; i < u.lines.size(); ++i) {
    const auto& f = u.lines[i];
    if (f.size() <= 5 || (f[0] != "RAW" && f[0] != "CHG" && f[0] != "AFTER")) continue;
    auto t = std::find(tables.begin(), tables.end(), f[2]);
    if (t == tables.end()) t = tables.insert(tables.end(), f[2]);
    changeLines.push_back({static_cast<std::uint32_t>(t - tables.begin()), leadingNumber(f[3]), i});
  }
  std::vector<std::uint32_t> rank(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t)
    rank[t] = static_cast<std::uint32_t>(std::count_if(tables.begin(), tables.end(), [&](std::string_view o) { return o < tables[t]; }));
  for (ChangeLine& c : changeLines) c.table = rank[c.table];
  std::stable_sort(changeLines.begin(), changeLines.end(), [](const ChangeLine& a, const ChangeLine& b) {
    return a.table != b.table ? a.table < b.table : a.record < b.record;
  });
  std::vector<std::pair<std::pair<std::string_view, long>, std::pair<std::size_t, std::size_t>>> lastChange;
  for (std::size_t at = 0; at < changeLines.size();) {
    const ChangeLine first = changeLines[at];
    std::optional<std::size_t> raw;  // the record's last RAW line so far
    std::optional<std::pair<std::size_t, std::size_t>> last;
    for (; at < changeLines.size() && changeLines[at].table == first.table && changeLines[at].record == first.record; ++at) {
      const std::size_t i = changeLines[at].line;
      const Field kind = u.lines[i][0];
      if (kind == "RAW") raw = i;
      else if (kind == "CHG") last = {i, i};
      else if (raw) last = {*raw, i};
    }
    if (last) lastChange.push_back({{u.lines[first.line][2], first.record}, *last});
  }
  std::set<std::size_t> done;
  for (const auto& [key, change] : lastChange) {
    const auto& before = u.lines[change.first];
    const auto& after = u.lines[change.second];
    if (!areas.select(std::string(key.first)) || key.second < 1 || key.second > db::LASTREC()) continue;
    lockRecord(key.second);
    if (change.first == change.second) {
      if (changeCutShort(before, back)) done.insert(change.first);
      release();
      continue;
    }
    auto& area = db::Workspace::current().currentArea();
    const std::string_view now = area.fieldsBytes();
    const std::string deleted = db::DELETED() ? "1" : "0";
    const bool asLeft = now == after[5] && deleted == after[4];
    const std::string standing = wholeRecord(deleted, now), made = wholeRecord(after[4], after[5]),
                      was = wholeRecord(before[4], before[5]);
    if (!asLeft && cutShape(standing, made, was, recordOffset(key.second), back)) {
      std::size_t at = 0;
      for (int k = 1; k <= area.fieldCount(); ++k) {
        const std::size_t len = area.fieldBytes(k).size();
        area.fieldPutBytes(k, std::string_view(before[5]).substr(at, len));
        at += len;
      }
      if (before[4] == "1") db::DBDELETE();
      else db::DBRECALL();
      done.insert(change.first);
    }
    release();
  }
  return done;
}

// Removes a regular file (never a link) where it stands; a removal that fails is raised,
// the unit staying open for the next undo. True when one was removed.
bool removeRegular(const std::string& path) {
  struct stat st;
  if (platform::sys::io::lookAt(path, st) != 0 || !S_ISREG(st.st_mode)) return false;
  bool removed = false;
  if (const int err = platform::sys::io::removeFile(path, &removed))
    db::fail(db::dbgen::Write, std::string("unlink failed: ") + std::strerror(err), path, db::osCodeOf(err));
  return removed;
}

// Removes what a broken unit left under a work name it journalled (WORK): the file, a
// table's mark file beside it, and the names the file was being written under before it
// took the work name (".<name>.XXXXXX" in its folder).
void removeWorkFiles(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string folder = folderOf(path);
  bool removed = removeRegular(path);
  if (platform::LOWER(p.extension().string()) == ".dbf")
    removed = removeRegular((p.parent_path() / (p.stem().string() + ".ntm")).string()) || removed;
  const std::string lead = "." + p.filename().string() + ".";
  std::vector<std::string> names;
  (void)platform::sys::namesIn(folder, names);  // beneath the data folder the start holds
  for (const std::string& name : names)
    if (name.size() == lead.size() + 6 && name.rfind(lead, 0) == 0)
      removed = removeRegular((std::filesystem::path(folder) / name).string()) || removed;
  if (!removed) return;
  if (const int err = platform::sys::io::syncFolder(folder))
    db::failSync(std::string("sync failed: ") + std::strerror(err), folder, db::osCodeOf(err));
}

// Puts back the file a broken unit kept under a second name until its end (a WORK line with
// the target and the file's identity: the earlier table a hand-over replaced), once the new
// version's name is taken back (by the unit's later lines, undone first) and nothing stands
// under the target: it holds what it held before the unit. The second name goes otherwise
// (the very file still under the target, as the rename never came; or another's file put
// there since, which stays), as any work name does.
// True where it was put back.
bool putKeptBack(const LineView& f, NamedRoots& roots) {
  const auto kept = roots.path(std::string(f[2]));
  if (!kept) return false;
  const auto target = roots.path(std::string(f[3]));
  struct stat st;
  if (target && platform::sys::io::lookAt(*kept, st) == 0 && S_ISREG(st.st_mode) && fileIdentity(st) == f[4] &&
      platform::sys::io::lookAt(*target, st) != 0) {
    const int err = platform::sys::io::renameNewSynced(*kept, *target);
    if (err == 0) return true;
    if (err != EEXIST)
      db::fail(db::dbgen::Write, std::string("rename failed: ") + std::strerror(err), *target, db::osCodeOf(err));
  }
  removeWorkFiles(*kept);
  return false;
}

// The file a line names as the clerk finds it: under its folder beside the data folder (its
// token's), or in the data folder.
std::string namedShown(const std::string& field) {
  const std::size_t slash = field.find('/');
  if (slash != std::string::npos && slash > 0)
    if (const std::string folder = rootFolder(std::string_view(field).substr(0, slash)); !folder.empty())
      return platform::path::forOutsideFile(folder + field.substr(slash + 1));
  return platform::path::forOutsideFile(journalPath(field).value_or(field));
}

// A record as the clerk finds it: the table, its number, and what it holds (a payment's
// amount, an invoice's number, a person's name).
std::string recordShown(const std::string& table, long recno) {
  std::string text = "a(z) " + platform::UPPER(table) + " tábla " + std::to_string(recno) + ". rekordja";
  const auto trimmed = [](const char* field) { return platform::ALLTRIM(db::fieldGetByName(field).textOr()); };
  if (table == "befizet") text += " (befizetés " + forintText(db::fieldGetByName("BOSSZ").numOr(0)) + ")";
  else if (table == "szlafej")
    text += " (" + platform::ALLTRIM(platform::STR(db::fieldGetByName("ESZLASZ").numOr(0), 10)) + ". számla)";
  else if (table == "atorzs") text += " (" + trimmed("NEV") + ", " + trimmed("KOD") + ")";
  return text;
}

// The records of a unit that moved its totals (a payment, not the invoice or person whose
// sums it moved) and that another workstation changed after the unit left them: neither as
// the unit's change left them nor as they were before it (a write of the unit cut short,
// put back already, is neither). A record holding sums the unit moved is no such record:
// its sums go by their own lines, its other fields by its before-image where they are as
// the unit left them. Only the records whose lines carry their bytes before and after the
// change are asked.
// The before-image each AFTER line's change was made from (its record's RAW line before it),
// by the lines' places in the unit.
std::map<std::size_t, std::size_t> rawsOfAfters(const Unit& u) {
  std::map<std::size_t, std::size_t> rawOfAfter;
  std::map<RecordOf, std::size_t, NumberFirst> lastRaw;
  for (std::size_t i = 0; i < u.lines.size(); ++i) {
    const auto& f = u.lines[i];
    if (f.size() <= 5 || (f[0] != "RAW" && f[0] != "AFTER")) continue;
    const std::pair<std::string_view, long> key{f[2], leadingNumber(f[3])};
    if (f[0] == "RAW") lastRaw[key] = i;
    else if (const auto raw = lastRaw.find(key); raw != lastRaw.end()) rawOfAfter[i] = raw->second;
  }
  return rawOfAfter;
}

// stepLines: the places of the step's lines in the unit, in their order; rawOfAfter: the
// unit's rawsOfAfters. Only the step's own lines are read, so that a batch of many steps
// is judged in the time of its lines, not of its lines for every step.
std::vector<std::string> changedByOthers(const Unit& u, const std::set<std::size_t>& putBack, UndoAreas& areas,
                                         std::span<const std::size_t> stepLines,
                                         const std::map<std::size_t, std::size_t>& rawOfAfter, bool builtOn,
                                         const AppendLinesOf& appends, bool back) {
  // A step whose totals no later unit moved on is judged only by the records it appended.
  if (!builtOn && std::none_of(stepLines.begin(), stepLines.end(), [&](std::size_t i) {
        const auto& f = u.lines[i];
        return f.size() > 4 && (f[0] == "APPEND" || f[0] == "APPENDH");
      })) {
    g_stepLinesJudged += stepLines.size();
    return {};
  }
  // The records holding sums of the step, those put back whole, and each record's lines
  // about its bytes (a record the unit changed more than once may stand as any of its
  // changes left it, or as it was before the first): sorted runs, a step of a batch's
  // thousands holding a few lines.
  // (Kept from step to step: a batch's thousands of steps, no allocation for each.)
  static std::vector<RecordOf> holdingSums, cut;
  static std::vector<std::pair<RecordOf, std::size_t>> linesOf;
  holdingSums.clear();
  cut.clear();
  linesOf.clear();
  g_stepLinesJudged += stepLines.size();
  for (const std::size_t i : stepLines) {
    const auto& f = u.lines[i];
    if (f.size() <= 3) continue;
    const RecordOf key{f[2], leadingNumber(f[3])};
    if (f[0] == "SUM") holdingSums.push_back(key);
    else if (putBack.count(i)) cut.push_back(key);
    else if ((f.size() > 5 && (f[0] == "RAW" || f[0] == "AFTER" || f[0] == "CHG")) ||
             (f.size() > 4 && (f[0] == "APPEND" || f[0] == "APPENDH")))
      linesOf.emplace_back(key, i);
  }
  std::sort(holdingSums.begin(), holdingSums.end());
  std::sort(cut.begin(), cut.end());
  // (Stable: a record's lines stay in their order; the records in the order of their keys.)
  const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (linesOf.size() <= 32) {
    // A step's few lines sorted in place, with no buffer made for it.
    for (std::size_t k = 1; k < linesOf.size(); ++k)
      for (std::size_t j = k; j > 0 && byKey(linesOf[j], linesOf[j - 1]); --j) std::swap(linesOf[j], linesOf[j - 1]);
  } else if (!std::is_sorted(linesOf.begin(), linesOf.end(), byKey)) {
    std::stable_sort(linesOf.begin(), linesOf.end(), byKey);
  }
  const auto appendLine = [&](std::size_t i) { return u.lines[i][0] == "APPEND" || u.lines[i][0] == "APPENDH"; };
  // A step whose totals no later unit moved on (builtOn) is taken back field by field, a
  // field another workstation wrote since keeping its bytes: nothing the other did counted
  // on the step's figures. Only a record the step appended, which the other wrote, holds it.
  std::vector<std::string> left;
  static std::vector<std::size_t> lines;
  for (std::size_t run = 0; run < linesOf.size();) {
    const RecordOf key = linesOf[run].first;
    lines.clear();
    for (; run < linesOf.size() && linesOf[run].first == key; ++run) lines.push_back(linesOf[run].second);
    if (std::binary_search(holdingSums.begin(), holdingSums.end(), key) ||
        std::binary_search(cut.begin(), cut.end(), key))
      continue;
    if (!builtOn && std::none_of(lines.begin(), lines.end(), appendLine)) continue;
    // Only where the lines tell the record as the unit left it.
    if (std::none_of(lines.begin(), lines.end(), [&](std::size_t i) { return u.lines[i][0] != "RAW"; })) continue;
    if (!areas.select(std::string(key.first)) || key.second < 1 || key.second > db::LASTREC()) continue;
    lookAt(key.second);
    const auto& area = db::Workspace::current().currentArea();
    const std::string deleted = area.deleted() ? "1" : "0";
    const bool known = std::any_of(lines.begin(), lines.end(), [&](std::size_t i) {
      const auto& f = u.lines[i];
      // A record the unit appended: blank, or as it filled it (its bytes, or their hash).
      if (f[0] == "APPEND" || f[0] == "APPENDH") return appendedAsLeft(u, appends, key.first, key.second, back);
      // A change: the fields it made as it made them (or as they were before it).
      if (f[0] == "AFTER")
        if (const auto raw = rawOfAfter.find(i); raw != rawOfAfter.end())
          return deleted == f[4] && fieldsAsMade(f[5], u.lines[raw->second][5]);
      if (f[0] != "CHG") return deleted == f[4] && sameApartFromSums(f[5]);
      return asChangeLeft(f) || changedFieldsAsLeft(f) ||
             (f[4].size() == 2 && deleted[0] == f[4][0] &&
              eachChangedField(f, [](int, std::string_view now, std::string_view was, std::string_view) {
                return now == was;
              }));
    });
    if (!known) left.push_back(recordShown(std::string(key.first), key.second));
    lookedAt(key.second);
  }
  return left;
}




// Money has no digits past the fillér: a sum as a task wrote it may differ from was + delta
// in the last bits of a double.
bool sameSum(double a, double b) { return std::abs(a - b) < 1e-7; }

// What a running sum holds once the unit's lines about it (lines, in the file's order) are
// taken back, from what it holds now. Each line, the last first, is taken back by its values:
// a sum holding what the line's change made goes back to what it was before; one holding a
// value it had before the line (the change never reached the record, or an undo broken off
// took it back already) stays; so an undo that runs again changes nothing. Another unit's
// line that read the sum after the line says whether the change had reached the record
// (what that unit added since stays); a value no line knows was moved by a writer that
// journals nothing, and the change alone is taken out of it.
double sumUndone(double now, const Unit& u, const std::vector<std::size_t>& lines, const std::vector<SumReader>& readers) {
  double v = now;
  for (std::size_t k = lines.size(); k-- > 0;) {
    const auto& f = u.lines[lines[k]];
    const double delta = lineNumber(f[5].c_str()), was = lineNumber(f[6].c_str());
    const auto reader = std::find_if(readers.begin(), readers.end(), [&](const SumReader& r) { return r.at > u.at[lines[k]]; });
    if (reader != readers.end()) {
      if (sameSum(reader->seen, was + delta)) {
        v -= delta;
        continue;
      }
      if (sameSum(reader->seen, was)) continue;
    }
    if (sameSum(v, was + delta)) {
      v = was;
      continue;
    }
    bool earlier = sameSum(v, was);
    for (std::size_t j = 0; j < k && !earlier; ++j) {
      const auto& e = u.lines[lines[j]];
      const double eWas = lineNumber(e[6].c_str());
      earlier = sameSum(v, eWas) || sameSum(v, eWas + lineNumber(e[5].c_str()));
    }
    if (!earlier) v -= delta;
  }
  return v;
}

// Whether the change a SUM line journals never reached its record: the record's old contents
// went in before it (a RAW line opening the change) and its new contents never did, which go
// in before the record's write. Whatever the sum holds then is none of this line's.
// The places of a unit's lines about each record (its table and record number as the lines
// give them), in their order: every such line once, sorted by its record and then its place
// (a batch of a million items holds millions of them: no tree of them, no string for each),
// and where each line stands among them.
struct LinesByRecord {
  struct Entry {
    std::uint32_t table = 0;  // the place of its table's name among the unit's tables
    long record = 0;
    std::size_t line = 0;
    bool sameRecord(const Entry& o) const { return table == o.table && record == o.record; }
  };
  std::vector<Entry> sorted;
  std::vector<std::size_t> at;  // by line: its place in sorted (npos: a line about no record)
};
LinesByRecord linesByRecord(const Unit& u) {
  LinesByRecord out;
  std::vector<std::string_view> tables;
  // Each table's lines in the unit's order: a batch's records mostly come in the order of
  // their numbers already, and a table's lines then need no sort at all.
  std::vector<std::vector<LinesByRecord::Entry>> ofTable;
  out.at.assign(u.lines.size(), std::string::npos);
  for (std::size_t i = 0; i < u.lines.size(); ++i) {
    const auto& f = u.lines[i];
    if (f.size() <= 3) continue;
    const std::string_view table = f[2];
    auto t = std::find(tables.begin(), tables.end(), table);
    if (t == tables.end()) {
      t = tables.insert(tables.end(), table);
      ofTable.emplace_back();
    }
    const auto n = static_cast<std::uint32_t>(t - tables.begin());
    ofTable[n].push_back({n, leadingNumber(f[3]), i});
  }
  const auto byRecord = [](const LinesByRecord::Entry& a, const LinesByRecord::Entry& b) { return a.record < b.record; };
  for (auto& lines : ofTable) {
    // (Stable: a record's lines stay in their order.)
    if (!std::is_sorted(lines.begin(), lines.end(), byRecord)) std::stable_sort(lines.begin(), lines.end(), byRecord);
    out.sorted.insert(out.sorted.end(), lines.begin(), lines.end());
  }
  for (std::size_t k = 0; k < out.sorted.size(); ++k) out.at[out.sorted[k].line] = k;
  return out;
}

// byRecord: the unit's linesByRecord. Only the lines about the sum's record are read: a
// batch of many records is asked in the time of its lines.
bool neverWritten(const Unit& u, std::size_t sum, const LinesByRecord& byRecord) {
  const auto made = [](const Field& kind) { return kind == "AFTER" || kind == "AFTERH" || kind == "CHG"; };
  const auto& lines = byRecord.sorted;
  const std::size_t at = byRecord.at[sum];
  bool opened = false;
  for (std::size_t j = at; j > 0 && lines[j - 1].sameRecord(lines[at]);) {
    ++g_stepLinesJudged;
    const auto& f = u.lines[lines[--j].line];
    if (made(f[0])) return false;
    if (f[0] == "RAW") {
      opened = true;
      break;
    }
  }
  if (!opened) return false;
  for (std::size_t j = at + 1; j < lines.size() && lines[j].sameRecord(lines[at]); ++j) {
    ++g_stepLinesJudged;
    const auto& f = u.lines[lines[j].line];
    if (made(f[0])) return false;
    if (f[0] == "RAW") break;
  }
  return true;
}

// The kind of the line on which an undo notes what each running sum of the unit is to hold
// once it is undone (table, record, field and value, one after the other): on the disk
// before the first sum is written, so that an undo broken off anywhere and done again writes
// the very same values, never taking a change back twice.
constexpr std::string_view kSumsBack = kSumsBackKind;

// What each running sum the unit's lines change is to hold once it is undone: as an earlier
// undo of the unit noted it, or worked out now (sumUndone) and noted, the line synced.
SumTargets sumsUndone(const Unit& u, UndoAreas& areas, const UndoPlan& plan, const std::set<std::size_t>& keptLines) {
  SumTargets targets;
  for (const auto& f : u.lines)
    if (f[0] == kSumsBack) {
      for (std::size_t k = 2; k + 3 < f.size(); k += 4)
        targets.add({f[k], leadingNumber(f[k + 1]), f[k + 2]}, lineNumber(f[k + 3].c_str()));
      targets.sort();
      return targets;
    }
  // The unit's lines about each sum, in the order of the sums' records, table by table (a
  // batch's records a stretch at a time, never all over a table larger than what its reads
  // keep), each sum's lines in the file's order: one sorted run, no entry of its own for
  // each sum.
  std::vector<std::pair<SumKey, std::size_t>> linesOf;
  // A sum whose record's old contents no line journals was written, for all neverWritten
  // knows: a unit without such lines (a batch's sums, its changes journalled as they are
  // made) needs no lines by record.
  const bool anyRaw = std::any_of(u.lines.begin(), u.lines.end(), [](const auto& f) { return f[0] == "RAW"; });
  const LinesByRecord byRecord = anyRaw ? linesByRecord(u) : LinesByRecord{};
  for (std::size_t i = 0; i < u.lines.size(); ++i)
    if (u.lines[i][0] == "SUM" && u.lines[i].size() > 6 && !keptLines.count(i) &&
        !(anyRaw && neverWritten(u, i, byRecord)))
      linesOf.emplace_back(sumKey(u.lines[i]), i);
  if (linesOf.empty()) return targets;
  const auto bySum = [](const auto& a, const auto& b) { return sumBefore(a.first, b.first); };
  if (!std::is_sorted(linesOf.begin(), linesOf.end(), bySum)) std::stable_sort(linesOf.begin(), linesOf.end(), bySum);
  const auto& readers = *plan.readers;
  const std::vector<SumReader> none;
  targets.reserve(linesOf.size());
  std::vector<std::size_t> lines;
  for (std::size_t at = 0; at < linesOf.size();) {
    const SumKey key = linesOf[at].first;
    lines.clear();
    for (; at < linesOf.size() && linesOf[at].first == key; ++at) lines.push_back(linesOf[at].second);
    const std::string& table = sumName(key.table);
    const long recno = key.record;
    if (!areas.select(table) || recno < 1 || recno > db::LASTREC()) continue;
    lookAt(recno);
    const double now = sumFieldValue(key.field);
    lookedAt(recno);
    const auto r = readers.empty() ? readers.end() : readers.find(key);
    const double target = sumUndone(now, u, lines, r == readers.end() ? none : r->second);
    targets.add(key, target);
  }
  targets.sort();
  linesOf = {};  // given up before the write: the batch's sums are held once, in targets
  // The line (table, record, field and value of each sum, in the order of the sums) goes to
  // the journal a piece at a time as it is put together: a batch's hundreds of thousands of
  // sums are never held as text whole.
  constexpr std::size_t kPiece = 1 << 20;
  std::size_t next = 0;
  appendLineInPieces(plan.fd, [&](std::string& piece) {
    if (next == 0) piece.append(kSumsBack).append("\t").append(std::to_string(plan.id));
    for (; next < targets.size() && piece.size() < kPiece; ++next) {
      const SumKey& key = targets.key(next);
      char number[24];
      const auto written = std::to_chars(number, number + sizeof number, key.record).ptr;
      piece += '\t';
      piece += escapedSumName(key.table);
      piece += '\t';
      piece.append(number, static_cast<std::size_t>(written - number));
      piece += '\t';
      piece += escapedSumName(key.field);
      piece += '\t';
      piece += exactNumber(targets.value(next));
    }
    return next < targets.size();
  });
  syncJournal(plan.fd, journalFile());
  return targets;
}

// Whether the unit is one of a run that lists what it did (a charging run's), which its next
// run finishes from the records as they stand.
bool listsWhatItDid(const Unit& u) {
  return std::any_of(u.lines.begin(), u.lines.end(), [](const auto& f) { return f[0] == "LIST" || f[0] == "FINAL"; });
}

// The step of each of a unit's lines, by the tag of the STEP line before it (-1: the unit's own
// step, before any STEP line).
std::vector<long> stepOfLines(const Unit& u) {
  std::vector<long> steps(u.lines.size(), -1);
  long step = -1;
  for (std::size_t i = 0; i < u.lines.size(); ++i) {
    if (u.lines[i][0] == "STEP" && u.lines[i].size() > 2) step = leadingNumber(u.lines[i][2]);
    steps[i] = step;
  }
  return steps;
}

// The lines of the unit's steps that stay as they stand, a record of each changed by another
// workstation since (changedByOthers), their records named in plan.kept; where every step
// of the unit stays, the whole unit does, named in plan.left.
std::set<std::size_t> stepsLeft(const Unit& u, const std::set<std::size_t>& putBack, UndoAreas& areas, UndoPlan& plan,
                                const AppendLinesOf& appends, bool back) {
  std::set<std::size_t> kept;
  if (listsWhatItDid(u)) return kept;
  const std::vector<long> steps = stepOfLines(u);
  // Each step's lines, in their order, the steps by their tags (a posting's batch holds
  // thousands of steps): one run of the lines sorted by step, each step a part of it.
  std::vector<std::size_t> byStep(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) byStep[i] = i;
  if (!std::is_sorted(steps.begin(), steps.end()))
    std::stable_sort(byStep.begin(), byStep.end(), [&](std::size_t a, std::size_t b) { return steps[a] < steps[b]; });
  std::vector<std::pair<long, std::span<const std::size_t>>> linesOfStep;
  for (std::size_t k = 0; k < byStep.size();) {
    const std::size_t from = k;
    for (const long step = steps[byStep[k]]; k < byStep.size() && steps[byStep[k]] == step;) ++k;
    linesOfStep.emplace_back(steps[byStep[from]], std::span<const std::size_t>(byStep.data() + from, k - from));
  }
  std::set<long> left;
  std::string named;
  const auto& readers = *plan.readers;
  const auto rawOfAfter = rawsOfAfters(u);
  for (const auto& [step, lines] : linesOfStep) {
    // Whether a later unit's line read a total the step moved: that unit counted on it.
    bool builtOn = false;
    g_stepLinesJudged += lines.size();
    for (const std::size_t i : lines) {
      const auto& f = u.lines[i];
      if (readers.empty() || f[0] != "SUM" || f.size() <= 6 || builtOn) continue;
      if (const auto r = readers.find(sumKey(f)); r != readers.end())
        builtOn = std::any_of(r->second.begin(), r->second.end(), [&](const SumReader& x) { return x.at > u.at[i]; });
    }
    const auto records = changedByOthers(u, putBack, areas, lines, rawOfAfter, builtOn, appends, back);
    if (records.empty()) continue;
    left.insert(step);
    for (const std::string& r : records) named += (named.empty() ? "" : ", ") + r;
  }
  if (left.empty()) return kept;
  for (const auto& [step, lines] : linesOfStep)
    if (left.count(step))
      for (const std::size_t i : lines) kept.insert(i);
  // The unit's own step holds no record line where the unit names steps: it stands with them.
  bool anyUndone = false;
  for (const auto& [step, lines] : linesOfStep)
    if (!left.count(step))
      for (const std::size_t i : lines) {
        if (anyUndone) break;
        anyUndone = u.lines[i].size() > 3 && tableLine(u.lines[i][0]);
      }
  (anyUndone ? plan.kept : plan.left) = named;
  return kept;
}

// An invoice whose paid amount the undo sets to other than the unit found it (a payment of
// another workstation moved it since): its status and last-payment date as they stand before
// the undo, which that payment set from the amount it found.
struct PaidToFollow {
  long recno = 0;
  double status = 0;
  Value date;
};
std::vector<PaidToFollow> paidToFollow(const Unit& u, const SumTargets& sums,
                                       const std::set<std::size_t>& keptLines, UndoAreas& areas) {
  // By record: the paid amount before the unit's first change of it (a batch's hundreds of
  // thousands of invoices in one sorted run, the first of each record kept).
  std::vector<std::pair<long, double>> found;
  for (std::size_t i = 0; i < u.lines.size(); ++i) {
    const auto& f = u.lines[i];
    if (f[0] == "SUM" && f.size() > 6 && f[2] == "szlafej" && f[4] == "EFOSSZ" && !keptLines.count(i))
      found.emplace_back(leadingNumber(f[3]), lineNumber(f[6].c_str()));
  }
  const auto byRecord = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(found.begin(), found.end(), byRecord)) std::stable_sort(found.begin(), found.end(), byRecord);
  found.erase(std::unique(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              found.end());
  const SumKey paid("szlafej", 0, "EFOSSZ");
  std::vector<PaidToFollow> out;
  for (const auto& [recno, was] : found) {
    SumKey key = paid;
    key.record = recno;
    const std::size_t target = sums.find(key);
    if (target == SumTargets::npos || sameSum(sums.value(target), was)) continue;
    if (!areas.select("szlafej") || recno < 1 || recno > db::LASTREC()) continue;
    lookAt(recno);
    out.push_back({recno, db::fieldGetByName("EJEL").numOr(0), db::fieldGetByName("EUTDAT")});
    lookedAt(recno);
  }
  return out;
}

// The latest date of the payments that stand on the invoice of the selected szlafej record.
Value latestPaymentDate(UndoAreas& areas) {
  const double number = db::fieldGetByName("ESZLASZ").numOr(0);
  const std::string year = db::fieldGetByName("EPER").textOr();
  const int was = db::SELECT();
  Value latest = Value(platform::Date());
  if (areas.select("befizet")) {
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      if (db::DELETED() || db::fieldGetByName("BSZLASZ").numOr(0) != number || db::fieldGetByName("BEPER").textOr() != year)
        continue;
      const Value d = db::fieldGetByName("BDATUM");
      if (d.isDate() && (latest.date().isEmpty() || latest.date() < d.date())) latest = d;
    }
  }
  db::DBSELECTAREA(was);
  return latest;
}

// The status and last-payment date of the invoices paidToFollow found follow the paid amount
// that stands once the unit is undone, as a payment's own write makes them follow it: unpaid
// with no date where nothing stays paid, paid where something does, dated as another
// workstation's payment dated it (or, where none stands, by the latest payment that does).
void followPaid(const std::vector<PaidToFollow>& invoices, UndoAreas& areas) {
  for (const PaidToFollow& p : invoices) {
    if (!areas.select("szlafej") || p.recno > db::LASTREC()) continue;
    lockRecord(p.recno);
    const double paid = db::fieldGetByName("EFOSSZ").numOr(0);
    const double status = payments::statusAfterPosting(static_cast<int>(p.status), paid);
    if (db::fieldGetByName("EJEL").numOr(0) != status) db::fieldPutByName("EJEL", Value(status));
    Value date = paid == 0 ? Value(platform::Date()) : p.date;
    if (paid != 0 && (!date.isDate() || date.date().isEmpty())) date = latestPaymentDate(areas);
    if (db::fieldGetByName("EUTDAT").isDate() && date.isDate() && db::fieldGetByName("EUTDAT").date() != date.date())
      db::fieldPutByName("EUTDAT", date);
    release();
  }
}

// A value as a BEFORE or AFTERV line writes it.
std::string valueOnLine(const Value& v) { return v.isText() ? "C" + v.text() : encode(v); }

// The fields of the selected record (of a table with memos) that another workstation wrote
// after the unit's change from the BEFORE line's values to the AFTERV line's (none: the whole
// change is the unit's, to be put back whole). A memo whose text is neither the change's nor
// the one before it is another's. The other fields by the record's bytes: none where they
// stand as the change left them or as a write of them cut short left it; else each field
// whose bytes are neither the change's nor the ones before it. Without an AFTERV line (after:
// null) the change never reached the record, whose other bytes are then another's; its memos
// may hold the unit's new text, written in place as it was put: where the unit journalled its
// puts (puts: each memo's texts put, by field), a memo holding neither its old text nor one
// the unit put is another's; in an earlier build's journal a memo goes back unless its block
// moved. A BEFORE line of an earlier build (no bytes) tells none.
using MemoPuts = std::map<std::string, std::set<std::string>>;

// Whether a memo's text (as a line writes it, "C" and the text) is one the unit put over the
// old one, or such a put cut short: the put's first bytes, then what its blocks held before
// where the write did not come (the old text, its end mark, the block's unused NULs), and
// past them whatever the read of a text without its end mark runs on into.
bool putOrItsCut(const std::string& now, const std::string& put, const std::string& old) {
  if (now == put) return true;
  // The memo file's bytes (one a character, after the "C"), compared as they were written.
  const std::string n = platform::cp852::encodeLossy(now).substr(1), p = platform::cp852::encodeLossy(put).substr(1),
                    o = platform::cp852::encodeLossy(old).substr(1);
  std::size_t same = 0;  // how far the text is the put's
  while (same < n.size() && same < p.size() && n[same] == p[same]) ++same;
  const std::size_t blocks = (std::max(p.size(), o.size()) + 2 + db::kDbtBlock - 1) / db::kDbtBlock * db::kDbtBlock;
  // A read that ends inside them ended at the old text's end mark.
  if (n.size() < blocks && n.size() != o.size()) return false;
  for (std::size_t j = same; j < std::min(n.size(), blocks); ++j)
    if (n[j] != '\0' && !(j < o.size() && n[j] == o[j]) && !(j >= o.size() && j < o.size() + 2 && n[j] == '\x1a'))
      return false;
  return true;
}
std::set<std::string> fieldsWrittenSince(const LineView& before, const LineView* after,
                                         bool back, const MemoPuts* puts) {
  std::set<std::string> others;
  const auto& area = db::Workspace::current().currentArea();
  const auto withBytes = [](const LineView& f) { return f.size() > 5 && (f.size() - 5) % 2 == 1; };
  if (!withBytes(before) || (after && !withBytes(*after))) return others;
  const std::string& was = before.back();
  const std::string& made = after ? after->back() : was;
  const std::string_view now = area.fieldsBytes();
  if (now.size() != was.size() || now.size() != made.size()) return others;
  std::map<std::string, std::pair<std::string, std::string>> memos;  // by name: the text before, after
  for (std::size_t k = 5; k + 1 < before.size(); k += 2)
    if (area.fieldPos(before[k]) > 0 && area.structure()[std::size_t(area.fieldPos(before[k]) - 1)].type == 'M')
      memos[before[k]] = {before[k + 1], before[k + 1]};
  if (after)
    for (std::size_t k = 5; k + 1 < after->size(); k += 2)
      if (const auto m = memos.find((*after)[k]); m != memos.end()) m->second.second = (*after)[k + 1];
  const std::string deleted = area.deleted() ? "1" : "0";
  const bool asMade = now == made || (after && cutShape(wholeRecord(deleted, now), wholeRecord((*after)[4], made),
                                                        wholeRecord(before[4], was), recordOffset(db::RECNO()), back));
  std::size_t at = 0;
  for (int i = 1; i <= area.fieldCount(); ++i) {
    const std::size_t len = area.fieldBytes(i).size();
    const std::string name = area.fieldName(i);
    const std::string_view b = area.fieldBytes(i), m = std::string_view(made).substr(at, len),
                           w = std::string_view(was).substr(at, len);
    at += len;
    if (const auto memo = memos.find(name); memo != memos.end()) {
      const std::string text = valueOnLine(db::fieldGetByName(name));
      if (after) {
        if (text != memo->second.second && text != memo->second.first) others.insert(name);
      } else if (puts) {
        const auto put = puts->find(name);
        const bool ours = text == memo->second.first ||
                          (put != puts->end() && std::any_of(put->second.begin(), put->second.end(), [&](const std::string& p) {
                             return putOrItsCut(text, p, memo->second.first);
                           }));
        if (!ours) others.insert(name);
      } else if (b != w) {
        others.insert(name);
      }
    } else if (!asMade && b != m && b != w) {
      others.insert(name);
    }
  }
  return others;
}

// undoLines' walk over the unit's lines, the last first: what it leaves to be done once the
// lines are no longer needed goes to cuts (the records to cut off the tables' ends) and
// follow (the invoices whose paid status follows the amount undone).
void undoEachLine(const Unit& u, const std::map<double, off_t>& takings, std::vector<double>& missed,
                  UndoAreas& areas, UndoPlan& plan, TailCuts& cuts, std::vector<PaidToFollow>& follow) {
  const std::set<std::size_t> putBack = putBackCutRecords(u, areas);
  // A record put back whole stands as it was before the change whose line is put back: the
  // lines the unit wrote about it after that one (its old contents taken for a change it
  // never journalled as made) are undone already, and are not written over it again.
  std::map<RecordOf, std::size_t, NumberFirst> putBackAt;
  for (std::size_t i : putBack) putBackAt[{u.lines[i][2], leadingNumber(u.lines[i][3])}] = i;
  const auto laterThanPutBack = [&](std::size_t i, const LineView& f) {
    const auto at = putBackAt.find({f[2], leadingNumber(f[3])});
    return at != putBackAt.end() && i > at->second;
  };
  // A step whose record another workstation changed since (a field the step made, or a
  // record it appended) builds on it: the step's records and the totals they moved stay
  // together as they stand, never the one taken back without the other, and the clerk is
  // told which record held it. The other steps are undone. A unit of a run that lists what it
  // did (a charging run) is finished by its next run, which reads the records as they stand:
  // its lines are undone one by one where their record is as the unit left it.
  const bool back = announcedBack(u);
  bool bareAppends = false;
  const AppendLinesOf appends = appendLinesOf(u, &bareAppends);
  const std::set<std::size_t> keptLines = stepsLeft(u, putBack, areas, plan, appends, back);
  const bool listsItsWork = listsWhatItDid(u);
  if (!plan.left.empty()) return;
  const auto sums = sumsUndone(u, areas, plan, keptLines);
  follow = paidToFollow(u, sums, keptLines, areas);
  std::vector<bool> sumsPut(sums.size());  // by the sum's place in sums
  // The records as the unit left them (deletion flag and bytes), by table and number.
  struct After {
    std::string_view deleted, image;  // in the unit's lines
    bool hashed = false;  // image is the hash of the bytes (hashMatches)
  };
  std::map<RecordOf, After, NumberFirst> afterOf;
  // The AFTERV line of each record of a table with memos (the last first).
  std::map<RecordOf, std::size_t, NumberFirst> valuesAfter;
  // The memo texts each record's change put (MEMOPUT lines met since its BEFORE line, the
  // last first), and the records whose change journalled its puts (the line without a field).
  std::map<RecordOf, MemoPuts, NumberFirst> memoPuts;
  std::set<RecordOf, NumberFirst> putsJournalled;
  // The records whose APPEND line was met (the last first).
  // Each record's APPEND or APPENDH line that decides its fate: the last of them the loop
  // below meets first (the loop goes from the last line back, past the lines kept).
  // Where no step is kept and every such line carries its bytes or hash, these are the very
  // lines of appends (a batch's hundreds of thousands, not listed twice).
  LinesOfRecords ownAppendLines;
  const bool sameAsAppends = keptLines.empty() && !bareAppends;
  if (!sameAsAppends) {
    for (std::size_t i = 0; i < u.lines.size(); ++i)
      if (const auto& f = u.lines[i]; (f[0] == "APPEND" || f[0] == "APPENDH") && f.size() > 3 && !keptLines.count(i))
        ownAppendLines.add({f[2], leadingNumber(f[3])}, i);
    ownAppendLines.sort();
  }
  const LinesOfRecords& appendLines = sameAsAppends ? appends : ownAppendLines;
  const auto decided = [&](std::size_t i, const LineView& f) {
    const auto lines = appendLines.of({f[2], leadingNumber(f[3])});
    return !lines.empty() && lines.back() != i;
  };
  // Made when first asked for: only an append killed before its count reached the file
  // leaves records past it.
  std::optional<std::map<std::string, OwnAppends>> ownAppends;
  const auto cutOwn = [&](const std::string& table) {
    if (!ownAppends) ownAppends = ownAppendsOf(u);
    const auto at = ownAppends->find(table);
    cutOwnPastCount(at == ownAppends->end() ? OwnAppends{} : at->second);
  };
  // The folders beside the data folder its NAMED and WORK lines may name files in.
  NamedRoots roots;
  for (std::size_t i = u.lines.size(); i-- > 0;) {
    const auto& f = u.lines[i];
    const Field kind = f[0];
    if (keptLines.count(i)) continue;
    cuts.before(f, areas);
    if ((kind == "AFTER" || kind == "AFTERH") && f.size() > 5) {
      afterOf[{f[2], leadingNumber(f[3])}] = {f[4], f[5], kind == "AFTERH"};
      continue;
    }
    if (kind == "NAMED" && f.size() > 4) {
      takeNameBack(f, roots);
    } else if (kind == "WORK" && f.size() > 4) {
      if (putKeptBack(f, roots)) plan.back.push_back(namedShown(std::string(f[3])));
    } else if (kind == "WORK" && f.size() > 2) {
      if (const auto at = roots.path(std::string(f[2]))) removeWorkFiles(*at);
    } else if (kind == "NUM" && f.size() > 2) {
      const double n = std::strtod(f[2].c_str(), nullptr);
      const auto last = takings.find(n);
      giveNumberBack(areas, n, last != takings.end() && last->second > u.at[i], missed);
    } else if (kind == "SUM" && f.size() > 6 && areas.select(f[2])) {
      // Each sum once, where the unit's last line about it stands (before a record the unit
      // appended goes), to the value noted for it.
      const SumKey key = sumKey(f);
      const std::size_t target = sums.find(key);
      const long r = leadingNumber(f[3]);
      if (target == SumTargets::npos || sumsPut[target]) continue;
      sumsPut[target] = true;
      if (r < 1 || r > db::LASTREC()) continue;
      lockRecord(r);
      if (const double v = sums.value(target); !sameSum(sumFieldValue(key.field), v)) putSumField(key.field, v);
      release();
    } else if (kind == "APPENDS" && f.size() > 5 && areas.select(f[2])) {
      takeBackHashedAppends(leadingNumber(f[3]), leadingNumber(f[4]), f[5]);
    } else if (kind == "APPENDS" && f.size() > 4 && areas.select(f[2])) {
      // A journal written before the lines held the records' hash: the whole range.
      takeBackAppends(leadingNumber(f[3]), leadingNumber(f[4]));
    } else if (kind == "APPEND" && f.size() > 3 && decided(i, f)) {
      // A later line of the record (its bytes as the unit filled it) decided its fate.
    } else if (kind == "APPEND" && f.size() > 4 && areas.select(f[2])) {
      // Appended under the table's file lock, where the number stays this process's own
      // only until the unlock writes the record: a process killed before that leaves the
      // number free, and another workstation may have appended under it since. Only the
      // record as the unit wrote it (or a blank one nobody filled) is the unit's.
      const long r = leadingNumber(f[3]);
      if (r > db::LASTREC()) {
        cutOwn(f[2]);
        continue;
      }
      lockRecord(r);
      if (appendedAsLeft(u, appends, f[2], r, back)) cuts.remove(f[2]);
      release();
    } else if (kind == "APPEND" && f.size() > 3 && areas.select(f[2])) {
      if (leadingNumber(f[3]) > db::LASTREC()) {
        cutOwn(f[2]);
        continue;
      }
      lockRecord(leadingNumber(f[3]));
      cuts.remove(f[2]);
      release();
    } else if (kind == "ADDING" && f.size() > 3 && areas.select(f[2])) {
      // An append whose record number never reached the journal: the blank records after
      // the count of that moment that nobody holds are the unit's, and the deleted ones
      // (a record whose line could not be written is deleted before it reaches the file).
      // (Its record's own line follows it, past that count: a fill of an earlier record may
      // stand between.)
      const bool known = i + 1 < u.lines.size() && (u.lines[i + 1][0] == "APPEND" || u.lines[i + 1][0] == "APPENDH") &&
                         u.lines[i + 1].size() > 3 && u.lines[i + 1][2] == f[2] &&
                         leadingNumber(u.lines[i + 1][3]) > leadingNumber(f[3]);
      if (known) continue;
      for (long r = cuts.lastStanding(f[2]); r > leadingNumber(f[3]); --r) {
        db::DBGOTO(r);
        if ((!db::DELETED() && !blankRecord()) || !db::DBRLOCK(r)) continue;
        cuts.remove(f[2]);
        db::Workspace::current().currentArea().commit(false);
        db::DBRUNLOCK(r);
      }
      cutOwn(f[2]);
    } else if (kind == "APPENDH" && f.size() > 3 && decided(i, f)) {
      // As with APPEND: the record's last line decided.
    } else if (kind == "APPENDH" && f.size() > 4 && areas.select(f[2])) {
      // As APPEND with the record's bytes, the record known by their hash.
      const long r = leadingNumber(f[3]);
      if (r > db::LASTREC()) {
        cutOwn(f[2]);
        continue;
      }
      lockRecord(r);
      if (appendedAsLeft(u, appends, f[2], r, back)) cuts.remove(f[2]);
      release();
    } else if (kind == "CHG" && (putBack.count(i) || laterThanPutBack(i, f))) {
    } else if (kind == "CHG" && f.size() > 5 && areas.select(f[2])) {
      // The fields the change made get their old bytes back where the record is still as
      // the unit left it (the running sums by their own lines); one changed since by
      // another workstation stays.
      lockRecord(leadingNumber(f[3]));
      auto& area = db::Workspace::current().currentArea();
      if (asChangeLeft(f) || changedFieldsAsLeft(f)) {
        eachChangedField(f, [&](int pos, std::string_view, std::string_view was, std::string_view) {
          if (!sumField(area, pos)) area.fieldPutBytes(pos, was);
          return true;
        });
        if (f[4][0] == '1') db::DBDELETE();
        else db::DBRECALL();
      } else if (!listsItsWork && f[4].size() == 2 && f[4][1] == (area.deleted() ? '1' : '0')) {
        // A field another workstation wrote since stays (the step moved no totals, or it
        // would have been left whole); the others the change made get their old bytes back.
        eachChangedField(f, [&](int pos, std::string_view now, std::string_view was, std::string_view made) {
          if (!sumField(area, pos) && now == made) area.fieldPutBytes(pos, was);
          return true;
        });
        if (f[4][0] == '1') db::DBDELETE();
        else db::DBRECALL();
      }
      release();
    } else if (kind == "RAW" && f.size() > 3 && (putBack.count(i) || laterThanPutBack(i, f))) {
      afterOf.erase({f[2], leadingNumber(f[3])});
    } else if (kind == "RAW" && f.size() > 5 && areas.select(f[2])) {
      const long r = leadingNumber(f[3]);
      lockRecord(r);
      auto& area = db::Workspace::current().currentArea();
      const auto a = afterOf.find({f[2], r});
      if (a == afterOf.end()) {
        // The old contents journalled and never the new ones, which go in before the record's
        // write: the unit wrote nothing of the record after them but a deletion (written at
        // once), which is taken back. A unit its own process left drops the change it had
        // begun (JournalUnit), never written. Its fields hold what they held then, or what
        // another workstation wrote since, which stays.
        if (f[4] == "1") db::DBDELETE();
        else db::DBRECALL();
        release();
        continue;
      }
      // A record no longer as the unit left it was changed by another workstation after
      // the break (the unit's own change may never have reached the file): that stays. Of
      // one whose bytes the unit kept, only the fields its change made are asked, and only
      // they get their old bytes back: another workstation's later write of the others stays.
      const After made = a->second;
      afterOf.erase(a);
      const bool sameFlag = made.deleted == (db::DELETED() ? "1" : "0");
      if (made.hashed) {
        if (!sameFlag || !hashMatches(made.image, area.fieldsBytes(), sumsApart(area))) {
          release();
          continue;
        }
        eachFieldApartFromSums(f[5], [&](int k, std::string_view was) {
          area.fieldPutBytes(k, was);
          return true;
        });
      } else {
        // A field another workstation wrote since stays with its bytes (where the step moved
        // no totals, or the step would have been left whole): the others get theirs back.
        putMadeFieldsBack(made.image, f[5]);
        if (!sameFlag) {
          release();
          continue;
        }
      }
      if (f[4] == "1") db::DBDELETE();
      else db::DBRECALL();
      release();
    } else if (kind == "BEFORE" && f.size() > 4 && laterThanPutBack(i, f)) {
      const std::pair<std::string_view, long> key{f[2], leadingNumber(f[3])};
      memoPuts.erase(key);
      putsJournalled.erase(key);
    } else if (kind == "BEFORE" && f.size() > 4 && areas.select(f[2])) {
      const long r = leadingNumber(f[3]);
      lockRecord(r);
      // The values are put back whole where the record is as the unit's change left it, or as
      // its write cut short left it, or where no line tells what the change made (an earlier
      // build's, or a change whose memo text may have gone to the memo file before its line);
      // a field another workstation wrote since keeps what it holds.
      const auto a = valuesAfter.find({f[2], r});
      std::optional<LineView> afterLine;
      if (a != valuesAfter.end()) afterLine = u.lines[a->second];
      const LineView* after = afterLine ? &*afterLine : nullptr;
      const std::pair<std::string_view, long> key{f[2], r};
      const MemoPuts* puts = putsJournalled.count(key) ? &memoPuts[key] : nullptr;
      const std::set<std::string> others = fieldsWrittenSince(f, after, back, puts);
      const bool flagBack = others.empty() || !after || (*after)[4] == (db::DELETED() ? "1" : "0");
      if (after) valuesAfter.erase(a);
      memoPuts.erase(key);
      putsJournalled.erase(key);
      for (std::size_t k = 5; k + 1 < f.size(); k += 2)
        if (!kSumFields.count(f[k]) && !others.count(f[k])) db::fieldPutByName(f[k], decode(f[k + 1]));
      if (flagBack) {
        if (f[4] == "1") db::DBDELETE();
        else db::DBRECALL();
      }
      release();
    } else if (kind == "AFTERV" && f.size() > 5) {
      valuesAfter[{f[2], leadingNumber(f[3])}] = i;
    } else if (kind == "MEMOPUT" && f.size() > 3) {
      const std::pair<std::string_view, long> key{f[2], leadingNumber(f[3])};
      if (f.size() > 5) memoPuts[key][f[4]].insert(f[5]);
      else putsJournalled.insert(key);
    }
  }
}

void undoLines(Unit& u, const std::map<double, off_t>& takings, std::vector<double>& missed, UndoAreas& areas,
               UndoPlan& plan) {
  TailCuts cuts;
  std::vector<PaidToFollow> follow;
  undoEachLine(u, takings, missed, areas, plan, cuts, follow);
  // What is left reads no line of the unit: the lines (the most of what the undo holds, a
  // batch's hundreds of megabytes) go before the cuts, whose index changes the tables then
  // hold in their stead.
  u.lines = UnitLines();
  u.at = {};
  cuts.cutAll(areas);
  followPaid(follow, areas);
}

}  // namespace

// ---------------------------------------------------------------- recovery

namespace {

// The owed work of closing lines the last undo could not do (an undo's event line, an
// earlier file's second name: owed still, they keep the journal from being emptied), and
// whether an event line was one of that undo's own units.
struct OwedEvent {
  OwedWork failure;
  bool ofThisUndo = false;
};
OwedEvent& owedEvent() {
  static OwedEvent owed;
  return owed;
}

}  // namespace

bool undoBrokenUnits() {
  const UndoRunsHere running;
  lastUndone().clear();
  lastHeldUp().clear();
  owedEvent().failure = {};
  owedEvent().ofThisUndo = false;
  const int fd = openJournalToRead();
  if (fd < 0) return false;
  // A failed write of the undo leaves the unit open (and its line unlocked with the file):
  // every step of an undo looks at the record first, so the next one finishes it.
  ScopeCloser closer{fd};
  // One undo at a time on every workstation (let go with the descriptor): a unit whose line
  // it holds is then known as one being undone, waited for, not taken for a live one.
  lockByte(fd, F_WRLCK, kUndoGuard, true);
  bool any = false;
  // The latest unit first: the records a unit appended are the last ones again when the
  // units after it have been undone. Only the lines of a unit to undo are kept: after a
  // long task the journal holds a line for every record it changed.
  const auto all = scanUnits(fd).units;
  // What closing lines still owe (an undo's event line, a hand-over's kept file) first, in
  // the order the lines were written.
  DueClaims claims;
  owedEvent().failure = settleAllDue(all, claims);
  for (auto unit = all.rbegin(); unit != all.rend(); ++unit) {
    const auto& [id, u] = *unit;
    if (u.closed || !deadUnit(fd, id)) continue;  // closed, or its process lives
    // Another task may have undone it just before this one got the lock.
    SumReaders readers;
    auto scan =
        scanUnits(fd, id, [&](off_t at, std::string_view line, const Unit& sofar) { readers.take(at, line, sofar); });
    auto& now = scan.units;
    const auto it = now.find(id);
    if (it != now.end() && !it->second.closed) {
      std::string what, left, kept;
      std::vector<double> missed;
      std::vector<std::string> back;
      HeldUpUnit held{it->second.task, it->second.when, it->second.who, {}, {}};
      const std::string key = unitKey(id, it->second);
      bool undone = false;
      std::string note, eventText;
      std::vector<std::string> dueWork;
      off_t dueAt = -1;
      if (const auto was = failedHere().find(key); was != failedHere().end()) {
        held.failure.kind = kerno::FileFailure::Write;
        held.failure.cause = "a visszavonás egy korábbi írása nem került biztosan a lemezre";
      } else {
        try {
          undone = undoUnit(fd, id, it->second, scan.takings, readers, what, missed, held, left, kept, back);
          // The closing line goes only once every change of the undo is on the disk, and
          // what the clerk is to be told of it with it: its note is on the disk before it.
          if (undone) {
            note = noteOf(id, it->second, missed, what, left, kept);
            if (!note.empty()) putUndoneNote(note);
            // Where the user finds it later: whether it was undone, or stands as it is.
            eventText = platform::LEFT((left.empty() ? "Visszavonva: " : "Meghagyva: ") + taskCaption(it->second.task), 40);
            dueWork = dueEvent("A", eventText);
            dueAt = closeUndone(fd, id, dueWork);
          }
        } catch (const platform::RuntimeError& e) {
          // A step judged by a value its record holds (a counter, a sum) met one its field
          // cannot hold: nothing is put back from it, the unit stays as it stands for the
          // undo after the table's restore, and the damage is told with that restore.
          if (db::isDamagedTable(e.error())) {
            held.file = e.error().fileName;
            held.failure = kerno::fileFailureOf(e.error()).value_or(kerno::FileFailure{});
            held.failure.kind = kerno::FileFailure::Read;
            held.damaged = true;
            lastHeldUp().push_back(held);
            lockByte(fd, F_UNLCK, id, false);
            continue;
          }
          const auto failure = failedWrite(e);
          if (!failure) throw;
          // A table's sync that failed: what it covered may be lost though the pages
          // count as written, so no later undo of this process trusts them. A write that
          // failed left nothing the next one does not write again.
          if (db::isFailedSync(e.error()) && !failure->file.ends_with(".jnl"))
            failedHere().insert(key);
          held.file = failure->file;
          const auto told = kerno::fileFailureOf(e.error());
          held.failure = told ? *told : kerno::fileFailure({}, failure->file, failure->osCode, {}, {});
          held.failure.kind = kerno::FileFailure::Write;
          undone = false;
        }
      }
      if (!undone) {
        lastHeldUp().push_back(held);
        lockByte(fd, F_UNLCK, id, false);
        continue;
      }
      lastUndone().push_back({it->second.task, it->second.when, it->second.who, missed, what, left, kept, note, back});
      // The note of the clerk here goes once she has read the undo's box (undoneTold); one
      // of another workstation's clerk is told at her next start.
      if (!note.empty() && it->second.who == workstation()) notesToForget().push_back(note);
      any = true;
      // Where nothing of it was taken back, the clerk who started it learns that it stands
      // and which records held it, and the log says it stands. A log that cannot be written
      // now gets the line from the next undo; a unit only marked gone, as the journal had no
      // room for its closing line, gets it at most now.
      try {
        if (dueAt >= 0) settleDue(dueAt, dueWork, claims);
        else shell::ESEMIR(eventText, "A");
      } catch (const platform::RuntimeError& e) {
        if (dueAt >= 0) owedEvent().failure.failed(dueAt, dueWork, e.error());
        owedEvent().ofThisUndo = owedEvent().ofThisUndo || dueAt >= 0;
      }
    }
    lockByte(fd, F_UNLCK, id, false);
  }
  compact(fd);
  return any;
}

bool brokenUnits() {
  const int fd = openJournalToRead();
  if (fd < 0) return false;
  ScopeCloser closer{fd};
  for (const auto& [id, u] : scanUnits(fd).units) {
    if (u.closed || !deadUnit(fd, id)) continue;
    lockByte(fd, F_UNLCK, id, false);
    return true;
  }
  return false;
}

namespace {

// What the user reads of units held up and undone (undoneText), in the one set of words the
// undo's box and a note told at a later start share.
std::string undoneTextOf(const std::vector<HeldUpUnit>& heldUp, const std::vector<UndoneUnit>& undoneUnits,
                         bool logged = true) {
  std::string text;
  if (!heldUp.empty()) {
    text = heldUp.size() > 1 ? "Félbeszakadt műveletek lépéseit most nem tudtam visszavonni:\r"
                                   : "Egy félbeszakadt művelet lépéseit most nem tudtam visszavonni:\r";
    // Each unit told by the one describer: the table whose open failed and why, that the
    // unit stands as the break left it, and what to do.
    for (const auto& u : heldUp) {
      kerno::FileFailure f = u.failure;
      f.step = taskCaption(u.task);
      if (!u.when.empty()) f.step.append(", indította: ").append(u.who).append(", ").append(shownWhen(u.when));
      if (u.damaged) {
        f.step.append(": egy lépését a tábla sérült adata miatt nem lehet megítélni");
        f.work = "A művelet visszavonása nem fejeződött be, a félbeszakadt lépései a naplóban megmaradtak; a "
                 "visszavonásukat a program a tábla visszatöltése utáni indításkor elvégzi. Addig semmit ne "
                 "ismételjen meg, mert az ismétlés kétszer könyvelne!";
      } else if (f.kind == kerno::FileFailure::Write) {
        // The undo began and could not put its changes safely on the disk: the unit stays
        // whole in the journal for the next start, which does the undo again.
        f.step.append(": a visszavonás nem került a lemezre");
        f.work = "A művelet visszavonása nem fejeződött be, a félbeszakadt lépései a naplóban megmaradtak; a "
                 "visszavonásukat a program következő indítása elvégzi. Addig semmit ne ismételjen meg, mert az "
                 "ismétlés kétszer könyvelne!";
      } else {
        f.step.append(": a(z) ").append(u.file).append(" tábla nem nyitható meg");
        f.work = "A művelet eddigi lépései változatlanul megmaradtak; a visszavonásukat a program következő "
                 "indítása, illetve a következő számlázási feladat újra megkísérli. Addig semmit ne ismételjen meg, "
                 "mert az ismétlés kétszer könyvelne!";
      }
      // A damaged table's remedy is its restore, as the describer gives it.
      if (!u.damaged && f.osCode == 0 && f.kind != kerno::FileFailure::Write)
        f.todo = "ha a lemez vagy a hálózat nem válaszolt, várja meg, amíg ismét elérhető; ha a tábla vagy egy "
                 "indexe hiányzik, hívja a rendszergazdát. Utána";
      else if (!u.damaged && f.osCode == 0)
        f.todo = "ha a lemez vagy a hálózat nem válaszolt, várja meg, amíg ismét elérhető, utána";
      f.again = "indítsa újra a programot";
      text.append("\r").append(kerno::failureForUser(f));
    }
    if (undoneUnits.empty()) return text;
    text += "\r\r";
  }
  // The units left as they stand, a record of them changed by another workstation since.
  bool anyLeft = false, anyUndone = false;
  for (const auto& u : undoneUnits) (u.left.empty() ? anyUndone : anyLeft) = true;
  if (anyLeft) {
    text += "Egy félbeszakadt művelet lépéseit nem vontam vissza:\r";
    for (const auto& u : undoneUnits) {
      if (u.left.empty()) continue;
      text.append("\r").append(taskCaption(u.task));
      if (!u.when.empty()) text.append(", indította: ").append(u.who).append(", ").append(shownWhen(u.when));
      text.append(": ").append(u.left).append(" a megszakadás után egy másik munkahelyen megváltozott");
    }
    text.append("\r\r").append(kLeftAsItStands);
    if (!anyUndone) return text;
    text += "\r\r";
  }
  text += "Egy félbeszakadt művelet lépéseit visszavontam:\r";
  bool run = false, other = false, reading = false, posting = false;
  bool missed = false;
  for (const auto& u : undoneUnits) {
    if (!u.left.empty()) continue;
    text.append("\r").append(taskCaption(u.task));
    if (!u.when.empty()) text.append(", indította: ").append(u.who).append(", ").append(shownWhen(u.when));
    if (!u.what.empty()) text.append("; ismételni: ").append(u.what);
    if (!u.kept.empty())
      text.append("; nem vontam vissza, mert a megszakadás után egy másik munkahelyen megváltozott: ").append(u.kept);
    // An earlier file the unit had replaced is back under its name, as it was before it.
    for (const std::string& file : u.back)
      text.append("; a művelet előtti ").append(file).append(" állomány ismét a helyén van, a korábbi tartalmával");
    (u.task == "terheles" ? run : u.task == "regiterh" ? reading : u.task == "bank" ? posting : other) = true;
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
  if (posting) text.append("\r\r").append(kPostingBatchesStand);
  if (reading) text.append("\r\r").append(kReadingDoneAgain);
  if (other) text += "\r\rAki a műveletet indította, kérem ismételje meg!";
  if (logged)
    text += std::string("\r\rA visszavonás az eseménynaplóban is olvasható (\"") + kMenuEventLog + "\" menüpont).";
  return text;
}

}  // namespace

std::string undoneText() { return undoneTextOf(lastHeldUp(), lastUndone(), !owedEvent().ofThisUndo); }

void tellUndone() {
  kerno::MYMSGBOX(undoneText());
  undoneTold();
}

void undoneTold() { forgetUndoneNotes(std::exchange(notesToForget(), {})); }

std::vector<std::string> takeOwnNotes() {
  std::vector<std::string> taken;
  for (const auto& u : lastUndone())
    if (const auto at = std::find(notesToForget().begin(), notesToForget().end(), u.note);
        !u.note.empty() && at != notesToForget().end()) {
      taken.push_back(u.note);
      notesToForget().erase(at);
    }
  return taken;
}

bool recoverBrokenUnits() {
  // The box of an earlier task (its failure's) has told what its own undo took back.
  undoneTold();
  // What undos before this process's locks took back meanwhile is told first.
  std::vector<std::string> notes;
  if (const std::string earlier = takeUndoneBeforeLocks(&notes); !earlier.empty()) kerno::MYMSGBOX(earlier);
  forgetUndoneNotes(notes);
  const bool undone = undoBrokenUnits();
  if (undone || !lastHeldUp().empty()) tellUndone();
  // Each once a start, however many tasks undo after it.
  if (const std::string owed = owedWorkToTell(owedEvent().failure); !owed.empty()) kerno::MYMSGBOX(owed);
  return undone;
}

bool unitsHeldUp() { return !lastHeldUp().empty(); }

bool undoneOtherThan(const std::string& task) {
  return std::any_of(lastUndone().begin(), lastUndone().end(), [&](const UndoneUnit& u) { return u.task != task; });
}

void recoverAtStart() {
  newStartForOwedWork();
  recoverBrokenUnits();
  tellNotesHere();
  if (const std::string text = charging::unfinishedRunText(); !text.empty()) kerno::MYMSGBOX(text);
}

void tellNotesHere() {
  int err = 0;
  const auto notes = undoneNotesHere(err);
  if (err != 0) {
    kerno::MYMSGBOX(unreadNotesText(err));
    return;
  }
  // An undo of this workstation's whose box was never read (broken off after its closing
  // line) is told in its own words; the others' undos in theirs.
  const std::string here = workstation();
  std::vector<UndoneUnit> own;
  std::vector<std::vector<std::string>> others;
  std::vector<std::string> lines;
  for (const auto& n : notes) {
    if (n.f[4] == here) own.push_back(undoneOfNote(n.f));
    else others.push_back(n.f);
    lines.push_back(n.line);
  }
  if (!own.empty()) kerno::MYMSGBOX(undoneTextOf({}, own));
  if (const std::string text = undoneElsewhereTextOf(others); !text.empty()) kerno::MYMSGBOX(text);
  forgetUndoneNotes(lines);
}

// ---------------------------------------------------------------- failed writes

std::optional<FailedWrite> failedWrite(const platform::RuntimeError& e) {
  const auto& err = e.error();
  if (err.genCode != db::dbgen::Write && err.genCode != db::dbgen::Create) return std::nullopt;
  return FailedWrite{err.fileName, err.osCode};
}

std::string failedWriteText(const std::string& step, const FailedWrite& f, const std::string& work,
                            const std::string& again) {
  return kerno::failureForUser(kerno::fileFailure(step, f.file, f.osCode, work, again));
}

std::uint64_t stepLinesJudged() { return g_stepLinesJudged; }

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
    // A unit left whole as a table of it could not be opened is not undone either.
    return !unitsHeldUp();
  } catch (const platform::RuntimeError&) {
    closeAll();
    return false;
  }
}

}  // namespace dorvanw::journal
