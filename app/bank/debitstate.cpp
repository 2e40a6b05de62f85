#include "app/bank/debitstate.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <unordered_map>

#include "app/bank/debitfile.h"
#include "app/bank/returnfile.h"
#include "app/charging/fields.h"
#include "app/charging/tablehold.h"
#include "app/common/recordhash.h"
#include "app/common/menuhint.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "app/payments/posting.h"
#include "app/invoices/invoicedoc.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "platform/core/errorsys.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/heldfolder.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::bank {

namespace db = platform::db;
namespace st = invoices::status;
using platform::Value;

namespace {

constexpr const char* kBook = "TERHTET";
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }
std::string forints(double v) { return platform::ALLTRIM(platform::STR(v, 12)) + " Ft"; }

// The invoice headers by person, year and number, and by year and number.
constexpr int kByPerson = 6;
constexpr int kByNumber = 5;
constexpr const char* kDebitMode = "2";

// The record book open (shared) under its alias; true when this call opened it.
bool openBook() {
  if (db::SELECT(kBook) != 0) return false;
  const shell::SelectedAreaGuard back;
  kerno::NYIT(Value(0), "terhtet", false, std::string(kBook));
  return true;
}

DebitItem readRecord() {
  DebitItem i;
  i.id = db::RECNO();
  i.person = text("TAZON");
  i.otp = text("TFORMA") == "O";
  i.amount = num("TOSSZ");
  i.own = {num("TSZLASZ"), text("TEPER")};
  i.pays = {num("TFSZLA"), text("TFEPER")};
  const std::string s = text("TALLAP");
  i.state = s.empty() ? debit::Waiting : s[0];
  i.file = platform::TRIM(text("TFILE"));
  i.fileDate = db::fieldGetByName("TFDAT").date();
  i.serial = static_cast<long>(num("TFSOR"));
  i.next = static_cast<long>(num("TUJKOD"));
  i.payer = platform::TRIM(text("TNEV"));
  return i;
}

// The person's code as the tables keep it (five characters).
std::string personKey(const std::string& code) { return platform::PADR(platform::ALLTRIM(code), 5); }

// An invoice header as the rules below need it.
struct Invoice {
  long record = 0;
  int ejel = 0;
  bool debitMode = false;
  double total = 0, paid = 0;
  InvoiceRef ref;
  std::string person;
  bool cancelled() const { return ejel == st::Cancelled; }
  bool prepared() const { return ejel == st::Prepared; }
  bool takesDebit() const { return ejel == st::Prepared || ejel == st::Issued || ejel == st::Paid; }
};
Invoice currentInvoice() {
  Invoice v;
  v.record = db::RECNO();
  v.ejel = static_cast<int>(num("EJEL"));
  v.debitMode = text("EFM") == kDebitMode;
  v.total = num("ESZOSSZ");
  v.paid = num("EFOSSZ");
  v.ref = {num("ESZLASZ"), text("EPER")};
  v.person = text("EKAZON");
  return v;
}
// The invoice by number and year (szlafej open), the selected area and its order kept.
std::optional<Invoice> invoiceOf(const InvoiceRef& r) {
  if (r.none()) return std::nullopt;
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  const long here = db::RECNO();
  const int order = db::DBSETORDER(kByNumber);
  std::optional<Invoice> found;
  if (shell::seekKey(Value(payments::invoiceKey(r.year, r.number)))) found = currentInvoice();
  db::DBSETORDER(order);
  db::DBGOTO(here);
  return found;
}

void openForItems(bool otp) {
  const shell::SelectedAreaGuard back;
  shell::MYSELECT("szlafej");
  if (otp) shell::MYSELECT("atorzs");
}

// The item table's row (OTP_TET selected): its record's id (the serial, which the file
// numbers again in its own order), its amount, its payer's name.
long rowId(bool otp) {
  return static_cast<long>(otp ? platform::VAL(text("OT2")).numOr(0) : keptBankNumber(text("TSOR"), "TSOR"));
}
double rowAmount(bool otp) { return otp ? platform::VAL(text("OT3")).numOr(0) : keptBankNumber(text("TFT"), "TFT"); }
std::string rowName(bool otp) { return platform::TRIM(text(otp ? "OT8" : "TNEV")); }
void cutRow(bool otp, double amount) {
  if (otp) db::fieldPutByName("OT3", Value(platform::STRZERO(amount, 14)));
  else db::fieldPutByName("TFT", Value(platform::STRZERO(amount, 10)));
}
// The person whose direct-debit account and payer id (atorzs order 6) the key is; "" when none.
std::string personOfAccount(const std::string& key) {
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("ATORZS");
  const int order = db::DBSETORDER(6);
  std::string person;
  if (shell::seekKey(Value(key))) person = text("KOD");
  db::DBSETORDER(order);
  return person;
}
// The person an item row debits (OTP_TET selected): the OTP row names its payer by account
// and payer id only.
std::string rowPerson(bool otp) {
  if (!otp) return personKey(text("TAZON"));
  return personOfAccount(text("OT7") + text("OT6"));
}

// Whether invoice a was made before invoice b.
bool earlier(const InvoiceRef& a, const InvoiceRef& b) {
  return a.year < b.year || (a.year == b.year && a.number < b.number);
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The bank payments of the person standing on the invoice `on`, in the order of the
// person's payments (befizet open): each one's record and what it pays.
struct Standing {
  payments::Previous was;
  payments::Payment as;
};
std::vector<Standing> transfersOn(const std::string& person, const InvoiceRef& on) {
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("BEFIZET");
  const int byPerson = db::DBSETORDER(1);
  std::vector<Standing> out;
  const std::string key = personKey(person) + platform::STR(on.number, 10) + on.year;
  for (shell::seekKey(Value(key));
       !db::DBEOF() && text("BPART") + platform::STR(num("BSZLASZ"), 10) + text("BEPER") == key; db::DBSKIP()) {
    if (text("BTIPUS") != payments::type::Transfer) continue;
    out.push_back({{db::RECNO(), on.number, on.year, num("BOSSZ")},
                   {.number = on.number, .year = on.year, .person = person, .addressee = {}, .name = text("NEV"),
                    .date = db::fieldGetByName("BDATUM").date(), .amount = num("BOSSZ"),
                    .type = payments::type::Transfer, .paidWhenCovered = true}});
  }
  db::DBSETORDER(byPerson);
  return out;
}

// The tables the payments' bookkeeping wants open under their own names, open while this
// lives (those it opened closed again).
class PaymentTables {
 public:
  PaymentTables() : payments_(shell::MYSELECT("befizet")), persons_(shell::MYSELECT("atorzs")) {}
  ~PaymentTables() {
    const shell::SelectedAreaGuard back;
    for (const auto& [opened, alias] : {std::pair{payments_, "BEFIZET"}, std::pair{persons_, "ATORZS"}})
      if (opened) {
        db::DBSELECTAREA(alias);
        db::DBCLOSEAREA();
      }
  }
  PaymentTables(const PaymentTables&) = delete;
  PaymentTables& operator=(const PaymentTables&) = delete;

 private:
  bool payments_, persons_;
};

// What of the person's credits is money still standing on their cancelled invoices: a
// clerk may have corrected or deleted such a payment by hand since. Each credit gets what
// its invoice's bank payments hold, the credits of one invoice in turn.
class CreditsStanding {
 public:
  // What of the credit stands still; take() says what of it was counted or moved.
  double available(const DebitItem& c) {
    auto& left = leftOf(c);
    return std::max(0.0, std::min(c.amount, left));
  }
  void take(const DebitItem& c, double part) { leftOf(c) -= part; }

 private:
  double& leftOf(const DebitItem& c) {
    const std::string key = personKey(c.person) + c.pays.name();
    auto at = left_.find(key);
    if (at == left_.end()) {
      const PaymentTables tables;
      double sum = 0;
      for (const Standing& p : transfersOn(c.person, c.pays)) sum += p.as.amount;
      at = left_.emplace(key, sum).first;
    }
    return at->second;
  }
  std::map<std::string, double> left_;
};

// Moves up to `limit` of the bank payments standing on the cancelled invoice `from` onto the
// invoice at record `to` (szlafej selected), which they pay: each payment record changed to
// that invoice, so the money is booked once; of a payment larger than what is left of the
// limit the rest stays on `from`, a payment of its own. What moved. Leaves szlafej on `to`,
// in the order it had.
double movePayments(journal::JournalUnit& unit, const std::string& person, const InvoiceRef& from, long to,
                    double limit) {
  const PaymentTables tables;
  db::DBSELECTAREA("SZLAFEJ");
  const int order = db::DBSETORDER(kByPerson);
  db::DBGOTO(to);
  const double number = num("ESZLASZ");
  const std::string year = text("EPER"), addressee = text("EPART");
  std::vector<Standing> moved = transfersOn(person, from);
  double left = limit;
  for (Standing& m : moved) {
    if (left <= 0) break;
    payments::Payment& as = m.as;
    as.number = number;
    as.year = year;
    as.addressee = addressee;
    const double whole = as.amount;
    as.amount = std::min(whole, left);
    payments::postPayment(as, &m.was, &unit);
    left -= as.amount;
    if (as.amount < whole) {
      payments::Payment rest = as;
      rest.number = from.number;
      rest.year = from.year;
      rest.amount = whole - as.amount;
      payments::postPayment(rest, nullptr, &unit);
    }
  }
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(order);
  db::DBGOTO(to);
  return limit - left;
}

// The credits of the person (collected debits standing on cancelled invoices) move onto the
// invoice at record `to`, up to `limit` (what it still needs): their payments, and the
// records, which now pay it; of a credit larger than what is left the rest stays the
// person's credit, a record of its own. Credits whose id is in `kept` stay where they are.
// What moved: a credit whose payments a clerk corrected or deleted by hand moves only what
// still stands, and keeps no more than that.
// The rests join `items` at its end (a deque: the callers' references to its elements stay
// good), so that a later item of the same pass counts them.
double takeCredits(journal::JournalUnit& unit, std::deque<DebitItem>& items, const std::string& person, long to,
                   const InvoiceRef& onto, double limit, std::vector<std::string>* names = nullptr,
                   const std::set<long>& kept = {}, CreditsStanding* standing = nullptr) {
  double moved = 0;
  std::vector<DebitItem> rests;
  for (DebitItem& c : items) {
    if (c.state != debit::Credit || personKey(c.person) != personKey(person) || kept.contains(c.id)) continue;
    if (limit - moved <= 0) break;
    const double part = std::min(c.amount, limit - moved);
    // What stands of it is read before the move, which the count then follows.
    if (standing) standing->available(c);
    const double got = movePayments(unit, person, c.pays, to, part);
    if (standing) standing->take(c, got);
    if (got < part) {
      // The cancelled invoice held less than the credit says (nothing of it is left there
      // now): the credit is what was there.
      c.amount = got;
      if (got == 0) {
        saveDebitItem(unit, c);
        continue;
      }
    } else if (part < c.amount) {
      DebitItem rest = c;
      rest.amount = c.amount - part;
      addDebitItem(unit, rest);
      c.amount = part;
      c.next = rest.id;
      rests.push_back(rest);
    }
    if (names) names->push_back(c.pays.name());
    moved += got;
    c.pays = onto;
    c.state = debit::Collected;
    saveDebitItem(unit, c);
  }
  items.insert(items.end(), rests.begin(), rests.end());
  return moved;
}

// ---------------------------------------------------------------- data before the records

// Whether the records were read from older data (paramet TERHKONV), the selected area
// being paramet.
bool converted() {
  const Value v = db::fieldGetByName("TERHKONV");
  return !v.isLogical() || v.logical();
}

// The invoice headers as the reading of older data needs them, from one pass over szlafej
// in its file order (no index walked, no record read twice).
class OldInvoices {
 public:
  OldInvoices() {
    const shell::SelectedAreaGuard back;
    db::DBSELECTAREA("SZLAFEJ");
    const int order = db::DBSETORDER(0);
    const int efelad = db::FIELDPOS("EFELAD"), ejel = db::FIELDPOS("EJEL"), efm = db::FIELDPOS("EFM"),
              total = db::FIELDPOS("ESZOSSZ"), paid = db::FIELDPOS("EFOSSZ"), number = db::FIELDPOS("ESZLASZ"),
              year = db::FIELDPOS("EPER"), person = db::FIELDPOS("EKAZON");
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
      const std::string mark = db::FIELDGET(efelad).textOr();
      Invoice v;
      v.record = db::RECNO();
      v.ejel = static_cast<int>(db::FIELDGET(ejel).numOr(0));
      v.debitMode = db::FIELDGET(efm).textOr() == kDebitMode;
      v.total = db::FIELDGET(total).numOr(0);
      v.paid = db::FIELDGET(paid).numOr(0);
      v.ref = {db::FIELDGET(number).numOr(0), db::FIELDGET(year).textOr()};
      v.person = db::FIELDGET(person).textOr();
      if (mark == "F") coveredOf.emplace(v.person, v.ref);
      if (v.debitMode && (mark == "A" || mark == "R" || mark == "K")) marked.push_back({v, mark[0]});
      if (v.debitMode && (v.prepared() || v.ejel == st::Issued) && v.paid == 0) waiting_[v.person].push_back(v);
    }
    db::DBSETORDER(order);
    // In the order of the person's invoices (year and number), equal ones in file order.
    for (auto& [p, list] : waiting_)
      std::stable_sort(list.begin(), list.end(), [](const Invoice& a, const Invoice& b) { return earlier(a.ref, b.ref); });
  }
  // The person's newest direct-debit invoice of that total still waiting for its debit,
  // passing over those in taken; the one found joins taken.
  InvoiceRef waitingInvoiceOf(const std::string& person, double amount, std::set<long>& taken) const {
    const auto at = waiting_.find(personKey(person));
    if (at == waiting_.end()) return {};
    for (auto v = at->second.rbegin(); v != at->second.rend(); ++v)
      if (v->total == amount && !taken.contains(v->record)) {
        taken.insert(v->record);
        return v->ref;
      }
    return {};
  }

  // The invoice marked covered ("F") of each person.
  std::map<std::string, InvoiceRef> coveredOf;
  // The invoices with a debit mark, in file order.
  std::vector<std::pair<Invoice, char>> marked;

 private:
  std::map<std::string, std::vector<Invoice>> waiting_;
};

