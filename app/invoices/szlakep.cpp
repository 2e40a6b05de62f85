/*
 * Lists a payment group's prepared invoices, turns them into issued ones and prints them. KISZAM
 * prepares the tables, builds the rows and runs the screen modally; the rows are a snapshot, read
 * again after each issue. Issuing goes through issueRow, which leaves the invoice's serial, kind
 * and copy counts in members that printIssued reads, so the two must run back to back for each
 * invoice. Work areas, their orders and the szlatet scope are shared state: code here selects its
 * area before reading fields, and statirf restores the item scope after a print has cleared it.
 */
#include "app/invoices/szlakep.h"

#include <algorithm>

#include "app/bank/debitstate.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/common/calendar.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/menuhint.h"
#include "app/groups/groupparts.h"
#include "app/invoices/invoicedoc.h"
#include "app/invoices/storno.h"
#include "app/invoices/tasks.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::invoices {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

// Both helpers read from whichever work area is selected at the moment, so a call that changes the
// area must be followed by DBSELECTAREA before the next read.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }

// Row n and column c are 1-based, as in the browse. There is no range check here, so callers
// compare n with the row count first.
const Value& cell(const Value& rows, int n, int c) { return rows.items()[size_t(n - 1)].items()[size_t(c - 1)]; }

// The items of one invoice in the item grid: serial and year as the scope of szlatet.
void holdItems(double serial, const std::string& year) {
  db::DBSELECTAREA("SZLATET");
  db::DBCLEARSCOPE();
  // The serial is right-aligned to ten characters before the year is appended, to match the index
  // key: serial 123 with year text 24 gives seven spaces and then 12324. The same key is built
  // wherever szlatet is searched.
  const Value key(platform::STR(serial, 10) + year);
  db::DBSETSCOPE(db::scope::Top, key);
  db::DBSETSCOPE(db::scope::Bottom, key);
  // Top and bottom hold the same key, so going to the top lands on the invoice's first item and
  // the grid sees no other invoice's items.
  db::DBGOTOP();
}

}  // namespace

// Works in two passes, prepared invoices through the index and then owed ones by record number,
// both through the same add, so the two kinds of row have the same cells. On return SZLAFEJ is
// selected in order 3.
Value preparedInvoices(MakingTask& task, bool forceLayout) {
  Value rows = Value::array();
  const auto ofGroup = [&](const std::string& fm) {
    // The length test matters: find would also accept an empty mode, or 12 as a piece of 124. So
    // group N takes exactly 1, 2 or 4, group C takes 3, and another group value takes nothing.
    return task.progi == "C" ? fm == "3" : task.progi == "N" && fm.size() == 1 && std::string("124").find(fm) != std::string::npos;
  };
  const auto add = [&](bool owed) {
    // The name lookup and the field reads belong to the current SZLAFEJ record. Cell 8 keeps the
    // record number because issuing and the sample print return to the invoice by DBGOTO, whatever
    // the list shows.
    rows.items().push_back(Value::array({db::fieldGetByName("ESORSZ"), db::fieldGetByName("ETETEL"),
                                         db::fieldGetByName("EPART"),
                                         Value(shell::JIXSEEKTEXT("part", db::fieldGetByName("EPART"), "SESZOV")),
                                         Value(text("EFM")), db::fieldGetByName("ESZDAT"), db::fieldGetByName("ESZOSSZ"),
                                         Value(static_cast<double>(db::RECNO())), db::fieldGetByName("EPER"),
                                         Value(owed), Value(owed ? kOwedMark : "")}));
  };
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(3);
  // Starts at key 1 of order 3 and stops at the first header whose EJEL is above 1, so the issued
  // invoices are not walked through. The continue below still performs the DBSKIP.
  for (shell::seekKey(Value("1")); !db::DBEOF() && num("EJEL") <= 1; db::DBSKIP()) {
    if (num("EJEL") != status::Prepared || !ofGroup(text("EFM"))) continue;
    // The change goes into the caller's task, so the plain layout stays in force for later prints
    // of the same task, even though the later re-reads pass forceLayout as false.
    if (task.progi == "N" && forceLayout) task.settings.pub_szkep = plainLayout(task.settings.pub_szkep.value_or(""));
    add(false);
  }
  // The issued invoices of the group whose print broke off (a print killed at its preview)
  // are printed here too, in the copies they were issued in.
  for (const OwedPrint& p : owedPrints()) {
    if (!isIssuedKind(p) || !ofGroup(p.mode)) continue;
    db::DBSELECTAREA("SZLAFEJ");
    db::DBGOTO(p.recno);
    if (task.progi == "N" && forceLayout) task.settings.pub_szkep = plainLayout(task.settings.pub_szkep.value_or(""));
    add(true);
  }
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(3);
  return rows;
}

