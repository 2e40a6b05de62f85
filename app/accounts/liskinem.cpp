/*
 * Builds the list of unsettled invoices from the values in a filter form and can pass the result
 * on to the reminder letters. LISKINEM opens the tables and shows the form; each run goes through
 * vege, which reads the filter, opens the work table, starts the output and calls walk. For each
 * person walk takes the invoices through skipped, judge, invoiceLine and store, so a printed line
 * and its work row rest on the same figures. These helpers read the current record of szlafej, so
 * that table has to be the selected area when they run.
 */
#include "app/accounts/liskinem.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "app/accounts/accountparts.h"
#include "app/accounts/felszolito.h"
#include "app/common/codelookup.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/letters/lettertexts.h"
#include "app/orderlists/listparts.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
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

const char* const kUnpaidWorkAlias = "WORK";

namespace {

// The outstanding amounts of a person, a group or the whole list.
struct Totals {
  // b[0] + b[1] + b[2] equals szossz - fossz, because judge makes each outstanding amount the
  // charged total less the paid one, with a charge of 0 for a cancelled invoice.
  double szossz = 0, fossz = 0;
  double b[3] = {0, 0, 0};
  void add(const Totals& o) {
    szossz += o.szossz;
    fossz += o.fossz;
    for (int i = 0; i < 3; ++i) b[i] += o.b[i];
  }
};

// The widths repeat those of invoiceLine: 8 for the amount, 9 for the paid sum, 5 blanks where the
// days stand, then 8 for each bucket. The text put before it has to fill 35 columns, as 26 blanks
// and the 9 characters of "Összesen:" do, or the sums leave their columns.
std::string totalsTail(const Totals& t) {
  return STR(t.szossz, 8) + STR(t.fossz, 9) + SPACE(5) + STR(t.b[0], 8) + STR(t.b[1], 8) + STR(t.b[2], 8);
}

// What one listed invoice shows and stores.
struct Owed {
  // hatralek goes below 0 when more was paid than charged: 10000 charged and 12000 paid give
  // -2000.
  double szossz = 0, hatralek = 0;
  long napok = 0;  // never below 0
  int bucket = 0;  // 0, 1 or 2
};

// The invoice under the record pointer of szlafej, judged against today.
Owed judge(platform::Date today) {
  Owed o;
  const int ejel = static_cast<int>(fieldNumber("EJEL"));
  const double paid = fieldNumber("EFOSSZ");
  // A cancelled invoice (EJEL 3) counts as charging nothing, so what was paid on it turns into a
  // negative debt: with 5000 paid, szossz is 0 and hatralek is -5000.
  o.szossz = ejel == 3 ? 0 : fieldNumber("ESZOSSZ");
  o.hatralek = ejel == 3 ? -paid : o.szossz - paid;
  const long late = static_cast<long>(today.minus(db::fieldGetByName("EFIHAT").date()));
  // The days field holds four digits.
  o.napok = std::clamp(late, 0L, 9999L);
  // Works from the unclamped day count: 15 days give bucket 0, 16 and 30 give 1, 31 gives 2, and a
  // negative count (not yet due) gives 0. A cancelled invoice stays in bucket 0 whatever its age.
  o.bucket = late < 16 || ejel == 3 ? 0 : late > 30 ? 2 : 1;
  return o;
}

// Whether the invoice under the record pointer of szlafej is left out of the list.
bool skipped(const UnpaidFilter& f, platform::Date today) {
  const int ejel = static_cast<int>(fieldNumber("EJEL"));
  const double total = fieldNumber("ESZOSSZ"), paid = fieldNumber("EFOSSZ");
  // Statuses 1 and 8 are left out in any case. A cancelled invoice stays if something was paid on
  // it, another one if total and paid differ, so an overpaid invoice is listed too.
  if (ejel == 1 || ejel == 8 || (ejel == 3 && paid == 0) || (ejel != 3 && total - paid == 0)) return true;
  const platform::Date issued = db::fieldGetByName("ESZDAT").date();
  const platform::Date due = db::fieldGetByName("EFIHAT").date();
  if (f.akt_tol > issued || issued > f.akt_ig) return true;
  if (f.akt_btol > due || due > f.akt_big) return true;
  // Two zeros switch the day limits off. With other values the count is compared unclamped: an
  // invoice due in 5 days has -5, so the range 0 to 9999 leaves it out.
  if (f.akt_ftol == 0 && f.akt_fig == 0) return false;
  const double late = static_cast<double>(today.minus(due));
  return f.akt_ftol > late || late > f.akt_fig;
}

std::string invoiceLine(const Owed& o) {
  const bool cancelled = fieldNumber("EJEL") == 3;
  // The cancelled mark stands in place of the due date and 5 blanks in place of the days, so the
  // amounts keep their columns.
  std::string s = STR(fieldNumber("ESZLASZ"), 8) + "/" + fieldText("EPER") + " " +
                  platform::DTOC(db::fieldGetByName("ESZDAT").date()) + " " +
                  (cancelled ? std::string("Sztornozva") : platform::DTOC(db::fieldGetByName("EFIHAT").date())) +
                  STR(o.szossz, 8) + STR(fieldNumber("EFOSSZ"), 9) +
                  (cancelled ? SPACE(5) : STR(static_cast<double>(o.napok), 5));
  // Eight blanks per bucket move the amount under its age column: bucket 2 puts 16 blanks before
  // it.
  return s + SPACE(8 * static_cast<std::size_t>(o.bucket)) + STR(o.hatralek, 8);
}

// The list's output, with the lines of this list.
struct Output : ListOutput {
  // The columns are made with blanks, so the graphic line names the courier font; in a
  // proportional font they would not line up.
  void invoice(const std::string& line) {
    if (!graphic()) return text->doc().addline(line);
    page();
    obi->print(line, 0, std::nullopt, courier);
  }
  void personTotal(const std::string& line) {
    if (!graphic()) {
      text->doc().addline(SPACE(30) + platform::REPLICATE("-", 45));
      return text->doc().addline(line);
    }
    // The rule is placed from the current ypos, so it is drawn before the total line is printed.
    obi->line({750, obi->ypos - 5}, {1800, obi->ypos - 5});
    obi->print(line, 0);
  }
  void total(const std::string& line) {
    if (!graphic()) return text->doc().addline(line);
    obi->print(line, 0);
  }
};

std::vector<std::string> headerLines(const std::string& qfej, const UnpaidFilter& f) {
  std::vector<std::string> h{qfej, " "};
  if (!platform::ALLTRIM(f.akt_gyerek).empty())
    h.push_back("Személy: " + f.akt_gyerek + " " + platform::ALLTRIM(f.akt_nev));
  h.push_back("Számla dátum:" + platform::DTOC(f.akt_tol) + "-" + platform::DTOC(f.akt_ig) +
              "  Fizetési határidő:" + platform::DTOC(f.akt_btol) + "-" + platform::DTOC(f.akt_big));
  // The same condition as in skipped, so the header names the day limits exactly when they are
  // applied.
  if (f.akt_ftol != 0 || f.akt_fig != 0)
    h.push_back("Késedelmes napok száma: " + STR(f.akt_ftol, 4) + " - " + STR(f.akt_fig, 4));
  h.push_back(" ");
  h.push_back("                    Biz. Fizetési                    Kés.    H á t r a l é k");
  h.push_back("Biz.szám          dátuma határidő    Összeg Fizetett  nap  1 - 15 16 - 30   31 -");
  return h;
}

// store writes these fields by name, so a name changed here has to change there too. The 8 places
// of HATRALEK include the minus sign of a negative amount.
const std::vector<db::FieldSpec>& workFields() {
  static const std::vector<db::FieldSpec> f{
      {"AZON", 'C', 5, 0},   {"NEV", 'C', 30, 0},    {"PART", 'C', 5, 0},   {"EVSZAM", 'C', 4, 0},
      {"SZLASZ", 'N', 10, 0}, {"UTDAT", 'D', 8, 0},  {"FIHAT", 'D', 8, 0},  {"SZOSSZ", 'N', 15, 0},
      {"FOSSZ", 'N', 15, 0},  {"NAPOK", 'N', 4, 0},  {"HATRALEK", 'N', 8, 0}, {"EJEL", 'N', 1, 0}};
  return f;
}

// The values are gathered before the work table is selected, because unqualified field names refer
// to the selected area. szlafej is selected again at the end, since the loop in walk goes on
// skipping and reading there.
void store(const Owed& o, const std::string& name) {
  const std::vector<std::pair<const char*, Value>> values{
      {"AZON", db::fieldGetByName("EKAZON")},  {"NEV", Value(name)},
      {"PART", db::fieldGetByName("EPART")},   {"EVSZAM", db::fieldGetByName("EPER")},
      {"SZLASZ", db::fieldGetByName("ESZLASZ")}, {"UTDAT", db::fieldGetByName("ESZDAT")},
      {"FIHAT", db::fieldGetByName("EFIHAT")}, {"SZOSSZ", Value(o.szossz)},
      {"FOSSZ", db::fieldGetByName("EFOSSZ")}, {"NAPOK", Value(static_cast<double>(o.napok))},
      {"HATRALEK", Value(o.hatralek)},         {"EJEL", db::fieldGetByName("EJEL")}};
  db::DBSELECTAREA(kUnpaidWorkAlias);
  kerno::ADD_REC();
  for (const auto& [field, value] : values) db::fieldPutByName(field, value);
  db::DBSELECTAREA("SZLAFEJ");
}

// Walks the persons and their invoices, writing the lines and the work rows; the number of
// invoices listed.
long walk(const UnpaidFilter& f, Output& out) {
  // Taken once, so a run that passes midnight still judges all its invoices against the same day.
  const platform::Date today = platform::DATE();
  const bool onePerson = !platform::ALLTRIM(f.akt_gyerek).empty();
  Totals groupSum, grand;
  std::string previous = "xxx";
  long listed = 0;
  // Reads groupSum at the moment of the call, so the group callback has to use it before it clears
  // the sums for the new group.
  auto subtotalLine = [&](const std::string& code) { return SPACE(22) + code + " összesen:" + totalsTail(groupSum); };
  walkListPersons(
      f.akt_gyerek, f.itol, f.iig,
      [&](const std::string& before, const std::string& ikod) {
        if (before != "xxx") out.columns(subtotalLine(before));
        out.group(ikod + " " + shell::JIXSEEKTEXT("igenylo", Value(ikod), "NEV"));
        previous = ikod;
        groupSum = {};
      },
      [&](const std::string&) {
        // Code and name are read while the person's record is still in the selected area. Once
        // szlafej is selected, the person's name needs the ATORZS-> prefix, as in the call of
        // store below.
        const std::string mszsz = fieldText("KOD");
        const std::string name = platform::ALLTRIM(fieldText("NEV"));
        Totals person;
        long ofPerson = 0;
        db::DBSELECTAREA("SZLAFEJ");
        db::DBSEEK(Value(mszsz));
        // Relies on the order set in LISKINEM to keep a person's invoices together: the loop ends
        // at the first other code, and makes no pass at all when the seek finds nothing.
        for (; !db::DBEOF() && fieldText("EKAZON") == mszsz; db::DBSKIP(1)) {
          if (skipped(f, today)) continue;
          // The heading waits for the first invoice that passes the filter, so a person without
          // one leaves neither a heading nor a total.
          if (ofPerson++ == 0) out.person(name + " (" + mszsz + ")");
          const Owed o = judge(today);
          person.szossz += o.szossz;
          person.fossz += fieldNumber("EFOSSZ");
          person.b[o.bucket] += o.hatralek;
          out.invoice(invoiceLine(o));
          store(o, fieldText("ATORZS->NEV"));
        }
        if (ofPerson == 0) return;
        listed += ofPerson;
        out.personTotal(SPACE(26) + "Összesen:" + totalsTail(person));
        groupSum.add(person);
        grand.add(person);
      });
  // The group callback prints a subtotal when the next group begins, so that of the last group is
  // written here. It has to come before the swap, which replaces the group's sums with those of
  // the whole list.
  if (!onePerson && grand.szossz != 0) {
    out.columns(subtotalLine(previous));
    std::swap(groupSum, grand);
    out.total(SPACE(22) + "Mindösszesen:" + totalsTail(groupSum));
  }
  return listed;
}

}  // namespace

