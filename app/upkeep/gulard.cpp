#include "app/upkeep/gulard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/common/formlayout.h"
#include "app/journal/closingwork.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/upkeep/archivecheck.h"
#include "app/upkeep/replacement.h"
#include "app/upkeep/units.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/core/error.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/oscause.h"
#include "platform/sys/zip.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/formparts.h"
#include "proclib/table/ntxell.h"
#include "proclib/table/nyit.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::upkeep {

namespace gui = platform::gui;
namespace sys = platform::sys;
namespace path = platform::path;
namespace db = platform::db;
using platform::Args;
using platform::Value;

namespace {

const char* const kTables[] = {"MENU", "IGENYLO", "TELEP"};

// pub_alaput + name + "/", made when missing.
std::string exchangeFolder(const std::string& name) {
  const std::string dir = pubSzoveg("pub_alaput") + name;
  if (!sys::isDirectory(dir)) sys::DIRMAKE(dir);
  return path::withSlash(path::resolve(dir));
}

}  // namespace

platform::Date atadasKezdete(platform::Date today) { return platform::ADDMONTH(platform::BOM(today), -5); }

std::string igenyAtadas(platform::Date from, std::string* why, std::string* owed) {
  const std::string folder = exchangeFolder("ATADO");
  constexpr const char* kNotMade = "A GULARD-nak szánt állomány nem készült el; az adatokon nem változott semmi.";
  // The exchange folder is written by others of the group: it is held by its descriptor
  // (never through a link standing in its place) and every name of the hand-over is made,
  // written and renamed below that descriptor, so that the folder renamed away and another
  // (or a link) put under its name meanwhile takes nothing of it.
  sys::HeldFolder atado;
  const auto folderFailure = [&](const std::string& step, int err, const char* work) {
    kerno::FileFailure f = kerno::fileFailure(step, folder, 0, work, "indítsa újra az átadást", kerno::FileFailure::Open);
    f.cause = sys::heldFolderCause(err);
    f.todo = "tegye vissza az ATADO mappát a nevére (és nézze meg, ki cserélte el), majd";
    if (why) *why = kerno::failureForUser(f);
    return std::string();
  };
  if (const int held = atado.holdFolder(folder); held != 0) {
    if (held == sys::io::kNotRegular) return folderFailure("Az átadás könyvtára nem használható", held, kNotMade);
    if (why)
      *why = kerno::failureForUser(kerno::fileFailure("Az átadás könyvtára nem használható", folder, sys::osCodeFromErrno(held),
                                                      kNotMade, "indítsa újra az átadást", kerno::FileFailure::Open));
    return {};
  }
  // GULARD's own name for the table it takes over.
  const std::string shown = folder + "IGTORZS.DBF";
  const std::string beneath = atado.path() + "IGTORZS.DBF";
  // The hand-over is one unit of the journal: its work file is named there before it is made,
  // the final name before the rename, and its event line is a write of the unit, so that a
  // kill or a power cut anywhere leaves the whole hand-over, or after the undo (at once, or
  // by the next start) nothing of it: neither the work file nor the table under GULARD's name.
  journal::JournalUnit unit;
  std::string written;  // the work file, beneath the held folder
  // An earlier hand-over's table, which a hand-over given up leaves where it stood.
  struct stat earlierSeen;
  const bool earlier = sys::io::lookAt(beneath, earlierSeen) == 0 && S_ISREG(earlierSeen.st_mode);
  // A hand-over given up: its work file removed beneath the folder held (which may stand
  // under another name by now, out of the undo's reach), its unit undone at once; f is what
  // the clerk reads, its work words saying what stands once the undo is over. inAtado: the
  // folder still stands under its name, so that what it holds is told by it.
  const auto givenUp = [&](kerno::FileFailure f, bool inAtado = true) {
    if (!written.empty()) (void)sys::io::removeFile(written);
    unit.abandon();
    if (journal::closingUnsure()) {
      f.work = journal::kClosingUnsure;
      f.again = journal::kClosingUnsureAgain;
    } else if (!journal::undoAfterFailedWrite()) {
      f.work = std::string("A GULARD-nak szánt állomány nem került a helyére; amit a program már kiírt belőle, azt a "
                           "program következő indítása eltávolítja") +
               (earlier && inAtado ? ", és a korábbi átadás IGTORZS.DBF állományát visszateszi." : ".");
    } else if (earlier && inAtado) {
      f.work += " Az ATADO könyvtárban a korábbi átadás IGTORZS.DBF állománya maradt meg.";
    }
    // The failure's words tell what the undo left.
    journal::undoneTold();
    if (why) *why = kerno::failureForUser(f);
    return std::string();
  };
  const auto failed = [&](const std::string& file, int osCode) {
    kerno::FileFailure f;
    f.file = file;
    f.osCode = osCode;
    f.work = "A GULARD-nak szánt állomány nem került a helyére; az adatokon nem változott semmi.";
    f.again = "indítsa újra az átadást";
    return givenUp(f);
  };
  try {
    unit.begin("igatadas");
    // A work name beside the target that nobody can foresee (a name known beforehand could
    // have a link planted under it that the table's write would go through), in the journal
    // before the file is made under it.
    std::string work = path::dirPart(path::resolve(beneath)) + "~IGTORZS-XXXXXX.dbf";
    const int fd = sys::createUnique(work, 4, [&](const std::string& name) { unit.working(name, journal::kHandOverRoot); });
    if (fd < 0) return failed(path::forOutsideFile(shown), sys::osCodeFromErrno(errno));
    ::close(fd);
    written = work;
    work.resize(work.size() - 4);
    db::DBGOTOP();
    db::Scope scope;
    scope.forBlock = Value::block([from](const Args&) {
      const Value d = db::fieldGetByName("DAT");
      return Value(d.isDate() && !d.date().isEmpty() && !(d.date() < from));
    });
    try {
      db::DBCOPYTO(work, {}, scope);
    } catch (const platform::RuntimeError& e) {
      if (e.error().osCode == 0) {
        (void)sys::io::removeFile(written);
        unit.abandon();
        (void)journal::undoAfterFailedWrite();
        throw;
      }
      return failed(written, e.error().osCode);
    }
    // The table's mark file beside it goes with its close; where that removal failed, it
    // would stand in GULARD's folder beside the hand-over under its work name.
    if (const int err = sys::io::removeFile(work + ".ntm"))
      return failed(path::forOutsideFile(shown), sys::osCodeFromErrno(err));
    unit.event("A", "Igények átadása");
    // The table takes GULARD's name only in the folder the user knows as ATADO.
    if (const int moved = atado.stillNamed(); moved != 0) {
      kerno::FileFailure f = kerno::fileFailure("Az átadás nem fejeződhetett be", folder, 0,
                                                "A GULARD-nak szánt állomány nem került a helyére, az elkészült részét a "
                                                "program eltávolította; az adatokon nem változott semmi.",
                                                "indítsa újra az átadást", kerno::FileFailure::Open);
      f.cause = sys::heldFolderCause(moved);
      f.todo = "tegye vissza az ATADO mappát a nevére (és nézze meg, ki cserélte el), majd";
      return givenUp(f, false);
    }
    // An earlier hand-over's table keeps a second name until the unit's end, so that an undo
    // puts it back as it was; the closing line owes that name's removal.
    std::vector<std::string> removal;
    if (struct stat was; sys::io::lookAt(beneath, was) == 0 && S_ISREG(was.st_mode)) {
      const std::string kept = work + ".elozo";
      const std::string identity = unit.keptAside(kept, beneath, journal::kHandOverRoot);
      if (const int err = identity.empty() ? ENOENT : sys::io::linkSynced(beneath, kept))
        return failed(path::forOutsideFile(shown), sys::osCodeFromErrno(err));
      removal = journal::dueRemoval(journal::journalNameIn(journal::kHandOverRoot, kept), identity);
    }
    unit.named(written, beneath, journal::kHandOverRoot);
    if (sys::FRENAME(written, beneath, sys::Naming::Outside) != 0) return failed(path::forOutsideFile(shown), sys::FERROR());
    unit.done(removal.empty() ? std::string() : journal::dueFields(removal));
    // The hand-over stands: the earlier table's second name goes now, or with the next undo,
    // and one that will not go now is told at once.
    if (unit.dueAt() >= 0) {
      const std::string left = journal::settleAtOnce(unit.dueAt(), removal);
      if (owed) *owed = left;
    }
  } catch (const platform::RuntimeError& e) {
    const auto failure = journal::failedWrite(e);
    if (!failure) {
      if (!written.empty()) (void)sys::io::removeFile(written);
      unit.abandon();
      throw;
    }
    return failed(failure->file, failure->osCode);
  }
  return path::forOutsideFile(shown);
}

