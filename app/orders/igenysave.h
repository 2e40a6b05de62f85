#pragma once
// Writing a person's order calendar back into the order tables: the day orders (igtorzs) and
// billing lines (inka) of every day of the period, with change copies (storno) for invoiced
// lines that are cancelled, and the month's meal-voucher amount (utalvany).

#include <functional>
#include <string>

#include "app/orders/igenytask.h"

namespace dorvanw::journal {
class JournalUnit;
}

namespace dorvanw::orders {

// Rewrites every day of the period from the grid. Expects igenylo, igtorzs, inka and
// utalvany open and the person current in atorzs; storno is opened on first use. A menu the
// grid does not show (a group with more than 12 menus) keeps its slots unless a shown menu
// takes them. Every record is locked while it changes; the save is one unit of the journal. True when
// a billing line of an invoiced day changed (cancelled, added, repriced): a change that a
// correcting invoice or the next charging run settles.
// eventKind, eventText: the event-log line of the save, written in its unit ("": none).
// more: further writes of the same unit, after the days' (the month's voucher amount).
bool saveOrderDays(const OrderTask& t, const std::string& eventKind = {}, const std::string& eventText = {},
                   const std::function<void(journal::JournalUnit&)>& more = {});

// Writes the selected area's record after the lines that cover it, as the unit's store()
// does, but without a disk sync of the table: an order save syncs its tables once, before
// its end (a month of days would otherwise cost a few syncs a record).
void storedUnsynced(journal::JournalUnit& unit);

// Locks the person's record (current in atorzs) for the save of their calendar and checks,
// under that lock, what the calendar decided on when it read the person: the person neither
// deleted nor made invalid, and the boundary of their finalised days where it was (a
// charging run or a storno of another workstation moves it). "" with the lock held, to be
// let go by releasePerson after the save; otherwise the reason, and nothing is held. The
// person's deletion looks at their orders under the same lock, so no order comes in
// between its look and the deletion.
std::string lockPersonForSave(const OrderTask& t);
void releasePerson();
std::string boundaryMovedText();
std::string personInvalidatedText();

// What the calendar tells after a save that changed invoiced days: where the change is
// settled.
std::string invoicedChangeText();

// The fees (TADAG) of the person's billing lines on the days of the period.
double periodFees(const OrderTask& t);

// Stores the voucher amount of the month of the period's first day: an existing row takes
// any amount, 0 included; a row is added only for an amount above 0. As a unit of its own, or
// (writeVoucher) as a write of the unit given, the days' save's.
void saveVoucher(const OrderTask& t, double amount);
void writeVoucher(const OrderTask& t, double amount, journal::JournalUnit& unit);

// The refusal of a voucher amount above the period's fees.
std::string voucherTooHighText(double fees);

}  // namespace dorvanw::orders
