#pragma once
// The monthly VAT statement by invoices LIS_AFA2: every item of the invoices dated in a
// period, for the persons of the chosen sites and groups, under the person's current
// addressee, with net, VAT and gross, sums per invoice, and sums by article and VAT rate per
// addressee, group, site and the whole firm. Cancelling the filter ends the task.

namespace kerno {
class CSIKBOX;
}

namespace dorvanw::vatlists {

struct AfaRun;

// Creates the work table of one pass (alias WORK, scratch directory, indexed for the
// statement's breaks); false when it could not be made.
bool createAfa2WorkTable();
// Fills the open work table with the items of the invoices dated in the period.
void selectMonthItems(const AfaRun& run, kerno::CSIKBOX& bar);
// Prints the work table and closes the progress window.
void printMonthStatement(const AfaRun& run, kerno::CSIKBOX& bar);

void LIS_AFA2();

}  // namespace dorvanw::vatlists
