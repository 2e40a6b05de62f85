/*
 * Gives tests throwaway data directories, fills their tables, and stands in for the user at
 * message boxes. A DataDir starts as a copy of a template made by one start of the program; at its
 * end the folder can join a pool, from which the next DataDir renews it. Many fill methods only
 * arrange columns and hand rows to add(), which appends them at once or, while a Bulk lives,
 * gathers them. Methods that open a table themselves note the selected work area and reselect it
 * after closing. Boxes replaces the message box presenter for its lifetime, recording boxes and
 * answering from a queue.
 */
#include "appdata.h"

#include "pinnedday.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/datadict/dictionary.h"
#include "app/journal/deadunits.h"
#include "app/journal/undo.h"
#include "app/shell/storage.h"
#include "app/shell/menutask.h"
#include "app/upkeep/replacement.h"
#include "classlib/sysutil/inifile.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbf.h"
#include "platform/db/holders.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/inflight.h"
#include "platform/db/ntx.h"
#include "platform/gui/harness.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/syssvc/menubar.h"
#include "proclib/table/nyit.h"

namespace apptest {

namespace db = platform::db;
namespace fs = std::filesystem;
using platform::Value;

platform::Date ymd(int y, int m, int d) { return platform::Date::fromYmd(y, m, d); }

namespace {

// The template: one start of the program in a directory of its own, made on first use, with
// its files' bytes and modes and its folders' modes read once (parents before children).
struct Template {
  TempDir dir;
  struct File {
    std::string bytes;
    mode_t mode = 0;
  };
  // Keyed by what follows the template folder's path, so the same key added to another folder's
  // path names the counterpart there.
  std::map<std::string, File> files;
  // Sorted by name, and a parent's name is a prefix of its children's, so walking the map creates
  // a parent before anything inside it.
  std::map<std::string, mode_t> folders;
};

// The tables are closed before returning, because theTemplate() reads the files' bytes from disk
// right afterwards.
void firstStart(const std::string& dir) {
  FastOpens fast;
  dorvanw::shell::runStorageSteps(dir);
  db::DBCLOSEALL();
}

const Template& theTemplate() {
  static Template t;
  static bool made = false;
  // The flag is set only after everything has been read, so a start that throws is tried again at
  // the next call instead of leaving a half-filled template in use.
  if (!made) {
    firstStart(t.dir.path());
    for (const auto& e : fs::recursive_directory_iterator(t.dir.path())) {
      const std::string rel = e.path().string().substr(t.dir.path().size());
      // lstat looks at the name itself, so a link would be seen as a link and not as what it
      // points to.
      struct stat st {};
      // (who worked in it is no part of it: the start's presence goes with its next start)
      if (::lstat(e.path().c_str(), &st) != 0 || isWorkstationsFile(e.path().filename().string())) continue;
      // The mask keeps the permission, set-id and sticky bits and drops the file type, so modes
      // can be compared and handed to chmod directly.
      if (S_ISDIR(st.st_mode)) t.folders[rel] = st.st_mode & 07777;
      else t.files[rel] = {testutil::fileBytes(e.path().string()), static_cast<mode_t>(st.st_mode & 07777)};
    }
    made = true;
  }
  return t;
}

// Seconds and nanoseconds in one number, so that a single comparison notices a change within the
// same second: 2 s and 5 ns give 2000000005.
std::int64_t changedAt(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Puts a folder back to what a fresh copy of the template holds: every name the template lacks
// (or holds as another kind) goes; a file is made anew (a new file, as in a copy) where it is
// missing or has other bytes, another mode, another name besides, or another time of change
// than the last renewal left it with (`left`, by its name below the folder); the others stay.
// A file made costs far more than one read, and each one removed makes the next made dearer.
// False where the folder could not be put back.
bool templateInto(const std::string& to, std::map<std::string, std::int64_t>& left) {
  const Template& t = theTemplate();
  std::error_code ec;
  // Folders come first, so that every file copied further down finds its parent in place.
  for (const auto& [rel, mode] : t.folders) {
    struct stat st {};
    const std::string target = to + rel;
    // A file or link under a folder's name is removed here; the second lstat then finds nothing
    // and the folder is created.
    if (::lstat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) fs::remove_all(target, ec);
    if (ec) return false;
    if (::lstat(target.c_str(), &st) != 0) {
      // The template's folder is passed as the pattern whose attributes the new folder takes. A
      // result of false without an error code also counts as failure.
      if (!fs::create_directory(target, t.dir.path() + rel, ec) || ec) return false;
    } else if ((st.st_mode & 07777) != mode && ::chmod(target.c_str(), mode) != 0) {
      return false;
    }
  }
  // Names the template lacks, and files not as they were left.
  std::vector<std::string> gone;
  // Names are only collected during the walk and removed after it, so the iterator does not run
  // over a tree that is being changed. An error while advancing ends the loop and is caught by the
  // check of ec below.
  for (auto e = fs::recursive_directory_iterator(to, ec); !ec && e != fs::recursive_directory_iterator(); e.increment(ec)) {
    // (by its name below the folder: a link is not followed)
    const std::string rel = e->path().string().substr(to.size());
    struct stat st {};
    if (::lstat(e->path().c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      // A folder the template lacks goes as a whole, so its contents are neither visited nor
      // listed one by one.
      if (!t.folders.count(rel)) {
        gone.push_back(e->path().string());
        e.disable_recursion_pending();
      }
      continue;
    }
    // The register of the workstations that use the folder is this process's own as long as
    // it lives (its slot's lock is on that very file, which it keeps open): it stays, as it
    // does for a workstation that goes on working in the folder.
    if (S_ISREG(st.st_mode) && e->path().filename() == db::kHolderRegister) continue;
    const auto file = t.files.find(rel);
    const auto was = left.find(rel);
    // The tests run from cheap to dear: the bytes are read only when kind, link count, mode, size
    // and time all agree. The order also guards the iterators, since file and was are used only
    // after they have been compared with end(). With an empty `left` every file found here counts
    // as changed.
    if (file == t.files.end() || !S_ISREG(st.st_mode) || st.st_nlink != 1 || (st.st_mode & 07777) != file->second.mode ||
        static_cast<std::size_t>(st.st_size) != file->second.bytes.size() || was == left.end() ||
        was->second != changedAt(st) || testutil::fileBytes(e->path().string()) != file->second.bytes)
      gone.push_back(e->path().string());
  }
  if (ec) return false;
  // These removals must come before the copying below, which passes over any name that still
  // exists.
  for (const std::string& p : gone) {
    fs::remove_all(p, ec);
    if (ec) return false;
  }
  for (const auto& [rel, file] : t.files) {
    const std::string target = to + rel;
    struct stat st {};
    // A name still present has passed the checks above, so it keeps its file and its entry in
    // `left`.
    if (::lstat(target.c_str(), &st) == 0) continue;
    // The time is read back after the copy, since the new file has a time of its own and not the
    // template's.
    if (!fs::copy_file(t.dir.path() + rel, target, ec) || ec || ::chmod(target.c_str(), file.mode) != 0 ||
        ::lstat(target.c_str(), &st) != 0)
      return false;
    // The next renewal compares with this value; without it the file would count as changed and be
    // copied again each time.
    left[rel] = changedAt(st);
  }
  return true;
}

// The data directories of tests that ended, each with its files' times as it was left: the
// next test's is one of them put back, where one is to be had.
struct Spare {
  // Owns the folder while no test uses it.
  std::unique_ptr<TempDir> dir;
  // Travels with the folder, because the times hold for that folder's files only; with another
  // folder's times nearly every file would be made anew.
  std::map<std::string, std::int64_t> left;
};
// A static inside a function is built at first use, so the pool exists whenever a DataDir asks for
// it, whatever the order of static initialisation.
std::vector<Spare>& spares() {
  static std::vector<Spare> s;
  return s;
}

// Whether this process has no child process: a child may still write into a folder.
bool childless() {
  siginfo_t info{};
  // waitid succeeds while any child exists, running or ended, and fails with ECHILD only when
  // there is none. WNOHANG keeps it from waiting, and WNOWAIT leaves an ended child to be
  // collected by whoever started it.
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
}

}  // namespace

// Sets variables that settings() does not touch, so renew() neither sets them nor puts them back.
void DataDir::backupSettings() const {
  platform::setPub("pub_rendsz", platform::Value("DorvanW"));
  platform::setPub("pub_mentut", platform::Value(ment()));
  platform::setPub("pub_csakez", platform::Value(true));
  platform::setPub("pub_direct", platform::Value(false));
  platform::setPub("pub_gulardut", platform::Value(""));
}

// Tries the pooled folders from the latest back. One that cannot be put back is destroyed with `s`
// at the end of its turn and the next is tried; when none is left, a new folder is filled from the
// template.
DataDir::DataDir() {
  // What an earlier test's start held stays with that test's folders, and so does what its
  // locks undid (a folder is used again by a later test).
  platform::sys::releaseHeldForTheRun();
  (void)dorvanw::journal::takeUndoneBeforeLocks();
  while (!spares().empty() && !dir_) {
    Spare s = std::move(spares().back());
    spares().pop_back();
    // Folder and times are moved together, and only on success, so renewed_ stays empty for the
    // fallback below.
    if (templateInto(s.dir->path(), s.left)) {
      dir_ = std::move(s.dir);
      renewed_ = std::move(s.left);
    }
  }
  if (!dir_) {
    dir_ = std::make_unique<TempDir>();
    // The failure is recorded but does not stop the constructor, which still sets the public
    // variables.
    if (!templateInto(dir_->path(), renewed_)) ADD_FAILURE() << "the template cannot be copied into " << dir_->path();
  }
  settings();
}

// Tables are closed and holds released before the folder changes hands. While the process has a
// child the folder is not pooled, since the next test could then find it written to; it goes with
// dir_ instead.
DataDir::~DataDir() {
  db::DBCLOSEALL();
  platform::sys::releaseHeldForTheRun();
  if (childless()) spares().push_back({std::move(dir_), std::move(renewed_)});
}

// Puts the folder back in the middle of a test. The tables have to be closed first, because
// changed files are removed and made anew, and an open handle would go on using the removed file.
void DataDir::renew() {
  db::DBCLOSEALL();
  if (!templateInto(dir_->path(), renewed_)) ADD_FAILURE() << "the template cannot be put back into " << dir_->path();
  settings();
}

// Points the program's public path variables at this folder. They are global to the process, so
// the DataDir constructed or renewed last decides where the program works.
void DataDir::settings() const {
  for (const char* name : {"pub_ut", "pub_ntxut", "pub_menuut"}) platform::setPub(name, Value(data()));
  platform::setPub("pub_listaut", Value(base() + "lista/"));
  platform::setPub("pub_alaput", Value(base()));
  platform::setPub("inifi", Value(base() + dorvanw::shell::kIniFileName));
}

namespace {

// Appends rows through the table layer so that the indexes follow. Opened exclusively, the
// records and index pages are written in large pieces when the table closes.
void appendRows(const std::string& table, const std::vector<Row>& rows, bool exclusive) {
  // Noted so that the caller's work area can be selected again once the table is closed.
  const int previous = db::SELECT();
  kerno::NYIT(Value(0), table, exclusive, std::string("BUILDER"));
  for (const Row& r : rows) {
    db::DBAPPEND();
    // A field that is refused is reported with its table and name, and the other fields are still
    // written.
    for (const auto& [f, v] : r) EXPECT_TRUE(db::fieldPutByName(f, v)) << table << "->" << f;
  }
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

}  // namespace

// Under a Bulk the rows of one table are joined into one entry, and the tables keep the order of
// their first mention: adding to A, B and A again gives both batches of A, then B. Gathered rows
// are not in the table until the Bulk ends, so methods that open the table directly, such as
// rows() or remove(), do not meet them before that.
void DataDir::add(const std::string& table, const std::vector<Row>& rows) {
  if (gathered_) {
    auto it = std::find_if(gathered_->begin(), gathered_->end(), [&](const auto& t) { return t.first == table; });
    // insert returns the new element's place, which is needed because the vector may have moved
    // its elements.
    if (it == gathered_->end()) it = gathered_->insert(gathered_->end(), {table, {}});
    it->second.insert(it->second.end(), rows.begin(), rows.end());
    return;
  }
  appendRows(table, rows, false);
}

DataDir::Bulk::Bulk(DataDir& d) : d_(d) {
  // A Bulk inside another leaves its own gathered_ empty and does nothing; its rows go to the
  // outer one and are written when that ends.
  if (d_.gathered_) return;
  gathered_ = std::make_unique<std::vector<std::pair<std::string, std::vector<Row>>>>();
  // The DataDir holds a plain pointer to a vector this Bulk owns, so the DataDir must outlive the
  // Bulk.
  d_.gathered_ = gathered_.get();
}

DataDir::Bulk::~Bulk() {
  if (!gathered_) return;
  // Gathering ends before the rows are written, and before the vector the pointer refers to is
  // destroyed.
  d_.gathered_ = nullptr;
  // Each table is opened once, exclusively, for all its rows; the test must not have it open at
  // this point.
  for (const auto& [table, rows] : *gathered_) appendRows(table, rows, true);
}

void DataDir::param(const Row& fields) { one("paramet", fields); }

// For tables used as a single record: the first record is overwritten, or one is appended where
// the table is empty. Columns not named in `fields` keep what they held. It does not go through
// add(), so it takes effect at once even under a Bulk.
void DataDir::one(const std::string& table, const Row& fields) {
  const int previous = db::SELECT();
  kerno::NYIT(Value(0), table, false, std::string("BUILDER"));
  db::DBGOTOP();
  // An existing record of a table opened for sharing must be locked before it is written; a newly
  // appended one is already locked by the append.
  if (db::DBEOF()) db::DBAPPEND();
  else db::RLOCK();
  for (const auto& [f, v] : fields) EXPECT_TRUE(db::fieldPutByName(f, v)) << f;
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

namespace {

// The rows of a table in record order; withDeleted: every record, its deletion in "*".
std::vector<Row> readRows(const std::string& path, bool withDeleted) {
  std::vector<Row> out;
  const int previous = db::SELECT();
  // Area 0 stands for a free area. The open below uses the current area, and would otherwise close
  // the table the caller has there.
  db::DBSELECTAREA(0);
  // Opened without any index, so the skips below run in record order.
  EXPECT_TRUE(db::DBUSEAREA(false, std::nullopt, path, "PEEK", true, true)) << path;
  // With the deleted filter off, the loop also stops at deleted records. The call returns the
  // former setting, which is put back after the loop.
  const Value hidden = withDeleted ? platform::settings().set(platform::set::Deleted, Value(false)) : Value();
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    Row r;
    for (int i = 1; i <= db::FCOUNT(); ++i) r[db::FIELDNAME(i)] = db::FIELDGET(i);
    // An asterisk cannot be a field name, so this key does not clash with a column.
    if (withDeleted) r["*"] = Value(db::DELETED());
    out.push_back(r);
  }
  if (withDeleted) platform::settings().set(platform::set::Deleted, hidden);
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
  return out;
}

}  // namespace

std::vector<Row> DataDir::rows(const std::string& table) const { return readRows(data() + table + ".dbf", false); }

// Unlike rows(), this includes deleted records, so the position in the result plus one is the
// record number.
std::vector<Row> DataDir::records(const std::string& table) const { return readRows(data() + table + ".dbf", true); }

// Compares each index file of a table, entry by entry, with the keys its records should have.
// Returns the first fault as text, or an empty string when the indexes agree with the table.
std::string DataDir::indexFaults(const std::string& table, bool mark) const {
  // Looked for before the table is opened here, so that it speaks of what earlier work left
  // behind.
  if (mark && db::inFlightLeft(db::existingPath(data() + table, ".dbf"))) return table + ": a mark of changes in flight is left";
  const int previous = db::SELECT();
  db::DBSELECTAREA(0);
  kerno::NYIT(Value(0), table, false, std::string("IXCHECK"), true);
  // Deleted records are expected to have their entries too, so they must not be hidden while the
  // keys are worked out.
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(false));
  std::string fault;
  const long last = db::LASTREC();
  for (int n = 1; n <= db::ORDCOUNT() && fault.empty(); ++n) {
    const std::string name = db::ORDBAGNAME(n);
    // The index is read through its own reader and not through the table's order, so entries are
    // seen as they stand in the file.
    auto file = db::NtxFile::open(db::existingPath(data() + name, ".ntx"));
    const auto& info = file->info();
    db::DBSETORDER(n);
    // Holds a pair of key and record number for each record; what remains after the walk over the
    // file has no entry.
    std::set<std::pair<std::string, std::uint32_t>> want;
    for (long r = 1; r <= last; ++r) {
      db::DBGOTO(r);
      // The value is brought to the form stored in the index, with its key size and decimals, so
      // that the pairs can be compared exactly.
      want.insert({db::encodeKey(db::ORDKEYVAL(), info.keySize, info.keyDecimals), static_cast<std::uint32_t>(r)});
    }
    for (auto e = file->first(); e && fault.empty(); e = file->next(*e))
      if (!want.erase({e->key, e->recno})) fault = name + ": an entry of record " + std::to_string(e->recno) + " under another key";
    // An index with a FOR condition may rightly leave records out, so missing entries count only
    // where there is no condition. The record named is the one with the lowest key, not the lowest
    // number.
    if (fault.empty() && !want.empty() && info.forText.empty())
      fault = name + ": record " + std::to_string(want.begin()->second) + " without its entry";
  }
  platform::settings().set(platform::set::Deleted, hidden);
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
  return fault;
}

void DataDir::site(const std::string& code, const std::string& name, const std::string& postcode,
                   const std::string& city, const std::string& street) {
  add("telep", {{{"KOD", Value(code)}, {"NEV", Value(name)}, {"TCIM3", Value(postcode)}, {"TCIM1", Value(city)},
                 {"TCIM2", Value(street)}}});
}

void DataDir::group(const std::string& code, const std::string& name, const std::string& site) {
  add("igenylo", {{{"KOD", Value(code)}, {"NEV", Value(name)}, {"TELEP", Value(site)}}});
}

// The named arguments are set after `extra` is taken over, so they win where both give KOD, NEV or
// IKOD.
void DataDir::person(const std::string& code, const std::string& name, const std::string& group, Row extra) {
  extra["KOD"] = Value(code);
  extra["NEV"] = Value(name);
  extra["IKOD"] = Value(group);
  add("atorzs", {extra});
}

// A person whose FKOD is fixed at 2; account, payer and addressee are columns of the same row, so
// no other table is filled.
void DataDir::debitPayer(const std::string& code, const std::string& name, const std::string& group,
                         const std::string& addressee, const std::string& account, const std::string& payerId) {
  person(code, name, group,
         {{"FKOD", Value("2")}, {"SKOD", Value(addressee)}, {"INKASZ", Value(account)}, {"INKAKOD", Value(payerId)}});
}

void DataDir::menu(const std::string& code, const std::string& name, const std::string& rev) {
  add("menu", {{{"MENUK", Value(code)}, {"NEV", Value(name)}, {"REV", Value(rev)}}});
}

void DataDir::groupMenu(const std::string& group, const std::string& menu) {
  add("igmenu", {{{"IKOD", Value(group)}, {"MENUKOD", Value(menu)}}});
}

void DataDir::feeType(const std::string& code, const std::string& name) {
  add("terites", {{{"SEKUL", Value(code)}, {"SESZOV", Value(name)}}});
}

void DataDir::rate(const std::string& menu, const std::string& feeType, double fee, platform::Date from) {
  add("teritft", {{{"MKOD", Value(menu)}, {"ARTIPUS", Value(feeType)}, {"FT", Value(fee)}, {"DDAT", Value(from)}}});
}

// The same row that history() writes when given the kind ETKEBIZ.
void DataDir::discount(const std::string& person, const std::string& code, platform::Date from) {
  add("archivt",
      {{{"KOD", Value(person)}, {"TIPUS", Value("ETKEBIZ")}, {"TMOD", Value(code)}, {"ERV_TOL", Value(from)}}});
}

void DataDir::billingLine(const std::string& person, platform::Date day, const std::string& zarva, double tadag,
                          double stadag, const std::string& utalt) {
  add("inka", {{{"IG_KOD", Value(person)},
                {"DATUM", Value(day)},
                {"ZARVA", Value(zarva)},
                {"TADAG", Value(tadag)},
                {"STADAG", Value(stadag)},
                {"UTALT", Value(utalt)}}});
}

// Replaces every row of this number by a new one, while constant() changes only the value of an
// existing row. The old rows go at once, but the new one passes through add() and under a Bulk
// appears only at its end.
void DataDir::constantRow(int number, const std::string& caption, const std::string& value, const std::string& type,
                          int length, int decimals, const std::string& check, const std::string& help) {
  {
    const int previous = db::SELECT();
    kerno::NYIT(Value(0), "fixmem", false, std::string("BUILDER"));
    // The index key is the number as text three wide, so 7 is looked up as two blanks and a 7. The
    // loop depends on deleted records being hidden: a row just deleted must drop out of the next
    // seek, or it would be found again.
    while (db::DBSEEK(Value(platform::STR(number, 3)))) {
      db::RLOCK();
      db::DBDELETE();
      db::DBUNLOCK();
    }
    db::DBCOMMIT();
    db::DBCLOSEAREA();
    db::DBSELECTAREA(previous);
  }
  // The table has been closed by now, and add() opens it for itself.
  add("fixmem", {{{"ASORSZ", Value(number)},
                  {"AMEGN", Value(caption)},
                  {"AERT", Value(value)},
                  {"ATIP", Value(type)},
                  {"AKAR", Value(length)},
                  {"ATIZ", Value(decimals)},
                  {"AVALID", Value(check)},
                  {"AHELP", Value::memo(help)}}});
}

void DataDir::correction(const std::string& person, int year, int month, double amount, const std::string& article,
                         const std::string& text, const std::string& vat) {
  add("korrek", {{{"AZON", Value(person)},
                  {"EV", Value(year)},
                  {"HO", Value(month)},
                  {"FT", Value(amount)},
                  {"AFA", Value(vat)},
                  {"CIKK", Value(article)},
                  {"CIKKN", Value(text)}}});
}

void DataDir::predecessor(platform::Date from, platform::Date to, const std::string& name,
                          const std::string& taxNumber, const std::string& account, const std::string& town) {
  add("cnevelod", {{{"JTOL", Value(from)},
                    {"JIG", Value(to)},
                    {"JCEGNEV", Value(name)},
                    {"JVAROS", Value(town)},
                    {"JADOSZM", Value(taxNumber)},
                    {"JSZAMLASZ", Value(account)}}});
}

void DataDir::month(int year, int month, const std::string& letters) {
  // Year and month become one text: 2024 and 3 give 202403. The letters are stored as given, one
  // for each day in calendar order.
  add("bnap", {{{"EVHO", Value(std::to_string(year * 100 + month))},
                {"OHNAP", Value(platform::daysInMonth(year, month))},
                {"STNAP", Value(letters)}}});
}

// Builds the letters from the calendar alone, without public holidays. A month that begins on a
// Saturday starts with SV.....SV.
void DataDir::workMonth(int year, int month) {
  std::string letters;
  for (int d = 1; d <= platform::daysInMonth(year, month); ++d) {
    const int dow = platform::DOW(ymd(year, month, d));
    // DOW counts from Sunday as 1 to Saturday as 7.
    letters += dow == 1 ? "V" : dow == 7 ? "S" : ".";
  }
  this->month(year, month, letters);
}

void DataDir::paymentMode(const std::string& code, const std::string& name, int bankDays) {
  // The installed mode of the same code gives way to the test's own.
  remove("fizmod", "SEKUL", code);
  add("fizmod", {{{"SEKUL", Value(code)}, {"SESZOV", Value(name)}, {"BANKNAP", Value(bankDays)}}});
}

// Marks every matching record as deleted, not just the first. It reads the table from top to
// bottom and needs no index on the field.
void DataDir::remove(const std::string& table, const std::string& field, const std::string& value) {
  const int previous = db::SELECT();
  kerno::NYIT(Value(0), table, false, std::string("BUILDER"));
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    // A number field matches the value's number.
    const Value v = db::fieldGetByName(field);
    // Trailing blanks are ignored on both sides because character fields are padded to their
    // width: "12" matches a field holding "12" and four blanks, but not "123". For a number field,
    // a value that yields no number counts as 0.
    if (v.isNumber() ? v.num() != platform::VAL(value).numOr(0) : rtrim(v.textOr()) != rtrim(value)) continue;
    db::RLOCK();
    db::DBDELETE();
  }
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

// The records are only marked as deleted and stay in the file: rows() no longer shows them while
// deleted records are hidden, but records() still does, and new rows get higher record numbers.
void DataDir::clear(const std::string& table) {
  const int previous = db::SELECT();
  kerno::NYIT(Value(0), table, false, std::string("BUILDER"));
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    db::RLOCK();
    db::DBDELETE();
  }
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

void DataDir::invoice(const std::string& person, double total, int status, double number) {
  add("szlafej", {{{"EKAZON", Value(person)}, {"ESZOSSZ", Value(total)}, {"EJEL", Value(status)},
                   {"ESZLASZ", Value(number)}}});
}

void DataDir::payment(const std::string& person, double amount, double invoiceNumber) {
  add("befizet", {{{"BPART", Value(person)}, {"BOSSZ", Value(amount)}, {"BSZLASZ", Value(invoiceNumber)}}});
}

// The one number goes into both ESZLASZ and ESORSZ, and the person is also entered as EPART.
void DataDir::owedInvoice(const std::string& person, const std::string& year, double number, platform::Date date,
                          platform::Date due, double total, double paid, int status) {
  add("szlafej", {{{"EKAZON", Value(person)}, {"EPART", Value(person)}, {"EPER", Value(year)},
                   {"ESZLASZ", Value(number)}, {"ESORSZ", Value(number)}, {"ESZDAT", Value(date)},
                   {"EFIHAT", Value(due)}, {"ESZOSSZ", Value(total)}, {"EFOSSZ", Value(paid)},
                   {"EJEL", Value(status)}}});
}

// The order matters: the texts become records 1 to 4, the first two in the column MEMSZOV and the
// last two in ADAT.
void DataDir::reminderTexts(const std::string& opening, const std::string& closing, const std::string& signer,
                            const std::string& position) {
  letterTexts({{{"MEMSZOV", Value(opening)}}, {{"MEMSZOV", Value(closing)}}, {{"ADAT", Value(signer)}},
               {{"ADAT", Value(position)}}});
}

void DataDir::issuedInvoice(const std::string& person, const std::string& year, double number, platform::Date date,
                            double total, int status, const std::string& mode) {
  add("szlafej", {{{"EKAZON", Value(person)}, {"EPART", Value(person)}, {"EPER", Value(year)},
                   {"ESZLASZ", Value(number)}, {"ESZDAT", Value(date)}, {"ESZOSSZ", Value(total)},
                   {"EJEL", Value(status)}, {"EFM", Value(mode)}}});
}

// Two rows of the same day: the invoice with status 3, and its counterpart with status 8, a number
// of its own and the total negated, so 1000 and -1000 add up to nothing.
void DataDir::cancelledInvoice(const std::string& person, const std::string& year, double number,
                               double stornoNumber, platform::Date date, double total, const std::string& mode) {
  issuedInvoice(person, year, number, date, total, 3, mode);
  issuedInvoice(person, year, stornoNumber, date, -total, 8, mode);
}

void DataDir::paymentOn(const std::string& person, const std::string& year, double invoice, platform::Date date,
                        double amount, const std::string& type) {
  add("befizet", {{{"BPART", Value(person)}, {"BEPER", Value(year)}, {"BSZLASZ", Value(invoice)},
                   {"BDATUM", Value(date)}, {"BOSSZ", Value(amount)}, {"BTIPUS", Value(type)}}});
}

// Works on the file the public variable inifi names at the time of the call, which is this
// folder's only while its settings() are in force. Entries not named are carried over, and the
// file is written once after all changes.
void DataDir::iniEntries(const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& entries) {
  auto ini = vexa2::READINI(platform::pub<std::string>("inifi"));
  for (const auto& [key, value] : entries) ini->SetEntry(section, Value(key), Value(value));
  ini->Write();
}

void DataDir::letterTexts(const std::vector<Row>& records) {
  const int previous = db::SELECT();
  // Exclusive use is required by the DBZAP that follows.
  kerno::NYIT(Value(0), "szov", true, std::string("BUILDER"));
  // Zapping really empties the table, so the new records are numbered from 1 again; marking the
  // old ones as deleted would leave them in front.
  db::DBZAP();
  for (const Row& r : records) {
    db::DBAPPEND();
    for (const auto& [f, v] : r) EXPECT_TRUE(db::fieldPutByName(f, v)) << "szov->" << f;
  }
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

void DataDir::payment(const std::string& person, double amount, double invoiceNumber, const std::string& year,
                      platform::Date day, const std::string& type, const std::string& addressee) {
  add("befizet", {{{"BPART", Value(person)},
                   {"BOSSZ", Value(amount)},
                   {"BSZLASZ", Value(invoiceNumber)},
                   {"BEPER", Value(year)},
                   {"BDATUM", Value(day)},
                   {"BTIPUS", Value(type)},
                   {"BSKOD", Value(addressee)}}});
}

// The number is entered both as TSORSZ and as TSZLASZ, unlike in invoiceItem(), which sets only
// TSORSZ.
void DataDir::articleItem(double number, const std::string& year, int line, const std::string& article,
                          const std::string& vat, double gross) {
  add("szlatet", {{{"TSORSZ", Value(number)}, {"TSZLASZ", Value(number)}, {"TEPER", Value(year)},
                   {"TETSORSZ", Value(line)}, {"TCIKKSZ", Value(article)}, {"TAFA", Value(vat)},
                   {"BELAD", Value(gross)}}});
}

void DataDir::article(const std::string& code, const std::string& name) {
  // Any article of this code gives way first, so that the code is not there twice.
  remove("cikk", "CIKKSZ", code);
  add("cikk", {{{"CIKKSZ", Value(code)}, {"CISZOV1", Value(name)}}});
}

void DataDir::dayOrder(const std::string& person, const std::string& group, const std::string& site, platform::Date day,
                       const std::string& menu1) {
  // The empty fee type makes dayRow() leave TMOD out, and the empty list of fees leaves out the
  // TFT columns.
  Row r = dayRow(person, day, {menu1}, {}, {});
  r["IKOD"] = Value(group);
  r["TPH"] = Value(site);
  add("igtorzs", {r});
}

// Files that tell who is working in a folder differ from one start to the next, so the template
// and the comparisons of folder contents pass over them.
bool isWorkstationsFile(const std::string& name) {
  return name == platform::db::kHolderRegister || dorvanw::shell::isPresenceRecord(name);
}

// File names with their bytes, for comparing or restoring a folder. Subfolders are not entered.
std::map<std::string, std::string> filesIn(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file() || isWorkstationsFile(e.path().filename().string())) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

std::map<std::string, std::string> DataDir::files() const { return filesIn(data()); }

// Files that came into being since the snapshot go first, then each file in it is written over
// with its old bytes. Workstation files are not listed by files() and so stay. The rewriting
// changes the files' times, so the next renewal makes them anew. The tables should be closed,
// since the bytes change beneath the table layer.
void DataDir::putBack(const std::map<std::string, std::string>& files) const {
  for (const auto& [name, bytes] : this->files())
    if (!files.count(name)) std::filesystem::remove(data() + name);
  for (const auto& [name, bytes] : files) std::ofstream(data() + name, std::ios::binary | std::ios::trunc) << bytes;
}

void DataDir::history(const std::string& person, const std::string& kind, const std::string& value,
                      platform::Date from) {
  add("archivt", {{{"KOD", Value(person)}, {"TIPUS", Value(kind)}, {"TMOD", Value(value)}, {"ERV_TOL", Value(from)}}});
}

void DataDir::dayRecord(const std::string& person, platform::Date day, const std::vector<std::string>& menus,
                        const std::vector<double>& fees, const std::string& feeType) {
  add("igtorzs", {dayRow(person, day, menus, fees, feeType)});
}

void DataDir::groupDayRecord(const std::string& person, const std::string& group, platform::Date day,
                             const std::vector<std::string>& menus, const std::vector<double>& fees) {
  // The fee type is fixed at 1 here; siteDayRecord() takes it as an argument.
  Row r = dayRow(person, day, menus, fees, "1");
  r["IKOD"] = Value(group);
  add("igtorzs", {r});
}

// The common part of the day records. The columns are numbered from 1: menus A and B with a single
// fee of 500 give MENU1, MENU2 and TFT1. A list longer than the table has columns for shows up as
// a failed field when the row is written.
Row DataDir::dayRow(const std::string& person, platform::Date day, const std::vector<std::string>& menus,
                             const std::vector<double>& fees, const std::string& feeType) {
  Row r{{"KOD", Value(person)}, {"DAT", Value(day)}};
  if (!feeType.empty()) r["TMOD"] = Value(feeType);
  for (std::size_t i = 0; i < menus.size(); ++i) r["MENU" + std::to_string(i + 1)] = Value(menus[i]);
  for (std::size_t i = 0; i < fees.size(); ++i) r["TFT" + std::to_string(i + 1)] = Value(fees[i]);
  return r;
}

void DataDir::siteDayRecord(const std::string& person, const std::string& group, const std::string& site,
                            platform::Date day, const std::vector<std::string>& menus,
                            const std::vector<double>& fees, const std::string& feeType) {
  Row r = dayRow(person, day, menus, fees, feeType);
  r["IKOD"] = Value(group);
  r["TPH"] = Value(site);
  add("igtorzs", {r});
}

// Like menuLine() a row of inka, but with fee type and refund mark where that one has STADAG and
// the invoice.
void DataDir::feeLine(const std::string& person, platform::Date day, const std::string& menu,
                      const std::string& feeType, double tadag, const std::string& zarva, const std::string& utalt,
                      bool refunded) {
  add("inka", {{{"IG_KOD", Value(person)},
                {"DATUM", Value(day)},
                {"MENU_K", Value(menu)},
                {"TMOD", Value(feeType)},
                {"TADAG", Value(tadag)},
                {"ZARVA", Value(zarva)},
                {"UTALT", Value(utalt)},
                {"VIFI", Value(refunded)}}});
}

void DataDir::menuLine(const std::string& person, platform::Date day, const std::string& menu, double tadag,
                       const std::string& zarva, double stadag, const std::string& utalt, const std::string& invoice) {
  add("inka", {{{"IG_KOD", Value(person)},
                {"DATUM", Value(day)},
                {"MENU_K", Value(menu)},
                {"TADAG", Value(tadag)},
                {"ZARVA", Value(zarva)},
                {"STADAG", Value(stadag)},
                {"UTALT", Value(utalt)},
                {"OKSZLA", Value(invoice)}}});
}

void DataDir::delivery(const std::string& code, const std::string& name, double price) {
  add("kiszall", {{{"SEKUL", Value(code)}, {"SESZOV", Value(name)}, {"AR", Value(price)}}});
}

void DataDir::addressee(const std::string& code, const std::string& name, const std::string& postcode,
                        const std::string& city, const std::string& street) {
  add("szamla", {{{"SEKUL", Value(code)}, {"SESZOV", Value(name)}, {"IRSZ", Value(postcode)}, {"VAROS", Value(city)},
                  {"CIM", Value(street)}}});
}

// Fills the single records of two tables through one(), so a second call overwrites the first, and
// columns not named here keep their contents.
void DataDir::company(const std::string& name, const std::string& postcode, const std::string& city,
                      const std::string& street, const std::string& taxNumber, const std::string& bank,
                      const std::string& account) {
  one("cnev", {{"CEGNEV", Value(name)}, {"CIRSZ", Value(postcode)}, {"CVAROS", Value(city)},
               {"CEGCIM", Value(street)}, {"CEGSZM", Value(taxNumber)}});
  one("otp_cnev", {{"BANKNEV", Value(bank)}, {"LKPFJSZ", Value(account)}});
}

void DataDir::bankData(const Row& fields) { one("otp_cnev", fields); }

// Goes by the physical record number, which does not depend on the index order, and only marks the
// record as deleted.
void DataDir::deleteRow(const std::string& table, long recno) {
  const int previous = db::SELECT();
  kerno::NYIT(Value(0), table, false, std::string("DELROW"));
  db::DBGOTO(recno);
  db::RLOCK();
  db::DBDELETE();
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

// Writes a field's raw bytes into the file, past the table layer, so that a test can store what a
// normal write would convert or refuse. The indexes do not follow, and the table should not be
// open meanwhile. Record numbers count from 1.
void DataDir::fieldBytes(const std::string& table, long recno, const std::string& field,
                         const std::string& bytes) const {
  const std::string file = db::existingPath(data() + table, ".dbf");
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char head[32];
  f.read(reinterpret_cast<char*>(head), 32);
  // Both lengths are stored low byte first: 0x61 and 0x01 make 353, which is the 32-byte head, ten
  // field descriptors of 32 bytes and the end mark.
  const unsigned headerLen = head[8] | head[9] << 8, recordLen = head[10] | head[11] << 8;
  // The first byte of each record is its deletion mark, so the first field begins at 1.
  std::size_t offset = 1;
  for (unsigned at = 32; at + 32 <= headerLen; at += 32) {
    char d[32];
    f.seekg(at);
    f.read(d, 32);
    // This byte ends the list of fields.
    if (d[0] == '\x0D') break;
    const unsigned char width = static_cast<unsigned char>(d[16]);
    // The name takes up to 11 bytes padded with zeros; the bound keeps the reading inside them.
    if (std::string(d, strnlen(d, 11)) == field) {
      // The length must be exact: fewer bytes would leave part of the old content, and more would
      // run into the next field.
      ASSERT_EQ(bytes.size(), width) << table << "." << field;
      // With a header of 353, records of 50 bytes and a field at offset 5, record 3 is written at
      // 353 + 2 * 50 + 5 = 458.
      f.seekp(static_cast<std::streamoff>(headerLen + (recno - 1) * recordLen + offset));
      f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return;
    }
    offset += width;
  }
  ADD_FAILURE() << table << " has no field " << field;
}

void DataDir::invoiceItem(double serial, const std::string& year, int line, const std::string& vat, int vatOrder,
                          const std::string& name, double quantity, double price, double gross,
                          const std::string& unit) {
  add("szlatet", {{{"TSORSZ", Value(serial)}, {"TEPER", Value(year)}, {"TETSORSZ", Value(line)},
                   {"TAFA", Value(vat)}, {"TAFASOR", Value(vatOrder)}, {"TNEV1", Value(name)},
                   {"TMENNY", Value(quantity)}, {"TELAD", Value(price)}, {"BELAD", Value(gross)},
                   {"TME", Value(unit)}}});
}

void DataDir::invoiceHead(double number, const std::string& year, const std::string& person,
                          const std::string& addressee, const std::string& mode, double total, int status, Row extra) {
  Row r{{"ESORSZ", Value(number)}, {"ESZLASZ", Value(number)}, {"EPER", Value(year)},    {"EKAZON", Value(person)},
        {"EPART", Value(addressee)}, {"EFM", Value(mode)},        {"ESZOSSZ", Value(total)}, {"EBRUTTO", Value(total)},
        {"EJEL", Value(status)}};
  // Here `extra` is applied last and so overrides the defaults above, the other way round than in
  // person().
  for (auto& [f, v] : extra) r[f] = v;
  add("szlafej", {r});
}

// A line with ready-made article, name, VAT code and unit, so a test states only the figures that
// matter to it; `extra` replaces any of the defaults.
void DataDir::invoiceLine(double number, const std::string& year, int line, double quantity, double price,
                          double gross, int status, Row extra) {
  Row r{{"TSORSZ", Value(number)}, {"TSZLASZ", Value(number)}, {"TEPER", Value(year)},   {"TETSORSZ", Value(line)},
        {"TCIKKSZ", Value("0001")},  {"TNEV1", Value("Ebéd")},      {"TAFA", Value("F")},     {"TAFASOR", Value(1)},
        {"TMENNY", Value(quantity)}, {"TELAD", Value(price)},       {"BELAD", Value(gross)}, {"TME", Value("adag")},
        {"TJEL", Value(status)}};
  for (auto& [f, v] : extra) r[f] = v;
  add("szlatet", {r});
}

// Changes the value and leaves the other columns as they are. A number not yet there gets a new
// row with only the number and the value, where constantRow() fills in the whole description.
void DataDir::constant(int number, const std::string& value) {
  const int previous = db::SELECT();
  kerno::NYIT(Value(0), "fixmem", false, std::string("BUILDER"));
  if (db::DBSEEK(Value(platform::STR(number, 3)))) {
    // Needed for the found row only, as an append locks its own.
    db::RLOCK();
  } else {
    db::DBAPPEND();
    db::fieldPutByName("ASORSZ", Value(number));
  }
  db::fieldPutByName("AERT", Value(value));
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

void DataDir::careRate(const std::string& code, const std::string& name, double rate) {
  add("szocgond", {{{"SEKUL", Value(code)}, {"SESZOV", Value(name)}, {"ORABER", Value(rate)}}});
}

void DataDir::careRow(const std::string& person, platform::Date month, const std::string& code, double hours,
                      double payable, const std::string& zarva) {
  // The one amount goes into both HSIMA and HBIZOTT.
  add("roro", {{{"IG_KOD", Value(person)}, {"DATUM", Value(month)}, {"OBKOD", Value(code)}, {"HAVIORA", Value(hours)},
                {"HSIMA", Value(payable)}, {"HBIZOTT", Value(payable)}, {"BIZKE", Value(1)}, {"ZARVA", Value(zarva)}}});
}

void DataDir::voucher(const std::string& person, const std::string& month, double amount, const std::string& zarva) {
  add("utalvany", {{{"AZON", Value(person)}, {"EVHO", Value(month)}, {"UTALVANY", Value(amount)}, {"ZARVA", Value(zarva)}}});
}

void DataDir::company(const Row& fields) { one("cnev", fields); }

void DataDir::vatRate(const std::string& code, int order, const std::string& text, const std::string& fullText,
                      double percent) {
  add("afa", {{{"KOD", Value(code)},
               {"SORREND", Value(order)},
               {"SZOV", Value(text)},
               {"SZOV2", Value(fullText)},
               {"BSZ", Value(percent)},
               {"NSZ", Value(platform::ROUND(percent * 100 / (percent + 100), 2))}}});
}

// Takes the place of the window that would show a message box, so that tests run without a user.
struct Boxes::Recorder : kerno::MessageBoxPresenter {
  std::vector<kerno::MessageBoxRequest> boxes;
  std::deque<int> answers;
  std::function<void(const kerno::MessageBoxRequest&)> hook;
  bool dispatch = false;
  int show(const kerno::MessageBoxRequest& box) override {
    // Recorded before anything else runs, so the hook already finds the box in shown(). The answer
    // is taken after the hook, which can therefore still queue the answer to this very box.
    boxes.push_back(box);
    if (dispatch) platform::gui::harness::runUntilIdle(100);
    if (hook) hook(box);
    // Without a queued answer the default button is pressed, so a test needs to queue answers only
    // where it wants another.
    if (answers.empty()) return box.defaultButton;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
};

// The former presenter is kept and put back at the end, so Boxes objects may be nested as long as
// they end in reverse order. Since recorder_ is used to initialise previous_, it must be declared
// before it in the class.
Boxes::Boxes() : recorder_(std::make_shared<Recorder>()), previous_(kerno::setMessageBoxPresenter(recorder_)) {}
Boxes::~Boxes() { kerno::setMessageBoxPresenter(previous_); }
std::vector<kerno::MessageBoxRequest>& Boxes::shown() { return recorder_->boxes; }
std::vector<std::string> Boxes::texts() const {
  std::vector<std::string> out;
  for (const auto& b : recorder_->boxes) out.push_back(b.text);
  return out;
}

// Runs `work` through the command path a menu row uses, not by a direct call, and afterwards
// clears away what it left open.
void runAsMenuTask(Boxes& boxes, const std::function<void()>& work) {
  // The registered function outlives this call and captures nothing; it finds its work through
  // this static. Only one such run can be under way at a time.
  static std::function<void()> running;
  running = work;
  dorvanw::shell::registerMenuTaskProcedures();
  platform::allowMenuTask("MENUMUNKA");
  platform::registerFunction("MENUMUNKA", 0, 0, 'U', false, [](const platform::Args&) {
    running();
    return platform::Value();
  });
  // An exception becomes a test failure here, so the clearing up below still takes place.
  EXPECT_NO_THROW((void)kerno::rowCommand(1, "Menü munka", "menumunka()").eval());
  running = nullptr;
  // Answers the work did not use must not reach a later box.
  boxes.dropAnswers();
  // Dialogs still open would stay for the next test. They are gathered first and destroyed
  // afterwards, and the message loop then runs to deal with what the destruction set off.
  for (const auto& left : platform::gui::harness::findWindows([](const platform::gui::Window& w) {
         return w.Status() == 1 && dynamic_cast<const vexa2::kvDialog*>(&w) != nullptr;
       }))
    left->destroy();
  platform::gui::harness::runUntilIdle(50);
}

// Collects what the program reports about interrupted work: first the returned messages, then the
// texts of the boxes shown by either call, each followed by a line break. Empty when nothing was
// reported. Boxes recorded earlier are cleared, so a test must read them before.
std::string saidAtTheNextStart(Boxes& boxes) {
  boxes.shown().clear();
  std::string said;
  for (const std::string& t : dorvanw::upkeep::felbeszakadtMunkak().uzenetek) said += t + "\n";
  dorvanw::journal::recoverAtStart();
  for (const std::string& t : boxes.texts()) said += t + "\n";
  return said;
}
void Boxes::answer(int button) { recorder_->answers.push_back(button); }
void Boxes::dropAnswers() { recorder_->answers.clear(); }
void Boxes::whenShown(std::function<void(const kerno::MessageBoxRequest&)> hook) { recorder_->hook = std::move(hook); }
void Boxes::dispatchWhileShown() { recorder_->dispatch = true; }

// Creates the user table, enters its two indexes in the catalogue, then fills it and builds the
// index files.
void DataDir::multiUserTable(const std::vector<Row>& rows) {
  const int previous = db::SELECT();
  ASSERT_TRUE(db::DBCREATE(data() + "user.dbf", std::vector<platform::db::FieldSpec>{
                                                    {"USERID", 'C', 4, 0}, {"USERNEV", 'C', 20, 0}, {"USERPSW", 'C', 30, 0}}));
  // The catalogue with its own index attached, so that the rows can be found by table name.
  const std::string catalogue = platform::pub<std::string>("pub_ntxut") + platform::pub<std::string>("pub_ntx");
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, catalogue, std::string("CATBUILD")));
  // With the index attached, the rows appended below get their entries in it as well.
  db::ORDLISTADD(catalogue + ".ntx");
  // File names and key expressions have to agree with those given to DBCREATEINDEX at the end,
  // since the catalogue describes those very files.
  const std::pair<const char*, const char*> orders[] = {{"USER1", "UPPER(USERNEV)"}, {"USER2", "USERID"}};
  for (const auto& [file, key] : orders) {
    db::DBAPPEND();
    db::fieldPutByName("DBF", Value("USER"));
    db::fieldPutByName("NTX", Value(file));
    db::fieldPutByName("KULCS", Value(key));
  }
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "user.dbf", std::string("USERBUILD")));
  for (const Row& r : rows) {
    db::DBAPPEND();
    for (const auto& [f, v] : r) EXPECT_TRUE(db::fieldPutByName(f, v)) << "user->" << f;
  }
  db::DBCOMMIT();
  // Built once the rows are in, so each index is made from the full table in one go.
  db::DBCREATEINDEX(data() + "user1.ntx", "UPPER(USERNEV)");
  db::DBCREATEINDEX(data() + "user2.ntx", "USERID");
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

}  // namespace apptest

namespace apptest {

// Replaces a table by an empty one with the fields that the given edition's dictionary lists for
// it. The rows are lost, and an unknown table fails the test before the old file is touched.
void DataDir::editionTable(const std::string& table, const std::string& edition) {
  const auto* def = dorvanw::datadict::findTable(dorvanw::datadict::dictionary(edition), table);
  ASSERT_TRUE(def) << table;
  std::vector<platform::db::FieldSpec> fields;
  for (const auto& f : def->fields) fields.push_back({f.name, f.type, f.len, f.dec});
  const std::string file = data() + table + ".dbf";
  std::filesystem::remove(file);
  ASSERT_TRUE(platform::db::DBCREATE(file, fields)) << file;
}

// The clock stands at 36000 seconds into the day, ten in the morning. At the end PinnedDay sets
// what holds afterwards, so this day does not carry over into later tests.
FixedClock::FixedClock(platform::Date day) { platform::setClock(day, 10 * 3600); }
FixedClock::~FixedClock() { PinnedDay::restore(); }

void setFileTime(const std::string& file, platform::Date day, int secondOfDay) {
  std::tm tm{};
  // The structure counts years from 1900 and months from 0.
  tm.tm_year = day.year() - 1900;
  tm.tm_mon = day.month() - 1;
  tm.tm_mday = day.day();
  // The whole time of day goes into the seconds, and mktime spreads it over hours and minutes:
  // 36000 becomes 10:00:00.
  tm.tm_sec = secondOfDay;
  // A negative value lets mktime find out for itself whether summer time applies on that day.
  tm.tm_isdst = -1;
  const timespec at{std::mktime(&tm), 0};
  // The first is the time of access, the second that of change; both are set alike.
  const timespec times[2] = {at, at};
  const std::string onDisk = platform::path::resolve(file);
  ASSERT_EQ(::utimensat(AT_FDCWD, onDisk.c_str(), times, 0), 0) << onDisk << ": " << std::strerror(errno);
}

}  // namespace apptest
