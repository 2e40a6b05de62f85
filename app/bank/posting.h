#pragma once
// The posting of a taken-over bank return: every debited item becomes a payment of type "1"
// on the person's unpaid invoice of the same total in the current year and in the person's
// totals; every rejected item waits with its reason in the rejected-debit table for the
// next charging run. Each item's writes are one unit of the billing journal ending with the
// item marked deleted, so a posting cut short is undone item-wise and finished by the next.

#include <functional>
#include <string>
#include <vector>

namespace dorvanw::bank {

// One row of the posting list: person code, name, account, amount, remark, site, group,
// and the bank's result code ("00" collected), which the giro list is ordered by.
struct PostingRow {
  std::string code, name, account;
  double amount = 0;
  std::string remark, site, group, result;
};

// The remark of an executed item kept in the return table for a later posting, before why.
inline constexpr const char* kKeptBack = "nincs beépítve: ";
// The remark of a collected item that no debit or invoice of ours takes: the money is kept
// in the debit records for the clerk to settle.
inline constexpr const char* kUnmatched = "OK, beszedve, de nincs hozzá számla: rendezendő";
// What the user reads after such items of the return (its file's name): which payers, how
// much, and what to do ("" when none).
std::string unmatchedText(const std::vector<PostingRow>& rows, const std::string& returnName);
// What the user reads after a posting that kept items back ("" when none was).
std::string keptBackText(const std::vector<PostingRow>& rows);

inline constexpr const char* kPostingResumed = "A legutóbbi beépítés félbeszakadt, most befejezem.";

// Posts the items of the return table of the organisation's format and empties it; the
// caller holds the protected-task lock and has asked the user. Undoes the open unit of a
// posting cut short first (telling the user). Returns the list rows in posting order.
// An invoice that another workstation paid or cancelled after the posting read it is not
// paid again: its item's row says so ("közben kifizették", "közben sztornózták").
// A write that fails (a full disk, say) stops the posting: its open batch is undone at
// once, what earlier batches posted stays, and no rows come back; the message (what
// failed, what stays, what to do) goes to *failure, or is shown without one.
std::vector<PostingRow> postConfirmedDebits(std::string* failure = nullptr);

// Called when the posting has chosen an item's invoice, before it locks it and reads it
// again; tests change the invoice from another workstation there.
std::function<void()>& onInvoiceChosen();

// OTPEPIT(): the posting as a menu task, under the protected-task lock, after the user's
// yes; nothing is written for an empty return table or a no.
void OTPEPIT();

}  // namespace dorvanw::bank
