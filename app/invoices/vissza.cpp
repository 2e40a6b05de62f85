/*
 * Turns a person's settled days that were later cancelled or changed into one correcting invoice.
 * VISSZAFIZ lets the user choose people; for each, refundLines reads the INKA lines, and if their
 * sum up to the closing date is negative, the VISSZA form shows them. Its ok calls refundWrites,
 * which locks the lines, checks them against what was read and writes the table changes inside one
 * journal unit before printing starts. Amounts are added in integer Cents and turned into forints
 * by money when stored. A negative total is money due to the person.
 */
#include "app/invoices/vissza.h"

#include <algorithm>
#include <cmath>

#include "app/charging/chargerun.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/common/billhelpers.h"
#include "app/common/codelookup.h"
#include "app/common/counters.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/menuhint.h"
#include "app/groups/groupparts.h"
#include "app/common/prices.h"
#include "app/invoiceprint/printstate.h"
#include "app/invoices/invoicedoc.h"
#include "app/invoices/tasks.h"
#include "app/persons/ember_val.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::invoices {

namespace db = platform::db;
namespace gui = platform::gui;
using charging::Cents;
using charging::cents;
using charging::money;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }
void put(const char* field, const Value& v) { db::fieldPutByName(field, v); }

// A correcting invoice corrects the invoice its text names (that of the first listed line)
// and is settled the way that one is, so it carries that invoice's payment mode, as a storno
// invoice does; the person's own mode where that invoice is not found. szlafej selected;
// its record pointer moves.
std::string correctedPaymentMode(const std::string& okszla, const std::string& personMode) {
  // The stored reference holds the number in characters 1 to 10 and the year in 12 to 15;
  // character 11 is skipped. The number keeps its padding, since the seek key is the year followed
  // by the full ten characters.
  const std::string number = platform::LEFT(okszla, 10);
  const std::string year = platform::SUBSTR(okszla, 12, 4);
  if (platform::ALLTRIM(number).empty()) return personMode;
  const int order = db::DBSETORDER(5);  // year and invoice number
  const std::string mode = db::DBSEEK(Value(year + number), false) ? text("EFM") : std::string();
  db::DBSETORDER(order);
  return platform::ALLTRIM(mode).empty() ? personMode : mode;
}

// A discount group of the correcting invoice: a menu at a full price, or the supplement
// group "xxxx" of re-settled fee changes.
struct Group {
  std::string menu;
  // In the supplement group this is minus the ALAPFT of the first MENT_INK record met.
  Cents full = 0;
  int count = 0;
  Cents amount = 0;
  std::string invoice;  // the supplement group's earlier invoice, as stored
};

// The article's text, unit and VAT code with the VAT percent and order.
struct Article {
  std::string text, unit, vat;
  double percent = 0, order = 0;
};

Article article(const std::string& code) {
  const shell::SelectedAreaGuard back;
  // An unknown article leaves the texts empty and the percent 0, which makes netOf only round the
  // gross to whole forints.
  Article a;
  db::DBSELECTAREA("CIKK");
  if (shell::seekKey(Value(code))) {
    a.text = platform::ALLTRIM(text("CISZOV1"));
    a.unit = text("CMBJEL");
    a.vat = text("CAFASZ");
  }
  db::DBSELECTAREA("AFA");
  db::DBSETORDER(1);
  if (!platform::TRIM(a.vat).empty() && shell::seekKey(Value(a.vat))) {
    a.percent = num("BSZ");
    a.order = num("SORREND");
  }
  return a;
}

// The whole-forint net of a gross amount at a VAT percent (two decimals).
Cents netOf(Cents gross, double percent) {
  // With 27 percent pct is 2700; a gross of 127000 (1270 Ft) gives 1270000000 / 1270000 = 1000
  // forints, returned as 100000. Working in integers keeps binary fractions out of the tax split.
  const std::int64_t pct = std::llround(percent * 100);
  return invoiceprint::roundDiv(gross * 10000, (10000 + pct) * 100) * 100;
}

