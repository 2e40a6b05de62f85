#include "app/upkeep/restore.h"

#include <optional>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "app/common/formlayout.h"
#include "app/journal/billinghold.h"
#include "app/journal/journalfile.h"
#include "app/journal/closingwork.h"
#include "app/journal/undo.h"
#include "app/shell/eventlog.h"
#include "app/shell/mainwin.h"
#include "app/shell/menutask.h"
#include "app/datadict/dictionary.h"
#include "app/upkeep/replacement.h"
#include "app/upkeep/units.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/formparts.h"
#include "proclib/table/progend.h"
#include "proclib/table/strumod.h"
#include "proclib/table/strupd.h"

namespace dorvanw::upkeep {

namespace gui = platform::gui;
namespace sys = platform::sys;
namespace path = platform::path;
namespace db = platform::db;
namespace fs = std::filesystem;
using platform::Args;
using platform::Value;

namespace {

// "/"-separated components of an entry name, "." dropped.
std::vector<std::string> components(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= s.size()) {
    std::size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string c = s.substr(i, j - i);
    if (!c.empty() && c != ".") out.push_back(c);
    i = j + 1;
  }
  return out;
}

// A directory's components below the root of its drive, as the backup stores them.
std::vector<std::string> belowDriveRoot(const std::string& dir) {
  std::error_code ec;
  std::string abs = fs::absolute(path::resolve(dir), ec).lexically_normal().string();
  if (ec) abs = path::canonical(dir);
  return components(path::driveOf(abs) ? path::relativeToDrive(abs) : abs);
}

bool sameComponents(const std::vector<std::string>& a, const std::vector<std::string>& b, std::size_t n) {
  if (a.size() < n || b.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!path::equalsNoCase(a[i], b[i])) return false;
  return true;
}

bool matchesAny(const std::string& list, const std::string& name) {
  std::size_t i = 0;
  while (i <= list.size()) {
    std::size_t j = list.find('|', i);
    if (j == std::string::npos) j = list.size();
    if (path::wildMatch(list.substr(i, j - i), name)) return true;
    i = j + 1;
  }
  return false;
}

// Why an entry that names a place outside the data is refused.
constexpr const char* kKivul = "az adatkönyvtáron kívüli helyre mutat";

// The top folder every name of the listing lies under when it is named as the data
// directory itself (an archive made of the folder, not of its contents); "" when none.
std::string dataFolderTop(const sys::ArchiveListing& listing, const std::string& record,
                          const std::vector<std::string>& data) {
  if (data.empty()) return {};
  std::string top;
  for (const auto& e : listing.entries) {
    std::string s = e.name;
    std::replace(s.begin(), s.end(), '\\', '/');
    if (!record.empty() && platform::LOWER(s) == platform::LOWER(record)) continue;
    const auto comps = components(s);
    if (comps.empty() || (comps.size() == 1 && s.back() != '/')) return {};
    if (top.empty()) top = comps.front();
    else if (!path::equalsNoCase(top, comps.front())) return {};
  }
  return path::equalsNoCase(top, data.back()) ? top : std::string();
}

struct Item {
  std::vector<std::string> folder;  // as stored
  std::string name;                 // as stored
  std::string dest;                 // native target
  std::string staged;               // "" for a file that goes without a successor
  FajlFajta fajta = FajlFajta::Ismeretlen;
  std::uint64_t meret = 0;          // its entry's size in the archive
};

// What holds of the data after every restore that failed or was refused: the archive goes
// aside first, and nothing takes an old file's place before every file has passed.
constexpr const char* kAdatokMaradtak = "A visszatöltés nem változtatott az adatokon, minden fájl a régi maradt.";
constexpr const char* kToltesUjra = "indítsa újra a visszatöltést";

// A failure of the archive's extraction or of a file extracted (the cause as the archiver
// or the check words it), told by the one describer.
// inArchive: the fault lies in the archive itself (damaged, a name or a link it may not
// hold), which no room on the disk mends.
// A damaged archive, whichever check found it (the archiver, or the check of an entry):
// one wording and one remedy. entry: the file of the archive at fault ("" when the archive
// as a whole is); teendo: a remedy of its own where the cause asks for one.
std::string hibasMentes(const std::string& entry, const std::string& cause, const std::string& teendo = {}) {
  kerno::FileFailure f = kerno::fileFailure(entry.empty() ? "" : "Hibás mentés", entry, 0, kAdatokMaradtak,
                                            kToltesUjra, kerno::FileFailure::Read);
  f.cause = cause;
  f.todo = teendo.empty() ? std::string("válasszon egy másik, ép mentést, és azzal") : teendo;
  return kerno::failureForUser(f);
}

std::string nemToltheto(const std::string& cause, bool inArchive = false) {
  if (inArchive) return hibasMentes({}, cause);
  kerno::FileFailure f = kerno::fileFailure({}, {}, 0, kAdatokMaradtak, kToltesUjra, kerno::FileFailure::Read);
  f.cause = cause;
  f.todo = "ellenőrizze a mentés fájlját (vagy válasszon egy másik mentést) és a lemez szabad helyét, majd";
  return kerno::failureForUser(f);
}

// What the restore writes in all on the data folder's disk, in whole blocks of its file
// system: every file it takes, its work folder with the names that folder holds and its list
// of the moves, and the restore's event line (the log's record, the pages its indexes may
// split into, its mark of changes in flight when it has none yet) and the journal's closing
// line. The old files stay until every new one is in, so nothing of theirs counts as room.
std::uint64_t helyIgeny(const std::string& ut, const std::vector<Item>& items) {
  struct statvfs sv {};
  const std::uint64_t blokk = ::statvfs(ut.c_str(), &sv) == 0 && sv.f_bsize > 0 ? sv.f_bsize : 4096;
  const auto blokkok = [blokk](std::uint64_t bytes) { return (bytes + blokk - 1) / blokk * blokk; };
  // How much a file standing under a name grows by, in blocks, when `more` bytes come after
  // its end (all of them when it is not there).
  const auto novekedes = [&](const std::string& file, std::uint64_t more) {
    struct stat st;
    const std::uint64_t size = sys::io::lookAt(file, st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return blokkok(size + more) - blokkok(size);
  };
  std::uint64_t needed = 0;
  // The work folder's names: each file's, a second name of each old one, the lock and the list.
  std::uint64_t nevek = 3 * 24, lista = 64;
  for (const auto& it : items) {
    if (it.fajta != FajlFajta::Ismeretlen) needed += blokkok(it.meret);
    nevek += 2 * (16 + it.name.size());
    lista += 100 + 2 * it.name.size();
  }
  needed += blokkok(nevek) + blokkok(lista);
  // The event line: a record of the log past its end, a split page along each index's path.
  const std::string naplo = ut + "esemeny.dbf";
  std::uint64_t rekord = 128;  // a log whose header does not read: a record with room to spare
  if (int fd = -1; sys::io::openRegular(naplo, O_RDONLY, 0, fd) == 0) {
    unsigned char head[12];
    std::size_t got = 0;
    if (sys::io::readAllAt(fd, head, sizeof head, 0, naplo, got) == 0 && got == sizeof head)
      rekord = head[10] | static_cast<unsigned>(head[11]) << 8;
    ::close(fd);
  }
  needed += novekedes(naplo, rekord);
  const std::string indexek = path::withSlash(path::resolve(pubSzoveg("pub_ntxut").empty() ? ut : pubSzoveg("pub_ntxut")));
  constexpr std::uint64_t kIndexLapok = 4 * 1024;
  for (const char* index : {"esemeny1.ntx", "esemeny2.ntx"}) needed += novekedes(indexek + index, kIndexLapok);
  needed += novekedes(ut + "esemeny.ntm", 1);
  needed += novekedes(path::resolve(journal::journalFile()), 256);
  return needed;
}

// A restore that does not fit the disk: the data folder, the room it needs in all and the
// room there is, told by the one describer.
std::string nincsHely(const std::string& ut, std::uint64_t needed, std::optional<std::uint64_t> szabad) {
  kerno::FileFailure f = kerno::fileFailure({}, {}, platform::os::DiskFull, kAdatokMaradtak, kToltesUjra);
  f.cause = sys::diskFullMessage(ut, needed, szabad);
  return kerno::failureForUser(f);
}

// A table that cannot be opened for writing (read-only, immutable, on a read-only mount)
// can be neither held alone nor replaced: why, for the user, or "" when all can be.
std::string notWritable(const std::vector<Item>& items) {
  for (const auto& it : items) {
    if (!path::equalsNoCase(path::extension(it.dest), ".dbf") || !sys::FILE(it.dest)) continue;
    if (sys::io::mayAccess(it.dest, W_OK) != 0) {
      return kerno::failureForUser(kerno::fileFailure("A(z) " + platform::UPPER(path::fileName(it.dest)) +
                                                          " tábla nem cserélhető",
                                                      it.dest, platform::osCodeFromErrno(errno), kAdatokMaradtak,
                                                      kToltesUjra));
    }
  }
  return {};
}

// Whether an entry's folders lead into a work folder of the program in the data directory
// (data: the data directory's components below its drive root, as a backup with folders
// stores them).
bool inWorkFolder(const std::vector<std::string>& comps, const std::vector<std::string>& data, bool folder) {
  const std::size_t at = comps.size() > data.size() && sameComponents(comps, data, data.size()) ? data.size() : 0;
  return comps.size() > at + (folder ? 0 : 1) && munkaMappaNeve(comps[at]);
}

// The archive's entry of a name of the backup's record (separators and case as any
// archiver may give them).
const sys::ArchiveEntry* entryNamed(const sys::ArchiveListing& listing, const std::string& name) {
  auto norm = [](std::string n) {
    std::replace(n.begin(), n.end(), '\\', '/');
    return path::foldCase(n);
  };
  const std::string wanted = norm(name);
  for (const auto& e : listing.entries)
    if (norm(e.name) == wanted) return &e;
  return nullptr;
}

// Whether the company record of a company table's bytes (cnev.dbf) links GULARD's data, as
// the start reads it from the table's first record: the program not alone ("CSAKEZ" not
// "I"), the direct link on ("DIREKT") and GULARD's folder given ("CKUT"). A table that cannot
// be read so, or has no record, links nothing.
bool companyTableLinks(const std::string& t) {
  if (t.size() < 32) return false;
  const auto [count, headerLen, recordLen] = db::dbfHeadOf(t);
  if (count == 0 || headerLen < 33 || recordLen < 1) return false;
  // The first record not marked deleted, else the first.
  std::size_t at = headerLen;
  for (std::uint32_t n = 0; n < count; ++n) {
    const std::size_t r = headerLen + std::size_t(n) * recordLen;
    if (r + recordLen > t.size()) break;
    if (t[r] != '*') {
      at = r;
      break;
    }
  }
  if (at + recordLen > t.size()) return false;
  std::map<std::string, std::string> field;
  std::size_t offset = 1;
  for (std::size_t d = 32; d + 32 <= headerLen && d < t.size() && t[d] != '\x0D'; d += 32) {
    const std::string name = platform::UPPER(std::string(t.data() + d, ::strnlen(t.data() + d, 11)));
    const std::size_t len = static_cast<unsigned char>(t[d + 16]);
    if (offset + len <= recordLen) field[name] = t.substr(at + offset, len);
    offset += len;
  }
  const bool alone = platform::ALLTRIM(field["CSAKEZ"]) == "I";
  const std::string direct = platform::UPPER(platform::ALLTRIM(field["DIREKT"]));
  return !alone && (direct == "T" || direct == "Y") && !platform::ALLTRIM(field["CKUT"]).empty();
}

// The archive's company table: its entry (the first of that name outside the program's work
// folders), "" when it has none.
std::string companyEntry(const sys::ArchiveListing& listing) {
  for (const auto& e : listing.entries) {
    std::string s = e.name;
    std::replace(s.begin(), s.end(), '\\', '/');
    auto comps = components(s);
    if (comps.empty() || s.back() == '/' || !path::equalsNoCase(comps.back(), "cnev.dbf")) continue;
    comps.pop_back();
    if (std::none_of(comps.begin(), comps.end(), [](const std::string& c) { return munkaMappaNeve(c); })) return e.name;
  }
  return {};
}

}  // namespace

std::string toltesKizaras(bool kapcsolt) {
  return kapcsolt ? std::string(kNaploKizaras) + "|" + kGulardTablai : std::string(kNaploKizaras);
}

namespace {

// Whether the archive's company table (its entry cegEntry, "" for none) links GULARD's data.
bool mentesKapcsolt(const std::string& archive, const std::string& cegEntry) {
  std::optional<std::string> cegBytes;
  if (!cegEntry.empty()) cegBytes = sys::archiveEntryBytes(archive, cegEntry, 16u << 20);
  return cegBytes && companyTableLinks(*cegBytes);
}

// Whether a restore of the archive can bring the table back: it holds the table's file, and
// the restore takes it (the event log it never takes, GULARD's shared tables not when the
// archive's data link GULARD's). A file that is no readable archive brings nothing back.
bool hozzaVissza(const std::string& archive, const std::string& table) {
  const auto listing = sys::archiveListing(archive);
  if (!listing) return false;
  const bool holds = std::any_of(listing->entries.begin(), listing->entries.end(), [&](const sys::ArchiveEntry& e) {
    std::string s = e.name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return path::equalsNoCase(path::fileName(s), table + ".dbf");
  });
  return holds && !matchesAny(toltesKizaras(mentesKapcsolt(archive, companyEntry(*listing))), table + ".dbf");
}

}  // namespace

ToltesEredmeny visszatolt(const std::string& archive, const sys::ArchiveCallback& progress,
                          const std::string& kellTabla) {
  ToltesEredmeny r;
  std::string error;
  int refused = 0;
  const auto listing = sys::archiveListing(archive, &error, &refused);
  if (!listing && refused != 0) {
    // An archive the system will not open for this user (no right to read it) may be whole:
    // told by its cause, never as a damaged backup.
    kerno::FileFailure f = kerno::fileFailure("A mentés nem olvasható", archive, refused, kAdatokMaradtak,
                                              kToltesUjra, kerno::FileFailure::Read);
    if (sys::isRefused(refused))
      f.todo = "adja meg ennek a felhasználónak a mentés olvasási jogát (vagy másolja a mentést olyan helyre, ahol "
               "olvashatja), majd";
    r.eredmeny = Toltes::Sikertelen;
    r.szoveg = kerno::failureForUser(f);
    return r;
  }
  if (!listing) {
    r.eredmeny = Toltes::Hibas;
    r.szoveg = error;
    return r;
  }
  // What a backup of this program recorded of itself; none in older ones and in archives of
  // other zip tools.
  JegyzekOlvasat olvasat = jegyzekOlvasas(listing->comment);
  const std::string listaBejegyzes = olvasat.bejegyzes;
  if (olvasat.hiba.empty() && !listaBejegyzes.empty()) {
    // A record too long for the comment lies in an entry of its own.
    std::string why;
    const auto bytes = sys::archiveEntryBytes(archive, listaBejegyzes, 64u << 20, &why);
    olvasat = bytes ? jegyzekOlvasas(*bytes) : JegyzekOlvasat{true, {}, {}, why};
    if (olvasat.hiba.empty() && (!olvasat.van || !olvasat.bejegyzes.empty()))
      olvasat.hiba = "a mentés tartalomjegyzéke (" + listaBejegyzes + ") hibás";
  }
  if (!olvasat.hiba.empty()) {
    // A backup of this program whose record cannot be read is never judged by the rule for
    // archives without one: a file taken out would go unnoticed.
    r.eredmeny = Toltes::Hibas;
    r.szoveg = path::fileName(archive);
    r.indok = olvasat.hiba;
    return r;
  }
  const std::optional<std::vector<JegyzekSor>> jegyzek =
      olvasat.van ? std::optional<std::vector<JegyzekSor>>(olvasat.sorok) : std::nullopt;
  const std::string ut = path::withSlash(path::resolve(pubSzoveg("pub_ut")));
  const std::string gulardSetting = platform::ALLTRIM(pubSzoveg("pub_gulardut"));
  const std::string gulard = gulardSetting.empty() ? std::string() : path::withSlash(path::resolve(gulardSetting));
  struct Place {
    std::vector<std::string> below;
    std::string dir;
  };
  std::vector<Place> places{{belowDriveRoot(ut), ut}};
  if (!gulard.empty()) places.push_back({belowDriveRoot(gulard), gulard});
  // A zip of the data directory itself: its top folder stands for the data directory. An
  // archive that stores the folders below the drive root (a backup with GULARD's data)
  // names them in full and is read as it is.
  const std::string top = dataFolderTop(*listing, listaBejegyzes, places.front().below);
  const bool topIsFull = !top.empty() && places.front().below.size() == 1;
  // GULARD's shared tables come back as the link in force after the restore has them: the
  // archive's company table takes the place of this one, and with it its link. Linked, they
  // are GULARD's and this data directory's stay as they are; not linked, they are the
  // program's own, which the archive's persons, orders and fee rates name.
  const std::string cegEntry = companyEntry(*listing);
  r.gulardUtana = mentesKapcsolt(archive, cegEntry);
  const std::string kizaras = toltesKizaras(r.gulardUtana);
  // A linked installation's backup stores its folders in full below the drive's root: it
  // comes back only into a data directory of the same path.
  std::string kapcsoltMappa;
  if (r.gulardUtana) {
    std::string s = cegEntry;
    std::replace(s.begin(), s.end(), '\\', '/');
    auto comps = components(s);
    comps.pop_back();
    for (const auto& c : comps) kapcsoltMappa += c + "/";
  }
  const std::string kivulOk =
      kapcsoltMappa.empty()
          ? std::string(kKivul)
          : std::string(kKivul) + ": a mentés GULARD-hoz kapcsolt adatkönyvtárról készült, és a fájljait a meghajtó "
                                  "gyökere alatti teljes útvonalukkal (" + kapcsoltMappa +
                ") tárolja, ezért csak azonos útvonalú adatkönyvtárba tölthető vissza (ez az adatkönyvtár: " + ut + ")";
  if (!kapcsoltMappa.empty())
    r.teendo = "egy ilyen útvonalú adatkönyvtárban (vagy azon a gépen, ahol a mentés készült)";

  // Every name is judged before anything is written.
  const AdatIsmeret ismeret;
  std::vector<Item> items;
  auto refuse = [&](const std::string& entry, const std::string& reason = {}) {
    r.eredmeny = Toltes::Hibas;
    r.szoveg = entry;
    r.indok = reason;
    return r;
  };
  std::vector<std::string> skipped;  // names the backup takes that are no file of the program
  std::set<std::string> marked;      // tables whose marks of changes in flight the archive holds
  for (const auto& entry : listing->entries) {
    const std::string& raw = entry.name;
    std::string s = raw;
    std::replace(s.begin(), s.end(), '\\', '/');
    if (!listaBejegyzes.empty() && platform::LOWER(s) == platform::LOWER(listaBejegyzes)) {
      skipped.push_back(raw);  // the record itself, no file of the data
      continue;
    }
    if (s.empty() || s[0] == '/' || (s.size() >= 2 && s[1] == ':')) return refuse(raw, kKivul);
    auto comps = components(s);
    if (comps.empty() || std::find(comps.begin(), comps.end(), "..") != comps.end()) return refuse(raw, kKivul);
    // Where the entry goes is judged without the top folder; it is extracted as stored.
    const std::vector<std::string> stored = comps;
    if (!top.empty() && !topIsFull) comps.erase(comps.begin());
    if (comps.empty()) continue;  // the top folder itself
    // A work folder of the program in the data directory (a zip made while a task ran) holds
    // nothing of the data.
    if (inWorkFolder(comps, places.front().below, s.back() == '/')) {
      if (s.back() != '/') skipped.push_back(raw);
      continue;
    }
    if (s.back() == '/') {  // a folder: only on the way to one of the places
      bool onWay = false;
      for (const auto& p : places) onWay = onWay || sameComponents(comps, p.below, comps.size());
      // A linked backup's own folders lead to GULARD's folder too, wherever that was.
      if (!onWay && !r.gulardUtana) return refuse(raw, kivulOk);
      if (!onWay) skipped.push_back(raw);
      continue;
    }
    Item it;
    it.meret = entry.size;
    it.name = comps.back();
    comps.pop_back();
    it.folder = stored;
    it.folder.pop_back();
    if (!path::isPlainName(it.name)) return refuse(raw, kKivul);
    std::string dir;
    if (comps.empty()) dir = ut;
    for (const auto& p : places)
      if (dir.empty() && comps.size() == p.below.size() && sameComponents(comps, p.below, comps.size())) dir = p.dir;
    // GULARD's tables of a linked backup lie in GULARD's folder as it was where the backup
    // was made: never taken, nor extracted.
    if (dir.empty() && r.gulardUtana && matchesAny(kGulardTablai, it.name)) {
      skipped.push_back(raw);
      continue;
    }
    if (dir.empty()) return refuse(raw, kivulOk);
    if (matchesAny(kizaras, it.name)) continue;
    // GULARD's tables in its own folder are GULARD's, whatever the link says now.
    if (dir != ut && matchesAny(kGulardTablai, it.name)) {
      skipped.push_back(raw);
      continue;
    }
    it.fajta = ismeret.fajta(it.name);
    // A mark belongs to the processes of the data it was taken from: it is not taken, but
    // its table's indexes may be wrong and are built anew.
    if (it.fajta == FajlFajta::Jelzes && dir == ut) {
      marked.insert(platform::LOWER(path::stem(it.name)));
      skipped.push_back(raw);
      continue;
    }
    // Beside the data only GULARD's shared tables, which are never taken, are backed up.
    if (dir != ut || it.fajta == FajlFajta::Ismeretlen) return refuse(raw, "ilyen fájl nincs a mentésekben");
    it.dest = path::forCreate(dir + it.name);
    if (it.fajta == FajlFajta::Idegen || it.fajta == FajlFajta::Sajat ||
        (it.fajta == FajlFajta::Masolat && sys::FILE(it.dest))) {
      skipped.push_back(raw);
      continue;
    }
    for (const auto& other : items)
      if (other.dest == it.dest) return refuse(raw, "kétszer szerepel");
    items.push_back(it);
  }
  // A backup that recorded what it holds comes back only whole and as it was written: no
  // file taken out by an outside tool, none put in or changed.
  if (jegyzek) {
    for (const auto& row : *jegyzek) {
      const sys::ArchiveEntry* e = entryNamed(*listing, row.name);
      if (!e) return refuse(row.name, "hiányzik az archívumból, pedig a mentés tartalmazta");
      if (e->size != row.size || e->crc != row.crc)
        return refuse(e->name, "nem az a fájl, amelyet a mentés tartalmazott (a mérete vagy az ellenőrző összege más)");
    }
    for (const auto& it : items) {
      bool recorded = false;
      for (const auto& row : *jegyzek)
        recorded = recorded || path::equalsNoCase(path::fileName(row.name), it.name);
      if (!recorded) return refuse(it.name, "nem volt a mentésben, utólag került az archívumba");
    }
  }
  // A memo or an index file goes only with its table.
  auto tableItem = [&](const std::string& table) -> const Item* {
    for (const auto& it : items)
      if (it.fajta == FajlFajta::Tabla && platform::LOWER(path::stem(it.name)) == table) return &it;
    return nullptr;
  };
  for (const auto& it : items) {
    const std::string stem = platform::LOWER(path::stem(it.name));
    if (it.fajta == FajlFajta::Memo && !tableItem(stem)) return refuse(it.name, "a megjegyzésfájl táblája nincs a mentésben");
    if (it.fajta == FajlFajta::Index && !tableItem(ismeret.indexTablaja(stem)))
      return refuse(it.name, "az index táblája nincs a mentésben");
  }
  // Only a whole backup of the program replaces anything: the tables every version's data
  // hold must be in it (tables of later versions may be missing from an older one).
  {
    std::string missing;
    for (const auto& table : datadict::everyVersionTables())
      if (!tableItem(table)) missing += (missing.empty() ? "" : ", ") + platform::UPPER(table) + ".DBF";
    if (!missing.empty()) return refuse(missing, "nincs az archívumban, ez nem a program teljes mentése");
  }
  // The restore the start offered for one table: an archive that does not bring it back
  // would throw away the work since the backup and leave the table as it is.
  if (!kellTabla.empty() && !tableItem(platform::LOWER(kellTabla))) {
    r.teendo = "válasszon egy olyan mentést, amely tartalmazza a táblát, és azzal";
    return refuse(platform::UPPER(kellTabla) + ".DBF",
                  matchesAny(kizaras, kellTabla + ".dbf")
                      ? "ezt a táblát a visszatöltés ebből a mentésből nem hozza vissza"
                      : "nincs ebben a mentésben (a mentés a program egy korábbi változatáé)");
  }
  // Every index file the catalogue names for a table that comes back, and the journal of
  // the data that come back, go when the archive has none: the start builds the indexes
  // anew, and a journal of other data must never be undone over these.
  {
    std::vector<Item> gone;
    auto goes = [&](const std::string& file) {
      const std::string dest = path::resolve(ut + file);
      if (!sys::FILE(dest)) return;
      for (const auto& it : items)
        if (path::equalsNoCase(path::fileName(it.dest), path::fileName(dest))) return;
      Item g;
      g.name = path::fileName(dest);
      g.dest = dest;
      gone.push_back(g);
    };
    for (const auto& it : items)
      if (it.fajta == FajlFajta::Tabla)
        for (const auto& index : ismeret.tablaIndexei(path::stem(it.name))) goes(index + ".ntx");
    goes(path::fileName(journal::journalFile()));
    items.insert(items.end(), gone.begin(), gone.end());
  }

  // Extracted into the replacement's work folder inside the data, on its file system. Its
  // files lie flat in it, whatever folders the archive keeps them in (each name is the only
  // one of its file, judged above): another member of the group, who may put names in it
  // (a start of his finishes a restore broken off), has no folder of the extraction to swap
  // for a link, and a work file's own name is checked before it moves.
  // The room the whole restore needs is asked before anything is written, and a disk that
  // fills meanwhile is told the same way: the data folder as the clerk knows it, and what
  // the restore needs in all (never the work folder, nor the piece that did not fit).
  const std::uint64_t needed = helyIgeny(ut, items);
  const std::optional<std::uint64_t> szabad = visszatoltesSzabadHely()(ut);
  if (szabad && *szabad < needed) {
    r.szoveg = nincsHely(ut, needed, szabad);
    r.eredmeny = Toltes::Sikertelen;
    return r;
  }
  CsereEgyseg csere("visszatoltes");
  const std::string staging = csere.mappa();
  if (staging.empty()) {
    r.szoveg = csere.mappaHiba();
    return r;
  }
  auto finish = [&](Toltes how) {
    r.eredmeny = how;
    return r;
  };

  int reports = 0;
  sys::UNZIP unzip;
  unzip.archivename = archive;
  unzip.restorestructure = 0;
  std::string excluded = kizaras;
  for (const auto& name : skipped) excluded += "|" + name;
  unzip.setExcludefiles(excluded);
  unzip.extractto = staging;
  // The archiver's failure is told once, with the result (toltesHibaja), in the words of
  // every damaged archive: never a box of its own beside it.
  unzip.unzipcallback = [&](int msg, const Value& info, const std::string& text) {
    if (msg == sys::zipmsg::Error) {
      ++reports;
      return Value();
    }
    return progress ? progress(msg, info, text) : Value();
  };
  const bool extracted = unzip.dounzip();
  if (!extracted && !unzip.archiveFault() && sys::toldDiskFull(unzip.lastError())) {
    r.szoveg = nincsHely(ut, needed, visszatoltesSzabadHely()(ut));
    return finish(Toltes::Sikertelen);
  }
  if (!extracted || reports > 0) {
    r.szoveg = nemToltheto(csere.mutat(unzip.lastError()), unzip.archiveFault());
    return finish(Toltes::Sikertelen);
  }
  for (auto& it : items) {
    if (it.fajta == FajlFajta::Ismeretlen) continue;  // goes without a successor
    it.staged = path::resolve(staging + it.name);
    // What stands under the name is the file extracted, or the restore says what stands there.
    struct stat st;
    if (platform::sys::io::lookAt(it.staged, st) != 0 || !S_ISREG(st.st_mode)) {
      const int err = errno;
      r.szoveg = nemToltheto(csere.mutat(
          "A kibontott fájl nem használható: " + it.staged + " (" +
          (platform::sys::io::lookAt(it.staged, st) == 0 ? sys::failureCauseOfErrno(sys::io::kNotRegular)
                                                : "a munkamappából eltűnt: " + sys::failureCauseOfErrno(err)) +
          ")"));
      return finish(Toltes::Sikertelen);
    }
  }
  // A staged file the disk would not give back says nothing of the archive: told as the
  // failed read it is, under the entry's name (never the work folder's), the data as they were.
  auto unreadStaged = [&](const Item& checked, kerno::FileFailure f) {
    const std::string read = path::fileName(f.file);
    f.file = checked.name;
    for (const auto& it : items)
      if (!it.staged.empty() && path::equalsNoCase(path::fileName(it.staged), read)) f.file = it.name;
    f.step = "A mentés kibontott fájlja nem olvasható vissza";
    f.work = kAdatokMaradtak;
    f.again = kToltesUjra;
    r.szoveg = kerno::failureForUser(f);
    return finish(Toltes::Sikertelen);
  };
  // Nothing takes a table's place that is not one: tables first, for the record counts
  // their indexes are checked against.
  std::map<std::string, std::uint32_t> records;
  const Item* checking = nullptr;
  try {
    for (const auto& it : items) {
      checking = &it;
      if (!it.staged.empty()) vegigOlvashato(it.staged);
    }
    for (const auto& it : items) {
      checking = &it;
      if (it.fajta != FajlFajta::Tabla) continue;
      std::uint32_t count = 0;
      if (const std::string fault = ismeret.tablaHiba(it.staged, platform::LOWER(path::stem(it.name)), &count);
          !fault.empty()) {
        refuse(it.name, fault);
        return finish(Toltes::Hibas);
      }
      records[platform::LOWER(path::stem(it.name))] = count;
    }
    // Each index is built on the key the catalogue of the restored data gives it: the
    // archive's own when it brings one.
    const Item* catalogue = tableItem(ismeret.katalogus());
    const auto keys = ismeret.indexKulcsok(catalogue ? catalogue->staged : std::string());
    auto keyOf = [&keys](const std::string& stem) {
      const auto k = keys.find(platform::LOWER(stem));
      return k == keys.end() ? std::string() : k->second;
    };
    for (const auto& it : items) {
      checking = &it;
      std::string fault;
      if (it.fajta == FajlFajta::Memo)
        fault = memoHiba(tableItem(platform::LOWER(path::stem(it.name)))->staged);
      else if (it.fajta == FajlFajta::Index)
        fault = indexHiba(it.staged, records[ismeret.indexTablaja(path::stem(it.name))],
                          keyOf(path::stem(it.name)));
      else if (it.fajta == FajlFajta::Naplo)
        fault = journal::journalFault(it.staged);
      else if (it.fajta == FajlFajta::Masolat)
        fault = ismeret.tablaHiba(it.staged, platform::LOWER(path::stem(it.name)));
      if (!fault.empty()) {
        refuse(it.name, fault);
        return finish(Toltes::Hibas);
      }
    }
  } catch (const kerno::FileFailedError& e) {
    return unreadStaged(*checking, e.failure());
  }

  // An index may hold entries that do not match its table's records, and no check short of
  // building it again sees that: a backup of this program leaves out the indexes of a table
  // a writer had marked, but an archive without its record (an older version's, a hand-made
  // one) cannot tell, nor can one that carries the table's mark. Such an index, sound as its
  // checks found it, does not go in: its old file goes, and the start builds it anew.
  for (auto& it : items)
    if (it.fajta == FajlFajta::Index && (!jegyzek || marked.count(ismeret.indexTablaja(path::stem(it.name))) > 0))
      it.staged.clear();

  // A billing unit broken off over the data is undone first: the journal goes only with the
  // tables it belongs to, and a table the archive does not hold keeps no half unit.
  const bool undone = journal::undoBrokenUnits();
  // One that could not be undone would be put back over by the archive half done: the
  // restore waits until it is.
  if (journal::unitsHeldUp()) {
    r.szoveg = journal::undoneText();
    return finish(Toltes::Sikertelen);
  }
  if (undone) journal::tellUndone();
  if (std::string refused = notWritable(items); !refused.empty()) {
    r.szoveg = refused;
    return finish(Toltes::Sikertelen);
  }

  // Every file in, or (the next start at the latest) every old one back; the unit holds the
  // tables exclusively meanwhile (one held elsewhere refuses the restore).
  for (const auto& it : items) {
    csere.hozzaad(it.dest, it.staged);
    // The protected-task lock's own table is held by this task.
    if (path::equalsNoCase(path::stem(it.dest), "vedo")) csere.hivoTartja(it.dest);
  }
  // The restore's event line goes in with its files, or not at all.
  csere.esemeny("", "Sikeres visszatöltés");
  error = csere.vegrehajt();
  if (!error.empty() && !csere.helyen()) {
    // A disk that fills at the list of the moves, before anything moved, is told as every
    // full disk of a restore.
    const bool betelt = sys::isDiskFull(platform::osCodeFromErrno(csere.listaHiba()));
    // Left to the next start, which alone finds out whether the files go in: no line of a
    // failed restore is written now (the start writes this one's if it finishes it).
    if (csere.kovetkezoInditase()) {
      r.szoveg = std::move(error);
      return finish(Toltes::Felbemaradt);
    }
    r.szoveg = betelt ? nincsHely(ut, needed, visszatoltesSzabadHely()(ut)) : error;
    return finish(csere.foglalt().empty() ? Toltes::Sikertelen : Toltes::Foglalt);
  }
  for (const auto& it : items)
    if (!it.staged.empty()) r.csere.push_back(it.dest);
  // Every file is in: only the event line failed, and the restart after the restore writes it.
  if (!error.empty()) r.szoveg = std::move(error);
  // A work folder that stays, with the old files, is told with the restore's end.
  if (csere.maradt()) r.maradt = journal::leftWorkFolder("A visszatöltés", *csere.maradt());
  return finish(Toltes::Kesz);
}

std::function<std::optional<std::uint64_t>(const std::string&)>& visszatoltesSzabadHely() {
  static std::function<std::optional<std::uint64_t>(const std::string&)> free = sys::freeSpace;
  return free;
}

std::string toltesHibaja(const ToltesEredmeny& r) {
  if (r.eredmeny != Toltes::Hibas) return r.szoveg;
  // The archive, or an entry of it, is refused: told as the damage of that file.
  const bool entry = !r.indok.empty();
  return hibasMentes(entry ? r.szoveg : "", entry ? r.indok : r.szoveg, r.teendo);
}

Value mentesLista(const std::string& folder) {
  std::vector<std::pair<std::string, Value>> found;
  const Value rows = sys::DIRECTORY(folder + "\\" + pubSzoveg("pub_rendsz") + "*.zip");
  if (rows.isArray())
    for (const Value& row : rows.items())
      if (row.isArray() && row.items().size() >= 3) found.emplace_back(row.items()[0].textOr(), row.items()[2]);
  // Newest first by the date in the name, also among the lower-case names of older versions.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return path::foldCase(a.first) > path::foldCase(b.first); });
  Value list = Value::array();
  for (const auto& [name, date] : found) list.items().push_back(Value::array({Value(name), date}));
  if (list.items().empty()) list.items().push_back(Value::array({Value(""), Value("")}));
  return list;
}

// The program ends for its restart: nobody may work on while the files are other than the
// ones it opened.
[[noreturn]] static void endForTheRestart() {
  kerno::MYMSGBOX("A Program automatikusan kilép! újra kell indítani! ", std::string("Figyelem !!!"));
  db::DBCLOSEALL();
  shell::TILTKI();
  shell::MENUIR();
  shell::KILEPFUN(true, false);
  kerno::endProgram("Visszatöltés után a program újraindul", 0);
}

Value TOLTHIV() {
  if (shell::MENUTILT()) return {};
  if (!shell::TILTBE()) {
    shell::MENUIR();
    return {};
  }
  auto desktop = gui::AppDesktop();
  auto dlg = std::make_shared<TOLT>(desktop, desktop);
  dlg->SetModal();
  dlg->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), dlg);
  dlg->vizsgal();
  const Value result = dlg->ShowModal();
  const std::string archive = result.textOr();
  if (result.isNumber()) {
    // Broken off with old and new files standing mixed (the clerk was told): the next start
    // finishes or undoes it, and writes the restore's line if it is in. The program ends
    // here, as after a restore, so that nobody works on the mixed files meanwhile.
    endForTheRestart();
  }
  if (archive.empty()) {
    if (result.isLogical()) kerno::HIBAUZ("A visszatöltés nem sikerült");
    else kerno::MYMSGBOX("A visszatöltés nem történt meg", std::nullopt, {}, std::nullopt, kerno::icon::Information);
    shell::ESEMIR("Sikertelen visszatöltés");
    shell::TILTKI();
    shell::MENUIR();
    db::DBCLOSEALL();
    return {};
  }
  kerno::MYMSGBOX("Visszatöltés kész: " + archive);
  endForTheRestart();
}