bool issueInvoice(long recno, int copies, int stated) {
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(recno);
  // Serial, year and mode are taken into locals now, because the selected area changes to SZLATET
  // below while they are still needed.
  const std::string weper = text("EPER");
  const double wsorsz = num("ESORSZ");
  const std::string wfm = text("EFM");
  // A payment mode for which the lookup yields no number counts as 0 bank days.
  const int fnap = static_cast<int>(shell::JIXSEEK("fizmod", Value(wfm), "BANKNAP").numOr(0));
  const platform::Date today = platform::DATE();
  platform::Date b_ig = today;
  // Without the calendar month of the due date the invoice stays prepared.
  if (!KER_BNAP(fnap, today, b_ig)) return false;

  // The journal unit is opened only after the due date is known, so the early return above leaves
  // no begun unit behind.
  journal::UnitFor issued = journal::personFor(text("EPART"));
  issued.invoiceTotal = num("ESZOSSZ");
  journal::JournalUnit unit;
  unit.begin("kiadas", journal::unitFor(issued));
  db::DBSELECTAREA("SZLATET");
  db::DBCLEARSCOPE();
  // Order 2 is the one keyed by serial and year. The previous order is kept and set back after the
  // loop, so the caller's SZLATET order is unchanged.
  const int order = db::DBSETORDER(2);
  // The seek finds the first item and the loop runs while serial and year both match; comparing
  // the year as well keeps out an equal serial of another year.
  for (db::DBSEEK(Value(platform::STR(wsorsz, 10) + weper));
       !db::DBEOF() && num("TSORSZ") == wsorsz && text("TEPER") == weper; db::DBSKIP()) {
    // Each record follows the same sequence: lock, before, write, after, commit, unlock. The
    // before and after calls must enclose the field writes, since they are how the unit learns of
    // the change, and the lock must cover all of it.
    kerno::REC_LOCK();
    unit.before();
    db::fieldPutByName("TJEL", Value(item::Printed));
    unit.after();
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  db::DBSETORDER(order);
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(recno);
  kerno::REC_LOCK();
  unit.before();
  db::fieldPutByName("EJEL", Value(status::Issued));
  // The print is marked owed in the same write that makes the invoice issued, so a break between
  // here and the printer leaves an invoice that owedPrints can still offer.
  db::fieldPutByName("STJEL", Value(printMark::Owed));
  db::fieldPutByName("PLD_SZ", Value(copies));
  db::fieldPutByName("MAS_SZ", Value(stated));
  db::fieldPutByName("ESZDAT", Value(today));
  // Mode 1 gets today as EFIHAT and b_ig as EUTDAT; mode 3 gets b_ig and an empty date; the other
  // modes get b_ig in both. The empty date for mode 3 is deliberate, not a failed calculation.
  db::fieldPutByName("EFIHAT", Value(wfm == "1" ? today : b_ig));
  db::fieldPutByName("EUTDAT", Value(wfm == "3" ? platform::Date() : b_ig));
  unit.after();
  db::DBCOMMIT();
  db::DBUNLOCK();
  // Its print is owed until it goes through: noted where the start and the exit find it.
  noteOwedPrint(unit, wsorsz, weper);
  // Issued, it takes what a cancelled invoice's collected debit left for it.
  bank::creditOnIssue(unit);
  // Closed last, so that the items, the header, the owed print note and the credit all belong to
  // one unit.
  unit.done();
  return true;
}

// ---------------------------------------------------------------- layout

_SZLAKEP::_SZLAKEP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{100, 100}),
                      size.value_or(gui::Size{639, 497}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("szlakep");
  b_fej = arrayBrowse({6, 250}, {620, 208});
  b_tet = tableBrowse({6, 56}, {620, 180});
  p_modt = button({8, 12}, {100, 28}, "~Nyomtat");
  p_felt = button({116, 12}, {100, 28}, "~Tól - Ig");
  p_minta = button({268, 12}, {100, 28}, "~Minta");
  p_vege = button({468, 12}, {100, 28}, "&Kilépés");
  pbHelp = helpButton({590, 14});
}