class Writer {
 public:
  Writer(journal::JournalUnit& unit, double number, const std::string& year) : unit_(unit), number_(number), year_(year) {}
  // Appends one SZLATET record, numbered from 1 within the invoice. The article is looked up first
  // and SZLATET selected afterwards, because put writes to the selected area. A rounding line
  // stores its gross as the net too, without a tax split.
  void line(const std::string& code, const std::string& suffix, double quantity, Cents gross, bool rounding = false) {
    const Article a = article(code);
    db::DBSELECTAREA("SZLATET");
    unit_.appendRecord();
    put("TSORSZ", Value(number_));
    put("TSZLASZ", Value(number_));
    put("TETSORSZ", Value(++count_));
    put("TEPER", Value(year_));
    put("TCIKKSZ", Value(code));
    put("TNEV1", Value(platform::LEFT(a.text + suffix, 70)));
    put("TAFA", Value(a.vat));
    put("TAFASOR", Value(a.order));
    put("TME", Value(a.unit));
    put("TMENNY", Value(quantity));
    put("TJEL", Value(item::Correcting));
    put("BELAD", Value(money(gross)));
    put("TELAD", Value(money(rounding ? gross : netOf(gross, a.percent))));
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  int count() const { return count_; }

 private:
  journal::JournalUnit& unit_;
  double number_;
  std::string year_;
  int count_ = 0;
};

// The amount of a line in its menu group and the change of the group's portion count.
std::pair<Cents, int> groupShare(const RefundLine& l, bool consumed) {
  const Cents tadag = cents(l.tadag), stadag = cents(l.stadag);
  // An "L" line gives back the whole stadag; a line whose tadag is 0 counts 0 here, others their
  // difference. For "M" the block below replaces this: tadag 300 against stadag 500 gives -200, or
  // 200 if the day was consumed; tadag 0 against 500 gives -500, or 0 if consumed.
  Cents y = l.utalt == "L" ? -stadag : tadag == 0 ? 0 : tadag - stadag;
  if (l.utalt == "M") {
    if (consumed) y = y > 0 ? tadag : y < 0 ? -y : 0;
    else y = tadag - stadag;
  }
  // "V" and "M" lines count by the sign of their amount, blank and "P" lines count up whatever the
  // amount, and others, such as "L", count down. "V" with 800 against 500 gives 300 and 1; with
  // 500 against 800 it gives -300 and -1.
  const bool plus = l.utalt == " " || l.utalt.empty() || l.utalt == "P" || ((l.utalt == "V" || l.utalt == "M") && y >= 0);
  return {y, plus ? 1 : -1};
}

}  // namespace

std::vector<RefundLine> refundLines(const std::string& wazon, platform::Date veg, double& checkSum) {
  std::vector<RefundLine> out;
  Cents sum = 0;
  db::DBSELECTAREA("INKA");
  db::DBSETORDER(2);
  // The seek gives only the leading part of the key and lands on the person's first line; the walk
  // ends at the first record of another person or kind, or one whose ZARVA is not "*".
  for (db::DBSEEK(Value("K" + wazon)); !db::DBEOF() && text("IG_KOD") == wazon && INDI6() == "K" && text("ZARVA") == "*";
       db::DBSKIP()) {
    RefundLine l;
    l.datum = db::fieldGetByName("DATUM").date();
    l.menu = text("MENU_K");
    l.tmod = text("TMOD");
    l.tadag = num("TADAG");
    l.stadag = num("STADAG");
    l.okszla = text("OKSZLA");
    l.utalt = text("UTALT");
    // checkSum covers only days up to veg, while the returned list holds later ones too, so it can
    // differ from refundTotal. VISSZAFIZ decides on checkSum, but the invoice is made for the
    // whole list.
    if (l.datum <= veg) sum += cents(l.tadag) - cents(l.stadag);
    out.push_back(l);
  }
  for (RefundLine& l : out) {
    l.menuName = shell::JIXSEEKTEXT("menu", Value(l.menu), "NEV");
    l.tmodName = shell::JIXSEEKTEXT("terites", Value(l.tmod), "SESZOV");
    l.walapar = AR_KERESO(l.menu, platform::pub<std::string>("pub_tkod"), l.datum, std::string());
  }
  db::DBSELECTAREA("INKA");
  checkSum = money(sum);
  return out;
}

