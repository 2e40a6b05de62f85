// The person's balance, the direct-debit item of a bank payer, and the debits the bank
// rejected after earlier runs: re-sent or left for cash, then removed.
#include "app/bank/debitstate.h"
#include "app/bank/returnfile.h"
#include "app/charging/chargerun.h"
#include "app/charging/chargelist.h"
#include "app/charging/fields.h"
#include "app/shell/lookups.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/reclock.h"

namespace dorvanw::charging {

namespace db = platform::db;
using platform::Value;
using fields::field;

namespace {

// A whole-forint amount right-aligned with leading zeros.
std::string zeros(Cents c, int width) { return platform::STRZERO(money(roundForint(c)), width); }

// One item appended to the item table of the format (gir_tet open under the alias otp_tet),
// its fields filled by `fill`. The run holds the table alone (no record lock), and its
// appended record stays in memory until written: its journal lines go out just before, the
// record's image with them, as for items appended under a file lock.
template <class Fill>
void appendItem(ChargeRun& run, const Fill& fill) {
  db::DBSELECTAREA("OTP_TET");
  run.jAdding(false);
  kerno::ADD_REC();
  fill();
  run.jAppended(true);
  if (!run.batching()) {
    run.jFlush();
    fields::writeAll();
  }
  db::DBUNLOCK();
}

void otpItem(ChargeRun& run, long id, const std::string& amount, const std::string& payer,
             const std::string& account, const std::string& name, const std::string& tail) {
  appendItem(run, [&] { bank::fillOtpItemRow(id, amount, payer, account, name, tail); });
}
void giroItem(ChargeRun& run, long id, const std::string& amount, const std::string& account,
              const std::string& code, const std::string& name, const std::string& address,
              const std::string& addressee, const std::string& payer) {
  appendItem(run, [&] { bank::fillGiroItemRow(id, amount, account, code, name, address, addressee, payer); });
}

}  // namespace

void ChargeRun::closePerson() {
  atorzs_.select("ATORZS");
  if (vege_plusz && !platform::TRIM(xpkul).empty()) {
    // Only the two running sums change: the journal keeps their change, which an undo takes
    // back without touching what another workstation changed in the record meanwhile.
    kerno::REC_LOCK();
    db::WorkArea& a = *fields::selected();
    const Cents before = fields::amount<"PASZKI">(a);
    const double after = money(roundForint(before + wbrutto));
    jSum("PASZKI", after - money(before));
    jSum("PADBKI", 1);
    fields::putNumber<"PASZKI">(a, after);
    fields::putNumber<"PADBKI">(a, fields::num<"PADBKI">(a) + 1);
    // A sum's undo takes the change back unless the field still has its old value: kept
    // back in a batch (the batch holds the table, so nobody else changes the field), it
    // reaches the file with the batch, after the batch's lines.
    store();
    db::DBUNLOCK();
  }
  db::DBSELECTAREA("INKA");
  db::DBSETORDER(2);
  atorzs_.select("ATORZS");
  if (wfkod == "X" && !platform::TRIM(field<"INKASZ">()).empty() && wbrutto > 0) writeDebitItem();
  wtetsor = 0;
  wbrutto = 0;
}

long ChargeRun::debitRecord(const bank::DebitItem& item) {
  const int back = db::SELECT();
  terhtet_.select("TERHTET");
  // Held by a batch, the record reaches the file with the batch, as the header does.
  const bool gather = batchHeld_;
  jAdding(!gather);
  kerno::ADD_REC();
  if (!gather) jAppended();
  bank::fillDebitRecord(item);
  if (gather) {
    fields::writeOut();
    jAppended(true);
  } else {
    store();
  }
  const long id = db::RECNO();
  db::DBUNLOCK();
  db::DBSELECTAREA(back);
  return id;
}

void ChargeRun::writeDebitItem() {
  const std::string account = field<"INKASZ">();
  const std::string payer = field<"INKAKOD">();
  bank::DebitItem item;
  item.person = field<"KOD">();
  item.otp = otp;
  item.amount = money(roundForint(wbrutto));
  item.own = item.pays = {wsorsz, ctargyev};
  item.payer = field<"NEV">();
  const long id = debitRecord(item);
  atorzs_.select("ATORZS");
  ++wot2;
  if (otp)
    otpItem(*this, id, zeros(wbrutto, 14), platform::LEFT(payer, 20), account, item.payer,
            platform::SUBSTR(payer, 21, 4));
  else {
    addresseeDetails();
    giroItem(*this, id, zeros(wbrutto, 10), account, item.person, item.payer, xirsz + xvaros + " " + xcim, xnev,
             payer);
  }
}

long ChargeRun::resentRecord(const std::string& person, double amount, const std::string& name) {
  // The refused item's record (the oldest refused of the person, format and amount), made
  // again as a new item that pays what it paid.
  bank::DebitItem item;
  item.person = person;
  item.otp = otp;
  item.amount = amount;
  item.payer = name;
  const int back = db::SELECT();
  // The refused row names its record; one copied before the rows did is known by its
  // person, format and amount. Only that record, or the person's records, are read: a run
  // sending many refused debits again would otherwise read the whole book for each.
  const long named = static_cast<long>(db::fieldGetByName("TERHKOD").numOr(0));
  std::optional<bank::DebitItem> old;
  if (named != 0) {
    // As a walk of the book meets it: a record removed is not there while removed ones are hidden.
    old = bank::debitItem(named);
    if (old && (old->state != bank::debit::Refused || (platform::settings().deleted() && db::DELETED())))
      old.reset();
    db::DBSELECTAREA(back);
  } else {
    const std::string who = platform::ALLTRIM(person);
    // A payer no person has is sought among the records of no person, which the book's list
    // by person does not keep.
    for (const bank::DebitItem& r : who.empty() ? bank::debitItems() : bank::debitItemsOf(person))
      if (r.state == bank::debit::Refused && r.otp == otp && r.amount == amount && platform::ALLTRIM(r.person) == who &&
          (!old || r.fileDate < old->fileDate))
        old = r;
  }
  if (old) {
    item.own = old->own;
    item.pays = old->pays;
  }
  const long id = debitRecord(item);
  if (old) {
    db::DBSELECTAREA("TERHTET");
    db::DBGOTO(old->id);
    kerno::REC_LOCK();
    jBefore();
    old->state = bank::debit::Resent;
    old->next = id;
    bank::fillDebitRecord(*old);
    jAfter();
    store();
    db::DBUNLOCK();
  }
  db::DBSELECTAREA(back);
  return id;
}

void ChargeRun::rejectedDebits() {
  db::DBSELECTAREA("ATORZS");
  db::DBSETORDER(3);
  db::DBSELECTAREA("ELUTASIT");
  db::DBSETORDER(2);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("ELUTASIT"), db::DBSKIP(1)) {
    closeBatch();  // the last batch of persons, which the closing work joins where none is here
    begin();
    volt = true;
    const std::string name = field(otp ? "OT8" : "TNEV");
    const std::string id = field(otp ? "OT6" : "TAZON");
    const double amount = otp ? db::fieldGetByName("OT3").numOr(0) : bank::keptBankNumber(field<"TFT">(), "TFT");
    const std::string fate = otp ? platform::STR(db::fieldGetByName("OT11").numOr(0), 1) : field<"HIBAK">();
    // Sent again, or left to cash, for what its invoice still owes; not at all once paid.
    const bank::RefusedFate will = bank::refusedFate(otp);
    const bool paid = will.kind == bank::RefusedFate::Paid;
    const bool twice = will.kind == bank::RefusedFate::Twice;
    const bool sent = !paid && !twice && resendRejected(will.amount);
    const bool again = !paid && (otp ? fate != "1" : sent);
    const RejectedListing listing{otp, name, id, paid ? amount : will.amount, again,
                                  paid ? std::string(kRefusedPaid) : otp || again ? fate : "cash"};
    if (list_ && !twice) list_->rejected(listing);
    if (journal_ && !twice) journal_->listed(listing.fields());
    db::DBSELECTAREA("ELUTASIT");
    kerno::REC_LOCK();
    jBefore();
    jAfter(true);
    jFlush();
    db::DBDELETE();
    db::DBCOMMIT();
    done();
  }
}