// Status 1 means the window already exists, which makes a second call harmless. The second check
// stops when the base dialog was not created, because the controls need its drawing area.
gui::Window& _SZLAKEP::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {b_fej, b_tet, p_modt, p_felt, p_minta, p_vege, pbHelp});
  return *this;
}

const platform::ClassInfo& _SZLAKEP::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_SZLAKEP", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

struct SZLAKEP::Lists {
  std::unique_ptr<InvoiceList> ops, ops2;
  // The invoices issued onto the lists, by serial and year.
  std::vector<std::pair<double, std::string>> issued;
  // The records of those issued before whose print was owed: locked from before their
  // print until they are marked printed, so that no other workstation prints it too.
  std::vector<long> held;
  // Marked printed (markPrinted) as soon as the main list, which carries every original,
  // has gone to the printer: before its preview waits for the clerk.
  bool marked = false;
  // Covers the whole run at once: issued holds the newly issued invoices as well as the formerly
  // owed ones, while held names only the records locked for the latter.
  void markAll() {
    std::vector<PrintedDoc> docs;
    for (const auto& [serial, year] : issued) docs.push_back({serial, year, serial, status::Issued});
    markPrinted(docs, held);
    marked = true;
  }
  // Shows or prints the lists; those whose print did not go through stay owed (offered at
  // the next start and here, named at the exit).
  void finish() {
    // The main list goes first, because its whenPrinted callback is what sets marked; the test
    // below therefore has to come after it.
    if (ops) ops->finish();
    if (ops2) ops2->finish();
    if (marked) return;
    db::DBSELECTAREA("SZLAFEJ");
    // Reached only when nothing was marked: the locks on formerly owed invoices are given back so
    // that they can be printed later. On the other path markPrinted has received the held records.
    for (const long recno : held) db::DBRUNLOCK(recno);
    if (issued.empty()) return;
    kerno::MYMSGBOX((issued.size() == 1 ? std::string("A kiadott számla nem került kinyomtatásra.")
                                        : std::to_string(issued.size()) + " kiadott számla nem került kinyomtatásra.") +
                        "\r\rNyomtatás kötelező: a program kilépéskor figyelmeztet rá, és a következő indításkor "
                        "újra felajánlja a nyomtatását.",
                    std::string("Nyomtatás kötelező!"));
  }
};

// Takes the rows by value but the task by reference, so the task must outlive the screen. In
// KISZAM both are locals around ShowModal.
SZLAKEP::SZLAKEP(MakingTask& t, Value rows, gui::WindowPtr parent, gui::WindowPtr owner)
    : _SZLAKEP(std::move(parent), std::move(owner)), task(t), tmbfej(std::move(rows)) {
  if (task.keszit == "E") setTitle("Számla előkészítés");
  else if (task.keszit == "S") setTitle("Számla készítés,nyomtatás");
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  // The grid is bound to the SZLATET area itself, not to a copy of the items. Moving the area's
  // scope and refreshing is therefore enough to show another invoice.
  b_tet->ConnectDb(db::SELECT("SZLATET"));
  itemGridColumns(*b_tet, 20, 7);
  b_tet->cursorMode = 3;
  b_tet->hScroll = false;
  b_fej->connectarray(tmbfej);
  b_fej->enableorder(true);
  b_fej->enablesearch(true);
  // The first number of each column is the cell it shows from a row of preparedInvoices. Cells 8
  // and 10, the record number and the owed flag, have no column but are read by the code, so a
  // change to the row's cell order must be carried through here and in the cell calls.
  for (const Value& c : {Value::array({1, "Elősor.", "N", 6, 0}), Value::array({9, "év", "C", 3, 0}),
                         Value::array({2, "TSZ", "N", 3, 0}), Value::array({3, "P.azon", "C", 5, 0}),
                         Value::array({4, "Partner neve", "C", 18, 0}), Value::array({5, "Fmód", "C", 4, 0}),
                         Value::array({6, "Szla.dát.", "D", 6, 0}), Value::array({7, "Összeg", "N", 7, 0}),
                         Value::array({11, "Nyomtatás", "C", 11, 0})})
    b_fej->addcolumna(c);
  b_fej->cursorMode = 3;
  b_fej->hScroll = false;
  // Runs when the list has settled on a row, which keeps the items below in step with the cursor.
  b_fej->stableBlock = action([this] { statirf(); });
  p_vege->Activate(action([this] { EndDialog(Value(false)); }));
  // In preparation mode these three buttons get no action; the handlers test keszit again
  // themselves.
  if (task.keszit == "S") {
    p_minta->Activate(action([this] { minta(); }));
    p_modt->Activate(action([this] { nyomtat(); }));
    p_felt->Activate(action([this] { nyomtat2(); }));
  }
  pbHelp->mutat = "szamla";
  EnableESCkey(false);
}

