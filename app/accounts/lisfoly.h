#pragma once
// The current-account statement LISFOLY: for each person of a range of meal groups (or for
// one person) every issued invoice as a debit and every payment as a credit up to a turning
// date, each document (an invoice with the payments made on it) balanced, and each person
// closed with the person's totals and balance. Three levels of detail: every invoice and
// payment, one row per document, one row per person.
//
// The rows are gathered into the work table "WORK" (kept for the whole task, emptied after
// every run) whose index orders them by group, name, person, year and document, the invoice
// before its payments. The filter form FO_LIS4 stays on the screen: every Rendben makes one
// complete statement (vege) from the values then standing in the form; Kilépés ends the task.

#include <array>
#include <optional>
#include <string>

#include "app/accounts/fo_lis4layout.h"
#include "platform/time/date.h"

namespace dorvanw::accounts {

// The filter of one run, as read from the form.
struct CurrentAccountFilter {
  std::string akt_azon;     // person code, 5 characters; blank = everybody
  std::string akt_nev;      // that person's name as the form shows it
  std::string itol, iig;    // first and last meal-group code
  platform::Date akt_fdat;  // the turning date: nothing dated later is listed
  int reszletezes = 1;      // 1 item level, 2 document level, 3 person level
};

class FO_LIS4 : public _FO_LIS4 {
  PLATFORM_CLASS();

 public:
  FO_LIS4(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);

  // The values standing in the form.
  CurrentAccountFilter filter() const;
  // One complete statement from the form's values; the owner holds the box saying that
  // nothing was found (none: the form).
  void vege(platform::gui::WindowPtr owner = {});

  std::string qfej = "Folyószámla listázás";
  // The names of the payment modes "1" to "4", for the remarks of issued invoices.
  std::array<std::string, 4> fmodnev{};
};

// The menu task.
void LISFOLY();

}  // namespace dorvanw::accounts
