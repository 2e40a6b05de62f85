/*
 * Collects invoice items into the work table WORK for four kinds of statement and has them
 * printed. On each pass LIS_AFA creates WORK, opens the tables, asks for the days where the mode
 * needs them, then runs selectRows and printStatement. selectRows walks the persons and hands
 * those within the filter to spreadPayments in mode 1 or to selectInvoices in the others; both
 * write their rows through forEachItem and addRow. The functions share the database's selected
 * area, so a switch has to be undone before the next unqualified field is read.
 */
#include "app/vatlists/lisafa.h"

#include "app/common/siterange.h"
#include "app/vatlists/vatparts.h"

#include <array>
#include <cmath>
#include <vector>

#include "app/common/codelookup.h"
#include "app/groups/groupparts.h"
#include "app/orderlists/listparts.h"
#include "app/shell/lookups.h"
#include "classlib/appsvc/app.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::vatlists {

namespace db = platform::db;
using orderlists::fieldNumber;
using orderlists::fieldText;
using platform::STR;
using platform::Value;

// Only four digits from 0001 to 0013 have a slot of their own: "0005" gives 5, while "5", "0000"
// and "12A4" give kOtherSlot. The digit check comes before std::stoi, which throws on text that
// does not begin with a number.
int articleSlot(const std::string& code) {
  const std::string digits = platform::ALLTRIM(code);
  if (digits.size() != 4 || digits.find_first_not_of("0123456789") != std::string::npos) return kOtherSlot;
  const int n = std::stoi(digits);
  return n >= 1 && n <= kArticleSlots ? n : kOtherSlot;
}

std::string afaTitle(int mode) {
  switch (mode) {
    case 2: return "ÁFA kimutatás -- 0.- forintos számlák";
    case 3: return "ÁFA kimutatás -- késedelmes számlák";
    case 4: return "ÁFA kimutatás -- késve de befizett számlák";
    default: return "Befizetések könyvelése";
  }
}

