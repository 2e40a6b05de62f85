/*
 * Lists what the menus of a period cost: fees charged and discount and, where overhead is
 * monitored, net price, VAT, overhead and the amount to invoice. LIS_REZS opens the tables, asks
 * for the filter and runs two passes. gather turns each person's billing lines into WORK rows;
 * draw reads them in key order, with the current key, heading and running sums held in a RezsRun.
 * On a key change VALTAS closes the finished levels from the lowest up, still reading the old key,
 * and after a new site or group LAP_DOBO then updates the heading from the new one.
 */
#include "app/orderlists/lisrezs.h"

#include <algorithm>

#include "app/common/calendar.h"
#include "app/common/codelookup.h"
#include "app/common/period.h"
#include "app/common/prices.h"
#include "app/orderlists/listparts.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::orderlists {

namespace db = platform::db;
using platform::Date;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

// Position in run.fejt as LAP_DOBO builds it: title 0, site 1, period 2, captions 3, rule 4, group
// 5. A row inserted there before the group moves this index.
constexpr std::size_t kGroupRow = 5;  // the header's meal-group line

bool pubFlag(const char* name) { return platform::memvarGet(name).value_or(Value(false)).logicalOr(false); }

// The amount columns of a line just begun: the right edge of each, and which need the
// overhead monitoring.
struct AmountColumn {
  // Index into the sums as rowSums fills them: net 0, VAT 1, charged 2, discount 3, overhead 4, to
  // invoice 6.
  std::size_t at;
  double right;
  bool rezsiOnly;
};
// The right edges repeat those of the captions in LAP_DOBO; a column moved in one place has to be
// moved in the other.
constexpr AmountColumn kColumns[] = {{0, 950, true}, {1, 1100, true}, {4, 1550, true},
                                     {6, 1700, true}, {2, 1250, false}, {3, 1400, false}};

void amountColumns(RezsRun& run, const RezsRun::Sums& s) {
  for (const AmountColumn& c : kColumns)
    if (run.rezsi || !c.rezsiOnly) run.obi->nprint(shell::CSTF(s[c.at], 10), c.right, 0);
}

// A label on a new line, ending at x 600.
void label(RezsRun& run, const std::string& text) { run.obi->print(text, 0, std::nullopt, run.fsors, 300, 600); }

void addSums(RezsRun::Sums& into, const RezsRun::Sums& from) {
  // Index 5 is left out: rowSums does not fill it and no column prints it. The VAT on the overhead
  // reaches the list inside the amount to invoice.
  for (std::size_t k : {0, 1, 2, 3, 4, 6}) into[k] += from[k];
}

// The site or firm summary: one line per menu in code order, then the total.
void summary(RezsRun& run, std::vector<RezsRun::MenuSums>& menus, const char* rule, const char* totalLabel) {
  RezsRun::Sums total{};
  // Pages begun during a summary carry no group name.
  run.fejt[kGroupRow].cells[0].text = "";
  run.obi->fejlec(run.fejt, 200);
  label(run, rule);
  // Menus were collected in the order they first turned up, group after group, so code order has
  // to be made here. This reorders the caller's vector.
  std::stable_sort(menus.begin(), menus.end(),
                   [](const RezsRun::MenuSums& a, const RezsRun::MenuSums& b) { return a.menu < b.menu; });
  for (const RezsRun::MenuSums& m : menus) {
    run.obi->fejlec(run.fejt, 200);
    label(run, m.menu + " " + m.name);
    amountColumns(run, m.sums);
    addSums(total, m.sums);
  }
  label(run, totalLabel);
  amountColumns(run, total);
}

// One entry of a person's billing lines: menu, price date, unit price, lines counted, fees
// charged, overhead percent, fee type.
struct Entry {
  std::string menu;
  Date from;
  double price = 0, lines = 0, charged = 0, overhead = 0;
  std::string feeType;
};

