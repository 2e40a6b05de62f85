#pragma once
// Cancellation by storno invoice: a person's invoices of the year with the items of the one
// under the cursor; the person's last invoice of the year is cancelled (status 3) by a new
// storno invoice (status 8) that repeats it with negated amounts, the person's invoiced
// sum drops, and the voucher, direct debit, care hours and order lines the invoice had
// closed are opened again. _STORNO only makes and places the controls.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/common/printparams.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/value.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::invoices {

// The write phase of a storno, one unit of the billing journal. szlafej (order 6, held to
// the person's invoices of the year) stands on the chosen invoice, locked by the caller
// and found to be the person's last of the year in a status that may be cancelled;
// szlatet, atorzs, roro, ment_ink and paramet are open. Returns the storno
// invoice's number; szlafej stands on it. The storno invoice is born with its print owed
// in the copies given (printMark).
double stornoWrites(const std::string& wazon, double wutolso, const std::string& ctargyev, int copies = 1,
                    int stated = 0);

// The payment remark of the storno question for an invoice's total and paid amount.
std::string stornoRemark(double total, double paid);
// The refusal when the invoice's paid amount changed between the question and the storno.
std::string stornoPaidMeanwhileText(double paid);
// The refusal of a storno of an invoice (its number and year, "101/2026") cancelled already
// by the storno invoice named (its number and year; "" when unknown): the storno is made.
// owed: the storno invoice's print is still owed (printMark).
std::string stornoDoneText(const std::string& invoice, const std::string& storno, bool owed = false);

class _STORNO : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _STORNO(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> b_fej, b_tet;
  std::shared_ptr<vexa2::kvPushButton> p_vege, p_modt;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class STORNO : public _STORNO {
  PLATFORM_CLASS();

 public:
  // Over szlafej and szlatet (open); the person and the number of the last invoice.
  STORNO(const std::string& wazon, double wutolso, const InvoicePrintSettings& settings,
         platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  void statirf();
  platform::Value szin() const;
  void melo();

 private:
  std::string wazon_;
  double wutolso_;
  InvoicePrintSettings settings_;
};

// The invoice grid over szlafej and the item grid over szlatet of the storno and copy forms:
// ordering and search, the columns, the action of a chosen row, the work when the cursor
// has settled.
struct InvoiceGridWidths {
  int addressee, code, person;
};
void connectInvoiceGrids(kerno::DBR& fej, kerno::DBR& tet, const InvoiceGridWidths& widths,
                         std::function<void()> chosen, std::function<void()> settled);
// The columns of the invoice grids of the storno and copy forms: serial/year, items,
// addressee code and name, person's name (when personWidth), person code (when codeWidth),
// payment mode, date, total; the first three coloured by the row's status.
void invoiceGridColumns(kerno::DBR& grid, int addresseeWidth, int codeWidth, int personWidth);
// The item grid's columns over szlatet (the widths of the text and the gross given).
void itemGridColumns(kerno::DBR& grid, int textWidth, int grossWidth);
// A legend label of the status colours: centred caption on the fill colour.
std::shared_ptr<vexa2::kvStatic> legendLabel(platform::gui::Point pos, platform::gui::Size size,
                                             const std::string& caption, long fill);
// The items of the current szlafej record in szlatet (scopes); the caller's area back.
void holdItemsOfCurrent();

}  // namespace dorvanw::invoices
