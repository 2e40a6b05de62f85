#include "app/bank/atadotp.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/bank/bankfolder.h"
#include "app/bank/debitfile.h"
#include "app/bank/debitstate.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/bank/kisero.h"
#include "app/bank/returnfile.h"
#include "app/bank/otpcnev.h"
#include "app/bank/otpnek.h"
#include "app/common/infowindow.h"
#include "app/common/menuhint.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "app/shell/menutask.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/text/numbers.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::bank {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

namespace {

const char* const kTitle = "Banknak átadandó adathordozó előállítása";

std::string text(const char* name) { return db::fieldGetByName(name).textOr(); }
std::string dataDir() { return platform::memvarGet("pub_ut").value_or(Value("")).textOr(); }

// Opens a table of the format exclusively under the OTP alias and empties it.
void openEmpty(const std::string& table, const std::string& alias) {
  kerno::NYIT(Value(0), table, true, alias);
  db::DBZAP();
}

// What one production counted and wrote.
struct Production {
  bool otp = true;
  platform::Date fileDate, debitDate;
  int count = 0;
  double total = 0;
  std::string name, path;
  // What the items of invoices covered by a debit already at the bank became.
  std::vector<std::string> covered;
  // Another file that stood under the file's name, kept under a name of its own.
  KeptBankFile kept;
  // The files of the format handed over on the same day before it.
  DayFiles day;
};

// The items waiting in the item table of a format that still ask the bank for money, and
// their total: the records that a debit at the bank, a credit or a payment covers since
// wait there until a hand-over in that format drops them, and are not counted.
struct Waiting {
  int count = 0;
  double total = 0;
};
Waiting waitingItems(bool otp) {
  const WaitingDebits w = waitingDebits(otp);
  return {w.count, w.total};
}

std::string formatName(bool otp) { return otp ? "OTP-s" : "GIRO"; }
// The format's name after the article it takes ("az OTP-s", "a GIRO").
std::string theFormat(bool otp) { return otp ? "az OTP-s" : "a GIRO"; }

}  // namespace

std::string otherFormatWaitingText(bool otp) {
  const Waiting other = waitingItems(!otp);
  if (other.count == 0) return {};
  return std::to_string(other.count) + " terhelés (" + platform::ALLTRIM(platform::STR(other.total, 14)) +
         " Ft) a másik, " + formatName(!otp) + " formátumú állományra vár: az elszámolás akkor készítette, amikor a " +
         "Cég adatok \"Beszedéshez a használt file tipusa\" " + formatName(!otp) + " volt.";
}

std::string formatChangeQuestion(bool toOtp) {
  const Waiting left = waitingItems(!toOtp);
  // A return of the current format taken over and not posted: it is posted in its own
  // format only, and no return of either format is taken over while it waits.
  const bool returnWaits = unpostedReturnWaits(!toOtp);
  // Files of the current format at the bank, not answered yet: their returns are taken over
  // in that format only.
  std::vector<std::string> atBank;
  {
    const shell::SelectedAreaGuard back;
    const bool open = db::SELECT("TERHTET") != 0;
    for (const DebitItem& d : debitItems())
      if (d.state == debit::AtBank && d.otp == !toOtp && !d.file.empty() &&
          std::find(atBank.begin(), atBank.end(), platform::TRIM(d.file)) == atBank.end())
        atBank.push_back(platform::TRIM(d.file));
    if (!open && db::SELECT("TERHTET") != 0) {
      db::DBSELECTAREA("TERHTET");
      db::DBCLOSEAREA();
    }
  }
  if (left.count == 0 && !returnWaits && atBank.empty()) return {};
  std::string text;
  if (left.count != 0)
    text = std::to_string(left.count) + " terhelés (" + platform::ALLTRIM(platform::STR(left.total, 14)) +
           " Ft) vár " + theFormat(!toOtp) + " formátumú banki állományra (" + kTitle +
           " menüpont).\r\rHa most " + formatName(toOtp) + " formátumra állítja, ezek nem kerülnek banki állományba, "
           "amíg vissza nem állítja " + theFormat(!toOtp) + " formátumot.";
  if (returnWaits)
    text += std::string(text.empty() ? "" : "\r\r") + "Egy átvett " + formatName(!toOtp) +
            " formátumú visszaigazolás még nincs beépítve (Visszaigazolt terhelések beépítése menüpont). Ha most " +
            formatName(toOtp) + " formátumra állítja, amíg vissza nem állítja " + theFormat(!toOtp) +
            " formátumot, az nem építhető be, és más visszaigazolás sem vehető át.";
  if (!atBank.empty()) {
    std::string names;
    for (const std::string& n : atBank) names += (names.empty() ? "" : ", ") + n;
    text += std::string(text.empty() ? "" : "\r\r") + "A banknál van " + theFormat(!toOtp) +
            " formátumú " + names + " állomány, amelyre még nem jött visszaigazolás: a visszaigazolása csak " +
            theFormat(!toOtp) + " formátumban vehető át és építhető be. Ha most " + formatName(toOtp) +
            " formátumra állítja, az átvétele előtt állítsa vissza.";
  }
  return text + "\r\rÁtállítja a formátumot?";
}

