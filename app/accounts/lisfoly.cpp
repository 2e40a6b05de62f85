/*
 * Prints current accounts up to a turning date as items, documents or one balance per person.
 * LISFOLY opens the tables and an indexed work table, then shows the form. Each run of vege() has
 * collect() copy invoices and payments into the work table, reads them back sorted with
 * workRows(), and lets walk() find the breaks and form the sums. Output hides whether the list is
 * text or graphic. The index order and walk()'s break tests depend on each other, and the work
 * table must be empty when a run starts.
 */
#include "app/accounts/lisfoly.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/accounts/accountparts.h"
#include "app/common/codelookup.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/orderlists/listparts.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/gui/presparam.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/textlist/document.h"

namespace dorvanw::accounts {

namespace db = platform::db;
namespace gui = platform::gui;
using orderlists::fieldNumber;
using orderlists::fieldText;
using platform::Args;
using platform::Date;
using platform::SPACE;
using platform::STR;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

const char* const kWork = "WORK";

// The columns of the work table, which takes invoices and payments in one shape. TK tells the
// sides apart: "T" for invoices, "K" for payments. SZAMLA is the document number as right-aligned
// text for sorting, SZLASZ the same number as a numeric value for printing.
const std::vector<db::FieldSpec>& workFields() {
  static const std::vector<db::FieldSpec> f{
      {"DOLGAZON", 'C', 5, 0}, {"DOLGNEV", 'C', 30, 0}, {"IKOD", 'C', 3, 0},    {"JEL", 'C', 1, 0},
      {"SZAMLA", 'C', 10, 0},  {"AZON2", 'C', 1, 0},    {"SZLASZ", 'N', 10, 0}, {"EPER", 'C', 4, 0},
      {"SZDAT", 'D', 8, 0},    {"TELJDAT", 'D', 8, 0},  {"FIHAT", 'D', 8, 0},   {"TK", 'C', 1, 0},
      {"OSSZ", 'N', 10, 0},    {"MEGJ", 'C', 15, 0},    {"EJEL", 'N', 5, 0}};
  return f;
}

// Reads from the selected area; a value that is not a date becomes the empty date, so callers can
// compare and print without a check.
Date fieldDateOf(const char* name) {
  const Value v = db::fieldGetByName(name);
  return v.isDate() ? v.date() : Date();
}

// The remark of the invoice under the record pointer of szlafej; an issued invoice is named
// after its payment mode, and a mode outside "1" to "4" has no name.
std::string invoiceRemark(const std::array<std::string, 4>& fmodnev) {
  switch (static_cast<int>(fieldNumber("EJEL"))) {
    case 3: return "Sztornozott";
    case 8: return "Sztornó";
    case 4: return "Helyesbített";
    case 9:
    case 6: return "Helyesbítő";
    case 2:
    case 5: {
      const std::string efm = platform::ALLTRIM(fieldText("EFM"));
      // Mode "3" takes fmodnev[2]. The range test before it keeps the index within the four names.
      if (efm.size() == 1 && efm[0] >= '1' && efm[0] <= '4') return fmodnev[static_cast<std::size_t>(efm[0] - '1')];
      return {};
    }
    default: return {};
  }
}

// The row letter and the remark of the payment under the record pointer of befizet.
std::pair<const char*, const char*> paymentKind() {
  // The type is tested before the sign, so types "3" and "2" keep their letter whatever the
  // amount. For other types the sign decides: 500 gives "B", while -500 and also 0 give "V".
  const std::string type = fieldText("BTIPUS");
  if (type == "3") return {"R", "Befizetés"};
  if (type == "2") return {"U", "Étk.utalv"};
  if (fieldNumber("BOSSZ") > 0) return {"B", "Utalás"};
  return {"V", "Visszafizetés"};
}

// The number of the document a payment is filed under: the paid invoice, else the paired
// document; 0 for neither.
double paymentNumber() {
  const double n = fieldNumber("BSZLASZ");
  return n != 0 ? n : fieldNumber("BPAROS");
}

struct Person {
  std::string kod, nev, ikod;
};

// The caller's field values are read before this body runs, while the source table is still
// selected; only then is the work table selected and a record added. WORK remains selected
// afterwards, so a caller looping over another table must select that table again. Fields not
// passed are not written, such as TELJDAT and FIHAT of a payment.
void append(const Person& p, std::vector<std::pair<const char*, Value>> values) {
  values.insert(values.begin(), {{"DOLGAZON", Value(p.kod)}, {"DOLGNEV", Value(p.nev)}, {"IKOD", Value(p.ikod)}});
  db::DBSELECTAREA(kWork);
  kerno::ADD_REC();
  for (const auto& [field, value] : values) db::fieldPutByName(field, value);
}

// The person's invoices and payments up to the turning date into the work table.
void gather(const Person& p, Date fdat, const std::array<std::string, 4>& fmodnev) {
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSEEK(Value(p.kod));
  // The step selects SZLAFEJ again before skipping, because append leaves the work table selected;
  // without it the skip and the next test would act on WORK. It also runs after a continue.
  for (; !db::DBEOF() && fieldText("EKAZON") == p.kod; db::DBSELECTAREA("SZLAFEJ"), db::DBSKIP(1)) {
    const double number = fieldNumber("ESZLASZ");
    // Leaves out invoices without a number, those with EJEL 1 and those dated after the turning
    // date. An invoice dated on the turning date itself is kept.
    if (number == 0 || fieldNumber("EJEL") == 1 || fieldDateOf("ESZDAT") > fdat) continue;
    append(p, {{"JEL", Value("S")},
               {"SZAMLA", Value(STR(number, 10))},
               {"AZON2", Value("1")},
               {"SZLASZ", Value(number)},
               {"EPER", Value(fieldText("EPER"))},
               {"SZDAT", Value(fieldDateOf("ESZDAT"))},
               {"TELJDAT", Value(fieldDateOf("ETDAT"))},
               {"FIHAT", Value(fieldDateOf("EFIHAT"))},
               {"TK", Value("T")},
               {"OSSZ", Value(fieldNumber("ESZOSSZ"))},
               {"MEGJ", Value(invoiceRemark(fmodnev))},
               {"EJEL", Value(fieldNumber("EJEL"))}});
  }
  db::DBSELECTAREA("BEFIZET");
  db::DBSEEK(Value(p.kod));
  // Same pattern as the invoice loop: the seek and the stop at another code need the payments of a
  // person to stand together, and the area is selected again in each step.
  for (; !db::DBEOF() && fieldText("BPART") == p.kod; db::DBSELECTAREA("BEFIZET"), db::DBSKIP(1)) {
    if (fieldDateOf("BDATUM") > fdat) continue;
    const auto [jel, megj] = paymentKind();
    // Payments take the number of their invoice, so they get the same SZAMLA text and join it as
    // one document. Those with number 0 share the text of ten B's, so within one year they form a
    // document of their own.
    const double number = paymentNumber();
    // A payment on no document at all sorts after the person's numbered documents of its year.
    append(p, {{"JEL", Value(jel)},
               {"SZAMLA", Value(number != 0 ? STR(number, 10) : std::string(10, 'B'))},
               {"AZON2", Value("2")},
               {"SZLASZ", Value(number)},
               {"EPER", Value(fieldText("BEPER"))},
               {"SZDAT", Value(fieldDateOf("BDATUM"))},
               {"TK", Value("K")},
               {"OSSZ", Value(fieldNumber("BOSSZ"))},
               {"MEGJ", Value(megj)}});
  }
}

// Walks the persons of the filter and gathers their rows; whether any row was gathered.
bool collect(const CurrentAccountFilter& f, const std::array<std::string, 4>& fmodnev) {
  // No group action is needed here, as walk() finds the groups later from the sorted rows. The
  // person's fields are read as arguments, before gather changes the selected area.
  walkListPersons(
      f.akt_azon, f.itol, f.iig, [](const std::string&, const std::string&) {},
      [&](const std::string&) { gather({fieldText("KOD"), fieldText("NEV"), fieldText("IKOD")}, f.akt_fdat, fmodnev); });
  db::DBSELECTAREA(kWork);
  // Counts all records of the work table, so it answers for this run only because vege() empties
  // the table after each one.
  return db::LASTREC() > 0;
}

// One row of the work table, read back in index order.
struct WorkRow {
  // workRows fills this by position, so the member order here and the order of the values there
  // must change together.
  std::string dolgazon, dolgnev, ikod, jel, szamla, eper, tk, megj;
  double szlasz = 0, ossz = 0;
  Date szdat, teljdat, fihat;
};

// Takes the whole table into memory, which lets walk() look at the row before and the row after
// without moving a record pointer.
std::vector<WorkRow> workRows() {
  std::vector<WorkRow> rows;
  db::DBSELECTAREA(kWork);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
    rows.push_back({fieldText("DOLGAZON"), fieldText("DOLGNEV"), fieldText("IKOD"), fieldText("JEL"),
                    fieldText("SZAMLA"), fieldText("EPER"), fieldText("TK"), fieldText("MEGJ"),
                    fieldNumber("SZLASZ"), fieldNumber("OSSZ"), fieldDateOf("SZDAT"), fieldDateOf("TELJDAT"),
                    fieldDateOf("FIHAT")});
  return rows;
}

std::string itemRow(const WorkRow& r) {
  // The amount goes into the first of two ten-wide columns for "T" and into the second otherwise;
  // the other stays blank. With ten-character dates, 14 columns of document, 33 of dates and 15 of
  // remark put the amounts at column 63 and end the row at 82. documentBalance and the level 1
  // totals count on these positions.
  const std::string amount = STR(r.ossz, 10);
  return r.jel + STR(r.szlasz, 7) + "/" + r.eper + " " + platform::DTOC(r.szdat) + " " + platform::DTOC(r.teljdat) +
         " " + platform::DTOC(r.fihat) + " " + platform::PADR(r.megj, 15) + (r.tk == "T" ? amount : SPACE(10)) +
         (r.tk == "T" ? SPACE(10) : amount);
}

// A balance in the debit column when it goes there, else its absolute value in the credit
// column, each column w wide.
std::string balanceColumns(double balance, bool debit, std::size_t w) {
  // With w = 10, a balance of 400 in debit is printed in the first ten columns. A balance of -300
  // not in debit gives ten blanks and then 300. The debit column keeps the sign, the credit column
  // drops it.
  return debit ? STR(balance, w) : SPACE(w) + STR(std::fabs(balance), w);
}

// The heading lines: {kind, text}, kind 0 a title, 1 a column head, 2 a small column head.
std::vector<std::pair<int, std::string>> headingLines(const std::string& qfej, const CurrentAccountFilter& f) {
  std::vector<std::pair<int, std::string>> h{{0, qfej}};
  // Only a list for one person names that person; a blank code leaves the line out.
  if (!platform::ALLTRIM(f.akt_azon).empty())
    h.push_back({0, "Személy: " + platform::ALLTRIM(f.akt_nev) + " (" + f.akt_azon + ")"});
  h.push_back({0, " "});
  // The column heads belong to the row layouts of the levels: itemRow for 1, the detail line in
  // walk() for 2, personRow for the rest. Level 1 has the widest rows and therefore uses the small
  // font, kind 2.
  switch (f.reszletezes) {
    case 1:
      h.push_back({2, "                                                               Ö s s z e g      E g y e n l e g"});
      h.push_back({2, "Biz.szám           Dátum   Telj.dát.   Fiz.hat.  Megjegyzés    Számlázott  Bevizet  Tartozik   Követel"});
      break;
    case 2:
      h.push_back({1, "                      Ö s s z e g         E g y e n l e g"});
      h.push_back({1, "  Biz.szám       Számlázott   Befizet   Tartozik    Követel"});
      break;
    default: h.push_back({1, "Kód   Személy                          Tartozik    Követel"});
  }
  return h;
}

// The value of the named memory variable if there is one, else the fallback.
std::string memvarText(const char* name, const char* fallback) {
  return platform::memvarGet(name).value_or(Value(fallback)).textOr();
}

// The statement's output in either engine.
struct Output : ListOutput {
  // Font numbers handed out by obi, set in start() and used by the graphic branches only.
  int groupFont = 0, personFont = 0, normalFont = 0, smallFont = 0;
  bool detailCurrent = false;        // the detail font is the current one
  // Held back because the first and last rows still get additions that are known only when the
  // document ends.
  std::vector<std::string> document;  // a text list's item rows of the open document