namespace {

// Sets a damaged table aside under another name, for whoever looks into it, so that the start
// makes it anew, and tells the clerk (the fault's first paragraph, what the table is, `teendo`):
// false when it could not be moved.
bool felreteszUjra(const std::string& table, const std::string& fault, const std::string& mi,
                   const std::string& teendo) {
  const std::string aside = kerno::setTableAside(table);
  if (aside.empty()) return false;
  kerno::MYMSGBOX(fault.substr(0, fault.find("\r\r")) + "\r\r" + mi + " A program félretette " + aside +
                      " néven, és újra elkészíti, a program indul.\r\rTeendő: " + teendo,
                  std::string("Adatbázis ellenőrzés"));
  return true;
}

// What the clerk is told of a table that no backup brings back (the event log, the saved
// lists' tables), found damaged or missing: what the table is, what of it is lost, and what
// to do; nullopt for any other table.
struct NemMentett {
  std::string mi, teendo;
};
std::optional<NemMentett> nemMentett(const std::string& table, bool hianyzik) {
  const std::string stem = path::stem(table);
  if (path::equalsNoCase(stem, "esemeny"))
    return NemMentett{"Ez a tábla az eseménynapló: a könyvelés adatai rendben vannak, a visszatöltés pedig nem hozza "
                      "vissza (a mentések nem tartalmazzák). " +
                          std::string(hianyzik ? "Az eddigi bejegyzései elvesztek."
                                               : "Az eddigi bejegyzései a félretett fájlban maradnak."),
                      hianyzik ? "nincs. Ha a táblát valaki áthelyezte vagy átnevezte, a régi bejegyzések abban a "
                                 "fájlban vannak, amely az Adatbázis tallózás menüpontban megnyitható."
                               : "nincs. Ha a régi bejegyzésekre szükség lesz, a félretett fájl az Adatbázis tallózás "
                                 "menüpontban megnyitható."};
  const std::string listak = path::withSlash(path::resolve(pubSzoveg("pub_listaut")));
  if (!pubSzoveg("pub_listaut").empty() && listak != path::withSlash(path::resolve(pubSzoveg("pub_ut"))) &&
      path::withSlash(path::resolve(path::dirPart(table + ".dbf"))) == listak)
    return NemMentett{"Ez a tábla a mentett listáké: a könyvelés adatai rendben vannak, a mentések pedig nem "
                      "tartalmazzák, így visszatöltéssel sem jönne vissza. " +
                          std::string(hianyzik ? "A korábban mentett listák elvesztek."
                                               : "A korábban mentett listák a félretett fájlban maradnak."),
                      hianyzik ? "a szükséges listákat készítse el újra a menüből."
                               : "a szükséges listákat készítse el újra a menüből. Ha egy régi listára szükség lesz, "
                                 "a félretett fájl az Adatbázis tallózás menüpontban megnyitható."};
  return std::nullopt;
}

}  // namespace