// The copy of the newest bank file handed over: its rows and its name.
struct Store {
  bool otp = false;
  HandedOver file;
  std::vector<std::string> rows;
  std::string path;
};
// A copy of a bank file handed over that could not be read, or the data folder whose names
// could not be listed (err then): what is not known of the files handed over is never taken
// for no file.
struct UnreadCopy {
  std::string path;
  int err = 0;
  std::string what;  // what of the copy is damaged, where it could be opened and read
};
// How a task tells the copy it could not read: step, what of the work stands.
std::string unreadCopyText(const std::string& step, const UnreadCopy& u, const std::string& work) {
  if (u.err != 0)
    return kerno::failureForUser(kerno::fileFailure(step, u.path, platform::osCodeFromErrno(u.err), work,
                                                    "indítsa újra a feladatot", kerno::FileFailure::Read));
  return damagedCopyText(step, u.path, u.what.empty() ? "nem nyitható meg, vagy nem olvasható" : u.what, work);
}
// The copies of the bank files handed over that the data folder keeps, each with its rows;
// with heads, only its first and last (enough to name the file and its day: a copy of a
// million items is not kept for that). Each is read through and checked whole against its
// format before anything of it is given (readCopy); rowsOf, where given, makes for each copy
// (by its path) what is given its rows as they are read. A copy whose name (in lower case)
// `wanted` refuses is not opened. A copy that cannot be opened or read, or is not whole, or
// a listing that fails, is set in unread, and no copy is given then. headerOnly: each copy's
// header alone is read and judged (see CopyReading), its rows that one, for a caller that
// names the files and takes nothing of their items.
using EachCopyRow = std::function<void(std::string_view row, const CopyItem* item)>;
std::vector<Store> copyStores(std::optional<UnreadCopy>& unread, bool heads = false,
                              const std::function<bool(const std::string&)>& wanted = {},
                              const std::function<EachCopyRow(const std::string& path)>& rowsOf = {},
                              bool headerOnly = false) {
  std::vector<Store> stores;
  unread.reset();
  const std::string dir = platform::memvarGet("pub_ut").value_or(Value("")).textOr();
  // Listed beneath the data folder the start holds (never through a link put in its place).
  std::vector<std::string> names;
  if (const int err = platform::sys::namesIn(dir, names); err != 0) {
    unread = UnreadCopy{dir.empty() ? std::filesystem::current_path().string() + "/" : dir, err};
    return {};
  }
  for (const std::string& name : names) {
    const std::string lower = platform::LOWER(name);
    const bool otp = lower.starts_with("otpm");
    if (copyStoreDayNumber(lower) == 0 || (wanted && !wanted(lower))) continue;
    Store s{otp, {}, {}, (std::filesystem::path(dir.empty() ? "." : dir) / name).string()};
    CopyReading how;
    how.keep = heads ? CopyKeep::Ends : CopyKeep::All;
    how.headerOnly = headerOnly;
    if (rowsOf) how.each = rowsOf(s.path);
    CopyRead read = readCopy(s.path, otp, how);
    if (!read.whole()) {
      unread = UnreadCopy{s.path, 0, read.damage};
      return {};
    }
    s.rows = std::move(read.rows);
    s.file = handedOverOf(s.rows, name, otp);
    stores.push_back(std::move(s));
  }
  return stores;
}
std::optional<Store> newestStore(std::optional<UnreadCopy>& unread) {
  std::optional<Store> newest;
  for (Store& s : copyStores(unread))
    if (!newest || newest->file.fileDate < s.file.fileDate) newest = std::move(s);
  return newest;
}

// The person and amount of a row of a whole copy (readCopy found every item's amount a
// number); no person: the row is the header or the trailer.
std::pair<std::string, double> storeRow(const std::string& row, bool otp) {
  const auto part = [&](long from, long width) { return platform::SUBSTR(row, from, width); };
  if (otp) {
    if (part(1, 5) != "88000") return {};
    return {personOfAccount(part(63, 24) + part(43, 20)), bankNumber(part(13, 14)).value_or(0)};
  }
  if (part(1, 2) != "02") return {};
  return {personKey(part(51, 24)), bankNumber(part(17, 10)).value_or(0)};
}

}  // namespace

InvoiceRef replacementOf(const std::string& person, const InvoiceRef& cancelled) {
  db::DBSELECTAREA("SZLAFEJ");
  // The storno form keeps the order in the scope of the person's invoices of one year: the
  // replacement may be of another year (a December invoice cancelled, charged again in
  // January), so the walk sees all of the person's invoices, the caller's scope set back.
  const Value top = db::DBSCOPE(db::scope::Top), bottom = db::DBSCOPE(db::scope::Bottom);
  db::DBCLEARSCOPE();
  const shell::ScopeExit back([&top, &bottom] {
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETSCOPE(db::scope::Top, top);
    db::DBSETSCOPE(db::scope::Bottom, bottom);
  });
  for (shell::seekKey(Value(personKey(person))); !db::DBEOF() && text("EKAZON") == personKey(person); db::DBSKIP()) {
    const Invoice v = currentInvoice();
    // (Paid in part at the desk meanwhile, it is still the one that replaced the cancelled
    // invoice: the debit pays what it still owes.)
    if (earlier(cancelled, v.ref) && v.debitMode && v.paid < v.total &&
        (v.prepared() || v.ejel == st::Issued || v.ejel == st::Paid))
      return v.ref;
  }
  return {};
}

// The same with szlafej's selected record and order kept.
static InvoiceRef replacementKeeping(const std::string& person, const InvoiceRef& cancelled) {
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  const long here = db::RECNO();
  const int order = db::DBSETORDER(kByPerson);
  const InvoiceRef r = replacementOf(person, cancelled);
  db::DBSETORDER(order);
  db::DBGOTO(here);
  return r;
}

std::string invoiceName() {
  return InvoiceRef{db::fieldGetByName("SZLAFEJ->ESZLASZ").numOr(0), db::fieldGetByName("SZLAFEJ->EPER").textOr()}.name();
}

std::string InvoiceRef::name() const { return platform::ALLTRIM(platform::STR(number, 10)) + "/" + year; }

std::vector<DebitItem> debitItems() {
  const shell::SelectedAreaGuard back;
  openBook();
  db::DBSELECTAREA(kBook);
  std::vector<DebitItem> out;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) out.push_back(readRecord());
  return out;
}

std::optional<DebitItem> debitItem(long id) {
  openBook();
  db::DBSELECTAREA(kBook);
  if (id <= 0 || id > db::LASTREC()) return std::nullopt;
  db::DBGOTO(id);
  return readRecord();
}

void fillDebitRecord(const DebitItem& i) {
  // A charging run fills one for each of its debits: the fields by their slots in the book,
  // each written as a write by value writes it. TSZLASZ and TEPER go by name: the run's
  // invoice items write fields of those names by their slots in another table.
  if (db::WorkArea* a = charging::fields::selected()) {
    using namespace charging::fields;
    putText<"TAZON">(*a, personKey(i.person));
    putText<"TFORMA">(*a, i.otp ? "O" : "G");
    putNumber<"TOSSZ">(*a, i.amount);
    db::fieldPutFixed("TSZLASZ", Value(i.own.number));
    db::fieldPutFixed("TEPER", Value(i.own.year));
    putNumber<"TFSZLA">(*a, i.pays.number);
    putText<"TFEPER">(*a, i.pays.year);
    putText<"TALLAP">(*a, std::string_view(&i.state, 1));
    putText<"TFILE">(*a, i.file);
    putDate<"TFDAT">(*a, i.fileDate);
    putNumber<"TFSOR">(*a, static_cast<double>(i.serial));
    putNumber<"TUJKOD">(*a, static_cast<double>(i.next));
    putText<"TNEV">(*a, platform::LEFT(i.payer, 40));
    return;
  }
  db::fieldPutFixed("TAZON", Value(personKey(i.person)));
  db::fieldPutFixed("TFORMA", Value(i.otp ? "O" : "G"));
  db::fieldPutFixed("TOSSZ", Value(i.amount));
  db::fieldPutFixed("TSZLASZ", Value(i.own.number));
  db::fieldPutFixed("TEPER", Value(i.own.year));
  db::fieldPutFixed("TFSZLA", Value(i.pays.number));
  db::fieldPutFixed("TFEPER", Value(i.pays.year));
  db::fieldPutFixed("TALLAP", Value(std::string(1, i.state)));
  db::fieldPutFixed("TFILE", Value(i.file));
  db::fieldPutFixed("TFDAT", Value(i.fileDate));
  db::fieldPutFixed("TFSOR", Value(static_cast<double>(i.serial)));
  db::fieldPutFixed("TUJKOD", Value(static_cast<double>(i.next)));
  db::fieldPutFixed("TNEV", Value(platform::LEFT(i.payer, 40)));
}

void saveDebitItem(journal::JournalUnit& unit, const DebitItem& item) {
  const shell::SelectedAreaGuard back;
  openBook();
  db::DBSELECTAREA(kBook);
  db::DBGOTO(item.id);
  unit.changeRecord([&item] { fillDebitRecord(item); });
}

void addDebitItem(journal::JournalUnit& unit, DebitItem& item) {
  const shell::SelectedAreaGuard back;
  openBook();
  db::DBSELECTAREA(kBook);
  unit.appendRecord();
  item.id = db::RECNO();
  fillDebitRecord(item);
  unit.store();
  db::DBUNLOCK();
}

// Records kept back by the reading before it lets them go, far below what a table keeps
// back before it writes on its own.
constexpr std::size_t kSpillBytes = 512 * 1024;