std::function<std::optional<std::uint64_t>(const std::string&)>& atvetelSzabadHely() {
  static std::function<std::optional<std::uint64_t>(const std::string&)> free = sys::freeSpace;
  return free;
}

namespace {
// What holds after a take-over that failed before its files went in.
constexpr const char* kAtvetelNemTortent =
    "Az átvétel nem történt meg: a menük, étkezőcsoportok és telephelyek a régiek maradtak.";

// A failure of a file of the take-over, told by the one describer.
std::string atvetelHiba(const std::string& step, const std::string& file, int osCode, const std::string& cause = {},
                        const std::string& todo = {}) {
  kerno::FileFailure f = kerno::fileFailure(step, file, osCode, kAtvetelNemTortent, "indítsa újra az átvételt");
  f.cause = cause;
  f.todo = todo;
  return kerno::failureForUser(f);
}

// A file of GULARD's hand-over that is no table of the program as it should be.
std::string nemVeheto(const std::string& file, const std::string& fault) {
  return atvetelHiba("Nem vehető át", file, 0, fault,
                     "másolja be újra a GULARD-ból átadott ép fájlokat (menu.dbf, igenylo.dbf, telep.dbf) a DORVANW "
                     "alatti ATVEVO könyvtárba, majd");
}
}  // namespace

