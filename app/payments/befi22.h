#pragma once
// The payment entry form "Befizetés összege": one payment of one person entered or changed
// against an invoice, checked field by field and on "~Rendben", then posted (posting.h).
// The payment maintenance opens it with the person's code and addressee code in the
// private memvars mszsz and mskod, atorzs on the person and, for a change, befizet on the
// payment. _BEFI22 only makes and places the controls.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::payments {

class _BEFI22 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {451, 102}, {761, 444}, hidden; the font "8.Arial" appended.
  _BEFI22(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, s_kod, nev, Static2;
  std::shared_ptr<vexa2::kvSLE> szamla, eper;
  std::shared_ptr<vexa2::kvStatic> Static4, Static11;
  std::shared_ptr<vexa2::kvSLE> ft;
  std::shared_ptr<vexa2::kvStatic> Static21;
  std::shared_ptr<vexa2::kvSLE> datum;
  std::shared_ptr<vexa2::kvSettingGroup> rr;
  std::shared_ptr<vexa2::kvRadiobutton> r3, r1;
  std::shared_ptr<vexa2::kvStatic> Static3;
  std::shared_ptr<vexa2::kvRadiobutton> r2;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvStatic> Static12, s_part, partner, Static5, Static6, Static7, s_figy, Static8;
};

// A line of the open-invoice list: year, "/", STR(number,10), the open amount by
// "@R 9 999 999", " Ft  ", the invoice date, "  Helyesbitő" or twelve blanks.
std::string openInvoiceLine(const std::string& year, double number, double open, platform::Date issued, int ejel);

// The lines of the person's invoices with an open amount other than 0 (prepared, cancelled
// and storno invoices left out), by year and number; open amounts read without a lock.
std::vector<std::string> openInvoiceLines(const std::string& person);

class BEFI22 : public _BEFI22 {
  PLATFORM_CLASS();

 public:
  // mode 1 a new payment, 3 the change of the payment befizet stands on.
  BEFI22(int mode, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  platform::gui::Window& create() override;

  // The checks of a mode ("0" all, "1" invoice, "2" amount, "3" date); field gets the field
  // of the last check that failed. True when none failed.
  bool ellenor(const std::string& mode, std::shared_ptr<vexa2::kvSLE>* field = nullptr);
  // Checks and posts; true after posting (the form ended with .T.).
  bool vege();

  bool felvitel = false;
  std::vector<std::string> tmb;
  double old_szamla = 0;
  double old_ft = 0;
  // The clerk took the amount above the invoice's debt as the person's credit.
  bool aboveDebt_ = false;
  std::string old_eper;
  std::shared_ptr<vexa2::kvListBox> listbox;

 private:
  void takeTheInvoicesYear(double number);
  long record_ = 0;
  std::string person_, addressee_, name_;
};

}  // namespace dorvanw::payments