bool gulardKapcsoltCegTabla() {
  const std::string ceg = pubSzoveg("pub_ut") + "cnev";
  if (!sys::FILE(ceg + ".dbf")) return false;
  const auto bytes = sys::readFile(db::existingPath(ceg, ".dbf"));
  return bytes && companyTableLinks(*bytes);
}

// The start ends for its restart once its restore changed the files: nobody may work on
// files other than the ones it opened.
[[noreturn]] static void endStartForTheRestart() {
  kerno::MYMSGBOX("A Program automatikusan kilép! újra kell indítani! ", std::string("Figyelem !!!"));
  kerno::endProgram("Visszatöltés után a program újraindul", 0);
}

bool visszatoltesIndulaskor(const std::string& table, const std::string& fault) {
  const std::string stem = path::stem(table);
  // A table that only notes owed work holds nothing a backup must bring back: it is set
  // aside for whoever looks into it and made anew, the clerk told what is lost.
  if (path::equalsNoCase(stem, "nyomvar") &&
      felreteszUjra(table, fault,
                    "Ez a tábla csak a félbemaradt számlanyomtatásokat jegyzi, a könyvelés adatai rendben vannak.",
                    "ha egy számlanyomtatás félbemaradt, nézze meg a Számlák nyomtatása menüpontban, hogy minden "
                    "számla papírra került-e, és nyomtassa ki újra, ami nem."))
    return true;
  // No backup brings back the event log nor the saved lists (the lists' folder is not backed
  // up), nor this data directory's copies of GULARD's shared tables while GULARD's own are
  // linked (they are not read then): a restore would only throw away the work since it.
  if (const auto n = nemMentett(table, false); n && felreteszUjra(table, fault, n->mi, n->teendo)) return true;
  if (matchesAny(kGulardTablai, path::fileName(table) + ".dbf") && gulardKapcsoltCegTabla() &&
      felreteszUjra(table, fault,
                    "A program a GULARD-hoz kapcsolt adatokkal dolgozik: a menüket, étkezőcsoportokat és "
                    "telephelyeket a GULARD adatkönyvtárából olvassa, ezt a táblát nem használja, és a mentés "
                    "sem hozza vissza.",
                    "nincs. Ha a GULARD kapcsolatot megszüntetik, a Cég adatainál ellenőrizze ezeket a törzseket."))
    return true;
  // The tables the installation fills can be made anew from its data instead: the restore
  // brings back what was changed in them since.
  const bool telepitett = path::equalsNoCase(stem, "kodtar") || path::equalsNoCase(stem, "gir_hibk");
  // The restore is the way out the fault names: offered here, as no menu can be reached
  // before every table has passed the check.
  const int answer = kerno::VALASZ(
      fault + (telepitett ? "\r\rVisszatölti most egy mentését? (Ha nem, a program félreteszi a táblát, és a "
                            "telepítés adataiból újra elkészíti.)"
                          : "\r\rVisszatölti most egy mentését? (Ha nem, a program kilép.)"),
      Value::array({Value("~Visszatöltés"), Value(telepitett ? "~Újra elkészíti" : "~Kilépés")}),
      std::string("Adatbázis ellenőrzés"), Value(1));
  if (answer != 1)
    return telepitett &&
           felreteszUjra(table, fault,
                         path::equalsNoCase(stem, "kodtar")
                             ? std::string("A kódtáblát a program a telepítés adataiból készíti el újra.")
                             : std::string("A giro bank elutasítási kódjait a program a telepítés adataiból készíti "
                                           "el újra."),
                         path::equalsNoCase(stem, "kodtar")
                             ? "ha a kódtáblák sorait (például a díjakat) a telepítés óta módosították, nézze át "
                               "őket a Kódtár menüpontban, vagy töltse vissza a legutóbbi mentést."
                             : "nincs teendő, a kódok a telepítéskoriak.");
  auto desktop = gui::AppDesktop();
  auto dlg = std::make_shared<TOLT>(desktop, desktop);
  dlg->kellTabla = path::fileName(table);
  dlg->SetModal();
  dlg->create();
  dlg->vizsgal();
  const Value result = dlg->ShowModal();
  const std::string archive = result.textOr();
  db::DBCLOSEALL();
  // Broken off with old and new files standing mixed (the clerk was told): the start ends
  // for its restart, as after a restore, and the next one finishes or undoes it; it is no
  // restore refused, which would end the start on the damage.
  if (result.isNumber()) endStartForTheRestart();
  if (archive.empty()) return false;
  kerno::MYMSGBOX("Visszatöltés kész: " + archive);
  endStartForTheRestart();
}

