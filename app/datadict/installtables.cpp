#include "app/datadict/installtables.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <stdexcept>

#include "app/datadict/catalogue.h"
#include "app/datadict/dbfell.h"
#include "app/datadict/dictionary.h"
#include "app/datadict/tabletext.h"
#include "app/shell/storage.h"
#include "app/upkeep/archivecheck.h"
#include "platform/core/error.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ntx.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "platform/time/date.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/nyit.h"
#include "proclib/table/replacement.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/strupd.h"

namespace dorvanw::datadict {

namespace {

// The installation's rows: the running program's, read once; else read now into own.
const std::vector<CatalogueRow>& installedRows(const std::string& installDir, std::vector<CatalogueRow>& own) {
  if (const auto& run = runsInstalledCatalogue()) return run->rows(installDir);
  own = readCatalogue(installDir + "ntx.txt");
  return own;
}

}  // namespace

namespace db = platform::db;
using platform::Value;

namespace {

std::vector<db::FieldSpec> specs(const std::vector<FieldDef>& fields) {
  std::vector<db::FieldSpec> out;
  for (const auto& f : fields) out.push_back({f.name, f.type, f.len, f.dec});
  return out;
}

Value typed(const FieldDef& f, const std::string& text) {
  switch (f.type) {
    case 'N':
      return text.empty() ? Value(0) : Value(std::stod(text));
    case 'L':
      return Value(text == "T");
    case 'D':
      if (text.size() != 8) return Value(platform::Date());
      return Value(platform::Date::fromYmd(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                                           std::stoi(text.substr(6, 2))));
    case 'M':
      return Value::memo(text);
    default:
      return Value(text);
  }
}

// A step of an installation table's making that failed, told by the one describer: the
// start stops there, before any table of the data is touched.
[[noreturn]] void notMade(const std::string& path, kerno::FileFailure f) {
  f.step = "A(z) " + platform::UPPER(platform::path::fileName(path)) + ".DBF tábla nem készült el";
  f.work = "A program nem indult el; a tábla nem került a helyére, a többi táblán nem változott semmi.";
  f.again = "indítsa újra a programot";
  throw shell::StartupError(kerno::failureForUser(f));
}

// Writes the rows into a new table at path (lower-case name, no extension): built in a
// work folder beside it and put in place with its memo file as a new table is, so a kill
// never leaves the table without its memo file (nor a cut one). Another workstation that
// made the table meanwhile keeps its own. Its files reach the disk once, before it takes its
// name; the name with the start's other new tables' (NewTablesTogether).
void writeTable(const std::string& path, const std::vector<FieldDef>& fields,
                const std::vector<std::vector<std::string>>& rows) {
  const std::string folder = platform::path::dirPart(path);
  const std::shared_ptr<kerno::MunkaMappa> work = kerno::ujFajlMunkaMappa(folder, "telepites");
  // The work folder's own failure, as a step of this table's making: one cause, one remedy.
  if (work->ut().empty()) notMade(path, work->hibaLeiras());
  const std::string tmp = work->ut() + platform::path::fileName(path);
  db::DbfFile::create(tmp + ".dbf", specs(fields));
  {
    const int previous = db::DBSELECTAREA(0);
    if (!db::DBUSEAREA(false, std::nullopt, tmp + ".dbf", "INSTALLNEW", false)) {
      db::DBSELECTAREA(previous);
      notMade(path, kerno::fileFailure({}, tmp + ".dbf", platform::sys::FERROR(), {}, {}, kerno::FileFailure::Open));
    }
    // Its close leaves the sync to the table's own, under its name.
    db::Workspace::current().currentArea().forgoSync();
    for (const auto& row : rows) {
      db::DBAPPEND();
      for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i) {
        db::FIELDPUT(static_cast<int>(i) + 1, typed(fields[i], row[i]));
      }
    }
    db::DBCLOSEAREA();
    db::DBSELECTAREA(previous);
  }
  const std::string memo = platform::sys::FILE(tmp + ".dbt") ? tmp + ".dbt" : std::string();
  try {
    kerno::putNewTable(tmp + ".dbf", memo, path + ".dbf", path + ".dbt", folder, work.get());
  } catch (const kerno::FileFailedError& e) {
    // A file still in the work folder is told as the table it was to become.
    kerno::FileFailure f = e.failure();
    if (f.file.rfind(work->ut(), 0) == 0) f.file = path + platform::path::extension(f.file);
    notMade(path, f);
  }
}

std::string lower(std::string s) { return platform::path::foldCase(s); }

// The catalogue's own index, which every open of a table seeks in, is checked whole before
// any table is opened: one damaged from outside (a page leading back into the tree, a root
// past the file's end, emptied) is built again under the catalogue held alone, as the index
// check builds any other. A read the disk refuses is no damage: it stops the start.
// The catalogue's index the system will not let the program read (a refused right, a disk
// error) is no damage: built anew it would only meet the same refusal in the build's own
// folder. The start is ended with the file and its cause; nothing was changed.
void refuseUnreadableCatalogueIndex(const std::string& ntxFile) {
  namespace io = platform::sys::io;
  const std::string p = platform::path::resolve(ntxFile);
  int err = 0;
  const int fd = io::openFd(p, O_RDONLY);
  if (fd < 0) {
    err = errno;
  } else {
    unsigned char head[8];
    std::size_t got = 0;
    err = io::readAllAt(fd, head, sizeof head, 0, p, got);
    ::close(fd);
  }
  if (err == 0 || err == ENOENT) return;
  kerno::FileFailure f = kerno::fileFailure(
      "", ntxFile, platform::sys::osCodeFromErrno(err),
      "Az adatokon nem változott semmi: a tábláknak nincs bajuk, csak az indexkatalógus indexe nem olvasható.",
      "indítsa újra a programot (ha az index sérült, az indítás újraépíti)", kerno::FileFailure::Read);
  f.cause = "az indexkatalógus indexe nem olvasható (" + platform::sys::failureCause(f.osCode) + ")";
  throw shell::StartupError(kerno::failureForUser(f));
}

void rebuildDamagedCatalogueIndex(const std::string& ntxPath) {
  if (!platform::sys::FILE(ntxPath + ".ntx")) return;  // built where it is wanted
  refuseUnreadableCatalogueIndex(db::existingPath(ntxPath, ".ntx"));
  // An index that does not fit a damaged catalogue (its count lowered, a width changed) is
  // no damage of the index: built from the catalogue as it reads, the rows past its count
  // would be gone. The catalogue is told first, with the restore.
  if (platform::sys::FILE(ntxPath + ".dbf"))
    if (const std::string fault = kerno::unusableTableFault(ntxPath, false); !fault.empty())
      kerno::tellUnusableTable(ntxPath, fault);
  std::uint32_t rows = 0;
  try {
    rows = db::DbfFile::open(db::existingPath(ntxPath, ".dbf"))->readCount();
  } catch (const platform::RuntimeError&) {
    return;  // the table check tells a damaged catalogue
  }
  if (kerno::indexUsable(db::existingPath(ntxPath, ".ntx"))) {
    try {
      db::NtxFile::verify(db::existingPath(ntxPath, ".ntx"), rows);
      return;
    } catch (const platform::RuntimeError& e) {
      if (e.error().genCode != db::dbgen::Corruption) throw;
    }
  }
  const kerno::WaitingWork work("az indexkatalógus sérült indexének újraépítése a program indításakor");
  const int previous = db::DBSELECTAREA(0);
  if (kerno::INXNYIT(ntxPath, "", true, std::string("NTXCAT"))) {
    kerno::INDEXGEN("DBF+NTX", ntxPath);
    db::DBCLOSEAREA();
  }
  db::DBSELECTAREA(previous);
}

}  // namespace

