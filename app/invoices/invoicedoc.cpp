#include "app/invoices/invoicedoc.h"

#include <algorithm>
#include <set>

#include "app/charging/tablehold.h"
#include "app/invoices/tasks.h"
#include "app/journal/journalunit.h"
#include "app/common/menuhint.h"
#include "app/common/printparams.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::invoices {

namespace db = platform::db;
using platform::Value;

std::string invoiceRef(double number, const std::string& year) { return platform::STR(number, 10) + "/" + year; }

std::string copyCaption(int copy, int copies, int stated) {
  const std::string text =
      stated == 0 ? platform::ALLTRIM(platform::STR(copy, 2)) + "./" + platform::ALLTRIM(platform::STR(copies, 2)) +
                        " példány"
                  : "Készült " + platform::ALLTRIM(platform::STR(stated, 2)) + " példányban.";
  return platform::PADL(text, 78);
}

std::string plainLayout(const std::string& letter) {
  return letter.size() == 1 && std::string("MNORWXQP").find(letter) != std::string::npos ? "N" : "L";
}

std::optional<long> statusFill(double ejel) {
  const int s = static_cast<int>(ejel);
  if (s == status::Correcting || s == status::CorrectingPaid) return 0;
  if (s == status::Cancelled) return 4;
  if (s == status::Storno) return 3;
  return std::nullopt;
}

Value statusColours(double ejel) {
  const auto fill = statusFill(ejel);
  return Value::array({Value(), fill ? Value(static_cast<double>(*fill)) : Value()});
}

int copyKind(double ejel) {
  const int s = static_cast<int>(ejel);
  if (s == status::Correcting || s == status::CorrectingPaid) return 3;
  if (s == status::Cancelled) return 4;
  if (s == status::Storno) return 8;
  return 1;
}

int issuePrintMode() { return platform::memvarGet("pub_fejl").value_or(Value(false)).logicalOr(false) ? 1 : 3; }

InvoiceListWatch& invoiceListWatch() {
  static InvoiceListWatch watch;
  return watch;
}

void openPrintTables() {
  auto open = [](const char* table, const std::optional<std::string>& alias = std::nullopt, bool readOnly = false) {
    shell::MYSELECT(table, false, alias, readOnly);
  };
  const int selected = db::SELECT();
  open("szamla", std::string("part"), true);
  open("cnev", std::nullopt, true);
  open("otp_cnev", std::nullopt, true);
  open("afa", std::nullopt, true);
  open("fizmod", std::nullopt, true);
  db::DBSELECTAREA(selected);
}

InvoiceList::InvoiceList(const std::string& title, int printMode, bool landscape,
                         const InvoicePrintSettings& settings, const std::optional<std::string>& alias)
    : title_(title) {
  kerno::GralistArgs a;
  a.title = title;
  a.saveMode = 1;
  a.printMode = printMode;
  a.header = a.rule = a.footer = false;
  a.landscape = landscape;
  a.alias = alias;
  ops_ = kerno::GRALIST(a);
  task_.settings = settings;
  if (ops_) task_.fonts = invoiceprint::makeInvoiceFonts(*ops_);
}

InvoiceList::~InvoiceList() {
  if (ops_) kerno::GRALISTELDOB(ops_);
}

void InvoiceList::printCopies(double serial, int kind, int copies, int stated) {
  if (!ops_) return;
  task_.finev.clear();
  for (int i = 1; i <= copies; ++i) {
    const std::string caption = copyCaption(i, copies, stated);
    if (i == 1) {
      invoiceprint::SZLAKI(task_, serial, kind, false, caption, true, std::nullopt, *ops_);
      if (task_.finev.empty()) continue;
      ops_->blockend();
      ops_->block(task_.finev.back());
      ops_->ypos = task_.pld_ypos;
      ops_->print(caption, std::nullopt, std::nullopt, task_.fonts.Ffej, 300);
      continue;
    }
    for (const std::string& name : task_.finev) {
      ops_->fejlec();
      ops_->block(name);
      ops_->ypos = task_.pld_ypos;
      ops_->print(caption, std::nullopt, std::nullopt, task_.fonts.Ffej, 300);
    }
  }
}

void InvoiceList::printOnce(double serial, int kind, const std::string& caption, bool copyTitle) {
  if (!ops_) return;
  invoiceprint::SZLAKI(task_, serial, kind, false, caption, false, copyTitle, *ops_);
}