  // Must succeed before any other method is used: it creates either text or obi, and the other
  // methods write to one of them. False means that the graphic list did not start, and vege() then
  // stops.
  bool start(const std::string& qfej, const std::vector<std::pair<int, std::string>>& heading) {
    if (!orderlists::graphicLists()) {
      std::vector<std::string> lines;
      for (const auto& [kind, line] : heading)
        lines.push_back(kind == 0 ? platform::PADC(line, 77) : kind == 2 ? "<C+>" + line + "<C->" : line);
      text = std::make_unique<orderlists::TextListRun>(qfej, lines);
      return true;
    }
    obi = orderlists::startGraphicList(qfej);
    if (!obi) return false;
    const std::string national = gui::nationalText(127);
    groupFont = obi->font(national);
    personFont = obi->font(std::string("10.Times New Roman"));
    titleFont = obi->font(national + gui::nationalText(108));
    normalFont = obi->font(std::string("11.Courier New"));
    smallFont = obi->font(std::string("8.Courier New"));
    // The fonts have to exist before this loop, since each heading row stores the number of its
    // font.
    for (const auto& [kind, line] : heading) {
      if (kind == 0) fejt.push_back({false, {{line, 0, titleFont, 200}}});
      else fejt.push_back({false, {{line, 0, kind == 1 ? normalFont : smallFont}}});
    }
    fejt.push_back(Row::Rule());
    return true;
  }

