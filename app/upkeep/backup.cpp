#include "app/upkeep/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "app/journal/billinghold.h"
#include "app/journal/journalfile.h"
#include "app/common/formlayout.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/upkeep/archivecheck.h"
#include "app/upkeep/replacement.h"
#include "app/upkeep/units.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ofdlock.h"
#include "platform/core/errorsys.h"
#include "platform/db/inflight.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/sys/checkedio.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/otherwait.h"
#include "proclib/msgbox/appwindow.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/syssvc/formparts.h"

namespace dorvanw::upkeep {

namespace gui = platform::gui;
namespace sys = platform::sys;
namespace path = platform::path;
namespace db = platform::db;
using platform::Args;
using platform::Value;

std::string mentesNev(platform::Date day, const std::string& time) {
  std::string hhmm = time.substr(0, 5);
  hhmm.erase(std::remove(hhmm.begin(), hhmm.end(), ':'), hhmm.end());
  return pubSzoveg("pub_rendsz") + "_" + platform::DTOS(day) + "_" + hhmm;
}

MentesTartalom mentesTartalom() {
  MentesTartalom t;
  const std::string ut = pubSzoveg("pub_ut");
  t.mintak = {ut + "*.db*", ut + "*.ntx"};
  if (gulardKapcsolt()) {
    const std::string g = path::withSlash(path::normalize(platform::ALLTRIM(pubSzoveg("pub_gulardut"))));
    for (const char* p : {"menu.dbf", "igenylo.dbf", "telep.dbf", "menu1.NTX", "menu2.NTX"})
      if (sys::FILE(g + p)) t.mintak.push_back(g + p);  // a missing one is no reason to fail
    t.mintak.push_back(g + "igenylo*.NTX");
    t.mintak.push_back(g + "telep*.NTX");
    t.mappaval = true;
  }
  return t;
}

namespace {

// A table with its memo and index files, taken together; a file of no table stands alone.
struct Csoport {
  std::string tabla;               // the table file ("" for a lone file)
  std::vector<std::string> fajlok;  // the table file first
};

// The files the patterns name, each once: one file under two names (a link, a pattern of
// the other folder reaching it) is known by its identity, looked at once per name.
std::vector<std::string> mintaFajlok(const std::vector<std::string>& mintak) {
  std::vector<std::string> out;
  std::set<std::pair<dev_t, ino_t>> ids;
  std::set<std::string> unseen;  // names whose file could not be looked at: by their path
  for (const auto& p : mintak) {
    const std::string n = path::normalize(p);
    const std::string dir = path::withSlash(path::resolve(path::dirPart(n)));
    const std::string mask = path::fileName(n);
    std::vector<std::string> found;
    if (path::hasWildcards(mask))
      for (const auto& e : sys::listDirectory(dir + mask)) found.push_back(dir + e.name);
    else if (sys::FILE(dir + mask))
      found.push_back(path::resolve(dir + mask));
    for (const auto& f : found) {
      struct stat st {};
      const bool fresh = sys::io::statusAt(f, st) == 0 ? ids.insert({st.st_dev, st.st_ino}).second
                                                     : unseen.insert(path::canonical(f)).second;
      if (fresh) out.push_back(f);
    }
  }
  return out;
}

// Tables with their memo files and indexes: in the data directory the indexes the
// catalogue names for the table, beside it (GULARD's) those whose names begin with its.
std::vector<Csoport> csoportok(const std::vector<std::string>& files, const std::string& ut) {
  const AdatIsmeret ismeret;
  std::vector<Csoport> out;
  std::vector<bool> taken(files.size(), false);
  auto ext = [](const std::string& f) { return platform::LOWER(path::extension(f)); };
  auto stem = [](const std::string& f) { return platform::LOWER(path::stem(f)); };
  std::map<std::string, bool> inData;  // each folder of the files: whether it is the data directory
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (ext(files[i]) != ".dbf") continue;
    Csoport g{files[i], {files[i]}};
    taken[i] = true;
    const std::string dir = path::dirPart(files[i]);
    const auto known = inData.find(dir);
    const bool data = known != inData.end() ? known->second : (inData[dir] = path::sameFile(dir, ut));
    const auto indexes = ismeret.tablaIndexei(stem(files[i]));
    for (std::size_t k = 0; k < files.size(); ++k) {
      if (taken[k] || path::dirPart(files[k]) != dir) continue;
      const std::string s = stem(files[k]), e = ext(files[k]);
      const bool memo = e == ".dbt" && s == stem(files[i]);
      const bool index = e == ".ntx" && (data ? std::find(indexes.begin(), indexes.end(), s) != indexes.end()
                                              : s.rfind(stem(files[i]), 0) == 0);
      if (memo || index) {
        g.fajlok.push_back(files[k]);
        taken[k] = true;
      }
    }
    out.push_back(std::move(g));
  }
  for (std::size_t k = 0; k < files.size(); ++k)
    if (!taken[k]) out.push_back({"", {files[k]}});
  return out;
}

// Copies a file's bytes from an open descriptor, keeping its write time.
// Where a table's records end by its header: a write killed half way (an append, the undo's
// cut) can leave bytes past them that the table does not count as records. They are not
// copied, so that the restore, which takes a table only whole, takes the backup. end gets
// -1 when the file is not that long or its header gives no sound length; 0 or the errno of
// the read the disk refused (never taken for a file without a sound header).
int rekordokVege(int fd, const std::string& path, off_t& end) {
  end = -1;
  unsigned char h[db::kDbfHeadFigures];
  std::size_t got = 0;
  if (const int err = sys::io::readAllAt(fd, h, sizeof h, 0, path, got)) return err;
  struct stat st;
  if (got != sizeof h || sys::io::statusOf(fd, st) != 0) return 0;
  const db::DbfHead figures = db::dbfHeadOf(h);
  const std::uint64_t count = figures.count, header = figures.headerLen, record = figures.recordLen;
  if (header < 33 || record == 0) return 0;
  const std::uint64_t last = header + count * record;
  if (static_cast<std::uint64_t>(st.st_size) > last + 1) end = static_cast<off_t>(last);
  return 0;
}

// The copy's answer: 0 when done, else the errno of the write of the copy that failed, or of
// the read of the file that failed (read).
struct Masolas {
  int err = 0;
  bool read = false;
};

// A copy of the open file `path`; with `table`, one that ends after the records its header
// counts (and their end byte). *crc: the CRC-32 of the bytes copied.
Masolas masol(int from, const std::string& path, const std::string& to, std::uint32_t* crc, bool table = false) {
  int out = -1;
  if (const int err = sys::io::createFile(to, O_WRONLY | O_CREAT | O_TRUNC, 0666, out)) return {err};
  off_t end = -1;
  Masolas failed;
  if (table) failed = {rekordokVege(from, path, end), true};
  char buf[65536];
  off_t at = 0;
  *crc = 0;
  auto put = [&](const char* bytes, std::size_t n) {
    if (const int err = sys::io::writeAll(out, bytes, n, to)) return Masolas{err};
    *crc = sys::crc32(*crc, bytes, n);
    return Masolas{};
  };
  while (failed.err == 0) {
    const std::size_t want = end < 0 ? sizeof buf : static_cast<std::size_t>(std::min<off_t>(sizeof buf, end - at));
    if (want == 0) break;
    std::size_t n = 0;
    if (const int err = sys::io::readSomeAt(from, buf, want, at, path, n)) failed = {err, true};
    if (n == 0 || failed.err != 0) break;
    if ((failed = put(buf, n)).err != 0) break;
    at += static_cast<off_t>(n);
  }
  if (failed.err == 0 && end >= 0) failed = put("\x1a", 1);
  struct stat st;
  if (failed.err == 0 && ::fstat(from, &st) == 0) {
    const struct timespec times[2] = {st.st_mtim, st.st_mtim};
    ::futimens(out, times);
  }
  if (const int closed = sys::io::closeChecked(out, to); failed.err == 0) failed = {closed};
  return failed;
}

// Whether some writer marked the table as having changes in flight (platform/db/inflight.h:
// a byte set in its mark file), whether that writer is gone or still at work: its indexes may
// disagree with it. 0 with marked set, or the errno of the look that failed: a mark that
// cannot be read is never taken for no mark (only a mark file that is not there is none).
// mark: the mark file's path.
int jelolt(const std::string& table, bool& marked, std::string& mark) {
  // By the very name the table engine gives its mark, as it looks for it: a table without
  // one (most of them) costs no search of the folder for another spelling.
  mark = db::inFlightPath(table);
  marked = false;
  int fd = -1;
  if (const int err = sys::io::openExisting(mark, O_RDONLY, fd)) return err == ENOENT ? 0 : err;
  std::string bytes;
  const int failed = sys::io::readWhole(fd, bytes, mark, sys::io::kSmallFileLimit);
  ::close(fd);
  if (failed != 0) return failed;
  marked = bytes.find_first_not_of('\0') != std::string::npos;
  return 0;
}

// A failure of a file of the backup, told by the one describer: nothing of the data changed,
// and no archive was made.
std::string mentesHiba(const std::string& step, const std::string& file, int osCode, const std::string& cause = {},
                       kerno::FileFailure::Kind kind = kerno::FileFailure::Write) {
  kerno::FileFailure f = kerno::fileFailure(step, file, osCode, "A mentés nem készült el; az adatokon nem változott semmi.",
                                            "indítsa újra a mentést", kind);
  f.cause = cause;
  return kerno::failureForUser(f);
}

// Copies a group's files into the folder (under the same names) under one read lock of
// its table: no workstation holds the table alone, none holds a record or the file lock
// (a writer writes the record, its indexes and memo under those), and no index or memo is
// being written. The indexes of a table marked as having changes in flight are left out:
// they may hold entries that do not match the records, which no check of a restore sees;
// the restore leaves the start to build them anew. *copied: the files copied, with their
// CRC-32. "" when done, else why not.
std::string csoportMasolat(const Csoport& g, const std::string& into, int waitMs,
                           std::vector<std::pair<std::string, std::uint32_t>>* copied) {
  std::vector<int> fds;
  auto closeAll = [&] {
    for (int fd : fds) ::close(fd);  // closing a description lets go of its locks
    fds.clear();
  };
  for (const auto& f : g.fajlok) {
    // A link planted among the tables is never followed: what it names is not the kitchen's
    // to carry into an archive that others read and that a restore brings back as data.
    int fd = -1;
    if (const int err = sys::io::openExisting(f, O_RDONLY, fd)) {
      closeAll();
      return mentesHiba("A fájl nem olvasható", f, platform::osCodeFromErrno(err), {}, kerno::FileFailure::Open);
    }
    fds.push_back(fd);
  }
  // The protected-task lock is a record lock of vedo, held by this very task.
  const bool records = !g.tabla.empty() && platform::LOWER(path::stem(g.tabla)) != "vedo";
  // Every lock at once or none: a try that misses one lets go of those it had.
  const auto takeAll = [&] {
    bool all = true;
    for (std::size_t i = 0; i < fds.size() && all; ++i) {
      all = db::ofdTryLock(fds[i], db::kOpenLock, 1, false);
      if (all && i == 0 && records)
        all = db::ofdTryLock(fds[i], db::kRecordLockBase,
                             db::kFileLockStart + db::kFileLockLength - db::kRecordLockBase, false);
    }
    if (all) return true;
    for (int fd : fds) {
      db::ofdUnlock(fd, db::kOpenLock, 1);
      db::ofdUnlock(fd, db::kRecordLockBase, db::kFileLockStart + db::kFileLockLength - db::kRecordLockBase);
    }
    return false;
  };
  // The wait polls with the wait box, which names who writes the table where it can.
  const std::string shown = platform::UPPER(path::fileName(g.fajlok.front()));
  if (!kerno::waitBounded("A(z) " + shown + " fájlba egy másik munkaállomás éppen ír, a mentés addig nem másolhatja",
                          takeAll, waitMs / 10, g.fajlok.front())) {
    closeAll();
    return kerno::heldElsewhereText(path::resolve(g.fajlok.front()), "A mentés nem készült el, az adatokon nem változott semmi.",
                                    "indítsa újra a mentést");
  }
  bool marked = false;
  if (!g.tabla.empty()) {
    std::string mark;
    if (const int err = jelolt(g.tabla, marked, mark)) {
      // Whether its indexes may disagree with it is not known: no copy of the table is made.
      closeAll();
      return mentesHiba("A tábla folyamatban lévő írásainak jelzése nem olvasható", mark,
                        platform::osCodeFromErrno(err), {}, kerno::FileFailure::Read);
    }
  }
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (marked && platform::LOWER(path::extension(g.fajlok[i])) == ".ntx") continue;
    const std::string to = into + path::fileName(g.fajlok[i]);
    std::uint32_t crc = 0;
    if (const Masolas m = masol(fds[i], g.fajlok[i], to, &crc, i == 0 && !g.tabla.empty()); m.err != 0) {
      closeAll();
      // A failed write is the copy's in the work folder, a failed read the table's.
      if (!m.read) return mentesHiba("A fájl nem másolható", to, platform::osCodeFromErrno(m.err));
      return mentesHiba("A fájl nem olvasható", g.fajlok[i], platform::osCodeFromErrno(m.err), {},
                        kerno::FileFailure::Read);
    }
    copied->emplace_back(g.fajlok[i], crc);
  }
  closeAll();
  return {};
}