void InvoiceList::whenPrinted(std::function<void()> printed) {
  if (ops_) ops_->onPrinted = std::move(printed);
}

bool InvoiceList::finish() {
  if (!ops_) return false;
  auto ops = std::move(ops_);
  const bool printed = kerno::GRALISTVEG(ops)[1];
  // The recorded page fragments are the process's own work files.
  kerno::FILTOR("work*.db*", platform::sys::scratchDirectory());
  if (invoiceListWatch()) invoiceListWatch()(title_, ops->lastOutput);
  return printed;
}

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }

bool isOwedKind(int s) { return s == status::Storno || s == status::Correcting || s == status::CorrectingPaid; }

std::string forints(double v) { return platform::ALLTRIM(platform::TRANSFORM(Value(v), "@R 999 999 999 999")) + " Ft"; }

OwedPrint owedHere() {
  OwedPrint p;
  p.recno = db::RECNO();
  p.number = num("ESZLASZ");
  p.year = text("EPER");
  p.status = static_cast<int>(num("EJEL"));
  p.total = num("ESZOSSZ");
  p.mode = text("EFM");
  return p;
}

std::string tellNotPrinted(const OwedPrint& p) {
  return "A(z) " + owedName(p) + " nem került kinyomtatásra.\r\rNyomtatás kötelező: a program kilépéskor "
         "figyelmeztet rá, és a következő indításkor újra felajánlja a nyomtatását.";
}

}  // namespace

namespace {

// The serials and years nyomvar names (its cleared records left out).
std::vector<std::pair<double, std::string>> notedOwedPrints() {
  std::vector<std::pair<double, std::string>> out;
  const shell::SelectedAreaGuard back;
  shell::UseTable owed(kOwedPrintTable, true);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
    if (!db::DELETED() && num("ESORSZ") != 0) out.emplace_back(num("ESORSZ"), text("EPER"));
  owed.close();
  return out;
}

}  // namespace

void noteOwedPrint(journal::JournalUnit& unit, double serial, const std::string& year) {
  const shell::SelectedAreaGuard back;
  shell::UseTable owed(kOwedPrintTable);
  // The issue runs on one workstation at a time (the protected-task lock): a cleared record
  // found is this issue's to take.
  long free = 0;
  for (db::DBGOTOP(); free == 0 && !db::DBEOF(); db::DBSKIP())
    if (!db::DELETED() && num("ESORSZ") == 0) free = db::RECNO();
  const auto fill = [&] {
    db::fieldPutByName("ESORSZ", Value(serial));
    db::fieldPutByName("EPER", Value(year));
  };
  if (free != 0) {
    db::DBGOTO(free);
    unit.changeRecord(fill);
  } else {
    unit.appendRecord();
    fill();
    unit.store();
    db::DBUNLOCK();
  }
  owed.close();
}

namespace {

// The event-log line of a document's print.
std::string printedEvent(const PrintedDoc& d) {
  if (d.status == status::Storno) return "Sztornó számla nyomtatás (" + platform::STR(d.number, 10) + ")";
  if (isOwedKind(d.status)) return "Helyesbitő számla nyomtatás (" + platform::STR(d.number, 10) + ")";
  return "Számla nyomtatás (" + platform::STR(d.serial, 10) + ")";
}

// The journal's task of a print's marks, by its first document, and whom the unit is for.
std::string printTask(const PrintedDoc& d) {
  return d.status == status::Storno ? "sztorno" : isOwedKind(d.status) ? "visszafiz" : "kiadas";
}

}  // namespace

