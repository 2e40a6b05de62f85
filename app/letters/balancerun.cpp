/*
 * Gathers one quarter's balance rows from the source tables into a scratch table and supplies the
 * sums, headings and amounts that turn those rows into output. The work table is opened or renewed
 * first, then the source tables, and only then can the gathering run, because it moves between
 * them by alias and by the index orders set at opening. For each person the invoices become rows
 * first, and the payments are then added into those rows by key. The currently selected work area
 * and its record pointer are shared state: the field readers depend on them and the loops restore
 * them. The finished rows are copied out into plain structures, so that summing and drawing no
 * longer touch the table.
 */
#include "app/letters/balancerun.h"

#include <filesystem>

#include "app/common/codelookup.h"
#include "app/shell/lookups.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::letters {

namespace db = platform::db;
using platform::Date;
using platform::Value;

namespace {

// BDAT, BOSSZ and BMEGJ stay blank when a row is appended and are filled only when a payment finds
// it. CSZAMLA repeats SZLASZ as right-aligned text, so that it can be joined into the character
// index keys.
const std::vector<db::FieldSpec> kWorkFields{
    {"DOLGAZON", 'C', 5, 0}, {"DOLGNEV", 'C', 30, 0}, {"IKOD", 'C', 3, 0},  {"PARTNER", 'C', 5, 0},
    {"INDTIPUS", 'C', 1, 0}, {"EPER", 'C', 4, 0},     {"SZLASZ", 'N', 10, 0}, {"CSZAMLA", 'C', 10, 0},
    {"SZDAT", 'D', 8, 0},    {"OSSZ", 'N', 10, 0},    {"MEGJ", 'C', 15, 0},   {"EJEL", 'N', 2, 0},
    {"BDAT", 'D', 8, 0},     {"BOSSZ", 'N', 10, 0},   {"BMEGJ", 'C', 15, 0}};

// This and the two readers below take the field from whichever area is selected, so a caller must
// select the table first and read what it needs before selecting another.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double number(const char* field) { return db::fieldGetByName(field).numOr(0); }
Date date(const char* field) {
  const Value v = db::fieldGetByName(field);
  return v.isDate() ? v.date() : Date();
}
bool blank(const std::string& s) { return platform::ALLTRIM(s).empty(); }
// Both end days count as inside; an undated record is never inside.
bool within(Date d, const BalanceRun& run) { return !d.isEmpty() && d >= run.akt_tol && d <= run.akt_ig; }

// An invoice or payment of the person in the quarter (the activity test of "van"): an
// invoice of the run's year or later that is neither prepared nor a storno document, or
// any payment, dated within the quarter.
bool activeInQuarter(const BalanceRun& run, const std::string& kod) {
  db::DBSELECTAREA("szlafej");
  // The key is the person's code and the four-character year, so the walk starts past the earlier
  // years. It ends when the code changes, not the year, so invoices filed under later years are
  // tested by their date too.
  if (db::DBSEEK(Value(kod + platform::STR(run.akt_ev, 4)))) {
    for (; !db::DBEOF() && text("EKAZON") == kod; db::DBSKIP()) {
      const int ejel = static_cast<int>(number("EJEL"));
      if (within(date("ESZDAT"), run) && ejel != 1 && ejel != 8) return true;
    }
  }
  db::DBSELECTAREA("befizet");
  db::DBSEEK(Value(kod));
  for (; !db::DBEOF() && text("BPART") == kod; db::DBSKIP())
    if (within(date("BDATUM"), run)) return true;
  return false;
}

// The remark of a gathered invoice; an unknown payment mode keeps the remark before.
void invoiceRemark(const BalanceRun& run, int ejel, std::string& megj) {
  // The document's state outranks its payment mode: only states without a remark of their own
  // reach the lookup below.
  switch (ejel) {
    case 3: megj = "Sztornozva"; return;
    case 4: megj = "Helyesbített"; return;
    case 9:
    case 6: megj = "Helyesbítő"; return;
    default: break;
  }
  const std::string efm = platform::ALLTRIM(text("EFM"));
  // Mode "2" reads slot 1. With any other code megj is not touched, and as the caller holds it
  // across persons, the remark may come from the previous person's invoice.
  if (efm.size() == 1 && efm[0] >= '1' && efm[0] <= '4') megj = run.fmodnev[efm[0] - '1'];
}

std::string paymentRemark(const std::string& type, double amount) {
  if (type == "3") return "Befizetés";
  if (type == "2") return "Étk.utalv";
  return amount > 0 ? "Utalás" : "Visszafizetés";
}

void gatherInvoices(const BalanceRun& run, const std::string& kod, const Value& person, std::string& megj) {
  db::DBSELECTAREA("szlafej");
  db::DBSEEK(Value(kod));
  // The step selects szlafej again before skipping, since the body leaves "work" selected; without
  // that the skip would move in the wrong table.
  for (; !db::DBEOF() && text("EKAZON") == kod; db::DBSELECTAREA("szlafej"), db::DBSKIP()) {
    const int ejel = static_cast<int>(number("EJEL"));
    const double szlasz = number("ESZLASZ");
    const Date szdat = date("ESZDAT");
    if (szlasz == 0 || szdat > run.akt_ig || ejel == 1 || ejel == 8) continue;
    invoiceRemark(run, ejel, megj);
    const Value eper = db::fieldGetByName("EPER");
    // A cancelled invoice (3) owes nothing but still gets a row, so that a payment naming it finds
    // one.
    const double ossz = ejel == 3 ? 0 : number("ESZOSSZ");
    db::DBSELECTAREA("work");
    db::DBAPPEND();
    const auto& p = person.items();
    db::fieldPutByName("DOLGAZON", p[0]);
    db::fieldPutByName("DOLGNEV", p[1]);
    db::fieldPutByName("IKOD", p[2]);
    db::fieldPutByName("PARTNER", p[3]);
    // For the second quarter of 2024 an invoice of 31 March is "E" and one of 1 April is "U".
    db::fieldPutByName("INDTIPUS", Value(szdat >= run.akt_tol ? "U" : "E"));
    db::fieldPutByName("EPER", eper);
    db::fieldPutByName("SZLASZ", Value(szlasz));
    db::fieldPutByName("CSZAMLA", Value(platform::STR(szlasz, 10)));
    db::fieldPutByName("SZDAT", Value(szdat));
    db::fieldPutByName("OSSZ", Value(ossz));
    db::fieldPutByName("MEGJ", Value(megj));
    db::fieldPutByName("EJEL", Value(ejel));
  }
}

// Adds the person's payments into their invoices' rows; the message when one names an
// invoice without a row.
std::optional<std::string> addPayments(const BalanceRun& run, const std::string& kod) {
  db::DBSELECTAREA("befizet");
  db::DBSEEK(Value(kod));
  for (; !db::DBEOF() && text("BPART") == kod; db::DBSELECTAREA("befizet"), db::DBSKIP()) {
    const Date paid = date("BDATUM");
    // Passed over before the seek: a later payment may name an invoice dated after the quarter,
    // which has no row and would stop the run.
    if (paid > run.akt_ig) continue;
    const double amount = number("BOSSZ");
    const std::string remark = paymentRemark(text("BTIPUS"), amount);
    // Has to match the first index key of "work" to the character. Person "00012", period "2024"
    // and invoice 57 seek "00012", "2024" and 57 padded to ten places.
    const std::string invoice = text("BEPER") + platform::STR(number("BSZLASZ"), 10);
    db::DBSELECTAREA("work");
    if (!db::DBSEEK(Value(kod + invoice)))
      return "Nem létező számlára hivatkozik a befizetés (" + kod + " " + invoice + ")";
    db::fieldPutByName("BDAT", Value(paid));
    // BOSSZ is read from the work row here, while amount came from the payment. Payments of 5000
    // and 3000 on one invoice add up to 8000, but the date and remark kept are those of the last
    // one read.
    db::fieldPutByName("BOSSZ", Value(number("BOSSZ") + amount));
    db::fieldPutByName("BMEGJ", Value(remark));
  }
  return std::nullopt;
}

}  // namespace