// The unfinished archives of an older version (named "~..."/".~..." and "...tmp...", no
// lock of their writer to tell a live one): removed once no writer can still be at them.
void regiBefejezetlenekTorlese(const std::string& target) {
  const std::string unfinished = "~" + path::foldCase(pubSzoveg("pub_rendsz")) + "_";
  const std::time_t old = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - 24 * 3600;
  // Listed through the layer: beneath the backup folder the task holds.
  const std::string dir = path::withSlash(path::resolve(target));
  for (const auto& e : sys::listDirectory(dir + "*", "H")) {
    const std::string name = path::foldCase(e.name);
    if ((name.rfind(unfinished, 0) == 0 || name.rfind("." + unfinished, 0) == 0) &&
        name.find(".tmp") != std::string::npos && !e.isDirectory && e.writeTime < old)
      (void)sys::io::removeFile(dir + e.name);
  }
}

}  // namespace

std::function<std::optional<std::uint64_t>(const std::string&)>& mentesSzabadHely() {
  static std::function<std::optional<std::uint64_t>(const std::string&)> free = sys::freeSpace;
  return free;
}

namespace {
// A file of the backup's work folder that could not be written (FERROR() the cause), as
// every failure of a file is told.
// The backup folder with a link standing in its place, which the program does not follow.
std::string linkedFolder(const std::string& folder) {
  return mentesHiba("A mentések mappája nem használható", folder, platform::os::NotRegularFile, {},
                    kerno::FileFailure::Open);
}

std::string copyFailed(const std::string& step, const std::string& file) {
  return mentesHiba(step, file, sys::FERROR());
}
}  // namespace