std::string gulardAtvetel(const std::string& folder, std::string* owed) {
  const std::string ut = path::withSlash(path::resolve(pubSzoveg("pub_ut")));
  // Room for what goes in, before anything does: the copies in the unit's work folder (the
  // old tables stay there until the unit is done) and the indexes built of them, which take
  // at most what the old ones took for each byte of table, and never less than the tables.
  {
    std::uint64_t tables = 0, oldTables = 0, oldIndexes = 0;
    // Looked at beneath the folders held, never through a name another member swapped.
    const auto sizeOf = [](const std::string& file) -> std::uint64_t {
      struct stat st;
      return sys::io::statNamed(file, st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    };
    for (const char* t : kTables) {
      tables += sizeOf(path::resolve(folder + t + std::string(".dbf")));
      oldTables += sizeOf(path::resolve(ut + t + std::string(".dbf")));
    }
    std::size_t indexes = 0;
    for (const char* mask : {"menu*.NTX", "igenylo*.NTX", "telep*.NTX"})
      for (const auto& e : sys::listDirectory(ut + mask)) {
        ++indexes;
        oldIndexes += sizeOf(ut + e.name);
      }
    const std::uint64_t perByte = oldTables > 0 ? (oldIndexes + oldTables - 1) / oldTables : 1;
    const std::uint64_t needed = tables + tables * std::max<std::uint64_t>(perByte, 1) + (indexes + 3) * 8192 + 65536;
    const auto room = atvetelSzabadHely()(ut);
    if (room && *room < needed) return atvetelHiba({}, {}, platform::os::DiskFull, sys::diskFullMessage(ut, needed));
  }
  // The three tables and their old indexes are replaced as one unit: the copies wait in its
  // work folder, and a kill between the renames is completed or undone by the next start.
  CsereEgyseg csere("atvetel");
  if (csere.mappa().empty()) return csere.mappaHiba();
  const AdatIsmeret ismeret;
  for (const char* t : kTables) {
    const std::string from = path::resolve(folder + t + std::string(".dbf"));
    const std::string work = csere.mappa() + platform::LOWER(t) + std::string(".dbf");
    // The copy that goes in is the one checked, as a restore checks a table from an archive:
    // GULARD's folder may change meanwhile, and what is no table of the program is refused
    // naming it.
    // A link would bring the bytes of a file elsewhere, whatever it is.
    struct stat st;
    if (platform::sys::io::lookAt(from, st) == 0 && !S_ISREG(st.st_mode))
      return nemVeheto(path::fileName(from), ismeret.tablaHiba(from, platform::LOWER(t)));
    if (!sys::copyFile(from, work)) {
      // What fails is the write into the data directory, not GULARD's file: named as the table
      // it was to replace, so that a full disk names the data directory.
      return atvetelHiba("A(z) " + from + " nem másolható az adatkönyvtárba", ut + t + std::string(".DBF"),
                         sys::FERROR());
    }
    std::string fault;
    try {
      fault = ismeret.tablaHiba(work, platform::LOWER(t));
    } catch (const kerno::FileFailedError& e) {
      // A copy the disk will not give back says nothing of GULARD's file.
      kerno::FileFailure f = e.failure();
      f.step = "Az átvett tábla másolata nem olvasható vissza";
      f.file = path::fileName(from);
      f.work = kAtvetelNemTortent;
      f.again = "indítsa újra az átvételt";
      return kerno::failureForUser(f);
    }
    if (!fault.empty()) return nemVeheto(path::fileName(from), fault);
    csere.hozzaad(path::forCreate(ut + t + std::string(".DBF")), work);
  }
  // Their indexes belong to the old contents.
  for (const char* mask : {"menu*.NTX", "igenylo*.NTX", "telep*.NTX"})
    for (const auto& e : sys::listDirectory(ut + mask)) csere.hozzaad(ut + e.name, "");
  // The take-over's event line goes in with its tables, or not at all.
  csere.esemeny("A", "Átvétel ");
  if (const std::string error = csere.vegrehajt(); !error.empty()) return error;
  // The tables are in; a work folder that stays is told with the take-over's end.
  const std::string left = csere.maradt() ? journal::leftWorkFolder("A GULARD átvétel", *csere.maradt()) : std::string();
  if (owed) *owed = left;
  try {
    kerno::NTXELL();
  } catch (const platform::RuntimeError& e) {
    // The tables are in: what is missing are indexes, which every start builds when missing.
    const auto& err = e.error();
    return kerno::failureForUser(kerno::fileFailure(
               "A táblák átkerültek, de az indexeik nem építhetők fel", err.fileName, err.osCode,
               "Az átvett menük, étkezőcsoportok és telephelyek a helyükön vannak; a hiányzó indexeket a program "
               "következő indítása felépíti.",
               "indítsa újra a programot")) +
           (left.empty() ? std::string() : "\r\r" + left);
  }
  return {};
}

Value ATADELSZ() {
  if (shell::MENUTILT()) return {};
  if (!VEDO()) {
    db::DBCLOSEALL();
    shell::MENUIR();
    return {};
  }
  // A hand-over broken off on any workstation is taken back first.
  journal::recoverBrokenUnits();
  kerno::NYIT(Value(0), "igtorzs", false, std::string("igtorzs"), true);
  exchangeFolder("ATADO");
  if (kerno::DONTES(" Indulhat az átadás? ", std::string("Igények átadása"), false)) {
    std::string why, owed;
    if (igenyAtadas(atadasKezdete(platform::DATE()), &why, &owed).empty()) {
      kerno::HIBAUZ("Az átadás nem sikerült" + (why.empty() ? std::string() : ": " + why));
    } else {
      kerno::MYMSGBOX("Az igények átadása sikeresen lezajlott." + std::string("\r\r") +
                          "Az adatok a DORVANW alatti ATADO könyvtárban találhatóak!" +
                          (owed.empty() ? std::string() : "\r\r" + owed),
                      std::string("Vége"), {}, std::nullopt, owed.empty() ? kerno::icon::Information : kerno::icon::Warning);
    }
  } else {
    kerno::MYMSGBOX("Az átadás MEGSZAKÍTVA", std::string("Leáll"));
  }
  db::DBCLOSEALL();
  shell::MENUIR();
  return {};
}

Value ATVETEL() {
  if (shell::MENUTILT()) return {};
  if (!VEDO()) {
    db::DBCLOSEALL();
    shell::MENUIR();
    return {};
  }
  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  auto dlg = std::make_shared<ATVEVO>(gui::AppDesktop(), app);
  dlg->SetModal();
  dlg->create();
  dlg->setTitle("Adattárak átvétele a Gulard rendszerből");
  kerno::MYCENTER(Value(vexa2::GETAPP()), dlg, Value(-1), Value(-3));
  dlg->ShowModal();
  db::DBCLOSEALL();
  shell::MENUIR();
  return {};
}

// ---------------------------------------------------------------- the window

_ATVEVO::_ATVEVO(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{517, 85}),
               size.value_or(gui::Size{452, 173}), withFormFont(std::move(presParam)), visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("atvevo");
  g_meg = kerno::form::button({132, 8}, {100, 24}, "~Mégsem");
  g_ren = kerno::form::button({12, 8}, {100, 24}, "~Átvétel");
  Static1 = kerno::form::label(
      {44, 64}, {348, 60},
      "Mielött elinditaná az átvételt a GULARDBÓL, az átadaott adatokat be kel másolni a  DORVANW alatti ATVEVO "
      "könyvtárba!",
      16);
  Static1->setPresParam(gui::pp::Font, Value("10.System Bold"));
}