// The reading itself, one unit, the mark written last: a failure anywhere leaves it open
// for the undo. "" when read; else the copy that could not be read, told, and nothing read.
static std::string readOldDebits() {
  const shell::SelectedAreaGuard back;
  // What is opened here is closed again: the task opens its tables after this.
  std::vector<const char*> opened;
  for (const auto& [table, alias] : {std::pair{"szlafej", "SZLAFEJ"}, std::pair{"atorzs", "ATORZS"}})
    if (shell::MYSELECT(table)) opened.push_back(alias);
  if (openBook()) opened.push_back(kBook);
  const shell::ScopeExit close([&opened] {
    for (const char* alias : opened) {
      db::DBSELECTAREA(alias);
      db::DBCLOSEAREA();
    }
  });
  // The invoices read once, before anything is written (the reading changes none of them).
  const OldInvoices old;
  // So are the items of the newest copy kept of a file handed over, checked whole against its
  // format (one whose amount is no number is the copy's damage, never the digits it begins with).
  std::optional<UnreadCopy> unread;
  const std::optional<Store> store = newestStore(unread);
  if (unread)
    return unreadCopyText("A csoportos beszedések nyilvántartásának elkészítése megszakadt", *unread,
                          "Nem olvastam be semmit, az adatokon nem változott semmi.");
  std::vector<std::pair<std::string, double>> stored;
  if (store)
    for (const std::string& row : store->rows)
      if (auto item = storeRow(row, store->otp); !item.first.empty()) stored.push_back(std::move(item));
  journal::JournalUnit unit;
  unit.gather();
  unit.begin("regiterh");
  // The records are written together under the record book's file lock, kept, after the
  // lines that cover them: a sync for a batch of them, not for each (a large kitchen's
  // upgrade makes tens of thousands). The batch is let go before the book would write what
  // it keeps back on its own, ahead of its lines.
  // The item table being read is held so too while its serials are written.
  static constexpr const char* kHeld[] = {kBook};
  static constexpr const char* kItems[] = {"OTP_TET"};
  bool held = charging::holdTables(kHeld);
  bool itemsHeld = false;
  const auto spill = [&] {
    const std::size_t kept = (held ? charging::keptBytes(kHeld) : 0) + (itemsHeld ? charging::keptBytes(kItems) : 0);
    if (kept < kSpillBytes) return;
    unit.flush();
    if (held) {
      charging::releaseTables(kHeld);
      held = charging::holdTables(kHeld);
    }
    if (itemsHeld) {
      charging::releaseTables(kItems);
      itemsHeld = charging::holdTables(kItems);
    }
  };
  try {
    // Records left from other data (a restore of a backup made before they were kept) tell
    // nothing of these.
    db::DBSELECTAREA(kBook);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) unit.changeRecord([] { db::DBDELETE(); });
    if (onOldDebitsUnread()) onOldDebitsUnread()();
    std::vector<DebitItem> made;
    std::set<long> taken;
    // The items waiting in both formats' tables.
    for (const bool otp : {true, false}) {
      kerno::NYIT(Value(0), otp ? "otp_tet" : "gir_tet", true, std::string("OTP_TET"));
      itemsHeld = charging::holdTables(kItems);
      for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("OTP_TET"), db::DBSKIP()) {
        DebitItem i;
        i.person = rowPerson(otp);
        i.otp = otp;
        i.amount = rowAmount(otp);
        i.payer = rowName(otp);
        i.own = i.pays = old.waitingInvoiceOf(i.person, i.amount, taken);
        addDebitItem(unit, i);
        spill();
        db::DBSELECTAREA("OTP_TET");
        // The serial becomes the record's id: every row waiting now was made before the records.
        unit.changeRecord([&i, otp] {
          db::fieldPutByName(otp ? "OT2" : "TSOR", Value(platform::STRZERO(i.id, otp ? 7 : 6)));
        });
      }
      // The lines of what it kept back first, then the table's writes, on the disk before
      // it closes (the unit's end comes after every file it changed).
      if (itemsHeld) {
        unit.flush();
        charging::releaseTables(kItems);
        itemsHeld = false;
      }
      charging::syncTables(kItems);
      db::DBCLOSEAREA();
    }
    // The marks the invoices carried: a debit at the bank, one paying a covered invoice, a
    // credit standing on a cancelled invoice.
    const bool otpNow = platform::contains("OTP", platform::memvarGet("pub_bank").value_or(Value("")).textOr());
    for (const auto& [v, mark] : old.marked) {
      DebitItem i;
      i.person = v.person;
      i.otp = otpNow;
      i.own = v.ref;
      if (mark == 'K') {
        i.state = debit::Credit;
        i.pays = v.ref;
        i.amount = v.paid;
      } else {
        i.state = debit::AtBank;
        i.amount = v.total;
        if (!v.cancelled()) i.pays = v.ref;
        else if (const auto covered = old.coveredOf.find(v.person); mark == 'R' && covered != old.coveredOf.end())
          i.pays = covered->second;
      }
      taken.insert(v.record);
      made.push_back(i);
    }
    // Unmarked invoices whose debit the newest file handed over holds, but those the bank
    // refused since (in the rejected-debit table of the file's format).
    if (store) {
      std::map<std::pair<std::string, double>, int> refused;
      {
        shell::UseTable rejected(store->otp ? "elutasit" : "elutgiro", true);
        for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
          std::string person;
          double amount = 0;
          if (store->otp) {
            amount = num("OT3");
            person = personOfAccount(text("OT7") + text("OT6"));
          } else {
            person = personKey(text("TAZON"));
            amount = keptBankNumber(text("TFT"), "TFT");
          }
          ++refused[{personKey(person), amount}];
        }
      }
      for (const auto& [person, amount] : stored) {
        if (int& n = refused[{personKey(person), amount}]; n > 0) {
          --n;
          continue;
        }
        const InvoiceRef own = old.waitingInvoiceOf(person, amount, taken);
        if (own.none()) continue;
        DebitItem i;
        i.person = person;
        i.otp = store->otp;
        i.amount = amount;
        i.own = i.pays = own;
        i.state = debit::AtBank;
        i.file = store->file.name;
        i.fileDate = store->file.fileDate;
        made.push_back(i);
      }
    }
    for (DebitItem& i : made) {
      addDebitItem(unit, i);
      spill();
    }
    {
      shell::UseTable paramet("paramet", false);
      kerno::REC_LOCK();
      unit.changeRecord([] { db::fieldPutByName("TERHKONV", Value(true)); });
    }
    // The lines first, then the records they cover, on the disk before the unit is done.
    unit.flush();
    if (held) charging::releaseTables(kHeld);
    charging::syncTables(kHeld);
    unit.done();
    unit.close();
  } catch (...) {
    // What the book kept back is dropped, never written: the undo takes the unit.
    unit.abandon();
    throw;
  }
  return {};
}

namespace {
// The protected-task lock taken for the reading alone, by a task that runs without it.
constexpr const char* kOwnLock = "TERHVEDO";
// Whether this process holds the protected-task lock (the task's VEDO area, its record locked).
bool protectedTaskHeld() {
  if (db::SELECT("VEDO") == 0) return false;
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("VEDO");
  return !db::DBRLOCKLIST().empty();
}
// The mark, as paramet holds it now.
bool markedRead() {
  const shell::SelectedAreaGuard back;
  shell::UseTable paramet("paramet", true);
  return converted();
}
}  // namespace

std::function<void()>& onOldDebitsUnread() {
  static std::function<void()> hook;
  return hook;
}

bool convertOldDebits(std::string* failure) {
  // Once read, the records stay: the mark is never taken back but by the undo of the very
  // reading that set it, which this process would be running.
  if (markedRead()) return true;
  // The mark is tested again and the reading done under the protected-task lock, which
  // every other task that reads or writes the records holds from its start: two
  // workstations never read the older debits both. A task that runs without it (the
  // storno) takes it for the reading; another workstation's protected task refuses it, told
  // as any protected task is, and that task reads them.
  const bool held = protectedTaskHeld();
  if (!held) {
    kerno::NYIT(Value(0), "vedo", false, std::string(kOwnLock));
    if (!kerno::REC_LOCK(1)) {
      const std::string busy = upkeep::protectedTaskBusyText();
      db::DBCLOSEAREA();
      if (failure) *failure = busy;
      else kerno::MYMSGBOX(busy, std::nullopt, {}, std::nullopt, kerno::icon::Information);
      return false;
    }
    upkeep::protectedTaskTaken();
  }
  // Given back at the end (the undo of a failed reading has closed it already).
  const shell::ScopeExit release([held] {
    if (held || db::SELECT(kOwnLock) == 0) return;
    const shell::SelectedAreaGuard back;
    db::DBSELECTAREA(kOwnLock);
    db::DBCLOSEAREA();
  });
  if (markedRead()) return true;
  try {
    if (const std::string damaged = readOldDebits(); !damaged.empty()) {
      if (failure) *failure = damaged;
      else kerno::HIBAUZ(damaged);
      return false;
    }
    return true;
  } catch (const platform::RuntimeError& e) {
    const auto failed = journal::failedWrite(e);
    if (!failed) throw;
    const bool undone = journal::undoAfterFailedWrite();
    const std::string text = journal::failedWriteText(
        "A csoportos beszedések nyilvántartásának elkészítése megszakadt", *failed,
        undone ? "A megkezdett lépéseket visszavontam, az adatok változatlanok."
               : "A megkezdett lépéseket a program következő indítása vonja vissza.",
        "indítsa újra a menüpontot");
    if (failure) *failure = text;
    else kerno::HIBAUZ(text);
    return false;
  }
}

StornoDebit stornoDebitOf() {
  StornoDebit d;
  const InvoiceRef here{num("SZLAFEJ->ESZLASZ"), db::fieldGetByName("SZLAFEJ->EPER").textOr()};
  const std::string person = personKey(db::fieldGetByName("SZLAFEJ->EKAZON").textOr());
  // Its own debits, and those of the person's cancelled invoices at the bank that no invoice
  // took yet and that will pay it when they come back (a debit pays its own person's
  // invoices only).
  for (const DebitItem& i : debitItemsOf(person))
    if (i.state == debit::AtBank &&
        (i.pays == here || (i.pays.none() && replacementKeeping(person, i.own) == here)))
      d.atBank.push_back(i);
  return d;
}