// ---------------------------------------------------------------- the form

FO_LIS2::FO_LIS2(bool flag, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _FO_LIS2(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible),
      qfej(flag ? "Felszolitó levél" : "Ki nem fizetett számlák"),
      hogy(flag) {
  setTitle(qfej);
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  const platform::Date monthEnd = platform::EOM(platform::DATE());
  startCodeFields(*this, partner, nev, csoptol, s_ct, csopig, s_ci);
  tol->SetData(Value(platform::Date()));
  btol->SetData(Value(platform::Date()));
  ig->SetData(Value(monthEnd));
  big->SetData(Value(monthEnd));
  for (const auto& f : {tol, ig, btol, big}) f->Picture(Value("@KD"));
  // These starting limits make the day check in skipped active, so invoices not yet due are left
  // out unless the limits are changed.
  ntol->SetData(Value(0.0));
  nig->SetData(Value(9999.0));
  for (const auto& f : {ntol, nig}) f->Picture(Value("@KR 9 999"));
  g_ren->Activate(layout::action([this] { vege(hogy); }));
  g_meg->Activate(layout::action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = flag ? "felszlev" : "folis2";
}

UnpaidFilter FO_LIS2::filter() const {
  const auto date = fieldDate;
  UnpaidFilter f;
  f.itol = csoptol->GetData().textOr();
  f.iig = csopig->GetData().textOr();
  f.akt_gyerek = partner->GetData().textOr();
  f.akt_nev = nev->caption();
  f.akt_tol = date(tol);
  f.akt_ig = date(ig);
  f.akt_btol = date(btol);
  f.akt_big = date(big);
  // A day field without a number counts as 0, and 0 in both means no day limits.
  f.akt_ftol = ntol->GetData().numOr(0);
  f.akt_fig = nig->GetData().numOr(0);
  return f;
}

void FO_LIS2::vege(bool flag) {
  // A refusal here ends the run before the work table or the output is opened.
  if (flag && !letters::signerSetOrAccepted(letters::LetterKind::Reminder, Value(shared_from_this()))) return;
  const Value version = platform::memvarGet("pub_ver").value_or(Value(std::string()));
  shell::ScopeExit restore([&] { platform::setPub("pub_ver", version); });
  // Runs while the invoices are collected; the preview and the letters come after it.
  kerno::Progress progress;
  if (!openWorkTable(workFields(), kUnpaidWorkAlias)) return;
  // Read once, so the header lines and the walk use the same values.
  const UnpaidFilter f = filter();
  const std::vector<std::string> header = headerLines(qfej, f);
  Output out;
  if (!out.start(qfej, header, 2)) return closeWorkTable(kUnpaidWorkAlias);
  const long listed = walk(f, out);
  progress.stop();
  if (listed == 0) {
    out.drop();
    closeWorkTable(kUnpaidWorkAlias);
    kerno::HIBAUZ("Nincs listázandó tétel!", std::nullopt, Value(shared_from_this()));
    return;
  }
  out.finish();
  // With the flag the work table stays open past this point, because the letters take their rows
  // from it.
  if (!flag) return closeWorkTable(kUnpaidWorkAlias);
  const Value self(shared_from_this());
  kerno::CSIKBOX doboz{self, self};
  doboz.create();
  FELSZOLITO(doboz);
}

const platform::ClassInfo& FO_LIS2::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("FO_LIS2", {&_FO_LIS2::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void LISKINEM(bool flag) {
  if (shell::MENUTILT()) return;
  // Set up only after MENUTILT has let the task through. However the function then ends, the
  // tables are closed first and MENUIR follows.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "szlafej", std::nullopt, std::nullopt, true);
  // Acts on the selected area, so it has to follow the opening of szlafej directly. walk seeks
  // person codes in this order.
  db::DBSETORDER(6);
  db::DBGOTOP();
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  db::DBSETORDER(2);
  // The form has to be owned by a shared_ptr, because vege calls shared_from_this.
  auto form = std::make_shared<FO_LIS2>(flag, gui::AppDesktop(), groups::appWindow());
  showFilterForm(form);
}

}  // namespace dorvanw::accounts
