#pragma once
// Printing services of the invoice and list tasks: the invoice print settings from the
// constant table, the question of how many copies to print, and the warning when the
// default printer's paper orientation does not suit a text list.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/value.h"

namespace dorvanw {

// The invoice print settings of a running invoice task. A setting whose fixmem row is
// missing stays without a value.
struct InvoicePrintSettings {
  std::optional<std::string> pub_szkep;  // layout letter
  std::optional<double> pub_szfm;        // header shift
  std::optional<double> pub_szam;        // lowest print position of the items
  std::optional<bool> pub_szpn;          // seller's name lines beside the logo
  std::optional<bool> pub_szpa;          // seller's name and address
  std::optional<bool> pub_szvaz;         // "Azonosító: " with the addressee's code
  std::optional<double> pub_pldsz;       // copies offered
  std::optional<double> pub_massz;       // duplicates offered
  std::optional<double> pub_mtiz;        // decimals of quantities
  std::optional<double> pub_etiz;        // decimals of unit prices
  std::optional<bool> pub_ftbl;          // VAT analysis in forints
  std::optional<bool> pub_devbl;         // VAT analysis on foreign-currency invoices
  std::optional<std::string> pub_vtep;   // "E": item-code heading "ÉJ/SZJ"
};

// FIXMEM(): reads the rows of fixmem whose ANEV begins with a setting's name (F_SZKEP ...
// F_VTEP); a logical is true when the trimmed value begins with a capital "I", F_DEVBL
// whenever its row exists.
InvoicePrintSettings FIXMEM();

// PLD_BE(least, owner, xpld_sz, xmas_sz): asks the number of copies (at least `least`,
// offered pub_pldsz) and, for one copy, the number of duplicates (above 0, offered
// pub_massz). Cancelling either sets xpld_sz to 0: do not print. More than one copy
// leaves xmas_sz as it was.
void PLD_BE(int least, const platform::Value& owner, int& xpld_sz, int& xmas_sz, double pub_pldsz = 1,
            double pub_massz = 0);

// LAPALL([orientation "A" portrait / "F" landscape], [owner]): for text lists, warns when
// the default printer ([Printer] DefaultPrinter of the settings file) has paper of the
// other orientation; square paper counts as portrait. Nothing with graphic lists.
void LAPALL(const std::string& orientation = "A", const platform::Value& owner = {});

// The paper {width, height} of a printer by name ("" the system's default); tests and
// machines without printers replace it. Returns the previous query.
using PaperQuery = std::function<std::pair<double, double>(const std::string& printer)>;
PaperQuery setPaperQuery(PaperQuery query);

}  // namespace dorvanw
