#include "app/upkeep/replacement.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/upkeep/units.h"
#include "platform/db/ofdlock.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"

namespace dorvanw::upkeep {

namespace fs = std::filesystem;
namespace path = platform::path;
namespace db = platform::db;

namespace {

constexpr const char* kZar = ".zar";          // the lock a living work folder holds
constexpr const char* kLista = "lista";       // the moves of a replacement, once synced
constexpr const char* kUjLista = "lista.uj";  // the list while it is written
// A work folder without its lock (an older version's, which may still be at work on
// another workstation, or one just being made) counts as left behind once it is this old.
constexpr auto kZarNelkul = std::chrono::hours(1);

// The kinds of replacement, as the start names them to the user (nominative, accusative).
struct Nev {
  const char* kind;
  const char* alany;
  const char* targy;
};
constexpr Nev kNevek[] = {{"visszatoltes", "visszatöltés", "visszatöltést"},
                          {"atvetel", "GULARD átvétel", "GULARD átvételt"}};
const Nev& nevOf(const std::string& kind) {
  for (const auto& n : kNevek)
    if (kind == n.kind) return n;
  static const Nev other{"", "fájlcsere", "fájlcserét"};
  return other;
}

// The work folders an older version's backup left inside the data directory.
constexpr const char* kRegiMentesKind = "mentes";

bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

void syncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool syncFile(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void step() {
  if (auto& hook = CsereEgyseg::onStep()) hook();
}

struct Lepes {
  std::string cel, uj, regi;
  bool voltRegi = false;
  ino_t ujSzama = 0;  // the new file's inode: a rename keeps it, so it tells a move made
};

ino_t inodeOf(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The list: a line naming the kind, one line per move (target, new file or "", the old
// file's second name, whether there was an old file, the new file's inode), and a closing
// line.
bool listaIras(const std::string& folder, const std::string& kind, const std::vector<Lepes>& lepesek) {
  std::string text = "CSERE\t" + kind + "\n";
  for (const auto& l : lepesek) {
    for (const std::string* p : {&l.cel, &l.uj, &l.regi})
      if (p->find_first_of("\t\n") != std::string::npos) return false;
    text += "L\t" + l.cel + "\t" + l.uj + "\t" + l.regi + "\t" + (l.voltRegi ? "1" : "0") + "\t" +
            std::to_string(l.ujSzama) + "\n";
  }
  text += "VEGE\n";
  const std::string uj = folder + kUjLista;
  const int fd = ::open(uj.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(uj.c_str(), (folder + kLista).c_str()) != 0) return false;
  syncFolder(folder);
  return true;
}

bool listaOlvasas(const std::string& folder, std::string& kind, std::vector<Lepes>& lepesek) {
  const auto text = platform::sys::readFile(folder + kLista);
  if (!text) return false;
  std::size_t pos = 0;
  bool closed = false;
  while (pos < text->size()) {
    const std::size_t end = text->find('\n', pos);
    if (end == std::string::npos) return false;
    std::vector<std::string> f;
    for (std::size_t i = pos;;) {
      const std::size_t tab = text->find('\t', i);
      if (tab == std::string::npos || tab > end) {
        f.push_back(text->substr(i, end - i));
        break;
      }
      f.push_back(text->substr(i, tab - i));
      i = tab + 1;
    }
    if (f[0] == "CSERE" && f.size() == 2) kind = f[1];
    else if (f[0] == "L" && f.size() == 6)
      lepesek.push_back({f[1], f[2], f[3], f[4] == "1", static_cast<ino_t>(std::strtoull(f[5].c_str(), nullptr, 10))});
    else if (f[0] == "VEGE") closed = true;
    else return false;
    pos = end + 1;
  }
  return closed;
}

// Whether the move has been made: the new file stands in the target's place, or the file
// that goes is gone.
bool megtortent(const Lepes& l) { return l.uj.empty() ? !exists(l.cel) : inodeOf(l.cel) == l.ujSzama; }

// The old file's second name in the work folder: a hard link, or a synced copy that takes
// its name only whole.
bool regiMegtartasa(const Lepes& l) {
  if (::link(l.cel.c_str(), l.regi.c_str()) == 0) return true;
  const std::string work = l.regi + ".uj";
  if (!platform::sys::copyFile(l.cel, work) || !syncFile(work) || ::rename(work.c_str(), l.regi.c_str()) != 0) {
    ::unlink(work.c_str());
    return false;
  }
  return true;
}

// Makes one move unless it is made: the old file keeps its second name first.
bool lep(const Lepes& l) {
  if (megtortent(l)) return true;
  if (l.voltRegi && !exists(l.regi) && exists(l.cel)) {
    step();
    if (!regiMegtartasa(l)) return false;
  }
  step();
  if (l.uj.empty()) return ::unlink(l.cel.c_str()) == 0 || errno == ENOENT;
  return inodeOf(l.uj) == l.ujSzama && ::rename(l.uj.c_str(), l.cel.c_str()) == 0;
}

// Every move can still be finished: each new file is in the work folder or in its place.
bool befejezheto(const std::vector<Lepes>& lepesek) {
  for (const auto& l : lepesek)
    if (!l.uj.empty() && !megtortent(l) && inodeOf(l.uj) != l.ujSzama) return false;
  return true;
}

// Puts every old file back, the last move first; false when one cannot be.
bool visszaallit(const std::vector<Lepes>& lepesek) {
  bool ok = true;
  for (auto l = lepesek.rbegin(); l != lepesek.rend(); ++l) {
    if (!megtortent(*l)) continue;
    if (l->voltRegi) ok = ::rename(l->regi.c_str(), l->cel.c_str()) == 0 && ok;
    else if (!l->uj.empty()) ::unlink(l->cel.c_str());
  }
  return ok;
}

void celokSync(const std::vector<Lepes>& lepesek) {
  std::vector<std::string> dirs;
  for (const auto& l : lepesek) {
    const std::string d = path::dirPart(l.cel);
    if (std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(d);
  }
  for (const auto& d : dirs) syncFolder(d);
}

// The tables of the moves, held as an exclusive open holds them while the moves are made:
// the name of the first one another workstation has open, "" when all are held.
std::string tablakFogasa(const std::vector<Lepes>& lepesek, std::vector<int>& fds) {
  for (const auto& l : lepesek) {
    if (!path::equalsNoCase(path::extension(l.cel), ".dbf") || !exists(l.cel)) continue;
    const int fd = ::open(l.cel.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    fds.push_back(fd);
    if (!db::ofdTryLock(fd, db::kOpenLock, 1, true)) return platform::UPPER(path::fileName(l.cel));
  }
  return {};
}

enum class Mappa { Elo, Nincs, Maradek };

// Takes the lock of a work folder: Elo while its process lives, Maradek (its lock now held
// in *fd) when it was left behind.
Mappa mappaAllapot(const std::string& folder, int* fd) {
  *fd = ::open((folder + kZar).c_str(), O_RDWR | O_CLOEXEC);
  if (*fd >= 0) {
    if (db::ofdTryLock(*fd, 0, 1, true)) return Mappa::Maradek;
    ::close(*fd);
    *fd = -1;
    return Mappa::Elo;
  }
  std::error_code ec;
  const auto made = fs::last_write_time(folder, ec);
  if (ec) return Mappa::Nincs;
  return fs::file_time_type::clock::now() - made > kZarNelkul ? Mappa::Maradek : Mappa::Elo;
}

// The work folders of those kinds in a folder.
std::vector<std::string> mappak(const std::string& in, const std::vector<std::string>& kinds) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(in, ec)) {
    const std::string name = e.path().filename().string();
    std::error_code ec2;
    if (!e.is_directory(ec2) || e.is_symlink(ec2)) continue;
    for (const auto& k : kinds)
      if (name.rfind("." + k + "-", 0) == 0) out.push_back(path::withSlash(e.path().string()));
  }
  return out;
}

// A replacement left by a dead process: finished, or undone when it cannot be; the folder
// goes unless nothing could be put right.
void befejezes(const std::string& folder, const std::string& kind, const std::vector<Lepes>& lepesek,
               Rendrakas& r) {
  const Nev& nev = nevOf(kind);
  std::vector<int> fds;
  auto release = [&] {
    for (int fd : fds) ::close(fd);
  };
  if (const std::string held = tablakFogasa(lepesek, fds); !held.empty()) {
    release();
    r.varakozik = true;
    r.uzenetek.push_back(std::string("A félbeszakadt ") + nev.alany + " nem fejezhető be, mert egy másik munkahely használja a " +
                         held + " táblát. Lépjen ki a programból minden munkahelyen, majd indítsa újra!");
    return;
  }
  bool finished = false;
  if (befejezheto(lepesek)) {
    finished = true;
    for (const auto& l : lepesek) finished = lep(l) && finished;
  }
  const bool ok = finished || visszaallit(lepesek);
  celokSync(lepesek);
  release();
  if (!ok) {
    r.varakozik = true;
    r.uzenetek.push_back(std::string("A félbeszakadt ") + nev.alany +
                         " nem fejezhető be és nem vonható vissza. A régi fájlok itt vannak: " + folder);
    return;
  }
  ::unlink((folder + kLista).c_str());
  r.uzenetek.push_back(finished ? std::string("A félbeszakadt ") + nev.targy + " befejeztem, minden fájlja a helyére került."
                                : std::string("A félbeszakadt ") + nev.targy + " visszavontam, a korábbi fájlok maradtak.");
}

void mappaTorles(const std::string& folder, bool resolve, Rendrakas* r) {
  int fd = -1;
  if (mappaAllapot(folder, &fd) != Mappa::Maradek) return;
  std::string kind;
  std::vector<Lepes> lepesek;
  bool keep = false;
  if (exists(folder + kLista)) {
    if (!resolve) keep = true;  // only the start finishes it
    else if (listaOlvasas(folder, kind, lepesek)) {
      befejezes(folder, kind, lepesek, *r);
      keep = exists(folder + kLista);
    } else {
      // Never removed unread: it may hold the only copy of an old file.
      keep = true;
      r->uzenetek.push_back("Egy félbeszakadt fájlcsere listája nem olvasható, a fájlok itt maradtak: " + folder);
    }
  }
  if (!keep) {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  if (fd >= 0) ::close(fd);
}

std::string adatKonyvtar() { return path::withSlash(path::resolve(pubSzoveg("pub_ut"))); }

// The folder the data directory lies in ("" when it has none, or only the root).
std::string szuloKonyvtar(const std::string& ut) {
  const std::string parent = path::parentDir(ut);
  return parent == "/" ? std::string() : parent;
}

}  // namespace

// ---------------------------------------------------------------- work folders

MunkaMappa::MunkaMappa(const std::string& in, const std::string& kind) {
  std::string made = path::withSlash(in) + "." + kind + "-XXXXXX";
  if (!::mkdtemp(made.data())) return;
  lock_ = ::open((made + "/" + kZar).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_ < 0 || !db::ofdTryLock(lock_, 0, 1, true)) {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    std::error_code ec;
    fs::remove_all(made, ec);
    return;
  }
  ut_ = made + "/";
}

MunkaMappa::~MunkaMappa() {
  if (!ut_.empty() && !exists(ut_ + kLista)) {
    std::error_code ec;
    fs::remove_all(ut_, ec);
  }
  if (lock_ >= 0) ::close(lock_);
}

void munkaMappakTorlese(const std::string& in, const std::vector<std::string>& kinds) {
  for (const auto& folder : mappak(in, kinds)) mappaTorles(folder, false, nullptr);
}

std::string adatKonyvtarSzuloje() { return szuloKonyvtar(adatKonyvtar()); }

// ---------------------------------------------------------------- the unit

std::function<void()>& CsereEgyseg::onStep() {
  static std::function<void()> hook;
  return hook;
}

CsereEgyseg::CsereEgyseg(const std::string& kind) : kind_(kind), mappa_(adatKonyvtar(), kind) {}

void CsereEgyseg::hozzaad(const std::string& target, const std::string& incoming) {
  lepesek_.emplace_back(target, incoming);
}

std::string CsereEgyseg::vegrehajt() {
  if (mappa().empty()) return "A munkamappa nem hozható létre";
  std::vector<Lepes> lepesek;
  for (std::size_t i = 0; i < lepesek_.size(); ++i) {
    const auto& [cel, uj] = lepesek_[i];
    lepesek.push_back({cel, uj, mappa() + "regi-" + std::to_string(i), exists(cel), uj.empty() ? 0 : inodeOf(uj)});
  }
  // The new files reach the disk before the list that makes them the unit's.
  for (const auto& l : lepesek)
    if (!l.uj.empty() && !syncFile(l.uj)) return "A fájl nem írható: " + l.uj;
  if (!listaIras(mappa(), kind_, lepesek)) return "A csere listája nem írható: " + mappa();
  std::string error;
  for (const auto& l : lepesek)
    if (!lep(l)) {
      error = "A fájl nem tehető a helyére: " + l.cel;
      break;
    }
  if (!error.empty() && !visszaallit(lepesek)) {
    // The list stays: the next start puts the old files back.
    celokSync(lepesek);
    return error + " (a régi fájlok: " + mappa() + ")";
  }
  celokSync(lepesek);
  ::unlink((mappa() + kLista).c_str());
  return error;
}

// ---------------------------------------------------------------- the start

Rendrakas felbeszakadtMunkak() {
  Rendrakas r;
  const std::string ut = adatKonyvtar();
  for (const auto& folder : mappak(ut, {"visszatoltes", "atvetel", kRegiMentesKind})) mappaTorles(folder, true, &r);
  if (const std::string beside = szuloKonyvtar(ut); !beside.empty()) munkaMappakTorlese(beside, {kMentesMunka});
  return r;
}

}  // namespace dorvanw::upkeep