std::string stornoDebitText() {
  const StornoDebit d = stornoDebitOf();
  if (d.atBank.empty()) return {};
  double total = 0;
  std::vector<std::string> files;
  for (const DebitItem& i : d.atBank) {
    total += i.amount;
    files.push_back(i.file.empty() ? std::string("a banknak átadott állomány")
                                   : "a banknak átadott " + i.file + " állomány (" + platform::DTOC(i.fileDate) + ")");
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return "A számla terhelése (" + forints(total) + ") már a banknál van: " + joined(files) +
         " tartalmazza, a bank visszaigazolása még nincs beépítve."
         "\r\rVárok a visszaigazolásra: most nem sztornózok, a visszaigazolás beépítése (Visszaigazolt terhelések "
         "beépítése menüpont) után a számla ki van egyenlítve, vagy a terhelés elutasítva."
         "\r\rIndulhat a sztórnó: a banknál lévő terhelés az újraszámlázott számlát fizeti. A következő banki "
         "állományba az új számla nem kerül (nagyobb összegnél csak a különbözete), így senkit nem terhelünk kétszer. "
         "Ha a bank beszedi, mielőtt új számla készül, az összeg a személy egyenlegén marad, és az új számlát fizeti.";
}

void stornoDebitWrites(journal::JournalUnit& unit, const InvoiceRef& invoice) {
  const shell::SelectedAreaGuard back;
  // (What pays the invoice is its person's.)
  std::vector<DebitItem> items = debitItemsOf(text("SZLAFEJ->EKAZON"));
  for (DebitItem& i : items) {
    if (!(i.pays == invoice)) continue;
    if (i.state == debit::AtBank) {
      // Free: when it comes back collected it pays the replacement.
      i.pays = {};
      saveDebitItem(unit, i);
    } else if (i.state == debit::Collected) {
      // The money stays on the cancelled invoice, the person's credit for the replacement.
      i.state = debit::Credit;
      saveDebitItem(unit, i);
    } else if (i.state == debit::Promised) {
      // What a hand-over left out of its debit for a credit: the credit stays the person's.
      i.state = debit::Dropped;
      saveDebitItem(unit, i);
    } else if (i.state == debit::Waiting) {
      // Its item leaves the table it waits in, whichever format the setting names now.
      kerno::NYIT(Value(0), i.otp ? "otp_tet" : "gir_tet", true, std::string("DROPITEM"));
      for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
        if (rowId(i.otp) == i.id) unit.changeRecord([] { db::DBDELETE(); });
      db::DBCLOSEAREA();
      i.state = debit::Dropped;
      saveDebitItem(unit, i);
    }
  }
  // A debit collected before the records were kept has none: what the invoice's bank
  // payments hold beyond the records becomes the person's credit all the same.
  if (text("SZLAFEJ->EFM") != kDebitMode) return;
  const std::string person = personKey(text("SZLAFEJ->EKAZON"));
  double recorded = 0, standing = 0;
  for (const DebitItem& i : items)
    if (i.pays == invoice && i.state == debit::Credit) recorded += i.amount;
  {
    const PaymentTables tables;
    for (const Standing& p : transfersOn(person, invoice)) standing += p.as.amount;
  }
  if (standing <= recorded) return;
  DebitItem credit;
  credit.person = person;
  credit.otp = platform::contains("OTP", platform::memvarGet("pub_bank").value_or(Value("")).textOr());
  credit.amount = standing - recorded;
  credit.own = credit.pays = invoice;
  credit.state = debit::Credit;
  addDebitItem(unit, credit);
}

namespace {

// What the settling of the waiting items sends the bank (OTP_TET selected): each row's
// amount as the file would take it. With a unit the items are cut and dropped, free debits
// set to pay, credits moved, and a line per item changed goes to notes; without one
// nothing is written: it only reckons what the items still ask for.
double settleItems(bool otp, const char* table, journal::JournalUnit* unit, std::vector<std::string>* notes,
                   int* count) {
  openForItems(otp);
  const std::vector<DebitItem> all = debitItems();
  std::deque<DebitItem> items(all.begin(), all.end());
  std::map<long, size_t> byId;
  for (size_t k = 0; k < items.size(); ++k) byId[items[k].id] = k;
  // What this file asks for each invoice so far, by invoice name.
  std::map<std::string, double> asked;
  // Credits counted for an invoice not printed yet: its printing takes them, so no other
  // item of this file counts them or moves them away.
  std::set<long> promised;
  CreditsStanding standing;
  double total = 0;
  const auto sent = [&](double amount) {
    if (amount <= 0) return;
    total += amount;
    if (count) ++*count;
  };
  db::DBSELECTAREA(table);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(table), db::DBSKIP()) {
    const auto at = byId.find(rowId(otp));
    // No record: sent as it is.
    if (at == byId.end()) {
      sent(rowAmount(otp));
      continue;
    }
    DebitItem& item = items[at->second];
    // An item that pays no invoice yet (a cancelled invoice's debit sent again) is its own
    // invoice's: cancelled, it is not sent.
    if (item.pays.none()) item.pays = item.own;
    const auto invoice = invoiceOf(item.pays);
    if (!invoice) {
      sent(rowAmount(otp));
      continue;
    }
    const long row = db::RECNO();
    std::vector<std::string> by;
    double need = 0, credit = 0;
    if (!invoice->cancelled()) {
      need = invoice->total - invoice->paid - asked[item.pays.name()];
      if (invoice->paid != 0) by.push_back("a számlára már befizetett összeg (" + forints(invoice->paid) + ")");
      // Debits at the bank that pay it already.
      std::vector<std::string> own, others;
      double ownTotal = 0, othersTotal = 0;
      for (const DebitItem& d : items)
        if (d.state == debit::AtBank && d.pays == item.pays) {
          (d.own == item.pays ? own : others).push_back(d.own.name());
          (d.own == item.pays ? ownTotal : othersTotal) += d.amount;
        }
      // Free debits of the person's cancelled invoices at the bank pay it now, when it came
      // after them (it replaces them, as the posting reckons).
      for (DebitItem& d : items)
        if (need - ownTotal - othersTotal > 0 && d.state == debit::AtBank && d.pays.none() &&
            personKey(d.person) == personKey(item.person) && replacementKeeping(d.person, d.own) == item.pays) {
          d.pays = item.pays;
          if (unit) saveDebitItem(*unit, d);
          others.push_back(d.own.name());
          othersTotal += d.amount;
        }
      if (ownTotal != 0) by.push_back("a számla banknál lévő terhelése (" + forints(ownTotal) + ")");
      if (othersTotal != 0)
        by.push_back("a sztornózott " + joined(others) + " számla banknál lévő terhelése (" + forints(othersTotal) + ")");
      need -= ownTotal + othersTotal;
      // Credits of the person: moved onto a printed invoice now, onto one not printed yet
      // when it is printed.
      std::vector<std::string> credited;
      if (!invoice->prepared() && unit) {
        db::DBSELECTAREA("SZLAFEJ");
        credit = takeCredits(*unit, items, item.person, invoice->record, item.pays, std::max(0.0, need), &credited,
                             promised, &standing);
      } else {
        for (DebitItem& c : items)
          if (c.state == debit::Credit && personKey(c.person) == personKey(item.person) &&
              (invoice->prepared() ? promised.insert(c.id).second : !promised.contains(c.id))) {
            // Counted as what still stands of it, which is what the printing moves; reckoned
            // only, a printed invoice takes of it what it needs, as the move would.
            double part = standing.available(c);
            if (!invoice->prepared()) part = std::min(part, std::max(0.0, need - credit));
            standing.take(c, part);
            if (!invoice->prepared()) c.amount -= part;
            if (part > 0) {
              credit += part;
              credited.push_back(c.pays.name());
            }
          }
      }
      if (credit != 0)
        by.push_back("a sztornózott " + joined(credited) + " számla már beszedett terhelése (" + forints(credit) + ")");
      need -= credit;
    }
    const double send = std::max(0.0, std::min(item.amount, need));
    // What of the item a credit was counted for while its invoice is not printed: kept in a
    // record of its own, which the printing settles with what really stands of the credit then.
    const double promisedPart =
        invoice->prepared() ? std::max(0.0, std::min(item.amount, need + credit)) - send : 0;
    if (unit && promisedPart > 0) {
      DebitItem p;
      p.person = item.person;
      p.otp = otp;
      p.amount = promisedPart;
      p.own = p.pays = item.pays;
      p.state = debit::Promised;
      p.payer = item.payer;
      addDebitItem(*unit, p);
    }
    sent(send);
    if (send == item.amount) {
      asked[item.pays.name()] += send;
      continue;
    }
    if (send > 0) asked[item.pays.name()] += send;
    if (!unit) continue;
    db::DBSELECTAREA(table);
    db::DBGOTO(row);
    std::string note = platform::TRIM(item.person) + " " + rowName(otp) + ": a " + item.pays.name() + " számla (" +
                       forints(item.amount) + ") terhelését ";
    note += invoice->cancelled() ? std::string("nem kell beszedni, mert a számlát sztornózták")
                                 : joined(by) + " fizeti";
    if (send <= 0) {
      unit->changeRecord([] { db::DBDELETE(); });
      item.state = debit::Dropped;
      note += ", ezért nem került az állományba.";
    } else {
      unit->changeRecord([otp, send] { cutRow(otp, send); });
      item.amount = send;
      note += ", az állományba csak a különbözet (" + forints(send) + ") került.";
    }
    saveDebitItem(*unit, item);
    if (notes) notes->push_back(note);
  }
  return total;
}

}  // namespace

std::vector<std::string> settleWaitingItems(bool otp, journal::JournalUnit& unit) {
  std::vector<std::string> notes;
  settleItems(otp, "OTP_TET", &unit, &notes, nullptr);
  return notes;
}

WaitingDebits waitingDebits(bool otp) {
  static constexpr const char* kReckoned = "VARO_TET";
  // Older debits not read yet are read now, quietly: refused (another workstation's
  // protected task, a failed write), the items count as they stand.
  std::string refused;
  convertOldDebits(&refused);
  const shell::SelectedAreaGuard back;
  std::vector<const char*> opened;
  for (const auto& [table, alias] : {std::pair{"szlafej", "SZLAFEJ"}, std::pair{"atorzs", "ATORZS"}})
    if (db::SELECT(alias) == 0) opened.push_back(alias);
  const bool book = openBook();
  const shell::ScopeExit close([&opened, book] {
    for (const char* alias : opened)
      if (db::SELECT(alias) != 0) {
        db::DBSELECTAREA(alias);
        db::DBCLOSEAREA();
      }
    // A table the opener could not open may have taken the book with it.
    if (book && db::SELECT(kBook) != 0) {
      db::DBSELECTAREA(kBook);
      db::DBCLOSEAREA();
    }
  });
  WaitingDebits w;
  {
    // Under an alias of its own: the task that asks may have the other item table open.
    // A table that cannot be opened has been told by the opener; nothing of it is counted.
    if (!kerno::NYIT(Value(0), otp ? "otp_tet" : "gir_tet", std::nullopt, std::string(kReckoned), true)) return w;
    const shell::ScopeExit items([] {
      db::DBSELECTAREA(kReckoned);
      db::DBCLOSEAREA();
    });
    w.total = settleItems(otp, kReckoned, nullptr, nullptr, &w.count);
  }
  return w;
}

void markHandedOver(bool otp, journal::JournalUnit& unit, const std::string& file, platform::Date fileDate,
                    long before) {
  // The file numbers its items in the table's order, on from the day's earlier files.
  std::vector<std::pair<long, long>> ids;
  db::DBSELECTAREA("OTP_TET");
  long serial = before;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) ids.push_back({rowId(otp), ++serial});
  for (const auto& [id, place] : ids) {
    auto item = id != 0 ? debitItem(id) : std::nullopt;
    if (!item || item->state != debit::Waiting) continue;
    item->state = debit::AtBank;
    item->file = file;
    item->fileDate = fileDate;
    item->serial = place;
    saveDebitItem(unit, *item);
  }
  db::DBSELECTAREA("OTP_TET");
}

void fillOtpItemRow(long id, const std::string& amount, const std::string& payer, const std::string& account,
                    const std::string& name, const std::string& tail) {
  // A charging run fills one for each of its debits: the fields by their slots in the
  // table, each coded, cut and padded as a write by value does it.
  if (db::WorkArea* a = charging::fields::selected()) {
    using charging::fields::putText;
    putText<"OT1">(*a, "88000");
    putText<"OT2">(*a, platform::STRZERO(id, 7));
    putText<"OT3">(*a, amount);
    putText<"OT3A">(*a, "000");
    putText<"OT4">(*a, "HUF");
    putText<"OT5">(*a, "         ");
    putText<"OT6">(*a, payer);
    putText<"OT7">(*a, account);
    putText<"OT8">(*a, name);
    putText<"OT11">(*a, "0");
    putText<"OT12">(*a, "00");
    putText<"OT14">(*a, tail);
    return;
  }
  const auto put = [](const char* field, const std::string& v) { db::fieldPutFixed(field, Value(v)); };
  put("OT1", "88000");
  put("OT2", platform::STRZERO(id, 7));
  put("OT3", amount);
  put("OT3A", "000");
  put("OT4", "HUF");
  put("OT5", platform::SPACE(9));
  put("OT6", payer);
  put("OT7", account);
  put("OT8", name);
  put("OT11", "0");
  put("OT12", "00");
  put("OT14", tail);
}

void fillGiroItemRow(long id, const std::string& amount, const std::string& account, const std::string& code,
                     const std::string& name, const std::string& address, const std::string& addressee,
                     const std::string& payer) {
  const auto put = [](const char* field, const std::string& v) { db::fieldPutFixed(field, Value(v)); };
  put("TTIP", "02");
  put("TSOR", platform::STRZERO(id, 6));
  put("TNAP", platform::DTOS(platform::DATE()));
  put("TFT", amount);
  put("TBANK", account);
  put("TAZON", code);
  put("TNEV", name);
  put("TCIM", platform::LEFT(address, 35));
  put("TKOTNEV", platform::LEFT(addressee, 35));
  put("TMEGJ", payer);
}

namespace {

// A new item of the invoice for the amount, waiting in the item table of the format set
// (its record and its row, as the charging run makes them), in the unit; nothing when its
// person has no account to debit any more.
void addWaitingItem(journal::JournalUnit& unit, const Invoice& v, double amount) {
  const shell::SelectedAreaGuard back;
  const bool otp = platform::contains("OTP", platform::memvarGet("pub_bank").value_or(Value("")).textOr());
  const bool persons = shell::MYSELECT("atorzs");
  const shell::ScopeExit close([persons] {
    if (!persons) return;
    db::DBSELECTAREA("ATORZS");
    db::DBCLOSEAREA();
  });
  if (!invoices::selectPerson(personKey(v.person))) return;
  const std::string account = text("INKASZ"), payer = text("INKAKOD"), name = text("NEV"), code = text("KOD");
  const std::string skod = text("SKOD");
  if (platform::TRIM(account).empty()) return;
  std::string address, addressee;
  if (!otp) {
    const shell::UseTable partner("szamla", true);
    if (shell::seekKey(Value(skod))) {
      address = text("IRSZ") + platform::ALLTRIM(text("VAROS")) + " " + platform::ALLTRIM(text("CIM"));
      addressee = text("SESZOV");
    } else {
      // As the charging run writes a missing addressee: blanks.
      address = "   ";
      addressee = " ";
    }
  }
  DebitItem item;
  item.person = v.person;
  item.otp = otp;
  item.amount = amount;
  item.own = item.pays = v.ref;
  item.payer = name;
  addDebitItem(unit, item);
  kerno::NYIT(Value(0), otp ? "otp_tet" : "gir_tet", false, std::string("UJ_TET"));
  const shell::ScopeExit table([] {
    db::DBSELECTAREA("UJ_TET");
    db::DBCLOSEAREA();
  });
  unit.appendRecord();
  if (otp)
    fillOtpItemRow(item.id, platform::STRZERO(amount, 14), platform::LEFT(payer, 20), account, name,
                   platform::SUBSTR(payer, 21, 4));
  else
    fillGiroItemRow(item.id, platform::STRZERO(amount, 10), account, code, name, address, addressee, payer);
  unit.store();
  db::DBUNLOCK();
}

// The book's records by person (the five-character code), up to the last record seen, of
// the book file it was made from; kept for the process (each thread its own: a thread has
// its own work areas).
struct BookByPerson {
  std::string path;
  std::pair<std::uint64_t, std::uint64_t> file{0, 0};
  std::uint64_t opened = 0;  // the open of the area the file was last looked at in
  long seen = 0;
  std::string lastKey;  // the person of the last record seen
  std::unordered_map<std::string, std::vector<long>> ids;
  // Records seen with no person yet: another workstation's append, counted before its
  // fields are written. Looked at again at every look until they name their person.
  std::vector<long> unnamed;
};
thread_local BookByPerson t_byPerson;

// The book (selected) looked at up to its last record: the records appended since the last
// look join the list. A book that is another file, or has fewer records than were seen, or
// whose last record seen names another person now (records taken back and others appended
// in their place), is listed anew.
void catchUp(BookByPerson& b) {
  const db::WorkArea& area = db::Workspace::current().currentArea();
  // (The file held open since the last look is the one looked at then.)
  const auto file = area.stamp() == b.opened ? b.file : area.fileIdentity();
  bool same = b.path == area.path() && b.file == file && db::LASTREC() >= b.seen;
  if (same && b.seen > 0) {
    db::DBGOTO(b.seen);
    same = db::RECNO() == b.seen && personKey(text("TAZON")) == b.lastKey;
  }
  if (!same) b = {area.path(), file, 0, 0, {}, {}, {}};
  b.opened = area.stamp();
  const std::string none = personKey({});
  // In record order within each person's list, as the whole book is read.
  const auto list = [&b](const std::string& key, long id) {
    std::vector<long>& ids = b.ids[key];
    ids.insert(std::upper_bound(ids.begin(), ids.end(), id), id);
  };
  std::erase_if(b.unnamed, [&](long id) {
    db::DBGOTO(id);
    const std::string key = personKey(text("TAZON"));
    if (key == none) return false;
    list(key, id);
    return true;
  });
  for (db::DBGOTO(b.seen + 1); !db::DBEOF(); db::DBSKIP()) {
    b.lastKey = personKey(text("TAZON"));
    if (b.lastKey == none) b.unnamed.push_back(db::RECNO());
    else b.ids[b.lastKey].push_back(db::RECNO());
  }
  b.seen = db::LASTREC();
}

}  // namespace