// The valid-from date of the full price AR_KERESO just used; empty when no rate of the menu
// was in force on the day (the rate table then rests on whatever row its search ended).
Date priceDate(const std::string& menu, const std::string& feeType, Date day) {
  // Reads the position AR_KERESO left in TERITFT, so no other search of that table may come in
  // between.
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("TERITFT");
  if (db::DBEOF() || fieldText("MKOD") != menu || fieldText("ARTIPUS") != feeType) return Date();
  const Date from = db::fieldGetByName("DDAT").date();
  return from <= day ? from : Date();
}

// The person's billing lines of the period (inka open on person code + date) as entries.
std::vector<Entry> personEntries(const std::string& person, const ListFilter& f) {
  std::vector<Entry> entries;
  const std::string fullPrice = platform::memvarGet("pub_tkod").value_or(Value(std::string())).textOr();
  db::DBSELECTAREA("INKA");
  // The soft seek goes on to the next key when the person has no line on the start day. The first
  // line of another person or outside the period ends the loop.
  db::DBSEEK(Value(person + platform::DTOC(f.kezd)), true);
  for (; !db::DBEOF(); db::DBSELECTAREA("INKA"), db::DBSKIP(1)) {
    const Date day = db::fieldGetByName("DATUM").date();
    if (fieldText("IG_KOD") != person || day < f.kezd || day > f.veg) break;
    const std::string menu = fieldText("MENU_K"), feeType = fieldText("TMOD");
    const double overhead = shell::JIXSEEK("rezsimen", Value(menu), "REZSISZAZ").numOr(0);
    // Asks for the price of the fee type in pub_tkod, whatever the line's own type; the reduction
    // then shows as the difference from the fee charged.
    const double price = AR_KERESO(menu, fullPrice, day, person);
    // The valid-from date is not compared: if a price of 500 is entered anew with a later date,
    // lines at the new rate join the old entry, which keeps its first date.
    auto e = std::find_if(entries.begin(), entries.end(), [&](const Entry& x) {
      return x.menu == menu && x.price == price && x.feeType == feeType;
    });
    if (e == entries.end())
      e = entries.insert(entries.end(), {menu, priceDate(menu, fullPrice, day), price, 0, 0, overhead, feeType});
    db::DBSELECTAREA("INKA");
    // A finalised line in state "L" or refunded was not charged.
    const bool dropped = fieldText("ZARVA") == "*" && (fieldText("UTALT") == "L" || db::fieldGetByName("VIFI").logicalOr(false));
    // The entry exists by now, so one whose lines were all dropped goes on with 0 lines and gives
    // a row of zeros.
    if (dropped) continue;
    e->charged += fieldNumber("TADAG");
    e->lines += 1;
  }
  return entries;
}

// The data pass: one work row per person and entry, for the persons whose group lies in the
// ranges.
void gather(const RezsRun& run, const ListFilter& f, kerno::CSIKBOX& bar) {
  db::DBSELECTAREA("ATORZS");
  bar.indul(static_cast<double>(db::RECCOUNT()), "Adatgyüjtés " + run.qfej + " %");
  long done = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1)) {
    bar.halad(static_cast<double>(++done));
    const std::string person = fieldText("KOD"), group = fieldText("IKOD");
    const Value name = db::fieldGetByName("NEV");
    // The site comes from the person's group. Persons outside the ranges are skipped before their
    // billing lines are read.
    const std::string site = shell::JIXSEEK("igenylo", Value(group), "TELEP").textOr();
    if (!inRanges(f, site, group)) continue;
    const std::vector<Entry> entries = personEntries(person, f);
    db::DBSELECTAREA("WORK");
    for (const Entry& e : entries) {
      // Rounding happens per entry, so the totals on the list are sums of rounded figures.
      const CostRow c = costRow(e.price, e.lines, e.charged, e.overhead);
      kerno::ADD_REC();
      for (const auto& [field, value] :
           std::initializer_list<std::pair<const char*, Value>>{{"KOD", Value(person)},
                                                                {"NEV", name},
                                                                {"IKOD", Value(group)},
                                                                {"TPH", Value(site)},
                                                                {"DAT", Value(e.from)},
                                                                {"MENUK", Value(e.menu)},
                                                                {"TMOD", Value(e.feeType)},
                                                                {"NORMA", Value(c.norma)},
                                                                {"AFA", Value(c.afa)},
                                                                {"BEFIZ", Value(c.befiz)},
                                                                {"REZSI", Value(c.rezsi)},
                                                                {"AFA2", Value(c.afa2)},
                                                                {"SZAMLA", Value(c.szamla)},
                                                                {"KEDV", Value(c.kedv)}})
        db::fieldPutByName(field, value);
    }
  }
}