namespace {

// Why the item table is empty, and what the user does about it. Before the first charging
// run the run is missing; after one, the persons it charged since the last file pay
// otherwise or have no account (their invoices make no debit), or a file already took the
// items: a storno and a new charge of a cash payer's month leave nothing for the bank.
// Items that wait for the other format are never hidden behind that.
std::string nothingToSend(bool otp, const std::vector<std::string>& covered) {
  if (const std::string other = otherFormatWaitingText(otp); !other.empty())
    return withMenuHint("Nincs a banknak átadandó " + formatName(otp) + " terhelés, de " + other +
                            "\r\rAz állomány abban a formátumban készül, amelyet a bank vár: állítsa vissza " +
                            theFormat(!otp) + " formátumot, és indítsa újra ezt a menüpontot.",
                        kMenuCompany);
  std::string text;
  if (!covered.empty()) {
    text = "Nincs a banknak átadandó terhelés!\r";
    for (const std::string& c : covered) text += "\r" + c;
    return text;
  }
  platform::Date charged;
  {
    shell::SelectedAreaGuard back;
    shell::UseTable paramet("paramet", true);
    charged = db::fieldGetByName("UTINKA").date();
  }
  if (charged.isEmpty()) return withMenuHint("Nem futott még az elszámolás véglegesítése!", kMenuCharging);
  return "Nincs a banknak átadandó terhelés!\r\rA " + platform::DTOC(charged) +
         "-ig tartó elszámolás csoportos beszedéses tételt nem hagyott: a terhelt személyek más módon fizetnek, "
         "nincs bankszámlaszámuk, vagy tételeiket egy korábbi állomány már átadta.\r\rTeendő: " +
         kMenuPersons + " menüpont (fizetési mód, bankszámlaszám); egy korábbi állomány újra: " + kMenuBankFileCopy +
         " menüpont";
}

void openItems(bool otp) {
  if (otp)
    kerno::NYIT(Value(0), "otp_tet");
  else
    kerno::NYIT(Value(0), "gir_tet", true, std::string("otp_tet"));
}

// Counts the items (the item table open) and their total; false (with the message) when
// there is nothing to send.
bool countItems(Production& p) {
  db::DBSELECTAREA("OTP_TET");
  db::DBGOTOP();
  if (db::DBEOF()) {
    kerno::HIBAUZ(nothingToSend(p.otp, p.covered));
    return false;
  }
  for (; !db::DBEOF(); db::DBSKIP()) {
    const double amount = p.otp ? platform::VAL(text("OT3")).numOr(0) : keptBankNumber(text("TFT"), "TFT");
    if (amount != 0) {
      ++p.count;
      p.total += amount;
    }
  }
  if (p.total == 0) {
    kerno::HIBAUZ("Minden tétel O Ft vagy nincs tétel!");
    return false;
  }
  return true;
}

// Builds header and trailer and gives the file's records in order; nullopt (with the
// message) when the sender id cannot name the file.
std::optional<std::vector<std::string>> buildRecords(Production& p) {
  kerno::NYIT(Value(0), "cnev");
  const std::string company = text("CEGNEV");
  kerno::NYIT(Value(0), "otp_cnev");
  const std::string sender = text("TEPFJSZ");
  const std::string account = text("LKPFJSZ");
  if (p.otp && !senderFitsFileName(sender)) {
    kerno::HIBAUZ(withMenuHint(kSenderNotInName, kMenuBankData));
    return std::nullopt;
  }
  // Each file of a day is told apart from the day's others: its items are numbered on from
  // theirs (the bank answers each item by its place), and an OTP file takes the day's next
  // number in its name.
  p.day = filesOfDay(p.otp, p.fileDate);
  if (!p.day.damaged.empty()) {
    kerno::HIBAUZ(p.day.damaged);
    return std::nullopt;
  }
  if (p.otp && p.day.count >= kOtpFilesADay) {
    kerno::HIBAUZ("Ezen a napon (" + platform::DTOC(p.fileDate) + ") már " + std::to_string(p.day.count) +
                  " OTP-s banki állomány készült: többnek a bank formátuma nem ad nevet.\r\rTeendő: indítsa újra a "
                  "menüpontot, és adjon meg másik adathordozó dátumot.");
    return std::nullopt;
  }
  std::vector<std::string> records;
  openEmpty(p.otp ? "otp_fej" : "gir_fej", "otp_fej");
  kerno::ADD_REC();
  if (p.otp)
    fillOtpHeader(sender, p.fileDate, p.debitDate);
  else
    fillGiroHeader(sender, account, company, p.fileDate, p.debitDate, p.day.count + 1);
  db::DBCOMMIT();
  records.push_back(recordText());
  db::DBUNLOCK();
  p.name = p.otp ? otpFileName(text("OF2"), p.fileDate, p.day.count + 1) : giroFileName(p.fileDate);
  p.path = dataDir() + p.name;

  openEmpty(p.otp ? "otp_zar" : "gir_zar", "otp_zar");
  kerno::ADD_REC();
  if (p.otp)
    fillOtpTrailer(sender, p.fileDate, p.count, p.total);
  else
    fillGiroTrailer(p.count, p.total);
  db::DBCOMMIT();
  const std::string trailer = recordText();
  db::DBUNLOCK();

  // The items are numbered again in file order, so a storno's gap does not reach the bank;
  // a giro item carries the debit date. Both go into the file only: the items leave the
  // table with the hand-over, and one that fails leaves them as they were.
  db::DBSELECTAREA("OTP_TET");
  long serial = p.day.lastSerial;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    ++serial;
    records.push_back(p.otp ? recordText({{"OT2", platform::STRZERO(serial, 7)}})
                            : recordText({{"TSOR", platform::STRZERO(serial, 6)}, {"TNAP", platform::DTOS(p.debitDate)}}));
  }
  records.push_back(trailer);
  return records;
}