// Overpayments are collected as positive amounts: 12000 invoiced and 15000 paid returns -3000 and
// raises ek by 3000.
double BalanceSums::add(const WorkRow& row) {
  const double balance = row.ossz - row.bossz;
  t += row.ossz;
  k += row.bossz;
  if (balance >= 0) et += balance;
  else ek -= balance;
  return balance;
}

// With et 5000 and ek 2000 it leaves 3000 and 0. The difference is unchanged, so rows added
// afterwards still lead to the right closing balance; t and k are not touched.
std::array<double, 2> BalanceSums::open() {
  const double balance = closing();
  et = balance > 0 ? balance : 0;
  ek = balance > 0 ? 0 : -balance;
  return {et, ek};
}

// Any day of the quarter would serve; quarter 2 gives 1 June, hence 1 April and 30 June.
std::array<Date, 2> quarterDays(int year, int quarter) {
  const Date last = Date::fromYmd(year, quarter * 3, 1);
  return {platform::BOQ(last), platform::EOQ(last)};
}

bool openWorkTable(BalanceRun& run) {
  const std::string dir = platform::sys::scratchDirectory();
  if (dir.empty()) return false;
  run.workFile = dir + "work";
  if (!db::DBCREATE(run.workFile + ".dbf", kWorkFields)) return false;
  db::DBSELECTAREA(0);
  if (!db::DBUSEAREA(false, std::nullopt, run.workFile + ".dbf", "work", false)) return false;
  db::DBCREATEINDEX(run.workFile + ".ntx", "DOLGAZON+EPER+CSZAMLA");
  // "E" sorts before "U", so a person's older invoices come before those of the quarter, as the
  // opening balance needs.
  db::DBCREATEINDEX(run.workFile + "2.ntx", "IKOD+DOLGNEV+DOLGAZON+INDTIPUS+EPER+CSZAMLA+Str( EJEL,2)");
  // The list is rebuilt so that the order numbers are certain: 1 is the payment key, 2 the output
  // order. Both stay open while rows are written, which keeps both indexes current.
  db::ORDLISTCLEAR();
  db::ORDLISTADD(run.workFile + ".ntx");
  db::ORDLISTADD(run.workFile + "2.ntx");
  db::ORDSETFOCUS(1);
  return true;
}

