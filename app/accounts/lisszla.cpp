/*
 * Lists issued invoices person by person, with their items if asked, and sums them by person, by
 * group and for the whole list. LISSZLA opens the tables and shows the form, whose vege reads the
 * filter once and hands walk to the output as a callback. walk goes through szlafej, tests each
 * header with qualifies and formats it with invoiceLine, while items turns aside to szlatet and
 * then selects szlafej again. The helpers read the selected work area, so that return is
 * essential.
 */
#include "app/accounts/lisszla.h"

#include <cmath>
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
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/preview/gralist.h"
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
using Row = kerno::MyPreview::HeaderRow;

namespace {

// Whether the invoice header under the record pointer of szlafej is listed.
bool qualifies(const IssuedFilter& f) {
  const double ejel = fieldNumber("EJEL");
  // Prepared (0) and voided (7) documents never are, nor a status that is not one digit.
  if (ejel != std::floor(ejel) || ejel < 1 || ejel > 9 || ejel == 7) return false;
  const std::string mode = platform::ALLTRIM(fieldText("EFM"));
  // adatkor 1 sets no condition on the payment mode, 2 takes mode 2, 3 takes modes 1 and 4, and 4
  // takes mode 3. An invoice with a blank mode therefore appears only under 1.
  if (f.adatkor == 2 && mode != "2") return false;
  if (f.adatkor == 3 && mode != "1" && mode != "4") return false;
  if (f.adatkor == 4 && mode != "3") return false;
  const platform::Date issued = db::fieldGetByName("ESZDAT").date();
  // Both end dates belong to the range.
  return !(issued < f.akt_tol) && !(issued > f.akt_ig);
}

std::string invoiceLine() {
  // The mode's name as stored, in its 15 columns; nothing when the mode is unknown.
  std::string mode = shell::JIXSEEK("FIZMOD", db::fieldGetByName("EFM"), "SESZOV", std::nullopt, false).textOr();
  if (!mode.empty()) mode = platform::PADR(mode, 15);
  // With a four-character year and a ten-character date, 47 characters stand before the amount
  // when the mode is known. The total lines are built to the same width, for example 33 blanks and
  // the 14 characters of "Összesen:" with its trailing blanks.
  return STR(fieldNumber("ESZLASZ"), 10) + "/" + fieldText("EPER") + " " + mode + " " +
         platform::DTOC(db::fieldGetByName("ESZDAT").date()) + SPACE(5) + STR(fieldNumber("ESZOSSZ"), 11) + " " +
         platform::ALLTRIM(fieldText("ESZOVEG1"));
}

// The list's output, with the lines of this list.
struct Output : ListOutput {
  // Set by personLine and cleared by the first invoice after it, so the column font is named once
  // per person and the following lines go on in it.
  bool firstOfPerson = false;