gui::Window& _ATVEVO::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {g_meg, g_ren, Static1});
  return *this;
}

ATVEVO::ATVEVO(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : _ATVEVO(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  on.close = [this](const Args&) {
    EndDialog(Value());
    return Value();
  };
  g_ren->Activate(Value::block([this](const Args&) { return melo(); }));
  g_meg->Activate(Value::block([this](const Args&) {
    EndDialog(Value());
    return Value();
  }));
}

Value ATVEVO::melo() {
  const std::string folder = exchangeFolder("ATVEVO");
  for (const char* name : {"menu.dbf", "igenylo.dbf", "telep.dbf"}) {
    if (!sys::FILE(folder + name)) {
      kerno::HIBAUZ("A megadott útvonalon nem találhatóak a szükséges adatok!", std::nullopt,
                    Value(std::static_pointer_cast<platform::Object>(shared_from_this())));
      EndDialog(Value());
      return {};
    }
  }
  if (!kerno::DONTES(" Indulhat az átvétel? ", std::nullopt, false, Value(vexa2::GETAPP()))) {
    g_meg->SetFocus();
    return {};
  }
  std::string owed;
  if (const std::string fault = gulardAtvetel(folder, &owed); !fault.empty()) {
    kerno::HIBAUZ(fault);
    g_meg->SetFocus();
    return {};
  }
  kerno::MYMSGBOX("Az átvétel sikeresen lezajlott." + (owed.empty() ? std::string() : "\r\r" + owed), std::string("Vége"),
                  {}, std::nullopt, owed.empty() ? kerno::icon::Information : kerno::icon::Warning);
  kerno::FILTOR("*.dbf", folder);
  EndDialog(Value(0));
  return Value(0);
}

const platform::ClassInfo& _ATVEVO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_atvevo", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& ATVEVO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("atvevo", {&_ATVEVO::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::upkeep