bool hianyzoUjraIndulaskor(const std::string& table, const std::string& fault) {
  const auto n = nemMentett(table, true);
  if (!n) return false;
  kerno::MYMSGBOX(fault + "\r\r" + n->mi + " A program üresen újra elkészíti, a program indul.\r\rTeendő: " + n->teendo,
                  std::string("Adatbázis ellenőrzés"));
  return true;
}

// ---------------------------------------------------------------- layout

_TOLT::_TOLT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
             std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), owner ? owner : gui::AppDesktop(),
               pos.value_or(gui::Point{153, 157}), size.value_or(gui::Size{552, 255}),
               unitDialogColours(std::move(presParam)),
               visible.value_or(false)) {
  namespace form = kerno::form;
  editControls = Value::array();
  taskList = true;
  setTitle("tolt");
  Static1 = form::label({12, 208}, {116, 12}, "Az elérhető egységek:", 4);
  Static11 = form::label({192, 204}, {112, 16}, "A megtalált mentések:", 4);
  lstegys = std::make_shared<vexa2::kvListBox>(nullptr, nullptr, gui::Point{8, 48}, gui::Size{168, 152},
                                               form::background(form::EntryBg));
  obrowse = std::make_shared<kerno::ABR>(nullptr, nullptr, gui::Point{184, 48}, gui::Size{344, 152});
  obrowse->clipSiblings = true;
  obrowse->type = 2;
  Static2 = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, gui::Point{8, 36}, gui::Size{464, 4});
  Static2->type = 2;
  Static2->clipSiblings = true;
  indit = form::button({152, 4}, {92, 24}, "~Indítás");
  kilep = form::button({256, 4}, {88, 24}, "~Kilépés");
  kilep->tabStop = false;
  pbHelp = std::make_shared<kerno::JIXHELP>(nullptr, nullptr, gui::Point{512, 4}, gui::Size{24, 24});
  pbHelp->setPresParam(gui::pp::Bg, Value(form::ButtonBg));
  pbHelp->setPresParam(gui::pp::Fg, Value(form::ButtonFg));
  pbHelp->tabStop = true;
}

