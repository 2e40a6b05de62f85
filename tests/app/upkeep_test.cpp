// Database upkeep on a data directory with records: backup and restore (also of archives
// made by other ZIP tools, and the archives a restore refuses), the backup and restore
// tasks from the menu, the GULARD exchange, and a picture of the reindex window over the
// catalogue's tables.

#include <sys/syscall.h>
#include <cstdarg>
#include <map>
#include <set>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <zip.h>

#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/bank/debitfile.h"
#include "app/bank/returnfile.h"
#include "app/datadict/dictionary.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/upkeep/archivecheck.h"
#include "app/upkeep/backup.h"
#include "app/upkeep/entries.h"
#include "app/upkeep/gulard.h"
#include "app/upkeep/replacement.h"
#include "app/upkeep/restore.h"
#include "app/upkeep/units.h"
#include "app/upkeep/vedo.h"
#include "app/shell/procedures.h"
#include "app/shell/storage.h"
#include "appdata.h"
#include "pinnedday.h"
#include "readfault.h"
#include "slice.h"
#include "toldwords.h"
#include "killedtask.h"
#include "otherws.h"
#include "platform/sys/writefault.h"
#include "classlib/appsvc/waithundredths.h"
#include "proclib/table/reclock.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/holders.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/inflight.h"
#include "platform/db/ntx.h"
#include "platform/db/readcount.h"
#include "platform/gui/harness.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/sys/winapi.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/ntxell.h"
#include "proclib/table/nyit.h"
#include "proclib/table/progend.h"
#include "proclib/table/ujraind.h"
#include "app/shell/scopeguard.h"
#include "steps.h"
#include "toldfailure.h"
#include "writefault.h"
#include "returnlines.h"

// A file system that keeps a file removed while it is still open (sshfs and other FUSE
// clients): while armed, the removal of a regular file that a descriptor of this process
// still holds renames it to ".fuse_hidden<inode>" in its folder, as the client does, and such
// a file goes only once no descriptor holds it (looked at when its folder is removed, as the
// client removes it at the last close); until then its folder is not empty.
namespace {
bool keepsOpenFiles = false;

bool openHere(const struct stat& file) {
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return false;
  bool held = false;
  while (const dirent* e = ::readdir(fds)) {
    struct stat st;
    if (e->d_name[0] != '.' && ::stat(("/proc/self/fd/" + std::string(e->d_name)).c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
      held = true;
  }
  ::closedir(fds);
  return held;
}
}  // namespace

extern "C" int unlinkat(int dirFd, const char* name, int flags) {
  using Unlinkat = int (*)(int, const char*, int);
  static const auto real = reinterpret_cast<Unlinkat>(::dlsym(RTLD_NEXT, "unlinkat"));
  if (!keepsOpenFiles) return real(dirFd, name, flags);
  if (flags & AT_REMOVEDIR) {
    // The hidden files no descriptor holds any more have gone with their last close.
    const int sub = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (DIR* d = sub >= 0 ? ::fdopendir(sub) : nullptr) {
      std::vector<std::string> gone;
      while (const dirent* e = ::readdir(d)) {
        struct stat st;
        if (std::string(e->d_name).rfind(".fuse_hidden", 0) == 0 &&
            ::fstatat(sub, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !openHere(st))
          gone.emplace_back(e->d_name);
      }
      for (const auto& g : gone) real(sub, g.c_str(), 0);
      ::closedir(d);
    } else if (sub >= 0) {
      ::close(sub);
    }
    return real(dirFd, name, flags);
  }
  struct stat st;
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && openHere(st))
    return ::renameat(dirFd, name, dirFd, (".fuse_hidden" + std::to_string(st.st_ino)).c_str());
  return real(dirFd, name, flags);
}

// A share that reads a folder's names once for each open of the folder (sshfs): while armed,
// a folder read through a descriptor shows only the names it held when that descriptor (or
// the one it was duplicated from) was opened.
namespace {
bool listsOncePerOpen = false;

struct OpenedFolder {
  int kept;                        // a duplicate of the descriptor opened, kept for comparing
  std::set<std::string> names;     // what the folder held then
};
std::vector<OpenedFolder>& openedFolders() {
  static std::vector<OpenedFolder> opened;
  return opened;
}
std::map<DIR*, const std::set<std::string>*>& readings() {
  static std::map<DIR*, const std::set<std::string>*> r;
  return r;
}
bool sameDescription(int a, int b) { return ::syscall(SYS_kcmp, ::getpid(), ::getpid(), 0 /* KCMP_FILE */, a, b) == 0; }
}  // namespace

extern "C" int openat(int dirFd, const char* name, int flags, ...) {
  using Openat = int (*)(int, const char*, int, ...);
  static const auto real = reinterpret_cast<Openat>(::dlsym(RTLD_NEXT, "openat"));
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  const int fd = real(dirFd, name, flags, mode);
  if (listsOncePerOpen && fd >= 0 && (flags & O_DIRECTORY)) {
    OpenedFolder o{::fcntl(fd, F_DUPFD_CLOEXEC, 0), {}};
    const int look = real(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    using Fdopendir = DIR* (*)(int);
    static const auto realFdopendir = reinterpret_cast<Fdopendir>(::dlsym(RTLD_NEXT, "fdopendir"));
    if (DIR* d = look >= 0 ? realFdopendir(look) : nullptr) {
      using Readdir = dirent* (*)(DIR*);
      static const auto realReaddir = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
      while (const dirent* e = realReaddir(d)) o.names.insert(e->d_name);
      ::closedir(d);
    }
    openedFolders().push_back(std::move(o));
  }
  return fd;
}

extern "C" DIR* fdopendir(int fd) {
  using Fdopendir = DIR* (*)(int);
  static const auto real = reinterpret_cast<Fdopendir>(::dlsym(RTLD_NEXT, "fdopendir"));
  DIR* d = real(fd);
  if (listsOncePerOpen && d)
    for (const auto& o : openedFolders())
      if (sameDescription(fd, o.kept)) readings()[d] = &o.names;
  return d;
}

extern "C" int closedir(DIR* d) {
  using Closedir = int (*)(DIR*);
  static const auto real = reinterpret_cast<Closedir>(::dlsym(RTLD_NEXT, "closedir"));
  readings().erase(d);
  return real(d);
}

extern "C" dirent* readdir(DIR* d) {
  using Readdir = dirent* (*)(DIR*);
  static const auto real = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
  const auto seen = listsOncePerOpen ? readings().find(d) : readings().end();
  for (;;) {
    dirent* e = real(d);
    if (!e || seen == readings().end() || seen->second->count(e->d_name)) return e;
  }
}

namespace {
// Arms the share that lists a folder once per open while it lives.
struct ListsOncePerOpen {
  ListsOncePerOpen() { listsOncePerOpen = true; }
  ~ListsOncePerOpen() {
    listsOncePerOpen = false;
    readings().clear();
    for (const auto& o : openedFolders()) ::close(o.kept);
    openedFolders().clear();
  }
};
}  // namespace

namespace db = platform::db;
namespace fs = std::filesystem;
namespace gui = platform::gui;
namespace upkeep = dorvanw::upkeep;
using apptest::ymd;
using platform::Value;
using platform::sys::WriteOp;

namespace {

// What every restore that failed or was refused says of the data.
constexpr const char* kDataStand = "A visszatöltés nem változtatott az adatokon, minden fájl a régi maradt.";

// A failure of a backup or a restore as the clerk reads it: Hungarian, no file under a
// descriptor's name, and the lines of the one describer, the last one what to do.
void expectToldForTheClerk(const std::string& told) {
  EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
  EXPECT_NE(told.find(";Teendő: "), std::string::npos) << told;
  // The restore's work folder and its files are the program's own: never named to the clerk.
  for (const char* own : {".visszatoltes", "lista.uj", "/lista:", "csere", "munkamapp"})
    EXPECT_EQ(told.find(own), std::string::npos) << own << " in: " << told;
}

// A table or index file that a restore never takes from an archive: the event log, and
// with GULARD's data linked GULARD's shared tables.
bool keptByRestore(const std::string& name) {
  if (name.rfind("esemeny", 0) == 0) return true;
  if (!upkeep::gulardKapcsolt()) return false;
  for (const char* p : {"menu", "igenylo", "telep"})
    if (name.rfind(p, 0) == 0) return true;
  return false;
}

bool tableOrIndex(const std::string& name) {
  const std::string ext = platform::path::extension(name);
  return ext.rfind(".db", 0) == 0 || ext == ".ntx";
}

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An archive with the given entries, written with the ZIP library as another archiver
// would (names exactly as given, "\" separators included).
void craftArchive(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW), 0) << name;
  }
  ASSERT_EQ(zip_close(za), 0);
}

// Makes the data directory hold exactly these files (folders left alone).
void setFiles(const std::string& dir, const std::map<std::string, std::string>& files) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && !files.count(e.path().filename().string()) &&
        !apptest::isWorkstationsFile(e.path().filename().string()))
      fs::remove(e.path());
  for (const auto& [name, bytes] : files) std::ofstream(dir + name, std::ios::binary | std::ios::trunc) << bytes;
}

class Upkeep : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::harness::ensureApplication();
    d.backupSettings();
    d.site("01", "Fő utca");
    d.group("001", "Napközi", "01");
    d.menu("0001", "Ebéd A");
    d.person("00001", "Kiss Anna", "001");
    d.person("00002", "Nagy Béla", "001");
    d.invoice("00001", 1200, 2, 1);
    d.payment("00001", 1200, 1);
    fs::create_directories(ment());
  }
  std::string ment() const { return d.ment(); }
  // GULARD's data linked from `gulard` (or the link removed, for ""), as the company data
  // set it: in cnev, and the settings the start reads from it.
  void linkGulard(const std::string& gulard) {
    const bool on = !gulard.empty();
    d.company({{"CSAKEZ", Value(on ? "N" : "I")}, {"DIREKT", Value(on)}, {"CKUT", Value(gulard)}});
    platform::setPub("pub_csakez", Value(!on));
    platform::setPub("pub_direct", Value(on));
    platform::setPub("pub_gulardut", Value(gulard));
  }
  // What a restore must give back: the table and index files it may take.
  std::map<std::string, std::string> restorable() const {
    std::map<std::string, std::string> out;
    for (const auto& [name, bytes] : d.files())
      if (tableOrIndex(name) && !keptByRestore(name)) out[name] = bytes;
    return out;
  }
  void changeTheData() {
    d.person("00009", "Később Jött", "001");
    d.payment("00002", 500);
    d.menu("0009", "Később menü");
  }
  // A backup of the data, then the data changed, and the steps of the restore of that
  // backup (made once, then the changed data put back): what a killed restore starts from.
  struct Restorable {
    std::map<std::string, std::string> saved, changed;
    std::string archive;
    int steps = 0;
  };
  Restorable restorableAfterChange(const std::string& name) {
    Restorable r;
    r.saved = restorable();
    const auto made = upkeep::mentesKeszit(ment(), name);
    EXPECT_TRUE(made.ok) << made.error;
    r.archive = made.archive;
    changeTheData();
    r.changed = d.files();
    upkeep::CsereEgyseg::onStep() = [&] { ++r.steps; };
    EXPECT_EQ(upkeep::visszatolt(r.archive).eredmeny, upkeep::Toltes::Kesz);
    upkeep::CsereEgyseg::onStep() = nullptr;
    setFiles(d.data(), r.changed);
    return r;
  }
  // A restore whose old files cannot all be put back (its renames failing from its last few
  // on), run by restore under that fault, which gives what the clerk read: that old and new
  // files stand mixed, then that the program ends for its restart; no line says anything of
  // the restore before the next start, which finishes or undoes it and logs the restore once
  // only where its files are in.
  void mixedUntilTheNextStart(const Restorable& r, const std::function<std::vector<std::string>()>& restore);
  bool stagingLeft() const {
    for (const auto& e : fs::directory_iterator(d.data()))
      if (e.path().filename().string().rfind(".visszatoltes", 0) == 0) return true;
    return false;
  }
  std::vector<std::string> events() const { return apptest::eventRows(d.data() + "esemeny.dbf"); }
  // The room a restore told without it says it needs in all (0 when it says none).
  std::uint64_t roomTold(const std::string& told) const {
    const std::string head = "Betelt a lemez: nincs elég szabad hely a(z) " + d.data() + " mappában (a művelethez legalább ";
    if (told.rfind(head, 0) != 0) return 0;
    std::string digits;
    for (std::size_t i = head.size(); i < told.size() && (std::isdigit(static_cast<unsigned char>(told[i])) || told[i] == ' '); ++i)
      if (told[i] != ' ') digits += told[i];
    return digits.empty() ? 0 : std::stoull(digits);
  }
  long restoreLines() const {
    const auto e = events();
    return static_cast<long>(std::count(e.begin(), e.end(), "|Sikeres visszatöltés"));
  }
  // A restore whose every file went in before a fault met its event line (a point on the
  // log's files, `cause` its words, lower case): it stands, says what the next start does,
  // and that start leaves the line there once (`was` the lines before the restore).
  void expectInWithItsLineOnce(const upkeep::ToltesEredmeny& t, const std::map<std::string, std::string>& saved,
                               long was, const std::string& cause) {
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg;
    const auto now = apptest::filesIn(d.data());
    for (const auto& [name, bytes] : saved) EXPECT_TRUE(now.count(name) && now.at(name) == bytes) << name;
    const bool lost = !testfault::WriteFault::failedOnlyClosesOrRemovals();
    const auto start = upkeep::felbeszakadtMunkak();
    if (!lost) {
      // A mark's clear after the log's syncs: the line is in, nothing to tell.
      EXPECT_EQ(t.szoveg, "");
      EXPECT_TRUE(start.uzenetek.empty());
    } else {
      std::string said = t.szoveg, words = cause;
      for (std::string* text : {&said, &words})
        std::transform(text->begin(), text->end(), text->begin(), [](unsigned char c) { return std::tolower(c); });
      EXPECT_NE(said.find(words), std::string::npos) << t.szoveg;
      EXPECT_NE(t.szoveg.find("Az eseménynapló bejegyzése nem írható: " + d.data() + "esemeny"), std::string::npos)
          << t.szoveg;
      EXPECT_NE(t.szoveg.find("A fájlok mind a helyükre kerültek, de a feladat eseménynapló-bejegyzése nem íródott "
                              "ki. A program következő indítása beírja."),
                std::string::npos)
          << t.szoveg;
      expectToldForTheClerk(t.szoveg);
      EXPECT_EQ(start.uzenetek,
                std::vector<std::string>{"A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került."});
    }
    EXPECT_FALSE(start.varakozik);
    EXPECT_EQ(restoreLines(), was + 1) << "the restore's line once";
    EXPECT_FALSE(stagingLeft());
  }
  // The restore task from the menu, every question answered yes, on the first archive the
  // dialog lists (which must be `archive`), until the program ends: the boxes it showed.
  // The restore dialog's steps: the archive found first, taken, and both questions answered yes.
  auto archiveTaken(const std::string& archive) {
    auto restore = apptest::Steps::make();
    restore->add([this, archive] {
      auto found = gui::harness::findWindows([](const gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("tolt"); });
      ASSERT_FALSE(found.empty());
      auto dlg = std::dynamic_pointer_cast<upkeep::TOLT>(found.front());
      EXPECT_EQ(ment() + dlg->dirtmb.items()[0].items()[0].textOr(), archive);
      boxes.answer(1);
      boxes.answer(1);
      dlg->indit();
    });
    return restore;
  }
  std::vector<std::string> restoreFromTheMenu(const std::string& archive) {
    auto restore = archiveTaken(archive);
    boxes.shown().clear();
    boxes.answer(1);  // "Visszatöltés elött gyözödjönmeg..." Yes
    restore->start();
    EXPECT_THROW(upkeep::E_TOLTHIV(), kerno::ProgramEnd);
    restore->release();
    return boxes.texts();
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
};

// The index catalogue, which every start's check reads, is read in one stretch, not a read
// a row (a trip to the server each on a share), and every row of it is known; a catalogue
// whose file ends before its count is no catalogue, as when its rows were read one by one.
TEST_F(Upkeep, TheIndexCatalogueIsReadInOneStretch) {
  const upkeep::AdatIsmeret first;
  const std::string cat = db::existingPath(platform::pub<std::string>("pub_ntxut") + first.katalogus(), ".dbf");
  std::size_t rows = 0;  // the catalogue's indexes of the person table, as its records hold them
  std::uint32_t count = 0;
  int recordLen = 0, headerLen = 0;
  {
    const auto f = db::DbfFile::open(cat);
    count = f->readCount();
    recordLen = f->recordLen();
    headerLen = f->headerLen();
    std::string rec(static_cast<std::size_t>(recordLen), ' ');
    for (std::uint32_t n = 1; n <= count; ++n) {
      f->readRecord(n, rec.data());
      if (rec[0] != '*' && platform::LOWER(platform::ALLTRIM(f->getField(rec.data(), 0).textOr())) == "atorzs" &&
          !platform::ALLTRIM(f->getField(rec.data(), 1).textOr()).empty())
        ++rows;
    }
  }
  ASSERT_GT(count, 1u);
  ASSERT_GT(rows, 0u);
  const std::uint64_t before = db::recordReadCalls();
  const upkeep::AdatIsmeret known;
  EXPECT_EQ(db::recordReadCalls() - before, 1u);
  EXPECT_EQ(known.tablaIndexei("atorzs").size(), rows);

  fs::resize_file(cat, static_cast<std::uintmax_t>(headerLen) + (count - 1) * static_cast<std::uintmax_t>(recordLen));
  EXPECT_TRUE(upkeep::AdatIsmeret().tablaIndexei("atorzs").empty()) << "a catalogue cut short";
}

TEST_F(Upkeep, BackupThenRestoreGivesBackTheTablesByteForByte) {
  const auto saved = restorable();
  const auto kept = d.files();
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1200");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.archive, ment() + "DorvanW_20240101_1200.ZIP") << "the name the user is asked to note";
  EXPECT_EQ(fs::directory_iterator(ment())->path(), r.archive) << "nothing but the archive in the backup folder";
  EXPECT_TRUE(platform::sys::testArchive(r.archive));

  changeTheData();
  const auto t = upkeep::visszatolt(r.archive);
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg;
  const auto now = d.files();
  for (const auto& [name, bytes] : saved) EXPECT_TRUE(now.at(name) == bytes) << name;
  // Without GULARD the menus are the program's own and come back; the event log keeps its
  // later state.
  EXPECT_TRUE(now.at("menu.dbf") == kept.at("menu.dbf"));
  EXPECT_FALSE(stagingLeft());
}

// On a share that keeps a file removed while it is open and reads a folder's names once per
// open of it (sshfs: the backup folder or the data folder mounted through it) the backup's
// and the restore's work folders go all the same: nothing of theirs is left open when they
// are removed, and their names are read through a descriptor opened for the removal.
TEST_F(Upkeep, TheBackupsAndTheRestoresWorkFoldersGoOnAShareThatKeepsOpenFiles) {
  const auto leftIn = [](const std::string& folder) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string()[0] == '.') left.push_back(e.path().filename().string());
    return left;
  };
  const auto saved = restorable();
  keepsOpenFiles = true;
  const dorvanw::shell::ScopeExit back([] { keepsOpenFiles = false; });
  const ListsOncePerOpen listsOnce;
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1200");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(leftIn(ment()), std::vector<std::string>{}) << "the backup's work folder";
  changeTheData();
  const auto t = upkeep::visszatolt(r.archive);
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg;
  for (const auto& name : leftIn(d.data())) {
    EXPECT_EQ(name.rfind(".visszatoltes-", 0), std::string::npos) << "the restore's work folder: " << name;
    EXPECT_EQ(name.rfind(".fuse_hidden", 0), std::string::npos) << "a file the restore left open: " << name;
  }
  const auto now = d.files();
  for (const auto& [name, bytes] : saved) EXPECT_TRUE(now.at(name) == bytes) << name;
}


// (looking for another spelling of a mark file most tables lack): the opens of the folder
// itself are counted, as the kernel reports them.
TEST_F(Upkeep, ABackupListsTheDataFolderAFewTimesNotOnceATable) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, d.data().c_str(), IN_OPEN), 0);
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1200");
  ASSERT_TRUE(r.ok) << r.error;
  int opens = 0, tables = 0;
  alignas(inotify_event) char buf[65536];
  for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
    for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
      const auto* e = reinterpret_cast<inotify_event*>(p);
      if ((e->mask & IN_ISDIR) && e->len == 0) ++opens;
    }
  ::close(watch);
  for (const auto& e : fs::directory_iterator(d.data())) tables += e.path().extension() == ".dbf";
  ASSERT_GT(tables, 40);
  EXPECT_LE(opens, 8) << "of a data folder of " << tables << " tables";
}

