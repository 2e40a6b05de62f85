#pragma once
// Small helpers of the invoicing road and the order screens: the number counters of the
// parameter record, the dates of a new invoice, the next VAT code, the running count of
// invoice lines, the payment-mode letter of a person, the meal letters of a menu and the
// headcount of a meal group. (INDI6, which index keys call, lives with the key functions.)

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/time/date.h"

namespace dorvanw {

// SOR_ADO(kind): the next number of a counter of paramet (open in the caller): kind 1
// CUTELO, kind 2 CUTSZLA (the invoice numbers). Read, advanced and written under the
// record lock, waiting for it without limit, so two workstations never get one number.
// nullopt for another kind (nothing changes). Without sync the counter is written to the
// files without waiting for the disk: for a task of many writes that the disk sync of each
// would slow, and that syncs when it closes. taking, when given, is called with the new
// number under the lock before the counter moves (an invoice number is journalled there,
// so that an undo knows it whatever becomes of the counter's write); when it throws the
// counter stays as it was.
std::optional<double> SOR_ADO(int kind, bool sync = true, const std::function<void(double)>& taking = {});

// SZAMLA_DAT(invoice date, completion date, due date, payment mode, force): the dates of a
// new invoice. The due date is the invoice date moved by the mode's BANKNAP bank days
// (fizmod open; bnap open when the mode has bank days); the completion date, when empty or
// forced, the invoice date (no bank days) or today. An empty invoice date shows "Nem lehet
// üres a bizonylat dátuma"; a calendar that cannot give the due date leaves it. False then.
bool SZAMLA_DAT(platform::Date invoiceDate, platform::Date& completion, platform::Date& due,
                const std::string& paymentMode, bool force);

// SORADO(): the next free VAT code of afa (open in the caller): the character after the last
// code in code order, "1" for an empty table.
std::string SORADO(const platform::Value& = {}, const platform::Value& = {});

// The running figures of the invoice the charging run builds.
struct InvoiceTally {
  int wtetsor = 0;     // lines counted
  double wbrutto = 0;  // gross total
};
// S_TETELIRO(index, rows, ...): counts row index (1-based) of the item rows when its
// fourth element, the gross amount, is not 0. Returns 0.
int S_TETELIRO(std::size_t index, const platform::Value& rows, InvoiceTally& tally);

// INDI5(): the payment-mode letter of the current person by FKOD: "3" "C", "2" "X", "4"
// "J", anything else " ".
std::string INDI5();
// REV_HIBA(): true when the meal letters REV of the current menu record are wrong: each of
// the five positions holds a blank or its own letter R, T, E, U, V.
bool REV_HIBA();
// FODB(group): " (" + the number of persons of the group not deleted, in four places, +
// " fő)"; atorzs open in the caller with an order whose key begins with IKOD selected.
std::string FODB(const std::string& group);

// Registers INDI5 and REV_HIBA for evaluated texts. Safe to call again.
void registerCounterFunctions();

}  // namespace dorvanw
