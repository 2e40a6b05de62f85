// One rule at the commit of every billing task: after a fault at any point of it (a write
// failing whole or cut short, a sync reported failed once, a rename, a close, a disk that
// stays full, a kill), what the user was told is what the tables hold once the next start
// has run: told done, it is there once; told not done, nothing of it is left (the next
// start undoing it, and saying so where the task could not), and the clerk's repeat makes
// it once. A task that ends by an error the program does not catch ends the program, as
// the error handler does; so does a kill. Each run under a fault is a process of its own,
// which ends as the program would; the next start and the repeat are this one's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/accounts/accounts.h"
#include "app/accounts/lisfoly.h"
#include "app/accounts/liskinem.h"
#include "app/accounts/lisszla.h"
#include "app/bank/debitfile.h"
#include "app/bank/debitstate.h"
#include "app/payments/befi21.h"
#include "app/payments/befi_lis.h"
#include "app/bank/otpcnev.h"
#include "app/bank/elutkarb.h"
#include "app/company/csbe.h"
#include "app/orders/igenylis.h"
#include "app/bank/authorizationforms.h"
#include "app/bank/otpnek.h"
#include "classlib/dialog/kvdialog.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/browse/dbfhelp.h"
#include "app/calendar/allando.h"
#include "app/calendar/unaptar.h"
#include "app/options/pswmod.h"
#include "app/groups/cikkkep.h"
#include "app/company/afakep.h"
#include "app/calendar/menukarb.h"
#include "app/calendar/kodok.h"
#include "app/calendar/calendartasks.h"
#include "app/company/cnev.h"
#include "app/company/szcim.h"
#include "app/bank/posting.h"
#include "app/bank/returnfile.h"
#include "app/journal/deadunits.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/journal/undonenotes.h"
#include "app/common/codelookup.h"
#include "app/invoices/invoicedoc.h"
#include "app/invoices/szlakep.h"
#include "app/invoices/szmodkep.h"
#include "app/invoices/storno.h"
#include "app/invoices/vissza.h"
#include "app/charging/chargerun.h"
#include "app/charging/runjournal.h"
#include "app/letters/egyklev.h"
#include "app/letters/felszob.h"
#include "app/orderlists/orderlists.h"
#include "app/orderlists/szurok2.h"
#include "app/persons/szurok1.h"
#include "app/accounts/lisered.h"
#include "app/vatlists/vatlists.h"
#include "app/orders/csoport.h"
#include "app/orders/igtakarit.h"
#include "app/groups/csopath.h"
#include "app/groups/teritdij.h"
#include "app/groups/csopmenu.h"
#include "app/common/balances.h"
#include "app/common/ratework.h"
#include "app/persons/dolgjav.h"
#include "app/persons/persontask.h"
#include "app/orders/igenykar.h"
#include "app/orders/igenykarb.h"
#include "app/orders/igcsmeg.h"
#include "app/orders/igenysave.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/waithundredths.h"
#include "app/payments/posting.h"
#include "appdata.h"
#include "banksteps.h"
#include "fieldnames.h"
#include "formcapture.h"
#include "grouptables.h"
#include "invoicing.h"
#include "headerdamages.h"
#include "heldrecords.h"
#include "pausedatsync.h"
#include "previewcapture.h"
#include "platform/db/ofdlock.h"
#include "killedtask.h"
#include "bynamelooks.h"
#include "otherws.h"
#include "app/journal/lineparts.h"
#include "openwindow.h"
#include "perioddays.h"
#include "personpick.h"
#include "personform.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "platform/sys/files.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/table/nyit.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/menubar.h"
#include "proclib/table/progend.h"
#include "proclib/table/reclock.h"
#include "proclib/table/ujraind.h"
#include "app/upkeep/replacement.h"
#include "app/upkeep/backup.h"
#include "app/upkeep/gulard.h"
#include "app/upkeep/entries.h"
#include "app/upkeep/restore.h"
#include "app/upkeep/archivecheck.h"
#include "app/datadict/dbfell.h"
#include "app/datadict/dictionary.h"
#include "app/datadict/fieldwords.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/common/calendar.h"
#include "app/common/period.h"
#include "platform/sys/heldfolder.h"
#include "swappedfolder.h"
#include "slice.h"
#include "steps.h"
#include "readfault.h"
#include "returnlines.h"
#include "toldwords.h"
#include "writefault.h"

namespace db = platform::db;
using apptest::Row;
using platform::Value;
using testfault::FaultAnswer;
using testfault::WriteFault;