// The item table of the format loses every row, as writes of the unit: the next charging
// run starts a new set. The other format's items wait for their own file; the refused
// debits wait for the charging run, which sends them again or leaves them to cash and takes
// them off (a return posted after the run that made this file's items has refusals the run
// has not seen). Had alone for it (the item table read so far closed first).
void emptyForNextRun(journal::JournalUnit& unit, bool otp) {
  db::DBSELECTAREA("OTP_TET");
  db::DBCLOSEAREA();
  for (const char* table : {otp ? "otp_tet" : "gir_tet"}) {
    kerno::NYIT(Value(0), table, true, std::string("URITENDO"));
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) unit.changeRecord([] { db::DBDELETE(); });
    db::DBCLOSEAREA();
  }
}

// Closes every table of the task but the protected-task lock: what they still hold reaches
// the files (and a failing write is told) while the hand-over can still be undone.
void closeTaskTables() {
  for (int n : db::Workspace::current().usedAreas()) {
    db::DBSELECTAREA(n);
    if (db::ALIAS() != "VEDO") db::DBCLOSEAREA();
  }
}

// The copy store's name while it is being written: not one of the stores the tasks read
// (otpmMMDD.dbf, giroMMDD.dbf).
std::string pendingStoreName(bool otp, platform::Date fileDate) {
  return copyStoreName(otp, fileDate).substr(0, 8) + "_uj.dbf";
}

