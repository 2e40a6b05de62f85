#include "app/bank/debitstate.h"

#include "app/charging/runjournal.h"
#include "app/invoices/invoicedoc.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace dorvanw::bank {

namespace db = platform::db;
namespace st = invoices::status;
using platform::Value;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }
std::string forints(double v) { return platform::ALLTRIM(platform::STR(v, 12)) + " Ft"; }

// The invoice headers by person, year and number.
constexpr int kByPerson = 6;
constexpr const char* kDebitMode = "2";

void mark(charging::JournalUnit& unit, char state, std::optional<double> covered = std::nullopt) {
  unit.changeRecord([state, covered] {
    db::fieldPutByName("EFELAD", Value(std::string(1, state)));
    if (covered) db::fieldPutByName("EPAROS", Value(*covered));
  });
}

// An item of the item table (OTP_TET selected): its person's code and its amount. The OTP
// item names its payer by account and payer id only.
struct ItemOf {
  std::string person, name;
  double amount = 0;
};
ItemOf readItem(bool otp) {
  ItemOf i;
  if (!otp) {
    i.person = platform::ALLTRIM(text("TAZON"));
    i.name = platform::TRIM(text("TNEV"));
    i.amount = platform::VAL(text("TFT")).numOr(0);
    return i;
  }
  i.amount = platform::VAL(text("OT3")).numOr(0);
  i.name = platform::TRIM(text("OT8"));
  const std::string key = text("OT7") + text("OT6");
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("ATORZS");
  const int order = db::DBSETORDER(6);
  if (shell::seekKey(Value(key))) i.person = text("KOD");
  db::DBSETORDER(order);
  return i;
}

// The person's invoices, every year, in number order (szlafej selected).
template <class F>
void eachInvoiceOf(const std::string& person, F&& f) {
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(kByPerson);
  for (shell::seekKey(Value(person)); !db::DBEOF() && text("EKAZON") == person; db::DBSKIP())
    if (!f()) return;
}

// The unpaid invoice an item debits: the newest direct-debit invoice of that total without
// a mark (the run made the item with it), 0 when none.
long invoiceOfItem(const ItemOf& i) {
  long found = 0;
  if (i.person.empty()) return 0;
  eachInvoiceOf(i.person, [&] {
    const int ejel = static_cast<int>(num("EJEL"));
    if (text("EFM") == kDebitMode && (ejel == st::Prepared || ejel == st::Issued) && num("ESZOSSZ") == i.amount &&
        debitState() == debit::None)
      found = db::RECNO();
    return true;
  });
  return found;
}

// The person's cancelled invoices whose debit is still at the bank, and not yet paying
// another invoice: their record numbers and total.
struct Held {
  std::vector<long> records;
  std::vector<std::string> names;
  double total = 0;
};
Held heldDebits(const std::string& person) {
  Held h;
  if (person.empty()) return h;
  eachInvoiceOf(person, [&] {
    if (num("EJEL") == st::Cancelled && text("EFM") == kDebitMode && debitState() == debit::AtBank) {
      h.records.push_back(db::RECNO());
      h.names.push_back(invoiceName());
      h.total += num("ESZOSSZ");
    }
    return true;
  });
  return h;
}

void openForItems(bool otp) {
  const shell::SelectedAreaGuard back;
  shell::MYSELECT("szlafej");
  if (otp) shell::MYSELECT("atorzs");
}

}  // namespace

char debitState() {
  const std::string s = db::fieldGetByName("SZLAFEJ->EFELAD").textOr();
  return s.empty() ? debit::None : s[0];
}

double coveredPart() { return db::fieldGetByName("SZLAFEJ->EPAROS").numOr(0); }

std::string invoiceName() {
  return platform::ALLTRIM(platform::STR(db::fieldGetByName("SZLAFEJ->ESZLASZ").numOr(0), 10)) + "/" +
         db::fieldGetByName("SZLAFEJ->EPER").textOr();
}

