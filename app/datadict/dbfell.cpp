#include "app/datadict/dbfell.h"

#include <algorithm>
#include <future>
#include <optional>

#include "app/common/installdata.h"
#include "app/common/passwords.h"
#include "app/shell/storage.h"
#include "app/upkeep/archivecheck.h"
#include "app/upkeep/restore.h"
#include "classlib/appsvc/app.h"
#include "platform/core/memvar.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/reclock.h"
#include "proclib/table/rectrans.h"
#include "proclib/table/nyit.h"
#include "proclib/table/strumod.h"
#include "proclib/table/strupd.h"

namespace dorvanw::datadict {

namespace db = platform::db;
using platform::Value;

namespace {

// The structure check window of the running DBFELL, into which every KREAL writes.
kerno::STRUMOD* ablak = nullptr;

std::vector<db::FieldSpec> specs(const std::vector<FieldDef>& fields) {
  std::vector<db::FieldSpec> out;
  out.reserve(fields.size());
  for (const auto& f : fields) out.push_back({f.name, f.type, f.len, f.dec});
  return out;
}

// The name a table has in its directory: the menu table and the catalogue go by the names
// the start-up keeps in pub_menu and pub_ntx.
std::string tableName(const TableDef& t) {
  if (t.dir == DirKind::Menu) return platform::path::foldCase(platform::pub<std::string>("pub_menu"));
  if (t.dir == DirKind::Catalogue) return platform::path::foldCase(platform::pub<std::string>("pub_ntx"));
  return t.name;
}

void noteVersionCodes() {
  const std::string ut = platform::pub<std::string>("pub_ut");
  if (!platform::sys::FILE(ut + "paramet.dbf")) return;
  Value noted = platform::pub<Value>("pub_spec");
  for (const std::string& code : upgradeStepCodes()) {
    if (!kerno::VANMEZO(ut + "paramet", code)) noted.items().push_back(Value(code));
  }
}

// Opens a table of the data directory in the lowest free work area without its indexes:
// right after the check they may not exist yet, and the index check builds them next.
void openPlain(const std::string& table, bool exclusive) {
  db::DBSELECTAREA(0);
  db::DBUSEAREA(false, std::nullopt, platform::pub<std::string>("pub_ut") + table, db::upperName(table), !exclusive);
}

// The parameter table has exactly its one record from the first start on.
void ensureParameterRecord() {
  openPlain("paramet", false);
  db::DBGOTOP();
  if (db::USED() && db::DBEOF()) {
    kerno::ADD_REC();
    db::fieldPutByName("TILT", Value(false));
    db::DBUNLOCK();
  }
  db::DBCLOSEALL();
}

// The stored forms of the two first users' passwords, made while the tables are.
struct SeedPasswords {
  std::future<std::string> service, first;
};

SeedPasswords seedPasswordsAhead() {
  // The first users' hashes are the first made with the installation's key: a new one.
  makePasswordKeyIfNone();
  const InstallSettings& s = installSettings();
  return {hashUserPasswordAhead(s.servicePassword), hashUserPasswordAhead(s.firstPassword)};
}

// A user table without a record (a new one, or one a first start killed before its users
// were in left empty) gets the two first users, held exclusively: the check is made under
// the lock the rows are written with, so another workstation's start that got there first
// keeps its own.
void seedUsers(const std::string& table, std::optional<SeedPasswords>& passwords) {
  if (db::DbfFile::open(table)->readCount() > 0) return;
  const InstallSettings& s = installSettings();
  openPlain("jelszo", true);
  if (!db::USED()) return;
  if (db::LASTREC() > 0) {
    db::DBCLOSEALL();
    return;
  }
  if (!passwords) passwords = seedPasswordsAhead();
  kerno::ADD_REC();
  db::fieldPutByName("NEV", Value(s.serviceName));
  db::fieldPutByName("AZON", Value(99));
  db::fieldPutByName("JELSZO", Value(passwords->service.get()));
  kerno::ADD_REC();
  db::fieldPutByName("NEV", Value("Első felhasználó"));
  db::fieldPutByName("JELSZO", Value(passwords->first.get()));
  db::DBUNLOCK();
  db::DBCLOSEALL();
}

// What shows, at this start, that the tables of the data directory stood before it: a
// table missing then held records, which a new empty one would hide (the clerk working on
// into it, the invoice numbers starting again), unless a new database is being made.
struct Stood {
  bool newDatabase = false;  // every table is made
  bool inUse = false;        // the event log holds rows, the parameters are of this version
  upkeep::AdatIsmeret known;  // the index files the catalogue names for each table
};
Stood* stood = nullptr;  // of the running DBFELL

bool inUseNow(const std::string& ut) {
  try {
    if (!platform::sys::FILE(ut + "esemeny.dbf") || db::DbfFile::open(db::existingPath(ut + "esemeny", ".dbf"))->readCount() == 0)
      return false;
    // Data of an older version may lack tables this version brings, which are made new.
    if (!platform::sys::FILE(ut + "paramet.dbf")) return true;
    const auto paramet = db::DbfFile::open(db::existingPath(ut + "paramet", ".dbf"));
    for (const auto& f : paramet->fields())
      if (f.name == upgradeStepCodes().back()) return true;
  } catch (const std::exception&) {
    // A table that does not open is the table check's to tell.
  }
  return false;
}

// The tables that may be made anew whatever stood: the ones the installation fills (the
// catalogue, the menu table), the note of owed prints, the event log and the saved lists,
// and GULARD's shared tables here while GULARD's own are linked (they are not read then):
// none of which a backup brings back.
bool madeAnewAlways(const std::string& table, const std::string& dir) {
  const std::string name = platform::path::foldCase(table);
  return name == platform::path::foldCase(platform::ALLTRIM(platform::pub<std::string>("pub_menu"))) ||
         name == platform::path::foldCase(platform::ALLTRIM(platform::pub<std::string>("pub_ntx"))) ||
         name == "nyomvar" || name == "esemeny" ||
         (dir != platform::pub<std::string>("pub_ut") && dir == platform::pub<std::string>("pub_listaut")) ||
         ((name == "menu" || name == "igenylo" || name == "telep") && upkeep::gulardKapcsoltCegTabla());
}

// What beside a missing table shows that it stood: its index files, or its memo file, in a
// phrase ("" when nothing does, or a new database is being made).
std::string signsBeside(const std::string& table, const std::string& dir, const std::vector<FieldDef>& fields) {
  if (stood == nullptr || stood->newDatabase) return {};
  std::string standing;
  for (const std::string& index : stood->known.tablaIndexei(table))
    if (platform::sys::FILE(dir + index + ".ntx"))
      standing += (standing.empty() ? "" : ", ") + platform::path::fileName(db::existingPath(dir + index, ".ntx"));
  if (!standing.empty()) return "az indexei (" + standing + ") még ott vannak mellette";
  const bool memo = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == 'M'; });
  if (memo && platform::sys::FILE(dir + table + ".dbt"))
    return "a megjegyzésfájlja (" + platform::path::fileName(db::existingPath(dir + table, ".dbt")) + ") még ott van mellette";
  return {};
}