// A machine rebuilt: the backup goes into a folder the first start made, which holds the
// menus, meal groups and sites empty. Every table of the archive comes back but the event
// log; with GULARD's data linked GULARD's shared tables stay as they are, in both folders.
TEST_F(Upkeep, ABackupRestoredIntoAFolderAFirstStartMadeGivesBackEveryTableOfTheArchive) {
  const std::string gulard = d.base() + "gulard/";
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "GULARD linked" : "no GULARD");
    d.renew();
    d.site("01", "Fő utca");
    d.group("001", "Napközi", "01");
    d.menu("0001", "Ebéd A");
    d.person("00001", "Kiss Anna", "001");
    d.invoice("00001", 1200, 2, 1);
    std::map<std::string, std::string> gulardFiles;
    if (linked) {
      for (const char* f : {"menu.dbf", "igenylo.dbf", "telep.dbf", "menu1.ntx", "igenylo1.ntx"})
        gulardFiles[f] = readAll(d.data() + f) + "";
    }
    linkGulard(linked ? gulard : std::string());
    auto putGulard = [&] {
      fs::create_directories(gulard);
      for (const auto& [f, bytes] : gulardFiles) std::ofstream(gulard + f, std::ios::binary | std::ios::trunc) << bytes;
    };
    putGulard();
    const auto saved = restorable();
    ASSERT_EQ(saved.count("menu.dbf"), linked ? 0u : 1u);
    const auto r = upkeep::mentesKeszit(ment(), linked ? "DorvanW_20240102_1200" : "DorvanW_20240101_1200");
    ASSERT_TRUE(r.ok) << r.error;
    // The new machine: the folder as the first start made it (the archive kept aside).
    const std::string archive = readAll(r.archive);
    d.renew();
    fs::create_directories(ment());
    std::ofstream(r.archive, std::ios::binary | std::ios::trunc) << archive;
    putGulard();
    const auto fresh = d.files();
    auto logged = events();
    if (!linked) { ASSERT_TRUE(fresh.at("menu.dbf") != saved.at("menu.dbf")) << "the first start's empty menus"; }
    const auto t = upkeep::visszatolt(r.archive);
    ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
    const auto now = d.files();
    for (const auto& [name, bytes] : saved) {
      ASSERT_TRUE(now.count(name)) << name;
      EXPECT_TRUE(now.at(name) == bytes) << name << ": not as backed up";
    }
    // The log stays the new machine's, with the restore's own line.
    logged.push_back("|Sikeres visszatöltés");
    EXPECT_EQ(events(), logged);
    if (linked) {
      for (const char* f : {"menu.dbf", "igenylo.dbf", "telep.dbf"})
        EXPECT_TRUE(now.at(f) == fresh.at(f)) << f << ": GULARD's, left as it was";
      EXPECT_TRUE(apptest::filesIn(gulard) == gulardFiles);
    } else {
      EXPECT_EQ(d.rows("menu").size(), 1u);
      EXPECT_EQ(d.rows("igenylo").size(), 1u);
      EXPECT_EQ(d.rows("telep").size(), 1u);
    }
    platform::setPub("pub_csakez", Value(true));
    platform::setPub("pub_direct", Value(false));
    platform::setPub("pub_gulardut", Value(""));
  }
}

// A zip of the data directory itself, not of its contents: every name lies under its
// folder's name. That folder is the data directory's; another top folder is no place of it.
TEST_F(Upkeep, AZipOfTheDataFolderItselfRestoresAndAnotherTopFolderIsRefused) {
  const std::string archive = ment() + "DorvanW_adat.zip";
  ASSERT_EQ(platform::sys::runProgram("sh", {"-c", "cd '" + d.base() + "' && zip -q -r '" + archive + "' adat"}), 0);
  const auto names = *platform::sys::archiveEntryNames(archive);
  ASSERT_NE(std::find(names.begin(), names.end(), "adat/paramet.dbf"), names.end());
  const auto zipped = d.files();
  changeTheData();
  const auto t = upkeep::visszatolt(archive);
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " (" << t.indok << ")";
  const auto now = d.files();
  for (const char* table : {"atorzs.dbf", "befizet.dbf", "menu.dbf", "paramet.dbf"})
    EXPECT_TRUE(now.at(table) == zipped.at(table)) << table;
  EXPECT_FALSE(stagingLeft());

  fs::create_directories(d.base() + "masik");
  for (const char* f : {"paramet.dbf", "atorzs.dbf"}) fs::copy_file(d.data() + f, d.base() + "masik/" + f);
  const std::string other = ment() + "DorvanW_masik.zip";
  ASSERT_EQ(platform::sys::runProgram("sh", {"-c", "cd '" + d.base() + "' && zip -q -r '" + other + "' masik"}), 0);
  const auto before = d.files();
  const auto refused = upkeep::visszatolt(other);
  EXPECT_EQ(refused.eredmeny, upkeep::Toltes::Hibas);
  EXPECT_EQ(refused.szoveg.rfind("masik/", 0), 0u) << refused.szoveg;
  EXPECT_TRUE(d.files() == before);
}

// A write killed half way (a shared append, the undo's cut) can leave bytes past the records
// a table's header counts: the backup takes the table as its header has it, so that the
// restore, which takes only whole tables, takes it back.
TEST_F(Upkeep, ATableWithBytesPastItsRecordsIsBackedUpAsItsHeaderCountsAndRestores) {
  const auto saved = restorable();
  const std::string szlafej = saved.at("szlafej.dbf");
  ASSERT_EQ(szlafej.back(), '\x1a');
  // A record written past the count, its end byte and the count not yet.
  const std::size_t recordLen = static_cast<unsigned char>(szlafej[10]) | static_cast<unsigned char>(szlafej[11]) << 8;
  {
    std::ofstream out(d.data() + "szlafej.dbf", std::ios::binary | std::ios::trunc);
    out << szlafej.substr(0, szlafej.size() - 1) << std::string(recordLen, 'X');
  }
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1230");
  ASSERT_TRUE(r.ok) << r.error;
  changeTheData();
  const auto t = upkeep::visszatolt(r.archive);
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
  const auto now = d.files();
  for (const auto& [name, bytes] : saved) EXPECT_TRUE(now.at(name) == bytes) << name;
}

TEST_F(Upkeep, ABackupUnderATakenNameKeepsTheEarlierArchive) {
  // Two runs in one minute get one base name; the second takes the next free name.
  const auto first = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1245");
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.base, "DorvanW_20240101_1245");
  const std::string kept = readAll(first.archive);
  changeTheData();
  const auto second = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1245");
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(second.base, "DorvanW_20240101_1245_2") << "the name the user is asked to note";
  EXPECT_EQ(second.archive, ment() + "DorvanW_20240101_1245_2.ZIP");
  EXPECT_TRUE(readAll(first.archive) == kept) << "the earlier archive is not replaced";
  EXPECT_EQ(upkeep::mentesKeszit(ment(), "DorvanW_20240101_1245").base, "DorvanW_20240101_1245_3");
  // A file of the name in other letter case is that name too.
  std::ofstream(ment() + "dorvanw_20240101_1246.zip") << "régi";
  EXPECT_EQ(upkeep::mentesKeszit(ment(), "DorvanW_20240101_1246").base, "DorvanW_20240101_1246_2");
  EXPECT_EQ(readAll(ment() + "dorvanw_20240101_1246.zip"), "régi");
}

TEST_F(Upkeep, ArchivesOfOtherZipToolsRestore) {
  const auto saved = restorable();
  // Debian's zip, bare names as a user zips the folder.
  std::vector<std::string> args{"-q", "-j", ment() + "DorvanW_kezi.zip"};
  for (const auto& [name, bytes] : saved) args.push_back(d.data() + name);
  ASSERT_EQ(platform::sys::runProgram("zip", args), 0) << "the zip package is installed by scripts/setup.sh";
  // A Windows archiver: the data directory's folders below the drive root, "\" separated.
  std::string below = platform::path::relativeToDrive(d.data());
  while (!below.empty() && below.back() == '/') below.pop_back();
  std::replace(below.begin(), below.end(), '/', '\\');
  // The tables every backup holds, under upper-case names.
  std::vector<std::pair<std::string, std::string>> tables;
  for (const auto& table : dorvanw::datadict::everyVersionTables())
    tables.emplace_back(below + "\\" + platform::UPPER(table) + ".DBF", saved.at(table + ".dbf"));
  craftArchive(ment() + "windows.zip", tables);

  for (const char* archive : {"DorvanW_kezi.zip", "windows.zip"}) {
    SCOPED_TRACE(archive);
    changeTheData();
    d.param({{"TVZAR", Value(ymd(2099, 12, 31))}});
    const auto t = upkeep::visszatolt(ment() + archive);
    ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg;
    // Such archives cannot vouch for their indexes: the start after the restore builds them.
    kerno::NTXELL(false, false);
    const auto now = d.files();
    EXPECT_TRUE(now.at("paramet.dbf") == saved.at("paramet.dbf"));
    EXPECT_TRUE(now.at("atorzs.dbf") == saved.at("atorzs.dbf"));
    EXPECT_FALSE(stagingLeft());
  }
}

// A backup the system will not open for this user (no right to read it, a folder under its
// name) says nothing of its contents: told by its cause with the way to read it, never as a
// damaged backup to be replaced by another.
TEST_F(Upkeep, AnArchiveThatWillNotOpenIsToldByItsCauseNotAsDamaged) {
  const auto made = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1400");
  ASSERT_TRUE(made.ok) << made.error;
  ASSERT_EQ(::chmod(made.archive.c_str(), 0600), 0);
  std::filesystem::create_directory(ment() + "DorvanW_20240101_1500.ZIP");
  const auto before = d.files();
  // What the clerk is told of the restore of archive, as a line "<result>|<text>".
  auto toldOf = [](const std::string& archive) {
    const auto t = upkeep::visszatolt(archive);
    return std::to_string(static_cast<int>(t.eredmeny)) + "|" + upkeep::toltesHibaja(t);
  };
  // Another user than the archive's owner: a child with the rights of nobody.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const std::string told = toldOf(made.archive);
    (void)!::write(pipeEnds[1], told.data(), told.size());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string asNobody;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buf, sizeof buf)) > 0;) asNobody.append(buf, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string sikertelen = std::to_string(static_cast<int>(upkeep::Toltes::Sikertelen)) + "|";
  const struct {
    std::string told;
    std::vector<std::string> says;
  } cases[] = {
      {asNobody, {sikertelen + "A mentés nem olvasható: ", "nincs jogosultság", "olvasási jogát"}},
      {toldOf(ment() + "DorvanW_20240101_1500.ZIP"), {sikertelen + "A mentés nem olvasható: ", "mappa áll"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    for (const std::string& s : c.says) EXPECT_NE(c.told.find(s), std::string::npos) << s;
    for (const char* never : {"Hibás", "ép mentést", "sérült"}) EXPECT_EQ(c.told.find(never), std::string::npos) << never;
    EXPECT_NE(c.told.find(kDataStand), std::string::npos);
  }
  EXPECT_TRUE(d.files() == before);
  EXPECT_FALSE(stagingLeft());
}

TEST_F(Upkeep, RestoreRefusesArchivesNamingOtherPlacesAndLeavesTheData) {
  const std::string good = readAll(d.data() + "paramet.dbf");
  changeTheData();
  const auto before = d.files();
  for (const std::string bad : {"/etc/paramet.dbf", "C:\\adat\\paramet.dbf", "c:paramet.dbf", "..\\paramet.dbf",
                                "adat/../../paramet.dbf", "idegen\\paramet.dbf", "idegen/"}) {
    SCOPED_TRACE(bad);
    craftArchive(ment() + "rossz.zip", {{"ATORZS.DBF", good}, {bad, good}});
    const auto t = upkeep::visszatolt(ment() + "rossz.zip");
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Hibas);
    EXPECT_EQ(t.szoveg, bad);
    expectToldForTheClerk(upkeep::toltesHibaja(t));
    EXPECT_TRUE(d.files() == before);
    EXPECT_FALSE(stagingLeft());
  }
  // A file that is no archive, and an archive whose data are damaged.
  std::ofstream(ment() + "szemet.zip") << "ez nem archívum";
  const auto notZip = upkeep::visszatolt(ment() + "szemet.zip");
  EXPECT_EQ(notZip.eredmeny, upkeep::Toltes::Hibas);
  expectToldForTheClerk(upkeep::toltesHibaja(notZip));
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1300");
  ASSERT_TRUE(r.ok);
  std::string bytes = readAll(r.archive);
  for (std::size_t i = 200; i < 260; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  std::ofstream(r.archive, std::ios::binary | std::ios::trunc) << bytes;
  d.person("00010", "Még Egy", "001");
  const auto changed = d.files();
  const auto damaged = upkeep::visszatolt(r.archive);
  EXPECT_NE(damaged.eredmeny, upkeep::Toltes::Kesz);
  expectToldForTheClerk(upkeep::toltesHibaja(damaged));
  EXPECT_TRUE(d.files() == changed);
  EXPECT_FALSE(stagingLeft());
}

// An entry the archive holds as a link (another archiver's, or a member's planted archive)
// is never made: the restore says it is a link in the archive, and that another backup is the
// remedy (no room on the disk mends it); the data stay.
TEST_F(Upkeep, RestoreRefusesALinkEntryTellingItAsOne) {
  const auto made = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1600");
  ASSERT_TRUE(made.ok) << made.error;
  const std::string archive = made.archive;
  const auto before = d.files();
  {
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), 0, &err);
    ASSERT_NE(za, nullptr);
    const zip_int64_t at = zip_name_locate(za, "ATORZS.DBF", ZIP_FL_NOCASE | ZIP_FL_NODIR);
    ASSERT_GE(at, 0);
    ASSERT_EQ(zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(at), 0, ZIP_OPSYS_UNIX,
                                               static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
              0);
    ASSERT_EQ(zip_close(za), 0);
  }
  const auto t = upkeep::visszatolt(archive);
  EXPECT_NE(t.eredmeny, upkeep::Toltes::Kesz);
  const std::string told = t.szoveg.find(';') != std::string::npos ? t.szoveg : upkeep::toltesHibaja(t);
  EXPECT_NE(told.find("hivatkozás (link) áll: atorzs.dbf"), std::string::npos) << told;
  EXPECT_NE(told.find("Teendő: válasszon egy másik, ép mentést"), std::string::npos) << told;
  EXPECT_EQ(told.find("szabad hely"), std::string::npos) << told;
  EXPECT_EQ(told.find("Nem biztonságos"), std::string::npos) << told;
  EXPECT_TRUE(d.files() == before);
  EXPECT_FALSE(stagingLeft());
}

TEST_F(Upkeep, RestoreRefusesATableHeldByAnotherWorkstation) {
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1400");
  ASSERT_TRUE(r.ok) << r.error;
  changeTheData();
  const auto before = d.files();
  upkeep::ToltesEredmeny t;
  {
    apptest::OtherWorkstation other([] { kerno::NYIT(Value(0), "atorzs"); });  // an ordinary shared open
    ASSERT_TRUE(other.ready());
    t = upkeep::visszatolt(r.archive);
  }
  EXPECT_EQ(t.eredmeny, upkeep::Toltes::Foglalt);
  // The clerk learns which table, who has it open, that nothing changed and what to do.
  const std::string told = upkeep::toltesHibaja(t);
  expectToldForTheClerk(told);
  // The holder by its register record where the register names it (a test run before this
  // one may have left its folders without a register: then in general words).
  EXPECT_TRUE(told.rfind("ATORZS.DBF: a fájl foglalt, a(z) ", 0) == 0 ||
              told.rfind("ATORZS.DBF: a fájl foglalt, egy másik munkahely használja.", 0) == 0)
      << told;
  EXPECT_NE(told.find(";A feladat nem indult el, az adatokon nem változott semmi.;Teendő: amint ott befejezik"),
            std::string::npos)
      << told;
  EXPECT_TRUE(d.files() == before);
  EXPECT_FALSE(stagingLeft());
}

// A table another workstation writes while the backup copies: the backup polls with the wait
// box (never a blind pause), and once the wait is over refuses naming the table and its
// holder, that no backup was made and what to do. The pauses are counted, not slept.
TEST_F(Upkeep, ABackupWaitsForAWriterWithTheWaitBoxAndRefusesNamingItsHolder) {
  long waited = 0;
  int pauses = 0;
  const auto previous = vexa2::setWaitHook([&](int hundredths) {
    waited += hundredths;
    ++pauses;
  });
  dorvanw::shell::ScopeExit back([&] { vexa2::setWaitHook(previous); });
  upkeep::MentesEredmeny r;
  {
    apptest::OtherWorkstation other([] {
      kerno::NYIT(Value(0), "atorzs");
      kerno::REC_LOCK();  // a record held for its write
    });
    ASSERT_TRUE(other.ready());
    boxes.shown().clear();
    r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1900");
  }
  EXPECT_FALSE(r.ok);
  EXPECT_GE(waited, upkeep::kMentesVaras / 10) << "the wait lasts as long as it is meant to";
  EXPECT_GE(pauses, 100) << "it polls";
  const auto waitBox = std::find_if(boxes.shown().begin(), boxes.shown().end(), [](const kerno::MessageBoxRequest& b) {
    return b.title == "Várakozás egy másik munkaállomásra";
  });
  ASSERT_NE(waitBox, boxes.shown().end()) << ::testing::PrintToString(boxes.texts());
  EXPECT_NE(waitBox->text.find("ATORZS.DBF"), std::string::npos) << waitBox->text;
  expectToldForTheClerk(r.error);
  EXPECT_TRUE(r.error.rfind("ATORZS.DBF: a fájl foglalt, a(z) ", 0) == 0 ||
              r.error.rfind("ATORZS.DBF: a fájl foglalt, egy másik munkahely használja.", 0) == 0)
      << r.error;
  EXPECT_NE(r.error.find(";A mentés nem készült el, az adatokon nem változott semmi.;Teendő: amint ott befejezik"), std::string::npos)
      << r.error;
  EXPECT_NE(r.error.find("indítsa újra a mentést"), std::string::npos) << r.error;
  EXPECT_FALSE(stagingLeft());
}

// A table's mark of changes in flight that cannot be read is no mark missing: the backup
// says so, naming the mark, and makes no archive (whether the table's indexes agree with it
// is not known).
TEST_F(Upkeep, ABackupRefusesATableWhoseMarkOfChangesInFlightCannotBeRead) {
  static std::string mark;
  mark = platform::db::inFlightPath(d.data() + "atorzs.dbf");
  ASSERT_TRUE(platform::sys::writeFile(mark, std::string(1, '\0')));  // standing, clear
  platform::sys::readFaultHook = [](const std::string& path) {
    return path == mark ? platform::sys::InjectedFault{platform::sys::FaultAnswer::Error, EIO}
                        : platform::sys::InjectedFault{};
  };
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1920");
  platform::sys::readFaultHook = nullptr;
  EXPECT_FALSE(r.ok);
  expectToldForTheClerk(r.error);
  EXPECT_EQ(r.error.rfind("A tábla folyamatban lévő írásainak jelzése nem olvasható: ", 0), 0u) << r.error;
  EXPECT_NE(r.error.find(platform::path::fileName(mark)), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("A mentés nem készült el"), std::string::npos) << r.error;
  EXPECT_TRUE(fs::is_empty(ment())) << "no archive";
  EXPECT_FALSE(stagingLeft());
}

// A billing task open on another workstation: the backup waits for its end polling with the
// wait box too, and refuses once the wait is over.
TEST_F(Upkeep, ABackupWaitsForABillingTaskElsewhereWithTheWaitBox) {
  long waited = 0;
  const auto previous = vexa2::setWaitHook([&](int hundredths) { waited += hundredths; });
  dorvanw::shell::ScopeExit back([&] { vexa2::setWaitHook(previous); });
  upkeep::MentesEredmeny r;
  {
    apptest::OtherWorkstation other([] {
      static dorvanw::journal::JournalUnit unit;  // open while that process lives
      unit.begin("befizet");
    });
    ASSERT_TRUE(other.ready());
    boxes.shown().clear();
    r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1910");
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Egy másik munkahelyen számlázási művelet fut, a mentés most nem készíthető");
  EXPECT_GE(waited, upkeep::kMentesVaras / 10);
  EXPECT_TRUE(std::any_of(boxes.shown().begin(), boxes.shown().end(), [](const kerno::MessageBoxRequest& b) {
    return b.title == "Várakozás egy másik munkaállomásra" && b.text.find("számlázási művelet fut") != std::string::npos;
  })) << ::testing::PrintToString(boxes.texts());
}

// Entries of hostile or damaged archives: nothing is extracted into the data, the archive is
// refused naming the entry and the reason.
TEST_F(Upkeep, RestoreRefusesContentThatIsNoTableOfTheProgram) {
  d.reminderTexts("Nyitó bekezdés", "Záró bekezdés", "Aláíró", "vezető");  // szov's memos
  const auto good = restorable();
  changeTheData();
  const auto before = d.files();
  std::string random(20000, '\0');
  std::uint32_t x = 12345;
  for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  auto table = [&](const std::vector<db::FieldSpec>& fields) {
    const std::string file = d.base() + "idegen.dbf";
    db::DbfFile::create(file, fields);
    return readAll(file);
  };
  const std::string szlafej = good.at("szlafej.dbf");
  // A table whose field `n` (from 0) carries another name.
  auto renamed = [](std::string bytes, int n, const std::string& name) {
    bytes.replace(32 + 32 * static_cast<std::size_t>(n), 11, name + std::string(11 - name.size(), '\0'));
    return bytes;
  };
  std::string farMemo = good.at("szov.dbt");
  farMemo.replace(0, 4, "\xF0\xFF\xFF\xFF");  // the next free block some 2 TB on
  // Cut one byte into its last block: the last memo's end mark is gone with the rest.
  std::string cutMemo = good.at("szov.dbt");
  const auto nextFree = static_cast<std::size_t>(static_cast<unsigned char>(cutMemo[0]) |
                                                 static_cast<unsigned char>(cutMemo[1]) << 8);
  ASSERT_GE(nextFree, 2u);
  cutMemo.resize((nextFree - 1) * db::kDbtBlock + 1);
  std::string foreign = good.at("atorzs.dbf");
  foreign[29] = static_cast<char>(0xC8);  // written in code page 1250
  struct Case {
    std::string entry, bytes;
    bool alone = false;  // the archive holds nothing else
  };
  const Case cases[] = {
      {"szlafej.dbf", std::string(64 << 20, '\0')},                  // a zip bomb of zero bytes
      {"szlafej.dbf", random},                                        // random bytes
      {"szlafej.dbf", szlafej.substr(0, szlafej.size() - 100)},       // cut short
      {"szlafej.dbf", szlafej + std::string(4096, '\0')},             // longer than its records
      {"atorzs.dbf", table({{"IDEGEN", 'C', 10, 0}})},               // a field the table has not
      {"paramet.dbf", table({{"TILT", 'C', 1, 0}})},                 // a field of another type
      {"atorzs1.ntx", random.substr(0, 4096)},                        // a damaged index
      {"szov.dbt", std::string(512, '\0')},                           // memos that are not there
      {"olvass.txt", "nem a program fájlja"},                         // a name no backup holds
      {"terheles.jnl", "rm\t-rf\n"},                                  // no journal of the program
      {"atorzs1.ntx", good.at("atorzs1.ntx"), true},                  // an index without its table
      {"jelszo.dbf", renamed(good.at("jelszo.dbf"), 2, "NEV")},       // two fields of one name
      {"atorzs1.ntx", good.at("atorzs2.ntx")},                        // keys of another expression
      {"szov.dbt", farMemo},                                          // next free block far beyond the end
      {"szov.dbt", cutMemo},                                          // cut inside its last block
      {"atorzs1.ntx", std::string(10, '\0')},                        // an index cut inside its header
      {"szlafej.dbf", szlafej.substr(0, 20)},                          // a table cut inside its header
      {"atorzs.dbf", foreign},                                         // texts in another code page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry + " " + std::to_string(c.bytes.size()));
    std::vector<std::pair<std::string, std::string>> entries;
    if (!c.alone)
      for (const auto& [name, bytes] : good)
        if (name != c.entry) entries.emplace_back(name, bytes);
    entries.emplace_back(c.entry, c.bytes);
    craftArchive(ment() + "rossz.zip", entries);
    const auto t = upkeep::visszatolt(ment() + "rossz.zip");
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Hibas);
    EXPECT_EQ(t.szoveg, c.entry);
    EXPECT_FALSE(t.indok.empty());
    expectToldForTheClerk(upkeep::toltesHibaja(t));
    // The entry is named as the archive holds it, never under the folder it was checked in.
    EXPECT_EQ(upkeep::toltesHibaja(t).find(".visszatoltes-"), std::string::npos) << upkeep::toltesHibaja(t);
    EXPECT_TRUE(d.files() == before);
    EXPECT_FALSE(stagingLeft());
  }
}