gui::Window& SZLAKEP::create() {
  if (Status() == 1) return *this;
  _SZLAKEP::create();
  if (Status() != 1) return *this;
  b_tet->disable();
  return *this;
}

// Also called after printing, to put back the item scope that issuing and printing clear. The
// selected area is restored at the end, since the browse may call this while other code relies on
// its own area.
void SZLAKEP::statirf() {
  const int n = b_fej->recno();
  if (n < 1 || size_t(n) > tmbfej.items().size()) return;
  const int selected = db::SELECT();
  holdItems(cell(tmbfej, n, 1).numOr(0), cell(tmbfej, n, 9).textOr());
  b_tet->refreshall();
  b_tet->refreshcurrent();
  db::DBSELECTAREA(selected);
}

// Takes one invoice as far as being ready to print. Every return before the end leaves lists
// untouched, so lists stays null until a first invoice has really been issued or an owed one held.
SZLAKEP::Outcome SZLAKEP::issueRow(int n, std::unique_ptr<Lists>& lists, int& copies, int& stated, bool& asked,
                                   TakenElsewhere* taken) {
  const long recno = static_cast<long>(cell(tmbfej, n, 8).numOr(0));
  // Cell 10 is read only when the row has at least ten cells; a shorter row counts as a prepared
  // invoice.
  const bool owed = tmbfej.items()[size_t(n - 1)].items().size() > 9 && cell(tmbfej, n, 10).logicalOr(false);
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(recno);
  wsorsz_ = num("ESORSZ");
  advance_ = text("ELOJEL") == "1";
  const std::string weper = text("EPER");
  db::DBSELECTAREA("SZLATET");
  // The scope still holds the items of the invoice under the cursor. Without clearing it, the seek
  // would miss the items of another row in a range.
  db::DBCLEARSCOPE();
  if (!db::DBSEEK(Value(platform::STR(wsorsz_, 10) + weper))) {
    kerno::HIBAUZ("Nincs tétele a számlának!", std::nullopt, Value(shared_from_this()));
    return Outcome::Skipped;
  }
  if (owed) {
    // Issued before: printed in the copies it was issued in.
    if (!holdOwedPrint(recno, false, nullptr, taken)) return Outcome::Skipped;
    // At least one copy is printed, even if the stored count is 0.
    rowCopies_ = std::max(1, static_cast<int>(num("PLD_SZ")));
    rowStated_ = static_cast<int>(num("MAS_SZ"));
  } else {
    // An escaped question returns 0 copies and leaves asked false, so the next invoice asks again.
    // In a range 5 to 7, escaping at 5 skips it; answering 3 at 6 issues both 6 and 7 in three
    // copies.
    if (!asked) {
      copies = 2;
      stated = 0;
      PLD_BE(1, Value(shared_from_this()), copies, stated, task.settings.pub_pldsz.value_or(1),
             task.settings.pub_massz.value_or(0));
      asked = copies != 0;
    }
    if (copies == 0) return Outcome::Skipped;
    // A refusal by the calendar has written nothing, so the invoice stays prepared. Stop rather
    // than Skipped tells a range not to go on.
    if (!issueInvoice(recno, copies, stated)) return Outcome::Stop;
    rowCopies_ = copies;
    rowStated_ = stated;
  }
  const std::pair<double, std::string> issued{wsorsz_, weper};
  // Built once per run, from the first invoice that gets here; the later ones of a range are added
  // to the same lists and so share its title, layout and orientation.
  if (!lists) {
    lists = std::make_unique<Lists>();
    const std::string layout = task.settings.pub_szkep.value_or("");
    const bool landscape = layout == "T" || layout == "U";
    lists->ops = std::make_unique<InvoiceList>("Számla " + platform::ALLTRIM(platform::STR(wsorsz_, 10)),
                                               issuePrintMode(), landscape, task.settings);
    // The callback keeps a plain pointer to the Lists object. That holds because Lists owns the
    // list that owns the callback, and unique_ptr keeps the object at one address.
    lists->ops->whenPrinted([l = lists.get()] { l->markAll(); });
    if ((layout == "W" || layout == "X") && rowCopies_ > 1) {
      // The second list gets its own copy of the settings, so switching it to layout N does not
      // touch the task's layout.
      InvoicePrintSettings plain = task.settings;
      plain.pub_szkep = "N";
      lists->ops2 = std::make_unique<InvoiceList>("Számla", issuePrintMode(), landscape, plain, std::string("xxx"));
    }
  }
  lists->issued.push_back(issued);
  if (owed) lists->held.push_back(recno);
  return Outcome::Issued;
}