namespace {

platform::Date today() { return platform::DATE(); }
std::string thisYear() { return platform::STR(platform::YEAR(today()), 4); }

const platform::Date kFileDay = platform::Date::fromYmd(2026, 5, 15);
const platform::Date kDebitDay = platform::Date::fromYmd(2026, 5, 19);
const std::string kPayer = "ABCDEFGHIJKLMNOPQRSTUVWX";
const std::string kAccount = "111111112222222233333333";

// How the process of a run under a fault ended, as its exit code: what the user was told.
enum Ended : int {
  kToldDone = 0,       // the task's own word: done
  kToldFailed = 1,     // the task's own word: not done
  kEndedByError = 2,   // an error ended the program ("Rendellenes befejezés"), nothing else told
  kDoneThenError = 3,  // told done, then an error ended the program
  kKilled = apptest::kKilledBeforeWrite,  // killed with nothing told
  kKilledAfterDone = 10,                  // killed once told done
};

// Set in the run's process once the user read the task's word that it is done.
bool g_toldDone = false;
// The boxes of the test, for a task to queue its answers.
apptest::Boxes* g_boxes = nullptr;
// The lists of the test, for a graphic list's pages to join the printout.
apptest::CapturedLists* g_lists = nullptr;

// What differs between two states: the lines only one of them has, each marked by its side
// ("" when they are the same).
std::string differences(const std::vector<std::string>& now, const std::vector<std::string>& meant) {
  const std::multiset<std::string> a(now.begin(), now.end()), b(meant.begin(), meant.end());
  std::string out;
  for (const auto& l : a)
    if (a.count(l) > b.count(l)) out += "  has:    " + l + "\n";
  for (const auto& l : b)
    if (b.count(l) > a.count(l)) out += "  lacks:  " + l + "\n";
  return out;
}

// A task as the clerk starts it: true when what the user read says it is done.
struct Task {
  const char* name;
  std::function<bool()> run;
  // The tables it writes, whose rows the rule is asked of.
  std::vector<const char*> tables;
  // Its kept part stays after a break, told so, and its repeat finishes it (the posting's
  // batches): nothing is asked of the tables between the break and the repeat.
  bool resumable = false;
  // The tables' files as well as their rows (a pack): each table's count of records, the
  // deleted ones too, and what is wrong with its indexes. The rows themselves never change
  // then, whatever breaks the task off.
  bool files = false;
  // A task the clerk does not start herself (a clean-up at a form's open, which the form's own
  // work follows): nothing tells it done or not, so whatever breaks it off, and whatever the
  // form's next step tells of a fault after it, it leaves its whole work or none.
  bool unasked = false;
};

// The fault kinds at each point: an I/O error reported once (a sync that failed once among
// them), a full disk that stays full met half way through a write (what needs no new block,
// a write onto a file's present bytes or a removal, goes through afterwards, as on a real
// file system), a kill just before, and at each write a write cut half way by a disk that
// then refuses every write until the task ends (a full copy-on-write file system, a NAS
// with snapshots or quotas: a record or memo block rewritten in place is left torn).
// And at each sync of the journal, a sync that fails with the journal refusing every write
// and sync after it: a closing line covered by that sync can then not be withdrawn either.
enum class Kind { EioOnce, FullDiskShort, Kill, CutRefusing, JournalRefusing };
const char* kindName(Kind k) {
  return k == Kind::EioOnce           ? "EIO once"
         : k == Kind::FullDiskShort   ? "ENOSPC short staying"
         : k == Kind::Kill            ? "kill"
         : k == Kind::JournalRefusing ? "journal sync failed, then every journal write refused"
                                      : "write cut, then every write refused";
}
// What the clerk reads where a unit's end could not be made sure either way: the next start
// decides, and she repeats nothing before it.
bool toldUnsure(const std::string& told) { return told.find("Ne ismételje meg") != std::string::npos; }

// The tasks of the scan.
bool paymentEntry() {
  for (const char* t : {"befizet", "szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
  dorvanw::payments::Payment p{102, thisYear(), "00002", "S0002", "Nagy Béla", today(), 300};
  p.recheck = true;
  const bool posted = dorvanw::payments::postPayment(p) != 0;
  db::DBCLOSEALL();
  return posted;
}
dorvanw::payments::Previous recorded() {
  kerno::NYIT(Value(0), "befizet");
  db::DBGOTOP();
  const dorvanw::payments::Previous seen{db::RECNO(), 101, thisYear(), 200};
  return seen;
}
bool paymentChange() {
  const auto seen = recorded();
  for (const char* t : {"szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
  dorvanw::payments::Payment p{101, thisYear(), "00001", "S0001", "Kiss Anna", today(), 500};
  p.recheck = true;
  const bool changed = dorvanw::payments::postPayment(p, &seen) != 0;
  db::DBCLOSEALL();
  return changed;
}
// Kiss Anna pays on invoice 101, as a payment of its own or as the change of one recorded.
bool kissAnnaPays(double amount, std::optional<dorvanw::payments::Previous> previous = std::nullopt) {
  for (const char* t : {"befizet", "szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
  dorvanw::payments::Payment p{101, thisYear(), "00001", "S0001", "Kiss Anna", today(), amount};
  p.recheck = true;
  const bool posted = dorvanw::payments::postPayment(p, previous ? &*previous : nullptr) != 0;
  db::DBCLOSEALL();
  return posted;
}
bool paymentDeletion() {
  const auto seen = recorded();
  for (const char* t : {"szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
  const bool deleted = dorvanw::payments::deletePayment(seen.record, &seen);
  db::DBCLOSEALL();
  return deleted;
}
bool storno() {
  apptest::openForStorno("00001", thisYear());
  kerno::REC_LOCK();
  dorvanw::invoices::stornoWrites("00001", 101, thisYear());
  db::DBCLOSEALL();
  return true;
}
bool correctingInvoice() {
  double check = 0;
  const bool made = dorvanw::invoices::refundWrites(apptest::kissAnnasRefund(check)) != 0;
  db::DBCLOSEALL();
  return made;
}
// The hand-over by its menu row; told done by the box that tells where the file is.
bool handOver(const std::string& bank) {
  platform::setPub("pub_bank", Value(bank));
  auto steps = apptest::Steps::make(true);
  // A hand-over stopped (by damage, say) leaves its steps: they go with it.
  dorvanw::shell::ScopeExit released([&] { steps->release(); });
  apptest::handOver(*steps, kFileDay, kDebitDay);
  db::DBCLOSEALL();
  return g_toldDone;
}
// Tóth Ede's calendar of the days around today saved with lunch on every day but two: an
// invoiced day cancelled (its line kept as cancelled, with a change copy), an open day's
// order taken off (row and line go), lunch ordered on the other days (rows and lines added).
std::vector<dorvanw::PeriodDay> orderDays() { return apptest::weekdayPeriod(today().plusDays(-4), today().plusDays(3)); }
// The two days taken off: the last working day before today, the first after it.
std::vector<platform::Date> offDays() {
  std::vector<platform::Date> off(2);
  for (const auto& day : orderDays())
    if (day.mark == "." && day.date < today()) off[0] = day.date;
    else if (day.mark == "." && day.date > today() && off[1].isEmpty()) off[1] = day.date;
  return off;
}
// Tóth Ede's calendar of orderDays() read as the order task reads it.
bool readTothEdesDays(dorvanw::orders::OrderTask& t) {
  using namespace dorvanw::orders;
  t.alapnap = orderDays();
  t.period.kezd = t.alapnap.front().date;
  t.period.veg = t.alapnap.back().date;
  dorvanw::NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  dorvanw::NYIT_EXTRA(Value(0), "MENU", false, std::nullopt, true);
  kerno::NYIT(Value(0), "fixmem");
  kerno::NYIT(Value(0), "utalvany");
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(3);
  return db::DBSEEK(Value("00003")) && loadPerson(t) == LoadResult::Ready;
}
// Lunch on every working day of it but the two days taken off.
void markTothEdesDays(dorvanw::orders::OrderTask& t) {
  using namespace dorvanw::orders;
  const auto off = offDays();
  for (std::size_t j = 0; j < t.period.tnapok.size(); ++j) {
    if (t.period.tnapok[j].mark != ".") continue;
    const bool taken = std::count(off.begin(), off.end(), t.period.tnapok[j].date) > 0;
    t.tadat[0][j] = taken ? kNotOrdered : kOrdered;
  }
  t.valtozas = true;
}
bool orderSave() {
  using namespace dorvanw::orders;
  OrderTask t;
  if (!readTothEdesDays(t)) return false;
  markTothEdesDays(t);
  if (!lockPersonForSave(t).empty()) return false;
  saveOrderDays(t);
  releasePerson();
  db::DBCLOSEALL();
  return true;
}
// The whole group 001 ordered lunch on the working days of the week after next: Kiss Anna,
// Nagy Béla and Tóth Ede, none of whom orders then.
// The order task of the working days of the week after next, its tables open.
dorvanw::orders::GroupTask weekAfterNext() {
  dorvanw::orders::GroupTask t;
  t.period.kezd = today().plusDays(7);
  t.period.veg = today().plusDays(11);
  t.period.tnapok = t.alapnap = apptest::weekdayPeriod(t.period.kezd, t.period.veg);
  t.qfej = dorvanw::orders::kGroupTitle;
  t.db = 3;
  apptest::openGroupOrderTables();
  return t;
}
bool groupOrderSave() {
  using namespace dorvanw::orders;
  GroupTask t = weekAfterNext();
  const GroupSaveResult r = saveWholeGroup(t, "001", "0001");
  db::DBCLOSEALL();
  // The repeat of a save that was done finds every member ordered.
  return r.done == 3 || (r.failed == 3 && r.rows.at(0).remark == kAlreadyOrdered);
}
// A settings form by its menu row, changed and saved as the clerk does: told done when the
// form closed without an error.
template <class Form>
bool formSaved(const std::string& call, std::function<void(Form&)> fill) {
  auto steps = apptest::Steps::make(true);
  steps->addWhen([] { return apptest::isOpen<Form>(); }, [fill] { fill(*apptest::window<Form>()); });
  // A form its save left open refused the save.
  bool refused = false;
  steps->add([&refused] {
    if (!apptest::isOpen<Form>()) return;
    refused = true;
    apptest::window<Form>()->EndDialog();
  });
  // Stopped by damage before its form opened, the task leaves its steps: they go with it,
  // lest the next task's form be filled by them.
  dorvanw::shell::ScopeExit released([&] { steps->release(); });
  steps->start();
  platform::evalText(call);
  db::DBCLOSEALL();
  return !refused;
}
bool bankDataSave() {
  return formSaved<dorvanw::bank::CNEVOTP>("otpcnev()", [](dorvanw::bank::CNEVOTP& f) {
    f.tepfjsz->SetData(Value("ZYXW9876543ABCD1"));
    f.banknev->SetData(Value("Másik Bank Zrt."));
    f.lkpfjsz->SetData(Value("999999998888888877777777"));
    f.rend();
  });
}
bool letterTextsSave() {
  return formSaved<dorvanw::letters::FELSZOBE>("felszob('FEL')", [](dorvanw::letters::FELSZOBE& f) {
    // A text longer than the old, which the memo file rewrites in place when it fits.
    f.fej->SetData(Value("Kérjük, hogy tartozását a levél kézhezvételét követő nyolc napon belül rendezze.\r\n"));
    f.lab->SetData(Value("Rövid."));
    f.alair->SetData(Value("Új Aláíró"));
    f.ok();
  });
}
bool companySave() {
  return formSaved<dorvanw::company::CNEV>("bcnev()", [](dorvanw::company::CNEV& f) {
    f.cegcim->SetData(Value("Hosszú utca 123."));
    f.telefon->SetData(Value("06-1-234-5678"));
    f.rend();
  });
}
// The help text of constant 60 written over a longer one, in its memo blocks, by the
// constants' form.
// The constants' form standing on constant 60, the work done on it, then the form closed.
bool onConstant60(const std::function<bool(dorvanw::calendar::ALLANDO&)>& work) {
  kerno::NYIT(Value(0), "fixmem");
  auto form = std::make_shared<dorvanw::calendar::ALLANDO>();
  form->create();
  dorvanw::shell::ScopeExit gone([&] { form->destroy(); });
  db::DBSELECTAREA("FIXMEM");
  if (!db::DBSEEK(Value(platform::STR(60, 3)))) return false;
  return work(*form);
}
bool constantHelpSave() {
  return onConstant60([](dorvanw::calendar::ALLANDO& form) {
    form.mmm();
    form.helpmemo->SetData(Value(std::string("Az új súgó szöveg, amely a régi helyére kerül.")));
    form.mok();
    db::DBCLOSEALL();
    return true;
  });
}
// The reindex window over atorzs and fixmem (its help texts in a memo file) with the pack
// asked for: each table packed (its deleted records gone, the memo file compacted) and its
// indexes built again; told done by the box that counts the tables.
bool reindexWithPack() {
  db::DBSELECTAREA(202);
  const std::string cat = platform::pub<std::string>("pub_ntxut") + platform::pub<std::string>("pub_ntx");
  if (!kerno::INXNYIT(cat, cat, false, std::string("ntx"), true)) return false;
  auto form = std::make_shared<kerno::INDFORM>();
  form->kellcsik = false;
  form->Create(false);
  dorvanw::shell::ScopeExit gone([&] { form->destroy(); });
  for (Value row : form->tmb.items()) {
    const std::string name = platform::ALLTRIM(row.items()[0].textOr());
    if (name == "ATORZS" || name == "FIXMEM") row.items()[4] = Value("*");
  }
  form->tomkell->SetData(Value(true));
  g_toldDone = false;
  form->indul();
  db::DBCLOSEALL();
  return g_toldDone;
}
// Group 001's persons moved into group 002, as the group move's menu task does it.
// The tables as the group menu task opens them.
void openGroupTables() {
  kerno::NYIT(Value(0), "igtorzs");
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(2);
}
bool groupMove() {
  openGroupTables();
  dorvanw::groups::moveGroupMembers("001", "002");
  db::DBCLOSEALL();
  return true;
}
// Group 001 deleted: Tóth Ede, who has day orders, marked deleted, the others deleted and
// the person table packed.
bool groupDeletion() {
  openGroupTables();
  const bool deleted = dorvanw::groups::deleteGroupMembers("001");
  db::DBCLOSEALL();
  if (deleted) {
    kerno::NYIT(Value(0), "atorzs", true);
    dorvanw::groups::packDeletedMembers();
    db::DBCLOSEALL();
  }
  return deleted;
}
// What lies before today cleaned away from the order tables, the vouchers and the event log.
bool orderCleanup() {
  kerno::NYIT(Value(0), "igtorzs", true);
  db::DBSETORDER(2);
  dorvanw::orders::cleanOrders(today());
  db::DBCLOSEALL();
  return true;
}
// The calendar's next year generated: its twelve months appended to bnap.
bool yearGeneration() {
  kerno::NYIT(Value(0), "bnap");
  dorvanw::calendar::evgen("2028");
  db::DBCLOSEALL();
  return true;
}
// The person form of a mode on the person, filled by fill and saved as the clerk does: told
// done when the form closed.
bool personFormSaved(int mode, const std::string& code,
                     const std::function<void(dorvanw::persons::DOLGJAV&)>& fill) {
  dorvanw::persons::PersonTask task;
  const auto form = apptest::openPersonForm(task, mode, code);
  fill(*form);
  form->vege(true);
  const bool ended = form->Status() != 1;
  if (!ended) form->destroy();
  db::DBCLOSEALL();
  return ended;
}
// Tóth Ede renamed and moved to fee type 3 from his invoiced day on (confirmed twice, as the
// day lies in the closed period): his person record, two history rows, both days' fees and
// billing lines recalculated, a saved copy of the invoiced line, his name in his payment.
bool personModify() {
  g_boxes->answer(1);
  g_boxes->answer(1);
  return personFormSaved(dorvanw::persons::ModeModify, "00003", [](dorvanw::persons::DOLGJAV& f) {
    f.nev->SetData(Value("Tóth Ede Péter"));
    f.tkod->SetData(Value("3"));
    f.erv_tol->SetData(Value(offDays()[0]));
  });
}
// Three persons added at once to group 001, each with its fee type's first history row.
bool groupAdd() {
  return personFormSaved(dorvanw::persons::ModeGroupAdd, "00003", [](dorvanw::persons::DOLGJAV& f) {
    f.let->SetData(Value(3));
    f.nev->SetData(Value("Tanuló"));
    f.ikod->SetData(Value("001"));
    f.fkod->SetData(Value("1"));
    f.tkod->SetData(Value("1"));
    f.skod->SetData(Value("S0001"));
    f.erv_tol->SetData(Value(today()));
  });
}
// The open billing lines repriced after a rate change, with their days' fees.
bool feeRecount() {
  dorvanw::groups::repriceOpenLines();
  db::DBCLOSEALL();
  return true;
}
bool posting() {
  std::string failure;
  dorvanw::bank::postConfirmedDebits(&failure);
  db::DBCLOSEALL();
  // (Told as the menu task tells it.)
  if (!failure.empty()) kerno::HIBAUZ(failure);
  return failure.empty();
}
// Tóth Ede's prepared invoice 103 issued: its item and header marked, its print owed.
bool invoiceIssue() {
  for (const char* t : {"szlafej", "szlatet", "fizmod", "bnap"}) kerno::NYIT(Value(0), t);
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(1);
  const bool issued = db::DBSEEK(Value(platform::STR(103, 10))) && dorvanw::invoices::issueInvoice(db::RECNO(), 1, 0);
  db::DBCLOSEALL();
  return issued;
}
// Invoice 102 put on paper: its print mark and the event-log line of its print.
bool printMarks() {
  dorvanw::invoices::markPrinted({{102, thisYear(), 102, dorvanw::invoices::status::Issued}});
  db::DBCLOSEALL();
  return true;
}
// The OTP return of ten items the take-over reads (written by its set-up), in batches of
// three rows.
std::string g_returnFile;
bool takeOver() {
  const std::size_t was = dorvanw::bank::takeOverBatchBytes();
  dorvanw::bank::takeOverBatchBytes() = 800;
  const bool taken = dorvanw::bank::takeOverOtp(g_returnFile, "ret.txt", kFileDay).empty();
  dorvanw::bank::takeOverBatchBytes() = was;
  db::DBCLOSEALL();
  return taken;
}
bool oldDebitsReading() {
  const bool read = dorvanw::bank::convertOldDebits();
  db::DBCLOSEALL();
  return read;
}


// Every number, date and logical of every record of a table made one its field cannot hold,
// so that its leading digits are another value (" 1?00.00" reads as 1, a blank "9?" as 9):
// what a byte of another program or a bad sector leaves. False when the table has none.
// types: the kinds of field garbled (N, D, L); lastOnly: only in the last record.
bool garbleValuesOf(std::string& b, std::string_view types, bool lastOnly = false) {
  if (b.size() < 32) return false;
  const auto le16 = [&](std::size_t at) { return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8; };
  const std::size_t count = le16(4) | static_cast<std::size_t>(le16(6)) << 16, header = le16(8), length = le16(10);
  struct Field {
    char type;
    std::size_t at, len;
  };
  std::vector<Field> fields;
  std::size_t at = 1;
  for (std::size_t d = 32; d + 32 <= header && b[d] != '\x0D'; d += 32) {
    const char type = b[d + 11];
    const std::size_t len = static_cast<unsigned char>(b[d + 16]);
    if ((type == 'N' || type == 'D' || type == 'L') && types.find(type) != std::string_view::npos)
      fields.push_back({type, at, len});
    at += len;
  }
  bool changed = false;
  for (std::size_t r = lastOnly && count > 0 ? count - 1 : 0; r < count && header + (r + 1) * length <= b.size(); ++r)
    for (const Field& f : fields) {
      char* p = b.data() + header + r * length + f.at;
      if (f.type == 'L') {
        *p = 'x';
      } else if (f.type == 'D') {
        std::memcpy(p, "2024?101", std::min<std::size_t>(8, f.len));
      } else if (f.len == 1) {
        *p = '?';
      } else {
        std::size_t i = 0;
        while (i < f.len && p[i] == ' ') ++i;
        if (i + 1 < f.len) p[i + 1] = '?';
        else std::memcpy(p + f.len - 2, "9?", 2);
      }
      changed = true;
    }
  return changed;
}
bool garbleValues(std::string& b) { return garbleValuesOf(b, "NDL"); }

// What a task that appends to a table leaves of it as it was: its bytes from the header's
// length on (its count and date aside) up to the end of file mark of its other state (the
// damaged one), which an append writes over.
std::string untouchedBy(const std::string& b, const std::string& of) {
  const std::size_t end = of.size() - (of.ends_with('\x1A') ? 1 : 0);
  return b.size() < end || end < 8 ? b : b.substr(8, end - 8);
}
// The records of a table's bytes, each as it stands (its deletion flag first), as many as its
// header counts and its file holds.
std::vector<std::string_view> tableRecords(const std::string& b) {
  std::vector<std::string_view> out;
  if (b.size() < 12) return out;
  const auto le16 = [&](std::size_t at) { return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8; };
  const std::size_t count = le16(4) | static_cast<std::size_t>(le16(6)) << 16, header = le16(8), length = le16(10);
  for (std::size_t r = 0; length > 0 && r < count && header + (r + 1) * length <= b.size(); ++r)
    out.push_back(std::string_view(b).substr(header + r * length, length));
  return out;
}
// The records a damage of some of them changed (of its table's bytes as they were) that the
// table's bytes now lack, each as its number: the damaged records where every other was
// left as it was, whatever moved (a pack) or was added since.
std::string damagedRecordsLost(const std::string& was, const std::string& damaged, const std::string& now) {
  const auto before = tableRecords(was), hit = tableRecords(damaged), standing = tableRecords(now);
  const std::multiset<std::string_view> there(standing.begin(), standing.end());
  std::string lost;
  for (std::size_t r = 0; r < hit.size(); ++r)
    if ((r >= before.size() || hit[r] != before[r]) && !there.count(hit[r])) lost += " " + std::to_string(r + 1);
  return lost;
}
// Whether a damage changed some records of a table and left the others (and its header) as
// they were.
bool damagesSomeRecords(const std::string& was, const std::string& damaged) {
  if (was.size() != damaged.size() || was.size() < 12) return false;
  const std::size_t header = static_cast<unsigned char>(was[8]) | static_cast<unsigned char>(was[9]) << 8;
  const std::size_t length = static_cast<unsigned char>(was[10]) | static_cast<unsigned char>(was[11]) << 8;
  if (length == 0 || header > was.size() || was.compare(0, header, damaged, 0, header) != 0) return false;
  for (std::size_t at = header; at + length <= was.size(); at += length)
    if (was.compare(at, length, damaged, at, length) == 0) return true;
  return false;
}
// The damages of the scan: every value made one its field cannot hold, and every way a
// header is damaged.
const std::vector<apptest::Damage>& tableDamages() {
  static const std::vector<apptest::Damage> damages = [] {
    std::vector<apptest::Damage> all{{"értékek", garbleValues}};
    for (const auto& d : apptest::headerDamages()) all.push_back(d);
    all.push_back({"tizedesek", apptest::decimalsUp});
    return all;
  }();
  return damages;
}
// The same one kind of field at a time: the numbers, the dates or the logicals of every
// record, or of the last one only; so that a value the task neither reads nor writes itself,
// carried in a record it changes, is the only garbage there.
const std::vector<apptest::Damage>& fieldKindDamages() {
  static const std::vector<apptest::Damage> damages{
      {"értékek: számok", [](std::string& b) { return garbleValuesOf(b, "N"); }},
      {"értékek: dátumok", [](std::string& b) { return garbleValuesOf(b, "D"); }},
      {"értékek: logikaiak", [](std::string& b) { return garbleValuesOf(b, "L"); }},
      {"értékek: az utolsó rekord számai", [](std::string& b) { return garbleValuesOf(b, "N", true); }},
      {"értékek: az utolsó rekord dátumai", [](std::string& b) { return garbleValuesOf(b, "D", true); }},
      {"értékek: az utolsó rekord logikai mezői", [](std::string& b) { return garbleValuesOf(b, "L", true); }}};
  return damages;
}
const Task* g_valueScanTask = nullptr;
// Whether the task of the value scan told its work done.
bool g_valueScanDone = false;

class ToldOutcome : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    hidden = platform::settings().set(platform::set::Deleted, Value(true));
    kerno::brokenWorkText() = dorvanw::journal::brokenUnitText;
    g_boxes = &boxes;
    g_lists = &lists;
    for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{{"ctargyev", Value(thisYear())},
                                                                           {"pub_startev", Value(platform::STR(platform::YEAR(today()) - 2, 4))},
                                                                           {"pub_kedvkell", Value(false)},
                                                                           {"pub_szlaw", Value(false)},
                                                                           {"pub_tkod", Value("1")},
                                                                           {"pub_fejl", Value(false)},
                                                                           {"pub_prev", Value(true)},
                                                                           {"pub_pshow", Value(false)},
                                                                           {"pub_menutomb", Value::array()}})
      platform::setPub(name, v);
    apptest::bankTaskSettings("OTP ");
    apptest::printToPdf(d.base());
    d.paymentMode("1", "Készpénz", 0);
    d.paymentMode("2", "Csoportos beszedés", 3);
    for (int m = 0; m < 3; ++m) {
      const int month = (platform::MONTH(today()) + m - 1) % 12 + 1;
      d.workMonth(platform::YEAR(today()) + (platform::MONTH(today()) + m - 1) / 12, month);
    }
    d.addressee("S0001", "Kiss Anna", "7100", "Szekszárd", "Fő utca 1.");
    d.addressee("S0002", "Nagy Béla szülője", "7100", "Szekszárd", "Kert utca 2.");
    d.company({{"CEGNEV", Value("Minta Konyha")}, {"OTPKAPCS", Value("Kiss Éva")}});
    d.bankData({{"TEPFJSZ", Value("ABCD1234567EFGH9")}, {"LKPFJSZ", Value(kAccount)}, {"BANKNEV", Value("OTP Bank")}});
    d.vatRate("F", 1, "27%", "27 %", 27);
    d.feeType("1", "Teljes árú");
    d.menu("0001", "Ebéd");
    d.rate("0001", "1", 500, apptest::ymd(2000, 1, 1));
    d.constant(60, "S0002");
    d.constant(70, "I");
    d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"PASZKI", Value(1500)},
                                           {"PADBKI", Value(1)}, {"PASZBE", Value(200)}, {"PADBBE", Value(1)}});
    d.person("00002", "Nagy Béla", "001",
             {{"FKOD", Value("2")}, {"SKOD", Value("S0002")}, {"INKAKOD", Value(kPayer)}, {"INKASZ", Value(kAccount)},
              {"PASZKI", Value(800)}, {"PADBKI", Value(1)}});
    d.param({{"CUTSZLA", Value(102)}});
    // Tóth Ede, who orders lunch: an invoiced day and an open one ordered.
    d.group("001", "Napközi", "01");
    d.groupMenu("001", "0001");
    d.person("00003", "Tóth Ede", "001", {{"FKOD", Value("1")}, {"TKOD", Value("1")}, {"SKOD", Value("S0001")}});
    for (const platform::Date day : offDays()) {
      d.dayRecord("00003", day, {"    ", "    ", "0001", "    ", "    "}, {0, 0, 500, 0, 0});
      if (day < today()) d.menuLine("00003", day, "0001", 500, "*", 500, " ", dorvanw::invoices::invoiceRef(101, thisYear()));
      else d.menuLine("00003", day, "0001", 500);
    }
    // Kiss Anna's invoice, paid in part, of two lines: the storno's, and a correcting
    // invoice's over a cancelled day and a fee change.
    const std::string ref = dorvanw::invoices::invoiceRef(101, thisYear());
    d.invoiceHead(101, thisYear(), "00001", "S0001", "1", 1500, dorvanw::invoices::status::Paid,
                  {{"EFOSSZ", Value(200)}, {"ENETTO", Value(1181.1)}, {"ETETEL", Value(2)}});
    d.invoiceLine(101, thisYear(), 1, 2, 393.7, 1000);
    d.invoiceLine(101, thisYear(), 2, 1, 393.7, 500);
    d.paymentOn("00001", thisYear(), 101, today().plusDays(-4), 200);
    d.menuLine("00001", today().plusDays(-3), "0001", 0, "*", 483, "L", ref);
    d.menuLine("00001", today().plusDays(-2), "0001", 250, "*", 500, "M", ref);
    // Nagy Béla's direct-debit invoice, its item waiting for the bank in both formats, a
    // rejected debit of the last file, and the bank's return that collects it.
    d.invoiceHead(102, thisYear(), "00002", "S0002", "2", 800, dorvanw::invoices::status::Issued, {{"ETETEL", Value(1)}});
    d.invoiceLine(102, thisYear(), 1, 2, 314.96, 800);
    d.add("otp_tet", {{{"OT1", Value("88000")}, {"OT3", Value("00000000000800")}, {"OT6", Value(platform::LEFT(kPayer, 20))},
                       {"OT7", Value(kAccount)}, {"OT8", Value("Nagy Béla")}}});
    d.add("gir_tet", {{{"TTIP", Value("02")}, {"TFT", Value("0000000800")}, {"TAZON", Value("00002")},
                       {"TNEV", Value("Nagy Béla")}, {"TBANK", Value(kAccount)}}});
    d.add("elutasit", {{{"OT8", Value("Régi Elutasított")}, {"OT3", Value(100)}}});
    d.add("elutgiro", {{{"TNEV", Value("Régi Giro")}, {"TFT", Value("0000000100")}}});
    d.add("otphibk", {{{"SEKUL", Value("07")}, {"SESZOV", Value("Fedezethiány")}}});
    d.add("otp_vit", {{{"OT1", Value("88000")}, {"OT3", Value(800)}, {"OT6", Value(platform::LEFT(kPayer, 20))},
                       {"OT7", Value(kAccount)}, {"OT8", Value("Nagy Béla")}, {"OT8A", Value(platform::DTOS(today()))},
                       {"OT11", Value(1)}, {"ODAT", Value(today())}, {"OVINEV", Value("VISSZAIG.TXT")}},
                      {{"OT1", Value("88000")}, {"OT3", Value(3300)}, {"OT6", Value(platform::LEFT(kPayer, 20))},
                       {"OT7", Value(kAccount)}, {"OT8", Value("Nagy Béla")}, {"OT8A", Value(platform::DTOS(today()))},
                       {"OT11", Value(2)}, {"OT12", Value(7)}}});
    db::DBCLOSEALL();
    // The hand-over's word that it is done: the box that tells where the file is.
    boxes.whenShown([](const kerno::MessageBoxRequest& box) {
      if (box.text.rfind("Az elkészült állomány a ", 0) == 0) g_toldDone = true;
      if (box.text.find(" db. file indexelése kész.") != std::string::npos) g_toldDone = true;
    });
    for (const auto& entry : std::filesystem::directory_iterator(d.data()))
      if (entry.is_directory()) folders.insert(entry.path().filename().string());
  }
  void TearDown() override {
    db::DBCLOSEALL();
    platform::settings().set(platform::set::Deleted, hidden);
    for (const char* name : {"pub_pshow", "pub_prev"}) platform::setPub(name, Value());
    platform::print::setPdfFolder("");
  }

  // What the tables (and the files handed to the bank) hold, as text.
  std::vector<std::string> state(const Task& task) const {
    db::DBCLOSEALL();
    std::vector<std::string> all;
    for (const char* t : task.tables)
      for (const Row& r : t == unreadable ? std::vector<Row>{} : d.rows(t)) {
        // The undo's own entries in the event log tell what it did: the rule asks the rest.
        if (std::string_view(t) == "esemeny" && (r.at("ESZOV").textOr().starts_with("Visszavonva") ||
                                                 r.at("ESZOV").textOr().starts_with("Meghagyva")))
          continue;
        std::string line = std::string(t) + ":";
        for (const auto& [f, v] : r) {
          // An event's hour is the clock's as the run made it: its day and text are asked.
          if (f == "EORA") continue;
          // A password's hash is salted anew at each save: it is asked by the password it holds.
          if (f == "USERPSW") {
            std::string holds = "?";
            for (const char* word : {"REGI1", "UJJELSZO"})
              if (dorvanw::options::matchUserPassword(v.textOr(), word) != dorvanw::options::UserPasswordMatch::No) holds = word;
            line += f + "=" + holds + "|";
            continue;
          }
          line += f + "=" + (v.isNumber() ? platform::STR(v.numOr(0), 14, 2) : v.isDate() ? platform::DTOS(v.date()) : v.textOr()) + "|";
        }
        all.push_back(line);
      }
    for (const char* f : {"U1234567.151", "Giro0515.csb"})
      if (const auto bytes = platform::sys::readFile(d.data() + f)) all.push_back(std::string(f) + "=" + *bytes);
    for (const char* f : {"otpm0515.dbf", "giro0515.dbf"})
      if (std::filesystem::exists(d.data() + f)) all.push_back(std::string(f) + " kept");
    // A file under a work name (the bank file's, its copy store's, their short-lived names),
    // and a work folder left (a replacement's, an index build's), empty or not.
    for (const auto& entry : std::filesystem::directory_iterator(d.data())) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        if (!folders.count(name)) all.push_back("work folder " + name);
      } else if (name.find(".uj") != std::string::npos || name.find("_uj.") != std::string::npos) {
        all.push_back("work file " + name);
      }
    }
    if (task.files)
      for (const char* t : task.tables) {
        // (A table the value scan damaged is asked by its bytes.)
        if (t == unreadable) continue;
        all.push_back("~" + std::string(t) + ": " + std::to_string(d.records(t).size()) + " records");
        // A mark of changes in flight whose removal failed is answered by the next start's
        // index check: the entries are what is asked.
        if (const std::string fault = d.indexFaults(t, false); !fault.empty()) all.push_back("~" + fault);
      }
    return all;
  }
  // The undo's own lines in the event log, which state() leaves out.
  std::vector<std::string> undoLines() const {
    db::DBCLOSEALL();
    std::vector<std::string> out;
    for (const Row& r : d.rows("esemeny"))
      if (const std::string text = r.at("ESZOV").textOr(); text.starts_with("Visszavonva") || text.starts_with("Meghagyva"))
        out.push_back(text);
    return out;
  }
  // A task's event line stands exactly when its work does: where the rest of the state is the
  // whole run's, the log is the whole run's; otherwise it is as before the task. Asked of a
  // task whose kept part stays after a break (its batches), where whole-or-nothing is not.
  static void eventGoesWithItsWork(const std::vector<std::string>& after, const std::vector<std::string>& before,
                                   const std::vector<std::string>& whole) {
    const auto part = [](const std::vector<std::string>& lines, bool log) {
      std::vector<std::string> out;
      for (const auto& l : lines)
        if (l.starts_with("esemeny:") == log) out.push_back(l);
      return out;
    };
    const bool workWhole = differences(part(after, false), part(whole, false)).empty();
    EXPECT_EQ(differences(part(after, true), part(workWhole ? whole : before, true)), "")
        << (workWhole ? "the work is there: its event line once" : "the work is not there whole: no event line of it");
  }
  // The lines of a state about the rows (and what is left under work names), without the
  // files' own.
  static std::vector<std::string> rowsOf(const std::vector<std::string>& state) {
    std::vector<std::string> out;
    for (const auto& l : state)
      if (l.rfind("~", 0) != 0) out.push_back(l);
    return out;
  }
  void putBack(const std::map<std::string, std::string>& files) {
    db::DBCLOSEALL();
    for (const auto& entry : std::filesystem::directory_iterator(d.data()))
      if (entry.is_directory() && !folders.count(entry.path().filename().string()))
        std::filesystem::remove_all(entry.path());
    // One read of what stands: removing the files made since leaves the others' bytes.
    auto now = d.files();
    for (auto it = now.begin(); it != now.end();)
      if (!files.count(it->first)) {
        std::filesystem::remove(d.data() + it->first);
        it = now.erase(it);
      } else {
        ++it;
      }
    for (const auto& [name, bytes] : files)
      if (const auto it = now.find(name); it == now.end() || it->second != bytes)
        std::ofstream(d.data() + name, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The data directory's files as they stand, each held by a second name in a folder beside
  // it while a start runs that may remove one: put back, a file removed is the very file
  // again (its identity, by which the journal names a file a unit made), not a new one of
  // the same bytes. The workstations' register keeps its one name.
  struct KeptFiles {
    std::map<std::string, std::string> bytes;
    std::string folder;
  };
  KeptFiles keepFiles() {
    KeptFiles k{d.files(), d.base() + "kept/"};
    std::filesystem::remove_all(k.folder);
    for (const auto& [file, b] : k.bytes) {
      if (file == platform::db::kHolderRegister) continue;
      std::filesystem::create_directories(std::filesystem::path(k.folder + file).parent_path());
      std::filesystem::create_hard_link(d.data() + file, k.folder + file);
    }
    return k;
  }
  void putBack(const KeptFiles& k) {
    db::DBCLOSEALL();
    for (const auto& [file, b] : k.bytes) {
      struct stat kept {}, now {};
      if (::stat((k.folder + file).c_str(), &kept) != 0) continue;
      if (::stat((d.data() + file).c_str(), &now) == 0 && now.st_ino == kept.st_ino && now.st_dev == kept.st_dev)
        continue;
      std::filesystem::remove(d.data() + file);
      std::filesystem::create_hard_link(k.folder + file, d.data() + file);
    }
    // Every file has its one name again.
    std::filesystem::remove_all(k.folder);
    putBack(k.bytes);
  }

  // The task run in a process of its own with the fault of the kind at point n (the n-th
  // write, sync, rename, create or close of the data directory's files); how it ended.
  int runWithFault(const Task& task, Kind kind, int n) {
    db::DBCLOSEALL();
    const pid_t child = ::fork();
    if (child == 0) {
      g_toldDone = false;
      static std::string under;
      static int left;
      under = d.data();
      left = n;
      std::optional<WriteFault> fault;
      if (kind == Kind::Kill) {
        platform::sys::writeFaultHook = [](platform::sys::WriteOp, const std::string& path) {
          if (path.rfind(under, 0) == 0 && --left == 0) ::_exit(g_toldDone ? kKilledAfterDone : kKilled);
          return platform::sys::InjectedFault{};
        };
      } else if (kind == Kind::EioOnce) {
        fault.emplace(WriteFault::Plan{n, EIO, false, std::nullopt, {}}, d.data());
      } else if (kind == Kind::CutRefusing) {
        fault.emplace(WriteFault::Plan{n, ENOSPC, true, std::nullopt, {}, FaultAnswer::Part, false}, d.data());
      } else if (kind == Kind::JournalRefusing) {
        // n counts the journal's calls alone.
        fault.emplace(WriteFault::Plan{n, EIO, true, std::nullopt, "terheles.jnl"}, d.data());
      } else {
        fault.emplace(WriteFault::Plan{n, ENOSPC, true, std::nullopt, {}, FaultAnswer::Part, true}, d.data());
      }
      bool done = false;
      // What the clerk read: the boxes of the task, and the error handler's box of an error
      // that ends the program.
      const auto tell = [this](const std::string& handler) {
        std::ofstream out(d.base() + "told.txt", std::ios::binary | std::ios::trunc);
        for (const std::string& t : boxes.texts()) out << "box: " << t << "\n";
        if (!handler.empty()) out << "handler: " << handler << "\n";
      };
      try {
        done = task.run();
      } catch (const platform::RuntimeError& e) {
        const std::string told = kerno::failureForUser(e.error());
        tell(told.empty() ? "(technical) " + e.error().description : told);
        ::_exit(g_toldDone ? kDoneThenError : kEndedByError);
      } catch (const kerno::ProgramEnd&) {
        tell({});  // the handler's box is among the boxes
        ::_exit(g_toldDone ? kDoneThenError : kEndedByError);
      } catch (...) {
        tell("(!)");
        ::_exit(g_toldDone ? kDoneThenError : kEndedByError);
      }
      tell({});
      ::_exit(done ? kToldDone : kToldFailed);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The data directory before the task and after its unbroken run in this process (the data
  // of this version: no older debits to read into their records first), and the run's points.
  struct Baseline {
    std::map<std::string, std::string> start;
    std::vector<std::string> before, whole;
    std::vector<bool> writes;  // which of the points are writes
    int points = 0;
    std::vector<int> journalSyncs;  // the syncs of the journal, counted among its calls
  };
  // oldDebits: the data of an older version, whose debits the task reads into their records.
  Baseline baseline(const Task& task, bool oldDebits = false) {
    if (!oldDebits) dorvanw::bank::convertOldDebits();
    db::DBCLOSEALL();
    Baseline b;
    b.start = d.files();
    b.before = state(task);
    b.points = unbrokenRun(task, b.writes, &b.journalSyncs);
    b.whole = state(task);
    return b;
  }
  // The task's unbroken run in this process: its points (each write, sync, rename, create or
  // close of the data directory's files; 0 when it was not told done), and which are writes.
  int unbrokenRun(const Task& task, std::vector<bool>& writes, std::vector<int>* journalSyncs = nullptr) {
    static std::string under;
    static std::vector<bool>* seen;
    static std::vector<int>* syncs;
    static int journalCalls;
    under = d.data();
    writes.clear();
    seen = &writes;
    syncs = journalSyncs;
    journalCalls = 0;
    if (syncs) syncs->clear();
    platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
      if (path.rfind(under, 0) != 0) return platform::sys::InjectedFault{};
      seen->push_back(op == platform::sys::WriteOp::Write);
      if (syncs && path.find("terheles.jnl") != std::string::npos) {
        ++journalCalls;
        if (op == platform::sys::WriteOp::Sync) syncs->push_back(journalCalls);
      }
      return platform::sys::InjectedFault{};
    };
    g_toldDone = false;
    const bool done = task.run();
    platform::sys::writeFaultHook = nullptr;
    return done ? static_cast<int>(writes.size()) : 0;
  }

  // Every point of the task with every fault kind, this slice's share: the rule on what
  // the user was told, the tables after the next start, and the repeat.
  void scan(const Task& task) {
    const Baseline b = baseline(task);
    ASSERT_GT(b.points, 0) << "the unbroken run is told done";
    const auto& [start, before, whole, writes, points, journalSyncs] = b;
    ASSERT_NE(differences(whole, before), "") << "the task changes the tables";
    ASSERT_GT(points, 5);
    putBack(start);
    apptest::Slice slice;
    // The points of every kind, then the journal's syncs (counted among the journal's calls).
    std::vector<std::pair<Kind, int>> cases;
    for (int n = 1; n <= points; ++n)
      for (const Kind kind : {Kind::EioOnce, Kind::FullDiskShort, Kind::Kill, Kind::CutRefusing})
        if (kind != Kind::CutRefusing || writes[std::size_t(n - 1)]) cases.emplace_back(kind, n);
    for (const int n : journalSyncs) cases.emplace_back(Kind::JournalRefusing, n);
    for (const auto& [kind, n] : cases) {
        if (!slice.mine()) continue;
        const std::string where = std::string(task.name) + ": " + kindName(kind) + " at point " + std::to_string(n) +
                                  " of " + std::to_string(kind == Kind::JournalRefusing ? journalSyncs.back() : points);
        SCOPED_TRACE(where);
        std::filesystem::remove(d.base() + "told.txt");
        const int ended = runWithFault(task, kind, n);
        ASSERT_NE(ended, -1) << "the run's process ended otherwise than the program ends";
        // Every word the clerk read of the fault is Hungarian: the file, the cause, whether
        // the work stands and what to do, never the engine's English lines.
        if (kind != Kind::Kill) {
          const std::string told = platform::sys::readFile(d.base() + "told.txt").value_or("");
          EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
          if (ended == kEndedByError || ended == kDoneThenError) {
            EXPECT_EQ(told.find("handler: ("), std::string::npos) << told;
            EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
          }
        }
        // The next start: the replacements a dead process left, then the journal's units.
        const std::string said = apptest::saidAtTheNextStart(boxes);
        // So is every box of the next start, a kill's included.
        EXPECT_EQ(apptest::notForTheClerkIn(said), "") << said;
        const bool undoneAtStart = said.find("visszavontam") != std::string::npos;
        const auto after = state(task);
        if (task.resumable) eventGoesWithItsWork(after, before, whole);
        const bool toldDone = ended == kToldDone || ended == kDoneThenError || ended == kKilledAfterDone;
        const std::string told = platform::sys::readFile(d.base() + "told.txt").value_or("");
        if (kind != Kind::Kill && !toldDone && toldUnsure(told)) {
          // Told that the end could not be made sure: the next start tells what stands, the
          // whole work with nothing undone in words, or none of it undone in words.
          if (undoneAtStart) {
            if (!task.resumable) { EXPECT_EQ(differences(after, before), "") << "told undone at the start\n" << said; }
          } else {
            EXPECT_EQ(differences(after, whole), "") << "nothing undone at the start: it stands whole\n" << told << said;
          }
        } else if (toldDone) {
          EXPECT_EQ(differences(after, whole), "") << "told done: it is there, once\n" << said;
          EXPECT_FALSE(undoneAtStart) << "told done, never undone in words\n" << said;
        } else {
          if (task.files) {
            EXPECT_EQ(differences(rowsOf(after), rowsOf(before)), "") << "the rows stay whatever breaks it off\n" << said;
          }
          // An unasked task's unit is told undone in the journal's words (a replacement's undo,
          // the pack's after it, is told in its own).
          const bool untold = (ended == kKilled && !undoneAtStart) ||
                              (task.unasked && said.find("lépéseit visszavontam") == std::string::npos);
          if (!task.resumable) {
            if (untold) {
              EXPECT_TRUE(differences(after, before).empty() || differences(after, whole).empty())
                  << "nothing told: whole or nothing\n" << differences(after, before) << said;
            } else {
              EXPECT_EQ(differences(after, before), "") << "told not done (" << ended << "): nothing of it is left\n" << platform::sys::readFile(d.base() + "told.txt").value_or("")
                                                        << said;
            }
          }
          // The clerk's repeat, unless he sees it done.
          if (task.resumable || !differences(after, whole).empty()) {
            boxes.shown().clear();
            g_toldDone = false;
            EXPECT_TRUE(task.run()) << "the repeat is told done";
            EXPECT_EQ(differences(state(task), whole), "") << "the repeat makes it once";
          }
        }
        putBack(start);
        // One failing case is enough to read.
        if (::testing::Test::HasFailure()) return;
      }
  }

  // The data directory as a power cut before sync `at` of those PowerCut saw leaves it (after
  // the last: as the task left it); what cut it was.
  // indexesWritten: the files whose writes reached the disk all the same.
  std::string cutBefore(int at, int syncs, bool namesKept,
                        const std::function<bool(const std::string&)>& indexesWritten = {}) {
    db::DBCLOSEALL();
    testfault::PowerCut::rebuild(at, d.data(), indexesWritten, namesKept);
    return "power cut before sync " + std::to_string(at) + " of " + std::to_string(syncs) +
           (at <= syncs ? " (" + testfault::PowerCut::synced(at) + ")" : std::string()) +
           (namesKept ? ", names kept" : ", unsynced names lost too") +
           (indexesWritten ? ", indexes written back" : "");
  }
  // The next start after a break: the replacements a dead process left, then the journal's
  // units; what it said.
  std::string nextStart() {
    return apptest::saidAtTheNextStart(boxes);
  }
  // The clerk's repeat where the work is not there whole: told done, and there once then.
  // settled: the state as its lines are asked (what a start leaves by design taken out).
  void repeatUnlessWhole(const Task& task, const std::vector<std::string>& after, const std::vector<std::string>& whole,
                         const std::function<std::vector<std::string>(std::vector<std::string>)>& settled = {}) {
    if (differences(after, whole).empty()) return;
    boxes.shown().clear();
    g_toldDone = false;
    EXPECT_TRUE(task.run()) << "the repeat is told done";
    const auto now = state(task);
    EXPECT_EQ(differences(settled ? settled(now) : now, whole), "") << "the repeat makes it once";
  }

  // A power cut at every sync of the task (its unbroken run in this process, the disk as
  // each cut leaves it rebuilt from what was synced before it): once with only the writes
  // no sync had made safe taken back, once with the renames, new names and removals whose
  // folder was not synced since taken back too. The next start and the clerk's repeat leave
  // the whole work or none of it; a cut after the last sync, when the clerk has read that
  // it is done, leaves it whole. indexesWrittenBack: every index file's writes reached the
  // disk all the same (the kernel writes dirty pages back when it likes), the tables' and
  // the in-flight marks' only as their syncs made them safe.
  void powerCutScan(const Task& task, bool indexesWrittenBack = false) {
    dorvanw::bank::convertOldDebits();
    db::DBCLOSEALL();
    const auto start = d.files();
    const auto before = state(task);
    int syncs = 0;
    {
      testfault::PowerCut cut(d.data());
      g_toldDone = false;
      ASSERT_TRUE(task.run()) << "the unbroken run is told done";
      syncs = testfault::PowerCut::syncs();
    }
    const auto whole = state(task);
    ASSERT_NE(differences(whole, before), "") << "the task changes the tables";
    ASSERT_GT(syncs, 0);
    apptest::Slice slice;
    std::function<bool(const std::string&)> indexesWritten;
    if (indexesWrittenBack) indexesWritten = [](const std::string& file) { return file.ends_with(".ntx"); };
    for (const bool namesKept : {true, false})
      for (int at = 1; at <= syncs + 1; ++at) {
        if (!slice.mine()) continue;
        SCOPED_TRACE(std::string(task.name) + ": " + cutBefore(at, syncs, namesKept, indexesWritten));
        try {
        const std::string said = nextStart();
        // A work folder whose lock's name the cut took back may be one another workstation is
        // just making: every start leaves it for an hour, by design.
        const auto settled = [&](std::vector<std::string> lines) {
          std::erase_if(lines, [&](const std::string& l) {
            return l.rfind("work folder ", 0) == 0 && !std::filesystem::exists(d.data() + l.substr(12) + "/.zar");
          });
          return lines;
        };
        const auto after = settled(state(task));
        if (at > syncs) {
          EXPECT_EQ(differences(after, whole), "") << "told done: it is there, once\n" << said;
        } else if (!task.resumable) {
          EXPECT_TRUE(differences(after, before).empty() || differences(after, whole).empty())
              << "whole or nothing\n" << differences(after, before) << said;
        } else {
          eventGoesWithItsWork(after, before, whole);
        }
        repeatUnlessWhole(task, after, whole, settled);
        } catch (const std::exception& e) {
          ADD_FAILURE() << "the start or the repeat ended the program: " << e.what();
        }
        putBack(start);
        if (::testing::Test::HasFailure()) return;
      }
  }

  // The next start after an undo broken off, and the clerk's repeat where the work is not
  // whole: the start leaves the whole work or none of it (the kept batches of a posting apart,
  // which the repeat finishes), and no index disagreeing with its table unless a mark leaves it
  // to the index check.
  void nextStartLeavesWholeOrNothing(const Task& task, const std::vector<std::string>& before,
                                     const std::vector<std::string>& whole) {
    const auto agree = [&](const char* when) {
      db::DBCLOSEALL();
      for (const char* t : task.tables) EXPECT_EQ(d.indexFaults(t, false), "") << t << " " << when;
    };
    try {
      const std::string said = nextStart();
      agree("after the next start");
      const auto after = state(task);
      if (!task.resumable) {
        EXPECT_TRUE(differences(after, before).empty() || differences(after, whole).empty())
            << "whole or nothing\n" << differences(after, before) << said;
        // What it tells is what the tables hold: told undone, nothing of the work is left,
        // and the one unit is told undone once.
        if (said.find("visszavontam") != std::string::npos) {
          EXPECT_EQ(differences(after, before), "") << "told undone\n" << said;
        }
      }
      std::size_t toldUndone = 0;
      for (std::size_t at = said.find("lépéseit visszavontam"); at != std::string::npos;
           at = said.find("lépéseit visszavontam", at + 1))
        ++toldUndone;
      EXPECT_LE(toldUndone, 1u) << said;
      repeatUnlessWhole(task, after, whole);
      agree("after the repeat");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the start or the repeat ended the program: " << e.what();
    }
  }

  // The task killed at `kills` points spread over it (a write, sync, rename, create or close
  // of its files), then a power cut at every sync of the next start's undo of it, in both of
  // the cut's modes: the start after the cut leaves no index disagreeing with its table
  // unless a mark leaves it to the index check, and it and the clerk's repeat leave the
  // whole work or none of it.
  void undoPowerCutScan(const Task& task, int kills) {
    const Baseline b = baseline(task);
    ASSERT_GT(b.points, 0) << "the unbroken run is told done";
    const auto& [start, before, whole, writes, points, journalSyncs] = b;
    putBack(start);
    apptest::Slice slice;
    int undos = 0;
    for (int k = 0; k < kills; ++k) {
      const int n = 2 + k * (points - 2) / kills;
      if (!slice.mine()) continue;
      putBack(start);
      if (runWithFault(task, Kind::Kill, n) != kKilled) continue;
      int syncs = 0;
      {
        testfault::PowerCut cut(d.data());
        boxes.shown().clear();
        dorvanw::upkeep::felbeszakadtMunkak();
        dorvanw::journal::recoverAtStart();
        db::DBCLOSEALL();
        syncs = testfault::PowerCut::syncs();
      }
      bool undone = false;
      for (const std::string& t : boxes.texts()) undone = undone || t.find("visszavontam") != std::string::npos;
      if (!undone) continue;
      ++undos;
      for (const bool namesKept : {true, false})
        for (int at = 1; at <= syncs; ++at) {
          SCOPED_TRACE(std::string(task.name) + ": killed at point " + std::to_string(n) + " of " +
                       std::to_string(points) + ", the undo's " + cutBefore(at, syncs, namesKept));
          nextStartLeavesWholeOrNothing(task, before, whole);
          if (::testing::Test::HasFailure()) return;
        }
    }
    putBack(start);
    RecordProperty("undos", undos);
  }

  // The next start in a process of its own, killed just before the at-th sync of the data
  // directory's files (its undo's); it runs through where it has fewer. What it had shown
  // before.
  std::string startKilledAtSync(int at) {
    const std::string told = d.base() + "toldbeforekill.txt";
    std::filesystem::remove(told);
    db::DBCLOSEALL();
    const pid_t child = ::fork();
    if (child == 0) {
      boxes.whenShown([told](const kerno::MessageBoxRequest& box) {
        std::ofstream(told, std::ios::binary | std::ios::app) << box.text << "\n";
      });
      testfault::dieBeforeSyncUnder(d.data(), at, kKilled);
      try {
        nextStart();
      } catch (...) {
        ::_exit(kEndedByError);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != kEndedByError) << "the killed start ended otherwise";
    return platform::sys::readFile(told).value_or("");
  }
  // The next start under a power cut at every sync: the syncs it made.
  int startUnderPowerCut() {
    testfault::PowerCut cut(d.data());
    boxes.shown().clear();
    dorvanw::upkeep::felbeszakadtMunkak();
    dorvanw::journal::recoverAtStart();
    db::DBCLOSEALL();
    return testfault::PowerCut::syncs();
  }

  // The next start's undo (of `syncs` syncs) broken off before its sync `at`, and the start
  // after it before the same sync of its own: a power cut, then a kill (cutFirst), or the
  // other way round.
  void startBrokenOffTwice(bool cutFirst, int at, int syncs) {
    if (cutFirst) {
      // The first undo's disk as the cut left it, recorded afresh from the data as they stand.
      startUnderPowerCut();
      cutBefore(at, syncs, true);
      startKilledAtSync(at);
    } else {
      startKilledAtSync(at);
      const int again = startUnderPowerCut();
      cutBefore(std::min(at, again + 1), again, true);
    }
  }

  // The task run from the data before it (start) and killed at the k-th of `kills` points
  // spread over its `points`: that point, or 0 where it was not killed there.
  int killedAtSpreadPoint(const Task& task, int k, int kills, int points, const std::map<std::string, std::string>& start) {
    const int n = 2 + k * (points - 2) / kills;
    putBack(start);
    return runWithFault(task, Kind::Kill, n) == kKilled ? n : 0;
  }

  // The task killed at `kills` points spread over it, then the next start's undo broken off
  // before each of its syncs, and the start after it broken off before the same sync of its
  // own undo: a power cut (what no sync made safe taken back) and then a kill (every write
  // kept), or the other way round. However often the undo is broken off, the start after
  // leaves the unit undone once: the work whole or none of it (the kept batches of a posting
  // apart, which the repeat finishes), every index agreeing with its table, and the clerk's
  // repeat makes it once.
  void undoBrokenTwiceScan(const Task& task, int kills, bool oldDebits = false) {
    const Baseline b = baseline(task, oldDebits);
    ASSERT_GT(b.points, 0) << "the unbroken run is told done";
    const auto& [start, before, whole, writes, points, journalSyncs] = b;
    apptest::Slice slice;
    int undos = 0;
    for (int k = 0; k < kills; ++k) {
      const int n = killedAtSpreadPoint(task, k, kills, points, start);
      if (n == 0) continue;
      KeptFiles killed = keepFiles();
      const int syncs = startUnderPowerCut();
      putBack(killed);
      bool undone = false;
      for (const std::string& t : boxes.texts()) undone = undone || t.find("visszavontam") != std::string::npos;
      if (!undone) continue;
      ++undos;
      // A power cut once the undo has ended, when the clerk has read that it is undone: the
      // next start finds nothing more of the unit to undo, and tells nothing of it again.
      for (const bool namesKept : {true, false}) {
        if (!slice.mine()) continue;
        killed = keepFiles();
        startUnderPowerCut();
        SCOPED_TRACE(std::string(task.name) + ": killed at point " + std::to_string(n) + " of " +
                     std::to_string(points) + ", the undo's " + cutBefore(syncs + 1, syncs, namesKept));
        try {
          const std::string said = nextStart();
          EXPECT_EQ(said.find("visszavontam"), std::string::npos) << "told undone once\n" << said;
          if (!task.resumable) { EXPECT_EQ(differences(state(task), before), "") << said; }
        } catch (const std::exception& e) {
          ADD_FAILURE() << "the start ended the program: " << e.what();
        }
        putBack(killed);
        if (::testing::Test::HasFailure()) return;
      }
      for (const bool cutFirst : {true, false})
        for (int at = 1; at <= syncs; ++at) {
          if (!slice.mine()) continue;
          const std::string where = std::string(task.name) + ": killed at point " + std::to_string(n) + " of " +
                                    std::to_string(points) + ", the undo " +
                                    (cutFirst ? "cut by a power cut, then killed," : "killed, then cut by a power cut,") +
                                    " before its sync " + std::to_string(at) + " of " + std::to_string(syncs);
          SCOPED_TRACE(where);
          try {
            killed = keepFiles();
            startBrokenOffTwice(cutFirst, at, syncs);
          } catch (const std::exception& e) {
            ADD_FAILURE() << "the broken-off start ended the program: " << e.what();
          }
          nextStartLeavesWholeOrNothing(task, before, whole);
          // However often its undo was broken off, the log says once that the unit was undone
          // (or left as it stands).
          EXPECT_EQ(undoLines().size(), 1u) << ::testing::PrintToString(undoLines());
          putBack(killed);
          if (::testing::Test::HasFailure()) return;
        }
    }
    putBack(start);
    EXPECT_GT(undos, 0) << "some kill leaves the unit to undo";
    RecordProperty("undos", undos);
  }

  // How many times a text tells a unit undone: in the undo's own words, or in those of a note
  // of another workstation's undo.
  static int timesToldUndone(const std::string& said) {
    int n = 0;
    for (const char* words : {"lépéseit visszavontam", "lépéseit egy másik munkahely visszavonta"})
      for (std::size_t at = said.find(words); at != std::string::npos; at = said.find(words, at + 1)) ++n;
    return n;
  }
  // The task killed at `kills` points spread over it, then the start that undoes it broken
  // off before each of its syncs, by a kill and by a power cut (after its closing line's sync
  // too), and the clerk's next start: over the two she is told of the undo exactly once, and
  // told undone, nothing of the work is left. A cut after the box she read and before its
  // note is taken out may tell it her once more; never less than once.
  // elsewhere: the start that undoes it is another workstation's, and she reads its note at
  // her own next start.
  void toldOnceScan(const Task& task, int kills, bool elsewhere = false) {
    const Baseline b = baseline(task);
    ASSERT_GT(b.points, 0) << "the unbroken run is told done";
    const auto& [start, before, whole, writes, points, journalSyncs] = b;
    const auto here = std::filesystem::current_path();
    const std::string there = d.base() + "ws2";
    std::filesystem::create_directories(there);
    struct Back {
      std::filesystem::path to;
      ~Back() { std::filesystem::current_path(to); }
    } back{here};
    const auto undoingStart = [&] { std::filesystem::current_path(elsewhere ? there : here.string()); };
    apptest::Slice slice;
    int undos = 0;
    for (int k = 0; k < kills; ++k) {
      const int n = killedAtSpreadPoint(task, k, kills, points, start);
      if (n == 0) continue;
      const KeptFiles killed = keepFiles();
      std::vector<int> boxAt;
      boxes.whenShown([&](const kerno::MessageBoxRequest&) { boxAt.push_back(testfault::PowerCut::syncs()); });
      undoingStart();
      const int syncs = startUnderPowerCut();
      std::filesystem::current_path(here);
      boxes.whenShown(nullptr);
      bool undone = false;
      for (const std::string& t : boxes.texts()) undone = undone || t.find("visszavontam") != std::string::npos;
      putBack(killed);
      if (!undone) continue;
      ++undos;
      // The syncs made before the start's first box.
      const int shown = boxAt.empty() ? syncs : boxAt.front();
      for (const bool cut : {false, true})
        for (int at = 1; at <= syncs + (cut ? 1 : 0); ++at) {
          if (!slice.mine()) continue;
          SCOPED_TRACE(std::string(task.name) + ": killed at point " + std::to_string(n) + " of " +
                       std::to_string(points) + ", the " + (elsewhere ? "other workstation's " : "") +
                       "start's undo " + (cut ? "cut by a power cut" : "killed") + " before its sync " +
                       std::to_string(at) + " of " + std::to_string(syncs) + " (its first box after " +
                       std::to_string(shown) + ")");
          std::string first;
          try {
            undoingStart();
            if (cut) {
              boxes.shown().clear();
              startUnderPowerCut();
              cutBefore(at, syncs, true);
              if (at > shown + 1)
                for (const std::string& t : boxes.texts()) first += t + "\n";
            } else {
              first = startKilledAtSync(at);
            }
            std::filesystem::current_path(here);
            // She reads only her own start's boxes where the undo was another workstation's.
            if (elsewhere) first.clear();
            const std::string said = nextStart();
            const int told = timesToldUndone(first) + timesToldUndone(said);
            if (cut && at > shown + 1 && at <= syncs)
              EXPECT_GE(told, 1) << "told undone\n" << first << "----\n" << said;
            else
              EXPECT_EQ(told, 1) << "told undone exactly once\n" << first << "----\n" << said;
            db::DBCLOSEALL();
            if (told > 0 && !task.resumable) {
              EXPECT_EQ(differences(state(task), before), "") << "told undone: nothing of it is left\n" << said;
            }
          } catch (const std::exception& e) {
            ADD_FAILURE() << "a start ended the program: " << e.what();
          }
          std::filesystem::current_path(here);
          putBack(killed);
          if (::testing::Test::HasFailure()) return;
        }
    }
    putBack(start);
    EXPECT_GT(undos, 0) << "some kill leaves the unit to undo";
    RecordProperty("undos", undos);
  }

  // What another workstation does to a record a dead unit wrote (the whole run's change of
  // it, compared with the data before), between the kill and the undo.
  enum class Other { MadeField, OtherField, Sum, Appended };
  static const char* otherName(Other o) {
    return o == Other::MadeField ? "a text field the task changes"
           : o == Other::OtherField ? "a text field the task leaves alone"
           : o == Other::Sum        ? "a running sum the task moves"
                                    : "a text field of a record the task appends";
  }
  static std::string valueText(const Value& v) {
    return v.isNumber() ? platform::STR(v.numOr(0), 14, 2)
           : v.isDate() ? platform::DTOS(v.date())
           : v.isLogical() ? (v.logicalOr(false) ? "T" : "F")
                           : v.textOr();
  }
  static bool sameRow(const Row& a, const Row& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [f, v] : a)
      if (!b.count(f) || valueText(b.at(f)) != valueText(v)) return false;
    return true;
  }
  struct Touched {
    std::string table;
    long recno = 0;
    std::string field;
  };
  // The records the task's whole run changes or appends, with the field of each kind of change.
  std::vector<Touched> touched(const Task& task, Other kind, const std::map<std::string, std::vector<Row>>& start,
                               const std::map<std::string, std::vector<Row>>& whole) {
    std::vector<Touched> out;
    for (const char* t : task.tables) {
      const auto& was = start.at(t);
      const auto& now = whole.at(t);
      for (std::size_t r = 0; r < now.size(); ++r) {
        const bool appended = r >= was.size();
        if ((kind == Other::Appended) != appended) continue;
        for (const auto& [field, v] : now[r]) {
          if (field == "*") continue;
          const bool sum = dorvanw::journal::kSumFields.count(field) > 0;
          const bool made = !appended && valueText(was[r].at(field)) != valueText(v);
          if (!appended && !made && kind != Other::OtherField) continue;
          const bool fits = kind == Other::Sum ? sum && made && v.isNumber()
                            : kind == Other::OtherField ? !sum && !made && v.isText() && !appended
                                                        : !sum && v.isText();
          // A record the run leaves alone is none of its.
          if (kind == Other::OtherField && sameRow(was[r], now[r])) break;
          if (fits) {
            out.push_back({t, long(r + 1), field});
            break;
          }
        }
      }
    }
    return out;
  }
  // The other workstation's change of the record, on its own opening of the table.
  // An invoice's paid amount moves as a payment moves it: its status and last-payment date
  // follow.
  static void otherChanges(const Touched& c, Other kind) {
    apptest::otherWorkstationChanges(
        c.table, [&] { db::DBGOTO(c.recno); },
        [&] {
          if (kind != Other::Sum) {
            db::fieldPutByName(c.field, Value("QQ"));
            return;
          }
          const double now = db::fieldGetByName(c.field).numOr(0) + 1000;
          db::fieldPutByName(c.field, Value(now));
          if (c.table == "szlafej" && c.field == "EFOSSZ") {
            db::fieldPutByName("EJEL", Value(double(dorvanw::payments::statusAfterPosting(
                                                int(db::fieldGetByName("EJEL").numOr(0)), now))));
            db::fieldPutByName("EUTDAT", Value(today()));
          }
        });
  }

  // The task killed before each of its journalled steps, then another workstation changing a
  // record the task writes (a field it changes, another field of the record, a running sum
  // it moves, a record it appends) before the next start's undo. Nothing the other wrote is
  // lost; a change of a field no step of the task makes never keeps the task's work; what
  // the start says is what the tables hold: told undone, they hold what they held before
  // with the other's change, told left as it stands, the undo changed nothing, the sums the
  // task moved as they stood with the other's change added; the person's and the invoice's
  // totals agree with the payments unless the other moved them; and the repeat of work told
  // undone runs.
  // undoBrokenTwice: the next start's undo is first broken off before one of its syncs
  // twice, by a power cut and by a kill in either order (each case a sync of its own, in
  // turn), and the start after that is the one asked.
  void otherChangeScan(const Task& task, bool undoBrokenTwice = false) {
    const Baseline b = baseline(task);
    ASSERT_GT(b.points, 0) << "the unbroken run is told done";
    const auto& [start, before, whole, writes, points, journalSyncs] = b;
    const auto recordsOf = [&] {
      db::DBCLOSEALL();
      std::map<std::string, std::vector<Row>> all;
      for (const char* t : task.tables) all[t] = d.records(t);
      return all;
    };
    const auto wholeRecords = recordsOf();
    putBack(start);
    const auto startRecords = recordsOf();
    int steps = 0;
    {
      auto& hook = dorvanw::journal::JournalUnit::onWrite();
      hook = [&] { ++steps; };
      g_toldDone = false;
      task.run();
      hook = nullptr;
      putBack(start);
    }
    ASSERT_GT(steps, 1);
    apptest::Slice slice;
    int cases = 0;
    for (int n = 1; n <= steps; ++n)
      for (const Other kind : {Other::MadeField, Other::OtherField, Other::Sum, Other::Appended}) {
        const auto candidates = touched(task, kind, startRecords, wholeRecords);
        if (candidates.empty() || !slice.mine()) continue;
        const Touched c = candidates[std::size_t(n) % candidates.size()];
        // The data before the task with the same change, where the record was there.
        putBack(start);
        std::optional<std::vector<std::string>> undoneState;
        if (c.recno <= long(startRecords.at(c.table).size())) {
          otherChanges(c, kind);
          undoneState = state(task);
          putBack(start);
        }
        g_toldDone = false;
        if (apptest::runKilledBeforeWrite(n, [&] { task.run(); }) != kKilled) continue;
        db::DBCLOSEALL();
        if (c.recno > long(d.records(c.table).size())) continue;
        SCOPED_TRACE(std::string(task.name) + ": killed before journalled step " + std::to_string(n) + " of " +
                     std::to_string(steps) + ", another workstation then changing " + otherName(kind) + " (" +
                     c.table + " record " + std::to_string(c.recno) + ", " + c.field + ")");
        ++cases;
        const auto killedRecords = recordsOf();
        otherChanges(c, kind);
        db::DBCLOSEALL();
        const Row written = d.records(c.table).at(std::size_t(c.recno - 1));
        const auto leftState = state(task);
        // The next start on another workstation: the clerk whose workstation died reads at
        // hers what of her unit was left standing, every record the start named.
        std::string said;
        const auto here = std::filesystem::current_path();
        std::filesystem::create_directories(d.base() + "ws2");
        std::filesystem::current_path(d.base() + "ws2");
        // What the undo decides, told by the start that ran it whole (a start after it was
        // broken off may find the unit closed already and tell nothing).
        std::string decided;
        if (undoBrokenTwice) {
          const KeptFiles changed = keepFiles();
          const int syncs = startUnderPowerCut();
          decided = boxes.texts().empty() ? std::string() : boxes.texts().front();
          const int at = 1 + (cases / 2) % std::max(syncs, 1);
          const bool cutFirst = cases % 2 == 0;
          putBack(changed);
          try {
            startBrokenOffTwice(cutFirst, at, syncs);
          } catch (const std::exception& e) {
            std::filesystem::current_path(here);
            ADD_FAILURE() << "the broken-off start ended the program: " << e.what();
            return;
          }
          said = std::string("(the undo ") + (cutFirst ? "cut, then killed," : "killed, then cut,") +
                 " before its sync " + std::to_string(at) + " of " + std::to_string(syncs) + ")\n";
        }
        try {
          said += nextStart();
        } catch (const std::exception& e) {
          std::filesystem::current_path(here);
          ADD_FAILURE() << "the start ended the program: " << e.what();
          continue;
        }
        db::DBCLOSEALL();
        std::filesystem::current_path(here);
        const bool toldNothing = undoBrokenTwice && said.find("félbeszakadt") == std::string::npos;
        const std::string& told = toldNothing ? decided : said;
        const bool leftWhole = told.find("Egy félbeszakadt művelet lépéseit nem vontam vissza") != std::string::npos;
        const bool undone = told.find("visszavontam") != std::string::npos;
        {
          const std::string atHer = dorvanw::journal::undoneElsewhereText();
          static const std::regex kRecord("a\\(z\\) [A-Z_]+ tábla [0-9]+\\. rekordja");
          for (std::sregex_iterator r(said.begin(), said.end(), kRecord), end; r != end; ++r)
            EXPECT_NE(atHer.find(r->str()), std::string::npos) << "she is told what stands\n" << said << "\n" << atHer;
        }
        const auto records = d.records(c.table);
        if (c.recno > long(records.size())) {
          ADD_FAILURE() << "the record the other wrote is gone\n" << said;
          return;
        }
        const Row now = records.at(std::size_t(c.recno - 1));
        if (kind == Other::Sum) {
          const double was = (leftWhole ? killedRecords : startRecords).at(c.table).at(std::size_t(c.recno - 1)).at(c.field).numOr(0);
          if (leftWhole || (undone && !task.resumable)) {
            EXPECT_EQ(now.at(c.field).numOr(0), was + 1000) << "the other's addition to the sum stands\n" << said;
          }
        } else {
          EXPECT_EQ(now.at(c.field).textOr(), written.at(c.field).textOr()) << "the other's write stands\n" << said;
          if (kind == Other::Appended) { EXPECT_FALSE(now.at("*").logicalOr(false)) << "and its record\n" << said; }
        }
        if (kind == Other::OtherField) { EXPECT_FALSE(leftWhole) << "a field no step makes keeps nothing\n" << said; }
        const auto after = state(task);
        // However often the undo was broken off, the log says once what it did.
        if (undoBrokenTwice && (leftWhole || undone)) {
          const auto lines = undoLines();
          EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines) << "\n" << said;
          if (lines.size() == 1) {
            EXPECT_EQ(lines[0].starts_with("Meghagyva"), leftWhole) << lines[0] << "\n" << said;
          }
        }
        if (leftWhole) {
          EXPECT_EQ(differences(after, leftState), "") << "told left: the undo changed nothing\n" << said;
        } else if (undone && !task.resumable && undoneState) {
          EXPECT_EQ(differences(after, *undoneState), "") << "told undone: as before, with the other's change\n" << said;
        }
        // A record of a step another workstation wrote keeps the step as it stands, though the
        // kill may have fallen inside it: the lines do not tell where a step of a unit of one
        // step ends (the totals it had still to move).
        const bool inStep = leftWhole && kind == Other::Appended;
        if (kind != Other::Sum && !inStep && std::count(task.tables.begin(), task.tables.end(), std::string("befizet"))) {
          std::map<std::string, std::pair<double, double>> paid;  // by person: amount, count
          std::map<double, double> onInvoice;
          for (const Row& r : d.rows("befizet")) {
            auto& p = paid[platform::TRIM(r.at("BPART").textOr())];
            p.first += r.at("BOSSZ").numOr(0);
            p.second += 1;
            onInvoice[r.at("BSZLASZ").numOr(0)] += r.at("BOSSZ").numOr(0);
          }
          for (const Row& r : d.rows("atorzs")) {
            const auto p = paid[platform::TRIM(r.at("KOD").textOr())];
            EXPECT_EQ(r.at("PASZBE").numOr(0), p.first) << platform::TRIM(r.at("KOD").textOr()) << "'s paid total\n" << said;
            EXPECT_EQ(r.at("PADBBE").numOr(0), p.second) << platform::TRIM(r.at("KOD").textOr()) << "'s payments\n" << said;
          }
          for (const Row& r : d.rows("szlafej"))
            if (r.at("EJEL").numOr(0) != dorvanw::invoices::status::Cancelled && r.at("ESZOSSZ").numOr(0) > 0) {
              const double number = r.at("ESZLASZ").numOr(0), paid = r.at("EFOSSZ").numOr(0);
              EXPECT_EQ(paid, onInvoice[number]) << number << ". invoice's paid amount\n" << said;
              // Its status and last-payment date follow the amount that stands.
              const int status = int(r.at("EJEL").numOr(0));
              const bool paidStatus =
                  status == dorvanw::invoices::status::Paid || status == dorvanw::invoices::status::CorrectingPaid;
              if (paid == 0) {
                EXPECT_TRUE(r.at("EUTDAT").date().isEmpty()) << number << ". invoice's date\n" << said;
                EXPECT_FALSE(paidStatus) << number << ". invoice's status\n" << said;
              } else if (undone && !leftWhole) {
                EXPECT_TRUE(paidStatus) << number << ". invoice's status\n" << said;
              }
            }
        }
        if (undone && !leftWhole && !task.resumable) {
          boxes.shown().clear();
          g_toldDone = false;
          // The other's change may leave the task nothing to do, or refuse it: it only runs.
          try {
            task.run();
          } catch (const std::exception& e) {
            ADD_FAILURE() << "the repeat ended the program: " << e.what();
          }
        }
        putBack(start);
        if (::testing::Test::HasFailure()) return;
      }
    putBack(start);
    RecordProperty("cases", cases);
  }

  // The letters' texts in their memo blocks, and their print position.
  void letterTextsSetUp() {
    dorvanw::letters::registerLetterProcedures();
    std::vector<apptest::Row> records;
    for (const char* letter : {"Felszólító", "Egyenlegközlő"}) {
      records.push_back({{"MEMSZOV", Value::memo(std::string(letter) + " levél bevezető szövege.\r\n")}});
      records.push_back({{"MEMSZOV", Value::memo(std::string(letter) + " levél záró szövege, amely hosszabb.")}});
      records.push_back({{"ADAT", Value("Aláíró Neve")}});
      records.push_back({{"ADAT", Value("vezető")}});
    }
    d.letterTexts(records);
    d.iniEntries("LEVEL", {{"xpos", "1240"}, {"ypos", "2400"}});
  }
  void constantHelpSetUp() {
    dorvanw::calendar::registerCalendarProcedures();
    d.constantRow(60, "Rendszerállandó", "S0002", "C", 5, 0, ".T.",
                  "Régi súgó szöveg, ami hosszabb a kelleténél, de nem nagyon.");
  }
  // Tóth Ede's invoice 103 prepared, of one item.
  void invoiceIssueSetUp() {
    d.invoiceHead(103, thisYear(), "00003", "S0001", "1", 500, dorvanw::invoices::status::Prepared, {{"ETETEL", Value(1)}});
    d.invoiceLine(103, thisYear(), 1, 1, 393.7, 500);
  }
  // An OTP return of ten items no debit file sent, the return table emptied by the posting.
  void takeOverSetUp() {
    using apptest::otpReturnItem;
    d.clear("otp_vit");
    std::string text = apptest::otpReturnHeader("20260520") + "\r\n";
    for (int i = 1; i <= 10; ++i)
      text += otpReturnItem(i, 100 * i, "P" + std::to_string(i), kAccount, "Név " + std::to_string(i), '1', "00") + "\r\n";
    g_returnFile = d.base() + "ret.txt";
    ASSERT_TRUE(platform::sys::writeFile(g_returnFile,
                                         platform::cp852::encodeLossy(text + apptest::otpReturnTrailer(10, 5500) + "\r\n")));
  }
  // The data of an older version: its debits not yet read into their records.
  void oldDebitsSetUp() {
    d.clear("terhtet");
    d.param({{"TERHKONV", Value(false)}});
  }

  // A person deleted and a constant's help text rewritten, so that the pack has records to
  // take out and the memo file blocks to drop.
  void somethingToPack() {
    d.person("00009", "Törölt Tamás", "001");
    d.remove("atorzs", "KOD", "00009");
    d.constantRow(60, "Rendszerállandó", "S0002", "C", 5, 0, ".T.", "Régi súgó szöveg, ami hosszabb a kelleténél.");
    d.constantRow(60, "Rendszerállandó", "S0002", "C", 5, 0, ".T.", "Rövidebb.");
  }

  // A value that its field cannot hold, or a header damaged (a field's width, with the record
  // length or without, its decimals, the count short of the records or past the file's end),
  // in any table of money, numbering and dates or the index catalogue, met by each task run
  // through the menu's bracket of a task at its opens during work: told as that table's damage with
  // "Teendő:" and the restore, the task stopped with nothing written from it (what its unit
  // wrote taken back), and the program going on (no "Rendellenes befejezés"). A table whose
  // values the task does not read leaves its work, and what it printed, as an undamaged run's.
  // Each task's own set-up has been made before the call. damages: those of the scan (every
  // value and every header damage); ownTables: over the tables the task writes, in place of
  // those of money, numbering and dates.
  void valueScan(const std::vector<const Task*>& tasks, const std::vector<apptest::Damage>& damages = tableDamages(),
                 bool ownTables = false) {
    // Every table opened by name has the fields the dictionary gives it, as the start sets up.
    kerno::fieldsOfTable() = dorvanw::upkeep::megnyitottMezokHibaja;
    kerno::valuesRelied() = dorvanw::datadict::everyValueRelied;
    dorvanw::shell::ScopeExit unchecked([] {
      kerno::fieldsOfTable() = nullptr;
      kerno::valuesRelied() = nullptr;
    });
    const auto start = d.files();
    // The state is read as the clerk's browse shows it: the garbage too. What a list or a
    // letter put on paper is part of it.
    const auto shown = [&](const Task& task) {
      const db::ValuesShownOnly look;
      auto all = state(task);
      for (const auto& list : lists.lists)
        for (const std::string& l : list) all.push_back("printed: " + l);
      return all;
    };
    const auto run = [&] {
      lists.lists.clear();
      boxes.shown().clear();
      // (A dialog the work runs from, the hand-over's dates, is left to close, as the clerk
      // closes it.)
      apptest::runAsMenuTask(boxes, [] {
        g_valueScanDone = false;
        g_valueScanDone = g_valueScanTask->run();
      });
    };
    // The catalogue under the name its file has.
    const std::string cat = std::filesystem::path(db::existingPath(platform::pub<std::string>("pub_ntxut") +
                                                                       platform::pub<std::string>("pub_ntx"),
                                                                   ".dbf"))
                                .stem()
                                .string();
    std::vector<std::string> valueTables = {"paramet", "szlafej", "szlatet", "atorzs",   "inka",    "befizet",
                                            "cnev",    "jelszo",  "user",    "otp_tet",  "gir_tet", "otp_vit",
                                            "elutasit", "igtorzs", cat};
    int told = 0, ran = 0;
    apptest::Slice slice;
    for (const Task* task : tasks) {
      if (!slice.mine()) continue;
      ++ran;
      g_valueScanTask = task;
      // The hand-overs leave their bank's format chosen.
      platform::setPub("pub_bank", Value("OTP "));
      putBack(start);
      const auto before = shown(*task);
      run();
      const auto whole = shown(*task);
      ASSERT_NE(differences(whole, before), "") << task->name << ": the undamaged run changes the tables or prints; told: "
                                                << ::testing::PrintToString(boxes.texts());
      // (Of its own tables, the event log is left out: the undo of a task its damage stopped
      // puts its own line in the log.)
      std::vector<std::string> tables = valueTables;
      if (ownTables) {
        tables.assign(task->tables.begin(), task->tables.end());
        std::erase(tables, "esemeny");
      }
      for (const std::string& table : tables)
        for (const apptest::Damage& damage : damages) {
        SCOPED_TRACE(std::string(task->name) + ", " + table + ": " + damage.what);
        putBack(start);
        const std::string file = d.data() + table + ".dbf";
        std::string damaged = platform::sys::readFile(file).value_or("");
        const std::string undamaged = damaged;
        if (damaged.size() < 32 || !damage.apply(damaged)) continue;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        unreadable = table;
        dorvanw::shell::ScopeExit readable([this] { unreadable.clear(); });
        const auto damagedState = shown(*task);
        run();
        std::string texts;
        for (const std::string& t : boxes.texts()) texts += t + "\n";
        EXPECT_EQ(texts.find("Rendellenes"), std::string::npos) << texts;
        const bool isTold = texts.find(table + ".dbf") != std::string::npos && texts.find("sérült") != std::string::npos;
        const auto after = shown(*task);
        if (isTold) {
          ++told;
          EXPECT_NE(texts.find("Teendő: "), std::string::npos) << texts;
          EXPECT_NE(texts.find("Visszatöltés"), std::string::npos) << texts;
          EXPECT_EQ(apptest::notForTheClerkIn(texts), "") << texts;
          // A field the clerk knows by a label is named by it, a value's or a header's, never
          // by its name in the file.
          EXPECT_EQ(apptest::labelledFieldNamedIn(table, texts), "") << texts;
          EXPECT_TRUE(platform::sys::readFile(file).value_or("") == damaged) << "the damaged table written";
          // What it printed before the damage stopped it is the undamaged run's: no line of
          // its printout comes from the damaged table.
          const std::set<std::string> printedWhole(whole.begin(), whole.end());
          for (const auto& l : after)
            if (l.starts_with("printed: ")) {
              EXPECT_EQ(printedWhole.count(l), 1u) << "printed from the damaged table: " << l << "\n" << texts;
            }
          const auto rows = [&](const std::vector<std::string>& lines) {
            std::vector<std::string> out;
            for (const auto& l : lines)
              if (!l.starts_with("printed: ") && !l.starts_with(table + ":")) out.push_back(l);
            return out;
          };
          // Told done by the task's own word, then the damage of a table read after its work
          // (the other bank format's items after a hand-over): the work stands whole.
          if (g_valueScanDone) {
            EXPECT_EQ(differences(rows(after), rows(whole)), "") << "told done: " << texts;
            continue;
          }
          if (texts.find("elkészült, megmaradt") == std::string::npos) {
            EXPECT_EQ(differences(rows(after), rows(damagedState)), "") << "written from the damaged table: " << texts;
            continue;
          }
          // Told that a step of the task closed before it stands: what changed is part of the
          // undamaged run's work, nothing else.
          const auto lines = [](const std::string& diff, const char* side) {
            std::multiset<std::string> out;
            std::istringstream in(diff);
            for (std::string l; std::getline(in, l);)
              if (l.starts_with(side)) out.insert(l.substr(std::string(side).size()));
            return out;
          };
          const std::string done = differences(rows(after), rows(damagedState)), meant = differences(rows(whole), rows(before));
          EXPECT_NE(done, "") << "told that a step stands: " << texts;
          for (const char* side : {"  has:    ", "  lacks:  "})
            for (const auto& l : lines(done, side))
              EXPECT_TRUE(lines(meant, side).count(l) > 0) << "not of the task's work: " << side << l << "\n" << texts;
          continue;
        }
        // Not read: the work is the undamaged run's, the damaged table's own rows aside.
        std::vector<std::string> now, meant;
        const std::string own = table + ":";
        for (const auto& l : after)
          if (l.rfind(own, 0) != 0) now.push_back(l);
        for (const auto& l : whole)
          if (l.rfind(own, 0) != 0) meant.push_back(l);
        EXPECT_EQ(differences(now, meant), "") << "the task went on from the damaged table unaware: " << texts;
        // A record appended after them holds only what the task put in it; every record that
        // held the damage is as it was, none written back, none taken away. Where only some
        // held it, the others are the task's to change.
        const std::string bytesNow = platform::sys::readFile(file).value_or("");
        if (damagesSomeRecords(undamaged, damaged))
          EXPECT_EQ(damagedRecordsLost(undamaged, damaged, bytesNow), "") << "a damaged record written, untold";
        else
          EXPECT_TRUE(untouchedBy(bytesNow, damaged) == untouchedBy(damaged, damaged)) << "the damaged table written, untold";
      }
    }
    putBack(start);
    // (A task over its own tables may change no record it did not make: the take-over appends.)
    if (ran > 0 && !ownTables) { EXPECT_GT(told, 0); }
  }

  apptest::DataDir d;
  // A table whose header the value scan damaged: its rows are not read (its bytes are asked).
  std::string unreadable;
  apptest::Boxes boxes;
  apptest::CapturedLists lists;
  Value hidden;
  // The data directory's folders before the task (a work folder is none of them).
  std::set<std::string> folders;
};

}  // namespace

// The tasks, each with the tables it writes.
const std::vector<const char*> kPaymentTables{"befizet", "szlafej", "atorzs"};
const std::vector<const char*> kInvoiceTables{"szlafej", "szlatet", "atorzs", "paramet", "inka", "otp_tet"};
const std::vector<const char*> kHandOverTables{"otp_tet", "gir_tet", "elutasit", "elutgiro", "szlafej", "esemeny"};
const std::vector<const char*> kPostingTables{"otp_vit", "befizet", "szlafej", "atorzs", "elutasit", "esemeny"};
const Task kPaymentEntry{"payment entry", paymentEntry, kPaymentTables};
const Task kPaymentChange{"payment change", paymentChange, kPaymentTables};
const Task kPaymentDeletion{"payment deletion", paymentDeletion, kPaymentTables};
const Task kStorno{"storno", storno, kInvoiceTables};
const Task kCorrectingInvoice{"correcting invoice", correctingInvoice, kInvoiceTables};
const Task kOtpHandOver{"OTP hand-over", [] { return handOver("OTP "); }, kHandOverTables};
const Task kGiroHandOver{"giro hand-over", [] { return handOver("GIRO"); }, kHandOverTables};
const Task kBankPosting{"bank posting", posting, kPostingTables, true};
const Task kOrderSave{"order save", orderSave, {"igtorzs", "inka", "storno"}};
const Task kGroupOrderSave{"group order save", groupOrderSave, {"igtorzs", "inka"}};
const Task kBankDataSave{"bank data save", bankDataSave, {"otp_cnev", "esemeny"}};
const Task kLetterTextsSave{"letter texts save", letterTextsSave, {"szov"}};
const Task kCompanySave{"company data save", companySave, {"cnev", "esemeny"}};
const Task kConstantHelpSave{"constant help save", constantHelpSave, {"fixmem"}};
const Task kYearGeneration{"year generation", yearGeneration, {"bnap"}};
const Task kGroupMove{"group move", groupMove, {"atorzs", "esemeny"}};
const Task kGroupDeletion{"group deletion", groupDeletion, {"atorzs", "esemeny"}};
const Task kOrderCleanup{"order clean-up", orderCleanup, {"igtorzs", "inka", "storno", "ment_ink", "utalvany", "esemeny", "atorzs"}};
const Task kPersonModify{"person modify", personModify, {"atorzs", "archivt", "igtorzs", "inka", "ment_ink", "befizet", "esemeny"}};
const Task kGroupAdd{"group add", groupAdd, {"atorzs", "archivt", "esemeny"}};
const Task kFeeRecount{"fee recount", feeRecount, {"inka", "igtorzs", "esemeny"}};
const Task kInvoiceIssue{"invoice issue", invoiceIssue, {"szlafej", "szlatet", "nyomvar"}};
const Task kPrintMarks{"print marks", printMarks, {"szlafej", "nyomvar", "esemeny"}};
const Task kTakeOver{"take-over", takeOver, {"otp_vit", "vnyilv", "esemeny"}};
const Task kOldDebitsReading{"older debits' reading", oldDebitsReading, {"otp_tet", "terhtet", "paramet"}};
const Task kReindexWithPack{"reindex with pack", reindexWithPack, {"atorzs", "fixmem"}, true, true};

TEST_F(ToldOutcome, EveryFaultAndKillOfAPaymentEntry) { scan(kPaymentEntry); }
TEST_F(ToldOutcome, EveryFaultAndKillOfAPaymentChange) { scan(kPaymentChange); }
TEST_F(ToldOutcome, EveryFaultAndKillOfAPaymentDeletion) { scan(kPaymentDeletion); }
TEST_F(ToldOutcome, EveryFaultAndKillOfAStorno) { scan(kStorno); }
TEST_F(ToldOutcome, EveryFaultAndKillOfACorrectingInvoice) { scan(kCorrectingInvoice); }
TEST_F(ToldOutcome, EveryFaultAndKillOfAnOtpHandOver) { scan(kOtpHandOver); }
TEST_F(ToldOutcome, EveryFaultAndKillOfAGiroHandOver) { scan(kGiroHandOver); }
TEST_F(ToldOutcome, EveryFaultAndKillOfABankPosting) { scan(kBankPosting); }
TEST_F(ToldOutcome, EveryFaultAndKillOfAnOrderSave) { scan(kOrderSave); }
TEST_F(ToldOutcome, EveryFaultAndKillOfAGroupOrderSave) { scan(kGroupOrderSave); }
TEST_F(ToldOutcome, EveryFaultAndKillOfABankDataSave) { scan(kBankDataSave); }
TEST_F(ToldOutcome, EveryFaultAndKillOfALetterTextsSave) {
  letterTextsSetUp();
  scan(kLetterTextsSave);
}
TEST_F(ToldOutcome, EveryFaultAndKillOfACompanyDataSave) {
  dorvanw::company::registerCompanyProcedures();
  scan(kCompanySave);
}
TEST_F(ToldOutcome, EveryFaultAndKillOfAConstantsHelpSave) {
  constantHelpSetUp();
  scan(kConstantHelpSave);
}
TEST_F(ToldOutcome, EveryFaultAndKillOfAYearGeneration) { scan(kYearGeneration); }

// Every other task that runs in a unit, stopped before each of its journalled steps on
// another workstation: while its process lives, every record the unit journalled is refused
// to this one; once it is dead, this one's first lock on a record it wrote undoes the unit,
// and the tables stand as before the task (the posting's closed batches apart, kept by
// design), nothing left to undo.
class HeldUnits : public ToldOutcome {
 protected:
  // oldDebits: the data of an older version, whose debits the task (or any billing task's
  // start) reads into their records first.
  void heldScan(const Task& task, bool oldDebits = false) {
    Baseline b;
    if (oldDebits) {
      b.start = d.files();
      b.before = state(task);
    } else {
      b = baseline(task);
      ASSERT_GT(b.points, 0) << "the unbroken run is told done";
    }
    putBack(b.start);
    apptest::Slice slice;
    int steps = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(task.name) + ", stopped at step " + std::to_string(n));
      const bool mine = slice.mine();
      if (mine) putBack(b.start);
      apptest::PausedTask other(n, [&] { task.run(); });
      if (!other.paused()) break;
      ++steps;
      if (!mine) continue;
      const auto written = apptest::recordsOfOpenUnits();
      // One try, as the wait's first round: a table the task holds alone is held whole.
      const auto refused = [&](const std::string& table, long recno) {
        if (!db::DBUSEAREA(true, std::nullopt, d.data() + table, "OTHER", true, false) || !db::USED()) return true;
        const bool locked = db::DBRLOCK(recno);
        db::DBCLOSEAREA();
        return !locked;
      };
      for (const auto& [table, recno] : written)
        EXPECT_TRUE(refused(table, recno)) << table << " " << recno << " held while the unit's workstation lives";
      other.kill();
      const std::pair<std::string, long> first = written.empty() ? std::pair<std::string, long>{task.tables[0], 1}
                                                                 : *written.begin();
      kerno::NYIT(Value(0), first.first, false, std::string("OTHER"));
      EXPECT_TRUE(db::DBRLOCK(first.second)) << first.first << " " << first.second;
      db::DBCLOSEALL();
      EXPECT_FALSE(dorvanw::journal::brokenUnits()) << "undone before the lock";
      if (!task.resumable) { EXPECT_EQ(differences(state(task), b.before), ""); }
      (void)dorvanw::journal::takeUndoneBeforeLocks();
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GE(steps, 3);
    putBack(b.start);
  }
};
TEST_F(HeldUnits, EveryRecordAStornoJournalledIsHeldWhileItLives) { heldScan(kStorno); }
TEST_F(HeldUnits, EveryRecordACorrectingInvoiceJournalledIsHeldWhileItLives) { heldScan(kCorrectingInvoice); }
// These write under a table's file lock, or with the table open alone, and let that hold go
// before their closing line: the hold lasts to it all the same.
TEST_F(HeldUnits, EveryRecordAnOtpHandOverJournalledIsHeldWhileItLives) { heldScan(kOtpHandOver); }
TEST_F(HeldUnits, EveryRecordAGiroHandOverJournalledIsHeldWhileItLives) { heldScan(kGiroHandOver); }
TEST_F(HeldUnits, EveryRecordABankPostingJournalledIsHeldWhileItLives) { heldScan(kBankPosting); }
TEST_F(HeldUnits, EveryRecordAnOrderSaveJournalledIsHeldWhileItLives) { heldScan(kOrderSave); }
TEST_F(HeldUnits, EveryRecordAGroupOrderSaveJournalledIsHeldWhileItLives) { heldScan(kGroupOrderSave); }
TEST_F(HeldUnits, EveryRecordTheReadingOfOlderDebitsJournalledIsHeldWhileItLives) {
  d.clear("terhtet");
  d.param({{"TERHKONV", Value(false)}});
  heldScan({"older debits' reading", [] { return dorvanw::bank::convertOldDebits(); }, {"otp_tet", "terhtet", "paramet"}}, true);
}

// The whole table a unit kept past its own unlock (the group order save's file lock) or its
// close (the hand-over's item table it had alone), met by this workstation just before the
// unit's closing line: the open or the lock waits in rounds (the wait's box), and the other
// workstation's end ends the wait, its unit undone before the lock.
TEST_F(HeldUnits, AWholeTableKeptForAUnitIsWaitedForAndHadOnceItsWorkstationEnds) {
  struct Case {
    const Task& task;
    const char* table;
  };
  // A lock of this workstation's, with nothing open elsewhere: its look at the journal sees
  // the one put back (a journal of the same first line, written anew in place, is read on from
  // where the look before stopped).
  const auto lookAtTheJournal = [](const char* table) {
    kerno::NYIT(Value(0), table, false, std::string("OTHER"));
    EXPECT_TRUE(db::DBRLOCK(1));
    db::DBCLOSEALL();
  };
  for (const Case& c : {Case{kGroupOrderSave, "igtorzs"}, Case{kOtpHandOver, "otp_tet"}}) {
    SCOPED_TRACE(c.task.name);
    const Baseline b = baseline(c.task);
    std::optional<apptest::PausedTask> other;
    for (int n = 1;; ++n) {
      other.reset();
      putBack(b.start);
      lookAtTheJournal(c.table);
      other.emplace(n, [&] { c.task.run(); });
      ASSERT_TRUE(other->paused()) << "the unit has a closing line";
      if (other->kind() == "done") break;
    }
    int rounds = 0;
    vexa2::setWaitHook([&](int) {
      ++rounds;
      other->kill();
    });
    dorvanw::shell::ScopeExit noHook([] { vexa2::setWaitHook(nullptr); });
    kerno::NYIT(Value(0), c.table, false, std::string("OTHER"));
    db::DBGOTO(1);
    EXPECT_TRUE(kerno::REC_LOCK());
    db::DBCLOSEALL();
    EXPECT_GT(rounds, 0) << "waited for the other workstation";
    EXPECT_FALSE(dorvanw::journal::brokenUnits()) << "undone before the lock";
    EXPECT_EQ(differences(state(c.task), b.before), "");
    (void)dorvanw::journal::takeUndoneBeforeLocks();
    other.reset();
    putBack(b.start);
  }
}

// The data folder's name given to a link after the start (another member of the share's
// group renames the folder away and points its name at a copy of the tables in the clerk's
// own folder), at any name a task resolves below the folder the start holds, or below the
// backup or exchange folder the task holds: every task goes on beneath the folders held,
// and nothing behind the link is opened, listed, read, written, made or removed.
TEST_F(ToldOutcome, EveryTaskWorksBeneathTheFoldersHeldWhenTheirNamesLeadElsewhere) {
  dorvanw::company::registerCompanyProcedures();
  dorvanw::calendar::registerCalendarProcedures();
  d.constantRow(60, "Rendszerállandó", "S0002", "C", 5, 0, ".T.", "Régi súgó szöveg, ami hosszabb a kelleténél, de nem nagyon.");
  d.backupSettings();
  platform::setPub("pub_alaput", Value(d.base()));
  const std::string ment = d.ment(), atado = d.base() + "ATADO/";
  std::filesystem::create_directories(ment);
  std::filesystem::create_directories(atado);
  dorvanw::bank::convertOldDebits();
  db::DBCLOSEALL();
  const auto start = d.files();
  // The clerk's own copy of the kitchen's tables: a task that went by the name would find
  // every table it wants there.
  const std::string victim = d.base() + "anna/adat/";
  std::filesystem::create_directories(victim);
  for (const auto& [name, bytes] : start) std::ofstream(victim + name, std::ios::binary) << bytes;
  const testswap::OwnFolder own(d.base() + "anna/sajat/");
  // Held as the start holds them.
  platform::sys::releaseHeldForTheRun();
  ASSERT_EQ(platform::sys::holdForTheRun(d.data()), 0);
  ASSERT_EQ(platform::sys::holdForTheRun(ment), 0);
  dorvanw::shell::ScopeExit released([] { platform::sys::releaseHeldForTheRun(); });
  int backups = 0;
  const auto backup = [&backups, ment] {
    return dorvanw::upkeep::mentesKeszit(ment, "DorvanW_2024010" + std::to_string(backups++ % 10)).ok;
  };
  // The restore of an archive of the tables as they stand, and the take-over of GULARD's
  // tables (copies of the kitchen's own), each a replacement of files as one unit.
  const auto made = dorvanw::upkeep::mentesKeszit(ment, "DorvanW_20231231");
  ASSERT_TRUE(made.ok) << made.error;
  const auto restore = [archive = made.archive] {
    return dorvanw::upkeep::visszatolt(archive).eredmeny == dorvanw::upkeep::Toltes::Kesz;
  };
  const std::string atvevo = d.base() + "ATVEVO/";
  std::filesystem::create_directories(atvevo);
  for (const char* t : {"menu", "igenylo", "telep"})
    std::filesystem::copy_file(d.data() + t + ".dbf", atvevo + t + ".dbf", std::filesystem::copy_options::overwrite_existing);
  const auto takeOver = [atvevo] { return dorvanw::upkeep::gulardAtvetel(atvevo).empty(); };
  const auto toGulard = [] {
    kerno::NYIT(Value(0), "igtorzs", false, std::string("igtorzs"), true);
    const bool made = !dorvanw::upkeep::igenyAtadas(platform::Date::fromYmd(2024, 1, 1)).empty();
    db::DBCLOSEALL();
    return made;
  };
  const struct {
    const char* name;
    std::function<bool()> run;
    std::string folder;  // the held folder whose name is swapped
  } tasks[] = {
      {kPaymentEntry.name, kPaymentEntry.run, d.data()},
      {kPaymentDeletion.name, kPaymentDeletion.run, d.data()},
      {kStorno.name, kStorno.run, d.data()},
      {kCorrectingInvoice.name, kCorrectingInvoice.run, d.data()},
      {kOtpHandOver.name, kOtpHandOver.run, d.data()},
      {kBankPosting.name, kBankPosting.run, d.data()},
      {kOrderSave.name, kOrderSave.run, d.data()},
      {kGroupOrderSave.name, kGroupOrderSave.run, d.data()},
      {kCompanySave.name, kCompanySave.run, d.data()},
      {kConstantHelpSave.name, kConstantHelpSave.run, d.data()},
      {kReindexWithPack.name, kReindexWithPack.run, d.data()},
      {"the working period", [] { return dorvanw::DATIR(today().plusDays(-3), today().plusDays(3)); }, d.data()},
      {"the program's end",
       [] {
         const bool logged = dorvanw::shell::EESEMIR(std::string("A"), std::string("KILÉPÉS"));
         db::DBCLOSEALL();
         return logged;
       },
       d.data()},
      {"the backup", backup, d.data()},
      {"the backup, its folder swapped", backup, ment},
      {"the hand-over to GULARD", toGulard, d.data()},
      {"the hand-over to GULARD, its folder swapped", toGulard, atado},
      {"the restore", restore, d.data()},
      {"the take-over from GULARD", takeOver, d.data()},
  };
  apptest::Slice slice;
  for (const auto& t : tasks) {
    SCOPED_TRACE(t.name);
    const std::string target = t.folder == d.data() ? victim : own.path();
    // No look at a file's status by its whole name below the held folder either, which the
    // watch of the folder the name leads to cannot see.
    std::string lookedByName;
    const auto run = [&] {
      g_toldDone = false;
      apptest::ByNameLooks looks(t.folder);
      try {
        (void)t.run();
      } catch (const std::exception&) {
      }
      db::DBCLOSEALL();
      if (lookedByName.empty()) lookedByName = looks.seen();
    };
    testswap::heldNameAtEveryPoint(t.folder, target, [&] { putBack(start); }, run, [&] { return slice.mine(); }, 8);
    EXPECT_EQ(lookedByName, "");
    EXPECT_EQ(own.missing(), "");
    EXPECT_EQ(own.added(), "");
  }
}

TEST_F(ToldOutcome, APowerCutAtAnySyncOfAPaymentEntry) { powerCutScan(kPaymentEntry); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAPaymentDeletion) { powerCutScan(kPaymentDeletion); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAStorno) { powerCutScan(kStorno); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfACorrectingInvoice) { powerCutScan(kCorrectingInvoice); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAnOtpHandOver) { powerCutScan(kOtpHandOver); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAGiroHandOver) { powerCutScan(kGiroHandOver); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfABankPosting) { powerCutScan(kBankPosting); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAnOrderSave) { powerCutScan(kOrderSave); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAGroupOrderSave) { powerCutScan(kGroupOrderSave); }
// The order saves make their tables' in-flight marks new: a cut that takes back their names
// and leaves the indexes written leaves the marks that tell the start to rebuild them.
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAnOrderSaveWithItsIndexesWrittenBack) { powerCutScan(kOrderSave, true); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAGroupOrderSaveWithItsIndexesWrittenBack) {
  powerCutScan(kGroupOrderSave, true);
}
TEST_F(ToldOutcome, APowerCutAtAnySyncOfABankDataSave) { powerCutScan(kBankDataSave); }
TEST_F(ToldOutcome, APowerCutAtAnySyncOfACompanyDataSave) {
  dorvanw::company::registerCompanyProcedures();
  powerCutScan(kCompanySave);
}
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAConstantsHelpSave) {
  constantHelpSetUp();
  powerCutScan(kConstantHelpSave);
}
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAYearGeneration) { powerCutScan(kYearGeneration); }

