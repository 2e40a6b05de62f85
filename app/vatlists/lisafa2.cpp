/*
 * Builds and prints a statement of the invoices of a period, item by item, with sums at each
 * level. On each pass LIS_AFA2 opens the tables and sets the orders the seeks rely on;
 * selectMonthItems then copies the items into WORK, and printMonthStatement reads WORK once in
 * index order, breaking on site, group, addressee and invoice. Article sums are added to group,
 * site and firm together as an addressee ends, while VAT sums climb one level at a time, when the
 * lower level's lines are printed.
 */
#include "app/vatlists/lisafa2.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/common/codelookup.h"
#include "app/common/siterange.h"
#include "app/orderlists/listparts.h"
#include "app/shell/lookups.h"
#include "app/vatlists/lisafa.h"
#include "app/vatlists/vatparts.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::vatlists {

namespace db = platform::db;
namespace gui = platform::gui;
using orderlists::fieldNumber;
using orderlists::fieldText;
using platform::ALLTRIM;
using platform::STR;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

const std::vector<db::FieldSpec>& workFields() {
  static const std::vector<db::FieldSpec> f{
      {"KOD", 'C', 5, 0},      {"NEV", 'C', 40, 0},     {"CIM", 'C', 60, 0},     {"DAT", 'D', 8, 0},
      {"TPH", 'C', 2, 0},      {"IKOD", 'C', 3, 0},     {"SZLASZ", 'N', 10, 0},  {"EPER", 'C', 4, 0},
      {"EFOSSZ", 'N', 10, 0},  {"ESZOSSZ", 'N', 10, 0}, {"TCIKKSZ", 'C', 4, 0},  {"TAFA", 'C', 1, 0},
      {"ESZOVEG", 'C', 70, 0}, {"BELAD", 'N', 15, 0},   {"IKODNEV", 'C', 30, 0}, {"TPHNEV", 'C', 15, 0},
      {"RESZ", 'L', 1, 0},     {"BEFIDAT", 'D', 8, 0}};
  return f;
}

// A slot that no item has used keeps the blank name and zero sums; printMonthStatement passes over
// slots whose trimmed name is empty.
struct Article {
  std::string name = " ";
  Amounts a;
};
using Articles = std::array<Article, kOtherSlot + 1>;  // slot 0 unused

struct VatSum {
  std::string code, text;
  Amounts a;
};

// Entries are merged by code alone; the text stays that of the first entry with the code.
void addVat(std::vector<VatSum>& list, const VatSum& e) {
  for (VatSum& v : list)
    if (v.code == e.code) return v.a.add(e.a);
  list.push_back(e);
}

// Where the service column of the lines begins.
constexpr double kServiceX = 850;

struct Month {
  std::shared_ptr<kerno::MyPreview> obi;
  int fsorc = 0, fsors = 0, fsorsb = 0, fsormb = 0;
  std::vector<Row> fejt;

  static constexpr double kBottom = 210;
  void page() { obi->fejlec(fejt, kBottom); }
  void amounts(const Amounts& a) {
    obi->nprint(shell::CSTF(a.net, 9), 1450, 0);
    obi->nprint(shell::CSTF(a.vat, 9), 1650, 0);
    obi->nprint(shell::CSTF(a.gross, 9), 1850, 0);
  }
  // The article line of a summary: the first on the heading's line.
  void articleLine(const Article& art, bool first) {
    // A vertical value of 0 keeps the text on the current line, and no value starts a new one.
    obi->print(art.name, 850, first ? std::optional<double>(0) : std::nullopt, fsors);
    amounts(art.a);
  }
  void vatLines(std::vector<VatSum>& list, std::vector<VatSum>* into) {
    // Sorted by the printed text, not by code. The sort is stable, so two codes with the same text
    // stay in the order they were first met, each on its own line.
    std::stable_sort(list.begin(), list.end(), [](const VatSum& a, const VatSum& b) { return a.text < b.text; });
    for (const VatSum& v : list) {
      obi->print(v.text, 850, std::nullopt, fsorc);
      obi->setfont(fsors);
      amounts(v.a);
      // Printing is also what carries the sums upward, from addressee to group, group to site and
      // site to firm. Calling this twice on one list, or leaving a call out, would falsify the
      // level above.
      if (into) addVat(*into, v);
    }
  }
  // A group, site or firm summary: the heading, the articles whose sums are not 0, the VAT
  // lines.
  void summary(const std::string& heading, double x, const Articles& arts, std::vector<VatSum>& vats,
               std::vector<VatSum>* into) {
    // The heading stays on the page of its lines: the page turns before it when the heading,
    // its article lines (the first on the heading's line) and its VAT lines do not fit.
    int lines = 1 + static_cast<int>(vats.size());
    int articles = 0;
    for (int i = 1; i <= kOtherSlot; ++i) articles += arts[i].a.zero() ? 0 : 1;
    // The first article shares the heading's line, so three articles with sums and two VAT rates
    // need 1 + 2 + 2 = 5 lines. Without articles, max keeps the count at 1 + 2 = 3 instead of
    // letting it fall to 2.
    lines += std::max(0, articles - 1);
    obi->setfont(fsors);
    // fejlec gets the usual limit raised by the height of the block, so the page counts as full
    // that much earlier.
    obi->fejlec(fejt, kBottom + lines * obi->magas * obi->magszor);
    obi->print(heading, x, std::nullopt, fsors);
    bool first = true;
    for (int i = 1; i <= kOtherSlot; ++i) {
      if (arts[i].a.zero()) continue;
      page();
      articleLine(arts[i], first);
      first = false;
    }
    vatLines(vats, into);
  }
};

}  // namespace

