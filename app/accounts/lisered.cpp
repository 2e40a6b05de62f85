/*
 * Lists invoices person by person with what was invoiced, paid and left over. LISERED opens the
 * tables and shows the form; each press of Rendben runs vege(), which copies the form into a
 * ResultFilter and has walk() go through the persons. For each person personInvoices() seeks the
 * invoices, resultListed() decides on each, and resultRow() lays out the line. Sums rise from
 * person to group to list. The code reads fields from the currently selected work area, so the
 * order of the area switches matters.
 */
#include "app/accounts/lisered.h"

#include <memory>
#include <vector>

#include "app/accounts/accountparts.h"
#include "app/common/codelookup.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/orderlists/listparts.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/textlist/document.h"

namespace dorvanw::accounts {

namespace db = platform::db;
namespace gui = platform::gui;
using orderlists::fieldNumber;
using orderlists::fieldText;
using platform::Args;
using platform::SPACE;
using platform::STR;
using platform::Value;

bool resultListed(const ResultFilter& f, const ResultInvoice& inv) {
  if (inv.number == 0) return false;
  // Both ends belong to the range. An empty last date is not an open end: every dated invoice lies
  // after it and is left out.
  if (inv.issued < f.akt_tol || inv.issued > f.akt_ig) return false;
  // With a first payment date set, an invoice never paid drops out here, even when the state asked
  // for is Unpaid.
  if (inv.lastPaid < f.akt_btol || inv.lastPaid > f.akt_big) return false;
  if (f.akt_lfi == PaymentState::All) return true;
  // Storno documents and the invoices they cancelled only stand in the full list.
  if (inv.status == 8 || inv.status == 3) return false;
  // The comparison is exact. A total of 5000 with 5000 paid is fully paid; with 6000 paid it is
  // not, and the invoice is listed under PaidAtAll and NotPaidInFull.
  const bool fullyPaid = inv.total == inv.paid;
  switch (f.akt_lfi) {
    case PaymentState::PaidInFull:
      return fullyPaid;
    case PaymentState::PaidAtAll:
      // An invoice of zero total with nothing paid has nothing outstanding, so it counts as paid
      // here and, through fullyPaid, is kept out of Unpaid.
      return inv.paid != 0 || inv.total == 0;
    case PaymentState::Unpaid:
      return inv.paid == 0 && !fullyPaid;
    default:
      return !fullyPaid;
  }
}

std::string resultRow(double number, const std::string& year, const std::string& name, platform::Date issued,
                      double total, double paid, const std::string& remark) {
  // PADL would cut a wider number; it stands whole instead.
  std::string nr = platform::ALLTRIM(STR(number, 20));
  // 123 becomes three blanks and "123"; 1234567 keeps its seven digits and moves the rest of the
  // row one column right.
  if (nr.size() < 6) nr = platform::PADL(nr, 6);
  // The widths fix the columns used elsewhere. Number, slash, year and blank take 12 columns, so
  // the name starts in column 13; with a ten-character date the amounts start in column 53 and the
  // remark in column 84. invoice() passes 84 and 13 to remarkRow, and the total lines start their
  // sums in column 53, so a changed width must be carried there and into the heading.
  return nr + "/" + platform::PADR(year, 4) + " " +
         platform::PADR(name, 30) + platform::DTOC(issued) + STR(total, 10) + STR(paid, 10) + STR(total - paid, 10) +
         " " + platform::ALLTRIM(remark);
}

namespace {

// The invoiced and paid amounts of a level; the remainder is their difference.
struct Sums {
  double invoiced = 0, paid = 0;
  void add(const Sums& s) {
    invoiced += s.invoiced;
    paid += s.paid;
  }
  // Three right-aligned columns of ten, the same as the amounts in resultRow, so totals stand
  // under the amounts they add up.
  std::string columns() const { return STR(invoiced, 10) + STR(paid, 10) + STR(invoiced - paid, 10); }
};

// The list's output, with the lines of this statement.
struct Output : ListOutput {
  void firstOfPerson() {
    if (!graphic()) return text->doc().addline(" ");
    obi->lf();
  }
  // The remark from column 84 runs past the page's edge after a long cross-reference: it
  // then hangs under the name column.
  void invoice(const std::string& line) { remarkRow(line, 84, 13); }
  void personTotal(const Sums& s) {
    // 43 blanks and the nine-letter caption fill 52 columns, which puts the sums in column 53.
    // groupTotal gets there with 39 blanks, a three-character group code and ten characters of
    // caption, and listTotal with 37 and 15.
    const std::string line = SPACE(43) + "Összesen:" + s.columns();
    if (!graphic()) {
      text->doc().addline(SPACE(47) + platform::REPLICATE("-", 30));
      return text->doc().addline(line);
    }
    // Comes before ypos is read, so that the rule is placed from the position where the total row
    // will really be printed.
    page();
    const double y = obi->ypos - 5;
    obi->line({1150, y}, {1800, y});
    obi->print(line, 0, std::nullopt, courier);
  }
  void groupTotal(const std::string& group, const Sums& s) { columns(SPACE(39) + group + " összesen:" + s.columns()); }
  void listTotal(const Sums& s) {
    const std::string line = SPACE(37) + "Lista összesen:" + s.columns();
    if (!graphic()) return text->doc().addline(line);
    obi->eprint(line, 0);
  }
};

// Indexed by the numeric value of PaymentState. Entries 0 and 1 are fillers: 0 is no state, and
// All prints no caption. Unpaid is 4 and finds "Csak a nem befizetett".
const char* const kStateCaptions[] = {"", "", "Csak a teljesen befizetett", "Teljesen vagy részben befizetett",
                                      "Csak a nem befizetett", "Nem vagy részben befizetett"};

std::vector<std::string> headerLines(const std::string& qfej, const ResultFilter& f) {
  std::vector<std::string> h{qfej, " "};
  // A blank person code means everybody, and then the heading has no person line.
  if (!platform::ALLTRIM(f.akt_gyerek).empty())
    h.push_back("Személy: " + f.akt_gyerek + " " + platform::ALLTRIM(f.akt_nev));
  h.push_back("Számla dat.:" + platform::DTOC(f.akt_tol) + "-" + platform::DTOC(f.akt_ig) +
              "    Befizet dat.:" + platform::DTOC(f.akt_btol) + "-" + platform::DTOC(f.akt_big));
  if (f.akt_lfi != PaymentState::All) h.push_back(kStateCaptions[static_cast<int>(f.akt_lfi)]);
  h.push_back(" ");
  h.push_back("Bizonylat         Személy                 Dátum    Biz.összeg Fiz.összeg  Hátralék");
  return h;
}

// Reads the record under the pointer of the selected area, so SZLAFEJ must be selected when it is
// called.
ResultInvoice currentInvoice() {
  ResultInvoice inv;
  inv.number = fieldNumber("ESZLASZ");
  inv.status = static_cast<int>(fieldNumber("EJEL"));
  inv.issued = db::fieldGetByName("ESZDAT").date();
  inv.lastPaid = db::fieldGetByName("EUTDAT").date();
  inv.total = fieldNumber("ESZOSSZ");
  inv.paid = fieldNumber("EFOSSZ");
  return inv;
}

// Lists the invoices of the person under the record pointer of atorzs, adding them to the
// person's sums; whether any was listed.
bool personInvoices(const ResultFilter& f, Output& out, Sums& person) {
  // Code and name are taken before the area changes; after DBSELECTAREA the same calls would read
  // fields of SZLAFEJ.
  const std::string code = fieldText("KOD");
  const std::string name = fieldText("NEV");
  bool any = false;
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSEEK(Value(code));
  // The seek lands on the person's first invoice and the loop stops at the first other code. This
  // needs the order LISERED sets, in which one person's invoices stand together. SZLAFEJ is still
  // the selected area on return.
  for (; !db::DBEOF() && fieldText("EKAZON") == code; db::DBSKIP(1)) {
    const ResultInvoice inv = currentInvoice();
    if (!resultListed(f, inv)) continue;
    // Written just before the first listed invoice, so a person whose invoices are all filtered
    // out leaves no gap in the list.
    if (!any) out.firstOfPerson();
    any = true;
    out.invoice(resultRow(inv.number, fieldText("EPER"), name, inv.issued, inv.total, inv.paid,
                          fieldText("ESZOVEG1")));
    person.add({inv.total, inv.paid});
  }
  return any;
}

// Walks the persons and their invoices, writing the lines; whether anything was listed.
bool walk(const ResultFilter& f, Output& out) {
  // "xxx" stands for no group yet. Afterwards xikod holds the group of the latest person, needed
  // because no further group change comes to write the last group's total.
  std::string xikod = "xxx";
  Sums group, list;
  bool listed = false;
  walkListPersons(
      f.akt_gyerek, f.itol, f.iig,
      [&](const std::string& previous, const std::string& ikod) {
        // A group's total is written when the next group begins, before the new heading and before
        // the sums are cleared; at the first group there is nothing to close.
        if (previous != "xxx") out.groupTotal(previous, group);
        out.group(ikod + " " + shell::JIXSEEKTEXT("igenylo", Value(ikod), "NEV"));
        group = {};
      },
      [&](const std::string& ikod) {
        xikod = ikod;
        Sums person;
        // A person with no listed invoice gets no total line and does not set listed.
        if (!personInvoices(f, out, person)) return;
        listed = true;
        out.personTotal(person);
        group.add(person);
        list.add(person);
      });
  // Closes the last group and the list. If nothing was listed, both totals are left out and false
  // goes back to the caller.
  if (listed) {
    if (out.graphic()) out.page();
    out.groupTotal(xikod, group);
    out.listTotal(list);
  }
  return listed;
}

}  // namespace

// ---------------------------------------------------------------- the form

FO_LIS3::FO_LIS3(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _FO_LIS3(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle(qfej);
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  startCodeFields(*this, partner, nev, csoptol, s_ct, csopig, s_ci);
  const platform::Date monthEnd = platform::EOM(platform::DATE());
  // The first dates start empty and the last ones at the end of the current month; on 10 May that
  // is 31 May. The empty first payment date matters: it lets invoices never paid into the default
  // list.
  for (const auto& [first, last] : {std::pair{tol, ig}, std::pair{btol, big}}) {
    first->SetData(Value(platform::Date()));
    last->SetData(Value(monthEnd));
    first->Picture(Value("@KD"));
    last->Picture(Value("@KD"));
  }
  g_ren->Activate(layout::action([this] { vege(); }));
  g_meg->Activate(layout::action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = "folis3";
}

ResultFilter FO_LIS3::filter() const {
  ResultFilter f;
  f.akt_gyerek = partner->GetData().textOr();
  f.akt_nev = nev->caption();
  f.itol = csoptol->GetData().textOr();
  f.iig = csopig->GetData().textOr();
  f.akt_tol = fieldDate(tol);
  f.akt_ig = fieldDate(ig);
  f.akt_btol = fieldDate(btol);
  f.akt_big = fieldDate(big);
  const std::shared_ptr<vexa2::kvRadiobutton> states[] = {r1, r2, r3, r4, r5};
  // Position i stands for state i + 1, so r4, at i = 3, gives Unpaid. If no button is selected,
  // the default All remains.
  for (int i = 0; i < 5; ++i)
    if (states[i]->GetData()) f.akt_lfi = static_cast<PaymentState>(i + 1);
  return f;
}

// The form is read once at the start, so the heading and the rows of one list rest on the same
// values. The form stays open for another run.
void FO_LIS3::vege() {
  const ResultFilter f = filter();
  Output out;
  out.run(qfej, headerLines(qfej, f), *this, [&] { return walk(f, out); });
}

const platform::ClassInfo& FO_LIS3::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("FO_LIS3", {&_FO_LIS3::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void LISERED() {
  // Leaves before anything is opened and before the guard exists, so MENUIR is not called on this
  // path.
  if (shell::MENUTILT()) return;
  // Set up before the first table is opened, so that every later way out closes the tables and
  // calls MENUIR.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "szlafej", std::nullopt, std::nullopt, true);
  // Acts on the table just opened, so it must follow the opening of szlafej. personInvoices seeks
  // by person code in this order.
  db::DBSETORDER(6);
  db::DBGOTOP();
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  auto form = std::make_shared<FO_LIS3>(gui::AppDesktop(), groups::appWindow());
  showFilterForm(form);
}

}  // namespace dorvanw::accounts
