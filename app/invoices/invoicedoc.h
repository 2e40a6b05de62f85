#pragma once
// The invoice as every invoice and payment task sees it: the status codes of the header
// (EJEL) and of the items (TJEL), the text by which order, care, voucher, saved-fee and
// storno lines name an invoice, the row colours of the invoice grids, and the print of an
// invoice onto a graphic list in a number of copies, each with its caption.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/printparams.h"
#include "app/invoiceprint/szlaki.h"

namespace kerno {
class MyPreview;
class Progress;
}
namespace dorvanw::journal {
class JournalUnit;
}

namespace dorvanw::invoices {

// EJEL: the life of an invoice.
namespace status {
inline constexpr int Prepared = 1;        // made by the charging run, not issued yet
inline constexpr int Issued = 2;          // issued, nothing paid
inline constexpr int Cancelled = 3;       // cancelled by a storno invoice
inline constexpr int Corrected = 4;       // reserved: set by no operation
inline constexpr int Paid = 5;            // issued, something paid
inline constexpr int CorrectingPaid = 6;  // correcting invoice, something paid
inline constexpr int Storno = 8;          // storno invoice
inline constexpr int Correcting = 9;      // correcting invoice, nothing paid
}  // namespace status

// TJEL: the state of an item.
namespace item {
inline constexpr int Made = 1;
inline constexpr int Printed = 2;
inline constexpr int Cancelled = 3;
inline constexpr int Storno = 8;
inline constexpr int Correcting = 9;
}  // namespace item

// STJEL: whether the first print of an invoice is still owed. The charging run makes its
// invoices with Made (a prepared invoice waits for its print by its status, EJEL 1). An
// invoice issued, a storno or a correcting invoice is written with Owed by the unit that
// writes it, its copy counts in PLD_SZ and MAS_SZ, and gets Made once printed: a task killed
// or stopped between its writes and its print leaves the mark, which the start, the exit
// reminder and the invoice tasks read (owedPrints; an issued one through nyomvar).
namespace printMark {
inline constexpr int Made = 1;
inline constexpr int Owed = 2;
}  // namespace printMark

// How the lines that an invoice closed name it: STR(number,10) + "/" + year (15 characters).
std::string invoiceRef(double number, const std::string& year);

// The caption of copy i of n: "i./n példány", or "Készült m példányban." when m stated
// copies were asked; right-aligned in 78 characters.
std::string copyCaption(int copy, int copies, int stated);

// The plain layouts the invoice tasks force: a letter of "MNORWXQP" becomes "N", any other "L".
std::string plainLayout(const std::string& letter);

// The fill colour of an invoice grid row by its status: 0 correcting, 4 cancelled, 3 storno;
// nullopt keeps the grid's colour.
std::optional<long> statusFill(double ejel);
// The colour pair {text, fill} of a grid cell for a row of that status.
platform::Value statusColours(double ejel);

// The print kind of a copy of an invoice in that status.
int copyKind(double ejel);

// The print mode of an issued document: printing obligatory, only allowed in developer mode.
int issuePrintMode();

// One graphic list of invoices with the invoice fonts made on it. The tables the print
// reads must be open (szlafej on the invoice, szlatet in order 2, part, cnev, otp_cnev,
// afa, fizmod).
class InvoiceList {
 public:
  // title, print mode (GRALIST), landscape, page-store alias (a second list beside a first).
  InvoiceList(const std::string& title, int printMode, bool landscape, const InvoicePrintSettings& settings,
              const std::optional<std::string>& alias = std::nullopt);
  ~InvoiceList();
  InvoiceList(const InvoiceList&) = delete;
  InvoiceList& operator=(const InvoiceList&) = delete;

  bool ok() const { return ops_ != nullptr; }
  kerno::MyPreview& ops() { return *ops_; }
  invoiceprint::InvoicePrintTask& task() { return task_; }

  // Copies 1 to n of the invoice: the first drawn with its pages recorded, the others
  // replays of those pages, each page with the caption of its copy.
  void printCopies(double serial, int kind, int copies, int stated);
  // One drawing of the invoice with a caption, pages not recorded.
  void printOnce(double serial, int kind, const std::string& caption, bool copyTitle = false);
  // Shows or prints the list and erases its page store and the page fragments; true when
  // it was printed.
  bool finish();
  // Called once, as the list's print has gone through (before its preview waits for the
  // user again): where the documents on it are marked printed.
  void whenPrinted(std::function<void()> printed);