// A table missing where its index files, its memo file or the event log show it stood: the
// fault naming it, "" when it may be made new.
std::string goneTableFault(const std::string& table, const std::string& dir, const std::vector<FieldDef>& fields) {
  if (stood == nullptr || stood->newDatabase || madeAnewAlways(table, dir)) return {};
  std::string why = signsBeside(table, dir, fields);
  if (why.empty() && stood->inUse) why = "az eseménynapló szerint az adatbázissal már dolgoztak";
  if (why.empty()) return {};
  return platform::path::forCreate(dir + table + ".dbf") + ": a tábla hiányzik, pedig " + why +
         ": rekordokat tartott. A program nem készít helyette üreset: azon folyna tovább a munka a korábbi "
         "rekordok nélkül (a paraméterek nélkül például a számlák sorszámozása elölről kezdődne), és egy későbbi "
         "visszatöltés elvinné, ami közben készült.\r\rTeendő: tegye vissza a táblát a helyére (vagy töltse vissza a "
         "legutóbbi mentést), majd indítsa újra a programot.";
}

// A table whose header names a field no version of it had, or a known field with a type or
// width no version had: a changed byte, never an upgrade (the rebuild would empty the
// column, or take every value across cut). The fault naming the file (dbf, as the disk
// names it), "" when its fields are its own.
std::string strangeFieldsFault(const std::string& table, const std::vector<FieldDef>& fields, const std::string& dbf,
                               const std::vector<db::FieldInfo>& onDisk) {
  const TableDef def{table, DirKind::Data, fields};
  const std::string cause = upkeep::mezokHibaja(onDisk, &def);
  if (cause.empty()) return {};
  return dbf + ": sérült tábla: " + cause +
         " (a program egyik változatának sem volt ilyen mezője). A program nem alakítja át, mert az átalakítás "
         "kiürítené vagy elrontaná a mező oszlopát, és nem is ír bele. Az újraindexelés ezt nem javítja.\r\r" +
         kerno::damagedAtStartTodo();
}

