#pragma once
// The unpaid-invoice list LISKINEM: person by person, the invoices not settled, with the
// days each is past its due date and its outstanding amount in three age buckets (1 to 15,
// 16 to 30, 31 days or more), with person, group and grand totals. Its letter variant shows
// the same list and then hands the list's work table to the reminder letters.
//
// The filter form FO_LIS2 stays on the screen: every Rendben makes one complete list (vege)
// from the values then standing in the form; Kilépés ends the task.

#include <memory>
#include <optional>
#include <string>

#include "app/accounts/fo_lis2layout.h"
#include "platform/time/date.h"

namespace dorvanw::accounts {

// The filter of one run, as read from the form.
struct UnpaidFilter {
  std::string akt_gyerek;        // person code, 5 characters; blank = everybody
  std::string akt_nev;           // that person's name as the form shows it
  std::string itol, iig;         // first and last meal-group code
  platform::Date akt_tol, akt_ig;    // invoice dates
  platform::Date akt_btol, akt_big;  // due dates
  double akt_ftol = 0, akt_fig = 0;  // fewest and most days overdue
};

// The work table of the list, one row per listed invoice in listing order; the reminder
// letters read it.
extern const char* const kUnpaidWorkAlias;

class FO_LIS2 : public _FO_LIS2 {
  PLATFORM_CLASS();

 public:
  // hogy: the reminder-letter variant. The other six arguments go to the layout.
  explicit FO_LIS2(bool hogy, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);

  // The values standing in the form.
  UnpaidFilter filter() const;
  // One complete list from the form's values; with the flag the letters follow it.
  void vege(bool flag);

  std::string qfej;
  bool hogy = false;
};

// The menu task: flag true for the reminder letters.
void LISKINEM(bool flag = false);

}  // namespace dorvanw::accounts