// The writes of many records outside the billing tasks: a group's move and deletion, and the
// clean-up of old orders over six tables (something of each before today).
class ManyRecords : public ToldOutcome {
 protected:
  void SetUp() override {
    ToldOutcome::SetUp();
    const platform::Date old = today().plusDays(-40);
    d.voucher("00003", platform::LEFT(platform::DTOS(old), 6), 100);
    d.voucher("00003", platform::LEFT(platform::DTOS(today()), 6), 200);
    d.add("storno", {{{"IG_KOD", Value("00003")}, {"DATUM", Value(old)}, {"MENU_K", Value("0001")}}});
    d.add("ment_ink", {{{"IG_KOD", Value("00003")}, {"DATUM", Value(old)}}});
    d.add("esemeny", {{{"EDATUM", Value(old)}, {"ESZOV", Value("régi")}}, {{"EDATUM", Value(today())}, {"ESZOV", Value("új")}}});
  }
  // Fee type 3 at half the price, and a payment of Tóth Ede's that carries his name.
  void personModifySetUp() {
    d.feeType("3", "Kedvezményes");
    d.rate("0001", "3", 250, apptest::ymd(2000, 1, 1));
    d.add("befizet", {{{"BPART", Value("00003")}, {"BEPER", Value(thisYear())}, {"BDATUM", Value(today().plusDays(-5))},
                       {"BOSSZ", Value(500)}, {"BTIPUS", Value("3")}, {"NEV", Value("Tóth Ede")}}});
  }
  // Lunch dearer from today, and two more open days ordered after it.
  void feeRecountSetUp() {
    d.rate("0001", "1", 600, today());
    for (const auto& [code, days] : std::vector<std::pair<const char*, int>>{{"00001", 7}, {"00002", 8}}) {
      d.dayRecord(code, today().plusDays(days), {"0001"}, {500});
      d.add("inka", {{{"IG_KOD", Value(code)}, {"DATUM", Value(today().plusDays(days))}, {"MENU_K", Value("0001")},
                      {"TADAG", Value(500)}, {"TMOD", Value("1")}}});
    }
  }
};
TEST_F(ManyRecords, EveryFaultAndKillOfAGroupMove) { scan(kGroupMove); }
TEST_F(ManyRecords, EveryFaultAndKillOfAGroupDeletion) { scan(kGroupDeletion); }
TEST_F(ManyRecords, EveryFaultAndKillOfAnOrderCleanup) { scan(kOrderCleanup); }
TEST_F(ManyRecords, APowerCutAtAnySyncOfAGroupMove) { powerCutScan(kGroupMove); }
TEST_F(ManyRecords, APowerCutAtAnySyncOfAGroupDeletion) { powerCutScan(kGroupDeletion); }
TEST_F(ManyRecords, APowerCutAtAnySyncOfAnOrderCleanup) { powerCutScan(kOrderCleanup); }
// The person form's modify and group add, and the recount of the open lines' fees.
TEST_F(ManyRecords, EveryFaultAndKillOfAPersonModify) {
  personModifySetUp();
  scan(kPersonModify);
}
TEST_F(ManyRecords, APowerCutAtAnySyncOfAPersonModify) {
  personModifySetUp();
  powerCutScan(kPersonModify);
}
TEST_F(ManyRecords, EveryFaultAndKillOfAGroupAdd) { scan(kGroupAdd); }
TEST_F(ManyRecords, APowerCutAtAnySyncOfAGroupAdd) { powerCutScan(kGroupAdd); }
TEST_F(ManyRecords, EveryFaultAndKillOfAFeeRecount) {
  feeRecountSetUp();
  scan(kFeeRecount);
}
TEST_F(ManyRecords, APowerCutAtAnySyncOfAFeeRecount) {
  feeRecountSetUp();
  powerCutScan(kFeeRecount);
}