bool renewWorkTable(BalanceRun& run) {
  if (db::SELECT("work") > 0) {
    // Closed first, because the files of an open table cannot be relied on to be erasable.
    db::DBSELECTAREA("work");
    db::DBCLOSEAREA();
  }
  kerno::FILTOR("work*.*", platform::sys::scratchDirectory());
  return openWorkTable(run);
}

void openSourceTables(BalanceRun& run) {
  NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  kerno::NYIT(Value(0), "cnevelod", false, std::nullopt, true);
  // Emptied so that a repeated opening does not list the predecessors twice.
  run.van_elod.clear();
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
    run.van_elod.push_back({date("JTOL"), date("JIG"), text("JCEGNEV")});
  kerno::NYIT(Value(0), "fizmod", false, std::nullopt, true);
  run.fmodnev = {};
  // Slot n holds the mode of code n; other codes have no slot.
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    const std::string code = platform::ALLTRIM(text("SEKUL"));
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '4')
      run.fmodnev[code[0] - '1'] = platform::ALLTRIM(text("SESZOV"));
  }
  kerno::NYIT(Value(0), "szlafej", false, std::nullopt, true);
  // The gathering seeks szlafej by person code, alone or with the year, and relies on this order.
  db::DBSETORDER(6);
  kerno::NYIT(Value(0), "befizet", false, std::nullopt, true);
  kerno::NYIT(Value(0), "atorzs", false, std::nullopt, true);
}