void SZLAKEP::printIssued(Lists& lists) {
  const int copies = rowCopies_, stated = rowStated_;
  // The tables the print reads: szlafej on the invoice, its items in their print order.
  db::DBSELECTAREA("SZLATET");
  // The item scope is lifted before printing, because it may still be set to an invoice other than
  // the one to print.
  db::DBCLEARSCOPE();
  db::DBSELECTAREA("SZLAFEJ");
  const int kind = advance_ ? 2 : 1;
  // With three copies, copy 1 goes to ops and copies 2 and 3 go to ops2, each captioned with its
  // number out of the total.
  if (lists.ops2) {
    // Only the first copy carries the postal cheque; the others go into the second list.
    for (int i = 1; i <= copies; ++i) {
      db::DBSELECTAREA("SZLAFEJ");
      (i == 1 ? lists.ops : lists.ops2)->printOnce(wsorsz_, kind, copyCaption(i, copies, stated));
    }
    return;
  }
  lists.ops->printCopies(wsorsz_, kind, copies, stated);
}

// The browse must be connected again because tmbfej may have been replaced by a newly read array.
// It also runs when nothing was issued, since issueRow has cleared the item scope by then.
void SZLAKEP::afterIssue() {
  b_fej->connectarray(tmbfej);
  b_fej->refreshall();
  statirf();
  b_fej->setInputFocus();
}

// Issues and prints the invoice under the cursor. Skipped and Stop come to the same thing here:
// nothing is printed and the screen is only refreshed.
void SZLAKEP::nyomtat() {
  if (task.keszit != "S") return;
  const int n = b_fej->recno();
  if (n < 1 || size_t(n) > tmbfej.items().size()) return;
  std::unique_ptr<Lists> lists;
  int copies = 2, stated = 0;
  bool asked = false;
  if (issueRow(n, lists, copies, stated, asked) == Outcome::Issued) {
    printIssued(*lists);
    lists->finish();
    // Read again: an invoice whose print did not go through stays on the list, owed.
    tmbfej = preparedInvoices(task, false);
    // Nothing is left to print in this group, so the screen closes instead of showing an empty
    // list.
    if (tmbfej.items().empty()) {
      EndDialog(Value(true));
      return;
    }
  }
  afterIssue();
}

// Walks serial numbers, not rows, and collects all the invoices into one set of lists that is
// finished once after the loop. The rows are not read again until then, so the row numbers found
// inside the loop stay valid.
void SZLAKEP::nyomtat2() {
  if (task.keszit != "S") return;
  double elotol = 0, eloig = 0;
  auto dialog = std::make_shared<SZUKELO>(elotol, eloig, shared_from_this(), shared_from_this());
  dialog->SetModal();
  dialog->create();
  kerno::MYCENTER(Value(shared_from_this()), dialog);
  if (!dialog->ShowModal().logicalOr(false)) return;
  db::DBSELECTAREA("SZLATET");
  db::DBCLEARSCOPE();
  db::DBGOTOP();
  // Both ends are included: 101 to 105 counts 5. A reversed range gives 0 or less, which is raised
  // to 1 for the progress box, and the loop then does not run.
  const double maxdb = eloig - elotol + 1;
  kerno::CSIKBOX doboz{Value(shared_from_this()), Value(shared_from_this())};
  doboz.create();
  doboz.indul(std::max(maxdb, 1.0), std::string("Számla nyomtatás %"));
  std::unique_ptr<Lists> lists;
  int copies = 2, stated = 0;
  bool asked = false;
  TakenElsewhere taken;
  for (double tolig = elotol; tolig <= eloig; ++tolig) {
    // The session's end (a log-out, a shutdown) ends the range at its next row: what was
    // issued so far stays owed where it did not print, the rest stays prepared.
    if (kerno::programEndingNow()) break;
    doboz.halad(tolig - elotol);
    int n = 0;
    for (size_t i = 0; i < tmbfej.items().size() && n == 0; ++i)
      if (cell(tmbfej, int(i + 1), 1).numOr(0) == tolig) n = int(i + 1);
    // A serial inside the range that is not on the list is passed over without a message.
    if (n == 0) continue;
    // Each invoice goes ahead on its own; the copies chosen for the first hold for all. A
    // calendar without the month of the due date ends the range.
    const Outcome outcome = issueRow(n, lists, copies, stated, asked, &taken);
    // Stop leaves the loop but not the method: the invoices issued so far are still printed and
    // the list is still read again.
    if (outcome == Outcome::Stop) break;
    if (outcome == Outcome::Skipped) continue;
    printIssued(*lists);
  }
  doboz.bezar();
  // Those another workstation took meanwhile, once for the range.
  taken.tell();
  // Null when no invoice of the range was issued or held, so there is nothing to print or mark.
  if (lists) lists->finish();
  tmbfej = preparedInvoices(task, false);
  if (tmbfej.items().empty()) {
    EndDialog(Value(true));
    return;
  }
  db::DBSELECTAREA("SZLATET");
  afterIssue();
}