// A staged file the disk will not give back at a check (a table, a memo file, an index, the
// journal) says nothing of the archive: told as the failed read of that entry, with the data
// as they were and a try again once the disk answers, never as a damaged backup.
TEST_F(Upkeep, AFailedReadOfAnExtractedFileIsToldAsAReadNotAsADamagedBackup) {
  d.reminderTexts("Nyitó bekezdés", "Záró bekezdés", "Aláíró", "vezető");  // szov's memos
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [name, bytes] : restorable()) entries.emplace_back(name, bytes);
  entries.emplace_back("terheles.jnl", "");
  craftArchive(ment() + "olvasas.zip", entries);
  changeTheData();
  const auto before = d.files();
  for (const char* entry : {"szlafej.dbf", "szov.dbt", "atorzs1.ntx", "terheles.jnl"}) {
    SCOPED_TRACE(entry);
    setFiles(d.data(), before);
    upkeep::ToltesEredmeny t;
    {
      testfault::ReadFault fault(std::string("/") + entry);
      t = upkeep::visszatolt(ment() + "olvasas.zip");
      EXPECT_GT(testfault::ReadFault::seen(), 0);
    }
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Sikertelen);
    const std::string told = upkeep::toltesHibaja(t);
    EXPECT_NE(told.find(std::string(": ") + entry + ": " + platform::sys::failureCauseOfErrno(EIO) + ".;" + kDataStand +
                        ";Teendő: "),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("indítsa újra a visszatöltést."), std::string::npos) << told;
    for (const char* damage : {"Hibás mentés", "másik", ".visszatoltes"})
      EXPECT_EQ(told.find(damage), std::string::npos) << told;
    expectToldForTheClerk(told);
    EXPECT_TRUE(d.files() == before);
    EXPECT_FALSE(stagingLeft());
  }
  const auto t = upkeep::visszatolt(ment() + "olvasas.zip");
  EXPECT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << upkeep::toltesHibaja(t);
}

// A table of an older version (fields added since missing) comes back for the start to
// bring up to date; names the backup takes that are no file of the program stay in the
// archive. (A field narrower than the dictionary's is no layout any version had: refused.)
TEST_F(Upkeep, RestoreTakesOlderTablesAndLeavesForeignFilesInTheArchive) {
  auto good = restorable();
  std::vector<db::FieldSpec> older;
  const auto paramet = db::DbfFile::open(d.data() + "paramet.dbf");
  for (const auto& f : paramet->fields())
    if (f.name != "V19" && f.name != "V20") older.push_back({f.name, f.type, f.len, f.dec});
  db::DbfFile::create(d.base() + "paramet.dbf", older);
  good["paramet.dbf"] = readAll(d.base() + "paramet.dbf");
  // Its catalogue built an index on another key than today's: the index is its
  // catalogue's, which comes back with it, and the start brings both up to date.
  const std::string row = "ATORZS  ATORZS1 ";
  const std::size_t at = good.at("ntx.dbf").find(row + "NEV ");
  ASSERT_NE(at, std::string::npos);
  good["ntx.dbf"].replace(at + row.size(), 8, "IKOD+NEV");
  good["atorzs1.ntx"] = good.at("atorzs2.ntx");
  std::vector<std::pair<std::string, std::string>> entries(good.begin(), good.end());
  for (int i = 0; i < 300; ++i) entries.emplace_back("idegen" + std::to_string(i) + ".dbf", std::string(1000, 'x'));
  craftArchive(ment() + "regi.zip", entries);
  changeTheData();
  const auto t = upkeep::visszatolt(ment() + "regi.zip");
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
  // An archive without the backup's record cannot vouch for its indexes: the start builds
  // them, on the keys of the catalogue that came back.
  EXPECT_FALSE(fs::exists(d.data() + "atorzs1.ntx"));
  kerno::NTXELL(false, false);
  const auto now = d.files();
  EXPECT_TRUE(now.at("paramet.dbf") == good.at("paramet.dbf"));
  EXPECT_EQ(platform::ALLTRIM(db::NtxFile::open(d.data() + "atorzs1.ntx")->info().keyText), "IKOD+NEV");
  for (const auto& [name, bytes] : now) EXPECT_NE(name.rfind("idegen", 0), 0u) << name;
}

// The restore the start offers for one table takes only an archive that brings that table
// back: one that leaves it out (the event log, which no restore takes) or has none of it (an
// older version's) is refused, naming the table, with the data as they were.
TEST_F(Upkeep, ARestoreForOneTableRefusesAnArchiveThatDoesNotBringItBack) {
  const auto good = restorable();
  const auto made = upkeep::mentesKeszit(ment(), "DorvanW_20260601_1200");
  ASSERT_TRUE(made.ok) << made.error;
  std::vector<std::pair<std::string, std::string>> older;
  for (const auto& [name, bytes] : good)
    if (name.rfind("kiszall", 0) != 0) older.emplace_back(name, bytes);  // the table and its indexes
  craftArchive(ment() + "regi.zip", older);
  changeTheData();
  const auto before = d.files();
  struct Case {
    std::string archive, table;
  };
  for (const Case& c : {Case{made.archive, "esemeny"}, Case{ment() + "regi.zip", "kiszall"}}) {
    SCOPED_TRACE(c.table);
    const auto t = upkeep::visszatolt(c.archive, {}, c.table);
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Hibas);
    EXPECT_EQ(t.szoveg, platform::UPPER(c.table) + ".DBF");
    expectToldForTheClerk(upkeep::toltesHibaja(t));
    EXPECT_NE(upkeep::toltesHibaja(t).find("olyan mentést, amely tartalmazza"), std::string::npos) << upkeep::toltesHibaja(t);
    EXPECT_TRUE(d.files() == before);
    EXPECT_FALSE(stagingLeft());
  }
  EXPECT_EQ(upkeep::visszatolt(ment() + "regi.zip", {}, "atorzs").eredmeny, upkeep::Toltes::Kesz);
}

// Such names cost the restore a few matches each, not a match against every other: 20,000
// of them took a minute when each was matched against all (400 million matches, against
// some 80,000 now). (DORVAN_FOREIGN_ENTRIES gives another count.)
TEST_F(Upkeep, ManyForeignEntriesCostTheRestoreAFewMatchesEach) {
  const auto good = restorable();
  std::vector<std::pair<std::string, std::string>> entries(good.begin(), good.end());
  const char* wanted = std::getenv("DORVAN_FOREIGN_ENTRIES");
  const int count = wanted ? std::atoi(wanted) : 20000;
  for (int i = 0; i < count; ++i) entries.emplace_back("idegen" + std::to_string(i) + ".dbf", "x");
  craftArchive(ment() + "sok.zip", entries);
  changeTheData();
  const auto before = platform::path::nameMatches();
  const auto t = upkeep::visszatolt(ment() + "sok.zip");
  const auto matches = platform::path::nameMatches() - before;
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
  EXPECT_TRUE(d.files().at("atorzs.dbf") == good.at("atorzs.dbf"));
  EXPECT_LE(matches, 10 * entries.size()) << "name matches for " << entries.size() << " entries";
}

// Another workstation appends orders all the while: every table of every backup is taken
// with its indexes at one moment, so each index holds one key per record of its table.
TEST_F(Upkeep, BackupTakesEachTableWithItsIndexesWhileAnotherWorkstationWrites) {
  int n = 0;
  apptest::BusyWorkstation other(
      [&] {
        ++n;
        d.billingLine("00001", ymd(2024, 1, 1 + n % 28), " ", n);
      },
      5);
  ASSERT_TRUE(other.ready());
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_17" + std::to_string(10 + run));
    ASSERT_TRUE(r.ok) << r.error;
    const std::string into = d.base() + "ki" + std::to_string(run) + "/";
    fs::create_directories(into);
    platform::sys::UNZIP unzip;
    unzip.archivename = r.archive;
    unzip.extractto = into;
    ASSERT_TRUE(unzip.dounzip()) << unzip.lastError();
    const std::uint32_t records = db::DbfFile::open(into + "inka.dbf")->readCount();
    // A backup that meets the table marked by the writer's change in flight leaves its
    // indexes out (the start after a restore builds them); those it takes are whole.
    for (const char* index : {"inka1.ntx", "inka2.ntx", "inka3.ntx"})
      if (std::filesystem::exists(into + index)) { EXPECT_EQ(db::NtxFile::verify(into + index, records), records) << index; }
  }
}

// A billing unit broken off by a process that died: its journal goes into the backup and
// comes back with the restore, so the next billing task undoes it over the restored tables.
TEST_F(Upkeep, TheJournalOfABrokenOffUnitGoesWithTheBackup) {
  const double was = d.rows("paramet").at(0).at("CUTSZLA").numOr(0);
  {
    apptest::OtherWorkstation broken([] {
      kerno::NYIT(Value(0), "paramet");
      dorvanw::journal::JournalUnit unit;
      unit.begin("teszt");
      unit.changeRecord([] { db::fieldPutByName("CUTSZLA", Value(777)); });
      // Its process ends before the unit is done: the unit goes with its file unlocked.
    });
  }
  ASSERT_EQ(d.rows("paramet").at(0).at("CUTSZLA").numOr(0), 777);
  const std::string journal = readAll(d.data() + "terheles.jnl");
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1800");
  ASSERT_TRUE(r.ok) << r.error;
  // Later the unit is undone here and the journal emptied; the restore brings both back.
  ASSERT_TRUE(dorvanw::journal::undoBrokenUnits());
  ASSERT_EQ(d.rows("paramet").at(0).at("CUTSZLA").numOr(0), was);
  const auto t = upkeep::visszatolt(r.archive);
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
  EXPECT_EQ(readAll(d.data() + "terheles.jnl"), journal);
  EXPECT_EQ(d.rows("paramet").at(0).at("CUTSZLA").numOr(0), 777);
  EXPECT_TRUE(dorvanw::journal::undoBrokenUnits());
  EXPECT_EQ(d.rows("paramet").at(0).at("CUTSZLA").numOr(0), was);

  // An archive without a journal takes the journal of the data it replaces away.
  std::ofstream(d.data() + "terheles.jnl") << "UNIT\tteszt\n";
  std::vector<std::pair<std::string, std::string>> tables;
  for (const auto& table : dorvanw::datadict::everyVersionTables())
    tables.emplace_back(platform::UPPER(table) + ".DBF", readAll(d.data() + table + ".dbf"));
  craftArchive(ment() + "naplo_nelkul.zip", tables);
  ASSERT_EQ(upkeep::visszatolt(ment() + "naplo_nelkul.zip").eredmeny, upkeep::Toltes::Kesz);
  EXPECT_FALSE(fs::exists(d.data() + "terheles.jnl"));
}

TEST_F(Upkeep, AFailedBackupKeepsTheOlderArchiveOfTheSameName) {
  std::ofstream(ment() + "dorvanw_20240101_1500.zip") << "a régebbi mentés";
  std::ofstream(d.data() + "zzz.dbf") << "eltűnik";
  // The copies the archive is made of (in the scratch folder) go while it is being written.
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1500", [&](int msg, const Value&, const std::string&) {
    if (msg == platform::sys::zipmsg::Compressing)
      for (const auto& e : fs::directory_iterator(platform::sys::scratchDirectory()))
        if (e.path().filename().string().rfind(".mentes", 0) == 0) fs::remove_all(e.path());
    return Value();
  });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(readAll(ment() + "dorvanw_20240101_1500.zip"), "a régebbi mentés");
  int files = 0;
  for (const auto& e : fs::directory_iterator(ment())) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary archive is left";
  // A missing drive: nothing to write to.
  EXPECT_FALSE(upkeep::mentesKeszit(d.base() + "nincs/", "DorvanW_20240101_1501").ok);
}

// A table the disk will not give back while the backup copies it (its header, or its
// records) is told as that failed read, naming the table with its cause: no archive is made,
// nothing of the data changed, and the backup goes once the disk answers.
TEST_F(Upkeep, ABackupWhoseTableTheDiskWillNotReadSaysSoAndMakesNoArchive) {
  // (The backup's hold of the billing tasks makes the journal where there is none.)
  const auto tables = [&] {
    auto files = d.files();
    files.erase("terheles.jnl");
    return files;
  };
  const auto before = tables();
  for (const int after : {0, 1}) {
    SCOPED_TRACE(after == 0 ? "its header" : "its records");
    upkeep::MentesEredmeny r;
    {
      testfault::ReadFault fault(d.data() + "szlafej.dbf", EIO, platform::sys::FaultAnswer::Error, after);
      r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1510");
      EXPECT_GT(testfault::ReadFault::seen(), after);
    }
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("szlafej.dbf: " + platform::sys::failureCauseOfErrno(EIO) + ".;A mentés nem készült el"),
              std::string::npos)
        << r.error;
    expectToldForTheClerk(r.error);
    EXPECT_TRUE(fs::is_empty(ment())) << "no archive, nor a part of one";
    EXPECT_TRUE(tables() == before);
  }
  EXPECT_TRUE(upkeep::mentesKeszit(ment(), "DorvanW_20240101_1510").ok);
}

TEST(UpkeepMenu, TheProgramRegistersEveryUpkeepEntryOfTheMenu) {
  dorvanw::shell::registerProgramProcedures();
  for (const char* name : {"E_INDHIV", "E_MENTHIV", "E_TOLTHIV", "UJRAINDHIV", "UJRAIND", "ATADELSZ", "ATVETEL"})
    EXPECT_TRUE(platform::isRegistered(name)) << name;
}

TEST_F(Upkeep, UnitListsOfferRemovableDrivesAndTheBackupDirectoryOnce) {
  const std::vector<vexa2::DriveInfo> drives{{"A:", 2}, {"C:", 3}, {"D:", 5}, {"E:", 2}, {"F:", 4}, {"R:", 6}};
  const Value items = upkeep::mentesiEgysegek(drives);
  ASSERT_EQ(items.items().size(), 2u);
  EXPECT_EQ(items.items()[0].items()[0].textOr(), "Belső mentés");
  EXPECT_EQ(items.items()[1].items()[0].textOr(), "E: (Cserélhető lemez)");
  EXPECT_EQ(items.items()[1].items()[1].numOr(), 2);
  EXPECT_TRUE(upkeep::mentesiEgysegek({{"E:", 2}}).items().size() == 1u);
  EXPECT_EQ(upkeep::mentesNev(ymd(2007, 3, 2), "09:05:41"), "DorvanW_20070302_0905");
}

TEST_F(Upkeep, BackupAndRestoreTasksFromTheMenu) {
  upkeep::registerUpkeepProcedures();
  auto steps = apptest::Steps::make();
  steps->add([&] {
    auto found = gui::harness::findWindows([](const gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("ment"); });
    ASSERT_FALSE(found.empty());
    auto dlg = std::dynamic_pointer_cast<upkeep::MENT>(found.front());
    EXPECT_EQ(dlg->lstegys->GetData().textOr(), "Belső mentés");
    // The free bytes of the backup directory's disk, also while the directory is not made.
    const auto free = platform::sys::freeSpace(ment());
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(dlg->kiiro->GetData().numOr(0), 0);
    EXPECT_NEAR(dlg->kiiro->GetData().numOr(0), static_cast<double>(*free), 256.0 * 1024 * 1024);
    platform::setPub("pub_mentut", Value(ment() + "meg_nincs/"));
    dlg->kiiro->SetData(Value(0));
    dlg->vizsgal();
    EXPECT_NEAR(dlg->kiiro->GetData().numOr(0), static_cast<double>(*free), 256.0 * 1024 * 1024);
    platform::setPub("pub_mentut", Value(ment()));
    boxes.answer(1);  // "Mentés ... útvonalra indulhat?" Yes
    dlg->indit();
  });
  steps->start();
  EXPECT_EQ(platform::evalText("e_menthiv()").numOr(-1), 0);
  steps->release();
  ASSERT_FALSE(boxes.texts().empty());
  const std::string done = boxes.texts().back();
  const std::string expected = "Jegyezze fel a mentés nevét: DorvanW_" + platform::DTOS(platform::DATE()) + "_";
  EXPECT_EQ(done.substr(0, expected.size()), expected);
  EXPECT_EQ(done.substr(done.size() - 4), ".ZIP");
  EXPECT_EQ(events().back(), "|Sikeres mentés");
  // An older version's archive, named in lower case, comes after the newer one.
  std::ofstream(ment() + "dorvanw_20000101_0000.zip") << "régi";
  const Value list = upkeep::mentesLista(ment().substr(0, ment().size() - 1));
  ASSERT_EQ(list.items().size(), 2u);
  const std::string archive = list.items()[0].items()[0].textOr();
  EXPECT_EQ("Jegyezze fel a mentés nevét: " + archive, done) << "the file is named as the user noted it";
  EXPECT_EQ(list.items()[1].items()[0].textOr(), "dorvanw_20000101_0000.zip");

  // The restore puts the archive back and ends the program.
  changeTheData();
  const auto saved = d.files();
  const auto texts = restoreFromTheMenu(ment() + archive);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Visszatöltés kész: " + ment() + archive), texts.end());
  EXPECT_EQ(events().back(), "|Sikeres visszatöltés");
  EXPECT_NE(d.files().at("atorzs.dbf"), saved.at("atorzs.dbf"));
}

// A restore whose files all went in but whose event line the disk refused: the clerk reads
// why, that the files are in and the next start writes the line, then that the restore is
// done and the program ends, as after every restore; no line says it failed, and the next
// start leaves the line there once.
TEST_F(Upkeep, ARestoreFromTheMenuWhoseEventLineIsRefusedIsDoneAndTheNextStartWritesTheLine) {
  upkeep::registerUpkeepProcedures();
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1200");
  ASSERT_TRUE(r.ok) << r.error;
  changeTheData();
  const auto logged = events();
  std::vector<std::string> texts;
  {
    testfault::WriteFault refused({1, EIO, false, WriteOp::Write, "esemeny.dbf"}, d.data());
    texts = restoreFromTheMenu(r.archive);
  }
  const auto done = std::find(texts.begin(), texts.end(), "Visszatöltés kész: " + r.archive);
  ASSERT_NE(done, texts.end()) << (texts.empty() ? std::string() : texts.back());
  ASSERT_GE(done - texts.begin(), 1);
  const std::string& told = *(done - 1);
  EXPECT_EQ(told.rfind("Az eseménynapló bejegyzése nem írható: " + d.data() + "esemeny.dbf", 0), 0u) << told;
  EXPECT_NE(told.find("A fájlok mind a helyükre kerültek"), std::string::npos) << told;
  EXPECT_EQ(std::vector<std::string>(done + 1, texts.end()),
            std::vector<std::string>{"A Program automatikusan kilép! újra kell indítani! "});
  EXPECT_EQ(events(), logged) << "no line of a failed restore";
  const auto start = upkeep::felbeszakadtMunkak();
  EXPECT_EQ(start.uzenetek,
            std::vector<std::string>{"A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került."});
  auto once = logged;
  once.push_back("|Sikeres visszatöltés");
  EXPECT_EQ(events(), once);
}