std::vector<DebitItem> debitItemsOf(const std::string& person) {
  const std::string key = personKey(person);
  BookByPerson& b = t_byPerson;
  {
    const shell::SelectedAreaGuard back;
    openBook();
    db::DBSELECTAREA(kBook);
    const bool hidden = platform::settings().deleted();
    for (int round = 0; round < 2; ++round) {
      catchUp(b);
      std::vector<DebitItem> out;
      bool stale = false;
      if (const auto listed = b.ids.find(key); listed != b.ids.end())
        for (const long id : listed->second) {
          db::DBGOTO(id);
          if (db::RECNO() != id || db::DBEOF() || personKey(text("TAZON")) != key) {
            stale = true;
            break;
          }
          if (!(hidden && db::DELETED())) out.push_back(readRecord());
        }
      if (!stale) return out;
      b = {};
    }
  }
  std::vector<DebitItem> out;
  for (DebitItem& d : debitItems())
    if (personKey(d.person) == key) out.push_back(std::move(d));
  return out;
}

void creditOnIssue(journal::JournalUnit& unit) {
  if (text("SZLAFEJ->EFM") != kDebitMode) return;
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  const Invoice v = currentInvoice();
  // Only the person's records count: what pays or is made for the invoice, and the person's
  // credits.
  const std::vector<DebitItem> all = debitItemsOf(v.person);
  std::deque<DebitItem> items(all.begin(), all.end());
  // What it still needs: its total, less what is paid and what debits at the bank pay; and
  // what its items still waiting will ask of the bank, what the bank refused of them and the
  // clerk left to cash, and what hand-overs left out of its files counting on credits.
  double need = v.total - v.paid, waiting = 0, promised = 0;
  std::vector<DebitItem> promises;
  for (const DebitItem& d : items) {
    if (d.state == debit::AtBank && d.pays == v.ref) need -= d.amount;
    if ((d.state == debit::Waiting || d.state == debit::Refused) &&
        (d.pays == v.ref || (d.pays.none() && d.own == v.ref)))
      waiting += d.amount;
    if (d.state == debit::Promised && d.pays == v.ref) {
      promises.push_back(d);
      promised += d.amount;
    }
  }
  db::DBSELECTAREA("SZLAFEJ");
  const double moved = takeCredits(unit, items, v.person, v.record, v.ref, std::max(0.0, need));
  // A credit counted for it that no longer stands (its payment deleted or lowered by hand
  // since the hand-over) pays nothing: that part of its debit goes to the bank after all.
  for (DebitItem& p : promises) {
    p.state = debit::Dropped;
    saveDebitItem(unit, p);
  }
  if (const double owed = std::min(promised, need - moved - waiting); owed > 0) addWaitingItem(unit, v, owed);
  db::DBSELECTAREA("SZLAFEJ");
  db::DBGOTO(v.record);
}

std::vector<std::string> creditsPayOwed(journal::JournalUnit& unit, const std::string& person) {
  const std::vector<DebitItem> all = debitItemsOf(person);
  const auto holds = [&person](const DebitItem& d) { return personKey(d.person) == personKey(person); };
  if (std::none_of(all.begin(), all.end(), [&](const DebitItem& d) { return d.state == debit::Credit && holds(d); }))
    return {};
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  const long here = db::RECNO();
  const int order = db::DBSETORDER(kByPerson);
  // (The storno form keeps szlafej scoped to one year; the walk sees all of the person's.)
  const Value top = db::DBSCOPE(db::scope::Top), bottom = db::DBSCOPE(db::scope::Bottom);
  db::DBCLEARSCOPE();
  const shell::ScopeExit restore([&] {
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(order);
    db::DBSETSCOPE(db::scope::Top, top);
    db::DBSETSCOPE(db::scope::Bottom, bottom);
    db::DBGOTO(here);
  });
  // What the debits on their way bring each invoice: its own and those sent again for it,
  // waiting or at the bank, the parts a hand-over counted on, and the free debits of its
  // cancelled forerunners at the bank, which pay it when they come back collected.
  std::map<std::string, double> onTheWay;
  for (const DebitItem& d : all) {
    if (!holds(d)) continue;
    if (d.state == debit::Waiting || d.state == debit::Promised || (d.state == debit::AtBank && !d.pays.none()))
      onTheWay[(d.pays.none() ? d.own : d.pays).name()] += d.amount;
    else if (d.state == debit::AtBank) {
      const InvoiceRef r = replacementOf(person, d.own);
      if (!r.none()) onTheWay[r.name()] += d.amount;
    }
  }
  std::vector<std::pair<Invoice, double>> owing;
  for (shell::seekKey(Value(personKey(person))); !db::DBEOF() && text("EKAZON") == personKey(person); db::DBSKIP()) {
    const Invoice v = currentInvoice();
    const bool issued = v.ejel == st::Issued || v.ejel == st::Paid || v.ejel == st::Correcting ||
                        v.ejel == st::CorrectingPaid;
    const auto way = onTheWay.find(v.ref.name());
    const double need = v.total - v.paid - (way == onTheWay.end() ? 0 : way->second);
    if (issued && need > 0) owing.emplace_back(v, need);
  }
  std::deque<DebitItem> items(all.begin(), all.end());
  std::vector<std::string> lines;
  for (const auto& [v, need] : owing) {
    db::DBSELECTAREA("SZLAFEJ");
    const double moved = takeCredits(unit, items, person, v.record, v.ref, need);
    if (moved > 0) lines.push_back("a " + v.ref.name() + " számla tartozására: " + forints(moved));
    if (std::none_of(items.begin(), items.end(), [&](const DebitItem& d) { return d.state == debit::Credit && holds(d); }))
      break;
  }
  return lines;
}

RefusedFate refusedFate(bool otp) {
  RefusedFate f;
  const bool again = otp ? num("OT11") == 0 : text("HIBAK") == "00";
  f.kind = again ? RefusedFate::Again : RefusedFate::Cash;
  f.amount = otp ? num("OT3") : keptBankNumber(text("TFT"), "TFT");
  const long named = static_cast<long>(num("TERHKOD"));
  if (named == 0) return f;
  const shell::SelectedAreaGuard back;
  const auto record = debitItem(named);
  if (!record) return f;
  if (record->state != debit::Refused) {
    f.kind = RefusedFate::Twice;
    return f;
  }
  const auto invoice = invoiceOf(record->pays.none() ? record->own : record->pays);
  if (!invoice || invoice->cancelled() || invoice->prepared()) return f;
  const double owed = invoice->total - invoice->paid;
  if (owed <= 0) f.kind = RefusedFate::Paid;
  f.amount = std::max(0.0, std::min(f.amount, owed));
  return f;
}

std::map<std::string, DebitOutlook> debitOutlook() {
  // The refused rows marked to go again, by the record each names.
  std::set<long> again;
  for (const bool otp : {true, false}) {
    const shell::SelectedAreaGuard back;
    const char* table = otp ? "elutasit" : "elutgiro";
    const std::string alias = otp ? "ELUTOTP" : "ELUTGIRO";
    kerno::NYIT(Value(0), table, false, alias, true);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
      if (otp ? num("OT11") == 0 : text("HIBAK") == "00") again.insert(static_cast<long>(num("TERHKOD")));
    db::DBCLOSEAREA();
  }
  std::map<std::string, DebitOutlook> out;
  for (const DebitItem& d : debitItems()) {
    const std::string invoice = (d.pays.none() ? d.own : d.pays).name();
    if (d.state == debit::Waiting || d.state == debit::AtBank || d.state == debit::Promised)
      out[invoice].toBank += d.amount;
    else if (d.state == debit::Refused)
      (again.contains(d.id) ? out[invoice].toBank : out[invoice].leftToCash) += d.amount;
  }
  return out;
}

int reachCashLeft(bool otp) {
  const shell::SelectedAreaGuard back;
  std::set<long> named;
  db::DBSELECTAREA("ELUTASIT");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) named.insert(static_cast<long>(num("TERHKOD")));
  std::vector<std::pair<DebitItem, double>> left;
  for (const DebitItem& d : debitItems()) {
    if (d.state != debit::Refused || d.otp != otp || named.contains(d.id)) continue;
    const auto invoice = invoiceOf(d.pays.none() ? d.own : d.pays);
    if (!invoice || invoice->cancelled() || invoice->prepared() || invoice->total - invoice->paid <= 0) continue;
    left.emplace_back(d, std::min(d.amount, invoice->total - invoice->paid));
  }
  if (left.empty()) return 0;
  journal::JournalUnit unit;
  unit.begin("elutkarb");
  for (const auto& [d, amount] : left) {
    db::DBSELECTAREA("ATORZS");
    const int order = db::DBSETORDER(3);
    const bool found = shell::seekKey(Value(personKey(d.person)));
    db::DBSETORDER(order);
    const std::string name = found ? platform::TRIM(text("NEV")) : d.payer;
    const std::string payer = found ? text("INKAKOD") : std::string();
    const std::string account = found ? text("INKASZ") : std::string();
    db::DBSELECTAREA("ELUTASIT");
    unit.appendRecord();
    if (otp) {
      db::fieldPutByName("OT2", Value(static_cast<double>(d.serial)));
      db::fieldPutByName("OT3", Value(amount));
      db::fieldPutByName("OT6", Value(platform::LEFT(payer, 20)));
      db::fieldPutByName("OT7", Value(account));
      db::fieldPutByName("OT8", Value(name));
      db::fieldPutByName("OT11", Value(1));
      db::fieldPutByName("OT13", Value(std::string(kLeftToCashBefore)));
      db::fieldPutByName("OT14", Value(platform::SUBSTR(payer, 21, 4)));
      db::fieldPutByName("ODAT", Value(d.fileDate));
    } else {
      db::fieldPutByName("TSOR", Value(platform::STRZERO(static_cast<double>(d.serial), 6)));
      db::fieldPutByName("TFT", Value(platform::STRZERO(amount, 10)));
      db::fieldPutByName("HIBAK", Value("AA"));
      db::fieldPutByName("TMAS4", Value(std::string(kLeftToCashBefore)));
      db::fieldPutByName("TAZON", Value(personKey(d.person)));
      db::fieldPutByName("TNEV", Value(name));
    }
    db::fieldPutByName("TERHKOD", Value(static_cast<double>(d.id)));
    unit.store();
    db::DBUNLOCK();
  }
  unit.done();
  return static_cast<int>(left.size());
}

bool DebitsAtBank::holdsCredit(const std::string& person) const {
  // (Credits are rare: most postings meet none.)
  return !credits_.empty() && credits_.contains(personKey(person));
}
void DebitsAtBank::credited(const std::string& person) { credits_.insert(personKey(person)); }

namespace {
std::string atBankKey(const std::string& person, bool otp, double amount) {
  return personKey(person) + (otp ? "O" : "G") + platform::STR(amount, 14);
}
}  // namespace

DebitsAtBank::DebitsAtBank() {
  for (const DebitItem& i : debitItems()) {
    if (i.state == debit::Credit) credits_.insert(personKey(i.person));
    if ((i.state == debit::Collected || i.state == debit::Credit) && !i.fileDate.isEmpty())
      collected_.emplace(placeKey(i.person, i.otp, i.fileDate, i.serial), i.id);
    if (i.state == debit::AtBank) {
      AtBank a{i.fileDate, i.serial, i.id, i.amount, {}};
      if (i.file.empty()) {
        // Of a file not known: went in one made after its invoice was issued.
        if (db::SELECT("SZLAFEJ") != 0) a.issued = issueDateOf(i.own);
        waiting_[atBankKey(i.person, !i.otp, i.amount)].push_back(a);
        unknownFile_.insert(i.id);
      }
      waiting_[atBankKey(i.person, i.otp, i.amount)].push_back(a);
    }
    for (const InvoiceRef& r : {i.own, i.pays})
      if (!r.none()) known_.insert(knownKey(r));
  }
  for (auto& [key, ids] : waiting_) std::sort(ids.begin(), ids.end());
}