std::vector<std::string> createInstallTables(const std::string& installDir) {
  std::vector<std::string> created;
  // The catalogue: DBF, NTX, KULCS as in the dictionary.
  const std::string ntxName = lower(platform::pub<std::string>("pub_ntx"));
  const std::string ntxPath = platform::pub<std::string>("pub_ntxut") + ntxName;
  if (!platform::sys::FILE(ntxPath + ".dbf")) {
    const TableDef* def = findTable(dictionary(" "), kCatalogueTable);
    std::vector<std::vector<std::string>> rows;
    std::vector<CatalogueRow> own;
    for (const auto& r : installedRows(installDir, own)) rows.push_back({r.table, r.index, r.key});
    writeTable(ntxPath, def->fields, rows);
    created.push_back(ntxName);
  } else {
    rebuildDamagedCatalogueIndex(ntxPath);
  }
  const std::string menuName = lower(platform::pub<std::string>("pub_menu"));
  const std::string menuPath = platform::pub<std::string>("pub_menuut") + menuName;
  if (!platform::sys::FILE(menuPath + ".dbf")) {
    const TableText text = readTableText(installDir + "menufile.txt");
    writeTable(menuPath, text.fields, text.rows);
    created.push_back(menuName);
  }
  // The code table lives among the data tables; once there, its structure is the data's own.
  const std::string codePath = platform::pub<std::string>("pub_ut") + kCodeTable;
  if (!platform::sys::FILE(codePath + ".dbf")) {
    const TableText text = readTableText(installDir + "kodtar.txt");
    writeTable(codePath, text.fields, text.rows);
    created.push_back(kCodeTable);
  }
  return created;
}