gui::Window& _TOLT::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(15);
  vexa2::createOnDrawingArea(*this, {Static1, Static11, lstegys, obrowse, Static2, indit, kilep, pbHelp});
  return *this;
}

// ---------------------------------------------------------------- the dialog

TOLT::TOLT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
           Value presParam, std::optional<bool> visible, std::optional<std::vector<vexa2::DriveInfo>> drives)
    : _TOLT(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  on.close = [this](const Args&) {
    kilep(Value(""));
    return Value();
  };
  setTitle("A töltési egység kiválasztása");
  dirtmb = Value::array({Value::array({Value(""), Value("")})});
  obrowse->connectarray(dirtmb);
  obrowse->enableorder(false);
  obrowse->enablesearch(false);
  obrowse->addcolumna(Value::array({1, "Név", "C", 22}));
  obrowse->addcolumna(Value::array({2, "Időpont", "D", 8}));
  obrowse->hScroll = false;
  obrowse->cursorMode = 3;
  lstegys->AddItem(mentesiEgysegek(drives ? *drives : vexa2::GETDRIVES()));
  lstegys->SelectItem(Value(1));
  lstegys->on.itemMarked = [this](const Args&) {
    vizsgal();
    return Value();
  };
  _TOLT::kilep->Activate(Value::block([this](const Args&) {
    TOLT::kilep(Value(""));
    return Value();
  }));
  _TOLT::indit->Activate(Value::block([this](const Args&) {
    TOLT::indit();
    return Value();
  }));
}