// The same of the table at path, "" as well when its header does not read (the table check
// tells that).
std::string strangeFieldFault(const std::string& table, const std::string& path, const std::vector<FieldDef>& fields) {
  const std::string dbf = db::existingPath(path, ".dbf");
  std::vector<db::FieldInfo> onDisk;
  try {
    onDisk = db::DbfFile::open(dbf)->fields();
  } catch (const std::exception&) {
    return {};
  }
  return strangeFieldsFault(table, fields, dbf, onDisk);
}

// The tables of one record whose numbers the program counts on (the parameters' invoice
// counters and last charged day, the seller's data on every invoice): a value that its
// field cannot hold is told at the start with the restore, before any number is given from
// it. The fault naming the file, "" when every value reads (or the table does not open: the
// table check tells that).
std::string unreadableValueFault(const std::string& path) {
  try {
    const auto f = db::DbfFile::open(db::existingPath(path, ".dbf"));
    if (const std::string fault = f->everyValueFault(); !fault.empty())
      return f->path() + ": " + db::kDamagedTable + fault +
             ". A program nem ad belőle számot, és nem ír a táblába. Az újraindexelés ezt nem javítja.\r\r" +
             kerno::damagedAtStartTodo();
  } catch (const std::exception&) {
    // A table that does not open or read is the table check's to tell.
  }
  return {};
}

}  // namespace

std::string layoutFault(const std::string& table, const std::string& path, const std::vector<FieldDef>& fields) {
  return strangeFieldFault(table, path, fields);
}

bool everyValueRelied(const std::string& tablePath) {
  const std::string table = platform::LOWER(platform::path::stem(tablePath));
  return table == "paramet" || table == "cnev";
}

