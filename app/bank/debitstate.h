#pragma once
// Where each direct debit stands, kept as one record per debit item in terhtet: the item
// the charging run made (or sent again after a refusal), in which format's item table it
// waits, in which bank file it went, whether the bank collected or refused it, and which
// invoice it pays. Every task that makes, sends, cancels or books a debit reads and writes
// these records here, so an invoice's debit state is read from its items, never guessed.
//
// The one rule that keeps a payer from being debited twice: a debit at the bank whose
// invoice was cancelled pays the invoice that replaces it, so the replacement's own item
// sends the bank only what that debit does not cover; a debit collected before any
// replacement was printed stands on the cancelled invoice as the person's credit and pays
// the replacement when it is printed, or (at the posting) what the person owes that no
// debit will collect (creditsPayOwed).
//
// Data made before these records were kept are read once (from the marks the invoices
// carried then and the items waiting), in a unit of their own, the first time a task asks.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/date.h"

namespace dorvanw::journal {
class JournalUnit;
}

namespace dorvanw::bank {

namespace debit {
inline constexpr char Waiting = 'V';    // in the item table of its format, no file yet
inline constexpr char AtBank = 'A';     // in a bank file handed over, not back yet
inline constexpr char Collected = 'B';  // came back collected and booked on the invoice it pays
inline constexpr char Credit = 'K';     // collected, standing on a cancelled invoice (the one it
                                        // pays) as the person's credit until a replacement
inline constexpr char Refused = 'E';    // came back refused, not sent again: its invoice owes it
inline constexpr char Resent = 'U';     // came back refused and made again as a new item
inline constexpr char Dropped = 'T';    // taken out of the item table before any file
inline constexpr char Unmatched = 'N';  // collected, but no payer of ours: for the clerk to settle
inline constexpr char Promised = 'P';   // the part of an invoice's debit a hand-over left out of
                                        // its file while the invoice was not printed, counting
                                        // on the person's credit that its printing moves onto it
                                        // (the invoice in own and pays; no file)
}  // namespace debit

// An invoice by number and year (number 0: none).
struct InvoiceRef {
  double number = 0;
  std::string year;
  bool none() const { return number == 0; }
  bool operator==(const InvoiceRef&) const = default;
  std::string name() const;  // "13/2027"
};

// One debit item.
struct DebitItem {
  long id = 0;              // its record in terhtet
  std::string person;       // TAZON: the person's code
  bool otp = false;         // TFORMA: the format of the item table it was made for
  double amount = 0;        // TOSSZ: what the bank is asked for
  InvoiceRef own;           // TSZLASZ/TEPER: the invoice it was made for
  InvoiceRef pays;          // TFSZLA/TFEPER: the invoice it pays; none while free
  char state = debit::Waiting;
  std::string file;         // TFILE: the bank file it went in
  platform::Date fileDate;  // TFDAT
  long serial = 0;          // TFSOR: its place in that file, as the file numbers its items
  long next = 0;            // TUJKOD: the item made from it (sent again, or its surplus)
  std::string payer;        // TNEV: the payer as the bank named them (unmatched money)
};

// "13/2027": the number and year of the current szlafej record.
std::string invoiceName();

// The invoice a free debit pays (its own invoice cancelled, no invoice set to take it): the
// person's first direct-debit invoice after the cancelled one that still owes (paid in part
// at the desk or not); none when
// there is none. The posting books it there, the hand-over lets it cover that invoice's
// item, the storno question counts it for that invoice. Leaves szlafej (selected, in the
// order by person) on the invoice found.
InvoiceRef replacementOf(const std::string& person, const InvoiceRef& cancelled);

// The records, read whole (terhtet opened under the alias TERHTET when it is not open).
std::vector<DebitItem> debitItems();
// The record of that id (the area positioned on it); nullopt when there is none.
std::optional<DebitItem> debitItem(long id);
// Writes the item back to its record, in the unit.
void saveDebitItem(journal::JournalUnit& unit, const DebitItem& item);
// Appends the item as a new record in the unit; its id is set.
void addDebitItem(journal::JournalUnit& unit, DebitItem& item);
// The fields of the current terhtet record from the item (a caller that journals the
// append its own way).
void fillDebitRecord(const DebitItem& item);
// Reads the records of data made before they were kept, once (see above). Every task below
// calls it first, before its own unit begins. False when a write failed: the reading is
// undone, and the user told (or the text put in *failure), and the task does not go on.
// The reading is done under the protected-task lock, the mark tested again under it: a
// caller that does not hold the lock has it for the reading, and gets false (told as a
// protected task is refused) while another workstation runs a protected task.
bool convertOldDebits(std::string* failure = nullptr);
// Called when the reading has begun (the mark found unset, under the lock, the records of
// other data taken away) before it writes a record; tests start another workstation's
// reading there.
std::function<void()>& onOldDebitsUnread();

// The desk's question before it takes a payment of the invoice while a debit of it is at
// the bank (which file, which day, how much): what the bank collects besides is paid twice;
// "" when no debit of it is at the bank.
std::string paymentWhileAtBankQuestion(const InvoiceRef& invoice, double amount);

// The storno's look at the debit of the current szlafej record.
struct StornoDebit {
  std::vector<DebitItem> atBank;  // its debits in a bank file, not back yet
};
StornoDebit stornoDebitOf();
// The storno's question about the debit of the current szlafej record ("" when none is at
// the bank): what stands and what each answer does.
std::string stornoDebitText();
// The storno's writes for the invoice (current record of szlafej, its EFOSSZ as before the
// storno): its debits at the bank become free to pay the replacement, its items still
// waiting leave their item table (whichever format), its collected debits become the
// person's credit.
void stornoDebitWrites(journal::JournalUnit& unit, const InvoiceRef& invoice);

// Before the file is written, with the item table of the format open as OTP_TET: each
// item is cut to what its invoice still needs (its total, less what is paid and what
// other debits at the bank pay), after free debits of a cancelled invoice at the bank
// were set to pay it; an item that needs nothing leaves the table. One line per item
// changed, for the user.
std::vector<std::string> settleWaitingItems(bool otp, journal::JournalUnit& unit);
// What the items waiting in the item table of the format still ask of the bank, as the
// settling above would send them (nothing written): the items that would go in the file,
// and their total. A debit at the bank, a credit or a payment that covers an item since
// counts as it does there, an item of a cancelled invoice not at all.
struct WaitingDebits {
  int count = 0;
  double total = 0;
};
WaitingDebits waitingDebits(bool otp);
// After the file reached the disk: every item in it is at the bank, in that file, at its
// place counted on from `before` (the items the day's earlier files of the format carried).
void markHandedOver(bool otp, journal::JournalUnit& unit, const std::string& file, platform::Date fileDate,
                    long before = 0);
// The files of the format handed over on one day, as the records know them: how many, the
// last place their items were numbered to (a further file of the day numbers its items on
// from there, so that the bank's answers to two files of one day never look alike), and
// those still at the bank, unanswered (name and the number of their debits).
struct DayFiles {
  int count = 0;
  long lastSerial = 0;
  std::vector<std::pair<std::string, int>> unanswered;
  // A copy of the day's that cannot be read as one, told: no further file is made.
  std::string damaged;
};
DayFiles filesOfDay(bool otp, platform::Date fileDate);

// The direct-debit invoice just issued (current record of szlafej): the credit its
// person's cancelled invoices hold is moved onto it, in the unit. What a hand-over left out
// of its debit for a credit that no longer stands (a clerk deleted or lowered its payment
// since) is made a new item of the format set, for the next bank file.
void creditOnIssue(journal::JournalUnit& unit);
// The person's records, as debitItems reads them and in its order, each read as it stands
// now. Found by a list of the book's records by person that the process keeps: made at the
// first look, brought up to date at every later one with the records appended since (by
// any workstation: a record's person never changes), and made anew when the book is
// another file or shorter than it was, or a record no longer names the person it was
// listed under. So a clerk's action (an issue, a payment, a storno, a credit paying what is
// owed) reads its person's records, not the whole book, which grows with every debit.
std::vector<DebitItem> debitItemsOf(const std::string& person);

// What a person's credit pays: collected money standing on a cancelled invoice is the
// person's, and lowers what the person owes (the arrears list and the reminder letter take
// it off the debt). So it pays, the oldest first, every issued invoice of the person that
// owes more than the debits on their way for it (waiting in an item table, at the bank, or
// counted on at a hand-over) will bring: the debit refused and left to cash, or none made.
// What it cannot place stays the person's credit, for the next invoice printed. One line
// per invoice paid ("a 12/2026 számla tartozására: 500 Ft"), in the unit; szlafej, befizet
// and atorzs open, the selected area and szlafej's record, order and scope kept.
std::vector<std::string> creditsPayOwed(journal::JournalUnit& unit, const std::string& person);

// What the next charging run does with the refused debit of the rejected table's current
// row (selected; szlafej open): sends it again, or leaves it to cash, as its mark says, for
// what its invoice still owes at most; or neither, when its invoice owes nothing any more
// (paid at the desk or by the person's credit since). A row whose record or invoice is not
// found keeps its amount. A row whose record another row already had sent again (two
// workstations brought the same debit back into the fate menu) is Twice: nothing of it.
struct RefusedFate {
  enum Kind { Again, Cash, Paid, Twice } kind = Again;
  double amount = 0;
};
RefusedFate refusedFate(bool otp);

// What the direct debit will do about each invoice's open amount, by invoice name
// ("13/2027"), as the records and the rejected tables' marks say now: how much of it a
// debit is to bring from the bank (waiting for a file, at the bank, or refused and marked
// to go again), and how much the bank refused that is left to cash. The reminder letter
// asks the payer to pay by hand only the rest.
struct DebitOutlook {
  double toBank = 0, leftToCash = 0;
};
std::map<std::string, DebitOutlook> debitOutlook();

// The refused debits of the format that earlier charging runs left to cash and whose
// invoices still owe come back as rows of the rejected table (open under the alias
// ELUTASIT; szlafej and atorzs open), marked for cash, for what their invoices still owe:
// until paid, the clerk can still have such a debit sent to the bank again. One unit; how
// many rows were made.
int reachCashLeft(bool otp);
inline constexpr const char* kLeftToCashBefore = "korábban kp-re hagyva";

// The fields of a new row of the item table (its current record), as the bank file takes
// them: the item's id as its serial, the amount in digits of the field's width. The OTP row
// names its payer by payer id (its first 20 characters and its tail) and account; the giro
// row by account and person code, with the name and address of the invoice's addressee.
void fillOtpItemRow(long id, const std::string& amount, const std::string& payer, const std::string& account,
                    const std::string& name, const std::string& tail);
void fillGiroItemRow(long id, const std::string& amount, const std::string& account, const std::string& code,
                     const std::string& name, const std::string& address, const std::string& addressee,
                     const std::string& payer);

// A collected or refused item of a return, as the posting reads it.
struct ReturnedItem {
  bool otp = false;
  std::string person;  // "" when no person of ours has its account
  double amount = 0;
  platform::Date fileDate;  // the date of the file the return answers
  long serial = 0;          // the item's place in that file
};
// An item of a return as the bank names its payer: by account and payer id (OTP, the 44
// characters) or by person code (giro).
struct ReturnKey {
  bool otp = false;
  std::string key;
  double amount = 0;
  long serial = 0;  // its place in the file it answers
  bool collected = true;
};
// A return's items, given one by one to `each` in file order (a return of a million items is
// never held whole).
using ReturnKeys = std::function<void(const std::function<void(const ReturnKey&)>& each)>;
// Whether the return's items answer debits still at the bank of a file of the format
// handed over on that day: each item one of its own, by its place in the file, its payer
// and amount. A return taken over before answers none: its debits came back with it.
bool answersDebitsAtBank(bool otp, platform::Date fileDate, const std::vector<ReturnKey>& items);
// The take-over's question to a return that answers the file of the day `answered`: "" when
// it answers a file this data folder handed over in the format that day (by the debit
// records, the copy kept of the file naming the payers) item by item: each item one of the
// file's, by its serial (or its place in the file, for a bank that numbers its answer from
// 1), its payer (the OTP account and payer id, the giro person code whole) and its amount (a collected item may bring less: a debit collected in part). A
// giro return is held against the file its identification names. The return answers the
// file whole (every debit of it still at the bank, each collected, refused or collected in
// part; items of debits answered before are not taken again), or a part of it, every item
// exact (collected or refused whole): a later return takes the rest. A return whose every
// item was answered before is refused as taken over (unless its items also answer another
// file of the day at the bank, and the clerk says it is that file's answer); one answering
// a file whose debits the data no longer hold (restored from an older backup since) is
// refused naming that file. With no file of the day: "" when its items are debits at the
// bank of a file handed over before the records were kept (known by the invoices' marks
// only), or when the folder knows of no file handed over and no debit of these items. Else
// the refusal, naming the return, what does not match and the file it comes nearest to
// (kTotalDeclined: the clerk said No). `match`, where given, gets what the take-over needs
// of the match (see AnswerMatch).
// `held`, where given, holds the return's items as the reading that checked it kept them,
// in order: the match then reads the return again only to name an item that does not match.
inline constexpr const char* kNoHandedFileText = "A visszaigazolás nem ebből az adatmappából átadott állományra válaszol";
struct HeldItem;
// What the take-over keeps of the match.
struct AnswerMatch {
  // Where the bank numbered its items otherwise than the file (from 1): the file's serial
  // of each item, in order (empty otherwise).
  std::vector<long> serials;
  // The items (by their place in the return) answering debits answered before: not taken.
  std::vector<bool> answered;
  // Held against a file of ours with debits at the bank (the records say which are its).
  bool ofOurFile = false;
  // The clerk said it is a new answer, though its items answer a file answered before.
  bool confirmed = false;
  // Held against the giro file its identification names.
  bool named = false;
  // Refused: every item answers a debit answered before.
  bool answeredBefore = false;
};
// Whether the data folder could hold a file of the format a return answers (it keeps a copy
// of one, or a debit record): else no item need be kept for that match.
bool mayAnswerOurFile(bool otp);
std::string returnOfNoHandedFile(bool otp, platform::Date answered, const std::string& returnName,
                                 const ReturnKeys& items, const std::string& identification = {},
                                 AnswerMatch* match = nullptr, const std::vector<HeldItem>* held = nullptr);
// An item of a return kept compact for that match (a million in 24 MiB): its payer as a
// hash of the key ReturnKey names it by, as our files' copies key theirs, keyed by a secret
// of the process (no crafted payer hashes as one of ours).
struct HeldItem {
  double amount = 0;
  std::uint64_t payer = 0;
  std::int32_t serial = 0;
  bool collected = true;
};
// The item from its fields as the return holds them (code page 852): its serial, its amount,
// its payer (the OTP account and payer id after it, the giro person code) and whether it was
// collected.
HeldItem heldItem(bool otp, std::string_view serial, std::string_view amount, std::string_view payer, bool collected);

// The records at the bank, read once for a posting: each returned item takes the record of
// its file and place when its person and amount are that record's, else the oldest at the
// bank of its person, format and amount (its id); nullopt when none is left.
// A debit whose file is not known (read from an invoice's mark, made before the records
// were kept, whose format the mark did not tell) is taken by its person and amount in
// either format.
class DebitsAtBank {
 public:
  DebitsAtBank();
  // atItsPlace: only the record of the item's file and place.
  std::optional<long> take(const ReturnedItem& r, bool atItsPlace = false);
  // The debit at the bank of the item's file and place (or, with ofFileNotKnown, one of a
  // file not known, from older data), of its person and format, for more than the item
  // brings: the bank collected it in part (its id); nullopt when none.
  std::optional<long> takePart(const ReturnedItem& r, bool ofFileNotKnown = false);
  // The debit an item the bank collected answers, tried as the posting takes it: its own at
  // its place (whole, else collected in part), then one of its person and amount, then one
  // of a file not known collected in part. Each taken once.
  struct Collected {
    std::optional<long> whole, part;
  };
  Collected takeCollected(const ReturnedItem& r);
  // The debit of the item's file and place, of its person and format, that the bank
  // collected (booked, or standing as credit): a refusal of it now contradicts the answer
  // booked before (its id); nullopt when there is none.
  std::optional<long> collectedAt(const ReturnedItem& r) const;
  // Whether any record names the invoice (as its own or the one it pays): a debit of it
  // was made since the records were kept, so money the records do not give it is not its.
  bool knows(const InvoiceRef& invoice) const { return !known_.empty() && known_.contains(knownKey(invoice)); }
  // Whether any record names an invoice at all (older data have none): knows() is false
  // for every invoice when not, whatever is asked.
  bool knowsAny() const { return !known_.empty(); }
  // Whether the person holds a credit (collected money on a cancelled invoice) by the
  // records read, or one the posting left since.
  bool holdsCredit(const std::string& person) const;
  bool anyCredit() const { return !credits_.empty(); }
  void credited(const std::string& person);

 private:
  struct AtBank {
    platform::Date fileDate;
    long serial = 0;
    long id = 0;
    double amount = 0;
    platform::Date issued;  // its invoice's, for a debit of a file not known
    bool operator<(const AtBank& o) const {
      return fileDate != o.fileDate ? fileDate < o.fileDate : serial != o.serial ? serial < o.serial : id < o.id;
    }
  };
  std::map<std::string, std::vector<AtBank>> waiting_;
  static std::uint64_t knownKey(const InvoiceRef& r);
  static platform::Date issueDateOf(const InvoiceRef& r);
  std::unordered_set<std::uint64_t> known_;
  std::set<long> unknownFile_;  // records of a file not known, under both formats
  std::set<std::string> credits_;  // persons holding a credit
  static std::string placeKey(const std::string& person, bool otp, platform::Date fileDate, long serial);
  std::unordered_map<std::string, long> collected_;  // collected debits of a known file, by person and place
};

}  // namespace dorvanw::bank