std::string nothingToRefundText(const std::vector<RefundLine>& lines, platform::Date veg) {
  const std::string refusal = "Nincs lekezelendő lemondás";
  if (lines.empty())
    return refusal + "\r\rA személynek nincs elszámolt, utólag lemondott vagy módosított napja. Lemondás: " +
           kMenuOrdersByPerson + " menüpont, az elszámolt időszakban a nap jelölésének törlése, majd Rendben.";
  // Later cancellations are told by their negative sum: a day after veg with tadag 0 and stadag
  // 600 gives -60000, shown as 600 Ft. A sum of zero or more falls through to the last text.
  Cents later = 0;
  for (const RefundLine& l : lines)
    if (l.datum > veg) later += cents(l.tadag) - cents(l.stadag);
  if (later < 0)
    return refusal + "\r\rA " + platform::DTOC(veg) + " utáni napok lemondása (" +
           platform::ALLTRIM(platform::STR(money(-later), 10)) +
           " Ft) a nap elmúltával számolható el itt; addig a következő elszámolás (" + kMenuCharging +
           " menüpont) számlája írja jóvá.";
  return refusal + "\r\rAz elszámolt napok változása nem visszafizetés: a következő elszámolás (" + kMenuCharging +
         " menüpont) számlázza.";
}

double refundTotal(const std::vector<RefundLine>& lines) {
  // Summed in cents so that adding many lines does not gather floating-point error. One day with 0
  // against 650 gives -650.
  Cents t = 0;
  for (const RefundLine& l : lines) t += cents(l.tadag) - cents(l.stadag);
  return money(t);
}

namespace {

// Locks every line of the task in the order the task read them (as every refund locks
// them, so two never wait on each other) and compares it with what was read; false, with
// the locks let go, at the first that differs or is gone.
bool linesLockedAsRead(const RefundTask& task) {
  db::DBSELECTAREA("INKA");
  db::DBSETORDER(2);
  for (const RefundLine& l : task.lines) {
    // The lock comes before the comparisons, so no other workstation can change the line between
    // check and write. The doubles can be compared exactly, as both sides were read from the same
    // field.
    const bool same = db::DBSEEK(Value("K" + task.wazon + platform::DTOC(l.datum) + l.menu)) && kerno::REC_LOCK() &&
                      !db::DELETED() && text("ZARVA") == "*" && num("TADAG") == l.tadag && num("STADAG") == l.stadag &&
                      text("UTALT") == l.utalt && text("OKSZLA") == l.okszla;
    if (!same) {
      db::DBUNLOCK();
      return false;
    }
  }
  return true;
}

}  // namespace

std::string refundChangedText() {
  return "A személy elszámolt napjai közben megváltoztak egy másik munkahelyen, a helyesbítő számlát nem "
         "készítettem el!\r\rKérem nézze meg újra a lemondásokat!";
}