  bool pageBegun() { return obi->fejlec(fejt, 250); }

  // Leaves detailCurrent alone although it changes the font. At levels 1 and 2 a group line is
  // followed by a person line, which resets the flag, and level 3 prints no detail lines.
  void groupLine(const std::string& line) {
    if (!graphic()) return text->doc().addline(line);
    page();
    obi->print(line, std::nullopt, std::nullopt, groupFont, 200);
  }
  void personLine(const std::string& line) {
    if (!graphic()) return text->doc().addline(line);
    page();
    obi->print(line, std::nullopt, std::nullopt, personFont);
    // The person font is now in use, so the next detail line must name its own font again.
    detailCurrent = false;
  }
  // A detail line in the detail font, switching to it when a page began or the font is not
  // current.
  void detail(const std::string& line, int font) {
    if (!graphic()) return text->doc().addline(line);
    // pageBegun() stands first on purpose: it has to run for each line, and behind !detailCurrent
    // it would be skipped whenever a font change is due. eprint carries no font and relies on the
    // one already set.
    if (pageBegun() || !detailCurrent) obi->print(line, std::nullopt, std::nullopt, font);
    else obi->eprint(line);
    detailCurrent = true;
  }
  void blankBetweenDocuments() {
    if (!graphic()) return text->doc().addline(" ");
    obi->lf();
  }
  void itemRow(const std::string& line) {
    // A text list only collects the row here; documentBalance writes it out.
    if (!graphic()) return document.push_back(line);
    detail(line, smallFont);
  }
  // The balance of a document after its last item row: on that row's line, in columns 83 on.
  void documentBalance(const std::string& balance) {
    if (graphic()) return obi->eprint(SPACE(82) + balance, std::nullopt, 0);
    // Needs at least one collected row, which walk() ensures by calling itemRow before the
    // balance. The opening string goes before the first row, the balance and the closing string
    // after the last; a document of one row gets all three on that row.
    document.front() = memvarText("p_condbe", "<C+>") + document.front();
    document.back() += balance + memvarText("p_condki", "<C->");
    for (const auto& line : document) text->doc().addline(line);
    // Without this the next document would print these rows again.
    document.clear();
  }
  // The totals and balance rows closing a person, under a rule from x to x2 (graphic) or
  // between a dashed rule and a row of spaced hyphens (text).
  void personClose(const std::string& totals, const std::string& balance, double x, double x2,
                   const std::string& dashes, std::size_t pairs, const std::string& tail) {
    // The graphic branch uses x and x2 and ignores dashes, pairs and tail; the text branch does
    // the reverse.
    if (graphic()) {
      obi->line({x, obi->ypos - 5}, {x2, obi->ypos - 5});
      obi->eprint(totals);
      obi->eprint(balance);
      obi->lf();
      return;
    }
    text->doc().addline(dashes);
    text->doc().addline(totals);
    text->doc().addline(balance);
    text->doc().addline(platform::REPLICATE("- ", pairs) + tail);
  }
  void personRow(const WorkRow& r, double psum) {
    if (!graphic())
      return text->doc().addline(r.dolgazon + " " + platform::PADR(r.dolgnev, 30) + balanceColumns(psum, psum > 0, 11));
    page();
    obi->print(r.dolgazon + " " + r.dolgnev, std::nullopt, std::nullopt, personFont);
    // Chooses the column by position: a balance above zero at 900, otherwise its absolute value at
    // 1100. This is the graphic counterpart of balanceColumns, and a zero balance goes to the
    // credit side in both.
    obi->nprint(STR(std::fabs(psum), 11), psum > 0 ? 900 : 1100, 0);
  }
};

// The walk over the gathered rows: group, person and document breaks with their sums.
void walk(const std::vector<WorkRow>& rows, int level, Output& out) {
  // tsumt and tsumk add up the invoices and payments of the open document, psumt and psumk those
  // of the person. psumet and psumek collect the person's document balances, debit and credit
  // apart.
  double tsumt = 0, tsumk = 0, psumt = 0, psumk = 0, psumet = 0, psumek = 0;
  double docNumber = 0;
  std::string docYear;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const WorkRow& r = rows[i];
    const WorkRow* prev = i > 0 ? &rows[i - 1] : nullptr;
    const WorkRow* next = i + 1 < rows.size() ? &rows[i + 1] : nullptr;
    // The breaks are nested: a new group is also a new person, and a new person a new document,
    // even if the code or number happens to repeat. At the first row newGroup is already true, so
    // the later tests never reach through the null prev.
    const bool newGroup = !prev || prev->ikod != r.ikod;
    const bool newPerson = newGroup || prev->dolgazon != r.dolgazon;
    const bool newDocument = newPerson || prev->szamla != r.szamla;
    // The same nesting from the other side: the end of a person also ends the document, and the
    // last row ends both because next is null.
    const bool personEnds = !next || next->ikod != r.ikod || next->dolgazon != r.dolgazon;
    const bool documentEnds = personEnds || next->szamla != r.szamla;
    if (newGroup) out.groupLine(r.ikod + " " + shell::JIXSEEKTEXT("igenylo", Value(r.ikod), "NEV"));
    if (newPerson) {
      psumt = psumk = psumet = psumek = 0;
      if (level != 3) out.personLine(platform::ALLTRIM(r.dolgnev) + " (" + r.dolgazon + ")");
    }
    if (newDocument) {
      // Number and year are kept from the document's first row, because the level 2 line is
      // printed only at its last.
      tsumt = tsumk = 0;
      docNumber = r.szlasz;
      docYear = r.eper;
      // The blank line separates documents of one person; the first one follows the person line
      // directly.
      if (level == 1 && !newPerson) out.blankBetweenDocuments();
    }
    if (level == 1) out.itemRow(itemRow(r));
    if (r.tk == "T") {
      tsumt += r.ossz;
      psumt += r.ossz;
    } else {
      tsumk += r.ossz;
      psumk += r.ossz;
    }
    if (documentEnds) {
      const double tsume = tsumt - tsumk;
      // Compares absolute values, so a document with a single invoice of -500 still stands in the
      // debit column, as -500. Equal sides give a zero in the credit column.
      const bool debit = std::fabs(tsumt) - std::fabs(tsumk) > 0;
      // An invoice of 1000 with 600 paid adds 400 to psumet. A separate payment of 300 has the
      // balance -300 and adds 300 to psumek. The person's balance below is then 400 - 300 = 100.
      if (debit) psumet += tsume;
      else psumek += std::fabs(tsume);
      if (level == 1) out.documentBalance(balanceColumns(tsume, debit, 10));
      if (level == 2)
        out.detail(STR(docNumber, 10) + "/" + docYear + STR(tsumt, 11) + STR(tsumk, 11) +
                       balanceColumns(tsume, debit, 11),
                   out.normalFont);
    }
    // The rest closes a person and runs only on that person's last row, after its document has
    // been added to the sums.
    if (!personEnds) continue;
    const double psum = psumet - psumek;
    // The blanks line the totals up with the rows above. At level 1 the sums start in column 63
    // like the amounts of itemRow, and 73 blanks with the nine-letter caption bring the balance to
    // column 83. At level 2 the number and year take 15 columns and the balance starts in column
    // 38.
    if (level == 1)
      out.personClose(SPACE(62) + STR(psumt, 10) + STR(psumk, 10) + STR(psumet, 10) + STR(psumek, 10),
                      SPACE(73) + "Egyenleg:" + balanceColumns(psum, psum > 0, 10), 1100, 1800,
                      SPACE(57) + platform::REPLICATE("-", 41), 48, memvarText("p_condki", "<C->"));
    else if (level == 2)
      out.personClose(SPACE(15) + STR(psumt, 11) + STR(psumk, 11) + STR(psumet, 11) + STR(psumek, 11),
                      SPACE(28) + "Egyenleg:" + balanceColumns(psum, psum > 0, 11), 300, 1300,
                      SPACE(11) + platform::REPLICATE("-", 43), 28, "");
    else
      out.personRow(r, psum);
  }
}

}  // namespace