// The other tasks that write more than one record, or a record and its event line: the
// person form's single add and deletion, a calendar year's months saved, a menu with its
// overhead row, a VAT rate moved in the order, an article changed, the own password changed.
bool personAdd() {
  return personFormSaved(dorvanw::persons::ModeAdd, "00004", [](dorvanw::persons::DOLGJAV& f) {
    f.nev->SetData(Value("Új Ember"));
    f.ikod->SetData(Value("001"));
    f.fkod->SetData(Value("1"));
    f.tkod->SetData(Value("1"));
    f.skod->SetData(Value("S0001"));
    f.erv_tol->SetData(Value(today()));
  });
}
bool personDeletion() {
  return personFormSaved(dorvanw::persons::ModeDelete, "00001", [](dorvanw::persons::DOLGJAV&) {});
}
// Two days of March and May 2030 marked holidays, saved on leaving (the question answered yes).
bool calendarSave() {
  using dorvanw::calendar::UNAPTAR;
  kerno::NYIT(Value(0), "bnap");
  auto form = std::make_shared<UNAPTAR>();
  form->create();
  form->spin->SetData(Value(2030));
  form->ujev();
  form->javit(3, 4);
  form->javit(5, 6);
  g_boxes->answer(1);
  form->kilep();
  const bool ended = form->Status() != 1;
  if (!ended) form->destroy();
  db::DBCLOSEALL();
  return ended;
}
// Lunch renamed and its overhead changed.
bool menuSave() {
  using dorvanw::calendar::MENUKARB;
  dorvanw::NYIT_EXTRA(Value(0), "menu");
  dorvanw::calendar::syncOverheadRows();
  db::DBGOTOP();
  auto form = std::make_shared<MENUKARB>();
  form->create();
  db::DBSELECTAREA("MENU");
  db::DBGOTOP();
  form->mod(false);
  form->megn->SetData(Value("Ebéd új"));
  form->rezsiszaz->SetData(Value(15.5));
  form->ok(true);
  const bool saved = !form->fut;
  form->destroy();
  db::DBCLOSEALL();
  return saved;
}
// The second VAT rate moved up in the order.
bool vatRateMove() {
  using dorvanw::company::AFAKEP;
  kerno::NYIT(Value(0), "afa");
  db::DBSETORDER(2);
  db::DBGOTOP();
  auto form = std::make_shared<AFAKEP>(platform::gui::AppDesktop(), nullptr);
  form->create();
  db::DBSELECTAREA("AFA");
  db::DBSETORDER(2);
  db::DBGOTOP();
  db::DBSKIP(1);
  form->mozog("F");
  form->destroy();
  db::DBCLOSEALL();
  return true;
}
// The first article's name changed.
bool articleChange() {
  using dorvanw::groups::CIKKKEP;
  kerno::NYIT(Value(0), "afa");
  kerno::NYIT(Value(0), "cikk");
  db::DBGOTOP();
  auto form = std::make_shared<CIKKKEP>(platform::gui::AppDesktop(), nullptr);
  form->create();
  form->statir();
  form->cikkkarb(dorvanw::groups::ArticleChange);
  form->g_ciszov1->SetData(Value("Ebéd, új néven"));
  form->rendben(true);
  form->destroy();
  db::DBCLOSEALL();
  return true;
}
// Kata's password changed.
bool passwordChange() {
  using dorvanw::options::PSWMOD;
  kerno::NYIT(Value(0), "user");
  auto form = std::make_shared<PSWMOD>(platform::gui::AppDesktop(), nullptr);
  form->create();
  form->get_rj->SetData(Value("REGI1"));
  form->get_uj->SetData(Value("UJJELSZO"));
  form->get_uj2->SetData(Value("UJJELSZO"));
  form->rendben();
  const bool ended = form->Status() != 1;
  if (!ended) form->destroy();
  db::DBCLOSEALL();
  return ended;
}
// Tóth Ede's calendar saved as orderSave saves it, through the form's save with its event line;
// voucher: the month's voucher amount given with it, the voucher open to change as in a month
// no charging run has reached yet.
bool orderFormSaved(std::optional<double> voucher) {
  using namespace dorvanw::orders;
  OrderTask t;
  if (!readTothEdesDays(t)) return false;
  if (voucher) t.utal_zart = false;
  auto form = std::make_shared<IGENYKARB>(t, platform::gui::AppDesktop());
  form->create();
  markTothEdesDays(t);
  if (voucher) form->utalvany->SetData(Value(*voucher));
  const bool saved = form->vege() && form->Status() != 1;
  if (form->Status() == 1) form->destroy();
  db::DBCLOSEALL();
  return saved;
}
// The same group order saved through its form, with its list and event line.
bool groupFormSave() {
  using namespace dorvanw::orders;
  GroupTask t = weekAfterNext();
  const auto printer = setGroupListPrinter([](const GroupList&) {});
  auto form = std::make_shared<IGCSMEG>(t, platform::gui::AppDesktop());
  form->create();
  form->csop->SetData(Value("001"));
  form->menu->SetData(Value("0001"));
  g_boxes->answer(1);
  const bool saved = form->vege();
  setGroupListPrinter(printer);
  if (form->Status() == 1) form->destroy();
  db::DBCLOSEALL();
  return saved;
}
const Task kGroupFormSave{"group form save", groupFormSave, {"igtorzs", "inka", "esemeny"}};
// Two portions of the group's first menu a day spread over its members through the count form.
bool groupSpreadSave() {
  using namespace dorvanw::orders;
  GroupTask t = weekAfterNext();
  auto form = std::make_shared<IGCSUJ1>(t, platform::gui::AppDesktop());
  form->create();
  form->csop->SetData(Value("001"));
  form->grid = [](std::vector<CountRow>& rows) {
    for (CountRow& r : rows)
      for (std::string& c : r.cells) c = &r == &rows.front() ? "  2" : ".";
    return !rows.empty();
  };
  g_boxes->answer(1);
  const bool saved = form->vege();
  if (form->Status() == 1) form->destroy();
  db::DBCLOSEALL();
  return saved;
}
const Task kGroupSpreadSave{"group spread save", groupSpreadSave, {"igtorzs", "inka", "esemeny"}};
bool orderFormSave() { return orderFormSaved(std::nullopt); }
const Task kOrderFormSave{"order form save", orderFormSave, {"igtorzs", "inka", "storno", "esemeny"}};
const Task kPersonAdd{"person add", personAdd, {"atorzs", "archivt", "esemeny"}};
const Task kPersonDeletion{"person deletion", personDeletion, {"atorzs", "esemeny"}};
const Task kCalendarSave{"calendar save", calendarSave, {"bnap", "esemeny"}};
const Task kMenuSave{"menu save", menuSave, {"menu", "rezsimen"}};
const Task kVatRateMove{"VAT rate move", vatRateMove, {"afa"}};
const Task kArticleChange{"article change", articleChange, {"cikk", "esemeny"}};
const Task kPasswordChange{"password change", passwordChange, {"user", "esemeny"}};
class ManyMore : public ManyRecords {
 protected:
  void SetUp() override {
    ManyRecords::SetUp();
    kerno::NYIT(Value(0), "bnap");
    dorvanw::calendar::evgen("2030");
    db::DBCLOSEALL();
    platform::setPub("pub_rezsi", Value(true));
    d.add("rezsimen", {{{"MENUK", Value("0001")}, {"REZSISZAZ", Value(10.0)}}});
    // Every menu with its overhead row before the save, as the menu task brings them.
    dorvanw::NYIT_EXTRA(Value(0), "menu");
    dorvanw::calendar::syncOverheadRows();
    db::DBCLOSEALL();
    d.vatRate("A", 2, "5%", "5 %", 5);
    platform::setPub("pub_userid", Value("0007"));
    d.multiUserTable({{{"USERID", Value("0007")}, {"USERNEV", Value("KATA")},
                       {"USERPSW", Value(dorvanw::options::userPasswordForm("REGI1"))}}});
  }
  void TearDown() override {
    platform::setPub("pub_rezsi", Value());
    ManyRecords::TearDown();
  }
};
TEST_F(ManyMore, EveryFaultAndKillOfAGroupFormSave) { scan(kGroupFormSave); }
TEST_F(ManyMore, APowerCutAtAnySyncOfAGroupFormSave) { powerCutScan(kGroupFormSave); }
TEST_F(ManyMore, EveryFaultAndKillOfAGroupSpreadSave) { scan(kGroupSpreadSave); }
TEST_F(ManyMore, APowerCutAtAnySyncOfAGroupSpreadSave) { powerCutScan(kGroupSpreadSave); }
TEST_F(ManyMore, EveryFaultAndKillOfAnOrderFormSave) { scan(kOrderFormSave); }
TEST_F(ManyMore, APowerCutAtAnySyncOfAnOrderFormSave) { powerCutScan(kOrderFormSave); }
TEST_F(ManyMore, EveryFaultAndKillOfAPersonAdd) { scan(kPersonAdd); }
TEST_F(ManyMore, APowerCutAtAnySyncOfAPersonAdd) { powerCutScan(kPersonAdd); }
TEST_F(ManyMore, EveryFaultAndKillOfAPersonDeletion) { scan(kPersonDeletion); }
TEST_F(ManyMore, APowerCutAtAnySyncOfAPersonDeletion) { powerCutScan(kPersonDeletion); }
TEST_F(ManyMore, EveryFaultAndKillOfACalendarSave) { scan(kCalendarSave); }
TEST_F(ManyMore, APowerCutAtAnySyncOfACalendarSave) { powerCutScan(kCalendarSave); }
TEST_F(ManyMore, EveryFaultAndKillOfAMenuSave) { scan(kMenuSave); }
TEST_F(ManyMore, APowerCutAtAnySyncOfAMenuSave) { powerCutScan(kMenuSave); }
TEST_F(ManyMore, EveryFaultAndKillOfAVatRateMove) { scan(kVatRateMove); }
TEST_F(ManyMore, APowerCutAtAnySyncOfAVatRateMove) { powerCutScan(kVatRateMove); }
TEST_F(ManyMore, EveryFaultAndKillOfAnArticleChange) { scan(kArticleChange); }
TEST_F(ManyMore, APowerCutAtAnySyncOfAnArticleChange) { powerCutScan(kArticleChange); }
TEST_F(ManyMore, EveryFaultAndKillOfAPasswordChange) { scan(kPasswordChange); }
TEST_F(ManyMore, APowerCutAtAnySyncOfAPasswordChange) { powerCutScan(kPasswordChange); }