TEST_F(Upkeep, EntriesRefusedByTheLockLeaveMenuAndLogAlone) {
  upkeep::registerUpkeepProcedures();
  platform::setPub("kilephet", Value(true));
  const auto logged = events();
  {
    platform::setClock(PinnedDay::day(), 10 * 3600 + 42 * 60);
    const std::string since = platform::TIME().substr(0, 5);  // 11:42 on the day the clocks go forward
    apptest::OtherWorkstation other([] {
      platform::db::setHolderTask("Újraindexelés");
      upkeep::VEDO();
    });
    ASSERT_TRUE(other.ready());
    // The refusal names the workstation that holds the lock (another process on this machine).
    const std::string who = "A(z) " + platform::sys::win::GetComputerNameA() + " munkaállomás ";
    const std::string rest = ". folyamata (" + platform::sys::win::GetUserNameA() +
                             ", Újraindexelés, " + since + " óta) védett feladaton dolgozik!\r\rPróbálja meg kicsit később!";
    for (const char* entry : {"e_indhiv(.t.)", "e_menthiv()", "e_tolthiv(.t.)", "atadelsz()", "atvetel()"}) {
      SCOPED_TRACE(entry);
      boxes.shown().clear();
      EXPECT_TRUE(platform::evalText(entry).isNil());
      ASSERT_EQ(boxes.texts().size(), 1u);
      const std::string text = boxes.texts()[0];
      EXPECT_EQ(text.rfind(who, 0), 0u) << text;
      const std::size_t pid = text.find(". folyamata (");
      ASSERT_NE(pid, std::string::npos) << text;
      EXPECT_EQ(text.substr(pid), rest);
      EXPECT_GT(std::stol(text.substr(who.size(), pid - who.size())), 0) << text;
      EXPECT_TRUE(platform::pub<bool>("kilephet"));
      EXPECT_TRUE(db::Workspace::current().usedAreas().empty()) << "the lock table is closed again";
    }
  }
  PinnedDay::restore();
  EXPECT_EQ(events(), logged);
  // Free again: the restore asks its question, and No gives the lock back at once.
  EXPECT_TRUE(upkeep::E_TOLTHIV().isNil());
  EXPECT_EQ(boxes.texts().back(), "Visszatöltés elött gyözödjönmeg, hogy csak Ön egyedül használja a rendszert!!");
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
}

TEST_F(Upkeep, LinkedGulardBackupKeepsFoldersAndRestoresTheDataDirectory) {
  const std::string gulard = d.base() + "gulard/";
  fs::create_directories(gulard);
  for (const char* f : {"menu.dbf", "igenylo.dbf", "telep.dbf", "menu1.ntx", "igenylo1.ntx"})
    fs::copy_file(d.data() + f, gulard + f);
  platform::setPub("pub_csakez", Value(false));
  platform::setPub("pub_direct", Value(true));
  platform::setPub("pub_gulardut", Value(gulard));
  const auto saved = restorable();
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1600");
  ASSERT_TRUE(r.ok) << r.error;
  const auto names = *platform::sys::archiveEntryNames(r.archive);
  const auto stored = [](const std::string& dir) { return platform::path::withSlash(platform::path::relativeToDrive(dir)); };
  EXPECT_NE(std::find(names.begin(), names.end(), stored(d.data()) + "paramet.dbf"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), stored(gulard) + "telep.dbf"), names.end());
  changeTheData();
  const auto t = upkeep::visszatolt(r.archive);
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg;
  const auto now = d.files();
  for (const auto& [name, bytes] : saved) EXPECT_TRUE(now.at(name) == bytes) << name;
  for (const auto& file : t.csere) EXPECT_EQ(file.rfind(d.data(), 0), 0u) << file << ": GULARD's tables stay";
}

// One setting decides GULARD's shared tables: the link the archive's company data bring,
// which is in force after the restore. A backup without the link, restored over a linked
// installation, brings back its own menus, groups and sites (which its persons and orders
// name) with its company data; a linked one leaves the destination's as they are.
TEST_F(Upkeep, ARestoreTakesGulardsTablesAsTheArchivesLinkDecides) {
  const std::string gulard = d.base() + "gulard/";
  fs::create_directories(gulard);
  for (const char* f : {"menu.dbf", "igenylo.dbf", "telep.dbf", "menu1.ntx", "igenylo1.ntx"})
    fs::copy_file(d.data() + f, gulard + f, fs::copy_options::overwrite_existing);
  for (const bool archiveLinked : {false, true}) {
    SCOPED_TRACE(archiveLinked ? "a linked backup over unlinked data" : "an unlinked backup over linked data");
    linkGulard(archiveLinked ? gulard : std::string());
    const auto saved = d.files();
    const auto made = upkeep::mentesKeszit(ment(), archiveLinked ? "DorvanW_20240103_1200" : "DorvanW_20240103_1100");
    ASSERT_TRUE(made.ok) << made.error;
    changeTheData();  // a menu added
    linkGulard(archiveLinked ? std::string() : gulard);
    const auto before = d.files();
    const auto t = upkeep::visszatolt(made.archive);
    ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
    EXPECT_EQ(t.gulardUtana, archiveLinked);
    const auto now = d.files();
    EXPECT_TRUE(now.at("cnev.dbf") == saved.at("cnev.dbf")) << "the archive's company data, and link";
    for (const char* f : {"menu.dbf", "igenylo.dbf", "telep.dbf"}) {
      if (archiveLinked) EXPECT_TRUE(now.at(f) == before.at(f)) << f << ": GULARD's, left as it was";
      else EXPECT_TRUE(now.at(f) == saved.at(f)) << f << ": the program's own, as backed up";
    }
    EXPECT_EQ(d.rows("menu").size(), archiveLinked ? 2u : 1u);
  }
  linkGulard("");
}

// A linked installation's backup names its folders in full below the drive's root: into a
// data directory of another path it is refused, saying why and where it comes back.
TEST_F(Upkeep, ALinkedBackupRestoredElsewhereIsRefusedSayingItNeedsItsOwnPath) {
  const std::string gulard = d.base() + "gulard/";
  fs::create_directories(gulard);
  for (const char* f : {"menu.dbf", "igenylo.dbf", "telep.dbf"}) fs::copy_file(d.data() + f, gulard + f);
  linkGulard(gulard);
  const auto made = upkeep::mentesKeszit(ment(), "DorvanW_20240104_1200");
  ASSERT_TRUE(made.ok) << made.error;
  // The same files stored under another folder, as a backup made on another machine.
  std::vector<std::pair<std::string, std::string>> entries;
  const std::string stored = platform::path::withSlash(platform::path::relativeToDrive(d.data()));
  const auto names = *platform::sys::archiveEntryNames(made.archive);
  for (const auto& name : names) {
    if (name.back() == '/' || name.rfind(stored, 0) != 0) continue;
    entries.emplace_back("masik/gep/adat/" + name.substr(stored.size()), readAll(d.data() + name.substr(stored.size())));
  }
  craftArchive(ment() + "DorvanW_masik.zip", entries);
  const auto before = d.files();
  const auto t = upkeep::visszatolt(ment() + "DorvanW_masik.zip");
  EXPECT_EQ(t.eredmeny, upkeep::Toltes::Hibas);
  EXPECT_NE(t.indok.find("GULARD-hoz kapcsolt"), std::string::npos) << t.indok;
  EXPECT_NE(t.indok.find("masik/gep/adat/"), std::string::npos) << t.indok;
  EXPECT_NE(t.indok.find("azonos útvonalú adatkönyvtárba"), std::string::npos) << t.indok;
  EXPECT_TRUE(d.files() == before);
  linkGulard("");
}

// A damaged archive is told once, with the restore's result, in one wording whichever
// check found it (the archiver meeting damaged data, a file that is no archive, an entry
// the check refuses): what stands and one remedy. The archiver's own report shows no box
// beside it.
TEST_F(Upkeep, ADamagedArchiveIsToldOnceWithOneRemedyWhicheverCheckFoundIt) {
  const auto made = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1300");
  ASSERT_TRUE(made.ok) << made.error;
  std::string bytes = readAll(made.archive);
  for (std::size_t i = 200; i < 260; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  std::ofstream(ment() + "serult.zip", std::ios::binary) << bytes;
  std::ofstream(ment() + "szemet.zip") << "ez nem archívum";
  craftArchive(ment() + "rossz.zip", {{"ATORZS.DBF", readAll(d.data() + "atorzs.dbf")}, {"/etc/paramet.dbf", "x"}});
  const auto before = d.files();
  auto dlg = std::make_shared<upkeep::TOLT>(gui::AppDesktop(), gui::AppDesktop(), std::nullopt, std::nullopt, Value(),
                                            std::nullopt, std::vector<vexa2::DriveInfo>{});
  for (const char* name : {"serult.zip", "szemet.zip", "rossz.zip"}) {
    SCOPED_TRACE(name);
    const std::string archive = ment() + name;
    boxes.shown().clear();
    const auto t = upkeep::visszatolt(archive, [&](int msg, const Value& info, const std::string& text) {
      return dlg->callback(msg, info, text, archive);
    });
    EXPECT_NE(t.eredmeny, upkeep::Toltes::Kesz);
    EXPECT_TRUE(boxes.texts().empty()) << boxes.texts()[0];
    const std::string told = upkeep::toltesHibaja(t);
    expectToldForTheClerk(told);
    EXPECT_NE(told.find(";" + std::string(kDataStand) + ";"), std::string::npos) << told;
    EXPECT_TRUE(told.ends_with(";Teendő: válasszon egy másik, ép mentést, és azzal indítsa újra a visszatöltést."))
        << told;
    EXPECT_TRUE(d.files() == before);
  }
}

// What another workstation finds of the data while this one's reindex window is open, tried
// once without waiting: 0 when it may open the catalogue alone and take the protected-task
// lock (as a start and a protected task need them), 1 when the catalogue is held, 2 the lock.
int heldByTheWindow() {
  const pid_t child = ::fork();
  if (child == 0) {
    db::DBCLOSEALL();
    const std::string cat = platform::pub<std::string>("pub_ntxut") + platform::pub<std::string>("pub_ntx");
    db::DBSELECTAREA(0);
    if (!db::DBUSEAREA(false, std::nullopt, cat, "CAT", false, false)) ::_exit(1);
    db::DBCLOSEAREA();
    ::_exit(upkeep::protectedTaskElsewhere() ? 2 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The reindex entry shows its help button only when asked. Its window open, with or between
// runs, holds nothing another workstation's start or protected task waits for: each run
// takes the protected-task lock for itself and gives it back when done, and is logged then,
// while the window stays open; a window closed without a run logs nothing.
TEST_F(Upkeep, ReindexEntryShowsHelpOnlyWhenAskedAndEachRunLetsGoAndIsLoggedWhenDone) {
  upkeep::registerUpkeepProcedures();
  for (const char* entry : {"e_indhiv(.t.)", "e_indhiv()"}) {
    SCOPED_TRACE(entry);
    const bool help = std::string(entry).find(".t.") != std::string::npos;
    const auto logged = events();
    auto steps = apptest::Steps::make();
    steps->add([&] {
      auto found =
          gui::harness::findWindows([](const gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("indform"); });
      ASSERT_FALSE(found.empty());
      auto form = std::dynamic_pointer_cast<kerno::INDFORM>(found.front());
      EXPECT_EQ(form->pbHelp->isVisible(), help);
      EXPECT_EQ(form->pbHelp->mutat, help ? "proc_indexel" : "");
      EXPECT_EQ(heldByTheWindow(), 0) << "before a run";
      EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
      if (help) {
        form->kellcsik = false;
        for (Value row : form->tmb.items())
          if (platform::ALLTRIM(row.items()[0].textOr()) == "ATORZS") row.items()[4] = Value("*");
        boxes.shown().clear();
        form->indul();
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"   1 db. file indexelése kész."});
        EXPECT_EQ(events().size(), logged.size() + 1) << "logged once done";
        EXPECT_EQ(events().back(), "|Újraindexelés");
        EXPECT_EQ(heldByTheWindow(), 0) << "after a run";
        EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
        gui::harness::runUntilIdle();
        apptest::shot(*form, "app_reindex_after_a_run");
      }
      form->bezar();
    });
    steps->start();
    EXPECT_EQ(platform::evalText(entry).numOr(-1), 0);
    steps->release();
    EXPECT_EQ(events().size(), logged.size() + (help ? 1 : 0));
    EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
  }
}

TEST_F(Upkeep, RestoreDialogRefusalsKeepTheProgramRunning) {
  const auto before = d.files();
  auto steps = apptest::Steps::make();
  steps->add([&] {
    auto found = gui::harness::findWindows([](const gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("tolt"); });
    ASSERT_FALSE(found.empty());
    auto dlg = std::dynamic_pointer_cast<upkeep::TOLT>(found.front());
    ASSERT_EQ(dlg->dirtmb.items().size(), 1u);
    EXPECT_EQ(dlg->dirtmb.items()[0].items()[0].textOr(), "") << "no archive: one empty row";
    dlg->indit();
    EXPECT_EQ(boxes.texts().back(), "Itt nincs mentés...");
    EXPECT_EQ(dlg->Status(), 1) << "the dialog stays";
    craftArchive(ment() + "DorvanW_rossz.zip", {{"..\\paramet.dbf", "x"}});
    dlg->vizsgal();
    boxes.answer(1);
    boxes.answer(1);
    dlg->indit();
  });
  steps->start();
  EXPECT_TRUE(upkeep::TOLTHIV().isNil());
  steps->release();
  const auto texts = boxes.texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2],
            "Hibás mentés: ..\\paramet.dbf: az adatkönyvtáron kívüli helyre mutat.;" + std::string(kDataStand) +
                ";Teendő: válasszon egy másik, ép mentést, és azzal indítsa újra a visszatöltést.");
  EXPECT_EQ(texts.back(), "A visszatöltés nem sikerült");
  EXPECT_EQ(events().back(), "|Sikertelen visszatöltés");
  auto withoutLog = [](std::map<std::string, std::string> files) {
    std::erase_if(files, [](const auto& f) { return f.first.rfind("esemeny", 0) == 0; });
    return files;
  };
  EXPECT_TRUE(withoutLog(d.files()) == withoutLog(before));
}

// ---- Archives that are no whole backup, and replacements broken off