// Fixed widths give each part its place: site 1-2, group 3-5, menu 6-9, fee type 10, date 11-20.
// draw and VALTAS cut the key there, and LIS_REZS indexes the work table by the same expression,
// so a changed field width touches all of them.
std::string workKey() {
  return fieldText("TPH") + fieldText("IKOD") + fieldText("MENUK") + fieldText("TMOD") +
         platform::DTOC(db::fieldGetByName("DAT").date());
}

RezsRun::Sums rowSums() {
  RezsRun::Sums s{};
  const char* fields[] = {"NORMA", "AFA", "BEFIZ", "KEDV", "REZSI", nullptr, "SZAMLA"};
  for (std::size_t k = 0; k < 7; ++k)
    if (fields[k]) s[k] = fieldNumber(fields[k]);
  return s;
}

void addToMenu(std::vector<RezsRun::MenuSums>& menus, const std::string& menu, const RezsRun::Sums& s) {
  auto m = std::find_if(menus.begin(), menus.end(), [&](const RezsRun::MenuSums& x) { return x.menu == menu; });
  if (m == menus.end()) m = menus.insert(menus.end(), {menu, shell::JIXSEEK("menu", Value(menu), "NEV").textOr(), {}});
  addSums(m->sums, s);
}

// The output pass over the work table in key order.
void draw(RezsRun& run, kerno::CSIKBOX& bar) {
  db::DBSELECTAREA("WORK");
  db::DBGOTOP();
  bar.indul(static_cast<double>(db::RECCOUNT()), run.qfej + " %");
  run.kulcs = workKey();
  run.obi = startGraphicList(run.qfej);
  if (!run.obi) return;
  const ListFonts fonts = makeListFonts(*run.obi);
  run.fsors = fonts.small;
  run.fsorm = fonts.normal;
  run.fsormb = fonts.bold;
  run.obi->magszor = 1.2;
  LAP_DOBO(run, 1, run.kulcs);
  // Counts the lines printed for the current menu. VALTAS raises it and uses it to decide on the
  // menu's name and total; a new menu, group or site sets it back.
  run.xmenudb = 0;
  long done = 0;
  for (db::DBSELECTAREA("WORK"); !db::DBEOF(); db::DBSELECTAREA("WORK"), db::DBSKIP(1)) {
    bar.halad(static_cast<double>(++done));
    const std::string hass = workKey();
    if (hass != run.kulcs) {
      const std::string& k = run.kulcs;
      // Lower levels go first, because level 2 hands the menu sums to the group that level 3
      // prints. run.kulcs must still hold the old key, from which level 1 takes its texts.
      auto close = [&](int top) {
        for (int level = 1; level <= top; ++level) VALTAS(run, level);
      };
      // The widest level is tested first, since a new group may begin with the menu the last one
      // ended with: from 01/100/0005 to 01/200/0005 the menu part is equal, yet levels 1 to 3 must
      // close.
      if (fieldText("TPH") != platform::SUBSTR(k, 1, 2)) {
        close(4);
        LAP_DOBO(run, 2, hass);
        run.xmenudb = 0;
      } else if (fieldText("IKOD") != platform::SUBSTR(k, 3, 3)) {
        close(3);
        LAP_DOBO(run, 3, hass);
        run.xmenudb = 0;
      } else if (fieldText("MENUK") != platform::SUBSTR(k, 6, 4)) {
        close(2);
        run.xmenudb = 0;
      } else {
        close(1);
      }
      db::DBSELECTAREA("WORK");
      run.kulcs = hass;
    }
    const RezsRun::Sums s = rowSums();
    // The group sums are not fed here, as they receive the menu's at level 2; adding the row would
    // count it twice. The person is not part of the key, so rows of several persons with one key
    // merge into one printed line.
    addSums(run.sortmb, s);
    addSums(run.menutmb, s);
    const std::string menu = fieldText("MENUK");
    addToMenu(run.teltmb, menu, s);
    addToMenu(run.cegtmb, menu, s);
  }
  // No key change follows the last row, so all levels are closed here; the firm summary, level 5,
  // is printed at this point alone.
  for (int level = 1; level <= 5; ++level) VALTAS(run, level);
  bar.bezar();
  kerno::GRALISTVEG(run.obi, 0);
}

