// The printed statement of LIS_AFA: the work table in its index order, site, group, person,
// VAT rate, invoice, date and item, with subtotals and totals by VAT rate and article.
#include <array>
#include <optional>
#include <vector>

#include "app/orderlists/listparts.h"
#include "app/shell/lookups.h"
#include "app/vatlists/lisafa.h"
#include "app/vatlists/vatparts.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/preview/gralist.h"

namespace dorvanw::vatlists {

namespace db = platform::db;
namespace gui = platform::gui;
using orderlists::fieldNumber;
using orderlists::fieldText;
using platform::STR;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

// A slot that still has the blank name was not used by any row of the VAT block, and no article
// sum is printed for it.
struct Slot {
  std::string name = " ";
  Amounts a;
};

// One line of a group, site or firm total: a VAT code and an article slot.
struct TotalEntry {
  std::string vat;
  int slot = 0;
  Amounts a;
};

// The reverse of articleSlot: 5 gives "0005". The slot of the other codes stands for no single
// code and gives an empty text.
std::string articleCode(int slot) { return slot == kOtherSlot ? std::string() : platform::STRZERO(slot, 4); }

// Holds what the lines of one statement share: the preview, its fonts, and the heading rows that
// page() hands to fejlec before a line that may need a new page.
struct Statement {
  const AfaRun& run;
  std::shared_ptr<kerno::MyPreview> obi;
  int fsors = 0, fsorsb = 0, fsorm = 0, fsormb = 0;
  std::vector<Row> fejt;

  void page() { obi->fejlec(fejt, 210); }
  // The line switch of the first article after a VAT rate's name just printed at nameX in
  // the current font: its line, where the name ends before the article's place at nextX;
  // the next line where a long name ("27 szazalekos AFA") would run under the article.
  std::optional<double> articleLine(const std::string& name, double nameX, double nextX) {
    constexpr double kGap = 20;
    // From 100 to an article at 300 a name may be up to 180 units long, from 550 to 700 up to 130.
    // Anything longer sends the article to the next line.
    if (nameX + obi->grahossz(name) + kGap <= nextX) return 0;
    return std::nullopt;
  }
  // The three positions are those of the Nettó, ÁFA and Bruttó captions in printStatement and have
  // to move together with them.
  void amounts(const Amounts& a) {
    obi->nprint(STR(a.net, 8), 1450, 0);
    obi->nprint(STR(a.vat, 8), 1650, 0);
    obi->nprint(STR(a.gross, 8), 1850, 0);
  }
  // The name of a slot's article; "egyéb" for the slot of the other codes.
  static std::string slotName(int slot) {
    if (slot == kOtherSlot) return "egyéb";
    return shell::JIXSEEKTEXT("cikk", Value(articleCode(slot)), "CISZOV1");
  }

  void totals(const std::vector<TotalEntry>& list, bool firm) {
    // y places the rate and x the article: 0 keeps to the current line, no value starts a new one.
    // Both begin at 0, so the first rate follows the heading on its line.
    std::optional<double> y = 0;
    std::optional<double> x = 0;
    // The start value makes the first entry count as a change of code, so its rate is printed.
    // After that a rate appears only when the code changes, which relies on the entries of one
    // code standing together.
    std::string previous = "q";
    for (const TotalEntry& e : list) {
      if (firm) page();
      // Zero entries are to be expected, since each VAT block adds all its slots. They are passed
      // over before the code is compared, so a rate with nothing but zeros prints no name.
      if (e.a.zero()) continue;
      if (e.vat != previous) {
        const std::string rate = shell::JIXSEEKTEXT("afa", Value(e.vat), "szov2");
        obi->eprint(rate, 550, y);
        previous = e.vat;
        y.reset();
        x = articleLine(rate, 550, 700);
      }
      if (!x && !firm) page();
      obi->eprint(slotName(e.slot), 700, x);
      amounts(e.a);
      x.reset();
    }
  }
};

// An unknown pair is appended at the end. printStatement sends slots 1 to 14 of one VAT code in a
// run, so the entries of a code stand side by side in slot order, as totals needs them.
void addInto(std::vector<TotalEntry>& list, const std::string& vat, int slot, const Amounts& a) {
  for (TotalEntry& e : list)
    if (e.vat == vat && e.slot == slot) return e.a.add(a);
  list.push_back({vat, slot, a});
}

std::string dateText(const char* field) { return platform::DTOC(db::fieldGetByName(field).date()); }

}  // namespace