bool KREAL(const std::string& table, const std::vector<FieldDef>& fields, const std::optional<std::string>& directory,
           DbfellReport* report) {
  const std::string dir = directory ? *directory : platform::pub<std::string>("pub_ut");
  const bool existed = platform::sys::FILE(dir + table + ".dbf");
  // A folder under the table's name is neither a table gone missing nor one to make there.
  if (!existed) kerno::endAtFolderInTablesPlace(dir + table);
  // One that no backup brings back is made anew, but where it stood the clerk learns what is
  // lost.
  if (!existed && madeAnewAlways(table, dir))
    if (const std::string why = signsBeside(table, dir, fields); !why.empty())
      (void)upkeep::hianyzoUjraIndulaskor(dir + table, platform::path::forCreate(dir + table + ".dbf") +
                                                           ": a tábla hiányzik, pedig " + why + ".");
  // Nothing is made or rebuilt over a table that was lost or damaged: told with the restore.
  // Fields no version had are told first, ahead of the table check's faults, from the
  // header that check reads.
  if (!existed)
    if (const std::string fault = goneTableFault(table, dir, fields); !fault.empty())
      kerno::tellUnusableTable(dir + table, fault);
  const bool changed =
      kerno::STRUPD(dir + table, specs(fields), ablak, false, std::nullopt, true,
                    [&](const std::string& dbf, const std::vector<db::FieldInfo>& onDisk) {
                      return strangeFieldsFault(table, fields, dbf, onDisk);
                    });
  if (report != nullptr) {
    const bool stands = platform::sys::FILE(dir + table + ".dbf");
    if (!stands) {
      report->missing.push_back(table);
    } else if (!existed) {
      report->created.push_back(table);
    } else if (changed) {
      report->upgraded.push_back(table);
    } else {
      ++report->unchanged;
    }
  }
  return true;
}

int DBFELL(DbfellReport* report) {
  const std::string edition = platform::pub<Value>("p_valtozat").textOr(" ");
  auto window = std::make_shared<kerno::STRUMOD>(platform::gui::AppDesktop(), platform::gui::AppDesktop());
  window->SetTitle("Adatbázis ellenőrzés");
  window->center();
  window->create();
  window->Show();
  ablak = window.get();
  // The window goes on every way out: a table that cannot be made may end the start half
  // way, and a window left open would outlive the program's windows.
  struct Release {
    kerno::STRUMOD& window;
    ~Release() {
      ablak = nullptr;
      if (window.Status() == 1) window.EndDialog();
    }
  } release{*window};
  kerno::NewTablesTogether newTables;
  const std::string ut = platform::pub<std::string>("pub_ut");
  Stood before{platform::sys::FILE(ut + shell::kNewDatabaseMark), inUseNow(ut), {}};
  stood = &before;
  struct Forget {
    ~Forget() { stood = nullptr; }
  } forget;
  // Without a user table (the first start), the two first users' passwords are hashed while
  // the tables are made: the two hashes take as long as making all of them.
  std::optional<SeedPasswords> seedPasswords;
  if (!platform::sys::FILE(platform::pub<std::string>("pub_ut") + "jelszo.dbf")) seedPasswords = seedPasswordsAhead();
  for (const TableDef& t : dictionary(edition)) {
    const std::string dir = platform::pub<std::string>(dirMemvar(t.dir));
    const std::string name = tableName(t);
    kerno::announceTableCheck(window.get(), dir + name);
    if (name == "paramet") noteVersionCodes();
    KREAL(name, t.fields, dir, report);
    if (everyValueRelied(name))
      if (const std::string fault = unreadableValueFault(dir + name); !fault.empty()) kerno::tellUnusableTable(dir + name, fault);
    if (name == "paramet") ensureParameterRecord();
    if (name == "jelszo") {
      db::DBCLOSEALL();
      if (platform::sys::FILE(dir + "jelszo.dbf")) seedUsers(db::existingPath(dir + "jelszo", ".dbf"), seedPasswords);
    }
  }
  window->EndDialog();
  // The status line named the last table's check.
  vexa2::SETSTATUSMESSAGE("");
  db::DBCLOSEALL();
  finishNewTables(newTables);
  if (report) report->catalogueKeys = before.known.indexKulcsok();
  return 0;
}

void finishNewTables(kerno::NewTablesTogether& newTables) {
  // The names of the tables made new reach the disk together, each folder once.
  if (auto failed = newTables.finish()) {
    failed->step = "Az új táblák neve nem került biztosan a lemezre";
    failed->work = "A táblák elkészültek, de egy áramszünet még elviheti őket; a program következő indítása "
                   "elkészíti, ami hiányzik.";
    failed->again = "indítsa újra a programot";
    kerno::HIBAUZ(kerno::failureForUser(*failed));
  }
}

}  // namespace dorvanw::datadict