gui::Window& TOLT::create() {
  if (Status() == 1) return *this;
  _TOLT::create();
  if (Status() != 1) return *this;
  pbHelp->mutat = "visszatoltes";
  return *this;
}

void TOLT::vizsgal() {
  const std::string unit = lstegys->GetData().textOr().substr(0, 2);
  std::string folder = unit;
  if (unit == "Be") {
    if (pubSzoveg("pub_mentut").empty()) {
      const std::string cur = sys::CURDIR();
      std::string here = sys::CURDRIVE() + ":\\" + cur;
      std::replace(here.begin(), here.end(), '/', '\\');
      platform::setPub("pub_mentut", Value(cur.empty() ? here : here + "\\"));
    }
    folder = pubSzoveg("pub_mentut");
    folder.pop_back();
  }
  dirtmb = mentesLista(folder);
  // The restore offered for one table: only the backups that bring it back (any other would
  // be refused once picked).
  if (!kellTabla.empty()) {
    const std::string in = unit == "Be" ? pubSzoveg("pub_mentut") : unit + "\\";
    std::erase_if(dirtmb.items(), [&](const Value& row) {
      const std::string name = row.isArray() ? platform::ALLTRIM(row.items()[0].textOr()) : std::string();
      return !name.empty() && !hozzaVissza(in + name, kellTabla);
    });
    if (dirtmb.items().empty()) dirtmb.items().push_back(Value::array({Value(""), Value("")}));
  }
  obrowse->connectarray(dirtmb);
  obrowse->GoTop();
  obrowse->RefreshAll();
}

