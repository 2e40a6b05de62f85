#include "proclib/table/replacement.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "platform/core/error.h"
#include "platform/db/dbf.h"
#include "platform/db/ofdlock.h"
#include "platform/db/replacing.h"
#include "platform/sys/digest.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/oscause.h"
#include "platform/sys/checkedio.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/error_sys.h"

namespace kerno {

namespace fs = std::filesystem;
namespace path = platform::path;
namespace db = platform::db;
namespace sys = platform::sys;

namespace {

constexpr const char* kZar = ".zar";          // the lock a living work folder holds
// The lock file while it is made: it takes the name kZar only once its maker holds its lock,
// so that nobody ever finds a living folder's lock free.
constexpr const char* kUjZar = ".zar.uj";
constexpr const char* kLista = "lista";       // the moves of a replacement, once synced
constexpr const char* kUjLista = "lista.uj";  // the list while it is written
constexpr const char* kFejlec = "CSERE2";     // the list's first word: names relative to their folders
// A work folder without its lock (an older version's, which may still be at work on
// another workstation, or one just being made) counts as left behind once it is this old.
constexpr auto kZarNelkul = std::chrono::hours(1);
// What a list holds at most: a line per file of the folder, each of a few names and a digest.
constexpr std::size_t kListaLimit = std::size_t{64} << 20;

bool exists(const std::string& p) {
  struct stat st;
  return sys::io::lookAt(p, st) == 0;
}

// The unit's writes, syncs, renames and links, checked (sys::io): false with errno set.
bool syncFd(int fd, const std::string& p) { return sys::io::syncFile(fd, p) == 0; }
bool syncFolder(const std::string& dir) { return sys::io::syncFolder(dir) == 0; }
// mode, when not 0, is given to the file (on its descriptor) first.
bool syncFile(const std::string& file, mode_t mode = 0) {
  const int fd = sys::io::openFd(file, O_RDONLY);
  if (fd < 0) return false;
  const bool ok = (mode == 0 || sys::io::setMode(fd, mode) == 0) && syncFd(fd, file);
  const int e = errno;
  ::close(fd);
  errno = e;
  return ok;
}
bool renameFile(const std::string& from, const std::string& to) { return sys::io::renameOnly(from, to) == 0; }
bool linkFile(const std::string& from, const std::string& to) {
  return sys::io::linkOnly(from, to) == 0;
}
// A file system that keeps no hard links answers so.
bool noLinks(int err) { return err == EPERM || err == EOPNOTSUPP || err == EMLINK; }

// The permissions of a file the unit puts in a folder where none was: the folder's own
// without the execute bits (its group's included, so a folder shared by a group stays shared).
mode_t fileModeIn(const std::string& dir) {
  struct stat st;
  if (sys::io::statNamed(dir, st) != 0) return 0600;
  return st.st_mode & 0666;
}

// What holds of the files when a step failed before any file moved, or when every file
// moved was put back.
constexpr const char* kNothingChanged = "A feladat nem történt meg: minden régi fájl a helyén maradt, az adatokon nem változott semmi.";

// A step of the unit that failed, for the one describer of failures.
kerno::FileFailure failureOf(const std::string& what, const std::string& where, int err) {
  kerno::FileFailure f;
  f.step = what;
  f.file = where;
  f.osCode = sys::osCodeFromErrno(err);
  f.work = kNothingChanged;
  return f;
}

// A new file's work file that is no longer what the program wrote (a link, a special or
// another file put under its name): told by the file it was to replace, as the clerk knows it.
kerno::FileFailure ujCserelve(const std::string& cel, int err) {
  kerno::FileFailure f = failureOf("A fájl új változata nem tehető a helyére", cel, err);
  f.cause = "a program munkafájlja helyén, amelyben az új változatot készítette, közben más áll (hivatkozás (link) "
            "vagy különleges fájl, vagy egy másik fájl), nem az, amit a program írt";
  f.todo = "nézze meg, ki fér hozzá a mappához (más felhasználó cserélte el a program munkafájlját), majd";
  return f;
}

// The step, the file and the cause, whether the work stands and what to do, as every
// failure of a file is told.
std::string said(const std::string& what, const std::string& where, int err, const char* work = kNothingChanged) {
  kerno::FileFailure f = failureOf(what, where, err);
  f.work = work;
  return sys::withoutWorkFolders(kerno::failureForUser(f));
}

// A work folder that could not be made: nothing was begun in it.
constexpr const char* kNoFolder = "Semmi sem kezdődött el, az adatokon nem változott semmi.";
constexpr const char* kNoWorkFiles = "A feladat nem kezdődhetett el: a program nem készíthette el a munkafájljait";

// The folder a work folder was to be made in could not be held (a link under its name, or
// no folder).
kerno::FileFailure mappaNemTarthato(const std::string& dir, int err) {
  kerno::FileFailure f = failureOf(kNoWorkFiles, dir, err);
  f.kind = FileFailure::Open;
  f.work = kNoFolder;
  if (err == sys::io::kNotRegular) {
    f.cause = "a mappa helyén hivatkozás (link) vagy különleges fájl áll, amelyet a program nem követ";
    f.todo = "tegye vissza a mappát a nevére a hivatkozás helyére, majd";
  }
  return f;
}

// The folder's name no longer leads to the folder the unit holds: nothing was begun.
kerno::FileFailure mappaElvittHiba(const std::string& dir, int err) {
  kerno::FileFailure f = failureOf("A feladat nem kezdődhetett el", dir, err);
  f.osCode = 0;
  f.cause = sys::heldFolderCause(err == sys::io::kNotRegular || err == ENOENT ? err : sys::kFolderMoved);
  f.todo = "tegye vissza a mappát a nevére (és nézze meg, ki cserélte el), majd";
  return f;
}
std::string mappaElvitt(const std::string& dir, int err) { return kerno::failureForUser(mappaElvittHiba(dir, err)); }

void step() {
  if (auto& hook = CsereEgyseg::onStep()) hook();
}

// The size and SHA-256 digest of a regular file, nullopt when it cannot be read whole.
std::optional<std::string> kivonatOf(const std::string& file, std::uint64_t* size) {
  struct stat st;
  if (sys::io::lookAt(file, st) != 0) return std::nullopt;
  // A link or a FIFO standing there is told as such, never read as a file the disk failed.
  if (!S_ISREG(st.st_mode)) {
    errno = sys::io::kNotRegular;
    return std::nullopt;
  }
  const auto bytes = sys::readFile(file);
  if (!bytes) return std::nullopt;
  if (size) *size = bytes->size();
  try {
    return sys::sha256Hex(*bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

struct Lepes {
  // As the list holds them: the target's name in the unit's folder, the new file and the
  // old file's second name inside the work folder, whether there was an old file, and the
  // new file's size and digest.
  std::string celNev, ujRel, regiRel;
  bool voltRegi = false;
  std::uint64_t meret = 0;
  std::string kivonat;
  // The same names under the path this process reaches the folder by (its descriptor), and
  // the target as the user names it (for holding its table, and for the messages).
  std::string cel, uj, regi, celMutat;
  // The new file this process found and read under `uj` (0 when the start took the move
  // from a list): what stands under that name must still be it when it moves.
  dev_t ujDev = 0;
  ino_t ujIno = 0;
};

// The new file still stands under its work name, no link, no FIFO, nothing else in its place.
bool ujMegVan(const Lepes& l) {
  if (l.ujIno == 0) return true;
  struct stat st;
  return sys::io::lookAt(l.uj, st) == 0 && S_ISREG(st.st_mode) && st.st_dev == l.ujDev && st.st_ino == l.ujIno;
}

// The new file of the move stands at p, as the list describes it.
bool azonos(const std::string& p, const Lepes& l) {
  struct stat st;
  if (sys::io::lookAt(p, st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != l.meret)
    return false;
  const auto k = kivonatOf(p, nullptr);
  return k && *k == l.kivonat;
}

// Two names of one and the same regular file.
bool egyFajl(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return sys::io::lookAt(a, sa) == 0 && sys::io::lookAt(b, sb) == 0 && S_ISREG(sa.st_mode) &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// What atirva finds of a move's target.
enum class Atiras { Nem, Igen, Olvashatatlan };

// The move of a file over an old one was made and what it put in place changed since: the
// new file has left the work folder (only the move takes it out), and what stands in the
// target's place is neither it nor the old file (which its second name still holds). Only
// work that went on with the new files changes them: the unit was done (its list left
// behind by a removal that failed), or another workstation took them up since. Either way
// the new files are the ones in use, and the unit is never undone over them. A target
// without an old file tells nothing here: the absence of the old one is no sign of the
// move (another workstation may have made that name since the unit's new file went), only
// the new file itself in its place is (azonos). A target or second name that cannot be
// read is not taken for changed: Olvashatatlan, which nobody decides on.
Atiras atirva(const Lepes& l) {
  struct stat cel, regi;
  if (!l.voltRegi || l.uj.empty() || exists(l.uj) || sys::io::lookAt(l.cel, cel) != 0 || !S_ISREG(cel.st_mode))
    return Atiras::Nem;
  if (sys::io::lookAt(l.regi, regi) != 0 || !S_ISREG(regi.st_mode)) return Atiras::Nem;
  if (cel.st_dev == regi.st_dev && cel.st_ino == regi.st_ino) return Atiras::Nem;
  // A second name that is a copy (a file system without links): its bytes tell.
  const auto most = kivonatOf(l.cel, nullptr), volt = kivonatOf(l.regi, nullptr);
  if (!most || !volt) return Atiras::Olvashatatlan;
  return *most != *volt ? Atiras::Igen : Atiras::Nem;
}

// ---------------------------------------------------------------- the list

// The list of a unit that ends here goes; a removal that fails once is tried again, as the
// start would judge a list left behind anew. 0 where it went, else the errno of the last try.
int listaTorlesHiba(const std::string& folder) {
  int err = 0;
  for (int tries = 0; tries < 2; ++tries)
    if ((err = sys::io::removeFile(folder + kLista)) == 0) return 0;
  return err;
}
bool listaTorles(const std::string& folder) { return listaTorlesHiba(folder) == 0; }

// The list of a unit that was not made, every old file in its place: where it cannot go,
// the new files waiting in the work folder go first, so that the start, finding the list,
// has nothing to finish and leaves the old files (a move whose target another workstation
// made meanwhile keeps its new file: that target is not the unit's to judge).
bool listaElvetes(const std::string& folder, const std::vector<Lepes>& lepesek) {
  if (listaTorles(folder)) return true;
  for (const auto& l : lepesek)
    if (!l.uj.empty() && (l.voltRegi || !exists(l.cel))) (void)sys::io::removeFile(l.uj);
  return listaTorles(folder);
}

bool writeAll(int fd, const std::string& text, const std::string& p) {
  return sys::io::writeAll(fd, text.data(), text.size(), p) == 0;
}

// The list: a line naming the kind, one line per move, and a closing line; written under a
// second name, synced, then renamed and its folder and the folder it lies in synced. "" when
// it is on the disk, else what failed.
std::string listaIras(const std::string& folder, const std::string& base, const std::string& kind,
                      const std::vector<Lepes>& lepesek, const std::vector<std::string>& zarosor, int& failedErr) {
  std::string text = std::string(kFejlec) + "\t" + kind + "\n";
  for (const auto& l : lepesek) {
    for (const std::string* p : {&l.celNev, &l.ujRel, &l.regiRel})
      if (p->find_first_of("\t\n") != std::string::npos) {
        // The list keeps one move a line, its names apart by tabs: such a name cannot be kept.
        std::string shown = (p == &l.celNev ? base : folder) + *p;
        std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
        kerno::FileFailure f = failureOf("A fájl neve nem vehető fel a program munkafájljába", shown, 0);
        f.cause = "a neve tabulátort vagy sortörést tartalmaz, amit a program munkafájlja nem tud tárolni";
        f.todo = "nevezze át a fájlt tabulátor és sortörés nélküli névre, majd";
        return kerno::failureForUser(f);
      }
    text += "L\t" + l.celNev + "\t" + l.ujRel + "\t" + l.regiRel + "\t" + (l.voltRegi ? "1" : "0") + "\t" +
            std::to_string(l.meret) + "\t" + l.kivonat + "\n";
  }
  // The event line the unit carries: its end writes it, and so does a start that finishes it.
  if (!zarosor.empty()) {
    text += "Z";
    for (std::string f : zarosor) {
      std::replace_if(f.begin(), f.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
      text += "\t" + f;
    }
    text += "\n";
  }
  text += "VEGE\n";
  const std::string uj = folder + kUjLista, lista = folder + kLista;
  // The list lies in the work folder, which the clerk never sees: its failures are told by
  // the folder the task works in.
  constexpr const char* kNemIrhato = "A feladat nem kezdődhetett el: a program munkafájlja nem írható";
  int fd = -1;
  if (const int made = sys::io::createFile(uj, O_WRONLY | O_CREAT | O_TRUNC, 0600, fd))
    return said(kNemIrhato, base, failedErr = made);
  bool ok = writeAll(fd, text, uj) && syncFd(fd, uj);
  int err = errno;
  if (const int closed = sys::io::closeChecked(fd, uj); closed != 0 && ok) {
    ok = false;
    err = closed;
  }
  if (!ok) {
    (void)sys::io::removeFile(uj);
    return said(kNemIrhato, base, failedErr = err);
  }
  if (!renameFile(uj, lista)) {
    err = errno;
    (void)sys::io::removeFile(uj);
    return said(kNemIrhato, base, failedErr = err);
  }
  // The list, and the work folder that holds it, are on the disk before any file moves.
  if (!syncFolder(folder) || !syncFolder(base)) {
    err = errno;
    listaElvetes(folder, lepesek);
    return said(kNemIrhato, base, failedErr = err);
  }
  return {};
}

enum class Olvasas { Rendben, Olvashatatlan, Idegen };

// A name the list may hold: one plain name of the unit's folder or of its work folder, no
// folder part at all, so that nothing the start finishes or undoes is ever reached through a
// subfolder (which may be a link to anywhere).
bool sajatNev(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The name of the user the uid is ("" when the system knows none).
std::string felhasznaloNeve(uid_t uid) {
  struct passwd pw, *found = nullptr;
  char buf[1024];
  if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) != 0 || !found || !found->pw_name) return {};
  return found->pw_name;
}

// "" when the file or folder st describes is this user's own and nobody else may write it,
// else why not: only such left work is taken up, since another member of the share's group
// could have written anything in it.
// mi names it, miT in the accusative.
std::string idegenOka(const struct stat& st, const char* mi, const char* miT) {
  if (st.st_uid != ::geteuid()) {
    const std::string name = felhasznaloNeve(st.st_uid);
    return std::string(mi) + " nem ennek a felhasználónak a sajátja, hanem " +
           (name.empty() ? "a(z) " + std::to_string(st.st_uid) + " számú felhasználóé"
                         : "a(z) " + name + " felhasználóé");
  }
  if ((st.st_mode & 022) != 0) return std::string(miT) + " mások is írhatják";
  return {};
}

// Reads the list of the work folder `folder` that lies in `base`; the names are resolved
// under these paths. `ok`: why it cannot be read (Olvashatatlan), or why it is not taken up
// (Idegen: the list is not this user's own, or it names a file through a folder).
Olvasas listaOlvasas(const std::string& folder, const std::string& base, std::string& kind,
                     std::vector<Lepes>& lepesek, std::vector<std::string>& zarosor, std::string& ok) {
  const std::string lista = folder + kLista;
  struct stat st;
  const int fd = sys::io::openFd(lista, O_RDONLY, &st);
  if (fd < 0) {
    ok = lista + " (" + hibaOka(errno) + ")";
    return Olvasas::Olvashatatlan;
  }
  if (std::string why = idegenOka(st, "a lista", "a listát"); !why.empty()) {
    ::close(fd);
    ok = why;
    return Olvasas::Idegen;
  }
  std::string text;
  const int read = sys::io::readWhole(fd, text, lista, kListaLimit);
  ::close(fd);
  if (read != 0) {
    ok = lista + " (" + hibaOka(read) + ")";
    return Olvasas::Olvashatatlan;
  }
  auto broken = [&] {
    ok = lista + " (a lista hibás vagy ismeretlen formájú)";
    return Olvasas::Olvashatatlan;
  };
  std::size_t pos = 0;
  bool head = false, closed = false;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    if (end == std::string::npos || closed) return broken();
    std::vector<std::string> f;
    for (std::size_t i = pos;;) {
      const std::size_t tab = text.find('\t', i);
      if (tab == std::string::npos || tab > end) {
        f.push_back(text.substr(i, end - i));
        break;
      }
      f.push_back(text.substr(i, tab - i));
      i = tab + 1;
    }
    pos = end + 1;
    if (!head) {
      if (f.size() != 2 || f[0] != kFejlec) return broken();
      kind = f[1];
      head = true;
    } else if (f[0] == "L" && f.size() == 7) {
      Lepes l;
      l.celNev = f[1];
      l.ujRel = f[2];
      l.regiRel = f[3];
      l.voltRegi = f[4] == "1";
      l.meret = std::strtoull(f[5].c_str(), nullptr, 10);
      l.kivonat = f[6];
      for (const std::string* name : {&l.celNev, &l.regiRel, &l.ujRel})
        if (!sajatNev(*name) && !(name == &l.ujRel && name->empty())) {
          ok = "a lista a(z) " + *name + " fájlt nem a mappa saját neveként nevezi meg";
          return Olvasas::Idegen;
        }
      l.cel = base + l.celNev;
      l.uj = l.ujRel.empty() ? std::string() : folder + l.ujRel;
      l.regi = folder + l.regiRel;
      lepesek.push_back(l);
    } else if (f[0] == "Z" && f.size() > 1 && zarosor.empty()) {
      zarosor.assign(f.begin() + 1, f.end());
    } else if (f.size() == 1 && f[0] == "VEGE") {
      closed = true;
    } else {
      return broken();
    }
  }
  return closed ? Olvasas::Rendben : broken();
}

// ---------------------------------------------------------------- the moves

// waiting, made, its new file gone; a target without an old file whose new file is gone
// and whose name holds another file (another workstation's, made since): the unit's
// finishing and its undo both leave it as it stands.
enum class All { Var, Megtortent, Elveszett, Idegen };

struct Futas {
  std::vector<Lepes>& lepesek;
  std::vector<All> allapot;
  std::string base, mappa;
  kerno::FileFailure failure;
  bool nevFoglalt = false;
  bool fail(const std::string& what, const std::string& where) {
    failure = failureOf(what, where, errno);
    return false;
  }
};

// The old file's second name in the work folder: a hard link, or (where the file system
// keeps none) a synced copy that takes its name only whole.
bool megtart(Futas& f, const Lepes& l) {
  if (linkFile(l.cel, l.regi)) return true;
  if (!noLinks(errno)) return f.fail("A régi fájl nem menthető", l.cel);
  const std::string work = l.regi + ".uj";
  if (!sys::copyFile(l.cel, work) || !syncFile(work) || !renameFile(work, l.regi)) {
    const int e = errno;
    (void)sys::io::removeFile(work);
    errno = e;
    return f.fail("A régi fájl nem menthető", l.cel);
  }
  return true;
}

// Makes one move.
bool mozgat(Futas& f, const Lepes& l) {
  if (l.uj.empty()) return sys::io::removeFile(l.cel) == 0 || f.fail("A fájl nem törölhető", l.cel);
  if (!ujMegVan(l)) {
    f.failure = ujCserelve(l.cel, sys::io::kNotRegular);
    return false;
  }
  if (l.voltRegi) return renameFile(l.uj, l.cel) || f.fail("A fájl nem tehető a helyére", l.cel);
  // A target that had no file is never made over one another workstation put there.
  if (linkFile(l.uj, l.cel)) {
    (void)sys::io::removeFile(l.uj);
    return true;
  }
  const int e = errno;
  if (e == EEXIST || (noLinks(e) && exists(l.cel))) {
    f.nevFoglalt = true;
    errno = EEXIST;
    return f.fail("A fájlt közben más hozta létre", l.cel);
  }
  errno = e;
  if (!noLinks(e)) return f.fail("A fájl nem tehető a helyére", l.cel);
  return renameFile(l.uj, l.cel) || f.fail("A fájl nem tehető a helyére", l.cel);
}

// Makes every waiting move: first every old file gets its second name (made durable), then
// the moves (made durable). False at the first failure, with what failed in f.failure.
bool elore(Futas& f) {
  bool kept = false;
  for (std::size_t i = 0; i < f.lepesek.size(); ++i) {
    const Lepes& l = f.lepesek[i];
    if (f.allapot[i] != All::Var || !l.voltRegi || exists(l.regi) || !exists(l.cel)) continue;
    step();
    if (!megtart(f, l)) return false;
    kept = true;
  }
  if (kept && !syncFolder(f.mappa)) return f.fail("A régi fájlok megőrzése nem írható a lemezre", f.base);
  for (std::size_t i = 0; i < f.lepesek.size(); ++i) {
    if (f.allapot[i] != All::Var) continue;
    step();
    if (!mozgat(f, f.lepesek[i])) return false;
    f.allapot[i] = All::Megtortent;
  }
  return syncFolder(f.base) || f.fail("Az új fájlok áthelyezése nem írható a lemezre", f.base);
}

// Puts every old file back, the last move first, and makes it durable; false when one
// cannot be (f.failure says which).
bool vissza(Futas& f) {
  bool ok = true;
  std::string first;
  for (std::size_t n = f.lepesek.size(); n-- > 0;) {
    const Lepes& l = f.lepesek[n];
    const bool made = f.allapot[n] == All::Megtortent;
    if (!made && !(l.voltRegi && !exists(l.cel))) continue;
    if (!l.voltRegi) {
      if (sys::io::removeFile(l.cel) != 0 && ok) ok = f.fail("A fájl nem törölhető", l.cel);
    } else if (!exists(l.regi)) {
      errno = ENOENT;
      if (ok) ok = f.fail("A régi fájl elveszett", l.cel);
    } else if (!renameFile(l.regi, l.cel)) {
      if (ok) ok = f.fail("A régi fájl nem tehető vissza", l.cel);
    } else {
      f.allapot[n] = All::Var;
    }
  }
  if (ok && !syncFolder(f.base)) ok = f.fail("A régi fájlok visszahelyezése nem írható a lemezre", f.base);
  return ok;
}

// The tables of the moves, held exclusively through the engine while the moves are made:
// the old ones, and the new ones, whose hold goes with them into their place, so another
// workstation finds the table held at every step.
struct Tartas {
  std::vector<std::unique_ptr<db::DbfFile>> files;
  // The table another workstation has open, by the name it was tried by.
  std::string foglaltUt;
  // "" when every table is held here, else the file name (upper case) of the first one
  // another workstation has open.
  // The tables go: the unit's files are in, and others may open them.
  void enged() { files.clear(); }
  std::string fog(const std::vector<Lepes>& lepesek, const std::vector<std::string>& kivetel) {
    for (const auto& l : lepesek) {
      if (!path::equalsNoCase(path::extension(l.cel), ".dbf")) continue;
      bool own = false;
      for (const auto& k : kivetel) own = own || path::sameFile(k, l.celMutat.empty() ? l.cel : l.celMutat);
      if (own) continue;
      for (const std::string* file : {&l.cel, &l.uj}) {
        if (file->empty() || !exists(*file)) continue;
        // The new file under both names (a move whose work folder lost its sync to a power
        // cut): held once, as a second open of it would find it held.
        if (file == &l.uj && egyFajl(l.uj, l.cel)) continue;
        // A target is opened by the name the other workstations open it by (the held
        // folder's name, which the caller checks again), so that their register names them.
        const std::string& open = file == &l.cel && !l.celMutat.empty() ? l.celMutat : *file;
        try {
          files.push_back(db::DbfFile::open(open, true));
        } catch (const platform::RuntimeError& e) {
          if (e.error().osCode == platform::os::SharingViolation) {
            foglaltUt = open;
            return platform::UPPER(path::fileName(l.cel));
          }
          // A table the engine cannot open (damaged, its memo file gone) is open nowhere else.
        } catch (const std::exception&) {
        }
      }
    }
    return {};
  }
};

// ---------------------------------------------------------------- work folders

enum class Mappa { Elo, Maradek, Ismeretlen, Ures };

// Takes the lock of a work folder: Elo while its process lives, Maradek (its lock now held
// in *fd) when it was left behind, Ismeretlen when its lock cannot be opened (*err why).
// A lock this user may only read is tried with a read lock, which a living holder's write
// lock refuses as well.
Mappa mappaAllapot(const std::string& folder, int* fd, int* err) {
  // The lock, or else the lock while it is made (its maker holds that one from before it takes
  // the lock's name, so one found free is a making a kill broke off), or else the lock again:
  // it may have taken its name between the two looks.
  for (const char* name : {kZar, kUjZar, kZar}) {
    const std::string lock = folder + name;
    bool rw = true;
    *fd = sys::io::openFd(lock, O_RDWR);
    if (*fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      rw = false;
      *fd = sys::io::openFd(lock, O_RDONLY);
    }
    if (*fd >= 0) {
      if (db::ofdTryLock(*fd, 0, 1, rw)) return Mappa::Maradek;
      ::close(*fd);
      *fd = -1;
      return Mappa::Elo;
    }
    if (errno != ENOENT) {
      *err = errno;
      return Mappa::Ismeretlen;
    }
  }
  // Empty, without its lock: a process killed between the folder's making and its lock's
  // (one still between the two finds its folder gone and makes another), or an older
  // version's that holds nothing yet. Only an empty folder's removal takes it. Listed and
  // looked at beneath the held folder, never through a name another member swapped.
  std::vector<std::string> names;
  if (sys::namesIn(folder, names) == 0 && names.empty()) return Mappa::Ures;
  struct stat made;
  if (sys::io::lookAt(folder, made) != 0) return Mappa::Elo;
  const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(made.st_mtime);
  return age > kZarNelkul ? Mappa::Maradek : Mappa::Elo;
}

// The work folders of those kinds in the held folder `in`: their names and kinds.
// A listing that fails gives its errno: no left work is ruled out by a folder that could not
// be read. A name that is no folder (a link among them, which is never followed) is none.
int mappak(const sys::HeldFolder& in, const std::vector<std::string>& kinds,
           std::vector<std::pair<std::string, std::string>>& out) {
  out.clear();
  std::vector<std::pair<std::string, bool>> names;
  if (const int err = in.names(names)) return err;
  for (const auto& [name, folder] : names) {
    bool kindName = false;
    for (const auto& k : kinds) kindName = kindName || name.rfind("." + k + "-", 0) == 0;
    if (!kindName) continue;
    struct stat st;
    if (!folder && (::fstatat(in.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))) continue;
    for (const auto& k : kinds)
      if (name.rfind("." + k + "-", 0) == 0) out.emplace_back(name, k);
  }
  return 0;
}

// A replacement left by a dead process in `folder` (which lies in `base`): finished, or
// undone when it cannot be; the list goes only when one of the two is whole.
Lezaras lezaras(const std::string& folder, const std::string& base, const std::string& kind,
                std::vector<Lepes>& lepesek, const std::vector<std::string>& zarosor) {
  Lezaras z;
  z.kind = kind;
  z.mappa = folder;
  Tartas tartas;
  if (std::string held = tartas.fog(lepesek, {}); !held.empty()) {
    z.mod = Lezaras::Mod::Foglalt;
    z.tabla = held;
    return z;
  }
  Futas f{lepesek, {}, base, folder, {}, false};
  bool lost = false;
  for (const auto& l : lepesek) {
    All a;
    if (l.uj.empty()) {
      a = exists(l.cel) ? All::Var : All::Megtortent;
    } else {
      const bool waits = azonos(l.uj, l);
      const Atiras changed = waits || azonos(l.cel, l) ? Atiras::Nem : atirva(l);
      if (changed == Atiras::Olvashatatlan) {
        // Neither finished nor undone over a file it cannot judge: the list stays.
        z.mod = Lezaras::Mod::Elakadt;
        z.hiba = failureOf("A fájl nem olvasható", l.cel, EIO);
        z.hiba.kind = FileFailure::Read;
        return z;
      }
      // The new file both in its place and under its work name: the move reached the
      // target's folder, and a power cut took back only its leaving the work folder (whose
      // sync came later). It was made; the work name goes with the folder.
      if (waits && egyFajl(l.uj, l.cel)) a = All::Megtortent;
      else if (waits && !(!l.voltRegi && azonos(l.cel, l))) a = All::Var;
      else if (waits || azonos(l.cel, l) || changed == Atiras::Igen) a = All::Megtortent;  // linked in, or renamed in
      else if (!l.voltRegi && !exists(l.uj) && exists(l.cel)) a = All::Idegen;
      else a = All::Elveszett;
      // In its place before the break, and worked on since: it stays as it is now, and is told.
      if (a == All::Megtortent && !waits && changed == Atiras::Igen)
        z.valtozott.push_back(l.celMutat.empty() ? l.cel : l.celMutat);
    }
    lost = lost || a == All::Elveszett;
    f.allapot.push_back(a);
  }
  bool finished = !lost && elore(f);
  const bool ok = finished || vissza(f);
  if (!ok) {
    z.mod = Lezaras::Mod::Elakadt;
    z.hiba = f.failure;
    return z;
  }
  // A unit finished has its event line, as its own end would have written it (the writer
  // leaves a line the log holds already); one undone has none. The list goes only after it.
  if (finished && !zarosor.empty() && CsereEgyseg::zarosorIro()) {
    // The log is opened as any table is (its catalogue among the unit's files, say).
    tartas.enged();
    if (auto failed = CsereEgyseg::zarosorIro()(base, zarosor)) {
      z.mod = Lezaras::Mod::Elakadt;
      z.hiba = *failed;
      z.bent = true;
      return z;
    }
  }
  (void)sys::io::removeFile(folder + kLista);
  z.mod = finished ? Lezaras::Mod::Befejezve : Lezaras::Mod::Visszavonva;
  return z;
}

// A work folder whose process may be gone: removed when it is, its replacement (when
// `resolve`) finished or undone first. What the start did goes to `out`. The folder is held
// by its descriptor first: a link under its name is not one, and what the folder holds is
// read, finished and removed through that descriptor only.
void mappaTorles(const sys::HeldFolder& in, const std::string& name, const std::string& kind, bool resolve,
                 std::vector<Lezaras>* out) {
  // Everything below the folder is reached through its descriptor, never through its name.
  const std::string base = in.path(), shown = in.shown() + name + "/";
  sys::HeldFolder held;
  if (const int err = held.hold(base, name)) {
    // Gone meanwhile (its process ended), or a link or no folder under the name (nobody's
    // work, never followed): nothing to judge. A folder this user may not enter is another
    // user's work, living or left half done: told by its owner, and no start goes on beside it.
    struct stat st;
    if (!resolve || !out || err == ENOENT || err == sys::io::kNotRegular ||
        ::fstatat(in.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
      return;
    Lezaras z;
    z.kind = kind;
    z.mappa = shown;
    z.hiba.file = shown;
    z.hiba.kind = FileFailure::Open;
    if (st.st_uid != ::geteuid()) {
      const std::string owner = felhasznaloNeve(st.st_uid);
      z.mod = Lezaras::Mod::Masee;
      z.gazda = owner.empty() ? "a(z) " + std::to_string(st.st_uid) + " számú felhasználó" : "a(z) " + owner + " felhasználó";
      z.ok = "a munkamappa " + (owner.empty() ? "a(z) " + std::to_string(st.st_uid) + " számú felhasználóé"
                                              : "a(z) " + owner + " felhasználóé") +
             ", és csak ő nyithatja meg";
      z.hiba.cause = z.ok;
    } else {
      z.mod = Lezaras::Mod::Olvashatatlan;
      z.ok = shown + " (" + hibaOka(err) + ")";
      z.hiba.step = "Egy félbeszakadt fájlcsere munkamappája nem nyitható meg";
      z.hiba.osCode = platform::osCodeFromErrno(err);
    }
    out->push_back(z);
    return;
  }
  const std::string folder = held.path();
  int fd = -1, err = 0;
  const Mappa a = mappaAllapot(folder, &fd, &err);
  if (a == Mappa::Elo) return;
  if (a == Mappa::Ures) {
    held.release();
    (void)sys::removeEmptyFolder(base + name);
    return;
  }
  struct Release {
    int fd;
    ~Release() {
      if (fd >= 0) ::close(fd);
    }
  } release{fd};
  const std::string lista = folder + kLista;
  struct stat st;
  const bool listaVan = sys::io::lookAt(lista, st) == 0;
  const int listaErr = listaVan ? 0 : errno;
  auto unreadable = [&](int e, const std::string& why) {
    // Never passed over, never removed unread: it may hold the only copy of an old file.
    if (!resolve || !out) return;
    Lezaras z;
    z.kind = kind;
    z.mappa = shown;
    z.mod = Lezaras::Mod::Olvashatatlan;
    z.ok = held.shownIn(why.empty() ? lista + " (" + hibaOka(e) + ")" : why);
    z.hiba.step = "Egy félbeszakadt fájlcsere listája nem olvasható";
    z.hiba.kind = FileFailure::Read;
    if (why.empty()) {
      z.hiba.file = held.shownIn(lista);
      z.hiba.osCode = platform::osCodeFromErrno(e);
    } else {
      z.hiba.cause = z.ok;
    }
    out->push_back(z);
  };
  if (!listaVan && listaErr != ENOENT) return unreadable(listaErr, {});
  if (!listaVan) {
    if (a == Mappa::Maradek) (void)held.removeAll();
    return;
  }
  if (a == Mappa::Ismeretlen) return unreadable(err, {});
  if (!resolve) return;  // only the start finishes it
  // Left work that is not this user's own is left where it stands, untouched and never
  // followed, and told.
  auto idegen = [&](const std::string& why, const std::string& file) {
    if (!out) return;
    Lezaras z;
    z.kind = kind;
    z.mappa = shown;
    z.mod = Lezaras::Mod::Idegen;
    z.ok = why;
    z.hiba.file = file;
    z.hiba.cause = why;
    z.hiba.kind = FileFailure::Read;
    out->push_back(z);
  };
  struct stat self;
  if (::fstat(held.fd(), &self) != 0) return unreadable(errno, {});
  if (std::string why = idegenOka(self, "a munkamappa", "a munkamappát"); !why.empty()) return idegen(why, shown);
  std::string listKind, why;
  std::vector<Lepes> lepesek;
  std::vector<std::string> zarosor;
  switch (listaOlvasas(folder, base, listKind, lepesek, zarosor, why)) {
    case Olvasas::Rendben: break;
    case Olvasas::Olvashatatlan: return unreadable(0, why);
    case Olvasas::Idegen: return idegen(why, held.shownIn(lista));
  }
  for (auto& l : lepesek) l.celMutat = in.shown() + l.celNev;
  Lezaras z;
  if (const int moved = in.stillNamed()) {
    // The folder the user means is no longer the one held: nothing of it is changed.
    z.kind = kind;
    z.mod = Lezaras::Mod::Elakadt;
    z.hiba = mappaElvittHiba(in.shown(), moved);
  } else {
    z = lezaras(folder, base, listKind, lepesek, zarosor);
  }
  z.mappa = shown;
  z.hiba.file = sys::shownNames(held.shownIn(z.hiba.file));
  if (z.mod == Lezaras::Mod::Befejezve || z.mod == Lezaras::Mod::Visszavonva) (void)held.removeAll();
  if (out) out->push_back(z);
}

}  // namespace

std::string hibaOka(int err) { return platform::sys::failureCauseOfErrno(err); }

// ---------------------------------------------------------------- work folders

MunkaMappa::MunkaMappa(const std::string& in, const std::string& kind) {
  const std::string base = path::withSlash(in);
  // The folder it stands in is held first (a link in its place refused, never followed), and
  // the work folder made through that descriptor.
  const auto failed = [this](kerno::FileFailure f) {
    hibaLeiras_ = f;
    hiba_ = sys::withoutWorkFolders(kerno::failureForUser(f));
  };
  if (const int err = hely_.holdFolder(base)) {
    failed(mappaNemTarthato(base, err));
    return;
  }
  int err = 0;
  // The lock is made under another name and locked before it takes its own, so a start
  // elsewhere never finds it free while this one makes the folder. That start takes a work
  // folder still without its lock, or whose lock's making holds nothing, for a dead
  // process's and removes it: this making then finds its folder or its lock file gone (or
  // held by that start), and another is made.
  for (int tries = 0; tries < 3; ++tries) {
    if (const int made = folder_.makeIn(hely_, "." + kind + "-", 0)) {
      kerno::FileFailure f = failureOf(kNoWorkFiles, base, made);
      f.work = kNoFolder;
      failed(f);
      return;
    }
    const std::string making = folder_.path() + kUjZar;
    err = sys::io::createFile(making, O_RDWR | O_CREAT | O_EXCL, 0600, lock_);
    if (lock_ >= 0) {
      if (zarElott()) zarElott()();
      if (!db::ofdTryLock(lock_, 0, 1, true)) err = db::lockBusy(errno) ? ENOENT : (errno ? errno : EBUSY);
      else err = sys::io::renameOnly(making, folder_.path() + kZar);
      if (err == 0) return;
      ::close(lock_);
      lock_ = -1;
    }
    if (err != ENOENT) break;
    folder_.release();
  }
  {
    kerno::FileFailure f = failureOf(kNoWorkFiles, folder_.held() ? folder_.shown() : base, err ? err : EBUSY);
    f.work = kNoFolder;
    failed(f);
  }
  (void)folder_.removeAll();
}

std::function<void()>& MunkaMappa::zarElott() {
  static std::function<void()> hook;
  return hook;
}

MunkaMappa::~MunkaMappa() {
  const bool removed = folder_.held() && !exists(folder_.path() + kLista);
  // The lock goes before the folder does: some network clients keep a file removed while it
  // is open under another name (sshfs and other FUSE clients as ".fuse_hidden...", NFS as
  // ".nfs...") until its last close, and the folder holding it could not go. Without a list
  // nobody takes the folder up meanwhile; a start that finds it unlocked removes it as well.
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  if (removed) (void)folder_.removeAll();
}

std::string MunkaMappa::mutat(std::string text) const {
  return sys::withoutWorkFolders(sys::shownNames(folder_.shownIn(std::move(text))));
}

namespace {
struct Egyutt {
  int elo = 0;  // MunkaMappakEgyutt objects alive
  std::map<std::string, std::shared_ptr<MunkaMappa>> mappak;  // by folder and kind
};
Egyutt& egyutt() {
  thread_local Egyutt e;
  return e;
}
}  // namespace

MunkaMappakEgyutt::MunkaMappakEgyutt() { ++egyutt().elo; }
MunkaMappakEgyutt::~MunkaMappakEgyutt() {
  if (--egyutt().elo == 0) egyutt().mappak.clear();
}

std::shared_ptr<MunkaMappa> ujFajlMunkaMappa(const std::string& in, const std::string& kind) {
  Egyutt& e = egyutt();
  if (e.elo == 0) return std::make_shared<MunkaMappa>(in, kind);
  const std::string key = path::withSlash(in) + '\n' + kind;
  if (auto it = e.mappak.find(key); it != e.mappak.end()) return it->second;
  auto made = std::make_shared<MunkaMappa>(in, kind);
  // One that could not be made is tried again by the next file.
  if (!made->ut().empty()) e.mappak.emplace(key, made);
  return made;
}

void munkaMappakTorlese(const std::string& in, const std::vector<std::string>& kinds) {
  sys::HeldFolder folder;
  if (folder.holdFolder(path::withSlash(in)) != 0) return;
  std::vector<std::pair<std::string, std::string>> found;
  // A clean-up that cannot list the folder leaves it for a later one.
  if (mappak(folder, kinds, found) != 0) return;
  for (const auto& [name, kind] : found) mappaTorles(folder, name, kind, false, nullptr);
}

// ---------------------------------------------------------------- the unit

std::function<void()>& CsereEgyseg::onStep() {
  static std::function<void()> hook;
  return hook;
}

CsereEgyseg::CsereEgyseg(const std::string& kind, const std::string& dir)
    : kind_(kind), dir_(path::withSlash(path::resolve(dir))), mappa_(dir_, kind) {}

void CsereEgyseg::hozzaad(const std::string& target, const std::string& incoming) {
  lepesek_.emplace_back(target, incoming);
}

void CsereEgyseg::hivoTartja(const std::string& target) { hivoTartja_.push_back(target); }

void CsereEgyseg::zarosor(std::vector<std::string> fields) { zarosor_ = std::move(fields); }

std::function<std::optional<FileFailure>(const std::string&, const std::vector<std::string>&)>& CsereEgyseg::zarosorIro() {
  static std::function<std::optional<FileFailure>(const std::string&, const std::vector<std::string>&)> writer;
  return writer;
}

std::string CsereEgyseg::vegrehajt() { return mappa_.mutat(lepesekVegrehajtasa()); }

std::string CsereEgyseg::lepesekVegrehajtasa() {
  listaHiba_ = 0;
  foglalt_.clear();
  nevFoglalt_ = helyen_ = kovetkezoInditase_ = false;
  maradt_.reset();
  if (mappa().empty()) return mappaHiba();
  // The user means the folder of this name: one swapped away since the unit began is no
  // folder to change.
  const sys::HeldFolder& adat = mappa_.hely();
  if (const int moved = adat.stillNamed()) return mappaElvitt(dir_, moved);
  std::vector<Lepes> lepesek;
  for (std::size_t i = 0; i < lepesek_.size(); ++i) {
    const auto& [cel, uj] = lepesek_[i];
    Lepes l;
    l.celNev = path::fileName(cel);
    if (!path::isPlainName(l.celNev) || !path::sameFile(path::dirPart(cel), dir_))
      return "A fájl nem a feladat mappájában van: " + cel;
    l.cel = adat.path() + l.celNev;
    l.celMutat = dir_ + l.celNev;
    l.voltRegi = exists(l.cel);
    l.regiRel = "regi-" + std::to_string(i);
    l.regi = mappa() + l.regiRel;
    if (!uj.empty()) {
      // Only a file right in the work folder: the start takes up no list naming a subfolder.
      if (uj.rfind(mappa(), 0) != 0 || !sajatNev(uj.substr(mappa().size())))
        return "A fájl nem a program munkafájljai között van: " + uj;
      l.uj = uj;
      l.ujRel = uj.substr(mappa().size());
      // A file that replaces another takes its permissions.
      if (l.voltRegi) sys::keepMode(l.cel, l.uj);
      // The new file reaches the disk before the list that makes it the unit's.
      struct stat st;
      const int looked = sys::io::lookAt(l.uj, st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : sys::io::kNotRegular;
      if (looked != 0) return kerno::failureForUser(ujCserelve(l.celMutat, looked));
      l.ujDev = st.st_dev;
      l.ujIno = st.st_ino;
      // A file where none was takes the permissions of the folder's files (its group's
      // write bit included, whatever the umask): it was made in a folder of this user's.
      if (!syncFile(l.uj, l.voltRegi ? 0 : fileModeIn(dir_)))
        return said("A fájl új változata nem írható a lemezre", l.celMutat, errno);
      const auto k = kivonatOf(l.uj, &l.meret);
      if (!k) return said("A fájl új változata nem olvasható vissza", l.celMutat, errno ? errno : EIO);
      l.kivonat = *k;
    }
    lepesek.push_back(l);
  }

  Tartas tartas;
  if (std::string held = tartas.fog(lepesek, hivoTartja_); !held.empty()) {
    foglalt_ = held;
    return kerno::heldElsewhereText(tartas.foglaltUt);
  }
  // The tables are held by their names: still the folder's own.
  if (const int moved = adat.stillNamed()) return mappaElvitt(dir_, moved);
  if (std::string error = listaIras(mappa(), adat.path(), kind_, lepesek, zarosor_, listaHiba_); !error.empty()) {
    kovetkezoInditase_ = exists(mappa() + kLista);
    return error;
  }
  Futas f{lepesek, std::vector<All>(lepesek.size(), All::Var), adat.path(), mappa(), {}, false};
  if (elore(f)) {
    helyen_ = true;
    // Every new file is in: the unit's event line goes to the log, on the disk before the
    // list goes, so that the line and the files stand together. One that cannot be written
    // keeps the list: the next start finds the unit finished and writes the line then.
    if (!zarosor_.empty() && zarosorIro()) {
      // The log is opened as any table is (its catalogue among the unit's files, say).
      tartas.enged();
      if (auto failed = zarosorIro()(adat.path(), zarosor_)) {
        failed->work = "A fájlok mind a helyükre kerültek, de a feladat eseménynapló-bejegyzése nem íródott ki; a "
                       "program következő indítása beírja.";
        failed->again = "indítsa újra a programot";
        return kerno::failureForUser(*failed);
      }
    }
    // Done: a list that cannot go is judged by the start as done too (atirva, and a new
    // name's file changed since is left as it stands), whatever became of the new files. It
    // is told with the task's end (maradt), as the folder and the old files stay till then.
    if (const int err = listaTorlesHiba(mappa()); err != 0)
      maradt_ = fileFailure("", mappa_.nev(), sys::osCodeFromErrno(err), {}, {});
    return {};
  }
  nevFoglalt_ = f.nevFoglalt;
  kerno::FileFailure failure = f.failure;
  if (!vissza(f)) {
    // The list stays for the next start.
    kovetkezoInditase_ = true;
    failure.work = "A feladat félbemaradt, és a régi fájlok sem kerülhettek vissza: a(z) " + dir_ +
                   " mappában most régi és új fájlok vegyesen állnak. A régi fájlok megvannak (a program őrzi őket), "
                   "és a program következő indítása befejezi vagy visszavonja a feladatot; addig ne dolgozzon az "
                   "adatokkal más munkahelyen sem.";
    failure.again = "indítsa újra a programot";
    return kerno::failureForUser(failure);
  }
  kovetkezoInditase_ = !listaElvetes(mappa(), lepesek);
  return kerno::failureForUser(failure);
}

// ---------------------------------------------------------------- the engine's pack

namespace {

// A pack's table and indexes go in through the unit, so a start finishes or undoes a
// pack a kill broke off like any other replacement.
class PackCsere final : public db::FileReplacement {
 public:
  PackCsere(const std::string& kind, const std::string& dir) : csere_(kind, dir) {}
  const std::string& folder() const override { return csere_.mappa(); }
  const std::string& why() const override { return csere_.mappaHiba(); }
  void add(const std::string& target, const std::string& incoming) override { csere_.hozzaad(target, incoming); }
  void heldByCaller(const std::string& target) override { csere_.hivoTartja(target); }
  std::string run() override { return csere_.vegrehajt(); }

 private:
  CsereEgyseg csere_;
};

std::unique_ptr<db::FileReplacement> packCsere(const std::string& kind, const std::string& dir) {
  return std::make_unique<PackCsere>(kind, dir);
}

// Given to the engine as the library loads.
[[maybe_unused]] const bool kPackCsere = (db::fileReplacementHook = packCsere, true);

}  // namespace

// ---------------------------------------------------------------- the start

const std::vector<std::string>& csereFajtak() {
  static const std::vector<std::string> kinds{"tomorites", "strupd", "graftar", db::kPackReplacement};
  return kinds;
}

std::vector<Lezaras> felbeszakadtCserek(const std::vector<std::string>& dirs, const std::vector<std::string>& kinds) {
  std::vector<Lezaras> out;
  std::vector<std::string> seen;
  std::vector<std::string> all = kinds;
  all.push_back(kIndexMunka);
  for (const auto& d : dirs) {
    if (d.empty()) continue;
    const std::string dir = path::withSlash(path::resolve(d));
    bool again = false;
    for (const auto& s : seen) again = again || path::sameFile(s, dir);
    if (again) continue;
    seen.push_back(dir);
    sys::HeldFolder folder;
    std::vector<std::pair<std::string, std::string>> found;
    const int held = folder.holdFolder(dir);
    if (held == ENOENT) continue;  // a folder the settings name that is not there holds no work
    if (const int err = held != 0 ? held : mappak(folder, all, found)) {
      Lezaras z;
      z.mod = Lezaras::Mod::Listazhatatlan;
      z.mappa = dir;
      z.hiba.step = "A mappa tartalma nem olvasható (a program nem láthatja, maradt-e benne félbeszakadt munka)";
      z.hiba.file = dir;
      z.hiba.osCode = platform::osCodeFromErrno(err);
      z.hiba.kind = held != 0 ? FileFailure::Open : FileFailure::Read;
      out.push_back(z);
      continue;
    }
    for (const auto& [name, kind] : found) mappaTorles(folder, name, kind, kind != kIndexMunka, &out);
  }
  return out;
}

}  // namespace kerno
