#include "app/payments/posting.h"

#include <optional>

#include "app/common/selectedfields.h"
#include "app/journal/journalunit.h"
#include "app/invoices/invoicedoc.h"
#include "app/shell/lookups.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/table/reclock.h"

namespace dorvanw::payments {

namespace db = platform::db;
namespace st = invoices::status;
using platform::Value;

namespace {

// Fields by their names as written here, read and written on the record's bytes.
using fieldsof::num;
using fieldsof::putDate;
using fieldsof::putNumber;
using fieldsof::putText;

bool correcting(int ejel) { return ejel == st::Correcting || ejel == st::CorrectingPaid; }
bool ordinary(int ejel) { return ejel == st::Issued || ejel == st::Paid; }

// Writes the record as a write of the unit and lets it go.
void release(journal::JournalUnit& unit) {
  unit.store();
  db::DBUNLOCK();
}

// Selects szlafej on the invoice of the key (order 5 kept for the callers that browse it).
bool findInvoice(const std::string& year, double number) {
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(5);
  return shell::seekKey(Value(invoiceKey(year, number)));
}

// Selects szlafej on the invoice the payment pays, as findInvoice does: at the record the
// caller gave where it still holds the invoice's key.
bool findInvoiceOf(const Payment& p) {
  if (p.invoiceAt > 0) {
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(5);
    db::DBGOTO(p.invoiceAt);
    if (!db::DBEOF() && !db::DELETED() && num<"ESZLASZ">() == p.number && fieldsof::equals<"EPER">(p.year))
      return true;
  }
  return findInvoice(p.year, p.number);
}

// Moves the paid amount of the invoice szlafej stands on by delta, under its lock, or sets
// it to delta (replace). A payment added sets the last-payment date; one taken off empties
// it when nothing remains paid. The status follows from the new paid amount by the given rule.
template <class Rule>
void movePaid(journal::JournalUnit& unit, double delta, const platform::Date* date, Rule rule, bool replace = false,
              const std::vector<std::pair<std::string, Value>>* extra = nullptr) {
  kerno::REC_LOCK();
  unit.before();
  const double before = num<"EFOSSZ">();
  const double paid = replace ? delta : before + delta;
  // Journalled as the change it makes, so that an undo keeps what others paid meanwhile.
  unit.sum("EFOSSZ", paid - before);
  putNumber<"EFOSSZ">(paid);
  if (date) putDate<"EUTDAT">(*date);
  else if (paid == 0) putDate<"EUTDAT">(platform::Date());
  putNumber<"EJEL">(double(rule(static_cast<int>(num<"EJEL">()), paid, num<"ESZOSSZ">())));
  if (extra)
    for (const auto& [field, value] : *extra) db::fieldPutByName(field, value);
  unit.after();
  release(unit);
}

// Fills the locked befizet record with the payment and lets it go, as a write of the unit:
// one appended by it, or a changed one (journalled as changed).
void writePayment(const Payment& p, journal::JournalUnit& unit, bool changed) {
  putNumber<"BSZLASZ">(p.number);
  putText<"BPART">(p.person);
  putText<"BEPER">(p.year);
  putDate<"BDATUM">(p.date);
  putText<"BSKOD">(p.addressee);
  putNumber<"BOSSZ">(p.amount);
  putText<"NEV">(p.name);
  putText<"BTIPUS">(p.type);
  if (changed) unit.after();
  release(unit);
}

int byPosting(int ejel, double paid, double) { return statusAfterPosting(ejel, paid); }

// Whether the invoice szlafej stands on, locked here, takes a payment of the amount; the
// lock is kept when it does. `counted` is what a changed payment already pays on it.
// fullOnly: the amount must be exactly what is open.
std::optional<std::string> lockedInvoiceRefuses(double amount, double counted, bool fullOnly) {
  kerno::REC_LOCK();
  const int ejel = static_cast<int>(num<"EJEL">());
  const double open = num<"ESZOSSZ">() - num<"EFOSSZ">() + counted;
  std::optional<std::string> why;
  if (!ordinary(ejel) && !correcting(ejel)) why = invoiceClosedText();
  else if (fullOnly ? amount != open : amount > open) why = openChangedText(open);
  if (why) db::DBRUNLOCK(db::RECNO());
  return why;
}

// Whether the befizet record is still the payment the user saw: locked here, and let go
// again when it is not.
bool lockedPaymentIsAsSeen(const Previous& seen) {
  db::DBSELECTAREA("BEFIZET");
  db::DBGOTO(seen.record);
  kerno::REC_LOCK();
  const bool same = !db::DBEOF() && !db::DELETED() && num<"BSZLASZ">() == seen.number &&
                    db::fieldGetByName("BEPER").textOr() == seen.year && num<"BOSSZ">() == seen.amount;
  if (!same) db::DBRUNLOCK(db::RECNO());
  return same;
}

bool refuse(std::string* refused, const std::string& why) {
  if (refused) *refused = why;
  return false;
}

// Moves the person's totals, under the person's lock; nothing when the person is missing.
void movePerson(journal::JournalUnit& unit, const std::string& code, double amount, double count, long at = 0) {
  // At the record the caller gave where it is still the person's.
  bool found = false;
  if (at > 0) {
    db::DBSELECTAREA("ATORZS");
    db::DBGOTO(at);
    found = !db::DBEOF() && !db::DELETED() && fieldsof::equals<"KOD">(code);
  }
  if (!found && !invoices::selectPerson(code)) return;
  kerno::REC_LOCK();
  unit.sum("PASZBE", amount);
  if (count != 0) unit.sum("PADBBE", count);
  putNumber<"PASZBE">(num<"PASZBE">() + amount);
  if (count != 0) putNumber<"PADBBE">(num<"PADBBE">() + count);
  release(unit);
}

}  // namespace

std::string aboveDebtQuestion(double open, double amount) {
  const auto ft = [](double v) { return platform::ALLTRIM(platform::STR(v, 12)) + " Ft"; };
  return "Ezen a bizonylaton nincs ennyi tartozás! (tartozás:" + platform::STR(open, 10) + ")\r\r" +
         "Ha a befizető valóban ennyit fizetett (például a bank kétszer szedte be, vagy kétszer utalta), a többlet (" +
         ft(amount - std::max(0.0, open)) +
         ") túlfizetésként rögzíthető: a számlán marad, a személy egyenlegén követelésként áll, és a hátralékos "
         "lista és a felszólító levél levonja a tartozásából.\r\r" +
         "Ha a többletet visszafizetik, ne így rögzítse: rögzítse a befizetést a tartozásig, a visszafizetést pedig "
         "ugyanerre a számlára negatív összeggel, Utalás fajtával (a folyószámlán \"Visszafizetés\").\r\r" +
         "Rögzítsem a befizetést túlfizetéssel?";
}

std::string typeName(const std::string& btipus, bool withRefund) {
  const std::string t = btipus.empty() ? " " : btipus.substr(0, 1);
  if (t == " " || t == type::Transfer) return "Utalás ";
  if (t == type::Voucher) return "Étk.utalv";
  if (t == type::Cash) return "Befizet";
  if (withRefund && t == "4") return "Visszakap";
  return "";
}

int statusAfterPosting(int ejel, double paid) {
  if (correcting(ejel)) return paid != 0 ? st::CorrectingPaid : st::Correcting;
  if (ordinary(ejel)) return paid != 0 ? st::Paid : st::Issued;
  return ejel;
}

int statusAfterRemoval(int ejel, double paid, double total) {
  const bool full = paid >= total && total >= 0;
  if (correcting(ejel)) return full ? st::CorrectingPaid : st::Correcting;
  if (ordinary(ejel)) return full ? st::Paid : st::Issued;
  return ejel;
}

int statusAfterFullPayment(int ejel) { return correcting(ejel) ? st::CorrectingPaid : st::Paid; }

std::string invoiceKey(const std::string& year, double number) { return year + platform::STR(number, 10); }

namespace {

// Whom a payment's unit is for: the person, the invoice paid, the amount.
std::string paymentFor(const Payment& p) {
  journal::UnitFor u = journal::personFor(p.person);
  if (platform::ALLTRIM(u.name).empty()) u.name = p.name;
  u.invoice = p.number;
  if (p.number != 0 && findInvoice(p.year, p.number)) u.invoiceTotal = num<"ESZOSSZ">();
  u.payment = p.amount;
  return journal::unitFor(u);
}

}  // namespace

long postPayment(const Payment& p, const Previous* previous, journal::JournalUnit* outer, std::string* refused) {
  // The invoice first, then the payment: the order every payment task locks them in. Both
  // stay locked from the check to their write.
  if (p.recheck && p.number != 0 && findInvoice(p.year, p.number)) {
    const bool same = previous && previous->number == p.number && previous->year == p.year;
    if (const auto why = lockedInvoiceRefuses(p.aboveDebt ? std::min(p.amount, 0.0) : p.amount,
                                              same ? previous->amount : 0, false)) {
      refuse(refused, *why);
      db::DBSELECTAREA("BEFIZET");
      return 0;
    }
  }
  if (previous && !lockedPaymentIsAsSeen(*previous)) {
    if (p.recheck && p.number != 0 && findInvoice(p.year, p.number)) db::DBRUNLOCK(db::RECNO());
    refuse(refused, paymentChangedText());
    db::DBSELECTAREA("BEFIZET");
    return 0;
  }
  journal::JournalUnit own;
  if (!outer) own.begin("befizet", paymentFor(p));
  journal::JournalUnit& unit = outer ? *outer : own;
  db::DBSELECTAREA("BEFIZET");
  if (previous) {
    unit.before();
  } else {
    unit.appendRecord();
    for (const auto& [field, value] : p.extra) db::fieldPutByName(field, value);
  }
  const long record = db::RECNO();
  writePayment(p, unit, previous != nullptr);

  const double oldAmount = previous ? previous->amount : 0;
  if (previous && previous->number != 0 && findInvoice(previous->year, previous->number))
    movePaid(unit, -oldAmount, nullptr, byPosting);
  if (p.number != 0 && findInvoiceOf(p)) {
    if (p.paidWhenCovered)
      movePaid(unit, p.amount, &p.date, statusAfterRemoval, p.replacesPaid, &p.invoiceExtra);
    else
      movePaid(unit, p.amount, &p.date, byPosting, p.replacesPaid, &p.invoiceExtra);
  }
  movePerson(unit, p.person, p.amount - oldAmount, previous ? 0 : 1, p.personAt);
  if (!outer) unit.done();
  db::DBSELECTAREA("BEFIZET");
  db::DBGOTO(record);
  return record;
}

bool payInFull(const Payment& p, std::string* refused) {
  if (!findInvoice(p.year, p.number)) return false;
  if (const auto why = lockedInvoiceRefuses(p.amount, 0, true)) return refuse(refused, *why);
  journal::JournalUnit unit;
  unit.begin("befizet", paymentFor(p));
  findInvoice(p.year, p.number);
  movePaid(unit, p.amount, &p.date, [](int ejel, double, double) { return statusAfterFullPayment(ejel); });
  db::DBSELECTAREA("BEFIZET");
  unit.appendRecord();
  writePayment(p, unit, false);
  movePerson(unit, p.person, p.amount, 1);
  unit.done();
  db::DBSELECTAREA("SZLAFEJ");
  return true;
}

bool deletePayment(long record, const Previous* seen, std::string* refused) {
  if (seen) {
    // The invoice the user saw the payment on is locked before the payment, as a posting
    // locks them.
    const bool onInvoice = seen->number != 0 && findInvoice(seen->year, seen->number);
    if (onInvoice) kerno::REC_LOCK();
    const bool same = lockedPaymentIsAsSeen(*seen);
    if (!same) {
      if (onInvoice && findInvoice(seen->year, seen->number)) db::DBRUNLOCK(db::RECNO());
      db::DBSELECTAREA("BEFIZET");
      return refuse(refused, paymentChangedText());
    }
  }
  db::DBSELECTAREA("BEFIZET");
  db::DBGOTO(record);
  const double number = num<"BSZLASZ">(), amount = num<"BOSSZ">();
  const std::string year = db::fieldGetByName("BEPER").textOr();
  const std::string person = db::fieldGetByName("BPART").textOr();
  journal::UnitFor deleted = journal::personFor(person);
  deleted.invoice = number;
  deleted.payment = amount;
  journal::JournalUnit unit;
  unit.begin("befizet", journal::unitFor(deleted));
  db::DBSELECTAREA("BEFIZET");
  db::DBGOTO(record);
  if (number != 0 && findInvoice(year, number)) movePaid(unit, -amount, nullptr, statusAfterRemoval);
  movePerson(unit, person, -amount, -1);
  db::DBSELECTAREA("BEFIZET");
  db::DBGOTO(record);
  kerno::REC_LOCK();
  unit.before();
  unit.after(true);
  db::DBDELETE();
  release(unit);
  unit.done();
  return true;
}

std::string invoiceClosedText() {
  return "A számlát közben sztornózták vagy helyesbítették egy másik munkahelyen, a befizetést nem rögzítettem!";
}

std::string openChangedText(double open) {
  return "A számla tartozása közben megváltozott egy másik munkahelyen (tartozás most: " +
         platform::ALLTRIM(platform::STR(open, 12)) + " Ft), a befizetést nem rögzítettem!";
}

std::string paymentChangedText() {
  return "A befizetést közben módosították vagy törölték egy másik munkahelyen, a változtatást nem rögzítettem!";
}

}  // namespace dorvanw::payments