void printStatement(const AfaRun& run, kerno::CSIKBOX& bar) {
  Statement s{run, startStatement(run.qfej), 0, 0, 0, 0, {}};
  if (!s.obi) return bar.bezar();
  kerno::MyPreview& obi = *s.obi;
  s.fsors = obi.font(std::string("10.Times New Roman"));
  s.fsorsb = obi.font("10.Times New Roman" + gui::nationalText(108));
  s.fsorm = obi.font(gui::nationalText(127));
  s.fsormb = obi.font(gui::nationalText(127) + gui::nationalText(108));

  const int mode = run.mode;
  const orderlists::ListFilter& f = run.f;
  s.fejt.push_back({false, {{run.qfej, 0, s.fsormb, 200}}});
  if (const std::string filter = rangeLine(f); !filter.empty()) s.fejt.push_back({false, {{filter, 0, s.fsors, 200}}});
  if (mode == 3) s.fejt.push_back({false, {{"Késedelmes napok száma több mint " + STR(run.knapok, 4), 0, s.fsors, 200}}});
  if (mode == 4)
    s.fejt.push_back({false, {{STR(run.knapok, 4) + " nap vagy több késéssel befizetett számlák", 0, s.fsors, 200}}});
  Row period{false, {{platform::DTOC(f.kezd) + " - " + platform::DTOC(f.veg), 0, s.fsors, 200}}};
  if (mode == 4) period.cells.push_back({"S z á m l a      a d a t o k", 1420});
  s.fejt.push_back(period);
  Row captions{false, {{"Dátum", 750}, {"Számla szám", 940}}};
  if (mode == 4) captions.cells.push_back({"Befizetés.", 1160});
  captions.cells.push_back({"Nettó", 0, std::nullopt, 300, 1450});
  captions.cells.push_back({"ÁFA", 0, std::nullopt, 300, 1650});
  captions.cells.push_back({"Bruttó", 0, std::nullopt, 300, 1850});
  s.fejt.push_back(captions);
  s.fejt.push_back(Row::Rule());

  db::DBSELECTAREA("WORK");
  db::DBGOTOP();
  bar.indul(static_cast<double>(db::RECCOUNT()), "Lista összeállítás  %");
  double count = 0;
  std::vector<TotalEntry> ceg;
  auto at = [](const char* field) { return fieldText(field); };
  while (!db::DBEOF()) {
    const std::string wtelep = at("TPH");
    s.page();
    obi.print(wtelep + " " + at("TPHNEV"), 0, std::nullopt, s.fsormb);
    std::vector<TotalEntry> tele;
    while (!db::DBEOF() && at("TPH") == wtelep) {
      const std::string wikod = at("IKOD");
      s.page();
      obi.print(wikod + " " + at("IKODNEV"), 30, std::nullopt, s.fsormb);
      std::vector<TotalEntry> csop;
      while (!db::DBEOF() && at("TPH") == wtelep && at("IKOD") == wikod) {
        const std::string wazon = at("KOD");
        s.page();
        obi.print("(" + wazon + ")", 60, std::nullopt, s.fsors);
        obi.print(at("NEV"), 200, 0, s.fsormb);
        // The test starts with DBEOF, so no field is compared after the last row, and it carries
        // the outer keys so that a person ends with the group or site.
        auto samePerson = [&] { return !db::DBEOF() && at("TPH") == wtelep && at("IKOD") == wikod && at("KOD") == wazon; };
        while (samePerson()) {
          // The VAT code breaks before the invoice, as in the index, so an invoice with two rates
          // appears in two blocks, with separate sums in each.
          const std::string wafa = at("TAFA");
          s.page();
          const std::string rate = shell::JIXSEEKTEXT("afa", Value(wafa), "szov2");
          obi.print(rate, 100, std::nullopt, s.fsorm);
          // A percentage turned into a fraction for fromGross: 5 becomes 0.05, and a lookup
          // without a number gives 0.
          const double wafasz = shell::JIXSEEK("afa", Value(wafa), "BSZ").numOr(0) / 100;
          std::optional<double> x = s.articleLine(rate, 100, 300);
          bool firstRow = true;  // of the person's VAT block
          std::array<Slot, kOtherSlot + 1> slots{};
          int xcdb = 0;
          while (samePerson() && at("TAFA") == wafa) {
            const double wszlasz = fieldNumber("SZLASZ");
            const std::string weper = at("EPER");
            int xsdb = 0;
            Amounts invoice;
            ++xcdb;
            auto sameInvoice = [&] { return samePerson() && at("TAFA") == wafa && fieldNumber("SZLASZ") == wszlasz && at("EPER") == weper; };
            while (sameInvoice()) {
              const std::string wdat = dateText("DAT");
              int nxsdb = 0;
              Amounts date;
              bool xresz = false;
              double xefossz = 0;
              // DAT is the payment day in mode 1, so one invoice can have several dates there; in
              // modes 2 to 4 it is the invoice's own date.
              while (sameInvoice() && dateText("DAT") == wdat) {
                bar.halad(++count);
                const int slot = articleSlot(at("TCIKKSZ"));
                const std::string name = slot == kOtherSlot ? std::string("egyéb") : Statement::slotName(slot);
                if (!x) s.page();
                const double belad = fieldNumber("BELAD");
                const Amounts a = fromGross(belad, wafasz);
                const bool resz = db::fieldGetByName("RESZ").logicalOr(false);
                obi.print(name, 300, x, s.fsors);
                obi.eprint(wdat, 750, 0);
                obi.print(STR(wszlasz, 10) + "/" + weper, 0, 0, std::nullopt, 300, 1080);
                if (resz) obi.eprint("rész", 1090, 0);
                if (mode == 4 && firstRow) obi.eprint(dateText("BEFIDAT"), 1160, 0);
                s.amounts(a);
                x.reset();
                firstRow = false;
                ++nxsdb;
                date.add(a);
                slots[slot].name = name;
                slots[slot].a.add(a);
                // Kept in variables because the date's subtotal is printed after DBSKIP, when the
                // fields already belong to the next row.
                xresz = resz;
                xefossz = fieldNumber("EFOSSZ");
                db::DBSELECTAREA("WORK");
                db::DBSKIP(1);
              }
              // A single row needs no subtotal, except in mode 4 for a partly paid invoice, where
              // this line is the one that shows the amount paid.
              if (nxsdb > 1 || (mode == 4 && xresz)) {
                s.page();
                obi.print(wdat + " *", 750, std::nullopt, s.fsorsb);
                if (mode == 4 && xresz) obi.nprint(STR(xefossz, 8), 1300, 0);
                s.amounts(date);
              }
              ++xsdb;
              invoice.add(date);
            }
            // With one date the invoice's sum would equal the figures just printed, so only a line
            // feed follows.
            if (xsdb > 1) {
              s.page();
              obi.print(STR(wszlasz, 10) + "/" + weper + " *", 900, std::nullopt, s.fsorsb);
              s.amounts(invoice);
            } else {
              obi.lf();
            }
          }
          for (int i = 1; i <= kOtherSlot; ++i) {
            // xcdb counts invoices, not rows: one invoice with several items prints no article
            // sums here, two invoices do.
            if (xcdb > 1 && !platform::ALLTRIM(slots[i].name).empty()) {
              s.page();
              obi.print("*  " + slots[i].name, 700, std::nullopt, s.fsors);
              s.amounts(slots[i].a);
            }
            // Runs for each slot, whether or not its sum was printed, so the higher totals do not
            // depend on which lines were shown.
            for (auto* list : {&csop, &tele, &ceg}) addInto(*list, wafa, i, slots[i].a);
          }
        }
      }
      obi.lf();
      s.page();
      obi.print("** " + wikod + " " + shell::JIXSEEKTEXT("igenylo", Value(wikod), "nev"), 100, std::nullopt, s.fsors);
      // The lists of all three levels were filled as each VAT block ended, so totals only prints
      // and passes nothing upward.
      s.totals(csop, false);
    }
    obi.lf();
    s.page();
    obi.print("*** " + wtelep + " " + shell::JIXSEEKTEXT("telep", Value(wtelep), "nev"), 50, std::nullopt, s.fsors);
    s.totals(tele, false);
  }
  obi.lf();
  s.page();
  obi.print("****  Cég összesen", 0, std::nullopt, s.fsors);
  s.totals(ceg, true);
  bar.bezar();
  kerno::GRALISTVEG(s.obi, 0);
}

}  // namespace dorvanw::vatlists
