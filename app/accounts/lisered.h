#pragma once
// The result statement LISERED: the invoices of one person or of every person of a range of
// meal groups, with the amount invoiced, the amount paid and what remains, narrowed by
// invoice date, by the date of the latest payment and by payment state, with person, group
// and list totals. It reads the invoice headers only (the paid amount and the latest payment
// date the payment bookings keep there) and writes nothing.
//
// The filter form FO_LIS3 stays on the screen: every Rendben makes one complete list (vege)
// from the values then standing in the form; Kilépés ends the task.

#include <optional>
#include <string>

#include "app/accounts/fo_lis3layout.h"
#include "platform/time/date.h"

namespace dorvanw::accounts {

// Which invoices a run lists by what was paid of them.
enum class PaymentState {
  All = 1,           // every invoice, storno documents and the invoices they cancel included
  PaidInFull,        // paid exactly its total
  PaidAtAll,         // something paid, or a zero total
  Unpaid,            // nothing paid of a non-zero total
  NotPaidInFull,     // anything but paid exactly its total (overpaid too)
};

// The filter of one run, as read from the form.
struct ResultFilter {
  std::string akt_gyerek;              // person code, 5 characters; blank = everybody
  std::string akt_nev;                 // that person's name as the form shows it
  std::string itol, iig;               // first and last meal-group code
  platform::Date akt_tol, akt_ig;      // invoice dates; an empty first date sets no lower bound
  platform::Date akt_btol, akt_big;    // dates of the latest payment, likewise
  PaymentState akt_lfi = PaymentState::All;
};

// What the statement reads of an invoice header.
struct ResultInvoice {
  double number = 0;
  int status = 0;
  platform::Date issued, lastPaid;  // lastPaid: the latest payment's date, empty when none
  double total = 0, paid = 0;
};
// Whether an invoice is listed: its number, status, dates and amounts against the filter
// (the person and group choice aside). An invoice without a number never is; one never paid
// has the empty payment date, which lies before every first payment date.
bool resultListed(const ResultFilter& f, const ResultInvoice& inv);

// The row of one invoice: number (six columns; a wider one whole, pushing the rest of the
// row right), year, the person's name, date, invoiced, paid, remainder and the first remark.
std::string resultRow(double number, const std::string& year, const std::string& name, platform::Date issued,
                      double total, double paid, const std::string& remark);

class FO_LIS3 : public _FO_LIS3 {
  PLATFORM_CLASS();

 public:
  FO_LIS3(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);

  // The values standing in the form.
  ResultFilter filter() const;
  // One complete list from the form's values.
  void vege();

  std::string qfej = "Eredmény kimutatás";
};

// The menu task.
void LISERED();

}  // namespace dorvanw::accounts