namespace {

// A ZIP archive without a single entry.
void emptyArchive(const std::string& file) { std::ofstream(file, std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0'); }

// The names in a folder that begin with the prefix.
std::vector<std::string> namesFrom(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

// A billing unit of a process that died: open in the journal, its change in paramet.
void brokenUnit() {
  apptest::OtherWorkstation broken([] {
    kerno::NYIT(Value(0), "paramet");
    dorvanw::journal::JournalUnit unit;
    unit.begin("teszt");
    unit.changeRecord([] { db::fieldPutByName("CUTSZLA", Value(777)); });
  });
}

}  // namespace

// An archive with nothing of the program's in it, or without the tables every version's
// data hold, is refused before anything changes: the journal of a broken-off unit stays,
// for the unit to be undone over the tables it belongs to.
TEST_F(Upkeep, AnArchiveThatIsNoWholeBackupIsRefusedAndTheJournalStays) {
  const auto good = restorable();
  brokenUnit();
  ASSERT_TRUE(fs::exists(d.data() + "terheles.jnl"));
  const auto before = d.files();
  using Entries = std::vector<std::pair<std::string, std::string>>;
  Entries withoutParamet, jelszo;
  for (const auto& [name, bytes] : good) {
    if (name.rfind("paramet", 0) != 0) withoutParamet.emplace_back(name, bytes);
    if (name.rfind("jelszo", 0) == 0) jelszo.emplace_back(name, bytes);
  }
  ASSERT_EQ(jelszo.size(), 2u) << "the user table and its index";
  const std::string users = good.at("jelszo.dbf");
  const struct Case {
    const char* what;
    Entries entries;
  } cases[] = {
      {"empty", {}},
      {"foreign names only", {{"idegen.dbf", "x"}, {"masik.ntx", "y"}}},
      {"jelszó.dbf in UTF-8", {{"jelsz\xc3\xb3.dbf", users}}},
      {"jelszó.dbf in CP852", {{"jelsz\xa2.dbf", users}}},
      {"a trailing blank", {{"jelszo.dbf ", users}}},
      {"the user table and its index", jelszo},
      {"a backup without paramet", withoutParamet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.entries.empty()) emptyArchive(ment() + "DorvanW_semmi.zip");
    else craftArchive(ment() + "DorvanW_semmi.zip", c.entries);
    const auto t = upkeep::visszatolt(ment() + "DorvanW_semmi.zip");
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Hibas);
    EXPECT_NE(t.indok.find("nem a program teljes mentése"), std::string::npos) << t.szoveg << " " << t.indok;
    EXPECT_NE(t.szoveg.find("PARAMET.DBF"), std::string::npos) << t.szoveg;
    EXPECT_TRUE(d.files() == before);
    EXPECT_FALSE(stagingLeft());
  }
  EXPECT_TRUE(dorvanw::journal::undoBrokenUnits()) << "the broken unit is still there to be undone";
}

// A bank return take-over broken off, then a restore of a backup of an older version that
// lacks the return tables: the broken unit is undone before the journal is replaced, so
// the return is then taken over whole.
TEST_F(Upkeep, ARestoreUndoesABrokenOffReturnTakeOverFirst) {
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1900");
  ASSERT_TRUE(r.ok) << r.error;
  {
    int err = 0;
    zip_t* za = zip_open(r.archive.c_str(), 0, &err);
    ASSERT_NE(za, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      const std::string name = platform::LOWER(zip_get_name(za, i, 0));
      if (name.rfind("vnyilv", 0) == 0 || name.rfind("otp_vit", 0) == 0) zip_delete(za, i);
    }
    zip_set_archive_comment(za, nullptr, 0);  // an older version recorded nothing of itself
    ASSERT_EQ(zip_close(za), 0);
  }
  const std::string text = apptest::otpReturnOfTwoStrayItems();
  const std::string file = d.base() + "ret.txt";
  ASSERT_TRUE(platform::sys::writeFile(file, text));
  const auto takeOver = [&] { return dorvanw::bank::takeOverOtp(file, "ret.txt", platform::DATE()); };
  // Killed at the unit's closing step, whatever steps come before it.
  const pid_t child = ::fork();
  if (child == 0) {
    dorvanw::journal::JournalUnit::onWrite() = [] {
      if (dorvanw::journal::JournalUnit::writeKind() == "done") ::_exit(apptest::kKilledBeforeWrite);
    };
    takeOver();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == apptest::kKilledBeforeWrite);
  ASSERT_EQ(d.rows("otp_vit").size(), 2u) << "the items were written, the unit not closed";
  const auto t = upkeep::visszatolt(r.archive);
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
  EXPECT_TRUE(d.rows("otp_vit").empty());
  EXPECT_TRUE(d.rows("vnyilv").empty());
  EXPECT_EQ(takeOver(), "");
  EXPECT_EQ(d.rows("otp_vit").size(), 2u);
  EXPECT_EQ(d.rows("vnyilv").size(), 1u);
}

// A restore killed at each step of putting its files in place: the next start finishes
// it (every file as in the backup), or puts every old file back when a new one is gone;
// either way the user is told, and no work folder stays.
TEST_F(Upkeep, ARestoreKilledWhileItsFilesGoInIsFinishedOrUndoneWholeByTheNextStart) {
  const auto [saved, changed, archive, total] = restorableAfterChange("DorvanW_20240101_2000");
  ASSERT_GT(total, 20);
  const std::string finished = "A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került.";
  setFiles(d.data(), changed);
  const long was = restoreLines();
  apptest::Slice slice;
  for (int n = 1; n <= total; ++n) {
    if (!slice.mine()) continue;
    SCOPED_TRACE("killed before step " + std::to_string(n) + " of " + std::to_string(total));
    setFiles(d.data(), changed);
    ASSERT_EQ(apptest::runKilledBeforeStep(upkeep::CsereEgyseg::onStep(), n, [&] { upkeep::visszatolt(archive); }),
              apptest::kKilledBeforeWrite);
    ASSERT_TRUE(stagingLeft());
    const auto start = upkeep::felbeszakadtMunkak();
    EXPECT_FALSE(start.varakozik);
    EXPECT_EQ(start.uzenetek, std::vector<std::string>{finished});
    const auto now = d.files();
    for (const auto& [name, bytes] : saved) EXPECT_TRUE(now.at(name) == bytes) << name;
    EXPECT_EQ(restoreLines(), was + 1) << "finished: its line once";
    EXPECT_FALSE(stagingLeft());
  }
  // A new file gone from the work folder (one whose bytes are not those in its place
  // already): the old files come back, byte for byte.
  setFiles(d.data(), changed);
  ASSERT_EQ(apptest::runKilledBeforeStep(upkeep::CsereEgyseg::onStep(), total / 2,
                                         [&] { upkeep::visszatolt(archive); }),
            apptest::kKilledBeforeWrite);
  const auto work = namesFrom(d.data(), ".visszatoltes-");
  ASSERT_EQ(work.size(), 1u);
  bool removed = false;
  for (const auto& e : fs::directory_iterator(d.data() + work[0])) {
    const std::string name = e.path().filename().string();
    if (!removed && e.is_regular_file() && tableOrIndex(name) && readAll(e.path()) != readAll(d.data() + name))
      removed = fs::remove(e.path());
  }
  ASSERT_TRUE(removed);
  const auto start = upkeep::felbeszakadtMunkak();
  EXPECT_EQ(start.uzenetek, std::vector<std::string>{"A félbeszakadt visszatöltést visszavontam, a korábbi fájlok maradtak."});
  EXPECT_TRUE(d.files() == changed) << "the log too: no line of a restore undone";
  EXPECT_FALSE(stagingLeft());
}

namespace {

// What a restore killed before its n-th step leaves: the data as `changed`, the unit's work
// folder with its list.
void killRestore(apptest::DataDir& d, const std::map<std::string, std::string>& changed, const std::string& archive,
                 int n) {
  setFiles(d.data(), changed);
  ASSERT_EQ(apptest::runKilledBeforeStep(upkeep::CsereEgyseg::onStep(), n, [&] { upkeep::visszatolt(archive); }),
            apptest::kKilledBeforeWrite);
}

// The first file of `saved` that the folder does not hold as saved ("" when it holds all).
std::string notAsSaved(const std::string& dir, const std::map<std::string, std::string>& saved) {
  const auto now = apptest::filesIn(dir);
  for (const auto& [name, bytes] : saved)
    if (!now.count(name) || now.at(name) != bytes) return name;
  return {};
}

// Runs f in a child process that sees `dir` under another path only, as a second
// workstation sees a shared folder: bound at a mount point of its own, with the folder
// above `dir` hidden. The child's exit code; 77 when the sandbox allows no mounts.
int fromAnotherMountPoint(const std::string& dir, const std::string& hide, const std::function<int(const std::string&)>& f) {
  char tmpl[] = "/tmp/dorvanw-masik-XXXXXX";
  if (!::mkdtemp(tmpl)) return 77;
  const std::string other = std::string(tmpl) + "/";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(dir.c_str(), other.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount("tmpfs", hide.c_str(), "tmpfs", 0, nullptr) != 0)
      ::_exit(77);
    ::_exit(f(other));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::rmdir(tmpl);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A restore killed half way, then started on from another path to the data directory: the
// folder renamed, a copy of it, another mount point of it (a second workstation). Whichever
// way it is reached, the start finishes the restore whole, and the old files stay until it
// has: every file is the backup's.
TEST_F(Upkeep, ARestoreKilledHalfWayIsFinishedWholeFromAnotherPathToTheDataDirectory) {
  const auto [saved, changed, archive, total] = restorableAfterChange("DorvanW_20240101_2010");
  const std::vector<std::string> finished{"A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került."};
  const std::string renamed = d.base() + "atnevezett/", copy = d.base() + "masolat/";
  // Killed while the old files get their second names, while the new ones go in, before the last.
  for (int n : {total / 4, total * 3 / 4, total}) {
    SCOPED_TRACE("killed before step " + std::to_string(n) + " of " + std::to_string(total));
    killRestore(d, changed, archive, n);
    fs::rename(d.data(), renamed);
    EXPECT_EQ(upkeep::felbeszakadtMunkak({renamed}).uzenetek, finished) << "the folder renamed";
    EXPECT_EQ(notAsSaved(renamed, saved), "");
    EXPECT_TRUE(namesFrom(renamed, ".visszatoltes-").empty());
    fs::rename(renamed, d.data());

    killRestore(d, changed, archive, n);
    fs::copy(d.data(), copy, fs::copy_options::recursive);  // the old files' second names become copies
    EXPECT_EQ(upkeep::felbeszakadtMunkak({copy}).uzenetek, finished) << "a copy";
    EXPECT_EQ(notAsSaved(copy, saved), "");
    EXPECT_TRUE(namesFrom(copy, ".visszatoltes-").empty());
    fs::remove_all(copy);
    EXPECT_EQ(upkeep::felbeszakadtMunkak().uzenetek, finished) << "the original, where it lies";

    killRestore(d, changed, archive, n);
    const int code = fromAnotherMountPoint(d.data(), d.base(), [&](const std::string& other) {
      const auto start = upkeep::felbeszakadtMunkak({other});
      return start.uzenetek == finished && notAsSaved(other, saved).empty() ? 0 : 1;
    });
    if (code == 77) {
      upkeep::felbeszakadtMunkak();
      GTEST_SKIP() << "no mount namespace here: the renamed folder and the copy stand for another path";
    }
    EXPECT_EQ(code, 0) << "another mount point";
    EXPECT_EQ(notAsSaved(d.data(), saved), "");
    EXPECT_FALSE(stagingLeft());
  }
}

namespace {
// The start of a user who may not enter another's work folder: it stops, naming that user
// (root: the test's own) and the kind of work, and telling to wait or to have that user start.
bool toldWhoseWork(const upkeep::Rendrakas& r, const std::string& kind) {
  const std::string told = r.uzenetek.size() == 1 ? r.uzenetek[0] : std::string();
  const bool ok = r.varakozik && told.rfind("Egy " + kind + " munkamappája áll a mappában", 0) == 0 &&
                  told.find("a(z) root felhasználóé") != std::string::npos &&
                  told.find("ha a(z) root felhasználó most dolgozik a programmal, várja meg") != std::string::npos;
  if (!ok) std::fprintf(stderr, "told: %s\n", told.c_str());
  return ok;
}
}  // namespace

// A data directory shared by a group: a restore killed half way is this user's own work. Its
// work folder is private, so another member's start neither finishes nor undoes it (nor can
// that member watch or enter it) and changes nothing: it stops, telling whose work stands
// there, and so does a folder of a work's name that another user planted. Its own user's
// next start finishes it, and says which file was worked on since it took its new version.
TEST_F(Upkeep, ARestoreKilledHalfWayIsFinishedOnlyByItsOwnUsersStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can start as another user";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kGroup = 65534;
  const auto [saved, changed, archive, total] = restorableAfterChange("DorvanW_20240101_2020");
  auto share = [&] {
    ASSERT_EQ(::chmod(d.base().c_str(), 0755), 0);
    ASSERT_EQ(::chown(d.data().c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(d.data().c_str(), 02775), 0);
    for (const auto& e : fs::directory_iterator(d.data()))
      if (e.is_regular_file()) {
        ASSERT_EQ(::chown(e.path().c_str(), 0, kGroup), 0);
        ASSERT_EQ(::chmod(e.path().c_str(), 0664), 0);
      }
  };
  auto asOtherUser = [&](const std::function<bool()>& check) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      const gid_t groups[] = {kGroup};
      if (::setgroups(1, groups) != 0 || ::setgid(kGroup) != 0 || ::setuid(kUser) != 0) ::_exit(2);
      ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::vector<std::string> finished{"A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került."};
  setFiles(d.data(), changed);
  share();
  for (int n : {total / 4, total * 3 / 4}) {
    SCOPED_TRACE("killed before step " + std::to_string(n) + " of " + std::to_string(total));
    killRestore(d, changed, archive, n);
    const auto work = namesFrom(d.data(), ".visszatoltes-");
    ASSERT_EQ(work.size(), 1u);
    struct stat st;
    ASSERT_EQ(::stat((d.data() + work[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const auto broken = d.files();
    EXPECT_EQ(asOtherUser([&] { return toldWhoseWork(upkeep::felbeszakadtMunkak(), "visszatöltés"); }), 0);
    EXPECT_TRUE(d.files() == broken);
    // A table that had taken its new version is worked on before its own user's start.
    std::string worked;
    for (const auto& [name, bytes] : saved)
      if (worked.empty() && name.ends_with(".dbf") && broken.at(name) == bytes && changed.at(name) != bytes) worked = name;
    auto expected = finished;
    auto asSaved = saved;
    if (!worked.empty()) {
      std::string now = saved.at(worked);
      now.back() = static_cast<char>(now.back() ^ 1);
      std::ofstream(d.data() + worked, std::ios::binary | std::ios::trunc) << now;
      asSaved[worked] = now;
      expected = {"A félbeszakadt visszatöltést befejeztem. A(z) " + platform::UPPER(worked) +
                  " fájl azonban már a félbeszakadás előtt a helyére került, és azóta megváltozott (a program "
                  "dolgozott vele a félbeszakadás után): a mostani állapotában maradt, nem a(z) visszatöltés szerinti, "
                  "a többi fájl a helyére került. Nézze meg az adatait, és ha kell, végezze el újra a(z) visszatöltést."};
    }
    EXPECT_EQ(upkeep::felbeszakadtMunkak().uzenetek, expected) << "its own user's start";
    EXPECT_EQ(notAsSaved(d.data(), asSaved), "");
    EXPECT_FALSE(stagingLeft());
    setFiles(d.data(), changed);
  }
  SCOPED_TRACE("a folder of a work's name another user planted");
  const std::string planted = d.data() + ".strupd-abc123";
  ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0);
  const auto before = d.files();
  EXPECT_EQ(asOtherUser([&] { return toldWhoseWork(upkeep::felbeszakadtMunkak(), "struktúra módosítás"); }), 0);
  EXPECT_TRUE(fs::is_directory(planted));
  EXPECT_TRUE(d.files() == before);
  ::rmdir(planted.c_str());
}


// A restore broken off that the next start can neither finish nor undo (every write of the
// data directory fails): the start stops, saying which step failed on which file and why,
// that the old files wait in the work folder it names, and what to do; the start after the
// disk is mended finishes it.
TEST_F(Upkeep, ARestoreTheStartCanNeitherFinishNorUndoIsToldWithTheStepTheFileAndWhatToDo) {
  const auto [saved, changed, archive, total] = restorableAfterChange("DorvanW_20240101_2040");
  killRestore(d, changed, archive, total / 2);
  const auto work = namesFrom(d.data(), ".visszatoltes-");
  ASSERT_EQ(work.size(), 1u);
  upkeep::Rendrakas start;
  {
    testfault::WriteFault fault({1, EIO, true, std::nullopt, d.data()});
    start = upkeep::felbeszakadtMunkak();
  }
  EXPECT_TRUE(start.varakozik);
  ASSERT_EQ(start.uzenetek.size(), 1u);
  const std::string& told = start.uzenetek[0];
  EXPECT_EQ(told.rfind("A félbeszakadt visszatöltés nem fejezhető be és nem vonható vissza (", 0), 0u) << told;
  EXPECT_NE(told.find(platform::sys::failureCauseOfErrno(EIO)), std::string::npos) << told;
  EXPECT_NE(told.find("A régi fájlokat a program megőrizte."), std::string::npos) << told;
  EXPECT_NE(told.find(";Teendő: a lemez hibájának elhárítása után indítsa újra a programot"), std::string::npos) << told;
  expectToldForTheClerk(told);
  EXPECT_EQ(upkeep::felbeszakadtMunkak().uzenetek,
            std::vector<std::string>{"A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került."});
  EXPECT_EQ(notAsSaved(d.data(), saved), "");
  EXPECT_FALSE(stagingLeft());
}

// A restore whose event line the disk refuses at its end and again at the next start: that
// start says the files are all in and only the line is missing (not that old and new files
// may stand mixed), and the program waits; the start after the disk is mended writes it once.
TEST_F(Upkeep, AStartThatCannotWriteALeftRestoresEventLineSaysItsFilesAreIn) {
  const auto [saved, changed, archive, total] = restorableAfterChange("DorvanW_20240101_2030");
  setFiles(d.data(), changed);
  const long was = restoreLines();
  upkeep::Rendrakas start;
  {
    testfault::WriteFault refused({1, EIO, true, WriteOp::Write, "esemeny.dbf"}, d.data());
    EXPECT_NE(upkeep::visszatolt(archive).szoveg, "");
    start = upkeep::felbeszakadtMunkak();
  }
  EXPECT_TRUE(start.varakozik);
  ASSERT_EQ(start.uzenetek.size(), 1u);
  const std::string& told = start.uzenetek[0];
  EXPECT_EQ(told.rfind("A félbeszakadt visszatöltés eseménynapló-bejegyzése nem írható: " + d.data() + "esemeny.dbf", 0),
            0u)
      << told;
  EXPECT_NE(told.find("A visszatöltés minden fájlja a helyén van. A program a bejegyzés nélkül nem indul el."),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("vegyesen"), std::string::npos) << told;
  expectToldForTheClerk(told);
  EXPECT_EQ(notAsSaved(d.data(), saved), "");
  EXPECT_EQ(restoreLines(), was);
  EXPECT_EQ(upkeep::felbeszakadtMunkak().uzenetek,
            std::vector<std::string>{"A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került."});
  EXPECT_EQ(restoreLines(), was + 1);
  EXPECT_FALSE(stagingLeft());
}

// A restore whose event line the disk refused, and whose log is gone by the next start: the
// log is a table the program makes anew (the clerk told what of it is lost), so that start
// writes the line into the new log once and goes on, the restore finished.
TEST_F(Upkeep, AStartFindingTheEventLogGoneWritesALeftRestoresLineIntoANewLog) {
  const auto [saved, changed, archive, total] = restorableAfterChange("DorvanW_20240101_2035");
  setFiles(d.data(), changed);
  {
    testfault::WriteFault refused({1, EIO, true, WriteOp::Write, "esemeny.dbf"}, d.data());
    EXPECT_EQ(upkeep::visszatolt(archive).eredmeny, upkeep::Toltes::Kesz);
  }
  ASSERT_TRUE(stagingLeft());
  fs::remove(d.data() + "esemeny.dbf");
  boxes.shown().clear();
  const auto start = upkeep::felbeszakadtMunkak();
  EXPECT_FALSE(start.varakozik);
  EXPECT_EQ(start.uzenetek,
            std::vector<std::string>{"A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került."});
  EXPECT_EQ(events(), std::vector<std::string>{"|Sikeres visszatöltés"});
  EXPECT_EQ(notAsSaved(d.data(), saved), "");
  EXPECT_FALSE(stagingLeft());
  const auto told = boxes.texts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind(d.data() + "esemeny.dbf: a tábla hiányzik.", 0), 0u) << told[0];
  EXPECT_NE(told[0].find("A program üresen újra elkészíti, a program indul."), std::string::npos) << told[0];
  EXPECT_EQ(apptest::notForTheClerkIn(told[0]), "") << told[0];
}

// Removals refused from any point of a restore on (a disk that refuses them): a restore told
// done whose work folder stays says so in its own end; one told failed has the old files
// back. The next start removes what stays.
TEST_F(Upkeep, ARestoreWhoseRemovalsAreRefusedFromAnyPointTellsWhatStays) {
  using testfault::WriteFault;
  const auto [saved, changed, archive, steps] = restorableAfterChange("DorvanW_20240101_2032");
  setFiles(d.data(), changed);
  int calls = 0;
  {
    // (Every removal, the work folder's reached through its descriptor among them.)
    WriteFault count(WriteFault::countOnly(WriteOp::Remove));
    ASSERT_EQ(upkeep::visszatolt(archive).eredmeny, upkeep::Toltes::Kesz);
    calls = WriteFault::seen();
  }
  setFiles(d.data(), changed);
  ASSERT_GT(calls, 0);
  int toldLeft = 0;
  for (int at = 1; at <= calls; ++at) {
    SCOPED_TRACE("removal " + std::to_string(at) + " of " + std::to_string(calls));
    upkeep::ToltesEredmeny t;
    {
      WriteFault fault({at, EIO, true, WriteOp::Remove});
      t = upkeep::visszatolt(archive);
    }
    if (t.eredmeny == upkeep::Toltes::Kesz) {
      EXPECT_EQ(notAsSaved(d.data(), saved), "");
      EXPECT_EQ(stagingLeft(), !t.maradt.empty()) << t.maradt;
      toldLeft += !t.maradt.empty();
    } else {
      EXPECT_TRUE(d.files() == changed) << t.szoveg;
    }
    (void)upkeep::felbeszakadtMunkak();
    EXPECT_FALSE(stagingLeft());
    setFiles(d.data(), changed);
  }
  EXPECT_GT(toldLeft, 0) << "a folder that stayed was met";
}

// A write, sync, rename or link of the unit that fails (a full disk, an I/O error): the
// restore stops, every old file is back, the user reads what failed; where even putting
// them back fails, the next start does it.
TEST_F(Upkeep, ARestoreWhoseReplacementFailsAtAnyWriteLeavesTheOldFiles) {
  using testfault::WriteFault;
  const auto [saved, changed, archive, steps] = restorableAfterChange("DorvanW_20240101_2030");
  setFiles(d.data(), changed);
  const long was = restoreLines();
  for (const WriteOp op : {WriteOp::Create, WriteOp::Write, WriteOp::Sync, WriteOp::Link, WriteOp::Rename}) {
    int calls = 0;
    std::vector<std::string> files;
    {
      WriteFault count(WriteFault::countOnly(op, {}, true), d.data());
      ASSERT_EQ(upkeep::visszatolt(archive).eredmeny, upkeep::Toltes::Kesz);
      calls = WriteFault::seen();
      files = WriteFault::paths();
    }
    setFiles(d.data(), changed);
    ASSERT_GT(calls, 0) << static_cast<int>(op);
    // The last call of each kind, and of the log's the first, once every file is in.
    std::set<int> points{1, (calls + 1) / 2, calls};
    for (int n = 1; n <= calls; ++n)
      if (files[n - 1].rfind(d.data() + "esemeny", 0) == 0) {
        points.insert(n);
        break;
      }
    for (int at : points) {
      SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + ", call " + std::to_string(at) + " of " +
                   std::to_string(calls));
      const int err = at == calls ? EIO : ENOSPC;
      upkeep::ToltesEredmeny t;
      {
        WriteFault fault({at, err, false, op, d.data()});
        t = upkeep::visszatolt(archive);
      }
      if (files[at - 1].rfind(d.data() + "esemeny", 0) == 0) {
        expectInWithItsLineOnce(t, saved, was, err == EIO ? "hiba a lemezen" : "betelt a lemez");
        setFiles(d.data(), changed);
        continue;
      }
      EXPECT_EQ(t.eredmeny, upkeep::Toltes::Sikertelen);
      // The extraction before the unit says it at the head of its message, the unit after it.
      std::string said = t.szoveg;
      std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return std::tolower(c); });
      EXPECT_NE(said.find(err == EIO ? "hiba a lemezen" : "betelt a lemez"), std::string::npos) << t.szoveg;
      expectToldForTheClerk(upkeep::toltesHibaja(t));
      EXPECT_TRUE(d.files() == changed);
      EXPECT_FALSE(stagingLeft());
    }
  }
  // Renames failing from the unit's last few on (the extraction's come first): the old files
  // cannot be put back either; the list stays, and the next start makes the data whole.
  int renames = 0;
  {
    WriteFault count(WriteFault::countOnly(WriteOp::Rename, d.data()));
    ASSERT_EQ(upkeep::visszatolt(archive).eredmeny, upkeep::Toltes::Kesz);
    renames = WriteFault::seen();
  }
  setFiles(d.data(), changed);
  upkeep::ToltesEredmeny t;
  {
    WriteFault fault({renames - 2, EIO, true, WriteOp::Rename, d.data()});
    t = upkeep::visszatolt(archive);
  }
  EXPECT_EQ(t.eredmeny, upkeep::Toltes::Felbemaradt);
  EXPECT_NE(t.szoveg.find(d.data() + " mappában most régi és új fájlok vegyesen állnak. A régi fájlok megvannak"),
            std::string::npos) << t.szoveg;
  EXPECT_NE(t.szoveg.find("a program következő indítása befejezi vagy visszavonja"), std::string::npos) << t.szoveg;
  expectToldForTheClerk(upkeep::toltesHibaja(t));
  ASSERT_TRUE(stagingLeft());
  const auto start = upkeep::felbeszakadtMunkak();
  EXPECT_FALSE(start.varakozik);
  ASSERT_EQ(start.uzenetek.size(), 1u);
  EXPECT_TRUE(d.files() == changed || notAsSaved(d.data(), saved).empty()) << start.uzenetek[0];
  EXPECT_FALSE(stagingLeft());
}

// A restore from the menu whose old files cannot all be put back (its renames failing from
// its last few on): the clerk reads that old and new files stand mixed and that the next
// start finishes or undoes it, and the program ends; no line says the restore failed, and
// after the next start the log says what the folder holds, once: the restore's line where
// its files are in, none where the old ones are back.
TEST_F(Upkeep, ARestoreFromTheMenuThatCannotPutItsOldFilesBackLeavesItsLineToTheNextStart) {
  upkeep::registerUpkeepProcedures();
  const auto r = restorableAfterChange("DorvanW_20240101_2050");
  mixedUntilTheNextStart(r, [&] { return restoreFromTheMenu(r.archive); });
}

void Upkeep::mixedUntilTheNextStart(const Restorable& r, const std::function<std::vector<std::string>()>& restore) {
  int renames = 0;
  {
    testfault::WriteFault count(testfault::WriteFault::countOnly(WriteOp::Rename, d.data()));
    ASSERT_EQ(upkeep::visszatolt(r.archive).eredmeny, upkeep::Toltes::Kesz);
    renames = testfault::WriteFault::seen();
  }
  setFiles(d.data(), r.changed);
  const auto logged = events();
  std::vector<std::string> texts;
  {
    testfault::WriteFault fault({renames - 2, EIO, true, WriteOp::Rename, d.data()});
    texts = restore();
  }
  const auto mixed = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find("régi és új fájlok vegyesen állnak") != std::string::npos;
  });
  ASSERT_NE(mixed, texts.end()) << (texts.empty() ? std::string() : texts.back());
  EXPECT_EQ(std::vector<std::string>(mixed + 1, texts.end()),
            std::vector<std::string>{"A Program automatikusan kilép! újra kell indítani! "});
  EXPECT_EQ(events(), logged) << "no line before the next start knows what the folder holds";
  const auto start = upkeep::felbeszakadtMunkak();
  EXPECT_FALSE(start.varakozik);
  const bool in = notAsSaved(d.data(), r.saved).empty();
  auto once = logged;
  if (in) once.push_back("|Sikeres visszatöltés");
  else EXPECT_TRUE(d.files() == r.changed);
  EXPECT_EQ(events(), once);
  EXPECT_FALSE(stagingLeft());
  EXPECT_TRUE(upkeep::felbeszakadtMunkak().uzenetek.empty()) << "finished once";
  EXPECT_EQ(events(), once);
}

// The same restore offered by the start's box for a damaged table: the clerk reads that old
// and new files stand mixed, and the start ends for its restart (not as a restore refused,
// which names the damage as the reason); the next start finishes or undoes it and logs the
// restore once only where its files are in.
TEST_F(Upkeep, ARestoreOfferedAtTheStartThatCannotPutItsOldFilesBackEndsTheStartForItsRestart) {
  const auto r = restorableAfterChange("DorvanW_20240101_2055");
  mixedUntilTheNextStart(r, [&] {
    auto restore = archiveTaken(r.archive);
    boxes.shown().clear();
    boxes.answer(1);  // the damage box: "~Visszatöltés"
    restore->start();
    int code = -1;
    try {
      EXPECT_FALSE(upkeep::visszatoltesIndulaskor(d.data() + "atorzs", d.data() + "atorzs.dbf: sérült tábla"));
    } catch (const kerno::ProgramEnd& e) {
      code = e.code();
    }
    restore->release();
    EXPECT_EQ(code, 0) << "the start ends for its restart";
    return boxes.texts();
  });
}

// A backup killed half way leaves nothing in the data directory (its copies are taken
// elsewhere); the next backup removes what it left: copies beside the data, an older
// version's copies inside it, unfinished archives in the backup folder.
TEST_F(Upkeep, ABackupKilledHalfWayLeavesNothingThatTheNextBackupDoesNotRemove) {
  std::ofstream(d.data() + "terheles.jnl").flush();  // the journal a backup makes when missing
  const auto before = d.files();
  const auto dataNames = namesFrom(d.data(), "");
  auto killed = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      upkeep::mentesKeszit(ment(), "DorvanW_20240101_2100", [](int msg, const Value&, const std::string&) {
        if (msg == platform::sys::zipmsg::Compressing) ::_exit(apptest::kKilledBeforeWrite);
        return Value();
      });
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(killed(), apptest::kKilledBeforeWrite);
  EXPECT_EQ(namesFrom(d.data(), ""), dataNames);
  EXPECT_TRUE(d.files() == before);
  // Without room in the scratch folder the copies go beside the data directory.
  upkeep::mentesSzabadHely() = [](const std::string&) { return std::optional<std::uint64_t>(0); };
  ASSERT_EQ(killed(), apptest::kKilledBeforeWrite);
  EXPECT_EQ(namesFrom(d.data(), ""), dataNames);
  EXPECT_EQ(namesFrom(d.base(), ".dorvanw-mentes-").size(), 1u);
  EXPECT_FALSE(namesFrom(ment(), "").empty()) << "the unfinished archives";
  // An older version's copies inside the data directory.
  fs::create_directories(d.data() + ".mentes-AbC123");
  std::ofstream(d.data() + ".mentes-AbC123/atorzs.dbf") << "régi másolat";
  // Made years before the run's day: old by any clock a machine running the tests has.
  apptest::setFileTime(d.data() + ".mentes-AbC123", PinnedDay::day().plusDays(-3650), 0);

  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240101_2101");
  upkeep::mentesSzabadHely() = platform::sys::freeSpace;
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(namesFrom(ment(), ""), std::vector<std::string>{"DorvanW_20240101_2101.ZIP"});
  EXPECT_TRUE(namesFrom(d.base(), ".dorvanw-mentes-").empty());
  EXPECT_EQ(namesFrom(d.data(), ""), dataNames);
  EXPECT_TRUE(upkeep::felbeszakadtMunkak().uzenetek.empty());
}

// The GULARD take-over killed between its renames: the next start completes it, the three
// tables are GULARD's and their old indexes gone, and no work file stays.
TEST_F(Upkeep, ATakeOverKilledBetweenItsRenamesIsCompletedByTheNextStart) {
  const std::string in = d.base() + "ATVEVO/";
  fs::create_directories(in);
  for (const char* t : {"menu", "igenylo", "telep"}) fs::copy_file(d.data() + t + ".dbf", in + t + ".dbf");
  d.menu("0007", "Csak a programban");
  d.site("02", "Csak a programban");
  std::map<std::string, std::string> gulard;
  for (const char* t : {"menu", "igenylo", "telep"}) gulard[t] = readAll(in + t + ".dbf");
  const auto changed = d.files();
  int total = 0;
  upkeep::CsereEgyseg::onStep() = [&] { ++total; };
  ASSERT_EQ(upkeep::gulardAtvetel(in), "");
  upkeep::CsereEgyseg::onStep() = nullptr;
  ASSERT_GE(total, 6) << "each table's old copy and its rename";
  for (int n = 1; n <= total; ++n) {
    SCOPED_TRACE("killed before step " + std::to_string(n));
    setFiles(d.data(), changed);
    ASSERT_EQ(apptest::runKilledBeforeStep(upkeep::CsereEgyseg::onStep(), n, [&] { upkeep::gulardAtvetel(in); }),
              apptest::kKilledBeforeWrite);
    const auto start = upkeep::felbeszakadtMunkak();
    EXPECT_EQ(start.uzenetek, std::vector<std::string>{"A félbeszakadt GULARD átvételt befejeztem, minden fájlja a helyére került."});
    for (const char* t : {"menu", "igenylo", "telep"}) EXPECT_TRUE(readAll(d.data() + t + ".dbf") == gulard[t]) << t;
    EXPECT_TRUE(namesFrom(d.data(), "menu1").empty()) << "the old index goes with the old table";
    EXPECT_TRUE(namesFrom(d.data(), ".atvetel-").empty());
    EXPECT_TRUE(namesFrom(d.data(), "~").empty());
  }
  // While another workstation has one of the tables open, the start waits for it to go.
  setFiles(d.data(), changed);
  ASSERT_EQ(apptest::runKilledBeforeStep(upkeep::CsereEgyseg::onStep(), 3, [&] { upkeep::gulardAtvetel(in); }),
            apptest::kKilledBeforeWrite);
  {
    apptest::OtherWorkstation other([] { kerno::NYIT(Value(0), "telep"); });
    ASSERT_TRUE(other.ready());
    const auto start = upkeep::felbeszakadtMunkak();
    EXPECT_TRUE(start.varakozik);
    ASSERT_EQ(start.uzenetek.size(), 1u);
    EXPECT_NE(start.uzenetek[0].find("TELEP.DBF"), std::string::npos) << start.uzenetek[0];
    EXPECT_EQ(namesFrom(d.data(), ".atvetel-").size(), 1u);
  }
  EXPECT_FALSE(upkeep::felbeszakadtMunkak().varakozik);
  EXPECT_TRUE(readAll(d.data() + "telep.dbf") == gulard["telep"]);
  EXPECT_TRUE(namesFrom(d.data(), ".atvetel-").empty());
}

// The take-over and the restore whose files are all in but whose list of moves the disk will
// not let go: the task stands, and its own end says so at once in the owed-work words (the
// work folder as the clerk sees it, the cause, that nothing is to be repeated, that the next
// start removes it); the next start finishes the unit and the folder goes.
TEST_F(Upkeep, AWorkFolderLeftAfterTheFilesAreInIsToldWithTheTasksEnd) {
  const std::string in = d.base() + "ATVEVO/";
  fs::create_directories(in);
  for (const char* t : {"menu", "igenylo", "telep"}) fs::copy_file(d.data() + t + ".dbf", in + t + ".dbf");
  const auto [saved, changed, archive, total] = restorableAfterChange("DorvanW_20240101_2031");
  static bool refuse;
  refuse = false;
  platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
    if (refuse && op == platform::sys::WriteOp::Remove && path.ends_with("/lista"))
      return platform::sys::InjectedFault{platform::sys::FaultAnswer::Error, EACCES};
    return platform::sys::InjectedFault{};
  };
  dorvanw::shell::ScopeExit unhooked([] { platform::sys::writeFaultHook = nullptr; });
  const struct {
    const char* name;
    std::function<std::string()> run;
    std::string folder, task;
  } cases[] = {
      {"restore",
       [archive = archive] {
         const auto r = upkeep::visszatolt(archive);
         EXPECT_EQ(r.eredmeny, upkeep::Toltes::Kesz) << r.szoveg;
         return r.maradt;
       },
       ".visszatoltes-", "A visszatöltés"},
      {"take-over",
       [&] {
         std::string owed;
         EXPECT_EQ(upkeep::gulardAtvetel(in, &owed), "");
         return owed;
       },
       ".atvetel-", "A GULARD átvétel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    refuse = true;
    const std::string said = c.run();
    refuse = false;
    EXPECT_NE(said.find(c.task + " munkamappáját nem tudtam eltávolítani"), std::string::npos) << said;
    EXPECT_NE(said.find(d.data() + c.folder), std::string::npos) << "the folder named\n" << said;
    EXPECT_EQ(said.find(d.data()), said.rfind(d.data())) << "named once\n" << said;
    EXPECT_NE(said.find("nincs jogosultság"), std::string::npos) << said;
    EXPECT_NE(said.find("semmit nem kell miatta megismételni"), std::string::npos) << said;
    EXPECT_NE(said.find("következő indítása eltávolítja"), std::string::npos) << said;
    EXPECT_EQ(namesFrom(d.data(), c.folder).size(), 1u) << "left for the next start";
    const auto start = upkeep::felbeszakadtMunkak();
    EXPECT_EQ(start.uzenetek.size(), 1u) << ::testing::PrintToString(start.uzenetek);
    EXPECT_TRUE(namesFrom(d.data(), c.folder).empty());
    // Nothing left, nothing told.
    std::string none = c.run();
    EXPECT_EQ(none, "");
    EXPECT_TRUE(namesFrom(d.data(), c.folder).empty());
  }
}

// The take-over and the restore killed before each write, sync, rename and create of the data
// folder's files, and cut off by a power cut before each of their syncs: after the next start
// the task's event line stands exactly when its files are in (once, never twice), and what the
// start tells is what the folder holds.
TEST_F(Upkeep, ATakeOverOrARestoreAndItsEventLineStandOrGoTogetherWhereverItIsBrokenOff) {
  const std::string in = d.base() + "ATVEVO/";
  fs::create_directories(in);
  for (const char* t : {"menu", "igenylo", "telep"}) fs::copy_file(d.data() + t + ".dbf", in + t + ".dbf");
  d.menu("0007", "Csak a programban");
  std::map<std::string, std::string> gulard;
  for (const char* t : {"menu", "igenylo", "telep"}) gulard[t] = readAll(in + t + ".dbf");
  const auto beforeTakeOver = d.files();
  struct Case {
    const char* name;
    std::map<std::string, std::string> before;
    std::function<void()> run;
    std::function<bool()> isIn;  // every file of the task in its place
    std::string row, finished, undone;
    bool everyStep;  // killed before each step of the moves and cut at each sync too (a short task)
  };
  std::vector<Case> cases;
  cases.push_back({"take-over", beforeTakeOver, [&] { upkeep::gulardAtvetel(in); },
                   [&] {
                     for (const char* t : {"menu", "igenylo", "telep"})
                       if (readAll(d.data() + t + ".dbf") != gulard[t]) return false;
                     return true;
                   },
                   "A|Átvétel", "A félbeszakadt GULARD átvételt befejeztem, minden fájlja a helyére került.",
                   "A félbeszakadt GULARD átvételt visszavontam, a korábbi fájlok maradtak.", true});
  const auto [saved, changed, archive, total] = restorableAfterChange("DorvanW_20240101_2030");
  cases.push_back({"restore", changed, [archive = archive] { upkeep::visszatolt(archive); },
                   [&, saved = saved] {
                     const auto now = d.files();
                     for (const auto& [name, bytes] : saved)
                       if (!now.count(name) || now.at(name) != bytes) return false;
                     return true;
                   },
                   "|Sikeres visszatöltés", "A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került.",
                   "A félbeszakadt visszatöltést visszavontam, a korábbi fájlok maradtak.", false});
  const auto rows = [&](const std::string& row) {
    const auto e = events();
    return std::count(e.begin(), e.end(), row);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setFiles(d.data(), c.before);
    const auto was = rows(c.row);
    // The points where the line and the files can part: each step of the moves, and each
    // write and sync of the unit's list and of the log.
    int steps = 0;
    upkeep::CsereEgyseg::onStep() = [&] { ++steps; };
    const int lists = apptest::filePoints(d.data(), "lista", c.run);
    upkeep::CsereEgyseg::onStep() = nullptr;
    setFiles(d.data(), c.before);
    const int logs = apptest::filePoints(d.data(), "esemeny", c.run);
    ASSERT_TRUE(c.isIn());
    EXPECT_EQ(rows(c.row), was + 1) << "the unbroken task's line";
    ASSERT_GT(steps, 3);
    ASSERT_GT(lists, 1);
    ASSERT_GT(logs, 1);
    // What the start did and what stands agree: the line with the files, or neither.
    const auto judge = [&](const std::string& at) {
      SCOPED_TRACE(at);
      const auto start = upkeep::felbeszakadtMunkak();
      EXPECT_FALSE(start.varakozik);
      const bool inPlace = c.isIn();
      EXPECT_EQ(rows(c.row), was + (inPlace ? 1 : 0)) << (inPlace ? "the files are in" : "the old files stand");
      for (const auto& told : start.uzenetek) EXPECT_EQ(told, inPlace ? c.finished : c.undone);
      EXPECT_TRUE(upkeep::felbeszakadtMunkak().uzenetek.empty()) << "nothing left for a start after";
    };
    apptest::Slice slice;
    for (int n = 1; n <= (c.everyStep ? steps : 0); ++n) {
      if (!slice.mine()) continue;
      setFiles(d.data(), c.before);
      ASSERT_EQ(apptest::runKilledBeforeStep(upkeep::CsereEgyseg::onStep(), n, c.run), apptest::kKilledBeforeWrite);
      judge("killed before step " + std::to_string(n));
    }
    for (const auto& [part, points] : {std::pair<const char*, int>{"lista", lists}, {"esemeny", logs}})
      for (int n = 1; n <= points; ++n) {
        if (!slice.mine()) continue;
        setFiles(d.data(), c.before);
        ASSERT_EQ(apptest::runKilledBeforeFileWrite(d.data(), n, c.run, part), apptest::kKilledBeforeWrite);
        judge(std::string("killed before ") + part + " point " + std::to_string(n));
      }
    setFiles(d.data(), c.before);
    int syncs = 0;
    {
      testfault::PowerCut cut(d.data());
      c.run();
      syncs = testfault::PowerCut::syncs();
    }
    // A long task is cut from its list of moves on: before it, nothing of the unit is one.
    int from = 1;
    if (!c.everyStep)
      while (from <= syncs && testfault::PowerCut::synced(from).find("lista") == std::string::npos) ++from;
    ASSERT_LE(from, syncs);
    for (int at = from; at <= syncs + 1; ++at) {
      if (!slice.mine()) continue;
      testfault::PowerCut::rebuild(at, d.data());
      judge("cut before sync " + std::to_string(at) + " of " + std::to_string(syncs));
    }
  }
}

// ---- GULARD

TEST_F(Upkeep, HandOverStartsFiveMonthsBack) {
  EXPECT_EQ(upkeep::atadasKezdete(ymd(2024, 12, 31)), ymd(2024, 7, 1));
  EXPECT_EQ(upkeep::atadasKezdete(ymd(2024, 3, 1)), ymd(2023, 10, 1));
  EXPECT_EQ(upkeep::atadasKezdete(ymd(2024, 7, 15)), ymd(2024, 2, 1));

  d.dayOrder("00001", "001", "01", ymd(2024, 1, 31));
  d.dayOrder("00001", "001", "01", ymd(2024, 2, 1));
  d.dayOrder("00002", "001", "01", ymd(2024, 6, 3));
  auto handOver = [&](platform::Date from) {
    kerno::NYIT(Value(0), "igtorzs", false, std::string("igtorzs"), true);
    const std::string file = upkeep::igenyAtadas(from);
    db::DBCLOSEALL();
    return file;
  };
  const std::string file = handOver(ymd(2024, 2, 1));
  ASSERT_EQ(file, d.base() + "ATADO/IGTORZS.DBF") << "GULARD's name for it";
  EXPECT_TRUE(fs::exists(file));
  auto days = [&] {
    std::vector<platform::Date> out;
    EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, file, "AT", true, true));
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) out.push_back(db::fieldGetByName("DAT").date());
    db::DBCLOSEAREA();
    return out;
  };
  EXPECT_EQ(days(), (std::vector<platform::Date>{ymd(2024, 2, 1), ymd(2024, 6, 3)}));
  handOver(ymd(2024, 6, 1));
  EXPECT_EQ(days(), std::vector<platform::Date>{ymd(2024, 6, 3)}) << "a second hand-over replaces the file";
  int files = 0;
  for (const auto& e : fs::directory_iterator(d.base() + "ATADO/")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(Upkeep, TakeOverReplacesMenusGroupsAndSites) {
  const std::string in = d.base() + "ATVEVO/";
  fs::create_directories(in);
  for (const char* t : {"menu", "igenylo", "telep"})
    fs::copy_file(d.data() + t + ".dbf", in + platform::UPPER(t) + ".DBF");
  std::ofstream(in + "olvass.txt") << "marad";
  const std::string gulardMenu = readAll(in + "MENU.DBF");
  d.menu("0007", "Csak a programban");
  auto win = std::make_shared<upkeep::ATVEVO>();
  win->create();

  // Without telep.dbf nothing changes.
  fs::rename(in + "TELEP.DBF", in + "telep.bak");
  const auto before = d.files();
  EXPECT_TRUE(win->melo().isNil());
  EXPECT_EQ(boxes.texts().back(), "A megadott útvonalon nem találhatóak a szükséges adatok!");
  EXPECT_TRUE(d.files() == before);
  fs::rename(in + "telep.bak", in + "TELEP.DBF");

  boxes.answer(1);  // " Indulhat az átvétel? " Yes
  win = std::make_shared<upkeep::ATVEVO>();
  win->create();
  EXPECT_EQ(win->melo().numOr(-1), 0);
  EXPECT_EQ(boxes.texts().back(), "Az átvétel sikeresen lezajlott.");
  EXPECT_TRUE(readAll(d.data() + "menu.dbf") == gulardMenu);
  std::vector<std::string> codes;
  for (const auto& row : d.rows("menu")) codes.push_back(row.at("MENUK").textOr());
  EXPECT_EQ(codes, std::vector<std::string>{"0001"}) << "rows only the program had are gone";
  kerno::NYIT(Value(0), "menu");  // its indexes were built again
  EXPECT_TRUE(db::DBSEEK(Value("0001")));
  db::DBCLOSEALL();
  EXPECT_EQ(events().back(), "A|Átvétel");
  EXPECT_FALSE(platform::sys::FILE(in + "*.dbf"));
  EXPECT_TRUE(fs::exists(in + "olvass.txt"));
}

// Files that are no sound table of the program are refused naming the file, before the
// data directory or the take-over folder changes.
// GULARD's folder is another program's: a file there that changes after it was read (its
// check) never goes in unchecked. The copy that goes in is the one checked.
TEST_F(Upkeep, TakeOverInstallsOnlyTheCopyItChecked) {
  const std::string in = d.base() + "ATVEVO/";
  fs::create_directories(in);
  for (const char* t : {"menu", "igenylo", "telep"}) fs::copy_file(d.data() + t + ".dbf", in + t + ".dbf");
  const std::string good = readAll(in + "telep.dbf");
  std::string bad = good;  // TCIM1 named TCIM2 too: no table of the program
  bad.replace(32 + 32 * 2, 11, std::string("TCIM2") + std::string(6, '\0'));
  std::ofstream(d.base() + "rossz.dbf", std::ios::binary) << bad;
  // As soon as telep.dbf has been read once, another program puts the bad one in its place.
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, in.c_str(), IN_CLOSE_NOWRITE), 0);
  std::thread swapper([&] {
    char buf[4096];
    for (;;) {
      pollfd p{watch, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return;
      const ssize_t n = ::read(watch, buf, sizeof buf);
      for (ssize_t i = 0; i < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
        if (e->len && std::string(e->name) == "telep.dbf") {
          fs::rename(d.base() + "rossz.dbf", in + "telep.dbf");
          return;
        }
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  });
  const std::string result = upkeep::gulardAtvetel(in);
  swapper.join();
  ::close(watch);
  EXPECT_TRUE(result.empty() || result.find("Nem vehető át") != std::string::npos) << result;
  EXPECT_FALSE(readAll(d.data() + "telep.dbf") == bad) << "the file that changed went in unchecked";
  EXPECT_TRUE(namesFrom(d.data(), ".atvetel-").empty());
}

// The copy of a take-over's table that the disk will not give back for its check is told as
// that failed read, not as a file of GULARD's that is no table of the program.
TEST_F(Upkeep, ATakeOverWhoseCopyCannotBeReadBackSaysSoNotThatTheFileIsWrong) {
  const std::string in = d.base() + "ATVEVO/";
  fs::create_directories(in);
  for (const char* t : {"menu", "igenylo", "telep"}) fs::copy_file(d.data() + t + ".dbf", in + t + ".dbf");
  const auto before = d.files();
  std::string result;
  {
    testfault::ReadFault fault(".atvetel-");
    result = upkeep::gulardAtvetel(in);
  }
  EXPECT_NE(result.find("Az átvett tábla másolata nem olvasható vissza: menu.dbf: " +
                        platform::sys::failureCauseOfErrno(EIO) +
                        ".;Az átvétel nem történt meg: a menük, étkezőcsoportok és telephelyek a régiek maradtak.;"
                        "Teendő: "),
            std::string::npos)
      << result;
  EXPECT_EQ(result.find("Nem vehető át"), std::string::npos) << result;
  expectToldForTheClerk(result);
  EXPECT_TRUE(d.files() == before);
  EXPECT_TRUE(namesFrom(d.data(), ".atvetel-").empty());
}

TEST_F(Upkeep, TakeOverRefusesFilesThatAreNoTableOfTheProgram) {
  const std::string in = d.base() + "ATVEVO/";
  fs::create_directories(in);
  for (const char* t : {"menu", "igenylo", "telep"}) fs::copy_file(d.data() + t + ".dbf", in + platform::UPPER(t) + ".DBF");
  const std::string menu = readAll(in + "MENU.DBF");
  auto folder = [&] {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(in))
      out[e.path().filename().string()] = e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string() : readAll(e.path());
    return out;
  };
  auto table = [&](const std::vector<db::FieldSpec>& fields) {
    db::DbfFile::create(d.base() + "idegen.dbf", fields);
    return readAll(d.base() + "idegen.dbf");
  };
  std::string random(5000, '\0');
  std::uint32_t x = 777;
  for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  std::string claims = menu;  // a header claiming 500,000 records
  claims.replace(4, 4, std::string("\x20\xA1\x07\x00", 4));
  std::string retyped = menu;  // MENUK as a number
  retyped[32 + 11] = 'N';
  std::string twice = readAll(in + "TELEP.DBF");  // TCIM1 named TCIM2 too
  twice.replace(32 + 32 * 2, 11, std::string("TCIM2") + std::string(6, '\0'));
  const std::string elsewhere = d.base() + "mashol/menu.dbf";  // a sound table, but elsewhere
  fs::create_directories(d.base() + "mashol");
  fs::copy_file(in + "MENU.DBF", elsewhere);
  struct Case {
    std::string file, bytes;
    bool link = false;
  };
  const Case cases[] = {
      {"MENU.DBF", random},
      {"MENU.DBF", ""},
      {"MENU.DBF", claims},
      {"MENU.DBF", readAll(d.data() + "jelszo.dbf")},  // the user table
      {"MENU.DBF", retyped},
      {"TELEP.DBF", twice},
      {"IGENYLO.DBF", table({{"KOD", 'C', 3, 0}, {"JELSZO", 'C', 30, 0}})},
      {"MENU.DBF", {}, true},
  };
  auto win = std::make_shared<upkeep::ATVEVO>();
  win->create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.bytes.size()) + (c.link ? " link" : ""));
    const std::string good = readAll(in + c.file);
    fs::remove(in + c.file);
    if (c.link) fs::create_symlink(elsewhere, in + c.file);
    else std::ofstream(in + c.file, std::ios::binary) << c.bytes;
    const auto before = d.files();
    const auto given = folder();
    boxes.answer(1);  // " Indulhat az átvétel? " Yes
    EXPECT_TRUE(win->melo().isNil());
    const std::string shown = boxes.texts().back();
    EXPECT_EQ(shown.rfind("Nem vehető át: " + c.file + ": ", 0), 0u) << shown;
    expectToldForTheClerk(shown);
    EXPECT_TRUE(d.files() == before);
    EXPECT_TRUE(folder() == given);
    fs::remove(in + c.file);
    std::ofstream(in + c.file, std::ios::binary) << good;
  }
  // The sound files are then taken.
  boxes.answer(1);
  EXPECT_EQ(win->melo().numOr(-1), 0);
  EXPECT_TRUE(readAll(d.data() + "menu.dbf") == menu);
}