MentesEredmeny mentesKeszit(const std::string& target, const std::string& base,
                            const sys::ArchiveCallback& callback) {
  MentesEredmeny r;
  const MentesTartalom t = mentesTartalom();
  const std::string ut = path::withSlash(path::resolve(pubSzoveg("pub_ut")));
  auto entryOf = [&](const std::string& file) {
    return t.mappaval ? sys::nameBelowDriveRoot(file) : path::fileName(file);
  };

  // The folder the archive goes into is written by name: never through a link standing
  // in its place.
  if (sys::ownFolder(path::resolve(target)) == sys::io::kNotRegular) {
    r.error = linkedFolder(path::resolve(target));
    return r;
  }
  // Held from here to the end: every name the backup writes or looks at in it is resolved
  // beneath it, so a link put under its name meanwhile leads nowhere.
  sys::HeldFolder mentesMappa;
  if (mentesMappa.holdFolder(path::resolve(target)) == sys::io::kNotRegular) {
    r.error = linkedFolder(path::resolve(target));
    return r;
  }

  // What a killed run left goes first: copies and unfinished archives of this program.
  // Another installation may be writing its archive into the same folder meanwhile: only
  // work folders whose writer is gone (their lock free) go.
  munkaMappakTorlese(ut, {"mentes"});  // copies an older version took inside the data
  const std::string beside = adatKonyvtarSzuloje();
  if (!beside.empty()) munkaMappakTorlese(beside, {kMentesMunka});
  munkaMappakTorlese(path::withSlash(path::resolve(target)), {kArchivumMunka});
  regiBefejezetlenekTorlese(target);

  // The copies the archive is made of are taken outside the data directory, which is backed
  // up itself: in this process's private scratch folder when it has room for them, else in
  // a work folder beside the data directory.
  const auto groups = csoportok(mintaFajlok(t.mintak), ut);
  std::uint64_t bytes = 0;
  for (const auto& g : groups)
    for (const auto& f : g.fajlok)
      if (struct stat st {}; sys::io::statusAt(f, st) == 0) bytes += static_cast<std::uint64_t>(st.st_size);
  const std::string scratch = sys::scratchDirectory();
  const auto room = scratch.empty() ? std::nullopt : mentesSzabadHely()(scratch);
  std::optional<MunkaMappa> copies;
  if (room && *room > bytes + bytes / 8 + (16u << 20)) copies.emplace(scratch, "mentes");
  else if (!beside.empty()) copies.emplace(beside, kMentesMunka);
  if (!copies || copies->ut().empty()) {
    r.error = copies ? copies->hiba()
                     : mentesHiba("A munkamappa nem hozható létre", scratch.empty() ? std::string("?") : scratch, 0,
                                  "nincs rajta elég szabad hely a táblák másolatainak, és az adatkönyvtár mellett "
                                  "sem készíthető");
    return r;
  }
  const std::string staging = copies->ut();

  sys::ZIP zip;
  zip.span = 0;
  std::vector<JegyzekSor> jegyzek;
  {
    // Billing tasks wait meanwhile, so that their units are either whole in the copy or
    // in the journal that goes with it.
    journal::BillingHold hold;
    if (!hold.take(kMentesVaras)) {
      r.error = "Egy másik munkahelyen számlázási művelet fut, a mentés most nem készíthető";
      return r;
    }
    int n = 0;
    for (const auto& g : groups) {
      // Each group in a folder of its own: GULARD's files may share names with the data's.
      const std::string into = staging + std::to_string(++n) + "/";
      // A numbered folder of this run's own work folder: no name in another case can
      // stand there, so it is made without looking through the folder first.
      if (const int code = sys::makeFolder(into); code != 0) {
        r.error = copies->mutat(mentesHiba("A munkamappa nem hozható létre", into, code));
        return r;
      }
      std::vector<std::pair<std::string, std::uint32_t>> copied;
      if (std::string error = csoportMasolat(g, into, kMentesVaras, &copied); !error.empty()) {
        r.error = copies->mutat(error);
        return r;
      }
      for (const auto& [f, crc] : copied) {
        zip.namedfiles.emplace_back(into + path::fileName(f), entryOf(f));
        std::error_code ec;
        jegyzek.push_back({entryOf(f), std::filesystem::file_size(into + path::fileName(f), ec), crc});
      }
    }
    const std::string journal = journal::journalFile();
    const std::string naplo = hold.contents();
    // The journal was read whole: what failed is its copy in the work folder.
    if (!sys::writeFile(staging + "naplo", naplo)) {
      r.error = copyFailed("A napló másolata nem írható", staging + "naplo");
      return r;
    }
    zip.namedfiles.emplace_back(staging + "naplo", entryOf(path::resolve(journal)));
    jegyzek.push_back({entryOf(path::resolve(journal)), naplo.size(), sys::crc32(0, naplo.data(), naplo.size())});
  }
  if (t.mappaval) zip.SaveStructure = 2;
  // The archive records what it holds, so that a restore knows a file an outside tool took
  // out or put in; a record too long for the comment goes in as an entry the comment names.
  zip.comment = mentesJegyzek(jegyzek);
  if (zip.comment.size() > 0xFFFF) {
    const std::string lista = staging + "jegyzek";
    if (!sys::writeFile(lista, zip.comment)) {
      r.error = copyFailed("A mentés tartalomjegyzéke nem írható", lista);
      return r;
    }
    zip.namedfiles.emplace_back(lista, kJegyzekBejegyzes);
    zip.comment = jegyzekHivatkozas();
  }
  // The archive is written in a work folder of its own beside its place, which holds a lock
  // while this process lives, and gets its name only once it has been read back intact. Only
  // this user enters that folder: the archive library makes its temporary file there and
  // sets its mode by name.
  MunkaMappa work(path::withSlash(path::resolve(target)), kArchivumMunka);
  if (work.ut().empty()) {
    // A link put in the folder's place since it was looked at is not followed either.
    r.error = sys::ownFolder(path::resolve(target)) == sys::io::kNotRegular ? linkedFolder(path::resolve(target))
                                                                            : work.hiba();
    return r;
  }
  zip.archivename = work.ut() + base;
  zip.zipcallback = callback;
  if (!zip.dozip()) {
    r.error = mentesHiba({}, {}, zip.lastOsCode(), work.mutat(zip.lastError()));
    return r;
  }
  const std::string written = zip.archivePath();
  if (!sys::FILE(written)) {
    r.error = mentesHiba("Az archívum nem jött létre", work.mutat(written), sys::FERROR(), {}, kerno::FileFailure::Open);
    return r;
  }
  if (std::string why; !sys::testArchive(written, &why)) {
    // What was written does not read back whole: the archive is damaged on its disk.
    r.error = mentesHiba("Az elkészült archívum visszaolvasva hibás", {}, 0, work.mutat(why), kerno::FileFailure::Read);
    sys::FERASE(written);
    return r;
  }
  // The archive takes the backup folder's mode and group, whatever this process's umask:
  // it was made in a folder of this user's alone, and the next member's backup or restore
  // reads it there.
  {
    int fd = -1;
    if (sys::io::openExisting(written, O_RDONLY, fd) == 0) {
      // A drive that keeps no modes (a stick's FAT) refuses it: nothing to keep there.
      const int synced = sys::io::takeFolderMode(fd, path::resolve(target)) == 0 ? sys::io::syncFile(fd, written) : 0;
      const int closed = sys::io::closeChecked(fd, written);
      if (synced != 0 || closed != 0) {
        r.error = mentesHiba("Az archívum jogosultságai nem állíthatók be", work.mutat(written),
                             platform::osCodeFromErrno(synced != 0 ? synced : closed));
        sys::FERASE(written);
        return r;
      }
    }
  }
  // Under the very name the user is asked to note. An archive of that name (an earlier run
  // in the same minute, or another installation backing up into this folder right now) is
  // never replaced: the archive takes the first free name with a suffix instead. The name and
  // the folder that holds it are on the disk before the backup counts as made.
  for (int n = 1; n < 100; ++n) {
    const std::string name = n == 1 ? base : base + "_" + std::to_string(n);
    const std::string shown = target + name + ".ZIP";
    if (sys::FRENAMENEW(written, shown, sys::Naming::Outside) == 0) {
      r.ok = true;
      r.base = name;
      r.archive = path::forOutsideFile(shown);
      return r;
    }
    const int cause = sys::FERROR();
    if (cause != platform::os::FileExists) {
      r.error = mentesHiba("Az archívum nem tehető a helyére", path::forOutsideFile(shown), cause);
      // Renamed but its folder not synced: an archive reported as not made goes from its name.
      if (!sys::FILE(written)) sys::FERASE(shown);
      break;
    }
  }
  if (r.error.empty())
    r.error = mentesHiba("Az archívum nem tehető a helyére", path::forOutsideFile(target + base + ".ZIP"), 0,
                         "a mappában már 99 azonos nevű mentés áll");
  sys::FERASE(written);
  return r;
}