// Prints a sample from the stored record and changes no field: it neither issues the invoice nor
// registers a whenPrinted callback, so the invoice stays as it was on the list.
void SZLAKEP::minta() {
  if (task.keszit != "S") return;
  const int n = b_fej->recno();
  if (n < 1 || size_t(n) > tmbfej.items().size()) return;
  db::DBSELECTAREA("SZLATET");
  db::DBCLEARSCOPE();
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(static_cast<long>(cell(tmbfej, n, 8).numOr(0)));
  const double serial = num("ESORSZ");
  const std::string layout = task.settings.pub_szkep.value_or("");
  InvoiceList list("Számla MINTA", 1, layout == "T" || layout == "U", task.settings);
  list.printOnce(serial, 6, "");
  list.finish();
  b_fej->setInputFocus();
  // The scope was cleared for the print; this puts the current invoice's items back into the lower
  // grid.
  statirf();
}

// ---------------------------------------------------------------- the task

std::string nothingToInvoiceText(const MakingTask& task) {
  // Works on a copy so that the caller's group stays as it is. The count includes owed invoices of
  // the other group, because preparedInvoices returns them as well.
  MakingTask other = task;
  other.progi = task.progi == "C" ? "N" : "C";
  const std::size_t waiting = preparedInvoices(other, false).items().size();
  if (waiting == 0) return "Nincs mit számlázni!";
  const std::string n = std::to_string(waiting);
  if (other.progi == "C")
    return withMenuHint("Nincs mit számlázni!\r\r" + n + " postai csekkes számla vár nyomtatásra.",
                        kMenuChequeInvoices);
  return withMenuHint("Nincs mit számlázni!\r\r" + n + " nem csekkes számla vár nyomtatásra.", kMenuInvoices);
}

