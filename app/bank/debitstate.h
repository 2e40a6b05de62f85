#pragma once
// Where the direct debit of an invoice stands between the tasks, kept on its header
// (szlafej EFELAD, one letter): the hand-over marks the invoices whose debit went to the
// bank, the posting those whose debit came back, the storno reads the mark before it
// cancels. Here too is the one rule that keeps a payer from being debited twice for the
// same meals: while the debit of a cancelled invoice is at the bank, the invoice that
// replaces it sends the bank only what that debit does not cover (EPAROS: the part it
// covers), and the debit, when it comes back collected, pays the replacement. A debit that
// comes back before its replacement went to the bank pays the replacement too: booked on it
// when it is printed, or kept on the cancelled invoice as the person's credit until a
// replacement is printed; the next file sends the replacement only what was not collected.
//
// Invoices made before the marks were kept carry none: whether their debit is at the bank
// is read from the copies of the files the hand-over always left in the data directory.

#include <optional>
#include <string>
#include <vector>

#include "platform/time/date.h"

namespace dorvanw::journal {
class JournalUnit;
}

namespace dorvanw::bank {

namespace debit {
inline constexpr char None = ' ';       // no debit known: another payment mode, still waiting in
                                        // the item table, or made before the marks were kept
inline constexpr char AtBank = 'A';     // in a bank file handed over, not back yet
inline constexpr char Covered = 'F';    // EPAROS forints of it are paid by the debit of a cancelled
                                        // invoice still at the bank; its own debit is the rest
inline constexpr char Replaced = 'R';   // cancelled, its debit at the bank pays the covered invoice
inline constexpr char Collected = 'B';  // came back collected and booked
inline constexpr char Credit = 'K';     // cancelled, its debit came back collected before the
                                        // invoice replacing it was printed or handed over: the
                                        // money stands on it, the person's credit, and pays the
                                        // replacement
}  // namespace debit

// The mark and the covered part of the current szlafej record.
char debitState();
// The mark, or for an unpaid direct-debit invoice without one (made before the marks were
// kept), AtBank when the last bank file handed over holds its debit and the bank has not
// refused it.
char debitStateNow();
// The bank file that holds the debit of the current szlafej record, newest first: its name
// as it was written ("Giro0406.csb") and its date; nullopt when no copy of it is left.
struct HandedOverFile {
  std::string name;
  platform::Date date;
};
std::optional<HandedOverFile> handedOverFile();
double coveredPart();
// "13/2027": the number and year of the current szlafej record.
std::string invoiceName();

// Before the file is written, with the item table open as OTP_TET: the item of a person
// whose cancelled invoice's debit is still at the bank is dropped (or cut to what that debit
// does not cover); the new invoice is marked covered and the cancelled one replaced. Opens
// atorzs and szlafej when they are not open. One line per item changed, for the user.
std::vector<std::string> settleWaitingItems(bool otp, journal::JournalUnit& unit);
// After the file reached the disk: every item's invoice is marked as being at the bank.
void markHandedOver(bool otp, journal::JournalUnit& unit);

// The storno's question about the debit of the current szlafej record ("" when the
// debit is not at the bank): what stands and what each answer does.
std::string stornoDebitText();
// The storno's writes on the chosen invoice (current record of szlafej, locked by the
// caller): a covered invoice gives the debit of the cancelled invoice back for the next
// replacement. The storno copy carries no mark.
void stornoDebitWrites(journal::JournalUnit& unit, const std::string& person, char state);

// The direct-debit invoice just issued (current record of szlafej), not at the bank: the
// credit that cancelled invoices of its person hold (Credit) is moved onto it, in the unit,
// and it is marked covered by that much.
void creditOnIssue(journal::JournalUnit& unit);

}  // namespace dorvanw::bank