// The tasks that redid themselves whole after a break, each one unit now: the persons'
// balances recounted, the fee rates' clean-up at the rate task's open, the menus per group's
// clean-up at its open; and the order form's save with the month's voucher amount.
bool balanceRecount() {
  g_boxes->answer(1);
  dorvanw::PEGYJAV();
  db::DBCLOSEALL();
  return true;
}
bool rateCleanup() {
  dorvanw::NYIT_EXTRA(Value(0), "MENU", std::nullopt, std::nullopt, true);
  dorvanw::RateWork work;
  if (dorvanw::openRateWorkTable().empty()) return false;
  kerno::NYIT(Value(0), "terites", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "teritft", true);
  dorvanw::groups::cleanRates(work);
  db::DBCLOSEALL();
  return true;
}
bool menuAssignmentCleanup() {
  dorvanw::NYIT_EXTRA(Value(0), "igenylo");
  dorvanw::NYIT_EXTRA(Value(0), "MENU");
  kerno::NYIT(Value(0), "igmenu", true);
  dorvanw::groups::deleteOrphans();
  dorvanw::groups::packAssignments();
  db::DBCLOSEALL();
  return true;
}
// Tóth Ede's calendar saved through the form with 300 Ft of the month paid by voucher.
bool orderFormVoucherSave() { return orderFormSaved(300); }
const Task kBalanceRecount{"balance recount", balanceRecount, {"atorzs", "esemeny"}};
const Task kRateCleanup{"rate clean-up", rateCleanup, {"teritft"}, false, false, true};
const Task kMenuAssignmentCleanup{"menus per group clean-up", menuAssignmentCleanup, {"igmenu"}, false, false, true};
const Task kOrderFormVoucherSave{"order form save with a voucher", orderFormVoucherSave,
                                 {"igtorzs", "inka", "storno", "utalvany", "esemeny"}};