  void personLine(const std::string& name) {
    firstOfPerson = true;
    person(name);
  }
  void invoice(const std::string& line) {
    if (!graphic()) return text->doc().addline(line);
    page();
    // The person's name line left the normal font current; the columns need theirs.
    if (firstOfPerson) obi->print(line, 0, std::nullopt, courier);
    else obi->eprint(line, 0);
    firstOfPerson = false;
  }
  // Names no font: it relies on the invoice line printed before it, which walk writes before it
  // calls items.
  void item(const std::string& line) {
    if (!graphic()) return text->doc().addline(line);
    page();
    obi->eprint(line, 0);
  }
  void personTotal(const std::string& line) {
    if (!graphic()) {
      text->doc().addline(SPACE(56) + platform::REPLICATE("-", 10));
      return text->doc().addline(line);
    }
    obi->eprint(line, 0);
  }
  void total(const std::string& line) {
    if (!graphic()) return text->doc().addline(line);
    obi->eprint(line, 0);
  }
};

std::vector<std::string> headerLines(const std::string& qfej, const IssuedFilter& f) {
  std::vector<std::string> h{qfej, " "};
  if (!platform::ALLTRIM(f.akt_part).empty())
    h.push_back(platform::ALLTRIM("Személy: " + f.akt_part + " " + f.akt_nev));
  h.push_back("Számla dátum:" + platform::DTOC(f.akt_tol) + "-" + platform::DTOC(f.akt_ig));
  h.push_back(" ");
  h.push_back("     Bizonylat                       Dátum          Bruttó");
  return h;
}

// Number and year are read first, because after the change of area the same calls would look in
// szlatet. An invoice without items adds no lines.
void items(Output& out) {
  const double number = fieldNumber("ESZLASZ");
  const std::string year = fieldText("EPER");
  db::DBSELECTAREA("SZLATET");
  // The key is the number right-aligned in 10 places followed by the year: 123 of 2020 is sought
  // as seven blanks and "1232020".
  db::DBSEEK(Value(STR(number, 10) + year));
  for (; !db::DBEOF() && fieldNumber("TSORSZ") == number && fieldText("TEPER") == year; db::DBSKIP(1))
    out.item(SPACE(16) + platform::PADR(fieldText("TNEV1"), 31) + STR(fieldNumber("BELAD"), 9));
  // The loop in walk skips and reads in the selected area, so szlafej has to be selected again
  // here.
  db::DBSELECTAREA("SZLAFEJ");
}

// Walks the persons and their invoices, writing the lines; whether anything was listed.
bool walk(const IssuedFilter& f, Output& out) {
  std::string xikod = "xxx";
  double sum_ig = 0, sum_sum = 0;
  bool listed = false;
  // Takes xikod and sum_ig as they stand when it is called. In the group callback xikod still
  // holds the code of the group just ended, since the person callback sets it later.
  auto groupTotal = [&] { return SPACE(29) + xikod + " Összesen:     " + STR(sum_ig, 11); };
  walkListPersons(
      f.akt_part, f.itol, f.iig,
      [&](const std::string& previous, const std::string& ikod) {
        // Printed before sum_ig is cleared below. With "xxx" no group has come before, so there is
        // nothing to sum up.
        if (previous != "xxx") out.columns(groupTotal());
        out.group(ikod + " " + shell::JIXSEEKTEXT("igenylo", Value(ikod), "NEV"));
        sum_ig = 0;
      },
      [&](const std::string& ikod) {
        xikod = ikod;
        const std::string xpart = fieldText("KOD");
        const std::string name = platform::ALLTRIM(fieldText("NEV"));
        // sum_csop is the sum of one person, sum_ig that of the group and sum_sum that of the
        // list. Invoices of 1000 and 500 make a sum_csop of 1500, which is then added to both
        // others.
        double sum_csop = 0;
        bool any = false;
        db::DBSELECTAREA("SZLAFEJ");
        db::DBSEEK(Value(xpart));
        for (; !db::DBEOF() && fieldText("EKAZON") == xpart; db::DBSKIP(1)) {
          if (!qualifies(f)) continue;
          // The name line is held back until an invoice qualifies, so a person without one does
          // not appear.
          if (!any) out.personLine(name + " (" + xpart + ")");
          any = true;
          out.invoice(invoiceLine());
          sum_csop += fieldNumber("ESZOSSZ");
          if (f.reszletezes == 2) items(out);
        }
        if (!any) return;
        listed = true;
        out.personTotal(SPACE(33) + "Összesen:     " + STR(sum_csop, 11));
        sum_sum += sum_csop;
        sum_ig += sum_csop;
      });
  // No further group follows to print the last group's total, so it is written here, ahead of the
  // list total. An empty list gets neither.
  if (listed) {
    out.columns(groupTotal());
    out.total(SPACE(27) + "Lista összesen:     " + STR(sum_sum, 11));
  }
  return listed;
}

}  // namespace

// ---------------------------------------------------------------- the form

FO_LIS1::FO_LIS1(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _FO_LIS1(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle(qfej);
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  startCodeFields(*this, partner, nev, csoptol, s_ct, csopig, s_ci);
  tol->SetData(Value(platform::Date()));
  ig->SetData(Value(platform::EOM(platform::DATE())));
  for (const auto& f : {tol, ig}) f->Picture(Value("@KD"));
  g_ren->Activate(layout::action([this] { vege(); }));
  g_meg->Activate(layout::action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = "folis1";
}

gui::Window& FO_LIS1::create() {
  _FO_LIS1::create();
  // Comes before the lookup that supplies the caption. LISSZLA opens the other tables of the list
  // but not fizmod, which invoiceLine also looks in.
  shell::MYSELECT("fizmod", false, std::nullopt, true);
  // The caption carries the stored name of mode 3, the mode that qualifies takes when a4 is
  // chosen.
  a4->setCaption("Csak " + shell::JIXSEEKTEXT("FIZMOD", Value("3"), "SESZOV"));
  return *this;
}

IssuedFilter FO_LIS1::filter() const {
  IssuedFilter f;
  f.akt_part = partner->GetData().textOr();
  f.akt_nev = nev->caption();
  f.itol = csoptol->GetData().textOr();
  f.iig = csopig->GetData().textOr();
  f.akt_tol = fieldDate(tol);
  f.akt_ig = fieldDate(ig);
  f.reszletezes = r1->GetData() ? 1 : 2;
  // The first button found set decides; with none set the value is 1, which means all payment
  // modes.
  f.adatkor = a1->GetData() ? 1 : a2->GetData() ? 2 : a3->GetData() ? 3 : a4->GetData() ? 4 : 1;
  return f;
}

void FO_LIS1::vege() {
  const IssuedFilter f = filter();
  Output out;
  // The callback refers to the local f and out, so it must not outlive this call. Its result tells
  // run whether anything was listed.
  out.run(qfej, headerLines(qfej, f), *this, [&] { return walk(f, out); });
}

const platform::ClassInfo& FO_LIS1::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("FO_LIS1", {&_FO_LIS1::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void LISSZLA() {
  if (shell::MENUTILT()) return;
  // Comes after the MENUTILT test, so a refused task closes no tables and does not call MENUIR.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "szlatet", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "szlafej", std::nullopt, std::nullopt, true);
  // Sets the order of szlafej, in which walk seeks person codes, so it has to stand before the
  // next table is opened.
  db::DBSETORDER(6);
  db::DBGOTOP();
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  db::DBSETORDER(2);
  auto form = std::make_shared<FO_LIS1>(gui::AppDesktop(), groups::appWindow());
  showFilterForm(form);
}

}  // namespace dorvanw::accounts