void checkInstallTexts(const std::string& installDir) {
  std::vector<CatalogueRow> own;
  installedRows(installDir, own);
  // A damaged table the installation fills is told first, with its way out (the restore, or
  // the table set aside and made anew), so that its text is read as a missing table's.
  for (const char* table : {kCodeTable, kGiroRejectTable})
    if (const std::string path = platform::pub<std::string>("pub_ut") + table; platform::sys::FILE(path + ".dbf"))
      if (const std::string fault = kerno::unusableTableFault(path, false); !fault.empty())
        kerno::tellUnusableTable(path, fault);
  // Their headers against the layouts their installation texts make: a width or decimals
  // changed from outside would read every field after it shifted.
  for (const char* table : {kCodeTable, kGiroRejectTable})
    if (const std::string path = platform::pub<std::string>("pub_ut") + table; platform::sys::FILE(path + ".dbf"))
      if (const TableDef* layout = installedLayout(table))
        if (const std::string fault = layoutFault(table, path, layout->fields); !fault.empty())
          kerno::tellUnusableTable(path, fault);
  const auto missing = [](const char* dirSetting, const std::string& name) {
    return !platform::sys::FILE(platform::pub<std::string>(dirSetting) + name + ".dbf");
  };
  if (missing("pub_menuut", lower(platform::pub<std::string>("pub_menu")))) readTableText(installDir + "menufile.txt");
  if (missing("pub_ut", kCodeTable)) readTableText(installDir + "kodtar.txt");
  if (missing("pub_ut", "gir_hibk")) readTableText(installDir + "gir_hibk.txt");
}

namespace {

bool upgradeStepsDue() {
  const Value due = platform::pub<Value>("pub_spec");
  return due.isArray() && !due.items().empty();
}

}  // namespace

std::shared_ptr<InstalledCatalogueKeys>& runsInstalledCatalogue() {
  static std::shared_ptr<InstalledCatalogueKeys> run;
  return run;
}

const std::vector<CatalogueRow>& InstalledCatalogueKeys::rows(const std::string& installDir) {
  if (!rows_ || dir_ != installDir) {
    rows_.reset();
    byIndex_.clear();
    rows_ = readCatalogue(installDir + "ntx.txt");
    dir_ = installDir;
    for (const auto& r : *rows_)
      if (!r.index.empty()) byIndex_[r.index].push_back({r.table, r.index, platform::UPPER(platform::ALLTRIM(r.key))});
  }
  return *rows_;
}