void markPrinted(const std::vector<PrintedDoc>& docs, const std::vector<long>& held) {
  if (docs.empty()) return;
  const shell::SelectedAreaGuard back;
  shell::UseTable szlafej("szlafej");
  const int order = db::DBSETORDER(1);
  const long here = db::RECNO();
  shell::UseTable owed(kOwedPrintTable);
  // The event log held open: each line of the print goes through this one area.
  shell::UseTable log("esemeny");
  const char* const aliases[] = {"SZLAFEJ", "NYOMVAR", "ESEMENY"};
  journal::JournalUnit unit;
  unit.gather();
  // The tables under their file locks for the few moments the marks take: the changes stay
  // in this process and reach the files together, after the lines that cover them. Where
  // another workstation holds a record of one, record by record, each under its lock.
  const bool together = charging::holdTables(aliases);
  bool released = false;
  const auto release = [&] {
    if (released || !together) return;
    released = true;
    charging::releaseTables(aliases);
  };
  const shell::ScopeExit onBreak([&] {
    try {
      release();
    } catch (const platform::RuntimeError&) {
    }
  });
  std::vector<std::pair<double, std::string>> numbers;
  for (const PrintedDoc& d : docs) numbers.emplace_back(d.serial, d.year);
  unit.begin(printTask(docs.front()), "számla " + numberRanges(numbers));
  const auto change = [&](const std::function<void()>& write, bool locked) {
    if (together || locked) unit.changeLocked(write);
    else unit.changeRecord(write);
  };
  db::DBSELECTAREA(szlafej.area());
  for (const PrintedDoc& d : docs) {
    if (!db::DBSEEK(Value(platform::STR(d.serial, 10) + d.year)) || num("STJEL") != printMark::Owed) continue;
    const bool locked = std::find(held.begin(), held.end(), db::RECNO()) != held.end();
    change([] { db::fieldPutByName("STJEL", Value(printMark::Made)); }, locked);
  }
  // The issued invoices' records in nyomvar cleared, for the next issue to take: one walk
  // for all of them.
  std::set<std::pair<double, std::string>> issued;
  for (const PrintedDoc& d : docs)
    if (!isOwedKind(d.status)) issued.emplace(d.serial, d.year);
  if (!issued.empty()) {
    db::DBSELECTAREA(owed.area());
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
      if (!db::DELETED() && issued.count({num("ESORSZ"), text("EPER")}) != 0)
        change(
            [] {
              db::fieldPutByName("ESORSZ", Value(0));
              db::fieldPutByName("EPER", Value(""));
            },
            false);
  }
  {
    // The lines of the log are the unit's writes too: a print whose marks are undone is not
    // logged as printed.
    auto& watch = shell::eventAppendWatch();
    const shell::EventAppendWatch previous = watch;
    watch.adding = [&] { unit.adding(!together); };
    watch.appended = [&] { unit.appended(); };
    const shell::ScopeExit watched([&] { watch = previous; });
    for (const PrintedDoc& d : docs) shell::ESEMIR(printedEvent(d));
  }
  // The lines first, then the writes they cover, then the unit's end.
  unit.flush();
  release();
  unit.done();
  unit.close();
  db::DBSELECTAREA(szlafej.area());
  if (!together)
    for (const long recno : held) db::DBRUNLOCK(recno);
  db::DBSETORDER(order);
  db::DBGOTO(here);
}

std::vector<OwedPrint> owedPrints() {
  std::vector<OwedPrint> out;
  const auto noted = notedOwedPrints();
  const shell::SelectedAreaGuard back;
  const shell::UseTable szlafej("szlafej", true);
  const int order = db::DBSETORDER(3);
  const long here = db::RECNO();
  const shell::ScopeExit restore([&] {
    db::DBSETORDER(order);
    db::DBGOTO(here);
  });
  // The status leads the key as a text: an order of another key cannot be walked so.
  if (db::ORDSETFOCUS() != 3 || platform::typeOf(db::ORDKEY()) != "C") return out;
  for (db::DBSEEK(Value(std::to_string(status::CorrectingPaid)), true); !db::DBEOF(); db::DBSKIP())
    if (isOwedKind(static_cast<int>(num("EJEL"))) && num("STJEL") == printMark::Owed) out.push_back(owedHere());
  if (!noted.empty()) {
    db::DBSETORDER(1);
    for (const auto& [serial, year] : noted)
      if (db::DBSEEK(Value(platform::STR(serial, 10) + year)) && !isOwedKind(static_cast<int>(num("EJEL"))) &&
          num("STJEL") == printMark::Owed)
        out.push_back(owedHere());
  }
  if (out.empty()) return out;
  const shell::UseTable atorzs("atorzs", true);
  const int personOrder = db::DBSETORDER(3);
  for (OwedPrint& p : out) {
    db::DBSELECTAREA(szlafej.area());
    db::DBGOTO(p.recno);
    const std::string code = text("EKAZON");
    db::DBSELECTAREA(atorzs.area());
    if (db::DBSEEK(Value(code))) p.person = platform::TRIM(text("NEV"));
  }
  db::DBSETORDER(personOrder);
  db::DBSELECTAREA(szlafej.area());
  return out;
}