std::vector<std::string> settleWaitingItems(bool otp, charging::JournalUnit& unit) {
  openForItems(otp);
  std::vector<std::string> notes;
  db::DBSELECTAREA("OTP_TET");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("OTP_TET"), db::DBSKIP()) {
    const ItemOf i = readItem(otp);
    const long item = db::RECNO();
    const Held held = heldDebits(i.person);
    if (held.records.empty()) continue;
    const long invoice = invoiceOfItem(i);
    if (invoice == 0) continue;
    db::DBSELECTAREA("SZLAFEJ");
    db::DBGOTO(invoice);
    const std::string name = invoiceName();
    mark(unit, debit::Covered, held.total);
    for (const long r : held.records) {
      db::DBGOTO(r);
      mark(unit, debit::Replaced);
    }
    std::string cancelled;
    for (const auto& n : held.names) cancelled += (cancelled.empty() ? "" : ", ") + n;
    const double rest = i.amount - held.total;
    db::DBSELECTAREA("OTP_TET");
    db::DBGOTO(item);
    std::string note = platform::TRIM(i.person) + " " + i.name + ": a " + name + " számla (" + forints(i.amount) +
                       ") terhelését a sztornózott " + cancelled + " számla banknál lévő terhelése (" +
                       forints(held.total) + ") fizeti, ";
    if (rest <= 0) {
      unit.changeRecord([] { db::DBDELETE(); });
      note += "ezért nem került az állományba.";
    } else {
      unit.changeRecord([otp, rest] {
        if (otp) db::fieldPutByName("OT3", Value(platform::STRZERO(rest, 14)));
        else db::fieldPutByName("TFT", Value(platform::STRZERO(rest, 10)));
      });
      note += "az állományba csak a különbözet (" + forints(rest) + ") került.";
    }
    notes.push_back(note);
  }
  return notes;
}

void markHandedOver(bool otp, charging::JournalUnit& unit) {
  openForItems(otp);
  db::DBSELECTAREA("OTP_TET");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("OTP_TET"), db::DBSKIP()) {
    const long invoice = invoiceOfItem(readItem(otp));
    if (invoice == 0) continue;
    db::DBSELECTAREA("SZLAFEJ");
    db::DBGOTO(invoice);
    mark(unit, debit::AtBank);
  }
}

std::string stornoDebitText() {
  if (debitState() != debit::AtBank || num("SZLAFEJ->EFOSSZ") != 0) return {};
  return "A számla terhelése (" + forints(num("SZLAFEJ->ESZOSSZ")) +
         ") már a banknál van: a banknak átadott állomány tartalmazza, a bank visszaigazolása még nincs beépítve."
         "\r\rVárok a visszaigazolásra: most nem sztornózok, a visszaigazolás beépítése (Visszaigazolt terhelések "
         "beépítése menüpont) után a számla ki van egyenlítve, vagy a terhelés elutasítva."
         "\r\rIndulhat a sztórnó: a banknál lévő terhelés az újraszámlázott számlát fizeti. A következő banki "
         "állományba az új számla nem kerül (nagyobb összegnél csak a különbözete), így senkit nem terhelünk kétszer. "
         "Ha a bank beszedi, mielőtt új számla készül, az összeg a személy egyenlegén marad.";
}

void stornoDebitWrites(charging::JournalUnit& unit, const std::string& person, char state) {
  if (state != debit::Covered) return;
  // The debit that was to pay this invoice waits for the next replacement.
  const long here = db::RECNO();
  std::vector<long> replaced;
  eachInvoiceOf(person, [&] {
    if (num("EJEL") == st::Cancelled && debitState() == debit::Replaced) replaced.push_back(db::RECNO());
    return true;
  });
  for (const long r : replaced) {
    db::DBGOTO(r);
    mark(unit, debit::AtBank);
  }
  db::DBGOTO(here);
}

}  // namespace dorvanw::bank
