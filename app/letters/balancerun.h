#pragma once
// The balance statement run: for one calendar quarter it gathers every chosen person's
// invoices up to the quarter's end, each with the payments made on it, into the work table
// "work" (one row per invoice), then prints the control list of all rows and one balance
// letter per person from the same rows.
//
// Balances, per person: a row's balance is OSSZ - BOSSZ (0 or more a debt, below 0 an
// overpayment); the opening balance is the sum over the "E" rows (invoices dated before
// the quarter), the closing balance the sum over all rows. BOSSZ holds every payment dated
// up to the quarter's last day, so a payment made within the quarter on an older invoice
// lowers the opening balance.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/date.h"

namespace kerno {
class CSIKBOX;
class MyPreview;
}  // namespace kerno

namespace dorvanw::letters {

// A legal predecessor of the organisation and the time it issued the invoices.
struct Predecessor {
  platform::Date from, to;
  std::string name;
};

// What the phases of one task share: set up by EGYKLEV, renewed by every run.
struct BalanceRun {
  std::string qfej = "Egyenlegközlő";
  int akt_ev = 0;   // the year
  int akt_nev = 0;  // the quarter, 1 to 4
  platform::Date akt_tol, akt_ig;
  std::string akt_azon;  // the person code typed (five characters); blank: group mode
  std::string akt_neve;  // that person's name as the form shows it
  std::array<std::string, 4> fmodnev;  // the names of the payment modes "1" to "4"
  std::vector<Predecessor> van_elod;
  kerno::CSIKBOX* doboz = nullptr;  // the progress window of the run, when one is open
  double db = 0;                    // rows or persons done, for the progress window
  bool sorszin = false;             // the row-shading phase of the letters
  std::string workFile;             // the work table's path without extension
};

// The choices of one run, as the selection form holds them.
struct BalanceChoices {
  bool van = false;     // only persons with an invoice or payment in the quarter
  bool nullas = false;  // leave out rows without amounts
  std::string csoptol, csopig;  // the meal-group range (three characters, blank when not given)
  std::string partner;          // a person code (five characters, blank: the group range)
  std::string nev;              // the person's name as shown
  int ev = 0, negyed = 1;
};

// One row of the work table.
struct WorkRow {
  std::string dolgazon, dolgnev, ikod, partner, indtipus, eper, cszamla, megj, bmegj;
  double szlasz = 0, ossz = 0, bossz = 0;
  int ejel = 0;
  platform::Date szdat, bdat;
};

// A person's sums while the rows are printed: invoiced, paid, debts and overpayments.
struct BalanceSums {
  double t = 0, k = 0, et = 0, ek = 0;
  // Adds a row; its balance OSSZ - BOSSZ (0 or more a debt, below 0 an overpayment).
  double add(const WorkRow& row);
  // Nets the debts and overpayments so far into the opening balance, which then stands in
  // one of them: {debt, overpayment}. A balance of exactly 0 counts as an overpayment of 0.
  std::array<double, 2> open();
  // The closing balance: above 0 a debt, else an overpayment of its absolute value.
  double closing() const { return et - ek; }
};

// The first and the last day of the quarter of a year.
std::array<platform::Date, 2> quarterDays(int year, int quarter);

// Creates the empty work table with its index files "work" (DOLGAZON+EPER+CSZAMLA,
// controlling) and "work2" (the output order) in the process's scratch directory and opens
// it exclusively under the alias "work". False when it could not be made.
bool openWorkTable(BalanceRun& run);
// Closes the work table, erases "work*.*" of the scratch directory and makes it anew.
bool renewWorkTable(BalanceRun& run);

// Opens the source tables shared and read-only (igenylo, cnevelod, fizmod, szlafej,
// befizet, atorzs) and fills the payment-mode names and the predecessors.
void openSourceTables(BalanceRun& run);

// Gathers the chosen persons' rows into the (empty) work table, advancing the progress
// window when one is open. The message of a payment that names an invoice without a row
// stops the gathering and is returned; nullopt when the gathering went through. The zero
// filter is applied; the work table is left selected in its output order, at its top.
std::optional<std::string> gatherBalanceRows(BalanceRun& run, const BalanceChoices& choices);

// The visible rows of the selected work table in its controlling order.
std::vector<WorkRow> workRows();

// The predecessor heading a row needs: the predecessor whose period holds the invoice
// date when its period ends later than the one remembered (which it becomes), the owner's
// name (pub_tulaj) when no period holds it and one was remembered (forgotten then), else
// nothing.
std::optional<std::string> predecessorHeading(const BalanceRun& run, platform::Date invoiceDate,
                                              platform::Date& remembered);

// An amount as the lists and letters print it: whole forints grouped by three.
std::string amountText(double value);

// The control list of all rows (the work table selected, output order, at its top).
void printBalanceList(BalanceRun& run);
// Draws the control list of the rows on a list object.
void drawBalanceList(BalanceRun& run, const std::vector<WorkRow>& rows, kerno::MyPreview& list);

// One balance letter per person from the work table (selected, output order, at its top):
// the letters' settings, the sender, the windowed address, texts, items, balances.
void EGYKLEVEL(BalanceRun& run);
// Draws the letters of the rows on a list object, with the balance letter's settings and the
// sender's data (cnev, otp_cnev) and the addressees (szamla), opened when not open.
void drawBalanceLetters(BalanceRun& run, const std::vector<WorkRow>& rows, kerno::MyPreview& list);

// Shades the row about to be printed when the phase says so, and turns the phase.
void IGWSZIN(kerno::MyPreview& list, bool& sorszin);

}  // namespace dorvanw::letters