Value MENTHIV() {
  if (shell::MENUTILT()) return {};
  if (!shell::TILTBE(true)) {
    shell::MENUIR();
    return {};
  }
  auto desktop = gui::AppDesktop();
  auto dlg = std::make_shared<MENT>(desktop, desktop);
  dlg->SetModal();
  dlg->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), dlg);
  dlg->vizsgal();
  const Value result = dlg->ShowModal();
  const std::string base = result.textOr();
  std::string event;
  if (base.empty()) {
    kerno::MYMSGBOX("A mentés nem történt meg");
    event = "Sikertelen mentés";
  } else if (base == kMentesHiba) {
    // Its cause, with the name to remove when something planted stands in the way.
    kerno::HIBAUZ(dlg->hiba.empty() ? std::string(kMentesHiba) : std::string(kMentesHiba) + ":\r\r" + dlg->hiba);
    event = "Sikertelen mentés";
  } else {
    kerno::MYMSGBOX("Jegyezze fel a mentés nevét: " + base + ".ZIP", std::string("Mentés kész..."));
    event = "Sikeres mentés";
  }
  shell::ESEMIR(event);
  shell::TILTKI();
  shell::MENUIR();
  platform::db::DBCLOSEALL();
  return {};
}

// ---------------------------------------------------------------- layout

