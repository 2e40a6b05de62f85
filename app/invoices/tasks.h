#pragma once
// The invoice tasks of the main menu.

#include <string>

#include "platform/core/value.h"

namespace dorvanw::invoices {

// KISZAM(mode, payer group): the prepared invoices of the postal-cheque payers ("C") or of
// the others ("N") on the invoice making screen; mode "S" issues and prints, "E" only shows.
void KISZAM(const std::string& mode, const std::string& group);
// SZTORNO(): cancels a person's last invoice of the year by a storno invoice.
void SZTORNO();
// VISSZAFIZ(): settles a person's changed finalised meals by a correcting invoice.
void VISSZAFIZ();
// SZMASOL(first, program): copies of issued invoices; the program "N" forces the plain layouts.
void SZMASOL(const platform::Value& first, const std::string& program);

}  // namespace dorvanw::invoices