std::optional<std::string> gatherBalanceRows(BalanceRun& run, const BalanceChoices& c) {
  db::DBSELECTAREA("work");
  db::DBZAP();
  // The payments find their rows through this order, so it must stand until the gathering is over.
  db::ORDSETFOCUS(1);
  run.akt_azon = c.partner;
  run.akt_neve = c.nev;
  run.akt_ev = c.ev;
  run.akt_nev = c.negyed;
  const auto days = quarterDays(c.ev, c.negyed);
  run.akt_tol = days[0];
  run.akt_ig = days[1];

  db::DBSELECTAREA("atorzs");
  run.db = 0;
  if (run.doboz) run.doboz->indul(static_cast<double>(db::LASTREC()), std::string("Adatgyüjtés - 1/3 -   %"));
  const bool personMode = !blank(run.akt_azon);
  const std::string from = platform::PADR(c.csoptol, 3);
  // A blank upper end becomes "999"; the groups are compared as text, not as numbers.
  const std::string to = blank(c.csopig) ? std::string("999") : platform::PADR(c.csopig, 3);
  if (personMode) {
    db::DBSETORDER(3);
    db::DBSEEK(Value(run.akt_azon));
  } else {
    db::DBSETORDER(2);
    db::DBGOTOP();
    // The range starts at the first person whose group is not below the from-code.
    if (!blank(from)) db::DBSEEK(Value(from), true);
  }
  std::string megj;  // an invoice of an unknown payment mode keeps the remark before it
  // The loop runs to the end of the table even past the range or the chosen person; those who do
  // not match are counted for the progress window and skipped.
  for (; !db::DBEOF(); db::DBSELECTAREA("atorzs"), db::DBSKIP()) {
    run.db += 1;
    if (run.doboz) run.doboz->halad(run.db);
    const std::string kod = text("KOD");
    const std::string ikod = platform::PADR(text("IKOD"), 3);
    if (personMode ? kod != run.akt_azon : (ikod < from || ikod > to)) continue;
    const Value person = Value::array({db::fieldGetByName("KOD"), db::fieldGetByName("NEV"),
                                       db::fieldGetByName("IKOD"), db::fieldGetByName("SKOD")});
    const long recno = db::RECNO();
    const bool passes = !c.van || activeInQuarter(run, kod);
    if (passes) {
      gatherInvoices(run, kod, person, megj);
      // Rows gathered so far stay in "work", without the zero filter or the output order.
      if (auto stop = addPayments(run, kod)) return stop;
    }
    db::DBSELECTAREA("atorzs");
    db::DBGOTO(recno);
  }

  db::DBSELECTAREA("work");
  // Only possible after the payments are in: a cancelled invoice with a payment on it stays, one
  // without goes.
  if (c.nullas) {
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
      if (number("OSSZ") == 0 && number("BOSSZ") == 0) db::DBDELETE();
  }
  db::ORDSETFOCUS(2);
  db::DBGOTOP();
  run.sorszin = false;
  return std::nullopt;
}

// Starts from the top wherever the table stood, and leaves it at its end.
std::vector<WorkRow> workRows() {
  std::vector<WorkRow> rows;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    WorkRow r;
    r.dolgazon = text("DOLGAZON");
    r.dolgnev = text("DOLGNEV");
    r.ikod = text("IKOD");
    r.partner = text("PARTNER");
    r.indtipus = text("INDTIPUS");
    r.eper = text("EPER");
    r.cszamla = text("CSZAMLA");
    r.megj = text("MEGJ");
    r.bmegj = text("BMEGJ");
    r.szlasz = number("SZLASZ");
    r.ossz = number("OSSZ");
    r.bossz = number("BOSSZ");
    r.ejel = static_cast<int>(number("EJEL"));
    r.szdat = date("SZDAT");
    r.bdat = date("BDAT");
    rows.push_back(std::move(r));
  }
  return rows;
}

// The caller keeps remembered between rows. With a period ending 30 June 2015, the first invoice
// inside it returns the name and the next ones nothing; the first invoice outside all periods
// returns the owner's name, and those after it nothing.
std::optional<std::string> predecessorHeading(const BalanceRun& run, Date invoiceDate, Date& remembered) {
  if (run.van_elod.empty()) return std::nullopt;
  for (const Predecessor& p : run.van_elod) {
    if (invoiceDate < p.from || invoiceDate > p.to) continue;
    if (!remembered.isEmpty() && !(remembered < p.to)) return std::nullopt;
    remembered = p.to;
    return platform::ALLTRIM(p.name);
  }
  if (remembered.isEmpty()) return std::nullopt;
  remembered = Date();
  return platform::pub<std::string>("pub_tulaj");
}

std::string amountText(double value) { return shell::CSTF(value, 9); }

}  // namespace dorvanw::letters
