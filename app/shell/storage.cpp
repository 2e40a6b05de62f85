#include "app/shell/storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include <cstdint>
#include <cstdio>

#include "app/common/billhelpers.h"
#include "app/common/installdata.h"
#include "app/datadict/catalogue.h"
#include "app/datadict/installrows.h"
#include "app/datadict/dbfell.h"
#include "app/datadict/installtables.h"
#include "app/datadict/upgradesteps.h"
#include "app/invoiceprint/szlaki.h"
#include "app/upkeep/replacement.h"
#include "platform/core/memvar.h"
#include "platform/core/error.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ofdlock.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/filesystem.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/zip.h"
#include "platform/sys/oscause.h"
#include "proclib/syssvc/error_sys.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/install.h"
#include "proclib/table/ntxell.h"
#include "proclib/table/nyit.h"
#include "proclib/table/otherwait.h"
#include "proclib/table/progend.h"
#include "classlib/appsvc/waithundredths.h"
#include "proclib/table/strupd.h"

namespace dorvanw::shell {

namespace path = platform::path;
namespace db = platform::db;
using platform::Value;

std::string readEdition(const std::string& dataDir) {
  // A new data directory is the standard edition: its parameter record, made by the table
  // check that follows, holds an empty code, and the first session runs as every later one.
  const std::string file = db::existingPath(dataDir + "paramet", ".dbf");
  if (!platform::sys::FILE(file)) return std::string(5, ' ');
  // Read before the table check: a damaged parameter table is told here as the check tells
  // any other, through the start's offer (the restore), never read as it stands.
  if (const std::string fault = kerno::unusableTableFault(dataDir + "paramet", false); !fault.empty())
    kerno::tellUnusableTable(dataDir + "paramet", fault);
  std::unique_ptr<db::DbfFile> dbf = db::DbfFile::open(file);
  int pos = -1;
  for (std::size_t i = 0; i < dbf->fields().size(); ++i) {
    if (dbf->fields()[i].name == "VALTOZAT") pos = static_cast<int>(i);
  }
  if (pos < 0 || dbf->readCount() == 0) return std::string(5, ' ');
  std::string rec(static_cast<std::size_t>(dbf->recordLen()), ' ');
  dbf->readRecord(1, rec.data());
  const Value v = dbf->getField(rec.data(), pos);
  return v.isText() ? v.text() : std::string(5, ' ');
}

namespace {

// Index files the catalogue lists that do not exist now (the catalogue's own included).
int missingIndexFiles() {
  const std::string ntxut = platform::pub<std::string>("pub_ntxut");
  const std::string ntxName = path::foldCase(platform::pub<std::string>("pub_ntx"));
  int missing = platform::sys::FILE(ntxut + ntxName + ".ntx") ? 0 : 1;
  const std::string file = db::existingPath(ntxut + ntxName, ".dbf");
  std::unique_ptr<db::DbfFile> dbf = db::DbfFile::open(file);
  const std::uint32_t n = dbf->readCount();
  std::string rec(static_cast<std::size_t>(dbf->recordLen()), ' ');
  for (std::uint32_t i = 1; i <= n; ++i) {
    dbf->readRecord(i, rec.data());
    if (rec[0] == '*') continue;
    const std::string table = db::upperName(path::foldCase(dbf->getField(rec.data(), 0).textOr()));
    std::string index = dbf->getField(rec.data(), 1).textOr();
    while (!index.empty() && index.back() == ' ') index.pop_back();
    std::string t = table;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (index.empty() || t == db::upperName(ntxName)) continue;
    if (!platform::sys::FILE(kerno::tableDirectory(t) + index + ".ntx")) ++missing;
  }
  return missing;
}

// The index catalogue and the menu table are made from the installation data where they are
// missing. One that the data directory holds while the directory the INI file names for it
// has none is the installation's own, moved or mistyped: a new one beside it would start
// the menu and the indexes afresh and hide the old ones.
void refuseSecondInstallTable() {
  const std::string dataDir = platform::pub<std::string>("pub_ut");
  struct Table {
    const char* dirSetting;
    const char* nameSetting;
    const char* key;
    const char* what;
  };
  const Table tables[] = {{"pub_ntxut", "pub_ntx", "ntx", "Az indexkatalógus"},
                          {"pub_menuut", "pub_menu", "menufile", "A menütábla"}};
  for (const Table& t : tables) {
    const std::string dir = platform::pub<std::string>(t.dirSetting);
    const std::string name = path::foldCase(platform::ALLTRIM(platform::pub<std::string>(t.nameSetting)));
    if (path::resolve(dir) == path::resolve(dataDir)) continue;
    if (platform::sys::FILE(db::existingPath(dir + name, ".dbf")) ||
        !platform::sys::FILE(db::existingPath(dataDir + name, ".dbf")))
      continue;
    throw StartupError(std::string(t.what) + " (" + name + ".dbf) az adatkönyvtárban van: " + dataDir + ", a(z) " +
                       kIniFileName + " [Data] " + t.key + " szerinti könyvtárban nincs: " + dir);
  }
}

}  // namespace

void checkInstallSettings() {
  // The installation settings are needed for a new user table: a start without them stops
  // before any table is touched.
  try {
    installSettings();
  } catch (const std::exception& e) {
    throw StartupError(e.what());
  }
}

void applyDirectorySettings(const DataDirectories& dirs, const std::string& baseDirIn) {
  const std::string baseDir = path::withSlash(baseDirIn);
  platform::setPub("pub_ut", Value(dirs.dbf));
  platform::setPub("pub_ntxut", Value(dirs.ntx));
  platform::setPub("pub_menuut", Value(dirs.menufile));
  platform::setPub("pub_listaut", Value(dirs.lista));
  platform::setPub("pub_mentut", Value(dirs.ment));
  platform::setPub("pub_alaput", Value(path::parentDir(dirs.dbf)));
  platform::setPub("pub_rendsz", Value("DorvanW"));
  platform::setPub("inifi", Value(path::resolve(baseDir + kIniFileName)));
  platform::setPub("pub_spec", Value::array());
  registerKeyFunctions();
}

namespace {

// A text of the installation that is not as it was delivered stops the start: the file, the
// line and what is wrong on it, and that the installation's file is what to mend.
[[noreturn]] void refuseInstallText(const datadict::DataTextError& e) {
  kerno::FileFailure f;
  f.step = "A program telepítési adatfájlja hibás";
  f.file = e.source();
  f.cause = (e.line() > 0 ? std::to_string(e.line()) + ". sor: " : std::string()) + e.reason();
  f.kind = kerno::FileFailure::Read;
  f.work = "A program nem indult el, az adatokon nem változott semmi.";
  f.todo = "tegye vissza a fájlt a program telepítőkészletéből (vagy kérje a program telepítőjét, hogy javítsa), majd";
  f.again = "indítsa újra a programot";
  throw StartupError(kerno::failureForUser(f));
}

StorageSummary checkTablesFromTexts();

}  // namespace

StorageSummary checkTables() {
  try {
    return checkTablesFromTexts();
  } catch (const datadict::DataTextError& e) {
    refuseInstallText(e);
  }
}

namespace {

// The indexes missing or damaged built again. A key over a value its field cannot hold (a
// byte another program put there) is the table's damage: told with the restore offered, as
// the table check tells a damaged header, and the program ends; no index is built from the
// value's leading digits.
int indexesBuiltOrDamageTold() {
  try {
    const int missing = missingIndexFiles();
    return missing + static_cast<int>(kerno::NTXELL().size());
  } catch (const platform::RuntimeError& e) {
    if (!db::isDamagedTable(e.error())) throw;
    const std::string table = e.error().fileName;
    const std::size_t dot = table.find_last_of('.');
    // It ends the program, unless the clerk had the table set aside to be made anew: the
    // indexes are then built over the new one.
    kerno::tellUnusableTable(dot == std::string::npos ? table : table.substr(0, dot),
                             e.error().description + ". A program nem épít belőle indexet, és nem ír a táblába. "
                             "Az újraindexelés ezt nem javítja.\r\r" + kerno::damagedAtStartTodo());
    return indexesBuiltOrDamageTold();
  }
}

StorageSummary checkTablesFromTexts() {
  StorageSummary summary;
  refuseSecondInstallTable();
  // Every text a table is made from is read whole before the first table is made.
  datadict::checkInstallTexts(installDataDirectory());
  // The names of every table this start makes new reach the disk at the end of the making,
  // each folder once (each table's files did before it took its name).
  kerno::NewTablesTogether newTables;
  summary.created = datadict::createInstallTables(installDataDirectory());

  datadict::DbfellReport report;
  datadict::DBFELL(&report);
  // The installation tables written just before count as created, not as unchanged.
  const int installTables = static_cast<int>(summary.created.size());
  summary.created.insert(summary.created.end(), report.created.begin(), report.created.end());
  summary.upgraded = report.upgraded;
  if (datadict::createGiroRejectTable(installDataDirectory())) summary.created.push_back("gir_hibk");
  // Before any index is built from the catalogue's keys.
  // (Its keys as the table check found them: the rows made since are the installation's.)
  datadict::refuseForeignCatalogueKeys(installDataDirectory(), &report.catalogueKeys);
  datadict::finishNewTables(newTables);
  summary.unchanged = report.unchanged >= installTables ? report.unchanged - installTables : 0;

  summary.indexesBuilt = indexesBuiltOrDamageTold();

  for (const Value& code : platform::pub<Value>("pub_spec").items()) summary.steps.push_back(code.textOr());
  datadict::seedInstallRows(installDataDirectory());
  if (std::string n = datadict::correctSwappedPaymentModes(); !n.empty()) summary.notices.push_back(std::move(n));
  datadict::SPECTEV();
  datadict::seedLetterTexts();
  datadict::seedStepConstants();
  invoiceprint::seedInvoicePrintData(installDataDirectory());
  db::DBCLOSEALL();
  // A table this start could not make keeps the mark: the next start makes it as part of the
  // new database, where a table missing from a database in use would be damage.
  if (report.missing.empty()) newDatabaseMade(platform::pub<std::string>("pub_ut"));
  return summary;
}

}  // namespace

void finishBrokenReplacements(const DataDirectories& dirs) {
  const upkeep::Rendrakas r = upkeep::felbeszakadtMunkak({dirs.dbf, dirs.ntx, dirs.menufile, dirs.lista});
  if (r.varakozik) {
    std::string text;
    for (const auto& t : r.uzenetek) text += (text.empty() ? "" : "\r\r") + t;
    throw StartupError(text);
  }
  for (const auto& text : r.uzenetek)
    kerno::MYMSGBOX(text, std::nullopt, {}, std::nullopt, kerno::icon::Information);
}

void refuseFullDisk(const std::string& folder) {
  // What a start writes at most before its user does anything: the marker, a few records
  // and their index entries, a settings file. A disk below it may let the start begin and
  // stop it half way.
  constexpr std::uint64_t kStartRoom = std::uint64_t{1} << 20;
  // No figure (nothing to look at, or a file system that gives none): the writes tell.
  const std::optional<std::uint64_t> free = platform::sys::freeSpace(path::withSlash(folder));
  if (!free || *free >= kStartRoom) return;
  throw StartupError(platform::sys::diskFullMessage(path::withSlash(folder), kStartRoom) +
                     ".\r\rA program addig nem ír semmit. Kérem szabadítson fel helyet ezen a lemezen "
                     "(törölje vagy vigye máshová a felesleges fájlokat, például a régi mentéseket), "
                     "majd indítsa újra a programot!");
}

namespace {
// The data folder as this start holds it: its mark and presence records are made, read,
// judged and removed beneath its descriptor (through its path()), never through its name,
// which another member of the share's group may give to a link meanwhile.
using HeldData = std::shared_ptr<platform::sys::HeldFolder>;

// The mark of the one workstation on a share without shared locks, while this start holds it,
// and the file it is: only that file is removed at the end, never one another member put under
// its name since.
struct LonelyMark {
  std::string path;  // beneath the held folder
  dev_t dev = 0;
  ino_t ino = 0;
  std::string line;
  int fd = -1;  // holds the mark's lock while this start works
  HeldData in;
};
LonelyMark& lonelyMark() {
  static LonelyMark m;
  return m;
}
// A file of the workstations' own (a mark, a presence record) read whole: 0, ENOENT when its
// name holds nothing, or why it cannot be read (a link or anything but a file under its name,
// a file larger than any such record, a read refused): one reader for every file that says a
// workstation works here, each read bounded by what such a file holds. fdOut, when given,
// keeps the descriptor open (the caller closes it).
int readStationFile(const std::string& file, std::string& text, int* fdOut = nullptr) {
  text.clear();
  int fd = -1;
  int err = platform::sys::io::openExisting(file, O_RDONLY, fd);
  if (err == 0) err = platform::sys::io::readWhole(fd, text, file, platform::sys::io::kSmallFileLimit);
  if (err == 0 && fdOut) {
    *fdOut = fd;
    return 0;
  }
  if (fd >= 0) ::close(fd);
  return err;
}
// The byte a workstation's file is locked on while its holder lives: beyond any text it
// holds, so that a reader on a share whose locks bar reading what they cover (a Samba server)
// still reads it. (Older versions locked its first byte: a lock there tells the same.)
constexpr off_t kHolderByte = 0x3FFFFF00;
bool lockHolder(int fd) { return platform::db::ofdTryLock(fd, kHolderByte, 1, true); }
// Both bytes free (taken here, until fd closes): its holder is gone, where locks reach.
bool freeOfItsHolder(int fd) {
  return platform::db::ofdTryLock(fd, kHolderByte, 1, false) && platform::db::ofdTryLock(fd, 0, 1, false);
}
bool heldByItsHolder(int fd) {
  for (const off_t at : {kHolderByte, off_t{0}})
    if (!platform::db::ofdTryLock(fd, at, 1, false) && platform::db::lockBusy(errno)) return true;
  return false;
}

// Removes the mark's name while it still holds this start's mark: a regular file, no link,
// with its text (which names this process of this boot). Its inode is not asked: a FUSE
// client may give the same file another number at every look. anyText: the mark this start
// has just failed to write, whose file never went away (the same inode then).
void removeMarkIf(const std::string& path, dev_t dev, ino_t ino, const std::string& line, bool anyText = false) {
  struct stat st;
  if (platform::sys::io::lookAt(path, st) != 0 || !S_ISREG(st.st_mode)) return;
  if (anyText) {
    if (st.st_dev == dev && st.st_ino == ino) (void)platform::sys::io::removeSynced(path);
    return;
  }
  std::string now;
  if (readStationFile(path, now) == 0 && now == line) (void)platform::sys::io::removeSynced(path);
}
std::string hostName() {
  char h[256] = {};
  if (::gethostname(h, sizeof h - 1) != 0) return "?";
  return h;
}
// This boot of this machine ("" where the system does not say): a machine cloned from
// another, and so of its host name, has a boot of its own.
std::string bootId() {
  const std::optional<std::string> id = platform::sys::readFile("/proc/sys/kernel/random/boot_id");
  std::string out = id ? *id : std::string();
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}
// When the process started, in the system's ticks since the boot ("" when it is not there,
// or has ended and only waits for its parent to take its end: a killed workstation's number
// stands so until then): with the boot, it tells a process from a later one given the same
// number.
std::string processStart(long pid) {
  const std::optional<std::string> stat = platform::sys::readFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return {};
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream in(stat->substr(close + 1));
  std::string field;
  // The fields after the name: the state is the 3rd, the start time the 22nd.
  for (int n = 3; n <= 22 && in >> field; ++n) {
    if (n == 3 && (field == "Z" || field == "X")) return {};
    if (n == 22) return field;
  }
  return {};
}
// What a mark says of its holder: "<host> <process> <boot> <start>" (an older one holds the
// first two only).
struct MarkHolder {
  std::string host, boot, start;
  long pid = 0;
};
MarkHolder markHolder(const std::string& text) {
  MarkHolder h;
  std::istringstream in(text);
  in >> h.host >> h.pid >> h.boot >> h.start;
  return h;
}
// What a mark's or a presence record's lock and boot tell of its holder.
enum class Holder { Alive, Gone, Unknown };
// Its holder keeps a lock on the file while it lives (seen wherever locks reach); a file whose
// lock is free tells only when it names this very boot of this machine: its process lives,
// or it is gone (or a later process has its number). A machine name and a process number
// alone never tell: a cloned machine has the same name, and its processes are not this
// machine's.
Holder holderByLockOrBoot(int fd, const MarkHolder& h) {
  if (fd >= 0 && heldByItsHolder(fd)) return Holder::Alive;
  const std::string boot = bootId();
  if (h.host != hostName() || h.boot.empty() || boot.empty() || h.boot != boot || h.pid <= 0) return Holder::Unknown;
  if (::kill(static_cast<pid_t>(h.pid), 0) != 0 && errno == ESRCH) return Holder::Gone;
  return processStart(h.pid) == h.start ? Holder::Alive : Holder::Gone;
}
// Whether the workstation a mark names may still work: only one gone for certain is not.
bool markAlive(int fd, const MarkHolder& h) { return holderByLockOrBoot(fd, h) != Holder::Gone; }

// ---------------------------------------------------------------- presence records

// A start on a file system with locks leaves its presence in the data folder while it works:
// a record of its own ("munkahely-XXXXXX.jel": machine, process, boot, process start, and a
// beat), locked by it, whose beat its own thread advances every kBeat. A start through a share
// whose locks stay on its machine cannot see that lock: it watches the record instead, and
// one that changes while it watches is a workstation at work. The record keeps its size, and
// every look opens it anew, so a client's cached size or pages hide no beat; the beat is
// compared only with its own later value, never with a clock.
constexpr const char* kPresenceLead = "munkahely-";
constexpr const char* kPresenceTail = ".jel";
constexpr std::size_t kBeatDigits = 20;
constexpr auto kBeat = std::chrono::seconds(1);
// A lock-less start's watch of another machine's record, and its looks: ten beats, and more
// (a holder's beat late by a loaded disk is still seen).
constexpr int kPresenceWatch = 1000;
constexpr int kPresenceLook = 25;

struct Presence {
  HeldData in;
  std::string name;  // beneath `in`
  dev_t dev = 0;
  ino_t ino = 0;
  int fd = -1;
  pid_t owner = 0;  // the process that made it (a child forked since has no beat of its own)
  std::thread beat;
  std::mutex m;
  std::condition_variable cv;
  bool stop = false;
};
// This start's record (null when none). A child forked from its maker only lets go of it:
// the record, its lock and its beat are the maker's, and the beat's mutex may have been held
// at the fork.
Presence*& presence() {
  static Presence* p = nullptr;
  return p;
}

vexa2::WaitHook& presenceWatchPause() {
  static vexa2::WaitHook pause;
  return pause;
}

// Whether this workstation's own record still stands under its name: a lock-less start whose
// clerk said that this workstation's program is closed has removed it.
// A data folder removed whole (its record with it) is no judgment of another workstation:
// what this one writes there fails by itself.
bool recordStands(const Presence& p) {
  struct stat st;
  if (::fstatat(p.in->fd(), p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return st.st_dev == p.dev && st.st_ino == p.ino;
  struct stat folder;
  return errno == ENOENT && ::fstat(p.in->fd(), &folder) == 0 && folder.st_nlink == 0;
}
// Set once the record is found gone: from then on no write of this process goes through.
std::atomic<bool> judgedGone{false};
// When the record was last found standing, on the clock of the machine's time since its boot,
// which goes on while the machine sleeps: a write after a longer pause looks first, whether
// or not the beat has run since.
std::atomic<std::int64_t> recordSeenAt{0};
constexpr std::int64_t kLookAgain = 2'000'000'000;  // ns: two beats

std::function<std::int64_t()>& presenceClockHook() {
  static std::function<std::int64_t()> hook;
  return hook;
}
std::int64_t presenceNow() {
  if (const auto& hook = presenceClockHook()) return hook();
  timespec ts {};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
// A look at the record now: false (and every later write refused) when it is gone.
bool lookAtRecord(const Presence& p) {
  if (!recordStands(p)) {
    judgedGone.store(true);
    return false;
  }
  recordSeenAt.store(presenceNow());
  return true;
}
// The checked layer's gate while the record stands.
int presenceGate() {
  if (judgedGone.load(std::memory_order_relaxed)) return platform::sys::io::kJudgedGone;
  const Presence* p = presence();
  if (!p || p->owner != platform::sys::io::processId()) return 0;
  if (presenceNow() - recordSeenAt.load(std::memory_order_relaxed) < kLookAgain) return 0;
  return lookAtRecord(*p) ? 0 : platform::sys::io::kJudgedGone;
}

void beatPresence(Presence* p, int fd, off_t at) {
  std::uint64_t n = 0;
  std::unique_lock lock(p->m);
  while (!p->cv.wait_for(lock, kBeat, [p] { return p->stop; })) {
    char digits[kBeatDigits + 1];
    std::snprintf(digits, sizeof digits, "%0*llu", static_cast<int>(kBeatDigits), static_cast<unsigned long long>(++n));
    lock.unlock();
    // A record gone beats no more, and is no longer seen standing: the next write looks at it
    // itself (the beat judges nothing, so that a folder being removed whole, its record
    // first, is never taken for a judgment).
    if (!recordStands(*p)) return;
    recordSeenAt.store(presenceNow());
    // A beat the disk refuses is only a beat missed: a watcher then takes this workstation
    // for gone no sooner than after many of them.
    (void)platform::sys::io::pwriteAside(fd, digits, kBeatDigits, at);
    lock.lock();
  }
}

void releasePresence() {
  Presence* p = std::exchange(presence(), nullptr);
  if (!p || p->owner != platform::sys::io::processId()) return;  // none, or the maker's (never destroyed here)
  platform::sys::io::setWriteGate(nullptr);
  judgedGone.store(false);
  {
    std::lock_guard lock(p->m);
    p->stop = true;
  }
  p->cv.notify_all();
  p->beat.join();
  struct stat st;
  if (::fstatat(p->in->fd(), p->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == p->dev &&
      st.st_ino == p->ino)
    (void)platform::sys::io::removeFile(p->in->path() + p->name);
  ::close(p->fd);
  delete p;
}

bool isPresenceName(const std::string& name) {
  const std::size_t lead = std::char_traits<char>::length(kPresenceLead), tail = std::char_traits<char>::length(kPresenceTail);
  return name.size() == lead + 6 + tail && name.rfind(kPresenceLead, 0) == 0 &&
         name.compare(lead + 6, tail, kPresenceTail) == 0;
}

// The names of the presence records in the held folder (this start's own among them: its lock
// tells it alive). A name is only a name: each is opened without following a link, and one
// that holds a link or anything but a file is nobody's presence.
// A listing that fails is no folder without records: the start cannot judge and stops.
std::vector<std::string> presenceRecords(const platform::sys::HeldFolder& in) {
  std::vector<std::pair<std::string, bool>> names;
  if (const int err = in.names(names))
    throw StartupError(kerno::failureForUser(kerno::fileFailure(
        "Az adatmappa tartalma nem olvasható (a program nem láthatja, dolgozik-e vele más munkahely)", in.shown(),
        platform::osCodeFromErrno(err), "A program nem indult el, az adatokon nem változott semmi.",
        "indítsa újra a programot", kerno::FileFailure::Read)));
  std::vector<std::string> out;
  for (const auto& [name, folder] : names)
    if (isPresenceName(name)) out.push_back(name);
  return out;
}

// Whether the name in the held folder still leads to the file the descriptor holds.
bool stillNamed(int fd, const platform::sys::HeldFolder& in, const std::string& name) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::fstatat(in.fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The start cannot leave its presence: it does not start.
[[noreturn]] void presenceUnwritable(const std::string& file, int err) {
  throw StartupError(kerno::failureForUser(kerno::fileFailure(
      "A munkahely jelzőfájlja nem írható", platform::sys::shownNames(file), platform::osCodeFromErrno(err),
      "A program nem indult el, az adatokon nem változott semmi.", "indítsa újra a programot")));
}

// This start's presence record, locked and beating, before it reads the lock-less
// workstation's mark: one making its mark at the same moment then finds this record, or
// this start finds the mark.
void makePresence(const HeldData& in, const std::string& me) {
  releasePresence();  // an earlier start of this process that ended without its end
  const std::string line = me + " " + std::string(kBeatDigits, '0') + "\n";
  const std::string folder = in->path();
  for (int tries = 0;; ++tries) {
    std::string file = folder + kPresenceLead + "XXXXXX" + kPresenceTail;
    const int fd = platform::sys::createUnique(file, static_cast<int>(std::char_traits<char>::length(kPresenceTail)));
    if (fd < 0) presenceUnwritable(folder + kPresenceLead + "*" + kPresenceTail, errno);
    // Locked before anything else, and then still under its name: a start that judged it
    // left (its lock free) while it was being made removed it, and another is made.
    const bool held = lockHolder(fd) || !platform::db::lockBusy(errno);
    const std::string name = path::fileName(file);
    if (!held || !stillNamed(fd, *in, name)) {
      ::close(fd);
      if (tries < 3) continue;
      presenceUnwritable(file, EBUSY);
    }
    // Every member of the share's group reads it, whatever this process's umask.
    int err = platform::sys::io::takeFolderMode(fd, folder);
    if (err == 0) err = platform::sys::io::writeAll(fd, line.data(), line.size(), file);
    struct stat st {};
    if (err == 0 && ::fstat(fd, &st) != 0) err = errno;
    if (err != 0) {
      if (stillNamed(fd, *in, name)) (void)platform::sys::io::removeFile(file);
      ::close(fd);
      presenceUnwritable(file, err);
    }
    Presence* p = new Presence;
    p->in = in;
    p->name = name;
    p->dev = st.st_dev;
    p->ino = st.st_ino;
    p->fd = fd;
    p->owner = platform::sys::io::processId();
    judgedGone.store(false);
    recordSeenAt.store(presenceNow());
    presence() = p;
    platform::sys::io::setWriteGate(presenceGate);
    p->beat = std::thread(beatPresence, p, fd, static_cast<off_t>(line.size() - 1 - kBeatDigits));
    return;
  }
}

// On a file system with locks: the records whose lock is free are of workstations gone for
// certain (locks reach every workstation there) and go, each while this start holds its lock
// and its name still leads to it. Nothing in them is read or followed.
void removeGonePresences(const platform::sys::HeldFolder& in) {
  for (const std::string& name : presenceRecords(in)) {
    const std::string file = in.path() + name;
    int fd = -1;
    if (platform::sys::io::openExisting(file, O_RDONLY, fd) != 0) continue;
    if (freeOfItsHolder(fd) && stillNamed(fd, in, name)) (void)platform::sys::io::removeFile(file);
    ::close(fd);
  }
}

// A presence record's text (file: beneath the held folder), read anew; nullopt when it is gone
// (its holder ended), or its name holds a link (never followed) or anything but a file: no
// workstation's record. A read that fails is no empty record: the start cannot judge it and
// does not go on.
std::optional<std::string> presenceText(const std::string& file, int* fdOut = nullptr) {
  std::string text;
  const int err = readStationFile(file, text, fdOut);
  if (err == ENOENT || err == platform::sys::io::kNotRegular) return std::nullopt;
  if (err != 0)
    throw StartupError(kerno::failureForUser(kerno::fileFailure(
        "Egy másik munkahely jelzőfájlja nem olvasható", platform::sys::shownNames(file), platform::osCodeFromErrno(err),
        "A program nem indult el, az adatokon nem változott semmi.", "indítsa újra a programot",
        kerno::FileFailure::Read)));
  return text;
}

// A start through a share whose locks stay on its machine, once its mark is in place: any
// other workstation's live presence refuses it (refuse names the machine). A record whose
// lock or boot tells is judged so; another machine's is watched for its beat.
void refuseWhilePresent(const platform::sys::HeldFolder& in, const std::function<void(const std::string&)>& refuse) {
  const std::string& folder = in.shown();
  struct Watched {
    std::string file, text, host;
  };
  std::vector<Watched> watched;
  for (const std::string& name : presenceRecords(in)) {
    const std::string file = in.path() + name;
    int fd = -1;
    const std::optional<std::string> text = presenceText(file, &fd);
    if (!text) continue;
    const MarkHolder h = markHolder(*text);
    const Holder judged = holderByLockOrBoot(fd, h);
    ::close(fd);
    if (judged == Holder::Alive) refuse(h.host);
    if (judged == Holder::Unknown) watched.push_back({file, *text, h.host});
  }
  if (watched.empty()) return;
  // The machine of a record that changed since it was first read ("" when none did); a record
  // gone is its holder's end.
  const auto beaten = [&]() -> std::string {
    for (auto w = watched.begin(); w != watched.end();) {
      const std::optional<std::string> now = presenceText(w->file);
      if (!now) {
        w = watched.erase(w);
        continue;
      }
      if (*now != w->text) return w->host.empty() ? std::string("?") : w->host;
      ++w;
    }
    return {};
  };
  // The box a long watch shows goes by itself once the record beats, goes, or has been
  // watched long enough (by this start's own clock: the record's time is never read).
  const auto began = std::chrono::steady_clock::now();
  const auto watchedEnough = [&] {
    return std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(kPresenceWatch * 10);
  };
  kerno::detail::OtherWorkstationWait wait(
      "Az adatmappát (" + folder + ") a(z) " + (watched.front().host.empty() ? std::string("?") : watched.front().host) +
          " gép munkahelyének jelzése szerint az a gép is használja (ha a jelzés tíz másodpercig nem változik, "
          "már nem dolgozik vele)",
      [&] {
        // A record that cannot be read ends the box too; the look after it tells why.
        try {
          return watched.empty() || !beaten().empty() || watchedEnough();
        } catch (const StartupError&) {
          return true;
        }
      });
  for (int waited = 0; waited < kPresenceWatch && !watched.empty() && !(waited > 0 && watchedEnough());
       waited += kPresenceLook) {
    if (presenceWatchPause()) presenceWatchPause()(kPresenceLook);
    else vexa2::waitHundredths(kPresenceLook);
    wait.waited(kPresenceLook);
    if (const std::string host = beaten(); !host.empty()) refuse(host);
  }
  // A record that did not beat while watched: its workstation may have ended without its end,
  // or only be stopped (a machine suspended, one swapping hard, a program paused), which no beat
  // tells apart. Only the clerk's word that the program is closed there lets this start work;
  // the record then goes, so that a workstation that was only stopped finds itself judged gone
  // and writes nothing more.
  for (const Watched& w : watched) {
    const std::string host = w.host.empty() ? std::string("?") : w.host;
    const bool closed = kerno::DONTES(
        "Az adatmappával (" + folder + ") a(z) " + host + " gép munkahelyének jelzése szerint az a gép is dolgozik, "
        "de a jelzése tíz másodperce nem változik (" + platform::sys::shownNames(in.shownIn(w.file)) + "). Ez nem "
        "bizonyítja, hogy ott a program már nem fut: a gép lehet alvó állapotban vagy túlterhelve, és ha közben mindkét "
        "munkahely dolgozik, összekeverik az adatokat.\r\rBiztosan nem fut a program a(z) " + host +
            " gépen (kilépett belőle, vagy a gép ki van kapcsolva)?\r\rIgen: ez a munkahely elindul, a(z) " + host +
            " gép munkahelye pedig, ha mégis futna, többé nem ír az adatmappába. Nem: ez a munkahely nem indul el.",
        std::nullopt, false);
    if (!closed) refuse(host);
    int fd = -1;
    std::string now;
    if (readStationFile(w.file, now, &fd) != 0) continue;
    if (now == w.text && stillNamed(fd, in, path::fileName(w.file))) (void)platform::sys::io::removeFile(w.file);
    ::close(fd);
  }
}
}  // namespace

bool isPresenceRecord(const std::string& name) { return isPresenceName(name); }

std::function<std::int64_t()> setPresenceClock(std::function<std::int64_t()> clock) {
  std::swap(presenceClockHook(), clock);
  return clock;
}

vexa2::WaitHook setPresenceWatchPause(vexa2::WaitHook pause) {
  std::swap(presenceWatchPause(), pause);
  return pause;
}

void refuseSecondWorkstation(const std::string& dataDir) {
  const std::string kind = platform::sys::locksStayOnThisMachine(platform::sys::fileSystemOf(dataDir));
  const std::string folder = path::withSlash(dataDir);
  // Held before anything is looked at in it, a link in its place refused.
  const HeldData in = std::make_shared<platform::sys::HeldFolder>();
  if (const int err = in->holdFolder(folder))
    throw StartupError(kerno::failureForUser(kerno::fileFailure(
        "Az adatmappa nem nyitható meg", folder, platform::osCodeFromErrno(err),
        "A program nem indult el, az adatokon nem változott semmi.", "indítsa újra a programot",
        kerno::FileFailure::Open)));
  const std::string mark = in->path() + kOneWorkstationMark, shownMark = folder + kOneWorkstationMark;
  const std::string why =
      kind.empty() ? "Az adatmappával (" + folder + ") egy másik munkahely olyan csatoláson át dolgozik, amelyen "
                     "a zárolásai nem jutnak el a többi géphez: két munkahely egyszerre összekeverné az adatokat."
                   : "Az adatmappa (" + folder + ") olyan fájlrendszeren van (" + kind +
                         "), amelyen egy munkahely zárolásai nem jutnak el a többi géphez: két munkahely "
                         "egyszerre összekeverné az adatokat.";
  const std::string todo = "Teendő: közös munkához az adatmappát a gépek zárolást átadó hálózati "
                           "ügyféllel csatolják (a rendszermag NFSv4 vagy SMB3 ügyfele, mount -t nfs4, "
                           "illetve mount -t cifs, nolock és nobrl nélkül); FUSE ügyfelet (sshfs, smbnetfs) "
                           "ne használjanak rá.";
  const std::string me = hostName() + " " + std::to_string(::getpid()) + " " + bootId() + " " + processStart(::getpid());
  // The one workstation's mark is looked at by every start, whatever its own path to the
  // folder: the office's own machine, working on its local disk, sees the one that works
  // through a FUSE client. Only a start through a share without shared locks makes one.
  const auto othersMark = [&](int fd, const std::string& text) {
    const MarkHolder h = markHolder(text);
    if (!markAlive(fd, h)) return false;
    throw StartupError(why + "\r\rMost a(z) " + (h.host.empty() ? std::string("?") : h.host) +
                       " gép dolgozik vele, ezért ez a munkahely nem indul el.\r\r" + todo +
                       " Ha az a gép már nem futtatja a programot, a(z) " + shownMark + " fájl törlése után "
                       "indítsa újra.");
  };
  // A mark that cannot be read (a read refused or failing, a link, a special file or a folder
  // under its name, a file larger than any mark) may be a working workstation's: the start
  // cannot judge it, and stops.
  const auto unreadableMark = [&](int err) {
    kerno::FileFailure f = kerno::fileFailure("Az egyetlen munkahely jelzőfájlja nem olvasható (a program nem láthatja, "
                                              "dolgozik-e vele egy másik gép)",
                                              shownMark, platform::osCodeFromErrno(err),
                                              "A program nem indult el, az adatokon nem változott semmi.",
                                              "indítsa újra a programot", kerno::FileFailure::Read);
    f.todo = "nézze meg, dolgozik-e gép az adatmappával FUSE ügyfélen (sshfs, smbnetfs) át; ha egyik sem, törölje a "
             "fájlt, majd";
    throw StartupError(kerno::failureForUser(f));
  };
  if (kind.empty()) {
    makePresence(in, me);
    int fd = -1;
    try {
      removeGonePresences(*in);
      std::string text;
      const int err = readStationFile(mark, text, &fd);
      if (err == ENOENT) return;
      if (err != 0) unreadableMark(err);
      (void)othersMark(fd, text);
    } catch (...) {
      if (fd >= 0) ::close(fd);
      releasePresence();
      throw;
    }
    ::close(fd);
    return;
  }
  for (int tries = 0; tries < 2; ++tries) {
    int fd = -1;
    int err = platform::sys::io::createExclusive(mark, 0660, fd);
    // Every member of the share's group reads it, whatever this process's umask: a mark only
    // its maker may read stops every other start.
    if (err == 0 && (err = platform::sys::io::takeFolderMode(fd, in->path())) != 0) {
      struct stat st {};
      const bool known = ::fstat(fd, &st) == 0;
      ::close(fd);
      if (known) removeMarkIf(mark, st.st_dev, st.st_ino, {}, true);
      errno = err;
      break;
    }
    if (err == 0) {
      // On the disk before the start goes on: a mark a power cut takes back lets a second
      // workstation in.
      // Its inode is known before anything is written: a mark whose write fails goes again,
      // or the next start would take its empty file for another workstation's.
      const std::string line = me + "\n";
      struct stat st {};
      if (::fstat(fd, &st) != 0) err = errno;
      // Its lock is held as long as this start works (a share that keeps locks on this
      // machine still shows it to this machine's other starts).
      (void)lockHolder(fd);
      if (err == 0) err = platform::sys::io::writeAll(fd, line.data(), line.size(), mark);
      if (err == 0) err = platform::sys::io::syncFile(fd, mark);
      if (err == 0) err = platform::sys::io::syncFolder(platform::sys::io::folderOf(mark));
      if (err != 0) {
        ::close(fd);
        if (st.st_ino != 0) removeMarkIf(mark, st.st_dev, st.st_ino, line, true);
        errno = err;
        break;
      }
      lonelyMark() = {mark, st.st_dev, st.st_ino, line, fd, in};
      // With the mark in place, a workstation on a file system with locks that starts now is
      // refused by it; one that works already has left its presence.
      try {
        refuseWhilePresent(*in, [&](const std::string& host) {
          throw StartupError(why + "\r\rMost a(z) " + (host.empty() ? std::string("?") : host) +
                             " gép dolgozik vele, ezért ez a munkahely nem indul el.\r\r" + todo +
                             " Ha azon a gépen kilépnek a programból, indítsa újra.");
        });
      } catch (...) {
        releaseSecondWorkstationMark();
        throw;
      }
      kerno::MYMSGBOX(why + "\r\rEzért egyszerre csak egy munkahely dolgozhat vele: amíg ez fut, más munkahely "
                            "nem indul el rajta.\r\r" + todo,
                      std::nullopt, {}, std::nullopt, kerno::icon::Information);
      return;
    }
    if (err != EEXIST) {
      errno = err;
      break;
    }
    // A mark whose holder is gone for certain (this boot's process that ended): taken over.
    int seenFd = -1;
    std::string held;
    const int seen = readStationFile(mark, held, &seenFd);
    if (seen == ENOENT) continue;  // gone meanwhile: made anew
    if (seen != 0) unreadableMark(seen);
    try {
      (void)othersMark(seenFd, held);
    } catch (...) {
      ::close(seenFd);
      throw;
    }
    ::close(seenFd);
    removeMarkIf(mark, 0, 0, held);
  }
  const int err = errno;
  throw StartupError(why + "\r\r" +
                     kerno::failureForUser(kerno::fileFailure(
                         "Az egyetlen munkahely jelzőfájlja nem írható", shownMark, platform::osCodeFromErrno(err),
                         "A program nem indult el, az adatokon nem változott semmi.", "indítsa újra a programot")));
}

void releaseSecondWorkstationMark() {
  releasePresence();
  LonelyMark& m = lonelyMark();
  if (m.path.empty()) return;
  // Closed first: a file server that keeps the Windows rule refuses to remove a file that is
  // open (smbnetfs), and the mark stayed after every end. Its text, which names this process,
  // tells it is still this start's.
  // The file still held is known by its inode, which cannot have gone to another file
  // while it was open; another inode is told by its text.
  struct stat held {}, named {};
  const bool same = m.fd >= 0 && ::fstat(m.fd, &held) == 0 && platform::sys::io::lookAt(m.path, named) == 0 &&
                    S_ISREG(named.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  if (m.fd >= 0) ::close(m.fd);
  if (same) (void)platform::sys::io::removeSynced(m.path);
  else removeMarkIf(m.path, m.dev, m.ino, m.line);
  m = {};
}

DataDirectories startDirectories(const std::string& baseDir) {
  const DataDirectories dirs = readDataDirectories(baseDir);
  // Held from here to the program's end: every table, index, memo, journal and list below
  // them is opened beneath the folder this start found, never through a link another
  // member puts under its name later (a link there now is refused below, for the data).
  platform::sys::releaseHeldForTheRun();
  for (const std::string& folder : {dirs.dbf, dirs.ntx, dirs.lista, dirs.menufile, dirs.ment})
    (void)platform::sys::holdForTheRun(folder);
  for (const std::string& folder : {dirs.dbf, dirs.ntx}) refuseFullDisk(folder);
  // Before anything is read or written there: a share whose locks reach no other machine.
  refuseSecondWorkstation(dirs.dbf);
  checkInstallSettings();
  // A data directory a broken-off restore was emptying or filling is whole again before
  // anyone judges it, or asks whether it is a new database.
  finishBrokenReplacements(dirs);
  confirmNewDatabase(dirs);
  return dirs;
}

StorageSummary runStorageSteps(const std::string& baseDirIn) {
  const std::string baseDir = path::withSlash(baseDirIn);
  const DataDirectories dirs = startDirectories(baseDir);
  kerno::INSTALL("MENUFILE", "NTX", "DOCUMENT", "GRAFTAR");
  applyDirectorySettings(dirs, baseDir);
  if (const std::string msg = newerDataVersionMessage(dirs.dbf); !msg.empty()) throw StartupError(msg);
  platform::setPub("p_valtozat", Value(readEdition(dirs.dbf)));
  return checkTables();
}

int runStorageProgram(const std::string& baseDir) {
  struct Released {
    ~Released() { releaseSecondWorkstationMark(); }
  } released;
  try {
    const StorageSummary s = runStorageSteps(baseDir);
    std::printf("%s\n", s.line().c_str());
    for (const std::string& n : s.notices) std::printf("%s\n", n.c_str());
    return 0;
  } catch (const StartupError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const kerno::ProgramEnd& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.code() != 0 ? e.code() : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace dorvanw::shell