namespace {
// How many of the files handed over last a refused return's text names.
constexpr std::size_t kLastHandedNamed = 3;
// The files handed over in the format, by their date: by the records and the copies kept
// of them. A copy is placed by its header alone (a folder of a year's daily copies is not
// read whole to name three of them); the copies of the days kLastHandedNamed newest are
// read whole, so that a file named from a damaged copy is told as its damage.
std::map<platform::Date, std::string> handedFiles(bool otp, const std::vector<DebitItem>& all,
                                                 std::optional<UnreadCopy>& unread) {
  std::map<platform::Date, std::string> handed;
  for (const DebitItem& i : all)
    if (i.otp == otp && !i.file.empty() && !i.fileDate.isEmpty() && i.state != debit::Unmatched)
      handed.emplace(i.fileDate, i.file);
  const std::vector<Store> copies = copyStores(
      unread, true, [otp](const std::string& lower) { return lower.starts_with("otpm") == otp; }, {}, true);
  if (unread) return {};
  for (const Store& st : copies) handed.emplace(st.file.fileDate, st.file.name);
  std::set<platform::Date> named;
  for (auto f = handed.rbegin(); f != handed.rend() && named.size() < kLastHandedNamed; ++f) named.insert(f->first);
  for (const Store& st : copies) {
    if (!named.count(st.file.fileDate)) continue;
    CopyReading whole;
    whole.keep = CopyKeep::None;
    if (const CopyRead read = readCopy(st.path, otp, whole); !read.whole()) {
      unread = UnreadCopy{st.path, 0, read.damage};
      return {};
    }
  }
  return handed;
}
}  // namespace

namespace {
// The persons table selected (opened when it was not open); closed again at the scope's
// end when it was opened here.
shell::ScopeExit personsSelected() {
  const bool opened = shell::MYSELECT("atorzs");
  return shell::ScopeExit([opened] {
    if (!opened) return;
    const shell::SelectedAreaGuard again;
    db::DBSELECTAREA("ATORZS");
    db::DBCLOSEAREA();
  });
}
}  // namespace

std::string paymentWhileAtBankQuestion(const InvoiceRef& invoice, double amount) {
  if (invoice.none()) return {};
  const shell::SelectedAreaGuard back;
  std::vector<std::string> files;
  double atBank = 0;
  // The invoice's debits are its person's records; an invoice not found is looked for in
  // the whole book.
  // (Open while the free debits' replacements are looked for too.)
  const bool opened = shell::MYSELECT("szlafej");
  const shell::ScopeExit close([opened] {
    if (!opened) return;
    db::DBSELECTAREA("SZLAFEJ");
    db::DBCLOSEAREA();
  });
  const std::optional<Invoice> found = invoiceOf(invoice);
  for (const DebitItem& d : found ? debitItemsOf(found->person) : debitItems())
    // (A free debit of a cancelled invoice pays the invoice that replaced it.)
    if (d.state == debit::AtBank &&
        (d.pays == invoice || (d.pays.none() && (d.own == invoice || replacementKeeping(d.person, d.own) == invoice)))) {
      atBank += d.amount;
      files.push_back(platform::ALLTRIM(platform::STR(d.amount, 14)) + " Ft a(z) " +
                      (d.file.empty() ? std::string("korábbi") : platform::TRIM(d.file)) + " állományban" +
                      (d.fileDate.isEmpty() ? std::string() : " (" + platform::DTOC(d.fileDate) + ")"));
    }
  if (files.empty()) return {};
  return "A(z) " + invoice.name() + " számla terhelése a banknál van: " + joined(files) +
         ". Ha a bank beszedi, a visszaigazolás beépítése azt is erre a számlára könyveli, és a most rögzített " +
         platform::ALLTRIM(platform::STR(amount, 14)) + " Ft-tal együtt " +
         platform::ALLTRIM(platform::STR(atBank + amount, 14)) +
         " Ft-ot fizettek rá: a többlet túlfizetés lesz, a személy egyenlegén áll (a beépítés listája megnevezi)." +
         "\r\rHa a bank elutasítja a terhelést, a befizetés a helyén van.\r\rRögzíti a befizetést?";
}

DayFiles filesOfDay(bool otp, platform::Date fileDate) {
  const shell::SelectedAreaGuard back;
  DayFiles day;
  std::vector<std::string> names;
  std::map<std::string, int> atBank;
  for (const DebitItem& i : debitItems()) {
    if (i.otp != otp || i.file.empty() || !(i.fileDate == fileDate) || i.state == debit::Unmatched) continue;
    const std::string name = platform::TRIM(i.file);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    day.lastSerial = std::max(day.lastSerial, i.serial);
    if (i.state == debit::AtBank) ++atBank[name];
  }
  day.count = static_cast<int>(names.size());
  // The copies kept of the day's files tell how many there were (giro files of one day share
  // their name) and how far their items were numbered, also where the records no longer
  // know a file (the data restored from an older backup since): a further file numbers on
  // from there, so that the bank's answer to that file never fits the new one.
  // (A copy of another day, by its name, is not opened: it tells nothing of this one.)
  int copies = 0;
  std::optional<UnreadCopy> unread;
  const std::string mmdd = copyStoreName(otp, fileDate).substr(4, 4);
  // (A copy whose serials cannot be read is not whole: how far that file numbered its items
  // is not known, and a further file might number them as it did.)
  std::map<std::string, long> lastOf;  // the serial of each copy's last item
  const std::vector<Store> stores = copyStores(
      unread, true, [&](const std::string& lower) { return lower.substr(4, 4) == mmdd; },
      [&](const std::string& path) -> EachCopyRow {
        long* last = &lastOf[path];
        return [last](std::string_view, const CopyItem* item) {
          if (item) *last = static_cast<long>(item->serial);
        };
      });
  if (unread)
    day.damaged = unreadCopyText("A banki állomány nem készült el", *unread,
                                 "Nem írtam állományt; az adatokon nem változott semmi.");
  for (const Store& st : stores) {
    if (st.otp != otp || !(st.file.fileDate == fileDate)) continue;
    ++copies;
    if (const auto last = lastOf.find(st.path); last != lastOf.end()) day.lastSerial = std::max(day.lastSerial, last->second);
  }
  day.count = std::max(day.count, copies);
  for (const std::string& n : names)
    if (const auto a = atBank.find(n); a != atBank.end()) day.unanswered.push_back(*a);
  return day;
}

bool answersDebitsAtBank(bool otp, platform::Date fileDate, const std::vector<ReturnKey>& items) {
  if (items.empty() || fileDate.isEmpty()) return false;
  const shell::SelectedAreaGuard back;
  std::map<std::pair<long, std::string>, std::vector<double>> atBank;  // place and person: amounts
  for (const DebitItem& i : debitItems())
    if (i.state == debit::AtBank && i.otp == otp && i.fileDate == fileDate)
      atBank[{i.serial, personKey(i.person)}].push_back(i.amount);
  if (atBank.empty()) return false;
  const shell::ScopeExit close = personsSelected();
  for (const ReturnKey& k : items) {
    const std::string person = personKey(k.otp ? personOfAccount(k.key) : k.key);
    const auto at = atBank.find({k.serial, person});
    if (at == atBank.end()) return false;
    const auto amount = std::find(at->second.begin(), at->second.end(), k.amount);
    if (amount == at->second.end()) return false;
    at->second.erase(amount);
  }
  return true;
}

namespace {

// The secret the payer hash below starts from, drawn once per process: what a return's
// payer hashes to cannot be worked out from outside, so no crafted payer key can be made to
// hash as one of ours.
std::uint64_t payerSecret() {
  static const std::uint64_t secret = [] {
    std::random_device random;
    return (static_cast<std::uint64_t>(random()) << 32) ^ random() ^ 0x243F6A8885A308D3ull;
  }();
  return secret;
}
// A payer as the take-over compares it: the record hash of its text (the OTP account and
// payer id, or the giro person code as the tables keep it), keyed by the process's secret,
// so that a file of a million items is held in a few dozen MiB. 0 for no payer: it fits
// none.
std::uint64_t payerHash(std::string_view text) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return 0;
  return RecordHash::of(text, payerSecret()) | 1;
}
// A person code without its blanks, as long as it is (a code of five characters at least):
// "0000277" is not our 00002.
std::string_view trimmed(std::string_view bytes) {
  while (!bytes.empty() && bytes.front() == ' ') bytes.remove_prefix(1);
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  return bytes;
}
constexpr size_t kCodeWidth = 24;  // the widest a person code is sent or returned
// The same of a person code.
std::uint64_t personHash(const std::string& code) {
  std::string key(trimmed(platform::ALLTRIM(code)));
  if (key.empty()) return 0;
  if (key.size() < 5) key.resize(5, ' ');
  return payerHash(key);
}
bool ascii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
// The same of a person code as a record's bytes hold it: an ASCII code (as every code is)
// keyed straight from its bytes, as personHash keys its text.
std::uint64_t personHashOfBytes(std::string_view bytes) {
  bytes = trimmed(bytes);
  if (!ascii(bytes)) return personHash(platform::cp852::decode(bytes));
  char key[kCodeWidth] = {' ', ' ', ' ', ' ', ' '};
  const size_t n = std::min(kCodeWidth, bytes.size());
  std::copy_n(bytes.begin(), n, key);
  return payerHash(std::string_view(key, std::max<size_t>(5, n)));
}
// A text of a record's bytes (code page 852), decoded only where it holds a letter past ASCII.
std::string textOfBytes(std::string_view bytes) { return ascii(bytes) ? std::string(bytes) : platform::cp852::decode(bytes); }
// The payer hash of a text as a record's bytes hold it.
std::uint64_t payerHashOfBytes(std::string_view bytes) {
  return ascii(bytes) ? payerHash(bytes) : payerHash(platform::cp852::decode(bytes));
}
// A number of a record's bytes, as VAL reads it: plain digits straight.
double numberOfBytes(std::string_view bytes) {
  // (A number field holds its digits right-aligned.)
  const std::string_view whole = bytes;
  while (!bytes.empty() && bytes.front() == ' ') bytes.remove_prefix(1);
  std::uint64_t n = 0;
  bool digits = !bytes.empty() && bytes.size() <= 18;
  for (size_t at = 0; digits && at < bytes.size(); ++at) {
    const unsigned d = static_cast<unsigned char>(bytes[at]) - '0';
    digits = d <= 9;
    n = n * 10 + d;
  }
  return digits ? static_cast<double>(n) : platform::VAL(whole).numOr(0);
}

// A bank file of ours of one day, as the take-over holds a return against it: its items in
// the file's order (an item's place is its index + 1), keyed as the return names its payers.
// The debit records are the truth of what is at the bank and for how much; the copy kept of
// the file names its payers as the bank does.
struct OurFile {
  std::string name;
  std::string identification;  // giro: header positions 23-34 as written ("" not known)
  bool byAccount = false;      // OTP items keyed by account and payer id as written
  bool atBank = false;         // a debit of it is at the bank still, by the records
  bool recorded = false;       // a debit record names it (else the data were restored since)
  struct Item {
    double amount = 0;  // what the records at the bank ask for it, while they hold it
    std::uint64_t payer = 0;
    std::int32_t serial = 0;
    bool atBank = false;     // by the records: not answered yet
    bool collected = false;  // by the records: answered, collected (all or part)
  };
  std::vector<Item> items;
  // The items' indexes in the order of their serials, where the serials do not simply count
  // on by one from the first (the file's own numbering always does).
  std::vector<std::uint32_t> bySerial;
  bool counted = true;

  // As the clerk sees it: a giro file of the day shares its name with the day's others, its
  // identification tells it.
  std::string shown() const { return identification.empty() ? name : name + " (" + identification + ")"; }
  void index() {
    for (size_t x = 0; x < items.size() && counted; ++x)
      counted = items[x].serial == items.front().serial + static_cast<long>(x);
    if (counted) return;
    bySerial.resize(items.size());
    for (size_t x = 0; x < items.size(); ++x) bySerial[x] = static_cast<std::uint32_t>(x);
    std::stable_sort(bySerial.begin(), bySerial.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return items[a].serial < items[b].serial; });
  }
  // Each item of the serial, in file order, until `take` takes one.
  template <class Take>
  bool ofSerial(long serial, Take take) const {
    if (items.empty()) return false;
    if (counted) {
      const long x = serial - items.front().serial;
      return x >= 0 && x < static_cast<long>(items.size()) && take(static_cast<size_t>(x));
    }
    auto at = std::lower_bound(bySerial.begin(), bySerial.end(), serial,
                               [this](std::uint32_t x, long s) { return items[x].serial < s; });
    for (; at != bySerial.end() && items[*at].serial == serial; ++at)
      if (take(*at)) return true;
    return false;
  }
  // Whether it holds an item of the serial: each such item is given to `each`.
  template <class Each>
  bool eachOfSerial(long serial, Each each) {
    bool any = false;
    ofSerial(serial, [&](size_t x) {
      any = true;
      each(items[x]);
      return false;
    });
    return any;
  }
};