void removeFile(const std::string& path) {
  if (platform::sys::FILE(path)) platform::sys::FERASE(path);
}

// What a hand-over broken off by a failed write tells: the cause, that no file was made and
// what stays, and what to do.
std::string handOverFailedText(const std::string& file, int osCode, bool undone) {
  kerno::FileFailure f;
  f.step = "A banki állomány előállítása megszakadt";
  f.file = file;
  f.osCode = osCode;
  f.work = undone ? "Az állomány nem készült el, a tételek a helyükön maradtak: a megkezdett lépéseket visszavontam."
                  : "Az állomány nem készült el. A megkezdett lépéseket nem sikerült visszavonni: a következő "
                    "számlázási feladat vagy a program következő indítása vonja vissza.";
  f.again = "indítsa újra a \"" + std::string(kTitle) + "\" menüpontot";
  return kerno::failureForUser(f);
}

// What the user reads of the day's earlier files of the format still at the bank: the bank
// answers each apart, and each answer is to be taken over ("" when there is none).
std::string sameDayText(const Production& p) {
  if (p.day.unanswered.empty()) return {};
  std::vector<std::string> files;
  // An earlier file of the day under the name this one took was kept under a name of its own.
  for (const auto& [name, debits] : p.day.unanswered)
    files.push_back(name + " (" + std::to_string(debits) + " terhelés" +
                    (p.kept.name.empty() || platform::UPPER(name) != platform::UPPER(p.name)
                         ? std::string()
                         : ", most " + p.kept.name + " néven") +
                    ")");
  std::string list;
  for (const std::string& f : files) list += (list.empty() ? "" : ", ") + f;
  return "Figyelem: ezen a napon (" + platform::DTOC(p.fileDate) + ") már átadott " + formatName(p.otp) +
         " állomány, amelyre még nem jött visszaigazolás: " + list + ". Ennek az állománynak a tételei a " +
         std::to_string(p.day.lastSerial + 1) + ". sorszámtól következnek, így a bank mindegyikre külön " +
         "visszaigazolást küld: mindegyiket vegye át (" + kMenuBankReturn + " menüpont).";
}

enum class Made { Refused, Failed, Done };

