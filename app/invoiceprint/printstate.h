#pragma once
// The state of one invoice print, shared by the driver, the header and the body for the
// length of one SZLAKI call.

#include <cstdint>
#include <string>
#include <vector>

#include "app/invoiceprint/szlaki.h"
#include "platform/time/date.h"

namespace dorvanw::invoiceprint {

// The fields of the invoice header record the print reads.
struct InvoiceHead {
  std::string EPER, EBETU, EPART, EKAZON, EFM, EELBIZ, ELOJEL, EDEVN, ENYELV;
  std::string ESZOVEG1, ESZOVEG2;
  double ESORSZ = 0, ESZLASZ = 0, ELOLEGSZ = 0, EBRUTTO = 0, EARF = 0, EFORSZ = 0;
  platform::Date ETDAT, ESZDAT, EFIHAT;
  bool FORDIT = false;
};
// Reads the current record of szlafej.
InvoiceHead readInvoiceHead();

struct PrintState {
  kerno::MyPreview& pops;
  InvoicePrintTask& task;
  const InvoiceFonts& f;
  InvoiceHead head;
  // The print settings, each with the empty value of its type when its row is missing.
  std::string szkep{}, vtep{};
  double szfm = 0, szam = 0;
  bool szpn = false, szpa = false, szvaz = false, ftbl = false, devbl = false;
  int mtiz = 0, etiz = 0;
  // The driver's state.
  int lap = 0;
  double alsohat = 0;
  std::string wnyelv{};
  bool blokkos = false;
  std::string zaroszov{};
  // The header's arguments.
  int kind = 1;
  std::string note{};
  bool copy = false;
};

// True when the layout letter is one of the group's letters; an empty letter passes.
bool inGroup(const std::string& layout, const std::string& group);
// The invoice year: EPER, or the year of the fulfilment date when EPER is empty.
std::string invoiceYear(const InvoiceHead& h);
// The path of an invoice bitmap.
std::string invoiceBitmap(const std::string& name);
// A whole number of hundredths divided, rounded half away from zero.
std::int64_t roundDiv(std::int64_t num, std::int64_t den);
std::int64_t toCents(double v);
inline double fromCents(std::int64_t c) { return static_cast<double>(c) / 100.0; }

// SZFEJKI: the header of the next page.
void SZFEJKI(PrintState& st);

// The statement "Folytatás a következő lapon." and the next page's header.
void continueOnNextPage(PrintState& st);

}  // namespace dorvanw::invoiceprint