// The files of the format handed over on the day: each copy kept of one, and what the
// records hold of files no copy holds (a copy of an earlier file of the day taken by the
// next before each file kept its own, older data). The copies of the day are read row by
// row and the records once, by their bytes, keeping only what the match needs. A copy that
// cannot be read whole, or whose item holds a serial or amount that is no number, is told in
// damaged (and no file given): the match would miss its items, or find others in them.
std::vector<OurFile> ourFilesOf(bool otp, platform::Date day, std::string& damaged) {
  std::vector<OurFile> files;
  const std::string mmdd = copyStoreName(otp, day).substr(4, 4);
  std::optional<UnreadCopy> unread;
  // The items of each copy of the format, taken as it is read through; a copy not whole
  // gives none.
  std::map<std::string, std::vector<OurFile::Item>> itemsOf;
  const std::size_t width = static_cast<std::size_t>(storeWidth(otp));
  const std::vector<Store> stores = copyStores(
      unread, true, [&](const std::string& lower) { return lower.substr(4, 4) == mmdd; },
      [&](const std::string& path) -> EachCopyRow {
        std::vector<OurFile::Item>* taking = &itemsOf[path];
        return [otp, width, taking](std::string_view row, const CopyItem* item) {
          // (A copy of the other format is read as its own: its items are not this match's.)
          if (!item || row.size() != width) return;
          OurFile::Item it;
          it.serial = static_cast<std::int32_t>(item->serial);
          it.amount = item->amount;
          if (otp) {
            char key[44];
            std::copy_n(row.data() + 62, 24, key);
            std::copy_n(row.data() + 42, 20, key + 24);
            it.payer = payerHashOfBytes(std::string_view(key, 44));
          } else {
            it.payer = personHashOfBytes(row.substr(50, 24));
          }
          taking->push_back(it);
        };
      });
  if (unread) {
    damaged = unreadCopyText("A visszaigazolás átvétele nem indult el", *unread,
                             "Nem vettem át, semmit nem könyveltem belőle; az adatokon nem változott semmi.");
    return {};
  }
  for (const Store& st : stores) {
    if (st.otp != otp || !(st.file.fileDate == day)) continue;
    OurFile f;
    f.name = st.file.name;
    f.byAccount = otp;
    if (!otp) f.identification = platform::SUBSTR(st.rows.front(), 23, 12);
    if (auto taken = itemsOf.find(st.path); taken != itemsOf.end()) f.items = std::move(taken->second);
    f.items.shrink_to_fit();
    f.index();
    files.push_back(std::move(f));
  }
  // The records of the day, by their bytes: which items of those files are still at the
  // bank and for how much, and the debits of files no copy holds. A debit split since (a
  // credit's rest, a part collected) holds its part of the item.
  struct Recorded {
    std::string name;
    long serial = 0;
    std::uint64_t payer = 0;
    double amount = 0;
    bool atBank = false, collected = false;
  };
  std::vector<Recorded> recorded;
  {
    const shell::SelectedAreaGuard back;
    openBook();
    db::DBSELECTAREA(kBook);
    const db::WorkArea* a = charging::fields::selected();
    using charging::fields::bytes;
    const std::string_view format = otp ? "O" : "G";
    std::map<std::string, std::vector<OurFile*>, std::less<>> byName;  // the copies by their file's name
    for (OurFile& f : files) byName[platform::UPPER(f.name)].push_back(&f);
    // A file's records mostly follow one another: its name is looked up once for them.
    std::string lastBytes, name;
    const std::vector<OurFile*>* copies = nullptr;
    // A date field holds the day as its eight digits: compared as they stand.
    const std::string dayBytes = platform::DTOS(day);
    const auto ofDay = [&] {
      const std::string_view held = bytes<"TFDAT">(*a);
      return held.size() == 8 ? held == dayBytes : charging::fields::day<"TFDAT">(*a) == day;
    };
    for (db::DBGOTOP(); a && !db::DBEOF(); db::DBSKIP()) {
      const std::string_view state = bytes<"TALLAP">(*a);
      const char s = state.empty() || state[0] == ' ' ? debit::Waiting : state[0];
      if (bytes<"TFORMA">(*a) != format || s == debit::Unmatched || !ofDay()) continue;
      if (const std::string_view file = bytes<"TFILE">(*a); file != lastBytes) {
        lastBytes = file;
        name = platform::TRIM(textOfBytes(file));
        const auto same = byName.find(platform::UPPER(name));
        copies = same == byName.end() ? nullptr : &same->second;
      }
      if (name.empty()) continue;
      const long serial = static_cast<long>(numberOfBytes(bytes<"TFSOR">(*a)));
      const bool atBank = s == debit::AtBank, collected = s == debit::Collected || s == debit::Credit;
      const double amount = atBank || !copies ? numberOfBytes(bytes<"TOSSZ">(*a)) : 0;
      bool stored = false;
      if (copies)
        for (OurFile* f : *copies)
          if (f->eachOfSerial(serial, [&](OurFile::Item& it) {
                it.collected = it.collected || collected;
                if (!atBank) return;
                // What is at the bank of a copy's item is what its records ask (a copy
                // changed since is no reason to refuse our own answer).
                if (!it.atBank) it.amount = 0;
                it.atBank = true;
                it.amount += amount;
              })) {
            stored = true;
            f->recorded = true;
            f->atBank = f->atBank || atBank;
          }
      if (!stored)
        recorded.push_back({name, serial, personHashOfBytes(bytes<"TAZON">(*a)),
                            atBank || !copies ? amount : numberOfBytes(bytes<"TOSSZ">(*a)), atBank, collected});
    }
  }
  // By file and serial; the parts of one serial make one item.
  std::stable_sort(recorded.begin(), recorded.end(), [](const Recorded& x, const Recorded& y) {
    return x.name < y.name || (x.name == y.name && x.serial < y.serial);
  });
  for (size_t r = 0; r < recorded.size();) {
    OurFile f;
    f.name = recorded[r].name;
    f.recorded = true;
    for (; r < recorded.size() && recorded[r].name == f.name; ++r) {
      const Recorded& d = recorded[r];
      f.atBank = f.atBank || d.atBank;
      if (!f.items.empty() && f.items.back().serial == d.serial) {
        f.items.back().amount += d.amount;
        f.items.back().payer = d.payer;
        f.items.back().atBank = f.items.back().atBank || d.atBank;
        f.items.back().collected = f.items.back().collected || d.collected;
      } else {
        OurFile::Item it;
        it.serial = static_cast<std::int32_t>(d.serial);
        it.amount = d.amount;
        it.payer = d.payer;
        it.atBank = d.atBank;
        it.collected = d.collected;
        f.items.push_back(it);
      }
    }
    f.index();
    files.push_back(std::move(f));
  }
  return files;
}

// One file held against the return: by its serials, or (byPlace) by the items' places too,
// for a bank that numbers its answer from 1. It fails at the first item it does not hold
// (failedAt, from 1); `ours` gets each item's serial in the file, in the return's order (by
// place only). Of the items it holds, `fresh` answer debits at the bank (`parted`: one of
// them collected in part), `answered` (by their place in the return) debits answered before
// as this one does; `contradicting` refuse a debit an earlier answer had collected, which
// the posting names (it cannot tell which answer is true).
struct Trial {
  OurFile* file = nullptr;
  bool byPlace = false;
  std::string why;
  long failedAt = 0;
  std::vector<bool> used;
  std::vector<long> ours;
  std::vector<std::uint32_t> answered;  // in order
  long fresh = 0, contradicting = 0;
  bool parted = false;
  bool renumbered = false;
  bool failed() const { return failedAt != 0 || !why.empty(); }
  // Every debit of the file at the bank is answered.
  bool whole() const {
    for (size_t x = 0; x < file->items.size(); ++x)
      if (file->items[x].atBank && !used[x]) return false;
    return true;
  }
  // Taken as the file's answer: whole, or a part of it with every item exact.
  bool fits() const { return (fresh > 0 || contradicting > 0) && (whole() || !parted); }
};

// The return's items held against every trial in one go, each trial on its own: from the
// items kept where they were (held), else from a reading of the return. A collected item
// may bring less than the file asked (collected in part). Where every trial failed at an
// item, the one that held the return furthest learns why, from a reading up to that item.
void holdAgainst(std::vector<Trial>& trials, bool otp, const ReturnKeys& items, const std::vector<HeldItem>* held) {
  for (Trial& t : trials) t.used.assign(t.file->items.size(), false);
  long n = 0;
  // Item n against each trial still standing; payerFor gives its payer as a file keys it.
  const auto step = [&](long serial, double amount, bool collected, const auto& payerFor) {
    ++n;
    bool standing = false;
    for (Trial& t : trials) {
      if (t.failed()) continue;
      standing = true;
      const OurFile& f = *t.file;
      const std::uint64_t payer = payerFor(f);
      const auto fits = [&](size_t x) {
        const OurFile::Item& it = f.items[x];
        if (t.used[x] || payer == 0 || it.payer != payer ||
            !(it.amount == amount || (collected && amount > 0 && amount < it.amount)))
          return false;
        t.used[x] = true;
        if (t.byPlace) t.ours.push_back(it.serial);
        t.renumbered = t.renumbered || it.serial != serial;
        if (it.atBank) {
          ++t.fresh;
          t.parted = t.parted || amount != it.amount;
        } else if (!collected && it.collected) {
          ++t.contradicting;
        } else {
          t.answered.push_back(static_cast<std::uint32_t>(n - 1));
        }
        return true;
      };
      if (f.ofSerial(serial, fits)) continue;
      if (t.byPlace && serial >= 1 && serial <= static_cast<long>(f.items.size()) && fits(static_cast<size_t>(serial - 1)))
        continue;
      t.failedAt = n;
    }
    return standing;
  };
  // The kept items name their payers as the copies do; a file known from the records only
  // names an OTP payer by person, found by the account the return gives.
  const bool byHeld = held && (!otp || std::all_of(trials.begin(), trials.end(), [](const Trial& t) {
                        return t.file->byAccount;
                      }));
  if (byHeld) {
    for (const HeldItem& h : *held)
      if (!step(h.serial, h.amount, h.collected, [&h](const OurFile&) { return h.payer; })) break;
  } else {
    bool standing = true;
    items([&](const ReturnKey& k) {
      if (!standing) return;
      // The item's payer as each kind of file keys it, worked out once.
      std::optional<std::uint64_t> account, person;
      standing = step(k.serial, k.amount, k.collected, [&](const OurFile& f) {
        std::optional<std::uint64_t>& payer = f.byAccount ? account : person;
        if (!payer) payer = f.byAccount ? payerHash(k.key) : personHash(otp ? personOfAccount(k.key) : k.key);
        return *payer;
      });
    });
  }
  if (n == 0)
    for (Trial& t : trials)
      if (!t.failed()) t.why = "nincs tétele";
  if (std::any_of(trials.begin(), trials.end(), [](const Trial& t) { return !t.failed(); })) return;
  Trial* told = &trials.front();
  for (Trial& t : trials)
    if (t.failedAt > told->failedAt) told = &t;
  if (!told->why.empty() || told->failedAt == 0) return;
  long at = 0;
  items([&](const ReturnKey& k) {
    if (++at != told->failedAt) return;
    const std::string who = otp ? "számla: " + platform::TRIM(platform::LEFT(k.key, 24))
                                : "azonosító: " + platform::ALLTRIM(k.key);
    told->why = "a " + std::to_string(at) + ". tétele (sorszám: " + std::to_string(k.serial) + ", " + who + ", " +
                forints(k.amount) + ") nincs a " + told->file->shown() + " állományban";
  });
  // The trial told goes first.
  if (told != &trials.front()) std::swap(*told, trials.front());
}

}  // namespace

HeldItem heldItem(bool otp, std::string_view serial, std::string_view amount, std::string_view payer, bool collected) {
  HeldItem h;
  h.serial = static_cast<std::int32_t>(numberOfBytes(serial));
  h.amount = numberOfBytes(amount);
  h.payer = otp ? payerHashOfBytes(payer) : personHashOfBytes(payer);
  h.collected = collected;
  return h;
}

