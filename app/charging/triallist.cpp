// The trial charge list "Terhelések próbajegyzéke": the charges of a period gathered by a
// simpler computation of their own and printed in the charge list's layout, writing
// nothing but its event-log entry.
#include "app/bank/debitstate.h"
#include "app/bank/returnfile.h"
#include "app/charging/chargelist.h"
#include "app/charging/chargerun.h"
#include "app/charging/fields.h"
#include "app/common/billhelpers.h"
#include "app/common/codelookup.h"
#include "app/common/infowindow.h"
#include "app/common/period.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"

namespace dorvanw::charging {

namespace db = platform::db;
using platform::Date;
using platform::Value;
using namespace fields;

namespace {

// The open care rows of the person in roro: hours and the amount after the committee discount.
std::pair<double, Cents> openCare(const std::string& person) {
  // Hours and sum come from the same rows, so a row left out below counts in neither.
  double hours = 0;
  Cents sum = 0;
  db::DBSELECTAREA("RORO");
  // The loop ends where IG_KOD changes, and a person with no rows gives {0, 0}. RORO stays
  // selected on return, so a caller must select its own area again.
  for (shell::seekKey(Value(person)); !db::DBEOF() && field<"IG_KOD">() == person; db::DBSKIP(1)) {
    // A row counts only with ZARVA blank, HAVIORA not zero and OBKOD after "0" as text, so an
    // empty OBKOD leaves the row out.
    if (!blank(field<"ZARVA">()) || num<"HAVIORA">() == 0 || !(field<"OBKOD">() > "0")) continue;
    hours += num<"HAVIORA">();
    sum += amount<"HBIZOTT">();
  }
  return {hours, sum};
}

}  // namespace

// The ATORZS loop drives the list: each person's INKA lines are tallied in t, the further charges
// are gathered in other, and list prints both. The tables opened here stay open for the caller to
// close.
void trialList(Date kezd, Date veg) {
  ChargeRun t;  // the per-menu tallies, the delivery price and the constants
  t.kezd = kezd;
  t.veg = veg;
  const auto bank = platform::memvarGet("pub_bank");
  t.otp = platform::contains("OTP", bank && bank->isText() ? bank->text() : std::string());
  auto open = [](const std::string& table, std::optional<std::string> alias = std::nullopt) {
    // A table whose alias already has a work area is used as it stands.
    if (db::SELECT(alias.value_or(table)) == 0) kerno::NYIT(Value(0), table, false, alias, true);
  };
  for (const char* table : {"fixmem", "kiszall", "paramet", "fizmod", "roro", "archivt", "utalvany", "korrek"})
    open(table);
  // Either file goes under the alias elutasit, so the rejected part below selects one name and
  // lets t.otp choose the fields.
  open(t.otp ? "elutasit" : "elutgiro", "elutasit");
  // (The rejected debits are listed as their invoices stand now.)
  open("szlafej");
  open("szamla", "partner");
  if (db::SELECT("menu") == 0) NYIT_EXTRA(Value(0), "menu", false, std::nullopt, true);
  if (db::SELECT("igenylo") == 0) NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  open("inka");
  // The "K" + code seek and the walk by date further down rely on this order: a person's lines
  // must lie together with DATUM rising.
  db::DBSETORDER(2);
  open("atorzs");
  db::DBSETORDER(5);
  t.readConstants();

  ChargeList list(true);
  std::array<int, 4> listed{}, missing{};
  bool volt = false;
  kerno::CSIKBOX bar;
  bar.create();
  db::DBSELECTAREA("ATORZS");
  bar.indul(db::RECCOUNT(), std::string("Terhelések próbajegyzéke %"));
  long visited = 0;
  // The body ends, or continues, with another area selected, so the step selects ATORZS before it
  // skips; otherwise it would move a different table's row.
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1)) {
    // Persons left out below are counted too, as the bar's total is the whole record count.
    bar.halad(++visited);
    // The person's fields are copied here because field reads the selected area, which changes
    // from here on.
    const std::string code = field<"KOD">();
    const std::string fkod = field<"FKOD">();
    t.wfkod = ChargeRun::paymentClass(fkod);
    t.wazon = code;
    const std::string name = field<"NEV">(), skod = field<"SKOD">(), ikod = field<"IKOD">();
    const bool transport = get<"SKISZALL">().logicalOr(false);
    const bool care = get<"GONDOZAS">().logicalOr(false);
    // A person with an open line of the period; one with no open line at all only for
    // open care hours.
    db::DBSELECTAREA("INKA");
    const bool found = shell::seekKey(Value("K" + code)) && field<"IG_KOD">() == code && INDI6() == "K";
    // The sum decides, not the hours: 5 open hours with an amount of 0 still leave the person out.
    if (!found && openCare(code).second <= 0) continue;
    db::DBSELECTAREA("INKA");
    // With the lines in date order the first one is enough: for a veg of 31 January and a first
    // line of 2 February the person is left out.
    if (found && date<"DATUM">() > veg) continue;

    const auto slot = static_cast<std::size_t>(ChargeRun::classSlot(t.wfkod));
    const bool known = shell::JIXSEEK("partner", Value(skod), "Found()").logicalOr(false);
    const std::string note = known ? std::string() : " *** hiányzó számla cimzett ***";
    if (!known) ++missing[slot];
    // A person without an addressee is counted here as well as in missing: 10 listed and 2 lacking
    // in a slot are 10 persons, not 12.
    ++listed[slot];
    volt = true;
    list.personBlock(t.fmodnev, fkod, t.wfkod, ikod, shell::JIXSEEKTEXT("IGENYLO", Value(ikod), "NEV"),
                     platform::TRIM(name),
                     " " + code + " (" + platform::DTOC(kezd) + " - " + platform::DTOC(veg) + ")" + note);

    // Only the per-person tallies are cleared, while the prices and constants in t serve the whole
    // list. Without this the previous person's charges would run into the next one's.
    t.tmb.clear();
    t.ptmb.clear();
    t.ltmb.clear();
    t.earlierDays.clear();
    t.qeb_db = 0;
    t.qeb_alap = t.qeb_aft = t.qeb_ft = 0;
    db::DBSELECTAREA("INKA");
    if (found) {
      // No lower limit is tested here, so open lines dated before kezd are passed to the tally
      // too.
      for (; !db::DBEOF() && INDI6() + field<"IG_KOD">() == "K" + code && date<"DATUM">() <= veg; db::DBSKIP(1)) {
        const std::string menu = field<"MENU_K">();
        const Cents tadag = amount<"TADAG">();
        const std::string menuName =
            platform::LEFT(shell::JIXSEEK("MENU", Value(menu), "NEV", std::nullopt, false).textOr(), 20);
        t.tally(menu, menuName, date<"DATUM">(), field<"UTALT">(), tadag, tadag - amount<"STADAG">());
        // The skip must move INKA, whatever area the lookup and the tally left selected.
        db::DBSELECTAREA("INKA");
      }
    }

    std::vector<ListRow> other;
    db::DBSELECTAREA("UTALVANY");
    // The key takes its month from kezd alone: a period starting in March 2024 seeks code +
    // "202403". The voucher goes in with a negative amount, as a deduction.
    if (shell::seekKey(Value(code + platform::STR(kezd.year(), 4) + platform::STRZERO(kezd.month(), 2))) &&
        field<"ZARVA">() == " " && num<"UTALVANY">() > 0)
      other.push_back({" ", "  Étkezési utalvány", 1, -amount<"UTALVANY">(), Date()});
    if (t.qeb_alap > 0) other.push_back({" ", "  Ebédszállítás ára", t.qeb_db, t.qeb_ft, Date()});
    // The price is taken once for each of qeb_db: 150 with a qeb_db of 20 gives 3000.
    if (t.f_skiszall > 0 && t.qeb_db > 0 && transport)
      other.push_back({" ", "  Szállítási költség", t.qeb_db,
                       static_cast<Cents>(static_cast<double>(t.f_skiszall) * t.qeb_db), Date()});
    if (care) {
      // The sum is taken afresh because the call above is made only for persons without an open
      // line.
      const auto [hours, sum] = openCare(code);
      other.push_back({"*", "  Szociális gondozás", hours, sum, Date()});
    }
    db::DBSELECTAREA("KORREK");
    for (shell::seekKey(Value(code)); !db::DBEOF() && field<"AZON">() == code; db::DBSKIP(1))
      other.push_back({" ", "  " + field<"CIKKN">(), 1, amount<"FT">(), Date()});
    list.itemLines(t, other);
    // This reads wvege, so it must follow the item lines; a person whose total is zero or negative
    // gets no cheque cost.
    if (fkod == "3" && t.f_csekk > 0 && list.wvege > 0)
      list.S_LISTAIR({" ", "  Csekk költség", 1, t.f_csekk, Date()}, "         ");
    list.closeBlock(list.wvege >= 0);
  }
  bar.bezar();

  std::vector<std::string> lines = paymentModeHeading("", t.fmodnev, 15);
  std::string people = "      Létszám: ", lacking = "cimzett hiány: ";
  // Both rows print their four counts 13 wide in slot order, so the listed and the lacking of one
  // class stand under each other.
  for (int n : listed) people.append(platform::STR(n, 13));
  for (int n : missing) lacking.append(platform::STR(n, 13));
  lines.push_back(people);
  lines.push_back(lacking);
  list.summary(lines);

  // The rejected debits are listed only.
  list.rejectedStart(volt);
  db::DBSELECTAREA("ELUTASIT");
  db::DBSETORDER(2);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    volt = true;
    const std::string fate = t.otp ? platform::STR(num<"OT11">(), 1) : field<"HIBAK">();
    // As the run will do it: for what its invoice still owes, not at all once paid.
    const bank::RefusedFate will = bank::refusedFate(t.otp);
    // A paid row shows the amount from the bank's file and the fixed paid text; the others show
    // what refusedFate worked out and the row's own code.
    const bool paid = will.kind == bank::RefusedFate::Paid;
    if (will.kind == bank::RefusedFate::Twice) continue;
    list.rejected(t.otp, field(t.otp ? "OT8" : "TNEV"), field(t.otp ? "OT6" : "TAZON"),
                  paid ? (t.otp ? num<"OT3">() : bank::keptBankNumber(field<"TFT">(), "TFT")) : will.amount,
                  !paid && will.kind == bank::RefusedFate::Again, paid ? std::string(kRefusedPaid) : fate);
  }
  if (volt) list.end();
  else kerno::HIBAUZ("Nincs listázandó tétel!");
  shell::EESEMIR("A", "Próba terhelés " + platform::DTOC(kezd) + "-" + platform::DTOC(veg));
}

Value S_AUTOLIS() {
  if (shell::MENUTILT()) return Value();
  auto info = LISTA("Lista készítés", "Terhelések próbajegyzéke");
  // The guard stands before the first table is opened, so a cancelled period choice or an
  // exception also closes the tables and the window and brings the menu back. The early return
  // above needs none of it.
  shell::ScopeExit leave([&] {
    db::DBCLOSEALL();
    if (info) info->vege();
    shell::MENUIR();
  });
  kerno::NYIT(Value(0), "bnap", std::nullopt, std::nullopt, true);
  PeriodContext period;
  if (!FOZOSNAP(2, period, std::string("projegyz"), PeriodUse::Charging)) return Value(0);
  info->s_szov1->setCaption(platform::DTOC(period.kezd) + " - " + platform::DTOC(period.veg));
  trialList(period.kezd, period.veg);
  return Value(0);
}

}  // namespace dorvanw::charging
