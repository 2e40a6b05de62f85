#pragma once
// The issued-invoice list LISSZLA: the invoices of one person or of every person of a range
// of meal groups within a range of invoice dates, optionally of one kind of payment, one line
// per invoice or each invoice with its items, with person, group and list totals of the
// gross amounts.
//
// The filter form FO_LIS1 stays on the screen: every Rendben makes one complete list (vege)
// from the values then standing in the form; Kilépés ends the task.

#include <optional>
#include <string>

#include "app/accounts/fo_lis1layout.h"
#include "platform/time/date.h"

namespace dorvanw::accounts {

// The filter of one run, as read from the form.
struct IssuedFilter {
  std::string akt_part;           // person code, 5 characters; blank = everybody
  std::string akt_nev;            // that person's name as the form shows it
  std::string itol, iig;          // first and last meal-group code
  platform::Date akt_tol, akt_ig;  // invoice dates; an empty first date sets no lower bound
  int reszletezes = 1;            // 1 one line per invoice, 2 with the items
  int adatkor = 1;                // 1 all, 2 bank, 3 cash, 4 postal cheque
};

class FO_LIS1 : public _FO_LIS1 {
  PLATFORM_CLASS();

 public:
  FO_LIS1(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  // Also names the postal-cheque button after payment mode "3".
  platform::gui::Window& create() override;

  // The values standing in the form.
  IssuedFilter filter() const;
  // One complete list from the form's values.
  void vege();

  std::string qfej = "Lista a kiadott számlákról";
};

// The menu task.
void LISSZLA();

}  // namespace dorvanw::accounts
