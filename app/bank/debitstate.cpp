#include "app/bank/debitstate.h"

#include <algorithm>
#include <filesystem>

#include "app/bank/debitfile.h"
#include "app/journal/journalunit.h"
#include "app/payments/posting.h"
#include "app/invoices/invoicedoc.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/core/errorsys.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/reclock.h"

namespace dorvanw::bank {

namespace db = platform::db;
namespace st = invoices::status;
using platform::Value;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }
// An amount kept as digits (the item tables) or as a number (the rejected-debit tables).
double amountIn(const char* field) {
  const Value v = db::fieldGetByName(field);
  return v.isText() ? platform::VAL(v.textOr()).numOr(0) : v.numOr(0);
}
std::string forints(double v) { return platform::ALLTRIM(platform::STR(v, 12)) + " Ft"; }

// The invoice headers by person, year and number.
constexpr int kByPerson = 6;
constexpr const char* kDebitMode = "2";

void mark(journal::JournalUnit& unit, char state, std::optional<double> covered = std::nullopt) {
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
// a mark (the run made the item with it), 0 when none. Before the file also one covered
// since the run, its item still whole: a debit of a cancelled invoice, collected before
// the file, was booked on it.
long invoiceOfItem(const ItemOf& i, bool coveredToo = false) {
  long found = 0;
  if (i.person.empty()) return 0;
  eachInvoiceOf(i.person, [&] {
    const int ejel = static_cast<int>(num("EJEL"));
    const char state = debitState();
    if (text("EFM") != kDebitMode || num("ESZOSSZ") != i.amount) return true;
    if ((ejel == st::Prepared || ejel == st::Issued) && state == debit::None) found = db::RECNO();
    if (coveredToo && state == debit::Covered && (ejel == st::Prepared || ejel == st::Issued || ejel == st::Paid))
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
Held heldDebits(const std::string& person, char state = debit::AtBank) {
  Held h;
  if (person.empty()) return h;
  eachInvoiceOf(person, [&] {
    if (num("EJEL") == st::Cancelled && text("EFM") == kDebitMode && debitState() == state) {
      h.records.push_back(db::RECNO());
      h.names.push_back(invoiceName());
      h.total += state == debit::Credit ? num("EFOSSZ") : num("ESZOSSZ");
    }
    return true;
  });
  return h;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Moves the bank payments standing on the person's cancelled invoices that hold a credit
// onto the invoice at record `to` (szlafej selected), which they pay: each payment record
// changed to that invoice, so the money is booked once. The cancelled invoices are marked
// collected. Leaves szlafej on `to`, in the order it had.
void moveCredits(journal::JournalUnit& unit, const std::string& person, long to) {
  // The payments' bookkeeping wants its tables open under their own names.
  const bool payments = shell::MYSELECT("befizet");
  const bool persons = shell::MYSELECT("atorzs");
  const shell::ScopeExit close([payments, persons] {
    const shell::SelectedAreaGuard back;
    for (const auto& [opened, alias] : {std::pair{payments, "BEFIZET"}, std::pair{persons, "ATORZS"}})
      if (opened) {
        db::DBSELECTAREA(alias);
        db::DBCLOSEAREA();
      }
  });
  db::DBSELECTAREA("SZLAFEJ");
  const int order = db::DBSETORDER(kByPerson);
  const Held credits = heldDebits(person, debit::Credit);
  db::DBGOTO(to);
  const double number = num("ESZLASZ");
  const std::string year = text("EPER"), addressee = text("EPART");
  for (const long r : credits.records) {
    db::DBSELECTAREA("SZLAFEJ");
    db::DBGOTO(r);
    const double fromNumber = num("ESZLASZ");
    const std::string fromYear = text("EPER");
    std::vector<payments::Previous> moved;
    std::vector<payments::Payment> as;
    {
      const shell::SelectedAreaGuard back;
      db::DBSELECTAREA("BEFIZET");
      const int byPerson = db::DBSETORDER(1);
      const std::string key = platform::PADR(person, 5) + platform::STR(fromNumber, 10) + fromYear;
      for (shell::seekKey(Value(key)); !db::DBEOF() && text("BPART") + platform::STR(num("BSZLASZ"), 10) +
                                                               text("BEPER") == key;
           db::DBSKIP()) {
        if (text("BTIPUS") != payments::type::Transfer) continue;
        moved.push_back({db::RECNO(), fromNumber, fromYear, num("BOSSZ")});
        as.push_back({.number = number, .year = year, .person = person, .addressee = addressee, .name = text("NEV"),
                      .date = db::fieldGetByName("BDATUM").date(), .amount = num("BOSSZ"),
                      .type = payments::type::Transfer, .paidWhenCovered = true});
      }
      db::DBSETORDER(byPerson);
    }
    for (size_t k = 0; k < moved.size(); ++k) payments::postPayment(as[k], &moved[k], &unit);
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(kByPerson);
    db::DBGOTO(r);
    mark(unit, debit::Collected);
  }
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(order);
  db::DBGOTO(to);
}

// The rows of a copy of a bank file. A file that only looks like one (damaged, cut, of
// another layout) has none: the copies only tell where a debit stands, and a stray file
// must not stop the task that asks.
std::vector<std::string> rowsOfCopy(const std::string& path) {
  const shell::SelectedAreaGuard back;
  try {
    // Raised here, not told: the user is asking about a storno, not about this file.
    platform::ErrorScope thrown([](platform::ErrorObject& e) -> Value { throw platform::RuntimeError(e); });
    return readCopyStore(path);
  } catch (const platform::RuntimeError&) {
    if (db::SELECT("MENTO") != 0) {
      db::DBSELECTAREA("MENTO");
      db::DBCLOSEAREA();
    }
    return {};
  }
}

// The copies of the bank files handed over (otpmMMDD.dbf, giroMMDD.dbf in the data
// directory) with their items, the newest file first.
struct Store {
  bool otp = false;
  HandedOver file;
  std::vector<std::string> rows;
};
std::vector<Store> handedOverStores() {
  std::vector<Store> stores;
  const std::string dir = platform::memvarGet("pub_ut").value_or(Value("")).textOr();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
    const std::string name = e.path().filename().string();
    const std::string lower = platform::LOWER(name);
    const bool otp = lower.starts_with("otpm"), giro = lower.starts_with("giro");
    if (lower.size() != 12 || !lower.ends_with(".dbf") || !(otp || giro) ||
        !std::all_of(lower.begin() + 4, lower.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    Store s{otp, {}, rowsOfCopy(e.path().string())};
    s.file = handedOverOf(s.rows, name, otp);
    if (!s.file.name.empty()) stores.push_back(std::move(s));
  }
  std::stable_sort(stores.begin(), stores.end(),
                   [](const Store& a, const Store& b) { return b.file.fileDate < a.file.fileDate; });
  return stores;
}

// Who pays the invoice szlafej stands on: its person's code and direct-debit account.
struct Payer {
  std::string code, account, payerId;
};
Payer payerOfInvoice() {
  Payer p;
  p.code = db::fieldGetByName("SZLAFEJ->EKAZON").textOr();
  const shell::SelectedAreaGuard back;
  shell::UseTable persons("atorzs", true);
  const long at = db::RECNO();
  const int order = db::DBSETORDER(3);
  if (shell::seekKey(Value(p.code))) {
    p.account = platform::ALLTRIM(text("INKASZ"));
    p.payerId = platform::ALLTRIM(platform::LEFT(text("INKAKOD"), 20));
  }
  db::DBSETORDER(order);
  db::DBGOTO(at);
  p.code = platform::ALLTRIM(p.code);
  return p;
}

// Whether a row of a bank file (or of the rejected-debit table's fields laid as one) is the
// payer's debit of the amount.
bool storeRowIs(const std::string& row, bool otp, const Payer& p, double amount) {
  const auto part = [&](long from, long width) { return platform::SUBSTR(row, from, width); };
  if (otp)
    return part(1, 5) == "88000" && platform::VAL(part(13, 14)).numOr(0) == amount && !p.account.empty() &&
           platform::ALLTRIM(part(43, 20)) == p.payerId && platform::ALLTRIM(part(63, 24)) == p.account;
  return part(1, 2) == "02" && platform::VAL(part(17, 10)).numOr(0) == amount &&
         platform::ALLTRIM(part(51, 24)) == p.code;
}

// How many debits of the payer and amount the bank refused since the last file.
int refusedSince(bool otp, const Payer& p, double amount) {
  const shell::SelectedAreaGuard back;
  shell::UseTable refused(otp ? "elutasit" : "elutgiro", true);
  int n = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    const bool same = otp ? amountIn("OT3") == amount && platform::ALLTRIM(text("OT6")) == p.payerId &&
                                platform::ALLTRIM(text("OT7")) == p.account
                          : amountIn("TFT") == amount && platform::ALLTRIM(text("TAZON")) == p.code;
    n += same ? 1 : 0;
  }
  return n;
}

bool waitsForItsDebit() {
  const int ejel = static_cast<int>(db::fieldGetByName("SZLAFEJ->EJEL").numOr(0));
  return db::fieldGetByName("SZLAFEJ->EFM").textOr() == kDebitMode &&
         db::fieldGetByName("SZLAFEJ->EFOSSZ").numOr(0) == 0 && (ejel == st::Prepared || ejel == st::Issued);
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

char debitStateNow() {
  const char mark = debitState();
  if (mark != debit::None || !waitsForItsDebit()) return mark;
  const std::vector<Store> stores = handedOverStores();
  if (stores.empty()) return mark;
  const Store& last = stores.front();
  const Payer payer = payerOfInvoice();
  const double total = num("SZLAFEJ->ESZOSSZ");
  int sent = 0;
  for (const std::string& row : last.rows) sent += storeRowIs(row, last.otp, payer, total) ? 1 : 0;
  if (sent > 0) sent -= refusedSince(last.otp, payer, total);
  if (sent <= 0) return mark;
  // The file took the person's oldest waiting invoices of that total: is this among them?
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  const long here = db::RECNO();
  const double number = num("ESZLASZ");
  const std::string year = text("EPER");
  const int order = db::DBSETORDER(kByPerson);
  int older = 0;
  // Within the year: the storno browses the person's year under a scope of that key.
  const std::string key = text("EKAZON") + year;
  for (shell::seekKey(Value(key)); !db::DBEOF() && text("EKAZON") + text("EPER") == key; db::DBSKIP())
    if (num("ESZLASZ") < number && debitState() == debit::None && waitsForItsDebit() && num("ESZOSSZ") == total)
      ++older;
  db::DBSETORDER(order);
  db::DBGOTO(here);
  return older < sent ? debit::AtBank : mark;
}

std::optional<HandedOverFile> handedOverFile() {
  const Payer payer = payerOfInvoice();
  const double total = num("SZLAFEJ->ESZOSSZ");
  for (const Store& s : handedOverStores())
    for (const std::string& row : s.rows)
      if (storeRowIs(row, s.otp, payer, total)) return HandedOverFile{s.file.name, s.file.fileDate};
  return std::nullopt;
}

double coveredPart() { return db::fieldGetByName("SZLAFEJ->EPAROS").numOr(0); }

std::string invoiceName() {
  return platform::ALLTRIM(platform::STR(db::fieldGetByName("SZLAFEJ->ESZLASZ").numOr(0), 10)) + "/" +
         db::fieldGetByName("SZLAFEJ->EPER").textOr();
}

std::vector<std::string> settleWaitingItems(bool otp, journal::JournalUnit& unit) {
  openForItems(otp);
  std::vector<std::string> notes;
  db::DBSELECTAREA("OTP_TET");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("OTP_TET"), db::DBSKIP()) {
    const ItemOf i = readItem(otp);
    const long item = db::RECNO();
    const Held held = heldDebits(i.person);
    const Held credits = heldDebits(i.person, debit::Credit);
    const long invoice = invoiceOfItem(i, true);
    if (invoice == 0) continue;
    db::DBSELECTAREA("SZLAFEJ");
    db::DBGOTO(invoice);
    // Booked on it already: a debit collected after the run made the item.
    const double booked = debitState() == debit::Covered ? coveredPart() : 0;
    if (held.records.empty() && credits.records.empty() && booked == 0) continue;
    const std::string name = invoiceName();
    const bool issued = num("EJEL") != st::Prepared;
    const double cover = booked + held.total + credits.total;
    mark(unit, debit::Covered, cover);
    for (const long r : held.records) {
      db::DBGOTO(r);
      mark(unit, debit::Replaced);
    }
    // An invoice printed takes the credit now; one not printed yet when it is printed.
    if (issued && !credits.records.empty()) moveCredits(unit, i.person, invoice);
    std::vector<std::string> by;
    if (!held.records.empty())
      by.push_back("a sztornózott " + joined(held.names) + " számla banknál lévő terhelése (" + forints(held.total) +
                   ")");
    if (!credits.records.empty())
      by.push_back("a sztornózott " + joined(credits.names) + " számla már beszedett terhelése (" +
                   forints(credits.total) + ")");
    if (booked != 0) by.push_back("a számlára már beépített, beszedett terhelés (" + forints(booked) + ")");
    const double rest = i.amount - cover;
    db::DBSELECTAREA("OTP_TET");
    db::DBGOTO(item);
    std::string note = platform::TRIM(i.person) + " " + i.name + ": a " + name + " számla (" + forints(i.amount) +
                       ") terhelését " + joined(by) + " fizeti, ";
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

void markHandedOver(bool otp, journal::JournalUnit& unit) {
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
  if (debitStateNow() != debit::AtBank || num("SZLAFEJ->EFOSSZ") != 0) return {};
  std::string file = "a banknak átadott állomány";
  if (const auto f = handedOverFile())
    file = "a banknak átadott " + f->name + " állomány (" + platform::DTOC(f->date) + ")";
  return "A számla terhelése (" + forints(num("SZLAFEJ->ESZOSSZ")) + ") már a banknál van: " + file +
         " tartalmazza, a bank visszaigazolása még nincs beépítve."
         "\r\rVárok a visszaigazolásra: most nem sztornózok, a visszaigazolás beépítése (Visszaigazolt terhelések "
         "beépítése menüpont) után a számla ki van egyenlítve, vagy a terhelés elutasítva."
         "\r\rIndulhat a sztórnó: a banknál lévő terhelés az újraszámlázott számlát fizeti. A következő banki "
         "állományba az új számla nem kerül (nagyobb összegnél csak a különbözete), így senkit nem terhelünk kétszer. "
         "Ha a bank beszedi, mielőtt új számla készül, az összeg a személy egyenlegén marad, és az új számlát fizeti.";
}

void stornoDebitWrites(journal::JournalUnit& unit, const std::string& person, char state) {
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

void creditOnIssue(journal::JournalUnit& unit) {
  const char state = debitState();
  if (text("SZLAFEJ->EFM") != kDebitMode || (state != debit::None && state != debit::Covered)) return;
  const std::string person = text("SZLAFEJ->EKAZON");
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  const long here = db::RECNO();
  const int order = db::DBSETORDER(kByPerson);
  const Held credits = heldDebits(person, debit::Credit);
  db::DBSETORDER(order);
  db::DBGOTO(here);
  if (credits.records.empty()) return;
  // Not covered yet: the next file sends it only what the credit does not pay.
  if (state == debit::None) mark(unit, debit::Covered, credits.total);
  moveCredits(unit, person, here);
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(here);
}

}  // namespace dorvanw::bank