class RedoneWhole : public ManyMore {
 protected:
  void SetUp() override {
    ManyMore::SetUp();
    // Two persons' totals drifted from their invoices and payments.
    for (const char* code : {"00001", "00002"}) {
      kerno::NYIT(Value(0), "atorzs");
      db::DBSETORDER(3);
      ASSERT_TRUE(db::DBSEEK(Value(code)));
      kerno::REC_LOCK();
      db::fieldPutByName("PASZKI", Value(9999));
      db::fieldPutByName("PADBBE", Value(7));
      db::DBCOMMIT();
      db::DBCLOSEALL();
    }
    // The rates of two menus gone, and the assignments of a menu and a group gone.
    d.rate("0008", "1", 300, apptest::ymd(2020, 1, 1));
    d.rate("0009", "1", 400, apptest::ymd(2021, 1, 1));
    d.add("igmenu", {{{"IKOD", Value("001")}, {"MENUKOD", Value("0001")}},
                     {{"IKOD", Value("001")}, {"MENUKOD", Value("0009")}},
                     {{"IKOD", Value("009")}, {"MENUKOD", Value("0001")}}});
  }
};
TEST_F(RedoneWhole, EveryFaultAndKillOfABalanceRecount) { scan(kBalanceRecount); }
TEST_F(RedoneWhole, APowerCutAtAnySyncOfABalanceRecount) { powerCutScan(kBalanceRecount); }
TEST_F(RedoneWhole, EveryFaultAndKillOfARateCleanup) { scan(kRateCleanup); }
TEST_F(RedoneWhole, APowerCutAtAnySyncOfARateCleanup) { powerCutScan(kRateCleanup); }
TEST_F(RedoneWhole, EveryFaultAndKillOfAMenusPerGroupCleanup) { scan(kMenuAssignmentCleanup); }
TEST_F(RedoneWhole, APowerCutAtAnySyncOfAMenusPerGroupCleanup) { powerCutScan(kMenuAssignmentCleanup); }
TEST_F(RedoneWhole, EveryFaultAndKillOfAnOrderFormSaveWithAVoucher) { scan(kOrderFormVoucherSave); }
TEST_F(RedoneWhole, APowerCutAtAnySyncOfAnOrderFormSaveWithAVoucher) { powerCutScan(kOrderFormVoucherSave); }

// A payment task killed half way, then another workstation changing what it changed before
// the undo: the person's totals and the invoice's paid amount agree with the payments after
// it. A sum the other brought back to its value before the dead unit's change (the deletion
// moved the totals and died before the payment's record; another payment of the same
// amount came in) is taken back all the same; a payment the other changed after the dead
// unit's change stays, and so do the totals that change moved, told with the record.
TEST_F(ToldOutcome, ADeadPaymentsTotalsAgreeWithThePaymentsWhateverAnotherWorkstationChangedSince) {
  dorvanw::bank::convertOldDebits();
  db::DBCLOSEALL();
  const auto start = d.files();
  struct Case {
    const char* what;
    bool (*dead)();
    const char* killAt;  // the step it is killed before: after the task's sums, or at its end
    void (*other)();
    double paid;           // what the payments of Kiss Anna add up to then
    double count;          // and how many of them
    const char* told;      // what the undo says
    const char* toldAtHer;  // and what the clerk who started the unit reads at her next start
  };
  const Case cases[] = {
      {"an entry of 300 killed at its end, the payment it appended changed to 1,200 since",
       [] { return kissAnnaPays(300); }, "done",
       [] {
         kerno::NYIT(Value(0), "befizet");
         const dorvanw::payments::Previous now{db::LASTREC(), 101, thisYear(), 300};
         db::DBCLOSEALL();
         ASSERT_TRUE(kissAnnaPays(1200, now));
       },
       1400, 2, "a(z) BEFIZET tábla 2. rekordja (befizetés 1 200 Ft) a megszakadás után egy másik munkahelyen megváltozott",
       "egy másik munkahely nem vonta vissza:\r\rBefizetések rögzítése, indította: "},
      {"a deletion killed before the payment's record, another payment of the amount since", paymentDeletion,
       "before", [] { ASSERT_TRUE(kissAnnaPays(200)); }, 400, 2, "visszavontam", "egy másik munkahely visszavonta:\r"},
      {"an entry of 300 on an unpaid invoice killed at its end, another payment of 100 on it since", paymentEntry,
       "done",
       [] {
         for (const char* t : {"befizet", "szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
         dorvanw::payments::Payment p{102, thisYear(), "00002", "S0002", "Nagy Béla", today(), 100};
         p.recheck = true;
         ASSERT_NE(dorvanw::payments::postPayment(p), 0);
         db::DBCLOSEALL();
       },
       200, 1, "visszavontam", "egy másik munkahely visszavonta:\r"},
      {"a change to 500 killed at its end, the payment changed to 400 since", paymentChange, "done",
       [] {
         const auto seen = recorded();
         db::DBCLOSEALL();
         ASSERT_TRUE(kissAnnaPays(400, dorvanw::payments::Previous{seen.record, 101, thisYear(), 500}));
       },
       400, 1, "a(z) BEFIZET tábla 1. rekordja (befizetés 400 Ft) a megszakadás után egy másik munkahelyen megváltozott",
       "egy másik munkahely nem vonta vissza:\r\rBefizetések rögzítése, indította: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putBack(start);
    static const char* killAt;
    killAt = c.killAt;
    static bool (*dead)();
    dead = c.dead;
    const pid_t child = ::fork();
    if (child == 0) {
      int sums = 0;
      dorvanw::journal::JournalUnit::onWrite() = [&] {
        const std::string& kind = dorvanw::journal::JournalUnit::writeKind();
        sums += kind == "sum";
        if (kind == killAt && (kind == "done" || sums >= 3)) ::_exit(kKilled);
      };
      dead();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kKilled);
    {
      // One of an earlier version, which does not undo the dead unit before it writes (this
      // version's does: deadunits_test): what the undo then finds is what it is asked.
      const apptest::EarlierVersion earlier;
      c.other();
    }
    boxes.shown().clear();
    // The undo at the start of another workstation.
    const auto here = std::filesystem::current_path();
    std::filesystem::create_directories(d.base() + "ws2");
    std::filesystem::current_path(d.base() + "ws2");
    dorvanw::journal::recoverAtStart();
    db::DBCLOSEALL();
    std::filesystem::current_path(here);
    std::string said;
    for (const std::string& t : boxes.texts()) said += t + "\n";
    EXPECT_NE(said.find(c.told), std::string::npos) << said;
    EXPECT_EQ(apptest::notForTheClerkIn(said), "") << said;
    const std::string atHer = dorvanw::journal::undoneElsewhereText();
    EXPECT_NE(atHer.find(c.toldAtHer), std::string::npos) << atHer;
    EXPECT_NE(atHer.find(c.told == std::string("visszavontam") ? "kérem ismételje meg!" : "ne ismételje meg!"),
              std::string::npos) << atHer;
    EXPECT_EQ(apptest::notForTheClerkIn(atHer), "") << atHer;
    double paid = 0, count = 0, onInvoice = 0;
    for (const Row& r : d.rows("befizet"))
      if (platform::TRIM(r.at("BPART").textOr()) == "00001") {
        paid += r.at("BOSSZ").numOr(0);
        ++count;
        if (r.at("BSZLASZ").numOr(0) == 101) onInvoice += r.at("BOSSZ").numOr(0);
      }
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(count, c.count);
    for (const Row& r : d.rows("atorzs"))
      if (platform::TRIM(r.at("KOD").textOr()) == "00001") {
        EXPECT_EQ(r.at("PASZBE").numOr(-1), paid) << "the person's paid total agrees with the payments";
        EXPECT_EQ(r.at("PADBBE").numOr(-1), count) << "and the count of them";
      }
    std::map<double, double> paidOn;
    for (const Row& r : d.rows("befizet")) paidOn[r.at("BSZLASZ").numOr(0)] += r.at("BOSSZ").numOr(0);
    for (const Row& r : d.rows("szlafej")) {
      const double number = r.at("ESZLASZ").numOr(0), amount = r.at("EFOSSZ").numOr(-1);
      if (number == 101) { EXPECT_EQ(amount, onInvoice) << "the invoice's paid amount"; }
      EXPECT_EQ(amount, paidOn[number]) << number << ". invoice's paid amount";
      // Its status and last-payment date follow the amount that stands, whoever's payment it is.
      const bool paidStatus = r.at("EJEL").numOr(0) == dorvanw::invoices::status::Paid;
      EXPECT_EQ(paidStatus, amount != 0) << number << ". invoice's status";
      // (The data's invoice 101 was paid with no date.)
      if (number != 101) {
        EXPECT_EQ(r.at("EUTDAT").date().isEmpty(), amount == 0) << number << ". invoice's last-payment date";
      }
    }
  }
  putBack(start);
}

TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledPaymentEntry) { otherChangeScan(kPaymentEntry); }
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledPaymentChange) { otherChangeScan(kPaymentChange); }
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledPaymentDeletion) {
  otherChangeScan(kPaymentDeletion);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledStorno) { otherChangeScan(kStorno); }
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledCorrectingInvoice) {
  otherChangeScan(kCorrectingInvoice);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledOtpHandOver) { otherChangeScan(kOtpHandOver); }
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledGiroHandOver) { otherChangeScan(kGiroHandOver); }
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledBankPosting) { otherChangeScan(kBankPosting); }
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledOrderSave) { otherChangeScan(kOrderSave); }
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledGroupOrderSave) {
  otherChangeScan(kGroupOrderSave);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledBankDataSave) { otherChangeScan(kBankDataSave); }
// Tables with memos: their old values go back only where the record still holds what the save
// wrote.
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledLetterTextsSave) {
  letterTextsSetUp();
  otherChangeScan(kLetterTextsSave);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeTheUndoOfAKilledConstantsHelpSave) {
  constantHelpSetUp();
  otherChangeScan(kConstantHelpSave);
}
// The same, with the undo broken off twice before the start that is asked.
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledPaymentEntry) {
  otherChangeScan(kPaymentEntry, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledPaymentChange) {
  otherChangeScan(kPaymentChange, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledPaymentDeletion) {
  otherChangeScan(kPaymentDeletion, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledStorno) {
  otherChangeScan(kStorno, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledCorrectingInvoice) {
  otherChangeScan(kCorrectingInvoice, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledOtpHandOver) {
  otherChangeScan(kOtpHandOver, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledGiroHandOver) {
  otherChangeScan(kGiroHandOver, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledBankPosting) {
  otherChangeScan(kBankPosting, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledOrderSave) {
  otherChangeScan(kOrderSave, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledGroupOrderSave) {
  otherChangeScan(kGroupOrderSave, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsChangeBeforeAnUndoBrokenOffTwiceOfAKilledBankDataSave) {
  otherChangeScan(kBankDataSave, true);
}
// A unit's end left unsure (its closing line's sync failed, and the journal refused its
// withdrawal too) is told with the failure it belongs to, the journal's: a failure of another
// file told after it (a list's table that cannot be read) says nothing of it, and once the
// task is over (the menu back), neither does a later failure of the journal.
TEST_F(ToldOutcome, AnUnsureEndIsToldOfItsOwnFailureAloneAndEndsWithItsTask) {
  const Baseline b = baseline(kPaymentEntry);
  ASSERT_FALSE(b.journalSyncs.empty());
  const auto told = [&](const std::string& file) {
    return kerno::failureForUser(kerno::fileFailure("Lista készítése", file, platform::osCodeFromErrno(EIO), {}, {}));
  };
  const std::string journal = d.data() + "terheles.jnl";
  bool unsure = false;
  std::string handler;
  for (auto n = b.journalSyncs.rbegin(); n != b.journalSyncs.rend() && !unsure; ++n) {
    putBack(b.start);
    {
      WriteFault fault(WriteFault::Plan{*n, EIO, true, std::nullopt, "terheles.jnl"}, d.data());
      boxes.shown().clear();
      g_toldDone = false;
      handler.clear();
      try {
        kPaymentEntry.run();
      } catch (const platform::RuntimeError& e) {
        // What the error handler tells of a failure that ends the task.
        handler = kerno::failureForUser(e.error());
      }
      db::DBCLOSEALL();
    }
    unsure = dorvanw::journal::closingUnsure();
  }
  ASSERT_TRUE(unsure) << "some journal sync leaves the end unsure";
  bool toldOwn = toldUnsure(handler);
  std::string all = handler;
  for (const std::string& t : boxes.texts()) {
    toldOwn = toldOwn || toldUnsure(t);
    all += "\n" + t;
  }
  EXPECT_TRUE(toldOwn) << "the task's own failure is told unsure\n" << all;
  EXPECT_TRUE(toldUnsure(told(journal))) << told(journal);
  EXPECT_FALSE(toldUnsure(told(d.data() + "szlafej.dbf"))) << told(d.data() + "szlafej.dbf");
  dorvanw::shell::MENUIR();
  EXPECT_FALSE(toldUnsure(told(journal))) << "the task is over\n" << told(journal);
  putBack(b.start);
}

// What the clerk is told of an undo broken off anywhere, its own start's or another
// workstation's, the tasks of one record, of many and of a file.
TEST_F(ToldOutcome, AnUndoBrokenOffAnywhereOfAKilledPaymentEntryIsToldOnce) { toldOnceScan(kPaymentEntry, 2); }
TEST_F(ToldOutcome, AnUndoBrokenOffAnywhereOfAKilledStornoIsToldOnce) { toldOnceScan(kStorno, 2); }
TEST_F(ToldOutcome, AnUndoBrokenOffAnywhereOfAKilledOtpHandOverIsToldOnce) { toldOnceScan(kOtpHandOver, 2); }
TEST_F(ToldOutcome, AnotherWorkstationsUndoBrokenOffAnywhereOfAKilledPaymentChangeIsToldOnce) {
  toldOnceScan(kPaymentChange, 2, true);
}
TEST_F(ToldOutcome, AnotherWorkstationsUndoBrokenOffAnywhereOfAKilledOrderSaveIsToldOnce) {
  toldOnceScan(kOrderSave, 2, true);
}
TEST_F(ToldOutcome, APowerCutInTheUndoOfAKilledPaymentEntry) { undoPowerCutScan(kPaymentEntry, 16); }
TEST_F(ToldOutcome, APowerCutInTheUndoOfAKilledStorno) { undoPowerCutScan(kStorno, 16); }
TEST_F(ToldOutcome, APowerCutInTheUndoOfAKilledOrderSave) { undoPowerCutScan(kOrderSave, 16); }
TEST_F(ToldOutcome, APowerCutInTheUndoOfAKilledOtpHandOver) { undoPowerCutScan(kOtpHandOver, 16); }
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledPaymentChange) { undoBrokenTwiceScan(kPaymentChange, 6); }
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledPaymentDeletion) { undoBrokenTwiceScan(kPaymentDeletion, 6); }
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledBankPosting) { undoBrokenTwiceScan(kBankPosting, 6); }
// The other tasks in a unit, each its own row: the undo broken off twice at each of its syncs.
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledOtpHandOver) { undoBrokenTwiceScan(kOtpHandOver, 3); }
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledGiroHandOver) { undoBrokenTwiceScan(kGiroHandOver, 3); }
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledYearGeneration) { undoBrokenTwiceScan(kYearGeneration, 3); }
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledBankDataSave) { undoBrokenTwiceScan(kBankDataSave, 3); }
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledLetterTextsSave) {
  letterTextsSetUp();
  undoBrokenTwiceScan(kLetterTextsSave, 3);
}
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledCompanyDataSave) {
  dorvanw::company::registerCompanyProcedures();
  undoBrokenTwiceScan(kCompanySave, 3);
}
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledConstantsHelpSave) {
  constantHelpSetUp();
  undoBrokenTwiceScan(kConstantHelpSave, 3);
}
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledInvoiceIssue) {
  invoiceIssueSetUp();
  undoBrokenTwiceScan(kInvoiceIssue, 3);
}
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledPrintMarks) { undoBrokenTwiceScan(kPrintMarks, 3); }
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledTakeOver) {
  takeOverSetUp();
  undoBrokenTwiceScan(kTakeOver, 3);
}
TEST_F(ToldOutcome, AnUndoBrokenOffTwiceOfAKilledOlderDebitsReading) {
  oldDebitsSetUp();
  undoBrokenTwiceScan(kOldDebitsReading, 3, true);
}
TEST_F(ManyRecords, AnUndoBrokenOffTwiceOfAKilledPersonModify) {
  personModifySetUp();
  undoBrokenTwiceScan(kPersonModify, 3);
}
TEST_F(ManyRecords, AnUndoBrokenOffTwiceOfAKilledGroupAdd) { undoBrokenTwiceScan(kGroupAdd, 3); }
TEST_F(ManyRecords, AnUndoBrokenOffTwiceOfAKilledFeeRecount) {
  feeRecountSetUp();
  undoBrokenTwiceScan(kFeeRecount, 3);
}

TEST_F(ToldOutcome, EveryFaultAndKillOfAReindexWithPack) {
  somethingToPack();
  scan(kReindexWithPack);
}

// The pack's table and indexes go in through the replacement unit; a power cut at any of its
// syncs (a work folder's removal of a moved name among what it takes back) is finished or
// undone whole by the next start, which leaves no work folder of it.
TEST_F(ToldOutcome, APowerCutAtAnySyncOfAReindexWithPack) {
  somethingToPack();
  powerCutScan(kReindexWithPack);
}

// The company data saved and its unit closed: what the running program takes from the
// record (its settings, the main window's title) is read inside the unit, so that a read
// failing after it (the table refusing every read from the unit's end on) turns nothing
// into a failure: the form closes as saved, and the settings are the saved ones.
TEST_F(ToldOutcome, ACompanySaveIsToldDoneWhateverFailsToReadAfterItsUnitClosed) {
  dorvanw::company::registerCompanyProcedures();
  static std::optional<testfault::ReadFault> refused;
  using dorvanw::journal::JournalUnit;
  JournalUnit::onWrite() = [] {
    if (JournalUnit::writeKind() == "done" && !refused) refused.emplace("cnev.");
  };
  platform::setPub("pub_tulaj", Value("?"));
  bool told = false;
  EXPECT_NO_THROW(told = companySave());
  JournalUnit::onWrite() = nullptr;
  ASSERT_TRUE(refused.has_value()) << "the unit closed";
  refused.reset();
  EXPECT_TRUE(told) << "the form closed as saved";
  EXPECT_EQ(platform::pub<std::string>("pub_tulaj"), "Minta Konyha");
  EXPECT_EQ(platform::TRIM(d.rows("cnev").at(0).at("CEGCIM").textOr()), "Hosszú utca 123.");
}