bool createAfa2WorkTable() {
  // The index has to follow the breaks of printMonthStatement. NEV ahead of KOD puts the
  // addressees in name order, and KOD keeps two of the same name apart. TAFA comes last, so the
  // items of an invoice stay together whatever their rates.
  return orderlists::createWorkTable(workFields(), "TPH+IKOD+NEV+KOD+EPER+Str( SZLASZ,10 )+TAFA");
}

void selectMonthItems(const AfaRun& run, kerno::CSIKBOX& bar) {
  const orderlists::ListFilter& f = run.f;
  db::DBSELECTAREA("ATORZS");
  double count = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1)) {
    bar.halad(++count);
    const std::string kod = fieldText("KOD"), ikod = fieldText("IKOD"), skod = fieldText("SKOD");
    if (ikod < f.cstol || ikod > f.csig) continue;
    if (!shell::JIXSEEK("igenylo", Value(ikod), "Found()").logicalOr(false)) continue;
    const std::string group = fieldText("IGENYLO->NEV"), site = fieldText("IGENYLO->TELEP");
    if (!siteInRange(site, f.ttol, f.tig)) continue;
    const std::string siteName = shell::JIXSEEKTEXT("telep", Value(site), "NEV");
    db::DBSELECTAREA("SZLAFEJ");
    // A soft seek: without an exact key it stops at the next higher one, and the test on EKAZON
    // ends the loop if that belongs to another person. Invoices outside the period are passed over
    // one by one, so the loop does not depend on the index following the dates.
    db::DBSEEK(Value(kod + STR(platform::YEAR(f.kezd), 4)), true);
    for (; !db::DBEOF() && fieldText("EKAZON") == kod; db::DBSELECTAREA("SZLAFEJ"), db::DBSKIP(1)) {
      const platform::Date dat = db::fieldGetByName("ESZDAT").date();
      if (dat < f.kezd || dat > f.veg) continue;
      const double number = fieldNumber("ESZLASZ");
      const std::string year = fieldText("EPER"), text = ALLTRIM(fieldText("ESZOVEG1"));
      // The addressee the person has now, whatever the invoice recorded.
      const std::string name = shell::JIXSEEKTEXT("szamla", Value(skod), "seszov");
      // The lookup of the name has moved SZAMLA as well. Its record serves for the address only if
      // its code is not empty and equals the person's, so a failed lookup gives an empty address
      // and not that of another addressee.
      const bool found = !db::fieldGetByName("SZAMLA->SEKUL").textOr().empty() &&
                         fieldText("SZAMLA->SEKUL") == skod;
      const std::string address =
          found ? ALLTRIM(fieldText("SZAMLA->IRSZ")) + " " + ALLTRIM(fieldText("SZAMLA->VAROS")) + " " +
                      ALLTRIM(fieldText("SZAMLA->CIM"))
                : std::string();
      db::DBSELECTAREA("SZLATET");
      db::DBSEEK(Value(STR(number, 10) + year));
      for (; !db::DBEOF() && fieldNumber("TSZLASZ") == number && fieldText("TEPER") == year; db::DBSKIP(1)) {
        // KOD gets the addressee's code, not the person's, so persons of one group who share an
        // addressee print as one block. The unqualified reads come from SZLATET, which is why the
        // list is filled before WORK is selected.
        const std::vector<std::pair<const char*, Value>> values{
            {"KOD", Value(skod)},       {"NEV", Value(name)},           {"CIM", Value(address)},
            {"DAT", Value(dat)},        {"TPH", Value(site)},           {"IKOD", Value(ikod)},
            {"SZLASZ", Value(number)},  {"EPER", Value(year)},          {"TCIKKSZ", db::fieldGetByName("TCIKKSZ")},
            {"TAFA", db::fieldGetByName("TAFA")}, {"ESZOVEG", Value(text)}, {"BELAD", db::fieldGetByName("BELAD")},
            {"IKODNEV", Value(group)},  {"TPHNEV", Value(siteName)},    {"RESZ", Value(false)}};
        db::DBSELECTAREA("WORK");
        kerno::ADD_REC();
        for (const auto& [field, value] : values) db::fieldPutByName(field, value);
        db::DBSELECTAREA("SZLATET");
      }
    }
  }
}