// ---------------------------------------------------------------- the form

FO_LIS4::FO_LIS4(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _FO_LIS4(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle(qfej);
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  startCodeFields(*this, partner, nev, csoptol, s_ct, csopig, s_ci);
  // The end of the current month is the starting value, so by default the list takes in all of
  // this month's documents.
  fordul->SetData(Value(platform::EOM(platform::DATE())));
  fordul->Picture(Value("@KD"));
  g_ren->Activate(layout::action([this] { vege(); }));
  g_meg->Activate(layout::action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = "folis4";
}

CurrentAccountFilter FO_LIS4::filter() const {
  CurrentAccountFilter f;
  f.akt_azon = partner->GetData().textOr();
  f.akt_nev = nev->caption();
  f.itol = csoptol->GetData().textOr();
  f.iig = csopig->GetData().textOr();
  // A blank last group becomes "999", so leaving the field empty does not close the range at once.
  // A blank first group is passed on as it is.
  if (platform::ALLTRIM(f.iig).empty()) f.iig = "999";
  f.akt_fdat = fieldDate(fordul);
  // Anything but r1 or r2 gives level 3, also when no button is selected.
  f.reszletezes = r1->GetData() ? 1 : r2->GetData() ? 2 : 3;
  return f;
}

void FO_LIS4::vege(gui::WindowPtr owner) {
  // The work table is left empty for the next run, whatever became of this one.
  shell::ScopeExit empty([] {
    db::DBSELECTAREA(kWork);
    db::DBZAP();
  });
  kerno::Progress progress;
  // Read once, so that gathering, heading and level of detail all follow the same values even
  // though the form stays open.
  const CurrentAccountFilter f = filter();
  if (!collect(f, fmodnev)) {
    // Shows the message over the given owner, or else over the form itself. shared_from_this needs
    // the form to be held by a shared_ptr, as LISFOLY does with make_shared.
    kerno::HIBAUZ("Nincs listázandó tétel!", std::nullopt, owner ? Value(owner) : Value(shared_from_this()));
    return;
  }
  Output out;
  // Started only after rows were found, so an empty selection opens no list. Returning here still
  // runs the guard that empties the work table.
  if (!out.start(qfej, headingLines(qfej, f))) return;
  walk(workRows(), f.reszletezes, out);
  out.finish();
}

const platform::ClassInfo& FO_LIS4::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("FO_LIS4", {&_FO_LIS4::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void LISFOLY() {
  // Nothing has been opened yet, so this way out needs neither cleanup nor MENUIR.
  if (shell::MENUTILT()) return;
  std::string workFile;
  // Takes workFile by reference, because the name is known only later. If the work table could not
  // be opened the name is still empty and no file is erased. The tables are closed first, so the
  // two files are no longer in use when they are deleted.
  shell::ScopeExit end([&workFile] {
    db::DBCLOSEALL();
    if (!workFile.empty()) {
      platform::sys::FERASE(workFile + ".dbf");
      platform::sys::FERASE(workFile + ".ntx");
    }
    shell::MENUIR();
  });
  if (!openWorkTable(workFields(), kWork)) return;
  const std::string dbf = db::Workspace::current().area(kWork)->path();
  // Cuts the four characters of ".dbf", so "w1.dbf" gives "w1", the base name shared by the table
  // and its index.
  workFile = dbf.substr(0, dbf.size() - 4);
  // This key carries the breaks of walk(): group, then person by name, with the code keeping
  // persons of the same name apart, then year and document. AZON2 comes last and puts the invoice,
  // "1", before its payments, "2".
  db::DBCREATEINDEX(workFile + ".ntx", "IKOD+DOLGNEV+DOLGAZON+EPER+SZAMLA+AZON2");
  // The form is made before the payment modes are read because the loop below stores their names
  // in its fmodnev.
  auto form = std::make_shared<FO_LIS4>(gui::AppDesktop(), groups::appWindow());
  NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "fizmod", std::nullopt, std::nullopt, true);
  // Each issued invoice is named after its payment mode by the mode's code.
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    const std::string code = platform::ALLTRIM(fieldText("SEKUL"));
    // Codes "1" to "4" go to places 0 to 3, the same mapping invoiceRemark uses; other codes are
    // passed over.
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '4')
      form->fmodnev[static_cast<std::size_t>(code[0] - '1')] = platform::ALLTRIM(fieldText("SESZOV"));
  }
  kerno::NYIT(Value(0), "szlafej", std::nullopt, std::nullopt, true);
  // Must follow the opening of szlafej, as it acts on the selected table. gather() seeks invoices
  // by person code in this order.
  db::DBSETORDER(6);
  db::DBGOTOP();
  // No order is set here, so gather()'s seek by person code uses the one in force after opening,
  // which has to begin with BPART.
  kerno::NYIT(Value(0), "befizet", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  // The guard closes the tables and erases the work files when this call has returned, so every
  // run started from the form must be over by then.
  showFilterForm(form);
}

}  // namespace dorvanw::accounts