// ---- The reindex window over the catalogue's tables

TEST_F(Upkeep, ReindexDemo) {
  db::DBSELECTAREA(202);
  const std::string cat = platform::pub<std::string>("pub_ntxut") + platform::pub<std::string>("pub_ntx");
  ASSERT_TRUE(kerno::INXNYIT(cat, cat, false, std::string("ntx"), true));
  auto form = std::make_shared<kerno::INDFORM>();
  form->Create(true);
  EXPECT_GT(form->th, 40);
  form->jelol();
  form->jelol();
  form->Show();
  gui::harness::showAndActivate(*form);
  gui::harness::runUntilIdle();
  apptest::shot(*form, "indform");
  form->destroy();
  db::DBCLOSEALL();
}

}  // namespace

namespace {

// Where the index's entries disagree with its table's field (the key of the index): "" when
// every entry holds its record's value and every record has one entry.
std::string indexFault(const std::string& dir, const std::string& table, const std::string& index,
                       const std::string& field) {
  const auto dbf = db::DbfFile::open(dir + table + ".dbf");
  const db::FieldInfo* f = nullptr;
  for (const auto& fi : dbf->fields())
    if (fi.name == field) f = &fi;
  if (!f) return "no field " + field;
  const auto ntx = db::NtxFile::open(dir + index + ".ntx");
  std::string rec(static_cast<std::size_t>(dbf->recordLen()), ' ');
  std::uint32_t entries = 0;
  for (auto e = ntx->first(); e; e = ntx->next(*e)) {
    ++entries;
    dbf->readRecord(e->recno, rec.data());
    if (rec.substr(static_cast<std::size_t>(f->offset), static_cast<std::size_t>(f->len)) !=
        e->key.substr(0, static_cast<std::size_t>(f->len)))
      return "record " + std::to_string(e->recno) + " has another key than its entry " + e->key;
  }
  if (entries != dbf->readCount()) return std::to_string(entries) + " entries, " + std::to_string(dbf->readCount()) + " records";
  return {};
}

// A writer of atorzs killed between the record and its index entries: the first person's
// name changed in the table only, and the table's mark of changes in flight left set.
void killedBetweenRecordAndIndex(const std::string& dir) {
  const auto dbf = db::DbfFile::open(dir + "atorzs.dbf");
  std::string rec(static_cast<std::size_t>(dbf->recordLen()), ' ');
  dbf->readRecord(1, rec.data());
  for (std::size_t i = 0; i < dbf->fields().size(); ++i)
    if (dbf->fields()[i].name == "NEV") dbf->putField(rec.data(), static_cast<int>(i), Value("Zöld Anna"));
  dbf->writeRecord(1, rec.data());
  std::ofstream(db::inFlightPath(dir + "atorzs.dbf"), std::ios::binary) << std::string("\0\x01", 2);
}

// The index check of the next start.
void nextStartsIndexCheck() { kerno::NTXELL(false, false); }

std::vector<std::string> entryNames(const std::string& archive) {
  std::vector<std::string> out;
  const auto names = platform::sys::archiveEntryNames(archive);
  for (const auto& n : names.value()) out.push_back(platform::LOWER(n));
  return out;
}

bool holds(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// An outside tool's change of an archive: entries whose names begin with a prefix taken
// out, others put in or replaced; the archive's comment kept or taken out.
void editArchive(const std::string& file, const std::vector<std::string>& remove,
                 const std::vector<std::pair<std::string, std::string>>& put, bool keepComment = true) {
  int err = 0;
  zip_t* za = zip_open(file.c_str(), 0, &err);
  ASSERT_NE(za, nullptr);
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    const std::string name = platform::LOWER(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
    for (const auto& p : remove)
      if (name.rfind(p, 0) == 0) zip_delete(za, static_cast<zip_uint64_t>(i));
  }
  for (const auto& [name, bytes] : put) {
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE), 0) << name;
  }
  if (!keepComment) zip_set_archive_comment(za, nullptr, 0);
  ASSERT_EQ(zip_close(za), 0);
}

}  // namespace

