#pragma once
// The bookkeeping of payments: a payment (befizet) raises the paid amount EFOSSZ of its
// invoice, sets the invoice's last-payment date EUTDAT and status EJEL, and moves the
// person's payment totals PASZBE (sum) and PADBBE (count). Posting, changing and deleting
// one payment is each one unit of the billing journal, so a process killed half way leaves
// no half-written payment: the next billing task undoes the unit.
//
// Every routine here expects the tables befizet, szlafej and atorzs open under their own
// aliases; it selects what it needs and leaves befizet selected (payInFull: szlafej).
// Locks are taken one record at a time and released right after the record's write. Each
// call is one journal unit of its own; a task that posts should first undo the units of
// dead processes (journal::recoverBrokenUnits). Nothing here checks the amount against
// the invoice: the caller's checks decide what may be posted.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"
#include "platform/time/date.h"

namespace dorvanw::journal {
class JournalUnit;
}

namespace dorvanw::payments {

// The payment types of befizet.BTIPUS.
namespace type {
inline constexpr const char* Transfer = "1";  // transfer or posted bank debit
inline constexpr const char* Voucher = "2";   // meal voucher
inline constexpr const char* Cash = "3";
}  // namespace type

// The display name of a payment type: "Utalás " (blank and "1"), "Étk.utalv", "Befizet",
// with refunds also "Visszakap" for "4"; any other type shows "".
std::string typeName(const std::string& btipus, bool withRefund = false);

// The status after a posting moved the paid amount of an issued or correcting invoice:
// 5 (6 when correcting) while anything is paid, 2 (9) when nothing is. Other statuses stay.
int statusAfterPosting(int ejel, double paid);
// The status after a payment was deleted: 5 (6) only when fully paid (paid >= total and
// total >= 0), else 2 (9). Other statuses stay.
int statusAfterRemoval(int ejel, double paid, double total);

// The status after an invoice was paid in full: 6 for a correcting invoice, else 5.
int statusAfterFullPayment(int ejel);

// The key of an invoice in szlafej order 5: year + STR(number,10).
std::string invoiceKey(const std::string& year, double number);

// One payment as it is written into befizet.
struct Payment {
  double number = 0;      // BSZLASZ: the invoice paid (0: none)
  std::string year;       // BEPER
  std::string person;     // BPART
  std::string addressee;  // BSKOD
  std::string name;       // NEV
  platform::Date date;    // BDATUM
  double amount = 0;      // BOSSZ
  std::string type = type::Cash;
  // Further fields of a new record (BBANK, BPAROS, BFELAD of a posted bank debit).
  std::vector<std::pair<std::string, platform::Value>> extra = {};
  // The invoice's status follows whether the paid amount covers its total (a total of 0
  // included; statusAfterRemoval), as a bank debit of the whole invoice pays it; otherwise
  // any payment makes it paid (statusAfterPosting).
  bool paidWhenCovered = false;
  // The paid amount becomes the amount instead of growing by it: a bank debit is drawn for
  // the whole invoice, so a part paid before is not paid twice.
  bool replacesPaid = false;
  // Checked again with the invoice locked, before anything is written (the payment entry
  // decided on the invoice as it read it): the invoice still takes payments and owes at
  // least the amount (the amount of a changed payment on the same invoice counted back).
  bool recheck = false;
  // The clerk took the payment as more than the invoice owes (money paid twice, say): the
  // recheck lets it through, and the rest stands on the invoice as the person's credit.
  bool aboveDebt = false;
  // Further fields of the paid invoice, written with its paid amount (where a posted bank
  // debit leaves it).
  std::vector<std::pair<std::string, platform::Value>> invoiceExtra = {};
  // The records of the invoice and the person where the caller found them a moment ago (the
  // invoice locked and read): the payment goes onto them without seeking them again, where
  // they still hold the invoice's and the person's keys (0: sought by their keys).
  long invoiceAt = 0;
  long personAt = 0;
};

// The desk's question when the amount is above what the invoice owes (open): what the
// extra becomes if it is taken (the person's credit on the invoice, taken off the debt by
// the arrears list and the reminder), and how money paid back is recorded instead.
std::string aboveDebtQuestion(double open, double amount);

// The payment as it stood before a change.
struct Previous {
  long record = 0;  // record number in befizet
  double number = 0;
  std::string year;
  double amount = 0;
};

// Posts a new payment (previous null) or the change of a recorded one: writes the befizet
// record, takes the old amount off the old invoice, adds the amount to the invoice paid
// (or sets its paid amount to it, replacesPaid), and moves the person's totals (the count only for a new payment). An invoice or person
// not found is skipped. The record number of the payment. The writes go into the caller's
// journal unit when one is given (a task whose unit holds further writes), else into one
// of their own.
// With recheck, or for a change: 0 and nothing written when the invoice no longer takes the
// payment or the recorded payment was changed or deleted meanwhile by another workstation;
// *refused (when given) then holds the reason for the user.
long postPayment(const Payment& p, const Previous* previous = nullptr, journal::JournalUnit* outer = nullptr,
                 std::string* refused = nullptr);

// Pays the rest of an invoice at once (the chosen-invoice payment): the invoice's paid
// amount grows by the amount, its last-payment date and status (statusAfterFullPayment)
// are set, a befizet record is appended and the person's totals grow. False, with nothing
// written, when the invoice is not found, or (the reason in *refused) when its open amount is
// no longer the amount or it no longer takes payments: checked with the invoice locked.
bool payInFull(const Payment& p, std::string* refused = nullptr);

// Deletes the befizet record and undoes its effect: the invoice's paid amount (EUTDAT
// emptied when nothing remains paid, the status by statusAfterRemoval) and the person's
// totals. An invoice or person not found is skipped. With `seen` (the payment as the user
// saw it when asked): false and nothing written, the reason in *refused, when another
// workstation changed or deleted the payment meanwhile.
bool deletePayment(long record, const Previous* seen = nullptr, std::string* refused = nullptr);

// The reasons of the refusals above.
std::string invoiceClosedText();
std::string openChangedText(double open);
std::string paymentChangedText();

}  // namespace dorvanw::payments
