#pragma once
// Refund by correcting invoice: a person's finalised order lines that changed after they
// were invoiced (fee now due against fee invoiced) are listed, and one correcting invoice
// (status 9) settles their net difference, with a full-price line per menu and price and a
// discount line where the amounts differ (when discounts show on invoices), a line for
// re-settled fee changes, and a rounding line; the lines are cleared so that they are
// settled once. _VISSZA only makes and places the controls.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/printparams.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/value.h"
#include "platform/time/date.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::invoices {

// One listed order line.
struct RefundLine {
  platform::Date datum;
  std::string menu, menuName, tmod, tmodName;
  double tadag = 0, stadag = 0;  // fee now due, fee invoiced
  double walapar = 0;            // full price of the menu on the day
  std::string okszla, utalt;
};

// What one refund works with.
struct RefundTask {
  std::string wazon, nev, skod, year;
  std::string f_kiskod, f_ker;  // addressees left out of rounding; "I" rounds totals
  bool kedvkell = false, szlaw = false;
  platform::Date kezd, veg;
  std::vector<RefundLine> lines;
  int copies = 1, stated = 0;  // of the correcting invoice's print
};

// The person's changed finalised lines (atorzs on the person; inka open): in inka order 2
// from "K" + code while the line is the person's, changed and finalised. checkSum: the net
// of the lines dated on or before veg.
std::vector<RefundLine> refundLines(const std::string& wazon, platform::Date veg, double& checkSum);

// The refusal when nothing is to be refunded, with what the user does instead: no changed
// day at all (cancel it in the order calendar), changes dated after the start day veg only
// (refunded here once the day is past, credited by the next charging run before that), or
// changes that do not net to a refund (billed by the next charging run).
std::string nothingToRefundText(const std::vector<RefundLine>& lines, platform::Date veg);

// The total the dialog shows: fee now due minus fee invoiced over all lines, in forints.
double refundTotal(const std::vector<RefundLine>& lines);

// The writes of a refund, one unit of the billing journal: saved fee changes consumed,
// the lines cleared, a number taken, the person's invoiced sum, the correcting invoice and
// its lines. Tables: inka (order 2) and atorzs open, the rest opened when
// needed. Returns the invoice's number; szlafej stands on it. 0, with nothing written, when
// a line is no longer as the task read it (another workstation refunded, charged or changed
// it meanwhile): every line is locked and compared before the first write.
double refundWrites(const RefundTask& task);

// The refusal when the lines changed meanwhile.
std::string refundChangedText();

class _VISSZA : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _VISSZA(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> nev, csoport;
  std::shared_ptr<kerno::ABR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_kil, g_ren;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvSLE> ft;
};

class VISSZA : public _VISSZA {
  PLATFORM_CLASS();

 public:
  VISSZA(RefundTask& task, const InvoicePrintSettings& settings, const std::string& groupName,
         platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  void ok();

  platform::Value tmb;

 private:
  RefundTask& task_;
  InvoicePrintSettings settings_;
};

}  // namespace dorvanw::invoices
