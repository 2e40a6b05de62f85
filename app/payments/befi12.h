#pragma once
// The payment of chosen invoices (BEFIZET): for a person picked with the person chooser, a
// grid of the invoices still open (BEFI12); choosing one pays its whole open amount in cash
// on a date asked in a small form (BEFI13), until the user leaves the grid and the chooser.
// _BEFI12 and _BEFI13 only make and place the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/value.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::payments {

class _BEFI12 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {280, 150}, {706, 367}, hidden; the font "8.Arial" appended.
  _BEFI12(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::ABR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class _BEFI13 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {480, 300}, {310, 176}, hidden; the font "8.Arial" appended.
  _BEFI13(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvPushButton> g_meg;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2;
  std::shared_ptr<vexa2::kvSLE> ft, datum;
  std::shared_ptr<vexa2::kvPushButton> g_ren;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

// The rows of the person's open invoices (statuses 2, 5, 9 and 6 whose paid amount is not
// their total), by year and number: {key "yyyy/" + STR(number,10), invoice date, total,
// paid, open, paid now 0, empty date, "Helyesbitő" or ten blanks}.
platform::Value openInvoiceRows(const std::string& person);

class BEFI12 : public _BEFI12 {
  PLATFORM_CLASS();

 public:
  // The grid over the rows of tag; the person's code, addressee code and trimmed name.
  BEFI12(platform::Value tag, std::string person, std::string addressee, std::string name,
         platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  // Sums the amount columns into their footings.
  void stabil();
  // Pays the current row; false when it was paid already, the date was not confirmed or the
  // invoice is gone.
  bool vege();

  platform::Value tag;

 private:
  std::string person_, addressee_, name_;
  bool settling_ = false;
};

class BEFI13 : public _BEFI13 {
  PLATFORM_CLASS();

 public:
  // The amount bek_ossz (not editable) and the date offered, bek_dat.
  BEFI13(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  // Keeps the date in bek_dat and ends the form with .T..
  bool vege();
};

// BEFIZET(): the menu task of the payment of chosen invoices.
void BEFIZET();

}  // namespace dorvanw::payments
