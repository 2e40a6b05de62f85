#pragma once
// The VAT and payment statements LIS_AFA: invoice items with their net, VAT and gross
// amounts, site by site, group by group and person by person, with totals by VAT rate and
// article. Mode 1 spreads the payments of a period over the items of the invoices they pay;
// mode 2 lists the invoices of a period whose total is 0; mode 3 those not fully paid whose
// due date is at least a number of days past; mode 4 those paid at least that many days
// after their due date. Each pass asks the filter (and in modes 3 and 4 the days), fills a
// work table and prints it; cancelling the filter ends the task.

#include <string>

#include "app/orderlists/szurok2.h"

namespace kerno {
class CSIKBOX;
}

namespace dorvanw::vatlists {

// The article codes the system reserves, one slot each on the statement; every other code
// goes into one further slot, "egyéb", after them.
inline constexpr int kArticleSlots = 13;
inline constexpr int kOtherSlot = 14;
// The slot of an article code: 1 to 13, or kOtherSlot.
int articleSlot(const std::string& code);

// One pass of the task: the mode, its title, the filter and the days asked.
struct AfaRun {
  int mode = 1;
  std::string qfej;
  orderlists::ListFilter f;
  double knapok = 0;
};

// Creates the pass's work table (scratch directory, alias WORK) with its index on site,
// group, person, VAT code, year and invoice number; false when it could not be made.
bool createAfaWorkTable();
// Fills the open work table from the persons, payments, invoice headers and items.
void selectRows(const AfaRun& run, kerno::CSIKBOX& bar);
// Prints the work table as the statement and closes the progress window.
void printStatement(const AfaRun& run, kerno::CSIKBOX& bar);

// The menu task; a mode outside 1 to 4 counts as 1.
void LIS_AFA(int mode = 1);

// The title of a mode.
std::string afaTitle(int mode);

}  // namespace dorvanw::vatlists