_MENT::_MENT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
             std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{511, 266}),
               size.value_or(gui::Size{489, 239}),
               unitDialogColours(std::move(presParam)),
               visible.value_or(false)) {
  namespace form = kerno::form;
  editControls = Value::array();
  taskList = true;
  setTitle("ment");
  Static1 = form::label({52, 144}, {116, 16}, "Az elérhető egységek:", 6);
  lstegys = std::make_shared<vexa2::kvListBox>(nullptr, nullptr, gui::Point{48, 56}, gui::Size{168, 84},
                                               form::background(form::EntryBg));
  Static11 = form::label({228, 120}, {64, 16}, "Szabad hely:", 6);
  kiiro = form::entry({292, 116}, {104, 24});
  kiiro->setPresParam(gui::pp::Bg, Value(form::EntryBg));
  // Room for the bytes free on a disk of today, up to a terabyte.
  kiiro->setBufferLength(15);
  Static12 = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, gui::Point{224, 96}, gui::Size{192, 4});
  Static12->type = 2;
  Static12->clipSiblings = true;
  indit = form::button({224, 56}, {92, 24}, "~Indítás");
  kilep = form::button({324, 56}, {88, 24}, "~Kilépés");
  kilep->tabStop = false;
  broz = std::make_shared<kerno::ABR>(nullptr, nullptr, gui::Point{8, 8}, gui::Size{468, 198}, Value(), false);
  broz->clipSiblings = true;
  pbHelp = std::make_shared<kerno::JIXHELP>(nullptr, nullptr, gui::Point{448, 8}, gui::Size{24, 24});
  pbHelp->setPresParam(gui::pp::Bg, Value(form::ButtonBg));
  pbHelp->setPresParam(gui::pp::Fg, Value(form::ButtonFg));
  pbHelp->tabStop = true;
}