std::vector<db::FieldSpec> workFields() {
  std::vector<db::FieldSpec> f{{"KOD", 'C', 5, 0},  {"NEV", 'C', 30, 0},  {"IKOD", 'C', 3, 0},
                               {"TPH", 'C', 2, 0},  {"DAT", 'D', 8, 0},   {"MENUK", 'C', 4, 0},
                               {"TMOD", 'C', 1, 0}};
  for (const char* n : {"NORMA", "AFA", "BEFIZ", "REZSI", "AFA2", "SZAMLA", "KEDV"}) f.push_back({n, 'N', 10, 0});
  return f;
}

}  // namespace

// Example: price 635, 2 lines, 1000 charged, overhead 50 %. Gross 1270, net 1000, VAT 270,
// overhead 500 and its VAT 135, to invoice 1905, discount 1270 - 1000 = 270.
CostRow costRow(double unitPrice, double lines, double charged, double overheadPercent) {
  using platform::ROUND;
  const double gross = unitPrice * lines;
  // The heading says 27 %: the net is the gross times 0.7874, rounded, the VAT the rest.
  const double norma = ROUND(gross * 0.7874, 0);
  // Overhead and its VAT stay unrounded until the return, so the amount to invoice can differ from
  // the sum of the rounded parts. Gross 13 at 26 %: net 10, overhead 2.6, VAT 0.702; the result is
  // 16, while 13 + 3 + 1 gives 17.
  const double rezsi = norma * overheadPercent / 100;
  const double afa2 = rezsi * 0.27;
  return {norma, gross - norma, ROUND(rezsi, 0), ROUND(afa2, 0), ROUND(gross + rezsi + afa2, 0),
          ROUND(charged, 0), ROUND(gross - charged, 0)};
}

// Mode 1 must come first, as modes 2 and 3 overwrite cells of the rows it builds. The names are
// looked up in other areas, so WORK is selected again before the heading work.
int LAP_DOBO(RezsRun& run, int mode, const std::string& key) {
  auto line = [](const char* alias, const std::string& code, const char* caption) {
    db::DBSELECTAREA(alias);
    shell::seekKey(Value(code));
    return caption + fieldText("KOD") + " " + platform::ALLTRIM(fieldText("NEV"));
  };
  const std::string siteLine = line("TELEP", platform::SUBSTR(key, 1, 2), "Telep: ");
  const std::string groupLine = line("IGENYLO", platform::SUBSTR(key, 3, 3), "Csoport: ");
  db::DBSELECTAREA("WORK");
  if (mode == 1) {
    Row columns{false, {{"Menü", 100, run.fsors}, {"Térítés mód", 420}, {"Az ár érvényes", 650}}};
    auto right = [&](const char* text, double edge) { columns.cells.push_back({text, 0, std::nullopt, 300, edge}); };
    if (run.rezsi) right("Norma", 950), right("ÁFA 27%", 1100);
    right("Befizetés", 1250);
    right("Kedvezmény", 1400);
    if (run.rezsi) right("Rezsi", 1550), right("Számlázandó", 1700);
    run.fejt = {{false, {{run.qfej, 0, run.fsormb, 200}}},
                {false, {{siteLine, 0, run.fsorm, 200}}},
                {false, {{run.qfej3, 0, run.fsorm, 200}}},
                columns,
                Row::Rule(),
                {false, {{groupLine, 0, run.fsorm}}}};
  } else if (mode == 2) {
    run.fejt[1].cells[0].text = siteLine;
    run.fejt[kGroupRow].cells[0].text = groupLine;
    run.obi->fejlec(run.fejt);
  } else if (mode == 3) {
    run.fejt[kGroupRow].cells[0].text = groupLine;
    // A new page already shows the group in its heading; otherwise the name goes into the running
    // text.
    if (!run.obi->fejlec(run.fejt, 250)) run.obi->print(groupLine, 0, std::nullopt, run.fsorm);
  }
  return 0;
}