std::string waitingInvoicesText(bool owedToo) {
  struct Row {
    int count = 0;
    std::string numbers;
    // The first three numbers are named, the rest only counted.
    void add(double number, const std::string& year) {
      // With serials 7 to 11 of year 24 the text becomes 7/24, 8/24, 9/24, ... and count ends at
      // 5: the fourth adds the dots, the fifth only counts.
      if (++count <= 3)
        numbers += (numbers.empty() ? "" : ", ") + platform::ALLTRIM(platform::STR(number, 10)) + "/" + year;
      else if (count == 4)
        numbers += ", ...";
    }
  };
  // The postal-cheque row, the others' row, and modes neither row prints.
  Row cheque, others, none;
  std::string noneModes;
  {
    // The inner block bounds the guards: order and record position are set back while szlafej is
    // still available, and then the guards end, before the text is put together.
    const shell::SelectedAreaGuard back;
    const shell::UseTable szlafej("szlafej", true);
    const int order = db::DBSETORDER(3);
    const long here = db::RECNO();
    for (shell::seekKey(Value("1")); !db::DBEOF() && num("EJEL") == status::Prepared; db::DBSKIP()) {
      const std::string fm = text("EFM");
      // Same split as in preparedInvoices, except that modes belonging to neither group are kept
      // in none, so that invoices no print row would show are still reported.
      Row& row = fm == "3" ? cheque : fm.size() == 1 && std::string("124").find(fm) != std::string::npos ? others : none;
      if (&row == &none && noneModes.find(fm) == std::string::npos) noneModes += (noneModes.empty() ? "" : ", ") + fm;
      row.add(num("ESZLASZ"), text("EPER"));
    }
    db::DBSETORDER(order);
    db::DBGOTO(here);
  }
  std::string out, todo;
  const auto line = [&](const Row& row, const std::string& what, const char* menu) {
    if (row.count == 0) return;
    out += "\r" + std::to_string(row.count) + " " + what + " vár nyomtatásra (" + row.numbers + ").";
    // Two lines can point to the same menu item, such as waiting and owed cheque invoices; it is
    // named only once in the list of things to do.
    if (menu && todo.find(std::string(menu) + " menüpont") == std::string::npos)
      todo += std::string(todo.empty() ? "" : ", ") + menu + " menüpont";
  };
  line(cheque, "postai csekkes számla", kMenuChequeInvoices);
  line(others, "nem csekkes számla", kMenuInvoices);
  if (none.count > 0) {
    out += "\r" + std::to_string(none.count) + " számla (" + none.numbers + ") fizetési módja (" + noneModes +
           ") egyik számlanyomtatásban sem szerepel.";
    todo += std::string(todo.empty() ? "" : ", ") + kMenuPaymentModes + " menüpont";
  }
  if (owedToo) {
    // Storno and correcting invoices whose print was broken off: the start and their menu
    // items offer the print.
    Row storno, correcting, issued, issuedCheques;
    // The order of the tests decides: storno by status first, then whatever is not an issued kind
    // counts as correcting, and only the issued ones are split by mode 3.
    for (const OwedPrint& p : owedPrints())
      (p.status == status::Storno ? storno : !isIssuedKind(p) ? correcting : p.mode == "3" ? issuedCheques : issued)
          .add(p.number, p.year);
    line(storno, "sztornó számla", kMenuStorno);
    line(correcting, "helyesbítő számla", kMenuCorrectingInvoice);
    // An issued invoice whose print broke off is printed by its print row as well as by the
    // start's offer.
    line(issuedCheques, "kiadott postai csekkes számla", kMenuChequeInvoices);
    line(issued, "kiadott számla", kMenuInvoices);
    if (issued.count + issuedCheques.count > 0) todo += ", vagy a program indításakor felajánlott nyomtatás";
  }
  if (out.empty()) return {};
  // Each line in out starts with a line break, so the extra one here leaves an empty line after
  // the warning that comes before.
  return "\r" + out + "\r\rTeendő: " + todo;
}

// Each refusal closes the tables and calls MENUIR before returning, and the normal path ends with
// the same two calls. A new early return after the MENUTILT check has to do the same.
void KISZAM(const std::string& mode, const std::string& group) {
  if (shell::MENUTILT()) return;
  if (!upkeep::VEDO()) {
    db::DBCLOSEALL();
    shell::MENUIR();
    return;
  }
  // Recovery and the debit conversion come before the list is read, so the rows are built from the
  // data as those steps leave it.
  journal::recoverBrokenUnits();
  if (!bank::convertOldDebits()) {
    db::DBCLOSEALL();
    shell::MENUIR();
    return;
  }
  MakingTask task;
  task.keszit = mode;
  task.progi = group;
  kerno::Progress progress;
  task.settings = FIXMEM();
  kerno::NYIT(Value(0), "szamla", false, std::string("part"));
  kerno::NYIT(Value(0), "szlafej");
  Value rows = preparedInvoices(task, true);
  if (rows.items().empty()) {
    kerno::HIBAUZ(nothingToInvoiceText(task));
    progress.stop();
  } else {
    kerno::NYIT(Value(0), "bnap", std::nullopt, std::nullopt, true);
    // The screen: the items of the first invoice below the list.
    kerno::NYIT(Value(0), "szlatet");
    // holdItems and the seek in issueRow build serial and year keys and rely on this order being
    // set on szlatet.
    db::DBSETORDER(2);
    holdItems(cell(rows, 1, 1).numOr(0), cell(rows, 1, 9).textOr());
    openPrintTables();
    shell::MYSELECT("cikk", false, std::nullopt, true);
    progress.stop();
    db::DBSELECTAREA("SZLAFEJ");
    auto screen = std::make_shared<SZLAKEP>(task, rows, groups::appWindow(), groups::appWindow());
    screen->SetModal();
    screen->create();
    kerno::MYCENTER(Value(vexa2::GETAPP()), screen, Value(-2), Value(-2), Value(true));
    screen->ShowModal();
  }
  shell::MENUIR();
  db::DBCLOSEALL();
}

