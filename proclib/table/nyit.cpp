#include "proclib/table/nyit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/waithundredths.h"
#include "platform/sys/checkedio.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/dbf.h"
#include "platform/db/workspace.h"
#include "platform/db/holders.h"
#include "platform/db/inflight.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/neterr.h"
#include "proclib/table/otherwait.h"
#include "proclib/table/pathutil.h"
#include "proclib/table/progend.h"
#include "proclib/table/replacement.h"
#include "proclib/table/staleindex.h"
#include "proclib/table/strupd.h"

namespace kerno {

namespace db = platform::db;
using platform::ALLTRIM;
using platform::UPPER;
using platform::Value;

namespace {

// The work area that holds the catalogue whenever the table layer opens it itself.
constexpr int kCatalogueArea = 202;

std::string pubText(const char* name) {
  auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string();
}

std::string upperSetting(const char* name) { return UPPER(ALLTRIM(pubText(name))); }

bool headerAccepted();
struct Catalogued;
// After the table and its index files were opened in the selected area: each attached
// index's key against the catalogue's. nullopt when they agree; else the result the open
// ends with (see keysAsCatalogued).
std::optional<bool> keysNotCatalogued(const Catalogued& found, const std::function<bool()>& openAgain);
bool refusedAsDamaged(const std::string& table, const std::string& cause, const char* operation);

// What stopped the last open under a QuietOpen (nullptr: none lives).
thread_local std::string* t_quiet = nullptr;

// After a failed open: every work area closed, area 1 selected; under a QuietOpen only the
// area the open itself took (tableOpen), the others as they are.
void closeAllSelectFirst(bool tableOpen = false) {
  if (t_quiet) {
    if (tableOpen && db::USED()) db::DBCLOSEAREA();
    return;
  }
  db::DBCLOSEALL();
  db::DBSELECTAREA(1);
}

thread_local std::optional<FileFailure>* t_quietFailure = nullptr;
thread_local std::string* t_quietTold = nullptr;
thread_local bool t_quietShowsNotes = false;  // the QuietOpen in force shows an open's notes
thread_local bool t_keysRebuilt = false;  // an open again after its indexes' keys were built
thread_local int t_tasks = 0;
thread_local int t_ownAppends = 0;

// The message of a failed open, or under a QuietOpen what it keeps of it: the file and the
// cause, which its caller tells in its own words. Inside a menu task the task ends here, as
// the box said.
void failedOpen(const std::string& text, const FileFailure& failure) {
  if (!t_quiet) {
    HIBAUZ(text);
    // (Its areas are closed where the menu's command takes it, once the task's own scopes
    // have closed what they opened: a scope closing an area by its alias finds it open.)
    if (t_tasks > 0) throw TaskEndedByOpen{};
    return;
  }
  *t_quiet = failure.cause.empty() ? text : failure.file + ": " + failure.cause;
  *t_quietFailure = failure;
  *t_quietTold = text;
}

// A file that is not there, as an open fails at it.
// What stands under a file's name that FILE() does not count as a file: a folder is told as
// the folder in the file's place (under the name it has), else the file is missing.
FileFailure missingFile(const std::string& file) {
  const std::string found = platform::path::resolve(file);
  struct stat st;
  if (platform::sys::io::lookAt(found, st) == 0 && S_ISDIR(st.st_mode))
    return fileFailure({}, found, platform::osCodeFromErrno(EISDIR), {}, {}, FileFailure::Open);
  return fileFailure({}, file, platform::os::FileNotFound, {}, {}, FileFailure::Open);
}
bool folderInPlace(const FileFailure& f) { return platform::sys::isAFolder(f.osCode); }
// The open's own line for a file it did not find: a folder in its place is a file that does
// not open, never one that is missing.
std::string notFoundLine(const FileFailure& f, const std::string& file, const std::string& missingLine) {
  return folderInPlace(f) ? file + " fájl nem nyitható!" : missingLine;
}

thread_local std::string t_work;

// The subject of an open's wait box that names who holds the table ("" when nobody can be
// named): the other workstations that have it open, or the one that has it alone.
std::string holdersSubject(const std::string& path, bool shared) {
  const std::string file = platform::path::extension(path).empty() ? path + ".dbf" : path;
  const std::vector<db::Holder> holders = db::holdersOf(platform::path::resolve(file));
  if (holders.empty()) return {};
  const std::string who = db::describeHolders(holders);
  if (shared) return path + ".DBF: a táblát " + who + " egyedül használja";
  return path + ".DBF: " + WaitingWork::current() + " csak egyedül dolgozhat a táblával, de " + who +
         (holders.size() == 1 ? " is nyitva tartja" : " is nyitva tartják");
}

// What stopped an open that no wait mends: the file, the cause, and that the table stays as
// it is.
FileFailure openFailure(const platform::ErrorObject& e, const std::string& path) {
  FileFailure f = fileFailureOf(e).value_or(FileFailure{});
  if (f.file.empty()) f.file = path + ".DBF";
  f.kind = FileFailure::Open;
  if (f.cause.empty()) f.cause = platform::sys::failureCause(f.osCode);
  if (f.cause.empty()) f.cause = "a táblakezelő nem nyitotta meg (a részletek a hibanaplóban)";
  f.work = "A tábla nem nyílt meg, az adatain nem változott semmi.";
  // Inside a task broken off there: what stands of it (a step closed before stands, an open
  // unit is taken back).
  if (const std::string work = brokenWorkText() ? brokenWorkText()(f.file) : std::string(); !work.empty()) f.work += " " + work;
  return f;
}

// Opens path in the selected area, retried every 0.2 s without limit while another
// workstation holds the file. Returns nullopt when open, else what stopped it.
// storedAs, when given, is the table's file as the caller has just found it under path: the
// first try opens that name, with no second look for the name's other case; a try after a wait
// looks for the table afresh.
std::optional<FileFailure> openWaiting(const std::string& path, bool shared, bool readOnly, const std::string& alias,
                                       std::string storedAs = {}) {
  std::optional<detail::OtherWorkstationWait> wait;
  std::optional<detail::BusyAsNetErr> quiet;
  // One try; true when open. Busy: it ends with NETERR() set.
  auto open = [&] {
    quiet.emplace(true);
    db::NETERR(false);
    const std::string file = storedAs.empty() ? path : std::exchange(storedAs, std::string());
    return db::DBUSEAREA(false, std::nullopt, file, alias, shared, readOnly) && db::USED();
  };
  // While the box stands, it tries too: open there is open here.
  detail::AreaAttempt attempt(open, [] { return !db::NETERR(); });
  for (;;) {
    const bool ok = attempt();
    if (ok) return std::nullopt;
    if (db::NETERR()) {
      // The pause lets the other workstation finish; after a successful open nobody waits
      // for this one (shared opens do not exclude each other), so none follows it.
      vexa2::waitHundredths(20);
      if (!wait) {
        wait.emplace(path + (shared ? ".DBF: a táblát egy másik munkaállomás egyedül használja"
                                    : ".DBF: " + WaitingWork::current() +
                                          " csak egyedül dolgozhat a táblával, de egy másik munkaállomáson is "
                                          "nyitva van (egy feladata vagy ablaka használja, vagy éppen indul)"),
                     attempt.probe());
        wait->setSubject([path, shared] { return holdersSubject(path, shared); });
      }
      wait->tell(path + ".DBF: a fájl foglalt, kérem várjon!");
      wait->waited(20);
      continue;
    }
    // Not busy, yet not open: a damaged file or another fault the error handler let pass.
    // Retrying would never end, so the caller reports it.
    if (quiet->lastError()) return openFailure(*quiet->lastError(), path);
    vexa2::waitHundredths(20);
  }
}

// Attaches the comma-separated index paths (the first 15) to the selected area; false, with
// every area closed, when one is missing.
bool attachIndexes(const std::string& indexList);

bool openWithIndexes(const std::string& file, const std::string& indexList, bool exclusive,
                     const std::optional<std::string>& alias, bool readOnly, bool found,
                     const std::string& storedAs = {});

// A listed index file that is not there (or not a plain name): nothing of the table stays
// open. The open's own line, then the file, the cause, what stands and what to do.
bool missingIndex(const std::string& indexPath, bool tableOpen = false) {
  FileFailure f = missingFile(indexPath + ".ntx");
  f.work = "A tábla nem nyílt meg, a feladat nem indult el; az adatokon nem változott semmi.";
  if (!folderInPlace(f)) f.todo = "építse újra az indexeket az Adatbázis / Újraindexelés menüponttal, majd";
  f.again = "indítsa újra a feladatot";
  failedOpen(notFoundLine(f, indexPath + " index", indexPath + " index fájl nincs meg!") + ";" + failureForUser(f), f);
  closeAllSelectFirst(tableOpen);
  return false;
}

// The open's own line, then the file, the cause, what stands and what to do; the call levels
// go with the program's end, for whoever reads its log, not into the clerk's box.
[[noreturn]] void missingTable(const std::string& tablePath) {
  FileFailure f = missingFile(platform::path::forCreate(tablePath + ".dbf"));
  f.work = "A program kilép; az adatokon nem változott semmi.";
  if (!folderInPlace(f)) f.todo = "tegye vissza a táblát a helyére (vagy töltse vissza a legutóbbi mentést), majd";
  f.again = "indítsa újra a programot";
  const std::string line = notFoundLine(f, tablePath + ".DBF", tablePath + " adatállomány nem található!");
  HIBAUZ(line + ";" + failureForUser(f));
  endProgram(line + "\r" + platform::callStack("\r") + "\r" + platform::sys::currentDirectory());
}

// Opens the catalogue in the selected area, shared and read-only under the alias "ntx",
// with its own index as the only order; the index is built first when it is missing, empty
// or cut short. False, told as a damaged table and every area closed, when its file holds
// rows past its count.
// What stands of the task an open refused ends: nothing, or what the program's word on the
// work broken off says (a step of the task that closed before stands; an open unit is taken
// back).
std::string refusedOpenWork(const std::string& file) {
  const std::string work = brokenWorkText() ? brokenWorkText()(file) : std::string();
  return work.empty() ? std::string("A tábla nem nyílt meg, a feladat nem indult el, az adatokon nem változott semmi.")
                      : "A tábla nem nyílt meg. " + work;
}

// The catalogue there but not opened (its header damaged, say): told. Inside a menu task
// (or under a QuietOpen) the task ends as after any failed open, and the program goes on, so
// that the clerk reaches the restore the box offers; elsewhere nothing can be opened, and
// the program ends.
bool catalogueRefused(const std::string& cat, const FileFailure& failed) {
  if (t_tasks > 0 || t_quiet) {
    FileFailure f = failed;
    f.work = refusedOpenWork(f.file);
    f.again = "indítsa újra a feladatot";
    failedOpen(detail::upperNamePart(cat) + ".DBF fájl nem nyitható!;" + failureForUser(f), f);
    closeAllSelectFirst();
    return false;
  }
  HIBAUZ(failureForUser(failed));
  missingTable(detail::upperNamePart(cat));
}

bool openCatalogue(const std::string& cat) {
  if (!platform::sys::FILE(cat + ".dbf")) missingTable(detail::upperNamePart(cat));
  if (!indexUsable(cat + ".ntx")) {
    // An index that does not fit may be the catalogue's damage (its count lowered): built
    // from that, the rows past the count would be gone from it. Told with the restore.
    if (const std::string fault = unusableTableFault(cat, false); !fault.empty()) tellUnusableTable(cat, fault);
    // Building replaces a file: only under an exclusive open, and only when nobody built
    // it while this workstation waited for the table.
    if (const auto failed = openWaiting(cat, false, false, "ntx")) return catalogueRefused(cat, *failed);
    if (!indexUsable(cat + ".ntx")) INDEXGEN("dbf+ntx", cat + ".ntx");
    db::DBCLOSEAREA();
  }
  if (const auto failed = openWaiting(cat, true, true, "ntx")) return catalogueRefused(cat, *failed);
  // Its fields not the catalogue's (a width changed with the record length, the header still
  // adding up: every key read shifted), or its count lowered under an index that still fits
  // (the rows past the count are none of the catalogue's, and a table's indexes would be
  // looked for without them).
  const db::WorkArea& area = db::Workspace::current().currentArea();
  std::string fault = fieldsOfTable() ? fieldsOfTable()(area.path(), area.structure()) : std::string();
  if (fault.empty()) fault = area.pastCountFault();
  if (!fault.empty()) return refusedAsDamaged(area.path(), fault, "DBUSEAREA");
  db::ORDLISTCLEAR();
  db::ORDLISTADD(cat + ".ntx");
  return true;
}

}  // namespace

bool keptValuesAccepted() {
  if (!db::USED()) return true;
  const db::WorkArea& area = db::Workspace::current().currentArea();
  const std::string fault = area.keptValueFault();
  return fault.empty() || refusedAsDamaged(area.path(), fault, "DBUSEAREA");
}

void endAtFolderInTablesPlace(const std::string& tablePath) {
  if (folderInPlace(missingFile(platform::path::forCreate(tablePath + ".dbf"))))
    missingTable(detail::upperNamePart(tablePath));
}

std::string tableDirectory(const std::string& table) {
  std::string n = UPPER(ALLTRIM(table));
  if (n == upperSetting("pub_ntx")) return pubText("pub_ntxut");
  if (n == upperSetting("pub_menu")) return pubText("pub_menuut");
  if (n == upperSetting("pub_lista") || n == upperSetting("pub_glista")) return pubText("pub_listaut");
  return pubText("pub_ut");
}

namespace {

// A table and its index files as the catalogue lists them.
struct Catalogued {
  std::string tablePath;
  std::string list;  // the index paths, comma-separated
  std::vector<std::pair<std::string, std::string>> keys;  // index path, key expression
};

// The catalogue a CatalogueKept keeps open in kCatalogueArea, while one lives.
struct Keeping {
  int depth = 0;
  std::string catalogue;  // the one open there, "" when none
};
thread_local Keeping t_keeping;

// The kept catalogue is still the one open in its area under the alias "ntx" (a task may
// have closed every area meanwhile).
bool keptOpen(const std::string& cat) {
  return !t_keeping.catalogue.empty() && t_keeping.catalogue == cat && db::SELECT("ntx") == kCatalogueArea;
}

void closeKept() {
  if (t_keeping.catalogue.empty()) return;
  if (keptOpen(t_keeping.catalogue)) {
    const int caller = db::SELECT();
    db::DBSELECTAREA(kCatalogueArea);
    db::DBCLOSEAREA();
    db::DBSELECTAREA(caller);
  }
  t_keeping.catalogue.clear();
}

// The table's path and its index files from the catalogue, for the area selected now
// (selected again at the end). A missing table or more than 15 index files end the
// program; nullopt for an index name that is not a plain name (said, every area closed).
std::optional<Catalogued> tableAndIndexes(const std::string& name) {
  const int callerArea = db::SELECT();

  const std::string cat = pubText("pub_ntxut") + ALLTRIM(pubText("pub_ntx"));
  const bool reused = t_keeping.depth > 0 && keptOpen(cat);
  if (!reused) closeKept();  // another catalogue than the kept one (another data folder)
  const bool openedHere = !reused && db::SELECT("ntx") == 0;
  long catRecord = 0;
  if (reused) {
    db::DBSELECTAREA(kCatalogueArea);
  } else if (openedHere) {
    db::DBSELECTAREA(kCatalogueArea);
    if (!openCatalogue(cat)) return std::nullopt;
  } else {
    db::DBSELECTAREA(std::string_view("ntx"));
    catRecord = db::RECNO();
    db::ORDLISTCLEAR();
    db::ORDLISTADD(cat + ".ntx");
    db::DBGOTO(catRecord);
  }
  auto releaseCatalogue = [&] {
    if (reused || openedHere) {
      if (t_keeping.depth > 0) {
        t_keeping.catalogue = cat;
        return;
      }
      db::DBSELECTAREA(kCatalogueArea);
      db::DBCLOSEAREA();
    } else {
      db::DBSELECTAREA(std::string_view("ntx"));
      db::DBGOTO(catRecord);
    }
  };

  const std::string dir = tableDirectory(name);
  const std::string tablePath = dir + name;
  // A table name may come from data: only a plain name can be there.
  if (!platform::path::isPlainName(name) || !platform::sys::FILE(tablePath + ".DBF")) {
    releaseCatalogue();
    if (t_quiet) {
      *t_quietFailure = missingFile(tablePath + ".DBF");
      *t_quiet = notFoundLine(**t_quietFailure, tablePath + ".DBF", tablePath + " adatállomány nem található!");
      FileFailure told = **t_quietFailure;
      told.work = refusedOpenWork(told.file);
      if (!folderInPlace(told)) told.todo = "tegye vissza a táblát a helyére (vagy töltse vissza a legutóbbi mentést), majd";
      told.again = "indítsa újra a feladatot";
      *t_quietTold = *t_quiet + ";" + failureForUser(told);
      db::DBSELECTAREA(callerArea);
      return std::nullopt;
    }
    missingTable(tablePath);
  }

  std::string list;
  std::vector<std::pair<std::string, std::string>> keys;
  int count = 0;
  db::DBSEEK(Value(name), false);
  while (!db::DBEOF() && UPPER(detail::fieldText("DBF")) == name) {
    std::string ntx = detail::fieldText("NTX");
    if (!ntx.empty()) {
      if (!platform::path::isPlainName(ntx)) {
        releaseCatalogue();
        missingIndex(dir + ntx);
        return std::nullopt;
      }
      list += dir + ntx + ",";
      keys.emplace_back(dir + ntx, detail::fieldText("KULCS"));
      ++count;
    }
    db::DBSKIP(1);
  }
  if (count > kMaxIndexFiles) {
    releaseCatalogue();
    HIBAUZ("Max. 15 Index nyitható! (" + tablePath + ")");
    endProgram("Max. 15 Index nyitható! (" + tablePath + ")");
  }
  if (!list.empty()) list.pop_back();
  releaseCatalogue();

  db::DBSELECTAREA(callerArea);
  return Catalogued{tablePath, list, std::move(keys)};
}

// Opens the table exclusively in the selected area at the first try, without indexes; false,
// with nothing said, while another workstation (or another area of this one) has it open.
bool openAlone(const std::string& tablePath, const std::string& alias) {
  detail::BusyAsNetErr scope(true);
  db::NETERR(false);
  return db::DBUSEAREA(false, std::nullopt, tablePath, alias, false, false) && db::USED();
}

// Before a shared open of a table whose indexes a killed writer left out of step (look: its
// mark file as looked at just now): rebuilt when the table can be held alone for a moment,
// else the user is told (once a run). The attempt says nothing of its own: whatever refuses
// it (another open, no right to write) only means not now, and the shared open that follows
// reports what it meets.
void repairBeforeSharedOpen(const Catalogued& found, std::optional<db::MarkFileLook>& look) {
  if (!look->left()) return;
  look.reset();  // the repair looks for itself, and may remove the file
  bool alone;
  {
    struct Quiet {
      platform::ErrorHandler previous = platform::errorBlock([](platform::ErrorObject&) { return Value(false); });
      ~Quiet() { platform::errorBlock(previous); }
    } quiet;
    // Under an alias of its own, so that an area of this run that has the table open under
    // the caller's alias only makes it busy.
    alone = db::DBUSEAREA(false, std::nullopt, found.tablePath, "INFLIGHT", false, false) && db::USED();
  }
  if (!alone) {
    tellIndexOutOfStep(found.tablePath);
    return;
  }
  detail::rebuildLeftInFlight(found.tablePath, found.keys);
  db::DBCLOSEAREA();
}

void selectArea(const Value& area) {
  if (area.isText()) db::DBSELECTAREA(std::string_view(area.text()));
  else db::DBSELECTAREA(static_cast<int>(area.numOr(0)));
}

}  // namespace

bool NYIT(const Value& area, const std::string& table, std::optional<bool> exclusive,
          const std::optional<std::string>& alias, std::optional<bool> readOnly) {
  PLATFORM_FRAME("NYIT");
  // The table, its indexes and the catalogue are looked for in one or two folders.
  platform::path::KeptListings listings;
  const std::string name = UPPER(ALLTRIM(table));
  selectArea(area);
  const auto found = tableAndIndexes(name);
  if (!found) return false;
  tellIndexesOutOfStep();  // what open areas found since the last open
  const std::string al = alias.value_or(name);
  const int here = db::SELECT();
  auto again = [here, table, exclusive, alias, readOnly] {
    return NYIT(Value(static_cast<double>(here)), table, exclusive, alias, readOnly);
  };
  if (!exclusive.value_or(false)) {
    // The mark file looked at here serves the open's own look too.
    // The table's file found for the look is the one the open opens.
    const std::string dbf = db::existingPath(found->tablePath, ".dbf");
    std::optional<db::MarkFileLook> look;
    look.emplace(dbf);
    repairBeforeSharedOpen(*found, look);
    if (!openWithIndexes(found->tablePath, found->list, false, al, readOnly.value_or(false), true, dbf)) return false;
    look.reset();
    return keysNotCatalogued(*found, again).value_or(true);
  }
  // Held alone: indexes a killed writer left out of step are rebuilt before they are used.
  if (!openWithIndexes(found->tablePath, "", true, al, readOnly.value_or(false), true)) return false;
  if (!readOnly.value_or(false)) detail::rebuildLeftInFlight(found->tablePath, found->keys);
  if (!attachIndexes(found->list)) return false;
  return keysNotCatalogued(*found, again).value_or(true);
}

bool NYIT_ALONE(const std::string& table, const std::optional<std::string>& alias) {
  PLATFORM_FRAME("NYIT_ALONE");
  platform::path::KeptListings listings;
  const std::string name = UPPER(ALLTRIM(table));
  selectArea(Value(0));
  const auto found = tableAndIndexes(name);
  if (!found) return false;
  if (!openAlone(found->tablePath, alias.value_or(name))) return false;
  if (!headerAccepted()) return false;
  detail::rebuildLeftInFlight(found->tablePath, found->keys);
  if (!attachIndexes(found->list)) return false;
  return keysNotCatalogued(*found, [table, alias] { return NYIT_ALONE(table, alias); }).value_or(true);
}

namespace {

// INXNYIT; found: the caller has just found the table there (the catalogue's lookup), as
// storedAs when it has its file's name (see openWaiting).
bool openWithIndexes(const std::string& file, const std::string& indexList, bool exclusive,
                     const std::optional<std::string>& alias, bool readOnly, bool found, const std::string& storedAs) {
  PLATFORM_FRAME("INXNYIT");
  platform::path::KeptListings listings;
  const std::string path = detail::upperNamePart(file);
  if (!found && !platform::sys::FILE(path + ".DBF")) {
    const FileFailure f = missingFile(path + ".DBF");
    failedOpen(folderInPlace(f) ? notFoundLine(f, path + ".DBF", {}) + ";" + failureForUser(f) : path + ".DBF fájl nincs meg!",
               f);
    closeAllSelectFirst();
    return false;
  }
  if (const auto failed = openWaiting(path, !exclusive, readOnly, alias.value_or(std::string()), storedAs)) {
    failedOpen(path + ".DBF fájl nem nyitható!;" + failureForUser(*failed), *failed);
    closeAllSelectFirst();
    return false;
  }
  if (!headerAccepted()) return false;
  return attachIndexes(indexList);
}

}  // namespace

bool INXNYIT(const std::string& file, const std::string& indexList, bool exclusive,
             const std::optional<std::string>& alias, bool readOnly) {
  return openWithIndexes(file, indexList, exclusive, alias, readOnly, false);
}

WaitingWork::WaitingWork(std::string work) : previous_(std::exchange(t_work, std::move(work))) {}
WaitingWork::~WaitingWork() { t_work = std::move(previous_); }
std::string WaitingWork::current() { return t_work.empty() ? std::string("ez a feladat") : t_work; }

JournalUndoOpens::JournalUndoOpens() { ++t_ownAppends; }
JournalUndoOpens::~JournalUndoOpens() { --t_ownAppends; }

namespace {
thread_local unsigned long t_taskRun = 0, t_taskRuns = 0;
}  // namespace
TaskRuns::TaskRuns() {
  if (t_tasks++ == 0) t_taskRun = ++t_taskRuns;
}
TaskRuns::~TaskRuns() {
  if (--t_tasks == 0) t_taskRun = 0;
}
unsigned long TaskRuns::current() { return t_taskRun; }

FieldsCheck& fieldsOfTable() {
  static FieldsCheck check;
  return check;
}

ValuesRelied& valuesRelied() {
  static ValuesRelied relied;
  return relied;
}

CatalogueKeyCheck& catalogueKeys() {
  static CatalogueKeyCheck check;
  return check;
}

std::string foreignCatalogueKey(const std::string& indexFile, const std::string& key) {
  return catalogueKeys() ? catalogueKeys()(platform::path::stem(indexFile), key) : std::string();
}

platform::ErrorObject catalogueKeyDamage(const std::string& fault) {
  const std::string cat = db::existingPath(pubText("pub_ntxut") + ALLTRIM(pubText("pub_ntx")), ".dbf");
  return db::makeError(platform::gen::OpenError, cat + ": " + db::kDamagedTable + fault, cat, 0, "ORDLISTADD");
}

std::function<void()>& taskEndedByOpen() {
  static std::function<void()> end;
  return end;
}

QuietOpen::QuietOpen(bool showNotes)
    : outer_(t_quiet), outerFailure_(t_quietFailure), outerTold_(t_quietTold), outerShowsNotes_(t_quietShowsNotes) {
  t_quiet = &why_;
  t_quietFailure = &failure_;
  t_quietTold = &told_;
  t_quietShowsNotes = showNotes;
}

QuietOpen::~QuietOpen() {
  t_quiet = outer_;
  t_quietFailure = outerFailure_;
  t_quietTold = outerTold_;
  t_quietShowsNotes = outerShowsNotes_;
}

CatalogueKept::CatalogueKept() { ++t_keeping.depth; }

CatalogueKept::~CatalogueKept() {
  if (--t_keeping.depth > 0) return;
  try {
    closeKept();
  } catch (const platform::RuntimeError&) {
  }
}

namespace {

// A name of an index's key that the table it was opened on does not have.
struct KeyNameMissing {
  std::string name;
};

// While an index of a table is attached: a name its key uses that is no field of the table
// (nor a variable) stops the open, thrown past the error handler, whose evaluator's lines
// would tell the clerk nothing.
// Any other error of a key looked at only for its names: the key's own business at a write.
struct KeyLooked {};

class KeyNamesOnlyFields {
 public:
  // othersPass: every other error goes to the handler in force, else it ends the look.
  explicit KeyNamesOnlyFields(bool othersPass)
      : previous_(platform::errorBlock([this, othersPass](platform::ErrorObject& e) -> Value {
          if (e.subSystem == "EVAL" && e.genCode == platform::gen::UnknownName)
            throw KeyNameMissing{e.args.isArray() && !e.args.items().empty() ? e.args.items()[0].textOr() : e.operation};
          if (!othersPass) throw KeyLooked{};
          if (!previous_) throw platform::RuntimeError(e);
          return previous_(e);
        })) {}
  ~KeyNamesOnlyFields() { platform::errorBlock(std::move(previous_)); }
  KeyNamesOnlyFields(const KeyNamesOnlyFields&) = delete;
  KeyNamesOnlyFields& operator=(const KeyNamesOnlyFields&) = delete;