namespace {

const std::vector<db::FieldSpec>& workFields() {
  static const std::vector<db::FieldSpec> f{
      {"KOD", 'C', 5, 0},     {"NEV", 'C', 30, 0},     {"DAT", 'D', 8, 0},      {"TPH", 'C', 2, 0},
      {"IKOD", 'C', 3, 0},    {"SZLASZ", 'N', 10, 0},  {"EPER", 'C', 4, 0},     {"EFOSSZ", 'N', 10, 0},
      {"ESZOSSZ", 'N', 10, 0}, {"TCIKKSZ", 'C', 4, 0}, {"TAFA", 'C', 1, 0},     {"BELAD", 'N', 15, 0},
      {"IKODNEV", 'C', 30, 0}, {"TPHNEV", 'C', 15, 0}, {"RESZ", 'L', 1, 0},     {"BEFIDAT", 'D', 8, 0}};
  return f;
}

// The article groups over which a payment's rounding difference is placed, in the order
// they are tried.
const std::array<std::vector<std::string>, 10>& korekcioCodes() {
  static const std::array<std::vector<std::string>, 10> codes{{{"0001", "0002"},
                                                               {"0006", "0007"},
                                                               {"0005", "0008"},
                                                               {"0004"},
                                                               {"0003"},
                                                               {"0009"},
                                                               {"0010"},
                                                               {"0011"},
                                                               {"0012"},
                                                               {"0013"}}};
  return codes;
}

// Running figures of one article group for one payment: the rounded amounts placed on it, and the
// WORK record number of its last row, which takes the rounding difference if the group is chosen.
struct Korekcio {
  double sum = 0;
  long lastRow = 0;
};

// The person being scanned, with the group and site it belongs to now.
struct Person {
  std::string wazon, wnev, wikod, wskod, group, site, siteName;
};

// A work row for the item under the record pointer of szlatet; szlatet stays selected.
long addRow(const Person& p, platform::Date dat, double szlasz, const std::string& eper, double belad,
            const Value& efossz, const Value& eszossz, bool resz, platform::Date befidat) {
  // The values are gathered before WORK is selected, because TCIKKSZ and TAFA are read unqualified
  // from the item in SZLATET; after the switch the same names would mean fields of the new row.
  const std::vector<std::pair<const char*, Value>> values{
      {"KOD", Value(p.wazon)},      {"NEV", Value(p.wnev)},       {"DAT", Value(dat)},
      {"TPH", Value(p.site)},       {"IKOD", Value(p.wikod)},     {"SZLASZ", Value(szlasz)},
      {"EPER", Value(eper)},        {"EFOSSZ", efossz},           {"ESZOSSZ", eszossz},
      {"TCIKKSZ", db::fieldGetByName("TCIKKSZ")}, {"TAFA", db::fieldGetByName("TAFA")},
      {"BELAD", Value(belad)},      {"IKODNEV", Value(p.group)},  {"TPHNEV", Value(p.siteName)},
      {"RESZ", Value(resz)},        {"BEFIDAT", Value(befidat)}};
  db::DBSELECTAREA("WORK");
  kerno::ADD_REC();
  for (const auto& [field, value] : values) db::fieldPutByName(field, value);
  const long row = static_cast<long>(db::RECNO());
  db::DBSELECTAREA("SZLATET");
  return row;
}

// Every item of an invoice, szlatet selected on it.
void forEachItem(double number, const std::string& year, const std::function<void()>& fn) {
  db::DBSELECTAREA("SZLATET");
  db::DBSEEK(Value(STR(number, 10) + year));
  for (; !db::DBEOF() && fieldNumber("TSZLASZ") == number && fieldText("TEPER") == year; db::DBSKIP(1)) {
    fn();
    // fn may leave another area selected, and DBSKIP has to move SZLATET.
    db::DBSELECTAREA("SZLATET");
  }
}

// Mode 1: each payment of the period spread over the items of the invoice it pays.
void spreadPayments(const AfaRun& run, const Person& p) {
  db::DBSELECTAREA("BEFIZET");
  db::DBSEEK(Value(p.wazon));
  // The loop's step selects BEFIZET again before skipping, as the body leaves another area
  // selected; a continue passes through it too.
  for (; !db::DBEOF() && fieldText("BPART") == p.wazon; db::DBSELECTAREA("BEFIZET"), db::DBSKIP(1)) {
    const platform::Date day = db::fieldGetByName("BDATUM").date();
    if (day < run.f.kezd || day > run.f.veg) continue;
    const double number = fieldNumber("BSZLASZ"), payment = fieldNumber("BOSSZ");
    const std::string year = fieldText("BEPER");
    // The invoice is looked up under the person's addressee of today.
    if (!shell::JIXSEEK("szlafej", Value(p.wskod + year + STR(number, 10)), "Found()").logicalOr(false)) continue;
    const Value efossz = db::fieldGetByName("SZLAFEJ->EFOSSZ"), eszossz = db::fieldGetByName("SZLAFEJ->ESZOSSZ");
    const double total = eszossz.numOr(0);
    const bool resz = payment != total;
    // A payment equal to the total takes the items as they are. Otherwise each item gets its
    // share, and a total of 0 gives the factor 0 in place of a division by zero.
    const double xszorz = !resz ? 1 : total == 0 ? 0 : payment / total;
    std::array<Korekcio, 10> korekcio{};
    double xxsum = 0;
    forEachItem(number, year, [&] {
      const double belad = platform::ROUND(fieldNumber("BELAD") * xszorz, 0);
      const long row = addRow(p, day, number, year, belad, efossz, eszossz, resz, {});
      const std::string code = fieldText("TCIKKSZ");
      for (std::size_t g = 0; g < korekcioCodes().size(); ++g) {
        const auto& codes = korekcioCodes()[g];
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) continue;
        korekcio[g].sum += belad;
        korekcio[g].lastRow = row;
        break;
      }
      xxsum += belad;
    });
    // Rounding item by item can miss the payment. With items of 333, 333 and 334 and 500 paid on
    // 1000, the factor 0.5 gives 167 three times, together 501, so -1 goes to the last row of the
    // first group whose sum is larger than 1 in size, and that row becomes 166. Articles outside
    // the groups do not take the difference.
    if (xxsum == payment) continue;
    for (const Korekcio& k : korekcio) {
      if (std::fabs(k.sum) <= 1) continue;
      db::DBSELECTAREA("WORK");
      db::DBGOTO(k.lastRow);
      db::fieldPutByName("BELAD", Value(fieldNumber("BELAD") + payment - xxsum));
      break;
    }
  }
}

