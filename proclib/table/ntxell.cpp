#include "proclib/table/ntxell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/inflight.h"
#include "platform/db/ntx.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/neterr.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"
#include "proclib/table/pastcount.h"
#include "proclib/table/pathutil.h"
#include "proclib/table/progend.h"
#include "proclib/table/replacement.h"
#include "proclib/table/staleindex.h"

namespace kerno {

namespace db = platform::db;
namespace sys = platform::sys;
using platform::ALLTRIM;
using platform::UPPER;

namespace {

constexpr int kCatalogueArea = 202;
constexpr int kTableArea = 2;
constexpr long kPage = 1024;
constexpr std::size_t kForText = 282;  // the header's FOR condition field

thread_local std::vector<std::string>* runningFaults = nullptr;

std::string pubText(const char* name) {
  auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string();
}

// The table open in the selected area was left with changes in flight by a writer that is
// gone (killed half way): its index is rebuilt whatever its structure and count say, since
// an entry may still hold a record's previous key.
void rebuildLeftInFlight(const std::string& indexPath, const std::string& key, CSIKBOX* window,
                         std::vector<std::string>& faults) {
  faults.push_back("ind.ell (félbemaradt írás): " + indexPath.substr(detail::nameStart(indexPath)));
  INDEXGEN(key, indexPath, window);
}

}  // namespace

void INDEXELLENOR(const std::string& indexPath, const std::string& key, long recordCount, CSIKBOX* window,
                  std::vector<std::string>* faults) {
  PLATFORM_FRAME("INDEXELLENOR");
  std::vector<std::string>* list = faults ? faults : runningFaults;
  auto fault = [&](const char* prefix) {
    if (list) list->push_back(prefix + indexPath.substr(detail::nameStart(indexPath)));
  };
  // The index is found once, and opened once for its size and its header page; the tree's
  // walk below opens it under the index's own locks. (A shared open with its share-mode locks
  // would cost two opens and five lock calls an index more, and guard nothing here: the
  // table is held alone, and no task opens an index but with its table.)
  const std::string file = db::existingPath(indexPath, ".ntx");
  int h = -1;
  struct stat st {};
  if (sys::io::openExisting(file, O_RDONLY, h, &st) != 0) return;  // gone: nothing recorded
  const long size = static_cast<long>(st.st_size);
  bool broken = false;
  if (size < 2 * kPage) {
    fault("ind.ell (méret hiba): ");
    broken = true;
  } else {
    // The header page read where it stands, in one read.
    std::string buf(kPage, '\0');
    std::size_t got = 0;
    (void)sys::io::readAllAt(h, buf.data(), buf.size(), 0, file, got);
    std::size_t end = buf.find('\0', 22);
    std::string stored = UPPER(ALLTRIM(buf.substr(22, end == std::string::npos ? std::string::npos : end - 22)));
    // No index of the catalogue has a FOR condition: one in the header (the field's mark set
    // and a text there) was written by someone else, and the index is built again on the
    // catalogue's key alone, never opened with a condition nobody gave it.
    const bool forMarked = (static_cast<unsigned char>(buf[0]) & 0x01) != 0 && buf[kForText] != '\0';
    if (stored != key || forMarked) {
      fault("ind.ell (eltérő kulcs): ");
      broken = true;
    } else {
      // The keys are counted by walking the tree the order walks use, once and bounded by
      // the file's pages, rather than by adding up the pages' counts. A tree that cannot be
      // walked (a loop, a page beyond the file) or that names a record the table does not
      // hold gives no count of the table's records: it fails as a count that differs does.
      std::optional<std::uint32_t> count;
      try {
        count = db::NtxFile::verify(file, static_cast<std::uint32_t>(std::max(recordCount, 0L)));
      } catch (const platform::RuntimeError&) {
      }
      if (!count || static_cast<long>(*count) != recordCount) {
        fault("ind.ell (eltérő rekord szám): ");
        broken = true;
      }
    }
  }
  ::close(h);
  if (broken) INDEXGEN(key, indexPath, window);
}

std::vector<std::string> NTXELL(std::optional<bool> rebuildAllArg, std::optional<bool> progressArg,
                                std::optional<bool> checkArg) {
  PLATFORM_FRAME("NTXELL");
  std::vector<std::string> faults;
  struct Running {
    std::vector<std::string>* previous;
    explicit Running(std::vector<std::string>* f) : previous(runningFaults) { runningFaults = f; }
    ~Running() { runningFaults = previous; }
  } running(&faults);
  // Every index built in this run waits in one work folder of its directory.
  MunkaMappakEgyutt workFolders;
  // The catalogue names its tables and indexes in upper case, their files are in lower: one
  // reading of each directory serves every name looked for in it.
  platform::path::KeptListings listings;
  const bool rebuildAll = rebuildAllArg.value_or(false);
  const bool checkExisting = checkArg.value_or(true);
  std::unique_ptr<CSIKBOX> window;
  if (progressArg.value_or(true)) {
    window = std::make_unique<CSIKBOX>();
    window->create();
  }
  CSIKBOX* win = window.get();

  const std::string catName = UPPER(ALLTRIM(pubText("pub_ntx")));
  const std::string cat = pubText("pub_ntxut") + ALLTRIM(pubText("pub_ntx"));
  const bool openedHere = db::SELECT("ntx") == 0;
  long catRecord = 0;
  if (openedHere) {
    db::DBSELECTAREA(kCatalogueArea);
    // The catalogue's own index is checked and built with the catalogue held alone. Another
    // workstation that has it open (a task opening its tables, a reindex at work, another
    // start) uses it, and its index with it: the check is left to a start that finds it
    // free, and none waits for it. Only an index to be built is worth the wait.
    // The open alone looks at the catalogue's marks: its finding is the check's.
    const db::AloneOpenLook catLook;
    bool alone;
    {
      detail::BusyAsNetErr scope;
      db::NETERR(false);
      alone = db::DBUSEAREA(false, std::nullopt, cat, "ntx", false, false) && db::USED();
    }
    if (!alone && (rebuildAll || !indexUsable(db::existingPath(cat, ".ntx")))) {
      const WaitingWork work("az indexek ellenőrzése a program indításakor");
      if (!INXNYIT(cat, "", true, std::string("ntx"))) return faults;  // its message was shown
      alone = true;
    }
    if (alone) {
      const std::string catTable = db::existingPath(cat, ".dbf");
      // One there but empty or unreadable (its name on the disk before its contents) is built
      // like a missing one where existing indexes are not checked (the check tells it).
      if (!sys::FILE(cat + ".ntx") || rebuildAll || (!checkExisting && !indexUsable(cat + ".ntx")))
        INDEXGEN("DBF+NTX", cat, win);
      else if (catLook.left(catTable)) {
        rebuildLeftInFlight(cat, "DBF+NTX", win, faults);
        db::forgetInFlight(catTable);  // still held exclusively: its one index is sound now
      } else if (checkExisting) INDEXELLENOR(cat, "DBF+NTX", db::LASTREC(), win);
      db::DBCLOSEAREA();
    }
    if (!INXNYIT(cat, cat, false, std::string("ntx"), true)) return faults;
  } else {
    db::DBSELECTAREA(std::string_view("ntx"));
    catRecord = db::RECNO();
    db::ORDLISTCLEAR();
    db::ORDLISTADD(cat + ".ntx");
    db::DBGOTO(catRecord);
  }
  const int catArea = db::SELECT();

  std::string openName = "xxxxxxxx";
  // The marks left on the table open in work area 2 go once every index of it has been
  // rebuilt, while the table is still held exclusively: not after a run that leaves existing
  // indexes unchecked, nor for a table whose open failed at one of its rows (that index was
  // passed over). A mark file without a mark stays as it is: a start that finds nothing
  // changes nothing on disk.
  bool leftInFlight = false;
  std::string passedOver;
  const bool everyIndex = rebuildAll || checkExisting;
  auto indexesDone = [&] {
    if (leftInFlight && openName != "xxxxxxxx" && everyIndex && openName != passedOver) {
      db::forgetInFlight(db::existingPath(tableDirectory(openName) + openName, ".dbf"));
      detail::indexesRebuilt(tableDirectory(openName) + openName);
    }
  };
  // The indexes built new wait to take their names together, after the last row.
  NewIndexesTogether newIndexes;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(catArea), db::DBSKIP(1)) {
    const std::string ntx = detail::fieldText("NTX");
    if (ntx.empty()) continue;
    const std::string name = UPPER(detail::fieldText("DBF"));
    if (name == catName) continue;
    const std::string dir = tableDirectory(name);
    const std::string tablePath = dir + name;
    const std::string indexPath = dir + ntx;
    // Names from the catalogue only ever name files in the table's directory: another
    // one is refused as missing, and nothing is built or checked outside it.
    if (!platform::path::isPlainName(ntx)) {
      HIBAUZ(indexPath + " index fájl nincs meg!");
      continue;
    }
    const std::string rawKey = detail::fieldText("KULCS");
    if (rawKey.empty()) continue;  // nothing to build an index on
    // The key is a table's text like any other: one that asks for more than a key may (a
    // function with effects) or does not compile is told by its row, and no index is built
    // on it; the index stays missing, which its table's open tells.
    try {
      (void)platform::compileCondition(rawKey);
    } catch (const platform::RuntimeError& e) {
      HIBAUZ(platform::refusedRowMessage(catName, "a(z) " + std::to_string(db::RECNO()) + ". rekord (DBF: " + name +
                                                      ", NTX: " + ntx + ")",
                                         platform::refusalCause(e)));
      faults.push_back("ind.ell (a kulcs nem futtatható): " + name + " " + ntx);
      continue;
    }
    // Nor is an index built on a key of the catalogue that is not the installation's: the
    // catalogue's damage, told with the restore; the index stays as it is.
    if (const std::string foreign = foreignCatalogueKey(ntx, rawKey); !foreign.empty()) {
      FileFailure f = fileFailureOf(catalogueKeyDamage(foreign)).value_or(FileFailure{});
      f.kind = FileFailure::Open;
      f.work = "A program erre a kulcsra nem épít indexet, és nem ír a katalógusba; a többi index ellenőrzése "
               "folytatódik.";
      HIBAUZ(failureForUser(f));
      faults.push_back("ind.ell (idegen kulcs a katalógusban): " + name + " " + ntx);
      continue;
    }
    // One there but empty or unreadable (its name on the disk before its contents) is
    // built like a missing one where existing indexes are not checked (the check tells it).
    const bool build = rebuildAll || !sys::FILE(indexPath + ".ntx") || (!checkExisting && !indexUsable(indexPath + ".ntx"));
    // An index to build shows its own line when its build begins (INDEXGEN puts the window
    // on the screen then): one trip to the screen for it, not three.
    if (win) win->kiiro.setCaption("Ellenőrzés: " + tablePath, !build);
    if (!build && !checkExisting) continue;
    if (!platform::path::isPlainName(name) || !sys::FILE(tablePath + ".dbf")) {
      if (!build) continue;  // nothing to check the index against
      HIBAUZ(tablePath + " file nincs meg!");
      endProgram(tablePath + " file nincs meg!");
    }
    db::DBSELECTAREA(kTableArea);
    if (name != openName) {
      indexesDone();
      openName = "xxxxxxxx";
      leftInFlight = false;
      detail::BusyAsNetErr scope;
      db::NETERR(false);
      const std::string tableFile = db::existingPath(tablePath, ".dbf");
      // The open alone looks at the table's marks already: its finding serves below.
      const db::AloneOpenLook look;
      bool ok = db::DBUSEAREA(false, std::nullopt, tablePath, "", false, false) && db::USED();
      if (!ok) {
        passedOver = name;
        continue;  // held by another workstation: its next row tries again
      }
      openName = name;
      // Held exclusively now: no writer of it is alive, and a mark left is a killed one's.
      leftInFlight = look.left(tableFile);
      // Records past the count are damage only now that no append can be standing there.
      if (const std::string past = szamonTuliRekordok(tableFile); !past.empty()) {
        HIBAUZ(past);
        faults.push_back("ind.ell (rekordok a rekordszámon túl): " + name);
      }
    }
    if (build) {
      if (win) win->kiiro.setCaption("Indexépítés: " + indexPath, false);
      INDEXGEN(rawKey, indexPath, win);
    } else if (leftInFlight) {
      if (win) win->kiiro.setCaption("Indexépítés: " + indexPath, false);
      rebuildLeftInFlight(indexPath, UPPER(rawKey), win, faults);
    } else {
      INDEXELLENOR(indexPath, UPPER(rawKey), db::LASTREC(), win);
    }
  }
  newIndexes.publish();

  if (openedHere) {
    db::DBSELECTAREA(kCatalogueArea);
    db::DBCLOSEAREA();
  } else {
    db::DBSELECTAREA(catArea);
    db::DBGOTO(catRecord);
  }
  db::DBSELECTAREA(kTableArea);
  indexesDone();
  db::DBCLOSEAREA();
  if (win) win->bezar();
  return faults;
}

}  // namespace kerno