 private:
  platform::ErrorHandler previous_;
};

// The catalogue's key names a field the table does not have: its fields were changed or
// damaged (an index rebuilt on the same key fails alike), which only the table from a backup
// mends. The open's own line, then the describer's; nothing of the table stays open.
// A table the open found damaged (the cause after "sérült tábla: "): the open's own line,
// then the describer's; nothing of the table stays open.
bool refusedAsDamaged(const std::string& table, const std::string& cause, const char* operation) {
  platform::ErrorObject e =
      db::makeError(platform::gen::OpenError, table + ": " + db::kDamagedTable + cause, table, 0, operation);
  FileFailure f = fileFailureOf(e).value_or(FileFailure{});
  f.kind = FileFailure::Open;
  f.work = refusedOpenWork(f.file);
  f.again = "indítsa újra a feladatot";
  const std::size_t dot = table.find_last_of('.');
  failedOpen(detail::upperNamePart(table.substr(0, dot)) + ".DBF fájl nem nyitható!;" + failureForUser(f), f);
  closeAllSelectFirst(true);
  return false;
}

bool keyOutsideTable(const std::string& indexPath, const std::string& name) {
  const std::string table = db::Workspace::current().currentArea().path();
  const std::string index = platform::path::fileName(db::existingPath(indexPath, ".ntx"));
  return refusedAsDamaged(table,
                          "a(z) " + index + " index kulcsa a(z) " + UPPER(name) +
                              " mezőt használja, de a táblában nincs ilyen mező (a tábla mezői megsérültek vagy megváltoztak)",
                          "ORDLISTADD");
}

// The table just opened in the selected area against the program's word on its fields, and
// its count against its file: false, told as a damaged table and nothing left open, when the
// fields are no layout of it or whole records stand past the count that no append on its
// way explains (a count lowered: a record appended now would go over one of them). Under
// an undo (JournalUndoOpens) those may be the unit's own appends, which it takes back.
bool headerAccepted() {
  if (!db::USED()) return true;
  const db::WorkArea& area = db::Workspace::current().currentArea();
  std::string fault = fieldsOfTable() ? fieldsOfTable()(area.path(), area.structure()) : std::string();
  if (fault.empty() && t_ownAppends == 0) fault = area.pastCountFault();
  // A value of any record, a deleted one too, that its field cannot hold (read from the file
  // as a pack's look reads it; the area does not move).
  if (fault.empty() && valuesRelied() && valuesRelied()(area.path())) fault = area.everyValueFault();
  return fault.empty() || refusedAsDamaged(area.path(), fault, "DBUSEAREA");
}

// An index whose key is not the one its catalogue row gives (another program, or a copy
// of another version, wrote it under the same name): its order would seek and walk by
// another key than every task expects. Built again from the catalogue's key with the table
// held alone for a moment, and told; while another workstation (or another area of this
// one) has the table open it cannot be, and the open is refused as a damaged index's.
std::optional<bool> keysNotCatalogued(const Catalogued& found, const std::function<bool()>& openAgain) {
  std::vector<std::pair<std::string, std::string>> foreign;  // index path, the catalogue's key
  std::string cause;
  const std::size_t count = std::min(found.keys.size(), static_cast<std::size_t>(kMaxIndexFiles));
  for (std::size_t i = 0; i < count; ++i) {
    const std::string wanted = UPPER(ALLTRIM(found.keys[i].second));
    const std::string stored = UPPER(ALLTRIM(db::ORDKEY(static_cast<int>(i) + 1)));
    if (wanted.empty() || stored == wanted) continue;
    foreign.emplace_back(found.keys[i].first, wanted);
    if (cause.empty()) cause = "sérült index (a kulcsa " + stored + ", de a katalógus szerint " + wanted + ")";
  }
  if (foreign.empty()) return std::nullopt;
  // A key the catalogue itself holds changed is no key to build an index on: the catalogue's
  // damage, told with the restore (its fault names the index and both keys).
  for (const auto& [indexPath, key] : foreign)
    if (const std::string fault = foreignCatalogueKey(indexPath, key); !fault.empty()) {
      db::DBCLOSEAREA();
      const platform::ErrorObject e = catalogueKeyDamage(fault);
      return refusedAsDamaged(e.fileName, fault, "ORDLISTADD");
    }
  const std::string index = db::existingPath(foreign.front().first, ".ntx");
  db::DBCLOSEAREA();
  FileFailure f = fileFailure({}, index, 0, {}, {}, FileFailure::Open);
  f.cause = cause;
  // Built once: a key the build does not leave as the catalogue gives it is no key to
  // build again and again.
  bool alone = !t_keysRebuilt;
  if (alone) {
    detail::BusyAsNetErr scope(true);
    db::NETERR(false);
    alone = db::DBUSEAREA(false, std::nullopt, found.tablePath, "KULCSCSERE", false, false) && db::USED();
  }
  if (!alone) {
    f.work = "A tábla nem nyílt meg, a feladat nem indult el; az adatokon nem változott semmi.";
    f.todo = "építse újra az indexeket az Adatbázis / Újraindexelés menüponttal (a táblát közben ne használja más "
             "munkaállomás), majd";
    f.again = "indítsa újra a feladatot";
    failedOpen(index + " index nem használható!;" + failureForUser(f), f);
    closeAllSelectFirst();
    return false;
  }
  {
    MunkaMappakEgyutt workFolders;  // the table's indexes wait in one work folder
    for (const auto& [indexPath, key] : foreign) INDEXGEN(key, indexPath);
  }
  db::DBCLOSEAREA();
  if (!t_quiet || t_quietShowsNotes) {
    f.work = "A program az indexet a katalógus kulcsával újraépítette; a tábla adatain nem változott semmi.";
    f.todo = "ha ismét előfordul, nézze meg, melyik más program ír az adatmappába, és";
    f.again = "folytassa a munkát";
    MYMSGBOX(failureForUser(f), std::string("Index javítása"));
  }
  t_keysRebuilt = true;
  struct Back {
    ~Back() { t_keysRebuilt = false; }
  } back;
  return openAgain();
}

bool attachIndexes(const std::string& indexList) {
  if (indexList.empty()) return true;
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (;;) {
    std::size_t comma = indexList.find(',', from);
    pieces.push_back(ALLTRIM(indexList.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  for (const std::string& p : pieces) {
    if (!platform::sys::FILE(p + ".ntx")) return missingIndex(p, true);
  }
  db::ORDLISTCLEAR();
  const std::size_t count = std::min(pieces.size(), static_cast<std::size_t>(kMaxIndexFiles));
  for (std::size_t i = 0; i < count; ++i) {
    try {
      KeyNamesOnlyFields fieldsOnly(true);
      db::ORDLISTADD(pieces[i] + ".ntx");
    } catch (const KeyNameMissing& missing) {
      return keyOutsideTable(pieces[i], missing.name);
    }
  }
  // Every key once on the record the open stands at, so that a key naming a field the table
  // lacks stops the open here rather than the first write that keeps that index up to date.
  for (std::size_t i = 0; i < count; ++i) {
    try {
      KeyNamesOnlyFields fieldsOnly(false);
      (void)platform::eval(platform::compileCondition(db::ORDKEY(static_cast<int>(i) + 1)));
    } catch (const KeyNameMissing& missing) {
      return keyOutsideTable(pieces[i], missing.name);
    } catch (const KeyLooked&) {
    }
  }
  return true;
}

}  // namespace

}  // namespace kerno