gui::Window& _MENT::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(15);
  vexa2::createOnDrawingArea(*this, {Static1, lstegys, Static11, kiiro, Static12, indit, kilep, broz, pbHelp});
  return *this;
}

// ---------------------------------------------------------------- the dialog

MENT::MENT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
           Value presParam, std::optional<bool> visible, std::optional<std::vector<vexa2::DriveInfo>> drives)
    : _MENT(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  on.close = [this](const Args&) {
    kilep(Value(""));
    return Value();
  };
  ujsor = true;
  adat = Value::array({Value::array({Value(platform::DTOC(platform::DATE()) + "  " + platform::TIME()), Value(0),
                                     Value(0)})});
  setTitle("Mentési egység választás");
  _MENT::kilep->Activate(Value::block([this](const Args&) {
    MENT::kilep(Value(""));
    return Value();
  }));
  _MENT::indit->Activate(Value::block([this](const Args&) {
    MENT::indit();
    return Value();
  }));
  kiiro->Picture(Value("999 999 999 999"));
  kiiro->tabStop = false;
  kiiro->editAble = false;
  lstegys->AddItem(mentesiEgysegek(drives ? *drives : vexa2::GETDRIVES()));
  lstegys->on.itemMarked = [this](const Args&) {
    vizsgal();
    return Value();
  };
  lstegys->SelectItem(Value(1));
  broz->connectarray(adat);
  broz->enableorder(false);
  broz->enablesearch(false);
  broz->addcolumna(Value::array({1, "File", "C", 40, 0, 24}));
  broz->addcolumna(Value::array({2, "méret", "N", 12, 0}));
  broz->addcolumna(Value::array({3, " ", "N", 5, 0}));
  if (auto c = broz->GetColumn(2)) c->picture = "@R 999 999 999 999";
  broz->cursorMode = 1;
  broz->hScroll = false;
}