// Returns the new invoice's number, or 0 with nothing written when the lines no longer match. It
// settles the lines first, then takes the number, books the total on the person and writes header
// and items; the item count goes into the header last, when it is known.
double refundWrites(const RefundTask& task) {
  if (!linesLockedAsRead(task)) return 0;
  journal::UnitFor person = journal::personFor(task.wazon);
  if (platform::ALLTRIM(person.name).empty()) person.name = task.nev;
  journal::JournalUnit unit;
  unit.begin("visszafiz", journal::unitFor(person));
  const Cents T = cents(refundTotal(task.lines));
  std::vector<Group> rezso;
  shell::MYSELECT("ment_ink");
  for (const RefundLine& l : task.lines) {
    bool consumed = false;
    db::DBSELECTAREA("MENT_INK");
    if (db::DBSEEK(Value(task.wazon + platform::DTOC(l.datum)))) {
      auto g = std::find_if(rezso.begin(), rezso.end(), [](const Group& x) { return x.menu == "xxxx"; });
      // All MENT_INK records gather in one group, which keeps the base amount and invoice of the
      // first. With ALAPFT 500 and two records whose larger amount is 600, it ends at count 2,
      // base -1000 and amount -1200, so its discount line carries -200.
      if (g == rezso.end()) g = rezso.insert(rezso.end(), Group{"xxxx", -cents(num("ALAPFT")), 0, 0, text("SZLASZ")});
      g->amount -= cents(std::max(num("STADAG"), num("TADAG")));
      ++g->count;
      unit.changeRecord([] { db::DBDELETE(); });
      consumed = true;
    }
    if (task.kedvkell) {
      // The full price is part of the group's key: the same menu at two prices makes two groups,
      // so that price times count holds for each.
      const Cents full = cents(l.walapar);
      auto g = std::find_if(rezso.begin(), rezso.end(),
                            [&](const Group& x) { return x.menu == l.menu && x.full == full; });
      if (g == rezso.end()) g = rezso.insert(rezso.end(), Group{l.menu, full, 0, 0, ""});
      const auto [y, step] = groupShare(l, consumed);
      g->amount += y;
      g->count += step;
    }
    db::DBSELECTAREA("INKA");
    db::DBSETORDER(2);
    if (db::DBSEEK(Value("K" + task.wazon + platform::DTOC(l.datum) + l.menu))) {
      kerno::REC_LOCK();
      unit.before();
      // Zeroed amounts keep the day from being refunded twice: refundLines may read the line
      // again, but it adds nothing to the sums.
      put("STADAG", Value(0));
      put("TADAG", Value(0));
      put("UTALT", Value(" "));
      put("VIFI", Value(true));
      unit.after();
      db::DBCOMMIT();
      // The task's other lines stay locked until they are written.
      db::DBRUNLOCK(db::RECNO());
    }
  }

  shell::MYSELECT("paramet");
  const double number = unit.takeNumber();
  shell::MYSELECT("cikk", false, std::nullopt, true);
  shell::MYSELECT("afa", false, std::nullopt, true);
  shell::MYSELECT("szlatet");

  // The total up to the nearest multiple of 5 forints, unless the addressee is left out.
  Cents R = 0;
  if (!platform::contains(task.skod, task.f_kiskod) && task.f_ker == "I") {
    // Doubling turns rounding to 5 into rounding to 10: T = -123300 (-1233 Ft) gives -246600,
    // rounded to -247000 and halved to -123500, so R is -200 and the total -1235 Ft.
    const Cents twice = invoiceprint::roundDiv(T * 2, 1000) * 1000;  // ROUND(T * 2, -1) in hundredths
    R = charging::roundForint(twice / 2 - T);
  }
  const Cents total = T + R;

  selectPerson(task.wazon);
  const std::string personMode = text("FKOD");
  kerno::REC_LOCK();
  unit.sum("PASZKI", money(total));
  unit.sum("PADBKI", 1);
  put("PASZKI", Value(num("PASZKI") + money(total)));
  put("PADBKI", Value(num("PADBKI") + 1));
  db::DBCOMMIT();
  db::DBUNLOCK();

  shell::MYSELECT("szlafej");
  // This moves the szlafej pointer, so it must come before the new record is appended; done
  // afterwards, the header fields would go into the invoice it found.
  const std::string mode = correctedPaymentMode(task.lines.empty() ? std::string() : task.lines.front().okszla, personMode);
  unit.appendRecord();
  const long header = db::RECNO();
  const platform::Date today = platform::DATE();
  put("ESZLASZ", Value(number));
  put("ESORSZ", Value(number));
  put("EPART", Value(task.skod));
  put("EKAZON", Value(task.wazon));
  put("EPER", Value(task.year));
  put("EFM", Value(mode));
  for (const char* f : {"ETDAT", "ESZDAT", "EFIHAT", "EUTDAT"}) put(f, Value(today));
  put("EJEL", Value(status::Correcting));
  // The invoice is marked as owing its print from the start, so a print that is broken off can
  // still be offered by offerOwedPrints at the next run.
  put("STJEL", Value(printMark::Owed));
  put("PLD_SZ", Value(task.copies));
  put("MAS_SZ", Value(task.stated));
  put("ESZOSSZ", Value(money(total)));
  put("EBRUTTO", Value(money(total)));
  put("ESZOVEG1", Value((task.lines.empty() ? std::string() : task.lines.front().okszla) + "  számla helyesbítése"));
  put("ETETEL", Value(1));
  db::DBCOMMIT();
  db::DBUNLOCK();

  Writer w(unit, number, task.year);
  if (R != 0) w.line("0010", "", 0, R, true);
  const std::string monthName = shell::HONAPNEV(task.kezd.month());
  const std::string month = charging::mealItemSuffix(monthName, "", platform::TRIM(task.nev), false);
  if (task.kedvkell) {
    // Groups of two menus (lunch and a snack) would make two lines of the same text.
    for (const Group& g : rezso) {
      // The two lines of a group together make its amount. One "L" line of 650 Ft at a full price
      // of 800 Ft gives count -1, base -80000 and amount -65000, so the second line is 15000, or
      // 150 Ft.
      const Cents base = g.full * g.count;
      const bool named = std::any_of(rezso.begin(), rezso.end(),
                                     [&](const Group& o) { return o.menu != "xxxx" && o.menu != g.menu; });
      const std::string suffix =
          g.menu == "xxxx" ? "- korrekció (" + g.invoice + ")"
                           : charging::mealItemSuffix(monthName, shell::JIXSEEKTEXT("menu", Value(g.menu), "NEV"),
                                                      platform::TRIM(task.nev), named);
      w.line("0001", suffix, 1, base);
      // Beside another group's lines a bare discount line would read as theirs.
      const std::string own = rezso.size() < 2 ? std::string()
                              : g.menu == "xxxx"
                                  ? suffix
                                  : charging::discountItemSuffix(monthName, shell::JIXSEEKTEXT("menu", Value(g.menu), "NEV"), named);
      if (base != g.amount) w.line("0002", own, 0, g.amount - base);
    }
  } else if (!(task.szlaw && T == 0)) {
    // Without discount itemising the whole T goes into one line. It is left out only when T is 0
    // and szlaw is set.
    w.line("0001", month, 1, T);
  }
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(header);
  kerno::REC_LOCK();
  unit.before();
  put("ETETEL", Value(w.count()));
  unit.after();
  db::DBCOMMIT();
  db::DBUNLOCK();
  // Comes after the last write; a break before it leaves the unit unfinished for
  // recoverBrokenUnits, which VISSZAFIZ calls at its start.
  unit.done();
  return number;
}