int VALTAS(RezsRun& run, int level) {
  switch (level) {
    case 1: {
      run.obi->fejlec(run.fejt, 200);
      const std::string menu = platform::SUBSTR(run.kulcs, 6, 4);
      // Only a menu's first line names it.
      const std::string lead = run.xmenudb > 0 ? std::string() : menu + " " + shell::JIXSEEK("menu", Value(menu), "NEV").textOr();
      run.obi->print(lead, 15, std::nullopt, run.fsors);
      run.obi->eprint(shell::JIXSEEK("terites", Value(platform::SUBSTR(run.kulcs, 10, 1)), "SESZOV").textOr(), 420, 0);
      run.obi->eprint(platform::SUBSTR(run.kulcs, 11, 10) + "-tól", 650, 0);
      amountColumns(run, run.sortmb);
      run.sortmb = {};
      ++run.xmenudb;
      break;
    }
    case 2:
      // A total under a single line would repeat it, so it is left out; the sums move up to the
      // group either way.
      if (run.xmenudb > 1) {
        run.obi->fejlec(run.fejt, 200);
        label(run, "* Menü össz:");
        amountColumns(run, run.menutmb);
      }
      addSums(run.csoptmb, run.menutmb);
      run.menutmb = {};
      break;
    case 3:
      run.obi->fejlec(run.fejt, 200);
      label(run, "** Csoport össz:");
      amountColumns(run, run.csoptmb);
      run.csoptmb = {};
      break;
    case 4:
      // draw feeds teltmb row by row, so no lower level hands it anything; it is cleared for the
      // next site.
      summary(run, run.teltmb, "-------------------", "**** Telephely össz:");
      run.teltmb.clear();
      break;
    case 5:
      summary(run, run.cegtmb, "------------------------", "******** Cég össz:");
      break;
    default:
      break;
  }
  return 0;
}

Value LIS_REZS() {
  if (shell::MENUTILT()) return Value();
  // Runs on every return below. When MENUTILT refuses, the function leaves before this is set up,
  // and MENUIR is not called.
  shell::ScopeExit end([] {
    closeListTables();
    shell::MENUIR();
  });
  const bool rezsi = pubFlag("pub_rezsi");
  // One of the two settings is enough. With discounts alone the list has two amount columns,
  // charged and discount; the overhead setting adds the other four.
  if (!pubFlag("pub_kedvkell") && !rezsi) {
    kerno::MYMSGBOX(
        "A lista készítés nem fut!\rSem a \"kedvezmények a számlán\" sem a \"Rezsi % figyelés\" nincs bekapcsolva",
        std::string("Vége"));
    return Value();
  }
  RezsRun run;
  run.qfej = " Menünkénti költségek ";
  run.rezsi = rezsi;
  kerno::Progress progress;
  if (!createWorkTable(workFields(), "TPH+IKOD+MENUK+TMOD+Dtoc( DAT)")) return Value();
  kerno::NYIT(Value(0), "terites", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "inka", std::nullopt, std::nullopt, true);
  for (const char* table : {"telep", "igenylo", "menu"}) NYIT_EXTRA(Value(0), table, std::nullopt, std::nullopt, true);
  for (const char* table : {"rezsimen", "atorzs"}) kerno::NYIT(Value(0), table, std::nullopt, std::nullopt, true);
  ListFilter f;
  DATOLV(f.kezd, f.veg);
  progress.stop();
  if (!askListFilter(f, run.qfej)) return Value();
  run.qfej3 = periodHeading(f.kezd, f.veg);
  kerno::CSIKBOX bar;
  bar.create();
  gather(run, f, bar);
  draw(run, bar);
  // draw closes the bar before it hands over the list; this call covers its early return when the
  // list could not start.
  bar.bezar();
  return Value(0);
}

}  // namespace dorvanw::orderlists