gui::Window& MENT::create() {
  if (Status() == 1) return *this;
  _MENT::create();
  if (Status() != 1) return *this;
  broz->hide();
  lstegys->SetFocus();
  pbHelp->mutat = "kozosmentes";
  return *this;
}

void MENT::vizsgal() {
  // The bytes free where the archive would go; a backup directory not made yet (the run
  // makes it) lies on the disk of the nearest folder above it.
  std::filesystem::path folder(path::resolve(egysegMappa(lstegys->GetData().textOr())));
  std::optional<std::uint64_t> free = sys::freeSpace(folder.string());
  while (!free && folder.has_relative_path()) {
    folder = folder.parent_path();
    free = sys::freeSpace(folder.string());
  }
  kiiro->SetData(Value(static_cast<double>(free.value_or(0))));
}

void MENT::kilep(const Value& result) { endUnitDialog(*this, result); }

void MENT::indit() {
  const std::string caption = lstegys->GetData().textOr();
  const std::string target = egysegMappa(caption);
  if (!kerno::DONTES("Mentés " + target + " útvonalra indulhat?")) return;
  const std::string base = mentesNev(platform::DATE(), platform::TIME());
  const std::string mentut = pubSzoveg("pub_mentut");
  if (!mentut.empty() && !sys::isDirectory(mentut)) sys::DIRMAKE(mentut);
  this->mentut = target;
  mentfile = base;
  setTitle("mentés ...");
  broz->show();
  const MentesEredmeny r = mentesKeszit(target, base, [this](int msg, const Value& info, const std::string& text) {
    callback(msg, info, text);
    return Value();
  });
  if (r.ok) mentfile = r.base;
  hiba = r.ok ? std::string() : r.error;
  kilep(Value(r.ok ? r.base : std::string(kMentesHiba)));
}