// A backup taken between a writer's kill and the next start: the marked table goes without
// its indexes, which may not match it; restored later (the mark long cleared by then), the
// start builds them from the table instead of trusting an entry that leads elsewhere.
TEST_F(Upkeep, ABackupOfAMarkedTableLeavesItsIndexesForTheStartToBuild) {
  killedBetweenRecordAndIndex(d.data());
  ASSERT_NE(indexFault(d.data(), "atorzs", "atorzs1", "NEV"), "") << "the index disagrees with its table";
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240102_0800");
  ASSERT_TRUE(r.ok) << r.error;
  const auto names = entryNames(r.archive);
  EXPECT_TRUE(holds(names, "atorzs.dbf"));
  EXPECT_FALSE(holds(names, "atorzs1.ntx"));
  EXPECT_FALSE(holds(names, "atorzs.ntm"));
  EXPECT_TRUE(holds(names, "szlafej1.ntx")) << "unmarked tables keep their indexes";

  nextStartsIndexCheck();  // the mark is gone, the indexes sound again
  ASSERT_FALSE(fs::exists(db::inFlightPath(d.data() + "atorzs.dbf")));
  changeTheData();
  const auto t = upkeep::visszatolt(r.archive);
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
  nextStartsIndexCheck();
  EXPECT_EQ(indexFault(d.data(), "atorzs", "atorzs1", "NEV"), "");
  EXPECT_EQ(indexFault(d.data(), "atorzs", "atorzs3", "KOD"), "");
}

// Every hand-made zip of the data directory holds the tables' mark files: they are left in
// the archive (they belong to the other installation's processes), and the indexes, which
// such an archive cannot vouch for, are built by the next start.
TEST_F(Upkeep, AHandMadeZipWithMarkFilesRestoresAndItsIndexesAreBuiltAnew) {
  killedBetweenRecordAndIndex(d.data());
  std::ofstream(db::inFlightPath(d.data() + "fixmem.dbf"), std::ios::binary) << std::string(3, '\0');
  std::vector<std::string> args{"-q", "-j", ment() + "DorvanW_kezi.zip"};
  for (const auto& [name, bytes] : d.files()) args.push_back(d.data() + name);
  ASSERT_EQ(platform::sys::runProgram("zip", args), 0) << "the zip package is installed by scripts/setup.sh";
  ASSERT_TRUE(holds(entryNames(ment() + "DorvanW_kezi.zip"), "fixmem.ntm"));
  nextStartsIndexCheck();
  changeTheData();
  const auto saved = d.files();
  const auto t = upkeep::visszatolt(ment() + "DorvanW_kezi.zip");
  ASSERT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
  EXPECT_TRUE(d.files().at("fixmem.ntm") == saved.at("fixmem.ntm")) << "this installation's own mark file";
  nextStartsIndexCheck();
  EXPECT_EQ(indexFault(d.data(), "atorzs", "atorzs1", "NEV"), "");
  EXPECT_EQ(d.rows("atorzs").at(0).at("NEV").textOr().rfind("Zöld Anna", 0), 0u);
}

// A zip of the data directory made by hand (zip -r) after a first start, work that leaves the
// program's own files beside the tables (the bank files handed over, their copies and work
// names, marks, a work folder of a task that runs) and an undo by another workstation, whose
// notes for this one lie in the data directory: restored from the menu, the tables come back,
// the files that belong to the workstations and the bank of the data stay as they are, a copy
// of a bank file the data directory lost comes back, and the program ends without reading a
// table whose indexes the next start builds.
TEST_F(Upkeep, AHandMadeZipOfTheDataDirectoryWithTheProgramsOwnFilesRestores) {
  upkeep::registerUpkeepProcedures();
  platform::setPub("kilephet", Value(true));
  const std::string text = apptest::otpReturnOfTwoStrayItems();
  ASSERT_TRUE(platform::sys::writeFile(d.base() + "ret.txt", text));
  ASSERT_EQ(apptest::runKilledBeforeWrite(
                4, [&] { dorvanw::bank::takeOverOtp(d.base() + "ret.txt", "ret.txt", platform::DATE()); }),
            apptest::kKilledBeforeWrite);
  {
    // The other workstation: the program started from another folder.
    const auto here = fs::current_path();
    fs::create_directories(d.base() + "ws2");
    fs::current_path(d.base() + "ws2");
    EXPECT_TRUE(dorvanw::journal::undoBrokenUnits());
    fs::current_path(here);
  }
  ASSERT_FALSE(readAll(d.data() + "visszavont.txt").empty()) << "the note for this workstation";
  namespace bank = dorvanw::bank;
  const auto day = ymd(2024, 3, 5);
  const std::vector<std::string> records{"80102 fej", "88000 tetel", "88888 zaro"};
  const std::string otpFile = bank::otpFileName("ABCD1234567", day), giroFile = bank::giroFileName(day);
  for (const std::string& f : {otpFile, giroFile, otpFile + ".uj"}) ASSERT_TRUE(bank::writeBankFile(d.data() + f, records));
  ASSERT_TRUE(bank::writeCopyStore(d.data() + bank::copyStoreName(true, day), true, records));
  ASSERT_TRUE(bank::writeCopyStore(d.data() + bank::copyStoreName(false, day), false, records));
  std::ofstream(db::inFlightPath(d.data() + bank::copyStoreName(true, day)), std::ios::binary) << std::string(2, '\0');
  dorvanw::shell::markNewDatabase(d.data());
  const std::string archive = ment() + "DorvanW_kezi.zip";
  {
    const upkeep::MunkaMappa running(d.data(), "atvetel");
    ASSERT_FALSE(running.ut().empty());
    std::ofstream(running.ut() + "atorzs.dbf") << "egy futó feladat munkapéldánya";
    ASSERT_EQ(platform::sys::runProgram("sh", {"-c", "cd '" + d.data() + "' && zip -q -r '" + archive + "' ."}), 0);
  }
  ASSERT_TRUE(holds(entryNames(archive), "visszavont.txt"));
  const auto zipped = d.files();
  // Marks of the processes of that moment, gone since, and a copy lost since.
  dorvanw::shell::newDatabaseMade(d.data());
  fs::remove(db::inFlightPath(d.data() + bank::copyStoreName(true, day)));
  fs::remove(d.data() + bank::copyStoreName(false, day));
  changeTheData();
  std::ofstream(d.data() + "visszavont.txt", std::ios::app) << "egy újabb megjegyzés\n";
  std::ofstream(d.data() + otpFile, std::ios::app) << "a bank ezt kapta";
  const auto before = d.files();

  // Nothing after the end's notice: no table is opened over indexes the start builds.
  const auto texts = restoreFromTheMenu(archive);
  const auto done = std::find(texts.begin(), texts.end(), "Visszatöltés kész: " + archive);
  ASSERT_NE(done, texts.end()) << (texts.empty() ? std::string() : texts.back());
  EXPECT_EQ(std::vector<std::string>(done + 1, texts.end()),
            std::vector<std::string>{"A Program automatikusan kilép! újra kell indítani! "});
  const auto now = d.files();
  for (const char* table : {"atorzs.dbf", "befizet.dbf", "szlafej.dbf", "paramet.dbf"})
    EXPECT_TRUE(now.at(table) == zipped.at(table)) << table;
  for (const std::string& own : {std::string("visszavont.txt"), otpFile, giroFile, otpFile + ".uj",
                                 bank::copyStoreName(true, day)})
    EXPECT_TRUE(now.at(own) == before.at(own)) << own << ": the data directory's own";
  EXPECT_TRUE(now.at(bank::copyStoreName(false, day)) == zipped.at(bank::copyStoreName(false, day)))
      << "the copy the data directory lost";
  EXPECT_FALSE(now.count("ujadatb.jel"));
  EXPECT_FALSE(now.count("otpm0305.ntm"));
  EXPECT_TRUE(namesFrom(d.data(), ".atvetel-").empty());
  nextStartsIndexCheck();
  EXPECT_EQ(indexFault(d.data(), "atorzs", "atorzs1", "NEV"), "");
}

// The backup records what it holds: an archive from which an outside tool took a table,
// or in which it replaced one, is refused with every file as it was; an archive of an
// older version (no record) is judged by today's rule.
TEST_F(Upkeep, AnArchiveWithATableTakenOutOrReplacedIsRefused) {
  d.addressee("000001", "Címzett Kft.");
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240102_0900");
  ASSERT_TRUE(r.ok) << r.error;
  changeTheData();
  std::string otherAtorzs = readAll(d.data() + "atorzs.dbf");
  const auto before = d.files();
  const struct Case {
    const char* what;
    std::vector<std::string> remove;
    std::vector<std::pair<std::string, std::string>> put;
    std::string entry;
  } cases[] = {
      {"the addressees taken out", {"szamla."}, {}, "szamla.dbf"},
      {"the addressees and their indexes", {"szamla"}, {}, "szamla.dbf"},
      {"another data directory's persons, no indexes", {"atorzs"}, {{"atorzs.dbf", otherAtorzs}}, "atorzs.dbf"},
      {"another data directory's persons", {}, {{"atorzs.dbf", otherAtorzs}}, "atorzs.dbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(r.archive, ment() + "szerkesztett.zip", fs::copy_options::overwrite_existing);
    editArchive(ment() + "szerkesztett.zip", c.remove, c.put);
    const auto t = upkeep::visszatolt(ment() + "szerkesztett.zip");
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Hibas);
    EXPECT_EQ(platform::LOWER(t.szoveg), c.entry) << t.indok;
    EXPECT_FALSE(t.indok.empty());
    EXPECT_TRUE(d.files() == before);
    EXPECT_FALSE(stagingLeft());
  }
  // Without the record, as an older version wrote it: the tables every version has suffice.
  fs::copy_file(r.archive, ment() + "regi.zip", fs::copy_options::overwrite_existing);
  editArchive(ment() + "regi.zip", {"szamla"}, {}, false);
  const auto t = upkeep::visszatolt(ment() + "regi.zip");
  EXPECT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
}

namespace {

// The archive's comment as stored, and put back as an outside tool writes it.
std::string archiveComment(const std::string& file) {
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
  int len = 0;
  const char* c = za ? zip_get_archive_comment(za, &len, ZIP_FL_ENC_RAW) : nullptr;
  std::string out = c ? std::string(c, static_cast<std::size_t>(len)) : std::string();
  if (za) zip_discard(za);
  return out;
}
// The bytes put in the end record as they are (the ZIP library takes UTF-8 only).
void setArchiveComment(const std::string& file, const std::string& comment) {
  std::string bytes = readAll(file);
  const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  ASSERT_NE(end, std::string::npos);
  bytes.resize(end + 22);
  bytes[end + 20] = static_cast<char>(comment.size() & 0xFF);
  bytes[end + 21] = static_cast<char>(comment.size() >> 8);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes + comment;
}

}  // namespace

// The backup's record in an archive comment an outside tool edited is still read: Info-ZIP's
// zip -z writes CR LF and drops the last newline, a cut takes the last byte, an editor
// re-encodes the header in CP852; the record then still finds the addressees taken out. A
// comment that begins as a record and cannot be read refuses the archive, never falls
// back to the rule for archives without one, nor, cut short, takes the files after the cut
// for ones put in; nor does a record that some text or a change of case keeps from being
// read.
TEST_F(Upkeep, AnEditedArchiveCommentIsStillTheBackupsRecord) {
  d.addressee("000001", "Címzett Kft.");
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240102_0930");
  ASSERT_TRUE(r.ok) << r.error;
  const std::string comment = archiveComment(r.archive);
  ASSERT_EQ(comment.rfind("DorvanW mentés 1\n", 0), 0u);
  changeTheData();
  const auto before = d.files();
  std::string crlf;
  for (char ch : comment) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  std::string cp852 = comment;
  cp852.replace(cp852.find("\xC3\xA9"), 2, "\x82");
  const struct Case {
    const char* what;
    std::string comment;
    bool readable;
  } cases[] = {
      {"zip -z: CR LF, the last newline dropped", crlf.substr(0, crlf.size() - 2), true},
      {"cut by one byte", comment.substr(0, comment.size() - 1), true},
      {"the header in CP852", cp852, true},
      {"saved by an editor with a UTF-8 byte-order mark", "\xEF\xBB\xBF" + comment, true},
      {"a line spoilt", comment.substr(0, comment.find('\n') + 1) + "nem sor\n" + comment.substr(comment.find('\n') + 1), false},
      {"another record version", "DorvanW mentés 2\n" + comment.substr(comment.find('\n') + 1), false},
      {"cut in half", comment.substr(0, comment.size() / 2), false},
      {"cut after a whole line", comment.substr(0, comment.find('\n', comment.size() / 2) + 1), false},
      {"a line of text put before it", "Mentés a költözés előtt\n" + comment, false},
      {"the header in lower case", platform::LOWER(comment), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(r.archive, ment() + "megjegyzes.zip", fs::copy_options::overwrite_existing);
    setArchiveComment(ment() + "megjegyzes.zip", c.comment);
    editArchive(ment() + "megjegyzes.zip", {"szamla"}, {});
    const auto t = upkeep::visszatolt(ment() + "megjegyzes.zip");
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Hibas);
    if (c.readable) EXPECT_EQ(platform::LOWER(t.szoveg), "szamla.dbf") << t.indok;
    else EXPECT_EQ(t.szoveg + " " + t.indok.substr(0, t.indok.find(')') + 1),
                   "megjegyzes.zip a mentés tartalomjegyzéke (az archívum megjegyzése)") << t.indok;
    EXPECT_TRUE(d.files() == before);
    EXPECT_FALSE(stagingLeft());
  }
  // Edited so, but whole, the archive restores.
  fs::copy_file(r.archive, ment() + "megjegyzes.zip", fs::copy_options::overwrite_existing);
  setArchiveComment(ment() + "megjegyzes.zip", crlf.substr(0, crlf.size() - 2));
  const auto t = upkeep::visszatolt(ment() + "megjegyzes.zip");
  EXPECT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg << " " << t.indok;
}

// A record too long for the archive's comment (an archive of many files) goes into the
// archive as an entry the comment names, and the restore reads it from there.
TEST_F(Upkeep, ARecordTooLongForTheCommentGoesIntoTheArchive) {
  // Files of other programs beside the data, which the backup takes and the restore leaves.
  for (int i = 0; i < 900; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "idegen_program_nagyon_hosszu_fajlneve_amely_a_listat_noveli_%04d.dbf", i);
    std::ofstream(d.data() + name, std::ios::binary) << "x";
  }
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240102_0940");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(archiveComment(r.archive), "DorvanW mentés 1\nlista: dorvanw-mentes.jegyzek\n");
  EXPECT_TRUE(holds(entryNames(r.archive), "dorvanw-mentes.jegyzek"));
  fs::copy_file(r.archive, ment() + "hianyos.zip", fs::copy_options::overwrite_existing);
  editArchive(ment() + "hianyos.zip", {"szamla"}, {});
  const auto t = upkeep::visszatolt(ment() + "hianyos.zip");
  EXPECT_EQ(t.eredmeny, upkeep::Toltes::Hibas);
  EXPECT_EQ(platform::LOWER(t.szoveg), "szamla.dbf") << t.indok;
  const auto whole = upkeep::visszatolt(r.archive);
  EXPECT_EQ(whole.eredmeny, upkeep::Toltes::Kesz) << whole.szoveg << " " << whole.indok;
}

// Two installations back up into one folder at once: neither removes the other's archive
// while it is written; one left by a writer that is gone goes.
TEST_F(Upkeep, TwoBackupsIntoOneFolderLeaveEachOtherAlone) {
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    bool told = false;
    const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240102_1000", [&](int msg, const Value&, const std::string&) {
      if (msg == platform::sys::zipmsg::Compressing && !told) {
        told = true;
        char c = 'x';
        if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(3);
      }
      return Value();
    });
    ::_exit(r.ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const auto mine = upkeep::mentesKeszit(ment(), "DorvanW_20240102_1001");
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  EXPECT_TRUE(mine.ok) << mine.error;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other backup was left to finish";
  auto left = namesFrom(ment(), "");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"DorvanW_20240102_1000.ZIP", "DorvanW_20240102_1001.ZIP"}));
  for (const char* a : {"DorvanW_20240102_1000.ZIP", "DorvanW_20240102_1001.ZIP"}) EXPECT_TRUE(platform::sys::testArchive(ment() + a));
}

