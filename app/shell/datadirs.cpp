#include "app/shell/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <set>

#include "app/common/settingsfile.h"
#include "app/datadict/dictionary.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/progend.h"

#include "platform/core/memvar.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/ini.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"

namespace dorvanw::shell {

namespace path = platform::path;
namespace db = platform::db;
using platform::Value;

namespace {

// The [Data] keys with the values a new INI file gets. The index catalogue and the menu
// table go with the data: where the file leaves their keys out, they lie in the data
// directory, as in a new file, so that an existing catalogue is found and never a second one
// started elsewhere.
// The folders the program only writes into (saved lists, backups) are made when missing,
// whatever the file says: a settings file copied from another workstation names folders
// that this one's first start never made. A missing folder the program reads from (the
// data, the catalogue, the menu table) stops the start instead.
struct DirKey {
  const char* key;
  const char* defaultDir;  // nullptr: the data directory
  std::string DataDirectories::*field;
  bool output = false;
};

const DirKey kDirKeys[] = {
    {"dbf", "adat/", &DataDirectories::dbf},
    {"ntx", nullptr, &DataDirectories::ntx},
    {"menufile", nullptr, &DataDirectories::menufile},
    {"lista", "lista/", &DataDirectories::lista, true},
    {"ment", "ment/", &DataDirectories::ment, true},
};

const char* defaultValue(const DirKey& k) { return k.defaultDir ? k.defaultDir : kDirKeys[0].defaultDir; }

// A directory value of the INI file as a prefix ending with "/": relative values lie below
// baseDir, an empty one is baseDir itself.
std::string directoryOf(const std::string& baseDir, const std::string& value) {
  std::string v = path::normalize(value);
  if (v.empty()) return path::withSlash(baseDir);
  if (!path::isAbsolute(v)) v = path::join(baseDir, v);
  return path::withSlash(v);
}

// The folder and the folders above it made where missing; 0 when it stands, else the
// system's cause (platform::os codes) of the first that could not be made.
int makeDirectories(const std::string& dir) {
  std::string built;
  for (std::size_t i = 0; i < dir.size(); ++i) {
    built += dir[i];
    if (dir[i] == '/' && built.size() > 1 && !platform::sys::isDirectory(built)) {
      if (const int code = platform::sys::DIRMAKE(built); code != 0 && !platform::sys::isDirectory(built))
        return code == 183 ? platform::os::NotRegularFile : code;  // a file in the folder's place
    }
  }
  return platform::sys::isDirectory(dir) ? 0 : platform::os::PathNotFound;
}

// A file or folder of the start that failed, told by the one describer: the start writes no
// data before these.
[[noreturn]] void startFailed(const std::string& step, const std::string& file, int osCode,
                              kerno::FileFailure::Kind kind = kerno::FileFailure::Write,
                              const std::string& work = "A program nem indult el; az adatokon nem változott semmi.") {
  throw StartupError(kerno::failureForUser(kerno::fileFailure(step, file, osCode, work, "indítsa újra a programot", kind)));
}

// A data folder whose name is a link is not followed: another member of the share's group
// may rename the folder and put a link to a folder of this user's under its name, and the
// start would make a new database there, or finish a replacement into it. Refused before
// anything is written there (the new database's mark included).
void refuseLinkedDataFolder(const std::string& dbf) {
  if (platform::sys::ownFolder(dbf) != platform::sys::io::kNotRegular) return;
  kerno::FileFailure f = kerno::fileFailure("Az adatmappa nem használható", dbf, 0,
                                            "A program nem indult el, és semmit sem írt a hivatkozás mögé.",
                                            "indítsa újra a programot", kerno::FileFailure::Open);
  f.cause = "a helyén hivatkozás (link) áll, amelyet a program nem követ";
  f.todo = "tegye a valódi adatmappát a hivatkozás helyére (vagy adja meg a valódi helyét a beállítófájl [Data] dbf "
           "kulcsában), majd";
  throw StartupError(kerno::failureForUser(f));
}

std::string plural(const std::vector<std::string>& v) { return std::to_string(v.size()); }

// The text of the mark of a new database being made says what it is to whoever finds it.
constexpr const char* kNewDatabaseText =
    "A DorvanW ebben a könyvtárban új adatbázist hoz létre. Amíg ez a fájl itt van, a létrehozás nem "
    "fejeződött be: a program következő indítása befejezi.\r\n";

[[noreturn]] void markFailed(const std::string& file, int err, const char* what) {
  startFailed(what, file, db::osCodeOf(err));
}

}  // namespace

void markNewDatabase(const std::string& dataDir) {
  namespace io = platform::sys::io;
  const std::string file = path::withSlash(dataDir) + kNewDatabaseMark;
  int fd = -1;
  if (const int err = io::createFile(file, O_WRONLY | O_CREAT | O_TRUNC, 0666, fd))
    markFailed(file, err, "Az új adatbázis jelzőfájlja nem írható");
  const std::string text = kNewDatabaseText;
  int err = io::writeAll(fd, text.data(), text.size(), file);
  if (!err) err = io::syncData(fd, file);
  if (const int closed = io::closeChecked(fd, file); !err) err = closed;
  if (!err) err = io::syncFolder(path::withSlash(dataDir));
  if (err) markFailed(file, err, "Az új adatbázis jelzőfájlja nem írható");
}

bool newDatabaseUnfinished(const std::string& dataDir) {
  struct stat st {};
  return platform::sys::io::lookAt(path::withSlash(dataDir) + kNewDatabaseMark, st) == 0;
}

void newDatabaseMade(const std::string& dataDir) {
  const std::string file = path::withSlash(dataDir) + kNewDatabaseMark;
  bool removed = false;
  if (const int err = platform::sys::io::removeFile(file, &removed))
    markFailed(file, err, "Az új adatbázis jelzőfájlja nem törölhető");
  // Not waited on for good: a mark that comes back after a power cut only has the next start
  // run the table check it runs anyway, without the question for an empty directory. A
  // start that found no mark changed nothing in the folder (on a network share a sync is a
  // round trip to the server).
  if (removed) (void)platform::sys::io::syncFolder(path::withSlash(dataDir));
}

namespace {

}  // namespace

DataDirectories readDataDirectories(const std::string& baseDirIn) {
  const std::string baseDir = path::withSlash(baseDirIn);
  const std::string iniPath = path::resolve(baseDir + kIniFileName);
  platform::sys::IniFile ini;
  DataDirectories dirs;
  if (!platform::sys::FILE(iniPath)) {
    // A first start: default directories below the current one, written for the user to see.
    ini.load(path::forCreate(baseDir + kIniFileName));
    for (const auto& k : kDirKeys) {
      ini.set("Data", k.key, defaultValue(k));
      dirs.*k.field = directoryOf(baseDir, defaultValue(k));
      if (const int code = makeDirectories(dirs.*k.field)) startFailed("A könyvtár nem hozható létre", dirs.*k.field, code);
    }
    refuseLinkedDataFolder(dirs.dbf);
    // The mark first: an INI file on the disk names a directory whose database is either
    // whole or still being made, never one that only looks missing.
    markNewDatabase(dirs.dbf);
    if (!ini.save()) {
      const int code = platform::sys::FERROR();
      const std::string file = baseDir + kIniFileName;
      if (platform::sys::replacedButFolderUnsynced())
        startFailed("Az INI fájl (" + file + ") elkészült, de a mappája nem került biztosan a lemezre", baseDir, code,
                    kerno::FileFailure::Write,
                    "A program nem indult el; az INI fájl a lemezen van, de egy áramszünet még elviheti (akkor a "
                    "következő indítás újra elkészíti).");
      startFailed("Az INI fájl nem írható", file, code);
    }
    dirs.iniWritten = true;
    return dirs;
  }
  if (!ini.load(iniPath)) startFailed("Az INI fájl nem olvasható", iniPath, platform::sys::FERROR(), kerno::FileFailure::Read);
  // A second [Data] section would silently give another data directory than the first.
  if (std::string fault = settingsFileFault(ini, iniPath); !fault.empty()) throw StartupError(fault);
  // A settings file without its data directory is damaged or not ours: going on would
  // start a new, empty database in the working folder and the user's data would look gone.
  if (platform::ALLTRIM(ini.value("Data", "dbf")).empty())
    throw StartupError("Az INI fájlban nincs megadva az adatkönyvtár: " + iniPath + " [Data] dbf");
  for (const auto& k : kDirKeys) {
    const std::string value = platform::ALLTRIM(ini.value("Data", k.key));
    if (value.empty()) {
      // A key left out (or left empty) takes what a new file would say, never the working
      // folder: the catalogue and the menu table those of the data directory, the lists and
      // backups their own folders, made like at a first start.
      dirs.*k.field = k.defaultDir ? directoryOf(baseDir, k.defaultDir) : dirs.dbf;
      if (k.defaultDir)
        if (const int code = makeDirectories(dirs.*k.field)) startFailed("A könyvtár nem hozható létre", dirs.*k.field, code);
      continue;
    }
    dirs.*k.field = directoryOf(baseDir, value);
    if (k.output && !platform::sys::isDirectory(dirs.*k.field))
      if (const int code = makeDirectories(dirs.*k.field))
        startFailed("A könyvtár nem hozható létre (" + std::string(kIniFileName) + " [Data] " + k.key + ")",
                    dirs.*k.field, code);
    if (!platform::sys::isDirectory(dirs.*k.field)) {
      throw StartupError(std::string("A könyvtár nem létezik: ") + dirs.*k.field + " (" + kIniFileName +
                         " [Data] " + k.key + ")");
    }
  }
  refuseLinkedDataFolder(dirs.dbf);
  return dirs;
}

bool holdsProgramTables(const std::string& dataDir) {
  for (const auto& t : datadict::dictionary(" "))
    if (t.dir == datadict::DirKind::Data && platform::sys::FILE(db::existingPath(dataDir + t.name, ".dbf")))
      return true;
  return false;
}

void confirmNewDatabase(const DataDirectories& dirs) {
  if (dirs.iniWritten || newDatabaseUnfinished(dirs.dbf) || holdsProgramTables(dirs.dbf)) return;
  const std::string question = std::string("A(z) ") + kIniFileName +
                               " [Data] dbf beállítása szerinti adatkönyvtárban nincs adattábla:;" +
                               path::withSlash(path::normalize(dirs.dbf)) +
                               ";;Ha az adatok máshol vannak, válassza a Nem gombot, és javítsa ki a beállítást." +
                               ";Létrehozzam ebben a könyvtárban az új, üres adatbázist?";
  if (!kerno::DONTES(question, std::nullopt, false))
    throw kerno::ProgramEnd("Nem jött létre új adatbázis: " + dirs.dbf, 1);
  markNewDatabase(dirs.dbf);
}

std::string newerDataVersionMessage(const std::string& dataDir) {
  const std::string file = db::existingPath(dataDir + "paramet", ".dbf");
  if (!platform::sys::FILE(file)) return {};
  std::unique_ptr<db::DbfFile> dbf;
  try {
    dbf = db::DbfFile::open(file);
  } catch (const std::exception& e) {
    // A damaged parameter table is the table check's business, not the guard's.
    return {};
  }
  // Versions are tried from 21 upwards: the message names the lowest newer version.
  int lowest = 100;
  for (const auto& f : dbf->fields()) {
    const std::string& n = f.name;
    if (n.size() == 3 && (n[0] == 'V' || n[0] == 'v') && std::isdigit(static_cast<unsigned char>(n[1])) &&
        std::isdigit(static_cast<unsigned char>(n[2]))) {
      const int version = (n[1] - '0') * 10 + (n[2] - '0');
      if (version >= 21 && version < lowest) lowest = version;
    }
  }
  if (lowest == 100) return {};
  return "A programnak már futott egy újabb verziója! (v" + std::to_string(lowest) + ")";
}

std::string StorageSummary::line() const {
  std::string s = "Adatbázis: " + plural(created) + " tábla létrehozva, " + plural(upgraded) + " átalakítva, " +
                  std::to_string(unchanged) + " változatlan; " + std::to_string(indexesBuilt) +
                  " index felépítve; frissítési lépés: ";
  if (steps.empty()) return s + "nincs";
  for (std::size_t i = 0; i < steps.size(); ++i) s += (i ? " " : "") + steps[i];
  return s;
}

}  // namespace dorvanw::shell