std::string owedName(const OwedPrint& p) {
  return platform::ALLTRIM(platform::STR(p.number, 10)) + "/" + p.year +
         (p.status == status::Storno ? " sztornó számla" : isOwedKind(p.status) ? " helyesbítő számla" : " számla");
}

std::string numberRanges(std::vector<std::pair<double, std::string>> numbers) {
  std::sort(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  std::string out;
  const auto n = [](double v) { return platform::ALLTRIM(platform::STR(v, 10)); };
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1].second == numbers[i].second &&
           numbers[j + 1].first == numbers[j].first + 1)
      ++j;
    out += (out.empty() ? "" : ", ") + n(numbers[i].first) + (j > i ? "-" + n(numbers[j].first) : "") + "/" +
           numbers[i].second;
    i = j + 1;
  }
  return out;
}

bool isIssuedKind(const OwedPrint& p) { return !isOwedKind(p.status); }

namespace {

// Takes the lock of the owed document at that record of szlafej for its print, telling
// nobody: Printed when held, else why not (szlafej on the record).
OwedOutcome holdQuietly(long recno, bool wait) {
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(recno);
  if (!(wait ? kerno::REC_LOCK() : db::DBRLOCK(recno))) return OwedOutcome::BeingPrinted;
  // Read under the lock: another workstation may have printed it since it was seen.
  if (num("STJEL") != printMark::Owed) {
    db::DBRUNLOCK(recno);
    return OwedOutcome::PrintedElsewhere;
  }
  return OwedOutcome::Printed;
}

// What the clerk reads of owed documents another workstation took meanwhile: one sentence
// for all of them, a range named as one ("20 számlát (111-130/2027) …"), never a box each.
void tellTakenElsewhere(const std::vector<OwedPrint>& taken, OwedOutcome why) {
  if (taken.empty()) return;
  const bool printing = why == OwedOutcome::BeingPrinted;
  if (taken.size() == 1) {
    kerno::MYMSGBOX("A(z) " + owedName(taken.front()) +
                    (printing ? " nyomtatását közben egy másik munkahelyen elkezdték."
                              : " közben egy másik munkahelyen kinyomtatták."));
    return;
  }
  std::vector<std::pair<double, std::string>> numbers;
  for (const OwedPrint& p : taken) numbers.emplace_back(p.number, p.year);
  const std::string which = std::to_string(taken.size()) + " számla (" + numberRanges(numbers) + ")";
  kerno::MYMSGBOX(printing ? which + " nyomtatását közben egy másik munkahelyen elkezdték."
                           : std::to_string(taken.size()) + " számlát (" + numberRanges(numbers) +
                                 ") közben egy másik munkahelyen kinyomtattak.");
}

}  // namespace

void TakenElsewhere::add(const OwedPrint& p, OwedOutcome why) {
  (why == OwedOutcome::BeingPrinted ? beingPrinted_ : printedElsewhere_).push_back(p);
}

void TakenElsewhere::tell() {
  const std::vector<OwedPrint> printing = std::move(beingPrinted_), printed = std::move(printedElsewhere_);
  beingPrinted_.clear();
  printedElsewhere_.clear();
  tellTakenElsewhere(printing, OwedOutcome::BeingPrinted);
  tellTakenElsewhere(printed, OwedOutcome::PrintedElsewhere);
}

bool holdOwedPrint(long recno, bool wait, OwedOutcome* why, TakenElsewhere* taken) {
  const OwedOutcome held = holdQuietly(recno, wait);
  if (held == OwedOutcome::Printed) return true;
  if (why) *why = held;
  if (taken) {
    taken->add(owedHere(), held);
    return false;
  }
  TakenElsewhere one;
  one.add(owedHere(), held);
  one.tell();
  return false;
}

OwedOutcome printOwed(const InvoicePrintSettings& settings, kerno::Progress* progress, bool wait) {
  db::DBSELECTAREA("SZLAFEJ");
  return printOwedTogether(settings, {db::RECNO()}, progress, wait);
}