void MENT::callback(int nmsgnum, const Value& tmb, const std::string&) {
  auto item = [&tmb](std::size_t n) { return tmb.isArray() && n <= tmb.items().size() ? tmb.items()[n - 1] : Value(); };
  if (nmsgnum == platform::sys::zipmsg::NextDisk) {
    const int next = static_cast<int>(platform::VAL(item(2).textOr()).numOr(0)) + 1;
    kerno::MYMSGBOX("Kérem a következő lemezt! (" + std::to_string(next) + ")",
                    item(1).textOr() + " következő lemez");
  } else if (nmsgnum == platform::sys::zipmsg::Compressing && ujsor) {
    adat.items().push_back(Value::array({item(2), platform::VAL(item(3).textOr()), item(5)}));
    broz->connectarray(adat);
    broz->GoBottom();
    broz->RefreshAll();
    ujsor = false;
  } else if (nmsgnum == platform::sys::zipmsg::Compressing) {
    const int row = broz->recno();
    if (row >= 1 && row <= static_cast<int>(adat.items().size())) {
      Value r = adat.items()[row - 1];
      if (r.isArray() && r.items().size() >= 3) r.items()[2] = item(5);
    }
    broz->refreshcurrent();
  } else if (nmsgnum == platform::sys::zipmsg::FileDone) {
    ujsor = true;
  }
}

const platform::ClassInfo& _MENT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_ment", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& MENT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("ment", {&_MENT::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::upkeep