std::string InstalledCatalogueKeys::foreignKey(const std::string& installDir, const std::string& index,
                                               const std::string& key) {
  if (upgradeStepsDue()) return {};
  rows(installDir);
  const auto named = byIndex_.find(platform::UPPER(platform::ALLTRIM(index)));
  if (named == byIndex_.end()) return {};
  const std::string stored = platform::UPPER(platform::ALLTRIM(key));
  for (const Wanted& r : named->second) {
    if (stored == r.key) continue;
    return "a(z) " + r.table + " tábla " + r.index + " indexének kulcsa a katalógusban " + stored +
           ", de a program telepítése szerint " + r.key +
           " (a katalógust más program vagy egy sérülés írta át; az erre épített index más sorrendben keresne, mint "
           "amit a program feladatai várnak)";
  }
  return {};
}

void refuseForeignCatalogueKeys(const std::string& installDir, const std::map<std::string, std::string>* found) {
  if (upgradeStepsDue()) return;
  const std::string path = platform::pub<std::string>("pub_ntxut") + lower(platform::pub<std::string>("pub_ntx"));
  if (!platform::sys::FILE(path + ".dbf")) return;
  const auto run = runsInstalledCatalogue();
  InstalledCatalogueKeys own;
  InstalledCatalogueKeys& installed = run ? *run : own;
  // The catalogue's keys by index (none where it does not read: the table check's to tell).
  const std::map<std::string, std::string> read = found ? std::map<std::string, std::string>()
                                                         : upkeep::katalogusKulcsai(db::existingPath(path, ".dbf"));
  for (const auto& [index, key] : found ? *found : read)
    if (const std::string fault = installed.foreignKey(installDir, index, key); !fault.empty()) {
      kerno::tellUnusableTable(path, db::existingPath(path, ".dbf") + ": " + db::kDamagedTable + fault +
                                         ". A program nem épít belőle indexet, és nem ír a katalógusba. Az "
                                         "újraindexelés ezt nem javítja.\r\r" +
                                         kerno::damagedAtStartTodo());
      return;
    }
}

bool createGiroRejectTable(const std::string& installDir) {
  const char* const table = "GIR_HIBK";
  std::vector<CatalogueRow> wanted;
  std::vector<CatalogueRow> own;
  for (const auto& r : installedRows(installDir, own))
    if (r.table == table) wanted.push_back(r);
  const std::string path = platform::pub<std::string>("pub_ntxut") + lower(platform::pub<std::string>("pub_ntx"));
  const bool haveIndex = platform::sys::FILE(path + ".ntx");
  const auto key = std::string(table) + std::string(8 - std::string(table).size(), ' ');
  // The rows looked for first on a shared opening: another workstation may have the
  // catalogue open (a task opening its tables, a reindex window), and a start that finds
  // every row there needs it for nothing more.
  bool complete = false;
  if (haveIndex) {
    const int previous = db::DBSELECTAREA(0);
    if (kerno::INXNYIT(path, path, false, std::string("GIRCAT"), true)) {
      complete = std::all_of(wanted.begin(), wanted.end(),
                             [&](const CatalogueRow& r) { return db::DBSEEK(Value(key + r.index), false); });
      db::DBCLOSEAREA();
    }
    db::DBSELECTAREA(previous);
  }
  if (!complete) {
    // The catalogue, opened exclusively over its own index, as the upgrade steps do.
    const kerno::WaitingWork work("az indexkatalógus kiegészítése a program indításakor");
    const int previous = db::DBSELECTAREA(0);
    if (kerno::INXNYIT(path, haveIndex ? path : std::string(), true, std::string("GIRCAT"))) {
      if (!haveIndex) kerno::INDEXGEN("DBF+NTX", path);
      for (const auto& r : wanted) {
        if (db::DBSEEK(Value(key + r.index), false)) continue;
        db::DBAPPEND();
        db::fieldPutByName("DBF", Value(r.table));
        db::fieldPutByName("NTX", Value(r.index));
        db::fieldPutByName("KULCS", Value(r.key));
        db::DBCOMMIT();
      }
      db::DBCLOSEAREA();
    }
    db::DBSELECTAREA(previous);
  }
  const std::string giroPath = platform::pub<std::string>("pub_ut") + lower(table);
  if (platform::sys::FILE(giroPath + ".dbf")) return false;
  const TableText text = readTableText(installDir + "gir_hibk.txt");
  writeTable(giroPath, text.fields, text.rows);
  return true;
}

}  // namespace dorvanw::datadict