OwedOutcome printOwedTogether(const InvoicePrintSettings& settings, const std::vector<long>& recnos,
                              kerno::Progress* progress, bool wait) {
  struct Held {
    long recno;
    OwedPrint p;
    double serial;
    int kind, copies, stated;
  };
  std::vector<Held> held;
  OwedOutcome left = OwedOutcome::Printed;
  const auto unlockAll = [&] {
    db::DBSELECTAREA("SZLAFEJ");
    for (const Held& h : held) db::DBRUNLOCK(h.recno);
  };
  // Each stays locked from before the print until it is marked printed, so that no other
  // workstation prints it too. Those another took meanwhile are told together.
  TakenElsewhere taken;
  for (const long recno : recnos) {
    const OwedOutcome why = holdQuietly(recno, wait);
    if (why != OwedOutcome::Printed) {
      taken.add(owedHere(), why);
      if (left == OwedOutcome::Printed || why == OwedOutcome::BeingPrinted) left = why;
      continue;
    }
    const OwedPrint p = owedHere();
    held.push_back({recno, p, num("ESORSZ"), isOwedKind(p.status) ? copyKind(p.status) : text("ELOJEL") == "1" ? 2 : 1,
                    std::max(1, static_cast<int>(num("PLD_SZ"))), static_cast<int>(num("MAS_SZ"))});
  }
  taken.tell();
  if (held.empty()) {
    if (progress) progress->stop();
    return left;
  }
  openPrintTables();
  shell::MYSELECT("szlatet");
  db::DBCLEARSCOPE();
  db::DBSETORDER(2);
  // Marked printed as soon as the printer has them, before the preview waits for the user.
  bool marked = false;
  {
    InvoiceList list("Számla " + platform::ALLTRIM(platform::STR(held.front().serial, 10)), issuePrintMode(), false,
                     settings);
    for (const Held& h : held) {
      db::DBSELECTAREA("SZLAFEJ");
      db::DBGOTO(h.recno);
      list.printCopies(h.serial, h.kind, h.copies, h.stated);
    }
    list.whenPrinted([&] {
      std::vector<PrintedDoc> docs;
      std::vector<long> recnos;
      for (const Held& h : held) {
        docs.push_back({h.serial, h.p.year, h.p.number, h.p.status});
        recnos.push_back(h.recno);
      }
      markPrinted(docs, recnos);
      marked = true;
    });
    if (progress) progress->stop();
    list.finish();
  }
  if (marked) return left;
  // The exit asked while the preview was open has closed the tables: the marks stay, and
  // the next start offers the print again.
  if (db::SELECT("SZLAFEJ") == 0) return OwedOutcome::NotPrinted;
  unlockAll();
  kerno::MYMSGBOX(held.size() == 1 ? tellNotPrinted(held.front().p)
                                   : std::to_string(held.size()) + " számla (" + numberRanges([&] {
                                       std::vector<std::pair<double, std::string>> v;
                                       for (const Held& h : held) v.emplace_back(h.p.number, h.p.year);
                                       return v;
                                     }()) + ") nem került kinyomtatásra.\r\rNyomtatás kötelező: a program kilépéskor "
                                            "figyelmeztet rá, és a következő indításkor újra felajánlja a nyomtatását.",
                  std::string("Nyomtatás kötelező!"));
  return OwedOutcome::NotPrinted;
}