 private:
  std::shared_ptr<kerno::MyPreview> ops_;
  invoiceprint::InvoicePrintTask task_;
  std::string title_;
};

// Told about every invoice list when it was shown or printed: its title and the file a
// print went to ("" when nothing was printed). For tests.
using InvoiceListWatch = std::function<void(const std::string& title, const std::string& output)>;
InvoiceListWatch& invoiceListWatch();

// The invoices issued whose first print is owed, each by its serial and year, in a table of
// a few records (nyomvar): the issue notes the invoice in its unit, the print clears it.
// The start and the exit reminder read these instead of every issued invoice. A record
// cleared is taken again by the next issue.
inline constexpr const char* kOwedPrintTable = "nyomvar";
void noteOwedPrint(journal::JournalUnit& unit, double serial, const std::string& year);
// A document a list has put on paper: its serial (ESORSZ) and year, and its number (ESZLASZ)
// and status (EJEL), which name the event-log line of its print.
struct PrintedDoc {
  double serial = 0;
  std::string year;
  double number = 0;
  int status = status::Issued;
};
// The documents a list has put on paper, marked so together, as one unit of the billing
// journal, as soon as the printer has them: each header's mark (STJEL) made, an issued
// invoice's record in nyomvar cleared, and the event-log line of each print; the records
// held for the print (locked in szlafej from before it) let go. A break in it leaves them
// all owed or all printed. szlafej, nyomvar and esemeny are opened for it where not open.
void markPrinted(const std::vector<PrintedDoc>& docs, const std::vector<long>& held = {});

// A storno or correcting invoice written whose print is owed, or an ordinary one issued
// whose print never went through.
struct OwedPrint {
  long recno = 0;
  double number = 0;
  std::string year;
  int status = 0;  // EJEL
  double total = 0;
  std::string mode;    // EFM, the payment mode
  std::string person;  // the name, "" when the person is gone
};
// The owed prints of szlafej (opened for the call when it is not open): the storno and
// correcting invoices in the order of its status index, where they stand last, so that the
// walk reads them only, however many charged invoices there are; then the ordinary ones
// nyomvar names.
std::vector<OwedPrint> owedPrints();
// "104/2026 sztornó számla", "141/2026 helyesbítő számla", "17/2026 számla".
std::string owedName(const OwedPrint& p);
// The numbers of the invoices, each run of consecutive numbers of a year as one range:
// "17-56/2026, 60/2026".
std::string numberRanges(std::vector<std::pair<double, std::string>> numbers);
// Whether the invoice is an ordinary one issued (not a storno or correcting invoice).
bool isIssuedKind(const OwedPrint& p);

// How the print of an owed document ended; the user is told of every end but Printed.
enum class OwedOutcome {
  Printed,           // printed, and marked so
  NotPrinted,        // the preview left or the printer failed: still owed
  PrintedElsewhere,  // another workstation printed it meanwhile
  BeingPrinted,      // another workstation is printing it (only when not waiting for it)
};
// Prints the document at the current record of szlafej whose print is owed (a storno or a
// correcting invoice) as the task that wrote it prints it: its kind by its status, the copies
// of PLD_SZ and MAS_SZ, on a list titled by its number, printing obligatory, then the event-log
// line of its print. The record stays locked from before the print until it is marked
// printed, so that no other workstation prints it too; wait: for another workstation's lock,
// else BeingPrinted. The status-bar progress given (the caller's, running while it wrote the
// document) stops when the pages are drawn, before the preview opens.
OwedOutcome printOwed(const InvoicePrintSettings& settings, kerno::Progress* progress = nullptr, bool wait = true);
// The owed documents a run of prints found taken by another workstation meanwhile (being
// printed there, or printed), told together once the run has looked at all of them: one
// sentence for each reason, a range named as one, never a box each.
class TakenElsewhere {
 public:
  void add(const OwedPrint& p, OwedOutcome why);
  // Tells what was added since the last tell.
  void tell();

 private:
  std::vector<OwedPrint> beingPrinted_, printedElsewhere_;
};
// Takes the lock of the owed document at that record of szlafej for its print: false, told,
// when another workstation holds it (wait: for its lock) or printed it meanwhile; with
// taken, told only with the others of its run (taken->tell()).
bool holdOwedPrint(long recno, bool wait, OwedOutcome* why = nullptr, TakenElsewhere* taken = nullptr);
// The same for the owed documents at those records of szlafej, as one job: one list, one
// preview, each document in its own copies. Those another workstation holds or printed
// meanwhile are left out and told; Printed when every one left was printed.
OwedOutcome printOwedTogether(const InvoicePrintSettings& settings, const std::vector<long>& recnos,
                              kerno::Progress* progress = nullptr, bool wait = true);
// The user's word on each owed print that no other workstation is printing now: named with
// its person and total, printed on "Nyomtatás", left for later on "Később". The ordinary
// invoices issued whose print broke off (a range print killed at its preview) are one
// question naming their numbers and one print. The tables it opens are closed again.
void offerOwedPrints();

// Selects atorzs on the person of the code (its order kept); false when there is none.
bool selectPerson(const std::string& code);

// The year of new invoices: ctargyev, the current year when it is not set.
std::string invoiceYearNow();

// Opens for the invoice print the tables it reads besides szlafej and szlatet (those not open).
void openPrintTables();

// Registers KISZAM, SZTORNO, VISSZAFIZ and SZMASOL for the menu texts.
void registerInvoiceProcedures();

}  // namespace dorvanw::invoices