void TOLT::kilep(const Value& result) { endUnitDialog(*this, result); }

void TOLT::indit() {
  const std::string unit = lstegys->GetData().textOr().substr(0, 2);
  const std::string folder = unit == "Be" ? pubSzoveg("pub_mentut") : unit + "\\";
  const int row = obrowse->recno();
  std::string name;
  if (row >= 1 && row <= static_cast<int>(dirtmb.items().size()) && dirtmb.items()[row - 1].isArray())
    name = platform::ALLTRIM(dirtmb.items()[row - 1].items()[0].textOr());
  const std::string filnev = folder + name;
  if (filnev == pubSzoveg("pub_mentut") || filnev.empty() || filnev == "A:\\" || filnev == "B:\\") {
    kerno::HIBAUZ("Itt nincs mentés...");
    return;
  }
  const std::string font = "9.Arial Bold";
  if (!kerno::DONTES(filnev + " visszatöltése indulhat?", std::string("Visszatöltés"), false, {}, font)) return;
  if (name.empty() || !sys::FILE(filnev)) {
    kerno::HIBAUZ("A kivánt file nem találom!", std::string("File nyitási HIBA!"));
    return;
  }
  const Value day = dirtmb.items()[row - 1].items()[1];
  const std::string shown = day.isDate() ? platform::DTOC(day.date()) : day.textOr();
  if (!kerno::DONTES("A jelenlegi állapot felülíródik a  " + shown + "-i állapottal. Mehet?",
                     std::string("Visszatöltés"), false, {}, font))
    return;
  kep = kerno::TUR(filnev);
  const ToltesEredmeny r = visszatolt(
      filnev, [this, filnev](int msg, const Value& info, const std::string& text) { return callback(msg, info, text, filnev); },
      kellTabla);
  kerno::NTUR(kep);
  kep.reset();
  switch (r.eredmeny) {
    case Toltes::Kesz:
      if (!r.szoveg.empty()) kerno::HIBAUZ(r.szoveg);
      if (!r.maradt.empty()) kerno::MYMSGBOX(r.maradt);
      // The link came back with the company data: the clerk learns where the menus, groups
      // and sites are read from now.
      if (r.gulardUtana != gulardKapcsolt())
        kerno::MYMSGBOX(r.gulardUtana
                            ? "A mentés GULARD-hoz kapcsolt adatokról készült: a menüket, étkezőcsoportokat és "
                              "telephelyeket a program ezután a GULARD adatkönyvtárából olvassa, a mentés ezeket "
                              "nem hozta vissza."
                            : "A mentésben nincs GULARD-kapcsolat: a menük, étkezőcsoportok és telephelyek a "
                              "mentésből jöttek vissza, és a program ezután ezeket használja. Teendő: ha a GULARD "
                              "adatait kell használni, állítsa be újra a kapcsolatot a Cég adatainál (GulardW "
                              "elérhető, GulardW útvonala).");
      kilep(Value(filnev));
      return;
    case Toltes::Hibas:
    case Toltes::Foglalt:
      kerno::HIBAUZ(toltesHibaja(r));
      break;
    case Toltes::Sikertelen:
      if (!r.szoveg.empty()) kerno::HIBAUZ(toltesHibaja(r));
      break;
    case Toltes::Felbemaradt:
      kerno::HIBAUZ(r.szoveg);
      kilep(Value(0));
      return;
  }
  kilep(Value(false));
}