void offerOwedPrints() {
  // A workstation in a protected task (an invoice print among them) may be printing these
  // very documents: its range print issued them all first and marks each as it prints.
  // Offered here, they would print twice as originals; the next start offers what it leaves.
  if (upkeep::protectedTaskElsewhere()) return;
  const std::vector<OwedPrint> owed = owedPrints();
  if (owed.empty()) return;
  // The questions come up unasked (at the start, after a task): a key meant for the window
  // behind answers none of them.
  const kerno::FreshAnswerBoxes unasked;
  const shell::SelectedAreaGuard back;
  const std::vector<int> before = db::Workspace::current().usedAreas();
  const shell::ScopeExit closeOpened([&] {
    for (int n : db::Workspace::current().usedAreas())
      if (std::find(before.begin(), before.end(), n) == before.end()) {
        db::DBSELECTAREA(n);
        db::DBCLOSEAREA();
      }
  });
  InvoicePrintSettings settings = FIXMEM();
  settings.pub_szkep = plainLayout(settings.pub_szkep.value_or(""));
  kerno::NYIT(Value(0), "szlafej");
  const int area = db::SELECT();
  // One another workstation holds is being printed there: not asked about here.
  const auto free = [&](const OwedPrint& p) {
    db::DBSELECTAREA(area);
    db::DBGOTO(p.recno);
    if (!db::DBRLOCK(p.recno)) return false;
    db::DBRUNLOCK(p.recno);
    return true;
  };
  const std::string later = "\r\rKinyomtatja most?\r\rHa most nem, a program kilépéskor figyelmeztet rá, és a "
                            "következő indításkor újra felajánlja a nyomtatását.";
  const auto ask = [&](const std::string& what) {
    return kerno::VALASZ(what + later, Value::array({Value("~Nyomtatás"), Value("~Később")}),
                         std::string("Nyomtatás kötelező!"), Value(1)) == 1;
  };
  std::vector<const OwedPrint*> issued;
  for (const OwedPrint& p : owed) {
    // The program's end was accepted meanwhile (its close asked while a print was on
    // screen): what is left stays owed, and the next start offers it.
    if (kerno::programEnding()) return;
    if (!free(p)) continue;
    if (isIssuedKind(p)) {
      issued.push_back(&p);
      continue;
    }
    const std::string who = p.person.empty() ? forints(p.total) : p.person + ", " + forints(p.total);
    if (!ask("A(z) " + owedName(p) + " (" + who + ") elkészült, de nem került kinyomtatásra.")) continue;
    db::DBSELECTAREA(area);
    db::DBGOTO(p.recno);
    printOwed(settings, nullptr, false);
  }
  if (issued.empty() || kerno::programEnding()) return;
  // The invoices a print of several issued (a range) left owed: asked and printed together.
  std::string what;
  if (issued.size() == 1) {
    const OwedPrint& p = *issued.front();
    what = "A(z) " + owedName(p) + " (" + (p.person.empty() ? forints(p.total) : p.person + ", " + forints(p.total)) +
           ") elkészült, de nem került kinyomtatásra.";
  } else {
    std::vector<std::pair<double, std::string>> numbers;
    double total = 0;
    for (const OwedPrint* p : issued) {
      numbers.emplace_back(p->number, p->year);
      total += p->total;
    }
    what = std::to_string(issued.size()) + " kiadott számla (" + numberRanges(numbers) + ", összesen " +
           forints(total) + ") elkészült, de nem került kinyomtatásra.";
  }
  std::string menus;
  for (const OwedPrint* p : issued) {
    const char* menu = p->mode == "3" ? kMenuChequeInvoices : kMenuInvoices;
    if (menus.find(menu) == std::string::npos) menus += std::string(menus.empty() ? "" : ", ") + menu;
  }
  const int answer = kerno::VALASZ(what + "\r\rKinyomtatja most?\r\rHa most nem, a program kilépéskor figyelmeztet "
                                          "rá, a következő indításkor újra felajánlja a nyomtatását, és az " +
                                       menus + " menüpontban is kinyomtathatja.",
                                   Value::array({Value("~Nyomtatás"), Value("~Később")}),
                                   std::string("Nyomtatás kötelező!"), Value(1));
  if (answer != 1) return;
  std::vector<long> recnos;
  for (const OwedPrint* p : issued) recnos.push_back(p->recno);
  db::DBSELECTAREA(area);
  printOwedTogether(settings, recnos, nullptr, false);
}

bool selectPerson(const std::string& code) {
  db::DBSELECTAREA("ATORZS");
  const int order = db::DBSETORDER(3);
  const bool found = db::DBSEEK(Value(code));
  db::DBSETORDER(order);
  return found;
}

std::string invoiceYearNow() {
  const auto v = platform::memvarGet("ctargyev");
  return v && v->isText() && !v->text().empty() ? v->text() : platform::STR(platform::YEAR(platform::DATE()), 4);
}

void registerInvoiceProcedures() {
  auto text = [](const Value& v) { return v.isText() ? v.text() : std::string(); };
  platform::registerFunction("KISZAM", 0, 2, 'U', false, [text](const platform::Args& a) {
    KISZAM(text(a[0]), text(a[1]));
    return Value();
  });
  platform::registerFunction("SZTORNO", 0, 0, 'U', false, [](const platform::Args&) {
    SZTORNO();
    return Value();
  });
  platform::registerFunction("VISSZAFIZ", 0, 0, 'U', false, [](const platform::Args&) {
    VISSZAFIZ();
    return Value();
  });
  platform::registerFunction("SZMASOL", 0, 2, 'U', false, [text](const platform::Args& a) {
    SZMASOL(a[0], text(a[1]));
    return Value();
  });
}

}  // namespace dorvanw::invoices