// The hand-over's writes as one unit of the journal: the waiting items settled, counted and
// renumbered, the file and its copy store written and synced under names of their own, the
// invoices marked as at the bank, the item and rejected-debit tables emptied, the event
// logged, the tables closed; then the store and the file take their names, and only then is
// the unit done. A failure anywhere undoes the unit and leaves no file of it under its
// name, so that nothing is announced that the tables do not hold, and the repeat makes the
// file once.
Made produce(Production& p) {
  journal::JournalUnit unit;
  // (Named once the day's earlier files are known: each file of a day keeps its own copy.)
  std::string storePath;
  const std::string storeWork = dataDir() + pendingStoreName(p.otp, p.fileDate);
  std::string fileWork;
  std::string failedPath;
  int code = 0;
  bool storePlaced = false, filePlaced = false;
  const auto failedFile = [&](const std::string& path) {
    code = platform::sys::FERROR();
    failedPath = path;
    if (code == 0) code = platform::sys::osCodeFromErrno(EIO);
  };
  try {
    unit.begin("atadas");
    p.covered = settleWaitingItems(p.otp, unit);
    const auto records = countItems(p) ? buildRecords(p) : std::nullopt;
    if (!records) {
      // Refused before anything was written: what the settling changed stays, as the next
      // file sends it so.
      unit.done();
      return Made::Refused;
    }
    storePath = dataDir() + copyStoreName(p.otp, p.fileDate, p.day.count + 1);
    fileWork = p.path + ".uj";
    // The work names are in the journal before the files are made: the undo of a unit
    // broken anywhere removes them.
    unit.working(fileWork);
    unit.working(storeWork);
    if (!writeBankFile(fileWork, *records)) {
      failedFile(p.path);
    } else if (!writeCopyStore(storeWork, p.otp, *records)) {
      failedFile(storePath);
    } else {
      markHandedOver(p.otp, unit, p.name, p.fileDate, p.day.lastSerial);
      emptyForNextRun(unit, p.otp);
      unit.event("A", "Banki adathordozó " + platform::DTOC(p.fileDate));
      closeTaskTables();
      // A file of another month (of the same day) under the file's name is kept first.
      const auto kept = keepBankFile(p.path, bankFileBytes(*records));
      if (kept) p.kept = *kept;
      // A rename that failed may stand all the same (its folder's sync failed): the work
      // name gone is what tells. Each name is in the journal first: the undo of a unit
      // broken before its end takes it back.
      if (!kept) {
        failedFile(p.path);
      } else if (storePlaced = true; unit.named(storeWork, storePath),
                 platform::sys::FRENAME(storeWork, storePath) != 0) {
        failedFile(storePath);
      } else if (filePlaced = true; unit.named(fileWork, p.path),
                 platform::sys::FRENAME(fileWork, p.path, platform::sys::Naming::Outside) != 0) {
        failedFile(p.path);
      } else {
        unit.done();
        // A mark the store's close could not take away stands beside no table now: it
        // marks nothing, and goes (a removal that fails leaves it as harmless as it is).
        removeFile(std::filesystem::path(storeWork).replace_extension(".ntm").string());
        return Made::Done;
      }
    }
  } catch (const platform::RuntimeError& e) {
    const auto failed = journal::failedWrite(e);
    if (!failed) throw;
    failedPath = failed->file;
    code = failed->osCode;
  }
  unit.abandon();
  // A unit whose end could be made sure neither way may stand done on the disk, the files
  // under their names with it: nothing of it is taken back here, the next start decides.
  if (journal::closingUnsure()) {
    kerno::HIBAUZ(handOverFailedText(failedPath, code, false));
    return Made::Failed;
  }
  if (filePlaced && !platform::sys::FILE(fileWork)) removeFile(p.path);
  if (storePlaced && !platform::sys::FILE(storeWork)) removeFile(storePath);
  // The file kept aside takes its name back, or its copy goes where the name still holds it.
  if (!p.kept.name.empty()) {
    const std::string kept = dataDir() + p.kept.name;
    if (!platform::sys::FILE(p.path)) platform::sys::FRENAME(kept, p.path, platform::sys::Naming::Outside);
    else removeFile(kept);
    p.kept = {};
  }
  for (const std::string& f : {fileWork, storeWork})
    if (!f.empty()) removeFile(f);
  const bool undone = journal::undoAfterFailedWrite();
  kerno::HIBAUZ(handOverFailedText(failedPath, code, undone));
  return Made::Failed;
}

}  // namespace