// A hand-over whose unit has closed (the file under its name, the items handed over) is
// told done whatever fails after it: an error raised while the cover list reads its tables
// (here a setting it reads gone wrong, as a failed read raises), or the other format's item
// table found damaged, is told apart, never as the end of the program.
TEST_F(ToldOutcome, AHandOverIsToldDoneWhateverFailsAfterItsUnitClosed) {
  dorvanw::bank::convertOldDebits();
  db::DBCLOSEALL();
  const auto start = d.files();
  struct Case {
    const char* bank;
    const char* file;
    void (*afterDone)();
    const char* trouble;  // what the user reads of it
  };
  static std::string data;
  data = d.data();
  const Case cases[] = {
      {"OTP ", "U1234567.151", [] { platform::setPub("pub_graflist", Value("?")); }, "utána hiba történt"},
      {"GIRO", "Giro0515.csb", [] { platform::setPub("pub_graflist", Value("?")); }, "utána hiba történt"},
      {"OTP ", "U1234567.151", [] { std::ofstream(data + "gir_tet.dbf", std::ios::binary | std::ios::trunc) << "x"; },
       "GIR_TET.DBF fájl nem nyitható"},
  };
  static void (*afterDone)() = nullptr;
  const Value graphic = platform::pub<Value>("pub_graflist");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + ": " + c.trouble);
    afterDone = c.afterDone;
    using dorvanw::journal::JournalUnit;
    JournalUnit::onWrite() = [] {
      if (JournalUnit::writeKind() == "done") afterDone();
    };
    boxes.shown().clear();
    bool told = false;
    EXPECT_NO_THROW(told = handOver(c.bank));
    JournalUnit::onWrite() = nullptr;
    platform::setPub("pub_graflist", graphic);
    EXPECT_TRUE(told) << "the box that tells where the file is";
    const auto texts = boxes.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [&](const std::string& t) { return t.find(c.trouble) != std::string::npos; }));
    EXPECT_TRUE(std::filesystem::exists(d.data() + c.file));
    putBack(start);
  }
}

TEST_F(ToldOutcome, APowerCutAtAnySyncOfALetterTextsSave) {
  letterTextsSetUp();
  powerCutScan(kLetterTextsSave);
}

// The read-only lists by their menu rows, as text lists: each filter form run on its start
// values, then left. What they print is what the scan asks of them.
template <class Form>
std::shared_ptr<Form> shownForm(const Form* besides = nullptr) {
  auto found = platform::gui::harness::findWindows([besides](const platform::gui::Window& w) {
    return w.Status() == 1 && dynamic_cast<const Form*>(&w) != nullptr && &w != besides;
  });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<Form>(found.back());
}
template <class Form>
bool listedOnce(const char* call, std::function<void(Form&)> list,
                std::function<void(Form&)> leave = [](Form& f) { f.EndDialog(Value(false)); }, bool anew = false) {
  const Value graphic = platform::pub<Value>("pub_graflist");
  platform::setPub("pub_graflist", Value(false));
  auto steps = apptest::Steps::make(true);
  // The form listed from is held weakly: a form made again after it may take its address.
  auto first = std::make_shared<std::weak_ptr<Form>>();
  steps->addWhen([] { return shownForm<Form>() != nullptr; }, [first, list] {
    auto form = shownForm<Form>();
    *first = form;
    list(*form);
  });
  // Left on the same form, or on the one the task makes anew after its list.
  const auto next = [first, anew] { return anew ? shownForm<Form>(first->lock().get()) : shownForm<Form>(); };
  steps->addWhen([next] { return next() != nullptr; }, [next, leave] {
    if (auto form = next()) leave(*form);
  });
  // Stopped by damage, the task leaves its steps: they go with it.
  dorvanw::shell::ScopeExit done([&] {
    steps->release();
    platform::setPub("pub_graflist", graphic);
  });
  steps->start();
  platform::evalText(call);
  db::DBCLOSEALL();
  return true;
}
const Task kUnpaidList{"unpaid list", [] {
  return listedOnce<dorvanw::accounts::FO_LIS2>("liskinem()", [](dorvanw::accounts::FO_LIS2& f) { f.vege(f.hogy); });
}, {}};
const Task kIssuedList{"issued invoices list", [] {
  return listedOnce<dorvanw::accounts::FO_LIS1>("lisszla()", [](dorvanw::accounts::FO_LIS1& f) { f.vege(); });
}, {}};
const Task kAccountStatement{"current account", [] {
  return listedOnce<dorvanw::accounts::FO_LIS4>("lisfoly()", [](dorvanw::accounts::FO_LIS4& f) { f.vege(); });
}, {}};
const Task kPaymentList{"payments list", [] {
  return listedOnce<dorvanw::payments::BEFI_LIS>(
      "lisbef()", [](dorvanw::payments::BEFI_LIS& f) { f.vege(true); }, [](dorvanw::payments::BEFI_LIS& f) { f.vege(false); },
      true);
}, {}};

// The graphic lists and the letters by their menu rows: the filter form run on its start
// values (list), every preview that opens meanwhile read page by page into the printout and
// closed, then the form left (leave). anew: the task makes its form anew after each run.
// The previews are waited for only while the list runs: a run stopped by damage opens none.
// The preview window shown with its pages, not read yet; any: also one still being drawn
// (its window made, its pages not yet known), which the list shows once its task returns.
std::shared_ptr<kerno::VygPreview> unreadPreview(const std::vector<const kerno::VygPreview*>& read, bool any = false) {
  auto found = platform::gui::harness::findWindows([&read, any](const platform::gui::Window& w) {
    const auto* v = dynamic_cast<const kerno::VygPreview*>(&w);
    return v && w.Status() == 1 && (any || v->maxoldal > 0) && !v->szulo.expired() &&
           std::find(read.begin(), read.end(), v) == read.end();
  });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<kerno::VygPreview>(found.back());
}
// The next unread preview read page by page into the printout and closed.
void readPreview(std::vector<const kerno::VygPreview*>& read) {
  const auto view = unreadPreview(read);
  if (!view) return;
  read.push_back(view.get());
  const auto l = view->szulo.lock();
  std::vector<std::string> lines;
  for (int p = 1; p <= view->maxoldal; ++p)
    for (const std::string& t : apptest::drawnLines(l->wrkkeptolt(p))) lines.push_back(t);
  g_lists->lists.push_back(lines);
  platform::gui::harness::postKey(platform::gui::key::Esc);
}
// The menu row's call run with its steps, each list shown before it is printed, as the
// installation sets it.
bool runShown(apptest::Steps& steps, const char* call) {
  const Value shows = platform::pub<Value>("pub_pshow");
  platform::setPub("pub_pshow", Value(true));
  dorvanw::shell::ScopeExit done([&] {
    steps.release();
    platform::setPub("pub_pshow", shows);
  });
  steps.start();
  platform::evalText(call);
  db::DBCLOSEALL();
  return true;
}
template <class Form>
bool previewedOnce(const char* call, std::function<void(Form&)> list, std::function<void(Form&)> leave, bool anew = false,
                   int previews = 2) {
  auto steps = apptest::Steps::make(true);
  auto first = std::make_shared<std::weak_ptr<Form>>();
  auto listed = std::make_shared<bool>(false);
  auto read = std::make_shared<std::vector<const kerno::VygPreview*>>();
  steps->addWhen([] { return shownForm<Form>() != nullptr; }, [first, list, listed] {
    auto form = shownForm<Form>();
    *first = form;
    dorvanw::shell::ScopeExit over([listed] { *listed = true; });
    list(*form);
  });
  // Left on the same form, or on the one the task makes anew once its list is done.
  const auto next = [first, anew] { return anew ? shownForm<Form>(first->lock().get()) : shownForm<Form>(); };
  const auto over = [listed, next, anew] { return *listed && (!anew || next() != nullptr); };
  for (int n = 0; n < previews; ++n)
    steps->addWhen([over, read] { return unreadPreview(*read) != nullptr || (over() && !unreadPreview(*read, true)); },
                   [read] { readPreview(*read); });
  steps->addWhen([over, next] { return over() && next() != nullptr; }, [next, leave] {
    if (auto form = next()) leave(*form);
  });
  return runShown(*steps, call);
}
const Task kReminderLetters{"reminder letters", [] {
  g_boxes->answer(1);  // the letters signed by the installation's stand-in signer
  return previewedOnce<dorvanw::accounts::FO_LIS2>(
      "liskinem(.t.)", [](dorvanw::accounts::FO_LIS2& f) { f.vege(f.hogy); },
      [](dorvanw::accounts::FO_LIS2& f) { f.EndDialog(Value(false)); });
}, {}};
const Task kBalanceLetters{"balance letters", [] {
  g_boxes->answer(1);
  return previewedOnce<dorvanw::letters::EGYKLEVX>(
      "egyklev()",
      [](dorvanw::letters::EGYKLEVX& f) {
        f.startOn(today());
        f.vege();
      },
      [](dorvanw::letters::EGYKLEVX& f) { f.g_meg->Activate().eval(); });
}, {}};
const Task kPaymentsBookingList{"payments' booking list", [] {
  return previewedOnce<dorvanw::orderlists::SZUROK2>(
      "lis_afa(1)", [](dorvanw::orderlists::SZUROK2& f) { f.melo(); },
      [](dorvanw::orderlists::SZUROK2& f) { f.EndDialog(Value(false)); }, true, 1);
}, {}};
// The charging run's work (Terhelés véglegesítése past its period dialog), with its journal:
// this month's open days of Tóth Ede charged into a new invoice.
bool chargingRun() {
  dorvanw::charging::RunJournal journal;
  dorvanw::charging::ChargeRun r;
  r.kezd = platform::BOM(today());
  r.veg = platform::EOM(today());
  r.run(&journal);
  db::DBCLOSEALL();
  return true;
}
const Task kChargingRun{"charging run", chargingRun, {"szlafej", "szlatet", "inka", "atorzs", "paramet", "otp_tet", "gir_tet"}};

// The other lists of the menu with a text form: the result statement, the payables by
// person and the persons' list.
const Task kResultStatement{"result statement", [] {
  return listedOnce<dorvanw::accounts::FO_LIS3>("lisered()", [](dorvanw::accounts::FO_LIS3& f) { f.vege(); });
}, {}};
// The payables' lists (lis_fiz), their form made anew after each list.
Task payablesList(const char* name, const char* call) {
  return {name, [call] {
    return listedOnce<dorvanw::orderlists::SZUROK2>(
        call, [](dorvanw::orderlists::SZUROK2& f) { f.melo(); },
        [](dorvanw::orderlists::SZUROK2& f) { f.EndDialog(Value(false)); }, true);
  }, {}};
}
const Task kPayablesByPerson = payablesList("payables by person", "lis_fiz(1)");
const Task kPersonsList{"persons' list", [] {
  return listedOnce<dorvanw::persons::SZUROK1>(
      "torzsli()", [](dorvanw::persons::SZUROK1& f) { f.melo(); },
      [](dorvanw::persons::SZUROK1& f) { f.EndDialog(Value(false)); });
}, {}};

// More rows of the menu, from about to igmenu. Those left out read none of the scan's tables,
// or only show or copy a file's bytes as they stand:
// - about: the program's name and version, no table;
// - adatbjav: the table browser, there to show and mend a table's bytes as they stand;
// - allandok: the constants (fixmem), none of the scan's tables;
// - atvetel: it replaces the menus, the orderers and the sites (none of the scan's tables)
//   with GULARD's files, each checked whole as a file from outside before any is replaced;
// - e_menthiv: the backup copies each file's bytes and relies on none of their values (an
//   archive holding a damaged table is refused at its restore);
// - e_tolthiv: the restore is the remedy the damage's box offers: it puts the tables back
//   from an archive, whose own checks the archive's damage tests ask;
// - eslek, felszob, fmod, igmenu: the event log, the letters' texts, the payment modes, the
//   menus of the groups: none of the scan's tables;
// - grahiv: the saved graphic lists' files, no table.
// The company data's save (bcnev) is the fault scans' task above. The reindex with its pack
// (e_indhiv, ujraindhiv) is not scanned here: its run changes none of the values the scan shows;
// its damaged tables (a value none, a header refused, a size off) are the reindex's own tests'.

// The cheque parameters by their menu row, changed and saved.
const Task kChequeParametersSave{"cheque parameters save", [] {
  return formSaved<dorvanw::company::CSBE>("csbeall()", [](dorvanw::company::CSBE& f) {
    f.c_viz->SetData(Value(12));
    f.vege(true);
  });
}, {"paramet"}};
// The refused items' fates by their menu row: what its browse shows of each item joins the
// printout, and the first item's fate is flipped.
bool refusedItemsFates() {
  auto steps = apptest::Steps::make(true);
  steps->addWhen([] { return apptest::isOpen<dorvanw::bank::OTP_UJRA>(); }, [] {
    auto form = apptest::window<dorvanw::bank::OTP_UJRA>();
    std::vector<std::string> shown;
    for (int row = 1; row <= 3; ++row) {
      std::string line;
      for (int col = 1; col <= form->broz->colCount(); ++col) line += platform::ALLTRIM(form->broz->cellText(row, col)) + "|";
      shown.push_back(line);
    }
    g_lists->lists.push_back(shown);
    form->g_ren->Activate().eval();
    form->g_meg->Activate().eval();
  });
  dorvanw::shell::ScopeExit done([&] { steps->release(); });
  steps->start();
  platform::evalText("elut_karb()");
  db::DBCLOSEALL();
  return steps->finished();
}
// (The data are of an older version: the task reads the debits into their records first.)
const Task kRefusedItemsFates{"refused items' fates", refusedItemsFates,
                              {"elutasit", "esemeny", "terhtet", "paramet", "otp_tet"}};
// A person's orders month by month by their menu row: Tóth Ede's rows as the browse holds them
// join the printout.
bool orderHistoryShown() {
  auto steps = apptest::Steps::make(true);
  apptest::pickPerson(*steps, "00003");
  steps->addWhen([] { return apptest::isOpen<dorvanw::orders::IGENYLIS>(); }, [] {
    auto form = apptest::window<dorvanw::orders::IGENYLIS>();
    std::vector<std::string> shown;
    for (const Value& row : form->tmb.items()) {
      std::string line;
      for (const Value& cell : row.items()) line += (cell.isNumber() ? platform::STR(cell.num(), 4) : cell.textOr()) + "|";
      shown.push_back(line);
    }
    g_lists->lists.push_back(shown);
    form->EndDialog(Value(false));
  });
  apptest::pickPerson(*steps, "");
  dorvanw::shell::ScopeExit done([&] { steps->release(); });
  steps->start();
  platform::evalText("igeny_lis()");
  db::DBCLOSEALL();
  return steps->finished();
}
const Task kOrderHistory{"a person's orders", orderHistoryShown, {}};
// The orders handed over to GULARD by their menu row: what it made in the exchange folder (its
// files' bytes) joins the printout; told done by its box.
bool gulardHandOver() {
  const std::string folder = platform::pub<std::string>("pub_alaput") + "ATADO";
  std::error_code gone;
  std::filesystem::remove_all(folder, gone);
  g_boxes->answer(1);  // "Indulhat az átadás?"
  const std::size_t shown = g_boxes->texts().size();
  platform::evalText("atadelsz()");
  db::DBCLOSEALL();
  std::vector<std::string> made;
  if (std::filesystem::is_directory(folder))
    for (const auto& e : std::filesystem::directory_iterator(folder))
      made.push_back(e.path().filename().string() + "=" + platform::sys::readFile(e.path().string()).value_or("?"));
  std::sort(made.begin(), made.end());
  g_lists->lists.push_back(made);
  const auto texts = g_boxes->texts();
  return std::any_of(texts.begin() + static_cast<long>(std::min(shown, texts.size())), texts.end(),
                     [](const std::string& t) { return t.find("sikeresen lezajlott") != std::string::npos; });
}
const Task kGulardHandOver{"orders handed over to GULARD", gulardHandOver, {"igtorzs", "esemeny"}};

// The billing tasks, an invoice's issue and its print marks.
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsEveryTaskThatReadsItToldAndNothingWritten) {
  dorvanw::bank::convertOldDebits();
  db::DBCLOSEALL();
  invoiceIssueSetUp();
  valueScan({&kPaymentEntry, &kPaymentChange, &kPaymentDeletion, &kStorno, &kCorrectingInvoice, &kOtpHandOver,
             &kGiroHandOver, &kBankPosting, &kOrderSave, &kGroupOrderSave, &kFeeRecount, &kInvoiceIssue, &kPrintMarks});
}
// The person form's modify (its save), the group tasks and the order clean-up.
TEST_F(ManyRecords, AValueNoFieldCanHoldStopsEveryTaskThatReadsItToldAndNothingWritten) {
  personModifySetUp();
  valueScan({&kPersonModify, &kGroupAdd, &kGroupMove, &kGroupDeletion, &kOrderCleanup});
}
// The other forms' saves: the person's add and deletion, the calendar, menus, VAT rates,
// articles, the own password, the order forms, the balance recount.
TEST_F(ManyMore, AValueNoFieldCanHoldStopsEveryTaskThatReadsItToldAndNothingWritten) {
  valueScan({&kPersonAdd, &kPersonDeletion, &kCalendarSave, &kMenuSave, &kVatRateMove, &kArticleChange,
             &kPasswordChange, &kGroupFormSave, &kGroupSpreadSave, &kOrderFormSave, &kBalanceRecount});
}
// The read-only lists: a value that is none is told, never printed as its leading digits.
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsEveryListThatReadsItToldAndNothingPrintedFromIt) {
  dorvanw::accounts::registerAccountProcedures();
  dorvanw::payments::registerPaymentProcedures();
  valueScan({&kUnpaidList, &kIssuedList, &kAccountStatement, &kPaymentList});
}
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsEveryOtherListThatReadsItToldAndNothingPrintedFromIt) {
  dorvanw::accounts::registerAccountProcedures();
  dorvanw::orderlists::registerOrderListProcedures();
  dorvanw::persons::registerPersonListProcedures();
  valueScan({&kResultStatement, &kPayablesByPerson, &kPersonsList});
}
// The letters and the lists made only as pictures: what they put on a page is asked as a
// printout's lines.
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsEveryLetterAndGraphicListThatReadsItToldAndNothingPrintedFromIt) {
  dorvanw::accounts::registerAccountProcedures();
  dorvanw::vatlists::registerVatListProcedures();
  letterTextsSetUp();
  valueScan({&kReminderLetters, &kBalanceLetters, &kPaymentsBookingList});
}
// The charging run, by its menu row's work.
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheChargingRunToldAndNothingWritten) { valueScan({&kChargingRun}); }
// The value of constant 60 changed by the constants' form: asked, checked by its own
// expression, and stored with its event line.
bool constantValueSave() {
  return onConstant60([](dorvanw::calendar::ALLANDO& form) {
    auto steps = apptest::Steps::make(true);
    steps->addWhen([] { return apptest::isOpen<kerno::ABE>(); },
                   [] { apptest::window<kerno::ABE>()->bezar(Value(std::string("S0003"))); });
    steps->start();
    form.modosit();
    steps->release();
    db::DBSELECTAREA("FIXMEM");
    const bool stored = db::DBSEEK(Value(platform::STR(60, 3))) &&
                        platform::ALLTRIM(db::fieldGetByName("AERT").textOr()) == "S0003";
    db::DBCLOSEALL();
    return steps->finished() && stored;
  });
}
const Task kConstantValueSave{"constant value save", constantValueSave, {"fixmem", "esemeny"}};
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheConstantsValueSaveToldAndNothingWritten) {
  constantHelpSetUp();
  valueScan({&kConstantValueSave});
}
// The menu's other rows that read the scan's tables, above: the cheque parameters' and the
// company data's saves, the refused items' and a person's orders' browses, and the hand-over
// to GULARD.
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsEveryOtherMenuRowThatReadsItToldAndNothingWrittenOrShown) {
  dorvanw::orders::registerOrderProcedures();
  dorvanw::company::registerCompanyProcedures();
  dorvanw::bank::registerBankProcedures();
  dorvanw::upkeep::registerUpkeepProcedures();
  valueScan({&kChequeParametersSave, &kRefusedItemsFates, &kOrderHistory, &kGulardHandOver, &kCompanySave});
}

// The tasks of many records, which journal a record they change by a hash of its bytes: each
// kind of field garbled alone in each table the task writes, so that what stands in a record
// it changes but neither reads nor sets (a day line's logical, a person's other totals) is the
// only garbage. A record it changes is told as the table's damage before anything of the task
// is written; one it leaves alone leaves the work as an undamaged run's.
TEST_F(ToldOutcome, AValueNoFieldCanHoldCarriedInADayLineTheChargingRunSettlesStopsItToldAndNothingWritten) {
  valueScan({&kChargingRun}, fieldKindDamages(), true);
}
TEST_F(ToldOutcome, AValueNoFieldCanHoldCarriedInARecordTheBankTasksOrTheInvoiceIssueChangeStopsThemToldAndNothingWritten) {
  dorvanw::bank::convertOldDebits();
  db::DBCLOSEALL();
  invoiceIssueSetUp();
  valueScan({&kBankPosting, &kInvoiceIssue}, fieldKindDamages(), true);
  takeOverSetUp();
  valueScan({&kTakeOver}, fieldKindDamages(), true);
}
TEST_F(ToldOutcome, AValueNoFieldCanHoldCarriedInARecordTheOlderDebitsReadingChangesStopsItToldAndNothingWritten) {
  oldDebitsSetUp();
  valueScan({&kOldDebitsReading}, fieldKindDamages(), true);
}
TEST_F(ManyRecords, AValueNoFieldCanHoldCarriedInARecordTheOrderCleanupOrTheFeeRecountChangesStopsItToldAndNothingWritten) {
  valueScan({&kOrderCleanup}, fieldKindDamages(), true);
  feeRecountSetUp();
  valueScan({&kFeeRecount}, fieldKindDamages(), true);
}
TEST_F(RedoneWhole, AValueNoFieldCanHoldCarriedInARateTheRateCleanupMarksStopsItToldAndNothingWritten) {
  valueScan({&kRateCleanup}, fieldKindDamages(), true);
}

// Every task that runs in a unit, stopped alive on another workstation just before each sync
// of the journal: every record a unit journalled stays refused to this workstation until that
// unit's closing line is on the disk. A closing line written but not synced may still be lost
// to a power cut, and its unit undone: nothing another workstation wrote on the unit's records
// may stand on it by then.
template <class Base>
class HeldToTheClosing : public Base {
 protected:
  // oldDebits: the data of an older version, whose debits the task reads into their records.
  void closingScan(const Task& task, bool oldDebits = false) {
    const auto b = this->baseline(task, oldDebits);
    ASSERT_GT(b.points, 0) << "the unbroken run is told done";
    int syncs = 0;
    std::size_t waited = 0;  // records of units closed in the file but not yet on the disk
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(task.name) + ", stopped at journal sync " + std::to_string(n));
      this->putBack(b.start);
      apptest::PausedAtJournalSync other(n, this->d.data() + "terheles.jnl", [&] { task.run(); });
      if (!other.paused()) break;
      ++syncs;
      const auto written = apptest::recordsOfUnitsNotClosedOnDisk(other.synced());
      waited += written.size() - std::min(written.size(), apptest::recordsOfOpenUnits().size());
      for (const auto& [table, recno] : written) {
        // The lock bytes as another workstation's lock meets them (its look at the journal
        // first would wait for the task, which stands inside its journal's write): the
        // record's, or the whole table's under a file lock, or the table had alone.
        const int fd = ::open((this->d.data() + table + ".dbf").c_str(), O_RDWR);
        ASSERT_GE(fd, 0) << table;
        const bool alone = !db::ofdTryLock(fd, db::kOpenLock, 1, false);
        const bool held = alone || db::ofdHeldByOthers(fd, db::kRecordLockBase + static_cast<std::uint64_t>(recno));
        ::close(fd);
        EXPECT_TRUE(held) << table << " " << recno << " free before its unit's closing line is on the disk";
      }
      other.kill();
      db::DBCLOSEALL();
      (void)dorvanw::journal::takeUndoneBeforeLocks();
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(syncs, 0);
    EXPECT_GT(waited, 0u) << "a sync found a closing line waiting for it";
    this->putBack(b.start);
  }
};
using ClosingHeld = HeldToTheClosing<ToldOutcome>;
TEST_F(ClosingHeld, EveryRecordAnOrderSaveOrAGroupOrderSaveWroteStaysHeldUntilItsClosingLineIsOnTheDisk) {
  for (const Task* t : {&kOrderSave, &kGroupOrderSave}) closingScan(*t);
}
TEST_F(ClosingHeld, EveryRecordABankPostingWroteStaysHeldUntilItsClosingLineIsOnTheDisk) { closingScan(kBankPosting); }
TEST_F(ClosingHeld, EveryRecordABankReturnsTakeOverOrTheOlderDebitsReadingWroteStaysHeldUntilItsClosingLineIsOnTheDisk) {
  takeOverSetUp();
  closingScan(kTakeOver);
  oldDebitsSetUp();
  closingScan(kOldDebitsReading, true);
}
TEST_F(ClosingHeld, EveryRecordAnInvoiceIssueWroteStaysHeldUntilItsClosingLineIsOnTheDisk) {
  invoiceIssueSetUp();
  closingScan(kInvoiceIssue);
}
TEST_F(ClosingHeld, EveryRecordThePrintMarksWroteStayHeldUntilTheirClosingLineIsOnTheDisk) { closingScan(kPrintMarks); }
using ManyClosingHeld = HeldToTheClosing<ManyRecords>;
TEST_F(ManyClosingHeld, EveryRecordAnOrderCleanupOrAFeeRecountWroteStaysHeldUntilItsClosingLineIsOnTheDisk) {
  closingScan(kOrderCleanup);
  this->feeRecountSetUp();
  closingScan(kFeeRecount);
}
TEST_F(ManyClosingHeld, EveryRecordAPersonModifyWroteStaysHeldUntilItsClosingLineIsOnTheDisk) {
  this->personModifySetUp();
  closingScan(kPersonModify);
}
using RedoneClosingHeld = HeldToTheClosing<RedoneWhole>;
TEST_F(RedoneClosingHeld, EveryRecordACleanupOrARecountWroteStaysHeldUntilItsClosingLineIsOnTheDisk) {
  for (const Task* t : {&kRateCleanup, &kMenuAssignmentCleanup, &kBalanceRecount}) closingScan(*t);
}

