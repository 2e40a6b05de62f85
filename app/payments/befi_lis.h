#pragma once
// The payments list (LISBEF): the filter form BEFI_LIS takes a person (or everyone), site
// and meal-group ranges, a payment-date range, the payment types and one of four orders;
// "~Rendben" collects the matching payments into a work table of the process's scratch
// directory, indexes it in the order and prints it as a graphic or a text list with person
// or date blocks, meal-group and site subtotals and a list total. The form comes back with
// its defaults after every list. _BEFI_LIS only makes and places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::payments {

class _BEFI_LIS : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {628, 249}, {405, 461}, hidden; the font "8.Arial" appended.
  _BEFI_LIS(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> cim, Static2, Static21, Static1, Static22, nev, Static3, Static4, s_tt, Static23,
      Static5, s_ti, Static46, Static7, s_ct, Static24, Static8, s_ci, Static31;
  std::shared_ptr<vexa2::kvSLE> partner, teleptol, telepig, csoptol, csopig, tol, ig;
  std::shared_ptr<vexa2::kvCheckBox> c3, c1;
  std::shared_ptr<vexa2::kvSettingGroup> rr;
  std::shared_ptr<vexa2::kvRadiobutton> r1, r2, r3, r4;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvCheckBox> c2;
};

// What one list selects.
struct PaymentFilter {
  std::string person;  // blank: everyone
  std::string ttol = "  ", tig = "99", itol = "   ", iig = "999";
  platform::Date tol, ig;
  std::string types = "1,2,3";
  int order = 1;
};

// The type set of the ticked boxes: "1,2,3" for all three, else "1," "2," "3," of those ticked.
std::string typeSet(bool transfer, bool voucher, bool cash);

// The payments of the filter, one row each, into the work table (alias WORK) from befizet,
// atorzs and igenylo (open under their names); the number of rows. Codes are compared
// padded with blanks to their field's width, in byte order, so a person whose meal group is
// missing has the blank site.
int collectPayments(const PaymentFilter& f);

// Prints the work table, indexed and on its first row, as the list of the order: graphic
// when pub_graflist is on, else a text list.
void printPayments(int order);

class BEFI_LIS : public _BEFI_LIS {
  PLATFORM_CLASS();

 public:
  BEFI_LIS(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  // The filter as the controls hold it.
  PaymentFilter filter() const;
  // true: collects and prints one list; in every case ends the form with the argument.
  void vege(bool make);

  // The work table's path without extension; its index goes beside it.
  std::string workFile;
};

// LISBEF(): the menu task of the payments list.
void LISBEF();

}  // namespace dorvanw::payments
