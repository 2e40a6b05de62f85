#include "app/upkeep/replacement.h"

#include <sys/stat.h>

#include <cerrno>

#include "app/datadict/dbfell.h"
#include "app/datadict/dictionary.h"
#include "app/shell/eventlog.h"
#include "app/upkeep/restore.h"
#include "app/upkeep/units.h"
#include "platform/core/error.h"
#include "platform/time/dates.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/error_sys.h"

namespace dorvanw::upkeep {

namespace path = platform::path;

namespace {

// The kinds of replacement, as the start names them to the user (nominative, accusative).
struct Nev {
  const char* kind;
  const char* alany;
  const char* targy;
};
constexpr Nev kNevek[] = {{"visszatoltes", "visszatöltés", "visszatöltést"},
                          {"atvetel", "GULARD átvétel", "GULARD átvételt"},
                          {"telepites", "táblatelepítés", "táblatelepítést"},
                          {"tomorites", "memo fájl tömörítés", "memo fájl tömörítést"},
                          {"strupd", "struktúra módosítás", "struktúra módosítást"},
                          {"graftar", "listatár tömörítés", "listatár tömörítést"},
                          {"pack", "táblatömörítés", "táblatömörítést"}};
const Nev& nevOf(const std::string& kind) {
  for (const auto& n : kNevek)
    if (kind == n.kind) return n;
  static const Nev other{"", "fájlcsere", "fájlcserét"};
  return other;
}

std::vector<std::string> programKinds() {
  std::vector<std::string> kinds{"visszatoltes", "atvetel", "telepites"};
  for (const auto& k : kerno::csereFajtak()) kinds.push_back(k);
  return kinds;
}

// The work folders an older version's backup left inside the data directory.
constexpr const char* kRegiMentesKind = "mentes";

std::string adatKonyvtar() { return path::withSlash(path::resolve(pubSzoveg("pub_ut"))); }

// While the start finishes left replacements: the folder of the indexes (its tables'
// catalogue is not read yet, and the log is opened with its indexes by their own names).
std::string& startIndexes() {
  static std::string dir;
  return dir;
}

// The event log gone from the folder of a unit the start finishes (nothing at all under its
// name): the log is a table the program makes anew, as the table check makes a missing one,
// the clerk told what is lost, so that the unit's line goes into the new log and the start
// goes on. Whether it stands now.
bool naploUjra(const std::string& dir) {
  struct stat st;
  if (platform::sys::io::lookAt(dir + "esemeny.dbf", st) == 0 || errno != ENOENT || platform::sys::FILE(dir + "esemeny.dbf"))
    return false;
  const datadict::TableDef* def = datadict::findTable(datadict::dictionary(""), "esemeny");
  if (def == nullptr) return false;
  // Made, as every table, under the folder's own name (the start holds it for the run).
  const std::string folder = platform::sys::shownNames(dir);
  (void)hianyzoUjraIndulaskor(folder + "esemeny", folder + "esemeny.dbf: a tábla hiányzik.");
  datadict::KREAL("esemeny", def->fields, folder);
  return platform::sys::FILE(dir + "esemeny.dbf");
}

// The event line a replacement carries (day, time, kind, text), into the log once.
std::optional<kerno::FileFailure> esemenyIras(const std::string& dir, const std::vector<std::string>& f) {
  if (f.size() != 4) return std::nullopt;  // no line of this program's
  std::function<void()> open;
  if (!startIndexes().empty())
    open = [&dir] {
      // The indexes of a log made anew here are the gone one's: the index check builds them.
      const bool made = naploUjra(dir);
      if (!platform::db::DBUSEAREA(true, std::nullopt, dir + "esemeny", "ESEMENYZ", true, false))
        throw platform::RuntimeError(platform::ErrorObject{0, "DBFNTX", 0, 2, "az eseménynapló nem nyitható meg"});
      // An index missing is built by the start's index check.
      for (const char* index : {"esemeny1.ntx", "esemeny2.ntx"})
        if (!made && platform::sys::FILE(startIndexes() + index)) platform::db::ORDLISTADD(startIndexes() + index);
    };
  try {
    shell::eventOnce(platform::STOD(f[0]), f[1], f[2], f[3], open);
  } catch (const platform::RuntimeError& e) {
    auto failure = kerno::fileFailureOf(e.error());
    if (!failure) {
      failure = kerno::FileFailure{};
      failure->file = dir + "esemeny.dbf";
      failure->cause = e.error().description;
    }
    failure->step = "Az eseménynapló bejegyzése nem írható";
    return failure;
  }
  return std::nullopt;
}
[[maybe_unused]] const bool kEsemenyIras = (kerno::CsereEgyseg::zarosorIro() = esemenyIras, true);

// The folder the data directory lies in ("" when it has none, or only the root).
std::string szuloKonyvtar(const std::string& ut) {
  const std::string parent = path::parentDir(ut);
  return parent == "/" ? std::string() : parent;
}

std::string uzenet(const kerno::Lezaras& z) {
  using Mod = kerno::Lezaras::Mod;
  const Nev& nev = nevOf(z.kind);
  const std::string a = std::string("A félbeszakadt ") + nev.alany;
  const std::string t = std::string("A félbeszakadt ") + nev.targy;
  switch (z.mod) {
    case Mod::Befejezve: {
      if (z.valtozott.empty()) return t + " befejeztem, minden fájlja a helyére került.";
      // A file that took its new version before the break and was worked on since (another
      // workstation went on with it) is not the task's any more: it stays as it is, and says so.
      std::string files;
      for (std::size_t i = 0; i < z.valtozott.size(); ++i)
        files += (i == 0 ? "" : i + 1 == z.valtozott.size() ? " és " : ", ") +
                 platform::UPPER(path::fileName(z.valtozott[i]));
      return t + " befejeztem. A(z) " + files + (z.valtozott.size() == 1 ? " fájl" : " fájlok") +
             " azonban már a félbeszakadás előtt a helyére került, és azóta megváltozott (a program dolgozott vele a "
             "félbeszakadás után): a mostani állapotában maradt, nem a(z) " + nev.alany + " szerinti, a többi fájl a "
             "helyére került. Nézze meg az adatait, és ha kell, végezze el újra a(z) " + nev.targy + ".";
    }
    case Mod::Visszavonva: return t + " visszavontam, a korábbi fájlok maradtak.";
    case Mod::Foglalt:
      return a + " nem fejezhető be, mert egy másik munkahely használja a " + z.tabla +
             " táblát. Lépjen ki a programból minden munkahelyen, majd indítsa újra!";
    case Mod::Elakadt: {
      kerno::FileFailure f = z.hiba;
      if (z.bent) {
        // Finished but for its line: the data are whole, and the list waits for the line.
        f.step = a + " eseménynapló-bejegyzése nem írható";
        f.work = std::string("A ") + nev.alany + " minden fájlja a helyén van; a program a bejegyzés nélkül nem indul el.";
        f.again = "indítsa újra a programot (az indítás ismét megpróbálja beírni)";
        return kerno::failureForUser(f);
      }
      std::string step = f.step;
      if (!step.empty() && step[0] >= 'A' && step[0] <= 'Z') step[0] = static_cast<char>(step[0] - 'A' + 'a');
      f.step = a + " nem fejezhető be és nem vonható vissza" + (step.empty() ? std::string() : " (" + step + ")");
      f.work = "Az adatkönyvtárban régi és új fájlok vegyesen lehetnek, ezért a program addig nem indul el. A régi "
               "fájlokat a program megőrizte.";
      f.again = "indítsa újra a programot (az indítás ismét megpróbálja befejezni vagy visszavonni)";
      return kerno::failureForUser(f);
    }
    case Mod::Olvashatatlan: {
      kerno::FileFailure f = z.hiba;
      f.work = "Amíg nem olvasható, az adatkönyvtár fájljai vegyesen régiek és újak lehetnek, ezért a program addig "
               "nem indul el.";
      f.todo = "tegye olvashatóvá a listát (a lemez vagy a jogosultság hibájának elhárításával), majd";
      f.again = "indítsa újra a programot";
      return kerno::failureForUser(f);
    }
    case Mod::Masee: {
      kerno::FileFailure f = z.hiba;
      f.step = std::string("Egy ") + nev.alany + " munkamappája áll a mappában, amelyet a program nem nyithat meg";
      f.work = "Lehet, hogy azzal a munkával most is dolgoznak, vagy félbeszakadt, és a mappa fájljai vegyesen "
               "régiek és újak: ezért a program nem indul el. A munkamappához a program nem nyúlt.";
      f.todo = "ha " + z.gazda + " most dolgozik a programmal, várja meg, amíg befejezi; ha nem, ő indítsa el a "
               "programot (az ő indítása befejezi vagy visszavonja a félbeszakadt munkát); ha a mappát nem a program "
               "hagyta ott, távolíttassa el, majd";
      f.again = "indítsa újra a programot";
      return kerno::failureForUser(f);
    }
    case Mod::Listazhatatlan: {
      kerno::FileFailure f = z.hiba;
      f.work = "A program nem indult el, az adatokon nem változott semmi.";
      f.again = "indítsa újra a programot";
      return kerno::failureForUser(f);
    }
    case Mod::Idegen: {
      kerno::FileFailure f = z.hiba;
      f.step = t + " a program nem veszi át";
      f.work = "A program a munkamappához és a benne állókhoz nem nyúlt, és semmit sem követett, amire a listája "
               "mutat. Amíg ott áll, az adatkönyvtárban régi és új fájlok vegyesen lehetnek, ezért a program nem "
               "indul el.";
      f.todo = "ha a cserét egy másik felhasználó kezdte, ő indítsa el a programot (az ő indítása befejezi vagy "
               "visszavonja); ha a mappát nem a program hagyta ott, távolíttassa el, majd";
      f.again = "indítsa újra a programot";
      return kerno::failureForUser(f);
    }
  }
  return {};
}

}  // namespace

std::string adatKonyvtarSzuloje() { return szuloKonyvtar(adatKonyvtar()); }

CsereEgyseg::CsereEgyseg(const std::string& kind) : kerno::CsereEgyseg(kind, adatKonyvtar()) {}

void CsereEgyseg::esemeny(const std::string& kind, const std::string& text) {
  zarosor({platform::DTOS(platform::DATE()), platform::TIME(), kind, text});
}

Rendrakas felbeszakadtMunkak(const std::vector<std::string>& dirs) {
  Rendrakas r;
  using Mod = kerno::Lezaras::Mod;
  const std::string indexes = dirs.size() > 1 && !dirs[1].empty() ? dirs[1] : dirs.empty() ? std::string() : dirs[0];
  startIndexes() = indexes.empty() ? std::string() : path::withSlash(path::resolve(indexes));
  struct Done {
    ~Done() { startIndexes().clear(); }
  } done;
  for (const auto& z : kerno::felbeszakadtCserek(dirs, programKinds())) {
    r.uzenetek.push_back(uzenet(z));
    r.varakozik = r.varakozik || (z.mod != Mod::Befejezve && z.mod != Mod::Visszavonva);
  }
  if (!dirs.empty() && !dirs.front().empty()) {
    const std::string ut = path::withSlash(path::resolve(dirs.front()));
    munkaMappakTorlese(ut, {kRegiMentesKind});
    if (const std::string beside = szuloKonyvtar(ut); !beside.empty()) munkaMappakTorlese(beside, {kMentesMunka});
  }
  return r;
}

Rendrakas felbeszakadtMunkak() {
  return felbeszakadtMunkak(
      {pubSzoveg("pub_ut"), pubSzoveg("pub_ntxut"), pubSzoveg("pub_menuut"), pubSzoveg("pub_listaut")});
}

}  // namespace dorvanw::upkeep