// Modes 2 to 4: the person's invoices of the period that the mode asks for, item by item.
void selectInvoices(const AfaRun& run, const Person& p) {
  const platform::Date today = platform::DATE();
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(6);
  // A soft seek from the year before the period's first: without an exact key it stops at the next
  // higher one, and the loop then tests the person and the issue date of each invoice.
  db::DBSEEK(Value(p.wazon + STR(platform::YEAR(run.f.kezd) - 1, 4)), true);
  for (; !db::DBEOF() && fieldText("EKAZON") == p.wazon; db::DBSELECTAREA("SZLAFEJ"), db::DBSKIP(1)) {
    const platform::Date issued = db::fieldGetByName("ESZDAT").date();
    if (issued < run.f.kezd || issued > run.f.veg) continue;
    const double total = fieldNumber("ESZOSSZ"), paid = fieldNumber("EFOSSZ");
    const platform::Date due = db::fieldGetByName("EFIHAT").date();
    // Negative while the due date is still ahead. With 45 days asked, an invoice due 45 days ago
    // passes and one due 44 days ago does not.
    const double late = static_cast<double>(today.minus(due));
    bool resz = false;
    platform::Date first;
    if (run.mode == 2 && total != 0) continue;
    if (run.mode == 3 && (total == 0 || total == paid || late < run.knapok)) continue;
    const double number = fieldNumber("ESZLASZ");
    const std::string year = fieldText("EPER");
    if (run.mode == 4) {
      if (total == 0 || paid == 0 || late < run.knapok) continue;
      // A difference under 7 counts as paid in full: 994 paid on 1000 is not marked as partial,
      // 993 is.
      resz = std::fabs(total - paid) >= 7;
      // A far date to start from, so that the first payment read replaces it and min leaves the
      // earliest one.
      first = platform::Date::fromYmd(2222, 12, 31);
      db::DBSELECTAREA("BEFIZET");
      db::DBSEEK(Value(p.wazon + STR(number, 10) + year));
      for (; !db::DBEOF() && fieldText("BPART") == p.wazon && fieldNumber("BSZLASZ") == number &&
             fieldText("BEPER") == year;
           db::DBSKIP(1))
        first = std::min(first, db::fieldGetByName("BDATUM").date());
      if (static_cast<double>(first.minus(due)) < run.knapok) continue;
    }
    const Value efossz = run.mode == 4 ? Value(paid) : Value(0.0);
    forEachItem(number, year,
                [&] { addRow(p, issued, number, year, fieldNumber("BELAD"), efossz, Value(0.0), resz, first); });
  }
}

// The days question of modes 3 and 4; nothing when it is cancelled.
std::optional<double> askDays(int mode) {
  const Value v = kerno::ADATBE(Value(std::string()),
                                Value(mode == 3 ? "Ennél több napi késés" : "Ennél több napi késés után befizetve"),
                                Value(45.0), Value("@K 999"), Value(3.0), {}, {}, Value(true), {}, {}, {},
                                Value(vexa2::GETAPP()));
  if (v.isNil()) return std::nullopt;
  return v.numOr(0);
}

}  // namespace

bool createAfaWorkTable() {
  // The index has to follow the nested breaks of printStatement, with the VAT code ahead of the
  // invoice. Str pads the number to ten places with blanks, so 95 sorts before 120 as text too.
  return orderlists::createWorkTable(workFields(), "TPH+IKOD+KOD+TAFA+EPER+Str( SZLASZ,10 )");
}

void selectRows(const AfaRun& run, kerno::CSIKBOX& bar) {
  db::DBSELECTAREA("ATORZS");
  double count = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1)) {
    bar.halad(++count);
    Person p{fieldText("KOD"), fieldText("NEV"), fieldText("IKOD"), fieldText("SKOD"), {}, {}, {}};
    if (p.wikod < run.f.cstol || p.wikod > run.f.csig) continue;
    // A person whose group is not found in IGENYLO is left out. The lookup also places IGENYLO on
    // the group's record, from which the next two reads take name and site through the alias.
    if (!shell::JIXSEEK("igenylo", Value(p.wikod), "Found()").logicalOr(false)) continue;
    p.group = fieldText("IGENYLO->NEV");
    p.site = fieldText("IGENYLO->TELEP");
    if (!siteInRange(p.site, run.f.ttol, run.f.tig)) continue;
    p.siteName = shell::JIXSEEKTEXT("telep", Value(p.site), "NEV");
    if (run.mode == 1) spreadPayments(run, p);
    else selectInvoices(run, p);
  }
}

void LIS_AFA(int mode) {
  if (mode < 1 || mode > 4) mode = 1;
  AfaRun run;
  run.mode = mode;
  run.qfej = afaTitle(mode);
  const platform::Date today = platform::DATE();
  run.f.veg = today;
  // Mode 1 proposes the time from seven days back up to today, the other modes the year to date.
  run.f.kezd = mode == 1 ? today.plusDays(-7) : platform::BOY(today);
  runStatementPasses(run.qfej, run.f, [&run](kerno::CSIKBOX& bar) {
    if (!createAfaWorkTable()) return;
    kerno::NYIT(Value(0), "szlafej", std::nullopt, std::nullopt, true);
    // spreadPayments looks up invoices by addressee, year and number in this order; selectInvoices
    // switches the same table to order 6 itself.
    db::DBSETORDER(4);
    for (const char* t : {"szlatet", "befizet"}) kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
    // ATORZS is opened last so that it is the selected area when RECCOUNT gives the bar its
    // length.
    kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
    db::DBSETORDER(3);
    bar.create();
    bar.indul(static_cast<double>(db::RECCOUNT()), run.qfej + " %");
    if (run.mode >= 3) {
      const std::optional<double> days = askDays(run.mode);
      // The bar already exists when the days are asked, so cancelling has to close it before the
      // pass ends.
      if (!days) return bar.bezar();
      run.knapok = *days;
    }
    selectRows(run, bar);
    printStatement(run, bar);
  });
}

}  // namespace dorvanw::vatlists