// ---------------------------------------------------------------- layout

_VISSZA::_VISSZA(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{335, 90}),
                      size.value_or(gui::Size{513, 330}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("vissza");
  nev = label({12, 272}, {288, 20}, "", kLeft, "10.System Bold");
  csoport = label({312, 272}, {184, 20}, "", kLeft);
  broz = arrayBrowse({12, 64}, {480, 204});
  ft = entry({412, 40}, {80, 20});
  g_ren = button({12, 8}, {100, 24}, "~Rendben");
  g_kil = button({124, 8}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({468, 8});
}

gui::Window& _VISSZA::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {nev, csoport, broz, g_kil, pbHelp, g_ren, ft});
  return *this;
}

const platform::ClassInfo& _VISSZA::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_VISSZA", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

VISSZA::VISSZA(RefundTask& task, const InvoicePrintSettings& settings, const std::string& groupName,
               gui::WindowPtr parent, gui::WindowPtr owner)
    : _VISSZA(std::move(parent), std::move(owner)), task_(task), settings_(settings) {
  setTitle("Lemondásból adodó visszafizetés");
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  nev->setCaption(platform::TRIM(task.nev));
  csoport->setCaption(groupName);
  tmb = Value::array();
  for (const RefundLine& l : task.lines)
    tmb.items().push_back(Value::array({Value(l.datum), Value(l.menu), Value(l.menuName), Value(l.tmod),
                                        Value(l.tmodName), Value(l.tadag), Value(l.stadag), Value(l.walapar),
                                        Value(l.okszla), Value(l.utalt)}));
  broz->connectarray(tmb);
  broz->enableorder(false);
  broz->enablesearch(false);
  broz->cursorMode = 3;
  broz->hScroll = false;
  // The leading number is the 1-based place in the rows built above: 1 is the date, 3 menuName, 5
  // tmodName, 6 tadag and 7 stadag. A value inserted into the rows shifts these.
  for (const Value& c : {Value::array({1, "Dátum", "D", 7, 0}), Value::array({3, "Menü", "C", 9, 0}),
                         Value::array({5, "Térítésimód", "C", 9, 0}), Value::array({6, "Követelés", "N", 8, 0}),
                         Value::array({7, "Befizetés", "N", 8, 0})})
    broz->addcolumna(c);
  ft->Picture(Value("@KR 999 999.99"));
  ft->SetData(Value(refundTotal(task.lines)));
  g_ren->Activate(action([this] { ok(); }));
  g_kil->Activate(action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = "vissza";
}

gui::Window& VISSZA::create() {
  if (Status() == 1) return *this;
  _VISSZA::create();
  if (Status() != 1) return *this;
  // The total is shown, not entered: the invoice uses refundTotal of the lines, so a typed value
  // would have no effect.
  ft->disable();
  return *this;
}

void VISSZA::ok() {
  int copies = 0, stated = 0;
  PLD_BE(1, Value(shared_from_this()), copies, stated, settings_.pub_pldsz.value_or(1),
         settings_.pub_massz.value_or(0));
  if (copies == 0) return;
  kerno::Progress progress;
  task_.copies = copies;
  task_.stated = stated;
  const double number = refundWrites(task_);
  // 0 means the lines changed since they were read; the form closes because its list is out of
  // date, and choosing the person again reads it afresh.
  if (number == 0) {
    progress.stop();
    kerno::HIBAUZ(refundChangedText(), std::nullopt, Value(shared_from_this()));
    EndDialog(Value(false));
    return;
  }
  printOwed(settings_, &progress);
  EndDialog(Value(true));
}

const platform::ClassInfo& VISSZA::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("VISSZA", {&_VISSZA::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void VISSZAFIZ() {
  if (shell::MENUTILT()) return;
  journal::recoverBrokenUnits();
  // A correcting invoice whose print was broken off settled its person's changed days: its
  // print comes first.
  offerOwedPrints();
  RefundTask task;
  task.year = invoiceYearNow();
  task.kedvkell = platform::pub<bool>("pub_kedvkell");
  task.szlaw = platform::pub<bool>("pub_szlaw");
  // A missing variable, or one that is not a date, falls back to today.
  const auto date = [](const char* name) {
    const Value v = platform::memvarGet(name).value_or(Value());
    return v.isDate() ? v.date() : platform::DATE();
  };
  task.kezd = date("kezd");
  task.veg = date("veg");
  // Runs while the tables open; the person chooser stops it.
  kerno::Progress progress;
  InvoicePrintSettings settings = FIXMEM();
  settings.pub_szkep = plainLayout(settings.pub_szkep.value_or(""));
  NYIT_EXTRA(Value(0), "menu", false, std::nullopt, true);
  kerno::NYIT(Value(0), "fixmem", std::nullopt, std::nullopt, true);
  task.f_kiskod = shell::seekKey(Value(" 60")) ? platform::ALLTRIM(text("AERT")) : std::string();
  task.f_ker = shell::seekKey(Value(" 70")) ? platform::ALLTRIM(text("AERT")) : std::string();
  NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  kerno::NYIT(Value(0), "terites", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "inka");
  db::DBSETORDER(2);
  kerno::NYIT(Value(0), "atorzs");
  // Runs until the chooser returns 0. The one task object serves each person in turn, so its
  // person fields and lines are filled again before a form is made.
  for (;;) {
    std::string mszsz;
    if (persons::EMBER_VAL(2, mszsz) == 0) {
      progress.stop();
      break;
    }
    db::DBSELECTAREA("ATORZS");
    if (text("TOROLT") == "*") {
      // A person who died or left is marked only after her last days were settled; a refund
      // found after the mark is made with the mark taken off for it.
      const std::string name = text("NEV");
      // For a marked person the lines are read just to tell the amount due; continue then leads
      // back to the chooser without an invoice.
      double check = 0;
      const std::vector<RefundLine> lines = refundLines(text("KOD"), task.veg, check);
      progress.stop();
      const double total = refundTotal(lines);
      kerno::HIBAUZ(persons::markedInvalidText(
          name, "helyesbítő számla nem készül neki",
          lines.empty() ? "Elszámolt, utólag lemondott vagy módosított napja nincs."
          : total < 0   ? "Elszámolt, utólag lemondott vagy módosított napjai után " +
                            platform::ALLTRIM(platform::STR(-total, 12)) + " Ft visszatérítés jár."
                        : std::string(),
          lines.empty() ? std::string() : "készítse el itt a helyesbítő számlát"));
      db::DBSELECTAREA("ATORZS");
      continue;
    }
    task.wazon = text("KOD");
    task.nev = text("NEV");
    task.skod = text("SKOD");
    const std::string group = shell::JIXSEEKTEXT("igenylo", db::fieldGetByName("IKOD"), "NEV");
    double check = 0;
    task.lines = refundLines(task.wazon, task.veg, check);
    progress.stop();
    db::DBSELECTAREA("ATORZS");
    // Only days up to veg decide: -500 and 700 there make 200 and are refused, with a message that
    // the next settlement bills the change.
    if (task.lines.empty() || check >= 0) {
      kerno::HIBAUZ(nothingToRefundText(task.lines, task.veg));
      continue;
    }
    auto form = std::make_shared<VISSZA>(task, settings, group, groups::appWindow(), groups::appWindow());
    form->SetModal();
    form->create();
    kerno::MYCENTER(Value(vexa2::GETAPP()), form);
    form->ShowModal();
    kerno::FILTOR("work*.db*", platform::sys::scratchDirectory());
    db::DBSELECTAREA("ATORZS");
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::invoices