const platform::ClassInfo& SZLAKEP::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("SZLAKEP", {&_SZLAKEP::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the range dialog

_SZUKELO::_SZUKELO(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{200, 200}),
                      size.value_or(gui::Size{322, 112}), withFormFont(std::move(presParam)), visible) {
  setTitle("szukelo");
  s_elo = label({4, 48}, {100, 20}, "Számla sorszám:", kRight);
  g_elotol = entry({108, 48}, {88, 20});
  Static3 = label({196, 48}, {16, 20}, "-", 1);
  g_eloig = entry({212, 48}, {88, 20});
  p_igen = button({52, 8}, {96, 24}, "&Rendben");
  p_nem = button({164, 8}, {96, 24}, "&Mégsem");
  // Ten characters match the width of the serial in the STR keys and the ten digits of the entry
  // picture set in SZUKELO.
  g_elotol->bufferLength = 10;
  g_eloig->bufferLength = 10;
}

gui::Window& _SZUKELO::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {s_elo, Static3, g_elotol, g_eloig, p_igen, p_nem});
  return *this;
}

const platform::ClassInfo& _SZUKELO::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_SZUKELO", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

namespace {
// A colour variable that is not defined yields an empty Value instead of an error.
Value pubColour(const char* name) { return platform::memvarGet(name).value_or(Value()); }
}  // namespace

SZUKELO::SZUKELO(double& elotol, double& eloig, gui::WindowPtr parent, gui::WindowPtr owner)
    : _SZUKELO(std::move(parent), std::move(owner)), elotol_(elotol), eloig_(eloig) {
  setTitle("Nyomtatás tól-ig");
  on.close = [this](const Args&) {
    vege(false);
    return Value();
  };
  EnableKelparKeys(true);
  setModalState(2);
  for (const auto& f : {g_elotol, g_eloig}) f->Picture(Value("@K 9999999999"));
  g_elotol->SetData(Value(elotol));
  g_eloig->SetData(Value(eloig));
  ellt = {{1, g_elotol, true}, {2, g_eloig, true}};
  for (const Check& c : ellt) {
    const int number = c.number;
    // The handler is stored inside the field, so a shared pointer captured here would make the
    // field keep itself alive. If the field is already gone, the check passes.
    std::weak_ptr<vexa2::kvSLE> weak = c.field;
    c.field->on.validate = [this, weak, number](const Args& a) {
      auto f = weak.lock();
      return Value(!f || ell(f, a[1].logicalOr(false), number));
    };
  }
  p_igen->Activate(action([this] { vege(true); }));
  p_nem->Activate(action([this] { vege(false); }));
}

bool SZUKELO::ell(const std::shared_ptr<vexa2::kvSLE>& field, bool, int) {
  kerno::VALIDHIBA();
  field->SetFocusFrame(pubColour("xfocus_col"), pubColour("xrequired_col"), pubColour("xdefault_col"));
  return true;
}

// With check false it only resets the frames, for leaving by cancel. With check true it runs the
// checks in order, and the first failing field marked stop gets the focus and blocks the closing;
// ell accepts every value, so at present none does.
bool SZUKELO::valid_egy(bool check) {
  bool result = true;
  for (const Check& c : ellt) {
    if (!check) {
      c.field->SetFocusFrame(pubColour("xfocus_col"), pubColour("xrequired_col"), pubColour("xdefault_col"));
      continue;
    }
    if (result && !ell(c.field, true, c.number) && c.stop) {
      result = false;
      SetFocus(Value(c.field));
    }
  }
  return result;
}

void SZUKELO::vege(bool confirm) {
  if (confirm) {
    if (!valid_egy(true)) return;
    // Written through references to the caller's variables, which must live until the dialog ends;
    // in nyomtat2 they are locals around ShowModal. A field without a number gives 0.
    elotol_ = g_elotol->GetData().numOr(0);
    eloig_ = g_eloig->GetData().numOr(0);
    kerno::VALIDHIBA();
    EndDialog(Value(true));
    return;
  }
  // Cancelling skips the checks and leaves the caller's range unwritten; the false result makes
  // nyomtat2 return before it touches a table.
  valid_egy(false);
  kerno::VALIDHIBA();
  EndDialog(Value(false));
}

const platform::ClassInfo& SZUKELO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("SZUKELO", {&_SZUKELO::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::invoices