// A restore without room is told in one wording wherever the disk runs out (asked before,
// or full at the first or a later write of the extraction): the data folder as the clerk
// knows it, and the room the whole restore needs, never the work folder or a piece of it.
TEST_F(Upkeep, ARestoreWithoutRoomIsToldOnceWayWithTheRoomItNeedsInAll) {
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240102_1100");
  ASSERT_TRUE(r.ok) << r.error;
  const auto listing = platform::sys::archiveListing(r.archive);
  ASSERT_TRUE(listing);
  std::uint64_t archived = 0;
  for (const auto& e : listing->entries) archived += e.size;
  const auto before = d.files();
  const std::string head = "Betelt a lemez: nincs elég szabad hely a(z) " + d.data() + " mappában (a művelethez legalább ";
  std::string first;
  auto check = [&](const upkeep::ToltesEredmeny& t) {
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Sikertelen);
    const std::string told = upkeep::toltesHibaja(t);
    ASSERT_EQ(told.rfind(head, 0), 0u) << told;
    EXPECT_GE(roomTold(told), archived) << "what the restore needs in all: " << told;
    EXPECT_EQ(told.find(".visszatoltes"), std::string::npos) << told;
    EXPECT_NE(told.find("Teendő: szabadítson fel helyet a lemezen"), std::string::npos) << told;
    expectToldForTheClerk(told);
    // One wording: the same up to the room there is now.
    const std::string wording = told.substr(0, told.find(" bájt kell"));
    if (first.empty()) first = wording;
    EXPECT_EQ(wording, first);
    EXPECT_TRUE(d.files() == before);
    EXPECT_FALSE(stagingLeft());
  };
  // At every write of the restore, its extraction's and its replacement's. Those of its
  // event line come once every file is in: the restore stands, and says so.
  int writes = 0;
  std::vector<std::string> files;
  const auto saved = restorable();
  const long was = restoreLines();
  {
    testfault::WriteFault counted(testfault::WriteFault::countOnly(testfault::WriteOp::Write, {}, true));
    ASSERT_EQ(upkeep::visszatolt(r.archive).eredmeny, upkeep::Toltes::Kesz);
    writes = testfault::WriteFault::seen();
    files = testfault::WriteFault::paths();
  }
  d.putBack(before);
  ASSERT_GT(writes, 5);
  int lines = 0;
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE(at);
    upkeep::ToltesEredmeny t;
    {
      testfault::WriteFault full({at, ENOSPC, true, testfault::WriteOp::Write});
      t = upkeep::visszatolt(r.archive);
    }
    if (files[at - 1].rfind(d.data() + "esemeny", 0) == 0) {
      ++lines;
      expectInWithItsLineOnce(t, saved, was, "betelt a lemez: nincs elég szabad hely a(z) " + d.data() + " mappában");
    } else {
      check(t);
    }
    d.putBack(before);
  }
  EXPECT_GT(lines, 1);
  // Asked before anything is written: room for the files' bytes is not room for the files.
  for (const std::uint64_t room : {std::uint64_t{0}, archived, archived + 4096}) {
    SCOPED_TRACE(room);
    upkeep::visszatoltesSzabadHely() = [room](const std::string&) { return std::optional<std::uint64_t>(room); };
    const auto t = upkeep::visszatolt(r.archive);
    upkeep::visszatoltesSzabadHely() = platform::sys::freeSpace;
    check(t);
  }
}

// The data folder's disk with a given room, as a file system that gives each file whole
// blocks (of the data folder's file system): a call that finds the files past the room fails
// as on a full disk (ENOSPC, and every later one; a close or a removal goes through), and
// the most the files took beyond what they took at the start is kept.
struct RoomOfBlocks {
  static inline std::string folder;
  static inline std::int64_t block = 4096, base = 0, room = 0, most = 0;
  static inline bool full = false;
  static std::int64_t taken() {
    std::int64_t sum = 0;
    std::set<std::pair<dev_t, ino_t>> seen;  // a file's second name takes no room
    std::error_code ec;
    for (fs::recursive_directory_iterator e(folder, ec), end; !ec && e != end; e.increment(ec)) {
      struct stat st;
      if (::lstat(e->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && seen.insert({st.st_dev, st.st_ino}).second)
        sum += (static_cast<std::int64_t>(st.st_size) + block - 1) / block * block;
    }
    return sum;
  }
  static platform::sys::InjectedFault hook(WriteOp op, const std::string& path) {
    if (path.rfind(folder, 0) != 0) return {};
    const std::int64_t now = taken() - base;
    most = std::max(most, now);
    if (op == WriteOp::Remove || op == WriteOp::Close) return {};
    if (full || now > room) {
      full = true;
      return {platform::sys::FaultAnswer::Error, ENOSPC};
    }
    return {};
  }
  RoomOfBlocks(const std::string& dir, std::int64_t bytes) {
    folder = dir;
    struct statvfs sv {};
    block = ::statvfs(dir.c_str(), &sv) == 0 && sv.f_bsize > 0 ? static_cast<std::int64_t>(sv.f_bsize) : 4096;
    base = taken();
    room = bytes;
    most = 0;
    full = false;
    platform::sys::writeFaultHook = &hook;
  }
  ~RoomOfBlocks() { platform::sys::writeFaultHook = nullptr; }
  // The most the files took, the end's too.
  static std::int64_t peak() { return std::max(most, taken() - base); }
};

// The room a restore asks for is what its own writes take of the disk, in the file system's
// blocks: on a disk with just that room it goes in whole, its event line with it, and it asks
// no more than the few blocks only a worst case takes beyond what it took (the pages an index
// may split into, the work folder's names); with one byte less it is refused before anything
// is written.
TEST_F(Upkeep, ARestoreFitsTheRoomItAsksForAndAsksNoMoreThanItMayTake) {
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240102_1100");
  ASSERT_TRUE(r.ok) << r.error;
  changeTheData();
  const auto before = d.files();
  const long was = restoreLines();
  auto withRoom = [](std::uint64_t room) {
    upkeep::visszatoltesSzabadHely() = [room](const std::string&) { return std::optional<std::uint64_t>(room); };
  };
  withRoom(0);
  const std::uint64_t asked = roomTold(upkeep::toltesHibaja(upkeep::visszatolt(r.archive)));
  ASSERT_GT(asked, 0u);
  withRoom(asked - 1);
  const auto refused = upkeep::visszatolt(r.archive);
  EXPECT_EQ(refused.eredmeny, upkeep::Toltes::Sikertelen);
  EXPECT_EQ(roomTold(upkeep::toltesHibaja(refused)), asked);
  EXPECT_TRUE(d.files() == before);
  withRoom(asked);
  upkeep::ToltesEredmeny t;
  std::int64_t took = 0, block = 0;
  {
    RoomOfBlocks disk(d.data(), static_cast<std::int64_t>(asked));
    t = upkeep::visszatolt(r.archive);
    took = RoomOfBlocks::peak();
    block = RoomOfBlocks::block;
  }
  upkeep::visszatoltesSzabadHely() = platform::sys::freeSpace;
  EXPECT_EQ(t.eredmeny, upkeep::Toltes::Kesz) << t.szoveg;
  EXPECT_EQ(t.szoveg, "");
  EXPECT_EQ(restoreLines(), was + 1);
  EXPECT_LE(took, static_cast<std::int64_t>(asked));
  // What only a worst case takes: a split page along the path of each of the log's two
  // indexes, and the work folder's names (a few KiB each, whatever the block).
  EXPECT_LE(static_cast<std::int64_t>(asked) - took, 4 * 4096 + block) << "asked " << asked << ", took " << took;
  EXPECT_FALSE(stagingLeft());
}

// A restore that fills the disk, or meets a table it may not replace, says so in
// Hungarian, not that the archive is damaged; every file stays as it was.
TEST_F(Upkeep, ARestoreOntoAFullDiskOrOverARefusedTableSaysWhy) {
  const auto r = upkeep::mentesKeszit(ment(), "DorvanW_20240102_1100");
  ASSERT_TRUE(r.ok) << r.error;
  changeTheData();
  const auto before = d.files();
  for (const int at : {1, 5}) {
    SCOPED_TRACE(at);
    upkeep::ToltesEredmeny t;
    {
      testfault::WriteFault full({at, ENOSPC, true, testfault::WriteOp::Write, ".visszatoltes-"});
      t = upkeep::visszatolt(r.archive);
      EXPECT_GE(testfault::WriteFault::failed(), 1);
    }
    EXPECT_EQ(t.eredmeny, upkeep::Toltes::Sikertelen);
    EXPECT_EQ(t.szoveg.find("Hibás archívum"), std::string::npos) << t.szoveg;
    EXPECT_NE(t.szoveg.find("Betelt a lemez"), std::string::npos) << t.szoveg;
    EXPECT_NE(t.szoveg.find(d.data()), std::string::npos) << "the folder: " << t.szoveg;
    expectToldForTheClerk(upkeep::toltesHibaja(t));
    EXPECT_TRUE(d.files() == before);
    EXPECT_FALSE(stagingLeft());
  }
  // An immutable table (a read-only one refuses the same way to any user but root).
  struct Immutable {
    std::string file;
    bool made = platform::sys::runProgram("chattr", {"+i", file}) == 0;
    ~Immutable() {
      if (made) platform::sys::runProgram("chattr", {"-i", file});
    }
  } immutable{d.data() + "atorzs.dbf"};
  if (!immutable.made) GTEST_SKIP() << "no chattr here";
  upkeep::ToltesEredmeny t;
  try {
    t = upkeep::visszatolt(r.archive);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  EXPECT_EQ(t.eredmeny, upkeep::Toltes::Sikertelen);
  EXPECT_NE(t.szoveg.find("ATORZS.DBF"), std::string::npos) << t.szoveg;
  EXPECT_NE(t.szoveg.find("nincs jogosultság"), std::string::npos) << t.szoveg;
  expectToldForTheClerk(upkeep::toltesHibaja(t));
  EXPECT_TRUE(d.files() == before);
  EXPECT_FALSE(stagingLeft());
}

// The archive and the folder that holds it reach the medium before the archive takes its
// name: a backup failing at any create, sync or rename in the backup folder (a full disk, an
// I/O error that a stick or a share tells only at the sync, a write cut short) is a failed
// backup, told in the one wording, and no archive stands under the name the user notes.
TEST_F(Upkeep, ABackupFailingAtAnyPointOfItsFolderIsAFailedBackupAndLeavesNoArchive) {
  using testfault::FaultAnswer;
  using testfault::WriteFault;
  int points = 0, syncs = 0;
  {
    WriteFault count(WriteFault::countOnly(), ment());
    ASSERT_TRUE(upkeep::mentesKeszit(ment(), "DorvanW_20240103_0800").ok);
    points = WriteFault::seen();
  }
  {
    WriteFault count(WriteFault::countOnly(WriteOp::Sync), ment());
    ASSERT_TRUE(upkeep::mentesKeszit(ment(), "DorvanW_20240103_0801").ok);
    syncs = WriteFault::seen();
  }
  // The archive's data, the folder after its first name, the folders after its shown name.
  ASSERT_GE(syncs, 3);
  fs::remove_all(ment());
  fs::create_directories(ment());
  struct Kind {
    const char* name;
    int err;
    FaultAnswer answer;
  };
  for (const Kind& k : {Kind{"full disk", ENOSPC, FaultAnswer::Error}, Kind{"I/O error", EIO, FaultAnswer::Error},
                        Kind{"short write", ENOSPC, FaultAnswer::Part}}) {
    for (int at = 1; at <= points; ++at) {
      SCOPED_TRACE(std::string(k.name) + " at point " + std::to_string(at) + " of " + std::to_string(points));
      upkeep::MentesEredmeny r;
      {
        WriteFault fault({at, k.err, false, std::nullopt, "", k.answer}, ment());
        r = upkeep::mentesKeszit(ment(), "DorvanW_20240103_0900");
        ASSERT_EQ(WriteFault::failed(), 1);
      }
      EXPECT_FALSE(r.ok);
      expectToldForTheClerk(r.error);
      EXPECT_NE(r.error.find("z adatokon nem változott semmi"), std::string::npos) << r.error;
      if (k.err == ENOSPC) {
        EXPECT_NE(r.error.find("etelt a lemez"), std::string::npos) << r.error;
      } else {
        EXPECT_NE(r.error.find("hiba a lemezen"), std::string::npos) << r.error;
      }
      EXPECT_FALSE(fs::exists(ment() + "DorvanW_20240103_0900.ZIP"));
    }
  }
}

// The journal's copy that cannot be written is named as what failed, not the journal,
// which was read whole.
TEST_F(Upkeep, ABackupWhoseJournalCopyFailsNamesTheCopy) {
  upkeep::MentesEredmeny r;
  {
    testfault::WriteFault fault({1, EIO, false, std::nullopt, "naplo"});
    r = upkeep::mentesKeszit(ment(), "DorvanW_20240103_1000");
    ASSERT_EQ(testfault::WriteFault::failed(), 1);
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("A napló másolata nem írható: ", 0), 0u) << r.error;
  EXPECT_NE(r.error.find("/naplo: " + platform::sys::failureCauseOfErrno(EIO) + ".;A mentés nem készült el"),
            std::string::npos) << r.error;
  EXPECT_EQ(r.error.find("terheles.jnl"), std::string::npos) << r.error;
  expectToldForTheClerk(r.error);
}

// GULARD's take-over on a data directory near full: told in Hungarian, naming the data
// directory (not GULARD's file), before anything goes in; a copy into it that finds the disk
// full says the same.
TEST_F(Upkeep, ATakeOverOnAFullDataDirectoryNamesItBeforeAnythingGoesIn) {
  const std::string in = d.base() + "ATVEVO/";
  fs::create_directories(in);
  for (const char* t : {"menu", "igenylo", "telep"}) fs::copy_file(d.data() + t + ".dbf", in + t + ".dbf");
  d.menu("0007", "Csak a programban");
  const auto before = d.files();
  const std::string full = "Betelt a lemez: nincs elég szabad hely a(z) " + d.data() + " mappában";
  for (const std::uint64_t room : {0u, 4096u, 16384u}) {
    SCOPED_TRACE(std::to_string(room) + " bytes free");
    upkeep::atvetelSzabadHely() = [room](const std::string&) { return std::optional<std::uint64_t>(room); };
    const std::string said = upkeep::gulardAtvetel(in);
    upkeep::atvetelSzabadHely() = platform::sys::freeSpace;
    EXPECT_EQ(said.rfind(full, 0), 0u) << said;
    EXPECT_TRUE(d.files() == before);
    EXPECT_TRUE(namesFrom(d.data(), ".atvetel-").empty());
  }
  // The copy's write fails: the file named with the cause is the table of the data directory
  // it was to replace, not GULARD's file, which nothing wrote to.
  for (int err : {ENOSPC, EROFS}) {
    SCOPED_TRACE(err);
    testfault::WriteFault fault({1, err, true, WriteOp::Write, ".atvetel-"});
    const std::string said = upkeep::gulardAtvetel(in);
    EXPECT_TRUE(testfault::toldByTheDescriber(said, d.data(), err));
    EXPECT_NE(said.find(": " + d.data() + "MENU.DBF" + testfault::describedWords(d.data(), err).cause), std::string::npos)
        << said;
    EXPECT_NE(said.find("Az átvétel nem történt meg"), std::string::npos) << said;
    expectToldForTheClerk(said);
  }
  EXPECT_TRUE(d.files() == before);
  EXPECT_TRUE(namesFrom(d.data(), ".atvetel-").empty());
}

// A take-over whose tables went in but whose indexes cannot be built says so, that the
// tables stand, and that the next start builds the indexes. Where every index write fails,
// the first to fail is the event log's, for the take-over's line: that is told, with the
// tables in, and the next start writes the line once.
TEST_F(Upkeep, ATakeOverWhoseIndexesCannotBeBuiltSaysTheTablesAreInAndTheStartBuildsThem) {
  const std::string in = d.base() + "ATVEVO/";
  fs::create_directories(in);
  for (const char* t : {"menu", "igenylo", "telep"}) fs::copy_file(d.data() + t + ".dbf", in + t + ".dbf");
  const std::string gulardMenu = readAll(in + "menu.dbf");
  d.menu("0007", "Csak a programban");
  const auto before = d.files();
  const auto lines = [&] {
    const auto e = events();
    return std::count(e.begin(), e.end(), "A|Átvétel");
  };
  const auto was = lines();
  struct Case {
    const char* failing;  // the files whose writes fail
    std::string told;
  };
  for (const Case& c : {Case{".indexgen-", "A táblák átkerültek, de az indexeik nem építhetők fel: "},
                        Case{".ntx", "Az eseménynapló bejegyzése nem írható: " + d.data() + "esemeny1.ntx: "}}) {
    SCOPED_TRACE(c.failing);
    setFiles(d.data(), before);
    std::string said;
    {
      testfault::WriteFault fault({1, EIO, true, WriteOp::Write, c.failing}, d.data());
      said = upkeep::gulardAtvetel(in);
    }
    db::DBCLOSEALL();
    EXPECT_EQ(said.rfind(c.told, 0), 0u) << said;
    EXPECT_NE(said.find(c.failing == std::string(".ntx")
                            ? "A fájlok mind a helyükre kerültek, de a feladat eseménynapló-bejegyzése nem íródott ki"
                            : "A hiányzó indexeket a program következő indítása felépíti"),
              std::string::npos)
        << said;
    expectToldForTheClerk(said);
    EXPECT_TRUE(readAll(d.data() + "menu.dbf") == gulardMenu);
    // What was told is what the next start leaves: the tables in, the line there once.
    const auto start = upkeep::felbeszakadtMunkak();
    EXPECT_FALSE(start.varakozik);
    EXPECT_TRUE(readAll(d.data() + "menu.dbf") == gulardMenu);
    EXPECT_EQ(lines(), was + 1);
    EXPECT_TRUE(namesFrom(d.data(), ".atvetel-").empty());
  }
}

TEST(BackupList, ReadsWhatTheBackupWroteAndRefusesSpoiltLines) {
  const std::vector<upkeep::JegyzekSor> files = {
      {"ATORZS.DBF", 1234, 0x0badf00du}, {"ntx/atorzs.ntx", 0, 0xffffffffu}, {"adat\\terheles.jnl", 0, 0}};
  const auto back = upkeep::jegyzekOlvasas(upkeep::mentesJegyzek(files));
  EXPECT_TRUE(back.van);
  EXPECT_EQ(back.hiba, "");
  ASSERT_EQ(back.sorok.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(back.sorok[i].name, files[i].name);
    EXPECT_EQ(back.sorok[i].size, files[i].size);
    EXPECT_EQ(back.sorok[i].crc, files[i].crc);
  }
  // Lines of the record without its head: a record all the same, which cannot be read.
  EXPECT_NE(upkeep::jegyzekOlvasas("0badf00d 12 A.DBF\n").hiba, "");
  EXPECT_FALSE(upkeep::jegyzekOlvasas("Mentés a költözés előtt\n").van) << "a comment of someone's";
  const std::string head = std::string(upkeep::kJegyzekFej) + "\n";
  for (const char* line : {"0badf00g 12 A.DBF\n", "-0000001 12 A.DBF\n", " badf00d 12 A.DBF\n", "0x0badf0 12 A.DBF\n",
                           "+badf00d 12 A.DBF\n", "badf00d 12 A.DBF\n", "0badf00d 1x A.DBF\n", "0badf00d  A.DBF\n",
                           "0badf00d 12 \n", "0badf00d 12\n"}) {
    const auto r = upkeep::jegyzekOlvasas(head + line);
    EXPECT_TRUE(r.van) << line;
    EXPECT_NE(r.hiba, "") << line;
    EXPECT_TRUE(r.sorok.empty()) << line;
  }
}

namespace {

// The restore the start offers for one table lists only the backups that bring that table
// back: an archive without it (or one that is no archive) is not offered, since its pick
// would only be refused; without a table named, every backup is listed.
TEST_F(Upkeep, TheRestoreOfferedForOneTableListsOnlyTheBackupsThatBringItBack) {
  const auto full = upkeep::mentesKeszit(ment(), "DorvanW_20240101_1200");
  ASSERT_TRUE(full.ok) << full.error;
  craftArchive(ment() + "DorvanW_20230101_1200.zip", {{"PARAMET.DBF", readAll(d.data() + "paramet.dbf")}});
  std::ofstream(ment() + "DorvanW_20220101_1200.zip") << "ez nem archívum";
  struct Case {
    const char* table;
    std::vector<std::string> listed;
  };
  const std::string fullName = platform::path::fileName(full.archive);
  for (const Case& c : {Case{"atorzs", {fullName}}, Case{"paramet", {fullName, "DorvanW_20230101_1200.zip"}},
                        Case{"", {fullName, "DorvanW_20230101_1200.zip", "DorvanW_20220101_1200.zip"}}}) {
    SCOPED_TRACE(c.table);
    auto dlg = std::make_shared<upkeep::TOLT>(gui::AppDesktop(), gui::AppDesktop());
    dlg->kellTabla = c.table;
    dlg->create();
    dlg->vizsgal();
    std::vector<std::string> listed;
    for (const Value& row : dlg->dirtmb.items())
      if (const std::string name = row.items()[0].textOr(); !name.empty()) listed.push_back(name);
    EXPECT_EQ(listed, c.listed);
    dlg->Destroy();
  }
}

}  // namespace