bool mayAnswerOurFile(bool otp) {
  const std::string dir = platform::memvarGet("pub_ut").value_or(Value("")).textOr();
  std::vector<std::string> names;
  // (A folder that cannot be listed may hold one: the match tells it.)
  if (platform::sys::namesIn(dir, names) != 0) return true;
  for (const std::string& name : names) {
    const std::string lower = platform::LOWER(name);
    if (copyStoreDayNumber(lower) != 0 && lower.starts_with("otpm") == otp) return true;
  }
  const shell::SelectedAreaGuard back;
  const bool opened = openBook();
  db::DBSELECTAREA(kBook);
  const bool any = db::LASTREC() > 0;
  if (opened) db::DBCLOSEAREA();
  return any;
}

std::string returnOfNoHandedFile(bool otp, platform::Date answered, const std::string& returnName,
                                 const ReturnKeys& items, const std::string& identification, AnswerMatch* match,
                                 const std::vector<HeldItem>* held) {
  if (match) *match = {};
  const shell::SelectedAreaGuard back;
  const std::string head = std::string(kNoHandedFileText) + " (" + returnName + "): a bank szerint a " +
                           platform::DTOC(answered) + "-i " + (otp ? "OTP-s" : "GIRO") + " állományra válaszol";
  const std::string tail = ".\r\rNem vettem át, semmit nem könyveltem belőle.\r\rTeendő: nézze meg, kinek szól a "
                           "visszaigazolás (másik intézmény, másik adatmappa?); ha a beszedett összegek a mieink, "
                           "rögzítse őket befizetésként (" + std::string(kMenuPayments) + " menüpont).";
  const auto refusal = [&](const std::map<platform::Date, std::string>& handed, bool never) {
    std::string text = head + ", de ilyen napon nem adtunk át állományt";
    if (!handed.empty()) {
      std::vector<std::string> last;
      for (auto f = handed.rbegin(); f != handed.rend() && last.size() < kLastHandedNamed; ++f)
        last.push_back(f->second + " (" + platform::DTOC(f->first) + ")");
      text += " (a legutóbb átadottak: " + joined(last) + ")";
    }
    if (never) text += ", és a tételei közül van, amelyet a nyilvántartás szerint még nem is küldtünk a banknak";
    return text + tail;
  };
  std::optional<std::vector<DebitItem>> book;
  const auto all = [&]() -> const std::vector<DebitItem>& {
    if (!book) book = debitItems();
    return *book;
  };
  // A debit at the bank of no known file: older data, known by the invoices' marks only.
  const auto olderAtBank = [&] {
    return std::any_of(all().begin(), all().end(),
                       [](const DebitItem& i) { return i.state == debit::AtBank && i.file.empty(); });
  };
  // The files of that day: the return answers one of them item by item, the one its
  // identification names first.
  std::string damaged;
  std::vector<OurFile> day = ourFilesOf(otp, answered, damaged);
  if (!damaged.empty()) return damaged;
  if (!day.empty()) {
    const shell::ScopeExit close = personsSelected();
    // The file its identification names; else the files still at the bank, then the others
    // (two files of a day may hold the same items). All by the file's own serials first,
    // then by the items' places, for a bank that numbers its answer from 1: a return that
    // holds a file's serials is that file's answer, whatever another file of the day its
    // places fit. All are held against the return in one reading; the first in that order
    // that holds it decides.
    std::vector<std::vector<OurFile*>> groups(1);
    for (OurFile& f : day)
      if (!identification.empty() && f.identification == identification) groups[0].push_back(&f);
    if (groups[0].empty()) {
      groups.resize(2);
      for (OurFile& f : day) groups[f.atBank ? 0 : 1].push_back(&f);
    }
    std::vector<Trial> trials;
    for (const bool byPlace : {false, true})
      for (const auto& group : groups)
        for (OurFile* f : group) trials.push_back({f, byPlace});
    holdAgainst(trials, otp, items, held);
    const auto take = [&](Trial& t) {
      if (!match) return;
      // Where the bank numbered its answer otherwise, the items take our file's serials.
      if (t.renumbered) match->serials = std::move(t.ours);
      if (!t.answered.empty()) {
        match->answered.assign(t.answered.back() + 1, false);
        for (const std::uint32_t at : t.answered) match->answered[at] = true;
      }
      match->ofOurFile = true;
      match->named = !identification.empty() && t.file->identification == identification;
    };
    const auto first = std::find_if(trials.begin(), trials.end(), [](const Trial& t) { return !t.failed(); });
    const bool olderData = first != trials.end() && !first->file->recorded && olderAtBank();
    if (first != trials.end() && !olderData) {
      const OurFile& f = *first->file;
      if (!f.recorded)
        return head + ", a " + f.shown() + " állományra, de annak terhelései nincsenek az adatok között: az adatokat "
               "az átadása után egy korábbi mentésből állították vissza" + ".\r\rNem vettem át, semmit nem könyveltem "
               "belőle: a most a banknál lévő terhelésekre nem vonatkozik.\r\rTeendő: ha a bank a tételeit beszedte, "
               "rögzítse a pénzeket befizetésként (" + std::string(kMenuPayments) + " menüpont); a banknál lévő "
               "állomány saját visszaigazolását vegye át.";
      if (first->fresh == 0 && first->contradicting == 0) {
        // Every item answers a debit answered before: the same answer again (a copy, under
        // any name, fetched again on any day), unless its items also fit another file of the
        // day still at the bank, as the clerk may know.
        const std::string before = answeredBeforeText(returnName, f.shown(), answered);
        const auto other = std::find_if(std::next(first), trials.end(), [](const Trial& t) {
          return !t.failed() && t.file->recorded && t.fits();
        });
        if (other == trials.end()) {
          if (match) match->answeredBefore = true;
          return before + " Nem vettem át, semmit nem könyveltem belőle.";
        }
        if (!kerno::DONTES(sameContentAtBankQuestion(before), std::nullopt, false)) return kTotalDeclined;
        take(*other);
        if (match) match->confirmed = true;
        return {};
      }
      if (first->fits()) {
        take(*first);
        return {};
      }
      return head + ", de nem a napon átadott " + f.shown() + " állomány egészére: " + std::to_string(first->fresh) +
             " még a banknál lévő terhelésére válaszol a " +
             std::to_string(std::count_if(f.items.begin(), f.items.end(), [](const OurFile::Item& i) { return i.atBank; })) +
             " közül, és van köztük a terhelésnél kevesebbet hozó tétel" + tail;
    }
    if (!olderData) {
      std::vector<std::string> names;
      for (const OurFile& f : day)
        if (std::find(names.begin(), names.end(), f.shown()) == names.end()) names.push_back(f.shown());
      return head + ", de nem a napon átadott " + joined(names) + " állományra: " + trials.front().why + tail;
    }
  }
  bool never = false;  // a record says a debit waits, never handed over
  std::optional<UnreadCopy> unread;
  const std::map<platform::Date, std::string> handed = handedFiles(otp, all(), unread);
  if (unread)
    return unreadCopyText("A visszaigazolás átvétele nem indult el", *unread,
                          "Nem vettem át, semmit nem könyveltem belőle; az adatokon nem változott semmi.");
  // Without a record the folder knows of no debit either way.
  if (all().empty()) return handed.empty() ? std::string() : refusal(handed, false);
  // A file handed over before the records were kept, known only by its invoices' marks:
  // its items are debits at the bank of no known file.
  std::map<std::string, std::vector<const DebitItem*>> byPayer;
  for (const DebitItem& i : all()) byPayer[personKey(i.person)].push_back(&i);
  {
    const shell::ScopeExit close = personsSelected();
    // Every item of such a return is one of them, each its own (a collected one may bring
    // less: collected in part).
    bool allOlder = true;
    std::set<long> taken;
    items([&](const ReturnKey& k) {
      const std::string person = k.otp ? personOfAccount(k.key) : personKey(k.key);
      const auto found = byPayer.find(personKey(person));
      bool older = false;
      if (found != byPayer.end())
        for (const bool part : {false, true})
          for (const DebitItem* i : found->second) {
            const bool fits = part ? k.collected && k.amount > 0 && k.amount < i->amount : i->amount == k.amount;
            if (!older && fits && i->state == debit::AtBank && i->file.empty() && taken.insert(i->id).second)
              older = true;
            if (!part && fits && (i->state == debit::Waiting || i->state == debit::Dropped)) never = true;
          }
      allOlder = allOlder && older;
    });
    if (allOlder && !taken.empty()) return {};
  }
  // A data folder that knows no file handed over and no debit of these has nothing to
  // hold the return against.
  if (handed.empty() && !never) return {};
  return refusal(handed, never);
}

std::string DebitsAtBank::placeKey(const std::string& person, bool otp, platform::Date fileDate, long serial) {
  return personKey(person) + (otp ? "O" : "G") + platform::DTOS(fileDate) + std::to_string(serial);
}

std::optional<long> DebitsAtBank::collectedAt(const ReturnedItem& r) const {
  if (collected_.empty() || r.person.empty() || r.fileDate.isEmpty()) return std::nullopt;
  const auto at = collected_.find(placeKey(r.person, r.otp, r.fileDate, r.serial));
  if (at == collected_.end()) return std::nullopt;
  return at->second;
}

DebitsAtBank::Collected DebitsAtBank::takeCollected(const ReturnedItem& r) {
  Collected c;
  c.whole = take(r, true);
  if (!c.whole) c.part = takePart(r);
  if (!c.whole && !c.part) c.whole = take(r);
  if (!c.whole && !c.part) c.part = takePart(r, true);
  return c;
}

std::optional<long> DebitsAtBank::takePart(const ReturnedItem& r, bool ofFileNotKnown) {
  // (A return answering older data's debits, none of them at the bank by the records, asks
  // for each item: no key is made for it.)
  if (r.person.empty() || r.amount <= 0 || r.fileDate.isEmpty() || waiting_.empty()) return std::nullopt;
  // The person's debits of the format at the bank lie together, whatever their amounts.
  const std::string prefix = personKey(r.person) + (r.otp ? "O" : "G");
  for (auto at = waiting_.lower_bound(prefix); at != waiting_.end() && at->first.starts_with(prefix); ++at) {
    auto& ids = at->second;
    // (A debit of a file not known, from older data, has no place to be told by.)
    const auto chosen = std::find_if(ids.begin(), ids.end(), [&](const AtBank& a) {
      return (ofFileNotKnown ? a.fileDate.isEmpty() : a.fileDate == r.fileDate && a.serial == r.serial) &&
             a.amount > r.amount;
    });
    if (chosen == ids.end()) continue;
    const long id = chosen->id;
    ids.erase(chosen);
    return id;
  }
  return std::nullopt;
}

platform::Date DebitsAtBank::issueDateOf(const InvoiceRef& r) {
  if (r.none()) return {};
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  const long here = db::RECNO();
  const int order = db::DBSETORDER(kByNumber);
  platform::Date day;
  if (shell::seekKey(Value(payments::invoiceKey(r.year, r.number)))) day = db::fieldGetByName("ESZDAT").date();
  db::DBSETORDER(order);
  db::DBGOTO(here);
  return day;
}

std::uint64_t DebitsAtBank::knownKey(const InvoiceRef& r) {
  // The year's digits above the number's ten places.
  return static_cast<std::uint64_t>(platform::VAL(r.year).numOr(0)) * 10'000'000'000ull +
         static_cast<std::uint64_t>(r.number);
}

std::optional<long> DebitsAtBank::take(const ReturnedItem& r, bool atItsPlace) {
  if (r.person.empty() || waiting_.empty()) return std::nullopt;
  const auto at = waiting_.find(atBankKey(r.person, r.otp, r.amount));
  if (at == waiting_.end() || at->second.empty()) return std::nullopt;
  auto& ids = at->second;
  // Its own file's, at its place, or else of its file, or else the oldest.
  auto chosen = std::find_if(ids.begin(), ids.end(),
                             [&r](const AtBank& a) { return a.fileDate == r.fileDate && a.serial == r.serial; });
  if (chosen == ids.end() && atItsPlace) return std::nullopt;
  if (chosen == ids.end())
    chosen = std::find_if(ids.begin(), ids.end(), [&r](const AtBank& a) { return a.fileDate == r.fileDate; });
  // Of debits of files not known, the one whose invoice was issued last before the file
  // the return answers: an earlier invoice of the same amount went in an earlier file.
  if (chosen == ids.end() && !r.fileDate.isEmpty())
    for (auto a = ids.begin(); a != ids.end(); ++a)
      if (a->fileDate.isEmpty() && !a->issued.isEmpty() && !(r.fileDate < a->issued) &&
          (chosen == ids.end() || chosen->issued < a->issued))
        chosen = a;
  if (chosen == ids.end()) chosen = ids.begin();
  const long id = chosen->id;
  ids.erase(chosen);
  // A record of an unknown file stands under both formats: taken, it goes from both.
  if (unknownFile_.contains(id))
    if (const auto other = waiting_.find(atBankKey(r.person, !r.otp, r.amount)); other != waiting_.end())
      std::erase_if(other->second, [id](const AtBank& a) { return a.id == id; });
  return id;
}

}  // namespace dorvanw::bank