Value TOLT::callback(int nmsgnum, const Value& tmb, const std::string& cmsg, const std::string& filnev) {
  auto item = [&tmb](std::size_t n) { return tmb.isArray() && n <= tmb.items().size() ? tmb.items()[n - 1] : Value(); };
  switch (nmsgnum) {
    case sys::zipmsg::FirstDisk:
      if (!filnev.empty() && (platform::UPPER(filnev.substr(0, 1)) == "A" || platform::UPPER(filnev.substr(0, 1)) == "B"))
        kerno::MYMSGBOX("Először kérem a mentés utolsó lemezét!");
      return {};
    case 14:
      return {};
    case sys::zipmsg::Extracting:
      if (kep && kep->static1) kep->static1->setCaption(platform::ALLTRIM(item(2).textOr()));
      return {};
    case sys::zipmsg::NextDisk: {
      const std::string e1 = item(1).textOr(), e2 = item(2).textOr();
      if (e2 == "0")
        kerno::MYMSGBOX(e1 + " Kérem a mentés utolsó lemezét!", std::string("Az utolsó lemez bekérése"));
      else if (e2 == "1")
        kerno::MYMSGBOX("Most kérem a mentés első lemezét! (" + e1 + ")", std::string("Az első lemez bekérése"));
      else
        kerno::MYMSGBOX("Kérem a következő lemezt! (" + e1 + "," + e2 + ")", std::string("A következő lemez bekérése"));
      return {};
    }
    case sys::zipmsg::Error:
      // Told once, with the restore's result (toltesHibaja), as every damaged archive is.
      return {};
    case sys::zipmsg::FileExists:
      return Value(1);  // the restore replaces without asking
    default:
      kerno::MYMSGBOX(std::to_string(nmsgnum) + " " + cmsg);
      return {};
  }
}

const platform::ClassInfo& _TOLT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_tolt", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& TOLT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("tolt", {&_TOLT::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::upkeep