void offerCopy(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  while (kerno::DONTES("Kér egy másik egységre másolatot a banki állományból?", std::nullopt, false)) {
    const std::string folder = chooseBankFolder("Banki állomány másolat helye");
    if (folder.empty()) {
      kerno::HIBAUZ("Nem választott érvényes útvonalat!!!");
      continue;
    }
    if (sameFile(folder + name, path)) {
      kerno::HIBAUZ("Önmagára nem másolható!");
      continue;
    }
    if (!platform::sys::copyFile(path, folder + name, false, platform::sys::Naming::Outside)) {
      kerno::HIBAUZ("A másolás nem sikerült!");
      continue;
    }
    return;
  }
}

void ATAD_OTP() {
  platform::PrivateFrame frame;
  frame.declare("terhel");
  if (shell::MENUTILT()) return;
  if (!upkeep::VEDO()) {
    db::DBCLOSEALL();
    shell::MENUIR();
    return;
  }
  journal::recoverBrokenUnits();
  if (!convertOldDebits()) {
    db::DBCLOSEALL();
    shell::MENUIR();
    return;
  }
  auto info = LISTA("Elszámolás", kTitle);
  Production p;
  p.otp = otpFormat();
  bool done = false;
  if (const auto fileDate = askFileDates(false)) {
    p.fileDate = *fileDate;
    p.debitDate = platform::memvar<platform::Date>("terhel");
    info->s_szov1->setCaption("Adathordozó dátuma:  " + platform::DTOC(p.fileDate));
    info->s_szov2->setCaption("     Terhelés dátuma:  " + platform::DTOC(p.debitDate));
    openItems(p.otp);
    done = produce(p) == Made::Done;
  }
  if (done) {
    // The file is made and the tables say so: whatever fails from here on (a read of a
    // table for the cover list or for the other format's items) is told apart, after the
    // word that the file is done, and never turns it into a failure.
    std::string trouble;
    const auto apart = [&trouble](const std::function<void()>& step) {
      // A table that does not open here (damaged, say) is told with the rest, after the word
      // that the file is done: its open neither ends the task before that word nor says that
      // nothing changed, and what failed because it stayed closed is not told instead of it.
      const kerno::QuietOpen quiet;
      try {
        step();
      } catch (const platform::RuntimeError& e) {
        if (trouble.empty() && quiet.why().empty()) trouble = platform::sys::failureText(e);
      }
      if (!trouble.empty() || !quiet.failure()) {
        if (trouble.empty()) trouble = quiet.why();
        return;
      }
      // Told whole, what to do with it too (a damaged table: its restore).
      kerno::FileFailure f = *quiet.failure();
      f.work = "Az állomány és a tételek átadása ettől megmaradt.";
      f.again = "nézze meg újra a banki átadás tételeit";
      trouble = platform::UPPER(platform::path::fileName(f.file)) + " fájl nem nyitható!;" + kerno::failureForUser(f);
    };
    apart([&] { KISERO(p.name, p.fileDate, p.count, p.total); });
    std::string other;
    apart([&] { other = otherFormatWaitingText(p.otp); });
    std::string told = "Az elkészült állomány a \r\r" + p.path + "\r\rnéven található ";
    for (const std::string& c : p.covered) told += "\r\r" + c;
    if (const std::string kept = keptBankFileText(p.name, p.kept); !kept.empty()) told += "\r\r" + kept;
    if (const std::string day = sameDayText(p); !day.empty()) told += "\r\r" + day;
    if (!other.empty()) told += "\r\rFigyelem: " + other + " Ezeket ez az állomány nem tartalmazza.";
    kerno::MYCONFIRMBOX(Value(), Value(told),
                        Value("Banki feladás"), Value(0), Value(64), Value(), Value("11.Arial Bold"));
    if (!trouble.empty())
      kerno::HIBAUZ("A banki állomány elkészült, a tételek átadottak; utána hiba történt: " + trouble +
                    "\r\rA kísérő lista és a másik formátum várakozó tételeinek jelzése elmaradhatott.");
    apart([&] { offerCopy(p.path); });
  }
  db::DBCLOSEALL();
  info->vege();
  shell::MENUIR();
}

}  // namespace dorvanw::bank