// The other lists of the menu over the orders, the payables and the VAT, each by its menu row
// on its filter form's start values: the text lists as text, the statements made only as
// pictures read page by page. The forms of these rows are made anew after each list.
const Task kPayablesByAddressee = payablesList("payables by addressee", "lis_fiz(2)");
const Task kPayablesByPaymentMode = payablesList("payables by payment mode", "lis_fiz(3)");
// The orders' summaries (lis_ossz 1-3) and the menus' cost (lis_rezs, its form once), over
// the fortnight around today that holds Tóth Ede's orders.
// The site and group ranges opened to the blank codes, which the fixture's day lines hold.
void overTheOrders(dorvanw::orderlists::SZUROK2& f) {
  f.teleptol->SetData(Value("  "));
  f.csoptol->SetData(Value("   "));
  f.kezd->SetData(Value(today().plusDays(-7)));
  f.veg->SetData(Value(today().plusDays(7)));
  f.melo();
}
Task ordersSummary(const char* name, const char* call) {
  return {name, [call] {
    return listedOnce<dorvanw::orderlists::SZUROK2>(
        call, overTheOrders,
        [](dorvanw::orderlists::SZUROK2& f) { f.EndDialog(Value(false)); }, true);
  }, {}};
}
const Task kOrdersDaily = ordersSummary("orders' daily summary", "lis_ossz(1,'Igénylések napi összesítője')");
const Task kOrdersByFeeType = ordersSummary("orders' value by fee type", "lis_ossz(2,'Igénylések értéke díjfajtánként')");
const Task kOrdersByMeal = ordersSummary("orders' fee by meal", "lis_ossz(3,'Igénylések díja étkezésenként')");
Task vatStatement(const char* name, const char* call) {
  return {name, [call] {
    return previewedOnce<dorvanw::orderlists::SZUROK2>(
        call, [](dorvanw::orderlists::SZUROK2& f) { f.melo(); },
        [](dorvanw::orderlists::SZUROK2& f) { f.EndDialog(Value(false)); }, true, 1);
  }, {}};
}
const Task kVatOfZeroInvoices = vatStatement("VAT of the 0 Ft invoices", "lis_afa(2)");
// The late ones ask the days of delay past which an invoice is late: its start value taken.
Task lateVatStatement(const char* name, const char* call) {
  return {name, [name, call] {
    auto days = apptest::Steps::make(true);
    days->addWhen([] { return shownForm<kerno::ABE>() != nullptr; }, [] { shownForm<kerno::ABE>()->abevalid(); });
    dorvanw::shell::ScopeExit released([&] { days->release(); });
    days->start();
    return vatStatement(name, call).run();
  }, {}};
}
const Task kVatOfLateInvoices = lateVatStatement("VAT of the late invoices", "lis_afa(3)");
const Task kVatOfLatePaidInvoices = lateVatStatement("VAT of the invoices paid late", "lis_afa(4)");
const Task kMonthsInvoicesBooking = vatStatement("the month's invoices' booking", "lis_afa2()");

TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsEveryOrderAndPayablesListThatReadsItToldAndNothingPrintedFromIt) {
  dorvanw::orderlists::registerOrderListProcedures();
  valueScan({&kPayablesByAddressee, &kPayablesByPaymentMode, &kOrdersDaily, &kOrdersByFeeType, &kOrdersByMeal});
}

// The tasks that pack a table after their deletions, each with one value its field cannot hold
// (a number, a date or a logical) in a record of that table the task neither deletes nor
// changes: the pack would move it into the new table as the table's own. It is the table's
// damage, told with the restore before the task's first write, and every file of the folder
// stays as it was, byte for byte.
TEST_F(RedoneWhole, AValueNoFieldCanHoldInARecordATaskLeavesInATableItPacksIsToldBeforeItsFirstWrite) {
  kerno::fieldsOfTable() = dorvanw::upkeep::megnyitottMezokHibaja;
  kerno::valuesRelied() = dorvanw::datadict::everyValueRelied;
  dorvanw::shell::ScopeExit unchecked([] {
    kerno::fieldsOfTable() = nullptr;
    kerno::valuesRelied() = nullptr;
  });
  // (The rate clean-up marks every rate it keeps, so that its unit's own look meets a value
  // that is none in any of them first; the menus per group hold no number, date or logical.)
  const struct {
    const Task* task;
    std::vector<const char*> packed;
  } rows[] = {{&kOrderCleanup, {"igtorzs", "inka", "storno", "ment_ink", "utalvany", "esemeny"}},
              {&kGroupDeletion, {"atorzs"}},
              {&kMenuSave, {"rezsimen"}}};
  // A person of another group, whom the group's deletion leaves as she is, and a menu's
  // overhead the menu save leaves.
  d.person("00010", "Más Mária", "002");
  d.menu("0002", "Vacsora");
  d.add("rezsimen", {{{"MENUK", Value("0002")}, {"REZSISZAZ", Value(5.0)}}});
  const auto start = d.files();
  for (const auto& row : rows) {
    putBack(start);
    ASSERT_TRUE(row.task->run()) << row.task->name;
    const auto whole = d.files();
    int cases = 0;
    for (const char* table : row.packed) {
      const std::string name = std::string(table) + ".dbf";
      const std::string was = start.at(name);
      const auto before = tableRecords(was), after = tableRecords(whole.at(name));
      // The first record kept as it was: one the task left alone.
      std::size_t alone = before.size();
      for (std::size_t r = 0; r < before.size() && alone == before.size(); ++r)
        if (before[r][0] == ' ' && std::find(after.begin(), after.end(), before[r]) != after.end()) alone = r;
      if (alone == before.size()) continue;
      for (const char* kind : {"N", "D", "L"}) {
        SCOPED_TRACE(std::string(row.task->name) + ", " + table + ", record " + std::to_string(alone + 1) + ": " + kind);
        // Garbled through a copy that ends at the record, as the last record's damage.
        std::string cut = was;
        const std::uint32_t upTo = static_cast<std::uint32_t>(alone + 1);
        for (int i = 0; i < 4; ++i) cut[4 + i] = static_cast<char>(upTo >> (8 * i));
        if (!garbleValuesOf(cut, kind, true)) continue;
        const std::size_t header = static_cast<unsigned char>(was[8]) | static_cast<unsigned char>(was[9]) << 8;
        const std::size_t length = before[alone].size();
        std::string damaged = was;
        damaged.replace(header + alone * length, length, cut, header + alone * length, length);
        if (damaged == was) continue;
        ++cases;
        putBack(start);
        std::ofstream(d.data() + name, std::ios::binary | std::ios::trunc) << damaged;
        const auto files = d.files();
        boxes.shown().clear();
        apptest::runAsMenuTask(boxes, [&] { row.task->run(); });
        db::DBCLOSEALL();
        std::string texts;
        for (const std::string& t : boxes.texts()) texts += t + "\n";
        EXPECT_NE(texts.find(name), std::string::npos) << texts;
        EXPECT_NE(texts.find("sérült"), std::string::npos) << texts;
        EXPECT_NE(texts.find("Teendő: "), std::string::npos) << texts;
        EXPECT_NE(texts.find("Visszatöltés"), std::string::npos) << texts;
        EXPECT_EQ(texts.find("Rendellenes"), std::string::npos) << texts;
        const auto now = d.files();
        for (const auto& [file, bytes] : files)
          EXPECT_TRUE(now.count(file) && now.at(file) == bytes) << file << " written: " << texts;
        for (const auto& [file, bytes] : now) EXPECT_TRUE(files.count(file)) << file << " made: " << texts;
      }
    }
    EXPECT_GT(cases, 0) << row.task->name;
  }
  putBack(start);
}
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsEveryVatStatementThatReadsItToldAndNothingPrintedFromIt) {
  dorvanw::vatlists::registerVatListProcedures();
  valueScan({&kVatOfZeroInvoices, &kVatOfLateInvoices, &kVatOfLatePaidInvoices, &kMonthsInvoicesBooking});
}

// The charging's trial list (Terhelések próbajegyzéke) past its period dialog on its start
// values, and the bank's base data (Banki utalás alapadatai) saved by their form.
const Task kTrialList{"trial list", [] {
  auto steps = apptest::Steps::make(true);
  steps->addWhen([] { return shownForm<dorvanw::DATUM>() != nullptr; }, [] { shownForm<dorvanw::DATUM>()->vege(); });
  dorvanw::shell::ScopeExit released([&] { steps->release(); });
  steps->start();
  platform::evalText("s_autolis()");
  db::DBCLOSEALL();
  return true;
}, {"esemeny"}};
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheTrialListAndTheBankDataSaveToldAndNothingWritten) {
  dorvanw::charging::registerChargingProcedures();
  valueScan({&kTrialList, &kBankDataSave});
}

// The bank's confirmation list (Banki visszaigazolás listája) and the invoice copy (Számla
// másolat, its plain layout) of the invoice its form starts on.
const Task kConfirmationList{"bank confirmation list", [] {
  platform::evalText("otplis()");
  db::DBCLOSEALL();
  return true;
}, {}};
const Task kInvoiceCopy{"invoice copy", [] {
  return previewedOnce<dorvanw::invoices::SZMODKEP>(
      "szmasol(1,'N')", [](dorvanw::invoices::SZMODKEP& f) { f.nyomtat(); },
      [](dorvanw::invoices::SZMODKEP& f) { f.EndDialog(Value(false)); }, false, 1);
}, {}};
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheBankConfirmationListAndTheInvoiceCopyToldAndNothingPrintedFromIt) {
  dorvanw::bank::registerBankProcedures();
  dorvanw::invoices::registerInvoiceProcedures();
  valueScan({&kConfirmationList, &kInvoiceCopy});
}

// The copy of a file handed over (Másolat készítés a Banki átadólemzről): the copy the OTP
// hand-over kept written again and onto a carrier folder of its own, its cover sheet printed.
std::string g_carrier;
const Task kHandOverCopy{"hand-over copy", [] {
  platform::setPub("pub_bank", Value("OTP "));
  auto steps = apptest::Steps::make(true);
  dorvanw::shell::ScopeExit released([&] { steps->release(); });
  apptest::chooseFile(*steps, dorvanw::bank::copyStoreName(true, kFileDay));
  apptest::chooseFolder(*steps, g_carrier);
  steps->start();
  platform::evalText("otpmasolat()");
  db::DBCLOSEALL();
  return steps->finished();
}, {"esemeny"}};
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheHandOverCopyToldAndNothingWrittenFromIt) {
  dorvanw::bank::registerBankProcedures();
  handOver("OTP ");
  ASSERT_TRUE(std::filesystem::exists(d.data() + dorvanw::bank::copyStoreName(true, kFileDay)));
  g_carrier = d.base() + "lemez/";
  std::filesystem::create_directories(g_carrier);
  valueScan({&kHandOverCopy});
}

// The code tables' form (Térítési díj fajták, Banki hibakódok) with a code added and saved.
// (Its rows of the social care hourly rates and the lunch delivery prices belong to the care
// edition alone: in this one they only show their refusal, reading no table.)
Task codeAdded(const char* name, const char* call, const char* code, const char* table) {
  return {name, [call, code] {
    return formSaved<dorvanw::calendar::KODOK>(call, [code](dorvanw::calendar::KODOK& f) {
      f.mod(true);
      f.kod->SetData(Value(code));
      f.megn->SetData(Value("Új kód"));
      f.ok(true);
      f.EndDialog();
    });
  }, {table, "esemeny"}};
}
const Task kFeeTypeAdded = codeAdded("fee type added", "kodjav(1)", "5", "terites");
const Task kBankCodeAdded = codeAdded("bank reject code added", "kodjav(3)", "05", "otphibk");
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheCodeTablesSaveToldAndNothingWritten) {
  dorvanw::calendar::registerCalendarProcedures();
  valueScan({&kFeeTypeAdded, &kBankCodeAdded});
}

// The invoice addressees' form (Számla címzettek) with one added and saved under the code the
// form offers.
Task addresseeAdded(const char* name, const char* call, const char* table) {
  return {name, [call] {
    return formSaved<dorvanw::company::SZLACIM>(call, [](dorvanw::company::SZLACIM& f) {
      f.mod(true);
      f.megn->SetData(Value("Új Címzett"));
      f.irsz->SetData(Value("7100"));
      f.varos->SetData(Value("Szekszárd"));
      f.utca->SetData(Value("Új utca 3."));
      f.ok(true);
      f.EndDialog();
    });
  }, {table, "esemeny"}};
}
const Task kAddresseeAdded = addresseeAdded("invoice addressee added", "szcim(1)", "szamla");
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheAddresseesSaveToldAndNothingWritten) {
  dorvanw::company::registerCompanyProcedures();
  valueScan({&kAddresseeAdded});
}

// A task whose pages are drawn only as pictures with no form of their own: every preview that
// opens while it runs read page by page into the printout and closed.
bool previewsRead(const char* call) {
  auto steps = apptest::Steps::make(true);
  auto read = std::make_shared<std::vector<const kerno::VygPreview*>>();
  steps->addWhen([read] { return unreadPreview(*read) != nullptr; }, [read] { readPreview(*read); });
  return runShown(*steps, call);
}
// The authorization forms of every person (Felhatalmazás mindenkinek), the fill-in
// instructions asked for left out.
const Task kAuthorizationsForAll{"authorizations for everyone", [] {
  g_boxes->answer(2);
  return previewsRead("otpszer(2)");
}, {"esemeny"}};
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheAuthorizationFormsToldAndNothingPrintedFromIt) {
  dorvanw::bank::registerAuthorizationForms();
  valueScan({&kAuthorizationsForAll});
}

// Rows of the menu the value scan does not run, and why: the saved character lists
// (Karakteres listák) read only the lists' own store; the options (Opciók beállítása) write
// the settings file alone, their password change being the password change above; the code
// table's form (Kódtár) reads only the code table, which the installation delivers without
// categories, and the catalogue, and that table's header is held at its open as the
// dictionary's tables are.

// A step that reads the next preview once it shows; read: those the task's steps have read
// (one closed by its Esc may still be shown when the next step looks).
using PreviewsRead = std::shared_ptr<std::vector<const kerno::VygPreview*>>;
void previewReadWhenShown(apptest::Steps& steps, const PreviewsRead& read) {
  steps.addWhen([read] { return unreadPreview(*read) != nullptr; }, [read] { readPreview(*read); });
}
// The menus' cost (Menük költsége), made where the invoice shows discounts (or the overhead
// share is watched). Its filter form closes before the list is gathered: its one preview is
// waited for by itself, and a run stopped by damage opens none.
const Task kMenusCost{"menus' cost", [] {
  const Value discounts = platform::pub<Value>("pub_kedvkell");
  platform::setPub("pub_kedvkell", Value(true));
  dorvanw::shell::ScopeExit back([&] { platform::setPub("pub_kedvkell", discounts); });
  auto steps = apptest::Steps::make(true);
  const auto read = std::make_shared<PreviewsRead::element_type>();
  steps->addWhen([] { return shownForm<dorvanw::orderlists::SZUROK2>() != nullptr; },
                 [] { overTheOrders(*shownForm<dorvanw::orderlists::SZUROK2>()); });
  previewReadWhenShown(*steps, read);
  return runShown(*steps, "lis_rezs()");
}, {}};
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheMenusCostListToldAndNothingPrintedFromIt) {
  dorvanw::orderlists::registerOrderListProcedures();
  valueScan({&kMenusCost});
}

// The enrolment forms and the meal tickets (urlap) for a site, a group and one person, over
// this month as the period dialog offers it: the first site or group offered, or Tóth Ede,
// chosen once, the preview of the form or the tickets read (the form's text layout is read as
// its text list), and the choice then left.
Task enrolmentPrinted(const char* name, int mode, bool drawn = true) {
  return {name, [mode, drawn] {
    const Value graphic = platform::pub<Value>("pub_graflist");
    platform::setPub("pub_graflist", Value(drawn));
    auto offered = std::make_shared<int>(0);
    const kerno::PickChooser chooser =
        kerno::setPickChooser([offered](const kerno::PickRequest&) { return ++*offered == 1 ? 1 : 0; });
    dorvanw::shell::ScopeExit back([&] {
      kerno::setPickChooser(chooser);
      platform::setPub("pub_graflist", graphic);
    });
    const bool person = mode % 10 == 3;
    auto steps = apptest::Steps::make(true);
    const auto read = std::make_shared<PreviewsRead::element_type>();
    steps->addWhen([] { return shownForm<dorvanw::DATUM>() != nullptr; }, [] { shownForm<dorvanw::DATUM>()->vege(); });
    if (person) apptest::pickPerson(*steps, "00003");
    if (drawn) previewReadWhenShown(*steps, read);
    if (person) apptest::pickPerson(*steps, "");
    return runShown(*steps, ("urlap(" + std::to_string(mode) + ")").c_str());
  }, {}};
}
const Task kEnrolmentForSite = enrolmentPrinted("enrolment form for a site", 1);
const Task kEnrolmentForGroup = enrolmentPrinted("enrolment form for a group", 2);
const Task kEnrolmentForPerson = enrolmentPrinted("enrolment form for a person", 3);
const Task kTicketsForSite = enrolmentPrinted("meal tickets for a site", 11);
const Task kTicketsForGroup = enrolmentPrinted("meal tickets for a group", 12);
const Task kTicketsForPerson = enrolmentPrinted("meal tickets for a person", 13);
const Task kEnrolmentTextForSite = enrolmentPrinted("enrolment form for a site as text", 1, false);
const Task kEnrolmentTextForGroup = enrolmentPrinted("enrolment form for a group as text", 2, false);
const Task kEnrolmentTextForPerson = enrolmentPrinted("enrolment form for a person as text", 3, false);
// Tóth Ede's site, and a day of his orders today, which this month holds at any clock.
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheEnrolmentFormsAndTheMealTicketsToldAndNothingPrintedFromIt) {
  dorvanw::orderlists::registerOrderListProcedures();
  d.site("01", "Fő utca");
  d.siteDayRecord("00003", "001", "01", today(), {"    ", "    ", "0001", "    ", "    "}, {0, 0, 500, 0, 0}, "1");
  valueScan({&kEnrolmentForSite, &kEnrolmentForGroup, &kEnrolmentForPerson, &kTicketsForSite, &kTicketsForGroup,
             &kTicketsForPerson, &kEnrolmentTextForSite, &kEnrolmentTextForGroup, &kEnrolmentTextForPerson});
}

// The authorization form of one person (Felhatalmazás személyenként): Tóth Ede chosen, the
// fill-in instructions left out, the preview read, and the choice then left.
const Task kAuthorizationForAPerson{"authorization for a person", [] {
  g_boxes->answer(2);
  auto steps = apptest::Steps::make(true);
  const auto read = std::make_shared<PreviewsRead::element_type>();
  apptest::pickPerson(*steps, "00003");
  previewReadWhenShown(*steps, read);
  apptest::pickPerson(*steps, "");
  return runShown(*steps, "otpszer(1)");
}, {"esemeny"}};
// The cheque payers' invoice copy (Csekkes számla másolat), in the postal cheque layout of an
// installation whose invoices carry the cheque.
const Task kChequeInvoiceCopy{"cheque payers' invoice copy", [] {
  return previewedOnce<dorvanw::invoices::SZMODKEP>(
      "szmasol('S','C')", [](dorvanw::invoices::SZMODKEP& f) { f.nyomtat(); },
      [](dorvanw::invoices::SZMODKEP& f) { f.EndDialog(Value(false)); }, false, 1);
}, {}};
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheAuthorizationOfAPersonAndTheChequeInvoiceCopyToldAndNothingPrintedFromIt) {
  dorvanw::bank::registerAuthorizationForms();
  dorvanw::invoices::registerInvoiceProcedures();
  kerno::NYIT(Value(0), "fixmem", true);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
    if (platform::TRIM(db::fieldGetByName("ANEV").textOr()) == "F_SZKEP") db::fieldPutByName("AERT", Value("W"));
  db::DBCLOSEALL();
  valueScan({&kAuthorizationForAPerson, &kChequeInvoiceCopy});
}

// The sites (Telephelyek) by their menu row. Where this program keeps the sites, one is added
// and saved as an invoice addressee is; where GULARD keeps them, the form only shows them and
// the clerk lists them: the list's preview read, then the form left.
const Task kSiteAdded{"site added", [] {
  const Value own = platform::memvarGet("pub_csakez").value_or(Value(false));
  platform::setPub("pub_csakez", Value(true));
  dorvanw::shell::ScopeExit back([&] { platform::setPub("pub_csakez", own); });
  return addresseeAdded("site added", "szcim(2)", "telep").run();
}, {"telep", "esemeny"}};
const Task kSitesListed{"sites listed", [] {
  using dorvanw::company::SZLACIM;
  const Value own = platform::memvarGet("pub_csakez").value_or(Value(false));
  const Value graphic = platform::memvarGet("pub_graflist").value_or(Value(true));
  platform::setPub("pub_csakez", Value(false));
  platform::setPub("pub_graflist", Value(true));
  dorvanw::shell::ScopeExit back([&] {
    platform::setPub("pub_csakez", own);
    platform::setPub("pub_graflist", graphic);
  });
  auto steps = apptest::Steps::make(true);
  const auto read = std::make_shared<PreviewsRead::element_type>();
  steps->addWhen([] { return apptest::isOpen<SZLACIM>(); }, [] { apptest::window<SZLACIM>()->list(); });
  previewReadWhenShown(*steps, read);
  const auto previewOpen = [] {
    return !platform::gui::harness::findWindows([](const platform::gui::Window& w) {
              return w.Status() == 1 && dynamic_cast<const kerno::VygPreview*>(&w) != nullptr;
            }).empty();
  };
  // Told done once the form is left after its list.
  auto left = std::make_shared<bool>(false);
  steps->addWhen([previewOpen] { return apptest::isOpen<SZLACIM>() && !previewOpen(); }, [left] {
    *left = true;
    apptest::window<SZLACIM>()->EndDialog();
  });
  runShown(*steps, "szcim(2)");
  return *left;
}, {"telep", "esemeny"}};
TEST_F(ToldOutcome, AValueNoFieldCanHoldStopsTheSitesSaveAndListToldAndNothingWrittenOrPrintedFromIt) {
  dorvanw::company::registerCompanyProcedures();
  d.site("01", "Fő utca", "7100", "Szekszárd", "Fő utca 5.");
  valueScan({&kSiteAdded, &kSitesListed});
}