bool ChargeRun::resendRejected(double amount) {
  if (otp) {
    if (db::fieldGetByName("OT11").numOr(0) != 0) return false;
    std::string person;
    {
      // The OTP item names its payer by account and payer id.
      const std::string key = field<"OT7">() + field<"OT6">();
      db::DBSELECTAREA("ATORZS");
      const int order = db::DBSETORDER(6);
      if (shell::seekKey(Value(key))) person = field<"KOD">();
      db::DBSETORDER(order);
      db::DBSELECTAREA("ELUTASIT");
    }
    const long id = resentRecord(person, platform::ROUND(amount, 0), field<"OT8">());
    ++wot2;
    otpItem(*this, id, platform::STRZERO(platform::ROUND(amount, 0), 14), field<"OT6">(), field<"OT7">(),
            field<"OT8">(), field<"OT14">());
    return true;
  }
  const std::string person = platform::ALLTRIM(field<"TAZON">());
  const bool again = field<"HIBAK">() == "00";
  db::DBSELECTAREA("ATORZS");
  const bool found = shell::seekKey(Value(person)) && platform::ALLTRIM(field<"KOD">()) == person;
  const std::string skod = field<"SKOD">();
  if (!found || !addresseeOf(skod)) noAddressee();
  else addresseeDetails();
  // Without its person there is no account to send it to: it is left for cash.
  if (!again || !found) return false;
  db::DBSELECTAREA("ELUTASIT");
  const long id = resentRecord(field<"TAZON">(), platform::ROUND(amount, 0), field<"TNEV">());
  db::DBSELECTAREA("ATORZS");
  ++wot2;
  giroItem(*this, id, platform::STRZERO(platform::ROUND(amount, 0), 10), field<"INKASZ">(), field<"KOD">(), field<"NEV">(),
           xirsz + xvaros + " " + xcim, xnev, field<"INKAKOD">());
  return true;
}

}  // namespace dorvanw::charging