void printMonthStatement(const AfaRun& run, kerno::CSIKBOX& bar) {
  Month m;
  m.obi = startStatement(run.qfej);
  if (!m.obi) return bar.bezar();
  kerno::MyPreview& obi = *m.obi;
  m.fsorc = obi.font(std::string("8.Times New Roman"));
  m.fsors = obi.font(std::string("10.Times New Roman"));
  m.fsorsb = obi.font("10.Times New Roman" + gui::nationalText(108));
  m.fsormb = obi.font(gui::nationalText(127) + gui::nationalText(108));
  const orderlists::ListFilter& f = run.f;
  m.fejt.push_back({false, {{run.qfej, 0, m.fsormb, 200}}});
  if (const std::string filter = rangeLine(f); !filter.empty()) m.fejt.push_back({false, {{filter, 0, m.fsors, 200}}});
  m.fejt.push_back({false, {{platform::DTOC(f.kezd) + " - " + platform::DTOC(f.veg), 0, m.fsors, 200}}});
  m.fejt.push_back({false,
                    {{"Számla szám", 0, std::nullopt, 300, 250},
                     {"Dátum", 260},
                     {"Szolgáltatás", 850},
                     {"Nettó", 0, std::nullopt, 300, 1450},
                     {"ÁFA", 0, std::nullopt, 300, 1650},
                     {"Bruttó", 0, std::nullopt, 300, 1850}}});
  m.fejt.push_back(Row::Rule());

  db::DBSELECTAREA("WORK");
  db::DBGOTOP();
  bar.indul(static_cast<double>(db::RECCOUNT()), "Lista összeállítás  %");
  double count = 0;
  Articles ceg{};
  std::vector<VatSum> afaceg;
  auto at = [](const char* field) { return fieldText(field); };
  while (!db::DBEOF()) {
    // The break keys are copied before the inner loops start, because the skip in the innermost
    // loop moves the record they came from.
    const std::string site = at("TPH");
    m.page();
    obi.print(site + " " + at("TPHNEV"), 0, std::nullopt, m.fsormb);
    Articles tele{};
    std::vector<VatSum> afatele;
    while (!db::DBEOF() && at("TPH") == site) {
      const std::string group = at("IKOD");
      m.page();
      obi.print(group + " " + at("IKODNEV"), 30, std::nullopt, m.fsormb);
      Articles csop{};
      std::vector<VatSum> afacsop;
      // Each inner test repeats the outer keys. Without the site, a group code that also opens the
      // next site would run on under the old heading.
      auto sameGroup = [&] { return !db::DBEOF() && at("TPH") == site && at("IKOD") == group; };
      while (sameGroup()) {
        const std::string kod = at("KOD"), name = ALLTRIM(at("NEV"));
        m.page();
        obi.print("(" + kod + ")", 60, std::nullopt, m.fsors);
        const auto measured = obi.print(name, 200, 0, m.fsormb, 1);
        // The third measured figure serves as the width of the name, or 0 when nothing was
        // measured: a name 300 wide puts the address at 520.
        const double width = measured ? (*measured)[2] : 0;
        obi.print(at("CIM"), 200 + width + 20, 0, m.fsorc);
        int xcdb = 0;
        Articles ember{};
        std::vector<VatSum> afaember;
        auto sameAddressee = [&] { return sameGroup() && at("KOD") == kod; };
        while (sameAddressee()) {
          const double number = fieldNumber("SZLASZ");
          const std::string year = at("EPER");
          m.page();
          obi.print(STR(number, 10) + "/" + year, 0, std::nullopt, m.fsors, 300, 250);
          obi.eprint(platform::DTOC(db::fieldGetByName("DAT").date()), 260, 0);
          // The invoice's remark has the room up to the service column: a longer one is cut
          // there rather than printed through the service's name.
          obi.setfont(m.fsorc);
          // The remark gets 850 - 425 - 10 = 415 units, the 10 being a gap before the service
          // column.
          obi.print(obi.levag(at("ESZOVEG"), kServiceX - 425 - 10), 425, 0, m.fsorc);
          // The 0 holds the first item on the invoice's own line. It is reset after that item, so
          // each later one starts a new line and checks the page first.
          std::optional<double> xujsor = 0;
          int nxsdb = 0;
          Amounts invoice;
          while (sameAddressee() && fieldNumber("SZLASZ") == number && at("EPER") == year) {
            bar.halad(++count);
            const std::string code = at("TAFA");
            const std::string vatText = shell::JIXSEEKTEXT("afa", Value(code), "szov2");
            // BSZ is a percentage, so 27 becomes 0.27; a lookup that yields no number counts as a
            // rate of 0.
            const double rate = shell::JIXSEEK("afa", Value(code), "BSZ").numOr(0) / 100;
            const int slot = articleSlot(at("TCIKKSZ"));
            const std::string article =
                slot == kOtherSlot ? std::string("egyéb") : shell::JIXSEEKTEXT("cikk", Value(at("TCIKKSZ")), "CISZOV1");
            if (!xujsor) m.page();
            const double belad = fieldNumber("BELAD");
            const Amounts a = fromGross(belad, rate);
            obi.print(article, 850, xujsor, m.fsors);
            m.amounts(a);
            xujsor.reset();
            ++nxsdb;
            invoice.add(a);
            ember[slot].name = article;
            ember[slot].a.add(a);
            addVat(afaember, {code, vatText, a});
            ++xcdb;
            db::DBSELECTAREA("WORK");
            db::DBSKIP(1);
          }
          // An invoice with a single item needs no sum, as its one line already shows the same
          // amounts.
          if (nxsdb > 1) {
            m.page();
            obi.print(" * számla összesen *", 200, std::nullopt, m.fsorsb);
            obi.print(STR(number, 10) + "/" + year, 1000, 0);
            m.amounts(invoice);
          }
        }
        int printed = 0;
        for (int i = 1; i <= kOtherSlot; ++i) {
          if (ALLTRIM(ember[i].name).empty()) continue;
          // Sums by article are printed only when the addressee has more than one item, but the
          // additions to the higher levels below take place either way.
          if (xcdb > 1) {
            m.page();
            if (printed == 0) obi.print("** " + name + " összesen **", 150, std::nullopt, m.fsors);
            m.articleLine(ember[i], printed++ == 0);
          }
          // Article sums reach all three levels here at once, so summary must not pass them on
          // again as it does the VAT sums.
          for (Articles* arts : {&csop, &tele, &ceg}) {
            (*arts)[i].name = ember[i].name;
            (*arts)[i].a.add(ember[i].a);
          }
        }
        m.vatLines(afaember, &afacsop);
        obi.lf();
      }
      m.summary("*** " + group + " " + shell::JIXSEEKTEXT("igenylo", Value(group), "nev") + " összesen ***", 100,
                csop, afacsop, &afatele);
      obi.lf();
    }
    m.summary("**** " + site + " " + shell::JIXSEEKTEXT("telep", Value(site), "nev") + " öszesen ****", 50, tele,
              afatele, &afaceg);
    obi.lf();
  }
  // The firm is the top level, so its VAT sums have no list to go on to.
  m.summary("*****  Cég összesen  *****", 0, ceg, afaceg, nullptr);
  bar.bezar();
  kerno::GRALISTVEG(m.obi, 0);
}

// Proposes the current calendar month from its first to its last day. The callback holds run by
// reference, so the period and ranges set in run.f are the ones each pass works with.
void LIS_AFA2() {
  AfaRun run;
  run.qfej = "Havi ÁFA kimutatás számlák szerint";
  run.f.kezd = platform::BOM(platform::DATE());
  run.f.veg = platform::EOM(platform::DATE());
  runStatementPasses(run.qfej, run.f, [&run](kerno::CSIKBOX& bar) {
    if (!createAfa2WorkTable()) return;
    for (const char* t : {"szamla", "szlafej", "szlatet", "atorzs"})
      kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(6);
    // ATORZS has to be the selected area at RECCOUNT, which sizes the bar by the number of
    // persons.
    db::DBSELECTAREA("ATORZS");
    db::DBSETORDER(3);
    bar.create();
    bar.indul(static_cast<double>(db::RECCOUNT()), run.qfej + " %");
    selectMonthItems(run, bar);
    printMonthStatement(run, bar);
  });
}

}  // namespace dorvanw::vatlists
